// The home screen: every handler over its price type and the balance (enough, short by one,
// not owned, at the top level), with what it charges and what it writes; the display of both tabs;
// stepping by arrows and swipes; the bottom button's buy, make-current and carry; the pictures.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>

#include "Base/CommonDialog.h"
#include "Base/ArmaturePlayer.h"
#include "Base/ControlButton.h"
#include "Base/PetModel.h"
#include "Base/ZelqTab.h"
#include "HomeTestSupport.h"
#include "engine/nodes/Label.h"
#include "home/HomeDlg.h"

using namespace home_test;

namespace {

// Opens the real dialog through the dialog manager and records the posts it makes, so a test can
// check balances, stored levels and notifications together.
class HomeDlgTest : public HomeEnv {
protected:
    // The factory has to be registered before openHome, which asks for the dialog by id. The
    // recorder keeps only the names listed here, so posts under other names do not show up in the
    // checks.
    void SetUp() override {
        HomeEnv::SetUp();
        HomeDlg::registerFactory();
        m_posts = std::make_unique<https_test::Recorder>(
            std::vector<std::string>{"41003", "41004", "CHANGE_ROLE_EVENT", "410016", "1018"});
    }
    // The recorder goes first, while the environment it listens in still stands. Registering
    // nullptr then removes the factory, so later fixtures do not inherit it.
    void TearDown() override {
        m_posts.reset();
        DialogManager::registerDialog(HomeDlg::DIALOG_ID, nullptr);
        HomeEnv::TearDown();
    }

    // The cast gives null when the manager opened nothing or something else, which is why most
    // callers assert on the result.
    HomeDlg* openHome() { return dynamic_cast<HomeDlg*>(open(HomeDlg::DIALOG_ID)); }
    // Shows role `id` (1-5) or pet `id` on its tab.
    void showRole(HomeDlg* home, int id) {
        // The loops below step one role at a time and stop once the shown id equals the wanted
        // one, so keep the id within 1 to 5.
        home->m_tabs->setTab(0);
        while (home->m_showRoleId < id) home->switchRole(1);
        while (home->m_showRoleId > id) home->switchRole(-1);
    }
    // Pets are found by searching the list, because position and id differ: pet 4 stands at index
    // 1 and pet 8 at index 4. An id outside the six entries changes the tab but leaves the shown
    // pet as it was.
    void showPet(HomeDlg* home, int id) {
        home->m_tabs->setTab(1);
        for (int i = 0; i < 6; ++i)
            if (home->m_petIds[static_cast<size_t>(i)] == id) {
                // The index is set first, since setData and switchPetHandler take no argument and
                // have to find the pet through it.
                home->m_petIndex = i;
                home->setData();
                home->switchPetHandler();
            }
    }
    // Looks at the direct children of the scene only, so a box nested deeper would not be counted.
    std::vector<CommonDialog*> confirmations() const {
        std::vector<CommonDialog*> out;
        for (engine::Node* child : m_scene->getChildren())
            if (auto* box = dynamic_cast<CommonDialog*>(child)) out.push_back(box);
        return out;
    }

