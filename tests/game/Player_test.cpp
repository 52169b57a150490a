// The hero on a small world: one element layer with its ground, the hero and the run's contact
// listener, stepped frame by frame with the generated hero armatures.
#include "actors/Player.h"

#include <box2d/box2d.h>
#include <gtest/gtest.h>
#include <json/json.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "../flows/ShellFlowFixture.h"
#include "Base/BaseDialog.h"
#include "Base/CommonDialog.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GamePieceData.h"
#include "Base/GameTechData.h"
#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqGameTipsManager.h"
#include "Base/ZelqData.h"
#include "actors/Barrier.h"
#include "actors/Coin.h"
#include "actors/Collisions.h"
#include "actors/PlayerData.h"
#include "actors/Prop.h"
#include "actors/RidableAnimal.h"
#include "actors/RidableAnimalData.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/platform/KeyValueStore.h"
#include "run/BarrierInfo.h"
#include "run/GameResultDialog.h"
#include "run/ReviviDialog.h"
#include "run/RidableAnimalInfo.h"
#include "run/RunwayElementsLayer.h"

using namespace engine;

namespace {

// Plays the hero in a real box2d world at sixty steps a second and checks what he leaves behind:
// state, body velocity, counters in ZelqData, sounds and opened dialogs. HeroWorld builds the
// world, the contact listener and the layer and resets the shared run data; a test then makes a
// hero, lets the countdown pass, acts on him and steps frames. Contacts come either from the
// physics or from a direct onCollideWith call on an object placed out of reach. Dialogs are
// replaced by plain recorded ones, so tests can read their data and fire their callbacks. Two
// further fixtures build on this one for the run's result and for mounts.
constexpr float kStep = 1.0f / 60.0f;

// Actors are placed in pixels and bodies in metres, 32 pixels to the metre, with y pointing up.
// The run data must be set before a hero is made, so tests that need another pet, technology or
// life count change it before calling makeHero or runningHero.
class HeroWorld : public shellflow::ShellFlow {
protected:
    void SetUp() override {
        shellflow::ShellFlow::SetUp();
        // A fatal failure in the base set-up ends only that function, so it has to be asked for
        // here before its state is used.
        if (HasFatalFailure()) return;
        // A fresh toast manager with its own sheet: toasts of earlier tests are gone.
        ZelqGameTipsManager::destroyZelqGameTipsManager();
        m_scene = runProbeScene();
        ZelqData* data = ZelqData::getInstance();
        data->setPlayerHp(3);
        data->setCurrentStage(0);
        data->setCurrentSceneName("default");
        data->setIsInWater(false);
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
        data->setRunType(0);
        data->setIsChallangeFriend(false);
        // Minus one means that no chain is running: the first bounce brings it to 0 and just the
        // bounces after it count as combo hits.
        data->setPlayerComboNum(-1);
        data->setPlayerCoin(0.0f);
        data->setPlayerBigCoin(0.0f);
        data->setPlayerStarNum(0);
        data->setPlayerBoneNum(0);
        data->setPlayerFragmentNum(0);
        data->setPlayerDistance(0.0f);
        data->setPlayerScore(0.0f);
        data->setWinBossTimes(0);
        data->setCatchPetId(0);
        data->setCurrentPet(1);
        data->setLandPetNo(1);
        data->setIsDoubleGold(false);
        // The ids are the revive offer, the result and the recharge dialog. The recorder holds a
        // reference to each dialog, so its data and callbacks can still be read after it has left
        // the scene.
        for (int id : {20001, 20002, 30006}) {
            DialogManager::registerDialog(id, [this]() -> BaseDialog* {
                BaseDialog* dialog = BaseDialog::create();
                m_dialogs.push_back(RefPtr<BaseDialog>(dialog));
                return dialog;
            });
        }
        // Counts the notifications sent when a revive is complete, which lets tests tell one
        // revive from two.
        NotificationCenter::getInstance()->addObserver(
            this, [this](Ref*) { ++m_revived; }, "41000");
        m_world = std::make_unique<b2World>(b2Vec2(0.0f, -80.0f));
        // Set before the layer is created, so that contacts on its ground are reported from the
        // first one.
        m_world->SetContactListener(m_listener.get());
        m_layer = new RunwayElementsLayer(*m_world);
        m_scene->addChild(m_layer->node());
    }

    // The order matters. Observers and dialogs go first, then the layer, whose bodies live in the
    // world, and the world last of all.
    void TearDown() override {
        NotificationCenter::getInstance()->removeAllObservers(this);
        for (auto& dialog : m_dialogs) dialog->removeFromParentAndCleanup(true);
        m_dialogs.clear();
        // SetUp can return before the layer exists, so the pointer may be null here.
        if (m_layer) {
            m_layer->node()->removeFromParentAndCleanup(true);
            m_layer->release();
        }
        m_layer = nullptr;
        m_hero = nullptr;
        m_world.reset();
        PlayerData::destroyInstance();
        ZelqGameTipsManager::destroyZelqGameTipsManager();
        // The recording factories capture this fixture and must not outlive it, so the real ones
        // are registered again and the recharge id gets an empty factory.
        ReviviDialog::registerFactory();
        GameResultDialog::registerFactory();
        DialogManager::registerDialog(30006, DialogManager::Factory());
        shellflow::ShellFlow::TearDown();
    }

    // A hero of role index `role` on the layer at x 300, wanted speed 300.
    Player* makeHero(int role) {
        // The role is stored before the hero is built, because his art, name set and abilities are
        // chosen by it. Role 0 belongs to the package "player_1".
        ZelqData::getInstance()->setCurrentRole(role);
        const std::string stem = "role/man/player_" + std::to_string(role + 1) + "/man";
        // A non-fatal check, since ASSERT cannot be used in a function that returns a value.
        EXPECT_TRUE(
            ArmatureDataManager::getInstance()->addArmatureFileInfo(stem + ".png", stem + ".plist", stem + ".xml"));
        m_hero = new Player("player_" + std::to_string(role + 1));
        m_hero->beginAt(m_layer, 300.0f, 300.0f);
        return m_hero;
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            // The order of a frame: physics first, then the body changes that had to wait until
            // the world is unlocked, then the actors, and last the engine's own step. An action
            // taken in a contact therefore takes effect before the actors update.
            m_world->Step(kStep, 8, 3);
            m_layer->flushAfterStep();
            m_layer->update(kStep);
            harness().step();
        }
    }
    // Steps until the predicate holds; false after `limit` frames.
    template <typename F>
    bool until(F done, int limit = 900) {
        // The test comes before the step, so a condition that already holds costs no frame. The
        // check after the loop covers the last step.
        for (int i = 0; i < limit; ++i) {
            if (done()) return true;
            frames(1);
        }
        return done();
    }
    Player* runningHero(int role = 0) {
        Player* hero = makeHero(role);
        EXPECT_TRUE(until([hero] { return hero->getState() == Player::Run; })) << "the countdown never ended";
        frames(1);
        return hero;
    }
    // Waits up to four seconds for the Run state. A hero who is already running counts as landed
    // at once, so he has to be in the air before the call.
    bool landed() {
        return until([this] { return m_hero->getState() == Player::Run; }, 240);
    }

    std::string movement() const { return m_hero->getArmature()->getAnimation()->getCurrentMovementID(); }
    b2Vec2 velocity() const { return m_hero->getBody()->GetLinearVelocity(); }

    // Gives the oldest recorded dialog with this id, or null. Dialogs never given data are passed
    // over.
    BaseDialog* opened(int id) const {
        for (const auto& dialog : m_dialogs)
            if (dialog->m_data && dialog->m_data->m_dialogId == id) return dialog.get();
        return nullptr;
    }
    // Closed dialogs stay in the list, so this counts the openings since it was last cleared and
    // shows a dialog opened twice.
    int openedCount(int id) const {
        int n = 0;
        for (const auto& dialog : m_dialogs)
            if (dialog->m_data && dialog->m_data->m_dialogId == id) ++n;
        return n;
    }
    // The pay prompt does not come through the recorded ids, so it is looked for among the direct
    // children of the scene.
    CommonDialog* payPrompt() const {
        for (Node* child : m_scene->getChildren())
            if (auto* box = dynamic_cast<CommonDialog*>(child)) return box;
        return nullptr;
    }

