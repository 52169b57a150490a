/*
 * Runs a shop dialog that fills itself in two stages. Entering builds the panel, tab buttons,
 * shopkeeper and other buttons at once and shows a spinner; half a second later setData() adds the
 * lists, hides the spinner and selects the tab that show() stored. The lists lie on the same spot,
 * and switchBtn() leaves one of them visible. The shopkeeper's animation events return through
 * playCallback(), which switches between blinking and nodding. Pointers into the layer hold only
 * from addCommonLayer() to releaseParts(), so later steps test them first.
 */
#include "competition/Shop.h"

#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqLoad.h"
#include "Base/ZelqTab.h"
#include "Base/ZelqTableView.h"
#include "competition/BannerAd.h"
#include "competition/ShopCard.h"
#include "competition/ShopCoinTableData.h"
#include "competition/ShopPropsTableData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {
// These names are given to the shopkeeper as its idle and ready movements, and playCallback()
// compares incoming events with the same constants, so both uses have to stay in step.
const char* const kBlink = "sdn_zhayan";
const char* const kNod = "sdn_diantou";
// The order is gold, props, potions. The button table, the list array in switchBtn() and this
// count have to agree.
const int kTabCount = 3;

engine::NineSliceSprite* nineSlice(const char* frame, const engine::Size& size) {
    engine::NineSliceSprite* sprite = Tools::nineSliceOfFrame(frame);
    sprite->setPreferredSize(size);
    return sprite;
}

// The data object is both the source of the rows and the delegate. The position is the same for
// each list, so they cover one another until switchBtn() hides the others. The result is null when
// the list cannot be created, and the code that uses it allows for that.
ZelqTableView* makeList(TableData* data, const engine::Size& size, bool scrolls) {
    ZelqTableView* list = ZelqTableView::create(data, size);
    if (!list) return nullptr;
    list->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    list->setTouchEnabled(scrolls);
    list->setDelegate(data);
    list->reloadData();
    list->setPosition(engine::Vec2(151, 95));
    return list;
}
}  // namespace

Shop* Shop::create() { return engine::createWithInit<Shop>(); }

void Shop::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return Shop::create(); });
}

Shop::Shop() { engine::NotificationCenter::getInstance()->addObserver(this, &Shop::refreshView, "41002"); }

// The observer added in the constructor refers to this object and has to be taken off here, or a
// later "41002" would reach a destroyed dialog.
Shop::~Shop() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    releaseParts();
}

bool Shop::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    return true;
}

// Only the layer and the tab group were retained and need a release. The other pointers belong to
// nodes inside the layer and are just cleared, so that a late event or delayed call finds null and
// not a stale address.
void Shop::releaseParts() {
    if (m_layer) m_layer->release();
    if (m_tab) m_tab->release();
    m_layer = nullptr;
    m_tab = nullptr;
    m_coinList = m_propList = m_potionList = nullptr;
    m_closeBtn = nullptr;
    m_keeper = nullptr;
}

void Shop::onEnter() {
    BaseDialog::onEnter();
    addCommonLayer();
}

void Shop::onExit() {
    // BaseDialog's exit empties the content, the lists and cards with it.
    releaseParts();
    BaseDialog::onExit();
}

bool Shop::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

// The tab is only stored here; setData() reads it once the delay has run out. Without a record the
// earlier value stays, which is at first 1, the props tab.
void Shop::show(EventData* data) {
    BaseDialog::show(data);
    if (data) m_startTab = data->m_param1;
}

