/*
 * Keeps textures by full path, with one reference held for each entry. A synchronous load decodes
 * on the spot, while an asynchronous one queues the path for a single worker, which stores its
 * result under a rising serial and posts finishDecoded to the scheduler. That call makes the
 * texture, caches it and runs the waiting callbacks. The texture map and the waiting callbacks are
 * touched by the render thread alone and need no lock; the queue, the results, the scheduler
 * pointer and the stop flag are shared with the worker under m_mutex.
 */
#include "engine/render/TextureCache.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <iterator>

#include "engine/base/Log.h"
#include "engine/nodes/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/Texture2D.h"
#include "engine/scheduler/Scheduler.h"

namespace engine {
namespace {

const char* const kTag = "engine";
TextureCache* g_instance = nullptr;

// Both ways of loading log under the same per-path key, so a file that fails in each is reported
// once.
void logUnreadable(const std::string& fullPath, const char* why) {
    logOnce("texture-missing:" + fullPath, LogLevel::Error, kTag, "cannot load the texture '%s': %s",
            fullPath.c_str(), why);
}

// Pictures are decoded unless the renderer in use draws no pixels (no renderer yet: decoded).
bool pixelsWanted() {
    const Renderer* renderer = Director::getInstance()->getRenderer();
    return !renderer || renderer->needsPixels();
}

}  // namespace

TextureCache* TextureCache::getInstance() {
    if (!g_instance) g_instance = new TextureCache();
    return g_instance;
}

void TextureCache::destroyInstance() {
    delete g_instance;
    g_instance = nullptr;
}

namespace {
std::array<uint32_t, 4> g_encryptionKey{};
// Tells whether a key was handed over, whatever its words hold.
bool g_hasEncryptionKey = false;
}  // namespace

void TextureCache::setEncryptionKey(uint32_t k0, uint32_t k1, uint32_t k2, uint32_t k3) {
    g_encryptionKey = {k0, k1, k2, k3};
    g_hasEncryptionKey = true;
}

bool TextureCache::hasEncryptionKey() { return g_hasEncryptionKey; }

std::array<uint32_t, 4> TextureCache::getEncryptionKey() { return g_encryptionKey; }

TextureCache::TextureCache() = default;

TextureCache::~TextureCache() {
    {
        // Set under the lock so that the worker cannot miss it between testing its condition and
        // going to sleep.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_stop = true;
    }
    m_wake.notify_all();
    // Once the worker has ended, the results and the scheduler pointer can be cleaned up without
    // the lock.
    if (m_worker.joinable()) m_worker.join();
    for (Decoded& d : m_decoded)
        if (d.surface) SDL_FreeSurface(d.surface);
    m_decoded.clear();
    m_waiting.clear();
    if (m_scheduler) m_scheduler->release();
    removeAllTextures();
}

// A name that is already a key is returned as it stands, which spares full paths another lookup
// through FileUtils.
std::string TextureCache::keyFor(const std::string& name) const {
    if (m_textures.count(name)) return name;
    return FileUtils::getInstance()->fullPathForFilename(name);
}

void TextureCache::insert(const std::string& fullPath, Texture2D* texture) {
    // Retained before the old entry is released, so inserting the texture that is already cached
    // cannot destroy it.
    texture->retain();
    texture->setPath(fullPath);
    auto it = m_textures.find(fullPath);
    if (it != m_textures.end()) {
        it->second->release();
        it->second = texture;
    } else {
        m_textures.emplace(fullPath, texture);
    }
}

Texture2D* TextureCache::addImage(const std::string& fileName) {
    if (fileName.empty()) return nullptr;
    const std::string fullPath = keyFor(fileName);
    auto it = m_textures.find(fullPath);
    if (it != m_textures.end()) return it->second;
    int width = 0, height = 0;
    // A file whose header gives no size falls through to the full decode, which also reports
    // unreadable files.
    if (!pixelsWanted() && Texture2D::readImageSize(fullPath, &width, &height)) {
        Texture2D* texture = Texture2D::createWithSize(width, height);
        insert(fullPath, texture);
        return texture;
    }
    SDL_Surface* surface = IMG_Load(fullPath.c_str());
    if (!surface) {
        logUnreadable(fullPath, IMG_GetError());
        return nullptr;
    }
    // The surface now belongs to the texture code, even on failure, so there is nothing to free
    // below.
    Texture2D* texture = Texture2D::createWithSurface(surface);
    if (!texture) {
        logUnreadable(fullPath, "cannot convert it to RGBA");
        return nullptr;
    }
    insert(fullPath, texture);
    return texture;
}

void TextureCache::useCurrentScheduler() {
    Scheduler* current = Director::getInstance()->getScheduler();
    Scheduler* old = nullptr;
    {
        // The worker posts through m_scheduler while holding this lock, so it sees either the old
        // or the new scheduler, each still retained.
        std::lock_guard<std::mutex> lock(m_mutex);
        if (current == m_scheduler) return;
        current->retain();
        old = m_scheduler;
        m_scheduler = current;
        // Decodes that finished while the old director went away report to the new one.
        if (!m_decoded.empty())
            current->performFunctionInRenderThread(
                [last = m_decoded.back().serial] { if (g_instance) g_instance->finishDecoded(last); });
    }
    // Released outside the lock, since this may be the last reference and its destruction should
    // not run with the mutex held.
    if (old) old->release();
}

void TextureCache::addImageAsync(const std::string& fileName, Callback callback) {
    useCurrentScheduler();
    const std::string fullPath = keyFor(fileName);
    auto cached = m_textures.find(fullPath);
    if (cached != m_textures.end()) {
        // The captured reference keeps the texture alive until the callback runs, even if the
        // cache drops it in between.
        RefPtr<Texture2D> texture(cached->second);
        m_scheduler->performFunctionInRenderThread([callback, texture] {
            if (callback) callback(texture.get());
        });
        return;
    }
    // An entry here means the path is already queued, decoding or awaiting hand-over, so only the
    // first request adds to the worker's queue.
    auto waiting = m_waiting.find(fullPath);
    if (waiting != m_waiting.end()) {
        waiting->second.push_back(std::move(callback));
        return;
    }
    m_waiting[fullPath].push_back(std::move(callback));
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_queue.push_back({fullPath, pixelsWanted(), BackgroundJob::start()});
        // The thread starts with the first request that needs a decode; it waits for the mutex
        // until this block ends.
        if (!m_worker.joinable()) m_worker = std::thread([this] { workerLoop(); });
    }
    m_wake.notify_one();
}

