#pragma once
// Actions that run over a duration. The first step of a started action is at t = 0 (its dt is
// ignored), later steps add their dt; an action whose duration has passed gets t = 1 and is done,
// so a zero-duration action completes on its first step. Every create() returns the action
// autoreleased; clone() returns a fresh autoreleased copy that has not started.
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"
#include "engine/actions/Animation.h"
#include "engine/base/Types.h"

namespace engine {

// What progress actions drive (the progress timer implements it). Percentages are 0..100.
class PercentageTarget {
public:
    virtual ~PercentageTarget() = default;
    virtual void setPercentage(float percentage) = 0;
    virtual float getPercentage() const = 0;
};

// An action's target as the interface it drives, cast when the action starts instead of every
// step: the cast costs more than most steps that use it.
template <typename T>
class TargetAs {
public:
    // Always casts afresh: a target may sit where a freed one of another kind was.
    T* start(Node* target) {
        m_node = target;
        m_as = dynamic_cast<T*>(target);
        return m_as;
    }
    T* of(Node* target) { return target == m_node ? m_as : start(target); }

private:
    Node* m_node = nullptr;
    T* m_as = nullptr;
};

class ActionInterval : public FiniteTimeAction {
public:
    // Elapsed time this close to the duration counts as the end, so frames whose dt add up to the
    // duration but for rounding finish on that frame, not one later.
    static constexpr double kTimeSlack = 1e-5;

    ActionInterval* clone() const override = 0;
    ActionInterval* reverse() const override { return nullptr; }

    bool isDone() const override;
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    float getElapsed() const { return static_cast<float>(m_elapsed); }

protected:
    bool initWithDuration(float duration);

    double m_elapsed = 0;  // double: long actions add up many small frame times
    bool m_firstTick = true;
};

class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    bool init(float duration, const Vec2& delta);
    MoveBy* clone() const override;
    MoveBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
};

class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, const Vec2& position);
    bool init(float duration, const Vec2& position);
    MoveTo* clone() const override;
    MoveTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 m_end;
};

// `jumps` arcs of `height` while moving by `delta`.
class JumpBy : public ActionInterval {
public:
    static JumpBy* create(float duration, const Vec2& delta, float height, unsigned int jumps);
    bool init(float duration, const Vec2& delta, float height, unsigned int jumps);
    JumpBy* clone() const override;
    JumpBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 m_delta;
    Vec2 m_start;
    float m_height = 0;
    unsigned int m_jumps = 1;
};

class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, const Vec2& position, float height, unsigned int jumps);
    bool init(float duration, const Vec2& position, float height, unsigned int jumps);
    JumpTo* clone() const override;
    JumpTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;

private:
    Vec2 m_end;
};

class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale);
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    bool init(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override;
    ScaleTo* reverse() const override { return nullptr; }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float m_endX = 1, m_endY = 1;  // ScaleBy: the factors
    float m_startX = 1, m_startY = 1;
    float m_deltaX = 0, m_deltaY = 0;
};

// Multiplies the scale the node has when the action starts.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float scale);
    static ScaleBy* create(float duration, float scaleX, float scaleY);
    ScaleBy* clone() const override;
    ScaleBy* reverse() const override;
    void startWithTarget(Node* target) override;
};

// Turns the short way round (at most 180 degrees) and ends at exactly `degrees`.
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    bool init(float duration, float degrees);
    RotateTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_end = 0;
    float m_diff = 0;
};

class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    bool init(float duration, float degrees);
    RotateBy* clone() const override;
    RotateBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_delta = 0;
    float m_start = 0;
};

// Opacity from the node's current value to `opacity`.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    bool init(float duration, uint8_t opacity);
    FadeTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t m_to = 255;
    uint8_t m_from = 255;
};

class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override;
    FadeTo* reverse() const override;
};

class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override;
    FadeTo* reverse() const override;
};

class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) { return create(duration, Color3B(r, g, b)); }
    bool init(float duration, const Color3B& color);
    TintTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B m_to;
    Color3B m_from;
};

// Adds signed amounts to the colour; each channel stays within 0..255.
class TintBy : public ActionInterval {
public:
    static TintBy* create(float duration, int16_t dr, int16_t dg, int16_t db);
    bool init(float duration, int16_t dr, int16_t dg, int16_t db);
    TintBy* clone() const override;
    TintBy* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    int16_t m_dr = 0, m_dg = 0, m_db = 0;
    Color3B m_from;
};

class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    bool init(float duration) { return initWithDuration(duration); }
    DelayTime* clone() const override;
    DelayTime* reverse() const override;
};

// Toggles visibility `times` times over the duration; the original visibility comes back at the end.
class Blink : public ActionInterval {
public:
    static Blink* create(float duration, unsigned int times);
    bool init(float duration, unsigned int times);
    Blink* clone() const override;
    Blink* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    unsigned int m_times = 1;
    bool m_originalVisible = true;
};

