// The X server's connection, watched for its end (desktop.h).
//
// When the connection breaks (the server ends at logout, or is killed), Xlib
// calls its I/O error handler and then the display's exit handler, whose
// default ends the process with exit(1) on whatever thread made the call:
// mid-frame, often the renderer's thread while the game runs on the main one,
// so the game is neither shut down nor saved and static objects are torn
// down under a frame still running. The exit handler set here only notes the
// loss and returns: Xlib keeps the connection marked broken (each later call
// on it fails at once) and the run loop ends the run after the frame,
// through the game's own shut-down. A connection that breaks after the
// shut-down, in the window's clean-up, ends the process there (SDL waits for
// the window's unmap with a call that turns for ever on a broken connection).
//
// The I/O error handler is the whole process's, the exit handler each
// connection's own: any other connection (SDL's box opens one of its own)
// ends the process at once, after the saves on their way, and a forked copy
// (the one showing SDL's box) ends at once with _exit, never through the
// game's exit handlers. Where Xlib holds the game's thread for good after the
// loss, the run's end watch ends the process (pg50/end_watch.h).
//
// Before the window is watched (SDL opens its display, the GL library loads,
// the window is made) there is no run to end: a broken connection then ends
// the process at once, saying the display is gone. X errors are told and
// passed over: Xlib's default, last in SDL's own handler, printed them and
// called exit() on whichever thread met one, and a server that is going (a
// logout) destroys the game's window before it closes the connection, so the
// device thread's swap met an error of a window that was gone.
#include <SDL.h>
#include <SDL_syswm.h>

#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "desktop/desktop.h"
#include "desktop/xcb_calls.h"
#include "pg50/debug.h"
#include "pg50/end_watch.h"

