#include "MapGen.h"

#include <algorithm>
#include <cstdint>
#include <random>

namespace mapgen {
namespace {


// A seeded sequence per file, so each file stays the same when another one changes.
// std::mt19937's output is fixed by the standard; only its raw numbers are used.
class Rng {
public:
    explicit Rng(const std::string& seedText) {
        uint32_t hash = 2166136261u;  // FNV-1a
        for (unsigned char c : seedText) hash = (hash ^ c) * 16777619u;
        m_engine.seed(hash);
    }
    // Uniform in [low, high].
    int range(int low, int high) {
        if (high <= low) return low;
        return low + static_cast<int>(m_engine() % static_cast<uint32_t>(high - low + 1));
    }
    bool chance(int inHundred) { return range(0, 99) < inHundred; }

private:
    std::mt19937 m_engine;
};

// ---------------------------------------------------------------- tile maps

struct TileFrame {
    const char* name;
    int w, h;
};

struct TileList {
    const char* list;   // tile list file under mapGround/
    const char* stem;   // block files: mapGround/tile/<stem>_<i>.txt
    std::vector<TileFrame> frames;
    int blockWidth;
    int boxesPerBlock;
    int bottomMin, bottomMax;  // bottom edge of a tile in block coordinates
    int itemsMax;              // tiles in a box, 1 to this
};

const std::vector<TileList>& tileLists() {
    static const std::vector<TileList> lists = {
        {"stage1_land_islandsmalltile.txt", "stage1_islandsmall",
         {{"stage1_land_island_small_1.png", 200, 100}, {"stage1_land_island_small_2.png", 240, 120},
          {"stage1_land_island_small_3.png", 170, 90}, {"stage1_land_island_small_4.png", 220, 110}},
         2048, 4, 300, 380, 1},
        {"stage1_land_islandbigtile.txt", "stage1_islandbig",
         {{"stage1_land_island_big_1.png", 420, 210}, {"stage1_land_island_big_2.png", 500, 230},
          {"stage1_land_island_big_3.png", 380, 190}},
         2560, 3, 180, 260, 1},
        {"stage1_land_rushlayertile.txt", "stage1_rushlayer",
         {{"stage1_land_rush_grass_1.png", 260, 120}, {"stage1_land_rush_grass_2.png", 200, 100},
          {"stage1_land_rush_bush_1.png", 300, 170}, {"stage1_land_rush_bush_2.png", 240, 150},
          {"stage1_land_rush_flower_1.png", 120, 140}, {"stage1_land_rush_flower_2.png", 100, 120}},
         2048, 6, 60, 90, 3},
        {"water_farFlowerTile.txt", "water_farflower",
         {{"stage1_water_flower_far_1.png", 160, 260}, {"stage1_water_flower_far_2.png", 120, 220},
          {"stage1_water_flower_far_3.png", 200, 300}},
         2048, 5, 30, 60, 2},
        {"water_midFlowerTile.txt", "water_midflower",
         {{"stage1_water_flower_mid_1.png", 140, 200}, {"stage1_water_flower_mid_2.png", 180, 240},
          {"stage1_water_flower_mid_3.png", 110, 170}},
         2048, 5, 10, 40, 2},
        // The fusion mode's forest: bushes and stumps between the middle and near trees.
        {"ForestTile1.txt", "forest_tile1",
         {{"stage3_land_foresttile_bush_1.png", 220, 130}, {"stage3_land_foresttile_bush_2.png", 180, 110},
          {"stage3_land_foresttile_stump.png", 120, 90}, {"stage3_land_foresttile_bush_3.png", 140, 150}},
         2048, 5, 40, 70, 2},
        {"water_nearFlowerTile.txt", "water_nearflower",
         {{"stage1_water_flower_near_1.png", 120, 160}, {"stage1_water_flower_near_2.png", 160, 190},
          {"stage1_water_flower_near_3.png", 90, 130}},
         2048, 6, -10, 20, 3},
    };
    return lists;
}

// One block: boxes spread over its width, each with a few tiles standing on a bottom line.
Json::Value tileBlock(const TileList& list, int index) {
    Rng rng(std::string(list.stem) + "#" + std::to_string(index));
    Json::Value block(Json::objectValue);
    block["mapw"] = list.blockWidth;
    block["maph"] = 720;
    Json::Value boxes(Json::arrayValue);
    const int slot = list.blockWidth / list.boxesPerBlock;
    for (int b = 0; b < list.boxesPerBlock; ++b) {
        const int boxX = b * slot + rng.range(0, slot / 4);
        const int count = rng.range(1, list.itemsMax);
        Json::Value items(Json::arrayValue);
        int x = boxX;
        int top = 0;
        int right = boxX;
        for (int i = 0; i < count; ++i) {
            const TileFrame& frame = list.frames[static_cast<size_t>(rng.range(0, static_cast<int>(list.frames.size()) - 1))];
            const int bottom = rng.range(list.bottomMin, list.bottomMax);
            Json::Value item(Json::objectValue);
            item["x"] = x;
            item["blockname"] = frame.name;
            // Mostly the picture's own size; now and then fitted to a slightly different size,
            // mirrored or tilted, so the repeating blocks do not look stamped.
            int w = frame.w;
            int h = frame.h;
            const int look = rng.range(0, 9);
            if (look == 0) {
                w = frame.w * rng.range(80, 120) / 100;
                h = frame.h * rng.range(80, 120) / 100;
                item["width"] = w;
                item["height"] = h;
            } else {
                item["width"] = 1;
                item["height"] = 1;
            }
            item["y"] = bottom + h;
            item["scaleX"] = look == 1 ? -1 : 1;
            item["rotation"] = look == 2 ? rng.range(-6, 6) : 1;
            items.append(item);
            top = std::max(top, bottom + h);
            right = std::max(right, x + w);
            x += w * rng.range(50, 90) / 100;
        }
        Json::Value box(Json::objectValue);
        box["blockboxx"] = boxX;
        box["blockboxy"] = list.bottomMin;
        box["blockboxw"] = right - boxX;
        box["blockboxh"] = top - list.bottomMin;
        box["blockitems"] = items;
        boxes.append(box);
    }
    block["data"] = boxes;
    return block;
}

// ---------------------------------------------------------------- runway segments

// Where the scheduler puts an entry: 1080 px past the segment start, obstacles at y - 100,
// coins at y - 80 on land. The ground is at 100 px, the hero's middle about 60 px above it;
// a jump lifts him about 220 px, a second jump about 200 px more.
constexpr int kCoinGroundY = 220;
constexpr int kSingleArc = 170;
constexpr int kDoubleArc = 320;
constexpr int kCoinStep = 55;
// Obstacle extents stay inside this part of a segment, so two obstacles of neighbouring
// segments are never closer than 2 x 260 px.
constexpr int kRegionLeft = 260;
constexpr int kRegionRight = 1020;

struct Obstacle {
    int code;
    const char* kind;
    int variant;
    int width;
    int height;
};

// The obstacles with art on the default stage, with their contact sizes.
const Obstacle kShortFence{35, "short", 0, 10, 70};
const Obstacle kTallFence{34, "tall", 0, 10, 280};
const Obstacle kBackYangtuo{10, "back_yangtuo", 1, 100, 140};
const Obstacle kYangtuoGroup1{11, "boy_girl_yangtuo", 1, 260, 100};
const Obstacle kYangtuoGroup3{12, "boy_girl_yangtuo", 3, 400, 100};
const Obstacle kYangtuoGroup5{13, "boy_girl_yangtuo", 5, 600, 100};
const Obstacle kBackPig{30, "back_pig", 1, 100, 140};
const Obstacle kPigGroup1{31, "boy_girl", 1, 260, 100};
const Obstacle kPigGroup3{32, "boy_girl", 3, 400, 100};
const Obstacle kPigGroup5{33, "boy_girl", 5, 600, 100};
const Obstacle kMushroom{41, "obstacles_41", 1, 130, 40};
const Obstacle kStoneBlock{42, "obstacles_42", 1, 100, 90};
const Obstacle kBoulder{43, "obstacles_43", 1, 30, 280};
// The cave's spikes and its ball-fish groups.
const Obstacle kShortSpikes{27, "shortstonebottom", 1, 10, 70};
const Obstacle kTallSpikes{26, "tallstonebottom", 1, 10, 240};
const Obstacle kBackQiuyu{20, "back_qiuyu", 1, 100, 140};
const Obstacle kQiuyuGroup1{21, "boy_girl_qiuyu", 1, 260, 100};
const Obstacle kQiuyuGroup3{22, "boy_girl_qiuyu", 3, 400, 100};
const Obstacle kQiuyuGroup5{23, "boy_girl_qiuyu", 5, 600, 100};
// The forest's thorn bushes.
const Obstacle kTallThorns{14, "obstacles_14", 1, 10, 220};
const Obstacle kShortThorns{15, "obstacles_15", 1, 10, 70};

// What differs between the stages' segments: the folder, the obstacles with art on the stage in
// the roles the themes ask for, the mounts, and the scheduler's x shift of an obstacle.
struct Stage {
    const char* folder;  // under mapGround/
    const char* seed;    // put before each file's seed text ("" keeps the default stage's files)
    Obstacle shortLow, tallHigh, backA, backB, groupA1, groupB1, groupA3, groupB3, groupA5, groupB5;
    std::vector<int> mounts;
    int (*shift)(const Obstacle& o);
};

int rushShift(const Obstacle& o) {
    const std::string kind = o.kind;
    if (o.variant == 1 && (kind == "back_yangtuo" || kind == "back_qiuyu" || kind == "boy_girl_qiuyu" ||
                           kind == "back_pig" || kind == "boy_girl")) {
        return 100;
    }
    return o.variant > 1 ? 60 * o.variant : 0;
}
int caveShift(const Obstacle& o) {
    const std::string kind = o.kind;
    if (kind == "shortstonebottom" || kind == "tallstonebottom" || kind == "boy_girl") return 50;
    return kind == "obstacles_40" ? 40 : 0;
}
int forestShift(const Obstacle& o) {
    const std::string kind = o.kind;
    if (kind == "boy_girl") return 240;
    if (kind == "obstacles_14" || kind == "obstacles_15") return 20;
    if (kind == "obstacles_43") return 100;
    return kind == "obstacles_40" ? 40 : 0;
}

// Default stage: the alpaca and the bouncing ball; cave: the ball fish; forest: the pig.
const Stage kRush{"runwayelementsRush", "",
                  kShortFence, kTallFence, kBackYangtuo, kBackPig, kYangtuoGroup1, kPigGroup1, kYangtuoGroup3,
                  kPigGroup3, kYangtuoGroup5, kPigGroup5, {30, 31}, &rushShift};
const Stage kCave{"runwayelementsCave", "cave/",
                  kShortSpikes, kTallSpikes, kBackQiuyu, kBackQiuyu, kQiuyuGroup1, kQiuyuGroup1, kQiuyuGroup3,
                  kQiuyuGroup3, kQiuyuGroup5, kQiuyuGroup5, {21}, &caveShift};
const Stage kForest{"runwayelementsForest", "forest/",
                    kShortThorns, kTallThorns, kBackPig, kBackPig, kPigGroup1, kPigGroup1, kPigGroup3, kPigGroup3,
                    kPigGroup5, kPigGroup5, {1}, &forestShift};

// sin(2 pi i / 16) x 1000: waves and rings without floating-point functions, so every machine
// writes the same numbers.
int sineMilli(int i) {
    static const int table[16] = {0, 383, 707, 924, 1000, 924, 707, 383, 0, -383, -707, -924, -1000, -924, -707, -383};
    return table[((i % 16) + 16) % 16];
}
int cosineMilli(int i) { return sineMilli(i + 4); }

std::string code2(int code) { return (code < 10 ? "0" : "") + std::to_string(code); }

class Segment {
public:
    explicit Segment(const Stage& stage, int width = 1280) : m_folder(stage.folder), m_width(width) {}