    // Kills the hero and plays the knock-out to its end.
    void killHero() {
        // Each hit makes the hero invincible, and the next would be ignored; lifting that first
        // lets each pass take a life, so three lives need three passes.
        while (m_hero->getBlood() > 0 && m_hero->getState() != Player::Dead) {
            m_hero->Uninvincible();
            m_hero->hurt();
        }
        ASSERT_EQ(m_hero->getState(), Player::Dead);
        // Dead is reached at once, but the revive offer depends on the knock-out having played
        // out, which is given five seconds.
        ASSERT_TRUE(until([this] { return m_hero->deathOver(); }, 300));
    }

    Barrier* barrier(const char* kind, float x) {
        BarrierInfo info;
        info.m_name = kind;
        info.m_position = Vec2(x, 100.0f);
        auto* b = new Barrier(info);
        b->beginAt(m_layer, info.m_position);
        // The barrier needs its place on the layer before it is tied to the world and the layer's
        // ground body.
        b->bindToRunway(m_world.get(), m_layer->body());
        return b;
    }

    Scene* m_scene = nullptr;
    std::unique_ptr<b2World> m_world;
    // The world keeps a plain pointer to the listener, so the listener must stay alive until
    // TearDown has reset the world.
    std::unique_ptr<Collisions> m_listener = std::make_unique<Collisions>(nullptr);
    // Created with new and given back with release() in TearDown, after its node has left the
    // scene.
    RunwayElementsLayer* m_layer = nullptr;
    // Not owned: tests take the hero off the layer with remove(), and makeHero overwrites the
    // pointer.
    Player* m_hero = nullptr;
    std::vector<RefPtr<BaseDialog>> m_dialogs;
    int m_revived = 0;
};

// ---- Start ----

TEST_F(HeroWorld, StandsThroughTheCountdownThenRunsAtWantedSpeedTimesTwo) {
    // One role from each name set, since their chains before the run differ in length.
    for (int role : {0, 2}) {
        SCOPED_TRACE(role);
        if (m_hero) {
            // The hero of the pass before leaves the layer, and one frame lets the removal finish
            // before the next one starts at the same place.
            m_hero->remove();
            frames(1);
        }
        // The counter runs on for the whole test, so the second role needs the difference.
        const int countdownSounds = effectsPlayed("sound/39.ogg");
        Player* hero = makeHero(role);
        EXPECT_EQ(hero->getState(), Player::Ready);
        frames(60);
        EXPECT_EQ(hero->getState(), Player::Ready);
        EXPECT_FLOAT_EQ(hero->getCurrentVelScale(), 0.0f);
        EXPECT_NEAR(velocity().x, 0.0f, 1e-4);

        // The preparation chain ("paoqian", "yubeipao", then the first idle loop; only the idle
        // loop for the newer set), the 2.1 s count, and for the first two roles the ready
        // movement: the count must wait for the idle loop's end.
        int frame = 60;
        while (hero->getState() != Player::Run && frame < 1200) {
            frames(1);
            ++frame;
        }
        // Movement lengths of the generated packages, played at the actor's speed scale.
        const float scale = hero->getArmature()->getAnimation()->getSpeedScale();
        // At a speed scale of 1 this gives 2.1 + 0.96 = 3.06 s for role 0 and 2.5 s for role 2.
        // The movement part shrinks as the scale grows; the count does not.
        const float expected = 2.1f + (role == 0 ? 0.2f + 0.2f + 0.4f + 0.16f : 0.4f) / scale;
        EXPECT_NEAR(frame / 60.0f, expected, 0.25f);
        EXPECT_EQ(effectsPlayed("sound/39.ogg") - countdownSounds, 4);  // go_03, go_02, go_01, go_00
        frames(2);
        // The wanted speed 300 times the factor 2 is 600 pixels, or 18.75 metres, a second. The
        // next line checks the same speed in pixels.
        EXPECT_NEAR(velocity().x, 300.0f * 2.0f / 32.0f, 1e-3);
        EXPECT_NEAR(ZelqData::getInstance()->getCurrentPlayerVel(), 600.0f, 1e-3);
        // Further idle loops or runs never restart the count.
        frames(240);
        EXPECT_EQ(effectsPlayed("sound/39.ogg") - countdownSounds, 4);
    }
}

// ---- Jumps ----

TEST_F(HeroWorld, SecondPressReplacesTheRiseAndAThirdWaitsForTheGround) {
    Player* hero = runningHero();
    const float mass = hero->getBody()->GetMass();
    // The impulse is mass times the speed that just reaches the height: sqrt(2 * 80 * 7.5) =
    // 34.641, with the world's gravity of 80.
    EXPECT_NEAR(hero->calcImpulseForJump(7.5f), mass * 34.641f, mass * 1e-3);

    hero->jumpBegin(Vec2(640, 360));
    EXPECT_EQ(hero->getState(), Player::JumpUp);
    EXPECT_NEAR(velocity().y, 34.641f, 0.01f);
    EXPECT_FLOAT_EQ(hero->getBody()->GetGravityScale(), 1.1f);
    EXPECT_EQ(effectsPlayed("sound/9.ogg"), 1);

    frames(10);
    hero->jumpBegin(Vec2(640, 360));
    // The upward speed is replaced, not added to what is left of the first jump. It matches a rise
    // of 7 metres: sqrt(2 * 80 * 7) = 33.466.
    EXPECT_NEAR(velocity().y, 33.466f, 0.01f);
    EXPECT_TRUE(hero->isSecondJumpUsed());

    frames(5);
    const float before = velocity().y;
    hero->jumpBegin(Vec2(640, 360));
    // No step lies between the two readings, so an equal speed proves that the third press itself
    // did nothing.
    EXPECT_FLOAT_EQ(velocity().y, before);

    ASSERT_TRUE(landed());
    EXPECT_EQ(effectsPlayed("sound/47.ogg"), 1);
    // Landing frees the second jump again; without this the next jump could not be followed by
    // another.
    EXPECT_FALSE(hero->isSecondJumpUsed());
    EXPECT_EQ(movement(), "manpao_zhaodi");
}

TEST_F(HeroWorld, HoldingAfterTheSecondJumpGlidesOnlyWithThePropOrTheFifthRole) {
    struct Case {
        int role;
        bool prop;
        bool glides;
    };
    for (const Case& c : {Case{0, false, false}, Case{0, true, true}, Case{4, false, true}}) {
        // The trace number joins role and prop: 0, 1 and 40.
        SCOPED_TRACE(c.role * 10 + c.prop);
        if (m_hero) {
            m_hero->remove();
            frames(1);
        }
        Player* hero = runningHero(c.role);
        if (c.prop) hero->glidePropHandler(30.0f);
        hero->jumpBegin(Vec2());
        frames(3);
        hero->jumpBegin(Vec2());
        // Gliding is tried while he falls, so the test waits for the rise to end first.
        ASSERT_TRUE(until([hero] { return hero->getState() == Player::JumpDown; }, 120));
        hero->jumpUpdate(0.5f);
        frames(1);
        // The hold is reported a second time after a frame, and the state is read after that
        // report.
        hero->jumpUpdate(0.5f);
        if (!c.glides) {
            EXPECT_EQ(hero->getState(), Player::JumpDown);
            ASSERT_TRUE(landed());
            continue;
        }
        EXPECT_EQ(hero->getState(), Player::Glide);
        // The fall is held at a steady 150 pixels a second, which is 4.6875 metres.
        EXPECT_NEAR(velocity().y, -4.6875f, 1e-4);
        // Letting go ends the glide at once, and a new hold of 0.6 s starts it again in the same
        // fall.
        hero->jumpEnd();
        EXPECT_EQ(hero->getState(), Player::JumpDown);
        hero->jumpUpdate(0.6f);
        ASSERT_EQ(hero->getState(), Player::Glide);
        ASSERT_TRUE(until(
            [this, hero] {
                // The hold is renewed before each step, so he glides all the way down and the
                // landing is the one from a glide.
                if (hero->getState() == Player::Glide) hero->jumpUpdate(1.0f);
                return hero->getState() == Player::Run;
            },
            600));
        EXPECT_EQ(movement(), "pao_huaxiang_luoxia");  // the fly-floor landing
    }
}

