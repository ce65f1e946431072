// The sound mixer: 32 voices of 44.1 kHz stereo, from memory and streamed.
// cpu_per_audio_s is the CPU time that one second of audio costs, which is
// the share of one core that playing takes.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "fmod/fmod.h"
#include "fmod/fmod_testing.h"
#include "scratch_folder.h"
#include "support/vorbis_writer.h"

namespace {

// Each benchmark writes a sound file, opens it through a MixerFixture that starts 32 looping
// voices, and hands the fixture to RunMix, which pulls blocks from the mixer by hand and times
// only that loop. With the no-sound output, no audio device sets the speed. File writing and voice
// setup come before the timed loop.
constexpr int kRate = 44100;
constexpr int kVoices = 32;
constexpr unsigned kBlock = 1024;  // frames per device callback

// Stereo 16-bit noise, one second.
std::string NoiseWav() {
    const uint32_t frames = kRate;
    const uint32_t bytes = frames * 4;
    std::string wav = "RIFF";
    // Appending a list of chars, not a C string, keeps the zero bytes and fixes little-endian
    // order on any host.
    auto u32 = [&](uint32_t v) { wav.append({char(v), char(v >> 8), char(v >> 16), char(v >> 24)}); };
    auto u16 = [&](uint16_t v) { wav.append({char(v), char(v >> 8)}); };
    // The RIFF size leaves out its own 8 bytes: 4 for WAVE, 24 for the format chunk, 8 for the
    // data chunk's header, then the 176,400 bytes of samples, 176,436 in all.
    u32(36 + bytes);
    wav += "WAVEfmt ";
    u32(16);
    u16(1);
    u16(2);
    u32(kRate);
    u32(kRate * 4);
    u16(4);
    u16(16);
    wav += "data";
    u32(bytes);
    uint32_t seed = 12345;
    for (uint32_t i = 0; i < frames * 2; ++i) {
        seed = seed * 1664525u + 1013904223u;
        // The upper half is taken because the low bits of such a generator repeat after short
        // cycles.
        u16(uint16_t(seed >> 16));
    }
    return wav;
}

class MixerFixture {
public:
    MixerFixture(const std::string& bytes, const char* fileName, FMOD_MODE mode) {
        m_dir = bench::ScratchFolder("mixer-" + std::to_string(getpid()));
        std::filesystem::create_directories(m_dir);
        const std::string path = (m_dir / fileName).string();
        std::ofstream(path, std::ios::binary) << bytes;
        FMOD_System_Create(&m_system);
        m_system->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
        m_system->init(kVoices, FMOD_INIT_NORMAL, nullptr);
        m_system->createSound(path.c_str(), mode | FMOD_LOOP_NORMAL, nullptr, &m_sound);
        for (int i = 0; i < kVoices; ++i) {
            FMOD::Channel* channel = nullptr;
            m_system->playSound(m_sound, nullptr, false, &channel);
            // The voices start together and add up in phase, so the sum peaks near 32 x 0.03 =
            // 0.96, under full scale.
            channel->setVolume(0.03f);
        }
    }
    ~MixerFixture() {
        // The system goes before the folder, since a streamed sound reads from its file while it
        // plays. The error_code form of remove_all reports a failed removal without throwing from
        // the destructor.
        m_system->release();
        std::error_code ec;
        std::filesystem::remove_all(m_dir, ec);
    }
    bool Ready() const { return m_sound != nullptr; }
    FMOD::System* System() { return m_system; }

private:
    std::filesystem::path m_dir;
    FMOD::System* m_system = nullptr;
    FMOD::Sound* m_sound = nullptr;
};

void RunMix(benchmark::State& state, MixerFixture& fixture) {
    if (!fixture.Ready()) {
        state.SkipWithError("the sound did not open");
        return;
    }
    std::vector<float> out(kBlock * 2);
    for (auto _ : state) {
        FMOD::Testing::MixFrames(fixture.System(), kBlock, out.data());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kBlock);
    // The flags yield CPU time / (iterations x 1024 / 44100). A block holds about 23.2 ms of
    // audio, so one that costs 0.232 ms reports 0.01, one percent of a core.
    state.counters["cpu_per_audio_s"] = benchmark::Counter(
        double(kBlock) / kRate, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_Mix32VoicesInMemory(benchmark::State& state) {
    MixerFixture fixture(NoiseWav(), "noise.wav", FMOD_CREATESAMPLE);
    RunMix(state, fixture);
}
BENCHMARK(BM_Mix32VoicesInMemory);

void BM_Mix32VoicesStreamedOgg(benchmark::State& state) {
    // Five seconds of a chord, so that the decoder has real work to do.
    const size_t frames = size_t(kRate) * 5;
    std::vector<float> samples = hoe_test::SineFrames(frames, 2, kRate, 220.0, 0.3f);
    const std::vector<float> upper = hoe_test::SineFrames(frames, 2, kRate, 277.2, 0.3f);
    // Two tones of 0.3 peak at 0.6 at most, so the chord doesn't clip before it is encoded.
    for (size_t i = 0; i < samples.size(); ++i) samples[i] += upper[i];
    MixerFixture fixture(hoe_test::EncodeOggVorbis(samples, 2, kRate, 0.5f), "chord.ogg", FMOD_CREATESTREAM);
    RunMix(state, fixture);
}
BENCHMARK(BM_Mix32VoicesStreamedOgg);

}  // namespace
