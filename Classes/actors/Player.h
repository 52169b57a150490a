#pragma once
// The hero of a run: a fixed-rotation box that runs rightwards by itself and that the player
// drives with one hold control (press jumps, a press in the air jumps again, holding after the
// second jump glides with the glide prop or for the fifth role). It collects coins and props,
// takes hits, dies, is revived, and at the end of the run hands the result to the profile and
// opens the result dialog. Its code is split by concern: Player.cpp and PlayerMovement, PlayerProps,
// PlayerDamage, PlayerMounts, PlayerPetSkill, PlayerWater, PlayerSky, PlayerCatchPet and PlayerRunEnd.
//
// The run mode builds it, places it with beginAt(layer, 300, 300) and relays the HUD's control;
// the element layer updates it once a frame and the contact listener calls its onCollideWith
// handlers from inside the physics step (those only change impulses, flags and animations; any
// fixture change goes through RunwayElementsLayer::afterStep).
#include <box2d/box2d.h>

#include <string>
#include <vector>

#include "actors/Korvel.h"
#include "actors/Timer.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {
class Animation;
class ParticleSystem;
class Node;
class Sprite;
}  // namespace engine

class Barrier;
class BarrierToWater;
class Coin;
class ControlButton;
class DustEffects;
class MonsterArrow;
class Pet;
class Prop;
class RidableAnimal;
class RoomUiLayer;
class Runway;
class RunwayElementsLayer;
class RushRun;
class RushRunScene;
class Subway;
class Villager;
class VillagerHead;
class playAnimationData;

class Player : public Korvel {
public:
    // The hero's state number (5 and 10 are never used).
    enum PlayerState {
        Ready = 0,
        Run = 1,
        JumpUp = 2,
        JumpDown = 3,
        Glide = 4,
        PetSkill = 6,
        Dead = 7,
        FlyToSky = 8,
        CatchPet = 9,
        DropFromSky = 11,
    };

    // Lifts of the jumps in metres.
    static constexpr float JUMP_HEIGHT = 7.5f;
    static constexpr float SECOND_JUMP_HEIGHT = 7.0f;
    static constexpr float BOUNCE_HEIGHT = 8.0f;
    // Glide fall speed, m/s (150 px/s).
    static constexpr float GLIDE_FALL_SPEED = -4.6875f;

    // A hero of a build name "player_1" to "player_5".
    explicit Player(const std::string& buildName);
    ~Player() override;

    // Element and actor overrides.
    std::string className() const override { return "Player"; }
    ElementKind elementKind() const override { return ElementKind::Player; }
    // The element position; the 47 px water lift is cancelled while the hero's own water mode is on.
    engine::Vec2 position() const override;
    void update(float dt) override;
    void initArmature(const std::string& name) override;
    void playCallBack(engine::Ref* ref) override;
    b2Body* physicalize(b2World& world, const engine::Vec2& position, float wantedVelocity) override;
    using Korvel::beginAt;
    // Places the hero at (x, 0) standing in Ready with a preparation movement.
    void beginAt(RunwayElementsLayer* layer, float x, float wantedVelocity);
    engine::Node* node() override;

    void setRushRun(RushRun* run) { m_rushRun = run; }
    RushRun* getRushRun() const { return m_rushRun; }

    // The jump control, relayed by the run mode.
    void jumpBegin(engine::Vec2 touch);
    void jumpUpdate(float heldSeconds);
    void jumpEnd();
    // The swimming drag (water mode arrives with the water phase).
    void moveContrl(engine::Vec2 touch);
    void jumpSecond();
    // mass x sqrt(-2 x gravity y x h).
    float calcImpulseForJump(float h);
    void bounce(float h);

    // Running animation and speed tiers.
    void playRun();
    void setRunAnimation();
    void setAnimationSpeed(float speed);
    void changeRunEffectHz();
    float getAnimationSpeed() const { return m_animationSpeed; }
    float getDistanceSpeed() const { return m_distanceSpeed; }

    // Contact handlers (called by the contact listener).
    void onCollideWith(Runway* runway);
    void onCollideWith(RunwayElementsLayer* runway);
    void onCollideWith(Coin* coin);
    void onCollideWith(Prop* prop);
    void onCollideWith(Barrier* barrier);
    void onCollideWith(Villager* villager);
    void onCollideWith(BarrierToWater* obstacle);
    void onCollideWith(MonsterArrow* arrow);
    void onCollideWith(RidableAnimal* animal);
    void onCollideWith(Pet* pet);
    void onCollideWith(VillagerHead* head);
    void onCollideWith(Subway* subway);

