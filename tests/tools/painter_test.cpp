// What the generated pictures look like: the kind a name gets, frames that stretch without
// showing anything but colour, and names that appear only when asked for.

#include "content_gen/Canvas.h"
#include "content_gen/Manifest.h"
#include "content_gen/Painter.h"

#include "ContentFixture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>
#include <gtest/gtest.h>

using content::Kind;
using content::Picture;

namespace {

content::FontCache& fonts() {
    static content::FontCache cache(content::defaultFontPaths());
    return cache;
}

content::Surface painted(const Picture& p, int w, int h, bool names = false) {
    content::Surface s = content::makeSurface(w, h);
    content::PaintOptions options;
    options.drawNames = names;
    content::paint(s.get(), p, fonts(), options);
    return s;
}

bool samePixels(SDL_Surface* a, SDL_Surface* b) {
    if (a->w != b->w || a->h != b->h) return false;
    for (int y = 0; y < a->h; ++y)
        if (std::memcmp(static_cast<Uint8*>(a->pixels) + y * a->pitch, static_cast<Uint8*>(b->pixels) + y * b->pitch,
                        static_cast<size_t>(a->w) * 4) != 0)
            return false;
    return true;
}

Uint32 pixelAt(SDL_Surface* s, int x, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) + y * s->pitch)[x];
}

Uint8 alphaAt(SDL_Surface* s, int x, int y) { return static_cast<Uint8*>(s->pixels)[y * s->pitch + x * 4 + 3]; }

}  // namespace

TEST(PictureKinds, NamesSayWhatAPictureIs) {
    struct Case {
        const char* name;
        int w, h;
        Kind kind;
    };
    const Case cases[] = {
        {"ui_gonggong_tankuang1_9s.png", 120, 120, Kind::Frame},
        {"ui_gonggong_paihangkuang_2.png", 300, 80, Kind::Frame},
        {"ui_wenzi_zhujiemianniu_jiayuan.png", 120, 44, Kind::Caption},  // a text picture, though it says "anniu"
        {"ui_gonggong_daanniu_lvse.png", 200, 72, Kind::Button},
        {"gift_btn_newbie.png", 90, 90, Kind::Button},
        {"ui_gonggong_youxiing_jinbi.png", 40, 40, Kind::Coin},
        {"ui_gonggong_zuanshi.png", 40, 40, Kind::Diamond},
        {"ui_gonggong_youxiing_xinyou.png", 40, 40, Kind::Heart},
        {"ui_gonggong_tiaozhanshengli_guang_1.png", 420, 420, Kind::Glow},
        {"yingzi.png", 120, 40, Kind::Shadow},
        {"stage3_land_bj03_tiankong.png", 1024, 520, Kind::Backdrop},
        {"stage1_land_bj05_yuanshan_1_1.png", 600, 300, Kind::Hill},
        {"forest_land_runway_1.png", 1024, 140, Kind::Ground},
        {"stage3_water_bj02_shuimian.png", 1024, 60, Kind::Water},
        {"background/stage3/land/cloud2.png", 512, 256, Kind::Cloud},
        {"loading/loadingBg.png", 1280, 720, Kind::Backdrop},  // big and nothing else said
        {"ui_gonggong_fenshu.png", 90, 60, Kind::Plate},
        {"ui_gonggong_fuchuang_qianghuatiaojianbuzu.png", 300, 60, Kind::Caption},  // a tip's words, not a bar
    };
    for (const Case& c : cases) EXPECT_EQ(content::kindFromName(c.name, c.w, c.h), c.kind) << c.name;
}

