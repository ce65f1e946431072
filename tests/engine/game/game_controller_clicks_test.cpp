// The pointer's dispatch through the play screen's frame: which object is
// pointed, down, click, up, enter and leave, the screen's click hook, and
// the use of a carried object with its right- and wrong-item signals.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame_fixture.h"
#include "game/game_controller.h"
#include "game/handler_queries.h"
#include "objects/button.h"
#include "objects/cooldown.h"
#include "objects/widget_kinds.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

using hoe_test::AreaObject;
using hoe_test::FrameTest;
using hoe_test::Handlers;

using ClickTest = FrameTest;

// Where in the controller's run log the object's event came, or -1.
int RunIndex(const hoe_test::cTestController& controller, const cObject* object, int32_t event) {
    // Searches from the front, so a repeated event gives its first place in the log. The -1 for an
    // absent event is less than any real index, so a caller that compares two indices must also
    // check that both events came.
    for (size_t i = 0; i < controller.runs.size(); ++i) {
        if (controller.runs[i].sender == object && controller.runs[i].event == event) return int(i);
    }
    return -1;
}

TEST_F(ClickTest, APressAndReleaseOnOneObjectClicksIt) {
    EnterRoom(AreaObject("lever", 100, 100, 50, 50));
    cObject* lever = Find("lever");
    // Drops what was logged while the room was entered, so the expected list starts with the
    // pointer's own first event.
    controller->runs.clear();
    ClickAt(120, 120);
    // The order counts as much as the content: the click is raised before the up.
    EXPECT_EQ(Events(lever), (std::vector<int32_t>{EventKind::OnMouseEnter, EventKind::OnMouseDown,
                                                   EventKind::OnMouseClick, EventKind::OnMouseUp}));
    EXPECT_EQ(play->clicks, (std::vector<std::string>{"0 lever"}));
    EXPECT_EQ(controller->GetPressedObject(), nullptr);
    // The release empties the pressed object, while the hovered one stays because the pointer is
    // still over it.
    EXPECT_EQ(controller->GetHoveredObject(), lever);
    EXPECT_EQ(controller->GetPointedObject(), nullptr) << "forgotten after every dispatch";

    // Moving off it leaves it.
    MoveTo(500, 500);
    // The leave shows after a frame has run, since the dispatch is part of the frame and not of
    // the move itself.
    Frame();
    EXPECT_EQ(Events(lever).back(), EventKind::OnMouseLeave);
    EXPECT_EQ(controller->GetHoveredObject(), nullptr);
}

TEST_F(ClickTest, PressOnAReleasedOnBGivesNoClick) {
    // "a" covers x from 20 to 120 and "b" from 200 to 300, so 50,50 is in the first and 250,50 in
    // the second, with a gap between them.
    EnterRoom(AreaObject("a", 20, 20, 100, 100) + AreaObject("b", 200, 20, 100, 100));
    cObject* a = Find("a");
    cObject* b = Find("b");
    controller->runs.clear();
    MoveTo(50, 50);
    Frame();
    Press();
    Frame();
    // The button is still down here. "a" gets its leave in this frame, but "b" is not entered as
    // long as "a" is the pressed object.
    MoveTo(250, 50);
    Frame();
    Release();
    Frames(2);

    EXPECT_EQ(Events(a), (std::vector<int32_t>{EventKind::OnMouseEnter, EventKind::OnMouseDown, EventKind::OnMouseLeave,
                                               EventKind::OnMouseUp}));
    EXPECT_EQ(Events(b), (std::vector<int32_t>{EventKind::OnMouseEnter})) << "no click, and entered only once";
    // Both events are known to exist from the two lists above, so neither index is -1. The enter
    // of "b" was held back until "a" had been let go.
    EXPECT_LT(RunIndex(*controller, a, EventKind::OnMouseUp), RunIndex(*controller, b, EventKind::OnMouseEnter));
    // The screen still hears of the release, but with no object, because the press and the release
    // were not on the same one.
    EXPECT_EQ(play->clicks, (std::vector<std::string>{"0 nothing"}));
    EXPECT_EQ(controller->GetPressedObject(), nullptr);
}

