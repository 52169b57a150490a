#pragma once
// One technology card of the older home dialog: the front shows the technology with its level and
// the tech points and diamonds of the next level, and an upgrade button locked behind the cup
// level that level needs; a tap turns the card over with an orbit-camera flip to show the
// descriptions on its back.
#include <string>

#include "Base/ZelqCell.h"

class Button;
class ZelqSprite;

namespace engine {
class Action;
class Label;
class Layer;
class NineSliceSprite;
class Ref;
class Sprite;
}  // namespace engine

class HomeProsTableCell : public ZelqCell {
public:
    static HomeProsTableCell* create() { return engine::createWithInit<HomeProsTableCell>(); }
    HomeProsTableCell();
    ~HomeProsTableCell() override;
    bool init() override;
    void setData(const std::string& id) override;
    // "41006": the level text and the two costs.
    void refreshView(engine::Ref* sender);
    void upLevelHandler();
    void doOribit();
    void doVisable();
    void setClickable();
    // No control calls it.
    void goShop();

    engine::NineSliceSprite* m_front = nullptr;
    engine::NineSliceSprite* m_back = nullptr;
    engine::Layer* m_description = nullptr;
    Button* m_upgradeButton = nullptr;
    ZelqSprite* m_cupLock = nullptr;
    bool m_showingBack = false;
    bool m_clickable = true;
    engine::Action* m_glowAnimation = nullptr;  // retained

    engine::Sprite* m_glow = nullptr;
    engine::Sprite* m_name = nullptr;
    engine::Sprite* m_backName = nullptr;
    engine::Sprite* m_portrait = nullptr;
    engine::Label* m_level = nullptr;
    engine::Label* m_techCost = nullptr;
    engine::Label* m_diamondCost = nullptr;
    engine::Sprite* m_buttonCup = nullptr;
    engine::Sprite* m_lockCup = nullptr;
    engine::Label* m_propTitle = nullptr;
    engine::Label* m_propText = nullptr;
    engine::Label* m_gradeTitle = nullptr;
    engine::Label* m_gradeText = nullptr;

private:
    // Whether the player's cup level reaches what the card's next level needs.
    bool cupReached();
};
