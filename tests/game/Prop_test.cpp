// Power-up props: type, picture and egg id by name; the static sensor body; each kind's pick-up
// (state flags, sprite, sounds, coins turned, the collection); taken once; prop-to-prop deletes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ActorsTestSupport.h"
#include "Base/GameUserData.h"
#include "actors/Coin.h"
#include "actors/Prop.h"
#include "engine/nodes/Sprite.h"

namespace {

class PropTest : public actors_test::ActorsTest {
protected:
    void SetUp() override {
        ActorsTest::SetUp();
        m_hero = new actors_test::StandInHero();
        // The qualified call runs Korvel's own beginAt, whatever StandInHero may declare under
        // that name.
        m_hero->Korvel::beginAt(m_layer, engine::Vec2(300.0f, 160.0f), 0.0f);
    }
    // The default x is 300 to the right of the hero. Tests keep the returned pointer without
    // releasing it.
    Prop* place(const std::string& name, float x = 600.0f) {
        auto* prop = new Prop(name);
        prop->beginAt(m_layer, engine::Vec2(x, 300.0f));
        return prop;
    }
    // Counts exact file names over the whole test so far, so expectations are running totals. The
    // list is held in a local so that begin and end belong to the same one.
    int count(const std::string& file) const {
        const auto all = effects();
        return static_cast<int>(std::count(all.begin(), all.end(), file));
    }
    actors_test::StandInHero* m_hero = nullptr;
};

TEST_F(PropTest, NameGivesTypePictureAndEggId) {
    struct Case {
        const char* name;
        int type;
        const char* picture;
        int egg;
    } cases[] = {
        {"magnet", Prop::PROP_MAGNET, "prop5002.png", 0},
        {"bone", Prop::PROP_BONE, "prop4001.png", 0},
        {"shield", Prop::PROP_SHIELD, "prop5005.png", 0},
        {"cdtime", Prop::PROP_CDTIME, "prop5006.png", 0},
        {"heart", Prop::PROP_HEART, "ui_gonggong_youxiing_xinyou.png", 0},
        {"golddouble", Prop::PROP_GOLDDOUBLE, "prop6004.png", 0},
        {"petfragment", Prop::PROP_PETFRAGMENT, "ui_gonggong_chongwusuipian_dujiaoshou.png", 0},
        {"glide", Prop::PROP_GLIDE, "prop5007.png", 0},
        {"dash", Prop::PROP_DASH, "prop5008.png", 0},
        {"teleportation", Prop::PROP_TELEPORTATION, "prop5009.png", 0},
        {"devil", Prop::PROP_DEVIL, "prop5010.png", 0},
        {"egg7", Prop::PROP_EGG, "ui-dandan-7.png", 7},
        {"egg40", Prop::PROP_EGG, "ui-dandan-40.png", 40},
        {"eggs", Prop::PROP_EGG, "ui-dandan-0.png", 0},
        {"xyz", Prop::PROP_NONE, "", 0},
    };
    // The digits after "egg" give the id and the picture: "egg40" gives 40 and ui-dandan-40.png.
    // "eggs" has no digits, so it is still an egg, with id 0.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Prop* prop = place(c.name);
        EXPECT_EQ(prop->getPropType(), c.type);
        EXPECT_EQ(prop->getPictureName(), c.picture);
        EXPECT_EQ(prop->getEggId(), c.egg);
        // A name without a type gets no sprite, yet it still gets a body.
        EXPECT_EQ(prop->getSprite() != nullptr, c.type != Prop::PROP_NONE);
        EXPECT_TRUE(prop->getStateProp());
        EXPECT_FALSE(prop->getPropToProp());
        b2Body* body = prop->getBody();
        // Stops the test on a null body, because the next lines dereference it.
        ASSERT_NE(body, nullptr);
        EXPECT_EQ(body->GetType(), b2_staticBody);
        ASSERT_NE(body->GetFixtureList(), nullptr);
        EXPECT_TRUE(body->GetFixtureList()->IsSensor());
    }
    // The catalogue height of 100 divided by 32 gives 3.125, so the contact size here is in
    // physics units, not pixels.
    EXPECT_FLOAT_EQ(place("magnet")->getContactSize().height, 100.0f / 32.0f);
    EXPECT_FLOAT_EQ(place("heart")->getSprite()->getScaleX(), 2.5f);
}

TEST_F(PropTest, FragmentPictureFollowsTheStageAndAStrayStageGetsTheFirst) {
    const char* pictures[] = {"ui_gonggong_chongwusuipian_dujiaoshou.png", "ui_gonggong_chongwusuipian_piaochong.png",
                              "ui_gonggong_chongwusuipian_maoniu.png", "ui_gonggong_chongwu_suipianlong.png"};
    // The stage is set before each prop is made, and the picture is read straight after.
    for (int stage = 0; stage < 4; ++stage) {
        ZelqData::getInstance()->setCurrentStage(stage);
        EXPECT_EQ(place("petfragment")->getPictureName(), pictures[stage]);
    }
    ZelqData::getInstance()->setCurrentStage(7);
    EXPECT_EQ(place("petfragment")->getPictureName(), pictures[0]);
}

