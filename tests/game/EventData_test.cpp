/*
 * Checks the EventData record and the target-and-member pairs it carries. A record enters the
 * autorelease pool even when made with a plain new, so a test either lets a pool drain free it or
 * retains it first and releases it later. The pairs do not keep their targets alive, so each test
 * releases its own target and can watch what a pair does once that target is gone.
 */
#include <gtest/gtest.h>

#include "Base/EventData.h"
#include "engine/base/AutoreleasePool.h"

using namespace engine;

namespace {

class Target : public Ref {
public:
    static Target* make() { return new Target(); }  // one reference, owned by the test
    void hit() { ++hits; }
    // Adds ten where hit() adds one, so the total tells which member ran.
    void hitAgain() { hits += 10; }
    int hits = 0;
};

class DerivedTarget : public Target {};

void drainPool() { AutoreleasePool::getInstance()->clear(); }

}  // namespace

TEST(EventData, StartsWithTheDocumentedDefaults) {
    EventData* data = new EventData();
    EXPECT_EQ(data->m_dialogId, -1);
    EXPECT_EQ(data->m_parent, nullptr);
    EXPECT_EQ(data->m_param1, -1);
    EXPECT_EQ(data->m_param2, -1);
    EXPECT_EQ(data->m_showType, 1);
    EXPECT_TRUE(data->m_text.empty());
    EXPECT_TRUE(data->m_json.empty());
    EXPECT_EQ(data->m_value, 0);
    EXPECT_FALSE(data->m_callFunc);
    for (const EventData::CallBack* pair : {&data->m_callBack1, &data->m_callBack2, &data->m_callBack3, &data->m_callBack4}) {
        EXPECT_FALSE(pair->isSet());
        EXPECT_FALSE(pair->call());
    }
    drainPool();
}

TEST(EventData, ARecordNobodyRetainsIsGoneWhenThePoolDrains) {
    drainPool();
    EventData* kept = EventData::create();
    WeakRef<EventData> loose(new EventData());
    WeakRef<EventData> held(kept);
    // The pool's reference and this one make two. The drain takes one away, leaving the count of 1
    // checked below, and the release() at the end frees the record.
    kept->retain();
    EXPECT_TRUE(AutoreleasePool::getInstance()->contains(kept));
    drainPool();
    EXPECT_EQ(loose.get(), nullptr);
    ASSERT_EQ(held.get(), kept);
    EXPECT_EQ(kept->getReferenceCount(), 1u);
    kept->release();
    EXPECT_EQ(held.get(), nullptr);
}

TEST(EventDataCallBack, RunsTheMemberOnItsTargetAndSkipsAFreedTarget) {
    Target* target = Target::make();
    EventData::CallBack pair(target, &Target::hit);
    ASSERT_TRUE(pair.isSet());
    EXPECT_EQ(pair.getTarget(), target);
    EXPECT_TRUE(pair());
    EXPECT_TRUE(pair.call());
    EXPECT_EQ(target->hits, 2);

    target->release();  // freed: the pair must not reach it (ASan reports the use otherwise)
    EXPECT_EQ(pair.getTarget(), nullptr);
    // isSet() tells whether the pair was filled in, not whether the target still lives. Code that
    // needs to know if the member ran has to look at the result of call().
    EXPECT_TRUE(pair.isSet());
    EXPECT_FALSE(pair.call());
}

TEST(EventDataCallBack, HalfAPairIsEmpty) {
    Target* target = Target::make();
    void (Target::*none)() = nullptr;
    EventData::CallBack noMember(target, none);
    // The cast gives the null a type from which the target class can be deduced.
    EventData::CallBack noTarget(static_cast<Target*>(nullptr), &Target::hit);
    EXPECT_FALSE(noMember.isSet());
    EXPECT_FALSE(noTarget.isSet());
    EXPECT_FALSE(noMember.call());
    EXPECT_FALSE(noTarget.call());

    EventData::CallBack pair(target, &Target::hit);
    pair.set(target, &Target::hitAgain);  // setting again replaces
    pair.call();
    // 10 and not 11: the member set first was replaced, not queued before the second.
    EXPECT_EQ(target->hits, 10);
    pair.clear();
    EXPECT_FALSE(pair.call());
    EXPECT_EQ(target->hits, 10);
    target->release();
}

TEST(EventDataCallBack, AMemberOfABaseClassRunsOnADerivedTarget) {
    auto* target = new DerivedTarget();
    // The target is a DerivedTarget* while the member belongs to Target, so the pair has to accept
    // two different classes.
    EventData::CallBack pair(target, &Target::hit);
    EXPECT_TRUE(pair.call());
    EXPECT_EQ(target->hits, 1);
    target->release();
}

namespace {
// Drops the last reference to the record whose pair is running: a dialog that hides itself
// from its own closing callback does this.
class Releaser : public Ref {
public:
    void drop() {
        record->release();
        ++drops;
    }
    EventData* record = nullptr;
    int drops = 0;
};
}  // namespace

TEST(EventDataCallBack, APairMayFreeTheRecordThatHoldsIt) {
    drainPool();
    auto* releaser = new Releaser();
    EventData* record = new EventData();
    record->retain();
    drainPool();  // the test's retain is now the only reference
    releaser->record = record;
    record->m_callBack1.set(releaser, &Releaser::drop);
    // The pair is part of the record, so its own storage is gone when drop() returns. call() may
    // not read its members after that point, yet still has to report true.
    EXPECT_TRUE(record->m_callBack1.call());
    EXPECT_EQ(releaser->drops, 1);
    releaser->release();
}
