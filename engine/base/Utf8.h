#pragma once
// UTF-8 helpers that never fail: text from the network, saves or cut by byte counts may hold broken
// sequences, and SDL_ttf must only ever see valid UTF-8. Each ill-formed sequence (its longest
// prefix that could still have started a character, or one stray byte) becomes one U+FFFD.
#include <string>
#include <string_view>
#include <vector>

namespace engine {
namespace utf8 {

constexpr char32_t kReplacement = 0xFFFD;

// Code points of the text, invalid sequences replaced.
std::u32string decode(std::string_view text);
// A code point that is no character (a surrogate, past U+10FFFF) is written as U+FFFD.
void append(std::string& out, char32_t codepoint);
std::string encode(char32_t codepoint);
std::string encode(const std::u32string& codepoints);

bool isValid(std::string_view text);
// Valid UTF-8: the text itself when it is valid, else with invalid sequences replaced.
std::string sanitize(std::string_view text);
// Characters (code points after replacement).
size_t length(std::string_view text);
// One string per character, each valid UTF-8.
std::vector<std::string> split(std::string_view text);
// Up to `count` characters from character `start` on, as valid UTF-8.
std::string substring(std::string_view text, size_t start, size_t count = std::string::npos);

// Han, kana, Hangul, bopomofo, CJK punctuation and full-width forms: scripts written without
// spaces, where a line may break between any two characters.
bool isCjk(char32_t codepoint);

}  // namespace utf8
}  // namespace engine
