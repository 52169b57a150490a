// The shop, the diamond recharge, the gift packs, the prop bundle banner and the activities list,
// headless, with the desktop billing host answering each payment as KORVEL_PAY_RESULT says: what
// each screen shows, what a purchase charges and grants (once per success, nothing on a cancel or
// an error), and korvel-server keeping a recharge.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "../game/HttpsTestSupport.h"
#include "../game/ProfileTestSupport.h"
#include "Base/ArmatureEventData.h"
#include "Base/ArmaturePlayer.h"
#include "Base/DesktopJavaHost.h"
#include "Base/GamePetsData.h"
#include "Base/GamePieceData.h"
#include "Base/GamePropsData.h"
#include "Base/JavaCallbackPerform.h"
#include "Base/JaveNativeInterface.h"
#include "Base/PayApi.h"
#include "Base/PropModel.h"
#include "Base/RoleModel.h"
#include "Base/StoreKey.h"
#include "Base/ZelqTab.h"
#include "Base/ZelqTableView.h"
#include "ServerProcess.h"
#include "competition/BannerAd.h"
#include "competition/BigGiftDlg.h"
#include "competition/GiftNewbieDlg.h"
#include "competition/OnSaleDlg.h"
#include "competition/RechargeDialog.h"
#include "competition/Shop.h"
#include "competition/ShopCard.h"
#include "competition/ShopCoinTableCell.h"
#include "competition/ShopCoinTableData.h"
#include "competition/ShopMedTableCell.h"
#include "competition/ShopMedTableData.h"
#include "competition/ShopPropsTableCell.h"
#include "competition/ShopPropsTableData.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/nodes/Label.h"
#include "home/PropShowDlg.h"

using namespace engine;

namespace {

#ifndef KORVEL_SERVER_EXECUTABLE
#error "the build names the korvel-server program in KORVEL_SERVER_EXECUTABLE"
#endif

// SetUp registers its own factory under this id, one that notes each opening in m_rewards, so
// tests can count the reward popups.
const int kRewardDialogId = 30010;

// Looks at direct children only, unlike collect below, and returns a list of its own, so callers
// may remove the found nodes while looping over it.
template <typename T>
std::vector<T*> childrenOf(Node* parent) {
    std::vector<T*> out;
    if (!parent) return out;
    for (Node* child : parent->getChildren())
        if (auto* found = dynamic_cast<T*>(child)) out.push_back(found);
    return out;
}

// Rows of a table in korvel-server's database.
int countRows(const std::string& dataDir, const char* table) {
    sqlite3* db = nullptr;
    // Stays -1 when the database cannot be opened or the query fails, which keeps a failure apart
    // from an empty table.
    int rows = -1;
    if (sqlite3_open((dataDir + "/korvel-server.sqlite").c_str(), &db) == SQLITE_OK) {
        sqlite3_stmt* q = nullptr;
        // SQLite cannot bind a table name as a parameter, so the name is joined into the text.
        const std::string sql = std::string("SELECT COUNT(*) FROM ") + table;
        if (sqlite3_prepare_v2(db, sql.c_str(), -1, &q, nullptr) == SQLITE_OK && sqlite3_step(q) == SQLITE_ROW)
            rows = sqlite3_column_int(q, 0);
        // The statement has to be finalized before the close, because sqlite3_close refuses while
        // one is open. Finalizing a null statement does nothing, so a failed prepare needs no
        // branch.
        sqlite3_finalize(q);
    }
    sqlite3_close(db);
    return rows;
}

// Walks the whole subtree depth first and adds each match before the matches below it. `node` must
// not be null, and `out` is appended to, not cleared.
template <typename T>
void collect(Node* node, std::vector<T*>& out) {
    for (Node* child : node->getChildren()) {
        if (auto* found = dynamic_cast<T*>(child)) out.push_back(found);
        collect(child, out);
    }
}

// Purchases go out through PayApi, the desktop host answers them, and a test sees the outcome only
// after settle(). The order in a test is therefore answerWith, the purchase, settle, then the
// checks.
class ShopFlow : public https_test::ClientEnv {
protected:
    void SetUp() override {
        ClientEnv::SetUp();
        ::unsetenv("KORVEL_PAY_RESULT");
        auto host = std::make_unique<DesktopJavaHost>();
        // Ownership moves to JaveNativeInterface on the next line, so this plain pointer is kept
        // for waiting on results and is not used once TearDown has taken the host out.
        m_host = host.get();
        JaveNativeInterface::getInstance()->setHost(std::move(host));
        for (const char* sheet : {"ui/shop/shop.plist", "ui/BigGiftDlg/BigGiftDlg.plist", "ui/main_new/main_new.plist",
                                  "texiao/propsbg.plist", "texiao/frameLight.plist", "props/prop.plist",
                                  "ui/sceneRange/scenerange.plist", "ui/main/main.plist"})
            SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        const auto npc = ArmatureDataManager::packageFiles("ui/npc/npc");
        ArmatureDataManager::getInstance()->addArmatureFileInfo(npc.image, npc.sheet, npc.skeleton);
        // Some tests install a props table of their own, so each test begins by putting the
        // shipped one back.
        setProps(profile_test::shippedTable("props.txt"));
        Shop::registerFactory();
        RechargeDialog::registerFactory();
        BigGiftDlg::registerFactory();
        OnSaleDlg::registerFactory();
        // The comma expression notes the opening first and then returns the dialog. Only the
        // number of entries matters, not the 0.
        DialogManager::registerDialog(kRewardDialogId, [] { return m_rewards.push_back(0), PropShowDlg::create(); });
        m_rewards.clear();
        // Zero balances let the tests compare against plain totals instead of differences.
        user()->m_gold = 0;
        user()->m_diamond = 0;
    }
    // Outstanding answers are collected while the host is still installed, and the frames after
    // that deliver them. Only then can a waiting count of zero mean that every purchase was
    // answered.
    void TearDown() override {
        m_host->waitForResults();
        harness().step(3);
        EXPECT_EQ(PayApi::getInstance()->getWaitingCount(), 0u) << "a test left a purchase unanswered";
        for (int id : {Shop::DIALOG_ID, RechargeDialog::DIALOG_ID, BigGiftDlg::DIALOG_ID, OnSaleDlg::DIALOG_ID,
                       kRewardDialogId})
            DialogManager::registerDialog(id, nullptr);
        JaveNativeInterface::getInstance()->setHost(nullptr);
        ::unsetenv("KORVEL_PAY_RESULT");
        // The flag lives in a singleton, so it is lowered here to keep the next test from starting
        // with a free egg.
        ZelqData::getInstance()->setFreeEgg(false);
        ClientEnv::TearDown();
    }

