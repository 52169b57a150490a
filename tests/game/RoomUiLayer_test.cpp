// RoomUiLayer: the layout of the run HUD, the jump control's relays, pause and the resume count,
// the background pause, owned-prop offers and what an accepted one spawns, the counters (coins,
// combo), the hearts, the prop indicators with their running bars, the pet-skill button, the sky
// clouds standing still while paused, the perspective switch and the HUD leaving the tree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>
#include <vector>

#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/GamePropsData.h"
#include "Base/PetModel.h"
#include "Base/ZelqGameTipsManager.h"
#include "RunDialogsTestSupport.h"
#include "actors/Player.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/Texture2D.h"
#include "run/GameStageLoader.h"
#include "run/GameUserPropsDlg.h"
#include "run/PropInfo.h"
#include "run/RewardEfDlg.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using namespace engine;

namespace {

// A run mode that only records what the HUD asks of it.
class FakeRun : public RushRun {
public:
    // The scene and lifecycle calls are empty on purpose, so a test exercises the HUD alone and
    // whatever it expects of the run mode must show up in the counters and lists below.
    void buildScene(const std::string&) override {}
    void begin() override {}
    void end() override {}
    void pause() override { ++pauses; }
    void resume() override { ++resumes; }
    void showScene(std::string) override {}
    void showPerspective(int kind) override { perspectives.push_back(kind); }
    // The record is stored by value, so a test can compare its name and position long after the
    // HUD's call has returned.
    void onGenerateProp(const PropInfo& info) override { props.push_back(info); }
    void update(float) override {}
    // Whether the run may go on (there is no hero here to ask).
    bool isCanGo() override { return canGo; }

    // False by default, and the challenge bar does not move while it is false, so the tests that
    // feed it distances set this to true first.
    bool canGo = false;
    int pauses = 0;
    int resumes = 0;
    std::vector<int> perspectives;
    std::vector<PropInfo> props;
};

// The HUD with its jump relays written down instead of sent to a run mode.
class RelayLog : public RoomUiLayer {
public:
    using RoomUiLayer::RoomUiLayer;
    // The new HUD goes to the autorelease pool, so the caller has to take a reference of its own
    // before the pool is drained; build() does that with m_hud and again through the scene.
    static RelayLog* make(RushRunScene* scene) {
        auto* hud = new RelayLog(scene);
        hud->autorelease();
        return hud;
    }
    // The four relay overrides do not call the base class, so touches on the jump control end in
    // this log and never reach FakeRun.
    void relayJumpBegin(const Vec2& at) override { log.push_back("begin " + point(at)); }
    void relayJumpUpdate(float held) override {
        log.push_back("hold");
        held_.push_back(held);
    }
    void relayJumpEnd() override { log.push_back("end"); }
    void relayMove(const Vec2& at) override { log.push_back("move " + point(at)); }
    // Coordinates are rounded to whole numbers before they become text, so a touch that comes back
    // as 199.9999,300.0 still reads "200,300" and can be compared as an exact string.
    static std::string point(const Vec2& p) {
        return std::to_string(static_cast<int>(std::lround(p.x))) + "," + std::to_string(static_cast<int>(std::lround(p.y)));
    }
    std::vector<std::string> log;
    // Runs parallel to the "hold" entries of the log: one value is appended for each of them, in
    // the same order.
    std::vector<float> held_;
};

// Counts the notifications it listens to.
class Listener : public Ref {
public:
    // RefPtr takes its own reference and release() gives up the one from new, so the returned
    // pointer is the sole owner. The observers capture a plain pointer instead of a RefPtr; a
    // counted one held by the notification center would keep the listener alive and its destructor
    // would never unregister it.
    static RefPtr<Listener> make(std::initializer_list<const char*> names) {
        RefPtr<Listener> held(new Listener());
        held->release();
        for (const char* name : names) {
            std::string n = name;
            Listener* self = held.get();
            NotificationCenter::getInstance()->addObserver(
                self, [self, n](Ref*) { self->heard.push_back(n); }, n);
        }
        return held;
    }
    // The callbacks hold a raw pointer to this object, so they must be gone before it is;
    // otherwise a later notification would write into freed memory.
    ~Listener() override { NotificationCenter::getInstance()->removeAllObservers(this); }
    int count(const std::string& name) const {
        int n = 0;
        for (const std::string& h : heard) n += h == name;
        return n;
    }
    std::vector<std::string> heard;
};

// A dialog that keeps the record it was opened with.
class KeepProbe : public BaseDialog {
public:
    // The record is logged before the base class opens the dialog, and the RefPtr in the log keeps
    // it alive, so a test can read its fields after the dialog has closed. A show() without a
    // record leaves no entry.
    void show(EventData* data) override {
        if (data && m_log) m_log->emplace_back(data);
        BaseDialog::show(data);
    }
    // Not owned. It points at a vector local to the test, which has to outlive each dialog opened
    // through the factory that keep() registers.
    std::vector<RefPtr<EventData>>* m_log = nullptr;
};

// The fixture puts together a run without entering it: a real scene, a real stage loader and a
// FakeRun as the run mode. A test calls build() for the HUD and hero() if it needs a player, then
// drives time with the harness. Board values and props that the HUD reads while it is built must
// be set before build().
class HudTest : public rundialog_test::DialogEnv {
protected:
    void SetUp() override {
        DialogEnv::SetUp();
        // What the run's preload has put in the frame cache by the time the HUD is built.
 for (const char* sheet : {"props/prop.plist", "ui/public/public.plist", "Button/button.plist", "background/stage3/land/cloud.plist"})
            ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet)) << sheet;
        // ZelqData is a singleton shared by the tests, so each value the HUD depends on is set
        // again here instead of trusting what the last test left. Pet 2 on land and water pet 4
        // are both numbers for which the pet-skill button shows.
        ZelqData* board = ZelqData::getInstance();
        board->setRunType(0);
        board->setIsTaskMode(false);
        board->m_testMode = false;
        board->setCurrentPerspective(0);
        board->setCurrentPet(2);
        board->setWaterPetNo(4);
        m_run = RushRunScene::create();  // never entered: the test gives it its stage
        ASSERT_NE(m_run.get(), nullptr);
        // Four lives give the four hearts the layout test counts and the blood of 4 that the heart
        // test starts from.
        board->setPlayerHp(4);
        // The reference from new passes to the loader below; m_fake is only a borrowed pointer for
        // reading the counters and is good as long as the loader keeps the run mode.
        m_fake = new FakeRun();
        m_run->m_stageLoader = new GameStageLoader(m_run.get());
        m_run->m_stageLoader->m_rushRun = m_fake;  // the loader's reference
    }
    // The order matters. The HUD goes first, while the run mode and the hero it may ask for still
    // exist, and one frame runs after it. Then the hero is removed, and the loader's pointer to it
    // is cleared before the scene is dropped, so nothing that runs while the scene goes down can
    // find the removed hero.
    void TearDown() override {
        if (m_hud) m_hud->removeFromParent();
        m_hud = nullptr;
        harness().step();
        if (m_hero) m_hero->onRemove();
        m_hero = nullptr;
        // gtest calls TearDown even when SetUp stopped at a failed assertion, so the scene may be
        // null here.
        if (m_run) m_run->m_stageLoader->m_player = nullptr;
        m_run = nullptr;
        // The factories made by keep() hold a pointer to a vector of the finished test, so they
        // are taken out before another test could open these dialogs.
        for (int id : {40007, 99999}) DialogManager::registerDialog(id, nullptr);
        ZelqData::getInstance()->m_testMode = false;
        DialogEnv::TearDown();
    }

    // m_hud holds a second reference beside the scene's, so a test can still inspect the HUD after
    // removeFromParent(). One frame runs before the return, so the test starts with a HUD that has
    // been on the scene for a frame.
    RoomUiLayer* build(bool withRun = true) {
        RelayLog* hud = RelayLog::make(withRun ? m_run.get() : nullptr);
        m_hud = hud;
        m_scene->addChild(hud, 100, 1001);
        harness().step();
        return hud;
    }
    // Valid only for a HUD made by build(). The test without a run mode stores a plain RoomUiLayer
    // in m_hud, for which this cast would be wrong.
    RelayLog* relays() { return static_cast<RelayLog*>(m_hud.get()); }
    // The player is made on first use and handed to the stage loader, where the HUD looks it up
    // when it needs one. That is why it may be called before or after build(), and why a test that
    // never calls it runs without a hero.
    Player* hero() {
        if (!m_hero) {
            m_hero = new Player("player_1");
            m_run->m_stageLoader->m_player = m_hero;
        }
        return m_hero;
    }
    // Replaces the dialog behind an id with a KeepProbe, so that opening it leaves a record in the
    // log instead of running the real dialog. The log is captured by pointer and must outlive the
    // registration.
    void keep(int id, std::vector<RefPtr<EventData>>* log) {
        DialogManager::registerDialog(id, [log]() -> BaseDialog* {
            auto* probe = createWithInit<KeepProbe>();
            probe->m_log = log;
            return probe;
        });
    }
    // The cast gives null for another kind of backend, and the callers use the result directly, so
    // the recording backend has to be in place before they run.
    static RecordingAudioBackend* audio() {
        return dynamic_cast<RecordingAudioBackend*>(AudioEngine::getInstance()->getBackend());
    }
    static size_t audioCalls(AudioCall::Kind kind) { return audio()->callsOf(kind).size(); }
    // Gives null for a name the cache does not hold, which is how the resource test sees that a
    // sheet has been dropped.
    static SpriteFrame* frame(const std::string& name) {
        return SpriteFrameCache::getInstance()->getSpriteFrameByName(name);
    }
    static float width(Node* node) { return node->getContentSize().width; }
    static float height(Node* node) { return node->getContentSize().height; }

    RefPtr<RushRunScene> m_run;
    FakeRun* m_fake = nullptr;
    RefPtr<RoomUiLayer> m_hud;
    Player* m_hero = nullptr;
};