TEST_F(ClickTest, AButtonSeesThePointerThroughTheHoveredAndPressedObjects) {
    // The widget kinds have to be registered before the room is read, or type='button' would not
    // give the cButton that the cast below asks for.
    GUI::RegisterWidgetKinds();
    EnterRoom("<object type='button' name='btn'><area x='100' y='100' w='50' h='50'/></object>");
    auto* button = dynamic_cast<GUI::cButton*>(Find("btn"));
    ASSERT_NE(button, nullptr);
    MoveTo(120, 120);
    // Two frames follow each change, so that after a move or a press the button has had a further
    // update with the controller's new hovered and pressed objects. A release needs both just to
    // be seen.
    Frames(2);
    EXPECT_EQ(button->GetState(), GUI::cButton::kHover);
    Press();
    Frames(2);
    EXPECT_EQ(button->GetState(), GUI::cButton::kPressed);
    MoveTo(400, 400);
    Frames(2);
    // Off the button it looks normal, yet it remains the controller's pressed object. That is why
    // coming back with the button held shows it pressed again and not just hovered.
    EXPECT_EQ(button->GetState(), GUI::cButton::kNormal);
    MoveTo(120, 120);
    Frames(2);
    EXPECT_EQ(button->GetState(), GUI::cButton::kPressed) << "back over it, still held";
    Release();
    Frames(2);
    EXPECT_EQ(button->GetState(), GUI::cButton::kHover) << "let go over it";
    Press();
    Frames(2);
    MoveTo(400, 400);
    // No frame runs between the move and the release, so both are waiting when the next dispatch
    // comes, and the button must still end up normal.
    Release();
    Frames(2);
    EXPECT_EQ(button->GetState(), GUI::cButton::kNormal) << "let go elsewhere";
}

TEST_F(ClickTest, TheTopmostObjectIsPointed) {
    // Children update from the last, so the later sibling is on top.
    EnterRoom(AreaObject("under", 0, 0, 200, 200) + AreaObject("over", 50, 50, 50, 50));
    // 60,60 lies in both areas, 0 to 200 and 50 to 100, so the order of the siblings decides.
    // 10,10 lies in the lower one alone, which shows that it can be clicked where it is not
    // covered.
    ClickAt(60, 60);
    ClickAt(10, 10);
    EXPECT_EQ(play->clicks, (std::vector<std::string>{"0 over", "0 under"}));
}

