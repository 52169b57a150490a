// Toast tips: how a toast is built, where it stacks, when it ends and leaves.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Base/ZelqGameTips.h"
#include "Base/ZelqGameTipsManager.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Records, when a toast ends, whether that toast was still on its parent.
class TipsTarget {
public:
    // The parent is read at the moment of the call, because afterwards the toast may be gone. With
    // nothing watched the flag is false.
    void onEnd() {
        ++calls;
        stillOnParent = watched && watched->getParent() != nullptr;
    }
    int calls = 0;
    bool stillOnParent = false;
    Node* watched = nullptr;
};

// Each test gets its own temporary resource folder with a generated sheet, a scene with one layer
// as the toasts' parent, and a new manager. No test therefore depends on the game's real art or on
// rows left by another.
class ZelqGameTipsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/korvel-tips-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        // The sheet and the resource root must be in place before getInstance() below, because
        // creating the manager loads the sheet.
        writeSheet();
        FileUtils::getInstance()->setResourceRoot(m_dir);
        m_harness = std::make_unique<engine::testing::Harness>();
        m_scene = Scene::create();
        m_hud = Layer::create();
        m_scene->addChild(m_hud);
        m_harness->runScene(m_scene);
        // A manager left by an earlier test loaded its sheet into a cache that is gone.
        ZelqGameTipsManager::destroyZelqGameTipsManager();
        m_tips = ZelqGameTipsManager::getInstance();
    }
    void TearDown() override {
        // The order matters. The harness goes first, so toasts leaving with their scene still find
        // their manager. The manager follows while the frame cache exists, since it takes its
        // frames out of it. The folder is deleted last, once nothing reads from it.
        m_harness.reset();
        ZelqGameTipsManager::destroyZelqGameTipsManager();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
        fs::remove_all(m_dir);
    }

    // The toasts' sheet: plates 300 x 56, icons 260 x 44.
    void writeSheet() {
        fs::create_directories(m_dir + "/ui/gameTips");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 56, 32, SDL_PIXELFORMAT_RGBA32);
        // All bits set gives opaque white whatever the channel order.
        SDL_FillRect(s, nullptr, 0xFFFFFFFFu);
        ASSERT_EQ(IMG_SavePNG(s, (m_dir + "/ui/gameTips/gameTips.png").c_str()), 0);
        SDL_FreeSurface(s);
        // All frames start at (0, 0) and overlap in the one white image. That is enough here,
        // because the tests tell frames apart by identity and size, never by pixels.
        std::string frames = "\"ui_gonggong_tishibanlv.png\": {\"x\": 0, \"y\": 0, \"w\": 300, \"h\": 56},"
                             "\"ui_gonggong_tishibanhong.png\": {\"x\": 0, \"y\": 0, \"w\": 300, \"h\": 56}";
        // Nineteen icons serve kinds 0 to 18, as a kind uses the icon numbered one higher. Each
        // entry brings its own leading comma, which keeps the JSON list valid.
        for (int i = 1; i <= 19; ++i) {
            frames += ",\"ui_gonggong_tishi_" + std::to_string(i) + ".png\": {\"x\": 0, \"y\": 0, \"w\": 260, \"h\": 44}";
        }
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
            "{\"texture\": \"gameTips.png\", \"frames\": {" + frames + "}}", m_dir + "/ui/gameTips/gameTips.plist"));
    }
    // Gives null when the name is not in the cache, which the last test relies on.
    SpriteFrame* frame(const std::string& name) { return SpriteFrameCache::getInstance()->getSpriteFrameByName(name); }
    // New toasts are added at the end of the list, so the last entry is the newest; null when none
    // is up.
    ZelqGameTips* lastTips() { return m_tips->getTips().empty() ? nullptr : m_tips->getTips().back(); }
    // The toast's icon: the plate's only child.
    Sprite* iconOf(ZelqGameTips* tips) {
        // The cast is unchecked, so the plate's first child must be a sprite. A plate without
        // children gives null.
        return tips->getPlate()->getChildrenCount() ? static_cast<Sprite*>(tips->getPlate()->getChildren()[0]) : nullptr;
    }

    std::string m_dir;
    std::unique_ptr<engine::testing::Harness> m_harness;
    Scene* m_scene = nullptr;
    Layer* m_hud = nullptr;
    ZelqGameTipsManager* m_tips = nullptr;
};

}  // namespace

