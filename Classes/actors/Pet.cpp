/*
 * Runs a pet through its free, ridden and released states. The hero's calls mostly just set
 * m_state; handleEvent, polled at the end of each update, then does the body work that the state
 * asks for. While m_isBodyTaken is set, m_body points at the hero's body and only m_fixture on it
 * belongs to the pet, so code that destroys a body has to check this first. Movement ends come in
 * through playCallBack or playOrEnd, and onMovementEnd matches them against the stored names and
 * reports to the hero.
 */
#include "actors/Pet.h"

#include <algorithm>

#include "Base/ArmatureEventData.h"
#include "Base/ZelqData.h"
#include "actors/Collisions.h"
#include "actors/PetAnimationData.h"
#include "actors/PetData.h"
#include "actors/Player.h"
#include "engine/actions/ActionInstant.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Node.h"
#include "run/RunwayElementsLayer.h"

namespace {

// The display node is drawn over the runway while an effect plays.
constexpr int kEffectZ = 1001;
constexpr int kRideRunPriority = 5;

// A null name tells initArmature to build no effect armature.
struct EffectArt {
    const char* name;
    engine::Vec2 offset;
};

// The effect armature of a kind and its offset at creation; the tiger has none.
EffectArt effectArtFor(int kind) {
    switch (kind) {
        case Pet::LONG: return {"longtexiao", engine::Vec2(-420.0f, 507.0f)};
        case Pet::APE: return {"xingxingtexiao", engine::Vec2(-420.0f, 400.0f)};
        case Pet::TORTOISE: return {"wuguitexiao", engine::Vec2(-505.0f, -200.0f)};
        case Pet::MAONIU: return {"Yak_effect", engine::Vec2()};
        case Pet::PIAOCHONG: return {"Ladybug_run_effect", engine::Vec2()};
        case Pet::DUJIAOSHOU: return {"Unicorn_effect", engine::Vec2()};
        case Pet::GUANGYISHI: return {"guangyishi_texiao", engine::Vec2()};
        case Pet::SHUANGTOULONG: return {"shuangtoulong_texiao", engine::Vec2()};
        case Pet::XUNMENGLONG: return {"Dinosaur_effect", engine::Vec2()};
        default: return {nullptr, engine::Vec2()};
    }
}

}  // namespace

Pet::Pet(const PetInfo& info) {
    PetData* catalogue = PetData::getInstance();
    const PetData::BuildInfo build = catalogue->retrieveBuildInfo(info.m_name);
    m_isCatchPet = build.m_catchable;
    m_petKindId = build.m_petKindId;
    m_type = build.m_type;
    m_contactSize = build.m_contactSize;
    m_node = engine::Node::create();
    m_node->retain();
    // Returns the names for the row that retrieveBuildInfo found last, so the lookup above has to
    // come first.
    m_animationData = catalogue->getPetAnimationData();
    if (m_animationData) m_animationData->retain();
    // Needs the kind id, the node and the animation data set above, because it picks the art by
    // kind and hangs the armatures on the node.
    initArmature(build.m_artName);
}

Pet::~Pet() {
    if (m_isCatchPet) engine::NotificationCenter::getInstance()->postNotification("PET_CATCH_DESTROY", nullptr);
    if (Player* hero = m_player.get()) {
        hero->petGone(this);
    } else if (m_isBodyTaken) {
        // The hero went first, and his body with him (our fixture included).
        m_isBodyTaken = false;
        // Both pointers are dead by now. With the flag cleared as well, giveBackHeroBody below
        // returns at once instead of touching them.
        m_fixture = nullptr;
        m_body = nullptr;
    }
    m_player.reset();
    // The hero's body is the hero's: only our fixture goes, and the element base must not
    // destroy the body.
    giveBackHeroBody(false);
    for (ArmaturePlayer** armature : {&m_effectArmature, &m_rideArmature}) {
        if (!*armature) continue;
        (*armature)->release();
        *armature = nullptr;
    }
    releaseNode(m_node);
    if (m_animationData) {
        m_animationData->release();
        m_animationData = nullptr;
    }
}

engine::Node* Pet::node() { return m_node; }

