// The floor under the walkthrough's paced frames: a loop that paces itself as
// the engine's run loop does without a display (a frame lasts at least 16 ms,
// counted in whole milliseconds, the rest slept) and does a fixed millisecond
// of arithmetic a frame, about what a frame of play costs the main thread.
// Given a working set, it also holds that much memory and touches a fixed
// number of its pages, picked at random, in each frame, as a frame of play
// touches its objects, textures and screen. Whatever its frames show beyond
// 16 ms is the machine's, so bench/walkthrough_run.sh reports its figures
// beside the engine's.
// Output: one line a frame in the engine's frame report form ("Frame <n>
// <us> us 0 kB <work us> us work, started <steady us> us, processors <at the
// start> <at the end of the work>").
// Usage: pace_floor <frames> [working set kB] [pages touched a frame]
#include <sched.h>
#include <time.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

namespace {

long long NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

volatile double g_sink = 0.0;

}  // namespace

int main(int argc, char** argv) {
    const long frames = argc > 1 ? std::atol(argv[1]) : 0;
    if (frames <= 0) {
        std::fprintf(stderr, "usage: pace_floor <frames> [working set kB] [pages touched a frame]\n");
        return 2;
    }
    constexpr size_t kPage = 4096;
    const size_t pages = argc > 2 ? size_t(std::atol(argv[2])) * 1024 / kPage : 0;
    const long touches = pages && argc > 3 ? std::atol(argv[3]) : 0;
    std::vector<unsigned char> held(pages * kPage, 1);  // written through: all resident
    std::minstd_rand pick(1);
    constexpr long long kWorkUs = 1000;
    constexpr long long kMinFrameMs = 16;
    for (long frame = 0; frame < frames; ++frame) {
        const long long start = NowUs();
        const int startProcessor = sched_getcpu();
        double x = 1.0;
        while (NowUs() - start < kWorkUs)
            for (int i = 0; i < 1000; ++i) x = x * 1.0000001 + 0.5;
        for (long t = 0; t < touches; ++t) ++held[size_t(pick() % pages) * kPage];
        g_sink = x;
        const long long work = NowUs() - start;
        std::printf("Frame %ld %lld us 0 kB %lld us work, started %lld us, processors %d %d\n", frame, work, work,
                    start, startProcessor, sched_getcpu());
        const long long spentMs = work / 1000;
        if (spentMs < kMinFrameMs) {
            const timespec rest{0, long((kMinFrameMs - spentMs) * 1000000)};
            nanosleep(&rest, nullptr);
        }
    }
    return 0;
}
