// The endless board: honour rows from the ranking reply (own row added when absent), opponent rows
// from the match cache (malformed entries left out, raced ones stamped), tabs and their requests,
// row selection, the start refusals, the pet picker and a board whose pictures are missing.
#include <gtest/gtest.h>

#include <functional>

#include "BoardTestSupport.h"
#include "Base/GamePetsData.h"
#include "Base/GameConfigs.h"
#include "Base/PetModel.h"
#include "Base/ZelqHead.h"
#include "Base/CommonDialog.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/platform/KeyValueStore.h"

using namespace board_test;

namespace {

// Drives the endless board with taps, faked server replies and stepped time, then checks its rows,
// layers and outgoing requests. The environment opens the board and feeds it ranking and opponent
// replies, while the recorder notes the listed requests so that tests can count them and read
// their parameters. Player data and the current stage, role and pet live in shared objects, so
// tests set them before the step that reads them. Opponent tests fill the match cache before
// opening the board, and after a reply they step the harness before touching rows.
class EndlessDialogTest : public BoardEnv {
protected:
    void SetUp() override {
        BoardEnv::SetUp();
        // Created after the base set-up and dropped before the base tear-down, so it listens only
        // while the environment is up.
        m_requests = std::make_unique<https_test::Recorder>(
            std::vector<std::string>{"1010", "1016", "TILI_UPDATE", "PURCHASE_TILI"});
    }
    void TearDown() override {
        m_requests.reset();
        BoardEnv::TearDown();
    }

    // The board keeps its ranking rows as JSON text, so a row is parsed again for each check. at()
    // throws on a bad index instead of reading past the end.
    static Json::Value rowAt(EndlessDialog* board, size_t i) { return https_test::parse(board->m_rankRows.at(i)); }


    std::unique_ptr<https_test::Recorder> m_requests;
};

TEST_F(EndlessDialogTest, HonourRowsAreNumberedAndThePlayerIsAddedWhenAbsent) {
    struct Case {
        const char* what;
        std::string ranklist;  // JSON text of the reply's "ranklist"
        bool qq;
        std::vector<int> uids;  // rows shown, in order
        std::vector<int> ranks;
    };
    // The player is uid 777. When absent from the list the player is added last with rank 0, and
    // when present no second row appears. Ranks count only the rows kept: in the malformed list
    // uid 3 is the sixth entry but gets rank 2.
    const Case cases[] = {
        {"player absent",
         R"([{"uid":1,"score":90},{"uid":2,"score":80},{"uid":3,"score":70}])",
         false,
         {1, 2, 3, 777},
         {1, 2, 3, 0}},
        {"player listed", R"([{"uid":1,"score":90},{"uid":777,"score":80}])", false, {1, 777}, {1, 2}},
        {"player listed with a text uid", R"([{"uid":"777","score":80}])", false, {777}, {1}},
        {"malformed rows are left out", R"([5,"x",{"uid":1},null,[2],{"uid":3}])", false, {1, 3, 777}, {1, 2, 0}},
        {"no list", R"("none")", true, {777}, {0}},
    };
    // One board serves all the cases, so each reply also has to replace the rows of the one
    // before.
    EndlessDialog* board = openBoard(1);
    ASSERT_NE(board, nullptr);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ZelqData::getInstance()->setIsLoginbyQQ(c.qq);
        answerRanking(https_test::parse(c.ranklist), 55);
        ASSERT_EQ(board->m_rankRows.size(), c.uids.size());
        for (size_t i = 0; i < c.uids.size(); ++i) {
            const Json::Value row = rowAt(board, i);
            EXPECT_EQ(safeJson::memberInt(row, "uid"), c.uids[i]) << i;
            EXPECT_EQ(row["rank"].asInt(), c.ranks[i]) << i;
        }
        EXPECT_EQ(honourList(board)->getCount(), static_cast<long>(c.uids.size()));
    }
    // The added row carries the player's profile, the reply's best and the own-head mark after a QQ login.
    const Json::Value own = rowAt(board, 0);
    // These checks rest on the last case: its list was unusable, which leaves the player alone in
    // row 0, and it had the QQ login switched on.
    EXPECT_EQ(own["score"].asInt(), 55);
    EXPECT_EQ(own["rolename"].asString(), "Me");
    EXPECT_EQ(own["figureurl_qq"].asString(), "10086");

