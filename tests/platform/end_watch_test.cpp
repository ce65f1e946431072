// The run's end watch: a process whose game thread never comes back after the
// end became due (a signal to end, the X server's socket hung up) is ended
// from the watch's thread within seconds, with the code of a run that did not
// reach its shut-down. Each case runs in a forked copy whose main thread then
// waits for good, as it did inside Xlib on a broken connection.
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <ostream>
#include <string>

#include "desktop/desktop.h"
#include "pg50/end_watch.h"
#include "support/process.h"

namespace {

using Clock = std::chrono::steady_clock;

std::atomic<int> g_chained{0};

void CountSignal(int) {
    ++g_chained;
}

[[noreturn]] void HoldForGood() {
    for (;;) pause();
}

struct stHeldEnd {
    const char* name;
    bool signal;  // else the connection's hang-up
};

void PrintTo(const stHeldEnd& c, std::ostream* out) {
    *out << c.name;
}

class EndWatch : public testing::TestWithParam<stHeldEnd> {};

TEST_P(EndWatch, EndsAProcessWhoseGameThreadNeverComesBack) {
    const stHeldEnd c = GetParam();
    const auto start = Clock::now();
    const hoe_test::stChildReport report = hoe_test::ReportFromChild([&c]() -> std::string {
        // Stands for SDL's handler, which the watch's comes before.
        signal(SIGTERM, CountSignal);
        int ends[2];
        if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) return "no socket pair";
        PG50::detail::StartEndWatch(ends[0]);
        if (c.signal) {
            raise(SIGTERM);
            if (g_chained.load() != 1) return "the handler before the watch's was not called";
            if (!PG50::detail::IsEndSignalled()) return "the signal is not noted";
        } else {
            // The server ends: its end of the socket closes.
            close(ends[1]);
            for (const auto end = Clock::now() + std::chrono::seconds(5);
                 !PG50::desktop::IsDisplayLost() && Clock::now() < end;)
                poll(nullptr, 0, 10);
            if (!PG50::desktop::IsDisplayLost()) return "the hang-up does not mark the display lost";
        }
        HoldForGood();
    });
    // A copy still there after 30 s is killed (exit 128 + 9).
    EXPECT_FALSE(report.reported) << report.text;
    EXPECT_EQ(report.exit, 1);
    EXPECT_GE(Clock::now() - start, std::chrono::seconds(PG50::detail::kEndReachSeconds))
        << "the game's thread had no time";
}

INSTANTIATE_TEST_SUITE_P(Causes, EndWatch,
                         testing::Values(stHeldEnd{"Signal", true}, stHeldEnd{"DisplayHangUp", false}),
                         [](const testing::TestParamInfo<stHeldEnd>& info) { return std::string(info.param.name); });

// The watch stops with the run: the end signals' handlers from before are
// back.
TEST(EndWatchStopped, LeavesTheRunAndItsSignalsAsTheyWere) {
    const hoe_test::stChildReport report = hoe_test::ReportFromChild([]() -> std::string {
        signal(SIGTERM, CountSignal);
        PG50::detail::StartEndWatch(-1);
        raise(SIGTERM);
        PG50::detail::NoteShutDown(0);
        PG50::detail::StopEndWatch();
        struct sigaction now {};
        sigaction(SIGTERM, nullptr, &now);
        if (now.sa_handler != CountSignal) return "the handler before is not back";
        raise(SIGTERM);
        if (g_chained.load() != 2) return "the signal did not reach the handler before";
        return "lived";
    });
    EXPECT_EQ(report.text, "lived");
    EXPECT_EQ(report.exit, 0);
}

}  // namespace
