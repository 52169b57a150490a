/*
 * Builds the dialog from code, fills its text when the server's answer arrives and reports the
 * first close. The constructor subscribes to "1028" and init() lays out the nodes; show() then
 * sends the request and raises the spinner, which onDataBack() takes down again. The node pointers
 * are shared by buildLayout(), onDataBack() and onExit(); they are null before the layout and
 * after the exit, so onDataBack() tests the ones it writes to. Both buttons end in onClose().
 */
#include "Base/UpdateNoticeDlg.h"

#include <json/json.h>

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqLoad.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/widgets/ScrollView.h"

namespace {

const engine::Vec2 kCentre(0.5f, 0.5f);

engine::NineSliceSprite* nineSlice(const char* frame, const engine::Size& size) {
    engine::NineSliceSprite* sprite = engine::NineSliceSprite::createWithSpriteFrameName(frame);
    // Without its picture the box keeps its size, so the rest still sits right.
    if (!sprite) sprite = engine::NineSliceSprite::create();
    sprite->setPreferredSize(size);
    sprite->setAnchorPoint(kCentre);
    return sprite;
}

}  // namespace

UpdateNoticeDlg* UpdateNoticeDlg::create() { return engine::createWithInit<UpdateNoticeDlg>(); }

void UpdateNoticeDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return UpdateNoticeDlg::create(); });
}

UpdateNoticeDlg::UpdateNoticeDlg() {
    // Subscribed here and not in show(), so an answer can also arrive before the layout exists or
    // after onExit(); onDataBack() has to cope with both.
    engine::NotificationCenter::getInstance()->addObserver(this, &UpdateNoticeDlg::onDataBack, "1028");
}

UpdateNoticeDlg::~UpdateNoticeDlg() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool UpdateNoticeDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    buildLayout();
    return true;
}

