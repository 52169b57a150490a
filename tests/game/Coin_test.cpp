// Coins: value and box by kind, the sensor body, taking (hidden at once, removed next frame) and
// the gold-double switch of the small coins ahead of the hero.
#include <gtest/gtest.h>

#include "ActorsTestSupport.h"
#include "actors/Coin.h"
#include "engine/nodes/Sprite.h"

namespace {

// Places coins in a runway layer with a real Box2D world and checks what they are worth, how their
// bodies are set up, how they vanish when taken and how the gold switch picks them. The fixture
// only adds a helper that creates a coin and starts it in the layer, which keeps it from then on.
// Tests of removal first show the layer, because the delayed removal call needs running frames.
class CoinTest : public actors_test::ActorsTest {
protected:
    Coin* place(const char* kind, float x, float y = 300.0f) {
        auto* coin = new Coin(kind);
        coin->beginAt(m_layer, engine::Vec2(x, y));
        return coin;
    }
};

TEST_F(CoinTest, KindGivesValueAndSensorBoxInMetres) {
    struct Case {
        const char* kind;
        // An unknown kind still counts as a coin worth 1 and gets a body and a fixture, but its
        // contact size is 0.
        int value;
        // Sizes come from the catalogue in pixels at 32 to the metre: 80 / 32 = 2.5 and 40 / 32 =
        // 1.25.
        float sizeMetres;
    } cases[] = {{"big", 10, 2.5f}, {"small", 1, 1.25f}, {"xyz", 1, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Coin* coin = place(c.kind, 500.0f);
        EXPECT_EQ(coin->getPlusNum(), c.value);
        EXPECT_FLOAT_EQ(coin->getContactSize().width, c.sizeMetres);
        EXPECT_FLOAT_EQ(coin->getContactSize().height, c.sizeMetres);
        b2Body* body = coin->getBody();
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_kinematicBody);
        EXPECT_TRUE(body->IsFixedRotation());
        b2Fixture* fixture = body->GetFixtureList();
        ASSERT_NE(fixture, nullptr);
        EXPECT_TRUE(fixture->IsSensor());
        EXPECT_FLOAT_EQ(fixture->GetDensity(), 0.0f);
        EXPECT_EQ(fixture->GetFilterData().categoryBits, 0x0001);
        EXPECT_EQ(fixture->GetFilterData().maskBits, coinFilterMask);
        EXPECT_FLOAT_EQ(coin->node()->getPosition().x, 500.0f);  // shown where it was placed
        EXPECT_FLOAT_EQ(coin->node()->getPosition().y, 300.0f);
    }
}

// Coins drawn together by the magnet pass through each other: dynamic, overlapping and moving,
// they make no contact, while the hero still touches them.
TEST_F(CoinTest, TwoCoinsNeverTouch) {
    Coin* a = place("big", 500.0f);
    Coin* b = place("big", 510.0f);
    for (Coin* coin : {a, b}) {
        // Box2D makes no contact between two kinematic bodies, so the coins must be dynamic for
        // the missing contact to say anything. With gravity off they stay in place.
        coin->getBody()->SetType(b2_dynamicBody);
        coin->getBody()->SetGravityScale(0.0f);
    }
    a->getBody()->SetLinearVelocity(b2Vec2(1.0f, 0.0f));
    auto* hero = new actors_test::StandInHero();
    // The hero stands between the coins at 500 and 510, inside both boxes, which are 80 pixels
    // wide.
    hero->Korvel::beginAt(m_layer, engine::Vec2(505.0f, 300.0f), 0.0f);
    hero->getBody()->SetGravityScale(0.0f);
    step(3);
    int coinPairs = 0;
    int heroPairs = 0;
    // Box2D lists a contact as soon as two bounding boxes overlap and the filter lets the pair
    // through, so no entry at all for the coins means they were filtered out.
    for (b2Contact* c = m_world->GetContactList(); c; c = c->GetNext()) {
        Physicalize* x = Physicalize::fromBody(c->GetFixtureA()->GetBody());
        Physicalize* y = Physicalize::fromBody(c->GetFixtureB()->GetBody());
        const bool xCoin = x == a || x == b;
        const bool yCoin = y == a || y == b;
        if (xCoin && yCoin) ++coinPairs;
        if ((xCoin && y == hero) || (yCoin && x == hero)) ++heroPairs;
    }
    EXPECT_EQ(coinPairs, 0);
    // One contact with each coin, which also shows that the coins can be touched in this setup.
    EXPECT_EQ(heroPairs, 2);
}

TEST_F(CoinTest, TakenCoinHidesAtOnceAndLeavesOnTheNextFrame) {
    showLayer();
    Coin* coin = place("small", 500.0f);
    // A null player is accepted. The coin is hidden here but not yet marked for removal: touches
    // are reported from inside a Box2D step, where no body may be destroyed.
    coin->onCollideWith(nullptr);
    EXPECT_TRUE(coin->isTaken());
    EXPECT_FALSE(coin->getSprite()->isVisible());
    EXPECT_FALSE(coin->wouldRemove());
    m_harness->step();
    EXPECT_TRUE(coin->wouldRemove());
    // The frame before only set the mark; the layer's update is what takes marked elements out.
    m_layer->update(1.0f / 60.0f);
    EXPECT_TRUE(m_layer->elements("Coin").empty());
}

TEST_F(CoinTest, GoldDoubleTurnsOnlySmallCoinsAheadOfTheHero) {
    // The distance is in metres: 20 * 32 = 640, which puts the coin at 600 behind the hero and the
    // one at 700 ahead.
    ZelqData::getInstance()->setPlayerDistance(20.0f);  // 640 px
    Coin* behind = place("small", 600.0f);
    Coin* ahead = place("small", 700.0f);
    Coin* big = place("big", 900.0f);
    // A big coin may run actions of its own, so its count is compared with the one from before the
    // switch and not with 0.
    const size_t bigActions = big->getSprite()->getNumberOfRunningActions();
    m_layer->turnAllGold();
    EXPECT_EQ(behind->getSprite()->getNumberOfRunningActions(), 0u);
    EXPECT_EQ(ahead->getSprite()->getNumberOfRunningActions(), 1u);
    EXPECT_EQ(big->getSprite()->getNumberOfRunningActions(), bigActions);
    // Turning twice keeps one animation.
    ahead->turnDoubleCoin(nullptr);
    EXPECT_EQ(ahead->getSprite()->getNumberOfRunningActions(), 1u);
}

TEST_F(CoinTest, CoinFreedBeforeItsRemovalCallRunsLeavesNothingBehind) {
    showLayer();
    Coin* coin = place("big", 500.0f);
    coin->onCollideWith(nullptr);
    m_layer->deleteAllElements(true);  // freed while its delayed call is still pending
    // Two more frames give the pending call its chance to run; it must not reach the freed coin.
    m_harness->step(2);
    EXPECT_TRUE(m_layer->elements().empty());
}

}  // namespace
