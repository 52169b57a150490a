/*
 * Forwards each sound call to one back end, created the first time it is needed. Public methods
 * take m_mutex and then go through backend(), which expects the lock to be held already. File
 * names are resolved before locking, and the volumes are stored here so that they can be applied
 * again to a new back end.
 */
#include "engine/audio/AudioEngine.h"

#include <cmath>

#include "engine/audio/RecordingAudioBackend.h"
#include "engine/audio/SdlAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/base/Settings.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

const char* const kTag = "audio";

// A headless run keeps only this many recent calls.
constexpr std::size_t kHeadlessCallLimit = 10000;

// Guards just the instance pointer; calls on the engine are serialised by its own m_mutex. A
// pointer obtained earlier is no longer valid after destroyInstance().
std::mutex g_instanceMutex;
AudioEngine* g_instance = nullptr;

// NaN keeps the old value rather than turning the sound off or to full.
float clampVolume(float volume, float current) {
    // Tested first because NaN compares false with both limits and would pass through the clamp
    // unchanged. Otherwise -0.2 becomes 0 and 1.7 becomes 1.
    if (std::isnan(volume)) return current;
    return volume < 0.0f ? 0.0f : (volume > 1.0f ? 1.0f : volume);
}

std::string resolve(const std::string& file) { return FileUtils::getInstance()->fullPathForFilename(file); }

}  // namespace

std::unique_ptr<AudioBackend> createAudioBackend(const std::string& name) {
    if (name == "null") return std::make_unique<RecordingAudioBackend>(kHeadlessCallLimit);
    if (name != "sdl") {
        // The name is part of the key, so two different unknown values count as separate messages.
        logOnce("audio-backend:" + name, LogLevel::Warn, kTag, "unknown KORVEL_AUDIO \"%s\": using sdl", name.c_str());
    }
    return std::make_unique<SdlAudioBackend>();
}

AudioEngine* AudioEngine::getInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    if (!g_instance) g_instance = new AudioEngine();
    return g_instance;
}

void AudioEngine::destroyInstance() {
    std::lock_guard<std::mutex> lock(g_instanceMutex);
    delete g_instance;
    g_instance = nullptr;
}

// Call with m_mutex held. It does not lock by itself, since a std::mutex must not be locked again
// by the thread that owns it.
AudioBackend& AudioEngine::backend() {
    if (!m_backend) {
        m_backend = createAudioBackend(settings::get("KORVEL_AUDIO", "sdl"));
        // A volume of 0.5 chosen earlier is passed on before the first sound; at 1 no call is
        // needed, as a new back end starts there.
        if (m_effectsVolume != 1.0f) m_backend->setEffectsVolume(m_effectsVolume);
        if (m_musicVolume != 1.0f) m_backend->setMusicVolume(m_musicVolume);
    }
    return *m_backend;
}

void AudioEngine::setBackend(std::unique_ptr<AudioBackend> newBackend) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_backend.reset();  // the old device closes before a new one may open
    m_backend = std::move(newBackend);
    // With null, the next call that reaches backend() builds one and applies the volumes there.
    if (!m_backend) return;
    if (m_effectsVolume != 1.0f) m_backend->setEffectsVolume(m_effectsVolume);
    if (m_musicVolume != 1.0f) m_backend->setMusicVolume(m_musicVolume);
}

// The lock ends on return, so calls made through this pointer are not serialised with the
// engine's, and the pointer dies with the next setBackend().
AudioBackend* AudioEngine::getBackend() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return &backend();
}

unsigned int AudioEngine::playEffect(const std::string& file, bool loop, float pitch, float pan, float gain) {
    if (file.empty()) {
        logOnce("audio-empty-name", LogLevel::Warn, kTag, "playEffect with an empty file name");
        return 0;
    }
    // Looked up before the lock is taken, so a slow file search does not hold up sound calls from
    // other threads.
    const std::string path = resolve(file);
    std::lock_guard<std::mutex> lock(m_mutex);
    return backend().playEffect(file, path, loop, pitch, pan, gain);
}

// Like the other calls that forward, this creates the back end if there is none, even though there
// is then nothing to stop.
void AudioEngine::stopEffect(unsigned int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().stopEffect(id);
}

void AudioEngine::pauseEffect(unsigned int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().pauseEffect(id);
}

void AudioEngine::resumeEffect(unsigned int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().resumeEffect(id);
}

void AudioEngine::pauseAllEffects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().pauseAllEffects();
}

void AudioEngine::resumeAllEffects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().resumeAllEffects();
}

void AudioEngine::stopAllEffects() {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().stopAllEffects();
}

PlaybackState AudioEngine::getEffectState(unsigned int id) {
    std::lock_guard<std::mutex> lock(m_mutex);
    return backend().getEffectState(id);
}

void AudioEngine::preloadEffect(const std::string& file) {
    // Ignored without a log line, unlike playEffect().
    if (file.empty()) return;
    const std::string path = resolve(file);
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().preloadEffect(file, path);
}

void AudioEngine::unloadEffect(const std::string& file) {
    if (file.empty()) return;
    // Resolved the same way as in playEffect(), so a back end that keys its cache on the path
    // finds the same entry.
    const std::string path = resolve(file);
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().unloadEffect(file, path);
}

void AudioEngine::setEffectsVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // The clamped value is both stored and sent. NaN at a volume of 0.4 keeps 0.4 and sends it
    // again.
    m_effectsVolume = clampVolume(volume, m_effectsVolume);
    backend().setEffectsVolume(m_effectsVolume);
}

// Answers from the stored value, so reading a volume never creates a back end.
float AudioEngine::getEffectsVolume() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_effectsVolume;
}

void AudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    if (file.empty()) {
        // Shares its key with playEffect(), so logOnce sees the two warnings as one message.
        logOnce("audio-empty-name", LogLevel::Warn, kTag, "playBackgroundMusic with an empty file name");
        return;
    }
    const std::string path = resolve(file);
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().playMusic(file, path, loop);
}

void AudioEngine::stopBackgroundMusic(bool releaseData) {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().stopMusic(releaseData);
}

void AudioEngine::pauseBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().pauseMusic();
}

void AudioEngine::resumeBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().resumeMusic();
}

void AudioEngine::rewindBackgroundMusic() {
    std::lock_guard<std::mutex> lock(m_mutex);
    backend().rewindMusic();
}

bool AudioEngine::isBackgroundMusicPlaying() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return backend().isMusicPlaying();
}

void AudioEngine::setBackgroundMusicVolume(float volume) {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Kept apart from the effects volume; neither setter changes the other's level.
    m_musicVolume = clampVolume(volume, m_musicVolume);
    backend().setMusicVolume(m_musicVolume);
}

float AudioEngine::getBackgroundMusicVolume() const {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_musicVolume;
}

}  // namespace engine
