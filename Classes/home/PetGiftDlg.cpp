/*
 * Lays out a full-screen gift scene in init(): a dark backdrop, a title, a framed text, a tip and
 * two animated pets in front of turning halos. The backdrop and the scene are separate layers of
 * the content, the backdrop added first so that it lies behind. Observing "410017" is tied to the
 * time on stage, between onEnter() and onExit(). The first touch hides the dialog.
 */
#include "home/PetGiftDlg.h"

#include "Base/ArmaturePlayer.h"
#include "Base/DialogManager.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "Base/ZelqRichText.h"
#include "actors/PetData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Sprite.h"

PetGiftDlg* PetGiftDlg::create() { return engine::createWithInit<PetGiftDlg>(); }

void PetGiftDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return PetGiftDlg::create(); });
}

// Clears whatever is still registered for this object, in case it is destroyed without a matching
// onExit().
PetGiftDlg::~PetGiftDlg() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool PetGiftDlg::init() {
    if (!BaseDialog::init()) return false;
    // Closing on a tap is done by onTouchBegan() here, not by the base class's background
    // handling.
    setAutoClose(false);
    m_backdrop = engine::Layer::create();
    m_backdrop->setPosition(engine::Vec2(640, 360));
    m_content->addChild(m_backdrop, 1);
    m_layer = engine::Layer::create();
    m_content->addChild(m_layer, 1);

    engine::ColorLayer* black = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 178), 1280, 720);
    black->setScale(5.0f);
    // With the anchor honoured, the middle of the black layer falls on the backdrop's origin,
    // which is the screen centre (640, 360). Scaled by 5, the layer spans 6400 by 3600 around that
    // point, so it reaches well past the 1280 by 720 layout on each side.
    black->ignoreAnchorPointForPosition(false);
    black->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_backdrop->addChild(black);

    // Adds a sprite to the scene layer and returns it, so that the text below can be nested in its
    // frame.
    auto frameAt = [this](const char* frame, const engine::Vec2& at, float scale = 1.0f) {
        engine::Sprite* sprite = Tools::spriteOfFrame(frame);
        sprite->setPosition(at);
        sprite->setScale(scale);
        m_layer->addChild(sprite);
        return sprite;
    };
    frameAt("ui_gonggong_mingchengkuang.png", engine::Vec2(640, 604), 1.8f);
    frameAt("ui_gonggong_gongxihuode_1.png", engine::Vec2(640, 620));
    engine::Sprite* frame = frameAt("ui_xiao_kuang.png", engine::Vec2(640, 250));
    ZelqData* data = ZelqData::getInstance();
    ZelqRichText* text = ZelqRichText::create();
    text->m_size = engine::Size(520, 300);
    text->m_fontName = "DroidSansFallback";
    text->m_fontSize = 28;
    const engine::Size frameSize = frame->getContentSize();
    // The text is a child of the frame, so this point counts from the frame's lower left corner,
    // not from the screen's.
    text->setPosition(engine::Vec2(frameSize.width / 2 + 22, frameSize.height / 2 - 118));
    text->setString(data->getLanguageText("petgiftinmain"));
    frame->addChild(text);

    engine::Label* tip = engine::Label::createWithSystemFont(data->getLanguageText("petgifttip"), "Arial", 32);
    tip->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    tip->setPosition(engine::Vec2(640, 120));
    m_layer->addChild(tip);

    // One pair of halos for each pet; the two pictures of a pair turn at different speeds, 8 and 6
    // seconds per step.
    for (const engine::Vec2& at : {engine::Vec2(478, 430), engine::Vec2(858, 430)}) {
        const struct {
            const char* file;
            float seconds;
        } halos[] = {{"dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png", 8.0f},
                     {"dialog/ui_gonggong_youxiing_fuhuoguangquan_2.png", 6.0f}};
        for (const auto& halo : halos) {
            engine::Sprite* sprite = engine::Sprite::create(halo.file);
            sprite->setPosition(at);
            sprite->runAction(engine::RepeatForever::create(engine::RotateBy::create(halo.seconds, 370.0f)));
            m_layer->addChild(sprite);
        }
    }
    addPet("tiger", engine::Vec2(440, 450), "standby_c");
    addPet("tortoise", engine::Vec2(830, 440), "swim_a");
    return true;
}

// Creates one pet from the art name registered for its kind. If the armature cannot be created,
// the dialog simply opens without that pet. The order of 998 puts the pets in front of the halos
// and frames.
void PetGiftDlg::addPet(const char* kind, const engine::Vec2& at, const char* idle) {
    const PetData::BuildInfo info = PetData::getInstance()->retrieveBuildInfo(kind);
    ArmaturePlayer* pet = ArmaturePlayer::create(info.m_artName);
    if (!pet) return;
    pet->setScale(0.8f);
    pet->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    pet->setPosition(at);
    // The idle movement has to be named before idle() is called, since idle() takes no argument.
    pet->setIdleStr(idle);
    pet->idle();
    m_layer->addChild(pet, 998);
}

void PetGiftDlg::onEnter() {
    BaseDialog::onEnter();
    engine::NotificationCenter::getInstance()->addObserver(this, &PetGiftDlg::onGiftNotify, "410017");
}

void PetGiftDlg::onExit() {
    engine::NotificationCenter::getInstance()->removeObserver(this, "410017");
    BaseDialog::onExit();
}

bool PetGiftDlg::onTouchBegan(engine::Touch*, engine::Event*) {
    // Any touch closes the dialog, wherever it lands.
    hide();
    return true;
}
