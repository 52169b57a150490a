/*
 * Drives the loading screen through one of two chains of steps, picked in onEnter by the loading
 * tag. Tag 0 is the start-up: load armatures, textures and hub pictures, ask for the
 * configuration, log the player in as a guest or through QQ, change to the main scene. Tag 1
 * prepares a run: show a tip or the two rivals, load what the stage, role and pet need while a
 * thread parses the map files, change to the run scene. The steps are linked by delayed actions,
 * loader callbacks and the notifications observed in init.
 */
#include "Base/LoadingScene.h"

#include <chrono>
#include <cstdio>

#include "Base/Button.h"
#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/JaveNativeInterface.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqLoad.h"
#include "home/MainScene.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/BackgroundJob.h"
#include "engine/base/Clock.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/FontRegistry.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/TextureCache.h"
#include "engine/widgets/ParticleSystem.h"
#include "run/CaveRunConfig.h"
#include "run/ForestRunConfig.h"
#include "run/RoomUiLayer.h"
#include "run/RushRunConfig.h"
#include "run/TutorialRunConfig.h"

namespace {

constexpr int kTortoise = 4;
constexpr float kBarY = 60.0f;

std::string format(const char* pattern, int n) {
    // The pattern must hold exactly one integer conversion. snprintf cuts the text after 127
    // characters, far more than the resource paths built here need.
    char buffer[128];
    std::snprintf(buffer, sizeof(buffer), pattern, n);
    return buffer;
}

std::string storedText(const char* key) { return engine::KeyValueStore::getInstance()->getStringForKey(key, ""); }

// Runs `step` after `seconds` on the layer's own action list, so it stops with the layer.
void after(engine::Node* node, float seconds, std::function<void()> step) {
    node->runAction(engine::Sequence::create(engine::DelayTime::create(seconds), engine::CallFunc::create(std::move(step))));
}

GameUserData* user() { return ZelqData::getInstance()->m_userData; }

// A screen-sized picture, decoded in the background and placed once it is there: decoded here it
// would hold up the frame that enters the scene. The scene comes in under a fade from the one
// before, which hides it for longer than the decode takes.
void addPictureWhenLoaded(engine::Node* parent, const std::string& file, int z, engine::Vec2 at) {
    // The picture may arrive after the parent has gone; the weak reference then gives null and the
    // picture is dropped.
    engine::WeakRef<engine::Ref> owner(parent);
    engine::TextureCache::getInstance()->addImageAsync(file, [owner, z, at](engine::Texture2D* texture) {
        auto* node = static_cast<engine::Node*>(owner.get());
        if (!node || !texture) return;
        if (engine::Sprite* picture = engine::Sprite::createWithTexture(texture)) {
            picture->setPosition(at);
            node->addChild(picture, z);
        }
    });
}

}  // namespace

engine::Scene* LoadingScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (!scene) return nullptr;
    // If the layer cannot be made the scene is still returned, empty; null means that the scene
    // itself failed.
    if (LoadingScene* layer = LoadingScene::create()) scene->addChild(layer);
    return scene;
}

LoadingScene::~LoadingScene() {
    // Destroying a joinable std::thread ends the program, and no earlier step joins the map
    // reader, so it is joined here. If the parse is still going, the destructor waits for it.
    if (m_mapReader.joinable()) m_mapReader.join();
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    if (m_progress) m_progress->release();
    m_progress = nullptr;
    removeMainSceneResource();
}

bool LoadingScene::init() {
    const engine::Size size = engine::Director::getInstance()->getWinSize();
    if (!initWithColor(engine::Color4B(0, 0, 0, 90), size.width, size.height)) return false;
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    // These are the points where the start-up chain goes on after a wait: "1040" repeats the
    // configuration request, "1003" leads to the login, "1005" and "1023" finish it, and the last
    // one brings the Java login result.
    center->addObserver(this, &LoadingScene::reLoadConfig, "1040");
    center->addObserver(this, &LoadingScene::onConfigBack, "1003");
    center->addObserver(this, &LoadingScene::onLoginBack, "1005");
    center->addObserver(this, &LoadingScene::downloadQQover, "1023");
    center->addObserver(this, &LoadingScene::jniLoginCallBack, "JNI_QQ_LOGIN_RESULT");
    return true;
}

void LoadingScene::onEnter() {
    engine::ColorLayer::onEnter();
    // A tag other than 0 or 1 starts neither chain, and the layer just stays on screen.
    const int tag = ZelqData::getInstance()->getLoadingTag();
    if (tag == 0) {
        Tools::getInstance()->dataEyeCustomEvent("OnLoadingView");
        goMainScene();
    } else if (tag == 1) {
        goRunScene();
    }
}

// Never scheduled; kept for the blackboard's clock.
void LoadingScene::update(float) { ZelqData::getInstance()->sysUpdate(); }

void LoadingScene::removeMainSceneResource() {
    engine::TextureCache* cache = engine::TextureCache::getInstance();
    // The file name is rebuilt from the loading index goRunScene stored. If that index changed
    // before this layer goes, the tip picture that was shown would stay in the cache.
    cache->removeTextureForKey(format("loading/ui_gonggong_yindao_%d.jpg", ZelqData::getInstance()->getLoadingIdx()));
    cache->removeTextureForKey("loading/ui_gonggong_quanquan.png");
    cache->removeTextureForKey("loading/ui_gonggong_mengban.png");
    cache->removeTextureForKey("ui/main/UI_interface_01.png");
}

