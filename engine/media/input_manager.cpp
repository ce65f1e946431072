/*
 * Turns input events into per-frame key and button states and a pointer in game pixels.
 * HandleEvent records raw down bits, through MapKey for keys, and PressButton also marks buttons
 * pressed at once. UpdateKeyStates and UpdateButtonStates then derive each new state from the old
 * one and the raw byte. They must run once per frame: a second run would turn kPressed into kHeld
 * before a reader sees it. Pointer moves bypass the transitions and are mapped at once.
 */
#include "media/input_manager.h"

#include <cmath>
#include <iterator>
#include <limits>

#include "core/app_services.h"
#include "core/geometry.h"
#include "pg50/platform.h"

namespace {

using PG50::TEvent;

// Framework key codes by slot, one table for every manager. A code held by two
// slots is always found at the lower one; 0 marks a slot no key reaches.
// clang-format off
constexpr int32_t kKeyCodes[] = {
    0, TEvent::kEscape,
    '1', '2', '3', '4', '5', '6', '7', '8', '9', '0', '-', '=',           // 2-13
    TEvent::kBackspace, TEvent::kTab,                                     // 14, 15
    'Q', 'W', 'E', 'R', 'T', 'Y', 'U', 'I', 'O', 'P', '[', ']',           // 16-27
    TEvent::kEnter, TEvent::kControlKey,                                  // 28, 29
    'A', 'S', 'D', 'F', 'G', 'H', 'J', 'K', 'L', ';', '\'', '`',          // 30-41
    TEvent::kShiftKey, '\\',                                              // 42, 43
    'Z', 'X', 'C', 'V', 'B', 'N', 'M', ',', '.', '/',                     // 44-53
    TEvent::kShiftKey, '*', TEvent::kAltKey, ' ', 20,                     // 54-58
    TEvent::kFnBase + 0, TEvent::kFnBase + 1, TEvent::kFnBase + 2, TEvent::kFnBase + 3,
    TEvent::kFnBase + 4, TEvent::kFnBase + 5, TEvent::kFnBase + 6, TEvent::kFnBase + 7,
    TEvent::kFnBase + 8, TEvent::kFnBase + 9,                             // 59-68
    144, 145,                                                             // 69, 70
    0, 0, 0, 0, 0,                                                        // 71-75
    12, 0, '+',                                                           // 76-78
    0, 0, 0, 0,                                                           // 79-82
    '.', 0,                                                               // 83, 84
    TEvent::kFnBase + 10, TEvent::kFnBase + 11, TEvent::kFnBase + 12, TEvent::kFnBase + 13,
    TEvent::kFnBase + 14,                                                 // 85-89
    0, TEvent::kEnter, TEvent::kControlKey, 0,                            // 90-93
    ',', TEvent::kAltKey, 4, 36,                                          // 94-97
    TEvent::kUp, TEvent::kPageUp, TEvent::kLeft, TEvent::kRight,          // 98-101
    35, TEvent::kDown, TEvent::kPageDown,                                 // 102-104
    -124, TEvent::kDelete,                                                // 105, 106
    '[', '\\', ']',                                                       // 107-109
};
// clang-format on
static_assert(std::size(kKeyCodes) == cInputManager::kKeyTableSize);

// Underscore is read as minus on both down and up, so if Shift is let go first and the release
// arrives as '-', it still clears the slot the press set.
constexpr int32_t kUnderscore = 95;
constexpr int32_t kMinus = 45;

// One transition from the raw byte.
void Transition(int32_t& state, uint8_t raw) {
    // With the raw byte down for three transitions and then up, a key reads kPressed, kHeld,
    // kHeld, kReleased, kUp. A button set to kPressed by its event goes straight to kHeld, or to
    // kReleased if it is up again.
    const bool wasDown = state == cInputManager::kPressed || state == cInputManager::kHeld;
    if (raw & cInputManager::kDownBit)
        state = wasDown ? cInputManager::kHeld : cInputManager::kPressed;
    else
        state = wasDown ? cInputManager::kReleased : cInputManager::kUp;
}

// Truncated toward zero, held inside the int32 range.
int32_t ToPixel(float v) {
    // Converting NaN or an out-of-range float to int32_t is undefined, so those cases are answered
    // before the cast. Inside the range 3.9 gives 3 and -3.9 gives -3.
    if (std::isnan(v)) return 0;
    constexpr float kLimit = 2147483520.0f;  // the largest float below 2^31
    if (v >= kLimit) return std::numeric_limits<int32_t>::max();
    if (v <= -kLimit) return std::numeric_limits<int32_t>::min();
    return int32_t(v);
}

}  // namespace

cInputManager::~cInputManager() = default;

int cInputManager::FindKeySlot(int32_t code) {
    // Enter stands at slots 28 and 91, so 28 is answered for both keys. Code 0 would match slot 0,
    // which is why HandleEvent filters it out before MapKey.
    for (int slot = 0; slot < kKeyTableSize; ++slot)
        if (kKeyCodes[slot] == code) return slot;
    return -1;
}

void cInputManager::MapKey(int32_t code, bool down) {
    const int slot = FindKeySlot(code);
    if (slot < 0) return;
    uint8_t& raw = rawKeys[size_t(slot)];
    // A repeat of a key already down is no new press.
    if (down && !(raw & kDownBit)) keyWentDown[size_t(slot)] = true;
    raw = down ? kDownBit : 0;
}

void cInputManager::PressButton(int button) {
    if (button < 0 || button >= kButtonCount) return;
    int32_t& state = buttonStates[size_t(button)];
    // A button already down keeps its state, so a repeated down event cannot turn kHeld back into
    // kPressed. One in kReleased does start a new press.
    if (state != kPressed && state != kHeld) state = kPressed;
}

