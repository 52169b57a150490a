// A launch from the logo to the hub against korvel-server, and the loading screen's run path.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "Base/ArmatureEventData.h"
#include "Base/Button.h"
#include "Base/ConfigTableName.h"
#include "Base/LoadingScene.h"
#include "Base/PetModel.h"
#include "Base/StoreKey.h"
#include "Base/ZelqLogoScene.h"
#include "ServerClientFixture.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/ProgressTimer.h"

using namespace engine;

namespace {

// Looks through the scene's direct children only and gives null for a missing scene or layer, so
// it can be polled while scenes are still changing.
LoadingScene* loadingOn(Scene* scene) {
    if (!scene) return nullptr;
    for (Node* child : scene->getChildren())
        if (auto* layer = dynamic_cast<LoadingScene*>(child)) return layer;
    return nullptr;
}

// A null node gives an empty list, so the result of loadingOn can be passed straight in before the
// loading screen exists. Only direct children count.
std::vector<Button*> buttonsOn(Node* node) {
    std::vector<Button*> out;
    if (!node) return out;
    for (Node* child : node->getChildren())
        if (auto* button = dynamic_cast<Button*>(child)) out.push_back(button);
    return out;
}

Json::Value stored(const std::string& key) {
    return https_test::parse(KeyValueStore::getInstance()->getStringForKey(key, ""));
}

// Makes changeScene build the real screens for these two tags. The registration is static and
// outlives a test, so both fixtures set the tags back to null in TearDown.
void registerScreens() {
    SceneManager::registerScene(SceneManager::TAG_LOGO, &ZelqLogoScene::createScene);
    SceneManager::registerScene(SceneManager::TAG_LOADING, &LoadingScene::createScene);
}

// Watches a launch from both ends: m_requests records what the client posts, and m_commands
// records what the server was asked and how it answered. The base class adds m_recorder for the
// answers. Tests compare these to show which requests went out, in which order and with what
// content.
class Startup : public server_client::KorvelServerTest {
protected:
    void SetUp() override {
        // The base comes first because it creates m_server, whose service gets the observer below.
        KorvelServerTest::SetUp();
        registerScreens();
        m_server->service().setObserver([this](const std::string& command, const Json::Value& members, int code) {
            // The observer shares this lock with commands(), so a test can read the list while the
            // server is still adding to it.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_commands.push_back({command, members, code});
        });
        m_requests = std::make_unique<https_test::Recorder>(std::vector<std::string>{"1001", "1004", "1012", "1016", "1022"});
        // The launch starts with the QQ flag on, as the blackboard does.
        ZelqData::getInstance()->setIsLoginbyQQ(true);
    }
    void TearDown() override {
        // The recorder and the scene registrations go before the base takes down the environment
        // they were set up in.
        m_requests.reset();
        SceneManager::registerScene(SceneManager::TAG_LOGO, nullptr);
        SceneManager::registerScene(SceneManager::TAG_LOADING, nullptr);
        KorvelServerTest::TearDown();
    }

    // One request as the server saw it: its name, the members sent with it and the result code,
    // which is 1 for a successful login.
    struct Command {
        std::string name;
        Json::Value members;
        int code;
    };
    // Returns copies in order of arrival, so a test can index them without the lock: entry 1 of
    // "login" is the second login.
    std::vector<Command> commands(const std::string& name) {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Command> out;
        for (const Command& c : m_commands)
            if (c.name == name) out.push_back(c);
        return out;
    }
    int tag() { return SceneManager::getInstance()->m_curTag; }

    // Logo, then the loading screen up to its login choice.
    void launchToLoginChoice() {
        SceneManager::getInstance()->changeScene(SceneManager::TAG_LOGO);
        ASSERT_EQ(tag(), SceneManager::TAG_LOGO);
        // Two waits are needed, since the tag changes before the login choice is offered. The
        // choice counts as ready once the layer has exactly two buttons.
        ASSERT_TRUE(pump([&] { return tag() == SceneManager::TAG_LOADING; }));
        ASSERT_TRUE(pump([&] { return buttonsOn(loadingOn(SceneManager::getInstance()->m_curScene)).size() == 2; }));
    }
    // Taps the guest button and waits for the hub.
    void loginAsGuest() {
        LoadingScene* loading = loadingOn(SceneManager::getInstance()->m_curScene);
        ASSERT_NE(loading, nullptr);
        // The tap goes to a fixed position, so moving the guest button means changing these
        // coordinates too.
        harness().tap(Vec2(487, 132));
        ASSERT_TRUE(pump([&] { return tag() == SceneManager::TAG_MAIN; }));
        // The list requests go out with the hub; let their replies land.
        ASSERT_TRUE(pump([&] { return m_recorder->count("1012") >= 3; }));
    }