engine::ProgressTimer* LoadingScene::makeBar(engine::Node* parent, float x, int z) {
    engine::ProgressTimer* bar = engine::ProgressTimer::create(engine::Sprite::create("loading/ui_gonggong_lodingshang-gai.png"));
    if (!bar) return nullptr;
    bar->setType(engine::ProgressTimer::Type::Bar);
    // A midpoint x of 0 together with a change rate of (1, 0) makes the bar grow from its left
    // edge to the right, at full height.
    bar->setMidpoint(engine::Vec2(0, 1));
    bar->setBarChangeRate(engine::Vec2(1, 0));
    bar->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bar->setPosition(engine::Vec2(x, kBarY));
    bar->setPercentage(0);
    // This extra reference belongs to m_progress and keeps the pointer valid even if the bar's
    // parent goes first. Whoever replaces or drops m_progress must release it.
    bar->retain();
    parent->addChild(bar, z);
    return bar;
}

// ---------------------------------------------------------------- start-up path

void LoadingScene::goMainScene() {
    // Comes before the loading steps, which read stored values such as IS_NEW and VERSION.
    initRoleData();
    const engine::Size size = getContentSize();
    addPictureWhenLoaded(this, "loading/loadingBg.png", -1, engine::Vec2(size.width / 2, size.height / 2));
    m_barBase = engine::Sprite::create("loading/ui_gonggong_lodingxia-gai.png");
    if (m_barBase) {
        m_barBase->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_barBase->setPosition(engine::Vec2(size.width / 2, kBarY));
        m_barBase->setVisible(true);
        addChild(m_barBase);
    }
    // onEnter can run more than once, so the reference to a former bar is given up before the
    // pointer is overwritten.
    if (m_progress) m_progress->release();
    m_progress = makeBar(this, size.width / 2, 0);
    // Leaves the bar on screen for half a second before the loading begins.
    after(this, 0.5f, [this] { loadMainResource(); });
}

void LoadingScene::initRoleData() {
    // Only a user marked as new gets the starting records. For a returning player, or without user
    // data, nothing is written, so stored progress is not overwritten here.
    if (!user() || !user()->m_isNewUser) return;
    StoreKey::writeNewPlayerRecords();
}

std::vector<std::string> LoadingScene::mainArmatureList(bool withOpening) {
    std::vector<std::string> list;
    if (withOpening) list.push_back("kaichang/kaichang");
    for (const char* name : {"ui/main/jingji", "ui/main/xuanfudao", "ui/main/home", "ui/main/tree", "ui/main/shop",
                             "ui/main/cave", "ui/main/heliu", "role/pet/guangyishi/guangyishi",
                             "role/pet/shuangtoulong/shuangtoulong", "role/pet/long/long", "role/pet/tiger/tiger",
                             "role/pet/wugui/tortoise", "role/pet/maoniu/maoniu"}) {
        list.push_back(name);
    }
    return list;
}

std::vector<std::string> LoadingScene::mainTextureList() {
    return {"loading/loadingtxt.png",      "texiao/startbtn.png",         "texiao/coindiamod.png",
            "texiao/propsbg.png",          "ui/public/public.png",        "ui/sceneRange/scenerange.png",
            "ui/main/main.png",            "ui/main/main_yun.png",        "ui/common/common.png",
            "ui/home/home.png",            "paoku/dajinbi.png",           "ui/shop/shop.png",
            "Button/button.png",           "props/prop.png",              "dialog/resultdialog.png",
            "ui/gameTips/gameTips.png",    "ui/wenzi/wenzi.png",          "ui/room/room.png",
            "ui/taskmode/taskmode.png",    "ui/main_new/main_new.png",    "ui/BigGiftDlg/BigGiftDlg.png",
            "texiao/rolelight_1.png",      "texiao/rolelight_2.png",      "texiao/manjiLight.png",
            "texiao/frameLight.png"};
}

void LoadingScene::loadMainResource() {
    // The font files are kept in memory from now on: text drawn in the hub or a run reads none.
    engine::FontRegistry* fonts = engine::FontRegistry::getInstance();
    std::vector<std::string> fontFiles = fonts->systemFontPaths();
    fontFiles.push_back(fonts->pathForFontFile("fonts/blackfont.ttf"));
    fonts->readAhead(fontFiles);
    engine::ArmatureDataManager::getInstance()->addArmatureFileInfo("ui/npc/npc.png", "ui/npc/npc.plist",
                                                                    "ui/npc/npc.xml");
    // The opening armature is wanted only until the player has played. A store without the record
    // counts as not played, because that value is also passed as the default.
    const bool opening =
        ZelqData::getInstance()->getNativeInteger(StoreKey::IS_NEW, StoreKey::IS_NEW_NOT_PLAYED) == StoreKey::IS_NEW_NOT_PLAYED;
    engine::WeakRef<engine::Ref> self(this);
    // The loader may report after this layer has gone, so the callbacks in both chains hold a weak
    // reference and go on to the next step only when `done` is set.
    Tools::getInstance()->addResoure(mainArmatureList(opening), [self](int, bool done) {
        auto* scene = static_cast<LoadingScene*>(self.get());
        if (scene && done) scene->goMainsource();
    });
}

