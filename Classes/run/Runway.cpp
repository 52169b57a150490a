/*
 * Builds a ground strip and a bare element host under one container, then drives both. The
 * constructors differ only in how the name picks a picture and its height; build() does the shared
 * work and must run before any other method, since it creates the container and the host. Each
 * update moves the strip, then lets the host walk its elements and cull them against the strip's
 * distance.
 */
#include "run/Runway.h"

#include <utility>

#include "engine/nodes/Sprite.h"

Runway::Runway(b2World& world, RushRun* run, std::string name)
    : PerspectiveLayer(0.0f, 0.0f, false), m_name(std::move(name)) {
    (void)run;
    buildByName(world);
}

Runway::Runway(b2World& world, CaveRun* run, std::string name)
    : PerspectiveLayer(0.0f, 0.0f, false), m_name(std::move(name)) {
    (void)run;
    buildByName(world);
}

Runway::Runway(b2World& world, ForestRun* run, std::string name)
    : PerspectiveLayer(0.0f, 0.0f, false), m_name(std::move(name)) {
    (void)run;
    if (m_name == "cave") {
        build(world, "background/stage2/stage2_land_bj03_dimian_1.png", -100.0f);
        return;
    }
    // Here every name but "cave" gets this picture; "default" also gets the extra sprite, which
    // needs the container build() has made.
    build(world, "paoku/BackGround2/bj01_zhong_18.png", 0.0f);
    if (m_name == "default") {
        if (engine::Sprite* extra = engine::Sprite::create("paoku/BackGround2/qpx.png")) {
            extra->setAnchorPoint(engine::Vec2(0.0f, 0.0f));
            extra->setPosition(300.0f, -20.0f);
            m_container->addChild(extra);
        }
    }
}

Runway::~Runway() = default;

// The rush and cave runs share one picture choice.
void Runway::buildByName(b2World& world) {
    if (m_name == "default") {
        build(world, "stage1_land_bj05_dimian_2.png", -47.0f);
    } else if (m_name == "cave") {
        build(world, "stage2_land_bj03_dimian_1.png", -40.0f);
    } else {
        build(world, std::string(), 0.0f);
    }
}

void Runway::build(b2World& world, const std::string& picture, float stripY) {
    m_container = engine::Node::create();
    m_container->setPosition(0.0f, 0.0f);

    // With no picture no generator is set, yet the nodes and the host are still built, so the
    // other methods work for any name.
    if (!picture.empty()) {
        m_generator.setOrderedContents({picture});
        m_generator.enableUnifiedGap(0.0f);
        setElementGenerator(&m_generator);
    }
    setScreenLeftCacheDistance(-200.0f);
    setScreenRightCacheDistance(200.0f);
    // The strip's y lives in its distance, which the parallax move keeps.
    setDistance(0.0f, stripY);
    m_node->setPosition(0.0f, stripY);
    m_container->addChild(m_node.get(), -2);

    m_elements = RunwayElementsLayer::createBareHost(world);
    // The host is created with a count of one and m_elements holds its own reference, so the
    // creator's is dropped.
    m_elements->release();
    engine::Node* elementsNode = m_elements->node();
    elementsNode->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    elementsNode->setPosition(0.0f, 100.0f);
    m_elements->getElementsLayerNode()->setPosition(0.0f, 0.0f);
    m_container->addChild(elementsNode, 0);
    // Replaces the host's own bounds, which measure from the host's distance, not the strip's.
    m_elements->setCullRule([this](RunwayElementsLayer::Element* e) { removeElementOutOfRange(e); });
}

void Runway::update(float dt) {
    PerspectiveLayer::update(dt);
    m_elements->update(dt);
}

std::vector<RunwayElementsLayer::Element*> Runway::elements(const std::string& className) const {
    return m_elements->elements(className);
}

void Runway::deleteAllElements(bool all) { m_elements->deleteAllElements(all); }

void Runway::removeElementOutOfRange(RunwayElementsLayer::Element* e) {
    // At distance 1000 an element at x 790 is marked (-210), one at 800 stays.
    if (e && e->position().x - getDistance().x < BEHIND_BOUND) e->remove();
}

void Runway::Element::beginAt(Runway* runway, const engine::Vec2& position, const engine::Vec2& size) {
    if (!runway || m_runway) return;
    RunwayElementsLayer::Element::beginAt(runway->m_elements.get(), position, size);
    m_runway = runway;
}

// A height of 166.98 puts the container at y -15.
void Runway::setHeight(float h) { m_container->setPositionY((66.98f - h) * 0.15f); }

void Runway::pause() { m_container->pauseRecursive(); }

void Runway::resume() { m_container->resumeRecursive(); }
