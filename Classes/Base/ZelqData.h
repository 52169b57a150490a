#pragma once
// The game-wide blackboard: state of the running game and of the current run, shared by
// screens, the run and the server client without holding each other. It also owns the language
// dictionary and the map tuning, the configuration tables and the profile, and offers the store
// accessors (each write flushed at once), the centred tip, the payment boxes, the revive price
// and the frame-counted clock. Nothing of its own state is saved.
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

#include <json/json.h>

#include "Base/EventData.h"
#include "Base/ZelqUserData.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

class Button;
class CommonDialog;
class GameConfigs;
class GameUserData;
class JsonReader;

namespace engine {
class Node;
}  // namespace engine

// One state value: a plain field with a virtual getter and setter that only read and store.
#define ZELQ_VALUE(type, member, Name, initial) \
public:                                          \
    type member = initial;                       \
    virtual type get##Name() { return member; }  \
    virtual void set##Name(type value) { member = value; }

#define ZELQ_TEXT(member, Name)                          \
public:                                                  \
    std::string member;                                  \
    virtual std::string get##Name() { return member; }   \
    virtual void set##Name(const std::string& value) { member = value; }

class ZelqData : public engine::Ref {
public:
    static ZelqData* getInstance();

    // Tip kinds of showUITips.
    static constexpr int TIP_PICTURE = 0;
    static constexpr int TIP_TEXT = 1;
    static constexpr int TIP_BARE_PICTURE = 3;
    // WaterEndPoint when no water lies ahead (2^31).
    static constexpr float NO_WATER_AHEAD = 2147483648.0f;
    // Seconds for one stamina point to return.
    static constexpr unsigned TILI_DURATION = 300;
    static constexpr int EXP_TABLE_SIZE = 61;

    GameConfigs* m_gameConfigs = nullptr;
    GameUserData* m_userData = nullptr;
    ZelqUserData m_language;
    ZelqUserData m_mapConfig;

