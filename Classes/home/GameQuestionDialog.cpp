/*
 * Shows one dialog with three possible contents: a feedback form, an about text or a help text.
 * init builds the frame and the close button they share; show reads the kind from the record's
 * m_param1 and adds the matching contents before the base class takes over. On the form, onSubmit
 * reads and checks both boxes, packs them with feedbackPayload, sends request "1020" and hides the
 * dialog. The two box pointers are set only by the form.
 */
#include "home/GameQuestionDialog.h"

#include <json/json.h>

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/JaveNativeInterface.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqEditBox.h"
#include "Base/ZelqLoad.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

GameQuestionDialog* GameQuestionDialog::create() { return engine::createWithInit<GameQuestionDialog>(); }

void GameQuestionDialog::registerFactory() {
    // The lambda names BaseDialog* as its return type so that it yields the base pointer rather
    // than a GameQuestionDialog pointer.
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return GameQuestionDialog::create(); });
}

bool GameQuestionDialog::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    m_panel = engine::Layer::create();
    // Shifts everything on the panel together: the background at (640, 360) ends up at (650, 340)
    // within m_content.
    m_panel->setPosition(engine::Vec2(10, -20));
    m_content->addChild(m_panel);
    engine::NineSliceSprite* back = Tools::nineSliceOfFrame("ui_gonggong_datankuang_di_9s.png");
    back->setPreferredSize(engine::Size(1088, 610));
    back->setPosition(engine::Vec2(640, 360));
    m_panel->addChild(back, 1);
    engine::Sprite* frame = engine::Sprite::create("ui/public/ui_kuang.png");
    frame->setPosition(engine::Vec2(640, 367));
    m_panel->addChild(frame, 2);
    Button* close = Button::create("ui_gonggong_guanbianniu.png");
    const engine::Size size = close->getContentSize();
    // Half the button's size is added to x and taken from y, so its top-left corner stays at
    // (1142, 679) when the picture changes: a 60 x 60 button is centred at (1172, 649).
    close->setPosition(engine::Vec2(1142 + size.width / 2, 679 - size.height / 2));
    // Removed at once, without the closing animation; the record goes with the dialog.
    close->setOnClicked([this]() { removeFromParentAndCleanup(true); });
    m_panel->addChild(close, 10);
    return true;
}

void GameQuestionDialog::show(EventData* data) {
    // Without a record no contents are added and the bare frame is shown.
    if (data) setContentByType(data->m_param1);
    BaseDialog::show(data);
}

void GameQuestionDialog::setContentByType(int kind) {
    // Contents are added and nothing is removed first, so a second call on the same dialog would
    // stack them. An unknown kind adds nothing.
    if (kind == FEEDBACK) addFeedbackForm();
    else if (kind == ABOUT || kind == HELP) addTextPanel(kind);
}

// The placeholder is a language key, while the caption is the name of a sprite frame. `at` is a
// position on the panel, and the tag lets the box be found among the panel's children.
ZelqEditBox* GameQuestionDialog::addEditBox(const engine::Size& size, const engine::Vec2& at,
                                            const engine::Vec2& textAt, const char* placeHolder,
                                            const engine::Vec2& placeHolderAt, int maxLength, int tag,
                                            const char* caption) {
    engine::NineSliceSprite* background = Tools::nineSliceOfFrame("ui_gonggong_candankuang2_9s.png");
    ZelqEditBox* box = ZelqEditBox::create(size, background);
    box->setPosition(at);
    box->setFontName("Arial");
    box->setFontSize(25);
    box->setTextPos(textAt);
    box->setPlaceHolder(ZelqData::getInstance()->getLanguageText(placeHolder));
    box->setPlaceHolderPos(placeHolderAt);
    box->setMaxLength(maxLength);
    m_panel->addChild(box, 3, tag);
    engine::Sprite* plate = Tools::spriteOfFrame("ui_gonggong_caidananniu_anxia.png");
    // The caption plate belongs to the box and is placed from its height, so it stays just above
    // the top edge: at y 205 for the 190 px question box and 120 for the 105 px contact box.
    plate->setPosition(engine::Vec2(98, size.height + 15));
    engine::Sprite* text = Tools::spriteOfFrame(caption);
    text->setPosition(engine::Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2));
    plate->addChild(text);
    box->addChild(plate);
    return box;
}

