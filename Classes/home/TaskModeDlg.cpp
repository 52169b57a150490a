/*
 * Builds the task map screen afresh on each entry and drives it from the task id held in ZelqData.
 * addView fills four layers, and its last map step calls taskDoneHanler, which marks the rings,
 * scrolls and selects a task. selectTask writes the id and setData redraws both panels from it, so
 * a tap on the map and the "410016" notification end in the same place. A start passes from
 * startGameBtnHandler through the flying icon of useTiliEffect to startGame, which leaves its
 * choices in ZelqData before changing scene. The widget pointers are plain borrowed ones, valid
 * only between onEnter and onExit.
 */
#include "home/TaskModeDlg.h"

#include <algorithm>
#include <cstdio>

#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/PetModel.h"
#include "Base/RoleModel.h"
#include "Base/SceneManager.h"
#include "Base/TaskModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/Clock.h"
#include "engine/base/NotificationCenter.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/render/Renderer.h"
#include "engine/widgets/ScrollView.h"

namespace {

const char* const kTiliIcon = "ui_gonggong_tiliwu.png";
const char* const kRingDone = "ui_gonggong_renwuwanchengquan.png";
const char* const kRingOpen = "ui_gonggong_renwujinxinquan.png";
const char* const kStrip = "ui/taskmode/ui_gonggong_renwudiban.png";
const char* const kStamp = "dialog/resultdialog/ui_gonggong_yidacheng.png";
const engine::Vec2 kCentre(0.5f, 0.5f);
const engine::Vec2 kLeftMiddle(0.0f, 0.5f);
const int kHomeDialogId = 40000;
// Marks the pulse of the current ring, so setAllLine can stop that action alone before it redraws
// the ring.
const int kPulseTag = 77;

// Offsets from a segment's left edge of the three task places: base and ring centres.
struct Place {
    const char* base;
    engine::Vec2 baseAt;
    engine::Vec2 ringAt;
};
// Task n uses entry (n - 1) % 3 in segment (n - 1) / 3. Task 5 takes the second entry in segment
// 1: its base centre is at x 617.3 + 318 = 935.3 and its ring at 617.3 + 432 = 1049.3.
const Place kPlaces[3] = {
    {"ui_gonggong_renwudiban_1.png", {98, 84}, {201, 57}},
    {"ui_gonggong_renwudiban_2.png", {318, 98}, {432, 82}},
    {"ui_gonggong_renwudiban_3.png", {522, 93}, {610, 135}},
};

// The format must hold exactly one integer placeholder. A name longer than 95 characters is cut by
// snprintf instead of running past the buffer.
std::string numbered(const char* format, int n) {
    char name[96];
    std::snprintf(name, sizeof(name), format, n);
    return name;
}


// The sprite shows the first frame at once and loops only if frames were found, so an empty
// animation leaves a still picture and is never handed to Animate.
engine::Sprite* loopingSprite(const char* format, int first, int last) {
    engine::Sprite* sprite = Tools::spriteOfFrame(numbered(format, first));
    engine::Animation* animation = Tools::animationOfFrames(format, first, last, 0.1f);
    if (animation->getFrameCount() > 0)
        sprite->runAction(engine::RepeatForever::create(engine::Animate::create(animation)));
    return sprite;
}

GameUserData* profile() { return ZelqData::getInstance()->m_userData; }
// A missing profile counts as no stamina, so the start button then leads to the refill box and not
// to a run.
int stamina() {
    GameUserData* user = profile();
    return user ? user->m_strength : 0;
}

}  // namespace

TaskModeDlg* TaskModeDlg::create() { return engine::createWithInit<TaskModeDlg>(); }

void TaskModeDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return TaskModeDlg::create(); });
}

TaskModeDlg::TaskModeDlg() {
    // Observed from construction until destruction, which is longer than the widgets exist. A
    // notification can therefore arrive before onEnter or after onExit, and setData has to check
    // for that itself.
    engine::NotificationCenter::getInstance()->addObserver(this, &TaskModeDlg::setData, "410016");
}

// Without this the notification centre would keep a pointer to a destroyed dialog and call setData
// on it.
TaskModeDlg::~TaskModeDlg() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool TaskModeDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    return true;
}

void TaskModeDlg::show(EventData* data) { BaseDialog::show(data); }

void TaskModeDlg::onEnter() {
    BaseDialog::onEnter();
    m_content->setPosition(engine::Vec2(10, -20));
    // The layers are added in drawing order: background, map, panels, then the frame on top. The
    // array holds the addresses of the members, so the loop fills the members themselves.
    engine::Layer** layers[4] = {&m_bgLayer, &m_mapLayer, &m_panelLayer, &m_frameLayer};
    for (engine::Layer** layer : layers) {
        *layer = engine::Layer::create();
        m_content->addChild(*layer);
    }
    addView();
}

