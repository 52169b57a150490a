#pragma once
// The pet detail (dialog 40003): a box with the pet's portrait on its background and its name,
// chapter, skill and description; a tap outside the box closes it. m_param1 is the pet id.
#include "Base/BaseDialog.h"

class EventData;

namespace engine {
class Label;
class Layer;
class NineSliceSprite;
class Sprite;
}  // namespace engine

class PetDetailDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40003;

    static PetDetailDlg* create();
    static void registerFactory();

    bool init() override;
    void show(EventData* data) override;
    // No control calls it.
    void close();

    engine::Layer* m_inner = nullptr;
    engine::NineSliceSprite* m_box = nullptr;
    engine::NineSliceSprite* m_plate = nullptr;
    engine::Sprite* m_portrait = nullptr;
    engine::Sprite* m_background = nullptr;
    engine::Label* m_name = nullptr;
    engine::Label* m_chapter = nullptr;
    engine::Label* m_skill = nullptr;
    engine::Label* m_descriptionTitle = nullptr;
    engine::Label* m_description = nullptr;
};
