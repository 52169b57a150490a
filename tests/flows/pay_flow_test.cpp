// Carrier-billing purchases through the desktop activity: the spinner, what the activity is told,
// and that only a "success" for the purchase itself calls its buyer, once.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "Base/JavaCallbackPerform.h"
#include "Base/PayApi.h"
#include "Base/PayItem.h"
#include "Base/ZelqLoad.h"
#include "JavaBridgeFlow.h"
#include "engine/nodes/Sprite.h"

using namespace engine;
using bridgeflow::PostRecorder;

namespace {

// A shop screen: counts its grants, and notes whether "410020" came before them.
class Buyer : public Ref {
public:
    static Buyer* create() { return static_cast<Buyer*>((new Buyer())->autorelease()); }
    void granted() {
        ++grants;
        sawSuccessFirst = successPosts > 0;
    }
    int grants = 0;
    int successPosts = 0;
    bool sawSuccessFirst = false;
};

class Payment : public bridgeflow::BridgeFlow {
protected:
    void SetUp() override {
        BridgeFlow::SetUp();
        m_buyer = Buyer::create();
        m_buyer->retain();
        NotificationCenter::getInstance()->addObserver(
            m_buyer, [this](Ref*) { ++m_buyer->successPosts; }, "410020");
    }
    void TearDown() override {
        if (m_buyer) m_buyer->release();
        BridgeFlow::TearDown();
    }

    // Pays for `index` with the activity answering `result`, and lets the answer arrive.
    bool buy(Buyer* buyer, int index, const char* result) {
        ::setenv("KORVEL_PAY_RESULT", result, 1);
        return PayApi::getInstance()->asynPay(buyer, &Buyer::granted, index);
    }
    // Another result from the activity, as if it answered twice.
    void strayResult(const std::string& text) {
        fromJavaThread([text]() { JavaCallbackPerform::handOver(JavaCallbackPerform::PAY_RESULT, text); });
        harness().step(2);
    }

    Buyer* m_buyer = nullptr;
};

}  // namespace

TEST_F(Payment, TheActivityIsToldTheItemsData) {
    ASSERT_TRUE(buy(m_buyer, 6, "cancel"));
    const std::vector<DesktopJavaHost::Call> calls = m_host->getCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].name, "payMoneyAsyn");
    EXPECT_EQ(calls[0].signature, "(IIILjava/lang/String;Ljava/lang/String;Ljava/lang/String;)V");
    const std::vector<JavaValue> expected = {6, 400, 8000, std::string("金币购买"), std::string("4元金币购买"),
                                             payItems[6].getBillingCode()};
    EXPECT_EQ(calls[0].args, expected);
    settle();
}

TEST_F(Payment, OnlySuccessCallsTheBuyer) {
    struct Case {
        const char* result;
        int grants;
        int successPosts;
    };
    const Case cases[] = {{"success", 1, 1}, {"cancel", 0, 0}, {"error", 0, 0}, {"fail", 0, 0}, {"SUCCESS", 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.result);
        m_buyer->grants = m_buyer->successPosts = 0;
        ASSERT_TRUE(buy(m_buyer, 1, c.result));
        EXPECT_TRUE(ZelqLoad::getInstance()->m_shown);
        EXPECT_EQ(ZelqLoad::getInstance()->m_spinner->getParent(), m_scene);
        harness().step(2);
        settle();
        EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
        EXPECT_EQ(m_buyer->grants, c.grants);
        EXPECT_EQ(m_buyer->successPosts, c.successPosts);
        EXPECT_EQ(PayApi::getInstance()->getWaitingCount(), 0u);
    }
    EXPECT_TRUE(m_buyer->sawSuccessFirst) << "\"410020\" is posted before the buyer is called";
}

TEST_F(Payment, TwoPurchasesInARowEachCallTheirOwnBuyerOnce) {
    Buyer* second = Buyer::create();
    second->retain();
    ASSERT_TRUE(buy(m_buyer, 2, "success"));
    ASSERT_TRUE(buy(second, 7, "success"));
    EXPECT_TRUE(NotificationCenter::getInstance()->hasObserver(PayApi::getInstance(), "410014"));
    settle();
    EXPECT_EQ(m_buyer->grants, 1);
    EXPECT_EQ(second->grants, 1);
    EXPECT_EQ(m_buyer->successPosts, 2);
    second->release();
}

