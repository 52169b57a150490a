/*
 * Keeps a tree of retained children sorted for drawing, works out where each node lies, and
 * carries running state, input and drawing down the tree. Geometry setters only mark caches stale;
 * the matrices are rebuilt when next read, and stamps from one shared counter tell dependent
 * caches whether their source has moved. Adding a child to a running node enters it at once, and
 * removing it runs its exit callbacks before the link is cut. Actions, callbacks and listeners
 * live in the Director's managers, keyed by node, and start paused until the node is entered.
 * Drawing multiplies matrices on the way down instead of reading the cached world transforms.
 */
#include "engine/nodes/Node.h"

#include <algorithm>
#include <cmath>

#include "engine/actions/Action.h"
#include "engine/base/Log.h"
#include "engine/actions/ActionManager.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Scene.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {
unsigned long g_orderOfArrival = 0;
// Local and world rebuilds share this counter, so no two rebuilds carry the same stamp. It is
// raised before use, so the first stamp is 1 and a stored 0 means never built.
unsigned long g_transformStamp = 0;  // render thread only, like the whole node tree
}

Node::Node() = default;

Node::~Node() {
    // Children were retained by us; they lose their parent first so none of them reaches back.
    for (Node* child : m_children) {
        child->m_parent = nullptr;
        child->release();
    }
    m_children.clear();
    if (m_userObject) m_userObject->release();
    // The managers know the node by its address, so whatever is still registered must go before
    // the memory does, even if cleanup() never ran.
    Director* director = Director::getInstance();
    director->getActionManager()->removeAllActionsFromTarget(this);
    director->getScheduler()->unscheduleAllForTarget(this);
    director->getEventDispatcher()->removeEventListenersForTarget(this);
}

Node* Node::create() { return createWithInit<Node>(); }

bool Node::init() { return true; }

Scheduler* Node::getScheduler() const { return Director::getInstance()->getScheduler(); }
ActionManager* Node::getActionManager() const { return Director::getInstance()->getActionManager(); }
EventDispatcher* Node::getEventDispatcher() const { return Director::getInstance()->getEventDispatcher(); }

// ---- children ----

void Node::addChild(Node* child) { addChild(child, child ? child->m_localZOrder : 0, child ? child->m_tag : INVALID_TAG); }

void Node::addChild(Node* child, int localZOrder) { addChild(child, localZOrder, child ? child->m_tag : INVALID_TAG); }

// The other overloads all end here through a virtual call, so an override of this one sees every
// add that passes the null checks. The parent takes one reference, which detachChild or the
// destructor gives back.
void Node::addChild(Node* child, int localZOrder, int tag) {
    if (!child) {
        ELOG_WARN("engine", "addChild: null child ignored");
        return;
    }
    if (child->m_parent) {
        ELOG_WARN("engine", "addChild: the child already has a parent; ignored");
        return;
    }
    if (child == this) return;
    child->retain();
    child->m_tag = tag;
    child->m_parent = this;
    // While it had no parent, the child's world transform was its local one, and its descendants
    // may have cached theirs on that basis. Without this they would go on returning positions that
    // leave out the new parent.
    child->markWorldDirty();
    insertChild(child, localZOrder);
    // The child is already in the list with its parent set, so its callbacks see the finished
    // tree. If this node's own transition has not ended, the second call is left to
    // onEnterTransitionDidFinish, which passes it on to the children.
    if (m_running) {
        child->onEnter();
        if (m_transitionFinished) child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int localZOrder, const std::string& name) {
    if (!child) {
        ELOG_WARN("engine", "addChild: null child ignored");
        return;
    }
    child->m_name = name;
    addChild(child, localZOrder, child->m_tag);
}

void Node::insertChild(Node* child, int localZOrder) {
    child->m_localZOrder = localZOrder;
    child->m_orderOfArrival = ++g_orderOfArrival;
    // Finds the first child with a greater z, so a newcomer lands behind its equals: adding z 0 to
    // children at -1, 0, 0, 2 puts it at index 3. The list must stay sorted, since this search and
    // visit both depend on it.
    auto at = std::upper_bound(m_children.begin(), m_children.end(), localZOrder,
                               [](int z, const Node* n) { return z < n->m_localZOrder; });
    m_children.insert(at, child);
}

// Looks at direct children only; with duplicate tags the first in draw order wins.
Node* Node::getChildByTag(int tag) const {
    for (Node* child : m_children)
        if (child->m_tag == tag) return child;
    return nullptr;
}

Node* Node::getChildByName(const std::string& name) const {
    for (Node* child : m_children)
        if (child->m_name == name) return child;
    return nullptr;
}

// Climbs to the root and checks its type, so a detached subtree gives null and a scene gives
// itself.
Scene* Node::getScene() const {
    const Node* node = this;
    while (node->m_parent) node = node->m_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(node));
}

