#include "engine/render/OffscreenRasterizer.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#define KORVEL_AVX2 1
#endif

#if SDL_BYTEORDER != SDL_LIL_ENDIAN
#error "the offscreen rasterizer reads RGBA32 pixels as little-endian words (R in the low byte)"
#endif

namespace engine {
namespace raster {

// The map taking three target points to three texel points; false when they enclose no area.
bool mapThrough(const SDL_FPoint p[3], const SDL_FPoint t[3], TexelMap* map) {
    const double e1x = p[1].x - p[0].x, e1y = p[1].y - p[0].y, e2x = p[2].x - p[0].x, e2y = p[2].y - p[0].y;
    const double det = e1x * e2y - e1y * e2x;
    if (!(std::fabs(det) > 1e-9)) return false;
    const double f1u = t[1].x - t[0].x, f1v = t[1].y - t[0].y, f2u = t[2].x - t[0].x, f2v = t[2].y - t[0].y;
    map->ux = (e2y * f1u - e1y * f2u) / det;
    map->uy = (e1x * f2u - e2x * f1u) / det;
    map->vx = (e2y * f1v - e1y * f2v) / det;
    map->vy = (e1x * f2v - e2x * f1v) / det;
    map->u0 = t[0].x - map->ux * p[0].x - map->uy * p[0].y;
    map->v0 = t[0].y - map->vx * p[0].x - map->vy * p[0].y;
    return std::isfinite(map->ux + map->uy + map->u0 + map->vx + map->vy + map->v0);
}

namespace {


// x / 255 rounded down, exactly, for x up to 255 * 255.
inline uint32_t div255(uint32_t x) { return (x + 1 + (x >> 8)) >> 8; }
// The same for both 16-bit halves of a word at once: two channels a multiply.
inline uint32_t div255x2(uint32_t x) { return ((x + 0x00010001u + ((x >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu; }

constexpr uint32_t kPair = 0x00FF00FFu;  // R and B of an RGBA32 word; G and A after a shift by 8

struct Box {
    int x0, y0, x1, y1;
};

struct Rgba {
    uint32_t r, g, b, a;
};

template <bool Tinted>
inline Rgba modulate(uint32_t t, const Tint& tint) {
    Rgba c{t & 0xFF, (t >> 8) & 0xFF, (t >> 16) & 0xFF, div255((t >> 24) * tint.a)};
    if (Tinted) {
        c.r = div255(c.r * tint.r);
        c.g = div255(c.g * tint.g);
        c.b = div255(c.b * tint.b);
    }
    return c;
}

// 16.16 fixed point, held to [lo, hi] (lo >= 0, so truncation rounds down).
inline int32_t toFixed(double texel, int32_t lo, int32_t hi) {
    const double f = texel * 65536.0;
    return !(f > lo) ? lo : (f >= hi ? hi : static_cast<int32_t>(f));
}

// A step of so many texels a pixel in 16.16 (held to what 32 bits take).
inline int32_t fixedStep(double perPixel) {
    return static_cast<int32_t>(std::max(-2147483647.0, std::min(2147483647.0, perPixel * 65536.0)));
}

// The step from texel `from` over n - 1 pixels: `step`, unless the last pixel would land outside
// [lo, hi], when it is shortened to end there.
inline int32_t keepInside(int32_t from, int32_t step, int n, int32_t lo, int32_t hi) {
    if (n < 2) return 0;
    const int64_t last = from + static_cast<int64_t>(step) * (n - 1);
    if (last < lo) return static_cast<int32_t>((lo - from) / (n - 1));
    if (last > hi) return static_cast<int32_t>((hi - from) / (n - 1));
    return step;
}

// Texel fetchers: next() gives the texel for the next pixel of the row, next4() the next four.

// next4() as four next()s, for fetchers with no quicker way.
template <class Fetch>
struct OneByOne {
#if defined(__SSE2__)
    __m128i next4() {
        Fetch& f = static_cast<Fetch&>(*this);
        const uint32_t a = f.next(), b = f.next(), c = f.next(), d = f.next();
        return _mm_setr_epi32(static_cast<int>(a), static_cast<int>(b), static_cast<int>(c), static_cast<int>(d));
    }
#endif
};

// A whole texel row at one texel a pixel (unscaled, unturned): read straight along.
struct AlongRow {
    const uint32_t* in;
    uint32_t next() { return *in++; }
#if defined(__SSE2__)
    __m128i next4() {
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in));
        in += 4;
        return t;
    }
#endif
};

// One texel row, stepped through (scaled or mirrored, not turned).
struct StepRow : OneByOne<StepRow> {
    const uint32_t* in;
    int32_t u, du;
    StepRow(const uint32_t* row, int32_t from, int32_t step) : in(row), u(from), du(step) {}
    uint32_t next() {
        const uint32_t t = in[u >> 16];
        u += du;
        return t;
    }
};

// Across texel rows (turned).
struct StepBoth : OneByOne<StepBoth> {
    const uint8_t* pixels;
    int pitch;
    int32_t u, v, du, dv;
    StepBoth(const uint8_t* texels, int rowBytes, int32_t fromU, int32_t fromV, int32_t stepU, int32_t stepV)
        : pixels(texels), pitch(rowBytes), u(fromU), v(fromV), du(stepU), dv(stepV) {}
    uint32_t next() {
        const uint32_t t = reinterpret_cast<const uint32_t*>(pixels + (v >> 16) * pitch)[u >> 16];
        u += du;
        v += dv;
        return t;
    }
};

// One colour (the tint alone does the colouring).
struct Flat {
    uint32_t next() { return 0xFFFFFFFFu; }
#if defined(__SSE2__)
    __m128i next4() { return _mm_set1_epi32(-1); }
#endif
};

// One edge of a convex shape, from its upper end down.
struct Edge {
    float yTop, yBottom, xTop, slope;
};

// The smallest whole number at least x, for x already held within [lo, hi] (pixel bounds).
inline int ceilWithin(float x, int lo, int hi) {
    if (!(x > static_cast<float>(lo))) return lo;  // NaN too
    if (x >= static_cast<float>(hi)) return hi;
    const int i = static_cast<int>(x);  // x > lo >= 0: truncation rounds down
    return i + (static_cast<float>(i) < x);
}

// A convex polygon's edges that cross row centres, and its extent down the rows.
struct Outline {
    Edge edges[4];
    int edgeCount = 0;
    float minY = 0, maxY = 0;
};

// The outline of `count` (3 or 4) points; none (no edges) when a point is not finite.
inline Outline outlineOf(const SDL_FPoint* points, int count) {
    Outline o;
    o.minY = o.maxY = points[0].y;
    for (int i = 0; i < count; ++i) {
        SDL_FPoint a = points[i], b = points[i + 1 < count ? i + 1 : 0];
        if (!std::isfinite(a.x) || !std::isfinite(a.y)) return Outline{};
        o.minY = std::min(o.minY, a.y);
        o.maxY = std::max(o.maxY, a.y);
        if (a.y == b.y) continue;  // level: crosses no row centre
        if (b.y < a.y) std::swap(a, b);
        o.edges[o.edgeCount++] = Edge{a.y, b.y, a.x, (b.x - a.x) / (b.y - a.y)};
    }
    return o;
}

// The pixels of each row whose centres lie in a convex polygon, within `clip`, row by row. Left
// and top edges are in, right and bottom edges out, and an edge is measured from its upper end
// whichever shape it bounds: shapes sharing an edge (a nine-slice box, a radial fan) neither
// overlap nor leave a gap between them.
class ConvexRows {
public:
    ConvexRows(const Outline& outline, const Box& clip) : m_clip(clip), m_edges(outline.edges) {
        if (outline.edgeCount < 2) return;
        m_edgeCount = outline.edgeCount;
        // Rows whose centres y + 0.5 lie in [minY, maxY).
        m_y = ceilWithin(outline.minY - 0.5f, clip.y0, clip.y1);
        m_endRow = ceilWithin(outline.maxY - 0.5f, clip.y0, clip.y1);
    }

    // The next row with pixels in the shape, [*x0, *x1) of row *y; false when none is left.
    bool next(int* y, int* x0, int* x1) {
        for (; m_y < m_endRow; ++m_y) {
            const float centre = static_cast<float>(m_y) + 0.5f;
            float left = INFINITY, right = -INFINITY;
            for (int i = 0; i < m_edgeCount; ++i) {
                const Edge& e = m_edges[i];
                if (centre < e.yTop || centre >= e.yBottom) continue;
                const float x = e.xTop + (centre - e.yTop) * e.slope;
                left = std::min(left, x);
                right = std::max(right, x);
            }
            if (!(left < right)) continue;
            // Pixels whose centres x + 0.5 lie in [left, right).
            const int begin = ceilWithin(left - 0.5f, m_clip.x0, m_clip.x1);
            const int end = ceilWithin(right - 0.5f, m_clip.x0, m_clip.x1);
            if (begin < end) {
                *y = m_y++;
                *x0 = begin;
                *x1 = end;
                return true;
            }
        }
        return false;
    }

private:
    Box m_clip;
    const Edge* m_edges;
    int m_edgeCount = 0;
    int m_y = 0, m_endRow = 0;
};

// Calls row(y, xBegin, xEnd) for each row of the polygon's pixels (see ConvexRows).
template <class Row>
void scanConvex(const Outline& outline, const Box& clip, Row&& row) {
    ConvexRows rows(outline, clip);
    int y, x0, x1;
    while (rows.next(&y, &x0, &x1)) row(y, x0, x1);
}

// The texels along one row of a textured shape: the first pixel's texel and the step to the next,
// in 16.16.
struct Span {
    int32_t u, v, du, dv;
};

// Each row's span for a shape drawn from `src` through `map`, keeping every texel of the row
// inside the source rectangle (rounding may put an edge pixel's centre a hair outside it).
class RowTexels {
public:
    RowTexels(const Texels& src, const TexelMap& map)
        : m_map(map), m_loU(src.minX << 16), m_hiU((src.maxX << 16) | 0xFFFF), m_loV(src.minY << 16),
          m_hiV((src.maxY << 16) | 0xFFFF), m_stepU(fixedStep(map.ux)), m_stepV(fixedStep(map.vx)) {}

    Span at(int y, int x0, int x1) const {
        const double cy = y + 0.5, first = x0 + 0.5;
        Span s;
        s.u = toFixed(m_map.ux * first + m_map.uy * cy + m_map.u0, m_loU, m_hiU);
        s.v = toFixed(m_map.vx * first + m_map.vy * cy + m_map.v0, m_loV, m_hiV);
        s.du = keepInside(s.u, m_stepU, x1 - x0, m_loU, m_hiU);
        s.dv = keepInside(s.v, m_stepV, x1 - x0, m_loV, m_hiV);
        return s;
    }

#if defined(KORVEL_AVX2)
    // at() for the four rows y to y + 3, with the same arithmetic lane by lane; rows with fewer
    // than two pixels get steps of 0, like at().
    __attribute__((target("avx2"), always_inline)) void atFour(int y, __m128i x0, __m128i x1, int32_t* u, int32_t* v,
                                                               int32_t* du, int32_t* dv) const {
        const __m256d half = _mm256_set1_pd(0.5);
        const __m128i rows = _mm_add_epi32(_mm_set1_epi32(y), _mm_setr_epi32(0, 1, 2, 3));
        const __m256d cy = _mm256_add_pd(_mm256_cvtepi32_pd(rows), half);
        const __m256d first = _mm256_add_pd(_mm256_cvtepi32_pd(x0), half);
        const __m128i n = _mm_sub_epi32(x1, x0);
        const __m128i lastStep = _mm_sub_epi32(n, _mm_set1_epi32(1));
        const __m128i single = _mm_cmpgt_epi32(_mm_set1_epi32(2), n);
        axis(mapped(m_map.ux, m_map.uy, m_map.u0, first, cy), m_loU, m_hiU, m_stepU, n, lastStep, single, u, du);
        axis(mapped(m_map.vx, m_map.vy, m_map.v0, first, cy), m_loV, m_hiV, m_stepV, n, lastStep, single, v, dv);
    }
#endif

private:
#if defined(KORVEL_AVX2)
    // x * first + y * cy + c for four rows, added in at()'s order.
    __attribute__((target("avx2"), always_inline)) static __m256d mapped(double x, double y, double c, __m256d first,
                                                                         __m256d cy) {
        return _mm256_add_pd(_mm256_add_pd(_mm256_mul_pd(_mm256_set1_pd(x), first), _mm256_mul_pd(_mm256_set1_pd(y), cy)),
                             _mm256_set1_pd(c));
    }

    // toFixed and keepInside for four rows along one texel axis.
    __attribute__((target("avx2"), always_inline)) static void axis(__m256d texel, int32_t lo, int32_t hi, int32_t step,
                                                                     __m128i n, __m128i lastStep, __m128i single,
                                                                     int32_t* from, int32_t* steps) {
        const __m256d loD = _mm256_set1_pd(lo), hiD = _mm256_set1_pd(hi);
        // Held to [lo, hi] while still floating point (NaN to lo), then truncated.
        __m256d f = _mm256_mul_pd(texel, _mm256_set1_pd(65536.0));
        f = _mm256_blendv_pd(loD, f, _mm256_cmp_pd(f, loD, _CMP_GT_OQ));
        f = _mm256_blendv_pd(f, hiD, _mm256_cmp_pd(f, hiD, _CMP_GE_OQ));
        const __m128i start = _mm256_cvttpd_epi32(f);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(from), start);
        // The last pixel's texel, exactly (well within a double's 53 bits).
        const __m256d last = _mm256_add_pd(_mm256_cvtepi32_pd(start),
                                           _mm256_mul_pd(_mm256_set1_pd(step), _mm256_cvtepi32_pd(lastStep)));
        const int outside = _mm256_movemask_pd(_mm256_or_pd(_mm256_cmp_pd(last, loD, _CMP_LT_OQ),
                                                            _mm256_cmp_pd(last, hiD, _CMP_GT_OQ))) &
                            ~_mm_movemask_ps(_mm_castsi128_ps(single));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(steps), _mm_andnot_si128(single, _mm_set1_epi32(step)));
        if (outside == 0) return;
        alignas(16) int32_t count[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(count), n);
        for (int i = 0; i < 4; ++i)
            if (outside & (1 << i)) steps[i] = keepInside(from[i], step, count[i], lo, hi);
    }
#endif

    TexelMap m_map;
    int32_t m_loU, m_hiU, m_loV, m_hiV;
    int32_t m_stepU, m_stepV;
};

#if defined(KORVEL_AVX2)
// Whether this CPU runs AVX2, asked once.
inline bool cpuHasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has;
}

__attribute__((target("avx2"))) inline __m256i div255x16(__m256i x) {
    return _mm256_srli_epi16(_mm256_mulhi_epu16(x, _mm256_set1_epi16(static_cast<short>(0x8081))), 7);
}

// The tint as over8 multiplies by it: R and B paired, G paired with 255 (the alpha half of a
// source pixel, see over8), and for a faded draw its alpha times 257, plus 1, in every 16-bit lane.
struct OverLanes {
    __m256i rb, g, fade;
};

// Over for eight pixels with the arithmetic of the single pixel (see Over), the channels paired
// as there: R and B in the 16-bit halves of one word, G and A in those of another. `Faded`: the
// tint's alpha is below 255.
// Each x * a / 255 rounded down (x, a at most 255) is one multiply: it is (x * (257 a + 1)) >> 16
// exactly while a < 255. The factor for a = 255 (and for 255 - a when a = 0) does not fit 16 bits
// and wraps to 0; those lanes take the texel (a = 255) or keep the pixel (a = 0) instead.
template <bool Tinted, bool Faded>
__attribute__((target("avx2"), always_inline)) inline __m256i over8(__m256i t, __m256i d, const OverLanes& tint) {
    const __m256i pair = _mm256_set1_epi32(static_cast<int>(kPair));
    __m256i a257;  // each pixel's alpha times 257, in both halves of its word
    if (Faded) {
        // The texel's alpha in both halves, times the tint's: at most 254.
        const __m256i spread = _mm256_setr_epi8(3, -1, 3, -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1, 3, -1, 3,
                                                -1, 7, -1, 7, -1, 11, -1, 11, -1, 15, -1, 15, -1);
        const __m256i a = _mm256_mulhi_epu16(_mm256_shuffle_epi8(t, spread), tint.fade);
        a257 = _mm256_or_si256(_mm256_slli_epi16(a, 8), a);
    } else {
        const __m256i spread = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3, 3, 3, 7,
                                                7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
        a257 = _mm256_shuffle_epi8(t, spread);
    }
    const __m256i ka = _mm256_add_epi16(a257, _mm256_set1_epi16(1));
    const __m256i kInv = _mm256_sub_epi16(_mm256_setzero_si256(), a257);  // 257 (255 - a) + 1
    __m256i rb = _mm256_and_si256(t, pair);
    // G, and the source's alpha counted as 255 so that its share is a itself.
    __m256i ga = _mm256_srli_epi16(_mm256_or_si256(t, _mm256_set1_epi32(static_cast<int>(0xFF000000u))), 8);
    if (Tinted) {
        rb = div255x16(_mm256_mullo_epi16(rb, tint.rb));
        ga = div255x16(_mm256_mullo_epi16(ga, tint.g));
    }
    const __m256i dRb = _mm256_and_si256(d, pair), dGa = _mm256_srli_epi16(d, 8);
    const __m256i outRb = _mm256_add_epi16(_mm256_mulhi_epu16(rb, ka), _mm256_mulhi_epu16(dRb, kInv));
    const __m256i outGa = _mm256_add_epi16(_mm256_mulhi_epu16(ga, ka), _mm256_mulhi_epu16(dGa, kInv));
    __m256i out = _mm256_or_si256(outRb, _mm256_slli_epi16(outGa, 8));
    out = _mm256_blendv_epi8(out, d, _mm256_cmpeq_epi32(a257, _mm256_setzero_si256()));
    if (!Faded) {
        const __m256i covered = Tinted ? _mm256_or_si256(rb, _mm256_slli_epi16(ga, 8)) : t;
        out = _mm256_blendv_epi8(out, covered, _mm256_cmpeq_epi32(a257, _mm256_set1_epi32(-1)));
    }
    return out;
}

// Over eight texels onto `pixels`, written to the eight pixels at `at`.
template <bool Tinted, bool Faded>
__attribute__((target("avx2"), always_inline)) inline void overOnto(uint32_t* at, __m256i t, __m256i pixels,
                                                                    const OverLanes& tint) {
    const __m256i alphaBits = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    if (_mm256_testz_si256(t, alphaBits)) return;  // all eight transparent
    auto* out = reinterpret_cast<__m256i*>(at);
    if (!Tinted && !Faded && _mm256_testc_si256(t, alphaBits)) {
        _mm256_storeu_si256(out, t);  // all eight opaque
        return;
    }
    _mm256_storeu_si256(out, over8<Tinted, Faded>(t, pixels, tint));
}

// Over eight texels onto the eight pixels at `at`.
template <bool Tinted, bool Faded>
__attribute__((target("avx2"), always_inline)) inline void overAt(uint32_t* at, __m256i t, const OverLanes& tint) {
    overOnto<Tinted, Faded>(at, t, _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at)), tint);
}

