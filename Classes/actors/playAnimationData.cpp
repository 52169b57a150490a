/*
 * Builds the hero's name record and switches it to the second role set. A record starts with the
 * header's names; applyNewerSet then overwrites or empties only the slots that differ, so it runs
 * before the names are read. Slots it skips keep their first-set value.
 */
#include "actors/playAnimationData.h"

#include "engine/base/Clock.h"

playAnimationData* playAnimationData::create() { return engine::createWithInit<playAnimationData>(); }

bool playAnimationData::init() { return true; }

void playAnimationData::applyNewerSet() {
    m_basicRun = "pao";
    m_run = "pao";
    m_spareRun.clear();
    m_stumble = "pao_beiban";
    m_takeOff = "pao_qitiao";
    m_fall = "pao_luoxia";
    m_landing = "pao_zhaodi";

    m_slowSwim = "swim";
    m_fastSwim = "swim";
    m_swimDeathFall.clear();

    m_fallIntoWater.clear();
    m_enterWater.clear();
    m_enterWaterRebound.clear();

    m_midSpareRun.clear();

    m_fastRun = "pao";
    m_fastStumble = "pao_beiban";
    m_fastTakeOff = "pao_qitiao";
    m_fastFall = "pao_luoxia";
    m_fastLanding = "pao_zhaodi";

    m_headBounce = "pao_qitiao";
    m_headBounceFall = "pao_luoxia";
    m_headBounceLanding = "pao_zhaodi";

    m_leaveWaterFront.clear();
    m_leaveWaterRush.clear();
    m_leaveWaterLanding.clear();

    m_preparation1 = "daiji";
    m_preparation2 = "daiji";
    m_ready = "daiji";

    m_startRun = "pao";
    m_swimReviveRise.clear();
    m_swimRevive.clear();
}

// Both role sets put one string in the two slots ("paoqian", then "daiji"), so the draw changes
// the result only once those names differ.
std::string playAnimationData::getRandPreparationStr() const {
    return engine::Random::next() % 100 <= 50 ? m_preparation2 : m_preparation1;
}
