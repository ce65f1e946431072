// cPlaylist: tracks of the sound table played one after another, read from a
// playlist file: "root" holds "sound" elements whose "sound_id" names a sound.
// Every track's record is made when the file is read and held until the
// playlist is destroyed; the records wait unstarted with the sound manager
// until their turn. Owned by the music player.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class cPlayingSound;
class cSoundManager;

class cPlaylist {
public:
    // The manager the tracks come from; null gives an empty playlist.
    explicit cPlaylist(cSoundManager* manager);
    // Lets go of every track (each stops with its kill fade).
    ~cPlaylist();
    cPlaylist(const cPlaylist&) = delete;
    cPlaylist& operator=(const cPlaylist&) = delete;

    // Reads the file: the first "root/sound" element and every element after
    // it, whatever its name. Entries without a sound id, or whose id gives no
    // record, are skipped. A file that cannot be read gives no tracks.
    void Load(const std::string& file);
    // Plays from the first track.
    void Start();
    // Moves on when the current track has finished; false once the playlist
    // is over (its last track ended without loop, or the current track ended
    // with stop-after-track set). A playlist without tracks never ends.
    bool Advance();
    // Pauses or resumes every track with its fades; nothing when unchanged.
    void SetPaused(bool paused);
    // Every track's volume, over duration seconds.
    void SetVolume(float volume, float duration);

    const std::vector<cPlayingSound*>& GetTracks() const { return m_tracks; }
    int32_t GetIndex() const { return m_index; }
    const std::string& GetFile() const { return m_file; }
    bool IsPaused() const { return m_paused; }
    bool GetStopAfterTrack() const { return m_stopAfterTrack; }
    void SetStopAfterTrack(bool stop) { m_stopAfterTrack = stop; }
    bool GetLoop() const { return m_loop; }
    void SetLoop(bool loop) { m_loop = loop; }

private:
    cSoundManager* m_manager;
    std::vector<cPlayingSound*> m_tracks;
    int32_t m_index = 0;
    std::string m_file;
    bool m_paused = false;
    bool m_stopAfterTrack = false;
    bool m_loop = false;
};
