#pragma once
// Replayed input for the desktop host: one event a line, "FRAME tap|press|move|release X Y" in
// design coordinates (y up) or "FRAME key back", or a wait: "wait scene N" (scene N is entered),
// "wait dialog N" (dialog N opens) or "wait run-end" (the hero dies, or the run is left), each
// with an optional limit in frames. A wait holds the lines after it until the game gets there
// after the moment the wait before it was met; the frames of the lines after it then count from
// that moment. Blank lines and lines starting with '#' are skipped. Events between two waits are
// delivered in frame order, those of one frame in file order, before that frame runs.
#include <string>
#include <vector>

struct GameProgress;

class InputScript {
public:
    // Frames a wait without a limit of its own lasts (five minutes of game time).
    static constexpr long kDefaultWaitLimit = 18000;

    // A whole number of frames, 0 or more, digits only.
    static bool readCount(const std::string& text, long* value);

    // False with a message naming the line when the file cannot be read or a line is malformed.
    bool load(const std::string& path, std::string* error);
    // Delivers the events due before frame `frame` (0 is the first frame, frames come one by one)
    // and checks the waits against what the game has reached. False, with a message naming the
    // wait and its line, when a wait ran out of frames.
    bool apply(long frame, const GameProgress& progress, std::string* error);
    // What the script waits for now ("scene 1 (hub), line 12"), or empty when it does not wait.
    std::string waiting() const;

private:
    struct Event {
        long frame;
        std::string kind;
        float x;
        float y;
    };
    struct Wait {
        std::string kind;  // "scene", "dialog" or "run-end"
        int value = 0;
        long limit = kDefaultWaitLimit;
        int line = 0;
    };
    // The events after a wait (the first segment has none).
    struct Segment {
        Wait wait;
        std::vector<Event> events;
    };

    // Meets the wait when the game got there, and moves the marks past it.
    bool reached(const Wait& wait, const GameProgress& progress);
    std::string describe(const Wait& wait) const;
    void deliver(const Event& event) const;

    std::string m_path;
    std::vector<Segment> m_segments{1};
    size_t m_segment = 0;
    size_t m_next = 0;         // next event of the segment
    bool m_waiting = false;
    long m_base = 0;           // the frame the segment started
    long m_metAt = 0;          // the frame the game reached what the last wait met
    long m_waitStart = 0;
    // Per kind of progress (scenes, dialogs, run ends), the first entry a wait may still meet:
    // those after the one the last wait met, and not seen before that moment.
    size_t m_marks[3] = {0, 0, 0};
};