TEST_F(HeroWorld, ChainedBouncesPayTheComboAtTheLanding) {
    Player* hero = runningHero();
    // A chain of n bounces has n - 1 combo hits, each worth 100 score and 5 experience. Three
    // bounces pay 200 and 10, a single one pays nothing.
    struct Case {
        int bounces;
        int score;
        int exp;
    };
    int score = 0;
    int exp = 0;
    for (const Case& c : {Case{1, 0, 0}, Case{3, 200, 10}, Case{2, 100, 5}}) {
        SCOPED_TRACE(c.bounces);
        for (int i = 0; i < c.bounces; ++i) {
            hero->bounce(Player::BOUNCE_HEIGHT);
            EXPECT_EQ(hero->getState(), Player::JumpUp);
            // Two frames are too few to come down, so the next bounce continues the same chain.
            frames(2);
        }
        EXPECT_EQ(ZelqData::getInstance()->getPlayerComboNum(), c.bounces - 1);
        ASSERT_TRUE(landed());
        // The bonuses add up over the run, 0, then 200, then 300, while the combo count goes back
        // to minus one at each landing.
        score += c.score;
        exp += c.exp;
        EXPECT_EQ(hero->getComboScoreBonus(), score);
        EXPECT_EQ(hero->getComboExpBonus(), exp);
        EXPECT_EQ(ZelqData::getInstance()->getPlayerComboNum(), -1);
    }
}

TEST_F(HeroWorld, DistanceTiersRaiseTheSpeedOncePerTierAndWaitForTheDash) {
    Player* hero = runningHero();
    b2Body* body = hero->getBody();
    // Moves him along x alone and keeps his height, so he stays on the ground and no jump disturbs
    // the speed.
    auto moveTo = [body](float px) { body->SetTransform(b2Vec2(px / 32.0f, body->GetPosition().y), 0.0f); };

    moveTo(50001.0f);
    frames(2);
    // Passing 50000 pixels adds 0.25 to the factor 2, and 300 * 2.25 = 675 pixels a second.
    EXPECT_FLOAT_EQ(hero->getAnimationSpeed(), 2.25f);
    EXPECT_NEAR(velocity().x * 32.0f, 675.0f, 0.05f);

    hero->dashPropHandler(1.0f);
    EXPECT_FLOAT_EQ(hero->getCurrentVelScale(), 5.0f);
    EXPECT_TRUE(hero->isInvincible());
    // The second tier is crossed in the middle of the dash. It must not touch the dash factor 5,
    // yet it must not be lost: the factor after the dash is 2.5, which gives 750.
    moveTo(100001.0f);
    frames(2);
    EXPECT_FLOAT_EQ(hero->getAnimationSpeed(), 5.0f);  // ignored while dashing
    frames(60);
    EXPECT_FALSE(hero->isDashing());
    EXPECT_FLOAT_EQ(hero->getAnimationSpeed(), 2.5f);
    EXPECT_TRUE(hero->isInvincible());  // 2.6 s with glow after the dash
    frames(2);
    EXPECT_NEAR(velocity().x * 32.0f, 750.0f, 0.05f);
}

// ---- Pickups ----

TEST_F(HeroWorld, CoinsCountByKindAndGoldDouble) {
    Player* hero = runningHero();
    ZelqData* data = ZelqData::getInstance();
    // A big coin is worth ten small ones before the ratio is applied. With ratio 2 it pays 20
    // coins and 20 stars, while the big-coin count rises by 2.
    struct Case {
        const char* kind;
        int ratio;
        float coins;
        float big;
        int stars;
    };
    for (const Case& c : {Case{"small", 1, 1, 0, 1}, Case{"small", 2, 2, 0, 2}, Case{"big", 2, 20, 2, 20}}) {
        SCOPED_TRACE(std::string(c.kind) + std::to_string(c.ratio));
        data->setPlayerCoin(0.0f);
        data->setPlayerBigCoin(0.0f);
        data->setPlayerStarNum(0);
        hero->setCoinPlusRatio(c.ratio);
        // The double-gold flag follows the ratio, so the two must be changed together.
        EXPECT_EQ(data->getIsDoubleGold(), c.ratio > 1);
        auto* coin = new Coin(c.kind);
        hero->onCollideWith(coin);
        // The coin was never put on a layer, so nothing else would take it away.
        coin->onRemove();
        EXPECT_FLOAT_EQ(data->getPlayerCoin(), c.coins);
        EXPECT_FLOAT_EQ(data->getPlayerBigCoin(), c.big);
        EXPECT_EQ(data->getPlayerStarNum(), c.stars);
    }
    EXPECT_EQ(effectsPlayed("sound/28.ogg"), 2);
    EXPECT_EQ(effectsPlayed("sound/29.ogg"), 1);

    // Hero effects off: silent, still counted.
    data->setIsneedPlayerEffects(false);
    auto* coin = new Coin("small");
    hero->onCollideWith(coin);
    coin->onRemove();
    data->setIsneedPlayerEffects(true);
    EXPECT_EQ(effectsPlayed("sound/28.ogg"), 2);
    // The stars stood at 20 after the last case and the ratio is still 2, so one small coin makes
    // 22.
    EXPECT_EQ(data->getPlayerStarNum(), 22);
}

TEST_F(HeroWorld, EachPropCountsAndRunsForItsTime) {
    Player* hero = runningHero();
    ZelqData* data = ZelqData::getInstance();
    // Hands the prop straight to the hero and then disposes of it, as it has no place on the
    // layer. What remains is the effect on the hero alone.
    auto take = [hero](const char* name) {
        auto* prop = new Prop(name);
        hero->onCollideWith(prop);
        prop->onRemove();
    };

    take("magnet");
    EXPECT_EQ(data->getPropMagnetNum(), 1);
    EXPECT_TRUE(hero->isAbsorb());
    const float magnetTime = hero->getMagnetTime();
    EXPECT_GE(magnetTime, 10.0f);
    // Looks half a second before the end and, with the 60 frames below, half a second after it.
    // The length is read from the hero, so the test follows changes in the magnet's time.
    frames(static_cast<int>((magnetTime - 0.5f) * 60));
    EXPECT_TRUE(hero->isAbsorb());
    frames(60);
    EXPECT_FALSE(hero->isAbsorb());

    take("shield");
    EXPECT_EQ(data->getPropShieldNum(), 1);
    EXPECT_TRUE(hero->isShield());
    EXPECT_EQ(hero->getShieldTimes(), 1);  // technology 5005 at level 0

    take("golddouble");
    EXPECT_EQ(data->getPropDoubleCoin(), 1);
    EXPECT_TRUE(data->getIsDoubleGold());
    // The doubling must still run after 9 s and be over after 10.5 s, which leaves room for a few
    // frames of delay.
    frames(9 * 60);
    EXPECT_FLOAT_EQ(hero->getCoinPlusRatio(), 2.0f);
    frames(90);
    EXPECT_FLOAT_EQ(hero->getCoinPlusRatio(), 1.0f);
    EXPECT_FALSE(data->getIsDoubleGold());

    take("glide");
    EXPECT_EQ(data->getPropslipNum(), 1);
    EXPECT_TRUE(hero->isGlideProp());
    frames(11 * 60 + 30);
    EXPECT_FALSE(hero->isGlideProp());

    take("dash");
    EXPECT_EQ(data->getPropDashNum(), 1);
    EXPECT_TRUE(hero->isDashing());
    EXPECT_FLOAT_EQ(hero->getCurrentVelScale(), 5.0f);
    // By 5.5 s the dash is over, but its glow still protects him. Three seconds more outlast that
    // protection.
    frames(5 * 60 + 30);
    EXPECT_FALSE(hero->isDashing());
    EXPECT_TRUE(hero->isInvincible());
    frames(3 * 60);
    EXPECT_FALSE(hero->isInvincible());

    const int boneBefore = data->getPlayerBoneNum();
    take("bone");
    EXPECT_EQ(data->getPlayerBoneNum(), boneBefore + 1);
}

