// Drawing through the offscreen back end, checked pixel by pixel, and the texture and frame caches.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/actions/Animation.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/base/BackgroundJob.h"
#include "engine/base/Log.h"
#include "engine/nodes/ClippingNode.h"
#include "engine/nodes/Director.h"
#include "engine/nodes/FontRegistry.h"
#include "engine/nodes/Label.h"
#include "engine/nodes/Layer.h"
#include "engine/nodes/NineSliceSprite.h"
#include "engine/nodes/ProgressTimer.h"
#include "engine/nodes/Scene.h"
#include "engine/nodes/Sprite.h"
#include "engine/nodes/SpriteFrame.h"
#include "engine/nodes/SpriteFrameCache.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/SdlRenderer.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"
#include "engine/testing/Harness.h"

using namespace engine;
namespace fs = std::filesystem;

namespace {

const Color4B kRed(255, 0, 0, 255), kGreen(0, 255, 0, 255), kBlue(0, 0, 255, 255), kWhite(255, 255, 255, 255),
    kBlack(0, 0, 0, 255), kYellow(255, 255, 0, 255), kCyan(0, 255, 255, 255), kMagenta(255, 0, 255, 255);

// An RGBA32 surface painted by `paint(x, y)` (image rows, y down).
SDL_Surface* makeSurface(int w, int h, const std::function<Color4B(int, int)>& paint) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const Color4B c = paint(x, y);
            // Rows are stepped by pitch, not by w * 4, since SDL may pad them. RGBA32 fixes the
            // order of the bytes in memory, so p[0] is red whatever the machine's byte order.
            auto* p = static_cast<uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            p[0] = c.r, p[1] = c.g, p[2] = c.b, p[3] = c.a;
        }
    return s;
}

// The surface is handed over and not freed here. The texture comes back with the pool's reference
// only, so a test that needs it past a frame must hold it through a sprite or a RefPtr.
Texture2D* makeTexture(int w, int h, const std::function<Color4B(int, int)>& paint) {
    return Texture2D::createWithSurface(makeSurface(w, h, paint));
}

Texture2D* solidTexture(int w, int h, const Color4B& c) {
    return makeTexture(w, h, [c](int, int) { return c; });
}

// Red top-left, green top-right, blue bottom-left, white bottom-right (as stored: row 0 on top).
Texture2D* quadrantTexture(int w, int h) {
    // For 64 x 32 the right half starts at x 32 and the bottom half at row 16. With an odd size
    // the extra column or row falls to the right or bottom part.
    return makeTexture(w, h, [w, h](int x, int y) {
        const bool right = x >= w / 2, bottom = y >= h / 2;
        return bottom ? (right ? kWhite : kBlue) : (right ? kGreen : kRed);
    });
}

// Reads four bytes a pixel in RGBA order, so a surface loaded from a file has to be converted to
// RGBA32 first. The coordinates must lie inside the surface.
Color4B pixelOf(SDL_Surface* s, int x, int y) {
    const auto* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
    return Color4B(p[0], p[1], p[2], p[3]);
}

// The pixel covering a design point of a 1280 x 720 frame (design y up, rows down).
Color4B designPixel(SDL_Surface* s, float x, float y) {
    // Design (180, 610) is column 180 of row 110. The cast drops the fraction, which gives the
    // pixel that holds the point. y must be above 0, because 0 itself would give row 720, one past
    // the last.
    return pixelOf(s, static_cast<int>(x), static_cast<int>(720.0f - y));
}

::testing::AssertionResult near(const Color4B& actual, const Color4B& expected, int tolerance = 3) {
    // The channels are taken as int so that a difference can go below zero before abs(). Alpha is
    // not compared, and the tolerance absorbs the rounding of blends.
    auto off = [tolerance](int a, int b) { return std::abs(a - b) > tolerance; };
    if (off(actual.r, expected.r) || off(actual.g, expected.g) || off(actual.b, expected.b))
        return ::testing::AssertionFailure() << "got (" << int(actual.r) << "," << int(actual.g) << ","
                                             << int(actual.b) << "), want (" << int(expected.r) << ","
                                             << int(expected.g) << "," << int(expected.b) << ")";
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult nearRect(const Rect& a, const Rect& b) {
    // The message holds just the rectangle that was found, so callers append the name of the case.
    const float e = 1e-3f;
    if (std::fabs(a.origin.x - b.origin.x) > e || std::fabs(a.origin.y - b.origin.y) > e ||
        std::fabs(a.size.width - b.size.width) > e || std::fabs(a.size.height - b.size.height) > e)
        return ::testing::AssertionFailure() << "got (" << a.origin.x << "," << a.origin.y << " " << a.size.width
                                             << "x" << a.size.height << ")";
    return ::testing::AssertionSuccess();
}

// A point in design units and the colour wanted there. Points are chosen inside an area and away
// from its edges, so that the rounding of an edge cannot change the answer.
struct Probe {
    const char* what;
    float x, y;
    Color4B expected;
};

// Uses EXPECT, not ASSERT, so that one frame reports every point that is wrong and not just the
// first.
void expectPixels(SDL_Surface* frame, const std::vector<Probe>& probes) {
    for (const Probe& p : probes) EXPECT_TRUE(near(designPixel(frame, p.x, p.y), p.expected)) << p.what;
}

// Collects the log while alive.
class LogCapture {
public:
    // The sink captures this object's address, so a capture must stay where it was built for as
    // long as it is in force.
    LogCapture() {
        setLogSink([this](LogLevel level, const std::string& tag, const std::string& message) {
            lines.push_back(message);
            levels.push_back(level);
        });
    }
    // Sets an empty sink and does not bring back an earlier one, so captures are to be used one
    // after another and not nested.
    ~LogCapture() { setLogSink(LogSink()); }
    // Counts lines, not occurrences: a line that holds the fragment twice adds one, because the
    // comparison yields 0 or 1.
    int count(const std::string& fragment) const {
        int n = 0;
        for (const std::string& line : lines) n += line.find(fragment) != std::string::npos;
        return n;
    }
    std::vector<std::string> lines;
    std::vector<LogLevel> levels;
};

// Remembers what nodes hand to the renderer, with the clip in force at each draw.
class RecordingRenderer : public Renderer {
public:
    // Frame calls do nothing here, so tests can call draw() or visit() directly without opening a
    // frame.
    void beginFrame(const Color4B&) override {}
    void endFrame() override {}
    void drawSolidRect(const AffineTransform&, const Rect& rect, const Color4B&) override { solids.push_back(rect); }
    void drawTexture(const TextureQuad& quad) override {
        quads.push_back(quad);
        // A rectangle of -1s stands for "no clip in force". It has to differ from an empty clip,
        // which has a width or height of 0 and hides everything.
        quadClips.push_back(isClipping() ? getClipRect() : Rect(-1, -1, -1, -1));
    }
    void drawTriangles(const TriangleBatch& batch) override { batches.push_back(batch); }
    std::vector<Rect> solids;
    std::vector<TextureQuad> quads;
    std::vector<Rect> quadClips;
    std::vector<TriangleBatch> batches;
};

// A fresh director, caches and resource folder per test.
class RenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp() writes the unique part over the X's, so this has to be a writable array and
        // not a pointer to a literal.
        char pattern[] = "/tmp/korvel-render-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_dir = pattern;
        fs::create_directories(m_dir + "/res");
        fs::create_directories(m_dir + "/data");
        FileUtils::getInstance()->setResourceRoot(m_dir + "/res");
        FileUtils::getInstance()->setWritablePath(m_dir + "/data");
        m_renderer = SdlRenderer::createOffscreen();
        ASSERT_NE(m_renderer, nullptr);
        // The director gets a bare pointer while the fixture keeps ownership, so m_renderer must
        // stay alive for as long as frames are run.
        Director::getInstance()->setRenderer(m_renderer.get());
    }
    // The renderer is reset after the harness, which ends the scenes and still works with the
    // director that points at the renderer. The folder goes last, when nothing reads from it.
    // Captured frames stay until the fixture itself is destroyed.
    void TearDown() override {
        SpriteFrameCache::destroyInstance();
        TextureCache::destroyInstance();
        m_harness.reset();
        m_renderer.reset();
        FileUtils::destroyInstance();
        fs::remove_all(m_dir);
    }
    std::string res(const std::string& name) const { return m_dir + "/res/" + name; }
    // Takes over the surface and frees it, so the caller must not use it afterwards. Missing
    // folders are made on the way, and the bytes are PNG whatever the name's extension says.
    void writePng(const std::string& name, SDL_Surface* surface) {
        fs::create_directories(fs::path(res(name)).parent_path());
        ASSERT_EQ(IMG_SavePNG(surface, res(name).c_str()), 0) << IMG_GetError();
        SDL_FreeSurface(surface);
    }
    void writeText(const std::string& name, const std::string& text) {
        fs::create_directories(fs::path(res(name)).parent_path());
        ASSERT_TRUE(FileUtils::getInstance()->writeStringToFile(text, res(name)));
    }
    // Runs the scene for a frame and returns a copy of it (freed with the fixture).
    SDL_Surface* render(Scene* scene) {
        m_harness->runScene(scene);
        return capture();
    }
    // captureFrame() returns a surface that the caller has to free. Keeping it in m_frames lets a
    // test hold several frames and compare them after later steps.
    SDL_Surface* capture() {
        SDL_Surface* frame = m_renderer->captureFrame();
        m_frames.emplace_back(frame, SDL_FreeSurface);
        return frame;
    }

    // Built together with the fixture, so that it exists before SetUp() hands the director a
    // renderer.
    std::unique_ptr<engine::testing::Harness> m_harness = std::make_unique<engine::testing::Harness>();
    std::unique_ptr<SdlRenderer> m_renderer;
    std::string m_dir;
    std::vector<std::unique_ptr<SDL_Surface, void (*)(SDL_Surface*)>> m_frames;
};

// Sprites are anchored at their centre, so (x, y) is the middle of the picture and not its corner.
Sprite* spriteAt(Texture2D* texture, float x, float y) {
    Sprite* sprite = Sprite::createWithTexture(texture);
    sprite->setPosition(x, y);
    return sprite;
}

}  // namespace

// ---- the offscreen frame ----

TEST_F(RenderTest, OffscreenFrameShowsSpritesWhereTheirTransformsPutThem) {
    Scene* scene = Scene::create();
    // 64 x 32, centred at (200, 600): x 168..232, y 584..616.
    scene->addChild(spriteAt(quadrantTexture(64, 32), 200, 600));
    // Scaled by 2 and turned a quarter clockwise about its centre (500, 500).
    Sprite* turned = spriteAt(quadrantTexture(64, 32), 500, 500);
    // Scaled to 128 x 64 and then turned, it is 64 wide and 128 tall: x 468..532, y 436..564. The
    // turn takes the picture's left end to the top, so the image's top left lands at the upper
    // right.
    turned->setScale(2);
    turned->setRotation(90);
    scene->addChild(turned);
    // Anchored at its lower-left corner.
    Sprite* corner = spriteAt(quadrantTexture(64, 32), 700, 600);
    // The sprite now covers x 700..764 and y 600..632.
    corner->setAnchorPoint(Vec2::ZERO);
    scene->addChild(corner);
    Sprite* flipped = spriteAt(quadrantTexture(64, 32), 200, 400);
    // Both flips together equal half a turn, so each quadrant shows the colour of the one
    // diagonally opposite.
    flipped->setFlippedX(true);
    flipped->setFlippedY(true);
    scene->addChild(flipped);
    // A child placed in its parent's space: (10, 10) from the parent's lower-left corner.
    Sprite* parent = spriteAt(solidTexture(40, 40, kBlue), 1000, 400);
    // 40 x 40 doubled is 80 x 80 around (1000, 400), so the parent's lower-left corner is at (960,
    // 360). The child's own 4 x 4 grows to 8 x 8, which leaves the parent visible at (970, 370).
    parent->setScale(2);
    Sprite* child = Sprite::createWithTexture(solidTexture(4, 4, kYellow));
    child->setPosition(10, 10);
    parent->addChild(child);
    scene->addChild(parent);

    SDL_Surface* frame = render(scene);
    expectPixels(frame, {
        {"upper left is the image's top left", 180, 610, kRed},
        {"upper right", 220, 610, kGreen},
        {"lower left", 180, 590, kBlue},
        {"lower right", 220, 590, kWhite},
        {"outside the sprite", 240, 600, kBlack},
        {"turned: top left goes to the upper right", 516, 532, kRed},
        {"turned: top right goes to the lower right", 516, 468, kGreen},
        {"turned: bottom left goes to the upper left", 484, 532, kBlue},
        {"turned: bottom right goes to the lower left", 484, 468, kWhite},
        {"turned: 128 tall now", 510, 560, kRed},
        {"turned: only 64 wide", 540, 500, kBlack},
        {"anchor (0,0) places the corner", 705, 605, kBlue},
        {"anchor (0,0): top right", 760, 628, kGreen},
        {"anchor (0,0): nothing left of the corner", 695, 605, kBlack},
        {"flipped both ways: upper left shows the bottom right", 180, 410, kWhite},
        {"flipped: lower right shows the top left", 220, 390, kRed},
        {"child at parent (10,10), scaled: design (960+20, 360+20)", 980, 380, kYellow},
        {"parent around the child", 970, 370, kBlue},
    });
}

