/*
 * Reads an Ogg Vorbis file one block at a time, mixes more than two channels down to one, and
 * resamples when the file's rate is not the mix rate. Decode hands out what the resampler has
 * ready before it reads more of the file. At the end it pushes the resampler's held-back frames
 * out with silence and cuts the result to the sound's true length. Rewind resets all of this for
 * another pass.
 */
#include "fmod/stream_decoder.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "fmod/sound_data.h"

namespace FMOD::detail {

namespace {

// The most frames one Decode call gives, about 46 ms at the mix rate.
constexpr size_t kBlockFrames = 2048;
constexpr int kMaxConsecutiveHoles = 16;
// Reads per Decode call at most; a resampler needs only a few before it gives
// frames, so running out means the stream is broken.
constexpr int kMaxReadsPerBlock = 4096;

}  // namespace

std::unique_ptr<StreamDecoder> StreamDecoder::Open(const std::string& path) {
    std::unique_ptr<StreamDecoder> decoder(new StreamDecoder());
    if (ov_fopen(path.c_str(), &decoder->m_file) != 0) return nullptr;
    // Set only once ov_fopen has succeeded, so the destructor clears only a file that was opened.
    // The later failures return through the destructor too.
    decoder->m_open = true;
    const vorbis_info* info = ov_info(&decoder->m_file, -1);
    if (!info || info->channels < 1 || info->channels > 255 || info->rate < kMinRate || info->rate > kMaxRate)
        return nullptr;
    decoder->m_sourceChannels = info->channels;
    decoder->m_sourceRate = info->rate;
    // The mixdown comes before the resampler, which therefore handles two channels at most.
    decoder->m_channels = info->channels <= 2 ? info->channels : 1;
    if (info->rate != kMixRate) {
        decoder->m_resampler = SDL_NewAudioStream(AUDIO_S16SYS, Uint8(decoder->m_channels), int(info->rate),
                                                  AUDIO_S16SYS, Uint8(decoder->m_channels), kMixRate);
        if (!decoder->m_resampler) return nullptr;
    }
    decoder->m_raw.resize(kBlockFrames * size_t(decoder->m_sourceChannels));
    decoder->m_out.resize(kBlockFrames * size_t(decoder->m_channels));
    return decoder;
}

StreamDecoder::~StreamDecoder() {
    if (m_resampler) SDL_FreeAudioStream(m_resampler);
    if (m_open) ov_clear(&m_file);
}

size_t StreamDecoder::Decode() {
    const int bigEndian = SDL_BYTEORDER == SDL_BIG_ENDIAN ? 1 : 0;
    const size_t outFrameBytes = 2 * size_t(m_channels);
    int holes = 0;
    for (int reads = 0; reads < kMaxReadsPerBlock; ++reads) {
        if (m_resampler) {
            const int got = SDL_AudioStreamGet(m_resampler, m_out.data(), int(m_out.size() * 2));
            if (got < 0) return 0;
            size_t frames = size_t(got) / outFrameBytes;
            // The silence behind the end is not part of the sound.
            if (m_flushed) frames = std::min(frames, ResampledLength(m_framesIn, m_sourceRate) - m_framesOut);
            if (frames > 0) {
                // Counted for the cut at the end: 1000 source frames at 22050 Hz may give 2000 in
                // all, so after 1900 only 100 of the flushed frames count.
                m_framesOut += frames;
                return frames;
            }
            if (m_flushed) return 0;
        }
        // Without a resampler the end is final. With one, silence is fed once and the loop goes
        // back to fetch the frames it frees.
        if (m_ended) {
            if (!m_resampler) return 0;
            FinishResampling(m_resampler, AUDIO_S16SYS, m_channels, m_sourceRate);
            m_flushed = true;
            continue;
        }
        int link = 0;
        const long got =
            ov_read(&m_file, reinterpret_cast<char*>(m_raw.data()), int(m_raw.size() * 2), bigEndian, 2, 1, &link);
        if (got == OV_HOLE && ++holes <= kMaxConsecutiveHoles) continue;
        // End of file, a read error and one hole too many all leave info null, and so end the
        // stream. m_ended stays set, so later calls read no further until Rewind.
        const vorbis_info* info = got > 0 ? ov_info(&m_file, link) : nullptr;
        // A chained file whose later part changes format ends where it changes.
        if (!info || info->channels != m_sourceChannels || info->rate != m_sourceRate) {
            m_ended = true;
            continue;
        }
        holes = 0;
        const size_t frames = size_t(got) / (2 * size_t(m_sourceChannels));
        const int16_t* block = m_raw.data();
        if (m_sourceChannels > 2) {
            DownmixFrames(m_raw.data(), frames, m_sourceChannels, m_mixed);
            block = m_mixed.data();
        }
        if (m_resampler) {
            if (SDL_AudioStreamPut(m_resampler, block, int(frames * outFrameBytes)) != 0) m_ended = true;
            m_framesIn += frames;
            continue;
        }
        if (frames == 0) continue;
        // Fits, because one read fills at most m_raw, and both buffers are sized for kBlockFrames.
        std::memcpy(m_out.data(), block, frames * outFrameBytes);
        return frames;
    }
    return 0;
}

bool StreamDecoder::Rewind() {
    // The seek comes first, so a failure leaves the decoder's own state as it was.
    if (ov_pcm_seek(&m_file, 0) != 0) return false;
    m_ended = false;
    m_flushed = false;
    m_framesIn = 0;
    m_framesOut = 0;
    // Clears what the last pass left in the resampler, which would otherwise sound at the start of
    // the next.
    if (m_resampler) SDL_AudioStreamClear(m_resampler);
    return true;
}

}  // namespace FMOD::detail
