// Text nested past the reader's limit, in every reader of stored or outside JSON: refused,
// logged under the name of what failed, and the game goes on.
#include "ProfileTestSupport.h"

#include "Base/GameHttps.h"
#include "Base/GamePropsData.h"
#include "Base/JsonReader.h"
#include "Base/StoreKey.h"
#include "Base/ZelqUserData.h"
#include "run/ElementGenerator.h"

namespace {

using profile_test::ProfileFixture;

// The brackets are never closed, so a parser without a depth limit would fail on this text too. A
// failed read alone therefore proves little, and the tests also look for the log line about
// nesting.
const std::string kDeep = std::string(100000, '[');

class DeepJsonTest : public ProfileFixture {
protected:
    // An output stream does not create folders, so those in `name` are made first.
    void writeResource(const std::string& name, const std::string& text) {
        const std::string path = m_dir + "/res/" + name;
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << text;
    }
    ::testing::AssertionResult refusedAs(const std::string& name) {
        // Both parts must be in the same line. The tests do not clear the log between checks, so
        // each check needs a name of its own.
        for (const std::string& line : m_logs)
            if (line.find(name) != std::string::npos && line.find("nested deeper than") != std::string::npos)
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "no log line names " << name;
    }
};

TEST_F(DeepJsonTest, TablesStoredRecordsAndListsAreRefusedByName) {
    EXPECT_EQ(JsonReader::createWithString("{\"data\":" + kDeep, "role.txt"), nullptr);
    EXPECT_TRUE(refusedAs("role.txt"));

    store(StoreKey::USER, "{\"uid\":" + kDeep);
    EXPECT_TRUE(profile_test::loadProfile()->m_isNewUser);
    EXPECT_TRUE(refusedAs(StoreKey::USER));

    // With a readable user record beside a refused prop record, the uid still loads and the props
    // come out as zero: one bad record does not cost the player the other.
    store(StoreKey::USER, "{\"uid\":\"13\"}");
    store(StoreKey::PROP, kDeep);
    engine::RefPtr<GameUserData> profile = profile_test::loadProfile();
    EXPECT_EQ(profile->m_uid, "13");
    EXPECT_TRUE(refusedAs(StoreKey::PROP));
    EXPECT_EQ(profile->m_props->getNumById(5002), 0);

    EXPECT_TRUE(Tools::getInstance()->stringToJson(kDeep, "the server's reply").isNull());
    EXPECT_TRUE(refusedAs("the server's reply"));
}

TEST_F(DeepJsonTest, TheLanguageFileAndMapFilesAreRefusedByName) {
    writeResource("language/deep.txt", "{\"a\":" + kDeep);
    ZelqUserData language;
    EXPECT_FALSE(language.init("language/deep.txt"));
    EXPECT_TRUE(refusedAs("language/deep.txt"));

    // The width before the nested part is readable, yet no seat may come from a file that is
    // refused as a whole.
    writeResource("mapGround/deep.txt", "{\"mapw\": 640, \"data\": " + kDeep);
    ElementGenerator generator;
    generator.getElementPostion("mapGround/deep.txt");
    EXPECT_TRUE(generator.m_seats.empty());
    EXPECT_TRUE(refusedAs("mapGround/deep.txt"));
}

}  // namespace
