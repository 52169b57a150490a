/*
 * Puts a titled window on one layer and the medicine list on a second layer above it. The window
 * comes from the static addWindow, which works only on the owner and layer passed to it and so can
 * serve other dialogs too. The list is made by a table data object that this dialog holds from
 * init until its destructor.
 */
#include "home/HomeBuyDrugDlg.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqTableView.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "home/homeBuyDrugTableData.h"

HomeBuyDrugDlg* HomeBuyDrugDlg::create() { return engine::createWithInit<HomeBuyDrugDlg>(); }

void HomeBuyDrugDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return HomeBuyDrugDlg::create(); });
}

HomeBuyDrugDlg::~HomeBuyDrugDlg() {
    // Balances the retain in init; the pointer is still null when init failed before reaching it.
    if (m_tableData) m_tableData->release();
}

bool HomeBuyDrugDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    m_bgLayer = engine::Layer::create();
    m_content->addChild(m_bgLayer);
    m_listLayer = engine::Layer::create();
    m_content->addChild(m_listLayer, 1);
    addWindow(this, m_bgLayer, engine::Size(810, 465), engine::Vec2(485, 345), "renwuyaoji", engine::Vec2(530, 530),
              engine::Vec2(855, 525));
    m_tableData = homeBuyDrugTableData::create();
    m_tableData->retain();
    m_list = m_tableData->addHorizontalList(m_listLayer, engine::Vec2(165, 155));
    return true;
}

// The panel and the texture share the default order, the title is at 1 and the close button at 2,
// so the button stays on top and can be pressed even where the others overlap it.
engine::Label* HomeBuyDrugDlg::addWindow(BaseDialog* owner, engine::Layer* layer, const engine::Size& panelSize,
                                         const engine::Vec2& panelAt, const std::string& titleId,
                                         const engine::Vec2& titleAt, const engine::Vec2& closeAt) {
    engine::NineSliceSprite* panel = Tools::nineSliceOfFrame("ui_gonggong_tankuang1_9s.png");
    panel->setPreferredSize(panelSize);
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(panelAt);
    layer->addChild(panel);
    engine::Sprite* texture = Tools::spriteOfFrame("ui_gonggong_jingjijieweizhu_wenli.png");
    texture->setScale(4.0f, 1.0f);
    texture->setPosition(engine::Vec2(640, 360));
    layer->addChild(texture);
    engine::Label* title = engine::Label::createWithSystemFont(ZelqData::getInstance()->getLanguageText(titleId),
                                                               "DroidSansFallback", 32);
    title->setTextColor(engine::Color4B(91, 70, 7, 255));
    title->setPosition(titleAt);
    layer->addChild(title, 1);
    Button* closeButton = Button::create("ui_gonggong_guanbianniu.png");
    closeButton->setPosition(closeAt);
    // The button is the owner's descendant.
    closeButton->setOnClicked([owner]() { owner->hide(); });
    layer->addChild(closeButton, 2);
    return title;
}

// Unlike the window's close button, which calls hide directly, this also tells the opener through
// m_callBack1. The extra reference keeps the dialog alive if that callback lets go of it.
void HomeBuyDrugDlg::close() {
    engine::RefPtr<HomeBuyDrugDlg> keep(this);
    if (m_data) m_data->m_callBack1.call();
    hide();
}
