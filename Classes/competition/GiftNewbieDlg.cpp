/*
 * Builds a purchase popup as a layer and credits its contents when the payment callback comes in.
 * init lays a dark cover and a touch listener under everything, lets initCtrl place the pictures
 * and buttons, then starts the pop-in animation. From there control rests with two buttons: one
 * leads through buy to the pay interface and back into payCallBack, the other to close. Both
 * payCallBack and close end by taking the layer out of its parent.
 */
#include "competition/GiftNewbieDlg.h"

#include "Base/Button.h"
#include "Base/GameUserData.h"
#include "Base/PayApi.h"
#include "Base/StoreKey.h"
#include "Base/Tools.h"
#include "Base/ZelqData.h"
#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInterval.h"
#include "engine/nodes/Director.h"
#include "engine/base/NotificationCenter.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/nodes/Sprite.h"

namespace {
// Where the big frame is centred on the layer. The pack's contents hang on the frame, so changing
// this point moves them together, but not the close button or the corner pictures.
const engine::Vec2 kFrameAt(640, 360);

// Stacks one item picture from three sprites: the plate, the icon at order 1 and the border at
// order 2. Icon and border are children of the plate, so their position counts from its lower left
// corner; on a plate of 100 by 100 the middle is (50, 50). Only the icon is scaled.
void slot(engine::Node* parent, const engine::Vec2& at, const char* icon, float iconScale) {
    engine::Sprite* plate = Tools::spriteOfFrame("ui_gonggong_libao-kuangdi.png");
    plate->setPosition(at);
    parent->addChild(plate);
    const engine::Vec2 middle(plate->getContentSize().width / 2, plate->getContentSize().height / 2);
    engine::Sprite* picture = Tools::spriteOfFrame(icon);
    picture->setScale(iconScale);
    picture->setPosition(middle);
    plate->addChild(picture, 1);
    engine::Sprite* frame = Tools::spriteOfFrame("ui_gonggong_touxiangkuang.png");
    frame->setPosition(middle);
    plate->addChild(frame, 2);
}
}  // namespace

GiftNewbieDlg* GiftNewbieDlg::create() { return engine::createWithInit<GiftNewbieDlg>(); }

GiftNewbieDlg::GiftNewbieDlg() { Tools::getInstance()->playEffect("sound/50.ogg", false, 0.8f, false); }

bool GiftNewbieDlg::init() {
    if (!engine::Layer::init()) return false;
    engine::ColorLayer* dim = engine::ColorLayer::create(engine::Color4B(0, 0, 0, 128));
    // The layer itself starts at scale 0.8, so the cover is still enlarged 0.8 * 5 = 4 times at
    // the first frame and leaves no bare edge while the popup bounces.
    dim->setScale(5);
    addChild(dim, -10);
    // The hub below gets no touch while the popup is up.
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->setSwallowTouches(true);
    // Returning true claims the touch; swallowing only works on a touch that was claimed, so both
    // lines are needed.
    listener->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
    initCtrl();
    // The start scale has to be set before the action runs, because ScaleTo grows from whatever
    // scale the node has when it starts.
    setScale(0.8f);
    runAction(engine::EaseElasticOut::create(engine::ScaleTo::create(1.0f, 1.0f), 0.3f));
    return true;
}