// A failed ASSERT leaves only this helper, not the test that called it: a null node is reported
// under its name, the position checks that would dereference it are skipped, and the test goes on.
void expectAt(Node* node, float x, float y, const char* what) {
    ASSERT_NE(node, nullptr) << what;
    EXPECT_NEAR(node->getPositionX(), x, 0.01f) << what;
    EXPECT_NEAR(node->getPositionY(), y, 0.01f) << what;
}

}  // namespace

// ---- Layout ----

TEST_F(HudTest, BuildsEveryControlAndCounterWhereItBelongs) {
    RoomUiLayer* hud = build();

    // The tag and the member must lead to the same node, since code may reach the control either
    // way.
    ASSERT_EQ(hud->getChildByTag(RoomUiLayer::JUMP_BTN_TAG), hud->m_jumpBtn);
    expectAt(hud->m_jumpBtn, 640, 360, "jump control");
    // Order -1 places the full-screen jump control beneath its siblings in the HUD; the buttons
    // have to come before it for a tap on them not to count as a jump.
    EXPECT_EQ(hud->m_jumpBtn->getLocalZOrder(), -1);
    // The position is the centre, so half the picture is taken off along with the margin. On the
    // 1280 by 720 screen this leaves 10 to the right edge and 5 to the top, whatever size the
    // picture has.
    expectAt(hud->m_pauseBtn, 1280 - width(hud->m_pauseBtn) / 2 - 10, 720 - height(hud->m_pauseBtn) / 2 - 5, "pause");
    EXPECT_GT(width(hud->m_pauseBtn), 0.0f) << "the pause picture is in the content";
    expectAt(hud->m_petSkillsBtn, width(hud->m_petSkillsBtn) / 2 + 10, 470, "pet-skill button");

    ASSERT_EQ(hud->m_hearts.size(), 4u);
    for (size_t i = 0; i < hud->m_hearts.size(); ++i) {
        Sprite* heart = hud->m_hearts[i].get();
        // Each heart's left edge stands 40 after the one before, starting at 15: 15, 55, 95 and
        // 135 for the four.
        expectAt(heart, 15 + 40.0f * i + width(heart) / 2, 648, "heart");
        // Tag 1 marks a full heart and tag 0 an empty one; updateLifeDisplay() and
        // ReviveLifeDisplay() keep tag and picture in step.
        EXPECT_EQ(heart->getTag(), 1);
        EXPECT_EQ(heart->getParent(), hud);
    }

    expectAt(hud->m_scorePanel, 640, 690, "score panel");
    EXPECT_EQ(hud->m_scoreLabel->getParent(), hud->m_scorePanel);
    EXPECT_EQ(hud->m_scoreLabel->getString(), "0");
    expectAt(hud->m_scoreLabel, width(hud->m_scorePanel) / 2, height(hud->m_scorePanel) / 2 - 10, "score");
    expectAt(hud->m_coinIcon, width(hud->m_coinIcon) * 0.5f + 15, 690, "coin icon");
    EXPECT_FLOAT_EQ(hud->m_coinIcon->getScale(), 0.8f);
    EXPECT_EQ(hud->m_coinLabel->getString(), ":0");
    expectAt(hud->m_comboSprite, 640, 488, "combo badge");
    // The badge is hidden by its opacity, not by its visible flag. comboShow() and
    // comboCountOver() go by this as well, so 0 stands for no combo on screen.
    EXPECT_EQ(hud->m_comboSprite->getOpacity(), 0);

    // The last three indicators are all placed by half the width of the gold icon, not by their
    // own, so a change of that one picture shifts the glide and dash icons too.
    const float gold = width(hud->m_doubleGoldIcon) / 2;
    struct Icon {
        Sprite* icon;
        float x;
        const char* name;
    };
    for (const Icon& i : {Icon{hud->m_magnetIcon, width(hud->m_magnetIcon) / 2 - 10, "magnet"},
                          Icon{hud->m_shieldIcon, width(hud->m_shieldIcon) / 2 + 80, "shield"},
                          Icon{hud->m_doubleGoldIcon, gold + 170, "gold double"},
                          Icon{hud->m_glideIcon, gold + 260, "glide"}, Icon{hud->m_dashIcon, gold + 350, "dash"}}) {
        // These are the starting places and not always the places the icons fly to later: the
        // shield starts at half its width plus 80, but its home is half its width plus 60.
        expectAt(i.icon, i.x, 600, i.name);
        EXPECT_FALSE(i.icon->isVisible()) << i.name;
    }
    EXPECT_EQ(hud->m_shieldNumLabel->getString(), "x1");

    EXPECT_FALSE(hud->m_switchCloudA->isVisible());
    // The clouds lie one step above the flash layer at 9999, so they cover the screen even while
    // the flash is lit.
    EXPECT_EQ(hud->m_switchCloudA->getLocalZOrder(), 10000);
    // Outside the screen at the lower right, 360 past the right edge and 640 below the bottom.
    // Cloud A waits at -360,1360, the mirror image at the upper left.
    expectAt(hud->m_switchCloudB, 1640, -640, "cloud B");
    EXPECT_EQ(hud->m_flashLayer->getOpacity(), 0);
    EXPECT_EQ(hud->m_flashLayer->getLocalZOrder(), 9999);
    EXPECT_EQ(hud->getChildByTag(RoomUiLayer::TEST_BTN_TAG), nullptr) << "no test button outside developer mode";
}

