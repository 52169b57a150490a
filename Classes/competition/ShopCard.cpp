/*
 * Supplies the building blocks of a shop card and the way to the recharge dialog. The replace
 * methods remove a child by its tag before adding the new one, so they can be called again when a
 * cell changes its row. The add methods set no tag and would pile up if repeated on one cell, so
 * they belong to its first setup. Positions derive from the frame size the caller passes in, with
 * the frame's lower-left corner at the cell's origin.
 */
#include "competition/ShopCard.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/PropModel.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {
// Must equal RechargeDialog::DIALOG_ID, the number under which that dialog registers its builder.
const int kRechargeDialogId = 30006;
}  // namespace

// The glow is returned at rest; the animation starts only when the sprite is passed to runGlow().
engine::Sprite* ShopCard::addFrameAndGlow(engine::Node* cell, const engine::Size& frame) {
    engine::NineSliceSprite* box = Tools::nineSliceOfFrame("ui_gonggong_paihangkuang_9s.png");
    box->setPreferredSize(frame);
    box->setAnchorPoint(engine::Vec2(0, 0));
    box->setPosition(engine::Vec2(0, 0));
    cell->addChild(box);
    engine::Sprite* glow = Tools::spriteOfFrame("pbg0.png");
    glow->setAnchorPoint(engine::Vec2(0, 1));
    glow->setPosition(engine::Vec2(0, frame.height - 20));
    cell->addChild(glow);
    return glow;
}

void ShopCard::runGlow(engine::Sprite* glow) {
    if (!glow) return;
    // Ends the earlier loop first, so a second call restarts the animation and does not run two on
    // one sprite.
    glow->stopAllActions();
    glow->runAction(engine::RepeatForever::create(
        engine::Animate::create(Tools::animationOfFrames("pbg%d.png", 0, 14, 1.0f / 15))));
}

void ShopCard::replaceCaption(engine::Node* cell, const engine::Size& frame, int rowId) {
    cell->removeChildByTag(TAG_CAPTION);
    engine::Sprite* caption = Tools::spriteOfFrame(PropModel(rowId).getNameImageRes());
    caption->setAnchorPoint(engine::Vec2(0.5f, 1));
    caption->setPosition(engine::Vec2(frame.width / 2, frame.height - 10));
    cell->addChild(caption, 1, TAG_CAPTION);
}

// The moves have absolute targets, so after the first step the icon swings between lift + 5 and
// settle, half a second each way. With a frame height of 250, lift 10 and settle -5, it starts at
// y 135 and then moves between 140 and 120.
void ShopCard::replaceIcon(engine::Node* cell, const engine::Size& frame, int rowId, float lift, float settle) {
    cell->removeChildByTag(TAG_ICON);
    engine::Sprite* icon = Tools::spriteOfFrame(PropModel(rowId).icon());
    const float x = frame.width / 2;
    const float y = frame.height / 2;
    icon->setPosition(engine::Vec2(x, y + lift));
    icon->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::MoveTo::create(0.5f, engine::Vec2(x, y + lift + 5)),
                                 engine::MoveTo::create(0.5f, engine::Vec2(x, y + settle)))));
    cell->addChild(icon, 1, TAG_ICON);
}

Button* ShopCard::replacePayButton(engine::Node* cell, const engine::Size& frame, const std::string& background,
                                   const std::string& caption, std::function<void()> onClick) {
    cell->removeChildByTag(TAG_PAY_BUTTON);
    Button* button = Button::create(background);
    button->setSurfacePng(caption, false);
    button->setScale(0.75f, true);
    // Half the scaled height plus 7 leaves a gap of 7 below the button: a height of 80 shrinks to
    // 60, the centre goes to 37 and the lower edge to 7.
    button->setPosition(engine::Vec2(frame.width / 2, button->getContentSize().height * 0.75f / 2 + 7));
    button->setOnClicked(std::move(onClick));
    cell->addChild(button, 2, TAG_PAY_BUTTON);
    return button;
}

// dx shifts the divider alone. A frame height of 250 puts the divider at 150 and the box's centre
// at 150 + 10 + 17.5 = 177.5, which leaves 10 between the line and the box. The returned label
// reads 0 until the caller sets the real count.
engine::Label* ShopCard::addDividerAndOwnedCount(engine::Node* cell, const engine::Size& frame, float dx) {
    const float dividerY = 0.6f * frame.height;
    engine::Sprite* divider = Tools::spriteOfFrame("ui_gonggong_fengexian.png");
    divider->setPosition(engine::Vec2(frame.width / 2 + dx, dividerY));
    cell->addChild(divider);

    const engine::Size boxSize(150, 35);
    engine::NineSliceSprite* box = Tools::nineSliceOfFrame("ui_gonggong_xiaocandankuang2_9s.png");
    box->setPreferredSize(boxSize);
    box->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    box->setPosition(engine::Vec2(frame.width / 2, dividerY + 10 + boxSize.height / 2));
    // The row's icon is centred on this box; the count goes over it, or the icon hides it.
    cell->addChild(box, 2);
    engine::Sprite* owned = Tools::spriteOfFrame("ui_gonggong_dangqianyongyou.png");
    owned->setAnchorPoint(engine::Vec2(0, 0.5f));
    owned->setScale(0.85f);
    owned->setPosition(engine::Vec2(0, boxSize.height / 2 + 1));
    box->addChild(owned);
    engine::Label* count = engine::Label::createWithBMFont("fonts/yellowFont.fnt", "0");
    count->setScale(0.6f);
    count->setPosition(engine::Vec2(owned->getContentSize().width * 0.85f + 5, boxSize.height / 2 + 3));
    box->addChild(count);
    return count;
}

// Both nodes go back through the reference parameters, because the label starts empty and the
// caller has to fill in the price.
void ShopCard::addPrice(engine::Node* cell, const engine::Size& frame, engine::Sprite*& icon, engine::Label*& label) {
    const float priceY = 0.27f * frame.height;
    icon = Tools::spriteOfFrame("ui_gonggong_zuanshi.png");
    icon->setScale(0.4f);
    icon->setPosition(engine::Vec2(0.27f * frame.width, priceY + 2));
    cell->addChild(icon, 1);
    label = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "");
    label->setScale(0.9f);
    label->setPosition(engine::Vec2(icon->getPositionX() + 60, priceY));
    cell->addChild(label, 1);
}

// The parent is read at the time of the call, so the dialog is meant for whichever scene is
// current then.
void ShopCard::openRecharge() {
    EventData* record = EventData::create();
    record->m_dialogId = kRechargeDialogId;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}
