/*
 * Answers the game's Java calls on a desktop by matching method name and signature, recording what
 * it accepts and taking its replies from settings. Login and payment give no result directly:
 * reportLater starts a thread that hands the text to JavaCallbackPerform. m_mutex guards both the
 * call record and the list of threads, and waitForResults joins those threads before new ones
 * start and before the host goes away.
 */
#include "Base/DesktopJavaHost.h"

#include "Base/JavaCallbackPerform.h"
#include "engine/base/BackgroundJob.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"

namespace {
const char* const kTextSignature = "()Ljava/lang/String;";
// Three ints and three strings returning nothing, hence the check for six arguments in
// callVoidMethod.
const char* const kPaySignature = "(IIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V";
const char* const kPayCodeSignature = "(Ljava/lang/String;)V";
}  // namespace

// The threads must be joined before m_threads is destroyed, as destroying a joinable std::thread
// ends the program.
DesktopJavaHost::~DesktopJavaHost() { waitForResults(); }

JavaHost::Activity DesktopJavaHost::getActivity() {
    // Not owned: the handle only says the stand-in is there.
    return Activity(this, [](void*) {});
}

void DesktopJavaHost::record(const std::string& name, const std::string& signature,
                             const std::vector<JavaValue>& args) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_calls.push_back(Call{name, signature, args});
}

// Returns a copy made under the lock, so the caller can go through it while further calls are
// recorded.
std::vector<DesktopJavaHost::Call> DesktopJavaHost::getCalls() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_calls;
}

void DesktopJavaHost::reportLater(bool login, const std::string& text) {
    // Earlier reporters only queue and end: collect them so a long session keeps no dead threads.
    waitForResults();
    const JavaCallbackPerform::Native kind = login ? JavaCallbackPerform::LOGIN_RESULT : JavaCallbackPerform::PAY_RESULT;
    // Taken only after waitForResults has returned, because that locks the same mutex and a
    // std::mutex cannot be locked twice by one thread.
    std::lock_guard<std::mutex> lock(m_mutex);
    // The job is started in the capture, on the calling thread, so it already counts as running
    // before the new thread gets its first turn.
    m_threads.emplace_back([kind, text, job = engine::BackgroundJob::start()]() mutable {
        JavaCallbackPerform::handOver(kind, text);
        job.done();
    });
}

void DesktopJavaHost::waitForResults() {
    std::vector<std::thread> threads;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The list is emptied under the lock but joined outside it, so recording a call is not
        // held up by a slow reporter. A second call finds an empty list and returns at once.
        threads.swap(m_threads);
    }
    for (std::thread& thread : threads)
        if (thread.joinable()) thread.join();
}

// Returns true only when name and signature both match a known method; anything else is left
// unrecorded and gives false.
bool DesktopJavaHost::callVoidMethod(const Activity&, const std::string& name, const std::string& signature,
                                     const std::vector<JavaValue>& args) {
    if (name == "exitGame" && signature == "()V") {
        record(name, signature, args);  // the bridge ends the frame loop itself
        return true;
    }
    if (name == "moreGame" && signature == "()V") {
        record(name, signature, args);
        ELOG_INFO("java", "moreGame: the more-games page would open");
        return true;
    }
    // The type is checked before std::get, which throws when the value holds another type.
    if (name == "doVibrate" && signature == "(I)V" && args.size() == 1 && std::holds_alternative<int>(args[0])) {
        record(name, signature, args);
        ELOG_INFO("java", "doVibrate %d", std::get<int>(args[0]));
        return true;
    }
    if (name == "payMoneyAsyn" && (signature == kPaySignature || signature == kPayCodeSignature)) {
        record(name, signature, args);
        const std::string result = engine::settings::get("KORVEL_PAY_RESULT", "cancel");
        // The argument check only chooses the log line. A call with the full signature but
        // unexpected arguments is still accepted and still gets its result.
        if (signature == kPaySignature && args.size() == 6 && std::holds_alternative<int>(args[0]) &&
            std::holds_alternative<int>(args[1]))
            ELOG_INFO("java", "payMoneyAsyn: item %d, %d fen", std::get<int>(args[0]), std::get<int>(args[1]));
        else
            ELOG_INFO("java", "payMoneyAsyn by billing code");
        reportLater(false, result);
        return true;
    }
    return false;
}

// Every method here takes no arguments and returns text, so one check up front covers them all. On
// false, result is left as the caller had it.
bool DesktopJavaHost::callStringMethod(const Activity&, const std::string& name, const std::string& signature,
                                       const std::vector<JavaValue>& args, std::string& result) {
    if (signature != kTextSignature || !args.empty()) return false;
    // Device identity is answered but never logged.
    if (name == "getImei") {
        result = engine::settings::get("KORVEL_IMEI", DEFAULT_IMEI);
    } else if (name == "getImsi") {
        result = engine::settings::get("KORVEL_IMSI", DEFAULT_IMSI);
    } else if (name == "getPhoneModel") {
        result = engine::settings::get("KORVEL_MODEL", DEFAULT_MODEL);
    } else if (name == "isNeedMoreGame") {
        result = engine::settings::get("KORVEL_MORE_GAME", "0");
    } else if (name == "doLogin") {
        // No QQ account on this desktop unless one is scripted: the login is cancelled.
        reportLater(true, engine::settings::get("KORVEL_QQ_LOGIN", "cancel"));
        // The empty text is only the direct answer; the outcome of the login arrives later through
        // the callback.
        result.clear();
    } else if (name == "doShare") {
        ELOG_INFO("java", "doShare: the share sheet would open");
        result.clear();
    } else {
        return false;
    }
    // Reached only by the names handled above, so unknown methods leave no trace in the record.
    record(name, signature, args);
    return true;
}
