// The five list stores: reads of a fresh list, the sync-before-change rule, props refusing a
// negative total, the pets' and technologies' set-up rules, what survives a restart, and lists
// that arrive damaged.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "Base/GameAchievementData.h"
#include "Base/GamePetsData.h"
#include "Base/GamePieceData.h"
#include "Base/GamePropsData.h"
#include "Base/GameTechData.h"
#include "ProfileTestSupport.h"
#include "engine/base/Clock.h"

using namespace engine;
using profile_test::Posted;
using profile_test::tableText;

namespace {

// One store seen through the operations the rule is about.
struct StoreCase {
    const char* kind;    // sync kind and store key
    // Also used as the JSON key when a posted record is checked, so it has to match the record's
    // spelling exactly.
    const char* member;  // value member of a record
    // Props answer 0, so by this read alone a prop never owned looks the same as one used up; the
    // other four stores answer -1.
    int absent;          // answer for an id without a record
    std::function<int(int)> read;
    // For props the second argument is an amount added to the total; for the other stores it
    // replaces the value. Updates of 3 and then 5 leave 8 for props and 5 elsewhere.
    std::function<void(int, int)> update;  // the operation callers use
    std::function<int(int)> readLoaded;    // the same read on a fresh object loaded from the store
};

// Each test gets five new store objects on top of the base fixture. The objects hold the lists in
// memory, while the stored text is reached through the base fixture's helpers, so a test can
// compare the two.
class ListStores : public profile_test::ProfileFixture {
protected:
    void SetUp() override {
        ProfileFixture::SetUp();
        // The fixture owns one reference to each object and gives it back in TearDown. Nothing is
        // loaded here; a test that wants stored data calls initNativeData itself.
        m_pets = new GamePetsData();
        m_props = new GamePropsData();
        m_techs = new GameTechData();
        m_pieces = new GamePieceData();
        m_achievements = new GameAchievementData();
    }
    void TearDown() override {
        // The stores are released before the base fixture is taken down, so they never outlive
        // what it set up.
        for (Ref* store : std::vector<Ref*>{m_pets, m_props, m_techs, m_pieces, m_achievements}) store->release();
        ProfileFixture::TearDown();
    }

    // The read and update lambdas capture the fixture and work on its live objects, so the cases
    // must not outlive the test. The readLoaded lambdas capture nothing: each call builds a new
    // object, hands it to a RefPtr, releases the reference that came with new, and loads from the
    // store. Its answer therefore cannot come from the live object's memory.
    std::vector<StoreCase> cases() {
        return {
            {"pets", "level", -1, [this](int id) { return m_pets->getLVById(id); },
             [this](int id, int v) { m_pets->updatePets(id, v); },
             [](int id) { RefPtr<GamePetsData> s(new GamePetsData()); s->release(); s->initNativeData(); return s->getLVById(id); }},
            {"prop", "num", 0, [this](int id) { return m_props->getNumById(id); },
             [this](int id, int v) { m_props->addPropById(id, v, "test"); },
             [](int id) { RefPtr<GamePropsData> s(new GamePropsData()); s->release(); s->initNativeData(); return s->getNumById(id); }},
            {"techs", "level", -1, [this](int id) { return m_techs->getLVById(id); },
             [this](int id, int v) { m_techs->updateTech(id, v); },
             [](int id) { RefPtr<GameTechData> s(new GameTechData()); s->release(); s->initNativeData(); return s->getLVById(id); }},
            {"piece", "piece", -1, [this](int id) { return m_pieces->getPieceById(id); },
             [this](int id, int v) { m_pieces->updatePiece(id, v); },
             [](int id) { RefPtr<GamePieceData> s(new GamePieceData()); s->release(); s->initNativeData(); return s->getPieceById(id); }},
            {"achievements", "status", -1, [this](int id) { return m_achievements->getStatusById(id); },
             [this](int id, int v) { m_achievements->updateAchieve(id, v); },
             [](int id) { RefPtr<GameAchievementData> s(new GameAchievementData()); s->release(); s->initNativeData(); return s->getStatusById(id); }},
        };
    }