    std::unique_ptr<https_test::Recorder> m_posts;
};

// Table-driven: every case starts from the same roles and pets, applies its own changes, performs
// one action on a newly opened dialog, and then compares balances, stored levels, sounds and
// posts.
TEST_F(HomeDlgTest, EachHandlerChargesOnlyWhatTheBalanceCoversAndWritesTheLevel) {
    // SHORT and NOTHING both leave the balance alone. They differ in the feedback: a shortage
    // plays the warning sound, while a role or pet that is not owned or already at the top gives
    // none.
    enum Outcome { PAID, SHORT, NOTHING };
    struct Case {
        const char* what;
        int tab, id;  // the role or pet shown
        // Runs after the common reset and before the dialog opens, so its levels win over the
        // defaults and are what the dialog reads.
        std::function<void()> arrange;
        std::function<void(HomeDlg*)> act;
        int gold, diamond;
        int goldAfter, diamondAfter;
        // A function rather than a value, because it has to look at the levels after the action
        // and not when the table is built.
        std::function<bool()> written;  // the store after the action
        Outcome outcome;
    };
    // Builds a new RoleModel at each call, so the levels come from what was written and not from
    // the open dialog. The inner lambda copies its captures because it outlives this call.
    auto roleLevels = [](int id, int life, int skill) {
        return [=] {
            RoleModel role(id);
            return role.getLifeLvl() == life && role.getSkillLvl() == skill;
        };
    };
    // A pet that is not owned reads as level -1 and an owned one without upgrades as 0, so
    // expecting -1 also proves that the pet was not added.
    auto petLevel = [this](int id, int level) { return [=] { return user()->m_pets->getLVById(id) == level; }; };
    auto none = [] {};
    auto lifeUp = [](HomeDlg* h) { h->roleLifeupHandler(); };
    auto skillUp = [](HomeDlg* h) { h->roleSkillupHandler(); };
    auto roleOneKey = [](HomeDlg* h) { h->onKeyLvlUpHandler(); };
    auto petUp = [](HomeDlg* h) { h->petLvlupHandler(); };
    auto petOneKey = [](HomeDlg* h) { h->PetoneKeyLvlUpHandler(); };
    // Prices come in pairs, the exact sum and one less. Role 1 going from life 0 to 1 costs 1200
    // gold, so 1200 leaves 0 while 1199 stays 1199. One-key for role 1 takes 100 diamonds, lifts
    // 0/0 to 5/5 and leaves its 7 gold alone.
    const std::vector<Case> cases = {
        {"life up in gold", 0, 1, none, lifeUp, 1200, 0, 0, 0, roleLevels(1, 1, 0), PAID},
        {"life up short of gold by one", 0, 1, none, lifeUp, 1199, 999, 1199, 999, roleLevels(1, 0, 0), SHORT},
        {"life up in diamonds: gold plays no part", 0, 2, [this] { setRole(2, true, 3, 0); }, lifeUp,
         0, 50, 0, 0, roleLevels(2, 4, 0), PAID},
        {"life up short of diamonds by one", 0, 2, [this] { setRole(2, true, 3, 0); }, lifeUp, 99999,
         49, 99999, 49, roleLevels(2, 3, 0), SHORT},
        {"life up of a role not owned", 0, 2, none, lifeUp, 99999, 999, 99999, 999, roleLevels(2, 0, 0), NOTHING},
        {"life up at the top", 0, 1, [this] { setRole(1, true, 5, 0); }, lifeUp, 99999, 999, 99999,
         999, roleLevels(1, 5, 0), NOTHING},
        {"skill up in gold", 0, 1, [this] { setRole(1, true, 0, 4); }, skillUp, 12000, 5, 0, 5,
         roleLevels(1, 0, 5), PAID},
        {"skill up short by one", 0, 1, [this] { setRole(1, true, 0, 4); }, skillUp, 11999, 5, 11999,
         5, roleLevels(1, 0, 4), SHORT},
        {"skill up of a role not owned", 0, 2, none, skillUp, 99999, 999, 99999, 999, roleLevels(2, 0, 0), NOTHING},
        {"role one-key", 0, 1, none, roleOneKey, 7, 100, 7, 0, roleLevels(1, 5, 5), PAID},
        {"role one-key short by one", 0, 1, none, roleOneKey, 99999, 99, 99999, 99, roleLevels(1, 0, 0), SHORT},
        {"role one-key of a role not owned", 0, 2, none, roleOneKey, 0, 999, 0, 999, roleLevels(2, 0, 0), NOTHING},
        {"role one-key at the top", 0, 1, [this] { setRole(1, true, 5, 5); }, roleOneKey, 0, 999, 0,
         999, roleLevels(1, 5, 5), NOTHING},
        {"pet level up in gold", 1, 1, none, petUp, 3000, 0, 0, 0, petLevel(1, 1), PAID},
        {"pet level up short by one", 1, 1, none, petUp, 2999, 0, 2999, 0, petLevel(1, 0), SHORT},
        {"pet level up in diamonds", 1, 2, [this] { ownPet(2, 3); }, petUp, 0, 140, 0, 0,
         petLevel(2, 4), PAID},
        {"pet level up short of diamonds by one", 1, 2, [this] { ownPet(2, 3); }, petUp, 99999, 139,
         99999, 139, petLevel(2, 3), SHORT},
        {"pet level up of a pet not owned never adds it", 1, 5, none, petUp, 99999, 999, 99999, 999, petLevel(5, -1),
         NOTHING},
        {"pet level up at the top", 1, 1, [this] { ownPet(1, 5); }, petUp, 99999, 999, 99999, 999,
         petLevel(1, 5), NOTHING},
        {"pet one-key", 1, 1, none, petOneKey, 0, 100, 0, 0, petLevel(1, 5), PAID},
        {"pet one-key short by one", 1, 1, none, petOneKey, 0, 99, 0, 99, petLevel(1, 0), SHORT},
        {"pet one-key of a pet not owned", 1, 5, none, petOneKey, 0, 999, 0, 999, petLevel(5, -1), NOTHING},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The arguments are id, owned, life level and skill level. Both roles are rewritten for
        // every case because the levels reached in one case would otherwise carry into the next.
        setRole(1, true, 0, 0);
        setRole(2, false, 0, 0);
        // Emptying the list first drops pets that an earlier case added, such as pet 2, so that
        // "not owned" holds again.
        user()->m_pets->m_list = GamePetsData::emptyList();
        ownPet(1, 0);
        ownPet(4, 0);
        c.arrange();
        // The balances are assigned directly and last, so nothing done while arranging can shift
        // the amounts the case counts on.
        user()->m_gold = c.gold;
        user()->m_diamond = c.diamond;
        HomeDlg* home = openHome();
        ASSERT_NE(home, nullptr);
        if (c.tab == 0)
            showRole(home, c.id);
        else
            showPet(home, c.id);
        // Opening the dialog and stepping to the role or pet can play sounds and post as well.
        // Clearing here, right before the action, leaves only its own effects to be counted.
        m_audio->clearCalls();
        m_posts->clear();
        c.act(home);
        EXPECT_EQ(user()->m_gold, c.goldAfter);
        EXPECT_EQ(user()->m_diamond, c.diamondAfter);
        EXPECT_TRUE(c.written());
        const bool paid = c.outcome == PAID;
        EXPECT_EQ(effectsPlayed("sound/26.ogg"), paid ? 1 : 0);
        EXPECT_EQ(m_posts->count("41003"), paid ? 1u : 0u);
        EXPECT_EQ(m_posts->count("41004"), paid ? 1u : 0u);
        // Compared as "at least one", since a single purchase may mirror more than one change. The
        // other outcomes must send none.
        EXPECT_EQ(m_posts->count("1018") > 0, paid) << "a change is mirrored to the server, nothing else is";
        // A shortage says so; the top level and a role or pet not owned stay silent.
        EXPECT_EQ(effectsPlayed("sound/62.ogg"), c.outcome == SHORT ? 1 : 0);
        // The dialog is taken off the scene and a frame is run, so the next case opens its own
        // dialog on a scene without the old one.
        home->removeFromParentAndCleanup(true);
        harness().step();
    }
}

// Buying and choosing are separate presses: after a purchase the current role and pet must still
// be the first ones, and the price gives way to the choose button.
TEST_F(HomeDlgTest, BuyingMakesARoleOrPetOwnedButNotCurrent) {
    struct Case {
        const char* what;
        int tab, id;
        int gold, diamond;
        int goldAfter, diamondAfter;
        bool owned;
    };
    // Gold is plentiful in every row and must come back untouched, so only the diamonds can
    // decide. Role 2 at 240 goes through and leaves 0, while 239 changes nothing.
    const Case cases[] = {
        {"role 2 costs diamonds while role 1 is not at the top", 0, 2, 99999, 240, 99999, 0, true},
        {"role 2 short by one", 0, 2, 99999, 239, 99999, 239, false},
        {"role 5 always costs diamonds", 0, 5, 99999, 600, 99999, 0, true},
        {"pet 2 costs diamonds", 1, 2, 99999, 350, 99999, 0, true},
        {"pet 2 short by one", 1, 2, 99999, 349, 99999, 349, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Takes back roles bought in earlier cases, since ownership outlives the dialog that was
        // closed.
        for (int id = 2; id <= 5; ++id) setRole(id, false, 0, 0);
        user()->m_pets->m_list = GamePetsData::emptyList();
        ownPet(1, 0);
        user()->m_gold = c.gold;
        user()->m_diamond = c.diamond;
        HomeDlg* home = openHome();
        ASSERT_NE(home, nullptr);
        if (c.tab == 0)
            showRole(home, c.id);
        else
            showPet(home, c.id);
        EXPECT_TRUE(home->m_priceGroup->isVisible());
        home->bottomBtnHandler();
        EXPECT_EQ(user()->m_gold, c.goldAfter);
        EXPECT_EQ(user()->m_diamond, c.diamondAfter);
        if (c.tab == 0) {
            EXPECT_EQ(RoleModel(c.id).getIsHave(), c.owned);
            // The current role is stored counting from zero, so 0 means role 1.
            EXPECT_EQ(ZelqData::getInstance()->getCurrentRole(), 0);
        } else {
            // A bought pet enters the list at level 0, and a refused purchase leaves it at -1.
            EXPECT_EQ(user()->m_pets->getLVById(c.id), c.owned ? 0 : -1);
            // Unlike the role, the current pet is stored by its id.
            EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 1);
        }
        // Owned now: the button offers to choose it.
        EXPECT_EQ(home->m_priceGroup->isVisible(), !c.owned);
        home->removeFromParentAndCleanup(true);
        harness().step();
    }
}

TEST_F(HomeDlgTest, MakingCurrentAndCarryingWriteTheSelections) {
    setRole(3, true, 0, 0);
    ownPet(8, 2);
    HomeDlg* home = openHome();
    ASSERT_NE(home, nullptr);
    // The current role shows the mark instead of the button, and pressing it does nothing.
    EXPECT_FALSE(home->m_bottomButton->isVisible());
    EXPECT_TRUE(home->m_currentMark->isVisible());
    // The handler is called although its button is hidden, so it has to recognise the current role
    // by itself.
    home->bottomBtnHandler();
    EXPECT_EQ(m_posts->count("CHANGE_ROLE_EVENT"), 0u);

    showRole(home, 3);
    EXPECT_TRUE(home->m_bottomButton->isVisible());
    home->bottomBtnHandler();
    // Role 3 is stored as 2, while the dialog's own m_curRoleId keeps counting from 1.
    EXPECT_EQ(ZelqData::getInstance()->getCurrentRole(), 2);
    EXPECT_EQ(home->m_curRoleId, 3);
    // The recorder has not been cleared since the fixture was set up, so this exact list also
    // shows that neither opening nor stepping posted any of the watched names, and that choosing a
    // role sends no money or server post.
    ASSERT_EQ(m_posts->names(), (std::vector<std::string>{"CHANGE_ROLE_EVENT", "410016"}));
    EXPECT_FALSE(home->m_bottomButton->isVisible());

    // The water pet always reads as carried; a land pet is carried through the bottom button.
    showPet(home, 4);
    EXPECT_FALSE(home->m_bottomButton->isVisible());
    showPet(home, 8);
    ASSERT_TRUE(home->m_bottomButton->isVisible());
    // Clearing the water pet first gives the next press something to restore: carrying land pet 8
    // must also write 4 back as the water pet.
    ZelqData::getInstance()->setWaterPetNo(0);
    home->bottomBtnHandler();
    EXPECT_EQ(ZelqData::getInstance()->getCurrentPet(), 8);
    EXPECT_EQ(ZelqData::getInstance()->getWaterPetNo(), 4);
    EXPECT_FALSE(home->m_bottomButton->isVisible());
    EXPECT_TRUE(home->m_currentMark->isVisible());

    // A new opening starts at the stored selections.
    home->removeFromParentAndCleanup(true);
    home = openHome();
    EXPECT_EQ(home->m_showRoleId, 3);
    EXPECT_EQ(home->m_showPetId, 8);
    // Pet 8 is the fifth entry of the dialog's list, so the stored id has been turned back into
    // index 4.
    EXPECT_EQ(home->m_petIndex, 4);
}

// A click only opens a confirmation, and the charge is tried when OK is called. With 50 diamonds
// against a price of 100 the attempt must end in the shortage sound.
TEST_F(HomeDlgTest, TheOneKeyButtonsAskForTheDiamondsFirst) {
    user()->m_diamond = 50;
    HomeDlg* home = openHome();
    ASSERT_NE(home, nullptr);
    home->onRoleOneKeyClick();
    std::vector<CommonDialog*> boxes = confirmations();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(user()->m_diamond, 50) << "nothing before OK";
    // OK without enough diamonds: the shortage tip, nothing changes.
    boxes[0]->m_okCallBack.call();
    EXPECT_EQ(user()->m_diamond, 50);
    EXPECT_EQ(RoleModel(1).getLifeLvl(), 0);
    EXPECT_EQ(effectsPlayed("sound/62.ogg"), 1);
}

TEST_F(HomeDlgTest, TheDisplayFollowsLevelsOwnershipAndPriceTypes) {
    setRole(1, true, 5, 2);
    setRole(2, false, 3, 0);
    HomeDlg* home = openHome();
    ASSERT_NE(home, nullptr);
    // Role 1: life at the top (max picture, no price), skill below it (gold price shown).
    EXPECT_FALSE(home->m_lifeButton->isEnabled());
    EXPECT_FALSE(home->m_lifePriceLabel->isVisible());
    EXPECT_TRUE(home->m_skillButton->isEnabled());
    // The skill stands at level 2, so this is the price of going to level 3.
    EXPECT_EQ(home->m_skillPriceLabel->getString(), "x5000");
    // Adding the visibility flags counts the pips that show, which must equal the life level of 5.
    int shown = 0;
    for (engine::Sprite* pip : home->m_lifePips) shown += pip->isVisible();
    EXPECT_EQ(shown, 5);
    // One-key stays open while either level is below the top: life is at 5 but skill is only at 2.
    EXPECT_TRUE(home->m_roleOneKey->isEnabled());

    // Role 2 not owned: grey buttons that do nothing, while its prices still show; the diamond price.
    showRole(home, 2);
    EXPECT_FALSE(home->m_lifeButton->isEnabled());
    EXPECT_FALSE(home->m_skillButton->isEnabled());
    EXPECT_FALSE(home->m_roleOneKey->isEnabled());
    EXPECT_TRUE(home->m_lifePriceLabel->isVisible());
    EXPECT_EQ(home->m_lifePriceLabel->getString(), "x50");
    // Price type 1 stands for diamonds and 0 for gold. Role 2 at life level 3 pays 50 diamonds for
    // the next one, the same price the charge test uses.
    EXPECT_EQ(home->m_lifePriceType, 1);
    EXPECT_EQ(home->m_priceLabel->getString(), "x240");

    // Pets: level label and bonuses of the base per pet.
    ownPet(2, 1);
    showPet(home, 2);
    EXPECT_EQ(home->m_petLevelLabel->getString(), "1");
    EXPECT_EQ(home->m_petCoinBonus->getString(), "16");
    EXPECT_EQ(home->m_petScoreBonus->getString(), "16");
    EXPECT_NE(home->m_petPlayer, nullptr);
    EXPECT_FLOAT_EQ(home->m_petPlayer->getScale(), 1.2f);
    EXPECT_EQ(home->m_petPlayer->getPosition(), engine::Vec2(620, 150));
    // Pet 9 is not owned, so the bottom button shows its purchase price while one-key stays off.
    showPet(home, 9);
    EXPECT_FALSE(home->m_petOwned);
    EXPECT_FALSE(home->m_petOneKey->isEnabled());
    EXPECT_EQ(home->m_priceLabel->getString(), "x600");

    // Nothing drawn blank.
    std::vector<std::string> blank;
    blankPictures(home, "home", blank);
    EXPECT_TRUE(blank.empty()) << blank.front();
}

// A node's box on the screen.
engine::Rect screenBox(engine::Node* node) {
    // Two opposite corners are taken to world space and put in order again, so a flipped node
    // still yields a rectangle with positive sides. That is enough for nodes that are moved,
    // scaled or mirrored, but not for ones turned at an angle.
    const engine::Size size = node->getContentSize();
    const engine::Vec2 a = node->convertToWorldSpace(engine::Vec2::ZERO);
    const engine::Vec2 b = node->convertToWorldSpace(engine::Vec2(size.width, size.height));
    return engine::Rect(std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y));
}

