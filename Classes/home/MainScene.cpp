/*
 * Runs the hub scene and, for a player who has not seen it, the opening cutscene. onEnter picks
 * one of the two: the cutscene ends by changing to the loading scene, while the hub is built after
 * a short delay and then offers its dialogs. Buildings and captions share one tap handler, and
 * most dialogs go through openDialog. Once the hub is built, update polls for messages and
 * refreshes the badge. Delayed steps hold a weak reference and look the scene up again, since it
 * may be gone when they run.
 */
#include "home/MainScene.h"

#include <json/json.h>

#include <algorithm>

#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/Button.h"
#include "Base/ControlButton.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/JaveNativeInterface.h"
#include "Base/MenuButton.h"
#include "Base/RoleModel.h"
#include "Base/SceneManager.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "competition/GiftNewbieDlg.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/Clock.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/render/TextureCache.h"
#include "home/LockSceneTip.h"
#include "home/MainSceneUI.h"

namespace {

const engine::Vec2 kCentre(0.5f, 0.5f);
const char* const kRoleSheet = "ui/roleDaiji/roleDaiji.plist";
// The folded menu items wait here, next to the settings button at (1225, 60).
const engine::Vec2 kMenuClosed(1220, 60);

// Dialog ids the hub opens.
const int kHomeDlg = 40000;
const int kShop = 30003;
const int kHonorRank = 30004;
const int kEndlessDialog = 20003;
const int kRoomDialog = 30013;
const int kTaskModeDlg = 30014;
const int kQuestionDialog = 20004;
const int kNoticeDialog = 30008;
const int kMessageDlg = 40006;
const int kAchievementDlg = 40008;
const int kBigGiftDlg = 40012;
// Above the hub's content and its top bar, like a dialog.
const int kGiftPopupZ = 1000;
const int kTestDialog = 99999;
const int kGuideDescDlg = 30011;
const int kDailyReward = 30007;
const int kLevelUpDlg = 30009;
const int kHonorReward = 30012;
const int kLockSceneTip = 40005;
const int kPetGiftDlg = 40013;

// The opening's repeating steps, stopped by tag.
const int kTrailTag = 1;
const int kBurstTag = 2;
const int kSweepTag = 3;

// Packages the loading scene loaded for the hub, dropped when the hub goes.
const char* const kHubPackages[] = {
    "ui/npc/npc.xml",
    "ui/main/jingji.xml",
    "ui/main/xuanfudao.xml",
    "ui/main/home.xml",
    "ui/main/tree.xml",
    "ui/main/shop.xml",
    "ui/main/cave.xml",
    "ui/main/heliu.xml",
    "role/pet/guangyishi/guangyishi.xml",
    "role/pet/shuangtoulong/shuangtoulong.xml",
    "role/pet/long/long.xml",
    "role/pet/tiger/tiger.xml",
    "role/pet/wugui/tortoise.xml",
    "role/pet/maoniu/maoniu.xml",
};

// kaichangScene accepts the digits 1 to 6 on its own, so a change here needs the same change
// there. Its single-digit test also rules out a tenth scene.
const int kKaichangScenes = 6;

// The movement of a bone's display armature, when the bone carries one.
void playOnBone(engine::Armature* armature, const std::string& bone, const std::string& movement) {
    // A missing armature, bone or child armature is passed over silently, so one absent decoration
    // does not stop the hub from being built.
    engine::Bone* found = armature ? armature->getBone(bone) : nullptr;
    engine::Armature* child = found ? found->getChildArmature() : nullptr;
    if (child && child->getAnimation()) child->getAnimation()->play(movement);
}

engine::KeyValueStore* store() { return engine::KeyValueStore::getInstance(); }

// "kaichang_N" gives N (1-6), anything else 0.
int kaichangScene(const std::string& movement) {
    // The prefix has nine characters, so only names of ten pass: "kaichang_4" gives 4.
    // "kaichang_d", the head's name, fails the digit test, and "kaichang_10" fails the length
    // test.
    const std::string prefix = "kaichang_";
    if (movement.size() != prefix.size() + 1 || movement.compare(0, prefix.size(), prefix) != 0) return 0;
    const char digit = movement.back();
    return digit >= '1' && digit <= '6' ? digit - '0' : 0;
}

}  // namespace

// ---- message badge ----

bool messageNotify::init() {
    if (!engine::Node::init()) return false;
    m_dot = Tools::spriteOfFrame("ui_gonggong_xiaoxizhongxin_newred.png");
    m_dot->setPosition(engine::Vec2::ZERO);
    addChild(m_dot);
    m_label = engine::Label::createWithSystemFont("1", "Helvetica", 26);
    m_label->enableOutline(engine::Color4B(100, 100, 100, 255), 5);
    m_label->setAnchorPoint(kCentre);
    const engine::Size size = m_dot->getContentSize();
    m_label->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    // The number is a child of the dot, so its position counts from the dot's corner and hiding
    // the dot hides both.
    m_dot->addChild(m_label);
    m_dot->setVisible(false);
    return true;
}

// Shows the badge for any number, 0 included. The caller has to use hideMessage when there is
// nothing to count.
void messageNotify::setMessageCount(int n) {
    m_dot->setVisible(true);
    m_label->setString(std::to_string(n));
}

void messageNotify::hideMessage() { m_dot->setVisible(false); }

// ---- scene ----

std::vector<std::string> MainScene::preloadPictures() {
    return {"ui/roleDaiji/roleDaiji.png", "ui/main/tili.png", "ui/main/sky.png", "ui/main/UI_interface_01.png",
            "ui/new_res/ui_gonggong_tuichuyouxianniu.png", "ui/new_res/ui_gonggong_youxibangzhuanniu.png",
            "ui/new_res/ui_gonggong_gengduoyouxi.png",
            // The notice shown on arrival.
            "ui/public/ui_kuang.png",
            // The big gift pack offered on arrival, and the bitmap fonts of the hub's counters.
            "ui/new_res/ui_gonggong_libao-guanbidiban.png", "texiao/blink_star.png", "fonts/yellowFont.png",
            "fonts/bonenum.png", "fonts/whiteFont.png"};
}

// If the layer cannot be created, the caller still gets a scene, but an empty one.
engine::Scene* MainScene::createScene() {
    engine::Scene* scene = engine::Scene::create();
    if (MainScene* layer = MainScene::create()) scene->addChild(layer);
    return scene;
}

MainScene::MainScene() {
    // These observers live as long as the object, not just while it is on stage. Notifications can
    // therefore arrive before the interface is built, which is why refreshBtn tests its buttons
    // first.
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->addObserver(this, &MainScene::showRewardDlg, "41010");
    center->addObserver(this, &MainScene::showLevelupDlg, "41011");
    center->addObserver(this, &MainScene::refreshBtn, "410014");
    // The name ends in a blank; nothing posts it.
    center->addObserver(this, &MainScene::showBigGiftDlg, "410018 ");
    center->addObserver(this, &MainScene::resumeMusic, "JNI_RESUME_MUSIC");
}