void Pet::initArmature(const std::string& name) {
    Korvel::initArmature(name);
    auto callback = [this](engine::Ref* ref) { playCallBack(ref); };
    if (m_armature && m_animationData) {
        m_armature->setIdleStr(m_animationData->m_idleB);
        m_armature->setRunStr(m_animationData->m_run);
    }
    if (m_armature) {
        if (m_node) m_node->addChild(m_armature);
        m_armature->run(1);
    }
    const EffectArt effect = effectArtFor(m_petKindId);
    if (effect.name) {
        m_effectArmature = ArmaturePlayer::create(effect.name, callback);
        if (m_effectArmature) {
            m_effectArmature->retain();
            m_effectArmature->setVisible(false);
            if (m_node) m_node->addChild(m_effectArmature);
            m_effectOffset = effect.offset;
            // LONG, APE and TORTOISE keep the offset from the table; the other kinds with an
            // effect get theirs replaced here according to state and catch flag.
            changeTexiaoPosition();
            if (m_animationData) m_effectArmature->CustomPlayer(m_animationData->m_rideRun, 1);
        }
    }
    if (m_petKindId != TIGER) {
        // The hero's role is read once, here, so the riding armature keeps the look of the role
        // that was current when the pet was built. The head art is looked up again on each
        // playRide.
        m_rideArmature = ArmaturePlayer::create(getRideStr(), callback);
        if (m_rideArmature) {
            m_rideArmature->retain();
            m_rideArmature->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
            m_rideArmature->setPosition(engine::Vec2());
            m_rideArmature->setVisible(false);
            if (m_node) m_node->addChild(m_rideArmature);
        }
    }
}

void Pet::setIsCatchPet(bool catchable) {
    m_isCatchPet = catchable;
    // Some effect offsets depend on the flag. Set it before beginAt, which also reads it to choose
    // the start height.
    changeTexiaoPosition();
}

void Pet::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float speed) {
    engine::Vec2 p = position;
    if (m_isCatchPet && m_petKindId == LONG) p.y = 150.0f;
    if (m_isCatchPet && m_petKindId == SHUANGTOULONG) p.y = 200.0f;
    Korvel::beginAt(layer, p, speed);
}

b2Body* Pet::physicalize(b2World& world, const engine::Vec2& position, float speed) {
    // Kept for makeOwnBody, which cannot build a new body after a ride without it.
    m_world = &world;
    // A height of 0 means standing on the ground: the centre goes half the contact height up, so a
    // tiger 130 px high gets y = 65.
    float y = position.y == 0.0f ? m_contactSize.height / 2.0f : position.y;
    const bool floating = m_petKindId == PIAOCHONG;
    // This kind ignores the height passed in: 230 / 2 + 250 puts its centre at 365 px, and without
    // gravity it stays in the air.
    if (floating) y = m_contactSize.height / 2.0f + 250.0f;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(position.x * PIXELS_TO_METERS, y * PIXELS_TO_METERS);
    def.linearVelocity.Set(speed * PIXELS_TO_METERS, 0.0f);
    if (floating) def.gravityScale = 0.0f;
    b2Body* body = world.CreateBody(&def);
    addOwnBox(body);
    return body;
}

// ---- per frame ----

engine::Vec2 Pet::armatureOffset() const {
    const bool ridden = m_state == Ridden;
    switch (m_petKindId) {
        case TIGER: return ridden ? engine::Vec2(0.0f, -125.0f) : engine::Vec2(0.0f, -60.0f);
        // LONG and SHUANGTOULONG shift only when a catchable one is ridden; an ordinary one is
        // drawn the same way before and during the ride.
        case LONG: return m_isCatchPet && ridden ? engine::Vec2(-240.0f, -20.0f) : engine::Vec2(-240.0f, 0.0f);
        case TORTOISE: return engine::Vec2(-320.0f, -250.0f);
        case MAONIU: return ridden ? engine::Vec2(-440.0f, 0.0f) : engine::Vec2(-440.0f, -190.0f);
        case PIAOCHONG: return engine::Vec2(0.0f, -50.0f);
        case DUJIAOSHOU: return ridden ? engine::Vec2(-51.0f, 0.0f) : engine::Vec2(-51.0f, -185.0f);
        case GUANGYISHI: return ridden ? engine::Vec2(-440.0f, -27.0f) : engine::Vec2(-440.0f, -141.0f);
        case SHUANGTOULONG:
            return m_isCatchPet && ridden ? engine::Vec2(-360.0f, -100.0f) : engine::Vec2(-360.0f, 0.0f);
        case XUNMENGLONG: return ridden ? engine::Vec2(-80.0f, -20.0f) : engine::Vec2(-80.0f, -196.0f);
        default: return engine::Vec2();  // the ape
    }
}

