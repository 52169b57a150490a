#include "engine/render/Texture2D.h"

#include <SDL.h>
#include <SDL_image.h>

#include "engine/base/Log.h"

namespace engine {

Texture2D::Texture2D() = default;

Texture2D::~Texture2D() {
    m_backend.reset();
    if (m_surface) SDL_FreeSurface(m_surface);
}

Texture2D* Texture2D::createWithSurface(SDL_Surface* surface) {
    if (!surface) return nullptr;
    SDL_Surface* rgba = surface;
    if (surface->format->format != SDL_PIXELFORMAT_RGBA32) {
        rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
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

Texture2D* Texture2D::createWithImageFile(const std::string& fullPath) {
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) return nullptr;
    Texture2D* texture = createWithSurface(surface);
    if (texture) texture->setPath(fullPath);
    return texture;
}

}  // namespace engine
