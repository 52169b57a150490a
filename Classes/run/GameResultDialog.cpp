/*
 * Shows the result of a run and leads back to the hub. init builds the panel and starts loading
 * the hub's packages and pictures; Back does nothing until that load has finished. show reads the
 * run's figures from the event's text, settles the task state and, after a short delay, lets
 * showTitle start the rows. The rows form a chain through m_step: showNext places one, and the end
 * of its count, or a touch, calls showNext again. Leaving the dialog clears the pointers into the
 * panel.
 */
#include "run/GameResultDialog.h"

#include <json/json.h>

#include "Base/AutoAddScore.h"
#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/JaveNativeInterface.h"
#include "Base/SceneManager.h"
#include "Base/TaskModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "home/MainScene.h"
#include "run/GameStageLoader.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"

namespace {

const engine::Vec2 kCentre(0.5f, 0.5f);
const char* const kWhiteFont = "fonts/whiteFont.fnt";
const char* const kBestScoreKey = "NewRecordScore";

// A picture by name: a name with a folder is a file, a bare one a sprite frame. A missing one
// gives an empty sprite, so the layout still stands.
engine::Sprite* picture(const std::string& name) {
    if (name.find('/') != std::string::npos) return engine::Sprite::create(name);
    return Tools::spriteOfFrame(name);
}

// Returns null when the button cannot be made, and init then fails. The caption is a child of the
// button, so its position is half the button's own size.
Button* bigButton(engine::Node* parent, const engine::Vec2& at, const char* caption) {
    Button* button = Button::create("ui_gonggong_daanniu_lvse.png");
    if (!button) return nullptr;
    button->setAnchorPoint(kCentre);
    button->setPosition(at);
    parent->addChild(button, 1000);
    const engine::Size size = button->getContentSize();
    engine::Sprite* text = picture(caption);
    text->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    button->addChild(text);
    return button;
}

}  // namespace

GameResultDialog* GameResultDialog::create() { return engine::createWithInit<GameResultDialog>(); }

void GameResultDialog::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return GameResultDialog::create(); });
}

// Built on first use and kept for the whole process, so the reference stays valid.
const std::vector<std::string>& GameResultDialog::hubPackages() {
    static const std::vector<std::string> packages = {
        "ui/main/jingji",
        "ui/main/xuanfudao",
        "ui/main/home",
        "ui/main/tree",
        "ui/main/shop",
        "ui/main/cave",
        "ui/main/heliu",
        "role/pet/guangyishi/guangyishi",
        "role/pet/shuangtoulong/shuangtoulong",
        "role/pet/long/long",
        "role/pet/tiger/tiger",
        "role/pet/wugui/tortoise",
        "role/pet/maoniu/maoniu",
    };
    return packages;
}

