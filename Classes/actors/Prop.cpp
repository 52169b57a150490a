/*
 * Builds a power-up from its name and plays out what happens when the hero takes it. The
 * constructor gets an art name and box size from PropData, and buildSprite turns the art name into
 * a type, a picture and an idle motion. That type steers the rest: onCollideWith chooses the
 * effects by it, and playDeleteAnimation the way the prop leaves. m_stateProp starts true and is
 * cleared by the first pick-up, so later contacts with the hero do nothing. HUD changes go through
 * small helpers that do nothing while no run is on screen.
 */
#include "actors/Prop.h"

#include <cstdio>
#include <cstdlib>

#include "Base/Button.h"
#include "Base/GameUserData.h"
#include "Base/TechModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqGameTipsManager.h"
#include "actors/Physicalize.h"
#include "actors/Player.h"
#include "actors/PropData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/widgets/ParticleSystem.h"
#include "run/RoomUiLayer.h"
#include "run/RushRunScene.h"

namespace {

constexpr int kParticleTag = 10;

// Tries the loaded sprite frames first and then a file of the same name, so callers needn't know
// whether a picture is packed in an atlas.
engine::Sprite* pictureSprite(const std::string& name) {
    if (engine::Sprite* sprite = engine::Sprite::createWithSpriteFrameName(name)) return sprite;
    return engine::Sprite::create(name);
}

// The four turns add up to zero, so the picture doesn't creep round over time. With 30 degrees it
// passes 30, 0, -30 and 0, and at 0.6 s a step one swing takes 2.4 s.
engine::Action* rocking(float degrees, float step) {
    return engine::RepeatForever::create(engine::Sequence::create(
        engine::RotateBy::create(step, degrees), engine::RotateBy::create(step, -degrees),
        engine::RotateBy::create(step, -degrees), engine::RotateBy::create(step, degrees)));
}

// Relative moves up and back down over 3 s. They change only the position, so this can run on the
// same sprite together with rocking.
engine::Action* floating(float height) {
    return engine::RepeatForever::create(engine::Sequence::create(
        engine::MoveBy::create(1.5f, engine::Vec2(0.0f, height)), engine::MoveBy::create(1.5f, engine::Vec2(0.0f, -height))));
}

// The run's HUD, reached through the run scene (the running scene's child with tag 2); null
// outside a run.
RoomUiLayer* runHud() {
    engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
    if (!scene) return nullptr;
    // The cast turns away a child that has the same tag in another kind of scene.
    auto* run = dynamic_cast<RushRunScene*>(scene->getChildByTag(RushRunScene::SCENE_TAG));
    return run ? run->m_roomUiLayer : nullptr;
}

namespace hud {
void changeBoneNum(int n) {
    if (RoomUiLayer* ui = runHud()) ui->changeBoneNum(n);
}
void showProsIcon(int kind, float seconds) {
    if (RoomUiLayer* ui = runHud()) ui->showProsIcon(kind, seconds);
}
void restartPetSkillCoolDown(float seconds) {
    RoomUiLayer* ui = runHud();
    Button* button = ui ? ui->getPetSkillsBtn() : nullptr;
    if (!button) return;
    // The new length has to be set before the progress starts, since that is the run it is meant
    // for.
    button->setCDTime(seconds);
    button->startTimeProgress();
}
void showToast(unsigned kind, const std::string& text) {
    // The tip is hung on the HUD, so without one it is dropped, not kept for later.
    if (RoomUiLayer* ui = runHud()) ZelqGameTipsManager::getInstance()->createZelqTips(kind, text, ui);
}
void updateLifeDisplay() {
    if (RoomUiLayer* ui = runHud()) ui->updateLifeDisplay();
}
void fragmentEffect(int n) {
    if (RoomUiLayer* ui = runHud()) ui->givePieceEffect(n);
}
}  // namespace hud

}  // namespace

Prop::Prop(const std::string& name) : m_name(name) {
    const PropData::BuildInfo info = PropData::getInstance()->retrieveBuildInfo(name);
    m_artName = info.m_artName;
    // Converted to metres once, here: from now on m_contactSize is in physics units, while the
    // catalogue's sizes are in pixels.
    m_contactSize = engine::Size(info.m_contactSize.width * Physicalize::PIXELS_TO_METERS,
                                 info.m_contactSize.height * Physicalize::PIXELS_TO_METERS);

    m_node = engine::Node::create();
    m_node->retain();
    // Needs m_artName for the lookup and m_node as the parent, so it can't move above them.
    buildSprite();

    m_particle = engine::ParticleSystem::create("particle/coin_delete.plist");
    if (m_particle) {
        // The particle gets a parent only in playDeleteAnimation; until then this reference keeps
        // it alive.
        m_particle->retain();
        m_particle->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
        m_particle->setPosition(0.0f, 0.0f);
        m_particle->setScale(1.0f);
    }

    // Kept as the prop always had them; nothing starts them.
    TechModel magnet(5002);
    m_timer1.m_interval = magnet.getAddMagnetTime() + 10.5f;
    m_timer2.m_interval = 20.0f;

    m_loopSprite = pictureSprite("proploop0.png");
    m_loopSprite->runAction(
        engine::RepeatForever::create(engine::Animate::create(Tools::animationOfFrames("proploop%d.png", 0, 7, 0.1f))));
    m_node->addChild(m_loopSprite);

    m_burstSprite = pictureSprite("prop_diffuse0.png");
    m_burstSprite->setVisible(false);
    m_node->addChild(m_burstSprite);
    m_burstAnimation = Tools::animationOfFrames("prop_diffuse%d.png", 0, 6, 0.1f);
    // Held by the prop because showPropDiffuse makes a new action from it at each call.
    m_burstAnimation->retain();
}

