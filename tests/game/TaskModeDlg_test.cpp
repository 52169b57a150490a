// The task map: which task nodes show by their states and the limit, the scroll to a task, the
// stamp sequence after a run that completed its task, the panels, and the start through stamina.
#include <gtest/gtest.h>

#include "Base/CommonDialog.h"
#include "Base/TaskModel.h"
#include "HomeTestSupport.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/widgets/ScrollView.h"
#include "home/TaskModeDlg.h"

using namespace home_test;

namespace {

class TaskModeDlgTest : public HomeEnv {
protected:
    // The factory is registered after the base set-up and before a test opens the map, since the
    // dialog manager builds dialogs by id.
    void SetUp() override {
        HomeEnv::SetUp();
        TaskModeDlg::registerFactory();
    }
    // Registering nullptr takes the factory out again while the home environment still stands, so
    // later tests don't inherit it.
    void TearDown() override {
        DialogManager::registerDialog(TaskModeDlg::DIALOG_ID, nullptr);
        HomeEnv::TearDown();
    }
    // Tasks 1..done-1 finished, task `open` open, the rest locked.
    void setProgress(int open) {
        // Every record up to TASK_COUNT is written, so no state from an earlier step shows
        // through. With open = 4, tasks 1 to 3 are done, 4 is open and 5 onwards are locked.
        for (int i = 1; i <= TaskModel::TASK_COUNT; ++i) {
            const int state = i < open ? TaskModel::TASK_DONE : (i == open ? TaskModel::TASK_OPEN : TaskModel::TASK_LOCKED);
            ZelqData::getInstance()->setNativeString(StoreKey::task(i), "{\"state\":" + std::to_string(state) + "}");
        }
    }
    // The cast gives null when the dialog could not be built or is of another type, which is why
    // the tests assert on the result before using it.
    TaskModeDlg* openMap() { return dynamic_cast<TaskModeDlg*>(open(TaskModeDlg::DIALOG_ID)); }
    static std::vector<int> shownTasks(TaskModeDlg* map) {
        std::vector<int> out;
        // Rings are indexed from 0 and tasks from 1, so ring i stands for task i + 1.
        for (size_t i = 0; i < map->m_rings.size(); ++i)
            if (map->m_rings[i]->isVisible()) out.push_back(static_cast<int>(i) + 1);
        return out;
    }
};

TEST_F(TaskModeDlgTest, AFreshProfileShowsTaskOneOnlyAndItRunsInTheCave) {
    user()->m_strength = 5;
    TaskModeDlg* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(shownTasks(map), std::vector<int>{1});
    EXPECT_EQ(ZelqData::getInstance()->getTaskId(), 1);
    EXPECT_FLOAT_EQ(map->m_mapView->getContentOffset().x, -100.0f);
    EXPECT_EQ(map->m_taskNumLabel->getString(), "1");
    EXPECT_EQ(map->m_prizeLabel->getString(), "x500");
    EXPECT_EQ(map->m_targetLabel->getString(), "x100");

    // The time is read before the tap, so it can serve as the lower bound for the stamina clock
    // set by the start.
    const unsigned now = static_cast<unsigned>(engine::Clock::unixTime());
    tapNode(map->m_startButton);
    EXPECT_FALSE(map->m_startButton->isEnabled());
    // The button is disabled at once, but the start itself is only checked after 1.2 seconds of
    // frames. The upper bound of now + 302 leaves two seconds for that wait and for rounding to
    // whole seconds.
    harness().stepSeconds(1.2f);
    ZelqData* data = ZelqData::getInstance();
    EXPECT_EQ(user()->m_strength, 4);
    EXPECT_GE(data->getTiliTime(), now + 300) << "a full bar starts the clock";
    EXPECT_LE(data->getTiliTime(), now + 302);
    EXPECT_TRUE(data->getIsTaskMode());
    EXPECT_EQ(data->getCurrentStage(), 1);
    EXPECT_EQ(data->getLoadingTag(), 1);
    EXPECT_EQ(data->getRunType(), 0);
}

TEST_F(TaskModeDlgTest, NodesFollowTheirStatesUpToTheLimitAndTaskFortyItsOwn) {
    setProgress(8);
    // Task 40 is done while 9 to 39 are locked, which shows that its node follows its own record
    // and not the run of finished tasks before it.
    ZelqData::getInstance()->setNativeString(StoreKey::task(40), "{\"state\":1}");
    TaskModeDlg* map = openMap();
    ASSERT_NE(map, nullptr);
    EXPECT_EQ(shownTasks(map), (std::vector<int>{1, 2, 3, 4, 5, 6, 7, 8, 40}));
    // A limit of 5 hides tasks 6 to 8 although their states would show them. Task 40 stays, as the
    // limit does not reach it.
    map->setAllLine(5, false);
    EXPECT_EQ(shownTasks(map), (std::vector<int>{1, 2, 3, 4, 5, 40}));
    // The scroll offsets by task.
    for (auto [n, x] : std::vector<std::pair<int, float>>{{0, 0}, {1, -100}, {3, -300}, {4, -718}, {40, -8134}})
        EXPECT_FLOAT_EQ(TaskModeDlg::scrollOffsetFor(n), x) << n;

    // A finished task can be chosen and started again.
    map->m_rings[2]->setVisible(true);
    // Ring 2 is task 3, which is done. Choosing it has to replace the current task and leave the
    // start button usable.
    tapNode(map->m_rings[2]);
    EXPECT_EQ(ZelqData::getInstance()->getTaskId(), 3);
    EXPECT_TRUE(map->m_startButton->isEnabled());
}

TEST_F(TaskModeDlgTest, AfterACompletedTaskTheStampPlaysAndTheNextTaskIsUnveiled) {
    // Tasks 1 to 3 are done and 4 is open, as they stand just after a run that completed task 3.
    setProgress(4);
    ZelqData* data = ZelqData::getInstance();
    // Both flags must be set before the map is created, since they make it open on the finished
    // task and play the stamp instead of going straight to the open one.
    data->setIsTaskMode(true);
    data->setIsTaskComplete(true);
    // The map is created directly from an event record here, and the test steps the frames itself
    // to look at each phase of the sequence.
    TaskModeDlg* map = dynamic_cast<TaskModeDlg*>(DialogManager::getInstance()->createDialog([this] {
        EventData* record = EventData::create();
        record->m_dialogId = TaskModeDlg::DIALOG_ID;
        record->m_parent = m_scene;
        return record;
    }()));
    ASSERT_NE(map, nullptr);
    harness().step();
    // Task 4 is already open in the store but is held back until the stamp has played, so the map
    // starts on task 3.
    EXPECT_EQ(shownTasks(map), (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(data->getTaskId(), 3);
    ASSERT_NE(map->m_stamp, nullptr);
    EXPECT_FALSE(map->m_stamp->isVisible());
    // Phases by elapsed time: the stamp exists but is hidden at first, shows by 0.6 s, is gone by
    // 1.6 s with task 4 chosen, and by 2.8 s task 4's node is shown and the map has scrolled to
    // it.
    harness().stepSeconds(0.6f);
    ASSERT_NE(map->m_stamp, nullptr);
    EXPECT_TRUE(map->m_stamp->isVisible());
    harness().stepSeconds(1.0f);
    EXPECT_EQ(map->m_stamp, nullptr) << "the stamp is gone";
    EXPECT_EQ(data->getTaskId(), 4);
    harness().stepSeconds(1.2f);
    EXPECT_EQ(shownTasks(map), (std::vector<int>{1, 2, 3, 4}));
    EXPECT_FLOAT_EQ(map->m_mapView->getContentOffset().x, -718.0f);
}

// The target count stands beside the target's icon, never over it: the coin, the big coin and
// the props, each at its own scale.
TEST_F(TaskModeDlgTest, TheTargetCountStandsClearOfItsIcon) {
    TaskModeDlg* map = openMap();
    ASSERT_NE(map, nullptr);
    int pictured = 0;
    for (int t = 1; t <= TaskModel::TASK_COUNT; ++t) {
        ZelqData::getInstance()->setTaskId(t);
        // Calling setData again refreshes the icon and the count for the task just stored, so one
        // map serves the whole catalogue.
        map->setData(nullptr);
        // Some tasks have no target picture and are passed over. The counter proves at the end
        // that the loop did compare something.
        if (!map->m_taskIcon->isVisible()) continue;
        ++pictured;
        SCOPED_TRACE("task " + std::to_string(t));
        const engine::Rect icon = map->m_taskIcon->getBoundingBox();
        const engine::Rect count = map->m_targetLabel->getBoundingBox();
        EXPECT_LT(icon.getMaxX(), count.getMinX());
    }
    EXPECT_GT(pictured, 0);
}

TEST_F(TaskModeDlgTest, WithoutStaminaTheStartOffersThePurchaseAndChangesNothing) {
    user()->m_strength = 0;
    // The loading tag is set to a known 0, so the check after the tap can tell that no start took
    // place.
    ZelqData::getInstance()->setLoadingTag(0);
    TaskModeDlg* map = openMap();
    ASSERT_NE(map, nullptr);
    tapNode(map->m_startButton);
    harness().stepSeconds(1.2f);
    int boxes = 0;
    // Each child adds 1 if it is a CommonDialog and 0 otherwise, so the sum also catches a box
    // opened twice.
    for (engine::Node* child : map->getChildren()) boxes += dynamic_cast<CommonDialog*>(child) != nullptr;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(user()->m_strength, 0);
    EXPECT_FALSE(ZelqData::getInstance()->getIsTaskMode());
    EXPECT_EQ(ZelqData::getInstance()->getLoadingTag(), 0);
    // A refused start has to give the button back, or the player could not try again after getting
    // stamina.
    EXPECT_TRUE(map->m_startButton->isEnabled());
}

TEST_F(TaskModeDlgTest, ThePetSwitcherNeedsTwoLandPets) {
    TaskModeDlg* map = openMap();
    ASSERT_NE(map, nullptr);
    map->onPetClick();
    EXPECT_EQ(map->m_petPlate, nullptr) << "one land pet: nothing to switch";
    // Owning pet 2 as well brings the land pets to two, and the same click now opens the picker.
    ownPet(2, 0);
    map->onPetClick();
    ASSERT_NE(map->m_petPlate, nullptr);
    // The picker gets 0.3 s of frames before its icon is tapped.
    harness().stepSeconds(0.3f);
    // Icon tags count from 0, so TAG_PICKER_ICON + 1 is the second icon, which chooses pet 2.
    engine::Node* icon = map->m_panelLayer->getChildByTag(TaskModeDlg::TAG_PICKER_ICON + 1);
    ASSERT_NE(icon, nullptr);
    tapNode(icon);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 2);
    // Choosing a pet closes the plate. The pointer must be null again and the switcher enabled, or
    // the next click could not open it.
    harness().stepSeconds(0.5f);
    EXPECT_EQ(map->m_petPlate, nullptr);
    EXPECT_TRUE(map->m_switcherEnabled);

    std::vector<std::string> blank;
    blankPictures(map, "map", blank);
    // The message after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(blank.empty()) << blank.front();
}

}  // namespace
