/*
 * Asks the server for the activity list, turns the answer into rows for a table view and grants
 * the prize when a row is claimed. The answer arrives as a notification in initData, which either
 * asks again or rebuilds the list layer. A claim comes back from the table view through
 * ListCallBack, which informs the server and changes the local user data. The loading display is
 * up from init until a list is shown or the retries run out.
 */
#include "competition/OnSaleDlg.h"

#include <algorithm>

#include <json/json.h>

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GamePetsData.h"
#include "Base/GamePieceData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqLoad.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {
const int kGoodsShowId = 40011;

// The pet is entered only if checkIdIsExit does not report it, but the display dialog is opened in
// either case.
void grantPet(int pet) {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (user && user->m_pets && !user->m_pets->checkIdIsExit(pet)) user->m_pets->updatePets(pet, 0);
    EventData* record = EventData::create();
    record->m_dialogId = kGoodsShowId;
    record->m_showType = 1;
    record->m_param1 = 0;
    record->m_param2 = pet;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}

// updateById is handed the new total, not the increase: with 50 held, 400 more passes 450. With no
// record the floor of 0 makes it 400, where the raw -1 would give 399. Without user data or pieces
// nothing happens.
void grantFragments(int pet, int amount) {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (!user || !user->m_pieces) return;
    // A pet without a record reads -1; it starts from none.
    user->m_pieces->updateById(pet, std::max(0, user->m_pieces->getPieceById(pet)) + amount);
}
}  // namespace

OnSaleDlg* OnSaleDlg::create() { return engine::createWithInit<OnSaleDlg>(); }

void OnSaleDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return OnSaleDlg::create(); });
}

OnSaleDlg::~OnSaleDlg() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // Balances the retains made in init. The pointers are still null if init stopped early.
    for (engine::Layer* layer : {m_bgLayer, m_listLayer, m_frameLayer})
        if (layer) layer->release();
}

bool OnSaleDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    // The observer is added before the request is sent, so even an immediate answer finds it.
    engine::NotificationCenter::getInstance()->addObserver(this, &OnSaleDlg::initData, "1037");
    GameHttps::getInstance()->sendGetActivitys(nullptr);
    // Kept past the content's emptying at exit; freed with the dialog.
    m_bgLayer = engine::Layer::create();
    m_listLayer = engine::Layer::create();
    m_frameLayer = engine::Layer::create();
    // The order of adding puts the list over the background and the frame, with its close button,
    // over the list.
    for (engine::Layer* layer : {m_bgLayer, m_listLayer, m_frameLayer}) {
        layer->retain();
        m_content->addChild(layer);
    }
    addBgLayer();
    addFrameLayer();
    ZelqLoad::getInstance()->show(this);
    return true;
}

void OnSaleDlg::onEnter() { BaseDialog::onEnter(); }

void OnSaleDlg::onExit() {
    BaseDialog::onExit();
    // After this a late answer no longer builds rows in a dialog that has left the screen. The
    // destructor repeats the removal for a dialog that never entered.
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    m_tableView = nullptr;
}

bool OnSaleDlg::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void OnSaleDlg::show(EventData* data) { BaseDialog::show(data); }

void OnSaleDlg::showOverCallback(engine::Node*) {
    if (m_data) m_data->m_callBack4.call();
}

void OnSaleDlg::addBgLayer() {
    engine::ColorLayer* back = engine::ColorLayer::create(engine::Color4B(55, 71, 70, 178), 1085, 597);
    back->setPosition(engine::Vec2(96, 40));
    m_bgLayer->addChild(back);
}

void OnSaleDlg::addFrameLayer() {
    engine::Sprite* frame = engine::Sprite::create("ui/promotion/ui_gonggong_datankuang_2.png");
    frame->setPosition(engine::Vec2(640, 360));
    m_frameLayer->addChild(frame);
    const engine::Size size = frame->getContentSize();
    Button* closeButton = Button::create("ui_gonggong_guanbianniu.png");
    closeButton->setPosition(engine::Vec2(size.width - 44, size.height - 95));
    closeButton->setOnClicked([this]() { hide(); });
    frame->addChild(closeButton, 10);
}

void OnSaleDlg::initData(engine::Ref* object) {
    auto* data = dynamic_cast<EventData*>(object);
    // A notification with any other payload is ignored and uses up no retry.
    if (!data) return;
    Json::Value list;
    // A text that cannot be parsed is handled like a null list.
    if (!safeJson::parse(data->m_json, list) || list.isNull()) {
        // A null list is asked for again, but not for ever: a server that keeps answering null
        // leaves the dialog empty instead of looping.
        if (++m_retries <= MAX_LIST_RETRIES) {
            GameHttps::getInstance()->sendGetActivitys(nullptr);
        } else {
            ZelqLoad::getInstance()->hide();
        }
        return;
    }
    m_rows.clear();
    // Valid JSON that is no array leaves the rows empty, yet addListLayer still runs and ends the
    // loading display.
    if (list.isArray()) {
        for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
            const Json::Value& entry = list[i];
            // The position in the list is the activity's identity: entry 0 becomes number 1, takes
            // the pictures ending in 1 and later claims the prize of case 1. The server's order
            // must therefore match the switch in ListCallBack.
            const std::string number = std::to_string(i + 1);
            onsale_info row;
            row.m_icon = "ui_gonggong_ggw_huodong" + number + ".png";
            row.m_banner = "ui/shop/ui_gonggong_ggw_" + number + ".png";
            row.m_current = safeJson::memberInt(entry, "currentprogress");
            row.m_target = safeJson::memberInt(entry, "targetprogress");
            row.m_result = safeJson::memberInt(entry, "result");
            row.m_index = static_cast<int>(i) + 1;
            m_rows.push_back(row);
        }
    }
    addListLayer();
}

void OnSaleDlg::addListLayer() {
    ZelqLoad::getInstance()->hide();
    // A later list replaces the one shown instead of lying over it.
    m_listLayer->removeAllChildrenWithCleanup(true);
    m_tableView = OnSaleDlgTableView::create();
    m_tableView->setPosition(engine::Vec2(121, 40));
    // The table view keeps its own copy of the rows, so a claim marks that copy and m_rows here
    // stays as the server sent it.
    m_tableView->setTableView(engine::Size(1000, 540), engine::Size(990, 143), m_rows);
    m_tableView->setClickCallBack(&OnSaleDlg::ListCallBack, this);
    m_listLayer->addChild(m_tableView);
}

// Reached after the table view has marked the row as claimed. The prize is granted without waiting
// for the server's answer. A number without a case, such as 5, is reported but grants nothing
// here.
void OnSaleDlg::ListCallBack(int number) {
    EventData* request = EventData::create();
    request->m_param1 = number;
    GameHttps::getInstance()->sendUpdateActivitys(request);
    switch (number) {
        case 1: grantPet(9); break;
        case 2: grantFragments(6, 400); break;
        case 3: grantFragments(5, 300); break;
        case 4: grantPet(7); break;
        default: break;
    }
}
