// ZelqCountDown: its texts, one tick per wall-clock second, the stored "COUNTTIME", the minute
// and end callbacks, restarting and stopping; and the clock functions beside it.
#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "Base/StoreKey.h"
#include "Base/ZelqCountDown.h"
#include "Base/ZelqData.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// An end-callback target that counts its calls.
class EndProbe : public Ref {
public:
    void onEnd() { ++ends; }
    int ends = 0;
};

class ZelqCountDownTest : public ::testing::Test {
protected:
    // Each test gets its own temporary directory and store file, so a COUNTTIME written by one
    // test cannot be read by another.
    void SetUp() override {
        char pattern[] = "/tmp/korvel-countdown-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        FileUtils::getInstance()->setWritablePath(m_dir + "/data");
        KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        m_harness = std::make_unique<engine::testing::Harness>();
        m_scene = Scene::create();
        m_harness->runScene(m_scene);
        // The probe comes from new, so the fixture holds the reference that TearDown releases.
        m_probe = new EndProbe();
    }
    void TearDown() override {
        m_probe->release();
        // The harness goes before the store: a countdown writes COUNTTIME while it ticks, so
        // frames must be over before the store is destroyed.
        m_harness.reset();
        KeyValueStore::destroyInstance();
        FileUtils::destroyInstance();
        fs::remove_all(m_dir);
    }

    // A countdown on the running scene, counting in a label of its own.
    ZelqCountDown* start(int mode, float value, bool showHours) {
        ZelqCountDown* countDown = ZelqCountDown::create();
        // The callback is in place before the countdown joins the scene, because a start value of
        // zero already ends on the first frame.
        countDown->setEndCallBack(&EndProbe::onEnd, m_probe);
        countDown->setZelqCountDown(mode, value, nullptr, showHours);
        m_scene->addChild(countDown);
        return countDown;
    }
    // One frame in which the wall-clock second has moved on.
    void tick() {
        // The clock moves first and the frame follows, so that frame sees a new second and takes
        // exactly one off the count.
        Clock::advanceFakeTime(1.0);
        m_harness->step();
    }
    // The label is asked for anew on each call, since starting a countdown again replaces the
    // label it made before.
    static std::string text(ZelqCountDown* countDown) { return countDown->getLabel()->getString(); }
    // The default of -99 tells "nothing stored yet" apart from a stored 0, which is what a
    // finished countdown leaves.
    static int countTime() { return KeyValueStore::getInstance()->getIntegerForKey(StoreKey::COUNTTIME, -99); }

    std::string m_dir;
    std::unique_ptr<engine::testing::Harness> m_harness;
    Scene* m_scene = nullptr;
    EndProbe* m_probe = nullptr;
};

TEST_F(ZelqCountDownTest, TextOfEachModeAndFlag) {
    struct Case {
        int mode;
        float value;
        bool showHours;
        const char* text;
    };
    // Seconds are cut, not rounded (5.9 gives 5), and negative values count as zero. 3700 s is 1 h
    // 1 min 40 s, so without hours just 01:40 remains. In hours mode 2.25 is 8100 s, or 02:15:00.
    // Hours do not wrap at 24: 360000 s shows as 100.
    const Case cases[] = {
        {ZelqCountDown::MODE_SECONDS, 0, false, "00:00"},
        {ZelqCountDown::MODE_SECONDS, 5, false, "00:05"},
        {ZelqCountDown::MODE_SECONDS, 5.9f, false, "00:05"},
        {ZelqCountDown::MODE_SECONDS, 3700, false, "01:40"},  // whole hours are not shown
        {ZelqCountDown::MODE_SECONDS, 3700, true, "01:01:40"},
        {ZelqCountDown::MODE_SECONDS, 360000, true, "100:00:00"},
        {ZelqCountDown::MODE_SECONDS, -3, true, "00:00:00"},
        {ZelqCountDown::MODE_HOURS, 0.5f, true, "00:30:00"},
        {ZelqCountDown::MODE_HOURS, 2.25f, false, "15:00"},
        {ZelqCountDown::MODE_HOURS, 2.25f, true, "02:15:00"},
        // The hub starts its stamina clock with seconds / 3600: 61 s must not come back as 60.
        {ZelqCountDown::MODE_HOURS, 61 / 3600.0f, false, "01:01"},
        {ZelqCountDown::MODE_HOURS, 299 / 3600.0f, false, "04:59"},
        {7, 120, false, "00:00"},  // an unknown mode keeps the count it had (none yet)
    };
    for (const Case& c : cases) {
        // These countdowns are not added to the scene, so the text checked is the one written by
        // the start itself, before a tick.
        ZelqCountDown* countDown = ZelqCountDown::create();
        countDown->setZelqCountDown(c.mode, c.value, nullptr, c.showHours);
        EXPECT_EQ(text(countDown), c.text) << "mode " << c.mode << " value " << c.value;
    }
}