bool GameResultDialog::init() {
    ZelqData::getInstance()->setIsneedPlayerEffects(true);

    // The way back to the hub is short once its animations are in. The hub's loading registered
    // them; they are read again, in this frame, only when something dropped them since.
    engine::ArmatureDataManager* armatures = engine::ArmatureDataManager::getInstance();
    if (!armatures->isSkeletonLoaded("ui/npc/npc.xml"))
        armatures->addArmatureFileInfo("ui/npc/npc.png", "ui/npc/npc.plist", "ui/npc/npc.xml");
    // Loading can outlast the dialog, so the callbacks hold a weak reference and give up once it
    // is gone.
    engine::WeakRef<GameResultDialog> self(this);
    // Two loads in a row: the end of the first merely starts the second, and the end of the second
    // reports done. Until then onHubLoad ignores the percentages.
    Tools::getInstance()->addResoure(hubPackages(), [self](int percent, bool done) {
        GameResultDialog* dialog = self.get();
        if (!dialog) return;
        if (!done) {
            dialog->onHubLoad(percent, false);
            return;
        }
        // Then the hub's own pictures, so the hub's first frame decodes none.
        Tools::getInstance()->addResoure(MainScene::preloadPictures(), [self](int, bool finished) {
            GameResultDialog* loaded = self.get();
            if (loaded && finished) loaded->onHubLoad(100, true);
        });
    });

    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    m_content->setContentSize(engine::Size(1280, 1280));

    engine::ColorLayer* panel = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 178), 1280, 720);
    panel->setAnchorPoint(kCentre);
    panel->setPosition(engine::Vec2(0, 0));
    // panel() finds this layer again by its tag; no pointer to it is kept.
    m_content->addChild(panel, 0, PANEL_TAG);
    const engine::Size size = panel->getContentSize();

    m_frame = picture("dialog/ui_tiaozhanshenglijiemian_tiaozhanshengli_dikuangnew.png");
    m_frame->setAnchorPoint(kCentre);
    m_frame->setPosition(engine::Vec2(size.width / 2, 420));
    panel->addChild(m_frame);

    engine::Sprite* left = picture("dialog/ui_gonggong_caidaizhengti.png");
    left->setAnchorPoint(kCentre);
    left->setScale(1.3f);
    left->setPosition(engine::Vec2(size.width / 2 - 250, 600));
    panel->addChild(left);
    engine::Sprite* right = picture("dialog/ui_gonggong_caidaizhengti.png");
    right->setAnchorPoint(kCentre);
    right->setScale(1.3f);
    // The same picture mirrored serves as the right half; the two stand at x 390 and 870, not
    // quite evenly about the centre at 640.
    right->setFlippedX(true);
    right->setPosition(engine::Vec2(size.width / 2 + 230, 600));
    panel->addChild(right);

    // The buttons are our grandchildren, so they never outlive this dialog.
    m_backButton = bigButton(panel, engine::Vec2(770, 227), "dialog/resultdialog/wenzi_gameresult_back.png");
    if (!m_backButton) return false;
    m_backButton->setOnClicked([this]() { showEnd(); });

    m_shareButton = bigButton(panel, engine::Vec2(510, 227), "dialog/resultdialog/wenzi_gameresult_share.png");
    if (!m_shareButton) return false;
    // The icon is optional: without its frame the button stays usable. On a button 240 wide it
    // stands at x 48.
    if (engine::Sprite* icon = engine::Sprite::createWithSpriteFrameName("ui_gonggong_fenxiangtubiao.png")) {
        const engine::Size button = m_shareButton->getContentSize();
        icon->setPosition(engine::Vec2(button.width / 4 - 12, button.height / 2));
        m_shareButton->addChild(icon);
    }
    m_shareButton->setOnClicked([this]() {
        ZelqData::getInstance()->showPaySecondConTxt(10, &GameResultDialog::doShare, this, "isSharetoWeixin");
    });
    return true;
}

// m_hubLoaded opens the way for showEnd. The tutorial's pets are set just before it, so they are
// in place before Back can enter the hub.
void GameResultDialog::onHubLoad(int, bool done) {
    if (!done) return;
    ZelqData* data = ZelqData::getInstance();
    if (data->getCurrentStage() == TUTORIAL_STAGE) {
        data->setCurrentPet(1);
        data->setLandPetNo(1);
        data->setWaterPetNo(4);
    }
    m_hubLoaded = true;
}

