/*
 * Keeps a copy of the activity rows and builds their table cells, choosing the right-hand side of
 * each by the row's result. The view is both data source and delegate of its table, which asks
 * back for count, size and cells on a reload, so these are stored first. A claim changes the kept
 * row, then the visible cell, and calls the owner last. A cell rebuilt later by scrolling
 * therefore shows the same state as the one changed in place.
 */
#include "competition/OnSaleDlgTableView.h"

#include "Base/Button.h"
#include "Base/Tools.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

namespace {
const float kRight = 890;
const char* const kStamp = "ui_gonggong_ggw_huodongdachen.png";
// Far outside the 1280 by 720 layer; hide moves the view here.
const engine::Vec2 kParked(5000, 5000);

void addStamp(engine::Node* cell, float scale) {
    engine::Sprite* done = Tools::spriteOfFrame(kStamp);
    done->setScale(scale);
    done->setPosition(engine::Vec2(kRight, done->getContentSize().height / 2));
    cell->addChild(done, 3, OnSaleDlgTableView::TAG_STAMP);
}
}  // namespace

OnSaleDlgTableView* OnSaleDlgTableView::create() { return engine::createWithInit<OnSaleDlgTableView>(); }

bool OnSaleDlgTableView::init() {
    if (!engine::Layer::init()) return false;
    m_rows.clear();
    m_cellSize = engine::Size(1, 1);
    setContentSize(engine::Size(1280, 720));
    setTouchEnabled(true);
    return true;
}

engine::TableView* OnSaleDlgTableView::getTable() const {
    return dynamic_cast<engine::TableView*>(getChildByTag(TAG_TABLE));
}

void OnSaleDlgTableView::setTableView(const engine::Size& viewSize, const engine::Size& cellSize,
                                      const std::vector<onsale_info>& rows) {
    m_cellSize = cellSize;
    m_rows = rows;
    m_cellCount = static_cast<ssize_t>(rows.size());
    if (rows.empty()) return;
    engine::TableView* table = getTable();
    if (table) {
        // An existing table takes only the new view size; direction, anchor and fill order stay as
        // set when it was made.
        table->setViewSize(viewSize);
    } else {
        table = engine::TableView::create(this, viewSize);
        table->setDirection(engine::ScrollView::Direction::VERTICAL);
        table->ignoreAnchorPointForPosition(false);
        table->setAnchorPoint(engine::Vec2(0, 0));
        table->setPosition(engine::Vec2(0, 0));
        // Puts index 0, the first activity, at the top.
        table->setVerticalFillOrder(engine::TableView::VerticalFillOrder::TOP_DOWN);
        table->setDelegate(this);
        addChild(table, 1, TAG_TABLE);
    }
    table->reloadData();
}

// Remembers the position for show. hide and show call the Layer version directly, so the parking
// place is never remembered: set to (121, 40), hide moves the view to (5000, 5000) and show brings
// it back to (121, 40).
void OnSaleDlgTableView::setPosition(const engine::Vec2& position) {
    m_savedPos = position;
    engine::Layer::setPosition(position);
}

void OnSaleDlgTableView::show() {
    engine::Layer::setPosition(m_savedPos);
    setVisible(true);
}

void OnSaleDlgTableView::hide() {
    setVisible(false);
    engine::Layer::setPosition(kParked);
}

// A touch on the row itself is only logged; claiming goes through the button in the cell.
void OnSaleDlgTableView::tableCellTouched(engine::TableView*, engine::TableViewCell* cell) {
    if (cell) ELOG_INFO("onsale", "touched cell = %zd", cell->getIdx());
}

engine::TableViewCell* OnSaleDlgTableView::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table->dequeueCell();
    if (!cell) cell = engine::TableViewCell::create();
    // Besides the old pictures this drops the old claim button, whose handler holds the index of
    // the cell's earlier row.
    cell->removeAllChildrenWithCleanup(true);
    ELOG_INFO("onsale", "table cell idx = %zd", idx);
    if (idx >= 0 && idx < static_cast<ssize_t>(m_rows.size())) setTableCellData(m_rows[static_cast<size_t>(idx)], cell, idx);
    return cell;
}

