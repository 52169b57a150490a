/*
 * Shows the player's rank with an award picture and turns one tap on it into a reward display.
 * Showing the popup with data builds the halos, the picture and the title; without data it stays
 * bare. The tap looks up the award text for the rank, passes it on in an EventData and hides the
 * popup. The rank is read from the shared user data twice, once for the title and again at the
 * tap.
 */
#include "competition/HonorReward.h"

#include "Base/Button.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/GameUserData.h"
#include "Base/JsonReader.h"
#include "Base/SceneManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "home/PropShowDlg.h"

HonorReward* HonorReward::create() { return engine::createWithInit<HonorReward>(); }

void HonorReward::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return HonorReward::create(); });
}

// Place 10 gives row 10, while 11 gives 999. So does 0, the value used when there is no user data.
int HonorReward::rewardRow(int place) { return place >= 1 && place <= 10 ? place : OTHER_PLACES_ROW; }

bool HonorReward::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    setBgAlpha(127);
    return true;
}

void HonorReward::show(EventData* data) {
    BaseDialog::show(data);
    if (data) initUI();
}

void HonorReward::initUI() {
    m_layer = engine::Layer::create();
    m_content->addChild(m_layer);
    // The halos go in before the award picture, so that the picture is drawn over them.
    initGuang();
    Button* award = Button::createWithFile("dialog/gongping.png");
    award->setPosition(engine::Vec2(640, 310));
    award->setOnClicked([this]() { onRewardGetClick(); });
    m_layer->addChild(award);
    onDataBack(nullptr);
}

void HonorReward::initGuang() {
    const engine::Vec2 at(640, 430);
    const struct {
        const char* file;
        float seconds;
    } turning[] = {{"dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png", 5.0f},
                   {"dialog/ui_gonggong_youxiing_fuhuoguangquan_2.png", 3.5f}};
    for (const auto& halo : turning) {
        engine::Sprite* sprite = engine::Sprite::create(halo.file);
        sprite->setPosition(at);
        sprite->setScale(3.0f);
        // A full turn ends at the angle it began with, so the repeat shows no jump. The first halo
        // turns at 72 degrees a second, the second at about 103.
        sprite->runAction(engine::RepeatForever::create(engine::RotateBy::create(halo.seconds, 360.0f)));
        m_layer->addChild(sprite);
    }
    engine::Sprite* pulse = engine::Sprite::create("dialog/ui_gonggong_youxiing_fuhuoguangquan_3.png");
    pulse->setPosition(at);
    pulse->setScale(3.0f);
    // The pulse shrinks from 3.0 to 2.5 and grows back, 3 seconds each way. It must end at the
    // starting scale set above, or each 6-second round would begin with a jerk.
    pulse->runAction(engine::RepeatForever::create(
        engine::Sequence::create(engine::ScaleTo::create(3.0f, 2.5f), engine::ScaleTo::create(3.0f, 3.0f))));
    m_layer->addChild(pulse);
}

// Called directly by initUI with null; the argument is ignored and the rank comes from the user
// data.
void HonorReward::onDataBack(engine::Ref*) {
    GameUserData* user = ZelqData::getInstance()->m_userData;
    const int rank = user ? user->m_rank : 0;
    engine::Sprite* title =
        engine::Sprite::create(std::string("ui/wenzi/gongping") + (rank <= 10 ? "2" : "1") + ".png");
    engine::Vec2 at(640, 608);
    // The number is a child of the title, so its position is relative to the title and it moves
    // along with it. With a number the title sits at height 628, without one at 608.
    if (rank != 0) {
        engine::Label* place = engine::Label::createWithBMFont("fonts/combocoin.fnt", std::to_string(rank));
        place->setPosition(engine::Vec2(620, 115));
        title->addChild(place);
        at.y += 20;
    }
    title->setPosition(at);
    m_layer->addChild(title);
}

void HonorReward::onRewardGetClick() {
    if (m_claimed) return;
    // Set before any other work, so a second tap while the popup is going away cannot open a
    // second reward display.
    m_claimed = true;
    ZelqData* data = ZelqData::getInstance();
    GameUserData* user = data->m_userData;
    JsonReader* table = data->m_gameConfigs ? data->m_gameConfigs->m_honourAward : nullptr;
    // A missing table gives an empty text and ends in the branch below; missing user data only
    // means the shared row 999.
    const std::string reward = table ? table->getStringByIDAndKey(rewardRow(user ? user->m_rank : 0), "reward") : "";
    if (reward.empty()) {
        // No award known for the place: the view would spend the place for nothing, so it stays
        // for the next arrival, when the table may be there.
        ELOG_WARN("reward", "no honour award for place %d; kept for later", user ? user->m_rank : 0);
        onClose();
        return;
    }
    EventData* show = EventData::create();
    show->m_dialogId = PropShowDlg::DIALOG_ID;
    show->m_showType = 1;
    show->m_param1 = PropShowDlg::HONOUR_REWARD_VIEW;
    show->m_param2 = 0;
    show->m_json = reward;
    // The current scene is the parent, not this popup, which is hidden right after.
    show->m_parent = SceneManager::getInstance()->m_curScene;
    DialogManager::getInstance()->createDialog(show);
    onClose();
}

void HonorReward::onClose() { hide(); }
