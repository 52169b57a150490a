/*
 * Runs the home screen: role, pets and props tabs drawn on six layers inside the dialog's content.
 * init writes the pet records and makes the layers; onEnter shows the loading picture and calls
 * build a moment later, and from then on m_built lets refreshes through. User actions change the
 * profile and post notifications, which come back to setData, changeSelectPetHandler and
 * PetListDataChangeHandler, so the screen is redrawn from the stored values. onExit clears m_built
 * and the node pointers, while retained objects wait for the destructor.
 */
#include "home/HomeDialog.h"

#include <algorithm>

#include "Base/ArmaturePlayer.h"
#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameAchievementData.h"
#include "Base/GameConfigs.h"
#include "Base/GamePetsData.h"
#include "Base/GamePieceData.h"
#include "Base/GamePropsData.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqLoad.h"
#include "Base/ZelqTab.h"
#include "Base/ZelqTableView.h"
#include "actors/PetAnimationData.h"
#include "actors/PetData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/KeyValueStore.h"
#include "home/HomeBuyDrugTableCell.h"
#include "home/HomePetTableData.h"
#include "home/HomeProsTableData.h"
#include "home/homeBuyDrugTableData.h"

namespace {

const char* const kEffectSheet = "texiao/petLvupEf.plist";
const engine::Vec2 kCentre(0.5f, 0.5f);
const engine::Vec2 kLeftMiddle(0.0f, 0.5f);
const engine::Vec2 kBottomCentre(0.5f, 0.0f);
const char* const kPetKinds[10] = {"tiger",     "long",      "ape",        "tortoise",      "maoniu",
                                   "piaochong", "dujiaoshou", "guangyishi", "shuangtoulong", "xunmenglong"};

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }
// Takes a pointer to a GameConfigs member, so the null check on the configs is written once. The
// answer can be null, and callers test it.
JsonReader* table(JsonReader* GameConfigs::*field) {
    GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs;
    return configs ? configs->*field : nullptr;
}

// A null parent means the current scene. Passing a node instead makes the new dialog a part of
// that node.
void openDialog(int id, int param1, engine::Node* parent) {
    EventData* record = EventData::create();
    record->m_dialogId = id;
    record->m_param1 = param1;
    record->m_showType = 1;
    record->m_parent = parent ? parent : SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}

engine::NineSliceSprite* slices(const char* frame, const engine::Size& size) {
    engine::NineSliceSprite* sprite = Tools::nineSliceOfFrame(frame);
    sprite->setPreferredSize(size);
    return sprite;
}

engine::Label* systemLabel(const std::string& text, float size) {
    return engine::Label::createWithSystemFont(text, "DroidSansFallback", size);
}

// The pictures of the pet record by id; any other id gets the last row.
struct RecordPictures {
    int perpority;
    const char* shuxin;
    const char* nameTop;
    const char* icon;
    const char* img;
    const char* bg;
    const char* jianyin;
};
const char* const kLand = "ui_gonggong_ludichongwutubiao.png";
const char* const kDash = "ui_gonggong_chongcihaigui.png";
// Row n belongs to pet id n + 1, so the order of the rows matters. The eleventh row is the
// fallback that initData picks for ids outside 1 to 10.
const RecordPictures kRecordPictures[11] = {
    {1, kLand, "ui_wenzi_jianchihu.png", "ui_gonggong_chongcihu.png", "ui_gonggong_chongwu_jianchihu.png",
     "ui_gonggong_chongwubeijin_small_3.png", "ui_gonggong_chongwu_jianchihu.png"},
    {1, kLand, "ui_wenzi_honglong.png", "ui_gonggong_chongcilong.png", "ui_gonggong_chongwu_honglong.png",
     "ui_gonggong_chongwubeijin_small_2.png", "ui_gonggong_chongwu_honglong.png"},
    {1, kLand, "ui_wenzi_changbiyuan.png", "ui_gonggong_chongcihouzi.png", "ui_gonggong_chongwu_xingxing.png",
     "ui_gonggong_chongwubeijin_small_1.png", "ui_gonggong_chongwu_xingxing_jianyin.png"},
    {0, "ui_gonggong_shuilichongwutubiao.png", "ui_wenzi_longgui.png", kDash, "ui_gonggong_chongwu_longgui.png",
     "ui_gonggong_chongwubeijin_small_4.png", "ui_gonggong_chongwu_longgui.png"},
    {1, kLand, "ui_wenzi_maoniu.png", kDash, "ui_gonggong_chongwu_xiang.png", "ui_gonggong_chongwubeijin_small_2.png",
     "ui_gonggong_chongwu_xiang_jianyin.png"},
    {1, kLand, "ui_wenzi_piaochong.png", kDash, "ui_gonggong_chongwu_chongzi.png",
     "ui_gonggong_chongwubeijin_small_2.png", "ui_gonggong_chongwu_chongzi_jianyin.png"},
    {1, kLand, "ui_wenzi_dujiaoshou.png", kDash, "ui_gonggong_chongwu_ma.png", "ui_gonggong_chongwubeijin_small_2.png",
     "ui_gonggong_chongwu_ma_jianyin.png"},
    {1, kLand, "ui_wenzi_guangyihu.png", kDash, "ui_gonggong_chongwu_guangyihu.png",
     "ui_gonggong_chongwubeijin_small_3.png", "ui_gonggong_chongwu_guangyihu_jianyin.png"},
    {1, kLand, "ui_wenzi_shuangtoulong.png", kDash, "ui_gonggong_chongwu_shuangtoulong.png",
     "ui_gonggong_chongwubeijin_small_2.png", "ui_gonggong_chongwu_shuangtoulong_jianyin.png"},
    {1, kLand, "ui_wenzi_xunmenglong.png", kDash, "ui_gonggong_chongwu_xunmenglong.png",
     "ui_gonggong_chongwubeijin_small_1.png", "ui_gonggong_chongwu_xunmenglong_jianyin.png"},
    {1, kLand, "ui_wenzi_yangtuo.png", kDash, "ui_gonggong_chongwu_xiang.png", "ui_gonggong_chongwubeijin_small_2.png",
     "ui_gonggong_chongwu_jianchihu.png"},
};

// The pet armature's place by catalogue id (scale 0: kept at 1.0).
struct Place {
    int kindId;
    float scale;
    engine::Vec2 at;
};
// Unlike an offset, each position is absolute within the top layer, and it applies to the
// armature's bottom centre, the anchor that changeSelectPetHandler sets.
const Place kPlaces[10] = {
    {10086, 0, {910, 90}},    {10087, 1.2f, {920, 150}}, {10088, 0, {940, 100}},    {10089, 0, {940, 110}},
    {10090, 0.9f, {940, 100}}, {10091, 0.9f, {910, 140}}, {10092, 0, {880, 100}},    {10093, 0.9f, {880, 80}},
    {10094, 0.7f, {910, 160}}, {10095, 0.8f, {910, 90}},
};