// The parent may hold the last reference, so the node may be gone when this returns.
void Node::removeFromParentAndCleanup(bool cleanup) {
    if (m_parent) m_parent->removeChild(this, cleanup);
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child) return;
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    detachChild(child, static_cast<size_t>(it - m_children.begin()), cleanup);
}

void Node::detachChild(Node* child, size_t index, bool cleanup) {
    // Keep the child alive through its exit callbacks, which may remove other nodes.
    child->retain();
    if (child->m_running) {
        child->onExitTransitionDidStart();
        child->onExit();
    }
    // Without cleanup, actions and scheduled callbacks stay registered, paused by onExit, and
    // carry on when the node is added again and onEnter resumes it.
    if (cleanup) child->cleanup();
    // The callbacks above may have changed the list, so the position is looked up afresh. If the
    // child is no longer there, a nested removal has already dropped the parent's reference, and
    // releasing it again would be one too many.
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it != m_children.end()) {
        m_children.erase(it);
        child->m_parent = nullptr;
        child->markWorldDirty();
        child->release();  // the parent's reference
    }
    child->release();
    (void)index;
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag)) removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name)) removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Works on a retained copy, because an exit callback may remove siblings. Such a sibling is
    // still alive when its turn comes, and removeChild ignores it as no longer a child.
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->retain();
    for (Node* child : children) {
        removeChild(child, cleanup);
        child->release();
    }
}

// The parent's reference simply moves with the pointer, so no retain or release is needed. Even
// with an unchanged z the child goes behind its equals, whereas setLocalZOrder returns early and
// leaves it in place.
void Node::reorderChild(Node* child, int localZOrder) {
    auto it = std::find(m_children.begin(), m_children.end(), child);
    if (it == m_children.end()) return;
    m_children.erase(it);
    insertChild(child, localZOrder);
}

void Node::setLocalZOrder(int localZOrder) {
    if (localZOrder == m_localZOrder) return;
    if (m_parent) {
        m_parent->reorderChild(this, localZOrder);
    } else {
        m_localZOrder = localZOrder;
    }
}

// ---- geometry ----

void Node::setPosition(const Vec2& position) {
    m_position = position;
    transformChanged();
}
void Node::setAnchorPoint(const Vec2& anchor) {
    m_anchorPoint = anchor;
    transformChanged();
}
void Node::ignoreAnchorPointForPosition(bool ignore) {
    m_ignoreAnchor = ignore;
    transformChanged();
}
// The size feeds the transform through the anchor: with anchor 0.5, widening from 40 to 60 moves
// the anchor from 20 to 30 points.
void Node::setContentSize(const Size& size) {
    m_contentSize = size;
    transformChanged();
}

const AffineTransform& Node::rebuildTransform() const {
    // A zero anchor needs no size (for some nodes, working it out is not free).
    const Vec2 anchor = m_anchorPoint.x == 0.0f && m_anchorPoint.y == 0.0f ? Vec2() : getAnchorPointInPoints();
    float x = m_position.x, y = m_position.y;
    // Adding the anchor back puts the lower-left corner of an unscaled, unturned node on the
    // position; scaling and turning still go about the anchor.
    if (m_ignoreAnchor) {
        x += anchor.x;
        y += anchor.y;
    }
    // Most nodes neither turn nor shear: scale about the anchor, then move.
    AffineTransform t = m_rotation == 0.0f && m_skewX == 0.0f && m_skewY == 0.0f
                            ? AffineTransform(m_scaleX, 0, 0, m_scaleY, x - m_scaleX * anchor.x, y - m_scaleY * anchor.y)
                            : turnedTransform(Vec2(x, y), anchor);
    if (m_useAdditionalTransform) t = t * m_additionalTransform;
    // The anchor is stored with the matrix so getNodeToParentTransform can notice a size that
    // changed without a setter. For position (100, 50), size 40 by 20, anchor 0.5 and scale 2, the
    // anchor is (20, 10) and the offset (60, 30), which sends the anchor to (100, 50) as wanted.
    m_transform = t;
    m_transformAnchor = anchor;
    m_transformDirty = false;
    // The new stamp is what makes the world transform and the drawn bounds see that they are out
    // of date.
    m_transformStamp = ++g_transformStamp;
    return m_transform;
}