// The bottom button's price: its currency icon stands left of the digits, never over them, for
// the diamond and the gold price alike (their icons and labels have different scales); and the
// price lies wholly under the button and under the dialog frame, whose bottom band would cover it.
TEST_F(HomeDlgTest, TheBottomButtonsPriceStandsClearOfItsIconTheButtonAndTheFrame) {
    HomeDlg* home = openHome();
    ASSERT_NE(home, nullptr);
    // This sprite is made only to measure the picture. The frame's centre is taken as y 367 in the
    // top layer, so a picture 600 high would end at 67.
    const float frameHeight = engine::Sprite::create("ui/public/ui_kuang.png")->getContentSize().height;
    const float frameBottom = home->m_topLayer->convertToWorldSpace(engine::Vec2(640, 367 - frameHeight / 2)).y;
    // The ASSERT inside returns from this lambda alone, so the test goes on to the next price even
    // when the group is hidden.
    auto clear = [&](const char* what, int priceType) {
        SCOPED_TRACE(what);
        ASSERT_TRUE(home->m_priceGroup->isVisible());
        EXPECT_EQ(RoleModel(home->m_showRoleId).getPriceType(), priceType);
        // getBoundingBox answers in the parent's coordinates, so comparing the two boxes is right
        // as long as icon and label hang under the same parent. The checks against frame and
        // button use screen boxes because those lie elsewhere in the tree.
        const engine::Rect icon = home->m_priceIcon->getBoundingBox();
        const engine::Rect label = home->m_priceLabel->getBoundingBox();
        EXPECT_LT(icon.getMaxX(), label.getMinX());
        EXPECT_NEAR(icon.getMidY(), label.getMidY(), 1.0f);
        const float buttonBottom = screenBox(home->m_bottomButton).getMinY();
        // The casts give both entries one type, which the braced list needs because a sprite and a
        // label differ.
        for (engine::Node* part : {static_cast<engine::Node*>(home->m_priceIcon), static_cast<engine::Node*>(home->m_priceLabel)}) {
            // The price has to clear whichever edge is lower, the frame's or the button's, so its
            // top is held against the smaller of the two.
            EXPECT_LT(screenBox(part).getMaxY(), std::min(frameBottom, buttonBottom));
            EXPECT_GT(screenBox(part).getMinY(), 0.0f) << "on the screen";
        }
    };
    showRole(home, 2);
    clear("role 2, for diamonds", 1);
    // A role's price turns to gold once the role before it is at the top. Role 2 asked for
    // diamonds because role 1 was not there; raising role 2 to 5/5 makes role 3 cost gold.
    RoleModel(2).setCurrentLifeLvl(5);
    RoleModel(2).setCurrentSkillLvl(5);
    showRole(home, 1);
    showRole(home, 3);
    clear("role 3, for gold", 0);
}