TEST_F(HudTest, DeveloperModeAddsTheTestButtonThatOpensTheTestDialog) {
    std::vector<RefPtr<EventData>> opened;
    keep(99999, &opened);
    // Set before build(), because the button is looked up right after it. TearDown switches the
    // flag off again, or later tests would find a button they do not expect.
    ZelqData::getInstance()->m_testMode = true;
    RoomUiLayer* hud = build();
    Node* test = hud->getChildByTag(RoomUiLayer::TEST_BTN_TAG);
    expectAt(test, 1160, 626, "test button");
    tapNode(test);
    harness().step();
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->m_param1, 1);
    // The test dialog is opened on the scene, unlike the pause dialog, whose parent is the HUD.
    EXPECT_EQ(opened[0]->m_parent, m_scene);
}

TEST_F(HudTest, LoadsItsSheetsAndTheResultDialogCanDropThem) {
    build();
    const char* frames[] = {"chongcitxt1.png", "huanying.png", "switchSkill_1.png", "goaleffect0.png",
                            "donghua0.png", "ui_gonggong_vskuang.png", "xietiao_yezi1.png"};
    for (const char* name : frames) EXPECT_NE(frame(name), nullptr) << name;
    // Dropping and loading are static calls that need no HUD, so a dialog can make them at the end
    // of a run. The same names are looked up before and after, which shows that it was the call
    // that removed them.
    RoomUiLayer::removeResource();
    for (const char* name : frames) EXPECT_EQ(frame(name), nullptr) << name;
    RoomUiLayer::loadResource();
    EXPECT_NE(frame("churu1.png"), nullptr);
}

// ---- Input ----

TEST_F(HudTest, JumpControlRelaysPressHoldDragAndReleaseInOrder) {
    build();
    // Three frames of holding follow the press, so the log has room for at least two "hold"
    // entries before the drag.
    harness().press(Vec2(200, 300));
    harness().step(3);
    harness().move(Vec2(260, 320));
    harness().step();
    harness().release(Vec2(260, 320));
    harness().step(2);

    std::vector<std::string>& log = relays()->log;
    // Five is the shortest complete log: one begin, two holds, one move and one end.
    ASSERT_GE(log.size(), 5u);
    EXPECT_EQ(log.front(), "begin 200,300");
    EXPECT_EQ(log.back(), "end");
    const auto moveAt = std::find(log.begin(), log.end(), "move 260,320");
    ASSERT_NE(moveAt, log.end());
    EXPECT_GE(std::count(log.begin(), moveAt, "hold"), 2) << "held every frame before the drag";
    EXPECT_EQ(std::count(log.begin(), log.end(), "end"), 1);
    // The held time grows frame by frame and is passed on as it is.
    const std::vector<float>& held = relays()->held_;
    for (size_t i = 1; i < held.size(); ++i) EXPECT_GT(held[i], held[i - 1]);
    // The relay passes the whole time since the press and not the length of the last frame, so
    // neighbouring values differ by one frame, 1/60 s.
    EXPECT_NEAR(held[1] - held[0], 1.0f / 60, 1e-3f);
}

TEST_F(HudTest, PauseButtonTapIsNotAJumpAndOpensThePauseDialog) {
    std::vector<RefPtr<EventData>> opened;
    keep(20000, &opened);
    // This is the notification of a pause; its counterpart, sent when the run goes on, is 410021.
    auto heard = Listener::make({"410022"});
    RoomUiLayer* hud = build();
    tapNode(hud->m_pauseBtn);
    harness().step();

    EXPECT_TRUE(relays()->log.empty()) << "the pause button swallows its touch";
    EXPECT_EQ(m_fake->pauses, 1);
    EXPECT_EQ(heard->count("410022"), 1);
    EXPECT_EQ(effectsPlayed("sound/ui_btn_click.ogg"), 1);
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0]->m_parent, hud);
    EXPECT_EQ(opened[0]->m_showType, 1);
    // Both callbacks point back at the HUD, so the dialog's answers are handled there and not by
    // the run mode.
    EXPECT_EQ(opened[0]->m_callBack1.getTarget(), hud);
    EXPECT_EQ(opened[0]->m_callBack2.getTarget(), hud);
    EXPECT_EQ(audioCalls(AudioCall::Kind::PauseMusic), 1u);
    EXPECT_EQ(audioCalls(AudioCall::Kind::PauseAllEffects), 1u);
}

TEST_F(HudTest, ControlsWithoutARunModeDoNothing) {
    // A plain RoomUiLayer is made here instead of a RelayLog, so that the touches below go through
    // the real relays, which have to cope with a null scene.
    RoomUiLayer* hud = RoomUiLayer::create(nullptr);
    m_hud = hud;
    m_scene->addChild(hud);
    harness().step();
    harness().press(Vec2(500, 300));
    harness().step(2);
    harness().release(Vec2(500, 300));
    hud->Pause();
    hud->resumeHandler();
    hud->switchPerspective(0);
    hud->updateLifeDisplay();
    hud->showProsIcon(RoomUiLayer::PROP_ICON_MAGNET, 2.0f);
    // Long enough for what was started above to finish: the magnet's 2 s bar runs out within this
    // time, so its end is also reached without a run mode.
    harness().stepSeconds(3.0f);
    EXPECT_EQ(hud->m_pauseBtn->isEnabled(), true);
}

// ---- Pause and resume ----

TEST_F(HudTest, ContinueCountsThreeTwoOneAndOnlyThenResumes) {
    auto heard = Listener::make({"410021"});
    RoomUiLayer* hud = build();
    hud->Pause();
    // Resume() only starts the count and locks the pause button, so the player cannot pause again
    // while the numbers run. The resuming itself comes at the end of the count; tests that want it
    // at once call resumeHandler().
    hud->Resume();
    EXPECT_FALSE(hud->m_pauseBtn->isEnabled());

    // Gives the file name of the number on screen, or an empty text when there is none. If the
    // path has no slash, rfind gives npos and npos + 1 wraps to 0, so the whole path is returned.
    auto shown = [&]() -> std::string {
        if (!hud->m_countSprite || !hud->m_countSprite->getTexture()) return "";
        const std::string& path = hud->m_countSprite->getTexture()->getPath();
        return path.substr(path.rfind('/') + 1);
    };
    ASSERT_NE(hud->m_countSprite, nullptr);
    EXPECT_EQ(hud->m_countSprite->getParent(), m_scene) << "the count stands on the current scene";
    EXPECT_EQ(hud->m_countSprite->getLocalZOrder(), 10000);
    expectAt(hud->m_countSprite, 640, 480, "count");
    EXPECT_EQ(shown(), "go_03.png");
    // The checks fall at 0.45, 0.55, 1.05, 1.45 and 1.6 s, on either side of the changes at 0.5,
    // 1.0 and 1.5 s. The run therefore starts 1.5 s after Resume().
    harness().stepSeconds(0.45f);
    EXPECT_EQ(shown(), "go_03.png");
    harness().stepSeconds(0.1f);
    EXPECT_EQ(shown(), "go_02.png") << "each number 0.5 s after the last";
    harness().stepSeconds(0.5f);
    EXPECT_EQ(shown(), "go_01.png");
    harness().stepSeconds(0.4f);
    ASSERT_NE(hud->m_countSprite, nullptr);
    EXPECT_EQ(m_fake->resumes, 0) << "still counting at the 1";
    EXPECT_EQ(heard->count("410021"), 0);
    harness().stepSeconds(0.15f);
    EXPECT_EQ(hud->m_countSprite, nullptr) << "the 1 is taken away";
    EXPECT_EQ(m_fake->resumes, 1);
    EXPECT_TRUE(hud->m_pauseBtn->isEnabled());
    EXPECT_EQ(heard->count("410021"), 1);
    // The sound plays once for each number and not for the removal of the last one.
    EXPECT_EQ(effectsPlayed("sound/39.ogg"), 3);
    EXPECT_EQ(audioCalls(AudioCall::Kind::ResumeMusic), 1u);
    EXPECT_EQ(audioCalls(AudioCall::Kind::ResumeAllEffects), 1u);
}