TEST_F(RenderTest, TintOpacityBlendAndRenderStatesChangeTheColour) {
    Scene* scene = Scene::create();
    auto background = [&](float x, float y, const Color4B& c) {
        // Layers are placed by their lower-left corner: one at (100, 100) reaches to 200, so a
        // sprite at (150, 150) sits in its middle with background left around it.
        ColorLayer* layer = ColorLayer::create(c, 100, 100);
        layer->setPosition(x, y);
        scene->addChild(layer);
    };
    background(100, 100, kRed);
    background(300, 100, kRed);
    background(500, 100, kWhite);
    background(700, 100, kRed);
    background(900, 100, Color4B(128, 128, 128, 255));
    Sprite* half = spriteAt(solidTexture(32, 32, kWhite), 150, 150);
    // Half of white over red: red stays 255, while green and blue rise to 255 * 128 / 255 = 128.
    half->setOpacity(128);
    scene->addChild(half);
    Sprite* tinted = spriteAt(solidTexture(32, 32, kWhite), 350, 150);
    tinted->setColor(Color3B(0, 0, 255));
    scene->addChild(tinted);
    Sprite* silhouette = spriteAt(solidTexture(32, 32, kRed), 550, 150);
    silhouette->setRenderState(RenderState::ColorBlack);
    scene->addChild(silhouette);
    Sprite* added = spriteAt(solidTexture(32, 32, kGreen), 750, 150);
    // Adding (0, 255, 0) to the red below gives yellow. Normal blending of an opaque sprite would
    // leave plain green.
    added->setBlendFunc(BlendFunc::ADDITIVE);
    scene->addChild(added);
    // The texture's alpha is 0, so normal blending would show the grey backdrop unchanged. With
    // blending off, its blue is written as it stands.
    Sprite* opaque = spriteAt(solidTexture(32, 32, Color4B(0, 0, 255, 0)), 950, 150);
    opaque->setBlendFunc(BlendFunc::DISABLE);
    scene->addChild(opaque);
    Sprite* grey = spriteAt(quadrantTexture(64, 64), 200, 400);
    // The expected greys are the weighted channels: 0.299 * 255 is about 76 for red, 0.587 * 255
    // about 150 for green and 0.114 * 255 about 29 for blue.
    grey->setRenderState(RenderState::Gray);
    scene->addChild(grey);
    // The same texture drawn normally next to it keeps its colours: grey is a separate copy.
    scene->addChild(spriteAt(grey->getTexture(), 400, 400));
    // Opacity cascades from a parent that enables it.
    Node* fading = Node::create();
    // The child keeps its own full opacity, so it vanishes just because the parent's 0 is passed
    // down.
    fading->setCascadeOpacityEnabled(true);
    fading->setOpacity(0);
    fading->addChild(spriteAt(solidTexture(16, 16, kWhite), 600, 400));
    scene->addChild(fading);

    SDL_Surface* frame = render(scene);
    expectPixels(frame, {
        {"half-transparent white over red", 150, 150, Color4B(255, 128, 128, 255)},
        {"tint multiplies", 350, 150, kBlue},
        {"colour-black keeps the shape, in black", 550, 150, kBlack},
        {"colour-black leaves the rest", 520, 120, kWhite},
        {"additive green on red", 750, 150, kYellow},
        {"blending off copies even transparent pixels", 950, 150, Color4B(0, 0, 255, 255)},
        {"grey red: Rec. 601 luma", 180, 420, Color4B(76, 76, 76, 255)},
        {"grey green", 220, 420, Color4B(150, 150, 150, 255)},
        {"grey blue", 180, 380, Color4B(29, 29, 29, 255)},
        {"normal copy keeps red", 380, 420, kRed},
        {"cascaded opacity 0 hides the child", 600, 400, kBlack},
    });
}

TEST_F(RenderTest, ComposedBlendFallsBackToTheNearestBuiltInModeWithANote) {
    LogCapture log;
    Scene* scene = Scene::create();
    ColorLayer* layer = ColorLayer::create(Color4B(100, 0, 0, 255), 100, 100);
    layer->setPosition(100, 100);
    scene->addChild(layer);
    // Source and backdrop share no channel, so a true screen and an addition both give about (100,
    // 100, 0). The pixel checks therefore hold either way, and it is the log line that shows the
    // fallback was taken.
    Sprite* screen = spriteAt(solidTexture(32, 32, Color4B(0, 100, 0, 255)), 150, 150);
    screen->setBlendFunc(BlendFunc::SCREEN);
    scene->addChild(screen);
    SDL_Surface* frame = render(scene);
    // The software renderer takes built-in modes only: screen is drawn additively.
    const Color4B got = designPixel(frame, 150, 150);
    EXPECT_EQ(got.r, 100);
    EXPECT_GE(got.g, 100);
    // Three more frames repeat the same draw. The note must still be there once, not once a frame.
    m_harness->step(3);
    EXPECT_EQ(log.count("cannot compose the blend (ONE_MINUS_DST_COLOR, ONE); drawing with ADD"), 1);
}

TEST_F(RenderTest, NineSliceKeepsCornersAndStretchesEdgesAndCentre) {
    // 30 x 30: 10-pixel blue corners, green edges, yellow centre.
    Texture2D* texture = makeTexture(30, 30, [](int x, int y) {
        // Columns and rows 0..9 and 20..29 are edges. A pixel that is an edge both ways belongs to
        // a corner, one way to a side, and neither way to the centre.
        const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
        return edgeX && edgeY ? kBlue : (edgeX || edgeY ? kGreen : kYellow);
    });
    NineSliceSprite* box = NineSliceSprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture));
    ASSERT_NE(box, nullptr);
    // No insets were given, so the box takes the middle third of the 30 x 30 picture as the part
    // that stretches.
    EXPECT_EQ(box->getCapInsets(), Rect(10, 10, 10, 10));
    // The corners stay 10 x 10, so the centre grows from 10 x 10 to 180 x 80 and covers x
    // 810..990, y 560..640 once the box is placed.
    box->setPreferredSize(Size(200, 100));
    EXPECT_EQ(box->getContentSize(), Size(200, 100));
    box->setPosition(900, 600);  // x 800..1000, y 550..650
    Scene* scene = Scene::create();
    scene->addChild(box);
    NineSliceSprite* dim = NineSliceSprite::createWithSpriteFrame(SpriteFrame::createWithTexture(texture));
    dim->setPreferredSize(Size(60, 60));
    dim->setPosition(300, 300);
    // The tint multiplies each channel: blue times red is black, and yellow times red is red. At
    // opacity 128 over the black frame that red becomes 128.
    dim->setColor(Color3B(255, 0, 0));
    dim->setOpacity(128);
    scene->addChild(dim);

    SDL_Surface* frame = render(scene);
    expectPixels(frame, {
        {"top-left corner", 805, 645, kBlue},
        {"corner stays 10 wide", 815, 645, kGreen},
        {"top edge stretched", 900, 645, kGreen},
        {"left edge stretched", 805, 600, kGreen},
        {"centre", 900, 600, kYellow},
        {"centre reaches 10 from the edge", 989, 561, kYellow},
        {"bottom-right corner", 995, 555, kBlue},
        {"outside", 795, 600, kBlack},
        {"colour and opacity: blue corner tinted red is black", 275, 325, kBlack},
        {"yellow centre tinted red, half opacity", 300, 300, Color4B(128, 0, 0, 255)},
    });
}

TEST_F(RenderTest, ProgressBarAndRadialShowTheirPartOfTheTexture) {
    // Four horizontal bands, top to bottom.
    Texture2D* bands = makeTexture(100, 100, [](int, int y) {
        return y < 25 ? kRed : (y < 50 ? kGreen : (y < 75 ? kBlue : kWhite));
    });
    // Midpoint y 1 with a change rate in y alone makes the bar grow down from its top edge. At 50
    // percent it shows rows 0..49, the red and green bands, at their natural place in y 200..250.
    // A bar that squeezed the picture would show all four bands there.
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(bands));
    bar->setType(ProgressTimer::Type::Bar);
    bar->setMidpoint(Vec2(0, 1));
    bar->setBarChangeRate(Vec2(0, 1));
    bar->setPercentage(50);
    bar->setPosition(300, 200);  // x 250..350, y 150..250
    ProgressTimer* radial = ProgressTimer::create(Sprite::createWithTexture(solidTexture(100, 100, kCyan)));
    // The type is left as it was created, which is radial. A quarter, clockwise from twelve, is
    // the square x 600..650, y 200..250.
    radial->setPercentage(25);
    radial->setPosition(600, 200);
    Scene* scene = Scene::create();
    scene->addChild(bar);
    scene->addChild(radial);

    SDL_Surface* frame = render(scene);
    expectPixels(frame, {
        {"bar: the top band at the top", 300, 245, kRed},
        {"bar: full width", 252, 240, kRed},
        {"bar: full width, right", 348, 240, kRed},
        {"bar: the second band below it, unstretched", 300, 210, kGreen},
        {"bar: the bottom half hidden", 300, 190, kBlack},
        {"bar: nothing of the lower bands", 300, 160, kBlack},
        {"radial 25%: the upper right quarter", 625, 225, kCyan},
        {"radial: not the upper left", 575, 225, kBlack},
        {"radial: not the lower right", 625, 175, kBlack},
        {"radial: not the lower left", 575, 175, kBlack},
    });
}

TEST_F(RenderTest, ClippingNodeShowsChildrenOnlyInsideTheStencil) {
    Node* stencil = Node::create();
    // A plain node's box starts at its position, unlike a sprite's, which is centred on it. The
    // content size alone defines the clip, so the stencil needs no picture.
    stencil->setContentSize(Size(100, 50));
    stencil->setPosition(1000, 150);  // 1000..1100 x 150..200
    ClippingNode* clip = ClippingNode::create(stencil);
    ColorLayer* content = ColorLayer::create(kGreen, 300, 300);
    // The content covers x 900..1200 and y 50..350, beyond the stencil on all four sides. The
    // black probes around the stencil thus lie within the content and can only be black through
    // clipping.
    content->setPosition(900, 50);
    clip->addChild(content);
    Node* otherStencil = Node::create();
    otherStencil->setContentSize(Size(10, 10));
    ClippingNode* inverted = ClippingNode::create(otherStencil);
    // With the flag set, the 10 x 10 stencil far away from the sprite must not hide it.
    inverted->setInverted(true);
    inverted->addChild(spriteAt(solidTexture(40, 40, kRed), 200, 600));
    Scene* scene = Scene::create();
    scene->addChild(clip);
    scene->addChild(inverted);
    // Drawn after the clipping node: the clip must be gone.
    ColorLayer* after = ColorLayer::create(kBlue, 20, 20);
    after->setPosition(600, 600);
    scene->addChild(after);

    SDL_Surface* frame = render(scene);
    expectPixels(frame, {
        {"inside the stencil", 1050, 175, kGreen},
        {"left of it", 950, 175, kBlack},
        {"above it", 1050, 250, kBlack},
        {"right of it", 1150, 175, kBlack},
        {"below it", 1050, 100, kBlack},
        {"inverted does not clip", 200, 600, kRed},
        {"the clip ends with the clipping node", 610, 610, kBlue},
    });
    // The stencil itself is never drawn (a plain node draws nothing anyway; a sprite would).
    stencil->addChild(spriteAt(solidTexture(8, 8, kWhite), 50, 25));
    // The white square is centred at (1000 + 50, 150 + 25), exactly the point read next, so a
    // stencil that got drawn would show up as white instead of green.
    m_harness->step();
    EXPECT_TRUE(near(designPixel(capture(), 1050, 175), kGreen));
}

