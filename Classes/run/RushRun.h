#pragma once
// Base of every run mode. It owns the run's physics world and the root node everything of the
// run is drawn under, with the look-at camera over that root and its focus point; it keeps the
// hero, the runway element layer and the parallax group. It turns spawn records into runway
// elements, relays the HUD's commands to the hero, keeps the camera on the hero, pulls coins in
// while the magnet runs and carries the run's events. A concrete mode adds its layers and its
// per-frame update.
//
// Reference counted: whoever keeps the mode retains it (the run scene and its stage loader);
// nobody deletes it directly. Every mode removes its per-frame update when it ends or dies.
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include <box2d/box2d.h>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/scheduler/UpdateRegistration.h"
#include "run/ElementGenerator.h"
#include "run/PetInfo.h"
#include "run/PlayerInfo.h"
#include "run/RunwayElementsLayer.h"
#include "run/SegmentSchedulerHost.h"
#include "run/Viewable.h"

namespace engine {
class Node;
class ParticleSystem;
}  // namespace engine

class Player;
class Pet;
class FollowPet;
class VillagerHead;
class Monster;
class Collisions;
class NodeCamera;
class TempNode;
class Perspective;
class RushRunScene;
class GB2DebugDrawLayer;
class MornLayer;
class PerspectiveLayer;

class RushRun : public Viewable, public SegmentSchedulerHost {
public:
    // The fixed physics step of every frame; lost time is never made up.
    static constexpr float box2d_world_timestep = 0.01667f;
    static constexpr int box2d_velocity_iterations = 8;
    static constexpr int box2d_position_iterations = 3;
    static constexpr float GRAVITY_Y = -80.0f;
    static constexpr float half_screen_width = 640.0f;
    static constexpr float half_screen_height = 360.0f;
    static constexpr float screen_width = 1280.0f;

    RushRun();
    ~RushRun() override;
    RushRun(const RushRun&) = delete;
    RushRun& operator=(const RushRun&) = delete;

    // View.
    using Viewable::addToView;
    engine::Node* node() override;
    // A null parent does nothing; otherwise the root node goes under it at z order `z`.
    void addToView(engine::Node* parent, int z);

    virtual void buildScene(const std::string& name) = 0;

    // Runway callbacks (the segment schedulers reach them through the mode).
    void onGenerateBarrier(const BarrierInfo& info) override;
    void onGenerateVillager(const VillagerInfo& info) override;
    void onGenerateRidableAnimal(const RidableAnimalInfo& info) override;
    void onGenerateCoin(const CoinInfo& info) override;

    virtual void begin() = 0;
    virtual void end() = 0;
    virtual void pause() = 0;
    virtual void resume() = 0;
    virtual void showScene(std::string name) = 0;
    virtual void showPerspective(int kind) = 0;

    bool getIsUpdateDis() override { return m_isUpdateDis; }
    void setIsUpdateDis(bool value) override { m_isUpdateDis = value; }

    // The hero.
    Player* buildPlayer(const PlayerInfo& info);
    // A hero exists and is not dead.
    bool isCanGo() override;
    // The hero's x in pixels (0 without a hero).
    float playerDistance() override;
    float playerDistanceY();
    void updataMapInfo(std::string text) override;
    void changePetData(const char* scene);
    void initPetBaseData();
    int getTaskModeSeq(int seq) override;
    void handleTaskModeProp() override;

    // What the segment schedulers read of the run.
    bool isPlayerHoldVHead() override;
    bool hasCatchPet() override { return m_hasCatchPet; }
    int villageHeadPeriod() override { return m_villageHeadPeriod; }
    std::string taskPropKind() override;

    // Commands from the HUD, between frames.
    void commandPlayerJumpBegin(engine::Vec2 touch);
    void commandPlayerJumpUpdate(float heldSeconds);
    void commandPlayerJumpEnd();
    void commandMove(engine::Vec2 touch);
    // True when a pet skill really started.
    bool commandPetSkillBegin();
    int commandPlayerBlood();

    // Once a frame from the mode's update.
    void updateCamera();
    void checkUpdateMagnetArea();

    // Spawners.
    void onGenerateProp(const PropInfo& info) override;
    void onGenerateWBarrier(const BarrierToWaterInfo& info) override;
    // A chief of a random variant (0: the sky) at (x, 0).
    void onGenerateVHead(const float& x) override;
    void placeVHead(float x, int variant);
    void onGeneratePet(const PetInfo& info, bool catchable);
    void onGenerateFollowPet(const PetInfo& info);
    void buildFollowPet();
    // `level` is the sky monster's level 1 to 3.
    void onGenerateMonster(const engine::Vec2& position, int level);
    void onGenerateTaskPro(const float& x);
    void generateCatchPetBarrier() override;
    void generateDevil();
    void teleportationhandler();
    void genEggs();

    // Sky phase and run events.
    void updateVHeadAndPlayer();
    void dealSkyScene();
    void checkThunderHit(const engine::Vec2& touch);
    void removeAllMonster();
    void reviviHandler(engine::Ref* sender);
    void catchVHHandler(engine::Ref* sender);
    void gameOver(engine::Ref* sender);
    void addWaterBlow();
    void showCatchPetTips();
    void generatePet();
    void catchPetPigFly();
    void manageCatchPet(bool flag);
    void checkVillagerEmotion();
    void destroyCatchPet(engine::Ref* sender);
    void removeResource();

    // A tile strip drawing its tiles from a new source that reads `list`, kept in `source`.
    MornLayer* tileLayer(std::unique_ptr<ElementGenerator>& source, const char* list, float rate, float y, float a,
                         float b);

