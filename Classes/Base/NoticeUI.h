#pragma once
// A scrolling notice strip (marquee) for the server's system and user notices: a half-dark band
// across the top of its parent that slides in, runs each notice's text from right to left as
// often as the notice asks, and slides out again. It asks for all notices when made ("1027"
// type 0), for the running ones every 7200 frames (type 4), and shows them one after another.
#include <deque>
#include <string>

#include <json/json.h>

#include "engine/nodes/Sprite.h"

namespace engine {
class ColorLayer;
class Label;
class Ref;
}  // namespace engine

class NoticeUI : public engine::Sprite {
public:
    static constexpr float STRIP_WIDTH = 1280;
    static constexpr float STRIP_HEIGHT = 33;
    // Frames between two requests for the running notices, and the frame count after which the
    // second system list's first notice is shown again.
    static constexpr int REQUEST_FRAMES = 7200;
    static constexpr int REPEAT_FRAMES = 18000;

    static NoticeUI* create();
    NoticeUI() = default;
    ~NoticeUI() override;
    bool init() override;

    // Asks for every notice and starts over with an empty queue.
    void loadNotice();
    // "1029": the notice lists of a type-0 (all) or type-4 (running) request.
    void onNoticeBack(engine::Ref* object);
    void update(float dt) override;
    // Runs the text across the strip `times` times (1-10; anything else counts as 1). An empty
    // text shows nothing.
    void setNotice(const std::string& text, int times);

    engine::ColorLayer* m_strip = nullptr;
    engine::Label* m_label = nullptr;
    // Notices waiting to run, each a {"content", "repeatnum"} object.
    std::deque<Json::Value> m_queue;
    // The second system list, whose first notice comes back every REPEAT_FRAMES frames.
    Json::Value m_secondList;
    int m_frameCount = 0;
    bool m_loaded = false;
    bool m_idle = true;

private:
    void slideOut();
};