TEST_F(RenderTest, FrameIsNotBlankAndItsPngReadsBackTheSame) {
    Scene* scene = Scene::create();
    scene->addChild(spriteAt(quadrantTexture(200, 100), 640, 360));
    SDL_Surface* frame = render(scene);
    // The sprite covers x 540..740 and y 310..410, whole pixels without partial edges, and none of
    // its four colours is black. The count is therefore exact: 200 * 100.
    int lit = 0;
    for (int y = 0; y < frame->h; ++y)
        for (int x = 0; x < frame->w; ++x) lit += !(pixelOf(frame, x, y) == kBlack);
    EXPECT_EQ(lit, 200 * 100);

    const std::string path = m_dir + "/shot.png";
    ASSERT_TRUE(Director::getInstance()->saveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    // A PNG may load in another pixel layout, while pixelOf() reads RGBA bytes.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    m_frames.emplace_back(rgba, SDL_FreeSurface);
    ASSERT_EQ(rgba->w, 1280);
    ASSERT_EQ(rgba->h, 720);
    // One point in each quadrant, split at column 640 and row 360, and one in the background
    // corner.
    for (const auto& p : std::vector<std::pair<int, int>>{{560, 320}, {700, 320}, {560, 400}, {700, 400}, {5, 5}})
        EXPECT_EQ(pixelOf(rgba, p.first, p.second), pixelOf(frame, p.first, p.second));

    // Folders that do not exist are not created: the call reports failure by its result.
    EXPECT_FALSE(Director::getInstance()->saveScreenshot(m_dir + "/no/such/dir/shot.png"));
    NullRenderer null;
    // A renderer that keeps no pixels has nothing to save, so the call has to fail here as well.
    Director::getInstance()->setRenderer(&null);
    EXPECT_FALSE(Director::getInstance()->saveScreenshot(m_dir + "/null.png"));
}

// near() for loops over many pixels: no message built.
bool within(const Color4B& a, const Color4B& b, int tolerance) {
    // A difference equal to the tolerance still passes. Alpha is left out, as in near().
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance && std::abs(a.b - b.b) <= tolerance;
}

// Calls f(pixel) for the frame pixels covering a design-space box.
template <class F>
void forPixelsIn(SDL_Surface* s, const Rect& box, F&& f) {
    // Rounded outwards, so that pixels the box covers in part are included.
    const int x0 = static_cast<int>(std::floor(box.getMinX())), x1 = static_cast<int>(std::ceil(box.getMaxX()));
    // The flip swaps the edges: the box's top becomes the first row. A box from y 584 to 616
    // covers rows 104 to 135.
    const int y0 = static_cast<int>(std::floor(720.0f - box.getMaxY()));
    const int y1 = static_cast<int>(std::ceil(720.0f - box.getMinY()));
    // The ranges are cut to the surface, so a box that reaches over the border is allowed, and one
    // wholly outside makes no calls at all.
    for (int y = std::max(y0, 0); y < std::min(y1, s->h); ++y)
        for (int x = std::max(x0, 0); x < std::min(x1, s->w); ++x) f(pixelOf(s, x, y));
}

// Pixels in a design-space box that differ from `background` by more than a faint edge does.
int litPixels(SDL_Surface* s, const Rect& box, const Color4B& background) {
    int lit = 0;
    forPixelsIn(s, box, [&](const Color4B& p) { lit += !within(p, background, 40); });
    return lit;
}

// A label's box in design space (labels are anchored at their centre).
Rect boxOf(Label* label) {
    const Size size = label->getContentSize();
    return Rect(label->getPositionX() - size.width / 2, label->getPositionY() - size.height / 2, size.width,
                size.height);
}

// The four strips just outside a box, `gap` away and `width` wide.
std::vector<Rect> ringAround(const Rect& box, float gap, float width) {
    // In order: bottom, top, left, right. The first two reach over the corners and the side strips
    // stop at the gap, so no area is covered twice. With gap 2 and width 4 the ring runs from 2 to
    // 6 units outside the box.
    return {Rect(box.getMinX() - gap - width, box.getMinY() - gap - width, box.size.width + 2 * (gap + width), width),
            Rect(box.getMinX() - gap - width, box.getMaxY() + gap, box.size.width + 2 * (gap + width), width),
            Rect(box.getMinX() - gap - width, box.getMinY() - gap, width, box.size.height + 2 * gap),
            Rect(box.getMaxX() + gap, box.getMinY() - gap, width, box.size.height + 2 * gap)};
}

TEST_F(RenderTest, ScreenshotOfASmallSceneShowsEachPartAndTheText) {
    // Stops here when there is no font to draw the Chinese label with, since the ink checks
    // further down would then fail without naming the cause.
    ASSERT_FALSE(FontRegistry::getInstance()->fallbackFontPath().empty())
        << "no CJK font installed (scripts/setup installs fonts-droid-fallback)";
    const Color4B background(20, 30, 60, 255);
    Scene* scene = Scene::create();
    scene->addChild(ColorLayer::create(background, 1280, 720));
    scene->addChild(spriteAt(quadrantTexture(64, 32), 150, 600));  // x 118..182, y 584..616
    NineSliceSprite* box = NineSliceSprite::createWithSpriteFrame(SpriteFrame::createWithTexture(
        makeTexture(30, 30, [](int x, int y) {
            const bool edgeX = x < 10 || x >= 20, edgeY = y < 10 || y >= 20;
            return edgeX && edgeY ? kBlue : (edgeX || edgeY ? kGreen : kYellow);
        })));
    box->setPreferredSize(Size(200, 100));
    box->setPosition(450, 600);  // x 350..550, y 550..650
    scene->addChild(box);
    ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(solidTexture(100, 40, kCyan)));
    bar->setType(ProgressTimer::Type::Bar);
    // Midpoint x 0 with a change rate in x alone makes the bar grow from its left edge, so half of
    // it ends at x 900.
    bar->setMidpoint(Vec2(0, 0));
    bar->setBarChangeRate(Vec2(1, 0));
    bar->setPercentage(50);
    bar->setPosition(900, 600);  // x 850..950, y 580..620; the left half shown
    scene->addChild(bar);
    Node* stencil = Node::create();
    stencil->setContentSize(Size(100, 50));
    stencil->setPosition(1000, 150);  // 1000..1100 x 150..200
    ClippingNode* clip = ClippingNode::create(stencil);
    // The sprite covers x 950..1150 and y 75..275, so the probes above and left of the stencil
    // would be magenta if the clip failed.
    clip->addChild(spriteAt(solidTexture(200, 200, kMagenta), 1050, 175));
    scene->addChild(clip);
    Label* chinese = Label::createWithSystemFont("点击任务模式", "DroidSansFallback", 32);
    chinese->setPosition(640, 400);
    scene->addChild(chinese);
    Label* latin = Label::createWithSystemFont("Score 12345", "Arial", 24);
    latin->setTextColor(Color4B(255, 220, 0, 255));
    latin->setPosition(640, 300);
    scene->addChild(latin);
    m_harness->runScene(scene);

    const std::string path = m_dir + "/scene.png";
    // The checks read the saved file and not the captured frame, so they cover the whole way
    // through the PNG.
    ASSERT_TRUE(Director::getInstance()->saveScreenshot(path));
    SDL_Surface* loaded = IMG_Load(path.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* shot = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    m_frames.emplace_back(shot, SDL_FreeSurface);
    expectPixels(shot, {
        {"sprite: top left red", 130, 610, kRed},
        {"sprite: bottom right white", 170, 590, kWhite},
        {"box: corner", 355, 645, kBlue},
        {"box: stretched edge", 450, 645, kGreen},
        {"box: centre", 450, 600, kYellow},
        {"bar: the left half", 870, 600, kCyan},
        {"bar: not the right half", 930, 600, background},
        {"clipped: inside the stencil", 1050, 175, kMagenta},
        {"clipped: cut off above it", 1050, 230, background},
        {"clipped: cut off left of it", 980, 175, background},
        {"background between the parts", 640, 600, background},
    });

    // Text: ink inside each label's box, in every character's share of it, and none around it.
    const Rect chineseBox = boxOf(chinese);
    // The box must hold six glyphs of at least 24 units each, 144 in all, or the cells cut from it
    // below would not match the characters.
    ASSERT_GT(chineseBox.size.width, 6 * 24.0f);
    ASSERT_GT(chineseBox.size.height, 24.0f);
    // CJK glyphs share one advance width, so a sixth of the box is one character's cell.
    const float cell = chineseBox.size.width / 6;
    std::vector<std::vector<bool>> inkOf(6);
    for (int i = 0; i < 6; ++i) {
        const Rect glyph(chineseBox.getMinX() + i * cell, chineseBox.getMinY(), cell, chineseBox.size.height);
        const int ink = litPixels(shot, glyph, background);
        // A CJK glyph at 32 px inks well over a tenth of its cell, but is no filled box.
        EXPECT_GT(ink, glyph.size.width * glyph.size.height / 10) << "character " << i;
        EXPECT_LT(ink, glyph.size.width * glyph.size.height * 3 / 4) << "character " << i;
        // The flags are stored row by row, so equal indexes in two lists stand for about the same
        // place in two cells.
        forPixelsIn(shot, Rect(glyph.getMinX(), glyph.getMinY(), std::floor(cell), glyph.size.height),
                    [&](const Color4B& p) { inkOf[i].push_back(!within(p, background, 40)); });
    }
    // Six different characters, so six different shapes: a font without them draws one
    // missing-glyph box six times.
    for (int i = 0; i < 6; ++i)
        for (int j = i + 1; j < 6; ++j) {
            int differing = 0;
            for (size_t k = 0; k < inkOf[i].size() && k < inkOf[j].size(); ++k) differing += inkOf[i][k] != inkOf[j][k];
            EXPECT_GT(differing, 60) << "characters " << i << " and " << j;
        }
    const Rect latinBox = boxOf(latin);
    // "Score 12345" has 11 characters: the word takes the first five elevenths and the digits
    // start after the sixth, the space. The letters differ in width, so these are rough shares,
    // good enough to ask for some ink in both.
    const Rect word(latinBox.getMinX(), latinBox.getMinY(), latinBox.size.width * 5 / 11, latinBox.size.height);
    const Rect digits(latinBox.getMinX() + latinBox.size.width * 6 / 11, latinBox.getMinY(),
                      latinBox.size.width * 5 / 11, latinBox.size.height);
    EXPECT_GT(litPixels(shot, word, background), 60);
    EXPECT_GT(litPixels(shot, digits, background), 60);
    for (const Rect& label : {chineseBox, latinBox})
        for (const Rect& strip : ringAround(label, 2, 4)) EXPECT_EQ(litPixels(shot, strip, background), 0);
    // The Latin text is drawn in its own colour: its strongest ink is yellow.
    Color4B strongest = background;
    // The design y runs up and the rows run down, so the box's top gives the first row.
    for (int y = 720 - static_cast<int>(latinBox.getMaxY()); y < 720 - static_cast<int>(latinBox.getMinY()); ++y)
        for (int x = static_cast<int>(latinBox.getMinX()); x < static_cast<int>(latinBox.getMaxX()); ++x) {
            const Color4B c = pixelOf(shot, x, y);
            // Red plus green is 475 for the text colour and 50 for the background, so the largest
            // sum belongs to the pixel the letters cover most. Even that one may be covered a
            // little short of fully, hence the wider tolerance below.
            if (c.r + c.g > strongest.r + strongest.g) strongest = c;
        }
    EXPECT_TRUE(near(strongest, Color4B(255, 220, 0, 255), 12));
}

// Translucent shapes made of pieces (a nine-slice box's nine quads, a radial fan's triangles)
// blend to one flat colour: an edge two pieces share drawn twice would show a third colour, and
// one drawn by neither would leave background inside the shape.
TEST_F(RenderTest, TranslucentPiecesMeetWithoutSeams) {
    // White tinted red is (255, 0, 0). At 128 of 255 over (0, 0, 255) it leaves red 128 and blue
    // 255 - 128 = 127.
    const Color4B shaded(128, 0, 127, 255);  // white tinted red, at half opacity, over blue
    const float kPi = 3.14159265f;
    // Where a point of the node's space lies: 1 well inside the shape, -1 well outside, 0 within
    // `margin` of its outline (pixel centres there may go either way).
    using Where = std::function<int(const Vec2&, float margin)>;
    // Returns a function that holds w and h by value, because it is called long after this one has
    // returned.
    auto inBox = [](float w, float h) {
        return [=](const Vec2& p, float m) {
            if (p.x > m && p.x < w - m && p.y > m && p.y < h - m) return 1;
            return p.x < -m || p.x > w + m || p.y < -m || p.y > h + m ? -1 : 0;
        };
    };
    // A 30 x 30 radial fan around its centre, `percent` of a turn clockwise from twelve.
    auto inFan = [&](float percent) {
        return [=](const Vec2& p, float m) {
            // The square comes first: a point outside it is outside the fan at any angle, and a
            // full fan is the square itself.
            const int box = inBox(30, 30)(p, m);
            if (percent >= 100 || box == -1) return box;
            const float dx = p.x - 15, dy = p.y - 15, r = std::sqrt(dx * dx + dy * dy);
            // Close to the centre a small distance is a wide angle, so the angle cannot tell the
            // side there. Such points count as undecided.
            if (r < 2 * m) return 0;
            // The arguments are swapped on purpose: atan2(dx, dy) is 0 straight up and grows
            // clockwise. A point to the right, dx 1 and dy 0, gives a quarter turn. The left half
            // comes out negative and is moved up by a full turn.
            float a = std::atan2(dx, dy);
            if (a < 0) a += 2 * kPi;
            // At distance r the margin m spans an angle of about m / r. The sweep for 62 percent
            // is 0.62 of a turn, about 223 degrees.
            const float sweep = percent / 100 * 2 * kPi, slack = m / r;
            // Returns the box's answer and not 1, since a point within the swept angle can still
            // be too near the outer edge to decide.
            if (a > slack && a < sweep - slack) return box;
            // Angle 0 and the full turn are the same line, so a point has to keep clear of both
            // before it counts as outside. What remains lies along one of the two straight edges.
            return a > sweep + slack && a < 2 * kPi - slack ? -1 : 0;
        };
    };
    struct Case {
        const char* what;
        std::function<Node*()> make;  // each frame lets go of what the last one made
        Where where;
    };
    auto box = [](float w, float h, float scale, float rotation) {
        return [=]() -> Node* {
            NineSliceSprite* b =
                NineSliceSprite::createWithSpriteFrame(SpriteFrame::createWithTexture(solidTexture(30, 30, kWhite)));
            b->setPreferredSize(Size(w, h));
            b->setScale(scale);
            b->setRotation(rotation);
            return b;
        };
    };
    auto radial = [](float percent, float rotation) {
        return [=]() -> Node* {
            ProgressTimer* r = ProgressTimer::create(Sprite::createWithTexture(solidTexture(30, 30, kWhite)));
            r->setPercentage(percent);
            r->setScale(4);
            r->setRotation(rotation);
            return r;
        };
    };
    const Case cases[] = {
        {"nine-slice box at a fractional place and scale", box(101.7f, 57.3f, 1.37f, 0), inBox(101.7f, 57.3f)},
        {"nine-slice box turned 30 degrees", box(120, 70, 1, 30), inBox(120, 70)},
        {"radial progress, full", radial(100, 0), inFan(100)},
        {"radial progress at 62%, turned", radial(62, 17), inFan(62)},
    };
    for (const Case& c : cases) {
        Scene* scene = Scene::create();
        scene->addChild(ColorLayer::create(kBlue, 1280, 720));
        Node* shape = c.make();
        // The fractional position keeps the edges of the pieces off the pixel grid, where rounding
        // decides which of two neighbours owns a pixel.
        shape->setPosition(640.3f, 360.6f);
        shape->setColor(Color3B(255, 0, 0));
        shape->setOpacity(128);
        scene->addChild(shape);
        SDL_Surface* frame = render(scene);
        // The margin is compared in the node's own space: at scale 4 two pixels are half a unit.
        const float margin = 2 / shape->getScale();  // two pixels, in the node's units
        int inside = 0, holes = 0, spills = 0, doubled = 0;
        // A window of 240 x 240 pixels around the centre. It has to contain the whole shape,
        // turned or scaled, or spills beyond it would go unseen.
        for (int y = 240; y < 480; ++y)
            for (int x = 520; x < 760; ++x) {
                const Color4B p = pixelOf(frame, x, y);
                // The background is matched exactly and the shaded colour within one step of
                // rounding. Any third colour counts as doubled, so this also requires outlines
                // without partly covered pixels.
                const bool isShaded = within(p, shaded, 1), isBackground = within(p, kBlue, 0);
                doubled += !isShaded && !isBackground;
                // A pixel is judged by its centre: half a unit in from the column, and the row
                // flipped into design y.
                const int where = c.where(shape->convertToNodeSpace(Vec2(x + 0.5f, 720 - (y + 0.5f))), margin);
                inside += where == 1;
                holes += where == 1 && !isShaded;
                spills += where == -1 && !isBackground;
            }
        // Guards the zero counts that follow: if nothing had been drawn where it is expected, too
        // few points would lie inside for them to mean anything.
        EXPECT_GT(inside, 4000) << c.what;
        EXPECT_EQ(holes, 0) << c.what;
        EXPECT_EQ(spills, 0) << c.what;
        EXPECT_EQ(doubled, 0) << c.what;
    }
}

TEST_F(RenderTest, FramesAreTheSameOnOneThreadOrSeveralAndWithOrWithoutVectorBlending) {
    Texture2D* textures[] = {quadrantTexture(64, 64), makeTexture(48, 32, [](int x, int y) {
                                 return Color4B(static_cast<uint8_t>(x * 5), static_cast<uint8_t>(y * 7), 200, 180);
                             })};
    Scene* scene = Scene::create();
    // Enough area (several full screens) that the rows are shared out.
    for (int i = 0; i < 120; ++i) {
        // Multiples taken modulo the ranges scatter the sprites in a pattern that is the same on
        // every run. At i = 14, for example, x is 1358 % 1280 = 78.
        Sprite* sprite =
            spriteAt(textures[i % 2], static_cast<float>((i * 97) % 1280), static_cast<float>((i * 53) % 720));
        sprite->setRotation(static_cast<float>((i * 37) % 360));
        sprite->setScale(1.5f + static_cast<float>(i % 4));
        // i stays below 120, so the opacity runs from 120 to 239 and fits its byte. No sprite is
        // opaque, so the order of drawing shows in the result.
        sprite->setOpacity(static_cast<uint8_t>(120 + i));
        if (i % 5 == 0) sprite->setColor(Color3B(255, 128, 0));
        if (i % 7 == 0) sprite->setBlendFunc(BlendFunc::ADDITIVE);
        scene->addChild(sprite);
    }
    // One thread blending pixel by pixel, then with the CPU's vector path, then four threads.
    m_renderer->setThreadCount(1);
    m_renderer->setVectorBlending(false);
    SDL_Surface* scalar = render(scene);
    m_renderer->setVectorBlending(true);
    // Nothing in the scene moves, so the step draws the same picture again and a difference can
    // only come from the renderer's setting.
    m_harness->step();
    SDL_Surface* one = capture();
    m_renderer->setThreadCount(4);
    // Asserted, because with another count the last comparison would not test four threads.
    ASSERT_EQ(m_renderer->getThreadCount(), 4);
    m_harness->step();
    SDL_Surface* four = capture();
    const std::pair<const char*, SDL_Surface*> others[] = {{"vector blending", one}, {"four threads", four}};
    for (const auto& [what, other] : others) {
        int differingRows = 0;
        // Compares w * 4 bytes of each row, alpha included, and leaves out the padding that pitch
        // may add, whose content means nothing.
        for (int y = 0; y < scalar->h; ++y)
            differingRows += std::memcmp(static_cast<uint8_t*>(scalar->pixels) + y * scalar->pitch,
                                         static_cast<uint8_t*>(other->pixels) + y * other->pitch, scalar->w * 4) != 0;
        EXPECT_EQ(differingRows, 0) << what;
    }
    // Three black frames would also be equal, so more than half of the screen has to be covered.
    EXPECT_GT(litPixels(scalar, Rect(0, 0, 1280, 720), kBlack), 1280 * 720 / 2);
}

// The vector path takes shortcuts where a texel's alpha is 0 or 255 (and where a draw's opacity
// makes it 0): texels of every alpha, side by side, over pixels of every kind, plain, faded and
// tinted, straight and turned, come out as the one-pixel arithmetic has them.
TEST_F(RenderTest, VectorBlendingMatchesThePixelByPixelArithmeticAtEveryAlpha) {
    // Alpha runs along x; the colours differ texel by texel.
    Texture2D* ramp = makeTexture(256, 8, [](int x, int y) {
        // With a width of 256, column x has alpha x, so every value from 0 to 255 appears once in
        // a row.
        return Color4B(static_cast<uint8_t>(x * 7 + y * 31), static_cast<uint8_t>(255 - x), static_cast<uint8_t>(x * y),
                       static_cast<uint8_t>(x));
    });
    Texture2D* backdrop = makeTexture(1280, 720, [](int x, int y) {
        // A cheap hash that makes the backdrop look random and yet the same on every run. The
        // arithmetic is unsigned because it overflows: unsigned values wrap, whereas signed
        // overflow is undefined.
        const unsigned h = static_cast<unsigned>(x) * 2654435761u ^ static_cast<unsigned>(y) * 40503u;
        return Color4B(static_cast<uint8_t>(h), static_cast<uint8_t>(h >> 8), static_cast<uint8_t>(h >> 16),
                       static_cast<uint8_t>(h >> 24));
    });
    struct Case {
        Color3B colour;
        uint8_t opacity;
        float rotation;
    };
    const Color3B white(255, 255, 255), orange(255, 128, 0);
    // Opacity 254 sits next to the opaque case and 1 next to the invisible one, where a shortcut
    // taken one step too early would show. The angles include quarter turns and slanted ones.
    const Case cases[] = {{white, 255, 0},  {white, 254, 0},    {white, 200, 0},    {white, 1, 0},
                          {orange, 255, 0}, {orange, 100, 0},   {white, 255, 90},   {white, 180, 33},
                          {orange, 255, 33}, {orange, 230, 270}};
    Scene* scene = Scene::create();
    scene->addChild(spriteAt(backdrop, 640, 360));
    std::vector<Sprite*> ramps;
    int row = 0;
    for (const Case& c : cases) {
        for (int copy = 0; copy < 2; ++copy) {  // the second copy half a pixel over: other spans
            // The rows are 64 apart, from y 680 down to 680 - 9 * 64 = 104.
            Sprite* sprite = spriteAt(ramp, 200.0f + copy * 500.5f, 680.0f - row * 64.0f - copy * 0.5f);
            sprite->setColor(c.colour);
            sprite->setOpacity(c.opacity);
            sprite->setRotation(c.rotation);
            scene->addChild(sprite);
            ramps.push_back(sprite);
        }
        ++row;
    }
    m_renderer->setThreadCount(1);
    m_renderer->setVectorBlending(false);
    SDL_Surface* scalar = render(scene);
    m_renderer->setVectorBlending(true);
    m_harness->step();
    SDL_Surface* vector = capture();
    // Counts pixels that differ in any way, without a tolerance: the two paths must agree exactly.
    auto differing = [&](SDL_Surface* other) {
        int pixels = 0;
        for (int y = 0; y < scalar->h; ++y)
            for (int x = 0; x < scalar->w; ++x) pixels += !(pixelOf(scalar, x, y) == pixelOf(other, x, y));
        return pixels;
    };
    EXPECT_EQ(differing(vector), 0);
    // The ramps are drawn: they change the backdrop.
    for (Sprite* sprite : ramps) sprite->setVisible(false);
    m_harness->step();
    // The ten cases make 20 ramps of 256 x 8 texels. Half of that area is asked for, since texels
    // with little or no alpha leave the backdrop as it was.
    EXPECT_GT(differing(capture()), 20 * 256 * 8 / 2);
}

TEST(RenderTarget, ExactFitScalesEachAxisOnItsOwn) {
    engine::testing::Harness harness;
    // The 1280 x 720 design is squeezed into 640 x 480, so x is scaled by 1/2 and y by 2/3.
    auto renderer = SdlRenderer::createOffscreen(640, 480);
    ASSERT_NE(renderer, nullptr);
    Director::getInstance()->setRenderer(renderer.get());
    Scene* scene = Scene::create();
    // The design's lower-left quarter: 640 x 360 of 1280 x 720.
    scene->addChild(ColorLayer::create(kGreen, 640, 360));
    harness.runScene(scene);
    SDL_Surface* frame = renderer->captureFrame();
    ASSERT_EQ(frame->w, 640);
    // The quarter becomes 320 x 240 pixels in the lower left: columns 0..319 and rows 240..479.
    // The four pixels read are just inside and just outside that block.
    EXPECT_EQ(pixelOf(frame, 0, 479), kGreen);
    EXPECT_EQ(pixelOf(frame, 319, 240), kGreen);
    EXPECT_EQ(pixelOf(frame, 320, 240), kBlack);
    EXPECT_EQ(pixelOf(frame, 319, 239), kBlack);
    SDL_FreeSurface(frame);
    // Pixel rows run down, so design y 0 is the bottom edge at 480 and design y 720 is row 0.
    EXPECT_EQ(renderer->designToPixel(Vec2(1280, 0)), Vec2(640, 480));
    EXPECT_EQ(renderer->designToPixel(Vec2(0, 720)), Vec2(0, 0));
}

TEST(RenderTarget, TexturesOutliveRenderersAndMoveBetweenThem) {
    engine::testing::Harness harness;
    // Made before any renderer exists.
    RefPtr<Texture2D> texture(solidTexture(8, 8, kMagenta));
    // Each round draws the same texture with a new renderer, after the renderer of the round
    // before has been destroyed.
    for (int round = 0; round < 3; ++round) {
        auto renderer = SdlRenderer::createOffscreen(64, 64);
        ASSERT_NE(renderer, nullptr);
        // A design size equal to the target makes one unit one pixel. The quad at the origin then
        // covers rows 56..63, which is why row 60 is read.
        renderer->setDesignSize(Size(64, 64));
        renderer->beginFrame(kBlack);
        TextureQuad quad;
        quad.texture = texture.get();
        quad.textureRect = Rect(0, 0, 8, 8);
        quad.rect = Rect(0, 0, 8, 8);
        renderer->drawTexture(quad);
        // The grey drawing needs a second uploaded copy of the texture. The middle round makes
        // one, so that both kinds exist when that renderer goes and a further round follows.
        if (round == 1) {
            quad.state = RenderState::Gray;
            quad.rect = Rect(16, 0, 8, 8);
            renderer->drawTexture(quad);
        }
        renderer->endFrame();
        SDL_Surface* frame = renderer->captureFrame();
        EXPECT_EQ(pixelOf(frame, 4, 60), kMagenta) << "round " << round;
        SDL_FreeSurface(frame);
        // The renderer goes first; the texture's uploaded copy must not be freed twice.
    }
    // A texture let go of after its draw, before the frame ends, still shows in that frame.
    auto renderer = SdlRenderer::createOffscreen(64, 64);
    ASSERT_NE(renderer, nullptr);
    renderer->setDesignSize(Size(64, 64));
    renderer->beginFrame(kBlack);
    for (RenderState state : {RenderState::Normal, RenderState::Gray}) {
        Texture2D* passing = solidTexture(8, 8, kGreen);  // its one reference is the pool's
        // Observes the texture without keeping it alive.
        WeakRef<Texture2D> watch(passing);
        TextureQuad quad;
        quad.texture = passing;
        quad.textureRect = Rect(0, 0, 8, 8);
        quad.rect = Rect(state == RenderState::Gray ? 16.0f : 0.0f, 0, 8, 8);
        quad.state = state;
        renderer->drawTexture(quad);
        // Emptying the pool in the middle of the frame destroys the texture after its draw call
        // but before endFrame(). The assertion below makes sure that it is really gone.
        AutoreleasePool::getInstance()->clear();
        ASSERT_TRUE(watch.expired());
    }
    renderer->endFrame();
    SDL_Surface* frame = renderer->captureFrame();
    EXPECT_EQ(pixelOf(frame, 4, 60), kGreen);
    // The grey copy was made from a texture destroyed since: 0.587 * 255 is about 150 in each
    // channel.
    EXPECT_EQ(pixelOf(frame, 20, 60), Color4B(150, 150, 150, 255));
    SDL_FreeSurface(frame);
}

TEST(RenderTarget, ClipRectsIntersectAndAnEmptyOneHidesEverything) {
    engine::testing::Harness harness;
    auto renderer = SdlRenderer::createOffscreen(128, 72);
    ASSERT_NE(renderer, nullptr);
    renderer->setDesignSize(Size(128, 72));
    renderer->beginFrame(kBlack);
    renderer->pushClipRect(Rect(0, 0, 64, 72));
    renderer->pushClipRect(Rect(32, 0, 96, 36));
    // The clips overlap in x 32..64 and y 0..36, so a pushed rectangle narrows the one in force
    // and does not replace it.
    EXPECT_EQ(renderer->getClipRect(), Rect(32, 0, 32, 36));
    renderer->drawSolidRect(AffineTransform::IDENTITY, Rect(0, 0, 128, 72), kGreen);
    // An empty clip must still count as a clip. Were it taken for "none", the red rectangle below
    // would fill the frame.
    renderer->pushClipRect(Rect(100, 50, 10, 10));  // disjoint: nothing
    EXPECT_EQ(renderer->getClipRect().size.width, 0);
    renderer->drawSolidRect(AffineTransform::IDENTITY, Rect(0, 0, 128, 72), kRed);
    // One pop for each push; the blue rectangle afterwards is meant to be drawn without a clip.
    renderer->popClipRect();
    renderer->popClipRect();
    renderer->popClipRect();
    EXPECT_FALSE(renderer->isClipping());
    renderer->drawSolidRect(AffineTransform::IDENTITY, Rect(120, 60, 8, 12), kBlue);
    renderer->endFrame();
    SDL_Surface* frame = renderer->captureFrame();
    // Row 60 is design y 12, inside the second clip's lower 36 units, and row 20 is design y 52,
    // above them.
    EXPECT_EQ(pixelOf(frame, 40, 60), kGreen);   // inside both
    EXPECT_EQ(pixelOf(frame, 20, 60), kBlack);   // outside the second
    EXPECT_EQ(pixelOf(frame, 40, 20), kBlack);   // outside the second, above
    EXPECT_EQ(pixelOf(frame, 70, 60), kBlack);   // outside the first
    EXPECT_EQ(pixelOf(frame, 124, 4), kBlue);    // after the pops, unclipped
    // The whole frame is searched, as red must not have come through at any place.
    int red = 0;
    for (int y = 0; y < frame->h; ++y)
        for (int x = 0; x < frame->w; ++x) red += pixelOf(frame, x, y) == kRed;
    EXPECT_EQ(red, 0);
    SDL_FreeSurface(frame);
}

TEST(RenderSelector, KindsAndUnknownKind) {
    LogCapture log;
    // The renderer is a temporary that lives until the end of this statement, so the cast pointer
    // is compared with null and not kept.
    EXPECT_NE(dynamic_cast<NullRenderer*>(createRenderer("null").get()), nullptr);
    auto offscreen = createRenderer("offscreen");
    ASSERT_NE(dynamic_cast<SdlRenderer*>(offscreen.get()), nullptr);
    EXPECT_FALSE(static_cast<SdlRenderer*>(offscreen.get())->isWindow());
    // A kind that is not known gives the null renderer and one log line, so the caller still gets
    // something it can draw with.
    EXPECT_NE(dynamic_cast<NullRenderer*>(createRenderer("vulkan").get()), nullptr);
    EXPECT_EQ(log.count("unknown renderer 'vulkan'"), 1);
}

// ---- nodes handing quads to the renderer ----

TEST(ProgressTimerGeometry, BarShowsTheRightPartForMidpointAndRate) {
    engine::testing::Harness harness;
    Texture2D* texture = solidTexture(100, 50, kWhite);
    struct Case {
        // In these cases an axis with rate 1 shows the percentage of its length and one with rate
        // 0 all of it. The midpoint says how the hidden part is shared out: at 30 percent from (0,
        // 0) the 50 high bar shows 15 at y 0. The picture's rows run the other way, so its source
        // starts at 50 - 15 = 35.
        Vec2 midpoint, rate;
        float percent;
        Rect drawn, source;  // node space (y up); texture pixels (y down)
    };
    const Case cases[] = {
        {{0, 1}, {0, 1}, 50, {0, 25, 100, 25}, {0, 0, 100, 25}},           // top half
        {{0, 0}, {0, 1}, 30, {0, 0, 100, 15}, {0, 35, 100, 15}},           // bottom 30%
        {{0, 0}, {1, 0}, 25, {0, 0, 25, 50}, {0, 0, 25, 50}},              // left quarter
        {{1, 0}, {1, 0}, 25, {75, 0, 25, 50}, {75, 0, 25, 50}},            // right quarter
        {{0.5f, 0.5f}, {1, 1}, 50, {25, 12.5f, 50, 25}, {25, 12.5f, 50, 25}},  // both ways from the centre
        {{0, 0}, {1, 0}, 150, {0, 0, 100, 50}, {0, 0, 100, 50}},           // clamped to 100
    };
    for (const Case& c : cases) {
        ProgressTimer* bar = ProgressTimer::create(Sprite::createWithTexture(texture));
        bar->setType(ProgressTimer::Type::Bar);
        bar->setMidpoint(c.midpoint);
        bar->setBarChangeRate(c.rate);
        bar->setPercentage(c.percent);
        // The node keeps its full size at any percentage, so its layout does not shift as the bar
        // fills.
        EXPECT_EQ(bar->getContentSize(), Size(100, 50));
        RecordingRenderer recorder;
        // Drawn directly with the identity transform, so the recorded rectangles are in the node's
        // own space.
        bar->draw(&recorder, AffineTransform::IDENTITY);
        ASSERT_EQ(recorder.quads.size(), 1u) << c.percent;
        const std::string which = std::to_string(c.midpoint.x) + "," + std::to_string(c.midpoint.y) + " " +
                                  std::to_string(c.percent) + "%";
        EXPECT_TRUE(nearRect(recorder.quads[0].rect, c.drawn)) << which;
        EXPECT_TRUE(nearRect(recorder.quads[0].textureRect, c.source)) << which;
    }
    ProgressTimer* empty = ProgressTimer::create(Sprite::createWithTexture(texture));
    empty->setType(ProgressTimer::Type::Bar);
    // A percentage below 0 is stored as 0, and an empty bar hands over no quad at all, not one of
    // zero size.
    empty->setPercentage(-5);
    EXPECT_EQ(empty->getPercentage(), 0);
    RecordingRenderer recorder;
    empty->draw(&recorder, AffineTransform::IDENTITY);
    EXPECT_TRUE(recorder.quads.empty());
}

TEST(ProgressTimerGeometry, RadialFanCoversThatShareClockwiseFromTwelve) {
    engine::testing::Harness harness;
    Texture2D* texture = solidTexture(100, 100, kWhite);
    // Takes the vertices three at a time as separate triangles and adds up half the cross product
    // of each one's sides. The absolute value makes the winding irrelevant, and i + 2 < size()
    // also holds for an empty batch, where size() - 2 would wrap.
    auto area = [](const TriangleBatch& b) {
        double total = 0;
        for (size_t i = 0; i + 2 < b.vertices.size(); i += 3) {
            const Vec2 a = b.vertices[i].position, p = b.vertices[i + 1].position, q = b.vertices[i + 2].position;
            total += std::fabs((p.x - a.x) * (q.y - a.y) - (q.x - a.x) * (p.y - a.y)) / 2;
        }
        return total;
    };
    struct Case {
        float percent;
        bool reverse;
        double area;
        float minX, maxX;  // where the fan's vertices lie
    };
    // The texture has 10000 square units. An eighth of a turn is one triangle of 50 x 50 / 2 =
    // 1250, and a quarter is 2500. Overlapping triangles would push the sum above these values.
    // Reversed, the quarter lies left of the centre, so x runs from 0 to 50.
    const Case cases[] = {
        {12.5f, false, 1250, 50, 100}, {25, false, 2500, 50, 100}, {50, false, 5000, 50, 100},
        {25, true, 2500, 0, 50},       {75, false, 7500, 0, 100},  {100, false, 10000, 0, 100},
    };
    for (const Case& c : cases) {
        ProgressTimer* radial = ProgressTimer::create(Sprite::createWithTexture(texture));
        radial->setPercentage(c.percent);
        radial->setReverseDirection(c.reverse);
        RecordingRenderer recorder;
        radial->draw(&recorder, AffineTransform::IDENTITY);
        ASSERT_EQ(recorder.batches.size(), 1u);
        const TriangleBatch& batch = recorder.batches[0];
        EXPECT_NEAR(area(batch), c.area, 0.5) << c.percent << (c.reverse ? " reversed" : "");
        for (const TexturedVertex& v : batch.vertices) {
            // A fan that swept the wrong way could have the right area, so the range of x is
            // checked as well.
            EXPECT_GE(v.position.x, c.minX - 1e-3f);
            EXPECT_LE(v.position.x, c.maxX + 1e-3f);
            // Texture pixels run down from the top.
            EXPECT_NEAR(v.texCoord.x, v.position.x, 1e-3);
            EXPECT_NEAR(v.texCoord.y, 100 - v.position.y, 1e-3);
        }
    }
}

TEST(ProgressTimerGeometry, ProgressActionsDriveItThroughPercentageTarget) {
    engine::testing::Harness harness;
    ProgressTimer* timer = ProgressTimer::create(Sprite::createWithTexture(solidTexture(10, 10, kWhite)));
    Scene* scene = Scene::create();
    scene->addChild(timer);
    harness.runScene(scene);
    timer->runAction(ProgressFromTo::create(1.0f, 0, 100));
    harness.stepSeconds(0.5f);
    // The half second falls on a grid of frames, so the value may be a few percent off 50.
    EXPECT_NEAR(timer->getPercentage(), 50, 5);
    harness.stepSeconds(1.0f);
    // One and a half seconds have passed for a one second action: it must end exactly on its
    // target and not run beyond it.
    EXPECT_EQ(timer->getPercentage(), 100);
}

TEST(SpriteGeometry, TrimmedFrameSitsInItsOriginalSizeAndFlipsMirrorIt) {
    engine::testing::Harness harness;
    Texture2D* texture = solidTexture(64, 64, kWhite);
    // 10 x 10 cut out of a 20 x 20 original, 2 right of centre.
    SpriteFrame* frame = SpriteFrame::createWithTexture(texture, Rect(4, 8, 10, 10), false, Vec2(2, 0), Size(20, 20));
    Sprite* sprite = Sprite::createWithSpriteFrame(frame);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 20));
    EXPECT_EQ(sprite->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(sprite->getSpriteFrame(), frame);
    RecordingRenderer recorder;
    sprite->draw(&recorder, AffineTransform::IDENTITY);
    sprite->setFlippedX(true);
    sprite->draw(&recorder, AffineTransform::IDENTITY);
    ASSERT_EQ(recorder.quads.size(), 2u);
    // The cut is centred in the original and then shifted: (20 - 10) / 2 + 2 = 7 across and 5 + 0
    // up.
    EXPECT_EQ(recorder.quads[0].rect, Rect(7, 5, 10, 10));
    EXPECT_EQ(recorder.quads[0].textureRect, Rect(4, 8, 10, 10));
    // The flip mirrors the cut within the full 20 units, not in place: 20 - 7 - 10 = 3.
    EXPECT_EQ(recorder.quads[1].rect, Rect(3, 5, 10, 10));
    EXPECT_TRUE(recorder.quads[1].flipX);

    // A plain rectangle carries no trimming, so the content size becomes that of the rectangle, 30
    // x 12.
    sprite->setTextureRect(Rect(0, 0, 30, 12));
    EXPECT_EQ(sprite->getContentSize(), Size(30, 12));
    sprite->draw(&recorder, AffineTransform::IDENTITY);
    // A new texture resets the rectangle to the whole picture, which would otherwise reach outside
    // the 5 x 6 one.
    sprite->setTexture(solidTexture(5, 6, kRed));
    EXPECT_EQ(sprite->getContentSize(), Size(5, 6));
    EXPECT_EQ(sprite->getTextureRect(), Rect(0, 0, 5, 6));
    sprite->setSpriteFrame(frame);
    sprite->setFlippedX(false);
    sprite->draw(&recorder, AffineTransform::IDENTITY);
    // Each draw shows the rectangle of the picture it has then, not one kept from an earlier draw.
    ASSERT_EQ(recorder.quads.size(), 4u);
    EXPECT_EQ(recorder.quads[2].rect, Rect(0, 0, 30, 12));
    EXPECT_EQ(recorder.quads[3].rect, Rect(7, 5, 10, 10));
}

