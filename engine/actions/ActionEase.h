/*
 * Declares the eases as a small class tree over one abstract base. The base owns the inner action
 * and forwards start, stop and progress to it; a concrete class adds a factory, a clone and an
 * ease() that calls the matching static curve. Two middle classes hold the one parameter some
 * curves need, a rate or a period. Since an ease is itself an interval action, it can be the inner
 * action of another ease.
 */
#pragma once
// Eases: run an interval action with its progress reshaped by f(t); f(0) = 0 and f(1) = 1, in
// between some go outside 0..1 (back, elastic). The ease lasts as long as its inner action.
#include "engine/actions/ActionInterval.h"

namespace engine {

// A concrete ease has to supply clone() and ease(); the rest of the behaviour is shared here.
class ActionEase : public ActionInterval {
public:
    ActionEase* clone() const override = 0;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    // Asked only for progress strictly between the ends, because update() passes 0 and 1 straight
    // through.
    virtual float ease(float t) const = 0;
    // Borrowed pointer: the ease keeps its own reference, so take another to hold the action
    // longer than the ease.
    ActionInterval* getInnerAction() const { return m_inner.get(); }

    // The bare curves, for code that eases values of its own.
    static float easeIn(float t, float rate);
    // The rate must not be zero, as the exponent is 1 / rate.
    static float easeOut(float t, float rate);
    static float easeInOut(float t, float rate);
    static float exponentialIn(float t);
    static float exponentialOut(float t);
    static float exponentialInOut(float t);
    static float sineIn(float t);
    static float sineOut(float t);
    static float sineInOut(float t);
    // The period is measured in progress, not seconds, and must not be zero because the curve
    // divides by it.
    static float elasticIn(float t, float period);
    static float elasticOut(float t, float period);
    static float elasticInOut(float t, float period);
    static float backIn(float t);
    static float backOut(float t);
    static float backInOut(float t);
    static float bounceIn(float t);
    static float bounceOut(float t);
    static float bounceInOut(float t);