void Pet::changeTexiaoPosition() {
    const bool ridden = m_state == Ridden;
    // Waiting is a catchable pet that nobody rides. A waiting MAONIU has its effect at y = 27;
    // ridden, or not catchable, at y = 167. Call this again after each change of m_state or
    // m_isCatchPet, since update only reads the stored offset.
    const bool waiting = m_isCatchPet && !ridden;
    switch (m_petKindId) {
        case MAONIU: m_effectOffset = waiting ? engine::Vec2(-600.0f, 27.0f) : engine::Vec2(-600.0f, 167.0f); break;
        case PIAOCHONG:
            m_effectOffset = waiting ? engine::Vec2(-325.0f, 327.0f) : engine::Vec2(-325.0f, 659.0f);
            break;
        case DUJIAOSHOU: m_effectOffset = ridden ? engine::Vec2(-490.0f, 217.0f) : engine::Vec2(-490.0f, 46.0f); break;
        case GUANGYISHI: m_effectOffset = ridden ? engine::Vec2(-490.0f, 147.0f) : engine::Vec2(-555.0f, 17.0f); break;
        case SHUANGTOULONG:
            m_effectOffset = ridden ? engine::Vec2(-350.0f, 500.0f) : engine::Vec2(275.0f, 653.0f);
            break;
        case XUNMENGLONG: m_effectOffset = ridden ? engine::Vec2(-640.0f, 167.0f) : engine::Vec2(-640.0f, 0.0f); break;
        default: break;
    }
}

void Pet::update(float dt) {
    updateRun(dt);
    const engine::Vec2 p = position();
    // A catchable pet without a rider is placed by the base class, so the unridden values in
    // armatureOffset matter here only for pets that are not catchable.
    if (m_isCatchPet && m_state != Ridden) {
        setArmaturePosition(p, 0.0f);
    } else {
        const engine::Vec2 at = p + armatureOffset();
        if (m_armature) m_armature->setPosition(at);
        if (m_rideArmature) m_rideArmature->setPosition(at);
    }
    if (m_effectArmature) m_effectArmature->setPosition(p + m_effectOffset);
    handleEvent();
}

void Pet::handleEvent() {
    if (m_state == Ridden) {
        // Tried again each frame until the swap has happened, so a hero who has no body yet only
        // delays it.
        if (!m_isBodyTaken) takeHeroBody();
    } else if ((m_state == Released || m_state == CatchReleased) && m_isBodyTaken) {
        giveBackHeroBody(true);
        if (b2Body* body = getBody()) {
            if (m_petKindId == LONG || m_petKindId == PIAOCHONG || m_petKindId == SHUANGTOULONG) {
                body->SetGravityScale(0.0f);
                // A small push upwards, with gravity off so that it lasts. A LONG of 118 x 150 px
                // weighs about 17.3 kg at 32 px per metre, so the push adds roughly 0.6 m/s.
                body->ApplyLinearImpulse(b2Vec2(0.0f, 10.0f), body->GetWorldCenter(), true);
            } else if (m_petKindId == TORTOISE) {
                body->SetGravityScale(0.0f);
                Korvel::setVelScale(0.0f, false);
            }
        }
        changeTexiaoPosition();
    } else if (m_state == Catchable) {
        // bindRelease moves the state on to CatchReleased or Released, so this branch runs once
        // per changeToCatchPet.
        bindRelease();
    }
}

