// ElementGenerator: the blockname table, runway segment files, tile lists and blocks, and the
// hand-out of tile boxes across blocks; malformed files read as empty.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "RunMapTestSupport.h"
#include "engine/testing/Harness.h"
#include "run/ElementGenerator.h"

using namespace engine;

namespace {

// Writes small JSON map files into a temporary resource folder and checks what ElementGenerator
// makes of them. Segment files become a flat list of seats, while a tile list names block files
// whose boxes are handed out one at a time. Taking a box is a two-step affair: nextElement shows
// the current box and clearNextBox releases it, and the offset grows as the supply passes from
// block to block. Kept segment files and the variant count of the last obstacle are state that
// outlives a single call, so several tests depend on the order of their calls.
class ElementGeneratorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is made before the harness and removed after it, so the resources exist for
        // the harness's whole life.
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
    }
    void TearDown() override {
        m_harness.reset();
        m_res.reset();
    }

    // A tile list of `n` blocks, each `width` px wide with `boxes` boxes; the boxes of block i
    // have base x i * 1000 + 100 b.
    void writeTiles(const std::string& list, int n, int width, int boxes = 2) {
        std::string stems;
        for (int i = 0; i < n; ++i) {
            // The list holds names without an extension. For list "list4" and i 0 the entry is
            // "t/list40", which belongs to the file mapGround/t/list40.txt written below.
            stems += (i ? "," : "") + std::string("\"t/") + list + std::to_string(i) + "\"";
            std::string data;
            for (int b = 0; b < boxes; ++b) {
                // The base x encodes the owner: box 1 of block 2 gets 2100. This works only while
                // a block has at most ten boxes, because an eleventh would reach the next
                // thousand.
                data += (b ? "," : "") + std::string("{\"blockboxx\":") + std::to_string(i * 1000 + b * 100) +
                        ",\"blockboxy\":0,\"blockboxw\":50,\"blockboxh\":50,\"blockitems\":[]}";
            }
            m_res->write("mapGround/t/" + list + std::to_string(i) + ".txt",
                         "{\"mapw\":" + std::to_string(width) + ",\"maph\":256,\"data\":[" + data + "]}");
        }
        m_res->write("mapGround/" + list + ".txt", "{\"ext\":\"txt\",\"data\":[" + stems + "]}");
    }

    // The block each handed-out box belongs to (its base x / 1000) and the offset it came with.
    struct Handed {
        int block;
        float offset;
    };
    // Takes up to `count` boxes and stops early when the supply ends, so the size of the result
    // tells how many were available.
    std::vector<Handed> handOut(ElementGenerator& generator, int count) {
        std::vector<Handed> out;
        for (int i = 0; i < count; ++i) {
            MornBox* box = generator.nextElement();
            if (!box) break;
            // Asking again without taking it gives the same box.
            EXPECT_EQ(generator.nextElement(), box);
            // Integer division recovers the block, as in 2100 / 1000 = 2. The offset is read
            // before the box is cleared, while it still belongs to this box.
            out.push_back({static_cast<int>(box->getBaseTilePos().x) / 1000, generator.offsetX()});
            generator.clearNextBox();
        }
        return out;
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
};

