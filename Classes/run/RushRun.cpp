/*
 * Drives one run: it owns the physics world, the root node, the camera and the hero pointer, and
 * turns spawn records into elements on the runway layer. Placed elements belong to that layer; the
 * run keeps plain pointers to a few of them and registers a clearing closure for each, which the
 * layer's removal listener triggers before the element is freed. Spawners, HUD commands and event
 * handlers read the hero through null-tolerant helpers such as isCanGo(). The perspective must be
 * built before layers are added, and changes to bodies asked for during a step wait for the flush
 * that follows it.
 */
#include "run/RushRun.h"

#include <algorithm>
#include <cmath>

#include "Base/PetModel.h"
#include "Base/TaskModel.h"
#include "Base/Tools.h"
#include "Base/ZelqGameTipsManager.h"
#include "Base/ZelqData.h"
#include "Gbox/GB2DebugDrawLayer.h"
#include "actors/Barrier.h"
#include "actors/BarrierToWater.h"
#include "actors/BarrierData.h"
#include "actors/Coin.h"
#include "actors/CoinData.h"
#include "actors/Collisions.h"
#include "actors/FollowPet.h"
#include "actors/Pet.h"
#include "actors/PetData.h"
#include "actors/Player.h"
#include "actors/PlayerData.h"
#include "actors/Monster.h"
#include "actors/Prop.h"
#include "actors/RidableAnimal.h"
#include "actors/Villager.h"
#include "actors/VillagerHead.h"
#include "actors/RidableAnimalData.h"
#include "actors/VillagerData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/scheduler/Scheduler.h"
#include "engine/widgets/ParticleSystem.h"
#include "run/NodeCamera.h"
#include "run/Perspective.h"
#include "run/GameStageLoader.h"
#include "run/MornLayer.h"
#include "run/RidableAnimalInfo.h"
#include "run/RoomUiLayer.h"
#include "run/RushRunScene.h"
#include "run/TempNode.h"
#include "run/Thunder.h"

// Number of water sprays placed since the hero last entered the water scene. It is static, so it
// is shared by all instances; addWaterBlow() zeroes it on a call made outside the water.
int RushRun::m_qi = 0;

namespace {

const char* const kTag = "RushRun";

// Hero states the run reads.
constexpr int kStateDead = 7;
// In this state a touch strikes at monsters instead of starting a jump, and dealSkyScene() is
// allowed to send waves.
constexpr int kStateSkyFight = 8;

// The eye never climbs above this (half the screen height x 3.4).
constexpr float kEyeTop = RushRun::half_screen_height * 3.4f;
// In the sky scene the eye slides back 2 px a frame up to 280 px, so the full shift takes 140
// frames, and the same number brings it back to 0 afterwards.
constexpr float kSkyOffsetMax = 280.0f;
constexpr float kSkyOffsetStep = 2.0f;
// The focus trails the hero by this much.
constexpr float kFocusBehind = 300.0f;

// The pet record is a singleton that the pet builders and the magnet read later, so it has to be
// filled before a pet is built from it. Each call overwrites the whole set of fields written here.
void fillPetRecord(int id, const std::string& name, const std::string& art, const std::string& icon, int position,
                   int speed) {
    PetData* record = PetData::getInstance();
    record->setId(id);
    record->setName(name);
    record->setResName(art);
    record->setPicName(icon);
    record->setPosition(position);
    record->setBaseVel(speed);
}

int petRecordId() { return PetData::getInstance()->getId(); }

// An element its layer refused to list belongs to nobody: it is freed here.
template <typename T>
void dropUnplaced(T* element) {
    // A missing layer pointer after beginAt() means no host list holds the element, so no sweep
    // would ever free it. onRemove() is the way to free it, because elements delete themselves;
    // the caller's pointer is dangling after this.
    if (element && !element->getLayer()) element->onRemove();
}

void placeBarrier(const BarrierInfo& info, RunwayElementsLayer* layer, b2World* world) {
    Barrier* barrier = new Barrier(info);
    barrier->beginAt(layer, info.m_position);
    if (!barrier->getLayer()) {
        dropUnplaced(barrier);
        return;
    }
    // Binding joins the barrier to the ground body, so it comes only after the layer has accepted
    // the barrier. On the refused path above the barrier is already freed and must not be touched.
    barrier->bindToRunway(world, layer->body());
}

void placeCoin(const std::string& name, const engine::Vec2& position, RunwayElementsLayer* layer) {
    Coin* coin = new Coin(name);
    coin->beginAt(layer, position);
    dropUnplaced(coin);
}

void placeProp(const std::string& name, const engine::Vec2& position, RunwayElementsLayer* layer) {
    Prop* prop = new Prop(name);
    prop->beginAt(layer, position);
    dropUnplaced(prop);
}

std::string petRecordArt() { return PetData::getInstance()->getResName(); }

void hudSetPetSkillBtn(RushRunScene* scene, bool visible) {
    if (scene && scene->m_roomUiLayer) scene->m_roomUiLayer->setPetSkillBtn(visible);
}

// The node the task-prop pause runs on: the HUD, which a paused run leaves running.
engine::Node* hudNode(RushRunScene* scene) { return scene ? scene->m_roomUiLayer : nullptr; }

}  // namespace

// ---- construction ----

RushRun::RushRun() {
    // The root node comes first because the camera is built on it and the focus node becomes its
    // child. The extra retain keeps it alive while addToView() moves it between parents; the
    // destructor gives that reference back.
    m_rootNode = engine::Node::create();
    m_rootNode->retain();
    m_camera = NodeCamera::create(m_rootNode);
    if (m_camera) m_camera->retain();
    m_focus = TempNode::create();
    if (m_focus) m_rootNode->addChild(m_focus);

    m_world = new b2World(b2Vec2(0.0f, GRAVITY_Y));
    m_world->SetAllowSleeping(true);
    m_world->SetContinuousPhysics(true);
    // The world keeps only a bare pointer to its contact listener, so m_collisions has to live as
    // long as the world does.
    m_collisions = new Collisions(this);
    m_world->SetContactListener(m_collisions);

    ZelqData* data = ZelqData::getInstance();
    if (data->m_debugDraw) {
        m_debugLayer = GB2DebugDrawLayer::initializedWithWorld(m_world);
        if (m_debugLayer) {
            m_debugLayer->retain();
            m_rootNode->addChild(m_debugLayer, 100);
        }
    }

    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->addObserver(this, &RushRun::reviviHandler, "41000");
    centre->addObserver(this, &RushRun::gameOver, "41001");
    centre->addObserver(this, &RushRun::destroyCatchPet, "PET_CATCH_DESTROY");

    // Fills the pet record with the land pet, so that petRecordArt() and petRecordId() have an
    // answer before any scene change calls changePetData().
    initPetBaseData();

    // The four task distances are read once here. handleTaskModeProp() treats the first three as
    // single points and the fourth as the repeat interval after the third.
    if (data->getIsTaskMode()) {
        const int id = data->getTaskId();
        TaskModel task(id);
        for (int i = 0; i < 4; ++i) m_taskPropPoints[i] = task.getPropDoPoint(id, i);
    }
}

