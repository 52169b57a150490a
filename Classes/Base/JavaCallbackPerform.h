#pragma once
// Hand-over of what the activity reports on its own Java thread to the render thread.
// The natives only queue their kind and a copy of their text (handOver); the queued work runs on
// the render thread (perform). A login or payment result goes through one JavaCallbackPerform:
// scheduled paused, given the record and resumed, it posts "JNI_QQ_LOGIN_RESULT" or "410014" on
// the next frame and frees itself.
#include <string>

#include "engine/base/Ref.h"

class EventData;

// The kind of the pending Java result, "login" or "pay": it picks the callback a new
// JavaCallbackPerform schedules. Render thread only.
extern std::string tag;

class JavaCallbackPerform : public engine::Ref {
public:
    // The six natives of the activity.
    enum Native { RESUME_MUSIC, PAUSE_GAME, CLOSE_MUSIC, OPEN_MUSIC, LOGIN_RESULT, PAY_RESULT };

    // Any thread: queues (kind, text) for the render thread. Touches no game object, no
    // notification centre, no store and no spinner.
    static void handOver(Native kind, const std::string& text = std::string());
    // Render thread: what a native's event does there.
    static void perform(Native kind, const std::string& text);

    // Schedules the callback `tag` names for this object, every frame, starting paused.
    // Made with a count of one, which its callback gives up.
    JavaCallbackPerform();

    // Keeps the record (one reference) and resumes this object.
    void performMainThread(EventData* data);

    void onLoginEventCallback(float dt);
    void onPayEventCallback(float dt);
    // Posts the empty name; nothing schedules it.
    void onCallback(float dt);

    EventData* m_data = nullptr;

private:
    ~JavaCallbackPerform() override;
    // Pauses and unschedules, posts `name` with the record, lets go of it and of this object.
    void finish(const std::string& name);

    std::string m_key;  // the scheduled callback; empty when `tag` named none
};
