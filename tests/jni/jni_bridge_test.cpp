// The Java bridge on a real JVM: our own com.zelq.korvel.AppActivity answers the bridge's calls and
// calls the natives from threads of its own; their results reach the game on the render thread.
#include <gtest/gtest.h>
#include <jni.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "AppActivityNatives.h"
#include "Base/EventData.h"
#include "Base/JaveNativeInterface.h"
#include "Base/PayApi.h"
#include "Base/PayItem.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqLoad.h"
#include "JniJavaHost.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// Guards the two vectors below, which Java threads fill while the test thread reads or clears
// them.
std::mutex g_mutex;
std::vector<std::string> g_vmMessages;        // what the VM printed (checked JNI warnings among them)
std::vector<std::thread::id> g_nativeThreads;  // where the natives ran

// Takes the place of the VM's vfprintf. A message longer than 2047 characters is cut, but the
// return value is still the full length, as vfprintf would report it.
jint JNICALL collectVmMessage(FILE*, const char* format, va_list args) {
    char line[2048];
    const int n = std::vsnprintf(line, sizeof(line), format, args);
    std::lock_guard<std::mutex> lock(g_mutex);
    g_vmMessages.emplace_back(line);
    return n;
}

// The wrappers below call this before the real native, so the thread is noted whatever the native
// then does.
void noteNativeThread() {
    std::lock_guard<std::mutex> lock(g_mutex);
    g_nativeThreads.push_back(std::this_thread::get_id());
}

// The real natives, behind a note of the thread they run on.
void JNICALL resumeMusic(JNIEnv* env, jclass cls) { noteNativeThread(); Java_com_zelq_korvel_AppActivity_resumeMusic(env, cls); }
void JNICALL pauseGame(JNIEnv* env, jclass cls) { noteNativeThread(); Java_com_zelq_korvel_AppActivity_pauseGame(env, cls); }
void JNICALL closeMusic(JNIEnv* env, jclass cls) { noteNativeThread(); Java_com_zelq_korvel_AppActivity_closeMusic(env, cls); }
void JNICALL openMusic(JNIEnv* env, jclass cls) { noteNativeThread(); Java_com_zelq_korvel_AppActivity_openMusic(env, cls); }
void JNICALL loginResult(JNIEnv* env, jclass cls, jstring text) {
    noteNativeThread();
    Java_com_zelq_korvel_AppActivity_loginResult(env, cls, text);
}
void JNICALL payResult(JNIEnv* env, jclass cls, jstring text) {
    noteNativeThread();
    Java_com_zelq_korvel_AppActivity_payResult(env, cls, text);
}

// One VM for the whole program (a process cannot make a second); the library's load entry is run
// on it as System.loadLibrary would, and the natives are registered by hand.
JNIEnv* vmEnv() {
    // A JNIEnv belongs to one thread, here the one that creates the VM, so the tests must make
    // their JNI calls from that same thread.
    static JNIEnv* env = nullptr;
    if (env) return env;
    // The options hold pointers into this string, so it must live until JNI_CreateJavaVM has
    // returned.
    std::string classPath = std::string("-Djava.class.path=") + KORVEL_JNI_CLASSES;
    // -Xcheck:jni makes the VM report misuse of JNI as text, and the vfprintf hook collects that
    // text for TearDown() to search. -Xrs reduces the VM's use of operating system signals.
    JavaVMOption options[] = {
        {const_cast<char*>(classPath.c_str()), nullptr},
        {const_cast<char*>("-Xcheck:jni"), nullptr},
        {const_cast<char*>("-Xrs"), nullptr},
        {const_cast<char*>("-XX:+UseSerialGC"), nullptr},
        {const_cast<char*>("vfprintf"), reinterpret_cast<void*>(&collectVmMessage)},
    };
    JavaVMInitArgs args{};
    args.version = JNI_VERSION_1_8;
    args.nOptions = sizeof(options) / sizeof(options[0]);
    args.options = options;
    // An option the VM does not know makes creation fail, so the tests cannot run without the JNI
    // checks unnoticed.
    args.ignoreUnrecognized = JNI_FALSE;
    JavaVM* vm = nullptr;
    if (JNI_CreateJavaVM(&vm, reinterpret_cast<void**>(&env), &args) != JNI_OK) {
        env = nullptr;
        return nullptr;
    }
    // 1.4 is the JNI version the library asks for; it need not equal the 1.8 requested for the VM.
    if (JNI_OnLoad(vm, nullptr) != JNI_VERSION_1_4) return nullptr;
    jclass cls = env->FindClass(JniJavaHost::ACTIVITY_CLASS);
    if (!cls) return nullptr;
    // Name and signature together must match a native method declared in the Java class, or
    // registration fails. "(Ljava/lang/String;)V" takes one string and returns nothing.
    const JNINativeMethod natives[] = {
        {const_cast<char*>("resumeMusic"), const_cast<char*>("()V"), reinterpret_cast<void*>(&resumeMusic)},
        {const_cast<char*>("pauseGame"), const_cast<char*>("()V"), reinterpret_cast<void*>(&pauseGame)},
        {const_cast<char*>("closeMusic"), const_cast<char*>("()V"), reinterpret_cast<void*>(&closeMusic)},
        {const_cast<char*>("openMusic"), const_cast<char*>("()V"), reinterpret_cast<void*>(&openMusic)},
        {const_cast<char*>("loginResult"), const_cast<char*>("(Ljava/lang/String;)V"), reinterpret_cast<void*>(&loginResult)},
        {const_cast<char*>("payResult"), const_cast<char*>("(Ljava/lang/String;)V"), reinterpret_cast<void*>(&payResult)},
    };
    // The 6 is the number of rows in the table above and must change with it.
    if (env->RegisterNatives(cls, natives, 6) != JNI_OK) return nullptr;
    env->DeleteLocalRef(cls);
    return env;
}