    ZELQ_VALUE(engine::Vec2, m_screenZeroPoint, ScreenZeroPoint, engine::Vec2::ZERO)
    ZELQ_VALUE(float, m_playerDistance, PlayerDistance, 0.0f)
    ZELQ_VALUE(float, m_playerScore, PlayerScore, 0.0f)
    ZELQ_VALUE(engine::Vec2, m_playerLinearVel, PlayerLinearVel, engine::Vec2::ZERO)
    ZELQ_VALUE(float, m_startPointOnLand, StartPointOnLand, 0.0f)
    ZELQ_VALUE(int, m_playerStarNum, PlayerStarNum, 0)
    ZELQ_VALUE(int, m_playerComboNum, PlayerComboNum, -1)
    ZELQ_VALUE(int, m_playerBoneNum, PlayerBoneNum, 0)
    ZELQ_VALUE(int, m_playerFragmentNum, PlayerFragmentNum, 0)
    ZELQ_VALUE(int, m_winBossTimes, WinBossTimes, 0)
    ZELQ_VALUE(bool, m_isInWater, IsInWater, false)
    ZELQ_VALUE(bool, m_isVHeadAppear, IsVHeadAppear, false)
    ZELQ_VALUE(bool, m_isMonsterAppear, IsMonsterAppear, false)
    ZELQ_VALUE(float, m_currentPlayerVel, CurrentPlayerVel, 0.0f)
    ZELQ_TEXT(m_currentSceneName, CurrentSceneName)
    ZELQ_VALUE(int, m_loadingTag, LoadingTag, 0)
    ZELQ_VALUE(float, m_waterStartPoint, WaterStartPoint, 0.0f)
    ZELQ_VALUE(float, m_waterEndPoint, WaterEndPoint, NO_WATER_AHEAD)
    ZELQ_VALUE(float, m_skyBattleStartPoint, SkyBattleStartPoint, 0.0f)
    ZELQ_VALUE(int, m_configVersion, ConfigVersion, 0)
    ZELQ_VALUE(int, m_playerHp, PlayerHp, 0)
    ZELQ_VALUE(int, m_currentStage, CurrentStage, 0)
    ZELQ_VALUE(int, m_currentPerspective, CurrentPerspective, 0)
    ZELQ_VALUE(int, m_playerAge, PlayerAge, 0)
    ZELQ_VALUE(int, m_loginDays, LoginDays, 3)
    ZELQ_VALUE(int, m_loginRewardGet, LoginRewardGet, 0)
    ZELQ_VALUE(bool, m_hasRewardShow, HasRewardShow, false)
    ZELQ_VALUE(int, m_honorRewardGet, HonorRewardGet, 0)
    ZELQ_VALUE(int, m_waterPetNo, WaterPetNo, 0)
    ZELQ_VALUE(int, m_landPetNo, LandPetNo, 1)
    ZELQ_VALUE(int, m_showPetNo, ShowPetNo, 0)
    ZELQ_VALUE(int, m_playerReviveCount, PlayerReviveCount, 0)
    ZELQ_VALUE(int, m_challengeUid, ChallengeUid, 0)
    ZELQ_VALUE(int, m_challengeDis, ChallengeDis, 0)
    ZELQ_VALUE(int, m_runType, RunType, 0)
    ZELQ_VALUE(unsigned, m_tiliTime, TiliTime, 0u)
    ZELQ_VALUE(int, m_catchPetStatus, CatchPetStatus, 3)
    ZELQ_VALUE(bool, m_isCatchPet, IsCatchPet, false)
    ZELQ_VALUE(int, m_loadingIdx, LoadingIdx, 1)
    ZELQ_VALUE(int, m_catchPetResult, CatchPetResult, 0)
    ZELQ_VALUE(int, m_selectPetIdx, SelectPetIdx, 0)
    ZELQ_VALUE(int, m_catchPetId, CatchPetId, 0)
    ZELQ_TEXT(m_openId, openId)
    ZELQ_TEXT(m_QQName, QQName)
    ZELQ_TEXT(m_QQHeadUrl, QQHeadUrl)
    ZELQ_VALUE(bool, m_isLoginbyQQ, IsLoginbyQQ, true)
    ZELQ_VALUE(int, m_bossPropId, BossPropId, 0)
    ZELQ_VALUE(int, m_bossGold, BossGold, 0)
    ZELQ_VALUE(int, m_homeSelMedId, HomeSelMedId, 3001)
    ZELQ_VALUE(int, m_homeSelPropId, HomeSelPropId, 5002)
    ZELQ_VALUE(bool, m_freeEgg, FreeEgg, false)
    ZELQ_VALUE(bool, m_isChallangeFriend, IsChallangeFriend, false)
    ZELQ_VALUE(bool, m_isDoubleGold, IsDoubleGold, false)
    ZELQ_VALUE(bool, m_isneedPlayerEffects, IsneedPlayerEffects, true)
    ZELQ_VALUE(int, m_taskId, TaskId, 1)
    ZELQ_VALUE(bool, m_isTaskComplete, IsTaskComplete, false)
    ZELQ_VALUE(bool, m_isPauseState, IsPauseState, false)
    ZELQ_VALUE(float, m_playerCoin, PlayerCoin, 0.0f)
    ZELQ_VALUE(float, m_playerBigCoin, PlayerBigCoin, 0.0f)
    ZELQ_VALUE(int, m_propShieldNum, PropShieldNum, 0)
    ZELQ_VALUE(int, m_propCdTimeNum, PropCdTimeNum, 0)
    ZELQ_VALUE(int, m_propHeartNum, PropHeartNum, 0)
    ZELQ_VALUE(int, m_propDoubleCoin, PropDoubleCoin, 0)
    ZELQ_VALUE(int, m_propFragmentNum, PropFragmentNum, 0)
    ZELQ_VALUE(int, m_propslipNum, PropslipNum, 0)
    ZELQ_VALUE(int, m_propDashNum, PropDashNum, 0)
    ZELQ_VALUE(int, m_propTelePortationNum, PropTelePortationNum, 0)
    ZELQ_VALUE(int, m_propMagnetNum, PropMagnetNum, 0)
    ZELQ_VALUE(int, m_propDevilNum, PropDevilNum, 0)
    ZELQ_VALUE(int, m_playerHintAnimalNum, PlayerHintAnimalNum, 0)
    ZELQ_VALUE(int, m_playerHintVilliagerNum, PlayerHintVilliagerNum, 0)
    ZELQ_VALUE(int, m_playerdoPetSkillNum, PlayerdoPetSkillNum, 0)
    ZELQ_VALUE(int, m_playerQTENum, PlayerQTENum, 0)
    ZELQ_VALUE(int, m_playerHintFishNum, PlayerHintFishNum, 0)
    ZELQ_VALUE(int, m_playerRidePigNum, PlayerRidePigNum, 0)
    ZELQ_VALUE(int, m_playerRideQiuyuNum, PlayerRideQiuyuNum, 0)
    ZELQ_VALUE(int, m_playerRideBianfuNum, PlayerRideBianfuNum, 0)
    ZELQ_VALUE(int, m_playerRideYangtuoNum, PlayerRideYangtuoNum, 0)
    ZELQ_VALUE(int, m_playerRideTiaodan, PlayerRideTiaodan, 0)
    ZELQ_VALUE(bool, m_isTaskMode, IsTaskMode, false)
    ZELQ_VALUE(int, m_taskgoTimes, TaskgoTimes, 0)
    ZELQ_VALUE(int, m_waterTimes, WaterTimes, 0)

public:
    // Developer switch: the hub and the run HUD show their hidden test buttons while it is on.
    bool m_testMode = false;
    // Physics debug drawing, read when a run's physics world is built.
    bool m_debugDraw = false;
    // Caches of the stored selections.
    int m_currentRole = 0;
    int m_currentPet = 0;
    // Exp thresholds 0-60 (only getLevelByExp reads them).
    std::vector<int> m_expTable;
    // "explevel.txt", retained; null until a run starts.
    JsonReader* m_ageTable = nullptr;
    // Live picture buttons.
    std::vector<Button*> m_btns;
    // Pet whose animations the pet-resource loader holds (at most one id).
    std::vector<int> m_petIds;
    // Calls of sysUpdate since the last whole second (0-59).
    static int m_time;