// A null event is read like an empty text. Without a panel the title and rows are left out, but
// the figures are still stored and BaseDialog::show still runs.
void GameResultDialog::show(EventData* data) {
    ZelqData* board = ZelqData::getInstance();
    if (board->getIsTaskMode()) {
        if (board->getIsTaskComplete()) {
            TaskModel task(board->getTaskId());
            const TaskState state = task.getTaskState(board->getTaskId());
            // A task already done or rewarded is left as it is, so finishing it again neither sets
            // its state back nor raises the count.
            if (state != TaskModel::TASK_DONE && state != TaskModel::TASK_REWARDED) {
                task.setCurrentState(TaskModel::TASK_DONE);
                board->setTaskgoTimes(board->getTaskgoTimes() + 1);
            }
        } else {
            // A task run that was not completed drops the count back to 0.
            board->setTaskgoTimes(0);
        }
    }

    // A text that does not parse as a whole reads as no members at all.
    const Json::Value result = safeJson::objectFromText(data ? data->m_json : std::string());
    m_type = safeJson::memberInt(result, "type");
    m_distance = safeJson::memberInt(result, "distance");
    m_diamond = safeJson::memberInt(result, "diamond");
    m_gold = safeJson::memberInt(result, "gold");
    m_score = safeJson::memberInt(result, "score");
    m_cup = safeJson::memberInt(result, "cup");
    m_bone = safeJson::memberInt(result, "bone");
    m_fragment = safeJson::memberInt(result, "fragment");
    m_expNow = safeJson::memberInt(result, "exp_now");
    m_expPlus = safeJson::memberInt(result, "exp_plus");

    // The tutorial's score never touches the stored best: a negative best changes nothing.
    m_bestScore = board->getCurrentStage() == TUTORIAL_STAGE ? -1 : board->getNativeInteger(kBestScoreKey, 0);

    Tools* tools = Tools::getInstance();
    tools->playEffect("sound/58.ogg");
    tools->playEffect("sound/59.ogg");

    if (engine::Node* holder = panel()) {
        if (m_type == 2)
            engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("dialog/loseeff.plist",
                                                                              "dialog/loseeff.png");
        engine::Sprite* glow = nullptr;
        for (const char* name : {"dialog/resultdialog/ui_gonggong_tiaozhanshengli_guang_3.png",
                                 "dialog/resultdialog/ui_gonggong_tiaozhanshengli_guang_2.png",
                                 "dialog/resultdialog/ui_gonggong_tiaozhanshengli_guang_1.png"}) {
            glow = picture(name);
            glow->setPosition(engine::Vec2(640, 595));
            holder->addChild(glow, -1);
        }
        // After the loop glow is the last picture of the list, so that one turns, once in 3.5
        // seconds, while the other two stand still.
        glow->runAction(engine::RepeatForever::create(engine::RotateBy::create(3.5f, 360)));

        engine::WeakRef<GameResultDialog> self(this);
        // The numbers start from showTitle, so they wait these 0.3 seconds too unless a touch
        // starts them sooner.
        holder->runAction(engine::Sequence::create(engine::DelayTime::create(0.3f), engine::CallFunc::create([self]() {
                                                       if (GameResultDialog* dialog = self.get()) dialog->showTitle();
                                                   })));
    }
    BaseDialog::show(data);
}

void GameResultDialog::onExit() {
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves.
    m_frame = nullptr;
    // Cleared so that later code finds null instead of a removed node; placeNumber tests m_frame
    // for this.
    m_backButton = m_shareButton = nullptr;
    m_rollingLabel.reset();
}

// Null once the content or the panel is gone, so callers that can run at such a time test the
// result.
engine::Node* GameResultDialog::panel() const { return m_content ? m_content->getChildByTag(PANEL_TAG) : nullptr; }

void GameResultDialog::showTitle() {
    ZelqData* board = ZelqData::getInstance();
    // Tutorial runs are left out of the user's run counts.
    if (board->getCurrentStage() != TUTORIAL_STAGE) {
        if (GameUserData* user = board->m_userData) {
            if (board->getIsTaskComplete()) ++user->m_taskRunCount;
            else ++user->m_normalRunCount;
        }
    }
    if (engine::Node* holder = panel()) {
        engine::Sprite* title = picture("dialog/resultdialog/ui_gonggong_benpaojieshu.png");
        title->setPosition(engine::Vec2(640, 595));
        holder->addChild(title, 100, TITLE_TAG);
    }
    // If a touch has already carried the rows to their end, m_step is 9, or 4 without diamonds,
    // and this call does nothing.
    showNext();
}

