#pragma once
// A window onto a larger container that one finger drags and two fingers zoom. The container's
// position is the content offset; children added to the scroll view go into the container, and
// the scroll view's content size is the container's. Drawing is clipped to the view rectangle.
//
// Touch handling is virtual so that a subclass can replace it; the touch state is protected and
// relocateContainer / deaccelerateScrolling are there for such handlers to call.
#include <string>
#include <vector>

#include "engine/nodes/Layer.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* view) {}
    virtual void scrollViewDidZoom(ScrollView* view) {}
};

class ScrollView : public Layer {
public:
    enum class Direction { NONE = -1, HORIZONTAL = 0, VERTICAL = 1, BOTH = 2 };

    // Scroll speed is multiplied by this every frame after the finger lifts.
    static constexpr float kDecelerationRate = 0.95f;
    // Deceleration stops once a frame moves less than this many points.
    static constexpr float kDecelerationStop = 1.0f;
    // Seconds an animated offset change (a bounce back) takes.
    static constexpr float kBounceDuration = 0.15f;
    // How far past its bounds a bounceable view may coast, as a share of the view size.
    static constexpr float kInsetRatio = 0.2f;

    static ScrollView* create();
    // Without a container the view makes an empty one of the view's size.
    static ScrollView* create(const Size& viewSize, Node* container = nullptr);
    ~ScrollView() override;

    bool init() override;
    virtual bool initWithViewSize(const Size& viewSize, Node* container = nullptr);

    // The container replaces the current one (which is removed); null is ignored.
    void setContainer(Node* container);
    Node* getContainer() const { return m_container; }

    void setViewSize(const Size& size);
    const Size& getViewSize() const { return m_viewSize; }
    // The view rectangle in world space.
    Rect getViewRect() const;

    void setDirection(Direction direction) { m_direction = direction; }
    Direction getDirection() const { return m_direction; }

    // The container's position. Without bouncing the offset is kept within the bounds. Animated,
    // it moves there in kBounceDuration; a touch on the view stops the animation.
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float duration);
    Vec2 getContentOffset() const;
    // The offsets that keep the view covered by content. Content smaller than the view sits at
    // the view's left and top edges: then the minimum and maximum are equal on that axis.
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const;

    void setBounceable(bool bounceable) { m_bounceable = bounceable; }
    bool isBounceable() const { return m_bounceable; }

    // The container's scale, kept within [minScale, maxScale] (both 1 until set, so a view does not
    // zoom unless asked to). It zooms around the fingers' midpoint during a pinch, else around the
    // view's centre.
    void setZoomScale(float scale, bool animated = false);
    void setZoomScaleInDuration(float scale, float duration);
    float getZoomScale() const;
    void setMinScale(float scale) { m_minScale = scale; }
    void setMaxScale(float scale) { m_maxScale = scale; }
    float getMinScale() const { return m_minScale; }
    float getMaxScale() const { return m_maxScale; }

    // Not owned.
    void setDelegate(ScrollViewDelegate* delegate) { m_delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return m_delegate; }

    void setClippingToBounds(bool clipping) { m_clippingToBounds = clipping; }
    bool isClippingToBounds() const { return m_clippingToBounds; }

    // Turning touches off drops the touches held.
    void setTouchEnabled(bool enabled) override;
    bool isDragging() const { return m_dragging; }
    bool isTouchMoved() const { return m_touchMoved; }
    // Whether the node (in the container) shows in the view rectangle.
    bool isNodeVisible(Node* node) const;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;

    // The container's size; the view size is set separately.
    void setContentSize(const Size& size) override;
    const Size& getContentSize() const override;

    // Children go into the container (except the container itself).
    using Layer::addChild;
    void addChild(Node* child, int localZOrder, int tag) override;
    void removeChild(Node* child, bool cleanup = true) override;
    // Empties the container; the container stays.
    void removeAllChildrenWithCleanup(bool cleanup) override;

    void onExit() override;
    // A paused view misses the ends of its touches, so it forgets them.
    void pause() override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

    ScrollView();

protected:
    // Brings the container back within its bounds when it is outside them.
    void relocateContainer(bool animated);
    // One frame of coasting with m_scrollDistance after the finger lifts; startDeceleration runs it
    // every frame until it stops (slower than kDecelerationStop, or at a bound), then bounces back.
    void deaccelerateScrolling(float dt);
    void startDeceleration();
    void stopDeceleration();
    void stopAnimatedScroll();
    // Called after every change of the content offset or zoom, before the delegate hears of it.
    virtual void onContentMoved() {}
    // Forgets the touches and the drag state.
    virtual void clearTouches();
    bool hasVisibleParents() const;
    // Touch point in this node's space.
    Vec2 touchInViewSpace(const Touch* touch) const;
    // Clamps an offset between the given bounds.
    Vec2 clampOffset(const Vec2& offset, const Vec2& min, const Vec2& max) const;
    void applyZoom(float scale);
    void notifyScrolled();

    Node* m_container = nullptr;  // a child of this node
    Size m_viewSize;
    Direction m_direction = Direction::BOTH;
    ScrollViewDelegate* m_delegate = nullptr;
    bool m_bounceable = true;
    bool m_clippingToBounds = true;
    float m_minScale = 1.0f;
    float m_maxScale = 1.0f;

    // Touch state. m_touches does not own the touches: a replacing handler may push and erase
    // freely (the default handlers keep the touches they track alive themselves).
    std::vector<Touch*> m_touches;
    bool m_dragging = false;
    bool m_touchMoved = false;
    Vec2 m_touchPoint;        // the one finger, or the two fingers' midpoint, in this node's space
    Vec2 m_scrollDistance;    // the last drag step, in the parent's space of the container
    float m_touchLength = 0;  // distance between two fingers in the container's space at pinch start

private:
    // Keeps one reference to each touch in m_touches.
    void holdTouches();

    std::vector<RefPtr<Touch>> m_heldTouches;
    struct Tween {
        bool active = false;
        float elapsed = 0;
        float duration = 0;
        Vec2 fromOffset, toOffset;
        float fromScale = 1, toScale = 1;
        bool zoom = false;
    };
    void stepTween(float dt);
    Tween m_tween;
};

}  // namespace engine
