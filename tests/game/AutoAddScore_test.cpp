// AutoAddScore: the rolling figures of the run result, tick by tick.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "Base/AutoAddScore.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

class Owner : public Ref {
public:
    void onRolled() { ++calls; }
    int calls = 0;
};

class AutoAddScoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_harness = std::make_unique<engine::testing::Harness>();
        m_scene = Scene::create();
        m_harness->runScene(m_scene);
    }
    void TearDown() override { m_harness.reset(); }

    // A fresh label showing "0" (as the result dialog gives it) on the scene.
    Label* newLabel() {
        Label* label = Label::createWithSystemFont("0", "Arial", 20);
        m_scene->addChild(label);
        return label;
    }
    // Starts an animator on the scene; its tick (0.03 s) comes every second frame, the first one
    // two frames after it is added.
    AutoAddScore* start(Label* label, int target, bool plus = false) {
        AutoAddScore* score = AutoAddScore::create(label, target);
        if (!score) return nullptr;
        score->setPlus(plus);
        score->setEndCallBack(&Owner::onRolled, &m_owner);
        m_scene->addChild(score, 0, 1003);
        return score;
    }
    // The label's text after each tick, up to the tick that ended the roll.
    std::vector<std::string> roll(int target, bool plus = false) {
        m_owner.calls = 0;
        Label* label = newLabel();
        EXPECT_NE(start(label, target, plus), nullptr);
        std::vector<std::string> shown;
        for (int tick = 0; tick < 200 && m_owner.calls == 0; ++tick) {
            m_harness->step(2);
            if (m_owner.calls == 0) shown.push_back(label->getString());
        }
        return shown;
    }

    std::unique_ptr<engine::testing::Harness> m_harness;
    Scene* m_scene = nullptr;
    Owner m_owner;
};

}  // namespace

TEST_F(AutoAddScoreTest, StepsTickByTick) {
    // A repeated value is a silent tick: the roll moves on to the next digit.
    struct Case {
        int target;
        bool plus;
        std::vector<std::string> ticks;
    };
    std::vector<std::string> fours;
    for (int v = 4; v <= 100; v += 4) fours.push_back(std::to_string(v));
    const Case cases[] = {
        {10, false, {"4", "8", "10"}},
        {10, true, {"+4", "+8", "+10"}},
        {3, false, {"3"}},
        {100, false, fours},  // 25 ticks of 4
        {101, false, {"1", "1", "1", "101"}},
        {205, false, {"1", "2", "3", "4", "5", "5", "5", "105", "205"}},
        {253, false, {"1", "2", "3", "3", "13", "23", "33", "43", "53", "53", "153", "253"}},
        {1000, false, {"0", "0", "0", "1000"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(roll(c.target, c.plus), c.ticks) << c.target;
        // The end callback came one tick after the target was shown, and the animator left.
        EXPECT_EQ(m_owner.calls, 1) << c.target;
        EXPECT_EQ(m_scene->getChildByTag(1003), nullptr) << c.target;
        m_harness->step(4);
        EXPECT_EQ(m_owner.calls, 1) << c.target;
    }
}

TEST_F(AutoAddScoreTest, ZeroEndsOnTheFirstTickKeepingTheOwnersText) {
    EXPECT_TRUE(roll(0).empty());
    EXPECT_EQ(m_owner.calls, 1);
    EXPECT_EQ(m_scene->getChildByTag(1003), nullptr);
}

TEST_F(AutoAddScoreTest, NegativeTargetIsShownAtOnceAndNeverCallsBack) {
    Label* label = newLabel();
    AutoAddScore* score = start(label, -5);
    ASSERT_NE(score, nullptr);
    EXPECT_EQ(label->getString(), "-5");
    m_harness->step(20);
    EXPECT_EQ(label->getString(), "-5");
    EXPECT_EQ(m_owner.calls, 0);
    EXPECT_EQ(m_scene->getChildByTag(1003), score);
}

TEST_F(AutoAddScoreTest, RemovedEarlyStopsWithoutCallback) {
    Label* label = newLabel();
    AutoAddScore* score = start(label, 40);
    m_harness->step(4);
    EXPECT_EQ(label->getString(), "8");
    score->removeFromParent();
    m_harness->step(20);
    EXPECT_EQ(label->getString(), "8");
    EXPECT_EQ(m_owner.calls, 0);
}

TEST_F(AutoAddScoreTest, LabelFreedByItsOwnerIsNotWrittenAfterwards) {
    Label* label = newLabel();
    start(label, 40);
    m_harness->step(2);
    label->removeFromParent();  // the animator's reference keeps it valid
    m_harness->step(40);
    EXPECT_EQ(m_owner.calls, 1);
}

TEST_F(AutoAddScoreTest, OwnerFreedBeforeTheEndIsNotCalled) {
    Label* label = newLabel();
    AutoAddScore* score = AutoAddScore::create(label, 8);
    auto* owner = new Owner();
    score->setEndCallBack(&Owner::onRolled, owner);
    m_scene->addChild(score, 0, 1003);
    m_harness->step(2);
    owner->release();  // the dialog went away first
    m_harness->step(10);
    EXPECT_EQ(label->getString(), "8");
    EXPECT_EQ(m_scene->getChildByTag(1003), nullptr);
}

TEST_F(AutoAddScoreTest, NeedsALabel) {
    EXPECT_EQ(AutoAddScore::create(nullptr, 10), nullptr);
}

TEST_F(AutoAddScoreTest, EndCallbackWithoutTargetIsSkipped) {
    Label* label = newLabel();
    AutoAddScore* score = AutoAddScore::create(label, 4);
    score->setEndCallBack(&Owner::onRolled, static_cast<Owner*>(nullptr));
    m_scene->addChild(score, 0, 1003);
    m_harness->step(10);
    EXPECT_EQ(label->getString(), "4");
    EXPECT_EQ(m_scene->getChildByTag(1003), nullptr);
}

TEST(AutoAddScoreText, ToString) {
    EXPECT_EQ(toString(0), "0");
    EXPECT_EQ(toString(-5), "-5");
    EXPECT_EQ(toString(2147483647), "2147483647");
}
