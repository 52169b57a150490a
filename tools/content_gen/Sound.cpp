/*
 * Turns a sound entry into mono float samples and packs such samples into OGG Vorbis or MP3 bytes
 * held in memory. Both encoders feed the samples to their library in chunks, collect whatever
 * output is ready after each chunk, and must flush at the end because the libraries hold back
 * data. A set-up failure throws ContentError after releasing what was allocated.
 */
#include "content_gen/Sound.h"

#include "content_gen/ContentError.h"

#include <lame/lame.h>
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>

namespace content {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Raised-cosine fade over `n` samples at both ends of [begin, end).
void fadeEnds(std::vector<float>& s, size_t begin, size_t end, size_t n) {
    // Capped at half the range so the two fades never overlap on a very short note. The gain
    // starts at 0, so the outermost samples become exactly silent.
    n = std::min(n, (end - begin) / 2);
    for (size_t i = 0; i < n; ++i) {
        float g = static_cast<float>(0.5 - 0.5 * std::cos(kPi * double(i) / double(n)));
        s[begin + i] *= g;
        s[end - 1 - i] *= g;
    }
}

void append(Bytes& out, const unsigned char* p, long n) { out.insert(out.end(), p, p + n); }

}  // namespace

std::vector<float> synthesize(const SoundEntry& e) {
    const size_t total = std::max<size_t>(1, static_cast<size_t>(std::lround(e.seconds * kSoundRate)));
    std::vector<float> s(total, 0.0f);
    const size_t fade = static_cast<size_t>(0.005 * kSoundRate);

    if (!e.notes.empty()) {
        const size_t count = e.notes.size();
        for (size_t k = 0; k < count; ++k) {
            // Multiplying before dividing leaves no gap and no lost remainder: 100 samples over 3
            // notes give 0-33, 33-66 and 66-100.
            size_t begin = total * k / count, end = total * (k + 1) / count;
            double phase = 0;
            for (size_t i = begin; i < end; ++i) {
                // A little second harmonic so the notes are easier to tell apart.
                s[i] = static_cast<float>(e.volume * (0.8 * std::sin(phase) + 0.2 * std::sin(2 * phase)));
                // A note of 0 Hz leaves the phase at 0, which makes it a rest.
                phase += 2 * kPi * e.notes[k] / kSoundRate;
            }
            if (end > begin) fadeEnds(s, begin, end, fade);
        }
        return s;
    }

    double phase = 0;
    for (size_t i = 0; i < total; ++i) {
        double t = double(i) / double(total);
        double hz = e.toHz > 0 ? e.hz + (e.toHz - e.hz) * t : e.hz;
        double envelope = std::exp(-2.5 * t);  // a struck, dying tone
        s[i] = static_cast<float>(e.volume * envelope * std::sin(phase));
        // The phase is summed step by step because the pitch changes. Computing sin(2 pi hz t)
        // directly would make a sweep from 400 to 800 Hz end at about 1200 Hz.
        phase += 2 * kPi * hz / kSoundRate;
    }
    // The envelope has only fallen to about 8% by the end (exp(-2.5)), so the fade is still needed
    // to reach silence.
    fadeEnds(s, 0, total, fade);
    return s;
}

