#pragma once
// A ground strip below the runway with a body of its own: one picture ("tem.jpg") repeated
// without gaps at height -150, over one static edge along its top. A hero who touches it stops
// the camera from following his height. No run mode builds it.
#include <string>

#include <box2d/box2d.h>

#include "actors/Physicalize.h"
#include "run/OrgnizedSceneGenerator.h"
#include "run/PerspectiveLayer.h"

class Subway : public Physicalize, public PerspectiveLayer {
public:
    static constexpr const char* PICTURE = "tem.jpg";
    static constexpr float STRIP_Y = -150.0f;

    explicit Subway(b2World& world);
    // Destroys the body while the world still holds bodies.
    ~Subway() override;

    std::string className() const override { return "Subway"; }
    ElementKind elementKind() const override { return ElementKind::Subway; }

    b2Body* body() const { return m_body; }

private:
    b2World* m_world;
    b2Body* m_body = nullptr;
    OrgnizedSceneGenerator m_generator;
};
