// State shared by the run loop and the TPlatform services that act on its
// window. Internal to the platform layer.
#pragma once

#include <cstdint>
#include <vector>

#include <boost/shared_ptr.hpp>

#include "pg50/math.h"

struct SDL_Window;
struct SDL_Cursor;

namespace PG50 {

class TTask;
class TTexture;

namespace desktop {
class TCursor;
class TCursorGuard;
}  // namespace desktop

namespace detail {

struct stRunState {
    // The window while FrameworkRun runs.
    SDL_Window* window = nullptr;
    bool running = false;
    bool exitRequested = false;
    int exitCode = 0;
    bool foreground = true;

    // The display mode in effect (or to open the window with).
    uint32_t width = 1024;
    uint32_t height = 768;
    bool fullscreen = false;
    bool resizable = false;

    // The pointer: one shown flag, and the image of whichever was set last,
    // the framework's texture cursor or a desktop cursor.
    bool cursorShown = true;
    boost::shared_ptr<TTexture> cursorTexture;
    TPoint cursorHotspot;
    SDL_Cursor* cursor = nullptr;  // ours, freed when replaced
    bool desktopCursorCurrent = false;
    boost::shared_ptr<desktop::TCursor> desktopCursor;  // null while current: cleared
    uint32_t desktopCursorSince = 0;                    // start of its animation, TPlatform::GetTime
    int desktopCursorFrame = -1;
    const desktop::TCursorGuard* cursorGuard = nullptr;

    std::vector<TTask*> refreshListeners;
};

stRunState& RunState();

// Whether SDL's video runs on a driver without a screen (offscreen, dummy):
// full screen is then only recorded and the window keeps the asked size.
bool IsHeadlessVideo();
// Whether the run was asked for a driver without a screen (SDL_VIDEODRIVER
// "offscreen" or "dummy"), as tests and headless tools ask.
bool IsHeadlessAsked();
// Vsync of what presents the frames: the renderer's device, else the GL
// context current on this thread (0 with neither).
int SwapInterval();
// Puts the recorded display mode, vsync, title and cursor on the window.
bool ApplyDisplayMode();
void ApplyWindowTitle();
void ApplyCursor();
// Whether the pointer shows: the shown flag, and an image that is not cleared.
bool IsPointerVisible();
// Frees our cursor, forgets the desktop cursor and goes back to the arrow.
void ReleaseCursor();
// Forgets the requested display mode, cursor and listeners (tests).
void ResetRunState();

}  // namespace detail
}  // namespace PG50
