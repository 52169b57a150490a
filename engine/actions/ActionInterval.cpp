/*
 * Changes a node's properties over time and combines such actions into larger ones.
 * ActionInterval::step adds up frame times, turns them into a fraction t from 0 to 1 and hands it
 * to update, which computes the property from values captured in startWithTarget; so an action
 * must be started before it is stepped. Sequence, Spawn and Repeat translate their own t into a t
 * for each member and call its update, while RepeatForever and Speed pass on step instead.
 * Reversing gives a new action, or null where some part has no reverse.
 */
#include "engine/actions/ActionInterval.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "engine/nodes/Node.h"

namespace engine {
namespace {

// Added to the current time before it is compared with an end, so frame times whose sum falls a
// hair short still count as having reached it.
constexpr double kSlack = ActionInterval::kTimeSlack;

// Clamps before converting, since a float outside the range of uint8_t has no defined conversion.
// Rounds to nearest, halves upward: 127.5 gives 128, and 282.5 gives 255.
uint8_t toByte(float value) {
    return static_cast<uint8_t>(std::lround(clampf(value, 0.0f, 255.0f)));
}

uint8_t lerpByte(uint8_t from, uint8_t to, float t) {
    return toByte(static_cast<float>(from) + (static_cast<float>(to) - static_cast<float>(from)) * t);
}

// Up to the first null, which ends a null-terminated list.
std::vector<FiniteTimeAction*> membersOf(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> members;
    for (FiniteTimeAction* action : actions) {
        // Ends the list rather than skipping the entry: {a, null, b} yields only a.
        if (!action) break;
        members.push_back(action);
    }
    return members;
}

}  // namespace

// ---- ActionInterval ----

bool ActionInterval::initWithDuration(float duration) {
    // A negative duration becomes 0, which makes the action finish on its first step.
    m_duration = std::max(0.0f, duration);
    return true;
}

// Before the first step nothing is done, not even an action of zero duration; otherwise it could
// be dropped without its update(1) ever running.
bool ActionInterval::isDone() const { return !m_firstTick && m_elapsed + kSlack >= m_duration; }

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0;
    m_firstTick = true;
}

// The first step after a start ignores dt and shows t = 0, so the time of the frame in which the
// action was started is not charged to it. With a duration of 1, steps of 0.5 give t = 0, 0.5 and
// 1. Only step advances m_elapsed; an action driven through update by a container keeps it at 0.
void ActionInterval::step(float dt) {
    if (m_firstTick) {
        m_firstTick = false;
        m_elapsed = 0;
    } else {
        m_elapsed += dt;
    }
    // Done means t = 1 exactly, also for a zero duration.
    const float t = isDone() ? 1.0f
                             : clampf(static_cast<float>(m_elapsed / std::max<double>(m_duration, FLT_EPSILON)),
                                      0.0f, 1.0f);
    update(t);
}

// ---- moves ----

MoveBy* MoveBy::create(float duration, const Vec2& delta) { return createWithInit<MoveBy>(duration, delta); }

bool MoveBy::init(float duration, const Vec2& delta) {
    m_delta = delta;
    return initWithDuration(duration);
}

MoveBy* MoveBy::clone() const { return MoveBy::create(m_duration, m_delta); }
MoveBy* MoveBy::reverse() const { return MoveBy::create(m_duration, -m_delta); }

// The start position is read here, not at creation, so the same action can run again from wherever
// the target then is. Each update sets an absolute position from it, so rounding does not build
// up, but position changes made by others during the move are overwritten. The target must not be
// null.
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void MoveBy::update(float t) {
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

MoveTo* MoveTo::create(float duration, const Vec2& position) { return createWithInit<MoveTo>(duration, position); }

bool MoveTo::init(float duration, const Vec2& position) {
    m_end = position;
    return initWithDuration(duration);
}

MoveTo* MoveTo::clone() const { return MoveTo::create(m_duration, m_end); }

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Must follow the base call, which sets m_start. The delta is worked out afresh on every
    // start, so a restarted or cloned MoveTo still ends at m_end.
    m_delta = m_end - m_start;
}

JumpBy* JumpBy::create(float duration, const Vec2& delta, float height, unsigned int jumps) {
    return createWithInit<JumpBy>(duration, delta, height, jumps);
}

