// What the activity reports on its own thread reaches the game on the render thread: pause and
// music at the next frame's queue, login and payment results one frame later through a
// JavaCallbackPerform that then frees itself.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "Base/JavaCallbackPerform.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqLoad.h"
#include "JavaBridgeFlow.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/platform/KeyValueStore.h"

using namespace engine;
using bridgeflow::Post;
using bridgeflow::PostRecorder;

namespace {

// Gives the tests of this file their own suite name; the harness, the Java thread and the helpers
// come from BridgeFlow.
class JavaBridge : public bridgeflow::BridgeFlow {};

// The four notifications the bridge can post in these tests. A recorder on the whole list also
// catches a result that arrives under the wrong name, which matters where silence is expected.
const std::vector<std::string> kBridgeNames = {"JNI_RESUME_MUSIC", "JNI_PAUSE_GAME", "JNI_QQ_LOGIN_RESULT", "410014"};

}  // namespace

TEST_F(JavaBridge, NativesDeliverOnTheRenderThreadAFrameLater) {
    struct Case {
        JavaCallbackPerform::Native kind;
        std::string text;
        std::string name;
        int framesLater;  // after the first frame that drains the queue
        bool hasObject;
    };
    const Case cases[] = {
        {JavaCallbackPerform::RESUME_MUSIC, "", "JNI_RESUME_MUSIC", 0, false},
        {JavaCallbackPerform::PAUSE_GAME, "", "JNI_PAUSE_GAME", 0, false},
        {JavaCallbackPerform::LOGIN_RESULT, R"({"openId":"A1","url":"u","nickName":"n"})", "JNI_QQ_LOGIN_RESULT", 1, true},
        {JavaCallbackPerform::PAY_RESULT, "unknown", "410014", 1, true},
    };
    // The harness runs its frames on the thread of the test itself, so this is the render thread
    // the posts are compared with.
    const std::thread::id renderThread = std::this_thread::get_id();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PostRecorder recorder(kBridgeNames);
        fromJavaThread([&]() { JavaCallbackPerform::handOver(c.kind, c.text); });
        EXPECT_TRUE(recorder.posts.empty()) << "nothing is posted on the Java thread";
        // Read after the hand-over, so it is the number of the first frame that can drain the
        // queue. A pause must arrive in that frame, a payment result in first + 1.
        const unsigned long first = framesDone();
        // Three frames are more than the slowest case needs, so a second, unwanted post would show
        // up in the count below.
        harness().step(3);
        ASSERT_EQ(recorder.posts.size(), 1u);
        const Post& post = recorder.posts[0];
        EXPECT_EQ(post.name, c.name);
        EXPECT_EQ(post.thread, renderThread);
        EXPECT_NE(post.thread, m_javaThread);
        EXPECT_EQ(post.frame, first + c.framesLater);
        EXPECT_EQ(post.hasObject, c.hasObject);
    }
}

