/*
 * Sells three gift packs, shown singly or side by side. init makes the layers, show builds the
 * panels and picks the layout from m_param1, and addContent fills a panel from kPacks and ties its
 * button to a payment. The payment's callback leads to grant, which credits the pack, stores its
 * key and greys the button. The panel, button, caption and halo vectors share the pack number as
 * index, so show sizes them before addContent or showOwned runs.
 */
#include "competition/BigGiftDlg.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GamePetsData.h"
#include "Base/GamePropsData.h"
#include "Base/GameUserData.h"
#include "Base/PayApi.h"
#include "Base/RoleModel.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "actors/PetAnimationData.h"
#include "actors/PetData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {
const engine::Size kPanel(310, 580);
// Panel centres lie 400 apart; with a width of 310 that leaves a gap of 90 between neighbours.
const engine::Vec2 kPanelAt[BigGiftDlg::PACK_COUNT] = {{240, 340}, {640, 340}, {1040, 340}};
const engine::Color3B kOwnedTint(180, 180, 180);
const char* const kOwnedPicture = "ui_wenzi-yiyongyou.png";
// The prop that Pack::dashes counts; the third slot of each pack shows its picture.
const int kDash = 5008;

// One pack's looks and contents. The amounts the player sees are drawn into the caption pictures,
// so a change to gold, diamonds or dashes needs a matching picture too.
struct Pack {
    const char* headline;
    const char* slogan;
    const char* slots[4][2];  // icon, caption
    const char* price;
    int gold;
    int diamonds;
    int dashes;
    int role;  // 0: none
    int pet;   // 0: none
};

// The position in this table is the pack number, which also selects the pay item, the payment
// callback and the stored key. Reordering the rows would make keys already stored refer to other
// packs.
const Pack kPacks[BigGiftDlg::PACK_COUNT] = {
    {"ui_gonggong_wenzi-sqdr.png",
     "ui_gonggong_libao-guanggaoyu-shensheshou.png",
     {{"ui_gonggong_jinbi.png", "ui_gonggong_libao-wenzi-5000j.png"},
      {"ui_gonggong_zuanshi.png", "ui_gonggong_libao-wenzi-150z.png"},
      {"prop5008.png", "ui_gonggong_libao-wenzi-5cc.png"},
      {"ui_gonggong_sjl.png", "ui_gonggong_libao-wenzi-sjl.png"}},
     "ui_gonggong_libao-wenzi-15.png", 5000, 150, 5, 2, 0},
    {"ui_gonggong_wenzi-sqds.png",
     "ui_gonggong_libao-guanggaoyu-jinfa.png",
     {{"ui_gonggong_jinbi.png", "ui_gonggong_libao-wenzi-10000j.png"},
      {"ui_gonggong_zuanshi.png", "ui_gonggong_libao-wenzi-300z.png"},
      {"prop5008.png", "ui_gonggong_libao-wenzi-10cc.png"},
      {"ui_gonggong_npl.png", "ui_gonggong_libao-wenzi-ll.png"}},
     "ui_gonggong_libao-wenzi-30.png", 10000, 300, 10, 5, 0},
    {"ui_gonggong_wenzi-cwdl.png",
     "ui_gonggong_libao-guanggaoyu-guangyihu.png",
     {{"ui_gonggong_jinbi.png", "ui_gonggong_libao-wenzi-10000j.png"},
      {"ui_gonggong_zuanshi.png", "ui_gonggong_libao-wenzi-300z.png"},
      {"prop5008.png", "ui_gonggong_libao-wenzi-10cc.png"},
      {"ui_gonggong_gyhh.png", "ui_gonggong_libao-wenzi-gyh.png"}},
     "ui_gonggong_libao-wenzi-30.png", 10000, 300, 10, 0, 8},
};

engine::NineSliceSprite* panelSprite() {
    engine::NineSliceSprite* panel = Tools::nineSliceOfFrame("ui_gonggong_datankuang_di_9s.png");
    panel->setPreferredSize(kPanel);
    panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    return panel;
}