// What the next level of a pet costs.
struct PetStep {
    int level, next, max, diamonds, fragments, gold, bones, moneyType;
};
// Collects the costs once, so the pet tab's display and petUpLevelHandler work with the same
// figures. For a pet at level 2, next is 3: diamonds, fragments, bones and the money type are
// looked up with 3, gold with 2.
PetStep petStep(int pet, int level) {
    PetModel model(pet);
    PetStep step;
    step.level = level;
    step.next = level + 1;
    step.max = model.getMaxLevel(pet);
    step.diamonds = model.getneedDiamond(pet, step.next);
    step.fragments = model.getneedFragment(pet, step.next);
    step.gold = model.getneedCoin(pet, level);
    step.bones = model.getneedBone(pet, step.next);
    step.moneyType = model.getMoneyType(pet, step.next);
    return step;
}

// Gives whole per cents: the integer division drops the rest, so 1250 becomes 12 and 99 becomes 0.
// Without the table the bonus is 0.
int bonusOf(int age, const char* column) {
    JsonReader* ages = table(&GameConfigs::m_explevel);
    // The table's bonus columns are hundredths of a per cent: labels, bars and gains show per cents.
    return ages ? ages->getIntByIDAndKey(age, column) / 100 : 0;
}

}  // namespace

HomeDialog* HomeDialog::create() { return engine::createWithInit<HomeDialog>(); }

// Observing starts here, long before build has made any node, which is why the handlers test
// m_built. "41002" and "41009" both lead to setData, so a drunk medicine, which posts both,
// redraws the screen twice.
HomeDialog::HomeDialog() {
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, &HomeDialog::setData, "41009");
    centre->addObserver(this, &HomeDialog::setData, "41002");
    centre->addObserver(this, &HomeDialog::changeSelectPetHandler, "41004");
    centre->addObserver(this, &HomeDialog::PetListDataChangeHandler, "41005");
    // Loaded for the dialog's whole life; the destructor removes the frames again.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kEffectSheet);
}

HomeDialog::~HomeDialog() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // The objects that the build steps retained. The null test covers a dialog that is destroyed
    // before the delayed build has run.
    for (engine::Ref* held : std::initializer_list<engine::Ref*>{m_levelUpRise, m_levelUpFall, m_levelUpRiseAnimation,
                                                                 m_levelUpFallAnimation, m_tabs, m_medicineData,
                                                                 m_petData, m_techData})
        if (held) held->release();
    // Comes after the releases above, once this dialog has given up its own hold on the effect
    // sprites and animations.
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kEffectSheet);
}

bool HomeDialog::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    initData();
    // The layers are added with equal order, so this sequence is also the drawing order: the
    // background lies lowest and the top layer covers the rest.
    engine::Layer** layers[6] = {&m_bgLayer, &m_tabLayer, &m_petLayer, &m_roleLayer, &m_propsLayer, &m_topLayer};
    for (engine::Layer** layer : layers) {
        *layer = engine::Layer::create();
        m_content->addChild(*layer);
    }
    // Shifts everything inside the content: a node placed at (640, 360) in the methods below
    // appears at (650, 340) in the content's parent.
    m_content->setPosition(engine::Vec2(10, -20));
    // Made here and not in build, so the frame, the title and a working close button are present
    // during the wait.
    addUpLayer();
    return true;
}

void HomeDialog::show(EventData* data) { BaseDialog::show(data); }

void HomeDialog::onEnter() {
    BaseDialog::onEnter();
    // The loading picture goes up before the wait starts, and build takes it down as its last
    // step. The delay of 0.1 seconds leaves time for it to be drawn before build occupies the
    // thread.
    ZelqLoad::getInstance()->show();
    ZelqLoad::getInstance()->setPos(engine::Vec2(640, 320));
    // The top layer runs the wait, so it ends with this dialog.
    m_topLayer->runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                                   engine::CallFunc::create([this]() { build(); })));
}

void HomeDialog::onExit() {
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves: nothing below may be reached afterwards.
    m_built = false;
    // Once m_built is false, setData, setcolorLine, changeSelectPetHandler and
    // PetListDataChangeHandler return before using these pointers. The level-up sprites, the tabs
    // and the table data are not cleared here, because they are retained and the destructor still
    // has to release them.
    m_topLayer = m_bgLayer = m_tabLayer = m_roleLayer = m_petLayer = m_propsLayer = nullptr;
    m_medicineList = m_petList = m_techList = nullptr;
    m_role = m_petArmature = nullptr;
}

// The order matters. The three add methods create the nodes that setData writes to, so m_built is
// set only after them. The tabs and lists follow, and the props tab is chosen last because
// switchBtn shows and hides what they made.
void HomeDialog::build() {
    addBgLayer();
    addRoleInfo();
    addPetInfo();
    addProInfo();
    m_built = true;
    setData(nullptr);
    addLeftTabLayer();
    initRoleList();
    initPetList();
    initProsList();
    m_tabs->setTab(2);
    ZelqLoad::getInstance()->hide();
}

// ---- Pet records ----

void HomeDialog::initData() {
    // Rebuilds the stored record of each pet in the table. A record starts from the text already
    // stored, then the table's columns and the pictures are written over it, so only keys not set
    // below keep their old values.
    ZelqData* data = ZelqData::getInstance();
    JsonReader* pets = table(&GameConfigs::m_pet);
    const int rows = pets ? pets->getRowCount() : 0;
    const int land = data->getLandPetNo();
    const int water = data->getWaterPetNo();
    Tools* tools = Tools::getInstance();
    for (int i = 0; i < rows; ++i) {
        Json::Value record = safeJson::objectFromText(engine::KeyValueStore::getInstance()->getStringForKey(StoreKey::pet(i)));
        // The first lookup uses the row number plus one as its key; the id found there is the key
        // for all other columns.
        const int id = pets->getIntByIDAndKey(i + 1, "id");
        record["coutId"] = i;
        record["id"] = id;
        record["name"] = pets->getStringByIDAndKey(id, "name");
        // Three loops, since whole numbers, fractions and texts are read with different getters
        // and must keep their types in the JSON.
        for (const char* column : {"chapter", "maxLevel", "conditionId", "distance", "addDistanceLevelUp", "cdtime",
                                   "reduceCdtimeLevelUp"})
            record[column] = pets->getIntByIDAndKey(id, column);
        for (const char* column : {"moneyPlusPer", "moneyPlusAddLevelUp", "scorePlusPer", "scorePlusAddLevelUp"})
            record[column] = pets->getFloatByIDAndKey(id, column);
        for (const char* column : {"desc", "spellDesc", "spell"}) record[column] = pets->getStringByIDAndKey(id, column);
        record["isHave"] = true;
        record["isEquiped"] = id == land || id == water;
        record["addLevelNeedFragment"] = 3;
        record["maxFragmentNum"] = pets->getIntByIDAndKey(id, "needFragment");
        // A level is set only where none is stored or the stored one is an empty text. Without
        // this test, each opening of the dialog would put the pets back to level 1.
        if (!record.isMember("currentLevel") || (record["currentLevel"].isString() && record["currentLevel"].asString().empty()))
            record["currentLevel"] = 1;
        // Id 4 takes row 3; ids such as 0 or 11 take row 10, so the index stays inside the array.
        const RecordPictures& pictures = kRecordPictures[id >= 1 && id <= 10 ? id - 1 : 10];
        record["perpority"] = pictures.perpority;
        record["shuxiniconRes"] = pictures.shuxin;
        record["nameTopRes"] = pictures.nameTop;
        record["iconRes"] = pictures.icon;
        record["imgRes"] = pictures.img;
        record["bgRes"] = pictures.bg;
        record["jianyin"] = pictures.jianyin;
        // Written back under the key it was read from, which is built from the row number starting
        // at 0 and not from the pet's id.
        data->setNativeString(StoreKey::pet(i), tools->JsonToString(record));
    }
    data->setWaterPetNo(PET_TORTOISE);
    data->setLandPetNo(PET_APE);
    data->setShowPetNo(PET_APE);
}