void Shop::addCommonLayer() {
    releaseParts();
    m_blinkCount = 0;
    m_layer = engine::Layer::create();
    m_layer->retain();
    m_content->addChild(m_layer, 1, TAG_LAYER);
    m_layer->setPosition(m_layer->getPosition() + engine::Vec2(10, -20));

    engine::NineSliceSprite* panel = nineSlice("ui_gonggong_datankuang_di_9s.png", engine::Size(1088, 610));
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    panel->setPosition(engine::Vec2(640, 360));
    m_layer->addChild(panel, -1);
    const engine::Vec2 ornaments[4] = {{130, 610}, {1130, 610}, {140, 90}, {1140, 90}};
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* ornament = Tools::spriteOfFrame("ui_gonggong_diwen_" + std::to_string(i + 1) + ".png");
        ornament->setPosition(ornaments[i]);
        m_layer->addChild(ornament);
    }
    engine::NineSliceSprite* well = nineSlice("ui_gonggong_candankuang1_9s.png", engine::Size(775, 490));
    well->setAnchorPoint(engine::Vec2(0, 0));
    well->setPosition(engine::Vec2(130, 80));
    m_layer->addChild(well);

    struct TabLook {
        const char* caption;
        const char* selected;
        engine::Vec2 corner;
    };
    const TabLook tabs[kTabCount] = {
        {"ui_wenzi_jinbigoumai.png", "ui_wenzi_jinbigoumai_dianjixiaoguo.png", {146, 607}},
        {"ui_wenzi_daojugoumai.png", "ui_wenzi_daojugoumai_dianjixiaoguo.png", {308, 610}},
        {"ui_wenzi_yaojigoumai.png", "ui_wenzi_yaojigoumai_dianjixiaoguo.png", {474, 610}},
    };
    m_tab = ZelqTab::create();
    m_tab->retain();
    Button* potionTab = nullptr;
    for (const TabLook& look : tabs) {
        Button* tab = Button::create("ui_gonggong_caidananniu_zhengchang.png", "ui_gonggong_caidananniu_anxia.png",
                                     look.caption, look.selected);
        if (!tab) continue;
        Tools::placeByCorner(tab, look.corner.x, look.corner.y);
        m_layer->addChild(tab, 10);
        m_tab->addButton(tab);
        // Ends as the last button that could be created. That is the third tab only if none
        // failed, which the count test below confirms before hiding it.
        potionTab = tab;
    }
    m_tab->onTabEvent(this, &Shop::switchBtn);
    // The potions tab stays out of reach: its list only repeats the props.
    if (potionTab && m_tab->getButtonCount() == kTabCount) potionTab->setVisible(false);

    engine::Sprite* frame = engine::Sprite::create("ui/public/ui_kuang.png");
    frame->setPosition(engine::Vec2(640, 367));
    m_layer->addChild(frame, 2);

    m_keeper = ArmaturePlayer::create("npv_sdn", [this](engine::Ref* event) { playCallback(event); });
    m_keeper->setIdleStr(kBlink);
    m_keeper->setReadyStr(kNod);
    m_keeper->idle();
    m_layer->addChild(m_keeper, 100);
    // The shopkeeper must be placed before the recharge button, whose position is an offset from
    // it.
    Tools::placeByCorner(m_keeper, 880, 572);

    Button* recharge = Button::create("ui_gonggong_daanniu_huangse.png");
    recharge->setSurfacePng("ui_wenzi_qianwangchongzhi_da.png", true);
    recharge->setPosition(m_keeper->getPosition() + engine::Vec2(-25, -236));
    recharge->setOnClicked([this]() { jumpRecharge(); });
    m_layer->addChild(recharge, 101);

    engine::Sprite* title = Tools::spriteOfFrame("ui_gonggong_shangdian.png");
    Tools::placeByCorner(title, 555, 687);
    m_layer->addChild(title, 100);
    if (BannerAd* banner = BannerAd::create()) {
        banner->setPosition(engine::Vec2(157, 420));
        m_layer->addChild(banner, 1000);
    }
    m_closeBtn = Button::create("ui_gonggong_guanbianniu.png");
    Tools::placeByCorner(m_closeBtn, 1142, 679);
    m_closeBtn->setOnClicked([this]() { close(); });
    m_layer->addChild(m_closeBtn, 100);

    ZelqLoad* spinner = ZelqLoad::getInstance();
    spinner->show();
    spinner->setPos(engine::Vec2(500, 320));
    // The weak reference lets the delayed call do nothing if the dialog has been destroyed by
    // then.
    engine::WeakRef<Shop> self(this);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create([self]() {
                                           if (Shop* shop = self.get()) shop->setData();
                                       })));
}

// Stops if the dialog was left during the delay, which clears m_layer, or if the lists already
// exist, so a second delayed call cannot add them twice.
void Shop::setData() {
    if (!m_layer || m_coinList) return;
    // The members own the data objects, because makeList() passes only plain pointers on to the
    // lists.
    m_coinData = ShopCoinTableData::create();
    m_propData = ShopPropsTableData::create();
    m_coinList = makeList(m_coinData.get(), m_coinData->getContentSize(), false);
    m_propList = makeList(m_propData.get(), m_propData->getContentSize(), true);
    m_potionList = makeList(m_propData.get(), m_propData->getContentSize(), true);
    for (ZelqTableView* list : {m_coinList, m_propList, m_potionList})
        if (list) m_layer->addChild(list, 5);
    ZelqLoad::getInstance()->hide();
    if (!m_tab) return;
    // The selection has to wait for the lists, since switchBtn() skips null ones and would have
    // nothing to show or hide. The tab wanted by the opener is set last, so it is the one that
    // remains.
    m_tab->setTab(1);
    m_tab->setTab(m_startTab);
}

// An index outside 0 to 2 changes nothing. For tab 1 the props list is shown and lists 0 and 2 are
// hidden; a list that could not be created is passed over.
void Shop::switchBtn(int tab) {
    if (tab < 0 || tab >= kTabCount) return;
    ZelqTableView* lists[kTabCount] = {m_coinList, m_propList, m_potionList};
    for (int i = 0; i < kTabCount; ++i) {
        if (!lists[i]) continue;
        if (i == tab) lists[i]->show();
        else lists[i]->hide();
    }
}

// A nod event of type 1 sends the shopkeeper back to idle. Blink events of type 2 are counted, and
// because the increment comes last in the condition, other events leave the count alone. The first
// two give 1 and 2; the third gives 3, resets the count and starts the nod.
void Shop::playCallback(engine::Ref* event) {
    auto* data = dynamic_cast<ArmatureEventData*>(event);
    if (!data || data->m_type != ArmatureEventData::EVENT_MOVEMENT || !m_keeper) return;
    if (data->m_movementID == kNod && data->m_movementType == 1) {
        m_keeper->idle();
    } else if (data->m_movementID == kBlink && data->m_movementType == 2 && ++m_blinkCount > 2) {
        m_blinkCount = 0;
        m_keeper->ready();
    }
}

// The shop is not hidden here, so the recharge dialog opens while it is still present.
void Shop::jumpRecharge() { ShopCard::openRecharge(); }

void Shop::close() {
    if (m_data) m_data->m_callBack1.call();
    hide();
}

// Wraps at the lower end: from tab 0 the step gives -1, which becomes 2. Before entry and after
// exit there is no tab group, and the call does nothing.
void Shop::leftBtnHandle() {
    if (!m_tab) return;
    const int next = m_tab->getTab() - 1;
    m_tab->setTab(next < 0 ? kTabCount - 1 : next);
}

// Wraps at the upper end: from tab 2 the step gives 3, which becomes 0.
void Shop::rightBtnHandle() {
    if (!m_tab) return;
    const int next = m_tab->getTab() + 1;
    m_tab->setTab(next > kTabCount - 1 ? 0 : next);
}
