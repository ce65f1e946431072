// One play of a streamed Ogg Vorbis file: decodes block by block, converted
// to 16-bit frames at the mix rate. Opened and closed on the main thread; the
// mixer thread calls Decode and Rewind while it holds the voice table's lock.
#pragma once

#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct _SDL_AudioStream;

namespace FMOD::detail {

class StreamDecoder {
public:
    // Null when the file cannot be opened as Ogg Vorbis.
    static std::unique_ptr<StreamDecoder> Open(const std::string& path);
    ~StreamDecoder();
    StreamDecoder(const StreamDecoder&) = delete;
    StreamDecoder& operator=(const StreamDecoder&) = delete;

    // Channels of the decoded frames: 1 or 2.
    int Channels() const { return m_channels; }
    // Decodes the next block into Buffer(); answers its frame count, 0 at the
    // end of the stream or on a decoding error.
    size_t Decode();
    const int16_t* Buffer() const { return m_out.data(); }
    // Back to the first frame; false when the file cannot seek.
    bool Rewind();

private:
    StreamDecoder() = default;

    OggVorbis_File m_file{};
    bool m_open = false;
    int m_sourceChannels = 0;
    long m_sourceRate = 0;
    int m_channels = 0;
    bool m_ended = false;    // no more data from the file
    bool m_flushed = false;  // the resampler got its end of data
    size_t m_framesIn = 0;   // source frames given to the resampler
    size_t m_framesOut = 0;  // frames it gave back
    _SDL_AudioStream* m_resampler = nullptr;
    std::vector<int16_t> m_raw;
    std::vector<int16_t> m_mixed;
    std::vector<int16_t> m_out;
};

}  // namespace FMOD::detail
