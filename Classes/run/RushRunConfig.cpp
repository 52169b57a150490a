/*
 * Reads segment files and turns their entries into spawn calls, one read leading to the next. Once
 * the hero's x reaches m_trigger, update picks land or water, and that branch names a file from
 * m_groupNumber. updateRunwayElements then places the entries from m_segmentStart and moves the
 * start and the trigger on. m_advanceCounter ties the steps together: only a read made while it is
 * 1 moves the start, and that read sets it to 0, so a second file read in the same frame lands one
 * segment further on.
 */
#include "run/RushRunConfig.h"

#include <climits>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "Base/Tools.h"
#include "Base/ZelqData.h"

int RushRunConfig::m_catchPetTick = 0;

namespace {

const char* const kLand = "default";
const char* const kWater = "water";

// Metres into land below which the stretch is the plain start-of-land segment.
constexpr float kLandStartMetres = 50.0f;
constexpr float kWaterEndMetres = 1850.0f;

std::string segmentName(const std::string& stem, long number) { return stem + std::to_string(number) + ".txt"; }

// "daoju_0" + n below 10, "daoju_" + n from 10.
std::string numbered(const std::string& stem, long n) {
    return stem + (n < 10 ? "0" : "") + std::to_string(n) + ".txt";
}

}  // namespace

RushRunConfig::RushRunConfig()
    : RushRunConfig(Rules{FOLDER, 1, true, 130.0f, "waterelements_", 100.0f, &RushRunConfig::defaultObstacleShift,
                          false, &RushRunConfig::m_catchPetTick}) {}

RushRunConfig::RushRunConfig(const Rules& rules) : m_rules(rules), m_groupNumber(rules.firstGroup) {}

// Uses only the name and the figure count, so both must be set before the call. Three figures give
// 180, a listed single group 100, and any other single obstacle 0.
float RushRunConfig::defaultObstacleShift(const BarrierInfo& info) {
    const std::string& kind = info.m_name;
    if (info.m_variantCount == 1 && (kind == "back_yangtuo" || kind == "back_qiuyu" || kind == "boy_girl_qiuyu" ||
                                     kind == "back_pig" || kind == "boy_girl")) {
        return 100.0f;
    }
    return info.m_variantCount > 1 ? 60.0f * static_cast<float>(info.m_variantCount) : 0.0f;
}

// The registered callback captures this, so it has to be stopped before the object goes.
RushRunConfig::~RushRunConfig() { end(); }

void RushRunConfig::begin() {
    m_update.start(this, [this](float dt) { update(dt); });
}

void RushRunConfig::end() { m_update.stop(); }

void RushRunConfig::pause() { m_update.pause(); }

void RushRunConfig::resume() { m_update.resume(); }

void RushRunConfig::update(float) {
    if (!m_rushRun || !m_rushRun->isCanGo()) return;
    ZelqData* data = ZelqData::getInstance();

    if (data->getIsCatchPet()) {
        if (m_rushRun->hasCatchPet()) {
            // The tick is shared through the rules and outlives a run. At 100 it drops to 0, a
            // barrier is spawned and counting resumes at 1, so barriers come 100 counted frames
            // apart.
            int& tick = *m_rules.catchPetTick;
            if (tick % 100 == 0) {
                tick = 0;
                m_rushRun->generateCatchPetBarrier();
            }
            ++tick;
        }
        // No segment is read while the catch-pet game runs; m_trigger and the counters stay as
        // they were.
        return;
    }

    const std::string scene = data->getCurrentSceneName();
    // Metres measure how far into a stretch the hero is, while heroX is in pixels and is what the
    // trigger is compared with.
    const float metres = data->getPlayerDistance();
    const float heroX = m_rushRun->playerDistance();

    if (scene == kLand) {
        // With a period of 1500, the whole metre from 1500 to 1501 matches, which can span several
        // frames, so the appear flag has to block repeats. The lower bound keeps out metre 0,
        // which would also divide evenly, and the upper bound keeps the cast within the range of
        // long long.
        const float intoLand = metres - data->getStartPointOnLand();
        const int period = m_rushRun->villageHeadPeriod();
        // A period of 0 or less never brings the chief (and is never a divisor).
        if (period > 0 && intoLand > 50.0f && intoLand < 1.0e15f &&
            static_cast<long long>(intoLand) % period == 0 && !data->getIsVHeadAppear()) {
            m_rushRun->onGenerateVHead(heroX + SEGMENT_LENGTH);
        }
    }

    m_rushRun->handleTaskModeProp();

    // Written as a negated comparison so that a NaN position also returns here.
    if (!(heroX >= m_trigger)) return;

    if (scene == kLand) {
        updateLand(heroX, metres);
    } else if (scene == kWater) {
        if (!updateWater(metres)) return;
    }
    // In the sky nothing is read and the counter keeps growing, so the next read does not move
    // the start until a start-of-land or start-of-water read sets it back to 1.
    if (m_advanceCounter < INT_MAX) ++m_advanceCounter;
}

