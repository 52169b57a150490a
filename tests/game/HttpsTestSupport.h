#pragma once
// Shared set-up of the server-client tests: a headless director with a running scene made
// current for the dialogs and tips, a temporary writable directory and store, the generated
// Resources with the common sheets, a fresh profile, and a recorder of the notifications the
// client posts. The client's base address points nowhere (a scheme the HTTP client refuses) until
// a test gives it a server.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "Base/BaseDialog.h"
#include "Base/Button.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameHttps.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqLoad.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/NotificationCenter.h"
#include "engine/network/HttpClient.h"
#include "engine/network/HttpRequest.h"
#include "engine/network/HttpResponse.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/KeyValueStore.h"
#include "engine/testing/Harness.h"
#include "engine/testing/Resources.h"

namespace https_test {

// A base address whose scheme the HTTP client answers, in order, with a failed transfer.
constexpr const char* kOffline = "offline://korvel-test";

using engine::testing::resourcesDir;

// One notification as it was posted.
struct Heard {
    std::string name;
    bool hasObject = false;
    engine::Ref* object = nullptr;  // only to compare, never to use: it may be gone
    int param1 = -1;
    int param2 = -1;
    std::string text;
    std::string json;
};

// Listens to the given names on the notification centre of the time.
class Recorder {
public:
    explicit Recorder(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            engine::NotificationCenter::getInstance()->addObserver(
                this,
                [this, name](engine::Ref* object) {
                    Heard heard;
                    heard.name = name;
                    heard.hasObject = object != nullptr;
                    heard.object = object;
                    if (auto* data = dynamic_cast<EventData*>(object)) {
                        heard.param1 = data->m_param1;
                        heard.param2 = data->m_param2;
                        heard.text = data->m_text;
                        heard.json = data->m_json;
                    }
                    m_heard.push_back(heard);
                },
                name);
        }
    }
    ~Recorder() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

    std::vector<Heard> of(const std::string& name) const {
        std::vector<Heard> out;
        for (const Heard& heard : m_heard)
            if (heard.name == name) out.push_back(heard);
        return out;
    }
    size_t count(const std::string& name) const { return of(name).size(); }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const Heard& heard : m_heard) out.push_back(heard.name);
        return out;
    }
    void clear() { m_heard.clear(); }

private:
    std::vector<Heard> m_heard;
};

// What a dialog id was opened with.
struct Opened {
    int dialogId = -1;
    int param1 = -1;
    int showType = -1;
    engine::Node* parent = nullptr;
    std::string json;
};

// Stands for a dialog that is somebody else's (or that the test wants to watch): it records the
// record and shows itself like any dialog.
class ProbeDialog : public BaseDialog {
public:
    static ProbeDialog* make(std::vector<Opened>* log) {
        ProbeDialog* dialog = engine::createWithInit<ProbeDialog>();
        dialog->m_log = log;
        return dialog;
    }
    void show(EventData* data) override {
        if (data && m_log)
            m_log->push_back({data->m_dialogId, data->m_param1, data->m_showType, data->m_parent, data->m_json});
        BaseDialog::show(data);
    }
    std::vector<Opened>* m_log = nullptr;
};

// Every answer name the client posts, and the names it posts for the start-up.
inline const std::vector<std::string>& answerNames() {
    static const std::vector<std::string> names = {
        "1002", "1003", "1005", "1007", "1009", "1011", "1012", "1021", "1023", "1025", "1028", "1029", "1030",
        "1031", "1037", "1040", "REFRESH_FRIEND_LIST", "REFRESH_CHALLENGE_LIST", "41010"};
    return names;
}

inline Json::Value parse(const std::string& text) {
    Json::Value value;
    fromString(text, value);
    return value;
}