bool JumpBy::init(float duration, const Vec2& delta, float height, unsigned int jumps) {
    m_delta = delta;
    m_height = height;
    m_jumps = jumps;
    return initWithDuration(duration);
}

JumpBy* JumpBy::clone() const { return JumpBy::create(m_duration, m_delta, m_height, m_jumps); }
// Only the travel is negated; the height stays, so the way back also jumps upward.
JumpBy* JumpBy::reverse() const { return JumpBy::create(m_duration, -m_delta, m_height, m_jumps); }

void JumpBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getPosition();
}

void JumpBy::update(float t) {
    if (!m_target) return;
    // Each jump is a parabola over its share of the time, peaking at `height`.
    const float phase = std::fmod(t * static_cast<float>(m_jumps), 1.0f);
    // The factor 4 makes the peak equal m_height, as phase x (1 - phase) is at most 0.25. With 2
    // jumps, t = 0.25 gives phase 0.5 and the full height; t = 1 gives phase 0, leaving just
    // m_delta. With 0 jumps the phase stays 0 and the target moves in a straight line.
    const float y = m_height * 4.0f * phase * (1.0f - phase) + m_delta.y * t;
    m_target->setPosition(m_start + Vec2(m_delta.x * t, y));
}

JumpTo* JumpTo::create(float duration, const Vec2& position, float height, unsigned int jumps) {
    return createWithInit<JumpTo>(duration, position, height, jumps);
}

bool JumpTo::init(float duration, const Vec2& position, float height, unsigned int jumps) {
    m_end = position;
    // The delta is a placeholder until startWithTarget knows where the target stands.
    return JumpBy::init(duration, Vec2::ZERO, height, jumps);
}

JumpTo* JumpTo::clone() const { return JumpTo::create(m_duration, m_end, m_height, m_jumps); }

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    m_delta = m_end - m_start;
}

// ---- scale and rotation ----

ScaleTo* ScaleTo::create(float duration, float scale) { return createWithInit<ScaleTo>(duration, scale, scale); }
ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    return createWithInit<ScaleTo>(duration, scaleX, scaleY);
}

bool ScaleTo::init(float duration, float scaleX, float scaleY) {
    m_endX = scaleX;
    m_endY = scaleY;
    return initWithDuration(duration);
}

ScaleTo* ScaleTo::clone() const { return ScaleTo::create(m_duration, m_endX, m_endY); }

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    m_deltaX = m_endX - m_startX;
    m_deltaY = m_endY - m_startY;
}

void ScaleTo::update(float t) {
    if (!m_target) return;
    m_target->setScaleX(m_startX + m_deltaX * t);
    m_target->setScaleY(m_startY + m_deltaY * t);
}

ScaleBy* ScaleBy::create(float duration, float scale) { return createWithInit<ScaleBy>(duration, scale, scale); }
ScaleBy* ScaleBy::create(float duration, float scaleX, float scaleY) {
    return createWithInit<ScaleBy>(duration, scaleX, scaleY);
}

ScaleBy* ScaleBy::clone() const { return ScaleBy::create(m_duration, m_endX, m_endY); }

ScaleBy* ScaleBy::reverse() const {
    // A factor of 0 flattens the target and no factor undoes that, so there is no reverse; this
    // also avoids dividing by zero.
    if (m_endX == 0 || m_endY == 0) return nullptr;
    return ScaleBy::create(m_duration, 1.0f / m_endX, 1.0f / m_endY);
}

// Here m_endX and m_endY hold factors, not final scales, so this bypasses ScaleTo's version and
// works out its own deltas. A start scale of 2 with factor 3 gives a delta of 4 and ends at 6;
// update can then be the same for both classes.
void ScaleBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
    m_deltaX = m_startX * m_endX - m_startX;
    m_deltaY = m_startY * m_endY - m_startY;
}

RotateTo* RotateTo::create(float duration, float degrees) { return createWithInit<RotateTo>(duration, degrees); }

bool RotateTo::init(float duration, float degrees) {
    m_end = degrees;
    return initWithDuration(duration);
}

RotateTo* RotateTo::clone() const { return RotateTo::create(m_duration, m_end); }

