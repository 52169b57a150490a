/*
 * Checks registration, sender filtering and changes made during a post, with observers that record
 * what reaches them. Each test works on the shared center, which TearDown() destroys.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Node.h"

using engine::NotificationCenter;
using engine::Ref;

namespace {

class Observer {
public:
    void onEvent(Ref* object) { received.push_back(object); }
    std::vector<Ref*> received;
};

class NotificationCenterTest : public ::testing::Test {
protected:
    // Observers are registered by the address of local variables, so the instance must go with the
    // test or a later one would meet stale registrations.
    void TearDown() override { NotificationCenter::destroyInstance(); }
    NotificationCenter* center = NotificationCenter::getInstance();
};

}  // namespace

TEST_F(NotificationCenterTest, DuplicateKeyRefusedAndRunsOnce) {
    Observer o;
    EXPECT_TRUE(center->addObserver(&o, &Observer::onEvent, "1005"));
    EXPECT_FALSE(center->addObserver(&o, &Observer::onEvent, "1005"));
    center->postNotification("1005");
    EXPECT_EQ(o.received.size(), 1u);
}

TEST_F(NotificationCenterTest, SenderFiltersAndObjectIsPassed) {
    engine::Node* a = engine::Node::create();
    engine::Node* b = engine::Node::create();
    Observer any, onlyA;
    center->addObserver(&any, &Observer::onEvent, "N");
    center->addObserver(&onlyA, &Observer::onEvent, "N", a);
    center->postNotification("N", a);
    center->postNotification("N", b);
    EXPECT_EQ(any.received, (std::vector<Ref*>{a, b}));
    EXPECT_EQ(onlyA.received, (std::vector<Ref*>{a}));
}

TEST_F(NotificationCenterTest, ObserversMayRemoveThemselvesAndOthersWhilePosting) {
    std::vector<std::string> calls;
    int first, second, third;
    // The ints are never read; their addresses serve as observer identities. In the first post
    // "second" is removed before its turn and "third", added meanwhile, is not called. The next
    // post reaches "third" alone.
    center->addObserver(&first, [&](Ref*) {
        calls.push_back("first");
        center->removeAllObservers(&first);
        center->removeObserver(&second, "N");
        center->addObserver(&third, [&](Ref*) { calls.push_back("third"); }, "N");
    }, "N");
    center->addObserver(&second, [&](Ref*) { calls.push_back("second"); }, "N");
    center->postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"first"}));
    calls.clear();
    center->postNotification("N");
    EXPECT_EQ(calls, (std::vector<std::string>{"third"}));
}
