// The bodies of what the layers below the shell ask of the application
// (core/app_services.h, media/media_services.h, game/state_services.h): each
// forwards to the application in use and gives the "none" answer without one,
// so tests that point g_Application at their own, or at none, keep working.
#include "app/application.h"
#include "core/app_services.h"
#include "game/state_services.h"
#include "media/media_services.h"

// --- core ---

bool HasApplication() {
    return g_Application != nullptr;
}

// The pointer leads into the application's own config, not to a copy: later changes show through
// it, and it must not outlive the application.
const cDisplayConfig* GetAppDisplayConfig() {
    return g_Application ? &g_Application->GetConfig() : nullptr;
}

const stInterfaceFlags* GetAppInterfaceFlags() {
    return g_Application ? &g_Application->GetInterfaceFlags() : nullptr;
}

const PG50::TMat4* GetAppScreenMatrix() {
    return g_Application ? &g_Application->GetScreenMatrix() : nullptr;
}

const PG50::TDisplayMode* GetAppGameResolution() {
    return g_Application ? &g_Application->GetGameResolution() : nullptr;
}

// On false the caller's scale is left as it was, so it needs a value of its own beforehand.
bool GetAppScreenScale(PG50::TVec2& scale) {
    if (!g_Application) return false;
    scale = g_Application->GetScreenScale();
    return true;
}

bool IsAppActive() {
    return g_Application && g_Application->IsActive();
}

bool IsAppWidescreenShown() {
    return g_Application && g_Application->IsWidescreenShown();
}

cProfileStore* GetAppProfileStore() {
    return g_Application ? &g_Application->GetProfileStore() : nullptr;
}

bool GetAppCurrentStateName(std::string& name) {
    // Null has two causes, no application or no screen current yet; both answer false and leave
    // the name untouched.
    const cGameState* state = g_Application ? g_Application->GetCurrentState() : nullptr;
    if (!state) return false;
    name = state->GetName();
    return true;
}

void ApplyOptions() {
    if (g_Application) g_Application->ApplyOptions();
}

void OpenPublisherUrl() {
    if (g_Application) g_Application->OpenPublisherUrl();
}

bool IsDisplayWidescreen() {
    if (!g_Application) return false;
    const cApplicationConfig& config = g_Application->GetConfig();
    // The test is strict, so a desktop of exactly 4:3 is not wide: 1024x768 gives false, 1280x1024
    // (1.25) false, 1920x1080 (about 1.78) true. A height of 0 gives false too.
    return IsWiderThanFourThirds(config.desktopWidth, config.desktopHeight);
}

bool IsWindowWidescreen() {
    // A wide window that does not fit is never made (a window stays the
    // picture's own shape), whatever smaller wide mode was found for it.
    if (!g_Application || g_Application->IsWindowedWidescreenUnavailable()) return false;
    const PG50::TDisplayMode& mode = g_Application->GetConfig().windowedWidescreenMode;
    return IsWiderThanFourThirds(mode.width, mode.height);
}

bool IsWideWindowSameAsNormal() {
    if (!g_Application) return false;
    const cApplicationConfig& config = g_Application->GetConfig();
    // Only the sizes count, not the colour depth. ChooseDisplayModes makes the two equal when
    // widescreen is not the default, or when no wide mode fits but the normal window does.
    return config.windowedWidescreenMode.width == config.windowedNormalMode.width &&
           config.windowedWidescreenMode.height == config.windowedNormalMode.height;
}

bool DoAppWindowsFitDesktop() {
    if (!g_Application) return false;
    const cApplicationConfig& config = g_Application->GetConfig();
    // ChooseDisplayModes keeps a size that does not fit when its search finds no replacement, so
    // the chosen modes are measured again here. One that does not fit is enough for false.
    return g_Application->FitsDesktop(config.windowedNormalMode) &&
           g_Application->FitsDesktop(config.windowedWidescreenMode);
}

void SetAppDisplayMode(bool fullscreen, bool widescreen, bool onlyIfChanged) {
    if (g_Application) g_Application->SetDisplayMode(fullscreen, widescreen, onlyIfChanged);
}

bool IsAppOptionsRefreshRequested() {
    return g_Application && g_Application->IsOptionsRefreshRequested();
}

// True just while RefreshOptionsDialog runs the dialog's OnShow callback, so code called from
// there can tell a refresh from a real opening and keep the values Cancel puts back.
bool IsAppRefreshingOptionsDialog() {
    return g_Application && g_Application->IsRefreshingOptionsDialog();
}

bool GetCurrentDisplayState(bool& fullscreen, bool& widescreen) {
    // Until a display mode has been set there is no state to report, and both outputs keep what
    // the caller put in them.
    if (!g_Application || !g_Application->IsDisplaySet()) return false;
    fullscreen = PG50::TPlatform::IsFullscreen();
    widescreen = g_Application->GetConfig().widescreenActive;
    return true;
}

// --- media ---

cInputManager* GetAppCursorManager() {
    return g_Application ? g_Application->GetCursorManager() : nullptr;
}

cSoundManager* GetAppSoundManager() {
    // Null also means that start-up has not made the manager yet. The application owns it and
    // destroys it when another is set, so ask again rather than keep the pointer.
    return g_Application ? g_Application->GetSoundManager() : nullptr;
}

cMusicPlayer* GetAppMusicPlayer() {
    return g_Application ? g_Application->GetMusicPlayer() : nullptr;
}

cMusicPlayer* GetAppSecondMusicPlayer() {
    return g_Application ? g_Application->GetSecondMusicPlayer() : nullptr;
}

cParticlesManager* GetAppParticlesManager() {
    return g_Application ? g_Application->GetParticlesManager() : nullptr;
}

// --- game ---

cGameController* GetAppGameController() {
    return g_Application ? g_Application->GetGameController() : nullptr;
}

cGameState* GetAppCurrentState() {
    return g_Application ? g_Application->GetCurrentState() : nullptr;
}

int GetAppPendingState() {
    // GAME_STATE_NONE is also what an application with nothing pending holds, so the two cases
    // look alike to the caller.
    return g_Application ? g_Application->GetPendingState() : GAME_STATE_NONE;
}

void SetAppPendingState(int stateId) {
    // This stores the id and leaves the current screen in place; a second call before the switch
    // replaces the first.
    if (g_Application) g_Application->SetPendingState(stateId);
}

// Null means no application, an empty list no earlier screens. The list is the live one, so
// removing entries while walking it invalidates the caller's iterators.
const std::vector<cGameState*>* GetAppStateHistory() {
    return g_Application ? &g_Application->GetStateHistory() : nullptr;
}

void ReturnToPreviousState() {
    if (g_Application) g_Application->ReturnToPreviousState();
}

void RemoveFromStateHistory(int stateId) {
    if (g_Application) g_Application->RemoveFromStateHistory(stateId);
}