// The interface's recharging button over the scene's way out: the click
// stops at the button, which does nothing with it, while a hidden button lets
// it through and a charged one takes it.
TEST_F(ClickTest, ARechargingCooldownTakesTheClickAndDoesNothing) {
    GUI::RegisterWidgetKinds();
    dir.Write("gui.xml", "<root><object name='gui'>" + AreaObject("hint", 100, 100, 50, 50, "", "type='cooldown'") +
                             AreaObject("skip", 300, 100, 50, 50, "", "type='cooldown' visible='false'") +
                             "</object></root>");
    // This replaces the controller, so it comes before the room is entered and before any object
    // is looked up; gui.xml has to be written by then.
    UseGameFile("gui='gui.xml'");
    EnterRoom(AreaObject("way_out", 0, 0, 400, 400));
    cObject* wayOut = Find("way_out");
    auto* hint = dynamic_cast<GUI::cCooldown*>(controller->FindGuiObject("hint"));
    auto* skip = dynamic_cast<GUI::cCooldown*>(controller->FindGuiObject("skip"));
    ASSERT_NE(hint, nullptr);
    ASSERT_NE(skip, nullptr);
    // With a target of 0 the cooldown is not enabled, which the assertion below confirms before
    // the test relies on it.
    hint->SetTarget(0.0f);
    skip->SetTarget(0.0f);
    ASSERT_FALSE(hint->IsEnabled());
    // Parks the pointer outside way_out, which ends at 400, and clears the log after that. An
    // enter or leave from before the test proper would spoil the check that way_out gets no
    // events.
    MoveTo(500, 500);
    Frame();
    controller->runs.clear();

    MoveTo(120, 120);
    Frame();
    // 120,120 is inside both hint and way_out. Nothing hovered means the recharging button neither
    // takes the pointer nor passes it on to the object behind.
    EXPECT_EQ(controller->GetHoveredObject(), nullptr) << "not hovered";
    ClickAt(120, 120);
    // Empty lists rule out enter, down and up as well as the click, for the button and for what it
    // covers.
    EXPECT_TRUE(Events(wayOut).empty());
    EXPECT_TRUE(Events(hint).empty());
    EXPECT_EQ(hint->GetState(), GUI::cCooldown::kDisabled);
    EXPECT_EQ(play->clicks, (std::vector<std::string>{"0 nothing"}));

    // 320,120 is inside skip, which spans 300 to 350, and inside way_out. Skip has a target of 0
    // just like hint, so its being hidden is what makes the difference.
    ClickAt(320, 120);
    EXPECT_EQ(play->clicks.back(), "0 way_out") << "a hidden one covers nothing";

    // Charged again, the same button at the same place takes the click. The frames inside ClickAt
    // are enough for it to become clickable.
    hint->SetTarget(1.0f);
    ClickAt(120, 120);
    EXPECT_EQ(play->clicks.back(), "0 hint");
    // Looks for the click alone, as the other pointer events that come with it are not the point
    // here.
    const std::vector<int32_t> events = Events(hint);
    EXPECT_NE(std::find(events.begin(), events.end(), EventKind::OnMouseClick), events.end());
}

TEST_F(ClickTest, WhileInputIsLockedThePressedObjectIsLetGo) {
    EnterRoom(AreaObject("lever", 0, 0, 100, 100));
    cObject* lever = Find("lever");
    MoveTo(10, 10);
    Frame();
    Press();
    Frame();
    // Without a pressed object at this point the lock would have nothing to let go of, and the
    // expectations below would prove nothing.
    ASSERT_EQ(controller->GetPressedObject(), lever);
    controller->runs.clear();
    // The physical button stays down while input is locked, so the up that follows comes from the
    // controller and not from a release.
    controller->AllowInput(false, false, 0.0f);
    Frame();
    EXPECT_EQ(Events(lever), (std::vector<int32_t>{EventKind::OnMouseUp, EventKind::OnMouseLeave}))
        << "let go, and no longer under a pointer that points at nothing";
    EXPECT_EQ(controller->GetPressedObject(), nullptr);
    EXPECT_EQ(controller->GetPointedObject(), nullptr);
    // The real release arrives after the object was already let go. It must raise no second up and
    // must not reach the click hook, so the event list stays as it was.
    Release();
    Frames(2);
    EXPECT_TRUE(play->clicks.empty()) << "a release while locked is nobody's click";
    EXPECT_EQ(Events(lever), (std::vector<int32_t>{EventKind::OnMouseUp, EventKind::OnMouseLeave}));
}

