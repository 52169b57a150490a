// The end of the hero's run: the task finish, the result and its rewards.
#include "actors/Player.h"

#include <json/json.h>
#include <algorithm>

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GamePieceData.h"
#include "Base/GameUserData.h"
#include "Base/PetModel.h"
#include "Base/TaskModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/nodes/Node.h"
#include "engine/nodes/Sprite.h"
#include "run/RoomUiLayer.h"

namespace {

constexpr int kResultDialogId = 20002;

}  // namespace

// ---- End of the run ----

void Player::checkTaskComplete() {
    ZelqData* data = ZelqData::getInstance();
    // Passes once per run, because m_isTaskDone is set below. A dead hero can no longer finish the
    // task.
    if (!data->getIsTaskMode() || !data->getIsTaskComplete() || m_isTaskDone || m_state == Dead) return;
    const engine::Vec2 p = position();
    // The finish is placed ahead of the hero at a fixed height, whatever his own height is.
    // finishTaskEffect adds another 60, so a hero at x = 400 gets both the effect and the line at
    // x = 2040.
    finishTaskEffect(engine::Vec2(p.x + 1580.0f, 260.0f));
    taskCompleteHander();
    if (RoomUiLayer* ui = hud()) ui->showTaskWin(true);
    m_isTaskDone = true;
    Invincible(20.0f, false);
}

void Player::taskCompleteHander() {
    GameUserData* profile = ZelqData::getInstance()->m_userData;
    // Grants one point up to 5: 4 becomes 5, while 5 or more stays as it is. It is paid when the
    // goal is met, not with the result at the end of the run.
    if (profile && profile->m_strength < 5) profile->setStrength(profile->m_strength + 1);
}

void Player::finishTaskEffect(const engine::Vec2& position) {
    // Builds the sprites on first use. It can leave them null when there is no elements layer,
    // hence the checks that follow.
    buildFinishEffect();
    if (m_finishSprite) {
        m_finishSprite->setPosition(position + engine::Vec2(60.0f, 0.0f));
        m_finishSprite->setVisible(true);
        m_finishSprite->stopAllActions();
        if (m_finishAnimation && m_finishAnimation->getFrameCount() > 0)
            m_finishSprite->runAction(engine::RepeatForever::create(engine::Animate::create(m_finishAnimation)));
    }
    if (m_finishLine) {
        m_finishLine->setPosition(engine::Vec2(position.x + 60.0f, 80.0f));
        m_finishLine->setVisible(true);
    }
}

void Player::reviviCloseBack() {
    // A run ends once, whichever path gets here first.
    if (m_isRunEnded) return;
    // Set before the rewards are worked out, so a second call made while they are being paid
    // returns at once.
    m_isRunEnded = true;
    ZelqData* data = ZelqData::getInstance();
    GameUserData* profile = data->m_userData;

    const bool taskMode = data->getIsTaskMode();
    const bool taskComplete = data->getIsTaskComplete();
    int goldPrize = 0;
    int diamondPrize = 0;
    if (taskMode) {
        const int taskId = data->getTaskId();
        TaskModel task(taskId);
        const int type = task.getTaskPrideType(taskId);
        const int number = task.getTaskPrideNum(taskId);
        // Type 0 pays gold and other types pay diamonds. Only the diamonds test for completion
        // here; a gold prize from a failed task is wiped when gold is set to 0 further down.
        if (type == 0) {
            goldPrize = number;
        } else if (taskComplete) {
            diamondPrize = number;
        }
    }

    const float d = data->getPlayerDistance();
    const int stars = data->getPlayerStarNum();
    const int ageBonus = data->getPlayerAgeInfo("moneyPlusPer");
    const int pet = data->getCurrentSceneName() == "water" ? 4 : data->getLandPetNo();
    PetModel petModel(pet);
    const int petBonus = petModel.getMoneyPlus(pet, petModel.getCurrentLevel(pet));

    const int score = static_cast<int>(data->getPlayerScore());
    // The cast drops the fraction: a distance of 1230 with a combo bonus of 7 gives 24.6 + 7, so
    // 31.
    const int exp = static_cast<int>(d / 50.0f + static_cast<float>(m_comboExpBonus));
    // The task prize is added outside the multiplier, so bonuses do not scale it. With no bonuses,
    // a distance of 1234, 50 stars and a prize of 100 give 123.4 + 50 + 100, so 273.
    int gold = static_cast<int>((d / 10.0f + static_cast<float>(stars)) *
                                    static_cast<float>(ageBonus / 10000 + 1 + petBonus / 100) +
                                static_cast<float>(goldPrize));
    // A failed task loses the gold from distance and stars as well, not just the prize.
    if (taskMode && !taskComplete) gold = 0;

    int type = 0;
    int cup = 0;
    int tech = 0;
    if (data->getRunType() != 0) {
        // Reaching the target exactly counts as a win. Type stays 0 outside challenges, and is 1
        // for a win and 2 for a loss; a loss takes 10 cups but still gives 5 tech.
        const bool won = score >= data->getChallengeDis();
        type = won ? 1 : 2;
        cup = won ? 20 : -10;
        tech = won ? 10 : 5;
        if (data->getIsChallangeFriend() && profile) {
            const int stamina = profile->m_strength;
            if (won) {
                // A win adds 3 up to the limit of 5, so 1 becomes 4 and 2 becomes 5. A loss adds 1
                // under the same limit.
                profile->setStrength(stamina >= 3 ? 5 : stamina + 3);
            } else {
                profile->setStrength(stamina >= 5 ? 5 : stamina + 1);
            }
        }
    }

    const int bossWins = data->getWinBossTimes();
    const int bones = data->getPlayerBoneNum();
    const int fragments = data->getPlayerFragmentNum();
    addFragment2Server(fragments);

    // Shown before the profile is updated, so exp_now is the experience held before this run and
    // exp_plus is the gain.
    showGameResult(score, static_cast<int>(d), gold, diamondPrize, type, cup, bones, fragments,
                   profile ? profile->m_exp : 0, exp);
    // Without a profile the result still appears, with exp_now as 0, but nothing is credited.
    if (!profile) return;
    profile->addDiamond(diamondPrize, "taskModeWin", "taskModeWin", 0, 0);
    profile->syncRunResult(score, exp, gold, bossWins, type);
    profile->syncResult(type, exp, gold, cup, tech);
}