void LoadingScene::goMainsource() {
    m_mainTextures = mainTextureList();
    engine::WeakRef<engine::Ref> self(this);
    Tools::getInstance()->addResoure(m_mainTextures, [self](int percent, bool done) {
        auto* scene = static_cast<LoadingScene*>(self.get());
        if (!scene) return;
        // Only this batch moves the start-up bar: the armatures before it and the hub pictures
        // after it ignore their percentage.
        if (scene->m_progress) scene->m_progress->setPercentage(static_cast<float>(percent));
        if (done) scene->loadHubPictures();
    });
}

void LoadingScene::loadHubPictures() {
    engine::WeakRef<engine::Ref> self(this);
    Tools::getInstance()->addResoure(MainScene::preloadPictures(), [self](int, bool done) {
        auto* scene = static_cast<LoadingScene*>(self.get());
        // The plain pointer is enough inside after(): the step sits in the scene's own action list
        // and goes with it.
        if (scene && done) after(scene, 0.3f, [scene] { scene->goLoadConfig(); });
    });
}

void LoadingScene::goLoadConfig() {
    const int version = ZelqData::getInstance()->getNativeInteger(StoreKey::VERSION, StoreKey::DEFAULT_VERSION);
    ZelqData::getInstance()->setConfigVersion(version);
    EventData* data = EventData::create();
    data->m_param1 = version;
    GameHttps::getInstance()->postNotification("1001", data);
    // The spinner stays until onConfigBack hides it; a "1040" in the meantime runs this whole
    // method again, with the version read afresh.
    ZelqLoad::getInstance()->show(this);
}

void LoadingScene::reLoadConfig(engine::Ref*) { goLoadConfig(); }

void LoadingScene::onConfigBack(engine::Ref*) {
    if (GameConfigs* configs = ZelqData::getInstance()->m_gameConfigs) configs->initConfig();
    ZelqLoad::getInstance()->hide();
    Tools::getInstance()->dataEyeCustomEvent("OnLoginView");
    if (m_barBase) m_barBase->setVisible(false);
    if (m_progress) m_progress->setVisible(false);

    JaveNativeInterface* java = JaveNativeInterface::getInstance();
    // Channel codes "1" and "2" go straight to the guest login, without buttons. Any other text,
    // including "0" and the empty text of an unreachable activity, goes on to the QQ check.
    const bool guestOnly = java->isNeedMoreGame() == "1" || java->isNeedMoreGame() == "2";
    if (guestOnly) {
        login(1);
        return;
    }
    // A stored openId comes from an earlier QQ login, so the player is logged in the same way
    // without being asked.
    if (!storedText(StoreKey::USER_QQ_OPENID).empty()) {
        login(2);
        return;
    }
    struct Choice {
        const char* surface;
        float x;
        int kind;
    };
    // The two buttons share one background and differ in label frame, x position and the kind
    // passed to login: 1 for a guest, 2 for QQ.
    for (const Choice& choice : {Choice{"ui_gonggong_wenzi_youkedenglu.png", 487, 1},
                                 Choice{"ui_wenzi_QQdenglu.png", 790, 2}}) {
        Button* button = Button::create("ui_gonggong_daanniu_lvse.png");
        if (!button) continue;
        button->setScale(1.2f);
        button->setPosition(engine::Vec2(choice.x, 132));
        if (engine::Sprite* surface = Tools::getInstance()->addChildWithFileFrameName(button, choice.surface)) {
            const engine::Size size = button->getContentSize();
            surface->setPosition(engine::Vec2(size.width / 2, size.height / 2));
        }
        // `choice` ends with its loop pass, so the click handler keeps a copy of the number and no
        // reference.
        const int kind = choice.kind;
        button->setOnClicked([this, kind] { login(kind); });
        addChild(button);
    }
}

void LoadingScene::login(int kind) {
    ZelqData* zelq = ZelqData::getInstance();
    if (kind == 1) {
        EventData* data = EventData::create();
        // m_param1 of the "1004" request tells the form of login: 2 for a new guest, 1 for a
        // returning guest or when there is no user data, 3 for QQ.
        data->m_param1 = user() && user()->m_isNewUser ? 2 : 1;
        GameHttps::getInstance()->postNotification("1004", data);
        ZelqLoad::getInstance()->show(this);
        zelq->setIsLoginbyQQ(false);
    } else if (kind == 2) {
        // Without a stored openId nothing is posted yet. The Java login runs first, and its result
        // reaches jniLoginCallBack, which posts the request itself.
        if (storedText(StoreKey::USER_QQ_OPENID).empty()) {
            JaveNativeInterface::getInstance()->doLogin();
            ZelqLoad::getInstance()->show(this);
            return;
        }
        zelq->setQQName(storedText(StoreKey::USER_QQ_NAME));
        zelq->setQQHeadUrl(storedText(StoreKey::USER_QQ_URL));
        zelq->setopenId(storedText(StoreKey::USER_QQ_OPENID));
        Json::Value json(Json::objectValue);
        json["openid"] = zelq->getopenId();
        json["figureurl_qq"] = zelq->getQQHeadUrl();
        json["qqname"] = zelq->getQQName();
        EventData* data = EventData::create();
        data->m_param1 = 3;
        data->m_json = Tools::getInstance()->JsonToString(json);
        GameHttps::getInstance()->postNotification("1004", data);
        zelq->setNativeInteger(StoreKey::LOGIN_TYPE, StoreKey::LOGIN_TYPE_QQ);
        ZelqLoad::getInstance()->show(this);
    }
}