MainScene::~MainScene() {
    engine::NotificationCenter::getInstance()->removeAllObservers(this);
    // Both nodes were retained by hand and need a matching release. m_kaichang is still set here
    // only if the cutscene was started and did not reach endKaiChang.
    if (m_messageBadge) m_messageBadge->release();
    if (m_kaichang) m_kaichang->release();
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    for (const char* package : kHubPackages) armatures->removeArmatureFileInfo(package);
}

bool MainScene::init() {
    if (!engine::Layer::init()) return false;
    m_contentLayer = engine::Layer::create();
    addChild(m_contentLayer);
    m_messageBadge = messageNotify::create();
    // The badge has no parent until addMessageBtn attaches it. Without this retain it would be
    // freed before then.
    m_messageBadge->retain();
    return true;
}

void MainScene::onEnter() {
    engine::Layer::onEnter();
    setKeypadEnabled(true);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    audio->stopBackgroundMusic(true);
    audio->stopAllEffects();
    // Balanced by the removal in onExit, so the sheet's frames stay in the cache only while the
    // scene is on stage.
    engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(kRoleSheet);
    // A hub that enters again (it never should) keeps what it built.
    if (m_interfaceBuilt || getChildByTag(KAICHANG_LAYER_TAG)) return;
    // The default is "not played", so a store without the key counts as a new player and gets the
    // cutscene.
    if (ZelqData::getInstance()->getNativeInteger(StoreKey::IS_NEW, StoreKey::IS_NEW_NOT_PLAYED) ==
        StoreKey::IS_NEW_NOT_PLAYED) {
        playKaiChang();
        return;
    }
    // The hub is built 0.2 seconds after entering. If the scene has gone by then, the weak
    // reference is empty and nothing happens.
    engine::WeakRef<MainScene> self(this);
    runAction(engine::Sequence::create(engine::DelayTime::create(0.2f), engine::CallFunc::create([self]() {
                                           if (MainScene* scene = self.get()) scene->enterMainScreen();
                                       })));
}

void MainScene::onExit() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(kRoleSheet);
    engine::Layer::onExit();
}

void MainScene::onKeyReleased(engine::KeyCode key, engine::Event*) {
    if (key == engine::KeyCode::Back) exitgame();
}

void MainScene::enterMainScreen() {
    if (m_interfaceBuilt) return;
    ZelqData* data = ZelqData::getInstance();
    // Back from a task-mode run: the task map opens on top again.
    if (data->getIsTaskMode()) {
        Tools::getInstance()->playEffect("sound/voice/20.ogg", false, 0.8f, false);
        openDialog(kTaskModeDlg);
    }
    initMainInterface();
    m_updating = true;
    // Frame updates start only here, so there is no message polling during the cutscene.
    scheduleUpdate();
}

void MainScene::initMainInterface() {
    // Set before the building starts, so that a repeated call to enterMainScreen or onEnter cannot
    // build a second interface.
    m_interfaceBuilt = true;
    // Sky, clouds (group 3 first, so group 1 is in front), village and river.
    engine::Sprite* sky = engine::Sprite::create("ui/main/sky.png");
    sky->setAnchorPoint(engine::Vec2(0.5f, 1.0f));
    sky->setPosition(engine::Vec2(640, 720));
    m_contentLayer->addChild(sky, -1000);

    // One row per cloud group. The node field points to the scene's own member, so the loop can
    // store each new group where its wrap callback will look for it.
    struct Cloud {
        engine::Node** node;
        const char* left;
        engine::Vec2 leftAt;
        const char* right;
        engine::Vec2 rightAt;
        engine::Vec2 at;
        float seconds;
        void (MainScene::*wrap)();
    };
    const Cloud clouds[] = {
        {&m_cloud3, "yun_2.png", engine::Vec2(-240, -25), "yun_5.png", engine::Vec2(440, -10), engine::Vec2(640, 620),
         400.0f, &MainScene::yun3CallBack},
        {&m_cloud2, "yun_1.png", engine::Vec2(250, -20), "yun_4.png", engine::Vec2(-150, 0), engine::Vec2(640, 645),
         200.0f, &MainScene::yun2CallBack},
        {&m_cloud1, "yun_0.png", engine::Vec2(405, 0), "yun_3.png", engine::Vec2(-405, 0), engine::Vec2(640, 675),
         100.0f, &MainScene::yun1CallBack},
    };
    // The groups cover the same distance in different times, 400 seconds at the back and 100 in
    // front, so the nearer clouds seem to move faster.
    for (const Cloud& cloud : clouds) {
        engine::Node* group = engine::Node::create();
        for (const auto& half : {std::make_pair(cloud.left, cloud.leftAt), std::make_pair(cloud.right, cloud.rightAt)}) {
            engine::Sprite* sprite = Tools::spriteOfFrame(half.first);
            sprite->setPosition(half.second);
            group->addChild(sprite);
        }
        group->setPosition(cloud.at);
        m_contentLayer->addChild(group);
        *cloud.node = group;
        // Started only after the member has been set, because the wrap callback moves the group
        // through that member.
        startCloud(group, cloud.seconds, cloud.wrap);
    }

    engine::Sprite* village = engine::Sprite::create("ui/main/UI_interface_01.png");
    village->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    village->setPosition(engine::Vec2(640, 0));
    m_contentLayer->addChild(village, -999);

    engine::Armature* river = engine::Armature::create("heliu");
    river->setAnchorPoint(kCentre);
    const engine::Size riverSize = river->getContentSize();
    // The armature is anchored at its centre, so half its size is added to put its lower-left
    // corner at (387, -54), slightly below the screen's edge.
    river->setPosition(engine::Vec2(387 + riverSize.width / 2, riverSize.height / 2 - 54));
    if (river->getAnimation()) river->getAnimation()->play("heliudaiji");
    for (int i = 1; i <= 6; ++i) playOnBone(river, "heliu_liudong_" + std::to_string(i), "piaoliu");
    for (const char* bone : {"heliu_yu11", "heliu_yu12", "heliu_yu22", "heliu_yu23", "heliu_xijie"})
        playOnBone(river, bone, "daiji");
    m_contentLayer->addChild(river, 0);

    // Both points of each call are lower-left corners. The tag ties the building and its caption
    // to one branch of onMianHander.
    addBuilding(TAG_HOME, "fangwu2", engine::Vec2(816, 97), 1, "ui_wenzi_zhujiemianniu_jiayuan.png",
                engine::Vec2(846, 107));
    addBuilding(TAG_SHOP, "fangwu_3", engine::Vec2(475, 195), 1, "ui_wenzi_zhujiemianniu_shangdian.png",
                engine::Vec2(497, 193));
    addBuilding(TAG_HONOR, "jianzhu_1", engine::Vec2(165, 60), 1, "ui_wenzi_zhujiemianniu_rongyaobang.png",
                engine::Vec2(177, 43));
    addBuilding(TAG_TRAINING, "xuanfudao", engine::Vec2(428, 390), 1, "ui_wenzi_zhujiemianniu_wujinmoshi.png",
                engine::Vec2(470, 436));
    addBuilding(TAG_CAVE, "dongxue", engine::Vec2(137, 293), 0, "ui_wenzi_zhujiemianniu_mishi.png",
                engine::Vec2(132, 328));
    addBuilding(TAG_TASK, "shuzi", engine::Vec2(840, 420), 0, "ui_wenzi_zhujiemianniu_renwumoshi.png",
                engine::Vec2(875, 424));

    addSetButton();
    addMessageBtn();
    showTiliUI();
    addGiftBtn();

    // The cutscene's armature data and the loading pictures are not used by the hub, so they are
    // dropped from their caches once it stands.
    engine::ArmatureDataManager::getInstance()->removeArmatureFileInfo("kaichang/kaichang.xml");
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    for (const char* file : {"loading/loadingBg.png", "loading/ui_gonggong_lodingshang-gai.png",
                             "loading/ui_gonggong_lodingxia-gai.png"})
        textures->removeTextureForKey(file);
    Tools::getInstance()->playBackgroundMusic("sound/bgm/mainui_bgm.mp3", true);

    engine::WeakRef<MainScene> self(this);
    // The arrival dialogs wait 0.1 seconds, so they open over a finished hub and not in the middle
    // of building it.
    runAction(engine::Sequence::create(engine::DelayTime::create(0.1f), engine::CallFunc::create([self]() {
                                           if (MainScene* scene = self.get()) scene->showDlgs();
                                       })));
}

