/*
 * Drives the sound library through its public FMOD calls, on WAV and Ogg files generated in the
 * test itself, and checks the mixed samples against values worked out beforehand. A typical test
 * writes a file, makes a sound from it, plays it to get a channel, then pulls frames with the
 * fixture's Mix, which moves the plays on by exactly that many frames. A play that runs out is
 * reported as ended only after a following update(), so the tests pair Mix with update() before
 * they ask Playing. One test moves time with the platform's test clock instead, and others compare
 * decode counts or captured debug text.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "fmod/fmod.h"
#include "fmod/fmod_testing.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "support/test_util.h"
#include "support/vorbis_writer.h"

namespace {

// The mix rate as well as the rate of most fixtures: at this rate one source frame gives one mixed
// frame, so lengths can be checked to the frame.
constexpr int kRate = 44100;

// A WAV file of raw sample bytes.
std::string WavFile(int channels, int rate, int bits, const std::string& data) {
    // RIFF numbers are little-endian, so the low byte goes first: 44100 is 0xAC44 and is written
    // as 44 AC 00 00.
    auto u32 = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
    auto u16 = [](uint16_t v) { return std::string{char(v), char(v >> 8)}; };
    // Bytes in one frame over all channels: 16-bit stereo gives 2 * 16 / 8 = 4, and the byte rate
    // in the header is then 44100 * 4 = 176400.
    const int blockAlign = channels * bits / 8;
    // The RIFF size counts what follows its own first 8 bytes: 4 for "WAVE", 24 for the format
    // chunk and 8 for the data chunk's header make 36, plus the samples. The 16 is the length of
    // the format chunk's body and the 1 after it marks plain PCM.
    return "RIFF" + u32(uint32_t(36 + data.size())) + "WAVE" + "fmt " + u32(16) + u16(1) + u16(uint16_t(channels)) +
           u32(uint32_t(rate)) + u32(uint32_t(rate * blockAlign)) + u16(uint16_t(blockAlign)) + u16(uint16_t(bits)) +
           "data" + u32(uint32_t(data.size())) + data;
}

// Writes each sample low byte first. The cast to uint16_t keeps the shift from dragging in sign
// bits: -16 becomes 0xFFF0 and is stored as F0 FF.
std::string Pcm16(const std::vector<int16_t>& samples) {
    std::string data;
    for (int16_t s : samples) {
        data += char(uint16_t(s) & 0xFF);
        data += char(uint16_t(s) >> 8);
    }
    return data;
}

// Mono 44.1 kHz, every sample the same.
std::string ConstantWav(size_t frames, int16_t value) {
    return WavFile(1, kRate, 16, Pcm16(std::vector<int16_t>(frames, value)));
}

// Stereo 44.1 kHz: left rises by 16 a frame, right is its negative.
std::string RampWav(size_t frames) {
    std::vector<int16_t> samples;
    for (size_t i = 0; i < frames; ++i) {
        // The ramp fits 16 bits up to frame 2047 (2047 * 16 = 32752); a longer one would wrap
        // round and no longer match Ramp().
        samples.push_back(int16_t(i * 16));
        samples.push_back(int16_t(-int(i * 16)));
    }
    return WavFile(2, kRate, 16, Pcm16(samples));
}

// The left sample that RampWav's given frame should give at full volume, 16-bit values being
// scaled by 32768: frame 100 is 1600 / 32768, about 0.049. The right channel is its negative.
float Ramp(size_t frame) {
    return float(frame * 16) / 32768.0f;
}

// Level of one channel of an interleaved stereo mix over the frames from "from" up to but not
// including "to". The range must not be empty, since the sum is divided by its length.
double Rms(const std::vector<float>& mix, size_t from, size_t to, int channel) {
    double sum = 0.0;
    for (size_t f = from; f < to; ++f) sum += double(mix[f * 2 + size_t(channel)]) * mix[f * 2 + size_t(channel)];
    return std::sqrt(sum / double(to - from));
}

// Sets an environment variable for the scope (null unsets it).
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        // The old value is copied before the variable is changed, because the pointer getenv
        // returns may not outlive a setenv or unsetenv.
        if (const char* old = std::getenv(name)) m_old = old;
        if (value) {
            setenv(name, value, 1);
        } else {
            unsetenv(name);
        }
    }
    ~ScopedEnv() {
        if (m_old) {
            setenv(m_name.c_str(), m_old->c_str(), 1);
        } else {
            unsetenv(m_name.c_str());
        }
    }

private:
    std::string m_name;
    // Empty when the variable was not set, which is different from set to an empty string: the
    // first is unset again at the end, the second gets its empty string back.
    std::optional<std::string> m_old;
};

// Gives each test an initialized 32-channel system, a directory of its own for sound files and a
// clock that the test controls.
class SoundLibraryTest : public testing::Test {
protected:
    void SetUp() override {
        PG50::TPlatform::ResetForTests();
        // With the test clock on, time passes by AdvanceTestClock and not by how long the test
        // takes to run, so an update() does not move a play on by an unpredictable amount.
        PG50::TPlatform::UseTestClock(true, 5000);
        ASSERT_EQ(FMOD_System_Create(&m_system), FMOD_OK);
        ASSERT_EQ(m_system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
    }
    void TearDown() override {
        m_system->release();
        PG50::TPlatform::ResetForTests();
    }

    // Writes the file and opens it by the same relative name, which works because the temporary
    // directory is the working directory. A failure is recorded but does not stop the test, so the
    // result can be null and callers that go on to use it check first.
    FMOD::Sound* Create(const std::string& name, const std::string& bytes, FMOD_MODE mode = FMOD_DEFAULT) {
        m_dir.Write(name, bytes);
        FMOD::Sound* sound = nullptr;
        EXPECT_EQ(m_system->createSound(name.c_str(), mode, nullptr, &sound), FMOD_OK) << name;
        return sound;
    }
    FMOD::Channel* Play(FMOD::Sound* sound, bool paused = false) {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(m_system->playSound(sound, nullptr, paused, &channel), FMOD_OK);
        return channel;
    }
    std::vector<float> Mix(size_t frames) {
        // The fill is far outside what the tests expect, so a mixer that skipped silent frames
        // instead of writing zeros would be noticed.
        std::vector<float> out(frames * 2, -99.0f);
        EXPECT_EQ(FMOD::Testing::MixFrames(m_system, unsigned(frames), out.data()), FMOD_OK);
        return out;
    }
    // The flag starts as true, so a call that failed to write it would look like a running play
    // and trip the checks for an ended one. The result code is ignored because channels whose play
    // is over are asked too.
    static bool Playing(FMOD::Channel* channel) {
        bool playing = true;
        channel->isPlaying(&playing);
        return playing;
    }

    hoe_test::TempWorkDir m_dir;
    FMOD::System* m_system = nullptr;
};

// Each row reaches the no-sound output by another way: the environment switch, a dummy driver, a
// driver that does not exist although SDL was asked for, and a direct request.
TEST(SoundOutput, WithoutADeviceTheNoSoundOutputPlays) {
    struct Case {
        const char* nosound;
        const char* driver;
        FMOD_OUTPUTTYPE requested;
    };
    const Case cases[] = {
        {"1", "dummy", FMOD_OUTPUTTYPE_AUTODETECT},
        {nullptr, "dummy", FMOD_OUTPUTTYPE_AUTODETECT},
        {nullptr, "no_such_driver", FMOD_OUTPUTTYPE_SDL},
        {nullptr, "dummy", FMOD_OUTPUTTYPE_NOSOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nosound ? "PG50_NOSOUND " : "") + c.driver);
        // Both variables are set before the system is created and put back at the end of the pass,
        // so one row's settings do not leak into the next.
        ScopedEnv nosound("PG50_NOSOUND", c.nosound);
        ScopedEnv driver("SDL_AUDIODRIVER", c.driver);
        FMOD::System* system = nullptr;
        ASSERT_EQ(FMOD_System_Create(&system), FMOD_OK);
        unsigned int version = 0;
        EXPECT_EQ(system->getVersion(&version), FMOD_OK);
        EXPECT_EQ(version, FMOD_VERSION);
        // Starts at -1 so that the expected 0 has to come from the call.
        int drivers = -1;
        EXPECT_EQ(system->getNumDrivers(&drivers), FMOD_OK);
        EXPECT_EQ(drivers, 0);
        EXPECT_EQ(system->setOutput(c.requested), FMOD_OK);
        // A refused init leaves the system uninitialized: the same call with 32 channels then
        // succeeds, and only after that do a further init and a change of output answer that it is
        // too late.
        EXPECT_EQ(system->init(0, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INVALID_PARAM);
        EXPECT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
        FMOD_OUTPUTTYPE output = FMOD_OUTPUTTYPE_AUTODETECT;
        EXPECT_EQ(system->getOutput(&output), FMOD_OK);
        EXPECT_EQ(output, FMOD_OUTPUTTYPE_NOSOUND);
        EXPECT_EQ(system->init(32, FMOD_INIT_NORMAL, nullptr), FMOD_ERR_INITIALIZED);
        EXPECT_EQ(system->setOutput(FMOD_OUTPUTTYPE_SDL), FMOD_ERR_INITIALIZED);
        EXPECT_EQ(system->update(), FMOD_OK);
        system->release();
    }
}

// Samples of 8192 are 8192 / 32768 = 0.25 at full volume, and 0.125 at the volume of 0.5 set
// below. The frame counts prove that the play is neither cut short nor lengthened.
TEST_F(SoundLibraryTest, WavPlaysItsExactLengthAtItsVolume) {
    FMOD::Sound* sound = Create("assets/beep.wav", ConstantWav(1000, 8192));
    FMOD_MODE mode = 0;
    EXPECT_EQ(sound->getMode(&mode), FMOD_OK);
    // The default mode is reported back as what it was resolved to: this short file is held in
    // memory and does not loop.
    EXPECT_EQ(mode, FMOD_LOOP_OFF | FMOD_CREATESAMPLE);

    FMOD::Channel* channel = Play(sound, true);
    bool paused = false;
    EXPECT_EQ(channel->getPaused(&paused), FMOD_OK);
    EXPECT_TRUE(paused);
    std::vector<float> mix = Mix(64);
    for (float v : mix) ASSERT_EQ(v, 0.0f);  // started paused: silent, and keeps its place
    EXPECT_TRUE(Playing(channel));

    EXPECT_EQ(channel->setPaused(false), FMOD_OK);
    EXPECT_EQ(channel->setVolume(0.5f), FMOD_OK);
    float volume = 0.0f;
    EXPECT_EQ(channel->getVolume(&volume), FMOD_OK);
    EXPECT_EQ(volume, 0.5f);
    // The 64 frames mixed while paused used up nothing, so 999 of the 1000 frames are taken here
    // and one is left.
    mix = Mix(999);
    for (float v : mix) ASSERT_FLOAT_EQ(v, 0.125f);
    m_system->update();
    EXPECT_TRUE(Playing(channel));

    // The first of these two frames is the last of the sound, the second is past its end. The mono
    // sample comes out on both sides at the same level, not halved.
    mix = Mix(2);
    EXPECT_FLOAT_EQ(mix[0], 0.125f);
    EXPECT_FLOAT_EQ(mix[1], 0.125f);
    EXPECT_EQ(mix[2], 0.0f);
    EXPECT_EQ(mix[3], 0.0f);
    EXPECT_TRUE(Playing(channel));  // a play ends inside update
    m_system->update();
    EXPECT_FALSE(Playing(channel));
    // Once update has ended the play its handle is stale, and calls on it answer an error instead
    // of reaching some other play.
    EXPECT_EQ(channel->stop(), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(sound->release(), FMOD_OK);
}

TEST_F(SoundLibraryTest, PauseKeepsThePlaceAndStopSilencesAtOnce) {
    FMOD::Sound* sound = Create("assets/ramp.wav", RampWav(512));
    FMOD::Channel* channel = Play(sound);
    std::vector<float> mix = Mix(100);
    // Two floats make a frame, so frame 99 has its left sample at index 198 and its right one at
    // 199.
    EXPECT_FLOAT_EQ(mix[99 * 2], Ramp(99));
    EXPECT_FLOAT_EQ(mix[99 * 2 + 1], -Ramp(99));

    channel->setPaused(true);
    mix = Mix(50);
    for (float v : mix) ASSERT_EQ(v, 0.0f);
    channel->setPaused(false);
    mix = Mix(1);
    // Frame 100 follows 99 directly; had the place moved on during the 50 paused frames, this
    // would be frame 150.
    EXPECT_FLOAT_EQ(mix[0], Ramp(100));

    channel->setVolume(-3.0f);  // counts as 0
    mix = Mix(1);
    EXPECT_EQ(mix[0], 0.0f);
    // NaN is refused with an error, whereas a negative volume is accepted and clamped.
    EXPECT_EQ(channel->setVolume(std::nanf("")), FMOD_ERR_INVALID_PARAM);
    channel->setVolume(2.0f);
    mix = Mix(1);
    // Frame 101 was used up silently at volume 0, because muting does not hold the place as a
    // pause does. A volume above 1 amplifies: 2 * 1632 / 32768 is about 0.0996.
    EXPECT_FLOAT_EQ(mix[0], 2.0f * Ramp(102));

    EXPECT_EQ(channel->stop(), FMOD_OK);
    // No update() comes in between: an explicit stop shows at once, unlike a play that runs out.
    EXPECT_FALSE(Playing(channel));
    mix = Mix(10);
    for (float v : mix) ASSERT_EQ(v, 0.0f);
    sound->release();
}

TEST_F(SoundLibraryTest, LoopModeRepeatsUntilStopped) {
    FMOD::Sound* sound = Create("assets/ramp.wav", RampWav(100));
    EXPECT_EQ(sound->setMode(FMOD_LOOP_NORMAL), FMOD_OK);
    FMOD::Channel* looped = Play(sound);
    std::vector<float> mix = Mix(250);
    // 250 frames are two and a half passes. Frame 99 must be followed by frame 0 again with no gap
    // or repeated sample, which the modulo checks at 100 and at 200.
    for (size_t f = 0; f < 250; ++f) ASSERT_FLOAT_EQ(mix[f * 2], Ramp(f % 100)) << f;
    m_system->update();
    EXPECT_TRUE(Playing(looped));
    looped->stop();

    // The mode applies to the plays that start after it is set.
    sound->setMode(FMOD_LOOP_OFF);
    FMOD::Channel* once = Play(sound);
    // Exactly the length of the sound: having used up its last frame is enough for the next update
    // to end it, without a frame beyond.
    Mix(100);
    m_system->update();
    EXPECT_FALSE(Playing(once));
    sound->release();
}

// The Ogg fixture: a quarter second of 440 Hz at amplitude 0.5, stereo.
struct OggCase {
    const char* name;
    FMOD_MODE mode;
    FMOD_MODE expectedKind;
};

// Plays the same file decoded in memory and streamed, and expects the same length to the frame
// from both.
TEST_F(SoundLibraryTest, OggVorbisDecodesToItsLengthAndLevel) {
    const size_t frames = 11025;
    const std::string ogg = hoe_test::EncodeOggVorbis(hoe_test::SineFrames(frames, 2, kRate, 440.0, 0.5f), 2, kRate);
    ASSERT_FALSE(ogg.empty());
    const OggCase cases[] = {
        {"in memory by default", FMOD_DEFAULT, FMOD_CREATESAMPLE},
        {"streamed", FMOD_CREATESTREAM, FMOD_CREATESTREAM},
    };
    for (const OggCase& c : cases) {
        SCOPED_TRACE(c.name);
        FMOD::Sound* sound = Create("assets/tone.ogg", ogg, c.mode);
        ASSERT_NE(sound, nullptr);
        FMOD_MODE mode = 0;
        sound->getMode(&mode);
        // The mask drops the loop bits, leaving only how the sound is held.
        EXPECT_EQ(mode & (FMOD_CREATESAMPLE | FMOD_CREATESTREAM), c.expectedKind);

        FMOD::Channel* channel = Play(sound);
        // Stops one frame short, so the play must still be running; the two frames mixed next are
        // the last one and one of silence, found at tail[2] and tail[3].
        std::vector<float> mix = Mix(frames - 1);
        m_system->update();
        EXPECT_TRUE(Playing(channel));
        const std::vector<float> tail = Mix(2);
        m_system->update();
        EXPECT_FALSE(Playing(channel));
        EXPECT_EQ(tail[2], 0.0f);
        EXPECT_EQ(tail[3], 0.0f);

        // A sine of amplitude 0.5 has an RMS of 0.5 / sqrt 2.
        for (int ch = 0; ch < 2; ++ch) EXPECT_NEAR(Rms(mix, 1000, frames - 1000, ch), 0.3536, 0.02);
        sound->release();
    }
}

TEST_F(SoundLibraryTest, AnOggHeldInMemoryIsDecodedAtItsFirstPlay) {
    const std::string ogg = hoe_test::EncodeOggVorbis(hoe_test::SineFrames(4410, 1, kRate, 440.0, 0.5f), 1, kRate);
    FMOD::Sound* first = Create("assets/first.ogg", ogg);
    FMOD::Sound* second = Create("assets/second.ogg", ogg);
    FMOD::Sound* streamed = Create("assets/streamed.ogg", ogg, FMOD_CREATESTREAM);
    ASSERT_TRUE(first && second && streamed);
    EXPECT_FALSE(FMOD::Testing::IsDecoded(first));
    EXPECT_FALSE(FMOD::Testing::IsDecoded(second));
    // A stream counts as decoded from the start, since it has no decode waiting for its first
    // play.
    EXPECT_TRUE(FMOD::Testing::IsDecoded(streamed));
    Play(first);
    EXPECT_TRUE(FMOD::Testing::IsDecoded(first));
    EXPECT_FALSE(FMOD::Testing::IsDecoded(second));
    // 4000 of the 4410 frames are mixed, and the range measured leaves out the edges, where the
    // codec may stray from the plain sine.
    EXPECT_NEAR(Rms(Mix(4000), 500, 3500, 0), 0.3536, 0.02);

    // The file went bad since it was opened: its first play reports it once,
    // and every play answers the error with a channel that never plays.
    m_dir.Write("assets/second.ogg", "not a sound any more");
    PG50::pfDebugCaptureBegin();
    for (int i = 0; i < 2; ++i) {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(m_system->playSound(second, nullptr, false, &channel), FMOD_ERR_FORMAT);
        ASSERT_NE(channel, nullptr);
        EXPECT_FALSE(Playing(channel));
    }
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    // The whole text is compared, so the second failed play must add no line of its own.
    EXPECT_EQ(debug, "Sound: cannot decode assets/second.ogg (error 7)\n");
    first->release();
    second->release();
    streamed->release();
}

TEST_F(SoundLibraryTest, ASoundMadeAgainFromAnUnchangedFileStartsDecoded) {
    const std::string ogg = hoe_test::EncodeOggVorbis(hoe_test::SineFrames(8820, 1, kRate, 440.0, 0.5f), 1, kRate);
    FMOD::Sound* first = Create("assets/click.ogg", ogg);
    ASSERT_TRUE(first);
    Play(first);
    // Taken after the first play, so that play's own decode is already counted and a later rise
    // would mean the file was decoded again.
    const uint64_t decodes = FMOD::Testing::DecodesOnThisThread();

    FMOD::Sound* again = nullptr;
    // Calls createSound directly because the fixture's Create would write the file again, and this
    // case needs it untouched.
    ASSERT_EQ(m_system->createSound("assets/click.ogg", FMOD_DEFAULT, nullptr, &again), FMOD_OK);
    EXPECT_TRUE(FMOD::Testing::IsDecoded(again));
    FMOD::Channel* channel = Play(again);
    EXPECT_EQ(FMOD::Testing::DecodesOnThisThread(), decodes);
    // The two share what was decoded; releasing the first stops only its own play.
    first->release();
    EXPECT_TRUE(Playing(channel));
    // Also shows that the first play is gone: both began at the same frame, so together they would
    // add up to about 0.707.
    EXPECT_NEAR(Rms(Mix(4000), 500, 3500, 0), 0.3536, 0.02);

    // A file changed since is decoded again.
    m_dir.Write("assets/click.ogg",
                hoe_test::EncodeOggVorbis(hoe_test::SineFrames(4410, 1, kRate, 440.0, 0.25f), 1, kRate));
    FMOD::Sound* changed = nullptr;
    ASSERT_EQ(m_system->createSound("assets/click.ogg", FMOD_DEFAULT, nullptr, &changed), FMOD_OK);
    // The new content has half the length and half the amplitude; keeping the earlier samples for
    // this name would be wrong.
    EXPECT_FALSE(FMOD::Testing::IsDecoded(changed));
    again->release();
    changed->release();
}

// Covers four fates of a decode asked for in advance: used by the first play, failed, no longer
// wanted, and needed before it may have begun.
TEST_F(SoundLibraryTest, ADecodeAskedAheadRunsOffTheCallerAndTheFirstPlayTakesIt) {
    const std::string ogg = hoe_test::EncodeOggVorbis(hoe_test::SineFrames(4410, 1, kRate, 440.0, 0.5f), 1, kRate);
    FMOD::Sound* line = Create("assets/line.ogg", ogg);
    FMOD::Sound* bad = Create("assets/bad.ogg", ogg);
    FMOD::Sound* dropped = Create("assets/dropped.ogg", ogg);
    FMOD::Sound* hurried = Create("assets/hurried.ogg", ogg);
    ASSERT_TRUE(line && bad && dropped && hurried);
    // The file is spoiled only after its sound was made, because createSound would have refused
    // it; the failure then falls to the decode.
    m_dir.Write("assets/bad.ogg", "not a sound any more");
    // The count is for the calling thread alone, so finding it unchanged further down shows that
    // the decodes of line and bad ran on another thread.
    const uint64_t decodes = FMOD::Testing::DecodesOnThisThread();
    EXPECT_EQ(line->decodeAhead(), FMOD_OK);
    // Asking twice is allowed and gives no error.
    EXPECT_EQ(line->decodeAhead(), FMOD_OK);
    EXPECT_EQ(bad->decodeAhead(), FMOD_OK);
    EXPECT_EQ(dropped->decodeAhead(), FMOD_OK);
    dropped->release();  // its decode is skipped or finishes alone
    // Without this wait the plays below could overtake the worker and decode here, and the count
    // would depend on timing.
    FMOD::Testing::WaitForDecodesAhead(m_system);

    Play(line);
    EXPECT_TRUE(FMOD::Testing::IsDecoded(line));
    EXPECT_NEAR(Rms(Mix(4000), 500, 3500, 0), 0.3536, 0.02);
    // A failure is told on the caller's thread at the first play, as without the worker.
    PG50::pfDebugCaptureBegin();
    for (int i = 0; i < 2; ++i) {
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(m_system->playSound(bad, nullptr, false, &channel), FMOD_ERR_FORMAT);
        EXPECT_FALSE(Playing(channel));
    }
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(debug, "Sound: cannot decode assets/bad.ogg (error 7)\n");
    // Has to come before the hurried sound is played, since that one may be decoded on this very
    // thread.
    EXPECT_EQ(FMOD::Testing::DecodesOnThisThread(), decodes);
    line->release();
    bad->release();

    // Played at once, it is decoded where the thread stands: taken back if not
    // started (never waiting behind the others), else waited for.
    EXPECT_EQ(hurried->decodeAhead(), FMOD_OK);
    Play(hurried);
    EXPECT_TRUE(FMOD::Testing::IsDecoded(hurried));
    EXPECT_NEAR(Rms(Mix(4000), 500, 3500, 0), 0.3536, 0.02);
    hurried->release();
}

// 440 Hz over 4410 frames is 44 whole periods, so the passes join without a jump and the level
// should be the same across the loop.
TEST_F(SoundLibraryTest, StreamedLoopPlaysOnAtItsLevel) {
    const size_t frames = 4410;
    const std::string ogg = hoe_test::EncodeOggVorbis(hoe_test::SineFrames(frames, 1, kRate, 440.0, 0.5f), 1, kRate);
    FMOD::Sound* sound = Create("assets/hum.ogg", ogg, FMOD_CREATESTREAM);
    sound->setMode(FMOD_LOOP_NORMAL);
    FMOD::Channel* channel = Play(sound);
    // Two and a half passes, 11025 frames. The ranges measured below, frames 4910 to 8320, lie
    // inside the second pass, so a stream that failed to start over would give silence there.
    const std::vector<float> mix = Mix(frames * 5 / 2);
    m_system->update();
    EXPECT_TRUE(Playing(channel));
    EXPECT_NEAR(Rms(mix, frames + 500, frames * 2 - 500, 0), 0.3536, 0.02);  // the second pass
    EXPECT_NEAR(Rms(mix, frames + 500, frames * 2 - 500, 1), 0.3536, 0.02);
    sound->release();
    EXPECT_FALSE(Playing(channel));  // releasing a sound stops its plays
}

// A stream's decoder outlives its play and serves the next play of its sound;
// that play, a loop's later passes and a fresh decoder all give the same frames.
TEST_F(SoundLibraryTest, AStreamPlayedAgainGivesTheSameFrames) {
    const size_t sourceFrames = 5000;
    // 5000 frames at 22050 Hz become 10000 at 44100 Hz, so the streams here go through rate
    // conversion too.
    const size_t frames = sourceFrames * 2;  // at the mix rate
    const std::string ogg =
        hoe_test::EncodeOggVorbis(hoe_test::SineFrames(sourceFrames, 2, 22050, 300.0, 0.5f), 2, 22050);
    FMOD::Sound* sound = Create("assets/track.ogg", ogg, FMOD_CREATESTREAM);
    ASSERT_NE(sound, nullptr);

    FMOD::Channel* first = Play(sound);
    // The 100 frames beyond the end let the play run out by itself, leaving the decoder at the end
    // of its data for the next play to rewind.
    const std::vector<float> whole = Mix(frames + 100);
    m_system->update();
    EXPECT_FALSE(Playing(first));
    EXPECT_GT(Rms(whole, 1000, frames - 1000, 0), 0.3);

    FMOD::Channel* stopped = Play(sound);
    // Stopped halfway, which leaves the decoder in the middle; the looped play further down must
    // nevertheless begin at the first frame.
    const std::vector<float> half = Mix(frames / 2);
    stopped->stop();
    EXPECT_TRUE(std::equal(half.begin(), half.end(), whole.begin()));

    EXPECT_EQ(Mix(frames + 100), std::vector<float>((frames + 100) * 2, 0.0f));  // nothing plays now
    sound->setMode(FMOD_LOOP_NORMAL);
    FMOD::Channel* looped = Play(sound);
    const std::vector<float> twice = Mix(frames * 2);
    looped->stop();
    // Here frames * 2 counts floats, that is one stereo pass, while Mix(frames * 2) above asked
    // for two passes. The second comparison therefore starts at the loop's second pass.
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + frames * 2, twice.begin()));
    EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + frames * 2, twice.begin() + frames * 2));
    sound->release();

    // A sound made again, from another file put in its place under the same
    // name, plays that file: twice as long, at 11.025 kHz.
    m_dir.Write("assets/new.ogg",
                hoe_test::EncodeOggVorbis(hoe_test::SineFrames(sourceFrames, 2, 11025, 300.0, 0.5f), 2, 11025));
    // Renaming swaps in another file under the old name instead of writing into the existing one.
    ASSERT_EQ(std::rename("assets/new.ogg", "assets/track.ogg"), 0);
    sound = nullptr;
    ASSERT_EQ(m_system->createSound("assets/track.ogg", FMOD_CREATESTREAM, nullptr, &sound), FMOD_OK);
    FMOD::Channel* again = Play(sound);
    // 5000 frames at 11025 Hz give 20000 mixed frames, so one frame is still to come.
    const std::vector<float> longer = Mix(frames * 2 - 1);
    m_system->update();
    EXPECT_TRUE(Playing(again));
    // This range lies wholly beyond the 10000 frames of the earlier file, which would be silent
    // here.
    EXPECT_GT(Rms(longer, frames + 1000, frames * 2 - 1000, 0), 0.3);
    sound->release();
}

TEST_F(SoundLibraryTest, OtherRatesAreConvertedToTheMixRate) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t sourceFrames;
        int sourceRate;
        FMOD_MODE expectedKind;
    };
    // 8-bit unsigned mono at 22.05 kHz, a square wave of amplitude 0.25.
    std::string u8;
    // 8-bit WAV samples are unsigned with silence at 128, so the values 96 and 160 are -0.25 and
    // +0.25.
    for (size_t i = 0; i < 11025; ++i) u8 += char((i / 50) % 2 ? 128 + 32 : 128 - 32);
    // Eleven seconds at 8 kHz: long enough to be streamed by default.
    const size_t longFrames = 88000;
    // The second row has the lowest rate the library accepts, 1000 Hz; one Hz less is refused in
    // the test of bad files.
    const Case cases[] = {
        {"assets/low.wav", WavFile(1, 22050, 8, u8), 11025, 22050, FMOD_CREATESAMPLE},
        {"assets/lowest.wav", WavFile(1, 1000, 8, u8.substr(0, 1000)), 1000, 1000, FMOD_CREATESAMPLE},
        {"assets/long.ogg",
         hoe_test::EncodeOggVorbis(hoe_test::SineFrames(longFrames, 1, 8000, 200.0, 0.5f), 1, 8000, 0.0f), longFrames,
         8000, FMOD_CREATESTREAM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FMOD::Sound* sound = Create(c.name, c.bytes);
        ASSERT_NE(sound, nullptr);
        FMOD_MODE mode = 0;
        sound->getMode(&mode);
        EXPECT_EQ(mode & (FMOD_CREATESAMPLE | FMOD_CREATESTREAM), c.expectedKind);
        FMOD::Channel* channel = Play(sound);
        // Length after conversion: 11025 frames at 22050 Hz become 22050, and 88000 at 8000 Hz
        // become 485100.
        const size_t expected = c.sourceFrames * kRate / size_t(c.sourceRate);
        const std::vector<float> mix = Mix(expected - 1);
        m_system->update();
        EXPECT_TRUE(Playing(channel));
        Mix(2);
        m_system->update();
        EXPECT_FALSE(Playing(channel));
        // One pair of bounds serves all rows: the square waves have an RMS of 0.25 and the sine
        // about 0.354.
        const double rms = Rms(mix, expected / 4, expected / 2, 0);
        EXPECT_GT(rms, 0.2);
        EXPECT_LT(rms, 0.4);
        sound->release();
    }
}

TEST_F(SoundLibraryTest, ThirtyTwoVoicesAndTheOldestOneShotIsStolen) {
    // The outcome is the same for both channel counts, so asking for 64 channels does not raise
    // the limit of 32 voices.
    for (int channels : {32, 64}) {
        SCOPED_TRACE(channels);
        FMOD::System* system = nullptr;
        FMOD_System_Create(&system);
        ASSERT_EQ(system->init(channels, FMOD_INIT_NORMAL, nullptr), FMOD_OK);
        m_dir.Write("assets/c.wav", ConstantWav(1000, 8192));
        FMOD::Sound* once = nullptr;
        FMOD::Sound* loop = nullptr;
        system->createSound("assets/c.wav", FMOD_DEFAULT, nullptr, &once);
        system->createSound("assets/c.wav", FMOD_LOOP_NORMAL, nullptr, &loop);
        // One loop and 32 one-shots are one play too many: the last takes the voice of plays[1],
        // the oldest that does not loop.
        std::vector<FMOD::Channel*> plays(33);
        system->playSound(loop, nullptr, false, &plays[0]);
        for (size_t i = 1; i < plays.size(); ++i) system->playSound(once, nullptr, false, &plays[i]);

        auto playing = [&](size_t i) {
            bool on = false;
            plays[i]->isPlaying(&on);
            return on;
        };
        EXPECT_TRUE(playing(0));  // the loop was older but is kept
        EXPECT_FALSE(playing(1));
        for (size_t i = 2; i < plays.size(); ++i) EXPECT_TRUE(playing(i)) << i;
        std::vector<float> mix(8);
        FMOD::Testing::MixFrames(system, 4, mix.data());
        // The loop and 31 one-shots sound together at 0.25 each. The sum of 8.0 comes out as it
        // is, so the mix is not clipped to 1.
        EXPECT_FLOAT_EQ(mix[0], 32 * 0.25f);
        system->release();
    }
}

TEST_F(SoundLibraryTest, TheNoSoundOutputFollowsTheUpdateClock) {
    // At 44100 Hz 4410 frames last exactly 100 ms, so after 99 ms the sound must still play and
    // one more millisecond must end it.
    FMOD::Sound* sound = Create("assets/tick.wav", ConstantWav(4410, 8192));  // 100 ms
    FMOD::Channel* channel = Play(sound);
    PG50::TPlatform::AdvanceTestClock(99);
    m_system->update();
    EXPECT_TRUE(Playing(channel));
    PG50::TPlatform::AdvanceTestClock(1);
    m_system->update();
    EXPECT_FALSE(Playing(channel));

    // Paused channels hold still however much time passes.
    FMOD::Channel* held = Play(sound, true);
    PG50::TPlatform::AdvanceTestClock(500);
    m_system->update();
    EXPECT_TRUE(Playing(held));
    held->setPaused(false);
    // The 500 ms spent paused are not made up for: the sound still needs its full 100 ms from
    // here.
    PG50::TPlatform::AdvanceTestClock(100);
    m_system->update();
    EXPECT_FALSE(Playing(held));
    sound->release();
}

TEST_F(SoundLibraryTest, BadFilesAnswerAnErrorAndNoSound) {
    const std::string ogg = hoe_test::EncodeOggVorbis(hoe_test::SineFrames(4410, 1, kRate, 440.0, 0.5f), 1, kRate);
    const std::string wav = ConstantWav(100, 1000);
    const std::string slowOgg = hoe_test::EncodeOggVorbis(hoe_test::SineFrames(400, 1, 999, 20.0, 0.5f), 1, 999);
    // Writing a file below it makes assets/folder.ogg a directory, which must be answered like a
    // missing file.
    m_dir.Write("assets/folder.ogg/x", "");
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no such file
        FMOD_RESULT expected;
    };
    // In the last row, 660000 samples at 1000 Hz are 660 seconds, which would take about 29
    // million frames at the mix rate.
    const Case cases[] = {
        {"assets/missing.ogg", std::nullopt, FMOD_ERR_FILE_NOTFOUND},
        {"assets/folder.ogg", std::nullopt, FMOD_ERR_FILE_NOTFOUND},
        {"", std::nullopt, FMOD_ERR_FILE_NOTFOUND},
        {"assets/empty.ogg", std::string(), FMOD_ERR_FORMAT},
        {"assets/text.ogg", std::string("not a sound at all"), FMOD_ERR_FORMAT},
        {"assets/cut.ogg", ogg.substr(0, 60), FMOD_ERR_FORMAT},
        {"assets/cut.wav", wav.substr(0, 30), FMOD_ERR_FORMAT},
        // Below 1 kHz a file is refused however short it is.
        {"assets/slow.wav", WavFile(1, 999, 8, std::string(100, '\x80')), FMOD_ERR_FORMAT},
        {"assets/slow.ogg", slowOgg, FMOD_ERR_FORMAT},
        // Eleven minutes at the mix rate, refused before it is converted.
        {"assets/long.wav", WavFile(1, 1000, 8, std::string(660000, '\x80')), FMOD_ERR_MEMORY},
    };
    PG50::pfDebugSetQuiet(true);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.bytes) m_dir.Write(c.name, *c.bytes);
        for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
            // A non-null pointer that is never followed: it shows that a failed createSound writes
            // null rather than leaving the caller's variable alone.
            FMOD::Sound* sound = reinterpret_cast<FMOD::Sound*>(this);
            EXPECT_EQ(m_system->createSound(c.name, mode, nullptr, &sound), c.expected);
            EXPECT_EQ(sound, nullptr);
        }
    }
    // A file put in the place of one already made is looked at again when
    // played: below 1 kHz it plays neither held in memory nor streamed.
    const struct {
        FMOD_MODE mode;
        FMOD_RESULT expected;
    } replaced[] = {{FMOD_DEFAULT, FMOD_ERR_FORMAT}, {FMOD_CREATESTREAM, FMOD_ERR_FILE_BAD}};
    // The sound is made from a good file, which is then overwritten by one at 999 Hz. The error
    // depends on how the sound is held, but in both cases the channel returned can be asked and is
    // not playing.
    for (const auto& r : replaced) {
        SCOPED_TRACE(r.mode);
        FMOD::Sound* sound = Create("assets/replaced.ogg", ogg, r.mode);
        ASSERT_NE(sound, nullptr);
        m_dir.Write("assets/replaced.ogg", slowOgg);
        FMOD::Channel* channel = nullptr;
        EXPECT_EQ(m_system->playSound(sound, nullptr, false, &channel), r.expected);
        EXPECT_FALSE(Playing(channel));
        sound->release();
    }
    PG50::pfDebugSetQuiet(false);

    // Playing no sound gives a channel that never plays, safe to call.
    FMOD::Channel* channel = nullptr;
    EXPECT_EQ(m_system->playSound(nullptr, nullptr, true, &channel), FMOD_ERR_INVALID_PARAM);
    ASSERT_NE(channel, nullptr);
    EXPECT_FALSE(Playing(channel));
    EXPECT_EQ(channel->setPaused(false), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel->setVolume(1.0f), FMOD_ERR_INVALID_HANDLE);
    EXPECT_EQ(channel->stop(), FMOD_ERR_INVALID_HANDLE);

    FMOD::System* fresh = nullptr;
    FMOD_System_Create(&fresh);
    FMOD::Sound* sound = nullptr;
    // The file named here is itself malformed, yet the answer is that the system is not
    // initialized: that check comes before the file's content matters.
    EXPECT_EQ(fresh->createSound("assets/cut.wav", FMOD_DEFAULT, nullptr, &sound), FMOD_ERR_UNINITIALIZED);
    EXPECT_EQ(fresh->update(), FMOD_ERR_UNINITIALIZED);
    fresh->release();
}

TEST_F(SoundLibraryTest, DamagedOggDataPlaysToAnEnd) {
    std::string ogg = hoe_test::EncodeOggVorbis(hoe_test::SineFrames(22050, 2, kRate, 440.0, 0.5f), 2, kRate);
    // Alters every seventh byte of the middle third and leaves the start and the end alone. XOR
    // with a non-zero value changes each byte it touches.
    for (size_t i = ogg.size() / 3; i < ogg.size() * 2 / 3; i += 7) ogg[i] = char(ogg[i] ^ 0x5A);
    PG50::pfDebugSetQuiet(true);
    for (FMOD_MODE mode : {FMOD_DEFAULT, FMOD_CREATESTREAM}) {
        m_dir.Write("assets/damaged.ogg", ogg);
        FMOD::Sound* sound = nullptr;
        // Refusing the damaged file is an acceptable answer; only a sound that does open has to
        // play to an end.
        if (m_system->createSound("assets/damaged.ogg", mode, nullptr, &sound) != FMOD_OK) continue;
        FMOD::Channel* channel = Play(sound);
        // Damaged data may shorten the sound, but 4096 frames past the original length the play
        // must be over, and no sample may be infinite or NaN.
        const std::vector<float> mix = Mix(22050 + 4096);
        m_system->update();
        EXPECT_FALSE(Playing(channel));
        for (float v : mix) ASSERT_TRUE(std::isfinite(v));
        sound->release();
    }
    PG50::pfDebugSetQuiet(false);
}

TEST_F(SoundLibraryTest, NamesResolveLikeEveryPlatformFile) {
    m_dir.Write("assets/Sfx/Door.wav", ConstantWav(10, 100));
    FMOD::Sound* sound = nullptr;
    // The name differs from the file written in its separators, its leading ".\" and the case of
    // both the folder and the file, and must still find it.
    EXPECT_EQ(m_system->createSound(".\\assets\\sfx\\DOOR.wav", FMOD_DEFAULT, nullptr, &sound), FMOD_OK);
    ASSERT_NE(sound, nullptr);
    sound->release();
}

}  // namespace