TEST_F(HudTest, ResumeBringsBackOnlyTheSoundsWhoseSwitchIsOn) {
    struct Case {
        bool music, effects;
    };
    RoomUiLayer* hud = build();
    for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
        KeyValueStore::getInstance()->setBoolForKey("MUSICSWITCH", c.music);
        KeyValueStore::getInstance()->setBoolForKey("EFFECTSWITCH", c.effects);
        // The recorded calls are cleared for each case; otherwise a resume from an earlier case
        // would be counted again.
        audio()->clearCalls();
        hud->Pause();
        hud->resumeHandler();
        EXPECT_EQ(audioCalls(AudioCall::Kind::ResumeMusic), c.music ? 1u : 0u) << c.music << c.effects;
        EXPECT_EQ(audioCalls(AudioCall::Kind::ResumeAllEffects), c.effects ? 1u : 0u) << c.music << c.effects;
    }
}

TEST_F(HudTest, BackgroundPauseOpensOneDialogAfterADelayAndNoneWhileOneIsUp) {
    std::vector<RefPtr<EventData>> opened;
    keep(20000, &opened);
    build();
    NotificationCenter::getInstance()->postNotification("JNI_PAUSE_GAME");
    EXPECT_EQ(m_fake->pauses, 1);
    harness().stepSeconds(0.4f);
    // A second report of the same background pause before the dialog is up.
    NotificationCenter::getInstance()->postNotification("JNI_PAUSE_GAME");
    EXPECT_TRUE(opened.empty());
    harness().stepSeconds(0.6f);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(m_fake->pauses, 1);

    // A probe stands in for the pause dialog here, so the flag is set by hand. With it on, the
    // notification is ignored altogether.
    ZelqData::getInstance()->setIsPauseState(true);  // the pause dialog is up
    NotificationCenter::getInstance()->postNotification("JNI_PAUSE_GAME");
    harness().stepSeconds(1.0f);
    EXPECT_EQ(opened.size(), 1u);
    EXPECT_EQ(m_fake->pauses, 1);
}

TEST_F(HudTest, GuideCloseResumesTheRunModeOnly) {
    auto heard = Listener::make({"410021"});
    RoomUiLayer* hud = build();
    hud->Pause();
    // Disabled by hand so that the check at the end means something: if closing the guide ran the
    // full resume, the button would be enabled again and the music would come back.
    hud->m_pauseBtn->setEnabled(false);
    audio()->clearCalls();
    NotificationCenter::getInstance()->postNotification("41008");
    EXPECT_EQ(m_fake->resumes, 1);
    EXPECT_EQ(heard->count("410021"), 1);
    EXPECT_EQ(audioCalls(AudioCall::Kind::ResumeMusic), 0u);
    EXPECT_FALSE(hud->m_pauseBtn->isEnabled());
}

// ---- Owned-prop offers ----

TEST_F(HudTest, OffersOwnedPropsFiveSecondsInWithSpreadOffsets) {
    std::vector<RefPtr<EventData>> opened;
    keep(40007, &opened);
    // The ids are given out of order on purpose. The offers must come in the HUD's own fixed
    // order, which the ids array below spells out, whatever order the props were gained in.
    for (int id : {5008, 5004, 5002, 5007, 5006, 5005}) user()->m_props->updateById(id, 1);
    RoomUiLayer* hud = build();
    harness().stepSeconds(4.9f);
    EXPECT_TRUE(opened.empty());
    harness().stepSeconds(0.2f);
    ASSERT_EQ(opened.size(), 6u);
    const int ids[] = {5002, 5005, 5006, 5004, 5007, 5008};
    // The offsets rise by 190 from -408, so the sixth lies at -408 + 5 * 190 = 542. With fewer
    // offers the first ones keep their places, as the prompt test shows with -408 and -218.
    const int offsets[] = {-408, -218, -28, 162, 352, 542};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(opened[i]->m_param1, ids[i]);
        EXPECT_EQ(opened[i]->m_param2, offsets[i]);
        EXPECT_EQ(opened[i]->m_parent, hud);
        EXPECT_TRUE(static_cast<bool>(opened[i]->m_callFunc));
    }
}

TEST_F(HudTest, NoOwnedPropNoOffer) {
    std::vector<RefPtr<EventData>> opened;
    keep(40007, &opened);
    user()->m_props->updateById(5003, 2);  // not one of the six
    build();
    harness().stepSeconds(5.5f);
    EXPECT_TRUE(opened.empty());
}

// The real prompts the offers open: beside each other, the run going on under them.
TEST_F(HudTest, AnOwnedPropPromptIsUsedByATapOrExpiresUntouched) {
    // Puts the real prompt behind the dialog id that other tests give to a probe. TearDown takes
    // the factory out again.
    GameUserPropsDlg::registerFactory();
    GamePropsData* props = user()->m_props;
    props->updateById(5002, 3);
    props->updateById(5005, 1);
    // An accepted prop is placed relative to the hero's position, so the run needs one before the
    // magnet is tapped.
    hero();
    RoomUiLayer* hud = build();
    // The prompts are looked up afresh for each check, because a tap or the countdown removes them
    // and an older list would hold pointers to closed dialogs.
    const auto prompts = [hud] {
        std::vector<GameUserPropsDlg*> found;
        for (Node* child : hud->getChildren())
            if (auto* prompt = dynamic_cast<GameUserPropsDlg*>(child)) found.push_back(prompt);
        return found;
    };
    harness().stepSeconds(4.9f);
    EXPECT_TRUE(prompts().empty());
    harness().stepSeconds(0.2f);
    ASSERT_EQ(prompts().size(), 2u);
    // The magnet's prompt stands at index 0 (x -408), the shield's at index 1; the pop-in is over.
    harness().stepSeconds(1.0f);
    ASSERT_NE(prompts()[0]->m_propButton, nullptr);
    EXPECT_EQ(prompts()[0]->m_content->getPosition(), Vec2(-408, 57));
    EXPECT_EQ(prompts()[1]->m_content->getPosition(), Vec2(-218, 57));

    // A tap beside the pictures reaches the jump control, not a prompt.
    relays()->log.clear();
    harness().tap(Vec2(900, 300));
    EXPECT_EQ(prompts().size(), 2u);
    ASSERT_FALSE(relays()->log.empty());
    EXPECT_EQ(relays()->log.front(), "begin 900,300");

    // A tap on the magnet spends one of three and hands the magnet to the run.
    harness().tap(Vec2(640 - 408, 380 + 57));
    EXPECT_EQ(props->getNumById(5002), 2);
    ASSERT_EQ(m_fake->props.size(), 1u);
    EXPECT_EQ(m_fake->props[0].m_name, "magnet");
    ASSERT_EQ(prompts().size(), 1u);

    // The untouched shield prompt goes 3 s after it opened, spending nothing.
    harness().stepSeconds(2.0f);
    EXPECT_TRUE(prompts().empty());
    EXPECT_EQ(props->getNumById(5005), 1);
    EXPECT_EQ(m_fake->props.size(), 1u);
}

