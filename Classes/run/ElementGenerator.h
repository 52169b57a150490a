#pragma once
// Reader of the map files under "mapGround/".
//
// As the tile source of a MornLayer it holds the blocks of one tile list and hands out their
// boxes one at a time, cycling through the blocks in the order of its index generator. As a
// segment reader it turns a runway segment file into Seat records, giving each entry its
// element kind through the blockname table; the scheduler spawns them and empties m_seats.
//
// Nothing here fails loudly: a missing file, text that is not JSON or a member of the wrong type
// reads as absent (no blocks, an empty block of width 0, no seats, a segment width of 0).
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "run/MornBlock.h"
#include "run/MornBox.h"
#include "run/Seat.h"

namespace Json {
class Value;
}

class ElementGenerator {
public:
    // The order in which blocks follow each other: 0, 1, 2, 3, 0, 1, 2, 3 (so a tile list shows
    // its first four blocks, whatever their number).
    class IndexGenerator {
    public:
        // The argument does not change the order.
        explicit IndexGenerator(int) {}
        int generateIndex(int i) const;

    private:
        static constexpr int m_order[8] = {0, 1, 2, 3, 0, 1, 2, 3};
    };

    ElementGenerator() = default;
    virtual ~ElementGenerator();
    ElementGenerator(const ElementGenerator&) = delete;
    ElementGenerator& operator=(const ElementGenerator&) = delete;

    // Reads the tile list "mapGround/" + list and loads every block it names, in list order.
    void init(const std::string& list);
    // Reads one tile block file into a new block (an empty one when the file is unusable).
    void loadData(const std::string& path);
    // Not owned. Null, or the generator already in use, changes nothing.
    void setIndexGenerator(IndexGenerator* generator);
    // The pending box, finding the next one when none is pending; null when nothing is left.
    virtual MornBox* nextElement();
    // The pending box has been laid out; the next call finds a new one.
    void clearNextBox() { m_nextBox = nullptr; }
    // Summed width of the blocks already passed: the x offset of the current block's boxes.
    float offsetX() const { return m_offsetX; }

    // Appends one seat per entry of the segment file at `path` (used as given) and keeps the
    // file's "mapw" as the width of the last segment. Each file is read and parsed once per
    // generator (unless kept, below): a run comes back to the same few segments again and again.
    void getElementPostion(const char* path);

    // Map files (segments, tile lists, tile blocks) parsed ahead of a run, by full path.
    using MapFiles = std::map<std::string, std::shared_ptr<const Json::Value>>;
    // The full paths of the files in a map folder ("mapGround/runwayelementsRush/"), each
    // resolved as the reads here resolve it. Render thread.
    static std::vector<std::string> mapFiles(const std::string& folder);
    // Reads and parses the files, leaving out those that cannot be read or are not JSON (a
    // reader then reads them itself, and reports them). Any thread.
    static MapFiles parseMapFiles(const std::vector<std::string>& paths);
    // Generators take their tile lists, blocks and segments from these before reading a file,
    // in place of those kept before: a run's loading parses what its stage reads, so neither
    // the run's first frame nor the runway reaching a segment waits on the disk.
    static void keepMapFiles(MapFiles files);
    static const MapFiles& keptMapFiles();
    // The element kind of a blockname's category and two-character code; empty when the table
    // does not know the pair. An obstacle also sets the running variant count.
    std::string judgmentCategoriesNew(const char* category, const char* code);
    // The older table: other obstacle and prop codes, otherwise the same.
    std::string judgmentCategories(const char* category, const char* code);

    size_t blockCount() const { return m_blocks.size(); }
    MornBlock* blockAt(size_t i) const { return i < m_blocks.size() ? m_blocks[i].get() : nullptr; }
    int variantCount() const { return m_variantCount; }

    // Seats of the segments read since the scheduler last emptied them.
    std::vector<Seat> m_seats;
    // "mapw" of the last segment read.
    float m_segmentWidth = 0.0f;

private:
    std::string lookUp(const char* category, const char* code, bool older);

    IndexGenerator* m_indexGenerator = nullptr;
    std::vector<std::unique_ptr<MornBlock>> m_blocks;
    MornBox* m_nextBox = nullptr;
    float m_offsetX = 0.0f;
    int m_currentBlock = 0;
    int m_blockCounter = 1;
    int m_variantCount = 0;
    std::map<std::string, std::shared_ptr<const Json::Value>> m_segments;  // by path
};
