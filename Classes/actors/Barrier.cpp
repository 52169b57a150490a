/*
 * Builds a barrier from map data, sets it up in the physics world and plays its fall when
 * something hits it. The constructor looks up kind, art and size, and buildDisplay() picks the
 * movements; physicalize() builds the body and bindToRunway() asks for its hinge, in either order.
 * Collisions lead to hurt(), which sets m_flyPending, and for kinds past the tall fence the next
 * update() then starts the timer that runs releaseAnimals(). A hinge asked for during a world
 * step, and the push on released animals, wait for the host's afterStep().
 */
#include "actors/Barrier.h"

#include <cstdio>
#include <set>

#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/Tools.h"
#include "actors/AttackSkill.h"
#include "actors/Collisions.h"
#include "actors/FollowPet.h"
#include "actors/Korvel.h"
#include "actors/Pet.h"
#include "actors/Player.h"
#include "actors/Physicalize.h"
#include "actors/PickableItem.h"
#include "actors/RidableAnimal.h"
#include "actors/Villager.h"
#include "actors/playActionData.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Clock.h"
#include "engine/base/Log.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/BarrierInfo.h"
#include "run/RidableAnimalInfo.h"

namespace {

constexpr const char* kTag = "Barrier";
constexpr float kDegToRad = 3.14159265358979f / 180.0f;
constexpr float kHalfScreenHeight = 360.0f;

std::string formatted(const std::string& format, int n) {
    char text[64];
    // The format must take at most this one int; without a placeholder it comes back as it is.
    // Results over 63 characters are cut.
    std::snprintf(text, sizeof(text), format.c_str(), n);
    return text;
}

// Relies on the four hanging kinds having consecutive values, as does the movement number in
// buildDisplay().
bool isHangingStone(int type) { return type >= BarrierData::TYPE_STONE_UP1 && type <= BarrierData::TYPE_STONE_UP4; }

// Lower edge of whatever hit the barrier, in pixels; false when it has no known extent.
bool lowerEdgeOf(Physicalize* hitter, float* edge) {
    auto* element = dynamic_cast<RunwayElementsLayer::Element*>(hitter);
    if (!element) return false;
    // An element of none of the kinds below keeps 0, so its centre counts as its lower edge.
    float halfHeight = 0.0f;
    if (auto* actor = dynamic_cast<Korvel*>(hitter)) {
        halfHeight = actor->getContactSize().height / 2.0f;
    } else if (auto* item = dynamic_cast<PickableItem*>(hitter)) {
        halfHeight = item->getContactSize().height * Physicalize::METERS_TO_PIXELS / 2.0f;  // kept in metres
    } else if (auto* barrier = dynamic_cast<Barrier*>(hitter)) {
        halfHeight = barrier->tall() / 2.0f;
    }
    *edge = element->position().y - halfHeight;
    return true;
}

void playSound(const char* file) { Tools::getInstance()->playEffect(file, false, 0.8f); }

}  // namespace

Barrier::Barrier(const BarrierInfo& info) {
    const BarrierData::BuildInfo build = BarrierData::getInstance()->retrieveBuildInfo(info.m_name, info.m_variantCount);
    m_artName = build.m_artName;
    m_catalogueSize = build.m_contactSize;
    m_contactSize = build.m_contactSize;
    m_type = build.m_type;
    m_variant = info.m_variantCount;
    if (m_type == BarrierData::TYPE_UNKNOWN) {
        // Once per kind: a map may hold many of one stray name.
        static std::set<std::string> warned;
        // insert() reports true only the first time a name is added.
        if (warned.insert(info.m_name).second) ELOG_WARN(kTag, "unknown barrier kind \"%s\"", info.m_name.c_str());
    }

    m_node = engine::Node::create();
    // Held by this object, so the node outlives being taken out of its parent until the destructor
    // releases it.
    m_node->retain();
    buildDisplay();
}

