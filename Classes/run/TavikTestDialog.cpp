/*
 * Builds one panel whose content depends on the mode handed to show: a column of stage buttons
 * with a debug switch, or a grid of spawn buttons. The panel and its close button are made once in
 * init, and show then adds the buttons of the mode. A spawn button passes its id to onGenHander,
 * which finds the run through the current scene and asks it to make the element, after which the
 * dialog closes. Button callbacks that need the dialog hold it weakly, so a click after its end
 * does nothing to it.
 */
#include "run/TavikTestDialog.h"

#include <string>

#include "Base/BaseBg.h"
#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "actors/Player.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "run/BarrierInfo.h"
#include "run/GameStageLoader.h"
#include "run/PropInfo.h"
#include "run/RidableAnimalInfo.h"
#include "run/RushRun.h"
#include "run/RushRunScene.h"

using engine::Vec2;

namespace {

const char* const kGreen = "ui_gonggong_daanniu_lvse.png";
const char* const kYellow = "ui_gonggong_daanniu_huangse.png";
const char* const kGrey = "ui_gonggong_daanniu_huise.png";
// Spawn ids index these three tables by offset: 2 to 6 the mounts, 7 to 10 the obstacles, 11 to 17
// the props. A longer table shifts the ids after it, so onGenHander, the colours in addUI2 and
// SPAWN_COUNT must change with it.
const char* const kMounts[] = {"pig", "caonima", "qiuyu", "tiaodan", "bianfu"};
const char* const kObstacles[] = {"obstacles_41", "short", "tall", "back_pig"};
const char* const kProps[] = {"heart", "glide", "dash", "devil", "cdtime", "shield", "magnet"};

std::string text(const std::string& key) { return ZelqData::getInstance()->getLanguageText(key); }

// The run scene of the current scene (its child tag 2), or null.
RushRunScene* runScene() {
    // The dynamic_cast also gives null when the child under that tag is of another type.
    engine::Scene* scene = SceneManager::getInstance()->m_curScene;
    return scene ? dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG)) : nullptr;
}

}  // namespace

TavikTestDialog* TavikTestDialog::create() {
    auto* dialog = new TavikTestDialog();
    // Until autorelease is called the dialog belongs to this function, so a failed init has to
    // delete it here.
    if (!dialog->init()) {
        delete dialog;
        return nullptr;
    }
    dialog->autorelease();
    return dialog;
}

void TavikTestDialog::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return TavikTestDialog::create(); });
}

// The base is initialised first because initUI hangs the panel on the base's m_content.
bool TavikTestDialog::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    initUI();
    return true;
}

// Claims every touch, wherever it lands.
bool TavikTestDialog::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void TavikTestDialog::initUI() {
    m_panel = engine::NineSliceSprite::create("ui/new_res/ui_gonggong_libao-guanbidiban.png");
    m_panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_panel->setContentSize(engine::Size(720.0f, 600.0f));
    m_panel->setPosition(640.0f, 360.0f);
    m_content->addChild(m_panel, -1);
    Button* close = Button::create("ui_gonggong_guanbianniu.png");
    close->setAnchorPoint(Vec2(0.5f, 0.5f));
    const engine::Size size = close->getContentSize();
    // Keeps the button 5 units inside the top right corner of the 720 by 600 panel: a 60 by 60
    // button gets its centre at (685, 565). addUI2 repeats this for its own panel size.
    close->setPosition(720.0f - size.width / 2.0f - 5.0f, 600.0f - size.height / 2.0f - 5.0f);
    close->setTag(CLOSE_TAG);
    engine::WeakRef<TavikTestDialog> self(this);
    close->setOnClicked([self]() {
        if (TavikTestDialog* dialog = self.get()) dialog->onClose();
    });
    m_panel->addChild(close, 2);
}

// Without data the mode becomes -1, and the panel shows only its close button.
void TavikTestDialog::show(EventData* data) {
    BaseDialog::show(data);
    const int mode = data ? data->m_param1 : -1;
    if (mode == MODE_STAGES) addUI1();
    if (mode == MODE_SPAWN) addUI2();
}

void TavikTestDialog::onClose() { hide(); }

// Puts a captioned button on the panel. A tag of 0 means that none is set; the caption gets
// CAPTION_TAG so that setBox can find it again.
Button* TavikTestDialog::addButton(const char* picture, const std::string& caption, const Vec2& at, int z, int tag) {
    Button* button = Button::create(picture);
    button->setPosition(at);
    if (tag != 0) button->setTag(tag);
    m_panel->addChild(button, z);
    engine::Label* label = engine::Label::createWithSystemFont(caption, "Arial", 36);
    label->setAnchorPoint(Vec2(0.5f, 0.5f));
    const engine::Size size = button->getContentSize();
    label->setPosition(size.width / 2.0f, size.height / 2.0f);
    label->enableShadow(engine::Color4B(100, 100, 100, 50), engine::Size(2, -2));
    label->setTag(CAPTION_TAG);
    button->addChild(label, 0);
    return button;
}

