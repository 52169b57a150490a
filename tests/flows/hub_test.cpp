// The village hub between runs, headless: the top bar after a login against korvel-server, the
// stamina clock on the fake wall clock, the diamond refill, the buildings and the hub's polls, and
// the reward display with its one-time honour grant.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../game/HttpsTestSupport.h"
#include "ServerProcess.h"
#include "Base/ArmaturePlayer.h"
#include "Base/BaseDialog.h"
#include "Base/DesktopJavaHost.h"
#include "Base/GamePropsData.h"
#include "Base/JaveNativeInterface.h"
#include "Base/MenuButton.h"
#include "Base/PropModel.h"
#include "Base/StoreKey.h"
#include "Base/ZelqCountDown.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Clock.h"
#include "home/MainScene.h"
#include "home/MainSceneUI.h"
#include "home/PropShowDlg.h"
#include "run/GameStageLoader.h"

using namespace engine;

namespace {

#ifndef KORVEL_SERVER_EXECUTABLE
#error "the build names the korvel-server program in KORVEL_SERVER_EXECUTABLE"
#endif

// A dialog standing in for the hub's screens of other areas: it remembers what it was opened with.
struct Opened {
    int id;
    int param1;
    int param2;
    int showType;
};
// The list is a function-local static so that StandInDialog::show can reach it without a pointer
// to the fixture. It outlives each test, which is why SetUp empties it.
std::vector<Opened>& openedDialogs() {
    static std::vector<Opened> opened;
    return opened;
}
// Once registered under an id, this class is what DialogManager builds when the hub asks for that
// screen, so a test can check the request without the real screen's assets or logic.
class StandInDialog : public BaseDialog {
public:
    static StandInDialog* create() { return createWithInit<StandInDialog>(); }
    void show(EventData* data) override {
        // The request is copied field by field before the base class runs, so the record does not
        // depend on how long the EventData lives or on what BaseDialog::show does with it.
        openedDialogs().push_back({data->m_dialogId, data->m_param1, data->m_param2, data->m_showType});
        BaseDialog::show(data);
    }
};

const int kStandIns[] = {40000, 30003, 30004, 20003, 30013, 30014, 20004, 30008, 40006, 40012, 30006, 99999};

}  // namespace

