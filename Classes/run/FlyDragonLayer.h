#pragma once
// Decoration: dragons flying across the sky from left to right. The strip stays fixed on the
// screen; the first group takes off 5 s after the strip is made, each later one after a random
// wait. Every update moves the dragons on and drops those more than 100 px past the right edge.
// No run mode builds it.
#include <algorithm>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Sprite.h"
#include "run/PerspectiveLayer.h"

class FlyDragonLayer : public PerspectiveLayer {
public:
    static constexpr float FIRST_GROUP_DELAY = 5.0f;
    // A later group comes this many seconds after the one before, at random in between.
    static constexpr float GROUP_DELAY_MIN = 6.0f;
    static constexpr float GROUP_DELAY_MAX = 12.0f;
    // Dragons fly this fast, at random in between (px/s).
    static constexpr float SPEED_MIN = 90.0f;
    static constexpr float SPEED_MAX = 160.0f;
    static constexpr float RIGHT_OUT = 100.0f;
    static constexpr int FRAME_COUNT = 20;

    FlyDragonLayer();
    ~FlyDragonLayer() override;

    // Moves the dragons, drops the ones out on the right, then the strip's own update.
    void update(float dt) override;

    // Sends one group of one to three dragons off from left of the screen.
    void generateDragons();

    struct Dragon {
        engine::RefPtr<engine::Sprite> sprite;
        float speed;  // px/s
    };
    const std::vector<Dragon>& dragons() const { return m_dragons; }

private:
    void scheduleNextGroup(float delay);

    std::vector<Dragon> m_dragons;
};