    // Held by pointer so that it can be created after the base SetUp and dropped before the base
    // TearDown.
    std::unique_ptr<https_test::Recorder> m_requests;

private:
    std::mutex m_mutex;
    std::vector<Command> m_commands;
};

TEST_F(Startup, FirstLaunchGoesFromLogoToHubAsNewGuest) {
    // Stored before the launch because the login starts the stamina clock from it. The last checks
    // of this test look for these 120 seconds.
    ZelqData::getInstance()->setNativeInteger(StoreKey::COUNTTIME, 120);
    launchToLoginChoice();
    // Counts launches of the day: 1 here, 2 after the second launch in the next test.
    EXPECT_EQ(ZelqData::getInstance()->getNativeInteger(StoreKey::LOGIN_TIME_TODAY), 1);
    EXPECT_EQ(ZelqData::getInstance()->getLoadingTag(), 0);

    // First records written before the preload.
    EXPECT_EQ(stored(StoreKey::task(0))["state"].asInt(), 1);
    EXPECT_EQ(stored(StoreKey::task(1))["state"].asInt(), 0);
    EXPECT_EQ(stored(StoreKey::task(40))["state"].asInt(), -1);
    EXPECT_TRUE(stored(StoreKey::role(1))["isHave"].asBool());
    EXPECT_FALSE(stored(StoreKey::role(5))["isHave"].asBool());

    // The configuration check sent the empty version and the tables came down.
    ASSERT_EQ(m_requests->count("1001"), 1u);
    EXPECT_EQ(m_requests->of("1001")[0].param1, 0);
    EXPECT_EQ(m_recorder->count("1002"), 1u);
    EXPECT_EQ(m_recorder->count("1003"), 1u);
    EXPECT_GT(ZelqData::getInstance()->getNativeInteger(StoreKey::VERSION), 0);
    for (const std::string& name : ConfigTableName::configNames())
        EXPECT_FALSE(KeyValueStore::getInstance()->getStringForKey(name, "").empty()) << name;

    // The bar is hidden at the login choice, and no spinner is up.
    LoadingScene* loading = loadingOn(SceneManager::getInstance()->m_curScene);
    // On the start-up path the bar exists and is merely hidden. On the tip screen of the run path
    // it is null.
    ASSERT_NE(loading->m_progress, nullptr);
    EXPECT_FALSE(loading->m_progress->isVisible());
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);

    // Read before the login so that it is a lower bound for the moment the stamina clock starts.
    const double loginAt = Clock::unixTime();
    loginAsGuest();
    ASSERT_EQ(m_requests->count("1004"), 1u);
    // The parameter is the kind of login: 2 for a guest without a stored profile, 1 for a stored
    // guest, 3 for a QQ account.
    EXPECT_EQ(m_requests->of("1004")[0].param1, 2);
    // SetUp turned the flag on, so the guest login itself must have cleared it.
    EXPECT_FALSE(ZelqData::getInstance()->getIsLoginbyQQ());
    EXPECT_EQ(m_requests->count("1022"), 0u);

    // Chapters 1-3, each "1016" before its "1012".
    std::vector<int> chapters;
    for (const https_test::Heard& heard : m_requests->of("1016")) chapters.push_back(heard.param1);
    EXPECT_EQ(chapters, (std::vector<int>{1, 2, 3}));
    std::vector<std::string> order;
    // The names are kept in the order of posting across commands, which shows the interleaving
    // that the chapter numbers alone cannot.
    for (const std::string& name : m_requests->names())
        if (name == "1016" || name == "1012") order.push_back(name);
    EXPECT_EQ(order, (std::vector<std::string>{"1016", "1012", "1016", "1012", "1016", "1012"}));
    EXPECT_TRUE(refused().empty());