// The four texels at the indices in `at`.
__attribute__((target("avx2"), always_inline)) inline __m128i fourTexels(const int* texels, __m128i at) {
    const auto a = static_cast<uint64_t>(_mm_cvtsi128_si64(at)), b = static_cast<uint64_t>(_mm_extract_epi64(at, 1));
    __m128i t = _mm_cvtsi32_si128(texels[static_cast<uint32_t>(a)]);
    t = _mm_insert_epi32(t, texels[a >> 32], 1);
    t = _mm_insert_epi32(t, texels[static_cast<uint32_t>(b)], 2);
    return _mm_insert_epi32(t, texels[b >> 32], 3);
}

// The texels at (u, v) in 16.16 (u and v at least 0), `rowStep` 1 in the low and the texture's
// pitch in texels (at most 32767) in the high 16 bits of each word. Eight loads: on the CPUs at
// hand they cost less than the gather instruction, which holds up the blend's instructions.
__attribute__((target("avx2"), always_inline)) inline __m256i gatherAt(const int* texels, __m256i rowStep, __m256i u,
                                                                       __m256i v) {
    // Whole u in the low half of each word, whole v in the high half: one multiply-add.
    const __m256i index = _mm256_madd_epi16(_mm256_blend_epi16(_mm256_srli_epi32(u, 16), v, 0xAA), rowStep);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(fourTexels(texels, _mm256_castsi256_si128(index))),
                                   fourTexels(texels, _mm256_extracti128_si256(index, 1)), 1);
}

