/*
 * Holds data the whole process shares, such as the local key-value store, the language texts, the
 * player's profile and the level tables, together with the tips and payment boxes shown to the
 * player. getInstance() builds the one object and initData() fills it. The setNative methods write
 * to the store and flush at once; getCurrentRole() and getCurrentPet() read it back. Texts pass
 * from getLanguageText() into the boxes, and those on the current scene go through openPayBox(),
 * which configures a box before showing it. sysUpdate() has to be called steadily, since it counts
 * calls to move the server time.
 */
#include "Base/ZelqData.h"

#include <algorithm>
#include <climits>

#include "Base/CommonDialog.h"
#include "Base/ConfigTableName.h"
#include "Base/GameConfigs.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/base/Utf8.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"

namespace {

// Rising limits that getLevelByExp() scans from the front, so the order matters. With -1 as the
// first entry, an exp of 0 passes index 0 and lands on index 1.
const int kExpTable[ZelqData::EXP_TABLE_SIZE] = {
    -1,     400,    800,    1400,   2000,   2800,   3600,   4400,   5400,   6400,   7600,   8700,   9800,
    11000,  12300,  13600,  15000,  16400,  17800,  19300,  20800,  22400,  24000,  25600,  27200,  28900,
    30500,  32200,  33900,  36300,  38800,  41600,  44700,  48000,  51400,  55000,  58600,  62400,  66200,
    70200,  74300,  78500,  82800,  87100,  91700,  96300,  101000, 105800, 110700, 115800, 120900, 126100,
    131500, 137000, 142500, 148200, 154000, 159900, 165900, 172000, 494400};

// Indexed by the role id 0 to 4; getAnimationPreFix() has the same bounds written out, so both
// change together.
const char* const kAnimationPrefixes[] = {"child_", "old_", "girl_", "nan_", "nv_"};

const int kTipZOrder = 10000;
const engine::Vec2 kScreenCentre(640, 360);
const char* const kTipPlate = "ui_gonggong_fuchuangdiban.png";
const char* const kTipPlate2 = "ui_gonggong_fuchuangdiban-2.png";

// openPayBox() uses this id, while showTiliShortBox() writes 20006 out itself; a change has to
// reach both.
const int kPayDialogId = 20006;
const engine::Size kPayBoxSize(670, 330);
const char* const kDefaultPayKey = "erciqueren";

engine::KeyValueStore* store() { return engine::KeyValueStore::getInstance(); }

// A sprite of a frame; an empty sprite when the frame is missing, so a tip still runs its course.
engine::Sprite* frameOrEmpty(const std::string& frame) {
    engine::Sprite* sprite = frame.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(frame);
    return sprite ? sprite : engine::Sprite::create();
}

// Rendering of one format directive: flags, width and the argument's text.
std::string pad(std::string text, bool leftAlign, bool zeroPad, size_t width) {
    if (text.size() >= width) return text;
    const size_t fill = width - text.size();
    if (leftAlign) return text + std::string(fill, ' ');
    if (zeroPad) {
        // Zeros go after the sign: "-5" with width 4 becomes "-005".
        const size_t signAt = (!text.empty() && (text[0] == '-' || text[0] == '+')) ? 1 : 0;
        return text.substr(0, signAt) + std::string(fill, '0') + text.substr(signAt);
    }
    return std::string(fill, ' ') + text;
}

// The longest prefix of the text that is at most maxBytes long and ends on a character boundary.
std::string cutToBytes(const std::string& text, size_t maxBytes) {
    if (maxBytes == 0 || text.size() <= maxBytes) return text;
    // text[end] is the first byte left out. With two characters of three bytes each and a limit of
    // 4, end steps from 4 to 3 and the first character stays whole.
    size_t end = maxBytes;
    // Step back over continuation bytes so no character is split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace

int ZelqData::m_time = 0;

ZelqData* ZelqData::getInstance() {
    // Lives as long as the process. Published before initData, so the profile it creates may
    // reach the blackboard.
    static ZelqData* instance = nullptr;
    if (!instance) {
        instance = new ZelqData();
        instance->initData();
    }
    return instance;
}

ZelqData::ZelqData() : m_expTable(kExpTable, kExpTable + EXP_TABLE_SIZE) {}

ZelqData::~ZelqData() {
    if (m_ageTable) m_ageTable->release();
    if (m_gameConfigs) m_gameConfigs->release();
    if (m_userData) m_userData->release();
}

void ZelqData::initData() {
    m_language.init("language/language.txt");
    m_mapConfig.init("config/mapTestCfg.txt");
    m_gameConfigs = new GameConfigs();
    // Created after the texts, the map table and m_gameConfigs, so code its constructor calls
    // finds these in place; m_userData itself is not assigned until the constructor returns.
    m_userData = new GameUserData();
    engine::FileUtils* files = engine::FileUtils::getInstance();
    files->createDirectory(files->getWritablePath() + "head/");
    m_playerReviveCount = 0;
}

// ---- key-value store ----

void ZelqData::setNativeString(const std::string& key, const std::string& text) {
    store()->setStringForKey(key, text);
    store()->flush();
}

// Flushes on each call, so frequent callers pay for it each time: ZelqCountDown stores its
// remaining seconds through here on every tick unless that is turned off.
void ZelqData::setNativeInteger(const std::string& key, int value) {
    store()->setIntegerForKey(key, value);
    store()->flush();
}

void ZelqData::setNativeBool(const std::string& key, bool value) {
    store()->setBoolForKey(key, value);
    store()->flush();
}

void ZelqData::setNativeFolat(const std::string& key, float value) {
    store()->setFloatForKey(key, value);
    store()->flush();
}

int ZelqData::getNativeInteger(const std::string& key, int defaultValue) {
    return store()->getIntegerForKey(key, defaultValue);
}

bool ZelqData::getNativeBool(const std::string& key, bool defaultValue) {
    return store()->getBoolForKey(key, defaultValue);
}

int ZelqData::getCurrentRole() {
    // The store is the source and m_currentRole a copy refreshed on each call, so a value written
    // under the key elsewhere is picked up too.
    m_currentRole = getNativeInteger(StoreKey::CURRENT_ROLE_ID, StoreKey::DEFAULT_CURRENT_ROLE_ID);
    return m_currentRole;
}

void ZelqData::setCurrentRole(int index) {
    m_currentRole = index;
    setNativeInteger(StoreKey::CURRENT_ROLE_ID, index);
}

int ZelqData::getCurrentPet() {
    m_currentPet = getNativeInteger(StoreKey::CURRENT_PET_ID, StoreKey::DEFAULT_CURRENT_PET_ID);
    return m_currentPet;
}

void ZelqData::setCurrentPet(int id) {
    m_currentPet = id;
    setNativeInteger(StoreKey::CURRENT_PET_ID, id);
}

int ZelqData::getNativeHP() { return getNativeInteger(StoreKey::HP_VALUE, 0); }

int ZelqData::getNativeReviveCount() { return getNativeInteger(StoreKey::REVIVE_COUNT, 0); }

bool ZelqData::getIsBigGiftHave(int n) {
    const std::string key = StoreKey::bigGift(n);
    if (key.empty()) return true;
    return getNativeInteger(key, StoreKey::DEFAULT_BIG_GIFT_KEY) != 0;
}

int ZelqData::getIndexByTrackId(int id) {
    // Parses the stored list anew on each call and returns the position of the entry whose "Level"
    // equals the id. A result of 0 stands for the first entry as well as for no match or no list.
    const Json::Value list = Tools::getInstance()->stringToJson(store()->getStringForKey(StoreKey::ZELQDATA_PETCONFIG_KEY),
                                                               StoreKey::ZELQDATA_PETCONFIG_KEY);
    if (!list.isArray()) return 0;
    for (Json::ArrayIndex i = 0; i < list.size(); ++i) {
        // Entries that are no objects yield the shared null value, which fails both tests below.
        // "Level" may be a number or its decimal text, so 7 and "7" both match id 7.
        const Json::Value& level = list[i].isObject() ? list[i]["Level"] : Json::Value::nullSingleton();
        if (level.isIntegral() && level.asLargestInt() == id) return static_cast<int>(i);
        if (level.isString() && level.asString() == std::to_string(id)) return static_cast<int>(i);
    }
    return 0;
}

int ZelqData::getIndexByTypeName(const Json::Value& array, const std::string& type) {
    if (!array.isArray()) return 0;
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) {
        const Json::Value& value = array[i].isObject() ? array[i]["type"] : Json::Value::nullSingleton();
        if (value.isString() && value.asString() == type) return static_cast<int>(i);
    }
    return 0;
}

// ---- texts ----

std::string ZelqData::getLanguageText(const std::string& id) {
    if (!m_language.isObject()) return "";
    // The cast picks the const operator[], which gives a null value for an unknown id; the
    // non-const one would add an empty entry to m_language.
    const Json::Value& text = static_cast<const Json::Value&>(m_language)[id];
    return text.isString() ? text.asString() : std::string();
}

// Fills the directives one after another from args, by each argument's own kind: "x%03d" with 7
// gives "x007", and a text given to %d is put in as text. Spare arguments are ignored.
std::string ZelqData::formatText(const std::string& format, std::initializer_list<TextArg> args, size_t maxBytes) {
    std::string out;
    auto next = args.begin();
    size_t i = 0;
    while (i < format.size()) {
        const char c = format[i];
        if (c != '%') {
            out += c;
            ++i;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '%') {
            out += '%';
            i += 2;
            continue;
        }
        // %[flags][width][length]conversion
        size_t j = i + 1;
        bool leftAlign = false, zeroPad = false, plus = false;
        // Zeros ahead of the width are taken here as a flag, so "%05d" means width 5 with zero
        // padding. A space is accepted but changes nothing.
        while (j < format.size() && (format[j] == '-' || format[j] == '0' || format[j] == '+' || format[j] == ' ')) {
            if (format[j] == '-') leftAlign = true;
            if (format[j] == '0') zeroPad = true;
            if (format[j] == '+') plus = true;
            ++j;
        }
        size_t width = 0;
        // The bound keeps width at 9999 or less. In "%12345d" reading stops after 1234, the 5
        // counts as an unknown conversion and the directive stays in the text as written.
        while (j < format.size() && format[j] >= '0' && format[j] <= '9' && width < 1000) {
            width = width * 10 + static_cast<size_t>(format[j] - '0');
            ++j;
        }
        while (j < format.size() && (format[j] == 'l' || format[j] == 'h')) ++j;
        const char conversion = j < format.size() ? format[j] : '\0';
        // An unknown directive uses up no argument: "%f %d" with 5 gives "%f 5".
        const bool known = conversion == 's' || conversion == 'd' || conversion == 'i' || conversion == 'u';
        if (!known || next == args.end()) {
            // Not ours to fill: keep the directive's text as it stands.
            out += format.substr(i, (j < format.size() ? j + 1 : j) - i);
            i = j < format.size() ? j + 1 : j;
            continue;
        }
        const TextArg& arg = *next++;
        std::string text;
        if (arg.m_isNumber) {
            text = std::to_string(arg.m_number);
            if (plus && arg.m_number >= 0 && conversion != 's') text = "+" + text;
        } else {
            text = arg.m_text;
        }
        // Zero padding applies to numbers only and gives way to left alignment: "%-04d" with 7
        // gives "7" and three spaces.
        out += pad(text, leftAlign, zeroPad && arg.m_isNumber && !leftAlign, width);
        i = j + 1;
    }
    return cutToBytes(out, maxBytes);
}

std::string ZelqData::formatLanguageText(const std::string& id, std::initializer_list<TextArg> args,
                                         size_t maxBytes) {
    return formatText(getLanguageText(id), args, maxBytes);
}

// ---- small operations ----

std::string ZelqData::getAnimationPreFix() {
    const int role = getCurrentRole();
    if (role < 0 || role > 4) return "";
    return kAnimationPrefixes[role];
}

std::string ZelqData::getQQHeadAllPath(int id) { return "ZelqGame_" + std::to_string(id); }

// Puts the counters of a task back to their start. They live on in the shared object, so a counter
// added later needs its reset here too, or the last task's number carries over.
void ZelqData::initTaskData() {
    setPlayerDistance(0);
    setIsTaskComplete(false);
    setPlayerCoin(0);
    setPlayerBigCoin(0);
    setPropShieldNum(0);
    setPropCdTimeNum(0);
    setPropHeartNum(0);
    setPropDoubleCoin(0);
    setPropFragmentNum(0);
    setPropslipNum(0);
    setPropDashNum(0);
    setPropTelePortationNum(0);
    setPropMagnetNum(0);
    setPropDevilNum(0);
    setPlayerHintAnimalNum(0);
    setPlayerHintVilliagerNum(0);
    setPlayerdoPetSkillNum(0);
    setPlayerQTENum(0);
    setPlayerHintFishNum(0);
    setPlayerRidePigNum(0);
    setPlayerRideQiuyuNum(0);
    setPlayerRideBianfuNum(0);
    setPlayerRideYangtuoNum(0);
    setPlayerRideTiaodan(0);
}

void ZelqData::initAgeTableFromServer() {
    JsonReader* table = JsonReader::createWithString(store()->getStringForKey(ConfigTableName::EXPLEVEL), ConfigTableName::EXPLEVEL);
    if (table) table->retain();
    if (m_ageTable) m_ageTable->release();
    // With no table this becomes null: setPlayerAgeInfoByExp() then falls back to the one in
    // m_gameConfigs, while getPlayerAgeInfo() returns 0.
    m_ageTable = table;
}

int ZelqData::getPlayerAgeInfo(const std::string& column) {
    if (!m_ageTable || !m_userData) return 0;
    return m_ageTable->getIntByIDAndKey(m_userData->m_age, column);
}

void ZelqData::setPlayerAgeInfoByExp(int exp) {
    if (!m_userData) return;
    JsonReader* table = m_ageTable ? m_ageTable : (m_gameConfigs ? m_gameConfigs->m_explevel : nullptr);
    if (table) {
        const long long total = static_cast<long long>(m_userData->m_exp) + exp;
        int age = m_userData->m_age;
        // The last id whose "exp" is within the total wins, in the order getAllIds() gives. If ids
        // 1, 2, 3 come in that order with limits 0, 100 and 300, a total of 150 gives age 2; with
        // no match the age stays.
        for (int id : table->getAllIds())
            if (table->getIntByIDAndKey(id, "exp") <= total) age = id;
        m_userData->m_age = age;
    }
    // Has to follow the search, because the total above adds the gain to the old m_exp. Without a
    // table the gain still counts.
    m_userData->addExp(exp);
}

// Finds the first limit that is not below exp and returns its index, with percent as the share of
// the way from the limit before. For 600 that is index 2, and (600 - 400) * 100 / (800 - 400)
// gives 50. Exactly 400 is still index 1, at 100 percent.
int ZelqData::getLevelByExp(int exp, float& percent) {
    percent = 0;
    for (int i = 0; i < EXP_TABLE_SIZE; ++i) {
        if (m_expTable[i] < exp) continue;
        if (i > 0) {
            const float span = static_cast<float>(m_expTable[i] - m_expTable[i - 1]);
            percent = span > 0 ? (static_cast<float>(exp - m_expTable[i - 1]) * 100.0f / span) : 0.0f;
        }
        return i;
    }
    return 1;
}

// ---- revive ----

int ZelqData::getCurReviveDiamondNum() { return std::min(getPlayerReviveCount() + 20, 50); }

bool ZelqData::checkIfDiamondEnough() {
    // The price is 20 plus the revive count, at most 50: a count of 7 makes it 27, and 30 or more
    // makes it 50. Without a profile the answer is no.
    return m_userData && m_userData->m_diamond >= getCurReviveDiamondNum();
}

void ZelqData::manageRevive() {
    // Takes the current price without a check of its own; checkIfDiamondEnough() has to be asked
    // first, with the revive count unchanged in between, or another price is charged than was
    // checked.
    if (m_userData) m_userData->addDiamond(-getCurReviveDiamondNum(), "Revivie", "Revivie", 0, 0);
}

// ---- tips and payment boxes ----

engine::Node* ZelqData::showUITips(const std::string& text, int type, int style) {
    engine::Scene* scene = SceneManager::getInstance()->m_curScene;
    if (!scene) return nullptr;

    engine::Sprite* tip = nullptr;
    float rise = 100;
    float popIn = 0.1f, hold = 0.5f;
    switch (type) {
        case TIP_PICTURE: {
            if (text.empty()) return nullptr;
            tip = frameOrEmpty(style == 1 ? kTipPlate2 : kTipPlate);
            engine::Sprite* picture = frameOrEmpty(text);
            picture->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            picture->setPosition(engine::Vec2(tip->getContentSize().width / 2, tip->getContentSize().height / 2));
            tip->addChild(picture);
            break;
        }
        case TIP_TEXT: {
            tip = frameOrEmpty(kTipPlate2);
            rise = 60;
            engine::Label* label = engine::Label::createWithSystemFont(text, "DroidSansFallback", 32);
            if (label) {
                label->setColor(engine::Color3B(250, 247, 191));
                label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                label->setPosition(engine::Vec2(tip->getContentSize().width / 2, tip->getContentSize().height / 2));
                tip->addChild(label);
            }
            break;
        }
        case TIP_BARE_PICTURE: {
            tip = text.empty() ? nullptr : engine::Sprite::createWithSpriteFrameName(text);
            if (!tip) return nullptr;  // nothing to show (a missing frame is logged by the cache)
            popIn = 0.2f;
            hold = 1.2f;
            break;
        }
        default: return nullptr;
    }

    // The plate's picture or text fades with it.
    tip->setCascadeOpacityEnabled(true);
    tip->setPosition(kScreenCentre);
    tip->setScale(1.2f);
    tip->setOpacity(80);
    scene->addChild(tip, kTipZOrder);
    // Pops in, holds, then rises while fading and leaves the scene by itself: 0.1 + 0.5 + 0.2 =
    // 0.8 seconds for the plate tips, 1.6 for the bare picture. A caller that keeps the returned
    // pointer longer than that has to retain the node.
    tip->runAction(engine::Sequence::create(
        engine::Spawn::create(engine::ScaleTo::create(popIn, 1.0f), engine::FadeTo::create(popIn, 255)),
        engine::DelayTime::create(hold),
        engine::Spawn::create(engine::MoveTo::create(0.2f, kScreenCentre + engine::Vec2(0, rise)),
                              engine::FadeTo::create(0.2f, 0)),
        engine::RemoveSelf::create()));
    return tip;
}

namespace {

// A message box of the payment family on the current scene, shown without the opening sound.
CommonDialog* openPayBox(const std::function<void(CommonDialog*)>& configure) {
    engine::Scene* scene = SceneManager::getInstance()->m_curScene;
    if (!scene) return nullptr;
    EventData* data = EventData::create();
    data->m_dialogId = kPayDialogId;
    data->m_showType = 1;
    data->m_parent = scene;
    CommonDialog* dialog = CommonDialog::create();
    if (!dialog) return nullptr;
    dialog->setBGContentSize(kPayBoxSize);
    // Runs before show(), so the box appears complete, and within this call, which is why the
    // callers' lambdas may capture their arguments by reference.
    configure(dialog);
    dialog->show(data);
    return dialog;
}

std::string payText(ZelqData* data, const std::string& key) {
    return data->getLanguageText(key.empty() ? kDefaultPayKey : key);
}

void addOkButton(CommonDialog* dialog, int color, const char* caption, const EventData::CallBack& callback) {
    dialog->setButtonColorAndText(color, engine::Sprite::createWithSpriteFrameName(caption), CommonDialog::POS_OK,
                                  true);
    dialog->m_okCallBack = callback;
}

}  // namespace

CommonDialog* ZelqData::showPaySecondCon(int price, const EventData::CallBack& ok, const std::string& key) {
    return openPayBox([&](CommonDialog* dialog) {
        dialog->setContentColor(engine::Color3B(92, 70, 10));
        dialog->setButtonColorAndText(CommonDialog::COLOR_YELLOW, nullptr, CommonDialog::POS_CLOSE, true);
        dialog->setContentPos(engine::Vec2(360, 80));
        dialog->setContent(payText(this, key));

        engine::Sprite* diamond = frameOrEmpty("ui_gonggong_zuanshi.png");
        diamond->setScale(0.4f);
        diamond->setPosition(engine::Vec2(370, 190));
        diamond->setTag(price);
        engine::Label* label = engine::Label::createWithBMFont("fonts/whiteFont.fnt", formatText("x%d", {price}));
        if (label) {
            label->setAnchorPoint(engine::Vec2(0, 0.5f));
            label->setPosition(engine::Vec2(50, 40));
            // From 100 on the text is a digit longer and is drawn smaller. Inside the diamond,
            // itself scaled by 0.4, the label ends up at 0.88 or 0.96.
            label->setScale(price >= 100 ? 2.2f : 2.4f);
            diamond->addChild(label);
        }
        dialog->setPngContent(diamond);

        addOkButton(dialog, CommonDialog::COLOR_GREEN, "ui_wenzi_quedin.png", ok);
    });
}

// Ten for each point short of 5: with 3 points the price is 20, with 5 or more it is 0, and a
// negative value counts as 0 points and gives 50.
int ZelqData::getTiliRefillPrice(int stamina) { return stamina >= 5 ? 0 : (5 - std::max(stamina, 0)) * 10; }

CommonDialog* ZelqData::showTiliShortBox(engine::Node* parent, const EventData::CallBack& ok) {
    CommonDialog* box = CommonDialog::create();
    if (!box || !parent) return nullptr;
    box->setButtonColorAndText(CommonDialog::COLOR_YELLOW, nullptr, CommonDialog::POS_CLOSE, false);
    box->setButtonColorAndText(CommonDialog::COLOR_GREEN,
                               engine::Sprite::createWithSpriteFrameName("ui_wenzi_goumaitili.png"),
                               CommonDialog::POS_OK, true);
    // The refill's price is told before anything is charged.
    const int price = getTiliRefillPrice(m_userData ? m_userData->m_strength : 0);
    box->setRichText(getLanguageText("tilinotenough") + "\n" + formatLanguageText("tilirefillprice", {price}),
                     engine::Vec2(430, 178), engine::Size(480, 100), 30, "Arial", engine::Vec2::ZERO);
    box->m_okCallBack = ok;
    // Filled in here and not by openPayBox(), as this box goes on the parent given by the caller
    // and not on the current scene.
    EventData* record = EventData::create();
    record->m_dialogId = 20006;
    record->m_showType = 1;
    record->m_parent = parent;
    box->show(record);
    return box;
}

CommonDialog* ZelqData::showPaySecondConTxt(int price, const EventData::CallBack& ok, const std::string& key,
                                            const EventData::CallBack& close) {
    return openPayBox([&](CommonDialog* dialog) {
        dialog->setContentColor(engine::Color3B(92, 70, 10));
        dialog->setButtonColorAndText(CommonDialog::COLOR_YELLOW, nullptr, CommonDialog::POS_CLOSE, true);
        dialog->setContentPos(engine::Vec2(460, 80));
        dialog->setContent(payText(this, key));
        addOkButton(dialog, CommonDialog::COLOR_GREEN, "ui_wenzi_quedin.png", ok);
        // Set only when one is given, so that an empty callback does not replace what the dialog
        // already has.
        if (close.isSet()) dialog->m_closeCallBack = close;
    });
}

CommonDialog* ZelqData::showPayResultDlg(bool success, const EventData::CallBack& callback) {
    return openPayBox([&](CommonDialog* dialog) {
        dialog->setButtonColorAndText(CommonDialog::COLOR_YELLOW, nullptr, CommonDialog::POS_CLOSE, true);
        dialog->setContentColor(engine::Color3B(124, 88, 12));
        // The callback belongs to the button of the failure box; on success it is not used and no
        // OK button is set up.
        if (success) {
            dialog->setContentPos(engine::Vec2(510, 83));
            dialog->setContent(getLanguageText("payok"));
        } else {
            dialog->setContentPos(engine::Vec2(470, 93));
            dialog->setContent(getLanguageText("nodiamod"));
            addOkButton(dialog, CommonDialog::COLOR_YELLOW, "ui_wenzi_qianwangchongzhi.png", callback);
        }
    });
}

// ---- clock ----

void ZelqData::sysUpdate() {
    // Sixty calls count as one second, so the server time keeps pace only when this runs 60 times
    // a second; at 30 it would go at half speed.
    if (++m_time < 60) return;
    m_time = 0;
    if (!m_userData) return;
    m_userData->addRankTime(-1);
    // A server time at the end of the int range (a hostile or broken reply) stays there.
    if (m_userData->m_serverSeconds < INT_MAX) m_userData->m_serverSeconds += 1;
}

// ---- pet resources ----

void ZelqData::loadPetResourceForId(int id, std::function<void()> done) {
    // m_petIds holds at most one id, that of the last pet asked for. For the same id done runs at
    // once, inside this call; for another it runs from the loader's callback.
    if (!m_petIds.empty() && m_petIds.front() == id) {
        if (done) done();
        return;
    }
    if (!m_petIds.empty()) {
        PetModel old(m_petIds.front());
        engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
        armatures->removeArmatureFileInfo(old.getAnimationPath(m_petIds.front(), false) + ".xml");
        armatures->removeArmatureFileInfo(old.getAnimationPath(m_petIds.front(), true) + ".xml");
    }
    m_petIds.assign(1, id);
    PetModel pet(id);
    // The callback holds done by value, as it may run after this method has returned; reports with
    // finished false are passed over.
    Tools::getInstance()->addResoure({pet.getAnimationPath(id, false), pet.getAnimationPath(id, true)},
                                     [done](int, bool finished) {
                                         if (finished && done) done();
                                     });
}
