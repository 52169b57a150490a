/*
 * Turns Box2D contact callbacks into calls on the two game elements involved. A callback resolves
 * both fixtures to their elements, finds the pair's row in the table for its phase through a
 * Lookup, and runs the row's handler with the elements put in the row's order. Handlers cast to
 * the concrete classes, drop out on a mismatch or a finished state, then call onCollideWith on one
 * or both sides; some also disable the contact or push a body with stumble. Box2D enables a
 * contact again at each update, so a pair that must pass through needs disabling in every
 * pre-solve.
 */
#include "actors/Collisions.h"

#include <array>
#include <cfloat>
#include <cmath>

#include "Base/ZelqData.h"
#include "actors/AttackSkill.h"
#include "actors/Barrier.h"
#include "actors/BarrierToWater.h"
#include "actors/Coin.h"
#include "actors/FollowPet.h"
#include "actors/MonsterArrow.h"
#include "actors/Pet.h"
#include "actors/Physicalize.h"
#include "actors/Player.h"
#include "actors/Prop.h"
#include "actors/RidableAnimal.h"
#include "actors/Villager.h"
#include "actors/VillagerHead.h"
#include "run/RunwayElementsLayer.h"
#include "run/Subway.h"

namespace {

using Match = Collisions::Match;
using Row = Collisions::Row;
using K = Physicalize::ElementKind;

// The element a fixture's body belongs to (the runway layer for the ground); null for none.
Physicalize* ownerOf(b2Fixture* fixture) { return fixture ? Physicalize::fromBody(fixture->GetBody()) : nullptr; }

// An element's class must agree with its name; a stray one is passed over, never miscast.
template <typename T>
T* as(Physicalize* p) {
    // A null input gives null too, so handlers test the cast results once and need no check
    // beforehand.
    return dynamic_cast<T*>(p);
}

// Gives null for a participant that is not a RunwayElementsLayer::Element, so users of firstBody
// and secondBody must allow for it; stumble accepts null bodies.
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
    // A taken coin stays in the world until the next frame, so another touch can still arrive;
    // this test keeps it from being collected twice.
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
    // The side decides which method of a runs: with a at x 100 and b at x 140, a gets
    // onCollideWith2; with the positions exchanged it gets onCollideWith1. At equal x neither
    // runs.
    const float ax = a->position().x;
    const float bx = b->position().x;
    if (ax < bx) {
        a->onCollideWith2(b);
    } else if (ax > bx) {
        a->onCollideWith1(b);
    }
}

// Only a dashing companion knocks things over; it never pushes anything physically.
void followPetBarrier(const Match& m) {
    m.contact->SetEnabled(false);
    FollowPet* pet = as<FollowPet>(m.first);
    Barrier* barrier = as<Barrier>(m.second);
    if (!pet || !barrier || barrier->hasFallen() || !pet->isKnocking()) return;
    barrier->onCollideWith(pet);
}

void playerRunway(const Match& m) {
    Player* player = as<Player>(m.first);
    auto* runway = as<RunwayElementsLayer>(m.second);
    if (player && runway) player->onCollideWith(runway);
}

// A ground below the runway: the camera stops following the hero's height.
void playerSubway(const Match& m) {
    Player* player = as<Player>(m.first);
    auto* subway = as<Subway>(m.second);
    if (player && subway) player->onCollideWith(subway);
}

// ---- every step while touching ----

void barrierBarrier(const Match& m) {
    Barrier* a = as<Barrier>(m.first);
    Barrier* b = as<Barrier>(m.second);
    if (!a || !b) return;
    // Two standing or two fallen barriers pass through each other. This also ends the pushing
    // below: once both report fallen, the next step takes this branch.
    if (a->hasFallen() == b->hasFallen()) {
        m.contact->SetEnabled(false);
        return;
    }
    Barrier* fallen = a->hasFallen() ? a : b;
    Barrier* standing = a->hasFallen() ? b : a;
    standing->onCollideWith(fallen);
    // The push is the fallen barrier's momentum, capped at 50: mass 4 at speed 5 gives 20, while
    // mass 4 at speed 20 would give 80 and is cut to 50.
    Collisions::stumble(fallen->getBody(), standing->getBody(), 50.0f, 12.5f);
}

