/*
 * Plays one sound on an FMOD channel and works out its loudness over time. The channel's volume is
 * the own volume times the group's volume times a fade factor; the ramp changes the first, and the
 * fade state (direction, length, elapsed time) gives the last. Start, Stop and SetPaused set up a
 * fade, and Update must then be called regularly to carry it and the ramp on. Release and Destroy
 * end the record's life.
 */
#include "media/playing_sound.h"

#include <algorithm>
#include <cmath>

#include "media/fmod_sound.h"
#include "media/sound_manager.h"
#include "media/sound_owner.h"

namespace {

// Only counts up, so a record built in the memory of a deleted one still gets a different serial.
uint64_t g_nextSerial = 1;

}  // namespace

// Ramp start and target equal the volume, so Update sees no ramp to run.
cPlayingSound::cPlayingSound(cSoundManager* manager, const std::string& id, const cSoundDescription& description)
    : m_volume(description.volume),
      m_rampStart(description.volume),
      m_rampTarget(description.volume),
      m_description(description),
      m_id(id),
      m_manager(manager),
      m_serial(g_nextSerial++) {
    m_sound = PG50::TFMODSound::GetSound(description.source, false);
}

cPlayingSound::~cPlayingSound() = default;

FMOD::Channel* cPlayingSound::GetChannel() const {
    return m_instance ? m_instance->GetChannel() : nullptr;
}

bool cPlayingSound::IsChannelPlaying() const {
    FMOD::Channel* channel = GetChannel();
    if (!channel) return false;
    // Stays false if FMOD cannot answer for the channel.
    bool playing = false;
    channel->isPlaying(&playing);
    return playing;
}

void cPlayingSound::Start() {
    // A destroyed record has no asset left; it stays finished.
    if (m_destroyed) return;
    m_stopped = false;
    m_fadingOut = false;
    m_fadeDuration = m_description.playFade;
    m_fadeElapsed = 0.0f;
    m_playTime = 0.0f;
    m_held = false;
    m_endReported = false;
    if (!m_sound) return;

    // Must come before m_instance is replaced, as GetChannel no longer reaches the old channel
    // afterwards.
    if (FMOD::Channel* old = GetChannel()) old->stop();
    m_instance = m_sound->Play(m_description.loop);
    if (!m_instance) return;
    // With a play fade the volume starts at 0 (the fade factor says so).
    SetVolume(m_volume, 0.0f);
    // Unpaused only after the volume is set, so a fade-in does not begin with a burst at another
    // volume.
    m_instance->GetChannel()->setPaused(false);
}

void cPlayingSound::Stop(bool immediate) {
    if (m_stopped) return;
    if (m_fadingOut) {
        if (!immediate) {
            // The pause fade that runs goes on as the stop fade.
            m_stopped = true;
            // A pause without a fade leaves nothing to wait for, so the channel stops now.
            if (m_fadeDuration == 0.0f && GetChannel()) GetChannel()->stop();
            return;
        }
        m_fadeDuration = 0.0f;
    } else {
        // A channel that has ended has nothing left to fade.
        const bool ended = GetChannel() && !IsChannelPlaying();
        m_fadeDuration = (immediate || ended) ? 0.0f : m_description.killFade;
    }
    m_fadeElapsed = 0.0f;
    m_playTime = 0.0f;
    m_stopped = true;
    m_fadingOut = true;
    if (m_fadeDuration == 0.0f && GetChannel()) GetChannel()->stop();
}

void cPlayingSound::SetPaused(bool paused, bool immediate, bool force) {
    bool apply = false;
    if (force) {
        apply = true;
    } else if (paused != m_fadingOut) {
        // m_fadingOut doubles as the paused state, so asking for the state already held changes
        // nothing. Without a play, any record not stopped accepts the change.
        if (!m_instance) {
            apply = !m_stopped;
        } else if (!m_stopped) {
            apply = true;
        } else {
            // A stopped play still counts while its stop fade runs.
            apply = m_fadeDuration != 0.0f && m_fadeElapsed < m_fadeDuration && IsChannelPlaying();
        }
    }
    if (!apply) return;

    m_fadeDuration = paused ? m_description.killFade : m_description.playFade;
    m_fadeElapsed = 0.0f;
    if (immediate) m_fadeDuration = 0.0f;
    m_fadingOut = paused;

    FMOD::Channel* channel = GetChannel();
    if (!channel) return;
    // A resume unpauses at once so that the fade-in can be heard; a pause with a fade leaves the
    // channel running until Update reaches the fade's end.
    if (!paused) channel->setPaused(false);
    // Update skips a fade of length 0, so the end state has to be set here.
    if (m_fadeDuration == 0.0f) {
        if (paused) {
            channel->setPaused(true);
            channel->setVolume(0.0f);
        } else {
            channel->setVolume(GetEffectiveVolume());
        }
    }
}

