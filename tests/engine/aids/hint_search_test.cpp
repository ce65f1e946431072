// What a hint asked for in a location screen points at: the pager slot, an
// open window's own targets, links to scenes, what is in view or the scroller
// towards it, the item maker, and distant work through the teleport window
// (which the automatic play accepts); and the play screen's "ShowHint".
#include <gtest/gtest.h>

#include "aids/hint.h"
#include "aids/hint_teleport_window.h"
#include "aids/inventory.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "hint_fixture.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/auto_game.h"
#include "states/play_state.h"

namespace hoe_test {
namespace {

// An object at (x, y), 40 x 40, whose click shows "x": worth a hint.
std::string Target(const std::string& name, int x, int y, const std::string& attributes = std::string()) {
    // The click area is relative, so it moves with the position: an object at (100, 100) can be
    // clicked from (100, 100) to (140, 140). Screens built from it also declare "x" hidden, so
    // that the click still has something to show; a target whose click changes nothing would not
    // test the search.
    return "<object name='" + name + "' " + attributes + "><transform><position x='" + std::to_string(x) + "' y='" +
           std::to_string(y) +
           "'/></transform><area x='0' y='0' w='40' h='40' relative='true'/><event type='OnMouseClick'>"
           "<action type='ShowObject' object='x' value='true'/></event></object>";
}

// A way to the location of that id.
std::string Link(const std::string& id, int x, int y) {
    // The object takes the id of the location it leads to as its own name. In the tests
    // Find("scene") is therefore the link on the current screen, while
    // controller->FindLocation("scene") is the location behind it.
    return "<object name='" + id + "'><transform><position x='" + std::to_string(x) + "' y='" + std::to_string(y) +
           "'/></transform><area x='0' y='0' w='40' h='40' relative='true'/><event type='OnMouseClick'>"
           "<action type='GotoLocation' location='" +
           id + "'/></event></object>";
}

// Declares the "x" that a Target's click shows. By itself it gives the search nothing to point at,
// so it also serves as the whole content of a location without work.
const std::string kHidden = "<object name='x' visible='false'/>";

// The candidates are stacked up one after another on the same screen, and each step checks that
// the newest one takes over from those before it, which are all still there.
TEST_F(HintTest, ThePagerSlotWinsAndAnOpenWindowKeepsTheSearchInside) {
    Configure(Target("lamp", 100, 100) + "<object name='note' modal='true' visible='false'>" + Target("ink", 300, 300) +
              "</object><object name='empty' modal='true' visible='false'><object name='close'/></object>" + kHidden);
    // Both windows are still hidden, so "ink" inside the note is out of reach and the location's
    // own target is found.
    EXPECT_EQ(controller->FindHintTarget(), Find("lamp"));
    Find("note")->SetVisible(true, 0.0f, false);
    EXPECT_EQ(controller->FindHintTarget(), Find("ink")) << "only the window's own targets";
    Gui("pager")->SetVisible(true, 0.0f, false);
    EXPECT_EQ(controller->FindHintTarget(), Gui("pager")) << "over everything, a window included";
    // Disabled but still visible: the slot must be both to be answered, and the search falls back
    // to the open note.
    Gui("pager")->SetEnabled(false, false);
    EXPECT_EQ(controller->FindHintTarget(), Find("ink"));
    // The note stays open beneath this second window. Its "close" child has no click handler, so
    // the answer is null, although "ink" and "lamp" would both be targets without the window.
    Find("empty")->SetVisible(true, 0.0f, false);
    EXPECT_EQ(controller->FindHintTarget(), nullptr) << "a window without targets: nothing outside it";
}

// The links are placed after the lamp in the room, so a link that is found has won by its kind and
// not by its order on the screen.
TEST_F(HintTest, ALinkToAHiddenObjectSceneWinsOverTheLocation) {
    WriteLocation("scene");
    WriteLocation("room", Target("lamp", 100, 100) + Link("scene", 500, 100) + kHidden, "name='room'");
    ConfigureLocations("<location id='room' source='room.xml' game_state='play'/>"
                       "<location id='scene' source='scene.xml' game_state='hog'/>",
                       "room");
    EXPECT_EQ(controller->FindHintTarget(), Find("scene"));
    // The flag is "complete_" followed by the location's id. Setting it takes the scene out of the
    // search, although the link itself remains visible and clickable.
    controller->SetFlag("complete_scene", true);
    EXPECT_EQ(controller->FindHintTarget(), Find("lamp")) << "a finished scene is no work";
    // A puzzle's location with nothing to do in it is no way to a hint; one
    // with a target is.
    WriteLocation("room", Target("lamp", 100, 100) + Link("puzzle", 500, 100) + kHidden, "name='room'");
    // The puzzle holds nothing but the hidden "x". The location is rewritten with a target further
    // down and configured again, so the two cases differ in the puzzle's content alone.
    WriteLocation("puzzle", kHidden);
    ConfigureLocations("<location id='room' source='room.xml' game_state='play'/>"
                       "<location id='puzzle' source='puzzle.xml' game_state='minigame_stones'/>",
                       "room");
    EXPECT_EQ(controller->FindHintTarget(), Find("lamp"));
    WriteLocation("puzzle", Target("piece", 100, 100) + kHidden);
    ConfigureLocations("<location id='room' source='room.xml' game_state='play'/>"
                       "<location id='puzzle' source='puzzle.xml' game_state='minigame_stones'/>",
                       "room");
    // The answer is the link in the current room, not the "piece" behind it, because a hint can
    // point only at something on this screen.
    EXPECT_EQ(controller->FindHintTarget(), Find("puzzle"));
}

// A single target is placed beyond the different edges of the view, and the search must answer
// with the scroller that brings it nearer.
TEST_F(HintTest, ATargetOutOfViewGivesTheScrollerTowardsIt) {
    // The attributes name the objects that act as scrollers. Without them the names "up", "down",
    // "left" and "right" would mean nothing to the search.
    const std::string scrollers = "hint_scroller_up='up' hint_scroller_down='down' hint_scroller_left='left' "
                                  "hint_scroller_right='right'";
    // The scrollers have no click handler, so the search cannot take them for targets in their own
    // right; when one is answered, it is for its direction.
    const std::string parts = "<object name='up'/><object name='down'/><object name='left'/><object name='right'/>";
    // Where two directions are needed, the vertical one goes first: (1100, -100) gives "up", and
    // "right" only once "up" is disabled. The last row lies in view and gives the object itself.
    const struct {
        int x, y;
        const char* disabled;
        const char* expected;
    } cases[] = {{500, -100, "", "up"},      {500, 900, "", "down"},     {1100, 300, "", "right"},
                 {-100, 300, "", "left"},    {1100, -100, "", "up"},     {1100, -100, "up", "right"},
                 {-100, 900, "down", "left"}, {500, 300, "", "far_thing"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y << " " << c.disabled);
        Configure(parts + Target("far_thing", c.x, c.y) + kHidden, "", scrollers);
        // This has to follow Configure, which builds the screen that Find looks in. Rows that name
        // no scroller leave all four enabled.
        if (*c.disabled) Find(c.disabled)->SetEnabled(false, false);
        cObject* found = controller->FindHintTarget();
        EXPECT_EQ(found ? found->GetName() : std::string("none"), c.expected);
    }
    // A container that clips to its bounds hides what lies outside them.
    Configure(parts + "<object name='box' clip_by_bbox='true'><area x='0' y='0' w='200' h='200'/>" +
                  Target("inside", 300, 100) + "</object>" + kHidden,
              "", scrollers);
    // The box ends at x = 200 and its child starts at x = 300. That spot is on the screen, but the
    // clipping hides it, so it counts as out of view to the right.
    cObject* found = controller->FindHintTarget();
    EXPECT_EQ(found ? found->GetName() : std::string("none"), "right");
}

// The maker has two ways to answer: while shown, through its own parts; while hidden, through the
// inventory slot of an item that belongs to its group.
TEST_F(HintTest, TheItemMakerAnswersWhenShownAndItsGroupSlotWhenHidden) {
    Configure(kHidden);
    cObject* maker = Bar().GetItemMaker();
    ASSERT_TRUE(maker);
    cObject* socket = maker->FindChild("socket", true);
    EXPECT_EQ(controller->FindHintTarget(), nullptr) << "hidden, and no member of its group held";

    // This "lamp" is an inventory item, not an object on the screen. Holding it is the one change
    // since the null answer above, so the slot found next comes from the maker's group.
    Bar().AddItem("lamp", 1, false);
    cObject* slot = controller->FindHintTarget();
    ASSERT_TRUE(slot);
    EXPECT_EQ(slot, Bar().GetSlots().at(0));
    // The search itself locks the panel when it answers with a slot, before any hint is used.
    // FindHintTarget is therefore not a pure query, and a caller must expect this side effect.
    EXPECT_TRUE(Hint().IsPanelLocked());
    EXPECT_EQ(Count("panel_enter"), 1);
    EXPECT_EQ(Count("panel_off"), 1);
    // No hint is running whose end would release the lock, so the test takes it off by hand before
    // the next case.
    Hint().SetPanelLock(false);

    maker->SetVisible(true, 0.0f, false);
    // The lamp is still held, yet the answer is now the maker's socket: once the maker is shown,
    // the slot no longer counts.
    EXPECT_EQ(controller->FindHintTarget(), socket);
    maker->FindChild("lights", true)->SetVisible(false, 0.0f, false);
    // A null from the shown maker is final. The search does not fall back to the slot of the lamp,
    // which is still in the bar.
    EXPECT_EQ(controller->FindHintTarget(), nullptr) << "shown, the maker answers even none";
}

// Sets up a chain of three locations, room to near to far. The single piece of work is the coin in
// "far", two links away from the room where the tests start.
class HintTeleportTest : public HintTest {
protected:
    HintTeleportTest() {
        // The string table is reached through a static getter and outlives the test, so the
        // destructor clears it again; otherwise the text for "far" would leak into later tests.
        PG50::TPlatform::GetStringTable()->LoadFromText("<strings><string id='far' text='Far away'/></strings>");
        WriteLocation("near", Link("room", 900, 300) + Link("far", 100, 300));
        WriteLocation("far", Target("coin", 500, 500) + kHidden);
    }
    ~HintTeleportTest() override { PG50::TPlatform::GetStringTable()->Clear(); }

