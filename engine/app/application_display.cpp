// Display modes, the screen matrix and letterbox, and the options applied.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "app/application.h"
#include "core/options.h"
#include "desktop/desktop.h"
#include "game/game_controller.h"
#include "media/input_manager.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"

bool cApplication::FitsDesktop(const PG50::TDisplayMode& mode) const {
    const PG50::desktop::stFrameMetrics frame = PG50::desktop::GetWindowFrameMetrics();
    // Signed arithmetic: a frame or task bar larger than the desktop leaves no
    // room at all instead of wrapping into room for everything.
    const int64_t usableWidth = int64_t(m_config.desktopWidth) - 2 * int64_t(frame.frameWidth);
    const int64_t usableHeight = int64_t(m_config.desktopHeight) - int64_t(m_taskbarHeight) -
                                 2 * int64_t(frame.frameHeight) - int64_t(frame.captionHeight);
    return int64_t(mode.width) <= usableWidth && int64_t(mode.height) <= usableHeight;
}

namespace {

// What Alt+Enter says where no window fits, and for how long.
constexpr const char* kWindowTooBigId = "window_too_big";
constexpr const char* kWindowTooBigText = "No window fits on this desktop: the game stays in full screen.";
constexpr float kFullScreenStaysSeconds = 4.0f;

// The screen has less width per height than the mode.
bool IsNarrowerThan(uint32_t width, uint32_t height, const PG50::TDisplayMode& mode) {
    return mode.width > 0 && mode.height > 0 && uint64_t(width) * mode.height < uint64_t(height) * mode.width;
}

}  // namespace

void cApplication::SetDisplayMode(bool fullscreen, bool widescreen, bool onlyIfChanged) {
    const cApplicationConfig& c = m_config;
    const bool letterbox = widescreen && IsWiderThanFourThirds(c.desktopWidth, c.desktopHeight) &&
                           (fullscreen || !m_windowedWidescreenUnavailable);

    PG50::TDisplayMode game = letterbox ? c.widescreenMode : c.normalMode;
    if (!fullscreen && !c.widescreenDefault) game = c.normalMode;
    m_gameResolution = game;

    PG50::TDisplayMode display;
    if (fullscreen) {
        display =
            PG50::TDisplayMode{c.desktopWidth, c.desktopHeight, letterbox ? c.widescreenMode.bpp : c.normalMode.bpp};
    } else {
        display = letterbox ? c.windowedWidescreenMode : c.windowedNormalMode;
    }

    bool set = true;
    if (onlyIfChanged) {
        uint32_t width = 0, height = 0;
        bool full = false;
        PG50::TPlatform::GetDisplay(width, height, full);
        set = !(width == display.width && height == display.height && full == fullscreen);
    }
    if (set) PG50::TPlatform::SetDisplay(display.width, display.height, fullscreen, false, 0);
    m_displaySet = true;

    m_screen.fullscreen = fullscreen;
    m_screen.letterbox = letterbox;
    FitScreenMatrix();

    m_config.widescreenActive = widescreen;

    if (PG50::TRenderer* renderer = PG50::TRenderer::GetInstance()) {
        char size[16];
        std::snprintf(size, sizeof size, "%d", 4096);
        renderer->SetOption("width", size);
        renderer->SetOption("height", size);
    }
    PG50::pfWriteDbg("Display mode %dx%d set!", int(display.width), int(display.height));
}

void cApplication::FitScreenMatrix() {
    const cApplicationConfig& c = m_config;
    const PG50::TDisplayMode& game = m_gameResolution;
    const bool fullscreen = m_screen.fullscreen;
    const bool letterbox = m_screen.letterbox;
    // The window system's size, not the one asked for: they differ while a
    // change is on its way, where a window manager has its own idea, and on
    // a high-DPI screen.
    PG50::TPlatform::GetDrawableSize(m_screen.width, m_screen.height);
    const float width = float(m_screen.width), height = float(m_screen.height);

    float sx = game.width ? width / float(game.width) : 1.0f;
    float sy = game.height ? height / float(game.height) : 1.0f;
    // A widescreen game shown at full height with its sides cut.
    if (letterbox && c.widescreenDefault && sx != sy && float(game.width) * sy >= width) sx = sy;
    const bool portrait = m_screen.width < m_screen.height;
    if (portrait && fullscreen && sx != sy) sy = sx;
    // A screen narrower than 4:3 (5:4, say) would stretch the game taller
    // than wide: one scale, the smaller, with bars above and below as on a
    // portrait screen. 4:3 and wider screens are left as they were.
    const bool narrow =
        fullscreen && !portrait && sx != sy && IsNarrowerThan(m_screen.width, m_screen.height, c.normalMode);
    if (narrow) sx = sy = std::min(sx, sy);
    m_screen.barsAboveAndBelow = fullscreen && (portrait || narrow);

    m_screenMatrix = PG50::TMat4::Identity();
    m_screenMatrix.m[0] = sx;
    m_screenMatrix.m[5] = sy;
    m_screenMatrix.m[10] = sy;
    if (m_screen.barsAboveAndBelow)
        m_screenMatrix.m[13] = (height - std::trunc(float(c.normalMode.height) * sy)) * 0.5f;
    if (letterbox && (fullscreen || c.widescreenDefault))
        m_screenMatrix.m[12] = (width - float(c.normalMode.width) * sx) * 0.5f;
    // The game's corner on a whole pixel of the screen: at a scale of 1 a
    // game pixel is then a screen pixel, where an odd margin would have put
    // every frame's rim and every letter between two. The shift is the same
    // for the whole frame, so at any other scale nothing moves by it.
    m_screenMatrix.m[12] = std::floor(m_screenMatrix.m[12]);
    m_screenMatrix.m[13] = std::floor(m_screenMatrix.m[13]);
    // The pointer stands where it stood in the window: its place in the game
    // follows the new matrix, or a click without a move would land where the
    // old one put it.
    if (m_cursorManager) m_cursorManager->RemapPointer();

    if (PG50::TRenderer* renderer = PG50::TRenderer::GetInstance()) {
        const PG50::TRect whole(0, 0, int32_t(m_screen.width), int32_t(m_screen.height));
        renderer->SetViewport(whole);
        renderer->SetClippingRectangle(whole);
    }
}

