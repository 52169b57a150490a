/*
 * Passes an action's progress through a curve before handing it to an inner action. update() calls
 * the subclass's ease(), which picks one of the static curve functions and adds its rate or period
 * where it has one. The curves hold no state, so they can be called without an action. The
 * factories near the end go through makeEase, and clones go through the factories, so an ease is
 * set up by init() before it is started, stopped or updated, all of which use the inner action
 * unchecked.
 */
#include "engine/actions/ActionEase.h"

#include <cmath>

namespace engine {
namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kBackOvershoot = 1.70158f;
// In backInOut each half is scaled by 0.5, which would halve the overshoot too. The larger
// constant, about 2.595, brings the dip back to about 10 % of the range.
constexpr float kBackInOutOvershoot = kBackOvershoot * 1.525f;

template <typename E, typename... Args>
E* makeEase(ActionInterval* action, Args... args) {
    // A null inner action gives a null ease, so callers of the factories must be ready for null.
    return action ? createWithInit<E>(action, args...) : nullptr;
}

}  // namespace

// ---- ActionEase ----

bool ActionEase::init(ActionInterval* action) {
    if (!action) return false;
    m_inner = action;
    // The duration is copied once here; changing the inner action's duration later does not change
    // the ease's.
    return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action does the actual work on the node, so it needs the target as well, before
    // the first update().
    m_inner->startWithTarget(target);
}

void ActionEase::stop() {
    // Undoes startWithTarget in reverse order: inner action first, then the ease itself.
    m_inner->stop();
    ActionInterval::stop();
}

// The inner action is driven through update() alone and keeps no time of its own here; progress
// comes from the ease.
void ActionEase::update(float t) {
    // The ends are exact whatever the curve's rounding, so eased moves land on their target.
    m_inner->update(t == 0.0f || t == 1.0f ? t : ease(t));
}

// easeIn and easeOut are inverses for the same rate: with rate 2, easeIn(0.5) is 0.25 and
// easeOut(0.25) is 0.5. Keep t at 0 or above, since pow of a negative base with a fractional rate
// is NaN.
float ActionEase::easeIn(float t, float rate) { return std::pow(t, rate); }
float ActionEase::easeOut(float t, float rate) { return std::pow(t, 1.0f / rate); }

float ActionEase::easeInOut(float t, float rate) {
    // Doubling maps each half of the range to a unit span. With rate 2, t = 0.25 gives 0.5 * 0.5^2
    // = 0.125, and t = 0.75 gives 1 - 0.5 * 0.5^2 = 0.875.
    t *= 2;
    if (t < 1) return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

// The power never reaches zero: at t = 0 it would give 2^-10, about 0.001, hence the special case.
// exponentialOut has the same gap at t = 1.
float ActionEase::exponentialIn(float t) { return t == 0 ? 0.0f : std::pow(2.0f, 10.0f * (t - 1.0f)); }
float ActionEase::exponentialOut(float t) { return t == 1 ? 1.0f : 1.0f - std::pow(2.0f, -10.0f * t); }

float ActionEase::exponentialInOut(float t) {
    // Both halves miss their end by a small amount, as in the one-sided curves; they meet at 0.5
    // in the middle.
    if (t == 0 || t == 1) return t;
    if (t < 0.5f) return 0.5f * std::pow(2.0f, 10.0f * (2.0f * t - 1.0f));
    return 0.5f * (2.0f - std::pow(2.0f, -10.0f * (2.0f * t - 1.0f)));
}

// A quarter of a cosine or sine wave for the one-sided curves, half a cosine wave for sineInOut;
// at t = 0.5 they give about 0.293, 0.707 and 0.5.
float ActionEase::sineIn(float t) { return 1.0f - std::cos(t * kPi / 2); }
float ActionEase::sineOut(float t) { return std::sin(t * kPi / 2); }
float ActionEase::sineInOut(float t) { return -0.5f * (std::cos(kPi * t) - 1.0f); }

float ActionEase::elasticIn(float t, float period) {
    if (t == 0 || t == 1) return t;
    // A quarter-period shift puts the sine at -1 when u is 0, so the curve runs into exactly 1 at
    // t = 1.
    const float s = period / 4;
    const float u = t - 1;
    return -std::pow(2.0f, 10.0f * u) * std::sin((u - s) * 2 * kPi / period);
}

float ActionEase::elasticOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    // The wave swings around 1 and dies away as t grows. With period 0.3, t = 0.15 is at a crest:
    // 2^-1.5 + 1, about 1.354.
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * 2 * kPi / period) + 1.0f;
}