// Maps a draw onto the range: with 1.5 and 3.5, a draw of 0.5 gives 2.5.
float randomBetween(float low, float high) {
    return low + static_cast<float>(engine::Random::nextDouble()) * (high - low);
}

// The idle figure of a pack: frames named `format` from 1 up (stopping at the first missing),
// the last one held `hold` frames more.
engine::Sprite* idleFigure(const char* format, int last, int hold) {
    // The sprite begins with a fixed picture; the animation replaces it with the frames of the
    // requested figure.
    engine::Sprite* figure = Tools::spriteOfFrame("daiji_xiao1.png");
    engine::Animation* frames = Tools::animationOfFrames(format, 1, last, 0.06f, true);
    // The list can be empty when the first frame is missing, and back() on an empty vector is
    // undefined.
    if (hold > 0 && !frames->getFrames().empty()) {
        // Taken once before the loop, so each added frame is the same last picture. The list's own
        // reference keeps it alive while the list grows.
        engine::Ref* held = frames->getFrames().back().get();
        for (int i = 0; i < hold; ++i) frames->addFrame(held);
    }
    figure->runAction(engine::RepeatForever::create(engine::Animate::create(frames)));
    return figure;
}
}  // namespace

BigGiftDlg* BigGiftDlg::create() { return engine::createWithInit<BigGiftDlg>(); }

void BigGiftDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return BigGiftDlg::create(); });
}

BigGiftDlg::BigGiftDlg() = default;

// Balances the two retains in init. The pointers are still null if init gave up before creating
// the layers.
BigGiftDlg::~BigGiftDlg() {
    if (m_root) m_root->release();
    if (m_board) m_board->release();
}

// Only a stored 1 counts as bought; a key never written reads as the default 0.
bool BigGiftDlg::isBought(int pack) {
    return ZelqData::getInstance()->getNativeInteger(StoreKey::bigGift(pack), 0) == 1;
}

bool BigGiftDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    m_root = engine::Layer::create();
    // Retained because the members are used until the destructor, even after the content has let
    // go of its children.
    m_root->retain();
    m_root->setPosition(engine::Vec2(640, 360));
    m_content->addChild(m_root, 1);
    m_board = engine::Layer::create();
    m_board->retain();
    m_content->addChild(m_board, 1);
    engine::ColorLayer* dim = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 128));
    dim->setScale(5);
    m_content->addChild(dim);
    return true;
}

void BigGiftDlg::onEnter() { BaseDialog::onEnter(); }

// Emptying m_panels also matters to show, which refuses to build while it has entries. With
// m_buyBtns empty, showOwned returns early, so a grant that comes after the exit doesn't reach for
// a removed button.
void BigGiftDlg::onExit() {
    BaseDialog::onExit();
    // The content is emptied as the dialog leaves; nothing below may be reached again.
    m_panels.clear();
    m_buyBtns.clear();
    m_priceCaps.clear();
    m_halos.clear();
    m_closeBtn = nullptr;
}