    // Returns false for a null action. Must succeed before the ease is started, since the other
    // methods use the inner action without a check.
    bool init(ActionInterval* action);

protected:
    // Holds a reference, so the inner action lives at least as long as the ease.
    RefPtr<ActionInterval> m_inner;
};

// t^rate; out: t^(1/rate); in-out: the in curve for the first half, mirrored for the second.
class EaseRateAction : public ActionEase {
public:
    // Hides the base init(), so a rate has to be given. It is stored before the base init() runs.
    bool init(ActionInterval* action, float rate);
    float getRate() const { return m_rate; }
    // Takes effect at the next update, even while running, as ease() reads the rate each time;
    // progress may jump then.
    void setRate(float rate) { m_rate = rate; }

protected:
    // The default is replaced by the rate passed to init().
    float m_rate = 2.0f;
};

// With a rate above 1 it starts slowly and speeds up; a rate below 1 does the opposite, and 1
// leaves progress linear.
class EaseIn : public EaseRateAction {
public:
    static EaseIn* create(ActionInterval* action, float rate);
    EaseIn* clone() const override;
    float ease(float t) const override { return easeIn(t, m_rate); }
};

class EaseOut : public EaseRateAction {
public:
    static EaseOut* create(ActionInterval* action, float rate);
    EaseOut* clone() const override;
    float ease(float t) const override { return easeOut(t, m_rate); }
};

class EaseInOut : public EaseRateAction {
public:
    static EaseInOut* create(ActionInterval* action, float rate);
    EaseInOut* clone() const override;
    float ease(float t) const override { return easeInOut(t, m_rate); }
};

// Stays near the start for long: halfway through, the inner action is at 2^-5, about 3 %.
class EaseExponentialIn : public ActionEase {
public:
    static EaseExponentialIn* create(ActionInterval* action);
    EaseExponentialIn* clone() const override;
    float ease(float t) const override { return exponentialIn(t); }
};

// Covers most of the way early: halfway through, the inner action is at about 97 %.
class EaseExponentialOut : public ActionEase {
public:
    static EaseExponentialOut* create(ActionInterval* action);
    EaseExponentialOut* clone() const override;
    float ease(float t) const override { return exponentialOut(t); }
};

// Almost all of the change falls around the middle: at t = 0.25 progress is about 1.6 %.
class EaseExponentialInOut : public ActionEase {
public:
    static EaseExponentialInOut* create(ActionInterval* action);
    EaseExponentialInOut* clone() const override;
    float ease(float t) const override { return exponentialInOut(t); }
};

class EaseSineIn : public ActionEase {
public:
    static EaseSineIn* create(ActionInterval* action);
    EaseSineIn* clone() const override;
    float ease(float t) const override { return sineIn(t); }
};

class EaseSineOut : public ActionEase {
public:
    static EaseSineOut* create(ActionInterval* action);
    EaseSineOut* clone() const override;
    float ease(float t) const override { return sineOut(t); }
};

// Gentle at both ends: a quarter of the way through, progress is about 0.146.
class EaseSineInOut : public ActionEase {
public:
    static EaseSineInOut* create(ActionInterval* action);
    EaseSineInOut* clone() const override;
    float ease(float t) const override { return sineInOut(t); }
};

// Common base of the elastic eases, which differ only in the curve that reads the period.
class EaseElastic : public ActionEase {
public:
    bool init(ActionInterval* action, float period);
    float getPeriod() const { return m_period; }
    void setPeriod(float period) { m_period = period; }

protected:
    // With 0.3 the one-sided curves go through about 3.3 waves over the whole run.
    float m_period = 0.3f;
};

// Swings grow towards the end and go below 0, to about -0.354 at t = 0.85 with the default period,
// so the inner action must cope with negative progress.
class EaseElasticIn : public EaseElastic {
public:
    static EaseElasticIn* create(ActionInterval* action, float period = 0.3f);
    EaseElasticIn* clone() const override;
    float ease(float t) const override { return elasticIn(t, m_period); }
};

class EaseElasticOut : public EaseElastic {
public:
    static EaseElasticOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticOut* clone() const override;
    float ease(float t) const override { return elasticOut(t, m_period); }
};

// The wave runs over twice the progress, so the same period gives twice as many swings as in the
// one-sided eases.
class EaseElasticInOut : public EaseElastic {
public:
    static EaseElasticInOut* create(ActionInterval* action, float period = 0.3f);
    EaseElasticInOut* clone() const override;
    float ease(float t) const override { return elasticInOut(t, m_period); }
};

// Overshoot 1.70158 (about 10 %).
class EaseBackIn : public ActionEase {
public:
    static EaseBackIn* create(ActionInterval* action);
    EaseBackIn* clone() const override;
    float ease(float t) const override { return backIn(t); }
};

// Goes past the target and comes back, so the inner action sees progress above 1 before the end.
class EaseBackOut : public ActionEase {
public:
    static EaseBackOut* create(ActionInterval* action);
    EaseBackOut* clone() const override;
    float ease(float t) const override { return backOut(t); }
};

// Dips below 0 in the first half and rises above 1 in the second.
class EaseBackInOut : public ActionEase {
public:
    static EaseBackInOut* create(ActionInterval* action);
    EaseBackInOut* clone() const override;
    float ease(float t) const override { return backInOut(t); }
};

// Unlike the back and elastic eases, the bounce eases keep progress within 0..1.
class EaseBounceIn : public ActionEase {
public:
    static EaseBounceIn* create(ActionInterval* action);
    EaseBounceIn* clone() const override;
    float ease(float t) const override { return bounceIn(t); }
};

class EaseBounceOut : public ActionEase {
public:
    static EaseBounceOut* create(ActionInterval* action);
    EaseBounceOut* clone() const override;
    float ease(float t) const override { return bounceOut(t); }
};

// Bounces away from the start and again on arrival, passing 0.5 at the midpoint.
class EaseBounceInOut : public ActionEase {
public:
    static EaseBounceInOut* create(ActionInterval* action);
    EaseBounceInOut* clone() const override;
    float ease(float t) const override { return bounceInOut(t); }
};

}  // namespace engine