void LoadingScene::jniLoginCallBack(engine::Ref* object) {
    auto* record = dynamic_cast<EventData*>(object);
    const Json::Value result = Tools::getInstance()->stringToJson(record ? record->m_json : std::string());
    // isObject is tested before any lookup because JsonCpp does not allow a lookup by name in an
    // array or a plain value. A notification without a record was parsed as the empty text and
    // ends here too.
    if (!record || !result.isObject() || !result["openId"].isString() || result["openId"].asString().empty()) {
        // An unusable result counts as a failed login: the choice stays open, nothing is stored.
        ZelqLoad::getInstance()->hide();
        return;
    }
    // Only openId is required; a missing or non-text url or nickName reads as the empty text.
    auto text = [&result](const char* key) {
        const Json::Value& v = result[key];
        return v.isString() ? v.asString() : std::string();
    };
    const std::string openId = text("openId"), url = text("url"), name = text("nickName");
    ZelqData* zelq = ZelqData::getInstance();
    zelq->setQQName(name);
    zelq->setQQHeadUrl(url);
    zelq->setopenId(openId);
    // Once the openId is stored, the next start takes the login(2) branch in onConfigBack and
    // needs no Java login. The texts stored here are the ones login(2) reads back.
    zelq->setNativeString(StoreKey::USER_QQ_NAME, name);
    zelq->setNativeString(StoreKey::USER_QQ_OPENID, openId);
    zelq->setNativeString(StoreKey::USER_QQ_URL, url);
    Json::Value json(Json::objectValue);
    json["openid"] = openId;
    json["figureurl_qq"] = url;
    json["qqname"] = name;
    EventData* data = EventData::create();
    data->m_param1 = 3;
    data->m_json = Tools::getInstance()->JsonToString(json);
    GameHttps::getInstance()->postNotification("1004", data);
    zelq->setNativeInteger(StoreKey::LOGIN_TYPE, StoreKey::LOGIN_TYPE_QQ);
    ZelqLoad::getInstance()->show(this);
}

void LoadingScene::onLoginBack(engine::Ref*) {
    // A QQ player's head picture is fetched first, and downloadQQover then calls loginOk; a guest
    // goes to loginOk at once.
    if (ZelqData::getInstance()->getIsLoginbyQQ()) {
        downloadQQhead(ZelqData::getInstance()->getQQHeadUrl());
    } else {
        loginOk();
    }
}

void LoadingScene::downloadQQhead(const std::string& url) {
    EventData* data = EventData::create();
    data->m_json = url;
    GameHttps::getInstance()->postNotification("1022", data);
}

void LoadingScene::downloadQQover(engine::Ref* object) {
    auto* record = dynamic_cast<EventData*>(object);
    // A notification without a record, or with m_param2 below 1, stops the login here: the spinner
    // goes and the scene does not change.
    if (!record || record->m_param2 < 1) {
        ZelqLoad::getInstance()->hide();
        return;
    }
    // The name is read before loginOk and written to the profile after it, so it replaces whatever
    // loginOk may have caused to be set there in between.
    const std::string name = ZelqData::getInstance()->getQQName();
    loginOk();
    if (GameUserData* profile = user()) profile->m_roleName = name;
}

void LoadingScene::loginOk() {
    ZelqLoad::getInstance()->hide();
    // What follows uses only locals and singletons, so it does not depend on this layer outliving
    // the scene change. Keep it that way when adding steps, here and after the call in
    // downloadQQover.
    SceneManager::getInstance()->changeScene(SceneManager::TAG_MAIN);
    // One record serves both requests of a chapter, so three records go out in six notifications.
    for (int chapter = 1; chapter <= 3; ++chapter) {
        EventData* data = EventData::create();
        data->m_param1 = chapter;
        GameHttps::getInstance()->postNotification("1016", data);
        GameHttps::getInstance()->postNotification("1012", data);
    }
    // Read unsigned, so a negative count is as good as a full one.
    unsigned left = static_cast<unsigned>(
        ZelqData::getInstance()->getNativeInteger(StoreKey::COUNTTIME, StoreKey::DEFAULT_COUNTTIME));
    // A stored -5 has become 4294967291 by now and is cut to the default; a value between 0 and
    // the default is kept.
    if (left > static_cast<unsigned>(StoreKey::DEFAULT_COUNTTIME)) left = StoreKey::DEFAULT_COUNTTIME;
    // The remaining seconds become a point in time: with 100 left, the stored time is now plus
    // 100.
    ZelqData::getInstance()->setTiliTime(static_cast<unsigned>(engine::Clock::unixTime()) + left);
}