// The contact is disabled before any test, so the hero is not stopped by the solver whatever the
// barrier's state. What the barrier feels comes from stumble and the two onCollideWith calls,
// repeated each step until it has fallen or the hero's deathOver is true.
void playerBarrier(const Match& m) {
    m.contact->SetEnabled(false);
    Player* player = as<Player>(m.first);
    Barrier* barrier = as<Barrier>(m.second);
    if (!player || !barrier || barrier->hasFallen() || player->deathOver()) return;
    const int type = barrier->getType();
    // Of the barrier types, the two fences alone get a push from the hero; the others just receive
    // the calls. The push comes first because it reads the hero's current velocity, which his own
    // handler could change.
    if (type == BarrierData::TYPE_SHORT_FENCE || type == BarrierData::TYPE_TALL_FENCE)
        stumbleByBarrierType(player->getBody(), barrier->getBody(), barrier);
    barrier->onCollideWith(player);
    player->onCollideWith(barrier);
}

// Leaves the contact as it is, so ground and barrier stay solid to each other, except in water,
// where PreSolve has already disabled the contact.
void barrierRunway(const Match&) {}

// ---- mounts ----

void playerAnimalBegin(const Match& m) {
    Player* player = as<Player>(m.first);
    RidableAnimal* animal = as<RidableAnimal>(m.second);
    if (!player || !animal) return;
    // No state is tested here, so both handlers also run for a mount that playerAnimalPre then
    // lets the hero pass through.
    player->onCollideWith(animal);
    animal->onCollideWith(player);
}

// A tripped mount trips the free one it runs into.
void animalAnimalBegin(const Match& m) {
    // a is fixture A's mount, b fixture B's.
    RidableAnimal* a = as<RidableAnimal>(m.firstIsA ? m.first : m.second);
    RidableAnimal* b = as<RidableAnimal>(m.firstIsA ? m.second : m.first);
    if (!a || !b) return;
    // The first test wins: if both mounts are tripped, b alone is told.
    if (a->state() == RidableAnimal::Tripped) {
        b->onCollideWith(a);
    } else if (b->state() == RidableAnimal::Tripped) {
        a->onCollideWith(b);
    }
}

void animalBarrier(const Match& m) {
    m.contact->SetEnabled(false);
    RidableAnimal* animal = as<RidableAnimal>(m.first);
    Barrier* barrier = as<Barrier>(m.second);
    if (!animal || !barrier || barrier->hasFallen()) return;
    // Unlike the hero, a mount pushes every barrier type, up to 50 for a tall fence and up to 5
    // for the rest. The push reads the mount's velocity before its handler can change it.
    stumbleByBarrierType(animal->getBody(), barrier->getBody(), barrier);
    animal->onCollideWith(barrier);
    barrier->onCollideWith(animal);
}

// Sits in the pre-solve table, so the mount hears about the ground on each step it touches it, not
// just on landing as the hero does. It is also called in water, with the contact already disabled.
void animalRunway(const Match& m) {
    RidableAnimal* animal = as<RidableAnimal>(m.first);
    auto* runway = as<RunwayElementsLayer>(m.second);
    if (animal && runway) animal->onCollideWith(runway);
}

// Two start mounts tumble through each other.
void animalAnimalPre(const Match& m) {
    RidableAnimal* a = as<RidableAnimal>(m.first);
    RidableAnimal* b = as<RidableAnimal>(m.second);
    if (a && b && a->isStartMount() && b->isStartMount()) m.contact->SetEnabled(false);
}

// The hero stands on a mount; he passes through one that is out, tripped or wholly above him.
void playerAnimalPre(const Match& m) {
    Player* player = as<Player>(m.first);
    RidableAnimal* animal = as<RidableAnimal>(m.second);
    if (!player || !animal) return;
    const int s = player->getState();
    const int state = animal->state();
    // Positions are centres, so half the height reaches an edge. A hero at y 200 with height 100
    // has his top at 250; a mount at y 320 with height 120 has its bottom at 260, so he passes
    // below. At y 215 his top is 265 and the contact stays solid.
    const float heroTop = player->position().y + player->getContactSize().height / 2.0f;
    const float animalBottom = animal->position().y - animal->getContactSize().height / 2.0f;
    if (s == Player::PetSkill || s == Player::Dead || state == RidableAnimal::Out ||
        state == RidableAnimal::Tripped || heroTop < animalBottom)
        m.contact->SetEnabled(false);
}

// ---- villagers ----

