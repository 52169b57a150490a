/*
 * Makes RGBA surfaces in memory, draws lines of text and turns surfaces into PNG or JPEG bytes.
 * Text is split into runs, each in the first font of a FontCache that has its characters, and the
 * runs are then drawn and joined on one baseline. The cache starts SDL_ttf and opens its whole
 * chain the first time a size is asked for, and closes the fonts when it is destroyed. Both
 * encoders write through an SDL_RWops that fills a byte vector. Failing to open a font, make a
 * surface or encode one throws ContentError.
 */
#include "content_gen/Canvas.h"

#include "content_gen/ContentError.h"

#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifndef KORVEL_CONTENT_FONTS
#define KORVEL_CONTENT_FONTS \
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf:/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf"
#endif

namespace content {

namespace {

// Held while fonts are opened or closed, not while they measure or draw.
std::mutex g_fontOpenMutex;  // FreeType face creation shares the library object

// An SDL_RWops that appends to a byte vector.
struct VectorWriter {
    // Writes at the current position, overwriting or growing as needed: 5 bytes at position 10 of
    // a 12-byte vector make it 15 long. data1 points to the vector and data2 holds the position as
    // a number, not an address. SDL expects the count of items back, not of bytes.
    static size_t write(SDL_RWops* ctx, const void* ptr, size_t size, size_t num) {
        auto* out = static_cast<Bytes*>(ctx->hidden.unknown.data1);
        size_t n = size * num;
        auto* p = static_cast<const unsigned char*>(ptr);
        size_t pos = static_cast<size_t>(reinterpret_cast<intptr_t>(ctx->hidden.unknown.data2));
        if (pos + n > out->size()) out->resize(pos + n);
        std::memcpy(out->data() + pos, p, n);
        ctx->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(pos + n));
        return num;
    }
    // A target before the start fails and leaves the position alone. One past the end is accepted;
    // the next write's resize fills the gap with zeros.
    static Sint64 seek(SDL_RWops* ctx, Sint64 offset, int whence) {
        auto* out = static_cast<Bytes*>(ctx->hidden.unknown.data1);
        Sint64 pos = reinterpret_cast<intptr_t>(ctx->hidden.unknown.data2);
        Sint64 to = whence == RW_SEEK_SET ? offset : whence == RW_SEEK_CUR ? pos + offset
                                                                           : static_cast<Sint64>(out->size()) + offset;
        if (to < 0) return -1;
        ctx->hidden.unknown.data2 = reinterpret_cast<void*>(static_cast<intptr_t>(to));
        return to;
    }
    static Sint64 size(SDL_RWops* ctx) {
        return static_cast<Sint64>(static_cast<Bytes*>(ctx->hidden.unknown.data1)->size());
    }
    // The stream is for output only, so a read reports no items.
    static size_t read(SDL_RWops*, void*, size_t, size_t) { return 0; }
    // Frees the stream alone; the vector belongs to whoever called open() and keeps the bytes.
    static int close(SDL_RWops* ctx) {
        SDL_FreeRW(ctx);
        return 0;
    }
    // `out` must outlive the stream, which keeps a bare pointer to it. The null data2 means
    // position 0.
    static SDL_RWops* open(Bytes* out) {
        SDL_RWops* rw = SDL_AllocRW();
        if (!rw) throw ContentError(std::string("out of memory: ") + SDL_GetError());
        rw->type = SDL_RWOPS_UNKNOWN;
        rw->write = &VectorWriter::write;
        rw->seek = &VectorWriter::seek;
        rw->size = &VectorWriter::size;
        rw->read = &VectorWriter::read;
        rw->close = &VectorWriter::close;
        rw->hidden.unknown.data1 = out;
        rw->hidden.unknown.data2 = nullptr;
        return rw;
    }
};

// Splits a text into runs that one font of the chain draws.
std::vector<std::pair<TTF_Font*, std::string>> runsOf(FontCache& fonts, int size, const std::string& text) {
    std::vector<char32_t> points;
    std::vector<std::pair<TTF_Font*, std::string>> runs;
    // A text that decodeUtf8 rejects gives no runs, so lineWidth returns 0 and renderLine null.
    if (!decodeUtf8(text, points)) return runs;
    // Takes the characters that no font of the chain has, so they are not dropped. front() is
    // valid because get() throws on an empty chain.
    TTF_Font* primary = fonts.get(size).front();
    for (char32_t c : points) {
        TTF_Font* f = fonts.pick(size, c);
        if (!f) f = primary;
        std::string utf8;
        // Back to UTF-8, since the SDL_ttf calls take strings: U+00E9 becomes 0xC0 | 3 = 0xC3,
        // then 0x80 | 0x29 = 0xA9.
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xc0 | (c >> 6));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xe0 | (c >> 12));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        } else {
            utf8 += static_cast<char>(0xf0 | (c >> 18));
            utf8 += static_cast<char>(0x80 | ((c >> 12) & 0x3f));
            utf8 += static_cast<char>(0x80 | ((c >> 6) & 0x3f));
            utf8 += static_cast<char>(0x80 | (c & 0x3f));
        }
        // Only neighbours share a run. Two Latin letters, a CJK one and a Latin one give three
        // runs, the last back in the first font.
        if (runs.empty() || runs.back().first != f) runs.emplace_back(f, "");
        runs.back().second += utf8;
    }
    return runs;
}

}  // namespace

