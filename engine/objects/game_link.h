// What the interactive objects of this folder (dragged, route, panel, pager)
// need of the running game beyond the script host, in the shape they use it:
// the controller's flags and signals and the game file's drop effect (through
// cControllerServices), and the input state of the frame (the pointer, where
// it stood at the last frame, the buttons). Without a controller or an input
// state each answers "none".
#pragma once

#include <string>
#include <string_view>

#include "pg50/math.h"

class cObject;

// The controller's flag; nothing without a controller.
void SetGameFlag(std::string_view name, bool value);
// The flag's value; false without a controller.
bool GetGameFlag(std::string_view name);
// Raises the flag, fires "OnMessage" on the object (its subtree when
// recursive) and lowers the flag; nothing without a controller.
void SendGameSignal(cObject* object, std::string_view flag, bool recursive);
// The game file's flight animator ("drop_effect"); empty without one.
std::string GetGameDropEffect();

// The pointer as the input state keeps it for this frame.
struct stPointerState {
    // Whether there is an input state at all; without one the pointer is
    // (0, 0), still, and no button is down.
    bool known = false;
    PG50::TPoint pointer;
    // Where the pointer stood when this frame's input transitions began.
    PG50::TPoint previous;
    // One of the five mouse buttons is pressed or held.
    bool buttonDown = false;
    // The primary button went up at the last transition: the controller
    // handles that release in this frame.
    bool primaryReleased = false;
};
stPointerState ReadPointerState();
