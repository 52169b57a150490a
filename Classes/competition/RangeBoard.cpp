/*
 * Runs the ranking dialog of one endless stage: a header with role, pet and cup, and three tabs
 * for honour ranks, arena rivals and friends. A tab change goes from onTabHander to setRangeType,
 * which reloads m_rows from JSON text cached in GameUserData and builds or refreshes that tab's
 * layer; server replies come back as NotificationCenter events. The tabs share m_rows, the
 * selection and the delete flag, so a change of tab clears the selection. The start button reads
 * the tab and the selection, flies a stamina icon and changes the scene. The frame from init must
 * exist before setRangeScene can build the header.
 */
#include "competition/RangeBoard.h"

#include <algorithm>
#include <cstdio>

#include "Base/ArmaturePlayer.h"
#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/PetModel.h"
#include "Base/RangeTableView.h"
#include "Base/SceneManager.h"
#include "Base/Sprite9Plus.h"
#include "Base/Tools.h"
#include "Base/ZelqCountDown.h"
#include "Base/ZelqData.h"
#include "Base/ZelqEditBox.h"
#include "Base/ZelqLoad.h"
#include "Base/ZelqSprite.h"
#include "Base/ZelqTab.h"
#include "competition/BoardParts.h"
#include "competition/HonorRankList.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/Clock.h"
#include "engine/base/NotificationCenter.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/widgets/TableView.h"

namespace {

// With this anchor a node's position is the middle of its left edge, so a text of unknown length
// grows to the right and its start stays put.
const engine::Vec2 kLeftMiddle(0.0f, 0.5f);
// Shared by the start button and the sparkle drawn over it; they have to move together.
const engine::Vec2 kStartAt(1005, 130);
// The top left corner, because the panels are added with anchor (0, 1): a panel covers x 110 to
// 845 and y 565 down to 115.
const engine::Vec2 kPanelCorner(110, 565);
const engine::Size kPanelSize(735, 450);
const engine::Size kBarSize(726, 82);
const engine::Size kCell(720, 85);
// Lower than the panel to leave room for the countdown bar. The panel's bottom is at 565 - 450 =
// 115, so a list placed at 87 inside it starts at 202, just above the 82 high bar centred on 157,
// which ends at 198.
const engine::Size kArenaView(733, 330);
const char* const kTiliIcon = "ui_gonggong_tiliwu.png";
const char* const kPlate = "ui_gonggong_heidi_2.png";
const char* const kBar = "ui_gonggong_paihangkuang_2.png";
// Indexed by cup level, so the order carries meaning: level 3 takes the fourth entry, the jinbei
// picture.
const char* const kCups[6] = {"ui_gonggong_jingjijiangbei_newbei.png",    "ui_gonggong_jingjijiangbei_tongbei.png",
                              "ui_gonggong_jingjijiangbei_yinbei.png",    "ui_gonggong_jingjijiangbei_jinbei.png",
                              "ui_gonggong_jingjijiangbei_shuijingbei.png", "ui_gonggong_jingjijiangbei_zuanshibei.png"};
const int kCupDialog = 20007;
const int kChallengeDialog = 20008;

// The user data can be absent, so callers test the pointer. stamina() then counts as 0, which
// leads to the "not enough" path instead of a run.
GameUserData* profile() { return ZelqData::getInstance()->m_userData; }
int stamina() { return profile() ? profile()->m_strength : 0; }
std::string text(const char* id) { return ZelqData::getInstance()->getLanguageText(id); }
void textTip(const char* id) { ZelqData::getInstance()->showUITips(text(id), ZelqData::TIP_TEXT, 0); }

using boardParts::addAt;
using boardParts::nineSlice;

// Can return null, and the scale does not change the label's content size: whoever measures the
// label must test it first and multiply its width by the same scale.
engine::Label* bmLabel(const char* font, const std::string& value, float scale) {
    engine::Label* label = engine::Label::createWithBMFont(font, value);
    if (label) label->setScale(scale);
    return label;
}


// A cup picture for a cup level 0-5; a level outside shows the plain cup.
const char* cupPicture(int level) { return kCups[level >= 1 && level <= 5 ? level : 0]; }

// The format must hold exactly one int conversion. A result longer than 95 characters is cut by
// snprintf, not written past the buffer.
std::string numbered(const char* format, int n) {
    char name[96];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}

}  // namespace

RangeBoard* RangeBoard::create() { return engine::createWithInit<RangeBoard>(); }

// The observers live from construction to destruction, longer than the nodes do: an event can
// arrive before the frame is built or after onExit has dropped it. That is why onDataBack and
// reloadList test their layer first.
RangeBoard::RangeBoard() {
    ZelqData::getInstance()->setIsChallangeFriend(false);
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, &RangeBoard::onDataBack, "1011");
    centre->addObserver(this, &RangeBoard::refreshChallenge, "REFRESH_CHALLENGE_LIST");
    centre->addObserver(this, &RangeBoard::refreshFriend, "REFRESH_FRIEND_LIST");
    centre->addObserver(this, &RangeBoard::addFriend, "1025");
}

// Gives back the two references taken by hand: the mark retained in setMark and the tab group
// retained in buildHeader.
RangeBoard::~RangeBoard() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    setMark(nullptr);
    if (m_tab) m_tab->release();
}

// The frame does not depend on the stage, so it is built here; the header waits for the stage
// number that show() brings.
bool RangeBoard::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    buildFrame();
    return true;
}

void RangeBoard::onEnter() { BaseDialog::onEnter(); }

void RangeBoard::onExit() {
    // The field may outlive the content for a moment (an entry dialog open): it must not call us.
    if (m_idField) m_idField->setDelegate(nullptr);
    BaseDialog::onExit();
    // The base empties the content as the board leaves: late replies must not reach those nodes.
    setMark(nullptr);
    // These pointers are borrowed from the content tree, unlike m_tab, which is retained and
    // therefore stays. Being null is what setRangeScene, closePetPicker, reloadList, countDown and
    // onDataBack test before they touch the tree.
    m_contentLayer = nullptr;
    m_flyIcon = nullptr;
    m_switchPanel = nullptr;
    m_friendCountLabel = nullptr;
    m_idField = nullptr;
    m_idHint = nullptr;
    m_honourLayer = m_arenaLayer = m_friendLayer = nullptr;
    for (engine::Sprite*& caption : m_startCaptions) caption = nullptr;
    m_startButton = m_deleteButton = m_tidyButton = nullptr;
}