void cPlayingSound::SetVolume(float volume, float duration) {
    if (!std::isfinite(volume)) return;
    // A ramp needs a play, because Update does nothing without a channel. A new ramp starts from
    // the current volume, even in the middle of another.
    if (duration > 0.0f && std::isfinite(duration) && m_instance) {
        m_rampStart = m_volume;
        m_rampTarget = volume;
        m_rampDuration = duration;
        m_rampElapsed = 0.0f;
        return;
    }
    m_volume = volume;
    // Making the target equal to the volume also cancels a ramp that is still running.
    m_rampTarget = volume;
    ApplyChannelVolume();
}

bool cPlayingSound::IsFinished() const {
    if (m_instance) return !IsChannelPlaying();
    return m_stopped;
}

float cPlayingSound::GetEffectiveVolume() const {
    return m_manager ? m_volume * m_manager->GetGroupVolume(m_description.group) : m_volume;
}

float cPlayingSound::FadeFactor() const {
    // Half a second into a two-second fade the factor is 0.25 fading in and 0.75 fading out. The
    // test also keeps a zero length out of the division.
    if (m_fadeDuration > m_fadeElapsed) {
        const float f = m_fadeElapsed / m_fadeDuration;
        return m_fadingOut ? 1.0f - f : f;
    }
    return m_fadingOut ? 0.0f : 1.0f;
}

void cPlayingSound::ApplyChannelVolume() {
    if (FMOD::Channel* channel = GetChannel()) channel->setVolume(GetEffectiveVolume() * FadeFactor());
}

void cPlayingSound::Update(float dt) {
    FMOD::Channel* channel = GetChannel();
    if (!channel) return;

    if (m_fadeDuration > m_fadeElapsed) {
        m_fadeElapsed += dt;
        if (m_fadeElapsed >= m_fadeDuration) {
            // A fade ends exactly at its end value, whatever the step.
            m_fadeElapsed = m_fadeDuration;
            if (m_fadingOut) {
                channel->setPaused(true);
                channel->setVolume(0.0f);
            } else {
                channel->setVolume(GetEffectiveVolume());
            }
        } else {
            ApplyChannelVolume();
        }
    }

    if (!m_description.loop) m_playTime += dt;

    // From 1.0 to 0.5 over 2 seconds, the volume after 0.5 seconds is 0.875. The last step assigns
    // the target itself, so the two compare equal and the ramp ends.
    if (m_volume != m_rampTarget && m_rampDuration > 0.0f) {
        m_rampElapsed = std::clamp(m_rampElapsed + dt, 0.0f, m_rampDuration);
        m_volume = m_rampElapsed >= m_rampDuration
                       ? m_rampTarget
                       : m_rampStart + (m_rampElapsed / m_rampDuration) * (m_rampTarget - m_rampStart);
        ApplyChannelVolume();
    }
}

void cPlayingSound::Release(bool immediate) {
    --m_holders;
    // Cleared before Destroy, which would otherwise call the owner back and take off a second
    // count.
    m_owner = nullptr;
    if (m_holders <= 0) {
        // The manager has to drop the record from its lists before the memory goes.
        if (m_manager) m_manager->Forget(this);
        Destroy();
        delete this;
        return;
    }
    Stop(immediate);
}

void cPlayingSound::Destroy() {
    if (FMOD::Channel* channel = GetChannel()) channel->stop();
    m_instance.reset();
    m_sound.reset();
    m_destroyed = true;
    m_stopped = true;
    m_fadingOut = true;
    m_fadeDuration = 0.0f;
    m_fadeElapsed = 0.0f;
    // Owner and count are settled before the callback, so the owner's code finds the record
    // already detached. Deleting the record is left to the caller.
    if (cSoundOwner* owner = m_owner) {
        // The owner drops its pointer, and its count with it.
        m_owner = nullptr;
        --m_holders;
        owner->OnSoundDestroyed(this);
    }
}

void cPlayingSound::RestoreFade(float fadeElapsed) {
    // Direction and length stay as they are; a position inside a running fade reaches the channel
    // with the next Update.
    m_fadeElapsed = fadeElapsed;
    if (fadeElapsed == 0.0f && m_instance) ApplyChannelVolume();
}
