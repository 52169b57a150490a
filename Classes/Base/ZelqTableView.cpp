/*
 * A scrolling table with its own handling of taps, drags and two-finger zoom, which can also be
 * parked out of sight. onTouchBegan lists a touch and prepares a drag or a zoom, onTouchMoved
 * scrolls or scales the container, and onTouchEnded reports a tap to the delegate before the base
 * class finishes the touch. m_touches, m_dragging and m_touchMoved carry the state between these
 * calls; holdListedTouches must follow each change to m_touches, because it holds the references
 * for the listed touches.
 */
#include "Base/ZelqTableView.h"

#include <algorithm>
#include <cmath>

#include "engine/events/Touch.h"

using engine::Vec2;

const Vec2 ZelqTableView::kParkPosition(5000, 5000);

ZelqTableView* ZelqTableView::create(engine::TableViewDataSource* dataSource, const engine::Size& viewSize,
                                     engine::Node* container) {
    if (!dataSource) return nullptr;
    auto* view = new ZelqTableView();
    view->setDataSource(dataSource);
    if (!view->initWithViewSize(viewSize, container)) {
        delete view;
        return nullptr;
    }
    view->autorelease();
    view->updateCellPositions();
    view->updateContentSize();
    // The scroll view's own listener takes the touches one by one.
    view->setTouchEnabled(true);
    return view;
}

ZelqTableView* ZelqTableView::create(engine::TableViewDataSource* dataSource, const engine::Size& viewSize) {
    return create(dataSource, viewSize, nullptr);
}

void ZelqTableView::setPosition(const Vec2& position) {
    m_savedPos = position;
    engine::TableView::setPosition(position);
}

void ZelqTableView::show() {
    engine::TableView::setPosition(m_savedPos);
    setVisible(true);
}

void ZelqTableView::hide() {
    setVisible(false);
    // The base call bypasses the override above, so m_savedPos keeps the real place for show.
    engine::TableView::setPosition(kParkPosition);
}

bool ZelqTableView::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (!isVisible() || !m_container) return false;
    // Once a drag has started, no further finger joins it.
    if (m_touches.size() >= kMaxTouches || m_touchMoved) return false;
    if (!getViewRect().containsPoint(touch->getLocation())) return false;
    if (std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end()) return false;

    m_touches.push_back(touch);
    holdListedTouches();
    stopAnimatedScroll();
    stopDeceleration();
    if (m_touches.size() == 1) {
        m_touchPoint = touchInViewSpace(touch);
        m_dragging = true;
        m_scrollDistance = Vec2::ZERO;
        m_touchLength = 0;
    } else if (m_touches.size() == 2) {
        m_touchPoint = (touchInViewSpace(m_touches[0]) + touchInViewSpace(m_touches[1])) * 0.5f;
        m_touchLength = m_container->convertToNodeSpace(m_touches[0]->getLocation())
                            .distance(m_container->convertToNodeSpace(m_touches[1]->getLocation()));
        // Sends onTouchMoved into its zoom branch.
        m_dragging = false;
    }
    return true;
}

void ZelqTableView::onTouchMoved(engine::Touch* touch, engine::Event*) {
    if (!isVisible() || !m_container) return;
    if (std::find(m_touches.begin(), m_touches.end(), touch) == m_touches.end()) return;

    if (m_touches.size() == 1 && m_dragging) {
        const Vec2 point = touchInViewSpace(touch);
        Vec2 step = point - m_touchPoint;
        // m_touchPoint stays put here, so slow movement adds up until it reaches the threshold on
        // one axis.
        if (std::fabs(step.x) < kDragThreshold && std::fabs(step.y) < kDragThreshold) return;
        // Set before the direction filter, so a sideways drag on a vertical list also rules out a
        // tap.
        m_touchMoved = true;
        // Updated even when the finger is outside the view, so the list does not jump when it
        // comes back in.
        m_touchPoint = point;
        if (!getViewRect().containsPoint(touch->getLocation())) return;
        switch (m_direction) {
            case Direction::HORIZONTAL: step.y = 0; break;
            case Direction::VERTICAL: step.x = 0; break;
            case Direction::NONE: step = Vec2::ZERO; break;
            case Direction::BOTH: break;
        }
        const Vec2 offset =
            clampOffset(m_container->getPosition() + step, minContainerOffset(), maxContainerOffset());
        m_scrollDistance = step;
        if (offset == m_container->getPosition()) return;
        m_container->setPosition(offset);
        notifyScrolled();
    } else if (m_touches.size() == 2 && !m_dragging) {
        // Two touches on the same point give a length of 0, which cannot be divided by.
        if (m_touchLength <= 0) return;
        const float length = m_container->convertToNodeSpace(m_touches[0]->getLocation())
                                 .distance(m_container->convertToNodeSpace(m_touches[1]->getLocation()));
        // From zoom 1 and a start length of 100, a spread to 150 gives 1.5. The length is taken in
        // container space, so once the container is scaled the same fingers measure 100 again and
        // the zoom holds.
        setZoomScale(getZoomScale() * length / m_touchLength);
    }
}

void ZelqTableView::onTouchEnded(engine::Touch* touch, engine::Event* event) {
    // The delegate may drop the list or reload it from inside the tap.
    engine::RefPtr<ZelqTableView> keep(this);
    const bool ours = std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end();
    if (ours && m_touches.size() == 1 && !m_touchMoved && m_container) {
        // Our table measures top-down rows from the content's top edge itself, so the point in the
        // container's space gives the row as it is.
        const ssize_t idx = rowAtPoint(m_container->convertToNodeSpace(touch->getLocation()));
        engine::TableViewCell* cell = idx >= 0 ? cellAtIndex(idx) : nullptr;
        if (cell && m_tableDelegate) {
            engine::RefPtr<engine::TableViewCell> keepCell(cell);
            m_tableDelegate->tableCellTouched(this, cell);
        }
    }
    // Comes after the tap test, which needs the touch still listed.
    engine::TableView::onTouchEnded(touch, event);
    holdListedTouches();
}

void ZelqTableView::onTouchCancelled(engine::Touch* touch, engine::Event* event) {
    engine::RefPtr<ZelqTableView> keep(this);
    engine::TableView::onTouchCancelled(touch, event);
    holdListedTouches();
}

void ZelqTableView::clearTouches() {
    engine::TableView::clearTouches();
    m_listedTouches.clear();
}

void ZelqTableView::holdListedTouches() {
    // The new references are taken before the old ones go, so a touch in both lists does not lose
    // its last one in between.
    std::vector<engine::RefPtr<engine::Touch>> held(m_touches.begin(), m_touches.end());
    m_listedTouches.swap(held);
}
