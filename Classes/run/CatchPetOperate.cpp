/*
 * Runs a timed tapping game as a chain of delayed actions on the layer. Nothing starts until
 * setCurrentStatus draws the number of circles, the red indexes and the grid cells; showOneTap
 * then adds one circle and schedules itself for the next. Each circle carries its own expiry
 * action, so it ends in either onTapped or onExpired, and these two share the hit and miss
 * counters that decide the result. close fixes that result, blocks further input through m_closing
 * and reports it after a short delay.
 */
#include "run/CatchPetOperate.h"

#include <algorithm>
#include <string>

#include "Base/Button.h"
#include "Base/JaveNativeInterface.h"
#include "Base/Tools.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/nodes/Sprite.h"
#include "run/RushRunScene.h"

namespace {

// a + the integer part of a uniform [0, 1) draw times (b - a): a to b - 1.
int between(int a, int b) { return a + static_cast<int>(engine::Random::nextDouble() * static_cast<double>(b - a)); }

// Four columns times two rows. Circles with an index below this have a cell drawn in advance;
// later ones reuse a freed cell.
constexpr int kGridCells = 8;
constexpr float kExpiry = 5.0f;

}  // namespace

CatchPetOperate* CatchPetOperate::create() {
    auto* layer = new CatchPetOperate();
    if (!layer->init()) {
        delete layer;
        return nullptr;
    }
    layer->autorelease();
    return layer;
}

engine::Scene* CatchPetOperate::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (CatchPetOperate* layer = CatchPetOperate::create()) scene->addChild(layer);
    return scene;
}

bool CatchPetOperate::init() {
    if (!engine::Layer::init()) return false;
    setContentSize(engine::Size(1280.0f, 720.0f));
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/common/common.plist");
    engine::ColorLayer* dim = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 100));
    dim->setPosition(engine::Vec2(0.0f, 0.0f));
    addChild(dim);
    return true;
}

void CatchPetOperate::setCurrentStatus(unsigned status) {
    m_status = status;
    // The count and the red indexes come first, because generatePos reads both.
    m_circleCount = getTapNum();
    generatePos();
    engine::WeakRef<CatchPetOperate> self(this);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.8f), engine::CallFunc::create([self]() {
                                           if (CatchPetOperate* game = self.get()) game->showOneTap();
                                       })));
}

// Draws the number of circles (3 to 5, 5 to 8 or 8 to 11 by difficulty) and refills m_redIndexes
// as a side effect. The upper bound of between is exclusive, so between(3, 6) gives at most 5.
int CatchPetOperate::getTapNum() {
    m_redIndexes.clear();
    switch (m_status) {
        case 0: return between(3, 6);
        case 1: {
            const int count = between(5, 9);
            m_redIndexes.push_back(between(0, 6));
            if (count > 6) m_redIndexes.push_back(between(5, 8));
            return count;
        }
        case 2: {
            const int count = between(8, 12);
            m_redIndexes.push_back(between(0, 4));
            m_redIndexes.push_back(between(3, 8));
            if (count > 9) m_redIndexes.push_back(between(7, 11));
            return count;
        }
        default: return 0;
    }
}

// Compares column and row alone, so a cell counts as taken whatever its colour.
bool CatchPetOperate::checkIfInRegion(const Area& area) const {
    return std::any_of(m_cells.begin(), m_cells.end(),
                       [&area](const Area& cell) { return cell.col == area.col && cell.row == area.row; });
}

bool CatchPetOperate::isRedIndex(int index) const {
    return std::find(m_redIndexes.begin(), m_redIndexes.end(), index) != m_redIndexes.end();
}

// Adds a fresh random offset on each call, so a reused cell rarely gives the same point. Column 1,
// row 0 gives x from 490 to 569 and y from 200 to 259.
engine::Vec2 CatchPetOperate::positionOf(const Area& cell) const {
    return engine::Vec2(static_cast<float>(cell.col * 220 + between(0, 80) + 270),
                        static_cast<float>(cell.row * 260 + between(0, 60) + 200));
}

void CatchPetOperate::generatePos() {
    // Must not exceed the eight cells of the grid: the loop below redraws until it hits an unused
    // cell and would never end on a full grid.
    const size_t wanted = m_status == 2 ? kGridCells : static_cast<size_t>(std::min(m_circleCount, kGridCells));
    while (m_positions.size() < wanted) {
        Area cell;
        cell.col = between(0, 4);
        cell.row = between(0, 2);
        if (checkIfInRegion(cell)) continue;
        // The size before the push is the index of the circle being placed, so m_positions and
        // m_cells must grow together.
        cell.isRed = isRedIndex(static_cast<int>(m_positions.size())) ? 1 : 0;
        m_positions.push_back(positionOf(cell));
        m_cells.push_back(cell);
    }
}

