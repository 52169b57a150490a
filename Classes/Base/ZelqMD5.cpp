#include "Base/ZelqMD5.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// The running digest: chaining words, the block being filled and the bytes taken so far.
uint32_t g_state[4];
unsigned char g_block[64];
uint64_t g_count;

const int kShift[64] = {7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22, 7, 12, 17, 22,
                        5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20, 5, 9,  14, 20,
                        4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23, 4, 11, 16, 23,
                        6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21, 6, 10, 15, 21};

// T[i] = floor(2^32 * |sin(i + 1)|), exact in IEEE double.
const uint32_t* sineTable() {
    static uint32_t table[64];
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 64; ++i)
            table[i] = static_cast<uint32_t>(std::floor(std::fabs(std::sin(static_cast<double>(i + 1))) * 4294967296.0));
        made = true;
    }
    return table;
}

uint32_t rotateLeft(uint32_t x, int n) { return (x << n) | (x >> (32 - n)); }

void transform(const unsigned char block[64]) {
    const uint32_t* t = sineTable();
    uint32_t x[16];
    for (int i = 0; i < 16; ++i)
        x[i] = static_cast<uint32_t>(block[i * 4]) | static_cast<uint32_t>(block[i * 4 + 1]) << 8 |
               static_cast<uint32_t>(block[i * 4 + 2]) << 16 | static_cast<uint32_t>(block[i * 4 + 3]) << 24;
    uint32_t a = g_state[0], b = g_state[1], c = g_state[2], d = g_state[3];
    for (int i = 0; i < 64; ++i) {
        uint32_t f;
        int g;
        if (i < 16) {
            f = (b & c) | (~b & d);
            g = i;
        } else if (i < 32) {
            f = (b & d) | (c & ~d);
            g = (5 * i + 1) % 16;
        } else if (i < 48) {
            f = b ^ c ^ d;
            g = (3 * i + 5) % 16;
        } else {
            f = c ^ (b | ~d);
            g = (7 * i) % 16;
        }
        const uint32_t next = b + rotateLeft(a + f + t[i] + x[g], kShift[i]);
        a = d;
        d = c;
        c = b;
        b = next;
    }
    g_state[0] += a;
    g_state[1] += b;
    g_state[2] += c;
    g_state[3] += d;
}

void begin() {
    g_state[0] = 0x67452301u;
    g_state[1] = 0xefcdab89u;
    g_state[2] = 0x98badcfeu;
    g_state[3] = 0x10325476u;
    g_count = 0;
}

void feed(const unsigned char* data, size_t length) {
    size_t used = static_cast<size_t>(g_count % 64);
    g_count += length;
    while (length > 0) {
        const size_t take = length < 64 - used ? length : 64 - used;
        std::memcpy(g_block + used, data, take);
        used += take;
        data += take;
        length -= take;
        if (used == 64) {
            transform(g_block);
            used = 0;
        }
    }
}

// Pads (a one bit, zeros, the bit length) and writes the digest as text into out[33].
void finish(char out[33]) {
    const uint64_t bits = g_count * 8;
    static const unsigned char kPad[64] = {0x80};
    const size_t used = static_cast<size_t>(g_count % 64);
    // Room for the 8 length bytes: 56 bytes or more already used need a second final block.
    feed(kPad, used < 56 ? 56 - used : 120 - used);
    unsigned char length[8];
    for (int i = 0; i < 8; ++i) length[i] = static_cast<unsigned char>(bits >> (8 * i));
    feed(length, 8);
    static const char kHex[] = "0123456789abcdef";
    for (int i = 0; i < 16; ++i) {
        const unsigned char byte = static_cast<unsigned char>(g_state[i / 4] >> (8 * (i % 4)));
        out[i * 2] = kHex[byte >> 4];
        out[i * 2 + 1] = kHex[byte & 0x0f];
    }
    out[32] = '\0';
}

}  // namespace

ZelqMD5::ZelqMD5() {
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
    begin();
    feed(m_input, static_cast<size_t>(m_length));
    m_readPos = m_length;
    finish(m_digest);
    std::memcpy(out, m_digest, DIGEST_TEXT_SIZE);
    return 0;
}

std::string ZelqMD5::digestText(const void* data, size_t length) {
    char text[DIGEST_TEXT_SIZE];
    begin();
    if (data && length > 0) feed(static_cast<const unsigned char*>(data), length);
    finish(text);
    return text;
}