// Clears every borrowed widget pointer and both ring lists. The null checks in setData,
// setAllLine, scrollTo and the switcher methods rely on this to tell that the screen is not built.
// A new widget member needs its line here too.
void TaskModeDlg::onExit() {
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves: nothing below may be reached afterwards.
    m_bgLayer = m_mapLayer = m_panelLayer = m_frameLayer = nullptr;
    m_mapView = nullptr;
    m_mapContainer = nullptr;
    m_bases.clear();
    m_rings.clear();
    m_taskNumLabel = m_taskText = m_targetLabel = m_prizeLabel = nullptr;
    m_taskPicture = m_taskIcon = m_stateSprite = m_prizeIcon = m_startStars = m_roleFigure = nullptr;
    m_startButton = m_headButton = m_petButton = nullptr;
    m_petArrow = nullptr;
    m_petPlate = nullptr;
    m_stamp = m_flyIcon = nullptr;
}

// The order matters: addMidLayer ends by selecting a task, and that writes to the labels, head
// button and prize icon which addUpLayer creates.
void TaskModeDlg::addView() {
    addBgLayer();
    addUpLayer();
    addMidLayer();
    addFrameLayer();
}

void TaskModeDlg::addBgLayer() {
    // The close button is our descendant, so it never outlives this dialog.
    Tools::addWindowFrame(m_frameLayer, m_bgLayer, "ui_wenzi_renwumoshi.png", engine::Vec2(0.0f, 1.0f),
                          engine::Vec2(508, 686), [this]() { close(); });
    engine::Sprite* floor = engine::Sprite::create("ui/sceneRange/ui_gonggong_dibandongxuetu.png");
    floor->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    floor->setPosition(engine::Vec2(640, 120));
    m_bgLayer->addChild(floor);
}