// Where a span's texels come from: one colour, one texel row read straight along, or texels
// apart (scaled or turned pictures), gathered.
enum class Texel { Flat, Along, Apart };

// The texels of the eight pixels from x0 + j of a span (all eight within it); `rampU` and
// `rampV` are 0 to 7 steps.
template <Texel Kind>
__attribute__((target("avx2"), always_inline)) inline __m256i spanTexels(const Texels& src, const Span& s, int j,
                                                                         __m256i rampU, __m256i rampV) {
    if (Kind == Texel::Flat) return _mm256_set1_epi32(-1);
    if (Kind == Texel::Along)
        return _mm256_loadu_si256(
            reinterpret_cast<const __m256i*>(reinterpret_cast<const uint32_t*>(src.pixels + (s.v >> 16) * src.pitch) +
                                             (s.u >> 16) + j));
    return gatherAt(reinterpret_cast<const int*>(src.pixels), _mm256_set1_epi32(1 | (src.pitch / 4) << 16),
                    _mm256_add_epi32(_mm256_set1_epi32(s.u + j * s.du), rampU),
                    _mm256_add_epi32(_mm256_set1_epi32(s.v + j * s.dv), rampV));
}

// Over on pixels [x0, x1) of a row `width` pixels wide, eight a step. A span of eight or more
// ends with the window of its last eight pixels, which may overlap the one before: its pixels
// are read before that one is written, so the overlap is blended from the same pixels twice and
// written with the same values. A shorter span goes through one window (moved left at the row's
// end) whose lanes outside the span take a transparent texel and so put back the pixel that was
// there.
template <bool Tinted, bool Faded, Texel Kind>
__attribute__((target("avx2"), always_inline)) inline void overSpan(uint32_t* row, int width, int x0, int x1,
                                                                    const Texels& src, const Span& s,
                                                                    const OverLanes& tint) {
    const __m256i ramp = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i rowStep = _mm256_set1_epi32(1 | (src.pitch / 4) << 16);
    const auto* texels = reinterpret_cast<const int*>(src.pixels);
    if (x1 - x0 < 8) {
        const int window = std::min(x0, width - 8);
        const __m256i lane = _mm256_add_epi32(_mm256_set1_epi32(window - x0), ramp);  // pixel - x0
        const __m256i inSpan = _mm256_andnot_si256(_mm256_cmpgt_epi32(_mm256_setzero_si256(), lane),
                                                   _mm256_cmpgt_epi32(_mm256_set1_epi32(x1 - x0), lane));
        __m256i t = inSpan;
        if (Kind != Texel::Flat) {
            const __m256i u =
                _mm256_add_epi32(_mm256_set1_epi32(s.u), _mm256_mullo_epi32(lane, _mm256_set1_epi32(s.du)));
            const __m256i v =
                _mm256_add_epi32(_mm256_set1_epi32(s.v), _mm256_mullo_epi32(lane, _mm256_set1_epi32(s.dv)));
            // Lanes outside the span may map outside the texture: they read the first texel instead.
            t = _mm256_and_si256(gatherAt(texels, rowStep, _mm256_and_si256(u, inSpan), _mm256_and_si256(v, inSpan)),
                                 inSpan);
        }
        overAt<Tinted, Faded>(row + window, t, tint);
        return;
    }
    __m256i rampU = _mm256_setzero_si256(), rampV = rampU;
    if (Kind == Texel::Apart) {
        rampU = _mm256_mullo_epi32(ramp, _mm256_set1_epi32(s.du));
        rampV = _mm256_mullo_epi32(ramp, _mm256_set1_epi32(s.dv));
    }
    const int last = x1 - 8;
    const __m256i lastTexels = spanTexels<Kind>(src, s, last - x0, rampU, rampV);
    const __m256i lastPixels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + last));
    if (x0 < last) {
        // Texel coordinates of the next window's pixels, for turned or scaled pictures.
        __m256i u = _mm256_add_epi32(_mm256_set1_epi32(s.u), rampU);
        __m256i v = _mm256_add_epi32(_mm256_set1_epi32(s.v), rampV);
        const __m256i du = _mm256_slli_epi32(_mm256_set1_epi32(s.du), 3);
        const __m256i dv = _mm256_slli_epi32(_mm256_set1_epi32(s.dv), 3);
        // Each window's texels are read while the window before is blended: the blend's
        // instructions then find their inputs there, instead of waiting on the loads in the
        // scheduler's queue and keeping later ones out.
        __m256i t = Kind == Texel::Apart ? gatherAt(texels, rowStep, u, v) : spanTexels<Kind>(src, s, 0, rampU, rampV);
        int x = x0;
        for (; x + 8 < last; x += 8) {
            __m256i ahead;
            if (Kind == Texel::Apart) {
                u = _mm256_add_epi32(u, du);
                v = _mm256_add_epi32(v, dv);
                ahead = gatherAt(texels, rowStep, u, v);
            } else {
                ahead = spanTexels<Kind>(src, s, x + 8 - x0, rampU, rampV);
            }
            overAt<Tinted, Faded>(row + x, t, tint);
            t = ahead;
        }
        overAt<Tinted, Faded>(row + x, t, tint);  // the window before the last
    }
    overOnto<Tinted, Faded>(row + last, lastTexels, lastPixels, tint);
}

