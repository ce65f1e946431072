// SDL events to framework events. Internal to the platform layer; tests use it
// to check the codes without a run.
#pragma once

#include <cstdint>

#include "pg50/event.h"

union SDL_Event;

namespace PG50::detail {

// The framework event for an SDL event; false for SDL events that make none
// (button 3 and 4 releases, unmapped window events, ...).
bool TranslateSdlEvent(const SDL_Event& sdl, TEvent& out);

// The framework's code for an SDL key (SDL_Keycode) under the SDL modifier
// state (SDL_Keymod); 0 for keys without a code.
int32_t KeyCodeFromSdl(int32_t sym, uint16_t mod);

// A pointer position in window pixels as a position in drawable pixels: the
// same where both sizes agree, scaled where the drawable is larger (a
// high-DPI screen). Sizes that are not positive leave the point as it is.
TPoint WindowToDrawable(const TPoint& point, int windowWidth, int windowHeight, int drawableWidth,
                        int drawableHeight);

}  // namespace PG50::detail