    // A broken reply still shows the player alone and takes the spinner down.
    post("1011", json("{not json"));
    ASSERT_EQ(board->m_rankRows.size(), 1u);
    EXPECT_EQ(rowAt(board, 0)["score"].asInt(), 0);
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
}

TEST_F(EndlessDialogTest, HonourPlacesFollowListPositions) {
    EndlessDialog* board = openBoard(0);
    answerRanking(https_test::parse(R"([{"uid":1,"rolename":"A","score":3000},{"uid":2,"rolename":"","score":20},
                                        {"uid":3,"rolename":"C","score":1},{"uid":4,"rolename":"D","score":1}])"),
                  9);
    std::vector<std::string> row1, row4;
    // Row numbers start at 0, so row1 is second place with the empty name and row4 is the fourth
    // entry, the first with a written place.
    labels(rowPlate(honourList(board), 1), row1);
    labels(rowPlate(honourList(board), 3), row4);
    // Places 1-3 are pictures; the fourth row shows "4"; an empty name shows the no-name text.
    EXPECT_EQ(row1, (std::vector<std::string>{language("noName"), "20"}));
    EXPECT_EQ(row4, (std::vector<std::string>{"4", "D", "1"}));
    std::vector<std::string> row0;
    labels(rowPlate(honourList(board), 0), row0);
    // The score is the last label of a row and is shown with a thousands separator.
    EXPECT_EQ(row0.back(), "3,000");
}

