// The desktop stand-in for the activity: answers from settings, identity never in the log.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "Base/DesktopJavaHost.h"
#include "Base/JaveNativeInterface.h"
#include "engine/base/Log.h"

namespace {

class DesktopHost : public ::testing::Test {
protected:
    // Variables set in the developer's own shell would replace the defaults under test, so they
    // are cleared before the host is installed.
    void SetUp() override {
        for (const char* name : kSettings) ::unsetenv(name);
        JaveNativeInterface::getInstance()->setHost(std::make_unique<DesktopJavaHost>());
    }
    // The bridge is a singleton and the environment belongs to the process, so both would
    // otherwise leak into later tests.
    void TearDown() override {
        for (const char* name : kSettings) ::unsetenv(name);
        JaveNativeInterface::getInstance()->setHost(nullptr);
    }
    JaveNativeInterface* bridge() { return JaveNativeInterface::getInstance(); }

    // A setting that a test changes has to be listed here, or it is not cleared.
    static constexpr const char* kSettings[] = {"KORVEL_IMEI", "KORVEL_IMSI", "KORVEL_MODEL", "KORVEL_MORE_GAME"};
};

}  // namespace

TEST_F(DesktopHost, AnswersFromSettingsWithDefaults) {
    struct Case {
        const char* method;
        const char* setting;
        const char* byDefault;
    };
    const Case cases[] = {
        {"getImei", "KORVEL_IMEI", "860000000000001"},
        {"getImsi", "KORVEL_IMSI", "460000000000001"},
        {"getPhoneModel", "KORVEL_MODEL", "Korvel Desktop"},
        {"isNeedMoreGame", "KORVEL_MORE_GAME", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.method);
        EXPECT_EQ(bridge()->getJStringForMethodName(c.method), c.byDefault);
        ::setenv(c.setting, "2", 1);
        // The same host answered with the default just before, so this shows that the setting is
        // read at each call and not kept.
        EXPECT_EQ(bridge()->getJStringForMethodName(c.method), "2");
    }
    // Relies on the loop having left KORVEL_MORE_GAME at "2".
    EXPECT_EQ(bridge()->isNeedMoreGame(), "2");
    EXPECT_EQ(bridge()->doShare(), "");
}

TEST_F(DesktopHost, UnknownMethodsAreMissing) {
    EXPECT_EQ(bridge()->getJStringForMethodName("getMac"), JaveNativeInterface::NOT_ANDROID);
    EXPECT_EQ(bridge()->getJStringForMethodName(""), JaveNativeInterface::NOT_ANDROID);
    // Called without the bridge, so that a known method can be given a wrong signature, or a text
    // argument where (I)V asks for an int. Refused calls must not be recorded either.
    DesktopJavaHost host;
    const JavaHost::Activity activity = host.getActivity();
    std::string text;
    EXPECT_FALSE(host.callStringMethod(activity, "getImei", "(I)Ljava/lang/String;", {1}, text));
    EXPECT_FALSE(host.callVoidMethod(activity, "doVibrate", "(I)V", {std::string("100")}));
    EXPECT_FALSE(host.callVoidMethod(activity, "payMoneyAsyn", "(I)V", {1}));
    EXPECT_TRUE(host.getCalls().empty());
}

TEST_F(DesktopHost, DeviceIdentityNeverReachesTheLog) {
    ::setenv("KORVEL_IMEI", "861111222233334", 1);
    ::setenv("KORVEL_IMSI", "460055566667777", 1);
    std::vector<std::string> lines;
    // The sink writes to the local `lines` by reference, so it has to be removed before the test
    // returns.
    engine::setLogSink([&](engine::LogLevel, const std::string&, const std::string& message) { lines.push_back(message); });
    bridge()->getJStringForMethodName("getImei");
    bridge()->getJStringForMethodName("getImsi");
    bridge()->doVibrate(100);
    bridge()->moreGame();
    bridge()->doShare();
    engine::setLogSink({});
    // Without a captured line the loop below would pass having checked nothing.
    EXPECT_FALSE(lines.empty()) << "vibration, more games and sharing are logged";
    for (const std::string& line : lines) {
        EXPECT_EQ(line.find("861111222233334"), std::string::npos) << line;
        EXPECT_EQ(line.find("460055566667777"), std::string::npos) << line;
    }
}