TEST_F(ZelqCountDownTest, SecondsCountDownStoringCountTimeThenEndOnce) {
    ZelqCountDown* countDown = start(ZelqCountDown::MODE_SECONDS, 5, false);
    EXPECT_EQ(text(countDown), "00:05");
    m_harness->step(30);  // frames within the same second take nothing off
    EXPECT_EQ(countDown->getRemainingSeconds(), 5u);
    EXPECT_EQ(countTime(), -99);

    // A tick writes the label first and takes the second off afterwards, so the label runs one
    // behind the store: the first tick shows 00:05 and stores 4, the fifth shows 00:01 and stores
    // 0.
    const char* shown[] = {"00:05", "00:04", "00:03", "00:02", "00:01"};
    for (int i = 0; i < 5; ++i) {
        tick();
        EXPECT_EQ(text(countDown), shown[i]);
        EXPECT_EQ(countTime(), 4 - i);
        EXPECT_EQ(m_probe->ends, 0);
    }
    // Reaching zero does not call back at once. The following frame does, without needing a new
    // second.
    m_harness->step();
    EXPECT_EQ(m_probe->ends, 1);
    for (int i = 0; i < 3; ++i) tick();
    EXPECT_EQ(m_probe->ends, 1);
    EXPECT_EQ(countTime(), 0);
    // The ending frame leaves the label alone, so the last text written by a tick stays.
    EXPECT_EQ(text(countDown), "00:01");
}

TEST_F(ZelqCountDownTest, AStallOfSeveralSecondsTakesOffOne) {
    ZelqCountDown* countDown = start(ZelqCountDown::MODE_SECONDS, 100, false);
    // The countdown reacts to the second having changed, not to how far it moved: a jump of 30 s
    // followed by five frames takes 100 to 99.
    Clock::advanceFakeTime(30.0);
    m_harness->step(5);
    EXPECT_EQ(countDown->getRemainingSeconds(), 99u);
    EXPECT_EQ(countTime(), 99);
}

TEST_F(ZelqCountDownTest, MinuteCallbackOnEveryFullMinute) {
    ZelqCountDown* countDown = start(ZelqCountDown::MODE_HOURS, 0.5f, true);
    std::vector<int> minutes;
    countDown->setMinEndCallBack([&minutes](int m) { minutes.push_back(m); });
    EXPECT_EQ(text(countDown), "00:30:00");
    // The first tick looks at the full 1800 s, a whole minute, and reports 30 before the count
    // drops to 1799. The next 59 ticks show 1799 down to 1741 and report nothing; the one after
    // shows 1740 and reports 29.
    tick();
    EXPECT_EQ(minutes, std::vector<int>{30});
    for (int i = 0; i < 59; ++i) tick();
    EXPECT_EQ(minutes, std::vector<int>{30});
    tick();
    EXPECT_EQ(minutes, (std::vector<int>{30, 29}));
    EXPECT_EQ(text(countDown), "00:29:00");
}