    // Key-value store accessors; every write is flushed at once.
    void setNativeString(const std::string& key, const std::string& text);
    void setNativeInteger(const std::string& key, int value);
    void setNativeBool(const std::string& key, bool value);
    void setNativeFolat(const std::string& key, float value);
    int getNativeInteger(const std::string& key, int defaultValue = 0);
    bool getNativeBool(const std::string& key, bool defaultValue = false);

    // Stored current role index (0 to 4) and pet id, read from the store on every call.
    int getCurrentRole();
    void setCurrentRole(int index);
    int getCurrentPet();
    void setCurrentPet(int id);
    int getNativeHP();
    int getNativeReviveCount();
    // Gift pack n (0-2) bought; any other n counts as bought.
    bool getIsBigGiftHave(int n);
    // Index of the first element of the stored pet config whose "Level" is id; 0 when none.
    int getIndexByTrackId(int id);
    // Index of the first element whose "type" is the text; 0 when none.
    int getIndexByTypeName(const Json::Value& array, const std::string& type);

    // Display texts. The text of an id, empty when the id is missing or not a text.
    std::string getLanguageText(const std::string& id);

    // One argument of a text format: a number or a text.
    class TextArg {
    public:
        TextArg(int value) : m_isNumber(true), m_number(value) {}
        TextArg(long value) : m_isNumber(true), m_number(value) {}
        TextArg(long long value) : m_isNumber(true), m_number(value) {}
        TextArg(unsigned value) : m_isNumber(true), m_number(value) {}
        TextArg(unsigned long value) : m_isNumber(true), m_number(static_cast<long long>(value)) {}
        TextArg(unsigned long long value) : m_isNumber(true), m_number(static_cast<long long>(value)) {}
        TextArg(const std::string& text) : m_text(text) {}
        TextArg(const char* text) : m_text(text ? text : "") {}
        bool m_isNumber = false;
        long long m_number = 0;
        std::string m_text;
    };
    // Fills a printf-style format from the arguments without printf: %s, %d, %i and %u (with
    // flags and a width) take the next argument, %% is a percent sign. A directive with no
    // argument left, or of any other kind, stays in the text as written, so a format that does
    // not match its caller can never read past the arguments. The result is cut to at most
    // maxBytes bytes on a character boundary (0: no limit).
    static std::string formatText(const std::string& format, std::initializer_list<TextArg> args,
                                  size_t maxBytes = 0);
    // formatText over the language text of an id.
    std::string formatLanguageText(const std::string& id, std::initializer_list<TextArg> args, size_t maxBytes = 0);

