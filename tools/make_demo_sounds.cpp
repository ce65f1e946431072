// Synthesises the demo game's sounds and encodes them as Ogg Vorbis with
// libvorbisenc: a click, three ambient sounds, two short music themes and three
// voice lines.
//
//   make_demo_sounds <out folder>    (writes sounds/*.ogg and music/*.ogg)
//
// Everything is made from sines and seeded noise, so the files are the same
// on every run.
#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Samples per second for the encoder and the generators alike. The generators turn seconds into
// sample indexes by multiplying with it, so the two must agree or pitch and length would shift.
constexpr long kRate = 22050;
constexpr double kPi = 3.14159265358979323846;

// Encodes one mono signal: samples go into the analysis buffer, come out as blocks, become
// packets, and the packets fill Ogg pages that are written as soon as they are complete.
bool WriteOgg(const std::string& path, const std::vector<float>& samples, float quality) {
    vorbis_info info;
    vorbis_info_init(&info);
    if (vorbis_encode_init_vbr(&info, 1, kRate, quality) != 0) return false;
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    // The serial number only has to be unique among the streams of one file. Each file holds a
    // single stream, so a constant works and keeps the bytes repeatable.
    ogg_stream_init(&stream, 7);
    std::FILE* out = std::fopen(path.c_str(), "wb");
    if (!out) return false;
    ogg_page page;
    auto writePage = [&] {
        std::fwrite(page.header, 1, size_t(page.header_len), out);
        std::fwrite(page.body, 1, size_t(page.body_len), out);
    };
    ogg_packet header, headerComment, headerCode;
    // A decoder needs these three packets before any audio. The flush after them forces out a
    // partly filled page, so the audio starts on a fresh one.
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    size_t done = 0;
    bool end = false;
    while (!end) {
        // A click of 1764 samples goes in as 1024, then 740, then 0.
        const size_t chunk = std::min<size_t>(1024, samples.size() - done);
        if (chunk == 0) {
            // Writing zero samples marks the end of the signal. The encoder then flags its last
            // packet as end of stream, which is what finally sets end and stops the outer loop.
            vorbis_analysis_wrote(&dsp, 0);
        } else {
            float** buffer = vorbis_analysis_buffer(&dsp, int(chunk));
            for (size_t i = 0; i < chunk; ++i) buffer[0][i] = samples[done + i];
            vorbis_analysis_wrote(&dsp, int(chunk));
            done += chunk;
        }
        // Blocks overlap and vary in size, so one chunk may yield no block or several; drain them
        // all before adding more samples.
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet) != 0) {
                ogg_stream_packetin(&stream, &packet);
                while (!end && ogg_stream_pageout(&stream, &page) != 0) {
                    writePage();
                    if (ogg_page_eos(&page)) end = true;
                }
            }
        }
    }
    std::fclose(out);
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return true;
}

// The length is fixed here: the Add functions mix into this buffer and cut off whatever runs past
// its end.
std::vector<float> Silence(double seconds) {
    return std::vector<float>(size_t(seconds * kRate), 0.0f);
}

// A tone with a short attack and an exponential decay, added at a time.
void AddNote(std::vector<float>& out, double at, double seconds, double hz, double level, double decay) {
    const size_t start = size_t(at * kRate);
    const size_t length = size_t(seconds * kRate);
    for (size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = double(i) / kRate;
        // Ramps of 10 ms in and 20 ms out bring the note to zero at both ends, which avoids
        // audible clicks.
        const double attack = std::min(1.0, t / 0.01);
        const double release = std::min(1.0, (seconds - t) / 0.02);
        const double env = attack * release * std::exp(-decay * t);
        out[start + i] += float(level * env * (std::sin(2 * kPi * hz * t) + 0.3 * std::sin(4 * kPi * hz * t)));
    }
}

// A bird's chirp: a quick upward sweep.
void AddChirp(std::vector<float>& out, double at, double from, double to, double seconds, double level) {
    const size_t start = size_t(at * kRate);
    const size_t length = size_t(seconds * kRate);
    double phase = 0.0;
    for (size_t i = 0; i < length && start + i < out.size(); ++i) {
        const double t = double(i) / length;
        // The phase is summed step by step because the frequency changes; sin(2 * pi * f * t) with
        // a moving f would sweep too far.
        phase += 2 * kPi * (from + (to - from) * t) / kRate;
        out[start + i] += float(level * std::sin(kPi * t) * std::sin(phase));
    }
}

std::vector<float> Click() {
    auto out = Silence(0.08);
    AddNote(out, 0.0, 0.08, 1200.0, 0.5, 60.0);
    return out;
}

std::vector<float> Birds(uint32_t seed) {
    auto out = Silence(1.6);
    std::srand(seed);
    double at = 0.05;
    while (at < 1.4) {
        const double from = 2000.0 + std::rand() % 1500;
        AddChirp(out, at, from, from * 1.6, 0.06 + (std::rand() % 60) / 1000.0, 0.25);
        // The step is at least 0.12 s and a chirp lasts at most 0.119 s, so chirps never overlap.
        // The last starts before 1.4 s and fits into the 1.6 s buffer.
        at += 0.12 + (std::rand() % 200) / 1000.0;
    }
    return out;
}