// ceilWithin for eight values at once, with the same arithmetic.
__attribute__((target("avx2"), always_inline)) inline __m256i ceilWithin8(__m256 x, int lo, int hi) {
    __m256i i = _mm256_cvttps_epi32(x);
    i = _mm256_sub_epi32(i, _mm256_castps_si256(_mm256_cmp_ps(_mm256_cvtepi32_ps(i), x, _CMP_LT_OQ)));
    i = _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(i), _mm256_castsi256_ps(_mm256_set1_epi32(hi)),
                                             _mm256_cmp_ps(x, _mm256_set1_ps(static_cast<float>(hi)), _CMP_GE_OQ)));
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(i), _mm256_castsi256_ps(_mm256_set1_epi32(lo)),
                                                _mm256_cmp_ps(x, _mm256_set1_ps(static_cast<float>(lo)), _CMP_NGT_UQ)));
}

// Eight rows of a shape, y to y + 7: row y + i has pixels [x0[i], x1[i]) (none when x0[i] >= x1[i])
// and, with a texture, the span u[i], v[i], du[i], dv[i]. Working out eight rows at once leaves
// no chain of dependent steps per row, and the lanes repeat ConvexRows' and RowTexels'
// arithmetic exactly, so the pixels are those of the one-pixel path.
struct EightRows {
    alignas(32) int x0[8], x1[8];
    alignas(32) int32_t u[8], v[8], du[8], dv[8];
};

