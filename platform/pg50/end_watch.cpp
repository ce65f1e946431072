// The run's end, made sure of from a thread of its own (end_watch.h).
#include "pg50/end_watch.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <iterator>

#include "desktop/desktop.h"
#include "pg50/prefs_db.h"

namespace PG50::detail {

namespace {

constexpr int64_t kSecond = 1000000000;

// What the signal handler, the game's thread and the watch's thread share:
// atomics only, as a signal handler may touch them.
std::atomic<bool> g_armed{false};
std::atomic<bool> g_signalled{false};
std::atomic<int64_t> g_dueAt{0};        // when the end became due; 0: it is not
std::atomic<int64_t> g_lastFrame{0};    // the game thread's last frame start
std::atomic<int64_t> g_shutDownAt{0};   // the shut-down callback's start; 0: not yet
std::atomic<int> g_code{1};             // the code of a forced end
std::atomic<unsigned> g_runs{0};        // counts starts and stops, for the thread
std::atomic<int> g_nextConnection{-1};  // the next run's socket, for the thread to take
std::atomic<int> g_wake{-1};            // an eventfd that wakes the thread
pid_t g_threadOwner = 0;                // the process whose thread it is (a forked copy has none)

int64_t Now() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t(t.tv_sec) * kSecond + t.tv_nsec;
}

// Safe in a signal handler.
void Wake() {
    const int wake = g_wake.load();
    if (wake < 0) return;
    const uint64_t one = 1;
    const ssize_t written = write(wake, &one, sizeof one);
    (void)written;
}

void MarkDue() {
    int64_t none = 0;
    g_dueAt.compare_exchange_strong(none, Now());
    Wake();
}

// --- The end signals ---

constexpr int kEndSignals[] = {SIGTERM, SIGINT};
struct sigaction g_before[std::size(kEndSignals)];
bool g_installed[std::size(kEndSignals)] = {};

void OnEndSignal(int signal, siginfo_t* info, void* context);

struct sigaction OurHandler() {
    struct sigaction handler {};
    handler.sa_sigaction = OnEndSignal;
    handler.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&handler.sa_mask);
    return handler;
}

void OnEndSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    g_signalled.store(true);
    MarkDue();
    size_t i = 0;
    while (i + 1 < std::size(kEndSignals) && kEndSignals[i] != signal) ++i;
    // Only a handler was chained to, never the default or ignore.
    const struct sigaction& before = g_before[i];
    if (before.sa_flags & SA_SIGINFO)
        before.sa_sigaction(signal, info, context);
    else
        before.sa_handler(signal);
    // SDL's handler sets itself again (signal()): ours stays first.
    const struct sigaction ours = OurHandler();
    sigaction(signal, &ours, nullptr);
    errno = savedErrno;
}

// --- The thread ---

// When the run ends at the latest; 0 while no end is due.
int64_t Deadline() {
    if (!g_armed.load()) return 0;
    const int64_t due = g_dueAt.load();
    if (due == 0) return 0;
    if (const int64_t shutDown = g_shutDownAt.load()) return std::max(due, shutDown) + kEndShutDownSeconds * kSecond;
    return std::max(due, g_lastFrame.load()) + kEndReachSeconds * kSecond;
}

void* Watch(void*) {
    // Not a count the runs can have: the first wake takes the run in hand.
    unsigned seen = ~g_runs.load();
    int connection = -1;
    for (;;) {
        // The socket is polled for its hang-up alone: what the server sends
        // is Xlib's to read.
        pollfd fds[2] = {{g_wake.load(), POLLIN, 0}, {connection, POLLRDHUP, 0}};
        int timeout = -1;
        if (const int64_t deadline = Deadline())
            timeout = int(std::clamp<int64_t>((deadline - Now() + 999999) / 1000000, 0, 60000));
        if (poll(fds, connection >= 0 ? 2 : 1, timeout) < 0 && errno != EINTR) return nullptr;
        if (fds[0].revents & POLLIN) {
            uint64_t count = 0;
            const ssize_t got = read(fds[0].fd, &count, sizeof count);
            (void)got;
        }
        if (const unsigned runs = g_runs.load(); runs != seen) {
            seen = runs;
            if (connection >= 0) close(connection);
            connection = g_nextConnection.exchange(-1);
        } else if (connection >= 0 && (fds[1].revents & (POLLHUP | POLLRDHUP | POLLERR | POLLNVAL))) {
            close(connection);
            connection = -1;
            desktop::MarkDisplayLost();
            MarkDue();
        }
        const int64_t deadline = Deadline();
        if (deadline != 0 && Now() >= deadline)
            EndProcessNow(g_code.load(), g_signalled.load() ? "the game did not end in time after the signal to end"
                                                            : "the game did not end in time after the display went");
    }
}