// A leaf sprite wholly off the screen is passed over by its parent's visit; one reaching onto it,
// or one with children, is drawn. The parent's transform (moved, scaled, turned) decides.
TEST(SpriteGeometry, ParentsPassOverLeafSpritesWhollyOffTheScreen) {
    engine::testing::Harness harness;
    struct Case {
        const char* what;
        Vec2 parentAt;
        float parentScale;
        float parentRotation;
        Vec2 spriteAt;  // lower-left corner of the 20 x 20 sprite in the parent
        bool drawn;
    };
    // The bounds follow from the 1280 x 720 screen: at x -19 a 20 wide sprite still ends at 1,
    // while at -25 it ends at -5. Under scale 0.5 x 2400 becomes 1200, and under scale 4 x 400
    // becomes 1600. In the turned parent, (x, y) lands at (640 + y, 360 - x): (300, -10) gives
    // (630, 60), and (600, 0) gives (640, -240).
    const Case cases[] = {
        {"inside", {0, 0}, 1, 0, {100, 100}, true},
        {"reaching in from the left", {0, 0}, 1, 0, {-19, 100}, true},
        {"left of the screen", {0, 0}, 1, 0, {-25, 100}, false},
        {"right of the screen", {0, 0}, 1, 0, {1285, 100}, false},
        {"above the screen", {0, 0}, 1, 0, {100, 725}, false},
        {"below the screen", {0, 0}, 1, 0, {100, -25}, false},
        {"brought in by the parent's position", {-2000, 0}, 1, 0, {2100, 100}, true},
        {"taken out by the parent's position", {2000, 0}, 1, 0, {100, 100}, false},
        {"brought in by the parent's scale", {0, 0}, 0.5f, 0, {2400, 100}, true},
        {"taken out by the parent's scale", {0, 0}, 4, 0, {400, 100}, false},
        // Turned a quarter clockwise about its origin at (640, 360): parent x runs down the screen.
        {"brought in by the parent's turn", {640, 360}, 1, 90, {300, -10}, true},
        {"taken out by the parent's turn", {640, 360}, 1, 90, {600, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* parent = Node::create();
        parent->setPosition(c.parentAt);
        parent->setScale(c.parentScale);
        parent->setRotation(c.parentRotation);
        Sprite* sprite = Sprite::createWithTexture(solidTexture(20, 20, kWhite));
        sprite->setAnchorPoint(Vec2(0, 0));
        sprite->setPosition(c.spriteAt);
        parent->addChild(sprite);
        RecordingRenderer recorder;
        // Goes through the parent's visit(), since that is where a leaf is passed over; draw() on
        // the sprite itself would skip the decision.
        parent->visit(&recorder, AffineTransform::IDENTITY);
        EXPECT_EQ(recorder.quads.size(), c.drawn ? 1u : 0u);
    }
}

// What is passed over follows the sprite: a move, a new frame and a flip of a trimmed frame bring
// it back, and a sprite with children is always visited.
TEST(SpriteGeometry, APassedOverSpriteComesBackWhenItReachesTheScreen) {
    engine::testing::Harness harness;
    Node* parent = Node::create();
    Texture2D* texture = solidTexture(64, 64, kWhite);
    // A 10 x 10 cut drawn at the right end of a 200 x 10 original: x 190 to 200 in the content.
    SpriteFrame* trimmed = SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10), false, Vec2(95, 0), Size(200, 10));
    Sprite* sprite = Sprite::createWithSpriteFrame(trimmed);
    sprite->setAnchorPoint(Vec2(0, 0));
    sprite->setPosition(-195, 100);  // the cut at x -5 to 5
    parent->addChild(sprite);
    // Uses a new recorder for each visit, so the count belongs to that visit alone.
    const auto drawn = [&] {
        RecordingRenderer recorder;
        parent->visit(&recorder, AffineTransform::IDENTITY);
        return recorder.quads.size();
    };
    EXPECT_EQ(drawn(), 1u);
    sprite->setFlippedX(true);  // the cut moves to x -195 to -185
    EXPECT_EQ(drawn(), 0u);
    sprite->setFlippedX(false);
    EXPECT_EQ(drawn(), 1u);
    // The cut now lies at x -110 to -100, all of it left of the screen.
    sprite->setPosition(-300, 100);
    EXPECT_EQ(drawn(), 0u);
    // Centred in a 600-wide original: the cut at x -5 to 5 again.
    sprite->setSpriteFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10), false, Vec2(0, 0), Size(600, 10)));
    // The position has not changed since the last visit. The cut is now at (600 - 10) / 2 = 295 in
    // the content, and -300 + 295 = -5, so a box kept from the old frame would wrongly hide the
    // sprite.
    EXPECT_EQ(drawn(), 1u);
    sprite->setPosition(-2000, 100);
    Sprite* child = Sprite::createWithTexture(solidTexture(4, 4, kWhite));
    // The child lands at -2000 + 2100 = 100, on the screen, although its parent is far off it.
    // Passing over the parent by its own picture would lose the child.
    child->setPosition(2100, 10);
    sprite->addChild(child);
    EXPECT_EQ(drawn(), 2u);  // the sprite's own quad, off the screen, and its child's on it
}

