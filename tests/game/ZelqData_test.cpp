// ZelqData: the state defaults, the store accessors, the clock, the revive price, the age table,
// the text formatter and the language file against the ids the game looks up.
#include <gtest/gtest.h>

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/StoreKey.h"
#include "Base/ZelqData.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Resources.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

// The source tree's root, fixed at build time; the language test scans its Classes folder for text
// ids.
const fs::path kSourceRoot = fs::path(KORVEL_SOURCE_DIR);

using engine::testing::resourcesDir;

// A blackboard straight from construction, for the initial values.
class FreshBoard : public ZelqData {
public:
    // A public constructor lets a test build a separate board. The one from getInstance() is
    // shared and may carry values set by earlier tests.
    FreshBoard() = default;
    ~FreshBoard() override = default;
};

// The board is shared by the whole test program, so values set on it outlast a test. TearDown puts
// back the revive count and the age table, and tests that change other shared state set their own
// starting values.
class ZelqDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvel-zelqdata-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        FileUtils::getInstance()->setWritablePath(m_dir + "/data");
        KeyValueStore::getInstance()->openAt(path());
        data = ZelqData::getInstance();
        // Borrowed from the board, which keeps ownership, so TearDown does not release it.
        user = data->m_userData;
        ASSERT_NE(user, nullptr);
    }
    void TearDown() override {
        data->setPlayerReviveCount(0);
        // The age test expects no table before it loads one, so a table left over here is released
        // and the pointer cleared.
        if (data->m_ageTable) data->m_ageTable->release();
        data->m_ageTable = nullptr;
        // Moves the store off this test's file before the directory is deleted. The store object
        // itself lives on and is opened on a new path by the next SetUp.
        KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        fs::remove_all(m_dir);
    }
    std::string path() const { return m_dir + "/store.sqlite"; }
    // Drops whatever was not flushed: the store is closed without a flush and opened again.
    void reopen() {
        // Going through a second file makes the store let go of the first, so what is read
        // afterwards comes from disk and not from memory.
        KeyValueStore::getInstance()->openAt(m_dir + "/other.sqlite");
        KeyValueStore::getInstance()->openAt(path());
    }

    ZelqData* data = nullptr;
    GameUserData* user = nullptr;
    std::string m_dir;
};

}  // namespace

TEST(ZelqDataFresh, StartsWithTheTableValues) {
    FreshBoard* board = new FreshBoard();
    EXPECT_EQ(board->getPlayerComboNum(), -1);
    EXPECT_EQ(board->getLoginDays(), 3);
    EXPECT_EQ(board->getCatchPetStatus(), 3);
    EXPECT_EQ(board->getLandPetNo(), 1);
    EXPECT_EQ(board->getLoadingIdx(), 1);
    EXPECT_EQ(board->getTaskId(), 1);
    EXPECT_EQ(board->getHomeSelMedId(), 3001);
    EXPECT_EQ(board->getHomeSelPropId(), 5002);
    EXPECT_TRUE(board->getIsLoginbyQQ());
    EXPECT_TRUE(board->getIsneedPlayerEffects());
    // The value is 2 to the power of 31, which a float holds exactly, so a plain equality check
    // works.
    EXPECT_EQ(board->getWaterEndPoint(), 2147483648.0f);
    EXPECT_EQ(board->getScreenZeroPoint(), Vec2(0, 0));
    // Everything else starts at zero, false or empty.
    EXPECT_EQ(board->getPlayerDistance(), 0.0f);
    EXPECT_EQ(board->getPlayerReviveCount(), 0);
    EXPECT_EQ(board->getTiliTime(), 0u);
    EXPECT_FALSE(board->getIsTaskMode());
    EXPECT_FALSE(board->getFreeEgg());
    EXPECT_EQ(board->getCurrentSceneName(), "");
    EXPECT_EQ(board->getopenId(), "");
    EXPECT_EQ(board->m_ageTable, nullptr);
    EXPECT_FALSE(board->m_testMode);
    // An assertion and not an expectation, because the lines below index into the table and would
    // read outside a shorter one. With 61 entries the last index is 60.
    ASSERT_EQ(board->m_expTable.size(), 61u);
    EXPECT_EQ(board->m_expTable.front(), -1);
    EXPECT_EQ(board->m_expTable[29], 36300);
    EXPECT_EQ(board->m_expTable.back(), 494400);
    // Made with new and not handed to another owner, so this release ends the board's life.
    board->release();
}

