#include "home/PetDetailDlg.h"

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/PetModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {


// Gives the box's labels one font, size and brown colour; anchor, position and wrapping are left
// to the caller.
engine::Label* textLabel(const std::string& text) {
    engine::Label* label = engine::Label::createWithSystemFont(text, "DroidSansFallback", 30);
    label->setTextColor(engine::Color4B(124, 88, 12, 255));
    return label;
}

}  // namespace

PetDetailDlg* PetDetailDlg::create() { return engine::createWithInit<PetDetailDlg>(); }

void PetDetailDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return PetDetailDlg::create(); });
}

bool PetDetailDlg::init() {
    if (!BaseDialog::init()) return false;
    // Background taps close the dialog; the node handed to setClickBg below marks the area where
    // they do not.
    setAutoClose(true);
    m_inner = engine::Layer::create();
    m_content->addChild(m_inner);
    m_box = Tools::nineSliceOfFrame("ui_gonggong_tankuang1_9s.png");
    const engine::Size size(740, 300);
    m_box->setPreferredSize(size);
    m_box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_box->setPosition(engine::Vec2(640, 360));
    m_inner->addChild(m_box);
    // Taps on the box do not close the dialog.
    engine::Node* inside = engine::Node::create();
    inside->setContentSize(size);
    // The box is anchored at its middle but this node is placed by its lower left corner, hence
    // half the size is taken off: 640 - 370 = 270 and 360 - 150 = 210.
    inside->setPosition(engine::Vec2(640 - size.width / 2, 360 - size.height / 2));
    setClickBg(inside);

    m_plate = Tools::nineSliceOfFrame("ui_gonggong_xiaocandankuang_9s.png");
    m_plate->setPreferredSize(engine::Size(180, 200));
    m_plate->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_plate->setPosition(engine::Vec2(150, 150));
    m_box->addChild(m_plate);
    m_background = Tools::spriteOfFrame("ui_gonggong_chongwubeijin.png");
    m_background->setPosition(engine::Vec2(90, 130));
    m_plate->addChild(m_background);
    m_portrait = Tools::spriteOfFrame("ui_wenzi_xijinshi.png");
    m_portrait->setPosition(engine::Vec2(90, 100));
    // The z-order of 1 keeps the portrait in front of the background sprite, which has the default
    // order.
    m_plate->addChild(m_portrait, 1);

    ZelqData* data = ZelqData::getInstance();
    const float w = size.width;
    const float h = size.height;
    m_name = textLabel(data->getLanguageText("mingcheng"));
    m_chapter = textLabel(data->getLanguageText("chuxian"));
    m_skill = textLabel(data->getLanguageText("jineng"));
    const float ys[3] = {0.8f, 0.7f, 0.6f};
    engine::Label* rows[3] = {m_name, m_chapter, m_skill};
    for (int i = 0; i < 3; ++i) {
        rows[i]->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
        // Positions are fractions of the 740 by 300 box: x is 296, and the three rows sit at y
        // 240, 210 and 180.
        rows[i]->setPosition(engine::Vec2(0.4f * w, ys[i] * h));
        m_box->addChild(rows[i]);
    }
    m_descriptionTitle = textLabel(data->getLanguageText("miaoshu"));
    m_descriptionTitle->setDimensions(430, 138);
    m_descriptionTitle->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    m_descriptionTitle->setPosition(engine::Vec2(0.4f * w, h / 2 + 15));
    m_box->addChild(m_descriptionTitle);
    m_description = textLabel(data->getLanguageText("miaoshu"));
    m_description->setDimensions(330, 158);
    m_description->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    // The title and the text are two labels with the same top edge, y 165. The text starts 87 to
    // the right of the title, at x 383, and its width of 330 ends at 713, inside the 740 of the
    // box.
    m_description->setPosition(engine::Vec2(0.4f * w + 87, h / 2 + 15));
    m_box->addChild(m_description);
    return true;
}

void PetDetailDlg::show(EventData* data) {
    BaseDialog::show(data);
    // Without data there is no pet id, so the labels and pictures stay as they were.
    if (!data) return;
    const int id = data->m_param1;
    PetModel pet(id);
    ZelqData* board = ZelqData::getInstance();
    m_name->setString(board->formatLanguageText("mingcheng", {pet.getName(id)}));
    m_chapter->setString(board->formatLanguageText("chuxian", {pet.getChapterName()}));
    m_skill->setString(board->formatLanguageText("jineng", {pet.getSkill(id)}));
    m_description->setString(pet.getPetDetail(id));
    m_portrait->setSpriteFrame(pet.getPortrayImageRes(id));
    m_background->setSpriteFrame(pet.getPetBgTinyRes(id));
}

void PetDetailDlg::close() {
    // The callback or hide() may drop the last reference to the dialog, so this one keeps it alive
    // until the function returns.
    engine::RefPtr<PetDetailDlg> keep(this);
    if (m_data) m_data->m_callBack1.call();
    hide();
}