Bytes encodeOggVorbis(const std::vector<float>& samples, int rate, std::uint32_t serial) {
    vorbis_info vi;
    vorbis_info_init(&vi);
    if (vorbis_encode_init_vbr(&vi, 1, rate, 0.3f) != 0) {
        vorbis_info_clear(&vi);
        throw ContentError("cannot set up the Vorbis encoder");
    }
    vorbis_comment vc;
    vorbis_comment_init(&vc);
    vorbis_comment_add_tag(&vc, "ENCODER", "korvel-content");

    vorbis_dsp_state vd;
    vorbis_block vb;
    vorbis_analysis_init(&vd, &vi);
    vorbis_block_init(&vd, &vb);
    ogg_stream_state os;
    // The mask keeps the serial number non-negative as an int.
    ogg_stream_init(&os, static_cast<int>(serial & 0x7fffffff));

    Bytes out;
    ogg_page og;
    ogg_packet op;
    {
        ogg_packet header, comments, codebooks;
        vorbis_analysis_headerout(&vd, &vc, &header, &comments, &codebooks);
        ogg_stream_packetin(&os, &header);
        ogg_stream_packetin(&os, &comments);
        ogg_stream_packetin(&os, &codebooks);
        // Flushing, rather than waiting for a full page, makes the audio start on a fresh page
        // after the three headers, as Ogg Vorbis requires.
        while (ogg_stream_flush(&os, &og) != 0) {
            append(out, og.header, og.header_len);
            append(out, og.body, og.body_len);
        }
    }

    // Moves every finished block through analysis and bitrate management into the Ogg stream,
    // writing out full pages only; a partly filled page waits for a later call or the final flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&vd, &vb) == 1) {
            vorbis_analysis(&vb, nullptr);
            vorbis_bitrate_addblock(&vb);
            while (vorbis_bitrate_flushpacket(&vd, &op)) {
                ogg_stream_packetin(&os, &op);
                while (ogg_stream_pageout(&os, &og) != 0) {
                    append(out, og.header, og.header_len);
                    append(out, og.body, og.body_len);
                }
            }
        }
    };

    const size_t chunk = 1024;
    for (size_t at = 0; at < samples.size(); at += chunk) {
        size_t n = std::min(chunk, samples.size() - at);
        float** buffer = vorbis_analysis_buffer(&vd, static_cast<int>(n));
        std::copy(samples.begin() + at, samples.begin() + at + n, buffer[0]);
        vorbis_analysis_wrote(&vd, static_cast<int>(n));
        drain();
    }
    // Writing zero samples makes the encoder release the samples it still holds and mark the last
    // packet, so drain must run once more.
    vorbis_analysis_wrote(&vd, 0);  // end of stream
    drain();
    while (ogg_stream_flush(&os, &og) != 0) {
        append(out, og.header, og.header_len);
        append(out, og.body, og.body_len);
    }

    ogg_stream_clear(&os);
    vorbis_block_clear(&vb);
    vorbis_dsp_clear(&vd);
    vorbis_comment_clear(&vc);
    // The info struct goes last, since the encoder state refers to it.
    vorbis_info_clear(&vi);
    return out;
}

Bytes encodeMp3(const std::vector<float>& samples, int rate) {
    lame_global_flags* gf = lame_init();
    if (!gf) throw ContentError("cannot set up the MP3 encoder");
    lame_set_in_samplerate(gf, rate);
    lame_set_out_samplerate(gf, rate);
    lame_set_num_channels(gf, 1);
    lame_set_mode(gf, MONO);
    lame_set_VBR(gf, vbr_off);
    lame_set_brate(gf, 64);
    lame_set_quality(gf, 5);
    // A VBR tag frame would have to be filled in at the start of the data once encoding is done.
    lame_set_bWriteVbrTag(gf, 0);
    if (lame_init_params(gf) < 0) {
        lame_close(gf);
        throw ContentError("cannot set up the MP3 encoder");
    }
    Bytes out;
    const int chunk = 4096;
    // LAME's worst-case output size for one chunk: 1.25 * 4096 + 7200 = 12320 bytes.
    std::vector<unsigned char> buffer(static_cast<size_t>(1.25 * chunk + 7200));
    for (size_t at = 0; at < samples.size(); at += chunk) {
        int n = static_cast<int>(std::min<size_t>(chunk, samples.size() - at));
        // This variant takes floats in -1..1. The same samples serve as left and right because the
        // call wants both channels.
        int got = lame_encode_buffer_ieee_float(gf, samples.data() + at, samples.data() + at, n, buffer.data(),
                                                static_cast<int>(buffer.size()));
        if (got < 0) {
            lame_close(gf);
            throw ContentError("the MP3 encoder failed");
        }
        out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    }
    // Pads and emits the last partial frame; without it the end of the sound would be missing.
    int got = lame_encode_flush(gf, buffer.data(), static_cast<int>(buffer.size()));
    if (got > 0) out.insert(out.end(), buffer.begin(), buffer.begin() + got);
    lame_close(gf);
    return out;
}

}  // namespace content
