#pragma once
// An armature node built from loaded package data (ArmatureDataManager): its bones drawn in
// package order, each as its picture from the package's sheet (a coloured box when the picture
// is not loaded), child armatures shown on their bones, and an animation it advances every frame
// while running.
#include <string>
#include <vector>

#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureData.h"
#include "engine/armature/Bone.h"
#include "engine/nodes/Node.h"

namespace engine {

class SpriteFrame;

class Armature : public Node {
public:
    // Never null: without data under that name it is an empty armature (no bones, no movements,
    // zero size), logged once per name.
    static Armature* create(const std::string& name);
    bool init(const std::string& name);

    // The armature's name (the node name starts out as it too, but may be changed).
    const std::string& getName() const { return m_armatureName; }
    bool hasData() const { return static_cast<bool>(m_data); }
    // Null for an empty armature.
    ArmatureData* getArmatureData() const { return m_data.get(); }
    ArmatureAnimation* getAnimation() const { return m_animation; }

    // Null when there is no bone of that name.
    Bone* getBone(const std::string& name) const;
    // In drawing order.
    const std::vector<Bone*>& getBones() const { return m_bones; }
    // The bone of another armature this one is shown on, or null.
    Bone* getParentBone() const { return m_parentBone; }

    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    Armature();
    ~Armature() override;

private:
    friend class Bone;
    bool isOnOwnBone(const Node* child) const;
    // Brings every bone's pose up to the movement playing and its time. A pose depends on those
    // two alone (bones keep their rest boxes and parents), so it is rebuilt only when one changes.
    void updatePoses();

    // Per bone, in bone order.
    struct PosedBone {
        const std::vector<BoneKeyData>* keys = nullptr;  // in the posed movement; null without keys
        bool moved = false;                              // its own pose is not the rest pose
        AffineTransform local;                           // its own pose, where moved
        // Its pose with its parents' poses: armature space to where the bone is drawn.
        AffineTransform pose;
    };

    std::string m_armatureName;
    RefPtr<ArmatureData> m_data;
    ArmatureAnimation* m_animation = nullptr;  // owned
    std::vector<Bone*> m_bones;                // owned
    Bone* m_parentBone = nullptr;
    std::vector<RefPtr<SpriteFrame>> m_pictures;  // per bone, null where there is none
    std::vector<PosedBone> m_posed;
    bool m_posesBuilt = false;
    const MovementData* m_posedMovement = nullptr;
    bool m_posedKeyed = false;  // some bone has keys in m_posedMovement
    float m_posedTime = 0;
};

}  // namespace engine