Barrier::~Barrier() {
    // Box2D destroys a body's joints along with the body, so without a body m_joint no longer
    // points to a live joint and must not be destroyed again.
    if (m_joint && m_world && !m_world->IsLocked() && getBody()) {
        m_world->DestroyJoint(m_joint);
    }
    // While the world steps, the body is destroyed after the step and takes the hinge along.
    m_joint = nullptr;
    if (m_armature) {
        // The callback holds a plain pointer to this barrier, so it is cut before the armature is
        // let go: another owner could keep the armature alive.
        m_armature->setEventCallback(nullptr);
        m_armature->release();
        m_armature = nullptr;
    }
    if (m_node) {
        m_node->stopAllActions();
        m_node->removeFromParent();
        m_node->release();
        m_node = nullptr;
    }
}

void Barrier::buildDisplay() {
    m_armature = ArmaturePlayer::create(m_artName, [this](engine::Ref* ref) { playCallBack(ref); });
    // Without an armature the movement names stay empty and the barrier shows nothing, but its
    // body and collisions still work.
    if (!m_armature) return;
    m_armature->retain();
    m_armature->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_node->addChild(m_armature);

    engine::RefPtr<playActionData> names(BarrierData::getInstance()->getPlayActionData());
    const float h = m_contactSize.height;
    // The shadow starts hidden and is not retained: the node owns it as a child, so m_shadow is
    // good only while it stays there.
    auto shadow = [this](const char* file, float x, float y) {
        m_shadow = engine::Sprite::create(file);
        m_shadow->setPosition(x, y);
        m_shadow->setVisible(false);
        m_node->addChild(m_shadow);
    };

    switch (m_type) {
        case BarrierData::TYPE_SHORT_FENCE:
            m_idleMovement = names->m_idle;
            // m_dao is a format, filled with 1 or 2 at random, so short fences do not all fall
            // alike.
            m_knockMovement = formatted(names->m_dao, engine::Random::next() % 2 == 0 ? 1 : 2);
            m_armature->setPosition(20.0f, 88.0f);
            break;
        case BarrierData::TYPE_TALL_FENCE:
            m_idleMovement = names->m_idle;
            m_knockMovement = formatted(names->m_dao, 1);
            m_armature->setPosition(0.0f, 118.0f);
            shadow("role/barrier/barrier_shadow_tall.png", -40.0f, -66.0f);
            break;
        case BarrierData::TYPE_TALL_THORN:
            m_idleMovement = names->m_idle;
            m_knockMovement = formatted(names->m_dao, 1);
            m_armature->setAnchorPoint(engine::Vec2(0.0f, 0.5f));
            m_armature->setPosition(-20.0f, 120.0f);
            shadow("role/barrier/barrier_shadow_short.png", -20.0f, 100.0f);
            break;
        case BarrierData::TYPE_SHORT_THORN:
            m_idleMovement = names->m_idle;
            m_knockMovement = formatted(names->m_dao, 1);
            m_armature->setPosition(0.0f, 100.0f);
            shadow("role/barrier/barrier_shadow_short.png", -20.0f, 100.0f);
            break;
        case BarrierData::TYPE_SHORT_SPIKES:
        case BarrierData::TYPE_TALL_SPIKES:
        case BarrierData::TYPE_SPIKE_FIELD:
        case BarrierData::TYPE_STONE_BLOCK:
        case BarrierData::TYPE_BOULDER:
            m_idleMovement = names->m_idle;
            m_knockMovement = formatted(names->m_dao, 1);
            m_armature->setPosition(0.0f, 100.0f);
            break;
        case BarrierData::TYPE_MUSHROOM:
            // The variant number from the map becomes part of both movement names.
            m_idleMovement = formatted(names->m_pull, m_variant);
            m_knockMovement = formatted(names->m_fallenFormat, m_variant);
            m_armature->setPosition(0.0f, 100.0f);
            break;
        case BarrierData::TYPE_BACK_TO_BACK:
            m_idleMovement = names->m_backA;
            m_knockMovement = names->m_fallen;
            m_armature->setHeadStr("manB_tou");
            m_armature->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
            // beginAt() puts the node at h / 2, so the feet land at y 100 whatever the height,
            // which is also the height of the hinge in makeJointFor().
            m_armature->setPosition(0.0f, 100.0f - h / 2.0f);
            m_flyDelay = 0.1f;
            break;
        case BarrierData::TYPE_BOY_GIRL:
            m_idleMovement = formatted(names->m_pull, m_variant);
            m_knockMovement = formatted(names->m_fallenFormat, m_variant);
            m_armature->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
            m_armature->setPosition(0.0f, 100.0f - h / 2.0f);
            m_flyDelay = 0.1f;
            break;
        case BarrierData::TYPE_STONE_UP1:
        case BarrierData::TYPE_STONE_UP2:
        case BarrierData::TYPE_STONE_UP3:
        case BarrierData::TYPE_STONE_UP4: {
            // Numbers the stones from 1: TYPE_STONE_UP3 gives 3, which ends the idle name and
            // fills the knock format.
            const int n = m_type - BarrierData::TYPE_STONE_UP1 + 1;
            m_idleMovement = formatted(names->m_idle + "%d", n);
            m_knockMovement = formatted(names->m_dao, n);
            // 2 * 360 + 100 = 820 px above the node.
            m_armature->setPosition(0.0f, 2.0f * kHalfScreenHeight + 100.0f);
            break;
        }
        default: break;  // an unknown kind has no display rule
    }
    m_armature->setIdleStr(m_idleMovement);
    m_armature->setKnockOutStr(m_knockMovement);
    // These kinds stand still until they are touched; a mushroom plays its idle movement as the
    // bounce in hurt().
    const bool startsIdle = m_type != BarrierData::TYPE_MUSHROOM && m_type != BarrierData::TYPE_STONE_BLOCK &&
                            m_type != BarrierData::TYPE_BOULDER && m_type != BarrierData::TYPE_UNKNOWN;
    if (startsIdle && !m_idleMovement.empty()) m_armature->getAnimation()->play(m_idleMovement);
}

