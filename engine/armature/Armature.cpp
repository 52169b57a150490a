/*
 * Builds a skeleton of bones from loaded armature data, poses it from the current movement and
 * draws it. init fills the bones, their pictures and their pose slots as parallel lists, then
 * links parents and builds nested armatures by calling create again. Afterwards update advances
 * the animation, while draw has updatePoses refresh the transforms when the movement or its time
 * has changed and then paints the visible bones in list order. visit passes over armatures shown
 * on bones, because draw shows them with their bone's pose.
 */
#include "engine/armature/Armature.h"

#include <algorithm>
#include <cmath>

#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Log.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/render/Renderer.h"

namespace engine {
namespace {

// Armatures being built right now, outermost first: a package whose child armatures lead back
// to itself would otherwise build forever.
std::vector<std::string>& buildStack() {
    static std::vector<std::string> stack;
    return stack;
}

}  // namespace

Armature::Armature() = default;

Armature::~Armature() {
    for (Bone* bone : m_bones) {
        // Something else may still hold the bone after this release, so its pointer back to the
        // armature is cleared first. The animation gets the same treatment below.
        bone->m_armature = nullptr;
        bone->release();
    }
    m_bones.clear();
    // Still null if init stopped because Node::init failed.
    if (m_animation) {
        m_animation->m_armature = nullptr;
        m_animation->release();
    }
}

Armature* Armature::create(const std::string& name) { return createWithInit<Armature>(name); }

// An unknown name still succeeds: the result has no bones and draws nothing of its own, so callers
// get a usable node instead of null.
bool Armature::init(const std::string& name) {
    if (!Node::init()) return false;
    m_armatureName = name;
    setName(name);
    // A face shown on a head fades and tints with the body.
    setCascadeOpacityEnabled(true);
    setCascadeColorEnabled(true);

    ArmatureDataManager* manager = ArmatureDataManager::getInstance();
    m_data = RefPtr<ArmatureData>(manager->getArmatureData(name));
    // Created even without data, since update and updatePoses use it unchecked.
    m_animation = new ArmatureAnimation(this, m_data ? manager->getAnimationData(name) : nullptr);
    if (!m_data) {
        logOnce("armature-missing:" + name, LogLevel::Warn, "armature",
                "armature \"%s\" is not loaded; using an empty armature", name.c_str());
    } else {
        setContentSize(m_data->getSize());
        for (const BoneData& data : m_data->getBones()) {
            m_bones.push_back(new Bone(this, data));
            m_bones.back()->m_index = m_bones.size() - 1;
            // A bone without a frame name gets a null entry, which keeps m_pictures on the same
            // indexes as m_bones.
            m_pictures.emplace_back(data.frame.empty() ? nullptr : SpriteFrameCache::getInstance()->findSpriteFrame(data.frame));
        }
        m_posed.resize(m_bones.size());
        // A second pass, once all bones exist, because a parent may come after its child in the
        // data. A bone whose parent name is not found stays a root.
        for (Bone* bone : m_bones) {
            if (bone->m_data.parent.empty()) continue;
            if (Bone* parent = getBone(bone->m_data.parent)) {
                bone->m_parent = parent;
                parent->m_children.push_back(bone);
            }
        }
        std::vector<std::string>& stack = buildStack();
        stack.push_back(name);
        for (Bone* bone : m_bones) {
            const std::string& child = bone->m_data.childArmature;
            if (child.empty()) continue;
            // Only armatures still under construction count. If A shows B and B shows A, the stack
            // is {A, B} when B's bone asks for A, so that bone is left without a child. Two bones
            // of A may both show B, as B is popped after each build.
            if (std::find(stack.begin(), stack.end(), child) != stack.end()) {
                logOnce("armature-cycle:" + name + "/" + bone->getName(), LogLevel::Error, "armature",
                        "armature \"%s\": bone \"%s\" would show \"%s\", which contains it; left out", name.c_str(),
                        bone->getName().c_str(), child.c_str());
                continue;
            }
            bone->setChildArmature(Armature::create(child));
        }
        stack.pop_back();
    }
    return true;
}

// With duplicate names the first bone in data order wins; null when there is none.
Bone* Armature::getBone(const std::string& name) const {
    for (Bone* bone : m_bones)
        if (bone->getName() == name) return bone;
    return nullptr;
}

void Armature::onEnter() {
    Node::onEnter();
    // Here rather than in init: cleanup drops the update, and a node can be added again later.
    scheduleUpdate();
}

void Armature::update(float dt) {
    // A movement callback may remove and free this armature.
    RefPtr<Armature> keep(this);
    m_animation->update(dt);
}

// True only for an armature attached to a bone of this one; other armatures added as plain
// children are visited the usual way.
bool Armature::isOnOwnBone(const Node* child) const {
    const Armature* armature = dynamic_cast<const Armature*>(child);
    return armature && armature->m_parentBone && armature->m_parentBone->m_armature == this;
}

void Armature::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!m_visible) return;
    const AffineTransform transform = parentTransform * getNodeToParentTransform();
    // As Node::visit, except that armatures shown on bones are drawn with their bone.
    size_t i = 0;
    for (; i < m_children.size() && m_children[i]->getLocalZOrder() < 0; ++i)
        if (!isOnOwnBone(m_children[i])) m_children[i]->visit(renderer, transform);
    draw(renderer, transform);
    for (; i < m_children.size(); ++i)
        if (!isOnOwnBone(m_children[i])) m_children[i]->visit(renderer, transform);
}

