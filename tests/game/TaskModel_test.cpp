// The task catalogue: stored task states and the current task, marking a task done, the built-in
// targets, prizes and prop points, and the task text.
#include <gtest/gtest.h>

#include <string>

#include "Base/StoreKey.h"
#include "Base/TaskModel.h"
#include "ProfileTestSupport.h"

using namespace engine;

namespace {

class TaskCatalogue : public profile_test::ProfileFixture {
protected:
    // The language table lives in a shared singleton and TaskText replaces it, so it is copied
    // here and put back in TearDown.
    void SetUp() override {
        ProfileFixture::SetUp();
        m_language = ZelqData::getInstance()->m_language;
    }
    // These counters sit in the shared ZelqData and would carry over into later tests. They are
    // cleared before the base fixture takes down its own part.
    void TearDown() override {
        ZelqData* data = ZelqData::getInstance();
        data->m_language = m_language;
        data->setPlayerCoin(0.0f);
        data->setPropMagnetNum(0);
        data->setPlayerBigCoin(0.0f);
        data->setWinBossTimes(0);
        ProfileFixture::TearDown();
    }
    // Writes the whole record, so a star value stored earlier is replaced by 0 unless one is
    // passed.
    void setState(int index, int state, int star = 0) {
        store(StoreKey::task(index), "{\"state\":" + std::to_string(state) + ",\"star\":" + std::to_string(star) + "}");
    }
    ZelqUserData m_language;
};

TEST_F(TaskCatalogue, CurrentTaskIsTheFirstOpenRecord) {
    {
        // A missing record reads as state 0, which is open, so the search stops at index 0. The
        // list has 41 entries, for indices 0 to 40.
        TaskModel model(1);
        EXPECT_EQ(model.getCurrentTaskId(), 0) << "no records: every task reads open";
        EXPECT_EQ(model.m_states.size(), 41u);
    }
    // The starting records mark entry 0 as done, task 1 as open and task 2 as locked, which moves
    // the first open entry from 0 to 1.
    StoreKey::writeNewPlayerRecords();
    {
        TaskModel model(1);
        EXPECT_EQ(model.getTaskState(0), TaskModel::TASK_DONE);
        EXPECT_EQ(model.getTaskState(1), TaskModel::TASK_OPEN);
        EXPECT_EQ(model.getTaskState(2), TaskModel::TASK_LOCKED);
        EXPECT_EQ(model.getCurrentTaskId(), 1);
    }
    // States 2 and 1 both count as no longer open, so the current task becomes 3. Only state 2
    // means the reward was taken, hence true for task 1 and false for task 2.
    setState(1, 2, 3);
    setState(2, 1);
    setState(3, 0);
    {
        // A new model is needed after each change, because the states are loaded when it is
        // constructed.
        TaskModel model(1);
        EXPECT_EQ(model.getCurrentTaskId(), 3);
        EXPECT_TRUE(model.isGetReward(1));
        EXPECT_FALSE(model.isGetReward(2));
        EXPECT_EQ(model.getTaskStar(1), 3);
    }
    // With all 41 entries done there is no open one to find, and the current task falls back to 1.
    for (int i = 0; i <= 40; ++i) setState(i, 1);
    TaskModel allDone(1);
    EXPECT_EQ(allDone.getCurrentTaskId(), 1) << "nothing open";
    // Indices outside the list are answered and not read: 41 and -1 give locked, and a star lookup
    // past the end gives 0.
    EXPECT_EQ(allDone.getTaskState(41), TaskModel::TASK_LOCKED);
    EXPECT_EQ(allDone.getTaskState(-1), TaskModel::TASK_LOCKED);
    EXPECT_EQ(allDone.getTaskStar(99), 0);
}

TEST_F(TaskCatalogue, DamagedRecordsReadAsOpen) {
    // Three kinds of damage: text that is not JSON, JSON that is not an object, and an object
    // whose members have the wrong types. Each one falls back to state 0 and star 0.
    store(StoreKey::task(0), "not json");
    store(StoreKey::task(1), "[1,2]");
    store(StoreKey::task(2), "{\"state\":\"x\",\"star\":[]}");
    TaskModel model(1);
    EXPECT_EQ(model.getTaskState(0), 0);
    EXPECT_EQ(model.getTaskState(1), 0);
    EXPECT_EQ(model.getTaskState(2), 0);
    EXPECT_EQ(model.getTaskStar(2), 0);
}

TEST_F(TaskCatalogue, MarkingATaskOpensTheNextOne) {
    // The stored task id and the model both name task 40, the last one in the loaded list, so
    // marking it also tests the step past the end.
    ZelqData::getInstance()->setTaskId(40);
    store(StoreKey::task(40), "{\"state\":0,\"star\":2}");
    TaskModel model(40);
    model.setCurrentState(TaskModel::TASK_DONE);
    Json::Value own = storedJson(StoreKey::task(40));
    EXPECT_EQ(own["state"].asInt(), 1);
    EXPECT_EQ(own["star"].asInt(), 2) << "other members stay";
    // A record for task 41 is written to the store even though the model's list stops at index 40
    // and does not grow.
    EXPECT_EQ(storedJson(StoreKey::task(41))["state"].asInt(), 0);
    EXPECT_EQ(model.m_states.size(), 41u);
    EXPECT_EQ(model.getTaskState(40), 0) << "the loaded lists are not refreshed";
    EXPECT_EQ(ZelqData::getInstance()->getTaskId(), 41);
    // Only a model built after the change sees the new state, so callers that need it must
    // construct one again.
    TaskModel fresh(40);
    EXPECT_EQ(fresh.getTaskState(40), 1);
}

TEST_F(TaskCatalogue, TargetsPrizesAndPoints) {
    // points holds the answers for which = 0 to 3, with -1 where a task has none. Prize type 3 is
    // diamonds. Ids 0 and 41 lie just outside the catalogue and fall back to type 0, count 5 and
    // no prize.
    const struct {
        int id;
        int type;
        int count;
        const char* icon;
        const char* prop;
        int prize;
        int prizeType;
        int points[4];
    } table[] = {
        {1, 2, 100, "ui_gonggong_youxiing_jinbi.png", "", 500, 0, {-1, -1, -1, -1}},
        {4, 3, 1, "prop5002.png", "magnet", 500, 0, {1000, 1500, 1700, 200}},
        {7, 26, 20, "dajinbi_01.png", "", 1000, 0, {-1, -1, -1, -1}},
        {11, 5, 2, "prop5005.png", "shield", 5, 3, {2500, 3000, 3200, 200}},
        {14, 1, 4000, "", "cdtime", 5, 3, {-1, -1, -1, -1}},
        {21, 27, 1, "", "water", 2000, 0, {6000, 6400, 6800, 400}},
        {23, 28, 1, "", "boss", 7, 3, {6000, 6400, 6800, 400}},
        {27, 8, 3, "prop6004.png", "golddouble", 0, 0, {8000, 8500, 8700, 200}},
        {40, 1, 40000, "", "", 10, 3, {-1, -1, -1, -1}},
        {0, 0, 5, "", "", 0, 0, {-1, -1, -1, -1}},
        {41, 0, 5, "", "", 0, 0, {-1, -1, -1, -1}},
    };
    for (const auto& row : table) {
        SCOPED_TRACE("task " + std::to_string(row.id));
        TaskModel model(row.id);
        EXPECT_EQ(model.getTaskTargetType(), row.type);
        EXPECT_EQ(model.getTargetCount(), row.count);
        EXPECT_EQ(model.getTaskIconRes(), row.icon);
        // The argument is 99 in every row while the expected prop changes, so the answer depends
        // on the model's own task and not on the id passed in.
        EXPECT_EQ(model.getPropInfoKindbyTaskId(99), row.prop);
        EXPECT_EQ(model.getTaskPrideNum(row.id), row.prize);
        EXPECT_EQ(model.getTaskPrideType(row.id), row.prizeType);
        for (int which = 0; which < 4; ++which) EXPECT_EQ(model.getPropDoPoint(row.id, which), row.points[which]);
        // Valid values of which are 0 to 3, and one step beyond either end gives -1.
        EXPECT_EQ(model.getPropDoPoint(row.id, 4), -1);
        EXPECT_EQ(model.getPropDoPoint(row.id, -1), -1);
    }
    // The diamond prizes, all of them.
    TaskModel any(1);
    for (int id = 1; id <= 40; ++id) {
        // The whole list is spelled out so that a task gaining or losing its diamond prize fails
        // here by number, including those missing from the table above.
        bool diamonds = id == 11 || id == 14 || id == 15 || id == 22 || id == 23 || id == 28 || id == 29 || id == 31 ||
                        id == 32 || id == 35 || id == 38 || id == 40;
        EXPECT_EQ(any.getTaskPrideType(id), diamonds ? 3 : 0) << "task " << id;
    }
}

TEST_F(TaskCatalogue, DescriptionPictures) {
    const struct {
        int id;
        const char* picture;
    } table[] = {{17, "ui_wenzi_rwwenzinew_7.png"},  {11, "ui_wenzi_rwwenzinew_1.png"}, {1, "ui_wenzi_rwwenzinew_2.png"},
                 {23, "ui_wenzi_rwwenzinew_28.png"}, {7, "ui_wenzi_rwwenzinew_1.png"},  {18, "ui_wenzi_rwwenzinew_11.png"},
                 {4, "ui_wenzi_rwwenzinew_3.png"},   {2, "ui_wenzi_rwwenzinew_1.png"}};
    // Picture numbers are not simply target types: tasks 7 and 11 have types 26 and 5 but share
    // picture 1, while task 23 has type 28 and picture 28.
    for (const auto& row : table) EXPECT_EQ(TaskModel(row.id).getTaskDetailRes(), row.picture) << "task " << row.id;
}

TEST_F(TaskCatalogue, ProgressCountsTheTargetsCounter) {
    ZelqData* data = ZelqData::getInstance();
    // The fractions are there to show that progress is cut and not rounded: 599.9 reads 599, 42.7
    // reads 42 and 19.5 reads 19.
    data->setPlayerDistance(599.9f);
    data->setPlayerCoin(42.7f);
    data->setPropMagnetNum(2);
    data->setPlayerBigCoin(19.5f);
    data->setWinBossTimes(1);
    // Each model picks the counter for its target: distance for task 2, coins for 1, magnets for
    // 4, big coins for 7 and boss wins for 23. Task 0 has no target and reads 0.
    EXPECT_EQ(TaskModel(2).getCurrentNum(), 599);
    EXPECT_EQ(TaskModel(1).getCurrentNum(), 42);
    EXPECT_EQ(TaskModel(4).getCurrentNum(), 2);
    EXPECT_EQ(TaskModel(7).getCurrentNum(), 19);
    EXPECT_EQ(TaskModel(23).getCurrentNum(), 1);
    EXPECT_EQ(TaskModel(0).getCurrentNum(), 0);
    // The number's horizontal offset depends on the task, and a task without a special case, such
    // as 7, gets zero.
    EXPECT_EQ(TaskModel(1).getNumoffSet().x, 2);
    EXPECT_EQ(TaskModel(2).getNumoffSet().x, -20);
    EXPECT_EQ(TaskModel(27).getNumoffSet().x, -60);
    EXPECT_EQ(TaskModel(7).getNumoffSet().x, 0);
    EXPECT_EQ(TaskModel(7).getNumoffSet().y, 0);
}

TEST_F(TaskCatalogue, TaskText) {
    ZelqData* data = ZelqData::getInstance();
    data->m_language = ZelqUserData();
    // Texts are keyed by target type, not task id: task 1 has type 2, so it reads taskdetail_2,
    // and its count of 100 fills the %s.
    data->m_language["taskdetail_2"] = "Collect %s coins in one run";
    data->m_language["taskdetail_1"] = "Run %s m %d %n %s";
    // This text comes out longer than the limit: 200 letters plus the count are cut to 127
    // characters.
    data->m_language["taskdetail_3"] = std::string(200, 'a') + "%s";
    EXPECT_EQ(TaskModel(1).getTaskDetail(), "Collect 100 coins in one run");
    // A format with more directives than arguments is filled without reading past them.
    std::string odd = TaskModel(2).getTaskDetail();
    // rfind with position 0 tests only the start of the string. The 600 fills the first %s, and
    // what becomes of the other directives is left open.
    EXPECT_EQ(odd.rfind("Run 600 m ", 0), 0u) << odd;
    EXPECT_EQ(TaskModel(4).getTaskDetail().size(), 127u);
    EXPECT_EQ(TaskModel(11).getTaskDetail(), "") << "no text for the type";
}

TEST_F(TaskCatalogue, EveryNamedPictureIsInTheContent) {
    // The names come back as a set, so a count of 1 simply means the picture is present.
    const std::set<std::string> content = profile_test::manifestNames();
    for (int id = 1; id <= 40; ++id) {
        TaskModel model(id);
        EXPECT_EQ(content.count(model.getTaskDetailRes()), 1u) << model.getTaskDetailRes();
        // An empty icon name is valid, for example for the distance tasks, so only named icons are
        // looked up. The description picture has no such exception.
        if (!model.getTaskIconRes().empty()) {
            EXPECT_EQ(content.count(model.getTaskIconRes()), 1u) << model.getTaskIconRes();
        }
    }
}

}  // namespace
