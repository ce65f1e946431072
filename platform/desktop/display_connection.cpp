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
#include <SDL.h>
#include <SDL_syswm.h>

#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "desktop/desktop.h"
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

// Xlib's own ends the process with exit() wherever the loss was met. The
// window's connection is left to its exit handler.
int OnConnectionBroken(Display* display) {
    if (getpid() != g_game.load()) _exit(1);
    if (display == g_display.load() && display) return 0;
    MarkDisplayLost();
    detail::EndProcessNow(g_endOnLoss.load() ? g_endCode.load() : 1, "the display is gone");
}

// Xlib's handlers, from the library SDL loads for its display; null for an
// Xlib before 1.7, which has no exit handler (a broken connection there
// still ends the process).
struct stXlib {
    decltype(&XSetIOErrorHandler) setHandler = nullptr;
    decltype(&XSetIOErrorExitHandler) setExitHandler = nullptr;
};
const stXlib* Xlib() {
    static const stXlib loaded = [] {
        stXlib xlib;
        if (void* const library = SDL_LoadObject("libX11.so.6")) {
            xlib.setHandler =
                reinterpret_cast<decltype(xlib.setHandler)>(SDL_LoadFunction(library, "XSetIOErrorHandler"));
            xlib.setExitHandler =
                reinterpret_cast<decltype(xlib.setExitHandler)>(SDL_LoadFunction(library, "XSetIOErrorExitHandler"));
        }
        return xlib;
    }();
    return loaded.setHandler && loaded.setExitHandler ? &loaded : nullptr;
}

// The process's I/O error handler is ours; false when this Xlib cannot be told.
bool SetConnectionHandler() {
    const stXlib* xlib = Xlib();
    if (!xlib) return false;
    g_game.store(getpid());
    xlib->setHandler(OnConnectionBroken);
    return true;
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

bool IsVideoUsable() {
    return SDL_WasInit(SDL_INIT_VIDEO) && !IsDisplayLost();
}

}  // namespace PG50::desktop
