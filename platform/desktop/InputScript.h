#pragma once
// Replayed input for the desktop host: one event a line, "FRAME tap|press|move|release X Y" in
// design coordinates (y up) or "FRAME key back". Blank lines and lines starting with '#' are
// skipped. Events of a frame are delivered before that frame runs, in file order.
#include <string>
#include <vector>

class InputScript {
public:
    // False with a message naming the line when the file cannot be read or a line is malformed.
    bool load(const std::string& path, std::string* error);
    // Delivers the events due before frame `frame` (0 is the first frame).
    void apply(long frame);

private:
    struct Event {
        long frame;
        std::string kind;
        float x;
        float y;
    };
    std::vector<Event> m_events;  // in frame order
    size_t m_next = 0;
};
