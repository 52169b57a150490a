// RushRunConfig: segments every 1280 px, the file names composed for each distance band and
// sub-scene, entries placed 1080 px past the segment start by category, and the per-frame rules
// around them (village chief, catch-pet barriers, task runs, the sky). The run mode is a
// recording fake; the hero's x is set by the test.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "Base/ZelqData.h"
#include "RunMapTestSupport.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/testing/Harness.h"
#include "run/RushRunConfig.h"

using namespace engine;

namespace {

// The number of a file named prefix + digits + ".txt"; -1 for any other name.
int numberIn(const std::string& name, const std::string& prefix) {
    const std::string suffix = ".txt";
    // At least one character must stand between prefix and suffix, so "elements1_.txt" gives -1.
    if (name.size() <= prefix.size() + suffix.size() || name.compare(0, prefix.size(), prefix) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return -1;
    }
    // For "elements1_12.txt" with prefix "elements1_" this takes 16 - 10 - 4 = 2 characters, "12".
    const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // Refusing non-digits also keeps name families apart: "waterelements_0_3.txt" under the prefix
    // "waterelements_" leaves "0_3" and gives -1, so it is not taken for a numbered segment.
    if (digits.find_first_not_of("0123456789") != std::string::npos) return -1;
    return std::stoi(digits);
}

// A prop segment the default stage may read: daoju_00 to daoju_11 without 07.
bool isPropSegment(const std::string& name) {
    const int n = numberIn(name, "daoju_");
    // numberIn drops leading zeros, so the length check is what demands two digits: "daoju_3.txt"
    // would give 3 but is refused for being one character short.
    return name.size() == std::string("daoju_00.txt").size() && n >= 0 && n <= 11 && n != 7;
}

// Stands in for the run mode on both sides of the interface. What the scheduler generates is
// appended to vectors in order of arrival, and what it asks is answered from public fields that a
// test sets between frames.
class FakeRun : public SegmentSchedulerHost {
public:
    void onGenerateBarrier(const BarrierInfo& info) override { barriers.push_back(info); }
    void onGenerateVillager(const VillagerInfo& info) override { villagers.push_back(info); }
    void onGenerateRidableAnimal(const RidableAnimalInfo& info) override { mounts.push_back(info); }
    void onGenerateCoin(const CoinInfo& info) override { coins.push_back(info); }
    bool isCanGo() override { return canGo; }
    float playerDistance() override { return heroX; }
    bool isPlayerHoldVHead() override { return heldByChief; }
    bool hasCatchPet() override { return catchPet; }
    void generateCatchPetBarrier() override { ++catchBarriers; }
    void onGenerateVHead(const float& x) override { chiefs.push_back(x); }
    void handleTaskModeProp() override { ++taskPropTicks; }
    // Passing the number through unchanged keeps the composed file names the scheduler's own.
    int getTaskModeSeq(int seq) override { return seq; }
    std::string taskPropKind() override { return taskProp; }
    bool getIsUpdateDis() override { return updateDis; }
    // The scheduler writes this flag as well as reading it; the restart test relies on seeing it
    // cleared.
    void setIsUpdateDis(bool value) override { updateDis = value; }
    // The name is reported even when no such file exists, so tests can follow the reads without
    // writing segments.
    void updataMapInfo(std::string text) override { files.push_back(text); }
    void onGenerateProp(const PropInfo& info) override { props.push_back(info); }
    void onGenerateWBarrier(const BarrierToWaterInfo& info) override { waterBarriers.push_back(info); }

