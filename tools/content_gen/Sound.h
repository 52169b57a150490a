#pragma once

#include "content_gen/Canvas.h"
#include "content_gen/Manifest.h"

#include <cstdint>
#include <vector>

namespace content {

constexpr int kSoundRate = 22050;

// The samples of a sound entry, mono, -1..1, at kSoundRate: a tone, a sweep
// (toHz) or a run of equal notes, each with a short fade in and out so the
// ends are silent and music loops without a click.
std::vector<float> synthesize(const SoundEntry& e);

// OGG Vorbis bytes of mono samples. `serial` is the Ogg stream's serial number
// (chosen by the caller so that the output is the same on every run).
Bytes encodeOggVorbis(const std::vector<float>& samples, int rate, std::uint32_t serial);

// MP3 bytes of mono samples (constant 64 kbit/s, no tags), for names the game
// asks for with ".mp3".
Bytes encodeMp3(const std::vector<float>& samples, int rate);

}  // namespace content