// The offer without a countdown stays until it is tapped.
TEST_F(HudTest, AnOfferWithoutCountdownStaysUntilTapped) {
    GamePropsData* props = user()->m_props;
    props->updateById(5005, 2);
    RoomUiLayer* hud = build();
    std::vector<int> handed;
    RefPtr<EventData> data(EventData::create());
    data->m_parent = hud;
    data->m_param1 = 5005;
    data->m_param2 = -218;
    // The callback gets the record as a plain Ref, and it has to be an EventData whose m_param1 is
    // the id of the prop.
    data->m_callFunc = [&handed](Ref* r) { handed.push_back(static_cast<EventData*>(r)->m_param1); };
    // This reference outlives the closing of the offer, so its missing parent can still be read at
    // the end.
    RefPtr<RewardEfDlg> offer(RewardEfDlg::create());
    offer->show(data.get());
    harness().stepSeconds(10.0f);
    ASSERT_EQ(offer->getParent(), hud) << "no countdown closes it";
    EXPECT_EQ(offer->m_content->getPosition(), Vec2(-218, 57));
    EXPECT_TRUE(handed.empty());

    harness().tap(Vec2(640 - 218, 380 + 57));
    EXPECT_EQ(props->getNumById(5005), 1);
    EXPECT_EQ(handed, std::vector<int>{5005});
    EXPECT_EQ(offer->getParent(), nullptr);
}

TEST_F(HudTest, AnAcceptedOfferSpawnsItsPickupByTheHero) {
    RoomUiLayer* hud = build();
    const Vec2 at = hero()->position();
    struct Case {
        int id;
        const char* name;
        Vec2 offset;
    };
    // The last row is an id with no pickup of its own: it falls back to the shield. The dash
    // appears exactly on the hero, the devil far ahead and above, and the rest at 20,-20 from the
    // hero.
    const Case cases[] = {{5002, "magnet", {20, -20}}, {5004, "heart", {20, -20}},  {5005, "shield", {20, -20}},
                          {5006, "cdtime", {20, -20}}, {5007, "glide", {20, -20}},  {5008, "dash", {0, 0}},
                          {5010, "devil", {1080, 150}}, {4242, "shield", {20, -20}}};
    for (const Case& c : cases) {
        EventData* accepted = EventData::create();
        accepted->m_param1 = c.id;
        hud->userPorpsHandle(accepted);
        // back() on an empty vector is undefined, so the test stops here if nothing was spawned.
        ASSERT_FALSE(m_fake->props.empty());
        EXPECT_EQ(m_fake->props.back().m_name, c.name) << c.id;
        EXPECT_NEAR(m_fake->props.back().m_position.x, at.x + c.offset.x, 0.01f) << c.id;
        EXPECT_NEAR(m_fake->props.back().m_position.y, at.y + c.offset.y, 0.01f) << c.id;
    }
    // A null record is ignored, so the number of props still equals the number of cases.
    hud->userPorpsHandle(nullptr);
    EXPECT_EQ(m_fake->props.size(), std::size(cases));
}

// ---- Counters ----

TEST_F(HudTest, CoinCountPopsAndSitsBesideTheIcon) {
    RoomUiLayer* hud = build();
    hud->changeCoinNum(125);
    EXPECT_EQ(hud->m_coinLabel->getString(), ":125");
    // The label is placed by its centre, so half its width is added to a fixed 71. Its left edge
    // stays beside the icon however many digits the count has.
    EXPECT_NEAR(hud->m_coinLabel->getPositionX(), width(hud->m_coinLabel) / 2 + 71, 0.01f);
    EXPECT_FLOAT_EQ(hud->m_coinLabel->getPositionY(), 690);
    harness().stepSeconds(0.1f);
    EXPECT_GT(hud->m_coinLabel->getScale(), 1.1f);
    // A new coin mid-pop starts the pop over from 1.
    hud->changeCoinNum(126);
    // Without going back to 1 first, coins taken in quick succession would start each pop from an
    // enlarged label and the text would keep growing.
    EXPECT_FLOAT_EQ(hud->m_coinLabel->getScale(), 1.0f);
    harness().stepSeconds(0.35f);
    EXPECT_FLOAT_EQ(hud->m_coinLabel->getScale(), 1.0f);
    EXPECT_EQ(hud->m_coinLabel->getNumberOfRunningActions(), 0u);
}

TEST_F(HudTest, ComboPopsOnceRenewsItsNumberAndFadesOut) {
    RoomUiLayer* hud = build();
    hud->comboCountOver();  // nothing on screen: nothing to end
    EXPECT_EQ(hud->m_comboSprite->getOpacity(), 0);

    hud->comboShow(3);
    EXPECT_EQ(hud->m_comboSprite->getOpacity(), 255);
    // The badge is opaque at once, but its number is only looked at after the pop, here at 0.45 s.
    harness().stepSeconds(0.45f);
    ASSERT_NE(hud->m_comboLabel, nullptr);
    EXPECT_EQ(hud->m_comboLabel->getString(), "3");
    EXPECT_EQ(hud->m_comboLabel->getParent(), hud->m_comboNumHolder);
    EXPECT_TRUE(hud->m_comboNumHolder->isVisible());
    EXPECT_TRUE(hud->m_comboGlow->isVisible());

    // A second combo while the badge is on: the number at once, no second pop.
    hud->comboShow(4);
    EXPECT_EQ(hud->m_comboLabel->getString(), "4");
    // One child means the new number took the place of the old one instead of being laid over it.
    EXPECT_EQ(hud->m_comboNumHolder->getChildren().size(), 1u);
    EXPECT_EQ(hud->m_comboSprite->getNumberOfRunningActions(), 0u);

    hud->comboCountOver();
    EXPECT_FALSE(hud->m_comboNumHolder->isVisible());
    EXPECT_FALSE(hud->m_comboGlow->isVisible());
    EXPECT_EQ(hud->m_comboGlow->getNumberOfRunningActions(), 0u) << "the glow stops turning";
    // The fade is checked on both sides: something is left after 0.05 s and nothing after 0.15 s.
    harness().stepSeconds(0.05f);
    EXPECT_GT(hud->m_comboSprite->getOpacity(), 0);
    harness().stepSeconds(0.1f);
    EXPECT_EQ(hud->m_comboSprite->getOpacity(), 0);
}

TEST_F(HudTest, ComboDuringTheFadeStartsTheBadgeAfresh) {
    RoomUiLayer* hud = build();
    hud->comboShow(2);
    harness().stepSeconds(0.45f);
    hud->comboCountOver();
    // Two frames put the test in the middle of the fade, when the badge is still partly visible.
    // The wait after the new combo is longer than the whole fade, so a fade left running would
    // have brought the opacity to 0 by the check.
    harness().step(2);
    hud->comboShow(1);
    harness().stepSeconds(0.5f);
    EXPECT_EQ(hud->m_comboSprite->getOpacity(), 255) << "the new combo is not faded away";
    ASSERT_NE(hud->m_comboLabel, nullptr);
    EXPECT_EQ(hud->m_comboLabel->getString(), "1");
}

// ---- Hearts ----

TEST_F(HudTest, HeartsFollowTheHerosLives) {
    RoomUiLayer* hud = build();
    Player* player = hero();
    ASSERT_EQ(player->getBlood(), 4);
    player->addBlood(-1);
    hud->updateLifeDisplay();
    std::vector<int> tags;
    for (auto& heart : hud->m_hearts) tags.push_back(heart->getTag());
    // Hearts are emptied from the right: with 3 of 4 lives the first three stay full and the
    // fourth becomes empty.
    EXPECT_EQ(tags, (std::vector<int>{1, 1, 1, 0}));
    EXPECT_EQ(hud->m_hearts[3]->getSpriteFrame(), frame("ui_gonggong_youxiing_xinwu.png"));
    EXPECT_EQ(hud->m_hearts[2]->getSpriteFrame(), frame("ui_gonggong_youxiing_xinyou.png"));

    // The hero still has 3 lives here, so this call fills each heart without asking for the count.
    hud->ReviveLifeDisplay();
    for (auto& heart : hud->m_hearts) {
        EXPECT_EQ(heart->getTag(), 1);
        EXPECT_EQ(heart->getSpriteFrame(), frame("ui_gonggong_youxiing_xinyou.png"));
    }
    EXPECT_EQ(hud->m_hearts.size(), 4u) << "the number of hearts never changes";
}

