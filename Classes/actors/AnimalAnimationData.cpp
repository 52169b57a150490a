/*
 * Holds a mount's movement names and picks the death movement by kind.
 */
#include "actors/AnimalAnimationData.h"

#include "engine/base/Clock.h"

AnimalAnimationData* AnimalAnimationData::create() { return engine::createWithInit<AnimalAnimationData>(); }

bool AnimalAnimationData::init() { return true; }

std::string AnimalAnimationData::getRandDeathStr() const {
    if (m_kind != 0) return m_death;
    // 51 of the 100 remainders choose m_climbDown2.
    return engine::Random::next() % 100 <= 50 ? m_climbDown2 : m_climbDown1;
}
