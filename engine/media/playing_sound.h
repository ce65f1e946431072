// cPlayingSound: one playback of a sound of the sound table: a fade in or out,
// a volume ramp, a play clock, a hand-kept count of its holders and an
// optional owner that hears "OnSoundEnd".
//
// Holders: a record starts with 2, its caller and the sound manager. The
// caller gives its count back with Release; the manager gives its own when it
// removes the record (a stop that has run out, or a finished record whose
// owner was told). A record is deleted when the last count goes, never
// earlier, and it leaves every list of the manager first, so no holder and no
// list keeps a freed record. A finished record without owner stays with the
// manager until its holder releases it.
//
// Fades: a fade-in starts with Start and with a resume, a fade-out with Stop
// and with a pause; both are linear over the description's play_fade and
// kill_fade. A fade-out ends with the channel paused at volume 0.
#pragma once

#include <cstdint>
#include <string>

#include <boost/shared_ptr.hpp>

#include "fmod/fmod.h"
#include "media/sound_description.h"

namespace PG50 {
class TFMODSound;
class TFMODSoundInstance;
}  // namespace PG50

class cSoundManager;
class cSoundOwner;

class cPlayingSound {
public:
    // Made by cSoundManager::PlaySound, which hands the record to its caller.
    // Takes the table id and a copy of the description, and asks for the
    // sound asset (without loading it at once).
    cPlayingSound(cSoundManager* manager, const std::string& id, const cSoundDescription& description);
    cPlayingSound(const cPlayingSound&) = delete;
    cPlayingSound& operator=(const cPlayingSound&) = delete;

    // Starts a new play from the beginning (stopping the current one) with
    // the play_fade; may be called again to restart.
    void Start();
    // Stops with the kill_fade, or at once when immediate or when the channel
    // has ended; nothing when already stopped.
    void Stop(bool immediate);
    // Pauses with the kill_fade or resumes with the play_fade (at once when
    // immediate). Applies only when the state changes and the record still
    // runs, unless forced.
    void SetPaused(bool paused, bool immediate, bool force);
    // Sets the own volume, over duration seconds when positive. A record that
    // has not started keeps the volume for its start.
    void SetVolume(float volume, float duration);
    // With a play: the channel no longer plays (a paused channel still
    // plays). Before the first play: stopped.
    bool IsFinished() const;
    // Own volume × the group's volume.
    float GetEffectiveVolume() const;
    // Advances the fade, the play clock and the volume ramp.
    void Update(float dt);
    // Gives the caller's count back and clears the owner. The last count
    // destroys and deletes the record at once; otherwise it stops, at once
    // when immediate. The record must not be used afterwards.
    void Release(bool immediate = false);
    // Stops the channel, tells the owner the record is gone and lets go of
    // the play and the asset; the record then counts as stopped for good.
    void Destroy();
    // Puts a saved fade position back; at 0 the channel gets its volume now.
    void RestoreFade(float fadeElapsed);

    const std::string& GetId() const { return m_id; }
    const cSoundDescription& GetDescription() const { return m_description; }
    bool IsStopped() const { return m_stopped; }
    bool IsFadingOut() const { return m_fadingOut; }
    float GetVolume() const { return m_volume; }
    float GetPlayTime() const { return m_playTime; }
    float GetFadeElapsed() const { return m_fadeElapsed; }
    float GetFadeDuration() const { return m_fadeDuration; }
    int32_t GetHolders() const { return m_holders; }
    // The owner is set by the caller after PlaySound (see cSoundOwner).
    cSoundOwner* GetOwner() const { return m_owner; }
    void SetOwner(cSoundOwner* owner) { m_owner = owner; }
    const boost::shared_ptr<PG50::TFMODSound>& GetSound() const { return m_sound; }
    const boost::shared_ptr<PG50::TFMODSoundInstance>& GetInstance() const { return m_instance; }
    // The channel of the current play; null before the first Start.
    FMOD::Channel* GetChannel() const;
    // Whether the current play's channel still plays; false without one.
    bool IsChannelPlaying() const;

private:
    friend class cSoundManager;
    ~cPlayingSound();

    // 0..1: how far the fade lets the effective volume through now.
    float FadeFactor() const;
    void ApplyChannelVolume();
    bool HasFadeRunOut() const { return !(m_fadeDuration > m_fadeElapsed); }

    bool m_stopped = false;
    bool m_fadingOut = false;
    float m_volume = 1.0f;
    float m_rampStart = 1.0f;
    float m_rampTarget = 1.0f;
    float m_rampElapsed = 0.0f;
    float m_rampDuration = 0.0f;
    float m_fadeElapsed = 0.0f;
    float m_fadeDuration = 0.0f;
    float m_playTime = 0.0f;
    cSoundDescription m_description;  // a copy: the record may outlive the table
    std::string m_id;
    boost::shared_ptr<PG50::TFMODSound> m_sound;
    boost::shared_ptr<PG50::TFMODSoundInstance> m_instance;
    int32_t m_holders = 2;
    cSoundOwner* m_owner = nullptr;

    // Kept by the manager.
    cSoundManager* m_manager;    // null once the manager let go of the record
    bool m_destroyed = false;    // Destroy ran: never plays again
    bool m_held = false;         // taken from the queue unstarted by a pause; starts once resumed
    bool m_endReported = false;  // the owner was told "OnSoundEnd" for the current play
    uint64_t m_serial;           // tells a record from a later one at the same address
};
