/*
 * Makes the movement-name record and draws one of its two runs, B winning 51 of 100 draws.
 */
#include "actors/VillagerAnimationData.h"

#include "engine/base/Clock.h"

VillagerAnimationData* VillagerAnimationData::create() { return engine::createWithInit<VillagerAnimationData>(); }

bool VillagerAnimationData::init() { return true; }

std::string VillagerAnimationData::getRandRunStr() const {
    return engine::Random::next() % 100 <= 50 ? m_runB : m_runA;
}
