#include "Base/BaseDialog.h"

#include "Base/BaseBg.h"
#include "Base/EventData.h"
#include "Base/Tools.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"

namespace {
const int kPauseDialogId = 20000;
const int kPauseDialogZ = 9999;
const int kDialogZ = 1001;
}  // namespace

int BaseDialog::m_dlgId = 0;
int BaseDialog::m_totalShow = 0;
int BaseDialog::m_currentShowId = 0;

BaseDialog* BaseDialog::create() { return engine::createWithInit<BaseDialog>(); }

BaseDialog::~BaseDialog() {
    // A dialog that left without hide() (removed at once, or with its scene) still holds its record.
    releaseData();
    if (m_clickBg) m_clickBg->release();
    if (m_content) m_content->release();
}

bool BaseDialog::init() {
    const bool ok = engine::Layer::init();
    m_content = engine::Layer::create();
    m_content->retain();
    m_bg = BaseBg::create();
    addChild(m_bg, 0);
    addChild(m_content, 0);
    // The background is our child, so it never outlives this dialog.
    m_bg->setTouchBegan([this]() { beExit(); });
    m_autoClose = false;
    m_showId = ++m_dlgId;
    return ok;
}

void BaseDialog::onEnter() {
    engine::Layer::onEnter();
    m_currentShowId = m_showId;
    ++m_totalShow;
}

void BaseDialog::onExit() {
    engine::Layer::onExit();
    --m_totalShow;
    Tools::getInstance()->playEffect("sound/51.ogg", false, 0.8f, false);
    m_content->removeAllChildrenWithCleanup(true);
}

void BaseDialog::show(EventData* data) {
    if (!data) {
        ELOG_WARN("dialog", "show without a record ignored");
        return;
    }
    if (data->m_parent) {
        data->m_parent->addChild(this, data->m_dialogId == kPauseDialogId ? kPauseDialogZ : kDialogZ);
    } else {
        // Nothing to show it in: it goes with the autorelease pool, and its record with it.
        ELOG_WARN("dialog", "dialog %d has no parent; not shown", data->m_dialogId);
    }
    if (data != m_data) {
        data->retain();
        releaseData();
        m_data = data;
    }
    m_showType = data->m_showType;
    setTouchEnabled(true);

    const engine::Vec2 position = m_content->getPosition();
    // The animation calls back only while the dialog lives.
    engine::WeakRef<BaseDialog> self(this);
    auto over = engine::CallFuncN::create([self](engine::Node* content) {
        if (BaseDialog* dialog = self.get()) dialog->showOverCallback(content);
    });
    if (m_showType == 0) {
        m_content->setPositionY(600);
        m_content->runAction(engine::Sequence::create(
            engine::EaseExponentialOut::create(engine::MoveTo::create(0.7f, position)), over));
    } else if (m_showType == 1) {
        m_content->setVisible(false);
        m_content->setScale(0.8f);
        m_content->runAction(engine::Sequence::create(
            engine::Show::create(), engine::EaseElasticOut::create(engine::ScaleTo::create(1.0f, 1.0f), 0.3f), over));
    }
}

void BaseDialog::hide() {
    // exit() below may drop the last reference to this dialog.
    engine::RefPtr<BaseDialog> keep(this);
    engine::WeakRef<BaseDialog> self(this);
    auto leave = engine::CallFunc::create([self]() {
        if (BaseDialog* dialog = self.get()) dialog->exit();
    });
    if (m_showType == 0) {
        const engine::Vec2 at = m_content->getPosition();
        m_content->runAction(
            engine::EaseExponentialOut::create(engine::MoveTo::create(0.5f, engine::Vec2(at.x, at.y + 800))));
        m_bg->runAction(engine::FadeOut::create(0.3f));
        // The dialog leaves on the next frame, before the slide and fade are seen to their end.
        runAction(engine::Sequence::create(engine::DelayTime::create(0.0f), leave));
    } else if (m_showType == 1) {
        m_content->runAction(engine::Sequence::create(engine::RemoveSelf::create(false), leave));
    } else {
        exit();
    }
    releaseData();
}

void BaseDialog::exit() { removeFromParentAndCleanup(true); }

void BaseDialog::showOverCallback(engine::Node* node) {}

void BaseDialog::beExit() { hide(); }

void BaseDialog::setBgAlpha(unsigned alpha) { m_bg->setOpacity(static_cast<uint8_t>(alpha & 0xFF)); }

void BaseDialog::setClickBg(engine::Node* node) {
    if (node == m_clickBg) return;
    if (node) node->retain();
    if (m_clickBg) m_clickBg->release();
    m_clickBg = node;
}

void BaseDialog::releaseData() {
    if (!m_data) return;
    EventData* data = m_data;
    m_data = nullptr;
    data->release();
}
