#pragma once
// The pet gift (dialog 40013): presents the land pet "tiger" and the water pet "tortoise" that
// every player receives (the hub has already made them the pets in play). A tap anywhere closes it.
#include "Base/BaseDialog.h"

namespace engine {
class Event;
class Ref;
class Touch;
}  // namespace engine

class PetGiftDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40013;

    static PetGiftDlg* create();
    static void registerFactory();

    ~PetGiftDlg() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    // "410017": nothing posts it, and it changes nothing.
    void onGiftNotify(engine::Ref* object) {}

    engine::Layer* m_backdrop = nullptr;
    engine::Layer* m_layer = nullptr;

    PetGiftDlg() = default;

private:
    void addPet(const char* kind, const engine::Vec2& at, const char* idle);
};
