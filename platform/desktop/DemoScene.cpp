/*
 * Builds a scene with a plain background and three coloured boxes that rise and fall without end,
 * logging each landing.
 */
#include "platform/desktop/DemoScene.h"

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/base/Log.h"
#include "engine/nodes/Layer.h"

namespace korvel {

using namespace engine;

Scene* createDemoScene() {
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(Color4B(40, 60, 90, 255)), -1);
    const Color4B colours[] = {{230, 80, 60, 255}, {80, 200, 120, 255}, {240, 200, 60, 255}};
    for (int i = 0; i < 3; ++i) {
        ColorLayer* box = ColorLayer::create(colours[i], 120, 120);
        // The boxes start at x 100, 250 and 400; being 120 wide, they stand 30 apart.
        box->setPosition(100.0f + 150.0f * i, 100.0f);
        box->setTag(i + 1);
        auto* up = MoveBy::create(1.0f, Vec2(0, 400));
        auto* there = EaseExponentialOut::create(up->clone());
        // Exactly undoes the rise, otherwise the box would drift further with every repeat.
        auto* back = MoveBy::create(1.0f, Vec2(0, -400));
        // The delay is inside the repeated sequence, so it recurs each round: rounds last 2.0, 2.2
        // and 2.4 seconds and the boxes slip out of step. The closing nullptr ends the argument
        // list.
        box->runAction(RepeatForever::create(Sequence::create(DelayTime::create(0.2f * i), there, back,
                                                              CallFuncN::create([](Node* node) {
                                                                  ELOG_INFO("demo", "box %d landed",
                                                                            node->getTag());
                                                              }),
                                                              nullptr)));
        scene->addChild(box, i);
    }
    return scene;
}

}  // namespace korvel
