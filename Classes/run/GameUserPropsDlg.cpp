/*
 * Adds a time limit to the inherited offer: show() lets the base build it, then lays a bar over it
 * whose own action sequence drains the bar and closes the dialog.
 */
#include "run/GameUserPropsDlg.h"

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/Tools.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/ProgressTimer.h"

GameUserPropsDlg* GameUserPropsDlg::create() { return engine::createWithInit<GameUserPropsDlg>(); }

void GameUserPropsDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return GameUserPropsDlg::create(); });
}

void GameUserPropsDlg::show(EventData* data) {
    RewardEfDlg::show(data);
    // Without data the base still gets its call, but there is no bar and so no timed close.
    if (!data) return;

    m_countdownBar = engine::ProgressTimer::create(Tools::spriteOfFrame("ui_gonggong_youxiing_fuhuoshangtiao.png"));
    m_countdownBar->setType(engine::ProgressTimer::Type::Bar);
    // The midpoint on the left edge and a change rate in x only make the bar shrink towards the
    // left; after 1.5 s half of it is left.
    m_countdownBar->setMidpoint(engine::Vec2(0, 0.5f));
    m_countdownBar->setBarChangeRate(engine::Vec2(1, 0));
    m_countdownBar->setScale(BAR_SCALE);
    m_countdownBar->setPosition(barPosition());
    m_countdownBar->setPercentage(100);
    m_content->addChild(m_countdownBar, 8);
    // The weak reference lets the callback do nothing if the dialog is already gone.
    engine::WeakRef<GameUserPropsDlg> self(this);
    m_countdownBar->runAction(engine::Sequence::create(engine::ProgressFromTo::create(COUNTDOWN_SECONDS, 100, 0),
                                                       engine::CallFunc::create([self]() {
                                                           if (GameUserPropsDlg* dialog = self.get()) dialog->close();
                                                       })));
}

void GameUserPropsDlg::onExit() {
    RewardEfDlg::onExit();
    // The content node owned the bar, so the pointer must not outlive the dialog's exit.
    m_countdownBar = nullptr;
}
