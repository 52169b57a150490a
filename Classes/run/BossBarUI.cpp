/*
 * Draws two rows of sprites as health bars and keeps them in step with two numbers. init builds
 * both groups from the piece tables, sorts the sprites into leaves, feathers and heads, and then
 * shows full health. From then on a change of health only switches visibility, until hideAction
 * slides the root node away and removes the layer.
 */
#include "run/BossBarUI.h"

#include <string>

#include "Base/Tools.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"

using engine::Vec2;

namespace {

struct Piece {
    const char* frame;
    float x;  // top-left corner
    float y;
};

// initUI picks these by position: 0 to 4 are leaves, 5 is just drawn, 6 to 8 are the heads from
// high to low health. Reordering the table changes which sprite plays which part.
constexpr Piece kLeafGroup[] = {
    {"xietiao_yezi5.png", 455, 643},  {"xietiao_yezi4.png", 360, 646},   {"xietiao_yezi3.png", 256, 646},
    {"xietiao_yezi2.png", 155, 642},  {"xietiao_yezi1.png", 67, 637},    {"xietiao_yegan.png", 51, 658},
    {"xietiao_haotou.png", 493, 659}, {"xietiao_haotou2.png", 511, 670}, {"xietiao_haotou3.png", 534, 671},
};
// Positions 0 to 9 are feathers, 10 is just drawn, 11 to 13 are the heads.
constexpr Piece kFeatherGroup[] = {
    {"xietiao_yumao1.png", 1165, 621}, {"xietiao_yumao2.png", 1130, 632},  {"xietiao_yumao3.png", 1073, 636},
    {"xietiao_yumao4.png", 1025, 639}, {"xietiao_yumao5.png", 972, 634},   {"xietiao_yumao6.png", 899, 639},
    {"xietiao_yumao7.png", 841, 640},  {"xietiao_yumao8.png", 803, 642},   {"xietiao_yumao9.png", 759, 637},
    {"xietiao_yumao10.png", 715, 635}, {"xietiao_yumaogan.png", 675, 645}, {"xietiao_huaitou.png", 626, 688},
    {"xietiao_huaitou2.png", 630, 679}, {"xietiao_huaitou3.png", 633, 668},
};

engine::Sprite* place(engine::Node* group, const Piece& piece) {
    engine::Sprite* sprite = Tools::getInstance()->addChildWithFileFrameName(group, piece.frame);
    sprite->setAnchorPoint(Vec2(0.5f, 0.5f));
    const engine::Size size = sprite->getContentSize();
    // Turns the top-left corner into the centre the anchor needs: a 40 x 20 picture listed at
    // (455, 643) goes to (475, 633).
    sprite->setPosition(Vec2(piece.x + size.width / 2.0f, piece.y - size.height / 2.0f));
    return sprite;
}

// Shows exactly one of three heads.
void showHead(const std::vector<engine::RefPtr<engine::Sprite>>& heads, size_t which) {
    for (size_t i = 0; i < heads.size(); ++i) heads[i]->setVisible(i == which);
}

}  // namespace

BossBarUI* BossBarUI::create() {
    auto* bar = new BossBarUI();
    if (!bar->init()) {
        delete bar;
        return nullptr;
    }
    bar->autorelease();
    return bar;
}

BossBarUI::~BossBarUI() = default;

bool BossBarUI::init() {
    const bool ok = engine::Layer::init();
    // Must come before the two health calls, which index the vectors filled here.
    initUI();
    showPlayerHP(5);
    showBossHp(10);
    return ok;
}

void BossBarUI::initUI() {
    m_root = engine::Node::create();
    addChild(m_root);
    m_leafGroup = engine::Node::create();
    m_featherGroup = engine::Node::create();
    m_root->addChild(m_leafGroup);
    m_root->addChild(m_featherGroup);
    // Leaves 5..1 are listed 1..5; feathers 1..10 in order.
    std::vector<engine::Sprite*> leaves;
    for (const Piece& piece : kLeafGroup) leaves.push_back(place(m_leafGroup, piece));
    // Stored backwards, so m_leaves[0] is the leftmost leaf and the row empties from left to
    // right.
    for (int i = 4; i >= 0; --i) m_leaves.emplace_back(leaves[static_cast<size_t>(i)]);
    for (size_t i = 6; i < 9; ++i) m_heroHeads.emplace_back(leaves[i]);
    std::vector<engine::Sprite*> feathers;
    for (const Piece& piece : kFeatherGroup) feathers.push_back(place(m_featherGroup, piece));
    for (size_t i = 0; i < 10; ++i) m_feathers.emplace_back(feathers[i]);
    for (size_t i = 11; i < 14; ++i) m_bossHeads.emplace_back(feathers[i]);
}

void BossBarUI::showPlayerHP(int hp) {
    if (hp < 0 || hp > 5) return;
    // With hp 3, entries 2 to 4 stay visible and the middle head shows; hp 4 brings the first
    // head, hp 1 the last.
    for (int i = 0; i < 5; ++i) m_leaves[static_cast<size_t>(i)]->setVisible(i >= 5 - hp);
    showHead(m_heroHeads, hp >= 4 ? 0 : (hp >= 2 ? 1 : 2));
}

void BossBarUI::showBossHp(int hp) {
    if (hp < 0 || hp > 10) return;
    // Feathers vanish from index 0, the right end: hp 6 leaves 4 to 9 and the middle head, which
    // covers 2 to 6.
    for (int i = 0; i < 10; ++i) m_feathers[static_cast<size_t>(i)]->setVisible(i >= 10 - hp);
    showHead(m_bossHeads, hp >= 7 ? 0 : (hp >= 2 ? 1 : 2));
}

void BossBarUI::hideAction() {
    engine::WeakRef<BossBarUI> self(this);
    m_root->runAction(engine::Sequence::create(engine::EaseExponentialOut::create(engine::MoveTo::create(0.2f, Vec2(0, 120))),
                                               engine::CallFunc::create([self]() {
                                                   if (BossBarUI* bar = self.get()) bar->removeFromParentAndCleanup(true);
                                               })));
}