// Tears down in dependency order. The frame update and the observers go first, so nothing can call
// back into a half-destroyed run; then the closures and the removal listener that capture this;
// then the nodes; and the world near the end, since elements and the debug layer refer to it.
RushRun::~RushRun() {
    unscheduleModeUpdate();
    engine::NotificationCenter* centre = engine::NotificationCenter::getInstance();
    centre->removeObserver(this, "41000");
    centre->removeObserver(this, "41001");
    centre->removeObserver(this, "PET_CATCH_DESTROY");

    // Each spray was retained when addWaterBlow() put it in the list, so it needs its own release
    // besides leaving its parent.
    for (engine::ParticleSystem* spray : m_waterParticles) {
        spray->removeFromParentAndCleanup(true);
        spray->release();
    }
    m_waterParticles.clear();
    if (m_elementsLayer) m_elementsLayer->setRemovalListener(nullptr);
    // Drops the closures without running them: the pointers they would clear belong to this
    // object, which is going away.
    m_kept.clear();
    // A hero built but never placed belongs to nobody else.
    if (m_player && !m_player->getLayer()) m_player->onRemove();
    // A hero that was placed is not freed here, because the elements layer owns it; only the
    // pointer is dropped.
    m_player = nullptr;

    if (m_debugLayer) {
        // The debug layer may still be held elsewhere after our release, so it is cut off from the
        // world before the world is deleted.
        m_debugLayer->setWorld(nullptr);
        m_debugLayer->release();
        m_debugLayer = nullptr;
    }
    if (m_rootNode) {
        m_rootNode->removeFromParentAndCleanup(true);
        m_rootNode->release();
        m_rootNode = nullptr;
    }
    if (m_camera) {
        m_camera->release();
        m_camera = nullptr;
    }
    m_focus = nullptr;

    PlayerData::destroyInstance();
    BarrierData::destroyInstance();
    RidableAnimalData::destroyInstance();
    VillagerData::destroyInstance();
    CoinData::destroyInstance();

    // Deleting the world frees every body still in it. The listener is deleted after it, so the
    // world never holds a pointer to a dead listener.
    delete m_world;
    m_world = nullptr;
    delete m_collisions;
    m_collisions = nullptr;
}

engine::Node* RushRun::node() { return m_rootNode; }

void RushRun::addToView(engine::Node* parent, int z) {
    if (!parent || !m_rootNode) return;
    // The cast gives null when the parent is not a RushRunScene. The run still works then, without
    // a HUD: the HUD helpers check for null, and showCatchPetTips() and handleTaskModeProp() have
    // their own way round a missing one.
    m_scene = dynamic_cast<RushRunScene*>(parent);
    m_rootNode->removeFromParentAndCleanup(false);
    parent->addChild(m_rootNode, z);
}

// ---- per-frame registration ----

void RushRun::scheduleModeUpdate() {
    // The callback captures a bare this, so the registration must not outlive the run; the
    // destructor stops it before anything else.
    m_modeUpdate.start(static_cast<void*>(this), [this](float dt) { update(dt); });
}

void RushRun::unscheduleModeUpdate() { m_modeUpdate.stop(); }

void RushRun::pauseModeUpdate() { m_modeUpdate.pause(); }

void RushRun::resumeModeUpdate() { m_modeUpdate.resume(); }

// Needs buildPlayer() and addElementsLayer() to have run first for the hero to appear. Without
// either of them the frame update still starts, but no hero is placed.
void RushRun::beginStage() {
    scheduleModeUpdate();
    if (m_player && m_elementsLayer) m_player->beginAt(m_elementsLayer, 300.0f, 300.0f);
}

// The layer's node tree and the mode's own update are registered separately, so both have to be
// paused; resumeStage() must undo both as well.
void RushRun::pauseStage() {
    if (m_elementsLayer) m_elementsLayer->pause();
    pauseModeUpdate();
}

void RushRun::resumeStage() {
    if (m_elementsLayer) m_elementsLayer->resume();
    resumeModeUpdate();
}

// Only a placed hero loses its pointer here, since the layer will free it. An unplaced one keeps
// it, because the destructor is then the only place left that can free that hero.
void RushRun::detachFromElements() {
    // Nothing may still point into the layer afterwards, and its listener must not reach into
    // a scene being torn down.
    if (m_player && m_player->getLayer()) m_player = nullptr;
    if (m_elementsLayer) m_elementsLayer->setRemovalListener(nullptr);
    forgetKeptElements();
}

// Returns false and changes nothing when a perspective already exists, so a second call cannot
// leak the first one or attach it twice.
bool RushRun::buildPerspective() {
    if (m_perspective) return false;
    m_perspective = Perspective::create();
    if (m_rootNode) m_rootNode->addChild(m_perspective->node());
    return true;
}

void RushRun::releasePerspective() {
    if (!m_perspective) return;
    m_perspective->removeFromView();
    m_perspective->release();
    m_perspective = nullptr;
}

// Needs buildPerspective() first: m_perspective is used without a check.
void RushRun::addLayer(PerspectiveLayer* layer, bool visible) {
    layer->setVisable(visible);
    m_perspective->addPerspectiveLayer(layer);
}

// The removal listener is attached as soon as the layer exists, before anything can be placed on
// it, so no kept element can be freed unnoticed.
void RushRun::addElementsLayer() {
    m_elementsLayer = addOwnedLayer(new RunwayElementsLayer(*m_world), true);
    watchElementsLayer();
}

// The perspective lets go of the strips before their owner references are released. The elements
// layer is one of the owned layers, so its pointer is cleared with them. Its destructor destroys
// bodies, which means this has to run while m_world still exists.
void RushRun::releaseOwnedLayers() {
    releasePerspective();
    for (PerspectiveLayer* layer : m_ownedLayers) layer->release();
    m_ownedLayers.clear();
    m_elementsLayer = nullptr;
}

// The generator belongs to the caller's `source`, and the strip only receives a bare pointer, so
// `source` has to outlive the strip. Assigning it here also frees the generator it held before.
// Strips built this way share one index generator, m_tileIndex4, so they draw from the same
// sequence state.
MornLayer* RushRun::tileLayer(std::unique_ptr<ElementGenerator>& source, const char* list, float rate, float y,
                              float a, float b) {
    source = std::make_unique<ElementGenerator>();
    source->init(list);
    source->setIndexGenerator(&m_tileIndex4);
    MornLayer* layer = new MornLayer(rate, y, a, b, this);
    layer->setElementgenerator(source.get());
    return layer;
}

