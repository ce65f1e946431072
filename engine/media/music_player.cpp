/*
 * Plays music through sounds got from the sound manager, either as single tracks in slots or as
 * playlists that run one after the other. Slot pointers are given back with Release and then
 * nulled, while the playlists are owned outright. A pause moves the current playlist, or else the
 * slots' tracks, into the saved members and resuming moves them back, so code that works on the
 * live members must allow for the paused state. Update drives the playlists, clears finished
 * tracks and picks random music when nothing is left.
 */
#include "media/music_player.h"

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "media/playing_sound.h"
#include "media/playlist.h"
#include "media/sound_manager.h"
#include "pg50/random.h"

using PG50::TiXmlNode;

namespace {

// Save and Load both build their keys here, so they agree; slot 2 gives "music_track_2".
std::string TrackKey(int32_t slot) {
    return "music_track_" + std::to_string(slot);
}

bool ReadPlaylistName(cXmlDocument*, TiXmlNode* node, void* user) {
    std::string name;
    XmlGetString(node, "name", name);
    static_cast<std::vector<std::string>*>(user)->push_back(std::move(name));
    return true;
}

}  // namespace

cMusicPlayer::cMusicPlayer(cSoundManager* manager) : m_manager(manager) {}

cMusicPlayer::~cMusicPlayer() {
    ReleaseSlots();
    // Tracks put aside by a pause are no longer in m_tracks, so ReleaseSlots does not reach them.
    for (cPlayingSound*& track : m_savedTracks) {
        if (track) track->Release();
        track = nullptr;
    }
    m_current.reset();
    m_next.reset();
    m_savedPlaylist.reset();
}

cSoundManager* cMusicPlayer::Manager() const {
    return m_manager ? m_manager : GetSoundManager();
}

std::unique_ptr<cPlaylist> cMusicPlayer::NewPlaylist(const std::string& file, bool loop) const {
    auto playlist = std::make_unique<cPlaylist>(Manager());
    playlist->Load(file);
    playlist->SetLoop(loop);
    return playlist;
}

void cMusicPlayer::ReleaseSlots() {
    for (cPlayingSound*& track : m_tracks) {
        if (track) track->Release();
        track = nullptr;
    }
}

cPlayingSound* cMusicPlayer::GetTrack(int32_t slot) const {
    return slot >= 0 && slot < kSlots ? m_tracks[size_t(slot)] : nullptr;
}

// The playlists end before the check for the same id, so asking for slot 0's running track still
// ends them. With slot 2 the other slots and the playlists stay, whatever stopAll says.
void cMusicPlayer::PlayTrack(const std::string& id, int32_t slot, bool stopAll) {
    if (slot == 0) {
        m_current.reset();
        m_next.reset();
    }
    if (slot < 0 || slot >= kSlots) return;
    cPlayingSound*& track = m_tracks[size_t(slot)];
    if (track && !track->IsFinished() && track->GetId() == id) return;
    if (slot == 0 && stopAll) {
        ReleaseSlots();
    } else if (track) {
        track->Release();
        track = nullptr;
    }
    cSoundManager* manager = Manager();
    track = manager ? manager->PlaySound(id, true) : nullptr;
}

void cMusicPlayer::StopAll() {
    ReleaseSlots();
    m_stopped = true;
    m_current.reset();
    m_next.reset();
}

void cMusicPlayer::PlayPlaylist(const std::string& file, bool now, bool loop) {
    m_stopped = false;
    if (m_current && m_current->GetFile() == file) {
        m_current->SetPaused(false);
        m_next.reset();
        return;
    }
    // Update moves the queued playlist up once Advance answers false for the current one; a
    // further call before that replaces the queued one.
    if (!now && m_current) {
        m_current->SetStopAfterTrack(true);
        m_next = NewPlaylist(file, loop);
        return;
    }
    StopAll();
    // StopAll marks the player stopped; a playlist that starts now is music
    // again, so random music may follow it.
    m_stopped = false;
    m_current = NewPlaylist(file, loop);
    m_current->Start();
}