    // The table is stored before initConfig so that the configuration is rebuilt from the new
    // rows. Tests call this before creating the lists that should show them.
    void setProps(const std::string& table) {
        KeyValueStore::getInstance()->setStringForKey("props.txt", table);
        ZelqData::getInstance()->m_gameConfigs->initConfig();
    }
    // A props table of the given rows: id, price, buytype, minBuycount, giftcount.
    static std::string propsTable(const std::vector<std::vector<std::string>>& rows) {
        Json::Value table(Json::objectValue);
        for (const char* column : {"id", "price", "buytype", "minBuycount", "giftcount", "name"})
            table["columns"].append(column);
        for (const auto& row : rows) {
            Json::Value line(Json::arrayValue);
            for (const std::string& cell : row) line.append(cell);
            // The sixth column, name, is filled in here, so a row must bring exactly five cells;
            // {"2001", "4", "0", "8000", "0"} is named "Row 2001".
            line.append("Row " + row[0]);
            table["data"].append(line);
        }
        return Tools::getInstance()->JsonToString(table);
    }

    // param1 carries the opener's choice: a tab for the shop, a pack for the big gift dialog. The
    // default -1 leads to the props tab in the one and to no pack at all in the other.
    EventData* record(int id, int param1 = -1) {
        EventData* data = EventData::create();
        data->m_dialogId = id;
        data->m_param1 = param1;
        data->m_showType = 1;
        data->m_parent = m_scene;
        return data;
    }
    template <typename D>
    D* open(int id, int param1 = -1) {
        // The cast gives null when the id yields no dialog or one of another type.
        auto* dialog = dynamic_cast<D*>(DialogManager::getInstance()->createDialog(record(id, param1)));
        harness().stepSeconds(1.2f);  // the pop-in, and the shop's lists after 0.5 s
        return dialog;
    }
    // Pays with the billing host answering `result`, and lets its answer arrive.
    void answerWith(const char* result) { ::setenv("KORVEL_PAY_RESULT", result, 1); }
    // Waiting comes first so that the host has handed its answer over, and the frames then let the
    // game take it up. Checks made between the two steps could still see the old balance.
    void settle() {
        m_host->waitForResults();
        harness().step(3);
    }
    // The billing host answering once more, as if it repeated itself.
    void strayResult(const std::string& text) {
        // This enters where the host's own answers do, but with no purchase behind it, so it must
        // not grant anything.
        JavaCallbackPerform::handOver(JavaCallbackPerform::PAY_RESULT, text);
        harness().step(3);
    }
    // The count held in memory; storedCount below reads the saved one, and comparing the two shows
    // whether a purchase was written out.
    int owned(int prop) { return user()->m_props->getNumById(prop); }
    int storedCount(int prop) {
        Json::Value list;
        safeJson::parse(KeyValueStore::getInstance()->getStringForKey("prop"), list);
        for (const Json::Value& row : list)
            if (safeJson::memberInt(row, "id") == prop) return safeJson::memberInt(row, "num");
        // A prop without a row in the stored list counts as none owned.
        return 0;
    }
    // Searches at any depth, so passing one list gives its cards and passing the shop's layer
    // gives those of all its lists.
    template <typename Cell>
    std::vector<Cell*> cells(Node* under) {
        std::vector<Cell*> out;
        collect(under, out);
        return out;
    }
    // A node's position is in its parent's space, so the parent does the conversion. The node must
    // therefore have a parent.
    void tapNode(Node* node) { harness().tap(node->getParent()->convertToWorldSpace(node->getPosition())); }
    // A list out of use is moved to the park position, not made invisible, so its position is what
    // tells. A list not yet created counts as not shown.
    static bool shown(ZelqTableView* list) { return list && list->getPosition() != ZelqTableView::kParkPosition; }

