/*
 * Draws a stretch of the task map, three road pieces with a numbered node each, and reports which
 * node was clicked. init() builds the sprites once; setData() receives a row number as text, and
 * updateCell() binds the nodes to that row's tasks and states. A click stores the task id in
 * ZelqData and then posts "410016".
 */
#include "home/TaskMapTableCell.h"

#include "Base/Button.h"
#include "Base/TaskModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

namespace {
const char* const kDone = "ui_gonggong_renwuwanchengquan.png";
const char* const kCurrent = "ui_gonggong_renwujinxinquan.png";
}  // namespace

TaskMapTableCell::TaskMapTableCell() { ELOG_DEBUG("task", "task map dlg"); }

bool TaskMapTableCell::init() {
    if (!ZelqCell::init()) return false;
    addCommonLayer();
    return true;
}

void TaskMapTableCell::addCommonLayer() {
    m_base = Tools::spriteOfFrame("ui_gonggong_renwudiban.png");
    m_base->setAnchorPoint(engine::Vec2::ZERO);
    addChild(m_base);
    const engine::Size size = m_base->getContentSize();
    // The offsets below count from the base's centre. The base is anchored at the cell's origin,
    // so its coordinates also hold for the cell's other children.
    const engine::Vec2 centre(size.width / 2, size.height / 2);
    const engine::Vec2 roads[3] = {{-216, -6}, {6, 7}, {212, 0}};
    const engine::Vec2 nodes[3] = {{-109, -33}, {122, -7}, {299, 40}};
    for (int k = 0; k < 3; ++k) {
        m_roads[k] = Tools::spriteOfFrame("ui_gonggong_renwudiban_" + std::to_string(k + 1) + ".png");
        m_roads[k]->setPosition(centre + roads[k]);
        addChild(m_roads[k]);
        m_nodes[k] = Button::create(kDone);
        m_nodes[k]->setPosition(centre + nodes[k]);
        // The high order keeps each node above the road pieces added after it.
        addChild(m_nodes[k], 10086);
        m_numbers[k] = engine::Label::createWithBMFont("fonts/yellowFont.fnt", "1");
        m_numbers[k]->setScale(0.8f);
        m_numbers[k]->setPosition(engine::Vec2(m_numbers[k]->getContentSize().width / 2 + 8.5f,
                                               m_numbers[k]->getContentSize().height / 2 + 12));
        m_nodes[k]->addChild(m_numbers[k]);
    }
}

void TaskMapTableCell::setData(const std::string& row) {
    ZelqCell::setData(row);
    updateCell(row);
}

void TaskMapTableCell::updateCell(const std::string& row) {
    const int r = Tools::getInstance()->stringToInt(row);
    TaskModel model(0);
    for (int k = 0; k < 3; ++k) {
        // Three tasks per row, counted from 1: row 0 holds 1 to 3, row 4 holds 13 to 15. The click
        // handler captures the number by value, so rebinding the cell replaces it.
        const int task = 3 * r + k + 1;
        // The node is our descendant.
        m_nodes[k]->setOnClicked([this, task]() { taskBtnHandler(task); });
        m_numbers[k]->setString(std::to_string(task));
        switch (model.getTaskState(task)) {
            case TaskModel::TASK_DONE:
            case TaskModel::TASK_REWARDED:
                m_roads[k]->setVisible(true);
                m_nodes[k]->setVisible(true);
                // Ends a pulse left from when this node showed an open task.
                m_nodes[k]->stopActionByTag(PULSE_TAG);
                m_nodes[k]->setSpriteFrame(kDone);
                break;
            case TaskModel::TASK_OPEN: {
                m_roads[k]->setVisible(true);
                m_nodes[k]->setVisible(true);
                m_nodes[k]->setSpriteFrame(kCurrent);
                // Without this, every further update of an open task would add another pulse to
                // the running one.
                m_nodes[k]->stopAllActions();
                engine::Action* pulse = engine::RepeatForever::create(engine::Sequence::create(
                    engine::ScaleTo::create(0.5f, 1.5f), engine::ScaleTo::create(0.5f, 1.0f)));
                // The tag lets the finished case above find and stop the pulse, which swells to
                // 1.5 and back once a second.
                pulse->setTag(PULSE_TAG);
                m_nodes[k]->runAction(pulse);
                break;
            }
            case TaskModel::TASK_LOCKED:
                // The road goes with its node, so the path is not drawn towards a locked task.
                m_roads[k]->setVisible(false);
                m_nodes[k]->setVisible(false);
                break;
            default:
                break;
        }
    }
}

void TaskMapTableCell::taskBtnHandler(int taskId) {
    // The id is set first because the post carries no data of its own.
    ZelqData::getInstance()->setTaskId(taskId);
    engine::NotificationCenter::getInstance()->postNotification("410016", nullptr);
}