TEST(SpriteGeometry, AnimateShowsFramesThroughFrameDisplay) {
    engine::testing::Harness harness;
    Texture2D* texture = solidTexture(40, 10, kWhite);
    // Kept past the frames' pool drains.
    RefPtr<SpriteFrame> firstFrame(SpriteFrame::createWithTexture(texture, Rect(0, 0, 10, 10)));
    RefPtr<SpriteFrame> secondFrame(SpriteFrame::createWithTexture(texture, Rect(10, 0, 20, 10)));
    SpriteFrame* first = firstFrame.get();
    SpriteFrame* second = secondFrame.get();
    Sprite* sprite = Sprite::createWithSpriteFrame(first);
    // The calls go through the interface that does not know about sprites. It takes any object,
    // which is why one that is no frame has to be tolerated below.
    FrameDisplay* display = sprite;
    display->setDisplayFrameObject(second);
    EXPECT_EQ(display->getDisplayFrameObject(), second);
    EXPECT_EQ(sprite->getContentSize(), Size(20, 10));
    display->setDisplayFrameObject(texture);  // not a frame: ignored
    EXPECT_EQ(sprite->getSpriteFrame(), second);

    Scene* scene = Scene::create();
    scene->addChild(sprite);
    harness.runScene(scene);
    sprite->runAction(Animate::create(Animation::create({first, second}, 0.1f)));
    harness.step();  // the first step shows the first frame
    EXPECT_TRUE(sprite->isFrameDisplayed(first));
    // With 0.1 seconds a frame, 0.15 more seconds after the first step end within the second
    // frame.
    harness.stepSeconds(0.15f);
    EXPECT_TRUE(sprite->isFrameDisplayed(second));
}

