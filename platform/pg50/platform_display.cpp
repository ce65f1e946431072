// TPlatform: the window's display mode, focus and system cursor.
#include <SDL.h>

#include <algorithm>
#include <cstring>

#include "desktop/cursor.h"
#include "desktop/cursor_native.h"
#include "desktop/desktop.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/render_device.h"
#include "pg50/renderer.h"
#include "pg50/run_state.h"
#include "pg50/texture.h"

namespace PG50 {

namespace detail {

stRunState& RunState() {
    static stRunState state;
    return state;
}

bool IsHeadlessVideo() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
}

bool IsHeadlessAsked() {
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    return asked && (std::strcmp(asked, "offscreen") == 0 || std::strcmp(asked, "dummy") == 0);
}

int SwapInterval() {
    if (TRenderer* renderer = TRenderer::GetInstance()) return renderer->GetDevice()->GetSwapInterval();
    return SDL_GL_GetCurrentContext() ? SDL_GL_GetSwapInterval() : 0;
}

namespace {

bool VsyncWanted(bool fullscreen) {
    return fullscreen || TPlatform::GetConfig(TPlatform::kVsyncWindowedMode, "0") == "1";
}

// The window in the middle of the work area (the screen without its panels
// and task bars), with the frame the window manager puts round it: SDL
// centres the window alone on the whole screen, which put a title bar over a
// top panel, or off the screen for a window that just fits.
void PlaceWindow(SDL_Window* window, int w, int h) {
    const TRect area = desktop::GetWorkArea();
    const desktop::stFrameMetrics frame = desktop::GetWindowFrameMetrics();
    const int top = frame.captionHeight + frame.frameHeight;
    const int64_t roomX = int64_t(area.right) - area.left - w - 2 * int64_t(frame.frameWidth);
    const int64_t roomY = int64_t(area.bottom) - area.top - h - top - int64_t(frame.frameHeight);
    SDL_SetWindowPosition(window, int(area.left + std::max<int64_t>(0, roomX / 2) + frame.frameWidth),
                          int(area.top + std::max<int64_t>(0, roomY / 2) + top));
}

}  // namespace

bool ApplyDisplayMode() {
    stRunState& s = RunState();
    SDL_Window* window = s.window;
    if (!window || desktop::IsDisplayLost()) return true;
    const int w = int(s.width), h = int(s.height);
    bool ok = true;
    const uint32_t flags = SDL_GetWindowFlags(window);
    if (s.fullscreen && !IsHeadlessVideo()) {
        // Desktop full screen: the window covers its screen at the desktop's
        // own mode. A window manager does that on SDL's request; where there
        // is none (a bare X server) nothing would move the window, so it is
        // put over the screen first, and SDL's idea of its size stays true.
        if ((flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != SDL_WINDOW_FULLSCREEN_DESKTOP) {
            const int display = std::max(0, SDL_GetWindowDisplayIndex(window));
            SDL_Rect bounds{};
            if (SDL_GetDisplayBounds(display, &bounds) == 0 && bounds.w > 0 && bounds.h > 0) {
                SDL_SetWindowPosition(window, bounds.x, bounds.y);
                SDL_SetWindowSize(window, bounds.w, bounds.h);
            }
            ok = SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) == 0;
        }
    } else {
        const bool wasFullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
        if (wasFullscreen) ok = SDL_SetWindowFullscreen(window, 0) == 0;
        SDL_SetWindowResizable(window, s.resizable ? SDL_TRUE : SDL_FALSE);
        int cw = 0, ch = 0;
        SDL_GetWindowSize(window, &cw, &ch);
        // Back from full screen the size SDL remembers may be the screen's.
        // A window not shown yet is placed too: it was centred on the
        // screen when it was made.
        if (wasFullscreen || cw != w || ch != h || (flags & SDL_WINDOW_HIDDEN) != 0) {
            // The window moves under a pointer that stands still, and the
            // window system reports no motion: the game would keep the
            // pointer's old place in the window, and a click without a move
            // would land there. The pointer keeps its place in the window,
            // as SDL keeps it when it switches full screen.
            int px = 0, py = 0;
            const bool pointerInside = SDL_GetMouseFocus() == window && !IsHeadlessVideo();
            SDL_GetMouseState(&px, &py);
            SDL_SetWindowSize(window, w, h);
            PlaceWindow(window, w, h);
            if (pointerInside) SDL_WarpMouseInWindow(window, std::clamp(px, 0, w - 1), std::clamp(py, 0, h - 1));
        }
    }
    if (!ok)
        pfWriteDbg("TPlatform::SetDisplay: %dx%d %s refused: %s", w, h, s.fullscreen ? "full screen" : "window",
                   SDL_GetError());
    // No vsync here: the run loop paces the frames itself.
    const int interval = VsyncWanted(s.fullscreen) ? 1 : 0;
    TRenderDevice* device = TRenderer::GetInstance() ? TRenderer::GetInstance()->GetDevice() : nullptr;
    if (!(device && device->SetSwapInterval(interval)) && SDL_GL_GetCurrentContext() &&
        SDL_GL_SetSwapInterval(interval) != 0)
        SDL_ClearError();
    return ok;
}

void ApplyWindowTitle() {
    if (!RunState().window || desktop::IsDisplayLost()) return;
    const std::string title =
        TPlatform::GetConfig(TPlatform::kWindowTitle, TPlatform::GetConfig(TPlatform::kGameName, ""));
    SDL_SetWindowTitle(RunState().window, title.c_str());
}

void ReleaseCursor() {
    stRunState& s = RunState();
    s.desktopCursorCurrent = false;
    s.desktopCursor.reset();
    s.desktopCursorFrame = -1;
    if (!desktop::IsVideoUsable()) return;
    SDL_SetCursor(SDL_GetDefaultCursor());
    if (s.cursor) SDL_FreeCursor(s.cursor);
    s.cursor = nullptr;
}

bool IsPointerVisible() {
    const stRunState& s = RunState();
    return s.cursorShown && !(s.desktopCursorCurrent && !s.desktopCursor);
}

namespace {

SDL_Cursor* MakeTextureCursor() {
    stRunState& s = RunState();
    TTexture* texture = s.cursorTexture.get();
    uint32_t pitch = 0;
    SDL_Cursor* cursor = nullptr;
    if (texture && texture->IsLoaded() && !texture->IsLocked()) {
        if (uint32_t* pixels = texture->Lock(&pitch, TTexture::kLockRead)) {
            SDL_Surface* surface =
                SDL_CreateRGBSurfaceWithFormatFrom(pixels, int(texture->GetWidth()), int(texture->GetHeight()), 32,
                                                   int(pitch * 4), SDL_PIXELFORMAT_ARGB8888);
            if (surface) {
                // SDL refuses a hotspot outside the picture.
                const int hx = std::clamp(s.cursorHotspot.x, 0, surface->w - 1);
                const int hy = std::clamp(s.cursorHotspot.y, 0, surface->h - 1);
                cursor = SDL_CreateColorCursor(surface, hx, hy);
                SDL_FreeSurface(surface);
            }
            texture->Unlock();
        }
    }
    return cursor;
}

}  // namespace

void ApplyCursor() {
    stRunState& s = RunState();
    if (!desktop::IsVideoUsable()) return;
    if (s.desktopCursorCurrent) {
        SDL_Cursor* native = nullptr;
        if (s.desktopCursor && s.desktopCursorFrame >= 0)
            native = desktop::NativeCursor(*s.desktopCursor, size_t(s.desktopCursorFrame));
        if (native) SDL_SetCursor(native);
        // The framework's own cursor is not needed while a desktop cursor is set.
        if (s.cursor && native) {
            SDL_FreeCursor(s.cursor);
            s.cursor = nullptr;
        }
    } else {
        SDL_Cursor* cursor = MakeTextureCursor();
        SDL_SetCursor(SDL_GetDefaultCursor());
        if (s.cursor) SDL_FreeCursor(s.cursor);
        s.cursor = nullptr;
        if (cursor) {
            SDL_SetCursor(cursor);
            s.cursor = cursor;
        }
    }
    SDL_ShowCursor(IsPointerVisible() ? SDL_ENABLE : SDL_DISABLE);
}

void ResetRunState() {
    stRunState& s = RunState();
    if (s.running) return;
    ReleaseCursor();
    s = stRunState();
}

}  // namespace detail

