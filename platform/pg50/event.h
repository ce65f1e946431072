// TEvent: one input or window event as the run loop hands it to the event
// callback.
//
// Codes of key events: letters as upper-case ASCII ('A' .. 'Z'), digits and
// the unshifted punctuation keys as their ASCII characters ('-', '=', '[', ...,
// space 32), Shift + minus as 95, the keypad's '*' 42, '+' 43, '-' 45, '.' 46,
// '/' 47 and its digits while Num Lock is on; Caps Lock 20, Num Lock 144,
// Scroll Lock 145, Home 36, End 35, keypad 5 without Num Lock 12; the named
// keys below; function key Fn as kFnBase + n - 1 (F1 is kFnBase). Any other
// key arrives with code 0.
#pragma once

#include <cstdint>

#include "pg50/math.h"
#include "pg50/str.h"

namespace PG50 {

struct TEvent {
    enum EType : int32_t {
        kNone = -1,        // a default event; the run loop never sends one
        kQuit = 0,         // the window was closed or the process asked to stop
        kMouseDown = 1,    // primary button down at point
        kMouseButton = 2,  // another button, by code (EButtonCode)
        kMouseUp = 3,      // primary button up at point
        kMouseMove = 4,    // pointer moved to point
        kMouseWheel = 5,   // wheel turned by wheel notches (away from the user > 0)
        kKeyDown = 7,      // code, modifiers; repeats while held
        kKeyUp = 8,
        kActivate = 12,          // code 1: the window became active, 0: it lost the focus
        kToggleFullscreen = 13,  // Alt + Enter
        kTextInput = 20,         // text (UTF-8): typed characters, for the window manager only
    };

    // Codes of kMouseButton. Buttons 3 and 4 (the side buttons) report no up.
    enum EButtonCode : int32_t {
        kSecondaryUp = 0,
        kSecondaryDown = 1,
        kMiddleUp = 2,
        kMiddleDown = 3,
        kButton3Down = 6,
        kButton4Down = 7,
    };

    // Modifier bits.
    enum EModifier : uint32_t { kModShift = 1u << 0, kModControl = 1u << 1, kModAlt = 1u << 2 };

    // Named key codes. Apart from the ASCII control characters they lie above
    // 255, away from every character code.
    enum EKey : int32_t {
        kBackspace = 8,
        kTab = 9,
        kEnter = 13,
        kShiftKey = 16,
        kControlKey = 17,
        kAltKey = 18,
        kEscape = 27,
        kEnd = 35,
        kHome = 36,
        kDelete = 127,
        kFnBase = 0x100,  // F1 .. F24 are kFnBase .. kFnBase + 23
        kUp = 0x120,
        kDown = 0x121,
        kLeft = 0x122,
        kRight = 0x123,
        kPageUp = 0x124,
        kPageDown = 0x125,
    };

    int32_t type = kNone;
    int32_t code = 0;        // key code, button code, or the activation state
    TPoint point;            // pointer position in the window's drawable pixels (button and move events)
    uint32_t modifiers = 0;  // EModifier bits of key events
    int32_t wheel = 0;       // kMouseWheel only
    str text;                // kTextInput only
};

}  // namespace PG50
