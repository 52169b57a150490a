/*
 * Draws placeholder pictures into SDL surfaces from a name, a colour and a size, with no artwork
 * needed. A Picture is first settled by pictureOf: the kind comes from the declared word or,
 * failing that, from fragments of the file name, and the seed comes from a hash of the name. paint
 * then picks one painter by kind, which colours pixels through a Canvas, mostly by filling shapes
 * given as signed distance functions. After that the hollow is cut, the Canvas is released, and
 * captions, words and the debugging name are blitted on top. That order matters, because the
 * Canvas keeps the surface locked and SDL does not blit to a locked surface.
 */
#include "content_gen/Painter.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace content {

namespace {

// Ties a kind to the word that names it in a manifest.
struct KindWord {
    Kind kind;
    const char* name;
};
// Searched from the front by kindName and parseKind, and listed in this order by kindNames. A kind
// without a row cannot be asked for by word, and kindName reports it as "plate".
const KindWord kKinds[] = {
    {Kind::Plate, "plate"},   {Kind::Backdrop, "backdrop"}, {Kind::Cloud, "cloud"},   {Kind::Hill, "hill"},
    {Kind::Tree, "tree"},     {Kind::Ground, "ground"},     {Kind::Wall, "wall"},     {Kind::Water, "water"},
    {Kind::Button, "button"}, {Kind::Caption, "caption"},   {Kind::Frame, "frame"},   {Kind::Bar, "bar"},
    {Kind::Coin, "coin"},     {Kind::Diamond, "diamond"},   {Kind::Heart, "heart"},   {Kind::Star, "star"},
    {Kind::Glow, "glow"},     {Kind::Shadow, "shadow"},     {Kind::Effect, "effect"}, {Kind::Icon, "icon"},
    {Kind::Figure, "figure"}, {Kind::Face, "face"},     {Kind::Body, "body"},     {Kind::Beast, "beast"},
    {Kind::Building, "building"}, {Kind::Bubble, "bubble"}, {Kind::Border, "border"},
    {Kind::Backlight, "backlight"},
};

// ---- colours and pixels ----

struct Rgba {
    // Channels stay doubles until a pixel is stored, so a colour worked out in several steps is
    // not rounded at each one. Alpha uses the 0-255 scale too, not 0-1.
    double r = 0, g = 0, b = 0, a = 0;  // 0-255
};

// Opaque unless an alpha on the 0-255 scale is given.
Rgba rgba(const Rgb& c, double a = 255) { return {double(c.r), double(c.g), double(c.b), a}; }

// Moves each channel from `a` (t = 0) to `b` (t = 1): 100 towards 200 at 0.25 gives 125. A `t`
// outside that range extrapolates, and the clamp keeps the result within a byte.
Rgb mix(const Rgb& a, const Rgb& b, double t) {
    auto m = [t](std::uint8_t x, std::uint8_t y) {
        // The limits are written as long because std::lround returns long and std::clamp needs all
        // its arguments to be of one type.
        return static_cast<std::uint8_t>(std::clamp(std::lround(x + (y - x) * t), 0L, 255L));
    };
    return {m(a.r, b.r), m(a.g, b.g), m(a.b, b.b)};
}
// The share applies to the distance left to white, so a channel of 100 at 0.2 becomes 131, while
// 255 stays put. darker does the same towards black: 100 at 0.45 becomes 55.
Rgb lighter(const Rgb& c, double t) { return mix(c, Rgb{255, 255, 255}, t); }
Rgb darker(const Rgb& c, double t) { return mix(c, Rgb{0, 0, 0}, t); }
// The weights add up to 1, so the result stays on the 0-255 scale of the channels. Green counts
// most, as it does to the eye.
double luminance(const Rgb& c) { return 0.299 * c.r + 0.587 * c.g + 0.114 * c.b; }

// A small deterministic noise source: the same name gives the same texture everywhere.
double noise(std::uint32_t seed, int x, int y) {
    // The coordinates are made unsigned before multiplying, so large products wrap in a defined
    // way instead of overflowing a signed int.
    std::uint32_t h = seed ^ (static_cast<std::uint32_t>(x) * 374761393u) ^ (static_cast<std::uint32_t>(y) * 668265263u);
    h = (h ^ (h >> 13)) * 1274126177u;
    // Keeps the low 16 bits and scales them to 0-1, both ends included.
    return ((h ^ (h >> 16)) & 0xffff) / 65535.0;
}

// Pixel access to a surface it does not own. The surface is locked from construction to
// destruction and must outlive the Canvas; pass it by reference, since each destructor unlocks.
// The arithmetic takes four bytes per pixel in r, g, b, a order.
class Canvas {
public:
    explicit Canvas(SDL_Surface* s) : s_(s) { SDL_LockSurface(s_); }
    ~Canvas() { SDL_UnlockSurface(s_); }
    int w() const { return s_->w; }
    int h() const { return s_->h; }

    // Straight-alpha "over" of a colour with coverage `k` (0-1).
    void blend(int x, int y, const Rgba& c, double k = 1.0) {
        // Pixels outside the surface are skipped here, so callers may blend past the edges. set
        // makes no such check.
        if (x < 0 || y < 0 || x >= s_->w || y >= s_->h) return;
        // Coverage and the colour's own alpha multiply: alpha 150 at half coverage acts as 75.
        const double sa = std::clamp(c.a * k, 0.0, 255.0) / 255.0;
        // Besides saving work, this keeps `out` above zero, which the division below relies on.
        if (sa <= 0) return;
        Uint8* p = static_cast<Uint8*>(s_->pixels) + y * s_->pitch + x * 4;  // RGBA32 is r, g, b, a in memory
        const double da = p[3] / 255.0;
        // Alpha left after laying the colour over what is there. Half over half gives 0.5 + 0.5 *
        // 0.5 = 0.75, and the new colour then weighs 0.5 / 0.75, two thirds of the mix.
        const double out = sa + da * (1 - sa);
        const double src[3] = {c.r, c.g, c.b};
        // Each colour is weighted by its alpha and the sum divided by the resulting alpha, because
        // the surface stores colours not multiplied by alpha. Leaving out the division would
        // darken every soft edge.
        for (int i = 0; i < 3; ++i) p[i] = static_cast<Uint8>(std::lround((src[i] * sa + p[i] * da * (1 - sa)) / out));
        p[3] = static_cast<Uint8>(std::lround(out * 255));
    }
    // Scales the alpha by `keep(x, y)` (0-1) and mixes the colour towards `c` by `tint(x, y)`.
    void cut(const std::function<double(int, int)>& keep, const std::function<double(int, int)>& tint, const Rgb& c) {
        // Both callbacks get whole pixel coordinates, not pixel centres, so they must add the half
        // pixel themselves. Their results are clamped, so they may return plain distances.
        for (int y = 0; y < s_->h; ++y)
            for (int x = 0; x < s_->w; ++x) {
                Uint8* p = static_cast<Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
                // An empty pixel has nothing to remove, and its colour does not show.
                if (p[3] == 0) continue;
                const double t = std::clamp(tint(x, y), 0.0, 1.0);
                const Uint8 to[3] = {c.r, c.g, c.b};
                for (int i = 0; i < 3; ++i) p[i] = static_cast<Uint8>(std::lround(p[i] + (to[i] - p[i]) * t));
                // Multiplying means a cut can lower the alpha but never raise it.
                p[3] = static_cast<Uint8>(std::lround(p[3] * std::clamp(keep(x, y), 0.0, 1.0)));
            }
    }
    // Replaces the pixel, alpha included, instead of blending. The caller must keep the
    // coordinates inside the surface and the channels within 0-255; fractions are dropped, not
    // rounded.
    void set(int x, int y, const Rgba& c) {
        Uint8* p = static_cast<Uint8*>(s_->pixels) + y * s_->pitch + x * 4;
        p[0] = static_cast<Uint8>(c.r), p[1] = static_cast<Uint8>(c.g), p[2] = static_cast<Uint8>(c.b);
        p[3] = static_cast<Uint8>(c.a);
    }