    GamePetsData* m_pets = nullptr;
    GamePropsData* m_props = nullptr;
    GameTechData* m_techs = nullptr;
    GamePieceData* m_pieces = nullptr;
    GameAchievementData* m_achievements = nullptr;
};

TEST_F(ListStores, FreshListsGiveTheAbsentAnswer) {
    for (const StoreCase& c : cases()) {
        // Zero and -1 are asked for as well as plausible ids, because a lookup must not take them
        // for a record.
        for (int id : {0, 1, 4, 5002, 5005, -1}) EXPECT_EQ(c.read(id), c.absent) << c.kind << " id " << id;
    }
    EXPECT_EQ(m_achievements->getPrograssById(1), 0);
    // Without a record, progress answers 0 but the target answers -1, so only the target tells
    // that the record is missing.
    EXPECT_EQ(m_achievements->getTargetById(1), -1);
    EXPECT_FALSE(m_pets->checkIdIsExit(1));
}

// The sync leaves before memory changes, with the mark decided before the change.
TEST_F(ListStores, EveryChangeIsSyncedBeforeItIsApplied) {
    for (const StoreCase& c : cases()) {
        SCOPED_TRACE(c.kind);
        std::vector<int> seenAtPost;
        // The observer runs while the sync is being posted and reads the same store, which records
        // what memory held at that moment. The vector's address serves as the observer's key for
        // the removal below.
        NotificationCenter::getInstance()->addObserver(
            &seenAtPost, [&](Ref*) { seenAtPost.push_back(c.read(7)); }, "1018");
        m_posted.clear();

        c.update(7, 3);
        c.update(7, 5);

        // Removal comes before the ASSERT lines, since a failed ASSERT returns from the test at
        // once and would leave an observer holding a reference to a dead vector.
        NotificationCenter::getInstance()->removeAllObservers(&seenAtPost);
        ASSERT_EQ(seenAtPost.size(), 2u);
        // At the first post the record is not in memory yet, so the read still gives the absent
        // answer although the sync already carries 3.
        EXPECT_EQ(seenAtPost[0], c.absent);
        std::vector<Posted> syncs = posted("1018");
        ASSERT_EQ(syncs.size(), 2u);
        EXPECT_EQ(syncs[0].text, c.kind);
        ASSERT_TRUE(syncs[0].json.isArray());
        ASSERT_EQ(syncs[0].json.size(), 1u);
        EXPECT_EQ(syncs[0].json[0]["mark"].asString(), "insert");
        EXPECT_EQ(syncs[0].json[0]["id"].asInt(), 7);
        EXPECT_EQ(syncs[0].json[0][c.member].asInt(), 3);
        EXPECT_EQ(syncs[1].json[0]["mark"].asString(), "update");
        // The kind is wrapped in a string so that text is compared, not two pointers.
        if (std::string(c.kind) == "prop") {
            // Props are counted: the second change adds, and the server hears the new total.
            EXPECT_EQ(seenAtPost[1], 3);
            EXPECT_EQ(syncs[1].json[0]["num"].asInt(), 8);
            EXPECT_EQ(c.read(7), 8);
        } else {
            EXPECT_EQ(seenAtPost[1], 3);
            EXPECT_EQ(syncs[1].json[0][c.member].asInt(), 5);
            EXPECT_EQ(c.read(7), 5);
        }
    }
}

// A restart before the next login keeps what was spent and earned.
TEST_F(ListStores, ChangesAreKeptInTheStore) {
    for (const StoreCase& c : cases()) {
        SCOPED_TRACE(c.kind);
        c.update(9, 2);
        reopenStore();
        EXPECT_EQ(c.readLoaded(9), c.read(9));
        // Two absent answers would also be equal, so this check is what shows that the record
        // really reached the store.
        EXPECT_NE(c.readLoaded(9), c.absent);
    }
    // Fragments set without telling the server are kept too.
    m_pieces->updateById(3, 12);
    reopenStore();
    RefPtr<GamePieceData> loaded(new GamePieceData());
    loaded->release();
    loaded->initNativeData();
    EXPECT_EQ(loaded->getPieceById(3), 12);
    // One sync for each of the five updates in the loop; updateById for the fragments adds none.
    EXPECT_EQ(count("1018"), 5);
}

TEST_F(ListStores, PropsRefuseANegativeTotal) {
    // 0 - 1 would be negative, so the call changes nothing and returns the total as it stands. The
    // checks below confirm that no sync, no record and no stored text came of it.
    EXPECT_EQ(m_props->addPropById(5005, -1, "use"), 0);
    EXPECT_EQ(count("1018"), 0);
    EXPECT_FALSE(m_props->checkIdIsExit(5005));
    EXPECT_TRUE(stored("prop").empty());

    m_props->addPropById(5005, 3, "buy");
    m_posted.clear();
    EXPECT_EQ(m_props->addPropById(5005, -1, "use"), 2);
    ASSERT_EQ(count("1018"), 1);
    Json::Value sent = posted("1018")[0].json[0];
    EXPECT_EQ(sent["mark"].asString(), "update");
    EXPECT_EQ(sent["num"].asInt(), 2);
    EXPECT_EQ(sent["id"].asInt(), 5005);
    EXPECT_EQ(m_props->getNumById(5005), 2);

    // Down to exactly 0 is allowed; one more is not.
    EXPECT_EQ(m_props->addPropById(5005, -2, "use"), 0);
    m_posted.clear();
    // The accepted step down to 0 returned 0 as well, so the return value cannot tell a refusal
    // from a success; the missing sync does.
    EXPECT_EQ(m_props->addPropById(5005, -1, "use"), 0);
    EXPECT_EQ(count("1018"), 0);
    EXPECT_EQ(m_props->getNumById(5005), 0);
}

TEST_F(ListStores, APropNeverOwnedIsAppended) {
    m_props->addPropById(5008, 2, "gift");
    // Using at() makes the test fail with an exception if nothing was posted, where plain indexing
    // would read past the end.
    Json::Value sent = posted("1018").at(0).json[0];
    EXPECT_EQ(sent["mark"].asString(), "insert");
    EXPECT_EQ(sent["num"].asInt(), 2);
    const Json::Value& last = m_props->m_list[m_props->m_list.size() - 1];
    EXPECT_EQ(last["id"].asInt(), 5008);
    EXPECT_EQ(last["num"].asInt(), 2);
}

TEST_F(ListStores, RandomPropIsTheMagnetOnEvenDrawsAndTheShieldOnOdd) {
    for (long seed = 1; seed <= 6; ++seed) {
        Random::seed(seed);
        int expected = Random::next() % 2 == 0 ? 5002 : 5005;
        // Seeding again replays the draw made just above, so addRandProp sees the same number.
        // This holds only while its choice rests on the first draw it takes.
        Random::seed(seed);
        // Totals build up over the six seeds, so the gain of 2 is measured from the current total.
        int before = m_props->getNumById(expected);
        EXPECT_EQ(m_props->addRandProp(2, "egg"), expected) << "seed " << seed;
        EXPECT_EQ(m_props->getNumById(expected), before + 2);
    }
}

TEST_F(ListStores, PetGroups) {
    const struct {
        int id;
        int group;
    } table[] = {{1, 0}, {2, 0}, {3, 0}, {4, 3}, {5, 1}, {6, 1}, {7, 1}, {8, 2}, {9, 2}, {10, 2}, {0, -1}, {11, -1}, {-4, -1}};
    for (const auto& row : table) EXPECT_EQ(m_pets->getPetIndexById(row.id), row.group) << "pet " << row.id;
}

TEST_F(ListStores, CarriedPetsAreOwnedTableRowsWithoutTheOnesThatStayHome) {
    // Level 0 already counts as owned. The ids are added out of order on purpose: the result below
    // comes out as 1, 2, 9, not in the order of adding.
    for (int id : {1, 4, 3, 2, 9}) m_pets->updateById(id, 0);
    EXPECT_TRUE(m_pets->getPetsByScene(0).empty()) << "no pet table, no pet";
    std::vector<std::vector<std::string>> rows;
    for (int id = 1; id <= 10; ++id) rows.push_back({std::to_string(id)});
    setTable("pet.txt", tableText({"id"}, rows));
    // The table lists ten pets and five are owned; 3 and 4 are owned too but left out, for scene 0
    // and scene 2 alike.
    EXPECT_EQ(m_pets->getPetsByScene(0), (std::vector<int>{1, 2, 9}));
    EXPECT_EQ(m_pets->getPetsByScene(2), (std::vector<int>{1, 2, 9}));
}

TEST_F(ListStores, InitPetsAddsTheFirstTwoPetsOnlyWhenMissing) {
    // Pet 4 is present before the set-up, so only pet 1 is added, at level 0, with a single sync.
    // Level 3 must survive.
    m_pets->updateById(4, 3);
    m_posted.clear();
    m_pets->initPets();
    EXPECT_EQ(m_pets->getLVById(1), 0);
    EXPECT_EQ(m_pets->getLVById(4), 3);
    ASSERT_EQ(count("1018"), 1);
    EXPECT_EQ(posted("1018")[0].json[0]["id"].asInt(), 1);
}

TEST_F(ListStores, InitPieceAddsTheTenFragmentRecords) {
    m_pieces->updateById(2, 6);
    m_pieces->initPiece();
    EXPECT_EQ(m_pieces->getPieceById(2), 6);
    for (int id : {1, 3, 10}) EXPECT_EQ(m_pieces->getPieceById(id), 0);
    EXPECT_EQ(m_pieces->getPieceById(11), -1);
    // Fragment 2 was already there with 6 and is left alone, so ten records need only nine syncs.
    EXPECT_EQ(count("1018"), 9);
}

TEST_F(ListStores, InitTechDeletesRecordsNamedByTableRowsAndAddsTheDefaults) {
    // Both rows carry propId 5002, yet deletion goes by the row's id: record 7 is removed and 5002
    // keeps level 3. Row 8 matches no record and causes no sync.
    setTable("tech.txt", tableText({"id", "propId", "initLevel"}, {{"7", "5002", "1"}, {"8", "5002", "2"}}));
    m_techs->updateServerData("[{\"id\":5002,\"level\":3},{\"id\":7,\"level\":1}]");

    m_techs->initTech();

    std::vector<Posted> syncs = posted("1018");
    // One delete comes first, then five inserts. 5002 is already held, so no insert is expected
    // for it.
    ASSERT_EQ(syncs.size(), 6u);
    EXPECT_EQ(syncs[0].text, "techs");
    ASSERT_EQ(syncs[0].json.size(), 1u);
    EXPECT_EQ(syncs[0].json[0]["mark"].asString(), "delete");
    EXPECT_EQ(syncs[0].json[0]["id"].asInt(), 7);
    EXPECT_FALSE(m_techs->checkIdIsExit(7));
    EXPECT_EQ(m_techs->getLVById(5002), 3);
    const int inserted[] = {5005, 5007, 5008, 5009, 5010};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(syncs[i + 1].json[0]["mark"].asString(), "insert");
        EXPECT_EQ(syncs[i + 1].json[0]["id"].asInt(), inserted[i]);
        EXPECT_EQ(m_techs->getLVById(inserted[i]), 0);
    }
}

