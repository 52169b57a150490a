/*
 * Turns JSON map files into two kinds of runtime data. For tiles, init reads a list and loadData
 * builds one block per named file; nextElement then holds one pending box until clearNextBox
 * releases it, and moves to another block when the current one runs out. For segments,
 * getElementPostion splits each blockname into category and code, looks up the kind and appends
 * seats. Both paths read through readJson, which prefers the process-wide map filled by
 * parseMapFiles and keepMapFiles. Obstacle lookups also leave their count in m_variantCount, so
 * the order of calls affects it.
 */
#include "run/ElementGenerator.h"

#include <json/json.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <map>
#include <utility>

#include "engine/base/JsonText.h"
#include "engine/platform/FileUtils.h"

namespace {

// Render thread only.
ElementGenerator::MapFiles& mapFilesKept() {
    static ElementGenerator::MapFiles files;
    return files;
}

// The whole file as JSON (the kept copy when there is one); null for a missing or unreadable
// file and for text that is not JSON.
std::shared_ptr<const Json::Value> readJson(const std::string& name) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(name);
    // The key is the resolved full path, as mapFiles produces it, so a file kept under that path
    // is found here by its short name. A file that parseMapFiles left out is read below.
    const auto kept = mapFilesKept().find(path);
    if (kept != mapFilesKept().end()) return kept->second;
    auto root = std::make_shared<Json::Value>();
    engine::parseJson(files->getStringFromFile(path), root.get(), name);
    return root;
}

// Lookups that treat a value of the wrong type as absent, so a malformed map never throws.
const Json::Value& member(const Json::Value& object, const char* name) {
    // The check comes first because JsonCpp raises an error when a string or number is indexed by
    // name. A missing key gives null too, so calls can be chained.
    return object.isObject() ? object[name] : Json::Value::nullSingleton();
}

float numberOf(const Json::Value& value, float absent = 0.0f) {
    if (!value.isNumeric()) return absent;
    const double number = value.asDouble();
    if (!std::isfinite(number)) return absent;
    return static_cast<float>(number);
}

