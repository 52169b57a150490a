// The tutorial's script by the hero's x: what it places and where, the bubbles that halt the run
// until they are tapped away, the step changes on their close, the reward and the result, the
// pet-skill button, and resumes that come from somewhere else.
#include <gtest/gtest.h>
#include <json/json.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "RunMapTestSupport.h"
#include "RunModeTestSupport.h"
#include "Base/BaseDialog.h"
#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"
#include "run/ContinuousLayer.h"
#include "run/GameStageLoader.h"
#include "run/MornLayer.h"
#include "run/RandomLayer.h"
#include "run/RoomUiLayer.h"
#include "run/RushRunScene.h"
#include "run/TutorialRun.h"
#include "run/TutorialRunConfig.h"

using namespace engine;
using runmode::SteadyHero;

namespace {

// What a dialog of the script was opened with; `dialog` only while it lives.
struct Opened {
    int id;
    int param1;
    int param2;
    int showType;
    std::string text;
    std::string json;
    WeakRef<BaseDialog> dialog;
};
// The log is a function-local static and outlives a test, so SetUp clears it before anything is
// opened.
std::vector<Opened>& opened() {
    static std::vector<Opened> log;
    return log;
}

// Stands in for the guide, reward and result dialogs. It is logged when shown, not when created,
// so a probe that is only created never turns up in opened().
class ProbeDialog : public BaseDialog {
public:
    static ProbeDialog* create() { return createWithInit<ProbeDialog>(); }
    void show(EventData* data) override {
        BaseDialog::show(data);
        opened().push_back(
            {data->m_dialogId, data->m_param1, data->m_param2, data->m_showType, data->m_text, data->m_json, this});
    }
};

// The tutorial with its spawns written down instead of placed.
class ScriptedTutorial : public TutorialRun {
public:
    // The marks of the script test compare these strings whole: a barrier at (2400,0) with one
    // variant reads "barrier obstacles_15 (2400,0) x1". Changing the format here means changing
    // every expected line.
    void onGenerateBarrier(const BarrierInfo& info) override {
        log.push_back("barrier " + info.m_name + " " + xy(info.m_position) + " x" + std::to_string(info.m_variantCount));
    }
    // Coins go to a list of their own, so log.size() counts just barriers, villagers and mounts.
    void onGenerateCoin(const CoinInfo& info) override {
        EXPECT_EQ(info.m_name, "small");
        coins.push_back(info.m_position);
    }
    void onGenerateVillager(const VillagerInfo& info) override {
        log.push_back("villager " + info.m_name + " " + xy(info.m_position) + " v" + num(info.m_speed));
    }
    void onGenerateRidableAnimal(const RidableAnimalInfo& info) override {
        log.push_back("mount " + info.m_name + " x" + num(info.m_x) + " v" + num(info.m_speed));
    }
    // Rounded before the cast, so a float such as 2399.9998 prints as 2400 and not as 2399.
    static std::string num(float v) { return std::to_string(static_cast<int>(std::lround(v))); }
    static std::string xy(const Vec2& p) { return "(" + num(p.x) + "," + num(p.y) + ")"; }