// Stretched by the default insets (a third of each side), a frame's centre is all that grows
// both ways: it must be one flat colour, or stretching would show smeared shapes.
TEST(PictureKinds, TheRepositorysFramesHaveEmptyCentres) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    int frames = 0;
    auto check = [&](const std::string& name, const std::string& kind, const content::Rgb& color,
                     const std::string& label, int w, int h) {
        Picture p = content::pictureOf(name, kind, color, label, w, h);
        if (name.find("_9s") != std::string::npos) {
            EXPECT_EQ(p.kind, Kind::Frame) << name;
        }
        if (p.kind != Kind::Frame || w < 3 || h < 3) return;
        ++frames;
        content::Surface s = painted(p, w, h);
        const Uint32 centre = pixelAt(s.get(), w / 2, h / 2);
        for (int y = h / 3; y < h - h / 3; ++y)
            for (int x = w / 3; x < w - w / 3; ++x)
                if (pixelAt(s.get(), x, y) != centre) {
                    ADD_FAILURE() << name << ": the centre is not one colour at " << x << "," << y;
                    return;
                }
    };
    for (const auto& [name, f] : m.frames) check(name, f.kind, f.color, f.label, f.w, f.h);
    for (const auto& [name, e] : m.images) check(name, e.kind, e.color, e.label, e.w, e.h);
    EXPECT_GT(frames, 5);
}

// The dialogs' frame lies above their content: only its edge may cover anything.
TEST(PictureKinds, TheDialogFrameIsHollow) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    const content::ImageEntry& e = m.images.at("ui/public/ui_kuang.png");
    Picture p = content::pictureOf("ui/public/ui_kuang.png", e.kind, e.color, e.label, e.w, e.h);
    EXPECT_EQ(p.kind, Kind::Border);
    content::Surface s = painted(p, e.w, e.h);
    EXPECT_EQ(alphaAt(s.get(), e.w / 2, 2), 255);
    EXPECT_EQ(alphaAt(s.get(), 2, e.h / 2), 255);
    for (int y = 20; y < e.h - 20; y += 7)
        for (int x = 20; x < e.w - 20; x += 7)
            if (alphaAt(s.get(), x, y) != 0) {
                ADD_FAILURE() << "the frame covers " << x << "," << y;
                return;
            }
}

// The head frame is laid over the head (or the prize's icon) it frames: all inside its edge shows.
TEST(PictureKinds, TheHeadFrameLeavesWhatItFramesInSight) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    const content::FrameEntry& e = m.frames.at("ui_gonggong_touxiangkuang.png");
    content::Surface s = painted(content::pictureOf(e.name, e.kind, e.color, e.label, e.w, e.h), e.w, e.h);
    EXPECT_EQ(alphaAt(s.get(), e.w / 2, 0), 255);
    for (int y = 6; y < e.h - 6; ++y)
        for (int x = 6; x < e.w - 6; ++x)
            if (alphaAt(s.get(), x, y) != 0) {
                ADD_FAILURE() << "the frame covers " << x << "," << y;
                return;
            }
}

// The task-won stamp (laid over the run at three times its size) and the centred tips of the
// gold-double and pet-skill props are words over the game: a panel there hides the run.
TEST(PictureKinds, WordsLaidOverTheRunHaveNoPanel) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    auto check = [](const std::string& name, const std::string& kind, const content::Rgb& color,
                    const std::string& label, int w, int h) {
        SCOPED_TRACE(name);
        Picture p = content::pictureOf(name, kind, color, label, w, h);
        EXPECT_EQ(p.kind, Kind::Caption);
        EXPECT_FALSE(p.caption.empty());
        content::Surface s = painted(p, w, h);
        int opaque = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) opaque += alphaAt(s.get(), x, y) > 128;
        const double covered = static_cast<double>(opaque) / (w * h);
        EXPECT_GT(covered, 0.02);  // the words show
        EXPECT_LT(covered, 0.5);   // and nothing around them
    };
    const content::ImageEntry& stamp = m.images.at("dialog/resultdialog/ui_gonggong_yidacheng.png");
    check(stamp.name, stamp.kind, stamp.color, stamp.label, stamp.w, stamp.h);
    for (const char* tip : {"ui_gonggong_jinbishuangbei.png", "ui_gonggong_zhunbeichongci.png"}) {
        const content::FrameEntry& f = m.frames.at(tip);
        check(f.name, f.kind, f.color, f.label, f.w, f.h);
    }
}

