// cMusicPlayer: plays music as sounds of the sound table: up to four tracks at
// once in slots 0 to 3, or a playlist whose tracks follow one another with a
// second playlist waiting to follow it; when nothing plays it starts a random
// playlist from the names the game file lists.
//
// The application owns two. The first is the game's music: updated every
// running frame, saved with the game, driven by "PlayMusic", "StopMusic",
// "PlayMusicList", "PausePlaylist" and "SetMusicVolume". The second plays
// ambience for "PlayAmbient", "StopAmbient" and "PauseAmbients" and is never
// updated, saved or given playlist names.
//
// Random music follows whenever the music ends by itself, also after a
// playlist that was started at once; only StopAll keeps it away, until the
// next PlayPlaylist. It never starts while the player is paused.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

class cPlayingSound;
class cPlaylist;
class cSaveArchive;
class cSoundManager;
class cXmlDocument;

class cMusicPlayer {
public:
    static constexpr int32_t kSlots = 4;

    // The manager tracks come from; null means the process-wide one
    // (GetSoundManager), looked up at each use.
    explicit cMusicPlayer(cSoundManager* manager = nullptr);
    // Lets go of every track and playlist, those put aside by a pause too.
    virtual ~cMusicPlayer();
    cMusicPlayer(const cMusicPlayer&) = delete;
    cMusicPlayer& operator=(const cMusicPlayer&) = delete;

    // Plays a sound in a slot. Slot 0 ends the playlists first. The same id
    // still playing in the slot goes on untouched; otherwise the slot's track
    // fades out (with slot 0 and stopAll every slot's) and the new one
    // starts. Slots outside 0..3 do nothing more.
    void PlayTrack(const std::string& id, int32_t slot, bool stopAll);
    // Ends every track and playlist; no random music starts until the next
    // PlayPlaylist.
    void StopAll();
    // The current playlist's own file only unpauses it and drops the queued
    // one. Otherwise, without now and while a playlist plays, the file is
    // queued to follow the current track; else everything stops and the file
    // plays from its first track.
    void PlayPlaylist(const std::string& file, bool now, bool loop);
    // Once per running frame, the first player only.
    virtual void Update();
    // Puts the playlist (else the slots' tracks) aside, paused with their
    // fades, and brings them back on resume; nothing when unchanged.
    void SetPaused(bool paused);
    // The current playlist's tracks, else one slot, else (an index outside
    // 0..3) every slot, over duration seconds.
    void SetVolume(int32_t index, float volume, float duration);

    // Resumes the player, then writes "music_track_0".."music_track_3" for
    // occupied slots and, when there is one, the next (else the current)
    // playlist as "playlist", "playlist_loop" and "playlist_paused".
    void Save(cSaveArchive& archive);
    // Plays the saved tracks, then the saved playlist at once (pausing the
    // player when it was saved paused).
    void Load(const cSaveArchive& archive);
    // The "name" of every "playlist" element of "root/playlists"; name N
    // stands for "music/N.xml".
    void LoadPlaylistNames(cXmlDocument* document);

    cPlayingSound* GetTrack(int32_t slot) const;
    const cPlaylist* GetCurrentPlaylist() const { return m_current.get(); }
    const cPlaylist* GetNextPlaylist() const { return m_next.get(); }
    const cPlaylist* GetSavedPlaylist() const { return m_savedPlaylist.get(); }
    bool IsStopped() const { return m_stopped; }
    bool IsPaused() const { return m_paused; }
    const std::vector<std::string>& GetPlaylistNames() const { return m_playlistNames; }

private:
    cSoundManager* Manager() const;
    std::unique_ptr<cPlaylist> NewPlaylist(const std::string& file, bool loop) const;
    void ReleaseSlots();

    cSoundManager* m_manager;
    std::array<cPlayingSound*, kSlots> m_tracks{};
    bool m_stopped = false;
    std::vector<std::string> m_playlistNames;
    std::unique_ptr<cPlaylist> m_current;
    std::unique_ptr<cPlaylist> m_next;
    bool m_paused = false;
    std::unique_ptr<cPlaylist> m_savedPlaylist;
    std::array<cPlayingSound*, kSlots> m_savedTracks{};
};