TEST_F(HeroWorld, TheMagnetToastShowsTheTimeTheMagnetRuns) {
    // Technology and pet are set before the hero is made; with pet 9 his magnet runs from the
    // start, without a pickup.
    ZelqData::getInstance()->m_userData->m_techs->updateTech(5002, 2);
    ZelqData::getInstance()->setCurrentPet(9);  // the endless magnet of pet 9
    Player* hero = runningHero();
    EXPECT_TRUE(hero->isAbsorb());
    EXPECT_FLOAT_EQ(hero->getMagnetTime(), 10000.0f);
    auto* prop = new Prop("magnet");
    // Taking a magnet on top of the running one raises the toast, which must show the 10000
    // reported by the hero.
    hero->onCollideWith(prop);
    prop->onRemove();
    // A lambda that calls itself needs a named std::function captured by reference. It walks the
    // whole tree and stops at the first label with the text.
    std::function<bool(Node*)> shows = [&shows](Node* node) {
        if (auto* label = dynamic_cast<Label*>(node); label && label->getString() == "10000") return true;
        for (Node* child : node->getChildren())
            if (shows(child)) return true;
        return false;
    };
    EXPECT_TRUE(shows(m_scene));
}

// ---- Damage ----

TEST_F(HeroWorld, AHitCostsOneLifeThenNoneWhileInvincible) {
    Player* hero = runningHero();
    ASSERT_EQ(hero->getBlood(), 3);
    hero->hurt();
    EXPECT_EQ(hero->getBlood(), 2);
    EXPECT_TRUE(hero->isInvincible());
    // Counted after the first hit, so any later sound would come from a hit that should have been
    // ignored.
    const int hurtSounds = effectsPlayed("sound/7.ogg");
    hero->hurt();
    // The second try comes one second into the protection. After 130 frames in all, about 2.2 s,
    // it has ended and a hit counts again.
    frames(60);
    hero->hurt();
    EXPECT_EQ(hero->getBlood(), 2);
    EXPECT_EQ(effectsPlayed("sound/7.ogg"), hurtSounds);  // not even a sound
    frames(70);
    EXPECT_FALSE(hero->isInvincible());
    hero->hurt();
    EXPECT_EQ(hero->getBlood(), 1);
}

TEST_F(HeroWorld, AShieldOfThreeAbsorbsThreeHitsAndOnlyTheLastGrantsInvincibility) {
    // At level 2 of this technology a shield takes three hits, against one at level 0.
    ZelqData::getInstance()->m_userData->m_techs->updateTech(5005, 2);
    Player* hero = runningHero();
    auto* prop = new Prop("shield");
    hero->onCollideWith(prop);
    prop->onRemove();
    ASSERT_EQ(hero->getShieldTimes(), 3);
    // No frames or Uninvincible calls are needed between these hits, because a shield that still
    // holds gives no protection time that would swallow the next one.
    for (int i = 0; i < 2; ++i) {
        hero->hurt();
        EXPECT_FALSE(hero->isInvincible());
        EXPECT_TRUE(hero->isShield());
    }
    hero->hurt();
    EXPECT_FALSE(hero->isShield());
    EXPECT_TRUE(hero->isInvincible());
    // The life count is untouched: the hit that breaks the shield is absorbed too.
    EXPECT_EQ(hero->getBlood(), 3);
}

TEST_F(HeroWorld, AddBloodStaysWithinZeroAndTheRoleMaximum) {
    Player* hero = runningHero();
    const int max = hero->getMaxBlood();
    EXPECT_EQ(max, 3);  // role 1 at life level 0
    hero->addBlood(1);
    EXPECT_EQ(hero->getBlood(), 3);  // 4 would pass the maximum: unchanged
    hero->addBlood(-3);
    EXPECT_EQ(hero->getBlood(), 0);
    // At 0 a further loss leaves the count as it is, so it cannot turn negative.
    hero->addBlood(-1);
    EXPECT_EQ(hero->getBlood(), 0);
}

TEST_F(HeroWorld, RunningIntoAFenceCostsOneLifeOverTheWholeOverlap) {
    Player* hero = runningHero();
    Barrier* fence = barrier("short", 700.0f);
    // He runs 600 pixels a second and starts near x 300, so 120 frames are ample to reach the
    // fence at 700. Either sign of the meeting ends the wait.
    ASSERT_TRUE(until([fence] { return fence->hasFallen(); }, 120) || hero->getBlood() < 3);
    // Half a second more passes over the fence. Just one life is lost, as the first contact made
    // him invincible.
    frames(30);
    EXPECT_EQ(hero->getBlood(), 2);
    EXPECT_TRUE(hero->isInvincible());
    EXPECT_EQ(hero->getState(), Player::Run);
}

TEST_F(HeroWorld, BarrierContactsBounceHurtOrPassByTypeAndRole) {
    // The same barrier can act in two ways: a pig bounces a hero who comes from above and hurts
    // one who comes from the side. Thorns hurt from both sides unless the role passes them.
    struct Case {
        int role;
        const char* kind;
        bool fromAbove;
        int lives;
        bool bounced;
    };
    const Case cases[] = {
        {0, "back_pig", true, 3, true},        // feet above the animals' centre: spring off
        {0, "back_pig", false, 2, false},      // from the side: a hit
        {0, "obstacles_41", true, 3, true},    // mushroom
        {0, "obstacles_15", true, 2, false},   // thorns hurt from above as well
        {2, "obstacles_15", false, 3, false},  // the third role passes thorns
        {3, "stoneup1", false, 3, false},      // the fourth role passes stones
        {3, "obstacles_15", false, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.kind) + " role " + std::to_string(c.role));
        if (m_hero) {
            m_hero->remove();
            frames(1);
        }
        Player* hero = runningHero(c.role);
        // Far ahead of him, so the physics makes no contact of its own and just the two direct
        // calls count.
        Barrier* b = barrier(c.kind, 2000.0f);
        // Raised to 600 pixels and set falling, his feet are above the barrier's centre, which is
        // what decides for the animals.
        if (c.fromAbove) {
            b2Body* body = hero->getBody();
            body->SetTransform(b2Vec2(body->GetPosition().x, 600.0f / 32.0f), 0.0f);
            hero->setState(Player::JumpDown);
        }
        const int bounces = effectsPlayed("sound/5.ogg");
        hero->onCollideWith(b);
        hero->onCollideWith(b);  // the next step while still overlapping
        EXPECT_EQ(hero->getBlood(), c.lives);
        // A bounce is repeated by the second call and sounds twice. A hit is not: the second one
        // meets an invincible hero and the life count drops by one only.
        EXPECT_EQ(effectsPlayed("sound/5.ogg") - bounces, c.bounced ? 2 : 0);
        if (c.bounced) {
            EXPECT_EQ(hero->getState(), Player::JumpUp);
        }
        b->remove();
    }
}

