#pragma once
// Root of everything that owns a physics body. The element lookups tell objects apart by
// className(), the contact listener by elementKind(); a body's user data always holds the
// Physicalize* of its owner.
#include <cstdint>
#include <string>

#include <box2d/box2d.h>

class Physicalize {
public:
    static constexpr float PIXELS_TO_METERS = 1.0f / 32.0f;
    static constexpr float METERS_TO_PIXELS = 32.0f;

    // What the contact listener tells elements apart by. A new kind of actor adds its name before
    // Count and returns it from elementKind(); None takes part in no contact row.
    enum class ElementKind : uint8_t {
        None,
        Player,
        Coin,
        Prop,
        FollowPet,
        RidableAnimal,
        Villager,
        Barrier,
        Runway,
        BarrierToWater,
        Pet,
        VillagerHead,
        MonsterArrow,
        AttackSkill,
        Subway,
        Count
    };

    virtual ~Physicalize() = default;
    virtual std::string className() const = 0;
    virtual ElementKind elementKind() const { return ElementKind::None; }

    // The owner a body's user data names; null for a null body or a body without an owner.
    static Physicalize* fromBody(b2Body* body) {
        return body ? reinterpret_cast<Physicalize*>(body->GetUserData().pointer) : nullptr;
    }
    // Points the body's user data at `owner` (null clears it).
    static void setBodyOwner(b2Body* body, Physicalize* owner) {
        if (body) body->GetUserData().pointer = reinterpret_cast<uintptr_t>(owner);
    }
};