    std::vector<std::string> log;
    std::vector<Vec2> coins;
};

class TutorialRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        opened().clear();
        // The script asks for its dialogs by id, so registering a probe under each id is enough to
        // catch them.
        for (int id : {TutorialRun::GUIDE_DIALOG_ID, TutorialRun::REWARD_DIALOG_ID, TutorialRun::RESULT_DIALOG_ID})
            DialogManager::registerDialog(id, [] { return ProbeDialog::create(); });
        ZelqData* data = ZelqData::getInstance();
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
        data->setIsInWater(false);
        data->setRunType(0);
        data->setIsPauseState(false);
        data->m_debugDraw = false;
        if (!data->m_userData) data->m_userData = new GameUserData();
        // Gold starts from zero because the reward test compares totals, not differences.
        data->m_userData->m_gold = 0;
        // The loader builds nothing for this tag: the stage is put together below in its order.
        data->setCurrentStage(9);
        Scene* scene = RushRunScene::createScene();
        ASSERT_NE(scene, nullptr);
        SceneManager::getInstance()->m_curScene = scene;
        m_scene = scene;
        m_harness->runScene(scene);
        m_runScene = dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG));
        ASSERT_NE(m_runScene, nullptr);
        // Changed only after the scene has run with the other tag, so the loader has already
        // passed over its own building and leaves the slots below to be filled by hand.
        data->setCurrentStage(3);
        GameStageLoader* loader = m_runScene->m_stageLoader;
        loader->m_tutorialRunConfig = new TutorialRunConfig();
        m_run = new ScriptedTutorial();
        loader->m_rushRun = m_run;
        m_run->addToView(m_runScene, 0);
        // The hero is swapped in before buildScene and begin, so both work with the same object
        // the loader is given.
        m_hero = standIn(m_run);
        loader->m_player = m_hero;
        m_run->buildScene("");
        // The config needs its run before begin, as whatever it spawns or asks goes through that
        // pointer.
        loader->m_tutorialRunConfig->setRushRun(m_run);
        loader->m_tutorialRunConfig->begin();
        m_run->showScene("default");
        m_run->begin();
        // A hero that begin has not put on a layer is placed here. The qualified call runs
        // Korvel's own beginAt and skips any override in the hero's class.
        if (!m_hero->getLayer())
            m_hero->Korvel::beginAt(m_run->m_elementsLayer, Vec2(300.0f, 0.0f), m_hero->m_speed);
        m_hero->setState(Player::Run);
    }
    void TearDown() override {
        // The scene and the dialogs go while the harness and the temporary resources still exist;
        // the probe factories are taken out before those two are released.
        SceneManager::destoryInstance();
        DialogManager::destoryInstance();
        for (int id : {TutorialRun::GUIDE_DIALOG_ID, TutorialRun::REWARD_DIALOG_ID, TutorialRun::RESULT_DIALOG_ID})
            DialogManager::registerDialog(id, nullptr);
        m_harness.reset();
        m_res.reset();
    }

    // Swaps the run's player, if it has one, for a SteadyHero. The old one is struck from the
    // run's elements before it is removed, so the run keeps no entry for it.
    static SteadyHero* standIn(TutorialRun* run) {
        if (Player* built = run->m_player) {
            run->forgetElement(built);
            built->onRemove();
        }
        auto* hero = new SteadyHero(0.0f);
        run->m_player = hero;
        hero->setRushRun(run);
        // The callback clears the run's pointer when the element is dropped; the test with the
        // freed hero depends on that to find m_player null.
        run->keepElement(hero, [run]() { run->m_player = nullptr; });
        return hero;
    }

    // One frame with the hero put at x first.
    void at(float x) {
        // Only x is set. The height is kept, so a jump in progress is not cut short by moving the
        // hero along.
        m_hero->moveTo(Vec2(x, m_hero->position().y));
        m_harness->step();
    }
    // Gives copies in the order of opening, so back() is the latest and the list stays as it was
    // when more dialogs open.
    std::vector<Opened> openedOf(int id) const {
        std::vector<Opened> out;
        for (const Opened& o : opened())
            if (o.id == id) out.push_back(o);
        return out;
    }
    // Taps the bubble away as the guide prompt does: it leaves, then posts "41008".
    void closeTalk() {
        std::vector<Opened> talks = openedOf(TutorialRun::GUIDE_DIALOG_ID);
        // A failed ASSERT leaves only this helper; the calling test carries on after it.
        ASSERT_FALSE(talks.empty());
        BaseDialog* bubble = talks.back().dialog.get();
        ASSERT_NE(bubble, nullptr);
        // Holds the bubble past hide(), since the notification still has to carry its pointer: the
        // run tells its own bubble from another by that sender.
        RefPtr<BaseDialog> keep(bubble);
        bubble->hide();
        NotificationCenter::getInstance()->postNotification("41008", bubble);
        // One more frame, so what the close sets off, such as the first obstacle, has happened
        // when the helper returns.
        m_harness->step();
    }
    static Json::Value json(const std::string& text) { return Tools::getInstance()->stringToJson(text); }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    Scene* m_scene = nullptr;
    RushRunScene* m_runScene = nullptr;
    ScriptedTutorial* m_run = nullptr;
    SteadyHero* m_hero = nullptr;
};