TEST_F(HeroWorld, TheBoxIsReshapedAfterTheStepWhenAskedFromInsideIt) {
    // A listener that asks for the swimming box at the hero's first ground touch, inside the step.
    struct ReshapingListener : Collisions {
        ReshapingListener() : Collisions(nullptr) {}
        void BeginContact(b2Contact* contact) override {
            Collisions::BeginContact(contact);
            // The world is locked while it steps, and box2d does not allow fixtures to be created
            // or destroyed then. The request must be kept and carried out after the step.
            if (hero && contact->GetFixtureA()->GetBody()->GetWorld()->IsLocked()) {
                locked = true;
                // Water mode is switched on for the length of the call, so the swimming size is
                // chosen while the hero stays in his normal run.
                hero->m_isWaterMode = true;
                hero->changePlayerBoxSize();
                hero->m_isWaterMode = false;
                // Clearing the pointer makes this happen once, at the first contact.
                hero = nullptr;
            }
        }
        Player* hero = nullptr;
        bool locked = false;
    };
    ReshapingListener listener;
    m_world->SetContactListener(&listener);
    Player* hero = runningHero();
    // He has to leave the ground first, since BeginContact comes only when a new touch starts.
    hero->jumpBegin(Vec2());
    listener.hero = hero;
    ASSERT_TRUE(landed());
    // Guards the test itself: without a request from inside a step the checks below would prove
    // nothing.
    ASSERT_TRUE(listener.locked);
    auto* box = static_cast<b2PolygonShape*>(hero->getBody()->GetFixtureList()->GetShape());
    b2AABB bounds;
    box->ComputeAABB(&bounds, b2Transform(b2Vec2_zero, b2Rot(0.0f)), 0);
    // The swimming box is the upright 50 by 120 turned on its side. ComputeAABB adds the polygon's
    // skin radius at both ends, hence twice the radius.
    EXPECT_NEAR((bounds.upperBound.x - bounds.lowerBound.x) * 32.0f, 120.0f + 2 * box->m_radius * 32.0f, 0.1f);
    EXPECT_NEAR((bounds.upperBound.y - bounds.lowerBound.y) * 32.0f, 50.0f + 2 * box->m_radius * 32.0f, 0.1f);
    EXPECT_FLOAT_EQ(hero->getContactSize().width, 120.0f);
    // The local listener dies with this function, so the world gets the fixture's listener back
    // before TearDown removes bodies.
    m_world->SetContactListener(m_listener.get());
}

// ---- Death and revive ----

TEST_F(HeroWorld, DeathOpensTheReviveOfferAtTheBlackboardsPrice) {
    Player* hero = runningHero();
    // With a revive count of 3 the offer asks 23; in the accept test below, which sets no count,
    // 20 diamonds are taken.
    ZelqData::getInstance()->setPlayerReviveCount(3);
    killHero();
    EXPECT_FLOAT_EQ(hero->getCurrentVelScale(), 0.0f);
    // Hits on the knocked-out hero change nothing.
    const int hurtSounds = effectsPlayed("sound/7.ogg");
    hero->hurt();
    EXPECT_EQ(hero->getBlood(), 0);
    EXPECT_EQ(effectsPlayed("sound/7.ogg"), hurtSounds);
    BaseDialog* offer = opened(20001);
    ASSERT_NE(offer, nullptr);
    EXPECT_EQ(offer->m_data->m_param1, 23);
    // Both answers must lead back to this hero, since the callbacks alone decide how the run goes
    // on.
    EXPECT_EQ(offer->m_data->m_callBack1.getTarget(), static_cast<Ref*>(hero));
    EXPECT_EQ(offer->m_data->m_callBack2.getTarget(), static_cast<Ref*>(hero));
}

TEST_F(HeroWorld, AcceptingWithEnoughDiamondsRevivesOnceWithFullLife) {
    Player* hero = runningHero();
    GameUserData* profile = ZelqData::getInstance()->m_userData;
    profile->m_diamond = 100;
    ZelqData::getInstance()->setPlayerHp(4);
    killHero();
    BaseDialog* offer = opened(20001);
    ASSERT_NE(offer, nullptr);
    // Fires the accept answer, as the dialog would. The diamonds are taken at once, 100 to 80,
    // while the revive itself needs time.
    offer->m_data->m_callBack2.call();
    EXPECT_EQ(profile->m_diamond, 80);
    EXPECT_TRUE(hero->isReviving());
    frames(120);
    EXPECT_EQ(m_revived, 1);
    EXPECT_EQ(hero->getState(), Player::Run);
    // He comes back with the 4 lives stored before the run, not with the 3 from SetUp.
    EXPECT_EQ(hero->getBlood(), 4);
    EXPECT_FALSE(hero->deathOver());
    EXPECT_EQ(ZelqData::getInstance()->getPlayerReviveCount(), 1);
    // The new count is also written to the stored values, so it has to be found there under its
    // key.
    EXPECT_EQ(ZelqData::getInstance()->getNativeInteger("revive_count", -1), 1);
    // The knock-out may have turned the body; a revived hero must stand upright for his box to fit
    // the ground.
    EXPECT_FLOAT_EQ(hero->getBody()->GetAngle(), 0.0f);
    EXPECT_EQ(openedCount(20002), 0);
}

TEST_F(HeroWorld, PetEightRevivesTheFirstDeathWithoutTheOffer) {
    ZelqData::getInstance()->setCurrentPet(8);
    Player* hero = runningHero();
    killHero();
    // The revive starts by itself, and the notification must come within a second.
    EXPECT_EQ(opened(20001), nullptr);
    frames(60);
    EXPECT_EQ(m_revived, 1);
    frames(130);
    // The pet helps once a run, so the second death leads to the usual offer.
    killHero();
    EXPECT_NE(opened(20001), nullptr);
    (void)hero;
}

TEST_F(HeroWorld, AReviveOfferThatCannotOpenEndsTheRunInsteadOfWaitingForEver) {
    Player* hero = runningHero();
    // The factory gives no dialog. No answer could ever arrive then, so the run has to end by
    // itself and show the result.
    DialogManager::registerDialog(20001, [] { return static_cast<BaseDialog*>(nullptr); });
    killHero();
    EXPECT_TRUE(hero->isRunEnded());
    EXPECT_EQ(openedCount(20002), 1);
}

TEST_F(HeroWorld, ShortOfDiamondsThePayPromptShowsAndItsCloseEndsTheRunOnce) {
    Player* hero = runningHero();
    ZelqData::getInstance()->m_userData->m_diamond = 0;
    killHero();
    // Asks for the revive with no diamonds, which must lead to the prompt and leave the run open
    // until it is answered.
    hero->reviveCheck();
    CommonDialog* prompt = payPrompt();
    ASSERT_NE(prompt, nullptr);  // the caption picture is not loaded here, the box still shows
    ASSERT_TRUE(prompt->m_closeCallBack.isSet());
    // Closing the prompt ends the run. The two later calls reach the same end by other ways and
    // must find it already done, or the result would open twice.
    prompt->m_closeCallBack.call();
    EXPECT_EQ(openedCount(20002), 1);
    // The revive offer's decline and a task-won close after it add nothing.
    opened(20001)->m_data->m_callBack1.call();
    hero->reviviCloseBack();
    EXPECT_EQ(openedCount(20002), 1);
    EXPECT_TRUE(hero->isRunEnded());
}

TEST_F(HeroWorld, TheEmotionBubblePlaysItsMovementForThreeSeconds) {
    ASSERT_TRUE(ArmatureDataManager::getInstance()->addArmatureFileInfo(
        "role/biaoqing/biaoqing.png", "role/biaoqing/biaoqing.plist", "role/biaoqing/biaoqing.xml"));
    Player* hero = runningHero();
    // Collects the armatures hanging on the hero's own one. He may carry others, so the test
    // compares with the count before the bubble.
    auto bubbles = [hero]() {
        std::vector<ArmaturePlayer*> found;
        for (Node* child : hero->getArmature()->getChildren())
            if (auto* a = dynamic_cast<ArmaturePlayer*>(child)) found.push_back(a);
        return found;
    };
    const size_t before = bubbles().size();
    hero->addEmotion("biaoqing_fennu");
    ASSERT_EQ(bubbles().size(), before + 1);
    EXPECT_EQ(bubbles().back()->getAnimation()->getCurrentMovementID(), "biaoqing_fennu");
    // After 2 s the bubble must still be there, and 70 frames later, at about 3.2 s, it must be
    // gone.
    frames(2 * 60);
    EXPECT_EQ(bubbles().size(), before + 1);
    frames(70);
    EXPECT_EQ(bubbles().size(), before);

    killHero();
    hero->addEmotion("biaoqing_chaoxiao");
    EXPECT_EQ(bubbles().size(), before);  // nothing while dead
}

