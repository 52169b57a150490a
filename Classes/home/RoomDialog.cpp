/*
 * Builds a window whose two tabs switch between two horizontal lists. onEnter() creates the
 * layers, then the frame with its tabs, then the lists, and selects the first tab last. Layers and
 * list views belong to the node tree and are forgotten in onExit(). The tab group and the two data
 * sources are retained and stay until the next entry replaces them or the destructor releases
 * them.
 */
#include "home/RoomDialog.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/Tools.h"
#include "Base/ZelqTab.h"
#include "Base/ZelqTableView.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "home/RoomCollectTableData.h"
#include "home/RoomPropTableData.h"

RoomDialog* RoomDialog::create() { return engine::createWithInit<RoomDialog>(); }

void RoomDialog::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return RoomDialog::create(); });
}

RoomDialog::~RoomDialog() {
    // These release the retains taken in addBg(), initPropList() and initCollectList(); the
    // pointers are still null if the dialog was never entered.
    if (m_tabs) m_tabs->release();
    if (m_propData) m_propData->release();
    if (m_collectData) m_collectData->release();
}

bool RoomDialog::init() { return BaseDialog::init(); }

void RoomDialog::show(EventData* data) { BaseDialog::show(data); }

void RoomDialog::onEnter() {
    BaseDialog::onEnter();
    m_content->setPosition(engine::Vec2(10, -20));
    m_frameLayer = engine::Layer::create();
    m_content->addChild(m_frameLayer, 1);
    m_propsLayer = engine::Layer::create();
    m_content->addChild(m_propsLayer, 2);
    m_collectLayer = engine::Layer::create();
    m_content->addChild(m_collectLayer, 3);
    addBg();
    initPropList();
    initCollectList();
    // Needs m_tabs from addBg() and both list layers in place.
    m_tabs->setTab(0);
}

void RoomDialog::onExit() {
    BaseDialog::onExit();
    // onTabHander() tests the list layers, so a tab event arriving after this is ignored.
    m_frameLayer = m_propsLayer = m_collectLayer = nullptr;
    m_propList = m_collectList = nullptr;
}

void RoomDialog::addBg() {
    // The close button is our descendant, so it never outlives this dialog.
    Tools::addWindowFrame(m_frameLayer, m_frameLayer, "ui_wenzi-mishipng.png", engine::Vec2(0.5f, 1.0f),
                          engine::Vec2(640, 686), [this]() { onClose(); }, engine::Vec2(638, 351));
    engine::NineSliceSprite* panel = Tools::nineSliceOfFrame("ui_gonggong_candankuang1_9s.png");
    panel->setPreferredSize(engine::Size(1012, 494));
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(engine::Vec2(640, 332));
    m_frameLayer->addChild(panel, -1);
    // A repeated entry builds a new tab group, so the hold on the former one is given up first.
    if (m_tabs) m_tabs->release();
    m_tabs = ZelqTab::create();
    m_tabs->retain();
    const char* const captions[2][2] = {{"ui_wenzi-daoju.png", "ui_wenzi-daoju-dianjixiaoguo.png"},
                                        {"ui_wenzi-shouji.png", "ui_wenzi-shouji-dianjixiaoguo.png"}};
    const float lefts[2] = {150, 310};
    // The order matters: onTabHander() takes index 0 for the props and 1 for the collection.
    for (int i = 0; i < 2; ++i) {
        Button* tab = Button::create("ui_gonggong_caidananniu_zhengchang.png", "ui_gonggong_caidananniu_anxia.png",
                                     captions[i][0], captions[i][1]);
        const engine::Size size = tab->getContentSize();
        // lefts holds left edges and 610 is the top edge, while the position is the button's
        // centre, hence the half sizes.
        tab->setPosition(engine::Vec2(lefts[i] + size.width / 2, 610 - size.height / 2));
        m_frameLayer->addChild(tab, 10);
        m_tabs->addButton(tab);
    }
    m_tabs->onTabEvent(this, &RoomDialog::onTabHander);
}

void RoomDialog::initPropList() {
    if (m_propData) m_propData->release();
    m_propData = RoomPropTableData::create();
    // create() returns an autoreleased object; without this retain the list would be left with a
    // destroyed data source.
    m_propData->retain();
    m_propList = m_propData->addHorizontalList(m_propsLayer, engine::Vec2(140, 85));
}

void RoomDialog::initCollectList() {
    if (m_collectData) m_collectData->release();
    m_collectData = RoomCollectTableData::create();
    m_collectData->retain();
    m_collectList = m_collectData->addHorizontalList(m_collectLayer, engine::Vec2(140, 85));
}

void RoomDialog::onTabHander(int tab) {
    if (!m_propsLayer || !m_collectLayer) return;
    engine::Layer* shown = tab == 0 ? m_propsLayer : m_collectLayer;
    engine::Layer* parked = tab == 0 ? m_collectLayer : m_propsLayer;
    // An index other than 0 or 1 changes nothing, although the choice above has already treated it
    // like 1.
    if (tab != 0 && tab != 1) return;
    shown->setVisible(true);
    shown->setPosition(engine::Vec2::ZERO);
    parked->setVisible(false);
    // The hidden layer is also moved far off the screen, so its list does not lie under touches
    // meant for the shown one.
    parked->setPosition(engine::Vec2(PARKED, PARKED));
}

void RoomDialog::onClose() { hide(); }