// With the 720 by 600 panel the four stage buttons stand at y 500, 400, 300 and 200, and the debug
// switch follows at y 100.
void TavikTestDialog::addUI1() {
    const engine::Size size = m_panel->getContentSize();
    const float cx = size.width / 2.0f;
    const float cy = size.height / 2.0f;
    for (int i = 0; i < 4; ++i) {
        Button* stage = addButton(kGreen, "S" + std::to_string(i) + text("test_btn" + std::to_string(i)),
                                  Vec2(cx, cy + 200.0f - 100.0f * static_cast<float>(i)), 0, 0);
        stage->setOnClicked([i]() {
            ZelqData* data = ZelqData::getInstance();
            // Stage and loading tag are stored before the scene change, so the values are in place
            // when the loading scene comes up.
            data->setCurrentStage(i);
            data->setLoadingTag(1);
            SceneManager::getInstance()->changeScene(SceneManager::TAG_LOADING);
        });
    }
    // Created without a caption; the setBox call at the end of this method supplies picture and
    // text from the current flag.
    Button* debug = addButton(kGreen, "", Vec2(cx, cy - 200.0f), 1, DEBUG_BUTTON_TAG);
    engine::WeakRef<TavikTestDialog> self(this);
    debug->setOnClicked([self]() {
        ZelqData::getInstance()->m_debugDraw = !ZelqData::getInstance()->m_debugDraw;
        if (TavikTestDialog* dialog = self.get()) dialog->setBox();
    });
    setBox();
}

// Brings the switch in line with m_debugDraw. It does nothing in the spawn mode, where no button
// carries the debug tag.
void TavikTestDialog::setBox() {
    auto* button = dynamic_cast<Button*>(m_panel->getChildByTag(DEBUG_BUTTON_TAG));
    if (!button) return;
    const bool on = ZelqData::getInstance()->m_debugDraw;
    button->setSpriteFrame(on ? kYellow : kGrey);
    if (auto* label = dynamic_cast<engine::Label*>(button->getChildByTag(CAPTION_TAG)))
        label->setString(text(on ? "test_box_on" : "test_box_off"));
}

void TavikTestDialog::addUI2() {
    m_panel->setContentSize(engine::Size(620.0f, 640.0f));
    const engine::Size size = m_panel->getContentSize();
    // Leaves 4 units to the right edge of a 1280 wide screen: the centre lies at 1280 - 310 - 4 =
    // 966, the panel's right edge at 1276.
    m_panel->setPosition(1280.0f - size.width / 2.0f - 4.0f, 360.0f);
    // The run stays fully visible.
    if (m_bg) {
        m_bg->removeFromParentAndCleanup(true);
        m_bg = nullptr;
    }
    // The close button was placed for the larger panel of initUI and has to move to the new
    // corner.
    if (engine::Node* close = m_panel->getChildByTag(CLOSE_TAG)) {
        const engine::Size c = close->getContentSize();
        close->setPosition(size.width - c.width / 2.0f - 5.0f, size.height - c.height / 2.0f - 5.0f);
    }
    engine::WeakRef<TavikTestDialog> self(this);
    for (int id = 0; id < SPAWN_COUNT; ++id) {
        const bool yellow = (id >= 2 && id <= 6) || id >= 11;
        // Three columns, filled row by row, 74 units apart in height. Id 4 lands in the middle
        // column of the second row at (310, 466), id 18 on the left of the seventh row at (110,
        // 96).
        const float dx = id % 3 == 0 ? -200.0f : (id % 3 == 1 ? 0.0f : 200.0f);
        Button* button = addButton(yellow ? kYellow : kGreen, text("test_gen_" + std::to_string(id)),
                                   Vec2(size.width / 2.0f + dx, size.height - 100.0f - 74.0f * static_cast<float>(id / 3)),
                                   0, 0);
        button->setOnClicked([self, id]() {
            TavikTestDialog* dialog = self.get();
            if (!dialog) return;
            // Spawning comes before closing, as hiding the dialog may end its life.
            dialog->onGenHander(id);
            dialog->onClose();
        });
    }
}

// Does nothing outside a run or without a hero. Distances count from where he is now: at (1000,
// 50) a chief is placed at x 1300, a mount at x 1800 and an obstacle or prop at (1800, 50).
void TavikTestDialog::onGenHander(int id) {
    RushRunScene* scene = runScene();
    GameStageLoader* loader = scene ? scene->m_stageLoader : nullptr;
    RushRun* run = scene ? scene->rushRun() : nullptr;
    Player* hero = loader ? loader->m_player : nullptr;
    if (!run || !hero) return;
    const Vec2 at = hero->position();
    if (id <= 1) {
        run->placeVHead(at.x + 300.0f, id);
    } else if (id <= 6) {
        RidableAnimalInfo info;
        info.m_name = kMounts[id - 2];
        info.m_speed = 150.0f;
        info.m_x = at.x + 800.0f;
        run->onGenerateRidableAnimal(info);
    } else if (id <= 10) {
        BarrierInfo info;
        info.m_name = kObstacles[id - 7];
        info.m_position = at + Vec2(800.0f, 0.0f);
        info.m_variantCount = 1;
        run->onGenerateBarrier(info);
    } else {
        PropInfo info;
        // Only id 18 gets past the prop table; the added 1 makes the egg names start at "egg1".
        info.m_name = id <= 17 ? kProps[id - 11] : "egg" + std::to_string(engine::Random::range(0, 39) + 1);
        info.m_position = at + Vec2(800.0f, 0.0f);
        run->onGenerateProp(info);
    }
}
