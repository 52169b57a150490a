// The bridge's calls into the activity: names, signatures and arguments, and the answers when the
// activity or a method is missing.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Base/DesktopJavaHost.h"
#include "Base/JaveNativeInterface.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"

namespace {

// An activity whose presence and methods a test chooses; it records every call and counts the
// activity handles still held.
class FakeHost : public JavaHost {
public:
    struct Call {
        std::string name;
        std::string signature;
        std::vector<JavaValue> args;
    };

    bool present = true;
    std::set<std::string> missing;  // method names the activity lacks
    std::vector<Call> calls;
    // Counts the handles given out and not yet released. Anything but 0 after a bridge call means
    // that the bridge still holds one.
    int liveHandles = 0;

    // The handle points at this host, but its deleter only lowers the counter: the host belongs to
    // the bridge and must not be deleted with a handle.
    Activity getActivity() override {
        if (!present) return nullptr;
        ++liveHandles;
        return Activity(this, [this](void*) { --liveHandles; });
    }
    // A missing method gives false before anything is recorded, so an empty calls list proves that
    // no method was reached. The activity check catches a bridge that goes on without a handle.
    bool callVoidMethod(const Activity& activity, const std::string& name, const std::string& signature,
                        const std::vector<JavaValue>& args) override {
        EXPECT_TRUE(activity);
        if (missing.count(name)) return false;
        calls.push_back({name, signature, args});
        return true;
    }
    bool callStringMethod(const Activity& activity, const std::string& name, const std::string& signature,
                          const std::vector<JavaValue>& args, std::string& result) override {
        EXPECT_TRUE(activity);
        if (missing.count(name)) return false;
        calls.push_back({name, signature, args});
        // The method's name is part of the answer, so a result taken from the wrong call would
        // show.
        result = "answer:" + name;
        return true;
    }
};

// The bridge is a singleton that outlives each test, so every test gives it a fresh fake and
// TearDown takes it away again. The bridge owns the fake; m_host is just a view of it and is valid
// until the next setHost.
class Bridge : public ::testing::Test {
protected:
    void SetUp() override {
        auto host = std::make_unique<FakeHost>();
        // The raw pointer has to be taken before the move, which leaves host empty.
        m_host = host.get();
        JaveNativeInterface::getInstance()->setHost(std::move(host));
    }
    void TearDown() override { JaveNativeInterface::getInstance()->setHost(nullptr); }

    JaveNativeInterface* bridge() { return JaveNativeInterface::getInstance(); }
    FakeHost* m_host = nullptr;
};

// JNI signatures: this one takes no arguments and returns a String, the one below takes three ints
// and three Strings and returns nothing.
const char* const kText = "()Ljava/lang/String;";
const char* const kPay = "(IIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";

class QuitProbeApp : public engine::Application {
public:
    bool applicationDidFinishLaunching() override { return true; }
    void applicationDidEnterBackground() override {}
    void applicationWillEnterForeground() override {}
};

}  // namespace

// One row per member: the call, then the Java method name, signature and arguments it must
// produce. Both payment calls use the same Java name and differ only in signature, so the name
// alone would not tell them apart.
TEST_F(Bridge, EachMemberCallsItsJavaMethod) {
    struct Case {
        // Wraps calls of different return types into one that gives text: nothing for void, the
        // string itself, or "made" and "not" for a bool.
        std::function<std::string(JaveNativeInterface*)> invoke;
        std::string name;
        std::string signature;
        std::vector<JavaValue> args;
        std::string result;
    };
    const std::vector<Case> cases = {
        {[](JaveNativeInterface* b) { b->moreGame(); return std::string(); }, "moreGame", "()V", {}, ""},
        {[](JaveNativeInterface* b) { b->doVibrate(100); return std::string(); }, "doVibrate", "(I)V", {100}, ""},
        {[](JaveNativeInterface* b) { return b->isNeedMoreGame(); }, "isNeedMoreGame", kText, {}, "answer:isNeedMoreGame"},
        {[](JaveNativeInterface* b) { return b->doLogin(); }, "doLogin", kText, {}, "answer:doLogin"},
        {[](JaveNativeInterface* b) { return b->doShare(); }, "doShare", kText, {}, "answer:doShare"},
        {[](JaveNativeInterface* b) { return b->getJStringForMethodName("getImsi"); }, "getImsi", kText, {}, "answer:getImsi"},
        {[](JaveNativeInterface* b) {
             return std::string(b->payMoneyAsynWexo(6, 400, 8000, "金币购买", "4元金币购买", "300024560007") ? "made" : "not");
         },
         "payMoneyAsyn", kPay, {6, 400, 8000, std::string("金币购买"), std::string("4元金币购买"), std::string("300024560007")},
         "made"},
        {[](JaveNativeInterface* b) { return std::string(b->payMoneyAsyn("300024560002") ? "made" : "not"); },
         "payMoneyAsyn", "(Ljava/lang/String;)V", {std::string("300024560002")}, "made"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name + " " + c.signature);
        m_host->calls.clear();
        EXPECT_EQ(c.invoke(bridge()), c.result);
        ASSERT_EQ(m_host->calls.size(), 1u);
        EXPECT_EQ(m_host->calls[0].name, c.name);
        EXPECT_EQ(m_host->calls[0].signature, c.signature);
        EXPECT_EQ(m_host->calls[0].args, c.args);
        EXPECT_EQ(m_host->liveHandles, 0) << "the activity handle is let go after the call";
    }
}

