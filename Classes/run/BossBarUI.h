#pragma once
// The sky fight's health bar: the hero's five leaves against the boss side's ten feathers, with a
// head picture in three moods on each side.
#include <vector>

#include "engine/base/Ref.h"
#include "engine/nodes/Layer.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine

class BossBarUI : public engine::Layer {
public:
    static BossBarUI* create();
    ~BossBarUI() override;
    bool init() override;
    void onEnter() override { engine::Layer::onEnter(); }
    void onExit() override { engine::Layer::onExit(); }

    void initUI();
    // Out-of-range values leave the display as it is.
    void showPlayerHP(int hp);
    void showBossHp(int hp);
    // Slides up and removes itself.
    void hideAction();

    const std::vector<engine::RefPtr<engine::Sprite>>& getLeaves() const { return m_leaves; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getFeathers() const { return m_feathers; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getHeroHeads() const { return m_heroHeads; }
    const std::vector<engine::RefPtr<engine::Sprite>>& getBossHeads() const { return m_bossHeads; }

private:
    engine::Node* m_root = nullptr;
    engine::Node* m_leafGroup = nullptr;
    engine::Node* m_featherGroup = nullptr;
    std::vector<engine::RefPtr<engine::Sprite>> m_leaves;
    std::vector<engine::RefPtr<engine::Sprite>> m_feathers;
    std::vector<engine::RefPtr<engine::Sprite>> m_heroHeads;
    std::vector<engine::RefPtr<engine::Sprite>> m_bossHeads;
};