TEST_F(TutorialRunTest, TheFirstTalkOpensAtOnceAndHaltsTheRunUntilTappedAway) {
    EXPECT_TRUE(m_hero->m_isInvincible);
    EXPECT_EQ(m_run->getSceneMode(), TutorialRun::SCENE_LAND);
    // With a speed set, a hero who was not halted would run on during the 60 frames below, and the
    // comparison of x would show it.
    m_hero->m_speed = 300.0f;
    const float x0 = m_hero->position().x;
    m_harness->step();
    std::vector<Opened> talks = openedOf(TutorialRun::GUIDE_DIALOG_ID);
    ASSERT_EQ(talks.size(), 1u);
    EXPECT_EQ(talks[0].param1, 999);
    EXPECT_EQ(talks[0].param2, 1);
    EXPECT_EQ(talks[0].showType, 0);
    const Json::Value bubble = json(talks[0].text);
    EXPECT_EQ(bubble["content"].asString(), ZelqData::getInstance()->getLanguageText("tutor_msg_0"));
    EXPECT_EQ(bubble["x"].asFloat(), 0.0f);
    EXPECT_EQ(bubble["y"].asFloat(), 0.0f);
    // Opening a talk does not change the step; closing it does, which is why "tutor_msg_1" appears
    // only after closeTalk.
    EXPECT_EQ(m_run->getStep(), "tutor_msg_0");
    EXPECT_TRUE(m_run->isModePaused());

    // Counted after the frame that opened the bubble, as the hero may still have been updated in
    // that one. The 6 px allowed on x cover the same frame.
    const int updates = m_hero->updates;
    m_harness->step(60);
    EXPECT_EQ(m_hero->updates, updates) << "halted under the bubble";
    EXPECT_NEAR(m_hero->position().x, x0, 6.0f);
    // A resume from elsewhere (the pause dialog's continue) leaves the run halted beneath it.
    m_run->resume();
    EXPECT_TRUE(m_run->isModePaused());
    EXPECT_EQ(m_run->getStep(), "tutor_msg_0");
    EXPECT_EQ(openedOf(TutorialRun::GUIDE_DIALOG_ID).size(), 1u);

    closeTalk();
    EXPECT_EQ(m_run->getStep(), "tutor_msg_1");
    EXPECT_FALSE(m_run->isModePaused());
    m_harness->step(10);
    EXPECT_GT(m_hero->updates, updates);
}