// Defined here so that the header needs no more than a forward declaration of SDL_Surface.
void SurfaceDeleter::operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }

Surface makeSurface(int w, int h) {
    // A width or height below 1 is raised to 1, so the surface can be larger than asked for.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, std::max(w, 1), std::max(h, 1), 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) throw ContentError("cannot make a " + std::to_string(w) + "x" + std::to_string(h) + " picture: " + SDL_GetError());
    SDL_FillRect(s, nullptr, SDL_MapRGBA(s->format, 0, 0, 0, 0));
    // Blitting this surface later copies its alpha too, unless the caller turns blending on.
    SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_NONE);
    return Surface(s);
}

void initText() {
    static std::once_flag once;
    static std::string failure;
    // The lambda stores the failure instead of throwing: an exception would leave the flag unset
    // and the next call would try again. This way every later call throws the same message.
    std::call_once(once, [] {
        if (TTF_Init() != 0) failure = std::string("cannot start SDL_ttf: ") + TTF_GetError();
    });
    if (!failure.empty()) throw ContentError(failure);
}

std::vector<std::string> defaultFontPaths() {
    const char* env = std::getenv("KORVEL_CONTENT_FONTS");
    // A variable that is set but empty counts as not set.
    std::string list = env && *env ? env : KORVEL_CONTENT_FONTS;
    std::vector<std::string> out;
    size_t start = 0;
    // With <= a trailing ':' gets one more pass, which finds an empty part and stops. Empty parts
    // are skipped, so "a.ttf::b.ttf" gives two paths.
    while (start <= list.size()) {
        size_t colon = list.find(':', start);
        std::string part = list.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!part.empty()) out.push_back(part);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return out;
}

std::string copiedFontPath(const std::vector<std::string>& chain) { return chain.empty() ? "" : chain.back(); }

FontCache::FontCache(std::vector<std::string> paths) : paths_(std::move(paths)) {}

FontCache::~FontCache() {
    std::lock_guard<std::mutex> lock(g_fontOpenMutex);
    for (auto& kv : fonts_)
        for (TTF_Font* f : kv.second) TTF_CloseFont(f);
}

// Opens the whole chain at this size once and keeps it. The reference stays valid when other sizes
// are added, since a std::map does not move its elements.
const std::vector<TTF_Font*>& FontCache::get(int size) {
    auto it = fonts_.find(size);
    if (it != fonts_.end()) return it->second;
    initText();
    if (paths_.empty()) throw ContentError("no font to draw with (KORVEL_CONTENT_FONTS is empty)");
    std::vector<TTF_Font*> chain;
    for (const auto& p : paths_) {
        TTF_Font* f = nullptr;
        {
            // The lock ends with this block because the error branch takes the same mutex again,
            // and a std::mutex locked twice by one thread would hang.
            std::lock_guard<std::mutex> lock(g_fontOpenMutex);
            f = TTF_OpenFont(p.c_str(), size);
        }
        if (!f) {
            std::lock_guard<std::mutex> lock(g_fontOpenMutex);
            // The fonts opened so far are not in `fonts_` yet, so the destructor would miss them.
            // Nothing is cached for this size, and a later call tries again.
            for (TTF_Font* g : chain) TTF_CloseFont(g);
            throw ContentError(p + ": cannot open the font: " + TTF_GetError());
        }
        chain.push_back(f);
    }
    return fonts_[size] = chain;
}