    // Readers for the run mode, the camera, the HUD and the score.
    int getState() const { return m_state; }
    void setState(int state) { m_state = state; }
    bool shouldMoveCamera() const { return m_shouldMoveCamera; }
    void setShouldMoveCamera(bool follow) { m_shouldMoveCamera = follow; }
    int getComboScoreBonus() const { return m_comboScoreBonus; }
    int getComboExpBonus() const { return m_comboExpBonus; }
    bool isSecondJumpUsed() const { return m_isSecondJump; }
    int getBlood() const { return m_blood; }
    // Adds n when the result stays within 0 and the role's maximum; otherwise nothing.
    void addBlood(int n);
    int getMaxBlood() const;

    // Pickups and prop effects.
    void absorbCoin();
    void absorbEffect();
    void unAbsorbEffect();
    bool isAbsorb() const { return m_isAbsorb; }
    float getMagnetTime() const { return m_magnetTimer.m_interval; }
    void setCoinPlusRatio(int ratio);
    float getCoinPlusRatio() const { return static_cast<float>(m_coinPlusRatio); }
    void glidePropHandler(float seconds);
    void dashPropHandler(float seconds);
    void teleportationPropHandler(float distance);
    void devilPropHandler(int n);
    void addChongciEffect(const engine::Vec2& position);
    void hideChongciEffect();
    bool isGlideProp() const { return m_isGlideProp; }
    bool isDashing() const { return m_isDash; }
    bool isShield() const { return m_isShield; }
    int getShieldTimes() const { return m_shieldTimes; }

    // Damage, death and revive.
    void hurt();
    void Invincible(float seconds, bool showGlow);
    void Uninvincible();
    bool isInvincible() const { return m_isInvincible; }
    void die();
    bool deathOver() const { return m_isDeathOver; }
    void reviviDialog();
    void reviveCheck();
    void showRechargeDialog();
    void notifyPay();
    void reviviThunder();
    void reviviHandle();
    void payFailed();
    void closePayDialog();
    bool isReviving() const { return m_isReviving; }

    // End of the run. reviviCloseBack acts once per run: later calls do nothing.
    void reviviCloseBack();
    bool isRunEnded() const { return m_isRunEnded; }
    void showGameResult(int score, int distance, int gold, int diamond, int type, int cup, int bone, int fragment,
                        int expNow, int expPlus);
    void addFragment2Server(int count);
    void taskCompleteHander();
    void finishTaskEffect(const engine::Vec2& position);
    bool isTaskDone() const { return m_isTaskDone; }

    // The element layer's colour overlay.
    void showLayerColor();
    void hideLayerColor();
    void runLayerColorAction(float seconds);

    // Mounts.
    bool isRidingAnimal() const { return m_isRiding; }
    bool isOnFlyer() const { return m_isOnFlyer; }
    bool isOnBall() const { return m_isOnBall; }
    bool isBackAnimal() const { return m_isBackAnimal; }
    // The mount ridden now; null when none (or when it has gone).
    RidableAnimal* getRideAnimal() const;
    void rideAnimal(RidableAnimal* animal);
    // Gives the mount's riding armature the role's ride movements, runs it, speeds up by 1.5.
    void setRideAnimalPlay(RidableAnimal* animal);
    void releaseAnimal();
    // The voice file of a mount kind; hero effects stay silent for 2 s from the call.
    std::string getRideVoice(int kind);
    // The flyer and ball controls, once a frame while on them.
    void updateBianfu();
    void updateRideTiaodan();
    // Apex (px) that the current upward speed would reach.
    float calHeightByVel() const;
    // Roles 2-4 may switch from a ground mount to the ball, role 4 to the flyer.
    bool canSwitchToBall() const { return m_roleIndex >= 2; }
    bool canSwitchToFlyer() const { return m_roleIndex == 4; }
    // A mount being freed while ridden: get off without reaching back into it.
    void mountGone(RidableAnimal* animal);
    // The main box for the situation (base, riding, swimming); applied after the physics step.
    void changePlayerBoxSize();

