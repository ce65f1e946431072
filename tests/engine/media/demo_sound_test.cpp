// The demo game's sounds, music and ambience play headless on the no-sound
// output, driven frame by frame as the application drives them.
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "core/xml_document.h"
#include "fmod/fmod_testing.h"
#include "media/ambient_set.h"
#include "media/fmod_sound.h"
#include "media/music_player.h"
#include "media/playing_sound.h"
#include "media/playlist.h"
#include "media/sound_engine.h"
#include "media/sound_manager.h"
#include "pg50/asset_manager.h"
#include "pg50/platform.h"
#include "pg50/random.h"
#include "support/test_util.h"

namespace {

// Sets up a sound manager and a music player over the demo's two sound tables, and lets a test
// move both on one frame at a time with Step. No real time passes between frames, so a test can
// run through many seconds of sound quickly.
class DemoSoundTest : public testing::Test {
protected:
    void SetUp() override {
        PG50::TPlatform::ResetForTests();
        // The clock starts at 0 and the random generator at a fixed seed, both before the players
        // exist, so what is drawn from them repeats from run to run.
        PG50::TPlatform::UseTestClock(true, 0);
        PG50::TRandom::Seed(7);
        m_chdir = std::make_unique<hoe_test::ScopedChdir>(std::string(HOE_SOURCE_DIR) + "/demo");
        m_manager = std::make_unique<cSoundManager>();
        m_manager->LoadSoundTable("sounds/sounds.xml");
        m_manager->LoadSoundTable("music/music.xml");
        m_music = std::make_unique<cMusicPlayer>();
    }
    void TearDown() override {
        // The player and the manager go first, then the cached assets, and the engine they all
        // play through only after them. The working folder is restored once nothing is left that
        // could read from it.
        m_music.reset();
        m_manager.reset();
        PG50::TAssetManager::GetInstance()->Clear();
        ReleaseSoundEngine();
        m_chdir.reset();
        PG50::TPlatform::ResetForTests();
    }

    // One 50 ms frame; answers the loudest sample mixed.
    float Step() {
        // Both updates come before the mix, so a sound they start can already be heard in this
        // frame's block.
        m_manager->Update(0.05f);
        m_music->Update();
        // 2205 frames in 0.05 s is 44100 per second; the factor 2 makes room for a left and a
        // right sample in each frame.
        std::vector<float> mix(2205 * 2);
        FMOD::Testing::MixFrames(GetSoundSystem(), 2205, mix.data());
        cSoundManager::UpdateEngine();
        float peak = 0.0f;
        // The absolute value lets negative swings count too: samples of -0.4 and 0.3 give a peak
        // of 0.4.
        for (float v : mix) peak = std::max(peak, std::fabs(v));
        return peak;
    }

    std::unique_ptr<hoe_test::ScopedChdir> m_chdir;
    std::unique_ptr<cSoundManager> m_manager;
    std::unique_ptr<cMusicPlayer> m_music;
};

TEST_F(DemoSoundTest, EverySoundOfTheTablesOpens) {
    // Finding the description only proves that the table has an entry; opening its source also
    // proves that the file behind it can be read. The trace names the id that failed.
    for (const char* id : {"click", "door_open", "birds_1", "birds_2", "wind", "theme_a", "theme_b"}) {
        SCOPED_TRACE(id);
        const cSoundDescription* description = m_manager->FindDescription(id);
        ASSERT_TRUE(description);
        auto sound = PG50::TFMODSound::GetSound(description->source, true);
        ASSERT_TRUE(sound);
        EXPECT_TRUE(sound->GetFmodSound());
    }
}

TEST_F(DemoSoundTest, ClickPlaylistAndGardenAmbiencePlayOnTheNoSoundOutput) {
    // Starts as a value other than the expected one, so a getOutput call that wrote nothing would
    // fail the check.
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    cSoundManager::UpdateEngine();
    GetSoundSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);

    cPlayingSound* click = m_manager->PlaySound("click", true);
    ASSERT_TRUE(click);
    // The click must be heard in its first 50 ms and be over after three frames, 150 ms in all.
    // The test holds on to the pointer to ask for that, and gives it back with Release afterwards.
    EXPECT_GT(Step(), 0.05f);
    Step();
    Step();
    EXPECT_TRUE(click->IsFinished());
    click->Release();

    // The game file's playlist names: with nothing else asked for, the player
    // starts one of them itself.
    cXmlDocument game("game.xml");
    m_music->LoadPlaylistNames(&game);
    EXPECT_EQ(m_music->GetPlaylistNames(), (std::vector<std::string>{"demo"}));
    Step();
    ASSERT_TRUE(m_music->GetCurrentPlaylist());
    EXPECT_EQ(m_music->GetCurrentPlaylist()->GetFile(), "music/demo.xml");
    // The set is loaded under the name "garden" first, since the change and the lookup below both
    // go by that name.
    m_manager->LoadAmbientSet("sounds/garden.xml", "garden");
    m_manager->ChangeAmbientSet("garden", "");
    const cAmbientSet* garden = m_manager->FindAmbientSet("garden");
    ASSERT_TRUE(garden);

    // Sets, because the same sound or track is met in many frames and only the distinct ones
    // matter.
    std::set<std::string> ambience;
    std::set<int32_t> tracks;
    float peak = 0.0f;
    for (int frame = 0; frame < 400; ++frame) {  // 20 s
        peak = std::max(peak, Step());
        for (const auto& entry : garden->GetEntries()) {
            // An entry counts only in a frame where it holds a channel, so being listed in the
            // ambient set is not enough.
            if (entry.record && entry.record->GetChannel()) ambience.insert(entry.id);
        }
        if (const cPlaylist* playlist = m_music->GetCurrentPlaylist()) tracks.insert(playlist->GetIndex());
    }
    EXPECT_GT(peak, 0.05f);
    // Equality works both ways: an ambience sound that never got a channel fails the test, and so
    // does an unexpected one. The tracks likewise show that the playlist moved on from index 0 to
    // 1 within the 20 s.
    EXPECT_EQ(ambience, (std::set<std::string>{"birds_1", "birds_2", "wind"}));
    EXPECT_EQ(tracks, (std::set<int32_t>{0, 1}));
}

}  // namespace