// The hero's body carries us while ridden: our own body goes and a hero-category fixture of
// half our size joins the hero's box.
void Pet::takeHeroBody() {
    if (!m_player.get() || !m_player.get()->getBody()) return;
    b2Body* heroBody = m_player.get()->getBody();
    RunwayElementsLayer* layer = getLayer();
    auto swap = [this, heroBody]() {
        // The swap may run later than it was queued, and may be queued more than once. It does
        // nothing if an earlier one has finished or if the hero has gone or changed bodies.
        if (m_isBodyTaken || !m_player.get() || m_player.get()->getBody() != heroBody) return;
        if (m_body && m_body != heroBody) {
            // Box2D reports ended contacts from inside DestroyBody, so the link to this pet is cut
            // before that call.
            Physicalize::setBodyOwner(m_body, nullptr);
            m_body->GetWorld()->DestroyBody(m_body);
        }
        m_body = heroBody;
        m_isBodyTaken = true;
        const float w = m_contactSize.width;
        const float h = m_contactSize.height;
        const float heroH = m_player.get()->getContactSize().height;
        // Centre of the pet's box in pixels from the origin of the hero's body. For a TORTOISE of
        // 140 x 121 it is (30 - 70, 60.5) = (-40, 60.5); kinds not listed sit centred at half
        // their height.
        engine::Vec2 c(0.0f, h / 2.0f);
        switch (m_petKindId) {
            case TIGER: c = engine::Vec2(0.0f, h / 2.0f - heroH / 2.0f); break;
            case LONG: c = engine::Vec2(120.0f, h + 140.0f); break;
            case APE: c = engine::Vec2(40.0f, h + 10.0f); break;
            case TORTOISE: c = engine::Vec2(30.0f - w / 2.0f, h / 2.0f); break;
            case MAONIU: c = engine::Vec2(40.0f, h / 2.0f); break;
            case PIAOCHONG: c = engine::Vec2(82.0f, h / 2.0f + 186.0f); break;
            case GUANGYISHI: c = engine::Vec2(0.0f, h / 2.0f + 20.0f); break;
            case SHUANGTOULONG: c = engine::Vec2(130.0f, h / 2.0f + 300.0f); break;
            default: break;
        }
        b2PolygonShape box;
        // SetAsBox takes half extents, so a quarter of each side gives a box of half the size: a
        // tiger of 250 x 130 px gets 125 x 65. The minimum of 1 keeps an empty contact size from
        // making a flat polygon.
        box.SetAsBox(std::max(w, 1.0f) / 4.0f * PIXELS_TO_METERS, std::max(h, 1.0f) / 4.0f * PIXELS_TO_METERS,
                     b2Vec2(c.x * PIXELS_TO_METERS, c.y * PIXELS_TO_METERS), 0.0f);
        // Density stays at Box2D's default of 0, so the extra fixture adds no mass to the hero.
        b2FixtureDef fixture;
        fixture.shape = &box;
        fixture.friction = 0.0f;
        fixture.filter.categoryBits = playerCategory;
        m_fixture = heroBody->CreateFixture(&fixture);
    };
    // Bodies change only between steps.
    if (layer) {
        layer->afterStep(swap);
    } else {
        swap();
    }
}

void Pet::playerGone(Player* hero) {
    // A call from a hero this pet is not bound to changes nothing.
    if (hero != m_player.get()) return;
    m_player.reset();
    if (!m_isBodyTaken) return;
    // Our fixture goes with the hero's body.
    m_isBodyTaken = false;
    m_fixture = nullptr;
    m_body = nullptr;
}

void Pet::giveBackHeroBody(bool rebuild) {
    if (!m_isBodyTaken) return;
    b2Body* heroBody = m_body;
    if (heroBody && m_fixture) heroBody->DestroyFixture(m_fixture);
    m_fixture = nullptr;
    m_isBodyTaken = false;
    // m_body has to let go of the hero's body even without a rebuild, or the element base would
    // treat it as the pet's own.
    m_body = nullptr;
    if (!rebuild || !heroBody) return;
    // The new body starts where the hero's body is; PIAOCHONG starts one metre higher.
    m_body = makeOwnBody(heroBody, m_petKindId == PIAOCHONG ? 1.0f : 0.0f);
}

void Pet::addOwnBox(b2Body* body) {
    b2PolygonShape box;
    box.SetAsBox(std::max(m_contactSize.width, 1.0f) / 2.0f * PIXELS_TO_METERS,
                 std::max(m_contactSize.height, 1.0f) / 2.0f * PIXELS_TO_METERS);
    b2FixtureDef fixture;
    fixture.shape = &box;
    fixture.friction = 0.2f;
    // Gives the body a mass from its size, which the release impulses depend on.
    fixture.density = 1.0f;
    m_fixture = body->CreateFixture(&fixture);
}

b2Body* Pet::makeOwnBody(const b2Body* from, float lift) {
    // Returns null when physicalize has never run, so callers check the result.
    if (!from || !m_world) return nullptr;
    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position = from->GetPosition() + b2Vec2(0.0f, lift);
    def.angle = from->GetAngle();
    // Speed carries over from the old body, but gravity does not: the new body has the default
    // scale of 1, and callers turn it off again for the kinds that float.
    def.linearVelocity = from->GetLinearVelocity();
    b2Body* body = m_world->CreateBody(&def);
    Physicalize::setBodyOwner(body, this);
    addOwnBox(body);
    return body;
}

