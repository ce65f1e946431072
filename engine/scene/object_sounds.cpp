// cObject: the object's own sounds (immediate, delayed, pending and paused),
// the voice-over pause walk, part animations.
#include <algorithm>

#include "media/playing_sound.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/part_animation.h"
#include "scene/voice_over_player.h"
#include "script/script_host.h"

namespace {

bool Loops(const cPlayingSound* record) {
    return record->GetDescription().loop;
}

}  // namespace

// The caller must already have taken the record out of the object's lists: PlaySound and
// ReleaseSoundRefs both swap m_sounds before they call this.
void cObject::LetGoOfSound(cPlayingSound* record, bool immediate) {
    // The owner goes first: a record destroyed by this release must not call
    // back into lists being emptied.
    record->SetOwner(nullptr);
    record->Release(immediate);
}

// The event goes out without the record, so a handler is not told which sound ended.
void cObject::OnSoundEnd(cPlayingSound*) {
    FireEvent(EventKind::OnSoundEnd, false);
}

void cObject::PlaySound(const std::string& name, bool play, bool multiple, float delay, bool restart) {
    if (!play) {
        // The split and the erasing finish before any release, so every list is already final when
        // LetGoOfSound runs. A paused entry left behind would be touched again by ResumeSounds,
        // and a delayed one would still start after the stop.
        std::vector<cPlayingSound*> kept;
        std::vector<cPlayingSound*> named;
        for (cPlayingSound* record : m_sounds) (record->GetId() == name ? named : kept).push_back(record);
        m_sounds.swap(kept);
        std::erase_if(m_pausedSounds, [&](const cPlayingSound* r) { return r->GetId() == name; });
        std::erase_if(m_delayedSounds, [&](const stDelayedSound& d) { return d.name == name; });
        for (cPlayingSound* record : named) LetGoOfSound(record, false);
        return;
    }
    // A delay counts only together with multiple; without it the sound is handled at once.
    // UpdateDelayedSounds calls back with a delay of 0, so a due sound is not queued again.
    if (multiple && delay > 0.0f) {
        m_delayedSounds.push_back({delay, name});
        return;
    }
    cSoundManager* manager = GetSoundManager();
    if (!manager) return;
    const cSoundDescription* description = manager->FindDescription(name);
    // While object sounds are off, only a name whose description loops gets through; a name
    // without a description counts as not looping.
    if (!manager->AreObjectSoundsEnabled() && !(description && description->loop)) return;
    bool any = false;
    for (cPlayingSound* record : m_sounds) {
        if (record->GetId() != name) continue;
        any = true;
        // A finished record of the name is started again instead of making another. With restart,
        // the first record of the name is taken even while it plays.
        if (record->IsFinished() || restart) {
            record->Start();
            return;
        }
    }
    // Without multiple, a record that is still playing already satisfies the request.
    if (any && !multiple) return;
    cPlayingSound* record = manager->PlaySound(name, true);
    if (!record) return;
    record->SetOwner(this);
    m_sounds.push_back(record);
}

void cObject::ReleaseSoundRefs() {
    // The members are emptied before the first release, so code reached from it finds no
    // half-released list.
    std::vector<cPlayingSound*> sounds;
    sounds.swap(m_sounds);
    m_pausedSounds.clear();
    m_delayedSounds.clear();
    for (cPlayingSound* record : sounds) LetGoOfSound(record, false);
    cVoiceOverPlayer* cutscene = m_voiceOverCutscene;
    m_voiceOverCutscene = nullptr;
    DeleteVoiceOverPlayer(cutscene);
}

void cObject::SetVoiceOverCutscene(cVoiceOverPlayer* cutscene) {
    if (cutscene == m_voiceOverCutscene) return;
    cVoiceOverPlayer* previous = m_voiceOverCutscene;
    // The new player is in place before the old one is deleted.
    m_voiceOverCutscene = cutscene;
    DeleteVoiceOverPlayer(previous);
}

void cObject::DeleteVoiceOverPlayer(cVoiceOverPlayer* player) {
    // A player inside its own UpdateSubtitles must outlive that call. UpdateVoiceOverCutscene
    // deletes it afterwards, when it finds it replaced.
    if (player != m_voiceOverRunning) delete player;
}

