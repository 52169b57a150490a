/*
 * Starts the game and closes it down. Launch registers the dialog builders and the four scene
 * creators, settles the view and its design size, warms up the sound device and only then asks for
 * the first scene, so every step before that request prepares for it. Going to the background
 * stops the frame loop and commits the key-value store; returning restarts the loop. The
 * destructor takes down the shared managers and caches.
 */
#include "Base/AppDelegate.h"

#include "Base/DialogManager.h"
#include "Base/LoadingScene.h"
#include "Base/SceneManager.h"
#include "Base/UpdateNoticeDlg.h"
#include "Base/ZelqLogoScene.h"
#include "competition/BigGiftDlg.h"
#include "competition/ChallengeConfirmDialog.h"
#include "competition/DailyReward.h"
#include "competition/EndlessDialog.h"
#include "competition/HonorRank.h"
#include "competition/HonorReward.h"
#include "competition/OnSaleDlg.h"
#include "competition/RangeInfoDialog.h"
#include "competition/RechargeDialog.h"
#include "competition/Shop.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/audio/AudioEngine.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/GLView.h"
#include "engine/platform/KeyValueStore.h"
#include "home/GameQuestionDialog.h"
#include "home/GoodsShowDlg.h"
#include "home/HomeBuyDrugDlg.h"
#include "home/HomeDlg.h"
#include "home/HomePetLabel.h"
#include "home/LevelUpDlg.h"
#include "home/LockSceneTip.h"
#include "home/MainAchievementDlg.h"
#include "home/MainScene.h"
#include "home/MessageDlg.h"
#include "home/PetDetailDlg.h"
#include "home/PetGiftDlg.h"
#include "home/PropExplainDlg.h"
#include "home/PropShowDlg.h"
#include "home/ReNameDlg.h"
#include "home/RoomDialog.h"
#include "home/TaskModeDlg.h"
#include "run/GameResultDialog.h"
#include "run/GameUserPropsDlg.h"
#include "run/GuideDescDlg.h"
#include "run/PauseDialog.h"
#include "run/ReviviDialog.h"
#include "run/RushRunScene.h"
#include "run/TavikTestDialog.h"

AppDelegate::AppDelegate() = default;

AppDelegate::~AppDelegate() {
    // Game managers go first, the autorelease pool next and the shared caches last, so anything
    // let go by an earlier step can still reach the armature and sprite-frame caches.
    SceneManager::destoryInstance();
    DialogManager::destoryInstance();
    engine::AutoreleasePool::destroyInstance();
    engine::ArmatureDataManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
}

bool AppDelegate::applicationDidFinishLaunching() {
    // Dialog builders are registered here: the static library drops self-registering objects.
    UpdateNoticeDlg::registerFactory();
    PropShowDlg::registerFactory();
    PauseDialog::registerFactory();
    ReviviDialog::registerFactory();
    GameResultDialog::registerFactory();
    EndlessDialog::registerFactory();
    ChallengeConfirmDialog::registerFactory();
    GuideDescDlg::registerFactory();
    TavikTestDialog::registerFactory();
    Shop::registerFactory();
    RechargeDialog::registerFactory();
    BigGiftDlg::registerFactory();
    OnSaleDlg::registerFactory();
    GameUserPropsDlg::registerFactory();
    HomeDlg::registerFactory();
    TaskModeDlg::registerFactory();
    // The hub's arrival: level-ups, scene unlocks, the pet gift and the two rewards.
    LevelUpDlg::registerFactory();
    LockSceneTip::registerFactory();
    PetGiftDlg::registerFactory();
    DailyReward::registerFactory();
    HonorReward::registerFactory();
    // The message centre and the small hub dialogs.
    MessageDlg::registerFactory();
    GameQuestionDialog::registerFactory();
    ReNameDlg::registerFactory();
    MainAchievementDlg::registerFactory();
    // The honour board and the cup tiers.
    HonorRank::registerFactory();
    RangeInfoDialog::registerFactory();
    RoomDialog::registerFactory();
    PetDetailDlg::registerFactory();
    GoodsShowDlg::registerFactory();
    PropExplainDlg::registerFactory();
    HomePetLabel::registerFactory();
    HomeBuyDrugDlg::registerFactory();
    // Only the address of each creator is stored, so no scene is built here. A scene must be
    // registered before changeScene is asked for it.
    SceneManager::registerScene(SceneManager::TAG_LOGO, &ZelqLogoScene::createScene);
    SceneManager::registerScene(SceneManager::TAG_LOADING, &LoadingScene::createScene);
    SceneManager::registerScene(SceneManager::TAG_MAIN, &MainScene::createScene);
    SceneManager::registerScene(SceneManager::TAG_RUN, &RushRunScene::createScene);
    engine::Director* director = engine::Director::getInstance();
    // A view that already exists is kept with its own size; the 1280 x 720 one at scale 1 is made
    // only when there is none.
    if (!director->getOpenGLView()) {
        director->setOpenGLView(engine::GLView::createWithRect("Korvel", engine::Rect(0, 0, 1280, 720), 1.0f));
    }
    // The view is asked for again because making one may have failed; the director then gets the
    // design size directly. EXACT_FIT scales each axis on its own: on a 1920 x 1200 screen x grows
    // by 1.5 and y by about 1.67, so the picture fills the screen but is stretched.
    if (engine::GLView* view = director->getOpenGLView()) {
        view->setDesignResolutionSize(1280, 720, engine::ResolutionPolicy::EXACT_FIT);
    } else {
        director->setDesignResolutionSize(1280, 720);
    }
    director->setDisplayStats(false);
    // The 1.0 matters: 1 / 60 in integers would be 0.
    director->setAnimationInterval(1.0 / 60);
    // The sound device opens with the first effect: here, at launch, rather than inside the logo's
    // first frame, which plays this one.
    engine::AudioEngine::getInstance()->preloadEffect("sound/logo.ogg");
    // Stays last: the scene registry, the design size and the frame interval must be in place
    // before the first scene is requested.
    SceneManager::getInstance()->changeScene(0);
    return true;
}

void AppDelegate::applicationDidEnterBackground() {
    engine::Director::getInstance()->stopAnimation();
    // A phone may end a game in the background without a normal exit: the saved progress is
    // committed before it gets there.
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    // Flushing comes before waiting, so the wait covers the writes just handed over. It holds up
    // this callback until they are done.
    store->flush();
    store->waitForWrites();
}

void AppDelegate::applicationWillEnterForeground() { engine::Director::getInstance()->startAnimation(); }
