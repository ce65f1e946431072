// cSoundManager: the engine's one sound service. It holds the sound table
// (every playable sound id with its file and settings), the sound groups with
// their volumes, the sounds playing or waiting to start, and the ambient sets
// of the locations. The application creates one at start-up, updates it once
// per running frame and pauses every sound while the game is in the
// background. Everything that makes a sound goes through PlaySound.
//
// Sound groups in use: "music", "ambient", "sound", "vo". A group without a
// volume of its own plays at 1.
//
// The switches, and who reads them:
// - sound for the run (SetSoundEnabledForRun): cleared by start-up when the
//   machine has no sound output; read by PlaySound (no record) and Update
//   (nothing happens). The application itself skips the library's update.
// - the sound engine (SetEngineEnabled): the action "EnableSoundEngine" and
//   the cutscene's fast-forward turn it off and on; read by PlaySound, so
//   while it is off no new sound starts. Records already made play on.
// - object sounds (SetObjectSoundsEnabled): turned off around batches of
//   scripted events the engine fires itself; read by the scene objects'
//   PlaySound, which then starts no sound that does not loop. The manager
//   itself never reads it.
// - keep sounds in saves (SetSavingSounds): the cutscene screen turns it on
//   around its saves; read by the scene objects' save, which then writes their
//   playing sounds. The manager itself never reads it.
//
// The operations the application calls are virtual so its tests can put a
// stand-in in the manager's place.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "media/sound_description.h"

class cAmbientSet;
class cPlayingSound;

namespace PG50 {
class TFMODSound;
}  // namespace PG50

class cSoundManager {
public:
    // Empty tables and lists; every switch on. The new manager becomes the
    // process-wide one (GetSoundManager) while it lives.
    cSoundManager();
    // Ambient sets let go of their sounds, then every record is destroyed.
    // A record that a holder still counts is only cut loose (silent, finished)
    // and is deleted by that holder's Release.
    virtual ~cSoundManager();
    cSoundManager(const cSoundManager&) = delete;
    cSoundManager& operator=(const cSoundManager&) = delete;

    // --- The sound table ---

    // Reads the "sound" children of "root" into the table; an id already in
    // the table keeps its first definition. A missing file adds nothing.
    virtual void LoadSoundTable(const std::string& fileName);
    // Null when the id is not in the table.
    const cSoundDescription* FindDescription(const std::string& id) const;

    // --- Playing ---

    // A new record for the id, held by the caller (see cPlayingSound), or
    // null when sound is off for the run, the sound engine is off, the id is
    // not in the table or its source is empty. Queued records start at the
    // next Update; others wait unstarted until their caller starts them.
    cPlayingSound* PlaySound(const std::string& id, bool queued);
    // The id's sound, opened now and decoded on the sound library's thread,
    // for a play that is near (a cutscene's voice lines); the caller holds it
    // until then. Null whenever PlaySound would make no record.
    boost::shared_ptr<PG50::TFMODSound> PrepareSound(const std::string& id);
    // Prepares the sounds of the ids (as PrepareSound) and holds them until
    // the next call, which replaces the set: the sounds the screen entered
    // may play at a click. A sound in both sets is not opened again. At most
    // kMostPreparedSounds are held, the first ids' (a sound held in memory
    // is a few seconds at most).
    void PrepareSounds(const std::vector<std::string>& ids);
    static constexpr size_t kMostPreparedSounds = 16;
    size_t GetPreparedSoundCount() const { return m_prepared.size(); }

    // Once per running frame: starts the queued records, updates the others,
    // tells owners of finished records, removes what is over, and updates the
    // ambient sets.
    virtual void Update(float dt);
    // Creates the sound library's system when it does not exist yet, then
    // updates it; the library ends finished channels there.
    static void UpdateEngine();

    // --- Groups ---

