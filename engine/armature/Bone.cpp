/*
 * Ties a bone to the armature shown on it. The link runs both ways, m_childArmature retained and
 * m_parentBone plain, so setChildArmature() and the destructor have to clear both ends together.
 */
#include "engine/armature/Bone.h"

#include "engine/armature/Armature.h"
#include "engine/base/Log.h"

namespace engine {

Bone::Bone(Armature* armature, const BoneData& data) : m_armature(armature), m_data(data) {}

Bone::~Bone() {
    if (m_childArmature) {
        m_childArmature->m_parentBone = nullptr;
        m_childArmature->release();
    }
}

BoneWorldInfo Bone::getWorldInfo() const {
    const Vec2 local = getPosition();
    const Vec2 world = m_armature ? m_armature->convertToWorldSpace(local) : local;
    return BoneWorldInfo{world.x, world.y};
}

void Bone::setChildArmature(Armature* armature) {
    if (armature == m_childArmature) return;
    if (armature && m_armature) {
        // Showing an armature on its own bone, or on a bone of something it contains, makes a loop.
        for (const Node* node = m_armature; node; node = node->getParent()) {
            if (node == armature) {
                ELOG_ERROR("armature", "bone \"%s\" of \"%s\" cannot show \"%s\", which contains it",
                           getName().c_str(), m_armature->getName().c_str(), armature->getName().c_str());
                return;
            }
        }
    }
    if (Armature* old = m_childArmature) {
        // Both links are cleared before the node is removed, so code reached from the removal
        // finds the bone already empty.
        m_childArmature = nullptr;
        old->m_parentBone = nullptr;
        if (m_armature && old->getParent() == m_armature) old->removeFromParent();
        old->release();
    }
    if (!armature) return;
    // Retained first, because the bone or parent it is taken from next may hold the only other
    // references.
    armature->retain();
    if (armature->m_parentBone) armature->m_parentBone->setChildArmature(nullptr);
    if (armature->getParent()) armature->removeFromParent();
    m_childArmature = armature;
    armature->m_parentBone = this;
    if (m_armature) {
        armature->setAnchorPoint(Vec2(0.5f, 0.5f));
        armature->setPosition(getPosition());
        m_armature->addChild(armature);
    }
}

}  // namespace engine