// Builds the panels with placeholder pictures and counts only; setData puts in the real values
// once a task is selected. Children of the two panels are placed relative to the panel, not to the
// layer.
void TaskModeDlg::addUpLayer() {
    // Detail panel.
    engine::NineSliceSprite* detail = Tools::nineSliceOfFrame("ui_gonggong_toumingkuang.png");
    detail->setPreferredSize(engine::Size(280, 270));
    detail->setAnchorPoint(kCentre);
    detail->setPosition(engine::Vec2(280, 275));
    m_panelLayer->addChild(detail);
    engine::Sprite* taskTitle = Tools::spriteOfFrame("ui_wenzi_renwurenwu.png");
    taskTitle->setPosition(engine::Vec2(130, 225));
    detail->addChild(taskTitle);
    m_taskNumLabel = engine::Label::createWithBMFont("fonts/yellowFont.fnt", "1");
    m_taskNumLabel->setScale(0.8f);
    m_taskNumLabel->setAnchorPoint(kLeftMiddle);
    // Starts the number 5 units after the title's right edge. The title is centred on x 130, so a
    // title 100 wide puts the number at 130 + 50 + 5 = 185.
    m_taskNumLabel->setPosition(engine::Vec2(130 + taskTitle->getContentSize().width / 2 + 5, 225));
    detail->addChild(m_taskNumLabel);
    m_taskPicture = Tools::spriteOfFrame("ui_wenzi_rwwenzinew_1.png");
    m_taskPicture->setPosition(engine::Vec2(65, 125));
    detail->addChild(m_taskPicture);
    m_taskIcon = Tools::spriteOfFrame("ui_gonggong_youxiing_jinbi.png");
    m_taskIcon->setPosition(engine::Vec2(145, 125));
    detail->addChild(m_taskIcon);
    m_targetLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "x0");
    m_targetLabel->setAnchorPoint(kLeftMiddle);
    m_targetLabel->setPosition(engine::Vec2(180, 110));
    detail->addChild(m_targetLabel);
    // Shares its area with the picture, icon and count above. setData shows either this text or
    // those three, never both.
    m_taskText = engine::Label::createWithTTF("", "fonts/blackfont.ttf", 24);
    m_taskText->setTextColor(engine::Color4B(255, 211, 104, 255));
    m_taskText->enableOutline(engine::Color4B(82, 44, 5, 255), 1);
    m_taskText->setPosition(engine::Vec2(140, 125));
    detail->addChild(m_taskText);

    // Prize panel.
    engine::NineSliceSprite* prize = Tools::nineSliceOfFrame("ui_gonggong_toumingkuang.png");
    prize->setPreferredSize(engine::Size(280, 270));
    prize->setAnchorPoint(kCentre);
    prize->setPosition(engine::Vec2(590, 275));
    m_panelLayer->addChild(prize);
    engine::Sprite* prizeTitle = Tools::spriteOfFrame("ui_wenzi_renwujiangli.png");
    prizeTitle->setPosition(engine::Vec2(140, 225));
    prize->addChild(prizeTitle);
    m_prizeIcon = Tools::spriteOfFrame("ui_gonggong_youxiing_jinbi.png");
    m_prizeIcon->setPosition(engine::Vec2(130, 140));
    prize->addChild(m_prizeIcon);
    m_prizeLabel = engine::Label::createWithBMFont("fonts/whiteFont.fnt", "x0");
    m_prizeLabel->setAnchorPoint(kLeftMiddle);
    m_prizeLabel->setPosition(engine::Vec2(165, 140));
    prize->addChild(m_prizeLabel);
    m_stateSprite = Tools::spriteOfFrame("ui_wenzi_weiwancheng.png");
    m_stateSprite->setPosition(engine::Vec2(140, 60));
    prize->addChild(m_stateSprite);

    engine::Sprite* arrow = Tools::spriteOfFrame("ui_gonggong_fangxiangjiantou.png");
    arrow->setFlippedX(true);
    arrow->setPosition(engine::Vec2(430, 260));
    // The two moves cancel out, so the arrow swings by 10 units and doesn't drift however long it
    // repeats.
    arrow->runAction(engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(0.5f, engine::Vec2(10, 0)), engine::MoveBy::create(0.5f, engine::Vec2(-10, 0)))));
    m_panelLayer->addChild(arrow);

    // Start area.
    engine::Sprite* glow = loopingSprite("xgg_%d.png", 1, 15);
    glow->setBlendFunc(engine::BlendFunc::SCREEN);
    glow->setPosition(engine::Vec2(899, 252));
    m_panelLayer->addChild(glow);
    engine::Sprite* light = loopingSprite("xg_%d.png", 1, 15);
    light->setPosition(engine::Vec2(899, 292));
    m_panelLayer->addChild(light);
    engine::Sprite* platform = Tools::spriteOfFrame("ui_gonggong_renwuchongwutai.png");
    platform->setScale(0.5f);
    platform->setPosition(engine::Vec2(900, 180));
    // The start area is stacked by z order: glow and light at 0, the stand at 1, the role at 2,
    // the stars at 3 and the button at 4, so the button stays in front of the stars that share its
    // position.
    m_panelLayer->addChild(platform, 1);
    m_roleFigure = Tools::spriteOfFrame("daiji_xiao1.png");
    m_roleFigure->setAnchorPoint(engine::Vec2(0.5f, 0.0f));
    m_roleFigure->setPosition(engine::Vec2(900, 192));
    m_panelLayer->addChild(m_roleFigure, 2);
    m_startStars = loopingSprite("starbtn%d.png", 0, 5);
    m_startStars->setScale(1.2f, 1.35f);
    m_startStars->setPosition(engine::Vec2(900, 130));
    m_panelLayer->addChild(m_startStars, 3);
    m_startButton = Button::create("ui_gonggong_zuidaanniu.png");
    const engine::Size startSize = m_startButton->getContentSize();
    engine::Sprite* tili = Tools::spriteOfFrame(kTiliIcon);
    tili->setAnchorPoint(kLeftMiddle);
    tili->setPosition(engine::Vec2(38, startSize.height / 2));
    m_startButton->addChild(tili);
    engine::Sprite* caption = Tools::spriteOfFrame("ui_wenzi_benpaoba.png");
    caption->setAnchorPoint(kLeftMiddle);
    caption->setScale(1.2f);
    caption->setPosition(engine::Vec2(80, startSize.height / 2));
    m_startButton->addChild(caption);
    m_startButton->setPosition(engine::Vec2(900, 130));
    m_startButton->setOnClicked([this]() { startGameBtnHandler(); });
    m_panelLayer->addChild(m_startButton, 4);

    ZelqData* data = ZelqData::getInstance();
    // RoleModel takes the stored role number plus one. setData and playRoleIdle use the same
    // shift, and all three must agree or the head and the figure would show different roles.
    m_headButton = Button::create(RoleModel(data->getCurrentRole() + 1).getHeadRes());
    m_headButton->setScale(0.87f, true);
    engine::Sprite* headFrame = Tools::spriteOfFrame("ui_gonggong_touxiangkuang.png");
    headFrame->setPosition(
        engine::Vec2(m_headButton->getContentSize().width / 2, m_headButton->getContentSize().height / 2));
    m_headButton->addChild(headFrame);
    m_headButton->setPosition(engine::Vec2(1110, 275));
    m_headButton->setOnClicked([this]() { onHeadClick(); });
    m_panelLayer->addChild(m_headButton, 1001);
    const int pet = data->getCurrentPet();
    // The picture is read once here. Later it changes only when removeSwitchPet gets a picture
    // name, as setData refreshes the head but not the pet.
    m_petButton = Button::create(PetModel(pet).getPetIconRes(pet));
    m_petButton->setScale(0.7f, true);
    m_petButton->setPosition(engine::Vec2(1110, 365));
    m_petButton->setOnClicked([this]() { onPetClick(); });
    m_panelLayer->addChild(m_petButton, 1001);
    m_petArrow = Tools::spriteOfFrame("ui_gonggong_chongwujiantou.png");
    m_petArrow->setAnchorPoint(engine::Vec2(1.0f, 0.5f));
    m_petArrow->setPosition(engine::Vec2(1070, 365));
    m_panelLayer->addChild(m_petArrow, 1000);
}