    // Pet skill (PlayerPetSkill.cpp).
    void preLaunchPetSkill();
    // The name of the run scene's node that holds the pet skill's speed lines.
    static constexpr const char* SPEED_LINES = "speedLines";
    void launchPetSkill(Pet* pet);
    void startPetSkill();
    void ridePetOver();
    void endPetSkill();
    void releasePet();
    void ridePetOK();
    void LossPetOK();
    void setTmpPetToNull();
    // A pet being freed: forget it when it is ours (the tiger's shadow and run-off go with it).
    void petGone(Pet* pet);
    // The hero's run, ride-pet and lose-pet movements for the skill pet's kind.
    void changePetAnimation();
    void setAnimationVisible(bool visible);
    bool isCanSwitchPerspective() const;
    Pet* getSkillPet() const { return m_skillPet; }
    float getSkillStartDistance() const { return m_skillStartDistance; }
    bool isTigerRunOff() const { return m_isTigerRunOff; }

    // Village chief, the sky phase and the boss fight (PlayerSky.cpp).
    void outskirtVHead();
    void catchVHead();
    void releaseVHead();
    void createVHeadBox();
    void playVillageHeadAttack();
    void attack(const std::string& name);
    void flyToSkyScence();
    void showBossResult(bool won);
    void dropOutSkyScene();
    // Shows or hides the HUD's distance label and its frame.
    void UIDistanceVisible(bool visible);
    int getSkyHp() const { return m_skyHp; }

    // Water mode: entered by the drop from the sky into the sub-scene "water"; the run scene
    // starts the way out at the water's end point; the swim update ends it once the hero has
    // leapt high enough.
    void goInWaterMode();
    void goOutWaterStart();
    void goOutWaterModeOver();
    void updateWaterMode(float dt);
    bool isWaterMode() const { return m_isWaterMode; }
    bool isDragging() const { return m_isDragging; }
    bool isSpoutReady() const { return m_isSpoutReady; }
    bool isLeaping() const { return m_isLeap; }
    // The eddy at the water's end point, playing for ever; the spout over the hero, once.
    void showEddy();
    void showSpout();

    // Catch-pet event (PlayerCatchPet.cpp).
    void enterCatchPet();
    void exitCatchPet();
    void LossPet();
    // An emotion bubble over the hero's head for 3 s ("biaoqing_chaoxiao" or "biaoqing_fennu").
    void addEmotion(const std::string& movement);
    void showGuide(const std::string& picture);

    void digHole();
    void getOutOfHole();

    // State and the flags that the run world reads or sets.
    int m_state = Ready;
    bool m_isAbsorb = false;     // magnet on
    bool m_isSkyScene = false;   // sky phase
    bool m_isHoldVHead = false;  // carried by the village chief
    bool m_isWaterMode = false;
    bool m_isInvincible = false;  // the tutorial sets it directly

private:
    // The hero drawn on the mount ridden now; null when not riding.
    ArmaturePlayer* rideArmature() const;
    void updateLandMode(float dt);
    void updatePlayState();
    void updateEffectSprites();
    void deathFall();
    void startRunning();
    void countDown();
    void onRunEffect(Timer* timer);
    RoomUiLayer* hud() const;
    RushRunScene* runScene() const;
    engine::Node* currentScene() const;
    engine::Node* tipsParent() const;
    ControlButton* jumpControl() const;
    void showTips(unsigned kind, const std::string& text);
    void buildFinishEffect();
    void checkTaskComplete();
    bool mayPlayRunMovements() const;
    void onKnockOutEnd();
    void waterReviveRise();
    // The pet record switched to the water or land pet, with the HUD's switch effect.
    void switchPetRecord(const char* scene);
    // The leap out of the water, 0.8 s after the way out started.
    void leapOutOfWater();
    void releaseBubbles();
    engine::Sprite* makeEffect(const std::string& first, const std::string& format, int from, int to, float frameTime,
                               bool forever, bool skipMissing, engine::Animation** out);
    void playEffectSound(const std::string& file);
    void playSkillEffect(int role);
    void restartPetNineMagnet();
    void updatePetSkill();
    float petSkillReach() const;
    void updateSkyState();
    void landFromSky();
    // Plays a movement of the chief's carry; its end comes next frame when the armature lacks it.
    void playChiefMovement(const std::string& id, int priority);
    void onChiefMovementEnd(const std::string& id);
    void destroyVHeadBox();
    // The main box at the base size, centred `lift` px above the body's centre.
    void resetMainBox(float lift);

    std::string m_buildName;
    RushRun* m_rushRun = nullptr;
    int m_roleIndex = 0;

    engine::Node* m_node = nullptr;  // retained
    DustEffects* m_dust = nullptr;
    playAnimationData* m_animationData = nullptr;  // retained

    engine::Size m_baseContactSize;
    b2Fixture* m_mainFixture = nullptr;
    b2Fixture* m_vheadFixture = nullptr;
    float m_startHeight = 0.0f;