// Builds the parts that are the same for all stages. The three tab layers lie at depths 3 to 5,
// below the close button at 10 and the start button at 15, so no list can cover those buttons.
void RangeBoard::buildFrame() {
    m_content->setPosition(engine::Vec2(10, -20));
    m_contentLayer = engine::Layer::create();
    m_contentLayer->setContentSize(engine::Size(1280, 720));
    m_content->addChild(m_contentLayer);

    addAt(m_contentLayer, nineSlice("ui_gonggong_datankuang_di_9s.png", engine::Size(1088, 610)),
          engine::Vec2(640, 360), 1);
    addAt(m_contentLayer, engine::Sprite::create("ui/public/ui_kuang.png"), engine::Vec2(640, 367), 2);

    Button* close = Button::create("ui_gonggong_guanbianniu.png");
    const engine::Size closeSize = close->getContentSize();
    // Fixes the button's top left corner at (1142, 679) whatever the picture's size: a 60 by 60
    // picture gets its centre at (1172, 649).
    close->setPosition(engine::Vec2(closeSize.width / 2 + 1142, 679 - closeSize.height / 2));
    // The button is our descendant, so it never outlives the board.
    close->setOnClicked([this]() {
        // Removal drops the parent's reference and destroys the button that owns this very
        // callback. The extra reference keeps the board alive until the callback has returned.
        engine::RefPtr<RangeBoard> keep(this);
        removeFromParentAndCleanup(true);
    });
    m_contentLayer->addChild(close, 10);

    engine::Sprite* sparkle = Tools::spriteOfFrame("starbtn0.png");
    engine::Animation* frames = Tools::animationOfFrames("starbtn%d.png", 0, 5, 0.1f);
    // Without frames there is nothing to repeat, and the sparkle stays a still picture.
    if (frames->getFrameCount() > 0)
        sparkle->runAction(engine::RepeatForever::create(engine::Animate::create(frames)));
    addAt(m_contentLayer, sparkle, kStartAt, 16);

    m_startButton = Button::create("startButton.png");
    const float h = m_startButton->getContentSize().height;
    addAt(m_startButton, Tools::spriteOfFrame(kTiliIcon), engine::Vec2(38, h / 2), 0, -1, kLeftMiddle);
    const char* const captions[3] = {"ui_wenzi_danrenbenpao.png", "ui_gonggong_wenzi_hetajinji.png",
                                     "ui_gonggong_wenzi_bengpaoba.png"};
    // The three captions lie on the same spot and one is visible at a time. Their order is honour,
    // arena, friend, which is the order of the tabs but not that of the RANGE_ values;
    // setButtonState translates between them.
    for (int i = 0; i < 3; ++i) {
        m_startCaptions[i] = Tools::spriteOfFrame(captions[i]);
        m_startCaptions[i]->setVisible(i == 0);
        addAt(m_startButton, m_startCaptions[i], engine::Vec2(80, h / 2), 0, -1, kLeftMiddle);
    }
    m_startButton->setPosition(kStartAt);
    m_startButton->setOnClicked([this]() { onBtnClick(); });
    m_contentLayer->addChild(m_startButton, 15, TAG_START);

    m_honourLayer = engine::Layer::create();
    m_contentLayer->addChild(m_honourLayer, 3);
    m_arenaLayer = engine::Layer::create();
    m_contentLayer->addChild(m_arenaLayer, 4);
    m_friendLayer = engine::Layer::create();
    m_contentLayer->addChild(m_friendLayer, 5);
}

// Returns true for each touch, so the board claims it whether or not it hit something. A touch
// beside the open pet picker closes it with -1, which keeps the present pet. The point is
// converted to the content layer's space because the picker is a child of that layer.
bool RangeBoard::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (m_switchPanel && m_switchOpen != -1 && m_contentLayer && touch) {
        if (!boardParts::onPicker(m_switchPanel, m_contentLayer->convertToNodeSpace(touch->getLocation())))
            closePetPicker(-1);
    }
    return true;
}

// m_param1 is kept for setGameData, which picks the next scene by it; m_param2 is the stage. The
// header and the first tab are built before the base shows the dialog. Null data changes nothing.
void RangeBoard::show(EventData* data) {
    if (!data) return;
    m_startMode = data->m_param1;
    // Only the three endless stages have a board; anything else shows the default stage.
    const int scene = data->m_param2;
    setRangeScene(scene >= 0 && scene <= 2 ? static_cast<unsigned>(scene) : 0u);
    BaseDialog::show(data);
}

// m_scene is stored first because the header, the cached lists and the requests all read it; it
// stays in 0 to 2, so it fits the two bits notifyChallenge gives it. Before init or after onExit
// there is no content layer, and just the stage number is taken over. setTab comes last, when the
// buttons and the handler are in place.
void RangeBoard::setRangeScene(unsigned scene) {
    m_scene = scene <= 2 ? scene : 0u;
    ZelqData::getInstance()->setCurrentStage(static_cast<int>(m_scene));
    if (!m_contentLayer || m_tab) return;  // the header is built once
    buildHeader();
    m_tab->setTab(0);
}