    // Fills where the signed distance `d(x, y)` (negative inside, in pixels) says, antialiased,
    // with the colour `paint(x, y)` gives.
    void fill(const std::function<double(double, double)>& d, const std::function<Rgba(int, int)>& paint) {
        // Visits the whole picture for any shape, however small, so shapes need no bounds of their
        // own. `paint` is asked only for pixels the shape touches.
        for (int y = 0; y < s_->h; ++y)
            for (int x = 0; x < s_->w; ++x) {
                // Measures from the pixel's centre and turns the distance into coverage: -0.5 or
                // less is full, 0 on the outline is half, 0.5 or more is none. Distances must
                // therefore be in pixels, or edges turn out too hard or too soft.
                const double k = std::clamp(0.5 - d(x + 0.5, y + 0.5), 0.0, 1.0);
                if (k > 0) blend(x, y, paint(x, y), k);
            }
    }
    void fill(const std::function<double(double, double)>& d, const Rgba& c) {
        // Capturing by reference is fine because the other fill calls the lambda only before it
        // returns.
        fill(d, [&c](int, int) { return c; });
    }

private:
    SDL_Surface* s_;
};

// ---- shapes as signed distances ----

double roundedBox(double x, double y, double x0, double y0, double x1, double y1, double r) {
    const double cx = (x0 + x1) / 2, cy = (y0 + y1) / 2;
    // The box is shrunk by the corner radius, and the last line takes the radius off the distance
    // again, which rounds the corners. For a box from 0 to 10 with r = 2, the point (12, 5) gives
    // hx = 3, qx = 4, qy = -3 and so 4 + 0 - 2 = 2, its distance from the right side.
    const double hx = (x1 - x0) / 2 - r, hy = (y1 - y0) / 2 - r;
    const double qx = std::fabs(x - cx) - hx, qy = std::fabs(y - cy) - hy;
    // The hypot term counts outside the shrunken box and the min term inside it; one of the two is
    // always zero.
    return std::hypot(std::max(qx, 0.0), std::max(qy, 0.0)) + std::min(std::max(qx, qy), 0.0) - r;
}
double circle(double x, double y, double cx, double cy, double r) { return std::hypot(x - cx, y - cy) - r; }
// Distance to a closed polygon's outline, negative inside (even-odd rule).
double polygon(double x, double y, const std::vector<std::pair<double, double>>& pts) {
    // Far larger than any picture, so the first edge replaces it. An empty list never enters the
    // loop and reads as far outside.
    double best = 1e9;
    bool inside = false;
    // `j` trails `i` by one and starts at the last point, which closes the outline without
    // repeating the first point in the list.
    for (size_t i = 0, j = pts.size() - 1; i < pts.size(); j = i++) {
        const double ax = pts[j].first, ay = pts[j].second, bx = pts[i].first, by = pts[i].second;
        const double ex = bx - ax, ey = by - ay, wx = x - ax, wy = y - ay;
        // The nearest place on the edge, as a fraction of its length. The lower limit on the
        // divisor keeps two equal neighbouring points from dividing by zero.
        const double t = std::clamp((wx * ex + wy * ey) / std::max(1e-9, ex * ex + ey * ey), 0.0, 1.0);
        best = std::min(best, std::hypot(wx - ex * t, wy - ey * t));
        // Counts the edges crossed to the right of the point; an odd count means inside. The first
        // test must come first: it fails for level edges, for which by - ay would be zero. Its
        // strict comparison on both ends also makes a shared corner count once.
        if (((ay > y) != (by > y)) && (x < ax + (bx - ax) * (y - ay) / (by - ay))) inside = !inside;
    }
    return inside ? -best : best;
}
std::vector<std::pair<double, double>> starPoints(double cx, double cy, double r, double inner) {
    std::vector<std::pair<double, double>> p;
    for (int i = 0; i < 10; ++i) {
        // Angles start at straight up, since y grows downwards, and step by 36 degrees. Even
        // corners lie at `r`, odd ones at `r * inner`.
        const double a = -M_PI / 2 + i * M_PI / 5, rr = i % 2 ? r * inner : r;
        p.emplace_back(cx + rr * std::cos(a), cy + rr * std::sin(a));
    }
    return p;
}
// The smallest of several distances is their union, which is how the painters join shapes. The
// heart reaches 1.05 r to either side, 0.8 r above its centre and 0.95 r below it, so it is not
// quite centred on the point given.
double heart(double x, double y, double cx, double cy, double r) {
    // Two discs over a downward triangle.
    const double d1 = circle(x, y, cx - r * 0.5, cy - r * 0.25, r * 0.55);
    const double d2 = circle(x, y, cx + r * 0.5, cy - r * 0.25, r * 0.55);
    const double d3 = polygon(x, y, {{cx - r * 1.02, cy - r * 0.1}, {cx + r * 1.02, cy - r * 0.1}, {cx, cy + r * 0.95}});
    return std::min({d1, d2, d3});
}

// ---- text ----

// The lines of `lines` stacked and centred, in one colour.
Surface renderLines(FontCache& fonts, int size, const std::vector<std::string>& lines, const Rgb& color) {
    // One line needs no block to stack in, so the rendered surface goes straight back, null
    // included.
    if (lines.size() == 1) return renderLine(fonts, size, lines.front(), color);
    std::vector<Surface> rendered;
    int w = 0, h = 0;
    for (const std::string& l : lines) {
        Surface t = renderLine(fonts, size, l, color);
        // A line that yields no surface is left out and takes up no height.
        if (!t) continue;
        w = std::max(w, t->w);
        h += t->h;
        rendered.push_back(std::move(t));
    }
    if (rendered.empty()) return nullptr;
    Surface block = makeSurface(w, h);
    int y = 0;
    for (Surface& t : rendered) {
        // Copies the letters with their alpha unchanged. Blending here would already mix their
        // soft edges with the block, and the caller blends the block once more.
        SDL_SetSurfaceBlendMode(t.get(), SDL_BLENDMODE_NONE);
        SDL_Rect at{(w - t->w) / 2, y, t->w, t->h};
        SDL_BlitSurface(t.get(), nullptr, block.get(), &at);
        y += t->h;
    }
    return block;
}

// Draws `text` as large as fits the box (x, y, w, h), centred, in `ink` with an outline. A line
// break in the text starts a new line, for a sentence in a box too narrow for it.
void drawText(SDL_Surface* s, FontCache& fonts, const std::string& text, int x, int y, int w, int h, const Rgb& ink,
              const Rgb& outline, int maxSize) {
    // Boxes this small leave no room once the four pixels for margin and outline are taken off.
    if (text.empty() || w < 4 || h < 4) return;
    // Starts with one empty line so that back() is valid before any break is met.
    std::vector<std::string> lines(1);
    for (char c : text) {
        if (c == '\n') lines.emplace_back();
        else lines.back() += c;
    }
    auto widest = [&](int size) {
        int most = 0;
        for (const std::string& l : lines) most = std::max(most, lineWidth(fonts, size, l));
        return most;
    };
    // Starts from 62% of the height each line gets and shrinks until the widest line fits. Two
    // lines in a box 60 high start at 60 * 0.62 / 2 = 18. `maxSize` must be at least 8, as
    // std::clamp needs its limits in order.
    int size = std::clamp(static_cast<int>(h * 0.62 / static_cast<double>(lines.size())), 8, maxSize);
    while (size > 8 && widest(size) > w - 4) --size;
    Surface line = renderLines(fonts, size, lines, ink);
    if (!line) return;
    // Rendered at the same size from the same lines as the ink, so both share the place and scale
    // worked out from `line`.
    Surface edge = renderLines(fonts, size, lines, outline);
    // Text still too wide at size 8 is squeezed: 120 pixels in a box 64 wide gives 60 / 120 = 0.5.
    // The cap at 1 means short text is never enlarged. Only the width decides the scale.
    const double k = std::min(1.0, double(w - 4) / std::max(1, line->w));
    const int dw = std::max(1, static_cast<int>(line->w * k)), dh = std::max(1, static_cast<int>(line->h * k));
    const int ox = x + (w - dw) / 2, oy = y + (h - dh) / 2;
    auto put = [&](SDL_Surface* src, int dx, int dy) {
        SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_BLEND);
        // Built anew for each call, because SDL writes the clipped rectangle back into the one it
        // is given.
        SDL_Rect at{ox + dx, oy + dy, dw, dh};
        if (k < 1.0) SDL_BlitScaled(src, nullptr, s, &at);
        else SDL_BlitSurface(src, nullptr, s, &at);
    };
    // The outline is the same text laid down eight times, shifted by a pixel in every direction.
    // The ink must follow, or the copies would cover it.
    if (edge)
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                if (dx || dy) put(edge.get(), dx, dy);
    put(line.get(), 0, 0);
}

