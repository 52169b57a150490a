// Parallax strips: filling to 480 px past the right screen edge and dropping behind -480, with
// screen x turned into the strip's space through the camera's additional transform; the
// continuous and random picture orders and gaps; strips that cannot advance; the group.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "RunMapTestSupport.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/testing/Harness.h"
#include "run/ContinuousLayer.h"
#include "run/Perspective.h"
#include "run/RandomLayer.h"

using namespace engine;

namespace {

// Runs parallax strips without the run mode: frame() plays its part by shifting m_root as the
// camera would, giving the group its distance and updating it. A strip's node moves by distance
// times rate while the root moves back by the full distance, so a rate of 1 stands still on the
// screen and 0 scrolls with the ground. Strips fill once when constructed and again on updates,
// which is why some tests look at sprites without calling frame(). Strips and group are reference
// counted by hand: whoever creates one with new releases it, and the group keeps its own hold on
// what was added.
class ParallaxTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The three frames have different widths on purpose, since names() tells the pictures
        // apart by width alone.
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        runmap::addFrame("a.png", 100, 50);
        runmap::addFrame("b.png", 200, 50);
        runmap::addFrame("c.png", 300, 50);
        m_root = Node::create();
        m_group = Perspective::create();
        m_root->addChild(m_group->node());
    }
    void TearDown() override {
        m_group->release();
        m_root = nullptr;
        m_harness.reset();
        m_res.reset();
    }

    // One frame of the run mode: distance d, camera eye at d (the camera shifts the whole run).
    void frame(float d) {
        // The shift has to be in place before update(), which converts the screen edges into strip
        // space through it. At distance 1000 and rate 0.5 the node sits at 500 and the camera at
        // -1000, so strip x 0 shows at screen x -500.
        m_root->setAdditionalTransform(AffineTransform::translation(-d, 0));
        m_group->setHorizontalDistance(d);
        m_group->update(1.0f / 60);
    }

    static std::vector<std::string> names(const PerspectiveLayer& layer) {
        std::vector<std::string> out;
        for (const auto& sprite : layer.sprites()) {
            const Size size = sprite->getContentSize();
            out.push_back(size.width == 100 ? "a" : size.width == 200 ? "b" : size.width == 300 ? "c" : "?");
        }
        return out;
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    RefPtr<Node> m_root;
    Perspective* m_group = nullptr;
};

TEST_F(ParallaxTest, StripFillsAndDropsInScreenSpaceThroughTheCamera) {
    struct Case {
        float rate;
        float scale;
    };
    const Case cases[] = {{0.0f, 1.0f}, {0.5f, 1.0f}, {0.9f, 1.0f}, {1.0f, 1.0f}, {0.7f, 2.0f}};
    for (const Case& c : cases) {
        // The arguments after the pictures are rate, base height, gap, start x, scale and the
        // screen-blend switch.
        auto* layer = new ContinuousLayer({"a.png"}, c.rate, 10, 0, 0, c.scale, false);
        m_group->addPerspectiveLayer(layer);
        layer->setVisable(true);
        // The 250.5 px step is wider than a picture, so at low rates several sprites must be
        // dropped and added in a single update, and the half pixel keeps the positions off whole
        // numbers.
        for (float d = 0; d <= 20000; d += 250.5f) {
            frame(d);
            SCOPED_TRACE(::testing::Message() << "rate " << c.rate << " scale " << c.scale << " distance " << d);
            EXPECT_FLOAT_EQ(layer->node()->getPositionX(), d * c.rate);
            EXPECT_FLOAT_EQ(layer->node()->getPositionY(), 10.0f);
            EXPECT_TRUE(layer->node()->isVisible());
            const auto& sprites = layer->sprites();
            ASSERT_FALSE(sprites.empty());
            // Screen x of a strip point: the node follows d x rate, the camera shifts by -d.
            auto screenX = [&](float x) { return x * c.scale + d * c.rate - d; };
            // Spacing is in strip units and stays 100 at scale 2 as well, because the scale sits
            // on the node.
            for (size_t i = 1; i < sprites.size(); ++i) {
                ASSERT_FLOAT_EQ(sprites[i]->getPositionX(), sprites[i - 1]->getPositionX() + 100.0f);
            }
            // Nothing kept that ends left of screen -480, nothing missing up to 1280 + 480.
            EXPECT_GE(screenX(sprites.front()->getPositionX() + 100), -480.0f - 0.01f);
            EXPECT_GE(screenX(sprites.back()->getPositionX() + 100), 1760.0f - 0.01f);
            // The last sprite must start before the fill edge, so the filling stops at the first
            // one that crosses it. From x 0 with 100 px pictures that is the one from 1700 to
            // 1800.
            EXPECT_LT(screenX(sprites.back()->getPositionX()), 1760.0f + 0.01f);
            // So only the sprites between the margins exist.
            EXPECT_LE(static_cast<float>(sprites.size()) * 100 * c.scale, 2240 + 200 * c.scale);
        }
        layer->release();
    }
}