TEST_F(EndlessDialogTest, OpponentRowsComeFromTheCacheWithoutMalformedEntries) {
    struct Case {
        const char* what;
        std::vector<std::string> cache;  // the match cache
        int stage;
        std::vector<int> indexes;  // array positions of the rows shown
    };
    // Junk sits at positions 1 and 4 of the array. The four usable rivals keep their original
    // positions 0, 2, 3 and 5, so a shown row can still be traced back to its cache entry.
    const std::string mixed = "[" + jsonText(rival(1, "a", 10, 1)) + ",\"junk\"," + jsonText(rival(2, "b", 20)) + "," +
                              jsonText(rival(3, "c", 30, 2)) + ",7," + jsonText(rival(4, "d", 40)) + "]";
    const Case cases[] = {
        {"mixed list", {"[]", mixed, "[]"}, 1, {0, 2, 3, 5}},
        {"an object instead of a list", {"[]", "[]", R"({"uid":1})"}, 2, {}},
        {"not JSON", {"[oops"}, 0, {}},
        {"empty text", {""}, 0, {}},
        {"the stage's slot is missing", {"[]"}, 2, {}},
        {"no cache at all", {}, 1, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The cache is set before the board opens. It has one slot per stage, and a missing slot
        // must read like an empty list.
        user()->m_matchLists = c.cache;
        EndlessDialog* board = openBoard(c.stage);
        ASSERT_NE(board, nullptr);
        showArena(board);
        ASSERT_TRUE(board->m_isArenaTab);
        ASSERT_EQ(board->shownRowCount(), c.indexes.size());
        for (size_t i = 0; i < c.indexes.size(); ++i)
            EXPECT_EQ(board->opponentIndex(static_cast<long>(i)), c.indexes[i]);
        // One past the last row gives -1 and not a position from the array.
        EXPECT_EQ(board->opponentIndex(static_cast<long>(c.indexes.size())), -1);
        // Closes this case's board before the next one is opened on the same scene.
        board->onClose();
    }
}

TEST_F(EndlessDialogTest, RacedRowsAreStampedAndCannotBeSelected) {
    // The last argument marks a rival already raced: 1 ends up with the win stamp and 2 with the
    // lost stamp, while the rival without it stays open.
    const std::string list = "[" + jsonText(rival(1, "a", 10, 1)) + "," + jsonText(rival(2, "b", 20)) + "," +
                             jsonText(rival(3, "c", 30, 2)) + "]";
    cacheOpponents(0, list);
    EndlessDialog* board = openBoard(0);
    showArena(board);
    answerOpponents(list);
    RangeTableView* arena = arenaList(board);
    ASSERT_NE(arena, nullptr);
    EXPECT_EQ(arena->getCount(), 3);
    harness().step();

    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // A null entry means that the row must carry no stamp.
    const char* const stamps[3] = {"ui_gonggong_winyinzhang.png", nullptr, "ui_gonggong_lostyinzhang.png"};
    for (int i = 0; i < 3; ++i) {
        engine::Node* plate = rowPlate(arena, i);
        ASSERT_NE(plate, nullptr) << i;
        bool stamped = false;
        for (engine::Sprite* sprite : childrenOf<engine::Sprite>(plate))
            if (stamps[i] && sprite->isFrameDisplayed(frames->getSpriteFrameByName(stamps[i]))) stamped = true;
        EXPECT_EQ(stamped, stamps[i] != nullptr) << i;
        // The selection mark exists only on rows without a stamp, so a raced row has nothing to
        // show as selected.
        EXPECT_EQ(plate->getChildByTag(EndlessDialog::TAG_ROW_MARK) != nullptr, stamps[i] == nullptr) << i;
    }

    tapNode(rowPlate(arena, 0));
    // The tap on a raced row is ignored, and -1 still stands for no selection.
    EXPECT_EQ(board->m_selectedRow, -1);
    // With only raced rows to pick from the start asks for a rival.
    tapNode(board->m_startButton);
    EXPECT_TRUE(sceneShowsText(language("jingji_tips")));

    tapNode(rowPlate(arena, 1));
    EXPECT_EQ(board->m_selectedRow, 1);
    engine::Node* mark = rowPlate(arena, 1)->getChildByTag(EndlessDialog::TAG_ROW_MARK);
    EXPECT_TRUE(mark->isVisible());
    EXPECT_EQ(board->m_selectedMark, mark);
}

TEST_F(EndlessDialogTest, TabsSwapLayersCaptionsAndRequests) {
    EndlessDialog* board = openBoard(2);
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentStage(), 2);
    ASSERT_EQ(m_requests->count("1010"), 1u);
    // The request numbers stages from 1, so stage 2 is sent as 3.
    EXPECT_EQ(m_requests->of("1010")[0].param1, 3);
    EXPECT_EQ(board->m_rangeType, EndlessDialog::RANGE_HONOUR);
    EXPECT_EQ(board->m_rankLayer->getPosition(), engine::Vec2::ZERO);
    // The layer not in use is moved far off to the parked position, so the tests tell the active
    // one by its position and not by visibility.
    EXPECT_EQ(board->m_arenaLayer->getPosition(), engine::Vec2(EndlessDialog::PARKED, EndlessDialog::PARKED));
    EXPECT_TRUE(board->m_startCaptions[0]->isVisible());
    EXPECT_FALSE(board->m_startCaptions[1]->isVisible());

    // The first arena visit waits 0.8 s with a loading picture before it asks for opponents.
    tapNode(board->m_tab->getButton(1));
    EXPECT_EQ(board->m_rangeType, EndlessDialog::RANGE_ARENA);
    EXPECT_EQ(board->m_arenaLayer->getPosition(), engine::Vec2::ZERO);
    EXPECT_EQ(board->m_rankLayer->getPosition(), engine::Vec2(EndlessDialog::PARKED, EndlessDialog::PARKED));
    EXPECT_FALSE(board->m_startCaptions[0]->isVisible());
    EXPECT_TRUE(board->m_startCaptions[1]->isVisible());
    // 0.7 s falls short of the 0.8 s delay and the further 0.2 s brings the total to 0.9 s, which
    // places the request between the two checks.
    harness().stepSeconds(0.7f);
    EXPECT_EQ(m_requests->count("1016"), 0u);
    harness().stepSeconds(0.2f);
    ASSERT_EQ(m_requests->count("1016"), 1u);
    EXPECT_EQ(m_requests->of("1016")[0].param1, 3);
    EXPECT_NE(arenaList(board), nullptr);

    tapNode(board->m_tab->getButton(0));
    // Going back to the honour tab asks for the ranking again and empties the stored list text.
    EXPECT_EQ(m_requests->count("1010"), 2u);
    EXPECT_TRUE(board->m_listText.empty());
    answerRanking(Json::Value(Json::arrayValue), 0);  // the spinner holds every touch until then
    tapNode(board->m_tab->getButton(1));
    EXPECT_EQ(m_requests->count("1016"), 2u);  // at once from now on
}