// The notice writes its text in the labels' default white straight on this panel.
TEST(PictureKinds, WhiteTextReadsOnTheNoticePanel) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    const content::FrameEntry& e = m.frames.at("ui_gonggong_candankuang1_9s.png");
    Picture p = content::pictureOf(e.name, e.kind, e.color, e.label, e.w, e.h);
    content::Surface s = painted(p, e.w, e.h);
    SDL_Color c;
    SDL_GetRGBA(pixelAt(s.get(), e.w / 2, e.h / 2), s->format, &c.r, &c.g, &c.b, &c.a);
    auto linear = [](Uint8 v) {
        const double x = v / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double panel = 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    EXPECT_EQ(c.a, 255);
    EXPECT_GE(1.05 / (panel + 0.05), 4.5) << "contrast of white on " << int(c.r) << "," << int(c.g) << "," << int(c.b);
}

// WCAG contrast of white on a pixel, the pixel laid over `under` as far as it is transparent.
double whiteContrastOn(SDL_Surface* s, int x, int y, const Uint8 under[3]) {
    SDL_Color c;
    SDL_GetRGBA(pixelAt(s, x, y), s->format, &c.r, &c.g, &c.b, &c.a);
    auto linear = [&](Uint8 v, Uint8 back) {
        const double x = (v * c.a + back * (255 - c.a)) / 255.0 / 255.0;
        return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
    };
    const double l = 0.2126 * linear(c.r, under[0]) + 0.7152 * linear(c.g, under[1]) + 0.0722 * linear(c.b, under[2]);
    return 1.05 / (l + 0.05);
}

// The props cards write the free-egg text in the labels' default white, and the prices in the
// white font, on the glow that covers the card's light face from 20 px under its top.
TEST(PictureKinds, WhiteTextReadsOnTheShopCardsGlow) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    const Uint8 lightCard[3] = {255, 255, 255};
    for (int i = 0; i <= 14; ++i) {
        const std::string name = "pbg" + std::to_string(i) + ".png";
        SCOPED_TRACE(name);
        const content::FrameEntry& e = m.frames.at(name);
        content::Surface s = painted(content::pictureOf(e.name, e.kind, e.color, e.label, e.w, e.h), e.w, e.h);
        // A card 175 x 320 hangs the glow by its top-left corner at (0, 300); the words lie
        // 86-88 px over the card's bottom, from 40 px to 135 px across.
        for (int x : {40, 89, 135})
            for (int cardY : {70, 88, 104})
                EXPECT_GE(whiteContrastOn(s.get(), x, 300 - cardY, lightCard), 4.5) << x << "," << cardY;
    }
}

// Word pictures the shop shows (its title, the bundle banner, the props' names, the owned-now
// caption, the purchase tips) must show their words, not an empty plate.
TEST(PictureKinds, TheShopsWordPicturesShowTheirWords) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    auto check = [](const std::string& name, const std::string& kind, const content::Rgb& color,
                    const std::string& label, int w, int h) {
        SCOPED_TRACE(name);
        const Picture p = content::pictureOf(name, kind, color, label, w, h);
        EXPECT_TRUE(p.kind == Kind::Caption || p.kind == Kind::Button) << content::kindName(p.kind);
        EXPECT_FALSE(p.caption.empty());
    };
    const content::ImageEntry& banner = m.images.at("ui/banner/banner_bg.png");
    check(banner.name, banner.kind, banner.color, banner.label, banner.w, banner.h);
    for (const char* frame :
         {"ui_gonggong_shangdian.png", "ui_gonggong_dangqianyongyou.png", "ui_wenzi_xingyundeshitou.png",
          "ui_wenzi_xijinshi.png", "ui_wenzi_chongci.png", "ui_wenzi_dunpai.png", "ui_wenzi_shizhishalou.png",
          "ui_wenzi_huaxing.png", "ui_wenzi_zhaohuan.png", "ui_gonggong_fuchuang_goumaichengong.png",
          "ui_gonggong_fuchuang_lingquchenggong.png", "ui_gonggong_fuchuang_jinbibuzu.png",
          "ui_gonggong_fuchuang_zuanshibuzu.png"}) {
        const content::FrameEntry& f = m.frames.at(frame);
        check(f.name, f.kind, f.color, f.label, f.w, f.h);
    }
}

