/*
 * Shows a window onto a container node that one finger drags and two fingers zoom. Children and
 * content size given to the view go to the container, whose position and scale are the scroll
 * state; the allowed offsets are worked out from them whenever needed. Touch handlers move the
 * container directly, and the last drag step becomes the starting speed of a coast, which ends in
 * a tween back inside the bounds. Coast and tween are separate scheduled callbacks that write the
 * same position, so a new touch stops both and a coast stops itself before the tween starts. Every
 * move the view makes is followed by notifyScrolled.
 */
#include "engine/widgets/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/events/Touch.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {
const char* const kDecelerateKey = "scrollview.decelerate";
const char* const kTweenKey = "scrollview.tween";
}  // namespace

ScrollView* ScrollView::create() { return createWithInit<ScrollView>(); }

ScrollView* ScrollView::create(const Size& viewSize, Node* container) {
    auto* view = new ScrollView();
    if (view->initWithViewSize(viewSize, container)) {
        view->autorelease();
        return view;
    }
    delete view;
    return nullptr;
}

ScrollView::ScrollView() { m_ownContentSize = true; }

ScrollView::~ScrollView() = default;

bool ScrollView::init() { return initWithViewSize(Size(200, 200), nullptr); }

// Without a container, an empty node of the view's size is made, so a successful init leaves one
// in place.
bool ScrollView::initWithViewSize(const Size& viewSize, Node* container) {
    if (!Layer::init()) return false;
    if (!container) {
        container = Node::create();
        container->setContentSize(viewSize);
    }
    // Must come before setContainer, which ends by applying m_viewSize.
    m_viewSize = viewSize;
    setContainer(container);
    setTouchEnabled(true);
    return true;
}

// Null is ignored, so the container can be replaced here but not taken away.
void ScrollView::setContainer(Node* container) {
    if (!container || container == m_container) return;
    if (m_container) Layer::removeChild(m_container, true);
    m_container = container;
    // With the anchor at the lower left, the container's position is the offset of the content's
    // lower-left corner and scaling leaves that corner in place. The bounds below rely on this.
    m_container->ignoreAnchorPointForPosition(false);
    m_container->setAnchorPoint(Vec2(0, 0));
    Layer::addChild(m_container, 0, m_container->getTag());
    setViewSize(m_viewSize);
}

void ScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    // Calls the Node version on purpose: this class's setContentSize would resize the container
    // instead of the view.
    Node::setContentSize(size);
}

Rect ScrollView::getViewRect() const {
    return getNodeToWorldTransform().applyToRect(Rect(0, 0, m_viewSize.width, m_viewSize.height));
}

void ScrollView::setContentSize(const Size& size) {
    if (!m_container) {
        // Still initialising: the layer sets its own size before the container exists.
        Node::setContentSize(size);
        return;
    }
    m_container->setContentSize(size);
}

// Gives the content's size, not the window's; code that needs the window uses m_viewSize.
const Size& ScrollView::getContentSize() const {
    return m_container ? m_container->getContentSize() : Node::getContentSize();
}

void ScrollView::addChild(Node* child, int localZOrder, int tag) {
    // The container itself has to go to the layer, or it would be added to itself.
    if (m_container && child != m_container) {
        m_container->addChild(child, localZOrder, tag);
        return;
    }
    Layer::addChild(child, localZOrder, tag);
}

void ScrollView::removeChild(Node* child, bool cleanup) {
    // Callers need not know about the container: a child living inside it is removed from there,
    // others from the layer.
    if (child && m_container && child->getParent() == m_container) {
        m_container->removeChild(child, cleanup);
        return;
    }
    // Forgets the container before it goes, so the null checks in the other methods take over.
    if (child == m_container) m_container = nullptr;
    Layer::removeChild(child, cleanup);
}

void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
    // Empties the container but keeps it, so the view can be filled again.
    if (m_container) m_container->removeAllChildrenWithCleanup(cleanup);
}

// ---- offset and zoom ----