void OnSaleDlgTableView::setTableCellData(const onsale_info& row, engine::TableViewCell* cell, ssize_t index) {
    engine::Sprite* icon = Tools::spriteOfFrame(row.m_icon);
    icon->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Half the height places the lower edge at the cell's bottom, and the extra 25 lifts the icon
    // above it. The icon's order 2 keeps it over the banner, although the banner is added later.
    icon->setPosition(engine::Vec2(10, icon->getContentSize().height / 2 + 25));
    cell->addChild(icon, 2);
    engine::Sprite* banner = engine::Sprite::create(row.m_banner);
    banner->setAnchorPoint(engine::Vec2(0, 0.5f));
    banner->setPosition(engine::Vec2(32, banner->getContentSize().height / 2));
    cell->addChild(banner, 1);
    // Only the first three rows get a divider line, made of seven pieces laid end to end from x =
    // 8. With pieces 100 wide they would start at 8, 108 and so on up to 608.
    if (index >= 0 && index <= 2) {
        for (int k = 0; k < 7; ++k) {
            engine::Sprite* divider = engine::Sprite::create("ui/promotion/ui_gonggong_fengexian.png");
            divider->setAnchorPoint(engine::Vec2(0, 0.5f));
            divider->setPosition(engine::Vec2(k * divider->getContentSize().width + 8, 5));
            cell->addChild(divider, 1);
        }
    }
    // The fourth row shows only the count reached, such as 12, in its own font; the others show it
    // with the target, such as 12/30. The label joins the cell only for results 0 and 1.
    engine::Label* progress =
        index == 3 ? engine::Label::createWithBMFont("fonts/distancenum.fnt", std::to_string(row.m_current))
                   : engine::Label::createWithBMFont("fonts/whiteFont.fnt", std::to_string(row.m_current) + "/" +
                                                                                std::to_string(row.m_target));
    const size_t at = static_cast<size_t>(index);
    switch (row.m_result) {
        case 1: {
            progress->setPosition(engine::Vec2(kRight, 101));
            cell->addChild(progress, 3, TAG_PROGRESS);
            Button* claim = Button::create("ui_gonggong_daanniu_huangse.png");
            claim->setScale(0.9f, true);
            claim->setSurfacePng("ui_wenzi_lingqu.png", true);
            claim->setPosition(engine::Vec2(kRight, 46));
            // The handler keeps the index and the cell, not the row, so claim reads the row's
            // state at the time of the tap. Both stay matched because the cell is emptied, button
            // included, before it serves another row.
            claim->setOnClicked([this, at, cell]() { this->claim(at, cell); });
            cell->addChild(claim, 3, TAG_CLAIM);
            break;
        }
        case 2:
            addStamp(cell, 0.8f);
            break;
        case 0: {
            progress->setPosition(engine::Vec2(kRight, 92));
            cell->addChild(progress, 3, TAG_PROGRESS);
            Button* grey = Button::create("ui_gonggong_daanniu_huise.png");
            grey->setScale(0.8f, true);
            grey->setSurfacePng("ui_wenzi_lingqu.png", true);
            grey->setPosition(engine::Vec2(kRight, 40));
            // Disabled, so an open activity shows the button's place but cannot be claimed.
            grey->setEnabled(false);
            cell->addChild(grey, 3, TAG_CLAIM);
            break;
        }
        default:
            break;
    }
}

void OnSaleDlgTableView::claim(size_t index, engine::TableViewCell* cell) {
    // Only result 1 passes. The first claim turns it into 2, so a second tap stops here and the
    // owner is called once for it.
    if (index >= m_rows.size() || m_rows[index].m_result != 1) return;
    const int number = m_rows[index].m_index;
    m_rows[index].m_result = 2;
    // Hidden and disabled but not removed: this runs inside the button's own click handler, which
    // removal could destroy while it is still running.
    if (auto* button = dynamic_cast<Button*>(cell->getChildByTag(TAG_CLAIM))) {
        button->setVisible(false);
        button->setEnabled(false);
    }
    if (engine::Node* progress = cell->getChildByTag(TAG_PROGRESS)) progress->setVisible(false);
    addStamp(cell, 0.85f);
    // Comes last, so the owner's code runs when row and cell already agree, and nothing here
    // touches the cell after it.
    if (m_click) m_click(number);
}
