/*
 * Turns SDL's window, mouse, keyboard and text events into framework events, one call per event
 * and with no state kept between calls. TranslateSdlEvent switches on the SDL type, fills the
 * TEvent it was given and answers whether there is anything to deliver. Mouse buttons go through
 * TranslateButton, while keys take their code from KeyCodeFromSdl and their flags from Modifiers.
 * Pointer positions come out in SDL's window coordinates; WindowToDrawable is a separate step that
 * scales them.
 */
#include "pg50/sdl_input.h"

#include <SDL.h>

namespace PG50::detail {

// Contiguous ranges are computed first and the switch takes the rest, so a key caught by a range
// never reaches its case below. The code names the key rather than the character typed: A gives
// 'A' with or without Shift, and typed characters arrive as text input events instead.
int32_t KeyCodeFromSdl(int32_t sym, uint16_t mod) {
    const bool shift = (mod & KMOD_SHIFT) != 0;
    const bool numLock = (mod & KMOD_NUM) != 0;
    if (sym >= SDLK_a && sym <= SDLK_z) return sym - SDLK_a + 'A';
    if (sym >= SDLK_0 && sym <= SDLK_9) return sym;
    if (sym >= SDLK_F1 && sym <= SDLK_F12) return TEvent::kFnBase + (sym - SDLK_F1);
    // SDL numbers F13 to F24 apart from F1 to F12, so they need a range of their own. Adding 12
    // makes the codes run on: F12 is kFnBase + 11 and F13 is kFnBase + 12.
    if (sym >= SDLK_F13 && sym <= SDLK_F24) return TEvent::kFnBase + 12 + (sym - SDLK_F13);
    // With Num Lock on, keypad digits give the same codes as the main row: keypad 7 is '1' + 6,
    // which is '7'. Without it they fall through to the caret cases in the switch. Keypad 0 is not
    // in this range because SDL places it after 9, so it has its own case.
    if (sym >= SDLK_KP_1 && sym <= SDLK_KP_9 && numLock) return '1' + (sym - SDLK_KP_1);
    switch (sym) {
        case SDLK_MINUS:
            // The one key whose code depends on Shift: 95 is the underscore, 45 the minus sign.
            return shift ? 95 : 45;
        case SDLK_EQUALS:
        case SDLK_LEFTBRACKET:
        case SDLK_RIGHTBRACKET:
        case SDLK_SEMICOLON:
        case SDLK_QUOTE:
        case SDLK_BACKQUOTE:
        case SDLK_BACKSLASH:
        case SDLK_COMMA:
        case SDLK_PERIOD:
        case SDLK_SLASH:
        case SDLK_SPACE:
            return sym;  // SDL's codes of these keys are their ASCII characters
        case SDLK_ESCAPE:
            return TEvent::kEscape;
        case SDLK_BACKSPACE:
            return TEvent::kBackspace;
        case SDLK_TAB:
            return TEvent::kTab;
        case SDLK_RETURN:
        case SDLK_RETURN2:
        // The keypad's Enter shares the code of Return, so Alt with either one toggles full screen
        // in TranslateSdlEvent.
        case SDLK_KP_ENTER:
            return TEvent::kEnter;
        case SDLK_LCTRL:
        case SDLK_RCTRL:
            return TEvent::kControlKey;
        case SDLK_LSHIFT:
        case SDLK_RSHIFT:
            return TEvent::kShiftKey;
        case SDLK_LALT:
        case SDLK_RALT:
            return TEvent::kAltKey;
        case SDLK_DELETE:
            return TEvent::kDelete;
        case SDLK_UP:
            return TEvent::kUp;
        case SDLK_DOWN:
            return TEvent::kDown;
        case SDLK_LEFT:
            return TEvent::kLeft;
        case SDLK_RIGHT:
            return TEvent::kRight;
        case SDLK_PAGEUP:
            return TEvent::kPageUp;
        case SDLK_PAGEDOWN:
            return TEvent::kPageDown;
        case SDLK_HOME:
            return TEvent::kHome;
        case SDLK_END:
            return TEvent::kEnd;
        case SDLK_CAPSLOCK:
            return 20;
        case SDLK_NUMLOCKCLEAR:
            return 144;
        case SDLK_SCROLLLOCK:
            return 145;
        case SDLK_KP_MULTIPLY:
            return 42;
        case SDLK_KP_PLUS:
            return 43;
        case SDLK_KP_MINUS:
            return 45;
        case SDLK_KP_DIVIDE:
            return 47;
        case SDLK_KP_0:
            return numLock ? '0' : 0;
        case SDLK_KP_PERIOD:
            return numLock ? 46 : TEvent::kDelete;
        // The keypad's digits without Num Lock move the caret.
        case SDLK_KP_8:
            return TEvent::kUp;
        case SDLK_KP_2:
            return TEvent::kDown;
        case SDLK_KP_4:
            return TEvent::kLeft;
        case SDLK_KP_6:
            return TEvent::kRight;
        case SDLK_KP_9:
            return TEvent::kPageUp;
        case SDLK_KP_3:
            return TEvent::kPageDown;
        case SDLK_KP_7:
            return TEvent::kHome;
        case SDLK_KP_1:
            return TEvent::kEnd;
        case SDLK_KP_5:
            return 12;
        default:
            return 0;
    }
}

// Each axis scales by its own ratio, and the division drops the fraction. With a window 800 wide
// and a drawable 1600 wide, x = 100 becomes 100 * 1600 / 800 = 200. The size check comes first
// because the window sizes are divisors.
TPoint WindowToDrawable(const TPoint& point, int windowWidth, int windowHeight, int drawableWidth,
                        int drawableHeight) {
    if (windowWidth <= 0 || windowHeight <= 0 || drawableWidth <= 0 || drawableHeight <= 0) return point;
    if (windowWidth == drawableWidth && windowHeight == drawableHeight) return point;
    // The product is taken in 64 bits, since a coordinate times a drawable size may not fit in 32;
    // only the quotient is narrowed.
    return TPoint(int32_t(int64_t(point.x) * drawableWidth / windowWidth),
                  int32_t(int64_t(point.y) * drawableHeight / windowHeight));
}

namespace {

// SDL's masks cover the left and right key together, so either one sets the flag. Lock keys such
// as Num Lock set none.
uint32_t Modifiers(uint16_t mod) {
    uint32_t m = 0;
    if (mod & KMOD_SHIFT) m |= TEvent::kModShift;
    if (mod & KMOD_CTRL) m |= TEvent::kModControl;
    if (mod & KMOD_ALT) m |= TEvent::kModAlt;
    return m;
}

// The left button has event types of its own, while the others share kMouseButton and differ by
// code. Code that handles presses in general must therefore look at both forms.
bool TranslateButton(const SDL_MouseButtonEvent& b, bool down, TEvent& out) {
    out.point = TPoint(b.x, b.y);
    switch (b.button) {
        case SDL_BUTTON_LEFT:
            out.type = down ? TEvent::kMouseDown : TEvent::kMouseUp;
            return true;
        case SDL_BUTTON_RIGHT:
            out.type = TEvent::kMouseButton;
            out.code = down ? TEvent::kSecondaryDown : TEvent::kSecondaryUp;
            return true;
        case SDL_BUTTON_MIDDLE:
            out.type = TEvent::kMouseButton;
            out.code = down ? TEvent::kMiddleDown : TEvent::kMiddleUp;
            return true;
        case SDL_BUTTON_X1:
        case SDL_BUTTON_X2:
            // The side buttons have codes for the press only, so their release is dropped.
            if (!down) return false;
            out.type = TEvent::kMouseButton;
            out.code = b.button == SDL_BUTTON_X1 ? TEvent::kButton3Down : TEvent::kButton4Down;
            return true;
        default:
            return false;
    }
}

}  // namespace

bool TranslateSdlEvent(const SDL_Event& sdl, TEvent& out) {
    // Clears whatever an earlier event left in out, so a case sets only the fields it needs. This
    // happens even when the answer turns out to be false.
    out = TEvent();
    switch (sdl.type) {
        case SDL_QUIT:
            out.type = TEvent::kQuit;
            return true;
        case SDL_WINDOWEVENT:
            switch (sdl.window.event) {
                case SDL_WINDOWEVENT_CLOSE:
                    out.type = TEvent::kQuit;
                    return true;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    out.type = TEvent::kActivate;
                    // The code carries the new focus state: 1 when gained, 0 when lost.
                    out.code = sdl.window.event == SDL_WINDOWEVENT_FOCUS_GAINED ? 1 : 0;
                    return true;
                default:
                    return false;
            }
        case SDL_MOUSEMOTION:
            out.type = TEvent::kMouseMove;
            out.point = TPoint(sdl.motion.x, sdl.motion.y);
            return true;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            return TranslateButton(sdl.button, sdl.type == SDL_MOUSEBUTTONDOWN, out);
        case SDL_MOUSEWHEEL: {
            int32_t y = sdl.wheel.y;
            // A flipped wheel reports its steps with the sign reversed; negating them gives the
            // same direction on either setting.
            if (sdl.wheel.direction == SDL_MOUSEWHEEL_FLIPPED) y = -y;
            // A purely horizontal scroll has no vertical steps and makes no event.
            if (y == 0) return false;
            out.type = TEvent::kMouseWheel;
            out.wheel = y;
            return true;
        }
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            const SDL_Keysym& k = sdl.key.keysym;
            out.modifiers = Modifiers(k.mod);
            // A key without a code still makes an event, with code 0, so receivers must expect
            // that value.
            out.code = KeyCodeFromSdl(k.sym, k.mod);
            const bool down = sdl.type == SDL_KEYDOWN;
            // Tested before the ordinary key event is filled in, so this press is not also
            // delivered as an Enter key. Its release still arrives as kKeyUp.
            if (down && out.code == TEvent::kEnter && (k.mod & KMOD_ALT)) {
                // Alt + Enter toggles full screen once, however long it is held.
                if (sdl.key.repeat) return false;
                // The code and modifiers set above are cleared again, so the toggle carries no
                // trace of the keys.
                out.type = TEvent::kToggleFullscreen;
                out.code = 0;
                out.modifiers = 0;
                return true;
            }
            out.type = down ? TEvent::kKeyDown : TEvent::kKeyUp;
            return true;
        }
        case SDL_TEXTINPUT:
            if (!sdl.text.text[0]) return false;
            out.type = TEvent::kTextInput;
            out.text = str(sdl.text.text);
            return true;
        default:
            return false;
    }
}

}  // namespace PG50::detail