// Lays out the whole map inside one wide container, which the scroll view then moves behind a
// window 1080 wide. The rings must be appended in task order, because setAllLine finds them by
// task - 1.
void TaskModeDlg::addMidLayer() {
    m_mapContainer = engine::Node::create();
    m_mapContainer->setContentSize(engine::Size(8302, 200));
    for (int k = 0; k < 14; ++k) {
        engine::Sprite* strip = engine::Sprite::create(kStrip);
        strip->setAnchorPoint(engine::Vec2::ZERO);
        // Each strip overlaps the one before by 0.35 units, so rounding leaves no visible gap
        // between them.
        strip->setPosition(engine::Vec2(k * (strip->getContentSize().width - 0.35f), 0));
        m_mapContainer->addChild(strip);
    }
    for (int task = 1; task <= TaskModel::TASK_COUNT; ++task) {
        // Thirteen segments hold three tasks each, 39 in all, and the last task stands alone at
        // the first place of segment 13.
        const int k = task == TaskModel::TASK_COUNT ? 13 : (task - 1) / 3;
        const Place& place = kPlaces[task == TaskModel::TASK_COUNT ? 0 : (task - 1) % 3];
        const engine::Vec2 left(SEGMENT_WIDTH * k, 0);
        engine::Sprite* base = Tools::spriteOfFrame(place.base);
        base->setPosition(left + place.baseAt);
        m_mapContainer->addChild(base, 1);
        // Every ring starts with the finished picture; setAllLine gives it its real picture, or
        // hides it, before this method returns.
        Button* ring = Button::create(kRingDone);
        ring->setPosition(left + place.ringAt);
        engine::Label* number = engine::Label::createWithBMFont("fonts/yellowFont.fnt", std::to_string(task));
        number->setScale(0.8f);
        number->setPosition(engine::Vec2(ring->getContentSize().width / 2, ring->getContentSize().height / 2 + 3));
        ring->addChild(number);
        // The ring is our descendant.
        ring->setOnClicked([this, task]() { selectTask(task); });
        m_mapContainer->addChild(ring, 2);
        m_bases.push_back(base);
        m_rings.push_back(ring);
    }
    m_mapView = engine::ScrollView::create(engine::Size(1080, 200), m_mapContainer);
    m_mapView->setDirection(engine::ScrollView::Direction::HORIZONTAL);
    m_mapView->setPosition(engine::Vec2(94, 420));
    m_mapLayer->addChild(m_mapView);
    // Must come last, as it needs the full ring list, the container and the scroll view.
    taskDoneHanler(nullptr);
}

void TaskModeDlg::addFrameLayer() {}

// ---- Map ----

