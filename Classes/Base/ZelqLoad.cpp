/*
 * Keeps one spinner picture and one touch-blocking layer alive and moves them from parent to
 * parent. getInstance builds them through init, which takes its own references; show first hides
 * whatever is up, then adds both to the new parent and restarts the spin, and hide takes them off
 * again. m_ready and m_shown gate these calls, so a repeated hide does nothing.
 */
#include "Base/ZelqLoad.h"

#include <climits>

#include "Base/SceneManager.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {
const int kSpinnerZ = INT_MAX - 1;
const int kBlockerZ = INT_MAX;
const char* const kSpinnerFrame = "ui_gonggong_loding2.png";
}  // namespace

ZelqLoad* ZelqLoad::getInstance() {
    static ZelqLoad* instance = nullptr;
    if (!instance) {
        instance = new ZelqLoad();
        instance->init();
    }
    return instance;
}

ZelqLoad::~ZelqLoad() {
    if (m_listener) m_listener->release();
    if (m_spinner) m_spinner->release();
    if (m_blocker) m_blocker->release();
}

bool ZelqLoad::init() {
    if (m_ready) return true;
    hide();
    m_spinner = engine::Sprite::createWithSpriteFrameName(kSpinnerFrame);
    // A missing picture leaves an empty spinner; the blocker still guards the screen.
    if (!m_spinner) m_spinner = engine::Sprite::create();
    // This reference keeps the picture alive while it has no parent, between a hide and the next
    // show.
    m_spinner->retain();
    m_blocker = engine::Layer::create();
    m_blocker->retain();
    m_listener = engine::EventListenerTouchOneByOne::create();
    m_listener->retain();
    m_listener->setSwallowTouches(true);
    m_listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    attachListener();
    m_ready = true;
    // Starts true although nothing has a parent yet, so the first show goes through hide once.
    m_shown = true;
    return true;
}

void ZelqLoad::attachListener() {
    if (m_listener->isRegistered()) return;
    m_blocker->getEventDispatcher()->addEventListenerWithSceneGraphPriority(m_listener, m_blocker);
}

void ZelqLoad::show(engine::Node* parent) {
    if (!m_ready) return;
    // Runs before the null check, so show(nullptr) also takes down a spinner that is already up.
    if (m_shown) hide();
    if (!parent) {
        ELOG_WARN("load", "spinner shown without a parent; ignored");
        return;
    }
    attachListener();
    parent->addChild(m_spinner, kSpinnerZ);
    parent->addChild(m_blocker, kBlockerZ);
    m_shown = true;
    m_spinner->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    // Set on every show, so a setPos made before show is lost.
    m_spinner->setPosition(engine::Vec2(640, 360));
    m_spinner->runAction(engine::RepeatForever::create(engine::RotateBy::create(1.0f, -359.0f)));
}

void ZelqLoad::show() { show(SceneManager::getInstance()->m_curScene); }

void ZelqLoad::hide() {
    if (!m_ready || !m_shown) return;
    m_spinner->removeFromParentAndCleanup(true);
    m_blocker->removeFromParentAndCleanup(true);
    m_shown = false;
}

void ZelqLoad::setPos(const engine::Vec2& position) {
    if (m_spinner) m_spinner->setPosition(position);
}