// Uses two coordinate systems. Halo, corners, backing, ground, frame and close button are placed
// on the layer itself; slots, captions, header and buy button are children of the frame and are
// placed relative to its centre.
void GiftNewbieDlg::initCtrl() {
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    engine::Sprite* halo = Tools::spriteOfFrame("ui_gonggong_yijianmanji-guangquan.png");
    halo->setScale(3.5f);
    halo->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    addChild(halo);
    for (int side = 0; side < 2; ++side) {
        engine::Sprite* corner = Tools::spriteOfFrame("ui_gonggong_libao-jiao.png");
        // One corner picture serves both sides: side 0 is mirrored and stands at x 451, side 1 is
        // used as it is at x 864.
        corner->setFlippedX(side == 0);
        corner->setPosition(side == 0 ? engine::Vec2(451, 571) : engine::Vec2(864, 571));
        addChild(corner, 2);
    }
    engine::Sprite* backing = Tools::spriteOfFrame("ui_gonggong_heidi.png");
    backing->setScale(95.86f, 55.86f);
    backing->setPosition(engine::Vec2(641, 357));
    addChild(backing);
    engine::Sprite* ground = engine::Sprite::create("ui/sceneRange/ui_gonggong_dibandongxuetu.png");
    ground->setScale(0.6f);
    ground->setPosition(engine::Vec2(640, 358));
    addChild(ground);
    engine::Sprite* frame = engine::Sprite::create("ui/main_new/gift_newbie/ui_gonggong_libao-xinshoukuang.png");
    frame->setPosition(kFrameAt);
    addChild(frame, 1);

    // Everything below sits on the frame, given from its centre.
    const engine::Vec2 centre(frame->getContentSize().width / 2, frame->getContentSize().height / 2);
    // Puts a node on the frame at an offset from its centre, at order 1 unless told otherwise. The
    // buy button at (-4, -128) thus sits a little left of the middle and 128 below it, at order 3.
    auto on = [&](engine::Node* node, float dx, float dy, int z = 1) {
        node->setPosition(centre + engine::Vec2(dx, dy));
        frame->addChild(node, z);
    };
    on(Tools::spriteOfFrame("ui_gonggong_libao-guanggaoyu-xinshou.png"), 0, 96);
    // slot takes a finished position in the parent, not an offset, so the centre is added here.
    // The caption that follows repeats the -127 to stay under its slot; move both together.
    slot(frame, centre + engine::Vec2(-127, 0), "prop1001.png", 0.72f);
    on(Tools::spriteOfFrame("ui_gonggong_wenzi_30zuan.png"), -127, -63);
    on(Tools::spriteOfFrame("ui_gonggong_wenzi_+.png"), -5, 0);
    slot(frame, centre + engine::Vec2(108, 0), "prop2001.png", 0.62f);
    on(Tools::spriteOfFrame("ui_gonggong_wenzi_5000jin.png"), 115, -63);

    Button* buyButton = Button::createWithFile("ui/main_new/gift_newbie/ui_gonggong_libao-anniu.png");
    buyButton->setSurfacePng("ui_gonggong_libao-wenzi-eryuan.png", true);
    buyButton->setOnClicked([this]() { buy(); });
    on(buyButton, -4, -128, 3);
    engine::Sprite* header = Tools::spriteOfFrame("ui_gonggong_libao-taitou.png");
    engine::Sprite* title = Tools::spriteOfFrame("ui_gonggong_wenzi-xslb.png");
    title->setPosition(engine::Vec2(header->getContentSize().width / 2, header->getContentSize().height / 2));
    header->addChild(title);
    on(header, -1, 193, 2);

    Button* closeButton = Button::create("ui_gonggong_guanbianniu.png");
    closeButton->setPosition(engine::Vec2(975, 553));
    closeButton->setOnClicked([this]() { close(); });
    addChild(closeButton, 100);
}

// Only asks for the payment. Nothing is granted and the popup stays open until payCallBack runs.
void GiftNewbieDlg::buy() {
    Tools::getInstance()->playEffect("sound/50.ogg", false, 0.8f, false);
    PayApi::getInstance()->asynPay(this, &GiftNewbieDlg::payCallBack, PAY_ITEM);
}

void GiftNewbieDlg::close() {
    Tools::getInstance()->playEffect("sound/51.ogg", false, 0.8f, false);
    removeFromParentAndCleanup(true);
}

void GiftNewbieDlg::payCallBack() {
    ZelqData* data = ZelqData::getInstance();
    data->showUITips("ui_gonggong_fuchuang_goumaichengong.png", ZelqData::TIP_PICTURE, 0);
    if (GameUserData* user = data->m_userData) {
        user->addGold(5000, "Gift Buy Coin");
        user->addDiamond(30, "Gift Buy diamong", "", 0, 0);
    }
    // Stored before the two notifications go out, as is the currency above, so an observer that
    // reads either one sees the new state.
    data->setNativeInteger(StoreKey::NEW_GIFT_KEY, 1);
    engine::NotificationCenter* center = engine::NotificationCenter::getInstance();
    center->postNotification("41002");
    center->postNotification("410014");
    // Kept as the last step: leaving the parent can drop the last reference to this layer, so no
    // member may be used after it.
    removeFromParentAndCleanup(true);
}
