/*
 * Plays the logo and then moves on to the loading screen. onEnter reports the view and calls
 * playLogo, which starts the sound, loads the armature files and adds the actor; the actor's
 * events come back to playCallBack, and the one that matches leads through goLoding to the scene
 * change.
 */
#include "Base/ZelqLogoScene.h"

#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Scene.h"

engine::Scene* ZelqLogoScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    if (ZelqLogoScene* layer = ZelqLogoScene::create()) scene->addChild(layer);
    return scene;
}

bool ZelqLogoScene::init() {
    if (!engine::Layer::init()) return false;
    // Added here, before onEnter adds the actor, so the white lies behind the logo.
    if (engine::ColorLayer* white = engine::ColorLayer::create(engine::Color4B(255, 255, 255, 255))) addChild(white);
    return true;
}

void ZelqLogoScene::onEnter() {
    engine::Layer::onEnter();
    Tools::getInstance()->dataEyeCustomEvent("OnLogoView");
    playLogo();
}

void ZelqLogoScene::playLogo() {
    Tools::getInstance()->playEffect("sound/logo.ogg", false);
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("logo/logo.png", "logo/logo.plist",
                                                                    "logo/logo.xml");
    // The actor holds no reference to us: it is our child and goes with us.
    ArmaturePlayer* logo = ArmaturePlayer::create("logo", [this](engine::Ref* event) { playCallBack(event); });
    if (!logo) return;
    logo->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    logo->setPosition(engine::Vec2(485, 638));
    // playCallBack compares the movement name with this same text, so the two must change
    // together.
    logo->setIdleStr("logo");
    logo->idle();
    addChild(logo);
}

void ZelqLogoScene::playCallBack(engine::Ref* event) {
    auto* data = dynamic_cast<ArmatureEventData*>(event);
    if (!data) return;
    // Events of another type, movement type or movement name are passed over, so the scene changes
    // only on the matching one.
    if (data->m_type != ArmatureEventData::EVENT_MOVEMENT || data->m_movementType != 1 ||
        data->m_movementID != "logo") {
        return;
    }
    goLoding();
    engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo("logo/logo.xml");
}

void ZelqLogoScene::goLoding() {
    ZelqData* data = ZelqData::getInstance();
    // A stored count of 2 becomes 3; with nothing stored, the default plus 1 is written.
    data->setNativeInteger(StoreKey::LOGIN_TIME_TODAY,
                           data->getNativeInteger(StoreKey::LOGIN_TIME_TODAY, StoreKey::DEFAULT_LOGIN_TIME_TODAY) + 1);
    data->setLoadingTag(0);
    SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
}
