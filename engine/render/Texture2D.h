#pragma once
// A picture in memory (RGBA, 8 bits a channel). Back ends upload it to the GPU or the software
// renderer when first drawn and keep their copy in the back-end slot.
#include <memory>
#include <string>

#include "engine/base/Ref.h"
#include "engine/base/Types.h"

struct SDL_Surface;

namespace engine {

class Texture2D : public Ref {
public:
    // Takes ownership of the surface (converted to RGBA32 when needed); null surface gives null.
    static Texture2D* createWithSurface(SDL_Surface* surface);
    // Decodes a PNG/JPEG/... file (by content, whatever its name); null when it cannot be read.
    static Texture2D* createWithImageFile(const std::string& fullPath);
    // A picture's size without its pixels (getSurface() is null), for back ends that draw none.
    static Texture2D* createWithSize(int width, int height);
    // The width and height a PNG or JPEG file's header gives, without decoding it; false for
    // other formats and for files that cannot be read.
    static bool readImageSize(const std::string& fullPath, int* width, int* height);
    ~Texture2D() override;

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    Size getContentSize() const { return Size(static_cast<float>(m_width), static_cast<float>(m_height)); }
    SDL_Surface* getSurface() const { return m_surface; }
    const std::string& getPath() const { return m_path; }
    void setPath(const std::string& path) { m_path = path; }
    // Premultiplied pixels blend with (ONE, ONE_MINUS_SRC_ALPHA).
    bool hasPremultipliedAlpha() const { return false; }

    // Back-end data for this texture (an uploaded copy); the back end owns and frees it.
    struct BackendData {
        virtual ~BackendData() = default;
    };
    BackendData* getBackendData() const { return m_backend.get(); }
    void setBackendData(std::unique_ptr<BackendData> data) { m_backend = std::move(data); }

    Texture2D();

private:
    SDL_Surface* m_surface = nullptr;
    int m_width = 0;
    int m_height = 0;
    std::string m_path;
    std::unique_ptr<BackendData> m_backend;
};

}  // namespace engine