    bool canGo = true;
    float heroX = 300;
    bool heldByChief = false;
    bool catchPet = false;
    bool updateDis = false;
    std::string taskProp;
    int catchBarriers = 0;
    int taskPropTicks = 0;
    std::vector<float> chiefs;
    std::vector<std::string> files;
    std::vector<BarrierInfo> barriers;
    std::vector<VillagerInfo> villagers;
    std::vector<RidableAnimalInfo> mounts;
    std::vector<CoinInfo> coins;
    std::vector<PropInfo> props;
    std::vector<BarrierToWaterInfo> waterBarriers;
};

class RushRunConfigTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_res = std::make_unique<runmap::TempResources>();
        m_harness = std::make_unique<engine::testing::Harness>();
        auto backend = std::make_unique<RecordingAudioBackend>();
        // The engine takes ownership of the backend, so only a borrowed pointer is kept for
        // reading the recorded calls.
        m_audio = backend.get();
        AudioEngine::getInstance()->setBackend(std::move(backend));
        // The flags live in singletons that outlast a test; without the reset one test's scene or
        // run type would leak into the next.
        runmap::resetSchedulerFlags();
        ZelqData::getInstance()->setIsneedPlayerEffects(true);
        // The counter is static, shared by all schedulers, so a new m_config does not start it
        // afresh.
        RushRunConfig::m_catchPetTick = 0;
        // The group draws come from this generator; a fixed seed makes each run of a test draw the
        // same groups.
        srand48(1);
        m_config.setRushRun(&m_run);
    }
    void TearDown() override {
        // A fresh backend replaces the recording one, so m_audio must not be used from here on.
        AudioEngine::getInstance()->setBackend(std::make_unique<RecordingAudioBackend>());
        m_harness.reset();
        m_res.reset();
    }

    // One frame with the hero moved on by dx; the run's metres follow the hero (x / 32 - 9.5).
    void step(float dx = 10) {
        m_run.heroX += dx;
        // Metres are set before the update so that the scheduler sees position and metres of the
        // same frame. With the hero at 310 px the distance is 0.1875 m.
        ZelqData::getInstance()->setPlayerDistance(m_run.heroX / 32 - 9.5f);
        m_config.update(1.0f / 60);
    }
    // Steps until a file is read (or the limit); returns the segment start it was read at.
    float stepToRead(float dx = 10, int limit = 100000) {
        // A read is noticed by the growing file list. One frame may add two names, land and prop,
        // which is why callers remember the old size and look at the first new entry.
        const size_t before = m_run.files.size();
        for (int i = 0; i < limit && m_run.files.size() == before; ++i) {
            // Taken before the step because a read moves the start on to the next segment;
            // afterwards the old value would be lost.
            const float start = m_config.getSegmentStart();
            step(dx);
            if (m_run.files.size() != before) return start;
        }
        // No read within the limit. Callers that need a read assert that the result is not
        // negative; the water test uses it to leave its loop.
        return -1;
    }
    void writeSegment(const std::string& name, const std::string& entries, int mapw = 1280) {
        // The smallest map the tests need: one data block with its entries, and mapw, which only
        // matters to the water test, where wider segments move the trigger further.
        m_res->write(std::string(RushRunConfig::FOLDER) + name,
                     "{\"mapw\":" + std::to_string(mapw) + ",\"data\":[{\"blockitems\":[" + entries + "]}]}");
    }
    static std::string entry(const char* blockname, float x, float y) {
        return "{\"x\":" + std::to_string(x) + ",\"y\":" + std::to_string(y) + ",\"blockname\":\"s/" + blockname + "\"}";
    }

    std::unique_ptr<runmap::TempResources> m_res;
    std::unique_ptr<engine::testing::Harness> m_harness;
    RecordingAudioBackend* m_audio = nullptr;
    FakeRun m_run;
    // Declared after m_run, so it is destroyed first and its pointer to the run stays valid to the
    // end.
    RushRunConfig m_config;
};

