/*
 * Builds the versus card and turns its two buttons into a single outcome. The fixed parts (box,
 * horns, turning halos, buttons) are made once in init, while show keeps the opener's callback and
 * then fills in both sides from the event data. Both buttons lead to close, which calls the
 * callback only for an accepted challenge and then removes the dialog. The box is the shared
 * piece: buildFrame creates and retains it, buildCard hangs the heads, names and scores on it, and
 * the destructor releases it, so init must have succeeded before show is called.
 */
#include "competition/ChallengeConfirmDialog.h"

#include <json/json.h>

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {

const engine::Vec2 kCentre(0.5f, 0.5f);
const engine::Size kBoxSize(515, 265);
const engine::Size kCardSize(440, 196);
const char* const kHeadFrame = "ui_gonggong_touxiangkuang.png";

// The anchor is put in the middle, so positions given to the result are centres. The result is
// used without a null test.
engine::NineSliceSprite* nineSlice(const std::string& frame, const engine::Size& size) {
    engine::NineSliceSprite* sprite = Tools::nineSliceOfFrame(frame);
    sprite->setPreferredSize(size);
    sprite->setAnchorPoint(kCentre);
    return sprite;
}

// The rival's name, or the text "no_name" when the row has none.
std::string rivalName(const Json::Value& row) {
    // An empty text is treated like a missing name, so a row of "{}" also gives "no_name" and the
    // label is never blank.
    const std::string name = safeJson::memberText(row, "rolename");
    return name.empty() ? std::string("no_name") : name;
}

}  // namespace

ChallengeConfirmDialog* ChallengeConfirmDialog::create() { return engine::createWithInit<ChallengeConfirmDialog>(); }

// The builder is filed under the dialog id, so a record whose m_dialogId is 20008, such as the one
// EndlessDialog::challengeCallBack makes, leads to this class.
void ChallengeConfirmDialog::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return ChallengeConfirmDialog::create(); });
}

ChallengeConfirmDialog::ChallengeConfirmDialog() { setAutoClose(false); }

ChallengeConfirmDialog::~ChallengeConfirmDialog() {
    // Balances the retain in buildFrame. The box is still null when init stopped before
    // buildFrame, hence the test.
    if (m_box) m_box->release();
}

bool ChallengeConfirmDialog::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    setContentSize(engine::Size(1280, 720));
    buildFrame();
    return true;
}

void ChallengeConfirmDialog::buildFrame() {
    m_box = nineSlice("ui_gonggong_tankuang1_9s.png", kBoxSize);
    // Kept: the content is emptied when the card leaves the screen.
    m_box->retain();
    // (640, 360) is the middle of the 1280 x 720 content. The box sits at z 5, over the horns (4)
    // and the halos (1 to 3), so these show only where they reach past its edge.
    m_box->setPosition(engine::Vec2(640, 360));
    m_content->addChild(m_box, 5);

    for (int side = 0; side < 2; ++side) {
        engine::Sprite* horn = Tools::spriteOfFrame("ui_gonggong_niujiao.png");
        horn->setScale(0.5f);
        // One picture serves both sides: the right horn is mirrored, and the two stand 220 to the
        // left and right of x 640.
        horn->setFlippedX(side == 1);
        horn->setPosition(engine::Vec2(side == 0 ? 420 : 860, 480));
        m_content->addChild(horn, 4);
    }
    // The three halos share this centre, 90 above the middle of the box. The first two turn at
    // different speeds, 5 and 3.5 seconds a round, so their patterns keep shifting against each
    // other.
    const engine::Vec2 haloAt(640, 450);
    engine::Sprite* halo1 = engine::Sprite::create("dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png");
    halo1->setScale(1.25f);
    halo1->setPosition(haloAt);
    halo1->runAction(engine::RepeatForever::create(engine::RotateBy::create(5.0f, 360.0f)));
    m_content->addChild(halo1, 1);
    engine::Sprite* halo2 = engine::Sprite::create("dialog/ui_gonggong_youxiing_fuhuoguangquan_2.png");
    halo2->setScale(1.3f);
    halo2->setPosition(haloAt);
    halo2->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.5f, 360.0f)));
    m_content->addChild(halo2, 2);
    engine::Sprite* halo3 = engine::Sprite::create("dialog/ui_gonggong_youxiing_fuhuoguangquan_3.png");
    halo3->setScale(1.25f);
    halo3->setPosition(haloAt);
    // The halo pulses: it grows to 1.35 in 1.35 seconds, then shrinks to 1.2 in 1.2 seconds. The
    // 1.25 set above is only the starting size of the first round.
    halo3->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(1.35f, 1.35f), engine::ScaleTo::create(1.2f, 1.2f))));
    m_content->addChild(halo3, 3);

    m_challengeButton = Button::create("ui_gonggong_daanniu_lvse.png");
    m_challengeButton->setScale(0.8f, true);
    m_challengeButton->setPosition(engine::Vec2(kBoxSize.width / 2, 40));
    // A missing caption picture leaves the button without its text, but still usable.
    if (engine::Sprite* caption = engine::Sprite::createWithSpriteFrameName("ui_wenzi_tiaozhan.png")) {
        const engine::Size size = m_challengeButton->getContentSize();
        caption->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        m_challengeButton->addChild(caption);
        Tools::getInstance()->autoScaleButtonText(m_challengeButton, caption);
    }
    // The buttons are our descendants, so they never outlive this dialog.
    m_challengeButton->setOnClicked([this]() { close(true); });
    // Both buttons are at z 10 in the box, over the card at z 1 and the heads at z 8, so the
    // content added later by buildCard cannot cover them.
    m_box->addChild(m_challengeButton, 10);

    m_closeButton = Button::create("ui_gonggong_guanbianniu.png");
    // 38 in from the top right corner of the box, which is (477, 227) for the 515 x 265 box.
    m_closeButton->setPosition(engine::Vec2(kBoxSize.width - 38, kBoxSize.height - 38));
    m_closeButton->setOnClicked([this]() { close(false); });
    m_box->addChild(m_closeButton, 10);
}

