/*
 * Builds textures from surfaces, image files or a bare size, and reads picture sizes from PNG and
 * JPEG headers without decoding. Each create function hands back an autoreleased object, so a
 * caller that keeps it must retain it. The size reader tries PNG first and then JPEG on the same
 * stream, and leaves the outputs untouched when it returns false.
 */
#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include <cstdint>
#include <cstring>
#include <fstream>

#include "engine/base/Log.h"

namespace engine {

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    // Reset by hand because members are destroyed only after this body, when the surface would
    // already be gone.
    m_backend.reset();
    if (m_surface) SDL_FreeSurface(m_surface);
}

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
        // The source is freed whether or not the conversion worked, so the caller must not touch
        // its surface after this call, even when it gets null.
        SDL_FreeSurface(surface);
        if (!rgba) {
            ELOG_ERROR("texture", "cannot convert a surface to RGBA: %s", SDL_GetError());
            return nullptr;
        }
    }
    auto* texture = new Texture2D();
    texture->m_surface = rgba;
    texture->m_width = rgba->w;
    texture->m_height = rgba->h;
    texture->autorelease();
    return texture;
}

Texture2D* Texture2D::createWithSize(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    auto* texture = new Texture2D();
    texture->m_width = width;
    texture->m_height = height;
    texture->autorelease();
    return texture;
}

namespace {

// Reads up to four bytes, most significant first: 00 00 05 00 gives 5 * 256 = 1280.
uint32_t bigEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// PNG: the signature, then the IHDR chunk with width and height first.
bool pngSize(std::istream& in, int* width, int* height) {
    // 8 signature bytes, 4 of chunk length, 4 of chunk type, then width at offset 16 and height at
    // 20.
    unsigned char head[24];
    if (!in.read(reinterpret_cast<char*>(head), sizeof(head))) return false;
    static const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (std::memcmp(head, kSignature, 8) != 0 || std::memcmp(head + 12, "IHDR", 4) != 0) return false;
    const uint32_t w = bigEndian(head + 16, 4), h = bigEndian(head + 20, 4);
    // The upper bound keeps the casts to int from overflowing.
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF) return false;
    *width = static_cast<int>(w);
    *height = static_cast<int>(h);
    return true;
}

// JPEG: walks the marker segments up to the first start-of-frame, which holds the size.
bool jpegSize(std::istream& in, int* width, int* height) {
    unsigned char soi[2];
    if (!in.read(reinterpret_cast<char*>(soi), 2) || soi[0] != 0xFF || soi[1] != 0xD8) return false;
    for (;;) {
        int byte = in.get();
        while (byte == 0xFF) byte = in.get();  // fill bytes before a marker
        if (byte == EOF) return false;
        const int marker = byte;
        if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // end of image or scan before any frame
        unsigned char length[2];
        if (!in.read(reinterpret_cast<char*>(length), 2)) return false;
        const uint32_t size = bigEndian(length, 2);
        if (size < 2) return false;
        // C4, C8 and CC lie within the start-of-frame range but are not frames, so they are
        // skipped by length like other segments.
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            unsigned char sof[5];  // precision, height, width
            // The length counts its own two bytes, so 7 is the least that holds the five read
            // here.
            if (size < 7 || !in.read(reinterpret_cast<char*>(sof), 5)) return false;
            const uint32_t h = bigEndian(sof + 1, 2), w = bigEndian(sof + 3, 2);
            if (w == 0 || h == 0) return false;
            *width = static_cast<int>(w);
            *height = static_cast<int>(h);
            return true;
        }
        // The two length bytes are already consumed: a size of 16 leaves 14 to skip before the
        // next marker.
        if (!in.seekg(static_cast<std::streamoff>(size - 2), std::ios::cur)) return false;
    }
}

}  // namespace

bool Texture2D::readImageSize(const std::string& fullPath, int* width, int* height) {
    std::ifstream in(fullPath, std::ios::binary);
    if (!in) return false;
    if (pngSize(in, width, height)) return true;
    // A file shorter than the PNG header leaves the stream failed, and seekg does nothing until
    // that state is cleared.
    in.clear();
    in.seekg(0);
    return jpegSize(in, width, height);
}

Texture2D* Texture2D::createWithImageFile(const std::string& fullPath) {
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) return nullptr;
    Texture2D* texture = createWithSurface(surface);
    if (texture) texture->setPath(fullPath);
    return texture;
}

}  // namespace engine
