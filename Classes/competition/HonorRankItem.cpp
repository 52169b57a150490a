/*
 * Draws one ranking row from a JSON text. init creates the fixed parts once with placeholder
 * texts; setData may then be called again and again, changing labels in place and replacing the
 * parts that depend on the row, namely cup button, halo and place picture. Those replaceable parts
 * are removed and their pointers cleared before new ones are made, so nothing piles up on a reused
 * row. A tap on the cup opens another dialog.
 */
#include "competition/HonorRankItem.h"

#include <algorithm>
#include <cstdio>

#include <json/json.h>

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqHead.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {

const engine::Vec2 kCentre(0.5f, 0.5f);
const engine::Vec2 kLeftMiddle(0.0f, 0.5f);
// Used for the cup button and also as the limit for the score's right edge in setData, so moving
// the cup moves that limit too.
const engine::Vec2 kCupAt(506, 262);
const engine::Vec2 kPlaceAt(92, 260);
const char* const kOwnHeadMark = "10086";
const char* const kHalo = "dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png";

// Shared by initUI and setItemBG so that both backgrounds start from the same corner. The picture
// is placed at its natural size and stretched afterwards; keep that order.
engine::NineSliceSprite* background(const char* frame, const engine::Size& stretched) {
    engine::NineSliceSprite* bg = Tools::nineSliceOfFrame(frame);
    Tools::placeByCorner(bg, 260, 300);
    bg->setPreferredSize(stretched);
    return bg;
}

}  // namespace

HonorRankItem* HonorRankItem::create() { return engine::createWithInit<HonorRankItem>(); }

HonorRankItem::~HonorRankItem() = default;

// The order counts: setRankTouguan walks over the crowns, which exist only after initUI. HonorRank
// reads the content size set here to place its own row.
bool HonorRankItem::init() {
    if (!engine::Layer::init()) return false;
    setContentSize(engine::Size(1280, 720));
    initUI();
    setRankTouguan(0);
    return true;
}

void HonorRankItem::onEnter() { engine::Layer::onEnter(); }

void HonorRankItem::onExit() { engine::Layer::onExit(); }

// Gives an empty string for a level outside 0 to MAX_CUP_LEVEL, which setData takes as "draw no
// cup".
std::string HonorRankItem::cupPicture(int level) {
    static const char* const pictures[MAX_CUP_LEVEL + 1] = {
        "ui_gonggong_jingjijiangbei_newbei.png",      "ui_gonggong_jingjijiangbei_tongbei.png",
        "ui_gonggong_jingjijiangbei_yinbei.png",      "ui_gonggong_jingjijiangbei_jinbei.png",
        "ui_gonggong_jingjijiangbei_shuijingbei.png", "ui_gonggong_jingjijiangbei_zuanshibei.png",
    };
    if (level < 0 || level > MAX_CUP_LEVEL) return "";
    return pictures[level];
}

// Shortens a UTF-8 name to at most limit bytes, not characters. With limit 4 and "ab" followed by
// a three-byte character, bytes 4 and 3 are continuation bytes, so end falls to 2 and "ab" is
// returned. Reading name[end] is within bounds because the name is longer than the limit at this
// point.
std::string HonorRankItem::cutName(const std::string& name, size_t limit) {
    if (name.size() <= limit) return name;
    size_t end = limit;
    // Never end inside a character: step back over continuation bytes to the lead byte.
    while (end > 0 && (static_cast<unsigned char>(name[end]) & 0xC0) == 0x80) --end;
    return name.substr(0, end);
}

