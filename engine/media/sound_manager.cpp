/*
 * Keeps sound records in two lists, m_pending for those queued to start and m_playing for the
 * rest, and moves them along once per Update. PlaySound makes a record, Update starts, advances
 * and removes records and then tells owners, and the group and activation calls walk the same
 * lists. A queued record that must not start yet is moved to m_playing with m_held set. Records
 * are counted: Discard gives up the manager's count, while Forget only takes a record out of the
 * lists.
 */
#include "media/sound_manager.h"

#include <algorithm>

#include "media/ambient_set.h"
#include "media/fmod_sound.h"
#include "media/playing_sound.h"
#include "media/sound_engine.h"
#include "media/sound_owner.h"

namespace {

// Managers alive, oldest first; the newest is the process-wide one.
std::vector<cSoundManager*> g_liveManagers;

constexpr size_t kReservedRecords = 64;

// The answer tells Forget whether it still has to look in the other list.
bool Erase(std::vector<cPlayingSound*>& list, const cPlayingSound* record) {
    const auto it = std::find(list.begin(), list.end(), record);
    if (it == list.end()) return false;
    list.erase(it);
    return true;
}

}  // namespace

cSoundManager* GetSoundManager() {
    return g_liveManagers.empty() ? nullptr : g_liveManagers.back();
}

cSoundManager::cSoundManager() {
    m_playing.reserve(kReservedRecords);
    m_endNotices.reserve(kReservedRecords);
    g_liveManagers.push_back(this);
}

// The records are moved to a local list first, so the loop that discards them does not depend on
// members that a record could change while it is destroyed.
cSoundManager::~cSoundManager() {
    // The sets hold records too; they let go before the records go.
    for (auto& set : m_ambientSets) set->StopAll();
    m_pauseStates.clear();
    std::vector<cPlayingSound*> records;
    records.swap(m_playing);
    records.insert(records.end(), m_pending.begin(), m_pending.end());
    m_pending.clear();
    for (cPlayingSound* record : records) Discard(record);
    m_ambientSets.clear();
    // Removed by value, not from the back, since managers need not die in reverse order of
    // creation.
    std::erase(g_liveManagers, this);
}

// --- Playing ---

cPlayingSound* cSoundManager::PlaySound(const std::string& id, bool queued) {
    if (!m_soundEnabledForRun || !m_engineEnabled) return nullptr;
    const auto entry = m_table.find(id);
    if (entry == m_table.end()) return nullptr;
    auto* record = new cPlayingSound(this, entry->first, entry->second);
    // A record without a sound is deleted before it enters a list, so Update never meets it.
    if (!record->GetSound()) {
        delete record;
        return nullptr;
    }
    (queued ? m_pending : m_playing).push_back(record);
    return record;
}

boost::shared_ptr<PG50::TFMODSound> cSoundManager::PrepareSound(const std::string& id) {
    if (!m_soundEnabledForRun || !m_engineEnabled) return nullptr;
    const auto entry = m_table.find(id);
    if (entry == m_table.end()) return nullptr;
    boost::shared_ptr<PG50::TFMODSound> sound = PG50::TFMODSound::GetSound(entry->second.source, false);
    if (sound) sound->DecodeAhead();
    return sound;
}

void cSoundManager::PrepareSounds(const std::vector<std::string>& ids) {
    std::vector<boost::shared_ptr<PG50::TFMODSound>> prepared;
    for (const std::string& id : ids) {
        // Counts different sounds, not ids: 20 ids that give 15 different sounds are all handled,
        // and nulls and repeats take no place.
        if (prepared.size() == kMostPreparedSounds) break;
        boost::shared_ptr<PG50::TFMODSound> sound = PrepareSound(id);
        if (sound && std::find(prepared.begin(), prepared.end(), sound) == prepared.end())
            prepared.push_back(std::move(sound));
    }
    // The former set goes only now, so that sounds of both stay open.
    m_prepared.swap(prepared);
}

