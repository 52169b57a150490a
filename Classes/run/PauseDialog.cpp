/*
 * Builds the pause menu once in init() and turns its buttons into callbacks on the event record,
 * or into new dialogs. Continue acts at once, while restart and main menu first pass through
 * showPaySecondConTxt(), which is handed the method to run. Resume() and onMain() set m_leaving,
 * and all three exits check it, so a late answer cannot act on a dialog that is already leaving.
 * Quitting to the main menu works out the run's rewards and opens the result dialog.
 */
#include "run/PauseDialog.h"

#include <json/json.h>

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/MenuButton.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/audio/AudioEngine.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"

namespace {

const engine::Vec2 kMiddle(640, 360);
const char* const kClickSound = "sound/50.ogg";

// Null when no button could be made from the picture, so callers check the result before they wire
// a click.
Button* centredButton(engine::Node* content, const char* file, const engine::Vec2& at) {
    Button* button = Button::createWithFile(file);
    if (!button) return nullptr;
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(at);
    content->addChild(button);
    return button;
}

MenuButton* toggle(engine::Node* content, const char* off, const char* on, const engine::Vec2& at, bool state) {
    MenuButton* button = MenuButton::create(off, on, false);
    if (!button) return nullptr;
    button->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    button->setPosition(at);
    // The state is set before the caller attaches a handler, so building the menu cannot run
    // onVolCallBack() or onEffCallBack().
    button->setSelect(state);
    content->addChild(button);
    return button;
}

}  // namespace

PauseDialog* PauseDialog::create() { return engine::createWithInit<PauseDialog>(); }

void PauseDialog::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return PauseDialog::create(); });
}

bool PauseDialog::init() {
    // addCommonLayer() uses the inherited m_content unchecked, so the base must have succeeded
    // first.
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    setBgAlpha(200);
    addCommonLayer();
    return true;
}

void PauseDialog::addCommonLayer() {
    m_content->setContentSize(engine::Size(1280, 1280));
    // The buttons are our grandchildren, so they never outlive this dialog.
    m_restartButton = centredButton(m_content, "ui/pause/ui_gonggong_congxinkaishi.png", kMiddle);
    if (m_restartButton) m_restartButton->setOnClicked([this]() { askRestart(); });
    m_mainButton = centredButton(m_content, "ui/pause/ui_gonggong_fanhuicaidan.png", kMiddle);
    if (m_mainButton) m_mainButton->setOnClicked([this]() { askMain(); });

    m_glow = engine::Sprite::create("ui/pause/ui_gonggong_jixuyouxi_guang.png");
    m_glow->setPosition(kMiddle);
    m_content->addChild(m_glow);
    // One pulse lasts 1.6 s: 0.8 s down to opacity 100 and 0.8 s back to 255.
    m_glow->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::FadeTo::create(0.8f, 100), engine::FadeTo::create(0.8f, 255))));

    // Added after the other two buttons and the glow at the same spot, which puts it in front of
    // them.
    m_continueButton = centredButton(m_content, "ui/pause/ui_gonggong_jixuyouxi.png", kMiddle);
    if (m_continueButton)
        m_continueButton->setOnClicked([this]() {
            Tools::getInstance()->playEffect(kClickSound);
            Resume();
        });

    // Both slide out from behind the continue button.
    if (m_restartButton)
        m_restartButton->runAction(
            engine::EaseExponentialInOut::create(engine::MoveTo::create(0.2f, engine::Vec2(420, 360))));
    // Ends 220 right of the middle, as restart ends 220 left of it.
    if (m_mainButton)
        m_mainButton->runAction(
            engine::EaseExponentialInOut::create(engine::MoveTo::create(0.2f, engine::Vec2(860, 360))));

    m_helpButton = centredButton(m_content, "ui/new_res/ui_gonggong_youxibangzhuanniu.png", engine::Vec2(100, 100));
    if (m_helpButton) m_helpButton->setOnClicked([this]() { onHelp(); });

    // Both toggles read the keys that their handlers write, so the key strings must stay the same
    // in both places.
    ZelqData* data = ZelqData::getInstance();
    m_musicToggle = toggle(m_content, "ui_gonggong_yinyue_guan.png", "ui_gonggong_yinyue_kai.png",
                           engine::Vec2(200, 100), data->getNativeBool("MUSICSWITCH", true));
    if (m_musicToggle) m_musicToggle->setOnClicked([this](bool on) { onVolCallBack(on); });
    m_effectToggle = toggle(m_content, "ui_gonggong_yinxiao_guan.png", "ui_gonggong_yinxiao_kai.png",
                            engine::Vec2(300, 100), data->getNativeBool("EFFECTSWITCH", true));
    if (m_effectToggle) m_effectToggle->setOnClicked([this](bool on) { onEffCallBack(on); });
}

void PauseDialog::onEnter() {
    BaseDialog::onEnter();
    // The flag follows the dialog's time on the stage: a dialog that is created but not shown
    // leaves it alone.
    ZelqData::getInstance()->setIsPauseState(true);
}

void PauseDialog::onExit() {
    BaseDialog::onExit();
    // Resume() and onMain() do not clear the flag themselves; it drops here, when the dialog
    // leaves the stage.
    ZelqData::getInstance()->setIsPauseState(false);
    // BaseDialog empties the content as it leaves.
    m_restartButton = m_mainButton = m_continueButton = m_helpButton = nullptr;
    m_glow = nullptr;
    m_musicToggle = m_effectToggle = nullptr;
}

void PauseDialog::show(EventData* data) { BaseDialog::show(data); }