// ---- Prop indicators ----

TEST_F(HudTest, MagnetFliesHomeAndTheFirstBarToEmptyEndsIt) {
    RoomUiLayer* hud = build();
    // Icons start at a fixed 350 across the screen; only the height follows the hero, 20 above its
    // position.
    const Vec2 heroPoint(350, hero()->position().y + 20);
    Sprite* magnet = hud->m_magnetIcon;
    const float home = width(magnet) / 2 - 10;

    hud->showProsIcon(RoomUiLayer::PROP_ICON_MAGNET, 12.0f);
    EXPECT_TRUE(magnet->isVisible());
    expectAt(magnet, heroPoint.x, heroPoint.y, "magnet at the hero");
    harness().stepSeconds(0.55f);
    expectAt(magnet, home, 600, "magnet at home");
    EXPECT_NEAR(magnet->getScale(), 0.5f, 1e-3f);
    // The running bars are child nodes of the icon, so their number is the number of magnets still
    // counted.
    auto bars = [&]() {
        std::vector<ProgressTimer*> found;
        for (Node* child : magnet->getChildren())
            if (auto* bar = dynamic_cast<ProgressTimer*>(child)) found.push_back(bar);
        return found;
    };
    ASSERT_EQ(bars().size(), 1u);
    // After 0.55 of 12 s the bar stands at about 95.4 percent; the tolerance of 1 allows for the
    // frame steps.
    EXPECT_NEAR(bars()[0]->getPercentage(), 100.0f * (1 - 0.55f / 12), 1.0f);

    harness().stepSeconds(4.45f);  // 5 s in
    // The second bar alone would run until 17 s. At 12.1 s it must be gone all the same, because
    // the first bar to empty ends the whole indicator.
    hud->showProsIcon(RoomUiLayer::PROP_ICON_MAGNET, 12.0f);
    harness().stepSeconds(0.6f);
    EXPECT_EQ(bars().size(), 2u) << "a second magnet adds a bar";
    harness().stepSeconds(6.5f);  // 12.1 s after the first
    EXPECT_TRUE(magnet->getChildren().empty()) << "the first bar ended it, the second went too";
    harness().stepSeconds(0.5f);
    EXPECT_NEAR(magnet->getPositionX(), -500, 0.01f);
    EXPECT_NEAR(magnet->getPositionY(), hud->m_shieldIcon->getPositionY(), 0.01f);
}

TEST_F(HudTest, EachKindShowsItsOwnIndicator) {
    RoomUiLayer* hud = build();
    hero();
    const float shieldHalf = width(hud->m_shieldIcon) / 2;
    struct Case {
        int kind;
        Sprite* icon;
        float homeX;
        bool bar;
    };
    // These homes are measured from half the shield's width, for the glide and dash icons as well,
    // unlike their starting places, which use the gold icon.
    for (const Case& c : {Case{RoomUiLayer::PROP_ICON_SHIELD, hud->m_shieldIcon, shieldHalf + 60, false},
                          Case{RoomUiLayer::PROP_ICON_GLIDE, hud->m_glideIcon, shieldHalf + 130, true},
                          Case{RoomUiLayer::PROP_ICON_DASH, hud->m_dashIcon, shieldHalf + 210, true}}) {
        hud->showProsIcon(c.kind, 2.0f);
        harness().stepSeconds(0.55f);
        expectAt(c.icon, c.homeX, 600, "home");
        EXPECT_TRUE(c.icon->isVisible());
        // The shield has no bar, since it ends by being used up and not by time. It stays at home
        // until hideProsIcon1() sends it away below.
        if (!c.bar) continue;
        harness().stepSeconds(2.0f);
        EXPECT_NEAR(c.icon->getPositionX(), -500, 0.01f) << c.kind << ": leaves when its bar is empty";
    }
    // The label starts at "x1" and showing the shield icon once adds one to it.
    EXPECT_EQ(hud->m_shieldNumLabel->getString(), "x2");
    hud->setShieldCount(1);
    EXPECT_EQ(hud->m_shieldNumLabel->getString(), "x1");
    hud->hideProsIcon1();
    harness().stepSeconds(0.55f);
    EXPECT_NEAR(hud->m_shieldIcon->getPositionX(), -500, 0.01f);

    // Gold double shows nothing; the cool-down prop flies to the pet-skill button and is gone.
    const size_t children = hud->getChildren().size();
    hud->showProsIcon(RoomUiLayer::PROP_ICON_DOUBLE_GOLD, 10.0f);
    EXPECT_FALSE(hud->m_doubleGoldIcon->isVisible());
    EXPECT_EQ(hud->getChildren().size(), children);
    hud->showProsIcon(RoomUiLayer::PROP_ICON_CDTIME, 10.0f);
    ASSERT_EQ(hud->getChildren().size(), children + 1);
    // The HUD drops the flying picture when it arrives; this reference keeps it alive so that its
    // last position and missing parent can be read.
    RefPtr<Node> flyer;
    for (Node* child : hud->getChildren())
        if (auto* sprite = dynamic_cast<Sprite*>(child))
            if (sprite->getSpriteFrame() == frame("prop5006.png")) flyer = sprite;
    ASSERT_TRUE(flyer);
    expectAt(flyer.get(), 350, hero()->position().y + 20, "cool-down prop at the hero");
    harness().stepSeconds(0.3f);
    EXPECT_LT(flyer->getPositionX(), 350.0f);
    EXPECT_GT(flyer->getPositionX(), hud->m_petSkillsBtn->getPositionX());
    harness().stepSeconds(0.25f);
    expectAt(flyer.get(), hud->m_petSkillsBtn->getPositionX(), hud->m_petSkillsBtn->getPositionY(), "at the button");
    EXPECT_EQ(flyer->getParent(), nullptr) << "and gone";
    EXPECT_EQ(hud->getChildren().size(), children);
}

// ---- Pet-skill button ----

TEST_F(HudTest, PetSkillButtonShowsOnlyForARidingPet) {
    RoomUiLayer* hud = build();
    Player* player = hero();
    struct Case {
        int currentPet, waterPet;
        bool water, shown;
    };
    // On land only the first number decides: 2 and 9 show the button, 1 and 3 do not. In water
    // only the second does, so 3/4 shows it although pet 3 alone would not, and 2/6 hides it
    // although pet 2 alone would show it.
    for (const Case& c : {Case{2, 4, false, true}, Case{3, 4, false, false}, Case{1, 4, false, false},
                          Case{3, 4, true, true}, Case{2, 6, true, false}, Case{9, 1, false, true}}) {
        ZelqData::getInstance()->setCurrentPet(c.currentPet);
        ZelqData::getInstance()->setWaterPetNo(c.waterPet);
        player->m_isWaterMode = c.water;
        hud->setPetSkillBtn(true);
        EXPECT_EQ(hud->m_petSkillsBtn->isVisible(), c.shown) << c.currentPet << "/" << c.waterPet << "/" << c.water;
        hud->setPetSkillBtn(false);
        EXPECT_FALSE(hud->m_petSkillsBtn->isVisible());
    }
    player->m_isWaterMode = false;
}