// Steps by a fixed constant rather than by the frame's dt, so each call advances the simulation by
// the same amount. The flush has to follow directly: placements, type changes and frees requested
// by contact handlers are waiting for the world to unlock.
void RushRun::stepWorld() {
    if (!m_world) return;
    m_world->Step(box2d_world_timestep, box2d_velocity_iterations, box2d_position_iterations);
    if (m_elementsLayer) m_elementsLayer->flushAfterStep();
}

void RushRun::watchElementsLayer() {
    if (!m_elementsLayer) return;
    m_elementsLayer->setRemovalListener([this](RunwayElementsLayer::Element* e) { onElementRemoved(e); });
}

// Registers what to forget when the layer frees `element`. There is one closure per element, so a
// second call for the same element replaces the first. Whoever stores an element pointer in a
// member should register it here, or that member dangles after the element is swept.
void RushRun::keepElement(RunwayElementsLayer::Element* element, std::function<void()> clear) {
    if (element) m_kept[element] = std::move(clear);
}

void RushRun::onElementRemoved(RunwayElementsLayer::Element* element) {
    auto found = m_kept.find(element);
    if (found == m_kept.end()) return;
    // The closure is moved out and its entry erased before it runs, so it may change m_kept itself
    // without invalidating `found`, and it runs at most once per registration.
    std::function<void()> clear = std::move(found->second);
    m_kept.erase(found);
    if (clear) clear();
}

// ---- the hero ----

Player* RushRun::buildPlayer(const PlayerInfo& info) {
    if (m_player) {
        // One hero a run: a second one would never be placed nor freed.
        ELOG_WARN(kTag, "hero already built");
        return m_player;
    }
    // The hero is only created here and stands outside the world until beginStage() places it.
    m_player = new Player(info.m_name);
    m_player->setRushRun(this);
    // When the hero goes, the stage loader's copy of the pointer is cleared first, because the
    // comparison needs m_player still set; then the run's own pointer follows.
    keepElement(m_player, [this]() {
        if (m_scene && m_scene->m_stageLoader && m_scene->m_stageLoader->m_player == m_player)
            m_scene->m_stageLoader->m_player = nullptr;
        m_player = nullptr;
    });
    return m_player;
}

int RushRun::playerState() { return m_player ? m_player->getState() : -1; }

// True only with a hero present and not dead. Several callers use m_player straight after this
// check without a null test of their own, so the null test has to stay part of it.
bool RushRun::isCanGo() { return m_player && m_player->getState() != kStateDead; }

float RushRun::playerDistance() { return m_player ? m_player->position().x : 0.0f; }

float RushRun::playerDistanceY() { return m_player ? m_player->position().y : 0.0f; }

bool RushRun::isPlayerHoldVHead() { return m_player && m_player->m_isHoldVHead; }

void RushRun::updataMapInfo(std::string text) {
    if (m_scene && m_scene->m_roomUiLayer) m_scene->m_roomUiLayer->updateMapInfo(text);
}

// Water always uses pet 4; any other scene name, and null, gives the player's current pet. The
// record then supplies the art for both the skill pet and the companion, so call this before
// rebuilding either of them.
void RushRun::changePetData(const char* scene) {
    ZelqData* data = ZelqData::getInstance();
    const bool water = scene && std::string(scene) == "water";
    const int id = water ? 4 : data->getCurrentPet();
    PetModel model(id);
    fillPetRecord(id, model.getName(id), model.getAnimationName(id), model.getPetIconRes(id), 1000, 500);
}

void RushRun::initPetBaseData() { changePetData("land"); }

std::string RushRun::taskPropKind() {
    ZelqData* data = ZelqData::getInstance();
    if (!data->getIsTaskMode()) return std::string();
    const int id = data->getTaskId();
    return TaskModel(id).getPropInfoKindbyTaskId(id);
}

// Picks the next group of five and returns its first sequence number: group 1 gives 1, group 2
// gives 6, group 3 gives 11. With task 4 the first call gives 4 % 3 + 1 = 2, so 6; the next gives
// 2 + 0 + 1 = 3, so 11; the next reaches 4 and wraps to group 1. Each call moves m_taskGroup on,
// so asking twice skips a group. Outside task mode `seq` comes back unchanged.
int RushRun::getTaskModeSeq(int seq) {
    ZelqData* data = ZelqData::getInstance();
    if (!data->getIsTaskMode()) return seq;
    const int t = data->getTaskId();
    const int g = m_taskGroup;
    int group;
    if (g == 0) {
        group = t % 3 + 1;
    } else if (playerDistance() > 100000.0f) {
        // Beyond 100000 px the wrap at 3 no longer applies, and groups go back to 1 only from
        // above 4. An even task id steps one group at a time, so 3 leads to 4 and then 5, which
        // return 16 and 21; an odd one steps two.
        group = g > 4 ? 1 : g + (t % 2) + 1;
    } else {
        group = g + (t % 2) + 1;
        if (group > 3) group = 1;
    }
    m_taskGroup = group;
    return 5 * group - 4;
}

void RushRun::handleTaskModeProp() {
    ZelqData* data = ZelqData::getInstance();
    if (data->getCurrentSceneName() != "default" || !data->getIsTaskMode() || m_taskPropPoints[0] < 0 ||
        m_taskPropWaiting)
        return;
    // The distance is cut to a whole number and compared for equality, so a point is met only if
    // this runs while that number is current. The same number usually lasts several frames, which
    // is why m_taskPropWaiting blocks further props for a while.
    const int m = static_cast<int>(data->getPlayerDistance());
    if (m <= 0) return;
    float wait = 0.0f;
    if (m == m_taskPropPoints[0] || m == m_taskPropPoints[1]) {
        wait = 5.0f;
    } else if (m == m_taskPropPoints[2]) {
        // Worked example with a third point of 1000 and a repeat of 200: the prop comes at 1000,
        // then the next branch fires at 1200, 1400 and so on. The margin of 5 in that branch keeps
        // a very short repeat from firing right on top of the third point.
        wait = 2.0f;
    } else if (m > m_taskPropPoints[2] + 5 && m_taskPropPoints[3] > 0 && (m - m_taskPropPoints[2]) % m_taskPropPoints[3] == 0) {
        // A repeat of 0 or less in the table means no repeats (and is never a divisor).
        wait = 1.0f;
    } else {
        return;
    }
    onGenerateTaskPro(playerDistance() + 1280.0f);
    m_taskPropWaiting = true;
    engine::Node* host = hudNode(m_scene);
    if (!host) host = m_rootNode;
    if (!host) return;
    // The wait runs on the HUD node, or on the root node without a HUD. The HUD may outlive the
    // run, so the callback holds a weak reference and does nothing once the run is gone.
    host->runAction(engine::Sequence::create(engine::DelayTime::create(wait),
                                             engine::CallFunc::create([self = engine::WeakRef<RushRun>(this)]() {
                                                 if (RushRun* run = self.get()) run->m_taskPropWaiting = false;
                                             })));
}