// One notification as an observer saw it. The thread and frame let a test prove where and when it
// was delivered, beyond the fact that it came.
struct Post {
    std::string name;
    std::string json;
    std::thread::id thread;
    unsigned long frame;
};

class JniBridge : public ::testing::Test {
protected:
    void SetUp() override {
        m_env = vmEnv();
        ASSERT_NE(m_env, nullptr) << "no JVM (classes at " << KORVEL_JNI_CLASSES << ")";
        // mkdtemp writes the final name over the X's, so this has to be a writable array and not a
        // pointer to a literal.
        char pattern[] = "/tmp/korvel-jni-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        FileUtils::getInstance()->setWritablePath(m_dir);
        // The store lies in the test's new folder, so switches saved by one test do not reach the
        // next.
        KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        m_harness = std::make_unique<engine::testing::Harness>();
        JaveNativeInterface::getInstance()->setHost(nullptr);  // the platform's: JNI
        m_scene = Scene::create();
        SceneManager::getInstance()->m_curScene = m_scene;
        m_harness->runScene(m_scene);
        // The VM and the activity's static state outlive each test, so the mode is reset and the
        // recorded calls are drained; otherwise a test would see leftovers of the one before.
        callStatic("setMode", "(I)V", 0);
        takeCalls();
        {
            // Drops messages from VM start-up and earlier tests, so that TearDown() judges this
            // test alone. The braces end the lock before the observers are added.
            std::lock_guard<std::mutex> lock(g_mutex);
            g_vmMessages.clear();
            g_nativeThreads.clear();
        }
        for (const char* name : {"JNI_RESUME_MUSIC", "JNI_PAUSE_GAME", "JNI_QQ_LOGIN_RESULT", "410014"}) {
            // The callback receives only the object, so each lambda keeps its own copy of the name
            // it was registered for.
            const std::string n = name;
            NotificationCenter::getInstance()->addObserver(
                this,
                [this, n](Ref* object) {
                    // The cast gives null for a null object or one of another type, and the post
                    // is then recorded with empty text.
                    auto* data = dynamic_cast<EventData*>(object);
                    m_posts.push_back({n, data ? data->m_json : "", std::this_thread::get_id(),
                                       Director::getInstance()->getTotalFrames()});
                },
                name);
        }
    }

