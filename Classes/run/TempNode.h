#pragma once
// Invisible focus point of the run camera: it can glide to a point and call back when it gets
// there.
#include <functional>

#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

class TempNode : public engine::Node {
public:
    static TempNode* create();

    // Keeps `arrived` (replacing one given before), then moves to `target` over `seconds` and
    // calls moveOver. Moves already running go on; each one's end calls the latest callback.
    void move(float seconds, const engine::Vec2& target, std::function<void()> arrived);
    // Calls the kept callback.
    void moveOver(engine::Node* sender);

    TempNode() = default;

private:
    std::function<void()> m_arrived;
};