engine::Vec2 Barrier::position() const { return RunwayElementsLayer::Element::position(); }

b2Body* Barrier::physicalize(b2World& world, const engine::Vec2& position, const engine::Vec2& vec) {
    m_world = &world;
    const float w = m_contactSize.width;
    const float h = m_contactSize.height;
    float x = position.x;
    // Only x is taken from the given position; the height follows from the kind. A standing
    // barrier's lower edge is at 102 px, 2 px above its hinge, so one 150 px tall has its centre
    // at 177.
    float y = 102.0f + h / 2.0f;
    switch (m_type) {
        case BarrierData::TYPE_STONE_UP1:
        case BarrierData::TYPE_STONE_UP2: y = 693.6f + h / 2.0f; break;
        case BarrierData::TYPE_STONE_UP3: y = 765.0f + h / 2.0f; break;
        case BarrierData::TYPE_STONE_UP4:
            y = 652.8f + h / 2.0f;
            x += 200.0f;
            break;
        default: break;
    }
    const float k = Physicalize::PIXELS_TO_METERS;

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(x * k, y * k);
    // Hanging stones must not be pulled down from their place.
    def.gravityScale = isHangingStone(m_type) ? 0.0f : 1.0f;
    b2Body* body = world.CreateBody(&def);

    // A zero box (a group of an unlisted size) gets no density: its mass would divide by zero.
    const bool hasArea = w > 0.0f && h > 0.0f;
    b2PolygonShape mainBox;
    // SetAsBox() takes half sizes, in metres.
    mainBox.SetAsBox(w * k / 2.0f, h * k / 2.0f);
    b2FixtureDef main;
    main.shape = &mainBox;
    main.friction = 0.5f;
    main.restitution = 0.5f;
    main.density = hasArea ? 1.0f : 0.0f;
    main.filter.categoryBits = barrierCategory;
    main.filter.maskBits = runwayFilterMask;  // everything but the runway: barriers rest on their hinge
    body->CreateFixture(&main);

    b2PolygonShape stripBox;
    // The strip is the top tenth of the box. At h = 100 it is 10 px high with its centre 45 px
    // above the body's, so it covers 40 to 50 and ends level with the top.
    stripBox.SetAsBox(w * k / 2.0f, h / 10.0f * k / 2.0f, b2Vec2(0.0f, (h / 2.0f - h / 20.0f) * k), 0.0f);
    b2FixtureDef strip;
    strip.shape = &stripBox;
    strip.friction = 0.2f;
    // No density, so the strip adds nothing to the body's mass.
    strip.density = 0.0f;
    strip.filter.categoryBits = barrierCategory;
    // Unlike the main box, the strip's mask lets the runway through, so a barrier that tips over
    // can touch the ground with its top.
    strip.filter.maskBits = 0xFFFF;
    m_topFixture = body->CreateFixture(&strip);

    // bindToRunway() came first and found no body, so the hinge is made now.
    if (m_wantJoint && !m_joint) makeJointFor(body);
    return body;
}

