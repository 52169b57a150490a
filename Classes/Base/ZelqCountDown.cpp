#include "Base/ZelqCountDown.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <limits>

#include "Base/StoreKey.h"
#include "Base/ZelqData.h"
#include "engine/base/Clock.h"

namespace {

constexpr int kUpdatePriority = 1;

std::tm localNow() {
    const std::time_t now = static_cast<std::time_t>(engine::Clock::unixTime());
    std::tm parts{};
    localtime_r(&now, &parts);
    return parts;
}

// A count of seconds as an unsigned int: negative (or not a number) is 0, too large is the most.
unsigned int toSeconds(double seconds) {
    if (!(seconds > 0.0)) return 0;
    if (seconds >= static_cast<double>(std::numeric_limits<unsigned int>::max()))
        return std::numeric_limits<unsigned int>::max();
    return static_cast<unsigned int>(seconds);
}

}  // namespace

int getHourNow() { return localNow().tm_hour; }
int getMinNow() { return localNow().tm_min; }
int getSecNow() { return localNow().tm_sec; }

int getHour(unsigned int seconds) { return static_cast<int>(seconds / 3600); }
int getMin(unsigned int seconds) { return static_cast<int>(seconds % 3600 / 60); }
int getSec(unsigned int seconds) { return static_cast<int>(seconds % 60); }

unsigned int getTotalSecond(float hour) {
    const std::tm now = localNow();
    const double current = now.tm_hour + now.tm_min / 60.0 + now.tm_sec / 3600.0;
    const double d = static_cast<double>(hour) - current;
    if (!(d > 0.0)) return 0;
    const int h = static_cast<int>(d);
    // Rounded to the second: "21.5 - 21:00" must give 30 minutes, not 29:59.
    const long f = std::lround((d - h) * 3600.0);
    const long total = static_cast<long>(h) * 3600 + f / 60 * 60 + f % 60;
    return total > 0 ? toSeconds(static_cast<double>(total)) : 0;
}

ZelqCountDown::~ZelqCountDown() { m_minEndCallBack = nullptr; }

bool ZelqCountDown::init() {
    if (!Layer::init()) return false;
    scheduleUpdateWithPriority(kUpdatePriority);
    return true;
}

unsigned int ZelqCountDown::secondsFor(int mode, float value) const {
    switch (mode) {
        case MODE_UNTIL_HOUR:
            return getTotalSecond(value);
        case MODE_HOURS:
            // Rounded: the hub starts this mode with seconds / 3600, which a float cannot always
            // carry back exactly (250 s would come back as 249.99... and show 249).
            return toSeconds(std::round(static_cast<double>(value) * 3600.0));
        case MODE_SECONDS:
            return toSeconds(value);
        default:
            return m_remaining;
    }
}

std::string ZelqCountDown::formatTime(unsigned int seconds) const {
    char text[32];
    if (m_showHours)
        std::snprintf(text, sizeof(text), "%02d:%02d:%02d", getHour(seconds), getMin(seconds), getSec(seconds));
    else
        std::snprintf(text, sizeof(text), "%02d:%02d", getMin(seconds), getSec(seconds));
    return text;
}

void ZelqCountDown::setZelqCountDown(int mode, float value, engine::Label* label, bool showHours) {
    m_showHours = showHours;
    m_mode = mode;
    m_remaining = secondsFor(mode, value);
    const std::string text = formatTime(m_remaining);

    engine::Label* shown = label;
    if (shown) {
        shown->setString(text);
    } else {
        shown = engine::Label::createWithSystemFont(text, "Arial", 25);
        if (!shown) return;
        shown->setAnchorPoint(engine::Vec2::ZERO);
    }
    // A label of an earlier start would otherwise keep showing its old time beside the new one.
    engine::Label* previous = m_label.get();
    if (previous && previous != shown && previous->getParent() == this) removeChild(previous, true);
    m_label = shown;
    setContentSize(shown->getContentSize());
    // A label that already has a parent stays there and is still written.
    if (!shown->getParent()) addChild(shown);
    m_lastSecond = engine::Clock::unixTime();
    // A countdown that had ended is started again, not left standing.
    scheduleUpdateWithPriority(kUpdatePriority);
}

void ZelqCountDown::restartCountDown(float value) {
    // The hours mode counts seconds from here on, as every caller restarts it with seconds.
    const int mode = m_mode == MODE_HOURS ? MODE_SECONDS : m_mode;
    m_remaining = secondsFor(mode, value);
    m_lastSecond = engine::Clock::unixTime() - 1;
    scheduleUpdateWithPriority(kUpdatePriority);
}

void ZelqCountDown::stopCountDown() {
    m_remaining = 0;
    if (engine::Label* label = m_label.get()) label->setString("00:00");
}

void ZelqCountDown::update(float) {
    engine::Label* label = m_label.get();
    if (m_remaining == 0 || !label) {
        unscheduleUpdate();
        // The callback may free this countdown (its owner removing it): nothing follows.
        if (m_endCallBack) {
            const std::function<void()> callback = m_endCallBack;
            callback();
        }
        return;
    }
    const int64_t now = engine::Clock::unixTime();
    if (now == m_lastSecond) return;
    m_lastSecond = now;
    engine::RefPtr<ZelqCountDown> self(this);  // the minute callback may remove this countdown
    label->setString(formatTime(m_remaining));
    if (getSec(m_remaining) == 0 && m_minEndCallBack) {
        const std::function<void(int)> callback = m_minEndCallBack;
        callback(getMin(m_remaining));
    }
    --m_remaining;
    if (m_keepsStoredTime) ZelqData::getInstance()->setNativeInteger(StoreKey::COUNTTIME, static_cast<int>(m_remaining));
}