TEST_F(RushRunConfigTest, FreshRunReadsTheStartTwiceThenTheFirstGroupEvery1280Px) {
    // Prop segments get no file here, so the coins counted below come from the land and start
    // segments alone.
    writeSegment("waterelements_0.txt", entry("gold_01.png", 0, 200));
    for (int g = 1; g <= 5; ++g) writeSegment("elements1_" + std::to_string(g) + ".txt", entry("gold_01.png", 0, 200));

    std::vector<std::string> land;
    std::vector<float> starts;
    // Two start reads and the five segments of the first group make seven.
    while (land.size() < 7) {
        const size_t first = m_run.files.size();
        const float start = stepToRead();
        ASSERT_GE(start, 0);
        // The land (or start) segment is the first file of the frame; a prop segment may follow.
        land.push_back(m_run.files[first]);
        starts.push_back(start);
        for (size_t i = first + 1; i < m_run.files.size(); ++i) EXPECT_TRUE(isPropSegment(m_run.files[i])) << m_run.files[i];
    }
    const std::vector<std::string> expected = {"waterelements_0.txt", "waterelements_0.txt", "elements1_1.txt",
                                               "elements1_2.txt",     "elements1_3.txt",     "elements1_4.txt",
                                               "elements1_5.txt"};
    EXPECT_EQ(land, expected);
    for (size_t i = 0; i < starts.size(); ++i) EXPECT_FLOAT_EQ(starts[i], 1280.0f * i) << i;
    // The trigger already points at the eighth segment, 8960 px, although nothing has been read
    // there yet.
    EXPECT_FLOAT_EQ(m_config.getTrigger(), 1280.0f * 7);
    EXPECT_EQ(m_config.getGroupNumber(), 0);  // the group is over; the next land read draws

    // Every segment's coin lies 1080 px past its start, 80 px lower on land.
    ASSERT_EQ(m_run.coins.size(), 7u);
    for (size_t i = 0; i < m_run.coins.size(); ++i) {
        // The third coin, for example, lies at 2560 + 1080 = 3640, and its y of 200 becomes 120.
        EXPECT_EQ(m_run.coins[i].m_position, Vec2(1280.0f * i + 1080, 120)) << i;
        EXPECT_EQ(m_run.coins[i].m_name, "small");
    }
}