TEST_F(EndlessDialogTest, ReselectingARowKeepsItAndEnablesTheStartAgain) {
    const std::string list = "[" + jsonText(rival(1, "a", 10)) + "," + jsonText(rival(2, "b", 20)) + "]";
    cacheOpponents(0, list);
    std::vector<Opened> cards;
    // Collects each opening of dialog 20008, so the size of `cards` tells how often the start
    // brought it up.
    watch(20008, &cards);
    EndlessDialog* board = openBoard(0);
    showArena(board);
    answerOpponents(list);
    harness().step();
    tapNode(rowPlate(arenaList(board), 0));
    tapNode(board->m_startButton);
    ASSERT_EQ(cards.size(), 1u);
    // The start button switches itself off once the card is open. Tapping the same row again is
    // what brings it back, without clearing the selection.
    EXPECT_FALSE(board->m_startButton->isEnabled());

    tapNode(rowPlate(arenaList(board), 0));
    EXPECT_EQ(board->m_selectedRow, 0);
    EXPECT_TRUE(board->m_startButton->isEnabled());
    tapNode(rowPlate(arenaList(board), 1));
    EXPECT_EQ(board->m_selectedRow, 1);
    // Only one row may show its mark, so choosing row 1 has to hide the mark of row 0.
    EXPECT_FALSE(rowPlate(arenaList(board), 0)->getChildByTag(EndlessDialog::TAG_ROW_MARK)->isVisible());

    // A new list drops the selection.
    answerOpponents(list);
    EXPECT_EQ(board->m_selectedRow, -1);
    // The mark belongs to a row of the old list, so the pointer has to be cleared together with
    // the selection.
    EXPECT_EQ(board->m_selectedMark, nullptr);
}

TEST_F(EndlessDialogTest, NoStaminaOffersTheStaminaBoxInstead) {
    // With no stamina the start must neither spend anything nor send an update; it opens a box and
    // leaves the button enabled.
    user()->m_strength = 0;
    EndlessDialog* board = openBoard(0);
    tapNode(board->m_startButton);
    harness().stepSeconds(1.2f);
    std::vector<CommonDialog*> boxes = childrenOf<CommonDialog>(board);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_TRUE(board->m_startButton->isEnabled());
    EXPECT_EQ(m_requests->count("TILI_UPDATE"), 0u);
    EXPECT_EQ(user()->m_strength, 0);

    // Its confirm button asks the top bar to buy stamina.
    Button* confirm = nullptr;
    // The confirm button is found by its place, below half the height of the box, since nothing
    // else here tells the box's buttons apart.
    for (Button* button : https_test::ClientEnv::buttons(boxes[0]))
        if (button->getPosition().y < boxes[0]->m_box->getContentSize().height / 2) confirm = button;
    ASSERT_NE(confirm, nullptr);
    tapNode(confirm);
    EXPECT_EQ(m_requests->count("PURCHASE_TILI"), 1u);
}

