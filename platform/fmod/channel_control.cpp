/*
 * Turns each call on a channel into a call on the system's mixer, naming the play by voice and
 * generation. The mixer refuses a pair whose play has ended and been collected or replaced, which
 * comes back as an invalid handle, as does a system without a mixer.
 */
#include <cmath>

#include "fmod/fmod.h"
#include "fmod/system_state.h"

namespace FMOD {

namespace {

detail::Mixer::Handle HandleOf(int voice, uint32_t generation) {
    return detail::Mixer::Handle{voice, generation};
}

}  // namespace

FMOD_RESULT ChannelControl::isPlaying(bool* isplaying) {
    if (!isplaying) return FMOD_ERR_INVALID_PARAM;
    *isplaying = m_system->mixer && m_system->mixer->IsPlaying(HandleOf(m_voice, m_generation));
    // A play that has ended still answers FMOD_OK, with false in the output; only a channel that
    // never had a voice is an invalid handle here.
    return m_voice < 0 ? FMOD_ERR_INVALID_HANDLE : FMOD_OK;
}

FMOD_RESULT ChannelControl::stop() {
    if (!m_system->mixer || !m_system->mixer->Stop(HandleOf(m_voice, m_generation))) return FMOD_ERR_INVALID_HANDLE;
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::setPaused(bool paused) {
    if (!m_system->mixer || !m_system->mixer->SetPaused(HandleOf(m_voice, m_generation), paused)) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::getPaused(bool* paused) {
    if (!paused) return FMOD_ERR_INVALID_PARAM;
    *paused = false;
    if (!m_system->mixer || !m_system->mixer->GetPaused(HandleOf(m_voice, m_generation), *paused)) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::setVolume(float volume) {
    // Must come before the clamp: NaN < 0 is false, so NaN would pass it.
    if (!std::isfinite(volume)) return FMOD_ERR_INVALID_PARAM;
    if (volume < 0.0f) volume = 0.0f;
    if (!m_system->mixer || !m_system->mixer->SetVolume(HandleOf(m_voice, m_generation), volume)) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    return FMOD_OK;
}

FMOD_RESULT ChannelControl::getVolume(float* volume) {
    if (!volume) return FMOD_ERR_INVALID_PARAM;
    *volume = 0.0f;
    if (!m_system->mixer || !m_system->mixer->GetVolume(HandleOf(m_voice, m_generation), *volume)) {
        return FMOD_ERR_INVALID_HANDLE;
    }
    return FMOD_OK;
}

}  // namespace FMOD