TEST_F(ParallaxTest, ContinuousOrderStartsWithTheSecondPicture) {
    auto* layer = new ContinuousLayer({"a.png", "b.png", "c.png", "b.png"}, 1, 0, 0, 0, 1, false);
    // The order starts at index 1 and wraps to 0 after the last picture. One round is 200 + 300 +
    // 200 + 100 = 800 px, so two rounds and one more "b" end at 1800, past the 1760 edge: nine
    // sprites.
    const std::vector<std::string> expected = {"b", "c", "b", "a", "b", "c", "b", "a", "b", "c"};
    std::vector<std::string> got = names(*layer);
    // Cuts both lists to the shorter length, so the order is checked without fixing the exact
    // number of sprites.
    got.resize(std::min(got.size(), expected.size()));
    EXPECT_EQ(got, std::vector<std::string>(expected.begin(), expected.begin() + got.size()));
    EXPECT_GE(got.size(), 8u);
    layer->release();
}

TEST_F(ParallaxTest, NegativeGapOverlapsByThatMuch) {
    auto* layer = new ContinuousLayer({"a.png"}, 1, 0, -1, -420, 1, false);
    const auto& sprites = layer->sprites();
    ASSERT_GE(sprites.size(), 2u);
    // The gap also comes before the first sprite: start -420 plus gap -1.
    EXPECT_FLOAT_EQ(sprites[0]->getPositionX(), -421.0f);
    for (size_t i = 1; i < sprites.size(); ++i) {
        // Picture width plus gap: 100 - 1.
        EXPECT_FLOAT_EQ(sprites[i]->getPositionX(), sprites[i - 1]->getPositionX() + 99.0f);
    }
    EXPECT_EQ(sprites[0]->getAnchorPoint(), Vec2(0, 0));
    EXPECT_EQ(sprites[0]->getLocalZOrder(), -1);
    layer->release();
}

TEST_F(ParallaxTest, StripsThatCannotAdvanceStopInsteadOfLoopingForEver) {
    runmap::addFrame("zero.png", 0, 40);
    runmap::addFrame("one.png", 1, 40);
    struct Case {
        const char* picture;
        float gap;
    };
    const Case cases[] = {{"zero.png", 0}, {"zero.png", -5}, {"one.png", -1}, {"a.png", -100}, {"a.png", -250},
                          {"missing.png", 0}, {"", 0}};
    // Each step forward is the picture's width plus the gap, here 0 or less (1 - 1 = 0, 100 - 250
    // = -150), or there is no picture to measure. The right edge would never be reached, so the
    // strip has to stay empty, on the first fill and on the later frames alike.
    for (const Case& c : cases) {
        auto* layer = new ContinuousLayer({c.picture}, 0.5f, 0, c.gap, 0, 1, false);
        m_group->addPerspectiveLayer(layer);
        frame(0);
        frame(3000);
        EXPECT_TRUE(layer->sprites().empty()) << c.picture << " gap " << c.gap;
        layer->release();
    }
    // No pictures at all.
    auto* empty = new RandomLayer({}, 0.5f, 0, 0, 0, 0, 1);
    frame(100);
    EXPECT_TRUE(empty->sprites().empty());
    empty->release();
}

TEST_F(ParallaxTest, PictureNotAFrameIsReadAsAnImageFile) {
    const std::string path = m_res->dir() + "/res/pictures/wide.png";
    m_res->write("pictures/wide.png", "");
    // The name was never registered as a frame, so the width of 640 can only come from this file,
    // and the sprite count below depends on it.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormat(0, 640, 32, 32, SDL_PIXELFORMAT_RGBA32);
    ASSERT_EQ(IMG_SavePNG(surface, path.c_str()), 0);
    SDL_FreeSurface(surface);
    auto* layer = new ContinuousLayer({"pictures/wide.png"}, 1, 0, 0, 0, 1, true);
    ASSERT_EQ(layer->sprites().size(), 3u);  // 0, 640, 1280 reach 1760
    // The constructor's last argument, true here, selects the screen blend.
    EXPECT_EQ(layer->sprites()[0]->getBlendFunc(), BlendFunc::SCREEN);
    layer->release();
}

