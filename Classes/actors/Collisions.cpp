#include "actors/Collisions.h"

#include <cfloat>
#include <cmath>

#include "Base/ZelqData.h"
#include "actors/Barrier.h"
#include "actors/Coin.h"
#include "actors/Physicalize.h"
#include "actors/Player.h"
#include "actors/Prop.h"
#include "run/RunwayElementsLayer.h"

namespace {

using Match = Collisions::Match;

// The element a fixture's body belongs to (the runway layer for the ground); null for none.
Physicalize* ownerOf(b2Fixture* fixture) { return fixture ? Physicalize::fromBody(fixture->GetBody()) : nullptr; }

// An element's class must agree with its name; a stray one is passed over, never miscast.
template <typename T>
T* as(Physicalize* p) {
    return dynamic_cast<T*>(p);
}

b2Body* bodyOf(Physicalize* p) {
    auto* element = dynamic_cast<RunwayElementsLayer::Element*>(p);
    return element ? element->getBody() : nullptr;
}

// Push of a barrier on what it stops: 50 at 12.5 m for the tall fence, 5 at 2.5 m otherwise.
void stumbleByBarrierType(b2Body* from, b2Body* to, const Barrier* barrier) {
    if (barrier->getType() == BarrierData::TYPE_TALL_FENCE) {
        Collisions::stumble(from, to, 50.0f, 12.5f);
    } else {
        Collisions::stumble(from, to, 5.0f, 2.5f);
    }
}

// ---- first touch ----

void coinPlayer(const Match& m) {
    Coin* coin = as<Coin>(m.first);
    Player* player = as<Player>(m.second);
    if (!coin || !player || coin->m_taken) return;
    coin->onCollideWith(player);
    player->onCollideWith(coin);
}

void propPlayer(const Match& m) {
    Prop* prop = as<Prop>(m.first);
    Player* player = as<Player>(m.second);
    if (!prop || !player || !prop->getStateProp()) return;
    prop->onCollideWith(player);
    player->onCollideWith(prop);
}

void propProp(const Match& m) {
    Prop* a = as<Prop>(m.first);
    Prop* b = as<Prop>(m.second);
    if (!a || !b || !a->getPropToProp() || !b->getPropToProp()) return;
    if (a->getPropType() != b->getPropType()) {
        m.contact->SetEnabled(false);
        return;
    }
    const float ax = a->position().x;
    const float bx = b->position().x;
    if (ax < bx) {
        a->onCollideWith2(b);
    } else if (ax > bx) {
        a->onCollideWith1(b);
    }
}

void playerRunway(const Match& m) {
    Player* player = as<Player>(m.first);
    auto* runway = as<RunwayElementsLayer>(m.second);
    if (player && runway) player->onCollideWith(runway);
}

// ---- every step while touching ----

void barrierBarrier(const Match& m) {
    Barrier* a = as<Barrier>(m.first);
    Barrier* b = as<Barrier>(m.second);
    if (!a || !b) return;
    if (a->hasFallen() == b->hasFallen()) {
        m.contact->SetEnabled(false);
        return;
    }
    Barrier* fallen = a->hasFallen() ? a : b;
    Barrier* standing = a->hasFallen() ? b : a;
    standing->onCollideWith(fallen);
    Collisions::stumble(fallen->getBody(), standing->getBody(), 50.0f, 12.5f);
}

void playerBarrier(const Match& m) {
    m.contact->SetEnabled(false);
    Player* player = as<Player>(m.first);
    Barrier* barrier = as<Barrier>(m.second);
    if (!player || !barrier || barrier->hasFallen() || player->deathOver()) return;
    const int type = barrier->getType();
    if (type == BarrierData::TYPE_SHORT_FENCE || type == BarrierData::TYPE_TALL_FENCE)
        stumbleByBarrierType(player->getBody(), barrier->getBody(), barrier);
    barrier->onCollideWith(player);
    player->onCollideWith(barrier);
}

void barrierRunway(const Match&) {}

}  // namespace

b2Body* Collisions::Match::firstBody() const { return bodyOf(first); }
b2Body* Collisions::Match::secondBody() const { return bodyOf(second); }

const std::vector<Collisions::Row>& Collisions::beginContactRows() {
    // Rows of the actors still to come (mounts, villagers, pets, the chief, water obstacles,
    // projectiles) join here with those actors.
    static const std::vector<Row> rows = {
        {"Coin", "Player", coinPlayer},
        {"Prop", "Player", propPlayer},
        {"Prop", "Prop", propProp},
        {"Player", "Runway", playerRunway},
    };
    return rows;
}

const std::vector<Collisions::Row>& Collisions::preSolveRows() {
    static const std::vector<Row> rows = {
        {"Barrier", "Barrier", barrierBarrier},
        {"Player", "Barrier", playerBarrier},
        {"Barrier", "Runway", barrierRunway},
    };
    return rows;
}

const std::vector<Collisions::Row>& Collisions::endContactRows() {
    static const std::vector<Row> rows = {};
    return rows;
}

Collisions::Collisions(RushRun* run) : m_rushRun(run) {}

Collisions::~Collisions() = default;

void Collisions::dispatch(const std::vector<Row>& rows, b2Contact* contact) {
    Physicalize* a = ownerOf(contact->GetFixtureA());
    Physicalize* b = ownerOf(contact->GetFixtureB());
    if (!a || !b) return;
    const std::string nameA = a->className();
    const std::string nameB = b->className();
    for (const Row& row : rows) {
        if (nameA == row.first && nameB == row.second) {
            row.handler(Match{contact, a, b, true});
            return;
        }
        if (nameB == row.first && nameA == row.second) {
            row.handler(Match{contact, b, a, false});
            return;
        }
    }
}

void Collisions::BeginContact(b2Contact* contact) { dispatch(beginContactRows(), contact); }

void Collisions::EndContact(b2Contact* contact) { dispatch(endContactRows(), contact); }

void Collisions::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    Physicalize* a = ownerOf(contact->GetFixtureA());
    Physicalize* b = ownerOf(contact->GetFixtureB());
    if (!a || !b) return;
    // In water nothing stands on the ground; the table still applies.
    if ((a->className() == "Runway" || b->className() == "Runway") && ZelqData::getInstance()->getIsInWater())
        contact->SetEnabled(false);
    dispatch(preSolveRows(), contact);
}

void Collisions::stumble(b2Body* fromBody, b2Body* toBody, float limit, float pointY) {
    if (!fromBody || !toBody) return;
    const b2Vec2 p = fromBody->GetMass() * fromBody->GetLinearVelocity();
    const float m = p.Length();
    float d = m < FLT_EPSILON ? p.x : p.x / m;
    float s = 0.0f;
    if (limit >= 0.0f) {
        s = std::min(limit, m);
        if (d <= 0.0f) d = 1.0f;  // a capped push always goes forward
    } else {
        s = toBody->GetMass() * 16.5f;
    }
    if (toBody->GetType() != b2_dynamicBody) return;
    toBody->SetAwake(true);
    toBody->ApplyLinearImpulse(b2Vec2(d * s, 1.0f), b2Vec2(toBody->GetWorldCenter().x, pointY), true);
}