    void TearDown() override {
        // Without a VM, SetUp() stopped at its first assertion and there is nothing to undo.
        if (!m_env) return;
        // The order matters: once the Java threads have ended, no new results can come from them,
        // and the steps then deliver those still queued before the checks and the teardown.
        awaitActivityThreads();
        m_harness->step(3);
        // Every purchase a test started must have been answered by now, whether paid or cancelled.
        EXPECT_EQ(PayApi::getInstance()->getWaitingCount(), 0u);
        std::lock_guard<std::mutex> lock(g_mutex);
        // Only text containing "WARNING" fails the test; other VM output is allowed.
        for (const std::string& message : g_vmMessages)
            EXPECT_EQ(message.find("WARNING"), std::string::npos) << "the VM complained: " << message;
        ZelqLoad::getInstance()->hide();
        SceneManager::destoryInstance();
        m_harness.reset();
        KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // Returns a new local reference on each call. No Java method returns here to free it, so
    // callers delete it themselves.
    jclass activityClass() { return m_env->FindClass(JniJavaHost::ACTIVITY_CLASS); }

    // The arguments travel as C varargs, so the compiler cannot compare them with the signature:
    // an "I" needs an int and a "Ljava/lang/String;" a jstring.
    template <typename... Args>
    void callStatic(const char* name, const char* signature, Args... args) {
        jclass cls = activityClass();
        jmethodID method = m_env->GetStaticMethodID(cls, name, signature);
        ASSERT_NE(method, nullptr) << name;
        m_env->CallStaticVoidMethod(cls, method, args...);
        // A pending Java exception would make most later JNI calls invalid, so it is checked right
        // after the call.
        ASSERT_FALSE(m_env->ExceptionCheck()) << name;
        m_env->DeleteLocalRef(cls);
    }

    // Has the activity call the native named by kind. That happens on a Java thread, so follow it
    // with awaitActivityThreads() before checking results. NewStringUTF expects modified UTF-8,
    // which equals plain text for the ASCII passed here.
    void fire(const char* kind, const std::string& text = "") {
        jstring k = m_env->NewStringUTF(kind);
        jstring t = m_env->NewStringUTF(text.c_str());
        callStatic("fire", "(Ljava/lang/String;Ljava/lang/String;)V", k, t);
        m_env->DeleteLocalRef(k);
        m_env->DeleteLocalRef(t);
    }

    // When this returns the natives have run, but their results still wait for a harness step to
    // reach the game.
    void awaitActivityThreads() { callStatic("awaitThreads", "()V"); }

    // The activity's static text field (the answer its login or payment gives).
    void setAnswer(const char* field, const std::string& text) {
        jclass cls = activityClass();
        jfieldID id = m_env->GetStaticFieldID(cls, field, "Ljava/lang/String;");
        ASSERT_NE(id, nullptr);
        // Goes through UTF-16 because NewStringUTF reads modified UTF-8, which encodes characters
        // such as 😀 differently from standard UTF-8.
        const std::u16string units = u16(text);
        jstring value = m_env->NewString(reinterpret_cast<const jchar*>(units.data()), static_cast<jsize>(units.size()));
        m_env->SetStaticObjectField(cls, id, value);
        m_env->DeleteLocalRef(value);
        m_env->DeleteLocalRef(cls);
    }

    // Returns the calls the activity has recorded, in order, and leaves its list empty, so each
    // use covers only what happened since the last one.
    std::vector<std::string> takeCalls() {
        jclass cls = activityClass();
        jmethodID method = m_env->GetStaticMethodID(cls, "takeCalls", "()[Ljava/lang/String;");
        auto array = static_cast<jobjectArray>(m_env->CallStaticObjectMethod(cls, method));
        std::vector<std::string> out;
        if (m_env->ExceptionCheck() || !array) {
            // The exception is cleared so that later JNI calls, those in TearDown() included,
            // remain valid; the failure is reported without ending the test.
            m_env->ExceptionClear();
            ADD_FAILURE() << "takeCalls failed";
            return out;
        }
        for (jsize i = 0; i < m_env->GetArrayLength(array); ++i) {
            auto text = static_cast<jstring>(m_env->GetObjectArrayElement(array, i));
            const jchar* chars = m_env->GetStringChars(text, nullptr);
            // The characters are not NUL-terminated, hence the explicit length, and they must be
            // copied before they are released.
            std::u16string units(reinterpret_cast<const char16_t*>(chars), m_env->GetStringLength(text));
            m_env->ReleaseStringChars(text, chars);
            out.push_back(u8(units));
            // Each element is a separate local reference; freeing it here keeps a long list from
            // piling them up.
            m_env->DeleteLocalRef(text);
        }
        m_env->DeleteLocalRef(array);
        m_env->DeleteLocalRef(cls);
        return out;
    }

    // UTF-8 and UTF-16 by the standard library's own rules, independent of the bridge's converter.
    static std::u16string u16(const std::string& text) {
        std::u16string out;
        for (size_t i = 0; i < text.size();) {
            const unsigned char c = text[i];
            char32_t cp;
            // The lead byte gives the sequence length and its low bits start the value. For 小, E5
            // B0 8F, the length is 3 and the bits are 5, then 0x170, then 0x5C0F. The input must
            // be valid UTF-8, as the following bytes are not checked.
            int len = c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            cp = len == 1 ? c : len == 2 ? c & 0x1F : len == 3 ? c & 0x0F : c & 0x07;
            for (int k = 1; k < len; ++k) cp = (cp << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
            i += len;
            if (cp >= 0x10000) {
                // Values above 0xFFFF become a surrogate pair. For 😀, 0x1F600 less 0x10000 is
                // 0xF600; its upper part 0x3D gives D83D and its lower ten bits 0x200 give DE00.
                out.push_back(static_cast<char16_t>(0xD800 + ((cp - 0x10000) >> 10)));
                out.push_back(static_cast<char16_t>(0xDC00 + ((cp - 0x10000) & 0x3FF)));
            } else {
                out.push_back(static_cast<char16_t>(cp));
            }
        }
        return out;
    }
    static std::string u8(const std::u16string& units) {
        std::string out;
        for (size_t i = 0; i < units.size(); ++i) {
            char32_t cp = units[i];
            // Joins a surrogate pair and steps over its second half: D83D DE00 gives 0x10000 +
            // 0xF400 + 0x200 = 0x1F600. A high surrogate in the last position has no partner and
            // is encoded alone as three bytes.
            if (cp >= 0xD800 && cp < 0xDC00 && i + 1 < units.size()) cp = 0x10000 + ((cp - 0xD800) << 10) + (units[++i] - 0xDC00);
            if (cp < 0x80) {
                out += static_cast<char>(cp);
            } else if (cp < 0x800) {
                out += static_cast<char>(0xC0 | (cp >> 6));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            } else if (cp < 0x10000) {
                // For example 0x5C0F splits into 5, 0x30 and 0x0F, giving E5 B0 8F.
                out += static_cast<char>(0xE0 | (cp >> 12));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            } else {
                out += static_cast<char>(0xF0 | (cp >> 18));
                out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
                out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
                out += static_cast<char>(0x80 | (cp & 0x3F));
            }
        }
        return out;
    }

    // Hands out a copy made under the lock, so the caller can walk it without holding the mutex.
    std::vector<std::thread::id> nativeThreads() {
        std::lock_guard<std::mutex> lock(g_mutex);
        return g_nativeThreads;
    }

    JaveNativeInterface* bridge() { return JaveNativeInterface::getInstance(); }

    JNIEnv* m_env = nullptr;
    std::string m_dir;
    std::unique_ptr<engine::testing::Harness> m_harness;
    Scene* m_scene = nullptr;
    // Has no lock, as the observers are expected to run on the test's own thread; each post
    // records its thread so that this can be checked.
    std::vector<Post> m_posts;
};

// Stands in for a shop screen: a reference-counted target whose member function is called when a
// purchase succeeds.
class Buyer : public Ref {
public:
    void granted() { ++grants; }
    int grants = 0;
};

}  // namespace

TEST_F(JniBridge, TheHostIsJniAndItsCallsReachTheActivity) {
    ASSERT_NE(dynamic_cast<JniJavaHost*>(bridge()->getHost()), nullptr);
    EXPECT_EQ(bridge()->getJStringForMethodName("getImei"), "864000000000042");
    EXPECT_EQ(bridge()->getJStringForMethodName("getImsi"), "460009876543210");
    // The Chinese characters make this a check of the bridge's text conversion as well.
    EXPECT_EQ(bridge()->getJStringForMethodName("getPhoneModel"), "Pixel 测试");
    EXPECT_EQ(bridge()->isNeedMoreGame(), "3");
    EXPECT_EQ(bridge()->doShare(), "shared");
    bridge()->moreGame();
    bridge()->doVibrate(100);
    bridge()->exitGame();
    // True means only that the request was made; the outcome comes later from a Java thread.
    EXPECT_TRUE(bridge()->payMoneyAsyn("300024560002"));
    const std::vector<std::string> expected = {"getImei",  "getImsi",   "getPhoneModel", "isNeedMoreGame",
                                               "doShare",  "moreGame",  "doVibrate 100", "exitGame",
                                               "payMoneyAsyn 300024560002"};
    // Compares order and arguments too: doVibrate and payMoneyAsyn are recorded together with the
    // values they received.
    EXPECT_EQ(takeCalls(), expected);
    awaitActivityThreads();
    m_harness->step(2);  // its "success" answers no purchase of ours
}

TEST_F(JniBridge, MissingActivityOrMethodsGiveTheFallbacks) {
    // Three different failures: the activity has no such method, the method returns null, and the
    // method throws. Only the first gives the fallback text; the others give "".
    EXPECT_EQ(bridge()->getJStringForMethodName("getMac"), "it is not android");
    EXPECT_EQ(bridge()->getJStringForMethodName("getNothing"), "") << "a null Java string";
    EXPECT_EQ(bridge()->getJStringForMethodName("getTrouble"), "") << "a Java exception is cleared";
    // A normal call after the throwing one shows that no exception was left pending.
    EXPECT_EQ(bridge()->getJStringForMethodName("getImei"), "864000000000042");

    callStatic("setMode", "(I)V", 1);  // getJniInstace answers null
    EXPECT_EQ(bridge()->isNeedMoreGame(), "");
    EXPECT_EQ(bridge()->getJStringForMethodName("getImei"), "");
    EXPECT_FALSE(bridge()->payMoneyAsynWexo(1, 200, 20, "钻石购买", "2元钻石购买", "300024560002"));
    // Returns nothing to check; the test only requires that the call gets through without an
    // activity.
    bridge()->moreGame();

    callStatic("setMode", "(I)V", 2);  // an object without any of the activity's methods
    // An activity without the methods gives each call's own fallback, "0" or a text, where a null
    // activity gave "".
    EXPECT_EQ(bridge()->isNeedMoreGame(), "0");
    EXPECT_EQ(bridge()->doLogin(), "it is not android");
    EXPECT_FALSE(bridge()->payMoneyAsyn("300024560002"));
    bridge()->doVibrate(100);
    // getMac is absent because its lookup fails before anything is called, and the calls made in
    // modes 1 and 2 leave no entry either.
    EXPECT_EQ(takeCalls(), (std::vector<std::string>{"getNothing", "getTrouble", "getImei"}));
}

TEST_F(JniBridge, EveryReferenceOfACallIsFreedAfterIt) {
    // Inside a small local frame a leaked reference per call soon exceeds its capacity, which the
    // checked JNI reports; the calls run with no Java frame below to drop references for us.
    ASSERT_EQ(m_env->PushLocalFrame(8), 0);
    // The three calls cover a method that answers, one that is missing and one without a result. A
    // single reference leaked per round would pass the capacity of 8 in the ninth round, and
    // TearDown() would find the VM's warning.
    for (int i = 0; i < 50; ++i) {
        bridge()->getJStringForMethodName("getImei");
        bridge()->getJStringForMethodName("getMac");
        bridge()->doVibrate(i);
    }
    // Must balance the push above; nullptr means that no reference is carried out of the frame.
    m_env->PopLocalFrame(nullptr);
    takeCalls();
}

TEST_F(JniBridge, NativesRunOnJavaThreadsAndDeliverOnTheRenderThread) {
    // The test thread drives the harness, which makes it the render thread.
    const std::thread::id renderThread = std::this_thread::get_id();
    fire("pauseGame");
    fire("resumeMusic");
    fire("payResult", "declined");
    awaitActivityThreads();
    // The Java threads have finished, yet nothing may be posted before a frame runs.
    EXPECT_TRUE(m_posts.empty());
    const unsigned long first = Director::getInstance()->getTotalFrames();
    m_harness->step(3);
    ASSERT_EQ(m_posts.size(), 3u);
    for (const Post& post : m_posts) {
        EXPECT_EQ(post.thread, renderThread) << post.name;
        // The post named 410014 is due one frame after the others: if first is 10, the other two
        // carry 10 and this one 11.
        EXPECT_EQ(post.frame, first + (post.name == "410014" ? 1 : 0)) << post.name;
    }
    for (std::thread::id thread : nativeThreads()) EXPECT_NE(thread, renderThread);
    // Without this count, an empty list would let the loop above pass with nothing checked.
    EXPECT_EQ(nativeThreads().size(), 3u);

    fire("closeMusic");
    awaitActivityThreads();
    m_harness->step();
    // The default is the opposite of the expected value, so a switch that was never written fails
    // the check; the same holds for the one below.
    EXPECT_FALSE(KeyValueStore::getInstance()->getBoolForKey("MUSICSWITCH", true));
    fire("openMusic");
    awaitActivityThreads();
    m_harness->step();
    EXPECT_TRUE(KeyValueStore::getInstance()->getBoolForKey("EFFECTSWITCH", false));
}

TEST_F(JniBridge, QqLoginResultArrivesFromTheActivitysThread) {
    std::vector<std::string> lines;
    // The sink refers to the local list, so it is removed below, ahead of the first assertion that
    // could leave the test.
    setLogSink([&](LogLevel, const std::string&, const std::string& message) { lines.push_back(message); });
    setAnswer("loginAnswer", R"({"openId":"OPEN-77","url":"http://q/h.png","nickName":"小明😀"})");
    ZelqLoad::getInstance()->show();
    // doLogin answers at once; the real result comes later through loginResult.
    EXPECT_EQ(bridge()->doLogin(), "login started");
    awaitActivityThreads();
    m_harness->step(2);
    setLogSink({});
    ASSERT_EQ(m_posts.size(), 1u);
    EXPECT_EQ(m_posts[0].name, "JNI_QQ_LOGIN_RESULT");
    EXPECT_EQ(m_posts[0].thread, std::this_thread::get_id());
    // Compares parsed fields rather than raw text, so key order and escaping do not matter.
    const Json::Value record = Tools::getInstance()->stringToJson(m_posts[0].json);
    EXPECT_EQ(record["nickName"].asString(), "小明😀") << "a character outside the BMP crosses intact";
    EXPECT_EQ(record["openId"].asString(), "OPEN-77");
    EXPECT_EQ(record["url"].asString(), "http://q/h.png");
    // The openId must not appear in any line logged while the login ran.
    for (const std::string& line : lines) EXPECT_EQ(line.find("OPEN-77"), std::string::npos) << line;

    setAnswer("loginAnswer", "cancel");
    bridge()->doLogin();
    awaitActivityThreads();
    m_harness->step(2);
    // A cancelled login takes down the loading display and posts nothing, so the count below is
    // still 1.
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
    EXPECT_EQ(m_posts.size(), 1u);
    takeCalls();
}

TEST_F(JniBridge, APurchaseIsPaidThroughTheActivity) {
    auto* buyer = new Buyer();
    setAnswer("payAnswer", "success");
    ASSERT_TRUE(PayApi::getInstance()->asynPay(buyer, &Buyer::granted, 6));
    // The activity receives the item's index, numbers and texts in this order, with the billing
    // code of the same table entry last.
    EXPECT_EQ(takeCalls(), std::vector<std::string>{"payMoneyAsyn 6 400 8000 金币购买 4元金币购买 " +
                                                    payItems[6].getBillingCode()});
    awaitActivityThreads();
    // The answer has already been given on the Java thread, but the grant has to wait for the
    // render thread.
    EXPECT_EQ(buyer->grants, 0);
    // Two frames are needed, because a payment result is delivered one frame later than the other
    // natives' results.
    m_harness->step(2);
    EXPECT_EQ(buyer->grants, 1);
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);

    setAnswer("payAnswer", "cancel");
    // True again, since the request starts normally; the cancel arrives later and must leave
    // grants at 1.
    ASSERT_TRUE(PayApi::getInstance()->asynPay(buyer, &Buyer::granted, 1));
    awaitActivityThreads();
    m_harness->step(2);
    EXPECT_EQ(buyer->grants, 1);
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
    takeCalls();
    // Released only after both answers have been delivered, since PayApi calls back into this
    // object.
    buyer->release();
}
