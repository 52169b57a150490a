#include "Base/JavaCallbackPerform.h"

#include <exception>

#include <json/json.h>

#include "Base/EventData.h"
#include "Base/PayApi.h"
#include "Base/Tools.h"
#include "Base/ZelqLoad.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/scheduler/Scheduler.h"

std::string tag;

namespace {

engine::Scheduler* scheduler() { return engine::Director::getInstance()->getScheduler(); }

// A member read as text: anything but a string (number, object, missing) is the empty text.
std::string textMember(const Json::Value& object, const char* name) {
    const Json::Value& member = object[name];
    return member.isString() ? member.asString() : std::string();
}

// The login result as {"openId", "url", "nickName"}; text that is not a JSON object gives three
// empty members.
std::string loginRecord(const std::string& text) {
    Json::Value parsed;
    try {
        parsed = Tools::getInstance()->stringToJson(text);
    } catch (const std::exception&) {
        // The reader throws on nesting past its depth limit: that is no login result either.
        parsed = Json::Value();
    }
    Json::Value record(Json::objectValue);
    const bool isObject = parsed.isObject();
    for (const char* name : {"openId", "url", "nickName"})
        record[name] = isObject ? textMember(parsed, name) : std::string();
    return Tools::getInstance()->JsonToString(record);
}

bool isFailure(const std::string& text) { return text == "error" || text == "cancel"; }

void storeSoundSwitches(bool on) {
    engine::KeyValueStore* store = engine::KeyValueStore::getInstance();
    store->setBoolForKey("MUSICSWITCH", on);
    store->setBoolForKey("EFFECTSWITCH", on);
    store->flush();
}

}  // namespace

void JavaCallbackPerform::handOver(Native kind, const std::string& text) {
    std::string copy = text;
    scheduler()->performFunctionInRenderThread([kind, copy]() { perform(kind, copy); });
}

void JavaCallbackPerform::perform(Native kind, const std::string& text) {
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    switch (kind) {
        case RESUME_MUSIC:
            center->postNotification("JNI_RESUME_MUSIC");
            return;
        case PAUSE_GAME:
            center->postNotification("JNI_PAUSE_GAME");
            return;
        case CLOSE_MUSIC:
            storeSoundSwitches(false);
            return;
        case OPEN_MUSIC:
            storeSoundSwitches(true);
            return;
        case LOGIN_RESULT: {
            tag = "login";
            // The text may carry the player's identity: it is never logged.
            if (isFailure(text)) {
                ZelqLoad::getInstance()->hide();
                return;
            }
            EventData* data = EventData::create();
            data->m_json = loginRecord(text);
            (new JavaCallbackPerform())->performMainThread(data);
            return;
        }
        case PAY_RESULT: {
            tag = "pay";
            // Every result answers the oldest purchase still waiting, a failed one included.
            const int purchase = PayApi::getInstance()->bindResult(text);
            if (isFailure(text)) {
                ZelqLoad::getInstance()->hide();
                return;
            }
            EventData* data = EventData::create();
            data->m_json = text;
            data->m_param1 = purchase;
            (new JavaCallbackPerform())->performMainThread(data);
            return;
        }
    }
}

JavaCallbackPerform::JavaCallbackPerform() {
    engine::Scheduler::Callback callback;
    if (tag == "login") {
        m_key = engine::Scheduler::keyForMember(&JavaCallbackPerform::onLoginEventCallback);
        callback = [this](float dt) { onLoginEventCallback(dt); };
    } else if (tag == "pay") {
        m_key = engine::Scheduler::keyForMember(&JavaCallbackPerform::onPayEventCallback);
        callback = [this](float dt) { onPayEventCallback(dt); };
    }
    if (callback) scheduler()->schedule(std::move(callback), this, 0.0f, true, m_key);
    scheduler()->pauseTarget(this);
}

JavaCallbackPerform::~JavaCallbackPerform() {
    // Also forgets the paused mark, which would otherwise pass to a later object at this address.
    scheduler()->unscheduleAllForTarget(this);
    if (m_data) m_data->release();
}

void JavaCallbackPerform::performMainThread(EventData* data) {
    if (data) data->retain();
    if (m_data) m_data->release();
    m_data = data;
    if (m_key.empty()) {
        // No callback would ever run to post and free this: nothing is posted, nothing is kept.
        release();
        return;
    }
    scheduler()->resumeTarget(this);
}

void JavaCallbackPerform::finish(const std::string& name) {
    scheduler()->pauseTarget(this);
    if (!m_key.empty()) scheduler()->unschedule(m_key, this);
    m_key.clear();
    EventData* data = m_data;
    m_data = nullptr;
    engine::NotificationCenter::getInstance()->postNotification(name, data);
    if (data) data->release();
    release();
}

void JavaCallbackPerform::onLoginEventCallback(float) { finish("JNI_QQ_LOGIN_RESULT"); }

void JavaCallbackPerform::onPayEventCallback(float) { finish("410014"); }

void JavaCallbackPerform::onCallback(float) { finish(""); }
