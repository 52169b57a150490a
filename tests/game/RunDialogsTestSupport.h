#pragma once
// Shared set-up of the run-dialog tests: the server-client environment (headless director, a
// current scene, temporary store, generated Resources, fresh profile) plus the run dialogs'
// sheet, the run dialogs registered, a clean blackboard for the run counters, and a stand-in
// dialog that records the record it was opened with.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Base/BaseDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/SceneManager.h"
#include "Base/ZelqData.h"
#include "HttpsTestSupport.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "run/GameResultDialog.h"
#include "run/PauseDialog.h"
#include "run/ReviviDialog.h"

namespace rundialog_test {

using https_test::Opened;
using https_test::ProbeDialog;

// A reference-counted opener whose members count the dialog's callbacks.
class Opener : public engine::Ref {
public:
    static engine::RefPtr<Opener> make() {
        Opener* opener = new Opener();
        engine::RefPtr<Opener> held(opener);
        opener->release();
        return held;
    }
    void first() {
        ++firstCalls;
        if (onFirst) onFirst();
    }
    void second() {
        ++secondCalls;
        if (onSecond) onSecond();
    }
    void fourth() { ++fourthCalls; }
    int firstCalls = 0;
    int secondCalls = 0;
    int fourthCalls = 0;
    std::function<void()> onFirst;
    std::function<void()> onSecond;
};

class DialogEnv : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        ASSERT_TRUE(engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile("dialog/resultdialog.plist"));
        resetBoard();
        PauseDialog::registerFactory();
        ReviviDialog::registerFactory();
        GameResultDialog::registerFactory();
    }
    void TearDown() override {
        // The run dialogs stay registered as the application registers them; the probes go.
        PauseDialog::registerFactory();
        ReviviDialog::registerFactory();
        GameResultDialog::registerFactory();
        DialogManager::registerDialog(PauseDialog::HELP_DIALOG_ID, nullptr);
        resetBoard();
        ClientEnv::TearDown();
    }

    static void resetBoard() {
        ZelqData* board = ZelqData::getInstance();
        board->setCurrentStage(0);
        board->setIsTaskMode(false);
        board->setIsTaskComplete(false);
        board->setTaskgoTimes(0);
        board->setTaskId(1);
        board->setIsPauseState(false);
        board->setPlayerDistance(0);
        board->setPlayerScore(0);
        board->setPlayerStarNum(0);
        board->setPlayerBoneNum(0);
        board->setPlayerFragmentNum(0);
        board->setPlayerReviveCount(0);
        board->setIsneedPlayerEffects(true);
    }

    // Dialog `id` is built by a probe that writes what it was opened with into `log`.
    void watch(int id, std::vector<Opened>* log) {
        DialogManager::registerDialog(id, [log]() -> BaseDialog* { return ProbeDialog::make(log); });
    }

    template <typename D>
    D* open(int id, const std::function<void(EventData*)>& fill = nullptr, engine::Node* parent = nullptr) {
        EventData* data = EventData::create();
        data->m_dialogId = id;
        data->m_parent = parent ? parent : m_scene;
        if (fill) fill(data);
        return dynamic_cast<D*>(DialogManager::getInstance()->createDialog(data));
    }

    // The screen point of a node's centre.
    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    void tapNode(engine::Node* node) { harness().tap(centreOf(node)); }
    static int effectsPlayed(const std::string& file) {
        auto* audio = dynamic_cast<engine::RecordingAudioBackend*>(engine::AudioEngine::getInstance()->getBackend());
        int count = 0;
        if (audio)
            for (const engine::AudioCall& call : audio->callsOf(engine::AudioCall::Kind::PlayEffect))
                if (call.file == file) ++count;
        return count;
    }
    static bool onScreen(engine::Node* node, engine::Node* parent) {
        for (engine::Node* child : parent->getChildren())
            if (child == node) return true;
        return false;
    }
};

}  // namespace rundialog_test
