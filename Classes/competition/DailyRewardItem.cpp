/*
 * Draws one day card and switches it between its three looks. init builds every part once,
 * including both ribbons and the grey cover. setData then swaps the title, icon and amount, and
 * setState only toggles which of the marks is visible. The two setters are independent, so they
 * may come in either order and be repeated, but both need the nodes that init made.
 */
#include "competition/DailyRewardItem.h"

#include <json/json.h>

#include "Base/GameUserData.h"
#include "Base/PropModel.h"
#include "Base/Tools.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {
// Sizes the plate and the grey cover alike, and the strip's width follows from it.
const engine::Size kCard(230, 180);
// The grey cover's corner; the card lies under it.
const engine::Vec2 kCover(-46, -130);
}  // namespace

DailyRewardItem* DailyRewardItem::create() { return engine::createWithInit<DailyRewardItem>(); }

bool DailyRewardItem::init() {
    if (!engine::Node::init()) return false;
    m_holder = engine::Layer::create();
    m_holder->setContentSize(engine::Size::ZERO);
    addChild(m_holder);

    engine::NineSliceSprite* card = Tools::nineSliceOfFrame("ui_gonggong_paihangkuang_9s.png");
    card->setPreferredSize(kCard);
    // The plate is placed by its centre, so half its size is added to the corner: (-46 + 115, -130
    // + 90) = (69, -40). The grey cover, placed by its corner, then lies exactly over it.
    card->setPosition(engine::Vec2(kCover.x + kCard.width / 2, kCover.y + kCard.height / 2));
    m_holder->addChild(card);

    engine::Sprite* light = Tools::spriteOfFrame("ui_gonggong_sheguang.png");
    light->setPosition(engine::Vec2(light->getContentSize().width / 2 - 50, 46 - light->getContentSize().height / 2));
    m_holder->addChild(light);

    // Empty holders fix the place of the title and the icon, so setData can throw away the
    // children without having to place or layer them anew.
    m_titleHolder = engine::Node::create();
    m_titleHolder->setPosition(engine::Vec2(66, 28));
    m_holder->addChild(m_titleHolder, 2);
    m_iconHolder = engine::Node::create();
    m_iconHolder->setPosition(engine::Vec2(60, 42));
    m_holder->addChild(m_iconHolder, 1);

    // The strip is 218 wide, 12 less than the card. It lies at z 2, over the icon at z 1, and the
    // amount at z 3 stays readable on top of it.
    engine::ColorLayer* strip = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 150), kCard.width - 12, 40);
    strip->setPosition(engine::Vec2(-46, -122));
    m_holder->addChild(strip, 2);
    m_amount = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "x0");
    m_amount->setScale(0.8f);
    m_amount->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_amount->setPosition(engine::Vec2(70, -100));
    m_holder->addChild(m_amount, 3);

    auto ribbon = [this](const char* band, const char* caption, const engine::Vec2& captionOffset) {
        engine::Sprite* mark = Tools::spriteOfFrame(band);
        const engine::Size size = mark->getContentSize();
        // Puts the band's top left corner at (-49, 48) whatever its size, slightly outside the
        // plate's corner at (-46, 50) on the left.
        mark->setPosition(engine::Vec2(size.width / 2 - 49, 48 - size.height / 2));
        engine::Sprite* text = Tools::spriteOfFrame(caption);
        // The caption is placed inside the band: x counts from its middle, and y is the given
        // offset less half its height. For a band 80 high an offset of 82 gives 42, just above the
        // middle at 40.
        text->setPosition(engine::Vec2(size.width / 2 + captionOffset.x, captionOffset.y - size.height / 2));
        mark->addChild(text);
        // Under the day title, which stays readable.
        m_holder->addChild(mark, 1);
        return mark;
    };
    // Both ribbons lie at the same corner, so at most one may be visible at a time; setState sees
    // to that.
    m_claimedMark = ribbon("ui_gonggong_jiaodai_lanse.png", "ui_wenzi_yiling.png", engine::Vec2(6, 82));
    m_todayMark = ribbon("ui_gonggong_jiaodai_lvse.png", "ui_wenzi_jintian.png", engine::Vec2(10, 80));

    m_grey = engine::ColorLayer::create(engine::Color4B(100, 100, 100, 120), kCard.width, kCard.height);
    m_grey->setPosition(kCover);
    // Added to the card itself at z 10, over the holder with all other parts, so the whole card is
    // dimmed.
    addChild(m_grey, 10);
    // Needs both ribbons and the cover to exist, so it comes last.
    setState(STATE_CLAIMED);
    return true;
}

void DailyRewardItem::setData(const std::string& rowText) {
    const Json::Value row = safeJson::objectFromText(rowText);
    // Old children go first, so a second call replaces the title instead of stacking a new one on
    // it.
    m_titleHolder->removeAllChildren();
    // The picture's name is made from the row's id, so id 3 asks for "day3.png".
    m_titleHolder->addChild(Tools::spriteOfFrame("day" + std::to_string(safeJson::memberInt(row, "id")) + ".png"));
    m_amount->setString("x" + std::to_string(safeJson::memberInt(row, "num")));
    m_iconHolder->removeAllChildren();
    engine::Sprite* icon = Tools::spriteOfFrame(PropModel(safeJson::memberInt(row, "propId")).icon());
    const engine::Size size = icon->getContentSize();
    // Keeps the icon's top left corner at (20, 10) in its holder for icons of any size.
    icon->setPosition(engine::Vec2(size.width / 2 + 20, 10 - size.height / 2));
    m_iconHolder->addChild(icon);
}

void DailyRewardItem::setState(int state) {
    item_state = state;
    // Exactly one of the three shows for the states 0, 1 and 2; any other value hides them all.
    m_claimedMark->setVisible(state == STATE_CLAIMED);
    m_todayMark->setVisible(state == STATE_TODAY);
    m_grey->setVisible(state == STATE_LATER);
}