    // Stamina clock from the stored 120 s.
    const unsigned tili = ZelqData::getInstance()->getTiliTime();
    // With a login at 1000.7 the cut-off second is 1000, so the clock must lie between 1120 and
    // 1181. The extra second covers rounding, and the 60 leave room for a slow login.
    EXPECT_GE(tili, static_cast<unsigned>(loginAt) + 120);
    EXPECT_LE(tili, static_cast<unsigned>(loginAt) + 121 + 60);
}

TEST_F(Startup, SecondLaunchLogsInAsTheStoredGuestWithoutTableDownload) {
    launchToLoginChoice();
    loginAsGuest();
    // Copied now, because freshProfile() below replaces the profile these values are compared
    // with.
    const std::string uid = user()->m_uid;
    const std::string password = user()->m_password;
    ASSERT_FALSE(uid.empty());

    // A new process: the profile is read back from the store.
    freshProfile();
    ASSERT_FALSE(user()->m_isNewUser);
    // The first guest login cleared the flag, while a new process starts with it on.
    ZelqData::getInstance()->setIsLoginbyQQ(true);
    // Both client-side recorders start again, so their counts concern the second launch only. The
    // server-side list is not cleared, which is why two logins are expected below and the second
    // is entry 1.
    m_requests->clear();
    m_recorder->clear();
    launchToLoginChoice();
    EXPECT_EQ(ZelqData::getInstance()->getNativeInteger(StoreKey::LOGIN_TIME_TODAY), 2);
    EXPECT_EQ(m_recorder->count("1002"), 0u);
    // The check completes without "1002", because the version stored by the first launch still
    // matches the server's.
    EXPECT_EQ(m_recorder->count("1003"), 1u);
    loginAsGuest();

    ASSERT_EQ(m_requests->count("1004"), 1u);
    EXPECT_EQ(m_requests->of("1004")[0].param1, 1);
    std::vector<Command> logins = commands("login");
    ASSERT_EQ(logins.size(), 2u);
    // The uid is sent as a number and turned back into text for the comparison with the profile.
    EXPECT_EQ(std::to_string(logins[1].members["uid"].asInt()), uid);
    EXPECT_EQ(logins[1].members["password"].asString(), password);
    EXPECT_EQ(logins[1].code, 1);
    EXPECT_EQ(user()->m_uid, uid);
}

TEST_F(Startup, StoredQQAccountLogsInAtOnceAndFetchesTheAvatarFirst) {
    ZelqData* zelq = ZelqData::getInstance();
    zelq->setNativeString(StoreKey::USER_QQ_OPENID, "OPENID42");
    zelq->setNativeString(StoreKey::USER_QQ_NAME, "Lan");
    zelq->setNativeString(StoreKey::USER_QQ_URL, "offline://avatar/head.png");
    // Starts the logo directly, because a stored account skips the login choice that
    // launchToLoginChoice() waits for.
    SceneManager::getInstance()->changeScene(SceneManager::TAG_LOGO);
    ASSERT_TRUE(pump([&] { return m_requests->count("1022") == 1; }));

    EXPECT_TRUE(buttonsOn(loadingOn(SceneManager::getInstance()->m_curScene)).empty());
    ASSERT_EQ(m_requests->count("1004"), 1u);
    EXPECT_EQ(m_requests->of("1004")[0].param1, 3);
    // The three stored values travel in the login's JSON as openid, qqname and figureurl_qq.
    const Json::Value sent = https_test::parse(m_requests->of("1004")[0].json);
    EXPECT_EQ(sent["openid"].asString(), "OPENID42");
    EXPECT_EQ(sent["qqname"].asString(), "Lan");
    EXPECT_EQ(sent["figureurl_qq"].asString(), "offline://avatar/head.png");
    EXPECT_EQ(zelq->getNativeInteger(StoreKey::LOGIN_TYPE), StoreKey::LOGIN_TYPE_QQ);
    EXPECT_EQ(m_requests->of("1022")[0].json, "offline://avatar/head.png");

    // The avatar host is unreachable: "1023" reports failure and the player stays on the loading screen.
    ASSERT_TRUE(pump([&] { return m_recorder->count("1023") == 1; }));
    // Two further frames give a wrong change to the hub the chance to happen before the checks
    // that it did not.
    harness().step(2);
    EXPECT_EQ(tag(), SceneManager::TAG_LOADING);
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
    // The list requests go out with the hub, so none may have been sent while the player is held
    // here.
    EXPECT_EQ(m_requests->count("1016"), 0u);
}

