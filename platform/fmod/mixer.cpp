/*
 * Plays sounds on a fixed table of voices, each reading 16-bit samples from memory or from a
 * stream decoder's block, and adds them into a stereo float buffer. Start hands out a voice index
 * and generation, which later calls must match. Mixing only marks a finished voice as ended;
 * CollectEnded, a stop or a new play frees it. One lock guards the voices and the spare streams,
 * decoders kept from freed voices for the next play of the same sound.
 */
#include "fmod/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

namespace FMOD::detail {

Mixer::Mixer(int voices) : m_voices(size_t(std::clamp(voices, 1, kMaxVoices))) {}

Mixer::~Mixer() {
    StopAll();
}

// Takes a free voice first, then an ended one not yet collected, and only then cuts off a running
// play. The constructor makes at least one voice, so one is always found.
Mixer::Handle Mixer::Start(std::shared_ptr<const SoundData> data, std::unique_ptr<StreamDecoder> stream, bool loop,
                           bool paused, const void* owner) {
    std::lock_guard<std::mutex> lock(m_lock);
    Voice* chosen = nullptr;
    for (Voice& v : m_voices) {
        if (v.state == Voice::kFree) {
            chosen = &v;
            break;
        }
    }
    if (!chosen) {
        for (Voice& v : m_voices) {
            if (v.state == Voice::kEnded) {
                chosen = &v;
                break;
            }
        }
    }
    if (!chosen) {
        // Loops are music and ambience, which a short effect should not cut off.
        for (Voice& v : m_voices) {
            // The lowest serial is the oldest play. With a loop at 12 and effects at 15 and 14,
            // the effect at 14 goes; were all three loops, 12 would.
            if (!v.loop && (!chosen || v.serial < chosen->serial)) chosen = &v;
        }
        if (!chosen) {
            for (Voice& v : m_voices) {
                if (!chosen || v.serial < chosen->serial) chosen = &v;
            }
        }
    }
    // Frees the voice before it is refilled, so that a stolen play's decoder goes to the spares.
    Free(*chosen);
    Voice& v = *chosen;
    v.state = Voice::kActive;
    // Makes older handles to this voice stale: once generation 7 is replaced by 8, a channel still
    // holding 7 finds nothing and can't touch the new play.
    ++v.generation;
    v.serial = ++m_serial;
    v.paused = paused;
    v.loop = loop;
    v.volume = 1.0f;
    v.data = std::move(data);
    v.owner = owner;
    v.stream = std::move(stream);
    v.position = 0;
    if (v.stream) {
        v.block = v.stream->Buffer();
        v.blockFrames = 0;  // the first mix decodes
        v.channels = v.stream->Channels();
    } else {
        // Points into the samples themselves, which v.data keeps alive for as long as the voice
        // plays.
        v.block = v.data->pcm.data();
        v.blockFrames = v.data->frames;
        v.channels = v.data->channels;
    }
    return Handle{int(chosen - m_voices.data()), v.generation};
}

// The caller must hold m_lock, and the pointer is good only while it does. An ended voice is still
// found until it is freed, so it counts as playing.
Mixer::Voice* Mixer::Find(Handle handle) {
    if (handle.voice < 0 || size_t(handle.voice) >= m_voices.size()) return nullptr;
    Voice& v = m_voices[size_t(handle.voice)];
    if (v.generation != handle.generation || v.state == Voice::kFree) return nullptr;
    return &v;
}

bool Mixer::IsPlaying(Handle handle) {
    std::lock_guard<std::mutex> lock(m_lock);
    return Find(handle) != nullptr;
}

bool Mixer::Stop(Handle handle) {
    std::lock_guard<std::mutex> lock(m_lock);
    Voice* v = Find(handle);
    if (!v) return false;
    Free(*v);
    return true;
}

bool Mixer::SetPaused(Handle handle, bool paused) {
    std::lock_guard<std::mutex> lock(m_lock);
    Voice* v = Find(handle);
    if (!v) return false;
    v->paused = paused;
    return true;
}

bool Mixer::GetPaused(Handle handle, bool& paused) {
    std::lock_guard<std::mutex> lock(m_lock);
    Voice* v = Find(handle);
    if (!v) return false;
    paused = v->paused;
    return true;
}

bool Mixer::SetVolume(Handle handle, float volume) {
    std::lock_guard<std::mutex> lock(m_lock);
    Voice* v = Find(handle);
    if (!v) return false;
    v->volume = volume;
    return true;
}

bool Mixer::GetVolume(Handle handle, float& volume) {
    std::lock_guard<std::mutex> lock(m_lock);
    Voice* v = Find(handle);
    if (!v) return false;
    volume = v->volume;
    return true;
}

void Mixer::StopSound(const void* owner) {
    std::lock_guard<std::mutex> lock(m_lock);
    for (Voice& v : m_voices) {
        if (v.state != Voice::kFree && v.owner == owner) Free(v);
    }
}

void Mixer::StopAll() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (Voice& v : m_voices) Free(v);
}

