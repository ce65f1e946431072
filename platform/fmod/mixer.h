// Our mixer: a fixed table of voices mixed into 44.1 kHz stereo floats.
//
// The table is the one thing the audio device's thread shares with the main
// thread, and every access holds its lock. The mixer thread only reads
// sounds and moves play positions; resources are made and freed on the main
// thread (Start, Stop, CollectEnded), so the audio thread never frees memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "fmod/sound_data.h"
#include "fmod/stream_decoder.h"

namespace FMOD::detail {

class Mixer {
public:
    // The most voices a mixer has.
    static constexpr int kMaxVoices = 32;

    struct Handle {
        int voice = -1;
        uint32_t generation = 0;
    };

    explicit Mixer(int voices);
    ~Mixer();
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int VoiceCount() const { return int(m_voices.size()); }

    // Main thread. Takes a free voice, else one whose play has ended, else
    // steals the oldest play that does not loop (the oldest of all when every
    // play loops). stream is the play's own decoder for a streamed sound.
    // owner names the sound the play belongs to: sounds made from one file
    // can share their decoded data.
    Handle Start(std::shared_ptr<const SoundData> data, std::unique_ptr<StreamDecoder> stream, bool loop, bool paused,
                 const void* owner);
    // False when the handle's play is over (ended, stopped or stolen);
    // a play that reached its end stays "playing" until CollectEnded.
    bool IsPlaying(Handle handle);
    // Each answers false for a handle whose play is over, and then does nothing.
    bool Stop(Handle handle);
    bool SetPaused(Handle handle, bool paused);
    bool GetPaused(Handle handle, bool& paused);
    bool SetVolume(Handle handle, float volume);
    bool GetVolume(Handle handle, float& volume);
    // Stops every play of the sound (the owner its plays were started with).
    void StopSound(const void* owner);
    void StopAll();
    // Frees the voices whose play reached its end since the last call.
    void CollectEnded();
    // Main thread. The decoder a play of this sound left when it ended or was
    // stopped, back at its first frame; null when there is none. A sound made
    // again (another file may stand under its name now) has data of its own.
    std::unique_ptr<StreamDecoder> TakeSpareStream(const std::shared_ptr<const SoundData>& data);

    // Any thread: writes the mix of the next frames frames into out
    // (interleaved stereo), moving every unpaused play on by as many.
    void Mix(float* out, size_t frames);

private:
    struct Voice {
        enum EState { kFree, kActive, kEnded };
        EState state = kFree;
        uint32_t generation = 0;
        uint64_t serial = 0;  // start order, for stealing
        bool paused = false;
        bool loop = false;
        float volume = 1.0f;
        std::shared_ptr<const SoundData> data;
        const void* owner = nullptr;
        std::unique_ptr<StreamDecoder> stream;
        // The frames being played: the whole sound, or the stream's last block.
        const int16_t* block = nullptr;
        size_t blockFrames = 0;
        size_t position = 0;
        int channels = 1;
    };

    // Decoders kept for the next play of their sound, oldest first: opening
    // a stream reads its headers and its first decode sets the decoder up,
    // work a playlist would otherwise do again at each of its tracks.
    static constexpr size_t kMostSpareStreams = 4;

    Voice* Find(Handle handle);  // under the lock; null when the play is over
    void Free(Voice& voice);     // under the lock, on the main thread
    static bool NextBlock(Voice& voice);
    static void MixVoice(Voice& voice, float* out, size_t frames);

    std::mutex m_lock;
    std::vector<Voice> m_voices;
    uint64_t m_serial = 0;
    std::vector<std::pair<std::weak_ptr<const SoundData>, std::unique_ptr<StreamDecoder>>> m_spareStreams;
};

}  // namespace FMOD::detail
