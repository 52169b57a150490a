// Toasts across runs: a run that ends under its toasts leaves the stack clear for the next run.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "Base/ZelqGameTips.h"
#include "Base/ZelqGameTipsManager.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/TransitionFade.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Plays the end of one run and the start of the next against the single toast manager they share.
// The fixture writes its own blank picture sheet and frame list to a temporary directory, so no
// game art is needed, and makes that the resource root before the harness starts. RunEvents counts
// the end callbacks, which separates toasts that ran their course from those cut off with their
// scene.
class RunEvents {
public:
    void onToastEnd() { ++ended; }
    int ended = 0;
};

class ToastTipsFlow : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvel-toastflow-XXXXXX";
        // mkdtemp fills in the X characters in place, so the pattern must be a writable array and
        // is copied to m_dir only afterwards.
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir + "/ui/gameTips");
        SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, 300, 56, 32, SDL_PIXELFORMAT_RGBA32);
        ASSERT_EQ(IMG_SavePNG(s, (m_dir + "/ui/gameTips/gameTips.png").c_str()), 0);
        SDL_FreeSurface(s);
        std::string frames = "\"ui_gonggong_tishibanlv.png\": {\"x\": 0, \"y\": 0, \"w\": 300, \"h\": 56},"
                             "\"ui_gonggong_tishibanhong.png\": {\"x\": 0, \"y\": 0, \"w\": 300, \"h\": 56}";
        // The label frames all share the sheet's top left corner; at 260 by 44 each fits in the
        // 300 by 56 picture, and only their names and sizes matter here.
        for (int i = 1; i <= 19; ++i) {
            frames += ",\"ui_gonggong_tishi_" + std::to_string(i) + ".png\": {\"x\": 0, \"y\": 0, \"w\": 260, \"h\": 44}";
        }
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(
            "{\"texture\": \"gameTips.png\", \"frames\": {" + frames + "}}", m_dir + "/ui/gameTips/gameTips.plist"));
        FileUtils::getInstance()->setResourceRoot(m_dir);
        m_harness = std::make_unique<engine::testing::Harness>();
    }
    void TearDown() override {
        // The harness goes first, while the manager and caches its scenes may use still exist; the
        // directory is removed last.
        m_harness.reset();
        ZelqGameTipsManager::destroyZelqGameTipsManager();
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        FileUtils::destroyInstance();
        fs::remove_all(m_dir);
    }

    // A run scene whose HUD layer is the toasts' parent.
    Scene* runScene(Layer** hud) {
        Scene* scene = Scene::create();
        *hud = Layer::create();
        // The scene owns the layer, so the pointer handed back is good only while that scene lives
        // and must be fetched again for each run.
        scene->addChild(*hud, 100, 1001);
        return scene;
    }

    std::string m_dir;
    std::unique_ptr<engine::testing::Harness> m_harness;
};

}  // namespace

TEST_F(ToastTipsFlow, NextRunStacksFromTheTopAgain) {
    ZelqGameTipsManager* tips = ZelqGameTipsManager::getInstance();
    RunEvents events;
    Layer* hud = nullptr;
    m_harness->runScene(runScene(&hud));

    // Late in the run: three toasts, the hero dies, the result is dismissed within a second.
    tips->createZelqTips(4, "2", hud, &events, &RunEvents::onToastEnd);
    tips->createZelqTips(14, "", hud, &events, &RunEvents::onToastEnd);
    tips->createZelqTips(2, "1", hud, &events, &RunEvents::onToastEnd);
    m_harness->stepSeconds(0.5f);
    EXPECT_EQ(tips->getCount(), 3);

    // The fade lasts 0.5 s and a full second is stepped, so the old scene and its toasts are gone
    // before the checks.
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, Scene::create()));
    m_harness->stepSeconds(1.0f);
    EXPECT_TRUE(tips->getTips().empty());
    EXPECT_EQ(tips->getCount(), 0);

    // The toasts of the ended run never call back into it.
    m_harness->stepSeconds(3.0f);
    // The wait is well beyond the 1.5 s in which the last toast of this test ends, so a late
    // callback would have shown by now.
    EXPECT_EQ(events.ended, 0);

    // The next run.
    Director::getInstance()->replaceScene(TransitionFade::create(0.5f, runScene(&hud)));
    m_harness->stepSeconds(1.0f);
    tips->createZelqTips(0, "", hud, &events, &RunEvents::onToastEnd);
    ASSERT_EQ(tips->getTips().size(), 1u);
    // The next run's only toast must take the top place at 540, as if the three earlier ones had
    // never been stacked.
    EXPECT_EQ(tips->getTips()[0]->getPosition().y, 540.0f);
    m_harness->stepSeconds(1.5f);
    // This also shows that the callback works, so the zero counted above means the old toasts were
    // really cut off.
    EXPECT_EQ(events.ended, 1);
    EXPECT_TRUE(tips->getTips().empty());
}