// Takes the touch wherever it lands, inside or outside a panel.
bool BigGiftDlg::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void BigGiftDlg::show(EventData* data) {
    BaseDialog::show(data);
    // Without a record there is no layout to choose, and filled panels mean the content is already
    // built, so a repeated show adds nothing twice.
    if (!data || !m_board || !m_panels.empty()) return;
    engine::NineSliceSprite* wide = engine::NineSliceSprite::create("ui/new_res/ui_gonggong_libao-guanbidiban.png");
    wide->setPreferredSize(engine::Size(1250, 700));
    wide->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    wide->setPosition(engine::Vec2(640, 360));
    // The z orders on the board run from back to front: this plate at -3, halos at -2, panels at
    // -1, the close button at 100.
    m_board->addChild(wide, -3);
    m_closeBtn = Button::create("ui_gonggong_guanbianniu.png");
    m_closeBtn->setPosition(engine::Vec2(1240, 690));
    m_closeBtn->setOnClicked([this]() { hide(); });
    m_board->addChild(m_closeBtn, 100);

    engine::ColorLayer* backing = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 127), 1280, 720);
    backing->setPosition(engine::Vec2(640, 360));
    m_root->addChild(backing);
    // addContent writes into these by index, so they need their full size first. Entries of packs
    // that aren't shown stay null, which showOwned checks.
    m_buyBtns.assign(PACK_COUNT, nullptr);
    m_priceCaps.assign(PACK_COUNT, nullptr);
    m_halos.assign(PACK_COUNT, nullptr);
    // All three panels are made, hidden, even when a single pack is wanted, so m_panels can be
    // indexed by pack number in each layout.
    for (int i = 0; i < PACK_COUNT; ++i) {
        engine::NineSliceSprite* panel = panelSprite();
        panel->setPosition(kPanelAt[i]);
        panel->setVisible(false);
        m_board->addChild(panel, -1);
        m_panels.push_back(panel);
    }
    wide->setVisible(false);

    const int p = data->m_param1;
    // Values above 2 show everything and 0 to 2 one pack; a negative value leaves the panels
    // hidden with only the backing and the close button.
    if (p > 2) {
        wide->setVisible(true);
        for (int i = 0; i < PACK_COUNT; ++i) {
            m_panels[i]->setVisible(true);
            addContent(i);
            addStars(m_panels[i]);
        }
    } else if (p >= 0) {
        m_panels[p]->setVisible(true);
        // The panel moves to the middle before addContent and addStars run, since they read its
        // position to place the halo and the stars.
        m_panels[p]->setPosition(engine::Vec2(640, 340));
        addContent(p);
        if (m_halos[p]) m_halos[p]->setPosition(engine::Vec2(640, 510));
        // Puts the button at the single panel's upper right corner: the panel reaches 640 + 155 =
        // 795 across and 340 + 290 = 630 up, so the button's position is 21 left of and 8 below
        // that corner.
        m_closeBtn->setPosition(engine::Vec2(774, 622));
        addStars(m_panels[p]);
    }
    // Runs last because it changes buttons that addContent creates. Bought packs outside the
    // current layout have a null button and are passed over.
    for (int i = 0; i < PACK_COUNT; ++i)
        if (isBought(i)) showOwned(i);
}