// Picks the shorter way round. fmod leaves a difference between -360 and 360, and the two
// corrections bring it to at most half a turn either way. From 350 to 10 the difference is -340,
// which becomes 20, so the target turns 20 degrees forward. Exactly 180 or -180 is kept with its
// sign.
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    float diff = std::fmod(m_end - target->getRotation(), 360.0f);
    if (diff > 180.0f) diff -= 360.0f;
    if (diff < -180.0f) diff += 360.0f;
    m_diff = diff;
}

void RotateTo::update(float t) {
    // Counted back from the end so the last step lands on the asked angle, not on a turn of it.
    if (m_target) m_target->setRotation(t >= 1.0f ? m_end : m_end - m_diff * (1.0f - t));
}

RotateBy* RotateBy::create(float duration, float degrees) { return createWithInit<RotateBy>(duration, degrees); }

bool RotateBy::init(float duration, float degrees) {
    m_delta = degrees;
    return initWithDuration(duration);
}

RotateBy* RotateBy::clone() const { return RotateBy::create(m_duration, m_delta); }
RotateBy* RotateBy::reverse() const { return RotateBy::create(m_duration, -m_delta); }

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_start = target->getRotation();
}

// Unlike RotateTo, the angle is not reduced, so a delta of 720 makes two full turns.
void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_delta * t);
}

OrbitCamera* OrbitCamera::create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                                 float angleX, float deltaAngleX) {
    return createWithInit<OrbitCamera>(duration, radius, deltaRadius, angleZ, deltaAngleZ, angleX, deltaAngleX);
}

bool OrbitCamera::init(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
                       float deltaAngleX) {
    m_radius = radius;
    m_deltaRadius = deltaRadius;
    m_angleZ = angleZ;
    m_deltaAngleZ = deltaAngleZ;
    m_angleX = angleX;
    m_deltaAngleX = deltaAngleX;
    return initWithDuration(duration);
}

OrbitCamera* OrbitCamera::clone() const {
    return OrbitCamera::create(m_duration, m_radius, m_deltaRadius, m_angleZ, m_deltaAngleZ, m_angleX, m_deltaAngleX);
}

// Begins where this one ends and negates each change: an orbit from 30 by 60 degrees becomes one
// from 90 by -60.
OrbitCamera* OrbitCamera::reverse() const {
    return OrbitCamera::create(m_duration, m_radius + m_deltaRadius, -m_deltaRadius, m_angleZ + m_deltaAngleZ,
                               -m_deltaAngleZ, m_angleX + m_deltaAngleX, -m_deltaAngleX);
}

void OrbitCamera::update(float t) {
    if (!m_target) return;
    const double radians = (m_angleZ + m_deltaAngleZ * t) * M_PI / 180.0;
    double width = std::cos(radians);
    // A turn of exactly 90 degrees is edge-on, not a hair of the mirrored face.
    if (std::fabs(width) < 1e-6) width = 0.0;
    // The horizontal scale is the cosine of the angle times the vertical scale, so the target
    // appears to turn about its vertical axis: full width at 0 degrees, half at 60, mirrored at
    // 180. Being based on scaleY, it replaces whatever scaleX the target had.
    m_target->setScaleX(static_cast<float>(width) * m_target->getScaleY());
}

// ---- opacity and colour ----

FadeTo* FadeTo::create(float duration, uint8_t opacity) { return createWithInit<FadeTo>(duration, opacity); }

bool FadeTo::init(float duration, uint8_t opacity) {
    m_to = opacity;
    return initWithDuration(duration);
}

FadeTo* FadeTo::clone() const { return FadeTo::create(m_duration, m_to); }

// Fades from the opacity the target has now, so FadeIn on a half-transparent node continues from
// there rather than from 0.
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (m_target) m_target->setOpacity(lerpByte(m_from, m_to, t));
}

FadeIn* FadeIn::create(float duration) { return createWithInit<FadeIn>(duration, static_cast<uint8_t>(255)); }
FadeIn* FadeIn::clone() const { return FadeIn::create(m_duration); }
// The reverse heads for opacity 0, not for the opacity that the target had before the fade.
FadeTo* FadeIn::reverse() const { return FadeOut::create(m_duration); }

