// StoreKey: the keys made of a prefix and a number, and the records of a first launch and of a
// new player.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// Gives each test its own store file in a new temporary directory, so records from one test cannot
// reach the next. FileUtils, KeyValueStore and ZelqData are shared singletons, which is why SetUp
// points the first two at that directory before ZelqData is asked for.
class StoreKeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp replaces the six X characters in place, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/korvel-storekey-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        FileUtils::getInstance()->setWritablePath(m_dir + "/data");
        KeyValueStore::getInstance()->openAt(path());
        ZelqData::getInstance();  // the blackboard (and its profile) exist before the writes
    }
    void TearDown() override {
        // Moves the shared store off this test's file before the directory is removed.
        KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        fs::remove_all(m_dir);
    }
    std::string path() const { return m_dir + "/store.sqlite"; }
    // Drops whatever was not flushed: the store is closed without a flush and opened again.
    void reopen() {
        KeyValueStore::getInstance()->openAt(m_dir + "/other.sqlite");
        KeyValueStore::getInstance()->openAt(path());
    }
    Json::Value stored(const std::string& key) {
        return Tools::getInstance()->stringToJson(KeyValueStore::getInstance()->getStringForKey(key));
    }
    std::string m_dir;
};

}  // namespace

TEST(StoreKeyNames, NumberedKeysAndTheAvatarIndex) {
    EXPECT_EQ(StoreKey::role(1), "role1");
    EXPECT_EQ(StoreKey::task(0), "task0");
    EXPECT_EQ(StoreKey::task(40), "task40");
    EXPECT_EQ(StoreKey::pet(3), "pet3");
    EXPECT_EQ(StoreKey::bigGift(0), "BIG_GIFT_KEY0");
    EXPECT_EQ(StoreKey::bigGift(2), "BIG_GIFT_KEY2");
    // Three big gifts exist, 0 to 2. A number outside them gives an empty key, so callers have to
    // check the range themselves.
    EXPECT_EQ(StoreKey::bigGift(3), "");
    EXPECT_EQ(StoreKey::bigGift(-1), "");
    // The colon, slashes, dots and ampersand are dropped while the equals sign stays.
    EXPECT_EQ(StoreKey::avatarCache("http://q.qlogo.cn/a/b&s=40"), "httpqqlogocnabs=40");
}

TEST_F(StoreKeyTest, AFirstLaunchWritesTheSmallRecordsThatAreMissingAndFlushes) {
    KeyValueStore* store = KeyValueStore::getInstance();
    // These two records are already present and differ from the defaults, so they show that
    // existing ones are left alone, even when the text is not JSON.
    store->setStringForKey(StoreKey::GUIDE_RECORD_NEW, "{\"sky\":2,\"water\":1,\"qte\":0,\"task\":1}\n");
    store->setStringForKey(StoreKey::COLLECTS, "not json");  // its owner decides what to make of it
    store->flush();
    for (const char* key : {StoreKey::LOCK_CONFIG, StoreKey::FRIEND_JINGJI_TIMES}) store->deleteValueForKey(key);
    store->flush();

    StoreKey::writeFirstLaunchRecords();
    // Reopening without a flush drops pending writes, so the checks below pass only if
    // writeFirstLaunchRecords flushed by itself.
    reopen();
    EXPECT_EQ(stored(StoreKey::LOCK_CONFIG), StoreKey::defaultLockConfig());
    EXPECT_EQ(stored(StoreKey::FRIEND_JINGJI_TIMES), StoreKey::defaultFriendJingjiTimes());
    EXPECT_EQ(stored(StoreKey::GUIDE_RECORD_NEW)["sky"].asInt(), 2);
    EXPECT_EQ(store->getStringForKey(StoreKey::COLLECTS), "not json");

    // The checks above compare with the default functions themselves, so the literals here pin
    // down what those functions return.
    Tools* tools = Tools::getInstance();
    EXPECT_EQ(StoreKey::defaultLockConfig(), tools->stringToJson("{\"lock2\":true,\"lock3\":true}"));
    EXPECT_EQ(StoreKey::defaultFriendJingjiTimes(), tools->stringToJson("[0,0,0]"));
    EXPECT_EQ(StoreKey::defaultGuideRecord(), tools->stringToJson("{\"sky\":0,\"water\":0,\"qte\":0,\"task\":1}"));
    EXPECT_TRUE(StoreKey::defaultCollects().isNull());
}

TEST_F(StoreKeyTest, ANewPlayerGetsTasksRolesGiftsAndSelectionsKeepingOtherMembers) {
    KeyValueStore* store = KeyValueStore::getInstance();
    // Every value planted here differs from what a new player should have. The extra member best
    // must survive while state and star are reset, and the array under role2 cannot be merged and
    // has to give way to an object.
    store->setStringForKey("task5", "{\"state\":1,\"star\":3,\"best\":900}");
    store->setStringForKey("role2", "[1, 2]");  // not a record: replaced by one
    store->setIntegerForKey(StoreKey::BIG_GIFT_KEY1, 1);
    store->setIntegerForKey(StoreKey::CURRENT_PET_ID, 7);
    store->flush();

    StoreKey::writeNewPlayerRecords();
    reopen();

    for (int i = 0; i <= 40; ++i) {
        SCOPED_TRACE(i);
        const Json::Value task = stored(StoreKey::task(i));
        // Task 0 starts at state 1, task 1 at 0 and the rest at -1. Task 5 was planted with 1 and
        // so has to fall back to -1. The last task is 40, so task41 must not appear.
        EXPECT_EQ(task["state"].asInt(), i == 0 ? 1 : (i == 1 ? 0 : -1));
        EXPECT_EQ(task["star"].asInt(), 0);
    }
    EXPECT_EQ(stored("task5")["best"].asInt(), 900);
    EXPECT_FALSE(store->hasKey("task41"));
    for (int id = 1; id <= 5; ++id) {
        SCOPED_TRACE(id);
        const Json::Value role = stored(StoreKey::role(id));
        EXPECT_EQ(role["id"].asInt(), id);
        // Role 1 is the one a new player owns; the others get a record too, with both levels at 0.
        EXPECT_EQ(role["isHave"].asBool(), id == 1);
        EXPECT_EQ(role["lifeLvl"].asInt(), 0);
        EXPECT_EQ(role["skillLvl"].asInt(), 0);
    }
    for (const char* key : {StoreKey::NEW_GIFT_KEY, StoreKey::BIG_GIFT_KEY0, StoreKey::BIG_GIFT_KEY1,
                            StoreKey::BIG_GIFT_KEY2, StoreKey::CURRENT_ROLE_ID}) {
        EXPECT_TRUE(store->hasKey(key)) << key;
        // The fallback of -5 tells a stored 0 from a missing value, which a fallback of 0 would
        // hide.
        EXPECT_EQ(store->getIntegerForKey(key, -5), 0) << key;
    }
    // The pet selection starts at 1, unlike the role selection above, which starts at 0.
    EXPECT_EQ(store->getIntegerForKey(StoreKey::CURRENT_PET_ID), 1);
}