// Builds one panel from back to front: backgrounds, header, four item plates, the figure and the
// buy button. Needs m_panels filled and the other vectors sized, and is called once per shown
// pack.
void BigGiftDlg::addContent(int n) {
    const Pack& pack = kPacks[n];
    engine::Node* panel = m_panels[n];
    engine::Sprite* halo = Tools::spriteOfFrame("ui_gonggong_yijianmanji-guangquan.png");
    halo->setScale(3.5f);
    // The halo is a child of the board, not of the panel, so that it can lie behind the panel; its
    // x therefore comes from the panel's position.
    halo->setPosition(engine::Vec2(panel->getPositionX(), 510));
    m_board->addChild(halo, -2);
    m_halos[n] = halo;

    // Places a node in the panel's own coordinates, where x 155 is the middle of the 310 width.
    auto put = [panel](engine::Node* node, float x, float y, int z = 1) {
        node->setPosition(engine::Vec2(x, y));
        panel->addChild(node, z);
        return node;
    };
    put(Tools::spriteOfFrame("ui_gonggong_renwudi_3.png"), 155, 320);
    put(Tools::spriteOfFrame("ui_gonggong_libao-darenkuang.png"), 155, 290);
    for (int side = 0; side < 2; ++side) {
        engine::Sprite* corner = Tools::spriteOfFrame("ui_gonggong_libao-jiao.png");
        // One corner picture serves both sides; the left one is mirrored.
        corner->setFlippedX(side == 0);
        put(corner, side == 0 ? 55 : 255, 600, 2);
    }
    engine::Sprite* header = Tools::spriteOfFrame("ui_gonggong_libao-taitou.png");
    put(header, 155, 565, 2);
    const engine::Size headerSize = header->getContentSize();
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* light = Tools::spriteOfFrame("frameLight0.png");
        light->setPosition(engine::Vec2(headerSize.width * (i == 0 ? 0.25f : 0.75f), headerSize.height / 2));
        // Thirteen frames, 0 to 12, at 1/13 second each make a one-second sweep, followed by three
        // seconds of rest.
        light->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::Animate::create(Tools::animationOfFrames("frameLight%d.png", 0, 12, 1.0f / 13)),
            engine::DelayTime::create(3.0f))));
        header->addChild(light, 1);
    }
    engine::Sprite* headline = Tools::spriteOfFrame(pack.headline);
    headline->setPosition(engine::Vec2(headerSize.width / 2, headerSize.height / 2));
    header->addChild(headline, 2);
    put(Tools::spriteOfFrame(pack.slogan), 155, 470, 2);

    const engine::Vec2 slots[4] = {{95, 380}, {215, 380}, {75, 290}, {235, 290}};
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* plate = Tools::spriteOfFrame("ui_gonggong_libao-kuangdi.png");
        plate->setScale(0.8f);
        put(plate, slots[i].x, slots[i].y, 3);
        // The content size leaves out the plate's 0.8 scale, which is right here: the children are
        // placed in the plate's unscaled space and shrink along with it.
        const engine::Size size = plate->getContentSize();
        const engine::Vec2 middle(size.width / 2, size.height / 2);
        engine::Sprite* icon = Tools::spriteOfFrame(pack.slots[i][0]);
        icon->setPosition(middle);
        plate->addChild(icon, 1);
        engine::Sprite* frame = Tools::spriteOfFrame("ui_gonggong_touxiangkuang.png");
        frame->setPosition(middle);
        plate->addChild(frame, 2);
        engine::Sprite* caption = Tools::spriteOfFrame(pack.slots[i][1]);
        // Anchored at its top edge and set at height 0, the caption hangs just below the plate.
        caption->setAnchorPoint(engine::Vec2(0.5f, 1));
        caption->setPosition(engine::Vec2(size.width / 2, 0));
        plate->addChild(caption, 3);
    }
    // The same glow is drawn twice, the second turned by 180 degrees, to make both halves of the
    // light.
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* glow = Tools::spriteOfFrame("ui_gonggong_beijinguangxiaoguo-zhanyong.png");
        glow->setScale(0.5f);
        glow->setRotation(i == 0 ? 0.0f : 180.0f);
        put(glow, 155, 185);
    }
    put(Tools::spriteOfFrame("ui_gonggong_renwuchongwutai.png"), 155, 120, 2);
    if (n == 0) {
        put(idleFigure("daiji_lao%d.png", 12, 0), 155, 135, 4);
    } else if (n == 1) {
        // The last frame is repeated 20 times, which at 0.06 seconds each holds the pose for 1.2
        // seconds more per round.
        put(idleFigure("daiji_nv%d.png", 13, 20), 155, 135, 4);
    } else {
        PetData* pets = PetData::getInstance();
        const PetData::BuildInfo build = pets->retrieveBuildInfo("guangyishi");
        engine::Armature* pet = engine::Armature::create(build.m_artName);
        // If the armature can't be made, the pack simply shows no pet and can still be bought;
        // without the name record the pet stands there with no movement started.
        if (pet) {
            if (PetAnimationData* names = pets->getPetAnimationData()) pet->getAnimation()->play(names->m_idleA);
            pet->setScale(0.45f);
            pet->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            put(pet, 112, 195, 4);
        }
    }

    Button* buy = Button::create("ui_gonggong_libao-anniu.png");
    buy->setSurfacePng(pack.price, true);
    buy->setPosition(engine::Vec2(155, 70));
    // n is captured by value, as the tap comes long after addContent has returned.
    buy->setOnClicked([this, n]() {
        Tools::getInstance()->playEffect("sound/50.ogg", false, 0.8f, false);
        // The payment callback takes no argument and can't be told the pack, so each pack has its
        // own method. For n = 2 this picks buyHanler2 and pay item 11 + 2 = 13.
        void (BigGiftDlg::*grants[PACK_COUNT])() = {&BigGiftDlg::buyHanler0, &BigGiftDlg::buyHanler1,
                                                    &BigGiftDlg::buyHanler2};
        PayApi::getInstance()->asynPay(this, grants[n], FIRST_PAY_ITEM + n);
    });
    panel->addChild(buy, 5);
    m_buyBtns[n] = buy;
    m_priceCaps[n] = buy->getSurfacePng();
}

