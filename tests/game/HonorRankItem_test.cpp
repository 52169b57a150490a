// A ranking row filled from its JSON text: place, crown and badge, name cut, cup by level, own-row
// background; malformed texts show an empty row; refilling never stacks pictures.
#include <gtest/gtest.h>

#include "BoardTestSupport.h"
#include "Base/ZelqHead.h"
#include "competition/HonorRankItem.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/SpriteFrameCache.h"

using namespace board_test;

namespace {

// Fills ranking rows from JSON text and checks what they display, including for text that is
// malformed or has members of the wrong type. item() puts a new row on the scene, setData() fills
// it, and the tests then read its labels, sprites and buttons, with shows() comparing a sprite to
// a named frame. The later tests fill one row several times, compare the player's own row with
// another's, and tap the cup to see which dialog opens.
class HonorRankItemTest : public BoardEnv {
protected:
    HonorRankItem* item() {
        HonorRankItem* made = HonorRankItem::create();
        m_scene->addChild(made);
        return made;
    }
    // A frame missing from the cache or a null sprite gives false, so an unloaded sheet fails the
    // expectation instead of passing unnoticed.
    static bool shows(engine::Sprite* sprite, const std::string& frame) {
        engine::SpriteFrame* wanted = engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
        return wanted && sprite && sprite->isFrameDisplayed(wanted);
    }
};

// One input text with the look it must produce. Place 0 stands for a picture, not for rank 0:
// ranks 1 to 3 give place 0 with crown rank - 1, while rank 0 gives place -1.
struct RowCase {
    const char* what;
    std::string row;
    std::string name;
    int place;        // -1: the not-ranked mark; 0: a place picture; otherwise the place label's number
    int crown;        // -1 none, else 0 gold, 1 silver, 2 bronze
    std::string cup;  // empty: no cup button
};

TEST_F(HonorRankItemTest, RowsShowPlaceNameAndCupByTheirData) {
    // Seven characters of three bytes each, 21 bytes in all. After a leading "a", five of them end
    // at byte 16 and the sixth would end at 19, past the limit of 18, so the expected name is "a"
    // plus 15 bytes.
    const std::string cjk7 = "\xE4\xB8\x80\xE4\xBA\x8C\xE4\xB8\x89\xE5\x9B\x9B\xE4\xBA\x94\xE5\x85\xAD\xE4\xB8\x83";
    // Cup levels 1 to 5 have a picture; 0, 6 and -2 fall outside and give no button. A missing
    // name and unreadable text both show "null", but a name of the wrong type shows an empty
    // string.
    const RowCase cases[] = {
        {"place 1", R"({"uid":1,"rank":1,"rolename":"Ann","score":10,"cuplevel":1})", "Ann", 0, 0,
         "ui_gonggong_jingjijiangbei_tongbei.png"},
        {"place 2", R"({"uid":1,"rank":2,"rolename":"Bo","cuplevel":2})", "Bo", 0, 1,
         "ui_gonggong_jingjijiangbei_yinbei.png"},
        {"place 3", R"({"uid":1,"rank":3,"rolename":"Cy","cuplevel":3})", "Cy", 0, 2,
         "ui_gonggong_jingjijiangbei_jinbei.png"},
        {"place 4", R"({"uid":1,"rank":4,"rolename":"Di","cuplevel":4})", "Di", 4, -1,
         "ui_gonggong_jingjijiangbei_shuijingbei.png"},
        {"cup 5", R"({"uid":1,"rank":12,"rolename":"Ed","cuplevel":5})", "Ed", 12, -1,
         "ui_gonggong_jingjijiangbei_zuanshibei.png"},
        {"unranked, cup 0", R"({"uid":1,"rank":0,"rolename":"Fay","cuplevel":0})", "Fay", -1, -1, ""},
        {"cup level above the table", R"({"uid":1,"rank":5,"rolename":"Gus","cuplevel":6})", "Gus", 5, -1, ""},
        {"negative cup level", R"({"uid":1,"rank":5,"rolename":"Hal","cuplevel":-2})", "Hal", 5, -1, ""},
        {"numbers sent as text", R"({"uid":"1","rank":"2","rolename":"Ivy","cuplevel":"3"})", "Ivy", 0, 1,
         "ui_gonggong_jingjijiangbei_jinbei.png"},
        {"no name member", R"({"uid":1,"rank":6})", "null", 6, -1, ""},
        {"18 bytes stay whole", R"({"rank":6,"rolename":"abcdefghijklmnopqr"})", "abcdefghijklmnopqr", 6, -1, ""},
        {"19 bytes are cut to 18", R"({"rank":6,"rolename":"abcdefghijklmnopqrs"})", "abcdefghijklmnopqr", 6, -1, ""},
        {"a cut never splits a character", "{\"rank\":6,\"rolename\":\"a" + cjk7 + "\"}", "a" + cjk7.substr(0, 15), 6,
         -1, ""},
        {"not JSON", "not json", "null", -1, -1, ""},
        {"an array", "[1,2]", "null", -1, -1, ""},
        {"wrong member types", R"({"rank":{"x":1},"rolename":[1],"cuplevel":[3]})", "", -1, -1, ""},
    };
    for (const RowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // A new row for each case keeps pictures of the previous case out of the checks.
        HonorRankItem* row = item();
        row->setData(c.row);
        EXPECT_EQ(row->m_nameLabel->getString(), c.name);
        EXPECT_EQ(row->m_notRanked->isVisible(), c.place == -1);
        if (c.place > 0) {
            EXPECT_TRUE(row->m_placeLabel->isVisible());
            EXPECT_EQ(row->m_placeLabel->getString(), std::to_string(c.place));
        } else {
            EXPECT_FALSE(row->m_placeLabel->isVisible());
        }
        // The badge and its halo exist together, and both pointers are null when the place is
        // shown as a number or as not ranked.
        EXPECT_EQ(row->m_rankNum != nullptr, c.place == 0);
        EXPECT_EQ(row->m_rankLight != nullptr, c.place == 0);
        // With crown -1 no index matches, so all three crowns must be hidden.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(row->m_crowns[i]->isVisible(), i == c.crown) << "crown " << i;
        if (c.cup.empty()) {
            EXPECT_EQ(row->m_cupButton, nullptr);
        } else {
            ASSERT_NE(row->m_cupButton, nullptr);
            EXPECT_TRUE(shows(row->m_cupButton, c.cup));
        }
    }
}

TEST_F(HonorRankItemTest, RefillingReplacesCupAndPlacePicturesInsteadOfStacking) {
    HonorRankItem* row = item();
    row->setData(R"({"rank":1,"cuplevel":3})");
    row->setData(R"({"rank":2,"cuplevel":5})");
    // Two fills with a cup each must leave one button, so the second fill has to remove the first
    // cup before adding its own.
    EXPECT_EQ(childrenOf<Button>(row).size(), 1u);
    EXPECT_TRUE(shows(row->m_cupButton, "ui_gonggong_jingjijiangbei_zuanshibei.png"));
    EXPECT_TRUE(shows(row->m_rankNum, "ui_gonggong_winner_2.png"));
    EXPECT_FALSE(row->m_crowns[0]->isVisible());

    std::vector<std::string> blank;
    blankPictures(row, "row", blank);
    // Both walks append to the same list, and the path prefix tells which background left a
    // picture blank.
    row->setItemBG(0);
    blankPictures(row, "own row", blank);
    EXPECT_EQ(blank, std::vector<std::string>{});

    // A row that now has no cup and no place picture keeps nothing of the earlier ones.
    const size_t before = row->getChildrenCount();
    row->setData(R"({"rank":7,"cuplevel":0})");
    EXPECT_TRUE(childrenOf<Button>(row).empty());
    EXPECT_EQ(row->m_rankNum, nullptr);
    // The crown of rank 2 is hidden rather than removed, so it does not enter this count.
    EXPECT_EQ(row->getChildrenCount(), before - 3);  // cup button, halo and badge are gone
    EXPECT_TRUE(row->m_placeLabel->isVisible());
    EXPECT_EQ(row->m_placeLabel->getString(), "7");
}

TEST_F(HonorRankItemTest, ThePlayersOwnRowGetsTheHighlightBackground) {
    HonorRankItem* other = item();
    other->setData(R"({"uid":5,"rank":1})");
    // 777 is the uid taken as the player's here, so uid 5 must keep the ordinary background, which
    // is 580 wide against 560 for the own row.
    EXPECT_FALSE(other->m_ownRow);
    EXPECT_EQ(other->m_bg->getContentSize().width, 580);

    // Whether it comes from the server list or is the row the screen adds.
    for (const char* row : {R"({"uid":777,"rank":1})", R"({"uid":777,"rank":0,"figureurl_qq":"10086"})"}) {
        HonorRankItem* own = item();
        own->setData(row);
        EXPECT_TRUE(own->m_ownRow) << row;
        EXPECT_EQ(own->m_bg->getContentSize().width, 560) << row;
        // The negative order keeps the swapped background behind the row's other children.
        EXPECT_EQ(own->m_bg->getLocalZOrder(), -1) << row;
    }
}

TEST_F(HonorRankItemTest, TheOwnHeadMarkShowsThePlayersHeadElseTheRowsAvatar) {
    ZelqData::getInstance()->setCurrentRole(2);
    HonorRankItem* own = item();
    own->setData(R"({"uid":777,"figureurl_qq":"10086"})");
    // Role 2 is expected to show picture 3: the picture number is the role plus one.
    EXPECT_TRUE(shows(own->m_head, "ui_gonggong_touxiang_3.png"));
    EXPECT_FLOAT_EQ(own->m_head->getScale(), 1.6f);

    HonorRankItem* other = item();
    other->setData(R"({"uid":42,"figureurl_qq":""})");
    EXPECT_EQ(other->m_head->getUid(), 42);
    EXPECT_FLOAT_EQ(other->m_head->getScale(), 1.05f);
    // The role is kept in a singleton that outlives this test, so it is set back to 0.
    ZelqData::getInstance()->setCurrentRole(0);
}

TEST_F(HonorRankItemTest, TheCupOpensTheCupTierDialogOnTheCurrentScene) {
    std::vector<Opened> opened;
    // The probe has to be registered before the tap, so that it is what id 20007 opens and the
    // request lands in the local log.
    watch(20007, &opened);
    HonorRankItem* row = item();
    row->setData(R"({"rank":4,"cuplevel":2})");
    harness().step();
    tapNode(row->m_cupButton);
    // Stops the test when nothing opened, since the next lines index the first entry.
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(opened[0].showType, 1);
    // The dialog's parent must be the scene, not the row that was tapped.
    EXPECT_EQ(opened[0].parent, m_scene);
}

}  // namespace