TEST(ClippingGeometry, ClipIsTheStencilsBoxInTheWindow) {
    engine::testing::Harness harness;
    Node* parent = Node::create();
    parent->setPosition(100, 50);
    parent->setScale(2);
    Sprite* stencil = Sprite::createWithTexture(solidTexture(10, 10, kWhite));
    stencil->setPosition(20, 20);  // centre; box 15..25 in the clipping node
    ClippingNode* clip = ClippingNode::create(stencil);
    clip->addChild(Sprite::createWithTexture(solidTexture(4, 4, kWhite)));
    parent->addChild(clip);
    // A nested clip narrows it further.
    Node* inner = Node::create();
    inner->setContentSize(Size(100, 3));
    ClippingNode* nested = ClippingNode::create(inner);
    nested->addChild(Sprite::createWithTexture(solidTexture(4, 4, kWhite)));
    clip->addChild(nested);

    RecordingRenderer recorder;
    parent->visit(&recorder, AffineTransform::IDENTITY);
    ASSERT_EQ(recorder.quads.size(), 2u);  // the stencil is not drawn
    // The parent doubles and then moves by (100, 50): the stencil's 15..25 becomes 130..150 across
    // and 80..100 up.
    EXPECT_EQ(recorder.quadClips[0], Rect(130, 80, 20, 20));
    // The quad is still recorded, because the recorder notes the clip and does not apply it.
    EXPECT_EQ(recorder.quadClips[1], Rect(130, 80, 20, 0));  // 0..6 tall, below the stencil: empty
    EXPECT_FALSE(recorder.isClipping());

    // The flag takes away the clip altogether, so the remaining child's quad carries the "no clip"
    // marker.
    clip->setInverted(true);
    // Both lists are emptied together, as entry i of one belongs to entry i of the other.
    recorder.quads.clear();
    recorder.quadClips.clear();
    clip->removeChild(nested);
    parent->visit(&recorder, AffineTransform::IDENTITY);
    ASSERT_EQ(recorder.quads.size(), 1u);
    EXPECT_EQ(recorder.quadClips[0], Rect(-1, -1, -1, -1));
}