TEST_F(EndlessDialogTest, ThePetPickerNeedsTwoUsablePetsAndSwitchesThePet) {
    EndlessDialog* board = openBoard(0);
    Button* petButton = dynamic_cast<Button*>(board->m_contentLayer->getChildByTag(EndlessDialog::TAG_PET));
    ASSERT_NE(petButton, nullptr);
    const engine::Vec2 home = petButton->getPosition();
    // With a single pet there is nothing to switch to, so the tap opens no panel.
    user()->m_pets->m_list = https_test::parse(R"([{"id":1,"level":1}])");
    tapNode(petButton);
    EXPECT_EQ(board->m_switchPanel, nullptr);

    // The pet table has to be in the store before initConfig runs, because that call is what loads
    // it into the game configs.
    engine::KeyValueStore::getInstance()->setStringForKey("pet.txt",
                                                          R"({"columns":["id"],"data":[["1"],["2"],["4"],["5"]]})");
    ZelqData::getInstance()->m_gameConfigs->initConfig();
    user()->m_pets->m_list = https_test::parse(R"([{"id":1,"level":1},{"id":2,"level":1},{"id":4},{"id":5}])");
    ZelqData::getInstance()->setCurrentPet(1);
    tapNode(petButton);
    ASSERT_NE(board->m_switchPanel, nullptr);
    EXPECT_EQ(board->m_switchOpen, 0);
    EXPECT_FALSE(board->m_contentLayer->getChildByTag(EndlessDialog::TAG_PET_ARROW)->isVisible());
    // Lets the opening movement finish before an icon is tapped.
    harness().stepSeconds(0.4f);
    // Pets 2 and 5 (the tortoise is never carried; pet 1 is the current one).
    Button* second = dynamic_cast<Button*>(board->m_contentLayer->getChildByTag(EndlessDialog::TAG_PICKER_ICON + 1));
    ASSERT_NE(board->m_contentLayer->getChildByTag(EndlessDialog::TAG_PICKER_ICON), nullptr);
    ASSERT_NE(second, nullptr);
    // Icon tags run upward from TAG_PICKER_ICON, so a missing third tag proves that just two of
    // the four pets are offered.
    EXPECT_EQ(board->m_contentLayer->getChildByTag(EndlessDialog::TAG_PICKER_ICON + 2), nullptr);

    tapNode(second);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 5);
    // The panel goes away only after its closing movement. Until then it still exists, so the
    // pointer is checked after half a second.
    harness().stepSeconds(0.5f);
    EXPECT_EQ(board->m_switchPanel, nullptr);
    EXPECT_TRUE(board->m_switchReady);
    EXPECT_EQ(petButton->getPosition(), home);
    EXPECT_TRUE(board->m_contentLayer->getChildByTag(EndlessDialog::TAG_PET_ARROW)->isVisible());
    EXPECT_FALSE(board->m_contentLayer->getChildByTag(EndlessDialog::TAG_HEAD_ARROW)->isVisible());
    EXPECT_TRUE(petButton->isFrameDisplayed(
        engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(PetModel(5).getPetIconRes(5))));

    // A touch outside an open picker closes it without a change.
    tapNode(petButton);
    ASSERT_NE(board->m_switchPanel, nullptr);
    harness().tap(engine::Vec2(800, 620));
    harness().stepSeconds(0.5f);
    EXPECT_EQ(board->m_switchPanel, nullptr);
    EXPECT_EQ(board->m_switchOpen, -1);
    EXPECT_EQ(petButton->getPosition(), home);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 5);
}

TEST_F(EndlessDialogTest, TheHeadOpensTheHomeScreenAndFollowsTheRoleInPlay) {
    std::vector<Opened> homes;
    watch(40000, &homes);
    auto backend = std::make_unique<engine::RecordingAudioBackend>();
    // The plain pointer is taken before the move, which hands ownership to the audio engine and
    // empties the local unique_ptr.
    engine::RecordingAudioBackend* audio = backend.get();
    engine::AudioEngine::getInstance()->setBackend(std::move(backend));
    EndlessDialog* board = openBoard(0);
    tapNode(board->m_headButton);
    ASSERT_EQ(homes.size(), 1u);
    EXPECT_EQ(homes[0].parent, m_scene);
    // The board stays on the scene, so the home screen opens over it and does not replace it.
    EXPECT_EQ(board->getParent(), m_scene);
    int voices = 0;
    for (const engine::AudioCall& call : audio->callsOf(engine::AudioCall::Kind::PlayEffect))
        if (call.file == "sound/voice/20.ogg") ++voices;
    EXPECT_EQ(voices, 1);

    engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
    // Roles count from 0 and the head pictures from 1, so role 3 shows picture 4. The board
    // changes only once the event below is posted.
    ZelqData::getInstance()->setCurrentRole(3);
    post("410016", nullptr);
    EXPECT_TRUE(board->m_headButton->isFrameDisplayed(frames->getSpriteFrameByName("ui_gonggong_touxiang_4.png")));
    EXPECT_TRUE(board->m_idleSprite->isFrameDisplayed(frames->getSpriteFrameByName("daiji_zhuang1.png")));
    // The idle figure is an animation, so after 0.1 s its second frame must be showing.
    harness().stepSeconds(0.1f);
    EXPECT_TRUE(board->m_idleSprite->isFrameDisplayed(frames->getSpriteFrameByName("daiji_zhuang2.png")));
    // The role is kept in a shared object, so it is put back to 0 for the tests that follow.
    ZelqData::getInstance()->setCurrentRole(0);
}