void RushRunConfig::updateLand(float heroX, float metres) {
    ZelqData* data = ZelqData::getInstance();
    if (metres - data->getStartPointOnLand() < kLandStartMetres) {
        // The group number is left alone, so a run that starts with group 1 plays files 1 to 5
        // after this stretch without a draw.
        m_advanceCounter = 1;
        updateRunwayElements("waterelements_0.txt", false);
        return;
    }

    // 0 means no group is in progress. A rest segment keeps it at 0, which reads file number 0 of
    // the band and draws again at the next read.
    if (m_groupNumber == 0) {
        bool rest = false;
        if (m_rules.restSegments) {
            const long r = lrand48() % 10000;
            // About one time in ten a normal run gets a rest segment, unless the chief is around.
            rest = r >= 5001 && r <= 5999 && data->getRunType() == 0 && !data->getIsVHeadAppear() &&
                   !m_rushRun->isPlayerHoldVHead();
        }
        if (!rest) {
            // Groups are five files long and start at 1, 6 or 11; beyond 100000 px the second draw
            // replaces the first and can reach 26.
            m_groupNumber = static_cast<int>(lrand48() % 3) * 5 + 1;
            if (heroX > 100000.0f) m_groupNumber = static_cast<int>(lrand48() % 6) * 5 + 1;
            m_groupNumber = m_rushRun->getTaskModeSeq(m_groupNumber);
        }
        // Looked at only between groups, so a restart asked for in the middle of one waits until
        // its fifth file has been read.
        if (m_rushRun->getIsUpdateDis()) {
            m_rushRun->setIsUpdateDis(false);
            m_segmentStart = heroX;
        }
    }

    // Chosen anew at each read, so a group can change band midway, such as elements1_3.txt
    // followed by elements2_4.txt.
    const int band = heroX <= 50000.0f ? 1 : (heroX <= 100000.0f ? 2 : 3);
    const int used = m_groupNumber;
    updateRunwayElements(segmentName("elements" + std::to_string(band) + "_", used), false);
    // 6 leads on to 7, 8, 9 and 10; 10 divides by 5, so the group ends and the next read draws
    // again.
    m_groupNumber = used % 5 == 0 ? 0 : used + 1;

    // Read in the same frame, so it lands on the next 1280 px.
    readPropSegment();
}

void RushRunConfig::readPropSegment() {
    // Both numbers are drawn even when no file is read. One call in three goes on, and of the
    // remainders 0 to 11 only 7 reads nothing.
    const long f = lrand48();
    if (lrand48() % 3 != 0) return;
    const long n = f % 12;
    if (n == 7) return;
    updateRunwayElements(numbered("daoju_", n), false);
}