class HubFlow : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        SpriteFrameCache* frames = SpriteFrameCache::getInstance();
        for (const char* sheet : {"ui/main/main.plist", "ui/main/main_yun.plist", "texiao/coindiamod.plist",
                                  "props/prop.plist", "dialog/resultdialog.plist"})
            frames->addSpriteFramesWithFile(sheet);
        ArmatureDataManager* armatures = ArmatureDataManager::getInstance();
        for (const char* stem : {"ui/main/home", "ui/main/shop", "ui/main/jingji", "ui/main/xuanfudao", "ui/main/cave",
                                 "ui/main/tree", "ui/main/heliu"}) {
            const auto files = ArmatureDataManager::packageFiles(stem);
            armatures->addArmatureFileInfo(files.image, files.sheet, files.skeleton);
        }
        // Records from an earlier test in the same process would break the exact counts taken from
        // opened().
        openedDialogs().clear();
        for (int id : kStandIns) DialogManager::registerDialog(id, [] { return StandInDialog::create(); });
        PropShowDlg::registerFactory();
        // Marks the player as one who has seen the opening, so that enterHub leads to the hub
        // itself. The new-player test overwrites this before it enters.
        ZelqData::getInstance()->setNativeInteger(StoreKey::IS_NEW, StoreKey::IS_NEW_PLAYED);
        ZelqData::getInstance()->setIsTaskMode(false);
        ZelqData::getInstance()->m_testMode = false;
    }
    void TearDown() override {
        for (int id : kStandIns) DialogManager::registerDialog(id, nullptr);
        // This is a plain pointer that owns nothing, so it is dropped before the base class takes
        // the environment down.
        m_hub = nullptr;
        ClientEnv::TearDown();
    }

    // The hub as SceneManager builds it, entered and past its 0.2 s and 0.1 s delays.
    MainScene* enterHub() {
        // From here on profile syncs reach no server: a failure box would cover the hub.
        NotificationCenter::getInstance()->removeObserver(https(), "1018");
        Scene* scene = MainScene::createScene();
        m_scene = scene;
        // The scene is run straight through the harness, not through SceneManager, so the manager
        // has to be told by hand which scene is current.
        SceneManager::getInstance()->m_curScene = scene;
        harness().runScene(scene);
        harness().stepSeconds(0.5f);
        // Cleared before the search so that a scene without a MainScene child gives null, not the
        // hub of an earlier enterHub call. Tests rely on this when they assert on the result.
        m_hub = nullptr;
        for (Node* child : scene->getChildren())
            if (auto* hub = dynamic_cast<MainScene*>(child)) m_hub = hub;
        return m_hub;
    }
    // Null before a hub is found and also during the opening, when the hub has no interface yet.
    // countdownText does not check for this, so call it only after a normal entry.
    MainSceneUI* bar() { return m_hub ? m_hub->m_sceneUI : nullptr; }
    std::string countdownText() { return bar()->m_countLabel->getString(); }
    // A node's position is given in its parent's space, so the parent does the conversion. The
    // node must therefore be attached; the result is what harness().tap expects.
    Vec2 worldOf(Node* node) { return node->getParent()->convertToWorldSpace(node->getPosition()); }
    std::vector<Opened> opened(int id) {
        std::vector<Opened> out;
        for (const Opened& o : openedDialogs())
            if (o.id == id) out.push_back(o);
        return out;
    }
    // Stamina and due time as the loading scene leaves them.
    void setStamina(int points, long long dueFromNow) {
        user()->m_strength = points;
        ZelqData::getInstance()->setTiliTime(static_cast<unsigned>(Clock::unixTime() + dueFromNow));
    }
    std::vector<PropShowDlg*> rewardDialogs() {
        std::vector<PropShowDlg*> out;
        for (Node* child : m_scene->getChildren())
            if (auto* dialog = dynamic_cast<PropShowDlg*>(child)) out.push_back(dialog);
        return out;
    }
    // Goes through DialogManager as the game does, so the factory registered in SetUp is exercised
    // too. The result is null if no PropShowDlg came out. It needs m_scene, so enterHub must have
    // run.
    PropShowDlg* openReward(const std::string& json, int param1 = -1, int param2 = -1) {
        EventData* data = EventData::create();
        data->m_dialogId = PropShowDlg::DIALOG_ID;
        data->m_parent = m_scene;
        data->m_json = json;
        data->m_param1 = param1;
        data->m_param2 = param2;
        return dynamic_cast<PropShowDlg*>(DialogManager::getInstance()->createDialog(data));
    }
    // The texts of the labels the reward display draws, with their positions.
    std::map<std::string, Vec2> rewardLabels(PropShowDlg* dialog) {
        // Keyed by text, so two labels with the same words would count as one. The tests compare
        // the size of this map with the number of distinct texts they expect.
        std::map<std::string, Vec2> out;
        for (Node* child : dialog->m_inner->getChildren())
            if (auto* label = dynamic_cast<Label*>(child)) out[label->getString()] = label->getPosition();
        return out;
    }
    int effectsPlayed(const std::string& file) {
        auto* backend = dynamic_cast<RecordingAudioBackend*>(AudioEngine::getInstance()->getBackend());
        int count = 0;
        // Without the recording backend the answer is 0, so a check for silence would pass on its
        // own. Tests for silence therefore also compare with an earlier count or look at the
        // backend directly.
        if (!backend) return 0;
        for (const AudioCall& call : backend->callsOf(AudioCall::Kind::PlayEffect))
            if (call.file == file) ++count;
        return count;
    }

    MainScene* m_hub = nullptr;
};

TEST_F(HubFlow, AfterLoginTheTopBarShowsTheProfile) {
    // The server gets its own directory under the test's folder, so it starts without players from
    // other tests. It lives until the end of the test body and so also covers both logins.
    ServerProcess server(KORVEL_SERVER_EXECUTABLE, m_dir + "/server");
    ASSERT_TRUE(server.ready()) << "korvel-server did not start";
    https()->m_baseUrl = server.url();
    post("1004", param(2));
    ASSERT_TRUE(pump([&] { return m_recorder->count("1005") >= 1; })) << "no login answer";
    ASSERT_FALSE(user()->m_uid.empty());
    // The player's changes reach the server; the local copy is then lost, and a second login
    // brings the server's values back.
    post("1006", text("Korvel Hero"));
    ASSERT_TRUE(pump([&] { return m_recorder->count("1007") >= 1; })) << "the name was not accepted";
    user()->addGold(1234, "test");
    user()->addDiamond(56, "test", "test", 0, 0);
    // The condition is never true, so this pumps for the full half second. That gives the gold and
    // diamond changes time to reach the server before the local copy is wiped.
    pump([] { return false; }, 0.5);
    user()->m_gold = user()->m_diamond = 0;
    user()->m_roleName.clear();
    // The zeros and the empty name are saved as well, so neither memory nor the stored profile
    // still holds the old values. Whatever appears after the second login must have come from the
    // server.
    user()->saveNativeUserData();
    const std::string uid = user()->m_uid;
    post("1004", param(1));  // the returning guest
    // The recorder still holds the first answer, so waiting for one would return at once with the
    // wiped profile. The second answer is the one that restores it.
    ASSERT_TRUE(pump([&] { return m_recorder->count("1005") >= 2; })) << "no second login answer";
    ASSERT_EQ(user()->m_uid, uid) << "the same player";
    // Checked before the hub is built, so that a failed sync shows up here and is not mistaken for
    // a fault in the top bar.
    ASSERT_EQ(user()->m_gold, 1234);

    ASSERT_NE(enterHub(), nullptr);
    ASSERT_NE(bar(), nullptr);
    EXPECT_EQ(bar()->m_nameLabel->getString(), "Korvel Hero");
    // A long name ends on its plate, not over the stamina bar.
    const Node* plate = bar()->m_nameLabel->getParent();
    EXPECT_GT(plate->getContentSize().width, 0);
    // The label is a child of the plate, so its bounding box is already in the plate's coordinates
    // and its right edge can be compared with the plate's width directly.
    EXPECT_LE(bar()->m_nameLabel->getBoundingBox().getMaxX(), plate->getContentSize().width);
    EXPECT_EQ(bar()->m_goldLabel->getString(), "1234");
    EXPECT_EQ(bar()->m_diamondLabel->getString(), "56");
    EXPECT_EQ(bar()->m_count->getString(), std::to_string(user()->m_strength));

    // A later change of money redraws the boxes.
    user()->addGold(123, "test");
    // The total is now 1234 + 123 = 1357. No scene is rebuilt and no frame is stepped in between,
    // so the label has to be redrawn within addGold itself.
    EXPECT_EQ(bar()->m_goldLabel->getString(), std::to_string(user()->m_gold));
}

