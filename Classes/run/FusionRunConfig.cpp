/*
 * Decides each frame whether the hero has reached m_trigger and, if so, reads the next segment
 * files and spawns their entries ahead of him. The catch-pet game takes over the whole frame;
 * otherwise the chief and the task props are handled before the trigger test. Land and water each
 * pick file names by a group number that walks through runs of five. Each file read moves
 * m_segmentStart and the trigger on, which is what spaces the segments.
 */
#include "run/FusionRunConfig.h"

#include <climits>
#include <cstdlib>
#include <vector>

#include "Base/ZelqData.h"

// Neither begin nor end resets it, so a new run goes on from the old count.
int FusionRunConfig::m_catchPetTick = 0;

namespace {

// These limits count metres from the start of the current land or water stretch, not of the whole
// run.
constexpr float kLandStartMetres = 50.0f;
constexpr float kWaterStartMetres = 30.0f;
constexpr float kWaterEndMetres = 1850.0f;
// Past this hero x a new group is drawn from all six.
constexpr float kWideDrawX = 48000.0f;
// The share of a segment's width it moves the next one on by.
constexpr float kWidthShare = 0.2f;
const char* const kLandSegment = "elements1_4.txt";

std::string segmentName(const std::string& stem, long number) { return stem + std::to_string(number) + ".txt"; }

// stem + "0" + n below 10, stem + n from 10.
std::string numbered(const std::string& stem, long n) {
    return stem + (n < 10 ? "0" : "") + std::to_string(n) + ".txt";
}

}  // namespace

FusionRunConfig::~FusionRunConfig() { end(); }

void FusionRunConfig::begin() {
    m_update.start(this, [this](float dt) { update(dt); });
}

void FusionRunConfig::end() { m_update.stop(); }

void FusionRunConfig::pause() { m_update.pause(); }

void FusionRunConfig::resume() { m_update.resume(); }

const char* FusionRunConfig::folderFor(int perspective) {
    switch (perspective) {
        case 1: return "mapGround/runwayelementsRush/";
        case 2: return "mapGround/runwayelementsCave/";
        default: return "mapGround/runwayelementsForest/";
    }
}

void FusionRunConfig::update(float) {
    if (!m_rushRun || !m_rushRun->isCanGo()) return;
    ZelqData* data = ZelqData::getInstance();

    if (data->getIsCatchPet()) {
        if (m_rushRun->hasCatchPet()) {
            // Barriers come at tick 0 and then every 100 frames: at 100 the count drops to 0, a
            // barrier is made and the count becomes 1.
            if (m_catchPetTick % 100 == 0) {
                m_catchPetTick = 0;
                m_rushRun->generateCatchPetBarrier();
            }
            ++m_catchPetTick;
        }
        // Segments wait during the catch-pet game, and the trigger keeps its place.
        return;
    }

    const std::string scene = data->getCurrentSceneName();
    const float metres = data->getPlayerDistance();
    const float heroX = m_rushRun->playerDistance();

    if (scene == "default") {
        const float intoLand = metres - data->getStartPointOnLand();
        const int period = m_rushRun->villageHeadPeriod();
        // With a period of 300 the chief is asked for while the whole metre is 300, 600 and so on.
        // That metre can last several frames, so the appear flag has to stop repeats. The upper
        // bound keeps the cast in range, and the period test avoids a division by zero.
        if (period > 0 && intoLand > 50.0f && intoLand < 1.0e15f &&
            static_cast<long long>(intoLand) % period == 0 && !data->getIsVHeadAppear()) {
            m_rushRun->onGenerateVHead(heroX + 1280.0f);
        }
    }
    m_rushRun->handleTaskModeProp();

    // Written as a negation so that a position that is not a number also returns.
    if (!(heroX >= m_trigger)) return;
    if (scene == "default") {
        updateLand(heroX, metres);
    } else if (scene == "water") {
        updateWater(metres);
    }
    // The count goes from 0 back to 1 after a call that spawned, which gives the next call its
    // 1080 px step again. Past the end of the water nothing spawns and it climbs every frame, so
    // the opening stretches set it to 1.
    if (m_advanceCounter < INT_MAX) ++m_advanceCounter;
}