int HomeDialog::shownPet() {
    // 0 stands for no choice yet, and the ape is shown then.
    const int pet = ZelqData::getInstance()->getShowPetNo();
    return pet == 0 ? PET_APE : pet;
}

// ---- Layout ----

void HomeDialog::addUpLayer() {
    engine::Sprite* frame = engine::Sprite::create("ui/public/ui_kuang.png");
    frame->setPosition(engine::Vec2(640, 367));
    m_topLayer->addChild(frame);
    engine::Sprite* title = Tools::spriteOfFrame("ui_wenzi_wodejia.png");
    title->setAnchorPoint(engine::Vec2(0.0f, 1.0f));
    title->setPosition(engine::Vec2(508, 686));
    m_topLayer->addChild(title, 1);
    Button* closeButton = Button::create("ui_gonggong_guanbianniu.png");
    const engine::Size size = closeButton->getContentSize();
    // (1142, 679) is meant as the button's top left corner, while a position refers to its centre.
    // A button of 80 by 80 therefore goes to (1182, 639).
    closeButton->setPosition(engine::Vec2(1142 + size.width / 2, 679 - size.height / 2));
    // The button is our descendant.
    closeButton->setOnClicked([this]() { close(); });
    m_topLayer->addChild(closeButton, 2);
}

void HomeDialog::addBgLayer() {
    engine::NineSliceSprite* ground = slices("ui_gonggong_datankuang_di_9s.png", engine::Size(1088, 610));
    ground->setAnchorPoint(kCentre);
    ground->setPosition(engine::Vec2(640, 360));
    m_bgLayer->addChild(ground, -2);
    m_innerPanel = slices("ui_gonggong_candankuang1_9s.png", engine::Size(763, 499));
    // With the anchor at the bottom left, the panel keeps its corner at (118, 74) when switchBtn
    // gives it a smaller size.
    m_innerPanel->setAnchorPoint(engine::Vec2::ZERO);
    m_innerPanel->setPosition(engine::Vec2(118, 74));
    m_tabLayer->addChild(m_innerPanel, -1);
}

// Makes the nodes of the role side: name, three bars with their labels, cup, role figure and use
// button. The texts set here are placeholders that setData and setcolorLine replace.
void HomeDialog::addRoleInfo() {
    Tools* tools = Tools::getInstance();
    m_nameButton = Button::create("ui_gonggong_mingzidiban.png");
    m_nameButton->setPosition(engine::Vec2(934, 578));
    m_nameLabel = systemLabel("", 28);
    m_nameLabel->setTextColor(engine::Color4B(92, 70, 10, 255));
    m_nameLabel->setPosition(engine::Vec2(m_nameButton->getContentSize().width / 2,
                                          0.52f * m_nameButton->getContentSize().height));
    m_nameButton->addChild(m_nameLabel);
    // The buttons below are our descendants.
    m_nameButton->setOnClicked([this]() { roleNameBtnClickListener(); });
    m_roleLayer->addChild(m_nameButton, 2);
    engine::NineSliceSprite* side = slices("ui_gonggong_candankuang1_9s.png", engine::Size(266, 490));
    side->setAnchorPoint(kBottomCentre);
    side->setPosition(engine::Vec2(929, 80));
    m_roleLayer->addChild(side, -1);
    engine::Sprite* pedestal = engine::Sprite::create("ui/home/ui_gonggong_chongwudiban_2.png");
    pedestal->setAnchorPoint(kBottomCentre);
    pedestal->setPosition(engine::Vec2(929, 70));
    m_roleLayer->addChild(pedestal, -2);

    engine::NineSliceSprite* dataPanel = slices("ui_gonggong_heidi_2.png", engine::Size(372, 110));
    dataPanel->setAnchorPoint(kCentre);
    dataPanel->setPosition(engine::Vec2(929, 470));
    m_roleLayer->addChild(dataPanel);
    engine::Sprite* icons = Tools::spriteOfFrame("ui_gonggong_shuju.png");
    icons->setAnchorPoint(kLeftMiddle);
    icons->setPosition(engine::Vec2(5, 55));
    dataPanel->addChild(icons);
    const float iconsRight = 5 + icons->getContentSize().width;
    // Shares of the icon picture's height, counted from its bottom, so that each bar lines up with
    // its icon. With a picture 100 high the rows sit at 55 - 50 + 85 = 90, 55 and 20.
    const float shares[3] = {0.85f, 0.5f, 0.15f};
    const char* const barFrames[3] = {"ui_gonggong_shujutiao.png", "ui_gonggong_shujutiao_huang.png",
                                      "ui_gonggong_shujutiao_hui.png"};
    for (int row = 0; row < 3; ++row) {
        const float y = 55 - icons->getContentSize().height / 2 + shares[row] * icons->getContentSize().height;
        // Grey, then yellow, then normal on top.
        for (int kind = 2; kind >= 0; --kind) {
            // All three bars of a row start at the same left end. The normal one has order 3,
            // yellow 2 and grey 1, so a longer bar underneath shows only where it sticks out. The
            // width 43 is the one setcolorLine uses for a value of 0.
            m_bars[row][kind] = slices(barFrames[kind], engine::Size(43, 17));
            m_bars[row][kind]->setAnchorPoint(kLeftMiddle);
            m_bars[row][kind]->setPosition(engine::Vec2(iconsRight + 5, y));
            dataPanel->addChild(m_bars[row][kind], 3 - kind);
        }
        m_values[row] = systemLabel("0", 22);
        m_values[row]->setAnchorPoint(kLeftMiddle);
        // The x of both labels is provisional: setcolorLine moves them to follow the end of the
        // normal bar.
        m_values[row]->setPosition(engine::Vec2(iconsRight + 155, y));
        dataPanel->addChild(m_values[row], 5);
        m_gains[row] = systemLabel("", 22);
        m_gains[row]->setAnchorPoint(kLeftMiddle);
        m_gains[row]->setPosition(engine::Vec2(iconsRight + 175, y));
        dataPanel->addChild(m_gains[row], 5);
    }

    engine::NineSliceSprite* cupPanel = slices("ui_gonggong_heidi_2.png", engine::Size(345, 45));
    cupPanel->setAnchorPoint(kCentre);
    cupPanel->setPosition(engine::Vec2(944, 370.5f));
    m_roleLayer->addChild(cupPanel);
    m_cupButton = Button::create("ui_gonggong_jingjijiangbei_newbei.png");
    m_cupButton->setScale(0.5f, true);
    m_cupButton->setPosition(engine::Vec2(15, 22.5f + 3));
    // This dialog is opened as a child of the home screen, while the shop and handbook buttons
    // pass null and get the scene.
    m_cupButton->setOnClicked([this]() { openDialog(20007, -1, this); });
    cupPanel->addChild(m_cupButton, 1);
    engine::Sprite* medal = Tools::spriteOfFrame("ui_gonggong_chengjiuanniu.png");
    medal->setPosition(engine::Vec2(172.5f, 22.5f));
    cupPanel->addChild(medal);
    m_cupLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "x0");
    m_cupLabel->setScale(0.8f);
    m_cupLabel->setAnchorPoint(kLeftMiddle);
    m_cupLabel->setPosition(engine::Vec2(177.5f, 12.5f));
    cupPanel->addChild(m_cupLabel, 1);

    engine::Sprite* stage = Tools::spriteOfFrame("ui_gonggong_renwuchongwutai.png");
    stage->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    stage->setPosition(engine::Vec2(924, 162));
    m_roleLayer->addChild(stage);
    engine::Sprite* shadow = Tools::spriteOfFrame("ui_gonggong_yinzi.png");
    shadow->setScaleX(0.6f);
    shadow->setPosition(engine::Vec2(934, 138));
    m_roleLayer->addChild(shadow);
    int role = ZelqData::getInstance()->getCurrentRole();
    // Keeps the number in the armature's name between 0 and 4; any other stored role falls back to
    // 0.
    if (role < 0 || role > 4) role = 0;
    m_role = ArmaturePlayer::create("zhujue_dongzuo_" + tools->intToString(role));
    m_role->setHeadStr("zhujue_tou_lian");
    m_role->setScale(1.2f);
    m_role->setIdleStr("daiji");
    m_role->idle();
    m_role->playPhizAnimation("daiji", 1, 0);
    m_role->setPosition(engine::Vec2(924, 162 + m_role->getContentSize().height / 2 - 10));
    m_roleLayer->addChild(m_role, 1, 1014);

    m_useButton = Button::create("ui_gonggong_daanniu_lvse.png");
    m_useButton->setScale(0.8f, true);
    m_useButton->setSurfacePng("ui_wenzi_shiyong.png");
    // Half the scaled height is taken off to bring the button's top edge to 131: a height of 100
    // at scale 0.8 gives a centre of 131 - 40 = 91.
    m_useButton->setPosition(engine::Vec2(934, 131 - m_useButton->getContentSize().height * 0.8f / 2));
    m_useButton->setOnClicked([this]() { roleBtnHandler(); });
    m_roleLayer->addChild(m_useButton, 3);
    m_usesPlate = Tools::spriteOfFrame("ui_gonggong_keyaocishu.png");
    m_usesPlate->setAnchorPoint(kLeftMiddle);
    m_usesPlate->setPosition(engine::Vec2(130, 105));
    m_roleLayer->addChild(m_usesPlate, 3);
    m_usesLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "3");
    m_usesLabel->setScale(0.85f);
    m_usesLabel->setPosition(engine::Vec2(155, m_usesPlate->getContentSize().height / 2));
    m_usesPlate->addChild(m_usesLabel);
}

