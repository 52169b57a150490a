#pragma once
// One of the 40 tasks of the task map: its target, runway prop and prize from the built-in
// table, and the per-task records ("task" + index, {"state", "star"}) that unlock the tasks in
// order. A plain object: the creator owns and deletes it.
#include <string>
#include <vector>

#include "engine/base/Types.h"

// State of a task record: -1 locked, 0 open (playable next), 1 done, 2 done and reward taken.
using TaskState = int;

class TaskModel {
public:
    static constexpr TaskState TASK_LOCKED = -1;
    static constexpr TaskState TASK_OPEN = 0;
    static constexpr TaskState TASK_DONE = 1;
    static constexpr TaskState TASK_REWARDED = 2;
    static constexpr int TASK_COUNT = 40;
    // Records 0-40: record 0 stands before the first task.
    static constexpr int RECORD_COUNT = 41;

    explicit TaskModel(int id);

    // Reloads the state and stars of every record (a missing record or member reads 0).
    void initTaskData();
    // The loaded state and stars of a record index 0-40; an index outside reads as locked, 0 stars.
    TaskState getTaskState(int index);
    int getTaskStar(int index);
    bool isGetReward(int index);
    // The first record index whose state is open; 1 when none is.
    int getCurrentTaskId();
    // Marks this task and opens the next one in the store, then moves the blackboard's task id on.
    // The loaded lists stay as they were.
    void setCurrentState(TaskState state);

    // This task, from the built-in table. Ids outside 1-40 have no type (0) and a count of 5.
    int getTaskTargetType();
    int getTargetCount();
    // The run counter the target type measures, now.
    int getCurrentNum();
    // The target's icon frame; empty for none.
    std::string getTaskIconRes();
    // Offset of the progress number beside the icon.
    engine::Vec2 getNumoffSet();
    // The task text: the language format "taskdetail_" + type filled with the target count.
    std::string getTaskDetail();
    std::string getTaskDetailRes();
    // The kind of prop placed on the runway for this task (empty for none); the argument is not
    // used.
    std::string getPropInfoKindbyTaskId(int id);

    // Any task id: prize amount and type (0 gold, 3 diamonds); 0 outside 1-40.
    int getTaskPrideNum(int id);
    int getTaskPrideType(int id);
    // Runway prop placement in metres: which 0-2 the first three points, 3 the spacing of the
    // repeats; -1 for a task without points or another `which`.
    int getPropDoPoint(int id, int which);

    int m_taskId = 0;
    std::vector<int> m_states;
    std::vector<int> m_stars;
};
