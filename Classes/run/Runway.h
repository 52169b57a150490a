#pragma once
// The visual ground strip of a run: one picture repeated without gaps, no physics body. It can
// host elements of its own as the runway element layer does (nothing places any there): they
// stand on its element node, are updated with the strip and go once 200 px behind its distance.
#include <string>
#include <vector>

#include <box2d/box2d.h>

#include "actors/Physicalize.h"
#include "engine/base/Ref.h"
#include "engine/nodes/Node.h"
#include "run/OrgnizedSceneGenerator.h"
#include "run/PerspectiveLayer.h"
#include "run/RunwayElementsLayer.h"

class RushRun;
class CaveRun;
class ForestRun;

class Runway : public Physicalize, public PerspectiveLayer {
public:
    // An element of the strip: a runway element placed on the strip's host.
    class Element : public RunwayElementsLayer::Element {
    public:
        // Puts the element on the strip (nothing for a null strip or one placed already).
        void beginAt(Runway* runway, const engine::Vec2& position, const engine::Vec2& size);
        Runway* getRunway() const { return m_runway; }

    private:
        Runway* m_runway = nullptr;
    };

    static constexpr float BEHIND_BOUND = -200.0f;

    // "default" or "cave"; any other name leaves the strip without pictures.
    Runway(b2World& world, RushRun* run, std::string name);
    Runway(b2World& world, CaveRun* run, std::string name);
    Runway(b2World& world, ForestRun* run, std::string name);
    ~Runway() override;

    std::string className() const override { return "Runway"; }
    ElementKind elementKind() const override { return ElementKind::Runway; }
    // The strip's own update, then its elements' walk.
    void update(float dt) override;
    engine::Node* node() override { return m_container.get(); }

    // The strip has no body.
    b2Body* body() const { return nullptr; }
    engine::Node* getElementsLayerNode() const { return m_elements->node(); }

    // The strip's live elements named `className` in placement order; all of them for "".
    std::vector<RunwayElementsLayer::Element*> elements(const std::string& className = std::string()) const;
    // Frees every element (all true) or every element but "Player" (all false).
    void deleteAllElements(bool all);
    // Marks `e` when it lies more than 200 px left of the strip's distance.
    void removeElementOutOfRange(RunwayElementsLayer::Element* e);
    const std::string& getName() const { return m_name; }

    // The container's y becomes (66.98 - h) x 0.15; x stays.
    void setHeight(float h);
    void pause();
    void resume();

private:
    void build(b2World& world, const std::string& picture, float stripY);
    void buildByName(b2World& world);

    std::string m_name;
    engine::RefPtr<engine::Node> m_container;
    // The host of the strip's elements; its node is the strip's element node.
    engine::RefPtr<RunwayElementsLayer> m_elements;
    OrgnizedSceneGenerator m_generator;
};