// ConvexRows for rows y to y + 7 (those from yEnd on get none).
__attribute__((target("avx2"), always_inline)) inline void scanEight(const Outline& o, const Box& clip, int y, int yEnd,
                                                                      EightRows* out) {
    const __m256i rows = _mm256_add_epi32(_mm256_set1_epi32(y), _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7));
    const __m256 centre = _mm256_add_ps(_mm256_cvtepi32_ps(rows), _mm256_set1_ps(0.5f));
    __m256 left = _mm256_set1_ps(INFINITY), right = _mm256_set1_ps(-INFINITY);
    for (int i = 0; i < o.edgeCount; ++i) {
        const Edge& e = o.edges[i];
        const __m256 top = _mm256_set1_ps(e.yTop);
        const __m256 crosses = _mm256_and_ps(_mm256_cmp_ps(centre, top, _CMP_GE_OQ),
                                             _mm256_cmp_ps(centre, _mm256_set1_ps(e.yBottom), _CMP_LT_OQ));
        const __m256 x =
            _mm256_add_ps(_mm256_set1_ps(e.xTop), _mm256_mul_ps(_mm256_sub_ps(centre, top), _mm256_set1_ps(e.slope)));
        left = _mm256_blendv_ps(left, _mm256_min_ps(x, left), crosses);
        right = _mm256_blendv_ps(right, _mm256_max_ps(x, right), crosses);
    }
    const __m256 half = _mm256_set1_ps(0.5f);
    const __m256i begin = ceilWithin8(_mm256_sub_ps(left, half), clip.x0, clip.x1);
    const __m256i end = ceilWithin8(_mm256_sub_ps(right, half), clip.x0, clip.x1);
    const __m256i some = _mm256_and_si256(_mm256_castps_si256(_mm256_cmp_ps(left, right, _CMP_LT_OQ)),
                                          _mm256_and_si256(_mm256_cmpgt_epi32(end, begin),
                                                           _mm256_cmpgt_epi32(_mm256_set1_epi32(yEnd), rows)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out->x0), _mm256_and_si256(begin, some));
    _mm256_store_si256(reinterpret_cast<__m256i*>(out->x1), _mm256_and_si256(end, some));
}

// Over for a whole shape (the rows of `c` within `box`) on a target at least eight pixels wide.
template <bool Tinted, bool Faded>
__attribute__((target("avx2"))) void overAvx2(SDL_Surface* target, const Outline& outline, const Box& box,
                                              const Texels* src, const TexelMap& map, const Tint& tint) {
    if (outline.edgeCount < 2) return;
    const OverLanes lanes{_mm256_set1_epi32(static_cast<int>(tint.r | tint.b << 16)),
                          _mm256_set1_epi32(static_cast<int>(tint.g | 255u << 16)),
                          _mm256_set1_epi16(static_cast<short>(Faded ? tint.a * 257 + 1 : 0))};
    auto* base = static_cast<uint8_t*>(target->pixels);
    // What the rows read of the target and the source, as locals: the pixel stores cannot be
    // taken to change them, so they stay in registers instead of being read again every row.
    const int pitch = target->pitch, width = target->w;
    const Texels source = src ? *src : Texels{};
    const int yBegin = ceilWithin(outline.minY - 0.5f, box.y0, box.y1);
    const int yEnd = ceilWithin(outline.maxY - 0.5f, box.y0, box.y1);
    const RowTexels texels(source, map);
    EightRows rows;
    for (int y = yBegin; y < yEnd; y += 8) {
        scanEight(outline, box, y, yEnd, &rows);
        if (src)
            for (int h = 0; h < 8; h += 4)
                texels.atFour(y + h, _mm_load_si128(reinterpret_cast<const __m128i*>(rows.x0 + h)),
                              _mm_load_si128(reinterpret_cast<const __m128i*>(rows.x1 + h)), rows.u + h, rows.v + h,
                              rows.du + h, rows.dv + h);
        for (int i = 0; i < 8; ++i) {
            const int x0 = rows.x0[i], x1 = rows.x1[i];
            if (x0 >= x1) continue;
            auto* row = reinterpret_cast<uint32_t*>(base + (y + i) * pitch);
            if (!src) {
                overSpan<Tinted, Faded, Texel::Flat>(row, width, x0, x1, source, Span{}, lanes);
                continue;
            }
            const Span s{rows.u[i], rows.v[i], rows.du[i], rows.dv[i]};
            if (s.dv == 0 && s.du == 65536)
                overSpan<Tinted, Faded, Texel::Along>(row, width, x0, x1, source, s, lanes);
            else
                overSpan<Tinted, Faded, Texel::Apart>(row, width, x0, x1, source, s, lanes);
        }
    }
}
#endif

