/*
 * Joins three sources into one list of rows: the achievement table gives names and rewards, the
 * user's store gives progress and state, and the local claim log overrides the state of what was
 * already taken. The rows are sorted and handed to a HomeRoleInfoTableView, whose claim button
 * comes back to roleListCallBack. A claim is logged, marked in the store, shown and credited, and
 * then announced with "41002". While the dialog is on stage, "410013" rebuilds the rows and
 * replaces the list.
 */
#include "home/MainAchievementDlg.h"

#include <json/json.h>

#include "Base/Button.h"
#include "Base/ClaimLog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameAchievementData.h"
#include "Base/GameConfigs.h"
#include "Base/GamePieceData.h"
#include "Base/GamePropsData.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

// Changing this text would lose sight of the claims already stored, and their rewards could be
// taken again.
const char* const MainAchievementDlg::CLAIMS_KEY = "ACHIEVEMENT_CLAIMS";

namespace {

const engine::Vec2 kListAt(258, 145);
// With cells 83 high, a view of 380 shows four full rows and part of a fifth, which hints that the
// list scrolls.
const engine::Size kListView(760, 380);
const engine::Size kListCell(745, 83);
const int kFragmentPet = 7;
// Fragment pictures by stage 0-2; any other stage shows stage 0's.
const char* const kFragmentPictures[] = {"ui_gonggong_chongwusuipian_dujiaoshou.png",
                                         "ui_gonggong_chongwusuipian_piaochong.png",
                                         "ui_gonggong_chongwusuipian_maoniu.png"};

// Only shows the reward, passed on as JSON text. Crediting the user is left to the caller.
void showReward(const Json::Value& display, int param2) {
    EventData* data = EventData::create();
    data->m_dialogId = 30010;
    data->m_showType = 1;
    data->m_param2 = param2;
    data->m_json = Tools::getInstance()->JsonToString(display);
    data->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(data);
}

}  // namespace

MainAchievementDlg* MainAchievementDlg::create() { return engine::createWithInit<MainAchievementDlg>(); }

void MainAchievementDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return MainAchievementDlg::create(); });
}

// Removes whatever onExit did not, so that no notification reaches a destroyed dialog.
MainAchievementDlg::~MainAchievementDlg() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool MainAchievementDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    m_bgLayer = engine::Layer::create();
    m_contentLayer = engine::Layer::create();
    // Both layers share z 1, so the order of adding decides: the background goes in first and
    // stays behind.
    m_content->addChild(m_bgLayer, 1);
    m_content->addChild(m_contentLayer, 1);
    // The rows must exist before addTabLayer, which builds the list from m_rows.
    initData();
    addBgLayer();
    addTabLayer();
    return true;
}

void MainAchievementDlg::onEnter() {
    BaseDialog::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, &MainAchievementDlg::refreshList, "410013");
}

void MainAchievementDlg::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(this, "410013");
    BaseDialog::onExit();
    // The list goes with the emptied content. Clearing the pointer makes refreshList stop before
    // it touches a dead node.
    m_list = nullptr;
}

// One pass per state keeps the incoming order inside each group: ids 1 to 4 with states 2, 1, 0, 1
// come out as 2, 4, 3, 1. A row with any other state is left out.
std::vector<role_info> MainAchievementDlg::sortedRows(const std::vector<role_info>& rows) {
    std::vector<role_info> sorted;
    for (int state : {1, 0, 2})
        for (const role_info& row : rows)
            if (row.state == state) sorted.push_back(row);
    return sorted;
}

// Ids are taken to run from 1 to the row count without gaps. With no table there are no rows; with
// no store each row gets state -1, which sortedRows drops, so the list is empty too.
void MainAchievementDlg::initData() {
    ZelqData* data = ZelqData::getInstance();
    JsonReader* table = data->m_gameConfigs ? data->m_gameConfigs->m_achievement : nullptr;
    GameAchievementData* store = data->m_userData ? data->m_userData->m_achievements : nullptr;
    std::vector<role_info> rows;
    const int count = table ? table->getRowCount() : 0;
    for (int id = 1; id <= count; ++id) {
        role_info row;
        row.icon = "ui_gonggong_chengjiu_icon_" + std::to_string(id) + ".png";
        row.name = table->getStringByIDAndKey(id, "name");
        row.award = table->getIntByIDAndKey(id, "award");
        row.awardType = table->getStringByIDAndKey(id, "awardType");
        row.progress = store ? store->getPrograssById(id) : 0;
        row.target = store ? store->getTargetById(id) : -1;
        row.state = store ? store->getStatusById(id) : -1;
        // A claim this device made stays claimed whatever a later list says.
        if (row.state == 1 && ClaimLog::has(CLAIMS_KEY, id)) row.state = 2;
        row.id = id;
        rows.push_back(row);
    }
    m_rows = sortedRows(rows);
}

