#pragma once
// The run's contact listener: turns physics contacts into game events. It tells the two elements
// of a contact apart by their elementKind() and looks the pair up in three tables (first touch,
// every step before solving, parting); each row names two kinds, matches them in either order
// and calls the elements' onCollideWith handlers. A new kind of actor adds its name to
// Physicalize::ElementKind and its rows to the tables in Collisions.cpp, one line each.
//
// Handlers run inside the world step: they change impulses, flags and animations and mark
// elements for removal; anything that reshapes fixtures or destroys bodies goes through
// RunwayElementsLayer::afterStep.
#include <cstdint>
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "actors/Physicalize.h"

class RushRun;

// Collision categories (16-bit fixture filters); each mask is the complement of its category.
constexpr uint16_t playerCategory = 0x0002;
constexpr uint16_t playerFilterMask = 0xFFFD;
constexpr uint16_t normalRidableAnimalCategory = 0x0004;
constexpr uint16_t normalRidableAnimalFilterMask = 0xFFFB;
constexpr uint16_t tripRidableAnimalCategory = 0x0008;
constexpr uint16_t tripRidableAnimalFilterMask = 0xFFF7;
constexpr uint16_t villagerCategory = 0x0010;
constexpr uint16_t villagerFilterMask = 0xFFEF;
constexpr uint16_t runwayCategory = 0x0020;
constexpr uint16_t runwayFilterMask = 0xFFDF;
constexpr uint16_t barrierCategory = 0x0040;
constexpr uint16_t barrierFilterMask = 0xFFBF;
constexpr uint16_t followPetCategory = 0x0080;
constexpr uint16_t followPetFilterMask = 0xFF7F;
// Coins keep the default category but leave it out of their mask: coins drawn together by the
// magnet never meet each other (nor the other default-category pickups, which have no coin row).
constexpr uint16_t coinFilterMask = 0xFFFE;
constexpr uint16_t filterAllCollisionCategory = 0x0000;
constexpr uint16_t filterAllCollisionMask = 0x0000;

class Collisions : public b2ContactListener {
public:
    // One matched contact, its elements in the row's order: `first` is of the row's first kind.
    // `firstIsA` tells whether `first` owns the contact's fixture A.
    struct Match {
        b2Contact* contact = nullptr;
        Physicalize* first = nullptr;
        Physicalize* second = nullptr;
        bool firstIsA = true;
        b2Body* firstBody() const;
        b2Body* secondBody() const;
    };
    using Handler = void (*)(const Match& match);
    struct Row {
        Physicalize::ElementKind first;
        Physicalize::ElementKind second;
        Handler handler;
    };

    explicit Collisions(RushRun* run);
    ~Collisions() override;

    void BeginContact(b2Contact* contact) override;
    void EndContact(b2Contact* contact) override;
    void PreSolve(b2Contact* contact, const b2Manifold* oldManifold) override;
    void PostSolve(b2Contact* contact, const b2ContactImpulse* impulse) override {}

    // Pushes `toBody` along `fromBody`'s momentum: limit >= 0 caps the push and never goes
    // backwards; limit < 0 pushes with toBody's mass x 16.5. Applied at (toBody's centre x,
    // pointY metres), so a push off the centre also turns the body. Static bodies are not moved.
    static void stumble(b2Body* fromBody, b2Body* toBody, float limit, float pointY);

    // The tables, in test order (the first matching row handles the event).
    static const std::vector<Row>& beginContactRows();
    static const std::vector<Row>& preSolveRows();
    static const std::vector<Row>& endContactRows();

    RushRun* getRushRun() const { return m_rushRun; }

private:
    RushRun* m_rushRun = nullptr;  // kept, not read
};
