#pragma once
// Shared set-up of the profile, list-store and catalogue tests: a temporary writable directory
// with its own store, configuration tables put in the store and built, a record of the
// notifications the code posts, and the engine log captured.
#include <gtest/gtest.h>
#include <ftw.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <json/json.h>

#include "Base/ConfigTableName.h"
#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/Log.h"
#include "engine/base/NotificationCenter.h"
#include "engine/base/Ref.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"

namespace profile_test {

inline int removeEntry(const char* path, const struct stat*, int, struct FTW*) { return ::remove(path); }

// The repository's assets folder.
inline std::string assetsDir() {
#ifdef KORVEL_ASSETS_DIR
    return KORVEL_ASSETS_DIR;
#else
    return (std::filesystem::path(__FILE__).parent_path().parent_path().parent_path() / "assets").string();
#endif
}

// The authored tables the local server serves, in the repository beside the tests.
inline std::string shippedTable(const std::string& name) {
    std::filesystem::path dir = std::filesystem::path(assetsDir()) / "tables";
    std::ifstream in(dir / name);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every content manifest in the repository, parsed; a file that does not parse is passed over.
inline std::vector<Json::Value> contentManifests() {
    std::vector<Json::Value> manifests;
    std::filesystem::path dir = std::filesystem::path(assetsDir()) / "manifest";
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".json") continue;
        std::ifstream in(entry.path());
        Json::Value manifest;
        Json::CharReaderBuilder builder;
        std::string errors;
        if (Json::parseFromStream(builder, in, &manifest, &errors)) manifests.push_back(manifest);
    }
    return manifests;
}

// Every picture frame, image, sound and armature package the content manifest declares.
inline std::set<std::string> manifestNames() {
    std::set<std::string> names;
    for (const Json::Value& manifest : contentManifests()) {
        for (const Json::Value& sheet : manifest["sheets"])
            for (const Json::Value& frame : sheet["frames"]) names.insert(frame["name"].asString());
        for (const char* list : {"images", "sounds", "armatures"})
            for (const Json::Value& item : manifest[list]) names.insert(item["name"].asString());
    }
    return names;
}

// A table text from a header line and rows, every cell a JSON string.
inline std::string tableText(const std::vector<std::string>& columns, const std::vector<std::vector<std::string>>& rows) {
    Json::Value table(Json::objectValue);
    for (const std::string& column : columns) table["columns"].append(column);
    table["data"] = Json::Value(Json::arrayValue);
    for (const auto& row : rows) {
        Json::Value cells(Json::arrayValue);
        for (const std::string& cell : row) cells.append(cell);
        table["data"].append(cells);
    }
    return Tools::getInstance()->JsonToString(table);
}

// One posted notification: its name, the record's text and JSON payload (parsed), the object.
struct Posted {
    std::string name;
    std::string text;
    Json::Value json;
    engine::Ref* object = nullptr;
};

// A profile read from the store as a fresh launch would.
inline engine::RefPtr<GameUserData> loadProfile() {
    GameUserData* profile = new GameUserData();
    engine::RefPtr<GameUserData> held(profile);
    profile->release();
    return held;
}

class ProfileFixture : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvel-profile-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        std::filesystem::create_directories(m_dir + "/data");
        engine::FileUtils::getInstance()->setWritablePath(m_dir + "/data");
        engine::FileUtils::getInstance()->setResourceRoot(m_dir + "/res");
        openStore();
        ZelqData* data = ZelqData::getInstance();
        data->setRunType(0);
        data->setChallengeUid(0);
        data->setCurrentStage(0);
        data->setPlayerBoneNum(0);
        data->setPlayerDistance(0.0f);
        data->setIsLoginbyQQ(false);
        data->setTaskId(1);
        clearTables();
        for (const char* name : {"1005", "1008", "1018", "1030", "41011", "41012"}) {
            engine::NotificationCenter::getInstance()->addObserver(
                this,
                [this, name](engine::Ref* object) {
                    Posted posted;
                    posted.name = name;
                    posted.object = object;
                    if (auto* record = dynamic_cast<EventData*>(object)) {
                        posted.text = record->m_text;
                        fromString(record->m_json, posted.json);
                    }
                    m_posted.push_back(posted);
                },
                name);
        }
        engine::setLogSink([this](engine::LogLevel, const std::string&, const std::string& message) {
            m_logs.push_back(message);
        });
    }

    void TearDown() override {
        engine::setLogSink(nullptr);
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        clearTables();
        engine::AutoreleasePool::getInstance()->clear();
        engine::KeyValueStore::destroyInstance();
        engine::FileUtils::destroyInstance();
        ::nftw(m_dir.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }

    void openStore() { engine::KeyValueStore::getInstance()->openAt(m_dir + "/data/store.sqlite"); }
    // A restart: the store closed and opened again on the same file.
    void reopenStore() {
        engine::KeyValueStore::destroyInstance();
        openStore();
    }

    std::string stored(const std::string& key) { return engine::KeyValueStore::getInstance()->getStringForKey(key); }
    Json::Value storedJson(const std::string& key) {
        Json::Value value;
        fromString(stored(key), value);
        return value;
    }
    void store(const std::string& key, const std::string& text) {
        engine::KeyValueStore::getInstance()->setStringForKey(key, text);
        engine::KeyValueStore::getInstance()->flush();
    }

    // Puts a table text in the store and rebuilds the readers.
    void setTable(const std::string& name, const std::string& text) {
        store(name, text);
        ZelqData::getInstance()->m_gameConfigs->initConfig();
    }
    void setShippedTable(const std::string& name) { setTable(name, shippedTable(name)); }
    void clearTables() {
        for (const std::string& name : ConfigTableName::configNames()) engine::KeyValueStore::getInstance()->setStringForKey(name, "");
        ZelqData::getInstance()->m_gameConfigs->initConfig();
    }
    // Rows 0, 1, 2 at exp 0, 100 and 300.
    void setSmallExpTable() {
        setTable("explevel.txt", tableText({"id", "exp"}, {{"0", "0"}, {"1", "100"}, {"2", "300"}}));
    }

    std::vector<Posted> posted(const std::string& name) const {
        std::vector<Posted> found;
        for (const Posted& p : m_posted)
            if (p.name == name) found.push_back(p);
        return found;
    }
    int count(const std::string& name) const { return static_cast<int>(posted(name).size()); }
    bool logged(const std::string& message) const {
        for (const std::string& line : m_logs)
            if (line.find(message) != std::string::npos) return true;
        return false;
    }

    std::string m_dir;
    std::vector<Posted> m_posted;
    std::vector<std::string> m_logs;
};

}  // namespace profile_test
