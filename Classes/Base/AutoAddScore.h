#pragma once
// Rolls a number label up from 0 to a target, one step every 0.03 s, then calls its owner back
// and removes itself. Up to 100 it counts in steps of 4; above 100 digit by digit from the
// units up, so big numbers finish in a few dozen steps.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Node.h"

// Decimal text of an int.
std::string toString(int value);

class AutoAddScore : public engine::Node {
public:
    static AutoAddScore* create(engine::Label* label, int target);
    bool init(engine::Label* label, int target);

    void setPlus(bool plus) { m_plus = plus; }
    template <typename T>
    void setEndCallBack(void (T::*method)(), T* target) {
        // A target freed before the end is skipped, never called.
        m_endCallBack = engine::bindMember(target, method);
    }
    // Calls the end callback, then leaves the parent.
    void destroyAutoAddScore();

    // One step of the count (scheduled every 0.03 s).
    void addScore(float dt);

    AutoAddScore() = default;

private:
    void manageScore(int target);
    void getCurrentBitNum();
    void show();

    bool m_digitMode = false;
    unsigned m_step = 4;
    int m_target = 0;
    int m_current = 0;
    unsigned m_remainder = 0;  // steps left of the digit being counted
    unsigned m_place = 1;      // 1, 10, 100, ...: the value of that digit
    std::vector<int> m_digits;  // digits still to count, tens upwards
    // Held so a label freed by its owner early is never written after it is gone.
    engine::RefPtr<engine::Label> m_label;
    std::function<void()> m_endCallBack;
    bool m_plus = false;
};
