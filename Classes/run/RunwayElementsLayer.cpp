#include "run/RunwayElementsLayer.h"

#include <algorithm>
#include <utility>

#include "Base/ZelqData.h"
#include "actors/Barrier.h"
#include "actors/Coin.h"
#include "engine/base/Log.h"

namespace {

const char* const kTag = "RunwayElementsLayer";

// The ground edges reach 2^31 m to the right: the runway never ends.
constexpr float kGroundLength = 2147483648.0f;
// The ground body sits at (-100, 3.125) m: its top edge is 100 px above the layer's origin.
constexpr float kGroundX = -100.0f;
constexpr float kGroundY = 3.125f;
constexpr uint16 kRunwayCategory = 0x20;

// Culling bounds against the layer's distance (hero x - 300).
constexpr float kBehindBound = -500.0f;
constexpr float kPetAheadBound = 2000.0f;

void addGroundEdge(b2Body* body, float y, uint16 category) {
    b2EdgeShape edge;
    edge.SetTwoSided(b2Vec2(0.0f, y), b2Vec2(kGroundLength, y));
    b2FixtureDef def;
    def.shape = &edge;
    def.friction = 0.2f;
    def.density = 0.0f;
    def.restitution = 0.0f;
    def.isSensor = false;
    def.filter.categoryBits = category;
    def.filter.maskBits = 0xFFFF;
    body->CreateFixture(&def);
}

// The doomed set is nearly always empty: no hashing then, for every element every frame.
bool holds(const std::unordered_set<RunwayElementsLayer::Element*>& set, RunwayElementsLayer::Element* e) {
    return !set.empty() && set.count(e) > 0;
}

}  // namespace

// ---- Element ----

RunwayElementsLayer::Element::Element() = default;

RunwayElementsLayer::Element::~Element() {
    if (m_body) {
        Physicalize::setBodyOwner(m_body, nullptr);
        b2World* world = m_body->GetWorld();
        if (world->IsLocked()) {
            // Freed from inside the step: the body goes once the step is over.
            if (m_layer) {
                b2Body* body = m_body;
                m_layer->m_afterStep.push_back([world, body] { world->DestroyBody(body); });
            } else {
                ELOG_WARN(kTag, "an element freed inside the physics step leaves its body behind");
            }
        } else if (world->GetBodyCount() > 0) {
            world->DestroyBody(m_body);
        }
        m_body = nullptr;
    }
    if (m_layer) m_layer->forget(this);
}

engine::Vec2 RunwayElementsLayer::Element::position() const {
    if (!m_body) return engine::Vec2(6400.0f, 0.0f);
    const b2Vec2& p = m_body->GetPosition();
    engine::Vec2 pos(p.x * METERS_TO_PIXELS, p.y * METERS_TO_PIXELS);
    // Read straight from the blackboard: this runs for every element several times a frame.
    const ZelqData* data = ZelqData::getInstance();
    if (data->m_currentStage == 2) pos.y -= 22.0f;
    if (data->m_isInWater) pos.y += 47.0f;
    return pos;
}

void RunwayElementsLayer::Element::beginAt(RunwayElementsLayer* layer, const engine::Vec2& position,
                                           const engine::Vec2& vec) {
    if (!layer) {
        ELOG_WARN(kTag, "%s placed on no layer", className().c_str());
        return;
    }
    if (m_layer) {
        // Listing an element twice would free it twice.
        ELOG_WARN(kTag, "%s placed twice", className().c_str());
        return;
    }
    m_layer = layer;
    if (engine::Node* own = node()) {
        engine::Node* shown = layer->m_elementsNode.get();
        if (own->getParent() != shown) {
            engine::RefPtr<engine::Node> keep(own);
            if (own->getParent()) own->removeFromParentAndCleanup(false);
            shown->addChild(own);
        }
    }
    layer->m_elements.push_back(this);
    b2World* world = layer->m_world;
    if (!world) return;
    auto build = [this, world, position, vec] {
        m_body = physicalize(*world, position, vec);
        if (m_body) Physicalize::setBodyOwner(m_body, this);
    };
    if (!world->IsLocked()) {
        build();
        return;
    }
    // Placed from inside the step (a contact handler): bodies cannot be made now.
    layer->afterStep([layer, this, build] {
        const auto& list = layer->m_elements;
        if (std::find(list.begin(), list.end(), this) == list.end() || m_body) return;
        build();
    });
}