TEST_F(TutorialRunTest, TheScriptPlacesEachThingOnceWhereTheHeroReachesIt) {
    struct Mark {
        float x;
        const char* step;           // the step after the frame (and the close of its talk, if any)
        // The exact log lines in their order; an empty list means that nothing may be placed.
        std::vector<std::string> placed;
        const char* talk;           // the talk opened in that frame, or null
        float talkX, talkY;
    };
    // Neighbouring marks pin the edges: nothing happens at 1799 or 15999 but a talk opens at 1800
    // and 16000, while the first jump needs more than 4500 and so comes at 4501. The steps build
    // on each other, so the rows have to stay in order.
    const std::vector<Mark> marks = {
        // The first obstacle comes in the frame the first talk is closed in.
        {300, "tutor_msg_1", {"barrier obstacles_15 (2400,0) x1"}, "tutor_msg_0", 0, 0},
        {1799, "tutor_msg_1", {}, nullptr, 0, 0},
        {1800, "tutor_msg_2", {}, "tutor_msg_1", 0, 0},
        {2400, "tutor_msg_2", {"barrier obstacles_14 (4800,100) x1"}, nullptr, 0, 0},
        {4000, "tutor_msg_2_1", {}, "tutor_msg_2", 0, 0},
        {4500, "tutor_msg_2_1", {}, nullptr, 0, 0},
        {4501, "tutor_msg_2_2", {}, nullptr, 0, 0},
        {4601, "tutor_msg_4", {}, "tutor_msg_2_2", 0, 0},
        {4800, "tutor_msg_4",
         {"villager boy (7000,0) v150", "villager oldMan (7260,0) v150", "villager girl (7520,0) v150",
          "villager man (7800,0) v150"},
         nullptr, 0, 0},
        {6900, "tutor_msg_5", {}, "tutor_msg_4", 50, 15},
        {9000, "tutor_msg_5", {"mount pig x10500 v150"}, nullptr, 0, 0},
        {10000, "tutor_msg_6", {}, "tutor_msg_5", 40, 0},
        {11000, "tutor_msg_6", {"barrier back_pig (12600,0) x3"}, nullptr, 0, 0},
        {11800, "tutor_msg_7", {}, "tutor_msg_6", 40, 0},
        {15999, "tutor_msg_7", {}, nullptr, 0, 0},
        {16000, "tutor_msg_8", {}, "tutor_msg_7", 40, 0},
    };
    for (const Mark& mark : marks) {
        SCOPED_TRACE(mark.x);
        // Both counts are taken before the hero moves, so each row is judged only by what it adds.
        const size_t before = m_run->log.size();
        const size_t talks = openedOf(TutorialRun::GUIDE_DIALOG_ID).size();
        at(mark.x);
        // Staying past the mark places nothing more.
        at(mark.x);
        const std::vector<Opened> now = openedOf(TutorialRun::GUIDE_DIALOG_ID);
        // Two frames were spent at the mark, yet one talk at most may have opened.
        ASSERT_EQ(now.size(), talks + (mark.talk ? 1 : 0));
        if (mark.talk) {
            const Json::Value bubble = json(now.back().text);
            EXPECT_EQ(bubble["content"].asString(), ZelqData::getInstance()->getLanguageText(mark.talk));
            EXPECT_EQ(bubble["x"].asFloat(), mark.talkX);
            EXPECT_EQ(bubble["y"].asFloat(), mark.talkY);
            closeTalk();
        }
        // Cut out only after closeTalk, because its frame may place things too: at 300 the halted
        // run sets down the obstacle only once the bubble is gone.
        const std::vector<std::string> placed(m_run->log.begin() + static_cast<long>(before), m_run->log.end());
        EXPECT_EQ(placed, mark.placed);
        EXPECT_EQ(m_run->getStep(), mark.step);
        // At 4501 the step also moves on to "tutor_msg_2_2", but that talk waits for 4601.
        if (mark.x == 4501) {
            EXPECT_EQ(m_hero->getState(), Player::JumpUp) << "the script's first jump";
        }
        if (mark.x == 4601) {
            EXPECT_TRUE(m_hero->isSecondJumpUsed()) << "and its second";
        }
    }

    // Two arcs of nine coins over the first two obstacles, highest in the middle.
    ASSERT_EQ(m_run->coins.size(), 18u);
    // Indexes i + 4 and i + 13 cover 0 to 8 and 9 to 17. In the first arc i = -4 gives (2030, 140)
    // and i = 0 the top at (2390, 300); in the second, i = 4 gives (5150, 290). Each arc is
    // centred 10 px left of its obstacle.
    for (int i = -4; i <= 4; ++i) {
        EXPECT_EQ(m_run->coins[i + 4], Vec2(2390.0f + 90 * i, 300.0f - 40 * std::abs(i)));
        EXPECT_EQ(m_run->coins[i + 13], Vec2(4790.0f + 90 * i, 490.0f - 50 * std::abs(i)));
    }
}

TEST_F(TutorialRunTest, AHeroPastSeveralMarksAtOnceMeetsEachOnce) {
    m_harness->step();
    closeTalk();
    // Here the marks at 1800, 2400, 4000, 4500 and 4800 are all behind the hero at once. The talk
    // of 1800 opens first and halts the run, so the second obstacle has to wait for its close.
    at(5000.0f);
    EXPECT_EQ(m_run->log, (std::vector<std::string>{"barrier obstacles_15 (2400,0) x1"}));
    EXPECT_EQ(openedOf(TutorialRun::GUIDE_DIALOG_ID).size(), 2u);
    closeTalk();
    at(5000.0f);
    closeTalk();  // tutor_msg_2
    at(5000.0f);  // first jump and the 2_2 talk in one frame
    EXPECT_EQ(m_run->getStep(), "tutor_msg_2_2");
    closeTalk();
    at(5000.0f);  // second jump, then the villagers
    // Extra frames at the same place: marks already used must not fire again.
    m_harness->step(30);
    EXPECT_EQ(m_run->getStep(), "tutor_msg_4");
    // Two obstacles and four villagers.
    EXPECT_EQ(m_run->log.size(), 2u + 4u);
    EXPECT_EQ(m_run->coins.size(), 18u);
    // The talks 0, 1, 2 and 2_2. The next one belongs to 6900, which a hero at 5000 has not
    // reached.
    EXPECT_EQ(openedOf(TutorialRun::GUIDE_DIALOG_ID).size(), 4u);
    EXPECT_TRUE(m_hero->isSecondJumpUsed());
}

