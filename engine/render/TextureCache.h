#pragma once
// Textures by file, loaded once and shared. Render thread only; the asynchronous load decodes
// the file on a worker thread and hands the texture over on the render thread. When the renderer
// in use draws no pixels, PNG and JPEG files are not decoded: their textures keep the size their
// header gives.
#include <array>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/BackgroundJob.h"

struct SDL_Surface;

namespace engine {

class Scheduler;
class Texture2D;

class TextureCache {
public:
    using Callback = std::function<void(Texture2D* texture)>;

    static TextureCache* getInstance();
    // Stops the worker (waiting for a decode in progress), drops pending callbacks and every texture.
    static void destroyInstance();

    // The file's texture, loaded now when it is not cached yet (names resolve through FileUtils;
    // the entry is keyed by the full path). A missing or undecodable file is logged once and gives null.
    Texture2D* addImage(const std::string& fileName);
    // Loads in the background. The callback always runs later, on the render thread, as one of the
    // functions the director runs in a frame (never inside this call, even for a cached texture);
    // it gets null when the file cannot be loaded. Requests for a file already being decoded share
    // the one decode.
    void addImageAsync(const std::string& fileName, Callback callback);

    // By full path or by the name it was loaded with; null when not cached.
    Texture2D* getTextureForKey(const std::string& key) const;
    void removeTextureForKey(const std::string& key);
    void removeTexture(Texture2D* texture);
    // Drops the textures nothing but the cache holds.
    void removeUnusedTextures();
    void removeAllTextures();
    // Forgets the cached copy and reads the file again (a file rewritten on disk, such as an avatar).
    // Holders of the old texture keep the old picture.
    Texture2D* reloadTexture(const std::string& fileName);
    size_t getTextureCount() const { return m_textures.size(); }

    // The 128-bit key of encrypted textures (four 32-bit words), handed over once by the game
    // before any texture loads. Our own textures are plain PNG, so it is only kept; it outlives
    // the cache and is never logged.
    static void setEncryptionKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3);
    static bool hasEncryptionKey();
    static std::array<uint32_t, 4> getEncryptionKey();

private:
    TextureCache();
    ~TextureCache();
    std::string keyFor(const std::string& name) const;
    void insert(const std::string& fullPath, Texture2D* texture);
    void useCurrentScheduler();
    void workerLoop();
    // Hands over the decodes up to `upTo` (a serial), in order.
    void finishDecoded(unsigned long upTo);

    std::map<std::string, Texture2D*> m_textures;  // full path -> texture (retained)

    // Shared with the worker, under m_mutex.
    struct Decoded {
        std::string path;
        SDL_Surface* surface;  // null when only the size was read, or the file was unreadable
        int width = 0;
        int height = 0;
        unsigned long serial = 0;  // in the order the worker finished them
    };
    struct Queued {
        std::string path;
        bool pixels = true;  // false: read the size alone
        BackgroundJob job;
    };
    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::vector<Queued> m_queue;
    std::vector<Decoded> m_decoded;
    unsigned long m_lastSerial = 0;  // of the last decode finished
    Scheduler* m_scheduler = nullptr;  // retained: where the worker posts its completions
    bool m_stop = false;
    std::thread m_worker;

    // Render thread only: callbacks waiting per full path.
    std::map<std::string, std::vector<Callback>> m_waiting;
};

}  // namespace engine