// Out of line, so the common path above does not pay for setting up the trigonometry.
[[gnu::noinline]] AffineTransform Node::turnedTransform(const Vec2& position, const Vec2& anchor) const {
    // Rotation is clockwise in degrees; skew shears each axis.
    const float radians = -degreesToRadians(m_rotation);
    const float cr = std::cos(radians), sr = std::sin(radians);
    const float tanX = std::tan(degreesToRadians(m_skewX)), tanY = std::tan(degreesToRadians(m_skewY));
    const AffineTransform scale = AffineTransform::scaling(m_scaleX, m_scaleY);
    const AffineTransform skew(1, tanY, tanX, 1, 0, 0);
    const AffineTransform rotate(cr, sr, -sr, cr, 0, 0);
    // The rightmost factor applies first: the anchor goes to the origin, then scale, skew and
    // rotation act about it, and the result moves to the position. Changing the order would make
    // the node swing about another point.
    return AffineTransform::translation(position.x, position.y) * rotate * skew * scale *
           AffineTransform::translation(-anchor.x, -anchor.y);
}

void Node::markWorldDirty() const {
    m_worldDirty = true;
    // Nothing below has been found current since the last marking, so the subtree is already
    // stale. Moving a node ten times between two reads therefore walks its children once.
    if (!m_childWorldClean) return;
    m_childWorldClean = false;
    for (const Node* child : m_children)
        if (!child->m_worldDirty) child->markWorldDirty();
}

const AffineTransform& Node::getNodeToWorldTransform() const {
    // A clear flag vouches for the whole chain above, so nothing is walked. A root has no product
    // of its own and returns its local matrix.
    if (!m_worldDirty) return m_parent ? m_worldTransform : m_transform;
    const AffineTransform& local = getNodeToParentTransform();
    if (!m_parent) {
        // A root that works out its own size never counts as current, since its anchor can move
        // with no setter to mark it.
        m_worldDirty = m_ownContentSize;
        return local;
    }
    // The parent is brought up to date first; only then can its stamp be compared.
    const AffineTransform& parent = m_parent->getNodeToWorldTransform();
    // Being marked stale only calls for a check. The product is redone when either input has a new
    // stamp, and it then takes a new stamp itself, so the children redo theirs in turn.
    if (m_worldLocalStamp != m_transformStamp || m_worldParentStamp != m_parent->worldStamp()) {
        m_worldTransform = parent * local;
        m_worldLocalStamp = m_transformStamp;
        m_worldParentStamp = m_parent->worldStamp();
        m_worldStamp = ++g_transformStamp;
    }
    // A node may be current only under a current parent. The parent is then told it has such a
    // child, or markWorldDirty would stop there and leave this one wrongly marked as current.
    m_worldDirty = m_ownContentSize || m_parent->m_worldDirty;
    if (!m_worldDirty) m_parent->m_childWorldClean = true;
    return m_worldTransform;
}

const AffineTransform& Node::getWorldToNodeTransform() const {
    const AffineTransform& world = getNodeToWorldTransform();
    // Inverting is put off until asked for and done once per world stamp, so converting many
    // points under an unmoved node costs one inversion.
    if (m_worldInverseStamp != worldStamp()) {
        m_worldInverse = world.inverse();
        m_worldInverseStamp = worldStamp();
    }
    return m_worldInverse;
}

void Node::setAdditionalTransform(const AffineTransform& transform) {
    m_additionalTransform = transform;
    m_useAdditionalTransform = true;
    transformChanged();
}

void Node::clearAdditionalTransform() {
    m_additionalTransform = AffineTransform();
    m_useAdditionalTransform = false;
    transformChanged();
}