// Creates the parts that live as long as the row. Parts of equal order are drawn in the order they
// are added, so the background comes first and the head frame after the head.
void HonorRankItem::initUI() {
    m_bg = background("ui_gonggong_paihangkuang_9s.png", engine::Size(580, 80));
    addChild(m_bg);

    m_head = ZelqHead::create();
    m_head->setPosition(engine::Vec2(176, 266));
    addChild(m_head);

    m_notRanked = Tools::spriteOfFrame("dayu10.png");
    m_notRanked->setScale(0.95f);
    m_notRanked->setPosition(engine::Vec2(94, 262));
    m_notRanked->setVisible(false);
    addChild(m_notRanked);

    m_headFrame = Tools::spriteOfFrame("ui_gonggong_touxiangkuang.png");
    Tools::placeByCorner(m_headFrame, 134, 306);
    addChild(m_headFrame);

    const char* const crowns[3] = {"ui_gonggong_jinguan.png", "ui_gonggong_yinguan.png", "ui_gonggong_tongguan.png"};
    for (int i = 0; i < 3; ++i) {
        m_crowns[i] = Tools::spriteOfFrame(crowns[i]);
        Tools::placeByCorner(m_crowns[i], 125, 309);
        m_crowns[i]->setVisible(false);
        addChild(m_crowns[i]);
    }

    m_plate = Tools::nineSliceOfFrame("ui_gonggong_heidi_2.png");
    m_plate->setPreferredSize(engine::Size(161, 44));
    m_plate->setAnchorPoint(kCentre);
    m_plate->setOpacity(127);
    m_plate->setPosition(engine::Vec2(587, 263));
    m_plate->setVisible(false);
    addChild(m_plate);

    m_badge = Tools::spriteOfFrame("ui_gonggong_chengjiuanniu.png");
    Tools::placeByCorner(m_badge, 551, 283);
    m_badge->setVisible(false);
    addChild(m_badge);

    m_placeLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "0");
    m_placeLabel->setScale(0.84f);
    m_placeLabel->setAnchorPoint(kCentre);
    m_placeLabel->setPosition(engine::Vec2(94, 262));
    addChild(m_placeLabel, 100);

    m_nameLabel = engine::Label::createWithSystemFont("Saber", "Helvetica", 26);
    m_nameLabel->setColor(engine::Color3B(87, 68, 23));
    // Anchored at the left middle, so a longer name grows to the right and its start stays at x
    // 221.
    m_nameLabel->setAnchorPoint(kLeftMiddle);
    m_nameLabel->setPosition(engine::Vec2(221, 261));
    addChild(m_nameLabel);

    m_ageLabel = engine::Label::createWithSystemFont("18", "Helvetica", 24);
    m_ageLabel->setColor(engine::Color3B(139, 242, 70));
    m_ageLabel->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(2, -2));
    m_ageLabel->setAnchorPoint(kLeftMiddle);
    m_ageLabel->setPosition(engine::Vec2(121, 248));
    m_ageLabel->setVisible(false);
    addChild(m_ageLabel);

    m_scoreLabel = engine::Label::createWithBMFont("fonts/yellowFont.fnt", "0");
    m_scoreLabel->setScale(0.75f);
    m_scoreLabel->setAnchorPoint(kCentre);
    m_scoreLabel->setPosition(engine::Vec2(483.5f, 268));
    addChild(m_scoreLabel);

    m_cupLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "0", engine::TextHAlignment::LEFT);
    m_cupLabel->setScale(0.8f);
    m_cupLabel->setAnchorPoint(kLeftMiddle);
    m_cupLabel->setPosition(engine::Vec2(586, 255));
    m_cupLabel->setVisible(false);
    addChild(m_cupLabel);
}