TEST_F(ElementGeneratorTest, BlocknameTableGivesKindsAndGroupSizes) {
    struct Case {
        const char* category;
        const char* code;
        const char* kind;
    };
    // The same code means different things by category: "10" is a glide prop but a back_yangtuo
    // obstacle. Unknown categories, unknown codes and an empty code all give an empty kind.
    const Case cases[] = {
        {"gold", "01", "small"},          {"gold", "02", "big"},
        {"prop", "01", "magnet"},         {"prop", "02", "magnet"},
        {"prop", "06", "golddouble"},     {"prop", "07", "golddouble"},
        {"prop", "08", "glide"},          {"prop", "10", "glide"},
        {"prop", "09", "dash"},           {"prop", "11", "devil"},
        {"prop", "12", ""},               {"pet", "01", "pig"},
        {"pet", "31", "tiaodan"},         {"villager", "05", "oldWoman"},
        {"watervillager", "01", "girlChild"}, {"watergold", "02", "big"},
        {"waterobstacles", "01", "fish01"},   {"waterobstacles", "02", "fish02"},
        {"obstacles", "10", "back_yangtuo"},  {"obstacles", "29", "stoneup4"},
        {"obstacles", "43", "obstacles_43"},  {"nothing", "01", ""},
        {"gold", "", ""},
    };
    ElementGenerator generator;
    for (const Case& c : cases) {
        EXPECT_EQ(generator.judgmentCategoriesNew(c.category, c.code), c.kind) << c.category << "_" << c.code;
    }

    struct Group {
        const char* code;
        const char* kind;
        int variants;
    };
    const Group groups[] = {{"11", "boy_girl_yangtuo", 1}, {"12", "boy_girl_yangtuo", 3}, {"13", "boy_girl_yangtuo", 5},
                            {"32", "boy_girl", 3},         {"34", "tall", 0},             {"35", "short", 0},
                            {"24", "stoneup1", 1}};
    for (const Group& g : groups) {
        EXPECT_EQ(generator.judgmentCategoriesNew("obstacles", g.code), g.kind);
        // The count is left behind by the lookup just before, so it has to be read before the next
        // obstacle is looked up.
        EXPECT_EQ(generator.variantCount(), g.variants) << g.code;
    }
    // An unknown obstacle keeps the count of the last one recognised.
    generator.judgmentCategoriesNew("obstacles", "33");
    EXPECT_EQ(generator.judgmentCategoriesNew("obstacles", "99"), "");
    // The group loop ended with code 24 and a count of 1, so this 5 was set by code 33 and
    // survived the unknown 99.
    EXPECT_EQ(generator.variantCount(), 5);

    // The older table differs only in its obstacle and prop codes.
    EXPECT_EQ(generator.judgmentCategories("obstacles", "03"), "multiPig");
    // Both tables write the same count: the 5 from above is replaced by 3 here.
    EXPECT_EQ(generator.variantCount(), 3);
    EXPECT_EQ(generator.judgmentCategories("obstacles", "32"), "");
    EXPECT_EQ(generator.judgmentCategories("prop", "02"), "bone");
    EXPECT_EQ(generator.judgmentCategories("prop", "04"), "");
    EXPECT_EQ(generator.judgmentCategories("gold", "02"), "big");
}

