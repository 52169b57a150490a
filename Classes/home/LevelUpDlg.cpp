/*
 * Builds the popup's artwork in init with both texts left empty, then fills them in show, once the
 * event data has brought the level. The level picks the bonus row from the level table and,
 * through ageTitle, the title. Without event data or without the table the popup still appears,
 * but its words stay blank. A touch leads through onTouchBegan and onClose to hide.
 */
#include "home/LevelUpDlg.h"

#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/GameConfigs.h"
#include "Base/JsonReader.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqRichText.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

namespace {

// Common centre of the three ring pictures, so that they pulse and turn about the same point.
const engine::Vec2 kHalo(640, 450);

// Takes a standalone picture file, while frameAt takes a frame by name. Both return the sprite
// after adding it to the parent, so a caller can chain an action or a flip.
engine::Sprite* fileAt(engine::Node* parent, const char* file, const engine::Vec2& at, float scale = 1.0f) {
    engine::Sprite* sprite = engine::Sprite::create(file);
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite);
    return sprite;
}

engine::Sprite* frameAt(engine::Node* parent, const char* frame, const engine::Vec2& at, float scale = 1.0f) {
    engine::Sprite* sprite = Tools::spriteOfFrame(frame);
    sprite->setPosition(at);
    sprite->setScale(scale);
    parent->addChild(sprite);
    return sprite;
}

}  // namespace

LevelUpDlg* LevelUpDlg::create() { return engine::createWithInit<LevelUpDlg>(); }

void LevelUpDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return LevelUpDlg::create(); });
}

// Both middle bands are checked with their limits: 20 to 39 gives "age_man", 40 to 60 inclusive
// gives "age_oldman", and 19 falls through to "age_boy".
const char* LevelUpDlg::ageTitle(int level) {
    if (level >= 20 && level < 40) return "age_man";
    if (level >= 40 && level <= 60) return "age_oldman";
    return "age_boy";
}

bool LevelUpDlg::init() {
    if (!BaseDialog::init()) return false;
    setBgAlpha(150);
    setAutoClose(false);
    m_inner = engine::Layer::create();
    m_content->addChild(m_inner);

    // The pulse starts at 1.25, grows to 1.35 in 1.35 seconds and shrinks to 1.2 in 1.2 seconds.
    // From the second round on it swings between 1.2 and 1.35.
    engine::Sprite* pulse = fileAt(m_inner, "dialog/ui_gonggong_youxiing_fuhuoguangquan_3.png", kHalo, 1.25f);
    pulse->runAction(engine::RepeatForever::create(engine::Sequence::create(engine::ScaleTo::create(1.35f, 1.35f),
                                                                            engine::ScaleTo::create(1.2f, 1.2f))));
    // RotateBy adds a full 360 degrees each round, so the repeat goes on without a jump. This ring
    // needs 8 seconds a turn, the next one 4.
    fileAt(m_inner, "dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png", kHalo, 1.25f)
        ->runAction(engine::RepeatForever::create(engine::RotateBy::create(8.0f, 360.0f)));
    fileAt(m_inner, "dialog/ui_gonggong_youxiing_fuhuoguangquan_2.png", kHalo, 1.3f)
        ->runAction(engine::RepeatForever::create(engine::RotateBy::create(4.0f, 360.0f)));
    frameAt(m_inner, "ui_gonggong_niujiao.png", engine::Vec2(540, 440), 0.5f);
    frameAt(m_inner, "ui_gonggong_niujiao.png", engine::Vec2(740, 440), 0.5f)->setFlippedX(true);
    fileAt(m_inner, "ui/public/ui_gonggong_renwu.png", engine::Vec2(640, 485));
    frameAt(m_inner, "ui_xiao_kuang.png", engine::Vec2(640, 360));
    frameAt(m_inner, "ui_gonggong_mingchengkuang.png", engine::Vec2(640, 420));

    m_title = engine::Label::createWithSystemFont("", "DroidSansFallback", 28);
    m_title->setColor(engine::Color3B(92, 70, 6));
    m_title->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_title->setPosition(engine::Vec2(640, 430));
    m_inner->addChild(m_title);

    m_message = ZelqRichText::create();
    m_message->m_size = engine::Size(440, 60);
    m_message->m_fontName = "DroidSansFallback";
    m_message->m_fontSize = 28;
    m_message->setPosition(engine::Vec2(650, 355));
    m_inner->addChild(m_message);

    frameAt(m_inner, "ui_gonggong_gongxidadao.png", engine::Vec2(640, 590));
    return true;
}

void LevelUpDlg::show(EventData* data) {
    BaseDialog::show(data);
    if (!data) return;
    Tools::getInstance()->playEffect("sound/14.ogg");
    ZelqData* board = ZelqData::getInstance();
    JsonReader* table = board->m_gameConfigs ? board->m_gameConfigs->m_explevel : nullptr;
    if (!table) return;
    const int level = data->m_param1;
    // The table holds hundredths and the division is between integers, so a rest is dropped: 250
    // gives 2.
    const int money = table->getIntByIDAndKey(level, "moneyPlusPer") / 100;
    const int score = table->getIntByIDAndKey(level, "scorePlusPer") / 100;
    m_message->setString(board->formatLanguageText("level_up_msg", {level, money, score}, MESSAGE_BYTES));
    m_title->setString(board->getLanguageText(ageTitle(level)));
}

// The popup goes on touch down, not on release. Returning true claims the touch.
bool LevelUpDlg::onTouchBegan(engine::Touch*, engine::Event*) {
    onClose();
    return true;
}

void LevelUpDlg::onClose() { hide(); }
