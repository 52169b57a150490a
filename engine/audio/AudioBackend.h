#pragma once
// What AudioEngine drives: SDL_mixer for real sound, a recording one for tests and headless runs.
// Every call names a file twice: as the game wrote it ("sound/3.ogg") and resolved to a full path,
// so a back end can key its cache on the path while a recording keeps the readable name.
#include <string>

namespace engine {

// Of an effect instance or of the music.
enum class PlaybackState { Stopped, Playing, Paused };

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // An instance id, never 0 and never reused by this back end; 0 when nothing could play.
    virtual unsigned int playEffect(const std::string& file, const std::string& path, bool loop, float pitch,
                                    float pan, float gain) = 0;
    // Ids of instances that have ended (or were never issued) are ignored.
    virtual void stopEffect(unsigned int id) = 0;
    virtual void pauseEffect(unsigned int id) = 0;
    virtual void resumeEffect(unsigned int id) = 0;
    virtual void pauseAllEffects() = 0;
    virtual void resumeAllEffects() = 0;
    virtual void stopAllEffects() = 0;
    virtual PlaybackState getEffectState(unsigned int id) = 0;
    virtual void preloadEffect(const std::string& file, const std::string& path) = 0;
    // Stops every instance of the file, then drops its decoded data.
    virtual void unloadEffect(const std::string& file, const std::string& path) = 0;
    // Already clamped to [0, 1]; scales every effect, playing ones included.
    virtual void setEffectsVolume(float volume) = 0;

    virtual void playMusic(const std::string& file, const std::string& path, bool loop) = 0;
    virtual void stopMusic(bool releaseData) = 0;
    virtual void pauseMusic() = 0;
    virtual void resumeMusic() = 0;
    // Back to the start of the current music: paused music stays paused, and stopped music that is
    // still loaded (not released) plays again.
    virtual void rewindMusic() = 0;
    // True only while the music is audible: paused or stopped music is not playing.
    virtual bool isMusicPlaying() = 0;
    // Already clamped to [0, 1].
    virtual void setMusicVolume(float volume) = 0;
};

}  // namespace engine
