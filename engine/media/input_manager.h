// cInputManager: the one place where the engine keeps the state of the
// keyboard, the mouse buttons and the pointer, and the base of the two cursor
// managers (cInputManagerImpl, engine/media/input_manager_impl.h).
//
// The application hands it every pointer, button and key event, and once per
// running frame, after the current screen has updated, turns the raw up/down
// bits of those events into per-frame states. Everything else only reads the
// states and the pointer; nothing else listens to input events.
//
// A state reads, during one frame: kUp (not down, and not released at the last
// transition), kReleased (was pressed or held at the last transition and is up
// now), kPressed (went down since the last transition: buttons say so at once,
// keys from the next transition, even when they are up again by then) or kHeld
// (was pressed or held and is still down).
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "pg50/event.h"
#include "pg50/math.h"

class cInputManager {
public:
    enum EState : int32_t { kUp = 0, kReleased = 1, kPressed = 2, kHeld = 3 };

    static constexpr int kKeyCount = 256;
    static constexpr int kButtonCount = 5;
    // Slots of the key table; the slots above it are never set.
    static constexpr int kKeyTableSize = 110;
    // A raw byte with this bit is down.
    static constexpr uint8_t kDownBit = 0x80;

    // Key slots other parts of the engine read.
    static constexpr int kSlotEscape = 1;
    static constexpr int kSlotMinus = 12;
    static constexpr int kSlotEnter = 28;
    static constexpr int kSlotShift = 42;
    static constexpr int kSlotSpace = 57;

    cInputManager() = default;
    virtual ~cInputManager();
    cInputManager(const cInputManager&) = delete;
    cInputManager& operator=(const cInputManager&) = delete;

    // --- Cursor operations, one body per cursor manager kind ---

    // Starts the frame animation of the current cursor, unless one plays or
    // the cursor has no frames.
    virtual void StartAnimation() = 0;
    // Advances the cursor animation; once per running frame, after the input
    // transitions.
    virtual void Update(float dt) = 0;
    // Puts the current cursor image on the pointer (hardware kind).
    virtual void ApplyCursor() = 0;
    // Shows or hides the desktop's pointer (hardware kind).
    virtual void ShowSystemCursor(bool show) = 0;
    // Whether the engine's own cursor is on the pointer and no animation plays
    // (hardware kind; the texture kind answers false).
    virtual bool IsCustomCursorShown() const = 0;
    // The cursor's opacity factor, clamped to 0..1.
    virtual void SetCursorAlpha(float alpha) = 0;
    virtual float GetCursorAlpha() const { return cursorAlpha; }
    // Makes the default cursor of the cursor file current; without one, the
    // custom cursors are switched off.
    virtual void SetDefaultCursor() = 0;
    // Reads a cursor file ("gui/cursors/cursors.xml") into the cursor tables.
    virtual void LoadCursors(const std::string& fileName) = 0;
    // Selects a cursor by id: from the custom cursors while they are on, else
    // from the system cursors. An unknown id changes nothing.
    virtual void SetCursor(const std::string& name) = 0;
    // Draws the cursor (texture kind); last in every frame.
    virtual void DrawCursor() = 0;
    // The pointer plus the current cursor's attach point, into point.
    virtual PG50::TPoint& GetAttachPointPosition(PG50::TPoint& point) = 0;

    // --- Input state ---
    // Virtual only so the application's tests can stand in for the manager.

    // Translates one event (not quit, full-screen toggle or activation).
    virtual void HandleEvent(const PG50::TEvent& event);
    // The per-frame transitions of the 256 key slots and the 5 buttons.
    virtual void UpdateKeyStates();
    virtual void UpdateButtonStates();
    // Clears every raw byte and every key and button state; the pointer
    // positions stay.
    virtual void Reset();
    // Maps the pointer's last place in the window again, through the screen
    // matrix in effect now (after the display changed under a pointer that
    // stood still); nothing before the first move.
    void RemapPointer();
    // Shows or hides the pointer.
    virtual void SetCursorVisible(bool visible);

    // Marks the key table's slot of the code down or up; a code not in the
    // table changes nothing.
    void MapKey(int32_t code, bool down);
    // The button's state becomes kPressed unless it is pressed or held already.
    void PressButton(int button);
    bool AnyButtonPressed() const;

    // The state of a key slot or button; kUp outside the ranges.
    int32_t GetKeyState(int slot) const;
    int32_t GetButtonState(int button) const;
    // The first slot of the key table that holds the code; -1 when none does.
    static int FindKeySlot(int32_t code);

    std::array<int32_t, kKeyCount> keyStates{};
    std::array<int32_t, kButtonCount> buttonStates{};
    std::array<uint8_t, kKeyCount> rawKeys{};
    std::array<uint8_t, kButtonCount> rawButtons{};
    // Keys that went down since the last transition: a key tapped between two
    // frames is up again by the transition, and still reads pressed once.
    std::array<bool, kKeyCount> keyWentDown{};
    // The current cursor image's hotspot (written by the cursor managers).
    PG50::TPoint hotspot;
    // Pointer position in game pixels, and where it was when the current
    // frame's transitions began.
    PG50::TPoint pointer;
    PG50::TPoint previousPointer;
    float cursorAlpha = 1.0f;
    bool cursorVisible = true;
    // Whether the engine's own cursors are in use (the player's option).
    bool customCursors = false;

private:
    void MapPointer(const PG50::TPoint& windowPoint);

    // The pointer's last place in the window's pixels, once a move has come.
    PG50::TPoint m_windowPointer;
    bool m_windowPointerKnown = false;
};