TEST_F(HeroWorld, GoingToRechargeOpensTheRechargeDialogOrReportsTheFailedPurchase) {
    Player* hero = runningHero();
    ZelqData::getInstance()->m_userData->m_diamond = 0;
    int failed = 0;
    NotificationCenter::getInstance()->addObserver(
        this, [&failed, hero](Ref* sender) { failed += sender == hero; }, "410019");
    killHero();
    hero->reviveCheck();
    ASSERT_NE(payPrompt(), nullptr);
    payPrompt()->m_okCallBack.call();
    EXPECT_EQ(openedCount(30006), 1);
    EXPECT_EQ(failed, 0);

    // An empty factory makes the recharge dialog impossible to open, so the second call must take
    // the failure path and send the notification.
    DialogManager::registerDialog(30006, DialogManager::Factory());
    hero->showRechargeDialog();
    EXPECT_EQ(failed, 1);
    EXPECT_FALSE(hero->isRunEnded());  // the revive offer decides
}

// ---- End of the run ----

TEST_F(HeroWorld, ACompletedTaskShowsTheFinishOnceRefundsStaminaBelowFiveAndShieldsTwentySeconds) {
    // One value below the limit and one at it: 3 becomes 4, while 5 stays 5.
    for (int stamina : {3, 5}) {
        SCOPED_TRACE(stamina);
        if (m_hero) {
            m_hero->remove();
            frames(1);
        }
        ZelqData* data = ZelqData::getInstance();
        data->setIsTaskMode(true);
        data->setIsTaskComplete(false);
        // The stamina is set before the hero is made, so the refund is measured from a known
        // value.
        data->m_userData->m_strength = stamina;
        Player* hero = runningHero();
        EXPECT_FALSE(hero->isTaskDone());
        data->setIsTaskComplete(true);
        // One frame is enough, as the hero looks at the flag in his update. The check after
        // another 60 frames shows that the refund is not repeated while the flag stays set.
        frames(1);
        EXPECT_TRUE(hero->isTaskDone());
        EXPECT_EQ(data->m_userData->m_strength, std::min(stamina + 1, 5));
        EXPECT_TRUE(hero->isInvincible());
        frames(60);
        EXPECT_EQ(data->m_userData->m_strength, std::min(stamina + 1, 5));  // once per run
        // About 19 s after the finish he is still protected and the hit costs nothing; with 90
        // frames more, the 20 s are over.
        frames(18 * 60);
        hero->hurt();
        EXPECT_EQ(hero->getBlood(), 3);
        frames(90);
        EXPECT_FALSE(hero->isInvincible());
        // The flags are cleared so that the next hero does not start with a task already
        // completed.
        data->setIsTaskMode(false);
        data->setIsTaskComplete(false);
    }
}

// Ends the run through the hero and reads back the JSON that he passes to the result dialog, so
// the tests compare what the dialog would show with what the profile received.
class RunResultTest : public HeroWorld {
protected:
    Json::Value endRun() {
        m_hero->reviviCloseBack();
        BaseDialog* result = opened(20002);
        // An empty value instead of a crash: the caller's isObject check then fails with a clear
        // message.
        if (!result) return Json::Value();
        EXPECT_EQ(result->m_data->m_showType, 2);
        return Tools::getInstance()->stringToJson(result->m_data->m_json);
    }
};