FadeOut* FadeOut::create(float duration) { return createWithInit<FadeOut>(duration, static_cast<uint8_t>(0)); }
FadeOut* FadeOut::clone() const { return FadeOut::create(m_duration); }
FadeTo* FadeOut::reverse() const { return FadeIn::create(m_duration); }

TintTo* TintTo::create(float duration, const Color3B& color) { return createWithInit<TintTo>(duration, color); }

bool TintTo::init(float duration, const Color3B& color) {
    m_to = color;
    return initWithDuration(duration);
}

TintTo* TintTo::clone() const { return TintTo::create(m_duration, m_to); }

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintTo::update(float t) {
    if (!m_target) return;
    m_target->setColor(Color3B(lerpByte(m_from.r, m_to.r, t), lerpByte(m_from.g, m_to.g, t),
                               lerpByte(m_from.b, m_to.b, t)));
}

TintBy* TintBy::create(float duration, int16_t dr, int16_t dg, int16_t db) {
    return createWithInit<TintBy>(duration, dr, dg, db);
}

bool TintBy::init(float duration, int16_t dr, int16_t dg, int16_t db) {
    m_dr = dr;
    m_dg = dg;
    m_db = db;
    return initWithDuration(duration);
}

TintBy* TintBy::clone() const { return TintBy::create(m_duration, m_dr, m_dg, m_db); }

// Undoes the tint only if no channel was clamped: 200 plus 100 stops at 255, and the reverse then
// ends at 155.
TintBy* TintBy::reverse() const {
    return TintBy::create(m_duration, static_cast<int16_t>(-m_dr), static_cast<int16_t>(-m_dg),
                          static_cast<int16_t>(-m_db));
}

void TintBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getColor();
}

void TintBy::update(float t) {
    if (!m_target) return;
    // Clamps the result, not the deltas, so a channel that reaches its limit waits there: from 200
    // with a delta of 100 it is at 255 from t = 0.55 on.
    m_target->setColor(Color3B(toByte(m_from.r + m_dr * t), toByte(m_from.g + m_dg * t), toByte(m_from.b + m_db * t)));
}

// ---- time ----

DelayTime* DelayTime::create(float duration) { return createWithInit<DelayTime>(duration); }
DelayTime* DelayTime::clone() const { return DelayTime::create(m_duration); }
DelayTime* DelayTime::reverse() const { return DelayTime::create(m_duration); }

Blink* Blink::create(float duration, unsigned int times) { return createWithInit<Blink>(duration, times); }

bool Blink::init(float duration, unsigned int times) {
    m_times = times;
    return initWithDuration(duration);
}

Blink* Blink::clone() const { return Blink::create(m_duration, m_times); }
Blink* Blink::reverse() const { return clone(); }

// The visibility is remembered so stop can put it back, whichever half of a blink the action ends
// in.
void Blink::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_originalVisible = target->isVisible();
}

void Blink::update(float t) {
    if (!m_target || m_times == 0) return;
    // Each blink: hidden for the first half of its slice, shown for the second.
    const float slice = 1.0f / static_cast<float>(m_times);
    // With 2 blinks a slice is 0.5: t = 0.1 is hidden, t = 0.3 shown and t = 0.6 hidden again. At
    // t = 1 the remainder is 0, which means hidden, so the final visibility comes from stop.
    m_target->setVisible(std::fmod(t, slice) > slice / 2);
}

void Blink::stop() {
    if (m_target) m_target->setVisible(m_originalVisible);
    ActionInterval::stop();
}

// ---- Sequence ----

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    return createWithInit<Sequence>(actions);
}

// Lays the members end to end on one time line. Durations 1, 0 and 2 give the spans 0 to 1, 1 to 1
// and 1 to 3, and a total of 3. A negative duration counts as 0, so the ends never decrease. An
// empty list gives a sequence of zero duration.
bool Sequence::init(const std::vector<FiniteTimeAction*>& actions) {
    float time = 0;
    for (FiniteTimeAction* action : membersOf(actions)) {
        const float start = time;
        time += std::max(0.0f, action->getDuration());
        m_members.push_back({action, start, time});
    }
    return initWithDuration(time);
}

Sequence* Sequence::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const Member& member : m_members) copies.push_back(member.action->clone());
    return Sequence::createWithVector(copies);
}

