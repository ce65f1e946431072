// The error box.
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "desktop/desktop.h"
#include "desktop/records.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/run_state.h"

namespace PG50::desktop {

namespace {

// A video driver without a screen: a message box would need a display of its own.
bool NoScreen() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

}  // namespace

void ShowErrorBox(const std::string& caption, const std::string& text) {
    if (TPlatform::IsTestMode()) {
        records::ErrorBoxes().push_back({caption, text});
        pfWriteDbg("Error box (test mode, not shown): %s: %s", caption.c_str(), text.c_str());
        return;
    }
    if (!NoScreen() &&
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(), text.c_str(), detail::RunState().window) == 0)
        return;
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    pfWriteDbg("Error box (no display to show it): %s: %s", caption.c_str(), text.c_str());
}

}  // namespace PG50::desktop