void LoadingScene::onNext() { SceneManager::getInstance()->changeScene(SceneManager::TAG_RUN); }
void LoadingScene::goMainSceneBack() { SceneManager::getInstance()->changeScene(SceneManager::TAG_MAIN); }

// ---------------------------------------------------------------- run path

int LoadingScene::tipNumberFor(int r) { return r == 1 ? 3 : r + 1; }

std::vector<std::string> LoadingScene::runArmatureList(int stage, int role, int pet) {
    std::vector<std::string> list = {"role/old_man/old_man",   "role/old_woman/old_woman", "role/child/baby",
                                     "role/boy/boy",           "role/girl/girl",           "role/manB/manB",
                                     "role/cunzhang/cunzhang", "role/boss/boss",           "role/bossStart/bossStart",
                                     "role/fish/fish",         "role/biaoqing/biaoqing",   "role/barrier/back_pig",
                                     "role/barrier/boy_girl"};
    PetModel model(pet);
    // A pet nobody rides has no riding package (its name would be "_" + the role word).
    const bool ridden = model.isRidingPet() || pet == PET_TIGER;
    list.push_back(model.getAnimationPath(pet, false));
    list.push_back(model.getAnimationPath(pet, true));
    if (stage == 3) {
        if (ridden) list.push_back(model.getRideAnimationRes(pet, role));
    } else {
        // Outside stage 3 the tortoise is loaded besides the chosen pet. If the chosen pet is the
        // tortoise, its riding package is left to the lines below, which would otherwise list it a
        // second time.
        if (pet != kTortoise && ridden) list.push_back(model.getRideAnimationRes(pet, role));
        list.push_back(model.getAnimationPath(kTortoise, false));
        list.push_back(model.getAnimationPath(kTortoise, true));
        list.push_back(model.getRideAnimationRes(kTortoise, role));
    }
    // Roles count from 0 and their folders from 1, so role 2 loads player_3. A role outside 0 to 4
    // adds neither a player nor mounts, which also keeps the index into the table below in range.
    if (role >= 0 && role <= 4) list.push_back(format("role/man/player_%d/man", role + 1));
    static const std::vector<std::vector<std::string>> mounts = {
        {"role/pet/pig/pig_child"},
        {"role/pet/pig/pig_lao", "role/pet/yangtuo/yangtuo_lao"},
        {"role/pet/pig/pig_girl", "role/pet/yangtuo/yangtuo_girl"},
        {"role/pet/pig/pig_nan", "role/pet/yangtuo/yangtuo_nan", "role/pet/qiuyu/qiuyu_nan"},
        {"role/pet/pig/pig_nv", "role/pet/yangtuo/yangtuo_nv", "role/pet/qiuyu/qiuyu_nv", "role/pet/tiaodan/lvqiu_nv"}};
    if (role >= 0 && role <= 4) list.insert(list.end(), mounts[role].begin(), mounts[role].end());
    static const std::vector<std::vector<std::string>> stages = {
        {"role/barrier/langan_ai", "role/barrier/langan_gao", "role/barrier/shikuai", "role/barrier/jushi",
         "role/barrier/ciwei", "role/barrier/mogu", "role/pet/tiaodan/lvqiu", "role/barrier/back_yangtuo",
         "role/barrier/boy_girl_yangtuo",
         // What the default stage's spawns need too: the pigs its back-to-back barriers throw out,
         // its spike fields and its hanging stones.
         "role/pet/pig/pig", "role/barrier/dici", "role/barrier/zhangai_daoci", "role/pet/yangtuo/yangtuo"},
        {"role/barrier/shikuai", "role/barrier/jushi", "role/barrier/dici_ai", "role/barrier/dici_gao",
         "role/barrier/ciwei", "role/barrier/mogu", "role/barrier/back_qiuyu", "role/barrier/boy_girl_qiuyu",
         "role/pet/qiuyu/qiuyu"},
        {"role/barrier/langan_ai", "role/barrier/langan_gao", "role/barrier/jingji_ai", "role/barrier/jingji_gao",
         "role/barrier/shikuai", "role/barrier/jushi", "role/barrier/ciwei", "role/barrier/mogu",
         "role/barrier/back_pig", "role/barrier/boy_girl", "role/pet/pig/pig"},
        {"role/barrier/langan_ai", "role/barrier/langan_gao", "role/barrier/jingji_ai", "role/barrier/jingji_gao",
         "role/barrier/shikuai", "role/barrier/jushi", "role/barrier/ciwei", "role/barrier/mogu", "role/pet/pig/pig"}};
    // A name can stand in the list twice: back_pig is in the common part and again in stage 2.
    // Duplicates are passed on to the loader as they are.
    if (stage >= 0 && stage <= 3) list.insert(list.end(), stages[stage].begin(), stages[stage].end());
    // A pet without an effect armature (or an unknown pet) gives empty paths: nothing to load.
    std::vector<std::string> out;
    // The names are moved out of `list`, so it must not be read after this loop.
    for (std::string& name : list)
        if (!name.empty()) out.push_back(std::move(name));
    return out;
}

