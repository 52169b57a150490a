#pragma once
// The map files of the default, cave and forest stages and the fusion mode, built in memory: the
// seven tile lists with their four blocks each, and every runway segment file each stage's
// segment scheduler (the fusion mode's among them) can compose in its folder (land groups of every distance band, rest and prop segments, the water
// groups, wide segments and props). Output is the same on every run and machine.
#include <string>
#include <vector>

#include <json/json.h>

namespace mapgen {

struct MapFile {
    std::string path;  // relative to the Resources root ("mapGround/...")
    Json::Value json;
};

// Every file, tile lists first.
std::vector<MapFile> allMaps();

// The tile lists and their blocks.
std::vector<MapFile> tiles();
// The runway segment files of a stage (0 "runwayelementsRush", 1 "runwayelementsCave",
// 2 "runwayelementsForest" under "mapGround/"); none for another number.
std::vector<MapFile> segments(int stage);

// The text written for a file: indented JSON ending with a newline.
std::string toText(const Json::Value& json);

}  // namespace mapgen
