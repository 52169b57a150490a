#pragma once
// The core's only way into the host activity "com.zelq.korvel.AppActivity": device identity,
// QQ login, carrier billing, sharing, vibration, the more-games page and quitting. Every member
// calls one Java method through the host (JavaHost) and is called on the render thread only.
// Results that come back later (login, payment) arrive through the natives and JavaCallbackPerform.
#include <memory>
#include <string>

#include "Base/JavaHost.h"
#include "engine/base/Ref.h"

class JaveNativeInterface : public engine::Ref {
public:
    static JaveNativeInterface* getInstance();

    // The activity object (static "getJniInstace" "()Ljava/lang/Object;"), or null when the class
    // or method is missing.
    JavaHost::Activity getJniInstance();

    // "exitGame" "()V"; the frame loop is asked to end as well.
    void exitGame();
    // "moreGame" "()V".
    void moreGame();
    // "doVibrate" "(I)V"; the number is passed on.
    void doVibrate(int milliseconds);
    // "isNeedMoreGame" "()Ljava/lang/String;": the channel code ("0" when the method is missing).
    std::string isNeedMoreGame();
    // "doLogin" "()Ljava/lang/String;": starts the QQ login; its result comes later as "loginResult".
    std::string doLogin();
    // "doShare" "()Ljava/lang/String;".
    std::string doShare();
    // The named method with "()Ljava/lang/String;" ("getImei", "getImsi", "getPhoneModel").
    std::string getJStringForMethodName(const std::string& name);
    // "payMoneyAsyn" "(IIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V": pay index,
    // price in fen, amount, item name, description, billing code. True when the call was made.
    bool payMoneyAsynWexo(int index, int price, int amount, const std::string& name, const std::string& description,
                          const std::string& code);
    // "payMoneyAsyn" "(Ljava/lang/String;)V": the billing code only. True when the call was made.
    bool payMoneyAsyn(const std::string& code);
    // No Java call: the payment SDK checks the card itself.
    bool isSimcardExists();

    // The host the calls go through: the platform's when the library was loaded by a JVM, else the
    // desktop stand-in. Passing null goes back to that default. Returns the host replaced.
    std::unique_ptr<JavaHost> setHost(std::unique_ptr<JavaHost> host);
    JavaHost* getHost();

    static JaveNativeInterface* m_instance;

    // Text of a text method whose activity lacks it (the channel code has its own).
    static constexpr const char* NOT_ANDROID = "it is not android";

private:
    JaveNativeInterface() = default;
    ~JaveNativeInterface() override = default;

    void callVoid(const char* name, const char* signature, const std::vector<JavaValue>& args);
    std::string callString(const std::string& name, const char* signature);
    bool callPay(const char* signature, const std::vector<JavaValue>& args);

    std::unique_ptr<JavaHost> m_host;
};
