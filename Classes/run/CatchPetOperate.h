#pragma once
// The tap mini-game of a catch-pet event: a dimmed overlay on which circles appear one after
// another on a 4 x 2 grid. Every green circle must be tapped before it expires (5 s) and no red
// one may be tapped. Each tap vibrates the phone and shakes the run scene. At the end the owner
// hears 0 (every green one tapped), 1 (one expired) or 2 (failed: a red one tapped, or a second
// green one expired), and the overlay removes itself.
#include <functional>
#include <vector>

#include "engine/base/Types.h"
#include "engine/nodes/Layer.h"

namespace engine {
class Scene;
}

class Button;
class RushRunScene;

class CatchPetOperate : public engine::Layer {
public:
    struct Area {
        int col = 0;  // 0..3
        int row = 0;  // 0..1
        int isRed = 0;
    };
    using EndCallback = std::function<void(unsigned)>;
    static constexpr int CIRCLE_TAG = 1000;

    static CatchPetOperate* create();
    // One overlay in a scene of its own.
    static engine::Scene* createScene();
    bool init() override;
    void onEnter() override { engine::Layer::onEnter(); }
    void onExit() override { engine::Layer::onExit(); }

    // Starts the game of difficulty 0, 1 or 2: the first circle 0.8 s later.
    void setCurrentStatus(unsigned status);
    template <typename T>
    void setOperateEndCallBack(void (T::*method)(unsigned), T* target) {
        engine::WeakRef<T> weak(target);
        m_endCallback = [weak, method](unsigned result) {
            if (T* t = weak.get()) (t->*method)(result);
        };
    }
    void setRushRunScene(RushRunScene* scene) { m_scene = scene; }

    int getTapNum();
    void generatePos();
    bool checkIfInRegion(const Area& area) const;
    void showOneTap();
    void close(unsigned result);

    int getCircleCount() const { return m_circleCount; }
    const std::vector<int>& getRedIndexes() const { return m_redIndexes; }
    const std::vector<engine::Vec2>& getPositions() const { return m_positions; }
    const std::vector<Area>& getCells() const { return m_cells; }
    int getHitCount() const { return m_hitCount; }
    int getMissCount() const { return m_missCount; }

private:
    void onTapped(int index, bool red, const Area& cell);
    void onExpired(int index, bool red, const Area& cell);
    bool isRedIndex(int index) const;
    int greenCount() const { return m_circleCount - static_cast<int>(m_redIndexes.size()); }
    engine::Vec2 positionOf(const Area& cell) const;

    unsigned m_status = 0;
    int m_circleCount = 0;
    int m_hitCount = 0;
    int m_nextIndex = 0;
    int m_missCount = 0;
    int m_tapSound = 1;
    RushRunScene* m_scene = nullptr;  // not owned
    std::vector<engine::Vec2> m_positions;
    std::vector<Area> m_cells;
    std::vector<int> m_redIndexes;
    std::vector<Area> m_freeCells;
    EndCallback m_endCallback;
    bool m_closing = false;
};