void TextureCache::workerLoop() {
    for (;;) {
        Queued item;
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            // The condition is checked before sleeping, so a notify sent while the worker was
            // decoding is not lost.
            m_wake.wait(lock, [this] { return m_stop || !m_queue.empty(); });
            // Stopping wins over queued work: whatever is still in the queue is left undecoded.
            if (m_stop) break;
            item = std::move(m_queue.front());
            m_queue.erase(m_queue.begin());
        }
        const std::string& path = item.path;
        // Only the decode runs here; textures are made on the render thread.
        Decoded decoded{path, nullptr};
        if (item.pixels || !Texture2D::readImageSize(path, &decoded.width, &decoded.height)) {
            SDL_Surface* surface = IMG_Load(path.c_str());
            // Converting here leaves createWithSurface nothing to convert on the render thread. A
            // failed conversion gives a null surface, handled like an unreadable file.
            if (surface && surface->format->format != SDL_PIXELFORMAT_RGBA32) {
                SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
                SDL_FreeSurface(surface);
                surface = rgba;
            }
            decoded.surface = surface;
        }
        // Held through the numbering, the push and the post, so results stand in serial order. The
        // post must only queue its function, because finishDecoded takes this same mutex.
        std::lock_guard<std::mutex> lock(m_mutex);
        const unsigned long serial = decoded.serial = ++m_lastSerial;
        m_decoded.push_back(std::move(decoded));
        if (m_scheduler)
            m_scheduler->performFunctionInRenderThread([serial] { if (g_instance) g_instance->finishDecoded(serial); });
        item.job.done();
    }
    // SDL keeps per-thread state (its error text) that only its own threads free on exit.
    SDL_TLSCleanup();
}