// ---- HUD commands ----

void RushRun::commandPlayerJumpBegin(engine::Vec2 touch) {
    if (!m_player) return;
    if (m_player->getState() == kStateSkyFight) {
        checkThunderHit(touch);
    } else {
        m_player->jumpBegin(touch);
    }
}

void RushRun::commandPlayerJumpUpdate(float heldSeconds) {
    if (m_player) m_player->jumpUpdate(heldSeconds);
}

void RushRun::commandPlayerJumpEnd() {
    if (m_player) m_player->jumpEnd();
}

void RushRun::commandMove(engine::Vec2 touch) {
    if (m_player) m_player->moveContrl(touch);
}

// Sends the skill pet in from 1000 px behind the hero, asking for 500 more than the hero's current
// speed so that it can catch up. The result says whether the hero really entered the PetSkill
// state, not merely whether a pet was placed.
bool RushRun::commandPetSkillBegin() {
    if (!isCanGo()) return false;
    // A hero already on a pet, in the catch-pet event or held by the chief takes no new one.
    const int state = m_player->getState();
    if (state == Player::PetSkill || state == Player::CatchPet || m_player->m_isHoldVHead) return false;
    PetInfo info;
    info.m_name = petRecordArt();
    info.m_speed = m_player->getCurrentVel() + 500.0f;
    info.m_x = playerDistance() - 1000.0f;
    onGeneratePet(info, false);
    // onGeneratePet() clears m_pet before it tries, so null here means this attempt placed
    // nothing, and an older pet cannot be launched by mistake.
    if (!m_pet) return false;
    m_player->launchPetSkill(m_pet);
    ZelqData* data = ZelqData::getInstance();
    if (data->getCurrentStage() == 1 && data->getCurrentSceneName() == "default")
        Tools::getInstance()->playEffect("sound/25.ogg", true, 0.8f, false);
    return m_player->getState() == Player::PetSkill;
}

int RushRun::commandPlayerBlood() { return m_player ? m_player->getBlood() : 0; }

// ---- camera and magnet ----

void RushRun::updateCamera() {
    ZelqData* data = ZelqData::getInstance();
    const bool canGo = isCanGo();
    if (m_camera && m_focus) {
        if (m_perspective) {
            if (canGo) {
                m_perspective->restore();
            } else {
                m_perspective->stop();
            }
        }
        if (canGo) {
            if (data->m_currentSceneName == "sky") {  // read in place: the getter copies, every frame
                m_skyCameraOffset = std::min(m_skyCameraOffset + kSkyOffsetStep, kSkyOffsetMax);
            } else {
                m_skyCameraOffset = std::max(m_skyCameraOffset - kSkyOffsetStep, 0.0f);
            }
            NodeCamera::Vec3 eye = m_camera->getEye();
            const engine::Vec2 focus = m_focus->getPosition();
            // The focus trails the hero by 300 px, so on land the hero stands 300 px right of the
            // eye, and with the full sky offset 580 px.
            eye.x = focus.x - m_skyCameraOffset;
            // While the hero allows vertical movement the eye follows its height, held between 0
            // and kEyeTop. Otherwise the eye keeps its height and is only lifted to 0 if it is not
            // above it, which holds the view still during a monster fight.
            if (m_player->shouldMoveCamera()) {
                eye.y = focus.y - m_player->getContactSize().height / 2.0f - half_screen_height + 100.0f;
                eye.y = std::min(std::max(eye.y, 0.0f), kEyeTop);
            } else if (!(eye.y > 0.0f)) {
                eye.y = 0.0f;
            }
            m_camera->setEyeAndCenter(NodeCamera::Vec3(eye.x, eye.y, NodeCamera::EYE_Z),
                                      NodeCamera::Vec3(eye.x, eye.y, 0.0f));
            data->setScreenZeroPoint(engine::Vec2(playerDistance() - 600.0f, 0.0f));
        }
    }
    if (m_isFollowing && m_focus) {
        if (canGo) {
            const engine::Vec2 hero = m_player->position();
            m_focus->setPosition(hero.x - kFocusBehind, hero.y);
        } else {
            m_isFollowing = false;
        }
    }
}

// Pulls coins near the hero by setting their velocity afresh on each call, and hands them back to
// kinematic movement when the pull ends. Body type changes go through afterStep(), because Box2D
// refuses them while the world is locked.
void RushRun::checkUpdateMagnetArea() {
    if (!m_elementsLayer) return;
    // A coin the magnet lets go of (out of reach, magnet over, hero stopped) stops where it is,
    // kinematic again: one that kept its speed would run ahead of the hero for ever, never taken
    // nor culled.
    auto letGo = [this](b2Body* body) {
        // Only pulled coins are dynamic, so one the magnet has not touched is left as it is.
        if (body->GetType() != b2_dynamicBody) return;
        m_elementsLayer->afterStep([body] {
            body->SetType(b2_kinematicBody);
            body->SetLinearVelocity(b2Vec2(0.0f, 0.0f));
        });
    };
    if (!isCanGo() || !m_player->isAbsorb()) {
        // m_coinsPulled makes the release a single pass: once the pulled coins have been let go,
        // later calls without a magnet return here and do not walk the list.
        if (!m_coinsPulled) return;
        m_coinsPulled = false;
        for (RunwayElementsLayer::Element* coin : m_elementsLayer->elements(Physicalize::ElementKind::Coin))
            if (b2Body* body = coin->getBody()) letGo(body);
        return;
    }
    ZelqData* data = ZelqData::getInstance();
    const engine::Vec2 hero = m_player->position();
    // Vertical aim above the hero's centre, in pixels. In state 6 a listed pet id replaces the
    // water value instead of adding to it: pet 10088 gives 300 in the water as well as on land.
    float aim = data->getIsInWater() ? 60.0f : 0.0f;
    if (m_player->getState() == 6) {
        const int pet = petRecordId();
        if (pet == 10087 || pet == 10089) aim = 200.0f;
        else if (pet == 10088) aim = 300.0f;
        else if (pet == 10094) aim = 400.0f;
    }
    const float scale = m_player->getCurrentVelScale();
    for (RunwayElementsLayer::Element* coin : m_elementsLayer->elements(Physicalize::ElementKind::Coin)) {
        const engine::Vec2 c = coin->position();
        b2Body* body = coin->getBody();
        if (!body) continue;
        // The reach is half a screen behind the hero and half a screen plus 110 px ahead, with
        // both ends excluded. A coin outside it is released at once, even while the magnet is
        // still active.
        if (!(hero.x - half_screen_width < c.x && c.x < hero.x + half_screen_width + 110.0f)) {
            letGo(body);
            continue;
        }
        m_coinsPulled = true;
        m_elementsLayer->afterStep([body] {
            body->SetType(b2_dynamicBody);
            body->SetAwake(true);
        });
        // The speed is nine times the remaining distance, so a coin slows down as it closes in.
        // The target lies 50 px times the velocity scale ahead of the hero: at scale 1, a coin 100
        // px ahead gets (-100 + 50) x 9 = -450 px/s before the conversion to metres.
        const b2Vec2 v((hero.x - c.x + 50.0f * scale) * 9.0f * Physicalize::PIXELS_TO_METERS,
                       (hero.y - c.y + aim) * 9.0f * Physicalize::PIXELS_TO_METERS);
        body->SetLinearVelocity(v);
        if (v.x != 0.0f || v.y != 0.0f) body->SetAwake(true);
        if (engine::Node* n = coin->node()) n->setPosition(coin->position());
    }
}