TEST_F(ZelqGameTipsTest, ThreeInOneFrameStackDownFromTheRightEdge) {
    for (int i = 0; i < 3; ++i) m_tips->createZelqTips(0, "", m_hud);
    ASSERT_EQ(m_tips->getTips().size(), 3u);
    // The first row is at 540 and each further toast goes 60 lower. No frame runs in between, so
    // all three are still at their starting angle of -90 when checked.
    const float ys[] = {540, 480, 420};
    for (int i = 0; i < 3; ++i) {
        ZelqGameTips* tips = m_tips->getTips()[i];
        EXPECT_EQ(tips->getParent(), m_hud);
        EXPECT_EQ(tips->getPosition().x, 1282.0f);
        EXPECT_EQ(tips->getPosition().y, ys[i]);
        EXPECT_EQ(tips->getAnchorPoint().x, 1.0f);
        EXPECT_EQ(tips->getAnchorPoint().y, 0.5f);
        EXPECT_EQ(tips->getRotation(), -90.0f);
        EXPECT_EQ(tips->getContentSize().width, 300.0f);
    }
    // The position the manager reports is that of the lowest toast, not of the next free row.
    EXPECT_EQ(m_tips->getLoadingTipsPos().y, 420.0f);
    m_harness->stepSeconds(0.15f);
    for (ZelqGameTips* tips : m_tips->getTips()) EXPECT_FLOAT_EQ(tips->getRotation(), 0.0f);  // swung in
}

TEST_F(ZelqGameTipsTest, CatchPetToastWithNumber) {
    m_tips->createZelqTips(2, "3", m_hud);
    ZelqGameTips* tips = lastTips();
    ASSERT_NE(tips, nullptr);
    EXPECT_TRUE(tips->getPlate()->isFrameDisplayed(frame("ui_gonggong_tishibanlv.png")));
    Sprite* icon = iconOf(tips);
    ASSERT_NE(icon, nullptr);
    EXPECT_TRUE(icon->isFrameDisplayed(frame("ui_gonggong_tishi_3.png")));
    // The plate's width less 10 and 15 gives x 275; y is half the plate's height, 56 / 2 = 28.
    EXPECT_EQ(icon->getPosition().x, 300.0f - 10.0f - 15.0f);
    EXPECT_EQ(icon->getPosition().y, 28.0f);
    ASSERT_EQ(icon->getChildrenCount(), 1u);
    auto* number = dynamic_cast<Label*>(icon->getChildren()[0]);
    ASSERT_NE(number, nullptr);
    EXPECT_EQ(number->getLabelType(), Label::Type::BMFONT);
    EXPECT_EQ(number->getString(), "3");
    EXPECT_FLOAT_EQ(number->getScale(), 0.6f);
    // The number sits 8 past the right edge of the 260 wide icon, and 5 above its middle: 44 / 2 +
    // 5 = 27.
    EXPECT_EQ(number->getPosition().x, 260.0f + 8.0f);
    EXPECT_EQ(number->getPosition().y, 22.0f + 5.0f);

    // Just short of this kind's stay of 2.2 s, so the toast must still be up and fully opaque. The
    // next 0.3 s bring the total to 2.45 s, enough for it to end and leave both its parent and the
    // manager's list.
    m_harness->stepSeconds(2.15f);
    EXPECT_EQ(tips->getParent(), m_hud);
    EXPECT_EQ(tips->getPlate()->getOpacity(), 255);
    m_harness->stepSeconds(0.3f);
    EXPECT_EQ(m_hud->getChildrenCount(), 0u);
    EXPECT_TRUE(m_tips->getTips().empty());
}