// Reverses each member and their order. One member without a reverse, such as a Place or
// RemoveSelf, makes the whole result null.
Sequence* Sequence::reverse() const {
    std::vector<FiniteTimeAction*> reversed;
    for (auto it = m_members.rbegin(); it != m_members.rend(); ++it) {
        FiniteTimeAction* action = it->action->reverse();
        if (!action) return nullptr;  // the ones made so far are autoreleased
        reversed.push_back(action);
    }
    return Sequence::createWithVector(reversed);
}

// No member is started yet: each must capture its start values only after the members before it
// have done their work.
void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_current = 0;
    m_currentStarted = false;
}

// With spans 0 to 1, 1 to 1 and 1 to 3, a jump to t = 0.5 means now = 1.5: the first member gets
// update(1) and stop, the second is started, updated and stopped, and the third starts and gets
// 0.25. So a long frame skips no member. m_current only moves forward, so a smaller t later does
// not bring finished members back.
void Sequence::update(float t) {
    const bool atEnd = t >= 1.0f;
    const double now = static_cast<double>(t) * m_duration;
    // Finish every member that ends by now (zero-duration ones included), then advance the one
    // that is running. A member starts only when the one before it has finished.
    while (m_current < m_members.size()) {
        const Member& member = m_members[m_current];
        if (!m_currentStarted) {
            member.action->startWithTarget(m_target);
            m_currentStarted = true;
        }
        const double length = static_cast<double>(member.end) - member.start;
        // At the end every remaining member is finished whatever rounding did to its times, and a
        // length of 0 never reaches the division below.
        if (atEnd || length <= 0 || now + kSlack >= member.end) {
            member.action->update(1.0f);
            member.action->stop();
            m_currentStarted = false;
            ++m_current;
            continue;
        }
        member.action->update(static_cast<float>((now - member.start) / length));
        break;
    }
}

void Sequence::stop() {
    // Only the running member needs stopping: those before it were stopped in update, and those
    // after it were never started.
    if (m_currentStarted && m_current < m_members.size()) m_members[m_current].action->stop();
    m_currentStarted = false;
    ActionInterval::stop();
}

// ---- Spawn ----

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) { return createWithInit<Spawn>(actions); }

// Lasts as long as its longest member: durations 1 and 3 give 3.
bool Spawn::init(const std::vector<FiniteTimeAction*>& actions) {
    float longest = 0;
    for (FiniteTimeAction* action : membersOf(actions)) {
        longest = std::max(longest, action->getDuration());
        m_members.push_back({action, false});
    }
    return initWithDuration(longest);
}

Spawn* Spawn::clone() const {
    std::vector<FiniteTimeAction*> copies;
    for (const Member& member : m_members) copies.push_back(member.action->clone());
    return Spawn::createWithVector(copies);
}

Spawn* Spawn::reverse() const {
    // Each member reversed; the shorter ones wait first so that all of them still end together.
    std::vector<FiniteTimeAction*> reversed;
    for (const Member& member : m_members) {
        FiniteTimeAction* action = member.action->reverse();
        if (!action) return nullptr;
        // With members of 1 and 3, the reversed short one waits 2 first. Forward it ran during the
        // first second, so backward it must run during the last.
        const float wait = m_duration - action->getDuration();
        if (wait > 0) action = Sequence::create(DelayTime::create(wait), action);
        reversed.push_back(action);
    }
    return Spawn::createWithVector(reversed);
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    for (Member& member : m_members) {
        member.finished = false;
        member.action->startWithTarget(target);
    }
}

// Each member's t is measured against its own length: at now = 1.5 a member of 1 is finished and
// one of 3 gets 0.5. The finished flag gives each member one final update(1) and one stop per
// start.
void Spawn::update(float t) {
    const bool atEnd = t >= 1.0f;
    const double now = static_cast<double>(t) * m_duration;
    for (Member& member : m_members) {
        if (member.finished) continue;
        const double length = member.action->getDuration();
        if (atEnd || length <= 0 || now + kSlack >= length) {
            // Set before the update, so if the member's work stops this spawn, Spawn::stop passes
            // over this member and it is stopped just once, below.
            member.finished = true;
            member.action->update(1.0f);
            member.action->stop();
        } else {
            member.action->update(static_cast<float>(now / length));
        }
    }
}

