// Makes Ogg Vorbis files in memory with libvorbisenc, for sound fixtures.
#pragma once

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <string>
#include <vector>

namespace hoe_test {

// Encodes interleaved float frames in [-1, 1]. The file keeps the exact
// frame count, which a decoder gives back.
inline std::string EncodeOggVorbis(const std::vector<float>& samples, int channels, long rate, float quality = 0.4f) {
    std::string file;
    vorbis_info info;
    vorbis_info_init(&info);
    // Settings the encoder does not support give an empty string; only info exists by then, so
    // only it is cleared.
    if (vorbis_encode_init_vbr(&info, channels, rate, quality) != 0) {
        vorbis_info_clear(&info);
        return file;
    }
    vorbis_comment comment;
    vorbis_comment_init(&comment);
    vorbis_dsp_state dsp;
    vorbis_analysis_init(&dsp, &info);
    vorbis_block block;
    vorbis_block_init(&dsp, &block);
    ogg_stream_state stream;
    ogg_stream_init(&stream, 1);
    ogg_page page;
    // The page points into the stream's own memory, so its bytes are copied out before the next
    // call on the stream.
    auto writePage = [&] {
        file.append(reinterpret_cast<const char*>(page.header), size_t(page.header_len));
        file.append(reinterpret_cast<const char*>(page.body), size_t(page.body_len));
    };

    ogg_packet header, headerComment, headerCode;
    vorbis_analysis_headerout(&dsp, &comment, &header, &headerComment, &headerCode);
    ogg_stream_packetin(&stream, &header);
    ogg_stream_packetin(&stream, &headerComment);
    // The three headers go in this order, and the flush after them ends their page early, so that
    // sound starts on a new page as the format requires.
    ogg_stream_packetin(&stream, &headerCode);
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    // Moves whatever the encoder has ready from blocks to packets to pages. pageout hands over a
    // page only once enough has gathered; the rest stays in the stream for a later call or the
    // last flush.
    auto drain = [&] {
        while (vorbis_analysis_blockout(&dsp, &block) == 1) {
            vorbis_analysis(&block, nullptr);
            vorbis_bitrate_addblock(&block);
            ogg_packet packet;
            while (vorbis_bitrate_flushpacket(&dsp, &packet)) {
                ogg_stream_packetin(&stream, &packet);
                while (ogg_stream_pageout(&stream, &page) != 0) writePage();
            }
        }
    };
    const size_t frames = samples.size() / size_t(channels);
    const size_t step = 4096;
    for (size_t at = 0; at < frames; at += step) {
        // The last chunk may be short: 10000 frames go in as 4096, 4096 and 1808.
        const size_t n = std::min(step, frames - at);
        float** buffer = vorbis_analysis_buffer(&dsp, int(n));
        for (size_t f = 0; f < n; ++f) {
            // The encoder wants one array for each channel: in stereo, frame 5 of the second
            // channel comes from sample 5 * 2 + 1 = 11.
            for (int c = 0; c < channels; ++c) buffer[c][f] = samples[(at + f) * size_t(channels) + size_t(c)];
        }
        vorbis_analysis_wrote(&dsp, int(n));
        drain();
    }
    // Zero frames lets the encoder finish the blocks it held back and mark the last packet, so one
    // more drain must follow.
    vorbis_analysis_wrote(&dsp, 0);  // the end of the stream
    drain();
    while (ogg_stream_flush(&stream, &page) != 0) writePage();

    // Cleared in reverse order of set-up, as the block refers to dsp and dsp to info.
    ogg_stream_clear(&stream);
    vorbis_block_clear(&block);
    vorbis_dsp_clear(&dsp);
    vorbis_comment_clear(&comment);
    vorbis_info_clear(&info);
    return file;
}

// A sine of the given amplitude, the same on every channel.
inline std::vector<float> SineFrames(size_t frames, int channels, long rate, double hz, float amplitude) {
    std::vector<float> samples(frames * size_t(channels));
    for (size_t f = 0; f < frames; ++f) {
        // The phase comes from the frame number, so no rounding error builds up: 12000 Hz at a
        // rate of 48000 reaches the full amplitude at frame 1.
        const float v = amplitude * float(std::sin(2.0 * M_PI * hz * double(f) / double(rate)));
        for (int c = 0; c < channels; ++c) samples[f * size_t(channels) + size_t(c)] = v;
    }
    return samples;
}

}  // namespace hoe_test
