// SDL events to framework events: the key codes and the events that make none.
#include <gtest/gtest.h>

#include <SDL.h>

#include "pg50/event.h"
#include "pg50/sdl_input.h"

using namespace PG50;
using detail::KeyCodeFromSdl;
using detail::TranslateSdlEvent;
using detail::WindowToDrawable;

namespace {

// Feeds SDL key symbols, whole SDL events and pointer positions to the functions that turn them
// into the framework's own, and compares the results. The key table asks for a code directly from
// a symbol and its modifier bits. The event test goes through the full translation, which returns
// false when an SDL event makes none and otherwise fills the event passed in. The last table
// checks the scaling of positions on its own, without an event around them.
TEST(InputEvents, KeysGetTheFrameworkCodes) {
    struct Case {
        SDL_Keycode sym;
        // SDL's modifier bits matter for some keys: minus gives 45 alone and 95 with shift, while
        // 9 stays '9' with shift. With KMOD_NUM keypad 7 is a digit; without it keypad 8 is the up
        // arrow.
        uint16_t mod;
        // Letters have their capital's code with or without shift. 0 means the key has no
        // framework code, as for Insert and Print Screen.
        int32_t code;
    } const cases[] = {
        {SDLK_a, 0, 'A'},
        {SDLK_z, KMOD_LSHIFT, 'Z'},
        {SDLK_0, 0, '0'},
        {SDLK_9, KMOD_RSHIFT, '9'},
        {SDLK_MINUS, 0, 45},
        {SDLK_MINUS, KMOD_LSHIFT, 95},
        {SDLK_EQUALS, 0, 61},
        {SDLK_LEFTBRACKET, 0, 91},
        {SDLK_RIGHTBRACKET, 0, 93},
        {SDLK_SEMICOLON, 0, 59},
        {SDLK_QUOTE, 0, 39},
        {SDLK_BACKQUOTE, 0, 96},
        {SDLK_BACKSLASH, 0, 92},
        {SDLK_COMMA, 0, 44},
        {SDLK_PERIOD, 0, 46},
        {SDLK_SLASH, 0, 47},
        {SDLK_SPACE, 0, 32},
        {SDLK_ESCAPE, 0, TEvent::kEscape},
        {SDLK_BACKSPACE, 0, TEvent::kBackspace},
        {SDLK_TAB, 0, TEvent::kTab},
        {SDLK_RETURN, 0, TEvent::kEnter},
        {SDLK_KP_ENTER, 0, TEvent::kEnter},
        {SDLK_RCTRL, 0, TEvent::kControlKey},
        {SDLK_LSHIFT, KMOD_LSHIFT, TEvent::kShiftKey},
        {SDLK_RALT, 0, TEvent::kAltKey},
        {SDLK_DELETE, 0, TEvent::kDelete},
        {SDLK_F1, 0, TEvent::kFnBase},
        {SDLK_F12, 0, TEvent::kFnBase + 11},
        {SDLK_F15, 0, TEvent::kFnBase + 14},
        {SDLK_UP, 0, TEvent::kUp},
        {SDLK_DOWN, 0, TEvent::kDown},
        {SDLK_LEFT, 0, TEvent::kLeft},
        {SDLK_RIGHT, 0, TEvent::kRight},
        {SDLK_PAGEUP, 0, TEvent::kPageUp},
        {SDLK_PAGEDOWN, 0, TEvent::kPageDown},
        {SDLK_HOME, 0, 36},
        {SDLK_END, 0, 35},
        {SDLK_CAPSLOCK, 0, 20},
        {SDLK_NUMLOCKCLEAR, 0, 144},
        {SDLK_SCROLLLOCK, 0, 145},
        {SDLK_KP_MULTIPLY, 0, 42},
        {SDLK_KP_PLUS, 0, 43},
        {SDLK_KP_MINUS, 0, 45},
        {SDLK_KP_7, KMOD_NUM, '7'},
        {SDLK_KP_0, KMOD_NUM, '0'},
        {SDLK_KP_PERIOD, KMOD_NUM, 46},
        {SDLK_KP_5, 0, 12},
        {SDLK_KP_8, 0, TEvent::kUp},
        {SDLK_KP_1, 0, 35},
        {SDLK_KP_PERIOD, 0, TEvent::kDelete},
        {SDLK_INSERT, 0, 0},
        {SDLK_PRINTSCREEN, 0, 0},
    };
    // One loop checks the whole table, so a failure prints the key's name and modifiers to tell
    // which row broke.
    for (const Case& c : cases)
        EXPECT_EQ(KeyCodeFromSdl(c.sym, c.mod), c.code) << SDL_GetKeyName(c.sym) << " mod " << c.mod;
}

TEST(InputEvents, ModifiersRepeatsAndEventsThatMakeNone) {
    SDL_Event e{};
    TEvent out;
    e.type = SDL_KEYDOWN;
    e.key.keysym.sym = SDLK_q;
    // Right Ctrl and left Alt must come out as the plain control and alt bits, without their side,
    // and Caps Lock must leave no bit behind.
    e.key.keysym.mod = KMOD_RCTRL | KMOD_LALT | KMOD_CAPS;
    e.key.repeat = 1;  // a held key repeats as key downs
    ASSERT_TRUE(TranslateSdlEvent(e, out));
    EXPECT_EQ(out.type, TEvent::kKeyDown);
    EXPECT_EQ(out.code, 'Q');
    EXPECT_EQ(out.modifiers, TEvent::kModControl | TEvent::kModAlt);

    // The modifiers set above still hold, so this is Enter with Alt down, and repeat is still 1.
    // The repeat is swallowed, otherwise holding the keys would flip the screen mode over and
    // over.
    e.key.keysym.sym = SDLK_RETURN;  // a held Alt + Enter toggles once
    EXPECT_FALSE(TranslateSdlEvent(e, out));
    e.key.repeat = 0;
    ASSERT_TRUE(TranslateSdlEvent(e, out));
    EXPECT_EQ(out.type, TEvent::kToggleFullscreen);

    // SDL_Event is a union, so the key fields share memory with the button fields; clearing it
    // keeps old values out of the next case.
    e = SDL_Event{};
    e.type = SDL_MOUSEBUTTONUP;  // side buttons report no up
    e.button.button = SDL_BUTTON_X2;
    EXPECT_FALSE(TranslateSdlEvent(e, out));

    e = SDL_Event{};
    e.type = SDL_MOUSEWHEEL;
    e.wheel.y = 3;
    // A flipped wheel reports its direction reversed, so the translation negates it: 3 becomes -3.
    e.wheel.direction = SDL_MOUSEWHEEL_FLIPPED;
    ASSERT_TRUE(TranslateSdlEvent(e, out));
    EXPECT_EQ(out.type, TEvent::kMouseWheel);
    EXPECT_EQ(out.wheel, -3);

    e = SDL_Event{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_MOVED;
    EXPECT_FALSE(TranslateSdlEvent(e, out));
    e.type = SDL_QUIT;
    ASSERT_TRUE(TranslateSdlEvent(e, out));
    EXPECT_EQ(out.type, TEvent::kQuit);
}

// Pointer positions come in window pixels and go on in drawable pixels: the
// same where both sizes agree, scaled on a high-DPI screen.
TEST(InputEvents, PointerPositionsScaleToTheDrawable) {
    struct Case {
        TPoint point;
        // Window width and height, then drawable width and height.
        int ww, wh, dw, dh;
        TPoint expected;
    } cases[] = {
        {{100, 50}, 800, 600, 800, 600, {100, 50}},
        {{100, 50}, 800, 600, 1600, 1200, {200, 100}},
        {{799, 599}, 800, 600, 1200, 900, {1198, 898}},
        {{-3, 7}, 800, 600, 1600, 1200, {-6, 14}},  // outside the window, as SDL reports a captured pointer
        {{100, 50}, 0, 600, 1600, 1200, {100, 50}},  // no window size yet
    };
    for (const Case& c : cases) {
        // Each axis is multiplied by drawable over window size and the fraction is dropped: 799 *
        // 1200 / 800 is 1198.5, giving 1198. A window width of 0 cannot be divided by, so that
        // point must come back unchanged.
        const TPoint p = WindowToDrawable(c.point, c.ww, c.wh, c.dw, c.dh);
        EXPECT_EQ(p.x, c.expected.x) << c.point.x << "," << c.point.y << " in " << c.dw;
        EXPECT_EQ(p.y, c.expected.y) << c.point.x << "," << c.point.y << " in " << c.dh;
    }
}

}  // namespace