TEST_F(ClickTest, ASceneObjectBehindAWindowCannotBePointed) {
    dir.Write("gui.xml", "<root><object name='gui'><object name='panel'/><object name='dialog'/></object></root>");
    UseGameFile("gui='gui.xml'");
    // "behind" covers 0 to 400 and the window 300 to 500, so a point such as 100,100 is in the
    // scene object but outside the window.
    EnterRoom(AreaObject("behind", 0, 0, 400, 400) +
              AreaObject("window", 300, 300, 200, 200, AreaObject("inside", 300, 300, 50, 50), "modal='true'"));
    cObject* behind = Find("behind");
    cObject* window = Find("window");
    // Entering the room put the visible modal object on the stack; the test makes no PushModal
    // call for it.
    ASSERT_EQ(controller->GetModalStack(), (std::vector<cObject*>{window}));

    // An object that may not be pointed is refused quietly: the pointed object is simply null
    // afterwards.
    controller->SetPointedObject(behind);
    EXPECT_EQ(controller->GetPointedObject(), nullptr) << "the same scene outside its window";
    controller->SetPointedObject(Find("inside"));
    EXPECT_EQ(controller->GetPointedObject(), Find("inside"));
    // Cleared between the checks, so that no expectation can be met by a value left from the step
    // before.
    controller->SetPointedObject(nullptr);
    // With a window of the location on top, the interface stays pointable.
    cObject* panel = controller->FindGuiObject("panel");
    controller->SetPointedObject(panel);
    EXPECT_EQ(controller->GetPointedObject(), panel);
    controller->SetPointedObject(nullptr);

    // A window of the interface on top: nothing of the scene behind it.
    cObject* dialog = controller->FindGuiObject("dialog");
    // Now the top window belongs to the interface, so even the location's own modal window is
    // refused, though it is still on the stack below.
    controller->PushModal(dialog);
    controller->SetPointedObject(window);
    EXPECT_EQ(controller->GetPointedObject(), nullptr);
    controller->SetPointedObject(panel);
    EXPECT_EQ(controller->GetPointedObject(), panel) << "the interface outside its window stays";
    controller->SetPointedObject(nullptr);
    // The dialog has to go before the click, so that the window of the location is the one that
    // blocks "behind".
    controller->RemoveModal(dialog, false);

    // Through the frame: the release over "behind" reaches no one.
    ClickAt(100, 100);
    // The hook is called even though the window blocked the object, and gets nothing as its
    // target.
    EXPECT_EQ(play->clicks, (std::vector<std::string>{"0 nothing"}));
    EXPECT_TRUE(Events(behind).empty());
}

TEST_F(ClickTest, ASecondaryReleaseDropsTheCarriedObjectAnywhere) {
    EnterRoom(AreaObject("key", 0, 0, 20, 20) + AreaObject("chest", 400, 400, 50, 50));
    cObject* key = Find("key");
    // The third argument asks for a drop on an ordinary click and the sixth for a drop on the
    // right click. Here the left click would keep the key and the right click drops it.
    controller->SetCursorObject(key, 0.0f, false, nullptr, false, true, nullptr);
    // 700,700 is outside both the key's and the chest's area, so the drop does not depend on any
    // target.
    MoveTo(700, 700);
    Frame();
    controller->runs.clear();
    PressSecondary();
    Frame();
    ReleaseSecondary();
    Frames(2);
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    // The drop is raised first and the end of the way home after it, both by the end of these two
    // frames.
    EXPECT_EQ(Events(key), (std::vector<int32_t>{EventKind::OnDrop, EventKind::OnTransformEnd}));
    // The dropping click is reported to the screen too, as button 1 with no object.
    EXPECT_EQ(play->clicks, (std::vector<std::string>{"1 nothing"}));
}