// Adds a tappable building and its caption, both leading to the same handler. Corners are turned
// into centres: a building of 200 by 100 at (100, 50) is placed at (200, 100).
void MainScene::addBuilding(int tag, const char* armature, const engine::Vec2& at, int z, const char* caption,
                            const engine::Vec2& captionAt) {
    ArmaturePlayer* building = ArmaturePlayer::create(armature);
    building->setAnchorPoint(kCentre);
    const engine::Size size = building->getContentSize();
    building->setPosition(engine::Vec2(at.x + size.width / 2, at.y + size.height / 2));
    if (building->getAnimation()) building->getAnimation()->play("daiji");
    building->setEnabled(true);
    building->setOnClicked([this, tag]() { onMianHander(tag); });
    // Two buildings carry extra moving parts on bones of their own. The idle movement is already
    // playing, and these are started in addition.
    if (tag == TAG_HOME) {
        playOnBone(building, "fangwu2_shuibo", "shuibodonghua");
        playOnBone(building, "fangwu2_huodonghua", "huoyandong");
    } else if (tag == TAG_TASK) {
        playOnBone(building, "shuzi_niao_fei_50", "fei");
        playOnBone(building, "shuzi_niao_fei_30", "fei");
    }
    m_contentLayer->addChild(building, z);

    Button* label = Button::create(caption);
    label->setAnchorPoint(kCentre);
    const engine::Size labelSize = label->getContentSize();
    label->setPosition(engine::Vec2(captionAt.x + labelSize.width / 2, captionAt.y + labelSize.height / 2));
    label->setOnClicked([this, tag]() { onMianHander(tag); });
    // At z 1000 the captions lie above the buildings and also above the buttons at 100 and 101.
    m_contentLayer->addChild(label, 1000);
}

// Keeps one speed all the way. With firstTime 100 the group goes from x 640 to -640 in 100
// seconds, is put at 1920, crosses 2560 units in 200 seconds, is put at 1920 again and reaches 640
// in the last 100. Each round ends where it began, so the repeat shows no jump.
void MainScene::startCloud(engine::Node* cloud, float firstTime, void (MainScene::*wrap)()) {
    const float y = cloud->getPositionY();
    cloud->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveTo::create(firstTime, engine::Vec2(-640, y)), engine::CallFunc::create(this, wrap),
        engine::MoveTo::create(firstTime * 2, engine::Vec2(-640, y)), engine::CallFunc::create(this, wrap),
        engine::MoveTo::create(firstTime, engine::Vec2(640, y)))));
}

// x 1920 is past the right edge of the 1280 wide screen. Only x changes, so the group keeps its
// height. The distance to -640 is twice the first one, which is why startCloud doubles the time
// there.
void MainScene::yun1CallBack() {
    if (m_cloud1) m_cloud1->setPositionX(1920);
}
void MainScene::yun2CallBack() {
    if (m_cloud2) m_cloud2->setPositionX(1920);
}
void MainScene::yun3CallBack() {
    if (m_cloud3) m_cloud3->setPositionX(1920);
}

void MainScene::showTiliUI() {
    m_sceneUI = MainSceneUI::create();
    // m_sceneUI stays null when creation fails, and update tests for that before ticking it.
    if (!m_sceneUI) return;
    // A layer ignores its anchor: its position is its lower-left corner.
    m_sceneUI->setPosition(engine::Vec2(0, 670));
    m_contentLayer->addChild(m_sceneUI, 100);
}

// Builds the settings button and the seven items that fold out of it. The items start hidden and
// stacked at kMenuClosed; onSetingClickListener moves them.
void MainScene::addSetButton() {
    m_settingsButton = MenuButton::create("ui_gonggong_shezhianniu.png", "ui_gonggong_shezhianniu.png", false);
    m_settingsButton->setScale(1.05f);
    m_settingsButton->setPosition(engine::Vec2(1225, 60));
    m_settingsButton->setOnClicked([this](bool open) {
        onSetingClickListener(open);
        // The test button is made later, in addGiftBtn, so it is looked up at the time of the tap.
        // It appears only in test mode and is not hidden again when the menu folds.
        if (ZelqData::getInstance()->m_testMode && m_testButton) {
            m_testButton->setVisible(true);
            m_testButton->setEnabled(true);
        }
    });
    m_contentLayer->addChild(m_settingsButton, 101);

    engine::KeyValueStore* kv = store();
    m_effectToggle = MenuButton::create("ui_gonggong_yinxiao_guan.png", "ui_gonggong_yinxiao_kai.png", false);
    // The toggles start from the stored switches, so they agree with what the player chose last
    // time.
    m_effectToggle->setSelect(kv->getBoolForKey(StoreKey::EFFECTSWITCH, StoreKey::DEFAULT_SOUND_SWITCH));
    m_effectToggle->setOnClicked([this](bool on) { onEffCallBack(on); });
    m_musicToggle = MenuButton::create("ui_gonggong_yinyue_guan.png", "ui_gonggong_yinyue_kai.png", false);
    m_musicToggle->setSelect(kv->getBoolForKey(StoreKey::MUSICSWITCH, StoreKey::DEFAULT_SOUND_SWITCH));
    m_musicToggle->setOnClicked([this](bool on) { onVolCallBack(on); });

    // Connects a button to a member function and returns the same button, so each one can be made
    // and wired inside the table below.
    auto button = [this](Button* made, void (MainScene::*click)()) {
        made->setOnClicked([this, click]() { (this->*click)(); });
        return made;
    };
    const std::pair<engine::Node*, float> items[] = {
        {m_effectToggle, 550},
        {m_musicToggle, 650},
        {button(Button::create("ui_gonggong_youxifankuianniu.png"), &MainScene::onFebCallBack), 750},
        {button(Button::create("ui_gonggong_guanyuwomenanniu.png"), &MainScene::onGuyCallBack), 850},
        {button(Button::create("ui_gonggong_gengxinguigaoanniu.png"), &MainScene::onUpdCallBack), 950},
        {button(Button::createWithFile("ui/new_res/ui_gonggong_tuichuyouxianniu.png"), &MainScene::exitgame), 1050},
        {button(Button::createWithFile("ui/new_res/ui_gonggong_youxibangzhuanniu.png"), &MainScene::onGameHelp), 1150},
    };
    // The two lists run in parallel: m_menuItemX[i] is the unfolded x of m_menuItems[i]. They must
    // be filled together and in the same order.
    m_menuItems.clear();
    m_menuItemX.clear();
    for (const auto& item : items) {
        engine::Node* node = item.first;
        node->setVisible(false);
        node->setPosition(kMenuClosed);
        m_contentLayer->addChild(node, 100);
        m_menuItems.push_back(node);
        m_menuItemX.push_back(item.second - node->getContentSize().height / 2);
    }
}