    float m_animationSpeed = 0.0f;
    float m_distanceSpeed = 2.0f;

    bool m_isSecondJump = false;
    bool m_isGlideProp = false;
    bool m_isBounce = false;
    bool m_isCountDownStarted = false;
    bool m_isCountDownDone = false;
    bool m_shouldMoveCamera = false;
    bool m_isDigHole = false;
    bool m_isRiding = false;
    bool m_isOnFlyer = false;
    bool m_isOnBall = false;
    bool m_isLeap = false;
    std::string m_chiefMovement;  // the carry movement asked for last
    bool m_isRunUpdatePaused = false;
    // Water mode: a finger drags, where the last press or drag was, the spout not yet shown,
    // the bubbles on the armature while swimming, the music to return to on land.
    bool m_isDragging = false;
    float m_lastTouchY = 0.0f;
    bool m_isSpoutReady = true;
    engine::ParticleSystem* m_bubbles = nullptr;  // retained
    std::string m_musicAfterWater;
    bool m_isDeathOver = false;
    bool m_isBackAnimal = false;

    int m_countDownNum = 3;
    engine::Sprite* m_countDownSprite = nullptr;  // not retained: a child of the run scene while shown

    int m_comboScoreBonus = 0;
    int m_comboExpBonus = 0;

    Timer m_runEffectTimer;
    Timer m_magnetTimer;
    Timer m_invincibleTimer;

    // Pickups.
    int m_coinPlusRatio = 1;
    bool m_isShield = false;
    int m_shieldTimes = 0;
    int m_shieldShowNum = 1;
    Prop* m_shieldProp = nullptr;  // kept for reference only, never read
    bool m_isDash = false;

    // Damage and revive.
    int m_blood = 0;
    bool m_hurtMark = false;
    engine::Vec2 m_deathPosition;
    bool m_isReviving = false;
    bool m_isWaterReviveRise = false;
    float m_savedDistanceSpeed = 2.0f;
    bool m_isSkillEffectBusy = false;
    int m_skyHp = 5;

    // End of the run.
    bool m_isTaskDone = false;
    bool m_isRunEnded = false;
    engine::Sprite* m_finishLine = nullptr;          // retained
    engine::Sprite* m_finishSprite = nullptr;        // retained
    engine::Animation* m_finishAnimation = nullptr;  // retained

    // Effect sprites (children of the hero's node, retained) and their animations (retained).
    engine::Sprite* m_invincibleSprite = nullptr;
    engine::Sprite* m_magnetSprite = nullptr;
    engine::Sprite* m_armourSprite = nullptr;
    engine::Sprite* m_leafSprite = nullptr;
    engine::Sprite* m_arrowHitSprite = nullptr;
    engine::Sprite* m_eddySprite = nullptr;
    engine::Sprite* m_spoutSprite = nullptr;
    engine::Sprite* m_dashSprite = nullptr;
    engine::Animation* m_invincibleAnimation = nullptr;
    engine::Animation* m_magnetAnimation = nullptr;
    engine::Animation* m_armourAnimation = nullptr;
    engine::Animation* m_arrowHitAnimation = nullptr;
    engine::Animation* m_eddyAnimation = nullptr;
    engine::Animation* m_spoutAnimation = nullptr;
    engine::Animation* m_dashAnimation = nullptr;

    // Pet skill.
    Pet* m_skillPet = nullptr;  // not owned: the pet forgets us, and we it, when either goes
    float m_petSkillDistance = 0.0f;  // the reach, metres
    float m_skillStartDistance = 0.0f;
    bool m_isTigerRunOff = false;
    // The speed lines sit under one holder on the run scene, shown only during the skill: hidden,
    // the 60 of them cost the draw walk one check.
    engine::Node* m_speedLineHolder = nullptr;       // retained
    std::vector<engine::Sprite*> m_speedLines;       // the holder's children, retained
    engine::Animation* m_speedLineAnimation = nullptr;  // retained
    engine::Sprite* m_petTrailSprite = nullptr;
    engine::Sprite* m_afterimageSprite = nullptr;
    engine::Sprite* m_jumpFlashSprite = nullptr;
    engine::Sprite* m_dustCloudSprites[2] = {nullptr, nullptr};
    engine::Animation* m_petTrailAnimation = nullptr;
    engine::Animation* m_jumpFlashAnimation = nullptr;
    engine::Animation* m_dustCloudAnimation = nullptr;

    engine::WeakRef<RidableAnimal> m_rideAnimal;  // not owned
};
