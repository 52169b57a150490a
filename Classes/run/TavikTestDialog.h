#pragma once
// The developer panel (dialog 99999). Mode 0, from the hub's hidden test button, starts any of
// the four stages and switches the physics debug drawing; mode 1, from the run HUD's test button,
// puts one chosen element ahead of the hero: a village chief, a mount, an obstacle, a prop or an
// egg. Both buttons exist only while the blackboard's developer switch is on.
#include "Base/BaseDialog.h"

namespace engine {
class Event;
class NineSliceSprite;
class Touch;
}  // namespace engine

class Button;

class TavikTestDialog : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 99999;
    static constexpr int MODE_STAGES = 0;
    static constexpr int MODE_SPAWN = 1;
    static constexpr int SPAWN_COUNT = 19;
    static constexpr int CLOSE_TAG = 2;
    static constexpr int DEBUG_BUTTON_TAG = 101;
    static constexpr int CAPTION_TAG = 1;

    static TavikTestDialog* create();
    static void registerFactory();
    bool init() override;
    void show(EventData* data) override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

    void initUI();
    void addUI1();
    void addUI2();
    void onClose();
    void setBox();
    // Makes the element of spawn id 0 to 18 ahead of the hero.
    void onGenHander(int id);

    engine::NineSliceSprite* getPanel() const { return m_panel; }

private:
    Button* addButton(const char* picture, const std::string& caption, const engine::Vec2& at, int z, int tag);

    engine::NineSliceSprite* m_panel = nullptr;
};