Vec2 ScrollView::minContainerOffset() const {
    if (!m_container) return Vec2::ZERO;
    const Size& size = m_container->getContentSize();
    const float width = size.width * m_container->getScaleX();
    const float height = size.height * m_container->getScaleY();
    // A view 200 high with content 500 high gives a lowest y of -300, which shows the top of the
    // content. Content 120 high gives 80 here and 80 from maxContainerOffset, so short content is
    // pinned to the top. Narrow content gets 0 for both x bounds and sits at the left.
    return Vec2(std::min(0.0f, m_viewSize.width - width), m_viewSize.height - height);
}

Vec2 ScrollView::maxContainerOffset() const {
    if (!m_container) return Vec2::ZERO;
    const float height = m_container->getContentSize().height * m_container->getScaleY();
    return Vec2(0, std::max(0.0f, m_viewSize.height - height));
}

Vec2 ScrollView::clampOffset(const Vec2& offset, const Vec2& min, const Vec2& max) const {
    return Vec2(clampf(offset.x, min.x, max.x), clampf(offset.y, min.y, max.y));
}

Vec2 ScrollView::getContentOffset() const { return m_container ? m_container->getPosition() : Vec2::ZERO; }

// Call after moving the container, so the hook and then the delegate see the new position.
void ScrollView::notifyScrolled() {
    onContentMoved();
    if (m_delegate) m_delegate->scrollViewDidScroll(this);
}

void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kBounceDuration);
        return;
    }
    stopAnimatedScroll();
    if (!m_container) return;
    // A bounceable view accepts offsets beyond the bounds as given; otherwise they are clamped.
    m_container->setPosition(m_bounceable ? offset : clampOffset(offset, minContainerOffset(), maxContainerOffset()));
    notifyScrolled();
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float duration) {
    if (!m_container) return;
    // A node that is not running jumps straight to the offset. This also ensures stepTween never
    // divides by a duration of 0.
    if (duration <= 0 || !isRunning()) {
        setContentOffset(offset, false);
        return;
    }
    stopAnimatedScroll();
    // A fresh Tween clears the elapsed time and the zoom flag left by an earlier one.
    m_tween = Tween();
    m_tween.active = true;
    m_tween.duration = duration;
    m_tween.fromOffset = getContentOffset();
    m_tween.toOffset = m_bounceable ? offset : clampOffset(offset, minContainerOffset(), maxContainerOffset());
    schedule([this](float dt) { stepTween(dt); }, 0.0f, kTweenKey);
}

float ScrollView::getZoomScale() const { return m_container ? m_container->getScale() : 1.0f; }

void ScrollView::setZoomScale(float scale, bool animated) {
    if (animated) {
        setZoomScaleInDuration(scale, kBounceDuration);
        return;
    }
    stopAnimatedScroll();
    applyZoom(scale);
}

void ScrollView::setZoomScaleInDuration(float scale, float duration) {
    if (!m_container) return;
    if (duration <= 0 || !isRunning()) {
        setZoomScale(scale, false);
        return;
    }
    stopAnimatedScroll();
    m_tween = Tween();
    m_tween.active = true;
    m_tween.zoom = true;
    m_tween.duration = duration;
    m_tween.fromScale = getZoomScale();
    // Not clamped here; applyZoom holds each step within the scale limits.
    m_tween.toScale = scale;
    schedule([this](float dt) { stepTween(dt); }, 0.0f, kTweenKey);
}