// Makes the nodes of the pet tab with placeholder pictures and texts; changeSelectPetHandler fills
// them. The armature is missing here, since it depends on the chosen pet.
void HomeDialog::addPetInfo() {
    // This sprite is made only to be measured and is never added to a layer. With a height of 100
    // the name plate's centre comes to 565.
    const float plateY = 615 - Tools::spriteOfFrame("ui_gonggong_daanniu_lvse.png")->getContentSize().height / 2;
    engine::Sprite* namePlate = Tools::spriteOfFrame("ui_gonggong_mingzidiban.png");
    namePlate->setPosition(engine::Vec2(940, plateY));
    m_petLayer->addChild(namePlate);
    const engine::Size plate = namePlate->getContentSize();
    m_petName = Tools::spriteOfFrame("ui_wenzi_jianchihu.png");
    m_petName->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    m_petName->setPosition(engine::Vec2(plate.width / 2 + 17, plate.height / 2));
    namePlate->addChild(m_petName);
    m_petProperty = Tools::spriteOfFrame("ui_gonggong_ludichongwutubiao.png");
    // The name is anchored at its right edge, so its left edge has to be worked out to put the
    // icon beside it. With a plate of 300, a name of 80 and an icon of 30 this is 150 + 17 - 80 -
    // 2 - 15 = 70.
    m_petProperty->setPosition(engine::Vec2(plate.width / 2 + 17 - m_petName->getContentSize().width - 2 -
                                                m_petProperty->getContentSize().width / 2,
                                            plate.height / 2));
    namePlate->addChild(m_petProperty);
    engine::NineSliceSprite* levelPlate = slices("ui_gonggong_heidi_2.png", engine::Size(130, 35));
    levelPlate->setAnchorPoint(kLeftMiddle);
    levelPlate->setPosition(engine::Vec2(plate.width / 2 + 2, plate.height / 2));
    namePlate->addChild(levelPlate);
    engine::Sprite* age = Tools::spriteOfFrame("ui_gonggong_chongwu_nianlin.png");
    age->setAnchorPoint(kLeftMiddle);
    age->setPosition(engine::Vec2(5, 17.5f));
    levelPlate->addChild(age);
    m_petLevel = systemLabel("0/5", 24);
    m_petLevel->setPosition(engine::Vec2(65, 17.5f));
    levelPlate->addChild(m_petLevel);
    m_petBackground = engine::Sprite::create("ui/home/ui_gonggong_chongwudiban_2.png");
    m_petBackground->setAnchorPoint(kBottomCentre);
    m_petBackground->setPosition(engine::Vec2(935, 70));
    m_petLayer->addChild(m_petBackground, -2);

    engine::NineSliceSprite* stats = slices("ui_gonggong_heidi_2.png", engine::Size(375, 60));
    stats->setAnchorPoint(kCentre);
    stats->setPosition(engine::Vec2(935, 500));
    m_petLayer->addChild(stats);
    const char* const statPictures[2] = {"ui_gonggong_chongwu_shuju_1.png", "ui_gonggong_chongwu_shuju_2.png"};
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* picture = Tools::spriteOfFrame(statPictures[i]);
        picture->setAnchorPoint(i == 0 ? kLeftMiddle : kCentre);
        picture->setPosition(i == 0 ? engine::Vec2(5, 30) : engine::Vec2(187.5f, 30));
        stats->addChild(picture);
        const engine::Size size = picture->getContentSize();
        for (int j = 0; j < 2; ++j) {
            engine::Label* label = systemLabel("", 20);
            label->setAnchorPoint(kLeftMiddle);
            label->setPosition(engine::Vec2(size.width + 2, (j == 0 ? 0.75f : 0.25f) * size.height));
            if (i == 0 && j == 0) label->setTextColor(engine::Color4B(0, 255, 0, 255));
            picture->addChild(label);
            // The first picture holds labels 0 (upper) and 1 (lower), the second 2 and 3.
            // changeSelectPetHandler relies on this order: two per cents, then seconds, then
            // metres.
            m_petStats[i * 2 + j] = label;
        }
    }

    // Makes one small plate with an icon and a number, and returns the plate and its label. x is
    // the right edge when rightAnchored is set and the left edge otherwise: 908 makes a plate
    // reach from 748 to 908. iconOut is passed only for icons whose picture is changed later.
    auto smallPlate = [this](float x, float y, bool rightAnchored, const char* icon, float textX,
                             engine::Sprite** iconOut) {
        engine::NineSliceSprite* plate = slices("ui_gonggong_heidi_2.png", engine::Size(160, 45));
        plate->setAnchorPoint(rightAnchored ? engine::Vec2(1.0f, 0.5f) : kLeftMiddle);
        plate->setPosition(engine::Vec2(x, y));
        m_petLayer->addChild(plate);
        engine::Sprite* picture = Tools::spriteOfFrame(icon);
        picture->setPosition(engine::Vec2(10 + picture->getContentSize().width / 2, 22.5f));
        plate->addChild(picture);
        if (iconOut) *iconOut = picture;
        engine::Label* text = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "0");
        text->setAnchorPoint(kLeftMiddle);
        text->setPosition(engine::Vec2(textX, 22.5f));
        plate->addChild(text);
        return std::make_pair(static_cast<engine::Node*>(plate), text);
    };
    m_boneLabel = smallPlate(908, 440, true, "ui_gonggong_gutou.png", 45, nullptr).second;
    m_priceLabel = smallPlate(908, 383, true, "ui_gonggong_youxiing_jinbi.png", 50, &m_priceIcon).second;
    auto fragments = smallPlate(965, 440, false, "ui_gonggong_chongwusuipian_maoniu.png", 55, &m_fragmentPicture);
    m_fragmentPlate = fragments.first;
    m_fragmentLabel = fragments.second;

    m_petStand = Tools::spriteOfFrame("ui_gonggong_zhanshitai.png");
    m_petStand->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    m_petStand->setPosition(engine::Vec2(930, 120));
    engine::Sprite* shadow = Tools::spriteOfFrame("ui_gonggong_yinzi.png");
    shadow->setScale(1.5f);
    shadow->setPosition(engine::Vec2(190, 53));
    m_petStand->addChild(shadow);
    // The stand, the button and both effects lie on the top layer, so hiding the pet layer does
    // not hide them and switchBtn has to switch the stand and the button itself. Their orders
    // leave 998 for the armature: stand 995, falling effect 997, armature 998, rising effect 999,
    // button 1001.
    m_topLayer->addChild(m_petStand, 995);
    m_petButton = Button::create("ui_gonggong_daanniu_lvse.png");
    m_petButton->setScale(0.8f, true);
    m_petButton->setSurfacePng("ui_wenzi_weiyang.png");
    m_petButton->setPosition(engine::Vec2(940, 92));
    // The buttons are our descendants.
    m_petButton->setOnClicked([this]() { petUpLevelHandler(); });
    m_topLayer->addChild(m_petButton, 1001);
    m_levelUpFall = Tools::spriteOfFrame("petDownEf0.png");
    // The extra reference keeps the sprite valid after onExit, where the content is emptied but
    // this pointer is not cleared.
    m_levelUpFall->retain();
    m_levelUpFall->setPosition(engine::Vec2(940, 106));
    m_levelUpFall->setVisible(false);
    m_topLayer->addChild(m_levelUpFall, 997);
    m_levelUpRise = Tools::spriteOfFrame("petUpEf0.png");
    m_levelUpRise->retain();
    m_levelUpRise->setPosition(engine::Vec2(940, 272));
    m_levelUpRise->setVisible(false);
    m_topLayer->addChild(m_levelUpRise, 999);
    m_levelUpFallAnimation = Tools::animationOfFrames("petDownEf%d.png", 0, 9, 0.1f);
    // No node owns an animation between two plays, so the dialog holds it for the next level-up.
    m_levelUpFallAnimation->retain();
    m_levelUpRiseAnimation = Tools::animationOfFrames("petUpEf%d.png", 0, 9, 0.1f);
    m_levelUpRiseAnimation->retain();
    m_handbookButton = Button::create("ui_gonggong_chongwutujiantubiao.png");
    const engine::Size book = m_handbookButton->getContentSize();
    m_handbookButton->setPosition(engine::Vec2(658 + book.width / 2, 615 - book.height / 2));
    m_handbookButton->setOnClicked([]() { openDialog(40002, -1, nullptr); });
    m_petLayer->addChild(m_handbookButton, 2);
    // Hidden until switchBtn is called with tab 1.
    m_petLayer->setVisible(false);
}