void RangeBoard::buildHeader() {
    m_tab = ZelqTab::create();
    // The tab group is not added to any node, so without this reference it would be freed with the
    // autorelease pool while its handler is still needed.
    m_tab->retain();
    const char* const captions[3][2] = {
        {"ui_gonggong_wenzi_rongyaosanchang_2.png", "ui_gonggong_wenzi_rongyaosanchang_1.png"},
        {"ui_gonggong_wenzi_jingjitiaozhan_2.png", "ui_gonggong_wenzi_jingjitiaozhan_1.png"},
        {"ui_gonggong_wenzi_haoyou_2.png", "ui_gonggong_wenzi_haoyou_1.png"},
    };
    // Top left corners, turned into centres below with half the button's size. The first tab sits
    // 3 lower and the others follow 160 apart.
    const engine::Vec2 corners[3] = {{130, 602}, {290, 605}, {450, 605}};
    for (int i = 0; i < 3; ++i) {
        Button* tab = Button::create("ui_gonggong_caidananniu_zhengchang.png", "ui_gonggong_caidananniu_anxia.png",
                                     captions[i][0], captions[i][1]);
        if (!tab) continue;
        const engine::Size size = tab->getContentSize();
        tab->setPosition(engine::Vec2(size.width / 2 + corners[i].x, corners[i].y - size.height / 2));
        m_contentLayer->addChild(tab, 10);
        m_tab->addButton(tab);
    }
    m_tab->onTabEvent(this, &RangeBoard::onTabHander);

    // The badge hangs by its top left corner on the arena tab. onTabHander finds it by TAG_HOT to
    // enlarge and shift it when that tab is open.
    engine::Sprite* hot = Tools::spriteOfFrame("ui_gonggong_hotgai.png");
    hot->setScale(0.75f);
    addAt(m_contentLayer, hot, engine::Vec2(290, 610), 11, TAG_HOT, engine::Vec2(0, 1));
    const char* title = m_scene == 0   ? "ui_wenzi_huangyebenpaochang.png"
                        : m_scene == 1 ? "ui_wenzi_nanshandongxue_da.png"
                                       : "ui_wenzi_shenlinyiji_da.png";
    addAt(m_contentLayer, Tools::spriteOfFrame(title), engine::Vec2(632, 660), 5, TAG_TITLE);

    // The stand with the current role, its best score and its cup.
    engine::Sprite* stand = engine::Sprite::create(numbered("ui/sceneRange/ui_gonggong_renwudiban_%d.png",
                                                            static_cast<int>(m_scene) + 1));
    // A missing picture is replaced by an empty sprite, because the figure, the score plate and
    // the cup plate all need the stand as their parent. Its width is then 0 and they gather around
    // its left edge.
    if (!stand) stand = engine::Sprite::create();
    addAt(m_contentLayer, stand, engine::Vec2(1000, 350), 10);
    const float w = stand->getContentSize().width;
    ZelqData* data = ZelqData::getInstance();
    int role = data->getCurrentRole();
    // Armature names are built for roles 0 to 4; another number would ask for a name outside that
    // set, so role 0 stands in.
    if (role < 0 || role > 4) role = 0;
    ArmaturePlayer* figure = ArmaturePlayer::create("zhujue_dongzuo_" + std::to_string(role));
    if (figure) {
        figure->setIdleStr("daiji");
        figure->idle();
        figure->setScale(1.2f);
        // The two animation sets need different places on the stand: with the "old_" prefix the
        // figure is put 35 further to the right than otherwise.
        const float x = data->getAnimationPreFix() == "old_" ? w / 2 + 10 : w / 2 - 25;
        addAt(stand, figure, engine::Vec2(x, 140), 5, 18);
    }
    engine::Sprite* pedestal = Tools::spriteOfFrame("ui_gonggong_zhanshitai.png");
    pedestal->setScale(0.5f);
    addAt(stand, pedestal, engine::Vec2(w / 2 + 10, pedestal->getContentSize().height / 2 + 10));

    Button* showcase = Button::create("ui_gonggong_chongcihaigui.png");
    showcase->setScale(0.7f, true);
    addAt(m_contentLayer, showcase, engine::Vec2(1100, 260), 1001, 19);
    int water = 4;
    // m_landPet gets the pet stored for this stage and is then set as the selected one. The icon
    // below and the picker both work from m_landPet; without a profile it keeps the value it had.
    if (GameUserData* user = profile()) {
        user->getCurrentPetInfo(static_cast<int>(m_scene), m_landPet, water);
        user->setSelecetedPet(static_cast<int>(m_scene), 0, m_landPet);
    }
    Button* pet = Button::create(PetModel(m_landPet).getPetIconRes(m_landPet));
    pet->setScale(0.7f, true);
    pet->setOnClicked([this]() { onPetClick(); });
    addAt(m_contentLayer, pet, engine::Vec2(917, 260), 1001, TAG_PET);
    addAt(m_contentLayer, Tools::spriteOfFrame("ui_gonggong_chongwujiantou.png"), engine::Vec2(1070, 260), 1000, 3002,
          engine::Vec2(1, 0.5f));
    addAt(m_contentLayer, Tools::spriteOfFrame("ui_gonggong_chongwujiantou.png"), engine::Vec2(887, 260), 1000,
          TAG_PET_ARROW, engine::Vec2(1, 0.5f));

    engine::NineSliceSprite* best = nineSlice(kPlate, engine::Size(270, 50));
    addAt(stand, best, engine::Vec2(w / 2 + 2, 360), 3, TAG_BEST_PLATE);
    addAt(best, Tools::spriteOfFrame("ui_gonggong_zuijiajilu.png"), engine::Vec2(135, 25 + 40), 6);
    const Json::Value reply = cachedFriendReply();
    // The score is drawn when the cached friend reply holds one. Otherwise the plate stays empty,
    // so a record that has not been loaded is not shown as 0.
    if (reply.isMember("score"))
        addAt(best, bmLabel("fonts/yellowFont.fnt", Tools::getInstance()->getValueWithDot(safeJson::memberInt(reply, "score")), 0.8f),
              engine::Vec2(135, 25), 5, 27);

    engine::NineSliceSprite* cupPlate = nineSlice(kPlate, engine::Size(225, 50));
    addAt(stand, cupPlate, engine::Vec2(w / 2 + 25, 290), 3, TAG_CUP_PLATE);
    // Without a profile the header falls back to cup level 0 and the count "x0".
    GameUserData* user = profile();
    Button* cup = Button::create(cupPicture(user ? user->m_cupLevel : 0));
    cup->setScale(0.5f, true);
    cup->setOnClicked([this]() { openCupTiers(); });
    addAt(cupPlate, cup, engine::Vec2(0, 25 + 3), 5, 22);
    addAt(cupPlate, Tools::spriteOfFrame("ui_gonggong_chengjiuanniu.png"), engine::Vec2(112.5f, 25), 5, 23);
    // Right of the cup icon, so the count never lies over it.
    addAt(cupPlate, bmLabel("fonts/whiteFont.fnt", "x" + std::to_string(user ? user->m_cup : 0), 0.7f),
          engine::Vec2(112.5f + 30, 25), 5, 27, kLeftMiddle);
}

// Serves both the header's cup and the cup in the list rows.
void RangeBoard::openCupTiers() {
    EventData* record = EventData::create();
    record->m_dialogId = kCupDialog;
    record->m_parent = this;
    record->m_showType = 1;
    DialogManager::getInstance()->createDialog(record);
}

// The selection and the delete mode are reset before setRangeType, because the cells drawn from
// there on read m_deleteMode and m_selectedRow. Tab indexes are not RANGE_ values: 1 is the arena,
// 2 the friends, and any other index opens the honour tab.
void RangeBoard::onTabHander(int index) {
    clearSelection();
    m_deleteMode = false;
    engine::Node* hot = m_contentLayer ? m_contentLayer->getChildByTag(TAG_HOT) : nullptr;
    if (index == 1) {
        setRangeType(RANGE_ARENA);
        // On the arena tab the badge grows from 0.75 to 0.95 and moves 8 left and 5 up; the other
        // branch restores the values buildHeader used.
        if (hot) {
            hot->setScale(0.95f);
            hot->setPosition(engine::Vec2(282, 615));
        }
    } else {
        setRangeType(index == 2 ? RANGE_FRIEND : RANGE_HONOUR);
        if (hot) {
            hot->setScale(0.75f);
            hot->setPosition(engine::Vec2(290, 610));
        }
    }
    setButtonState();
}

void RangeBoard::setButtonState() {
    for (engine::Sprite* caption : m_startCaptions)
        if (caption) caption->setVisible(false);
    if (m_startButton) m_startButton->setEnabled(true);
    // Translates the tab type into the caption order of buildFrame: honour 0, arena 1, friend 2.
    const int shown = m_rangeType == RANGE_HONOUR ? 0 : m_rangeType == RANGE_ARENA ? 1 : 2;
    if (m_startCaptions[shown]) m_startCaptions[shown]->setVisible(true);
}

// Refills m_rows for the present tab and stage, so m_rangeType and m_scene must be set before the
// call. For the honour tab the list stays empty, as its rows go straight from the reply to its own
// view. A missing profile, an empty text or bad JSON also ends with no rows, never with those of
// the former tab.
void RangeBoard::getTableViewData() {
    m_listText.clear();
    GameUserData* user = profile();
    if (user && m_rangeType == RANGE_ARENA && m_scene < user->m_matchLists.size()) {
        m_listText = user->m_matchLists[m_scene];
    } else if (user && m_rangeType == RANGE_FRIEND && m_scene < user->m_friendRankLists.size()) {
        // The reply is held in a local because the list below is a reference that may point into
        // it. The friend cache is an object with the array under "ranklist", while an arena entry
        // is the array itself; turning the former back into text lets both take the same parse.
        const Json::Value reply = cachedFriendReply();
        const Json::Value& list = safeJson::member(reply, "ranklist");
        if (list.isArray()) m_listText = Tools::getInstance()->JsonToString(list);
    }
    m_rows.clear();
    Json::Value list;
    if (m_listText.empty() || !safeJson::parse(m_listText, list, "board list") || !list.isArray()) return;
    // An entry that is not an object keeps its place as a null value, so a row's index stays its
    // position in the server's list. From [{..}, 5, {..}] come three rows; showCell draws nothing
    // for the second and onBtnClick does not accept it.
    for (const Json::Value& row : list) m_rows.push_back(row.isObject() ? row : Json::Value());
}

