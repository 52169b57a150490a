/*
 * Checks how parseJson handles text that is too deep, broken, blank or only loosely valid, through
 * its return value, the output value, the error text and the log. The depth test builds bracket
 * runs with a helper and reads the error string, while the logging test leaves that string out and
 * captures log lines through a temporary global sink. The last test parses each sample under both
 * syntaxes.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/JsonText.h"
#include "engine/base/Log.h"

using namespace engine;

namespace {

// nested(3) gives "[[[]]]", so depth is the number of arrays open at once.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

struct Lines {
    Lines() {
        // The sink holds a pointer to this object, so the destructor has to remove it before lines
        // goes away.
        setLogSink([this](LogLevel, const std::string&, const std::string& message) { lines.push_back(message); });
    }
    ~Lines() { setLogSink(nullptr); }
    std::vector<std::string> lines;
};

TEST(JsonText, NestingPastTheLimitIsRefusedWithoutThrowing) {
    Json::Value value;
    std::string error;
    EXPECT_TRUE(parseJson(nested(kMaxJsonDepth), &value, "ok", &error)) << error;
    for (const std::string& text : {nested(kMaxJsonDepth + 1), std::string(100000, '['), std::string(5000, '{'),
                                    "{\"a\":" + nested(2000) + "}"}) {
        EXPECT_FALSE(parseJson(text, &value, "deep", &error));
        // A refused parse must also reset value, which the successful parse above left non-null.
        EXPECT_TRUE(value.isNull());
        EXPECT_NE(error.find("nested deeper than"), std::string::npos) << error;
    }
    // Brackets inside strings are text, not nesting.
    EXPECT_TRUE(parseJson("[\"" + std::string(500, '[') + "\\\"]\"]", &value, "strings", &error)) << error;
}

TEST(JsonText, FailuresNameWhatFailedOnceAndBlankTextIsNotLogged) {
    Lines log;
    Json::Value value;
    EXPECT_FALSE(parseJson("", &value, "empty.txt"));
    EXPECT_FALSE(parseJson(" \n", &value, "empty.txt"));
    EXPECT_TRUE(log.lines.empty());
    EXPECT_FALSE(parseJson("{\"a\": ", &value, "role.txt"));
    EXPECT_FALSE(parseJson("{\"a\": ", &value, "role.txt"));
    EXPECT_FALSE(parseJson(nested(200), &value, "key user"));
    // Five failures leave two lines: blank text logs nothing, and the repeated role.txt failure is
    // logged just once.
    ASSERT_EQ(log.lines.size(), 2u);
    EXPECT_NE(log.lines[0].find("role.txt"), std::string::npos) << log.lines[0];
    EXPECT_NE(log.lines[1].find("key user"), std::string::npos) << log.lines[1];
    EXPECT_NE(log.lines[1].find("nested deeper than"), std::string::npos) << log.lines[1];
}

TEST(JsonText, LenientTakesCommentsAndStrictTakesOnlyOneCleanValue) {
    const struct {
        const char* text;
        bool lenient;
        bool strict;
    } cases[] = {
        {"{\"a\": 1}", true, true},
        {"// note\n{\"a\": 1 /* one */}", true, false},
        {"{\"a\": 1} trailing", true, false},
        {"{\"a\": 1, \"a\": 2}", true, false},
        {"{\"a\": 1", false, false},
    };
    for (const auto& c : cases) {
        Json::Value value;
        std::string error;
        EXPECT_EQ(parseJson(c.text, &value, "t", &error, JsonSyntax::Lenient), c.lenient) << c.text;
        EXPECT_EQ(parseJson(c.text, &value, "t", &error, JsonSyntax::Strict), c.strict) << c.text;
        if (!c.strict) {
            EXPECT_TRUE(value.isNull()) << c.text;
        }
    }
}

}  // namespace
