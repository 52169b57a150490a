/*
 * Supplies the shared pieces of ranking and race boards. honourRows turns a server reply into one
 * JSON text per row, and addRowHead, addRowPlace and addRaceStamp draw onto a row's box. The other
 * helpers spend strength, open dialogs or the spinner, place nodes and test touches. honourRows
 * and addRowHead are linked by a mark in the row's picture field that asks for the player's own
 * head.
 */
#include "competition/BoardParts.h"

#include <cstdio>

#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqHead.h"
#include "Base/ZelqLoad.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace boardParts {

namespace {

// Stands in the "figureurl_qq" field where other rows carry a picture address. honourRows writes
// it and addRowHead compares against it, so both have to use this constant.
const char* const kOwnHeadMark = "10086";
const engine::Vec2 kLeftMiddle(0.0f, 0.5f);

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

}  // namespace

// Returns the listed rows in reply order and sets best to the reply's score. A player who isn't
// listed gets an extra row at the end, so even a reply without a list yields one row, unless own
// matches nothing else.
std::vector<std::string> honourRows(const std::string& replyText, int& best) {
    const Json::Value reply = safeJson::objectFromText(replyText);
    GameUserData* user = profile();
    const int own = user ? Tools::getInstance()->stringToInt(user->m_uid) : 0;
    std::vector<std::string> rows;
    bool ownListed = false;
    const Json::Value& list = safeJson::member(reply, "ranklist");
    if (list.isArray()) {
        for (const Json::Value& entry : list) {
            if (!entry.isObject()) continue;  // a malformed row is left out
            Json::Value row = entry;
            // Counted from the rows kept, so a malformed entry leaves no gap: good, bad, good
            // gives ranks 1 and 2.
            row["rank"] = static_cast<int>(rows.size()) + 1;
            // The fallback of -1 keeps a row without a uid from matching own, which is 0 when
            // there is no profile.
            if (safeJson::memberInt(row, "uid", -1) == own) ownListed = true;
            rows.push_back(Tools::getInstance()->JsonToString(row));
        }
    }
    best = safeJson::memberInt(reply, "score");
    if (!ownListed) {
        Json::Value row(Json::objectValue);
        row["score"] = best;
        row["uid"] = own;
        // Rank 0 tells this added row from the listed ones, which start at 1.
        row["rank"] = 0;
        row["rolename"] = user ? user->m_roleName : std::string();
        row["age"] = user ? user->m_age : 0;
        row["cup"] = user ? user->m_cup : 0;
        row["cuplevel"] = user ? user->m_cupLevel : 0;
        if (ZelqData::getInstance()->getIsLoginbyQQ()) row["figureurl_qq"] = kOwnHeadMark;
        rows.push_back(Tools::getInstance()->JsonToString(row));
    }
    return rows;
}

void addRowHead(engine::Node* box, const Json::Value& row, int index, const engine::Vec2& headAt,
                const engine::Vec2& frameAt) {
    const std::string url = safeJson::memberText(row, "figureurl_qq");
    engine::Sprite* head = nullptr;
    if (url == kOwnHeadMark) {
        head = Tools::getInstance()->getCurrentHeadSprite();
    } else {
        ZelqHead* avatar = ZelqHead::create();
        avatar->setData(url, safeJson::memberInt(row, "uid"));
        head = avatar;
    }
    head->setAnchorPoint(kLeftMiddle);
    head->setPosition(headAt);
    // The row index becomes the head's tag, so the head can be found again in its box.
    box->addChild(head, 2, index);
    engine::Sprite* frame = Tools::spriteOfFrame("ui_gonggong_touxiangkuang.png");
    frame->setAnchorPoint(kLeftMiddle);
    frame->setPosition(frameAt);
    box->addChild(frame, 2);
}

