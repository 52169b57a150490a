// A real window: frames, input through SDL's event queue, screenshots. Needs a display (CI runs
// it under Xvfb); without one the tests skip.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "engine/base/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListener.h"
#include "engine/events/Touch.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/WindowHost.h"
#include "engine/testing/Harness.h"

using namespace engine;

namespace {

// One recorded callback: a label and, for touches, where it happened in design coordinates. Key
// records carry a default Vec2, so the tests read only their label.
struct Seen {
    std::string what;
    Vec2 at;
};

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GoogleTest still calls TearDown after a skip here, so TearDown has to cope with a null
        // host and renderer.
        if (!SdlRenderer::canOpenWindow()) GTEST_SKIP() << "no video: " << SDL_GetError();
        m_renderer = SdlRenderer::createWindow();
        ASSERT_NE(m_renderer, nullptr);
        // The Director gets a bare pointer while the fixture keeps ownership, so the renderer must
        // outlive the Director; TearDown's order sees to that.
        Director::getInstance()->setRenderer(m_renderer.get());
        m_host = std::make_unique<WindowHost>(m_renderer->getWindow());

        Scene* scene = Scene::create();
        // The screenshot test counts pixels of exactly this blue, and of the sprite's 255, 200, 0
        // below. Change a colour here and the counts there must change with it.
        scene->addChild(ColorLayer::create(Color4B(0, 0, 160, 255)));
        SDL_Surface* pixels = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_RGBA32);
        SDL_FillRect(pixels, nullptr, SDL_MapRGBA(pixels->format, 255, 200, 0, 255));
        Sprite* sprite = Sprite::createWithTexture(Texture2D::createWithSurface(pixels));
        // The middle of the 1280x720 design space: the screenshot test expects the sprite's colour
        // at the centre pixel of the picture.
        sprite->setPosition(640, 360);
        sprite->setRotation(30);
        scene->addChild(sprite);
        auto* touches = EventListenerTouchOneByOne::create();
        // Id 0 is labelled "began" and any other id "finger N", so a test can tell mouse from
        // finger. The moved and ended records carry no id.
        touches->onTouchBegan = [this](Touch* t, Event*) {
            seen.push_back({t->getID() == 0 ? "began" : "finger " + std::to_string(t->getID()), t->getLocation()});
            return true;
        };
        touches->onTouchMoved = [this](Touch* t, Event*) { seen.push_back({"moved", t->getLocation()}); };
        touches->onTouchEnded = [this](Touch* t, Event*) { seen.push_back({"ended", t->getLocation()}); };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(touches, scene);
        auto* keys = EventListenerKeyboard::create();
        // The tests send Escape and expect these records, so the host has to deliver Escape as
        // Back. Other keys leave no trace in `seen`.
        keys->onKeyPressed = [this](KeyCode key, Event*) {
            if (key == KeyCode::Back) seen.push_back({"back down", Vec2()});
        };
        keys->onKeyReleased = [this](KeyCode key, Event*) {
            if (key == KeyCode::Back) seen.push_back({"back up", Vec2()});
        };
        Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, scene);
        m_harness.runScene(scene);
    }
    void TearDown() override {
        // The host was built on the renderer's window and the Director holds a pointer to the
        // renderer, so both go before the renderer does.
        m_host.reset();
        Director::destroyInstance();
        m_renderer.reset();
    }
    // Events are pumped before the step, so whatever a test pushed beforehand has been delivered
    // once frames(1) returns.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            m_host->pumpEvents();
            m_harness.step();
        }
    }
    // Takes the event by value: the timestamp goes on the copy, and callers can change one struct
    // and push it again. A failed ASSERT leaves only this helper; the calling test runs on, marked
    // as failed.
    void push(SDL_Event event) {
        event.common.timestamp = SDL_GetTicks();
        ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
    }
    void pushMouse(Uint32 type, int x, int y) {
        SDL_Event e{};
        e.type = type;
        // SDL_Event is a union, so only the member that matches the type may be filled in. The
        // motion carries the left-button mask even after a release; a motion is then expected to
        // give no touch because no press is active, not because the mask is clear.
        if (type == SDL_MOUSEMOTION) {
            e.motion.windowID = SDL_GetWindowID(m_renderer->getWindow());
            e.motion.x = x;
            e.motion.y = y;
            e.motion.state = SDL_BUTTON_LMASK;
        } else {
            e.button.windowID = SDL_GetWindowID(m_renderer->getWindow());
            e.button.button = SDL_BUTTON_LEFT;
            e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
            e.button.clicks = 1;
            e.button.x = x;
            e.button.y = y;
        }
        push(e);
    }
    // Maps a window position, counted from the top left, to the design space, counted from the
    // bottom left, scaling each axis on its own. In a 1280x720 window (320, 180) becomes (320,
    // 540).
    Vec2 expectedDesign(int x, int y) const {
        int w = 0, h = 0;
        SDL_GetWindowSize(m_renderer->getWindow(), &w, &h);
        return Vec2(x * 1280.0f / w, (h - y) * 720.0f / h);
    }

    engine::testing::Harness m_harness;
    std::unique_ptr<SdlRenderer> m_renderer;
    std::unique_ptr<WindowHost> m_host;
    // Filled by the listener lambdas through their captured `this`, in order of delivery. Tests
    // index into it, so they clear it between phases.
    std::vector<Seen> seen;
};