class ClientEnv : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/korvel-https-XXXXXX";
        const char* made = ::mkdtemp(pattern);
        ASSERT_NE(made, nullptr);
        m_dir = made;
        engine::FileUtils* files = engine::FileUtils::getInstance();
        m_oldRoot = files->getResourceRoot();
        files->setResourceRoot(resourcesDir());
        files->setWritablePath(m_dir + "/data");
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/store.sqlite");
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
        m_harness = std::make_unique<engine::testing::Harness>();
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        ASSERT_TRUE(frames->addSpriteFramesWithFile("ui/common/common.plist"))
            << "the generated Resources are missing under " << resourcesDir();
        frames->addSpriteFramesWithFile("ui/wenzi/wenzi.plist");
        ZelqData::getInstance();
        freshProfile();
        m_scene = engine::Scene::create();
        SceneManager::getInstance()->m_curScene = m_scene;
        m_harness->runScene(m_scene);
        m_recorder = std::make_unique<Recorder>(answerNames());
        GameHttps::getInstance()->m_baseUrl = kOffline;
    }

    void TearDown() override {
        // Nothing of this test may call back into the next one.
        engine::HttpClient::destroyInstance();
        ZelqLoad::getInstance()->hide();
        m_recorder.reset();
        SceneManager::destoryInstance();
        DialogManager::destoryInstance();
        m_harness.reset();
        engine::AudioEngine::getInstance()->setBackend(std::make_unique<engine::RecordingAudioBackend>());
        engine::KeyValueStore::getInstance()->openAt(m_dir + "/closed.sqlite");
        engine::FileUtils::getInstance()->setResourceRoot(m_oldRoot);
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }

    // A profile loaded anew from the store, as at a launch; it observes the centre of the time.
    GameUserData* freshProfile() {
        ZelqData* board = ZelqData::getInstance();
        if (board->m_userData) board->m_userData->release();
        board->m_userData = new GameUserData();
        return board->m_userData;
    }
    GameUserData* user() { return ZelqData::getInstance()->m_userData; }
    GameHttps* https() { return GameHttps::getInstance(); }
    engine::testing::Harness& harness() { return *m_harness; }

    // Opens a dialog by id on the test's scene, as the screens do; null when no dialog of type T opened.
    template <typename T>
    T* openDialog(int id, int param1 = -1) {
        EventData* data = EventData::create();
        data->m_dialogId = id;
        data->m_param1 = param1;
        data->m_parent = m_scene;
        return dynamic_cast<T*>(DialogManager::getInstance()->createDialog(data));
    }
    // Posts a request notification as the game's screens do.
    void post(const std::string& name, engine::Ref* object) { https()->postNotification(name, object); }
    static EventData* param(int p1) {
        EventData* data = EventData::create();
        data->m_param1 = p1;
        return data;
    }
    static EventData* text(const std::string& t) {
        EventData* data = EventData::create();
        data->m_text = t;
        return data;
    }
    static EventData* json(const std::string& text, const std::string& kind = "") {
        EventData* data = EventData::create();
        data->m_json = text;
        data->m_text = kind;
        return data;
    }

    // Hands a reply straight to a reply handler, as the HTTP client would on the render thread.
    void deliver(void (GameHttps::*handler)(engine::HttpClient*, engine::HttpResponse*), const std::string& body,
                 bool succeed = true, const std::string& tag = "") {
        engine::HttpRequest* request = engine::HttpRequest::create();
        request->setTag(tag);
        auto* response = new engine::HttpResponse(request);
        response->setSucceed(succeed);
        response->setResponseCode(succeed ? 200 : 0);
        response->getResponseData()->assign(body.begin(), body.end());
        (https()->*handler)(nullptr, response);
        response->release();
    }

    // Steps frames until `done` holds or `seconds` of real time have passed.
    bool pump(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            harness().step();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }

    // The message boxes on the scene, in the order shown.
    std::vector<CommonDialog*> boxes() const {
        std::vector<CommonDialog*> out;
        for (engine::Node* child : m_scene->getChildren())
            if (auto* box = dynamic_cast<CommonDialog*>(child)) out.push_back(box);
        return out;
    }
    static std::string boxText(CommonDialog* box) {
        return box->m_contentLabel ? box->m_contentLabel->getString() : std::string();
    }
    // The data-failure box's error line; "<none>" when the box has no such line.
    static std::string errorText(CommonDialog* box) {
        auto* label = dynamic_cast<engine::Label*>(box->m_box->getChildByTag(GameHttps::FAIL_ERROR_TAG));
        return label ? label->getString() : std::string("<none>");
    }
    static std::vector<Button*> buttons(CommonDialog* box) {
        std::vector<Button*> out;
        for (engine::Node* child : box->m_box->getChildren())
            if (auto* button = dynamic_cast<Button*>(child)) out.push_back(button);
        return out;
    }
    // Lets the box finish its pop-in, then taps its one button.
    void tapOnlyButton(CommonDialog* box) {
        harness().stepSeconds(1.2f);
        std::vector<Button*> found = buttons(box);
        ASSERT_EQ(found.size(), 1u);
        harness().tap(found[0]->getParent()->convertToWorldSpace(found[0]->getPosition()));
    }
    std::string language(const char* id) { return ZelqData::getInstance()->getLanguageText(id); }

    std::string m_dir;
    engine::Scene* m_scene = nullptr;
    std::unique_ptr<Recorder> m_recorder;

private:
    std::string m_oldRoot;
    std::unique_ptr<engine::testing::Harness> m_harness;
};

}  // namespace https_test