TEST_F(ParallaxTest, HeightFollowsTheHeroAroundTheBaseLine) {
    auto* layer = new ContinuousLayer({"a.png"}, 0.9f, 204, 0, 0, 1, false);
    m_group->addPerspectiveLayer(layer);
    // Before the run mode sets anything the strip stays at its base line.
    m_group->update(1.0f / 60);
    EXPECT_FLOAT_EQ(layer->node()->getPositionY(), 204.0f);
    // 67.98 is the height at which the strip rests on its base line. 40 above it lowers the strip
    // by 6, which is 0.15 for each unit the hero rises.
    layer->setHeight(67.98f);
    frame(10);
    EXPECT_FLOAT_EQ(layer->node()->getPositionY(), 204.0f);
    layer->setHeight(67.98f + 40);
    m_group->update(1.0f / 60);
    EXPECT_FLOAT_EQ(layer->node()->getPositionY(), 204.0f - 6.0f);
    // A new horizontal distance keeps the height.
    frame(20);
    EXPECT_FLOAT_EQ(layer->node()->getPositionY(), 204.0f - 6.0f);
    layer->release();
}

TEST_F(ParallaxTest, StoppedStripsFreezeAndStandbyFollowsTheFullDistance) {
    auto* layer = new ContinuousLayer({"a.png"}, 0.5f, 0, 0, 0, 1, false);
    m_group->addPerspectiveLayer(layer);
    frame(1000);
    EXPECT_FLOAT_EQ(layer->node()->getPositionX(), 500.0f);
    m_group->stop();
    const size_t count = layer->sprites().size();
    // The camera moves on by 8000 but a stopped strip neither follows nor refills, so both its
    // position and its sprite count must hold.
    frame(9000);
    EXPECT_FLOAT_EQ(layer->node()->getPositionX(), 500.0f);
    EXPECT_EQ(layer->sprites().size(), count);
    m_group->restore();
    // In standby the node takes the whole distance, as if its rate were 1. goNormal() brings back
    // the strip's own rate: 9000 x 0.5 = 4500.
    m_group->standby();
    frame(9000);
    EXPECT_FLOAT_EQ(layer->node()->getPositionX(), 9000.0f);
    m_group->goNormal();
    frame(9000);
    EXPECT_FLOAT_EQ(layer->node()->getPositionX(), 4500.0f);
    layer->release();
}

TEST_F(ParallaxTest, RandomStripDrawsEveryPictureWithGapsInRange) {
    // A fixed seed makes the gaps and the picture draws below the same in each run.
    srand48(7);
    // The arguments after the pictures are rate, base height, smallest and largest gap, start x
    // and scale.
    auto* layer = new RandomLayer({"a.png", "b.png", "c.png"}, 1, 0, 200, 250, 0, 0.5f);
    m_group->addPerspectiveLayer(layer);
    for (int i = 0; i < 40; ++i) {
        frame(static_cast<float>(i) * 100);
    }
    // With rate 1 the strip is fixed on the screen: the first fill is all there is.
    const auto& sprites = layer->sprites();
    ASSERT_GE(sprites.size(), 4u);
    // Starts at the strip's origin, so the gap before the first sprite is checked too. Gaps are in
    // strip units, before the 0.5 scale, and the upper limit itself is excluded.
    float end = 0;
    for (const auto& sprite : sprites) {
        const float gap = sprite->getPositionX() - end;
        EXPECT_GE(gap, 200.0f);
        EXPECT_LT(gap, 250.0f);
        end = sprite->getPositionX() + sprite->getContentSize().width;
    }
    EXPECT_FLOAT_EQ(layer->node()->getScaleX(), 0.5f);
    layer->release();

    // Pictures are equally likely.
    RandomedSceneGenerator generator({"a.png", "b.png", "c.png"});
    int counts[3] = {0, 0, 0};
    for (int i = 0; i < 3000; ++i) {
        const std::string name = generator.nextElement();
        // The first letter of the file name serves as the index, so the pictures must begin with
        // a, b and c.
        ++counts[name[0] - 'a'];
    }
    // 3000 draws over three pictures give 1000 each. The standard deviation is about 26, so 120
    // leaves wide room for chance but would catch a skewed draw.
    for (int n : counts) EXPECT_NEAR(n, 1000, 120);
    // Equal limits are allowed and give exactly that gap.
    generator.setGapRange(30, 30);
    EXPECT_FLOAT_EQ(generator.nextGap(), 30.0f);
    EXPECT_EQ(generator.spriteName(2), "c.png");
    EXPECT_EQ(generator.spriteName(3), "");
    EXPECT_EQ(generator.spriteName(-1), "");
}