    DesktopJavaHost* m_host = nullptr;
    // Static because the factory lambda in SetUp captures nothing. It is shared between tests for
    // that reason, and SetUp empties it.
    static std::vector<int> m_rewards;
};

std::vector<int> ShopFlow::m_rewards;

}  // namespace

TEST_F(ShopFlow, TheOpenerPicksTheTabAndOnlyThePropsScroll) {
    struct Case {
        int param1;
        int tab;
    };
    // 0, 1 and 2 name a tab directly, while -1 and 7 lie outside that range and fall back to tab
    // 1.
    for (const Case& c : {Case{-1, 1}, Case{0, 0}, Case{1, 1}, Case{2, 2}, Case{7, 1}}) {
        SCOPED_TRACE(c.param1);
        Shop* shop = open<Shop>(Shop::DIALOG_ID, c.param1);
        ASSERT_NE(shop, nullptr);
        ASSERT_NE(shop->m_coinList, nullptr) << "the lists come 0.5 s after entry";
        EXPECT_EQ(shop->m_tab->getTab(), c.tab);
        EXPECT_EQ(shown(shop->m_coinList), c.tab == 0);
        EXPECT_EQ(shown(shop->m_propList), c.tab == 1);
        EXPECT_EQ(shown(shop->m_potionList), c.tab == 2);
        EXPECT_FALSE(shop->m_coinList->isTouchEnabled());
        EXPECT_TRUE(shop->m_propList->isTouchEnabled());
        EXPECT_FALSE(shop->m_tab->getButton(2)->isVisible()) << "the potions tab is out of reach";
        shop->close();
        harness().step(3);
    }
}

TEST_F(ShopFlow, ListsOfferOnlyTheRowsTheyCanSell) {
    RefPtr<ShopPropsTableData> props(ShopPropsTableData::create());
    // The exact list is expected, in order; 5004 and 5009 are not offered.
    EXPECT_EQ(props->m_items, (std::vector<std::string>{"5001", "5002", "5003", "5005", "5006", "5007", "5008", "5010"}));
    // A gold row outside 2001-2004 would charge a pay item that sells something else.
    setProps(propsTable({{"2001", "4", "0", "8000", "0"}, {"2005", "6", "0", "1", "0"}, {"2000", "6", "0", "1", "0"},
                         {"3001", "10", "1", "1", "0"}}));
    RefPtr<ShopCoinTableData> coins(ShopCoinTableData::create());
    // 2000 and 2005 lie just outside either end of the range and 3001 belongs to the potions,
    // which leaves 2001 alone.
    EXPECT_EQ(coins->m_items, std::vector<std::string>{"2001"});
    RefPtr<ShopMedTableData> potions(ShopMedTableData::create());
    EXPECT_EQ(potions->m_items, std::vector<std::string>{"3001"});
}