// The barrier frees itself here, so it must have been made with new, and nothing may use it
// afterwards.
void Barrier::onRemove() { delete this; }

void Barrier::update(float dt) {
    // Relies on the order of the kinds: the fences come up to TYPE_TALL_FENCE and start no timer.
    // Later kinds do, but flyOutPlan() gives animals only to the two kinds of people.
    if (m_flyPending && m_type > BarrierData::TYPE_TALL_FENCE) {
        m_flyTimer.m_interval =
            (m_type == BarrierData::TYPE_BACK_TO_BACK || m_type == BarrierData::TYPE_BOY_GIRL) ? m_flyDelay : 0.0f;
        // The timer is started from update() and not from hurt(), which runs inside a collision,
        // so the animals are not made there.
        m_flyTimer.start([this](Timer* timer) { releaseAnimals(timer); });
        m_flyPending = false;
    }
    m_flyTimer.update(dt);
}

void Barrier::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position) {
    m_host = layer;
    RunwayElementsLayer::Element::beginAt(layer, position, engine::Vec2::ZERO);
    m_node->setPosition(position.x, m_contactSize.height / 2.0f);
    m_node->setLocalZOrder(-1);
}

engine::Node* Barrier::node() { return m_node; }

void Barrier::bindToRunway(b2World* world, b2Body* groundBody) {
    // Nothing is stored unless both are given, so m_wantJoint being set means the ground body is
    // known.
    if (!world || !groundBody) return;
    m_world = world;
    m_groundBody = groundBody;
    m_wantJoint = true;
    b2Body* body = getBody();
    if (!body || m_joint) return;  // a body built later gets its hinge as it is built
    // Box2D makes no joint while the world is stepping, so then the work is put off.
    if (!world->IsLocked()) {
        makeJointFor(body);
    } else if (m_host) {
        // The barrier may be gone by the time the step ends, so only a weak reference is kept.
        // Body and joint are checked again because either may have changed by then.
        engine::WeakRef<Barrier> self(this);
        m_host->afterStep([self] {
            if (Barrier* barrier = self.get()) {
                if (barrier->getBody() && !barrier->m_joint) barrier->makeJointFor(barrier->getBody());
            }
        });
    }
}

void Barrier::makeJointFor(b2Body* body) {
    if (!m_world || !m_groundBody || !body || m_world->IsLocked()) return;
    const float k = Physicalize::PIXELS_TO_METERS;
    b2RevoluteJointDef def;
    // The hinge sits straight below the body's centre at 100 px, so the barrier turns about its
    // foot.
    def.Initialize(m_groundBody, body, b2Vec2(body->GetPosition().x, 100.0f * k));
    // Joined bodies do not touch each other by default; the strip on top needs its contact with
    // the ground.
    def.collideConnected = true;
    def.enableLimit = true;
    const bool fence = m_type == BarrierData::TYPE_SHORT_FENCE || m_type == BarrierData::TYPE_TALL_FENCE;
    // Fences may fall flat to either side. For the others both limits are 0, which holds them at
    // the angle they were built with, and only the armature shows a fall.
    def.lowerAngle = fence ? -90.0f * kDegToRad : 0.0f;
    def.upperAngle = fence ? 90.0f * kDegToRad : 0.0f;
    m_joint = static_cast<b2RevoluteJoint*>(m_world->CreateJoint(&def));
}

void Barrier::playKnock() {
    if (m_armature && !m_knockMovement.empty()) m_armature->getAnimation()->play(m_knockMovement);
}

