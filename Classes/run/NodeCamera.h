#pragma once
// Look-at camera of a run: turns the view matrix of eye, centre and up into the target node's
// additional transform. With eye and centre at the same x and y (the eye a hair in front) it is a
// plain translation of the target by (-eye x, -eye y), which is how the run mode scrolls.
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "engine/nodes/Node.h"

class NodeCamera : public engine::Ref {
public:
    struct Vec3 {
        float x = 0.0f;
        float y = 0.0f;
        float z = 0.0f;
        constexpr Vec3() = default;
        constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
        bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
    };

    // The eye's default distance in front of the centre (2 to the power -23).
    static constexpr float EYE_Z = 1.0f / 8388608.0f;

    // Autoreleased; null for a null target. The target is not retained.
    static NodeCamera* create(engine::Node* target);
    static NodeCamera* create();

    void setEye(const Vec3& eye);
    void setEye(float x, float y, float z);
    void setCenter(const Vec3& center);
    // Both at once, the view built once: the run moves them together every frame.
    void setEyeAndCenter(const Vec3& eye, const Vec3& center);
    void setUp(const Vec3& up);
    const Vec3& getEye() const { return m_eye; }
    const Vec3& getCenter() const { return m_center; }
    const Vec3& getUp() const { return m_up; }

    // A null node is ignored.
    void setTargetNode(engine::Node* node);
    engine::Node* getTargetNode() const { return m_targetNode; }

    // Sets the target's additional transform from the vectors.
    void updateTransform();
    // Back to centre (0, 0, 0), eye (0, 0, EYE_Z), up (0, 1, 0); the target is not touched.
    void restore();

    NodeCamera() = default;

private:
    Vec3 m_center{0.0f, 0.0f, 0.0f};
    Vec3 m_eye{0.0f, 0.0f, EYE_Z};
    Vec3 m_up{0.0f, 1.0f, 0.0f};
    engine::Node* m_targetNode = nullptr;
};
