/*
 * Starts drifting swarms and keeps a reference to each beside the node tree, until an update finds
 * it too far left.
 */
#include "run/ParticleLayer.h"

#include <cstdlib>

#include "engine/actions/ActionInterval.h"

ParticleLayer::ParticleLayer() : PerspectiveLayer(1.0f, 0.0f, false) {}

void ParticleLayer::generateParticle() {
    engine::ParticleSystem* swarm = engine::ParticleSystem::create(PARTICLE_FILE);
    if (!swarm) return;
    const float y = 350.0f + static_cast<float>(lrand48()) / 2147483648.0f * 100.0f;
    swarm->setPosition(SCREEN_WIDTH + 20.0f, y);
    // MoveBy is relative, so each repeat carries on from where the last second ended.
    swarm->runAction(engine::RepeatForever::create(engine::MoveBy::create(1.0f, engine::Vec2(DRIFT_X, DRIFT_Y))));
    m_node->addChild(swarm, 1);
    m_particles.emplace_back(swarm);
}

void ParticleLayer::update(float dt) {
    dropNodes(m_particles, [](engine::ParticleSystem* swarm) { return swarm->getPositionX() < LEFT_OUT; });
    PerspectiveLayer::update(dt);
}