// A thing carried with the right click off (a puzzle's own piece), then the
// hand emptied in each way: the setting went with it, and the next right
// click reaches the screen, which puts back what it carries (a scene's tool);
// no bounds or anchor of it are left either.
TEST_F(ClickTest, AnEmptiedHandKeepsNothingOfWhatItWasCarriedWith) {
    // The three lambdas capture nothing, which is what lets them convert to the plain function
    // pointer; the controller and the carried object are therefore passed in.
    const struct {
        const char* label;
        void (*empty)(cGameController& controller, cObject* shield);
    } ways[] = {
        {"emptied by its puzzle",
         [](cGameController& controller, cObject*) {
             // The false for the right click comes with a null object. It must not stick: the
             // check after each way expects the setting to be true again.
             controller.SetCursorObject(nullptr, 0.0f, false, nullptr, false, false, nullptr);
         }},
        {"dropped by the controller", [](cGameController& controller, cObject*) { controller.ReleasePointer(true); }},
        {"destroyed", [](cGameController&, cObject* shield) { DestroyObject(shield); }},
    };
    // The room is entered anew for each way and the shield looked up again, because the last way
    // destroys it.
    for (const auto& way : ways) {
        SCOPED_TRACE(way.label);
        EnterRoom(AreaObject("shield", 0, 0, 20, 20) + AreaObject("hook", 100, 100, 20, 20) +
                  "<object name='frame'><area x='300' y='300' w='50' h='50'/></object>");
        cObject* shield = Find("shield");
        // Each setting here differs from what an empty hand has: drop on click on, right click
        // off, a bounds object and an anchor. A reset that forgot one of them would show below.
        controller->SetCursorObject(shield, 0.1f, true, Find("frame"), false, false, Find("hook"));
        MoveTo(700, 700);
        Frame();
        PressSecondary();
        Frame();
        ReleaseSecondary();
        Frames(2);
        ASSERT_EQ(controller->GetCursorObject(), shield) << "its own setting holds while it is carried";
        // With its right click off, the carried object swallows the click: it is not dropped, and
        // the screen is not told either.
        ASSERT_TRUE(play->clicks.empty());

        // Past this call shield must not be dereferenced, since one of the ways destroys it.
        way.empty(*controller, shield);
        EXPECT_EQ(controller->GetCursorObject(), nullptr);
        EXPECT_TRUE(controller->IsDropOnSecondaryClick());
        EXPECT_FALSE(controller->IsDropOnClick());
        EXPECT_EQ(controller->GetBoundsObject(), nullptr);
        EXPECT_EQ(controller->GetAnchorObject(), nullptr);
        PressSecondary();
        Frame();
        ReleaseSecondary();
        Frames(2);
        EXPECT_EQ(play->clicks, (std::vector<std::string>{"1 nothing"})) << "the right click reaches the screen";
        // The play screen and its log outlive the pass, so the log is emptied for the next way,
        // which asserts that it starts with no clicks.
        play->clicks.clear();
    }
}

