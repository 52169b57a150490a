#pragma once
// The obtained-pet show (dialog 40011): a title, two turning halos and the pet's armature playing
// its stand-by show at the centre; any tap closes it. m_param1 0 shows pet m_param2; any other
// value shows the title and the halos only.
#include <string>

#include "Base/BaseDialog.h"
#include "home/PetShowcase.h"

class ArmaturePlayer;
class EventData;

namespace engine {
class Event;
class Layer;
class Ref;
class Touch;
}  // namespace engine

class GoodsShowDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40011;
    static constexpr int TAG_TITLE = 1001;

    static GoodsShowDlg* create();
    static void registerFactory();

    bool init() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void show(EventData* data) override;

    void initUI();
    void initView();
    void loadPet(int petId, int mode);
    void playCallBack(engine::Ref* event);
    void onClose();

    engine::Layer* m_inner = nullptr;
    bool m_closing = false;
    ArmaturePlayer* m_pet = nullptr;
    PetShowcase m_showcase;
};