float ActionEase::elasticInOut(float t, float period) {
    if (t == 0 || t == 1) return t;
    const float s = period / 4;
    // u runs from -1 to 1. At u = 0 the wave is -1, so both branches give 0.5 and the halves join
    // without a jump.
    const float u = 2 * t - 1;
    const float wave = std::sin((u - s) * 2 * kPi / period);
    if (u < 0) return -0.5f * std::pow(2.0f, 10.0f * u) * wave;
    return 0.5f * std::pow(2.0f, -10.0f * u) * wave + 1.0f;
}

// Negative until t passes about 0.63, as the subtracted term wins at first: backIn(0.5) is about
// -0.088.
float ActionEase::backIn(float t) { return t * t * ((kBackOvershoot + 1) * t - kBackOvershoot); }

float ActionEase::backOut(float t) {
    // Shifts t to -1..0 so the cubic ends at zero offset, and the added 1 is the target.
    // backOut(0.5) is about 1.088.
    t -= 1;
    return t * t * ((kBackOvershoot + 1) * t + kBackOvershoot) + 1;
}

float ActionEase::backInOut(float t) {
    constexpr float s = kBackInOutOvershoot;
    t *= 2;
    if (t < 1) return 0.5f * (t * t * ((s + 1) * t - s));
    // The second half runs from -1 to 0, as in backOut; the + 2 becomes the final 1 after halving.
    t -= 2;
    return 0.5f * (t * t * ((s + 1) * t + s) + 2);
}

