/*
 * Shows a scrolling list of goals with progress, reward and a claim button, acting as the data
 * source for its own table. setTableView stores the rows and reloads the table, which calls back
 * tableCellAtIndex to build the row contents from scratch. A row's state selects between a claimed
 * mark, an active button and a grey one. Claiming calls the m_click callback, marks the stored row
 * as claimed and then posts "410013". hide and show move the whole layer away and back to the
 * position last set.
 */
#include "home/HomeRoleInfoTableView.h"

#include "Base/Button.h"
#include "Base/Tools.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Sprite.h"

namespace {

// Returns the frame name and writes the matching picture scale through the reference. A type other
// than "b", "c" or "d", the empty one included, gets the coin at full size.
const char* rewardIcon(const std::string& type, float& scale) {
    scale = 1.0f;
    if (type == "b") {
        scale = 0.6f;
        return "ui_gonggong_zuanshi.png";
    }
    if (type == "c") {
        scale = 0.7f;
        return "ui_gonggong_chongwusuipian_dujiaoshou.png";
    }
    if (type == "d") {
        scale = 0.6f;
        return "prop4001.png";
    }
    return "ui_gonggong_youxiing_jinbi.png";
}

}  // namespace

HomeRoleInfoTableView* HomeRoleInfoTableView::create() { return engine::createWithInit<HomeRoleInfoTableView>(); }

bool HomeRoleInfoTableView::init() {
    if (!engine::Layer::init()) return false;
    setContentSize(engine::Size(1280, 720));
    return true;
}

// Remembers the position for show. hide and show call the engine::Layer version instead, so that
// the off-screen position is never saved as the one to return to.
void HomeRoleInfoTableView::setPosition(const engine::Vec2& position) {
    engine::Layer::setPosition(position);
    m_savedPosition = position;
}

void HomeRoleInfoTableView::hide() {
    setVisible(false);
    // Far outside the 1280 by 720 layer area, so the hidden list does not merely turn invisible
    // but also leaves its place on the screen.
    engine::Layer::setPosition(engine::Vec2(5000, 5000));
}

void HomeRoleInfoTableView::show() {
    engine::Layer::setPosition(m_savedPosition);
    setVisible(true);
}

engine::TableView* HomeRoleInfoTableView::getTableView() const {
    return dynamic_cast<engine::TableView*>(getChildByTag(TABLE_TAG));
}

void HomeRoleInfoTableView::setTableView(const engine::Size& viewSize, const engine::Size& cellSize,
                                         const std::vector<role_info>& rows, int) {
    m_cellSize = cellSize;
    // Stored before the reload below, since reloadData asks for cells and those are built from
    // m_rows.
    m_rows = rows;
    if (m_rows.empty()) return;
    engine::TableView* table = getTableView();
    if (!table) {
        // The table is created once and found again by its tag; later calls adjust its view size
        // and reload it.
        table = Tools::listTableView(this, this, viewSize);
        if (!table) return;
        addChild(table, 1, TABLE_TAG);
    } else {
        table->setViewSize(viewSize);
    }
    table->reloadData();
}

engine::TableViewCell* HomeRoleInfoTableView::tableCellAtIndex(engine::TableView* table, ssize_t idx) {
    engine::TableViewCell* cell = table ? table->dequeueCell() : nullptr;
    if (!cell) cell = engine::TableViewCell::create();
    // A reused cell still carries the frame of its former row, and the new one would be laid over
    // it.
    cell->removeAllChildren();
    if (idx >= 0 && idx < static_cast<ssize_t>(m_rows.size()))
        setTableCellData(m_rows[static_cast<size_t>(idx)], cell, static_cast<int>(idx));
    return cell;
}

// A target of zero or less gives an empty bar instead of a division by zero. The division is done
// in floats: 3 of 12 gives 25, where whole numbers would give 0. The result is not capped here, so
// 15 of 10 gives 150.
float HomeRoleInfoTableView::percentOf(int progress, int target) {
    if (target <= 0) return 0.0f;
    return static_cast<float>(progress) / static_cast<float>(target) * 100.0f;
}

