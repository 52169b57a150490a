#pragma once
// What the desktop host reports at exit (--report): the scene tags entered, the frames run, the
// profile, and the run while one exists. Sampled every frame, so it holds the last state even
// after the scenes have been torn down.
#include <json/json.h>

#include <string>

class RunReport {
public:
    void sample();
    // Writes the JSON with the frames run in all; false when the file cannot be written.
    bool write(const std::string& path, long framesRun) const;

private:
    Json::Value m_scenes{Json::arrayValue};
    int m_scene = -1;
    Json::Value m_profile{Json::nullValue};
    Json::Value m_run{Json::nullValue};
};