TEST_F(ShopFlow, TheKeeperNodsAfterEveryThirdBlink) {
    Shop* shop = open<Shop>(Shop::DIALOG_ID);
    ASSERT_NE(shop->m_keeper, nullptr);
    // Hands the shop a made-up armature event directly, so the test does not have to wait for the
    // animation to play.
    auto loop = [&](const char* movement, int kind) {
        RefPtr<ArmatureEventData> event(new ArmatureEventData(ArmatureEventData::EVENT_MOVEMENT));
        // The RefPtr holds a reference of its own, so the one from `new` is dropped and the event
        // goes away when the lambda ends.
        event->release();
        event->m_movementID = movement;
        event->m_movementType = kind;
        shop->playCallback(event.get());
    };
    loop("sdn_zhayan", 2);
    loop("sdn_zhayan", 2);
    EXPECT_EQ(shop->m_blinkCount, 2);
    // The count goes 1, 2 and then back to 0, since the third loop starts the nod and begins a new
    // round.
    loop("sdn_zhayan", 2);
    EXPECT_EQ(shop->m_blinkCount, 0) << "the third loop nods";
    loop("sdn_diantou", 1);
    loop("sdn_zhayan", 1);  // a completion of the blink is not a loop
    EXPECT_EQ(shop->m_blinkCount, 0);
}

TEST_F(ShopFlow, APropCostsItsPriceInItsCurrencyAndEveryCardRefreshes) {
    struct Case {
        int prop;
        bool gold;
        int balanceOverPrice;  // 0: exactly the price; -1: one short
        bool buys;
    };
    Shop* shop = open<Shop>(Shop::DIALOG_ID);
    ASSERT_NE(shop->m_propList, nullptr);
    // All cases share one shop and one profile, so counts carry over from case to case; that is
    // why `before` is read each time. 5002 and 5005 are paid in gold, 5003 in diamonds.
    for (const Case& c : {Case{5002, true, 0, true}, Case{5002, true, -1, false}, Case{5003, false, 0, true},
                          Case{5003, false, -1, false}, Case{5005, true, 3, true}}) {
        SCOPED_TRACE(c.prop);
        SCOPED_TRACE(c.balanceOverPrice);
        PropModel row(c.prop);
        // The other currency is left at 0, so a price taken from the wrong balance shows up in the
        // checks.
        user()->m_gold = c.gold ? row.price() + c.balanceOverPrice : 0;
        user()->m_diamond = c.gold ? 0 : row.price() + c.balanceOverPrice;
        const int before = owned(c.prop);
        ShopPropsTableCell* card = nullptr;
        for (ShopPropsTableCell* cell : cells<ShopPropsTableCell>(shop->m_propList))
            if (cell->rowId() == c.prop) card = cell;
        ASSERT_NE(card, nullptr);
        card->payClicked();
        EXPECT_EQ(owned(c.prop), before + (c.buys ? row.minBuyNums() : 0));
        EXPECT_EQ(storedCount(c.prop), owned(c.prop)) << "the count is stored at once";
        // With 3 over the price, 3 are left after buying. A refused purchase leaves the balance as
        // it was, and since the refused cases are all one short, that is the price minus 1.
        EXPECT_EQ(c.gold ? user()->m_gold : user()->m_diamond, c.buys ? c.balanceOverPrice : row.price() - 1);
        // Every card on screen shows the new count, the potions list's too.
        for (ShopPropsTableCell* cell : cells<ShopPropsTableCell>(shop->m_layer))
            if (cell->rowId() == c.prop) {
                EXPECT_EQ(cell->m_countLabel->getString(), std::to_string(owned(c.prop)));
            }
    }
    // None of these props opens the reward popup, unlike the egg in the test further down.
    EXPECT_TRUE(m_rewards.empty());
}