void ScrollView::applyZoom(float scale) {
    if (!m_container) return;
    scale = std::max(m_minScale, std::min(m_maxScale, scale));
    // Both axes are compared because the container may be scaled unevenly. An unchanged scale
    // causes no delegate calls.
    if (scale == m_container->getScaleX() && scale == m_container->getScaleY()) return;
    // The content point under the zoom centre stays under it.
    const Vec2 centre = m_touchLength == 0
                            ? convertToWorldSpace(Vec2(m_viewSize.width / 2, m_viewSize.height / 2))
                            : convertToWorldSpace(m_touchPoint);
    // Remembers the content point under the centre, scales, then measures how far that point has
    // drifted. In a 200 by 200 view with the container at 0, going from scale 1 to 2 moves content
    // point 100 to 200 in view space, so the shift is -100 and the point is back at 100.
    const Vec2 inContent = m_container->convertToNodeSpace(centre);
    m_container->setScale(scale);
    const Vec2 moved = m_container->convertToWorldSpace(inContent);
    // Both points are converted to view space, the space of the container's position, so the
    // difference can be added to it directly.
    const Vec2 shift = convertToNodeSpace(centre) - convertToNodeSpace(moved);
    if (m_delegate) m_delegate->scrollViewDidZoom(this);
    // The position is read after the delegate call, so a move made in that callback is kept and
    // the shift added to it.
    const Vec2 offset = m_container->getPosition() + shift;
    m_container->setPosition(m_bounceable ? offset : clampOffset(offset, minContainerOffset(), maxContainerOffset()));
    notifyScrolled();
}

void ScrollView::stepTween(float dt) {
    if (!m_tween.active) return;
    m_tween.elapsed += dt;
    // Capped at 1 so a long last frame does not overshoot: 0.206 s into a 0.2 s tween counts as
    // the end.
    const float t = std::min(1.0f, m_tween.elapsed / m_tween.duration);
    if (m_tween.zoom) {
        // Goes through applyZoom, because setZoomScale would stop the tween that is running.
        applyZoom(m_tween.fromScale + (m_tween.toScale - m_tween.fromScale) * t);
    } else if (m_container) {
        m_container->setPosition(m_tween.fromOffset + (m_tween.toOffset - m_tween.fromOffset) * t);
        notifyScrolled();
    }
    if (t >= 1.0f) stopAnimatedScroll();
}

void ScrollView::stopAnimatedScroll() {
    // Does nothing when no tween runs, so callers can use it freely.
    if (!m_tween.active) return;
    m_tween.active = false;
    unschedule(kTweenKey);
}

void ScrollView::relocateContainer(bool animated) {
    if (!m_container) return;
    const Vec2 old = getContentOffset();
    const Vec2 target = clampOffset(old, minContainerOffset(), maxContainerOffset());
    // A container already inside the bounds is left alone, with no tween and no notification.
    if (target != old) setContentOffset(target, animated);
}

void ScrollView::deaccelerateScrolling(float dt) {
    // A finger has taken hold or the container is gone, so the coast must not move anything.
    if (m_dragging || !m_container) {
        stopDeceleration();
        return;
    }
    Vec2 min = minContainerOffset(), max = maxContainerOffset();
    // Bouncing widens the bounds by a share of the view size, so a coast may run a little past the
    // edge before it is pulled back.
    if (m_bounceable) {
        const Vec2 inset(m_viewSize.width * kInsetRatio, m_viewSize.height * kInsetRatio);
        min -= inset;
        max += inset;
    }
    const bool scrollsX = m_direction == Direction::HORIZONTAL || m_direction == Direction::BOTH;
    const bool scrollsY = m_direction == Direction::VERTICAL || m_direction == Direction::BOTH;
    bool hitBound = false;
    // Coasting into a bound ends there; a container already past it (dragged out) stays where it
    // is rather than jump. Bounds of an axis the view does not scroll do not stop it.
    auto coast = [&hitBound](float current, float wanted, float lo, float hi, bool scrolls) {
        // With bounds -340 to 40: going from 30 to 55 stops at 40, from 60 to 50 stays at 60, and
        // both count as hits; from 60 to 35 is back in range and is taken.
        if (wanted >= lo && wanted <= hi) return wanted;
        if (scrolls) hitBound = true;
        return current < lo || current > hi ? current : clampf(wanted, lo, hi);
    };
    const Vec2 current = m_container->getPosition();
    const Vec2 wanted = current + m_scrollDistance;
    m_container->setPosition(Vec2(coast(current.x, wanted.x, min.x, max.x, scrollsX),
                                  coast(current.y, wanted.y, min.y, max.y, scrollsY)));
    // The step shrinks by a constant factor each call, so the speed fades gradually until it falls
    // under the stop limit.
    m_scrollDistance = m_scrollDistance * kDecelerationRate;
    notifyScrolled();

    const bool slow = std::fabs(m_scrollDistance.x) <= kDecelerationStop && std::fabs(m_scrollDistance.y) <= kDecelerationStop;
    if (slow || hitBound) {
        // Stopped before the tween starts, or both callbacks would move the container.
        stopDeceleration();
        relocateContainer(true);
    }
}

