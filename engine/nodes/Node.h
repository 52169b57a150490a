#pragma once
// The scene-graph node: children ordered by local z (equal z in insertion order), transform,
// colour and opacity, lifecycle, per-node scheduling and actions.
#include <functional>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;

class Node : public Ref {
public:
    static const int INVALID_TAG = -1;

    static Node* create();
    ~Node() override;
    virtual bool init();

    // Children.
    virtual void addChild(Node* child);
    virtual void addChild(Node* child, int localZOrder);
    virtual void addChild(Node* child, int localZOrder, int tag);
    virtual void addChild(Node* child, int localZOrder, const std::string& name);
    Node* getChildByTag(int tag) const;
    Node* getChildByName(const std::string& name) const;
    // In draw order: by local z, equal z in insertion order.
    const std::vector<Node*>& getChildren() const { return m_children; }
    size_t getChildrenCount() const { return m_children.size(); }
    Node* getParent() const { return m_parent; }
    // A node without a parent ignores these.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    virtual void removeFromParentAndCleanup(bool cleanup);
    virtual void removeChild(Node* child, bool cleanup = true);
    void removeChildByTag(int tag, bool cleanup = true);
    void removeChildByName(const std::string& name, bool cleanup = true);
    void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    virtual void reorderChild(Node* child, int localZOrder);
    void setLocalZOrder(int localZOrder);
    int getLocalZOrder() const { return m_localZOrder; }
    // The scene this node is in, or null.
    Scene* getScene() const;