// Fills the row from JSON text and can be repeated with other data. The place label is settled
// first and setRankTouguan runs later, because for places 1 to 3 it hides that label again in
// favour of a picture.
void HonorRankItem::setData(const std::string& rowText) {
    const Json::Value row = safeJson::objectFromText(rowText);
    m_uid = safeJson::memberInt(row, "uid");
    const int rank = safeJson::memberInt(row, "rank");
    const std::string url = safeJson::memberText(row, "figureurl_qq");
    const int age = safeJson::memberInt(row, "age");
    const int score = safeJson::memberInt(row, "score");
    const int cup = safeJson::memberInt(row, "cup");
    const int cupLevel = safeJson::memberInt(row, "cuplevel");

    // A row without "rolename" shows the word null.
    const std::string name = row.isMember("rolename") ? safeJson::memberText(row, "rolename") : std::string("null");
    m_nameLabel->setString(cutName(name, NAME_BYTES));
    m_ageLabel->setString(std::to_string(age) + ZelqData::getInstance()->getLanguageText("ageTips"));
    m_scoreLabel->setString(Tools::getInstance()->getValueWithDot(score));
    // A long score gives way to the cup button on its right instead of running under it.
    const float half = m_scoreLabel->getContentSize().width * m_scoreLabel->getScaleX() / 2;
    // Must follow setString, since the width depends on the new text. The right edge may reach 506
    // - 20 = 486 at most: a score with half width 60 is centred at 426, and the default 483.5
    // holds only up to a half width of 2.5.
    m_scoreLabel->setPositionX(std::min(483.5f, kCupAt.x - 20 - half));
    m_cupLabel->setString("x" + std::to_string(cup));

    // Both branches set both nodes, because the row may have shown the opposite state before.
    if (rank == 0) {
        m_placeLabel->setVisible(false);
        m_notRanked->setVisible(true);
    } else {
        m_notRanked->setVisible(false);
        m_placeLabel->setVisible(true);
        m_placeLabel->setString(std::to_string(rank));
    }

    // A refilled row never keeps the cup of its previous data.
    if (m_cupButton) {
        m_cupButton->removeFromParentAndCleanup(true);
        m_cupButton = nullptr;
    }
    // Level 0 gets no cup here, although cupPicture has an entry for it.
    const std::string cupFrame = cupLevel > 0 ? cupPicture(cupLevel) : std::string();
    if (!cupFrame.empty()) {
        m_cupButton = Button::create(cupFrame);
        m_cupButton->setScale(0.45f, true);
        m_cupButton->setPosition(kCupAt);
        // The button is our child, so it never outlives this item.
        m_cupButton->setOnClicked([this]() { onCupClick(); });
        addChild(m_cupButton);
    }

    setRankTouguan(rank);

    // The mark asks for the player's own current head. That sprite only lends its frame to m_head
    // and is not added itself; without a texture the head keeps its present picture. The two kinds
    // of head are drawn at different scales.
    if (url == kOwnHeadMark) {
        engine::Sprite* own = Tools::getInstance()->getCurrentHeadSprite();
        if (own && own->getTexture()) m_head->setSpriteFrame(own->getSpriteFrame());
        m_head->setScale(1.6f);
    } else {
        m_head->setData(url, m_uid);
        m_head->setScale(1.05f);
    }

    GameUserData* user = ZelqData::getInstance()->m_userData;
    m_ownRow = user && m_uid == Tools::getInstance()->stringToInt(user->m_uid);
    if (m_ownRow) setItemBG(0);
}

// Replaces the background with the highlighted one for the player's own row. It is added after all
// other parts, so it needs order -1 to stay behind them. The argument is not used.
void HonorRankItem::setItemBG(int) {
    if (m_bg) m_bg->removeFromParentAndCleanup(true);
    m_bg = background("ui_gonggong_paihangkuang_1.png", engine::Size(560, 80));
    addChild(m_bg, -1);
}

// Resets all place decoration first and then adds it for places 1 to 3, so it can be called with
// any number; 0 simply clears the row.
void HonorRankItem::setRankTouguan(int place) {
    for (engine::Sprite* crown : m_crowns) crown->setVisible(false);
    // A refilled row drops the place pictures of its previous place.
    if (m_rankLight) {
        m_rankLight->removeFromParentAndCleanup(true);
        m_rankLight = nullptr;
    }
    if (m_rankNum) {
        m_rankNum->removeFromParentAndCleanup(true);
        m_rankNum = nullptr;
    }
    // Outside the first three places the number or unranked picture chosen by setData stays
    // visible.
    if (place < 1 || place > 3) return;
    // Crowns are held gold, silver, bronze.
    m_crowns[place - 1]->setVisible(true);
    addRankBgLight();
    addRankNum(place);
}

void HonorRankItem::addRankBgLight() {
    m_rankLight = engine::Sprite::create(kHalo);
    m_rankLight->setScale(0.23f);
    m_rankLight->setPosition(kPlaceAt);
    addChild(m_rankLight);
}

// Swaps the plain number for a picture; place 2 loads "ui_gonggong_winner_2.png". Order 100 puts
// it above the halo that shares its position.
void HonorRankItem::addRankNum(int place) {
    char name[48];
    std::snprintf(name, sizeof(name), "ui_gonggong_winner_%d.png", place);
    m_placeLabel->setVisible(false);
    m_rankNum = Tools::spriteOfFrame(name);
    m_rankNum->setPosition(kPlaceAt);
    addChild(m_rankNum, 100);
}

void HonorRankItem::onCupClick() {
    EventData* record = EventData::create();
    record->m_dialogId = CUP_DIALOG_ID;
    record->m_showType = 1;
    // The current scene is named as parent instead of this row, so the dialog does not depend on
    // the row.
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}
