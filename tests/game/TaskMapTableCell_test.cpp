// The older task-map list: rows of three tasks, nodes by state, and a node's tap choosing its task.
#include <gtest/gtest.h>

#include "Base/TaskModel.h"
#include "HomeTestSupport.h"
#include "engine/nodes/Label.h"
#include "home/TaskMapTableCell.h"
#include "home/TaskTableData.h"

using namespace home_test;

namespace {

class TaskMapListTest : public HomeEnv {
protected:
    // The cell takes its row index as text and is put in the scene after setData, so the checks
    // see what setData alone has built.
    TaskMapTableCell* row(const std::string& r) {
        TaskMapTableCell* cell = TaskMapTableCell::create();
        cell->setData(r);
        m_scene->addChild(cell);
        return cell;
    }
};

TEST_F(TaskMapListTest, RowsHoldThreeTasksShownByTheirStates) {
    engine::RefPtr<TaskTableData> data(TaskTableData::create());
    EXPECT_EQ(data->m_items, (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7"}));
    TaskMapTableCell* last = row("7");
    // A row's first task is row * 3 + 1, so row 7 runs from 22 to 24, and m_numbers counts its
    // three labels from 0.
    EXPECT_EQ(last->m_numbers[0]->getString(), "22");
    EXPECT_EQ(last->m_numbers[2]->getString(), "24");

    // Tasks 1-3 done and 4 open: row 1 pulses its first node and hides the other two.
    for (int i = 1; i <= 3; ++i) ZelqData::getInstance()->setNativeString(StoreKey::task(i), "{\"state\":1}");
    ZelqData::getInstance()->setNativeString(StoreKey::task(4), "{\"state\":0}");
    // Row 1 covers tasks 4 to 6. It is built after the states are stored, because setData reads
    // them while filling the row.
    TaskMapTableCell* second = row("1");
    EXPECT_TRUE(second->m_nodes[0]->isVisible());
    EXPECT_NE(second->m_nodes[0]->getActionByTag(TaskMapTableCell::PULSE_TAG), nullptr);
    EXPECT_FALSE(second->m_nodes[1]->isVisible());
    EXPECT_FALSE(second->m_roads[2]->isVisible());
    TaskMapTableCell* first = row("0");
    for (int k = 0; k < 3; ++k) EXPECT_TRUE(first->m_nodes[k]->isVisible());
}

TEST_F(TaskMapListTest, ANodeTapChoosesItsTaskAndAnnouncesIt) {
    // The recorder has to exist before the tap, or the announcement would go out unheard.
    https_test::Recorder heard({"410016"});
    TaskMapTableCell* cell = row("3");
    // Task 11 belongs to row 3, which holds 10 to 12. The handler takes the task number itself,
    // not the node's place in the row.
    cell->taskBtnHandler(11);
    EXPECT_EQ(ZelqData::getInstance()->getTaskId(), 11);
    EXPECT_EQ(heard.count("410016"), 1u);
}

}  // namespace