// 7.5625 is 2.75 squared, so each arc meets the next at height 1. The added constants are the low
// points: t = 0.5 falls in the second arc and gives 7.5625 * (0.5 - 1.5 / 2.75)^2 + 0.75, about
// 0.766.
float ActionEase::bounceOut(float t) {
    // Four parabolas, each bounce lower and shorter than the one before.
    if (t < 1 / 2.75f) return 7.5625f * t * t;
    if (t < 2 / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}

// bounceOut turned around in both time and value, so the small bounces come first.
float ActionEase::bounceIn(float t) { return 1.0f - bounceOut(1.0f - t); }

float ActionEase::bounceInOut(float t) {
    // Each half runs a full bounce curve at double speed and half height; they join at 0.5.
    if (t < 0.5f) return 0.5f * bounceIn(2 * t);
    return 0.5f * bounceOut(2 * t - 1) + 0.5f;
}

bool EaseRateAction::init(ActionInterval* action, float rate) {
    m_rate = rate;
    return ActionEase::init(action);
}

bool EaseElastic::init(ActionInterval* action, float period) {
    m_period = period;
    return ActionEase::init(action);
}

// ---- factories and clones ----

EaseIn* EaseIn::create(ActionInterval* action, float rate) { return makeEase<EaseIn>(action, rate); }
// A clone gets its own copy of the inner action, so the two eases can run on different nodes
// without sharing state. The current rate is carried over, including one changed by setRate().
EaseIn* EaseIn::clone() const { return EaseIn::create(m_inner->clone(), m_rate); }
EaseOut* EaseOut::create(ActionInterval* action, float rate) { return makeEase<EaseOut>(action, rate); }
EaseOut* EaseOut::clone() const { return EaseOut::create(m_inner->clone(), m_rate); }
EaseInOut* EaseInOut::create(ActionInterval* action, float rate) { return makeEase<EaseInOut>(action, rate); }
EaseInOut* EaseInOut::clone() const { return EaseInOut::create(m_inner->clone(), m_rate); }

EaseExponentialIn* EaseExponentialIn::create(ActionInterval* action) { return makeEase<EaseExponentialIn>(action); }
EaseExponentialIn* EaseExponentialIn::clone() const { return EaseExponentialIn::create(m_inner->clone()); }
EaseExponentialOut* EaseExponentialOut::create(ActionInterval* action) { return makeEase<EaseExponentialOut>(action); }
EaseExponentialOut* EaseExponentialOut::clone() const { return EaseExponentialOut::create(m_inner->clone()); }
EaseExponentialInOut* EaseExponentialInOut::create(ActionInterval* action) {
    return makeEase<EaseExponentialInOut>(action);
}
EaseExponentialInOut* EaseExponentialInOut::clone() const { return EaseExponentialInOut::create(m_inner->clone()); }

EaseSineIn* EaseSineIn::create(ActionInterval* action) { return makeEase<EaseSineIn>(action); }
EaseSineIn* EaseSineIn::clone() const { return EaseSineIn::create(m_inner->clone()); }
EaseSineOut* EaseSineOut::create(ActionInterval* action) { return makeEase<EaseSineOut>(action); }
EaseSineOut* EaseSineOut::clone() const { return EaseSineOut::create(m_inner->clone()); }
EaseSineInOut* EaseSineInOut::create(ActionInterval* action) { return makeEase<EaseSineInOut>(action); }
EaseSineInOut* EaseSineInOut::clone() const { return EaseSineInOut::create(m_inner->clone()); }

EaseElasticIn* EaseElasticIn::create(ActionInterval* action, float period) {
    return makeEase<EaseElasticIn>(action, period);
}
// The period goes along with the cloned inner action, so a changed period survives cloning.
EaseElasticIn* EaseElasticIn::clone() const { return EaseElasticIn::create(m_inner->clone(), m_period); }
EaseElasticOut* EaseElasticOut::create(ActionInterval* action, float period) {
    return makeEase<EaseElasticOut>(action, period);
}
EaseElasticOut* EaseElasticOut::clone() const { return EaseElasticOut::create(m_inner->clone(), m_period); }
EaseElasticInOut* EaseElasticInOut::create(ActionInterval* action, float period) {
    return makeEase<EaseElasticInOut>(action, period);
}
EaseElasticInOut* EaseElasticInOut::clone() const { return EaseElasticInOut::create(m_inner->clone(), m_period); }

EaseBackIn* EaseBackIn::create(ActionInterval* action) { return makeEase<EaseBackIn>(action); }
EaseBackIn* EaseBackIn::clone() const { return EaseBackIn::create(m_inner->clone()); }
EaseBackOut* EaseBackOut::create(ActionInterval* action) { return makeEase<EaseBackOut>(action); }
EaseBackOut* EaseBackOut::clone() const { return EaseBackOut::create(m_inner->clone()); }
EaseBackInOut* EaseBackInOut::create(ActionInterval* action) { return makeEase<EaseBackInOut>(action); }
EaseBackInOut* EaseBackInOut::clone() const { return EaseBackInOut::create(m_inner->clone()); }

EaseBounceIn* EaseBounceIn::create(ActionInterval* action) { return makeEase<EaseBounceIn>(action); }
EaseBounceIn* EaseBounceIn::clone() const { return EaseBounceIn::create(m_inner->clone()); }
EaseBounceOut* EaseBounceOut::create(ActionInterval* action) { return makeEase<EaseBounceOut>(action); }
EaseBounceOut* EaseBounceOut::clone() const { return EaseBounceOut::create(m_inner->clone()); }
EaseBounceInOut* EaseBounceInOut::create(ActionInterval* action) { return makeEase<EaseBounceInOut>(action); }
EaseBounceInOut* EaseBounceInOut::clone() const { return EaseBounceInOut::create(m_inner->clone()); }

}  // namespace engine
