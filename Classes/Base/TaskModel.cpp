/*
 * Tells what a task asks for, how far the current run has got and what it pays. Fixed facts come
 * from a table indexed by task id minus one, progress is read live from ZelqData, and states and
 * stars come from lists loaded by the constructor. setCurrentState writes only to the store and
 * ZelqData, so initTaskData must run again before the getters show the change. Record indices run
 * from 0 and table ids from 1, so record 0 has no table row.
 */
#include "Base/TaskModel.h"

#include <climits>
#include <cmath>

#include <json/json.h>

#include "Base/GameUserData.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/Log.h"
#include "engine/platform/KeyValueStore.h"

namespace {

// One row per task, in task order. The type selects the counter in getCurrentNum, the offset in
// getNumoffSet and the language text, so a new type needs an entry in each of them.
struct TaskRow {
    int type;
    int count;
    const char* icon;
    const char* prop;
    int points[4];  // -1: no prop placed
    int prize;
    int prizeType;
    // Number in the file name of the text picture. It is separate from type: task 7 has type 26
    // but picture 1.
    int picture;
};

// A braced list cannot be stored in a constant and used to initialise an array member, hence a
// macro, which is undefined again after the table.
#define NO_POINTS {-1, -1, -1, -1}
const char* const kCoin = "ui_gonggong_youxiing_jinbi.png";
const char* const kBigCoin = "dajinbi_01.png";

// The order is the task id, so inserting a row renumbers all the tasks after it while their stored
// records stay where they are. Too many rows fail to compile, but missing rows would be filled
// with zeros, leaving null icon and prop pointers that must not be turned into a std::string.
const TaskRow kTasks[TaskModel::TASK_COUNT] = {
    {2, 100, kCoin, "", NO_POINTS, 500, 0, 2},
    {1, 600, "", "", NO_POINTS, 500, 0, 1},
    {2, 200, kCoin, "", NO_POINTS, 500, 0, 2},
    {3, 1, "prop5002.png", "magnet", {1000, 1500, 1700, 200}, 500, 0, 3},
    {2, 300, kCoin, "", NO_POINTS, 500, 0, 2},
    {1, 2000, "", "", NO_POINTS, 1000, 0, 1},
    {26, 20, kBigCoin, "", NO_POINTS, 1000, 0, 1},
    {2, 350, kCoin, "", NO_POINTS, 1000, 0, 2},
    {26, 30, kBigCoin, "", NO_POINTS, 1000, 0, 1},
    {1, 3000, "", "", NO_POINTS, 1000, 0, 1},
    {5, 2, "prop5005.png", "shield", {2500, 3000, 3200, 200}, 5, 3, 1},
    {1, 3500, "", "", NO_POINTS, 1500, 0, 1},
    {2, 400, kCoin, "", NO_POINTS, 1500, 0, 2},
    {1, 4000, "", "cdtime", NO_POINTS, 5, 3, 1},
    {10, 2, "prop5007.png", "glide", {4000, 4500, 4700, 200}, 5, 3, 1},
    {1, 5000, "", "", NO_POINTS, 2000, 0, 1},
    {7, 2, "prop5004.png", "heart", {5000, 5500, 5700, 200}, 2000, 0, 7},
    {11, 3, "prop5008.png", "dash", {5000, 5500, 5700, 200}, 2000, 0, 11},
    {1, 6000, "", "", NO_POINTS, 2000, 0, 1},
    {2, 1000, kCoin, "", NO_POINTS, 2000, 0, 2},
    {27, 1, "", "water", {6000, 6400, 6800, 400}, 2000, 0, 1},
    {1, 8000, "", "", NO_POINTS, 7, 3, 1},
    {28, 1, "", "boss", {6000, 6400, 6800, 400}, 7, 3, 28},
    {2, 1500, kCoin, "", NO_POINTS, 2000, 0, 2},
    {13, 3, "prop5010.png", "devil", {8000, 8500, 8700, 200}, 2000, 0, 1},
    {11, 3, "prop5008.png", "dash", {8000, 8500, 8700, 200}, 2000, 0, 11},
    {8, 3, "prop6004.png", "golddouble", {8000, 8500, 8700, 200}, 0, 0, 1},
    {2, 2000, kCoin, "", NO_POINTS, 8, 3, 2},
    {1, 10000, "", "", NO_POINTS, 8, 3, 1},
    {26, 80, kBigCoin, "", NO_POINTS, 3000, 0, 1},
    {2, 2500, kCoin, "", NO_POINTS, 10, 3, 2},
    {1, 15000, "", "", NO_POINTS, 10, 3, 1},
    {2, 3000, kCoin, "", NO_POINTS, 3000, 0, 2},
    {1, 17000, "", "", NO_POINTS, 3000, 0, 1},
    {2, 3500, kCoin, "", NO_POINTS, 10, 3, 2},
    {1, 20000, "", "", NO_POINTS, 3000, 0, 1},
    {2, 6000, kCoin, "", NO_POINTS, 3000, 0, 2},
    {1, 30000, "", "", NO_POINTS, 10, 3, 1},
    {2, 10000, kCoin, "", NO_POINTS, 3000, 0, 2},
    {1, 40000, "", "", NO_POINTS, 10, 3, 1},
};
#undef NO_POINTS

// Task 1 is kTasks[0] and task 40 is kTasks[39]. Any other id gives null, and each caller supplies
// its own fallback.
const TaskRow* rowOf(int id) { return id >= 1 && id <= TaskModel::TASK_COUNT ? &kTasks[id - 1] : nullptr; }

// Run counters are floats for distance and coins; they count in whole units.
int truncated(float value) {
    // NaN fails both range comparisons below and would reach the cast, where the result is
    // undefined.
    if (std::isnan(value)) return 0;
    // INT_MAX rounds up to 2147483648 as a float, so >= catches every value too large for an int.
    // Within range the fraction is dropped: 99.9 coins count as 99 and do not yet meet a target of
    // 100.
    if (value >= static_cast<float>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<float>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

// Reads the store afresh, not the loaded lists. The parse result is not checked, so callers must
// cope with a value that is not an object.
Json::Value storedRecord(int index) {
    Json::Value record;
    safeJson::parse(engine::KeyValueStore::getInstance()->getStringForKey(StoreKey::task(index)), record,
                    StoreKey::task(index));
    return record;
}

}  // namespace

TaskModel::TaskModel(int id) : m_taskId(id) { initTaskData(); }

void TaskModel::initTaskData() {
    // Clearing first lets a reload replace the lists instead of appending to them; position i must
    // always be record i.
    m_states.clear();
    m_stars.clear();
    for (int index = 0; index < RECORD_COUNT; ++index) {
        Json::Value record = storedRecord(index);
        // A missing state reads as 0, which is also TASK_OPEN. Locking therefore depends on the -1
        // that StoreKey::writeNewPlayerRecords stores.
        m_states.push_back(safeJson::memberInt(record, "state"));
        m_stars.push_back(safeJson::memberInt(record, "star"));
    }
    ELOG_DEBUG("task", "init task info");
}

TaskState TaskModel::getTaskState(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_states.size()) return TASK_LOCKED;
    return m_states[static_cast<size_t>(index)];
}

int TaskModel::getTaskStar(int index) {
    if (index < 0 || static_cast<size_t>(index) >= m_stars.size()) return 0;
    return m_stars[static_cast<size_t>(index)];
}

// True only for state 2; a task that is done but whose reward is still waiting (1) gives false.
bool TaskModel::isGetReward(int index) { return getTaskState(index) == TASK_REWARDED; }

int TaskModel::getCurrentTaskId() {
    for (size_t i = 0; i < m_states.size(); ++i) {
        // The lowest open index wins: states 1, 2, 2, 0, -1 give 3.
        if (m_states[i] == TASK_OPEN) return static_cast<int>(i);
    }
    return 1;
}

void TaskModel::setCurrentState(TaskState state) {
    Json::Value own = storedRecord(m_taskId);
    // Starting from the stored object keeps its other members, such as "star"; only a value that
    // is not an object is replaced by an empty one.
    if (!own.isObject()) own = Json::Value(Json::objectValue);
    own["state"] = state;
    Json::Value next = storedRecord(m_taskId + 1);
    if (!next.isObject()) next = Json::Value(Json::objectValue);
    next["state"] = TASK_OPEN;
    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    // Both records are prepared before the first write, and this task is stored before the next
    // one is opened.
    data->setNativeString(StoreKey::task(m_taskId), tools->JsonToString(own));
    data->setNativeString(StoreKey::task(m_taskId + 1), tools->JsonToString(next));
    // The id counts up from its own current value, not from m_taskId, so every call moves it one
    // further. Call this once per finished task.
    data->setTaskId(data->getTaskId() + 1);
}

int TaskModel::getTaskTargetType() {
    const TaskRow* row = rowOf(m_taskId);
    return row ? row->type : 0;
}

int TaskModel::getTargetCount() {
    const TaskRow* row = rowOf(m_taskId);
    return row ? row->count : 5;
}

int TaskModel::getCurrentNum() {
    ZelqData* d = ZelqData::getInstance();
    // Task 4 has type 3, so its progress is the magnet count, to be compared with a target of 1.
    // Distance, coins and big coins go through truncated; the other counters are returned as they
    // are. An id outside the table has type 0 and reads as no progress.
    switch (getTaskTargetType()) {
        case 1: return truncated(d->getPlayerDistance());
        case 2: return truncated(d->getPlayerCoin());
        case 3: return d->getPropMagnetNum();
        case 4: return d->getPlayerBoneNum();
        case 5: return d->getPropShieldNum();
        case 6: return d->getPropCdTimeNum();
        case 7: return d->getPropHeartNum();
        case 8: return d->getPropDoubleCoin();
        case 9: return d->getPropFragmentNum();
        case 10: return d->getPropslipNum();
        case 11: return d->getPropDashNum();
        case 12: return d->getPropTelePortationNum();
        case 13: return d->getPropDevilNum();
        case 14: return d->getPlayerHintVilliagerNum();
        case 15: return d->getPlayerHintAnimalNum();
        case 16: return d->getPlayerdoPetSkillNum();
        case 17: return d->getPlayerReviveCount();
        case 18: return d->getPlayerComboNum();
        case 19: return d->getPlayerQTENum();
        case 20: return d->getPlayerHintFishNum();
        case 21: return d->getPlayerRidePigNum();
        case 22: return d->getPlayerRideQiuyuNum();
        case 23: return d->getPlayerRideBianfuNum();
        case 24: return d->getPlayerRideYangtuoNum();
        case 25: return d->getPlayerRideTiaodan();
        case 26: return truncated(d->getPlayerBigCoin());
        case 27: return d->getWaterTimes();
        case 28: return d->getWinBossTimes();
        default: return 0;
    }
}

std::string TaskModel::getTaskIconRes() {
    const TaskRow* row = rowOf(m_taskId);
    return row ? row->icon : "";
}

engine::Vec2 TaskModel::getNumoffSet() {
    float x = 0.0f;
    // Only x varies: type 1 moves the number 20 to the left and type 3 moves it 30 to the right.
    // Types 26 to 28 have no case of their own and use the default of 0.
    switch (getTaskTargetType()) {
        case 1: x = -20; break;
        case 2: x = 2; break;
        case 3: x = 30; break;
        case 4: x = 45; break;
        case 5: case 6: x = -45; break;
        case 7: x = 30; break;
        case 8: case 9: case 10: x = -60; break;
        case 11: case 12: x = 24; break;
        case 13: x = -60; break;
        case 14: x = 14; break;
        case 15: x = -60; break;
        case 16: x = 12; break;
        case 17: x = 52; break;
        case 18: x = 60; break;
        case 19: x = 0; break;
        case 20: x = 65; break;
        case 21: case 22: case 23: case 24: x = 30; break;
        default: x = 0; break;
    }
    return engine::Vec2(x, 0.0f);
}

std::string TaskModel::getTaskDetail() {
    // The format is a data file's text: it is filled without printf, so a stray directive can
    // never read past the one argument.
    return ZelqData::getInstance()->formatLanguageText("taskdetail_" + std::to_string(getTaskTargetType()),
                                                       {std::to_string(getTargetCount())}, 127);
}

std::string TaskModel::getTaskDetailRes() {
    const TaskRow* row = rowOf(m_taskId);
    // Task 4 gives "ui_wenzi_rwwenzinew_3.png"; an id outside the table uses picture 1.
    return "ui_wenzi_rwwenzinew_" + std::to_string(row ? row->picture : 1) + ".png";
}

std::string TaskModel::getPropInfoKindbyTaskId(int) {
    // The lookup uses this object's own task, unlike the prize and placement methods below, which
    // answer for the id they are given.
    const TaskRow* row = rowOf(m_taskId);
    return row ? row->prop : "";
}

int TaskModel::getTaskPrideNum(int id) {
    const TaskRow* row = rowOf(id);
    // A result of 0 does not prove that the id is unknown: task 27 is in the table with a prize of
    // 0.
    return row ? row->prize : 0;
}

int TaskModel::getTaskPrideType(int id) {
    const TaskRow* row = rowOf(id);
    // The fallback 0 is also the code for gold, so read the type together with the amount.
    return row ? row->prizeType : 0;
}

int TaskModel::getPropDoPoint(int id, int which) {
    const TaskRow* row = rowOf(id);
    // getPropDoPoint(4, 1) gives 1500 and getPropDoPoint(4, 3) gives 200, while task 1 gives -1
    // from its row. Callers must test for -1 before using the result as a distance.
    if (!row || which < 0 || which > 3) return -1;
    return row->points[which];
}
