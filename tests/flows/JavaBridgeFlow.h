#pragma once
// For the Java bridge and payment flows: the app-shell flow fixture with the desktop host as the
// activity, and a recorder of the notifications the bridge and the payment object post.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "Base/DesktopJavaHost.h"
#include "Base/EventData.h"
#include "Base/JaveNativeInterface.h"
#include "Base/PayApi.h"
#include "ShellFlowFixture.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Director.h"

namespace bridgeflow {

// One post seen by the recorder.
struct Post {
    std::string name;
    bool hasObject = false;
    bool isRecord = false;  // the object is an EventData
    std::string json;
    int param1 = -1;
    engine::Ref* object = nullptr;  // only to compare; it may be gone by now
    std::thread::id thread;
    unsigned long frame = 0;  // frames completed before the post
};

class PostRecorder {
public:
    explicit PostRecorder(std::vector<std::string> names) {
        for (const std::string& name : names)
            engine::NotificationCenter::getInstance()->addObserver(
                this, [this, name](engine::Ref* object) { record(name, object); }, name);
    }
    ~PostRecorder() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

    std::vector<Post> of(const std::string& name) const {
        std::vector<Post> out;
        for (const Post& post : posts)
            if (post.name == name) out.push_back(post);
        return out;
    }

    std::vector<Post> posts;

private:
    void record(const std::string& name, engine::Ref* object) {
        Post post;
        post.name = name;
        post.hasObject = object != nullptr;
        post.object = object;
        if (auto* data = dynamic_cast<EventData*>(object)) {
            post.isRecord = true;
            post.json = data->m_json;
            post.param1 = data->m_param1;
        }
        post.thread = std::this_thread::get_id();
        post.frame = engine::Director::getInstance()->getTotalFrames();
        posts.push_back(post);
    }
};

class BridgeFlow : public shellflow::ShellFlow {
protected:
    void SetUp() override {
        ShellFlow::SetUp();
        for (const char* name : kSettings) ::unsetenv(name);
        auto host = std::make_unique<DesktopJavaHost>();
        m_host = host.get();
        JaveNativeInterface::getInstance()->setHost(std::move(host));
        m_scene = runProbeScene();
    }
    void TearDown() override {
        m_host->waitForResults();
        harness().step(3);  // nothing handed over is left in flight
        EXPECT_EQ(PayApi::getInstance()->getWaitingCount(), 0u) << "a test left a purchase unanswered";
        JaveNativeInterface::getInstance()->setHost(nullptr);
        for (const char* name : kSettings) ::unsetenv(name);
        ShellFlow::TearDown();
    }

    // Runs `native` on a thread of its own and waits for it to end, as the activity's thread would.
    template <typename F>
    void fromJavaThread(F native) {
        std::thread thread(native);
        m_javaThread = thread.get_id();
        thread.join();
    }

    // The desktop host's results are queued from its threads: wait for them, then run `frames`.
    void settle(int frames = 2) {
        m_host->waitForResults();
        harness().step(frames);
    }

    unsigned long framesDone() const { return engine::Director::getInstance()->getTotalFrames(); }

    static constexpr const char* kSettings[] = {"KORVEL_PAY_RESULT", "KORVEL_QQ_LOGIN", "KORVEL_MORE_GAME"};

    DesktopJavaHost* m_host = nullptr;
    engine::Scene* m_scene = nullptr;
    std::thread::id m_javaThread;
};

}  // namespace bridgeflow