// ---- Pause stops the HUD's animated nodes ----

TEST_F(HudTest, SkyCloudsStandStillWhilePausedAndNotOnTheCave) {
    RoomUiLayer* hud = build();
    hud->showFlyCloudUp();
    ASSERT_EQ(hud->m_flyClouds.size(), 4u);
    harness().stepSeconds(0.5f);
    // A borrowed pointer: the clouds are dropped at the end of their sweep, so it must not be used
    // after the last wait.
    Sprite* cloud = hud->m_flyClouds[0];
    hud->Pause();
    const Vec2 stopped = cloud->getPosition();
    harness().stepSeconds(1.0f);
    EXPECT_EQ(cloud->getPosition(), stopped);
    hud->resumeHandler();
    harness().stepSeconds(0.2f);
    EXPECT_NE(cloud->getPosition(), stopped);
    harness().stepSeconds(2.5f);
    EXPECT_TRUE(hud->m_flyClouds.empty()) << "the clouds leave at the end of the sweep";

    // On this stage neither cloud call may add anything, so both the list and the HUD's children
    // are compared with what was there before.
    ZelqData::getInstance()->setCurrentStage(1);
    const size_t children = hud->getChildren().size();
    hud->showFlyCloudUp();
    hud->showFlyCloudDown();
    EXPECT_EQ(hud->getChildren().size(), children);
    EXPECT_TRUE(hud->m_flyClouds.empty());
}

// ---- Perspective switch ----

TEST_F(HudTest, PerspectiveSwitchCyclesBackToZeroAndIgnoresASecondSwitch) {
    RoomUiLayer* hud = build();
    hero();
    ZelqData::getInstance()->setCurrentSceneName("default");
    // 2 is the last perspective, so the next one wraps round to 0. The 7 passed below does not
    // choose it: the run is told 0.
    ZelqData::getInstance()->setCurrentPerspective(2);
    hud->switchPerspective(7);
    EXPECT_TRUE(hud->m_isSwitching);
    EXPECT_EQ(m_fake->pauses, 1);
    EXPECT_TRUE(hud->m_switchCloudA->isVisible());
    hud->switchPerspective(7);
    EXPECT_EQ(m_fake->pauses, 1);
    // The change takes place in the middle of the switch: by 0.85 s the board has the new
    // perspective and the run has been told and resumed. The clouds need about as long again to
    // clear, and until then m_isSwitching stays true.
    harness().stepSeconds(0.85f);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPerspective(), 0);
    EXPECT_EQ(m_fake->perspectives, (std::vector<int>{0}));
    EXPECT_EQ(m_fake->resumes, 1);
    harness().stepSeconds(0.85f);
    EXPECT_FALSE(hud->m_isSwitching);
    EXPECT_FALSE(hud->m_switchCloudA->isVisible());
    expectAt(hud->m_switchCloudA, -360, 1360, "cloud A back");
    EXPECT_EQ(hud->m_flashLayer->getOpacity(), 0);

    // In the water scene there is no perspective to switch, so the call must leave the state
    // untouched.
    ZelqData::getInstance()->setCurrentSceneName("water");
    hud->switchPerspective(0);
    EXPECT_FALSE(hud->m_isSwitching);
}

// ---- Leaving the tree ----

TEST_F(HudTest, AfterLeavingTheTreeItNoLongerListensOrTouchesFreedNodes) {
    std::vector<RefPtr<EventData>> opened;
    keep(20000, &opened);
    RoomUiLayer* hud = build();
    hud->removeFromParent();
    EXPECT_TRUE(hud->getChildren().empty());
    // The node pointers are set to null on leaving, because the HUD itself lives on through m_hud
    // while its children are freed.
    EXPECT_EQ(hud->m_coinLabel, nullptr);
    NotificationCenter::getInstance()->postNotification("JNI_PAUSE_GAME");
    harness().stepSeconds(1.0f);
    EXPECT_EQ(m_fake->pauses, 0);
    EXPECT_TRUE(opened.empty());
    // These calls have no expectations: the check is that each one copes with the nulled pointers.
    // The wait at the end is longer than the 1.5 s resume count, so a timer still running would
    // fire within it.
    hud->changeCoinNum(3);
    hud->comboShow(2);
    hud->comboCountOver();
    hud->showProsIcon(RoomUiLayer::PROP_ICON_SHIELD, 1.0f);
    hud->Pause();
    hud->Resume();
    harness().stepSeconds(2.0f);
}

// ---- Pet-skill tap ----

// A tap that starts no skill (here: no hero to take the pet) is not a use: no count, no cover,
// no new cool-down. The counted tap is the pet-skill flow test's.
TEST_F(HudTest, PetSkillTapThatStartsNoSkillCountsNothing) {
    RoomUiLayer* hud = build();
    ZelqData* board = ZelqData::getInstance();
    board->setCurrentSceneName("water");
    board->setPlayerdoPetSkillNum(0);
    Button* button = hud->m_petSkillsBtn;
    const float cd = button->getCDTime();
    // One full cool-down is run to its end first. A button that is still cooling down would ignore
    // the tap, and the checks below would then pass without having tested anything.
    button->startTimeProgress();
    harness().stepSeconds(button->getCDTime() + 1.5f);
    ASSERT_TRUE(button->isCDReady());
    tapNode(button);
    harness().step();
    EXPECT_EQ(board->getPlayerdoPetSkillNum(), 0);
    EXPECT_FLOAT_EQ(button->getCDTime(), cd);
    EXPECT_EQ(hud->m_petCover->getNumberOfRunningActions(), 0u);
}

// ---- Challenge bar ----

TEST_F(HudTest, ChallengeUidNamesARowOfACachedList) {
    ZelqData* board = ZelqData::getInstance();
    user()->m_matchLists = {"[]", R"([{"uid":1},{"uid":2},{"uid":77}])", "not json"};
    user()->m_friendRankLists = {R"({"ranklist":[{"uid":5}]})", R"({"ranklist":[{"uid":6},{"uid":"88"}]})"};
    struct Case {
        int runType, uid, rival;
    };
    // The results fit a uid packed as row * 4 + list. 9 is list 1, row 2, which holds 77, and 5 is
    // list 1, row 1. 13 asks for a row past the end, 2 for the list that is not JSON, 3 for a list
    // that does not exist, and -4 is negative; all four give 0. Run type 2 reads the friend lists
    // in the same way and accepts a uid written as text.
    for (const Case& c : {Case{1, 9, 77}, Case{1, 5, 2}, Case{1, 13, 0}, Case{1, 2, 0}, Case{1, 3, 0},
                          Case{2, 0, 5}, Case{2, 5, 88}, Case{2, 9, 0}, Case{1, -4, 0}}) {
        board->setRunType(c.runType);
        board->setChallengeUid(c.uid);
        EXPECT_EQ(RoomUiLayer::challengeRivalUid(), c.rival) << c.runType << "/" << c.uid;
    }
}