void Barrier::hurt(Physicalize* hitter) {
    m_flyPending = true;
    // Set for each kind, even where the case below plays no fall.
    m_fallen = 1;
    switch (m_type) {
        case BarrierData::TYPE_SHORT_FENCE:
        case BarrierData::TYPE_TALL_FENCE:
            playKnock();
            playSound(engine::Random::next() % 2 == 0 ? "sound/43.ogg" : "sound/44.ogg");
            break;
        case BarrierData::TYPE_SHORT_SPIKES:
        case BarrierData::TYPE_TALL_SPIKES:
        case BarrierData::TYPE_STONE_UP1:
        case BarrierData::TYPE_STONE_UP2:
        case BarrierData::TYPE_STONE_UP3:
        case BarrierData::TYPE_STONE_UP4:
            playSound("sound/69.ogg");
            playKnock();
            break;
        case BarrierData::TYPE_TALL_THORN:
            playSound("sound/61.ogg");
            playKnock();
            if (m_shadow) {
                m_shadow->removeFromParent();
                // Cleared because the node may have held the last reference; a second hit then
                // skips the removal.
                m_shadow = nullptr;
            }
            break;
        case BarrierData::TYPE_SHORT_THORN:
        case BarrierData::TYPE_SPIKE_FIELD:
        case BarrierData::TYPE_STONE_BLOCK:
        case BarrierData::TYPE_BOULDER:
            playKnock();
            playSound("sound/61.ogg");
            break;
        case BarrierData::TYPE_MUSHROOM: {
            float edge = 0.0f;
            // The test order matters, as edge is filled only when lowerEdgeOf() succeeds. A hitter
            // centred at 300 and 100 tall has its edge at 250, so on a barrier centred at 200 it
            // came from above. A hitter without a known edge knocks the barrier over.
            if (lowerEdgeOf(hitter, &edge) && edge >= position().y) {
                // Touched from above: it stays up and bounces the hero (who reads it as fallen).
                playSound("sound/21.ogg");
                if (m_armature && !m_idleMovement.empty()) m_armature->getAnimation()->play(m_idleMovement);
            } else {
                playKnock();
            }
            break;
        }
        case BarrierData::TYPE_BACK_TO_BACK:
        case BarrierData::TYPE_BOY_GIRL: playKnock(); break;
        default: break;
    }
}

void Barrier::onCollideWith(Player* player) { hurt(player); }
void Barrier::onCollideWith(Villager* villager) { hurt(villager); }
void Barrier::onCollideWith(RidableAnimal* animal) { hurt(animal); }
void Barrier::onCollideWith(Pet* pet) { hurt(pet); }
void Barrier::onCollideWith(FollowPet* pet) { hurt(pet); }
void Barrier::onCollideWith(Barrier* barrier) { hurt(barrier); }
void Barrier::onCollideWith(AttackSkill* skill) {
    // The name is read from the skill, so a null one is dropped here.
    if (skill) hurtBySkill(skill->getName(), skill);
}

void Barrier::hurtBySkill(const std::string& skillName, Physicalize* skill) {
    // Only arrows are limited to certain kinds; bones and flowers knock over whatever they meet.
    // The arrow itself is used up either way, in AttackSkill's own handler.
    if (skillName == "SKILL_ARROW") {
        const bool arrowBreaks = m_type == BarrierData::TYPE_TALL_FENCE || m_type == BarrierData::TYPE_TALL_THORN ||
                                 m_type == BarrierData::TYPE_TALL_SPIKES || m_type == BarrierData::TYPE_BOULDER;
        if (!arrowBreaks) return;
    }
    hurt(skill);
}

bool Barrier::isPlayerBackCollide(float y) const { return y < position().y; }

void Barrier::changeAcitonStr(const std::string& name) {
    // The name is kept twice: hurt() plays this copy for a mushroom, and the armature holds its
    // own. Nothing is played here.
    m_idleMovement = name;
    if (m_armature) m_armature->setIdleStr(name);
}