TEST_F(HubFlow, APointReturnsEvery300SecondsUpToFive) {
    setStamina(3, 300);
    ASSERT_NE(enterHub(), nullptr);
    EXPECT_EQ(countdownText(), "05:00");
    // With the half second spent in enterHub this makes 299.5 s, just short of the period. The
    // next step of 1.5 s brings it to 301 s and over the edge.
    harness().stepSeconds(299.0f);
    EXPECT_EQ(user()->m_strength, 3) << "not before 300 s";
    harness().stepSeconds(1.5f);
    EXPECT_EQ(user()->m_strength, 4);
    EXPECT_EQ(bar()->m_count->getString(), "4");
    // The next point is counted from the moment the last one was due, not from the frame that
    // noticed it. 301 s have passed and the second point is due at 600 s, so about 299 s remain;
    // the range allows a second of rounding each way.
    const long long due = ZelqData::getInstance()->getTiliTime() - Clock::unixTime();
    EXPECT_GE(due, 298);
    EXPECT_LE(due, 300);

    harness().stepSeconds(301.0f);
    EXPECT_EQ(user()->m_strength, 5);
    // The second point falls due at 600 s and 602 s have now passed, so the bar has just reached
    // five and the clock has nothing left to count.
    EXPECT_FALSE(bar()->m_countDown->isVisible()) << "a full bar shows no countdown";
    EXPECT_FLOAT_EQ(bar()->m_plus->getPositionX(), 432);
    // 700 s is more than two full periods, so a clock that went on running behind the hidden
    // countdown would have added points by now.
    harness().stepSeconds(700.0f);
    EXPECT_EQ(user()->m_strength, 5) << "never above five";
}

TEST_F(HubFlow, TheBarCatchesUpAnAbsenceOnce) {
    struct Case {
        int stamina;
        long long due;  // seconds from now
        int expected;
        const char* shown;
        bool countdownShown;
    };
    // Whole periods in the absence become points and the rest shortens the next wait. For 650 s
    // that is 650 / 300 = 2 points with 50 s over, so 300 - 50 = 250 s are left, shown as 04:10.
    // 5000 s would give 16 points, but the bar stops at five.
    const Case cases[] = {
        {2, -650, 4, "04:10", true},   // two points and 250 s left
        {2, -100, 2, "03:20", true},   // no point yet, 200 s left
        {3, 400, 3, "05:00", true},    // more than 300 s ahead shows the full period
        {1, -5000, 5, "00:00", false}, // full: no countdown
        {5, -650, 5, "00:00", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.due);
        setStamina(c.stamina, c.due);
        ASSERT_NE(enterHub(), nullptr);
        // Together with the wait inside enterHub only 0.55 s pass, so the countdown still shows
        // its starting value.
        harness().stepSeconds(0.05f);
        EXPECT_EQ(user()->m_strength, c.expected);
        EXPECT_EQ(countdownText(), c.shown);
        EXPECT_EQ(bar()->m_countDown->isVisible(), c.countdownShown);
    }

    // Entering the hub again a little later does not count the same absence twice.
    setStamina(2, -650);
    ASSERT_NE(enterHub(), nullptr);
    EXPECT_EQ(user()->m_strength, 4);
    harness().stepSeconds(10.0f);
    ASSERT_NE(enterHub(), nullptr);
    EXPECT_EQ(user()->m_strength, 4);
    // Two entries of 0.5 s and the 10 s between them make 11 s, so about 239 of the 250 s remain.
    // A fresh period would show nearly 300 here.
    EXPECT_LE(bar()->m_countDown->getRemainingSeconds(), 240u);
    EXPECT_GE(bar()->m_countDown->getRemainingSeconds(), 238u);
}