void GameQuestionDialog::addFeedbackForm() {
    m_questionBox = addEditBox(engine::Size(1010, 190), engine::Vec2(650, 470), engine::Vec2(505, 65), "questionContent",
                               engine::Vec2(20, 145), 300, QUESTION_TAG, "ui_wenzi_fankui_dianjixiaoguo.png");
    m_contactBox = addEditBox(engine::Size(1010, 105), engine::Vec2(650, 250), engine::Vec2(505, 35), "playerinfo",
                              engine::Vec2(20, 80), 200, CONTACT_TAG, "ui_wenzi_lianxifangshi_dianjixiaoguo.png");
    ZelqData* data = ZelqData::getInstance();
    // Each pair is a language key and the x position of its text; both texts share the line at y
    // 93, below the submit button.
    for (const auto& contact : {std::make_pair("email", 580.0f), std::make_pair("phone", 970.0f)}) {
        engine::Label* label = engine::Label::createWithSystemFont(data->getLanguageText(contact.first),
                                                                  "DroidSansFallback", 28);
        label->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        label->setPosition(engine::Vec2(contact.second, 93));
        m_panel->addChild(label, 5);
    }
    Button* submit = Button::create("ui_gonggong_daanniu_lvse.png");
    submit->setPosition(engine::Vec2(640, 147));
    submit->setSurfacePng("ui_wenzi_tijiao.png");
    submit->setOnClicked([this]() { onSubmit(); });
    m_panel->addChild(submit, 10);
    engine::Sprite* title = Tools::spriteOfFrame("ui_wenzi_youxifankui.png");
    title->setPosition(engine::Vec2(630, 658));
    m_panel->addChild(title, 5);
}

void GameQuestionDialog::addTextPanel(int kind) {
    engine::NineSliceSprite* panel = Tools::nineSliceOfFrame("ui_gonggong_candankuang2_9s.png");
    panel->setPreferredSize(engine::Size(1004, 470));
    panel->setPosition(engine::Vec2(640, 360));
    m_panel->addChild(panel, 3);
    // Heading and body are children of the inner panel and are placed down from its top: the
    // heading at 470 - 100 = 370, the body's centre at 220 for help and 230 for about.
    const float height = 470;
    ZelqData* data = ZelqData::getInstance();
    std::string heading = "game_help";
    std::string body = "game_helpdetail";
    float bodySize = 32;
    float bodyY = height - 250;
    engine::Sprite* title = nullptr;
    if (kind == ABOUT) {
        heading = "guanyu_game";
        const std::string channel = JaveNativeInterface::getInstance()->isNeedMoreGame();
        // The answer is used as a channel number: "2" picks "guanyu_us_2", while any other text,
        // an empty one included, falls back to "guanyu_us".
        body = channel == "1" || channel == "2" || channel == "3" ? "guanyu_us_" + channel : "guanyu_us";
        bodySize = 28;
        bodyY = height - 240;
        title = Tools::spriteOfFrame("ui_wenzi_guanyuwomen.png");
    } else {
        title = engine::Sprite::create("ui/new_res/ui_wenzi_gamehelp.png");
    }
    title->setPosition(engine::Vec2(630, 657));
    m_panel->addChild(title, 5);
    engine::Label* head = engine::Label::createWithSystemFont(data->getLanguageText(heading), "DroidSansFallback", 36);
    // Dark texts: the panel is light.
    head->setColor(engine::Color3B(89, 66, 22));
    head->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    head->setPosition(engine::Vec2(487, height - 100));
    panel->addChild(head);
    // The body wraps inside the panel.
    engine::Label* text = engine::Label::createWithTTF(data->getLanguageText(body), "fonts/blackfont.ttf", bodySize,
                                                      engine::Size(900, 0));
    text->setScale(1.05f);
    text->setColor(engine::Color3B(40, 30, 20));
    text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    text->setPosition(engine::Vec2(482, bodyY));
    panel->addChild(text);
}

// The text goes through a JSON value instead of being joined by hand, so quotes and line breaks
// typed by the player are escaped. "Lag" and "me" give an object with content "Lag" and contacts
// "me".
std::string GameQuestionDialog::feedbackPayload(const std::string& question, const std::string& contact) {
    Json::Value payload(Json::objectValue);
    payload["content"] = question;
    payload["contacts"] = contact;
    return Tools::getInstance()->JsonToString(payload);
}

void GameQuestionDialog::onSubmit() {
    // A missing box counts as empty text, so without a form the first check below ends the method.
    m_question = m_questionBox ? m_questionBox->getText() : "";
    m_contact = m_contactBox ? m_contactBox->getText() : "";
    ZelqData* data = ZelqData::getInstance();
    // The size is in bytes, not characters: a Chinese character takes three in UTF-8, so ten of
    // them count as 30. A text of exactly the minimum is still refused.
    if (m_question.size() <= MIN_QUESTION_BYTES) {
        data->showUITips(data->getLanguageText("feedback_question_null"), ZelqData::TIP_TEXT);
        return;
    }
    // Any contact text that is not empty is accepted; its form is not checked. Both refusals
    // return with the dialog still open, so the player can correct the entry.
    if (m_contact.empty()) {
        data->showUITips(data->getLanguageText("feedback_info_null"), ZelqData::TIP_TEXT);
        return;
    }
    EventData* request = EventData::create();
    request->m_json = feedbackPayload(m_question, m_contact);
    GameHttps::getInstance()->postNotification("1020", request);
    // The loading display goes up before the dialog hides, and nothing in this method waits for
    // the answer to the request.
    ZelqLoad::getInstance()->show();
    hide();
}