TEST_F(PropTest, EveryKindIsTakenOnceAndHidesWhatItShows) {
    for (const char* name : {"magnet", "shield", "cdtime", "heart", "golddouble", "petfragment", "glide", "dash",
                             "teleportation", "devil", "egg3", "bone", "xyz"}) {
        SCOPED_TRACE(name);
        Prop* prop = place(name);
        prop->onCollideWith(m_hero);
        EXPECT_FALSE(prop->getStateProp());
        EXPECT_TRUE(prop->getPropToProp());
        EXPECT_EQ(prop->getPlayer(), m_hero);
        const int type = prop->getPropType();
        // Bones and unknown names do not count as falling once taken. The same condition guards
        // the sprite check below, which would dereference null for "xyz".
        EXPECT_EQ(prop->isFalling(), type != Prop::PROP_BONE && type != Prop::PROP_NONE);
        if (type != Prop::PROP_BONE && type != Prop::PROP_NONE) {
            EXPECT_FALSE(prop->getSprite()->isVisible());
        }
    }
}

TEST_F(PropTest, OwnEffectsOfTheKinds) {
    showLayer();
    // Cool-down and gold double sound; gold double turns the coins ahead.
    ZelqData::getInstance()->setPlayerDistance(10.0f);
    // The coin stands at x 900, well ahead of the hero at 300. It must stay still through the
    // cool-down pick-up and gain one action from gold double.
    auto* coin = new Coin("small");
    coin->beginAt(m_layer, engine::Vec2(900.0f, 200.0f));
    place("cdtime")->onCollideWith(m_hero);
    EXPECT_EQ(count("sound/27.ogg"), 1);
    EXPECT_EQ(coin->getSprite()->getNumberOfRunningActions(), 0u);
    place("golddouble")->onCollideWith(m_hero);
    EXPECT_EQ(count("sound/27.ogg"), 2);
    EXPECT_EQ(coin->getSprite()->getNumberOfRunningActions(), 1u);
    // The rest play no sound of their own.
    for (const char* name : {"magnet", "heart", "petfragment", "bone", "xyz"}) place(name)->onCollideWith(m_hero);
    // The total is still 2, so none of these five pick-ups added a sound.
    EXPECT_EQ(count("sound/27.ogg"), 2);

    // A bone leaves 0.15 s later; the others stay until the layer drops them.
    Prop* bone = place("bone");
    Prop* glide = place("glide");
    bone->onCollideWith(m_hero);
    glide->onCollideWith(m_hero);
    // Steps past the bone's 0.15 s, so its removal must be due while the glide's is not.
    m_harness->stepSeconds(0.3f);
    EXPECT_TRUE(bone->wouldRemove());
    EXPECT_FALSE(glide->wouldRemove());
}

TEST_F(PropTest, EggGoesIntoTheCollectionOnceItsIdIsKnown) {
    ZelqData* data = ZelqData::getInstance();
    // The shared profile is swapped for a new one, so that the egg does not land in the profile
    // other code uses. The checks below are EXPECTs, which carry on after a failure, so the
    // restore at the end still runs; an ASSERT would return before it.
    GameUserData* saved = data->m_userData;
    data->m_userData = new GameUserData();
    place("egg7")->onCollideWith(m_hero);
    EXPECT_TRUE(data->m_userData->getCollect(7));
    place("eggx")->onCollideWith(m_hero);  // no id: nothing stored
    EXPECT_FALSE(data->m_userData->getCollect(0));
    // Release comes before the pointer is put back, because in the other order the saved profile
    // would be released and the new one leaked.
    data->m_userData->release();
    data->m_userData = saved;
}

TEST_F(PropTest, SameTypeTakenPropsDeleteTheOtherMagnetAndShieldFlyOff) {
    showLayer();
    Prop* a = place("magnet", 500.0f);
    Prop* b = place("magnet", 520.0f);
    // Being taken hides both sprites, so a visible one after the prop-to-prop call shows that the
    // call brought it back.
    a->onCollideWith(m_hero);
    b->onCollideWith(m_hero);
    a->onCollideWith2(b);
    EXPECT_TRUE(b->getSprite()->isVisible());  // shown again for its flight
    EXPECT_FALSE(a->wouldRemove());
    // Long enough for the flight to end. Just the prop passed as the argument goes; the one whose
    // handler ran stays.
    m_harness->stepSeconds(0.9f);
    EXPECT_TRUE(b->wouldRemove());
    EXPECT_FALSE(a->wouldRemove());

    // Other types have no delete animation.
    Prop* c = place("glide");
    Prop* d = place("glide");
    c->onCollideWith1(d);
    // A null partner must be accepted without a crash.
    c->onCollideWith1(nullptr);
    m_harness->stepSeconds(0.9f);
    EXPECT_FALSE(d->wouldRemove());
}

}  // namespace
