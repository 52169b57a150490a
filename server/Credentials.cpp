/*
 * Turns random bytes into hex secrets, hashes a secret behind its salt and compares two hashes, so
 * that a given secret is checked by hashing it with the stored salt again.
 */
#include "server/Credentials.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace korvel::server {

namespace {

std::string toHex(const unsigned char* data, size_t size) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    out.reserve(size * 2);
    for (size_t i = 0; i < size; ++i) {
        out += digits[data[i] >> 4];
        out += digits[data[i] & 0xf];
    }
    return out;
}

}  // namespace

std::string randomHex(size_t bytes) {
    std::vector<unsigned char> buf(bytes);
    std::ifstream urandom("/dev/urandom", std::ios::binary);
    // A short read fails the stream too, and the fallback then fills the whole buffer anew.
    if (!urandom.read(reinterpret_cast<char*>(buf.data()), static_cast<std::streamsize>(bytes))) {
        std::random_device device;
        for (auto& b : buf) b = static_cast<unsigned char>(device());
    }
    return toHex(buf.data(), buf.size());
}

std::string hashSecret(const std::string& salt, const std::string& secret) {
    const std::string input = salt + secret;
    unsigned char hash[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(input.data(), input.size(), hash, &length, EVP_sha256(), nullptr) != 1)
        throw std::runtime_error("SHA-256 failed");
    return toHex(hash, length);
}

bool sameSecret(const std::string& a, const std::string& b) {
    // The sizes must be equal before CRYPTO_memcmp runs, since it reads a.size() bytes from both
    // texts.
    return a.size() == b.size() && CRYPTO_memcmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace korvel::server