TEST_F(HubFlow, TheRefillChargesTenDiamondsAPointAfterTheConfirmation) {
    setStamina(2, 300);
    user()->m_diamond = 100;
    ASSERT_NE(enterHub(), nullptr);
    harness().stepSeconds(1.0f);
    harness().tap(worldOf(bar()->m_plus));
    EXPECT_EQ(effectsPlayed("sound/55.ogg"), 1);
    std::vector<CommonDialog*> confirm = boxes();
    ASSERT_EQ(confirm.size(), 1u);
    // The price is looked up by a child whose tag is the number itself: three points are missing
    // at ten diamonds each, which makes 30.
    ASSERT_NE(confirm[0]->getPngContentByTag(30), nullptr) << "the box shows the price 30";
    EXPECT_EQ(user()->m_diamond, 100) << "nothing is charged before OK";

    harness().stepSeconds(1.2f);
    Button* ok = nullptr;
    // The box may hold more than one button, so the one below the middle of the box is taken as
    // OK. The comparison works because button positions are in the box's own coordinates.
    for (Button* button : buttons(confirm[0]))
        if (button->getPositionY() < confirm[0]->m_box->getContentSize().height / 2) ok = button;
    ASSERT_NE(ok, nullptr);
    harness().tap(worldOf(ok));
    // 100 - 30 = 70. The charge and the refill are both checked right after the tap, with no
    // server answer awaited in between.
    EXPECT_EQ(user()->m_diamond, 70);
    EXPECT_EQ(user()->m_strength, 5);
    EXPECT_FALSE(bar()->m_countDown->isVisible());
    harness().stepSeconds(1.0f);

    // At full stamina the "+" asks for nothing.
    harness().stepSeconds(2.0f);
    const size_t before = boxes().size();
    // Called directly and not through a tap, so the result does not depend on where the button
    // sits on a full bar. The box count is compared with an earlier one because the confirmation
    // may still be around.
    bar()->purchaseTili(0);
    EXPECT_EQ(boxes().size(), before);
    EXPECT_EQ(user()->m_diamond, 70);
}

TEST_F(HubFlow, ARefillWithoutEnoughDiamondsOnlyPointsToTheRecharge) {
    setStamina(0, 300);
    // An empty bar costs 5 * 10 = 50 diamonds, so 49 is one short. Nothing may change then,
    // neither the diamonds nor the stamina; there is no partial refill for 40.
    user()->m_diamond = 49;
    ASSERT_NE(enterHub(), nullptr);
    // The shortage boxes of other screens buy at once, without a confirmation.
    GameHttps::getInstance()->postNotification("PURCHASE_TILI", nullptr);
    EXPECT_EQ(user()->m_diamond, 49);
    EXPECT_EQ(user()->m_strength, 0);
    std::vector<CommonDialog*> shown = boxes();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(boxText(shown[0]), language("payTips"));
    tapOnlyButton(shown[0]);
    ASSERT_EQ(opened(30006).size(), 1u) << "OK opens the recharge dialog";

    // Exactly the price is enough: the purchase goes through and leaves 0 diamonds.
    user()->m_diamond = 50;
    GameHttps::getInstance()->postNotification("PURCHASE_TILI", nullptr);
    EXPECT_EQ(user()->m_diamond, 0);
    EXPECT_EQ(user()->m_strength, 5);
}

TEST_F(HubFlow, AShortageBoxBuysAtThePriceItShowedOrAsksAgain) {
    setStamina(1, 300);
    user()->m_diamond = 100;
    ASSERT_NE(enterHub(), nullptr);
    // The price the player saw travels in m_param1. The test above posts the same notification
    // with no object at all, and then no price is compared.
    auto buyAt = [](int shownPrice) {
        EventData* request = EventData::create();
        request->m_param1 = shownPrice;
        GameHttps::getInstance()->postNotification("PURCHASE_TILI", request);
    };
    // A point came back since the box showed 50: nothing is charged, the refill is asked for
    // again with its price now.
    user()->m_strength = 1;
    // One point in hand leaves four to buy, so the price is 40 and the 50 passed here is out of
    // date. The purchase must refuse even though the player could afford either sum.
    buyAt(50);
    EXPECT_EQ(user()->m_diamond, 100);
    EXPECT_EQ(user()->m_strength, 1);
    std::vector<CommonDialog*> confirm = boxes();
    ASSERT_EQ(confirm.size(), 1u);
    EXPECT_NE(confirm[0]->getPngContentByTag(40), nullptr) << "the box shows the price 40";
    // The confirmation is taken away unanswered, so the purchase that follows is due to the
    // notification alone and not to its OK button.
    confirm[0]->removeFromParent();
    // The price shown is the price charged.
    buyAt(40);
    EXPECT_EQ(user()->m_diamond, 60);
    EXPECT_EQ(user()->m_strength, 5);
}