Rect Node::getBoundingBox() const {
    const Size& size = getContentSize();
    return getNodeToParentTransform().applyToRect(Rect(0, 0, size.width, size.height));
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const { return getWorldToNodeTransform().apply(worldPoint); }
Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const { return getNodeToWorldTransform().apply(nodePoint); }
Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}
Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

// ---- appearance ----

// Under a parent that passes its opacity (colour) down.
uint8_t Node::cascadedOpacity() const {
    // The walk ends at the first ancestor that does not pass its opacity down, whatever lies above
    // it. Each step rounds down: 128 under a parent at 128 gives 128 * 128 / 255 = 64.
    unsigned int opacity = m_opacity;
    for (const Node* p = m_parent; p && p->m_cascadeOpacity; p = p->m_parent) opacity = opacity * p->m_opacity / 255;
    return static_cast<uint8_t>(opacity);
}

Color3B Node::cascadedColor() const {
    unsigned int r = m_color.r, g = m_color.g, b = m_color.b;
    for (const Node* p = m_parent; p && p->m_cascadeColor; p = p->m_parent) {
        r = r * p->m_color.r / 255;
        g = g * p->m_color.g / 255;
        b = b * p->m_color.b / 255;
    }
    return Color3B(static_cast<uint8_t>(r), static_cast<uint8_t>(g), static_cast<uint8_t>(b));
}

void Node::setUserObject(Ref* object) {
    // Retaining first keeps the object alive when the same one is set again and this node holds
    // its only reference.
    if (object) object->retain();
    if (m_userObject) m_userObject->release();
    m_userObject = object;
}

// ---- lifecycle ----

void Node::onEnter() {
    m_transitionFinished = false;
    m_running = true;
    resume();
    // A copy, because a child's onEnter may add or remove nodes here. A child added meanwhile is
    // entered by addChild, since m_running is already set, and is missing from the copy, so it is
    // not entered twice.
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->onEnter();
}

void Node::onEnterTransitionDidFinish() {
    // Raised before the children are told, so a child added from one of their callbacks gets this
    // call from addChild.
    m_transitionFinished = true;
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->onEnterTransitionDidFinish();
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->onExitTransitionDidStart();
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a node added from their callbacks is not entered under
    // a parent that is leaving.
    m_running = false;
    std::vector<Node*> children = m_children;
    for (Node* child : children) child->onExit();
}

// Event listeners stay registered here; the destructor removes them.
void Node::cleanup() {
    stopAllActions();
    unscheduleAllCallbacks();
    for (Node* child : m_children) child->cleanup();
}

// ---- scheduling ----

void Node::scheduleUpdateWithPriority(int priority) {
    // Scheduling before the node is entered, as in init(), is fine: the update starts paused and
    // the resume() in onEnter sets it going.
    getScheduler()->scheduleUpdate(this, priority, !m_running || m_paused);
}

void Node::unscheduleUpdate() { getScheduler()->unscheduleUpdate(this); }

void Node::schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                    const std::string& key) {
    getScheduler()->schedule(std::move(callback), this, interval, repeat, delay, !m_running || m_paused, key);
}

void Node::unschedule(const std::string& key) { getScheduler()->unschedule(key, this); }

