// Starting runs from the endless board, frame by frame: an honour run spends one point after the
// icon's flight and reaches the loading scene as a normal run of the board's stage; an arena
// challenge against a cached rival goes through the versus card and hands the loading scene the
// rival's place and score; without stamina nothing starts.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>

#include "../game/BoardTestSupport.h"
#include "Base/CommonDialog.h"
#include "Base/LoadingScene.h"
#include "Base/ZelqRichText.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/BackgroundJob.h"
#include "engine/base/Clock.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"

using namespace board_test;

namespace {

class EndlessBoardFlow : public BoardEnv {
protected:
    void SetUp() override {
        BoardEnv::SetUp();
        auto backend = std::make_unique<engine::RecordingAudioBackend>();
        m_audio = backend.get();
        engine::AudioEngine::getInstance()->setBackend(std::move(backend));
        SceneManager::registerScene(SceneManager::TAG_LOADING, &LoadingScene::createScene);
        // What the top bar would see: the stamina at the moment each update is announced.
        engine::NotificationCenter::getInstance()->addObserver(
            this, [this](engine::Ref*) { m_tiliAtUpdate.push_back(user()->m_strength); }, "TILI_UPDATE");
        engine::NotificationCenter::getInstance()->addObserver(
            this, [this](engine::Ref*) { ++m_purchases; }, "PURCHASE_TILI");
        ZelqData::getInstance()->setCurrentPet(2);
        ZelqData::getInstance()->setTiliTime(12345);
        ZelqData::getInstance()->setIsCatchPet(true);
    }
    void TearDown() override {
        engine::NotificationCenter::getInstance()->removeAllObservers(this);
        SceneManager::registerScene(SceneManager::TAG_LOADING, nullptr);
        BoardEnv::TearDown();
    }

    int effectsPlayed(const std::string& file) const {
        int count = 0;
        for (const engine::AudioCall& call : m_audio->callsOf(engine::AudioCall::Kind::PlayEffect))
            if (call.file == file) ++count;
        return count;
    }
    bool loadingSceneRuns() const {
        engine::Scene* scene = SceneManager::getInstance()->m_curScene;
        if (SceneManager::getInstance()->m_curTag != SceneManager::TAG_LOADING || !scene) return false;
        for (engine::Node* child : scene->getChildren())
            if (dynamic_cast<LoadingScene*>(child)) return true;
        return false;
    }
    ChallengeConfirmDialog* card(EndlessDialog* board) {
        std::vector<ChallengeConfirmDialog*> cards = childrenOf<ChallengeConfirmDialog>(board);
        return cards.size() == 1 ? cards[0] : nullptr;
    }