TEST_F(ZelqDataTest, EveryStoreWriteIsFlushedAtOnce) {
    // These four setters must reach the disk by themselves, since no flush is called before the
    // store is reopened.
    data->setNativeString("k.text", "{\"a\":1}");
    data->setNativeInteger("k.int", -42);
    data->setNativeBool("k.bool", true);
    data->setNativeFolat("k.float", 2.5f);
    KeyValueStore::getInstance()->setIntegerForKey("k.unflushed", 9);  // a plain write, for contrast
    reopen();
    KeyValueStore* store = KeyValueStore::getInstance();
    EXPECT_EQ(store->getStringForKey("k.text"), "{\"a\":1}");
    EXPECT_EQ(data->getNativeInteger("k.int", 0), -42);
    EXPECT_TRUE(data->getNativeBool("k.bool", false));
    EXPECT_FLOAT_EQ(store->getFloatForKey("k.float"), 2.5f);
    // The control case: this key is lost, which proves that reopening really drops unflushed
    // writes and that the values above survived because of their own flush.
    EXPECT_FALSE(store->hasKey("k.unflushed"));
    // A key that is absent gives back the caller's default, shown here with values other than 0
    // and false.
    EXPECT_EQ(data->getNativeInteger("absent", 17), 17);
    EXPECT_TRUE(data->getNativeBool("absent", true));

    // The store holds the profile: only its owner may read it.
    struct stat info {};
    ASSERT_EQ(::stat(store->getFilePath().c_str(), &info), 0);
    // The mask keeps just the permission bits of the mode; 0600 is read and write for the owner
    // and nothing for group and others.
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(ZelqDataTest, TheSelectionsAreReadFromTheStoreOnEveryCall) {
    EXPECT_EQ(data->getCurrentRole(), 0);
    EXPECT_EQ(data->getCurrentPet(), 0);
    // Written past the board's setter, so a getter that answered from a cached member would still
    // say 0.
    KeyValueStore::getInstance()->setIntegerForKey(StoreKey::CURRENT_ROLE_ID, 3);  // another writer
    KeyValueStore::getInstance()->setIntegerForKey(StoreKey::CURRENT_PET_ID, 8);
    EXPECT_EQ(data->getCurrentRole(), 3);
    // Reading the selection also refreshes the public member, so code that uses the member
    // directly sees the value of the last getter call.
    EXPECT_EQ(data->m_currentRole, 3);
    EXPECT_EQ(data->getCurrentPet(), 8);
    EXPECT_EQ(data->getAnimationPreFix(), "nan_");

    data->setCurrentRole(4);
    data->setCurrentPet(2);
    reopen();
    EXPECT_EQ(data->getCurrentRole(), 4);
    EXPECT_EQ(data->getCurrentPet(), 2);

    // The position in this list is the role id: role 3 has "nan_". Ids on either side of the
    // range, such as -1 and 5, give an empty prefix and do not index outside the table.
    const std::vector<std::string> prefixes = {"child_", "old_", "girl_", "nan_", "nv_"};
    for (int role = 0; role < 5; ++role) {
        data->setCurrentRole(role);
        EXPECT_EQ(data->getAnimationPreFix(), prefixes[role]);
    }
    data->setCurrentRole(5);
    EXPECT_EQ(data->getAnimationPreFix(), "");
    data->setCurrentRole(-1);
    EXPECT_EQ(data->getAnimationPreFix(), "");
}

TEST_F(ZelqDataTest, GiftPacksOutsideTheThreeCountAsBought) {
    // Valid pack indexes are 0 to 2. Anything else answers "bought" without regard to the store.
    EXPECT_TRUE(data->getIsBigGiftHave(3));
    EXPECT_TRUE(data->getIsBigGiftHave(-1));
    EXPECT_FALSE(data->getIsBigGiftHave(0));
    // The key is a fixed prefix followed by the pack index. A stored 1 means bought; a stored 0
    // means the same as no entry.
    data->setNativeInteger("BIG_GIFT_KEY0", 1);
    EXPECT_TRUE(data->getIsBigGiftHave(0));
    data->setNativeInteger("BIG_GIFT_KEY2", 0);
    EXPECT_FALSE(data->getIsBigGiftHave(2));
}

TEST_F(ZelqDataTest, PetConfigIndexToleratesWhatIsStored) {
    // Zero is the answer for "not found" as well as for the first entry, so callers cannot tell
    // the two apart by the result.
    EXPECT_EQ(data->getIndexByTrackId(7), 0);
    struct Case {
        const char* stored;
        int id;
        int index;
    };
    // Entries that are not objects are skipped but still counted, so in [1, "x", {"Level":7}] the
    // match has index 2. An object in place of a list, or text that does not parse, gives 0
    // without failing.
    for (const Case& c : std::vector<Case>{{R"([{"Level":3},{"Level":5},{"Level":7}])", 7, 2},
                                           {R"([{"Level":3},{"Level":5}])", 9, 0},
                                           {R"([1, "x", {"Level":7}])", 7, 2},
                                           {R"({"Level":7})", 7, 0},
                                           {"not json", 7, 0}}) {
        SCOPED_TRACE(c.stored);
        KeyValueStore::getInstance()->setStringForKey(StoreKey::ZELQDATA_PETCONFIG_KEY, c.stored);
        EXPECT_EQ(data->getIndexByTrackId(c.id), c.index);
    }
    Json::Value list(Json::arrayValue);
    list.append("plain");
    // append returns a reference to the element now in the list, so the type is set on that
    // element and not on a copy. The plain string before it holds index 0, which puts the match at
    // 1.
    list.append(Json::Value(Json::objectValue))["type"] = "b";
    EXPECT_EQ(data->getIndexByTypeName(list, "b"), 1);
    EXPECT_EQ(data->getIndexByTypeName(list, "c"), 0);
    EXPECT_EQ(data->getIndexByTypeName(Json::Value("x"), "b"), 0);
}

TEST_F(ZelqDataTest, TheClockTicksOnceEverySixtyCalls) {
    // The call counter is static and may stand anywhere after other tests; without this reset the
    // sixtieth call would not be the one that ticks.
    ZelqData::m_time = 0;
    user->m_rankCountdown = 10;
    user->m_serverSeconds = 1000;
    for (int i = 0; i < 59; ++i) data->sysUpdate();
    EXPECT_EQ(user->m_rankCountdown, 10);
    EXPECT_EQ(user->m_serverSeconds, 1000);
    // The sixtieth call lowers the rank countdown by one, raises the server time by one and sets
    // the counter back to zero. The 120 calls further down therefore make two more ticks: 9 to 7
    // and 1001 to 1003.
    data->sysUpdate();
    EXPECT_EQ(user->m_rankCountdown, 9);
    EXPECT_EQ(user->m_serverSeconds, 1001);
    EXPECT_EQ(ZelqData::m_time, 0);
    for (int i = 0; i < 120; ++i) data->sysUpdate();
    EXPECT_EQ(user->m_rankCountdown, 7);
    EXPECT_EQ(user->m_serverSeconds, 1003);

    // A server time clamped to the int range (a reply far in the future) stays at the limit.
    user->m_serverSeconds = INT_MAX;
    for (int i = 0; i < 60; ++i) data->sysUpdate();
    EXPECT_EQ(user->m_serverSeconds, INT_MAX);
}

TEST_F(ZelqDataTest, RevivePriceRisesByOneAndStopsAtFifty) {
    struct Case {
        int revives;
        int price;
    };
    // The price is 20 plus the number of revives, at most 50: 29 revives give 49, 30 give 50, and
    // from there it stays.
    for (const Case& c : std::vector<Case>{{0, 20}, {1, 21}, {29, 49}, {30, 50}, {31, 50}, {1000, 50}}) {
        data->setPlayerReviveCount(c.revives);
        EXPECT_EQ(data->getCurReviveDiamondNum(), c.price) << c.revives;
    }

    // One revive makes the price 21. A balance of 20 falls one short and exactly 21 is enough; a
    // negative balance must fail too and not pass through an unsigned comparison.
    data->setPlayerReviveCount(1);
    for (int diamonds : {-5, 0, 20}) {
        user->m_diamond = diamonds;
        EXPECT_FALSE(data->checkIfDiamondEnough()) << diamonds;
    }
    user->m_diamond = 21;
    EXPECT_TRUE(data->checkIfDiamondEnough());
    user->m_diamond = 30;
    // Takes the current price off the balance, 30 - 21 = 9. The revive count stays as it was, so
    // the price does not rise until the count is raised elsewhere.
    data->manageRevive();
    EXPECT_EQ(user->m_diamond, 9);
    EXPECT_EQ(data->getPlayerReviveCount(), 1);  // the hero counts revives, not the charge
}

TEST_F(ZelqDataTest, InitTaskDataClearsTheRunCountersOnly) {
    // Each value is set to something other than its cleared state, so a field that the reset
    // forgets shows up below.
    data->setPlayerDistance(120);
    data->setIsTaskComplete(true);
    data->setPlayerCoin(5);
    data->setPlayerBigCoin(2);
    data->setPropShieldNum(1);
    data->setPropDevilNum(4);
    data->setPlayerHintVilliagerNum(3);
    data->setPlayerRideTiaodan(6);
    data->setPlayerScore(77);
    data->setWaterTimes(2);
    data->initTaskData();
    EXPECT_EQ(data->getPlayerDistance(), 0.0f);
    EXPECT_FALSE(data->getIsTaskComplete());
    EXPECT_EQ(data->getPlayerCoin(), 0.0f);
    EXPECT_EQ(data->getPlayerBigCoin(), 0.0f);
    EXPECT_EQ(data->getPropShieldNum(), 0);
    EXPECT_EQ(data->getPropDevilNum(), 0);
    EXPECT_EQ(data->getPlayerHintVilliagerNum(), 0);
    EXPECT_EQ(data->getPlayerRideTiaodan(), 0);
    // Score and water times are not part of the reset and must keep their values.
    EXPECT_EQ(data->getPlayerScore(), 77.0f);
    EXPECT_EQ(data->getWaterTimes(), 2);
}

TEST_F(ZelqDataTest, AgeInfoComesFromTheStoredLevelTable) {
    // With no table loaded the bonus is 0, so callers need no check of their own.
    EXPECT_EQ(data->getPlayerAgeInfo("scorePlusPer"), 0);
    // The table is kept as text in the store: a list of column names, then rows whose cells are
    // strings, even for numbers. It has to be stored before initAgeTableFromServer, which reads it
    // from there.
    data->setNativeString("explevel.txt", R"({"columns": ["id", "exp", "scorePlusPer", "moneyPlusPer"],
        "data": [["0", "0", "0", "0"], ["1", "400", "40", "50"], ["2", "800", "80", "100"]]})");
    data->initAgeTableFromServer();
    // The user's age picks the row by its id, and the argument picks the column: age 2 with
    // "scorePlusPer" gives 80. An age without a row, such as 9, gives 0.
    user->m_age = 2;
    EXPECT_EQ(data->getPlayerAgeInfo("scorePlusPer"), 80);
    EXPECT_EQ(data->getPlayerAgeInfo("moneyPlusPer"), 100);
    user->m_age = 9;
    EXPECT_EQ(data->getPlayerAgeInfo("scorePlusPer"), 0);

    // A table that is gone leaves none; the one held before is let go.
    data->setNativeString("explevel.txt", "");
    data->initAgeTableFromServer();
    EXPECT_EQ(data->m_ageTable, nullptr);
    user->m_age = 2;
    EXPECT_EQ(data->getPlayerAgeInfo("scorePlusPer"), 0);
}