// ---- layer ----

RunwayElementsLayer::RunwayElementsLayer(b2World& world) : RunwayElementsLayer(world, true) {}

RunwayElementsLayer* RunwayElementsLayer::createBareHost(b2World& world) { return new RunwayElementsLayer(world, false); }

RunwayElementsLayer::RunwayElementsLayer(b2World& world, bool ground)
    : PerspectiveLayer(0.0f, 0.0f, false), m_world(&world) {
    m_container = engine::Node::create();
    m_container->setPosition(0.0f, 0.0f);

    if (ground) m_colorLayer = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 0), 2 * 1280.0f, 2 * 720.0f);
    if (m_colorLayer) {
        m_colorLayer->setPosition(0.0f, 0.0f);
        m_node->addChild(m_colorLayer.get());
    }
    // Behind the elements: the overlay darkens the world but not what runs on it.
    m_container->addChild(m_node.get(), -2);

    m_elementsNode = engine::Node::create();
    m_elementsNode->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_elementsNode->setPosition(0.0f, ZelqData::getInstance()->getCurrentStage() == 2 ? 20.0f : 0.0f);
    m_container->addChild(m_elementsNode.get(), 0);

    m_elements.reserve(128);
    if (!ground) return;

    b2BodyDef def;
    def.type = b2_staticBody;
    def.position.Set(kGroundX, kGroundY);
    m_groundBody = world.CreateBody(&def);
    if (m_groundBody) {
        Physicalize::setBodyOwner(m_groundBody, this);
        addGroundEdge(m_groundBody, 0.0f, kRunwayCategory);
        addGroundEdge(m_groundBody, -5.0f, 0x0001);
    }
}

RunwayElementsLayer::~RunwayElementsLayer() {
    // Whatever is still listed is freed here, so owners hear of every element that goes.
    ++m_busy;
    for (size_t i = 0; i < m_elements.size(); ++i) {
        Element* e = m_elements[i];
        if (!e) continue;
        m_elements[i] = nullptr;
        freeElement(e);
    }
    --m_busy;
    m_elements.clear();
    m_doomed.clear();
    m_sweep.clear();
    if (m_groundBody && m_world && !m_world->IsLocked() && m_world->GetBodyCount() > 0) {
        Physicalize::setBodyOwner(m_groundBody, nullptr);
        m_world->DestroyBody(m_groundBody);
    }
    m_groundBody = nullptr;
    // Changes still queued would reach bodies that are gone with their owners.
    m_afterStep.clear();
}

bool RunwayElementsLayer::canFreeNow() const { return !m_world || !m_world->IsLocked(); }

void RunwayElementsLayer::update(float dt) {
    if (m_busy) return;  // an element's update reaching back into the walk
    // Most frames free nothing: no walk over the elements for them.
    if (!m_doomed.empty() && canFreeNow()) freeWhere([this](Element* e) { return m_doomed.count(e) > 0; });

    ++m_busy;
    // Elements placed during the walk are updated from the next frame on.
    const size_t count = m_elements.size();
    for (size_t i = 0; i < count; ++i) {
        Element* e = m_elements[i];
        if (!e || holds(m_doomed, e)) continue;
        if (e->m_wouldRemove) {
            m_sweep.insert(e);
            continue;
        }
        e->update(dt);
        // The update may have freed the element itself or doomed it.
        if (m_elements[i] != e || holds(m_doomed, e)) continue;
        if (m_cullRule) {
            m_cullRule(e);
        } else {
            removeElementOutOfRange(e);
        }
    }
    --m_busy;

    if ((!m_sweep.empty() || !m_doomed.empty()) && canFreeNow()) {
        freeWhere([this](Element* e) { return m_sweep.count(e) > 0 || m_doomed.count(e) > 0; });
    }
    m_sweep.clear();
    compact();
}

std::vector<RunwayElementsLayer::Element*> RunwayElementsLayer::elements(const std::string& className) const {
    std::vector<Element*> found;
    for (Element* e : m_elements) {
        if (!e || holds(m_doomed, e)) continue;
        if (className.empty() || e->className() == className) found.push_back(e);
    }
    return found;
}

std::vector<RunwayElementsLayer::Element*> RunwayElementsLayer::elements(ElementKind kind) const {
    std::vector<Element*> found;
    findElement(kind, [&found](Element* e) {
        found.push_back(e);
        return false;
    });
    return found;
}

