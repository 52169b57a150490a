#pragma once
// A silent back end that writes down every call, for tests and headless runs (KORVEL_AUDIO=null).
//
// It keeps enough state for stop/pause/unload to be observable, with these rules:
// - A looping effect plays until it is stopped, its file is unloaded, or stopAllEffects().
// - A one-shot effect is recorded and given an id, but counts as finished at once: there is no
//   clock here to end it, and keeping every one-shot alive would grow without bound in long runs.
// - Music, looping or not, plays until it is stopped (there is no track length to reach).
// - Files are not opened, so a missing file still gets an id.
// Queries (getEffectState, isMusicPlaying) are not recorded.
#include <cstddef>
#include <deque>
#include <limits>
#include <map>
#include <string>
#include <vector>

#include "engine/audio/AudioBackend.h"

namespace engine {

struct AudioCall {
    enum class Kind {
        PlayEffect,
        StopEffect,
        PauseEffect,
        ResumeEffect,
        PauseAllEffects,
        ResumeAllEffects,
        StopAllEffects,
        PreloadEffect,
        UnloadEffect,
        SetEffectsVolume,
        PlayMusic,
        StopMusic,
        PauseMusic,
        ResumeMusic,
        RewindMusic,
        SetMusicVolume,
    };
    Kind kind = Kind::PlayEffect;
    std::string file;  // as the game named it
    std::string path;  // resolved through FileUtils
    bool loop = false;
    float pitch = 1.0f;
    float pan = 0.0f;
    float gain = 1.0f;
    unsigned int id = 0;       // given out by PlayEffect; the target of Stop/Pause/ResumeEffect
    float volume = 0.0f;       // SetEffectsVolume, SetMusicVolume
    bool releaseData = false;  // StopMusic
};

class RecordingAudioBackend : public AudioBackend {
public:
    struct Instance {
        unsigned int id;
        std::string file;
        std::string path;
        bool paused;
    };

    // Past maxCalls the oldest calls are dropped (headless runs can go on for hours).
    explicit RecordingAudioBackend(std::size_t maxCalls = std::numeric_limits<std::size_t>::max());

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

    const std::deque<AudioCall>& calls() const { return m_calls; }
    std::vector<AudioCall> callsOf(AudioCall::Kind kind) const;
    void clearCalls() { m_calls.clear(); }
    std::size_t droppedCalls() const { return m_dropped; }

    // Effects still playing or paused, oldest first.
    std::vector<Instance> activeEffects() const;
    float effectsVolume() const { return m_effectsVolume; }

    // The last music played; empty once stopMusic(true) released it.
    const std::string& musicFile() const { return m_musicFile; }
    bool musicLoops() const { return m_musicLoop; }
    PlaybackState musicState() const { return m_musicState; }
    float musicVolume() const { return m_musicVolume; }

private:
    AudioCall& record(AudioCall::Kind kind);

    std::size_t m_maxCalls;
    std::size_t m_dropped = 0;
    std::deque<AudioCall> m_calls;
    unsigned int m_nextId = 1;
    std::map<unsigned int, Instance> m_active;  // ordered by id, so by age
    float m_effectsVolume = 1.0f;
    std::string m_musicFile;
    bool m_musicLoop = false;
    PlaybackState m_musicState = PlaybackState::Stopped;
    float m_musicVolume = 1.0f;
};

}  // namespace engine