// The card centres the row's icon on the owned-now box: the box must be drawn over it.
TEST_F(ShopFlow, TheOwnedCountIsDrawnOverTheIcon) {
    Shop* shop = open<Shop>(Shop::DIALOG_ID);
    const std::vector<ShopPropsTableCell*> cards = cells<ShopPropsTableCell>(shop->m_propList);
    // Without a card the loop would pass having checked nothing.
    ASSERT_FALSE(cards.empty());
    for (ShopPropsTableCell* card : cards) {
        SCOPED_TRACE(card->rowId());
        Node* icon = card->getChildByTag(ShopCard::TAG_ICON);
        Node* box = card->m_countLabel->getParent();
        ASSERT_NE(icon, nullptr);
        // Local z-order ranks only children of the same parent, so box and icon must both hang on
        // the card before their orders can be compared.
        ASSERT_EQ(box->getParent(), card);
        // If the two did not overlap, the drawing order would make no visible difference and the
        // check below would prove nothing.
        ASSERT_TRUE(box->getBoundingBox().intersectsRect(icon->getBoundingBox()));
        EXPECT_GT(box->getLocalZOrder(), icon->getLocalZOrder());
    }
}

TEST_F(ShopFlow, TheLuckyEggIsFreeOnceAndHatchesOneMagnetOrShield) {
    // Raised before the shop opens, so the egg's card comes up with the free text in place of its
    // price.
    ZelqData::getInstance()->setFreeEgg(true);
    Shop* shop = open<Shop>(Shop::DIALOG_ID);
    ShopPropsTableCell* egg = nullptr;
    for (ShopPropsTableCell* cell : cells<ShopPropsTableCell>(shop->m_propList))
        if (cell->rowId() == ShopPropsTableCell::LUCKY_EGG) egg = cell;
    ASSERT_NE(egg, nullptr);
    EXPECT_TRUE(egg->m_freeText->isVisible());
    EXPECT_FALSE(egg->m_priceLabel->isVisible());

    // Short of the egg's price, even the free egg waits.
    user()->m_gold = 299;
    egg->payClicked();
    EXPECT_TRUE(ZelqData::getInstance()->getFreeEgg());
    EXPECT_TRUE(m_rewards.empty());

    // The price is 300: one gold less was refused even for the free egg, and exactly 300 is enough
    // and stays untouched.
    user()->m_gold = 300;
    egg->payClicked();
    EXPECT_EQ(user()->m_gold, 300) << "the free egg costs nothing";
    // The egg may hatch either prop, so the sum of both is checked.
    EXPECT_EQ(owned(5002) + owned(5005), 1);
    EXPECT_EQ(owned(5001), 0) << "an egg is never kept";
    EXPECT_EQ(m_rewards.size(), 1u);
    EXPECT_FALSE(ZelqData::getInstance()->getFreeEgg());
    EXPECT_TRUE(egg->m_priceLabel->isVisible());

    // The free egg is used up, so this click takes the 300 gold that the first one left.
    egg->payClicked();
    EXPECT_EQ(user()->m_gold, 0) << "the second egg is sold at its price";
    EXPECT_EQ(owned(5002) + owned(5005), 2);
    EXPECT_EQ(m_rewards.size(), 2u);
}

