/*
 * Offers one owned prop as a tappable picture inside three animated halos. show() builds the
 * picture, halos and bar base from the opener's record; the tap runs sure(), which takes one piece
 * from the user's props, reports the id through the record's callback and closes. m_answered lets
 * the first answer through and drops later ones.
 */
#include "run/RewardEfDlg.h"

#include "Base/Button.h"
#include "Base/EventData.h"
#include "Base/GamePropsData.h"
#include "Base/GameUserData.h"
#include "Base/PropModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Sprite.h"

namespace {

const engine::Vec2 kCentre(640, 380);
constexpr float kHaloScale = 0.7f;

engine::Sprite* addHalo(engine::Node* content, const char* file, int z) {
    engine::Sprite* halo = engine::Sprite::create(file);
    halo->setScale(kHaloScale);
    halo->setPosition(kCentre);
    content->addChild(halo, z);
    return halo;
}

}  // namespace

RewardEfDlg* RewardEfDlg::create() { return engine::createWithInit<RewardEfDlg>(); }

const engine::Vec2& RewardEfDlg::barPosition() {
    static const engine::Vec2 at(640, 295);
    return at;
}

bool RewardEfDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    setBgAlpha(0);
    return true;
}

void RewardEfDlg::show(EventData* data) {
    BaseDialog::show(data);
    // Without a record nothing is built: no halos, no button, and m_propId keeps its -1.
    if (!data) return;
    m_propId = data->m_param1;

    addHalo(m_content, "dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png", 1)
        ->runAction(engine::RepeatForever::create(engine::RotateBy::create(5.0f, 360)));
    addHalo(m_content, "dialog/ui_gonggong_youxiing_fuhuoguangquan_2.png", 2)
        ->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.5f, 360)));
    // The pulse ends on kHaloScale, the scale addHalo() set, so the loop repeats without a jump.
    addHalo(m_content, "dialog/ui_gonggong_youxiing_fuhuoguangquan_3.png", 3)
        ->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.85f, 0.85f), engine::ScaleTo::create(0.7f, kHaloScale))));

    m_propButton = Button::create(PropModel(m_propId).icon());
    m_propButton->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_propButton->setPosition(kCentre);
    // The button is our grandchild, so it never outlives this dialog.
    m_propButton->setOnClicked([this]() { sure(); });
    m_content->addChild(m_propButton, 200);

    engine::Sprite* base = Tools::spriteOfFrame("ui_gonggong_youxiing_fuhuoditiao.png");
    base->setScale(BAR_SCALE);
    base->setPosition(barPosition());
    m_content->addChild(base);

    // The whole content moves, so the halos, the button and the base keep their places relative to
    // each other.
    m_content->setPosition(engine::Vec2(static_cast<float>(data->m_param2), 57));
}

bool RewardEfDlg::onTouchBegan(engine::Touch*, engine::Event*) { return false; }

void RewardEfDlg::sure() {
    if (m_answered) return;
    // Set before the callback runs, so a second tap, or one the callback brings about, stops at
    // the check above.
    m_answered = true;
    // The callback may drop the opener's hold on the record, and close() the last on us.
    engine::RefPtr<RewardEfDlg> keep(this);
    engine::RefPtr<EventData> record(m_data);
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (user && user->m_props) user->m_props->addPropById(m_propId, -1, "GameUser");
    if (record && record->m_callFunc) {
        EventData* accepted = EventData::create();
        accepted->m_param1 = m_propId;
        record->m_callFunc(accepted);
    }
    close();
}

// Marks the offer answered itself, because it can be called without a tap; a click that still
// arrives then spends nothing.
void RewardEfDlg::close() {
    m_answered = true;
    engine::RefPtr<RewardEfDlg> keep(this);
    removeFromParentAndCleanup(true);
}

void RewardEfDlg::onExit() {
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves.
    m_propButton = nullptr;
}