Prop::~Prop() {
    if (m_particle) {
        m_particle->removeFromParent();
        m_particle->release();
    }
    if (m_burstAnimation) m_burstAnimation->release();
    if (m_node) {
        // The delayed removal that playDeleteAnimation runs on this node holds a plain this, so it
        // must be stopped before the prop is gone.
        m_node->stopAllActions();
        m_node->removeFromParent();
        m_node->release();
    }
}

// Finds the type by an exact match of the art name, then by the word egg. A name that fits neither
// stays PROP_NONE and gets no m_sprite, which is why later code checks that pointer.
void Prop::buildSprite() {
    struct Row {
        const char* art;
        int type;
        const char* picture;
    };
    static const Row kRows[] = {
        {"magnetName", PROP_MAGNET, "prop5002.png"},     {"boneName", PROP_BONE, "prop4001.png"},
        {"shieldName", PROP_SHIELD, "prop5005.png"},     {"cdtimeName", PROP_CDTIME, "prop5006.png"},
        {"heartName", PROP_HEART, "ui_gonggong_youxiing_xinyou.png"},
        {"golddoubleName", PROP_GOLDDOUBLE, "prop6004.png"},
        {"petfragmentName", PROP_PETFRAGMENT, nullptr},  {"glide", PROP_GLIDE, "prop5007.png"},
        {"dash", PROP_DASH, "prop5008.png"},             {"teleportation", PROP_TELEPORTATION, "prop5009.png"},
        {"devil", PROP_DEVIL, "prop5010.png"},
    };
    m_propType = PROP_NONE;
    for (const Row& row : kRows) {
        if (m_artName != row.art) continue;
        m_propType = row.type;
        if (row.picture) m_pictureName = row.picture;
        break;
    }
    if (m_propType == PROP_PETFRAGMENT) {
        static const char* const kFragments[] = {
            "ui_gonggong_chongwusuipian_dujiaoshou.png", "ui_gonggong_chongwusuipian_piaochong.png",
            "ui_gonggong_chongwusuipian_maoniu.png", "ui_gonggong_chongwu_suipianlong.png"};
        const int stage = ZelqData::getInstance()->getCurrentStage();
        // The stage picks the fragment: stage 2 gives the third picture, and a stage outside 0 to
        // 3 gives the first, so the index stays inside the table.
        m_pictureName = kFragments[stage >= 0 && stage <= 3 ? stage : 0];
    }
    // Reached only by names the table didn't match. The number starts at the fourth character:
    // "egg12" gives 12 and the picture "ui-dandan-12.png", while "egg" alone gives 0.
    if (m_propType == PROP_NONE && m_artName.find("egg") != std::string::npos) {
        m_propType = PROP_EGG;
        const std::string digits = m_artName.size() > 3 ? m_artName.substr(3) : std::string();
        char* end = nullptr;
        const long id = std::strtol(digits.c_str(), &end, 10);
        // Zero stands for no usable number, and onCollideWith doesn't save such an egg to the
        // collection.
        m_eggId = id > 0 && id < 100000 ? static_cast<int>(id) : 0;
        m_pictureName = "ui-dandan-" + std::to_string(m_eggId) + ".png";
    }
    if (m_propType == PROP_NONE) return;

    m_sprite = pictureSprite(m_pictureName);
    m_node->addChild(m_sprite);
    switch (m_propType) {
        case PROP_MAGNET:
            m_sprite->runAction(rocking(10.0f, 0.4f));
            m_sprite->runAction(floating(15.0f));
            break;
        case PROP_BONE:
            // Turns one way without swinging back, at a full circle in 1.92 s.
            m_sprite->runAction(engine::RepeatForever::create(engine::RotateBy::create(0.8f, 150.0f)));
            break;
        case PROP_HEART:
            // The heart is enlarged and then falls through on purpose, to share the swing and
            // float of the other types.
            m_sprite->setScale(2.5f);
            m_node->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
            [[fallthrough]];
        default:
            m_sprite->runAction(rocking(30.0f, 0.6f));
            m_sprite->runAction(floating(30.0f));
            break;
    }
}

