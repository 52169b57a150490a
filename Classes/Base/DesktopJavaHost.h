#pragma once
// The activity's stand-in on the desktop: answers from settings and reports login and payment
// results the way the phone does, from another thread through the natives' path, so they reach
// the game on the render thread on a later frame.
//
// Settings: KORVEL_IMEI, KORVEL_IMSI, KORVEL_MODEL (device identity), KORVEL_MORE_GAME (channel
// code, default "0"), KORVEL_QQ_LOGIN (the login result text; unset: the login is cancelled, so the
// player stays a guest), KORVEL_PAY_RESULT (default "cancel").
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "Base/JavaHost.h"

class DesktopJavaHost : public JavaHost {
public:
    static constexpr const char* DEFAULT_IMEI = "860000000000001";
    static constexpr const char* DEFAULT_IMSI = "460000000000001";
    static constexpr const char* DEFAULT_MODEL = "Korvel Desktop";

    // One call the game made, as the activity would have received it.
    struct Call {
        std::string name;
        std::string signature;
        std::vector<JavaValue> args;
    };

    DesktopJavaHost() = default;
    // Waits for the result threads still running.
    ~DesktopJavaHost() override;

    Activity getActivity() override;
    bool callVoidMethod(const Activity& activity, const std::string& name, const std::string& signature,
                        const std::vector<JavaValue>& args) override;
    bool callStringMethod(const Activity& activity, const std::string& name, const std::string& signature,
                          const std::vector<JavaValue>& args, std::string& result) override;

    // Waits until every result started so far has been queued for the render thread.
    void waitForResults();
    // The calls so far, oldest first.
    std::vector<Call> getCalls() const;

private:
    void record(const std::string& name, const std::string& signature, const std::vector<JavaValue>& args);
    // Reports a login (true) or payment result from a thread of its own.
    void reportLater(bool login, const std::string& text);

    mutable std::mutex m_mutex;
    std::vector<Call> m_calls;
    std::vector<std::thread> m_threads;
};