// The shipped table's row ids never collide with technology ids, so a login keeps the levels.
TEST_F(ListStores, InitTechWithTheShippedTableKeepsBoughtLevels) {
    setShippedTable("tech.txt");
    m_techs->updateServerData("[{\"id\":5002,\"level\":4},{\"id\":5005,\"level\":2},{\"id\":6001,\"level\":1}]");
    m_techs->initTech();
    EXPECT_EQ(m_techs->getLVById(5002), 4);
    EXPECT_EQ(m_techs->getLVById(5005), 2);
    EXPECT_EQ(m_techs->getLVById(6001), 1);
    // Inserts of missing technologies are allowed here; only a delete would cost the player a
    // level.
    for (const Posted& sync : posted("1018")) EXPECT_NE(sync.json[0]["mark"].asString(), "delete");
}

TEST_F(ListStores, DamagedStoredListsStartAfresh) {
    // Three of the texts are valid JSON but not arrays. An object that looks like a single record
    // is refused too, not taken as a list of one.
    for (const char* text : {"{\"id\":1}", "not json at all", "42", "\"text\""}) {
        SCOPED_TRACE(text);
        store("pets", text);
        m_logs.clear();
        m_pets->initNativeData();
        EXPECT_TRUE(logged("\"pets\" does not hold a list"));
        // The same object is reused, so from the second text on it still holds pet 1 at level 2
        // from the pass before. Loading has to drop that list, not merely fail to replace it.
        EXPECT_EQ(m_pets->getLVById(1), -1);
        m_pets->updatePets(1, 2);
        EXPECT_EQ(m_pets->getLVById(1), 2);
    }
}