// ---- spawners ----

void RushRun::onGenerateBarrier(const BarrierInfo& info) {
    if (!m_elementsLayer) return;
    const std::string& kind = info.m_name;
    // These three hanging stones are left out while the hero is held by the chief or is in the sky
    // scene; other barriers are placed regardless.
    const bool hangingStone = kind == "stoneup1" || kind == "stoneup2" || kind == "stoneup3";
    if (hangingStone && m_player && (m_player->m_isHoldVHead || m_player->m_isSkyScene)) return;
    placeBarrier(info, m_elementsLayer, m_world);
}

void RushRun::onGenerateVillager(const VillagerInfo& info) {
    if (!m_elementsLayer) return;
    Villager* villager = new Villager(info.m_name);
    // An unknown kind on a fresh catalogue has no box: nothing to place.
    if (villager->getContactSize().width <= 0.0f || villager->getContactSize().height <= 0.0f) {
        villager->onRemove();
        return;
    }
    villager->beginAt(m_elementsLayer, info.m_position, info.m_speed);
    dropUnplaced(villager);
}

void RushRun::onGenerateRidableAnimal(const RidableAnimalInfo& info) {
    if (!m_elementsLayer) return;
    auto* animal = new RidableAnimal(info);
    animal->beginAt(m_elementsLayer, engine::Vec2(info.m_x, 0.0f), info.m_speed);
}

void RushRun::onGenerateCoin(const CoinInfo& info) {
    if (info.m_name.empty() || !m_elementsLayer) return;
    engine::Vec2 position = info.m_position;
    // The big coin is moved 30 px right and 30 px down from its recorded position; other names are
    // placed exactly where the record says.
    if (info.m_name == "big") position = position + engine::Vec2(30.0f, -30.0f);
    placeCoin(info.m_name, position, m_elementsLayer);
}

void RushRun::onGenerateProp(const PropInfo& info) {
    if (info.m_name.empty() || !m_elementsLayer) return;
    // A dash prop is not offered while the chief is on the runway; the record is simply dropped.
    if (info.m_name == "dash" && ZelqData::getInstance()->getIsVHeadAppear()) return;
    placeProp(info.m_name, info.m_position, m_elementsLayer);
}

// Water obstacles arrive with their actor; until then their records are dropped.
void RushRun::onGenerateWBarrier(const BarrierToWaterInfo& info) {
    if (!m_elementsLayer) return;
    auto* obstacle = new BarrierToWater(info.m_type);
    obstacle->beginAt(m_elementsLayer, info.m_position, info.m_speed);
}

void RushRun::onGenerateVHead(const float& x) { placeVHead(x, engine::Random::range(0, 1)); }

void RushRun::placeVHead(float x, int variant) {
    if (!m_elementsLayer) return;
    auto* chief = new VillagerHead(variant);
    chief->beginAt(m_elementsLayer, engine::Vec2(x, 0.0f));
    if (!chief->getLayer()) {
        dropUnplaced(chief);
        return;
    }
    // The pointer is stored only after the layer took the chief. The closure compares before
    // clearing, so the late removal of an earlier chief cannot wipe the pointer to a newer one.
    m_villageHead = chief;
    keepElement(chief, [this, chief]() {
        if (m_villageHead == chief) m_villageHead = nullptr;
    });
}

void RushRun::onGeneratePet(const PetInfo& info, bool catchable) {
    // Cleared before anything can fail, because commandPetSkillBegin() reads a null m_pet as "no
    // pet was placed".
    m_pet = nullptr;
    if (!m_elementsLayer) return;
    Pet* pet = new Pet(info);
    pet->setIsCatchPet(catchable);
    pet->beginAt(m_elementsLayer, engine::Vec2(info.m_x, 0.0f), info.m_speed);
    if (!pet->getLayer()) {
        dropUnplaced(pet);
        return;
    }
    m_pet = pet;
    // Only a catchable pet joins m_catchPets, the list manageCatchPet() walks. The closure below
    // takes it out again, so the list holds no freed pet.
    if (catchable) {
        m_pigFlyBusy = false;
        m_catchPets.push_back(pet);
    }
    keepElement(pet, [this, pet]() {
        if (m_pet == pet) m_pet = nullptr;
        m_catchPets.remove(pet);
    });
    // The pet is drawn one level behind the hero, and the companion in onGenerateFollowPet() two
    // levels, so the skill pet passes in front of the companion.
    if (m_player && m_player->node() && pet->node())
        pet->node()->setLocalZOrder(m_player->node()->getLocalZOrder() - 1);
}

void RushRun::onGenerateFollowPet(const PetInfo& info) {
    if (!m_elementsLayer) return;
    // One companion a run: a rebuild (back from the water or the sky) replaces the one running.
    if (FollowPet* old = m_followPet) {
        // The old companion is only marked here and is freed later by the layer's walk. By then
        // m_followPet may name the new one, which is why the removal closure compares before it
        // clears.
        m_followPet = nullptr;
        old->remove();
    }
    FollowPet* pet = new FollowPet(info);
    pet->beginAt(m_elementsLayer, engine::Vec2(info.m_x, 0.0f), info.m_speed);
    if (!pet->getLayer()) {
        dropUnplaced(pet);
        return;
    }
    m_followPet = pet;
    keepElement(pet, [this, pet]() {
        if (m_followPet == pet) m_followPet = nullptr;
    });
    if (m_player && m_player->node() && pet->node())
        pet->node()->setLocalZOrder(m_player->node()->getLocalZOrder() - 2);
}

void RushRun::buildFollowPet() {
    // The companion starts 150 px behind the hero at the hero's current speed. The skill button is
    // switched on even when there is no hero to follow.
    if (m_player) {
        PetInfo info;
        info.m_name = petRecordArt();
        info.m_speed = m_player->getCurrentVel();
        info.m_x = playerDistance() - 150.0f;
        onGenerateFollowPet(info);
    }
    hudSetPetSkillBtn(m_scene, true);
}

