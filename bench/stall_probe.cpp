// A witness for the time the machine takes from each processor. A virtual
// machine's host stops its processors for tens of milliseconds now and then,
// all of them at once or one alone; whatever runs there is charged for the
// pause, so a frame that drew a sprite can last 80 ms. This program keeps one
// thread on each processor it may use, pinned there; each does nothing but
// sleep 2 ms at a time at the highest real-time priority it may take, so no
// ordinary thread (the engine's included) can keep it waiting: when it wakes
// more than 10 ms late, its processor stood still. bench/walkthrough_run.sh
// runs it beside a paced run and takes from each frame the stalls of the
// processors the frame ran on.
// Output, one line each: "probe <fifo|normal> <processors>" first, then
// "stall <processor> <start us> <length us>" on the steady clock (the frame
// report's clock).
// Usage: stall_probe <seconds>  (it also stops on SIGTERM or SIGINT)
#include <pthread.h>
#include <sched.h>
#include <time.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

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

bool TakeRealTime() {
    sched_param priority{};
    priority.sched_priority = sched_get_priority_max(SCHED_FIFO);
    return pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority) == 0;
}

void Watch(int processor, long long end) {
    cpu_set_t only;
    CPU_ZERO(&only);
    CPU_SET(processor, &only);
    pthread_setaffinity_np(pthread_self(), sizeof only, &only);
    TakeRealTime();
    constexpr long long kSleepUs = 2000;
    constexpr long long kStallUs = 10000;
    while (!g_stop && NowUs() < end) {
        const long long before = NowUs();
        const timespec sleep{0, kSleepUs * 1000};
        nanosleep(&sleep, nullptr);
        const long long late = NowUs() - before - kSleepUs;
        // one write per line: the threads' lines never mix
        if (late > kStallUs) std::printf("stall %d %lld %lld\n", processor, before + kSleepUs, late);
    }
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
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (sched_getaffinity(0, sizeof allowed, &allowed) != 0) return 1;
    const bool fifo = TakeRealTime();
    std::printf("probe %s %d\n", fifo ? "fifo" : "normal", CPU_COUNT(&allowed));
    const long long end = NowUs() + seconds * 1000000LL;
    std::vector<std::thread> watchers;
    for (int processor = 0; processor < CPU_SETSIZE; ++processor)
        if (CPU_ISSET(processor, &allowed)) watchers.emplace_back(Watch, processor, end);
    for (std::thread& watcher : watchers) watcher.join();
    return 0;
}
