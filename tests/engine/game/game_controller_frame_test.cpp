// The controller's update through the play screen's frame: the input lock and
// its automatic release, idle signals, Enter on a window's "ok_btn", the
// click outside a modal window, the cursor's opacity.
#include <gtest/gtest.h>

#include "frame_fixture.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "pg50/debug.h"
#include "pg50/event.h"
#include "scene/object.h"
#include "script/event.h"
#include "support/test_util.h"

namespace {

using hoe_test::AreaObject;
using hoe_test::FrameTest;
using hoe_test::Handlers;

using InputLockTest = FrameTest;

TEST_F(InputLockTest, TheAutomaticUnlockFiresOnceWhenItsTimeIsReached) {
    EnterRoom("");
    controller->AllowInput(false, false, 20.0f);
    PG50::pfDebugCaptureBegin();
    // Steps of 0.5 s add up to 20 exactly in the 40th update.
    for (int i = 0; i < 39; ++i) controller->Update(0.5f);
    // 39 steps make 19.5 s, one short of the 20. 0.5 has an exact binary form, so no rounding
    // error can move the release to another update.
    EXPECT_FALSE(controller->IsInputAllowed());
    EXPECT_FLOAT_EQ(controller->GetAutoUnlockElapsed(), 19.5f);
    EXPECT_FLOAT_EQ(controller->GetCursorAlpha(), 0.5f);
    controller->Update(0.5f);
    EXPECT_TRUE(controller->IsInputAllowed());
    EXPECT_TRUE(controller->IsAutoResumeInput());
    EXPECT_EQ(controller->GetAutoUnlockTime(), 0.0f);
    EXPECT_EQ(controller->GetAutoUnlockElapsed(), 0.0f);
    EXPECT_FLOAT_EQ(controller->GetCursorAlpha(), 1.0f);
    // 25 more seconds, longer than the 20 of the lock, would bring a second release and a second
    // debug line if the timer were still set.
    for (int i = 0; i < 50; ++i) controller->Update(0.5f);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(hoe_test::CountOf(debug, "Input automatically unlocked after 20.000000 seconds."), 1u) << debug;
}

TEST_F(InputLockTest, NoAutomaticUnlockDuringACutsceneOrWithoutATime) {
    EnterRoom("");
    // A time of 0 means no release at all, not an immediate one: the 100 steps make 50 s and the
    // lock still holds.
    controller->AllowInput(false, true, 0.0f);
    for (int i = 0; i < 100; ++i) controller->Update(0.5f);
    EXPECT_FALSE(controller->IsInputAllowed()) << "no time, no release";

    controller->AllowInput(false, false, 1.0f);
    // SetPendingState only notes the state and ApplyPendingState makes it current, so both have to
    // run before the updates below.
    app->SetPendingState(GAME_STATE_CUTSCENE);
    app->ApplyPendingState();
    // Ten steps are 5 s, five times the unlock time, yet nothing is added to the elapsed time.
    for (int i = 0; i < 10; ++i) controller->Update(0.5f);
    EXPECT_FALSE(controller->IsInputAllowed());
    EXPECT_EQ(controller->GetAutoUnlockElapsed(), 0.0f) << "the cutscene's time does not count";
}

using IdleTest = FrameTest;

TEST_F(IdleTest, AOneUnitMoveResetsTheIdleTimerAndAHeldButtonDoesNot) {
    UseGameFile("player_idle_time='0.5'");
    EnterRoom(Handlers({"OnMessage"}));
    cObject* room = controller->GetCurrentLocationRoot();
    std::vector<std::string> signals;
    // Both signals arrive as OnMessage, so the flag that is up during the event is what tells them
    // apart. The sender is kept as well, to show that they go to the room's root.
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (event != EventKind::OnMessage) return;
        for (const char* flag : {"$player_is_idle", "$player_idle_stopped"})
            if (controller->GetFlag(flag)) signals.push_back(std::string(sender == room ? "room " : "other ") + flag);
    };
    MoveTo(100, 100);
    Frame();
    EXPECT_EQ(controller->GetIdleTimer(), 0.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(controller->GetIdleTimer(), 0.2f);
    MoveTo(101, 100);
    Frame();
    EXPECT_EQ(controller->GetIdleTimer(), 0.0f) << "one unit is a move";

    Press();
    Frame();
    EXPECT_EQ(controller->GetIdleTimer(), 0.0f) << "a press is input";
    Frames(10);
    EXPECT_FLOAT_EQ(controller->GetIdleTimer(), 0.2f) << "a held button is not";
    Release();
    // Frames are 0.02 s long. The 10 with the button held and these 20 make 0.6 s, past the idle
    // time of 0.5; 20 alone would be 0.4 s, so the release must not restart the timer.
    Frames(20);
    EXPECT_TRUE(controller->IsPlayerIdle());
    EXPECT_EQ(signals, (std::vector<std::string>{"room $player_is_idle"}));
    MoveTo(50, 50);
    Frame();
    EXPECT_FALSE(controller->IsPlayerIdle());
    EXPECT_EQ(signals, (std::vector<std::string>{"room $player_is_idle", "room $player_idle_stopped"}));
}

TEST_F(IdleTest, TheDefaultIdleTimeNeverRaisesTheSignal) {
    EnterRoom(Handlers({"OnMessage"}));
    for (int i = 0; i < 1000; ++i) controller->UpdateLocation(1000.0f);
    EXPECT_FALSE(controller->IsPlayerIdle());
    EXPECT_FALSE(controller->GetFlag("$player_is_idle"));
}

using ModalWindowTest = FrameTest;

// What gives a window its rectangle (300, 300)-(500, 400): a part that
// takes no input, so nothing there is pointed.
constexpr const char* kBack = "<object name='back' enabled='false'><area x='300' y='300' w='200' h='100'/></object>";

// A window with an "ok_btn" two levels down, a "close" child made its close
// object, and a lever outside it. Every part has an area inside the window:
// a part without one would stretch its rectangle to the origin.
class WindowRoom : public FrameTest {
protected:
    void SetUp() override {
        // The lever covers (10, 10), the point the tests click outside the window, so a click let
        // through would reach its area.
        EnterRoom(AreaObject("lever", 0, 0, 50, 50) + "<object name='window' modal='true'>" + kBack +
                  Handlers({"OnMouseClick"}) + "<object name='close'>" + Handlers({"OnMouseClick"}) +
                  "</object><object name='body'><area x='310' y='310' w='50' h='20'/><object name='ok_btn'>"
                  "<area x='310' y='310' w='20' h='20'/>" +
                  Handlers({"OnMouseClick"}) + "</object></object></object>");
        window = Find("window");
        close = Find("close");
        ok = Find("ok_btn");
        window->SetCloseButton(close);
        // The window must already be on the modal stack after the entry, since the tests of this
        // class rest on it. The runs of the entry are then cleared, so Events counts only what a
        // test causes.
        ASSERT_EQ(controller->GetModalStack(), (std::vector<cObject*>{window}));
        controller->runs.clear();
    }
    void PressEnter() {
        KeyDown(PG50::TEvent::kEnter);
        Frame();
        KeyUp(PG50::TEvent::kEnter);
        Frames(2);
    }