::testing::AssertionResult at(const Seen& s, const std::string& what, const Vec2& where) {
    // The label must match exactly; the coordinates may differ by 0.01, which absorbs float
    // rounding in the scaling.
    if (s.what != what || std::abs(s.at.x - where.x) > 0.01f || std::abs(s.at.y - where.y) > 0.01f)
        return ::testing::AssertionFailure() << s.what << " at (" << s.at.x << ", " << s.at.y << "), want " << what
                                             << " at (" << where.x << ", " << where.y << ")";
    return ::testing::AssertionSuccess();
}

}  // namespace

TEST_F(WindowTest, RunsFramesTakesAClickAndTakesAScreenshot) {
    frames(60);
    int w = 0, h = 0;
    SDL_GetWindowSize(m_renderer->getWindow(), &w, &h);
    EXPECT_EQ(Director::getInstance()->getFrameSize(), Size(static_cast<float>(w), static_cast<float>(h)));
    const int x = w / 4, y = h / 4;  // the upper left quarter
    pushMouse(SDL_MOUSEBUTTONDOWN, x, y);
    pushMouse(SDL_MOUSEMOTION, x + 10, y);
    pushMouse(SDL_MOUSEBUTTONUP, x + 10, y);
    pushMouse(SDL_MOUSEMOTION, x + 20, y);  // no button: not a touch
    frames(60);
    // Four events went in and three records must come out: the motion after the release adds none.
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_TRUE(at(seen[0], "began", expectedDesign(x, y)));
    EXPECT_TRUE(at(seen[1], "moved", expectedDesign(x + 10, y)));
    EXPECT_TRUE(at(seen[2], "ended", expectedDesign(x + 10, y)));
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getActiveTouchCount(), 0u);
    // The two frames(60) calls alone account for 120.
    EXPECT_GE(Director::getInstance()->getTotalFrames(), 120u);

    char path[] = "/tmp/korvel-window-XXXXXX.png";
    // The 4 is the length of ".png", which mkstemps keeps while it replaces the X's in place,
    // hence the writable array. Only the name is needed, so the descriptor is closed at once.
    const int fd = mkstemps(path, 4);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(Director::getInstance()->saveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path);
    // Removed before the check below, so a picture that does not load leaves no file behind.
    std::remove(path);
    ASSERT_NE(loaded, nullptr);
    // RGBA32 puts the bytes in the order R, G, B, A on every machine, which the byte reads in
    // `pixel` rely on.
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(shot, nullptr);
    EXPECT_EQ(shot->w, m_renderer->getOutputWidth());
    EXPECT_EQ(shot->h, m_renderer->getOutputHeight());
    auto pixel = [shot](int px, int py) {
        const auto* p = static_cast<const uint8_t*>(shot->pixels) + py * shot->pitch + px * 4;
        return Color4B(p[0], p[1], p[2], 255);
    };
    int background = 0, sprite = 0;
    for (int py = 0; py < shot->h; ++py)
        for (int px = 0; px < shot->w; ++px) {
            const Color4B c = pixel(px, py);
            // Only exact colours count, so blended pixels along the sprite's edges fall in neither
            // sum.
            background += c.r == 0 && c.g == 0 && c.b == 160;
            sprite += c.r == 255 && c.g == 200 && c.b == 0;
        }
    EXPECT_GT(background, shot->w * shot->h / 2);
    // The sprite's 64x64 area scaled to the output, less a tenth for its blended edges. At
    // 1280x720 that is 4096 * 9 / 10 = 3686 pixels.
    EXPECT_GT(sprite, 64 * 64 * shot->w / 1280 * shot->h / 720 * 9 / 10);
    EXPECT_TRUE(pixel(shot->w / 2, shot->h / 2) == Color4B(255, 200, 0, 255));
    SDL_FreeSurface(shot);
}