TEST_F(TutorialRunTest, ThePauseDialogsContinueNeitherSkipsATalkNorPaysEarly) {
    m_harness->step();
    closeTalk();
    at(1000.0f);
    // No bubble is open here, so the resume must not be taken for the close of a talk; the step
    // has to stay where it was.
    m_run->pause();
    m_run->resume();
    EXPECT_EQ(m_run->getStep(), "tutor_msg_1");
    at(1800.0f);
    EXPECT_EQ(openedOf(TutorialRun::GUIDE_DIALOG_ID).size(), 2u) << "the talk still comes";
    // A close of somebody else's bubble does not end this one.
    BaseDialog* other = ProbeDialog::create();
    // This probe was never shown and is not in the log, so closeTalk below still finds the
    // script's own bubble as the latest.
    NotificationCenter::getInstance()->postNotification("41008", other);
    EXPECT_TRUE(m_run->isModePaused());
    EXPECT_EQ(m_run->getStep(), "tutor_msg_1");
    closeTalk();
    EXPECT_EQ(m_run->getStep(), "tutor_msg_2");

    // A bubble tapped away while the pause dialog is up leaves the run to the dialog's continue.
    at(4000.0f);
    ASSERT_EQ(openedOf(TutorialRun::GUIDE_DIALOG_ID).size(), 3u);
    // The flag plays the part of the open pause dialog. While it is set, the close neither resumes
    // the run nor changes the step.
    ZelqData::getInstance()->setIsPauseState(true);
    closeTalk();
    EXPECT_TRUE(m_run->isModePaused());
    EXPECT_EQ(m_run->getStep(), "tutor_msg_2");
    ZelqData::getInstance()->setIsPauseState(false);
    m_run->resume();
    EXPECT_FALSE(m_run->isModePaused());
    // The step change held back by the pause arrives with this resume, so the talk that was tapped
    // away is not lost.
    EXPECT_EQ(m_run->getStep(), "tutor_msg_2_1");
    // None of these resumes may be mistaken for the end of the script, which is what pays.
    EXPECT_EQ(ZelqData::getInstance()->m_userData->m_gold, 0);
}

