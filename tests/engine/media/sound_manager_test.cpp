/*
 * Plays sounds through the manager one frame at a time and checks volumes, fades, lists and owner
 * calls along the way. A test loads a sound table, asks for a record by its id and runs Frame. A
 * record asked for with true waits in the pending list and gets its channel in the next update.
 * The caller holds one count on the record and the manager another. When a channel ends, its
 * record stays in the playing list until a later update, so a test may look at it in between.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "media/sound_manager.h"
#include "sound_fixture.h"
#include "support/vorbis_writer.h"

namespace hoe_test {
namespace {

// A level of 16384 mixes to 0.5 at volume 1.
constexpr int16_t kHalf = 16384;

// Adds two files for the tables to name: one of four seconds, which outlasts most tests, and one
// of 1000 frames, which ends within the third frame of 0.01 seconds.
class SoundManagerTest : public SoundTest {
protected:
    void SetUp() override {
        SoundTest::SetUp();
        WriteAsset("sfx/long.wav", ConstantWav(kRate * 4, kHalf));
        WriteAsset("sfx/short.wav", ConstantWav(1000, kHalf));
    }
};

TEST_F(SoundManagerTest, SoundTableFirstDefinitionWinsAndDefaults) {
    // The first definition of an id wins, within one file and across files: the later "click"
    // entries change nothing, not even the fields that the first one leaves out. Negative or
    // unreadable numbers fall back to the defaults, and the missing third file leaves the table as
    // it is.
    WriteAsset("sounds/sounds.xml",
               "<root>"
               "<sound id='click' source='sfx/a' group='sound' volume='0.5' kill_fade='0.25' loop='true'/>"
               "<sound id='click' source='sfx/b' group='other'/>"
               "<sound source='sfx/no_id'/>"
               "<sound id='bare'/>"
               "<sound id='bad' play_fade='-2' kill_fade='nan' volume='nan'/>"
               "</root>");
    WriteAsset("music/music.xml", "<root><sound id='click' source='music/x'/><sound id='theme' pitch='0.5'/></root>");
    m_manager->LoadSoundTable("sounds/sounds.xml");
    m_manager->LoadSoundTable("music/music.xml");
    m_manager->LoadSoundTable("sounds/missing.xml");

    const cSoundDescription* click = m_manager->FindDescription("click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->source, "sfx/a");
    EXPECT_EQ(click->group, "sound");
    EXPECT_TRUE(click->loop);
    EXPECT_FLOAT_EQ(click->volume, 0.5f);
    EXPECT_FLOAT_EQ(click->killFade, 0.25f);
    EXPECT_FLOAT_EQ(click->pitch, 1.0f);

    const cSoundDescription* bare = m_manager->FindDescription("bare");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->source, "");
    EXPECT_FLOAT_EQ(bare->volume, 1.0f);
    EXPECT_FLOAT_EQ(bare->pitch, 1.0f);
    EXPECT_FLOAT_EQ(bare->pan, 0.0f);
    EXPECT_FALSE(bare->loop);

    const cSoundDescription* bad = m_manager->FindDescription("bad");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->playFade, 0.0f);
    EXPECT_EQ(bad->killFade, 0.0f);
    EXPECT_EQ(bad->volume, 1.0f);

    EXPECT_FLOAT_EQ(m_manager->FindDescription("theme")->pitch, 0.5f);
    EXPECT_FALSE(m_manager->FindDescription("nothing"));
    EXPECT_FALSE(m_manager->FindDescription(""));
}

TEST_F(SoundManagerTest, PlaySoundGivesNoRecordWhenThereIsNothingToPlay) {
    LoadTable("<sound id='ok' source='sfx/short.wav'/><sound id='empty' source=''/>");
    EXPECT_FALSE(m_manager->PlaySound("unknown", true));
    EXPECT_FALSE(m_manager->PlaySound("empty", true));

    // Either switch alone is enough to refuse a sound, so each is tested with the other one on.
    m_manager->SetEngineEnabled(false);
    EXPECT_FALSE(m_manager->PlaySound("ok", true));
    m_manager->SetEngineEnabled(true);
    m_manager->SetSoundEnabledForRun(false);
    EXPECT_FALSE(m_manager->PlaySound("ok", true));
    m_manager->SetSoundEnabledForRun(true);
    // The object-sound switch is the scene objects' to read.
    m_manager->SetObjectSoundsEnabled(false);
    cPlayingSound* record = m_manager->PlaySound("ok", true);
    ASSERT_TRUE(record);
    // One count belongs to the caller and one to the manager, so the single Release below does not
    // yet delete the record.
    EXPECT_EQ(record->GetHolders(), 2);
    EXPECT_TRUE(InPending(record));
    EXPECT_EQ(m_manager->GetPending().size() + m_manager->GetPlaying().size(), 1u);
    record->Release();
}

TEST_F(SoundManagerTest, EffectiveVolumeIsVolumeTimesGroupVolume) {
    LoadTable(
        "<sound id='a' source='sfx/long.wav' group='sound' volume='0.5'/>"
        "<sound id='b' source='sfx/long.wav' group='music'/>");
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume("sound"), 1.0f);
    m_manager->SetGroupVolume(0.5f, "sound");
    cPlayingSound* a = m_manager->PlaySound("a", true);
    cPlayingSound* b = m_manager->PlaySound("b", false);
    // The volumes multiply: 0.5 of the sound times 0.5 of its group is 0.25, and the file's level
    // of 0.5 brings the mix to 0.125. Any sound from b would raise that figure.
    const std::vector<float> mix = Frame(0.01f);
    EXPECT_FLOAT_EQ(a->GetEffectiveVolume(), 0.25f);
    EXPECT_FLOAT_EQ(Volume(a), 0.25f);
    EXPECT_FLOAT_EQ(mix.back(), 0.125f);  // b waits unstarted
    EXPECT_FALSE(b->GetChannel());

    // Out-of-range volumes and an empty name leave the map alone but still
    // re-apply every effective volume.
    for (float bad : {1.5f, -0.1f}) {
        m_manager->SetGroupVolume(bad, "sound");
        EXPECT_FLOAT_EQ(m_manager->GetGroupVolume("sound"), 0.5f);
    }
    // The channel is changed behind the manager's back. Only if the next call, which names no
    // group, applies the volumes again does it return to 0.25.
    a->GetChannel()->setVolume(0.9f);
    m_manager->SetGroupVolume(0.3f, "");
    EXPECT_FLOAT_EQ(m_manager->GetGroupVolume(""), 1.0f);
    EXPECT_FLOAT_EQ(Volume(a), 0.25f);

    m_manager->SetGroupVolume(1.0f, "sound");
    EXPECT_FLOAT_EQ(Volume(a), 0.5f);
    a->Release();
    b->Release();
}

TEST_F(SoundManagerTest, ReleaseStopsWithTheKillFadeAndTheLastReleaseLeavesEveryList) {
    LoadTable("<sound id='a' source='sfx/long.wav' kill_fade='0.5'/>");
    cPlayingSound* a = m_manager->PlaySound("a", true);
    Frame(0.1f);
    // The first Release gives up the caller's count and starts the kill fade. The record stays in
    // the playing list on the manager's count while it fades.
    a->Release();
    EXPECT_EQ(a->GetHolders(), 1);
    EXPECT_TRUE(a->IsStopped());
    EXPECT_TRUE(a->IsFadingOut());
    EXPECT_FLOAT_EQ(a->GetFadeDuration(), 0.5f);
    EXPECT_TRUE(InPlaying(a));

    // Saved by a deactivation, then released for good: no list keeps it
    // (ASan would see a later use).
    m_manager->SetActive(true, true, true);
    EXPECT_EQ(m_manager->GetSavedPauseStateCount(), 1u);
    // This drops the last count, so the pointer is dead from here on. The saved pause state has to
    // go with it, or the reactivation below would reach a deleted record.
    a->Release();
    EXPECT_TRUE(m_manager->GetPlaying().empty());
    EXPECT_EQ(m_manager->GetSavedPauseStateCount(), 0u);
    m_manager->SetActive(false, true, false);
    Frame(0.1f);

    // A queued record released twice leaves the queue.
    cPlayingSound* b = m_manager->PlaySound("a", true);
    b->Release();
    b->Release();
    EXPECT_TRUE(m_manager->GetPending().empty());
    Frame(0.1f);
}

TEST_F(SoundManagerTest, AQueuedRecordReleasedBeforeItsStartNeverPlays) {
    LoadTable("<sound id='loop' source='sfx/long.wav' loop='true'/>");
    cPlayingSound* record = m_manager->PlaySound("loop", true);
    // The record is still queued, so the release has to keep it from ever getting a channel. Being
    // a loop, it would otherwise sound on without end.
    record->Release();
    const std::vector<float> mix = Frame(0.01f);
    EXPECT_FLOAT_EQ(mix.back(), 0.0f);
    EXPECT_TRUE(m_manager->GetPlaying().empty());
}

TEST_F(SoundManagerTest, FinishedRecordWithoutOwnerStaysUntilReleased) {
    LoadTable("<sound id='s' source='sfx/short.wav'/>");
    cPlayingSound* record = m_manager->PlaySound("s", true);
    // Ten frames of 441 samples are well past the 1000 of the file. Without an owner to tell, the
    // finished record waits for its caller to let go.
    for (int i = 0; i < 10; ++i) Frame(0.01f);
    EXPECT_TRUE(record->IsFinished());
    EXPECT_TRUE(InPlaying(record));
    record->Release();
    EXPECT_TRUE(InPlaying(record));  // stopped at once (its channel ended) ...
    Frame(0.01f);
    EXPECT_TRUE(m_manager->GetPlaying().empty());  // ... and gone in the next update
}

TEST_F(SoundManagerTest, OwnerHearsTheEndOnceAndTheRecordGoesInTheFollowingUpdate) {
    LoadTable("<sound id='s' source='sfx/short.wav'/>");
    RecordingOwner owner;
    cPlayingSound* record = m_manager->PlaySound("s", true);
    record->SetOwner(&owner);

    // 1000 frames: 441 + 441 mixed, then the channel ends inside the
    // library's update of the third frame.
    Frame(0.01f);
    Frame(0.01f);
    EXPECT_FALSE(record->IsFinished());
    Frame(0.01f);
    EXPECT_TRUE(record->IsFinished());
    EXPECT_TRUE(owner.events.empty());
    // Frame runs the manager's update before the library's, so an end in the third frame is only
    // noticed in the fourth. The owner is told then, and the record goes in the fifth although the
    // caller never released it. The pointer must not be used after that.
    Frame(0.01f);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"end s"}));
    EXPECT_TRUE(InPlaying(record));
    Frame(0.01f);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"end s", "gone s"}));
    EXPECT_TRUE(m_manager->GetPlaying().empty());
}

TEST_F(SoundManagerTest, OwnerMayRestartOrReleaseFromItsEndHandler) {
    LoadTable("<sound id='s' source='sfx/short.wav'/><sound id='other' source='sfx/short.wav'/>");
    RecordingOwner owner;
    int restarts = 0;
    // Both branches change the manager's lists from inside its update: the first restarts the
    // record and plays another sound, the second gives up the caller's count. The walk over the
    // records has to survive that.
    owner.onEnd = [&](cPlayingSound* record) {
        if (restarts++ == 0) {
            record->Start();  // plays once more, so it is not removed
            m_manager->PlaySound("other", true)->Release(true);
        } else {
            record->Release();  // the owner lets go: the next update removes it
        }
    };
    cPlayingSound* record = m_manager->PlaySound("s", true);
    record->SetOwner(&owner);
    // The limit of 100 frames keeps a lost end event from hanging the test; the check on restarts
    // then reports it.
    FramesUntil([&] { return restarts == 2; }, 0.01f, 100);
    EXPECT_EQ(restarts, 2);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"end s", "end s"}));
    Frame(0.01f);
    EXPECT_TRUE(m_manager->GetPlaying().empty());
    EXPECT_TRUE(m_manager->GetPending().empty());
}

TEST_F(SoundManagerTest, MissingFileGivesARecordThatIsFinishedAtOnce) {
    LoadTable("<sound id='gone' source='sfx/missing'/>");
    RecordingOwner owner;
    cPlayingSound* record = m_manager->PlaySound("gone", true);
    ASSERT_TRUE(record);
    record->SetOwner(&owner);
    // There is no audio to wait for, so the start and the end fall in the same update, and the
    // record goes one update later.
    Frame(0.01f);
    EXPECT_TRUE(record->IsFinished());
    EXPECT_EQ(owner.events, (std::vector<std::string>{"end gone"}));
    Frame(0.01f);
    EXPECT_EQ(owner.events.back(), "gone gone");
}

TEST_F(SoundManagerTest, FadesAreLinearAndEndAtTheirEndValue) {
    LoadTable("<sound id='in' source='sfx/long.wav' play_fade='1' kill_fade='0.5'/>");
    cPlayingSound* record = m_manager->PlaySound("in", true);
    std::vector<float> volumes;
    // Four steps of 0.3 make 1.2, which is past the one-second fade, so the fourth has to land on
    // 1.0 and stay there.
    for (int i = 0; i < 5; ++i) {
        Frame(0.3f);  // the start frame adds its step too
        volumes.push_back(Volume(record));
    }
    // 0.3, 0.6, 0.9, then the end (1.0 exactly, not the 0.9 of the last step).
    const std::vector<float> expected = {0.3f, 0.6f, 0.9f, 1.0f, 1.0f};
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_NEAR(volumes[i], expected[i], 1e-5f) << i;

    // A stop fade runs down linearly and ends paused at 0, and the record goes.
    record->Stop(false);
    Frame(0.125f);
    EXPECT_NEAR(Volume(record), 0.75f, 1e-5f);
    Frame(0.25f);
    EXPECT_NEAR(Volume(record), 0.25f, 1e-5f);
    record->Update(0.125f);  // the last step, seen before the manager's removal
    EXPECT_TRUE(Paused(record));
    EXPECT_FLOAT_EQ(Volume(record), 0.0f);
    RecordingOwner owner;
    // The owner is set only now, after the stop, so it hears that the record is gone but no end.
    // The frame of 0 seconds runs the removal without mixing any audio.
    record->SetOwner(&owner);
    Frame(0.0f);
    EXPECT_EQ(owner.events, (std::vector<std::string>{"gone in"}));
    EXPECT_TRUE(m_manager->GetPlaying().empty());
}

TEST_F(SoundManagerTest, PauseFadesOutToPausedAndResumeFadesIn) {
    LoadTable("<sound id='m' source='sfx/long.wav' play_fade='0.5' kill_fade='0.5' group='music'/>");
    cPlayingSound* record = m_manager->PlaySound("m", true);
    Frame(0.5f);
    EXPECT_FLOAT_EQ(Volume(record), 1.0f);
    // The pause runs over the kill fade of 0.5 seconds, so half of it leaves the volume at 0.5.
    // The channel itself is paused only when the fade reaches 0.
    record->SetPaused(true, false, false);
    Frame(0.25f);
    EXPECT_NEAR(Volume(record), 0.5f, 1e-5f);
    EXPECT_FALSE(Paused(record));
    Frame(0.25f);
    EXPECT_TRUE(Paused(record));
    EXPECT_FLOAT_EQ(Volume(record), 0.0f);
    EXPECT_FALSE(record->IsFinished());  // a paused channel still plays
    const float playTime = record->GetPlayTime();

    // Resuming works the other way round: the channel runs again at once, and the volume climbs
    // from 0 over the play fade.
    record->SetPaused(false, false, false);
    EXPECT_FALSE(Paused(record));
    Frame(0.25f);
    EXPECT_NEAR(Volume(record), 0.5f, 1e-5f);
    EXPECT_GT(record->GetPlayTime(), playTime);

    // Immediate: at once, both ways.
    record->SetPaused(true, true, false);
    EXPECT_TRUE(Paused(record));
    EXPECT_FLOAT_EQ(Volume(record), 0.0f);
    record->SetPaused(false, true, false);
    EXPECT_FALSE(Paused(record));
    EXPECT_FLOAT_EQ(Volume(record), 1.0f);
    record->Release();
}

TEST_F(SoundManagerTest, VolumeRampAndAVolumeSetBeforeTheStart) {
    LoadTable("<sound id='m' source='sfx/long.wav'/>");
    cPlayingSound* record = m_manager->PlaySound("m", true);
    // There is no channel yet, so the record has to remember the volume and apply it when it
    // starts.
    record->SetVolume(0.5f, 0.0f);  // kept for the start
    Frame(0.1f);
    EXPECT_FLOAT_EQ(Volume(record), 0.5f);
    // The ramp goes from 0.5 to 1.0 in one second, so half a second gives 0.75. The next step
    // overshoots to 1.1 seconds and must stop at exactly 1.0.
    record->SetVolume(1.0f, 1.0f);
    Frame(0.5f);
    EXPECT_NEAR(Volume(record), 0.75f, 1e-5f);
    Frame(0.6f);
    EXPECT_FLOAT_EQ(record->GetVolume(), 1.0f);
    EXPECT_FLOAT_EQ(Volume(record), 1.0f);
    record->Release();
}

TEST_F(SoundManagerTest, PauseGroupHoldsAQueuedSoundUnstartedUntilResumed) {
    LoadTable("<sound id='m' source='sfx/long.wav' group='music'/><sound id='s' source='sfx/long.wav' group='sound'/>");
    cPlayingSound* playing = m_manager->PlaySound("m", true);
    Frame(0.01f);
    cPlayingSound* queued = m_manager->PlaySound("m", true);
    cPlayingSound* other = m_manager->PlaySound("s", true);
    // Pausing the group takes its queued record out of the pending list and into the playing one,
    // still without a channel. The record of the other group stays pending and starts as usual in
    // the next frame.
    m_manager->PauseGroup(true, "music", true);
    EXPECT_TRUE(Paused(playing));
    EXPECT_TRUE(InPlaying(queued));
    EXPECT_TRUE(InPending(other));
    Frame(0.01f);
    EXPECT_FALSE(queued->GetChannel());  // held unstarted
    EXPECT_TRUE(other->GetChannel());
    m_manager->PauseGroup(false, "music", true);
    EXPECT_FALSE(Paused(playing));
    // Resuming does not create the channel itself; the held record starts in this update, at full
    // volume as it has no play fade.
    Frame(0.01f);
    ASSERT_TRUE(queued->GetChannel());
    EXPECT_FALSE(Paused(queued));
    EXPECT_FLOAT_EQ(Volume(queued), 1.0f);
    for (cPlayingSound* record : {playing, queued, other}) record->Release();
}

TEST_F(SoundManagerTest, StopGroupEndsOneShotsOfTheGroupOnly) {
    LoadTable(
        "<sound id='vo' source='sfx/long.wav' group='vo'/>"
        "<sound id='loop' source='sfx/long.wav' group='vo' loop='true'/>"
        "<sound id='fx' source='sfx/long.wav' group='sound'/>");
    cPlayingSound* vo = m_manager->PlaySound("vo", true);
    cPlayingSound* loop = m_manager->PlaySound("loop", true);
    cPlayingSound* fx = m_manager->PlaySound("fx", true);
    Frame(0.01f);
    cPlayingSound* queued = m_manager->PlaySound("vo", true);
    // Looping sounds survive even in the named group. The queued one-shot has no channel to stop,
    // so it has to be marked as finished instead, or the next frame would start it.
    m_manager->StopGroup("vo");
    EXPECT_TRUE(vo->IsFinished());
    EXPECT_FALSE(vo->IsStopped());  // only its channel stopped
    EXPECT_FALSE(loop->IsFinished());
    EXPECT_FALSE(fx->IsFinished());
    EXPECT_TRUE(queued->IsFinished());
    Frame(0.01f);
    EXPECT_FALSE(queued->GetChannel());  // never started
    EXPECT_TRUE(queued->IsFinished());
    for (cPlayingSound* record : {vo, loop, fx, queued}) record->Release();
    Frame(0.01f);
    EXPECT_TRUE(m_manager->GetPlaying().empty());
}

TEST_F(SoundManagerTest, DeactivationPausesAndReactivationRestoresEachSound) {
    LoadTable("<sound id='a' source='sfx/long.wav' play_fade='1' kill_fade='1'/>");
    cPlayingSound* running = m_manager->PlaySound("a", true);
    cPlayingSound* paused = m_manager->PlaySound("a", true);
    Frame(1.0f);
    // Paused by hand before the deactivation, so it must still be paused after the reactivation.
    paused->SetPaused(true, true, false);
    cPlayingSound* queued = m_manager->PlaySound("a", true);

    m_manager->SetActive(true, true, true);
    EXPECT_TRUE(m_manager->IsDeactivated());
    EXPECT_EQ(m_manager->GetSavedPauseStateCount(), 3u);  // forced: the paused one too
    EXPECT_TRUE(Paused(running));
    EXPECT_TRUE(InPlaying(queued));
    // Were this repeated call to save again, it would record the running sound as paused and the
    // reactivation would leave it silent.
    m_manager->SetActive(true, true, true);  // the same state: nothing
    EXPECT_EQ(m_manager->GetSavedPauseStateCount(), 3u);
    Frame(0.1f);
    EXPECT_FALSE(queued->GetChannel());

    // The running sound is back at full volume at once, in spite of its play fade of one second.
    m_manager->SetActive(false, true, false);
    EXPECT_FALSE(m_manager->IsDeactivated());
    EXPECT_EQ(m_manager->GetSavedPauseStateCount(), 0u);
    EXPECT_FALSE(Paused(running));
    EXPECT_FLOAT_EQ(Volume(running), 1.0f);
    EXPECT_TRUE(Paused(paused));
    Frame(0.1f);
    EXPECT_TRUE(queued->GetChannel());  // starts once the game is back
    for (cPlayingSound* record : {running, paused, queued}) record->Release();
}

TEST_F(SoundManagerTest, RecordsStillHeldOutliveTheManagerSafely) {
    LoadTable("<sound id='a' source='sfx/long.wav'/>");
    RecordingOwner owner;
    cPlayingSound* held = m_manager->PlaySound("a", true);
    cPlayingSound* owned = m_manager->PlaySound("a", false);
    owned->SetOwner(&owner);
    Frame(0.01f);
    EXPECT_EQ(GetSoundManager(), m_manager.get());
    // The record with an owner is destroyed along with the manager, and the owner hears of it. The
    // other lives on with the caller's count; it reads as finished and has to bear calls with no
    // manager behind it.
    m_manager.reset();
    EXPECT_FALSE(GetSoundManager());
    EXPECT_EQ(owner.events, (std::vector<std::string>{"gone a"}));
    EXPECT_TRUE(held->IsFinished());
    held->SetPaused(true, false, false);
    held->Release();  // its last count: deleted now
}

TEST_F(SoundManagerTest, OggVorbisPlaysToItsEndWithItsLengthAndLevel) {
    WriteAsset("music/tone.ogg", EncodeOggVorbis(SineFrames(11025, 1, kRate, 441.0, 0.5f), 1, kRate));
    LoadTable("<sound id='tone' source='music/tone' volume='0.5'/>");
    cPlayingSound* record = m_manager->PlaySound("tone", true);
    std::vector<float> mix;
    // Thirty frames of 441 samples make 13230, enough to pass the end of the 11025 in the file.
    for (int i = 0; i < 30; ++i) {
        const std::vector<float> part = Frame(0.01f);
        mix.insert(mix.end(), part.begin(), part.end());
    }
    EXPECT_TRUE(record->IsFinished());
    size_t last = 0;
    for (size_t i = 0; i < mix.size(); ++i) {
        if (mix[i] != 0.0f) last = i;
    }
    // Vorbis is lossy, so the last sample that is not zero is allowed to lie up to 20 away from
    // the true end.
    EXPECT_NEAR(double(last), 11024.0, 20.0);
    double sum = 0.0;
    // The window leaves out both ends of the tone and spans 90 whole periods, as 441 Hz at 44100
    // is 100 samples each. A sine of amplitude 0.5 has a root mean square of about 0.354, halved
    // by the volume to 0.177.
    for (size_t i = 1000; i < 10000; ++i) sum += double(mix[i]) * mix[i];
    EXPECT_NEAR(std::sqrt(sum / 9000.0), 0.5 * 0.354, 0.01);
    record->Release();
}

}  // namespace
}  // namespace hoe_test
