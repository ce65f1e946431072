// cInputManager: the state of the keyboard, the mouse buttons and the pointer,
// and the base of the two cursor managers. The application creates one cursor
// manager at start-up, hands it every input event and asks it once per running
// frame to turn the events into per-frame states.
//
// Only what the application calls is declared so far, and those bodies still
// write "<name>: not built yet" once. They are virtual so the application's
// tests can put a stand-in in the manager's place.
#pragma once

#include "pg50/event.h"
#include "pg50/math.h"

class cInputManager {
public:
    cInputManager() = default;
    virtual ~cInputManager();
    cInputManager(const cInputManager&) = delete;
    cInputManager& operator=(const cInputManager&) = delete;

    // --- Cursor operations ---

    // Advances the cursor animation; once per running frame.
    virtual void Update(float dt);
    // The cursor's opacity factor, 0..1.
    virtual void SetCursorAlpha(float alpha);
    // Makes the default cursor current.
    virtual void SetDefaultCursor();
    // Draws the cursor; last in every frame.
    virtual void DrawCursor();
    // Shows or hides the pointer.
    virtual void SetCursorVisible(bool visible);

    // --- Input state ---

    // Translates one event (not quit, full-screen toggle or activation).
    virtual void HandleEvent(const PG50::TEvent& event);
    // The per-frame transitions of the key and button states.
    virtual void UpdateKeyStates();
    virtual void UpdateButtonStates();
    // Clears every key and button state; the pointer positions stay.
    virtual void Reset();

    // Pointer position in game coordinates, and where it was when the
    // current frame's transitions began.
    PG50::TPoint pointer;
    PG50::TPoint previousPointer;
    // Whether the engine's own cursors are in use (the player's option).
    bool customCursors = false;
};