// The carry cursor goes with what is carried, however the hand is emptied
// over whatever object: over one whose cursor the cursor file lacks (the
// chess's empty squares), the default shows, not the carry cursor.
TEST_F(ClickTest, AnEmptiedHandShowsThePointedObjectsCursorOrTheDefault) {
    UseGameFile("tool_cursor='tool'");
    // A filled list turns the filter on in SetCursor. "pointer", which the square asks for, is
    // missing, so asking for it adds no entry and the last logged cursor stays what it was.
    input->known = {"default", "tool", "hand"};
    EnterRoom(AreaObject("piece", 0, 0, 20, 20) + AreaObject("lever", 100, 100, 50, 50, "", "cursor='hand'") +
              AreaObject("square", 300, 300, 50, 50, "", "cursor='pointer'"));
    const struct {
        const char* label;
        int x, y;  // over the object
        const char* shown;
    } cases[] = {{"a known cursor", 120, 120, "hand"}, {"a cursor the file lacks", 320, 320, "default"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The pointer is put over the object before the hand is filled and does not move again.
        // The cursor must therefore be chosen when the hand empties, not by a later enter.
        MoveTo(c.x, c.y);
        Frame();
        controller->SetCursorObject(Find("piece"), 0.0f, false, nullptr, false, true, nullptr);
        // The carry cursor is set by the call itself; no frame has run since.
        ASSERT_EQ(input->cursors.back(), "tool");
        PressSecondary();
        Frame();
        ReleaseSecondary();
        Frames(2);
        ASSERT_EQ(controller->GetCursorObject(), nullptr);
        // For the square, asking for "pointer" alone would leave "tool" as the last entry.
        // "default" appears just because the default is set as well.
        EXPECT_EQ(input->cursors.back(), c.shown);
    }
}

// A button that lets go of what the pointer holds before it acts: the
// carried object goes home at once, whether its drop was asked for on a click
// or not, and the button's own action runs.
TEST_F(ClickTest, DropAbilityPutsACarriedObjectHomeAtOnce) {
    for (const bool dropOnClick : {false, true}) {
        SCOPED_TRACE(dropOnClick ? "dropped on a click" : "kept on a click");
        // DropAbility comes first in the handler and SetFlag second, so the flag proves that the
        // actions go on after the carried object was let go.
        EnterRoom(AreaObject("stone", 10, 20, 20, 20) +
                  AreaObject("button", 400, 400, 50, 50,
                             "<event type='OnUseItem'><action type='DropAbility'/>"
                             "<action type='SetFlag' flag='pressed'/></event>"));
        cObject* stone = Find("stone");
        // Taken before the stone is picked up, as its position follows the pointer from then on.
        const PG50::TVec2 home = stone->GetPosition();
        controller->SetCursorObject(stone, 0.0f, dropOnClick, nullptr, true, true, nullptr);
        MoveTo(300, 300);
        Frame();
        // Makes sure the stone really left its place; otherwise finding it at home afterwards
        // would say nothing.
        ASSERT_NE(stone->GetPosition(), home);
        ClickAt(410, 410);
        EXPECT_EQ(controller->GetCursorObject(), nullptr);
        EXPECT_EQ(stone->GetPosition(), home) << "home at once";
        EXPECT_TRUE(controller->GetFlag("pressed"));
        // The flag is kept by the controller, not by the room, so it would still be raised in the
        // second pass if it were not lowered here.
        controller->SetFlag("pressed", false);
    }
}

TEST_F(ClickTest, UsingACarriedObjectRaisesItsFlagAroundTheUse) {
    EnterRoom(AreaObject("inv_key", 0, 0, 20, 20) +
              "<object name='chest'><area x='400' y='400' w='50' h='50'/><event type='OnUseItem'>"
              "<if condition='inv_key'><action type='ShowObject' object='lid'/></if></event></object>");
    cObject* chest = Find("chest");
    std::vector<std::string> seen;
    // The flag is read while the handler runs, the one time it is expected to be raised. After the
    // click it could no longer be seen.
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender == chest && event == EventKind::OnUseItem)
            seen.push_back(std::string("inv_key=") + (controller->GetFlag("inv_key") ? "1" : "0"));
    };
    controller->SetCursorObject(Find("inv_key"), 0.0f, false, nullptr, false, true, nullptr);
    ClickAt(410, 410);
    // The handler's actions and then its block ask the executor.
    EXPECT_EQ(seen, (std::vector<std::string>{"inv_key=1", "inv_key=1"}));
    EXPECT_FALSE(controller->GetFlag("inv_key")) << "lowered after the use";
    EXPECT_EQ(play->clicks, (std::vector<std::string>{"0 chest"}));
    EXPECT_EQ(controller->GetCursorObject(), Find("inv_key")) << "no drop on click was asked for";

    std::vector<std::string> names;
    // The name comes out of the handler's condition, not from what is carried: inv_key is the item
    // that the chest's block tests.
    CollectUsableItemNames(chest, names, true);
    EXPECT_EQ(names, (std::vector<std::string>{"inv_key"}));
}

