// The hero's side of the catch-pet event, his emotion bubble and the guide prompt.
#include "actors/Player.h"

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/PetModel.h"
#include "Base/SceneManager.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Scene.h"
#include "run/GuideDescDlg.h"
#include "run/RoomUiLayer.h"
#include "run/RushRun.h"

// The catch-pet event arrives with the catchable pets; the emotion bubble is the hero's own.
void Player::enterCatchPet() {}
void Player::exitCatchPet() {}
void Player::LossPet() {}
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
    data->m_param1 = GuideDescDlg::NOTIFY_ON_CLOSE;
    data->m_parent = scene;
    data->m_text = picture;
    DialogManager::getInstance()->createDialog(data);
}
