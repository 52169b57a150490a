/*
 * Waits each frame for the hero's distance to reach the trigger, then composes a segment name once
 * on land and stays idle. A separate placing path reads a segment file into seats, turns them into
 * spawn calls on the host by category, then moves the segment start and trigger onward. Both paths
 * share the advance counter and do nothing without a host.
 */
#include "run/TutorialRunConfig.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "Base/ZelqData.h"

namespace {

const char* const kLand = "default";

}  // namespace

TutorialRunConfig::TutorialRunConfig() = default;

// The registered callback holds a raw this, so it has to be stopped before the members go.
TutorialRunConfig::~TutorialRunConfig() { end(); }

void TutorialRunConfig::begin() {
    m_update.start(this, [this](float dt) { update(dt); });
}

void TutorialRunConfig::end() { m_update.stop(); }

void TutorialRunConfig::pause() { m_update.pause(); }

void TutorialRunConfig::resume() { m_update.resume(); }

void TutorialRunConfig::update(float) {
    if (!m_rushRun || m_done) return;
    // The trigger starts at 0, so distance 0 already passes; the negated test also turns back a
    // NaN distance.
    if (!(m_rushRun->playerDistance() >= m_trigger)) return;
    if (ZelqData::getInstance()->getCurrentSceneName() == kLand) {
        // The stage names its one segment but reads nothing: the script places the whole runway.
        m_composedName = "elements_" + std::to_string(m_groupNumber) + ".txt";
        m_done = true;
    }
    // Off land this runs every frame past the trigger, so the cap prevents signed overflow; on
    // land it runs once, taking 1 to 2.
    if (m_advanceCounter < INT_MAX) ++m_advanceCounter;
}

void TutorialRunConfig::updateRunwayElements(const std::string& fileName) {
    ZelqData* data = ZelqData::getInstance();
    // Returning here also leaves the segment start and trigger where they were.
    if (data->getIsTaskMode() && data->getIsTaskComplete()) return;
    if (!m_rushRun) return;

    m_reader.getElementPostion((std::string(FOLDER) + fileName).c_str());
    // Taken out before spawning: a callback that reaches back here finds an empty list.
    std::vector<Seat> seats;
    seats.swap(m_reader.m_seats);

    for (const Seat& seat : seats) {
        const float x = m_segmentStart + PLACE_AHEAD + seat.m_x;
        const float y = seat.m_y;
        const std::string& category = seat.m_category;
        if (category == "gold") {
            CoinInfo info;
            info.m_name = seat.m_kind;
            info.m_position = engine::Vec2(x, y - 100.0f);
            m_rushRun->onGenerateCoin(info);
        } else if (category == "prop") {
            PropInfo info;
            info.m_name = seat.m_kind;
            // The seat's own y is ignored: height is random, from 320 to 439.
            info.m_position = engine::Vec2(x, 320.0f + static_cast<float>(lrand48() % 120));
            m_rushRun->onGenerateProp(info);
        } else if (category == "obstacles") {
            BarrierInfo info;
            info.m_name = seat.m_kind;
            info.m_variantCount = seat.m_variantCount;
            info.m_position = engine::Vec2(x, y - 100.0f);
            m_rushRun->onGenerateBarrier(info);
        } else if (category == "villager") {
            m_rushRun->generateLandVillager(seat, x, 100.0f + static_cast<float>(lrand48() % 200));
        } else if (category == "pet") {
            RidableAnimalInfo info;
            info.m_name = seat.m_kind;
            info.m_speed = 150.0f;
            info.m_x = x;
            m_rushRun->onGenerateRidableAnimal(info);
        } else {
            // Any category not matched above ends up here, unknown ones included.
            m_rushRun->generateWaterSeat(seat, x, y);
        }
    }

    // With the counter at 1, start 0 and a width of 1280, the start and trigger become 1080 + 1280
    // = 2360; later calls add just the width while the counter stays 0.
    if (m_advanceCounter == 1) {
        m_segmentStart += PLACE_AHEAD;
        m_advanceCounter = 0;
    }
    m_segmentStart += m_reader.m_segmentWidth;
    m_trigger = m_segmentStart;
}
