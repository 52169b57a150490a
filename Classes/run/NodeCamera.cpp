#include "run/NodeCamera.h"

#include <cmath>

namespace {

using Vec3 = NodeCamera::Vec3;

Vec3 sub(const Vec3& a, const Vec3& b) { return Vec3(a.x - b.x, a.y - b.y, a.z - b.z); }
Vec3 cross(const Vec3& a, const Vec3& b) {
    return Vec3(a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x);
}
float dot(const Vec3& a, const Vec3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
bool normalize(Vec3& v) {
    const float len = std::sqrt(dot(v, v));
    if (!(len > 0.0f) || !std::isfinite(len)) return false;
    v = Vec3(v.x / len, v.y / len, v.z / len);
    return true;
}

// The x and y rows of the look-at view matrix, as a 2D transform of the target's plane (z 0).
engine::AffineTransform lookAt(const Vec3& eye, const Vec3& center, const Vec3& up) {
    Vec3 f = sub(center, eye);
    Vec3 u = up;
    Vec3 s;
    if (normalize(f) && normalize(u)) {
        s = cross(f, u);
        if (normalize(s)) {
            u = cross(s, f);
            return engine::AffineTransform(s.x, u.x, s.y, u.y, -dot(s, eye), -dot(u, eye));
        }
    }
    // Eye on the centre, or up along the line of sight: no view direction, so the camera falls
    // back to the plain scroll it is used for.
    return engine::AffineTransform::translation(-eye.x, -eye.y);
}

}  // namespace

NodeCamera* NodeCamera::create(engine::Node* target) {
    if (!target) return nullptr;
    auto* camera = new NodeCamera();
    camera->m_targetNode = target;
    camera->autorelease();
    return camera;
}

NodeCamera* NodeCamera::create() {
    auto* camera = new NodeCamera();
    camera->autorelease();
    return camera;
}

void NodeCamera::setEye(const Vec3& eye) {
    m_eye = eye;
    updateTransform();
}

void NodeCamera::setEye(float x, float y, float z) { setEye(Vec3(x, y, z)); }

void NodeCamera::setCenter(const Vec3& center) {
    m_center = center;
    updateTransform();
}

void NodeCamera::setEyeAndCenter(const Vec3& eye, const Vec3& center) {
    m_eye = eye;
    m_center = center;
    updateTransform();
}

void NodeCamera::setUp(const Vec3& up) {
    m_up = up;
    updateTransform();
}

void NodeCamera::setTargetNode(engine::Node* node) {
    if (node) m_targetNode = node;
}

void NodeCamera::updateTransform() {
    if (!m_targetNode) return;
    const engine::AffineTransform view = lookAt(m_eye, m_center, m_up);
    const engine::Vec2 a = m_targetNode->getAnchorPointInPoints();
    engine::AffineTransform m;
    // The view turns about the anchor, as the node's own transform does.
    const bool anchored = a.x != 0.0f || a.y != 0.0f;
    if (anchored) m = m * engine::AffineTransform::translation(a.x, a.y);
    m = m * view;
    if (anchored) m = m * engine::AffineTransform::translation(-a.x, -a.y);
    m_targetNode->setAdditionalTransform(m);
}

void NodeCamera::restore() {
    m_center = Vec3(0.0f, 0.0f, 0.0f);
    m_eye = Vec3(0.0f, 0.0f, EYE_Z);
    m_up = Vec3(0.0f, 1.0f, 0.0f);
}