// ---- texture cache ----

TEST_F(RenderTest, TextureCacheLoadsOnceAndMissingFilesDegrade) {
    LogCapture log;
    writePng("pics/a.png", makeSurface(6, 4, [](int, int) { return kRed; }));
    TextureCache* cache = TextureCache::getInstance();
    Texture2D* a = cache->addImage("pics/a.png");
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->getPixelsWide(), 6);
    EXPECT_EQ(cache->addImage("pics/a.png"), a);
    // A name relative to the resource root and the full path of the same file lead to one cache
    // entry. Otherwise the picture would be loaded and held twice.
    EXPECT_EQ(cache->addImage(res("pics/a.png")), a);
    EXPECT_EQ(cache->getTextureForKey("pics/a.png"), a);
    EXPECT_EQ(cache->getTextureForKey(res("pics/a.png")), a);
    // Pictures are recognised by content: our .pvr.ccz files hold PNG bytes.
    writePng("pics/boss.pvr.ccz", makeSurface(3, 5, [](int, int) { return kBlue; }));
    Texture2D* boss = cache->addImage("pics/boss.pvr.ccz");
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getPixelsHigh(), 5);

    EXPECT_EQ(cache->addImage("pics/none.png"), nullptr);
    // The second request fails as quietly as it can: a null result again, but no further log line,
    // as the count below shows.
    EXPECT_EQ(cache->addImage("pics/none.png"), nullptr);
    writeText("pics/text.png", "not a picture");
    EXPECT_EQ(cache->addImage("pics/text.png"), nullptr);
    EXPECT_EQ(log.count("none.png"), 1);
    EXPECT_EQ(log.count("text.png"), 1);

    // A sprite for a missing file is still a valid node, with size zero and no texture. Callers
    // can place and add it without a check of their own.
    Sprite* missing = Sprite::create("pics/none.png");
    ASSERT_NE(missing, nullptr);
    EXPECT_EQ(missing->getContentSize(), Size::ZERO);
    EXPECT_EQ(missing->getTexture(), nullptr);
    EXPECT_EQ(log.count("none.png"), 1);
    NineSliceSprite* missingBox = NineSliceSprite::create("pics/none.png");
    ASSERT_NE(missingBox, nullptr);
    Scene* scene = Scene::create();
    scene->addChild(missing);
    scene->addChild(missingBox);
    m_harness->runScene(scene);
    // Nodes without a texture must not reach the renderer, so the frame contains no draw call.
    EXPECT_EQ(m_renderer->getStats().drawCalls, 0u);
    EXPECT_EQ(log.count("none.png"), 1);
}

TEST_F(RenderTest, UnusedTexturesGoAndReloadReadsTheFileAgain) {
    writePng("avatar.png", makeSurface(4, 4, [](int, int) { return kRed; }));
    writePng("spare.png", makeSurface(4, 4, [](int, int) { return kRed; }));
    TextureCache* cache = TextureCache::getInstance();
    Sprite* shown = Sprite::create("avatar.png");
    // Keeps the sprite, and through it the avatar texture, alive over the step. The spare texture
    // has no holder besides the cache, which makes it the unused one.
    shown->retain();
    cache->addImage("spare.png");
    m_harness->step();  // the pool lets go of the new textures
    cache->removeUnusedTextures();
    EXPECT_EQ(cache->getTextureForKey("spare.png"), nullptr);
    Texture2D* old = cache->getTextureForKey("avatar.png");
    ASSERT_EQ(old, shown->getTexture());

    writePng("avatar.png", makeSurface(4, 4, [](int, int) { return kBlue; }));
    // The file has changed on disk, yet the cache entry still has the old picture. Reloading puts
    // a new texture in the entry and does not repaint the old one.
    Texture2D* fresh = cache->reloadTexture("avatar.png");
    ASSERT_NE(fresh, nullptr);
    // The sprite still holds the old texture, so its address cannot have been used again and
    // comparing the pointers is meaningful.
    EXPECT_NE(fresh, old);
    EXPECT_EQ(cache->getTextureForKey("avatar.png"), fresh);
    EXPECT_EQ(pixelOf(fresh->getSurface(), 1, 1), kBlue);
    EXPECT_EQ(pixelOf(shown->getTexture()->getSurface(), 1, 1), kRed);  // holders keep the old picture
    // A holder moves to the new picture by asking for it by name again.
    shown->setTexture("avatar.png");
    EXPECT_EQ(shown->getTexture(), fresh);
    shown->release();

    cache->removeTextureForKey("avatar.png");
    EXPECT_EQ(cache->getTextureForKey("avatar.png"), nullptr);
    cache->addImage("spare.png");
    cache->removeAllTextures();
    EXPECT_EQ(cache->getTextureCount(), 0u);
}

TEST_F(RenderTest, AsyncLoadCompletesOnALaterFrameNeverInsideTheCall) {
    writePng("async.png", makeSurface(12, 8, [](int, int) { return kGreen; }));
    TextureCache* cache = TextureCache::getInstance();
    std::vector<Texture2D*> got;
    bool inCall = true;
    bool calledInCall = false;
    auto record = [&](Texture2D* t) {
        // inCall is true just while addImageAsync() is on the stack, so this catches a callback
        // that runs before the request returns.
        calledInCall |= inCall;
        got.push_back(t);
    };
    cache->addImageAsync("async.png", record);
    cache->addImageAsync("async.png", record);  // shares the decode
    inCall = false;
    EXPECT_TRUE(got.empty());
    // The worker needs real time while the frames run as fast as the loop does, hence the sleep.
    // The limit of 500 rounds turns a callback that never comes into a failure and not a hang.
    for (int frame = 0; frame < 500 && got.size() < 2; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_harness->step();
    }
    ASSERT_EQ(got.size(), 2u);
    EXPECT_FALSE(calledInCall);
    ASSERT_NE(got[0], nullptr);
    // Two requests for one file share one texture, not two equal copies.
    EXPECT_EQ(got[0], got[1]);
    EXPECT_EQ(got[0]->getPixelsWide(), 12);
    EXPECT_EQ(cache->getTextureForKey("async.png"), got[0]);

    // Already cached: still later, on the next frame.
    got.clear();
    inCall = true;
    // Even with the texture at hand the callback waits for the next step, so callers meet one
    // order of events whether or not the picture was cached.
    cache->addImageAsync("async.png", record);
    inCall = false;
    EXPECT_TRUE(got.empty());
    m_harness->step();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_FALSE(calledInCall);
    EXPECT_EQ(got[0], cache->getTextureForKey("async.png"));
}

// A decode the worker finishes while the frame that hands over earlier ones still runs (a batch
// started from the last one's callback) lands on the next frame, however quick the worker was:
// headless replays repeat frame for frame.
TEST_F(RenderTest, AsyncLoadStartedWhileDecodesAreHandedOverLandsOnTheNextFrame) {
    for (const char* name : {"first.png", "second.png", "next.png"})
        writePng(name, makeSurface(4, 4, [](int, int) { return kGreen; }));
    TextureCache* cache = TextureCache::getInstance();
    int frame = 0;
    std::vector<std::string> landed;
    // Reads the frame counter at the moment of the call, so the list shows both the order of the
    // callbacks and the frame each came in.
    auto note = [&](const char* name) { landed.push_back(name + std::string("@") + std::to_string(frame)); };
    cache->addImageAsync("first.png", [&](Texture2D*) {
        note("first");
        cache->addImageAsync("next.png", [&](Texture2D*) { note("next"); });
        // Waits inside the callback until the new decode is finished. Its result is then ready
        // while this frame still hands out the others, so a frame that looked again for finished
        // work would deliver it too early, as next@1.
        ASSERT_TRUE(BackgroundJob::waitIdle(std::chrono::seconds(30)));  // decoded within this frame
    });
    cache->addImageAsync("second.png", [&](Texture2D*) { note("second"); });
    // Both decodes are done before the first frame, so the frame they land in does not depend on
    // the worker's speed.
    ASSERT_TRUE(BackgroundJob::waitIdle(std::chrono::seconds(30)));
    for (frame = 1; frame <= 3; ++frame) m_harness->step();
    EXPECT_EQ(landed, (std::vector<std::string>{"first@1", "second@1", "next@2"}));
}

TEST_F(RenderTest, AsyncLoadOfAMissingFileGivesNullOnce) {
    LogCapture log;
    TextureCache* cache = TextureCache::getInstance();
    int calls = 0;
    // A value that is neither null nor a real texture, and is never followed: it lets the test
    // tell a callback that passed null from one that never came.
    Texture2D* got = reinterpret_cast<Texture2D*>(1);
    cache->addImageAsync("gone.png", [&](Texture2D* t) {
        ++calls;
        got = t;
    });
    for (int frame = 0; frame < 500 && calls == 0; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_harness->step();
    }
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(got, nullptr);
    EXPECT_EQ(log.count("gone.png"), 1);
    // A request still decoding when the cache goes is dropped without a call.
    writePng("late.png", makeSurface(4, 4, [](int, int) { return kRed; }));
    cache->addImageAsync("late.png", [&](Texture2D*) { ++calls; });
    // Destroying the cache drops its pending callbacks, which capture variables of the caller. The
    // three steps after it give a late result the chance to arrive, and the count has to stay at
    // 1.
    TextureCache::destroyInstance();
    m_harness->step(3);
    EXPECT_EQ(calls, 1);
}