void Spawn::stop() {
    for (Member& member : m_members) {
        if (!member.finished) member.action->stop();
        // Marking all as finished also ends an update that is still looping: the members left are
        // skipped.
        member.finished = true;
    }
    ActionInterval::stop();
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, unsigned int times) { return createWithInit<Repeat>(action, times); }

// Refuses a null action, since the other methods use m_inner unchecked. An action of 0.5 repeated
// 3 times lasts 1.5; with 0 times the duration is 0 and the action never runs.
bool Repeat::init(FiniteTimeAction* action, unsigned int times) {
    if (!action) return false;
    m_inner = action;
    m_times = times;
    return initWithDuration(std::max(0.0f, action->getDuration()) * static_cast<float>(times));
}

Repeat* Repeat::clone() const { return Repeat::create(m_inner->clone(), m_times); }

Repeat* Repeat::reverse() const {
    FiniteTimeAction* reversed = m_inner->reverse();
    return reversed ? Repeat::create(reversed, m_times) : nullptr;
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_completed = 0;
    m_innerStarted = false;
}

// With an inner length of 0.5 and 3 times, t = 0.5 means now = 0.75: run 0 is finished and run 1
// gets 0.5. Runs passed over by a long frame still get their start, update(1) and stop, so instant
// actions inside fire the full number of times. Starting anew for each run also makes relative
// moves add up.
void Repeat::update(float t) {
    const bool atEnd = t >= 1.0f;
    const double length = std::max(0.0f, m_inner->getDuration());
    const double now = static_cast<double>(t) * m_duration;
    while (m_completed < m_times) {
        if (!m_innerStarted) {
            m_inner->startWithTarget(m_target);
            m_innerStarted = true;
        }
        const double runStart = length * m_completed;
        if (atEnd || length <= 0 || now + kSlack >= runStart + length) {
            m_inner->update(1.0f);
            m_inner->stop();
            m_innerStarted = false;
            ++m_completed;
            continue;
        }
        m_inner->update(static_cast<float>((now - runStart) / length));
        break;
    }
}

void Repeat::stop() {
    if (m_innerStarted) m_inner->stop();
    m_innerStarted = false;
    ActionInterval::stop();
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(ActionInterval* action) { return createWithInit<RepeatForever>(action); }

bool RepeatForever::init(ActionInterval* action) {
    if (!action) return false;
    m_inner = action;
    return true;
}

RepeatForever* RepeatForever::clone() const { return RepeatForever::create(m_inner->clone()); }

RepeatForever* RepeatForever::reverse() const {
    ActionInterval* reversed = m_inner->reverse();
    return reversed ? RepeatForever::create(reversed) : nullptr;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

// Time left over at the end of a run is carried into the next, so the cycle does not drift with
// the frame rate. With a duration of 1 and an elapsed time of 3.5, the excess goes 2.5, 1.5, 0.5:
// three restarts, the last run standing at 0.5.
void RepeatForever::step(float dt) {
    m_inner->step(dt);
    // A frame longer than a run restarts several times; the bound only guards against rounding.
    for (int restarts = 0; restarts < 10000 && m_inner->isDone(); ++restarts) {
        // Must be read before the restart, which sets the elapsed time back to 0.
        const double excess = static_cast<double>(m_inner->getElapsed()) - m_inner->getDuration();
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // Without duration the next run is the next frame's, or this loop would never end.
        if (m_inner->getDuration() <= kSlack) break;
        // The first step after a start ignores its dt, so without this one the excess would be
        // lost.
        m_inner->step(0.0f);  // the new run's first tick, at t = 0
        // isDone allows some slack, so a run can end slightly early; stepping by a negative excess
        // would move time backward.
        if (excess <= 0) break;
        m_inner->step(static_cast<float>(excess));
    }
}

void RepeatForever::stop() {
    m_inner->stop();
    Action::stop();
}

// ---- Speed ----

Speed* Speed::create(Action* action, float speed) { return createWithInit<Speed>(action, speed); }

bool Speed::init(Action* action, float speed) {
    if (!action) return false;
    m_inner = action;
    m_speed = speed;
    return true;
}

Speed* Speed::clone() const { return Speed::create(m_inner->clone(), m_speed); }

// Reverses the inner action and keeps the speed, so it takes as long as the original.
Speed* Speed::reverse() const {
    Action* reversed = m_inner->reverse();
    return reversed ? Speed::create(reversed, m_speed) : nullptr;
}

void Speed::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

// Scales the time, not the duration: at speed 2 a frame of 0.1 counts as 0.2 and the inner action
// ends in about half the time.
void Speed::step(float dt) { m_inner->step(dt * m_speed); }

void Speed::stop() {
    m_inner->stop();
    Action::stop();
}

// ---- Animate ----

Animate* Animate::create(Animation* animation) { return createWithInit<Animate>(animation); }

// Covers all loops in one run: an animation of 0.8 with 2 loops lasts 1.6.
bool Animate::init(Animation* animation) {
    if (!animation) return false;
    m_animation = animation;
    return initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()));
}

