// The demo's mix as a player hears it, without a sound server: the engine on
// SDL's disk audio driver, which writes the mixed samples to a file at the
// pace a sound card takes them.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "support/process.h"
#include "support/test_util.h"

namespace {

// What the engine opens the device with: 32-bit float stereo at 44.1 kHz.
constexpr size_t kFrameBytes = 2 * sizeof(float);
constexpr size_t kRate = 44100;

// The loudest tenth of a second from the frame on, over that many frames, as
// a root mean square; -1 where the file is shorter.
double LoudestTenth(const std::string& path, size_t firstFrame, size_t frames) {
    std::ifstream file(path, std::ios::binary);
    file.seekg(std::streamoff(firstFrame * kFrameBytes));
    std::vector<float> samples(frames * 2);
    if (!file.read(reinterpret_cast<char*>(samples.data()), std::streamsize(samples.size() * sizeof(float))))
        return -1.0;
    const size_t tenth = kRate / 10 * 2;
    double loudest = 0.0;
    for (size_t at = 0; at + tenth <= samples.size(); at += tenth) {
        double sum = 0.0;
        for (size_t i = at; i < at + tenth; ++i) sum += double(samples[i]) * double(samples[i]);
        loudest = std::max(loudest, std::sqrt(sum / double(tenth)));
    }
    return loudest;
}

size_t FramesIn(const std::string& path) {
    std::error_code ec;
    const auto bytes = std::filesystem::file_size(path, ec);
    return ec ? 0 : size_t(bytes) / kFrameBytes;
}

// The demo's music plays from the loading's end on (its tracks follow each
// other with a short quiet between them): in the mix, the menu's first second
// is not silent, and within its first two seconds the music is clearly there.
// The run is paced, so the game never runs ahead of the device; a click
// skips the splash, and the frame limit ends the run some 2.5 s into the menu.
TEST(SoundRun, TheMenuMusicIsInTheMixFromTheMenusFirstSecond) {
    const std::string work = hoe_test::MakeTempDir("hoe-sound-");
    const std::string mix = work + "/mix.raw";
    int fds[2];
    ASSERT_EQ(pipe2(fds, O_CLOEXEC), 0);
    hoe_test::stSpawn spawn;
    spawn.args = {HOE_ENGINE_BINARY};
    spawn.environment = hoe_test::EnvironmentWith({{"SDL_AUDIODRIVER", "disk"},
                                                   {"SDL_DISKAUDIOFILE", mix},
                                                   {"PG50_NOSOUND", ""},
                                                   {"PG50_FIXED_STEP_MS", "16"},
                                                   {"PG50_PACED", "1"},
                                                   {"PG50_FRAME_LIMIT", "250"},
                                                   {"PG50_INPUT", "24 move 500 400; 25 down 500 400; 26 up 500 400"}});
    spawn.folder = HOE_SOURCE_DIR "/demo";
    spawn.output = fds[1];
    std::string output;
    const pid_t pid = hoe_test::Spawn(spawn, &output);
    close(fds[1]);
    ASSERT_GT(pid, 0) << output;

    // Where the mix stands when the menu comes.
    const auto patience = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    const bool shown = hoe_test::ReadUntil(
        fds[0], output, [&] { return output.find("Game state main_menu entered") != std::string::npos; }, patience);
    const size_t atMenu = FramesIn(mix);
    hoe_test::ReadUntil(fds[0], output, [] { return false; }, patience);
    close(fds[0]);
    EXPECT_EQ(hoe_test::WaitExit(pid), 0) << output;
    ASSERT_TRUE(shown) << output;
    EXPECT_EQ(output.find("no sound device"), std::string::npos) << output;
    EXPECT_EQ(output.find("Sanitizer"), std::string::npos) << output;

    // The device ran from the start, through the splash and the loading.
    ASSERT_GT(atMenu, kRate / 2) << output;
    ASSERT_GE(FramesIn(mix), atMenu + 2 * kRate) << output;
    EXPECT_GT(LoudestTenth(mix, atMenu, kRate), 0.001);
    EXPECT_GT(LoudestTenth(mix, atMenu, 2 * kRate), 0.015);

    std::error_code ec;
    std::filesystem::remove_all(work, ec);
}

}  // namespace
