#pragma once
// The older, three-tab home dialog: the role tab shows the profile (name or uid, age, score and
// money bonuses, cups) with the current role on a stage and drinks age medicines chosen from a
// list; the pet tab levels the shown pet with bones, fragments and gold or diamonds; the props tab
// shows the tech points over the technology flip cards. It opens on the props tab. No dialog id
// maps to it: a caller creates and shows it.
#include <string>

#include "Base/BaseDialog.h"
#include "home/PetShowcase.h"

class ArmaturePlayer;
class Button;
class EventData;
class HomePetTableData;
class HomeProsTableData;
class ZelqSprite;
class ZelqTab;
class ZelqTableView;
class homeBuyDrugTableData;

namespace engine {
class Animation;
class Event;
class Label;
class Layer;
class NineSliceSprite;
class Node;
class Ref;
class Sprite;
class Touch;
}  // namespace engine

class HomeDialog : public BaseDialog {
public:
    static constexpr int DAILY_MEDICINES = 3;

    static HomeDialog* create();

    HomeDialog();
    ~HomeDialog() override;
    bool init() override;
    void onEnter() override;
    void onExit() override;
    bool onTouchBegan(engine::Touch* touch, engine::Event* event) override { return true; }
    void show(EventData* data) override;

    // Role and props side.
    void setData(engine::Ref* sender);
    void setcolorLine();
    void switchBtn(int tab);
    void roleBtnHandler();
    void roleNameBtnClickListener();
    static std::string getCupIconRes(int cup);
    void showTechExplain();
    void goShop();
    void close();
    // Operations no control calls.
    void fastBuyDrug0();
    void fastBuyDrug1();
    void roleListCallBack(int id, int gold);
    void changeNameClick();
    void updataNametoServer();

    // Pet side.
    void initData();
    void changeSelectPetHandler(engine::Ref* sender);
    void PetListDataChangeHandler(engine::Ref* sender);
    void petUpLevelHandler();
    void showPetLvUpEf(bool onPet);
    void playCallBack(engine::Ref* event);
    // The shown pet: the blackboard's, 0 read as 3.
    static int shownPet();

    engine::Layer* m_topLayer = nullptr;
    engine::Layer* m_bgLayer = nullptr;
    engine::Layer* m_tabLayer = nullptr;
    engine::Layer* m_roleLayer = nullptr;
    engine::Layer* m_petLayer = nullptr;
    engine::Layer* m_propsLayer = nullptr;
    ZelqTab* m_tabs = nullptr;  // retained
    int m_currentTab = 0;
    bool m_showingName = true;
    bool m_renameArmed = false;
    bool m_built = false;
    ZelqTableView* m_medicineList = nullptr;
    ZelqTableView* m_petList = nullptr;
    ZelqTableView* m_techList = nullptr;
    // The lists' data; retained, the lists do not own them.
    homeBuyDrugTableData* m_medicineData = nullptr;
    HomePetTableData* m_petData = nullptr;
    HomeProsTableData* m_techData = nullptr;

    // Role tab.
    engine::NineSliceSprite* m_innerPanel = nullptr;
    Button* m_nameButton = nullptr;
    engine::Label* m_nameLabel = nullptr;
    // Rows age, score bonus, money bonus: normal, yellow and grey bars, value and gain labels.
    engine::NineSliceSprite* m_bars[3][3] = {};
    engine::Label* m_values[3] = {};
    engine::Label* m_gains[3] = {};
    Button* m_cupButton = nullptr;
    engine::Label* m_cupLabel = nullptr;
    ArmaturePlayer* m_role = nullptr;
    Button* m_useButton = nullptr;
    engine::Sprite* m_usesPlate = nullptr;
    engine::Label* m_usesLabel = nullptr;

    // Props tab.
    engine::Label* m_techPointLabel = nullptr;
    Button* m_explainButton = nullptr;
    Button* m_buyButton = nullptr;

    // Pet tab.
    ArmaturePlayer* m_petArmature = nullptr;
    PetShowcase m_showcase;
    engine::Sprite* m_levelUpRise = nullptr;  // retained
    engine::Sprite* m_levelUpFall = nullptr;  // retained
    engine::Animation* m_levelUpRiseAnimation = nullptr;  // retained
    engine::Animation* m_levelUpFallAnimation = nullptr;  // retained
    engine::Sprite* m_petName = nullptr;
    engine::Sprite* m_petProperty = nullptr;
    engine::Label* m_petLevel = nullptr;
    engine::Sprite* m_petBackground = nullptr;
    engine::Label* m_petStats[4] = {};  // score, money, cool-down, distance
    engine::Label* m_boneLabel = nullptr;
    engine::Sprite* m_priceIcon = nullptr;
    engine::Label* m_priceLabel = nullptr;
    engine::Node* m_fragmentPlate = nullptr;
    engine::Sprite* m_fragmentPicture = nullptr;
    engine::Label* m_fragmentLabel = nullptr;
    engine::Sprite* m_petStand = nullptr;
    Button* m_petButton = nullptr;
    Button* m_handbookButton = nullptr;

private:
    void addUpLayer();
    void build();
    void addBgLayer();
    void addRoleInfo();
    void addPetInfo();
    void addProInfo();
    void addLeftTabLayer();
    void initRoleList();
    void initPetList();
    void initProsList();
    void resetPlayPosition(int kindId);
};