void MainScene::onSetingClickListener(bool open) {
    for (size_t i = 0; i < m_menuItems.size(); ++i) {
        engine::Node* item = m_menuItems[i];
        // A quick second tap can come while items still move. Stopping first keeps an old fold
        // from pulling the item back or hiding it after it was opened again.
        item->stopAllActions();
        if (open) {
            item->setVisible(true);
            item->runAction(engine::EaseElasticOut::create(
                engine::MoveTo::create(1.0f, engine::Vec2(m_menuItemX[i], 60)), 0.4f));
        } else {
            // Folding takes 0.1 seconds and hides the items only at the end, so they are seen
            // sliding in.
            item->runAction(engine::Sequence::create(engine::MoveTo::create(0.1f, kMenuClosed),
                                                     engine::CallFunc::create(this, &MainScene::menuActionCallback)));
        }
    }
}

// Each folding item calls this when it arrives, and one call hides them all. As they fold in the
// same time, none is cut short, and the later calls find nothing visible.
void MainScene::menuActionCallback() {
    for (engine::Node* item : m_menuItems)
        if (item->isVisible()) item->setVisible(false);
}

// Stores the switch first and then applies it to the effects already playing. Setting the toggle
// at the end keeps the picture right even if the call did not come from the toggle.
void MainScene::onEffCallBack(bool on) {
    store()->setBoolForKey(StoreKey::EFFECTSWITCH, on);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (on) {
        audio->resumeAllEffects();
    } else {
        audio->pauseAllEffects();
    }
    if (m_effectToggle) m_effectToggle->setSelect(on);
}

void MainScene::onVolCallBack(bool on) {
    // resumeMusic reads this same key, so music switched off here stays off when the platform asks
    // for it to resume.
    store()->setBoolForKey(StoreKey::MUSICSWITCH, on);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (on) {
        audio->resumeBackgroundMusic();
    } else {
        audio->pauseBackgroundMusic();
    }
    if (m_musicToggle) m_musicToggle->setSelect(on);
}

// Three menu entries share one dialog and differ only in the first parameter, which tells the
// dialog what was asked for.
void MainScene::onFebCallBack() { openDialog(kQuestionDialog, 20004); }
void MainScene::onGuyCallBack() { openDialog(kQuestionDialog, 20005); }
void MainScene::onGameHelp() { openDialog(kQuestionDialog, 40014); }
void MainScene::onUpdCallBack() { openDialog(kNoticeDialog); }

void MainScene::exitgame() { Tools::getInstance()->exitGame(); }

void MainScene::addMessageBtn() {
    m_messageButton = Button::create("ui_gonggong_xiaoxizhongxin.png");
    m_messageButton->setPosition(engine::Vec2(1225, 173));
    m_messageButton->setOnClicked([this]() { showMessageDlg(); });
    m_contentLayer->addChild(m_messageButton, 100);
    // A node can have only one parent, so the badge is attached only while it has none. Its
    // position is relative to the button.
    if (m_messageBadge && !m_messageBadge->getParent()) {
        m_messageBadge->setPosition(engine::Vec2(70, 75));
        m_messageButton->addChild(m_messageBadge, 10);
    }
    const std::string channel = JaveNativeInterface::getInstance()->isNeedMoreGame();
    // The extra button appears only for the answers "1" and "3"; any other answer, an empty one
    // included, leaves it out.
    if (channel == "1" || channel == "3") {
        Button* more = Button::createWithFile("ui/new_res/ui_gonggong_gengduoyouxi.png");
        more->setPosition(engine::Vec2(1225, 286));
        more->setOnClicked([this]() { moreGame(); });
        m_contentLayer->addChild(more, 100);
    }
}

void MainScene::showMessageDlg() {
    // Hidden at once for a quick response. The next badge refresh in update shows it again if the
    // message list still has entries.
    if (m_messageBadge) m_messageBadge->hideMessage();
    openDialog(kMessageDlg);
}

void MainScene::showAchievementDlg() {
    if (m_messageBadge) m_messageBadge->hideMessage();
    openDialog(kAchievementDlg);
}

void MainScene::moreGame() { JaveNativeInterface::getInstance()->moreGame(); }

void MainScene::addGiftBtn() {
    m_newbieGiftButton = Button::create("gift_btn_newbie.png");
    m_newbieGiftButton->setPosition(engine::Vec2(50, 440));
    m_newbieGiftButton->setOnClicked([this]() { onNewbieGift(); });
    m_contentLayer->addChild(m_newbieGiftButton, 100);
    // Read with default 1 here, 0 in refreshBtn: a store without the key hides the button.
    if (store()->getIntegerForKey(StoreKey::NEW_GIFT_KEY, 1) != 0) {
        m_newbieGiftButton->setVisible(false);
        m_newbieGiftButton->setEnabled(false);
    }
    m_bigGiftButton = Button::create("gift_btn_tarento.png");
    m_bigGiftButton->setPosition(engine::Vec2(50, 540));
    m_bigGiftButton->setOnClicked([this]() { onBigGift(); });
    m_contentLayer->addChild(m_bigGiftButton, 100);
    // Called once both gift buttons exist, so that packs bought earlier already hide their button
    // when the hub opens.
    refreshBtn(nullptr);

    m_testButton = Button::create("ui_gonggong_zhujiemiananniu_2.png");
    m_testButton->setAnchorPoint(kCentre);
    m_testButton->setPosition(engine::Vec2(1160, 626));
    engine::Label* label = engine::Label::createWithSystemFont("Test", "Arial", 36);
    label->enableShadow(engine::Color4B(100, 100, 100, 50), engine::Size(2, -2));
    label->setAnchorPoint(kCentre);
    const engine::Size size = m_testButton->getContentSize();
    label->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    m_testButton->addChild(label);
    // Starts both hidden and disabled; the settings button's handler turns both on in test mode.
    m_testButton->setVisible(false);
    m_testButton->setEnabled(false);
    m_testButton->setOnClicked([this]() { onTestClicked(); });
    addChild(m_testButton, 0, TEST_BUTTON_TAG);
}