// Fills m_posed with one transform per bone, in the armature's space. Repeated draws at the same
// movement and time return early and reuse the previous result.
void Armature::updatePoses() {
    const MovementData* movement = m_animation->m_movement;
    const float time = static_cast<float>(m_animation->m_time);
    // Without keys every bone rests, whatever the time.
    if (m_posesBuilt && movement == m_posedMovement && (time == m_posedTime || !m_posedKeyed)) return;
    if (!m_posesBuilt || movement != m_posedMovement) {
        m_posedKeyed = false;
        for (size_t i = 0; i < m_bones.size(); ++i) {
            // Keys are looked up by bone name only when the movement changes; later frames reuse
            // the stored pointer.
            m_posed[i].keys = movement ? movement->keysOf(m_bones[i]->getName()) : nullptr;
            m_posedKeyed = m_posedKeyed || m_posed[i].keys;
        }
    }
    m_posesBuilt = true;
    m_posedMovement = movement;
    m_posedTime = time;
    for (size_t i = 0; i < m_bones.size(); ++i) {
        PosedBone& posed = m_posed[i];
        const BonePose p = MovementData::poseAt(posed.keys, time);
        // An unmoved bone keeps whatever was in `local` from an earlier pose, so `local` may be
        // read only while `moved` is true.
        posed.moved = !(p.x == 0 && p.y == 0 && p.rotation == 0);
        if (!posed.moved) continue;
        // The sign is flipped before building the matrix: a rotation of 90 gives cr = 0 and sr =
        // -1.
        const float radians = -degreesToRadians(p.rotation);
        const float cr = std::cos(radians), sr = std::sin(radians);
        const Vec2 centre = m_bones[i]->getPosition();
        // Turned about the box's centre, then moved.
        posed.local = AffineTransform::translation(centre.x + p.x, centre.y + p.y) *
                      AffineTransform(cr, sr, -sr, cr, 0, 0) * AffineTransform::translation(-centre.x, -centre.y);
    }
    // From the bone up, each parent's pose applied after what is below it.
    for (size_t i = 0; i < m_bones.size(); ++i) {
        AffineTransform pose;
        // For a hand on an arm this yields arm.local * hand.local, so the hand turns first and the
        // arm then carries it. It needs the local transforms of all bones, hence a separate loop:
        // a parent can have a higher index than its child.
        for (const Bone* b = m_bones[i]; b; b = b->m_parent) {
            const PosedBone& up = m_posed[b->m_index];
            if (up.moved) pose = up.local * pose;
        }
        m_posed[i].pose = pose;
    }
}

// Later bones cover earlier ones, and a nested armature is drawn right after its bone, beneath the
// bones that follow.
void Armature::draw(Renderer* renderer, const AffineTransform& transform) {
    const uint8_t opacity = getDisplayedOpacity();
    const Color3B tint = getDisplayedColor();
    updatePoses();
    for (size_t i = 0; i < m_bones.size(); ++i) {
        Bone* bone = m_bones[i];
        // Hides the bone's nested armature too, but not its child bones, which still follow its
        // pose.
        if (!bone->m_visible) continue;
        const AffineTransform posed = transform * m_posed[i].pose;
        SpriteFrame* picture = m_pictures[i].get();
        if (picture && picture->getTexture()) {
            TextureQuad quad;
            quad.texture = picture->getTexture();
            quad.textureRect = picture->getRect();
            quad.rect = bone->getBox();
            quad.transform = posed;
            quad.color = Color4B(tint, opacity);
            renderer->drawTexture(quad);
        } else {
            // Without a usable picture the bone's box is filled with its own colour, scaled by the
            // tint: 200 under a tint of 128 gives 200 * 128 / 255 = 100, and a tint of 255 leaves
            // it unchanged.
            const Color3B& c = bone->m_data.color;
            const Color4B color(static_cast<uint8_t>(c.r * tint.r / 255), static_cast<uint8_t>(c.g * tint.g / 255),
                                static_cast<uint8_t>(c.b * tint.b / 255), opacity);
            renderer->drawSolidRect(posed, bone->getBox(), color);
        }
        Armature* child = bone->m_childArmature;
        // Skips a nested armature that has since been detached or moved to another node.
        if (child && child->getParent() == this) child->visit(renderer, posed);
    }
}

}  // namespace engine