void ScrollView::startDeceleration() {
    schedule([this](float dt) { deaccelerateScrolling(dt); }, 0.0f, kDecelerateKey);
}

void ScrollView::stopDeceleration() { unschedule(kDecelerateKey); }

// ---- touches ----

void ScrollView::setTouchEnabled(bool enabled) {
    Layer::setTouchEnabled(enabled);
    if (!enabled) clearTouches();
}

// m_touches holds raw pointers; this list of RefPtr keeps those touches referenced. The new list
// is built before the old one goes, so a touch in both is not released in between. Call it after
// each change to m_touches.
void ScrollView::holdTouches() {
    std::vector<RefPtr<Touch>> held;
    held.reserve(m_touches.size());
    for (Touch* touch : m_touches) held.emplace_back(touch);
    m_heldTouches.swap(held);
}

// Forgotten touches are no longer found in m_touches, so later move and end events for them are
// ignored.
void ScrollView::clearTouches() {
    m_touches.clear();
    m_heldTouches.clear();
    m_dragging = false;
    m_touchMoved = false;
    m_touchLength = 0;
}

// Checks the ancestors alone; the view's own visibility is tested separately by onTouchBegan.
bool ScrollView::hasVisibleParents() const {
    for (const Node* p = getParent(); p; p = p->getParent())
        if (!p->isVisible()) return false;
    return true;
}

Vec2 ScrollView::touchInViewSpace(const Touch* touch) const { return convertToNodeSpace(touch->getLocation()); }

bool ScrollView::isNodeVisible(Node* node) const {
    if (!node) return false;
    const Node* parent = node->getParent();
    // A bounding box is in the parent's space, so the parent's transform takes it to world space,
    // where getViewRect also lies.
    const Rect box = parent ? parent->getNodeToWorldTransform().applyToRect(node->getBoundingBox()) : node->getBoundingBox();
    return getViewRect().intersectsRect(box);
}

bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
    if (!isVisible() || !hasVisibleParents() || !m_container) return false;
    // At most two fingers are tracked; a third is refused, as is a touch outside the window.
    if (m_touches.size() >= 2 || !getViewRect().containsPoint(touch->getLocation())) return false;
    if (std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end()) return false;
    m_touches.push_back(touch);
    holdTouches();
    // Catches moving content under the finger, before the pinch length is measured on the
    // container.
    stopAnimatedScroll();
    stopDeceleration();
    if (m_touches.size() == 1) {
        m_touchPoint = touchInViewSpace(touch);
        m_touchMoved = false;
        m_dragging = true;
        m_scrollDistance = Vec2::ZERO;
        m_touchLength = 0;
    } else {
        const Vec2 a = touchInViewSpace(m_touches[0]), b = touchInViewSpace(m_touches[1]);
        m_touchPoint = (a + b) * 0.5f;
        // Measured in the container's space, so it depends on the scale at this moment;
        // onTouchMoved relies on that.
        m_touchLength = m_container->convertToNodeSpace(m_touches[0]->getLocation())
                            .distance(m_container->convertToNodeSpace(m_touches[1]->getLocation()));
        m_dragging = false;
    }
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
    if (!isVisible() || !m_container) return;
    if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end()) return;
    if (m_touches.size() == 1 && m_dragging) {
        const Vec2 point = touchInViewSpace(touch);
        // Taken in view space, so the content follows the finger even when the view itself is
        // scaled or rotated.
        Vec2 step = point - m_touchPoint;
        m_touchPoint = point;
        if (step == Vec2::ZERO) return;
        // Set before the direction filter, so sideways movement on a vertical view also counts as
        // a drag. Its step is zero, and the coast then ends on its first call.
        m_touchMoved = true;
        switch (m_direction) {
            case Direction::HORIZONTAL: step.y = 0; break;
            case Direction::VERTICAL: step.x = 0; break;
            case Direction::NONE: step = Vec2::ZERO; break;
            case Direction::BOTH: break;
        }
        // Each move overwrites the last, so the coast starts with the final step, not an average.
        m_scrollDistance = step;
        const Vec2 offset = m_container->getPosition() + step;
        m_container->setPosition(m_bounceable ? offset : clampOffset(offset, minContainerOffset(), maxContainerOffset()));
        notifyScrolled();
    } else if (m_touches.size() == 2 && !m_dragging) {
        // Two fingers that landed on one point have no length to divide by.
        if (m_touchLength <= 0) return;
        const float length = m_container->convertToNodeSpace(m_touches[0]->getLocation())
                                 .distance(m_container->convertToNodeSpace(m_touches[1]->getLocation()));
        // Both lengths are in content units, so the current scale cancels out. Fingers 100 apart
        // at scale 1 give a start length of 100. At 150 apart the scale becomes 1.5; at 200 apart
        // the length is 133.3, and 1.5 * 133.3 / 100 gives 2.
        applyZoom(getZoomScale() * length / m_touchLength);
    }
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
    auto it = std::find(m_touches.begin(), m_touches.end(), touch);
    if (it == m_touches.end()) return;
    // Worked out before the touch is erased and the flags are cleared below.
    const bool coast = m_touches.size() == 1 && m_dragging && m_touchMoved;
    const bool last = m_touches.size() == 1;
    m_touches.erase(it);
    holdTouches();
    if (m_touches.empty()) {
        // Must be false before startDeceleration, since a coast ends itself while dragging is set.
        m_dragging = false;
        m_touchMoved = false;
    } else {
        // One finger of a pinch lifted: the other drags from where it is.
        m_touchPoint = touchInViewSpace(m_touches[0]);
        m_dragging = true;
        m_touchLength = 0;
        // Drops the speed from before the pinch, so lifting the second finger without moving does
        // not fling the content.
        m_scrollDistance = Vec2::ZERO;
    }
    if (coast) {
        startDeceleration();
    } else if (last) {
        relocateContainer(true);
    }
}

// Unlike a normal end, a cancelled drag never coasts; the content is just brought back inside its
// bounds.
void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
    auto it = std::find(m_touches.begin(), m_touches.end(), touch);
    if (it == m_touches.end()) return;
    m_touches.erase(it);
    holdTouches();
    if (m_touches.empty()) {
        m_dragging = false;
        m_touchMoved = false;
        relocateContainer(true);
    } else {
        m_touchPoint = touchInViewSpace(m_touches[0]);
        m_dragging = true;
        m_touchLength = 0;
        m_scrollDistance = Vec2::ZERO;
    }
}

// ---- lifecycle and drawing ----

void ScrollView::pause() {
    // A drag in progress ends here without a coast or a pull back to the bounds.
    clearTouches();
    Layer::pause();
}

void ScrollView::onExit() {
    // Both callbacks capture this view, so they are unscheduled before it leaves the scene.
    stopDeceleration();
    stopAnimatedScroll();
    clearTouches();
    Layer::onExit();
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!m_visible) return;
    if (!m_clippingToBounds) {
        Layer::visit(renderer, parentTransform);
        return;
    }
    // Used for the clip rectangle alone; Layer::visit is given the parent's transform, not this
    // one. The rectangle uses m_viewSize because getContentSize describes the content.
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    renderer->pushClipRect(transform.applyToRect(Rect(0, 0, m_viewSize.width, m_viewSize.height)));
    Layer::visit(renderer, parentTransform);
    // Balances the push above; the early returns come before it, so the clip stack stays even.
    renderer->popClipRect();
}

}  // namespace engine
