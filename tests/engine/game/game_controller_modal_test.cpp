// The modal stack's removal, and the object carried by the pointer: taken,
// snapping after the pointer, held in bounds, dropped back home.
#include <gtest/gtest.h>

#include <cmath>

#include "frame_fixture.h"
#include "game/game_controller.h"
#include "objects/message.h"
#include "objects/widget_kinds.h"
#include "scene/object.h"
#include "scene/transform_controller.h"
#include "script/event.h"

namespace {

using hoe_test::AreaObject;
using hoe_test::FrameTest;
using hoe_test::Handlers;

using ModalStackTest = FrameTest;

// The stack accepts the same object twice and its back is the top. From a, b, a one removal of a
// leaves just b, and with the stack empty the current location's root is the top object again.
TEST_F(ModalStackTest, OneRemovalTakesEveryEntryOfTheObject) {
    EnterRoom("<object name='a'/><object name='b'/>");
    cObject* a = Find("a");
    cObject* b = Find("b");
    controller->PushModal(a);
    controller->PushModal(b);
    controller->PushModal(a);
    EXPECT_EQ(controller->GetModalStack(), (std::vector<cObject*>{a, b, a}));
    EXPECT_EQ(controller->GetTopObject(), a);
    controller->RemoveModal(a, true);
    EXPECT_EQ(controller->GetModalStack(), (std::vector<cObject*>{b}));
    controller->RemoveModal(b, true);
    EXPECT_EQ(controller->GetTopObject(), controller->GetCurrentLocationRoot());
}

TEST_F(ModalStackTest, RemovingAnObjectNotOnTheStackChangesNothing) {
    EnterRoom("<object name='a'/><object name='b'/>");
    cObject* a = Find("a");
    controller->PushModal(a);
    // Unlocking on close is armed and input is blocked after the push, so the input state shows
    // whether a removal really took an entry off: removing b leaves it blocked, removing a opens
    // it.
    controller->SetUnlockOnModalClose(true);
    controller->AllowInput(false, false, 0.0f);
    controller->RemoveModal(Find("b"), true);
    EXPECT_FALSE(controller->IsInputAllowed()) << "no unlock for an object that was not there";
    EXPECT_EQ(controller->GetModalStack(), (std::vector<cObject*>{a}));
    controller->RemoveModal(a, true);
    EXPECT_TRUE(controller->IsInputAllowed()) << "a location window closing unlocks";
}

TEST_F(ModalStackTest, TheItemMakerCanBeSkippedAndLetsTheLocationRun) {
    dir.Write("gui.xml", "<root><object name='gui'><object name='maker'/><object name='dialog'/></object></root>");
    UseGameFile("gui='gui.xml'");
    EnterRoom("<object name='a'/>");
    cObject* room = controller->GetCurrentLocationRoot();
    cObject* maker = controller->FindGuiObject("maker");
    controller->itemMaker = maker;
    controller->PushModal(maker);
    EXPECT_EQ(controller->GetTopObject(), maker);
    // Passing true skips the item maker wherever it stands. Alone it gives way to the room, and in
    // the stack maker, a, maker the answer is a, while false still returns the maker.
    EXPECT_EQ(controller->GetTopObject(true), room) << "alone on the stack";
    controller->PushModal(Find("a"));
    controller->PushModal(maker);
    EXPECT_EQ(controller->GetTopObject(true), Find("a"));
    EXPECT_EQ(controller->GetTopObject(false), maker);
    // This takes off both entries of the maker, and the next line the one of a, so the timer part
    // below starts from an empty stack.
    controller->RemoveModal(maker, false);
    controller->RemoveModal(Find("a"), false);

    // The location keeps running under the item maker, not under another
    // window of the interface.
    controller->PushModal(maker);
    // The room's timer serves as the probe for whether the location is updated: five frames under
    // the maker must bring it below its starting 1.0.
    room->SetTimer(1.0f, 10.0f, 0.0f);
    Frames(5);
    EXPECT_LT(room->GetTimerRemaining(), 1.0f);
    controller->PushModal(controller->FindGuiObject("dialog"));
    const float remaining = room->GetTimerRemaining();
    Frames(5);
    // Exact equality of floats is fine here, because a location that is stopped does not touch its
    // timer at all.
    EXPECT_EQ(room->GetTimerRemaining(), remaining);
}

using CursorObjectTest = FrameTest;

TEST_F(CursorObjectTest, ASnapCoversItsShareOfTheWayEachFrameThenSticks) {
    EnterRoom("<object name='key'/>");
    cObject* key = Find("key");
    // The pointer is 100 units from the key along x alone, so the x positions below read directly
    // as the percentage of the way covered.
    MoveTo(100, 0);
    Frame();
    controller->SetCursorObject(key, 0.5f, false, nullptr, false, true, nullptr);
    EXPECT_FALSE(key->IsEnabled()) << "a carried object takes no clicks";
    EXPECT_EQ(controller->GetHomePosition(), PG50::TVec2(0.0f, 0.0f));

    // 0.1 / 0.5: a fifth of what is left, every frame.
    std::vector<float> xs;
    // After n updates x is 100 * (1 - 0.8^n): 20, 36, 48.8 and so on. Twelve updates leave about
    // 6.9 units to go, still outside the 5 at which it sticks.
    for (int i = 0; i < 12; ++i) {
        controller->UpdateCursorObject(0.1f);
        xs.push_back(key->GetPosition().x);
    }
    EXPECT_NEAR(xs[0], 20.0f, 1e-3f);
    EXPECT_NEAR(xs[1], 36.0f, 1e-3f);
    EXPECT_NEAR(xs[2], 48.8f, 1e-3f);
    // 100 * 0.8^n is within 5 units after n = 14; until then it keeps
    // snapping, and the first update within 5 units sticks.
    for (int i = 0; i < 2; ++i) controller->UpdateCursorObject(0.1f);
    // Fourteen updates leave 100 * 0.8^14, about 4.4 units. The key is already near enough, but
    // that is only noticed at the start of the next update, so the snap time is still above zero.
    EXPECT_GT(100.0f - key->GetPosition().x, 4.0f);
    EXPECT_GT(controller->GetSnapTime(), 0.0f);
    controller->UpdateCursorObject(0.1f);
    // The comparison is exact because sticking puts the key on the pointer itself and no longer
    // approaches it by a share.
    EXPECT_EQ(key->GetPosition().x, 100.0f);
    EXPECT_EQ(controller->GetSnapTime(), 0.0f) << "it sticks from now on";
    MoveTo(300, 40);
    // Once stuck, the same 0.1 step covers the whole jump to (300, 40), not a fifth of it.
    controller->UpdateCursorObject(0.1f);
    EXPECT_EQ(key->GetPosition(), PG50::TVec2(300.0f, 40.0f));
}

TEST_F(CursorObjectTest, DroppingWithTimeZeroGoesHomeAtOnce) {
    EnterRoom("<object name='key'><transform><position x='30' y='40'/></transform>" +
              Handlers({"OnDrop", "OnTransformEnd"}) + "</object><object name='shadow'/>");
    cObject* key = Find("key");
    cObject* shadow = Find("shadow");
    MoveTo(200, 100);
    controller->SetCursorObject(key, 0.0f, true, nullptr, false, true, nullptr);
    EXPECT_EQ(key->GetPosition(), PG50::TVec2(200.0f, 100.0f)) << "a snap time of 0 is on the pointer at once";
    // The second object follows at the given scale: the pointer at (200, 100) times 2 puts the
    // shadow at (400, 200). It moves on the next update, hence the call that follows.
    controller->SyncCursorObjectWithTarget(shadow, 2.0f);
    controller->UpdateCursorObject(0.02f);
    EXPECT_EQ(shadow->GetPosition(), PG50::TVec2(400.0f, 200.0f));

    // Clearing the log here leaves only the drop's own events, whose order is checked: OnDrop
    // comes before OnTransformEnd, even though nothing flew.
    controller->runs.clear();
    controller->SetCursorObject(nullptr, 0.0f, false, nullptr, true, true, nullptr);
    EXPECT_EQ(key->GetPosition(), PG50::TVec2(30.0f, 40.0f));
    EXPECT_EQ(shadow->GetPosition(), PG50::TVec2(60.0f, 80.0f)) << "home times its scale";
    EXPECT_EQ(Events(key), (std::vector<int32_t>{EventKind::OnDrop, EventKind::OnTransformEnd}));
    // One drop releases everything tied to carrying: the object, the second object synced to it
    // and the keep flag.
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_EQ(controller->GetSecondCursorObject(), nullptr);
    EXPECT_FALSE(controller->IsKeepItemOnCursor());
}

TEST_F(CursorObjectTest, ADropWithTimeAnimatesHomeOrToTheAnchor) {
    EnterRoom(
        "<object name='key'><transform><position x='30' y='40'/></transform></object>"
        "<object name='hook'><transform><position x='500' y='60'/><pivot x='10' y='10'/></transform></object>");
    cObject* key = Find("key");
    MoveTo(200, 100);
    // The anchor is handed over at the pick-up and remembered; the drop below passes none and
    // still flies to the hook and not to (30, 40).
    controller->SetCursorObject(key, 0.0f, false, nullptr, false, true, Find("hook"));
    controller->SetCursorObject(nullptr, 0.5f, false, nullptr, false, true, nullptr);
    ASSERT_NE(key->GetController(), nullptr) << "it flies";
    // Thirty frames of 0.02 make 0.6 seconds, enough for the 0.5 second flight to end. The goal is
    // (500, 60) less the hook's pivot of (10, 10), with the key's own pivot at zero: (490, 50).
    for (int i = 0; i < 30; ++i) Frame(0.02f);
    EXPECT_NEAR(key->GetPosition().x, 490.0f, 0.01f) << "the anchor less both pivots";
    EXPECT_NEAR(key->GetPosition().y, 50.0f, 0.01f);

    // With its own animation running, the carried object is left where it is.
    MoveTo(100, 100);
    controller->SetCursorObject(key, 0.0f, false, nullptr, false, true, nullptr);
    // The animation has to start after the pick-up and still be running at the drop. Although it
    // changes only the scale, it is enough to keep the drop from moving the key, even with a time
    // of 0.
    cTransformation::AnimateProperty(key, kPropertyScale, 1.0f, false, false, false, 200.0f, 200.0f);
    controller->SetCursorObject(nullptr, 0.0f, false, nullptr, false, true, nullptr);
    EXPECT_EQ(key->GetPosition(), PG50::TVec2(100.0f, 100.0f));
}

// A window of the interface stops the location under it: the carried object
// it lets go of is home at once, its way home run to the end, where it would
// hang until the window closed. A window of the location keeps it.
TEST_F(CursorObjectTest, AWindowOfTheInterfacePutsItHomeAtOnce) {
    dir.Write("gui.xml", "<root><object name='gui'><object name='dialog'/></object></root>");
    // The drop time is deliberately not zero: an ordinary drop would then be a flight, so finding
    // the key home with no frame run shows that the flight was cut short.
    UseGameFile("gui='gui.xml' drop_object_time='0.5'");
    EnterRoom("<object name='key'><transform><position x='30' y='40'/></transform>" +
              Handlers({"OnDrop", "OnTransformEnd"}) + "</object><object name='window'/>");
    cObject* key = Find("key");
    MoveTo(200, 100);
    Frame();
    controller->SetCursorObject(key, 0.0f, false, nullptr, false, true, nullptr);
    controller->PushModal(Find("window"));
    EXPECT_EQ(controller->GetCursorObject(), key) << "the location's own window";
    controller->RemoveModal(Find("window"), false);

    // The log is cleared after the location's window is gone, so the events checked below come
    // from the dialog's push alone.
    controller->runs.clear();
    controller->PushModal(controller->FindGuiObject("dialog"));
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_EQ(key->GetPosition(), PG50::TVec2(30.0f, 40.0f));
    // No controller is left on the key, and OnTransformEnd has run as well, so scripts waiting for
    // the end of the flight get it although the location is now stopped.
    EXPECT_EQ(key->GetController(), nullptr);
    EXPECT_EQ(Events(key), (std::vector<int32_t>{EventKind::OnDrop, EventKind::OnTransformEnd}));
}

TEST_F(CursorObjectTest, TheBoundsHoldThePointerAndAHiddenObjectIsDropped) {
    EnterRoom(
        "<object name='tray'><area x='100' y='100' w='50' h='50'/></object>"
        "<object name='shelf'><object name='key'/></object>");
    cObject* tray = Find("tray");
    cObject* key = Find("key");
    MoveTo(400, 20);
    // The tray's area spans 100 to 150 on both axes. The pointer at (400, 20) is clamped on each
    // axis by itself, to 150 in x and to 100 in y.
    controller->SetCursorObject(key, 0.0f, false, tray, false, true, nullptr);
    EXPECT_EQ(key->GetPosition(), PG50::TVec2(150.0f, 100.0f)) << "clamped, ends included";
    MoveTo(120, 130);
    // A zero time step is enough here: with a snap time of 0 the key is already stuck to the
    // pointer and takes its position without any share of the way.
    controller->UpdateCursorObject(0.0f);
    EXPECT_EQ(key->GetPosition(), PG50::TVec2(120.0f, 130.0f));

    // The parent is hidden and not the key, so the check has to take the ancestors into account.
    // It is made during a frame, which is why one is run before looking.
    Find("shelf")->SetVisible(false, 0.0f, false);
    Frame();
    EXPECT_EQ(controller->GetCursorObject(), nullptr) << "an object that went out of sight is dropped";
}

TEST_F(CursorObjectTest, AClickThatPicksUpWithDropOnClickKeepsIt) {
    EnterRoom(AreaObject("key", 0, 0, 40, 40) + AreaObject("floor", 100, 100, 300, 300));
    cObject* key = Find("key");
    // The key's click puts it on the pointer, dropping on the next click.
    controller->onExecute = [&](cObject* sender, int32_t event) {
        // The pick-up happens while the first click is still being handled, with the drop on click
        // already asked for. Without a distinction between that click and the next, the key would
        // be dropped as soon as it was taken.
        if (sender == key && event == EventKind::OnMouseClick)
            controller->SetCursorObject(key, 0.0f, true, nullptr, true, true, nullptr);
    };
    ClickAt(10, 10);
    EXPECT_EQ(controller->GetCursorObject(), key) << "the click that took it does not drop it";
    EXPECT_FALSE(controller->IsKeepItemOnCursor());
    ClickAt(200, 200);
    EXPECT_EQ(controller->GetCursorObject(), nullptr) << "the next one does";
    // The key is back at its home of (0, 0), not left at (200, 200) where the click was made.
    EXPECT_EQ(key->GetPosition(), PG50::TVec2(0.0f, 0.0f));
}

using MessageTest = FrameTest;

TEST_F(MessageTest, MessagesShowOnTopAndAMoveEndsThem) {
    // The kinds are registered before the interface and the room are loaded, so that
    // type='message' gives cMessage widgets; the casts below would yield null otherwise.
    GUI::RegisterWidgetKinds();
    dir.Write("gui.xml",
              "<root><object name='gui'><object name='note' type='message' appear_time='0.3'><object name='box' "
              "visible='false'/></object><object name='panel'><object name='deep' type='message'><object "
              "name='box' visible='false'/></object></object><object name='plain'/></object></root>");
    UseGameFile("gui='gui.xml'");
    // The room has a message with the same name as one in the interface. That lets the last
    // argument of ShowMessage be tested, which decides whether the location's one is shown too.
    EnterRoom("<object name='note' type='message'><object name='box' visible='false'/></object>");
    cObject* gui = controller->GetGuiRoot();
    auto* note = dynamic_cast<GUI::cMessage*>(controller->FindGuiObject("note"));
    auto* deep = dynamic_cast<GUI::cMessage*>(controller->FindGuiObject("deep"));
    auto* local = dynamic_cast<GUI::cMessage*>(Find("note"));
    ASSERT_TRUE(note && deep && local);

    controller->ShowMessage("hello", 4.0f, "note", true);
    // The back of the child list is drawn over the rest. The note is first in the file, so finding
    // it last proves that it was moved.
    EXPECT_EQ(gui->GetChildren().back(), note) << "raised over the interface";
    EXPECT_EQ(note->GetDuration(), 4.0f);
    EXPECT_EQ(local->GetDuration(), 4.0f) << "and the location's one, when asked";
    // No frame has run since the message was shown, so its appear time of 0.3 cannot have passed
    // yet.
    EXPECT_TRUE(controller->IsMessageAppearing("note", false));
    controller->ShowMessage("hello", 4.0f, "deep", false);
    EXPECT_EQ(deep->GetParent(), controller->FindGuiObject("panel")) << "a deeper one stays where it is";
    controller->ShowMessage("hello", 4.0f, "plain", false);
    EXPECT_FALSE(controller->IsMessageAppearing("plain", false)) << "no message widget";
    EXPECT_FALSE(controller->IsMessageAppearing("nowhere", true));

    // A move ends the interface's own messages.
    controller->FinishMessages();
    // Finishing moves the elapsed time up to the duration, so the note counts as over without any
    // frame being run.
    EXPECT_EQ(note->GetElapsed(), note->GetDuration());
    EXPECT_LT(deep->GetElapsed(), deep->GetDuration()) << "only the GUI root's direct children";
    EXPECT_FALSE(controller->IsMessageAppearing("note", false));
}

TEST_F(CursorObjectTest, TheVideoNotifierShowsAfterAnUnlock) {
    dir.Write("gui.xml", "<root><object name='gui'><object name='diary_notifier' visible='false'/></object></root>");
    UseGameFile("gui='gui.xml'");
    // No room is entered and no frame is run, so the notifier, hidden in the file, must become
    // visible within this call itself.
    controller->UnlockVideo("intro");
    cObject* notifier = controller->FindGuiObject("diary_notifier");
    ASSERT_NE(notifier, nullptr);
    EXPECT_TRUE(notifier->IsVisible());
}

}  // namespace