void RunwayElementsLayer::setHeight(float h) { m_container->setPositionY((60.98f - h) * 0.15f); }

void RunwayElementsLayer::pause() { m_container->pauseRecursive(); }

void RunwayElementsLayer::resume() { m_container->resumeRecursive(); }

void RunwayElementsLayer::deleteAllElements(bool all) {
    deleteElements([all](Element* e) { return all || e->className() != "Player"; });
}

void RunwayElementsLayer::delAllExPlayerAndFP() {
    deleteElements([](Element* e) {
        const std::string name = e->className();
        return name != "Player" && name != "FollowPet";
    });
}

void RunwayElementsLayer::deleteElements(const std::function<bool(Element*)>& doomed) {
    if (m_busy || !canFreeNow()) {
        // Only what exists now goes: elements placed after this call stay.
        for (Element* e : m_elements) {
            if (e && doomed(e)) m_doomed.insert(e);
        }
        return;
    }
    freeWhere(doomed);
    compact();
}

// Both are asked for from contact handlers (the chief, the gold-double prop) and change bodies,
// so they wait for the step to end; the elements are looked up when the change runs.
void RunwayElementsLayer::bombAllStone() {
    afterStep([this] {
        for (Element* e : elements(ElementKind::Barrier)) {
            auto* barrier = dynamic_cast<Barrier*>(e);
            if (!barrier) continue;
            const int type = barrier->getType();
            // The fourth hanging stone (type 15) stays up.
            if (type >= 12 && type <= 14) barrier->hurt(nullptr);
        }
    });
}

void RunwayElementsLayer::turnAllGold() {
    afterStep([this] {
        for (Element* e : elements(ElementKind::Coin)) {
            if (auto* coin = dynamic_cast<Coin*>(e)) coin->turnDoubleCoin(nullptr);
        }
    });
}

void RunwayElementsLayer::removeElementOutOfRange(Element* e) {
    if (!e) return;
    const float d = e->position().x - getDistance().x;
    if (d < kBehindBound) {
        e->remove();
    } else if (d > kPetAheadBound && e->elementKind() == ElementKind::Pet) {
        e->remove();
    }
}

void RunwayElementsLayer::afterStep(std::function<void()> change) {
    if (!change) return;
    if (canFreeNow() && !m_flushing) {
        change();
        return;
    }
    m_afterStep.push_back(std::move(change));
}

void RunwayElementsLayer::flushAfterStep() {
    if (!canFreeNow() || m_flushing) return;
    m_flushing = true;
    // Changes asked for by a change run after those already waiting.
    for (size_t i = 0; i < m_afterStep.size(); ++i) {
        std::function<void()> change = std::move(m_afterStep[i]);
        if (change) change();
    }
    m_afterStep.clear();
    m_flushing = false;
    if (!m_busy) {
        // Most steps doom nothing: no walk over the elements for them.
        if (!m_doomed.empty()) freeWhere([this](Element* e) { return m_doomed.count(e) > 0; });
        compact();
    }
}

void RunwayElementsLayer::forget(Element* e) {
    m_doomed.erase(e);
    m_sweep.erase(e);
    auto it = std::find(m_elements.begin(), m_elements.end(), e);
    if (it == m_elements.end()) return;
    // Mid-walk the slot is only cleared, so the walk's indices stay valid.
    if (m_busy) {
        *it = nullptr;
    } else {
        m_elements.erase(it);
    }
}

void RunwayElementsLayer::freeWhere(const std::function<bool(Element*)>& pick) {
    ++m_busy;
    // The size is read every round: an element's destructor may place new ones.
    for (size_t i = 0; i < m_elements.size(); ++i) {
        Element* e = m_elements[i];
        if (!e || !pick(e)) continue;
        m_elements[i] = nullptr;
        m_doomed.erase(e);
        m_sweep.erase(e);
        freeElement(e);
    }
    --m_busy;
}

void RunwayElementsLayer::freeElement(Element* e) {
    e->removeFromView();
    if (m_removalListener) m_removalListener(e);
    e->onRemove();
}

void RunwayElementsLayer::compact() {
    if (m_busy) return;
    m_elements.erase(std::remove(m_elements.begin(), m_elements.end(), nullptr), m_elements.end());
}