void cApplication::FollowDisplaySize() {
    if (!m_displaySet) return;
    uint32_t width = 0, height = 0;
    PG50::TPlatform::GetDrawableSize(width, height);
    if (width == m_screen.width && height == m_screen.height) return;
    FitScreenMatrix();
    PG50::pfWriteDbg("Display size %ux%u in effect", unsigned(width), unsigned(height));
}

void cApplication::SetLetterboxClip(bool after) {
    if (!PG50::TPlatform::IsFullscreen() || (!m_config.widescreenActive && !m_screen.barsAboveAndBelow)) return;
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    if (!renderer) return;
    const PG50::TRect viewport = renderer->GetViewport();
    // Bars above and below are kept clear whatever the widescreen option.
    const bool wideGame = m_config.widescreenDefault && m_config.desktopWidth > m_config.desktopHeight &&
                          !m_screen.barsAboveAndBelow;
    if (after || wideGame) {
        renderer->SetClippingRectangle(viewport);
        return;
    }
    const PG50::TVec2 scale = GetScreenScale();
    const int32_t w = int32_t(std::trunc(float(m_config.normalMode.width) * scale.x));
    const int32_t h = int32_t(std::trunc(float(m_config.normalMode.height) * scale.y));
    const int32_t left = int32_t(std::trunc((float(m_screen.width) - float(w)) * 0.5f));
    const int32_t top = int32_t(std::trunc((float(m_screen.height) - float(h)) * 0.5f));
    renderer->SetClippingRectangle(PG50::TRect(left, top, left + w, top + h));
}

PG50::TVec2 cApplication::GetScreenScale() const {
    return PG50::TVec2(m_screenMatrix.m[0], m_screenMatrix.m[5]);
}

void cApplication::ToggleFullscreen() {
    if (!FitsDesktop(m_config.windowedNormalMode) || !FitsDesktop(m_config.windowedWidescreenMode)) {
        PG50::pfWriteDbg("Full screen stays: the game's window does not fit the desktop");
        TellFullScreenStays();
        return;
    }
    // The display in effect is flipped, not the stored option: before the
    // first profile exists the option cannot be stored, and reading it back
    // would keep asking for the same window.
    const bool fullscreen = !PG50::TPlatform::IsFullscreen();
    m_profileStore.SetFullscreenMode(fullscreen);
    SetDisplayMode(fullscreen, m_config.widescreenActive, true);
    m_optionsRefreshRequest = true;
    RefreshOptionsDialog();
}

void cApplication::TellFullScreenStays() {
    if (!m_gameController) return;
    const PG50::TStringTable* strings = PG50::TPlatform::GetStringTable();
    // The message looks its text up by id, and shows a text it does not
    // find as it is.
    const char* text = strings && strings->Has(kWindowTooBigId) ? kWindowTooBigId : kWindowTooBigText;
    m_gameController->ShowMessage(text, kFullScreenStaysSeconds, "message", false);
}

void cApplication::ApplyOptions() {
    if (!FitsDesktop(m_config.windowedWidescreenMode) || !FitsDesktop(m_config.windowedNormalMode)) {
        cOptions forced;
        m_profileStore.ReadOptions(forced);
        forced.fullscreen = true;
        m_profileStore.WriteOptions(forced);
    }

    cOptions options;
    m_profileStore.ReadOptions(options);
    if (m_config.widescreenActive != options.widescreen)
        SetDisplayMode(PG50::TPlatform::IsFullscreen(), options.widescreen, true);
    if (PG50::TPlatform::IsFullscreen() != options.fullscreen)
        SetDisplayMode(options.fullscreen, options.widescreen, true);

    ApplyVolumes();

    if (m_cursorManager) {
        m_cursorManager->SetCursorVisible(true);
        m_cursorManager->customCursors = options.customCursors;
        m_cursorManager->SetDefaultCursor();
    }
}

void cApplication::ApplyVolumes() {
    if (!m_soundManager) return;
    cOptions options;
    m_profileStore.ReadOptions(options);
    m_soundManager->SetGroupVolume(float(options.musicVolume) * 0.01f, "music");
    m_soundManager->SetGroupVolume(float(options.sfxVolume) * 0.01f, "ambient");
    m_soundManager->SetGroupVolume(float(options.sfxVolume) * 0.01f, "sound");
    m_soundManager->SetGroupVolume(float(options.voVolume) * 0.01f, "vo");
}

bool cApplication::IsWidescreenShown() const {
    if (!m_config.widescreenActive) return false;
    if (m_profileStore.IsFullscreenMode()) return IsWiderThanFourThirds(m_config.desktopWidth, m_config.desktopHeight);
    return IsWiderThanFourThirds(m_config.windowedWidescreenMode.width, m_config.windowedWidescreenMode.height);
}
