#pragma once
// The map files of the default stage, built in memory: the six tile lists with their four
// blocks each, and every runway segment file the default-stage segment scheduler can compose
// (land groups of every distance band, rest and prop segments, the water groups and props).
// Output is the same on every run and machine.
#include <string>
#include <vector>

#include <json/json.h>

namespace mapgen {

struct MapFile {
    std::string path;  // relative to the Resources root ("mapGround/...")
    Json::Value json;
};

// Every file, tile lists first.
std::vector<MapFile> stage0Maps();

// The tile lists and their blocks.
std::vector<MapFile> stage0Tiles();
// The runway segment files of "mapGround/runwayelementsRush/".
std::vector<MapFile> stage0Segments();

// The text written for a file: indented JSON ending with a newline.
std::string toText(const Json::Value& json);

}  // namespace mapgen