TEST_F(RunResultTest, ScenarioTableGivesGoldExpTypeAndCup) {
    // Type 1 is won, 2 lost and 0 no contest. A score equal to the 5000 to beat wins, one point
    // less loses. A friend run also gives stamina, 3 for a win and 1 for a loss, while a failed
    // task pays no gold but still gives experience.
    struct Case {
        const char* name;
        int runType;
        bool friendRun;
        bool taskMode;
        int score;
        int stamina;
        int gold;
        int type;
        int cup;
        int staminaAfter;
    };
    const Case cases[] = {
        {"normal", 0, false, false, 2000, 2, 220, 0, 0, 2},
        {"challenge won", 1, false, false, 5000, 2, 220, 1, 20, 2},
        {"challenge lost", 1, false, false, 4999, 2, 220, 2, -10, 2},
        {"friend lost at 4", 2, true, false, 100, 4, 220, 2, -10, 5},
        {"friend lost at 2", 2, true, false, 100, 2, 220, 2, -10, 3},
        {"friend won at 1", 2, true, false, 9000, 1, 220, 1, 20, 4},
        {"task failed", 0, false, true, 2000, 2, 0, 0, 0, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (m_hero) {
            m_hero->remove();
            frames(1);
        }
        // The old result must leave the list, as opened() gives the oldest match and would return
        // the case before.
        for (auto& dialog : m_dialogs) dialog->removeFromParentAndCleanup(true);
        m_dialogs.clear();
        ZelqData* data = ZelqData::getInstance();
        GameUserData* profile = data->m_userData;
        profile->m_strength = c.stamina;
        profile->m_exp = 40;
        data->setRunType(c.runType);
        data->setIsChallangeFriend(c.friendRun);
        data->setChallengeDis(5000);
        data->setIsTaskMode(c.taskMode);
        data->setIsTaskComplete(false);
        data->setTaskId(1);
        data->setPlayerDistance(1000.0f);
        data->setPlayerStarNum(120);
        // The fraction shows that the score is cut, not rounded: 4999.7 is reported as 4999 and
        // still loses.
        data->setPlayerScore(static_cast<float>(c.score) + 0.7f);
        data->setPlayerBoneNum(2);
        // The countdown is not played: the result depends on the run data and not on the hero's
        // state.
        makeHero(0);
        const int goldBefore = profile->m_gold;
        const Json::Value result = endRun();
        ASSERT_TRUE(result.isObject());
        EXPECT_EQ(result["gold"].asInt(), c.gold);
        EXPECT_EQ(result["exp_plus"].asInt(), 20);
        // The dialog receives the 40 from before the run and the gain of 20 apart, while the
        // profile already holds the sum of 60.
        EXPECT_EQ(result["exp_now"].asInt(), 40);
        EXPECT_EQ(result["distance"].asInt(), 1000);
        EXPECT_EQ(result["score"].asInt(), c.score);
        EXPECT_EQ(result["type"].asInt(), c.type);
        EXPECT_EQ(result["cup"].asInt(), c.cup);
        EXPECT_EQ(result["bone"].asInt(), 2);
        EXPECT_EQ(result["diamond"].asInt(), 0);
        EXPECT_EQ(profile->m_strength, c.staminaAfter);
        EXPECT_EQ(profile->m_gold, goldBefore + c.gold);
        EXPECT_EQ(profile->m_exp, 60);
    }
}

TEST_F(RunResultTest, CombosAddExperienceAndFragmentsAddToTheStoredCount) {
    ZelqData* data = ZelqData::getInstance();
    GameUserData* profile = data->m_userData;
    // The stored 7 and the 3 from this run must add up to 10, while the result reports just the 3.
    profile->m_pieces->updateById(5, 7);
    data->setCatchPetId(5);
    data->setPlayerDistance(500.0f);
    data->setPlayerFragmentNum(3);
    Player* hero = runningHero();
    // Three bounces in one chain make two combo hits; they are paid at the landing, so the run may
    // end only after it.
    for (int i = 0; i < 3; ++i) {
        hero->bounce(Player::BOUNCE_HEIGHT);
        frames(2);
    }
    ASSERT_TRUE(landed());
    const Json::Value result = endRun();
    EXPECT_EQ(result["exp_plus"].asInt(), 10 + 10);  // 500 / 50 + 5 x 2 combo hits
    EXPECT_EQ(result["fragment"].asInt(), 3);
    EXPECT_EQ(profile->m_pieces->getPieceById(5), 10);
}


// ---- Mounts ----

class MountedHero : public HeroWorld {
protected:
    void SetUp() override {
        HeroWorld::SetUp();
        if (HasFatalFailure()) return;
        // The rider packages cover the roles used below. A ride needs the animal's own armature
        // and the one that shows this hero on it.
        for (const char* stem : {"role/pet/pig/pig", "role/pet/bianfu/bianfu", "role/pet/tiaodan/lvqiu",
                                 "role/pet/pig/pig_child", "role/pet/pig/pig_lao", "role/pet/pig/pig_nv",
                                 "role/pet/bianfu/bianfu_nv", "role/pet/tiaodan/lvqiu_nv"}) {
            const std::string s = stem;
            ArmatureDataManager::getInstance()->addArmatureFileInfo(s + ".png", s + ".plist", s + ".xml");
        }
        ZelqData* data = ZelqData::getInstance();
        data->setIsCatchPet(false);
        data->setPlayerHintVilliagerNum(0);
        data->setPlayerRidePigNum(0);
        data->setPlayerRideBianfuNum(0);
        data->setPlayerRideTiaodan(0);
    }
    void TearDown() override {
        // The mount catalogue is a singleton too and is destroyed before the base fixture takes
        // down the world.
        RidableAnimalData::destroyInstance();
        HeroWorld::TearDown();
    }
    RidableAnimal* mount(const char* kind, float x, float speed, float y = 0.0f) {
        RidableAnimalInfo info;
        info.m_name = kind;
        info.m_speed = speed;
        info.m_x = x;
        auto* animal = new RidableAnimal(info);
        animal->beginAt(m_layer, Vec2(x, y), speed);
        return animal;
    }
    uint16_t categoryOf(RidableAnimal* a) const { return a->getFixture()->GetFilterData().categoryBits; }
};

TEST_F(MountedHero, AHeroFallingOntoAFreePigRidesItAtThreeAndAHalfTimesHisSpeed) {
    Player* hero = runningHero(0);
    const float baseHeight = hero->getContactSize().height;
    hero->jumpBegin(Vec2(640.0f, 360.0f));
    ASSERT_TRUE(until([hero] { return hero->getState() == Player::JumpDown; }, 120));
    // At 600 pixels a second the pig keeps pace with the hero, 300 times 2, so it stays below him
    // while he falls.
    RidableAnimal* pig = mount("pig", hero->position().x + 20.0f, 600.0f);
    ASSERT_TRUE(until([hero] { return hero->isRidingAnimal(); }, 120)) << "the hero never mounted";
    EXPECT_EQ(pig->state(), RidableAnimal::Ridden);
    EXPECT_EQ(hero->getRideAnimal(), pig);
    // The factor rises from 2 to 3.5, giving 1050 pixels a second, and his box grows by 35 pixels
    // to cover the mount.
    EXPECT_FLOAT_EQ(hero->getCurrentVel(), 3.5f * 300.0f);
    EXPECT_FLOAT_EQ(hero->getContactSize().height, baseHeight + 35.0f);
    EXPECT_EQ(ZelqData::getInstance()->getPlayerRidePigNum(), 1);
    // The mount's handler ran after the hero's: it found him riding.
    EXPECT_EQ(ZelqData::getInstance()->getPlayerHintVilliagerNum(), 1);
    EXPECT_TRUE(hero->isInvincible());
    frames(1);
    // While ridden, the pig follows the hero's body and has none of its own in play. His own
    // armature is hidden, and the riding one shows both.
    EXPECT_EQ(pig->getBody(), hero->getBody());
    EXPECT_FALSE(hero->getArmature()->isVisible());
    ASSERT_NE(pig->getRideArmature(), nullptr);
    EXPECT_TRUE(pig->getRideArmature()->isVisible());
    EXPECT_EQ(pig->getRideArmature()->getRunStr(), "child_rid_pig_run_a");

    // Letting go must undo all of it: speed factor, box height and visibility return, and the pig
    // takes the tripped category.
    hero->releaseAnimal();
    frames(1);
    EXPECT_FALSE(hero->isRidingAnimal());
    EXPECT_EQ(pig->state(), RidableAnimal::Tripped);
    EXPECT_EQ(categoryOf(pig), tripRidableAnimalCategory);
    EXPECT_FLOAT_EQ(hero->getCurrentVel(), 2.0f * 300.0f);
    EXPECT_FLOAT_EQ(hero->getContactSize().height, baseHeight);
    EXPECT_TRUE(hero->getArmature()->isVisible());
}

TEST_F(MountedHero, ARisingHeroBouncesOffAFreePigUnlessHeJustMetAnAnimalBarrier) {
    Player* hero = runningHero(0);
    const float x = hero->position().x;
    // Placed 600 pixels away and standing still, so just the direct calls make contact.
    RidableAnimal* pig = mount("pig", x + 600.0f, 0.0f);
    hero->setState(Player::JumpUp);
    hero->onCollideWith(pig);
    EXPECT_FALSE(hero->isRidingAnimal());
    EXPECT_EQ(hero->getState(), Player::JumpUp);
    // A bounce of height 8 starts at sqrt(2 * 80 * 8), about 35.8 metres a second, well above the
    // 30 asked for.
    EXPECT_GT(velocity().y, 30.0f);  // bounce(8)
    EXPECT_FALSE(hero->isBackAnimal());
    // Meeting an animal barrier sets the mark that lets him mount while rising.
    hero->onCollideWith(barrier("back_pig", x + 900.0f));
    ASSERT_TRUE(hero->isBackAnimal());
    // The barrier contact may have changed his state, so the rise is set again to make the mark
    // the only difference from the first try.
    hero->setState(Player::JumpUp);
    hero->onCollideWith(pig);
    EXPECT_TRUE(hero->isRidingAnimal());
    EXPECT_EQ(pig->state(), RidableAnimal::Ridden);
}

TEST_F(MountedHero, AHitWhileRidingCostsTheMountNotALife) {
    Player* hero = runningHero(0);
    RidableAnimal* pig = mount("pig", hero->position().x, 0.0f);
    hero->rideAnimal(pig);
    frames(1);
    ASSERT_TRUE(hero->isRidingAnimal());
    // Mounting makes him invincible for a while; without this line the hit would be ignored and
    // the mount kept.
    hero->Uninvincible();
    const int lives = hero->getBlood();
    hero->hurt();
    EXPECT_FALSE(hero->isRidingAnimal());
    EXPECT_EQ(hero->getBlood(), lives);
    frames(1);
    EXPECT_EQ(pig->state(), RidableAnimal::Tripped);
    // On foot again, the next hit costs a life.
    hero->hurt();
    EXPECT_EQ(hero->getBlood(), lives - 1);
}

TEST_F(MountedHero, RunningIntoAFreeMountHurtsTheHeroAndPushesTheMount) {
    Player* hero = runningHero(0);
    const int lives = hero->getBlood();
    // Close ahead on the ground and without speed, so he runs into it from the side and does not
    // fall onto it.
    RidableAnimal* pig = mount("pig", hero->position().x + 80.0f, 0.0f);
    ASSERT_TRUE(until([pig] { return pig->state() != RidableAnimal::Free; }, 60));
    EXPECT_EQ(pig->state(), RidableAnimal::Tripped);
    EXPECT_FALSE(hero->isRidingAnimal());
    EXPECT_EQ(hero->getBlood(), lives - 1);
}

TEST_F(MountedHero, ARisingHeroOnAPigSwitchesToAFlyerOnlyWithTheFlyerAbility) {
    // Role 4 is the one with the flyer ability. Role 1 must keep the pig and his place on it.
    struct Case {
        int role;
        bool onFlyer;
    } cases[] = {{4, true}, {1, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.role);
        Player* hero = runningHero(c.role);
        RidableAnimal* pig = mount("pig", hero->position().x, 0.0f);
        hero->rideAnimal(pig);
        frames(1);
        RidableAnimal* bat = mount("bianfu", hero->position().x + 300.0f, 0.0f);
        // Keeps the recorded distance in step with his place in metres before the layer updates
        // with the bat on it; the check after the frame makes sure that the bat is still free.
        ZelqData::getInstance()->setPlayerDistance(hero->position().x / 32.0f);
        frames(1);
        ASSERT_EQ(bat->state(), RidableAnimal::Free);
        hero->setState(Player::JumpUp);
        hero->onCollideWith(bat);
        EXPECT_TRUE(hero->isRidingAnimal());
        EXPECT_EQ(hero->isOnFlyer(), c.onFlyer);
        EXPECT_EQ(hero->getRideAnimal(), c.onFlyer ? bat : pig);
        if (c.onFlyer) {
            // A mount given up for another is released, not tripped as after a hit.
            EXPECT_EQ(pig->state(), RidableAnimal::Released);
            // Negative gravity makes him rise by himself until he presses.
            EXPECT_FLOAT_EQ(hero->getBody()->GetGravityScale(), -0.2f);
            EXPECT_EQ(ZelqData::getInstance()->getPlayerRideBianfuNum(), 1);
        }
        // Takes the hero and both mounts away together, so the pointer is cleared as well and the
        // next role starts on an empty layer.
        m_layer->deleteAllElements(true);
        frames(1);
        m_hero = nullptr;
    }
}

TEST_F(MountedHero, OnTheFlyerTheHeroStaysBetweenOneHundredFiftyAndSixHundredPixels) {
    Player* hero = runningHero(4);
    RidableAnimal* bat = mount("bianfu", hero->position().x, 0.0f);
    ZelqData::getInstance()->setPlayerDistance(hero->position().x / 32.0f);
    frames(1);
    hero->rideAnimal(bat);
    ASSERT_TRUE(hero->isOnFlyer());
    float high = 0.0f, low = 1e9f;
    // Four seconds without a press: he rises and must be stopped at 600 pixels. The highest point
    // is tracked over each frame, so a short overshoot would show.
    for (int i = 0; i < 240; ++i) {
        frames(1);
        high = std::max(high, hero->getBody()->GetPosition().y * 32.0f);
    }
    EXPECT_NEAR(high, 600.0f, 0.5f);
    hero->jumpBegin(Vec2(640.0f, 360.0f));
    // A press turns the gravity round and he sinks for as long as it is held.
    EXPECT_FLOAT_EQ(hero->getBody()->GetGravityScale(), 0.26f);
    for (int i = 0; i < 400; ++i) {
        frames(1);
        low = std::min(low, hero->getBody()->GetPosition().y * 32.0f);
        high = std::max(high, hero->getBody()->GetPosition().y * 32.0f);
    }
    // Sinking ends on the ground (the riding box stands 177.5 px high), above the band's floor.
    EXPECT_GE(low, 150.0f - 0.5f);
    // The ground's top is at 100 and half of the 177.5 box is 88.75, so his centre stops near
    // 188.75.
    EXPECT_NEAR(low, 100.0f + hero->getContactSize().height / 2.0f, 2.0f);
    EXPECT_LE(high, 600.0f + 0.5f);
    hero->jumpEnd();
    EXPECT_FLOAT_EQ(hero->getBody()->GetGravityScale(), -0.2f);
}

TEST_F(MountedHero, OnTheBallRestitutionDropsOnceTheApexPassesFiveHundredTen) {
    Player* hero = runningHero(4);
    RidableAnimal* ball = mount("tiaodan", hero->position().x, 0.0f);
    hero->rideAnimal(ball);
    ASSERT_TRUE(hero->isOnBall());
    EXPECT_EQ(hero->getState(), Player::JumpUp);
    b2Body* body = hero->getBody();
    // The body can carry several fixtures, so the one with the hero's category is searched for;
    // the restitution is changed on that one.
    b2Fixture* main = body->GetFixtureList();
    while (main && main->GetFilterData().categoryBits != playerCategory) main = main->GetNext();
    // The apex is the height that the present speed can reach. For 200 px at 15 m/s: 200 + 225 /
    // 160 * 32 = 245. A falling speed counts the same, as the ball will give it back: 500 at -30
    // makes 680.
    struct Case {
        float y, vy;  // px, m/s
        float apex;   // y + vy^2 / 160 m, in px
        float restitution;
        int state;
    } cases[] = {
        {200.0f, 15.0f, 245.0f, 1.0f, Player::JumpUp},  {300.0f, 30.0f, 480.0f, 1.0f, Player::JumpUp},
        {400.0f, 25.0f, 525.0f, 0.8f, Player::JumpUp},  {400.0f, -5.0f, 405.0f, 1.0f, Player::JumpDown},
        {500.0f, -30.0f, 680.0f, 0.8f, Player::JumpDown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.apex);
        body->SetTransform(b2Vec2(body->GetPosition().x, c.y / 32.0f), 0.0f);
        body->SetLinearVelocity(b2Vec2(body->GetLinearVelocity().x, c.vy));
        // Called directly, with no step in between, so the position and speed set above are what
        // it works with.
        hero->updateRideTiaodan();
        EXPECT_NEAR(hero->calHeightByVel(), c.apex, 0.5f);
        EXPECT_FLOAT_EQ(main->GetRestitution(), c.restitution);
        EXPECT_EQ(hero->getState(), c.state);
    }
    // Above 576 px the rise stops.
    body->SetTransform(b2Vec2(body->GetPosition().x, 600.0f / 32.0f), 0.0f);
    body->SetLinearVelocity(b2Vec2(body->GetLinearVelocity().x, 10.0f));
    hero->updateRideTiaodan();
    // He is above the limit and still rising at 10, so the upward part is taken away and he can
    // only fall from here.
    EXPECT_FLOAT_EQ(body->GetLinearVelocity().y, 0.0f);
}

// Water mode: a drag moves the hero up to 480 px (340 on the skill pet) and down to his contact
// height; let go, he keeps his height; the spout plays the first time he reaches 540 px only.
TEST_F(HeroWorld, SwimmingDragsStopAtTheirLimitsAndTheSpoutPlaysOnce) {
    ZelqData* data = ZelqData::getInstance();
    data->m_userData->saveGuide("water");
    data->m_userData->saveGuide("water");
    Player* hero = runningHero();
    data->setPlayerDistance(100.0f);
    data->setCurrentSceneName("water");
    hero->goInWaterMode();
    EXPECT_TRUE(data->getIsInWater());
    EXPECT_FLOAT_EQ(data->getWaterStartPoint(), 100.0f);
    // The water stretch begins at the present distance and is 2000 long: 100 to 2100.
    EXPECT_FLOAT_EQ(data->getWaterEndPoint(), 2100.0f);
    // Without gravity he keeps his height when the finger is lifted, which the check on the held
    // height relies on.
    EXPECT_FLOAT_EQ(hero->getBody()->GetGravityScale(), 0.0f);
    frames(2);

    hero->jumpBegin(Vec2(640, 100));
    // The finger goes up 20 pixels a frame and far past the limit, so the hero is pushed against
    // it again and again. The tolerance of 20 is one step of the finger.
    for (float y = 100; y <= 1500; y += 20) {
        hero->moveContrl(Vec2(640, y));
        frames(1);
    }
    EXPECT_TRUE(hero->isDragging());
    EXPECT_LE(hero->getArmature()->getPositionY(), 480.0f + 20.0f);
    EXPECT_GE(hero->getArmature()->getPositionY(), 480.0f - 20.0f);
    EXPECT_NEAR(hero->position().y, 480.0f, 20.0f);
    // Back down to -800, well below the lower limit, which depends on his swimming box.
    for (float y = 1500; y >= -800; y -= 20) {
        hero->moveContrl(Vec2(640, y));
        frames(1);
    }
    EXPECT_GE(hero->getArmature()->getPositionY(), hero->getContactSize().height - 20.0f);
    hero->jumpEnd();
    EXPECT_FALSE(hero->isDragging());
    const float held = hero->position().y;
    frames(60);
    EXPECT_NEAR(hero->position().y, held, 1.0f);

    // The spout: once, the first time he reaches 540 px.
    EXPECT_TRUE(hero->isSpoutReady());
    // Put straight to 560, above the 540 line, because a drag stops at 480 and could not take him
    // there.
    hero->getBody()->SetTransform(b2Vec2(hero->getBody()->GetPosition().x, 560.0f / 32.0f), 0.0f);
    frames(1);
    EXPECT_FALSE(hero->isSpoutReady());

    // The skill pet's lower limit.
    hero->getBody()->SetTransform(b2Vec2(hero->getBody()->GetPosition().x, 200.0f / 32.0f), 0.0f);
    frames(1);
    hero->setState(Player::PetSkill);
    hero->jumpBegin(Vec2(640, 0));
    // No frames are stepped in this loop; the picture's height is read right after the last call.
    for (float y = 0; y <= 1500; y += 20) hero->moveContrl(Vec2(640, y));
    EXPECT_LE(hero->getArmature()->getPositionY(), 340.0f + 20.0f);
}

}  // namespace
