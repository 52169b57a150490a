/*
 * Presents rewards in one of two views chosen by the opener. The default view only displays what
 * the JSON in m_data lists, while the honour view also credits the ranking prizes to the profile.
 * A claim record in the key-value store, tied to the account and the end of the ranking period,
 * keeps the honour prizes from being credited twice. Both views draw into m_inner, which show()
 * rebuilds when onExit() has cleared it. A touch leads to onClose(), which informs the opener
 * before hiding.
 */
#include "home/PropShowDlg.h"

#include <cstdlib>

#include <json/json.h>

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GamePropsData.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/PropModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/widgets/ParticleSystem.h"
#include "home/PropShowData.h"

// Holds one JSON record {"uid", "rank", "until"}; markHonourClaimed() writes it and
// isHonourClaimed() reads it.
const char* const PropShowDlg::HONOUR_CLAIM_KEY = "HONOUR_REWARD_CLAIM";

namespace {

const engine::Vec2 kCentre(0.5f, 0.5f);
const engine::Color3B kLabelColor(227, 216, 191);
const char* const kHaloSlow = "dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png";
const char* const kHaloFast = "dialog/ui_gonggong_youxiing_fuhuoguangquan_2.png";
const char* const kReason = "HonorReward";
// Two ends of one ranking period seen in different sessions differ by the clock's drift only.
const int kPeriodSlack = 60;

// A sprite frame, or an empty sprite when the frame is missing, so the layout still stands.
engine::Sprite* frameOrEmpty(const std::string& frame) {
    return frame.empty() ? engine::Sprite::create() : Tools::spriteOfFrame(frame);
}

// Two halos at one point, turning once in 8 and once in 6 seconds. Callers add them before the
// picture so that they lie behind it.
void addHalos(engine::Node* parent, const engine::Vec2& at) {
    const struct {
        const char* file;
        float seconds;
    } halos[] = {{kHaloSlow, 8.0f}, {kHaloFast, 6.0f}};
    for (const auto& halo : halos) {
        engine::Sprite* sprite = engine::Sprite::create(halo.file);
        sprite->setAnchorPoint(kCentre);
        sprite->setPosition(at);
        sprite->runAction(engine::RepeatForever::create(engine::RotateBy::create(halo.seconds, 360.0f)));
        parent->addChild(sprite);
    }
}

std::string countText(const std::string& name, int count) { return name + "x" + std::to_string(count); }

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }

// The end of the ranking period the profile is in, in server seconds.
long long periodEnd(GameUserData* user) {
    // While the clock advances and the countdown shrinks in step, the sum stays put: 1000 + 500
    // and, ten seconds later, 1010 + 490 both give 1500. That makes it usable as a mark for the
    // period.
    return static_cast<long long>(user->m_serverSeconds) + static_cast<long long>(user->m_rankCountdown);
}

}  // namespace

PropShowDlg* PropShowDlg::create() { return engine::createWithInit<PropShowDlg>(); }

void PropShowDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return PropShowDlg::create(); });
}

PropShowDlg::~PropShowDlg() = default;

bool PropShowDlg::init() {
    if (!BaseDialog::init()) return false;
    // A tap anywhere closes it through onClose, not through the background.
    setAutoClose(false);
    setBgAlpha(191);
    initUI();
    return true;
}

void PropShowDlg::initUI() {
    m_inner = engine::Node::create();
    m_content->addChild(m_inner);
}

void PropShowDlg::show(EventData* data) {
    BaseDialog::show(data);
    if (!data) return;
    // Kept in a member because onClose() needs it later.
    m_notify = data->m_param2 == NOTIFY_ON_CLOSE;
    // The content is emptied when a dialog leaves the stage; a reopened dialog builds it again.
    if (!m_inner) initUI();
    engine::Sprite* title = frameOrEmpty("ui_gonggong_gongxihuode.png");
    title->setAnchorPoint(kCentre);
    title->setPosition(engine::Vec2(640, 520));
    m_inner->addChild(title, 100, TITLE_TAG);
    if (data->m_param1 == HONOUR_REWARD_VIEW) {
        initRewardView();
    } else {
        initDefaultView();
    }
}

// The null pointer is what show() tests to build a new node, and what makes the drawing methods
// return early while there is nothing to draw into.
void PropShowDlg::onExit() {
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves, the inner node with it.
    m_inner = nullptr;
}

bool PropShowDlg::onTouchBegan(engine::Touch*, engine::Event*) {
    onClose();
    return true;
}

