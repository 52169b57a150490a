#pragma once
// One bone of an armature: its rest box from the package, its place in the bone hierarchy and
// the armature shown on it, if any. Owned by its armature.
#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class Armature;

// A point in world (design) space.
struct BoneWorldInfo {
    float x = 0;
    float y = 0;
};

class Bone : public Ref {
public:
    const std::string& getName() const { return m_data.name; }
    const BoneData& getBoneData() const { return m_data; }
    Armature* getArmature() const { return m_armature; }
    // Null for a root bone.
    Bone* getParentBone() const { return m_parent; }
    const std::vector<Bone*>& getChildBones() const { return m_children; }

    // Centre of the bone's box in the armature's space, and the box itself.
    Vec2 getPosition() const { return Vec2(m_data.x, m_data.y); }
    Rect getBox() const { return Rect(m_data.x - m_data.w / 2, m_data.y - m_data.h / 2, m_data.w, m_data.h); }
    // The bone's centre in world space, through the armature node's current transform.
    BoneWorldInfo getWorldInfo() const;

    // The armature shown on this bone (a face on a head), drawn right after the bone's box.
    // Setting one adds it as a child node of the owning armature, centred on the bone; the one it
    // replaces is removed. Null removes it.
    Armature* getChildArmature() const { return m_childArmature; }
    void setChildArmature(Armature* armature);

    // Hidden bones are not drawn, nor their child armature.
    void setVisible(bool visible) { m_visible = visible; }
    bool isVisible() const { return m_visible; }

    Bone(Armature* armature, const BoneData& data);
    ~Bone() override;

private:
    friend class Armature;
    Armature* m_armature;  // owner, not retained
    BoneData m_data;
    size_t m_index = 0;  // among its armature's bones
    Bone* m_parent = nullptr;
    std::vector<Bone*> m_children;
    Armature* m_childArmature = nullptr;  // a child node of m_armature, retained here too
    bool m_visible = true;
};

}  // namespace engine