void villagerRunway(const Match& m) {
    Villager* villager = as<Villager>(m.first);
    auto* runway = as<RunwayElementsLayer>(m.second);
    if (villager && runway) villager->onCollideWith(runway);
}

// A standing barrier throws a running villager back and is pushed over by it.
void villagerBarrierBegin(const Match& m) {
    Villager* villager = as<Villager>(m.first);
    Barrier* barrier = as<Barrier>(m.second);
    if (!villager || !barrier || barrier->hasFallen()) return;
    if (!villager->isKnockedOrDead()) {
        // A negative limit selects the uncapped push: the villager's own mass times 16.5, in the
        // direction the barrier moves, which may be backwards.
        Collisions::stumble(barrier->getBody(), villager->getBody(), -1.0f, 2.0f);
        villager->onCollideWith(barrier);
    }
    // Tested again because the villager's handler has just run with this barrier and could have
    // changed it. The villager's velocity already includes the throw above, since Box2D applies
    // impulses at once; if that leaves him moving left, the capped push on the barrier still goes
    // forward.
    if (!barrier->hasFallen()) stumbleByBarrierType(villager->getBody(), barrier->getBody(), barrier);
    barrier->onCollideWith(villager);
}

// A knocked-down villager knocks over the one it touches.
void villagerVillagerBegin(const Match& m) {
    Villager* a = as<Villager>(m.first);
    Villager* b = as<Villager>(m.second);
    if (!a || !b) return;
    // A dead villager neither knocks nor is knocked. If both are knocked down, b alone is told.
    if (a->getVillagerState() == Villager::Dead || b->getVillagerState() == Villager::Dead) return;
    if (a->getVillagerState() == Villager::KnockedDown) {
        b->onCollideWith(a);
    } else if (b->getVillagerState() == Villager::KnockedDown) {
        a->onCollideWith(b);
    }
}

// Only a dashing companion knocks villagers over; it never pushes them physically.
void followPetVillager(const Match& m) {
    m.contact->SetEnabled(false);
    FollowPet* pet = as<FollowPet>(m.first);
    Villager* villager = as<Villager>(m.second);
    if (!pet || !villager || !pet->isKnocking() || villager->isKnockedOrDead()) return;
    villager->onCollideWith(pet);
}

// A fallen barrier lets villagers through; a standing one stops them.
void barrierVillager(const Match& m) {
    Barrier* barrier = as<Barrier>(m.first);
    if (barrier && barrier->hasFallen()) m.contact->SetEnabled(false);
}

// Running or jumping villagers meet the hero every step while they touch; the rest pass.
void playerVillager(const Match& m) {
    Player* player = as<Player>(m.first);
    Villager* villager = as<Villager>(m.second);
    // A failed cast counts as Dead, so the state test below also covers a null villager and the
    // calls after it can use the pointer.
    const int state = villager ? villager->getVillagerState() : Villager::Dead;
    if (!player || (state != Villager::Run && state != Villager::Jump) || player->deathOver()) {
        m.contact->SetEnabled(false);
        return;
    }
    player->onCollideWith(villager);
    villager->onCollideWith(player);
}

// For pairs that just have to pass through each other. Begin rows of the same pair still run,
// because BeginContact comes before PreSolve in a contact update.
void disableContact(const Match& m) { m.contact->SetEnabled(false); }

// A live fish or jellyfish the hero swims into: the obstacle first, then the hero's hurt.
void waterObstaclePlayer(const Match& m) {
    BarrierToWater* obstacle = as<BarrierToWater>(m.first);
    Player* hero = as<Player>(m.second);
    if (!obstacle || !hero || obstacle->getIsDeath()) return;
    obstacle->onCollideWith(hero);
    hero->onCollideWith(obstacle);
}

// A knocked-down villager trips the mount it touches; a tripped mount knocks the villager over.
void villagerAnimalBegin(const Match& m) {
    Villager* villager = as<Villager>(m.first);
    RidableAnimal* animal = as<RidableAnimal>(m.second);
    if (!villager || !animal) return;
    // The outcomes are: a knocked-down villager and any mount, the mount is told; a villager in
    // another living state and a tripped mount, the villager is told; a dead villager, or a free
    // mount with a villager who is not knocked down, nothing happens.
    const bool tripped = animal->getAnimalState() == RidableAnimal::Tripped;
    if (villager->getVillagerState() == Villager::Dead && tripped) return;
    if (villager->getVillagerState() == Villager::KnockedDown) {
        animal->onCollideWith(villager);
    } else if (tripped) {
        villager->onCollideWith(animal);
    }
}