// A picture is drawn from its kind, colour, caption and seed: two names with the same of those
// give the same pixels, so no name can show in them, until the debugging option writes it.
TEST(PictureKinds, NoPictureShowsItsNameUnlessAsked) {
    for (int k = 0; k <= static_cast<int>(Kind::Building); ++k) {
        Picture a;
        a.kind = static_cast<Kind>(k);
        a.color = content::Rgb{120, 160, 200};
        a.caption = "OK";
        a.seed = 12345;
        a.name = "ui_gonggong_first_name.png";
        Picture b = a;
        b.name = "another_frame_altogether.png";
        SCOPED_TRACE(content::kindName(a.kind));
        EXPECT_TRUE(samePixels(painted(a, 160, 80).get(), painted(b, 160, 80).get()));
        EXPECT_FALSE(samePixels(painted(a, 160, 80, true).get(), painted(b, 160, 80, true).get()));
    }
}

TEST(PictureKinds, ButtonsAndTextPicturesShowTheirCaptionOthersDoNot) {
    for (Kind kind : {Kind::Button, Kind::Caption, Kind::Frame, Kind::Bar, Kind::Icon}) {
        Picture p;
        p.kind = kind;
        p.color = content::Rgb{76, 175, 80};
        Picture captioned = p;
        captioned.caption = "Guest login";
        const bool shows = !samePixels(painted(p, 200, 72).get(), painted(captioned, 200, 72).get());
        EXPECT_EQ(shows, kind == Kind::Button || kind == Kind::Caption) << content::kindName(kind);
    }
}

// A caption that is the file name again would bring the names back by another road.
TEST(PictureKinds, NoRepositoryCaptionIsItsPicturesName) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    auto check = [](const std::string& name, const std::string& kind, const std::string& label, int w, int h) {
        const Kind drawn = content::pictureOf(name, kind, {}, label, w, h).kind;
        if (label.empty() || (drawn != Kind::Button && drawn != Kind::Caption)) return;
        const std::string leaf = content::leafOf(name);
        EXPECT_NE(label, leaf) << name;
        EXPECT_NE(label, leaf.substr(0, leaf.rfind('.'))) << name;
    };
    for (const auto& [name, f] : m.frames) check(name, f.kind, f.label, f.w, f.h);
    for (const auto& [name, e] : m.images) check(name, e.kind, e.label, e.w, e.h);
}

// A picture drawn as words with no words to draw is an empty pill on the screen: every word
// picture of the repository (its kind from the entry or its name) must carry its words.
TEST(PictureKinds, EveryWordPictureCarriesItsWords) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    auto check = [](const std::string& name, const std::string& kind, const std::string& label, int w, int h) {
        if (content::pictureOf(name, kind, {}, label, w, h).kind == Kind::Caption) {
            EXPECT_FALSE(label.empty()) << name;
        }
    };
    for (const auto& [name, f] : m.frames) check(name, f.kind, f.label, f.w, f.h);
    for (const auto& [name, e] : m.images) check(name, e.kind, e.label, e.w, e.h);
}

// A sentence too long for one line of its box is written on two: a line break in the words
// starts a second line, below the first, not one long line shrunk to fit.
TEST(PictureKinds, ALineBreakInTheWordsStartsASecondLine) {
    Picture p;
    p.kind = Kind::Caption;
    p.color = content::Rgb{120, 160, 200};
    p.caption = "Runs ahead and\ngathers coins";
    content::Surface s = painted(p, 240, 60);
    std::vector<int> bands;  // the rows where a run of inked rows starts
    bool inked = false;
    for (int y = 0; y < s->h; ++y) {
        bool row = false;
        for (int x = 0; x < s->w && !row; ++x) row = alphaAt(s.get(), x, y) > 128;
        if (row && !inked) bands.push_back(y);
        inked = row;
    }
    ASSERT_EQ(bands.size(), 2u);
    EXPECT_GT(bands[1], s->h / 3);
}