bool Node::isScheduled(const std::string& key) const {
    return getScheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() { getScheduler()->unscheduleAllForTarget(this); }

void Node::pause() {
    m_paused = true;
    getScheduler()->pauseTarget(this);
    getActionManager()->pauseTarget(this);
    getEventDispatcher()->pauseEventListenersForTarget(this);
}

void Node::resume() {
    m_paused = false;
    getScheduler()->resumeTarget(this);
    getActionManager()->resumeTarget(this);
    getEventDispatcher()->resumeEventListenersForTarget(this);
}

void Node::pauseRecursive() {
    pause();
    for (Node* child : m_children) child->pauseRecursive();
}

// Also resumes descendants that had been paused on their own before pauseRecursive; no earlier
// state is remembered.
void Node::resumeRecursive() {
    resume();
    for (Node* child : m_children) child->resumeRecursive();
}

// ---- actions ----

Action* Node::runAction(Action* action) {
    if (!action) return nullptr;
    getActionManager()->addAction(action, this, !m_running || m_paused);
    return action;
}

void Node::stopAllActions() { getActionManager()->removeAllActionsFromTarget(this); }
void Node::stopAction(Action* action) { getActionManager()->removeAction(action); }
void Node::stopActionByTag(int tag) { getActionManager()->removeActionByTag(tag, this); }
void Node::stopAllActionsByTag(int tag) { getActionManager()->removeAllActionsByTag(tag, this); }
Action* Node::getActionByTag(int tag) const { return getActionManager()->getActionByTag(tag, this); }
size_t Node::getNumberOfRunningActions() const { return getActionManager()->getNumberOfRunningActionsInTarget(this); }

// ---- drawing ----

namespace {

// Whether a rectangle in a node's space may show on the screen (the design rectangle, with a unit
// of margin so rounding never passes over a picture touching an edge). A node neither turned nor
// sheared maps the rectangle straight to the screen; otherwise the screen is taken into the
// node's space once, as the box around its outline (which passes over less).
class ScreenInNode {
public:
    explicit ScreenInNode(const AffineTransform& nodeToScreen)
        : m_t(nodeToScreen), m_straight(nodeToScreen.b == 0.0f && nodeToScreen.c == 0.0f) {}

    bool mayShow(const Rect& r) {
        // The screen is worked out on the first question only, so a node whose children never ask
        // pays nothing.
        if (!m_known) {
            m_known = true;
            m_screen = Director::getInstance()->getVisibleSize();
            // A zero determinant has no inverse. The rectangle then stays empty, and the width
            // check below answers that everything may show.
            if (!m_straight && m_t.a * m_t.d - m_t.b * m_t.c != 0.0f)
                m_inNode = m_t.inverse().applyToRect(Rect(-1.0f, -1.0f, m_screen.width + 2.0f, m_screen.height + 2.0f));
        }
        if (!m_straight) return m_inNode.size.width <= 0.0f || r.intersectsRect(m_inNode);
        // A negative scale swaps the ends, hence the min and max below: with a = -1 and tx = 100,
        // a rectangle from 0 to 40 runs from 100 to 60.
        const float x0 = m_t.a * r.getMinX() + m_t.tx, x1 = m_t.a * r.getMaxX() + m_t.tx;
        const float y0 = m_t.d * r.getMinY() + m_t.ty, y1 = m_t.d * r.getMaxY() + m_t.ty;
        return std::max(x0, x1) >= -1.0f && std::min(x0, x1) <= m_screen.width + 1.0f && std::max(y0, y1) >= -1.0f &&
               std::min(y0, y1) <= m_screen.height + 1.0f;
    }

private:
    // Only a reference, so the matrix must outlive this object; in visit both are locals of the
    // same call.
    const AffineTransform& m_t;
    const bool m_straight;
    bool m_known = false;
    Size m_screen;
    Rect m_inNode;  // empty for a node squashed flat, which passes nothing over
};

}  // namespace

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!m_visible) return;
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    if (m_children.empty()) {
        draw(renderer, transform);
        return;
    }
    ScreenInNode screen(transform);
    const auto visitChild = [&](Node* child) {
        if (!child->m_visible) return;
        if (child->m_children.empty()) {
            // Both sides are in this node's space: the child's bounds are kept in its parent's
            // space and the screen has been brought there. Only leaves are tested, since
            // descendants may draw outside their parent's rectangle.
            if (child->m_drawsInRect && !screen.mayShow(child->drawnBounds())) return;
            if (child->m_plainVisit) {
                child->draw(renderer, transform * child->getNodeToParentTransform());
                return;
            }
        }
        child->visit(renderer, transform);
    };
    // The list is sorted, so negative z comes first. With children at -2, -1, 0, 3 the loop stops
    // at index 2, the node draws itself, and the second loop goes on from there.
    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->m_localZOrder < 0; ++i) visitChild(m_children[i]);
    draw(renderer, transform);
    for (; i < m_children.size(); ++i) visitChild(m_children[i]);
}

// The caller has just fetched the local matrix, so m_transformStamp belongs to it. Saving that
// stamp keeps both rectangles until the next local rebuild.
void Node::rebuildDrawnBounds(const AffineTransform& local) const {
    m_drawnRect = drawnRect();
    m_drawnBounds = local.applyToRect(m_drawnRect);
    m_drawnBoundsStamp = m_transformStamp;
}

}  // namespace engine