namespace PG50::desktop {

namespace {

// Set on whichever thread met the broken connection; read by the run loop.
std::atomic<bool> g_displayLost{false};

// Once the game is shut down, a broken connection ends the process there:
// the code to end with, and what to finish first.
std::atomic<bool> g_endOnLoss{false};
std::atomic<int> g_endCode{0};
std::atomic<void (*)()> g_beforeEnd{nullptr};

// The game's process and the window's connection; a process of another id
// is a forked copy of the game.
std::atomic<pid_t> g_game{0};
std::atomic<int> g_connection{-1};

#if defined(SDL_VIDEO_DRIVER_X11)
std::atomic<Display*> g_display{nullptr};

void NoteDisplayLost(Display*, void*) {
    MarkDisplayLost();
    if (!g_endOnLoss.load()) return;
    if (void (*before)() = g_beforeEnd.load()) before();
    std::fflush(nullptr);
    std::_Exit(g_endCode.load());
}

// The process ends at once on a loss met outside the run: with the run's
// code after its shut-down, else 1. A forked copy ends alone.
[[noreturn]] void EndOnLoss() {
    if (getpid() != g_game.load()) _exit(1);
    g_displayLost.store(true);
    detail::EndProcessNow(g_endOnLoss.load() ? g_endCode.load() : 1, "the display is gone");
}

// Xlib's own ends the process with exit() wherever the loss was met. The
// window's connection is left to its exit handler.
int OnConnectionBroken(Display* display) {
    if (getpid() != g_game.load()) _exit(1);
    if (display == g_display.load() && display) return 0;
    EndOnLoss();
}

// The first few are told: a window gone answers every frame with one.
constexpr int kXErrorsTold = 5;

int OnXError(Display*, XErrorEvent* error) {
    static std::atomic<int> told{0};
    if (told.fetch_add(1) < kXErrorsTold)
        std::fprintf(stderr, "Display: X error %d of request %d.%d (resource 0x%lx) passed over\n",
                     int(error->error_code), int(error->request_code), int(error->minor_code),
                     (unsigned long)error->resourceid);
    return 0;
}

// Xlib's handlers, from the library SDL loads for its display; null for an
// Xlib before 1.7, which has no exit handler (a broken connection there
// still ends the process).
struct stXlib {
    decltype(&XSetIOErrorHandler) setHandler = nullptr;
    decltype(&XSetIOErrorExitHandler) setExitHandler = nullptr;
    decltype(&XSetErrorHandler) setErrorHandler = nullptr;
};
const stXlib* Xlib() {
    static const stXlib loaded = [] {
        stXlib xlib;
        if (void* const library = SDL_LoadObject("libX11.so.6")) {
            xlib.setHandler =
                reinterpret_cast<decltype(xlib.setHandler)>(SDL_LoadFunction(library, "XSetIOErrorHandler"));
            xlib.setExitHandler =
                reinterpret_cast<decltype(xlib.setExitHandler)>(SDL_LoadFunction(library, "XSetIOErrorExitHandler"));
            xlib.setErrorHandler =
                reinterpret_cast<decltype(xlib.setErrorHandler)>(SDL_LoadFunction(library, "XSetErrorHandler"));
        }
        return xlib;
    }();
    return loaded.setHandler && loaded.setExitHandler && loaded.setErrorHandler ? &loaded : nullptr;
}

// The process's handlers of broken connections and of X errors are ours;
// false when this Xlib cannot be told.
bool SetConnectionHandler() {
    const stXlib* xlib = Xlib();
    if (!xlib) return false;
    g_game.store(getpid());
    xlib->setHandler(OnConnectionBroken);
    xlib->setErrorHandler(OnXError);
    return true;
}

// --- A crash on the broken connection ---
//
// The GL library asks the server through libxcb directly, and where the
// connection broke as it loaded it read through the answer that never came:
// a crash (SIGSEGV), with no handler of Xlib's called. A connection of the
// platform's own to the server, opened before SDL's and never used, tells the
// two apart: a fault met while the server has hung up on it is the display's
// loss, and the process ends as at any loss outside the run. Any other fault
// is left to the handler from before (the sanitizers' report, or the
// default's), as the faulting instruction runs again.
constexpr int kFaultSignals[] = {SIGSEGV, SIGBUS};
struct sigaction g_faultBefore[std::size(kFaultSignals)];
std::atomic<int> g_witness{-1};
std::atomic<xcb_connection_t*> g_witnessConnection{nullptr};  // kept for the process's life

// A server ended with SIGTERM closes its clients one by one (the witness,
// opened first, among the first): how long a fault waits for the hang-up.
constexpr int kHangUpWaitMs = 1000;

// Safe in a signal handler.
bool ServerHungUp(int waitMs) {
    const int witness = g_witness.load();
    if (witness < 0) return false;
    pollfd end{witness, POLLRDHUP, 0};
    for (int tries = 0; tries < 3; ++tries) {
        const int ready = poll(&end, 1, waitMs);
        if (ready >= 0) return ready == 1 && (end.revents & (POLLHUP | POLLRDHUP | POLLERR)) != 0;
    }
    return false;
}

void OnFault(int signal, siginfo_t* info, void*) {
    if (g_displayLost.load() || ServerHungUp(kHangUpWaitMs)) EndOnLoss();
    size_t i = 0;
    while (i + 1 < std::size(kFaultSignals) && kFaultSignals[i] != signal) ++i;
    sigaction(signal, &g_faultBefore[i], nullptr);
    // A fault comes again by itself; a signal sent by someone is sent again.
    if (info->si_code <= 0) raise(signal);
}

void WatchForFaultsOnLoss() {
    if (g_witness.load() >= 0) return;
    // Only where SDL's display will be X's.
    const char* driver = std::getenv("SDL_VIDEODRIVER");
    if (driver && *driver && std::strcmp(driver, "x11") != 0) return;
    const stXcbCalls* xcb = XcbCalls();
    if (!xcb) return;
    xcb_connection_t* const witness = xcb->connect(nullptr, nullptr);
    if (xcb->hasError(witness)) {
        xcb->disconnect(witness);
        return;
    }
    g_witnessConnection.store(witness);
    g_witness.store(xcb->fileDescriptor(witness));
    struct sigaction ours {};
    ours.sa_sigaction = OnFault;
    ours.sa_flags = SA_SIGINFO | SA_ONSTACK;
    sigemptyset(&ours.sa_mask);
    for (size_t i = 0; i < std::size(kFaultSignals); ++i) sigaction(kFaultSignals[i], &ours, &g_faultBefore[i]);
}
#endif

}  // namespace

void MarkDisplayLost() {
    if (!g_displayLost.exchange(true)) detail::NoteEndDue();
}

bool GuardCopiesOnDisplayLoss() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return SetConnectionHandler();
#else
    return false;
#endif
}

bool GuardDisplayFromStart() {
#if defined(SDL_VIDEO_DRIVER_X11)
    if (!SetConnectionHandler()) return false;
    WatchForFaultsOnLoss();
    return true;
#else
    return false;
#endif
}

int GetWatchedConnection() {
    return g_connection.load();
}

bool WatchDisplayConnection(SDL_Window* window) {
    g_displayLost.store(false);
    g_endOnLoss.store(false);
    g_connection.store(-1);
#if defined(SDL_VIDEO_DRIVER_X11)
    g_display.store(nullptr);
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    if (!SetConnectionHandler()) {
        pfWriteDbg("WatchDisplayConnection: this Xlib ends the process when the display goes away");
        return false;
    }
    Display* const display = info.info.x11.display;
    g_display.store(display);
    Xlib()->setExitHandler(display, NoteDisplayLost, nullptr);
    g_connection.store(ConnectionNumber(display));
    return true;
#else
    (void)window;
    return false;
#endif
}

void EndProcessOnDisplayLoss(int code, void (*before)()) {
    g_endCode.store(code);
    g_beforeEnd.store(before);
    g_endOnLoss.store(true);
}

bool IsDisplayLost() {
    return g_displayLost.load();
}

bool IsServerGone() {
#if defined(SDL_VIDEO_DRIVER_X11)
    return IsDisplayLost() || ServerHungUp(kHangUpWaitMs);
#else
    return IsDisplayLost();
#endif
}

bool IsVideoUsable() {
    return SDL_WasInit(SDL_INIT_VIDEO) && !IsDisplayLost();
}

}  // namespace PG50::desktop