// The pixel operations, one per built-in mode: op(texel, target pixel) gives the new pixel, and
// op.row(out, n, fetch) does a row of them, texels coming from fetch.next().

// Rows through the one-pixel operation.
template <class Op>
struct PixelByPixel {
    template <class Fetch>
    void row(uint32_t* out, int n, Fetch& fetch) const {
        const Op& op = static_cast<const Op&>(*this);
        for (int i = 0; i < n; ++i) out[i] = op(fetch.next(), out[i]);
    }
};

#if defined(__SSE2__)
// x / 255 rounded down in each 16-bit lane, exactly, for any x.
inline __m128i div255(__m128i x) {
    return _mm_srli_epi16(_mm_mulhi_epu16(x, _mm_set1_epi16(static_cast<short>(0x8081))), 7);
}
#endif

// dst = src * srcA + dst * (1 - srcA); alpha likewise. Nearly every draw: four pixels a step where
// SSE2 is there (eight where the CPU has AVX2: see overAvx2), with the same arithmetic as the
// single pixel; `vector` false keeps to the single pixel.
template <bool Tinted>
struct Over {
    Tint tint;
    bool vector = true;
    uint32_t operator()(uint32_t t, uint32_t d) const {
        const uint32_t a = div255((t >> 24) * tint.a);
        if (a == 0) return d;
        uint32_t rb, g;
        if (Tinted) {
            rb = div255((t & 0xFF) * tint.r) | div255(((t >> 16) & 0xFF) * tint.b) << 16;
            g = div255(((t >> 8) & 0xFF) * tint.g);
        } else {
            if (a == 255) return t;
            rb = t & kPair;
            g = (t >> 8) & 0xFF;
        }
        const uint32_t inv = 255 - a;
        rb = div255x2(rb * a) + div255x2((d & kPair) * inv);
        const uint32_t ga = (div255(g * a) | a << 16) + div255x2(((d >> 8) & kPair) * inv);
        return rb | ga << 8;
    }

    template <class Fetch>
    void row(uint32_t* out, int n, Fetch& fetch) const {
        int i = 0;
        if (!vector) {
            for (; i < n; ++i) out[i] = (*this)(fetch.next(), out[i]);
            return;
        }
#if defined(__SSE2__)
        const __m128i zero = _mm_setzero_si128();
        // The tint per 16-bit lane, two pixels a register; an untinted texel keeps its colour
        // (x * 255 / 255 is x), so the same multiply serves both.
        const __m128i tintLanes = _mm_setr_epi16(static_cast<short>(tint.r), static_cast<short>(tint.g),
                                                 static_cast<short>(tint.b), static_cast<short>(tint.a),
                                                 static_cast<short>(tint.r), static_cast<short>(tint.g),
                                                 static_cast<short>(tint.b), static_cast<short>(tint.a));
        const __m128i alphaLanes = _mm_setr_epi16(0, 0, 0, 255, 0, 0, 0, 255);
        const __m128i full = _mm_set1_epi16(255);
        const bool plain = !Tinted && tint.a == 255;
        auto two = [&](__m128i t, __m128i d) {
            t = div255(_mm_mullo_epi16(t, tintLanes));
            const __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(t, 0xFF), 0xFF);
            // Premultiplied colour; the alpha lane becomes a itself.
            const __m128i s = div255(_mm_mullo_epi16(_mm_or_si128(t, alphaLanes), a));
            return _mm_add_epi16(s, div255(_mm_mullo_epi16(d, _mm_sub_epi16(full, a))));
        };
        for (; i + 4 <= n; i += 4) {
            const __m128i t = fetch.next4();
            const int alphas = _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_srli_epi32(t, 24), zero)) & 0x1111;
            if (alphas == 0x1111) continue;  // all four transparent (text, mostly)
            auto* at = reinterpret_cast<__m128i*>(out + i);
            if (plain && _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_srai_epi32(t, 24), _mm_set1_epi32(-1))) == 0xFFFF) {
                _mm_storeu_si128(at, t);  // all four opaque
                continue;
            }
            const __m128i d = _mm_loadu_si128(at);
            const __m128i lo = two(_mm_unpacklo_epi8(t, zero), _mm_unpacklo_epi8(d, zero));
            const __m128i hi = two(_mm_unpackhi_epi8(t, zero), _mm_unpackhi_epi8(d, zero));
            _mm_storeu_si128(at, _mm_packus_epi16(lo, hi));
        }
#endif
        for (; i < n; ++i) out[i] = (*this)(fetch.next(), out[i]);
    }
};

// dst = dst + src * srcA, each channel at most 255; the target keeps its alpha.
template <bool Tinted>
struct Add : PixelByPixel<Add<Tinted>> {
    Tint tint;
    explicit Add(const Tint& t) : tint(t) {}
    uint32_t operator()(uint32_t t, uint32_t d) const {
        const Rgba c = modulate<Tinted>(t, tint);
        if (c.a == 0) return d;
        const uint32_t r = std::min(255u, div255(c.r * c.a) + (d & 0xFF));
        const uint32_t g = std::min(255u, div255(c.g * c.a) + ((d >> 8) & 0xFF));
        const uint32_t b = std::min(255u, div255(c.b * c.a) + ((d >> 16) & 0xFF));
        return r | g << 8 | b << 16 | (d & 0xFF000000u);
    }
};

// dst = src * dst; the target keeps its alpha.
template <bool Tinted>
struct Modulate : PixelByPixel<Modulate<Tinted>> {
    Tint tint;
    explicit Modulate(const Tint& t) : tint(t) {}
    uint32_t operator()(uint32_t t, uint32_t d) const {
        const Rgba c = modulate<Tinted>(t, tint);
        return div255(c.r * (d & 0xFF)) | div255(c.g * ((d >> 8) & 0xFF)) << 8 |
               div255(c.b * ((d >> 16) & 0xFF)) << 16 | (d & 0xFF000000u);
    }
};

// dst = src, transparent texels included.
template <bool Tinted>
struct Copy : PixelByPixel<Copy<Tinted>> {
    Tint tint;
    explicit Copy(const Tint& t) : tint(t) {}
    uint32_t operator()(uint32_t t, uint32_t) const {
        const Rgba c = modulate<Tinted>(t, tint);
        return c.r | c.g << 8 | c.b << 16 | c.a << 24;
    }
};

