#pragma once
// What an armature package's skeleton file holds, parsed: the armature (size, bones in drawing
// order) and its animation (movements with their frame events). Immutable once loaded, shared by
// reference between the data manager and every armature built from it.
#include <map>
#include <string>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

namespace engine {

class AnimationData;

struct BoneData {
    std::string name;
    std::string parent;  // "" for a root
    // Centre and size of the bone's box in the armature's space (origin bottom-left, y up).
    float x = 0, y = 0, w = 0, h = 0;
    Color3B color;
    std::string childArmature;  // "" for none
    std::string frame;          // the bone's picture in the package's sheet
};

struct FrameEventData {
    float time = 0;  // seconds into the movement
    std::string name;
    std::string bone;
};

// Where a bone is at a key time of a movement: its box moved by (x, y) from the rest place and
// turned by `rotation` degrees (clockwise, as a node's rotation) about the box's centre.
struct BoneKeyData {
    float time = 0;
    float x = 0, y = 0, rotation = 0;
};

struct BonePose {
    float x = 0, y = 0, rotation = 0;
};

struct MovementData {
    std::string name;
    float duration = 0;  // seconds at speed 1, above 0
    bool loop = false;
    std::vector<FrameEventData> events;  // sorted by time
    std::map<std::string, std::vector<BoneKeyData>> keys;  // by bone, sorted by time

    // The bone's pose at `time`, between the keys around it (the rest pose without keys).
    BonePose poseAt(const std::string& bone, float time) const;
    // The same for one bone's key list, already looked up; null (or empty) is the rest pose.
    static BonePose poseAt(const std::vector<BoneKeyData>* boneKeys, float time);
    // Null when the bone has no keys in this movement.
    const std::vector<BoneKeyData>* keysOf(const std::string& bone) const;
};

class ArmatureData : public Ref {
public:
    const std::string& getName() const { return m_name; }
    const Size& getSize() const { return m_size; }
    const std::vector<BoneData>& getBones() const { return m_bones; }
    const BoneData* getBoneData(const std::string& name) const;

    ArmatureData() = default;

private:
    friend bool parseArmatureJson(const std::string&, ArmatureData*, AnimationData*, std::string*);
    std::string m_name;
    Size m_size;
    std::vector<BoneData> m_bones;
};

class AnimationData : public Ref {
public:
    const std::string& getName() const { return m_name; }
    // Null when the armature has no movement of that name.
    MovementData* getMovement(const std::string& name);
    const MovementData* getMovement(const std::string& name) const;
    // By place in the package's list; null out of range.
    const MovementData* getMovementByIndex(int index) const;
    int getMovementCount() const { return static_cast<int>(m_movements.size()); }
    const std::vector<MovementData>& getMovements() const { return m_movements; }
    std::vector<std::string> getMovementNames() const;

    AnimationData() = default;

private:
    friend bool parseArmatureJson(const std::string&, ArmatureData*, AnimationData*, std::string*);
    std::string m_name;
    std::vector<MovementData> m_movements;
};

// Fills both objects from the skeleton file's JSON text. On failure returns false, leaves a
// one-line reason in `error` and the objects half filled. Thread-safe (no engine state).
bool parseArmatureJson(const std::string& text, ArmatureData* armature, AnimationData* animation,
                       std::string* error);

}  // namespace engine
