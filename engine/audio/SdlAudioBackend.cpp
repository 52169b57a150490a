/*
 * Plays effects on mixer channels and a single music track, opening the device on demand through
 * ensureOpen(). An effect passes from the file check to a cached chunk to a free channel, and its
 * id is written into that channel's slot; later calls by id find the channel again through
 * channelOf(). A slot is not cleared when its sound ends, so the mixer is also asked whether the
 * channel still plays. Music is read from bytes held in memory, which must outlive the Mix_Music
 * made from them. Volumes are kept in members, so they can be set before the device opens.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <climits>
#include <cmath>
#include <sys/stat.h>

#include "engine/base/Log.h"
#include "engine/platform/FileUtils.h"

namespace engine {
namespace {

const char* const kTag = "audio";

// The one instance that holds SDL_mixer's device, if any.
SdlAudioBackend* g_deviceOwner = nullptr;

// stat() follows symbolic links, so a link to a file passes, while a directory, a missing path or
// an empty one fails.
bool isRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// NaN (a division gone wrong somewhere in game code) falls back rather than reaching SDL.
float clampOr(float value, float low, float high, float fallback) {
    // Comparisons with NaN are false, so without this test it would pass both limits unchanged.
    if (std::isnan(value)) return fallback;
    return value < low ? low : (value > high ? high : value);
}

// Scales [0, 1] to the mixer's range, rounding to the nearest step: 0.5 of 128 gives 64. Callers
// pass values that are already clamped.
int mixVolume(float volume) { return static_cast<int>(std::lround(volume * MIX_MAX_VOLUME)); }

bool logMissing(const std::string& file) {
    return logOnce("audio-missing:" + file, LogLevel::Warn, kTag, "sound file missing: %s", file.c_str());
}

}  // namespace

SdlAudioBackend::SdlAudioBackend() = default;

SdlAudioBackend::~SdlAudioBackend() {
    // Only an open instance has something to release: goSilent() has already given back the audio
    // subsystem, and an unopened instance never took it.
    if (m_device != Device::Open) return;
    // Halt before freeing: the mixer thread may be reading a chunk right now.
    Mix_HaltChannel(-1);
    Mix_HaltMusic();
    for (auto& entry : m_chunks) Mix_FreeChunk(entry.second);
    m_chunks.clear();
    if (m_music) Mix_FreeMusic(m_music);
    m_music = nullptr;
    m_musicBytes.clear();
    // Undoes ensureOpen() in reverse order: device, decoders, then SDL's audio subsystem.
    Mix_CloseAudio();
    Mix_Quit();
    if (m_ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (g_deviceOwner == this) g_deviceOwner = nullptr;
}

// Silent is final: ensureOpen() tries only from Unopened, so this instance stays silent even if
// the device becomes free later.
void SdlAudioBackend::goSilent() {
    m_device = Device::Silent;
    if (m_ownsSdlAudio) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_ownsSdlAudio = false;
}

bool SdlAudioBackend::ensureOpen() {
    if (m_device != Device::Unopened) return m_device == Device::Open;
    if (g_deviceOwner) {
        logOnce("audio-device-taken", LogLevel::Warn, kTag, "audio device already in use: this back end is silent");
        // m_ownsSdlAudio is still false here, so this does not shut down the subsystem the other
        // instance is using.
        goSilent();
        return false;
    }
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logOnce("audio-open-failed", LogLevel::Warn, kTag, "no audio (%s): running silent", SDL_GetError());
        goSilent();
        return false;
    }
    m_ownsSdlAudio = true;
    // Mix_Init() returns the set of decoders it has ready, so the OGG bit is tested rather than a
    // success code.
    if ((Mix_Init(MIX_INIT_OGG) & MIX_INIT_OGG) == 0) {
        // Not fatal: WAV still plays, and each OGG that fails to load is logged by name.
        logOnce("audio-no-ogg", LogLevel::Warn, kTag, "no OGG decoder: %s", Mix_GetError());
    }
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, MIX_DEFAULT_FORMAT, MIX_DEFAULT_CHANNELS, 1024) != 0) {
        logOnce("audio-open-failed", LogLevel::Warn, kTag, "no audio (%s): running silent", Mix_GetError());
        Mix_Quit();
        goSilent();
        return false;
    }
    const int allocated = Mix_AllocateChannels(kInitialChannels);
    // m_channels mirrors the mixer's channels index by index, and its size serves as the channel
    // count from here on.
    m_channels.assign(static_cast<size_t>(allocated > 0 ? allocated : kInitialChannels), Channel{});
    // setMusicVolume() only stores the value while the device is closed, so it is applied now.
    Mix_VolumeMusic(mixVolume(m_musicVolume));
    m_device = Device::Open;
    g_deviceOwner = this;
    return true;
}

// The cache owns the returned chunk until unloadEffect() or the destructor frees it. A failed load
// is not cached, so the next request tries the file again.
Mix_Chunk* SdlAudioBackend::chunkFor(const std::string& file, const std::string& path) {
    auto it = m_chunks.find(path);
    if (it != m_chunks.end()) return it->second;
    Mix_Chunk* chunk = Mix_LoadWAV(path.c_str());
    if (!chunk) {
        logOnce("audio-undecodable:" + file, LogLevel::Warn, kTag, "cannot decode sound %s: %s", file.c_str(),
                Mix_GetError());
        return nullptr;
    }
    m_chunks.emplace(path, chunk);
    return chunk;
}

int SdlAudioBackend::freeChannel() {
    // Paused channels count as playing, so a paused instance keeps its channel.
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (!Mix_Playing(static_cast<int>(i))) return static_cast<int>(i);
    }
    const int current = static_cast<int>(m_channels.size());
    if (current >= kMaxChannels) return -1;
    // Growth from 32 goes to 64, 128 and then 256. The first new channel's index equals the old
    // count, which is why current is returned.
    const int wanted = current * 2 > kMaxChannels ? kMaxChannels : current * 2;
    const int allocated = Mix_AllocateChannels(wanted);
    if (allocated <= current) return -1;
    m_channels.resize(static_cast<size_t>(allocated));
    return current;
}

int SdlAudioBackend::channelOf(unsigned int id) const {
    // Unused slots hold id 0, so looking up 0 would match one of them.
    if (id == 0 || m_device != Device::Open) return -1;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].id == id) return Mix_Playing(static_cast<int>(i)) ? static_cast<int>(i) : -1;
    }
    return -1;
}

// The instance's gain is stored apart from the effects volume so that the product can be worked
// out again when either changes: 0.5 * 0.5 gives mixer volume 32.
void SdlAudioBackend::applyVolume(int channel) {
    Mix_Volume(channel, mixVolume(m_channels[static_cast<size_t>(channel)].gain * m_effectsVolume));
}

unsigned int SdlAudioBackend::playEffect(const std::string& file, const std::string& path, bool loop, float pitch,
                                         float pan, float gain) {
    (void)pitch;  // SDL_mixer cannot resample per channel
    if (!isRegularFile(path)) {
        logMissing(file);
        return 0;
    }
    if (!ensureOpen()) return 0;
    Mix_Chunk* chunk = chunkFor(file, path);
    if (!chunk) return 0;
    const int channel = freeChannel();
    if (channel < 0) {
        logOnce("audio-channels-full", LogLevel::Warn, kTag, "all %d sound channels busy: dropping %s",
                getChannelCount(), file.c_str());
        return 0;
    }

    Channel& slot = m_channels[static_cast<size_t>(channel)];
    // The slot is filled before the sound starts because applyVolume() reads the gain from it.
    slot.id = m_nextId;
    slot.path = path;
    slot.gain = clampOr(gain, 0.0f, 1.0f, 1.0f);
    // Panning stays registered on a channel, so it is set on every play, centre included
    // (255/255 unregisters it).
    const float p = clampOr(pan, -1.0f, 1.0f, 0.0f);
    // Only the side away from the sound is lowered: pan 0.5 gives left 128 and right 255, pan -1
    // gives left 255 and right 0.
    const Uint8 left = static_cast<Uint8>(std::lround(255.0f * (p > 0.0f ? 1.0f - p : 1.0f)));
    const Uint8 right = static_cast<Uint8>(std::lround(255.0f * (p < 0.0f ? 1.0f + p : 1.0f)));
    Mix_SetPanning(channel, left, right);
    applyVolume(channel);
    if (Mix_PlayChannel(channel, chunk, loop ? -1 : 0) < 0) {
        logOnce("audio-play-failed:" + file, LogLevel::Warn, kTag, "cannot play %s: %s", file.c_str(),
                Mix_GetError());
        // m_nextId has not advanced, so the next play uses the same id; clearing the slot keeps
        // two slots from carrying it.
        slot = Channel{};
        return 0;
    }
    const unsigned int id = m_nextId;
    // On wrap-around 0 is skipped, since it is the return value of a failed play.
    if (++m_nextId == 0) m_nextId = 1;
    return id;
}

void SdlAudioBackend::stopEffect(unsigned int id) {
    const int channel = channelOf(id);
    if (channel >= 0) Mix_HaltChannel(channel);
}

void SdlAudioBackend::pauseEffect(unsigned int id) {
    const int channel = channelOf(id);
    if (channel >= 0) Mix_Pause(channel);
}

void SdlAudioBackend::resumeEffect(unsigned int id) {
    const int channel = channelOf(id);
    if (channel >= 0) Mix_Resume(channel);
}

void SdlAudioBackend::pauseAllEffects() {
    // Channel -1 means every effect channel; music is not one of them and keeps playing.
    if (isOpen()) Mix_Pause(-1);
}

void SdlAudioBackend::resumeAllEffects() {
    if (isOpen()) Mix_Resume(-1);
}

void SdlAudioBackend::stopAllEffects() {
    if (isOpen()) Mix_HaltChannel(-1);
}

PlaybackState SdlAudioBackend::getEffectState(unsigned int id) {
    const int channel = channelOf(id);
    if (channel < 0) return PlaybackState::Stopped;
    return Mix_Paused(channel) ? PlaybackState::Paused : PlaybackState::Playing;
}

void SdlAudioBackend::preloadEffect(const std::string& file, const std::string& path) {
    if (!isRegularFile(path)) {
        logMissing(file);
        return;
    }
    if (ensureOpen()) chunkFor(file, path);
}

void SdlAudioBackend::unloadEffect(const std::string& file, const std::string& path) {
    if (!isOpen()) return;
    // Clears the slots of ended sounds too, so no slot still names this path once its chunk is
    // freed.
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (m_channels[i].path != path) continue;
        if (Mix_Playing(static_cast<int>(i))) Mix_HaltChannel(static_cast<int>(i));
        m_channels[i] = Channel{};
    }
    auto it = m_chunks.find(path);
    if (it == m_chunks.end()) return;
    Mix_FreeChunk(it->second);
    m_chunks.erase(it);
}

void SdlAudioBackend::setEffectsVolume(float volume) {
    // With the current volume as fallback, NaN leaves it unchanged. Idle channels are skipped
    // below because playEffect() applies the volume when it starts one.
    m_effectsVolume = clampOr(volume, 0.0f, 1.0f, m_effectsVolume);
    if (!isOpen()) return;
    for (size_t i = 0; i < m_channels.size(); ++i) {
        if (Mix_Playing(static_cast<int>(i))) applyVolume(static_cast<int>(i));
    }
}

void SdlAudioBackend::playMusic(const std::string& file, const std::string& path, bool loop) {
    // Asking for a track replaces the current one even when the new one turns out unplayable.
    // (so a later rewind cannot bring the old one back).
    if (isOpen()) Mix_HaltMusic();
    m_musicPaused = false;
    // Asking for the same path keeps the loaded track and saves reading the file again. Otherwise
    // the music is freed before the bytes it reads from.
    if (m_music && m_musicPath != path) {
        Mix_FreeMusic(m_music);
        m_music = nullptr;
        m_musicBytes.clear();
        m_musicPath.clear();
    }
    if (!isRegularFile(path)) {
        logMissing(file);
        return;
    }
    if (!ensureOpen()) return;
    if (!m_music) {
        m_musicBytes = FileUtils::getInstance()->getDataFromFile(path);
        // SDL takes the size as an int, so a larger file is treated like an empty one and reported
        // as undecodable.
        SDL_RWops* source = m_musicBytes.empty() || m_musicBytes.size() > static_cast<size_t>(INT_MAX)
                                ? nullptr
                                : SDL_RWFromConstMem(m_musicBytes.data(), static_cast<int>(m_musicBytes.size()));
        // The 1 makes SDL_mixer close the source itself; the bytes behind it remain ours.
        m_music = source ? Mix_LoadMUS_RW(source, 1) : nullptr;
        if (!m_music) {
            m_musicBytes.clear();
            logOnce("audio-undecodable:" + file, LogLevel::Warn, kTag, "cannot decode music %s: %s", file.c_str(),
                    Mix_GetError());
            return;
        }
        m_musicPath = path;
    }
    m_musicLoop = loop;
    Mix_VolumeMusic(mixVolume(m_musicVolume));
    // Mix_PlayMusic() counts plays, so once is 1, while Mix_PlayChannel() counts repeats, so once
    // is 0 there.
    if (Mix_PlayMusic(m_music, loop ? -1 : 1) != 0) {
        logOnce("audio-play-failed:" + file, LogLevel::Warn, kTag, "cannot play music %s: %s", file.c_str(),
                Mix_GetError());
    }
}

void SdlAudioBackend::stopMusic(bool releaseData) {
    m_musicPaused = false;
    if (!isOpen()) return;
    Mix_HaltMusic();
    // Without releaseData the track stays loaded, and rewindMusic() can start it again.
    if (releaseData && m_music) {
        Mix_FreeMusic(m_music);
        m_music = nullptr;
        m_musicBytes.clear();
        m_musicPath.clear();
    }
}

void SdlAudioBackend::pauseMusic() {
    if (!isOpen() || !Mix_PlayingMusic() || m_musicPaused) return;
    Mix_PauseMusic();
    m_musicPaused = true;
}

void SdlAudioBackend::resumeMusic() {
    if (!isOpen() || !m_musicPaused) return;
    Mix_ResumeMusic();
    m_musicPaused = false;
}

void SdlAudioBackend::rewindMusic() {
    if (!isOpen() || !m_music) return;
    // Paused music counts as playing here, so it is rewound and stays paused; only halted or
    // finished music is started anew.
    if (Mix_PlayingMusic()) {
        Mix_RewindMusic();
        return;
    }
    m_musicPaused = false;  // Mix_PlayMusic clears SDL_mixer's own pause
    Mix_PlayMusic(m_music, m_musicLoop ? -1 : 1);
}

bool SdlAudioBackend::isMusicPlaying() { return isOpen() && Mix_PlayingMusic() && !m_musicPaused; }

void SdlAudioBackend::setMusicVolume(float volume) {
    m_musicVolume = clampOr(volume, 0.0f, 1.0f, m_musicVolume);
    if (isOpen()) Mix_VolumeMusic(mixVolume(m_musicVolume));
}

}  // namespace engine