template <class Op>
void fillTextured(SDL_Surface* target, const Outline& outline, const Box& clip, const Texels& src,
                  const TexelMap& map, const Op& op) {
    const RowTexels texels(src, map);
    auto* base = static_cast<uint8_t*>(target->pixels);
    scanConvex(outline, clip, [&](int y, int x0, int x1) {
        const Span s = texels.at(y, x0, x1);
        auto* out = reinterpret_cast<uint32_t*>(base + y * target->pitch) + x0;
        const int n = x1 - x0;
        if (s.dv == 0) {
            const auto* in = reinterpret_cast<const uint32_t*>(src.pixels + (s.v >> 16) * src.pitch);
            if (s.du == 65536) {
                AlongRow fetch{in + (s.u >> 16)};
                op.row(out, n, fetch);
            } else {
                StepRow fetch(in, s.u, s.du);
                op.row(out, n, fetch);
            }
            return;
        }
        StepBoth fetch(src.pixels, src.pitch, s.u, s.v, s.du, s.dv);
        op.row(out, n, fetch);
    });
}

template <class Op>
void fillFlat(SDL_Surface* target, const Outline& outline, const Box& clip, const Op& op) {
    auto* base = static_cast<uint8_t*>(target->pixels);
    scanConvex(outline, clip, [&](int y, int x0, int x1) {
        Flat fetch;
        op.row(reinterpret_cast<uint32_t*>(base + y * target->pitch) + x0, x1 - x0, fetch);
    });
}

}  // namespace

// One queued draw: the shape, what fills it, and where.
struct Command : Draw {
    explicit Command(const Draw& draw) : Draw(draw) {}
    Outline outline;  // of the points, worked out once for all the strips it is drawn in
    Box clip;    // the clip in force when it was drawn
    int rowBegin, rowEnd;  // rows it can touch, within the clip
};

namespace {

// Draws the command's pixels that lie in `box` (within its clip); `vector` false keeps every
// blend to the single-pixel arithmetic.
void fill(SDL_Surface* target, const Command& c, const Box& box, bool vector) {
    // Fully transparent over or added: nothing changes.
    if (c.tint.a == 0 && (c.mode == SDL_BLENDMODE_BLEND || c.mode == SDL_BLENDMODE_ADD)) return;
    if (!c.textured && (c.mode == SDL_BLENDMODE_NONE || (c.mode == SDL_BLENDMODE_BLEND && c.tint.a == 255))) {
        // An opaque colour (a backdrop, mostly): the pixels are simply set.
        const uint32_t colour = c.tint.r | c.tint.g << 8 | c.tint.b << 16 | c.tint.a << 24;
        auto* base = static_cast<uint8_t*>(target->pixels);
        scanConvex(c.outline, box, [&](int y, int x0, int x1) {
            std::fill_n(reinterpret_cast<uint32_t*>(base + y * target->pitch) + x0, x1 - x0, colour);
        });
        return;
    }
    const bool white = c.tint.white();
    auto run = [&](const auto& op) {
        if (c.textured) fillTextured(target, c.outline, box, c.texels, c.map, op);
        else fillFlat(target, c.outline, box, op);
    };
    const Tint& tint = c.tint;
#if defined(KORVEL_AVX2)
    if (c.mode == SDL_BLENDMODE_BLEND && vector && target->w >= 8 && (!c.textured || c.texels.pitch / 4 <= 32767) &&
        cpuHasAvx2()) {
        const Texels* src = c.textured ? &c.texels : nullptr;
        const bool faded = tint.a < 255;
        if (white) {
            if (faded) overAvx2<false, true>(target, c.outline, box, src, c.map, tint);
            else overAvx2<false, false>(target, c.outline, box, src, c.map, tint);
        } else {
            if (faded) overAvx2<true, true>(target, c.outline, box, src, c.map, tint);
            else overAvx2<true, false>(target, c.outline, box, src, c.map, tint);
        }
        return;
    }
#endif
    switch (c.mode) {
        case SDL_BLENDMODE_NONE: white ? run(Copy<false>(tint)) : run(Copy<true>(tint)); break;
        case SDL_BLENDMODE_ADD: white ? run(Add<false>(tint)) : run(Add<true>(tint)); break;
        case SDL_BLENDMODE_MOD: white ? run(Modulate<false>(tint)) : run(Modulate<true>(tint)); break;
        default: white ? run(Over<false>{tint, vector}) : run(Over<true>{tint, vector}); break;
    }
}

}  // namespace

}  // namespace raster

namespace {

constexpr int kStripRows = 8;
constexpr int kBandStrips = 4;
// Below this many pixels a frame is drawn on the calling thread: waking workers costs more.
constexpr double kParallelWork = 150000;
// How long a worker done with a frame looks for the next before it sleeps.
constexpr std::chrono::microseconds kLookAhead{300};

}  // namespace

OffscreenRasterizer::OffscreenRasterizer(SDL_Surface* target)
    : m_target(target), m_threads(defaultThreads()),
      m_strips(static_cast<size_t>((target->h + kStripRows - 1) / kStripRows)) {}

OffscreenRasterizer::~OffscreenRasterizer() {
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    for (std::condition_variable& wake : m_wake) wake.notify_one();
    for (std::thread& t : m_workers) t.join();
    releaseSources();
}

void OffscreenRasterizer::setThreadCount(int threads) {
    m_threads = threads > 0 ? std::min(threads, kMaxThreads) : defaultThreads();
}

void OffscreenRasterizer::add(const raster::Draw& draw, SDL_Surface* source, int x0, int y0, int x1, int y1) {
    raster::Command command(draw);
    command.clip = raster::Box{x0, y0, x1, y1};
    float minY = command.points[0].y, maxY = command.points[0].y;
    for (int i = 1; i < command.count; ++i) {
        minY = std::min(minY, command.points[i].y);
        maxY = std::max(maxY, command.points[i].y);
    }
    command.rowBegin = raster::ceilWithin(minY - 0.5f, y0, y1);
    command.rowEnd = raster::ceilWithin(maxY - 0.5f, y0, y1);
    if (command.rowBegin >= command.rowEnd) return;
    command.outline = raster::outlineOf(command.points, command.count);
    if (source && (m_sources.empty() || m_sources.back() != source)) {
        ++source->refcount;  // SDL_FreeSurface gives it back
        m_sources.push_back(source);
    }
    // Binned as it comes, while it is in the cache: the strips' lists are ready at the flush.
    const int index = static_cast<int>(m_commands.size());
    const int strips = static_cast<int>(m_strips.size());
    for (int s = command.rowBegin / kStripRows; s * kStripRows < command.rowEnd && s < strips; ++s)
        m_strips[static_cast<size_t>(s)].push_back(index);
    m_commands.push_back(command);
    const float minX = std::min({command.points[0].x, command.points[1].x, command.points[2].x,
                                 command.points[command.count - 1].x});
    const float maxX = std::max({command.points[0].x, command.points[1].x, command.points[2].x,
                                 command.points[command.count - 1].x});
    const float width = std::min(maxX, static_cast<float>(command.clip.x1)) -
                        std::max(minX, static_cast<float>(command.clip.x0));
    if (width > 0) m_work += static_cast<double>(width) * (command.rowEnd - command.rowBegin);
}