    // Every step of the run's world goes through here: the element layer's queued physics
    // changes run right after it, never inside it.
    void stepWorld();

    // Runs `clear` once, just before `element` is freed: how the mode forgets the elements it
    // keeps pointers to (hero, pets, chief, monsters). A null element is ignored.
    void keepElement(RunwayElementsLayer::Element* element, std::function<void()> clear);
    // Drops the watch on an element freed some other way.
    void forgetElement(RunwayElementsLayer::Element* element) { m_kept.erase(element); }

    b2World* getWorld() const { return m_world; }
    RunwayElementsLayer* getElementsLayer() const { return m_elementsLayer; }
    Perspective* getPerspective() const { return m_perspective; }
    NodeCamera* getCamera() const { return m_camera; }
    TempNode* getFocus() const { return m_focus; }
    Collisions* getCollisions() const { return m_collisions; }
    RushRunScene* getScene() const { return m_scene; }

    b2World* m_world = nullptr;
    engine::Node* m_rootNode = nullptr;
    Player* m_player = nullptr;
    VillagerHead* m_villageHead = nullptr;
    NodeCamera* m_camera = nullptr;
    Collisions* m_collisions = nullptr;
    Perspective* m_perspective = nullptr;
    Pet* m_pet = nullptr;
    std::list<Monster*> m_monsters;
    RushRunScene* m_scene = nullptr;
    int m_waveCount = 0;
    int m_waveTimer = 0;
    int m_killCount = 0;
    int m_villageHeadPeriod = 1500;
    bool m_isFollowing = true;
    bool m_coinsPulled = false;  // the magnet has made coins dynamic since it last let them go
    float m_skyCameraOffset = 0.0f;
    bool m_taskPropWaiting = false;
    int m_taskGroup = 0;
    RunwayElementsLayer* m_elementsLayer = nullptr;
    ElementGenerator::IndexGenerator m_tileIndex4{4};
    ElementGenerator::IndexGenerator m_tileIndex1{1};
    TempNode* m_focus = nullptr;
    std::list<engine::ParticleSystem*> m_waterParticles;
    bool m_isUpdateDis = false;
    bool m_resourcesRemoved = false;
    std::list<Pet*> m_catchPets;
    int m_catchVillagerCount = 0;
    bool m_hasCatchPet = false;
    bool m_pigFlyBusy = true;
    std::string m_catchPetName;
    float m_catchPetX = 0.0f;
    FollowPet* m_followPet = nullptr;
    int m_taskPropPoints[4] = {-1, -1, -1, -1};
    // Set by the devil prop; generateDevil clears it.
    bool m_isDevil = false;

    // Water spray particles made since the run last entered water; one for the whole process.
    static int m_qi;

protected:
    // The concrete mode calls it once its element layer exists: pointers the mode keeps to
    // elements are cleared when their element is freed.
    void watchElementsLayer();
    // Registers `update` of this mode at priority 0 with the director's scheduler; the mode
    // remembers the scheduler, so end() and the destructor always reach it.
    void scheduleModeUpdate();
    void unscheduleModeUpdate();
    void pauseModeUpdate();
    void resumeModeUpdate();
    virtual void update(float dt) = 0;
    // Forgets every kept element without running its clear (the layer is about to go).
    void forgetKeptElements() { m_kept.clear(); }
    // What the stage modes share: begin() registers the update and places the hero at x 300
    // with a wanted speed of 300; pause() and resume() act on the element layer and the update;
    // a mode's destructor first lets go of the element layer, which frees what it lists (the
    // hero included) when the strips are released.
    void beginStage();
    void pauseStage();
    void resumeStage();
    void detachFromElements();
    // The hero's state, or -1 without a hero.
    int playerState();

    // The concrete modes' strip stacks. Makes the parallax group under the root node; false
    // when it already exists.
    bool buildPerspective();
    // Takes the parallax group off the view and releases it.
    void releasePerspective();
    // Adds a strip over the ones added before it, shown or hidden.
    void addLayer(PerspectiveLayer* layer, bool visible);
    // addLayer for a strip whose reference the mode hands over: releaseOwnedLayers releases it.
    template <typename T>
    T* addOwnedLayer(T* layer, bool visible) {
        m_ownedLayers.push_back(layer);
        addLayer(layer, visible);
        return layer;
    }
    // Makes the parallax group and stacks a stage's backdrop in it as owned strips, with the
    // runway element layer where the backdrop puts it; nothing when the group already exists.
    template <typename Scenery>
    void buildStageScenery(Scenery& scenery) {
        if (!buildPerspective()) return;
        scenery.buildLayers(
            *this, [this](PerspectiveLayer* layer, bool visible) { addOwnedLayer(layer, visible); },
            [this] { addElementsLayer(); });
    }
    // Adds a new runway element layer to the group as an owned strip and watches it.
    void addElementsLayer();
    // Takes the parallax group off the view and releases it and every owned strip (the element
    // layer among them frees its elements and the ground body, so the world must still exist).
    void releaseOwnedLayers();
    // The owned strips in the order added.
    std::vector<PerspectiveLayer*> m_ownedLayers;
    template <typename T>
    static void releaseLayer(T*& layer) {
        if (!layer) return;
        layer->release();
        layer = nullptr;
    }
    template <typename T>
    static void show(T* layer, bool visible) {
        if (layer) layer->setVisable(visible);
    }

private:
    void onElementRemoved(RunwayElementsLayer::Element* element);

    GB2DebugDrawLayer* m_debugLayer = nullptr;
    engine::UpdateRegistration m_modeUpdate;
    std::unordered_map<RunwayElementsLayer::Element*, std::function<void()>> m_kept;
};