TEST_F(JavaBridge, LoginResultBecomesTheThreeIdentityMembers) {
    struct Case {
        const char* what;
        std::string text;
        std::string openId, url, nickName;
    };
    // Valid JSON, but nested 5000 arrays deep, so the reader has to give up on it. The result must
    // then be the same as for text that is no JSON at all.
    const std::string deep = std::string(5000, '[') + std::string(5000, ']');
    const Case cases[] = {
        {"full result, extra members dropped",
         R"({"openId":"OID9","url":"http://q/h.png","nickName":"小明","token":"t","ret":0})", "OID9", "http://q/h.png",
         "小明"},
        {"members of other types read as empty", R"({"openId":42,"url":null,"nickName":{"a":1}})", "", "", ""},
        {"not JSON", "openId=OID9", "", "", ""},
        {"a JSON array", R"(["openId","OID9"])", "", "", ""},
        {"nested past the reader's depth", deep, "", "", ""},
        {"empty text", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PostRecorder recorder({"JNI_QQ_LOGIN_RESULT"});
        fromJavaThread([&]() { JavaCallbackPerform::handOver(JavaCallbackPerform::LOGIN_RESULT, c.text); });
        // The first frame drains the queue and the second lets the hand-over object post.
        harness().step(2);
        ASSERT_EQ(recorder.posts.size(), 1u);
        ASSERT_TRUE(recorder.posts[0].isRecord);
        const std::string& json = recorder.posts[0].json;
        // The first line break is also the last character, so the text cannot be spread over
        // several lines.
        EXPECT_EQ(json.find('\n'), json.size() - 1) << "compact text on one line";
        const Json::Value record = Tools::getInstance()->stringToJson(json);
        // Member names come back sorted. Comparing the whole list shows that "token" and "ret"
        // were dropped and that all three members exist even when the input had none.
        EXPECT_EQ(record.getMemberNames(), (std::vector<std::string>{"nickName", "openId", "url"}));
        // Compared as JSON values, so a missing member has to be an empty string; null or the
        // number 42 would not match.
        EXPECT_EQ(record["openId"], Json::Value(c.openId));
        EXPECT_EQ(record["url"], Json::Value(c.url));
        EXPECT_EQ(record["nickName"], Json::Value(c.nickName));
    }
}

TEST_F(JavaBridge, ErrorOrCancelOnlyHidesTheSpinner) {
    for (JavaCallbackPerform::Native kind : {JavaCallbackPerform::LOGIN_RESULT, JavaCallbackPerform::PAY_RESULT}) {
        for (const char* text : {"error", "cancel"}) {
            SCOPED_TRACE(std::string(kind == JavaCallbackPerform::LOGIN_RESULT ? "login " : "pay ") + text);
            PostRecorder recorder(kBridgeNames);
            // The spinner is shown first so that hiding it is a visible effect; a login or payment
            // in progress would leave it up.
            ZelqLoad::getInstance()->show();
            fromJavaThread([&]() { JavaCallbackPerform::handOver(kind, text); });
            EXPECT_TRUE(ZelqLoad::getInstance()->m_shown) << "the Java thread touches no spinner";
            harness().step(3);
            EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
            EXPECT_TRUE(recorder.posts.empty());
            // The kind is noted even when the result is an error or a cancel and nothing is
            // posted.
            EXPECT_EQ(tag, kind == JavaCallbackPerform::LOGIN_RESULT ? "login" : "pay");
        }
    }
}

TEST_F(JavaBridge, LoginAndPayResultsInOneFrameEachKeepTheirOwnKind) {
    PostRecorder recorder(kBridgeNames);
    fromJavaThread([]() {
        JavaCallbackPerform::handOver(JavaCallbackPerform::LOGIN_RESULT, R"({"openId":"X"})");
        // The payment sits between two logins on purpose. The tag is shared, so an object that
        // read it only when posting would find the last kind, and the payment would go out as a
        // login result.
        JavaCallbackPerform::handOver(JavaCallbackPerform::PAY_RESULT, "refused");
        JavaCallbackPerform::handOver(JavaCallbackPerform::LOGIN_RESULT, R"({"openId":"Y"})");
    });
    harness().step(3);
    ASSERT_EQ(recorder.posts.size(), 3u);
    EXPECT_EQ(recorder.posts[0].name, "JNI_QQ_LOGIN_RESULT");
    EXPECT_NE(recorder.posts[0].json.find("\"X\""), std::string::npos);
    EXPECT_EQ(recorder.posts[1].name, "410014");
    EXPECT_EQ(recorder.posts[1].json, "refused");
    EXPECT_EQ(recorder.posts[2].name, "JNI_QQ_LOGIN_RESULT");
    EXPECT_NE(recorder.posts[2].json.find("\"Y\""), std::string::npos);
}

TEST_F(JavaBridge, TheHandOverPostsOnceThenLetsGoOfItselfAndItsRecord) {
    Scheduler* scheduler = Director::getInstance()->getScheduler();
    int posts = 0;
    NotificationCenter::getInstance()->addObserver(this, [&](Ref*) { ++posts; }, "410014");
    tag = "pay";
    // Created with new and not deleted here: the object frees itself after its post. From then on
    // the test may reach it only through the weak reference.
    auto* perform = new JavaCallbackPerform();
    // Kept as a bare address, so the scheduler can still be asked about it after the object is
    // gone. It serves as a key and is not dereferenced.
    void* address = perform;
    WeakRef<JavaCallbackPerform> alive(perform);
    EXPECT_TRUE(scheduler->isTargetPaused(address)) << "scheduled paused until it has the record";
    EventData* data = EventData::create();
    WeakRef<EventData> record(data);
    perform->performMainThread(data);
    EXPECT_EQ(posts, 0) << "posted on the next frame, not inside the hand-over";
    harness().step(3);
    NotificationCenter::getInstance()->removeAllObservers(this);
    EXPECT_EQ(posts, 1);
    EXPECT_TRUE(alive.expired());
    // Its paused mark goes with it.
    EXPECT_TRUE(record.expired());
    // Its paused mark would make a later object at the same address start paused.
    EXPECT_FALSE(scheduler->isTargetPaused(address));
}

TEST_F(JavaBridge, AHandOverWithoutAKindFreesItselfAtOnce) {
    PostRecorder recorder(kBridgeNames);
    // No result kind has this name, so no callback is scheduled and the object has to free itself
    // inside performMainThread. The pointer must not be used after that call.
    tag = "other";
    auto* perform = new JavaCallbackPerform();
    WeakRef<JavaCallbackPerform> alive(perform);
    EventData* data = EventData::create();
    WeakRef<EventData> record(data);
    perform->performMainThread(data);
    EXPECT_TRUE(alive.expired()) << "no callback would ever free it";
    harness().step(2);
    EXPECT_TRUE(record.expired());
    EXPECT_TRUE(recorder.posts.empty());
}

TEST_F(JavaBridge, MusicSwitchesAreWrittenOnTheRenderThread) {
    KeyValueStore* store = KeyValueStore::getInstance();
    // Effects are allowed on this side, so the silence checked below can only come from the stored
    // switch.
    ZelqData::getInstance()->setIsneedPlayerEffects(true);
    fromJavaThread([]() { JavaCallbackPerform::handOver(JavaCallbackPerform::CLOSE_MUSIC); });
    EXPECT_TRUE(store->getBoolForKey("MUSICSWITCH", true)) << "written only when the queue runs";
    harness().step();
    // Each read passes the opposite of the expected value as its fallback, so a switch that was
    // not written would fail here. The open case below does the same with false.
    EXPECT_FALSE(store->getBoolForKey("MUSICSWITCH", true));
    EXPECT_FALSE(store->getBoolForKey("EFFECTSWITCH", true));
    Tools::getInstance()->playEffect("sound/50.ogg");
    EXPECT_EQ(effectsPlayed("sound/50.ogg"), 0) << "a closed switch keeps effects silent";

    fromJavaThread([]() { JavaCallbackPerform::handOver(JavaCallbackPerform::OPEN_MUSIC); });
    harness().step();
    EXPECT_TRUE(store->getBoolForKey("MUSICSWITCH", false));
    EXPECT_TRUE(store->getBoolForKey("EFFECTSWITCH", false));
    Tools::getInstance()->playEffect("sound/50.ogg");
    EXPECT_EQ(effectsPlayed("sound/50.ogg"), 1);
}

TEST_F(JavaBridge, DesktopLoginArrivesLikeThePhonesAndStaysOutOfTheLog) {
    ::setenv("KORVEL_QQ_LOGIN", R"({"openId":"SECRET-OPENID","url":"http://q/h.png","nickName":"SecretNick"})", 1);
    ::setenv("KORVEL_IMEI", "869999999999999", 1);
    std::vector<std::string> lines;
    // The sink captures a local list by reference and is therefore reset before the test ends.
    setLogSink([&](LogLevel, const std::string&, const std::string& message) { lines.push_back(message); });
    PostRecorder recorder({"JNI_QQ_LOGIN_RESULT"});
    ZelqLoad::getInstance()->show();
    // Called so that the device number passes through the bridge as well and would show up in the
    // lines if it were logged.
    JaveNativeInterface::getInstance()->getJStringForMethodName("getImei");
    JaveNativeInterface::getInstance()->doLogin();
    harness().step();
    EXPECT_TRUE(recorder.posts.empty()) << "never inside the call";
    settle();
    setLogSink({});
    ::unsetenv("KORVEL_IMEI");
    ASSERT_EQ(recorder.posts.size(), 1u);
    EXPECT_EQ(recorder.posts[0].thread, std::this_thread::get_id());
    // The members are sorted and written without spaces, with one line break at the end, the same
    // form a result from the Java thread takes.
    EXPECT_EQ(recorder.posts[0].json,
              "{\"nickName\":\"SecretNick\",\"openId\":\"SECRET-OPENID\",\"url\":\"http://q/h.png\"}\n");
    for (const std::string& line : lines)
        for (const char* secret : {"SECRET-OPENID", "SecretNick", "869999999999999"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(JavaBridge, DesktopLoginWithoutAnAccountIsCancelled) {
    PostRecorder recorder({"JNI_QQ_LOGIN_RESULT"});
    ZelqLoad::getInstance()->show();
    // With no account set up for this test the login ends as a cancel, so the spinner has to go
    // away without a post.
    JaveNativeInterface::getInstance()->doLogin();
    settle();
    EXPECT_TRUE(recorder.posts.empty());
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown) << "the login screen gets its buttons back";
}