TEST_F(ShopFlow, EveryRealMoneyPurchaseGrantsOncePerSuccessAndNothingOtherwise) {
    struct Purchase {
        const char* name;
        std::function<void()> buy;
        std::function<bool()> granted;  // what one success gives is there
    };
    RefPtr<ShopCoinTableCell> goldCard(ShopCoinTableCell::create());
    goldCard->setData("2002");
    RefPtr<BannerAd> banner(BannerAd::create());
    // The lambdas refer to the card and the banner above by reference, so the list must not
    // outlive them.
    const std::vector<Purchase> purchases = {
        {"gold pack 2002", [&] { goldCard->payClicked(); }, [&] { return user()->m_gold == 13000; }},
        {"diamond pack 2",
         [&] {
             // The dialog is opened inside the purchase, so each of the three results gets a fresh
             // one.
             auto* recharge = open<RechargeDialog>(RechargeDialog::DIALOG_ID);
             // A failed ASSERT in here leaves only this lambda, and the test goes on to its own
             // checks.
             ASSERT_EQ(recharge->m_payBtns.size(), 5u);
             // Indexes start at 0, so 1 buys the second pack, worth 65 diamonds.
             recharge->rechargeHandler(1);
         },
         [&] { return user()->m_diamond == 65; }},
        {"big pack 0",
         [&] { tapNode(open<BigGiftDlg>(BigGiftDlg::DIALOG_ID, 0)->m_buyBtns[0]); },
         [&] {
             return user()->m_gold == 5000 && user()->m_diamond == 150 && owned(5008) == 5 && RoleModel(2).getIsHave() &&
                    BigGiftDlg::isBought(0);
         }},
        {"prop bundle",
         [&] { banner->menuCallback(nullptr); },
         [&] {
             // Each of the six props must stand at exactly 5; one missing or granted twice fails
             // the purchase.
             for (int prop : {5002, 5005, 5006, 5007, 5008, 5010})
                 if (owned(prop) != 5) return false;
             return true;
         }},
    };
    for (const Purchase& p : purchases) {
        for (const char* result : {"cancel", "error", "success"}) {
            SCOPED_TRACE(p.name);
            SCOPED_TRACE(result);
            // Each result starts from no props, no money and no pack bought. Without this, what
            // one success granted would still be there when the next purchase is cancelled.
            KeyValueStore::getInstance()->setStringForKey("prop", "[]");
            freshProfile();
            user()->m_gold = user()->m_diamond = 0;
            for (int pack = 0; pack < BigGiftDlg::PACK_COUNT; ++pack)
                ZelqData::getInstance()->setNativeInteger(StoreKey::bigGift(pack), 0);
            // The host answers from the environment variable, so it is set before the purchase
            // starts.
            answerWith(result);
            p.buy();
            settle();
            const bool success = std::string(result) == "success";
            EXPECT_EQ(p.granted(), success);
            if (!success) {
                // A cancel or an error must leave both balances at zero as well, since granted()
                // alone would miss a partial grant.
                EXPECT_EQ(user()->m_gold + user()->m_diamond, 0);
                continue;
            }
            // The billing host saying "success" again grants nothing more.
            const int gold = user()->m_gold, diamonds = user()->m_diamond;
            strayResult("success");
            EXPECT_EQ(user()->m_gold, gold);
            EXPECT_EQ(user()->m_diamond, diamonds);
        }
        // The dialogs opened by the purchases stay on the scene, so they are cleared away before
        // the next kind of purchase.
        for (BaseDialog* dialog : childrenOf<BaseDialog>(m_scene)) dialog->removeFromParent();
        harness().step(2);
    }
}

TEST_F(ShopFlow, TheNewbiePackPaysOnceRecordsItselfAndCloses) {
    GiftNewbieDlg* gift = GiftNewbieDlg::create();
    m_scene->addChild(gift, 1000);
    // A weak reference does not keep the popup alive, so it turns null once the popup is gone.
    WeakRef<GiftNewbieDlg> weak(gift);
    m_recorder = std::make_unique<https_test::Recorder>(std::vector<std::string>{"41002", "410014"});
    answerWith("success");
    // Starts the payment with the popup's own callback and pay item instead of tapping its button.
    PayApi::getInstance()->asynPay(gift, &GiftNewbieDlg::payCallBack, GiftNewbieDlg::PAY_ITEM);
    settle();
    EXPECT_EQ(user()->m_gold, 5000);
    EXPECT_EQ(user()->m_diamond, 30);
    EXPECT_EQ(ZelqData::getInstance()->getNativeInteger(StoreKey::NEW_GIFT_KEY, 0), 1);
    EXPECT_EQ(m_recorder->count("41002"), 1u);
    ASSERT_GE(m_recorder->count("410014"), 1u);
    // Other 410014 events may carry an object, so it is enough that one of those heard came
    // without.
    bool bare = false;
    for (const auto& heard : m_recorder->of("410014")) bare = bare || !heard.hasObject;
    EXPECT_TRUE(bare) << "the hub's gift buttons hear a bare 410014";
    EXPECT_EQ(weak.get(), nullptr) << "the popup closes after its purchase";
}