TEST_F(ElementGeneratorTest, SegmentFileBecomesSeats) {
    // Only the last path part of a blockname counts, and it is split at "_" with the extension
    // dropped. So "dir/sub/obstacles_32.png" gives category "obstacles" and code "32", and further
    // parts such as "_extra_text" are ignored.
    m_res->write("mapGround/seg/a.txt", R"({"mapw": 1920, "data": [
        {"blockitems": [{"x": 10.5, "y": 200, "blockname": "dir/sub/obstacles_32.png"},
                        {"x": 20, "y": 30, "blockname": "folder/gold_02"}]},
        {"blockitems": [{"x": 30, "y": 40, "blockname": "villager_04_extra_text.png"},
                        {"x": 40, "y": 50, "blockname": "obstacles_77.png"},
                        {"x": 50, "y": 60, "blockname": "nounderscore"},
                        {"x": 60, "y": 70, "blockname": "prop_1"}]}]})");
    ElementGenerator generator;
    // The items of both data entries go into one list in file order, two from the first and four
    // from the second.
    generator.getElementPostion("mapGround/seg/a.txt");
    ASSERT_EQ(generator.m_seats.size(), 6u);
    // This refers to the vector itself and not to its elements, so it stays valid and shows the
    // new seats when the second read below makes the vector grow.
    const std::vector<Seat>& s = generator.m_seats;
    EXPECT_FLOAT_EQ(s[0].m_x, 10.5f);
    EXPECT_FLOAT_EQ(s[0].m_y, 200.0f);
    EXPECT_EQ(s[0].m_category, "obstacles");
    EXPECT_EQ(s[0].m_kind, "boy_girl");
    EXPECT_EQ(s[0].m_variantCount, 3);
    EXPECT_EQ(s[1].m_category, "gold");
    EXPECT_EQ(s[1].m_kind, "big");
    // The gold seat gets 0 although the obstacle before it set 3. That 3 is not lost, since the
    // unknown obstacle in seat 3 still receives it.
    EXPECT_EQ(s[1].m_variantCount, 0);
    EXPECT_EQ(s[2].m_kind, "man");
    // Unknown code: no kind, the previous obstacle's count.
    EXPECT_EQ(s[3].m_kind, "");
    EXPECT_EQ(s[3].m_variantCount, 3);
    // No "_": the whole last part is the category and nothing matches.
    EXPECT_EQ(s[4].m_category, "nounderscore");
    EXPECT_EQ(s[4].m_kind, "");
    // A one-character code matches nothing.
    EXPECT_EQ(s[5].m_kind, "");
    EXPECT_FLOAT_EQ(generator.m_segmentWidth, 1920.0f);

    // Reading again without emptying appends the same seats (the file is parsed only once).
    generator.getElementPostion("mapGround/seg/a.txt");
    ASSERT_EQ(generator.m_seats.size(), 12u);
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_FLOAT_EQ(s[i + 6].m_x, s[i].m_x) << i;
        EXPECT_EQ(s[i + 6].m_category, s[i].m_category) << i;
        EXPECT_EQ(s[i + 6].m_kind, s[i].m_kind) << i;
        EXPECT_EQ(s[i + 6].m_variantCount, s[i].m_variantCount) << i;
    }
    // The width is set, not added up: two reads give 1920 and not 3840.
    EXPECT_FLOAT_EQ(generator.m_segmentWidth, 1920.0f);
}

TEST_F(ElementGeneratorTest, UnusableSegmentFilesReadAsEmpty) {
    struct Case {
        const char* what;
        const char* text;
        float width;
    };
    // A usable "mapw" is kept even when "data" is not, which is why two of these cases expect 640
    // with no seats.
    const Case files[] = {
        {"not json", "this is {not json", 0},
        {"empty", "", 0},
        {"array root", "[1, 2, 3]", 0},
        {"data not array", R"({"mapw": 640, "data": "x"})", 640},
        {"blockitems not array", R"({"mapw": 640, "data": [{"blockitems": {"x": 1}}, 7, "s"]})", 640},
        {"mapw text", R"({"mapw": "wide", "data": []})", 0},
    };
    for (const Case& c : files) {
        // Each case overwrites the same file and uses a new generator, so a result remembered from
        // an earlier case would show up as a wrong width.
        m_res->write("mapGround/bad.txt", c.text);
        ElementGenerator generator;
        // Starting from 99 proves that a failed read resets the width to 0 instead of leaving it
        // alone.
        generator.m_segmentWidth = 99;
        generator.getElementPostion("mapGround/bad.txt");
        EXPECT_TRUE(generator.m_seats.empty()) << c.what;
        EXPECT_FLOAT_EQ(generator.m_segmentWidth, c.width) << c.what;
    }
    ElementGenerator generator;
    generator.getElementPostion("mapGround/missing.txt");
    // A null path must be accepted and, like a missing file, add no seats.
    generator.getElementPostion(nullptr);
    EXPECT_TRUE(generator.m_seats.empty());

    // Members of the wrong type inside an entry read as absent; the entry still counts.
    m_res->write("mapGround/types.txt",
                 R"({"mapw": 1e300, "data": [{"blockitems": [{"x": "ten", "y": [1], "blockname": 12}, 5]}]})");
    generator.getElementPostion("mapGround/types.txt");
    // The object makes a seat with zeros for its text x and array y, while the bare 5 beside it
    // makes none.
    ASSERT_EQ(generator.m_seats.size(), 1u);
    EXPECT_FLOAT_EQ(generator.m_seats[0].m_x, 0.0f);
    EXPECT_FLOAT_EQ(generator.m_seats[0].m_y, 0.0f);
    EXPECT_EQ(generator.m_seats[0].m_kind, "");
    // 1e300 is far beyond the range of a float, so only the sign of the result is checked.
    EXPECT_GT(generator.m_segmentWidth, 0.0f);
}

