/*
 * Turns source strings into sound assets and checks what comes out: the options after the question
 * mark, the path forms tried, the sharing of assets and the result for a missing file. The
 * SoundTest fixture has started the engine and made an asset folder before each test. A test
 * writes its WAV files first, then asks GetSound for the asset and plays it, in places listening
 * to the mixed audio to tell which file was opened.
 */
#include <gtest/gtest.h>

#include "fmod/fmod_testing.h"
#include "media/fmod_sound.h"
#include "media/sound_engine.h"
#include "pg50/asset_manager.h"
#include "pg50/debug.h"
#include "sound_fixture.h"
#include "support/test_util.h"

namespace hoe_test {
namespace {

using PG50::TFMODSound;

using SoundAssetTest = SoundTest;

TEST_F(SoundAssetTest, WithoutDeviceTheNoSoundOutputPlaysAndTheVersionIsWritten) {
    EXPECT_NE(m_debug.find("Sound Engine Version 0x010000"), std::string::npos) << m_debug;
    EXPECT_EQ(CountOf(m_debug, "no sound device found; the game runs silent"), 1u) << m_debug;
    FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
    GetSoundSystem()->getOutput(&output);
    EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);

    // A second start changes nothing and says nothing.
    FMOD::System* system = GetSoundSystem();
    // The capture covers only the second start, so any text at all is a failure here.
    PG50::pfDebugCaptureBegin();
    InitSoundEngine();
    EXPECT_EQ(PG50::pfDebugCaptureText(), "");
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(GetSoundSystem(), system);
}

TEST_F(SoundAssetTest, SourceOptionsAndSharing) {
    WriteAsset("sfx/door", ConstantWav(100, 1000));
    struct Case {
        const char* source;
        int group;
        bool inMemory;
    };
    // The two options work alone or together and in either order. A group without a leading
    // number, as in "group=x", reads as 0, and a negative one is kept.
    const Case cases[] = {
        {"sfx/door?group=2 inmemory", 2, true},  // the number is read up to the first non-digit
        {"sfx/door", 0, false},
        {"sfx/door?inmemory", 0, true},
        {"sfx/door?group=x", 0, false},
        {"sfx/door?inmemory group=-3", -3, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.source);
        auto sound = TFMODSound::GetSound(c.source, false);
        ASSERT_TRUE(sound);
        EXPECT_EQ(sound->GetName(), "sfx/door");
        EXPECT_EQ(sound->GetGroup(), c.group);
        EXPECT_EQ(sound->IsInMemory(), c.inMemory);
        EXPECT_TRUE(sound->GetFmodSound());
        EXPECT_TRUE(sound->IsLoaded());
        // Registered under the whole source string: asked again, the same asset.
        EXPECT_EQ(TFMODSound::GetSound(c.source, true), sound);
        EXPECT_EQ(PG50::TAssetManager::GetInstance()->GetAsset(c.source), sound);
    }
    // The options are part of the registered name, so one file asked for in two ways gives two
    // assets.
    auto withOptions = TFMODSound::GetSound("sfx/door?group=2 inmemory", false);
    auto plain = TFMODSound::GetSound("sfx/door", false);
    EXPECT_NE(withOptions, plain);
    EXPECT_FALSE(TFMODSound::GetSound("", true));

    // Two plays of one asset each have their own channel.
    auto first = plain->Play(false);
    auto second = plain->Play(true);
    ASSERT_TRUE(first && second);
    EXPECT_NE(first->GetChannel(), second->GetChannel());
    EXPECT_EQ(plain->GetLastChannel(), second->GetChannel());
    EXPECT_EQ(first->GetSound(), plain);
}

TEST_F(SoundAssetTest, PathFormsAreTriedInOrder) {
    // The plain name comes before the one with ".ogg"; backslashes in the
    // source work like slashes.
    WriteAsset("music/both", ConstantWav(10, 8192));
    WriteAsset("music/both.ogg", ConstantWav(20, 8192));
    WriteAsset("music/only.ogg", ConstantWav(30, 8192));
    // The files differ in length, and that tells which one was opened. If "music/both" led to the
    // ".ogg" file with its 20 frames, frame 10 would still sound.
    for (const auto& [source, frames] : std::vector<std::pair<std::string, int>>{
             {"music\\both", 10}, {"music/both", 10}, {"music\\only", 30}, {"music/only", 30}}) {
        SCOPED_TRACE(source);
        auto sound = TFMODSound::GetSound(source, false);
        ASSERT_TRUE(sound && sound->GetFmodSound());
        auto play = sound->Play(false);
        play->GetChannel()->setPaused(false);
        // Five frames more than the sound, two floats each for left and right. The last frame of
        // the sound must hold 8192 / 32768 = 0.25 and the one after it silence.
        std::vector<float> mix(size_t(frames + 5) * 2);
        FMOD::Testing::MixFrames(GetSoundSystem(), unsigned(frames + 5), mix.data());
        EXPECT_FLOAT_EQ(mix[size_t(frames - 1) * 2], 0.25f);
        EXPECT_FLOAT_EQ(mix[size_t(frames) * 2], 0.0f);
        GetSoundSystem()->update();
    }
}

TEST_F(SoundAssetTest, MissingFileGivesAnAssetWhosePlaysNeverSound) {
    PG50::pfDebugCaptureBegin();
    auto sound = TFMODSound::GetSound("nothing\\here?group=1", false);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("Can't find sound nothing\\here\n"), std::string::npos) << debug;
    ASSERT_TRUE(sound);
    EXPECT_FALSE(sound->GetFmodSound());
    EXPECT_TRUE(sound->IsLoaded());
    auto play = sound->Play(true);
    ASSERT_TRUE(play);
    // Starts as true so that the check passes only if the channel really answers false.
    bool playing = true;
    play->GetChannel()->isPlaying(&playing);
    EXPECT_FALSE(playing);
}

}  // namespace
}  // namespace hoe_test