void UpdateNoticeDlg::buildLayout() {
    m_content->setPosition(engine::Vec2(10, -20));
    m_bgHolder = engine::Layer::create();
    m_body = engine::Layer::create();
    m_content->addChild(m_bgHolder);
    m_content->addChild(m_body);

    engine::NineSliceSprite* back = nineSlice("ui_gonggong_datankuang_di_9s.png", engine::Size(1088, 610));
    back->setPosition(engine::Vec2(638, 351));
    m_bgHolder->addChild(back);
    engine::Sprite* frame = engine::Sprite::create("ui/public/ui_kuang.png");
    frame->setAnchorPoint(kCentre);
    frame->setPosition(engine::Vec2(640, 367));
    m_bgHolder->addChild(frame);
    m_closeButton = Button::create("ui_gonggong_guanbianniu.png");
    if (m_closeButton) {
        const engine::Size size = m_closeButton->getContentSize();
        m_closeButton->setAnchorPoint(kCentre);
        // The numbers give the upper left corner, (1142, 679), while the anchor is the middle: a
        // button of 80 by 60 gets its centre at (1182, 649). The title and the OK button are
        // placed the same way.
        m_closeButton->setPosition(engine::Vec2(1142 + size.width / 2, 679 - size.height / 2));
        // The button is our grandchild, so it never outlives this dialog.
        m_closeButton->setOnClicked([this]() { onClose(); });
        m_bgHolder->addChild(m_closeButton);
    }

    engine::NineSliceSprite* panel = nineSlice("ui_gonggong_candankuang1_9s.png", engine::Size(1012, 450));
    panel->setPosition(engine::Vec2(640, 370));
    m_body->addChild(panel);
    if (engine::Sprite* title = engine::Sprite::createWithSpriteFrameName("ui_wenzi_gengxingonggao.png")) {
        const engine::Size size = title->getContentSize();
        title->setAnchorPoint(kCentre);
        title->setPosition(engine::Vec2(520 + size.width / 2, 684 - size.height / 2));
        m_body->addChild(title);
    }
    m_okButton = Button::create("ui_gonggong_daanniu_lvse.png");
    if (m_okButton) {
        const engine::Size size = m_okButton->getContentSize();
        m_okButton->setAnchorPoint(kCentre);
        m_okButton->setPosition(engine::Vec2(540 + size.width / 2, 140 - size.height / 2));
        if (engine::Sprite* caption = engine::Sprite::createWithSpriteFrameName("ui_wenzi_quedin.png")) {
            caption->setPosition(engine::Vec2(100, 36));
            m_okButton->addChild(caption);
        }
        m_okButton->setOnClicked([this]() { onShareClick(); });
        m_body->addChild(m_okButton);
    }

    // Centred on (640, 350): a scroll view places itself by its lower left corner.
    m_scrollView = engine::ScrollView::create(engine::Size(SCROLL_WIDTH, SCROLL_HEIGHT));
    // 640 - 500 and 350 - 200 put the corner at (140, 150); the area then reaches to (1140, 550),
    // inside the panel of 1012 by 450 centred on (640, 370).
    m_scrollView->setPosition(engine::Vec2(640 - SCROLL_WIDTH / 2, 350 - SCROLL_HEIGHT / 2));
    m_body->addChild(m_scrollView, 100, SCROLL_VIEW_TAG);
    // A height of 0 lets the label grow with its wrapped text, and onDataBack() sizes the scroll
    // content from that height. The width of 980 plus the left inset of 20 fills SCROLL_WIDTH.
    m_label = engine::Label::createWithTTF("", "fonts/blackfont.ttf", 26, engine::Size(980, 0),
                                           engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
    m_label->setAnchorPoint(engine::Vec2(0, 1));
    m_label->setPosition(engine::Vec2(20, SCROLL_HEIGHT));
    m_scrollView->addChild(m_label);
}

void UpdateNoticeDlg::onExit() {
    BaseDialog::onExit();
    // BaseDialog empties the content as it leaves; a late answer must not reach those nodes.
    m_bgHolder = m_body = nullptr;
    m_closeButton = m_okButton = nullptr;
    m_scrollView = nullptr;
    m_label = nullptr;
}

void UpdateNoticeDlg::show(EventData* data) {
    BaseDialog::show(data);
    EventData* request = EventData::create();
    request->m_param1 = 1;
    GameHttps::getInstance()->postNotification("1027", request);
    ZelqLoad::getInstance()->show();
}

bool UpdateNoticeDlg::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void UpdateNoticeDlg::onDataBack(engine::Ref* object) {
    // A null or foreign object fails the cast and skips to the end, where the spinner is still
    // hidden.
    if (EventData* data = dynamic_cast<EventData*>(object)) {
        const Json::Value list = Tools::getInstance()->stringToJson(data->m_json);
        // Anything but a filled array becomes a null value here, which the test below turns away.
        // The 0u picks the index overload of operator[]; a plain 0 could also be read as a key
        // pointer.
        const Json::Value first = list.isArray() && !list.empty() ? list[0u] : Json::Value();
        if (first.isObject() && !first.empty() && m_label && m_scrollView) {
            m_label->setString(safeJson::memberText(first, "content"));
            const float height = m_label->getContentSize().height;
            m_scrollView->setContentSize(engine::Size(SCROLL_WIDTH, height));
            // The label hangs from its top left corner, so y = height puts its lower edge at 0: a
            // text 900 high covers 0 to 900 of the content.
            m_label->setPosition(engine::Vec2(20, height));
            // The first line at the top of the area, whatever the length.
            m_scrollView->setContentOffset(m_scrollView->minContainerOffset());
        }
    }
    ZelqLoad::getInstance()->hide();
}

void UpdateNoticeDlg::onClose() {
    // hide() may take the dialog off the screen at once.
    engine::RefPtr<UpdateNoticeDlg> keep(this);
    BaseDialog::hide();
    GameUserData* user = ZelqData::getInstance()->m_userData;
    if (user && !user->m_noticeShown) {
        // Set before posting, so a second close, even one made while "41010" is being handled,
        // posts nothing more.
        user->m_noticeShown = true;
        GameHttps::getInstance()->postNotification("41010", this);
    }
}

void UpdateNoticeDlg::onShareClick() { onClose(); }

std::string UpdateNoticeDlg::myWrap(const std::string& text, int width) {
    // A width of 0 would never move the loop on, and a negative one would turn into a huge step.
    if (width <= 0) return text;
    std::string out;
    const size_t step = static_cast<size_t>(width);
    // With width 4, "abcdef" becomes "abcd\nef\n": substr stops at the end of the text, so the
    // last piece may be shorter. An empty text stays empty.
    for (size_t at = 0; at < text.size(); at += step) {
        out += text.substr(at, step);
        out += "\n";
    }
    return out;
}