// ---- pets, the chief, projectiles ----

// A catchable pet the hero reaches carries him into the catch-pet event.
void petPlayer(const Match& m) {
    Pet* pet = as<Pet>(m.first);
    Player* player = as<Player>(m.second);
    // The state test keeps the event from starting again while the hero is already in it. The pet
    // itself is not told.
    if (!pet || !player || !pet->isCatchPet() || player->getState() == Player::CatchPet) return;
    player->onCollideWith(pet);
}

void playerChief(const Match& m) {
    Player* player = as<Player>(m.first);
    VillagerHead* chief = as<VillagerHead>(m.second);
    if (!player || !chief) return;
    player->onCollideWith(chief);
    chief->onCollideWith(player);
}

void animalChief(const Match& m) {
    RidableAnimal* animal = as<RidableAnimal>(m.first);
    VillagerHead* chief = as<VillagerHead>(m.second);
    if (animal && chief) chief->onCollideWith(animal);
}

void arrowPlayer(const Match& m) {
    MonsterArrow* arrow = as<MonsterArrow>(m.first);
    Player* player = as<Player>(m.second);
    // A spent arrow may still be touching things, so it is tested before either side reacts. The
    // arrow's handler runs before the hero's.
    if (!arrow || !player || arrow->isSpent()) return;
    arrow->onCollideWith(player);
    player->onCollideWith(arrow);
}

void skillVillager(const Match& m) {
    AttackSkill* skill = as<AttackSkill>(m.first);
    Villager* villager = as<Villager>(m.second);
    // One skill can touch several elements within a step. Once it reports spent, the remaining
    // villager and barrier contacts are ignored.
    if (!skill || !villager || skill->isSpent() || villager->isKnockedOrDead()) return;
    skill->onCollideWith(villager);
    villager->onCollideWith(skill);
}

void skillBarrier(const Match& m) {
    AttackSkill* skill = as<AttackSkill>(m.first);
    Barrier* barrier = as<Barrier>(m.second);
    if (!skill || !barrier || skill->isSpent() || barrier->hasFallen()) return;
    skill->onCollideWith(barrier);
    barrier->onCollideWith(skill);
}

void skillRunway(const Match& m) {
    AttackSkill* skill = as<AttackSkill>(m.first);
    auto* runway = as<RunwayElementsLayer>(m.second);
    // isSpent is not tested here, so the skill's ground handler must cope with a skill that has
    // already been used up.
    if (skill && runway) skill->onCollideWith(runway);
}

void petAnimal(const Match& m) {
    m.contact->SetEnabled(false);
    Pet* pet = as<Pet>(m.first);
    RidableAnimal* animal = as<RidableAnimal>(m.second);
    if (!pet || !animal) return;
    const int state = animal->state();
    // Repeats on each step of overlap until the mount is out or tripped, so the mount's handler
    // for pets must tolerate repeated calls.
    if (state != RidableAnimal::Out && state != RidableAnimal::Tripped) animal->onCollideWith(pet);
}

void petPlayerPre(const Match& m) {
    Pet* pet = as<Pet>(m.first);
    // A catchable pet keeps its contact solid, while other pets let the hero through; a failed
    // cast is treated like the latter.
    if (!pet || !pet->isCatchPet()) m.contact->SetEnabled(false);
}

void petVillager(const Match& m) {
    m.contact->SetEnabled(false);
    Pet* pet = as<Pet>(m.first);
    Villager* villager = as<Villager>(m.second);
    if (pet && villager && !villager->isKnockedOrDead()) villager->onCollideWith(pet);
}

void petBarrier(const Match& m) {
    m.contact->SetEnabled(false);
    Pet* pet = as<Pet>(m.first);
    Barrier* barrier = as<Barrier>(m.second);
    if (!pet || !barrier || barrier->hasFallen()) return;
    // The pet's push is worked out from its velocity even though the contact is disabled, so the
    // barrier can topple without the pet being stopped.
    stumbleByBarrierType(pet->getBody(), barrier->getBody(), barrier);
    barrier->onCollideWith(pet);
}

// Parting villagers taunt each other, the contact's first villager first.
void villagerVillagerEnd(const Match& m) {
    Villager* a = as<Villager>(m.first);
    Villager* b = as<Villager>(m.second);
    if (!a || !b) return;
    a->onCollideEnd(b);
    b->onCollideEnd(a);
}