void OffscreenRasterizer::flush() {
    if (m_commands.empty()) {
        if (m_clearPending) clearRows(0, m_target->h);
        m_clearPending = false;
        return;
    }
    const int shares = m_work >= kParallelWork ? m_threads : 1;
    if (shares > 1) {
        while (static_cast<int>(m_workers.size()) < shares - 1) {
            const int index = static_cast<int>(m_workers.size()) + 1;
            m_workers.emplace_back([this, index] { work(index); });
        }
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_shares = shares;
            m_open = true;
            m_nextStrip.store(0);
            m_published.store(++m_generation, std::memory_order_release);
        }
        // The workers wake one another (see work): this thread wakes one and starts drawing.
        m_wake[1].notify_one();
        runStrips();
        // Every strip is taken: only the workers still drawing one are waited for. One the
        // machine has not woken yet finds the frame closed and draws nothing.
        std::unique_lock<std::mutex> lock(m_mutex);
        m_done.wait(lock, [this] { return m_active == 0; });
        m_open = false;
    } else if (m_work >= kParallelWork) {
        runBands();
    } else {
        if (m_clearPending) clearRows(0, m_target->h);
        for (const raster::Command& c : m_commands) raster::fill(m_target, c, c.clip, m_vector);
    }
    m_clearPending = false;
    m_commands.clear();  // keeps its room for the next frame, as do the strips' lists
    for (std::vector<int>& strip : m_strips) strip.clear();
    m_work = 0;
    releaseSources();
}

int OffscreenRasterizer::defaultThreads() {
    const unsigned int cores = std::thread::hardware_concurrency();
    return static_cast<int>(std::max(1u, std::min(cores, 8u)));
}

void OffscreenRasterizer::runStrips() {
    const int strips = static_cast<int>(m_strips.size());
    for (int s = m_nextStrip.fetch_add(1); s < strips; s = m_nextStrip.fetch_add(1))
        drawRows(m_strips[static_cast<size_t>(s)], s * kStripRows, std::min(m_target->h, (s + 1) * kStripRows));
}

// A big frame on one thread goes band by band, a band being a few strips: each band's rows stay
// in the cache while all of its draws run, instead of every draw reaching across the whole
// target, and a draw is set up once a band rather than once a strip (no threads share the work).
void OffscreenRasterizer::runBands() {
    const int strips = static_cast<int>(m_strips.size());
    for (int first = 0; first < strips; first += kBandStrips) {
        const int last = std::min(strips, first + kBandStrips);
        // The band's draws in the order they came: the union of its strips' lists.
        m_band.clear();
        for (int s = first; s < last; ++s) {
            const std::vector<int>& strip = m_strips[static_cast<size_t>(s)];
            m_merged.resize(m_band.size() + strip.size());
            m_merged.erase(std::set_union(m_band.begin(), m_band.end(), strip.begin(), strip.end(), m_merged.begin()),
                           m_merged.end());
            m_band.swap(m_merged);
        }
        drawRows(m_band, first * kStripRows, std::min(m_target->h, last * kStripRows));
    }
}

void OffscreenRasterizer::drawRows(const std::vector<int>& commands, int y0, int y1) {
    if (m_clearPending) clearRows(y0, y1);
    for (int index : commands) {
        const raster::Command& c = m_commands[static_cast<size_t>(index)];
        raster::Box box = c.clip;
        box.y0 = std::max(box.y0, y0);
        box.y1 = std::min(box.y1, y1);
        if (box.y0 < box.y1) raster::fill(m_target, c, box, m_vector);
    }
}

// Worker `index` (from 1) is woken by worker index / 2 (1 by the flushing thread) and wakes
// 2 index and 2 index + 1: a frame costs each thread at most two wake-ups, and all are up
// after three rounds of them.
void OffscreenRasterizer::work(int index) {
    uint64_t seen = 0;
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (!m_stop && m_generation == seen) {
            // Frames come one after another: a worker that looks for the next one a little
            // while before it sleeps starts on it without waiting to be woken.
            lock.unlock();
            const auto until = std::chrono::steady_clock::now() + kLookAhead;
            while (m_published.load(std::memory_order_acquire) == seen &&
                   std::chrono::steady_clock::now() < until)
                std::this_thread::yield();
            lock.lock();
        }
        m_wake[static_cast<size_t>(index)].wait(lock, [&] { return m_stop || m_generation != seen; });
        if (m_stop) return;
        seen = m_generation;
        const int shares = m_shares;
        const bool draw = m_open && index < shares;
        if (draw) ++m_active;
        lock.unlock();
        for (int next = 2 * index; next <= 2 * index + 1 && next < shares; ++next)
            m_wake[static_cast<size_t>(next)].notify_one();
        if (draw) runStrips();
        lock.lock();
        if (draw && --m_active == 0) m_done.notify_one();
    }
}

void OffscreenRasterizer::clearRows(int y0, int y1) {
    auto* base = static_cast<uint8_t*>(m_target->pixels);
#if defined(__x86_64__)
    // Rows packed end to end are one string store: the CPU writes whole cache lines without
    // reading them first, where a fill of vector stores reads every line it overwrites.
    if (m_target->pitch == m_target->w * 4) {
        void* at = base + y0 * m_target->pitch;
        size_t words = static_cast<size_t>(y1 - y0) * static_cast<size_t>(m_target->w);
        asm volatile("rep stosl" : "+D"(at), "+c"(words) : "a"(m_clearColour) : "memory");
        return;
    }
#endif
    for (int y = y0; y < y1; ++y)
        std::fill_n(reinterpret_cast<uint32_t*>(base + y * m_target->pitch), m_target->w, m_clearColour);
}

void OffscreenRasterizer::releaseSources() {
    for (SDL_Surface* source : m_sources) SDL_FreeSurface(source);
    m_sources.clear();
}

}  // namespace engine