TEST_F(ElementGeneratorTest, KeptSegmentsServeLaterGeneratorsWithoutTheirFiles) {
    m_res->write("mapGround/seg/a.txt", R"({"mapw": 640, "data": [{"blockitems": [{"x": 5, "y": 6, "blockname": "gold_01"}]}]})");
    m_res->write("mapGround/seg/bad.txt", "not json");
    m_res->write("mapGround/seg/inner/b.txt", R"({"mapw": 320, "data": []})");
    const std::vector<std::string> files = ElementGenerator::mapFiles("mapGround/seg/");
    EXPECT_EQ(files.size(), 2u) << "the folder's own files, not those of its subfolders";
    EXPECT_TRUE(ElementGenerator::mapFiles("mapGround/nowhere/").empty());
    // Parsing is apart from keeping: the result is a plain value that has no effect on generators
    // until keepMapFiles receives it.
    ElementGenerator::MapFiles parsed = ElementGenerator::parseMapFiles(files);
    EXPECT_EQ(parsed.size(), 1u) << "a malformed file is left for the generator to read and report";
    ElementGenerator::keepMapFiles(std::move(parsed));

    // Once kept, the file is not needed any more: each new generator takes the kept copy.
    std::filesystem::remove(m_res->dir() + "/res/mapGround/seg/a.txt");
    // Two rounds show that using the kept copy does not use it up. With the file deleted, the
    // second generator would otherwise find no seats.
    for (int run = 0; run < 2; ++run) {
        ElementGenerator generator;
        generator.getElementPostion("mapGround/seg/a.txt");
        ASSERT_EQ(generator.m_seats.size(), 1u) << run;
        EXPECT_EQ(generator.m_seats[0].m_kind, "small");
        EXPECT_FLOAT_EQ(generator.m_seats[0].m_x, 5.0f);
        EXPECT_FLOAT_EQ(generator.m_segmentWidth, 640.0f);
    }
    // What was not kept is read from its file as before.
    m_res->write("mapGround/seg/bad.txt", R"({"mapw": 960, "data": []})");
    ElementGenerator generator;
    generator.getElementPostion("mapGround/seg/bad.txt");
    EXPECT_FLOAT_EQ(generator.m_segmentWidth, 960.0f);
    // The kept files are shared between generators, so an empty set is handed in at the end to
    // keep this test's data out of later ones.
    ElementGenerator::keepMapFiles({});
}

