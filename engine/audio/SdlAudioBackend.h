#pragma once
// Real sound through SDL_mixer.
//
// The device opens on the first play or preload, not at construction, so a game that never makes
// a sound never touches the audio system. When it cannot open (no sound device, as on CI or a
// headless box) that is logged once and the back end goes silent: every call is then a no-op,
// plays return 0 and nothing reports as playing. Missing files are still logged then, once per
// name, so a headless run catches a missing asset as a run with sound would.
//
// SDL_mixer cannot change pitch, so pitch is accepted and ignored. Pan in [-1, 1] maps to
// Mix_SetPanning, gain in [0, 1] (times the effects volume) to the channel volume.
// Decoded effects are cached by full path until unloadEffect().
//
// SDL_mixer has one device per process: only one of these can own it at a time, and a second
// one runs silent.
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/audio/AudioBackend.h"

struct Mix_Chunk;
struct _Mix_Music;

namespace engine {

class SdlAudioBackend : public AudioBackend {
public:
    static constexpr int kInitialChannels = 32;
    // Grown by doubling when every channel is busy; past this a play is refused.
    static constexpr int kMaxChannels = 256;

    SdlAudioBackend();
    ~SdlAudioBackend() override;
    SdlAudioBackend(const SdlAudioBackend&) = delete;
    SdlAudioBackend& operator=(const SdlAudioBackend&) = delete;

    unsigned int playEffect(const std::string& file, const std::string& path, bool loop, float pitch, float pan,
                            float gain) override;
    void stopEffect(unsigned int id) override;
    void pauseEffect(unsigned int id) override;
    void resumeEffect(unsigned int id) override;
    void pauseAllEffects() override;
    void resumeAllEffects() override;
    void stopAllEffects() override;
    PlaybackState getEffectState(unsigned int id) override;
    void preloadEffect(const std::string& file, const std::string& path) override;
    void unloadEffect(const std::string& file, const std::string& path) override;
    void setEffectsVolume(float volume) override;

    void playMusic(const std::string& file, const std::string& path, bool loop) override;
    void stopMusic(bool releaseData) override;
    void pauseMusic() override;
    void resumeMusic() override;
    void rewindMusic() override;
    bool isMusicPlaying() override;
    void setMusicVolume(float volume) override;

    bool isOpen() const { return m_device == Device::Open; }
    bool isSilent() const { return m_device == Device::Silent; }
    int getChannelCount() const { return static_cast<int>(m_channels.size()); }
    bool isEffectCached(const std::string& path) const { return m_chunks.count(path) != 0; }

private:
    enum class Device { Unopened, Open, Silent };
    // What we last started on a channel; the id tells a current instance from an ended one.
    struct Channel {
        unsigned int id = 0;
        std::string path;
        float gain = 1.0f;
    };

    bool ensureOpen();
    void goSilent();
    Mix_Chunk* chunkFor(const std::string& file, const std::string& path);
    int freeChannel();
    int channelOf(unsigned int id) const;
    void applyVolume(int channel);

    Device m_device = Device::Unopened;
    bool m_ownsSdlAudio = false;
    std::vector<Channel> m_channels;
    std::unordered_map<std::string, Mix_Chunk*> m_chunks;
    unsigned int m_nextId = 1;
    float m_effectsVolume = 1.0f;

    _Mix_Music* m_music = nullptr;
    // The music file, read whole: the mixer thread decodes it from here, and an effect started
    // meanwhile never waits for that thread's disk read.
    std::vector<unsigned char> m_musicBytes;
    std::string m_musicPath;
    bool m_musicLoop = true;
    // Kept here: SDL_mixer counts paused music as playing, and we report it as not playing.
    bool m_musicPaused = false;
    float m_musicVolume = 1.0f;
};

}  // namespace engine