// Parses the cached text anew on each call and returns a copy, so the caller always sees the
// latest reply. Without a profile or an entry for the stage the result is an empty object, on
// which isMember can be called.
Json::Value RangeBoard::cachedFriendReply() const {
    GameUserData* user = profile();
    if (!user || m_scene >= user->m_friendRankLists.size()) return Json::Value(Json::objectValue);
    return safeJson::objectFromText(user->m_friendRankLists[m_scene]);
}

// The order matters: the type decides which cache getTableViewData reads, and the build step at
// the end may draw from those rows. Before the frame exists or after onExit the call does nothing
// and the type stays as it was.
void RangeBoard::setRangeType(unsigned type) {
    if (!m_honourLayer || !m_arenaLayer || !m_friendLayer) return;
    m_rangeType = type;
    getTableViewData();
    clearSelection();
    // The position in this array must equal the RANGE_ value: arena 0, friend 1, honour 2.
    engine::Layer* layers[3] = {m_arenaLayer, m_friendLayer, m_honourLayer};
    for (unsigned i = 0; i < 3; ++i) {
        layers[i]->setVisible(i == type);
        // A hidden layer is also moved away to PARKED, so the shown one has to be brought back to
        // zero as well as made visible.
        layers[i]->setPosition(i == type ? engine::Vec2::ZERO : engine::Vec2(PARKED, PARKED));
    }
    if (type == RANGE_HONOUR) buildHonourTab();
    else if (type == RANGE_ARENA) buildArenaTab();
    else buildFriendTab();
}

void RangeBoard::onAddLoading() { boardParts::showSpinner(); }

// Puts up the panel with a turning wheel at once and swaps the wheel for the table 0.8 seconds
// later. Until then reloadList finds no table and does nothing. For the arena the list request is
// sent from the delayed step, so its reply meets a table that can take it.
void RangeBoard::addListPanel(engine::Layer* layer, float listY, const engine::Size& view, bool fillAtOnce) {
    engine::NineSliceSprite* panel = nineSlice("ui_gonggong_candankuang1_9s.png", kPanelSize);
    addAt(layer, panel, kPanelCorner, 3, TAG_LIST_PANEL, engine::Vec2(0, 1));
    engine::Sprite* loading = Tools::spriteOfFrame("ui_gonggong_loding2.png");
    loading->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.8f, -360.0f)));
    addAt(panel, loading, engine::Vec2(kPanelSize.width / 2, kPanelSize.height / 2));
    // Remembers the tab the panel was made for. If the player changes tabs during the wait, m_rows
    // holds another tab's rows, and the comparison below keeps them out of this list.
    const unsigned type = m_rangeType;
    // The panel runs the wait, so it ends with the panel, our descendant.
    panel->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.8f), engine::CallFunc::create([this, panel, loading, listY, view, fillAtOnce, type]() {
            loading->removeFromParentAndCleanup(true);
            RangeTableView* list = RangeTableView::create();
            list->setTableCellCallBack(&RangeBoard::tableCellAtIndexCallBack, this);
            list->setPosition(engine::Vec2(0, listY));
            panel->addChild(list, 2, TAG_LIST);
            if (fillAtOnce && m_rangeType == type)
                list->setTableView(view, kCell, static_cast<long>(m_rows.size()), 0);
            if (type == RANGE_ARENA) {
                EventData* request = EventData::create();
                // Requests count the stages from 1, while m_scene counts from 0: stage 2 is sent
                // as 3.
                request->m_param1 = static_cast<int>(m_scene) + 1;
                GameHttps::getInstance()->postNotification("1016", request);
            }
        })));
}

// Shows the current m_rows, so getTableViewData has to run first. The table is found through its
// two tags; a missing layer, panel or table ends the call quietly.
void RangeBoard::reloadList(engine::Layer* layer, const engine::Size& view) {
    engine::Node* panel = layer ? layer->getChildByTag(TAG_LIST_PANEL) : nullptr;
    auto* list = panel ? dynamic_cast<RangeTableView*>(panel->getChildByTag(TAG_LIST)) : nullptr;
    if (list) list->setTableView(view, kCell, static_cast<long>(m_rows.size()), 0);
}

// ---- honour ----

void RangeBoard::buildHonourTab() {
    // The panel and the list are built on the first visit and found by tag later, while the
    // request goes out on each visit. The list starts without rows; onDataBack fills it.
    if (!m_honourLayer->getChildByTag(TAG_HONOUR_LIST)) {
        addAt(m_honourLayer, nineSlice("ui_gonggong_candankuang1_9s.png", kPanelSize), kPanelCorner, 0, -1,
              engine::Vec2(0, 1));
        HonorRankList* list = HonorRankList::create();
        list->setPosition(engine::Vec2(120, 119));
        m_honourLayer->addChild(list, 6, TAG_HONOUR_LIST);
        addAt(m_honourLayer, Tools::spriteOfFrame("ui_gonggong_jieshao_1.png"), engine::Vec2(110, 90), 0, -1,
              kLeftMiddle);
    }
    onAddLoading();
    EventData* request = EventData::create();
    request->m_param1 = static_cast<int>(m_scene) + 1;
    GameHttps::getInstance()->postNotification("1010", request);
}

// The spinner is taken down before the layer is tested, so a reply that comes after the board has
// left still removes it. An object of another type is ignored, and then the spinner stays.
void RangeBoard::onDataBack(engine::Ref* object) {
    EventData* data = dynamic_cast<EventData*>(object);
    if (!data) return;
    ZelqLoad::getInstance()->hide();
    const std::vector<std::string> rows = boardParts::honourRows(data->m_json, m_bestScore);
    if (!m_honourLayer) return;
    if (auto* view = dynamic_cast<HonorRankList*>(m_honourLayer->getChildByTag(TAG_HONOUR_LIST)))
        view->setTableView(engine::Size(750, 410), engine::Size(716, 80), rows, 0);
}

// ---- arena ----