TEST_F(Payment, AResultThatAnswersNoPurchaseGrantsNothing) {
    strayResult("success");  // no purchase was ever started
    EXPECT_EQ(m_buyer->successPosts, 0);

    ASSERT_TRUE(buy(m_buyer, 3, "success"));
    settle();
    ASSERT_EQ(m_buyer->grants, 1);
    strayResult("success");  // the same purchase answered twice
    EXPECT_EQ(m_buyer->grants, 1);
    EXPECT_EQ(m_buyer->successPosts, 1);

    ASSERT_TRUE(buy(m_buyer, 3, "cancel"));
    settle();
    strayResult("success");  // after a cancel, a late "success" still buys nothing
    EXPECT_EQ(m_buyer->grants, 1);
}

TEST_F(Payment, AResultPostedWithoutObjectChangesNothing) {
    PostRecorder recorder({"410014"});
    ::setenv("KORVEL_PAY_RESULT", "success", 1);
    ASSERT_TRUE(PayApi::getInstance()->asynPay(m_buyer, &Buyer::granted, 10));
    // A gift dialog's own post after its purchase, and a record that came from no activity.
    NotificationCenter::getInstance()->postNotification("410014");
    EventData* forged = EventData::create();
    forged->m_json = "success";
    NotificationCenter::getInstance()->postNotification("410014", forged);
    EXPECT_TRUE(ZelqLoad::getInstance()->m_shown);
    EXPECT_EQ(m_buyer->grants, 0);
    EXPECT_EQ(PayApi::getInstance()->getWaitingCount(), 1u);
    settle();
    EXPECT_EQ(m_buyer->grants, 1) << "the real answer still reaches its purchase";
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
}

TEST_F(Payment, ABuyerWhoseScreenClosedIsNotCalled) {
    Buyer* gone = Buyer::create();  // only the pool holds it: freed when this frame ends
    ASSERT_TRUE(buy(gone, 11, "success"));
    settle();
    EXPECT_EQ(m_buyer->successPosts, 1) << "the payment itself succeeded";
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
}

TEST_F(Payment, AStartedPurchaseLeavesNoBuyerBehind) {
    ASSERT_TRUE(buy(m_buyer, 4, "cancel"));
    settle();
    ::setenv("KORVEL_PAY_RESULT", "success", 1);
    ASSERT_TRUE(PayApi::getInstance()->asynPayWexo(5));  // a purchase without a buyer of its own
    settle();
    EXPECT_EQ(m_buyer->grants, 0);
    EXPECT_EQ(m_buyer->successPosts, 1);
}

TEST_F(Payment, APurchaseThatCannotStartShowsNothingAndWaitsForNothing) {
    for (int index : {-1, 15}) {
        EXPECT_FALSE(buy(m_buyer, index, "success")) << index;
        // A fresh spinner is flagged shown before its first show; what counts is that it is on no screen.
        EXPECT_EQ(ZelqLoad::getInstance()->m_spinner->getParent(), nullptr);
    }
    EXPECT_TRUE(m_host->getCalls().empty());

    // No activity to ask: the spinner must not stay up and block the screen.
    class NoActivity : public JavaHost {
    public:
        Activity getActivity() override { return nullptr; }
        bool callVoidMethod(const Activity&, const std::string&, const std::string&,
                            const std::vector<JavaValue>&) override {
            return false;
        }
        bool callStringMethod(const Activity&, const std::string&, const std::string&, const std::vector<JavaValue>&,
                              std::string&) override {
            return false;
        }
    };
    std::unique_ptr<JavaHost> desktop = JaveNativeInterface::getInstance()->setHost(std::make_unique<NoActivity>());
    EXPECT_FALSE(buy(m_buyer, 1, "success"));
    EXPECT_FALSE(PayApi::getInstance()->asynPayMM(1));
    EXPECT_FALSE(ZelqLoad::getInstance()->m_shown);
    EXPECT_EQ(PayApi::getInstance()->getWaitingCount(), 0u);
    JaveNativeInterface::getInstance()->setHost(std::move(desktop));
    harness().step(2);
    EXPECT_EQ(m_buyer->grants, 0);
}

TEST_F(Payment, TheCodeOnlyVariantPassesTheBillingCode) {
    ::setenv("KORVEL_PAY_RESULT", "success", 1);
    m_buyer->grants = 0;
    PayApi::getInstance()->m_buyer.set(m_buyer, &Buyer::granted);
    ASSERT_TRUE(PayApi::getInstance()->asynPayMM(14));
    const std::vector<DesktopJavaHost::Call> calls = m_host->getCalls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].signature, "(Ljava/lang/String;)V");
    EXPECT_EQ(calls[0].args, std::vector<JavaValue>{payItems[14].getBillingCode()});
    settle();
    EXPECT_EQ(m_buyer->grants, 1);
}
