/*
 * Draws one pet card from a pet id and keeps it up to date. init builds the nodes once with
 * placeholder pictures, and updateCell then swaps in the pictures and level of the given pet, so a
 * reused cell needs no new nodes. The same method runs again on notification "41003", which lets
 * the card gain or lose its highlight when the shown pet changes.
 */
#include "home/HomePetTableCell.h"

#include "Base/GamePetsData.h"
#include "Base/GameUserData.h"
#include "Base/PetModel.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/base/NotificationCenter.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/Sprite.h"

namespace {

const engine::Size kCard(178, 440);
const engine::Vec2 kBottomCentre(0.5f, 0.0f);

// Adds a sprite centred across the card. The anchor is at the bottom centre, so y is the height of
// the sprite's lower edge, not of its middle.
engine::Sprite* onCentreLine(engine::Node* parent, const std::string& frame, float y) {
    engine::Sprite* sprite = Tools::spriteOfFrame(frame);
    sprite->setAnchorPoint(kBottomCentre);
    sprite->setPosition(engine::Vec2(kCard.width / 2, y));
    parent->addChild(sprite);
    return sprite;
}

}  // namespace

HomePetTableCell::HomePetTableCell() {
    engine::NotificationCenter::getInstance()->addObserver(this, &HomePetTableCell::refreshView, "41003");
}

// The observer added in the constructor must go with the cell, or a later "41003" would call into
// a destroyed object.
HomePetTableCell::~HomePetTableCell() { engine::NotificationCenter::getInstance()->removeAllObservers(this); }

bool HomePetTableCell::init() {
    if (!ZelqCell::init()) return false;
    m_frame = Tools::nineSliceOfFrame("ui_gonggong_paihangkuang_9s.png");
    m_frame->setPreferredSize(kCard);
    m_frame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_frame->setPosition(engine::Vec2(89, 220));
    addChild(m_frame);
    m_selectedFrame = Tools::nineSliceOfFrame("ui_gonggong_paihangkuang_9s_xuanzhong.png");
    // Shares the centre of the normal frame but is 4 wider and 10 taller, so it stands out by 2 at
    // the sides and 5 at top and bottom.
    m_selectedFrame->setPreferredSize(engine::Size(182, 450));
    m_selectedFrame->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_selectedFrame->setPosition(engine::Vec2(89, 220));
    addChild(m_selectedFrame);
    m_layer = engine::Layer::create();
    m_layer->setContentSize(kCard);
    // The layer is placed by its centre, so the 1.05 scale of the shown pet grows its contents
    // evenly in all directions.
    m_layer->ignoreAnchorPointForPosition(false);
    m_layer->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_layer->setPosition(engine::Vec2(kCard.width / 2, kCard.height / 2));
    addChild(m_layer, 1);
    // Heights are shares of the 440 high card: the name's lower edge lies at 387.2 and the
    // background's at 32.
    m_name = onCentreLine(m_layer, "ui_wenzi_yangtuo.png", 0.88f * kCard.height);
    m_background = onCentreLine(m_layer, "ui_gonggong_chongwubeijin.png", 0.1f * kCard.height - 12);
    m_background->setPositionX(kCard.width / 2 - 2);
    m_kind = onCentreLine(m_layer, "ui_gonggong_ludichongwutubiao.png", 0.8f * kCard.height - 12);
    m_portrait = onCentreLine(m_layer, "ui_gonggong_jingjijiangbei_shuijingbei.png", 0.18f * kCard.height + 37);
    m_portrait->setScale(0.9f);
    engine::Sprite* plate = onCentreLine(m_layer, "ui_gonggong_mingchengkuang.png", 0.01f * kCard.height);
    plate->setScale(1.05f);
    m_level = engine::Label::createWithSystemFont("", "DroidSansFallback", 26);
    // The label is a child of the plate, so its position is measured inside the plate and it grows
    // with the plate's 1.05 scale.
    m_level->setPosition(engine::Vec2(plate->getContentSize().width / 2, plate->getContentSize().height / 2 + 10));
    plate->addChild(m_level);
    return true;
}

void HomePetTableCell::setData(const std::string& id) {
    ZelqCell::setData(id);
    updateCell(id);
}

void HomePetTableCell::updateCell(const std::string& idText) {
    ZelqData* data = ZelqData::getInstance();
    const int id = Tools::getInstance()->stringToInt(idText);
    // Exactly one of the two frames is visible, depending on whether this card's id is the shown
    // pet's.
    const bool shown = id == data->getShowPetNo();
    m_frame->setVisible(!shown);
    m_selectedFrame->setVisible(shown);
    m_layer->setScale(shown ? 1.05f : 1.0f);
    PetModel pet(id);
    m_kind->setSpriteFrame(pet.getPropertityImgRes(id));
    m_name->setSpriteFrame(pet.getNameImgRes(id));
    m_background->setSpriteFrame(pet.getPetBgSmallRes(id));
    m_portrait->setSpriteFrame(pet.getPortrayImageRes(id));
    GameUserData* user = data->m_userData;
    // Without a profile or pet list the level is -1, and that number goes into the text.
    const int level = user && user->m_pets ? user->m_pets->getLVById(id) : -1;
    m_level->setString(data->formatLanguageText("age_sui", {level}));
}

void HomePetTableCell::refreshView(engine::Ref*) {
    // The cell listens from its construction on, so a notification can arrive before it has been
    // given an id.
    if (hasData()) updateCell(m_data);
}
