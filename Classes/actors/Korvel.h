#pragma once
// Base of every actor that runs along the runway on its own: a runway element with a skeletal
// armature and a speed model (wanted speed times a current scale, one impulse a frame).
#include <string>

#include <box2d/box2d.h>

#include "Base/ArmaturePlayer.h"
#include "engine/base/Ref.h"
#include "engine/base/Types.h"
#include "run/RunwayElementsLayer.h"

namespace engine {
class Node;
}  // namespace engine

class Korvel : public RunwayElementsLayer::Element {
public:
    Korvel();
    // Releases the armature; the element base then clears and destroys the body.
    ~Korvel() override;

    std::string className() const override { return "Korvel"; }
    engine::Vec2 position() const override;
    // Forwards to the float overload with the velocity's x.
    b2Body* physicalize(b2World& world, const engine::Vec2& position, const engine::Vec2& vec) override;
    // The host layer frees a dropped actor through this: the actor deletes itself.
    void onRemove() override;
    void update(float dt) override = 0;

    // Stores the wanted speed, then places the element with velocity (wantedVelocity, 0).
    virtual void beginAt(RunwayElementsLayer* layer, const engine::Vec2& position, float wantedVelocity);
    // Base body (every override calls it first): stores the name, makes the armature with its
    // events bound to playCallBack, retains it and anchors it at the feet (0.5, 0).
    virtual void initArmature(const std::string& name) = 0;
    virtual void playCallBack(engine::Ref* ref) = 0;
    // Armature at (x, y - yOffset); a yOffset of 0 means half the contact height.
    virtual void setArmaturePosition(const engine::Vec2& position, float yOffset);
    virtual b2Body* physicalize(b2World& world, const engine::Vec2& position, float wantedVelocity) = 0;

    // The speed model, once a frame for an actor that drives itself.
    void updateRun(float dt);

    void setWantVelocity(float v) { m_wantVelocity = v; }
    float getWantVelocity() const { return m_wantVelocity; }
    void setVelScale(float scale, bool alsoBase = false);
    void setBaseVelScale(float scale) { m_baseVelScale = scale; }
    float getBaseVelScale() const { return m_baseVelScale; }
    float getCurrentVelScale() const { return m_currentVelScale; }
    void restoreVelScale() { m_currentVelScale = m_baseVelScale; }
    // Wanted speed times current scale, pixels a second.
    float getCurrentVel() const { return m_wantVelocity * m_currentVelScale; }

    const engine::Size& getContactSize() const { return m_contactSize; }
    void setContactSize(const engine::Size& size) { m_contactSize = size; }
    float getRunTime() const { return m_runTime; }
    ArmaturePlayer* getArmature() const { return m_armature; }
    const std::string& getArmatureName() const { return m_armatureName; }

    // Among the host's elements of that kind, the nearest one strictly ahead in x; its distance
    // (its x minus ours) goes to `distanceOut` when given. Null when none lies ahead.
    RunwayElementsLayer::Element* nearestElementInFront(ElementKind kind, float* distanceOut = nullptr);

    // Unused by the run (the hero's water mode is its own); kept for actors that may want it.
    void getIntoWater();
    void getOutOfWater();

protected:
    // A dynamic body at `position` (px) moving at `speed` px/s, with one sensor box of `size` px
    // (density 1, friction 0, default filter), which goes to `fixture` when asked for.
    static b2Body* createSensorBody(b2World& world, const engine::Vec2& position, float speed,
                                    const engine::Size& size, b2Fixture** fixture);
    // Stops the node's actions, takes it out of the tree with its children and drops the
    // actor's reference; a null node is left alone.
    static void releaseNode(engine::Node*& node);

    float m_wantVelocity = 0.0f;
    float m_currentVelScale = 1.0f;
    float m_baseVelScale = 1.0f;
    engine::Size m_contactSize;
    float m_runTime = 0.0f;
    ArmaturePlayer* m_armature = nullptr;  // retained
    std::string m_armatureName;
};
