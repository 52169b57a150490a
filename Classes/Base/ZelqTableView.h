#pragma once
// The game's list view: an engine table view with its own touch rules.
//   - at most three fingers are taken; one drags, two zoom, a third only holds;
//   - a finger drags only once it is 10 px away from the point that last moved the list, so the
//     list follows in steps of at least 10 px and a small wobble still taps;
//   - a drag moves the container along the list's axis only, kept within its bounds;
//   - a finger that lifts without having dragged taps the row under it.
// hide() parks the view far off screen so that it takes no touches; show() brings it back to
// the position last set.
#include <vector>

#include "engine/base/Types.h"
#include "engine/events/Touch.h"
#include "engine/widgets/TableView.h"

class ZelqTableView : public engine::TableView {
public:
    // A finger must move this far (on either axis) from the last point that moved the list.
    static constexpr float kDragThreshold = 10.0f;
    // Fingers beyond this many are refused.
    static constexpr size_t kMaxTouches = 3;
    static const engine::Vec2 kParkPosition;

    // Neither the data source nor the delegate is owned. Null without a data source.
    static ZelqTableView* create(engine::TableViewDataSource* dataSource, const engine::Size& viewSize,
                                 engine::Node* container);
    static ZelqTableView* create(engine::TableViewDataSource* dataSource, const engine::Size& viewSize);

    // Remembered for show().
    using engine::TableView::setPosition;
    void setPosition(const engine::Vec2& position) override;
    const engine::Vec2& getSavedPosition() const { return m_savedPos; }

    void show();
    void hide();

    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void onTouchCancelled(engine::Touch* touch, engine::Event* event) override;

    size_t getTouchCount() const { return m_touches.size(); }

    ZelqTableView() = default;

protected:
    void clearTouches() override;
    // Keeps one reference to each finger in m_touches, so none is freed while still listed.
    void holdListedTouches();

    engine::Vec2 m_savedPos;
    std::vector<engine::RefPtr<engine::Touch>> m_listedTouches;
};