Animate* Animate::clone() const { return Animate::create(m_animation->clone()); }

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame has this index, so the first update always sets one, even on a restart.
    m_lastShown = -1;
    // The display may be null; update then does nothing and there is no original frame to restore.
    FrameDisplay* display = m_display.start(target);
    m_originalFrame = display ? display->getDisplayFrameObject() : nullptr;
}

void Animate::update(float t) {
    FrameDisplay* display = m_display.of(m_target);
    const long frames = static_cast<long>(m_animation->getFrameCount());
    const long total = frames * static_cast<long>(m_animation->getLoops());
    if (!display || total == 0) return;
    // Frame i of a loop shows from i x delay until the next one; the end shows the last frame.
    long shown = total - 1;
    // Counts frames across all loops: 4 frames in 2 loops make 8, so t = 0.6 gives 4, the first
    // frame of the second loop. The min is needed because the float product can round up to total
    // for a t just below 1.
    if (t < 1.0f) shown = std::min(total - 1, static_cast<long>(std::max(0.0f, t) * static_cast<float>(total)));
    // Sets a frame only when the index changes, so a frame set by others in between stays until
    // then.
    if (shown == m_lastShown) return;
    m_lastShown = shown;
    display->setDisplayFrameObject(m_animation->getFrames()[static_cast<size_t>(shown % frames)].get());
}

void Animate::stop() {
    if (m_animation->getRestoreOriginalFrame() && m_originalFrame) {
        if (FrameDisplay* display = m_display.of(m_target)) display->setDisplayFrameObject(m_originalFrame.get());
    }
    // Once cleared, a second stop does not put the old frame back over a newer one.
    m_originalFrame = nullptr;
    ActionInterval::stop();
}

// ---- progress ----

ProgressTo* ProgressTo::create(float duration, float percent) { return createWithInit<ProgressTo>(duration, percent); }

bool ProgressTo::init(float duration, float percent) {
    m_to = percent;
    return initWithDuration(duration);
}

ProgressTo* ProgressTo::clone() const { return ProgressTo::create(m_duration, m_to); }

void ProgressTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    PercentageTarget* progress = m_progress.start(target);
    // Starts from the percentage shown now; without a progress target the value does not matter,
    // as update then does nothing.
    m_from = progress ? progress->getPercentage() : 0.0f;
}

void ProgressTo::update(float t) {
    if (PercentageTarget* progress = m_progress.of(m_target)) progress->setPercentage(m_from + (m_to - m_from) * t);
}

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
    return createWithInit<ProgressFromTo>(duration, fromPercent, toPercent);
}

bool ProgressFromTo::init(float duration, float fromPercent, float toPercent) {
    m_from = fromPercent;
    m_to = toPercent;
    return initWithDuration(duration);
}

ProgressFromTo* ProgressFromTo::clone() const { return ProgressFromTo::create(m_duration, m_from, m_to); }
// Both ends are fixed in advance, so swapping them is enough; ProgressTo learns its start only
// when it runs.
ProgressFromTo* ProgressFromTo::reverse() const { return ProgressFromTo::create(m_duration, m_to, m_from); }

// The current percentage is not read: the first update sets m_from, so the target jumps there if
// it showed something else.
void ProgressFromTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_progress.start(target);
}

void ProgressFromTo::update(float t) {
    if (PercentageTarget* progress = m_progress.of(m_target)) progress->setPercentage(m_from + (m_to - m_from) * t);
}

}  // namespace engine
