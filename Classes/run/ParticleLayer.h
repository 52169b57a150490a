#pragma once
// Decoration: fireflies. Each generateParticle() lets one swarm in just right of the screen at a
// height of 350 to 450, drifting slowly left and down for ever; every update drops the swarms
// that have drifted left of x -640. The strip stays fixed on the screen. No run mode builds it,
// and nothing calls generateParticle().
#include <vector>

#include "engine/base/Ref.h"
#include "engine/widgets/ParticleSystem.h"
#include "run/PerspectiveLayer.h"

class ParticleLayer : public PerspectiveLayer {
public:
    static constexpr const char* PARTICLE_FILE = "particle/yinghuochong.plist";
    static constexpr float LEFT_OUT = -640.0f;
    // The drift, px/s.
    static constexpr float DRIFT_X = -40.0f;
    static constexpr float DRIFT_Y = -6.0f;

    ParticleLayer();

    // Drops the swarms left of LEFT_OUT, then the strip's own update.
    void update(float dt) override;

    void generateParticle();

    const std::vector<engine::RefPtr<engine::ParticleSystem>>& particles() const { return m_particles; }

private:
    std::vector<engine::RefPtr<engine::ParticleSystem>> m_particles;
};