TEST_F(Startup, JavaChannelAnswerForcesGuestLoginEvenWithStoredQQ) {
    ZelqData::getInstance()->setNativeString(StoreKey::USER_QQ_OPENID, "OPENID42");
    for (const char* answer : {"1", "2"}) {
        ::setenv("KORVEL_MORE_GAME", answer, 1);
        // Cleared in each round, so that the counts of one answer do not carry over to the next.
        m_requests->clear();
        SceneManager::getInstance()->changeScene(SceneManager::TAG_LOGO);
        ASSERT_TRUE(pump([&] { return tag() == SceneManager::TAG_MAIN; })) << answer;
        ASSERT_EQ(m_requests->count("1004"), 1u) << answer;
        // Only the QQ kind is ruled out. Both kinds of guest login, 1 and 2, are accepted in
        // either round.
        EXPECT_NE(m_requests->of("1004")[0].param1, 3) << answer;
        EXPECT_FALSE(ZelqData::getInstance()->getIsLoginbyQQ());
        EXPECT_EQ(m_requests->count("1022"), 0u);
        // Lets the change to the hub play out before the next round starts the logo again.
        harness().stepSeconds(0.6f);
    }
    ::unsetenv("KORVEL_MORE_GAME");
}

TEST_F(Startup, ServerDownShowsTheDelayBoxWhoseButtonRetriesOnceTheServerIsUp) {
    // The server is down at launch: its address answers nothing.
    const std::string downUrl = m_server->url();
    // The HTTP client goes before the server it talks to. The address had to be copied earlier,
    // since m_server is null after the reset.
    engine::HttpClient::destroyInstance();
    m_server.reset();
    https()->m_baseUrl = downUrl;
    // Without a written return type both returns must have the same type, hence the cast on
    // nullptr.
    auto delayBox = [] {
        for (Node* child : SceneManager::getInstance()->m_curScene->getChildren())
            if (auto* box = dynamic_cast<CommonDialog*>(child)) return box;
        return static_cast<CommonDialog*>(nullptr);
    };
    SceneManager::getInstance()->changeScene(SceneManager::TAG_LOGO);
    ASSERT_TRUE(pump([&] { return tag() == SceneManager::TAG_LOADING && delayBox() != nullptr; }));
    // Until the configuration check succeeds, the login choice is not offered.
    EXPECT_TRUE(buttonsOn(loadingOn(SceneManager::getInstance()->m_curScene)).empty());

    startServer();  // up again (on a new port, which the client is told)
    tapOnlyButton(delayBox());
    ASSERT_TRUE(pump([&] { return buttonsOn(loadingOn(SceneManager::getInstance()->m_curScene)).size() == 2; }));
    // One check at launch and one from the box's button. They are counted on the client's side, so
    // the attempt that reached no server is included.
    EXPECT_EQ(m_requests->count("1001"), 2u);
    loginAsGuest();
    EXPECT_EQ(m_requests->count("1004"), 1u);
    EXPECT_EQ(tag(), SceneManager::TAG_MAIN);
}

// The real program, headless, against the server: a guest-only channel logs in without input.
TEST_F(Startup, HeadlessProgramLogsInAsGuestAndReachesTheHub) {
    // mkdtemp writes the final name into this array, so it must be writable. dir points into it
    // and is valid only as long as it is.
    char pattern[] = "/tmp/korvel-exe-XXXXXX";
    const char* dir = ::mkdtemp(pattern);
    ASSERT_NE(dir, nullptr);
    // The program gets an empty data directory of its own, so it starts without a profile, and 900
    // frames bound its run. Error output is merged in because the pipe reads standard output only.
    const std::string command = "env KORVEL_RENDERER=null KORVEL_AUDIO=null KORVEL_MORE_GAME=1 KORVEL_DATA='" +
                                std::string(dir) + "' KORVEL_SERVER='" + m_server->url() + "' KORVEL_RESOURCES='" +
                                https_test::resourcesDir() + "' '" + KORVEL_EXECUTABLE + "' --frames 900 2>&1";
    std::string output;
    // Stays at -1 if the pipe cannot be opened, so the status check below fails instead of passing
    // by default.
    int status = -1;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof(buffer), pipe)) output += buffer;
        // Waits for the program to end and returns its wait status, which is 0 for a normal exit
        // with code 0. The loop above has read the output to its end first.
        status = ::pclose(pipe);
    }
    // With an error code the removal does not throw. It happens before the checks, so the
    // directory is removed even when an ASSERT ends the test.
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
    EXPECT_EQ(status, 0) << output;
    // Configuration check, guest registration, then the hub's list requests.
    ASSERT_EQ(commands("checkDataVersion").size(), 1u) << output;
    // The program runs in another process, out of reach of this test's recorders, so its steps are
    // read from what the server observed.
    ASSERT_EQ(commands("login").size(), 1u) << output;
    EXPECT_EQ(commands("login")[0].code, 1);
    EXPECT_EQ(commands("matchUserList").size(), 3u) << output;
    EXPECT_EQ(commands("friendScoreRank").size(), 3u) << output;
}

