#pragma once
// Shared set-up of the endless-board tests: the server-client environment (headless director, a
// current scene, temporary store, generated Resources, fresh profile, offline server) plus the
// board's sheets, the board and the versus card registered, and helpers to open the board, answer
// its requests and find its rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <json/json.h>

#include "Base/BaseDialog.h"
#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/RangeTableView.h"
#include "Base/SceneManager.h"
#include "Base/Sprite9Plus.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqHead.h"
#include "Base/ZelqTab.h"
#include "HttpsTestSupport.h"
#include "competition/ChallengeConfirmDialog.h"
#include "competition/EndlessDialog.h"
#include "competition/RangeBoard.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/widgets/TableView.h"

namespace board_test {

using https_test::Opened;
using https_test::ProbeDialog;

// An opponent row as the server sends it.
inline Json::Value rival(int uid, const std::string& name, int score, int result = 0) {
    Json::Value row(Json::objectValue);
    row["uid"] = uid;
    row["rolename"] = name;
    row["score"] = score;
    row["cup"] = 100;
    row["cuplevel"] = 1;
    row["age"] = 3;
    row["figureurl_qq"] = "";
    row["result"] = result;
    return row;
}

inline std::string jsonText(const Json::Value& value) { return Tools::getInstance()->JsonToString(value); }

// Pictures that show nothing under a node (their content is missing): sprites without a texture,
// nine-slices without a frame; avatars are left out (a default head may be missing on purpose).
inline void blankPictures(engine::Node* node, const std::string& path, std::vector<std::string>& out) {
    const std::string here = path + "/" + std::to_string(node->getTag());
    if (auto* sprite = dynamic_cast<engine::Sprite*>(node)) {
        if (!sprite->getTexture() && !dynamic_cast<ZelqHead*>(node)) out.push_back(here);
    } else if (auto* slice = dynamic_cast<engine::NineSliceSprite*>(node)) {
        if (!slice->getSpriteFrame()) out.push_back(here + " (nine-slice)");
    }
    for (engine::Node* child : node->getChildren()) blankPictures(child, here, out);
}

class BoardEnv : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
        ASSERT_TRUE(frames->addSpriteFramesWithFile("ui/sceneRange/scenerange.plist"));
        frames->addSpriteFramesWithFile("ui/main/tili.plist");
        frames->addSpriteFramesWithFile("ui/public/public.plist");
        EndlessDialog::registerFactory();
        ChallengeConfirmDialog::registerFactory();
        // The board's requests reach the test alone: no transfer, no network box over the board.
        for (const char* name : {"1010", "1016", "1019", "1024"})
            engine::NotificationCenter::getInstance()->removeObserver(https(), name);
        ZelqData* data = ZelqData::getInstance();
        data->setIsLoginbyQQ(false);
        data->setRunType(0);
        data->setChallengeUid(0);
        data->setChallengeDis(0);
        data->setLoadingTag(0);
        data->setIsTaskMode(true);
        user()->m_uid = "777";
        user()->m_roleName = "Me";
        user()->m_strength = 5;
    }
    void TearDown() override {
        for (int id : {20003, 20008, 20006, 40000, 20007}) DialogManager::registerDialog(id, nullptr);
        // The common box is built in; put it back.
        DialogManager::registerDialog(20006, []() -> BaseDialog* { return CommonDialog::create(); });
        https()->addHttpObservers();
        ClientEnv::TearDown();
    }

    void watch(int id, std::vector<Opened>* log) {
        DialogManager::registerDialog(id, [log]() -> BaseDialog* { return ProbeDialog::make(log); });
    }

    // Opens the board as the training building does, lets its pop-in finish and (unless told not
    // to) answers its ranking request with an empty ranking, which takes the spinner down.
    EndlessDialog* openBoard(int stage, int startMode = 1, bool answer = true) {
        EventData* data = EventData::create();
        data->m_dialogId = 20003;
        data->m_parent = m_scene;
        data->m_param1 = startMode;
        data->m_param2 = stage;
        auto* board = dynamic_cast<EndlessDialog*>(DialogManager::getInstance()->createDialog(data));
        harness().stepSeconds(1.2f);
        if (answer) answerRanking(Json::Value(Json::arrayValue), 0);
        return board;
    }

    // Opens the ranking board of a stage through its show(), as a caller does (start mode 1).
    RangeBoard* openRangeBoard(int stage) {
        RangeBoard* board = RangeBoard::create();
        EventData* data = EventData::create();
        data->m_parent = m_scene;
        data->m_param1 = 1;
        data->m_param2 = stage;
        board->show(data);
        return board;
    }

    // The stage's ranking reply ("1011").
    void answerRanking(const Json::Value& rows, int best) {
        Json::Value reply(Json::objectValue);
        reply["ranklist"] = rows;
        reply["score"] = best;
        post("1011", json(jsonText(reply)));
    }

    // The opponent reply as the server client relays it.
    void answerOpponents(const std::string& listText) { post("REFRESH_CHALLENGE_LIST", json(listText)); }

    // Three cached opponent slots, `list` in slot `stage`.
    void cacheOpponents(int stage, const std::string& list) {
        user()->m_matchLists = {"[]", "[]", "[]"};
        user()->m_matchLists[static_cast<size_t>(stage)] = list;
    }

    // Switches the board to the arena tab through its tab button and lets the list appear.
    void showArena(EndlessDialog* board) {
        Button* tab = board->m_tab->getButton(1);
        ASSERT_NE(tab, nullptr);
        tapNode(tab);
        harness().stepSeconds(0.9f);
    }

    static engine::Vec2 centreOf(engine::Node* node) {
        const engine::Size size = node->getContentSize();
        return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    }
    void tapNode(engine::Node* node) { harness().tap(centreOf(node)); }

    // Every label under a node, depth first.
    static void labels(engine::Node* node, std::vector<std::string>& out) {
        if (auto* label = dynamic_cast<engine::Label*>(node)) out.push_back(label->getString());
        for (engine::Node* child : node->getChildren()) labels(child, out);
    }
    bool sceneShowsText(const std::string& text) {
        std::vector<std::string> found;
        labels(m_scene, found);
        for (const std::string& s : found)
            if (s == text) return true;
        return false;
    }

    static RangeTableView* honourList(EndlessDialog* board) {
        return dynamic_cast<RangeTableView*>(board->m_rankLayer->getChildByTag(EndlessDialog::TAG_RANK_LIST));
    }
    static RangeTableView* arenaList(EndlessDialog* board) {
        engine::Node* frame = board->m_arenaLayer->getChildByTag(EndlessDialog::TAG_ARENA_FRAME);
        return frame ? dynamic_cast<RangeTableView*>(frame->getChildByTag(EndlessDialog::TAG_ARENA_LIST)) : nullptr;
    }
    // The plate of drawn row i of a list (null when the row is not drawn).
    static engine::Node* rowPlate(RangeTableView* list, int i) {
        engine::TableView* table = list ? list->getTableView() : nullptr;
        engine::TableViewCell* cell = table ? table->cellAtIndex(i) : nullptr;
        return cell ? cell->getChildByTag(EndlessDialog::TAG_ROW) : nullptr;
    }
    // Children of a node of one type.
    template <typename T>
    static std::vector<T*> childrenOf(engine::Node* node) {
        std::vector<T*> out;
        if (!node) return out;
        for (engine::Node* child : node->getChildren())
            if (auto* typed = dynamic_cast<T*>(child)) out.push_back(typed);
        return out;
    }
};

}  // namespace board_test
