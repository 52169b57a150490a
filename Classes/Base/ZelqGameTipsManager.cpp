/*
 * Stacks toasts downwards and tracks them until they go. The manager's lifetime is also that of
 * the loaded sprite sheet. createTips gives each toast to its parent and lists a raw pointer,
 * which the toast has removed when it ends, leaves the scene or is destroyed.
 */
#include "Base/ZelqGameTipsManager.h"

#include <algorithm>

#include "Base/ZelqGameTips.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/SpriteFrameCache.h"

namespace {
const char* const kSheet = "ui/gameTips/gameTips.plist";
}

ZelqGameTipsManager* ZelqGameTipsManager::s_instance = nullptr;

ZelqGameTipsManager* ZelqGameTipsManager::getInstance() {
    if (!s_instance) s_instance = new ZelqGameTipsManager();
    return s_instance;
}

void ZelqGameTipsManager::destroyZelqGameTipsManager() {
    delete s_instance;
    s_instance = nullptr;
}

ZelqGameTipsManager::ZelqGameTipsManager() {
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kSheet);
}

ZelqGameTipsManager::~ZelqGameTipsManager() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kSheet);
}

ZelqGameTips* ZelqGameTipsManager::createTips(unsigned kind, const std::string& text, engine::Node* parent) {
    if (!parent) return nullptr;
    ++m_count;  // before placing, so the first toast of a clear screen sits at y 540

    ZelqGameTips* tips = ZelqGameTips::create();
    if (!tips) return nullptr;
    tips->setType(kind, text);

    tips->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    tips->setRotation(-90.0f);
    tips->setPosition(getLoadingTipsPos());
    parent->addChild(tips);
    m_tips.push_back(tips);
    // Swings in about its right edge.
    tips->runAction(engine::RotateTo::create(0.08f, 0.0f));
    return tips;
}

engine::Vec2 ZelqGameTipsManager::getLoadingTipsPos() const {
    // Counts 1, 2 and 3 give y 540, 480 and 420. If the first of three toasts ends, the count
    // stays 3, so the next lands at 360, not on a live one.
    return engine::Vec2(1282.0f, 600.0f - static_cast<float>(m_count) * 60.0f);
}

void ZelqGameTipsManager::destroyCallBack(ZelqGameTips* tips) {
    if (m_tips.empty() || m_count == 0) return;
    removeEntry(tips);
}

void ZelqGameTipsManager::removeEntry(ZelqGameTips* tips) {
    auto it = std::find(m_tips.begin(), m_tips.end(), tips);
    // Normal for a toast that ended: its onExit and destructor report it again.
    if (it == m_tips.end()) return;
    m_tips.erase(it);
    // Only a clear screen brings the stack back to the top.
    if (m_tips.empty()) m_count = 0;
}

void ZelqGameTipsManager::moveAllTips() {
    for (ZelqGameTips* tips : m_tips) tips->runAction(engine::MoveBy::create(0.05f, engine::Vec2(0.0f, 60.0f)));
    m_count = static_cast<int>(m_tips.size());
}

void ZelqGameTipsManager::forgetTips(ZelqGameTips* tips) {
    // Avoids getInstance(), which would create a manager and load the sheet just to forget a
    // toast.
    if (s_instance) s_instance->removeEntry(tips);
}
