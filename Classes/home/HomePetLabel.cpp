/*
 * Builds a popup window with a title, a subtitle and a horizontal list of pet cards, and closes it
 * again. registerFactory hands DialogManager a builder so the popup can be made from its id. init
 * puts the window on one layer and the list on a second layer above it, and close runs the
 * opener's callback before hiding.
 */
#include "home/HomePetLabel.h"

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
#include "home/HomeBuyDrugDlg.h"
#include "home/HomePetTuJianTableData.h"

HomePetLabel* HomePetLabel::create() { return engine::createWithInit<HomePetLabel>(); }

void HomePetLabel::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return HomePetLabel::create(); });
}

HomePetLabel::~HomePetLabel() {
    // The pointer is still null when init stopped early, before the table data was made.
    if (m_tableData) m_tableData->release();
}

bool HomePetLabel::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    m_bgLayer = engine::Layer::create();
    m_content->addChild(m_bgLayer);
    m_listLayer = engine::Layer::create();
    m_content->addChild(m_listLayer, 1);

    engine::Label* title = HomeBuyDrugDlg::addWindow(this, m_bgLayer, engine::Size(1120, 465), engine::Vec2(640, 345),
                                                     "chongwutujiantitle", engine::Vec2(640, 530), engine::Vec2(1160, 515));
    ZelqData* data = ZelqData::getInstance();
    engine::Label* subtitle =
        engine::Label::createWithSystemFont(data->getLanguageText("chongwutujiansubtitle"), "DroidSansFallback", 26);
    subtitle->setTextColor(engine::Color4B(124, 88, 12, 255));
    // The subtitle hangs below the title by the title's own height: a title 40 high puts it at
    // 498.
    subtitle->setPosition(engine::Vec2(640, 538 - title->getContentSize().height));
    m_bgLayer->addChild(subtitle, 1);
    m_tableData = HomePetTuJianTableData::create();
    m_tableData->retain();
    m_list = m_tableData->addHorizontalList(m_listLayer, engine::Vec2(165, 135));
    return true;
}

void HomePetLabel::close() {
    // The callback or hide may drop the last reference to this dialog, so this one keeps it alive
    // until close returns.
    engine::RefPtr<HomePetLabel> keep(this);
    if (m_data) m_data->m_callBack1.call();
    hide();
}
