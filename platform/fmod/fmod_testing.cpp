/*
 * Lets a caller pull audio from a no-sound system by hand and see or await the decoding behind it,
 * reaching the private state through SystemState::Of.
 */
#include "fmod/fmod_testing.h"

#include <algorithm>
#include <vector>

#include "fmod/sound_data.h"
#include "fmod/system_state.h"

namespace FMOD::Testing {

FMOD_RESULT MixFrames(System* system, unsigned int frames, float* out) {
    if (!system) return FMOD_ERR_INVALID_PARAM;
    detail::SystemState& state = *detail::SystemState::Of(system);
    if (!state.initialized) return FMOD_ERR_UNINITIALIZED;
    if (state.output != FMOD_OUTPUTTYPE_NOSOUND) return FMOD_ERR_INVALID_PARAM;
    if (out) {
        state.mixer->Mix(out, frames);
        return FMOD_OK;
    }
    // The buffer holds two floats per frame. With 2048 floats a chunk is 1024 frames, so 2500
    // discarded frames are mixed as 1024, 1024 and 452.
    const size_t chunk = state.scratch.size() / 2;
    for (size_t left = frames; left > 0;) {
        const size_t n = std::min(left, chunk);
        state.mixer->Mix(state.scratch.data(), n);
        left -= n;
    }
    return FMOD_OK;
}

bool IsDecoded(const Sound* sound) {
    return sound && !sound->m_data->deferred;
}

uint64_t DecodesOnThisThread() {
    return detail::DecodesOnThisThread();
}

void WaitForDecodesAhead(System* system) {
    if (!system) return;
    detail::SystemState& state = *detail::SystemState::Of(system);
    if (state.decodeWorker) state.decodeWorker->WaitIdle();
}

}  // namespace FMOD::Testing