TEST_F(WindowTest, BackKeyTextResizeAndQuit) {
    std::vector<std::string> typed;
    m_host->setTextInputCallback([&](const std::string& text) { typed.push_back(text); });
    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.state = SDL_PRESSED;
    key.key.keysym.sym = SDLK_ESCAPE;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    push(key);
    key.key.repeat = 1;  // auto-repeat is not a second press
    push(key);
    key.type = SDL_KEYUP;
    key.key.state = SDL_RELEASED;
    key.key.repeat = 0;
    push(key);
    SDL_Event text{};
    text.type = SDL_TEXTINPUT;
    // A two-byte character after a plain letter shows that UTF-8 text arrives whole.
    std::snprintf(text.text.text, sizeof text.text.text, "%s", "h\xC3\xA9");
    push(text);
    frames(2);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].what, "back down");
    EXPECT_EQ(seen[1].what, "back up");
    EXPECT_EQ(typed, std::vector<std::string>{"h\xC3\xA9"});

    SDL_SetWindowSize(m_renderer->getWindow(), 640, 360);
    // A window system may apply the new size late, so this polls for about a second of delays at
    // most; the ASSERT after it reports a size that never came.
    for (int i = 0; i < 200 && Director::getInstance()->getFrameSize() != Size(640, 360); ++i) {
        SDL_Delay(5);
        frames(1);
    }
    ASSERT_EQ(Director::getInstance()->getFrameSize(), Size(640, 360));
    frames(1);
    EXPECT_EQ(m_renderer->getOutputWidth(), 640);
    seen.clear();
    // In the 640x360 window, 160 * 1280 / 640 = 320 and (360 - 90) * 720 / 360 = 540.
    pushMouse(SDL_MOUSEBUTTONDOWN, 160, 90);
    pushMouse(SDL_MOUSEBUTTONUP, 160, 90);
    frames(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(at(seen[0], "began", Vec2(320, 540)));

    // Fingers: normalised window positions, by finger id.
    seen.clear();
    SDL_Event finger{};
    // Finger positions are shares of the window: 0.75 * 1280 = 960, and (1 - 0.25) * 720 = 540
    // once y is flipped.
    finger.type = SDL_FINGERDOWN;
    finger.tfinger.fingerId = 7;
    finger.tfinger.x = 0.75f;
    finger.tfinger.y = 0.25f;
    push(finger);
    finger.type = SDL_FINGERUP;
    push(finger);
    frames(1);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_TRUE(at(seen[0], "finger 7", Vec2(960, 540)));
    EXPECT_TRUE(at(seen[1], "ended", Vec2(960, 540)));
    EXPECT_EQ(Director::getInstance()->getEventDispatcher()->getActiveTouchCount(), 0u);

    // Checked first, to show that neither Escape nor the resize has already asked to quit.
    EXPECT_FALSE(m_host->quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    frames(1);
    EXPECT_TRUE(m_host->quitRequested());
}