void TaskModeDlg::setAllLine(int limit, bool reveal) {
    // The list is empty before the map is built and after onExit, and indexing it then would read
    // past its end.
    if (m_rings.size() != static_cast<size_t>(TaskModel::TASK_COUNT)) return;
    TaskModel model(0);
    for (int task = 1; task <= TaskModel::TASK_COUNT; ++task) {
        engine::Sprite* base = m_bases[static_cast<size_t>(task - 1)];
        Button* ring = m_rings[static_cast<size_t>(task - 1)];
        // A pulse may be stopped halfway through its growth, so the scale is put back to 1 as
        // well; otherwise a ring could stay enlarged after its task is finished.
        ring->stopActionByTag(kPulseTag);
        ring->setScale(1.0f, true);
        const int state = model.getTaskState(task);
        // The limit doesn't apply to the last task, which only its own locked state can hide. For
        // the others, limit 4 hides task 5 even though it is already open.
        const bool beyond = task < TaskModel::TASK_COUNT && task > limit;
        if (beyond || state == TaskModel::TASK_LOCKED) {
            base->setVisible(false);
            ring->setVisible(false);
            continue;
        }
        if (state == TaskModel::TASK_DONE || state == TaskModel::TASK_REWARDED) {
            base->setVisible(true);
            ring->setSpriteFrame(kRingDone);
            ring->setVisible(true);
            continue;
        }
        if (state != TaskModel::TASK_OPEN) continue;
        ring->setSpriteFrame(kRingOpen);
        engine::Action* pulse = engine::RepeatForever::create(
            engine::Sequence::create(engine::ScaleTo::create(0.5f, 1.5f), engine::ScaleTo::create(0.5f, 1.0f)));
        pulse->setTag(kPulseTag);
        ring->runAction(pulse);
        if (!reveal) {
            base->setVisible(true);
            ring->setVisible(true);
            continue;
        }
        base->setVisible(false);
        ring->setVisible(false);
        // The timer is created with a stock picture and then takes the frame of this task's own
        // base, so the wipe matches what it uncovers.
        engine::ProgressTimer* unveil = engine::ProgressTimer::create(Tools::spriteOfFrame(kPlaces[0].base));
        if (auto* frame = base->getSpriteFrame()) unveil->getSprite()->setSpriteFrame(frame);
        unveil->setContentSize(base->getContentSize());
        unveil->setType(engine::ProgressTimer::Type::Bar);
        // A midpoint on the left edge and change along x only make the bar grow from left to
        // right.
        unveil->setMidpoint(engine::Vec2(0, 0.5f));
        unveil->setBarChangeRate(engine::Vec2(1, 0));
        unveil->setPercentage(0);
        unveil->setPosition(base->getPosition());
        m_mapContainer->addChild(unveil, 1);
        // The timer, the base and the ring are all our descendants.
        unveil->runAction(engine::Sequence::create(engine::ProgressFromTo::create(0.4f, 0, 100),
                                                   engine::CallFunc::create([base, ring]() {
                                                       base->setVisible(true);
                                                       ring->setVisible(true);
                                                   }),
                                                   engine::RemoveSelf::create(true)));
    }
}

// Gives a negative offset that moves the map left. Task 5 is the second in segment 1, so the
// result is -(618 * 1 + 100 * 2) = -818. A number below 1 gives the start of the map.
float TaskModeDlg::scrollOffsetFor(int n) {
    if (n < 1) return 0.0f;
    return -(SCROLL_STEP * ((n - 1) / 3) + 100.0f * (((n - 1) % 3) + 1));
}

void TaskModeDlg::scrollTo(int n) {
    if (!m_mapView) return;
    // The scroll takes 0.2 seconds per task number, capped at one second: 0.6 for task 3, and a
    // full second from task 5 on.
    m_mapView->setContentOffsetInDuration(engine::Vec2(scrollOffsetFor(n), 0), std::min(0.2f * n, 1.0f));
}

void TaskModeDlg::selectTask(int n) {
    ZelqData::getInstance()->setTaskId(n);
    setData(nullptr);
}

// Picks between a plain opening at the current task and the show after a completed run. The
// current task has already moved on by then, so the finished one is n - 1: with n = 5 the map
// first stops at task 4, stamps it and then reveals 5.
void TaskModeDlg::taskDoneHanler(engine::Ref*) {
    ZelqData* data = ZelqData::getInstance();
    TaskModel model(0);
    const int n = model.getCurrentTaskId();
    if (!(data->getIsTaskMode() && data->getIsTaskComplete()) || !m_panelLayer) {
        setAllLine(n, false);
        scrollTo(n);
        selectTask(n);
        return;
    }
    // Holding the limit at n - 1 keeps the new task hidden until the stamp has landed.
    setAllLine(n - 1, false);
    scrollTo(n - 1);
    selectTask(n - 1);
    m_stamp = engine::Sprite::create(kStamp);
    m_stamp->setPosition(engine::Vec2(640, 360));
    m_stamp->setScale(10.0f);
    m_stamp->setVisible(false);
    m_panelLayer->addChild(m_stamp, 2000);
    // The stamp is our descendant, so the sequence only runs while this dialog lives.
    m_stamp->runAction(engine::Sequence::create(
        engine::DelayTime::create(0.5f), engine::Show::create(),
        engine::Spawn::create(engine::ScaleTo::create(0.2f, 1.0f), engine::MoveTo::create(0.2f, engine::Vec2(650, 320)),
                              engine::DelayTime::create(0.5f)),
        engine::DelayTime::create(0.5f), engine::CallFunc::create([this, n]() {
            setAllLine(n, true);
            scrollTo(n);
            selectTask(n);
            // Cleared before RemoveSelf destroys the stamp, so the member never points at a
            // removed sprite.
            m_stamp = nullptr;
        }),
        engine::RemoveSelf::create(true)));
}

// ---- Panels ----

