#include "run/PerspectiveLayer.h"

#include <algorithm>

#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "engine/platform/FileUtils.h"

namespace {

// A picture by sprite-frame name, else by image file; null when it is neither.
engine::Sprite* makePicture(const std::string& name) {
    if (name.empty()) return nullptr;
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name)) return sprite;
    if (!engine::FileUtils::getInstance()->isFileExist(name)) return nullptr;
    engine::Sprite* sprite = engine::Sprite::create(name);
    return sprite && sprite->getTexture() ? sprite : nullptr;
}

}  // namespace

PerspectiveLayer::PerspectiveLayer(float offsetRate, float startX, bool screenBlend)
    : m_node(engine::Node::create()), m_offsetRate(offsetRate), m_startX(startX), m_screenBlend(screenBlend) {
    m_node->setPosition(0.0f, 0.0f);
    m_node->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
}

PerspectiveLayer::~PerspectiveLayer() = default;

void PerspectiveLayer::update(float dt) {
    m_node->setVisible(m_visible);
    move();
}

void PerspectiveLayer::move() {
    if (!m_moving) return;
    m_node->setPosition(m_normal ? m_distance.x * m_offsetRate : m_distance.x, m_distance.y);
    // One conversion for the whole update: the drop and fill bounds below all read it. The node
    // has just moved, so its world transform would serve this once: it is worked out from the
    // parent's here instead of through the node's own keeping.
    const engine::AffineTransform& local = m_node->getNodeToParentTransform();
    const engine::Node* parent = m_node->getParent();
    m_updateToNode = (parent ? parent->getNodeToWorldTransform() * local : local).inverse();
    m_inUpdate = true;
    clearUnusedTextures();
    addNewTextures();
    // Out of range means a screen beyond the filled edge: a picture the fill has just added
    // never counts, or it would be dropped and added again every frame.
    if (m_dropBeyondRight) removeElementsOutofRange(2 * SCREEN_WIDTH + m_rightMargin);
    m_inUpdate = false;
}

void PerspectiveLayer::setHorizontalDistance(float distance) {
    m_distance = engine::Vec2(distance, m_node->getPositionY());
}

void PerspectiveLayer::setVerticalDistance(float distance) { m_distance.y = distance; }

void PerspectiveLayer::setDistance(float x, float y) { m_distance = engine::Vec2(x, y); }

namespace {

float rightEnd(const engine::Sprite* s) { return s->getPositionX() + s->getContentSize().width; }

}  // namespace

void PerspectiveLayer::keepSprite(engine::Sprite* sprite) {
    const float end = rightEnd(sprite);
    m_lowestEnd = m_sprites.empty() ? end : std::min(m_lowestEnd, end);
    m_highestEnd = m_sprites.empty() ? end : std::max(m_highestEnd, end);
    m_sprites.emplace_back(sprite);
}

void PerspectiveLayer::keptEndsChanged() {
    if (m_sprites.empty()) return;
    m_lowestEnd = m_highestEnd = rightEnd(m_sprites.front().get());
    for (const auto& s : m_sprites) {
        m_lowestEnd = std::min(m_lowestEnd, rightEnd(s.get()));
        m_highestEnd = std::max(m_highestEnd, rightEnd(s.get()));
    }
}

void PerspectiveLayer::clearUnusedTextures() {
    const float left = screenToNode(m_leftMargin).x;
    if (m_sprites.empty() || !(m_lowestEnd < left)) return;
    dropNodes(m_sprites, [left](engine::Sprite* s) { return rightEnd(s) < left; });
    keptEndsChanged();
}

void PerspectiveLayer::addNewTextures() {
    if (!m_elementGenerator) return;
    const float right = screenToNode(SCREEN_WIDTH + m_rightMargin).x;
    float next = m_sprites.empty() ? m_startX
                                   : m_sprites.back()->getPositionX() + m_sprites.back()->getContentSize().width;
    while (next < right) {
        engine::Sprite* sprite = makePicture(m_elementGenerator->nextElement());
        // A missing picture stops the fill for this update; the next one tries again.
        if (!sprite) return;
        const float x = next + m_elementGenerator->nextGap();
        const float end = x + sprite->getContentSize().width;
        // A picture that does not carry the fill forward (zero width, or a gap that eats its
        // width) would repeat here for ever; the strip ends for this update instead.
        if (!(end > next)) return;
        if (m_screenBlend) sprite->setBlendFunc(engine::BlendFunc::SCREEN);
        sprite->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
        sprite->setPosition(x, 0.0f);
        keepSprite(sprite);
        m_node->addChild(sprite, -1);
        next = end;
    }
}

void PerspectiveLayer::removeElementsOutofRange(float x) {
    const float bound = screenToNode(x).x;
    if (m_sprites.empty() || !(m_highestEnd > bound)) return;
    dropNodes(m_sprites, [bound](engine::Sprite* s) { return rightEnd(s) > bound; });
    keptEndsChanged();
}