// One reward of the default view: halos, picture and label in a column at x. The picture bobs
// between y 363 and 358, half a second each way; the targets are absolute, so repeating the
// movement does not let it drift.
void PropShowDlg::addShowItem(float x, engine::Node* picture, const std::string& label) {
    addHalos(m_inner, engine::Vec2(x, 360));
    picture->setAnchorPoint(kCentre);
    picture->setPosition(engine::Vec2(x, 360));
    picture->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(0.5f, engine::Vec2(x, 363)),
                                 engine::MoveTo::create(0.5f, engine::Vec2(x, 358)))));
    m_inner->addChild(picture);
    engine::Label* text = engine::Label::createWithSystemFont(label, "DroidSansFallback", 30);
    text->setColor(kLabelColor);
    text->setAnchorPoint(kCentre);
    text->setPosition(engine::Vec2(x, 240));
    m_inner->addChild(text);
}

void PropShowDlg::initDefaultView() {
    if (!m_data || !m_inner) return;
    const PropShowData show(m_data->m_json);
    ZelqData* data = ZelqData::getInstance();
    // A prop and gold together are moved apart, to x 760 and 520; either one alone stays in the
    // middle at 640.
    const float d = show.prop.present && show.gold.present ? 120.0f : 0.0f;
    if (show.prop.present) {
        PropModel model(show.prop.id);
        addShowItem(640 + d, frameOrEmpty(model.icon()), countText(model.name(), show.prop.num));
    }
    if (show.gold.present)
        addShowItem(640 - d, frameOrEmpty("gold3.png"), countText(data->getLanguageText("coin"), show.gold.num));
    if (show.diamond.present)
        addShowItem(640 - d, frameOrEmpty("prop1001.png"),
                    countText(data->getLanguageText("diamond"), show.diamond.num));
    if (show.suipian.present) {
        engine::Sprite* piece = frameOrEmpty(show.suipian.resname);
        piece->setScale(1.5f);
        // The piece's name depends on the pet being caught, not on the JSON: a pet id of 3 looks
        // up "suipian3".
        const std::string name = data->getLanguageText("suipian" + std::to_string(data->getCatchPetId()));
        addShowItem(640 - d, piece, countText(name, show.suipian.num));
    }
    if (show.goldRain) showRain();
}

// One prize of the honour view, standing still, with its label 70 below the picture. It only
// draws; crediting is left to initRewardView(), and a count of 0 is still shown as "x0".
void PropShowDlg::createNewGetObj(const std::string& picture, const engine::Vec2& position, float scale, int count,
                                  const std::string& name) {
    if (!m_inner) return;
    addHalos(m_inner, position);
    engine::Sprite* sprite = frameOrEmpty(picture);
    sprite->setAnchorPoint(kCentre);
    sprite->setPosition(position);
    sprite->setScale(scale);
    m_inner->addChild(sprite);
    engine::Label* text = engine::Label::createWithSystemFont(countText(name, count), "DroidSansFallback", 28);
    text->setColor(kLabelColor);
    text->setAnchorPoint(kCentre);
    text->setPosition(engine::Vec2(position.x, position.y - 70));
    m_inner->addChild(text);
}

// Decides whether the stored record covers the present ranking period of this account. A missing,
// unreadable or incomplete record, or one of another uid, means not claimed.
bool PropShowDlg::isHonourClaimed() const {
    GameUserData* user = profile();
    if (!user) return false;
    Json::Value claim;
    if (!safeJson::parse(engine::KeyValueStore::getInstance()->getStringForKey(HONOUR_CLAIM_KEY), claim, HONOUR_CLAIM_KEY) ||
        !claim.isObject())
        return false;
    if (safeJson::memberText(claim, "uid") != user->m_uid) return false;
    // The fallback of -1 marks a missing end time, which the next line rejects.
    const long long until = static_cast<long long>(safeJson::toDouble(safeJson::member(claim, "until"), -1.0));
    if (until < 0) return false;
    const long long now = user->m_serverSeconds;
    // The first test covers the time up to the recorded end. The second covers a profile that
    // still reports the old period just after it: with until 10000, now 10005 and a countdown of 0
    // the ends differ by 5, so it is still claimed. With a new countdown of 5000 the end is 15005,
    // the difference 5005, and the prize is open again.
    return now < until || std::llabs(until - periodEnd(user)) <= kPeriodSlack;
}

// Needs the countdown and server time of the period being claimed, as the end time is computed
// from them. It also sets the profile's rank to 0, so a caller that still needs the place must
// copy it first.
void PropShowDlg::markHonourClaimed(int place) {
    GameUserData* user = profile();
    if (!user) return;
    Json::Value claim(Json::objectValue);
    claim["uid"] = user->m_uid;
    claim["rank"] = place;
    claim["until"] = static_cast<Json::Int64>(periodEnd(user));
    ZelqData::getInstance()->setNativeString(HONOUR_CLAIM_KEY, Tools::getInstance()->JsonToString(claim));
    // The place is spent here; the server's answer to "1014" only confirms it.
    user->m_rank = 0;
    user->saveNativeUserData();
}