// ---- sprite frame cache ----

TEST_F(RenderTest, SheetFramesLoadWithTheirTextureBesideTheSheet) {
    writePng("ui/atlas.png", makeSurface(32, 16, [](int x, int) { return x < 16 ? kRed : kBlue; }));
    // The texture's name is taken relative to the folder of the sheet, so atlas.png here means
    // ui/atlas.png. The second frame leaves out "rotated", which then counts as false.
    writeText("ui/sheet.plist", R"({"format": "korvel-sheet", "version": 1, "texture": "atlas.png",
        "size": {"w": 32, "h": 16},
        "frames": {"left": {"x": 0, "y": 0, "w": 16, "h": 16, "rotated": false},
                   "right": {"x": 16, "y": 0, "w": 16, "h": 16}}})");
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    ASSERT_TRUE(frames->addSpriteFramesWithFile("ui/sheet.plist"));
    EXPECT_TRUE(frames->isSpriteFramesWithFileLoaded("ui/sheet.plist"));
    SpriteFrame* right = frames->getSpriteFrameByName("right");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getRect(), Rect(16, 0, 16, 16));
    EXPECT_EQ(right->getOriginalSize(), Size(16, 16));
    EXPECT_FALSE(right->isRotated());
    EXPECT_EQ(right->getTexture(), TextureCache::getInstance()->getTextureForKey("ui/atlas.png"));

    Scene* scene = Scene::create();
    Sprite* sprite = Sprite::createWithSpriteFrameName("right");
    ASSERT_NE(sprite, nullptr);
    sprite->setPosition(100, 100);
    scene->addChild(sprite);
    // Insets given by the caller are used as they are, in place of the thirds a box takes by
    // default.
    NineSliceSprite* box = NineSliceSprite::createWithSpriteFrameName("left", Rect(4, 4, 8, 8));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->getCapInsets(), Rect(4, 4, 8, 8));
    box->setPreferredSize(Size(50, 50));
    box->setPosition(300, 100);
    scene->addChild(box);
    SDL_Surface* frame = render(scene);
    EXPECT_EQ(designPixel(frame, 100, 100), kBlue);
    EXPECT_EQ(designPixel(frame, 290, 90), kRed);

    // A frame taken over by another name survives the sheet's removal.
    SpriteFrame* mine = SpriteFrame::createWithTexture(solidTexture(2, 2, kWhite));
    // The name "left" now belongs to this frame and no longer to the sheet. Removing the sheet
    // must take away just the entries that are still its own.
    frames->addSpriteFrame(mine, "left");
    frames->removeSpriteFramesFromFile("ui/sheet.plist");
    EXPECT_EQ(frames->getSpriteFrameByName("right"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("left"), mine);
    EXPECT_FALSE(frames->isSpriteFramesWithFileLoaded("ui/sheet.plist"));

    // With a texture given instead of the named one.
    ASSERT_TRUE(frames->addSpriteFramesWithFile("ui/sheet.plist", solidTexture(32, 16, kGreen)));
    // The given texture is used in place of the file the sheet names, and the frames cut from it
    // show its green.
    EXPECT_EQ(pixelOf(frames->getSpriteFrameByName("right")->getTexture()->getSurface(), 0, 0), kGreen);
}

// A renderer that draws no pixels (the headless null renderer) gets textures of the size the
// PNG or JPEG header gives, without their pixels, loaded now or in the background and through a
// sheet; a picture of another format is still decoded, and what is no picture still fails.
TEST_F(RenderTest, WithoutPixelsPicturesKeepOnlyTheSizeOfTheirHeader) {
    NullRenderer headless;
    // From here on the cache serves a renderer that draws no pixels, which decides how the
    // pictures below are loaded.
    Director::getInstance()->setRenderer(&headless);
    writePng("png.png", makeSurface(6, 4, [](int, int) { return kRed; }));
    SDL_Surface* photo = makeSurface(20, 12, [](int, int) { return kBlue; });
    // JPEG changes colours a little, so this picture is compared by size alone.
    ASSERT_EQ(IMG_SaveJPG(photo, res("photo.jpg").c_str(), 80), 0) << IMG_GetError();
    SDL_FreeSurface(photo);
    SDL_Surface* bitmap = makeSurface(3, 2, [](int, int) { return kGreen; });
    ASSERT_EQ(SDL_SaveBMP(bitmap, res("bitmap.png").c_str()), 0);  // a BMP under a PNG name
    SDL_FreeSurface(bitmap);
    // Begins like a PNG but has no usable header, so there is no size to read and the load has to
    // fail.
    writeText("broken.png", "\x89PNG not really");
    writePng("ui/atlas.png", makeSurface(32, 16, [](int, int) { return kRed; }));
    writeText("ui/sheet.plist", R"({"format": "korvel-sheet", "version": 1, "texture": "atlas.png",
        "size": {"w": 32, "h": 16}, "frames": {"right": {"x": 16, "y": 0, "w": 16, "h": 16}}})");

    TextureCache* cache = TextureCache::getInstance();
    struct Case {
        const char* name;
        int width, height;
        bool pixels;
    } cases[] = {{"png.png", 6, 4, false}, {"photo.jpg", 20, 12, false}, {"bitmap.png", 3, 2, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Texture2D* texture = cache->addImage(c.name);
        ASSERT_NE(texture, nullptr);
        EXPECT_EQ(texture->getPixelsWide(), c.width);
        EXPECT_EQ(texture->getPixelsHigh(), c.height);
        // The size is known in each case, but just the BMP, which had to be decoded in full, has a
        // surface. Code that reads pixels must expect null here.
        EXPECT_EQ(texture->getSurface() != nullptr, c.pixels);
        Sprite* sprite = Sprite::create(c.name);
        ASSERT_NE(sprite, nullptr);
        EXPECT_EQ(sprite->getContentSize(), Size(static_cast<float>(c.width), static_cast<float>(c.height)));
    }
    {
        LogCapture log;
        EXPECT_EQ(cache->addImage("broken.png"), nullptr);
    }
    // Empties the cache, so that the request below reads the file again and does not get the
    // texture loaded above.
    cache->removeAllTextures();

    Texture2D* loaded = nullptr;
    bool done = false;
    cache->addImageAsync("photo.jpg", [&](Texture2D* t) {
        loaded = t;
        done = true;
    });
    for (int frame = 0; frame < 500 && !done; ++frame) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_harness->step();
    }
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getContentSize(), Size(20, 12));
    EXPECT_EQ(loaded->getSurface(), nullptr);

    ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("ui/sheet.plist"));
    SpriteFrame* right = SpriteFrameCache::getInstance()->getSpriteFrameByName("right");
    ASSERT_NE(right, nullptr);
    EXPECT_EQ(right->getRect(), Rect(16, 0, 16, 16));
    EXPECT_EQ(right->getTexture()->getContentSize(), Size(32, 16));
    EXPECT_EQ(right->getTexture()->getSurface(), nullptr);
    // The local null renderer dies at the end of this test, before TearDown() runs the rest, so
    // the director gets the fixture's renderer back.
    Director::getInstance()->setRenderer(m_renderer.get());
}

TEST_F(RenderTest, MissingFramesDegradeAndAreLoggedOnce) {
    LogCapture log;
    SpriteFrameCache* frames = SpriteFrameCache::getInstance();
    // By frame name the result is null, unlike Sprite::create() with a missing file, which gives
    // an empty sprite. Callers have to check this one.
    EXPECT_EQ(Sprite::createWithSpriteFrameName("no-such-frame-xyz"), nullptr);
    EXPECT_EQ(NineSliceSprite::createWithSpriteFrameName("no-such-frame-xyz"), nullptr);
    EXPECT_EQ(frames->getSpriteFrameByName("no-such-frame-xyz"), nullptr);
    EXPECT_EQ(log.count("no-such-frame-xyz"), 1);
    Sprite* sprite = Sprite::createWithTexture(solidTexture(3, 3, kWhite));
    // An unknown name leaves the sprite's present picture and size alone.
    sprite->setSpriteFrame("no-such-frame-xyz");
    EXPECT_EQ(sprite->getContentSize(), Size(3, 3));

    EXPECT_FALSE(frames->addSpriteFramesWithFile("absent.plist"));
    // The second try fails again but adds no log line, as the count below shows.
    EXPECT_FALSE(frames->addSpriteFramesWithFile("absent.plist"));
    EXPECT_EQ(log.count("absent.plist"), 1);
}

TEST_F(RenderTest, MalformedSheetIsOneClearLogLine) {
    writePng("s/atlas.png", makeSurface(16, 16, [](int, int) { return kRed; }));
    struct Case {
        const char* name;
        const char* json;
        const char* why;  // part of the log line
        size_t framesAdded;
    };
    // Trouble with the sheet as a whole adds no frames, while a bad frame is skipped and its
    // neighbours are kept. In "outside" the frame "wide" ends at 8 + 9 = 17 in a texture 16 wide.
    // In "fields" the frame "a" lacks its height and "c" is rotated, so "b" alone is added.
    const Case cases[] = {
        {"bad-json", R"({"texture": "atlas.png", "frames": {"a": {"x": 0,)", "bad JSON", 0},
        {"not-object", R"([1, 2])", "not a JSON object", 0},
        {"no-frames", R"({"texture": "atlas.png"})", "no \"frames\"", 0},
        {"no-texture", R"({"frames": {}})", "no \"texture\"", 0},
        {"texture-missing", R"({"texture": "gone.png", "frames": {}})", "gone.png", 0},
        {"outside", R"({"texture": "atlas.png", "frames": {"ok": {"x": 0, "y": 0, "w": 8, "h": 8},
            "wide": {"x": 8, "y": 0, "w": 9, "h": 8}}})", "'wide': rect (8,0 9x8) outside the 16x16 texture", 1},
        {"fields", R"({"texture": "atlas.png", "frames": {"a": {"x": 0, "y": 0, "w": 8},
            "b": {"x": 0, "y": 0, "w": 8, "h": 8}, "c": {"x": 0, "y": 0, "w": 8, "h": 8, "rotated": true}}})",
         "2 bad frame(s) skipped, 1 added (first: 'a': needs whole-number x, y, w and h)", 1},
        // "First" is the file's order, not the names'.
        {"file-order", R"({"texture": "atlas.png", "frames": {"z": {"x": 0, "y": 0, "w": 8, "h": 8, "rotated": 1},
            "b": {"x": 0, "y": 0, "w": 0.5, "h": 8}, "a": {"x": 0, "y": 0, "w": 8, "h": 8}}})",
         "(first: 'z': \"rotated\" is not a boolean)", 1},
        // Sheets are strict JSON: no comments, nothing after the value.
        {"comment", "// atlas\n{\"texture\": \"atlas.png\", \"frames\": {}}", "bad JSON", 0},
        {"trailing", R"({"texture": "atlas.png", "frames": {}} {})", "bad JSON", 0},
        {"deep", "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]", "nested deeper than", 0},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so that the count of lines belongs to one sheet.
        LogCapture log;
        const std::string sheet = std::string("s/") + c.name + ".plist";
        writeText(sheet, c.json);
        // Drops the frames of the case before, so that the count at the end is this sheet's own.
        SpriteFrameCache::getInstance()->removeSpriteFrames();
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        // Loaded a second time on purpose: the trouble was reported the first time, so the log
        // must still hold exactly one line.
        SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
        ASSERT_EQ(log.lines.size(), 1u) << c.name;
        // The line has to name the sheet by its full path, so that whoever reads the log can find
        // the file.
        EXPECT_NE(log.lines[0].find(res(sheet)), std::string::npos) << log.lines[0];
        EXPECT_NE(log.lines[0].find(c.why), std::string::npos) << log.lines[0];
        EXPECT_EQ(log.levels[0], LogLevel::Error);
        EXPECT_EQ(SpriteFrameCache::getInstance()->getSpriteFrameCount(), c.framesAdded) << c.name;
    }
}