void HomeDialog::addProInfo() {
    engine::Sprite* available = Tools::spriteOfFrame("ui_gonggong_dangqiankeyong.png");
    available->setAnchorPoint(kLeftMiddle);
    available->setPosition(engine::Vec2(126, 500));
    m_propsLayer->addChild(available);
    engine::Sprite* point = Tools::spriteOfFrame("ui_gonggong_kejidian.png");
    point->setScale(0.4f);
    point->setAnchorPoint(kLeftMiddle);
    // Positions of a child count from its parent's lower left corner. The parent's left edge is at
    // 126, so this puts the icon at 185 on the layer.
    point->setPosition(engine::Vec2(185 - 126, available->getContentSize().height / 2));
    available->addChild(point);
    m_techPointLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "0");
    m_techPointLabel->setScale(0.9f);
    m_techPointLabel->setAnchorPoint(kLeftMiddle);
    m_techPointLabel->setPosition(engine::Vec2(387, 500));
    m_propsLayer->addChild(m_techPointLabel);
    // Gets no position here: setData places it behind the points number, whose width changes with
    // its digits.
    m_explainButton = Button::create("ui_gonggong_zuixiaoanniu_huangse.png");
    m_explainButton->setSurfacePng("ui_gonggong_wenhaotubiao.png");
    // The buttons are our descendants.
    m_explainButton->setOnClicked([this]() { showTechExplain(); });
    m_propsLayer->addChild(m_explainButton, 1);
    m_buyButton = Button::create("ui_gonggong_daanniu_lvse.png");
    m_buyButton->setScale(0.8f, true);
    m_buyButton->setSurfacePng("ui_wenzi_goumaidaoju.png");
    m_buyButton->setPosition(engine::Vec2(934, 131 - m_buyButton->getContentSize().height * 0.8f / 2));
    m_buyButton->setOnClicked([]() { openDialog(30003, 1, nullptr); });
    m_propsLayer->addChild(m_buyButton, 1);
}

void HomeDialog::addLeftTabLayer() {
    // Frees the earlier set if this method runs again; without it the extra reference would never
    // be given back.
    if (m_tabs) m_tabs->release();
    m_tabs = ZelqTab::create();
    m_tabs->retain();
    const char* const faces[3][2] = {{"ui_wenzi_juese.png", "ui_wenzi_juese_dianjixiaoguo.png"},
                                     {"ui_wenzi_chongwu.png", "ui_wenzi_chongwu_dianjixiaoguo.png"},
                                     {"ui_wenzi_daojukeji.png", "ui_wenzi_daojukeji_dianjixiaoguo.png"}};
    // Top left corners of the tabs. A tab of 150 by 60 at corner (146, 601) gets its centre at
    // (221, 571).
    const engine::Vec2 corners[3] = {{146, 601}, {308, 604}, {474, 604}};
    for (int i = 0; i < 3; ++i) {
        Button* tab = Button::create("ui_gonggong_caidananniu_zhengchang.png", "ui_gonggong_caidananniu_anxia.png",
                                     faces[i][0], faces[i][1]);
        const engine::Size size = tab->getContentSize();
        tab->setPosition(engine::Vec2(corners[i].x + size.width / 2, corners[i].y - size.height / 2));
        m_tabLayer->addChild(tab, 1);
        // The order of adding has to match the numbers switchBtn tests: 0 role, 1 pets, 2 props.
        m_tabs->addButton(tab);
    }
    m_tabs->onTabEvent(this, &HomeDialog::switchBtn);
}