// Draws the prizes and, if they are not yet claimed, credits them. The order matters: the place is
// copied, the claim is checked, then marked, and only then are prizes added. Without a profile the
// place is 0 and m_granted stays false, so later uses of user behind that flag are never reached
// with null.
void PropShowDlg::initRewardView() {
    if (!m_data || !m_inner) return;
    GameUserData* user = profile();
    ZelqData* data = ZelqData::getInstance();
    const PropShowData reward(m_data->m_json);
    const int place = user ? user->m_rank : 0;
    // A place already claimed on this device in this ranking period shows its prizes but grants
    // nothing again, whatever the server has answered meanwhile.
    m_granted = user && !isHonourClaimed();
    if (m_granted) markHonourClaimed(place);
    else ELOG_INFO("reward", "honour reward of place %d already claimed; not granted again", place);

    // Draws a prop prize in every case, but adds it to the inventory only when this opening
    // grants. m_granted is tested before user is used, since it can only be true with a profile.
    auto grantProp = [&](const PropShowData::Item& prize, const engine::Vec2& at) {
        if (!prize.present) return;
        // A negative count is treated as 0: the prop is shown as "x0" and nothing is added.
        const int count = prize.num > 0 ? prize.num : 0;
        PropModel model(prize.id);
        createNewGetObj(model.icon(), at, 1.0f, count, model.name());
        if (!m_granted || count == 0 || !user->m_props) return;
        // The lucky egg opens into random props, never into itself.
        if (prize.id == 5001) {
            user->m_props->addRandProp(count, kReason);
        } else {
            user->m_props->addPropById(prize.id, count, kReason);
        }
    };

    // Places other than 1 to 3, including 0, get no props; gold and diamonds then stand 150 to
    // either side of the centre at 640.
    engine::Vec2 goldAt(490, 360);
    engine::Vec2 diamondAt(790, 360);
    // Five prizes need two rows: gold, diamonds and the first prop at y 450, the other two props
    // at y 220.
    if (place == 1 || place == 2) {
        grantProp(reward.honourProps[0], engine::Vec2(850, 450));
        grantProp(reward.honourProps[1], engine::Vec2(540, 220));
        grantProp(reward.honourProps[2], engine::Vec2(740, 220));
        goldAt = engine::Vec2(440, 450);
        diamondAt = engine::Vec2(640, 450);
        // The title moves up from 520 to 600 to clear the upper row.
        if (engine::Node* title = m_inner->getChildByTag(TITLE_TAG)) title->setPosition(engine::Vec2(640, 600));
    } else if (place == 3) {
        // Third place uses only the first prop, in one row with gold and diamonds.
        grantProp(reward.honourProps[0], engine::Vec2(840, 360));
        goldAt = engine::Vec2(440, 360);
        diamondAt = engine::Vec2(640, 360);
    }

    // A reward row never takes anything away.
    const int gold = reward.honourGold > 0 ? reward.honourGold : 0;
    const int diamond = reward.honourDiamond > 0 ? reward.honourDiamond : 0;
    createNewGetObj("ui_gonggong_youxiing_jinbi.png", goldAt, 1.5f, gold, data->getLanguageText("coin"));
    if (m_granted && gold > 0) user->addGold(gold, kReason);
    createNewGetObj("ui_gonggong_zuanshi.png", diamondAt, 1.0f, diamond, data->getLanguageText("diamond"));
    if (m_granted && diamond > 0) user->addDiamond(diamond, kReason, kReason, 0, 0);

    // Sent whenever this view is built, also when nothing was granted this time.
    GameHttps::getInstance()->postNotification("1014", nullptr);
}

void PropShowDlg::showRain() {
    if (!m_inner) return;
    engine::ParticleSystem* rain = engine::ParticleSystem::create("particle/coinrain.plist");
    // If the particle file cannot be loaded, the dialog goes on without rain.
    if (!rain) return;
    rain->setAnchorPoint(kCentre);
    // The emitter sits at y 730, just over the top of a 720 high layout, so the coins fall into
    // view.
    rain->setPosition(engine::Vec2(640, 730));
    m_inner->addChild(rain);
}

// Runs the closing steps once: the opener's function, then the "41007" notification if it was
// asked for, then hide(). The flag is set before any outside code runs, so a second touch or a
// call back into onClose() returns at once.
void PropShowDlg::onClose() {
    if (m_closing) return;
    m_closing = true;
    // The opener's function or an observer may drop the last other reference to this dialog.
    engine::RefPtr<PropShowDlg> keep(this);
    if (m_data && m_data->m_callFunc) {
        // Calling a copy keeps the function object alive even if the call itself replaces or frees
        // m_data.
        const std::function<void(engine::Ref*)> callFunc = m_data->m_callFunc;
        callFunc(nullptr);
    }
    if (m_notify) {
        m_notify = false;
        engine::NotificationCenter::getInstance()->postNotification("41007", this);
    }
    hide();
}