TEST_F(ShopFlow, BigPacksShowByTheOpenerAndTheLastPurchaseCloses) {
    // Pack 1 counts as bought before the dialog opens, so its panel still shows below but its
    // button is disabled.
    ZelqData::getInstance()->setNativeInteger(StoreKey::bigGift(1), 1);
    BigGiftDlg* all = open<BigGiftDlg>(BigGiftDlg::DIALOG_ID, 3);
    ASSERT_NE(all, nullptr);
    for (int i = 0; i < BigGiftDlg::PACK_COUNT; ++i) EXPECT_TRUE(all->m_panels[i]->isVisible());
    EXPECT_EQ(all->m_closeBtn->getPosition(), Vec2(1240, 690));
    EXPECT_TRUE(all->m_buyBtns[0]->isEnabled());
    EXPECT_FALSE(all->m_buyBtns[1]->isEnabled()) << "an owned pack cannot be bought again";
    all->hide();
    harness().step(3);

    // With a single pack asked for, its panel moves to (640, 340), the close button moves with it,
    // and pack 0 gets no buy button at all.
    BigGiftDlg* one = open<BigGiftDlg>(BigGiftDlg::DIALOG_ID, 2);
    EXPECT_FALSE(one->m_panels[0]->isVisible());
    EXPECT_TRUE(one->m_panels[2]->isVisible());
    EXPECT_EQ(one->m_panels[2]->getPosition(), Vec2(640, 340));
    EXPECT_EQ(one->m_closeBtn->getPosition(), Vec2(774, 622));
    EXPECT_EQ(one->m_buyBtns[0], nullptr);
    // Pack 1 was recorded at the start and pack 0 is recorded here, so buying pack 2 completes the
    // set.
    ZelqData::getInstance()->setNativeInteger(StoreKey::bigGift(0), 1);
    WeakRef<BigGiftDlg> weak(one);
    answerWith("success");
    tapNode(one->m_buyBtns[2]);
    settle();
    EXPECT_TRUE(user()->m_pets->checkIdIsExit(8));
    EXPECT_EQ(weak.get(), nullptr) << "all three bought: the dialog closes";

    // -1 still opens the dialog, but no panel is visible.
    BigGiftDlg* none = open<BigGiftDlg>(BigGiftDlg::DIALOG_ID, -1);
    for (int i = 0; i < BigGiftDlg::PACK_COUNT; ++i) EXPECT_FALSE(none->m_panels[i]->isVisible());
}

TEST_F(ShopFlow, TheRechargeClosesWithOne410019AndDrawsOnlyTheRowsThereAre) {
    m_recorder = std::make_unique<https_test::Recorder>(std::vector<std::string>{"410019"});
    RechargeDialog* recharge = open<RechargeDialog>(RechargeDialog::DIALOG_ID);
    ASSERT_NE(recharge, nullptr);
    answerWith("success");
    recharge->rechargeHandler(4);
    settle();
    EXPECT_EQ(user()->m_diamond, 870) << "minBuycount + giftcount of the fifth pack row";
    // The event belongs to closing, so it must not have been heard yet; after close() exactly one
    // is expected.
    EXPECT_EQ(m_recorder->count("410019"), 0u) << "buying does not close";
    recharge->close();
    harness().step(3);
    ASSERT_EQ(m_recorder->count("410019"), 1u);
    EXPECT_TRUE(m_recorder->of("410019")[0].hasObject);

    // Two rows must give two pay buttons, where the shipped table gave five.
    setProps(propsTable({{"1001", "2", "0", "20", "0"}, {"1002", "4", "0", "60", "5"}}));
    RechargeDialog* short2 = open<RechargeDialog>(RechargeDialog::DIALOG_ID);
    EXPECT_EQ(short2->m_payBtns.size(), 2u);
}

TEST_F(ShopFlow, ARechargeClosedBeforeTheAnswerIsNotPaid) {
    RechargeDialog* recharge = open<RechargeDialog>(RechargeDialog::DIALOG_ID);
    WeakRef<RechargeDialog> weak(recharge);
    answerWith("success");
    recharge->rechargeHandler(0);
    // The dialog goes after the payment was asked for and before its answer is delivered. The weak
    // reference makes sure it is really gone before settle() lets the answer in.
    recharge->removeFromParent();
    harness().step(2);
    ASSERT_EQ(weak.get(), nullptr);
    settle();
    // No diamonds arrive without the dialog, and TearDown still demands that the purchase is not
    // left waiting.
    EXPECT_EQ(user()->m_diamond, 0);
}

