// What a System holds; shared by the System, its sounds and its channels.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "fmod/decode_worker.h"
#include "fmod/fmod.h"
#include "fmod/mixer.h"
#include "fmod/sound_data.h"

namespace FMOD::detail {

struct SystemState {
    // Frames per device callback, and per step of the no-sound output.
    static constexpr int kBufferFrames = 1024;

    SystemState() : deadChannel(this, -1, 0) {}

    FMOD_OUTPUTTYPE requestedOutput = FMOD_OUTPUTTYPE_AUTODETECT;
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    bool initialized = false;
    bool sdlAudio = false;  // SDL's audio subsystem was started by this system
    SDL_AudioDeviceID device = 0;
    std::unique_ptr<Mixer> mixer;

    // Sounds not yet released, freed with the system.
    std::vector<Sound*> sounds;
    // Lately decoded sounds, for the next sound made from their file.
    DecodedSounds decoded;
    // Made at the first decode asked ahead of a play.
    std::unique_ptr<DecodeWorker> decodeWorker;
    // One channel object per play, kept for the system's life so that a
    // caller's pointer never dangles; 16 bytes each.
    std::deque<Channel> channels;
    // What a failed playSound hands out: never plays.
    Channel deadChannel;

    // The no-sound output's clock: the platform time at the last update, and
    // the part of a frame left over from it.
    uint32_t clockLast = 0;
    bool clockWasTest = false;
    uint64_t clockRemainder = 0;
    std::vector<float> scratch;

    // Starts SDL's audio subsystem once; false when it does not start or is
    // no device (PG50_NOSOUND=1, or SDL's dummy driver; the disk driver is one).
    static SystemState* Of(System* system) { return system->m_state.get(); }

    bool StartSdlAudio();
    void AdvanceSilentOutput();
    void Shutdown();
    static void DeviceCallback(void* user, Uint8* stream, int length);
};

}  // namespace FMOD::detail