// The debugging look: the name in a small font, wrapped and shrunk to fit, over the picture.
void drawName(SDL_Surface* s, FontCache& fonts, const std::string& name) {
    const int w = s->w, h = s->h;
    if (w < 6 || h < 6) return;
    // A quarter of the height, within 9 to 18: a picture 40 high gets size 10.
    const int size = std::clamp(h / 4, 9, 18);
    std::vector<std::string> lines;
    std::string cur, word;
    // Adds the finished word to the current line, starting a new line first if the two together
    // would be too wide. A line is broken only when it already holds something, so a single
    // overlong word gets a line to itself and no blank line appears.
    auto flush = [&] {
        if (!cur.empty() && lineWidth(fonts, size, cur + word) > w - 4) {
            lines.push_back(cur);
            cur.clear();
        }
        cur += word;
        word.clear();
    };
    for (char c : name) {
        word += c;
        // The separator stays with the word it ends: "btn_ok.png" splits into "btn_", "ok." and
        // "png".
        if (c == '_' || c == '-' || c == '.' || c == '/' || c == ' ') flush();
    }
    // The last word has no separator after it, so it is added here, and the line it leaves open is
    // stored next.
    flush();
    if (!cur.empty()) lines.push_back(cur);
    std::vector<Surface> rendered;
    int blockW = 0, blockH = 0;
    for (const auto& l : lines) {
        if (Surface t = renderLine(fonts, size, l, Rgb{250, 250, 250})) {
            blockW = std::max(blockW, t->w);
            blockH += t->h;
            rendered.push_back(std::move(t));
        }
    }
    if (rendered.empty()) return;
    // One pixel of margin on each side; the rows below start at 1 for the same reason.
    Surface block = makeSurface(blockW + 2, blockH + 2);
    SDL_FillRect(block.get(), nullptr, SDL_MapRGBA(block->format, 0, 0, 0, 150));
    int y = 1;
    for (auto& r : rendered) {
        // Blending, not copying, so the dark panel stays visible between and behind the letters.
        SDL_SetSurfaceBlendMode(r.get(), SDL_BLENDMODE_BLEND);
        SDL_Rect at{1 + (blockW - r->w) / 2, y, r->w, r->h};
        SDL_BlitSurface(r.get(), nullptr, block.get(), &at);
        y += r->h;
    }
    // Unlike drawText this fits both directions. A block of 100 by 40 on a picture of 50 by 30
    // gives the smaller of 0.5 and 0.75, so it becomes 50 by 20.
    const double k = std::min({1.0, double(w) / block->w, double(h) / block->h});
    SDL_SetSurfaceBlendMode(block.get(), SDL_BLENDMODE_BLEND);
    const int dw = std::max(1, static_cast<int>(block->w * k)), dh = std::max(1, static_cast<int>(block->h * k));
    SDL_Rect dst{(w - dw) / 2, (h - dh) / 2, dw, dh};
    if (k < 1.0) SDL_BlitScaled(block.get(), nullptr, s, &dst);
    else SDL_BlitSurface(block.get(), nullptr, s, &dst);
}

// ---- the kinds ----

using Shape = std::function<double(double, double)>;

// A rounded box filling the picture, with a rim `rim` pixels wide.
void rimmedBox(Canvas& c, const Rgb& fill, double radius, double rim, const std::function<Rgba(int, int)>& inner) {
    const double W = c.w(), H = c.h();
    // The rim is what remains of this dark box once the inner one is laid over it, so the order of
    // the two fills matters. Taking the rim off the radius keeps it equally wide around the
    // corners.
    c.fill([&](double x, double y) { return roundedBox(x, y, 0, 0, W, H, radius); }, rgba(darker(fill, 0.45)));
    c.fill([&](double x, double y) { return roundedBox(x, y, rim, rim, W - rim, H - rim, std::max(0.0, radius - rim)); },
           inner);
}

// The corner radius is at most a quarter of either side, so a 20 by 20 plate gets 5. Below 8
// pixels the rim is dropped, as it would leave little of the colour.
void paintPlate(Canvas& c, const Picture& p) {
    const double r = std::min({10.0, c.w() / 4.0, c.h() / 4.0});
    const double rim = (c.w() >= 8 && c.h() >= 8) ? 2 : 0;
    const Rgb top = lighter(p.color, 0.15), bottom = darker(p.color, 0.08);
    rimmedBox(c, p.color, p.square ? 0 : r, rim, [&](int, int y) { return rgba(mix(top, bottom, double(y) / c.h())); });
}

// Sets every pixel opaque, corners included, so nothing placed underneath can show. Dividing by
// the height less one brings the last row to exactly `bottom`; the max covers a picture one row
// high.
void paintBackdrop(Canvas& c, const Picture& p) {
    const Rgb top = lighter(p.color, 0.35), bottom = darker(p.color, 0.05);
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x) c.set(x, y, rgba(mix(top, bottom, double(y) / std::max(1, c.h() - 1))));
}

void paintWater(Canvas& c, const Picture& p) {
    const std::uint32_t seed = p.seed;
    const Rgb top = lighter(p.color, 0.25), bottom = darker(p.color, 0.2);
    // Between 0 and 6.27, about one full turn of the sine, so pictures with different names seldom
    // have their ripples in the same place.
    const double phase = (seed % 628) / 100.0;
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x) {
            Rgb col = mix(top, bottom, double(y) / std::max(1, c.h() - 1));
            // Thin light ripples every few rows.
            const double wave = std::sin(x * 0.045 + phase + y * 0.9) * 0.5 + 0.5;
            // Light falls on the first two of every 14 rows, and there only where the wave is
            // high. That breaks each row into dashes that repeat about every 140 pixels and cover
            // a little under half of it.
            if (y % 14 < 2 && wave > 0.55) col = lighter(col, 0.35);
            c.set(x, y, rgba(col));
        }
}