std::vector<float> Wind() {
    auto out = Silence(3.0);
    uint32_t state = 12345;
    double low = 0.0;
    for (size_t i = 0; i < out.size(); ++i) {
        // Unsigned arithmetic wraps modulo 2^32, which the generator relies on. The next line maps
        // the upper 24 bits to -1 up to just below 1.
        state = state * 1664525u + 1013904223u;
        const double noise = double(state >> 8) / double(1u << 24) * 2.0 - 1.0;
        low += (noise - low) * 0.02;  // a soft low-pass
        const double t = double(i) / out.size();
        // One and a half cycles over the clip: loudest near t = 1/6 and 5/6, silent at 1/2. The
        // sin(kPi * t) factor below fades both ends to zero.
        const double swell = 0.5 + 0.5 * std::sin(2 * kPi * 1.5 * t);
        out[i] = float(low * 2.5 * swell * std::sin(kPi * t));
    }
    return out;
}

// A voice line: syllables of a low voice, each a vowel made of harmonics of
// a gliding pitch shaped by two formants, with a pause between words.
std::vector<float> Voice(double pitch, const std::vector<int>& syllablesPerWord, uint32_t seed) {
    // Centre frequencies in Hz of the two formants, one row per vowel.
    static const double kFormants[][2] = {{730, 1090}, {530, 1840}, {270, 2290}, {570, 840}, {300, 870}};
    double total = 0.1;
    // An estimate, since the real lengths are drawn later: a syllable with its gap takes 0.17 to
    // 0.209 s. The extra 0.2 s below absorbs the difference; {2, 3, 1, 2} gives 2.02 + 0.2 s.
    for (int count : syllablesPerWord) total += count * 0.18 + 0.12;
    auto out = Silence(total + 0.2);
    std::srand(seed);
    double at = 0.1;
    for (int count : syllablesPerWord) {
        for (int s = 0; s < count; ++s) {
            const double* formant = kFormants[std::rand() % 5];
            const double length = 0.14 + (std::rand() % 40) / 1000.0;
            const double f0 = pitch * (1.0 + (std::rand() % 20 - 10) / 100.0);
            const size_t start = size_t(at * kRate);
            const size_t samples = size_t(length * kRate);
            double phase = 0.0;
            for (size_t i = 0; i < samples && start + i < out.size(); ++i) {
                const double t = double(i) / samples;
                const double f = f0 * (1.0 - 0.08 * t);
                phase += 2 * kPi * f / kRate;
                double sample = 0.0;
                // Stopping at 3500 Hz stays far below half the sample rate, so no harmonic
                // aliases. A pitch of 130 Hz gives 26 harmonics.
                for (int h = 1; h * f < 3500.0; ++h) {
                    const double hf = h * f;
                    // Each term is a resonance peak: the first falls to half its height 120 Hz
                    // from its centre, the second, half as strong, at 180 Hz.
                    const double gain = 1.0 / (1.0 + std::pow((hf - formant[0]) / 120.0, 2)) +
                                        0.5 / (1.0 + std::pow((hf - formant[1]) / 180.0, 2));
                    // Multiples of one running phase keep the harmonics locked together while the
                    // pitch glides.
                    sample += gain * std::sin(h * phase);
                }
                out[start + i] += float(0.12 * std::sin(kPi * t) * sample);
            }
            at += length + 0.03;
        }
        at += 0.12;
    }
    return out;
}

// Plays one note per beat, with 0 as a rest. Notes last 1.8 beats and so ring into the next one;
// at a beat of 0.4 s the final note's extra 0.32 s fits into the 0.5 s tail.
std::vector<float> Theme(const std::vector<double>& notes, double beat) {
    auto out = Silence(beat * double(notes.size()) + 0.5);
    for (size_t i = 0; i < notes.size(); ++i) {
        if (notes[i] > 0) AddNote(out, beat * double(i), beat * 1.8, notes[i], 0.2, 2.0);
    }
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s outdir\n", argv[0]);
        return 2;
    }
    const std::string out = argv[1];
    const double C = 261.63, D = 293.66, E = 329.63, G = 392.0, A = 440.0, C2 = 523.25;
    // The sounds and music folders must already exist, as fopen does not create them. After the
    // first failure, && skips the remaining files.
    bool ok = WriteOgg(out + "/sounds/click.ogg", Click(), 0.1f);
    ok = ok && WriteOgg(out + "/sounds/birds_1.ogg", Birds(1), 0.0f);
    ok = ok && WriteOgg(out + "/sounds/birds_2.ogg", Birds(2), 0.0f);
    ok = ok && WriteOgg(out + "/sounds/wind.ogg", Wind(), 0.0f);
    ok = ok && WriteOgg(out + "/music/theme_a.ogg", Theme({C, E, G, E, D, G, C2, G, A, G, E, D, C, 0}, 0.4), 0.0f);
    // The closing rests bring both themes to 14 beats, so they are equally long at 6.1 s.
    ok = ok && WriteOgg(out + "/music/theme_b.ogg", Theme({A, G, E, G, A, C2, A, G, E, D, E, C, 0, 0}, 0.4), 0.0f);
    // The voice lines of the garden's cutscene and of the study's shelf.
    ok = ok && WriteOgg(out + "/sounds/vo_garden_1.ogg", Voice(130.0, {2, 3, 1, 2}, 11), 0.0f);
    ok = ok && WriteOgg(out + "/sounds/vo_garden_2.ogg", Voice(125.0, {1, 2, 3}, 12), 0.0f);
    ok = ok && WriteOgg(out + "/sounds/vo_study.ogg", Voice(190.0, {2, 1, 2}, 13), 0.0f);
    if (!ok) {
        std::fprintf(stderr, "could not write the sounds into %s\n", out.c_str());
        return 1;
    }
    return 0;
}
