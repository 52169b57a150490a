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
#include "home/HomePetTuJianTableData.h"

HomePetLabel* HomePetLabel::create() { return engine::createWithInit<HomePetLabel>(); }

void HomePetLabel::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return HomePetLabel::create(); });
}

HomePetLabel::~HomePetLabel() {
    if (m_tableData) m_tableData->release();
}

bool HomePetLabel::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    m_bgLayer = engine::Layer::create();
    m_content->addChild(m_bgLayer);
    m_listLayer = engine::Layer::create();
    m_content->addChild(m_listLayer, 1);

    engine::NineSliceSprite* panel = Tools::nineSliceOfFrame("ui_gonggong_tankuang1_9s.png");
    panel->setPreferredSize(engine::Size(1120, 465));
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(engine::Vec2(640, 345));
    m_bgLayer->addChild(panel);
    engine::Sprite* texture = Tools::spriteOfFrame("ui_gonggong_jingjijieweizhu_wenli.png");
    texture->setScale(4.0f, 1.0f);
    texture->setPosition(engine::Vec2(640, 360));
    m_bgLayer->addChild(texture);
    ZelqData* data = ZelqData::getInstance();
    engine::Label* title =
        engine::Label::createWithSystemFont(data->getLanguageText("chongwutujiantitle"), "DroidSansFallback", 32);
    title->setTextColor(engine::Color4B(91, 70, 7, 255));
    title->setPosition(engine::Vec2(640, 530));
    m_bgLayer->addChild(title, 1);
    engine::Label* subtitle =
        engine::Label::createWithSystemFont(data->getLanguageText("chongwutujiansubtitle"), "DroidSansFallback", 26);
    subtitle->setTextColor(engine::Color4B(124, 88, 12, 255));
    subtitle->setPosition(engine::Vec2(640, 538 - title->getContentSize().height));
    m_bgLayer->addChild(subtitle, 1);
    Button* closeButton = Button::create("ui_gonggong_guanbianniu.png");
    closeButton->setPosition(engine::Vec2(1160, 515));
    // The button is our descendant.
    closeButton->setOnClicked([this]() { hide(); });
    m_bgLayer->addChild(closeButton, 2);

    m_tableData = HomePetTuJianTableData::create();
    m_tableData->retain();
    m_list = ZelqTableView::create(m_tableData, m_tableData->m_tableSize);
    m_list->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    m_list->setDelegate(m_tableData);
    m_list->reloadData();
    m_list->setPosition(engine::Vec2(165, 135));
    m_listLayer->addChild(m_list);
    return true;
}

void HomePetLabel::close() {
    engine::RefPtr<HomePetLabel> keep(this);
    if (m_data) m_data->m_callBack1.call();
    hide();
}