// For every ordered pair of kinds, the first row that matches it either way round, found once per
// table instead of per contact.
class Lookup {
public:
    // Each row fills two cells, straight and swapped, unless an earlier row already holds them. In
    // the begin table, row 2 gives (Prop, Player) the entry {2, false} and (Player, Prop) the
    // entry {2, true}. For a pair of the same kind both are one cell, which keeps swapped false,
    // so first is then fixture A's element.
    explicit Lookup(const std::vector<Row>& rows) : m_rows(rows) {
        for (size_t i = 0; i < rows.size(); ++i) {
            Entry& straight = at(rows[i].first, rows[i].second);
            if (straight.row < 0) straight = Entry{static_cast<int16_t>(i), false};
            Entry& swapped = at(rows[i].second, rows[i].first);
            if (swapped.row < 0) swapped = Entry{static_cast<int16_t>(i), true};
        }
    }

    void dispatch(b2Contact* contact) const {
        Physicalize* a = ownerOf(contact->GetFixtureA());
        Physicalize* b = ownerOf(contact->GetFixtureB());
        if (!a || !b) return;
        const Entry& entry = at(a->elementKind(), b->elementKind());
        // A pair without a row is left to the solver unchanged, so adding a kind without rows
        // gives it plain physical contact and no game event.
        if (entry.row < 0) return;
        const Row& row = m_rows[static_cast<size_t>(entry.row)];
        // If fixture A is the hero's and fixture B a coin's, the entry is swapped and the handler
        // gets the coin as first, the hero as second and firstIsA false.
        row.handler(entry.swapped ? Match{contact, b, a, false} : Match{contact, a, b, true});
    }

private:
    struct Entry {
        int16_t row = -1;
        bool swapped = false;
    };
    // Sizes the square table, so each kind's enum value must be below Count or at() would index
    // outside the array.
    static constexpr size_t kKinds = static_cast<size_t>(K::Count);
    Entry& at(K a, K b) { return m_entries[static_cast<size_t>(a) * kKinds + static_cast<size_t>(b)]; }
    const Entry& at(K a, K b) const { return m_entries[static_cast<size_t>(a) * kKinds + static_cast<size_t>(b)]; }

    // Held by reference, so the rows must outlive the Lookup and keep their order, since entries
    // store row indexes. The function-local static tables meet this.
    const std::vector<Row>& m_rows;
    std::array<Entry, kKinds * kKinds> m_entries{};
};

}  // namespace

b2Body* Collisions::Match::firstBody() const { return bodyOf(first); }
b2Body* Collisions::Match::secondBody() const { return bodyOf(second); }

// A pair needs one row here, in either order. A second row for the same pair, even with the kinds
// exchanged, would not be reached.
const std::vector<Collisions::Row>& Collisions::beginContactRows() {
    static const std::vector<Row> rows = {
        {K::Coin, K::Player, coinPlayer},
        {K::BarrierToWater, K::Player, waterObstaclePlayer},
        {K::Prop, K::Player, propPlayer},
        {K::Pet, K::Player, petPlayer},
        {K::Prop, K::Prop, propProp},
        {K::Player, K::VillagerHead, playerChief},
        {K::RidableAnimal, K::VillagerHead, animalChief},
        {K::Player, K::Runway, playerRunway},
        {K::Player, K::RidableAnimal, playerAnimalBegin},
        {K::RidableAnimal, K::RidableAnimal, animalAnimalBegin},
        {K::Player, K::Subway, playerSubway},
        {K::Villager, K::Runway, villagerRunway},
        {K::Villager, K::Barrier, villagerBarrierBegin},
        {K::Villager, K::Villager, villagerVillagerBegin},
        {K::FollowPet, K::Villager, followPetVillager},
        {K::Villager, K::RidableAnimal, villagerAnimalBegin},
        {K::MonsterArrow, K::Player, arrowPlayer},
        {K::AttackSkill, K::Villager, skillVillager},
        {K::AttackSkill, K::Barrier, skillBarrier},
        {K::AttackSkill, K::Runway, skillRunway},
        {K::FollowPet, K::Barrier, followPetBarrier},
    };
    return rows;
}

