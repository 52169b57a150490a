// ZelqMD5 and Tools::MD5Generate: RFC 1321 digests around the padding boundaries, and the
// lengths the generator refuses.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Base/Tools.h"
#include "Base/ZelqMD5.h"

namespace {

// 0..255 repeated: bytes of every value, zero included.
std::string allBytes(size_t n) {
    std::string text(n, '\0');
    // The mask wraps the counter after 255, so 4095 bytes end with 4094 & 0xff = 254.
    for (size_t i = 0; i < n; ++i) text[i] = static_cast<char>(i & 0xff);
    return text;
}

struct Vector {
    std::string data;
    const char* digest;
    const char* what;
};

// MD5 appends one marker byte and an eight-byte length and fills up to blocks of 64. 55 + 1 + 8 is
// exactly 64, while 56 + 1 + 8 is 65 and spills into a second block.
const Vector kVectors[] = {
    {"", "d41d8cd98f00b204e9800998ecf8427e", "empty"},
    {"abc", "900150983cd24fb0d6963f7d28e17f72", "abc"},
    {std::string(55, 'a'), "ef1772b6dff9a122358552954ad0df65", "55 bytes: one final block"},
    {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq", "8215ef0796a20bcaaae116d3876c664a",
     "56 bytes: two final blocks"},
    {std::string(64, 'a'), "014842d480b571495a4a0363793f7367", "one whole block"},
    {allBytes(4095), "4f059904fb7cb387d3903dcfd9dd2a7c", "the longest input, every byte value"},
};

TEST(ZelqMD5, KnownDigests) {
    for (const Vector& v : kVectors) {
        EXPECT_EQ(ZelqMD5::digestText(v.data.data(), v.data.size()), v.digest) << v.what;
        if (v.data.empty()) continue;  // the generator takes 1 byte or more
        char out[ZelqMD5::DIGEST_TEXT_SIZE];
        // Filled with a visible letter so that the string comparison below passes only if the
        // generator writes the closing zero itself.
        std::memset(out, 'x', sizeof(out));
        EXPECT_EQ(Tools::getInstance()->MD5Generate(v.data.data(), static_cast<int>(v.data.size()), out), 0) << v.what;
        EXPECT_STREQ(out, v.digest) << v.what;
    }
}

TEST(ZelqMD5, OneGeneratorDigestsAgainFromAClearState) {
    ZelqMD5 md5;
    // 32 hex digits and the closing zero.
    char first[33], second[33];
    ASSERT_EQ(md5.MD5Generate("abc", 3, first), 0);
    // State left over from the first run, such as the byte count or a partly filled block, would
    // change this second digest.
    ASSERT_EQ(md5.MD5Generate("abc", 3, second), 0);
    EXPECT_STREQ(first, second);
}

TEST(ZelqMD5, RefusedInputsLeaveTheOutputUntouched) {
    const std::string big(4096, 'a');
    struct Case {
        const char* data;
        int length;
        bool withOut;
        const char* what;
    };
    const Case cases[] = {
        {"abc", 0, true, "length 0"},   {big.data(), 4096, true, "length 4096"},
        {"abc", -1, true, "negative"},  {nullptr, 3, true, "null data"},
        {"abc", 3, false, "null out"},
    };
    for (const Case& c : cases) {
        char out[33];
        std::memset(out, 'x', sizeof(out));
        EXPECT_EQ(Tools::getInstance()->MD5Generate(c.data, c.length, c.withOut ? out : nullptr), -1) << c.what;
        // Compared over the full 33 bytes and not as a C string, so even a single zero written at
        // the front would be noticed.
        EXPECT_EQ(std::string(out, sizeof(out)), std::string(33, 'x')) << c.what;
    }
}

}  // namespace