TEST_F(RushRunConfigTest, LongRunComposesTheNamesOfEachBand) {
    std::set<int> bandsSeen;
    std::set<std::string> groupStarts;
    int previous = -1;
    int reads = 0;
    // No segment files are written: only the names and the trigger matter here. At 1280 px a read,
    // 160000 px gives about 125 reads, which the last check relies on.
    while (m_run.heroX < 160000) {
        const size_t first = m_run.files.size();
        const float start = stepToRead(40);
        ASSERT_GE(start, 0);
        ++reads;
        // Reads come every 1280 px: the trigger is always the start of the next stretch.
        EXPECT_FLOAT_EQ(m_config.getTrigger(), start + 1280);
        const std::string& name = m_run.files[first];
        // Start segments carry no band and leave previous at -1, so the first land segment counts
        // as the start of a group.
        if (name == "waterelements_0.txt") continue;
        int band = 0;
        int group = -1;
        // Tries the three prefixes until one yields a number; band then holds the prefix that
        // matched, and group stays -1 if none did.
        for (int b = 1; b <= 3 && group < 0; ++b) {
            group = numberIn(name, "elements" + std::to_string(b) + "_");
            band = b;
        }
        ASSERT_GE(group, 0) << name;
        const float x = m_run.heroX;
        // The band follows the hero's x in pixels in the frame of the read, and both limits still
        // belong to the lower band: exactly 50000 is band 1.
        EXPECT_EQ(band, x <= 50000 ? 1 : (x <= 100000 ? 2 : 3)) << name << " at " << x;
        bandsSeen.insert(band);
        // Within a group the numbers count up; a group starts at 1, 6, 11 (up to 26 far out)
        // or is the single rest segment 0.
        if (previous > 0 && previous % 5 != 0) {
            EXPECT_EQ(group, previous + 1) << name;
        } else {
            // The first numbers 1, 6, 11, 16, 21 and 26 all leave 1 when divided by 5.
            EXPECT_TRUE(group == 0 || group % 5 == 1) << name;
            EXPECT_LE(group, x > 100000 ? 26 : 11) << name;
            groupStarts.insert(std::to_string(group));
        }
        previous = group;
        for (size_t i = first + 1; i < m_run.files.size(); ++i) EXPECT_TRUE(isPropSegment(m_run.files[i])) << m_run.files[i];
    }
    EXPECT_EQ(bandsSeen, (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(groupStarts.count("0")) << "a normal run has rest segments";
    EXPECT_GT(reads, 120);
}

TEST_F(RushRunConfigTest, RestSegmentOnlyInNormalRunsWithoutTheChief) {
    // A seed whose first draw gives 5001 to 5999.
    long seed = 1;
    // Tries seeds in turn; 999 of the 10000 remainders fit, so one is soon found. The test rests
    // on the scheduler using the first lrand48 value after the seeding for its group draw.
    for (;; ++seed) {
        srand48(seed);
        const long r = lrand48() % 10000;
        if (r >= 5001 && r <= 5999) break;
    }
    struct Case {
        int runType;
        bool chief;
        bool held;
        bool rest;
    };
    const Case cases[] = {{0, false, false, true}, {1, false, false, false}, {2, false, false, false},
                          {0, true, false, false}, {0, false, true, false}};
    for (const Case& c : cases) {
        // Each case has its own run and scheduler, because the first group must be used up anew
        // before a draw happens.
        FakeRun run;
        RushRunConfig config;
        config.setRushRun(&run);
        run.heroX = 2000;
        // Set by hand and left alone during the case. 2000 is no whole multiple of 1500, so the
        // distance itself does not call the chief.
        ZelqData::getInstance()->setPlayerDistance(2000);
        // Use up the first group.
        while (config.getGroupNumber() != 0) {
            run.heroX += 1280;
            config.update(0);
        }
        ZelqData::getInstance()->setRunType(c.runType);
        ZelqData::getInstance()->setIsVHeadAppear(c.chief);
        run.heldByChief = c.held;
        // Seeded again only now, since draws made while the first group ran would have used up the
        // wanted value.
        srand48(seed);
        run.heroX += 1280;
        // Cleared so that the first name in the list is the one the draw led to.
        run.files.clear();
        config.update(0);
        ASSERT_FALSE(run.files.empty());
        SCOPED_TRACE(::testing::Message() << "run type " << c.runType << " chief " << c.chief << " held " << c.held);
        if (c.rest) {
            EXPECT_EQ(run.files[0], "elements1_0.txt");
            EXPECT_EQ(config.getGroupNumber(), 0);  // drawn again at the next segment
        } else {
            // With the same draw but another run type, or the chief about, the scheduler must
            // begin an ordinary group instead.
            const int group = numberIn(run.files[0], "elements1_");
            EXPECT_TRUE(group == 1 || group == 6 || group == 11) << run.files[0];
        }
    }
}

TEST_F(RushRunConfigTest, EntriesArePlacedByCategory) {
    // The start segment is read twice before the first group, so it is left empty; otherwise its
    // entries would be counted double below.
    writeSegment("waterelements_0.txt", "");
    // One entry for each rule, and the order matters: the checks index the recorded vectors in
    // file order. The tree entry is the odd one out and turns up in none of the counts.
    writeSegment("elements1_1.txt",
                 entry("obstacles_32.png", 200, 100) + "," + entry("obstacles_31.png", 200, 100) + "," +
                     entry("obstacles_12.png", 200, 100) + "," + entry("obstacles_11.png", 200, 100) + "," +
                     entry("obstacles_10.png", 200, 100) + "," + entry("obstacles_35.png", 200, 130) + "," +
                     entry("gold_02.png", 0, 200) + "," + entry("prop_03.png", 10, 250.7f) + "," +
                     entry("villager_02.png", 20, 77) + "," + entry("pet_31.png", 30, 99) + "," +
                     entry("watergold_01.png", 40, 300) + "," + entry("waterobstacles_01.png", 50, 310) + "," +
                     entry("waterobstacles_02.png", 60, 320) + "," + entry("watervillager_03.png", 70, 330) + "," +
                     entry("tree_01.png", 80, 340));
    stepToRead();
    stepToRead();
    const float start = stepToRead();
    ASSERT_FLOAT_EQ(start, 2560.0f);
    // The segment start plus the fixed 1080 px give 3640; the entries' own x values are added to
    // this.
    const float x = 2560 + 1080;

    ASSERT_EQ(m_run.barriers.size(), 6u);
    const struct {
        const char* kind;
        float x;
        int variants;
    } barriers[] = {{"boy_girl", x + 200 + 180, 3},         {"boy_girl", x + 200 + 100, 1},
                    {"boy_girl_yangtuo", x + 200 + 180, 3}, {"boy_girl_yangtuo", x + 200, 1},
                    {"back_yangtuo", x + 200 + 100, 1},     {"short", x + 200, 0}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(m_run.barriers[i].m_name, barriers[i].kind) << i;
        EXPECT_FLOAT_EQ(m_run.barriers[i].m_position.x, barriers[i].x) << i;
        EXPECT_EQ(m_run.barriers[i].m_variantCount, barriers[i].variants) << i;
    }
    // Barrier heights fit the entry's y less 100: 100 becomes 0 and 130 becomes 30. Land coins
    // lose only 80.
    EXPECT_FLOAT_EQ(m_run.barriers[0].m_position.y, 0.0f);
    EXPECT_FLOAT_EQ(m_run.barriers[5].m_position.y, 30.0f);
    // 2560 + 1080 + 200 + 180, as a group of three boy-girl figures should stand.
    EXPECT_FLOAT_EQ(m_run.barriers[0].m_position.x, 4020.0f);
    EXPECT_FLOAT_EQ(m_run.barriers[1].m_position.x, 3940.0f);

    ASSERT_EQ(m_run.coins.size(), 2u);
    EXPECT_EQ(m_run.coins[0].m_name, "big");
    EXPECT_EQ(m_run.coins[0].m_position, Vec2(x, 120));
    EXPECT_EQ(m_run.coins[1].m_position, Vec2(x + 40, 300));  // water coins are never lowered
    ASSERT_EQ(m_run.props.size(), 1u);
    EXPECT_EQ(m_run.props[0].m_name, "shield");
    EXPECT_EQ(m_run.props[0].m_position, Vec2(x + 10, 150));  // 150.7 with its fraction dropped
    ASSERT_EQ(m_run.villagers.size(), 2u);
    EXPECT_EQ(m_run.villagers[0].m_name, "boy");
    // A land villager is put on the ground whatever its entry says, here 77, and walks; the water
    // villager below keeps its y and stands still.
    EXPECT_EQ(m_run.villagers[0].m_position, Vec2(x + 20, 0));
    EXPECT_FLOAT_EQ(m_run.villagers[0].m_speed, 150.0f);
    EXPECT_EQ(m_run.villagers[1].m_name, "girl");
    EXPECT_EQ(m_run.villagers[1].m_position, Vec2(x + 70, 330));
    EXPECT_FLOAT_EQ(m_run.villagers[1].m_speed, 0.0f);
    ASSERT_EQ(m_run.mounts.size(), 1u);
    EXPECT_EQ(m_run.mounts[0].m_name, "tiaodan");
    // A mount is recorded with x only, so the 99 in its entry has no counterpart to check.
    EXPECT_FLOAT_EQ(m_run.mounts[0].m_x, x + 30);
    EXPECT_FLOAT_EQ(m_run.mounts[0].m_speed, 150.0f);
    ASSERT_EQ(m_run.waterBarriers.size(), 2u);
    EXPECT_EQ(m_run.waterBarriers[0].m_type, BarrierToWaterInfo::JELLYFISH);
    EXPECT_EQ(m_run.waterBarriers[1].m_type, BarrierToWaterInfo::FISH);
    EXPECT_EQ(m_run.waterBarriers[1].m_position, Vec2(x + 60, 320));

    // A mount arrives with its sound.
    const auto played = m_audio->callsOf(AudioCall::Kind::PlayEffect);
    // Exactly one call also shows that none of the other entries made a sound.
    ASSERT_EQ(played.size(), 1u);
    EXPECT_EQ(played[0].file, "sound/42.ogg");
}

TEST_F(RushRunConfigTest, WaterReadsStartGroupsWideSegmentsAndProps) {
    writeSegment("waterelements_0.txt", entry("gold_01.png", 0, 200));
    // Only segments 1 to 10 get a file, and all are 2560 px wide, so a trigger that jumps further
    // than usual can be traced to them.
    for (int g = 1; g <= 10; ++g) writeSegment("waterelements_" + std::to_string(g) + ".txt", "", 2560);
    ZelqData::getInstance()->setCurrentSceneName("water");

    // The water starts at the hero's metres; under 130 m the plain start segment.
    ZelqData::getInstance()->setWaterStartPoint(300.0f / 32 - 9.5f);
    stepToRead();
    ASSERT_EQ(m_run.files.back(), "waterelements_0.txt");
    EXPECT_EQ(m_run.coins.back().m_position, Vec2(1080, 200));  // not lowered in water

    std::vector<int> firstNumbers;
    int wide = 0;
    int groups = 0;
    // The limit counts metres since the water began, not since the run began. At 32 px a metre,
    // 1850 m is 59200 px of scrolling.
    while (ZelqData::getInstance()->getPlayerDistance() - ZelqData::getInstance()->getWaterStartPoint() <= 1850) {
        const size_t first = m_run.files.size();
        const float start = stepToRead(20, 2000);
        // The last stretch can run past the limit without another read: 2000 steps of 20 px are
        // 1250 m, so a missing read ends the loop and does not fail the test.
        if (start < 0) break;
        const std::string& name = m_run.files[first];
        // Three families of names have to be told apart: the plain start segment, the first group
        // with "0_" before its number, and the numbered segments of later groups.
        if (name == "waterelements_0.txt") {
            EXPECT_FLOAT_EQ(m_config.getTrigger(), start + 1280);
        } else if (numberIn(name, "waterelements_0_") >= 0) {
            firstNumbers.push_back(numberIn(name, "waterelements_0_"));
            EXPECT_FLOAT_EQ(m_config.getTrigger(), start + 1280);
        } else {
            const int n = numberIn(name, "waterelements_");
            EXPECT_GE(n, 1);
            EXPECT_LE(n, 45);
            // By the time a numbered segment appears, all five of the first group must have been
            // read.
            EXPECT_TRUE(firstNumbers.size() == 5) << "the first water group comes first";
            // With a width of 2560 the trigger moves 1280 + 2560 / 2 = 2560 px instead of 1280.
            if (m_config.getTrigger() == start + 1280 + 1280) {
                ++wide;  // a wide segment: 1280 plus half its 2560 px
                EXPECT_LE(n, 10);
            } else {
                ++groups;
                EXPECT_FLOAT_EQ(m_config.getTrigger(), start + 1280);
            }
            // Prop names are checked only beside numbered segments; the digit after "waterdaoju_0"
            // is the number.
            for (size_t i = first + 1; i < m_run.files.size(); ++i) {
                const int k = numberIn(m_run.files[i], "waterdaoju_0");
                EXPECT_TRUE(k == 1 || k == 2 || k == 4 || k == 6 || k == 7) << m_run.files[i];
            }
        }
    }
    ASSERT_EQ(firstNumbers.size(), 5u);
    EXPECT_EQ(firstNumbers[0] % 5, 1);
    // The first group's start is drawn, but from there the numbers must run on without a break,
    // for example 6, 7, 8, 9, 10.
    for (size_t i = 1; i < 5; ++i) EXPECT_EQ(firstNumbers[i], firstNumbers[0] + static_cast<int>(i));
    EXPECT_FALSE(m_config.isFirstWaterGroup());
    EXPECT_GT(wide, 0);
    EXPECT_GT(groups, 0);

    // Past 1850 m nothing is read and the trigger stays.
    const size_t reads = m_run.files.size();
    // 500 steps of 40 px are 625 m more, many segment lengths in which a read would have shown up.
    for (int i = 0; i < 500; ++i) step(40);
    EXPECT_EQ(m_run.files.size(), reads);
    EXPECT_EQ(m_config.getGroupNumber(), 0);
}

TEST_F(RushRunConfigTest, SkyReadsNothingAndLandStartsAgainWithTheCounter) {
    // One read on land first, so there is a trigger that the sky must then leave alone.
    stepToRead();
    ZelqData::getInstance()->setCurrentSceneName("sky");
    const float trigger = m_config.getTrigger();
    // 3000 px is more than two segments; the file count shows that none was read, while the
    // advance counter kept rising.
    for (int i = 0; i < 300; ++i) step();
    EXPECT_EQ(m_run.files.size(), 1u);
    EXPECT_FLOAT_EQ(m_config.getTrigger(), trigger);
    EXPECT_GT(m_config.getAdvanceCounter(), 100);
    // An ordinary read now would not move the start: back on land, the start-of-land read sets
    // the counter back first.
    ZelqData::getInstance()->setCurrentSceneName("default");
    // The land start is put at the present metres, so the distance into land is 0 and the start
    // segment is due again.
    ZelqData::getInstance()->setStartPointOnLand(ZelqData::getInstance()->getPlayerDistance());
    step();
    EXPECT_EQ(m_run.files.back(), "waterelements_0.txt");
    EXPECT_FLOAT_EQ(m_config.getTrigger(), trigger + 1280);
}

TEST_F(RushRunConfigTest, PerFrameRulesBeforeTheSegments) {
    ZelqData* data = ZelqData::getInstance();
    // Nothing at all without a living hero.
    m_run.canGo = false;
    // Even the task prop call, which otherwise comes once a frame, is left out, so the check for a
    // living hero comes first.
    step();
    EXPECT_EQ(m_run.taskPropTicks, 0);
    EXPECT_TRUE(m_run.files.empty());
    m_run.canGo = true;

    // The village chief comes at each whole multiple of 1500 m into land, when none is shown.
    struct Case {
        float metres;
        float landStart;
        bool shown;
        const char* scene;
        bool comes;
    };
    // Only whole metres count, so 1500.4 passes and 1501 does not. 3100 passes because 100 m are
    // taken off for the land start, and 20 - 20 = 0 calls no chief although 0 is a multiple.
    const Case cases[] = {{1500.4f, 0, false, "default", true}, {1501, 0, false, "default", false},
                          {3100, 100, false, "default", true},  {3000, 0, true, "default", false},
                          {1500, 0, false, "water", false},     {20, 20, false, "default", false}};
    for (const Case& c : cases) {
        m_run.chiefs.clear();
        data->setCurrentSceneName(c.scene);
        data->setStartPointOnLand(c.landStart);
        data->setIsVHeadAppear(c.shown);
        data->setPlayerDistance(c.metres);
        // Called directly, since step() would work out the metres from the hero's x and overwrite
        // those of the case.
        m_config.update(0);
        SCOPED_TRACE(c.metres);
        ASSERT_EQ(m_run.chiefs.size(), c.comes ? 1u : 0u);
        if (c.comes) {
            // The chief is placed one segment length ahead of the hero, not at a segment start.
            EXPECT_FLOAT_EQ(m_run.chiefs[0], m_run.heroX + 1280);
        }
    }
    // One for each of the six cases; the frame without a living hero added none.
    EXPECT_EQ(m_run.taskPropTicks, 6);

    // While a catchable pet runs: a barrier every 100 frames and nothing else.
    data->setCurrentSceneName("default");
    data->setIsCatchPet(true);
    m_run.catchPet = true;
    const size_t files = m_run.files.size();
    // Three barriers in 250 frames fit the frames 1, 101 and 201. The hero covers 25000 px
    // meanwhile, so the unchanged file count shows that segments wait as well.
    for (int i = 0; i < 250; ++i) step(100);
    EXPECT_EQ(m_run.catchBarriers, 3);
    EXPECT_EQ(m_run.files.size(), files);
    EXPECT_EQ(m_run.taskPropTicks, 6);
    // Only the run's own answer is changed; the catch-pet flag in ZelqData stays set and is not
    // enough to bring more barriers.
    m_run.catchPet = false;
    for (int i = 0; i < 250; ++i) step(100);
    EXPECT_EQ(m_run.catchBarriers, 3);
    EXPECT_EQ(RushRunConfig::m_catchPetTick, 50);  // it only counts while a catchable pet runs
}

TEST_F(RushRunConfigTest, TaskRunsDropTheTaskPropAndStopReadingWhenDone) {
    // prop_03 is the shield and prop_05 the heart. With the shield as the task prop only the heart
    // may come out of the segment.
    writeSegment("waterelements_0.txt", entry("prop_03.png", 0, 200) + "," + entry("prop_05.png", 0, 200));
    ZelqData::getInstance()->setIsTaskMode(true);
    m_run.taskProp = "shield";
    stepToRead();
    ASSERT_EQ(m_run.props.size(), 1u);
    EXPECT_EQ(m_run.props[0].m_name, "heart");

    ZelqData::getInstance()->setIsTaskComplete(true);
    const float trigger = m_config.getTrigger();
    // 4000 px is over three segments, so the unchanged trigger shows that reading has stopped and
    // was not just waiting.
    for (int i = 0; i < 400; ++i) step();
    EXPECT_EQ(m_run.files.size(), 1u);
    EXPECT_FLOAT_EQ(m_config.getTrigger(), trigger);
}

TEST_F(RushRunConfigTest, RestartAtTheHeroWhenTheRunModeAsks) {
    // Through the first group, then the run mode asks for a restart before the next draw.
    while (m_config.getGroupNumber() != 0 || m_run.files.size() < 3) step(40);
    m_run.updateDis = true;
    // The jump puts the hero far from the old trigger, so a start taken from the hero differs
    // clearly from the next regular one.
    m_run.heroX = 50000;
    m_config.update(0);
    // The scheduler clears the request itself; left set, it would restart again at a later draw.
    EXPECT_FALSE(m_run.updateDis);
    // The new start is the hero's exact x, not a multiple of 1280: 50000 + 1280 = 51280.
    EXPECT_FLOAT_EQ(m_config.getTrigger(), 50000 + 1280.0f);
}

TEST_F(RushRunConfigTest, MissingSegmentStillMovesTheStart) {
    stepToRead();
    EXPECT_TRUE(m_run.coins.empty());
    // If the start stayed at 0, the same absent segment would be asked for again and the run would
    // get no further.
    EXPECT_FLOAT_EQ(m_config.getTrigger(), 1280.0f);
}

TEST_F(RushRunConfigTest, RunsAsAPerFrameUpdateOnceBegun) {
    m_config.begin();
    m_config.begin();  // again: still one update a frame
    // This steps the engine's frames, unlike the fixture's own step(). The task prop call comes
    // once per update, so its count tells how often the scheduler ran.
    m_harness->step(3);
    EXPECT_EQ(m_run.taskPropTicks, 3);
    m_config.pause();
    m_harness->step(3);
    EXPECT_EQ(m_run.taskPropTicks, 3);
    m_config.resume();
    m_harness->step(2);
    // The two frames after resuming are added to the 3 from before; the three paused frames are
    // not made up for.
    EXPECT_EQ(m_run.taskPropTicks, 5);
    m_config.end();
    m_harness->step(2);
    EXPECT_EQ(m_run.taskPropTicks, 5);

    // A scheduler destroyed while registered never calls it again.
    auto* short_lived = new RushRunConfig();
    FakeRun other;
    short_lived->setRushRun(&other);
    short_lived->begin();
    m_harness->step();
    EXPECT_EQ(other.taskPropTicks, 1);
    delete short_lived;
    m_harness->step(2);
    EXPECT_EQ(other.taskPropTicks, 1);
}

}  // namespace
