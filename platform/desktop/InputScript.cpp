#include "InputScript.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Director.h"

bool InputScript::load(const std::string& path, std::string* error) {
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read the script '" + path + "'";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string first;
        if (!(words >> first) || first[0] == '#') continue;
        Event event{0, "", 0, 0};
        std::istringstream frameText(first);
        std::string rest;
        const bool frameOk = (frameText >> event.frame) && !(frameText >> rest) && event.frame >= 0;
        bool ok = frameOk && (words >> event.kind);
        if (ok && event.kind == "key") {
            std::string key;
            ok = (words >> key) && key == "back";
        } else if (ok) {
            ok = (event.kind == "tap" || event.kind == "press" || event.kind == "move" || event.kind == "release") &&
                 (words >> event.x >> event.y);
        }
        if (ok && (words >> rest)) ok = false;
        if (!ok) {
            *error = path + ":" + std::to_string(number) +
                     ": expected \"FRAME tap|press|move|release X Y\" or \"FRAME key back\", not '" + line + "'";
            return false;
        }
        m_events.push_back(event);
    }
    std::stable_sort(m_events.begin(), m_events.end(),
                     [](const Event& a, const Event& b) { return a.frame < b.frame; });
    return true;
}

void InputScript::apply(long frame) {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
    while (m_next < m_events.size() && m_events[m_next].frame <= frame) {
        const Event& e = m_events[m_next++];
        const engine::Vec2 at(e.x, e.y);
        if (e.kind == "key") {
            dispatcher->dispatchKey(engine::KeyCode::Back, true);
            dispatcher->dispatchKey(engine::KeyCode::Back, false);
        } else if (e.kind == "press") {
            dispatcher->touchBegan(0, at);
        } else if (e.kind == "move") {
            dispatcher->touchMoved(0, at);
        } else if (e.kind == "release") {
            dispatcher->touchEnded(0, at);
        } else {
            dispatcher->touchBegan(0, at);
            dispatcher->touchEnded(0, at);
        }
    }
}