// ---------------------------------------------------------------- logo and loading without a server

class LoadingScreen : public https_test::ClientEnv {
protected:
    // No server is started for these tests. They hand events and notifications to the screens
    // directly, or let the requests fail.
    void SetUp() override {
        ClientEnv::SetUp();
        registerScreens();
    }
    void TearDown() override {
        SceneManager::registerScene(SceneManager::TAG_LOGO, nullptr);
        SceneManager::registerScene(SceneManager::TAG_LOADING, nullptr);
        ClientEnv::TearDown();
    }
    int tag() { return SceneManager::getInstance()->m_curTag; }
};

TEST_F(LoadingScreen, LogoHandsOverOnlyOnTheCompletedLogoMovement) {
    ZelqLogoScene* logo = ZelqLogoScene::create();
    ASSERT_NE(logo, nullptr);
    struct Case {
        int type, kind;
        const char* id;
        bool handsOver;
    };
    // Each of the first four cases differs from the last in exactly one field. The accepted case
    // must come last, because the tag stays on the loading screen once the logo has handed over.
    for (const Case& c : {Case{ArmatureEventData::EVENT_MOVEMENT, 2, "logo", false},
                          Case{ArmatureEventData::EVENT_MOVEMENT, 0, "logo", false},
                          Case{ArmatureEventData::EVENT_HEAD_MOVEMENT, 1, "logo", false},
                          Case{ArmatureEventData::EVENT_MOVEMENT, 1, "other", false},
                          Case{ArmatureEventData::EVENT_MOVEMENT, 1, "logo", true}}) {
        auto* event = new ArmatureEventData(c.type);
        event->m_movementType = c.kind;
        event->m_movementID = c.id;
        logo->playCallBack(event);
        // The event was made with new, so this gives up the reference the test holds.
        event->release();
        EXPECT_EQ(tag() == SceneManager::TAG_LOADING, c.handsOver) << c.type << " " << c.kind << " " << c.id;
    }
    logo->playCallBack(nullptr);
    // playCallBack ran six times, counting the null event, yet the launch is counted once: only
    // the accepted event gets that far.
    EXPECT_EQ(ZelqData::getInstance()->getNativeInteger(StoreKey::LOGIN_TIME_TODAY), 1);
}

TEST_F(LoadingScreen, LogoPlaysTheJingleOnlyWithEffectsOn) {
    for (bool effects : {true, false}) {
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The engine takes ownership of the backend below, so this pointer is good only until the
        // next round installs another.
        RecordingAudioBackend* audio = backend.get();
        AudioEngine::getInstance()->setBackend(std::move(backend));
        // Set before the logo scene starts, since the scene decides on the sound when it runs.
        ZelqData::getInstance()->setNativeBool(StoreKey::EFFECTSWITCH, effects);
        SceneManager::getInstance()->changeScene(SceneManager::TAG_LOGO);
        harness().step();
        bool played = false;
        for (const AudioCall& call : audio->callsOf(AudioCall::Kind::PlayEffect))
            if (call.file == "sound/logo.ogg") played = true;
        EXPECT_EQ(played, effects);
        // The hand-over does not depend on the sound.
        ASSERT_TRUE(pump([&] { return tag() == SceneManager::TAG_LOADING; })) << effects;
        // Leaves the loading screen and lets the change finish, so that the next round starts from
        // a different scene.
        SceneManager::getInstance()->changeScene(SceneManager::TAG_MAIN);
        harness().stepSeconds(0.6f);
    }
}