void Player::showGameResult(int score, int distance, int gold, int diamond, int type, int cup, int bone, int fragment,
                            int expNow, int expPlus) {
    Json::Value result(Json::objectValue);
    // The dialog receives its numbers only as text in m_json, so rename a key only together with
    // the code that reads it.
    result["type"] = type;
    result["distance"] = distance;
    result["diamond"] = diamond;
    result["gold"] = gold;
    result["score"] = score;
    result["cup"] = cup;
    result["bone"] = bone;
    result["fragment"] = fragment;
    result["exp_now"] = expNow;
    result["exp_plus"] = expPlus;
    EventData* record = EventData::create();
    record->m_dialogId = kResultDialogId;
    record->m_showType = 2;
    record->m_parent = currentScene();
    record->m_json = Tools::getInstance()->JsonToString(result);
    DialogManager::getInstance()->createDialog(record);
}

void Player::addFragment2Server(int count) {
    if (count <= 0) return;
    ZelqData* data = ZelqData::getInstance();
    GameUserData* profile = data->m_userData;
    if (!profile || !profile->m_pieces) return;
    // The run's fragments go to the caught pet, or to the pet in play when nothing was caught.
    int pet = data->getCatchPetId();
    if (pet < PET_TIGER || pet > PET_XUNMENGLONG) pet = data->getCurrentPet();
    // When neither pet number lies in the valid range, the fragments are dropped.
    if (pet < PET_TIGER || pet > PET_XUNMENGLONG) return;
    // A negative count is treated as none: held -1 plus 3 new gives 3, not 2. updatePiece is
    // handed the new total, not the increase.
    const int held = std::max(0, profile->m_pieces->getPieceById(pet));
    profile->m_pieces->updatePiece(pet, held + count);
}

void Player::buildFinishEffect() {
    // The line doubles as the mark that both sprites exist. If the parent was missing, it is still
    // null and a later call tries again.
    if (m_finishLine) return;
    engine::Node* parent = m_layer ? m_layer->getElementsLayerNode() : nullptr;
    if (!parent) return;
    m_finishLine = engine::Sprite::create("ui/new_res/finish_line.png");
    // The extra reference keeps the member pointer valid even if the parent lets go of the sprite.
    m_finishLine->retain();
    m_finishLine->setVisible(false);
    parent->addChild(m_finishLine);
    m_finishSprite = makeEffect("finishtask0.png", "finishtask%d.png", 0, 19, 0.1f, true, false, &m_finishAnimation);
    parent->addChild(m_finishSprite);
}