TEST_F(HubFlow, BuildingsOpenTheirDialogsAndCloseTheSettingsMenu) {
    ASSERT_NE(enterHub(), nullptr);
    harness().stepSeconds(1.0f);
    // Open the settings menu first: a building tap closes it.
    harness().tap(worldOf(m_hub->m_settingsButton));
    harness().stepSeconds(1.2f);
    // The menu has to be open here, or the check that a building closes it would prove nothing.
    // The first building finds it open; the later ones check that it stays closed.
    ASSERT_TRUE(m_hub->m_menuItems[0]->isVisible());

    struct Case {
        int tag;
        int dialog;
        const char* sound;
    };
    const Case cases[] = {{MainScene::TAG_HOME, 40000, "sound/voice/20.ogg"}, {MainScene::TAG_SHOP, 30003, "sound/2.ogg"},
                          {MainScene::TAG_HONOR, 30004, "sound/41.ogg"},     {MainScene::TAG_CAVE, 30013, "sound/62.ogg"},
                          {MainScene::TAG_TASK, 30014, "sound/voice/20.ogg"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dialog);
        // Home and task share one voice file, so each round counts from what has already been
        // played and expects exactly one more.
        const int sounds = effectsPlayed(c.sound);
        // The handler is called with the building's tag, which leaves out the hit test; the next
        // test covers a real tap.
        m_hub->onMianHander(c.tag);
        EXPECT_EQ(opened(c.dialog).size(), 1u);
        EXPECT_EQ(effectsPlayed(c.sound), sounds + 1);
        EXPECT_FALSE(m_hub->m_settingsButton->isSelected());
        harness().stepSeconds(0.2f);
        EXPECT_FALSE(m_hub->m_menuItems[0]->isVisible()) << "the menu closed first";
    }

    // The training ground draws stage 0, 1 or 2, never the tutorial, and keeps it on the blackboard.
    std::vector<int> stages;
    // The stage is drawn at random, so the test needs enough draws to see each one. If the three
    // are equally likely, the chance that 30 draws miss one of them is about 3 * (2/3)^30, or 1 in
    // 64000.
    for (int i = 0; i < 30; ++i) {
        m_hub->onMianHander(MainScene::TAG_TRAINING);
        const Opened board = opened(20003).back();
        EXPECT_EQ(board.param1, 1);
        EXPECT_EQ(board.showType, 1);
        // The stage goes to the dialog and is stored in ZelqData as well. Both must hold the same
        // draw, otherwise the run could load another stage than the one shown.
        EXPECT_EQ(board.param2, ZelqData::getInstance()->getCurrentStage());
        stages.push_back(board.param2);
    }
    for (int stage : {GameStageLoader::STAGE_DEFAULT, GameStageLoader::STAGE_CAVE, GameStageLoader::STAGE_FOREST})
        EXPECT_NE(std::count(stages.begin(), stages.end(), stage), 0) << stage;
    EXPECT_EQ(std::count(stages.begin(), stages.end(), GameStageLoader::STAGE_TUTORIAL), 0);
}

TEST_F(HubFlow, ATapOnABuildingOrItsCaptionOpensIt) {
    ASSERT_NE(enterHub(), nullptr);
    harness().stepSeconds(1.0f);
    ArmaturePlayer* shop = nullptr;
    // The content layer holds several armatures, so the shop is picked out by its type and its
    // node name.
    for (Node* child : m_hub->m_contentLayer->getChildren())
        if (auto* armature = dynamic_cast<ArmaturePlayer*>(child); armature && armature->getName() == "fangwu_3")
            shop = armature;
    ASSERT_NE(shop, nullptr);
    harness().tap(shop->getParent()->convertToWorldSpace(shop->getPosition()));
    EXPECT_EQ(opened(30003).size(), 1u);
}

TEST_F(HubFlow, TheBackKeyQuitsAtOnce) {
    auto* host = dynamic_cast<DesktopJavaHost*>(JaveNativeInterface::getInstance()->getHost());
    if (!host) GTEST_SKIP() << "not the desktop host";
    const size_t before = host->getCalls().size();
    ASSERT_NE(enterHub(), nullptr);
    harness().backKey();
    std::vector<DesktopJavaHost::Call> calls = host->getCalls();
    // The host may already have recorded calls before the hub opened. The larger count shows that
    // a new one was added, and it also keeps calls.back() from reading an empty list.
    ASSERT_GT(calls.size(), before);
    EXPECT_EQ(calls.back().name, "exitGame");
}