void RangeBoard::buildArenaTab() {
    // An existing panel means a later visit, and the list is asked for at once. On the first visit
    // addListPanel sends the same request itself, after its table has been made.
    if (m_arenaLayer->getChildByTag(TAG_LIST_PANEL)) {
        EventData* request = EventData::create();
        request->m_param1 = static_cast<int>(m_scene) + 1;
        GameHttps::getInstance()->postNotification("1016", request);
    } else {
        addListPanel(m_arenaLayer, 87, kArenaView, false);
    }
    // The bar, the buttons and the clock are built once. A later visit makes them visible and
    // returns, so the running countdown goes on instead of being replaced.
    if (engine::Node* bar = m_arenaLayer->getChildByTag(TAG_COUNTDOWN_BAR)) {
        bar->setVisible(true);
        for (int tag : {TAG_REFRESH, TAG_HELP})
            if (engine::Node* node = m_arenaLayer->getChildByTag(tag)) node->setVisible(true);
        return;
    }
    engine::NineSliceSprite* bar = nineSlice(kBar, kBarSize);
    addAt(m_arenaLayer, bar, engine::Vec2(475, 157), 3, TAG_COUNTDOWN_BAR);
    const float h = kBarSize.height;
    ZelqSprite* dark = ZelqSprite::createScale9Sprite(kPlate, false);
    dark->setPreferredSize(engine::Size(336, 46));
    dark->setEnabled(false);
    dark->getInnerNode()->setOpacity(153);
    addAt(bar, dark, engine::Vec2(193, h / 2 + 3), 0, -1, engine::Vec2::ZERO);  // its picture is centred on it
    engine::Label* caption = engine::Label::createWithSystemFont(text("jingjiCountDown"), "DroidSansFallback", 24);
    caption->enableOutline(engine::Color4B(100, 100, 100, 220), 2);
    addAt(bar, caption, engine::Vec2(34, h / 2 + 3), 1, -1, kLeftMiddle);
    ZelqCountDown* countdown = ZelqCountDown::create();
    // The arena's clock is not the stamina's: it must leave the stamina's stored countdown alone.
    countdown->setKeepsStoredTime(false);
    engine::Label* clock = bmLabel("fonts/whiteFont.fnt", "00:00:00", 0.75f);
    // Without a profile the clock is set as if the server time were 0: midnight UTC is 8:00 in the
    // refresh zone, so it runs 14400 seconds to 12:00.
    const GameUserData* user = profile();
    countdown->setZelqCountDown(ZelqCountDown::MODE_SECONDS,
                                static_cast<float>(secondsToNextRefresh(user ? user->m_serverSeconds : 0)), clock, true);
    countdown->setEndCallBack(&RangeBoard::timeEndCallBack, this);
    if (clock) clock->setAnchorPoint(kLeftMiddle);
    addAt(bar, countdown, engine::Vec2(290, h / 2 + 3), 1, TAG_COUNTDOWN, engine::Vec2::ZERO);

    Button* help = Button::create("ui_gonggong_zuixiaoanniu_huangse.png");
    engine::Sprite* mark = Tools::spriteOfFrame("ui_gonggong_wenhaotubiao.png");
    mark->setScale(0.8f);
    addAt(help, mark, engine::Vec2(help->getContentSize().width / 2, help->getContentSize().height / 2));
    help->setOnClicked([this]() { addJingjiTips(); });
    addAt(m_arenaLayer, help, engine::Vec2(kBarSize.width / 2 + 174, 157 + 3), 10, TAG_HELP);

    Button* refresh = Button::create("ui_gonggong_shuaxinanniudiban.png");
    const engine::Size size = refresh->getContentSize();
    engine::Sprite* diamond = Tools::spriteOfFrame("ui_gonggong_zuanshi.png");
    diamond->setScale(0.4f);
    addAt(refresh, diamond, engine::Vec2(size.width / 2 - 50, size.height / 2));
    // The price starts right of the diamond and the caption right of the price, none over another.
    float right = size.width / 2 - 50 + diamond->getContentSize().width * 0.2f + 2;
    if (engine::Label* price = bmLabel("fonts/whiteFont.fnt", "x" + std::to_string(REFRESH_PRICE), 0.8f)) {
        addAt(refresh, price, engine::Vec2(right, size.height / 2 - 4), 0, -1, kLeftMiddle);
        right += price->getContentSize().width * 0.8f;
    }
    engine::Sprite* renew = Tools::spriteOfFrame("ui_wenzi_shuaxin.png");
    // The caption sits 36 right of the centre unless the price pushes it on. Continuing with a
    // price 50 wide, right becomes 72 + 40 = 112; a caption 60 wide then goes to max(136, 112 + 6
    // + 30) = 148.
    const float renewX = std::max(size.width / 2 + 36, right + 6 + renew->getContentSize().width / 2);
    addAt(refresh, renew, engine::Vec2(renewX, size.height / 2));
    refresh->setOnClicked([this]() { onRefreshChallengeClicked(); });
    addAt(m_arenaLayer, refresh, engine::Vec2(kBarSize.width, 157 + 5), 10, TAG_REFRESH);

    addAt(m_arenaLayer, Tools::spriteOfFrame("ui_gonggong_jieshao_2.png"), engine::Vec2(110, 90), 0, -1, kLeftMiddle);
}

// Takes new arena lists, whether asked for by a tab visit, the clock or a paid refresh. The text
// goes into the cache first, so a list that arrives while another tab is open appears when the
// arena is opened again.
void RangeBoard::refreshChallenge(engine::Ref* object) {
    EventData* data = dynamic_cast<EventData*>(object);
    if (!data) return;
    GameUserData* user = profile();
    if (user && m_scene < user->m_matchLists.size()) user->m_matchLists[m_scene] = data->m_json;
    // A paid refresh is charged once its new list is here, never more than the balance holds.
    if (data->m_text == GameHttps::REFRESHED_LIST && m_refreshesAsked > 0) {
        // One request is settled per marked reply: two refreshes asked for and two replies charge
        // twice, while a marked reply with none outstanding charges nothing. A balance that has
        // dropped below the price is taken down to 0, not below.
        --m_refreshesAsked;
        const int price = user ? std::min(REFRESH_PRICE, user->m_diamond) : 0;
        if (price > 0) user->addDiamond(-price, "Refresh_REQ_List", "Refresh_REQ_List", 0, 0);
    }
    // Only the shown arena list changes: another tab keeps its rows and its selection.
    if (m_rangeType != RANGE_ARENA) return;
    getTableViewData();
    clearSelection();
    reloadList(m_arenaLayer, kArenaView);
    setButtonState();
}

// Lists change at 6, 12, 18 and 24 o'clock in UTC+8. For 37800, 10:30 UTC, the local hour is 18
// and the next change 24, giving 6 * 3600 - 1800 = 19800 seconds. The double modulo brings a
// negative time into the day: -1 counts as 23:59:59.
unsigned RangeBoard::secondsToNextRefresh(int serverSeconds) {
    const long long s = ((static_cast<long long>(serverSeconds) % 86400) + 86400) % 86400;
    const int utcHour = static_cast<int>(s / 3600);
    const int local = utcHour + 8 < 24 ? utcHour + 8 : utcHour - 16;
    // The comparisons are strict, so exactly 6:00 aims at 12 and gives a full 21600 seconds. The
    // result runs from 1 to 21600 and is never 0, so the clock cannot end in the instant it is
    // restarted.
    const int next = local < 6 ? 6 : local < 12 ? 12 : local < 18 ? 18 : 24;
    return static_cast<unsigned>((next - local) * 3600 - static_cast<int>(s % 3600));
}

// Runs when the clock reaches zero: asks for the new list, then starts the same countdown node
// again with a span worked out from m_serverSeconds.
void RangeBoard::timeEndCallBack() {
    EventData* request = EventData::create();
    request->m_param1 = static_cast<int>(m_scene) + 1;
    GameHttps::getInstance()->postNotification("1016", request);
    if (auto* countdown = dynamic_cast<ZelqCountDown*>(countDown())) {
        const GameUserData* user = profile();
        countdown->restartCountDown(static_cast<float>(secondsToNextRefresh(user ? user->m_serverSeconds : 0)));
    }
}

// Null until the arena tab has been opened once, and again after onExit.
engine::Node* RangeBoard::countDown() {
    engine::Node* bar = m_arenaLayer ? m_arenaLayer->getChildByTag(TAG_COUNTDOWN_BAR) : nullptr;
    return bar ? bar->getChildByTag(TAG_COUNTDOWN) : nullptr;
}

// Nothing is paid here. Too few diamonds lead to the box whose callback is notifyPay; otherwise
// the player confirms first and notifyRefresh sends the request.
void RangeBoard::onRefreshChallengeClicked() {
    GameUserData* user = profile();
    if (!user) return;
    ZelqData* data = ZelqData::getInstance();
    if (user->m_diamond < REFRESH_PRICE) {
        data->showPayResultDlg(false, &RangeBoard::notifyPay, this);
        return;
    }
    // The confirmation keeps its own layout: moving its text and price, as older boxes did, put
    // the price over the text and the text against the box's edge.
    data->showPaySecondCon(REFRESH_PRICE, &RangeBoard::notifyRefresh, this, "erciqueren2");
}