void FusionRunConfig::updateLand(float heroX, float metres) {
    ZelqData* data = ZelqData::getInstance();
    if (metres - data->getStartPointOnLand() < kLandStartMetres) {
        m_advanceCounter = 1;
        updateRunwayElements("waterelements_0.txt");
        return;
    }
    if (m_groupNumber == 0) {
        const long r = lrand48() % 20000;
        // About one time in twenty a normal run gets a rest segment, unless the chief is around.
        const bool rest = r >= 5001 && r <= 5999 && data->getRunType() == 0 && !data->getIsVHeadAppear() &&
                          !m_rushRun->isPlayerHoldVHead();
        if (!rest) {
            // Groups start at 1, 6 or 11, and past the wide-draw position at 1 to 26 in steps of
            // five. From 6 the number runs 7, 8, 9, 10 and then 0, which asks for a new draw.
            m_groupNumber = static_cast<int>(lrand48() % 3) * 5 + 1;
            if (heroX > kWideDrawX) m_groupNumber = static_cast<int>(lrand48() % 6) * 5 + 1;
        }
        // Looked at between groups only; it moves the segment start to the hero once and clears
        // the request.
        if (m_rushRun->getIsUpdateDis()) {
            m_rushRun->setIsUpdateDis(false);
            m_segmentStart = heroX;
        }
    }
    // Every band reads the same land segment; the group number still moves on.
    updateRunwayElements(kLandSegment);
    m_groupNumber = m_groupNumber % 5 == 0 ? 0 : m_groupNumber + 1;

    const long f = lrand48();
    if (lrand48() % 3 != 0) return;
    const long n = f % 12;
    // One call in three gets this far and 7 is left out, so a prop file follows in 11 of 36 calls.
    if (n != 7) updateRunwayElements(numbered("daoju_", n));
}

void FusionRunConfig::updateWater(float metres) {
    const float intoWater = metres - ZelqData::getInstance()->getWaterStartPoint();
    if (intoWater < kWaterStartMetres) {
        m_advanceCounter = 1;
        m_groupNumber = 0;
        updateRunwayElements("waterelements_0.txt");
        return;
    }
    if (intoWater > kWaterEndMetres) {
        // The trigger stays where it is, so this branch is taken again each frame until the scene
        // changes.
        m_groupNumber = 0;
        return;
    }
    // The first complete group uses its own files, for example 6 to 10. The flag falls after the
    // fifth and is not raised again, not even by begin.
    if (m_firstWaterGroup) {
        if (m_groupNumber == 0) m_groupNumber = static_cast<int>(lrand48() % 3) * 5 + 1;
        const int used = m_groupNumber;
        updateRunwayElements(segmentName("waterelements_0_", used));
        if (used % 5 == 0) {
            m_groupNumber = 0;
            m_firstWaterGroup = false;
        } else {
            m_groupNumber = used + 1;
        }
        return;
    }
    // A gold segment can fall inside a group; the group number is left alone, so the group resumes
    // afterwards.
    if (lrand48() % 6 == 0) {
        updateRunwayElements(segmentName("watergold_", lrand48() % 10 + 1));
        return;
    }
    if (m_groupNumber == 0) m_groupNumber = static_cast<int>(lrand48() % 9) * 5 + 1;
    const int used = m_groupNumber;
    updateRunwayElements(segmentName("waterelements_", used));
    m_groupNumber = used % 5 == 0 ? 0 : used + 1;
    const long n = lrand48() % 12;
    // One third times nine of twelve numbers: a prop file follows a quarter of the group segments.
    if (lrand48() % 3 == 0 && n != 3 && n != 5 && n != 7) updateRunwayElements(numbered("waterdaoju_", n));
}

void FusionRunConfig::updateRunwayElements(const std::string& fileName) {
    if (!m_rushRun) return;
    const std::string folder = folderFor(ZelqData::getInstance()->getCurrentPerspective());
    m_reader.getElementPostion((folder + fileName).c_str());
    // Taken out before spawning, as the other schedulers do.
    std::vector<Seat> seats;
    seats.swap(m_reader.m_seats);

    for (const Seat& seat : seats) {
        // With the segment start at 5000, a seat at x 200 and y 300 spawns at 6280 and 200.
        const float x = m_segmentStart + PLACE_AHEAD + seat.m_x;
        const float y = seat.m_y - 100.0f;
        const std::string& category = seat.m_category;
        if (category == "gold") {
            CoinInfo info;
            info.m_name = seat.m_kind;
            info.m_position = engine::Vec2(x, y);
            m_rushRun->onGenerateCoin(info);
        } else if (category == "prop") {
            PropInfo info;
            info.m_name = seat.m_kind;
            info.m_position = engine::Vec2(x, y);
            m_rushRun->onGenerateProp(info);
        } else if (category == "obstacles") {
            BarrierInfo info;
            info.m_name = seat.m_kind;
            info.m_variantCount = seat.m_variantCount;
            info.m_position = engine::Vec2(x, y);
            m_rushRun->onGenerateBarrier(info);
        } else if (category == "villager") {
            // A villager's height is drawn from 100 to 299 instead of being taken from the seat.
            m_rushRun->generateLandVillager(seat, x, 100.0f + static_cast<float>(lrand48() % 200));
        } else if (category == "pet") {
            m_rushRun->generateMountSeat(seat, x);
        } else {
            m_rushRun->generateWaterSeat(seat, x, y);
        }
    }

    // From 5000 with a width of 2000 the start moves to 5000 + 1080 + 400 = 6480. A prop file read
    // in the same call finds the counter at 0 and adds its fifth alone, so the long step is taken
    // once per call.
    if (m_advanceCounter == 1) {
        m_segmentStart += PLACE_AHEAD;
        m_advanceCounter = 0;
    }
    m_segmentStart += kWidthShare * m_reader.m_segmentWidth;
    m_trigger = m_segmentStart;
}
