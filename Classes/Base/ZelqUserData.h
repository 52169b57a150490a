#pragma once
// A JSON value that fills itself from a data file (the language dictionary, the map tuning).
#include <string>

#include <json/json.h>

class ZelqUserData : public Json::Value {
public:
    ZelqUserData() = default;

    // Reads the whole file found through the engine's file utilities and parses it into this
    // value. A missing, unreadable or malformed file leaves the value null; returns whether a
    // value was read.
    bool init(const std::string& path);
};