    // Small operations.
    // Movement-name prefix of the current role; empty outside 0-4.
    std::string getAnimationPreFix();
    // File name of a cached avatar under the writable "head/" directory.
    std::string getQQHeadAllPath(int id);
    unsigned getTiliDuration() { return TILI_DURATION; }
    std::vector<Button*>& getBtns() { return m_btns; }
    void clearPetIds() { m_petIds.clear(); }
    // Clears the run's task counters; the run scene calls it when a run starts.
    void initTaskData();
    // Rebuilds the age table from the stored "explevel.txt".
    void initAgeTableFromServer();
    // The integer of the column in the age table's row of the profile's age; 0 without a table.
    int getPlayerAgeInfo(const std::string& column);
    void setPlayerAgeInfoByExp(int exp);
    // The level of an exp total by the built-in table and the progress inside it (percent).
    int getLevelByExp(int exp, float& percent);

    // Revive price: 20 diamonds for the first revive of a run, one more for each further one,
    // never more than 50.
    int getCurReviveDiamondNum();
    bool checkIfDiamondEnough();
    void manageRevive();

    // The centred tip on the current scene: type 0 a sprite frame on a plate (style 1 the second
    // plate), 1 a text on the plate, 3 a bare sprite frame; it pops in, holds, rises while fading
    // and removes itself. Returns the tip node, null when nothing is shown.
    engine::Node* showUITips(const std::string& text, int type = TIP_PICTURE, int style = 0);

    // Diamond-payment confirmation showing the price; key names its text (empty: "erciqueren").
    template <typename M, typename T>
    CommonDialog* showPaySecondCon(int price, void (M::*ok)(), T* target, const std::string& key = "") {
        return showPaySecondCon(price, EventData::CallBack(target, ok), key);
    }
    CommonDialog* showPaySecondCon(int price, const EventData::CallBack& ok, const std::string& key = "");
    // Text-only confirmation (the price is not shown); the close member, when given, runs from
    // the close cross.
    template <typename M, typename T>
    CommonDialog* showPaySecondConTxt(int price, void (M::*ok)(), T* target, const std::string& key = "",
                                      void (M::*close)() = nullptr) {
        return showPaySecondConTxt(price, EventData::CallBack(target, ok), key, EventData::CallBack(target, close));
    }
    CommonDialog* showPaySecondConTxt(int price, const EventData::CallBack& ok, const std::string& key = "",
                                      const EventData::CallBack& close = EventData::CallBack());
    // Diamonds for a stamina refill at stamina s: (5 - s) x 10, 0 when full.
    static int getTiliRefillPrice(int stamina);
    // The run starters' not-enough-stamina box on `parent`: the "tilinotenough" text with the
    // refill's price, a close cross and a buy-stamina button that runs the member on the target.
    template <typename M, typename T>
    CommonDialog* showTiliShortBox(engine::Node* parent, void (M::*ok)(), T* target) {
        return showTiliShortBox(parent, EventData::CallBack(target, ok));
    }
    CommonDialog* showTiliShortBox(engine::Node* parent, const EventData::CallBack& ok);
    // Payment result: success shows "payok"; failure "nodiamod" and a go-recharge button that
    // runs the member on the target.
    template <typename M, typename T>
    CommonDialog* showPayResultDlg(bool success, void (M::*callback)(), T* target) {
        return showPayResultDlg(success, EventData::CallBack(target, callback));
    }
    CommonDialog* showPayResultDlg(bool success, const EventData::CallBack& callback = EventData::CallBack());

    // Once per frame: every 60th call is one second of the rank countdown and the server clock.
    void sysUpdate();

    // Keeps only this pet's two animation packages loaded, then calls done.
    void loadPetResourceForId(int id, std::function<void()> done);

protected:
    ZelqData();
    ~ZelqData() override;

private:
    // The part of construction that may reach other singletons (files, store, the profile),
    // run once the instance is published so a profile that asks for the blackboard finds it.
    void initData();
};

#undef ZELQ_VALUE
#undef ZELQ_TEXT