void RushRun::onGenerateMonster(const engine::Vec2& position, int level) {
    if (!m_elementsLayer || !m_player) return;
    // Stops the camera's vertical following for the fight; catchVHHandler() is the place here that
    // switches it back on.
    m_player->setShouldMoveCamera(false);
    auto* monster = new Monster(level);
    monster->beginAt(m_elementsLayer, position, m_player);
    if (!monster->getLayer()) {
        dropUnplaced(monster);
        return;
    }
    m_monsters.push_back(monster);
    keepElement(monster, [this, monster]() { m_monsters.remove(monster); });
}

// The argument is not used: both distances are measured from the hero's position at the time of
// the call. The kinds "water" and "boss" bring the chief instead of a prop, and only if he is not
// there yet; an empty kind places nothing.
void RushRun::onGenerateTaskPro(const float& x) {
    (void)x;
    if (!m_player) return;
    ZelqData* data = ZelqData::getInstance();
    const int id = data->getTaskId();
    const std::string kind = TaskModel(id).getPropInfoKindbyTaskId(id);
    if (kind.empty()) return;
    if (kind == "water" || kind == "boss") {
        if (!data->getIsVHeadAppear()) onGenerateVHead(playerDistance() + 1080.0f);
        return;
    }
    if (m_elementsLayer) placeProp(kind, engine::Vec2(playerDistance() + 1280.0f, 450.0f), m_elementsLayer);
}

void RushRun::generateCatchPetBarrier() {
    ZelqData* data = ZelqData::getInstance();
    if (!data->getIsCatchPet()) return;
    const int stage = data->getCurrentStage();
    BarrierInfo info;
    info.m_name = stage == 0 ? "back_yangtuo" : (stage == 1 ? "back_qiuyu" : "back_pig");
    const int n = engine::Random::range(1, 3);
    // The barrier lands at least 1080 px ahead with up to 99 px of random spread. A larger variant
    // count pushes it further out: 2 adds 120 px and 3 adds 180 px, while 1 adds nothing.
    float x = playerDistance() + 1080.0f + static_cast<float>(engine::Random::range(0, 99));
    if (n > 1) x += 60.0f * static_cast<float>(n);
    info.m_position = engine::Vec2(x, 0.0f);
    info.m_variantCount = n;
    onGenerateBarrier(info);
}

void RushRun::generateDevil() {
    if (m_followPet) m_followPet->doDevilSkill();
    m_isDevil = false;
}

void RushRun::teleportationhandler() {}

void RushRun::genEggs() {}

// ---- run events ----

void RushRun::updateVHeadAndPlayer() {
    if (ZelqData::getInstance()->getIsVHeadAppear() && m_player && m_villageHead) {
        const float ahead = m_villageHead->position().x - m_player->position().x;
        if (ahead > 0.0f && ahead < 200.0f) m_player->outskirtVHead();
    }
    if (m_player && m_player->getState() == kStateSkyFight && m_player->m_isSkyScene) dealSkyScene();
    addWaterBlow();
    checkVillagerEmotion();
}

// Counts calls, not seconds. The first monster is due on the 40th call and later ones on the 180th
// since the timer was last zeroed. Ten kills end the fight, and a wave count of -1 keeps the waves
// switched off.
void RushRun::dealSkyScene() {
    if (m_killCount >= 10) {
        if (m_player) m_player->showBossResult(true);
        m_waveTimer = 0;
        m_waveCount = 0;
        return;
    }
    if (m_waveCount == -1) return;
    ++m_waveTimer;
    const bool due = m_waveTimer > 179 || (m_waveTimer > 39 && m_waveCount == 0);
    if (!due) return;
    // The timer restarts even when the checks below refuse the monster, so a refused wave waits a
    // full interval again. No monster is added while three are alive or after ten have been sent.
    m_waveTimer = 0;
    if (!isCanGo() || m_monsters.size() > 2 || m_waveCount > 9) return;
    const int stage = ZelqData::getInstance()->getCurrentStage();
    if (stage < 0 || stage > 2) return;
    ++m_waveCount;
    const engine::Vec2 hero = m_player->position();
    // The level falls as the stage rises: stage 0 sends level 3, stage 1 level 2 and stage 2 level
    // 1.
    onGenerateMonster(engine::Vec2(hero.x + screen_width * 0.5f, hero.y + half_screen_height), 3 - stage);
}

void RushRun::checkThunderHit(const engine::Vec2& touch) {
    for (Monster* monster : m_monsters) {
        if (!monster->hit(touch)) continue;
        if (m_player) m_player->playVillageHeadAttack();
        if (m_scene && m_scene->m_roomUiLayer && m_scene->m_roomUiLayer->getThunder())
            m_scene->m_roomUiLayer->getThunder()->show(touch);
        monster->onDie();
        // Removing the monster invalidates the loop's iterator, so the function must return
        // without another turn. One touch therefore strikes at most one monster, and the closure
        // registered for it finds nothing left to remove later.
        m_monsters.remove(monster);
        // Starting from 120 instead of 0 brings the next wave 60 calls after a kill, provided a
        // wave has already been sent.
        m_waveTimer = 120;
        // The bar is updated before the kill is counted, so the first kill shows 9 and the tenth
        // shows 0.
        if (m_scene && m_scene->m_roomUiLayer) m_scene->m_roomUiLayer->updateBossHp(9 - m_killCount);
        ++m_killCount;
        return;
    }
}

void RushRun::removeAllMonster() {
    // remove() only marks a monster and the layer frees it later, so the pointers stay valid
    // throughout this loop and the list can be emptied straight after.
    for (Monster* monster : m_monsters) monster->remove();
    m_monsters.clear();
}

void RushRun::reviviHandler(engine::Ref* sender) {
    (void)sender;
    if (!isCanGo() || !m_focus) return;
    const engine::Vec2 hero = m_player->position();
    // The target is fixed at the hero's position when the move begins, so it does not track the
    // hero during the half second. It lies 430 px beyond the usual trailing point, which is 130 px
    // ahead of where the hero stood. Following and the hero's normal speed scale return only when
    // the move ends.
    m_focus->move(0.5f, engine::Vec2(hero.x - kFocusBehind + 430.0f, hero.y), [this]() {
        if (m_player) m_player->restoreVelScale();
        m_isFollowing = true;
    });
}

void RushRun::catchVHHandler(engine::Ref* sender) {
    (void)sender;
    if (!isCanGo() || !m_focus) return;
    const engine::Vec2 hero = m_player->position();
    // The same hand-over as after a revival, but with no travel time: the focus goes straight to
    // its trailing point, and vertical camera movement is allowed again.
    m_focus->move(0.0f, engine::Vec2(hero.x - kFocusBehind, hero.y), [this]() {
        if (m_player) m_player->setShouldMoveCamera(true);
        m_isFollowing = true;
    });
}

// Nothing posts "41001".
void RushRun::gameOver(engine::Ref* sender) { (void)sender; }

