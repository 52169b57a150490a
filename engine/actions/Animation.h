#pragma once
// Frame animations: a list of frames shown one after another, `delayPerUnit` seconds each,
// `loops` times over. Frames are any Ref; what shows them implements FrameDisplay.
#include <cstddef>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// A node that can show an animation frame (the sprite implements it).
class FrameDisplay {
public:
    virtual ~FrameDisplay() = default;
    virtual void setDisplayFrameObject(Ref* frame) = 0;
    virtual Ref* getDisplayFrameObject() const = 0;
};

class Animation : public Ref {
public:
    static Animation* create();
    static Animation* create(const std::vector<Ref*>& frames, float delayPerUnit, unsigned int loops = 1);

    bool init() { return true; }
    bool init(const std::vector<Ref*>& frames, float delayPerUnit, unsigned int loops);

    // Null frames are skipped.
    void addFrame(Ref* frame);
    const std::vector<RefPtr<Ref>>& getFrames() const { return m_frames; }
    size_t getFrameCount() const { return m_frames.size(); }
    void setDelayPerUnit(float seconds) { m_delayPerUnit = seconds; }
    float getDelayPerUnit() const { return m_delayPerUnit; }
    void setLoops(unsigned int loops) { m_loops = loops; }
    unsigned int getLoops() const { return m_loops; }
    // Whether the frame shown before the animation comes back when it stops.
    void setRestoreOriginalFrame(bool restore) { m_restoreOriginalFrame = restore; }
    bool getRestoreOriginalFrame() const { return m_restoreOriginalFrame; }
    // One loop.
    float getDuration() const { return m_delayPerUnit * static_cast<float>(m_frames.size()); }

    Animation* clone() const;

private:
    std::vector<RefPtr<Ref>> m_frames;
    float m_delayPerUnit = 0.0f;
    unsigned int m_loops = 1;
    bool m_restoreOriginalFrame = false;
};

}  // namespace engine