TEST_F(ZelqDataTest, LevelByExpFollowsTheBuiltInTable) {
    // The second argument is an output. It starts at -1, a value that the checks below would not
    // accept, so they show that the call filled it in.
    float percent = -1;
    EXPECT_EQ(data->getLevelByExp(-5, percent), 0);
    // An exact threshold still belongs to the level it completes: 400 is level 1 at 100 percent,
    // while 600 is already level 2, at 50 percent.
    EXPECT_EQ(data->getLevelByExp(400, percent), 1);
    EXPECT_FLOAT_EQ(percent, 100.0f);
    EXPECT_EQ(data->getLevelByExp(600, percent), 2);
    EXPECT_FLOAT_EQ(percent, 50.0f);
    // One more than the table's last entry, 494400, matches no level, and the result is then 1.
    EXPECT_EQ(data->getLevelByExp(494401, percent), 1);
}

TEST(ZelqDataFormat, FillsOnlyTheDirectivesItHasArgumentsFor) {
    struct Case {
        const char* format;
        std::vector<std::string> texts;  // "#n" makes a number argument n
        const char* out;
    };
    // Unsupported directives are copied as they are and use up no argument, so in "%n%x%f%p %s"
    // the "a" goes to %s. Width, zero padding and the minus flag work as in printf: "%5d" with -42
    // gives two leading spaces, and the sign counts towards the width, so "%03d" with -7 gives
    // -07.
    const std::vector<Case> cases = {
        {"跑到%s米", {"600"}, "跑到600米"},
        {"%s and %s", {"x"}, "x and %s"},          // more directives than arguments
        {"%s", {}, "%s"},
        {"%d/%d", {"#3", "#10"}, "3/10"},
        {"%d%%", {"#5"}, "5%"},
        {"%d天%02d:%02d:%02d", {"#1", "#2", "#3", "#4"}, "1天02:03:04"},
        {"%5d|%-4s|", {"#-42", "ab"}, "  -42|ab  |"},
        {"%03d", {"#-7"}, "-07"},
        {"%n%x%f%p %s", {"a"}, "%n%x%f%p a"},     // never filled, never read past
        {"%ld and %lld", {"#7", "#8"}, "7 and 8"},
        {"%d", {"text"}, "text"},                  // a text where a number was meant stays text
        {"%s", {"#12"}, "12"},
        {"tail %", {"x"}, "tail %"},
        {"no directives", {"x", "y"}, "no directives"},
        {"%+d", {"#3"}, "+3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        std::vector<ZelqData::TextArg> args;
        for (const std::string& t : c.texts)
            if (!t.empty() && t[0] == '#') args.emplace_back(std::stoi(t.substr(1)));
            else args.emplace_back(t);
        std::string out;
        // The arguments are passed as a braced list, whose length is fixed at compile time, so
        // each count needs a call of its own. The default branch reads four; a new case with three
        // arguments needs its own branch, or args[3] would be outside the vector.
        switch (args.size()) {
            case 0: out = ZelqData::formatText(c.format, {}); break;
            case 1: out = ZelqData::formatText(c.format, {args[0]}); break;
            case 2: out = ZelqData::formatText(c.format, {args[0], args[1]}); break;
            default: out = ZelqData::formatText(c.format, {args[0], args[1], args[2], args[3]}); break;
        }
        EXPECT_EQ(out, c.out);
    }
    // A cut never splits a character.
    EXPECT_EQ(ZelqData::formatText("金币%s", {"x"}, 4), "金");
    // The limit is in bytes, and each of these characters takes three in UTF-8. Seven bytes hold
    // both and the x, six hold just the two. With four, the byte left after the first character
    // cannot hold the second, so it stays unused.
    EXPECT_EQ(ZelqData::formatText("金币%s", {"x"}, 7), "金币x");
    EXPECT_EQ(ZelqData::formatText("金币%s", {"x"}, 6), "金币");
}

TEST_F(ZelqDataTest, TextLookupsNeverFail) {
    // The language is shared through the board, so it is copied here and put back at the end of
    // the test.
    ZelqUserData saved = data->m_language;
    data->m_language = ZelqUserData();
    EXPECT_EQ(data->getLanguageText("payok"), "");
    // A reference, not a copy, so the entries added below land in the board's own language data.
    Json::Value& dictionary = data->m_language;
    dictionary["n"] = 5;
    dictionary["t"] = "text %s";
    // A number is not turned into text: an entry that is not a string reads the same as a missing
    // one.
    EXPECT_EQ(data->getLanguageText("n"), "");
    EXPECT_EQ(data->getLanguageText("missing"), "");
    EXPECT_EQ(data->formatLanguageText("t", {7}), "text 7");
    EXPECT_EQ(data->formatLanguageText("missing", {7}), "");
    data->m_language = saved;
}

TEST_F(ZelqDataTest, DataFilesThatAreMissingOrNotObjectsLeaveNull) {
    // The resource root is a setting shared by the whole program, so the old one is kept and
    // restored after the loop.
    const std::string root = FileUtils::getInstance()->getResourceRoot();
    FileUtils::getInstance()->setResourceRoot(m_dir + "/res");
    fs::create_directories(m_dir + "/res");
    struct Case {
        const char* text;
        bool read;
    };
    // A null text stands for "no file". Valid JSON is not enough: a list or a bare string is
    // refused as well, and just the object in the last case loads.
    for (const Case& c : std::vector<Case>{{nullptr, false}, {"", false}, {"{ \"a\": ", false},
                                           {"[1, 2]", false}, {"\"text\"", false}, {"{\"a\": \"b\"}", true}}) {
        SCOPED_TRACE(c.text ? c.text : "(no file)");
        // Removes what the previous case wrote; remove does not mind when there is no file.
        fs::remove(m_dir + "/res/f.txt");
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before init reads the file.
        if (c.text) std::ofstream(m_dir + "/res/f.txt") << c.text;
        ZelqUserData value;
        EXPECT_EQ(value.init("f.txt"), c.read);
        EXPECT_EQ(value.isObject(), c.read);
        // After a failed load the value must be null and not the list or string that was parsed,
        // so that later lookups find nothing.
        EXPECT_EQ(value.isNull(), !c.read);
    }
    FileUtils::getInstance()->setResourceRoot(root);
}

// The ids the game's code looks up by name, and the families it builds from a prefix, are all in
// the language file; texts used as formats hold exactly the directives their callers pass, and
// no other text holds one.
TEST_F(ZelqDataTest, TheLanguageFileHoldsEveryIdTheGameLooksUp) {
    const std::string root = FileUtils::getInstance()->getResourceRoot();
    FileUtils::getInstance()->setResourceRoot(resourcesDir());
    ZelqUserData language;
    ASSERT_TRUE(language.init("language/language.txt")) << "generated Resources missing under " << resourcesDir();
    FileUtils::getInstance()->setResourceRoot(root);

    // The directives of a text, in order (%% is a percent sign, not a directive).
    auto directives = [](const std::string& text) {
        std::string out;
        for (size_t i = 0; i < text.size(); ++i) {
            if (text[i] != '%') continue;
            size_t j = i + 1;
            while (j < text.size() && std::strchr("-+ 0123456789lh", text[j])) ++j;
            // A percent sign with nothing but flags or digits up to the end of the text is no
            // directive.
            if (j >= text.size()) break;
            if (text[j] != '%') out += text[j];
            // Continues behind the directive. For "%%" this steps over the second sign, which
            // would otherwise be taken as the start of a new one.
            i = j;
        }
        return out;
    };

    // Maps an id to the conversion letters of its text, in order, with width and padding ignored:
    // "%02d" counts as "d". Order matters, so "ds" means a number first and then a text.
    std::map<std::string, std::string> formats = {
        {"mingcheng", "s"}, {"chuxian", "s"}, {"jineng", "s"}, {"friendDelete", "s"}, {"jieshu", "dd"},
        {"age_sui", "d"}, {"level_up_msg", "ddd"}, {"unLock_msg", "ds"}, {"rank_time_fomat", "dddd"},
        {"reward_get_sucess", "d"}, {"tilirefillprice", "d"},
    };
    std::set<std::string> ids;
    // These ids are put together from a prefix and a number when the game runs, so the source scan
    // below cannot find them and they are listed by hand. When a family grows, its range here has
    // to grow with it.
    for (int type = 1; type <= 28; ++type) formats["taskdetail_" + std::to_string(type)] = "s";
    for (int tech : {5002, 5005, 5007, 5008, 5010}) formats["propdetail_" + std::to_string(tech)] = "s";
    for (int i = 0; i <= 18; ++i) ids.insert("test_gen_" + std::to_string(i));
    for (int i = 0; i <= 3; ++i) ids.insert("test_btn" + std::to_string(i));
    for (int pet = 1; pet <= 10; ++pet) ids.insert("suipian" + std::to_string(pet));
    for (const char* step : {"0", "1", "2", "2_2", "4", "5", "6", "7", "8"}) ids.insert(std::string("tutor_msg_") + step);
    for (const char* id : {"test_box_on", "test_box_off", "guanyu_us", "guanyu_us_1", "guanyu_us_2", "guanyu_us_3",
                           "scene_senglin", "scene_nanshan", "scene_fukong", "age_boy", "age_man", "age_oldman"})
        ids.insert(id);

    // Ids named literally in the game's sources: the first argument of a lookup, and any text
    // passed to a payment box (its key). A text followed by '+' is the prefix of a family above.
    auto literalsIn = [](const std::string& source, std::set<std::string>& out) {
        // Looks past white space behind the closing quote for a plus sign. In "taskdetail_" + id
        // the literal is just the start of an id, and looking it up as a whole would report a
        // missing text.
        auto isPrefix = [&source](size_t closingQuote) {
            size_t i = closingQuote + 1;
            while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i]))) ++i;
            return i < source.size() && source[i] == '+';
        };
        for (const char* marker : {"getLanguageText(", "formatLanguageText(", "m_language["}) {
            for (size_t at = source.find(marker); at != std::string::npos; at = source.find(marker, at + 1)) {
                size_t i = at + std::string(marker).size();
                while (i < source.size() && std::isspace(static_cast<unsigned char>(source[i]))) ++i;
                // A call whose first argument is a variable, or a declaration of the function, has
                // no literal here and is passed over.
                if (i >= source.size() || source[i] != '"') continue;
                const size_t end = source.find('"', i + 1);
                if (end != std::string::npos && end > i + 1 && !isPrefix(end))
                    out.insert(source.substr(i + 1, end - i - 1));
            }
        }
        for (size_t at = source.find("showPaySecondCon"); at != std::string::npos;
             at = source.find("showPaySecondCon", at + 1)) {
            // The statement's semicolon bounds the search, so literals in the code that follows
            // are not mistaken for arguments of the payment box.
            const size_t stop = source.find(';', at);
            for (size_t q = source.find('"', at); q != std::string::npos && q < stop; q = source.find('"', q + 1)) {
                const size_t end = source.find('"', q + 1);
                if (end == std::string::npos || end > stop) break;
                if (end > q + 1 && !isPrefix(end)) out.insert(source.substr(q + 1, end - q - 1));
                // Moves to the closing quote so that the loop's next search starts behind it.
                // Otherwise the text between two literals would be read as a literal.
                q = end;
            }
        }
    };
    int files = 0;
    for (const auto& entry : fs::recursive_directory_iterator(kSourceRoot / "Classes")) {
        const std::string ext = entry.path().extension();
        if (ext != ".cpp" && ext != ".h") continue;
        ++files;
        std::ifstream in(entry.path());
        std::stringstream text;
        // The file is read as a whole and not by line, because a call and its first argument may
        // stand on different lines; the scan skips line breaks as white space.
        text << in.rdbuf();
        literalsIn(text.str(), ids);
    }
    // Without this check a scan that found no sources would pass while testing almost nothing.
    ASSERT_GT(files, 0) << "no sources under " << kSourceRoot;
    ids.insert("erciqueren");  // the payment boxes' default
    ids.insert("payok");
    ids.insert("nodiamod");

    // The texts used as formats must exist as well, so their ids join the set. Being a set, it
    // checks an id once however often the sources name it.
    for (const auto& [id, expected] : formats) ids.insert(id);
    for (const std::string& id : ids) {
        SCOPED_TRACE(id);
        // The const view matters: on a Json::Value that is not const, operator[] adds a null
        // member for a missing key, which would change the very data under test.
        const Json::Value& text = static_cast<const Json::Value&>(language)[id];
        ASSERT_TRUE(text.isString()) << "missing from language.txt";
        EXPECT_FALSE(text.asString().empty());
    }
    // Now the other way round, from the file to the table. A text that is not listed as a format
    // must hold no directive, so a stray %d is caught even when no code looks that id up.
    for (const std::string& id : language.getMemberNames()) {
        SCOPED_TRACE(id);
        ASSERT_TRUE(language[id].isString());
        auto format = formats.find(id);
        EXPECT_EQ(directives(language[id].asString()), format == formats.end() ? "" : format->second);
    }
}