TEST_F(ShopFlow, APotionAsksFirstAndIsRefusedWithTheRechargeWhenShort) {
    RefPtr<ShopMedTableCell> card(ShopMedTableCell::create());
    card->setData("3002");
    user()->m_diamond = 17;  // price 18
    // payClicked only brings up the question; the purchase is tried when the box's confirm
    // callback runs.
    card->payClicked();
    ASSERT_EQ(boxes().size(), 1u) << "the confirmation box";
    boxes()[0]->m_okCallBack.call();
    harness().step(2);
    EXPECT_EQ(owned(3002), 0);
    EXPECT_EQ(user()->m_diamond, 17);
    EXPECT_GE(boxes().size(), 2u) << "the result box offers the recharge";

    user()->m_diamond = 18;
    // payHandler buys without asking. At exactly the price of 18 the potion is granted and nothing
    // is left over.
    card->payHandler();
    EXPECT_EQ(owned(3002), 1);
    EXPECT_EQ(user()->m_diamond, 0);
    EXPECT_EQ(card->m_countLabel->getString(), "1");
}

TEST_F(ShopFlow, TheActivitiesListClaimsAndRetriesANullListOnlyAFewTimes) {
    auto* dialog = dynamic_cast<OnSaleDlg*>(DialogManager::getInstance()->createDialog(record(OnSaleDlg::DIALOG_ID)));
    ASSERT_NE(dialog, nullptr);
    EventData* reply = EventData::create();
    reply->m_json = "null";
    // Ten null replies in a row must neither build a list nor keep the dialog asking without end.
    for (int i = 0; i < 10; ++i) dialog->initData(reply);
    EXPECT_EQ(dialog->m_tableView, nullptr);

    // An empty array is a proper answer, unlike null: the view is created, but without a table in
    // it.
    reply->m_json = "[]";
    dialog->initData(reply);
    ASSERT_NE(dialog->m_tableView, nullptr);
    EXPECT_EQ(dialog->m_tableView->getTable(), nullptr) << "no rows, no list";

    reply->m_json = R"([{"currentprogress":3,"targetprogress":3,"result":1},
                        {"currentprogress":9,"targetprogress":9,"result":1},
                        {"currentprogress":1,"targetprogress":9,"result":0}])";
    dialog->initData(reply);
    dialog->initData(reply);
    EXPECT_EQ(childrenOf<OnSaleDlgTableView>(dialog->m_listLayer).size(), 1u) << "a later list replaces the first";
    ASSERT_NE(dialog->m_tableView->getTable(), nullptr);

    // Starting from 10 pieces shows that the claim adds its 400 to the count, giving 410, instead
    // of overwriting it.
    user()->m_pieces->updateById(6, 10);
    dialog->ListCallBack(2);
    EXPECT_EQ(user()->m_pieces->getPieceById(6), 410);
    dialog->ListCallBack(1);
    EXPECT_TRUE(user()->m_pets->checkIdIsExit(9));
}

TEST_F(ShopFlow, ARechargeReachesKorvelServerForThePlayer) {
    // The server keeps its data in a folder under the test's own directory, the same one countRows
    // opens at the end.
    ServerProcess server(KORVEL_SERVER_EXECUTABLE, m_dir + "/server");
    ASSERT_TRUE(server.ready()) << "korvel-server did not start";
    // Has to be set before the first post, so that the login goes to this server.
    https()->m_baseUrl = server.url();
    post("1004", param(2));
    ASSERT_TRUE(pump([&] { return m_recorder->count("1005") >= 1; })) << "no login answer";
    RechargeDialog* recharge = open<RechargeDialog>(RechargeDialog::DIALOG_ID);
    answerWith("success");
    recharge->rechargeHandler(0);
    settle();
    ASSERT_EQ(user()->m_diamond, 20);
    // The purchase has so far changed only the local balance; this sends the 20 to the server as a
    // separate step.
    https()->sendChargeSubmit(param(20));
    // The condition never holds, so this simply keeps things running for half a second while the
    // submission goes through.
    pump([] { return false; }, 0.5);

    // A second login brings back what the server kept of the player.
    user()->m_diamond = 0;
    // The zero is saved too, so a balance of 20 after the next login can only have come from the
    // server.
    user()->saveNativeUserData();
    post("1004", param(1));
    // The recorder keeps counting from the first login, so the second answer is the one that
    // brings the count to 2.
    ASSERT_TRUE(pump([&] { return m_recorder->count("1005") >= 2; })) << "no second login answer";
    EXPECT_EQ(user()->m_diamond, 20);
    // A single row shows that the recharge was stored, and stored once.
    EXPECT_EQ(countRows(m_dir + "/server", "recharges"), 1);
}