// Null leaves the choice to the caller: runsOf falls back to the first font, while makeFont treats
// it as an error.
TTF_Font* FontCache::pick(int size, char32_t c) {
    for (TTF_Font* f : get(size))
        if (TTF_GlyphIsProvided32(f, static_cast<Uint32>(c))) return f;
    return nullptr;
}

int lineSkip(FontCache& fonts, int size) {
    int skip = 0;
    // The largest skip of the chain, whatever the text, so a line that needs a fallback font gets
    // enough room as well.
    for (TTF_Font* f : fonts.get(size)) skip = std::max(skip, TTF_FontLineSkip(f));
    return skip;
}

int lineWidth(FontCache& fonts, int size, const std::string& text) {
    int total = 0;
    for (const auto& run : runsOf(fonts, size, text)) {
        int w = 0, h = 0;
        // A run that cannot be measured adds nothing.
        if (TTF_SizeUTF8(run.first, run.second.c_str(), &w, &h) == 0) total += w;
    }
    return total;
}

Surface renderLine(FontCache& fonts, int size, const std::string& text, const Rgb& color, int* ascentOut) {
    SDL_Color ink{color.r, color.g, color.b, 255};
    // The baseline sits below the tallest ascent of the fonts this line uses.
    auto runs = runsOf(fonts, size, text);
    int ascent = 0;
    for (const auto& run : runs) ascent = std::max(ascent, TTF_FontAscent(run.first));
    // Set before the early return, so the caller gets a value even when the result is null; it is
    // 0 when there are no runs.
    if (ascentOut) *ascentOut = ascent;
    std::vector<std::pair<Surface, int>> parts;  // picture, its font's ascent
    int width = 0;
    for (const auto& run : runs) {
        SDL_Surface* t = TTF_RenderUTF8_Blended(run.first, run.second.c_str(), ink);
        // A run that cannot be drawn is left out and takes no width.
        if (!t) continue;
        width += t->w;
        parts.emplace_back(Surface(t), TTF_FontAscent(run.first));
    }
    if (parts.empty() || width == 0) return nullptr;
    int height = 0;
    // Each part moves down by the ascent its font lacks. With ascents 13 and 15 the first part
    // starts at row 2, and if it is 17 high the line needs 19 rows.
    for (const auto& p : parts) height = std::max(height, ascent - p.second + p.first->h);
    Surface line = makeSurface(width, height);
    int x = 0;
    for (auto& p : parts) {
        // Blending onto the transparent line would darken the soft edges of the letters; a plain
        // copy keeps colour and alpha as drawn.
        SDL_SetSurfaceBlendMode(p.first.get(), SDL_BLENDMODE_NONE);
        SDL_Rect at{x, ascent - p.second, p.first->w, p.first->h};
        SDL_BlitSurface(p.first.get(), nullptr, line.get(), &at);
        x += p.first->w;
    }
    return line;
}

void copyInto(SDL_Surface* dst, SDL_Surface* src, int x, int y) {
    // This setting stays on `src` after the call.
    SDL_SetSurfaceBlendMode(src, SDL_BLENDMODE_NONE);
    SDL_Rect at{x, y, src->w, src->h};
    SDL_BlitSurface(src, nullptr, dst, &at);
}

Bytes encodePng(SDL_Surface* s) {
    Bytes out;
    SDL_RWops* rw = VectorWriter::open(&out);
    // The 1 has SDL_image close the stream, which frees the SDL_RWops but not `out`.
    if (IMG_SavePNG_RW(s, rw, 1) != 0) throw ContentError(std::string("cannot encode a PNG: ") + IMG_GetError());
    return out;
}

Bytes encodeJpeg(SDL_Surface* s) {
    Bytes out;
    SDL_RWops* rw = VectorWriter::open(&out);
    if (IMG_SaveJPG_RW(s, rw, 1, 90) != 0) throw ContentError(std::string("cannot encode a JPEG: ") + IMG_GetError());
    return out;
}

}  // namespace content