void cSoundManager::Update(float dt) {
    if (!m_soundEnabledForRun) return;

    for (cPlayingSound* record : m_pending) {
        // A record released while queued never starts; the removal rule
        // below takes it.
        if (!record->m_stopped) record->Start();
        m_playing.push_back(record);
    }
    m_pending.clear();

    for (size_t i = 0; i < m_playing.size();) {
        cPlayingSound* record = m_playing[i];
        // Read before the record's own Update, so a sound that ends during that call is handled as
        // finished in the next frame.
        const bool finished = record->IsFinished();
        if (!finished) {
            // Records parked by HoldUnstarted get their start here, once they are neither fading
            // out nor stopped.
            if (record->m_held && !record->m_fadingOut && !record->m_stopped) record->Start();
            record->Update(dt);
        }
        // A stopped record with a 2 second fade stays listed until the fade has run out or its
        // channel falls silent; with a fade of 0 it goes in this pass.
        bool remove = record->m_stopped && (!record->m_instance || record->m_fadeDuration == 0.0f ||
                                            record->HasFadeRunOut() || !record->IsChannelPlaying());
        // A finished record without an owner is not removed by this rule; it stays listed until it
        // is stopped or forgotten.
        if (finished && record->m_owner) {
            if (record->m_endReported) {
                remove = true;
            } else {
                record->m_endReported = true;
                m_endNotices.push_back({record, record->m_serial});
            }
        }
        if (remove) {
            // The next record slides into slot i, so i is not advanced.
            m_playing.erase(m_playing.begin() + std::ptrdiff_t(i));
            Discard(record);
        } else {
            ++i;
        }
    }

    // Owners hear of the end once the walk is over, since their handlers may
    // start, release or destroy any record.
    for (size_t n = 0; n < m_endNotices.size(); ++n) {
        const stEndNotice notice = m_endNotices[n];
        const auto it = std::find(m_playing.begin(), m_playing.end(), notice.record);
        // An earlier handler may have deleted this record, and a new one may have been given the
        // same address. Only a listed record with the same serial is the one that ended.
        if (it == m_playing.end() || (*it)->m_serial != notice.serial) continue;
        cPlayingSound* record = *it;
        // Checked again because a handler may have restarted the record or taken its owner away.
        if (record->m_owner && record->IsFinished()) record->m_owner->OnSoundEnd(record);
    }
    m_endNotices.clear();

    for (auto& set : m_ambientSets) set->Update(dt);
}

void cSoundManager::UpdateEngine() {
    InitSoundEngine();
    if (FMOD::System* system = GetSoundSystem()) system->update();
}

// Deletes nothing. An end notice may still name the record, which is why Update looks each notice
// up in m_playing before using it.
void cSoundManager::Forget(cPlayingSound* record) {
    if (!Erase(m_playing, record)) Erase(m_pending, record);
    ErasePauseStates(record);
}

void cSoundManager::Discard(cPlayingSound* record) {
    ErasePauseStates(record);
    record->Destroy();
    // A record with a holder left outlives this call, so it must no longer point at the manager.
    // With m_holders at 2 the count drops to 1 and the record stays; at 1 it is deleted here.
    record->m_manager = nullptr;
    if (--record->m_holders <= 0) delete record;
}

void cSoundManager::ErasePauseStates(const cPlayingSound* record) {
    std::erase_if(m_pauseStates, [record](const stPauseState& state) { return state.record == record; });
}

// The erase moves the following queued record into pendingIndex, so callers looping over m_pending
// must not advance their index after this call.
void cSoundManager::HoldUnstarted(size_t pendingIndex) {
    cPlayingSound* record = m_pending[pendingIndex];
    m_pending.erase(m_pending.begin() + std::ptrdiff_t(pendingIndex));
    record->m_held = true;
    m_playing.push_back(record);
}

// --- Groups ---

float cSoundManager::GetGroupVolume(const std::string& group) const {
    const auto it = m_groupVolumes.find(group);
    return it == m_groupVolumes.end() ? 1.0f : it->second;
}