TEST_F(ZelqGameTipsTest, KindsPickPlateStayAndNumberPlace) {
    struct Case {
        unsigned kind;
        const char* plate;
        float stay;
        float numberX;
    };
    // The kinds on either side of a change are sampled: 11 and 12 for the plate, 3 and 4 for the
    // stay. A numberX of -1 marks a kind tested with an empty number, which must then have no
    // label; 268 is again 260 + 8.
    const Case cases[] = {
        {0, "ui_gonggong_tishibanlv.png", 1.2f, -1},  {1, "ui_gonggong_tishibanlv.png", 2.2f, 268},
        {3, "ui_gonggong_tishibanlv.png", 2.2f, 268}, {4, "ui_gonggong_tishibanlv.png", 1.2f, 186},
        {5, "ui_gonggong_tishibanlv.png", 1.2f, 156}, {11, "ui_gonggong_tishibanlv.png", 1.2f, -1},
        {12, "ui_gonggong_tishibanhong.png", 1.2f, -1}, {14, "ui_gonggong_tishibanhong.png", 1.2f, -1},
        {18, "ui_gonggong_tishibanhong.png", 1.2f, 210},
    };
    for (const Case& c : cases) {
        // No time passes in this loop, so earlier toasts stay up and lastTips() has to pick out
        // the one just made.
        m_tips->createZelqTips(c.kind, c.numberX >= 0 ? "12" : "", m_hud);
        ZelqGameTips* tips = lastTips();
        ASSERT_NE(tips, nullptr);
        EXPECT_TRUE(tips->getPlate()->isFrameDisplayed(frame(c.plate))) << c.kind;
        EXPECT_FLOAT_EQ(tips->getStayTime(), c.stay) << c.kind;
        Sprite* icon = iconOf(tips);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(icon->isFrameDisplayed(frame("ui_gonggong_tishi_" + std::to_string(c.kind + 1) + ".png")));
        if (c.numberX >= 0) {
            ASSERT_EQ(icon->getChildrenCount(), 1u) << c.kind;
            EXPECT_EQ(icon->getChildren()[0]->getPosition().x, c.numberX) << c.kind;
        } else {
            EXPECT_EQ(icon->getChildrenCount(), 0u) << c.kind;
        }
    }
}

TEST_F(ZelqGameTipsTest, RedToastEndsAfterItsStay) {
    m_tips->createZelqTips(14, "", m_hud);
    ZelqGameTips* tips = lastTips();
    // With a stay of 1.2 s the toast is still up at 1.15 s, its plate unmoved at half its height,
    // 28. At 1.45 s it has gone.
    m_harness->stepSeconds(1.15f);
    EXPECT_EQ(tips->getParent(), m_hud);
    EXPECT_EQ(tips->getPlate()->getPosition().y, 28.0f);
    m_harness->stepSeconds(0.3f);
    EXPECT_EQ(m_hud->getChildrenCount(), 0u);
}

TEST_F(ZelqGameTipsTest, StackRestartsOnlyWhenTheScreenIsClear) {
    m_tips->createZelqTips(2, "1", m_hud);  // 2.2 s, at 540
    m_tips->createZelqTips(0, "", m_hud);   // 1.2 s, at 480
    ZelqGameTips* longOne = m_tips->getTips()[0];
    // At 1.5 s the 1.2 s toast has ended and the 2.2 s one has not. They end in a different order
    // from the one they were made in, so the manager must remove the right entry and not simply
    // the first.
    m_harness->stepSeconds(1.5f);
    ASSERT_EQ(m_tips->getTips().size(), 1u);
    EXPECT_EQ(m_tips->getTips()[0], longOne);  // the entry that left is the one that ended

    // The row at 480 is free again but is not reused: the new toast goes to 480 - 60 = 420.
    m_tips->createZelqTips(7, "", m_hud);  // one still up: below the lowest row used
    EXPECT_EQ(lastTips()->getPosition().y, 420.0f);

    // The long toast has now had 3 s and the third one 1.5 s, so both are gone and the next starts
    // at the top row again.
    m_harness->stepSeconds(1.5f);
    EXPECT_TRUE(m_tips->getTips().empty());
    EXPECT_EQ(m_tips->getCount(), 0);
    m_tips->createZelqTips(8, "", m_hud);
    EXPECT_EQ(lastTips()->getPosition().y, 540.0f);
}

