#include "run/Runway.h"

#include <utility>

#include "engine/nodes/Sprite.h"

Runway::Runway(b2World& world, RushRun* run, std::string name)
    : PerspectiveLayer(0.0f, 0.0f, false), m_name(std::move(name)) {
    (void)world;
    (void)run;
    buildByName();
}

Runway::Runway(b2World& world, CaveRun* run, std::string name)
    : PerspectiveLayer(0.0f, 0.0f, false), m_name(std::move(name)) {
    (void)world;
    (void)run;
    buildByName();
}

Runway::Runway(b2World& world, ForestRun* run, std::string name)
    : PerspectiveLayer(0.0f, 0.0f, false), m_name(std::move(name)) {
    (void)world;
    (void)run;
    if (m_name == "cave") {
        build("background/stage2/stage2_land_bj03_dimian_1.png", -100.0f);
        return;
    }
    build("paoku/BackGround2/bj01_zhong_18.png", 0.0f);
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
void Runway::buildByName() {
    if (m_name == "default") {
        build("stage1_land_bj05_dimian_2.png", -47.0f);
    } else if (m_name == "cave") {
        build("stage2_land_bj03_dimian_1.png", -40.0f);
    } else {
        build(std::string(), 0.0f);
    }
}

void Runway::build(const std::string& picture, float stripY) {
    m_container = engine::Node::create();
    m_container->setPosition(0.0f, 0.0f);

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

    m_elementsNode = engine::Node::create();
    m_elementsNode->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_elementsNode->setPosition(0.0f, 100.0f);
    m_container->addChild(m_elementsNode.get(), 0);
}

void Runway::update(float dt) { PerspectiveLayer::update(dt); }

void Runway::setHeight(float h) { m_container->setPositionY((66.98f - h) * 0.15f); }

void Runway::pause() { m_container->pauseRecursive(); }

void Runway::resume() { m_container->resumeRecursive(); }