void TextureCache::finishDecoded(unsigned long upTo) {
    std::vector<Decoded> done;
    {
        // Not the decodes finished since this call was posted: each waits for its own call, so
        // a result lands in the frame after its decode however quick the worker was.
        std::lock_guard<std::mutex> lock(m_mutex);
        // Relies on the ascending serials: with results 4 and 5 stored, a call for 4 takes only
        // the first. A call whose results were already taken finds none and does nothing.
        auto end = std::find_if(m_decoded.begin(), m_decoded.end(), [upTo](const Decoded& d) { return d.serial > upTo; });
        done.assign(std::make_move_iterator(m_decoded.begin()), std::make_move_iterator(end));
        m_decoded.erase(m_decoded.begin(), end);
    }
    for (Decoded& d : done) {
        Texture2D* texture = nullptr;
        auto cached = m_textures.find(d.path);
        if (cached != m_textures.end()) {
            // Loaded synchronously meanwhile: keep that one.
            texture = cached->second;
            if (d.surface) SDL_FreeSurface(d.surface);
        } else if (d.surface) {
            texture = Texture2D::createWithSurface(d.surface);
            // The cached path is the one requested, so later lookups and the waiting callbacks
            // agree on the key.
            if (texture) insert(d.path, texture);
        } else if (d.width > 0) {
            // A width above zero marks a header that was read, since readImageSize rejects zero
            // sizes and writes nothing on failure.
            texture = Texture2D::createWithSize(d.width, d.height);
            insert(d.path, texture);
        } else {
            logUnreadable(d.path, "missing or not an image");
        }
        std::vector<Callback> callbacks;
        auto waiting = m_waiting.find(d.path);
        if (waiting != m_waiting.end()) {
            // Taken out of the map before they run, so a callback that asks for the same path
            // again cannot alter the list being walked.
            callbacks.swap(waiting->second);
            m_waiting.erase(waiting);
        }
        // A callback may drop the texture from the cache; it stays valid for the others.
        RefPtr<Texture2D> keep(texture);
        for (Callback& callback : callbacks)
            if (callback) callback(texture);
    }
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = m_textures.find(key);
    // Tries the key as given, then its resolved path, so short names also find their entry.
    if (it == m_textures.end()) it = m_textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    return it == m_textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = m_textures.find(key);
    if (it == m_textures.end()) it = m_textures.find(FileUtils::getInstance()->fullPathForFilename(key));
    if (it == m_textures.end()) return;
    Texture2D* texture = it->second;
    m_textures.erase(it);
    texture->release();
}

void TextureCache::removeTexture(Texture2D* texture) {
    // Searches by pointer, so the cost grows with the number of entries; a texture that is not
    // cached is left alone.
    for (auto it = m_textures.begin(); it != m_textures.end(); ++it) {
        if (it->second == texture) {
            m_textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = m_textures.begin(); it != m_textures.end();) {
        // A count of one is the cache's own reference.
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = m_textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    // The map is emptied before anything is released, so code run by a texture's destruction finds
    // no entry for a dying texture.
    std::map<std::string, Texture2D*> textures;
    textures.swap(m_textures);
    for (auto& entry : textures) entry.second->release();
}

Texture2D* TextureCache::reloadTexture(const std::string& fileName) {
    const std::string fullPath = keyFor(fileName);
    // The old entry goes first, or addImage would return it instead of reading the file. If the
    // new read fails, the path stays uncached.
    removeTextureForKey(fullPath);
    return addImage(fullPath);
}

}  // namespace engine
