#pragma once
// The home screen (dialog 40000): the role tab shows the five roles one at a time with their
// life and skill levels (level up, one-key maximum, buy, make current), the pet tab six pets
// with their level (level up, one-key maximum, buy, carry). Arrows and swipes step through them.
// Every change is charged through the profile and written at once through the models and stores.
#include <string>
#include <vector>

#include "Base/BaseDialog.h"
#include "home/PetShowcase.h"

class ArmaturePlayer;
class Button;
class ControlButton;
class EventData;
class ZelqTab;

namespace engine {
class Event;
class Label;
class Layer;
class Node;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class HomeDlg : public BaseDialog {
public:
    static constexpr int DIALOG_ID = 40000;
    static constexpr int LEVEL_MAX = 5;
    // Where the parked parts of the other tab wait.
    static constexpr float PARKED_X = 5000.0f;
    static constexpr float PARKED_Y = 1000.0f;

    static HomeDlg* create();
    // Gives DialogManager the builder of dialog 40000; called once at start-up.
    static void registerFactory();

    HomeDlg();
    ~HomeDlg() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
    void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
    void show(EventData* data) override;

    void initData();
    void close();
    void switchBtn(int tab);
    void switchRole(int step);
    void switchPet(int step);
    void moveEndLogic(int step);
    void checkArrow(int tab);
    void setData();
    void setBottomBtn();
    void switchRoleHandler();
    void switchPetHandler();
    void petLvupInfo(int pet, int level);
    void showLvlUpEffect(int kind);
    void petAnimationplayCallBack(engine::Ref* event);

    // Handlers, one per button.
    void roleLifeupHandler();
    void roleSkillupHandler();
    void onKeyLvlUpHandler();
    void petLvlupHandler();
    void PetoneKeyLvlUpHandler();
    void bottomBtnHandler();
    // The one-key buttons: the diamond confirmation first.
    void onRoleOneKeyClick();
    void onPetOneKeyClick();

    float m_touchBeganX = 0.0f;
    int m_tab = 0;
    std::vector<int> m_roleIds;
    int m_roleIndex = 0;
    int m_showRoleId = 1;
    int m_lifeLvl = 0;
    int m_skillLvl = 0;
    int m_lifePrice = 0;
    int m_skillPrice = 0;
    int m_lifePriceType = 0;
    int m_skillPriceType = 0;
    int m_curRoleId = 1;
    std::vector<int> m_petIds;
    int m_petIndex = 0;
    int m_showPetId = 1;
    int m_carryPetId = 1;
    int m_petLvl = 0;
    int m_petPrice = 0;
    int m_petPriceType = 0;
    bool m_roleOwned = false;
    bool m_petOwned = false;
    ArmaturePlayer* m_petPlayer = nullptr;
    engine::Sprite* m_roleSprite = nullptr;
    PetShowcase m_showcase;
    engine::Sprite* m_upEffect = nullptr;    // retained
    engine::Sprite* m_downEffect = nullptr;  // retained

    // Layers under the content node, in child order.
    engine::Layer* m_bgLayer = nullptr;
    engine::Layer* m_effectLayer = nullptr;
    engine::Layer* m_publicLayer = nullptr;
    engine::Layer* m_petLayer = nullptr;
    engine::Layer* m_roleLayer = nullptr;
    engine::Layer* m_topLayer = nullptr;

    ZelqTab* m_tabs = nullptr;  // retained
    ControlButton* m_leftArea = nullptr;
    ControlButton* m_rightArea = nullptr;
    engine::Sprite* m_leftArrow = nullptr;
    engine::Sprite* m_rightArrow = nullptr;
    Button* m_bottomButton = nullptr;
    engine::Node* m_priceGroup = nullptr;
    engine::Sprite* m_priceIcon = nullptr;
    engine::Label* m_priceLabel = nullptr;
    engine::Sprite* m_currentMark = nullptr;

    // Role tab.
    engine::Sprite* m_roleName = nullptr;
    engine::Sprite* m_roleSkillName = nullptr;
    engine::Sprite* m_roleSkillInfo = nullptr;
    engine::Sprite* m_roleStomp = nullptr;
    engine::Label* m_scoreBonus = nullptr;
    engine::Sprite* m_scorePercent = nullptr;
    engine::Label* m_lifeBonus = nullptr;
    engine::Node* m_roleBoard = nullptr;
    std::vector<engine::Sprite*> m_lifePips;
    std::vector<engine::Sprite*> m_skillPips;
    Button* m_lifeButton = nullptr;
    Button* m_skillButton = nullptr;
    engine::Sprite* m_lifeIcon = nullptr;
    engine::Sprite* m_skillIcon = nullptr;
    engine::Label* m_lifePriceLabel = nullptr;
    engine::Label* m_skillPriceLabel = nullptr;
    Button* m_roleOneKey = nullptr;
    engine::Sprite* m_roleOneKeyGlow = nullptr;

    // Pet tab.
    engine::Sprite* m_petSkillPicture = nullptr;
    engine::Sprite* m_petTerrainPicture = nullptr;
    engine::Label* m_petLevelLabel = nullptr;
    engine::Label* m_petCoinBonus = nullptr;
    engine::Label* m_petScoreBonus = nullptr;
    engine::Node* m_petBoard = nullptr;
    std::vector<engine::Sprite*> m_petPips;
    Button* m_petButton = nullptr;
    engine::Sprite* m_petIcon = nullptr;
    engine::Label* m_petPriceLabel = nullptr;
    Button* m_petOneKey = nullptr;
    engine::Sprite* m_petOneKeyGlow = nullptr;
    engine::Sprite* m_petName = nullptr;
    engine::Sprite* m_petSkillIcon = nullptr;

private:
    void addBgLayer();
    void addRoleLayer();
    void addPetLayer();
    void initAnimation();
    void addPublicLayer();
    // A level row on a board: five pips, the level-up button, the currency icon and price label.
    void addLevelRow(engine::Node* board, float y, std::vector<engine::Sprite*>& pips, Button*& button,
                     engine::Sprite*& icon, engine::Label*& price);
    // The row below the maximum (priced in `priceType`) or at it.
    void showRow(Button* button, engine::Sprite* icon, engine::Label* price, bool belowMax, int priceType);
    // Charges `price` in diamonds (priceType set) or gold; false, with the shortage tip, when the
    // balance does not cover it.
    bool charge(int price, int priceType, const std::string& goldReason, const std::string& diamondReason, int id,
                int flag);
    void levelChanged(int kind);
};
