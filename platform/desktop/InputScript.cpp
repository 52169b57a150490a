/*
 * Reads a script of timed touches and keys and plays it into the event dispatcher as frames pass.
 * Loading splits the script into segments, each wait line opening a new one, and sorts the events
 * inside each. Apply then works through them in order: it meets a segment's wait from the progress
 * logs, delivers the events that are due and moves on. Event frames count from the frame in which
 * the wait was met.
 */
#include "InputScript.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Base/DialogManager.h"
#include "RunReport.h"
#include "engine/events/EventDispatcher.h"
#include "engine/nodes/Director.h"

bool InputScript::readCount(const std::string& text, long* value) {
    // strtol alone would take "-1", "+5" or leading blanks; here only digits pass.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
    // strtol reports overflow through errno but does not reset it on success, so an old error
    // would look like a new one.
    errno = 0;
    const long parsed = std::strtol(text.c_str(), nullptr, 10);
    if (errno != 0) return false;
    *value = parsed;
    return true;
}

bool InputScript::load(const std::string& path, std::string* error) {
    // With an error code the check does not throw; a missing path is simply no folder and fails at
    // the open below.
    std::error_code ignored;
    // A folder opens as a stream that reads nothing; it is no script.
    if (std::filesystem::is_directory(path, ignored)) {
        *error = "the script '" + path + "' is a folder";
        return false;
    }
    std::ifstream in(path);
    if (!in) {
        *error = "cannot read the script '" + path + "'";
        return false;
    }
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        std::istringstream words(line);
        std::string first;
        // Skipped lines still count in the line number. A '#' opens a comment only at the start of
        // a line; after an event it is an extra word and refused.
        if (!(words >> first) || first[0] == '#') continue;
        const std::string where = path + ":" + std::to_string(number) + ": ";
        if (first == "wait") {
            Wait wait;
            wait.line = number;
            std::string value, limit, rest;
            words >> wait.kind;
            bool ok = true;
            if (wait.kind == "scene" || wait.kind == "dialog") {
                long number = 0;
                ok = (words >> value) && readCount(value, &number);
                wait.value = static_cast<int>(number);
            } else if (wait.kind != "run-end") {
                ok = false;
            }
            // Without a limit the wait keeps its default one. A limit of 0 or a further word is an
            // error.
            if (ok && (words >> limit)) ok = readCount(limit, &wait.limit) && wait.limit > 0 && !(words >> rest);
            if (!ok) {
                *error = where + "expected \"wait scene N\", \"wait dialog N\" or \"wait run-end\", each with an "
                                 "optional limit in frames, not '" + line + "'";
                return false;
            }
            m_segments.push_back(Segment{wait, {}});
            continue;
        }
        Event event{0, "", 0, 0};
        std::string rest;
        bool ok = readCount(first, &event.frame) && (words >> event.kind);
        if (ok && event.kind == "key") {
            std::string key;
            ok = (words >> key) && key == "back";
        } else if (ok) {
            ok = (event.kind == "tap" || event.kind == "press" || event.kind == "move" || event.kind == "release") &&
                 (words >> event.x >> event.y);
        }
        if (ok && (words >> rest)) ok = false;
        if (!ok) {
            *error = where + "expected \"FRAME tap|press|move|release X Y\", \"FRAME key back\" or a wait, not '" +
                     line + "'";
            return false;
        }
        // Events join the latest wait's segment; those ahead of any wait need a segment that is
        // already there, as back() requires one.
        m_segments.back().events.push_back(event);
    }
    // getline ends the loop in the same way at the end of the file and on a read error; this tells
    // them apart.
    if (in.bad() || !in.eof()) {
        *error = "cannot read the script '" + path + "'";
        return false;
    }
    // Events may be written in any order. The stable sort keeps the file's order within one frame,
    // so a press stays ahead of its release.
    for (Segment& segment : m_segments)
        std::stable_sort(segment.events.begin(), segment.events.end(),
                         [](const Event& a, const Event& b) { return a.frame < b.frame; });
    m_path = path;
    return true;
}