void ChallengeConfirmDialog::onEnter() { BaseDialog::onEnter(); }

void ChallengeConfirmDialog::onExit() { BaseDialog::onExit(); }

// Claims the touch wherever it lands and does not pass it to the base class, so a tap beside the
// card has no effect here.
bool ChallengeConfirmDialog::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void ChallengeConfirmDialog::show(EventData* data) {
    // Without data there is nothing to fill in, so the dialog is not shown at all. Call show once
    // per dialog: buildCard adds its parts to the box and removes none.
    if (!data) return;
    m_acceptFunc = data->m_callBack1;
    buildCard(data);
    BaseDialog::show(data);
}

void ChallengeConfirmDialog::buildCard(EventData* data) {
    // The rival arrives as JSON text. The opener sends "{}" when it has no row, and the card is
    // then built from the fallback values of the safeJson readers.
    const Json::Value rival = safeJson::objectFromText(data->m_json);
    const float W = kBoxSize.width;
    const float H = kBoxSize.height;

    engine::NineSliceSprite* card = nineSlice("ui_gonggong_xiaocandankuang_9s.png", kCardSize);
    card->setPosition(engine::Vec2(W / 2, H / 2));
    m_box->addChild(card, 1, TAG_CARD);
    engine::Sprite* divider = Tools::spriteOfFrame("ui_gonggong_fengexian.png");
    // The picture is turned upright and placed in the middle of the card, where it parts the
    // player's half from the rival's.
    divider->setRotation(90);
    divider->setPosition(engine::Vec2(kCardSize.width / 2, kCardSize.height / 2));
    card->addChild(divider);
    engine::Sprite* vs = Tools::spriteOfFrame("ui_gonggong_vs.png");
    vs->setPosition(engine::Vec2(W / 2, H - 25));
    m_box->addChild(vs, 10, TAG_VS);

    // The profile may be null; the player's name is then left empty while the rest of the card is
    // built as usual.
    GameUserData* user = ZelqData::getInstance()->m_userData;
    for (int side = 0; side < 2; ++side) {
        engine::Sprite* head = side == 0 ? Tools::getInstance()->getCurrentHeadSprite()
                                         : Tools::getInstance()->getHeadSpriteForUid(safeJson::memberInt(rival, "uid"));
        // A side without a head picture ends the build.
        if (!head) return;
        // With a box 515 wide the heads stand at x 182.5 and 332.5, both at y 240, and the versus
        // picture sits midway between them at x 257.5.
        const engine::Vec2 at(W / 2 + (side == 0 ? -75 : 75), H - 25);
        head->setPosition(at);
        // The head lies at z 8 and its frame at z 9, so the frame's rim covers the picture's edge.
        // The tags come out as 10 for the player and 11 for the rival.
        m_box->addChild(head, 8, TAG_HEAD + side);
        engine::Sprite* frame = Tools::spriteOfFrame(kHeadFrame);
        frame->setPosition(at);
        m_box->addChild(frame, 9);

        const std::string name = side == 0 ? (user ? user->m_roleName : std::string()) : rivalName(rival);
        // The middle of each half of the card: 440 / 4 = 110 for the player and 110 + 220 = 330
        // for the rival.
        const float x = kCardSize.width / 4 + side * kCardSize.width / 2;
        engine::Label* nameLabel = engine::Label::createWithSystemFont(name, "DroidSansFallback", 28);
        nameLabel->setScale(0.8f);
        nameLabel->setColor(engine::Color3B(89, 66, 22));
        nameLabel->setAnchorPoint(kCentre);
        nameLabel->setPosition(engine::Vec2(x, kCardSize.height / 2 + 35));
        card->addChild(nameLabel, 1, TAG_NAME + side);

        // The player's score comes from the opener in m_param1 and is not read from the profile
        // here; the rival's comes from the row.
        const int score = side == 0 ? data->m_param1 : safeJson::memberInt(rival, "score");
        engine::Label* scoreLabel =
            engine::Label::createWithBMFont("fonts/yellowFont.fnt", Tools::getInstance()->getValueWithDot(score));
        // The score is the last part of a side, so skipping it loses nothing else and the other
        // side is still built.
        if (!scoreLabel) continue;
        scoreLabel->setScale(0.8f);
        scoreLabel->setAnchorPoint(kCentre);
        scoreLabel->setPosition(engine::Vec2(x, kCardSize.height / 2 - 35));
        card->addChild(scoreLabel, 1, TAG_SCORE + side);
    }
}

void ChallengeConfirmDialog::close(bool accept) {
    // One close per card: a second tap in the same frame does nothing.
    if (m_closing) return;
    // Set before the callback runs, so a close that comes back in through the callback ends at the
    // test above. It is never reset: a closed card stays closed.
    m_closing = true;
    // Holds the dialog until the end of this method, because the callback or the removal from the
    // parent may drop the last other reference to it.
    engine::RefPtr<ChallengeConfirmDialog> keep(this);
    if (accept && m_acceptFunc.isSet()) {
        // A copy: the callback may change what this card holds.
        const EventData::CallBack accepted = m_acceptFunc;
        accepted.call();
    }
    // Comes after the callback, so the card is still in place while the opener reacts.
    removeFromParentAndCleanup(true);
}