void HomeDialog::initRoleList() {
    // The list does not own its data object, so the dialog holds one reference to it and gives it
    // back here or in the destructor. The pet and props lists follow the same pattern.
    if (m_medicineData) m_medicineData->release();
    m_medicineData = homeBuyDrugTableData::create();
    m_medicineData->retain();
    m_medicineList = m_medicineData->addHorizontalList(m_roleLayer, engine::Vec2(130, 71));
}

void HomeDialog::initPetList() {
    if (m_petData) m_petData->release();
    m_petData = HomePetTableData::create();
    m_petData->retain();
    m_petList = m_petData->addHorizontalList(m_petLayer, engine::Vec2(130, 85));
}

void HomeDialog::initProsList() {
    if (m_techData) m_techData->release();
    m_techData = HomeProsTableData::create();
    m_techData->retain();
    m_techList = m_techData->addHorizontalList(m_propsLayer, engine::Vec2(128, 85));
}

// ---- Role and props ----

std::string HomeDialog::getCupIconRes(int cup) {
    // Tested from the highest limit down, and each limit belongs to its own cup: 2000 gives the
    // third best of the names from the bottom's fourth step up, while 1999 still gives the one for
    // 1400. Anything below 300, negative counts included, gets the last picture.
    if (cup >= 3200) return "ui_gonggong_jingjijiangbei_zuanshibei.png";
    if (cup >= 2000) return "ui_gonggong_jingjijiangbei_shuijingbei.png";
    if (cup >= 1400) return "ui_gonggong_jingjijiangbei_jinbei.png";
    if (cup >= 800) return "ui_gonggong_jingjijiangbei_yinbei.png";
    if (cup >= 300) return "ui_gonggong_jingjijiangbei_tongbei.png";
    return "ui_gonggong_jingjijiangbei_newbei.png";
}

// Redraws the role and props figures from the profile, then goes on to the bars and the pet tab,
// so a single notification brings the whole screen up to date. The sender is not used.
void HomeDialog::setData(engine::Ref*) {
    // A refresh before the delayed build has nothing to draw on.
    if (!m_built) return;
    GameUserData* user = profile();
    if (!user) return;
    Tools* tools = Tools::getInstance();
    ZelqData* data = ZelqData::getInstance();
    m_nameLabel->setString(user->m_roleName);
    // A refresh puts the role's name back even if the uid was showing, and the flag has to follow
    // so that the next click shows the uid.
    m_showingName = true;
    m_values[0]->setString(tools->intToString(user->m_age));
    m_values[1]->setString(tools->intToString(bonusOf(user->m_age, "scorePlusPer")) + "%");
    m_values[2]->setString(tools->intToString(bonusOf(user->m_age, "moneyPlusPer")) + "%");
    m_cupLabel->setString("x" + tools->intToString(user->m_cup));
    m_cupButton->setSpriteFrame(getCupIconRes(user->m_cup));
    // Uses the same test as drink: with at least one in stock the button reads as use, otherwise
    // as buy, and pressing it then opens the shop.
    const bool stocked = user->m_props && user->m_props->getNumById(data->getHomeSelMedId()) >= 1;
    m_useButton->setSurfacePng(stocked ? "ui_wenzi_shiyong.png" : "ui_wenzi_goumaidaoju.png");
    m_techPointLabel->setString(tools->intToString(user->m_techPoint));
    // The content size is that of the unscaled label, so the label's scale of 0.9 is applied here.
    // From x 387 a width of 40 ends at 387 + 36 = 423, and the button starts there.
    const float countRight = m_techPointLabel->getPositionX() + m_techPointLabel->getContentSize().width * 0.9f;
    m_explainButton->setPosition(engine::Vec2(countRight + m_explainButton->getContentSize().width / 2, 500));
    // Shows the uses left today. drink raises the stored count before it posts "41002", so the
    // number is already lower by one when this runs.
    m_usesLabel->setString(tools->intToString(
        DAILY_MEDICINES - data->getNativeInteger(StoreKey::USE_MED_COUNT, StoreKey::DEFAULT_USE_MED_COUNT)));
    setcolorLine();
    changeSelectPetHandler(nullptr);
}

// Draws the three bars, for age, score bonus and money bonus, and previews on them what the
// selected medicine would change.
void HomeDialog::setcolorLine() {
    if (!m_built) return;
    GameUserData* user = profile();
    JsonReader* props = table(&GameConfigs::m_props);
    if (!user) return;
    const int a = user->m_age;
    const int add = props ? props->getIntByIDAndKey(ZelqData::getInstance()->getHomeSelMedId(), "addAge") : 0;
    // Keeps the previewed age within 0 to 60, the range of the age bar: at 58 a medicine of +5 is
    // previewed at 60, and the bonuses are read for that age too.
    const int p = std::max(0, std::min(60, a + add));
    const int before[3] = {a, bonusOf(a, "scorePlusPer"), bonusOf(a, "moneyPlusPer")};
    const int after[3] = {p, bonusOf(p, "scorePlusPer"), bonusOf(p, "moneyPlusPer")};
    const float full[3] = {60.0f, 100.0f, 100.0f};
    // 43 is the width for 0, and a full value adds 120.4. Age 30 of 60 and a bonus of 50 of 100
    // both give 43 + 60.2 = 103.2.
    auto width = [&full](int row, int v) { return 43.0f + v * 120.4f / full[row]; };
    // The props tab shares the role layer but has no medicine to preview, so only the present
    // values are drawn there.
    const bool preview = m_currentTab != 2;
    for (int row = 0; row < 3; ++row) {
        engine::NineSliceSprite** bar = m_bars[row];
        const bool gain = after[row] > before[row];
        // The age row shows the medicine's own addAge, the other rows the difference between the
        // two bonuses.
        const int delta = row == 0 ? add : after[row] - before[row];
        const std::string unit = row == 0 ? "" : "%";
        if (!preview) {
            bar[0]->setPreferredSize(engine::Size(width(row, before[row]), 17));
            bar[1]->setVisible(false);
            bar[2]->setVisible(false);
        } else if (gain) {
            // The normal bar keeps the present value, and the yellow one below it reaches on to
            // the new value. From age 30 to 36 the widths are 103.2 and about 115.2, so a yellow
            // end of 12 is seen.
            bar[0]->setPreferredSize(engine::Size(width(row, before[row]), 17));
            bar[1]->setPreferredSize(engine::Size(width(row, after[row]), 17));
            bar[1]->setVisible(true);
            bar[2]->setVisible(false);
            m_gains[row]->setString("+" + std::to_string(delta) + unit);
            m_gains[row]->setTextColor(engine::Color4B(255, 255, 0, 255));
        } else {
            // Here the roles are swapped: the normal bar shrinks to the new value and the grey one
            // shows what would be lost. An unchanged value also comes here, and with equal widths
            // no grey is visible.
            bar[0]->setPreferredSize(engine::Size(width(row, after[row]), 17));
            bar[2]->setPreferredSize(engine::Size(width(row, before[row]), 17));
            bar[1]->setVisible(false);
            bar[2]->setVisible(true);
            m_gains[row]->setString(std::to_string(delta) + unit);
            m_gains[row]->setTextColor(engine::Color4B(255, 0, 0, 255));
        }
        // Has to be read after the bar has got its new size, so that the labels stand right behind
        // its end.
        const float barRight = bar[0]->getPositionX() + bar[0]->getContentSize().width;
        m_values[row]->setPositionX(barRight + 20);
        m_gains[row]->setPositionX(barRight + 65);
        // At 60 and above there is no further age to preview, so the gains are hidden.
        m_gains[row]->setVisible(preview && a <= 59);
    }
}