// Whole pixels: the fraction is dropped, and values beyond an int are held at its limits.
int wholeOf(const Json::Value& value) {
    if (!value.isNumeric()) return 0;
    const double number = value.asDouble();
    if (std::isnan(number)) return 0;
    // The range is tested in double before the cast, as converting an out-of-range double to int
    // is undefined in C++. 3e9 gives 2147483647, and infinity lands on a limit as well; -7.9 gives
    // -7.
    if (number >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (number <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(number);
}

std::string textOf(const Json::Value& value) { return value.isString() ? value.asString() : std::string(); }

// Calls f for every element of an array member; a missing or non-array member has none.
template <typename F>
void forEach(const Json::Value& array, F f) {
    if (!array.isArray()) return;
    for (Json::ArrayIndex i = 0; i < array.size(); ++i) f(array[i]);
}

struct Kind {
    const char* name;
    int variantCount;
};
using CodeTable = std::map<std::string, Kind>;

const std::map<std::string, CodeTable>& kindTable() {
    static const CodeTable villagers = {{"01", {"girlChild", 0}}, {"02", {"boy", 0}},      {"03", {"girl", 0}},
                                        {"04", {"man", 0}},       {"05", {"oldWoman", 0}}, {"06", {"oldMan", 0}}};
    static const CodeTable gold = {{"01", {"small", 0}}, {"02", {"big", 0}}};
    static const std::map<std::string, CodeTable> table = {
        {"gold", gold},
        {"prop",
         {{"01", {"magnet", 0}},
          {"02", {"magnet", 0}},
          {"03", {"shield", 0}},
          {"04", {"cdtime", 0}},
          {"05", {"heart", 0}},
          {"06", {"golddouble", 0}},
          {"07", {"golddouble", 0}},
          {"08", {"glide", 0}},
          {"09", {"dash", 0}},
          {"10", {"glide", 0}},
          {"11", {"devil", 0}}}},
        {"obstacles",
         {{"10", {"back_yangtuo", 1}},     {"11", {"boy_girl_yangtuo", 1}}, {"12", {"boy_girl_yangtuo", 3}},
          {"13", {"boy_girl_yangtuo", 5}}, {"14", {"obstacles_14", 1}},     {"15", {"obstacles_15", 1}},
          {"20", {"back_qiuyu", 1}},       {"21", {"boy_girl_qiuyu", 1}},   {"22", {"boy_girl_qiuyu", 3}},
          {"23", {"boy_girl_qiuyu", 5}},   {"24", {"stoneup1", 1}},         {"25", {"stoneup2", 1}},
          {"26", {"tallstonebottom", 1}},  {"27", {"shortstonebottom", 1}}, {"28", {"stoneup3", 1}},
          {"29", {"stoneup4", 1}},         {"30", {"back_pig", 1}},         {"31", {"boy_girl", 1}},
          {"32", {"boy_girl", 3}},         {"33", {"boy_girl", 5}},         {"34", {"tall", 0}},
          {"35", {"short", 0}},            {"40", {"obstacles_40", 1}},     {"41", {"obstacles_41", 1}},
          {"42", {"obstacles_42", 1}},     {"43", {"obstacles_43", 1}}}},
        {"pet",
         {{"01", {"pig", 0}},
          {"02", {"catchpet", 0}},
          {"20", {"bianfu", 0}},
          {"21", {"qiuyu", 0}},
          {"30", {"caonima", 0}},
          {"31", {"tiaodan", 0}}}},
        {"villager", villagers},
        {"watergold", gold},
        {"waterobstacles", {{"01", {"fish01", 0}}, {"02", {"fish02", 0}}}},
        {"watervillager", villagers},
    };
    return table;
}

// Where the older table differs from the current one.
const std::map<std::string, CodeTable>& olderKindTable() {
    // Holds just the categories that differ; lookUp goes on to kindTable for the rest. Obstacle
    // "10" shows why the two must not be mixed: shortstonebottom here, back_yangtuo there.
    static const std::map<std::string, CodeTable> table = {
        {"obstacles",
         {{"01", {"singlePig", 1}},
          {"02", {"multiPig", 1}},
          {"03", {"multiPig", 3}},
          {"04", {"multiPig", 5}},
          {"05", {"tall", 0}},
          {"06", {"short", 0}},
          {"07", {"tallstoneup", 0}},
          {"08", {"shortstoneup", 0}},
          {"09", {"tallstonebottom", 0}},
          {"10", {"shortstonebottom", 0}},
          {"11", {"bigweb", 0}},
          {"12", {"smallweb", 0}}}},
        {"prop", {{"01", {"magnet", 0}}, {"02", {"bone", 0}}, {"03", {"shield", 0}}}},
    };
    return table;
}

}  // namespace

// ---- index generator ----

int ElementGenerator::IndexGenerator::generateIndex(int i) const {
    // n must equal the length of m_order. In C++ the remainder of a negative number is negative or
    // zero, so -1 stays -1, is raised to 7 and gives block 3; 9 becomes 1 and gives block 1.
    constexpr int n = 8;
    i %= n;
    if (i < 0) i += n;
    return m_order[i];
}

// ---- tile source ----

ElementGenerator::~ElementGenerator() = default;

void ElementGenerator::init(const std::string& list) {
    const std::shared_ptr<const Json::Value> parsed = readJson("mapGround/" + list);
    const Json::Value& root = *parsed;
    const std::string ext = "." + textOf(member(root, "ext"));
    forEach(member(root, "data"), [&](const Json::Value& stem) {
        // Stems carry no extension: stem "a" with ext "json" loads "mapGround/a.json". Loading
        // order matters, since a block's place in m_blocks is the index that generateIndex refers
        // to.
        if (stem.isString()) loadData("mapGround/" + stem.asString() + ext);
    });
}

void ElementGenerator::loadData(const std::string& path) {
    const std::shared_ptr<const Json::Value> parsed = readJson(path);
    const Json::Value& root = *parsed;
    auto block = std::make_unique<MornBlock>();
    forEach(member(root, "data"), [&](const Json::Value& boxValue) {
        if (!boxValue.isObject()) return;
        auto box = std::make_unique<MornBox>();
        box->setBaseTilePos(numberOf(member(boxValue, "blockboxx")), numberOf(member(boxValue, "blockboxy")),
                            numberOf(member(boxValue, "blockboxw")), numberOf(member(boxValue, "blockboxh")));
        forEach(member(boxValue, "blockitems"), [&](const Json::Value& itemValue) {
            if (!itemValue.isObject()) return;
            MornItemInfo item;
            item.m_name = textOf(member(itemValue, "blockname"));
            item.m_x = numberOf(member(itemValue, "x"));
            item.m_y = numberOf(member(itemValue, "y"));
            item.m_width = numberOf(member(itemValue, "width"));
            item.m_height = wholeOf(member(itemValue, "height"));
            item.m_rotation = numberOf(member(itemValue, "rotation"));
            const float scaleX = numberOf(member(itemValue, "scaleX"));
            // An absent scaleX arrives as 0 and would flatten the item to nothing, so values that
            // close to zero become 1. Negative scales such as -1 pass through unchanged.
            item.m_scaleX = std::fabs(scaleX) <= 1.1920929e-7f ? 1.0f : scaleX;
            box->setItemData(item);
        });
        block->addMornBox(box.release());
    });
    block->setWidth(static_cast<float>(wholeOf(member(root, "mapw"))));
    block->setHeight(static_cast<float>(wholeOf(member(root, "maph"))));
    // Pushed even when the file gave nothing, so that the blocks after it keep their indices.
    m_blocks.push_back(std::move(block));
}

void ElementGenerator::setIndexGenerator(IndexGenerator* generator) {
    if (!generator || generator == m_indexGenerator) return;
    m_indexGenerator = generator;
}

MornBox* ElementGenerator::nextElement() {
    // Repeats the same box until clearNextBox is called, so a caller that is not ready to lay it
    // out can ask again without losing it.
    if (m_nextBox) return m_nextBox;
    if (m_currentBlock < 0 || static_cast<size_t>(m_currentBlock) >= m_blocks.size()) return nullptr;
    m_nextBox = m_blocks[static_cast<size_t>(m_currentBlock)]->nextMornbox();
    // Without an index generator the supply ends with the current block.
    if (!m_nextBox && m_indexGenerator) {
        // The finished block's width must be added before m_currentBlock changes. The counter
        // starts at 1 because block 0 is already current: with widths 800 and 600, block 1's boxes
        // start at offset 800 and block 2's at 1400.
        m_offsetX += m_blocks[static_cast<size_t>(m_currentBlock)]->width();
        m_currentBlock = m_indexGenerator->generateIndex(m_blockCounter++);
        if (m_currentBlock >= 0 && static_cast<size_t>(m_currentBlock) < m_blocks.size()) {
            MornBlock* block = m_blocks[static_cast<size_t>(m_currentBlock)].get();
            // Blocks come round again, the fifth one being block 0, so the pointer is reset before
            // boxes are asked for. If the block gives none, this call returns null and a later
            // call moves on.
            block->resetPointer();
            m_nextBox = block->nextMornbox();
        }
    }
    return m_nextBox;
}

// ---- kept map files ----

std::vector<std::string> ElementGenerator::mapFiles(const std::string& folder) {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    std::vector<std::string> paths;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(files->fullPathForFilename(folder), error)) {
        // Folder and file name are joined as they stand, so the folder must end in a slash.
        // Subfolders are not entered.
        if (entry.is_regular_file(error)) paths.push_back(files->fullPathForFilename(folder + entry.path().filename().string()));
    }
    return paths;
}