TEST_F(ElementGeneratorTest, TileBlocksKeepTheirBoxesItemsAndZOrders) {
    // The list's "ext" applies to its block names, so "blk/one" is looked for as
    // mapGround/blk/one.json.
    m_res->write("mapGround/flowers.txt", R"({"ext": "json", "data": ["blk/one", "blk/missing", 5]})");
    m_res->write("mapGround/blk/one.json", R"({"mapw": 1024, "maph": 300, "data": [
        {"blockboxx": 10, "blockboxy": 20, "blockboxw": 30, "blockboxh": 40, "blockitems": [
            {"x": 1, "y": 2, "width": 12.9, "height": 12.9, "rotation": 1, "blockname": "f.png", "scaleX": 0},
            {"x": 3, "y": 4, "width": 1, "height": 1, "rotation": 30, "blockname": "g.png", "scaleX": -1},
            {"x": 5, "y": 6, "width": 1, "height": 1, "rotation": 1, "blockname": "h.png", "scaleX": 1e-8}]},
        {"blockboxx": 500, "blockitems": "none"},
        {"blockboxx": 900, "blockitems": []}]})");
    ElementGenerator generator;
    generator.init("flowers.txt");
    // The missing block file still makes an (empty) block; the number in the list makes none.
    ASSERT_EQ(generator.blockCount(), 2u);
    MornBlock* block = generator.blockAt(0);
    EXPECT_FLOAT_EQ(block->width(), 1024.0f);
    EXPECT_FLOAT_EQ(block->height(), 300.0f);
    // The second box counts although its "blockitems" is text; it merely has no items.
    ASSERT_EQ(block->boxCount(), 3u);
    EXPECT_FLOAT_EQ(generator.blockAt(1)->width(), 0.0f);
    EXPECT_EQ(generator.blockAt(1)->boxCount(), 0u);

    // Each call moves on to the next box, so the order of these three calls decides which box is
    // which. A call past the last box gives null.
    MornBox* first = block->nextMornbox();
    MornBox* second = block->nextMornbox();
    MornBox* third = block->nextMornbox();
    EXPECT_EQ(block->nextMornbox(), nullptr);
    EXPECT_EQ(first->getZorder(), 0);
    // The z-order rises by 50 per box in file order: 0, 50, 100.
    EXPECT_EQ(second->getZorder(), 50);
    EXPECT_EQ(third->getZorder(), 100);
    EXPECT_EQ(first->getBaseTilePos(), Vec2(10, 20));
    EXPECT_EQ(first->getBaseTileWH(), Size(30, 40));
    EXPECT_TRUE(second->items().empty());

    ASSERT_EQ(first->items().size(), 3u);
    const MornItemInfo& fitted = first->items()[0];
    EXPECT_FLOAT_EQ(fitted.m_width, 12.9f);
    // The same 12.9 stays whole as a width but is cut to 12 as a height, because the height is
    // kept as an integer.
    EXPECT_EQ(fitted.m_height, 12);
    // A horizontal scale of 0 would make the item invisible, so it is read as 1. The 1e-8 of the
    // third item counts as zero too, while -1 is kept as a mirrored picture.
    EXPECT_FLOAT_EQ(fitted.m_scaleX, 1.0f);
    EXPECT_EQ(fitted.m_name, "f.png");
    EXPECT_FLOAT_EQ(first->items()[1].m_scaleX, -1.0f);
    EXPECT_FLOAT_EQ(first->items()[1].m_rotation, 30.0f);
    EXPECT_FLOAT_EQ(first->items()[2].m_scaleX, 1.0f);
}

TEST_F(ElementGeneratorTest, UnusableTileListsGiveNoBlocks) {
    m_res->write("mapGround/notjson.txt", "{{{");
    m_res->write("mapGround/wrongtypes.txt", R"({"ext": 3, "data": {"a": 1}})");
    for (const char* list : {"notjson.txt", "wrongtypes.txt", "missing.txt"}) {
        ElementGenerator generator;
        generator.init(list);
        EXPECT_EQ(generator.blockCount(), 0u) << list;
        ElementGenerator::IndexGenerator order(4);
        // Without an index generator the supply can end for that reason alone. With one set, the
        // null below must come from having no blocks.
        generator.setIndexGenerator(&order);
        EXPECT_EQ(generator.nextElement(), nullptr) << list;
    }
    // A block file with the wrong member types is an empty block of width 0.
    m_res->write("mapGround/blk.txt", R"({"mapw": "w", "maph": null, "data": [{"blockitems": [{"x": {}}]}, 3]})");
    ElementGenerator generator;
    // loadData reads a single block file directly, without a tile list.
    generator.loadData("mapGround/blk.txt");
    ASSERT_EQ(generator.blockCount(), 1u);
    EXPECT_FLOAT_EQ(generator.blockAt(0)->width(), 0.0f);
    ASSERT_EQ(generator.blockAt(0)->boxCount(), 1u);
    // The item survives with an unusable x, and the bare 3 after the box makes no second box.
    EXPECT_EQ(generator.blockAt(0)->nextMornbox()->items().size(), 1u);
}

