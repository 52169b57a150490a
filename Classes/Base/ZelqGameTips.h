#pragma once
// One in-run toast: a coloured plate with the icon picture of its kind and an optional number.
// It swings in, stays a moment, rises and fades, and removes itself.
#include <functional>
#include <string>

#include "engine/nodes/Node.h"

namespace engine {
class Sprite;
}

class ZelqGameTips : public engine::Node {
public:
    ENGINE_CREATE_FUNC(ZelqGameTips)

    // Kinds 0..18; see the table in the .cpp.
    static constexpr unsigned KIND_COUNT = 19;

    bool init() override;
    // Builds the plate, icon and number of `kind` and starts its stay.
    void setType(unsigned kind, const std::string& text);
    // Runs when the toast has risen, before it leaves its parent; a null target means none.
    template <typename T>
    void setEndCallBack(T* target, void (T::*method)()) {
        // A target freed before the end is skipped, never called.
        m_endCallBack = engine::bindMember(target, method);
    }
    void setEndCallBack(std::function<void()> callback) { m_endCallBack = std::move(callback); }
    // Rises 20 px and fades in 0.1 s, then calls back and removes itself.
    void dismiss();

    void onExit() override;
    ~ZelqGameTips() override;

    engine::Sprite* getPlate() const { return m_plate; }
    // Seconds the toast stays before it rises (0 until setType).
    float getStayTime() const { return m_stayTime; }

    ZelqGameTips() = default;

private:
    void onDismissed();

    engine::Sprite* m_plate = nullptr;  // a child
    std::function<void()> m_endCallBack;
    float m_stayTime = 0.0f;
};