void HomeDialog::switchBtn(int tab) {
    // Stored first, because setcolorLine and changeSelectPetHandler both decide by m_currentTab
    // what to draw.
    m_currentTab = tab;
    setcolorLine();
    if (!m_built) return;
    m_innerPanel->setPreferredSize(engine::Size(585, 490));
    if (tab < 0 || tab > 2) return;
    // The role layer serves two tabs. Its parts that belong to the role tab alone, such as the
    // medicine list, the use button and the uses plate, are therefore switched one by one below.
    m_roleLayer->setVisible(tab == 0 || tab == 2);
    m_petLayer->setVisible(tab == 1);
    m_propsLayer->setVisible(tab == 2);
    if (m_medicineList) m_medicineList->setVisible(tab == 0);
    if (m_petList) m_petList->setVisible(tab == 1);
    if (m_techList) m_techList->setVisible(tab == 2);
    m_useButton->setVisible(tab == 0);
    // The use and buy buttons lie in the same place, so the hidden one is also disabled and cannot
    // take the other's touches.
    m_useButton->setEnabled(tab == 0);
    m_buyButton->setVisible(tab == 2);
    m_buyButton->setEnabled(tab == 2);
    m_usesPlate->setVisible(tab == 0);
    // The armature, the stand and the pet button are children of the top layer and do not follow
    // the pet layer's visibility.
    if (m_petArmature) m_petArmature->setVisible(tab == 1);
    m_petStand->setVisible(tab == 1);
    m_petButton->setVisible(tab == 1);
    m_petButton->setEnabled(tab == 1);
    m_handbookButton->setEnabled(tab == 1);
    m_cupButton->setEnabled(tab != 1);
    m_explainButton->setEnabled(tab == 2);
    // Refreshes on other tabs skip the pet details, so they are brought up to date when the pet
    // tab opens. For tabs 0 and 2 the call returns at once.
    changeSelectPetHandler(nullptr);
}

void HomeDialog::roleBtnHandler() {
    // drink has already shown the shop or a tip when it answers false. On success it has also
    // posted the notifications, so only the effect is left to do here.
    if (!HomeBuyDrugTableCell::drink(ZelqData::getInstance()->getHomeSelMedId())) return;
    showPetLvUpEf(false);
}

void HomeDialog::roleNameBtnClickListener() {
    GameUserData* user = profile();
    if (!user || !m_nameLabel) return;
    // Each click swaps the name and the uid; m_showingName says which of them is on the label now.
    m_nameLabel->setString(m_showingName ? "uid:" + user->m_uid : user->m_roleName);
    m_showingName = !m_showingName;
}

void HomeDialog::showTechExplain() { openDialog(40009, -1, nullptr); }

void HomeDialog::goShop() { openDialog(30003, -1, nullptr); }

void HomeDialog::close() {
    // The opener's callback may release the dialog, and hide still has to run on a living object.
    engine::RefPtr<HomeDialog> keep(this);
    if (m_data) m_data->m_callBack1.call();
    hide();
}

void HomeDialog::fastBuyDrug0() {
    // Shows a hint with one button that leads to goShop. The box is created and configured
    // directly, and the record is handed to its own show at the end.
    CommonDialog* box = CommonDialog::create();
    if (!box) return;
    box->setBGContentSize(engine::Size(670, 330));
    box->setContentColor(engine::Color3B(75, 54, 9));
    box->setContentPos(engine::Vec2(380, 93));
    box->setContent(ZelqData::getInstance()->getLanguageText("homenodrughint"));
    box->setButtonColorAndText(CommonDialog::COLOR_GREEN,
                               engine::Sprite::createWithSpriteFrameName("ui_wenzi_qianwangshangcheng.png"),
                               CommonDialog::POS_OK, true);
    box->setOKCallBack(&HomeDialog::goShop, this);
    EventData* record = EventData::create();
    record->m_dialogId = 20006;
    record->m_showType = 1;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    box->show(record);
}

void HomeDialog::fastBuyDrug1() { fastBuyDrug0(); }

void HomeDialog::roleListCallBack(int id, int gold) {
    GameUserData* user = profile();
    // Without achievements the gold is not given either, so a reward is never paid without being
    // marked.
    if (!user || !user->m_achievements) return;
    // The state is changed and the gold added before "41002" goes out, so the redraw that follows
    // reads both.
    user->m_achievements->updateAchieve(id, 2);
    user->addGold(gold, ZelqData::formatText("cheng jiu %d", {id}));
    engine::NotificationCenter::getInstance()->postNotification("41002", nullptr);
}

// Only arms the renaming; nothing is sent until updataNametoServer runs.
void HomeDialog::changeNameClick() { m_renameArmed = true; }

void HomeDialog::updataNametoServer() {
    // The flag lets one request through for each changeNameClick; repeated calls without a new
    // click do nothing.
    if (!m_renameArmed || !m_nameLabel) return;
    m_renameArmed = false;
    EventData* record = EventData::create();
    record->m_text = m_nameLabel->getString();
    engine::NotificationCenter::getInstance()->postNotification("1006", record);
}

// ---- Pet tab ----