TEST_F(ElementGeneratorTest, BoxesCycleThroughTheFirstFourBlocks) {
    // Declared outside the loop because the generators are given only its address, so it has to
    // outlive each of them.
    ElementGenerator::IndexGenerator order(4);
    struct Case {
        int blocks;
        int expectedCount;               // boxes handed out before the supply ends (or the cap)
        std::vector<int> expectedBlocks;  // block of each box
    };
    // Blocks are chosen by the repeating order 0, 1, 2, 3 and not by how many exist. With three
    // blocks, the step to index 3 finds nothing after 3 x 2 = 6 boxes and the supply stops instead
    // of returning to block 0.
    const Case cases[] = {
        {4, 12, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1}},
        {6, 12, {0, 0, 1, 1, 2, 2, 3, 3, 0, 0, 1, 1}},  // blocks 4 and 5 never appear
        {3, 6, {0, 0, 1, 1, 2, 2}},                       // the supply ends after block 2
    };
    for (const Case& c : cases) {
        const std::string list = "list" + std::to_string(c.blocks);
        writeTiles(list, c.blocks, 500);
        ElementGenerator generator;
        generator.init(list + ".txt");
        generator.setIndexGenerator(&order);
        generator.setIndexGenerator(nullptr);  // ignored
        // The cap of 12 is needed because four or more blocks never run out. It reaches into the
        // second round, where the offset must keep growing.
        const std::vector<Handed> handed = handOut(generator, 12);
        ASSERT_EQ(static_cast<int>(handed.size()), c.expectedCount) << c.blocks;
        for (size_t i = 0; i < handed.size(); ++i) {
            EXPECT_EQ(handed[i].block, c.expectedBlocks[i]) << c.blocks << " blocks, box " << i;
            // Each change of block adds the block just left to the offset.
            EXPECT_FLOAT_EQ(handed[i].offset, 500.0f * static_cast<float>(i / 2)) << c.blocks << " blocks, box " << i;
        }
        // With four blocks or more the supply never ends; with fewer it ends for good.
        EXPECT_EQ(generator.nextElement() != nullptr, c.blocks >= 4) << c.blocks;
        // Asked a second time, so that an ended supply cannot start again on a later call.
        EXPECT_EQ(generator.nextElement() != nullptr, c.blocks >= 4) << c.blocks;
    }
}

TEST_F(ElementGeneratorTest, WithoutAnIndexGeneratorTheFirstBlockEndsTheSupply) {
    writeTiles("solo", 4, 700, 3);
    ElementGenerator generator;
    generator.init("solo.txt");
    // All four blocks hold three boxes, yet only the first block's three come out, since nothing
    // names the block to follow.
    EXPECT_EQ(handOut(generator, 10).size(), 3u);
    EXPECT_EQ(generator.nextElement(), nullptr);
    // The offset grows only on a change of block, and none took place.
    EXPECT_FLOAT_EQ(generator.offsetX(), 0.0f);
}

TEST(IndexGeneratorTest, OrderRepeatsZeroToThree) {
    // Built with 1 where other tests pass 4, and the order is still four long, so the argument
    // does not set its length.
    const ElementGenerator::IndexGenerator order(1);
    const int expected[] = {0, 1, 2, 3, 0, 1, 2, 3, 0, 1, 2, 3, 0};
    for (int i = 0; i < 13; ++i) EXPECT_EQ(order.generateIndex(i), expected[i]) << i;
    // A plain C++ remainder would give -1 here; the index wraps round to 3 and stays usable.
    EXPECT_EQ(order.generateIndex(-1), 3);
}

}  // namespace
