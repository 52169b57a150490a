#pragma once
// One map piece of the older task-map list: three task nodes with their roads and numbers; a node
// shows its task done, current (pulsing) or hides it while locked, and a tap chooses that task.
#include <string>

#include "Base/ZelqCell.h"

class Button;

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class TaskMapTableCell : public ZelqCell {
public:
    static constexpr int PULSE_TAG = 77;

    static TaskMapTableCell* create() { return engine::createWithInit<TaskMapTableCell>(); }
    TaskMapTableCell();
    bool init() override;
    // The row number as text: the nodes stand for tasks 3r + 1 to 3r + 3.
    void setData(const std::string& row) override;
    void addCommonLayer();
    void updateCell(const std::string& row);
    void taskBtnHandler(int taskId);

    engine::Sprite* m_base = nullptr;
    engine::Sprite* m_roads[3] = {nullptr, nullptr, nullptr};
    Button* m_nodes[3] = {nullptr, nullptr, nullptr};
    engine::Label* m_numbers[3] = {nullptr, nullptr, nullptr};
};
