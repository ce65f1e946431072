// The walkthrough benchmark's figures, from a stand-in engine that prints a
// known run and a stand-in stall probe: what the script takes from each frame.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "support/test_util.h"

namespace {

// "Frame <n> <whole> us <kB> kB <work> us work, started <start> us, processors <a> <b> cpu <cpu> us"
std::string FrameLine(int n, long long start, int processor, int cpuUs) {
    char line[200];
    std::snprintf(line, sizeof(line),
                  "Frame %d 16000 us 50000 kB 500 us work, started %lld us, processors %d %d cpu %d us\n", n, start,
                  processor, processor, cpuUs);
    return line;
}

std::string RunScript(const std::string& command) {
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof(buffer), pipe)) > 0) out.append(buffer, n);
        pclose(pipe);
    }
    return out;
}

void WriteScript(const std::string& path, const std::string& text) {
    hoe_test::WriteFile(path, text);
    chmod(path.c_str(), 0755);
}

}  // namespace

// Ten frames of 16 ms, but the sixth lasts 66 ms: processor 3, where it ran,
// stood still for 50 ms inside it, and processor 7 for as long. Only the stall
// of its own processor comes off it. The eighth frame's CPU time is ten times
// the others'.
TEST(WalkthroughFigures, APacedFrameLosesTheStallOfItsOwnProcessorAndItsCpuTimeIsChecked) {
    const std::string dir = hoe_test::MakeTempDir("walkthrough_figures");
    std::string run = "Location main_menu entered\n";
    long long start = 1000000;
    long long sixth = 0;
    for (int n = 0; n < 10; ++n) {
        if (n == 2) run += "Game state play entered\nLocation hall entered\n";
        if (n == 9) run += "Game state credits entered\n";
        if (n == 5) sixth = start;
        run += FrameLine(n, start, n == 5 ? 3 : 1, n == 7 ? 1000 : 100);
        start += n == 5 ? 66000 : 16000;
    }
    hoe_test::WriteFile(dir + "/run.txt", run);
    mkfifo((dir + "/probed").c_str(), 0600);
    // The paced run starts once the probe has written its lines.
    WriteScript(dir + "/engine", "#!/bin/sh\nif [ \"$PG50_PACED\" = 1 ]; then read go < '" + dir +
                                     "/probed'; fi\ncat '" + dir + "/run.txt'\n");
    WriteScript(dir + "/probe", "#!/bin/sh\necho 'probe fifo 8'\necho 'stall 3 " + std::to_string(sixth + 5000) +
                                    " 50000'\necho 'stall 7 " + std::to_string(sixth + 5000) +
                                    " 50000'\necho go > '" + dir + "/probed'\n");
    std::filesystem::create_directories(dir + "/demo");

    const std::string out = RunScript("bash '" HOE_SOURCE_DIR "/bench/walkthrough_run.sh' '" + dir + "/engine' '" +
                                      dir + "/demo' 100 '" + dir + "/probe' 2>&1");

    EXPECT_NE(out.find("paced, frame time: median 16.00 ms, 99th percentile 66.00 ms, worst 66.00 ms"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("paced frames they took time from: 1"), std::string::npos) << out;
    EXPECT_NE(out.find("paced, frame time less its processors' stalls: median 16.00 ms, 99th percentile 16.00 ms, "
                       "worst 16.00 ms"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("paced, frames over 3 x the median CPU outside the swaps: 1 (goal 0)"), std::string::npos)
        << out;
    std::filesystem::remove_all(dir);
}
