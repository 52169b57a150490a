/*
 * Turns bytes into MD5 hex text by two routes that share digest: MD5Generate works on a copy held
 * in the object, digestText keeps no state.
 */
#include "Base/ZelqMD5.h"

#include <openssl/evp.h>

#include <cstring>

namespace {

// The digest of the bytes as 32 lower-case hex digits into out[33]; the empty text when the
// library cannot compute it.
void digest(const void* data, size_t length, char out[ZelqMD5::DIGEST_TEXT_SIZE]) {
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int size = 0;
    // Set first, so a failure below leaves an empty text.
    out[0] = '\0';
    if (EVP_Digest(length ? data : "", length, hash, &size, EVP_md5(), nullptr) != 1 || size != 16) return;
    static const char kHex[] = "0123456789abcdef";
    for (unsigned int i = 0; i < size; ++i) {
        // High half first: the byte 0xAF gives 'a' then 'f', and the 16 bytes fill out[0] to
        // out[31].
        out[i * 2] = kHex[hash[i] >> 4];
        out[i * 2 + 1] = kHex[hash[i] & 0x0f];
    }
    out[32] = '\0';
}

}  // namespace

ZelqMD5::ZelqMD5() {
    // clear leaves the digest alone, so it is zeroed here.
    std::memset(m_digest, 0, sizeof(m_digest));
    clear();
}

ZelqMD5::~ZelqMD5() { clear(); }

void ZelqMD5::clear() {
    std::memset(m_input, 0, sizeof(m_input));
    m_readPos = 0;
    m_length = 0;
}

int ZelqMD5::MD5Generate(const void* data, int length, char* out) {
    if (!data || !out || length < 1 || length > INPUT_LIMIT) return -1;
    clear();
    std::memcpy(m_input, data, static_cast<size_t>(length));
    m_length = length;
    digest(m_input, static_cast<size_t>(m_length), m_digest);
    m_readPos = m_length;
    std::memcpy(out, m_digest, DIGEST_TEXT_SIZE);
    return 0;
}

std::string ZelqMD5::digestText(const void* data, size_t length) {
    char text[DIGEST_TEXT_SIZE];
    // A null pointer counts as no bytes, whatever length says.
    digest(data && length ? data : "", data ? length : 0, text);
    return text;
}