void cSoundManager::SetGroupVolume(float volume, const std::string& group) {
    // A volume outside the range, or one that is no number, is not stored, but the loops below
    // still run with the former group volume.
    if (!group.empty() && volume >= 0.0f && volume <= 1.0f) m_groupVolumes[group] = volume;
    for (const auto* list : {&m_playing, &m_pending}) {
        for (cPlayingSound* record : *list) {
            if (group.empty() || record->GetDescription().group == group) record->SetVolume(record->GetVolume(), 0.0f);
        }
    }
}

void cSoundManager::PauseGroup(bool paused, const std::string& group, bool immediate) {
    for (cPlayingSound* record : m_playing) {
        if (group.empty() || record->GetDescription().group == group) record->SetPaused(paused, immediate, false);
    }
    // Runs after the loop over m_playing, so a record moved there now is not paused twice.
    for (size_t i = 0; i < m_pending.size();) {
        cPlayingSound* record = m_pending[i];
        if (!record->IsFinished() && !record->GetDescription().loop && record->GetDescription().group == group) {
            HoldUnstarted(i);
            record->SetPaused(paused, immediate, false);
        } else {
            ++i;
        }
    }
}

void cSoundManager::StopGroup(const std::string& group) {
    for (cPlayingSound* record : m_playing) {
        if (record->IsFinished() || record->GetDescription().loop || record->GetDescription().group != group) continue;
        // Cuts the channel without a kill fade and leaves m_stopped alone, so Update's rule for
        // stopped records does not take it.
        if (FMOD::Channel* channel = record->GetChannel()) channel->stop();
    }
    for (size_t i = 0; i < m_pending.size();) {
        cPlayingSound* record = m_pending[i];
        if (!record->IsFinished() && !record->GetDescription().loop && record->GetDescription().group == group) {
            HoldUnstarted(i);
            // Stopped before it ever played: it counts as finished and is
            // never started.
            record->m_stopped = true;
        } else {
            ++i;
        }
    }
}

// --- Activation ---

void cSoundManager::SetActive(bool deactivated, bool immediate, bool force) {
    // A second deactivation would otherwise clear the remembered states and record the already
    // paused sounds in their place.
    if (deactivated == m_deactivated) return;
    m_deactivated = deactivated;

    if (deactivated) {
        m_pauseStates.clear();
        m_pauseStates.reserve(m_playing.size() + m_pending.size());
        for (cPlayingSound* record : m_playing) {
            if ((!record->IsFinished() && !record->IsFadingOut()) || force) {
                // Stored before SetPaused, which would change the fade being remembered. A record
                // already fading out gets here only when forced.
                m_pauseStates.push_back({record->GetFadeElapsed(), record->IsFadingOut(), record});
                record->SetPaused(true, immediate, force);
            }
        }
        for (size_t i = 0; i < m_pending.size();) {
            cPlayingSound* record = m_pending[i];
            if (!record->IsFinished() && !record->IsFadingOut()) {
                HoldUnstarted(i);
                record->SetPaused(true, immediate, force);
                // A queued record has not begun a fade, so it is remembered as standing at 0 and
                // not fading out.
                m_pauseStates.push_back({0.0f, false, record});
            } else {
                ++i;
            }
        }
        return;
    }

    // The record pointers are still good here because Forget and Discard both erase the states of
    // a record that leaves.
    for (const stPauseState& state : m_pauseStates) {
        // The old fade direction serves as the pause flag: a sound caught 0.5 seconds into its
        // fade-out is sent fading out again and set back to 0.5, while one that was playing is
        // resumed.
        state.record->SetPaused(state.fadingOut, immediate, false);
        state.record->RestoreFade(state.fadeElapsed);
    }
    m_pauseStates.clear();
}

// --- Ambient sets ---

cAmbientSet* cSoundManager::FindAmbientSet(const std::string& setName) const {
    for (const auto& set : m_ambientSets) {
        if (set->GetName() == setName) return set.get();
    }
    return nullptr;
}

void cSoundManager::ChangeAmbientSet(const std::string& newSet, const std::string& oldSet) {
    cAmbientSet* next = FindAmbientSet(newSet);
    cAmbientSet* old = FindAmbientSet(oldSet);
    // Either name may find no set; that half of the change is then skipped.
    if (next) next->Start();
    if (old && old != next) old->StopAll();
}