// Scatters four blinking stars over the panel's area; around a centre of (240, 340) they fall
// between x 85 and 395 and y 50 and 630. They are added to m_content above the board, and the
// panel's position can be used unchanged because init leaves the board unmoved.
void BigGiftDlg::addStars(engine::Node* panel) {
    const engine::Vec2 centre = panel->getPosition();
    for (int i = 0; i < 4; ++i) {
        engine::Sprite* star = engine::Sprite::create("texiao/blink_star.png");
        star->setPosition(centre + engine::Vec2(randomBetween(-kPanel.width / 2, kPanel.width / 2),
                                                randomBetween(-kPanel.height / 2, kPanel.height / 2)));
        star->setOpacity(0);
        // The times are drawn once per star and then repeat, so the stars drift out of step. A
        // round lasts between 0.3 + 0.3 + 1.5 = 2.1 and 0.5 + 0.5 + 3.5 = 4.5 seconds.
        star->runAction(engine::RepeatForever::create(engine::Sequence::create(
            engine::FadeIn::create(randomBetween(0.3f, 0.5f)), engine::FadeOut::create(randomBetween(0.3f, 0.5f)),
            engine::DelayTime::create(randomBetween(1.5f, 3.5f)))));
        m_content->addChild(star, 100);
    }
}

void BigGiftDlg::showOwned(int n) {
    // The size check covers the emptied vector after onExit, the null check a pack that isn't
    // shown.
    Button* buy = m_buyBtns.size() > static_cast<size_t>(n) ? m_buyBtns[n] : nullptr;
    if (!buy) return;
    buy->setEnabled(false);
    buy->setColor(kOwnedTint);
    buy->setSurfacePng(kOwnedPicture, true);
    // Read again after the picture change, so the stored caption is the one the button now uses.
    m_priceCaps[n] = buy->getSurfacePng();
}

// Runs once a payment has succeeded. The key is written before the button is greyed and before the
// packs are counted, so this pack is already included in both.
void BigGiftDlg::grant(int n) {
    const Pack& pack = kPacks[n];
    ZelqData* data = ZelqData::getInstance();
    data->showUITips("ui_gonggong_fuchuang_goumaichengong.png", ZelqData::TIP_PICTURE, 0);
    if (GameUserData* user = data->m_userData) {
        user->addGold(pack.gold, "Gift Buy Coin");
        user->addDiamond(pack.diamonds, "Gift Buy diamong", "", 0, 0);
        if (user->m_props) user->m_props->addPropById(kDash, pack.dashes, "giftBuy");
        // Role and pet numbers of 0 mean the pack has none, so those steps are skipped.
        if (pack.role) RoleModel(pack.role).setIsHave(true);
        // A pet the player already has is left alone, so its record isn't written again.
        if (pack.pet && user->m_pets && !user->m_pets->checkIdIsExit(pack.pet)) user->m_pets->updatePets(pack.pet, 0);
    }
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->postNotification("41002");
    data->setNativeInteger(StoreKey::bigGift(n), 1);
    showOwned(n);
    // Posted after the key is stored, so a listener that asks isBought gets the new answer;
    // "41002" above goes out before that.
    center->postNotification("410014");
    bool all = true;
    for (int i = 0; i < PACK_COUNT; ++i) all = all && isBought(i);
    // Looks at all three packs, not just the visible one: buying the last missing pack closes a
    // single-pack dialog too.
    if (all) hide();
}
