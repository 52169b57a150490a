#pragma once
#include "engine/nodes/Node.h"

namespace engine {

// The root of a screen: window-sized, anchored at its centre but placed by its corner.
class Scene : public Node {
public:
    static Scene* create();
    bool init() override;
    // Transition scenes report true; the director treats them as the fade between two scenes.
    virtual bool isTransition() const { return false; }
};

}  // namespace engine