void cObject::RemoveSound(cPlayingSound* record) {
    std::erase(m_sounds, record);
    std::erase(m_pausedSounds, record);
}

void cObject::PauseSounds(bool paused, bool recursive) {
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        cPlayingSound* record = m_sounds[i];
        // IsFadingOut serves as the paused state here: pausing skips records already fading out,
        // and resuming touches only those that are.
        if (record->IsFadingOut() != paused && !record->IsFinished()) record->SetPaused(paused, false, false);
    }
    if (m_voiceOverCutscene) m_voiceOverCutscene->PauseVoiceOver(paused);
    if (recursive) {
        for (size_t i = 0; i < m_children.size(); ++i) m_children[i]->PauseSounds(paused, true);
    }
}

void cObject::PauseVoiceOver() {
    // A modal object without a playing video ends the walk, so voices in its whole subtree play
    // on.
    if (m_modal && !HasPlayingVideo()) return;
    if (m_classCode == kClassObject && !m_modal && !GetScriptHost().GetLocationRoot(m_name)) {
        for (cPlayingSound* record : m_sounds) {
            if (record->GetDescription().group != "vo") continue;
            // A voice already fading out is not listed, so ResumeSounds will not revive one that
            // this walk did not pause.
            if (record->IsFinished() || record->IsFadingOut()) continue;
            record->SetPaused(true, false, false);
            m_pausedSounds.push_back(record);
        }
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        cObject* child = m_children[i];
        if (!child->m_modal || child->m_visible) child->PauseVoiceOver();
    }
}

void cObject::ResumeSounds() {
    std::vector<cPlayingSound*> paused;
    paused.swap(m_pausedSounds);
    for (cPlayingSound* record : paused) {
        // A listed voice may have finished or been resumed since the pause; then it is left alone.
        if (record->IsFadingOut() && !record->IsFinished()) record->SetPaused(false, false, false);
    }
    for (size_t i = 0; i < m_children.size(); ++i) {
        cObject* child = m_children[i];
        if (!child->m_modal || child->m_visible) child->ResumeSounds();
    }
}

// The object's own visibility is not asked, only that of its graphics and children, so a caller
// must check it if it matters.
bool cObject::HasPlayingVideo() const {
    for (const cGraphics* graphics : m_graphics) {
        if (graphics->GetType() == kGraphicsVideo && graphics->IsVisible() && !graphics->IsGlint() &&
            !graphics->HasEnded()) {
            return true;
        }
    }
    for (const cObject* child : m_children) {
        if (child->m_visible && child->HasPlayingVideo()) return true;
    }
    return false;
}

void cObject::RestartLoopingSounds(bool stop) {
    for (size_t i = 0; i < m_sounds.size(); ++i) {
        cPlayingSound* record = m_sounds[i];
        if (!Loops(record)) continue;
        if (!stop) {
            record->Start();
        } else if (!record->IsFinished()) {
            if (FMOD::Channel* channel = record->GetChannel()) channel->stop();
        }
    }
}

bool cObject::PlayHierarchyAnimation(const std::string& file, bool loop, bool restart, float speed) {
    // Playing the same file again keeps the rig and its time. A rig standing at its length does
    // not advance any more, so it needs restart to be seen again.
    if (m_partAnimation && m_partAnimation->GetSource() == file) {
        m_partAnimation->SetLoop(loop);
        m_partAnimation->SetSpeed(speed);
        m_partAnimation->SetPaused(false);
        if (restart) m_partAnimation->SetTime(0.0f);
        return true;
    }
    delete m_partAnimation;
    m_partAnimation = nullptr;
    cPartAnimation* rig = new cPartAnimation(file);
    rig->SetLoop(loop);
    // Bind hands the rig to this object through TakePartAnimation, which makes m_partAnimation its
    // owner.
    rig->Bind(this);
    rig->Update(0.0f);
    rig->SetSpeed(speed);
    return true;
}

void cObject::TakePartAnimation(cPartAnimation* rig) {
    if (m_partAnimation == rig) return;
    cPartAnimation* previous = m_partAnimation;
    // The new rig is recorded before the old one is deleted, because the old one's destructor
    // unbinds and calls back into this object.
    m_partAnimation = rig;
    delete previous;
}
