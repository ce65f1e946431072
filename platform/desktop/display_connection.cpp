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
#include <SDL.h>
#include <SDL_syswm.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "desktop/desktop.h"
#include "pg50/debug.h"

namespace PG50::desktop {

namespace {

// Set on whichever thread met the broken connection; read by the run loop.
std::atomic<bool> g_displayLost{false};

// Once the game is shut down, a broken connection ends the process there:
// the code to end with, and what to finish first.
std::atomic<bool> g_endOnLoss{false};
std::atomic<int> g_endCode{0};
std::atomic<void (*)()> g_beforeEnd{nullptr};

#if defined(SDL_VIDEO_DRIVER_X11)
// Xlib's own I/O error handler ends the process itself; this one leaves the
// end to the exit handler.
int OnConnectionBroken(Display*) {
    return 0;
}

void NoteDisplayLost(Display*, void*) {
    g_displayLost.store(true);
    if (!g_endOnLoss.load()) return;
    if (void (*before)() = g_beforeEnd.load()) before();
    std::fflush(nullptr);
    std::_Exit(g_endCode.load());
}
#endif

}  // namespace

bool WatchDisplayConnection(SDL_Window* window) {
    g_displayLost.store(false);
    g_endOnLoss.store(false);
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return false;
    // The library SDL loaded for its display; Xlib before 1.7 has no exit
    // handler, and there a broken connection still ends the process.
    static void* const xlib = SDL_LoadObject("libX11.so.6");
    using SetHandler = decltype(&XSetIOErrorHandler);
    using SetExitHandler = decltype(&XSetIOErrorExitHandler);
    auto* const setHandler =
        xlib ? reinterpret_cast<SetHandler>(SDL_LoadFunction(xlib, "XSetIOErrorHandler")) : nullptr;
    auto* const setExitHandler =
        xlib ? reinterpret_cast<SetExitHandler>(SDL_LoadFunction(xlib, "XSetIOErrorExitHandler")) : nullptr;
    if (!setHandler || !setExitHandler) {
        pfWriteDbg("WatchDisplayConnection: this Xlib ends the process when the display goes away");
        return false;
    }
    setHandler(OnConnectionBroken);
    setExitHandler(info.info.x11.display, NoteDisplayLost, nullptr);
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
