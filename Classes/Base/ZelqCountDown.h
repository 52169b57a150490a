#pragma once
// A countdown shown in a label: minutes and seconds, or hours, minutes and seconds. It takes one
// second off each frame in which the wall-clock second has changed, reports each full minute and
// the end, and (unless told not to) writes the seconds left to the stored integer "COUNTTIME" on
// every tick, so the stamina clock can be resumed after a restart. A stall of several seconds (the app in the
// background) takes off one second only.
#include <cstdint>
#include <functional>
#include <string>

#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"

// Local clock of the device.
int getHourNow();
int getMinNow();
int getSecNow();
// Parts of a number of seconds: whole hours, minutes within the hour, seconds within the minute.
int getHour(unsigned int seconds);
int getMin(unsigned int seconds);
int getSec(unsigned int seconds);
// Seconds from now until the clock time `hour` of today (21.5 is 21:30); 0 once it has passed.
unsigned int getTotalSecond(float hour);

class ZelqCountDown : public engine::Layer {
public:
    // Until a clock hour of today, a number of hours, a number of seconds.
    static constexpr int MODE_UNTIL_HOUR = 1;
    static constexpr int MODE_HOURS = 2;
    static constexpr int MODE_SECONDS = 3;

    ENGINE_CREATE_FUNC(ZelqCountDown)
    ~ZelqCountDown() override;
    bool init() override;

    // Starts counting `value` (read by the mode) down in `label`, or in a label of its own when
    // none is given; the label becomes this node's child.
    void setZelqCountDown(int mode, float value, engine::Label* label, bool showHours);
    // Counts again from `value`, ticking on the next frame: a clock hour in the until-hour mode,
    // a number of seconds in the other two (the hours mode is only started in hours).
    void restartCountDown(float value);
    // Shows "00:00"; the next frame ends the countdown and calls the end callback.
    void stopCountDown();

    template <typename T>
    void setEndCallBack(void (T::*method)(), T* target) {
        // A target freed before the end is skipped, never called.
        m_endCallBack = engine::bindMember(target, method);
    }
    // Called with the minutes part of the time left whenever its seconds part is 0.
    void setMinEndCallBack(std::function<void(int)> callback) { m_minEndCallBack = std::move(callback); }
    // "COUNTTIME" belongs to the stamina clock: a countdown of anything else turns this off.
    void setKeepsStoredTime(bool keeps) { m_keepsStoredTime = keeps; }

    void update(float dt) override;

    unsigned int getRemainingSeconds() const { return m_remaining; }
    int getMode() const { return m_mode; }
    engine::Label* getLabel() const { return m_label.get(); }
    // The text of a time left under the show-hours flag.
    std::string formatTime(unsigned int seconds) const;

    ZelqCountDown() = default;

private:
    // The seconds a mode's value stands for; an unknown mode keeps the current count.
    unsigned int secondsFor(int mode, float value) const;

    bool m_showHours = true;
    bool m_keepsStoredTime = true;
    int m_mode = MODE_UNTIL_HOUR;
    unsigned int m_remaining = 0;
    int64_t m_lastSecond = 0;
    // A caller may free its label; a freed one ends the countdown instead of being written.
    engine::WeakRef<engine::Label> m_label;
    std::function<void()> m_endCallBack;
    std::function<void(int)> m_minEndCallBack;
};
