// Desktop metrics, the screen saver, sound outputs and the accessibility keys.
#include "desktop/desktop.h"

#include <SDL.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "pg50/debug.h"

namespace PG50::desktop {

namespace {

constexpr TPoint kFallbackDesktop{1024, 768};

// Starts SDL's video once when a query needs it; a failure is not retried.
bool VideoUp() {
    // The SDL_WasInit check comes before this flag, so video started elsewhere after a failure
    // here still counts as up. Nothing in this file shuts the subsystem down again.
    static bool failed = false;
    if (IsDisplayLost()) return false;
    if (SDL_WasInit(SDL_INIT_VIDEO)) return true;
    if (failed) return false;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        pfWriteDbg("desktop: no video driver: %s", SDL_GetError());
        failed = true;
        return false;
    }
    return true;
}

// A variable set to an empty string counts as unset.
const char* Env(const char* name) {
    const char* v = std::getenv(name);
    return v && *v ? v : nullptr;
}

// "WxH" or "WxHxBPP", sides 1 .. 65535.
bool ParseMode(const std::string& text, TDisplayMode& mode) {
    unsigned w = 0, h = 0, bpp = 32;
    char tail = 0;
    // Two numbers leave bpp at its 32, so "800x600" becomes 800 by 600 at 32 bits. The fourth
    // conversion succeeds only when something follows the third number, and the count of 4 is then
    // refused.
    const int n = std::sscanf(text.c_str(), "%ux%ux%u%c", &w, &h, &bpp, &tail);
    if (n != 2 && n != 3) return false;
    if (w == 0 || h == 0 || w > 65535 || h > 65535 || bpp == 0 || bpp > 64) return false;
    mode = TDisplayMode{w, h, bpp};
    return true;
}

// On false, size is left as it was. A depth in the text is checked by ParseMode but not used.
bool DesktopOverride(TPoint& size) {
    const char* v = Env("PG50_DESKTOP_SIZE");
    if (!v) return false;
    TDisplayMode mode;
    if (!ParseMode(v, mode)) {
        pfWriteDbg("desktop: PG50_DESKTOP_SIZE \"%s\" is not WIDTHxHEIGHT; ignored", v);
        return false;
    }
    size = TPoint(int32_t(mode.width), int32_t(mode.height));
    return true;
}

}  // namespace

TPoint GetDesktopSize() {
    TPoint size;
    if (DesktopOverride(size)) return size;
    // The screen's bounds, in the units window sizes are given in (its mode
    // may count more pixels on a scaled high-DPI desktop).
    SDL_Rect bounds{};
    if (VideoUp() && SDL_GetDisplayBounds(0, &bounds) == 0 && bounds.w > 0 && bounds.h > 0)
        return TPoint(bounds.w, bounds.h);
    return kFallbackDesktop;
}

TRect GetWorkArea() {
    if (const char* v = Env("PG50_WORK_AREA")) {
        int l = 0, t = 0, r = 0, b = 0;
        char tail = 0;
        // Text after the fourth number raises the count to 5, which refuses the value.
        if (std::sscanf(v, "%d,%d,%d,%d%c", &l, &t, &r, &b, &tail) == 4 && r > l && b > t) return TRect(l, t, r, b);
        pfWriteDbg("desktop: PG50_WORK_AREA \"%s\" is not LEFT,TOP,RIGHT,BOTTOM; ignored", v);
    }
    TPoint size;
    // An overridden desktop skips the real screen's usable bounds, so the work area is that whole
    // size from 0,0 and agrees with GetDesktopSize.
    if (!DesktopOverride(size)) {
        SDL_Rect r{};
        if (VideoUp() && SDL_GetDisplayUsableBounds(0, &r) == 0 && r.w > 0 && r.h > 0)
            return TRect(r.x, r.y, r.x + r.w, r.y + r.h);
        size = GetDesktopSize();
    }
    return TRect(0, 0, size.x, size.y);
}

std::vector<TDisplayMode> GetDisplayModes() {
    std::vector<TDisplayMode> modes;
    // SDL lists a size once per refresh rate, and the modes built here carry no rate, so repeats
    // are dropped; the first one keeps its place.
    auto add = [&modes](const TDisplayMode& m) {
        if (std::find(modes.begin(), modes.end(), m) == modes.end()) modes.push_back(m);
    };
    // Once set, the variable replaces the screen's own list, even when no entry parses and the
    // result is empty.
    if (const char* v = Env("PG50_DISPLAY_MODES")) {
        std::string list(v);
        std::replace(list.begin(), list.end(), ',', ' ');
        std::istringstream in(list);
        std::string item;
        bool bad = false;
        for (int i = 0; i < 4096 && in >> item; ++i) {
            TDisplayMode mode;
            if (ParseMode(item, mode))
                add(mode);
            else
                bad = true;
        }
        if (bad) pfWriteDbg("desktop: PG50_DISPLAY_MODES \"%s\" has entries that are not WxH or WxHxBPP", v);
        return modes;
    }
    if (!VideoUp()) return modes;
    const int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode m{};
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w <= 0 || m.h <= 0) continue;
        // Bytes, not bits: 24-bit colour in 32-bit pixels counts as 32.
        add(TDisplayMode{uint32_t(m.w), uint32_t(m.h), uint32_t(SDL_BYTESPERPIXEL(m.format)) * 8u});
    }
    return modes;
}

bool IsScreenSaverActive() {
    // Without video the saver is reported active, since SetScreenSaverActive cannot switch it off
    // then.
    return VideoUp() ? SDL_IsScreenSaverEnabled() == SDL_TRUE : true;
}

void SetScreenSaverActive(bool active) {
    if (!VideoUp()) return;
    if (active)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

int GetSoundOutputCount() {
    int devices = 0;
    if (!Env("PG50_NOSOUND") && SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        // SDL answers -1 when it cannot list the devices, which counts as none here.
        devices = std::max(0, SDL_GetNumAudioDevices(0));
        // SDL counts subsystem starts, so this undoes only the one above and leaves audio already
        // in use elsewhere running.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // The result is at least 1, also with sound switched off: two devices give 3, none gives 1.
    return devices + 1;
}

void SaveAccessibilityKeys() {}
void SwitchOffAccessibilityKeys() {}
void RestoreAccessibilityKeys() {}

}  // namespace PG50::desktop