// ---- the hero's calls ----

void Pet::bindPlayer(Player* hero) {
    // Set before changeTexiaoPosition, which reads it. The body swap itself waits for the next
    // update.
    m_state = Ridden;
    m_player = hero;
    changeTexiaoPosition();
    if (m_isCatchPet) {
        ZelqData::getInstance()->setCatchPetStatus(0);
        engine::NotificationCenter::getInstance()->postNotification("START_PET_CATCH", nullptr);
    }
}

void Pet::bindRelease() {
    if (m_isCatchPet) {
        bindCatchPetRelease();
    } else {
        m_state = Released;
    }
    // An ordinary pet gets its body back in the next update through handleEvent; a catchable one
    // gets it from the kick queued above.
    m_wantVelocity = RELEASE_SPEED;
}

// A caught pet (or one turned catchable) gets a body of its own and a kick forward.
void Pet::bindCatchPetRelease() {
    m_state = CatchReleased;
    if (m_armature) {
        m_armature->setVisible(true);
        m_armature->run(1);
    }
    RunwayElementsLayer* layer = getLayer();
    auto kick = [this]() {
        b2Body* old = m_body;
        if (!old) return;
        // The old body may be the hero's or, for a pet turned Catchable without a ride, the pet's
        // own. handleEvent may also have given the hero's body back before the kick runs.
        if (m_isBodyTaken) {
            // The hero's body stays; our fixture leaves it.
            if (m_fixture) old->DestroyFixture(m_fixture);
            m_isBodyTaken = false;
        } else {
            Physicalize::setBodyOwner(old, nullptr);
        }
        m_fixture = nullptr;
        // Built before the old body is destroyed, because place, angle and speed are read from it.
        b2Body* body = makeOwnBody(old, 0.0f);
        if (old != (m_player.get() ? m_player.get()->getBody() : nullptr)) old->GetWorld()->DestroyBody(old);
        m_body = body;
        if (!body) return;
        const b2Vec2 v = body->GetLinearVelocity();
        // An impulse of mass times a velocity adds exactly that velocity: at v.x = 10 the body
        // gains 1010 and reaches 1020 m/s. Box2D then limits how far it moves in one step.
        body->ApplyLinearImpulse(body->GetMass() * b2Vec2(v.x + 1000.0f, v.y), body->GetWorldCenter(), true);
        if (m_petKindId == PIAOCHONG) {
            body->SetGravityScale(0.0f);
            body->ApplyLinearImpulse(b2Vec2(0.0f, 10.0f), body->GetWorldCenter(), true);
        }
    };
    if (layer) {
        layer->afterStep(kick);
    } else {
        kick();
    }
}

void Pet::playRide(const std::string& name) {
    if (m_effectArmature) m_effectArmature->setVisible(true);
    // Stored before playing, as onMovementEnd recognises the end of the mount by this name.
    m_rideMovement = ZelqData::getInstance()->getAnimationPreFix() + name;
    if (Player* hero = m_player.get()) hero->setAnimationVisible(false);
    if (m_rideArmature) {
        m_rideArmature->setHeadStr(getCUrrentHeadStr());
        m_rideArmature->setVisible(true);
    }
    // The tiger has no riding armature, so its own stays visible, and playOrEnd reports the end of
    // the movement on the next frame.
    if (m_armature && m_rideArmature) m_armature->setVisible(false);
    playOrEnd(m_rideArmature, m_rideMovement, 1);
}

void Pet::rideRun(const std::string& name) {
    const std::string prefix = ZelqData::getInstance()->getAnimationPreFix();
    // Only this mix puts "rid_" between prefix and name: "run" becomes "old_rid_run" instead of
    // "old_run".
    if (m_petKindId == XUNMENGLONG && prefix == "old_") {
        m_rideRunMovement = prefix + "rid_" + name;
    } else {
        m_rideRunMovement = prefix + name;
    }
    if (m_rideArmature) m_rideArmature->CustomPlayer(m_rideRunMovement, kRideRunPriority);
}

void Pet::lossPet(const std::string& name) {
    // The end of this movement leads to the hero's LossPetOK, while the end of petZhengzha's leads
    // to LossPet.
    m_lossMovement = ZelqData::getInstance()->getAnimationPreFix() + name;
    playOrEnd(m_rideArmature, m_lossMovement, 10);
}