void paintCloud(Canvas& c, const Picture& p) {
    const std::uint32_t seed = p.seed;
    const double W = c.w(), H = c.h();
    // Four to six discs, depending on the name.
    const int puffs = 4 + seed % 3;
    std::vector<std::array<double, 3>> discs;
    for (int i = 0; i < puffs; ++i) {
        // The middles of equal slices: five puffs sit at 0.1, 0.3, 0.5, 0.7 and 0.9.
        const double t = (i + 0.5) / puffs;
        // Discs shrink towards the ends: at t = 0.1 the last factor is 1 - 0.4 * 0.8 = 0.68. The
        // radius stays below or at 0.4 H.
        const double r = H * (0.26 + 0.14 * noise(seed, i, 1)) * (1.0 - std::fabs(t - 0.5) * 0.8);
        // Larger discs also sit higher. With r at most 0.4 H they reach from 0.08 H down to 0.88
        // H, so the tops are not cut off and the flat base at 0.9 H remains the lowest edge.
        discs.push_back({W * (0.12 + 0.76 * t), H * 0.62 - r * 0.35, r});
    }
    const Shape shape = [&](double x, double y) {
        double d = roundedBox(x, y, W * 0.08, H * 0.5, W * 0.92, H * 0.9, H * 0.2);
        for (const auto& k : discs) d = std::min(d, circle(x, y, k[0], k[1], k[2]));
        return d;
    };
    const Rgb white = lighter(p.color, 0.85), shade = lighter(p.color, 0.55);
    c.fill(shape, [&](int, int y) { return rgba(mix(white, shade, std::clamp((y - H * 0.45) / (H * 0.45), 0.0, 1.0)), 235); });
}

void paintHill(Canvas& c, const Picture& p) {
    const std::uint32_t seed = p.seed;
    const double W = c.w(), H = c.h();
    // Takes the two wave counts and the phase from different bits of the seed, so that they vary
    // separately. The counts run from 1 to 3 and from 2 to 4.
    const double a = 1 + seed % 3, b = 2 + (seed >> 3) % 3, ph = (seed >> 6) % 628 / 100.0;
    auto ridge = [&](double x) {
        // The waves add at most 0.19 H either way, so the ridge stays between 0.11 H and 0.49 H
        // from the top.
        return H * (0.3 + 0.12 * std::sin(x / W * M_PI * a + ph) + 0.07 * std::sin(x / W * M_PI * 2 * b + ph * 2));
    };
    const Rgb top = lighter(p.color, 0.12), bottom = darker(p.color, 0.25);
    c.fill([&](double x, double y) { return ridge(x) - y; },
           [&](int x, int y) {
               Rgb col = mix(top, bottom, double(y) / H);
               // Dividing the coordinates by 6 gives one noise value to a block of 6 by 6 pixels,
               // and roughly one block in ten is darkened.
               if (noise(seed, x / 6, y / 6) > 0.9) col = darker(col, 0.12);
               return rgba(col);
           });
}

void paintTree(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h();
    // The trunk's colour is fixed; the picture's colour goes to the leaves alone.
    const Rgb trunk{110, 78, 46};
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.43, H * 0.5, W * 0.57, H, 3); }, rgba(trunk));
    const Rgb leaf = p.color;
    // Radii follow the shorter side, which keeps the discs round in a stretched picture, while
    // their centres follow both sides. Filled after the trunk, so the leaves hang over it.
    const Shape crown = [&](double x, double y) {
        return std::min({circle(x, y, W * 0.5, H * 0.3, std::min(W, H) * 0.28),
                         circle(x, y, W * 0.32, H * 0.45, std::min(W, H) * 0.22),
                         circle(x, y, W * 0.68, H * 0.45, std::min(W, H) * 0.22)});
    };
    c.fill(crown, [&](int, int y) { return rgba(mix(lighter(leaf, 0.15), darker(leaf, 0.2), y / H)); });
}

void paintGround(Canvas& c, const Picture& p) {
    const std::uint32_t seed = p.seed;
    // The lighter top layer takes a seventh of the height, at least 2 rows. In a picture 70 high
    // that is rows 0 to 9, with the dark seam on rows 10 and 11.
    const int band = std::max(2, c.h() / 7);
    const Rgb soil = p.color, top = lighter(p.color, 0.3), deep = darker(p.color, 0.25);
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x) {
            Rgb col = y < band ? top : mix(soil, deep, double(y - band) / std::max(1, c.h() - band));
            if (y >= band && noise(seed, x / 3, y / 3) > 0.86) col = darker(col, 0.18);
            // Another seed and cell size give light specks that do not follow the pattern of the
            // dark ones.
            if (y >= band && noise(seed + 7, x / 4, y / 4) > 0.95) col = lighter(col, 0.15);
            // Comes after the specks so that the seam runs unbroken across them.
            if (y == band || y == band + 1) col = darker(top, 0.2);
            c.set(x, y, rgba(col));
        }
}

void paintWall(Canvas& c, const Picture& p) {
    // A brick is a quarter of the width, kept between 8 and 48, and half as high as it is wide: a
    // picture 100 wide gets bricks of 25 by 12, mortar included.
    const int bw = std::max(8, std::min(48, c.w() / 4)), bh = std::max(6, bw / 2);
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x) {
            // Odd rows move by half a brick, so the upright joints do not line up from row to row.
            const int row = y / bh, shift = row % 2 ? bw / 2 : 0;
            const bool mortar = y % bh < 2 || (x + shift) % bw < 2;
            // The noise is looked up by brick, not by pixel, giving each brick one shade. The same
            // shift is used as for the mortar, so shades change exactly at the joints.
            const Rgb brick = mix(p.color, darker(p.color, 0.2), noise(p.seed, (x + shift) / bw, row));
            c.set(x, y, rgba(mortar ? darker(p.color, 0.45) : brick));
        }
}

// Dark letters on bright colours, white on the rest. For (250, 200, 50) the luminance is about
// 198, so the ink is dark.
Rgb captionInk(const Rgb& color) { return luminance(color) > 150 ? Rgb{40, 30, 20} : Rgb{255, 255, 255}; }

// Paints the button without its words. paintButtonCaption adds them after the gloss, which would
// otherwise veil them.
void paintButton(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h();
    const double r = std::min(W, H) * 0.3, rim = std::max(2.0, std::min(W, H) / 24);
    c.fill([&](double x, double y) { return roundedBox(x, y, 0, 0, W, H, r); }, rgba(darker(p.color, 0.45)));
    const Rgb top = lighter(p.color, 0.3), bottom = darker(p.color, 0.1);
    c.fill([&](double x, double y) { return roundedBox(x, y, rim, rim, W - rim, H - rim, r - rim); },
           [&](int, int y) { return rgba(mix(top, bottom, y / H)); });
    // The gloss on the upper half.
    c.fill([&](double x, double y) { return roundedBox(x, y, rim * 2.5, rim * 1.5, W - rim * 2.5, H * 0.45, r * 0.6); },
           rgba(Rgb{255, 255, 255}, 55));
}

// Takes the surface and not a Canvas, because text is blitted and needs the surface unlocked.
void paintButtonCaption(SDL_Surface* s, const Picture& p, FontCache& fonts) {
    // A button of 120 by 48 gets an inset of 8, which leaves the text a box of 104 by 40 at (8,
    // 4).
    const int inset = std::max(4, std::min(s->w, s->h) / 6);
    drawText(s, fonts, p.caption, inset, inset / 2, s->w - 2 * inset, s->h - inset, captionInk(p.color),
             darker(p.color, 0.6), 40);
}

void paintCaptionBack(Canvas& c, const Picture& p) {
    // An uncaptioned text picture is a faint pill, so it still shows where it is.
    const double W = c.w(), H = c.h();
    c.fill([&](double x, double y) { return roundedBox(x, y, 0, 0, W, H, H / 2); }, rgba(darker(p.color, 0.3), 90));
}

