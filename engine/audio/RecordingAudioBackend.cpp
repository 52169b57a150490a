/*
 * Stands in for a sound device by keeping a call log and a small model of what would be sounding.
 * Commands first append an entry through record(), and those that affect playback then update the
 * map of live looping effects or the music fields. The state queries read that model and leave the
 * log alone. A command is logged even when it changes nothing, so the log tells what was asked for
 * and the model what came of it.
 */
#include "engine/audio/RecordingAudioBackend.h"

namespace engine {

// A cap of 0 is raised to 1, because record() pops the oldest entry once the size reaches the cap
// and would otherwise pop an empty deque on its first call.
RecordingAudioBackend::RecordingAudioBackend(std::size_t maxCalls) : m_maxCalls(maxCalls == 0 ? 1 : maxCalls) {}

// Makes room before appending, so the log never passes the cap: with a cap of 3 and 3 entries, the
// oldest goes, m_dropped rises by one and the size is 3 again. Callers fill in the returned entry
// at once, since a later record() may drop it.
AudioCall& RecordingAudioBackend::record(AudioCall::Kind kind) {
    if (m_calls.size() >= m_maxCalls) {
        m_calls.pop_front();
        ++m_dropped;
    }
    m_calls.emplace_back();
    m_calls.back().kind = kind;
    return m_calls.back();
}

std::vector<AudioCall> RecordingAudioBackend::callsOf(AudioCall::Kind kind) const {
    std::vector<AudioCall> out;
    for (const AudioCall& call : m_calls) {
        if (call.kind == kind) out.push_back(call);
    }
    return out;
}

std::vector<RecordingAudioBackend::Instance> RecordingAudioBackend::activeEffects() const {
    std::vector<Instance> out;
    out.reserve(m_active.size());
    for (const auto& entry : m_active) out.push_back(entry.second);
    return out;
}

unsigned int RecordingAudioBackend::playEffect(const std::string& file, const std::string& path, bool loop,
                                               float pitch, float pan, float gain) {
    const unsigned int id = m_nextId++;
    AudioCall& call = record(AudioCall::Kind::PlayEffect);
    call.file = file;
    call.path = path;
    call.loop = loop;
    call.pitch = pitch;
    call.pan = pan;
    call.gain = gain;
    call.id = id;
    // Only loops enter the model. A one-shot's id is absent from m_active, so getEffectState()
    // reports it as Stopped straight away.
    if (loop) m_active[id] = Instance{id, file, path, false};
    return id;
}

void RecordingAudioBackend::stopEffect(unsigned int id) {
    record(AudioCall::Kind::StopEffect).id = id;
    // Erasing an absent id does nothing, so stopping a one-shot, or the same loop twice, only adds
    // a log entry.
    m_active.erase(id);
}

void RecordingAudioBackend::pauseEffect(unsigned int id) {
    record(AudioCall::Kind::PauseEffect).id = id;
    auto it = m_active.find(id);
    if (it != m_active.end()) it->second.paused = true;
}

void RecordingAudioBackend::resumeEffect(unsigned int id) {
    record(AudioCall::Kind::ResumeEffect).id = id;
    auto it = m_active.find(id);
    if (it != m_active.end()) it->second.paused = false;
}

void RecordingAudioBackend::pauseAllEffects() {
    record(AudioCall::Kind::PauseAllEffects);
    // Marks the loops alive now; one started afterwards begins unpaused.
    for (auto& entry : m_active) entry.second.paused = true;
}

void RecordingAudioBackend::resumeAllEffects() {
    record(AudioCall::Kind::ResumeAllEffects);
    for (auto& entry : m_active) entry.second.paused = false;
}

void RecordingAudioBackend::stopAllEffects() {
    record(AudioCall::Kind::StopAllEffects);
    m_active.clear();
}

PlaybackState RecordingAudioBackend::getEffectState(unsigned int id) {
    auto it = m_active.find(id);
    if (it == m_active.end()) return PlaybackState::Stopped;
    return it->second.paused ? PlaybackState::Paused : PlaybackState::Playing;
}

void RecordingAudioBackend::preloadEffect(const std::string& file, const std::string& path) {
    AudioCall& call = record(AudioCall::Kind::PreloadEffect);
    call.file = file;
    call.path = path;
}

void RecordingAudioBackend::unloadEffect(const std::string& file, const std::string& path) {
    AudioCall& call = record(AudioCall::Kind::UnloadEffect);
    call.file = file;
    call.path = path;
    // By path, as the SDL back end's cache is keyed: two spellings of one file are one file.
    for (auto it = m_active.begin(); it != m_active.end();) {
        // erase() returns the next valid iterator; advancing the erased one would be undefined
        // behaviour.
        if (it->second.path == path) it = m_active.erase(it);
        else ++it;
    }
}

void RecordingAudioBackend::setEffectsVolume(float volume) {
    record(AudioCall::Kind::SetEffectsVolume).volume = volume;
    m_effectsVolume = volume;
}

void RecordingAudioBackend::playMusic(const std::string& file, const std::string& path, bool loop) {
    AudioCall& call = record(AudioCall::Kind::PlayMusic);
    call.file = file;
    call.path = path;
    call.loop = loop;
    m_musicFile = file;
    m_musicLoop = loop;
    m_musicState = PlaybackState::Playing;
}

void RecordingAudioBackend::stopMusic(bool releaseData) {
    record(AudioCall::Kind::StopMusic).releaseData = releaseData;
    m_musicState = PlaybackState::Stopped;
    // rewindMusic() takes a non-empty name to mean the track is still loaded, so after
    // stopMusic(false) a rewind plays it again and after stopMusic(true) it stays stopped.
    if (releaseData) m_musicFile.clear();
}

void RecordingAudioBackend::pauseMusic() {
    record(AudioCall::Kind::PauseMusic);
    // Stopped music is not marked as paused, or a later resumeMusic() would start it.
    if (m_musicState == PlaybackState::Playing) m_musicState = PlaybackState::Paused;
}

void RecordingAudioBackend::resumeMusic() {
    record(AudioCall::Kind::ResumeMusic);
    if (m_musicState == PlaybackState::Paused) m_musicState = PlaybackState::Playing;
}

void RecordingAudioBackend::rewindMusic() {
    record(AudioCall::Kind::RewindMusic);
    // Same rule as the SDL back end: stopped music that is still loaded starts again; paused stays paused.
    if (!m_musicFile.empty() && m_musicState == PlaybackState::Stopped) m_musicState = PlaybackState::Playing;
}

bool RecordingAudioBackend::isMusicPlaying() { return m_musicState == PlaybackState::Playing; }

void RecordingAudioBackend::setMusicVolume(float volume) {
    record(AudioCall::Kind::SetMusicVolume).volume = volume;
    m_musicVolume = volume;
}

}  // namespace engine