std::vector<std::string> LoadingScene::runTextureList(int stage) {
    std::vector<std::string> list;
    if (stage == 0) list.push_back("texiao/petSkillsEff.png");
    for (const char* name :
         {"role/jellyfish/jellyfish.png", "role/man/run_effects/dust.png", "paoku/smallcoin.png", "texiao/spout.png",
          "texiao/wudi.png", "texiao/xijinbi.png", "texiao/pigDust.png", "texiao/attackbyarrow.png",
          "texiao/eddy.png", "texiao/proploop.png", "texiao/prop_diffuse.png", "texiao/chongci.png",
          "texiao/finish_task.png", "dialog/newrecord.png", "background/waterscene/watercover.png",
          "texiao/role_skill.png", "background/sky/sky_public_cloud.png", "background/stage3/land/cloud.png",
          "background/stage3/land/cloud2.png", "background/stage1/water/stage1_water_bglayer.png",
          "background/stage1/water/stage1_water_flowerfarlayer.png",
          "background/stage1/water/stage1_water_flowermidlayer.png",
          "background/stage1/water/stage1_water_flowernearlayer.png"}) {
        list.push_back(name);
    }
    // Stages 2 and 3 share one set of scenery. A stage outside 0 to 3 gets the common pictures
    // alone.
    if (stage == 0) {
        for (const char* name : {"background/stage1/land/stage1_land_bg2.png", "background/stage1/land/stage1_land_bg3.png",
                                 "background/stage1/land/stage1_flowerlayer.png",
                                 "background/stage1/land/stage1_islandlayer.png"})
            list.push_back(name);
    } else if (stage == 1) {
        for (const char* name : {"background/stage2/land/jinjing_1.png", "background/stage2/land/runway.png",
                                 "background/stage2/land/zhongjing3_1.png", "background/stage2/land/zhongjing3_2.png",
                                 "background/stage2/land/zhongjing3_3.png", "background/stage2/land/zhongjing4_1.png",
                                 "background/stage2/land/zhongjing4_2.png", "background/stage2/land/zhongjing4_3.png"})
            list.push_back(name);
    } else if (stage == 2 || stage == 3) {
        for (const char* name :
             {"background/stage3/land/bg_1.png", "background/stage3/land/bg_2.png", "background/stage3/land/bg_3_1.png",
              "background/stage3/land/bg_3_2.png", "background/stage3/land/bg_4_1.png",
              "background/stage3/land/bg_4_2.png", "background/stage3/land/runway.png",
              "background/stage3/land/foresttree_1.png", "background/stage3/land/foresttree_2.png",
              "background/stage3/land/foresttree_3.png", "background/stage3/water/water_bg1.png",
              "background/stage3/water/water_bg2.png"})
            list.push_back(name);
    }
    return list;
}

std::vector<std::string> LoadingScene::runEffectList(int role) {
    std::vector<std::string> list;
    for (int n : {5, 6, 7, 8, 9, 10, 11, 12, 13, 17, 18, 19, 20, 21, 25, 27, 28, 29, 30, 38, 39, 41, 42, 43, 44, 47, 50,
                  51, 57, 58, 59, 61, 69})
        list.push_back(format("sound/%d.ogg", n));
    for (int n : {2, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 20}) list.push_back(format("sound/voice/%d.ogg", n));
    if (role >= 0 && role <= 4) {
        for (const char* ride : {"pig_", "pig_r_", "qiuyu_", "qiuyu_r_", "yangtuo_", "yangtuo_r_", "tiaoqiu_", "tiaoqiu_r_"}) {
            // The first role has no other ball voice.
            if (role == 0 && std::string(ride) == "tiaoqiu_r_") continue;
            // Role 1 with "pig_r_" gives sound/role/pig_r_2.ogg. Role 0 ends up with seven of
            // these files, the other roles with eight.
            list.push_back("sound/role/" + std::string(ride) + std::to_string(role + 1) + ".ogg");
        }
    }
    return list;
}

const std::vector<std::string>& LoadingScene::runParticleList() {
    static const std::vector<std::string> list = {"particle/coin_delete.plist", "particle/manblow.plist",
                                                  "particle/sceneblow1.plist", "particle/sceneblow2.plist",
                                                  "particle/sceneblow3.plist"};
    return list;
}

// Loads one effect and puts the next on the layer's action list, so the work is spread over
// frames; the index reaching the end of m_effects stops it. No other step waits for it: if the
// layer goes first, the rest is simply not preloaded. m_effects must be filled before the first
// call and left alone until the last.
void LoadingScene::preloadEffects(size_t next) {
    if (next >= m_effects.size()) return;
    engine::AudioEngine::getInstance()->preloadEffect(m_effects[next]);
    after(this, 0.0f, [this, next] { preloadEffects(next + 1); });
}