TEST_F(ClickTest, TheRightAndWrongItemSignals) {
    GUI::RegisterWidgetKinds();
    // The root of the interface gets an OnMessage handler so that the signals leave a run there
    // for the hook below to see.
    dir.Write("gui.xml", "<root><object name='gui'>" + Handlers({"OnMessage"}) +
                             "<object name='message' type='message' appear_time='0.3'>"
                             "<object name='box' visible='false'/></object></object></root>");
    UseGameFile("gui='gui.xml'");
    EnterRoom(AreaObject("inv_key", 0, 0, 20, 20) + AreaObject("stone", 30, 0, 20, 20) +
              AreaObject("bench", 100, 400, 50, 50) +
              "<object name='chest'><area x='400' y='400' w='50' h='50'/><event type='OnUseItem'>"
              "<if condition='inv_key'><action type='ShowObject' object='lid'/></if></event></object>");
    cObject* gui = controller->GetGuiRoot();
    cObject* chest = Find("chest");
    std::vector<std::string> signals;
    bool showMessage = false;
    // A signal is an OnMessage on the interface's root with one of two flags raised, so the hook
    // reads the flags during that event. The first branch puts a message up in the middle of the
    // chest's own use.
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender == chest && event == EventKind::OnUseItem && showMessage)
            controller->ShowMessage("not_now", 5.0f, "message", false);
        if (sender != gui || event != EventKind::OnMessage) return;
        if (controller->GetFlag("$gui_right_item_use")) signals.push_back("right");
        if (controller->GetFlag("$gui_wrong_item_use")) signals.push_back("wrong");
    };
    // The message has been on the interface long enough to be past its
    // appearing.
    Frames(20);

    controller->SetCursorObject(Find("inv_key"), 0.0f, false, nullptr, false, true, nullptr);
    ClickAt(410, 410);
    EXPECT_EQ(signals, (std::vector<std::string>{"right"}));
    // Replaces the key in the hand. The chest's handler tests inv_key, so the stone fits no
    // condition and the use counts as wrong.
    controller->SetCursorObject(Find("stone"), 0.0f, false, nullptr, false, true, nullptr);
    ClickAt(410, 410);
    EXPECT_EQ(signals, (std::vector<std::string>{"right", "wrong"}));

    // A target whose handler tests no item says nothing, nor does a use whose
    // handler just put a message up.
    ClickAt(110, 410);
    showMessage = true;
    // The same wrong use of the stone on the chest as before, except that the message put up by
    // the handler now takes the place of the signal.
    ClickAt(410, 410);
    EXPECT_EQ(signals, (std::vector<std::string>{"right", "wrong"}));
    EXPECT_TRUE(controller->IsMessageAppearing("message", false));
    // The screen's hook is told of each use, whether or not a signal was raised for it.
    EXPECT_EQ(play->clicks, (std::vector<std::string>{"0 chest", "0 chest", "0 bench", "0 chest"}));
}

TEST_F(ClickTest, HandlerQueriesForTheItemUse) {
    EnterRoom(AreaObject("window", 0, 0, 10, 10, "<object name='close'/>", "modal='true' visible='false'") +
              AreaObject("opener", 0, 0, 10, 10,
                         "<event type='OnMouseClick'><action type='ShowObject' object='window' value='false'/>"
                         "<action type='ShowObject' object='window'/></event>") +
              AreaObject("box", 0, 0, 10, 10,
                         "<event type='OnUseItem'>"
                         "<if condition='inv_a'><action type='PlaySound' sound_id='no'/></if>"
                         "<if condition='inv_b and not inv_c'><action type='EnableObject' object='x'/>"
                         "<if condition='inv_d'><action type='StartTimer'/></if></if>"
                         "<if condition='inv_e'><action type='EnableObject' object='x' value='false'/></if>"
                         "</event>"));
    cObject* window = Find("window");
    window->SetCloseButton(window->FindChild("close", false));
    cObject* opened = nullptr;
    const cEvent* click = Find("opener")->GetHandler(EventKind::OnMouseClick);
    ASSERT_NE(click, nullptr);
    // The opener's first action hides the window and its second shows it, so the query has to look
    // past the first to find what is opened.
    EXPECT_TRUE(FindOpenedModalObject(Find("opener"), click->GetActions().Items(), &opened));
    EXPECT_EQ(opened, window) << "only the ShowObject that shows it counts";
    // The same actions with no sender find nothing.
    EXPECT_FALSE(FindOpenedModalObject(nullptr, click->GetActions().Items(), &opened));

    std::vector<std::string> all, useful;
    CollectUsableItemNames(Find("box"), all, true);
    CollectUsableItemNames(Find("box"), useful, false);
    // The full list holds each name that a condition mentions, also the negated inv_c and the
    // nested inv_d, in the order of the handler.
    EXPECT_EQ(all, (std::vector<std::string>{"inv_a", "inv_b", "inv_c", "inv_d", "inv_e"}));
    // inv_c is asked with the others as they stand: "not inv_c" fails then.
    EXPECT_EQ(useful, (std::vector<std::string>{"inv_b", "inv_d"}));
    // The query raises flags to try the conditions out, so it has to leave them as they were
    // before.
    for (const char* flag : {"inv_a", "inv_b", "inv_c", "inv_d", "inv_e"})
        EXPECT_FALSE(controller->GetFlag(flag)) << flag << " gets its value back";
}

}  // namespace