// Runs its actions one after another. Each member starts when the previous one ends (so a
// MoveBy starts from where the previous move left the node), and every zero-duration member
// runs exactly once, in order, whatever the members before it did to the target. Time only
// moves forward inside a sequence: eases that overshoot do not run members backwards.
class Sequence : public ActionInterval {
public:
    // Null ends the list, so `create(a, b, nullptr)` and `create(a, b)` are the same.
    template <typename... Rest>
    static Sequence* create(FiniteTimeAction* first, Rest... rest) {
        return createWithVector(std::vector<FiniteTimeAction*>{first, rest...});
    }
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) { return createWithVector(actions); }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
        return createWithVector({first, second});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    Sequence* clone() const override;
    // Null when a member cannot be reversed.
    Sequence* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    struct Member {
        RefPtr<FiniteTimeAction> action;
        float start;
        float end;
    };
    std::vector<Member> m_members;
    size_t m_current = 0;      // the member running or due next
    bool m_currentStarted = false;
};

// Runs its actions together; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    template <typename... Rest>
    static Spawn* create(FiniteTimeAction* first, Rest... rest) {
        return createWithVector(std::vector<FiniteTimeAction*>{first, rest...});
    }
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions) { return createWithVector(actions); }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* createWithTwoActions(FiniteTimeAction* first, FiniteTimeAction* second) {
        return createWithVector({first, second});
    }
    bool init(const std::vector<FiniteTimeAction*>& actions);

    Spawn* clone() const override;
    Spawn* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

private:
    struct Member {
        RefPtr<FiniteTimeAction> action;
        bool finished;
    };
    std::vector<Member> m_members;
};

// Runs the action `times` times in a row (an instant runs `times` times on the first step).
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned int times);
    bool init(FiniteTimeAction* action, unsigned int times);
    Repeat* clone() const override;
    Repeat* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    FiniteTimeAction* getInnerAction() const { return m_inner.get(); }

private:
    RefPtr<FiniteTimeAction> m_inner;
    unsigned int m_times = 1;
    unsigned int m_completed = 0;
    bool m_innerStarted = false;
};

// Restarts the action whenever it ends, for ever; time past the end of one run goes into the
// next. An action without duration runs once a frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    bool init(ActionInterval* action);
    RepeatForever* clone() const override;
    RepeatForever* reverse() const override;
    bool isDone() const override { return false; }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    ActionInterval* getInnerAction() const { return m_inner.get(); }

private:
    RefPtr<ActionInterval> m_inner;
};

// Steps the action with dt times the speed.
class Speed : public Action {
public:
    static Speed* create(Action* action, float speed);
    bool init(Action* action, float speed);
    Speed* clone() const override;
    Speed* reverse() const override;
    bool isDone() const override { return m_inner->isDone(); }
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    void stop() override;
    void setSpeed(float speed) { m_speed = speed; }
    float getSpeed() const { return m_speed; }
    Action* getInnerAction() const { return m_inner.get(); }

private:
    RefPtr<Action> m_inner;
    float m_speed = 1.0f;
};

// Shows the animation's frames on a FrameDisplay target (any other target is left alone).
// Lasts frames x delay x loops.
class Animate : public ActionInterval {
public:
    static Animate* create(Animation* animation);
    bool init(Animation* animation);
    Animate* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;
    Animation* getAnimation() const { return m_animation.get(); }

private:
    RefPtr<Animation> m_animation;
    RefPtr<Ref> m_originalFrame;
    long m_lastShown = -1;  // loop * frames + frame of the frame set last
    TargetAs<FrameDisplay> m_display;
};

// Percentage of a PercentageTarget from its current value to `percent`.
class ProgressTo : public ActionInterval {
public:
    static ProgressTo* create(float duration, float percent);
    bool init(float duration, float percent);
    ProgressTo* clone() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_to = 0;
    float m_from = 0;
    TargetAs<PercentageTarget> m_progress;
};

// A camera orbiting the node, drawn as the 2D projection of the turn: the turn about the node's
// vertical axis goes from angleZ to angleZ + deltaAngleZ degrees and the node's width is scaled by
// the cosine of the angle, so past 90 degrees the node shows mirrored (its back face). The node's
// own scale is its vertical scale. The radius and the tilt (angleX) do not change an orthographic
// projection of a flat node and are kept only for the reverse.
class OrbitCamera : public ActionInterval {
public:
    static OrbitCamera* create(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ,
                               float angleX, float deltaAngleX);
    bool init(float duration, float radius, float deltaRadius, float angleZ, float deltaAngleZ, float angleX,
              float deltaAngleX);
    OrbitCamera* clone() const override;
    // The same turn backwards: from the end angle back to the start.
    OrbitCamera* reverse() const override;
    void update(float t) override;

private:
    float m_radius = 0;
    float m_deltaRadius = 0;
    float m_angleZ = 0;
    float m_deltaAngleZ = 0;
    float m_angleX = 0;
    float m_deltaAngleX = 0;
};

class ProgressFromTo : public ActionInterval {
public:
    static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
    bool init(float duration, float fromPercent, float toPercent);
    ProgressFromTo* clone() const override;
    ProgressFromTo* reverse() const override;
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float m_from = 0;
    float m_to = 0;
    TargetAs<PercentageTarget> m_progress;
};

}  // namespace engine