    void add(const std::string& category, int code, int x, int y) {
        Json::Value entry(Json::objectValue);
        entry["x"] = x;
        entry["y"] = y;
        entry["blockname"] = m_folder + "/" + category + "_" + code2(code) + ".png";
        // Pickups, obstacles and actors go in separate groups, as the editor writes them.
        Json::Value& group = category == "gold" || category == "watergold" ? m_pickups
                             : category == "obstacles" || category == "waterobstacles" ? m_obstacles
                                                                                        : m_actors;
        group.append(entry);
    }
    void coin(int x, int y, bool big = false) { add("gold", big ? 2 : 1, x, y); }
    void waterCoin(int x, int y, bool big = false) { add("watergold", big ? 2 : 1, x, y); }

    void coinLine(int from, int to, int y) {
        for (int x = from; x <= to; x += kCoinStep) coin(x, y);
    }
    // An arc of coins over [centre - half, centre + half] rising `height` above the ground line.
    void coinArc(int centre, int half, int height, bool bigTop) {
        const int steps = std::max(2, (2 * half) / kCoinStep);
        for (int i = 0; i <= steps; ++i) {
            // Height at t = 2i/steps - 1 is height x (1 - t^2), in whole numbers.
            const int d = 2 * i - steps;
            const int y = kCoinGroundY + height * (steps * steps - d * d) / (steps * steps);
            coin(centre - half + (2 * half) * i / steps, y, bigTop && i == steps / 2);
        }
    }