TEST_F(HudTest, ChallengeBarFillsTowardsTheRivalAndCelebratesOnce) {
    ZelqData* board = ZelqData::getInstance();
    board->setRunType(1);
    board->setChallengeDis(1000);
    user()->m_matchLists = {R"([{"uid":3}])"};
    board->setChallengeUid(0);
    m_fake->canGo = true;
    RoomUiLayer* hud = build();
    ASSERT_NE(hud->m_challengeBar, nullptr);
    expectAt(hud->m_challengeBar, 640, 690, "bar");
    // While there is a rival, the bar takes the panel's usual place at 690 and the panel waits 63
    // above the top edge. Once the goal is reached the two change places.
    expectAt(hud->m_scorePanel, 640, 783, "panel above the screen");
    Node* fill = hud->m_challengeBar->getChildByTag(1014);
    ASSERT_NE(fill, nullptr);

    // The fill is the distance divided by the rival's: 250 of 1000 scales it to 0.25.
    hud->updateChallengeDistance(250);
    EXPECT_FLOAT_EQ(fill->getScaleX(), 0.25f);
    EXPECT_FALSE(hud->m_challengeReached);

    m_fake->canGo = false;  // a dead hero: nothing moves
    hud->updateChallengeDistance(1000);
    EXPECT_FLOAT_EQ(fill->getScaleX(), 0.25f);
    m_fake->canGo = true;

    // The tips manager is shared and may already hold tips, so the test compares with the count
    // taken here and not with a fixed number.
    const int tips = ZelqGameTipsManager::getInstance()->getCount();
    hud->updateChallengeDistance(1000);
    EXPECT_FLOAT_EQ(fill->getScaleX(), 1.0f);
    EXPECT_TRUE(hud->m_challengeReached);
    EXPECT_EQ(ZelqGameTipsManager::getInstance()->getCount(), tips + 1);
    hud->updateChallengeDistance(1300);
    EXPECT_EQ(ZelqGameTipsManager::getInstance()->getCount(), tips + 1) << "the goal is told once";
    harness().stepSeconds(1.1f);
    expectAt(hud->m_challengeBar, 640, 783, "bar leaves");
    expectAt(hud->m_scorePanel, 640, 690, "panel back");
}

TEST_F(HudTest, ARivalScoreOfZeroIsPassedAtOnceAndANormalRunHasNoBar) {
    ZelqData* board = ZelqData::getInstance();
    board->setRunType(2);
    board->setChallengeDis(0);
    m_fake->canGo = true;
    RoomUiLayer* hud = build();
    // Distance and goal are both 0, so there is no quotient to take: the bar counts as full and
    // the goal as reached with the first update.
    hud->updateChallengeDistance(0);
    EXPECT_TRUE(hud->m_challengeReached);
    EXPECT_FLOAT_EQ(hud->m_challengeBar->getChildByTag(1014)->getScaleX(), 1.0f);
    // The first HUD has to leave the scene before the second is built, or both would stand there
    // under the same tag and listen to the same notifications.
    hud->removeFromParent();
    m_hud = nullptr;

    board->setRunType(0);
    RoomUiLayer* plain = build();
    EXPECT_EQ(plain->m_challengeBar, nullptr);
    expectAt(plain->m_scorePanel, 640, 690, "panel in place");
    plain->updateChallengeDistance(50);
    EXPECT_FALSE(plain->m_challengeReached);
}

// ---- Task panel ----

TEST_F(HudTest, TaskPanelLaysOutByTheTasksTargetType) {
    ZelqData* board = ZelqData::getInstance();
    board->setIsTaskMode(true);
    struct Case {
        int task;
        float scale;
        int spaces;
        float numDx;  // from the panel's centre
        bool icon;
    };
    for (const Case& c : {Case{2, 1.4f, 21, -10 + 23, false}, Case{4, 1.5f, 7, 0, true}, Case{21, 1.4f, 19, -10, false}}) {
        // The panel is laid out while the HUD is built, so each task needs its id set first and a
        // HUD of its own.
        board->setTaskId(c.task);
        RoomUiLayer* hud = build();
        Sprite* panel = hud->m_scorePanel;
        EXPECT_FALSE(hud->m_scoreLabel->isVisible()) << c.task;
        EXPECT_FLOAT_EQ(panel->getScale(), c.scale) << c.task;
        ASSERT_NE(hud->m_taskNumLabel, nullptr);
        expectAt(hud->m_taskNumLabel, width(panel) / 2 + c.numDx, height(panel) / 2 - 7, "count");
        // The text holds a gap of exactly this many spaces, over which the count is drawn. It must
        // be found at this length but not with one more: for task 4, seven spaces match and eight
        // do not.
        const std::string run(static_cast<size_t>(c.spaces), ' ');
        EXPECT_NE(hud->m_taskText.find(run), std::string::npos) << c.task << ": '" << hud->m_taskText << "'";
        EXPECT_EQ(hud->m_taskText.find(run + " "), std::string::npos) << c.task;
        if (c.icon) {
            // With an icon the label shows only the short word, set at a fixed 62 from the left,
            // and not the whole task text.
            EXPECT_EQ(hud->m_taskLabel->getString(), board->getLanguageText("shouji"));
            expectAt(hud->m_taskLabel, 62, height(panel) / 2 - 7, "label");
        } else {
            EXPECT_EQ(hud->m_taskLabel->getString(), hud->m_taskText);
        }
        hud->updateTaskInfo("12/100");
        EXPECT_EQ(hud->m_taskNumLabel->getString(), "12/100");
        expectAt(hud->m_taskWinStamp, 1120, 680, "stamp");
        EXPECT_FALSE(hud->m_taskWinStamp->isVisible());
        hud->removeFromParent();
        m_hud = nullptr;
    }
}

TEST_F(HudTest, TaskWinStampRunsForFourAndAHalfSecondsOnlyOnceTheTaskIsDone) {
    ZelqData* board = ZelqData::getInstance();
    board->setIsTaskMode(true);
    board->setTaskId(2);
    RoomUiLayer* hud = build();
    board->setIsTaskComplete(false);
    // The argument alone does not start the ending: while the board says the task is not done, the
    // stamp stays hidden.
    hud->showTaskWin(true);
    EXPECT_FALSE(hud->m_taskWinStamp->isVisible());

    board->setIsTaskComplete(true);
    hud->showTaskWin(true);
    EXPECT_TRUE(hud->m_taskWinStamp->isVisible());
    expectAt(hud->m_taskWinStamp, 640, 360, "stamp");
    EXPECT_FLOAT_EQ(hud->m_taskWinStamp->getScale(), 10.0f);
    hud->showTaskWin(true);  // a second call starts no second ending
    harness().stepSeconds(2.6f);
    expectAt(hud->m_taskWinStamp, 780, 690, "stamp in the corner");
    harness().stepSeconds(1.8f);
    // The checks fall at 4.4 and 4.6 s, either side of the end at 4.5 s. A single running action
    // also shows that the repeated call did not add a second sequence.
    EXPECT_EQ(hud->m_taskWinStamp->getNumberOfRunningActions(), 1u);
    harness().stepSeconds(0.2f);
    EXPECT_EQ(hud->m_taskWinStamp->getNumberOfRunningActions(), 0u);
}

// ---- Fragments ----

TEST_F(HudTest, FragmentPicturesStartATenthOfASecondApartAndFlyToTheCorner) {
    RoomUiLayer* hud = build();
    const size_t children = hud->getChildren().size();
    hud->givePieceEffect(0);
    EXPECT_EQ(hud->getChildren().size(), children);
    hud->givePieceEffect(3);
    // The first picture is there at once and the others follow at 0.1 and 0.2 s, so the checks at
    // 0.12 and 0.25 s each find one more.
    EXPECT_EQ(hud->getChildren().size(), children + 1);
    harness().stepSeconds(0.12f);
    EXPECT_EQ(hud->getChildren().size(), children + 2);
    harness().stepSeconds(0.13f);
    EXPECT_EQ(hud->getChildren().size(), children + 3);
    harness().stepSeconds(0.5f);
    EXPECT_EQ(hud->getChildren().size(), children + 3) << "no fourth";
    // Now 1.55 s in. The last picture started at 0.2 s and flies for 1.2 s, so it has left at 1.4
    // s and the HUD is back to its own children.
    harness().stepSeconds(0.8f);
    EXPECT_EQ(hud->getChildren().size(), children) << "each leaves at the corner after 1.2 s";
}