void Pet::petZhengzha(const std::string& name) {
    m_struggleMovement = ZelqData::getInstance()->getAnimationPreFix() + name;
    playOrEnd(m_rideArmature, m_struggleMovement, kRideRunPriority);
}

void Pet::playPetTexiao(const std::string& name, bool keep) {
    if (!m_effectArmature) return;
    // With keep, the end of the effect counts as the end of the loss. The name is stored as given,
    // without the prefix, and replaces the one lossPet set.
    if (keep) m_lossMovement = name;
    m_effectArmature->CustomPlayer(name, 10);
    if (m_node) m_node->setLocalZOrder(kEffectZ);
}

void Pet::setVisble(bool visible) {
    if (m_node) m_node->setVisible(visible);
}

std::string Pet::getCUrrentHeadStr() const {
    static const char* const kHeads[] = {"zhujuexiao_tou_lian", "zhujuelao_tou_lian", "zhujueai_tou_lian",
                                         "zhujuezhuang_tou_lian", "zhujuenv_tou_lian"};
    const int role = ZelqData::getInstance()->getCurrentRole();
    // Roles outside 0 to 4 fall back to the first head.
    std::string head = role >= 0 && role <= 4 ? kHeads[role] : kHeads[0];
    if (role == 3) {
        if (m_petKindId == SHUANGTOULONG) head = "s_zhujuezhuang_tou_lian";
        if (m_petKindId == LONG) head = "j_zhujuezhuang_tou_lian";
        if (m_petKindId == GUANGYISHI) head = "g_zhujuezhuang_tou_lian";
        if (m_petKindId == MAONIU) head = "ma_zhujuezhuang_tou";
    }
    // Added last, so it goes in front of whichever head was chosen: role 3 gives
    // "to_zhujuezhuang_tou_lian".
    if (m_petKindId == TORTOISE) head = "to_" + head;
    return head;
}

std::string Pet::getRideStr() const {
    static const char* const kWords[] = {"child", "lao", "girl", "nan", "nv"};
    const int role = ZelqData::getInstance()->getCurrentRole();
    return getArmatureName() + "_" + (role >= 0 && role <= 4 ? kWords[role] : kWords[0]);
}

// ---- movement events ----

void Pet::playOrEnd(ArmaturePlayer* armature, const std::string& name, int priority) {
    if (armature) armature->CustomPlayer(name, priority);
    // A movement counts as started only if the armature now reports that very name.
    const bool started = armature && armature->getAnimation() &&
                         armature->getAnimation()->getCurrentMovementID() == name;
    if (started || !m_node) return;
    // The pet may be freed before the action runs, so the callback holds a weak reference and its
    // own copy of the name.
    engine::WeakRef<Pet> self(this);
    m_node->runAction(engine::CallFunc::create([self, name]() {
        if (Pet* pet = self.get()) pet->onMovementEnd(name);
    }));
}

void Pet::playCallBack(engine::Ref* sender) {
    auto* event = dynamic_cast<ArmatureEventData*>(sender);
    // Lets through only movement events of type 1; a null sender or another kind of object fails
    // the cast and is dropped.
    if (!event || event->m_type != ArmatureEventData::EVENT_MOVEMENT || event->m_movementType != 1) return;
    onMovementEnd(event->m_movementID);
}

void Pet::onMovementEnd(const std::string& movement) {
    // Names not set yet are empty too, so an empty id would match one of them and call the hero by
    // mistake.
    if (movement.empty()) return;
    // The riding armature and the effect may both end the loss movement: the hero hears once.
    if (movement == m_lossMovement && m_state == Ridden) {
        if (m_isCatchPet && m_effectArmature && m_animationData)
            m_effectArmature->CustomPlayer(m_animationData->m_rideRun, 10);
        // The ape keeps its riding armature on screen after the loss; the others go back to their
        // own armature and run on.
        if (m_petKindId == APE) {
            if (m_armature) m_armature->setVisible(false);
        } else {
            if (m_rideArmature) m_rideArmature->setVisible(false);
            if (m_armature) {
                m_armature->setVisible(true);
                m_armature->run(1);
            }
        }
        if (Player* hero = m_player.get()) hero->LossPetOK();
    } else if (movement == m_rideMovement && m_state == Ridden) {
        if (Player* hero = m_player.get()) hero->ridePetOK();
    } else if (movement == m_struggleMovement && m_state == Ridden) {
        if (Player* hero = m_player.get()) hero->LossPet();
    }
}
