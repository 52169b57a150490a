#pragma once

// SDL surfaces for the generated pictures (no window or video needed) and
// encoding them as PNG or JPEG bytes in memory.

#include "content_gen/Manifest.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

struct SDL_Surface;
typedef struct _TTF_Font TTF_Font;

namespace content {

using Bytes = std::vector<unsigned char>;

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const;
};
using Surface = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// A new RGBA surface, fully transparent. Throws ContentError.
Surface makeSurface(int w, int h);

// A chain of TrueType files opened by point size: each character is drawn
// with the first file that has it (a Latin font, then the CJK fallback).
// Not thread-safe: one per thread.
class FontCache {
public:
    explicit FontCache(std::vector<std::string> paths);
    ~FontCache();
    FontCache(const FontCache&) = delete;
    FontCache& operator=(const FontCache&) = delete;

    // The fonts of the chain at that size; throws ContentError when a file cannot be opened.
    const std::vector<TTF_Font*>& get(int size);
    // The first font of the chain that has the character, or null.
    TTF_Font* pick(int size, char32_t c);
    const std::vector<std::string>& paths() const { return paths_; }

private:
    std::vector<std::string> paths_;
    std::map<int, std::vector<TTF_Font*>> fonts_;
};

// A line of text drawn with the chain, every run of characters in the font
// that has them, on one baseline. `ascent` receives the baseline's distance
// from the top. Returns null for an empty text.
Surface renderLine(FontCache& fonts, int size, const std::string& text, const Rgb& color, int* ascent = nullptr);
int lineWidth(FontCache& fonts, int size, const std::string& text);
int lineSkip(FontCache& fonts, int size);

// Copies `src` into `dst` at (x, y) without blending.
void copyInto(SDL_Surface* dst, SDL_Surface* src, int x, int y);

Bytes encodePng(SDL_Surface* s);   // throws ContentError
Bytes encodeJpeg(SDL_Surface* s);  // quality 90; throws ContentError

// Starts SDL_ttf once for the process (idempotent); throws ContentError.
void initText();

// The TrueType files the generator draws with, in order of preference:
// $KORVEL_CONTENT_FONTS (paths joined by ':') when set, else the build's
// default (DejaVu Sans, then Droid Sans Fallback).
std::vector<std::string> defaultFontPaths();

// The CJK-capable file copied for "ttf" entries: the last of the chain.
std::string copiedFontPath(const std::vector<std::string>& chain);

}  // namespace content
