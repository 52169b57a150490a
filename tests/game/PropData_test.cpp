// The prop catalogue: named props, and every other name as its own art at the common size.
#include <gtest/gtest.h>

#include "actors/PropData.h"

namespace {

// Looks each name in a table up in the shared PropData and compares the art name exactly and the
// contact size as floats.
TEST(PropDataTest, NamesGiveArtAndSize) {
    struct Case {
        const char* name;
        const char* art;
        float w, h;
    } cases[] = {
        {"magnet", "magnetName", 80, 100},      {"bone", "boneName", 80, 80},
        {"shield", "shieldName", 80, 90},       {"cdtime", "cdtimeName", 80, 90},
        {"heart", "heartName", 80, 90},         {"golddouble", "golddoubleName", 80, 90},
        {"petfragment", "petfragmentName", 80, 90},
        {"glide", "glide", 80, 90},             {"egg7", "egg7", 80, 90},
        {"xyz", "xyz", 80, 90},                 {"", "", 80, 90},
    };
    // Magnet and bone are the two rows that are not 80 by 90. The name doubles as the trace label,
    // so a failure says which row broke, and the loop goes on to the rest.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const PropData::BuildInfo info = PropData::getInstance()->retrieveBuildInfo(c.name);
        EXPECT_EQ(info.m_artName, c.art);
        EXPECT_FLOAT_EQ(info.m_contactSize.width, c.w);
        EXPECT_FLOAT_EQ(info.m_contactSize.height, c.h);
    }
}

}  // namespace
