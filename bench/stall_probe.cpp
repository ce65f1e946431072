// A witness for stalls of the whole machine. A virtual machine's host can stop
// every one of its processors for tens of milliseconds; whatever runs then is
// charged for the pause, so a frame that drew a sprite can last 80 ms. This
// program does nothing but sleep 2 ms at a time at the highest real-time
// priority it may take, so no ordinary process (the engine's threads included)
// can keep it waiting: when it wakes more than 10 ms late, the machine stood
// still. bench/walkthrough_run.sh runs it beside the paced walkthrough and sets
// aside the frames a stall fell into.
// Output, one line each: "probe <fifo|normal>" first, then "stall <start us>
// <length us>" on the steady clock (the frame report's clock).
// Usage: stall_probe <seconds>  (it also stops on SIGTERM or SIGINT)
#include <sched.h>
#include <csignal>
#include <time.h>

#include <cstdio>
#include <cstdlib>

namespace {

volatile sig_atomic_t g_stop = 0;

void Stop(int) {
    g_stop = 1;
}

long long NowUs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return t.tv_sec * 1000000LL + t.tv_nsec / 1000;
}

}  // namespace

int main(int argc, char** argv) {
    const long long seconds = argc > 1 ? std::atoll(argv[1]) : 0;
    if (seconds <= 0) {
        std::fprintf(stderr, "usage: stall_probe <seconds>\n");
        return 2;
    }
    std::signal(SIGTERM, Stop);
    std::signal(SIGINT, Stop);
    sched_param priority{};
    priority.sched_priority = sched_get_priority_max(SCHED_FIFO);
    const bool fifo = sched_setscheduler(0, SCHED_FIFO, &priority) == 0;
    std::printf("probe %s\n", fifo ? "fifo" : "normal");
    std::fflush(stdout);
    constexpr long long kSleepUs = 2000;
    constexpr long long kStallUs = 10000;
    const long long end = NowUs() + seconds * 1000000LL;
    while (!g_stop && NowUs() < end) {
        const long long before = NowUs();
        const timespec sleep{0, kSleepUs * 1000};
        nanosleep(&sleep, nullptr);
        const long long late = NowUs() - before - kSleepUs;
        if (late > kStallUs) {
            std::printf("stall %lld %lld\n", before + kSleepUs, late);
            std::fflush(stdout);
        }
    }
    return 0;
}