    cObject* window = nullptr;
    cObject* close = nullptr;
    cObject* ok = nullptr;
};

TEST_F(WindowRoom, EnterClicksTheTopWindowsOkButton) {
    PressEnter();
    // The button lies inside "body", so the search goes below the window's direct children. The
    // window has a click handler of its own, which must not run for Enter.
    EXPECT_EQ(Events(ok), (std::vector<int32_t>{EventKind::OnMouseClick}));
    EXPECT_TRUE(Events(window).empty());

    // Without a window, or locked, Enter does nothing.
    controller->RemoveModal(window, false);
    PressEnter();
    window->SetVisible(false, 0.0f, false);
    window->SetVisible(true, 0.0f, false);
    // A time of 0 gives a lock without automatic release, so it lasts through the frames of the
    // next press. The final count of one click covers all three presses.
    controller->AllowInput(false, false, 0.0f);
    PressEnter();
    EXPECT_EQ(Events(ok), (std::vector<int32_t>{EventKind::OnMouseClick}));
}

TEST_F(WindowRoom, AReleaseOutsideTheWindowClicksItsCloseChild) {
    ClickAt(10, 10);
    EXPECT_EQ(Events(close), (std::vector<int32_t>{EventKind::OnMouseClick}));
    EXPECT_TRUE(Events(Find("lever")).empty()) << "the lever is outside the window";
    EXPECT_EQ(play->clicks, (std::vector<std::string>{"0 nothing"}));

    // Inside the window's rectangle nothing is closed.
    controller->runs.clear();
    // The point lies within 300 to 500 by 300 to 400 but on neither the body nor the button, so
    // the rectangle alone keeps the window open.
    ClickAt(450, 350);
    EXPECT_TRUE(Events(close).empty());
}

TEST_F(WindowRoom, NoCloseFromAHiddenOrDisabledCloseChild) {
    // Three clicks, each with a single reason not to close: disabled, then hidden, then no close
    // object set. The earlier reason is undone each time, so one cannot cover for another.
    close->SetEnabled(false, false);
    ClickAt(10, 10);
    close->SetEnabled(true, false);
    close->SetVisible(false, 0.0f, false);
    ClickAt(10, 10);
    window->SetCloseButton(nullptr);
    close->SetVisible(true, 0.0f, false);
    ClickAt(10, 10);
    EXPECT_TRUE(Events(close).empty());
    EXPECT_TRUE(controller->IsInputAllowed());
}

TEST_F(WindowRoom, AReleaseOutsideDropsACarriedObjectInstead) {
    cObject* key = new cObject();
    key->SetName("key");
    controller->GetCurrentLocationRoot()->AddChild(key);
    // The position is set before the key is put on the cursor, which makes (5, 5) the home it
    // returns to.
    key->SetPosition(PG50::TVec2(5.0f, 5.0f));
    controller->SetCursorObject(key, 0.0f, false, nullptr, false, true, nullptr);
    // The same click runs the close child when nothing is carried; here it is used up by the drop.
    ClickAt(10, 10);
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_EQ(key->GetPosition(), PG50::TVec2(5.0f, 5.0f)) << "back home";
    EXPECT_TRUE(Events(close).empty());
}

TEST_F(ModalWindowTest, TheHandCursorShowsOutsideTheWindowAndGoesInsideIt) {
    UseGameFile("hand_cursor='hand'");
    EnterRoom("<object name='window' modal='true'>" + std::string(kBack) + "<object name='close'/></object>");
    Find("window")->SetCloseButton(Find("close"));
    // Cursors set while the room was entered are removed, so the list holds just the changes made
    // by the two moves below.
    input->cursors.clear();
    MoveTo(10, 10);
    Frame();
    EXPECT_EQ(input->cursors, (std::vector<std::string>{"hand"}));
    EXPECT_TRUE(controller->IsHandCursorShown());
    MoveTo(310, 310);
    Frame();
    EXPECT_EQ(input->cursors, (std::vector<std::string>{"hand", "default"}));
}

}  // namespace