void paintFrame(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h();
    // The corners and the rim stay inside the outer thirds, where nine-slice stretching keeps them.
    const double third = std::min(W, H) / 3;
    // Both stay well inside the third: for 30 by 30 the third is 10, the radius 8 and the rim 3.
    const double r = std::min(12.0, third * 0.8), rim = std::clamp(std::round(third / 4), 1.0, 4.0);
    const double alpha = p.seeThrough ? 150 : 255;
    c.fill([&](double x, double y) { return roundedBox(x, y, 0, 0, W, H, r); }, rgba(darker(p.color, 0.5), alpha));
    c.fill([&](double x, double y) { return roundedBox(x, y, rim, rim, W - rim, H - rim, std::max(0.0, r - rim)); },
           rgba(lighter(p.color, 0.35), alpha));
    // The centre begins half a rim, or at least a pixel, inside the light line. It is written with
    // set, not blended: a see-through frame then has alpha 150 there, where a third layer over the
    // other two would have built up to something denser.
    const double in = rim + std::max(1.0, rim / 2);
    // The centre is one flat colour: stretched, it shows nothing but colour.
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x)
            if (roundedBox(x + 0.5, y + 0.5, in, in, W - in, H - in, std::max(0.0, r - in)) <= -0.5)
                c.set(x, y, rgba(p.color, alpha));
}

void paintBorder(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h();
    // A fortieth of the shorter side, from 2 to 16 pixels: 10 for a picture of 400 by 400.
    const double band = std::clamp(std::round(std::min(W, H) / 40), 2.0, 16.0), r = std::min(12.0, band * 1.5);
    // A ring: inside the outer box and outside the inner one, so whatever lies under the centre shows.
    auto ring = [&](double in, double out) {
        // The larger of one distance and the negative of another is the first shape minus the
        // second. The captures are copies because `in` and `out` are gone by the time fill calls
        // the returned function.
        return [=](double x, double y) {
            return std::max(roundedBox(x, y, out, out, W - out, H - out, std::max(0.0, r - out)),
                            -roundedBox(x, y, in, in, W - in, H - in, std::max(0.0, r - in)));
        };
    };
    c.fill(ring(band, 0), rgba(darker(p.color, 0.5)));
    const double line = std::max(1.0, band / 4);
    // The light line is inset from both edges of the band, leaving dark on either side. With a
    // band of 10 it runs from 2.5 to 7.5 pixels.
    c.fill(ring(band - line, line), rgba(lighter(p.color, 0.35)));
}

void paintBar(Canvas& c, const Picture& p) {
    // A radius of half the shorter side makes the ends full half circles.
    const double W = c.w(), H = c.h(), r = std::min(W, H) / 2;
    const double rim = std::min(W, H) >= 10 ? 2 : 0;
    c.fill([&](double x, double y) { return roundedBox(x, y, 0, 0, W, H, r); }, rgba(darker(p.color, 0.45)));
    const Rgb top = lighter(p.color, 0.35), bottom = darker(p.color, 0.05);
    c.fill([&](double x, double y) { return roundedBox(x, y, rim, rim, W - rim, H - rim, std::max(0.0, r - rim)); },
           [&](int, int y) { return rgba(mix(top, bottom, y / H)); });
}

// Uses fixed golds and ignores the picture's colour, so coins look alike under any name. The half
// pixel off R keeps the soft outer edge inside the picture.
void paintCoin(Canvas& c, const Picture&) {
    const double W = c.w(), H = c.h(), cx = W / 2, cy = H / 2, R = std::min(W, H) / 2 - 0.5;
    const Rgb rim{196, 128, 20}, gold{250, 200, 50}, light{255, 236, 140};
    c.fill([&](double x, double y) { return circle(x, y, cx, cy, R); }, rgba(rim));
    // The lightest point lies up and to the left of the centre, as if lit from there.
    c.fill([&](double x, double y) { return circle(x, y, cx, cy, R * 0.86); },
           [&](int x, int y) { return rgba(mix(light, gold, std::clamp(std::hypot(x - cx * 0.8, y - cy * 0.7) / R, 0.0, 1.0))); });
    // An inner ring and a mark in the middle.
    c.fill([&](double x, double y) { return std::fabs(circle(x, y, cx, cy, R * 0.62)) - std::max(0.6, R * 0.05); },
           rgba(rim, 200));
    c.fill([&](double x, double y) { return roundedBox(x, y, cx - R * 0.12, cy - R * 0.35, cx + R * 0.12, cy + R * 0.35, R * 0.08); },
           rgba(rim, 220));
}

void paintDiamond(Canvas& c, const Picture&) {
    const double W = c.w(), H = c.h();
    const std::vector<std::pair<double, double>> gem = {
        {W * 0.25, H * 0.12}, {W * 0.75, H * 0.12}, {W * 0.96, H * 0.38}, {W * 0.5, H * 0.95}, {W * 0.04, H * 0.38}};
    c.fill([&](double x, double y) { return polygon(x, y, gem); },
           [&](int x, int y) { return rgba(mix(Rgb{200, 250, 255}, Rgb{40, 150, 230}, std::clamp((x + y) / (W + H), 0.0, 1.0))); });
    // The upper facets: the gem's corners without its lowest one, whitened by a thin layer over
    // the finished gem. It must repeat the coordinates above to line up with them.
    c.fill([&](double x, double y) { return polygon(x, y, {{W * 0.25, H * 0.12}, {W * 0.75, H * 0.12}, {W * 0.96, H * 0.38}, {W * 0.04, H * 0.38}}); },
           rgba(Rgb{255, 255, 255}, 80));
}

void paintHeart(Canvas& c, const Picture&) {
    const double W = c.w(), H = c.h(), r = std::min(W, H) / 2;
    // heart reaches 1.05 times its radius sideways, and 0.95 * 1.05 is just under 1, so the
    // outline still fits.
    c.fill([&](double x, double y) { return heart(x, y, W / 2, H / 2, r * 0.95); }, rgba(Rgb{150, 20, 40}));
    c.fill([&](double x, double y) { return heart(x, y, W / 2, H / 2, r * 0.78); },
           [&](int, int y) { return rgba(mix(Rgb{255, 110, 120}, Rgb{220, 30, 50}, y / H)); });
}

void paintStar(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h(), r = std::min(W, H) / 2;
    // Keeps a colour with enough red and green and turns others yellow: (200, 120, 0) adds up to
    // 320 and stays, (60, 90, 255) gives 150 and does not.
    const Rgb fill = p.color.r + p.color.g > 300 ? p.color : Rgb{255, 210, 50};
    // The centre is lowered a little because a star's bottom points reach only about 0.81 of the
    // radius down, while the top one uses all of it.
    c.fill([&](double x, double y) { return polygon(x, y, starPoints(W / 2, H / 2 + r * 0.06, r * 0.98, 0.45)); },
           rgba(darker(fill, 0.35)));
    c.fill([&](double x, double y) { return polygon(x, y, starPoints(W / 2, H / 2 + r * 0.06, r * 0.8, 0.45)); }, rgba(fill));
}

// `strength` is the alpha at the centre, on the 0-255 scale. Glow and Effect pictures differ only
// in this number.
void paintGlow(Canvas& c, const Picture& p, double strength) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0;
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x) {
            // Each axis is divided by its own half side, so the glow is an ellipse reaching all
            // four edges.
            const double d = std::hypot((x + 0.5 - cx) / cx, (y + 0.5 - cy) / cy);
            // Squaring makes the light fade fast: halfway out a strength of 210 is down to about
            // 52. Corners beyond the ellipse are left untouched.
            if (d < 1) c.blend(x, y, rgba(lighter(p.color, 0.3), strength * (1 - d) * (1 - d)));
        }
}