void Mixer::CollectEnded() {
    std::lock_guard<std::mutex> lock(m_lock);
    for (Voice& v : m_voices) {
        if (v.state == Voice::kEnded) Free(v);
    }
}

std::unique_ptr<StreamDecoder> Mixer::TakeSpareStream(const std::shared_ptr<const SoundData>& data) {
    std::unique_ptr<StreamDecoder> spare;
    {
        std::lock_guard<std::mutex> lock(m_lock);
        const auto it = std::find_if(m_spareStreams.rbegin(), m_spareStreams.rend(),
                                     [&data](const auto& kept) { return kept.first.lock() == data; });
        if (it == m_spareStreams.rend()) return nullptr;
        spare = std::move(it->second);
        // A reverse iterator's base() is one element further on, hence the step: for a match at
        // index 1, it.base() is index 2 and next(it).base() is index 1.
        m_spareStreams.erase(std::next(it).base());
    }
    // Rewound after the lock is released, so mixing isn't held up; a decoder that can't rewind is
    // dropped.
    if (!spare->Rewind()) return nullptr;
    return spare;
}

// The caller holds m_lock. Freeing a voice that is already free changes nothing.
void Mixer::Free(Voice& v) {
    if (v.stream && v.data) {
        // Those of sounds released since are of no use any more.
        m_spareStreams.erase(std::remove_if(m_spareStreams.begin(), m_spareStreams.end(),
                                            [](const auto& kept) { return kept.first.expired(); }),
                             m_spareStreams.end());
        // The front is the oldest spare, as new ones are added at the back.
        if (m_spareStreams.size() >= kMostSpareStreams) m_spareStreams.erase(m_spareStreams.begin());
        m_spareStreams.emplace_back(v.data, std::move(v.stream));
    }
    v.state = Voice::kFree;
    v.data.reset();
    v.owner = nullptr;
    v.stream.reset();
    v.block = nullptr;
    v.blockFrames = 0;
    v.position = 0;
}

// Moves a voice whose block is used up on to its next frames; false at its end.
bool Mixer::NextBlock(Voice& v) {
    if (!v.stream) {
        // Without the test for an empty block, a looping sound of no frames would keep MixVoice
        // going round for ever.
        if (!v.loop || v.blockFrames == 0) return false;
        v.position = 0;
        return true;
    }
    size_t frames = v.stream->Decode();
    // A loop that gives nothing after its rewind is empty or broken: it ends.
    if (frames == 0 && v.loop && v.stream->Rewind()) frames = v.stream->Decode();
    if (frames == 0) return false;
    v.block = v.stream->Buffer();
    v.blockFrames = frames;
    v.position = 0;
    return true;
}

void Mixer::MixVoice(Voice& v, float* out, size_t frames) {
    // Scales 16-bit samples to floats: at volume 0.5 a sample of 16384 adds 0.25. The sum of
    // several voices isn't clipped here and can pass 1.
    const float gain = v.volume * (1.0f / 32768.0f);
    size_t done = 0;
    while (done < frames) {
        if (v.position >= v.blockFrames && !NextBlock(v)) {
            v.state = Voice::kEnded;
            return;
        }
        // Stops at the end of the request or of the block. With 100 frames left in the block and
        // 512 wanted, 100 are mixed, then NextBlock runs before the rest.
        const size_t n = std::min(frames - done, v.blockFrames - v.position);
        float* dst = out + done * 2;
        if (v.channels == 1) {
            const int16_t* src = v.block + v.position;
            for (size_t i = 0; i < n; ++i) {
                const float s = float(src[i]) * gain;
                dst[2 * i] += s;
                dst[2 * i + 1] += s;
            }
        } else {
            const int16_t* src = v.block + v.position * 2;
            for (size_t i = 0; i < 2 * n; ++i) dst[i] += float(src[i]) * gain;
        }
        v.position += n;
        done += n;
    }
    // Look ahead, so that a play ends with its last frame rather than one mix later.
    if (v.position >= v.blockFrames && !NextBlock(v)) v.state = Voice::kEnded;
}

void Mixer::Mix(float* out, size_t frames) {
    // Cleared first because voices add to the buffer; paused or missing voices thus leave silence.
    std::memset(out, 0, frames * 2 * sizeof(float));
    std::lock_guard<std::mutex> lock(m_lock);
    for (Voice& v : m_voices) {
        if (v.state == Voice::kActive && !v.paused) MixVoice(v, out, frames);
    }
}

}  // namespace FMOD::detail