TEST_F(ZelqCountDownTest, StopShowsZeroAndEndsOnTheNextFrame) {
    ZelqCountDown* countDown = start(ZelqCountDown::MODE_SECONDS, 300, false);
    tick();
    // Stopping clears the text immediately but leaves the callback to the next frame, so a caller
    // is not called back from inside its own stop call.
    countDown->stopCountDown();
    EXPECT_EQ(text(countDown), "00:00");
    EXPECT_EQ(m_probe->ends, 0);
    m_harness->step();
    EXPECT_EQ(m_probe->ends, 1);
    EXPECT_EQ(text(countDown), "00:00");
}

TEST_F(ZelqCountDownTest, RestartAfterTheEndTicksOnTheNextFrame) {
    ZelqCountDown* countDown = start(ZelqCountDown::MODE_SECONDS, 1, false);
    tick();
    m_harness->step();
    ASSERT_EQ(m_probe->ends, 1);

    countDown->restartCountDown(300);
    m_harness->step();  // same wall-clock second: ticks at once all the same
    // The restarted count is shown before it is lowered, hence 05:00 on the label with 299 in the
    // store.
    EXPECT_EQ(text(countDown), "05:00");
    EXPECT_EQ(countTime(), 299);
    tick();
    EXPECT_EQ(text(countDown), "04:59");
}

// The hub starts the stamina clock in hours and restarts it with the stored seconds.
TEST_F(ZelqCountDownTest, HoursModeRestartedWithSecondsCountsSeconds) {
    ZelqCountDown* countDown = start(ZelqCountDown::MODE_HOURS, 250 / 3600.0f, false);
    EXPECT_EQ(countDown->getRemainingSeconds(), 250u);
    // The restart value is taken as seconds whatever the mode. Read as hours, 300 would become
    // 1080000 s.
    countDown->restartCountDown(300);
    m_harness->step();
    EXPECT_EQ(text(countDown), "05:00");
    EXPECT_EQ(countDown->getRemainingSeconds(), 299u);
    EXPECT_EQ(countDown->getMode(), ZelqCountDown::MODE_HOURS);
}

TEST_F(ZelqCountDownTest, StartingAgainAfterTheEndCountsAgain) {
    ZelqCountDown* countDown = start(ZelqCountDown::MODE_SECONDS, 0, false);
    m_harness->step();
    ASSERT_EQ(m_probe->ends, 1);
    // A countdown that has ended can be started again with the full setup call, which must also
    // make it tick again: 3 becomes 2 in the store.
    countDown->setZelqCountDown(ZelqCountDown::MODE_SECONDS, 3, nullptr, false);
    // A new label of its own replaces the first one.
    EXPECT_EQ(countDown->getChildrenCount(), 1u);
    tick();
    EXPECT_EQ(countTime(), 2);
}

TEST_F(ZelqCountDownTest, GivenLabelIsWrittenAndAdopted) {
    Label* label = Label::createWithSystemFont("", "Arial", 30);
    ZelqCountDown* countDown = ZelqCountDown::create();
    countDown->setZelqCountDown(ZelqCountDown::MODE_SECONDS, 65, label, false);
    EXPECT_EQ(label->getParent(), countDown);
    EXPECT_EQ(label->getString(), "01:05");
    EXPECT_EQ(countDown->getContentSize().width, label->getContentSize().width);
    EXPECT_EQ(countDown->getContentSize().height, label->getContentSize().height);
    m_scene->addChild(countDown);
    // The first tick shows the starting 65 s again, so it takes a second one to reach 01:04.
    tick();
    tick();
    EXPECT_EQ(label->getString(), "01:04");
}

TEST_F(ZelqCountDownTest, EndCallbackOfAFreedTargetIsSkipped) {
    auto* gone = new EndProbe();
    ZelqCountDown* countDown = ZelqCountDown::create();
    countDown->setEndCallBack(&EndProbe::onEnd, gone);
    countDown->setZelqCountDown(ZelqCountDown::MODE_SECONDS, 0, nullptr, false);
    m_scene->addChild(countDown);
    // The countdown must not keep its target alive: this release frees the probe while the
    // callback is still registered. Nothing can be counted afterwards, so getting through the two
    // frames is the whole check.
    gone->release();
    m_harness->step(2);  // ends without reaching the freed target
    SUCCEED();
}

