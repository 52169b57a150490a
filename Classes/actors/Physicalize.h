#pragma once
// Root of everything that owns a physics body. The contact listener and the element lookups tell
// objects apart by className(); a body's user data always holds the Physicalize* of its owner.
#include <cstdint>
#include <string>

#include <box2d/box2d.h>

class Physicalize {
public:
    static constexpr float PIXELS_TO_METERS = 1.0f / 32.0f;
    static constexpr float METERS_TO_PIXELS = 32.0f;

    virtual ~Physicalize() = default;
    virtual std::string className() const = 0;

    // The owner a body's user data names; null for a null body or a body without an owner.
    static Physicalize* fromBody(b2Body* body) {
        return body ? reinterpret_cast<Physicalize*>(body->GetUserData().pointer) : nullptr;
    }
    // Points the body's user data at `owner` (null clears it).
    static void setBodyOwner(b2Body* body, Physicalize* owner) {
        if (body) body->GetUserData().pointer = reinterpret_cast<uintptr_t>(owner);
    }
};