void TaskModeDlg::playRoleIdle() {
    if (!m_roleFigure) return;
    // setData calls this on every selection, so without the stop several idle loops would run on
    // the figure at once.
    m_roleFigure->stopAllActions();
    engine::Animation* idle = RoleModel(ZelqData::getInstance()->getCurrentRole() + 1).getIdleAnimation(false);
    // With no frames the figure keeps its present picture, and front() below is never called on an
    // empty list.
    if (idle->getFrameCount() == 0) return;
    if (auto* first = dynamic_cast<engine::SpriteFrame*>(idle->getFrames().front().get()))
        m_roleFigure->setSpriteFrame(first);
    m_roleFigure->runAction(engine::RepeatForever::create(engine::Animate::create(idle)));
}

// Redraws both panels from the task id in ZelqData; the sender is ignored, so callers may pass
// null. An empty icon name decides the layout: the task is then shown as text instead of picture,
// icon and count.
void TaskModeDlg::setData(engine::Ref*) {
    // The label stands for the whole screen: it is null whenever the widgets don't exist.
    if (!m_taskNumLabel) return;
    ZelqData* data = ZelqData::getInstance();
    const int t = data->getTaskId();
    TaskModel task(t);
    m_taskNumLabel->setString(std::to_string(t));
    m_headButton->setSpriteFrame(RoleModel(data->getCurrentRole() + 1).getHeadRes());
    playRoleIdle();
    const std::string icon = task.getTaskIconRes();
    const int type = task.getTaskTargetType();
    const bool pictured = !icon.empty();
    m_taskIcon->setVisible(pictured);
    m_targetLabel->setVisible(pictured);
    m_taskPicture->setVisible(pictured);
    m_taskText->setVisible(!pictured);
    if (pictured) {
        m_taskIcon->setSpriteFrame(icon);
        // The scale has to be set before the bounding box is read below, because the box gives the
        // scaled width that places the count.
        m_taskIcon->setScale(type == 26 ? 0.45f : 0.9f);
        m_targetLabel->setString("x" + std::to_string(task.getTargetCount()));
        // The count never starts over the icon: the coin reaches past the coin tasks' x 150.
        engine::Vec2 at = type == 2 ? engine::Vec2(150, 115) : engine::Vec2(180, 110);
        const float iconEnd = m_taskIcon->getBoundingBox().getMaxX();
        // If the icon ends at x 172, the count must start at 176 or later: a type 2 task moves
        // from 150 to 176, while the others stay at 180.
        at.x = std::max(at.x, iconEnd + 4);
        m_targetLabel->setPosition(at);
        m_taskPicture->setSpriteFrame(task.getTaskDetailRes());
    } else {
        m_taskText->setString(task.getTaskDetail());
        m_taskText->enableOutline(engine::Color4B(82, 44, 5, 255), 1);
    }
    m_prizeLabel->setString("x" + std::to_string(task.getTaskPrideNum(t)));
    const bool diamonds = task.getTaskPrideType(t) != 0;
    m_prizeIcon->setSpriteFrame(diamonds ? "ui_gonggong_zuanshi.png" : "ui_gonggong_youxiing_jinbi.png");
    m_prizeIcon->setScale(diamonds ? 0.7f : 1.0f);
    const int state = task.getTaskState(t);
    const bool done = state == TaskModel::TASK_DONE || state == TaskModel::TASK_REWARDED;
    m_stateSprite->setSpriteFrame(done ? "ui_wenzi_yiwancheng.png" : "ui_wenzi_weiwancheng.png");
    // A finished task can be run again.
    if (m_startButton && !m_flyIcon) m_startButton->setEnabled(true);
    if (m_startStars) m_startStars->setVisible(true);
}

// ---- Pet switcher ----

void TaskModeDlg::onPetClick() {
    GameUserData* user = profile();
    if (!user || !user->m_pets || !m_petButton || !m_panelLayer) return;
    const std::vector<int> pets = user->m_pets->getPetsByScene(0);
    if (pets.size() < 2 || !m_switcherEnabled) return;
    if (m_switcherState == -1) {
        m_switcherState = 0;
        // Shifts the button 5 units right while the switcher is open; removeSwitchPet moves it
        // back by the same amount, so the two values must stay equal.
        m_petButton->setPosition(m_petButton->getPosition() + engine::Vec2(5, 0));
        m_petArrow->setVisible(false);
        clickPet(0, m_petButton->getPosition() + engine::Vec2(m_petButton->getContentSize().width / 2 - 15, 0));
    } else {
        removeSwitchPet("");
        m_switcherState = -1;
    }
}