    engine::RecordingAudioBackend* m_audio = nullptr;
    std::vector<int> m_tiliAtUpdate;
    int m_purchases = 0;
};

TEST_F(EndlessBoardFlow, AnHonourRunSpendsOnePointAndReachesTheLoadingScene) {
    struct Case {
        int stamina;
        bool dueTimeSet;  // a full bar starts the regeneration clock
    };
    for (const Case& c : {Case{5, true}, Case{1, false}}) {
        SCOPED_TRACE(c.stamina);
        user()->m_strength = c.stamina;
        ZelqData::getInstance()->setTiliTime(12345);
        ZelqData::getInstance()->setRunType(1);
        m_tiliAtUpdate.clear();
        EndlessDialog* board = openBoard(2);
        ASSERT_NE(board, nullptr);
        tapNode(board->m_startButton);
        EXPECT_FALSE(board->m_startButton->isEnabled());
        EXPECT_EQ(effectsPlayed("sound/53.ogg"), 1);
        // The update goes out as the icon leaves, before the point is spent.
        EXPECT_EQ(m_tiliAtUpdate, std::vector<int>{c.stamina});
        ASSERT_NE(board->m_flyIcon, nullptr);
        harness().stepSeconds(0.4f);
        EXPECT_EQ(user()->m_strength, c.stamina);
        EXPECT_FALSE(loadingSceneRuns());

        const unsigned now = static_cast<unsigned>(engine::Clock::unixTime());
        harness().stepSeconds(0.7f);  // the rest of the flight and the burst
        EXPECT_EQ(user()->m_strength, c.stamina - 1);
        if (c.dueTimeSet) {
            EXPECT_GE(ZelqData::getInstance()->getTiliTime(), now + 300);
            EXPECT_LE(ZelqData::getInstance()->getTiliTime(), now + 302);
        } else {
            EXPECT_EQ(ZelqData::getInstance()->getTiliTime(), 12345u);
        }
        ZelqData* data = ZelqData::getInstance();
        EXPECT_EQ(data->getRunType(), 0);
        EXPECT_EQ(data->getCurrentStage(), 2);
        EXPECT_FALSE(data->getIsTaskMode());
        EXPECT_FALSE(data->getIsCatchPet());
        EXPECT_EQ(data->getSelectPetIdx(), 2);
        EXPECT_EQ(data->getLoadingTag(), 1);
        harness().stepSeconds(0.6f);
        EXPECT_TRUE(loadingSceneRuns());

        // The start's update fails (no server) on a worker: let its failure box land on this
        // case's scene, not on the next case's board, where it would swallow the tap.
        ASSERT_TRUE(engine::BackgroundJob::waitIdle(std::chrono::seconds(5)));
        harness().step();

        // Back to a plain scene for the next case.
        m_scene = engine::Scene::create();
        SceneManager::getInstance()->m_curScene = m_scene;
        harness().runScene(m_scene);
        m_audio->clearCalls();
    }
}

TEST_F(EndlessBoardFlow, AnArenaChallengeHandsTheLoadingSceneTheRivalsPlaceAndScore) {
    // Stage 1's cached opponents: a raced row, a malformed entry, then the rival at array position 2.
    const std::string list =
        "[" + jsonText(rival(40, "Done", 10, 1)) + ",\"junk\"," + jsonText(rival(50, "Rival", 4321)) + "]";
    cacheOpponents(1, list);
    user()->m_friendRankLists = {R"({"score":1,"ranklist":[]})", R"({"score":999,"ranklist":[]})"};
    EndlessDialog* board = openBoard(1);
    showArena(board);
    answerOpponents(list);
    harness().step();
    ASSERT_EQ(board->shownRowCount(), 2u);
    tapNode(rowPlate(arenaList(board), 1));
    ASSERT_EQ(board->m_selectedRow, 1);
    tapNode(board->m_startButton);
    EXPECT_FALSE(board->m_startButton->isEnabled());
    harness().stepSeconds(1.2f);

    ChallengeConfirmDialog* versus = card(board);
    ASSERT_NE(versus, nullptr);
    ASSERT_NE(versus->m_data, nullptr);
    EXPECT_EQ(versus->m_data->m_param1, 999);  // the player's best on the stage
    EXPECT_EQ(https_test::parse(versus->m_data->m_json)["uid"].asInt(), 50);
    EXPECT_EQ(m_tiliAtUpdate.size(), 0u);

    tapNode(versus->m_challengeButton);
    EXPECT_EQ(card(board), nullptr);
    harness().stepSeconds(0.6f);
    // Spent, then announced.
    EXPECT_EQ(user()->m_strength, 4);
    EXPECT_EQ(m_tiliAtUpdate, std::vector<int>{4});
    ZelqData* data = ZelqData::getInstance();
    EXPECT_EQ(data->getChallengeUid(), (2 << 2) | 1);
    EXPECT_EQ(data->getChallengeDis(), 4321);
    EXPECT_EQ(data->getRunType(), 1);
    EXPECT_EQ(data->getCurrentStage(), 1);
    EXPECT_EQ(data->getLoadingTag(), 1);
    EXPECT_FALSE(data->getIsChallangeFriend());
    harness().stepSeconds(0.6f);
    ASSERT_TRUE(loadingSceneRuns());
    // The versus screen finds the rival by the challenge code.
    std::vector<std::string> shown;
    labels(SceneManager::getInstance()->m_curScene, shown);
    EXPECT_NE(std::find(shown.begin(), shown.end(), "Rival"), shown.end());
}

TEST_F(EndlessBoardFlow, TheChallengeCodePacksTheArrayPositionAndTheStage) {
    // Row 5 on stage 2 is 22.
    Json::Value rows(Json::arrayValue);
    for (int i = 0; i < 6; ++i) rows.append(rival(100 + i, "r" + std::to_string(i), 1000 + i));
    cacheOpponents(2, jsonText(rows));
    EndlessDialog* board = openBoard(2);
    showArena(board);
    answerOpponents(jsonText(rows));
    board->onRowClick(5, nullptr);
    tapNode(board->m_startButton);
    harness().stepSeconds(1.2f);
    ASSERT_NE(card(board), nullptr);
    tapNode(card(board)->m_challengeButton);
    harness().stepSeconds(0.6f);
    EXPECT_EQ(ZelqData::getInstance()->getChallengeUid(), 22);
    EXPECT_EQ(ZelqData::getInstance()->getChallengeDis(), 1005);
}

TEST_F(EndlessBoardFlow, WithoutStaminaNothingStarts) {
    user()->m_strength = 0;
    const std::string list = "[" + jsonText(rival(50, "Rival", 4321)) + "]";
    cacheOpponents(0, list);
    EndlessDialog* board = openBoard(0);

    // Honour tab: the stamina box at once, telling the refill's price; the start button still usable.
    tapNode(board->m_startButton);
    ASSERT_EQ(childrenOf<CommonDialog>(board).size(), 1u);
    std::string shown;
    std::function<void(engine::Node*)> collect = [&](engine::Node* node) {
        if (auto* rich = dynamic_cast<ZelqRichText*>(node)) shown += rich->m_text;
        for (engine::Node* child : node->getChildren()) collect(child);
    };
    collect(childrenOf<CommonDialog>(board)[0]);
    EXPECT_NE(shown.find(ZelqData::getInstance()->formatLanguageText("tilirefillprice", {50})), std::string::npos)
        << shown;
    EXPECT_EQ(board->m_refillPrice, 50);
    EXPECT_TRUE(board->m_startButton->isEnabled());
    EXPECT_EQ(effectsPlayed("sound/53.ogg"), 0);
    childrenOf<CommonDialog>(board)[0]->removeFromParentAndCleanup(true);

    // Arena tab: the versus card opens, but its accept brings the stamina box and spends nothing.
    showArena(board);
    answerOpponents(list);
    harness().step();
    tapNode(rowPlate(arenaList(board), 0));
    tapNode(board->m_startButton);
    harness().stepSeconds(1.2f);
    ASSERT_NE(card(board), nullptr);
    tapNode(card(board)->m_challengeButton);
    harness().stepSeconds(1.2f);
    EXPECT_EQ(childrenOf<CommonDialog>(board).size(), 1u);
    EXPECT_EQ(board->m_flyIcon, nullptr);
    // The start stays disabled until a row tap or a tab change.
    EXPECT_FALSE(board->m_startButton->isEnabled());

    harness().stepSeconds(1.0f);
    EXPECT_EQ(user()->m_strength, 0);
    EXPECT_EQ(m_tiliAtUpdate.size(), 0u);
    EXPECT_EQ(ZelqData::getInstance()->getLoadingTag(), 0);
    EXPECT_NE(SceneManager::getInstance()->m_curTag, SceneManager::TAG_LOADING);
    EXPECT_EQ(m_purchases, 0);
}

}  // namespace