// The two failures answer differently. Without an activity the text is empty; with one that lacks
// the method, isNeedMoreGame answers "0" and the others a fixed sentence. Payments answer false in
// both cases.
TEST_F(Bridge, AnswersWhenTheActivityOrTheMethodIsMissing) {
    struct Case {
        const char* what;
        bool present;
        const char* moreGameCode;
        const char* otherText;
    };
    const Case cases[] = {
        {"no activity object", false, "", ""},
        {"an activity without the methods", true, "0", "it is not android"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_host->present = c.present;
        m_host->missing = {"isNeedMoreGame", "doLogin", "doShare", "getImei", "payMoneyAsyn", "moreGame",
                           "doVibrate", "exitGame"};
        m_host->calls.clear();
        EXPECT_EQ(bridge()->isNeedMoreGame(), c.moreGameCode);
        EXPECT_EQ(bridge()->doLogin(), c.otherText);
        EXPECT_EQ(bridge()->doShare(), c.otherText);
        EXPECT_EQ(bridge()->getJStringForMethodName("getImei"), c.otherText);
        EXPECT_FALSE(bridge()->payMoneyAsynWexo(1, 200, 20, "钻石购买", "2元钻石购买", "300024560002"));
        EXPECT_FALSE(bridge()->payMoneyAsyn("300024560002"));
        bridge()->moreGame();
        bridge()->doVibrate(100);
        EXPECT_TRUE(m_host->calls.empty());
        // The handle must also be released when the method was not found, not only after a
        // successful call.
        EXPECT_EQ(m_host->liveHandles, 0);
    }
    EXPECT_TRUE(bridge()->isSimcardExists());
}

TEST_F(Bridge, ExitGameTellsTheActivityAndEndsTheFrameLoop) {
    std::vector<std::string> lines;
    engine::setLogSink([&](engine::LogLevel, const std::string& tag, const std::string& message) {
        lines.push_back(tag + ":" + message);
    });
    // exitGame is not given an application, so one has to exist beforehand to receive the quit
    // request.
    QuitProbeApp app;
    bridge()->exitGame();
    // The sink refers to the local lines, so it has to be removed before this function ends.
    engine::setLogSink({});
    EXPECT_TRUE(app.isQuitRequested());
    ASSERT_EQ(m_host->calls.size(), 1u);
    EXPECT_EQ(m_host->calls[0].name, "exitGame");
    EXPECT_EQ(m_host->calls[0].signature, "()V");
    EXPECT_EQ(lines, std::vector<std::string>{"main:exitGame"});
}

namespace {
std::unique_ptr<JavaHost> makeFakeHost() { return std::make_unique<FakeHost>(); }
}  // namespace

TEST_F(Bridge, DefaultHostIsThePlatformsElseTheDesktopStandIn) {
    // Passing null makes the bridge choose a default host. It also drops the fake, so m_host must
    // not be used from here on.
    bridge()->setHost(nullptr);
    EXPECT_NE(dynamic_cast<DesktopJavaHost*>(bridge()->getHost()), nullptr);

    JavaHost::setPlatformFactory(&makeFakeHost);
    // The factory is consulted when a default is chosen, not when it is registered, hence the
    // second call.
    bridge()->setHost(nullptr);
    EXPECT_NE(dynamic_cast<FakeHost*>(bridge()->getHost()), nullptr);
    // The factory outlives the test. It is cleared before TearDown asks for a default host again,
    // so later tests do not get a fake by accident.
    JavaHost::setPlatformFactory(nullptr);
}
