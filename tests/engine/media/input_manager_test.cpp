// Input state: event translation, the key table, the per-frame states of
// buttons and keys, and the pointer in game pixels.
#include <gtest/gtest.h>

#include "app/application.h"
#include "engine/app/app_doubles.h"
#include "media/input_manager_impl.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "script/script_host.h"

namespace {

using hoe_test::cScopedApplication;
using PG50::TEvent;
using PG50::TPoint;

TEvent Event(int32_t type, int32_t code = 0, uint32_t modifiers = 0) {
    TEvent e;
    e.type = type;
    e.code = code;
    e.modifiers = modifiers;
    return e;
}

TEvent Move(int x, int y) {
    TEvent e = Event(TEvent::kMouseMove);
    e.point = TPoint(x, y);
    return e;
}

class InputState : public testing::Test {
protected:
    void SetUp() override {
        PG50::pfDebugSetQuiet(true);
        app->SetActive(true);
    }
    void TearDown() override {
        PG50::TPlatform::ResetForTests();
        PG50::pfDebugSetQuiet(false);
    }
    // What the application does for input once per running frame.
    void Frame() {
        input.previousPointer = input.pointer;
        input.UpdateKeyStates();
        input.UpdateButtonStates();
        input.Update(0.016f);
    }

    cScopedApplication app;
    cTextureCursorManager input;
};

TEST_F(InputState, ButtonClickedBetweenFramesReadsPressedReleasedUp) {
    input.HandleEvent(Event(TEvent::kMouseDown));
    input.HandleEvent(Event(TEvent::kMouseUp));
    // The down event marks it pressed at once, before any transition.
    EXPECT_EQ(input.GetButtonState(0), cInputManager::kPressed);
    EXPECT_TRUE(input.AnyButtonPressed());
    const int32_t expected[] = {cInputManager::kReleased, cInputManager::kUp, cInputManager::kUp};
    for (int32_t state : expected) {
        Frame();
        EXPECT_EQ(input.GetButtonState(0), state);
    }
}

TEST_F(InputState, ButtonHeldAcrossFrames) {
    // What the screens read during each frame (they update before the
    // transitions), after the event that came before it.
    struct Step {
        int32_t event;  // kNone: none
        int32_t seen;
    } steps[] = {
        {TEvent::kMouseDown, cInputManager::kPressed}, {TEvent::kNone, cInputManager::kHeld},
        {TEvent::kNone, cInputManager::kHeld},         {TEvent::kMouseUp, cInputManager::kHeld},
        {TEvent::kNone, cInputManager::kReleased},     {TEvent::kNone, cInputManager::kUp},
        {TEvent::kMouseDown, cInputManager::kPressed},
    };
    for (const Step& s : steps) {
        if (s.event != TEvent::kNone) input.HandleEvent(Event(s.event));
        EXPECT_EQ(input.GetButtonState(0), s.seen);
        Frame();
    }
}

TEST_F(InputState, PrimaryButtonIsIgnoredWhileInactive) {
    app->SetActive(false);
    input.HandleEvent(Event(TEvent::kMouseDown));
    EXPECT_EQ(input.rawButtons[0], 0);
    EXPECT_EQ(input.GetButtonState(0), cInputManager::kUp);
    app->SetActive(true);
    input.HandleEvent(Event(TEvent::kMouseDown));
    app->SetActive(false);
    input.HandleEvent(Event(TEvent::kMouseUp));  // lost: the button stays down
    Frame();
    Frame();
    EXPECT_EQ(input.GetButtonState(0), cInputManager::kHeld);
}

TEST_F(InputState, OtherButtonsByCode) {
    struct Case {
        int32_t code;
        int button;  // -1: none
        bool down;
    } cases[] = {
        {TEvent::kSecondaryDown, 1, true},
        {TEvent::kSecondaryUp, 1, false},
        {TEvent::kMiddleDown, 2, true},
        {TEvent::kMiddleUp, 2, false},
        {TEvent::kButton3Down, 3, true},
        {TEvent::kButton4Down, 4, true},
        {4, -1, false},
        {5, -1, false},
        {-7, -1, false},
    };
    for (const Case& c : cases) {
        cTextureCursorManager fresh;
        if (!c.down && c.button >= 0) fresh.rawButtons[size_t(c.button)] = cInputManager::kDownBit;
        fresh.HandleEvent(Event(TEvent::kMouseButton, c.code));
        for (int b = 0; b < cInputManager::kButtonCount; ++b) {
            const bool down = b == c.button && c.down;
            EXPECT_EQ(fresh.rawButtons[size_t(b)], down ? cInputManager::kDownBit : 0) << c.code << " " << b;
            EXPECT_EQ(fresh.GetButtonState(b), down ? cInputManager::kPressed : cInputManager::kUp) << c.code;
        }
    }
}

TEST_F(InputState, SideButtonStaysHeldUntilReset) {
    input.HandleEvent(Event(TEvent::kMouseButton, TEvent::kButton3Down));
    EXPECT_EQ(input.GetButtonState(3), cInputManager::kPressed);
    EXPECT_TRUE(input.AnyButtonPressed());
    for (int i = 0; i < 3; ++i) {
        Frame();
        EXPECT_EQ(input.GetButtonState(3), cInputManager::kHeld);
        EXPECT_FALSE(input.AnyButtonPressed());
    }
    input.pointer = TPoint(7, 8);
    input.previousPointer = TPoint(6, 5);
    input.Reset();
    Frame();
    EXPECT_EQ(input.GetButtonState(3), cInputManager::kUp);
    EXPECT_EQ(input.pointer, TPoint(7, 8));
}

TEST_F(InputState, KeysChangeOnlyAtTransitions) {
    // Down and up again between two transitions (a quick tap on a slow
    // frame): pressed once, then released, then up.
    input.HandleEvent(Event(TEvent::kKeyDown, 'A'));
    EXPECT_EQ(input.GetKeyState(30), cInputManager::kUp);
    input.HandleEvent(Event(TEvent::kKeyUp, 'A'));
    for (int32_t state : {cInputManager::kPressed, cInputManager::kReleased, cInputManager::kUp}) {
        Frame();
        EXPECT_EQ(input.GetKeyState(30), state);
    }

    // Held, let go and tapped again between two frames: a new press. The
    // repeats of a key held down are none.
    input.HandleEvent(Event(TEvent::kKeyDown, TEvent::kEnter));
    Frame();
    Frame();
    EXPECT_EQ(input.GetKeyState(cInputManager::kSlotEnter), cInputManager::kHeld);
    input.HandleEvent(Event(TEvent::kKeyUp, TEvent::kEnter));
    input.HandleEvent(Event(TEvent::kKeyDown, TEvent::kEnter));
    Frame();
    EXPECT_EQ(input.GetKeyState(cInputManager::kSlotEnter), cInputManager::kPressed);
    input.HandleEvent(Event(TEvent::kKeyDown, TEvent::kEnter));
    Frame();
    EXPECT_EQ(input.GetKeyState(cInputManager::kSlotEnter), cInputManager::kHeld);
    input.HandleEvent(Event(TEvent::kKeyUp, TEvent::kEnter));
    Frame();

    // A tap that a focus change (Reset) came between is forgotten.
    input.HandleEvent(Event(TEvent::kKeyDown, ' '));
    input.HandleEvent(Event(TEvent::kKeyUp, ' '));
    input.Reset();
    Frame();
    EXPECT_EQ(input.GetKeyState(cInputManager::kSlotSpace), cInputManager::kUp);

    input.HandleEvent(Event(TEvent::kKeyDown, TEvent::kEscape));
    const int32_t expected[] = {cInputManager::kPressed, cInputManager::kHeld, cInputManager::kHeld};
    for (int32_t state : expected) {
        Frame();
        EXPECT_EQ(input.GetKeyState(cInputManager::kSlotEscape), state);
    }
    input.HandleEvent(Event(TEvent::kKeyUp, TEvent::kEscape));
    Frame();
    EXPECT_EQ(input.GetKeyState(cInputManager::kSlotEscape), cInputManager::kReleased);
    Frame();
    EXPECT_EQ(input.GetKeyState(cInputManager::kSlotEscape), cInputManager::kUp);
}

TEST_F(InputState, ShiftGoesDownWithTheKeyAndUpWithAnyKey) {
    input.HandleEvent(Event(TEvent::kKeyDown, 'Z', TEvent::kModShift));
    input.HandleEvent(Event(TEvent::kKeyDown, ' '));
    EXPECT_EQ(input.rawKeys[44], cInputManager::kDownBit);
    EXPECT_EQ(input.rawKeys[cInputManager::kSlotShift], cInputManager::kDownBit);
    EXPECT_EQ(input.rawKeys[54], 0);  // Shift's second slot is never set
    input.HandleEvent(Event(TEvent::kKeyUp, ' '));
    EXPECT_EQ(input.rawKeys[cInputManager::kSlotShift], 0);
    EXPECT_EQ(input.rawKeys[44], cInputManager::kDownBit);

    // Shift + minus arrives as the underscore and lands on the minus slot.
    input.HandleEvent(Event(TEvent::kKeyDown, 95, TEvent::kModShift));
    EXPECT_EQ(input.rawKeys[cInputManager::kSlotMinus], cInputManager::kDownBit);
    EXPECT_EQ(input.rawKeys[cInputManager::kSlotShift], cInputManager::kDownBit);
    input.HandleEvent(Event(TEvent::kKeyUp, 95));
    EXPECT_EQ(input.rawKeys[cInputManager::kSlotMinus], 0);

    // Code 0 (a key the framework does not name) changes nothing but Shift.
    input.HandleEvent(Event(TEvent::kKeyDown, 0, TEvent::kModShift));
    EXPECT_EQ(input.rawKeys[0], 0);
    EXPECT_EQ(input.rawKeys[cInputManager::kSlotShift], cInputManager::kDownBit);
}

TEST_F(InputState, KeyTableSlots) {
    struct Case {
        int32_t code;
        int slot;
    } cases[] = {
        {TEvent::kEscape, 1},
        {'1', 2},
        {'9', 10},
        {'0', 11},
        {'-', 12},
        {'=', 13},
        {TEvent::kBackspace, 14},
        {'Q', 16},
        {'P', 25},
        {'[', 26},
        {']', 27},
        {TEvent::kEnter, 28},
        {TEvent::kControlKey, 29},
        {'A', 30},
        {'`', 41},
        {TEvent::kShiftKey, 42},
        {'\\', 43},
        {'M', 50},
        {',', 51},
        {'.', 52},
        {'/', 53},
        {'*', 55},
        {TEvent::kAltKey, 56},
        {' ', 57},
        {20, 58},
        {TEvent::kFnBase, 59},
        {TEvent::kFnBase + 9, 68},
        {144, 69},
        {145, 70},
        {12, 76},
        {'+', 78},
        {TEvent::kFnBase + 10, 85},
        {TEvent::kFnBase + 14, 89},
        {4, 96},
        {36, 97},
        {TEvent::kUp, 98},
        {TEvent::kPageUp, 99},
        {TEvent::kLeft, 100},
        {TEvent::kRight, 101},
        {35, 102},
        {TEvent::kDown, 103},
        {TEvent::kPageDown, 104},
        {-124, 105},
        {TEvent::kDelete, 106},
        // Not in the table.
        {TEvent::kFnBase + 15, -1},
        {'a', -1},
        {1000, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(cInputManager::FindKeySlot(c.code), c.slot) << c.code;
        cTextureCursorManager fresh;
        fresh.HandleEvent(Event(TEvent::kKeyDown, c.code));
        int down = 0;
        for (int slot = 0; slot < cInputManager::kKeyCount; ++slot) down += fresh.rawKeys[size_t(slot)] != 0;
        EXPECT_EQ(down, c.slot < 0 ? 0 : 1) << c.code;
    }
    // Reading past the arrays answers up.
    EXPECT_EQ(input.GetKeyState(-1), cInputManager::kUp);
    EXPECT_EQ(input.GetKeyState(256), cInputManager::kUp);
    EXPECT_EQ(input.GetButtonState(5), cInputManager::kUp);
}

TEST_F(InputState, EventsThatAreNotInputChangeNothing) {
    const int32_t types[] = {TEvent::kNone, TEvent::kMouseWheel, TEvent::kTextInput, 99};
    for (int32_t type : types) {
        TEvent e = Move(40, 40);
        e.type = type;
        e.code = 'A';
        input.HandleEvent(e);
    }
    EXPECT_EQ(input.pointer, TPoint());
    for (uint8_t raw : input.rawKeys) EXPECT_EQ(raw, 0);
}

class PointerMapping : public testing::Test {
protected:
    void TearDown() override { PG50::TPlatform::ResetForTests(); }
};

TEST_F(PointerMapping, WindowPixelsBecomeWholeGamePixels) {
    struct Case {
        const char* what;
        uint32_t desktopW, desktopH;
        bool fullscreen, widescreen;
        TPoint window, game;
    } cases[] = {
        {"window", 1920, 1080, false, false, {17, 523}, {17, 523}},
        // Scales 1.875 and 1.40625.
        {"normal game stretched", 1920, 1080, true, false, {1919, 1079}, {1023, 767}},
        {"normal game stretched, origin", 1920, 1080, true, false, {0, 0}, {0, 0}},
        // The widescreen game 1366 wide, scaled 1.40625 and moved 240 right:
        // left of the game area the pointer is negative, truncated toward 0.
        {"widescreen cut to height", 1920, 1080, true, true, {0, 10}, {-170, 7}},
        {"widescreen cut to height, right edge", 1920, 1080, true, true, {1679, 1079}, {1023, 767}},
        // Letterboxed above and below: 224 pixels, scale 0.75.
        {"portrait", 768, 1024, true, false, {1, 0}, {1, -298}},
        {"portrait, below", 768, 1024, true, false, {767, 1023}, {1022, 1065}},
    };
    for (const Case& c : cases) {
        cScopedApplication app;
        cApplicationConfig& config = app->GetConfig();
        config.widescreenMode = PG50::TDisplayMode{1366, 768, 32};
        config.desktopWidth = c.desktopW;
        config.desktopHeight = c.desktopH;
        config.ChooseDisplayModes(*app);
        PG50::pfDebugSetQuiet(true);
        app->SetDisplayMode(c.fullscreen, c.widescreen, false);
        PG50::pfDebugSetQuiet(false);
        cTextureCursorManager input;
        input.pointer = TPoint(5, 5);
        input.HandleEvent(Move(c.window.x, c.window.y));
        EXPECT_EQ(input.pointer, c.game) << c.what;
        // Movement leaves the previous position to the frame.
        EXPECT_EQ(input.previousPointer, TPoint()) << c.what;
    }
}

// The display changes under a pointer that stands still (the widescreen
// option in full screen, Alt+Enter): no move comes, and the pointer's place
// in the game follows the new matrix from its last place in the window.
TEST_F(PointerMapping, ADisplayChangeMapsTheStillPointerAgain) {
    struct Case {
        const char* what;
        bool fullscreen, widescreen, toFullscreen, toWidescreen;
        bool moved;
        TPoint game;
    } cases[] = {
        // (0, 10) of the screen: left of the cut wide game, then the
        // stretched normal game's edge.
        {"widescreen off in full screen", true, true, true, false, true, {0, 7}},
        {"widescreen on in full screen", true, false, true, true, true, {-170, 7}},
        // The window shows the wide game at scale 1, 171 pixels right.
        {"to a window", true, true, false, true, true, {-171, 10}},
        {"no move yet", true, true, true, false, false, {5, 5}},
    };
    for (const Case& c : cases) {
        cScopedApplication app;
        cApplicationConfig& config = app->GetConfig();
        config.widescreenMode = PG50::TDisplayMode{1366, 768, 32};
        config.desktopWidth = 1920;
        config.desktopHeight = 1080;
        config.ChooseDisplayModes(*app);
        app->SetCursorManager(std::make_unique<cTextureCursorManager>());
        cInputManager& input = *app->GetCursorManager();
        input.pointer = TPoint(5, 5);
        PG50::pfDebugSetQuiet(true);
        app->SetDisplayMode(c.fullscreen, c.widescreen, false);
        if (c.moved) input.HandleEvent(Move(0, 10));
        app->SetDisplayMode(c.toFullscreen, c.toWidescreen, false);
        PG50::pfDebugSetQuiet(false);
        EXPECT_EQ(input.pointer, c.game) << c.what;
    }
}

TEST_F(PointerMapping, ScriptHostAnswersTheManagersPointer) {
    cScopedApplication app;
    TPoint p(-1, -1);
    EXPECT_FALSE(GetScriptHost().GetPointerPosition(p));
    EXPECT_EQ(p, TPoint(-1, -1));
    app->SetCursorManager(std::make_unique<cTextureCursorManager>());
    app->GetCursorManager()->HandleEvent(Move(12, 34));
    ASSERT_TRUE(GetScriptHost().GetPointerPosition(p));
    EXPECT_EQ(p, TPoint(12, 34));
}

}  // namespace