using detail::RunState;

bool TDisplayModeList::GetNext(TDisplayMode& mode) {
    if (m_next >= m_modes.size()) return false;
    mode = m_modes[m_next++];
    return true;
}

bool TPlatform::IsForeground() {
    return RunState().foreground;
}

bool TPlatform::IsFullscreen() {
    return RunState().fullscreen;
}

void TPlatform::GetDisplay(uint32_t& width, uint32_t& height, bool& fullscreen) {
    width = RunState().width;
    height = RunState().height;
    fullscreen = RunState().fullscreen;
}

void TPlatform::GetDrawableSize(uint32_t& width, uint32_t& height) {
    const detail::stRunState& s = RunState();
    width = s.width;
    height = s.height;
    if (!s.window) return;
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(s.window, &w, &h);
    if (w > 0 && h > 0) {
        width = uint32_t(w);
        height = uint32_t(h);
    }
}

bool TPlatform::SetDisplay(uint32_t width, uint32_t height, bool fullscreen, bool resizable, int antialias) {
    (void)antialias;
    if (width == 0 || height == 0 || width > 16384 || height > 16384) {
        pfWriteDbg("TPlatform::SetDisplay: no display mode of %ux%u", width, height);
        return false;
    }
    detail::stRunState& s = RunState();
    const uint32_t oldWidth = s.width, oldHeight = s.height;
    const bool oldFullscreen = s.fullscreen, oldResizable = s.resizable;
    s.width = width;
    s.height = height;
    s.fullscreen = fullscreen;
    s.resizable = resizable;
    if (detail::ApplyDisplayMode()) return true;
    s.width = oldWidth;
    s.height = oldHeight;
    s.fullscreen = oldFullscreen;
    s.resizable = oldResizable;
    detail::ApplyDisplayMode();
    return false;
}

TDisplayModeList TPlatform::GetDisplayModes() {
    return TDisplayModeList(desktop::GetDisplayModes());
}

void TPlatform::ShowCursor(bool show) {
    if (!show && desktop::IsHideRefused()) return;
    RunState().cursorShown = show;
    if (desktop::IsVideoUsable()) SDL_ShowCursor(detail::IsPointerVisible() ? SDL_ENABLE : SDL_DISABLE);
}

bool TPlatform::IsCursorShown() {
    return RunState().cursorShown;
}

void TPlatform::SetCursor(const boost::shared_ptr<TTexture>& texture, const TPoint& hotspot) {
    detail::stRunState& s = RunState();
    s.cursorTexture = texture;
    s.cursorHotspot = hotspot;
    s.desktopCursorCurrent = false;
    s.desktopCursor.reset();
    s.desktopCursorFrame = -1;
    detail::ApplyCursor();
}

}  // namespace PG50
