// What the engine below the shell reads of the running application: its
// display and configuration values, the profile store, and a few requests.
// The shell (app/) defines the bodies, which forward to the application in
// use; without one each answers as noted (null, false, nothing), so a caller
// keeps its own answer for that case.
#pragma once

#include <string>

#include "core/display_config.h"
#include "pg50/math.h"
#include "pg50/platform.h"

class cProfileStore;

// Switches of the options menu and of the cursor, all on unless
// "streaming_config.xml" says otherwise.
struct stInterfaceFlags {
    bool soundVolumeEnabled = true;
    bool musicVolumeEnabled = true;
    bool fullScreenEnabled = true;
    bool useCustomCursorEnabled = true;
    bool externalLinksEnabled = true;
    bool useHardwareCursor = true;
    bool drawDefaultPointer = true;
    bool brightnessVolumeEnabled = true;
};

// Whether an application is running; every other call below answers "none"
// while it is not.
bool HasApplication();

// The configuration's display values; null without an application.
const cDisplayConfig* GetAppDisplayConfig();
// The interface switches; null without an application.
const stInterfaceFlags* GetAppInterfaceFlags();
// The screen matrix (game pixels to the display); null without an application.
const PG50::TMat4* GetAppScreenMatrix();
// The game resolution in use: the normal or the widescreen mode; null without
// an application.
const PG50::TDisplayMode* GetAppGameResolution();
// The screen matrix's x and y scale; false (scale untouched) without an
// application.
bool GetAppScreenScale(PG50::TVec2& scale);
// The application has the focus; false without one.
bool IsAppActive();
// The script flag "$widescreen" (see cApplication::IsWidescreenShown); false
// without an application.
bool IsAppWidescreenShown();
// The profile store; null without an application.
cProfileStore* GetAppProfileStore();
// The current screen's name; false (name untouched) when there is none.
bool GetAppCurrentStateName(std::string& name);

// Applies the current profile's display, volume and cursor options; nothing
// without an application.
void ApplyOptions();
// Opens the publisher's address in the browser, at most once per run;
// nothing without an application.
void OpenPublisherUrl();

// Whether the desktop is wider than 4:3 (width / height above 4/3 as a
// float); false without an application.
bool IsDisplayWidescreen();
// Whether a window can be wide: the windowed widescreen mode is wider than 4:3
// and in use; false without an application.
bool IsWindowWidescreen();
// Whether the widescreen window is the same size as the normal one, so a
// window cannot show widescreen; false without an application.
bool IsWideWindowSameAsNormal();
// Whether both game windows (normal and widescreen), frame included, fit the
// desktop's work area; false without an application.
bool DoAppWindowsFitDesktop();
// Sets the display mode: full screen or a window, the normal or widescreen
// game; with onlyIfChanged the framework is not asked again for the mode in
// effect. Nothing without an application.
void SetAppDisplayMode(bool fullscreen, bool widescreen, bool onlyIfChanged);
// Set between a full-screen toggle and the end of the next draw, while the
// options dialog shows only what the toggle changed; false without an
// application.
bool IsAppOptionsRefreshRequested();
// True while the application itself calls "OpenOptionsDialog" to show a
// full-screen toggle in the dialog (at the toggle and after the next draw);
// false without an application.
bool IsAppRefreshingOptionsDialog();
// The display state a new profile starts with: the framework's full-screen
// state and the configuration's widescreen-active flag. False, leaving both
// untouched, until start-up has set a display mode.
bool GetCurrentDisplayState(bool& fullscreen, bool& widescreen);