TEST_F(TutorialRunTest, TheLastTalkPaysOnceThenTheRewardLeadsToTheResult) {
    m_harness->step();
    closeTalk();
    // 4601 comes twice to give the hero another frame there after the 2_2 talk is closed.
    for (float x : {300.f, 1800.f, 2400.f, 4000.f, 4501.f, 4601.f, 4601.f, 4800.f, 6900.f, 9000.f, 10000.f, 11000.f,
                    11800.f, 16000.f}) {
        const size_t talks = openedOf(TutorialRun::GUIDE_DIALOG_ID).size();
        at(x);
        // Closed only if this move opened a talk; otherwise closeTalk would reach for the previous
        // bubble, which is already gone, and fail.
        if (openedOf(TutorialRun::GUIDE_DIALOG_ID).size() > talks) closeTalk();
    }
    ASSERT_EQ(m_run->getStep(), "tutor_msg_8");
    GameUserData* profile = ZelqData::getInstance()->m_userData;
    // Opens the talk of "tutor_msg_8"; the gold is tied to its close, not to reaching this x.
    at(26000.0f);
    EXPECT_EQ(profile->m_gold, 0) << "nothing before the last talk is closed";
    closeTalk();
    EXPECT_EQ(m_run->getStep(), "tutor_reward");
    EXPECT_EQ(profile->m_gold, TutorialRun::REWARD_GOLD);
    EXPECT_TRUE(m_run->isModePaused());
    std::vector<Opened> rewards = openedOf(TutorialRun::REWARD_DIALOG_ID);
    ASSERT_EQ(rewards.size(), 1u);
    EXPECT_EQ(rewards[0].param2, 999);
    EXPECT_EQ(rewards[0].showType, 1);
    // The dialog's amount is checked as a plain number and the profile's against REWARD_GOLD, so
    // changing the constant alone does not move this expectation.
    EXPECT_EQ(json(rewards[0].json)["gold"].asInt(), 1000);
    EXPECT_TRUE(openedOf(TutorialRun::RESULT_DIALOG_ID).empty());

    // Resumes before the reward is closed change nothing; its close ("41007") brings the result.
    m_run->resume();
    m_harness->step(5);
    EXPECT_EQ(m_run->getStep(), "tutor_reward");
    BaseDialog* reward = rewards[0].dialog.get();
    ASSERT_NE(reward, nullptr);
    // Posted before hide(), so the dialog is still there while the run handles its close.
    NotificationCenter::getInstance()->postNotification("41007", reward);
    reward->hide();
    m_harness->step();
    EXPECT_EQ(m_run->getStep(), "tutor_end");
    EXPECT_TRUE(m_run->isModePaused());
    std::vector<Opened> results = openedOf(TutorialRun::RESULT_DIALOG_ID);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].showType, 2);
    const Json::Value result = json(results[0].json);
    EXPECT_EQ(result["type"].asInt(), 0);
    EXPECT_EQ(result["gold"].asInt(), 1000);
    // The result takes distance and score from the same singleton, cut down to whole numbers.
    EXPECT_EQ(result["distance"].asInt(), static_cast<int>(ZelqData::getInstance()->getPlayerDistance()));
    EXPECT_EQ(result["score"].asInt(), static_cast<int>(ZelqData::getInstance()->getPlayerScore()));
    for (const char* zero : {"cup", "bone", "fragment", "exp_now", "exp_plus"}) EXPECT_EQ(result[zero].asInt(), 0);

    // Nothing brings the run back or pays again.
    m_run->resume();
    NotificationCenter::getInstance()->postNotification("41007", reward);
    m_harness->step(5);
    EXPECT_TRUE(m_run->isModePaused());
    EXPECT_EQ(profile->m_gold, TutorialRun::REWARD_GOLD);
    EXPECT_EQ(openedOf(TutorialRun::RESULT_DIALOG_ID).size(), 1u);
    EXPECT_EQ(openedOf(TutorialRun::REWARD_DIALOG_ID).size(), 1u);
}

TEST_F(TutorialRunTest, ThePetSkillButtonWorksOnlyInTheLastStep) {
    RoomUiLayer* hud = m_runScene->m_roomUiLayer;
    ASSERT_NE(hud, nullptr);
    Button* button = hud->getPetSkillsBtn();
    ASSERT_NE(button, nullptr);
    int riding = 0;
    // Takes the first riding pet from 1 to 10 instead of a fixed number, so the test does not hang
    // on one pet's data. The loop stops as soon as riding is set, and zero afterwards means none
    // was found.
    for (int pet = 1; pet <= 10 && !riding; ++pet)
        if (PetModel(pet).isRidingPet()) riding = pet;
    ASSERT_NE(riding, 0);
    ZelqData::getInstance()->setCurrentPet(riding);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());
    m_harness->step();
    closeTalk();
    // Whatever shows it meanwhile (the companion pet's arrival), the script hides it again.
    hud->setPetSkillBtn(true);
    // Both visible and enabled are forced on, and a single frame must undo both: the script has to
    // keep putting the button back, not just hide it once at the start.
    button->setEnabled(true);
    at(400.0f);
    EXPECT_FALSE(button->isVisible());
    EXPECT_FALSE(button->isEnabled());

    // Only the marks that open a talk are needed to reach the last step. Going straight from 4000
    // to 4601 lets the first jump and the 2_2 talk fall in one frame.
    for (float x : {1800.f, 4000.f, 4601.f, 6900.f, 10000.f, 11800.f, 16000.f}) {
        // The script's jumps may leave the hero in the air, so he is put back to running before
        // each move.
        m_hero->setState(Player::Run);
        at(x);
        if (m_run->isModePaused()) closeTalk();
        // A second frame after the close, so the button is judged by the new step.
        at(x);
    }
    ASSERT_EQ(m_run->getStep(), "tutor_msg_8");
    EXPECT_TRUE(button->isVisible());
    EXPECT_TRUE(button->isEnabled());
}