// The index is unused. An existing plate makes the call return early, so a second picker can't be
// laid over one that is still closing.
void TaskModeDlg::clickPet(int, const engine::Vec2& position) {
    GameUserData* user = profile();
    if (!user || !user->m_pets || !m_panelLayer || m_petPlate) return;
    const std::vector<int> pets = user->m_pets->getPetsByScene(0);
    const int n = static_cast<int>(pets.size());
    // movePetIcon needs this count to find the icons by tag: three pets mean tags 4001 to 4003.
    m_pickerCount = n;
    // The icons are our descendants, so they never outlive this dialog.
    m_petPlate = Tools::addPetPicker(m_panelLayer, pets, position, TAG_PICKER_ICON + 1,
                                     [this](int id, const std::string& picture) {
                                         ZelqData::getInstance()->setCurrentPet(id);
                                         removeSwitchPet(picture);
                                         m_switcherState = -1;
                                     });
}

// Closes the picker. An empty name keeps the button's picture, and a picture name replaces it.
// Callers set m_switcherState back to -1 themselves, since this method only runs the animation.
void TaskModeDlg::removeSwitchPet(const std::string& name) {
    if (!m_petPlate || !m_switcherEnabled || !m_panelLayer) return;
    // Must precede movePetIcon, which turns the flag on again, at once if it finds no icons.
    m_switcherEnabled = false;
    movePetIcon();
    engine::NineSliceSprite* plate = m_petPlate;
    // The plate is our descendant.
    plate->runAction(engine::Sequence::create(
        engine::ScaleTo::create(0.3f, 0.2f, 1.0f), engine::CallFunc::create([this, name, plate]() {
            if (m_petButton) {
                if (!name.empty()) m_petButton->setSpriteFrame(name);
                m_petButton->runAction(engine::MoveBy::create(0.08f, engine::Vec2(-5, 0)));
            }
            if (m_petArrow) m_petArrow->setVisible(true);
            // Clears the member only if it still holds this plate, so a newer one would not be
            // lost.
            if (m_petPlate == plate) m_petPlate = nullptr;
        }),
        engine::RemoveSelf::create(true)));
}

void TaskModeDlg::movePetIcon() {
    bool any = false;
    const engine::Vec2 p = m_petPlate ? m_petPlate->getPosition() : engine::Vec2::ZERO;
    for (int k = 1; k <= m_pickerCount && m_panelLayer; ++k) {
        engine::Node* icon = m_panelLayer->getChildByTag(TAG_PICKER_ICON + k);
        if (!icon) continue;
        any = true;
        const float w = icon->getContentSize().width * 0.8f;
        icon->stopAllActions();
        // Gathers the icons at the plate's right end as it shrinks. An icon 100 wide counts as 80
        // at its 0.8 scale, so its centre goes to p.x - 5 - 40. Each icon turns the switcher on
        // again when it arrives.
        icon->runAction(engine::Sequence::create(engine::MoveTo::create(0.3f, engine::Vec2(p.x - 5 - w / 2, p.y)),
                                                 engine::CallFunc::create([this]() { m_switcherEnabled = true; }),
                                                 engine::RemoveSelf::create(true)));
    }
    // With no icons there is no arrival to lift the block, and the switcher would stay locked.
    if (!any) m_switcherEnabled = true;
}

// A touch outside the open plate closes it without changing the pet. The touch is claimed in every
// case, whether the switcher is open or not.
bool TaskModeDlg::onTouchBegan(engine::Touch* touch, engine::Event*) {
    if (m_petPlate && m_switcherState == 0 && touch && m_panelLayer) {
        const engine::Vec2 at = m_panelLayer->convertToNodeSpace(touch->getLocation());
        const engine::Vec2 p = m_petPlate->getPosition();
        const engine::Size size = m_petPlate->getContentSize();
        const float half = size.height * m_petPlate->getScaleY() / 2;
        // The plate's position is the middle of its right edge, so it reaches left by its full
        // scaled width but up and down by only half its height. At x 1000 and 300 wide it covers
        // 700 to 1000.
        const bool inside = at.x >= p.x - size.width * m_petPlate->getScaleX() && at.x <= p.x && at.y >= p.y - half &&
                            at.y <= p.y + half;
        if (!inside) {
            removeSwitchPet("");
            m_switcherState = -1;
        }
    }
    return true;
}

// ---- Start ----

void TaskModeDlg::startGameBtnHandler() {
    // The flying icon doubles as the sign of a start in progress, so a second tap can't launch
    // another.
    if (m_flyIcon) return;
    if (stamina() < 1) {
        notifyTiliNotEnough();
        return;
    }
    if (m_startButton) m_startButton->setEnabled(false);
    Tools::getInstance()->playEffect("sound/53.ogg", false, 0.8f);
    useTiliEffect();
    ZelqData::getInstance()->setIsChallangeFriend(false);
}

