// The hero's side of the catch-pet event, his emotion bubble and the guide prompt.
#include "actors/Player.h"

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameUserData.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "actors/Pet.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "run/GuideDescDlg.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"

// A hero with m_isHoldVHead set ignores the touch, as in the other collision handlers. On a catch,
// the pet is bound and set up first; enterCatchPet then switches the hero's state, music and guide
// prompt.
void Player::onCollideWith(Pet* pet) {
    if (!pet || m_isHoldVHead) return;
    // Only a catchable pet not just let go starts the event; any other touch leaves things be.
    if (!pet->isCatchPet() || pet->getState() == Pet::CatchReleased) return;
    // The release comes before m_skillPet is replaced, so whatever it does through that field
    // concerns the old pet and not the one just touched.
    releaseAnimal();
    m_skillPet = pet;
    Tools::getInstance()->addResoure({"ui/catchPet/catchpettouchef.png"}, nullptr);
    changePetAnimation();
    changePlayerBoxSize();
    pet->bindPlayer(this);
    pet->setVelScale(3.5f);
    if (m_armature) pet->playRide(m_armature->getRidePetStr());
    if (m_body) m_body->SetGravityScale(1.0f);
    enterCatchPet();
}

// The invincible flag is set directly, without m_invincibleTimer. hurt() tests the CatchPet state
// as well, so hits stay ignored even if a timer from an earlier hit runs out and clears the flag.
void Player::enterCatchPet() {
    m_state = CatchPet;
    m_isInvincible = true;
    if (m_rushRun) m_rushRun->manageCatchPet(false);
    Tools* tools = Tools::getInstance();
    // The current track is noted before the event music starts, because exitCatchPet plays
    // m_savedMusic to bring it back.
    tools->m_savedMusic = tools->m_currentMusic;
    tools->playBackgroundMusic("sound/bgm/qte_bgm.ogg", true);
    GameUserData* profile = ZelqData::getInstance()->m_userData;
    // The prompt appears only while the stored "qte" value is below 2; without user data it is
    // skipped.
    if (profile && profile->getGuide("qte") < 2) {
        showGuide("ui/guide/ui_gonggong_newyingdao_2.png");
        profile->saveGuide("qte");
    }
}

void Player::exitCatchPet() {
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile("ui/catchPet/catchpettouchef.plist");
    changeRunEffectHz();
    ZelqData::getInstance()->setIsCatchPet(false);
    if (m_skillPet && m_armature) m_skillPet->lossPet(m_armature->getLossPetStr());
    restoreVelScale();
    // enterCatchPet set this flag without a timer, so it has to be cleared by hand here.
    m_isInvincible = false;
    Tools* tools = Tools::getInstance();
    tools->playBackgroundMusic(tools->m_savedMusic, true);
}

void Player::LossPet() {
    if (m_skillPet && m_armature) m_skillPet->lossPet(m_armature->getLossPetStr());
}

// The bubble is a child of the armature and so moves with the hero. A movement name other than the
// two known ones still shows the bubble, but starts neither idle nor run.
void Player::addEmotion(const std::string& movement) {
    if (m_state == Dead || !m_armature) return;
    ArmaturePlayer* bubble = ArmaturePlayer::create("biaoqing");
    if (!bubble) return;
    bubble->setIdleStr("biaoqing_chaoxiao");
    bubble->setRunStr("biaoqing_fennu");
    if (movement == "biaoqing_chaoxiao") {
        bubble->idle();
    } else if (movement == "biaoqing_fennu") {
        bubble->run(1);
    }
    bubble->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    bubble->setScale(0.8f);
    const engine::Size size = m_armature->getContentSize();
    // Centred on the armature, then 40 left and 40 above its top: a 100 x 150 armature puts the
    // bubble at (10, 190).
    bubble->setPosition(engine::Vec2(size.width / 2.0f - 40.0f, size.height + 40.0f));
    m_armature->addChild(bubble, 100);
    bubble->runAction(engine::Sequence::create(engine::DelayTime::create(3.0f), engine::RemoveSelf::create()));
}
void Player::showGuide(const std::string& picture) {
    // The run stands still until the prompt closes; its "41008" makes the HUD resume it.
    // Without a scene to show it in, nothing would ever resume the run: then nothing pauses.
    engine::Scene* scene = SceneManager::getInstance()->m_curScene;
    if (!scene) return;
    if (m_rushRun) m_rushRun->pause();
    if (engine::Node* overlay = scene->getChildByTag(RoomUiLayer::CATCH_PET_OVERLAY_TAG)) overlay->pause();
    EventData* data = EventData::create();
    data->m_dialogId = GuideDescDlg::DIALOG_ID;
    data->m_showType = 1;
    data->m_param2 = GuideDescDlg::LOOK_PICTURE;
    // The pause above relies on this setting: it asks the dialog to send its message on closing.
    data->m_param1 = GuideDescDlg::NOTIFY_ON_CLOSE;
    data->m_parent = scene;
    data->m_text = picture;
    DialogManager::getInstance()->createDialog(data);
}
