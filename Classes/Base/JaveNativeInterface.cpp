/*
 * Turns requests for the host activity into a Java method name, a JNI signature and an argument
 * list, and sends them through the current JavaHost. The public methods are thin: callVoid,
 * callString and callPay fetch the activity anew for each call and settle what a missing activity
 * or method means. The host is made on first use, from the platform factory if one was set, and is
 * kept until setHost replaces it.
 */
#include "Base/JaveNativeInterface.h"

#include "Base/DesktopJavaHost.h"
#include "engine/base/Log.h"
#include "engine/platform/Application.h"

namespace {
const char* const kTextSignature = "()Ljava/lang/String;";
const char* const kVoidSignature = "()V";
const char* const kPaySignature = "(IIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
const char* const kPayCodeSignature = "(Ljava/lang/String;)V";
}  // namespace

JaveNativeInterface* JaveNativeInterface::m_instance = nullptr;

JaveNativeInterface* JaveNativeInterface::getInstance() {
    if (!m_instance) {
        m_instance = new JaveNativeInterface();
        m_instance->retain();  // one extra reference: never released
    }
    return m_instance;
}

std::unique_ptr<JavaHost> JaveNativeInterface::setHost(std::unique_ptr<JavaHost> host) {
    // The result is null when no host had been made yet. Passing that null back later is fine,
    // because getHost() then builds the default.
    std::unique_ptr<JavaHost> old = std::move(m_host);
    m_host = std::move(host);
    return old;
}

JavaHost* JaveNativeInterface::getHost() {
    if (!m_host) {
        if (JavaHost::Factory factory = JavaHost::getPlatformFactory()) m_host = factory();
        // A factory that returns null ends here too, so getHost() always has a host to give and
        // its callers do not check.
        if (!m_host) m_host = std::make_unique<DesktopJavaHost>();
    }
    return m_host.get();
}

JavaHost::Activity JaveNativeInterface::getJniInstance() { return getHost()->getActivity(); }

void JaveNativeInterface::callVoid(const char* name, const char* signature, const std::vector<JavaValue>& args) {
    JavaHost::Activity activity = getJniInstance();
    if (!activity) return;
    getHost()->callVoidMethod(activity, name, signature, args);
}

std::string JaveNativeInterface::callString(const std::string& name, const char* signature) {
    JavaHost::Activity activity = getJniInstance();
    // A missing activity reads as the empty text, while a missing method gives one of the fallback
    // texts below, so a caller can tell the two apart.
    if (!activity) return "";
    std::string result;
    if (!getHost()->callStringMethod(activity, name, signature, {}, result))
        return name == "isNeedMoreGame" ? "0" : NOT_ANDROID;
    return result;
}

bool JaveNativeInterface::callPay(const char* signature, const std::vector<JavaValue>& args) {
    JavaHost::Activity activity = getJniInstance();
    if (!activity) return false;
    // Both payment forms use this one Java name; the signature picks the overload. True says only
    // that the call was made, not that anything was paid.
    return getHost()->callVoidMethod(activity, "payMoneyAsyn", signature, args);
}

void JaveNativeInterface::exitGame() {
    ELOG_INFO("main", "exitGame");
    callVoid("exitGame", kVoidSignature, {});
    // Whatever the activity does, our own frame loop ends (on the desktop it is all there is).
    if (engine::Application* app = engine::Application::getInstance()) app->quit();
}

void JaveNativeInterface::moreGame() { callVoid("moreGame", kVoidSignature, {}); }

void JaveNativeInterface::doVibrate(int milliseconds) { callVoid("doVibrate", "(I)V", {milliseconds}); }

std::string JaveNativeInterface::isNeedMoreGame() { return callString("isNeedMoreGame", kTextSignature); }

std::string JaveNativeInterface::doLogin() { return callString("doLogin", kTextSignature); }

std::string JaveNativeInterface::doShare() { return callString("doShare", kTextSignature); }

std::string JaveNativeInterface::getJStringForMethodName(const std::string& name) {
    return callString(name, kTextSignature);
}

bool JaveNativeInterface::payMoneyAsynWexo(int index, int price, int amount, const std::string& name,
                                           const std::string& description, const std::string& code) {
    return callPay(kPaySignature, {index, price, amount, name, description, code});
}

bool JaveNativeInterface::payMoneyAsyn(const std::string& code) { return callPay(kPayCodeSignature, {code}); }

bool JaveNativeInterface::isSimcardExists() { return true; }