void MainScene::onTestClicked() { openDialog(kTestDialog, 0); }

void MainScene::onNewbieGift() { addNewbieGift(); }

void MainScene::addNewbieGift() {
    // Not a managed dialog: the popup goes straight onto the hub, over its buttons.
    if (GiftNewbieDlg* gift = GiftNewbieDlg::create()) addChild(gift, kGiftPopupZ);
}

void MainScene::onBigGift() { openDialog(kBigGiftDlg, 3); }

// Only ever hides the buttons. It serves as the handler of "410014" and is also called directly
// while the hub is built; the object passed in is not used.
void MainScene::refreshBtn(engine::Ref*) {
    engine::KeyValueStore* kv = store();
    if (m_newbieGiftButton && kv->getIntegerForKey(StoreKey::NEW_GIFT_KEY, StoreKey::DEFAULT_NEW_GIFT_KEY) == 1) {
        m_newbieGiftButton->setVisible(false);
        m_newbieGiftButton->setEnabled(false);
    }
    // A single pack whose flag is not 1 keeps the button: flags 1, 0, 1 give false.
    bool allBought = true;
    for (int i = 0; i < StoreKey::BIG_GIFT_COUNT; ++i)
        allBought = allBought && kv->getIntegerForKey(StoreKey::bigGift(i), StoreKey::DEFAULT_BIG_GIFT_KEY) == 1;
    if (m_bigGiftButton && allBought) {
        m_bigGiftButton->setVisible(false);
        m_bigGiftButton->setEnabled(false);
    }
}

void MainScene::resumeMusic(engine::Ref*) {
    // Read with default false: a switch never stored does not bring the music back.
    if (store()->getBoolForKey(StoreKey::MUSICSWITCH, false))
        engine::AudioEngine::getInstance()->resumeBackgroundMusic();
}

// Packs the parameters into event data and lets the DialogManager create the dialog. Dialogs that
// need another parent or a text build their own event data instead.
void MainScene::openDialog(int dialogId, int param1, int param2, int showType) {
    EventData* data = EventData::create();
    data->m_dialogId = dialogId;
    data->m_param1 = param1;
    data->m_param2 = param2;
    data->m_showType = showType;
    data->m_parent = SceneManager::getInstance()->m_curScene;
    // Without a current scene in the SceneManager, the scene that holds this layer becomes the
    // parent.
    if (!data->m_parent) data->m_parent = getScene();
    DialogManager::getInstance()->createDialog(data);
}

void MainScene::onMianHander(int tag) {
    // The button's state and the items are reset separately. Doing only one would leave an
    // open-looking button with folded items, or the reverse.
    if (m_settingsButton) m_settingsButton->setSelect(false);
    onSetingClickListener(false);
    Tools* tools = Tools::getInstance();
    ZelqData* data = ZelqData::getInstance();
    switch (tag) {
        case TAG_HOME:
            tools->playEffect("sound/voice/20.ogg", false, 0.8f, false);
            openDialog(kHomeDlg);
            break;
        case TAG_SHOP:
            tools->playEffect("sound/2.ogg", false, 0.8f, false);
            openDialog(kShop);
            break;
        case TAG_HONOR:
            tools->playEffect("sound/41.ogg", false, 0.8f, false);
            openDialog(kHonorRank);
            break;
        case TAG_TRAINING: {
            tools->playEffect("sound/3.ogg", false, 0.8f, false);
            // Stages 0-2 only: the tutorial is never drawn. Drawn before the loading scene,
            // which preloads the stage played.
            const int stage = static_cast<int>(engine::Random::next() % 3);
            // The same drawn number goes to the dialog and to the shared data, so the stage
            // offered is the stage that is played.
            showGameStartUI(1, stage);
            data->setCurrentStage(stage);
            break;
        }
        case TAG_CAVE:
            tools->playEffect("sound/62.ogg", false, 0.8f, false);
            openDialog(kRoomDialog);
            break;
        case TAG_TASK:
            tools->playEffect("sound/voice/20.ogg", false, 0.8f, false);
            // enterMainScreen reopens the task map while this flag is set. It is cleared here
            // because the map is now opened from the hub and not after a run.
            data->setIsTaskMode(false);
            openDialog(kTaskModeDlg);
            break;
        default:
            break;
    }
}

// The mode travels as the first parameter and the stage as the second, with show type 1.
void MainScene::showGameStartUI(int mode, int stage) { openDialog(kEndlessDialog, mode, stage, 1); }

// Runs the arrival checks in a fixed order: the gift pack, the entry chain, then a pending
// level-up. The last two can also be started later by "41010" and "41011".
void MainScene::showDlgs() {
    showAllGiftDlg(nullptr);
    showRewardDlg(nullptr);
    // A level reached during a run (while no hub existed) is announced on arrival.
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (user && levelUpDue(*user)) showLevelupDlg(nullptr);
}

// ---- entry chain, gift offers and level-ups ----

MainScene::EntrySteps MainScene::entrySteps(const GameUserData& user, bool petGiftShown) {
    // At most one of notice, login reward and rank reward is set, since they need different pairs
    // of flags. With neither flag set the notice is due; once it was shown, the login reward
    // follows on days 1 to 7; once that is taken, the rank reward follows for a rank above 0. The
    // pet gift depends on none of this and may come along with any of them.
    EntrySteps steps;
    steps.notice = !user.m_isAward && !user.m_noticeShown;
    steps.loginReward = user.m_noticeShown && !user.m_isAward && user.m_dayNum >= 1 && user.m_dayNum <= 7;
    steps.petGift = !petGiftShown;
    steps.rankReward = user.m_rank > 0 && user.m_isAward && user.m_noticeShown;
    return steps;
}