// Each table has its own Lookup, so a pair may be named in a different order here than in the
// begin table, as Barrier and Villager are. Box2D does not call PreSolve for sensor contacts, so
// pickups on sensor bodies, such as coins, must be handled at first touch.
const std::vector<Collisions::Row>& Collisions::preSolveRows() {
    static const std::vector<Row> rows = {
        {K::Barrier, K::Barrier, barrierBarrier},
        {K::Player, K::Barrier, playerBarrier},
        {K::Barrier, K::Runway, barrierRunway},
        {K::RidableAnimal, K::Barrier, animalBarrier},
        {K::RidableAnimal, K::Runway, animalRunway},
        {K::RidableAnimal, K::RidableAnimal, animalAnimalPre},
        {K::Player, K::RidableAnimal, playerAnimalPre},
        {K::Barrier, K::Villager, barrierVillager},
        {K::Player, K::Villager, playerVillager},
        {K::Villager, K::Villager, disableContact},
        {K::Villager, K::RidableAnimal, disableContact},
        {K::Pet, K::Pet, disableContact},
        {K::Pet, K::RidableAnimal, petAnimal},
        {K::Pet, K::Player, petPlayerPre},
        {K::Pet, K::Villager, petVillager},
        {K::Pet, K::Barrier, petBarrier},
    };
    return rows;
}

const std::vector<Collisions::Row>& Collisions::endContactRows() {
    static const std::vector<Row> rows = {
        {K::Villager, K::Villager, villagerVillagerEnd},
    };
    return rows;
}

Collisions::Collisions(RushRun* run) : m_rushRun(run) {}

Collisions::~Collisions() = default;

void Collisions::BeginContact(b2Contact* contact) {
    static const Lookup lookup(beginContactRows());
    lookup.dispatch(contact);
}

// Box2D also reports the end of a touching contact when a body or fixture is destroyed, possibly
// outside the world step. Elements must therefore still be valid, or detached from the body, at
// that moment.
void Collisions::EndContact(b2Contact* contact) {
    static const Lookup lookup(endContactRows());
    lookup.dispatch(contact);
}

void Collisions::PreSolve(b2Contact* contact, const b2Manifold* oldManifold) {
    Physicalize* a = ownerOf(contact->GetFixtureA());
    Physicalize* b = ownerOf(contact->GetFixtureB());
    if (!a || !b) return;
    // In water nothing stands on the ground; the table still applies.
    if ((a->elementKind() == K::Runway || b->elementKind() == K::Runway) && ZelqData::getInstance()->getIsInWater())
        contact->SetEnabled(false);
    // Built on the first contact that gets here and shared by all Collisions objects. No handler
    // enables a contact again, so the water rule above holds whatever the row does.
    static const Lookup lookup(preSolveRows());
    lookup.dispatch(contact);
}

void Collisions::stumble(b2Body* fromBody, b2Body* toBody, float limit, float pointY) {
    if (!fromBody || !toBody) return;
    // Momentum (30, 40) has length 50 and a horizontal share d of 0.6. A limit of 5 then gives a
    // horizontal push of 3, and a limit of 50 gives 30. Momentum (-30, 40) has d = -0.6, which the
    // capped case turns into 1, so a limit of 5 gives 5 forward.
    const b2Vec2 p = fromBody->GetMass() * fromBody->GetLinearVelocity();
    const float m = p.Length();
    // Near-zero momentum is not divided by its length, which avoids a division by zero. A capped
    // push from a body at rest has s = 0, leaving just the upward 1.
    float d = m < FLT_EPSILON ? p.x : p.x / m;
    float s = 0.0f;
    if (limit >= 0.0f) {
        s = std::min(limit, m);
        if (d <= 0.0f) d = 1.0f;  // a capped push always goes forward
    } else {
        // Here the pusher's speed does not matter, just its direction: a target of mass 2 and a
        // pusher moving straight left give d = -1 and s = 33, a push of -33.
        s = toBody->GetMass() * 16.5f;
    }
    if (toBody->GetType() != b2_dynamicBody) return;
    toBody->SetAwake(true);
    // pointY is a world height, not an offset from the body. Straight above the centre, the
    // horizontal part does all the turning: with the centre at 2 m and pointY 12.5 the arm is 10.5
    // m, so a push of 50 to the right turns the body clockwise by 525.
    toBody->ApplyLinearImpulse(b2Vec2(d * s, 1.0f), b2Vec2(toBody->GetWorldCenter().x, pointY), true);
}