    // Writes the room, makes it the current location and marks "near" as started. "far" is left
    // unstarted on purpose: the tests that want it offered in the window must start it themselves.
    // The extra attributes go into the room's location entry.
    void Start(const std::string& roomAttributes = std::string()) {
        WriteLocation("room", Link("near", 100, 300) + kHidden, "name='room'");
        ConfigureLocations("<location id='room' source='room.xml' game_state='play' " + roomAttributes +
                               "/><location id='near' source='near.xml' game_state='play'/>"
                               "<location id='far' source='far.xml' game_state='play'/>",
                           "room");
        controller->FindLocation("near")->started = true;
    }
};

// The coin is two links away in a started location, so the search opens the teleport window
// instead of pointing at the first link.
TEST_F(HintTeleportTest, DistantWorkIsOfferedInTheWindow) {
    Start();
    controller->FindLocation("far")->started = true;
    // Null here does not mean that there is nothing to do. The offer is made by opening the
    // window, so a caller has to look at the window too before it reports failure.
    EXPECT_EQ(controller->FindHintTarget(), nullptr);
    cObject* window = Gui("hint_teleport_window");
    ASSERT_TRUE(window->IsVisible());
    // The flag is up just while the window's show event runs, and it is down again by the time the
    // search returns. The counter is what proves that it was set in between.
    EXPECT_EQ(Count("window_far"), 1) << "\"$far\" is up while the window shows";
    EXPECT_FALSE(controller->GetFlag("$far"));
    cGraphics* name = Gui("location_name")->FindGraphics("text");
    EXPECT_EQ(std::string(name->GetShownText()), "Far away");
    // The container has a child for each location, named by its id, and the one for the offered
    // location must be the only one visible.
    for (const char* child : {"far", "near", "room"}) {
        EXPECT_EQ(Gui("loc_container")->FindChild(child, false)->IsVisible(), std::string(child) == "far") << child;
    }
    const stHintTeleportWindow& record = GetHintTeleportWindow();
    EXPECT_EQ(record.locationName, "far");
    // The record keeps two different things: the location offered, "far", and the link in the
    // current room that starts the way there, "near".
    EXPECT_EQ(record.target, Find("near")) << "the way there from here";
    EXPECT_TRUE(HintTeleportWindowHasLocation(record, "near"));
    EXPECT_FALSE(HintTeleportWindowHasLocation(record, "attic"));

    // The window is the hint: asking again does nothing more.
    cPlayState::CmdShowHint(0, nullptr);
    // Without the open window, a request that finds no target counts as failed. Here neither the
    // failure nor a start is counted, since the offer already stands.
    EXPECT_EQ(Count("button_hint_failed"), 0);
    EXPECT_EQ(Count("button_hint_start"), 0);
    EXPECT_FALSE(Hint().IsShowing());

    // Destroying the link forgets it.
    DestroyObject(Find("near"));
    // The record holds a plain pointer to the link. It must be cleared when the object is
    // destroyed, or a later decline would point at freed memory.
    EXPECT_EQ(GetHintTeleportWindow().target, nullptr);
}

// Runs both buttons of the window through the play state's callbacks, by the names under which
// they are registered.
TEST_F(HintTeleportTest, TheWindowsButtonsTravelOrPointAtTheWay) {
    const auto call = [](const char* name) {
        return g_GameStates[GAME_STATE_PLAY]->CallStaticCallback(name, EventKind::OnMouseClick, nullptr, nullptr);
    };
    Start();
    controller->FindLocation("far")->started = true;
    ASSERT_EQ(controller->FindHintTarget(), nullptr);
    ASSERT_TRUE(GetHintTeleportWindow().IsShown());

    // Declined: the way there is pointed at (a link into a location
    // screen, so for free).
    EXPECT_TRUE(call("HintTeleportCancel"));
    EXPECT_EQ(Hint().GetTarget(), Find("near"));
    // "button_hint_clicked" is the count for a hint that costs nothing; one that spends the charge
    // counts "button_hint_start" instead.
    EXPECT_EQ(Count("button_hint_clicked"), 1);

    // A window without a way stays as it is.
    Hint().Cancel();
    // Clears the link but leaves the rest of the record, which is the state after the link object
    // has been destroyed while the window is open.
    GetHintTeleportWindow().target = nullptr;
    EXPECT_TRUE(call("HintTeleportCancel"));
    EXPECT_FALSE(Hint().IsShowing());
    EXPECT_EQ(Count("button_hint_clicked"), 1);

    // Accepted: off to the location offered.
    EXPECT_TRUE(call("HintTeleportOk"));
    // The link was cleared above and travel still starts, so accepting goes by the location's name
    // in the record and does not need the link.
    ASSERT_TRUE(controller->GetMoveTarget());
    EXPECT_EQ(controller->GetMoveTarget()->id, "far");
}

// The driver gets no target while the window is up, so unless it accepts the offer, it would ask
// for a hint again on each step and never move on.
TEST_F(HintTeleportTest, AutoplayTravelsToTheOfferedLocationInsteadOfOfferingItForEver) {
    Start();
    controller->FindLocation("far")->started = true;
    EnterScreen(GAME_STATE_PLAY);
    cAutoGame driver;
    // One step covers both halves: the search opens the window and the driver accepts it, which
    // leaves the window closed and a move under way.
    EXPECT_FALSE(driver.Step(5.0f));
    EXPECT_FALSE(Gui("hint_teleport_window")->IsVisible());
    ASSERT_TRUE(controller->GetMoveTarget());
    EXPECT_EQ(controller->GetMoveTarget()->id, "far");
}

// Two conditions keep the window shut although there is distant work: the location with the work
// was never started, or the current one is a close-up.
TEST_F(HintTeleportTest, NeverStartedOrFromACloseUpTheWayIsPointedAt) {
    Start();
    EXPECT_EQ(controller->FindHintTarget(), Find("near")) << "far was never started: one step closer";
    EXPECT_FALSE(Gui("hint_teleport_window")->IsVisible());

    Start("is_zoom='true'");
    // With "far" started, the window would open from an ordinary room, as in the first test. What
    // stops it here is is_zoom alone.
    controller->FindLocation("far")->started = true;
    EXPECT_EQ(controller->FindHintTarget(), Find("near")) << "a close-up points at its way out";
    EXPECT_FALSE(Gui("hint_teleport_window")->IsVisible());
}

// Both branches behind "near" are started, so the choice between them can depend only on where
// work is left.
TEST_F(HintTeleportTest, TheWayLeadsToWorkLeftNeverAside) {
    // From the room the way leads to "near", whose first link goes to a dead
    // end ("far", started and offered by the window) and whose second to a
    // scene: the scene's way is pointed at while it has work left; finished,
    // it is no work at all.
    WriteLocation("room", Link("near", 100, 300) + kHidden, "name='room'");
    WriteLocation("near", Link("far", 100, 300) + Link("scene", 500, 300) + kHidden);
    WriteLocation("far", Link("near", 100, 300) + kHidden);
    WriteLocation("scene", kHidden);
    ConfigureLocations("<location id='room' source='room.xml' game_state='play'/>"
                       "<location id='near' source='near.xml' game_state='play'/>"
                       "<location id='far' source='far.xml' game_state='play'/>"
                       "<location id='scene' source='scene.xml' game_state='hog'/>",
                       "room");
    for (const char* id : {"near", "far", "scene"}) controller->FindLocation(id)->started = true;
    EXPECT_EQ(controller->FindHintTarget(), Find("near"));
    EXPECT_FALSE(Gui("hint_teleport_window")->IsVisible()) << "not the dead end beside the way";
    // This removes the last work: the room and "near" have no targets, "far" is a dead end and the
    // scene is now finished.
    controller->SetFlag("complete_scene", true);
    EXPECT_EQ(controller->FindHintTarget(), nullptr);
    // Null is also what the search returns when it opens the window, so this check is needed to
    // tell "no work anywhere" from an offer.
    EXPECT_FALSE(Gui("hint_teleport_window")->IsVisible());
}

// From the room the scene is two links away and the lamp in "beyond" is three. A search that
// followed the first link of "near" to its end would meet the lamp first.
TEST_F(HintTeleportTest, TheWayLeadsToTheNearestWork) {
    // "near" lists first a way on to "far", behind which "beyond" has work,
    // then its own way into a scene with work left: the work next door is
    // the way, not the walk through "far".
    WriteLocation("room", Link("near", 100, 300) + kHidden, "name='room'");
    WriteLocation("near", Link("far", 100, 300) + Link("scene", 500, 300) + kHidden);
    WriteLocation("far", Link("near", 100, 300) + Link("beyond", 500, 300) + kHidden);
    WriteLocation("beyond", Target("lamp", 100, 100) + kHidden);
    WriteLocation("scene", kHidden);
    ConfigureLocations("<location id='room' source='room.xml' game_state='play'/>"
                       "<location id='near' source='near.xml' game_state='play'/>"
                       "<location id='far' source='far.xml' game_state='play'/>"
                       "<location id='beyond' source='beyond.xml' game_state='play'/>"
                       "<location id='scene' source='scene.xml' game_state='hog'/>",
                       "room");
    for (const char* id : {"near", "far", "beyond", "scene"}) controller->FindLocation(id)->started = true;
    EXPECT_EQ(controller->FindHintTarget(), Find("near"));
    EXPECT_FALSE(Gui("hint_teleport_window")->IsVisible()) << "not the way through far";
    // The scene finished, the nearest work is beyond: the window offers it.
    controller->SetFlag("complete_scene", true);
    // With the scene done, the lamp three links away is the nearest work left, and it is far
    // enough to be offered in the window instead of being pointed at.
    EXPECT_EQ(controller->FindHintTarget(), nullptr);
    EXPECT_TRUE(Gui("hint_teleport_window")->IsVisible());
}

// Takes the play screen's command through its outcomes in turn: too early, accepted, already
// showing, and nothing to show.
TEST_F(HintTest, ShowHintWaitsForAFullChargeAndUsesTheTarget) {
    Configure(Target("lamp", 100, 100) + kHidden);
    // A full charge is 10 seconds, so 9 is one short. The request is dropped without being counted
    // as a start.
    Hint().SetCharge(9.0f);
    cPlayState::CmdShowHint(0, nullptr);
    EXPECT_FALSE(Hint().IsShowing()) << "still recharging";
    EXPECT_EQ(Count("button_hint_start"), 0);

    Hint().SetCharge(10.0f);
    // A caller left over from before must not survive a hint asked for on the play screen; it is
    // checked to be null further down.
    Hint().SetCallerObject(Find("x"));
    cPlayState::CmdShowHint(0, nullptr);
    EXPECT_TRUE(Hint().IsShowing());
    EXPECT_EQ(Hint().GetTarget(), Find("lamp"));
    EXPECT_EQ(Count("button_hint_start"), 1);
    EXPECT_EQ(Hint().GetCallerObject(), nullptr);

    // Refilling and then using the hint without spending leaves the charge full, so a low charge
    // cannot be why the next request is ignored. The running hint is the one reason left.
    Hint().Refill();
    Hint().Use(Find("lamp"), false);
    cPlayState::CmdShowHint(0, nullptr);
    EXPECT_EQ(Count("button_hint_start"), 1) << "one at a time";

    // Nothing to point at: said so.
    Hint().Refill();
    // The lamp was the one target. Hidden, it leaves the search with nothing, and the full charge
    // ensures that the request gets as far as reporting it.
    Find("lamp")->SetVisible(false, 0.0f, false);
    cPlayState::CmdShowHint(0, nullptr);
    EXPECT_EQ(Count("button_hint_failed"), 1);
}

}  // namespace
}  // namespace hoe_test