// White words and prices lie on it, so it stays deep all over; only its edges fade, as a card
// lays it over its rim or a little past its top.
void paintBacklight(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h();
    const double fade = std::max(1.0, std::min(W, H) * 0.2);
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x) {
            // Pixels to the nearest edge, as a share of the fade width. In a picture of 100 by 50
            // the fade is 10, so a pixel at x = 4 halfway down gets 0.45 and an alpha of 110.
            const double edge = std::min({x + 0.5, W - x - 0.5, y + 0.5, H - y - 0.5}) / fade;
            // Only the colour depends on this: slightly lighter around a point above the middle,
            // the plain colour from a distance of 1 outwards.
            const double d = std::hypot((x + 0.5 - W / 2) / (W / 2), (y + 0.5 - H * 0.4) / (H * 0.6));
            const Rgb col = mix(lighter(p.color, 0.2), p.color, std::min(1.0, d));
            c.set(x, y, rgba(col, 245 * std::clamp(edge, 0.0, 1.0)));
        }
}

void paintBubble(Canvas& c, const Picture& p) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0, r = std::min(c.w(), c.h()) / 2.0 - 0.5;
    const double rim = std::max(1.0, r * 0.14);
    // A faint inside, then a ring, then a highlight. The ring is all that lies within half a rim
    // of the circle at r - rim / 2, so for r = 50 it covers 43 to 50, starting where the inside
    // ends.
    c.fill([&](double x, double y) { return circle(x, y, cx, cy, r - rim); }, rgba(p.color, 60));
    c.fill([&](double x, double y) { return std::fabs(circle(x, y, cx, cy, r - rim / 2)) - rim / 2; }, rgba(lighter(p.color, 0.4), 230));
    c.fill([&](double x, double y) { return circle(x, y, cx - r * 0.35, cy - r * 0.35, r * 0.2); }, rgba(Rgb{255, 255, 255}, 235));
}

void paintShadow(Canvas& c) {
    const double cx = c.w() / 2.0, cy = c.h() / 2.0;
    for (int y = 0; y < c.h(); ++y)
        for (int x = 0; x < c.w(); ++x) {
            const double d = std::hypot((x + 0.5 - cx) / cx, (y + 0.5 - cy) / cy);
            // Stays at 130 up to d = 0.6, where (1 - 0.6) * 2.5 reaches 1, then falls evenly to
            // nothing at the edge.
            if (d < 1) c.blend(x, y, Rgba{0, 0, 0, 130 * std::min(1.0, (1 - d) * 2.5)});
        }
}

void paintIcon(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h(), cx = W / 2, cy = H / 2, R = std::min(W, H) / 2 - 0.5;
    c.fill([&](double x, double y) { return circle(x, y, cx, cy, R); }, rgba(darker(p.color, 0.45)));
    c.fill([&](double x, double y) { return circle(x, y, cx, cy, R * 0.88); },
           [&](int x, int y) { return rgba(mix(lighter(p.color, 0.35), p.color, std::clamp(std::hypot(x - cx * 0.7, y - cy * 0.6) / R, 0.0, 1.0))); });
    // The symbol tells icons of one colour apart: picked by the name.
    const Rgba ink = rgba(luminance(p.color) > 170 ? darker(p.color, 0.6) : Rgb{255, 255, 255}, 235);
    // The symbols are sized by this half width. The furthest corner, the triangle's, lies about
    // 1.28 s from the centre, or 0.64 R, well inside the lighter disc of 0.88 R.
    const double s = R * 0.5;
    Shape sym;
    // The seed comes from the name, so an icon keeps its symbol from run to run but may change it
    // when renamed. Changing the divisor or the order of the cases would reshuffle the existing
    // icons.
    switch (p.seed % 7) {
        case 0: sym = [&](double x, double y) { return polygon(x, y, starPoints(cx, cy + s * 0.08, s * 1.1, 0.45)); }; break;
        case 1: sym = [&](double x, double y) { return polygon(x, y, {{cx, cy - s}, {cx + s, cy}, {cx, cy + s}, {cx - s, cy}}); }; break;
        case 2: sym = [&](double x, double y) { return polygon(x, y, {{cx, cy - s}, {cx + s, cy + s * 0.8}, {cx - s, cy + s * 0.8}}); }; break;
        case 3: sym = [&](double x, double y) {
                return std::min(roundedBox(x, y, cx - s, cy - s * 0.28, cx + s, cy + s * 0.28, 2),
                                roundedBox(x, y, cx - s * 0.28, cy - s, cx + s * 0.28, cy + s, 2));
            };
            break;
        // The absolute distance to a circle, less half the line's width, gives a ring.
        case 4: sym = [&](double x, double y) { return std::fabs(circle(x, y, cx, cy, s * 0.75)) - s * 0.22; }; break;
        case 5: sym = [&](double x, double y) { return heart(x, y, cx, cy, s); }; break;
        default: sym = [&](double x, double y) { return roundedBox(x, y, cx - s * 0.8, cy - s * 0.8, cx + s * 0.8, cy + s * 0.8, s * 0.25); }; break;
    }
    c.fill(sym, ink);
}

void paintFigure(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h();
    const Rgb skin{246, 206, 164}, cloth = p.color, dark = darker(p.color, 0.45);
    // Limited by both sides, so that the head does not outgrow a narrow or a low picture.
    const double headR = std::min(W * 0.3, H * 0.17);
    // Legs, body, arms, head: a standing figure filling the picture.
    c.fill([&](double x, double y) {
        return std::min(roundedBox(x, y, W * 0.3, H * 0.68, W * 0.46, H * 0.99, W * 0.06),
                        roundedBox(x, y, W * 0.54, H * 0.68, W * 0.7, H * 0.99, W * 0.06));
    }, rgba(dark));
    // Runs down to 0.74 H over legs that start at 0.68 H, which hides where they join.
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.22, H * 0.34, W * 0.78, H * 0.74, W * 0.12); },
           [&](int, int y) { return rgba(mix(lighter(cloth, 0.2), cloth, y / H)); });
    c.fill([&](double x, double y) { return circle(x, y, W / 2, H * 0.2, headR); }, rgba(skin));
    // The lower limit on the eye radius keeps the eyes visible in tiny pictures; paintFace and
    // paintBeast do the same.
    c.fill([&](double x, double y) {
        return std::min(circle(x, y, W / 2 - headR * 0.4, H * 0.19, std::max(0.8, headR * 0.12)),
                        circle(x, y, W / 2 + headR * 0.4, H * 0.19, std::max(0.8, headR * 0.12)));
    }, rgba(Rgb{40, 30, 30}));
}

void paintFace(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h(), R = std::min(W, H) / 2 - 0.5, cx = W / 2, cy = H / 2;
    // The picture's colour shows in the hair alone. The hair is the larger of a disc's distance
    // and a height limit, which keeps only the part of the disc above cy - 0.35 R.
    const Rgb skin{246, 206, 164}, hair = darker(p.color, 0.35);
    c.fill([&](double x, double y) { return circle(x, y, cx, cy, R); }, rgba(darker(skin, 0.25)));
    c.fill([&](double x, double y) { return circle(x, y, cx, cy, R * 0.9); }, rgba(skin));
    // Hair: the top of the disc.
    c.fill([&](double x, double y) { return std::max(circle(x, y, cx, cy, R * 0.92), y - (cy - R * 0.35)); }, rgba(hair));
    c.fill([&](double x, double y) {
        return std::min(circle(x, y, cx - R * 0.35, cy + R * 0.05, std::max(0.9, R * 0.12)),
                        circle(x, y, cx + R * 0.35, cy + R * 0.05, std::max(0.9, R * 0.12)));
    }, rgba(Rgb{40, 30, 30}));
    c.fill([&](double x, double y) { return roundedBox(x, y, cx - R * 0.3, cy + R * 0.42, cx + R * 0.3, cy + R * 0.52, R * 0.05); },
           rgba(Rgb{170, 70, 70}));
}

