// Decoded or streamable sound content, as the mixer plays it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "fmod/fmod.h"

struct _SDL_AudioStream;

namespace FMOD::detail {

// Rate of the mix and of every frame handed to it.
constexpr int kMixRate = 44100;

// A sound whose decoded length is at most this many seconds is held in memory
// under FMOD_DEFAULT; a longer Ogg Vorbis file is streamed.
constexpr double kInMemorySeconds = 5.0;

// Longest sound held in memory (10 minutes); longer ones must be streamed.
constexpr size_t kMaxInMemoryFrames = size_t(kMixRate) * 600;

// Rates a file may have. No real sound goes below 1 kHz; below it a frame
// grows to ever more at the mix rate, till the silence behind a sound's end or
// one block of a stream takes hundreds of megabytes.
constexpr int kMinRate = 1000;
constexpr int kMaxRate = 768000;

// Immutable once made; shared by the Sound and every voice playing it.
struct SoundData {
    bool stream = false;
    // In memory, not decoded yet: the file's headers were read and it is
    // held in memory once decoded (DecodeDeferred), at its first play.
    bool deferred = false;
    // In memory: 16-bit frames at kMixRate, channels 1 or 2, interleaved.
    std::vector<int16_t> pcm;
    int channels = 1;
    size_t frames = 0;
    // Streamed or deferred: the resolved file, and the name it was opened by.
    std::string path;
    std::string name;
    // Decoded from a deferred sound: the file's size and change time just
    // before it was read (-1: unknown).
    int64_t fileSize = -1;
    int64_t fileTime = 0;
};

// Sounds held in memory that were decoded lately, by file, so that the next
// sound made from an unchanged file (a click played again) starts decoded.
// The most recently used are kept up to a total size. Main thread only.
class DecodedSounds {
public:
    static constexpr size_t kMostBytes = size_t(4) << 20;

    // The decoded data of the file as it was opened, or null.
    std::shared_ptr<const SoundData> Find(const std::string& path, int64_t size, int64_t time);
    // Keeps what a deferred sound of the file decoded to, under the file as
    // it was decoded.
    void Keep(const std::string& path, std::shared_ptr<const SoundData> decoded);
    void Clear() { m_entries.clear(); }

private:
    struct Entry {
        std::string path;
        int64_t size;
        int64_t time;
        std::shared_ptr<const SoundData> data;
    };
    static size_t Bytes(const Entry& entry) { return entry.data->pcm.size() * sizeof(int16_t); }

    std::vector<Entry> m_entries;  // least recently used first
};

// Opens a file as FMOD_CREATESAMPLE / FMOD_CREATESTREAM / FMOD_DEFAULT ask.
// A sound held in memory whose file the cache has decoded comes out decoded.
// On failure out stays null.
FMOD_RESULT LoadSoundData(const char* name, FMOD_MODE mode, DecodedSounds* cache,
                          std::shared_ptr<const SoundData>& out);

// Decodes a deferred sound's file into memory; on failure out stays null.
// Any thread: it writes no debug line.
FMOD_RESULT DecodeDeferredQuietly(const SoundData& pending, std::shared_ptr<const SoundData>& out);
// The line an eager decode writes when it fails.
void ReportDecodeFailure(const std::string& name, FMOD_RESULT result);
// Both of the above.
FMOD_RESULT DecodeDeferred(const SoundData& pending, std::shared_ptr<const SoundData>& out);

// Deferred sounds decoded on the calling thread so far (test hook).
uint64_t DecodesOnThisThread();

// Frames at the mix rate that frames frames at rate give.
size_t ResampledLength(size_t frames, long rate);

// Ends the input of an SDL audio stream that changes the rate. The stream
// keeps back the last frames of its input even when flushed, so silence is
// fed behind them first; callers cut the result to ResampledLength.
bool FinishResampling(_SDL_AudioStream* stream, uint16_t format, int channels, long rate);

// Frames of more than two channels are mixed down to one; one and two pass.
// Answers the channel count of the result.
int DownmixFrames(const int16_t* in, size_t frames, int channels, std::vector<int16_t>& out);

}  // namespace FMOD::detail