ElementGenerator::MapFiles ElementGenerator::parseMapFiles(const std::vector<std::string>& paths) {
    MapFiles parsed;
    for (const std::string& path : paths) {
        std::string text, error;
        auto root = std::make_shared<Json::Value>();
        if (engine::FileUtils::getInstance()->getContents(path, &text) && engine::parseJson(text, root.get(), path, &error))
            parsed.emplace(path, std::move(root));
    }
    return parsed;
}

// Replaces the whole map instead of merging. Trees already held in a generator's m_segments stay
// alive through their shared pointers.
void ElementGenerator::keepMapFiles(MapFiles files) { mapFilesKept() = std::move(files); }

const ElementGenerator::MapFiles& ElementGenerator::keptMapFiles() { return mapFilesKept(); }

// ---- segment reader ----

void ElementGenerator::getElementPostion(const char* path) {
    // A reference to the map slot, so the assignment below fills the cache. A failed read is kept
    // as a null tree and not tried again by this generator.
    std::shared_ptr<const Json::Value>& parsed = m_segments[path ? path : ""];
    if (!parsed) parsed = readJson(path ? path : "");
    const Json::Value& root = *parsed;
    forEach(member(root, "data"), [&](const Json::Value& group) {
        forEach(member(group, "blockitems"), [&](const Json::Value& entry) {
            if (!entry.isObject()) return;
            // "forest/obstacles_12_3" gives "obstacles_12_3", then category "obstacles" and code
            // "12", hence kind boy_girl_yangtuo with count 3. Without an underscore the whole name
            // is the category and the code is empty, so the seat gets an empty kind but is still
            // appended.
            const std::string blockname = textOf(member(entry, "blockname"));
            const size_t slash = blockname.rfind('/');
            const std::string last = slash == std::string::npos ? blockname : blockname.substr(slash + 1);
            const size_t underscore = last.find('_');
            Seat seat;
            seat.m_x = numberOf(member(entry, "x"));
            seat.m_y = numberOf(member(entry, "y"));
            seat.m_category = last.substr(0, underscore);
            const std::string code = underscore == std::string::npos ? std::string() : last.substr(underscore + 1, 2);
            // Must run before m_variantCount is read: for a known obstacle this lookup sets it.
            seat.m_kind = judgmentCategoriesNew(seat.m_category.c_str(), code.c_str());
            // An unknown obstacle code keeps the count of the last obstacle recognised.
            seat.m_variantCount = seat.m_category == "obstacles" ? m_variantCount : 0;
            m_seats.push_back(std::move(seat));
        });
    });
    m_segmentWidth = static_cast<float>(wholeOf(member(root, "mapw")));
}

// Tries the older table first when asked, then the current one. The category decides the table:
// older "prop" "04" gives an empty string though the current table has cdtime, whereas older
// "gold" "01" falls through and gives small.
std::string ElementGenerator::lookUp(const char* category, const char* code, bool older) {
    const std::string cat = category ? category : "";
    const std::string cod = code ? code : "";
    const std::map<std::string, CodeTable>* tables[2] = {older ? &olderKindTable() : nullptr, &kindTable()};
    for (const auto* table : tables) {
        if (!table) continue;
        const auto found = table->find(cat);
        if (found == table->end()) continue;
        // The older table replaces a whole category's codes, not single codes.
        const auto kind = found->second.find(cod);
        if (kind == found->second.end()) return std::string();
        if (cat == "obstacles") m_variantCount = kind->second.variantCount;
        return kind->second.name;
    }
    return std::string();
}

std::string ElementGenerator::judgmentCategoriesNew(const char* category, const char* code) {
    return lookUp(category, code, false);
}

std::string ElementGenerator::judgmentCategories(const char* category, const char* code) {
    return lookUp(category, code, true);
}
