/*
 * Builds a box with a name field and an OK button and turns the typed text into a server request.
 * show() creates the widgets under the content node, and does so only when it is given data. A
 * click on the plate empties the field and starts typing; OK sends the text and hides the dialog
 * without waiting for an answer. m_box and m_nameField are not retained here: they point into the
 * node tree and are dropped in onExit().
 */
#include "home/ReNameDlg.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqEditBox.h"
#include "Base/ZelqSprite.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/NineSliceSprite.h"

ReNameDlg* ReNameDlg::create() { return engine::createWithInit<ReNameDlg>(); }

void ReNameDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return ReNameDlg::create(); });
}

// Repeats the removal of onExit(), which covers a dialog destroyed without ever having been
// entered.
ReNameDlg::~ReNameDlg() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool ReNameDlg::init() { return BaseDialog::init(); }

void ReNameDlg::onEnter() { BaseDialog::onEnter(); }

void ReNameDlg::onExit() {
    BaseDialog::onExit();
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // Cleared so that the null checks in changeNameClick(), changeNameHandle() and udpateNameOK()
    // turn a late call into a no-op.
    m_box = nullptr;
    m_nameField = nullptr;
}

void ReNameDlg::show(EventData* data) {
    BaseDialog::show(data);
    if (data) addCommonLayer();
}

void ReNameDlg::addCommonLayer() {
    m_box = Tools::nineSliceOfFrame("ui_gonggong_tankuang1_9s.png");
    const engine::Size box(677, 405);
    m_box->setPreferredSize(box);
    m_box->setPosition(engine::Vec2(640, 360));
    m_content->addChild(m_box);

    Button* closeButton = Button::create("ui_gonggong_guanbianniu.png");
    closeButton->setAnchorPoint(engine::Vec2(1, 1));
    closeButton->setPosition(engine::Vec2(box.width - 5, box.height - 5));
    closeButton->setOnClicked([this]() { close(); });
    m_box->addChild(closeButton, 100);

    ZelqSprite* plate = ZelqSprite::createScale9Sprite("ui_gonggong_xiaocandankuang_9s.png", true);
    plate->setPreferredSize(engine::Size(200, 50));
    plate->setPosition(engine::Vec2(box.width / 2, box.height / 2 + 20));
    plate->setOnClickListener([this]() { changeNameClick(); });
    m_box->addChild(plate);

    GameUserData* user = ZelqData::getInstance()->m_userData;
    m_nameField = ZelqEditBox::create(engine::Size(200, 50), nullptr);
    m_nameField->setPlaceHolder(user ? user->m_roleName : "");
    m_nameField->setFont("Arail", 24);
    m_nameField->setAnchorPoint(engine::Vec2(0, 0.5f));
    // The field is anchored at its left middle, so x starts from the plate's left edge and goes 10
    // further in: 677 / 2 - 100 + 10 = 248.5.
    m_nameField->setPosition(engine::Vec2(box.width / 2 - 100 + 10, box.height / 2 + 20));
    m_box->addChild(m_nameField, 1);

    Button* ok = Button::create("ui_gonggong_daanniu_lvse.png");
    ok->setSurfacePng("ui_wenzi_quedin.png");
    ok->setPosition(engine::Vec2(box.width / 2, 60));
    ok->setOnClicked([this]() { changeNameHandle(); });
    m_box->addChild(ok);
}

void ReNameDlg::changeNameClick() {
    if (!m_nameField) return;
    m_nameField->setText("");
    // Passes the field the event of a finger lifted inside it, so a click on the plate acts like a
    // click on the field itself.
    m_nameField->touchDownAction(m_nameField, engine::Control::EventType::TOUCH_UP_INSIDE);
}

void ReNameDlg::changeNameHandle() {
    if (!m_nameField) return;
    EventData* request = EventData::create();
    // The name travels as a JSON value in the request; the server decides what it accepts.
    request->m_text = m_nameField->getText();
    // Posted before close(), because leaving the stage clears m_nameField.
    GameHttps::getInstance()->postNotification("1006", request);
    close();
}

void ReNameDlg::close() { hide(); }

void ReNameDlg::udpateNameOK(engine::Ref*) {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (m_nameField && user) m_nameField->setText(user->m_roleName);
}