TEST_F(HubFlow, TheMessagePollAndBadgeRunOnTheirFrames) {
    user()->m_messageList = "[{\"id\":1},{\"id\":2}]";
    ASSERT_NE(enterHub(), nullptr);
    // The hub updates from the frame its interface is built; it has counted a few frames already.
    const int counted = m_hub->m_frameCounter;
    // Steps to the next multiple of 60, where the badge is refreshed: from 7 that takes 53 frames.
    // From an exact multiple it takes a full 60, so there is at least one refresh.
    harness().step(60 - counted % 60);
    EXPECT_TRUE(m_hub->m_messageBadge->m_dot->isVisible());
    EXPECT_EQ(m_hub->m_messageBadge->m_label->getString(), "2");

    // Four lists that hold no messages: no text, an empty array, text that does not parse, and an
    // object where an array belongs. The dot was visible before, so the first round must really
    // hide it.
    for (const char* list : {"", "[]", "not json", "{\"id\":1}"}) {
        SCOPED_TRACE(list);
        user()->m_messageList = list;
        harness().step(60);
        EXPECT_FALSE(m_hub->m_messageBadge->m_dot->isVisible());
    }

    const size_t polls = m_recorder->count("1030");
    // Stops one frame short: from 300 this steps 6899 frames and leaves the counter at 7199. One
    // more frame then has to send the poll and set the counter back to 0.
    harness().step(7200 - m_hub->m_frameCounter - 1);
    EXPECT_EQ(m_recorder->count("1030"), polls) << "not before the 7200th frame";
    harness().step(1);
    ASSERT_EQ(m_recorder->count("1030"), polls + 1);
    EXPECT_EQ(m_recorder->of("1030").back().param1, 0);
    EXPECT_EQ(m_hub->m_frameCounter, 0);
}

TEST_F(HubFlow, TheRewardDisplayShowsWhatItIsGivenAndGrantsNothing) {
    ASSERT_NE(enterHub(), nullptr);
    const int gold = user()->m_gold;
    struct Case {
        const char* json;
        std::map<std::string, float> labelX;  // label text -> x
    };
    const std::string coin = language("coin");
    const std::string diamond = language("diamond");
    // The name is taken from the prop table and the words for coin and diamond from the language
    // table, so a changed text does not break the layout checks.
    const std::string egg = PropModel(5002).name();
    // One entry stands at 640; two stand 120 to either side of it, at 520 and 760, with gold
    // before the prop. A gold of 0 still gets its label, because presence counts and not the
    // amount, while null and an empty array count as absent.
    const std::vector<Case> cases = {
        {"{\"prop\":{\"id\":5002,\"num\":3},\"gold\":200}", {{egg + "x3", 760}, {coin + "x200", 520}}},
        {"{\"gold\":0}", {{coin + "x0", 640}}},
        {"{\"diamond\":5,\"prop\":[],\"gold\":null}", {{diamond + "x5", 640}}},
        {"{}", {}},
        {"not json", {}},
        {"{\"gold\":\"lots\",\"prop\":{\"num\":2}}", {}},  // wrong types count as missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        PropShowDlg* dialog = openReward(c.json);
        ASSERT_NE(dialog, nullptr);
        std::map<std::string, Vec2> labels = rewardLabels(dialog);
        // An equal size rules out extra labels, so the loop below only has to find the expected
        // ones. The title is not among them, since the empty reward expects no labels and still
        // has a title.
        ASSERT_EQ(labels.size(), c.labelX.size());
        for (const auto& [text, x] : c.labelX) {
            ASSERT_EQ(labels.count(text), 1u) << text;
            EXPECT_FLOAT_EQ(labels[text].x, x);
            EXPECT_FLOAT_EQ(labels[text].y, 240);
        }
        EXPECT_NE(dialog->m_inner->getChildByTag(PropShowDlg::TITLE_TAG), nullptr);
        dialog->onClose();
        harness().stepSeconds(0.2f);
    }
    // Compared once after the whole table: showing gold in this view must not add it to the
    // profile.
    EXPECT_EQ(user()->m_gold, gold);
    EXPECT_TRUE(rewardDialogs().empty());
}

TEST_F(HubFlow, TheRewardDisplayClosesOnceAndTellsTheRunHud) {
    ASSERT_NE(enterHub(), nullptr);
    int heard = 0;
    NotificationCenter::getInstance()->addObserver(this, [&heard](Ref*) { ++heard; }, "41007");
    int called = 0;
    EventData* data = EventData::create();
    data->m_dialogId = PropShowDlg::DIALOG_ID;
    data->m_parent = m_scene;
    data->m_json = "{\"gold\":10}";
    // Asks for the "41007" notification when the dialog closes. The callback set below is a
    // separate channel, and closing has to use each of them once.
    data->m_param2 = PropShowDlg::NOTIFY_ON_CLOSE;
    data->m_callFunc = [&called](Ref*) { ++called; };
    ASSERT_NE(DialogManager::getInstance()->createDialog(data), nullptr);
    harness().step();
    harness().tap(Vec2(100, 100));  // during the opening animation
    // The dialog is already closing when this second tap arrives. Running the close again would
    // raise both counters to 2.
    harness().tap(Vec2(100, 100));
    harness().stepSeconds(1.0f);
    // The observer writes to a local variable by reference, so it has to be gone before this
    // function returns.
    NotificationCenter::getInstance()->removeAllObservers(this);
    EXPECT_EQ(heard, 1);
    EXPECT_EQ(called, 1);
    EXPECT_TRUE(rewardDialogs().empty());
}