// The index counts from 0: 0 to 2 get a crown and medal, with 0 using winner picture 1, and later
// ones a number, so 3 prints "4".
void addRowPlace(engine::Node* box, int index) {
    const float h = box->getContentSize().height;
    if (index >= 0 && index < 3) {
        const char* const crowns[3] = {"ui_gonggong_jinguan.png", "ui_gonggong_yinguan.png", "ui_gonggong_tongguan.png"};
        engine::Sprite* crown = Tools::spriteOfFrame(crowns[index]);
        crown->setPosition(engine::Vec2(78, h / 2 + 30));
        box->addChild(crown, 4);
        // The halo is optional; the medal is drawn with or without it. Both have z 3, and the halo
        // is added first to lie beneath.
        if (engine::Sprite* halo = engine::Sprite::create("dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png")) {
            halo->setScale(0.23f);
            halo->setPosition(engine::Vec2(35, h / 2 + 4));
            box->addChild(halo, 3);
        }
        char medal[48];
        std::snprintf(medal, sizeof(medal), "ui_gonggong_winner_%d.png", index + 1);
        engine::Sprite* badge = Tools::spriteOfFrame(medal);
        badge->setPosition(engine::Vec2(35, h / 2 + 4));
        box->addChild(badge, 3);
    } else if (engine::Label* place = engine::Label::createWithBMFont("fonts/whiteFont.fnt", std::to_string(index + 1))) {
        place->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        place->setPosition(engine::Vec2(35, h / 2 + 4));
        box->addChild(place, 3);
    }
}

void addRaceStamp(engine::Node* box, int result) {
    const float w = box->getContentSize().width;
    const float h = box->getContentSize().height;
    engine::ColorLayer* cover = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 102), w - 12, h - 10);
    cover->setPosition(engine::Vec2(6, 8));
    box->addChild(cover, 100);
    engine::Sprite* stamp =
        Tools::spriteOfFrame(result == 2 ? "ui_gonggong_lostyinzhang.png" : "ui_gonggong_winyinzhang.png");
    stamp->setPosition(engine::Vec2(w - 300, h / 2 + 6));
    box->addChild(stamp, 101);
}

void spendTili() {
    GameUserData* user = profile();
    if (!user) return;
    ZelqData* data = ZelqData::getInstance();
    // The time is set only on the step from 5 to 4. Spending from 4 to 3 leaves the running time
    // alone, so further use doesn't push it back. The test has to come before setStrength changes
    // the value.
    if (user->m_strength == 5)
        data->setTiliTime(static_cast<unsigned>(engine::Clock::unixTime()) + data->getTiliDuration());
    user->setStrength(user->m_strength - 1);
}

void showSpinner() {
    ZelqLoad* spinner = ZelqLoad::getInstance();
    spinner->show();
    spinner->setPos(engine::Vec2(480, 300));
}

void showRefreshHelp(engine::Node* parent) {
    CommonDialog* box = CommonDialog::create();
    // Without a parent there is nothing to attach the box to, so no help is shown.
    if (!box || !parent) return;
    box->setBGContentSize(engine::Size(860, 440));
    box->setButtonColorAndText(CommonDialog::COLOR_YELLOW, nullptr, CommonDialog::POS_CLOSE, true);
    box->setPngContent("ui/wenzi/jingjishuaxinwenzi.png", engine::Vec2(3, 15), 0);
    EventData* record = EventData::create();
    record->m_dialogId = 20006;
    record->m_parent = parent;
    box->show(record);
}

void openRecharge() {
    EventData* record = EventData::create();
    record->m_dialogId = 30006;
    // Hung on the current scene, so the dialog doesn't depend on the node that asked for it.
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}

engine::NineSliceSprite* nineSlice(const std::string& frame, const engine::Size& size) {
    engine::NineSliceSprite* sprite = Tools::nineSliceOfFrame(frame);
    sprite->setPreferredSize(size);
    return sprite;
}

void addAt(engine::Node* parent, engine::Node* child, const engine::Vec2& at, int z, int tag,
           const engine::Vec2& anchor) {
    // Accepting a null child lets callers pass the result of a create call straight in.
    if (!parent || !child) return;
    child->setAnchorPoint(anchor);
    child->setPosition(at);
    parent->addChild(child, z, tag);
}

// Expects a plate anchored at the middle of its right edge and a point in the plate's parent
// coordinates. An unscaled 200 x 60 plate at (500, 300) accepts x 300 to 500 and y 270 to 330,
// edges included.
bool onPicker(engine::NineSliceSprite* plate, const engine::Vec2& point) {
    if (!plate) return false;
    const engine::Vec2 p = plate->getPosition();
    const engine::Size size = plate->getContentSize();
    const float half = size.height * plate->getScaleY() / 2;
    return point.x >= p.x - size.width * plate->getScaleX() && point.x <= p.x && point.y >= p.y - half &&
           point.y <= p.y + half;
}

}  // namespace boardParts
