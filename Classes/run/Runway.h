#pragma once
// The visual ground strip of a run: one picture repeated without gaps, no physics body.
#include <string>

#include <box2d/box2d.h>

#include "actors/Physicalize.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "run/OrgnizedSceneGenerator.h"
#include "run/PerspectiveLayer.h"

class RushRun;
class CaveRun;
class ForestRun;

class Runway : public Physicalize, public PerspectiveLayer {
public:
    // "default" or "cave"; any other name leaves the strip without pictures.
    Runway(b2World& world, RushRun* run, std::string name);
    Runway(b2World& world, CaveRun* run, std::string name);
    Runway(b2World& world, ForestRun* run, std::string name);
    ~Runway() override;

    std::string className() const override { return "Runway"; }
    ElementKind elementKind() const override { return ElementKind::Runway; }
    void update(float dt) override;
    engine::Node* node() override { return m_container.get(); }

    // The strip has no body.
    b2Body* body() const { return nullptr; }
    engine::Node* getElementsLayerNode() const { return m_elementsNode.get(); }
    const std::string& getName() const { return m_name; }

    // The container's y becomes (66.98 - h) x 0.15; x stays.
    void setHeight(float h);
    void pause();
    void resume();

private:
    void build(const std::string& picture, float stripY);
    void buildByName();

    std::string m_name;
    engine::RefPtr<engine::Node> m_container;
    engine::RefPtr<engine::Node> m_elementsNode;
    OrgnizedSceneGenerator m_generator;
};
