#pragma once
// What the desktop host reports at exit (--report): the scene tags entered, the dialogs opened
// (ids and names), the frames run, the profile, the run while one exists, the stage of every run
// played, every run finished, every change of gold or diamonds with where it happened and what
// came with it (props, levels), the purchases and levels bought among them, what the player owns
// at the end, and the wall time the frames took.
// Sampled every frame, so it holds the last state even after the scenes have been torn down.
#include <json/json.h>

#include <chrono>
#include <string>
#include <vector>

namespace engine {
class Node;
class Ref;
}

// How far the game has come, for the input script's waits: what happened, with the frame before
// which it was seen.
struct GameProgress {
    struct Mark {
        long frame;
        int value;
    };
    std::vector<Mark> scenes;   // every scene tag entered, in order
    std::vector<Mark> dialogs;  // every dialog id opened, in order
    std::vector<Mark> runEnds;  // hero deaths, and runs left with the hero alive (value 0)
};

class RunReport {
public:
    ~RunReport();
    // "logo", "hub", "run", "loading" or "none".
    static const char* sceneName(int tag);
    // Starts recording finished runs: each result the profile sends to the server ("1008").
    void watchRuns();
    // Takes the state of the game before frame `frame` runs.
    void sample(long frame);
    const GameProgress& progress() const { return m_progress; }
    // Around each frame of the game (the host's own work between frames is not counted): the
    // wall time of frame `frame` goes to the frame times, with the scene it ended in.
    void frameStarts();
    void frameEnds(long frame);
    // Writes the JSON with the frames run in all; false when the file cannot be written.
    bool write(const std::string& path, long framesRun) const;
    // A few lines for a person: the scenes reached, the dialogs opened, each finished run, the
    // purchases and levels bought, the gold at the start and the end, the slowest frame.
    std::string summary() const;

private:
    void onRunResult(engine::Ref* record);
    void sampleDialogs(long frame);
    // Gold, diamonds and what the player owns against the last frame: a change is a ledger entry.
    void sampleLedger();
    // What the player owns besides money: props, pets, technologies, role levels.
    static Json::Value holdings();
    // The ledger's purchases, and the levels raised by them.
    void bought(Json::Value* purchases, Json::Value* levels) const;
    void collectDialogs(engine::Node* node, std::vector<std::pair<int, int>>* open) const;

    GameProgress m_progress;
    int m_scene = -1;
    int m_lastDialogSerial = 0;  // dialogs are told apart by their serial
    int m_topDialog = -1;        // the open dialog opened last, -1 none
    int m_lastTopDialog = -1;    // the same a frame before
    bool m_heroDead = false;
    bool m_inRun = false;
    Json::Value m_profile{Json::nullValue};
    Json::Value m_run{Json::nullValue};
    Json::Value m_stages{Json::arrayValue};
    bool m_stageNoted = false;
    Json::Value m_runs{Json::arrayValue};
    Json::Value m_firstGold{Json::nullValue};
    Json::Value m_ledger{Json::arrayValue};
    Json::Value m_holdings{Json::nullValue};
    int m_gold = 0;
    int m_diamond = 0;
    int m_unpaidRun = -1;  // the run whose pay the next gold change is, -1 none
    bool m_watching = false;
    std::chrono::steady_clock::time_point m_frameStart;
    std::vector<float> m_frameMs;
    float m_slowestMs = -1.0f;
    long m_slowestFrame = -1;
    int m_slowestScene = -1;
};