    Json::Value json() const {
        Json::Value root(Json::objectValue);
        root["mapw"] = m_width;
        Json::Value data(Json::arrayValue);
        for (const Json::Value* group : {&m_obstacles, &m_pickups, &m_actors}) {
            if (group->empty()) continue;
            Json::Value object(Json::objectValue);
            object["blockitems"] = *group;
            data.append(object);
        }
        root["data"] = data;
        return root;
    }

private:
    std::string m_folder;
    int m_width;
    Json::Value m_obstacles{Json::arrayValue};
    Json::Value m_pickups{Json::arrayValue};
    Json::Value m_actors{Json::arrayValue};
};

// Obstacles by theme: a group of five segments keeps one theme. (Each list is built in place:
// assigning a braced list to an empty vector draws a false null-pointer warning from GCC 12.)
std::vector<Obstacle> themeBase(const Stage& st, int theme) {
    switch (theme) {
        case 0: return {st.shortLow, kMushroom, kStoneBlock, st.backA};
        case 1: return {st.backA, st.backB, st.groupA1, st.groupB1, st.shortLow};
        case 2: return {st.groupA1, st.groupB1, st.groupA3, st.groupB3, st.tallHigh, kStoneBlock};
        case 3: return {st.shortLow, kMushroom, st.backA, st.backB, st.groupB1};
        case 4: return {st.tallHigh, kBoulder, st.groupA3, st.groupB3, kStoneBlock};
        default:
            return {st.shortLow, st.tallHigh, st.backA,     st.backB,      st.groupA1, st.groupB1,
                    st.groupA3, st.groupB3, kMushroom, kStoneBlock, kBoulder};
    }
}

std::vector<Obstacle> themeObstacles(const Stage& st, int theme, int band) {
    std::vector<Obstacle> list = themeBase(st, theme);
    // Further out every theme mixes in the high and the wide obstacles: the tall fence and the
    // boulder want a second jump, the groups of five a long one.
    if (band >= 2) list.insert(list.end(), {st.tallHigh, kBoulder, st.groupA3, st.groupB3});
    if (band >= 3 || (band == 2 && theme >= 4)) list.insert(list.end(), {st.groupA5, st.groupB5});
    return list;
}

// Clear ground a landing hero needs before the next obstacle, by band.
int minGap(int band) { return band == 1 ? 680 : (band == 2 ? 600 : 540); }

// Places obstacles left to right inside [left, kRegionRight] with the band's gap between them,
// each with a coin arc over it, and coin lines on the clear ground between.
void placeObstacles(const Stage& stage, Segment& segment, Rng& rng, const std::vector<Obstacle>& kinds, int wanted,
                    int band, int left) {
    struct Placed {
        Obstacle o;
        int from, to;  // extent on the runway, segment x
    };
    std::vector<Placed> placed;
    int cursor = left;
    for (int i = 0; i < wanted; ++i) {
        const Obstacle o = kinds[static_cast<size_t>(rng.range(0, static_cast<int>(kinds.size()) - 1))];
        const int room = kRegionRight - cursor - o.width;
        if (room < 0) break;
        const int from = cursor + rng.range(0, std::min(room, 160));
        placed.push_back({o, from, from + o.width});
        cursor = from + o.width + minGap(band);
    }
    int clearFrom = 40;
    for (const Placed& p : placed) {
        const int centre = (p.from + p.to) / 2;
        segment.add("obstacles", p.o.code, centre - stage.shift(p.o), 100);
        const bool high = p.o.height > 150;
        segment.coinArc(centre, (p.to - p.from) / 2 + 150, high ? kDoubleArc : kSingleArc, high);
        if (p.from - 200 - clearFrom >= 3 * kCoinStep) segment.coinLine(clearFrom, p.from - 200, kCoinGroundY);
        clearFrom = p.to + 200;
    }
    if (1240 - clearFrom >= 3 * kCoinStep) segment.coinLine(clearFrom, 1240, kCoinGroundY);
}

// Coins on open ground: a line, a wave or steps.
void openGround(Segment& segment, Rng& rng, int from, int to) {
    const int pattern = rng.range(0, 2);
    for (int x = from, i = 0; x <= to; x += kCoinStep, ++i) {
        int y = kCoinGroundY;
        if (pattern == 1) y += 70 * sineMilli(i) / 1000;
        if (pattern == 2) y += 40 * ((i / 4) % 3);
        segment.coin(x, std::max(kCoinGroundY - 40, y), i % 9 == 8);
    }
}

int villagerCode(Rng& rng) { return rng.range(1, 6); }
int mountCode(const Stage& stage, Rng& rng) {
    if (stage.mounts.size() == 2) return rng.chance(50) ? stage.mounts[0] : stage.mounts[1];
    return stage.mounts.front();
}

Json::Value landSegment(const Stage& stage, int band, int group) {
    Rng rng(std::string(stage.seed) + "elements" + std::to_string(band) + "_" + std::to_string(group));
    Segment segment(stage);
    if (group == 0) {
        // A rest: coins, sometimes a villager to knock over or a mount to ride.
        openGround(segment, rng, 60, 1220);
        if (rng.chance(50)) segment.add("villager", villagerCode(rng), rng.range(200, 500), 0);
        if (rng.chance(35)) segment.add("pet", mountCode(stage, rng), rng.range(600, 900), 0);
        return segment.json();
    }
    const int theme = ((group - 1) / 5) % 6;
    const int step = (group - 1) % 5;
    int wanted = band == 1 ? 1 + (step >= 2 ? 1 : 0) : (band == 2 ? 2 : 2 + (step >= 3 ? 1 : 0));
    int left = kRegionLeft;
    if ((theme == 5 && step == 0) || (theme == 1 && step == 4)) {
        // A mount first, with open ground to get on it.
        segment.add("pet", theme == 1 ? stage.mounts.front() : mountCode(stage, rng), 220, 0);
        openGround(segment, rng, 60, 700);
        left = 800;
        wanted = 1;
        placeObstacles(stage, segment, rng, themeObstacles(stage, theme, band), wanted, band, left);
        return segment.json();
    }
    if ((theme == 3 && step == 1) || step == 3) {
        // Villagers running ahead, then one obstacle late in the segment.
        segment.add("villager", villagerCode(rng), 150, 0);
        if (band >= 2) segment.add("villager", villagerCode(rng), 380, 0);
        left = 760;
        wanted = 1;
    }
    placeObstacles(stage, segment, rng, themeObstacles(stage, theme, band), wanted, band, left);
    return segment.json();
}

// Prop codes by prop segment number (07 is never read).
int propCode(int n) {
    static const int codes[12] = {1, 3, 4, 5, 6, 8, 9, 0, 11, 2, 7, 10};
    return codes[n];
}

Json::Value propSegment(const Stage& stage, int n) {
    Rng rng(std::string(stage.seed) + "daoju_" + std::to_string(n));
    Segment segment(stage);
    // It lands on the same stretch as the next land segment: only the prop and a ring of coins,
    // at a height the hero reaches running or in a low jump.
    const int x = rng.range(480, 800);
    segment.add("prop", propCode(n), x, 300);
    for (int i = 0; i < 16; i += 2) segment.coin(x + 90 * cosineMilli(i) / 1000, 300 + 70 * sineMilli(i) / 1000);
    return segment.json();
}

// The stretch at the start of land and of water: coins only, the same in both.
Json::Value startSegment(const Stage& stage) {
    Segment segment(stage);
    segment.coinLine(200, 1100, kCoinGroundY);
    return segment.json();
}

// Water: the hero swims between about 120 and 480 px, steered by dragging.
Json::Value waterSegment(const Stage& stage, const std::string& name, int fish, bool swimmers, int width) {
    Rng rng(stage.seed + name);
    Segment segment(stage, width);
    const int phase = rng.range(0, 6);
    for (int x = 80, i = 0; x < width - 40; x += 60, ++i) {
        const int y = 300 + 140 * sineMilli(i + phase) / 1000;
        segment.waterCoin(x, y, i % 10 == 9);
    }
    // Fish and jellyfish spread over the first 1280 px, one to a stretch.
    const int span = 1280 / std::max(1, fish);
    for (int i = 0; i < fish; ++i) {
        const int x = i * span + rng.range(120, std::max(121, span - 120));
        segment.add("waterobstacles", rng.range(1, 2), x, rng.range(140, 460));
    }
    if (swimmers) segment.add("watervillager", villagerCode(rng), rng.range(200, 1000), rng.range(160, 440));
    return segment.json();
}

// The cave's and the forest's wide water segments: a long wave of coins, nothing in the way.
Json::Value waterGoldSegment(const Stage& stage, int n) {
    Rng rng(std::string(stage.seed) + "watergold_" + std::to_string(n));
    Segment segment(stage, 2560);
    const int phase = rng.range(0, 15);
    for (int x = 80, i = 0; x < 2520; x += 50, ++i)
        segment.waterCoin(x, 300 + 160 * sineMilli(i / 2 + phase) / 1000, i % 8 == 7);
    return segment.json();
}

Json::Value waterPropSegment(const Stage& stage, int k) {
    Rng rng(std::string(stage.seed) + "waterdaoju_" + std::to_string(k));
    Segment segment(stage);
    // magnet, shield, heart, glide, golddouble for the default stage's 1, 2, 4, 6, 7; the fusion
    // mode also reads 0 (cdtime), 8 (magnet), 9 (shield), 10 (golddouble) and 11 (glide).
    static const int codes[12] = {4, 1, 3, 0, 5, 0, 8, 6, 2, 3, 7, 10};
    const int x = rng.range(400, 900);
    segment.add("prop", codes[k], x, 400);
    for (int i = 0; i < 16; i += 2) segment.waterCoin(x + 110 * cosineMilli(i) / 1000, 300 + 110 * sineMilli(i) / 1000);
    return segment.json();
}

}  // namespace

std::vector<MapFile> tiles() {
    std::vector<MapFile> files;
    for (const TileList& list : tileLists()) {
        Json::Value listJson(Json::objectValue);
        listJson["ext"] = "txt";
        Json::Value stems(Json::arrayValue);
        // Exactly four blocks: the tile strips cycle through blocks 0 to 3 and show no others.
        for (int i = 0; i < 4; ++i) {
            const std::string stem = std::string("tile/") + list.stem + "_" + std::to_string(i);
            stems.append(stem);
            files.push_back({"mapGround/" + stem + ".txt", tileBlock(list, i)});
        }
        listJson["data"] = stems;
        files.insert(files.end() - 4, MapFile{std::string("mapGround/") + list.list, listJson});
    }
    return files;
}

namespace {

std::vector<MapFile> stageSegments(const Stage& stage) {
    std::vector<MapFile> files;
    const std::string folder = std::string("mapGround/") + stage.folder + "/";
    const bool rests = &stage != &kCave;  // the cave never reads a rest segment
    files.push_back({folder + "waterelements_0.txt", startSegment(stage)});
    for (int band = 1; band <= 3; ++band)
        for (int group = rests ? 0 : 1; group <= 30; ++group)
            files.push_back({folder + "elements" + std::to_string(band) + "_" + std::to_string(group) + ".txt",
                             landSegment(stage, band, group)});
    for (int n = 0; n < 12; ++n)
        if (n != 7)
            files.push_back(
                {folder + "daoju_" + (n < 10 ? "0" : "") + std::to_string(n) + ".txt", propSegment(stage, n)});
    // The first water group of a run: easy, one fish more every other segment.
    for (int g = 1; g <= 15; ++g) {
        const std::string name = "waterelements_0_" + std::to_string(g);
        files.push_back({folder + name + ".txt", waterSegment(stage, name, 1 + ((g - 1) % 5) / 2, false, 1280)});
    }
    // On the default stage 1 to 10 are also read as wide segments (the next one then starts
    // 1280 + 1280 px on); the cave and the forest read watergold_1 to 10 (below) wide instead.
    const bool wideGroups = &stage == &kRush;
    for (int g = 1; g <= 45; ++g) {
        const std::string name = "waterelements_" + std::to_string(g);
        const bool wide = wideGroups && g <= 10;
        files.push_back({folder + name + ".txt",
                         waterSegment(stage, name, wide ? 2 : 2 + ((g - 1) % 5) / 3, g % 4 == 0, wide ? 2560 : 1280)});
    }
    // The fusion mode reads watergold_1 to 10 and the water props 00 to 11 (without 03, 05 and 07)
    // from the folder of its current scenery.
    for (int n = 1; n <= 10; ++n)
        files.push_back({folder + "watergold_" + std::to_string(n) + ".txt", waterGoldSegment(stage, n)});
    for (int k : {0, 1, 2, 4, 6, 7, 8, 9, 10, 11})
        files.push_back({folder + "waterdaoju_" + (k < 10 ? "0" : "") + std::to_string(k) + ".txt",
                         waterPropSegment(stage, k)});
    return files;
}

}  // namespace

std::vector<MapFile> segments(int stage) {
    switch (stage) {
        case 0: return stageSegments(kRush);
        case 1: return stageSegments(kCave);
        case 2: return stageSegments(kForest);
        default: return {};
    }
}

std::vector<MapFile> allMaps() {
    std::vector<MapFile> files = tiles();
    for (int stage = 0; stage <= 2; ++stage) {
        std::vector<MapFile> more = segments(stage);
        files.insert(files.end(), more.begin(), more.end());
    }
    return files;
}

std::string toText(const Json::Value& json) {
    Json::StreamWriterBuilder builder;
    builder["indentation"] = "  ";
    builder["commentStyle"] = "None";
    return Json::writeString(builder, json) + "\n";
}

}  // namespace mapgen