// Every level row's pips lie on its board, left of the row's button.
TEST_F(HomeDlgTest, TheLevelPipsLieOnTheirBoards) {
    // Everything is raised to the top so that all pips are visible, which the checks below
    // require.
    setRole(1, true, 5, 5);
    ownPet(1, 5);
    HomeDlg* home = openHome();
    ASSERT_NE(home, nullptr);
    auto onBoard = [](const char* row, engine::Node* board, const std::vector<engine::Sprite*>& pips, Button* button) {
        SCOPED_TRACE(row);
        const engine::Rect area = screenBox(board);
        for (engine::Sprite* pip : pips) {
            const engine::Rect box = screenBox(pip);
            EXPECT_TRUE(pip->isVisible());
            EXPECT_GE(box.getMinX(), area.getMinX());
            EXPECT_LE(box.getMaxY(), area.getMaxY());
            EXPECT_GE(box.getMinY(), area.getMinY());
            // On the right the limit is the button's left edge and not the board's, since the
            // button shares the row with the pips.
            EXPECT_LT(box.getMaxX(), screenBox(button).getMinX());
        }
    };
    onBoard("life", home->m_roleBoard, home->m_lifePips, home->m_lifeButton);
    onBoard("skill", home->m_roleBoard, home->m_skillPips, home->m_skillButton);
    // Switches to the pet tab before its row is measured.
    showPet(home, 1);
    onBoard("pet", home->m_petBoard, home->m_petPips, home->m_petButton);
}