TEST_F(EndlessDialogTest, TheListRefreshIsChargedOnlyWithTheDiamondsForIt) {
    // A recorder of its own is needed because the fixture's does not listen for 1019.
    https_test::Recorder refreshes({"1019"});
    EndlessDialog* board = openBoard(1);
    // A refresh costs 10 diamonds: 9 are too few and stay untouched with no request sent, while 15
    // become 5.
    user()->m_diamond = 9;
    board->notifyRefresh();
    EXPECT_EQ(refreshes.count("1019"), 0u);
    EXPECT_EQ(user()->m_diamond, 9);
    user()->m_diamond = 15;
    board->notifyRefresh();
    ASSERT_EQ(refreshes.count("1019"), 1u);
    EXPECT_EQ(refreshes.of("1019")[0].param1, 2);
    EXPECT_EQ(user()->m_diamond, 5);
}

TEST_F(EndlessDialogTest, ASecondStartWhileTheIconFliesSpendsNothingMore) {
    EndlessDialog* board = openBoard(0, 2);  // start mode 2: the run itself is not started
    tapNode(board->m_startButton);
    // This enables the button again, so the second tap really reaches the start code and has to be
    // turned down by something other than the disabled button.
    board->setButtonState();  // as a tab change does, while the icon is in the air
    tapNode(board->m_startButton);
    harness().stepSeconds(1.2f);
    // The stamina and the single update request both match one start, although the button was
    // tapped twice.
    EXPECT_EQ(user()->m_strength, 4);
    EXPECT_EQ(m_requests->count("TILI_UPDATE"), 1u);
}

TEST_F(EndlessDialogTest, EveryPictureOfTheBoardRowsAndCardIsInTheContent) {
    const std::string list = "[" + jsonText(rival(1, "a", 10, 1)) + "," + jsonText(rival(2, "b", 20, 2)) + "," +
                             jsonText(rival(3, "c", 30)) + "]";
    cacheOpponents(0, list);
    EndlessDialog* board = openBoard(0);
    // Four rows cover both forms of a place, the pictures for the first three and the number for
    // the fourth.
    answerRanking(https_test::parse(R"([{"uid":1},{"uid":2},{"uid":3},{"uid":4}])"), 1);
    std::vector<std::string> blank;
    // Names of missing pictures pile up in `blank` across both tabs and are compared once at the
    // end, so a failure lists them all.
    blankPictures(board, "honour", blank);
    showArena(board);
    answerOpponents(list);
    harness().step();
    tapNode(rowPlate(arenaList(board), 2));
    // The card is opened as well, so that its pictures are among those looked at after the wait.
    tapNode(board->m_startButton);
    harness().stepSeconds(1.2f);
    blankPictures(board, "arena", blank);
    EXPECT_EQ(blank, std::vector<std::string>{});
}

TEST_F(EndlessDialogTest, ABoardWithoutItsPicturesDoesNotOpen) {
    // With the frames gone, creation has to give null both directly and through the dialog
    // manager, and no ranking request may go out for a board that never opened.
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("ui/sceneRange/scenerange.plist");
    EXPECT_EQ(EndlessDialog::create(), nullptr);
    EventData* data = EventData::create();
    data->m_dialogId = 20003;
    data->m_parent = m_scene;
    EXPECT_EQ(DialogManager::getInstance()->createDialog(data), nullptr);
    EXPECT_EQ(m_requests->count("1010"), 0u);
}

TEST_F(EndlessDialogTest, AStageOutsideTheBoardsThreeShowsTheDefaultStage) {
    EndlessDialog* board = openBoard(7);
    ASSERT_NE(board, nullptr);
    // Stage 7 falls back to stage 0, and the shared current stage follows. The request then
    // carries 0 + 1 = 1.
    EXPECT_EQ(board->m_scene, 0u);
    EXPECT_EQ(ZelqData::getInstance()->getCurrentStage(), 0);
    EXPECT_EQ(m_requests->of("1010").at(0).param1, 1);
}

TEST_F(EndlessDialogTest, RepliesAfterTheBoardLeftTheScreenChangeNothingOnIt) {
    EndlessDialog* board = openBoard(0);
    // The held reference keeps the board alive after onClose, so its members can still be read
    // once the late replies have been posted.
    engine::RefPtr<EndlessDialog> held(board);
    board->onClose();
    answerRanking(https_test::parse(R"([{"uid":1}])"), 3);
    answerOpponents("[" + jsonText(rival(1, "a", 1)) + "]");
    post("410016", nullptr);
    // Closing clears the layer pointer, and the replies posted afterwards must not bring a layer
    // back.
    EXPECT_EQ(board->m_rankLayer, nullptr);
    EXPECT_EQ(board->m_rankRows.size(), 2u);
}

}  // namespace
