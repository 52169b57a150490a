/*
 * Fills one queue from the server's answers and plays it one notice at a time. loadNotice posts
 * the request, onNoticeBack sorts the answer into m_queue, and update takes the front row whenever
 * m_idle is true. setNotice clears m_idle and starts the animations, and slideOut sets it again at
 * their end, which keeps update from starting a notice over a running one. update does nothing
 * until a type-0 answer has set m_loaded.
 */
#include "Base/NoticeUI.h"

#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/SpriteFrame.h"

namespace {

const int kLabelZ = 1;

// The rows of one named list of a type-0 answer: element `index` of the answer array holds it as
// its one member (an answer that is an object with the lists as members is read too).
Json::Value namedList(const Json::Value& payload, Json::ArrayIndex index, const char* name) {
    const Json::Value* holder = &payload;
    if (payload.isArray()) {
        if (index >= payload.size()) return Json::Value();
        holder = &payload[index];
    }
    const Json::Value& list = safeJson::member(*holder, name);
    // Anything but an array becomes a null value, so callers can rely on empty() and need no type
    // check of their own.
    return list.isArray() ? list : Json::Value();
}

void appendRows(std::deque<Json::Value>& queue, const Json::Value& list) {
    if (!list.isArray()) return;
    // update reads the rows by member name, so entries that are not objects are left out here.
    for (const Json::Value& row : list)
        if (row.isObject()) queue.push_back(row);
}

}  // namespace

NoticeUI* NoticeUI::create() { return engine::createWithInit<NoticeUI>(); }

// The notification center holds a plain pointer to this object, so it has to be taken off before
// the memory goes.
NoticeUI::~NoticeUI() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool NoticeUI::init() {
    if (!engine::Sprite::init()) return false;
    engine::NotificationCenter::getInstance()->addObserver(this, &NoticeUI::onNoticeBack, "1029");
    m_strip = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 128), STRIP_WIDTH, STRIP_HEIGHT);
    addChild(m_strip);
    m_label = engine::Label::createWithSystemFont("", "DroidSansFallback", 26);
    m_label->setColor(engine::Color3B(132, 253, 57));
    m_label->enableShadow(engine::Color4B(0, 0, 0, 255), engine::Size(2, -2));
    // With the anchor at the left edge, the label's x is where its text begins; setNotice computes
    // its start and end points from that.
    m_label->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_strip->addChild(m_label, kLabelZ);
    m_strip->setVisible(false);
    m_idle = true;
    loadNotice();
    scheduleUpdate();
    return true;
}

void NoticeUI::loadNotice() {
    EventData* request = EventData::create();
    request->m_param1 = 0;
    GameHttps::getInstance()->postNotification("1027", request);
    m_queue.clear();
    m_secondList = Json::Value();
    m_frameCount = 0;
    // Holds update back until the new lists arrive; a notice already on the strip runs on to its
    // end.
    m_loaded = false;
}

void NoticeUI::onNoticeBack(engine::Ref* object) {
    EventData* data = dynamic_cast<EventData*>(object);
    if (!data) return;
    const Json::Value payload = Tools::getInstance()->stringToJson(data->m_json);
    if (data->m_param1 == 0) {
        appendRows(m_queue, namedList(payload, 1, "scrollSystemNoticeListOne"));
        appendRows(m_queue, namedList(payload, 3, "scrollUserNoticeList"));
        m_secondList = namedList(payload, 2, "scrollSystemNoticeListTwo");
        // The second list's first notice jumps the queue: with A and B in list one, C in the user
        // list and S here, the order is S, A, B, C. empty() must be tested first, since indexing
        // an empty non-const Json::Value would add an element.
        if (!m_secondList.empty() && m_secondList[0u].isObject()) m_queue.push_front(m_secondList[0u]);
        m_loaded = true;
    } else if (data->m_param1 == 4) {
        // A type-4 answer is read as a bare array of rows, without the named lists of type 0.
        appendRows(m_queue, payload);
    }
}

void NoticeUI::update(float) {
    if (!m_loaded) return;
    // The count goes up before it is tested, so the first frame after loading sees 1 and sends no
    // request. Count 18001 wraps to 0.
    if (++m_frameCount > REPEAT_FRAMES) {
        m_frameCount = 0;
        if (!m_secondList.empty() && m_secondList[0u].isObject()) m_queue.push_front(m_secondList[0u]);
    }
    if (m_idle && !m_queue.empty()) {
        // Copied, because pop_front destroys the element.
        const Json::Value notice = m_queue.front();
        m_queue.pop_front();
        // An empty text leaves m_idle true, so the next frame simply takes the next row.
        setNotice(safeJson::memberText(notice, "content"), safeJson::memberInt(notice, "repeatnum"));
    }
    // True at 7200, at 14400 and on the wrap to 0.
    if (m_frameCount % REQUEST_FRAMES == 0) {
        EventData* request = EventData::create();
        request->m_param1 = 4;
        GameHttps::getInstance()->postNotification("1027", request);
    }
}

void NoticeUI::setNotice(const std::string& text, int times) {
    if (text.empty()) return;
    if (times < 1 || times > 10) times = 1;
    m_idle = false;
    // Drops a slide still under way; otherwise an earlier slideOut could hide the strip or set
    // m_idle in the middle of this notice.
    m_strip->stopAllActions();
    m_strip->setVisible(true);
    m_strip->setPosition(engine::Vec2(0, STRIP_HEIGHT));
    m_strip->runAction(engine::MoveTo::create(0.2f, engine::Vec2(0, 0)));

    m_label->stopAllActions();
    m_label->setString(text);
    const float width = m_label->getContentSize().width;
    const engine::Vec2 start(STRIP_WIDTH + 20, STRIP_HEIGHT / 2);
    const engine::Vec2 end(-width - 20, STRIP_HEIGHT / 2);
    m_label->setPosition(start);
    // Longer texts get more time: a 400 wide text goes from x 1300 to -420 in 400 / 100 + 8 = 12
    // seconds. Place then puts it back at the start for the next pass.
    auto* pass = engine::Sequence::create(engine::MoveTo::create(width / 100 + 8, end), engine::Place::create(start));
    // The label is our child: its actions end with it, so `this` outlives them.
    m_label->runAction(engine::Sequence::create(engine::Repeat::create(pass, static_cast<unsigned>(times)),
                                                engine::CallFunc::create([this]() { slideOut(); })));
}

void NoticeUI::slideOut() {
    // m_idle is set last, after the strip has left and been hidden, so the next notice slides in
    // from above again.
    m_strip->runAction(engine::Sequence::create(engine::MoveTo::create(0.2f, engine::Vec2(0, STRIP_HEIGHT)),
                                                engine::Hide::create(),
                                                engine::CallFunc::create([this]() { m_idle = true; })));
}