// Puts a number on the panel and keeps the chain going in one of two ways. Normally an
// AutoAddScore counts up and its end callback asks for the next row. After a touch the value is
// written at once and showNext is called from here, so the caller must have set m_step beforehand
// or the same row would be placed again.
void GameResultDialog::placeNumber(int column, int value, const std::string& font, const engine::Vec2& at,
                                   bool centred, float scale) {
    engine::Node* board = panel();
    engine::Label* label = engine::Label::createWithBMFont(font, "0");
    label->setAnchorPoint(centred ? kCentre : engine::Vec2(0, 0.5f));
    label->setScale(scale);
    label->setPosition(at);
    // One above the frame's own order, so the number is drawn over it.
    board->addChild(label, (m_frame ? m_frame->getLocalZOrder() : 0) + 1, LABEL_TAG + column);
    if (!m_skipRolling) {
        // Label and final value are remembered so that a touch can finish this count early.
        m_rollingLabel = engine::WeakRef<engine::Label>(label);
        m_rollingValue = value;
        AutoAddScore* roll = AutoAddScore::create(label, value);
        if (!roll) return;
        roll->setPlus(column != 1);
        roll->setEndCallBack(&GameResultDialog::autoEndCallBack, this);
        // The counter hangs on the dialog, not on the panel; onTouchBegan looks for it there by
        // this tag.
        addChild(roll, 0, ROLLING_TAG);
        return;
    }
    label->setString(std::to_string(value));
    if (m_step != 8 && m_step != 9) showNext();
}

// m_step runs 0, 1, 2, 4, 5, 9: score, record check, gold, diamonds, end. With skipping on and 5
// diamonds, one call recurses through placeNumber down to 9; without diamonds it stops at 4.
void GameResultDialog::showNext() {
    if (m_step == 8 || m_step == 9) return;
    engine::Node* board = panel();
    if (!board) return;
    // Without diamonds the chain ends here and m_step stays 4, so later touches also return.
    if (m_step == 4 && m_diamond <= 0) return;

    switch (m_step) {
    case 0: {
        engine::Sprite* icon = picture("ui_gonggong_fenshu.png");
        icon->setAnchorPoint(kCentre);
        icon->setScale(0.9f);
        icon->setPosition(engine::Vec2(480, 427));
        board->addChild(icon);
        // Moved on before placeNumber, which may call showNext before it returns.
        m_step = 1;
        placeNumber(1, m_score, "fonts/distancenum.fnt", engine::Vec2(640, 425), true, 1.4f);
        break;
    }
    case 1:
        // Runs once the score has reached its final value, so the badge does not appear while it
        // is still counting.
        showNewRecoedIcon();
        m_step = 2;
        // A filler 0 left of the panel's edge: it shows no figure on the panel but carries the
        // chain to the gold row.
        placeNumber(0, 0, kWhiteFont, engine::Vec2(-100, 0), false, 0.9f);
        break;
    case 2: {
        // With diamonds the coin moves left from 600 to 520 to leave room for the diamond at 710.
        // The number starts 30 px right of its icon in either place.
        const bool withDiamonds = m_diamond > 0;
        engine::Sprite* coin = picture("ui_gonggong_youxiing_jinbi.png");
        coin->setAnchorPoint(kCentre);
        coin->setScale(1.1f);
        coin->setPosition(engine::Vec2(withDiamonds ? 520 : 600, 336));
        board->addChild(coin);
        m_step = 4;
        placeNumber(3, m_gold, kWhiteFont, engine::Vec2(withDiamonds ? 550 : 630, 334), false, 0.9f);
        break;
    }
    case 4: {
        engine::Sprite* diamond = picture("ui_gonggong_zuanshi.png");
        diamond->setAnchorPoint(kCentre);
        diamond->setScale(0.7f);
        diamond->setPosition(engine::Vec2(710, 336));
        board->addChild(diamond, 1000);
        m_step = 5;
        placeNumber(5, m_diamond, kWhiteFont, engine::Vec2(740, 334), false, 0.9f);
        break;
    }
    case 5:
        // At 9 the filler's end finds the chain closed, so no further row follows.
        m_step = 9;
        placeNumber(0, 0, kWhiteFont, engine::Vec2(-100, 0), false, 0.9f);
        break;
    default:
        break;
    }
}