    // Geometry.
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return m_position; }
    void getPosition(float* x, float* y) const { *x = m_position.x; *y = m_position.y; }
    void setPositionX(float x) { setPosition(Vec2(x, m_position.y)); }
    void setPositionY(float y) { setPosition(Vec2(m_position.x, y)); }
    float getPositionX() const { return m_position.x; }
    float getPositionY() const { return m_position.y; }
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return m_anchorPoint; }
    Vec2 getAnchorPointInPoints() const {
        const Size& size = getContentSize();
        return {m_anchorPoint.x * size.width, m_anchorPoint.y * size.height};
    }
    // When set, the position places the lower-left corner instead of the anchor (layers default to it).
    void ignoreAnchorPointForPosition(bool ignore);
    bool isIgnoreAnchorPointForPosition() const { return m_ignoreAnchor; }
    virtual void setContentSize(const Size& size);
    // A subclass whose size changes without setContentSize (its own getContentSize, or writing
    // m_contentSize itself) sets m_ownContentSize.
    virtual const Size& getContentSize() const { return m_contentSize; }
    virtual void setScale(float scale) { setScale(scale, scale); }
    void setScale(float scaleX, float scaleY) {
        m_scaleX = scaleX;
        m_scaleY = scaleY;
        transformChanged();
    }
    virtual void setScaleX(float scaleX) { setScale(scaleX, m_scaleY); }
    virtual void setScaleY(float scaleY) { setScale(m_scaleX, scaleY); }
    float getScale() const { return m_scaleX; }
    float getScaleX() const { return m_scaleX; }
    float getScaleY() const { return m_scaleY; }
    // Degrees, clockwise.
    virtual void setRotation(float degrees) {
        m_rotation = degrees;
        transformChanged();
    }
    float getRotation() const { return m_rotation; }
    void setSkewX(float degrees) {
        m_skewX = degrees;
        transformChanged();
    }
    void setSkewY(float degrees) {
        m_skewY = degrees;
        transformChanged();
    }
    float getSkewX() const { return m_skewX; }
    float getSkewY() const { return m_skewY; }
    // The node's rectangle in its parent's space.
    Rect getBoundingBox() const;

    // Transforms. The additional transform applies in the node's own space before the node's
    // transform, for drawing and for point conversion alike. Both are cached: the local one until
    // a geometry setter runs or the anchor in points moves (a content size that a subclass
    // changes by itself), the world one until the local one or an ancestor's changes. A setter
    // marks the world transforms below it stale, so a world transform whose chain has not changed
    // is returned without walking up; under a node that works out its own size the chain is
    // checked level by level instead.
    const AffineTransform& getNodeToParentTransform() const {
        // Only a node that works out its own size can see its anchor move without a setter; a
        // zero anchor stays at the origin whatever the size.
        const bool anchorKept = !m_ownContentSize || (m_anchorPoint.x == 0.0f && m_anchorPoint.y == 0.0f) ||
                                getAnchorPointInPoints() == m_transformAnchor;
        return !m_transformDirty && anchorKept ? m_transform : rebuildTransform();
    }
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().inverse(); }
    const AffineTransform& getNodeToWorldTransform() const;
    const AffineTransform& getWorldToNodeTransform() const;
    void setAdditionalTransform(const AffineTransform& transform);
    void clearAdditionalTransform();
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    // Relative to the anchor point.
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;

    // Appearance. Colour and opacity cascade to children when the parent enables it.
    virtual void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }
    virtual void setOpacity(uint8_t opacity) { m_opacity = opacity; }
    uint8_t getOpacity() const { return m_opacity; }
    // Inline for the usual case, a parent that passes nothing down: every draw asks.
    uint8_t getDisplayedOpacity() const {
        return m_parent && m_parent->m_cascadeOpacity ? cascadedOpacity() : m_opacity;
    }
    void setCascadeOpacityEnabled(bool enabled) { m_cascadeOpacity = enabled; }
    bool isCascadeOpacityEnabled() const { return m_cascadeOpacity; }
    virtual void setColor(const Color3B& color) { m_color = color; }
    const Color3B& getColor() const { return m_color; }
    Color3B getDisplayedColor() const { return m_parent && m_parent->m_cascadeColor ? cascadedColor() : m_color; }
    void setCascadeColorEnabled(bool enabled) { m_cascadeColor = enabled; }
    bool isCascadeColorEnabled() const { return m_cascadeColor; }

    // Identity.
    void setTag(int tag) { m_tag = tag; }
    int getTag() const { return m_tag; }
    void setName(const std::string& name) { m_name = name; }
    const std::string& getName() const { return m_name; }
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return m_userObject; }

    // Lifecycle. Overrides call the base first.
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions and scheduled callbacks, recursively.
    virtual void cleanup();
    bool isRunning() const { return m_running; }

    // Scheduling: updates and callbacks run only while the node runs and is not paused.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    virtual void update(float dt) {}
    void schedule(std::function<void(float)> callback, float interval, unsigned int repeat, float delay,
                  const std::string& key);
    void schedule(std::function<void(float)> callback, float interval, const std::string& key) {
        schedule(std::move(callback), interval, REPEAT_FOREVER, 0.0f, key);
    }
    void scheduleOnce(std::function<void(float)> callback, float delay, const std::string& key) {
        schedule(std::move(callback), 0.0f, 0, delay, key);
    }
    template <typename T>
    void schedule(void (T::*member)(float), float interval = 0.0f, unsigned int repeat = REPEAT_FOREVER,
                  float delay = 0.0f) {
        T* self = static_cast<T*>(this);
        schedule([self, member](float dt) { (self->*member)(dt); }, interval, repeat, delay,
                 Scheduler::keyForMember(member));
    }
    template <typename T>
    void scheduleOnce(void (T::*member)(float), float delay) {
        schedule(member, 0.0f, 0, delay);
    }
    template <typename T>
    void unschedule(void (T::*member)(float)) {
        unschedule(Scheduler::keyForMember(member));
    }
    template <typename T>
    bool isScheduled(void (T::*member)(float)) const {
        return isScheduled(Scheduler::keyForMember(member));
    }
    void unschedule(const std::string& key);
    bool isScheduled(const std::string& key) const;
    void unscheduleAllCallbacks();

    // Pauses (resumes) this node's actions, scheduled callbacks and its own touch listeners.
    virtual void pause();
    virtual void resume();
    // The same over the whole subtree.
    void pauseRecursive();
    void resumeRecursive();

    // Actions.
    Action* runAction(Action* action);
    void stopAllActions();
    void stopAction(Action* action);
    void stopActionByTag(int tag);
    void stopAllActionsByTag(int tag);
    Action* getActionByTag(int tag) const;
    size_t getNumberOfRunningActions() const;

    // Drawing: visit draws children with negative z, then the node, then the rest. A hidden child
    // is passed over without a call (so is its subtree); so is a child that draws only within its
    // drawn rectangle and has no children of its own when that rectangle lies wholly off the
    // screen (the design rectangle).
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    virtual void draw(Renderer* renderer, const AffineTransform& transform) {}

    Scheduler* getScheduler() const;
    ActionManager* getActionManager() const;
    EventDispatcher* getEventDispatcher() const;

    // Public so createWithInit can build any node class; use create().
    Node();