bool InputScript::reached(const Wait& wait, const GameProgress& progress) {
    // The order here gives the kind numbers that also index m_marks, the first entry of each log
    // not yet used up.
    const std::vector<GameProgress::Mark>* logs[3] = {&progress.scenes, &progress.dialogs, &progress.runEnds};
    const int kind = wait.kind == "scene" ? 0 : wait.kind == "dialog" ? 1 : 2;
    const std::vector<GameProgress::Mark>& log = *logs[kind];
    // Entries passed over while looking for the value are used up once the wait is met. Until then
    // nothing moves, and the next call scans from the same place.
    size_t met = m_marks[kind];
    while (met < log.size() && kind != 2 && log[met].value != wait.value) ++met;
    if (met >= log.size()) return false;
    const long when = log[met].frame;
    m_metAt = when;
    m_marks[kind] = met + 1;
    // Whatever the other logs hold from before this frame is passed too. If dialog 4 came at frame
    // 120, a scene entered at 100 can no longer answer a later wait, but one entered at 120 can.
    for (int other = 0; other < 3; ++other)
        while (other != kind && m_marks[other] < logs[other]->size() && (*logs[other])[m_marks[other]].frame < when)
            ++m_marks[other];
    return true;
}

std::string InputScript::describe(const Wait& wait) const {
    std::string text;
    if (wait.kind == "scene") {
        text = "scene " + std::to_string(wait.value) + " (" + RunReport::sceneName(wait.value) + ")";
    } else if (wait.kind == "dialog") {
        const char* name = DialogManager::getDialogClassName(wait.value);
        text = "dialog " + std::to_string(wait.value) + (name ? std::string(" (") + name + ")" : std::string());
    } else {
        text = "the end of a run";
    }
    return text + ", " + m_path + ":" + std::to_string(wait.line);
}

std::string InputScript::waiting() const { return m_waiting ? describe(m_segments[m_segment].wait) : std::string(); }

bool InputScript::apply(long frame, const GameProgress& progress, std::string* error) {
    // Loops so that one call can finish a segment and pass a wait that is already met, even
    // several in a row.
    for (;;) {
        const Segment& segment = m_segments[m_segment];
        if (m_waiting) {
            if (!reached(segment.wait, progress)) {
                // The wait is tested first, so progress seen in the last frame still counts.
                // Started at 200 with a limit of 600, it goes on through frame 799 and fails at
                // 800.
                if (frame - m_waitStart < segment.wait.limit) return true;
                *error = "waited " + std::to_string(segment.wait.limit) + " frames for " + describe(segment.wait) +
                         "; the game did not get there";
                return false;
            }
            m_waiting = false;
            // From the frame the game got there, not the frame it was noticed in: a result that
            // lands at a frame's end or at the next one's start is noticed a frame apart.
            m_base = m_metAt;
        }
        // With a base of 120, an event at 10 is due in frame 130. Events already overdue when the
        // wait is noticed are delivered at once.
        while (m_next < segment.events.size() && m_base + segment.events[m_next].frame <= frame)
            deliver(segment.events[m_next++]);
        // The last segment stays current when it is done, so later calls deliver nothing more.
        if (m_next < segment.events.size() || m_segment + 1 >= m_segments.size()) return true;
        ++m_segment;
        m_next = 0;
        m_waiting = true;
        // The limit runs from the frame that finished the previous segment, not from the start of
        // the script.
        m_waitStart = frame;
    }
}

void InputScript::deliver(const Event& e) const {
    engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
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
        // A tap begins and ends at one point within one frame. All touches share id 0, so a script
        // plays a single finger.
        dispatcher->touchBegan(0, at);
        dispatcher->touchEnded(0, at);
    }
}