void CatchPetOperate::showOneTap() {
    // Drops this layer's waiting step, so there is one chain at a time. The circles' pulse and
    // expiry run on their own nodes and go on.
    stopAllActions();
    if (m_nextIndex >= m_circleCount || m_closing) return;
    const int index = m_nextIndex;
    std::string picture = "ui_gonggong_lvquan.png";
    Area cell;
    engine::Vec2 at;
    bool red = false;
    engine::WeakRef<CatchPetOperate> self(this);
    auto again = [self]() {
        if (CatchPetOperate* game = self.get()) game->showOneTap();
    };
    if (index < kGridCells) {
        cell = m_cells[static_cast<size_t>(index)];
        at = m_positions[static_cast<size_t>(index)];
        red = cell.isRed == 1;
    } else {
        // A later circle takes the cell of one already tapped or expired; with none yet it waits.
        if (m_freeCells.empty()) {
            // m_nextIndex is left alone, so the same circle is tried again half a second later.
            runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create(again)));
            return;
        }
        const size_t pick = static_cast<size_t>(between(0, static_cast<int>(m_freeCells.size())));
        cell = m_freeCells[pick];
        // Taken off the list so that no other late circle lands in the same cell.
        m_freeCells.erase(m_freeCells.begin() + static_cast<long>(pick));
        at = positionOf(cell);
        // The first two red indexes are at most 7 and belong to the prepared cells, so a circle
        // from index 8 on can match just the third.
        red = m_redIndexes.size() == 3 && index == m_redIndexes[2];
    }
    if (red) picture = "ui_gonggong_hongquan.png";
    Button* circle = Button::create(picture);
    if (circle) {
        circle->setPosition(at);
        // The tag is how the tap and expiry handlers find the circle again: index 3 becomes 1003.
        circle->setTag(CIRCLE_TAG + index);
        circle->setScale(1.2f, true);
        circle->setScale(0.9f, false);
        circle->setOnClicked([self, index, red, cell]() {
            if (CatchPetOperate* game = self.get()) game->onTapped(index, red, cell);
        });
        addChild(circle);
        circle->runAction(engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(1.3f, 1.3f), engine::ScaleTo::create(1.1f, 1.1f))));
        // Runs on the circle itself, so removing a tapped circle with cleanup also cancels its
        // expiry.
        circle->runAction(engine::Sequence::create(engine::DelayTime::create(kExpiry),
                                                   engine::CallFunc::create([self, index, red, cell]() {
                                                       if (CatchPetOperate* game = self.get())
                                                           game->onExpired(index, red, cell);
                                                   })));
    }
    ++m_nextIndex;
    // Circles follow at half-second steps without waiting for a tap: the first at 0.8 s, then 1.3
    // s, 1.8 s and so on.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.5f), engine::CallFunc::create(again)));
}

void CatchPetOperate::onTapped(int index, bool red, const Area& cell) {
    // Ignores taps on circles still visible during the delay before the overlay goes.
    if (m_closing) return;
    Tools* tools = Tools::getInstance();
    if (red) {
        tools->playEffect("sound/qte/6.ogg", false, 0.8f, false);
    } else {
        // Raised before playing and starting at 1, so green taps sound 2, 3, 4, 5 and then 1 to 5
        // in turn.
        ++m_tapSound;
        tools->playEffect("sound/qte/" + std::to_string(m_tapSound) + ".ogg", false, 0.8f, false);
        if (m_tapSound == 5) m_tapSound = 0;
    }
    engine::Node* circle = getChildByTag(CIRCLE_TAG + index);
    // Read before the circle is removed below; the burst is a child of the layer and outlives it.
    const engine::Vec2 at = circle ? circle->getPosition() : engine::Vec2();
    const std::string stem = red ? "redbtn" : "greenbtn";
    engine::Sprite* burst = Tools::spriteOfFrame(stem + "0.png");
    burst->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    burst->setPosition(at);
    addChild(burst);
    engine::Animation* frames = Tools::animationOfFrames(stem + "%d.png", 0, 4, 0.06f, true);
    if (frames->getFrameCount() > 0) {
        frames->setRestoreOriginalFrame(true);
        burst->runAction(engine::Sequence::create(engine::Animate::create(frames), engine::RemoveSelf::create()));
    } else {
        // Without frames there is nothing to play, so the sprite is removed by a single action.
        burst->runAction(engine::RemoveSelf::create());
    }
    JaveNativeInterface::getInstance()->doVibrate(100);
    if (m_scene) m_scene->shakeScreen();
    if (circle) circle->removeFromParentAndCleanup(true);
    if (red) {
        close(2);
        return;
    }
    ++m_hitCount;
    // The game ends once the green circles are settled, whatever red ones remain. With 4 greens, 3
    // hits and 1 miss end it with result 1.
    if (m_hitCount + m_missCount >= greenCount()) {
        close(m_missCount == 0 ? 0 : 1);
    } else if (index < kGridCells) {
        m_freeCells.push_back(cell);
    }
}

void CatchPetOperate::onExpired(int index, bool red, const Area& cell) {
    if (m_closing) return;
    engine::Node* circle = getChildByTag(CIRCLE_TAG + index);
    // Letting a red circle run out costs nothing: the counters stay as they are.
    if (red) {
        if (m_hitCount + m_missCount >= greenCount()) {
            close(m_missCount == 0 ? 0 : 1);
            return;
        }
    } else {
        ++m_missCount;
        // The second miss fails the game at once, so the check below is reached with exactly one
        // miss and can report 1.
        if (m_missCount >= 2) {
            close(2);
            return;
        }
        if (m_hitCount + m_missCount >= greenCount()) {
            close(1);
            return;
        }
    }
    // Circles from index 8 on do not give their cell back, so a grid cell is freed at most once.
    if (index < kGridCells) m_freeCells.push_back(cell);
    if (circle) circle->removeFromParentAndCleanup(true);
}

void CatchPetOperate::close(unsigned result) {
    if (m_closing) return;
    // Set right away rather than after the delay, so the first result stands and later taps and
    // expiries are ignored.
    m_closing = true;
    engine::WeakRef<CatchPetOperate> self(this);
    // Cancels the next showOneTap; it must precede the new action, which it would otherwise stop
    // too.
    stopAllActions();
    runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::CallFunc::create([self, result]() {
                                           CatchPetOperate* game = self.get();
                                           if (!game) return;
                                           // Holds the layer alive through the callback, whose
                                           // owner may let go of it, and through the removal that
                                           // follows.
                                           engine::RefPtr<CatchPetOperate> keep(game);
                                           if (game->m_endCallback) game->m_endCallback(result);
                                           game->stopAllActions();
                                           game->removeFromParentAndCleanup(true);
                                       })));
}