// Claims the touch wherever it lands.
bool PauseDialog::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void PauseDialog::showOverCallback(engine::Node*) {
    // Of the record's callbacks, Restart() uses the first, Resume() the second and this the
    // fourth. Without a record nothing is called.
    if (m_data) m_data->m_callBack4.call();
}

void PauseDialog::askRestart() {
    Tools::getInstance()->playEffect(kClickSound);
    // Only asks: m_leaving stays unset, so the menu remains usable if Restart() is never called.
    ZelqData::getInstance()->showPaySecondConTxt(10, &PauseDialog::Restart, this, "isRestart");
}

void PauseDialog::askMain() {
    Tools::getInstance()->playEffect(kClickSound);
    ZelqData::getInstance()->showPaySecondConTxt(10, &PauseDialog::onMain, this, "isgoMain");
}

void PauseDialog::Restart() {
    // Too late once continue or main menu has begun to leave. Unlike those two, this method does
    // not hide the dialog; that is left to the callback.
    if (m_leaving) return;
    engine::RefPtr<PauseDialog> keep(this);
    if (m_data) m_data->m_callBack1.call();
}

void PauseDialog::Resume() {
    // Continue and main menu leave once: a second resume would start the run twice.
    if (m_leaving) return;
    // Set before the callback, so a call that comes back into Resume() returns at once.
    m_leaving = true;
    // The callback or hide() may drop the last other reference; this one keeps the object alive
    // until the method returns.
    engine::RefPtr<PauseDialog> keep(this);
    if (m_data) {
        // Holds the record through its own callback, even if m_data is released or replaced
        // meanwhile.
        engine::RefPtr<EventData> record(m_data);
        record->m_callBack2.call();
    }
    // Comes after the callback, so the pause flag is still set while the callback runs, unless the
    // callback itself removes the dialog.
    hide();
}

void PauseDialog::onMain() {
    if (m_leaving) return;
    m_leaving = true;
    engine::RefPtr<PauseDialog> keep(this);
    hide();
    // Can follow hide() because it reads the run's figures from ZelqData and not from this
    // dialog's members.
    resultData();
}

// Example: distance 1234, 50 stars, age bonus 25000 and pet bonus 150 give a multiplier of 2 + 1 +
// 1 = 4, and (123.4 + 50) * 4 = 693.6 pays 693. The fraction is cut once, at the end.
int PauseDialog::goldFor(float distance, int stars, int agePlus, int petPlus) {
    // Both bonuses count only in whole steps: an age bonus of 10000 or a pet bonus of 100.
    const int multiplier = agePlus / 10000 + 1 + petPlus / 100;
    const double gold = (static_cast<double>(distance) / 10.0 + stars) * multiplier;
    return static_cast<int>(gold);
}

void PauseDialog::resultData() {
    ZelqData* data = ZelqData::getInstance();
    const float distance = data->getPlayerDistance();
    const int pet = data->getCurrentPet();
    PetModel model(pet);
    const int petPlus = model.getMoneyPlus(pet, model.getCurrentLevel(pet));
    const GameUserData* user = data->m_userData;

    // These three need named variables because showResultDlg() takes them by non-const reference,
    // which a literal or a cast result cannot bind to.
    int score = static_cast<int>(data->getPlayerScore());
    int metres = static_cast<int>(distance);
    int gold = goldFor(distance, data->getPlayerStarNum(), data->getPlayerAgeInfo("moneyPlusPer"), petPlus);
    // Experience gained is one point per full 50 of distance, so 1234 gives 24; without user data
    // the current experience is sent as 0.
    showResultDlg(score, metres, gold, 0, 0, data->getPlayerBoneNum(), data->getPlayerFragmentNum(),
                  user ? user->m_exp : 0, static_cast<int>(distance / 50.0f));
}

void PauseDialog::showResultDlg(int& score, int& distance, int& gold, int type, int cup, int bone, int fragment,
                                int exp_now, int exp_plus) {
    // There is no "diamond": quitting wins none.
    Json::Value result(Json::objectValue);
    // The result dialog gets these values only as text in m_json, so a renamed key must change on
    // its side too.
    result["type"] = type;
    result["distance"] = distance;
    result["gold"] = gold;
    result["score"] = score;
    result["cup"] = cup;
    result["bone"] = bone;
    result["fragment"] = fragment;
    result["exp_now"] = exp_now;
    result["exp_plus"] = exp_plus;

    EventData* record = EventData::create();
    record->m_dialogId = RESULT_DIALOG_ID;
    record->m_showType = 2;
    // The parent is the current scene and not this dialog, which is already hiding when the main
    // menu was chosen.
    record->m_parent = SceneManager::getInstance()->m_curScene;
    record->m_json = Tools::getInstance()->JsonToString(result);
    DialogManager::getInstance()->createDialog(record);
}

void PauseDialog::onVolCallBack(bool on) {
    ZelqData::getInstance()->setNativeBool("MUSICSWITCH", on);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    // Music is paused and not stopped, so switching it on again continues the same track.
    if (on) audio->resumeBackgroundMusic();
    else audio->pauseBackgroundMusic();
}

void PauseDialog::onEffCallBack(bool on) {
    // Saved as well as applied, so the next pause menu shows the same choice.
    ZelqData::getInstance()->setNativeBool("EFFECTSWITCH", on);
    engine::AudioEngine* audio = engine::AudioEngine::getInstance();
    if (on) audio->resumeAllEffects();
    else audio->pauseAllEffects();
}

// Opens help without hiding this dialog or setting m_leaving, so the pause menu still works
// afterwards.
void PauseDialog::onHelp() {
    EventData* record = EventData::create();
    record->m_dialogId = HELP_DIALOG_ID;
    record->m_param1 = HELP_CONTENT;
    record->m_showType = 1;
    record->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(record);
}
