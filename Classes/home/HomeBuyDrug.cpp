/*
 * Builds the whole popup once in init from a local table of three choices, each with a picture, a
 * face, a height and a callback. Pressing a choice runs the matching callback of the opener's
 * record and then hides the popup; the third opens dialog 30003 before that. The corner button
 * hides the popup without running any of those three callbacks.
 */
#include "home/HomeBuyDrug.h"

#include <functional>

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"

HomeBuyDrug* HomeBuyDrug::create() { return engine::createWithInit<HomeBuyDrug>(); }

bool HomeBuyDrug::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    m_panel = Tools::nineSliceOfFrame("ui_gonggong_tankuang1_9s.png");
    const engine::Size size(682, 336);
    m_panel->setPreferredSize(size);
    m_panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_panel->setPosition(engine::Vec2(640, 390));
    m_content->addChild(m_panel);
    struct Choice {
        const char* picture;
        const char* face;
        float share;
        std::function<void()> press;
    };
    // The buttons are the panel's children: their callbacks run only while this popup lives.
    const Choice choices[3] = {
        {"ui_gonggong_daanniu_lvse.png", "ui_wenzi_dazenglingyaoji.png", 0.8f,
         [this]() {
             // The opener's callback may drop the last other reference to this popup; this one
             // keeps it alive until hide has returned.
             engine::RefPtr<HomeBuyDrug> keep(this);
             if (m_data) m_data->m_callBack1.call();
             hide();
         }},
        {"ui_gonggong_daanniu_lvse.png", "ui_wenzi_dajianshuaiyaoji.png", 0.5f,
         [this]() {
             engine::RefPtr<HomeBuyDrug> keep(this);
             if (m_data) m_data->m_callBack2.call();
             hide();
         }},
        {"ui_gonggong_daanniu_huangse.png", "ui_wenzi_qianwangshangcheng.png", 0.2f,
         [this]() {
             engine::RefPtr<HomeBuyDrug> keep(this);
             EventData* shop = EventData::create();
             shop->m_dialogId = 30003;
             // The shop hangs on the current scene, not on this popup, which is hidden a few lines
             // further down.
             shop->m_parent = SceneManager::getInstance()->m_curScene;
             DialogManager::getInstance()->createDialog(shop);
             if (m_data) m_data->m_callBack3.call();
             hide();
         }},
    };
    for (const Choice& choice : choices) {
        Button* button = Button::create(choice.picture);
        button->setSurfacePng(choice.face);
        // The share is measured from the panel's bottom: with a height of 336, 0.8, 0.5 and 0.2
        // give 268.8, 168 and 67.2.
        button->setPosition(engine::Vec2(size.width / 2, choice.share * size.height));
        button->setOnClicked(choice.press);
        m_panel->addChild(button);
    }
    Button* closeButton = Button::create("ui_gonggong_guanbianniu.png");
    closeButton->setPosition(engine::Vec2(size.width - 40, size.height - 40));
    closeButton->setOnClicked([this]() { hide(); });
    m_panel->addChild(closeButton);
    return true;
}

void HomeBuyDrug::showOverCallback(engine::Ref*) {
    if (m_data) m_data->m_callBack4.call();
}
