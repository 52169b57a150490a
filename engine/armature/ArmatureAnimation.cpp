/*
 * Keeps the clock of one armature's movement and turns its progress into callbacks. Starting a
 * movement only resets state; while it plays, an update raises a pending START, advances the time,
 * raises the frame events reached, and then wraps or completes. A callback may itself play, stop
 * or pause, so m_serial and m_paused are checked after it returns, and the update gives up the
 * rest of its step when they show a change.
 */
#include "engine/armature/ArmatureAnimation.h"

#include <cmath>

#include "engine/armature/Armature.h"
#include "engine/armature/Bone.h"
#include "engine/base/Log.h"

namespace engine {
namespace {

// Time sums of float frame steps land a hair short of round durations; this much counts as there.
constexpr double kTimeEpsilon = 1e-6;

// The small addition keeps a float time from falling into the frame before: 0.7f times 60 is about
// 41.9999993, which floor alone would make 41 instead of 42.
int frameIndexAt(double seconds) {
    return static_cast<int>(std::floor(seconds * ArmatureAnimation::kFramesPerSecond + 1e-4));
}

}  // namespace

ArmatureAnimation::ArmatureAnimation(Armature* armature, AnimationData* data) : m_armature(armature), m_data(data) {
    if (!m_data) {
        m_data = RefPtr<AnimationData>(new AnimationData());
        m_data->release();
    }
}

ArmatureAnimation::~ArmatureAnimation() = default;

void ArmatureAnimation::play(const std::string& movementName, int durationTo, int loop) {
    const std::string armatureName = m_armature ? m_armature->getName() : std::string();
    const MovementData* movement = m_data->getMovement(movementName);
    if (!movement) {
        logOnce("armature-movement:" + armatureName + "/" + movementName, LogLevel::Warn, "armature",
                "armature \"%s\" has no movement \"%s\"; play ignored", armatureName.c_str(),
                movementName.c_str());
        return;
    }
    start(movement, loop);
}

void ArmatureAnimation::playWithIndex(int index, int durationTo, int loop) {
    const MovementData* movement = m_data->getMovementByIndex(index);
    if (!movement) {
        const std::string armatureName = m_armature ? m_armature->getName() : std::string();
        logOnce("armature-movement-index:" + armatureName + "/" + std::to_string(index), LogLevel::Warn, "armature",
                "armature \"%s\" has no movement number %d (it has %d); play ignored", armatureName.c_str(), index,
                getMovementCount());
        return;
    }
    start(movement, loop);
}

// m_movement points into m_data, which this object holds a reference to. Changing m_serial tells
// an update waiting on a callback that its movement is no longer the current one.
void ArmatureAnimation::start(const MovementData* movement, int loop) {
    m_movement = movement;
    m_movementId = movement->name;
    m_loop = loop < 0 ? movement->loop : loop > 0;
    m_time = 0;
    m_nextEvent = 0;
    m_playing = true;
    m_paused = false;
    m_finished = false;
    m_startPending = true;
    ++m_serial;
}

// The movement and its time stay, so getBonePose still answers with the pose reached; m_finished
// is what empties the current movement ID.
void ArmatureAnimation::stop() {
    if (!m_movement) return;
    m_playing = false;
    m_paused = false;
    m_finished = true;
    m_startPending = false;
    ++m_serial;
}

// m_serial, m_time and m_nextEvent are left alone, so after resume() the next update raises
// whatever events were still due.
void ArmatureAnimation::pause() {
    if (m_playing) m_paused = true;
}

void ArmatureAnimation::resume() { m_paused = false; }

std::string ArmatureAnimation::getCurrentMovementID() const {
    return m_movement && !m_finished ? m_movementId : std::string();
}

int ArmatureAnimation::getCurrentFrameIndex() const { return frameIndexAt(m_time); }

bool ArmatureAnimation::raiseMovementEvent(MovementEventType type) {
    if (!m_movementCallback) return true;
    const unsigned long serial = m_serial;
    // Copies: the callback may replace itself or start another movement.
    MovementEventCallback callback = m_movementCallback;
    const std::string id = m_movementId;
    callback(m_armature, type, id);
    return unchanged(serial);
}

bool ArmatureAnimation::raiseFrameEvents(double upTo) {
    const std::vector<FrameEventData>& events = m_movement->events;
    const unsigned long serial = m_serial;
    while (m_nextEvent < events.size() && events[m_nextEvent].time <= upTo + kTimeEpsilon) {
        // Counted before the callback runs: a play() inside it sets m_nextEvent to 0, and counting
        // afterwards would skip the new movement's first event.
        const FrameEventData& event = events[m_nextEvent++];
        if (!m_frameCallback) continue;
        FrameEventCallback callback = m_frameCallback;
        Bone* bone = m_armature ? m_armature->getBone(event.bone) : nullptr;
        callback(bone, event.name, frameIndexAt(event.time), frameIndexAt(upTo));
        if (!unchanged(serial)) return false;
    }
    return true;
}

void ArmatureAnimation::update(float dt) {
    if (!m_movement || !m_playing || m_paused) return;
    // A callback may free the armature, and with it this object.
    RefPtr<ArmatureAnimation> keepSelf(this);
    RefPtr<Armature> keepArmature(m_armature);
    if (m_startPending) {
        m_startPending = false;
        if (!raiseMovementEvent(START)) return;
    }
    const double duration = m_movement->duration;
    if (dt > 0) m_time += static_cast<double>(dt) * m_speedScale;
    // With a duration of 1 and the time at 3.2, the loop finishes this pass's events, wraps to
    // 2.2, 1.2 and 0.2, then raises the events up to 0.2 and leaves. An event at the very end of a
    // pass comes before its LOOP_COMPLETE or COMPLETE.
    for (;;) {
        if (!raiseFrameEvents(std::min(m_time, duration))) return;
        if (m_time + kTimeEpsilon < duration) return;
        if (!m_loop) {
            // The state is settled first, so the callback sees a finished movement and may start
            // another; nothing here touches it afterwards.
            m_time = duration;
            m_playing = false;
            m_finished = true;
            raiseMovementEvent(COMPLETE);
            return;
        }
        // One loop-complete per wrap, however many wraps this step holds.
        m_time = std::max(0.0, m_time - duration);
        // Reset ahead of the callback, so a pause made there resumes with the new pass's first
        // event.
        m_nextEvent = 0;
        if (!raiseMovementEvent(LOOP_COMPLETE)) return;
    }
}

}  // namespace engine
