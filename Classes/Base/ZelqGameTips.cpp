#include "Base/ZelqGameTips.h"

#include "Base/ZelqGameTipsManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

namespace {

const char* const kGreenPlate = "ui_gonggong_tishibanlv.png";
const char* const kRedPlate = "ui_gonggong_tishibanhong.png";
const char* const kNumberFont = "fonts/bonenum.fnt";

}  // namespace

bool ZelqGameTips::init() { return Node::init(); }

void ZelqGameTips::setType(unsigned kind, const std::string& text) {
    if (m_plate) return;  // built once

    const bool known = kind < KIND_COUNT;
    const bool red = kind >= 12;
    const bool longStay = kind >= 1 && kind <= 3;  // catch-pet results
    m_stayTime = longStay ? 2.2f : 1.2f;

    // Without its picture the plate is an empty sprite: the toast shows nothing but still
    // ends, so it never holds a row of the stack for the rest of the run.
    engine::Sprite* plate = known ? engine::Sprite::createWithSpriteFrameName(red ? kRedPlate : kGreenPlate) : nullptr;
    m_plate = plate ? plate : engine::Sprite::create();
    // The icon and number fade with the plate.
    m_plate->setCascadeOpacityEnabled(true);
    const engine::Size plateSize = m_plate->getContentSize();
    setContentSize(plateSize);
    m_plate->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_plate->setPosition(plateSize.width * 0.5f, plateSize.height * 0.5f);
    addChild(m_plate);

    engine::Sprite* icon =
        known ? engine::Sprite::createWithSpriteFrameName("ui_gonggong_tishi_" + std::to_string(kind + 1) + ".png")
              : nullptr;
    if (icon) {
        icon->setCascadeOpacityEnabled(true);
        icon->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
        icon->setPosition(plateSize.width - 10.0f, plateSize.height * 0.5f);
        m_plate->addChild(icon);

        const engine::Size iconSize = icon->getContentSize();
        float numberX;
        if (longStay) {
            icon->setPositionX(icon->getPositionX() - 15.0f);
            numberX = iconSize.width + 8.0f;
        } else if (kind == 4) {
            numberX = 186.0f;
        } else if (kind == 5) {
            numberX = 156.0f;
        } else if (kind == 18) {
            numberX = 210.0f;
        } else {
            // No caller gives these kinds a number; put one just past the icon's words.
            numberX = iconSize.width + 8.0f;
        }

        if (!text.empty()) {
            engine::Label* number = engine::Label::createWithBMFont(kNumberFont, text);
            if (number) {
                number->setScale(0.6f);
                number->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
                number->setPosition(numberX, iconSize.height * 0.5f + 5.0f);
                icon->addChild(number);
            }
        }
    }

    m_plate->runAction(engine::Sequence::create(engine::DelayTime::create(m_stayTime),
                                                engine::CallFunc::create(this, &ZelqGameTips::dismiss)));
}

void ZelqGameTips::dismiss() {
    if (!m_plate) return;
    m_plate->stopAllActions();
    m_plate->runAction(engine::Spawn::create(
        engine::Sequence::create(engine::MoveBy::create(0.1f, engine::Vec2(0.0f, 20.0f)),
                                 engine::CallFunc::create(this, &ZelqGameTips::onDismissed)),
        engine::FadeOut::create(0.1f)));
}

void ZelqGameTips::onDismissed() {
    // The callback may free other nodes; keep this toast until it has removed itself.
    engine::RefPtr<ZelqGameTips> keep(this);
    if (m_endCallBack) {
        std::function<void()> callback = m_endCallBack;
        callback();
    }
    ZelqGameTipsManager::getInstance()->destroyCallBack(this);
    removeFromParent();
}

void ZelqGameTips::onExit() {
    Node::onExit();
    // Leaving the scene early (the run ended): this row of the stack is free again.
    ZelqGameTipsManager::forgetTips(this);
}

ZelqGameTips::~ZelqGameTips() { ZelqGameTipsManager::forgetTips(this); }