// Opens whatever entrySteps finds due. It does not itself set the notice or award flag, so the
// chain moves on when those have changed elsewhere and this is called again.
void MainScene::showRewardDlg(engine::Ref*) {
    ZelqData* data = ZelqData::getInstance();
    GameUserData* user = data->m_userData;
    if (!user) return;
    const EntrySteps steps = entrySteps(*user, data->getNativeBool(StoreKey::PET_GIFT, false));
    if (steps.notice) openDialog(kNoticeDialog);
    if (steps.loginReward) {
        openDialog(kDailyReward);
        // A new login day: the daily counters start again.
        data->setPlayerReviveCount(0);
        // The revive count is kept both in the shared data and in the store, so both are reset;
        // otherwise the old value could return.
        data->setNativeInteger(StoreKey::REVIVE_COUNT, 0);
        data->setNativeInteger(StoreKey::USE_MED_COUNT, 0);
        data->setFreeEgg(true);
        user->resetFrinedJingjiTimes();
    }
    // Chooses the starting pets and shows the gift once. The stored flag is set right after the
    // dialog is created, so the next call finds the step done. The event data is built by hand
    // because the parent is the content layer and not the scene.
    if (steps.petGift) {
        data->setCurrentPet(1);
        data->setLandPetNo(1);
        data->setWaterPetNo(4);
        EventData* gift = EventData::create();
        gift->m_dialogId = kPetGiftDlg;
        gift->m_showType = 1;
        gift->m_parent = m_contentLayer;
        DialogManager::getInstance()->createDialog(gift);
        data->setNativeBool(StoreKey::PET_GIFT, true);
    }
    if (steps.rankReward) openDialog(kHonorReward);
}

// Tells whether a pack would still bring something new. Packs 0 and 1 go by roles 2 and 5, pack 2
// by pet 8. Without user data or a pet list, pet 8 counts as not owned; an index outside 0 to 2 is
// refused.
bool MainScene::couldShowBigGift(int index) {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    switch (index) {
        case 0:
            return !RoleModel(2).getIsHave();
        case 1:
            return !RoleModel(5).getIsHave();
        case 2:
            return !(user && user->m_pets && user->m_pets->checkIdIsExit(8));
        default:
            return false;
    }
}

// Both tests are needed: the pack must not be owned, and its main content must not have been
// obtained in some other way.
bool MainScene::mayOfferPack(int index) {
    return !ZelqData::getInstance()->getIsBigGiftHave(index) && couldShowBigGift(index);
}

// Offers at most one pack per call, on two occasions: after the first normal run and on the second
// login day. Each has its own stored flag, which is set only when a pack was really offered.
void MainScene::showAllGiftDlg(engine::Ref*) {
    ZelqData* data = ZelqData::getInstance();
    GameUserData* user = data->m_userData;
    if (!user) return;
    if (user->m_normalRunCount == 1 && !data->getNativeBool(StoreKey::FIRST_FAILED_BIGGIFT, false)) {
        // The index moves on before each test, so drawing 1 tries the packs in the order 2, 0, 1.
        // All three are covered whatever was drawn, and the drawn one comes last.
        user->m_giftPackIndex = static_cast<int>(engine::Random::next() % 3);
        // The packs are tried starting with the one after the drawn index.
        for (int tries = 0; tries < 3; ++tries) {
            user->m_giftPackIndex = (user->m_giftPackIndex + 1) % 3;
            if (mayOfferPack(user->m_giftPackIndex)) {
                openDialog(kBigGiftDlg, user->m_giftPackIndex);
                data->setNativeBool(StoreKey::FIRST_FAILED_BIGGIFT, true);
                return;
            }
        }
    }
    // Also reached when the first occasion applied but no pack could be offered. Here the pack is
    // fixed to 1, with no search for another.
    if (user->m_dayNum == 2 && !data->getNativeBool(StoreKey::SECOND_DAY_FIRST_GET, false)) {
        user->m_giftPackIndex = 1;
        if (mayOfferPack(1)) {
            openDialog(kBigGiftDlg, 1);
            data->setNativeBool(StoreKey::SECOND_DAY_FIRST_GET, true);
        }
    }
}

// A lock still closed at the right age counts as well: age 20 with m_sceneLock2 set is due even
// when m_levelUp is false. The ages must match the table in showLevelupDlg.
bool MainScene::levelUpDue(const GameUserData& user) {
    return user.m_levelUp || (user.m_age >= 20 && user.m_sceneLock2) || (user.m_age >= 40 && user.m_sceneLock3);
}

// Announces newly opened scenes first and then the level itself. Each flag is cleared as it is
// handled, so a second call shows nothing twice. At age 45 with both locks closed, one call opens
// both and creates two bubbles.
void MainScene::showLevelupDlg(engine::Ref*) {
    ZelqData* data = ZelqData::getInstance();
    GameUserData* user = data->m_userData;
    if (!user) return;
    const int age = user->m_age;
    // The lock and the marker are held as pointers, so the loop changes the user's own flag and
    // the scene's own member, not copies.
    struct Unlock {
        int age;
        bool* locked;
        engine::Vec2 at;
        const char* scene;
        engine::Node** marker;
    };
    const Unlock unlocks[] = {
        {20, &user->m_sceneLock2, engine::Vec2(530, 250), "scene_nanshan", &m_lockMarker2},
        {40, &user->m_sceneLock3, engine::Vec2(915, 272), "scene_fukong", &m_lockMarker3},
    };
    for (const Unlock& unlock : unlocks) {
        if (age < unlock.age || !*unlock.locked) continue;
        *unlock.locked = false;
        // Saved before the bubble is created, so the scene stays open even if no bubble comes up.
        user->saveSceneLock();
        EventData* tip = EventData::create();
        tip->m_dialogId = kLockSceneTip;
        tip->m_parent = m_contentLayer;
        // The manager returns a general dialog, and the cast gives access to the bubble's setters.
        // If creation gives null or another type, the placing is skipped and the scene is open all
        // the same.
        if (auto* shown = dynamic_cast<LockSceneTip*>(DialogManager::getInstance()->createDialog(tip))) {
            shown->setContentPosition(unlock.at);
            shown->setUnlockText(data->formatLanguageText(
                "unLock_msg", {age, data->getLanguageText(unlock.scene)}, LockSceneTip::UNLOCK_TEXT_BYTES));
        }
        // The member is cleared after the marker is removed, so a later call does not use a node
        // that is gone.
        if (*unlock.marker) {
            (*unlock.marker)->removeFromParent();
            *unlock.marker = nullptr;
        }
    }
    if (user->m_levelUp) {
        // Cleared before the dialog opens, so another "41011" in the meantime does not open a
        // second one. The age is passed as the level that the popup reads.
        user->m_levelUp = false;
        openDialog(kLevelUpDlg, age);
    }
}

void MainScene::showBigGiftDlg(engine::Ref*) { addNewbieGift(); }

void MainScene::update(float dt) {
    // Both intervals count frames, not seconds, so their length follows the frame rate. The
    // counter returns to 0 on each poll, and since 0 divides evenly the badge is refreshed in that
    // same frame too.
    if (++m_frameCounter % MESSAGE_POLL_FRAMES == 0) {
        m_frameCounter = 0;
        EventData* request = EventData::create();
        request->m_param1 = 0;
        GameHttps::getInstance()->postNotification("1030", request);
    }
    if (m_frameCounter % BADGE_FRAMES == 0) refreshMessageBadge();
    ZelqData::getInstance()->sysUpdate();
    if (m_sceneUI) m_sceneUI->tick(dt);
}