void RangeBoard::notifyRefresh() {
    // Charged when the new list arrives (refreshChallenge): a failed or refused request costs nothing.
    onAddLoading();
    // A count rather than a flag, since a second refresh can be confirmed before the first list
    // has arrived. refreshChallenge takes it down again.
    ++m_refreshesAsked;
    EventData* request = EventData::create();
    request->m_param1 = static_cast<int>(m_scene) + 1;
    GameHttps::getInstance()->postNotification("1019", request);
}

void RangeBoard::notifyPay() { boardParts::openRecharge(); }

void RangeBoard::addJingjiTips() { boardParts::showRefreshHelp(this); }

// ---- rows ----

void RangeBoard::tableCellAtIndexCallBack(engine::TableViewCell* cell, long* index) {
    // Style 0 makes showCell take the row from m_rows; any other style reads the recommended
    // friends.
    if (cell && index) showCell(0, cell, *index, engine::Vec2(10, -5));
}

// Parses the whole recommendation text for the one row asked for. A missing profile, bad JSON, an
// index outside the list or an entry that is not an object gives a null value, which showCell
// leaves undrawn. The negative index is refused before the cast to an unsigned one.
Json::Value RangeBoard::recommendedRow(long index) const {
    GameUserData* user = profile();
    Json::Value list;
    if (!user || index < 0 || !safeJson::parse(user->m_recommendFriends, list, "recommended friends") ||
        !list.isArray() || static_cast<Json::ArrayIndex>(index) >= list.size())
        return Json::Value();
    const Json::Value& row = list[static_cast<Json::ArrayIndex>(index)];
    return row.isObject() ? row : Json::Value();
}

// Draws one row in one of two layouts. Style 0 is a ranking row with cup count, result stamp,
// selection mark and delete tick; the other is a recommended friend, finished once its cup button
// is placed. The cell starts with no memory of a former selection, so the mark and ticks are
// restored here from m_selectedRow and m_tickedRows.
void RangeBoard::showCell(int style, engine::Node* cell, long index, const engine::Vec2& offset) {
    if (!cell || index < 0) return;
    const Json::Value row =
        style == 0 ? (static_cast<size_t>(index) < m_rows.size() ? m_rows[static_cast<size_t>(index)] : Json::Value())
                   : recommendedRow(index);
    if (!row.isObject()) return;
    const int i = static_cast<int>(index);
    const bool list = style == 0;

    Sprite9Plus* plate = Sprite9Plus::create("ui_gonggong_paihangkuang_9s.png");
    // If the clickable plate cannot be made, a plain box takes its place: the row is still drawn
    // but takes no clicks.
    engine::NineSliceSprite* box = plate ? plate : engine::NineSliceSprite::create();
    box->setPreferredSize(list ? engine::Size(710, 82) : engine::Size(750, 82));
    // A recommended row is laid out 750 wide and shrunk as a whole, to 585 on screen, so the
    // positions below are in unscaled units.
    if (!list) box->setScale(0.78f);
    addAt(cell, box, offset, 1, TAG_ROW, engine::Vec2::ZERO);
    const float w = box->getContentSize().width;
    const float h = box->getContentSize().height;

    boardParts::addRowHead(box, row, i, list ? engine::Vec2(70, h / 2 + 5) : engine::Vec2(10, h / 2),
                           list ? engine::Vec2(60, h / 2 + 5) : engine::Vec2(0, h / 2 + 5));
    // In delete mode the tick box takes the space at the left where the place number stands
    // otherwise.
    if (list && m_deleteMode)
        addAt(box, Tools::spriteOfFrame("ui_gonggong_haoyou_xx_diban.png"), engine::Vec2(35, h / 2 + 2), 3);
    else if (list)
        boardParts::addRowPlace(box, i);

    std::string name = safeJson::memberText(row, "rolename");
    if (name.empty()) name = text("noName");
    engine::Label* nameLabel = engine::Label::createWithSystemFont(name, "DroidSansFallback", 28);
    nameLabel->setColor(engine::Color3B(89, 66, 22));
    addAt(box, nameLabel, list ? engine::Vec2(148, h / 2 + 20) : engine::Vec2(150, h / 2), 5, -1, kLeftMiddle);
    if (list) {
        // 160 wide around x 616, the plate spans 536 to 696 and carries both the cup icon at 590
        // and the count to its right.
        engine::NineSliceSprite* dark = nineSlice(kPlate, engine::Size(160, 45));
        dark->setOpacity(128);
        addAt(box, dark, engine::Vec2(616, h / 2), 7);
    }
    engine::Label* age = engine::Label::createWithSystemFont(
        std::to_string(safeJson::memberInt(row, "age")) + text("ageTips"), "DroidSansFallback", 28);
    age->setColor(list ? engine::Color3B(132, 253, 57) : engine::Color3B(0, 255, 0));
    age->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(2, -2));
    addAt(box, age, list ? engine::Vec2(148, h / 2 - 10) : engine::Vec2(550, h / 2), 8, -1, kLeftMiddle);
    // The two lists name the score differently: "score" in a ranking row, "totalscore" in a
    // recommendation.
    const int score = safeJson::memberInt(row, list ? "score" : "totalscore");
    addAt(box, bmLabel("fonts/yellowFont.fnt", Tools::getInstance()->getValueWithDot(score), 0.75f),
          list ? engine::Vec2(378, 47) : engine::Vec2(410, h / 2 + 5), 9);
    Button* cup = Button::create(cupPicture(safeJson::memberInt(row, "cuplevel")));
    cup->setScale(0.45f, true);
    cup->setOnClicked([this]() { openCupTiers(); });
    addAt(box, cup, list ? engine::Vec2(535, h / 2 + 3) : engine::Vec2(680, h / 2 + 3), 10);
    if (!list) return;
    engine::Sprite* cupIcon = Tools::spriteOfFrame("ui_gonggong_chengjiuanniu.png");
    addAt(box, cupIcon, engine::Vec2(590, h / 2), 11);
    // The count starts right of the icon, inside the dark plate.
    addAt(box, bmLabel("fonts/whiteFont.fnt", "x" + std::to_string(safeJson::memberInt(row, "cup")), 0.8f),
          engine::Vec2(590 + cupIcon->getContentSize().width / 2 + 2, h / 2), 12, -1, kLeftMiddle);

    const int result = safeJson::memberInt(row, "result");
    // A row with a result gets its stamp and loses its click, so it cannot be chosen for another
    // race. Delete mode skips this, which lets such a row still be ticked.
    if (result != 0 && !m_deleteMode) {
        boardParts::addRaceStamp(box, result);
        if (plate) plate->setEnable(false);
        return;
    }
    // The mark is 1.02 times the row's 710 by 82, so it shows as a thin rim around the plate. It
    // is made for each row that takes clicks and stays hidden until the row is selected.
    engine::NineSliceSprite* mark = nineSlice("ui_gonggong_paihangkuang_3.png", engine::Size(724.2f, 83.64f));
    mark->setVisible(false);
    addAt(box, mark, engine::Vec2(w / 2, h / 2), 1, TAG_ROW_MARK);
    engine::Sprite* tick = nullptr;
    if (m_deleteMode) {
        tick = Tools::spriteOfFrame("ui_gonggong_haoyou_xx.png");
        tick->setVisible(std::find(m_tickedRows.begin(), m_tickedRows.end(), i) != m_tickedRows.end());
        addAt(box, tick, engine::Vec2(35, h / 2 + 2), 3, TAG_ROW_TICK);
    } else if (i == m_selectedRow) {
        mark->setVisible(true);
        setMark(mark);
    }
    if (plate) {
        // A strong reference would form a ring, since the board holds the list, the list the
        // plate, and the plate this callback. The weak one turns null once the board is gone, and
        // the click then does nothing.
        engine::WeakRef<RangeBoard> self(this);
        // The plate owns this callback; the mark and the tick are its children.
        plate->setOnClick([self, i, mark, tick]() {
            if (RangeBoard* board = self.get()) board->onRowClick(i, mark, tick);
        });
    }
}