void MainAchievementDlg::addBgLayer() {
    engine::ColorLayer* back = engine::ColorLayer::create(engine::Color4B(55, 71, 70, 178), 800, 390);
    back->setPosition(engine::Vec2(232, 150));
    m_bgLayer->addChild(back);
}

// Also used by refreshList for the replacement. At z 1 a list added later still lies under the
// frame, title and close button at z 2.
void MainAchievementDlg::addList() {
    m_list = HomeRoleInfoTableView::create();
    m_list->setPosition(kListAt);
    m_list->setClickCallBack(
        [this](int id, int amount, const std::string& type) { roleListCallBack(id, amount, type); });
    m_list->setTableView(kListView, kListCell, m_rows, 0);
    m_contentLayer->addChild(m_list, 1);
}

void MainAchievementDlg::addTabLayer() {
    addList();
    engine::Sprite* frame = Tools::spriteOfFrame("ui_gonggong_chengjiu_waikuang.png");
    frame->setPosition(engine::Vec2(640, 360));
    m_contentLayer->addChild(frame, 2);
    engine::Sprite* title = Tools::spriteOfFrame("ui_gonggong_wenzi_mubiao.png");
    // Puts the title's centre 40 below the frame's top edge: a frame 400 high gives 360 + 200 - 40
    // = 520.
    title->setPosition(engine::Vec2(622, 360 + frame->getContentSize().height / 2 - 40));
    m_contentLayer->addChild(title, 2);
    Button* closeButton = Button::create("ui_gonggong_guanbianniu.png");
    closeButton->setPosition(engine::Vec2(1045, 539));
    closeButton->setOnClicked([this]() { close(); });
    m_contentLayer->addChild(closeButton, 2);
}

void MainAchievementDlg::close() { hide(); }

void MainAchievementDlg::roleListCallBack(int id, int amount, const std::string& type) {
    ZelqData* data = ZelqData::getInstance();
    GameUserData* user = data->m_userData;
    // Without a user nothing is logged, so the reward can still be claimed later. An id already in
    // the log ends here, which also stops a second tap on the same button.
    if (!user || ClaimLog::has(CLAIMS_KEY, id)) return;
    // Logged before anything is paid, so a repeated call while the reward is being shown finds the
    // claim and returns.
    ClaimLog::add(CLAIMS_KEY, id);
    Tools::getInstance()->playEffect("sound/56.ogg", false, 0.8f);
    // State 2 is the claimed state, which sortedRows puts last.
    if (user->m_achievements) user->m_achievements->updateAchieve(id, 2);
    const std::string reason = "cheng_jiu_" + std::to_string(id);
    Json::Value display(Json::objectValue);
    if (type == "a") {
        display["gold"] = amount;
        showReward(display, 999);
        user->addGold(amount, reason);
    } else if (type == "b") {
        display["diamond"] = amount;
        showReward(display, 999);
        user->addDiamond(amount, reason, "achievement_reward", id, 0);
    } else if (type == "c") {
        // The fragments come on top of those held, and the display tells how many.
        if (user->m_pieces) {
            // updatePiece is given the new total, not the gain. A negative count is treated as
            // none: held 3 plus 5 stores 8, held -1 plus 5 stores 5.
            const int held = user->m_pieces->getPieceById(kFragmentPet);
            user->m_pieces->updatePiece(kFragmentPet, (held > 0 ? held : 0) + amount);
        }
        const int stage = data->getCurrentStage();
        display["suipian"]["resname"] = kFragmentPictures[stage >= 0 && stage < 3 ? stage : 0];
        display["suipian"]["num"] = amount;
        showReward(display, 999);
    } else if (type == "d") {
        display["prop"]["id"] = 4001;
        display["prop"]["num"] = amount;
        showReward(display, 0);
        if (user->m_props) user->m_props->addPropById(4001, amount, "ShopBuy");
    } else {
        ELOG_WARN("achievement", "achievement %d has the unknown award type \"%s\"", id, type.c_str());
    }
    // Sent after the crediting, so listeners read the new balances.
    engine::NotificationCenter::getInstance()->postNotification("41002", nullptr);
}

// The rows are worked out again even when no list is up; the view is swapped for a new one only if
// it exists.
void MainAchievementDlg::refreshList(engine::Ref*) {
    initData();
    if (!m_list) return;
    m_list->removeFromParent();
    addList();
}
