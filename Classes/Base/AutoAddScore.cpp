/*
 * Counts a label up on a timer. init chooses between fixed steps and digit mode and schedules
 * addScore, which advances m_current and redraws until it equals the target. In digit mode
 * manageScore splits the target and getCurrentBitNum moves on to the next digit.
 */
#include "Base/AutoAddScore.h"

std::string toString(int value) { return std::to_string(value); }

AutoAddScore* AutoAddScore::create(engine::Label* label, int target) {
    return engine::createWithInit<AutoAddScore>(label, target);
}

bool AutoAddScore::init(engine::Label* label, int target) {
    if (!Node::init()) return false;
    m_plus = false;
    if (!label) return false;
    m_label = label;
    m_target = target;
    m_digits.clear();
    if (target > 100) {
        m_digitMode = true;
        m_step = 1;
        manageScore(target);
    }
    if (target < 0) {
        // Not counted: shown as it is, and no end callback will come.
        label->setString(toString(target));
        return true;
    }
    schedule(&AutoAddScore::addScore, 0.03f);
    return true;
}

void AutoAddScore::manageScore(int target) {
    // For 352 the remainder is 2 and the digits are 5, 3. The label shows 1, 2, then 12 to 52,
    // then 152 to 352, with a silent tick between digits.
    m_remainder = static_cast<unsigned>(target % 10);
    for (int rest = target / 10; rest > 0; rest /= 10) m_digits.push_back(rest % 10);
    m_place = 1;
}

void AutoAddScore::getCurrentBitNum() {
    if (m_digits.empty()) return;
    m_place *= 10;
    m_remainder = static_cast<unsigned>(m_digits.front());
    m_digits.erase(m_digits.begin());
}

void AutoAddScore::addScore(float) {
    if (m_current == m_target || !m_label) {
        // Reached one tick after the final number is drawn, or on the first tick for target 0.
        // Unscheduling first keeps the ending from running twice.
        unschedule(&AutoAddScore::addScore);
        destroyAutoAddScore();
        return;
    }
    if (!m_digitMode) {
        // For target 10 the count goes 4, 8, and then only 2 are left, so it lands on 10 without
        // overshooting.
        if (static_cast<unsigned>(m_target - m_current) < m_step) {
            m_current = m_target;
        } else {
            m_current += static_cast<int>(m_step);
        }
    } else {
        if (m_remainder == 0) {
            getCurrentBitNum();
            return;  // a silent tick while moving to the next digit
        }
        m_current += static_cast<int>(m_place);
        --m_remainder;
    }
    show();
}

void AutoAddScore::show() {
    const std::string text = toString(m_current);
    m_label->setString(m_plus ? "+" + text : text);
}

void AutoAddScore::destroyAutoAddScore() {
    engine::RefPtr<AutoAddScore> keep(this);  // removal below may drop the last reference
    if (m_endCallBack) {
        std::function<void()> callback = m_endCallBack;
        callback();
    }
    removeFromParent();
}