TEST_F(ZelqGameTipsTest, EndCallbackRunsBeforeTheToastLeaves) {
    TipsTarget target;
    m_tips->createZelqTips(9, "", m_hud, &target, &TipsTarget::onEnd);
    // Setting this after creation is early enough, since the callback cannot come until frames
    // run.
    target.watched = lastTips();
    m_harness->stepSeconds(1.5f);
    EXPECT_EQ(target.calls, 1);
    EXPECT_TRUE(target.stillOnParent);
    EXPECT_EQ(m_hud->getChildrenCount(), 0u);

    // A null target means no callback.
    m_tips->createZelqTips(9, "", m_hud, static_cast<TipsTarget*>(nullptr), &TipsTarget::onEnd);
    m_harness->stepSeconds(1.5f);
    EXPECT_EQ(target.calls, 1);
}

TEST_F(ZelqGameTipsTest, ParentLeavingFreesTheRows) {
    m_tips->createZelqTips(0, "", m_hud);
    m_tips->createZelqTips(2, "5", m_hud);
    ASSERT_EQ(m_tips->getCount(), 2);
    m_hud->removeFromParent();  // the run ends under the toasts
    // Checked without running a frame: the entries and the count go as soon as the parent leaves,
    // not when the stays run out.
    EXPECT_TRUE(m_tips->getTips().empty());
    EXPECT_EQ(m_tips->getCount(), 0);

    Layer* next = Layer::create();
    m_scene->addChild(next);
    // A row still held by the old toasts would have put this one below 540.
    m_tips->createZelqTips(0, "", next);
    EXPECT_EQ(lastTips()->getPosition().y, 540.0f);
}

TEST_F(ZelqGameTipsTest, BadKindOrNoParent) {
    // Without a parent no toast is made and no row is taken.
    m_tips->createZelqTips(0, "", nullptr);
    EXPECT_EQ(m_tips->getCount(), 0);
    EXPECT_TRUE(m_tips->getTips().empty());

    // Nothing to show, yet it ends like any toast and does not hold its row.
    m_tips->createZelqTips(19, "4", m_hud);
    ZelqGameTips* empty = lastTips();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->getPlate()->getChildrenCount(), 0u);
    m_harness->stepSeconds(1.5f);
    EXPECT_TRUE(m_tips->getTips().empty());
    EXPECT_EQ(m_tips->getCount(), 0);
}

TEST_F(ZelqGameTipsTest, MoveAllTipsLiftsEveryToast) {
    m_tips->createZelqTips(0, "", m_hud);
    m_tips->createZelqTips(0, "", m_hud);
    m_tips->moveAllTips();
    EXPECT_EQ(m_tips->getCount(), 2);
    // Each toast rises by one row, 540 to 600 and 480 to 540, and is there after 0.1 s. The count
    // stays at 2, because moving neither adds nor frees rows.
    m_harness->stepSeconds(0.1f);
    EXPECT_FLOAT_EQ(m_tips->getTips()[0]->getPosition().y, 600.0f);
    EXPECT_FLOAT_EQ(m_tips->getTips()[1]->getPosition().y, 540.0f);
}

TEST_F(ZelqGameTipsTest, ManagerOwnsTheSheet) {
    EXPECT_NE(frame("ui_gonggong_tishi_19.png"), nullptr);
    ZelqGameTipsManager::destroyZelqGameTipsManager();
    // The frame cache itself lives on, so a null here means the manager took its frames out when
    // it was destroyed.
    EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameByName("ui_gonggong_tishi_19.png"), nullptr);
    // The old pointer is dead after the destroy, so m_tips is fetched again; creating the new
    // manager loads the sheet once more.
    m_tips = ZelqGameTipsManager::getInstance();
    EXPECT_NE(frame("ui_gonggong_tishi_19.png"), nullptr);
}