bool cInputManager::AnyButtonPressed() const {
    for (int32_t state : buttonStates)
        if (state == kPressed) return true;
    return false;
}

int32_t cInputManager::GetKeyState(int slot) const {
    return slot >= 0 && slot < kKeyCount ? keyStates[size_t(slot)] : kUp;
}

int32_t cInputManager::GetButtonState(int button) const {
    return button >= 0 && button < kButtonCount ? buttonStates[size_t(button)] : kUp;
}

void cInputManager::HandleEvent(const PG50::TEvent& event) {
    const bool active = IsAppActive();
    switch (event.type) {
        case TEvent::kMouseDown:
            // Only button 0 asks whether the application is active; the other buttons are recorded
            // either way.
            if (active) {
                rawButtons[0] = kDownBit;
                PressButton(0);
            }
            if (IsCustomCursorShown()) {
                // The hardware kind answers false above while an animation plays, so a click
                // during one neither restarts it nor replaces the picture.
                StartAnimation();
                ApplyCursor();
            }
            break;
        case TEvent::kMouseUp:
            if (active) rawButtons[0] = 0;
            if (IsCustomCursorShown()) ApplyCursor();
            break;
        case TEvent::kMouseButton:
            switch (event.code) {
                case TEvent::kSecondaryDown:
                    rawButtons[1] = kDownBit;
                    PressButton(1);
                    break;
                case TEvent::kSecondaryUp:
                    rawButtons[1] = 0;
                    break;
                case TEvent::kMiddleDown:
                    rawButtons[2] = kDownBit;
                    PressButton(2);
                    break;
                case TEvent::kMiddleUp:
                    rawButtons[2] = 0;
                    break;
                // The side buttons report no up: they stay held until Reset.
                case TEvent::kButton3Down:
                    rawButtons[3] = kDownBit;
                    PressButton(3);
                    break;
                case TEvent::kButton4Down:
                    rawButtons[4] = kDownBit;
                    PressButton(4);
                    break;
                default:
                    break;
            }
            if (IsCustomCursorShown()) ApplyCursor();
            break;
        case TEvent::kMouseMove:
            MapPointer(event.point);
            if (IsCustomCursorShown()) {
                ApplyCursor();
                ShowSystemCursor(true);
            }
            break;
        case TEvent::kKeyDown: {
            const int32_t code = event.code == kUnderscore ? kMinus : event.code;
            if (code != 0) MapKey(code, true);
            // Shift is also taken from the modifier bits, so Shift+A marks both slots even when no
            // event for Shift itself came. Repeats do no harm, as MapKey ignores a key already
            // down.
            if (code != TEvent::kShiftKey && (event.modifiers & TEvent::kModShift) && TEvent::kShiftKey != 0)
                MapKey(TEvent::kShiftKey, true);
            break;
        }
        case TEvent::kKeyUp: {
            const int32_t code = event.code == kUnderscore ? kMinus : event.code;
            if (code != 0) MapKey(code, false);
            // Any key's release lets go of Shift as well.
            if (TEvent::kShiftKey != 0) MapKey(TEvent::kShiftKey, false);
            break;
        }
        default:
            break;
    }
}

void cInputManager::RemapPointer() {
    if (m_windowPointerKnown) MapPointer(m_windowPointer);
}

void cInputManager::MapPointer(const PG50::TPoint& windowPoint) {
    // Kept in window pixels, before mapping, so RemapPointer can apply a different matrix to the
    // same place.
    m_windowPointer = windowPoint;
    m_windowPointerKnown = true;
    const PG50::TMat4* screenMatrix = GetAppScreenMatrix();
    const PG50::TMat4 screen = screenMatrix ? *screenMatrix : PG50::TMat4::Identity();
    // The screen matrix leads from game to window, so its inverse is needed here. If it only
    // scales by 2, window point (200, 100) becomes game point (100, 50).
    const PG50::TVec2 game = TransformPointProjective(windowPoint, InvertMatrix(screen.To2D()));
    pointer = PG50::TPoint(ToPixel(game.x), ToPixel(game.y));
}

void cInputManager::UpdateKeyStates() {
    for (size_t i = 0; i < size_t(kKeyCount); ++i) {
        if (keyWentDown[i]) {
            // Takes precedence over the raw byte: a key tapped between two transitions reads
            // kPressed, then kReleased, then kUp. A held key released and pressed again in between
            // reads kPressed anew.
            keyStates[i] = kPressed;
            keyWentDown[i] = false;
        } else {
            Transition(keyStates[i], rawKeys[i]);
        }
    }
}

void cInputManager::UpdateButtonStates() {
    for (size_t i = 0; i < size_t(kButtonCount); ++i) Transition(buttonStates[i], rawButtons[i]);
}

// No kReleased is reported for what was down. A key still physically held reads kUp until another
// down event arrives, and that one counts as a new press.
void cInputManager::Reset() {
    rawKeys.fill(0);
    keyWentDown.fill(false);
    rawButtons.fill(0);
    keyStates.fill(kUp);
    buttonStates.fill(kUp);
}

void cInputManager::SetCursorVisible(bool visible) {
    if (visible == cursorVisible) return;
    cursorVisible = visible;
    // With custom cursors the framework's pointer stays hidden whichever way visibility changes,
    // and the request goes to the cursor manager's own ShowSystemCursor.
    if (customCursors) {
        PG50::TPlatform::ShowCursor(false);
        ShowSystemCursor(visible);
    } else {
        PG50::TPlatform::ShowCursor(visible);
    }
}