// The thread and its wake-up, once per process (a forked copy starts its own).
bool StartThread() {
    if (g_threadOwner == getpid()) return true;
    const int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wake < 0) return false;
    g_wake.store(wake);
    // Signals go to the game's thread, as before.
    sigset_t all, before;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &before);
    pthread_t thread;
    const bool started = pthread_create(&thread, nullptr, Watch, nullptr) == 0;
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (!started) {
        g_wake.store(-1);
        close(wake);
        return false;
    }
    pthread_detach(thread);
    g_threadOwner = getpid();
    return true;
}

}  // namespace

void StartEndWatch(int displayConnection) {
    g_armed.store(false);
    g_signalled.store(false);
    g_dueAt.store(0);
    g_shutDownAt.store(0);
    g_code.store(1);
    g_lastFrame.store(Now());
    if (!StartThread()) return;
    int connection = displayConnection >= 0 ? fcntl(displayConnection, F_DUPFD_CLOEXEC, 0) : -1;
    if (const int old = g_nextConnection.exchange(connection); old >= 0) close(old);
    ++g_runs;
    const struct sigaction ours = OurHandler();
    for (size_t i = 0; i < std::size(kEndSignals); ++i) {
        struct sigaction before {};
        g_installed[i] = false;
        if (sigaction(kEndSignals[i], nullptr, &before) != 0) continue;
        // The default ends the process at once, and an ignored signal ends
        // nothing: only a handler leaves the end to the game.
        if (!(before.sa_flags & SA_SIGINFO) && (before.sa_handler == SIG_DFL || before.sa_handler == SIG_IGN)) continue;
        g_before[i] = before;
        g_installed[i] = sigaction(kEndSignals[i], &ours, nullptr) == 0;
    }
    g_armed.store(true);
    Wake();
}

void StopEndWatch() {
    g_armed.store(false);
    sigset_t ends, before;
    sigemptyset(&ends);
    for (const int signal : kEndSignals) sigaddset(&ends, signal);
    pthread_sigmask(SIG_BLOCK, &ends, &before);
    for (size_t i = 0; i < std::size(kEndSignals); ++i) {
        if (g_installed[i]) sigaction(kEndSignals[i], &g_before[i], nullptr);
        g_installed[i] = false;
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (g_threadOwner != getpid()) return;
    if (const int old = g_nextConnection.exchange(-1); old >= 0) close(old);
    ++g_runs;
    Wake();
}

void NoteEndDue() {
    MarkDue();
}

void NoteFrame() {
    g_lastFrame.store(Now(), std::memory_order_relaxed);
}

void NoteShutDown(int code) {
    g_code.store(code);
    g_shutDownAt.store(Now());
    Wake();
}

bool IsEndSignalled() {
    return g_signalled.load();
}

void EndProcessNow(int code, const char* why) {
    // Straight to the descriptor: stdio's lock may be held by a thread that
    // is never coming back.
    char line[256];
    const int length = std::snprintf(line, sizeof line, "FrameworkRun: %s; the process ends\n", why);
    if (length > 0) {
        const ssize_t written = write(STDERR_FILENO, line, std::min(size_t(length), sizeof line - 1));
        (void)written;
    }
    TPrefsDB::FinishBackgroundSaves(kEndSavesSeconds * 1000);
    _exit(code);
}

}  // namespace PG50::detail