void HomeRoleInfoTableView::setTableCellData(const role_info& row, engine::TableViewCell* cell, int index) {
    engine::NineSliceSprite* frame = Tools::nineSliceOfFrame("ui_gonggong_paihangkuang_9s.png");
    frame->setPreferredSize(engine::Size(735, 82));
    frame->setAnchorPoint(engine::Vec2(0, 0.5f));
    frame->setPosition(engine::Vec2(10, 41));
    cell->addChild(frame, 1, FRAME_TAG);

    engine::Sprite* icon = Tools::spriteOfFrame(row.icon);
    // Aligns icons of different widths by their left edge, 5 units outside the frame: a width of
    // 80 gives x = 35, so the icon reaches from -5 to 75.
    icon->setPosition(engine::Vec2(icon->getContentSize().width / 2 - 5, 45));
    frame->addChild(icon);

    engine::Sprite* back = Tools::spriteOfFrame("ui_gonggong_mubiao_jindutiao_1.png");
    back->setPosition(engine::Vec2(235, 41));
    frame->addChild(back);
    engine::ProgressTimer* bar = engine::ProgressTimer::create(Tools::spriteOfFrame("ui_gonggong_mubiao_jindutiao_2.png"));
    bar->setType(engine::ProgressTimer::Type::Bar);
    // The midpoint at the left edge and a change rate along x alone make the bar grow from left to
    // right at full height.
    bar->setMidpoint(engine::Vec2(0, 0.5f));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setPosition(engine::Vec2(235, 41));
    bar->setPercentage(percentOf(row.progress, row.target));
    frame->addChild(bar);
    engine::Label* name = engine::Label::createWithSystemFont(row.name, "DroidSansFallback", 28);
    name->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    name->setPosition(engine::Vec2(235, 41));
    frame->addChild(name);

    float scale = 1.0f;
    engine::Sprite* reward = Tools::spriteOfFrame(rewardIcon(row.awardType, scale));
    reward->setScale(scale);
    reward->setPosition(engine::Vec2(450, 46));
    frame->addChild(reward);
    engine::Label* amount = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "x" + std::to_string(row.award));
    amount->setScale(0.8f);
    amount->setAnchorPoint(engine::Vec2(0, 0.5f));
    amount->setPosition(engine::Vec2(458, 33));
    frame->addChild(amount);

    // State 2 is a claimed row: the mark replaces the button, and the name stands alone without
    // its bar.
    if (row.state == 2) {
        engine::Sprite* claimed = Tools::spriteOfFrame("ui_wenzi_yilingqu.png");
        claimed->setPosition(engine::Vec2(630, 46));
        frame->addChild(claimed);
        name->setColor(engine::Color3B(89, 66, 22));
        back->setVisible(false);
        bar->setVisible(false);
        return;
    }
    // State 1 can be claimed. The remaining states get a grey, disabled button and return below
    // without a click handler.
    const bool claimable = row.state == 1;
    Button* button = Button::create(claimable ? "ui_gonggong_daanniu_lvse.png" : "ui_gonggong_daanniu_huise.png");
    button->setScale(0.8f, true);
    button->setSurfacePng(claimable ? "ui_wenzi_kelingqu.png" : "ui_wenzi_wufalingqu.png", false);
    button->setPosition(engine::Vec2(646, 45));
    button->setEnabled(claimable);
    frame->addChild(button);
    if (!claimable) return;
    // The handler is kept by the button and may run much later, so the list and the frame are held
    // weakly and checked at the click. The row's values are copied because row refers to an
    // element of m_rows, which setTableView replaces.
    engine::WeakRef<HomeRoleInfoTableView> self(this);
    engine::WeakRef<engine::Node> on(frame);
    const int id = row.id;
    const int award = row.award;
    const std::string type = row.awardType;
    button->setOnClicked([self, on, button, id, award, type, index]() {
        HomeRoleInfoTableView* list = self.get();
        engine::Node* holder = on.get();
        if (!list || !holder || !list->m_click) return;
        // The refresh below rebuilds the rows, this one too: nothing of it is used after.
        list->m_click(id, award, type);
        button->setVisible(false);
        button->setEnabled(false);
        engine::Sprite* claimed = Tools::spriteOfFrame("ui_wenzi_yilingqu.png");
        claimed->setPosition(engine::Vec2(630, 46));
        holder->addChild(claimed);
        // Keeps the stored row in step with the screen, so that a rebuilt cell shows the claimed
        // mark. The bound is checked because the list may have become shorter since this row was
        // built.
        if (index < static_cast<int>(list->m_rows.size())) list->m_rows[static_cast<size_t>(index)].state = 2;
        engine::NotificationCenter::getInstance()->postNotification("410013", nullptr);
    });
}