// Best 500 and score 700 stores 700 and shows the badge; an equal score changes nothing. With best
// 0 the score is stored without a badge, as there was no record to beat. The tutorial's -1 returns
// at once.
void GameResultDialog::showNewRecoedIcon() {
    const int best = m_bestScore;
    const int score = m_score;
    if (score < best || best < 0) return;
    ZelqData* board = ZelqData::getInstance();
    if (best < score && best != 0) {
        board->setNativeInteger(kBestScoreKey, score);
        if (engine::Node* holder = panel()) {
            engine::Sprite* badge = picture("dialog/resultdialog/ui_gonggong_bzuijiachengji.png");
            badge->setAnchorPoint(kCentre);
            badge->setPosition(engine::Vec2(880, 451));
            holder->addChild(badge, 0, BADGE_TAG);
        }
    }
    // The first recorded run.
    if (best == 0) board->setNativeInteger(kBestScoreKey, score);
}

void GameResultDialog::autoEndCallBack() {
    // The count has reached its value, so a later touch has no number left to finish.
    m_rollingLabel.reset();
    if (m_step == 8 || m_step == 9) return;
    showNext();
}

// Completes the rows at once when the touch lies on the panel. It answers true on every path, also
// for touches beside the panel.
bool GameResultDialog::onTouchBegan(engine::Touch* touch, engine::Event*) {
    engine::Node* board = panel();
    if (!board || !touch) return true;
    // The panel as drawn: a layer sits by its lower-left corner whatever its anchor.
    const engine::Vec2 at = board->convertToNodeSpace(touch->getLocation());
    const engine::Size size = board->getContentSize();
    if (at.x < 0 || at.y < 0 || at.x > size.width || at.y > size.height) return true;
    // Stays set for the rest of the dialog, so one touch is enough for all the remaining rows.
    m_skipRolling = true;
    if (engine::Node* roll = getChildByTag(ROLLING_TAG)) {
        // Removed before showNext below; otherwise its end callback could move the chain on a
        // second time.
        removeChild(roll, true);
        // The number being counted shows its final value at once, like the ones after it.
        if (engine::Label* label = m_rollingLabel.get()) label->setString(std::to_string(m_rollingValue));
        m_rollingLabel.reset();
    }
    showNext();
    return true;
}

// Tears the run down and changes to the hub. A press before the hub is loaded, or while the
// scene's first child is no run scene, returns without setting m_leaving, so Back can be pressed
// again.
void GameResultDialog::showEnd() {
    if (!m_hubLoaded || m_leaving) return;
    engine::Scene* scene = SceneManager::getInstance()->m_curScene;
    if (!scene || scene->getChildren().empty()) return;
    auto* run = dynamic_cast<RushRunScene*>(scene->getChildren().front());
    if (!run) return;
    // Back acts once: the scene change below is asked for a single time.
    m_leaving = true;
    GameStageLoader* loader = run->m_stageLoader;
    RushRun* mode = loader ? loader->m_rushRun : nullptr;
    // The mode is paused before the loader clears the run. It is used again after removeALL, so it
    // must outlive that call; the scene change comes last, when the resources have been let go.
    if (mode) mode->pause();
    if (loader) loader->removeALL();
    if (mode) mode->removeResource();
    RoomUiLayer::removeResource();
    SceneManager::getInstance()->changeScene(SceneManager::TAG_MAIN);
}

void GameResultDialog::doShare() { JaveNativeInterface::getInstance()->doShare(); }

// Stages 0 and 1 have pictures of their own; any other stage number gets the third.
std::string GameResultDialog::getFragmentRes() {
    switch (ZelqData::getInstance()->getCurrentStage()) {
    case 0:
        return "ui_gonggong_chongwusuipian_dujiaoshou.png";
    case 1:
        return "ui_gonggong_chongwusuipian_piaochong.png";
    default:
        return "ui_gonggong_chongwusuipian_maoniu.png";
    }
}