TEST_F(HubFlow, TheHonourRewardIsGrantedOncePerPlace) {
    ASSERT_NE(enterHub(), nullptr);
    GamePropsData* props = user()->m_props;
    ASSERT_NE(props, nullptr);
    user()->m_rank = 1;
    user()->m_rankCountdown = 3600;
    const int gold = user()->m_gold;
    const int diamond = user()->m_diamond;
    // The player may own props already, so the counts are taken before the grant and the checks
    // look at the difference.
    const int egg = props->getNumById(5001);
    const int magnets = props->getNumById(5002);
    const int shields = props->getNumById(5005);
    const std::string reward =
        "{\"gold\":20000,\"diamond\":100,\"prop1\":{\"id\":5001,\"nums\":3},\"prop2\":{\"id\":5002,\"nums\":3},"
        "\"prop3\":{\"id\":5005,\"nums\":3}}";
    int claims = 0;
    NotificationCenter::getInstance()->addObserver(this, [&claims](Ref*) { ++claims; }, "1014");

    PropShowDlg* first = openReward(reward, PropShowDlg::HONOUR_REWARD_VIEW);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->m_granted);
    EXPECT_EQ(user()->m_gold, gold + 20000);
    EXPECT_EQ(user()->m_diamond, diamond + 100);
    EXPECT_EQ(props->getNumById(5001), egg) << "the lucky egg opens into other props";
    // The reward gives 3 of 5002 and 3 of 5005, and each of the 3 eggs adds one prop of either
    // kind. Which kind is left to chance, so only the sum is fixed: two magnets and one shield
    // from the eggs make 5 + 4 = 9.
    EXPECT_EQ(props->getNumById(5002) + props->getNumById(5005), magnets + shields + 3 + 3 + 3);
    EXPECT_EQ(user()->m_rank, 0) << "the place is spent when granted";
    Node* title = first->m_inner->getChildByTag(PropShowDlg::TITLE_TAG);
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->getPosition(), Vec2(640, 600));
    first->onClose();
    harness().stepSeconds(0.5f);

    // The server never confirmed (offline) and gives the place back at the next login: the claim
    // stays made on this device, even across a restart.
    freshProfile();
    user()->m_rank = 1;
    // Ten seconds less than at the first claim, so the stored claim has to be recognised without
    // the countdown being exactly equal.
    user()->m_rankCountdown = 3590;
    const int goldAfter = user()->m_gold;
    PropShowDlg* again = openReward(reward, PropShowDlg::HONOUR_REWARD_VIEW);
    ASSERT_NE(again, nullptr);
    EXPECT_FALSE(again->m_granted);
    EXPECT_EQ(user()->m_gold, goldAfter);
    NotificationCenter::getInstance()->removeAllObservers(this);
    // The second opening grants nothing and still reports the claim, which is how a server that
    // missed the first report learns that the place is used up.
    EXPECT_EQ(claims, 2) << "the claim is told to the server each time";
}

TEST_F(HubFlow, TheHonourViewGrantsByPlace) {
    ASSERT_NE(enterHub(), nullptr);
    GamePropsData* props = user()->m_props;
    const std::string reward =
        "{\"gold\":100,\"diamond\":-5,\"prop1\":{\"id\":5002,\"nums\":2},\"prop2\":{\"id\":5005,\"nums\":\"9\"}}";
    struct Case {
        int place;
        int magnets;  // 5002 granted
        int labels;
    };
    // Gold and diamond are drawn for every place in the table, which makes two labels at places 0
    // and 7. Place 3 adds prop1 and place 2 adds both props. The negative diamond row keeps its
    // label although it changes nothing.
    const Case cases[] = {{0, 0, 2}, {3, 2, 3}, {7, 0, 2}, {2, 2, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.place);
        // A claim kept from the previous place must not decide the next one, so the stored value
        // is overwritten before each round.
        engine::KeyValueStore::getInstance()->setStringForKey(PropShowDlg::HONOUR_CLAIM_KEY, "");
        user()->m_rank = c.place;
        // The amounts are read again in each round because the earlier places have already added
        // to the same profile.
        const int gold = user()->m_gold;
        const int diamond = user()->m_diamond;
        const int magnets = props->getNumById(5002);
        PropShowDlg* dialog = openReward(reward, PropShowDlg::HONOUR_REWARD_VIEW);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(user()->m_gold, gold + 100);
        EXPECT_EQ(user()->m_diamond, diamond) << "a reward row never takes diamonds";
        EXPECT_EQ(props->getNumById(5002), magnets + c.magnets);
        EXPECT_EQ(rewardLabels(dialog).size(), static_cast<size_t>(c.labels));
        dialog->onClose();
        harness().stepSeconds(0.2f);
    }
}