// In delete mode a click toggles the row's tick, and the tick's visibility must agree with
// m_tickedRows, from which redrawn cells restore it. Otherwise a single row is selected: the old
// mark is hidden before the new one is stored, and a click on the selected row changes nothing.
void RangeBoard::onRowClick(int row, engine::Node* mark, engine::Node* tick) {
    if (m_deleteMode) {
        if (!tick) return;
        tick->setVisible(!tick->isVisible());
        if (tick->isVisible()) {
            m_tickedRows.push_back(row);
        } else {
            auto at = std::find(m_tickedRows.begin(), m_tickedRows.end(), row);
            if (at != m_tickedRows.end()) m_tickedRows.erase(at);
        }
    } else if (row != m_selectedRow) {
        if (m_selectedMark) m_selectedMark->setVisible(false);
        if (mark) mark->setVisible(true);
        setMark(mark);
        m_selectedRow = row;
    }
    setButtonState();
}

// The mark is retained because the table may drop its cell while the row is still selected, and
// the next selection calls setVisible on it. Each retain is matched by a release when the mark is
// replaced or set to null.
void RangeBoard::setMark(engine::Node* mark) {
    if (mark == m_selectedMark) return;
    if (mark) mark->retain();
    if (m_selectedMark) m_selectedMark->release();
    m_selectedMark = mark;
}

// Hides the mark before letting go of it, as the cell may still be on screen. The ticks of the
// delete mode are not touched.
void RangeBoard::clearSelection() {
    if (m_selectedMark) m_selectedMark->setVisible(false);
    setMark(nullptr);
    m_selectedRow = -1;
}

// ---- starts ----

void RangeBoard::onBtnClick() {
    // One start at a time: the button stays enabled while the icon flies.
    if (m_flyIcon) return;
    ZelqData* data = ZelqData::getInstance();
    // A selection counts when its index still lies in m_rows and the entry is a real object; -1,
    // set by clearSelection, fails the first test.
    const bool chosen = m_selectedRow >= 0 && static_cast<size_t>(m_selectedRow) < m_rows.size() &&
                        m_rows[static_cast<size_t>(m_selectedRow)].isObject();
    if (m_rangeType == RANGE_FRIEND) {
        GameUserData* user = profile();
        if (!chosen || m_deleteMode || !user) {
            textTip("friend_tips");
            return;
        }
        // The limit is kept per stage: one race below MAX_FRIEND_RACES still passes, the limit
        // itself is refused.
        if (user->getFrinedJingjiTimes(static_cast<int>(m_scene)) >= MAX_FRIEND_RACES) {
            textTip("friend_times_full");
            return;
        }
        user->saveFrinedJingjiTimes(static_cast<int>(m_scene), 1);
        updateFriendCount();
        challengeCallBack(m_selectedRow);
        data->setIsChallangeFriend(true);
    } else if (m_rangeType == RANGE_ARENA) {
        if (!chosen) {
            textTip("jingji_tips");
            return;
        }
        // Stamina is not tested in the two challenge branches; notifyChallenge does it when the
        // dialog calls back.
        challengeCallBack(m_selectedRow);
        data->setIsChallangeFriend(false);
    } else {
        // The honour tab starts a run alone, so no row is needed, just one stamina. The icon's
        // flight tests the stamina again when it lands.
        if (stamina() < 1) {
            notifyTiliNotEnough();
            return;
        }
        Tools::getInstance()->playEffect("sound/53.ogg", false, 0.8f);
        useTiliEffect();
        data->setIsChallangeFriend(false);
    }
}

// Opens the challenge dialog for a row and keeps the rival as text. A refresh may replace m_rows
// while the dialog is open, and the run must still use the score the player was shown. A row out
// of range is passed on as "{}".
void RangeBoard::challengeCallBack(int row) {
    m_challengeRow = row;
    const Json::Value rival =
        row >= 0 && static_cast<size_t>(row) < m_rows.size() ? m_rows[static_cast<size_t>(row)] : Json::Value();
    m_challengeText = rival.isObject() ? Tools::getInstance()->JsonToString(rival) : std::string("{}");
    EventData* record = EventData::create();
    record->m_dialogId = kChallengeDialog;
    record->m_parent = this;
    record->m_showType = 1;
    record->m_param1 = safeJson::memberInt(cachedFriendReply(), "score");
    record->m_json = m_challengeText;
    record->m_callBack1.set(this, &RangeBoard::notifyChallenge);
    DialogManager::getInstance()->createDialog(record);
}

// Called back by the challenge dialog. A flight already under way blocks a second one, so two
// quick confirmations start a single run.
void RangeBoard::notifyChallenge() {
    if (m_flyIcon || !m_contentLayer) return;
    if (stamina() < 1) {
        notifyTiliNotEnough();
        return;
    }
    m_flyIcon = Tools::spriteOfFrame(kTiliIcon);
    // The starting point moves 47 to the right for each point of stamina: 305 with one point, 493
    // with five.
    addAt(m_contentLayer, m_flyIcon, engine::Vec2(47.0f * (stamina() - 1) + 305, 705), 1000);
    // The icon is our descendant: the step runs only while the board lives.
    m_flyIcon->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.5f, engine::Vec2(930, 130)), engine::CallFunc::create([this]() {
            // Done before the stamina test, so the start button works again even if no run
            // follows.
            removeFlyIcon();
            if (stamina() < 1) {  // spent meanwhile by another screen: no free run
                notifyTiliNotEnough();
                return;
            }
            boardParts::spendTili();
            GameHttps::getInstance()->postNotification("TILI_UPDATE", nullptr);
            ZelqData* data = ZelqData::getInstance();
            // Packs two numbers into one: the lowest two bits hold the stage, the rest the row.
            // Row 5 on stage 2 gives 5 * 4 + 2 = 22.
            data->setChallengeUid((m_challengeRow << 2) | static_cast<int>(m_scene));
            data->setChallengeDis(safeJson::memberInt(safeJson::objectFromText(m_challengeText), "score"));
            // Run types are 1 for an arena race, 2 for a friend race and 0 for the run alone set
            // in useTiliEffect.
            data->setRunType(m_rangeType == RANGE_ARENA ? 1 : 2);
            setGameData();
        })));
}