TEST_F(TutorialRunTest, AHeroFreedUnderTheScriptStopsItQuietly) {
    m_harness->step();
    closeTalk();
    // Cleared by hand because standIn's callback resets only the run's pointer, and the loader
    // would be left with a freed hero.
    m_runScene->m_stageLoader->m_player = nullptr;
    m_run->getElementsLayer()->deleteAllElements(true);
    m_harness->step(5);
    EXPECT_EQ(m_run->m_player, nullptr);
    EXPECT_EQ(m_run->getStep(), "tutor_msg_1");
    // The one entry is the first obstacle, placed in closeTalk's frame while the hero was still
    // there.
    EXPECT_EQ(m_run->log.size(), 1u) << "nothing more is placed for a hero who is gone";
}

TEST_F(TutorialRunTest, ABubbleThatCannotOpenDoesNotHaltTheRun) {
    // With no factory for the id the talk yields no dialog, and so no close that could ever resume
    // a halted run. The script has to go on to the next step in the same frame.
    DialogManager::registerDialog(TutorialRun::GUIDE_DIALOG_ID, nullptr);
    m_harness->step();
    EXPECT_FALSE(m_run->isModePaused());
    EXPECT_EQ(m_run->getStep(), "tutor_msg_1");
    at(300.0f);
    // The first obstacle still comes, just as it does after a bubble that was tapped away.
    EXPECT_EQ(m_run->log.size(), 1u);
}

TEST_F(TutorialRunTest, ScenesSwitchTheirStripsAndTheLandFollowsTheHerosHeight) {
    EXPECT_TRUE(m_run->m_skyTop->isVisable());
    EXPECT_TRUE(m_run->m_cloud->isVisable());
    EXPECT_TRUE(m_run->m_runway->isVisable());
    EXPECT_TRUE(m_run->m_elementsLayer->isVisable());
    EXPECT_TRUE(m_run->m_landSky->isVisable());
    EXPECT_FALSE(m_run->m_waterBack->isVisable());
    m_run->showScene("water");
    EXPECT_EQ(m_run->getSceneMode(), TutorialRun::SCENE_WATER);
    // Six strips belong to the water alone and the five of the next loop to the land alone; the
    // runway is checked in both scenes.
    for (PerspectiveLayer* layer : std::vector<PerspectiveLayer*>{m_run->m_waterForest, m_run->m_waterBack,
                                                                   m_run->m_waterSurface, m_run->m_farFlowers,
                                                                   m_run->m_midFlowers, m_run->m_nearFlowers})
        EXPECT_TRUE(layer->isVisable());
    for (PerspectiveLayer* layer : std::vector<PerspectiveLayer*>{m_run->m_landSky, m_run->m_farWood, m_run->m_midWood,
                                                                   m_run->m_nearWood, m_run->m_ground})
        EXPECT_FALSE(layer->isVisable());
    EXPECT_TRUE(m_run->m_runway->isVisable());

    // Back on land, a hero at 67.98 / 0.4 px puts the near wood at its base y.
    m_run->showScene("default");
    // 67.98 / 0.4 is 169.95, at which the near wood's height term is zero and its y is 150. The
    // far wood follows with 0.1 instead: (67.98 - 16.995) * 0.15 + 225, about 232.65.
    m_hero->moveTo(Vec2(400.0f, 67.98f / 0.4f));
    m_run->update(0);
    // Read back after the update, so the formulas use the height the hero really has and not the
    // one he was given.
    const float y = m_hero->position().y;
    EXPECT_NEAR(m_run->m_nearWood->node()->getPositionY(), (67.98f - y * 0.4f) * 0.15f + 150.0f, 0.05f);
    EXPECT_NEAR(m_run->m_farWood->node()->getPositionY(), (67.98f - y * 0.1f) * 0.15f + 225.0f, 0.05f);
}

}  // namespace