bool RushRunConfig::updateWater(float metres) {
    const float intoWater = metres - ZelqData::getInstance()->getWaterStartPoint();
    if (intoWater < m_rules.waterStartMetres) {
        m_advanceCounter = 1;
        m_groupNumber = 0;
        updateRunwayElements("waterelements_0.txt", false);
        return true;
    }
    // Nothing is read from here on, so the trigger stays behind the hero and this branch is taken
    // every frame until the scene changes.
    if (intoWater > kWaterEndMetres) {
        m_groupNumber = 0;
        return true;
    }
    // The first group past the opening stretch comes from its own set of files. The flag is
    // cleared after the fifth file and is not set again for the life of this object.
    if (m_firstWaterGroup) {
        if (m_groupNumber == 0) m_groupNumber = static_cast<int>(lrand48() % 3) * 5 + 1;
        const int used = m_groupNumber;
        updateRunwayElements(segmentName("waterelements_0_", used), false);
        if (used % 5 == 0) {
            m_groupNumber = 0;
            m_firstWaterGroup = false;
        } else {
            m_groupNumber = used + 1;
        }
        return true;
    }
    // A wide segment leaves m_groupNumber untouched, so a group broken off after file 7 goes on
    // with 8.
    if (lrand48() % 6 == 0) {
        const long m = lrand48();
        updateRunwayElements(segmentName(m_rules.wideWaterStem, m % 10 + 1), true);
        // Counted here because returning false skips the count in update. Counting twice would
        // give 2, and the next read would then not move the start.
        if (m_advanceCounter < INT_MAX) ++m_advanceCounter;
        return false;
    }
    if (m_groupNumber == 0) m_groupNumber = static_cast<int>(lrand48() % 9) * 5 + 1;
    const int used = m_groupNumber;
    updateRunwayElements(segmentName("waterelements_", used), false);
    m_groupNumber = used % 5 == 0 ? 0 : used + 1;
    const long o = lrand48();
    const long r = lrand48();
    if (r % 3 == 0) {
        // k runs from 1 to 7, and 3 and 5 read nothing. The main file has already moved the start,
        // so these props land on the following segment.
        const long k = o % 7 + 1;
        if (k != 3 && k != 5) updateRunwayElements(numbered("waterdaoju_", k), false);
    }
    return true;
}

void RushRunConfig::updateRunwayElements(const std::string& fileName, bool wide) {
    ZelqData* data = ZelqData::getInstance();
    // Returns before the start and the trigger move, so a completed task spawns nothing more from
    // segment files.
    if (data->getIsTaskMode() && data->getIsTaskComplete()) return;
    if (!m_rushRun) return;

    m_rushRun->updataMapInfo(fileName);
    m_reader.getElementPostion((std::string(m_rules.folder) + fileName).c_str());
    // Taken out before spawning: a callback that reaches back into the scheduler finds an
    // empty list instead of one that changes under this loop.
    std::vector<Seat> seats;
    seats.swap(m_reader.m_seats);

    const bool inWater = data->getCurrentSceneName() == kWater;
    const std::string taskProp = data->getIsTaskMode() ? m_rushRun->taskPropKind() : std::string();
    for (const Seat& seat : seats) {
        // At a start of 1280, an entry at 200 is placed at x 2560.
        const float x = m_segmentStart + PLACE_AHEAD + seat.m_x;
        const float y = seat.m_y;
        const std::string& category = seat.m_category;
        if (category == "gold") {
            CoinInfo info;
            info.m_name = seat.m_kind;
            info.m_position = engine::Vec2(x, inWater ? y : y - 80.0f);
            m_rushRun->onGenerateCoin(info);
        } else if (category == "prop") {
            if (data->getIsTaskMode() && seat.m_kind == taskProp) continue;
            PropInfo info;
            info.m_name = seat.m_kind;
            info.m_position = engine::Vec2(x, std::trunc(y - m_rules.propDrop));
            m_rushRun->onGenerateProp(info);
        } else if (category == "obstacles") {
            BarrierInfo info;
            info.m_name = seat.m_kind;
            info.m_variantCount = seat.m_variantCount;
            // The shift reads the name and count, so they are filled in above.
            info.m_position = engine::Vec2(x + m_rules.obstacleShift(info), y - 100.0f);
            m_rushRun->onGenerateBarrier(info);
        } else if (category == "villager") {
            m_rushRun->generateLandVillager(
                seat, x, m_rules.randomVillagerSpeed ? 100.0f + static_cast<float>(lrand48() % 200) : 150.0f);
        } else if (category == "pet") {
            m_rushRun->generateMountSeat(seat, x);
        } else {
            m_rushRun->generateWaterSeat(seat, x, y);
        }
    }

    // Runs after the loop because the entries belong to the old start. From a start of 0 the first
    // read moves both start and trigger to 1280.
    if (m_advanceCounter == 1) {
        m_segmentStart += SEGMENT_LENGTH;
        m_advanceCounter = 0;
    }
    if (wide) m_segmentStart += m_reader.m_segmentWidth / 2;
    m_trigger = m_segmentStart;
}