std::string Barrier::getCurrentAnimalType() const {
    // The animal follows from the art name, not from the kind; an empty answer keeps
    // releaseAnimals() from making any.
    const std::string& art = m_artName;
    if (art == "back_pig" || art == "boy_girl") return "pig";
    if (art == "back_qiuyu" || art == "boy_girl_qiuyu") return "qiuyu";
    if (art == "back_yangtuo" || art == "boy_girl_yangtuo") return "caonima";
    return std::string();
}

std::vector<Barrier::FlyOut> Barrier::flyOutPlan(int type, int variant, const engine::Vec2& p) {
    std::vector<FlyOut> plan;
    if (type == BarrierData::TYPE_BACK_TO_BACK) {
        for (int i = 1; i <= 4; ++i) {
            // The cast cuts toward zero, so k is -1, -3, 5 and 7 for i = 1 to 4. The animals start
            // 20 and 60 px to the left and 100 and 140 px to the right, with x impulses of -20,
            // -75, 100 and 175: two fly back, two forward.
            const int k = i <= 2 ? static_cast<int>(i * -1.5f) : static_cast<int>(i * 1.9f);
            const float impulseX = static_cast<float>(i % 2 == 1 ? 20 * k : 25 * k);
            plan.push_back({engine::Vec2(p.x + 20.0f * k, p.y + 120.0f), engine::Vec2(impulseX, 110.0f)});
        }
    } else if (type == BarrierData::TYPE_BOY_GIRL) {
        if (variant == 1) {
            plan.push_back({engine::Vec2(p.x, p.y + 100.0f), engine::Vec2(150.0f, 110.0f)});
        } else if (variant == 3 || variant == 5) {
            // Variant 3 gives impulses of 250, 200 and 150, and variant 5 gives 250, 210, 170, 130
            // and 90, the same on both axes. Each animal starts 80 px further right with a weaker
            // push. Variants other than 1, 3 and 5 release none.
            const float step = variant == 3 ? 50.0f : 40.0f;
            for (int j = 0; j < variant; ++j) {
                const float f = 250.0f - step * j;
                plan.push_back({engine::Vec2(p.x + 80.0f * j, p.y + 100.0f), engine::Vec2(f, f)});
            }
        }
    }
    return plan;
}

void Barrier::releaseAnimals(Timer* timer) {
    // Stopped at once, so one start of the timer releases one group.
    if (timer) timer->m_running = false;
    const std::vector<FlyOut> plan = flyOutPlan(m_type, m_variant, position());
    // Counted from the plan before the check below, so the number rises even if no animal can be
    // made.
    m_releasedAnimals += static_cast<int>(plan.size());
    const std::string kind = getCurrentAnimalType();
    if (kind.empty() || !m_host) return;
    for (const FlyOut& out : plan) {
        // Speed 0 and x 0: start mounts, which tumble and end pinned to the ground.
        RidableAnimalInfo info;
        info.m_name = kind;
        auto* animal = new RidableAnimal(info);
        animal->beginAt(m_host, out.place, 0.0f);
        const b2Vec2 impulse(out.impulse.x, out.impulse.y);
        // The push waits until the step is over, and the mount may be gone by then, hence the weak
        // reference and the test for a body.
        engine::WeakRef<RidableAnimal> weak(animal);
        m_host->afterStep([weak, impulse]() {
            RidableAnimal* a = weak.get();
            b2Body* body = a ? a->getBody() : nullptr;
            if (!body) return;
            body->SetGravityScale(0.6f);
            // The plan's numbers are used as Box2D impulses, without the pixel scale. Applied at
            // the centre of mass, they give speed but no spin.
            body->ApplyLinearImpulse(impulse, body->GetWorldCenter(), true);
        });
    }
}

void Barrier::playCallBack(engine::Ref* ref) {
    // A null or foreign object gives null here and is ignored.
    auto* data = dynamic_cast<ArmatureEventData*>(ref);
    if (!data || data->m_type != ArmatureEventData::EVENT_MOVEMENT) return;
    if (data->m_movementType != 1 || data->m_movementID != m_knockMovement) return;
    // Hanging stones leave the view on this event of their knock movement, while other barriers
    // stay where they fell.
    if (isHangingStone(m_type)) removeFromView();
}
