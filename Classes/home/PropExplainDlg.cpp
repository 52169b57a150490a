/*
 * Shows one fixed explanation picture in a box with an arrow. The box is built on the first
 * show(), not in init(), and the node registered with setClickBg keeps taps inside it from closing
 * the dialog.
 */
#include "home/PropExplainDlg.h"

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/Tools.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

PropExplainDlg* PropExplainDlg::create() { return engine::createWithInit<PropExplainDlg>(); }

void PropExplainDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return PropExplainDlg::create(); });
}

bool PropExplainDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    return true;
}

void PropExplainDlg::onEnter() {
    // Closing by tap is off from init() and is turned on only here, when the dialog enters the
    // stage.
    setAutoClose(true);
    BaseDialog::onEnter();
}

void PropExplainDlg::show(EventData* data) {
    BaseDialog::show(data);
    addCommonLayer();
}

void PropExplainDlg::addCommonLayer() {
    // A further show() finds the box already built and does not add a second one.
    if (m_box) return;
    m_box = Tools::nineSliceOfFrame("ui_gonggong_tankuang1_9s.png");
    m_box->setPreferredSize(engine::Size(660, 270));
    m_box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_box->setPosition(engine::Vec2(748, 313));
    m_content->addChild(m_box);
    engine::Sprite* arrow = Tools::spriteOfFrame("ui_gonggong_tankuang1_jiantou.png");
    arrow->setPosition(engine::Vec2(63, 272));
    arrow->setRotation(-5.0f);
    m_box->addChild(arrow);
    engine::Sprite* text = engine::Sprite::create("ui/wenzi/ui_gonggong_qianghuashuoming.png");
    text->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
    text->setPosition(engine::Vec2(37, 270 / 2 + 9));
    m_box->addChild(text);
    // Taps inside the box do not close it (the click node's position is its lower left corner).
    engine::Node* inside = engine::Node::create();
    inside->setContentSize(m_box->getContentSize());
    // Half of the 660 by 270 box is taken off its centre: 748 - 330 = 418 and 313 - 135 = 178.
    // Moving or resizing the box means changing these numbers too.
    inside->setPosition(engine::Vec2(748 - 330, 313 - 135));
    setClickBg(inside);
}

void PropExplainDlg::close() {
    // Holds the dialog while the callback and hide() run, as either may release it.
    engine::RefPtr<PropExplainDlg> keep(this);
    if (m_data) m_data->m_callBack1.call();
    hide();
}