TEST_F(LoadingScreen, StaminaClockStartsFromTheStoredCountCappedAt300) {
    struct Case {
        int stored;
        unsigned expected;
    };
    // A count from 0 to 300 is used as it is. A larger or negative one becomes 300, so a stored
    // 500 sets the clock to now plus 300.
    for (const Case& c : {Case{120, 120u}, Case{300, 300u}, Case{500, 300u}, Case{-1, 300u}, Case{0, 0u}}) {
        ZelqData::getInstance()->setNativeInteger(StoreKey::COUNTTIME, c.stored);
        LoadingScene* loading = LoadingScene::create();
        const unsigned now = static_cast<unsigned>(Clock::unixTime());
        // Called directly, without any login before it, so only the stored count and the current
        // second decide the result.
        loading->loginOk();
        EXPECT_EQ(ZelqData::getInstance()->getTiliTime(), now + c.expected) << c.stored;
    }
}

TEST_F(LoadingScreen, FailedConfigurationCheckRetriesFromTheDelayBox) {
    // Created before the scene change, since it must already be listening when the first check is
    // posted.
    https_test::Recorder checks({"1001"});
    // Tag 0 selects the start-up path with its configuration check. Tag 1 would load a run.
    ZelqData::getInstance()->setLoadingTag(0);
    SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
    auto delayBox = [] {
        for (Node* child : SceneManager::getInstance()->m_curScene->getChildren())
            if (auto* box = dynamic_cast<CommonDialog*>(child)) return box;
        return static_cast<CommonDialog*>(nullptr);
    };
    ASSERT_TRUE(pump([&] { return delayBox() != nullptr; }));
    ASSERT_EQ(checks.count("1001"), 1u);
    EXPECT_EQ(tag(), SceneManager::TAG_LOADING);
    tapOnlyButton(delayBox());
    // A second "1001" shows that the button repeats the check. As nothing answers it, the player
    // remains on the loading screen.
    ASSERT_TRUE(pump([&] { return checks.count("1001") == 2; }));
    EXPECT_EQ(tag(), SceneManager::TAG_LOADING);
}

TEST_F(LoadingScreen, QQLoginResultIsStoredAndSentOrRefusedWhenUnusable) {
    https_test::Recorder logins({"1004"});
    LoadingScene* loading = LoadingScene::create();
    m_scene->addChild(loading);
    struct Case {
        const char* json;
        bool sent;
    };
    // The unusable results are plain text, an object without openId, and an array. The valid one
    // comes last because it stores the account, while the cases before it expect the store to hold
    // none.
    for (const Case& c : {Case{"not json", false}, Case{"{\"url\":\"u\"}", false}, Case{"[1]", false},
                          Case{"{\"openId\":\"OID\",\"url\":\"http://h/p.png\",\"nickName\":\"Nik\"}", true}}) {
        logins.clear();
        // The spinner is up before each result. A refused result must take it down, while a login
        // that was sent leaves it up.
        ZelqLoad::getInstance()->show(loading);
        EventData* data = EventData::create();
        data->m_json = c.json;
        NotificationCenter::getInstance()->postNotification("JNI_QQ_LOGIN_RESULT", data);
        EXPECT_EQ(logins.count("1004"), c.sent ? 1u : 0u) << c.json;
        EXPECT_EQ(ZelqLoad::getInstance()->m_shown, c.sent) << c.json;
        EXPECT_EQ(KeyValueStore::getInstance()->getStringForKey(StoreKey::USER_QQ_OPENID, ""), c.sent ? "OID" : "");
    }
    const Json::Value sent = https_test::parse(logins.of("1004")[0].json);
    EXPECT_EQ(logins.of("1004")[0].param1, 3);
    // The keys change on the way: openId becomes openid, url becomes figureurl_qq and nickName
    // becomes qqname.
    EXPECT_EQ(sent["openid"].asString(), "OID");
    EXPECT_EQ(sent["figureurl_qq"].asString(), "http://h/p.png");
    EXPECT_EQ(sent["qqname"].asString(), "Nik");
    EXPECT_EQ(KeyValueStore::getInstance()->getIntegerForKey(StoreKey::LOGIN_TYPE, 0), StoreKey::LOGIN_TYPE_QQ);
    // No crash on a record without EventData.
    NotificationCenter::getInstance()->postNotification("JNI_QQ_LOGIN_RESULT", nullptr);
    NotificationCenter::getInstance()->postNotification("1023", nullptr);
}