protected:
    void insertChild(Node* child, int localZOrder);
    const AffineTransform& rebuildTransform() const;
    // The local transform of a node that turns or shears, before the additional transform.
    AffineTransform turnedTransform(const Vec2& position, const Vec2& anchor) const;
    // After any change to the local transform: it is rebuilt when next asked for, and the world
    // transforms of the subtree are checked again.
    void transformChanged() {
        m_transformDirty = true;
        if (!m_worldDirty) markWorldDirty();
    }
    void markWorldDirty() const;
    void detachChild(Node* child, size_t index, bool cleanup);
    // What the node's own drawing covers, in its space; read only when m_drawsInRect is set. It
    // must change only along with the local transform (a new content size does that).
    virtual Rect drawnRect() const { return Rect(0, 0, getContentSize().width, getContentSize().height); }
    // drawnRect() in the parent's space, rebuilt with the local transform.
    const Rect& drawnBounds() const {
        const AffineTransform& local = getNodeToParentTransform();
        if (m_drawnBoundsStamp != m_transformStamp) rebuildDrawnBounds(local);
        return m_drawnBounds;
    }
    void rebuildDrawnBounds(const AffineTransform& local) const;
    // drawnRect() itself, kept with the drawn bounds, so a draw need not work it out again.
    const Rect& cachedDrawnRect() const {
        drawnBounds();
        return m_drawnRect;
    }
    uint8_t cascadedOpacity() const;
    Color3B cascadedColor() const;

    // What the draw walk reads of every child, and of every node it draws, comes first and
    // together, in as few cache lines as it fits: the walk is bound by the memory it touches, not
    // by its arithmetic.
    int m_localZOrder = 0;
    bool m_visible = true;
    // Set by nodes that draw nothing outside drawnRect(), so a parent may pass them over off screen.
    bool m_drawsInRect = false;
    // Set by classes whose visit is this one (they make it final there), so a parent draws a leaf
    // of theirs itself rather than through the call.
    bool m_plainVisit = false;
    // Transform caches. A stamp is a process-wide count taken whenever a cache is rebuilt, so a
    // world transform knows whether its own local one or its parent's world one has been rebuilt
    // (or the parent replaced) since.
    mutable bool m_transformDirty = true;
    // Clear while the world transform is known to be current: only under a clear parent, never for
    // a node that works out its own size. Set whenever the node's or an ancestor's local transform
    // changes or the node moves to another parent; set on a node means set on all below it.
    mutable bool m_worldDirty = true;
    // Set when a child's world transform was last found current, so marking the subtree stale
    // need not look at the children of a node none of whose children has been asked since.
    mutable bool m_childWorldClean = false;
    // Set by classes whose content size follows their text or an inner node (getContentSize is
    // their own), so their anchor may move without a setter.
    bool m_ownContentSize = false;
    bool m_cascadeOpacity = false;
    bool m_cascadeColor = false;
    uint8_t m_opacity = 255;
    Color3B m_color;
    std::vector<Node*> m_children;
    // drawnRect() in the parent's space, for the local transform of stamp m_drawnBoundsStamp:
    // what the off-screen check of a leaf reads, next to the above.
    mutable Rect m_drawnBounds;
    mutable unsigned long m_drawnBoundsStamp = 0;
    mutable unsigned long m_transformStamp = 0;
    mutable AffineTransform m_transform;
    mutable Rect m_drawnRect;
    Vec2 m_anchorPoint;
    Size m_contentSize;
    mutable Vec2 m_transformAnchor;
    Node* m_parent = nullptr;
    Vec2 m_position;
    float m_scaleX = 1.0f, m_scaleY = 1.0f;
    float m_rotation = 0.0f;
    float m_skewX = 0.0f, m_skewY = 0.0f;
    bool m_ignoreAnchor = false;
    bool m_useAdditionalTransform = false;
    bool m_running = false;
    bool m_paused = false;  // by pause(); actions and callbacks added meanwhile start paused
    bool m_transitionFinished = false;
    AffineTransform m_additionalTransform;
    mutable AffineTransform m_worldTransform;
    mutable unsigned long m_worldStamp = 0;
    mutable unsigned long m_worldLocalStamp = 0;
    mutable unsigned long m_worldParentStamp = 0;
    mutable AffineTransform m_worldInverse;
    mutable unsigned long m_worldInverseStamp = 0;
    // The stamp of the world transform last returned (a root's world transform is its local one).
    unsigned long worldStamp() const { return m_parent ? m_worldStamp : m_transformStamp; }
    unsigned long m_orderOfArrival = 0;
    int m_tag = INVALID_TAG;
    std::string m_name;
    Ref* m_userObject = nullptr;
};

}  // namespace engine