TEST_F(HomeDlgTest, ArrowsAndSwipesStepWithoutWrapping) {
    ZelqData::getInstance()->setCurrentPet(3);  // not in the list: the pet tab starts at its first pet
    HomeDlg* home = openHome();
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(home->m_petIndex, 0);
    EXPECT_EQ(home->m_roleIndex, 0);
    EXPECT_FALSE(home->m_leftArrow->isVisible());
    EXPECT_TRUE(home->m_rightArrow->isVisible());
    // A step back from the first role must leave the index at 0 instead of jumping to the last.
    home->moveEndLogic(-1);
    EXPECT_EQ(home->m_roleIndex, 0);

    // A swipe left of more than 100 px below y 500 steps on; above y 500 or shorter it does not.
    struct Swipe {
        engine::Vec2 from, to;
        // The index expected after this swipe, counted on from the swipes before it, so the order
        // of the rows matters.
        int index;
    };
    // 700 to 580 is 120 px and moves on to 1; 700 to 601 is only 99 and stays. The swipe at y 550
    // is 200 px long but too high. Swiping right goes back to 0, and 700 px to the left still
    // makes one step.
    const Swipe swipes[] = {{{700, 300}, {580, 300}, 1},  {{700, 300}, {601, 300}, 1}, {{700, 550}, {500, 550}, 1},
                            {{500, 300}, {700, 300}, 0},  {{900, 200}, {200, 200}, 1}};
    for (const Swipe& s : swipes) {
        harness().press(s.from);
        harness().move(s.to);
        harness().release(s.to);
        EXPECT_EQ(home->m_roleIndex, s.index) << s.from.x << "->" << s.to.x;
    }
    // Six steps from index 1 would pass the end, so stopping at 4, the fifth role, shows that the
    // index is held there.
    for (int i = 0; i < 6; ++i) home->moveEndLogic(1);
    EXPECT_EQ(home->m_roleIndex, 4);
    EXPECT_TRUE(home->m_leftArrow->isVisible());
    EXPECT_FALSE(home->m_rightArrow->isVisible());

    // Each arrow is drawn at the centre of the area that takes its taps.
    const std::pair<ControlButton*, engine::Sprite*> sides[] = {{home->m_leftArea, home->m_leftArrow},
                                                                 {home->m_rightArea, home->m_rightArrow}};
    for (const auto& [area, arrow] : sides) {
        // Both points are converted through their own parent, so the comparison holds even if area
        // and arrow sit under different nodes.
        const engine::Vec2 centre = area->getParent()->convertToWorldSpace(area->getPosition());
        const engine::Vec2 drawn = arrow->getParent()->convertToWorldSpace(arrow->getPosition());
        EXPECT_NEAR(drawn.x, centre.x, 0.5f);
        EXPECT_NEAR(drawn.y, centre.y, 0.5f);
    }

    // The right arrow's area steps the pet tab.
    home->m_tabs->setTab(1);
    // Gives the tab change half a second to finish before a real touch is sent to the arrow's
    // area.
    harness().stepSeconds(0.5f);
    ControlButton* right = home->m_rightArea;
    harness().tap(right->getParent()->convertToWorldSpace(right->getPosition()));
    EXPECT_EQ(home->m_petIndex, 1);
    EXPECT_EQ(home->m_showPetId, 4);
}

}  // namespace
