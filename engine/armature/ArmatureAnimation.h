#pragma once
// Plays an armature's movements. The placeholder packages have no key frames, so a movement is
// timing only: elapsed time, frame events and movement events. Events are raised only from
// update (the armature's per-frame update), never inside play().
#include <functional>
#include <string>

#include "engine/armature/ArmatureData.h"
#include "engine/base/Ref.h"

namespace engine {

class Armature;
class Bone;

// Values are fixed: game code stores and compares them as ints.
enum MovementEventType : int {
    START = 0,
    COMPLETE = 1,
    LOOP_COMPLETE = 2,
};

class ArmatureAnimation : public Ref {
public:
    static constexpr float kFramesPerSecond = 60.0f;

    using MovementEventCallback =
        std::function<void(Armature* armature, MovementEventType type, const std::string& movementID)>;
    using FrameEventCallback = std::function<void(Bone* bone, const std::string& eventName, int originFrameIndex,
                                                  int currentFrameIndex)>;

    // Starts the movement from its beginning (again, if it is the one playing). START comes with
    // the next update; of several plays before it, only the last counts. loop < 0 keeps the
    // package's own flag, 0 plays once, > 0 repeats. durationTo (a blend time in frames) has no
    // effect: without key frames there is nothing to blend. An unknown name is logged once and
    // changes nothing.
    void play(const std::string& movementName, int durationTo = -1, int loop = -1);
    // By the movement's place in the package; out of range is logged once and changes nothing.
    void playWithIndex(int index, int durationTo = -1, int loop = -1);
    // Stays where it is and raises nothing more (a pending START included).
    void stop();
    void pause();
    void resume();

    // Multiplies dt; 0 freezes, negative counts as 0.
    void setSpeedScale(float scale) { m_speedScale = scale < 0 ? 0 : scale; }
    float getSpeedScale() const { return m_speedScale; }

    int getMovementCount() const { return m_data->getMovementCount(); }
    // The movement being played; empty before any play, once a non-looping one completed, and
    // after stop().
    std::string getCurrentMovementID() const;
    // False while paused, after completion and after stop().
    bool isPlaying() const { return m_playing && !m_paused; }
    bool isPaused() const { return m_paused; }
    // Seconds into the current pass, and that as a frame index (60 a second).
    float getCurrentTime() const { return static_cast<float>(m_time); }
    // Where the movement playing (or last played) puts a bone now; the rest pose without keys.
    BonePose getBonePose(const std::string& bone) const {
        return m_movement ? m_movement->poseAt(bone, static_cast<float>(m_time)) : BonePose();
    }
    int getCurrentFrameIndex() const;
    // Never null; an armature without data has an empty one.
    AnimationData* getAnimationData() const { return m_data.get(); }
    Armature* getArmature() const { return m_armature; }

    // Callbacks may play, stop, pause, or remove and free the armature.
    void setMovementEventCallFunc(MovementEventCallback callback) { m_movementCallback = std::move(callback); }
    template <typename T>
    void setMovementEventCallFunc(T* target, void (T::*member)(Armature*, MovementEventType, const std::string&)) {
        setMovementEventCallFunc([target, member](Armature* armature, MovementEventType type,
                                                  const std::string& id) { (target->*member)(armature, type, id); });
    }
    // Raised once per pass when the time reaches the event's time. The bone is null when the
    // armature has no bone of the event's bone name.
    void setFrameEventCallFunc(FrameEventCallback callback) { m_frameCallback = std::move(callback); }
    template <typename T>
    void setFrameEventCallFunc(T* target, void (T::*member)(Bone*, const std::string&, int, int)) {
        setFrameEventCallFunc([target, member](Bone* bone, const std::string& name, int origin, int current) {
            (target->*member)(bone, name, origin, current);
        });
    }

    // Advances by dt x speed scale, raising the events that fall in it. The armature calls it.
    void update(float dt);

    // `data` may be null (an armature without data).
    ArmatureAnimation(Armature* armature, AnimationData* data);
    ~ArmatureAnimation() override;

private:
    friend class Armature;
    void start(const MovementData* movement, int loop);
    // Both return false when a callback changed what plays (or paused it): stop raising then.
    bool raiseMovementEvent(MovementEventType type);
    bool raiseFrameEvents(double upTo);
    bool unchanged(unsigned long serial) const { return serial == m_serial && !m_paused; }

    Armature* m_armature;  // owner, not retained; cleared when it goes
    RefPtr<AnimationData> m_data;
    const MovementData* m_movement = nullptr;
    std::string m_movementId;
    double m_time = 0;
    size_t m_nextEvent = 0;  // first event of the pass not raised yet
    bool m_loop = false;
    bool m_playing = false;
    bool m_paused = false;
    bool m_finished = false;  // completed or stopped
    bool m_startPending = false;
    unsigned long m_serial = 0;  // changes with every play and stop
    float m_speedScale = 1.0f;
    MovementEventCallback m_movementCallback;
    FrameEventCallback m_frameCallback;
};

}  // namespace engine