TEST_F(HubFlow, ANewPlayerSeesTheOpeningAndGoesOnToTheTutorial) {
    const auto files = ArmatureDataManager::packageFiles("kaichang/kaichang");
    // SetUp does not load the opening's armature, as the other tests have no use for it. It has to
    // be there before enterHub builds the opening.
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(files.image, files.sheet, files.skeleton));
    ZelqData* data = ZelqData::getInstance();
    // Replaces the value from SetUp and must come before enterHub, where the choice between the
    // opening and the hub is made.
    data->setNativeInteger(StoreKey::IS_NEW, StoreKey::IS_NEW_NOT_PLAYED);
    ASSERT_NE(enterHub(), nullptr);
    // The hub goes when the loading scene replaces it; the test looks at it once more after that.
    RefPtr<MainScene> hub(m_hub);
    ASSERT_NE(m_hub->getChildByTag(MainScene::KAICHANG_LAYER_TAG), nullptr);
    EXPECT_EQ(m_hub->m_sceneUI, nullptr) << "no hub behind the opening";
    ASSERT_NE(m_hub->m_kaichang, nullptr);
    EXPECT_EQ(m_hub->m_kaichang->getAnimation()->getCurrentMovementID(), "kaichang_1");

    // A press jumps to the next scene at once, and that scene's voice still plays.
    harness().tap(Vec2(640, 360));
    EXPECT_EQ(m_hub->m_kaichang->getAnimation()->getCurrentMovementID(), "kaichang_2");
    // The voice is given two frames to start, so a jump that cut it off with the previous scene
    // would be noticed below.
    harness().step(2);
    EXPECT_GE(effectsPlayed("kaichang/kaichang_2.ogg"), 1);

    // The remaining scenes play out by themselves; the sixth ends in the tutorial's loading.
    for (int i = 0; i < 90 && m_hub->getChildByTag(MainScene::KAICHANG_LAYER_TAG); ++i) harness().stepSeconds(1.0f);
    // The loop above also ends after 90 s, so this check tells an opening that finished from one
    // that got stuck.
    EXPECT_EQ(m_hub->getChildByTag(MainScene::KAICHANG_LAYER_TAG), nullptr);
    // Stored by the time the opening ends, so the next start leads to the hub and not through the
    // opening again.
    EXPECT_EQ(data->getNativeInteger(StoreKey::IS_NEW, 0), StoreKey::IS_NEW_PLAYED);
    EXPECT_EQ(data->getCurrentStage(), 3);
    EXPECT_EQ(data->getLoadingTag(), 1);
    EXPECT_EQ(data->getCurrentPet(), 8);
    EXPECT_FALSE(user()->m_isNewUser);
    EXPECT_EQ(SceneManager::getInstance()->m_curTag, SceneManager::TAG_LOADING);
    // One more second lets the scene change run its course while the RefPtr still holds the old
    // hub.
    harness().stepSeconds(1.0f);
}

TEST_F(HubFlow, TheSoundSwitchesAreStoredAndAnUnsetMusicSwitchResumesNothing) {
    ASSERT_NE(enterHub(), nullptr);
    auto* backend = dynamic_cast<RecordingAudioBackend*>(AudioEngine::getInstance()->getBackend());
    ASSERT_NE(backend, nullptr);
    EXPECT_TRUE(m_hub->m_musicToggle->isSelected()) << "a switch never stored shows on";
    EXPECT_TRUE(m_hub->m_effectToggle->isSelected());
    // The same missing value is read in two ways: the toggle shows it as on, while a resume
    // request needs a stored "on" and does nothing without it.
    const size_t resumed = backend->callsOf(AudioCall::Kind::ResumeMusic).size();
    NotificationCenter::getInstance()->postNotification("JNI_RESUME_MUSIC");
    EXPECT_EQ(backend->callsOf(AudioCall::Kind::ResumeMusic).size(), resumed);

    m_hub->onVolCallBack(false);
    // The fallback is true, the opposite of what is expected, so only a value that was really
    // stored can make this pass.
    EXPECT_FALSE(KeyValueStore::getInstance()->getBoolForKey(StoreKey::MUSICSWITCH, true));
    EXPECT_FALSE(m_hub->m_musicToggle->isSelected());
    m_hub->onVolCallBack(true);
    NotificationCenter::getInstance()->postNotification("JNI_RESUME_MUSIC");
    // Two resumes are expected: one from switching the music on, one from the notification, which
    // now finds a stored "on".
    EXPECT_EQ(backend->callsOf(AudioCall::Kind::ResumeMusic).size(), resumed + 2);

    m_hub->onEffCallBack(false);
    EXPECT_FALSE(KeyValueStore::getInstance()->getBoolForKey(StoreKey::EFFECTSWITCH, true));
    // Switching effects off also pauses those already sounding, once, and does not merely block
    // new ones.
    EXPECT_EQ(backend->callsOf(AudioCall::Kind::PauseAllEffects).size(), 1u);
    const int sounds = effectsPlayed("sound/2.ogg");
    m_hub->onMianHander(MainScene::TAG_SHOP);
    EXPECT_EQ(effectsPlayed("sound/2.ogg"), sounds) << "effects stay silent while switched off";
}