// The counterpart of paintFigure for an armature with a head bone of its own. Without a head to
// leave room for, the torso starts at 0.16 H, not 0.34 H.
void paintBody(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h();
    const Rgb cloth = p.color, dark = darker(p.color, 0.45), skin{246, 206, 164};
    // Legs, arms and torso; the head is another bone.
    c.fill([&](double x, double y) {
        return std::min(roundedBox(x, y, W * 0.3, H * 0.62, W * 0.46, H * 0.99, W * 0.07),
                        roundedBox(x, y, W * 0.54, H * 0.62, W * 0.7, H * 0.99, W * 0.07));
    }, rgba(dark));
    c.fill([&](double x, double y) {
        return std::min(roundedBox(x, y, W * 0.08, H * 0.22, W * 0.24, H * 0.6, W * 0.07),
                        roundedBox(x, y, W * 0.76, H * 0.22, W * 0.92, H * 0.6, W * 0.07));
    }, rgba(skin));
    // Painted last so that it covers the inner edges of the arms and the tops of the legs.
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.2, H * 0.16, W * 0.8, H * 0.68, W * 0.14); },
           [&](int, int y) { return rgba(mix(lighter(cloth, 0.2), cloth, y / H)); });
}

void paintBeast(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h();
    const Rgb fur = p.color, dark = darker(p.color, 0.4);
    // Facing right, as everything on the runway runs.
    c.fill([&](double x, double y) {
        double d = 1e9;
        // The four legs are joined into one shape by taking the smallest distance.
        for (double lx : {0.2, 0.34, 0.6, 0.74}) d = std::min(d, roundedBox(x, y, W * lx, H * 0.6, W * (lx + 0.09), H * 0.99, W * 0.04));
        return d;
    }, rgba(dark));
    // The tail goes in before the body, which covers the end where they meet.
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.02, H * 0.38, W * 0.2, H * 0.46, H * 0.04); }, rgba(dark));
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.12, H * 0.3, W * 0.84, H * 0.72, H * 0.2); },
           [&](int, int y) { return rgba(mix(lighter(fur, 0.2), fur, y / H)); });
    const double hr = std::min(W * 0.17, H * 0.22);
    c.fill([&](double x, double y) {
        return std::min(circle(x, y, W * 0.8, H * 0.3, hr), circle(x, y, W * 0.72, H * 0.12, hr * 0.35));
    }, rgba(lighter(fur, 0.1)));
    c.fill([&](double x, double y) { return circle(x, y, W * 0.84, H * 0.26, std::max(0.9, hr * 0.16)); }, rgba(Rgb{30, 25, 25}));
}

void paintBuilding(Canvas& c, const Picture& p) {
    const double W = c.w(), H = c.h();
    const Rgb wall = lighter(p.color, 0.25), roof = darker(p.color, 0.3);
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.12, H * 0.42, W * 0.88, H * 0.99, 4); }, rgba(darker(wall, 0.3)));
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.14, H * 0.44, W * 0.86, H * 0.97, 3); }, rgba(wall));
    // The eaves come down to 0.46 H, over the top of the wall at 0.42 H, so no gap opens between
    // them.
    c.fill([&](double x, double y) { return polygon(x, y, {{W * 0.02, H * 0.46}, {W * 0.5, H * 0.04}, {W * 0.98, H * 0.46}}); },
           [&](int, int y) { return rgba(mix(lighter(roof, 0.15), roof, y / H)); });
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.42, H * 0.66, W * 0.58, H * 0.97, 4); }, rgba(Rgb{110, 70, 40}));
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.2, H * 0.56, W * 0.34, H * 0.7, 2); }, rgba(Rgb{150, 210, 240}));
    c.fill([&](double x, double y) { return roundedBox(x, y, W * 0.66, H * 0.56, W * 0.8, H * 0.7, 2); }, rgba(Rgb{150, 210, 240}));
}

// Cuts the hollow out of whatever was painted, edging the cut with a dark rim like a plate's.
void cutHollow(Canvas& c, const Picture& p) {
    const Hollow& h = p.hollow;
    // A Hollow left at its defaults ends here, so paint can call this for each picture.
    if (h.r <= 0) return;
    const double rim = std::min(c.w(), c.h()) >= 8 ? 2 : 0;
    // Pixels from the circle, negative inside it. The centre may lie outside the picture, since
    // only distances are used.
    auto distance = [&](int x, int y) { return std::hypot(x + 0.5 - h.x, y + 0.5 - h.y) - h.r; };
    // `keep` rises from 0 to 1 across the circle's edge, clearing the inside with a soft border.
    // `tint` is full up to rim - 0.5 pixels outside and gone at rim + 0.5: with a rim of 2, a
    // pixel 1 away is fully dark, one 2 away half, one 3 away unchanged.
    c.cut([&](int x, int y) { return 0.5 + distance(x, y); },
          [&](int x, int y) { return rim + 0.5 - distance(x, y); }, darker(p.color, 0.45));
}

bool has(const std::string& s, const char* part) { return s.find(part) != std::string::npos; }
template <class... T>
bool hasAny(const std::string& s, T... parts) {
    // Stops at the first part found. The comparison respects case, so callers lower the text first
    // where that matters.
    return (has(s, parts) || ...);
}

}  // namespace

const char* kindName(Kind k) {
    for (const auto& e : kKinds)
        if (e.kind == k) return e.name;
    return "plate";
}

// The word must match exactly, case included. When it does not, `out` keeps its value.
bool parseKind(const std::string& name, Kind& out) {
    for (const auto& e : kKinds)
        if (name == e.name) {
            out = e.kind;
            return true;
        }
    return false;
}

// One comma-separated text of the accepted words, in table order.
std::string kindNames() {
    std::string out;
    for (const auto& e : kKinds) out += (out.empty() ? "" : ", ") + std::string(e.name);
    return out;
}

Kind kindFromName(const std::string& fullName, int w, int h) {
    // Only the last component counts; the folders play no part in the choice.
    std::string n = leafOf(fullName);
    // With everything lowered, the words tested below must be lower case to match at all. The cast
    // to unsigned char is needed because tolower is undefined for negative values.
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // Text pictures first: their names hold "anniu" (button) or pet names too. The words of a
    // floating tip ("fuchuang_") are laid on the tip's own plate.
    if (hasAny(n, "wenzi", "txt", "zimu", "fuchuang_")) return Kind::Caption;
    // From here on the first line that matches wins, and words match anywhere in the name.
    // "btn_light.png" is a Button although "light" would make it a Glow, and "light_bg.png" is a
    // Glow, not a Backdrop. A new word, or a moved line, can therefore change names that a later
    // line used to decide.
    if (hasAny(n, "_9s", "kuang", "diban", "heidi", "mengban", "tishiban", "panel", "zhezhao")) return Kind::Frame;
    if (hasAny(n, "anniu", "btn", "button", "gengduoyouxi", "xiaoxizhongxin.")) return Kind::Button;
    if (hasAny(n, "yingzi", "yinzi", "shadow", "jiaoyin")) return Kind::Shadow;
    if (hasAny(n, "guang", "glow", "halo", "ligter", "light", "shine")) return Kind::Glow;
    if (hasAny(n, "jinbi", "coin", "gold")) return Kind::Coin;
    if (hasAny(n, "zuanshi", "diamod", "diamond")) return Kind::Diamond;
    if (hasAny(n, "heart", "xinwu", "xinyou", "aixin")) return Kind::Heart;
    if (hasAny(n, "star", "xingxing")) return Kind::Star;
    if (hasAny(n, "cloud", "yun_", "yunduo")) return Kind::Cloud;
    if (hasAny(n, "shuimian", "water", "shuixia", "liudong", "shuibo")) return Kind::Water;
    if (hasAny(n, "runway", "dimian", "_dm_", "ground", "floor")) return Kind::Ground;
    if (hasAny(n, "wall", "qiang", "shibi")) return Kind::Wall;
    if (hasAny(n, "tree", "shu_")) return Kind::Tree;
    if (hasAny(n, "yuanshan", "_yj_", "_zj_", "jinjing", "zhongjing", "bush", "grass", "island", "hill", "mountain"))
        return Kind::Hill;
    if (hasAny(n, "sky", "tiankong", "bg", "beijin", "bglayer")) return Kind::Backdrop;
    if (hasAny(n, "tiao", "bar", "jindu", "fengexian")) return Kind::Bar;
    if (hasAny(n, "huichen", "eff", "texiao", "xg_", "xgg_", "spout", "eddy", "leaf", "baozha", "huxi", "lizi", "particle"))
        return Kind::Effect;
    if (hasAny(n, "touxiang", "role", "npc", "daiji", "man", "boy", "girl", "villager")) return Kind::Figure;
    if (hasAny(n, "daoju", "prop", "pet", "chongwu", "tubiao", "icon", "jiangbei", "dandan", "egg", "xijin", "wudi", "chongci",
               "niao", "huodonghua"))
        return Kind::Icon;
    // Big pictures without a telling name are backgrounds.
    if (w >= 800 && h >= 400) return Kind::Backdrop;
    // The answer for a name that tells nothing. Bubble, Border and Backlight are never chosen by
    // this function, so a manifest entry gets them through its kind word.
    return Kind::Plate;
}

