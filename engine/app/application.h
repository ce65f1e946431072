// The application object and the display state it owns.
#pragma once

// Whether the desktop is wider than 4:3 (width / height above 4/3 as a float).
bool IsDisplayWidescreen();

// The display state a new profile starts with: the framework's full-screen
// state and the configuration's widescreen-active flag. False, leaving both
// untouched, while the application and the framework are not running.
bool GetCurrentDisplayState(bool& fullscreen, bool& widescreen);