void HomeDialog::changeSelectPetHandler(engine::Ref*) {
    // Redraws the pet tab for the shown pet. While another tab is open it returns here, and
    // switchBtn calls it again when the pet tab is chosen.
    if (!m_built || m_currentTab != 1) return;
    GameUserData* user = profile();
    if (!user || !user->m_pets) return;
    const int pet = shownPet();
    PetModel model(pet);
    const int level = model.getCurrentLevel(pet);
    const PetStep step = petStep(pet, level);
    // Without a store of pieces this is -1, which is below a cost of 0 as well, so the button
    // stays off. petUpLevelHandler also refuses to work without that store.
    const int fragments = user->m_pieces ? user->m_pieces->getPieceById(pet) : -1;
    // A pet the player does not own is not levelled here: that would add it to the store.
    const bool owned = user->m_pets->checkIdIsExit(pet);
    // All conditions must hold together: the pet is owned, below its highest level, and bones,
    // gold, diamonds and fragments each cover their cost. A count equal to the cost is enough.
    const bool ready = owned && level < step.max && user->m_bone >= step.bones && user->m_gold >= step.gold &&
                       user->m_diamond >= step.diamonds && fragments >= step.fragments;
    m_petButton->setSpriteFrame(ready ? "ui_gonggong_daanniu_lvse.png" : "ui_gonggong_daanniu_huise.png");
    m_petButton->setEnabled(ready);
    Tools* tools = Tools::getInstance();
    m_petStats[0]->setString(tools->intToString(model.getPointPlus(pet, level)) + "%");
    m_petStats[1]->setString(tools->intToString(model.getMoneyPlus(pet, level)) + "%");
    m_petStats[2]->setString(tools->intToString(static_cast<int>(model.getCdTime(pet, level))) + "s");
    m_petStats[3]->setString(tools->intToString(model.getDistance(pet, level)) + "m");
    m_petName->setSpriteFrame(model.getNameImgRes(pet));
    m_petProperty->setSpriteFrame(model.getPropertityImgRes(pet));
    m_petBackground->setTexture(model.getPetBgBigRes(pet));
    m_petLevel->setString(tools->intToString(level) + "/" + tools->intToString(step.max));
    m_boneLabel->setString(tools->intToString(step.bones) + "/" + tools->intToString(user->m_bone));
    // The -1 for a missing store is shown as 0.
    m_fragmentLabel->setString(tools->intToString(step.fragments) + "/" + tools->intToString(std::max(0, fragments)));
    const std::string fragmentPicture = model.getFragmentRes(pet);
    // A pet without a fragment picture gets no fragment plate; the frame is set only when there is
    // a name for it.
    m_fragmentPlate->setVisible(!fragmentPicture.empty());
    if (!fragmentPicture.empty()) m_fragmentPicture->setSpriteFrame(fragmentPicture);
    const bool diamonds = step.moneyType != 0;
    m_priceIcon->setSpriteFrame(diamonds ? "ui_gonggong_zuanshi.png" : "ui_gonggong_youxiing_jinbi.png");
    m_priceLabel->setString(tools->intToString(diamonds ? step.diamonds : step.gold));

    // Each refresh makes a new armature, so the old one has to leave the layer first or the two
    // would stand on top of each other.
    if (m_petArmature) m_petArmature->removeFromParentAndCleanup(true);
    PetData* catalogue = PetData::getInstance();
    // Ids outside 1 to 10 are looked up as "tiger", so the index never leaves the array.
    const PetData::BuildInfo info = catalogue->retrieveBuildInfo(pet >= 1 && pet <= 10 ? kPetKinds[pet - 1] : "tiger");
    PetAnimationData* names = catalogue->getPetAnimationData();
    // The armature is our descendant.
    m_petArmature = ArmaturePlayer::create(info.m_artName, [this](engine::Ref* event) { playCallBack(event); });
    m_petArmature->setAnchorPoint(kBottomCentre);
    // A default place; resetPlayPosition replaces it for the kinds it lists.
    m_petArmature->setPosition(engine::Vec2(920, 100));
    m_showcase.start(m_petArmature, names ? names->m_idleB : "", names ? names->m_idleA : "");
    m_topLayer->addChild(m_petArmature, 998);
    resetPlayPosition(info.m_petKindId);
}

void HomeDialog::resetPlayPosition(int kindId) {
    for (const Place& place : kPlaces) {
        if (place.kindId != kindId) continue;
        // A listed scale of 0 leaves the armature's scale alone: kind 10086 only moves to (910,
        // 90), while 10087 is scaled to 1.2 and moved to (920, 150). A kind that is not listed
        // keeps its default place.
        if (place.scale > 0) m_petArmature->setScale(place.scale);
        m_petArmature->setPosition(place.at);
    }
}

// Passes the member and not a captured pointer, so the showcase gets the armature that is current
// when the event arrives.
void HomeDialog::playCallBack(engine::Ref* event) { m_showcase.onEvent(m_petArmature, event); }

void HomeDialog::PetListDataChangeHandler(engine::Ref*) {
    if (!m_built) return;
    // The list goes before its data is released, because it does not own that data and must not
    // outlive it on the layer.
    if (m_petList) m_petList->removeFromParentAndCleanup(true);
    if (m_petData) m_petData->release();
    m_petData = HomePetTableData::create();
    m_petData->retain();
    m_petList = m_petData->addHorizontalList(m_petLayer, engine::Vec2(150, 85));
}

void HomeDialog::petUpLevelHandler() {
    // Raises the shown pet by one level. Every test that can refuse comes before the first
    // payment, so a refused press takes nothing; only the currency named by the money type is
    // tested and charged.
    GameUserData* user = profile();
    ZelqData* data = ZelqData::getInstance();
    Tools* tools = Tools::getInstance();
    if (!user || !user->m_pets || !user->m_pieces) return;
    const int pet = shownPet();
    const int level = user->m_pets->getLVById(pet);
    // Not owned (-1): levelling would add the pet to the store.
    if (level < 0) return;
    const PetStep step = petStep(pet, level);
    if (level >= step.max) return;
    const int fragments = user->m_pieces->getPieceById(pet);
    // Bones and fragments share one tip, whichever of the two is short.
    if (user->m_bone < step.bones || fragments < step.fragments) {
        data->showUITips(data->getLanguageText("lackbone"), ZelqData::TIP_TEXT, 0);
        tools->playEffect("sound/62.ogg", false, 0.8f);
        return;
    }
    // 0 means gold, any other value diamonds.
    if (step.moneyType != 0) {
        if (user->m_diamond < step.diamonds) {
            data->showUITips("ui_gonggong_fuchuang_zuanshibuzu.png", ZelqData::TIP_PICTURE, 0);
            tools->playEffect("sound/62.ogg", false, 0.8f);
            return;
        }
        user->addDiamond(-step.diamonds, "Home_Pet_Level_Up", "Home_Pet_Level_Up", pet, 1);
    } else {
        if (user->m_gold < step.gold) {
            data->showUITips("ui_gonggong_fuchuang_jinbibuzu.png", ZelqData::TIP_PICTURE, 0);
            tools->playEffect("sound/62.ogg", false, 0.8f);
            return;
        }
        user->addGold(-step.gold, "Home Pet Up Level");
    }
    // updatePiece gets the new total, not the change: 7 held and a cost of 3 store 4. setBone
    // works the same way below, while addGold and addDiamond get a negative change.
    if (step.fragments > 0) user->m_pieces->updatePiece(pet, fragments - step.fragments);
    // The bones are stored with the profile at once, like every other change.
    user->setBone(user->m_bone - step.bones);
    user->m_pets->updatePets(pet, level + 1);
    tools->playEffect("sound/26.ogg", false, 0.8f);
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    // Sent after the profile is complete, because changeSelectPetHandler listens to "41004" and
    // reads the new level, the next costs and the remaining stock.
    centre->postNotification("41003", nullptr);
    centre->postNotification("41004", nullptr);
    showPetLvUpEf(true);
}

void HomeDialog::showPetLvUpEf(bool onPet) {
    // The effects exist only once build has run.
    if (!m_levelUpRise || !m_levelUpFall) return;
    if (onPet) {
        // The same two sprites serve the pet and the role, so their place is set on every call and
        // not just when it changes.
        m_levelUpFall->setPosition(engine::Vec2(934, 106));
        m_levelUpRise->setPosition(engine::Vec2(934, 272));
    } else {
        // After a medicine both play over the role.
        m_levelUpFall->setPosition(engine::Vec2(924, 160));
        m_levelUpRise->setPosition(engine::Vec2(924, 300));
    }
    Tools::playOnceThenHide(m_levelUpRise, m_levelUpRiseAnimation);
    Tools::playOnceThenHide(m_levelUpFall, m_levelUpFallAnimation);
}
