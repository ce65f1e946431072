/*
 * A sound's data may still be undecoded when it is made. Its first play swaps in decoded frames,
 * from a decode queued ahead or made on the spot, and leaves them with the system's cache. A
 * failed decode is remembered and answered again without another try.
 */
#include <algorithm>

#include "fmod/decode_worker.h"
#include "fmod/fmod.h"
#include "fmod/sound_data.h"
#include "fmod/system_state.h"

namespace FMOD {

Sound::Sound(detail::SystemState* system, std::shared_ptr<const detail::SoundData> data, FMOD_MODE mode)
    : m_system(system), m_data(std::move(data)), m_mode(mode) {}

Sound::~Sound() = default;

FMOD_RESULT Sound::decode() {
    if (!m_data->deferred || m_decodeError != FMOD_OK) return m_decodeError;
    std::shared_ptr<const detail::SoundData> decoded;
    const std::shared_ptr<detail::PendingDecode> ahead = std::move(m_ahead);
    // A decode that cannot be withdrawn is waited for, so the file is not decoded a second time
    // here. This branch reports a failure itself; DecodeDeferred reports its own.
    if (ahead && !m_system->decodeWorker->Withdraw(ahead)) {
        m_decodeError = ahead->Wait(decoded);
        if (m_decodeError != FMOD_OK) detail::ReportDecodeFailure(m_data->name, m_decodeError);
    } else {
        // Not started yet: at once, rather than behind the decodes queued before it.
        m_decodeError = detail::DecodeDeferred(*m_data, decoded);
    }
    if (decoded) {
        m_system->decoded.Keep(m_data->path, decoded);
        // No voice plays the undecoded data, so nothing else holds it.
        m_data = std::move(decoded);
    }
    return m_decodeError;
}

FMOD_RESULT Sound::decodeAhead() {
    if (!m_data->deferred || m_decodeError != FMOD_OK || m_ahead) return m_decodeError;
    if (!m_system->decodeWorker) m_system->decodeWorker = std::make_unique<detail::DecodeWorker>();
    m_ahead = m_system->decodeWorker->Queue(m_data);
    return FMOD_OK;
}

FMOD_RESULT Sound::release() {
    // Plays are tagged with this pointer, so they must stop before the delete: a later sound could
    // be given the same address.
    if (m_system->mixer) m_system->mixer->StopSound(this);
    auto& sounds = m_system->sounds;
    sounds.erase(std::remove(sounds.begin(), sounds.end(), this), sounds.end());
    delete this;
    return FMOD_OK;
}

FMOD_RESULT Sound::setMode(FMOD_MODE mode) {
    // A mode without FMOD_LOOP_NORMAL turns looping off; the other bits of m_mode stay as they
    // were.
    const FMOD_MODE loop = (mode & FMOD_LOOP_NORMAL) ? FMOD_LOOP_NORMAL : FMOD_LOOP_OFF;
    m_mode = (m_mode & ~(FMOD_LOOP_OFF | FMOD_LOOP_NORMAL)) | loop;
    return FMOD_OK;
}

FMOD_RESULT Sound::getMode(FMOD_MODE* mode) {
    if (!mode) return FMOD_ERR_INVALID_PARAM;
    *mode = m_mode;
    return FMOD_OK;
}

}  // namespace FMOD
