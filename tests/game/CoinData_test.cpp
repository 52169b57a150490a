// The coin catalogue: both kinds and an unknown one.
#include <gtest/gtest.h>

#include "actors/CoinData.h"

namespace {

// Looks up the build info of known and unknown coin kinds, then drops the shared catalogue and
// asks again.
TEST(CoinDataTest, KindsGiveArtAndSizeAndUnknownKindsNothing) {
    struct Case {
        const char* kind;
        const char* art;
        // Contact boxes are square, so one number serves width and height; "Big" shows that case
        // matters.
        float size;
    } cases[] = {{"small", "smallCoin", 40}, {"big", "bigCoin", 80}, {"", "", 0}, {"Big", "", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const CoinData::BuildInfo info = CoinData::getInstance()->retrieveBuildInfo(c.kind);
        EXPECT_EQ(info.m_artName, c.art);
        EXPECT_FLOAT_EQ(info.m_contactSize.width, c.size);
        EXPECT_FLOAT_EQ(info.m_contactSize.height, c.size);
    }
    // The next getInstance call must build a working catalogue anew.
    CoinData::destroyInstance();
    EXPECT_EQ(CoinData::getInstance()->retrieveBuildInfo("big").m_artName, "bigCoin");
}

}  // namespace