// Flies a stamina icon to the start button, and takes the point and starts the run only when it
// arrives. Nothing has been spent if the dialog goes away during the flight.
void TaskModeDlg::useTiliEffect() {
    GameHttps::getInstance()->postNotification("TILI_UPDATE", nullptr);
    if (!m_panelLayer) return;
    m_flyIcon = Tools::spriteOfFrame(kTiliIcon);
    // The icon starts 47 units further right for each point held: x 305 with one point, 493 with
    // five.
    m_flyIcon->setPosition(engine::Vec2(258 + 47.0f * stamina(), 705));
    m_panelLayer->addChild(m_flyIcon, 1000);
    std::vector<engine::FiniteTimeAction*> steps;
    steps.push_back(engine::MoveTo::create(0.5f, engine::Vec2(840, 130)));
    engine::Animation* burst = Tools::animationOfFrames("tilibaozha%d.png", 0, 4, 0.1f, true);
    // A burst without frames is left out, and the run then starts straight after the move.
    if (burst->getFrameCount() > 0) steps.push_back(engine::Animate::create(burst));
    // The icon is our descendant: the step runs only while this dialog lives.
    steps.push_back(engine::CallFunc::create([this]() {
        if (m_flyIcon) m_flyIcon->removeFromParentAndCleanup(true);
        // Cleared before the stamina check, so that after a refusal the start button works again.
        m_flyIcon = nullptr;
        GameUserData* user = profile();
        // The point may have gone meanwhile (another screen spent it): no free run.
        if (!user || user->m_strength < 1) {
            notifyTiliNotEnough();
            if (m_startButton) m_startButton->setEnabled(true);
            return;
        }
        ZelqData* data = ZelqData::getInstance();
        // Only a spend from exactly 5 sets the time; a spend from 4 leaves the one already set.
        // The test must come before the point is taken, since the value is 4 afterwards.
        if (user->m_strength == 5)
            data->setTiliTime(static_cast<unsigned>(engine::Clock::unixTime()) + data->getTiliDuration());
        user->setStrength(user->m_strength - 1);
        data->setRunType(0);
        data->setIsCatchPet(false);
        startGame();
    }));
    m_flyIcon->runAction(engine::Sequence::createWithVector(steps));
}

// changeScene gets only a tag, so everything about the run has to be in ZelqData first. The stage
// is the remainder of the task id by 3: task 4 gives 1, task 5 gives 2 and task 6 gives 0.
void TaskModeDlg::startGame() {
    ZelqData* data = ZelqData::getInstance();
    data->setIsTaskMode(true);
    data->setCurrentStage(data->getTaskId() % 3);
    data->setLoadingTag(1);
    SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
}

void TaskModeDlg::notifyTiliNotEnough() {
    // The box tells the refill's price; its OK buys at exactly that price.
    GameUserData* user = ZelqData::getInstance()->m_userData;
    // Kept in a member because the purchase comes later, from the box's callback, and payCallBack
    // must send the price that was shown. A missing profile is priced as zero stamina.
    m_refillPrice = ZelqData::getTiliRefillPrice(user ? user->m_strength : 0);
    ZelqData::getInstance()->showTiliShortBox(this, &TaskModeDlg::purchaseTili, this);
}

void TaskModeDlg::purchaseTili() { payCallBack(); }

void TaskModeDlg::payCallBack() {
    EventData* request = EventData::create();
    request->m_param1 = m_refillPrice;
    GameHttps::getInstance()->postNotification("PURCHASE_TILI", request);
}

void TaskModeDlg::onHeadClick() {
    Tools::getInstance()->playEffect("sound/voice/20.ogg", false, 0.8f);
    EventData* record = EventData::create();
    record->m_dialogId = kHomeDialogId;
    // The home dialog is attached to the current scene and not to this dialog, which stays open
    // here.
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}

void TaskModeDlg::close() {
    // Holds a reference for the whole method, because the callback or hide may release the last
    // other one while this object is still running.
    engine::RefPtr<TaskModeDlg> keep(this);
    if (m_data) m_data->m_callBack1.call();
    hide();
}

void TaskModeDlg::getContinuePride() {
    EventData* record = EventData::create();
    record->m_dialogId = 30010;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    record->m_json = "{\"gold\":500,\"goldrain\":false}";
    // Captures nothing, so it can run after this dialog is gone. It takes 5 from the count but
    // stops at zero: 7 becomes 2, and 3 becomes 0.
    record->m_callFunc = [](engine::Ref*) {
        ZelqData* data = ZelqData::getInstance();
        data->setTaskgoTimes(std::max(0, data->getTaskgoTimes() - 5));
    };
    DialogManager::getInstance()->createDialog(record);
}