    float GetGroupVolume(const std::string& group) const;
    // Stores the volume when the name is not empty and 0 <= volume <= 1, then
    // re-applies the effective volume of the group's sounds (every sound for
    // an empty name).
    virtual void SetGroupVolume(float volume, const std::string& group);
    // Pauses or resumes the group's sounds with their fades (every sound for
    // an empty name). Its queued sounds that do not loop wait unstarted while
    // paused, and start once resumed.
    void PauseGroup(bool paused, const std::string& group, bool immediate);
    // Stops at once the group's sounds that do not loop (an empty name means
    // the sounds without a group); queued ones never start.
    void StopGroup(const std::string& group);

    // --- Activation ---

    // Deactivating pauses every running sound (every sound when forced) and
    // remembers how each stood; reactivating puts each back. Nothing when the
    // state is the stored one.
    virtual void SetActive(bool deactivated, bool immediate, bool force);
    // The state last given to SetActive.
    virtual bool IsDeactivated() const { return m_deactivated; }

    // --- Ambient sets ---

    // Appends a set of that name read from the file; nothing when the file
    // does not load or has no "root".
    void LoadAmbientSet(const std::string& fileName, const std::string& setName);
    // The first set of that exact name, or null.
    cAmbientSet* FindAmbientSet(const std::string& setName) const;
    // The ambience of a location move: the new location's set starts, then
    // the old one's stops, unless both names find the same set, which then
    // keeps playing.
    void ChangeAmbientSet(const std::string& newSet, const std::string& oldSet);

    // --- Switches (see above) ---

    void SetSoundEnabledForRun(bool enabled) { m_soundEnabledForRun = enabled; }
    bool IsSoundEnabledForRun() const { return m_soundEnabledForRun; }
    void SetEngineEnabled(bool enabled) { m_engineEnabled = enabled; }
    bool IsEngineEnabled() const { return m_engineEnabled; }
    void SetObjectSoundsEnabled(bool enabled) { m_objectSoundsEnabled = enabled; }
    bool AreObjectSoundsEnabled() const { return m_objectSoundsEnabled; }
    void SetSavingSounds(bool enabled) { m_savingSounds = enabled; }
    bool IsSavingSounds() const { return m_savingSounds; }

    // --- Inspection ---

    const std::vector<cPlayingSound*>& GetPlaying() const { return m_playing; }
    const std::vector<cPlayingSound*>& GetPending() const { return m_pending; }
    size_t GetSavedPauseStateCount() const { return m_pauseStates.size(); }
    size_t GetAmbientSetCount() const { return m_ambientSets.size(); }

private:
    friend class cPlayingSound;

    struct stPauseState {
        float fadeElapsed;
        bool fadingOut;
        cPlayingSound* record;
    };
    struct stEndNotice {
        cPlayingSound* record;
        uint64_t serial;
    };

    // A record leaves every list (its last count went).
    void Forget(cPlayingSound* record);
    // The manager lets go of a record it took out of its lists: destroyed,
    // and deleted when no holder is left.
    void Discard(cPlayingSound* record);
    void ErasePauseStates(const cPlayingSound* record);
    // Moves a queued record, unstarted, to the end of the playing list.
    void HoldUnstarted(size_t pendingIndex);

    std::vector<std::unique_ptr<cAmbientSet>> m_ambientSets;
    std::vector<boost::shared_ptr<PG50::TFMODSound>> m_prepared;
    bool m_objectSoundsEnabled = true;
    bool m_deactivated = false;
    bool m_savingSounds = false;
    bool m_soundEnabledForRun = true;
    bool m_engineEnabled = true;
    std::map<std::string, cSoundDescription, std::less<>> m_table;
    std::vector<cPlayingSound*> m_playing;
    std::vector<cPlayingSound*> m_pending;
    std::vector<stPauseState> m_pauseStates;
    std::vector<stEndNotice> m_endNotices;
    std::map<std::string, float, std::less<>> m_groupVolumes;
};

// The process-wide manager: the newest one still alive (the application makes
// one); null when there is none.
cSoundManager* GetSoundManager();
