#pragma once
// MD5 digest (RFC 1321, computed by OpenSSL's libcrypto) of a short buffer, written as 32
// lower-case hex digits.
#include <cstddef>
#include <string>

class ZelqMD5 {
public:
    // The most bytes MD5Generate takes (its input buffer holds one more).
    static constexpr int INPUT_LIMIT = 4095;
    static constexpr int DIGEST_TEXT_SIZE = 33;  // 32 hex digits and a terminating zero

    ZelqMD5();
    ~ZelqMD5();

    // Writes the digest text of `length` bytes (1 to INPUT_LIMIT) into `out` (DIGEST_TEXT_SIZE
    // bytes) and returns 0; returns -1 and touches nothing for a null pointer or another length.
    int MD5Generate(const void* data, int length, char* out);

    // The digest text of any number of bytes, the empty buffer included.
    static std::string digestText(const void* data, size_t length);

private:
    void clear();

    unsigned char m_input[INPUT_LIMIT + 1];
    char m_digest[DIGEST_TEXT_SIZE];
    int m_readPos;
    int m_length;
};