// Records of the wrong shape are skipped or read as 0; nothing throws.
TEST_F(ListStores, OddRecordsFromTheServerAreReadSafely) {
    m_pets->updateServerData(
        "[null, {}, 3, \"x\", [1], {\"id\":\"2\",\"level\":\"4\"}, {\"id\":5}, {\"id\":6,\"level\":true},"
        " {\"id\":1e12,\"level\":1}]");
    // Numbers sent as strings are converted, a record without a level reads as 0 rather than -1,
    // and true reads as 1.
    EXPECT_EQ(m_pets->getLVById(2), 4);
    EXPECT_EQ(m_pets->getLVById(5), 0);
    EXPECT_EQ(m_pets->getLVById(6), 1);
    // Entries without a usable id must not pass for a record with id 0.
    EXPECT_EQ(m_pets->getLVById(0), -1);
    // A change has to get past the odd entries still in the list and add its own record.
    m_pets->updatePets(3, 1);
    EXPECT_EQ(m_pets->getLVById(3), 1);

    for (const char* text : {"{\"a\":1}", "", "null", "12"}) {
        m_props->updateServerData(text);
        EXPECT_EQ(m_props->getNumById(5002), 0);
        // Each pass adds 1 and expects 1, so the prop added in the pass before must be gone: a
        // reply that is not a list still replaces the old one.
        EXPECT_EQ(m_props->addPropById(5002, 1, "x"), 1);
    }
}

TEST_F(ListStores, AchievementProgressAndTargetComeFromTheServerRows) {
    m_achievements->updateServerData("[{\"id\":3,\"status\":1,\"progress\":40,\"target\":100},{\"id\":4,\"status\":0}]");
    EXPECT_EQ(m_achievements->getStatusById(3), 1);
    EXPECT_EQ(m_achievements->getPrograssById(3), 40);
    EXPECT_EQ(m_achievements->getTargetById(3), 100);
    // Record 4 exists but has no target, which reads as 0; id 5 has no record at all, which gives
    // -1.
    EXPECT_EQ(m_achievements->getTargetById(4), 0);
    EXPECT_EQ(m_achievements->getTargetById(5), -1);
}

}  // namespace