// Counts the entries of the stored JSON text, so ["a","b"] shows 2. A missing user, unreadable
// text, a value that is no array and an empty array all hide the badge.
void MainScene::refreshMessageBadge() {
    if (!m_messageBadge) return;
    GameUserData* user = ZelqData::getInstance()->m_userData;
    Json::Value list;
    if (!user || !safeJson::parse(user->m_messageList, list) || !list.isArray() || list.empty()) {
        m_messageBadge->hideMessage();
        return;
    }
    m_messageBadge->setMessageCount(static_cast<int>(list.size()));
}

// ---- opening cutscene ----

void MainScene::playKaiChang() {
    // The whole cutscene hangs under this one tagged layer. Removing it ends the pictures and the
    // steps running on it, and its absence tells the later steps to stop.
    engine::Layer* layer = engine::Layer::create();
    layer->setContentSize(engine::Director::getInstance()->getVisibleSize());
    addChild(layer, 100, KAICHANG_LAYER_TAG);

    engine::WeakRef<MainScene> self(this);
    m_kaichang = ArmaturePlayer::create("kaichang", [self](engine::Ref* event) {
        if (MainScene* scene = self.get()) scene->playCallBack(event);
    });
    // The scene keeps its own hold because endKaiChang removes the layer from inside this
    // armature's event. With the layer as sole owner, the armature would be destroyed while still
    // at work.
    m_kaichang->retain();
    m_kaichang->setScale(2.0f);
    m_kaichang->setAnchorPoint(kCentre);
    m_kaichang->setPosition(engine::Vec2(570, -908));
    // The run string has to be set before CustomPlayer, which is given it back through getRunStr a
    // few lines below.
    m_kaichang->setRunStr("kaichang_1");
    m_kaichang->setHeadStr("kaichang_d");
    Tools::getInstance()->playBackgroundMusic("kaichang/kaichang_bg.ogg", true);
    m_kaichang->CustomPlayer(m_kaichang->getRunStr(), 1000);
    m_kaichang->playPhizAnimation("xxxxxx");
    layer->addChild(m_kaichang);

    // A press anywhere on this control jumps to the next scene of the cutscene.
    ControlButton* press = ControlButton::create();
    press->setPosition(engine::Vec2(640, 360));
    press->setOnPressed([self](const engine::Vec2&) {
        if (MainScene* scene = self.get()) scene->kpOnClicked();
    });
    layer->addChild(press);
}

void MainScene::kpOnClicked() {
    if (!m_kaichang || !m_kaichang->getAnimation()) return;
    // The movement now playing tells the current scene. During scene 3 a press starts scene 4; in
    // scene 6 it does nothing, so the ending cannot be skipped. An unreadable name gives 0 and is
    // ignored.
    const int scene = kaichangScene(m_kaichang->getAnimation()->getCurrentMovementID());
    if (scene >= 1 && scene < kKaichangScenes) playKaiChangScene(scene + 1);
}

// Does not check the number itself. Both callers pass the current scene plus one after testing it,
// which keeps it between 2 and 6.
void MainScene::playKaiChangScene(int scene) {
    if (!m_kaichang) return;
    m_kaichang->CustomPlayer("kaichang_" + std::to_string(scene), 1000);
    m_kaichang->playPhizAnimation("xxxxxx");
}

void MainScene::playCallBack(engine::Ref* event) {
    auto* data = dynamic_cast<ArmatureEventData*>(event);
    // Events other than movements, and movements of the head or other parts, are dropped here and
    // just below, so only the six numbered scenes drive the sequence.
    if (!data || data->m_type != ArmatureEventData::EVENT_MOVEMENT || !m_kaichang) return;
    const int scene = kaichangScene(data->m_movementID);
    if (scene == 0) return;
    // Type 0 is the start of a movement and type 1 its end. At the start, scenes 1 to 5 play the
    // sound file with their number, while scene 6 begins the footprints.
    if (data->m_movementType == 0) {
        if (scene < kKaichangScenes) {
            Tools::getInstance()->playEffectforNew("kaichang/kaichang_" + std::to_string(scene) + ".ogg");
        } else {
            kPlayeJY1();
        }
    } else if (data->m_movementType == 1) {
        // The finished scene is named by the event: the armature shows no movement once it ends.
        if (scene < kKaichangScenes) {
            playKaiChangScene(scene + 1);
        } else {
            endKaiChang();
        }
    }
}

void MainScene::endKaiChang() {
    // The footprint steps may still run: they go with the layer, whatever their stage.
    removeChildByTag(KAICHANG_LAYER_TAG, true);
    // Gives up the references that would otherwise keep the footprint sprites alive after their
    // layer has gone.
    m_footprints.clear();
    ZelqData* data = ZelqData::getInstance();
    // Pet, stage and loading tag are all set before the change of scene, because the loading scene
    // prepares what is going to be played. Stage 3 is the one the hub's random draw leaves out.
    data->setCurrentPet(8);
    data->setLandPetNo(8);
    data->setCurrentStage(3);
    data->setLoadingTag(1);
    SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
    // From now on onEnter takes the hub branch and the cutscene is not played again.
    data->setNativeInteger(StoreKey::IS_NEW, StoreKey::IS_NEW_PLAYED);
    if (GameUserData* user = data->m_userData) {
        user->m_isNewUser = false;
        user->saveNativeUserData();
    }
    // This runs inside the armature's own event: it goes when the frame ends.
    if (m_kaichang) {
        // Gives back the hold taken in playKaiChang. Clearing the pointer keeps the destructor
        // from releasing it a second time.
        m_kaichang->autorelease();
        m_kaichang = nullptr;
    }
}

// Returns null once the cutscene has ended. Each footprint step asks for the layer again and stops
// when there is none.
engine::Layer* MainScene::kaichangLayer() { return dynamic_cast<engine::Layer*>(getChildByTag(KAICHANG_LAYER_TAG)); }

void MainScene::kPlayeJY1() {
    engine::Layer* layer = kaichangLayer();
    // Scene 6 starts the trail once; a second start would leave footprints no list knows.
    if (!layer || m_footprintsStarted) return;
    m_footprintsStarted = true;
    m_footprints.clear();
    m_footprintPoints = {engine::Vec2(521, 59),  engine::Vec2(690, 113), engine::Vec2(571, 333),
                         engine::Vec2(696, 445), engine::Vec2(573, 625), engine::Vec2(760, 671)};
    m_footprintStep = 0;
    Tools::getInstance()->playEffect("sound/68.ogg");

    // Every tenth of a second this places the next footprint of the list. A step past the last
    // point places nothing but is still counted.
    engine::WeakRef<MainScene> self(this);
    engine::Action* trail = engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0.1f), engine::CallFunc::create([self]() {
            MainScene* scene = self.get();
            engine::Layer* on = scene ? scene->kaichangLayer() : nullptr;
            if (!on) return;
            const int step = scene->m_footprintStep;
            if (step < static_cast<int>(scene->m_footprintPoints.size())) {
                engine::Sprite* print = engine::Sprite::create("kaichang/jiaoyin.png");
                print->setPosition(scene->m_footprintPoints[step]);
                // Odd steps are mirrored, so left and right feet alternate. A few steps are also
                // turned to follow the bend of the path.
                print->setFlippedX(step % 2 == 1);
                if (step == 0 || step == 4) print->setRotation(25.0f);
                if (step == 5) print->setRotation(-10.0f);
                on->addChild(print);
                scene->m_footprints.emplace_back(print);
            }
            scene->m_footprintStep = step + 1;
            if (scene->m_footprintStep >= FOOTPRINT_POINTS) {
                // The repeating action is stopped by its tag from inside its own callback, and a
                // one-time action then starts the next stage 0.3 seconds later.
                on->stopActionByTag(kTrailTag);
                on->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f),
                                                       engine::CallFunc::create([self]() {
                                                           if (MainScene* again = self.get()) again->kPlayeJY2();
                                                       })));
            }
        })));
    trail->setTag(kTrailTag);
    layer->runAction(trail);
}