TEST_F(LoadingScreen, TipNumberNeverTwo) {
    // The tip is r + 1, except that 1 gives 3 instead of 2. Tip 3 therefore comes up for both 1
    // and 2.
    const std::vector<int> expected = {1, 3, 3, 4, 5, 6};
    for (int r = 0; r < 6; ++r) EXPECT_EQ(LoadingScene::tipNumberFor(r), expected[r]) << r;
}

// Builds the names expected for one pet, in the order the list must have them: both animation
// paths, then the riding animation if asked for.
std::vector<std::string> petGroup(int pet, int role, bool ride) {
    PetModel model(pet);
    std::vector<std::string> out = {model.getAnimationPath(pet, false), model.getAnimationPath(pet, true)};
    if (ride) out.push_back(model.getRideAnimationRes(pet, role));
    // A pet may lack one of the animations. Its empty name is dropped here, as the list under test
    // must not contain empty names.
    out.erase(std::remove(out.begin(), out.end(), std::string()), out.end());
    return out;
}

bool contains(const std::vector<std::string>& list, const std::string& name) {
    return std::find(list.begin(), list.end(), name) != list.end();
}

TEST_F(LoadingScreen, RunArmatureListFollowsStageRoleAndPet) {
    const std::string tortoise = PetModel(4).getAnimationPath(4, false);
    const std::string tortoiseRide0 = PetModel(4).getRideAnimationRes(4, 0);
    ASSERT_FALSE(tortoise.empty());

    // Stage 3 with the tiger: the tortoise is left out; the hero and role 0's mount follow the pet.
    std::vector<std::string> tutorial = LoadingScene::runArmatureList(3, 0, 1);
    EXPECT_FALSE(contains(tutorial, tortoise));
    // Thirteen names come before the pet group. If the group has three names, this takes elements
    // 13 to 15.
    std::vector<std::string> expectedHead(tutorial.begin() + 13, tutorial.begin() + 13 + petGroup(1, 0, true).size());
    EXPECT_EQ(expectedHead, petGroup(1, 0, true));
    EXPECT_TRUE(contains(tutorial, "role/man/player_1/man"));
    EXPECT_EQ(tutorial.back(), "role/pet/pig/pig");

    // Stage 0 with the tortoise: the current-pet group has no riding animation, the tortoise
    // group brings the only one.
    std::vector<std::string> meadow = LoadingScene::runArmatureList(0, 0, 4);
    // Two tortoise groups follow each other, the second with one riding animation more. With two
    // paths per group that makes 2 * 2 + 1 = 5 names.
    std::vector<std::string> pets(meadow.begin() + 13, meadow.begin() + 13 + 2 * petGroup(4, 0, false).size() + 1);
    std::vector<std::string> expectedPets = petGroup(4, 0, false);
    for (const std::string& name : petGroup(4, 0, true)) expectedPets.push_back(name);
    EXPECT_EQ(pets, expectedPets);
    EXPECT_EQ(std::count(meadow.begin(), meadow.end(), tortoiseRide0), 1);
    EXPECT_EQ(meadow.back(), "role/pet/yangtuo/yangtuo");
    // What the default stage spawns is loaded with it: pigs of its animal barriers, spike fields,
    // hanging stones.
    for (const char* spawned : {"role/pet/pig/pig", "role/barrier/dici", "role/barrier/zhangai_daoci"})
        EXPECT_TRUE(contains(meadow, spawned)) << spawned;

    // Role 4 brings four mounts in order, right after the hero.
    std::vector<std::string> forest = LoadingScene::runArmatureList(2, 4, 1);
    // The folder number is one above the role, so role 4 is player_5, just as role 0 is player_1
    // above.
    auto hero = std::find(forest.begin(), forest.end(), "role/man/player_5/man");
    // The range below starts behind the hero, so it may be formed only if the hero was found.
    ASSERT_NE(hero, forest.end());
    EXPECT_EQ(std::vector<std::string>(hero + 1, hero + 5),
              (std::vector<std::string>{"role/pet/pig/pig_nv", "role/pet/yangtuo/yangtuo_nv", "role/pet/qiuyu/qiuyu_nv",
                                        "role/pet/tiaodan/lvqiu_nv"}));
    EXPECT_EQ(forest.back(), "role/pet/pig/pig");
    // Stage 2 loads the tortoise although the current pet is another one, unlike stage 3 above.
    EXPECT_TRUE(contains(forest, tortoise));

    // Out-of-range inputs give the fixed part only, never a crash or an empty name.
    for (const std::string& name : LoadingScene::runArmatureList(9, -1, 99)) EXPECT_FALSE(name.empty());
}