void LoadingScene::goRunScene() {
    ZelqData* zelq = ZelqData::getInstance();
    // Decoded one a frame while the tip shows, so no run frame decodes an effect at its first play.
    m_effects = runEffectList(zelq->getCurrentRole());
    preloadEffects(0);
    const engine::Size size = getContentSize();
    if (zelq->getRunType() == 0) {
        // tipNumberFor turns 0, 1, 2, 3, 4, 5 into 1, 3, 3, 4, 5, 6: picture 2 is never chosen and
        // picture 3 has two chances. The number is stored so that removeMainSceneResource can find
        // the picture again.
        const int n = tipNumberFor(engine::Random::range(0, 5));
        zelq->setLoadingIdx(n);
        addPictureWhenLoaded(this, format("loading/ui_gonggong_yindao_%d.jpg", n), 0,
                             engine::Vec2(size.width / 2, size.height / 2));
        m_tipMask = engine::Sprite::create("loading/ui_gonggong_mengban.png");
        if (m_tipMask) {
            // The anchor (1, 0) pins the bottom right corner of the mask to x 1280, so a picture
            // of another size still meets that corner.
            m_tipMask->setAnchorPoint(engine::Vec2(1, 0));
            m_tipMask->setPosition(engine::Vec2(1280, 0));
            addChild(m_tipMask, 100);
            engine::Animation* animation = engine::Animation::create();
            for (int i = 1; i <= 3; ++i) {
                animation->addFrame(engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(
                    format("ui_gonggong_loading_%d.png", i)));
            }
            animation->setDelayPerUnit(0.3f);
            if (engine::Sprite* words = engine::Sprite::createWithSpriteFrameName("ui_gonggong_loading_1.png")) {
                words->setAnchorPoint(engine::Vec2(0, 0.5f));
                const engine::Size mask = m_tipMask->getContentSize();
                words->setPosition(engine::Vec2(mask.width / 2 - 70, mask.height / 2 - 15));
                m_tipMask->addChild(words);
                // If none of the three frames was found, the words stay a still picture and no
                // animation without frames is started.
                if (animation->getFrameCount() > 0)
                    words->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
            }
        }
        m_tipRing = engine::Sprite::create("loading/ui_gonggong_quanquan.png");
        if (m_tipRing) {
            m_tipRing->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            // The centre lies on the bottom edge, so only the upper half of the ring shows. A ring
            // 200 wide sits at x 1180 and touches x 1280; z 99 keeps it under the mask.
            m_tipRing->setPosition(engine::Vec2(1280 - m_tipRing->getContentSize().width / 2, 0));
            addChild(m_tipRing, 99);
            m_tipRing->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.5f, 360)));
        }
    } else {
        engine::Sprite* background = engine::Sprite::create("loading/loading_VS.jpg");
        if (background) {
            background->setPosition(engine::Vec2(size.width / 2, size.height / 2));
            addChild(background);
            if (m_progress) m_progress->release();
            // In this chain only the versus screen makes a bar, as a child of its background. A
            // tip screen has none, which is why the loader callbacks test m_progress first.
            m_progress = makeBar(background, background->getContentSize().width / 2, 10);
            addVersusPlayers(background);
        }
    }
    // The heavy loading starts after 2.5 seconds, so the tip or versus picture stays up at least
    // that long.
    after(this, 2.5f, [this] { loadResource(); });
}

void LoadingScene::addVersusPlayers(engine::Node* background) {
    // Draws one player as head, frame and name in a column at x. The three are independent:
    // without a head picture the frame and name still appear. The frame's z of 1 puts it over the
    // head.
    auto addHead = [background](engine::Sprite* head, float x, const std::string& name) {
        if (head) {
            head->setPosition(engine::Vec2(x, 556));
            background->addChild(head);
        }
        if (engine::Sprite* frame = engine::Sprite::createWithSpriteFrameName("ui_gonggong_touxiangkuang.png")) {
            frame->setPosition(engine::Vec2(x, 556));
            background->addChild(frame, 1);
        }
        if (engine::Label* label = engine::Label::createWithSystemFont(name, "DroidSansFallback", 30)) {
            label->setPosition(engine::Vec2(x, 485));
            background->addChild(label);
        }
    };
    // The new variable hides the helper function of the same name, so the call needs the leading
    // ::.
    GameUserData* user = ::user();
    if (!user) return;
    addHead(Tools::getInstance()->getCurrentHeadSprite(), 469, user->m_roleName);

    // The rival's row named by the challenge code; a missing list or row shows no rival.
    const int code = ZelqData::getInstance()->getChallengeUid();
    const int type = ZelqData::getInstance()->getRunType();
    // The challenge code packs two numbers: the low two bits pick the list and the rest is the
    // row. Code 9 is list 1, row 2.
    const size_t slot = static_cast<size_t>(code & 3);
    const Json::ArrayIndex row = static_cast<Json::ArrayIndex>(code >> 2);
    Json::Value rows;
    // The two sources differ in shape: a match list is parsed as the array of rows itself, while a
    // friend list is an object holding it under "ranklist". Another run type leaves `rows` null,
    // and no rival is shown.
    if (type == 1 && slot < user->m_matchLists.size()) {
        rows = Tools::getInstance()->stringToJson(user->m_matchLists[slot]);
    } else if (type == 2 && slot < user->m_friendRankLists.size()) {
        const Json::Value entry = Tools::getInstance()->stringToJson(user->m_friendRankLists[slot]);
        if (entry.isObject()) rows = entry["ranklist"];
    }
    // The order matters: the array test comes before size(), and the range test before the row is
    // read. A negative code gives meaningless list and row numbers, so it is refused here before
    // either leads to a rival.
    if (code < 0 || !rows.isArray() || row >= rows.size() || !rows[row].isObject()) return;
    const Json::Value& rival = rows[row];
    const int uid = rival["uid"].isInt() ? rival["uid"].asInt() : 0;
    const std::string name = rival["rolename"].isString() ? rival["rolename"].asString() : std::string();
    addHead(Tools::getInstance()->getHeadSpriteForUid(uid), 825, name);
}

