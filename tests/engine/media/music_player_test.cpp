/*
 * Runs cMusicPlayer and cPlaylist against a software-mixed sound library and checks which track,
 * playlist and pause state results. Each test writes or reuses small wav and xml assets, gives the
 * player commands, and, where time matters, advances it with Step, which updates manager and
 * player and then mixes the matching amount of audio. Tracks end because their samples have been
 * mixed, so the outcome depends on counted steps and not on the clock. Sounds sit either in one of
 * four numbered slots or in a current, queued or saved playlist, and many checks concern how a
 * command to one side ends or spares the other. Save and load are tested through a serialised
 * archive.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "fmod/fmod_testing.h"
#include "media/music_player.h"
#include "media/playlist.h"
#include "media/sound_engine.h"
#include "sound_fixture.h"

namespace hoe_test {
namespace {

// Fixture with a fresh sound table, three playlists and one player for each test. The player is
// held by pointer so that a test can destroy it midway, after which Step can't be used because it
// dereferences the player.
class MusicPlayerTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        // Four seconds of sound, enough for a test to step through several half-second fades
        // without the track ending by itself.
        WriteAsset("music/long.wav", ConstantWav(kRate * 4, 8192));
        // Three short tracks of 0.01 s.
        for (int i = 0; i < 3; ++i) WriteAsset("music/t" + std::to_string(i) + ".wav", ConstantWav(441, 8192));
        // Only the two long sounds have fades: theme fades both in and out, other only out. The
        // short tracks have none, so playlists made of them change over without a fade time set in
        // the table.
        LoadTable(
            "<sound id='theme' source='music/long.wav' group='music' kill_fade='0.5' play_fade='0.5'/>"
            "<sound id='other' source='music/long.wav' group='music' kill_fade='0.5'/>"
            "<sound id='t0' source='music/t0.wav' group='music'/>"
            "<sound id='t1' source='music/t1.wav' group='music'/>"
            "<sound id='t2' source='music/t2.wav' group='music'/>");
        WritePlaylist("list", {"t0", "t1", "t2"});
        // The name "other" is used twice: as a sound id for PlayTrack and as a playlist file
        // holding t2. The two don't meet, since playlists are started by path.
        WritePlaylist("other", {"t2"});
        WritePlaylist("long", {"theme", "other"});
        m_player = std::make_unique<cMusicPlayer>();
    }
    void TearDown() override {
        // The player goes before the base fixture is torn down, because its tracks belong to the
        // sound manager that the fixture provides.
        m_player.reset();
        SoundTest::TearDown();
    }

    // The file lands at music/<name>.xml. PlayPlaylist takes that whole path, while the names read
    // from game.xml are the bare ones.
    void WritePlaylist(const std::string& name, const std::vector<std::string>& ids) {
        std::string xml = "<root>";
        for (const std::string& id : ids) xml += "<sound sound_id='" + id + "'/>";
        xml += "</root>";
        WriteAsset("music/" + name + ".xml", xml);
    }

    // One frame as the application runs it: the manager, the player, the library.
    void Step(float dt = 0.005f) {
        m_manager->Update(dt);
        m_player->Update();
        // The default 0.005f is slightly below 0.005, so at 44100 frames a second it gives
        // 220.49999 and rounds to 220. Two steps mix 440 frames, one short of a 441-frame track,
        // so a short track needs a third step to run out. Mixing comes after the player's update,
        // so the player can notice an ended track in the next step at the earliest.
        const size_t frames = size_t(std::lround(double(dt) * kRate));
        // Two floats per frame, one for each stereo channel.
        std::vector<float> mix(frames * 2);
        FMOD::Testing::MixFrames(GetSoundSystem(), unsigned(frames), mix.data());
        cSoundManager::UpdateEngine();
    }

    // What a save and a later load see: the archive serialised and read back.
    static void RoundTrip(cSaveArchive& written, cSaveArchive& read) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        // A failed ASSERT here leaves only this helper, not the calling test. The same root name
        // must be given for writing and reading.
        ASSERT_TRUE(written.Serialize("music_manager", data, size));
        ASSERT_TRUE(read.Deserialize(data, size, "music_manager"));
    }

    std::unique_ptr<cMusicPlayer> m_player;
};

TEST_F(MusicPlayerTest, PlaylistReadsEveryFollowingElementAndSkipsWhatGivesNoSound) {
    // The track element supplies t1, so an element's tag need not be "sound". Entries without a
    // known sound id add nothing, which leaves t0, t1 and t2 with t1 at index 1.
    WriteAsset("music/mixed.xml",
               "<root><other/><sound sound_id='t0'/><!-- c --><track sound_id='t1'/><sound/>"
               "<sound sound_id=''/><sound sound_id='unknown'/><sound sound_id='t2'/></root>");
    cPlaylist playlist(m_manager.get());
    playlist.Load("music/mixed.xml");
    ASSERT_EQ(playlist.GetTracks().size(), 3u);
    EXPECT_EQ(playlist.GetTracks()[1]->GetId(), "t1");
    EXPECT_EQ(playlist.GetFile(), "music/mixed.xml");

    cPlaylist missing(m_manager.get());
    missing.Load("music/none.xml");
    EXPECT_TRUE(missing.GetTracks().empty());
    EXPECT_TRUE(missing.Advance());  // an empty playlist never ends by itself
}

TEST_F(MusicPlayerTest, PlayTrackKeepsTheSameIdAndFadesAnotherOut) {
    m_player->PlayTrack("theme", 1, false);
    Step();
    cPlayingSound* theme = m_player->GetTrack(1);
    ASSERT_TRUE(theme);
    // Asking for the id already in the slot must not restart it: the same object stays, and it
    // isn't stopped.
    m_player->PlayTrack("theme", 1, false);
    EXPECT_EQ(m_player->GetTrack(1), theme);
    EXPECT_FALSE(theme->IsStopped());

    m_player->PlayTrack("other", 1, false);
    EXPECT_TRUE(theme->IsStopped());  // fading out with its kill fade, still heard
    EXPECT_FLOAT_EQ(theme->GetFadeDuration(), 0.5f);
    EXPECT_FALSE(theme->IsFinished());
    ASSERT_TRUE(m_player->GetTrack(1));
    EXPECT_EQ(m_player->GetTrack(1)->GetId(), "other");

    m_player->PlayTrack("theme", 4, false);  // outside the slots: nothing
    m_player->PlayTrack("theme", -1, false);
    m_player->PlayTrack("unknown", 2, false);  // no such sound: the slot stays empty
    EXPECT_FALSE(m_player->GetTrack(2));
    // Slots 0, 2 and 3 must be empty, so the calls with bad slot numbers did not spill into a
    // valid slot.
    for (int i = 0; i < 4; ++i) EXPECT_FALSE(i != 1 && m_player->GetTrack(i)) << i;
}

TEST_F(MusicPlayerTest, SlotZeroEndsThePlaylistsAndOtherSlotsDoNot) {
    // The second argument starts the playlist at once or, when false, queues it behind the current
    // one; the third makes it loop.
    m_player->PlayPlaylist("music/long.xml", true, false);
    m_player->PlayPlaylist("music/list.xml", false, false);
    m_player->PlayTrack("t0", 2, false);
    EXPECT_TRUE(m_player->GetCurrentPlaylist());
    EXPECT_TRUE(m_player->GetNextPlaylist());

    m_player->PlayTrack("t0", 0, false);
    EXPECT_FALSE(m_player->GetCurrentPlaylist());
    EXPECT_FALSE(m_player->GetNextPlaylist());
    Step();

    // The same id still playing in slot 0 goes on, and the playlist still
    // ends. (A track put aside by a pause comes back beside a playlist
    // started meanwhile.)
    m_player->PlayTrack("theme", 0, false);
    Step();
    cPlayingSound* theme = m_player->GetTrack(0);
    // Starting a playlist at once ends the slot tracks, so theme is first put aside by the pause.
    // Resuming then gives a state with both a slot 0 track and a current playlist.
    m_player->SetPaused(true);
    m_player->PlayPlaylist("music/long.xml", true, false);
    m_player->SetPaused(false);
    ASSERT_EQ(m_player->GetTrack(0), theme);
    ASSERT_TRUE(m_player->GetCurrentPlaylist());
    m_player->PlayTrack("theme", 0, true);
    EXPECT_FALSE(m_player->GetCurrentPlaylist());
    EXPECT_EQ(m_player->GetTrack(0), theme);
    EXPECT_FALSE(theme->IsStopped());

    // Slot 0 with stop-all releases every slot.
    m_player->PlayTrack("t1", 1, false);
    m_player->PlayTrack("t2", 2, false);
    m_player->PlayTrack("other", 0, true);
    EXPECT_FALSE(m_player->GetTrack(1));
    EXPECT_FALSE(m_player->GetTrack(2));
    EXPECT_EQ(m_player->GetTrack(0)->GetId(), "other");
    EXPECT_TRUE(theme->IsStopped());
}

TEST_F(MusicPlayerTest, PlayingTheCurrentFileAgainOnlyUnpausesAndDropsTheQueuedOne) {
    m_player->PlayPlaylist("music/long.xml", true, true);
    const cPlaylist* current = m_player->GetCurrentPlaylist();
    const cPlayingSound* first = current->GetTracks()[0];
    Step();
    m_player->PlayPlaylist("music/list.xml", false, false);
    // Queueing works by telling the current playlist to stop after its present track, which makes
    // room for the next one.
    EXPECT_TRUE(current->GetStopAfterTrack());
    ASSERT_TRUE(m_player->GetNextPlaylist());

    m_player->PlayPlaylist("music/long.xml", true, false);
    EXPECT_EQ(m_player->GetCurrentPlaylist(), current);
    EXPECT_FALSE(m_player->GetNextPlaylist());
    EXPECT_FALSE(m_player->IsStopped());
    EXPECT_FALSE(current->IsPaused());
    EXPECT_TRUE(current->GetLoop());  // the loop flag of the first call stays
    EXPECT_FALSE(first->IsStopped());
}

TEST_F(MusicPlayerTest, LoopingPlaylistPlaysItsTracksInOrderAgainAndAgain) {
    m_player->PlayPlaylist("music/list.xml", true, true);
    const cPlaylist* playlist = m_player->GetCurrentPlaylist();
    std::vector<int32_t> order{playlist->GetIndex()};
    // The limit of 200 steps is one second, far more than five tracks of 0.01 s need. A step is
    // shorter than a track, so reading the index after each one misses no change.
    for (int i = 0; i < 200 && order.size() < 5; ++i) {
        Step();
        if (playlist->GetIndex() != order.back()) order.push_back(playlist->GetIndex());
    }
    EXPECT_EQ(order, (std::vector<int32_t>{0, 1, 2, 0, 1}));
    EXPECT_EQ(m_player->GetCurrentPlaylist(), playlist);
}

TEST_F(MusicPlayerTest, AQueuedPlaylistFollowsTheCurrentTrack) {
    m_player->PlayPlaylist("music/list.xml", true, false);
    Step();
    m_player->PlayPlaylist("music/other.xml", false, true);
    // The queued playlist already exists beside the current one, so the two addresses differ and a
    // changed pointer shows that the switch has happened.
    const cPlaylist* before = m_player->GetCurrentPlaylist();
    for (int i = 0; i < 100 && m_player->GetCurrentPlaylist() == before; ++i) Step();
    const cPlaylist* now = m_player->GetCurrentPlaylist();
    ASSERT_TRUE(now);
    EXPECT_EQ(now->GetFile(), "music/other.xml");
    EXPECT_EQ(now->GetIndex(), 0);
    EXPECT_TRUE(now->GetLoop());
    EXPECT_FALSE(now->GetTracks()[0]->IsFinished());
    EXPECT_FALSE(m_player->GetNextPlaylist());
}

TEST_F(MusicPlayerTest, PauseWithoutPlaylistPutsTheTracksAsideAndBringsThemBack) {
    m_player->PlayTrack("theme", 1, false);
    // 120 steps are 0.6 s, longer than theme's play fade of 0.5 s, so the pause meets a track at
    // full level.
    for (int i = 0; i < 120; ++i) Step();
    cPlayingSound* theme = m_player->GetTrack(1);
    m_player->SetPaused(true);
    EXPECT_TRUE(m_player->IsPaused());
    EXPECT_FALSE(m_player->GetTrack(1));
    EXPECT_TRUE(theme->IsFadingOut());
    // Another 0.6 s outlasts the 0.5 s kill fade. The track put aside must survive its completed
    // fade, since the same object is expected back on resume.
    for (int i = 0; i < 120; ++i) Step();  // no random music starts while paused
    EXPECT_FALSE(m_player->GetCurrentPlaylist());

    m_player->PlayTrack("other", 1, false);  // played meanwhile, dropped on resume
    cPlayingSound* other = m_player->GetTrack(1);
    m_player->SetPaused(false);
    EXPECT_EQ(m_player->GetTrack(1), theme);
    EXPECT_FALSE(theme->IsFadingOut());
    EXPECT_TRUE(other->IsStopped());
}

TEST_F(MusicPlayerTest, PauseWithPlaylistPutsItAsideAndResumesIt) {
    m_player->PlayPlaylist("music/long.xml", true, false);
    const cPlaylist* playlist = m_player->GetCurrentPlaylist();
    Step();
    m_player->PlayTrack("t0", 1, false);
    m_player->SetPaused(true);
    EXPECT_FALSE(m_player->GetCurrentPlaylist());
    EXPECT_EQ(m_player->GetSavedPlaylist(), playlist);
    EXPECT_TRUE(playlist->IsPaused());
    EXPECT_TRUE(m_player->GetTrack(1));  // slot tracks go on
    m_player->SetPaused(false);
    EXPECT_EQ(m_player->GetCurrentPlaylist(), playlist);
    EXPECT_FALSE(playlist->IsPaused());
    // No step has run since t0 was started, so it can't have played out: the resume itself emptied
    // the slot.
    EXPECT_FALSE(m_player->GetTrack(1));
}

TEST_F(MusicPlayerTest, SetVolumeAddressesThePlaylistOrTheSlots) {
    m_player->PlayTrack("theme", 0, false);
    m_player->PlayTrack("other", 3, false);
    Step();
    // Slot -1 addresses all slots. No step follows, so with 0.0f as the last argument the new
    // volume must be readable at once.
    m_player->SetVolume(-1, 0.25f, 0.0f);
    EXPECT_FLOAT_EQ(m_player->GetTrack(0)->GetVolume(), 0.25f);
    EXPECT_FLOAT_EQ(m_player->GetTrack(3)->GetVolume(), 0.25f);
    m_player->SetVolume(3, 0.5f, 0.0f);
    EXPECT_FLOAT_EQ(m_player->GetTrack(0)->GetVolume(), 0.25f);
    EXPECT_FLOAT_EQ(m_player->GetTrack(3)->GetVolume(), 0.5f);

    m_player->PlayPlaylist("music/list.xml", true, false);
    // With a playlist current, the slot number no longer selects anything: 2 reaches all three
    // tracks of the list.
    m_player->SetVolume(2, 0.75f, 0.0f);
    for (const cPlayingSound* track : m_player->GetCurrentPlaylist()->GetTracks())
        EXPECT_FLOAT_EQ(track->GetVolume(), 0.75f);  // unstarted tracks keep it for their start
}

TEST_F(MusicPlayerTest, SaveWritesOccupiedSlotsAndThePlaylistAfterResuming) {
    m_player->PlayTrack("theme", 0, false);
    m_player->PlayTrack("other", 2, false);
    Step();
    {
        cSaveArchive written;
        m_player->Save(written);
        cSaveArchive read;
        RoundTrip(written, read);
        EXPECT_EQ(read.GetMemberCount(), 2);
        std::string id;
        EXPECT_TRUE(read.GetString("music_track_0", id));
        EXPECT_EQ(id, "theme");
        EXPECT_TRUE(read.GetString("music_track_2", id));
        EXPECT_EQ(id, "other");
    }

    m_player->PlayPlaylist("music/long.xml", true, true);
    m_player->PlayPlaylist("music/list.xml", false, false);
    m_player->SetPaused(true);
    cSaveArchive written;
    // Saving resumes a paused player first, so the archive records the playlist as not paused and
    // the player is left running.
    m_player->Save(written);
    EXPECT_FALSE(m_player->IsPaused());
    EXPECT_TRUE(m_player->GetCurrentPlaylist());
    cSaveArchive read;
    RoundTrip(written, read);
    // Three members are the playlist's file, loop flag and paused flag. There are no track
    // entries, because starting the playlist at once emptied the slots.
    EXPECT_EQ(read.GetMemberCount(), 3);
    std::string file;
    // Both flags start as true so that the false values checked below can only come from the
    // archive. The loop value belongs to the queued list; the current one was started with true.
    bool loop = true;
    bool paused = true;
    EXPECT_TRUE(read.GetString("playlist", file));
    EXPECT_EQ(file, "music/list.xml");  // the queued one is what comes next
    EXPECT_TRUE(read.GetBool("playlist_loop", loop));
    EXPECT_FALSE(loop);
    EXPECT_TRUE(read.GetBool("playlist_paused", paused));
    EXPECT_FALSE(paused);
}

TEST_F(MusicPlayerTest, LoadPlaysTheSavedTracksAndPausesThePlaylistWhenSavedPaused) {
    cSaveArchive tracks;
    tracks.PutString("music_track_0", "theme");
    tracks.PutString("music_track_3", "other");
    tracks.PutString("music_track_1", "");
    cSaveArchive readTracks;
    RoundTrip(tracks, readTracks);
    m_player->Load(readTracks);
    ASSERT_TRUE(m_player->GetTrack(0));
    EXPECT_EQ(m_player->GetTrack(0)->GetId(), "theme");
    EXPECT_FALSE(m_player->GetTrack(1));
    ASSERT_TRUE(m_player->GetTrack(3));
    EXPECT_EQ(m_player->GetTrack(3)->GetId(), "other");

    cSaveArchive withList;
    withList.PutString("music_track_0", "theme");
    withList.PutString("playlist", "music/list.xml");
    withList.PutBool("playlist_loop", true);
    withList.PutBool("playlist_paused", true);
    cSaveArchive readList;
    RoundTrip(withList, readList);
    cMusicPlayer player;
    // A playlist saved as paused is started and then put aside, so it is found as the saved
    // playlist and not as the current one.
    player.Load(readList);
    EXPECT_FALSE(player.GetTrack(0));  // the playlist, started at once, ended the tracks
    EXPECT_TRUE(player.IsPaused());
    ASSERT_TRUE(player.GetSavedPlaylist());
    EXPECT_EQ(player.GetSavedPlaylist()->GetFile(), "music/list.xml");
    EXPECT_TRUE(player.GetSavedPlaylist()->GetLoop());
    EXPECT_TRUE(player.GetSavedPlaylist()->IsPaused());

    // "playlist_paused" counts only as a boolean true.
    cSaveArchive oddFlags;
    oddFlags.PutString("playlist", "music/list.xml");
    oddFlags.PutInt("playlist_paused", 1);
    cSaveArchive readOdd;
    RoundTrip(oddFlags, readOdd);
    cMusicPlayer third;
    third.Load(readOdd);
    EXPECT_FALSE(third.IsPaused());
    ASSERT_TRUE(third.GetCurrentPlaylist());
    // The archive has no loop entry, and a missing one counts as false.
    EXPECT_FALSE(third.GetCurrentPlaylist()->GetLoop());
}

TEST_F(MusicPlayerTest, RandomMusicFollowsWhenNothingPlaysUnlessStopped) {
    WriteAsset("game.xml",
               "<root><playlists><playlist name='list'/><playlist name='other'/>"
               "<playlist/></playlists></root>");
    cXmlDocument game("game.xml");
    m_player->LoadPlaylistNames(&game);
    EXPECT_EQ(m_player->GetPlaylistNames(), (std::vector<std::string>{"list", "other", ""}));
    WritePlaylist("", {"t1"});

    std::set<std::string> started;
    // 400 steps are two seconds, while the longest of these playlists lasts about 0.03 s, so many
    // random picks follow one another. The set ignores their order and repeats.
    for (int i = 0; i < 400; ++i) {
        Step();
        if (const cPlaylist* playlist = m_player->GetCurrentPlaylist()) started.insert(playlist->GetFile());
    }
    // Each random playlist ends and the next one follows.
    EXPECT_EQ(started, (std::set<std::string>{"music/list.xml", "music/other.xml", "music/.xml"}));

    m_player->StopAll();
    EXPECT_TRUE(m_player->IsStopped());
    for (int i = 0; i < 20; ++i) Step();
    EXPECT_FALSE(m_player->GetCurrentPlaylist());

    // A playlist started at once clears the mark: random music follows it.
    m_player->PlayPlaylist("music/other.xml", true, false);
    EXPECT_FALSE(m_player->IsStopped());
    // The playlist's only track lasts 0.01 s and these steps cover 0.1 s, so whatever is current
    // afterwards must have been started by the random choice.
    for (int i = 0; i < 20; ++i) Step();
    ASSERT_TRUE(m_player->GetCurrentPlaylist());
}

TEST_F(MusicPlayerTest, DestroyingAPausedPlayerLetsGoOfWhatWasPutAside) {
    m_player->PlayTrack("theme", 0, false);
    Step();
    m_player->SetPaused(true);
    // The two players cover both kinds of things put aside: a slot track in the first, a playlist
    // in the second. Both are destroyed while still paused.
    auto other = std::make_unique<cMusicPlayer>(m_manager.get());
    other->PlayPlaylist("music/list.xml", true, false);
    other->SetPaused(true);
    other.reset();
    m_player.reset();
    // Uses the base fixture's Frame, since the player is gone. One second is longer than theme's
    // 0.5 s kill fade, so a sound still listed afterwards would be one that was never released.
    for (int i = 0; i < 200; ++i) Frame(0.005f);
    EXPECT_TRUE(m_manager->GetPlaying().empty());
}

}  // namespace
}  // namespace hoe_test
