#pragma once
// Sound effects and background music for the game.
//
// Files are named relative to the Resources root ("sound/3.ogg", "sound/bgm/home.ogg") and
// resolved through FileUtils. The back end is chosen by the setting KORVEL_AUDIO: "sdl" (the
// default, SDL_mixer, silent when there is no sound device) or "null" (a RecordingAudioBackend
// that plays nothing). It is made on first use, and tests put their own in with setBackend().
//
// Volumes are kept here, clamped to [0, 1], so they read back the same whatever the back end.
// Calls are serialised by a lock; a sound made from another thread is safe but is not ordered
// against the game thread's.
#include <memory>
#include <mutex>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class AudioEngine {
public:
    static AudioEngine* getInstance();
    static void destroyInstance();

    // An instance id for stopEffect() and the like; 0 when the effect could not play.
    // Pan runs from -1 (left) to 1 (right); gain scales this instance within the effects volume.
    unsigned int playEffect(const std::string& file, bool loop = false, float pitch = 1.0f, float pan = 0.0f,
                            float gain = 1.0f);
    void stopEffect(unsigned int id);
    void pauseEffect(unsigned int id);
    void resumeEffect(unsigned int id);
    void pauseAllEffects();
    // Resumes every paused effect, those paused one by one included.
    void resumeAllEffects();
    void stopAllEffects();
    PlaybackState getEffectState(unsigned int id);
    // Decodes ahead of time, so the first play of an effect does not stall a frame.
    void preloadEffect(const std::string& file);
    // Stops every instance of the file (the way a looping effect is ended), then frees it.
    void unloadEffect(const std::string& file);
    void setEffectsVolume(float volume);
    float getEffectsVolume() const;

    // Always starts the file from its beginning, replacing any music that was on.
    void playBackgroundMusic(const std::string& file, bool loop = true);
    // With releaseData the decoded music is freed too; otherwise rewindBackgroundMusic() can restart it.
    void stopBackgroundMusic(bool releaseData = false);
    void pauseBackgroundMusic();
    void resumeBackgroundMusic();
    // Paused music stays paused at the start; stopped music that was not released plays again.
    void rewindBackgroundMusic();
    // False while paused.
    bool isBackgroundMusicPlaying();
    void setBackgroundMusicVolume(float volume);
    float getBackgroundMusicVolume() const;

    // Replaces the back end; the old one is destroyed, which silences it. The current volumes
    // carry over (a new back end starts at full volume). Null goes back to the one KORVEL_AUDIO
    // names, made on next use.
    void setBackend(std::unique_ptr<AudioBackend> backend);
    // The back end in use, made from the setting if there is none yet.
    AudioBackend* getBackend();

private:
    AudioEngine() = default;
    AudioBackend& backend();

    mutable std::mutex m_mutex;
    std::unique_ptr<AudioBackend> m_backend;
    float m_effectsVolume = 1.0f;
    float m_musicVolume = 1.0f;
};

// The back end for a KORVEL_AUDIO value; an unknown name is logged and gives the SDL one.
std::unique_ptr<AudioBackend> createAudioBackend(const std::string& name);

}  // namespace engine
