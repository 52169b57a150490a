#pragma once
// What the desktop host reports at exit (--report): the scene tags entered, the frames run, the
// profile, the run while one exists, the stage of every run played and every run finished.
// Sampled every frame, so it holds the last state even after the scenes have been torn down.
#include <json/json.h>

#include <string>

namespace engine {
class Ref;
}

class RunReport {
public:
    ~RunReport();
    // Starts recording finished runs: each result the profile sends to the server ("1008").
    void watchRuns();
    void sample();
    // Writes the JSON with the frames run in all; false when the file cannot be written.
    bool write(const std::string& path, long framesRun) const;
    // A few lines for a person: the scenes reached, each finished run, the gold before and after.
    std::string summary() const;

private:
    void onRunResult(engine::Ref* record);

    Json::Value m_scenes{Json::arrayValue};
    int m_scene = -1;
    Json::Value m_profile{Json::nullValue};
    Json::Value m_run{Json::nullValue};
    Json::Value m_stages{Json::arrayValue};
    bool m_stageNoted = false;
    Json::Value m_runs{Json::arrayValue};
    Json::Value m_firstGold{Json::nullValue};
    bool m_watching = false;
};