bool isHeadBone(const std::string& boneName) {
    std::string n = boneName;
    std::transform(n.begin(), n.end(), n.begin(), [](unsigned char ch) { return static_cast<char>(std::tolower(ch)); });
    // "tou" counts as the whole name or next to an underscore. As a bare fragment it would also
    // turn a name such as "touming" into a head.
    return hasAny(n, "_tou", "tou_", "head", "face") || n == "tou";
}

// A head is recognised at any position. Apart from that only the first bone is judged by the
// armature's stem, and the others by their own names. For "armature/role/boy1" a first bone called
// "body" becomes a Body when the armature has a head bone and a Figure when not, so the head is
// not drawn twice.
Kind kindOfBone(const std::string& stem, const std::string& boneName, bool first, bool hasHead) {
    if (isHeadBone(boneName) || (first && hasAny(stem, "biaoqing"))) return Kind::Face;
    if (first) {
        // The stem is not lowered, unlike bone names, so these fragments are matched with their
        // case.
        if (hasAny(stem, "ui/main/")) {
            if (hasAny(stem, "heliu")) return Kind::Water;
            if (hasAny(stem, "tree")) return Kind::Tree;
            if (hasAny(stem, "cave", "xuanfudao")) return Kind::Hill;
            return Kind::Building;
        }
        if (hasAny(stem, "role/pet/", "role/boss", "back_")) return Kind::Beast;
        if (hasAny(stem, "role/man/", "role/boy", "role/girl", "role/old_", "role/child", "role/manB", "role/cunzhang",
                   "npc"))
            return hasHead ? Kind::Body : Kind::Figure;
    }
    // Also reached by a first bone whose stem matched nothing above. The zero size keeps the rule
    // for big pictures from applying.
    const Kind byName = kindFromName(boneName, 0, 0);
    // A part with a name like "man_arm" reads as a Figure, which would draw a whole person on one
    // limb, so it gets a plate.
    return byName == Kind::Figure ? Kind::Plate : byName;
}

Picture pictureOf(const std::string& name, const std::string& kind, const Rgb& color, const std::string& caption,
                  int w, int h) {
    Picture p;
    p.name = name;
    // A missing kind and an unknown word both fall back to the name, without an error.
    if (kind.empty() || !parseKind(kind, p.kind)) p.kind = kindFromName(name, w, h);
    p.color = color;
    p.caption = caption;
    // Hashes the full name, folder included, so moving a picture can change its texture or symbol
    // just as renaming it does.
    p.seed = hashOfName(name);
    // Looks at the full name, and with case, unlike kindFromName. Among the painters here only
    // paintFrame uses it.
    p.seeThrough = hasAny(name, "touming", "mengban", "heidi");
    return p;
}

namespace {
// One body for frames and images, whose entries share these field names. Words and hollow are
// copied here because pictureOf does not take them.
template <class Entry>
Picture pictureOfEntry(const Entry& e) {
    Picture p = pictureOf(e.name, e.kind, e.color, e.label, e.w, e.h);
    p.words = e.words;
    p.hollow = e.hollow;
    return p;
}
}  // namespace

Picture pictureOf(const FrameEntry& e) { return pictureOfEntry(e); }
Picture pictureOf(const ImageEntry& e) { return pictureOfEntry(e); }

// Paints from the back to the front: the shape, the hollow, the captions, the words, then the
// name.
void paint(SDL_Surface* s, const Picture& p, FontCache& fonts, const PaintOptions& options) {
    {
        // The inner block exists to end the Canvas, and with it the lock, before the text below is
        // blitted.
        Canvas c(s);
        // A square picture must be filled to its corners, so it keeps its kind only for water,
        // ground and wall and is otherwise a backdrop. There is no default case: a new kind draws
        // nothing until it gets one.
        switch (p.square ? (p.kind == Kind::Water || p.kind == Kind::Ground || p.kind == Kind::Wall ? p.kind : Kind::Backdrop)
                         : p.kind) {
            case Kind::Plate: paintPlate(c, p); break;
            case Kind::Backdrop: paintBackdrop(c, p); break;
            case Kind::Cloud: paintCloud(c, p); break;
            case Kind::Hill: paintHill(c, p); break;
            case Kind::Tree: paintTree(c, p); break;
            case Kind::Ground: paintGround(c, p); break;
            case Kind::Wall: paintWall(c, p); break;
            case Kind::Water: paintWater(c, p); break;
            case Kind::Button: paintButton(c, p); break;
            // With a caption nothing is painted behind it, so only the letters show.
            case Kind::Caption:
                if (p.caption.empty()) paintCaptionBack(c, p);
                break;
            case Kind::Frame: paintFrame(c, p); break;
            case Kind::Border: paintBorder(c, p); break;
            case Kind::Bar: paintBar(c, p); break;
            case Kind::Coin: paintCoin(c, p); break;
            case Kind::Diamond: paintDiamond(c, p); break;
            case Kind::Heart: paintHeart(c, p); break;
            case Kind::Star: paintStar(c, p); break;
            case Kind::Glow: paintGlow(c, p, 210); break;
            case Kind::Backlight: paintBacklight(c, p); break;
            case Kind::Bubble: paintBubble(c, p); break;
            case Kind::Shadow: paintShadow(c); break;
            case Kind::Effect: paintGlow(c, p, 170); break;
            case Kind::Icon: paintIcon(c, p); break;
            case Kind::Figure: paintFigure(c, p); break;
            case Kind::Face: paintFace(c, p); break;
            case Kind::Body: paintBody(c, p); break;
            case Kind::Beast: paintBeast(c, p); break;
            case Kind::Building: paintBuilding(c, p); break;
        }
        // Cut before the text goes on, so words placed over the hollow stay whole.
        cutHollow(c, p);
    }
    // Tests the kind itself and not the one chosen in the switch, so a square button still gets
    // its caption.
    if (p.kind == Kind::Button) paintButtonCaption(s, p, fonts);
    if (p.kind == Kind::Caption)
        drawText(s, fonts, p.caption, 0, 0, s->w, s->h, lighter(p.color, 0.75), darker(p.color, 0.55), 48);
    // Drawn in list order, so where two boxes overlap the later words lie on top.
    for (const Words& w : p.words)
        drawText(s, fonts, w.text, w.x, w.y, w.w, w.h, lighter(p.color, 0.75), darker(p.color, 0.55), 48);
    // Last, so that no caption or word can cover the name.
    if (options.drawNames) drawName(s, fonts, p.name);
}

}  // namespace content