// Places a spray 500 px ahead of the hero for every 600 px run: with two placed, the next is due
// once the hero passes 1800 px. At most one is added per call. Leaving the water removes them all
// and restarts the count.
void RushRun::addWaterBlow() {
    ZelqData* data = ZelqData::getInstance();
    if (data->getCurrentSceneName() != "water") {
        m_qi = 0;
        for (engine::ParticleSystem* spray : m_waterParticles) {
            spray->removeFromParentAndCleanup(true);
            spray->release();
        }
        m_waterParticles.clear();
        return;
    }
    const float hero = playerDistance();
    if (hero > static_cast<float>(m_qi + 1) * 600.0f && m_elementsLayer && m_elementsLayer->node()) {
        static const char* const kSprays[] = {"particle/sceneblow1.plist", "particle/sceneblow2.plist",
                                              "particle/sceneblow3.plist"};
        engine::ParticleSystem* spray = engine::ParticleSystem::create(kSprays[engine::Random::range(0, 2)]);
        // The list holds its own reference, so a spray stays valid even if the layer's node drops
        // it first. Every path that takes one off the list must release it.
        spray->retain();
        spray->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        spray->setPosition(engine::Vec2(hero + 500.0f, -10.0f));
        m_elementsLayer->node()->addChild(spray);
        m_waterParticles.push_back(spray);
        ++m_qi;
    }
    for (auto it = m_waterParticles.begin(); it != m_waterParticles.end(); ++it) {
        // A spray stays until it is more than 1024 px behind the hero. Erasing invalidates `it`,
        // so the loop has to end right after the first removal.
        if ((*it)->getPosition().x >= hero - 1024.0f) continue;
        (*it)->removeFromParentAndCleanup(true);
        (*it)->release();
        m_waterParticles.erase(it);
        break;  // at most one a frame
    }
}

// Clears the stage for the catch-pet event: the skill button goes off and the hero gets off any
// pet or animal before the wild pet appears. With a HUD the pet comes from the tip's callback;
// without one it is generated at once.
void RushRun::showCatchPetTips() {
    m_hasCatchPet = false;
    hudSetPetSkillBtn(m_scene, false);
    if (m_player && m_player->getState() == Player::PetSkill) {
        m_player->ridePetOver();
        m_player->endPetSkill();
        m_player->releasePet();
    } else if (m_player && m_player->isRidingAnimal()) {
        m_player->releaseAnimal();
    }
    ZelqData::getInstance()->showUITips("ui_gonggong_qianfangchuxian.png", ZelqData::TIP_BARE_PICTURE);
    engine::Node* hud = hudNode(m_scene);
    if (hud) {
        ZelqGameTipsManager::getInstance()->createZelqTips(9, "", hud, this, &RushRun::generatePet);
    } else {
        generatePet();
    }
}

void RushRun::generatePet() {
    ZelqData* data = ZelqData::getInstance();
    data->setIsCatchPet(true);
    // Serves both as the number of villagers placed below and as the countdown in
    // destroyCatchPet(), so the two have to stay equal.
    m_catchVillagerCount = engine::Random::range(2, 3);
    data->setCatchPetResult(0);
    m_catchPetName = "shuangtoulong";
    data->setCatchPetId(9);
    PetInfo info;
    info.m_name = m_catchPetName;
    info.m_speed = 150.0f;
    info.m_x = playerDistance() + 1180.0f + static_cast<float>(engine::Random::range(0, 99));
    m_catchPetX = info.m_x;
    onGeneratePet(info, true);
    static const char* const kKinds[] = {"oldWoman", "oldMan", "girlChild", "boy", "man", "girl"};
    // The villagers start at least 400 px ahead of the pet and get speeds from 111 to 130 against
    // its 150, so the pet gains on them.
    for (int i = 0; i < m_catchVillagerCount; ++i) {
        VillagerInfo villager;
        villager.m_name = kKinds[engine::Random::range(0, 5)];
        villager.m_position = engine::Vec2(m_catchPetX + 400.0f + static_cast<float>(engine::Random::range(0, 199)), 0.0f);
        villager.m_speed = 130.0f - static_cast<float>(engine::Random::range(0, 19));
        onGenerateVillager(villager);
    }
}

// Throws five pigs, with i running 0, -40, -80, -120, -160. They start 1380 to 1700 px ahead of
// the hero, 80 px apart. The further a pig starts, the harder it is thrown left and the less
// upward: the first gets about -150 and 200 before the random part, the last -310 and 40.
void RushRun::catchPetPigFly() {
    if (!m_elementsLayer) return;
    for (int i = 0; i >= -160; i -= 40) {
        RidableAnimalInfo info;
        info.m_name = "pig";
        auto* pig = new RidableAnimal(info);
        pig->beginAt(m_elementsLayer, engine::Vec2(playerDistance() + 1380.0f - 2.0f * i, 500.0f), 0.0f);
        if (ArmaturePlayer* armature = pig->getArmature()) armature->setScaleX(-1.0f);
        const float r1 = static_cast<float>(engine::Random::range(0, 49));
        const float r2 = static_cast<float>(engine::Random::range(0, 49));
        const b2Vec2 impulse(static_cast<float>(i) - r1 - 150.0f, r2 + static_cast<float>(i) + 200.0f);
        // Placed from inside the step the body only exists after it: the throw waits with it.
        engine::WeakRef<RidableAnimal> weak(pig);
        m_elementsLayer->afterStep([weak, impulse]() {
            RidableAnimal* a = weak.get();
            b2Body* body = a ? a->getBody() : nullptr;
            if (!body) return;
            body->SetGravityScale(1.0f);
            if (body->GetType() != b2_dynamicBody) return;
            body->SetAwake(true);
            body->ApplyLinearImpulse(impulse, body->GetWorldCenter(), true);
        });
    }
}

// The argument is ignored. Only pets still in the Free state change over, so repeated calls do not
// restart a pet that has already changed.
void RushRun::manageCatchPet(bool) {
    for (Pet* pet : m_catchPets) {
        if (pet->getState() != Pet::Free) continue;
        pet->changeToCatchPet();
        m_hasCatchPet = true;
    }
}

void RushRun::checkVillagerEmotion() {
    if (!m_elementsLayer || !m_player || !ZelqData::getInstance()->getIsCatchPet()) return;
    if (m_player->getState() == Player::CatchPet) return;
    for (RunwayElementsLayer::Element* e : m_elementsLayer->elements(Physicalize::ElementKind::Villager)) {
        if (auto* villager = dynamic_cast<Villager*>(e)) villager->addEmotion();
    }
}