b2Body* Prop::physicalize(b2World& world, const engine::Vec2& position) {
    m_world = &world;
    // A static body isn't moved by gravity or hits, so the prop stays where it was placed.
    return createSensorBody(world, position, b2_staticBody);
}

engine::Node* Prop::node() { return m_node; }

void Prop::update(float dt) {
    m_timer1.update(dt);
    m_timer2.update(dt);
}

void Prop::onCollideWith(Player* player) {
    if (!m_stateProp) return;  // a prop is taken once
    // Cleared before any effect, so another contact during the same pick-up finds the prop already
    // taken.
    m_stateProp = false;
    m_propToProp = true;
    m_player = player;

    // The bone's picture isn't hidden here; it stays for the 0.15 s until playDeleteAnimation
    // removes the prop. The HUD is given the total that ZelqData holds, as nothing is counted
    // here.
    if (m_propType == PROP_BONE) {
        hud::changeBoneNum(ZelqData::getInstance()->getPlayerBoneNum());
        playDeleteAnimation();
        showPropDiffuse();
        return;
    }
    // Without a type there is no picture and no effect, so just the burst is shown.
    if (m_propType == PROP_NONE) {
        showPropDiffuse();
        return;
    }
    // A taken prop simply vanishes; the hero's own handler does the lasting effect.
    m_falling = true;
    if (m_sprite) {
        m_sprite->stopAllActions();
        m_sprite->setVisible(false);
    }
    ZelqData* data = ZelqData::getInstance();
    switch (m_propType) {
        case PROP_CDTIME:
            Tools::getInstance()->playEffect("sound/27.ogg", false, 0.8f);
            hud::showProsIcon(5, 10.0f);
            // Gives the skill button a cooldown of half a second, in place of whatever was left on
            // it.
            hud::restartPetSkillCoolDown(0.5f);
            hud::showToast(17, "");
            data->showUITips("ui_gonggong_zhunbeichongci.png", ZelqData::TIP_BARE_PICTURE);
            break;
        case PROP_HEART:
            // The life is added first, so that the HUD refresh on the next line can show it.
            if (player) player->addBlood(1);
            hud::updateLifeDisplay();
            break;
        case PROP_GOLDDOUBLE:
            Tools::getInstance()->playEffect("sound/27.ogg", false, 0.8f);
            if (RunwayElementsLayer* layer = getLayer()) layer->turnAllGold();
            hud::showToast(18, "10");
            data->showUITips("ui_gonggong_jinbishuangbei.png", ZelqData::TIP_BARE_PICTURE);
            break;
        case PROP_PETFRAGMENT: hud::fragmentEffect(1); break;
        case PROP_EGG:
            if (m_eggId != 0 && data->m_userData) data->m_userData->saveCollect(m_eggId);
            break;
        default: break;  // magnet, shield, glide, dash, teleportation, devil: the hero's effect
    }
    showPropDiffuse();
}

// Acts on the other prop and leaves this one alone. Neither type nor state is checked here;
// playDeleteAnimation itself ignores types other than magnet, shield and bone.
void Prop::onCollideWith1(Prop* other) {
    if (other) other->playDeleteAnimation();
}

void Prop::onCollideWith2(Prop* other) {
    if (other) other->playDeleteAnimation();
}

// A magnet or shield flies 700 px left and 260 px up in 0.8 s before it is removed; a bone waits
// 0.15 s. Other types return at once and aren't removed here.
void Prop::playDeleteAnimation() {
    const bool flies = m_propType == PROP_MAGNET || m_propType == PROP_SHIELD;
    if (!flies && m_propType != PROP_BONE) return;
    // onCollideWith hid the picture of a magnet or shield, so it has to be shown again for the
    // flight.
    if (m_sprite) m_sprite->setVisible(true);
    // The parent check keeps a second call from adding the same particle twice.
    if (m_particle && !m_particle->getParent()) m_node->addChild(m_particle, 10, kParticleTag);
    auto markRemoved = engine::CallFunc::create([this] { remove(); });
    if (flies && m_sprite) {
        m_sprite->runAction(engine::Sequence::create(engine::MoveBy::create(0.8f, engine::Vec2(-700.0f, 260.0f)), markRemoved));
    } else {
        m_node->runAction(engine::Sequence::create(engine::DelayTime::create(0.15f), markRemoved));
    }
}

// Ends the idle glow and plays the burst once, hidden again at its end. Stopping the burst's
// actions first lets a repeated call start over, without an earlier Hide cutting it short.
void Prop::showPropDiffuse() {
    if (m_loopSprite) {
        m_loopSprite->stopAllActions();
        m_loopSprite->setVisible(false);
    }
    if (!m_burstSprite || !m_burstAnimation) return;
    m_burstSprite->stopAllActions();
    m_burstSprite->setVisible(true);
    m_burstSprite->runAction(
        engine::Sequence::create(engine::Animate::create(m_burstAnimation), engine::Hide::create()));
}

void Prop::hidePropDiffuse() { showPropDiffuse(); }