// WCAG contrast of two opaque colours.
double contrast(const content::Rgb& a, const content::Rgb& b) {
    auto luminance = [](const content::Rgb& c) {
        auto linear = [](std::uint8_t v) {
            const double x = v / 255.0;
            return x <= 0.03928 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear(c.r) + 0.7152 * linear(c.g) + 0.0722 * linear(c.b);
    };
    const double la = luminance(a), lb = luminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The secret room's prop card writes its effect text in dark brown straight on its panel.
TEST(PictureKinds, DarkTextReadsOnTheSecretRoomsPropCard) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    const content::FrameEntry& e = m.frames.at("ui_gonggong_daojudadiban.png");
    content::Surface s = painted(content::pictureOf(e.name, e.kind, e.color, e.label, e.w, e.h), e.w, e.h);
    SDL_Color px;
    SDL_GetRGBA(pixelAt(s.get(), e.w / 2, e.h / 2), s->format, &px.r, &px.g, &px.b, &px.a);
    EXPECT_EQ(px.a, 255);
    EXPECT_GE(contrast(content::Rgb{px.r, px.g, px.b}, content::Rgb{123, 88, 23}), 4.5);
}

// The hub's top bar centres the player's head (80 px at scale 1.05) at (49, 1) and its name plate
// at (145, 0): the plate's left end must leave the whole of the head's box clear, while the
// plate still lies under the name written from 100 px into it.
TEST(PictureKinds, TheNamePlateLeavesTheHeadBesideItClear) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    const content::FrameEntry& e = m.frames.at("ui_gonggong_zhukuang_1_new.png");
    const content::FrameEntry& head = m.frames.at("ui_gonggong_touxiang_1.png");
    content::Surface s = painted(content::pictureOf(e), e.w, e.h);
    const double half = head.w * 1.05 / 2;
    const double left = 145 - e.w / 2.0, top = e.h / 2.0;  // the plate's corner in the bar's space (y up)
    const int headRight = static_cast<int>(std::ceil(49 + half - left));
    const int headTop = static_cast<int>(std::floor(top - (1 + half))), headBottom = static_cast<int>(std::ceil(top - (1 - half)));
    for (int y = std::max(0, headTop); y < std::min(e.h, headBottom); ++y)
        for (int x = 0; x < headRight; ++x)
            if (alphaAt(s.get(), x, y) != 0) {
                ADD_FAILURE() << "the plate covers the head at " << x << "," << y;
                return;
            }
    for (int x = 100; x < e.w - 10; x += 10) EXPECT_EQ(alphaAt(s.get(), x, e.h / 2), 255) << x;
}

// The home screen's level boards write the rows' pips, buttons and prices in their left part, up
// to 445 px in (720 - 280 + a price of "x45000"), and nothing says what each row is: the board
// carries its rows' captions right of that, in each row (the role board's life row 50 px under
// its top and the skill row 137; the pet board's row 55).
TEST(PictureKinds, TheLevelBoardsNameTheirRows) {
    content::Manifest m = content::loadManifestDir(content_test::repoAssets() / "manifest");
    struct Board {
        const char* name;
        std::vector<int> rows;
    };
    for (const Board& b : {Board{"ui_gonggong_dengjidabankuai_juese.png", {50, 137}},
                           Board{"ui_gonggong_dengjidabankuai.png", {55}}}) {
        SCOPED_TRACE(b.name);
        const content::FrameEntry& e = m.frames.at(b.name);
        Picture bare = content::pictureOf(e);
        ASSERT_EQ(bare.words.size(), b.rows.size());
        bare.words.clear();
        content::Surface with = painted(content::pictureOf(e), e.w, e.h), without = painted(bare, e.w, e.h);
        for (int row : b.rows) {
            int inked = 0, leftmost = e.w;
            for (int y = row - 12; y <= row + 12; ++y)
                for (int x = 0; x < e.w; ++x)
                    if (pixelAt(with.get(), x, y) != pixelAt(without.get(), x, y)) {
                        leftmost = std::min(leftmost, x);
                        ++inked;
                    }
            EXPECT_GT(inked, 200) << "no caption in the row at " << row;
            EXPECT_GE(leftmost, 445) << "a caption under the row's values";
        }
    }
}