void MainScene::kPlayeJY2() {
    engine::Layer* layer = kaichangLayer();
    if (!layer) return;
    // The trail and the burst share this counter, so it has to start again at 0.
    m_footprintStep = 0;
    engine::WeakRef<MainScene> self(this);
    engine::Action* burst = engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0.03f), engine::CallFunc::create([self]() {
            MainScene* scene = self.get();
            engine::Layer* on = scene ? scene->kaichangLayer() : nullptr;
            if (!on) return;
            // The test is "greater than", so ticks 0 up to and including FOOTPRINT_BURST_TICKS
            // draw footprints, and the tick after that hands over. The return matters: kPlayeJY3
            // empties the list, and going on would put new prints on the cleared screen.
            if (scene->m_footprintStep > FOOTPRINT_BURST_TICKS) {
                on->stopActionByTag(kBurstTag);
                scene->kPlayeJY3();
                return;
            }
            // The burst grows by one footprint every three ticks: ticks 0 to 2 place 3 each, ticks
            // 3 to 5 place 4, and tick 30 places 13.
            const int count = scene->m_footprintStep / 3 + 3;
            for (int i = 0; i < count; ++i) {
                engine::Sprite* print = engine::Sprite::create("kaichang/jiaoyin.png");
                print->setPosition(engine::Vec2(static_cast<float>(engine::Random::nextDouble() * 1280.0),
                                                static_cast<float>(engine::Random::nextDouble() * 720.0)));
                print->setRotation(static_cast<float>(engine::Random::nextDouble() * 360.0));
                on->addChild(print);
                scene->m_footprints.emplace_back(print);
            }
            ++scene->m_footprintStep;
        })));
    burst->setTag(kBurstTag);
    layer->runAction(burst);
}

void MainScene::kPlayeJY3() {
    engine::Layer* layer = kaichangLayer();
    if (!layer) return;
    // Takes the sprites off the layer before the list lets go of them. Clearing the list alone
    // would leave them on screen, as the layer holds them too.
    for (const engine::RefPtr<engine::Sprite>& print : m_footprints) print->removeFromParentAndCleanup(true);
    m_footprints.clear();

    engine::ColorLayer* black = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 255));
    black->setScale(5.0f);
    // Added before the subtitle at the same z, so the text lies in front of the black. The tags
    // let kPlayeJY4 find both again.
    layer->addChild(black, 0, KAICHANG_BLACK_TAG);
    engine::Sprite* subtitle = engine::Sprite::create("kaichang/kaichangzimu_5b.png");
    subtitle->setPosition(engine::Vec2(640, 440));
    subtitle->setOpacity(0);
    layer->addChild(subtitle, 0, KAICHANG_SUBTITLE_TAG);
    subtitle->runAction(engine::FadeIn::create(1.0f));

    engine::WeakRef<MainScene> self(this);
    // The next stage comes after 0.9 seconds, slightly before the subtitle's fade of 1 second is
    // complete.
    layer->runAction(engine::Sequence::create(engine::DelayTime::create(0.9f), engine::CallFunc::create([self]() {
                                                  if (MainScene* scene = self.get()) scene->kPlayeJY4();
                                              })));
}

void MainScene::kPlayeJY4() {
    engine::Layer* layer = kaichangLayer();
    if (!layer) return;
    // Stops only the actions on the layer itself; those running on its children, such as the
    // subtitle's fade, are not touched.
    layer->stopAllActions();
    for (int tag : {KAICHANG_SUBTITLE_TAG, KAICHANG_BLACK_TAG})
        if (engine::Node* node = layer->getChildByTag(tag)) node->runAction(engine::FadeOut::create(1.5f));

    engine::WeakRef<MainScene> self(this);
    engine::Action* sweep = engine::RepeatForever::create(engine::Sequence::create(
        engine::DelayTime::create(0.015f), engine::CallFunc::create([self]() {
            MainScene* scene = self.get();
            engine::Layer* on = scene ? scene->kaichangLayer() : nullptr;
            if (!on) return;
            std::vector<engine::RefPtr<engine::Sprite>>& prints = scene->m_footprints;
            // Removes up to ten footprints per tick, so 25 would go as 10, 10 and 5. With an empty
            // list n is 0 and the first tick goes straight on to the sounds.
            const size_t n = std::min<size_t>(10, prints.size());
            for (size_t i = 0; i < n; ++i) prints[i]->removeFromParentAndCleanup(true);
            prints.erase(prints.begin(), prints.begin() + static_cast<std::ptrdiff_t>(n));
            if (!prints.empty()) return;
            on->stopActionByTag(kSweepTag);
            Tools* tools = Tools::getInstance();
            // Runs once, after the sweep has been stopped by its tag. The first sound comes after
            // 1 second and the second 2.2 seconds later. The callbacks use only the Tools
            // instance, so they need no reference to the scene.
            on->runAction(engine::Sequence::create(
                engine::DelayTime::create(1.0f), engine::CallFunc::create([tools]() { tools->playEffect("sound/66.ogg"); }),
                engine::DelayTime::create(2.2f),
                engine::CallFunc::create([tools]() { tools->playEffect("sound/67.ogg"); })));
        })));
    sweep->setTag(kSweepTag);
    layer->runAction(sweep);
}

void MainScene::showMainsceneGuide() {
    EventData* data = EventData::create();
    data->m_dialogId = kGuideDescDlg;
    data->m_param1 = 4;
    data->m_param2 = 1;
    data->m_showType = 1;
    // The words and the position travel together as JSON inside the text field. openDialog has no
    // parameter for a text, so the event data is filled by hand here, with the same fallback for
    // the parent.
    Json::Value bubble(Json::objectValue);
    bubble["content"] = "    点击任务模式,开始奔跑吧!";
    bubble["x"] = 0;
    bubble["y"] = 0;
    data->m_text = Tools::getInstance()->JsonToString(bubble);
    data->m_parent = SceneManager::getInstance()->m_curScene;
    if (!data->m_parent) data->m_parent = getScene();
    DialogManager::getInstance()->createDialog(data);
}