TEST_F(ZelqCountDownTest, EndCallbackMayRemoveTheCountdown) {
    ZelqCountDown* countDown = ZelqCountDown::create();
    struct Owner : Ref {
        ZelqCountDown* countDown = nullptr;
        // This takes the countdown out of the scene during its own end callback, so the
        // countdown's code has to cope with being removed before the call returns.
        void onEnd() { countDown->removeFromParent(); }
    };
    auto* owner = new Owner();
    owner->countDown = countDown;
    countDown->setEndCallBack(&Owner::onEnd, owner);
    countDown->setZelqCountDown(ZelqCountDown::MODE_SECONDS, 0, nullptr, false);
    m_scene->addChild(countDown);
    m_harness->step(2);
    EXPECT_EQ(m_scene->getChildrenCount(), 0u);
    owner->release();
}

TEST(ZelqClock, PartsOfSeconds) {
    struct Case {
        unsigned seconds;
        int hour, min, sec;
    };
    // Hours are a plain total and do not wrap into days: 90061 s is 25 h, 1 min and 1 s. The pairs
    // 59/60 and 3599/3600 check both sides of a carry.
    const Case cases[] = {{0, 0, 0, 0}, {59, 0, 0, 59}, {60, 0, 1, 0}, {3599, 0, 59, 59},
                          {3600, 1, 0, 0}, {3725, 1, 2, 5}, {90061, 25, 1, 1}};
    for (const Case& c : cases) {
        EXPECT_EQ(getHour(c.seconds), c.hour) << c.seconds;
        EXPECT_EQ(getMin(c.seconds), c.min) << c.seconds;
        EXPECT_EQ(getSec(c.seconds), c.sec) << c.seconds;
    }
}

// The fake wall clock set to a local time of day (hour 2-20 so the cases stay within today).
void setLocalTime(int hour, int min, int sec) {
    std::time_t t = 1700000000;
    std::tm parts{};
    localtime_r(&t, &parts);
    // Shifts the instant by the difference in each part, so the result does not depend on the
    // machine's time zone. The added quarter second keeps the clock inside the second and not on
    // its edge.
    t += (hour - parts.tm_hour) * 3600 + (min - parts.tm_min) * 60 + (sec - parts.tm_sec);
    Clock::setFakeTime(static_cast<double>(t) + 0.25);
}

TEST(ZelqClock, NowAndSecondsUntilAClockHour) {
    setLocalTime(14, 0, 0);
    EXPECT_EQ(getHourNow(), 14);
    EXPECT_EQ(getMinNow(), 0);
    EXPECT_EQ(getSecNow(), 0);
    struct Case {
        float hour;
        unsigned seconds;
    };
    // At 14:00, 16.25 is 2.25 h away, or 8100 s. An hour already reached or passed gives 0 and
    // does not roll over to tomorrow.
    const Case atFourteen[] = {{14.5f, 1800}, {16.25f, 8100}, {23.0f, 9 * 3600}, {14.0f, 0}, {9.5f, 0}};
    for (const Case& c : atFourteen) EXPECT_EQ(getTotalSecond(c.hour), c.seconds) << c.hour;

    setLocalTime(20, 59, 59);
    EXPECT_EQ(getTotalSecond(21.0f), 1u);
    EXPECT_EQ(getTotalSecond(21.5f), 1801u);
    // This test has no fixture to tidy up after it, so it hands the clock back itself.
    Clock::useRealTime();
}

TEST_F(ZelqCountDownTest, UntilHourModeCountsToThatClockTime) {
    setLocalTime(10, 15, 0);
    ZelqCountDown* countDown = ZelqCountDown::create();
    countDown->setZelqCountDown(ZelqCountDown::MODE_UNTIL_HOUR, 12.0f, nullptr, true);
    EXPECT_EQ(text(countDown), "01:45:00");
    // The same countdown is set again with an hour that has passed, which must replace the old 1 h
    // 45 min by zero.
    countDown->setZelqCountDown(ZelqCountDown::MODE_UNTIL_HOUR, 9.0f, nullptr, true);
    EXPECT_EQ(text(countDown), "00:00:00");
}

}  // namespace
