/*
 * Shows an obtained pet in two stages: init only adds an empty layer to the base's content, and
 * show fills it from the event record. The title comes first, then two turning halos, then the
 * pet's armature when the record's m_param1 is 0. Events from the armature come back through
 * playCallBack, which passes them with m_pet to the shared m_showcase. A touch leads to onClose,
 * which m_closing lets through once until show clears the flag again.
 */
#include "home/GoodsShowDlg.h"

#include "Base/ArmaturePlayer.h"
#include "Base/DialogManager.h"
#include "Base/EventData.h"
#include "Base/Tools.h"
#include "actors/PetAnimationData.h"
#include "actors/PetData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Sprite.h"

namespace {

const engine::Vec2 kCentre(640, 360);

// Kind names of the pets by id, and the armature's scale and offset by catalogue id.
const char* const kKinds[10] = {"tiger",     "long",      "ape",        "tortoise",      "maoniu",
                                "piaochong", "dujiaoshou", "guangyishi", "shuangtoulong", "xunmenglong"};
struct Placement {
    int kindId;
    float scale;
    engine::Vec2 offset;
};
// Looked up by the catalogue's kind id, not by the pet id. The offset is added to the centre, so
// kind 10093 stands at (640 - 94, 360 + 59) = (546, 419) at scale 0.9.
const Placement kPlacements[10] = {
    {10086, 1.0f, {-10, -10}}, {10087, 1.2f, {0, 50}},  {10088, 1.0f, {20, 0}},   {10089, 1.0f, {20, 10}},
    {10090, 0.9f, {20, 0}},    {10091, 0.9f, {-10, 40}}, {10092, 1.0f, {-40, -10}}, {10093, 0.9f, {-94, 59}},
    {10094, 0.7f, {-20, 80}},  {10095, 0.8f, {-10, -10}},
};

}  // namespace

GoodsShowDlg* GoodsShowDlg::create() { return engine::createWithInit<GoodsShowDlg>(); }

void GoodsShowDlg::registerFactory() {
    DialogManager::registerDialog(DIALOG_ID, []() -> BaseDialog* { return GoodsShowDlg::create(); });
}

bool GoodsShowDlg::init() {
    if (!BaseDialog::init()) return false;
    setAutoClose(false);
    setBgAlpha(220);
    initUI();
    return true;
}

void GoodsShowDlg::initUI() {
    m_inner = engine::Layer::create();
    m_content->addChild(m_inner);
}

void GoodsShowDlg::show(EventData* data) {
    BaseDialog::show(data);
    m_closing = false;
    // Without a record nothing is drawn, but m_closing is already cleared, so a tap can still
    // close the dialog.
    if (!data || !m_inner) return;
    engine::Sprite* title = Tools::spriteOfFrame("ui_gonggong_gongxihuode.png");
    title->setPosition(engine::Vec2(640, 620));
    m_inner->addChild(title, 100, TAG_TITLE);
    initView();
}

void GoodsShowDlg::initView() {
    const char* const halos[2] = {"dialog/ui_gonggong_youxiing_fuhuoguangquan_1.png",
                                  "dialog/ui_gonggong_youxiing_fuhuoguangquan_2.png"};
    // Seconds for a full turn: 8 gives 45 degrees a second and 6 gives 60, so the halos drift
    // against each other.
    const float turn[2] = {8.0f, 6.0f};
    for (int i = 0; i < 2; ++i) {
        engine::Sprite* halo = engine::Sprite::create(halos[i]);
        halo->setScale(2.0f);
        halo->setPosition(kCentre);
        halo->runAction(engine::RepeatForever::create(engine::RotateBy::create(turn[i], 360.0f)));
        m_inner->addChild(halo);
    }
    if (m_data && m_data->m_param1 == 0) loadPet(m_data->m_param2, 0);
}

void GoodsShowDlg::loadPet(int petId, int) {
    // Ids start at 1 and kKinds at 0; this test keeps petId - 1 within 0 to 9. Any other id leaves
    // the halos without a pet.
    if (petId < 1 || petId > 10 || !m_inner) return;
    PetData* catalogue = PetData::getInstance();
    const PetData::BuildInfo info = catalogue->retrieveBuildInfo(kKinds[petId - 1]);
    PetAnimationData* names = catalogue->getPetAnimationData();
    // The armature is our descendant, so the callback never outlives this dialog.
    m_pet = ArmaturePlayer::create(info.m_artName, [this](engine::Ref* event) { playCallBack(event); });
    m_pet->setScale(1.0f);
    m_pet->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    m_pet->setPosition(kCentre);
    m_showcase.start(m_pet, names ? names->m_idleB : "", names ? names->m_idleA : "");
    m_inner->addChild(m_pet);
    // Replaces the defaults set above; a kind that is not listed keeps scale 1.0 at the exact
    // centre.
    for (const Placement& place : kPlacements) {
        if (place.kindId != info.m_petKindId) continue;
        m_pet->setScale(place.scale);
        m_pet->setPosition(kCentre + place.offset);
    }
}

void GoodsShowDlg::playCallBack(engine::Ref* event) { m_showcase.onEvent(m_pet, event); }

bool GoodsShowDlg::onTouchBegan(engine::Touch*, engine::Event*) {
    onClose();
    return true;
}

void GoodsShowDlg::onClose() {
    // Further taps while the dialog is closing must not call hide again.
    if (m_closing) return;
    m_closing = true;
    BaseDialog::hide();
}