void RushRun::destroyCatchPet(engine::Ref* sender) {
    (void)sender;
    // A message that arrives when no villagers are left to count is ignored, so the countdown
    // cannot go below zero.
    if (m_catchVillagerCount == 0) return;
    --m_catchVillagerCount;
    if (m_catchVillagerCount == 0) {
        // With the last villager gone and no pet changed over by manageCatchPet(), the event ends
        // here: distance counting and the skill button come back. When a pet was changed over, the
        // event flag and the button are left as they are.
        if (!m_hasCatchPet) {
            m_isUpdateDis = true;
            ZelqData::getInstance()->setIsCatchPet(false);
            hudSetPetSkillBtn(m_scene, true);
        }
        // Only forgets the pointers; the pets themselves stay on the layer, which frees them.
        m_catchPets.clear();
        m_hasCatchPet = false;
    }
}

void RushRun::removeResource() {
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    ZelqData* data = ZelqData::getInstance();
    auto dropArmatures = [armatures](std::initializer_list<const char*> files) {
        for (const char* file : files) armatures->removeArmatureFileInfo(file);
    };
    auto dropSheets = [frames](std::initializer_list<const char*> sheets) {
        for (const char* sheet : sheets) frames->removeSpriteFramesFromFile(sheet);
    };

    dropArmatures({"role/old_man/old_man.xml", "role/old_woman/old_woman.xml", "role/pet/pig/pig.xml",
                   "role/child/baby.xml", "role/boy/boy.xml", "role/girl/girl.xml", "role/manB/manB.xml",
                   "role/cunzhang/cunzhang.xml", "role/boss/boss.xml", "role/bossStart/bossStart.xml",
                   "role/fish/fish.xml", "role/barrier/back_pig.xml", "role/barrier/boy_girl.xml",
                   "role/barrier/langan_ai.xml", "role/barrier/langan_gao.xml", "role/biaoqing/biaoqing.xml",
                   "role/pet/wugui/wuguitexiao.xml"});

    const int role = data->getCurrentRole();
    // Role numbers start at 0 but the folders start at 1: role 0 uses player_1.
    armatures->removeArmatureFileInfo("role/man/player_" + std::to_string(role + 1) + "/man.xml");
    switch (role) {
        case 0: dropArmatures({"role/pet/pig/pig_child.xml"}); break;
        case 1: dropArmatures({"role/pet/pig/pig_lao.xml", "role/pet/yangtuo/yangtuo_lao.xml"}); break;
        case 2: dropArmatures({"role/pet/pig/pig_girl.xml", "role/pet/yangtuo/yangtuo_girl.xml"}); break;
        case 3:
            dropArmatures({"role/pet/pig/pig_nan.xml", "role/pet/yangtuo/yangtuo_nan.xml", "role/pet/qiuyu/qiuyu_nan.xml"});
            break;
        case 4:
            dropArmatures({"role/pet/pig/pig_nv.xml", "role/pet/yangtuo/yangtuo_nv.xml", "role/pet/qiuyu/qiuyu_nv.xml",
                           "role/pet/tiaodan/lvqiu_nv.xml"});
            break;
        default: break;
    }

    dropArmatures({"role/pet/yangtuo/yangtuo.xml", "role/barrier/back_yangtuo.xml",
                   "role/barrier/boy_girl_yangtuo.xml", "role/pet/qiuyu/qiuyu.xml", "role/barrier/back_qiuyu.xml",
                   "role/barrier/boy_girl_qiuyu.xml", "role/barrier/dici_ai.xml", "role/barrier/dici_gao.xml",
                   "role/barrier/daoci.xml", "role/pet/bianfu/bianfu.xml", "role/pet/tiaodan/lvqiu.xml",
                   "role/barrier/jingji_ai.xml", "role/barrier/jingji_gao.xml", "role/barrier/mogu.xml",
                   "role/barrier/ciwei.xml", "role/barrier/shikuai.xml", "role/barrier/jushi.xml"});

    const int stage = data->getCurrentStage();
    // Stage 3 uses pet 1 whatever the player has chosen. Pet 4 is dropped in every case, because
    // changePetData() switches to it for the water scene.
    const int pet = stage == 3 ? 1 : data->getCurrentPet();
    PetModel model(pet);
    if (stage != 3 && pet != 1) armatures->removeArmatureFileInfo(model.getRideAnimationRes(pet, role) + ".xml");
    armatures->removeArmatureFileInfo(model.getRideAnimationRes(4, role) + ".xml");
    armatures->removeArmatureFileInfo(model.getAnimationPath(pet, true) + ".xml");
    armatures->removeArmatureFileInfo(model.getAnimationPath(4, true) + ".xml");

    dropSheets({"role/jellyfish/jellyfish.plist", "role/man/run_effects/dust.plist", "paoku/smallcoin.plist",
                "texiao/spout.plist", "texiao/wudi.plist", "texiao/xijinbi.plist", "texiao/pigDust.plist",
                "texiao/attackbyarrow.plist", "texiao/eddy.plist", "texiao/proploop.plist",
                "texiao/prop_diffuse.plist", "texiao/chongci.plist", "dialog/newrecord.plist",
                "texiao/petSkillsEff.plist", "background/waterscene/watercover.plist", "texiao/finish_task.plist",
                "texiao/role_skill.plist", "background/sky/sky_public_cloud.plist",
                "background/stage3/land/cloud.plist", "background/stage3/land/cloud2.plist",
                "background/stage1/water/stage1_water_bglayer.plist",
                "background/stage1/water/stage1_water_flowerfarlayer.plist",
                "background/stage1/water/stage1_water_flowermidlayer.plist",
                "background/stage1/water/stage1_water_flowernearlayer.plist"});
    switch (stage) {
        case 0:
            dropSheets({"background/stage1/land/stage1_land_bg2.plist", "background/stage1/land/stage1_land_bg3.plist",
                        "background/stage1/land/stage1_flowerlayer.plist",
                        "background/stage1/land/stage1_islandlayer.plist"});
            break;
        case 1:
            dropSheets({"background/stage2/land/jinjing_1.plist", "background/stage2/land/runway.plist",
                        "background/stage2/land/zhongjing3_1.plist", "background/stage2/land/zhongjing3_2.plist",
                        "background/stage2/land/zhongjing3_3.plist", "background/stage2/land/zhongjing4_1.plist",
                        "background/stage2/land/zhongjing4_2.plist", "background/stage2/land/zhongjing4_3.plist"});
            break;
        // Stages 2 and 3 share the stage3 background sheets, so both drop the same set.
        case 2:
        case 3:
            dropSheets({"background/stage3/land/bg_1.plist", "background/stage3/land/bg_2.plist",
                        "background/stage3/land/bg_3_1.plist", "background/stage3/land/bg_3_2.plist",
                        "background/stage3/land/bg_4_1.plist", "background/stage3/land/bg_4_2.plist",
                        "background/stage3/land/runway.plist", "background/stage3/land/foresttree_1.plist",
                        "background/stage3/land/foresttree_2.plist", "background/stage3/land/foresttree_3.plist",
                        "background/stage3/water/water_bg1.plist", "background/stage3/water/water_bg2.plist"});
            break;
        default: break;
    }
    data->clearPetIds();
    m_resourcesRemoved = true;
}