// Stage 0 and any unknown stage use the rush folder.
const char* LoadingScene::runSegmentFolder(int stage) {
    switch (stage) {
        case 1: return CaveRunConfig::FOLDER;
        case 2: return ForestRunConfig::FOLDER;
        case 3: return TutorialRunConfig::FOLDER;
        default: return RushRunConfig::FOLDER;
    }
}

std::vector<std::string> LoadingScene::runMapFileList(int stage) {
    // The stage's own maps come first, followed by those of two folders that are read for every
    // stage.
    std::vector<std::string> paths = ElementGenerator::mapFiles(runSegmentFolder(stage));
    for (const char* tiles : {"mapGround/", "mapGround/tile/"}) {
        const std::vector<std::string> more = ElementGenerator::mapFiles(tiles);
        paths.insert(paths.end(), more.begin(), more.end());
    }
    return paths;
}

void LoadingScene::loadResource() {
    // Both sounds are also in runEffectList, but preloadEffects takes one at a time and may not
    // have reached them yet.
    engine::AudioEngine::getInstance()->preloadEffect("sound/13.ogg");
    engine::AudioEngine::getInstance()->preloadEffect("sound/28.ogg");
    ZelqData* zelq = ZelqData::getInstance();
    // A thread stays joinable after it has finished, until it is joined, so a second call starts
    // no second reader. Assigning over a joinable thread would end the program.
    if (!m_mapReader.joinable()) {
        std::promise<ElementGenerator::MapFiles> parsed;
        // The future must be taken before the promise moves into the thread.
        m_mapFiles = parsed.get_future();
        // The path list is made here and moved into the thread, which works on its own captures
        // and touches neither this layer nor ZelqData. Its result comes back only through the
        // future.
        m_mapReader = std::thread([paths = runMapFileList(zelq->getCurrentStage()), parsed = std::move(parsed),
                                   job = engine::BackgroundJob::start()]() mutable {
            parsed.set_value(ElementGenerator::parseMapFiles(paths));
            job.done();
        });
    }
    std::vector<std::string> armatures =
        runArmatureList(zelq->getCurrentStage(), zelq->getCurrentRole(), zelq->getCurrentPet());
    // The run's result dialog shows the hub's npc; the hub's scene dropped it when it went.
    if (!engine::ArmatureDataManager::getInstance()->isSkeletonLoaded("ui/npc/npc.xml")) armatures.push_back("ui/npc/npc");
    engine::WeakRef<engine::Ref> self(this);
    Tools::getInstance()->addResoure(
        armatures,
        [self](int percent, bool done) {
            auto* scene = static_cast<LoadingScene*>(self.get());
            if (!scene) return;
            // With integer division only a report of 40 or 41 percent matches; it puts the bar at
            // 20, and other reports leave the bar where it is.
            if (scene->m_progress && percent / 2 == 20) scene->m_progress->setPercentage(20);
            if (done) scene->load1Go();
        });
}

void LoadingScene::load1Go() {
    engine::WeakRef<engine::Ref> self(this);
    Tools::getInstance()->addResoure(runTextureList(ZelqData::getInstance()->getCurrentStage()),
                                     [self](int percent, bool done) {
                                         auto* scene = static_cast<LoadingScene*>(self.get());
                                         if (!scene) return;
                                         // The textures fill the second half of the bar: 0 percent
                                         // shows as 50, 60 as 80 and 100 as 100.
                                         if (scene->m_progress) scene->m_progress->setPercentage(percent / 2 + 50);
                                         if (done) scene->loadHudPictures();
                                     });
}

void LoadingScene::loadHudPictures() {
    // Each particle file is read once and kept, and its small picture decoded: the first coin
    // taken finds both.
    for (const std::string& file : runParticleList()) engine::ParticleSystem::create(file);
    engine::WeakRef<engine::Ref> self(this);
    Tools::getInstance()->addResoure(RoomUiLayer::preloadPictures(), [self](int, bool done) {
        auto* scene = static_cast<LoadingScene*>(self.get());
        if (scene && done) scene->load2Go();
    });
}

void LoadingScene::load2Go() {
    // get() below empties the future, so once the maps have been handed over this block is
    // skipped.
    if (m_mapFiles.valid()) {
        // The run's pictures came in first: wait for the map files without holding up a frame.
        if (m_mapFiles.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
            after(this, 0.05f, [this] { load2Go(); });
            return;
        }
        // Must come before the scene change, so that the parsed maps are in place when the run
        // starts. The future is ready here, so get() does not block.
        ElementGenerator::keepMapFiles(m_mapFiles.get());
    }
    // The loop goes over the addresses of the members so that it can null them. They hold no
    // reference of their own and would dangle once the sprites are removed.
    for (engine::Sprite** node : {&m_tipMask, &m_tipRing}) {
        if (!*node) continue;
        (*node)->stopAllActions();
        (*node)->removeFromParent();
        *node = nullptr;
    }
    goRunSceneBack();
}

void LoadingScene::goRunSceneBack() { SceneManager::getInstance()->changeScene(SceneManager::TAG_RUN); }
