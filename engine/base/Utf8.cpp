#include "engine/base/Utf8.h"

namespace engine {
namespace utf8 {
namespace {

// Decodes the character at `pos`, advancing past it. An ill-formed sequence gives U+FFFD and
// advances past its longest valid-looking prefix only, so the byte that broke it is read again as
// the start of the next character (the Unicode "maximal subpart" rule).
char32_t next(std::string_view text, size_t& pos, bool* valid = nullptr) {
    const auto bad = [&] {
        if (valid) *valid = false;
        return kReplacement;
    };
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos);
    if (lead < 0x80) {
        ++pos;
        return lead;
    }
    int extra;
    char32_t cp;
    // The allowed range of the second byte excludes overlong forms, surrogates and > U+10FFFF.
    unsigned char lo = 0x80, hi = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
        if (lead == 0xE0) lo = 0xA0;
        if (lead == 0xED) hi = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
        if (lead == 0xF0) lo = 0x90;
        if (lead == 0xF4) hi = 0x8F;
    } else {
        ++pos;  // continuation byte without a lead, C0/C1 overlong leads, F5..FF
        return bad();
    }
    ++pos;
    for (int i = 0; i < extra; ++i) {
        if (pos >= text.size()) return bad();
        const unsigned char b = byte(pos);
        if (b < lo || b > hi) return bad();
        cp = (cp << 6) | (b & 0x3F);
        ++pos;
        lo = 0x80;
        hi = 0xBF;
    }
    return cp;
}

bool validCodepoint(char32_t cp) { return cp <= 0x10FFFF && (cp < 0xD800 || cp > 0xDFFF); }

}  // namespace

std::u32string decode(std::string_view text) {
    std::u32string out;
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) out.push_back(next(text, pos));
    return out;
}

void append(std::string& out, char32_t cp) {
    if (!validCodepoint(cp)) cp = kReplacement;
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

std::string encode(char32_t cp) {
    std::string out;
    append(out, cp);
    return out;
}

std::string encode(const std::u32string& codepoints) {
    std::string out;
    out.reserve(codepoints.size());
    for (char32_t cp : codepoints) append(out, cp);
    return out;
}

bool isValid(std::string_view text) {
    bool ok = true;
    for (size_t pos = 0; ok && pos < text.size();) next(text, pos, &ok);
    return ok;
}

std::string sanitize(std::string_view text) {
    if (isValid(text)) return std::string(text);
    return encode(decode(text));
}

size_t length(std::string_view text) {
    size_t count = 0;
    for (size_t pos = 0; pos < text.size(); ++count) next(text, pos);
    return count;
}

std::vector<std::string> split(std::string_view text) {
    std::vector<std::string> out;
    for (size_t pos = 0; pos < text.size();) out.push_back(encode(next(text, pos)));
    return out;
}

std::string substring(std::string_view text, size_t start, size_t count) {
    std::string out;
    size_t index = 0;
    for (size_t pos = 0; pos < text.size() && (count == std::string::npos || index < start + count); ++index) {
        const char32_t cp = next(text, pos);
        if (index >= start) append(out, cp);
    }
    return out;
}

bool isCjk(char32_t c) {
    return (c >= 0x1100 && c <= 0x11FF) ||    // Hangul Jamo
           (c >= 0x2E80 && c <= 0x2FDF) ||    // CJK and Kangxi radicals
           (c >= 0x3000 && c <= 0x303F) ||    // CJK symbols and punctuation (ideographic space too)
           (c >= 0x3040 && c <= 0x30FF) ||    // Hiragana, Katakana
           (c >= 0x3100 && c <= 0x31FF) ||    // Bopomofo, Hangul compatibility Jamo, strokes, kana ext.
           (c >= 0x3200 && c <= 0x4DBF) ||    // enclosed CJK, compatibility, extension A
           (c >= 0x4E00 && c <= 0x9FFF) ||    // unified ideographs
           (c >= 0xA960 && c <= 0xA97F) ||    // Hangul Jamo extended-A
           (c >= 0xAC00 && c <= 0xD7FF) ||    // Hangul syllables, Jamo extended-B
           (c >= 0xF900 && c <= 0xFAFF) ||    // compatibility ideographs
           (c >= 0xFE30 && c <= 0xFE4F) ||    // CJK compatibility forms
           (c >= 0xFF00 && c <= 0xFFEF) ||    // half-width and full-width forms
           (c >= 0x20000 && c <= 0x3FFFF);    // supplementary ideographic planes
}

}  // namespace utf8
}  // namespace engine