TEST_F(ParallaxTest, OrderedGeneratorGapModes) {
    OrgnizedSceneGenerator generator;
    EXPECT_EQ(generator.nextElement(), "");
    generator.setOrderedContents({"a", "b", "c"});
    generator.enableOrderedGap({10, 20});
    // nextGap() belongs to the picture handed out last: "b" is index 1 and so gets the second gap,
    // 20. Calling it before nextElement() would pair a gap with the wrong picture.
    EXPECT_EQ(generator.nextElement(), "b");
    EXPECT_FLOAT_EQ(generator.nextGap(), 20.0f);
    EXPECT_EQ(generator.nextElement(), "c");
    EXPECT_FLOAT_EQ(generator.nextGap(), 0.0f);  // the list has no gap for picture 2
    EXPECT_EQ(generator.nextElement(), "a");
    EXPECT_FLOAT_EQ(generator.nextGap(), 10.0f);
    // Switching the gap mode replaces the one before it and leaves the picture order alone.
    generator.enableRandomedGap(5, 5);
    EXPECT_FLOAT_EQ(generator.nextGap(), 5.0f);
    generator.enableRandomedGap(5, 6);
    const float gap = generator.nextGap();
    EXPECT_GE(gap, 5.0f);
    EXPECT_LT(gap, 6.0f);
    generator.enableUnifiedGap(-3);
    EXPECT_FLOAT_EQ(generator.nextGap(), -3.0f);
    // With one picture the usual start at index 1 has to wrap to 0 at once.
    generator.setOrderedContents({"only"});
    EXPECT_EQ(generator.nextElement(), "only");
    EXPECT_EQ(generator.nextElement(), "only");
}

TEST_F(ParallaxTest, GroupDrawsLaterStripsOverEarlierOnesAndKeepsThemAlive) {
    // A null strip is ignored and does not take up an empty place in the group.
    m_group->addPerspectiveLayer(nullptr);
    EXPECT_TRUE(m_group->layers().empty());
    auto* back = new ContinuousLayer({"a.png"}, 1, 0, 0, 0, 1, false);
    auto* front = new RandomLayer({"b.png"}, 1, 0, 0, 0, 0, 1);
    m_group->addPerspectiveLayer(back);
    m_group->addPerspectiveLayer(front);
    ASSERT_EQ(m_group->node()->getChildrenCount(), 2u);
    // Children with equal z order are drawn in the order they were added, so the position in this
    // list decides which strip covers which.
    EXPECT_EQ(m_group->node()->getChildren()[0], back->node());
    EXPECT_EQ(m_group->node()->getChildren()[1], front->node());

    // Strips are invisible until shown; the group passes the flag on at the next update.
    m_group->update(1.0f / 60);
    EXPECT_FALSE(back->node()->isVisible());
    m_group->setVisable(true);
    m_group->update(1.0f / 60);
    EXPECT_TRUE(back->node()->isVisible());
    EXPECT_TRUE(front->node()->isVisible());

    // The run mode may let go of its strips before the group.
    back->release();
    front->release();
    frame(500);
    EXPECT_EQ(m_group->layers().size(), 2u);

    back->removeFromView();
    EXPECT_EQ(m_group->node()->getChildrenCount(), 1u);
}

TEST_F(ParallaxTest, DropBeyondRightRemovesWhatFellFarPastTheRightEdge) {
    // With rate 0 the node stays at 0, so strip x is simply screen x plus the camera's distance.
    auto* layer = new ContinuousLayer({"a.png"}, 0, 0, 0, 0, 1, false);
    m_group->addPerspectiveLayer(layer);
    frame(4000);
    frame(4000);  // the first frame after the jump still holds the strip's start
    const size_t filled = layer->sprites().size();
    // Screen x 1000 is strip x 5000 with the camera at 4000.
    layer->removeElementsOutofRange(1000);
    ASSERT_FALSE(layer->sprites().empty());
    EXPECT_LE(layer->sprites().back()->getPositionX() + 100, 5000.0f);

    layer->setDropBeyondRight(true);
    // The fill up to screen 1760 comes back as before, ending at strip x 5800, well inside the
    // limit for dropping on the right.
    frame(4000);
    EXPECT_EQ(layer->sprites().size(), filled);  // refilled; nothing just added is dropped
    frame(2000);                                 // the camera goes back: the strip moves right
    // At distance 2000 the old end at 5800 would show at screen 3800. The limit is screen 2 x 1280
    // + 480 = 3040, which is strip x 5040, so the sprites beyond it must be gone.
    EXPECT_LE(layer->sprites().back()->getPositionX() + 100, 2000 + 2 * 1280 + 480.0f);
    layer->release();
}

}  // namespace