// The counterpart of notifyChallenge for a run alone: same flight, with a burst at the end and no
// rival data. onBtnClick has already tested the stamina and that no icon is flying.
void RangeBoard::useTiliEffect() {
    GameHttps::getInstance()->postNotification("TILI_UPDATE", nullptr);
    if (!m_contentLayer) return;
    m_flyIcon = Tools::spriteOfFrame(kTiliIcon);
    addAt(m_contentLayer, m_flyIcon, engine::Vec2(47.0f * (stamina() - 1) + 305, 705), 1000);
    std::vector<engine::FiniteTimeAction*> steps;
    steps.push_back(engine::MoveTo::create(0.5f, engine::Vec2(945, 130)));
    engine::Animation* burst = Tools::animationOfFrames("tilibaozha%d.png", 0, 4, 0.1f, true);
    // The steps are gathered in a vector because the burst is optional: without its frames the
    // flight goes straight on to the start of the run.
    if (burst->getFrameCount() > 0) steps.push_back(engine::Animate::create(burst));
    steps.push_back(engine::CallFunc::create([this]() {
        removeFlyIcon();
        if (stamina() < 1) {
            notifyTiliNotEnough();
            return;
        }
        boardParts::spendTili();
        ZelqData* data = ZelqData::getInstance();
        data->setRunType(0);
        data->setIsCatchPet(false);
        setGameData();
    }));
    m_flyIcon->runAction(engine::Sequence::createWithVector(steps));
}

// The null pointer matters as much as the removal: m_flyIcon is the sign of a start in progress,
// and while it is set both start paths return early.
void RangeBoard::removeFlyIcon() {
    if (m_flyIcon) m_flyIcon->removeFromParentAndCleanup(true);
    m_flyIcon = nullptr;
}

// Last step of both kinds of run. The pet is read again because the picker may have changed it,
// with 1 as the land pet when there is no profile. The scene changes last, after the data is
// complete; a start mode other than 0 or 1 changes no scene.
void RangeBoard::setGameData() {
    ZelqData* data = ZelqData::getInstance();
    data->setIsTaskMode(false);
    int land = 1, water = 4;
    if (GameUserData* user = profile()) user->getCurrentPetInfo(static_cast<int>(m_scene), land, water);
    data->setSelectPetIdx(land);
    data->setLoadingTag(m_startMode);
    if (m_startMode == 1)
        SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
    else if (m_startMode == 0)
        SceneManager::getInstance()->changeScene(SceneManager::TAG_MAIN);
}

// Reached before a start and again at the end of a flight, if the stamina was used up in between.
// Accepting the box calls purchaseTili.
void RangeBoard::notifyTiliNotEnough() {
    ZelqData::getInstance()->showTiliShortBox(this, &RangeBoard::purchaseTili, this);
}

void RangeBoard::purchaseTili() {
    // The refill at the price the box showed.
    EventData* request = EventData::create();
    request->m_param1 = ZelqData::getTiliRefillPrice(stamina());
    GameHttps::getInstance()->postNotification("PURCHASE_TILI", request);
}

// Stages 0, 1 and 2 get land pets 5, 6 and 7, any other stage pet 1; the water pet is 4 in all
// cases. The last two arguments are ignored.
void RangeBoard::setSelecetedPetDefault(int scene, int, int) {
    ZelqData* data = ZelqData::getInstance();
    data->setLandPetNo(scene >= 0 && scene <= 2 ? scene + 5 : 1);
    data->setWaterPetNo(4);
}

// ---- pet picker ----

void RangeBoard::onPetClick() {
    if (!m_contentLayer) return;
    GameUserData* user = profile();
    if (!user || !user->m_pets) return;
    const std::vector<int> pets = user->m_pets->getPetsByScene(static_cast<int>(m_scene));
    Button* petButton = dynamic_cast<Button*>(m_contentLayer->getChildByTag(TAG_PET));
    // With fewer than two pets for this stage there is nothing to choose, and the button does
    // nothing.
    if (pets.size() < 2 || !petButton) return;
    // The panel pointer stays set through the closing animation. A press on an open picker closes
    // it; a press while it is closing is ignored, so two pickers cannot exist together.
    if (m_switchPanel) {
        if (m_switchOpen != -1) closePetPicker(-1);
        return;
    }
    m_switchOpen = 0;
    // Lifts the button by (5, 10) while the picker is open; closePetPicker moves it back by (-5,
    // -10), so the two offsets must stay equal.
    petButton->setPosition(petButton->getPosition() + engine::Vec2(5, 10));
    if (engine::Node* arrow = m_contentLayer->getChildByTag(TAG_PET_ARROW)) arrow->setVisible(false);
    // The bounding box includes the button's scale, unlike the content size. At a drawn width of
    // 100 the picker is placed 35 right of the button's centre.
    const float w = petButton->getBoundingBox().size.width;
    // The icons are our descendants, so they never outlive the board.
    m_switchPanel = Tools::addPetPicker(m_contentLayer, pets, petButton->getPosition() + engine::Vec2(w / 2 - 15, 0),
                                        TAG_PICKER_ICON, [this](int id, const std::string&) { closePetPicker(id); },
                                        m_landPet);
}

// A positive pet is stored as the new choice, while -1 closes the picker without a change.
// m_switchOpen is set to -1 at once, so a second call during the animation returns early.
void RangeBoard::closePetPicker(int pet) {
    if (!m_switchPanel || m_switchOpen == -1 || !m_contentLayer) return;
    m_switchOpen = -1;
    if (pet > 0) {
        m_landPet = pet;
        if (GameUserData* user = profile()) user->setCurrentPetInfo(static_cast<int>(m_scene), 0, pet);
    }
    const engine::Vec2 p = m_switchPanel->getPosition();
    // Looks up to eight icons by consecutive tags and skips the gaps. Their opening moves are
    // stopped first, or they would pull against the way back.
    for (int j = 0; j < 8; ++j) {
        engine::Node* icon = m_contentLayer->getChildByTag(TAG_PICKER_ICON + j);
        if (!icon) continue;
        icon->stopAllActions();
        // The icon lives on for 0.3 seconds; without its tag, a search for picker icons no longer
        // finds it.
        icon->setTag(-1);
        const float w = icon->getContentSize().width * 0.8f;
        icon->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, engine::Vec2(p.x - 5 - w / 2, p.y)),
                                                 engine::RemoveSelf::create(true)));
    }
    // The panel and the pet are captured as they are now, because m_switchPanel may be cleared by
    // onExit and m_landPet may change before the animation ends.
    engine::NineSliceSprite* panel = m_switchPanel;
    const int shown = m_landPet;
    panel->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.3f, 0.2f, 1.0f), engine::CallFunc::create([this, panel, shown]() {
            if (m_contentLayer) {
                if (auto* button = dynamic_cast<Button*>(m_contentLayer->getChildByTag(TAG_PET))) {
                    // If the icon's frame is not in the cache, the button keeps its former picture
                    // but still moves back into place.
                    if (engine::SpriteFrame* frame = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                            PetModel(shown).getPetIconRes(shown)))
                        button->setSpriteFrame(frame);
                    button->runAction(engine::MoveBy::create(0.08f, engine::Vec2(-5, -10)));
                }
                if (engine::Node* arrow = m_contentLayer->getChildByTag(TAG_PET_ARROW)) arrow->setVisible(true);
            }
            // Cleared when it still points to this panel, which lets onPetClick open a new picker.
            // The panel is removed last, since it runs this very step.
            if (m_switchPanel == panel) m_switchPanel = nullptr;
            panel->removeFromParentAndCleanup(true);
        })));
}
