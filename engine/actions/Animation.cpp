/*
 * Builds frame animations and copies them, keeping the frames in a list that holds a reference to
 * each.
 */
#include "engine/actions/Animation.h"

namespace engine {

Animation* Animation::create() { return createWithInit<Animation>(); }

Animation* Animation::create(const std::vector<Ref*>& frames, float delayPerUnit, unsigned int loops) {
    return createWithInit<Animation>(frames, delayPerUnit, loops);
}

bool Animation::init(const std::vector<Ref*>& frames, float delayPerUnit, unsigned int loops) {
    // Appends to frames already present, skipping nulls, so the frame count can be smaller than
    // the size of the passed list.
    for (Ref* frame : frames) addFrame(frame);
    m_delayPerUnit = delayPerUnit;
    m_loops = loops;
    return true;
}

void Animation::addFrame(Ref* frame) {
    if (frame) m_frames.emplace_back(frame);
}

Animation* Animation::clone() const {
    Animation* copy = Animation::create();
    // Copies the list of references, not the frames: both animations show the same frame objects.
    copy->m_frames = m_frames;
    copy->m_delayPerUnit = m_delayPerUnit;
    copy->m_loops = m_loops;
    copy->m_restoreOriginalFrame = m_restoreOriginalFrame;
    return copy;
}

}  // namespace engine