TEST_F(LoadingScreen, RunTextureListByStage) {
    struct Case {
        int stage;
        size_t size;
        const char* first;
        const char* last;
    };
    // Stages 2 and 3 expect the same size, first and last name. The size and both ends are
    // compared, not the names between.
    for (const Case& c : {Case{0, 28, "texiao/petSkillsEff.png", "background/stage1/land/stage1_islandlayer.png"},
                          Case{1, 31, "role/jellyfish/jellyfish.png", "background/stage2/land/zhongjing4_3.png"},
                          Case{2, 35, "role/jellyfish/jellyfish.png", "background/stage3/water/water_bg2.png"},
                          Case{3, 35, "role/jellyfish/jellyfish.png", "background/stage3/water/water_bg2.png"}}) {
        std::vector<std::string> list = LoadingScene::runTextureList(c.stage);
        // Must stop the test on a wrong size, because front() and back() are undefined on an empty
        // list.
        ASSERT_EQ(list.size(), c.size) << c.stage;
        EXPECT_EQ(list.front(), c.first);
        EXPECT_EQ(list.back(), c.last);
    }
}

// The run path: loading tag 1 from the hub ends in the run scene, with or without a bar.
TEST_F(LoadingScreen, RunLoadingShowsTipOrVersusAndSwitchesToTheRun) {
    user()->m_roleName = "Me";
    // Slot 0 has no opponents and slot 1 has three, so a rival is found only if both slot and row
    // are decoded correctly.
    user()->m_matchLists = {"[]", "[{\"uid\":1,\"rolename\":\"a\"},{\"uid\":2,\"rolename\":\"b\"},"
                                  "{\"uid\":3,\"rolename\":\"Rival9\"}]"};
    user()->m_friendRankLists = {"{\"ranklist\":[{\"uid\":5,\"rolename\":\"x\"},{\"uid\":6,\"rolename\":\"Friend4\"}]}"};
    struct Case {
        int runType, code;
        const char* rival;  // null: the tip screen
    };
    // The code is the row times four plus the list slot. 9 is row 2 of slot 1, "Rival9", and 4 is
    // row 1 of slot 0 in the friend lists, "Friend4". 30 is row 7 of slot 2, which does not exist,
    // so the versus screen shows no rival name.
    for (const Case& c : {Case{0, 0, nullptr}, Case{1, 9, "Rival9"}, Case{2, 4, "Friend4"}, Case{1, 30, ""}}) {
        ZelqData* zelq = ZelqData::getInstance();
        zelq->setRunType(c.runType);
        zelq->setChallengeUid(c.code);
        zelq->setCurrentStage(1);
        zelq->setLoadingTag(1);
        SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
        harness().step(2);
        LoadingScene* loading = loadingOn(SceneManager::getInstance()->m_curScene);
        ASSERT_NE(loading, nullptr);
        if (!c.rival) {
            EXPECT_EQ(loading->m_progress, nullptr);
            EXPECT_NE(loading->m_tipMask, nullptr);
            // The tip shown here follows the rule that tip 2 is never chosen.
            EXPECT_NE(zelq->getLoadingIdx(), 2);
        } else {
            EXPECT_NE(loading->m_progress, nullptr);
            std::vector<std::string> names;
            // The name labels are not children of the screen itself but sit one level deeper, so
            // two levels are searched.
            for (Node* bg : loading->getChildren())
                for (Node* child : bg->getChildren())
                    if (auto* label = dynamic_cast<Label*>(child)) names.push_back(label->getString());
            std::vector<std::string> expected = {"Me"};
            // An empty rival name still means the versus screen, with the player's own name alone.
            // Null means the tip screen and was handled above.
            if (*c.rival) expected.push_back(c.rival);
            EXPECT_EQ(names, expected) << c.runType << " " << c.code;
        }
        ASSERT_TRUE(pump([&] { return tag() == SceneManager::TAG_RUN; })) << c.runType;
        if (c.rival) {
            // The bar must have reached its end by the time the run scene takes over.
            EXPECT_FLOAT_EQ(loading->m_progress->getPercentage(), 100.0f);
        }
        harness().stepSeconds(0.6f);
    }
}

}  // namespace