void cMusicPlayer::Update() {
    // m_next may be null, which leaves no current playlist and lets random music start further
    // down in the same call.
    if (m_current && !m_current->IsPaused() && !m_current->Advance()) {
        m_current = std::move(m_next);
        if (m_current) m_current->Start();
    }

    bool playing = false;
    for (cPlayingSound*& track : m_tracks) {
        if (track && track->IsFinished()) {
            track->Release();
            track = nullptr;
        }
        if (track) playing = true;
    }

    if (!playing && !m_current && !m_stopped && !m_paused && !m_playlistNames.empty()) {
        // The list is known not to be empty here, which the remainder needs. Loop is off, so this
        // playlist can end and another random one follow.
        const std::string& name = m_playlistNames[PG50::TRandom::Rand32() % m_playlistNames.size()];
        PlayPlaylist("music/" + name + ".xml", true, false);
    }
}

void cMusicPlayer::SetPaused(bool paused) {
    // A second pause would copy the emptied slots over the saved tracks and lose them.
    if (paused == m_paused) return;
    if (paused) {
        if (m_current) {
            m_savedPlaylist = std::move(m_current);
            m_savedPlaylist->SetPaused(true);
        } else {
            for (size_t i = 0; i < m_tracks.size(); ++i) {
                m_savedTracks[i] = m_tracks[i];
                m_tracks[i] = nullptr;
                // A track already fading out, or stopped and done, stays as it is.
                if (m_savedTracks[i]) m_savedTracks[i]->SetPaused(true, false, false);
            }
        }
    } else if (m_savedPlaylist) {
        m_current = std::move(m_savedPlaylist);
        m_current->SetPaused(false);
        ReleaseSlots();
    } else {
        for (size_t i = 0; i < m_tracks.size(); ++i) {
            cPlayingSound* saved = m_savedTracks[i];
            m_savedTracks[i] = nullptr;
            // A sound that is in both places must not be released and then put back. Otherwise the
            // saved state wins, even an empty slot: a track started there during the pause is
            // released.
            if (m_tracks[i] == saved) continue;
            if (m_tracks[i]) m_tracks[i]->Release();
            m_tracks[i] = saved;
            // SetPaused leaves a track that is stopped and done, or whose
            // channel has ended, as it is.
            if (saved && saved->IsFadingOut()) saved->SetPaused(false, false, false);
        }
    }
    m_paused = paused;
}

void cMusicPlayer::SetVolume(int32_t index, float volume, float duration) {
    if (m_current) {
        m_current->SetVolume(volume, duration);
    } else if (index < 0 || index >= kSlots) {
        for (cPlayingSound* track : m_tracks) {
            if (track) track->SetVolume(volume, duration);
        }
    } else if (cPlayingSound* track = m_tracks[size_t(index)]) {
        track->SetVolume(volume, duration);
    }
}

void cMusicPlayer::Save(cSaveArchive& archive) {
    // A paused player holds its tracks or its playlist in the saved members, which the code below
    // does not read.
    SetPaused(false);
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        if (const cPlayingSound* track = m_tracks[size_t(slot)]) archive.PutString(TrackKey(slot), track->GetId());
    }
    const cPlaylist* playlist = m_next ? m_next.get() : m_current.get();
    if (!playlist) return;
    archive.PutString("playlist", playlist->GetFile());
    archive.PutBool("playlist_loop", playlist->GetLoop());
    archive.PutBool("playlist_paused", playlist->IsPaused());
}

// Slots are restored in rising order because slot 0 with stopAll empties all of them; done last,
// it would drop the tracks just started in slots 1 to 3.
void cMusicPlayer::Load(const cSaveArchive& archive) {
    for (int32_t slot = 0; slot < kSlots; ++slot) {
        std::string id;
        if (archive.GetString(TrackKey(slot), id) && !id.empty()) PlayTrack(id, slot, true);
    }
    std::string file;
    archive.GetString("playlist", file);
    if (file.empty()) return;
    bool loop = false;
    bool paused = false;
    archive.GetBool("playlist_loop", loop);
    archive.GetBool("playlist_paused", paused);
    PlayPlaylist(file, true, loop);
    if (paused) SetPaused(true);
}

void cMusicPlayer::LoadPlaylistNames(cXmlDocument* document) {
    // Cleared before anything can fail, so without a document or a list there are no names and
    // Update starts no random music.
    m_playlistNames.clear();
    if (!document) return;
    const TiXmlNode* list = XmlFindNode(document->GetDocument(), "root/playlists");
    if (!list) return;
    XmlForEachChild(list, document, "playlist", ReadPlaylistName, &m_playlistNames);
}
