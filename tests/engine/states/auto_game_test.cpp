// The automatic play's step on a room of a few objects: the time check, the
// cutscene ended at once, the object on the pointer, the scenes' own pick,
// the top window closed, the inventory slot, the moves of hidden-object
// scenes and of other screens, the look-ahead, the driver's clock and the
// controller's tick.
#include "states/auto_game.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "engine/game/action_fixture.h"
#include "engine/minigames/minigame_fixture.h"
#include "minigames/custom_mg_state.h"
#include "game/game_state_table.h"
#include "game/minigame_screen.h"
#include "game/state_services.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/auto_pick_scene.h"
#include "support/test_util.h"

namespace hoe_test {
namespace {

// A screen at a table slot: it logs the clicks it hears and picks what the
// test gives it.
class cPickingScreen : public cGameState, public cAutoPickScene {
public:
    explicit cPickingScreen(int id) : m_id(id) {}
    int GetId() const override { return m_id; }
    const char* GetName() const override { return "picking"; }
    // Logs one string per click: the button, a space, then the target's name, or "none" for a null
    // target. Button 0 with no target reads "0 none", the text one row of kMoves expects.
    void OnClick(int button, cObject* target) override {
        clicks.push_back(std::to_string(button) + " " + (target ? target->GetName() : "none"));
    }
    // Hands back whatever the test put in pick. It stays null unless a test sets it, so by default
    // the screen offers nothing of its own and the hint's target is played.
    cObject* FindAutoPick() override { return pick; }

    cObject* pick = nullptr;
    std::vector<std::string> clicks;

private:
    int m_id;
};

// "gem" shows when something acts; the other objects are named after what
// they do with it.
const char* const kGem = "<object name='gem' visible='false'/>";

// Hinted, its click gives the item.
std::string Giver(const std::string& name, const std::string& item) {
    // The two actions tell a real click from a look-ahead. Running the event raises
    // "<name>_clicked" and adds the item, while a step that only reads the item and takes it to
    // its user leaves the flag down.
    return "<object name='" + name + "' hint_priority='10'><event type='OnMouseClick'>" +
           "<action type='SetFlag' flag='" + name + "_clicked'/>" + "<action type='AddToInventory' item='" + item +
           "'/></event></object>";
}

// Hinted, its click puts the object on the pointer.
std::string Carrier(const std::string& name, const std::string& carried) {
    // Works like Giver, but the second action puts an object on the pointer instead of an item in
    // the inventory, so it exercises the other kind of look-ahead.
    return "<object name='" + name + "' hint_priority='10'><event type='OnMouseClick'>" +
           "<action type='SetFlag' flag='" + name + "_clicked'/>" + "<action type='SetObjectOnCursor' object='" +
           carried + "'/></event></object>";
}

// Shows the gem when the item is used on it; not hinted unless asked.
std::string User(const std::string& name, const std::string& item, const char* hint = "0",
                 const std::string& more = std::string()) {
    // The condition is the item's name read as a flag, so the gem shows only if that flag is up
    // while OnUseItem runs. A step that reaches the object without raising the flag leaves the gem
    // hidden. The text in more goes before this event, so an OnUseItem passed there comes first in
    // the object.
    return "<object name='" + name + "' hint_priority='" + hint + "'>" + more +
           "<event type='OnUseItem'><if condition='" + item +
           "'><action type='ShowObject' object='gem'/></if></event></object>";
}

// Hinted: its click rings and gives nothing usable.
const std::string kBell =
    "<object name='bell' hint_priority='10'><event type='OnMouseClick'><action type='SetVar' expr='rings += 1'/>"
    "<action type='AddToInventory' item='inv_none'/></event></object>";

class AutoGameTest : public ActionTest {
protected:
    // Debug output is captured from construction to destruction, so a test can search the text at
    // any point in its body.
    AutoGameTest() { PG50::pfDebugCaptureBegin(); }
    ~AutoGameTest() override { PG50::pfDebugCaptureEnd(); }

    // The gem is put first and starts hidden, so Shown("gem") turning true means that some
    // ShowObject action ran.
    void Room(const std::string& objects) { EnterHall(kGem + objects); }
    // The current screen becomes a picking screen of that id (the play
    // screen stays in its slot).
    cPickingScreen& Screen(int id) {
        // The state in the slot is deleted before the new one replaces it, and the pending state
        // is applied at once, so the next Step already sees this screen as current. The returned
        // reference holds only while the screen stays in its slot.
        auto* screen = new cPickingScreen(id);
        delete g_GameStates[id];
        g_GameStates[id] = screen;
        app->SetPendingState(id);
        app->ApplyPendingState();
        EXPECT_EQ(GetAppCurrentState(), screen);
        return *screen;
    }
    // False for a missing object as well as for a hidden one, so a test that must tell them apart
    // has to call Find first.
    bool Shown(const std::string& name) { return Find(name) && Find(name)->IsVisible(); }
    bool Flag(const std::string& name) { return controller->GetFlag(name); }
    // Compares the whole logged text, arguments included, so a call with other arguments does not
    // count.
    bool Called(const std::string& call) {
        return std::find(actions->calls.begin(), actions->calls.end(), call) != actions->calls.end();
    }

    // A driver of the test's own, switched off until SetEnabled(true). Step ignores that switch:
    // the tests below call it directly without turning the driver on.
    cAutoGame driver;
};

TEST_F(AutoGameTest, TooSoonNothingHappensAndTheClockStepsEvery1Point1Seconds) {
    Room(kBell);
    // A leftover item name and an empty run log make any activity visible: a step that got past
    // the time check would change one of them or set a target.
    driver.SetItemName("inv_old");
    controller->runs.clear();
    EXPECT_FALSE(driver.Step(0.4f));
    EXPECT_TRUE(controller->runs.empty());
    EXPECT_EQ(driver.GetItemName(), "inv_old");
    EXPECT_EQ(driver.GetTarget(), nullptr);

    // The 5 seconds must not be stored either. If they were, the first 0.6 after switching on
    // would already ring the bell.
    driver.Update(5.0f);
    EXPECT_EQ(controller->GetVar("rings"), 0) << "off, the clock stands";
    driver.SetEnabled(true);
    driver.Update(0.6f);
    EXPECT_EQ(controller->GetVar("rings"), 0);
    // 0.6 + 0.6 = 1.2 passes the 1.1 second limit, so exactly one step runs. The clock then
    // restarts from 0 and does not keep the 0.1 left over.
    driver.Update(0.6f);
    EXPECT_EQ(controller->GetVar("rings"), 1);
    EXPECT_EQ(driver.GetAccumulated(), 0.0f);

    // The controller's frame steps through the driver it is given, on its
    // own timer.
    driver.SetEnabled(false);
    // The registered driver is shared by the whole process, so it is remembered here and put back
    // at the end. Otherwise later tests would reach a driver destroyed with this fixture.
    cAutoplayDriver* const previous = GetAutoplayDriver();
    SetAutoplayDriver(&driver);
    controller->UpdateLocation(2.0f);
    EXPECT_EQ(controller->GetVar("rings"), 1) << "the switch is off";
    driver.SetEnabled(true);
    // Two ticks make 1.2 seconds and give one more step, taking rings from 1 to 2.
    controller->UpdateLocation(0.6f);
    controller->UpdateLocation(0.6f);
    EXPECT_EQ(controller->GetVar("rings"), 2);
    EXPECT_EQ(driver.GetAccumulated(), 0.0f) << "the driver's own clock is not used";
    // The process's own driver registers itself once; it is given back.
    SetAutoplayDriver(previous);
}

TEST_F(AutoGameTest, ACutsceneEndsAndPlayFollowsUnlessItsEndAskedForAnotherScreen) {
    Room("");
    // The hall counts the ends of cutscenes, which shows that the step runs the end event once and
    // does not merely change the screen.
    Attach(Find("hall"), "<action type='SetVar' expr='ends += 1'/>", EventKind::OnCutsceneEnd);
    // The three values stand for what may already be pending when the cutscene ends: nothing,
    // another screen, or a further cutscene. Only the first is replaced by the play screen.
    for (int asked : {int(GAME_STATE_NONE), int(GAME_STATE_CREDITS), int(GAME_STATE_CUTSCENE)}) {
        app->SetPendingState(GAME_STATE_CUTSCENE);
        app->ApplyPendingState();
        ASSERT_EQ(GetAppCurrentState()->GetId(), GAME_STATE_CUTSCENE);
        // Input is locked first, so the check after the step proves that ending the cutscene
        // unlocks it.
        controller->AllowInput(false, true, 0.0f);
        // The counter keeps growing over the passes, so each pass compares against its own
        // starting value.
        const int ends = controller->GetVar("ends");
        SetAppPendingState(asked);
        EXPECT_FALSE(driver.Step(5.0f));
        EXPECT_EQ(controller->GetVar("ends"), ends + 1) << asked;
        EXPECT_TRUE(controller->IsInputAllowed());
        EXPECT_EQ(GetAppPendingState(), asked == GAME_STATE_NONE ? int(GAME_STATE_PLAY) : asked);
        // Returning to the play screen drops the pending value and lets the next pass enter the
        // cutscene afresh.
        app->SetPendingState(GAME_STATE_PLAY);
        app->ApplyPendingState();
    }
}

TEST_F(AutoGameTest, TheObjectOnThePointerGoesToItsUser) {
    // The hook has hint priority 0 while the bell is hinted. If the hook is chosen, it is because
    // it uses the carried rope, not because of the hint.
    Room("<object name='rope'/><object name='pebble'/>" + User("hook", "rope") + kBell);
    controller->SetCursorObject(Find("rope"), 0.0f, false, nullptr, false, false, nullptr);
    ASSERT_EQ(controller->GetCursorObject(), Find("rope"));
    // The use raises the flag "rope", the hook's condition passes and shows the gem, then the flag
    // is lowered and the pointer emptied.
    EXPECT_TRUE(driver.Step(5.0f));
    EXPECT_TRUE(Shown("gem"));
    EXPECT_FALSE(Flag("rope")) << "lowered after the use";
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_EQ(driver.GetItemName(), "rope");
    EXPECT_EQ(driver.GetTarget(), Find("hook"));

    // Carried with no user anywhere: nothing is used on the carried object
    // with an old item's flag; the hint's target is played instead.
    Find("gem")->SetVisible(false, 0.0f, false);
    controller->SetCursorObject(Find("pebble"), 0.0f, false, nullptr, false, false, nullptr);
    // The stale name would show up as a raised "inv_old" flag or an event on the pebble if the
    // step fell back on the last item when the carried object has no user.
    driver.SetItemName("inv_old");
    controller->runs.clear();
    EXPECT_TRUE(driver.Step(5.0f));
    EXPECT_TRUE(Events(Find("pebble")).empty());
    EXPECT_FALSE(Flag("inv_old"));
    // One ring in total: this step clicked the bell, and the first step, busy with the rope, left
    // it alone.
    EXPECT_EQ(controller->GetVar("rings"), 1);
}

// One move on the hint's target: the screen, the room and what follows.
struct stMove {
    const char* name;
    // GAME_STATE_PLAY keeps the fixture's own play screen. Another value puts a cPickingScreen in
    // that slot, and only then is screenClick checked.
    int screen;
    std::string objects;
    bool held;  // the player holds "inv_key"
    // What Step returns. It does not simply mean that something happened: the lock row uses the
    // lever and hides the box, yet expects false.
    bool answer;
    bool gem;                 // something was used
    const char* hidden;       // the hint object hidden at once
    const char* clicked;      // its "<name>_clicked" flag is up
    const char* screenClick;  // what the screen heard
    const char* removed;      // taken out of the inventory
};

// GoogleTest finds this overload by the argument's type, so it must stay in the namespace of
// stMove. With it, a failing case prints its name instead of the raw bytes of the struct.
void PrintTo(const stMove& move, std::ostream* out) {
    *out << move.name;
}

// Hidden at first, so it is not an open window until the cabinet's click shows it. The test body
// makes "close" its close button, since the markup alone does not say so.
const std::string kWindow = "<object name='window' modal='true' visible='false'><object name='close'/></object>";

// In the third row the drawer would give "inv_key", and the chest uses that item. The step
// therefore skips the click: the chest takes the key, the gem shows, the drawer hides and
// "drawer_clicked" stays down. With "inv_none", which no object uses, the same drawer is simply
// clicked. On the pairs screen a carried object is taken ahead to "ho_lock_1", but not to "door",
// where the box is clicked instead.
const stMove kMoves[] = {
    {"10a: the item held is used", GAME_STATE_PLAY, User("chest", "inv_key", "10"), true, true, true, "", "", "", ""},
    {"10b: a plain click", GAME_STATE_PLAY, Giver("drawer", "inv_none"), false, true, false, "", "drawer", "", ""},
    {"10b: the item a click gives goes to its user", GAME_STATE_PLAY,
     Giver("drawer", "inv_key") + User("chest", "inv_key"), false, true, true, "drawer", "", "", ""},
    {"9a: a slot's item goes to its user", GAME_STATE_HOG_PAIRS,
     Giver("key_slot", "inv_key") + User("chest", "inv_key"), false, true, true, "key_slot", "", "", ""},
    {"9b: a lock takes what the click carries", GAME_STATE_HOG_PAIRS,
     Carrier("box", "lever") + User("ho_lock_1", "lever"), false, false, true, "box", "", "", ""},
    {"9c: with a user elsewhere the source is clicked", GAME_STATE_HOG_PAIRS,
     Carrier("box", "lever") + User("door", "lever"), false, true, false, "", "box", "", ""},
    {"9d: the item held is used and the scene hears a click", GAME_STATE_HOG_PAIRS, User("chest", "inv_key", "10"),
     true, true, true, "", "", "0 none", ""},
    {"9d: a window opener is clicked and the item leaves", GAME_STATE_HOG_PAIRS,
     kWindow + User("cabinet", "inv_key", "10",
                    "<event type='OnMouseClick'><action type='SetFlag' flag='cabinet_clicked'/>"
                    "<action type='ShowObject' object='window'/></event>"),
     true, true, false, "", "cabinet", "", "inv_key"},
    {"9d: nothing held, a plain click", GAME_STATE_HOG_PAIRS, Giver("drawer", "inv_none"), false, true, false, "",
     "drawer", "", ""},
};

class AutoGameMove : public AutoGameTest, public testing::WithParamInterface<stMove> {};

TEST_P(AutoGameMove, TheHintsTargetIsPlayedByTheScreensRules) {
    const stMove& c = GetParam();
    Room(c.objects);
    if (Find("window")) Find("window")->SetCloseButton(Find("close"));
    // This is how the fixture says that the player holds the item. The call log is cleared
    // afterwards, so the removal looked for below can only come from the step.
    if (c.held) actions->slotItems.insert("inv_key");
    actions->calls.clear();
    // The screen is switched after the room is entered, because Room builds its objects through
    // the hall. A null pointer marks the rows that stay on the play screen.
    cPickingScreen* screen = c.screen == GAME_STATE_PLAY ? nullptr : &Screen(c.screen);

    EXPECT_EQ(driver.Step(5.0f), c.answer);
    EXPECT_EQ(Shown("gem"), c.gem);
    EXPECT_FALSE(Flag("inv_key")) << "no item is left on the pointer";
    EXPECT_FALSE(Flag("lever"));
    // The list covers the objects that could be hidden or clicked over the whole table, and a
    // row's missing ones are skipped. Checking the untouched ones too catches a step that hides or
    // clicks the wrong object.
    for (const char* name : {"drawer", "key_slot", "box", "chest", "cabinet"}) {
        if (!Find(name)) continue;
        // One side is made a std::string so that the characters are compared, not the addresses of
        // two literals.
        EXPECT_EQ(Shown(name), std::string(c.hidden) != name) << name;
        EXPECT_EQ(Flag(std::string(name) + "_clicked"), std::string(c.clicked) == name) << name;
    }
    if (screen) {
        // The whole log is compared, so an extra click fails as surely as a missing one.
        EXPECT_EQ(screen->clicks,
                  *c.screenClick ? std::vector<std::string>{c.screenClick} : std::vector<std::string>{});
    }
    // With nothing to remove, the text searched for has an empty name in it, and the call must be
    // absent. With "inv_key" it is "RemoveFromInventory inv_key 0".
    EXPECT_EQ(Called(std::string("RemoveFromInventory ") + c.removed + " 0"), *c.removed != '\0');
    if (*c.removed) {
        EXPECT_TRUE(Shown("window"));
    }
    if (std::string(c.clicked) == "box") {
        EXPECT_EQ(driver.GetClickedObject(), Find("box"));
    }
}

INSTANTIATE_TEST_SUITE_P(Moves, AutoGameMove, testing::ValuesIn(kMoves));

TEST_F(AutoGameTest, TheLookAheadSearchesTheParentsTreeTheOpenWindowThenTheLocation) {
    // "root_user" comes before the window in the tree, so a search of the
    // location first would find it.
    Room("<object name='shelf'>" + Giver("giver", "inv_key") + User("shelf_user", "inv_key") + "</object>" +
         User("root_user", "inv_key") + "<object name='window' modal='true'>" + User("window_user", "inv_key") +
         "</object>");
    // The search of the window depends on it being open, so the rows below would mean nothing if
    // entering the room had not opened it.
    ASSERT_EQ(controller->GetOpenWindow(), Find("window"));
    const struct {
        const char* disabled;
        const char* found;
    } cases[] = {{"", "shelf_user"}, {"shelf_user", "window_user"}, {"window_user", "root_user"}, {"root_user", ""}};
    // Disabled objects stay disabled from row to row, so each row takes away the previous winner.
    // First shelf_user beside the giver wins, then window_user, then root_user, and with the three
    // disabled nothing is found.
    for (const auto& c : cases) {
        if (*c.disabled) Find(c.disabled)->SetEnabled(false, false);
        // A successful look-ahead replaces the target and the item name, so both are set again for
        // each row. When nothing is found, they must still hold these values.
        driver.SetTarget(Find("giver"));
        driver.SetItemName("inv_old");
        const bool found = *c.found != '\0';
        EXPECT_EQ(driver.FollowItem(0), found) << c.found;
        EXPECT_EQ(driver.GetTarget(), found ? Find(c.found) : Find("giver")) << c.found;
        EXPECT_EQ(driver.GetItemName(), found ? "inv_key" : "inv_old") << c.found;
    }
    // Only the carried object's text counts for a look-ahead of kind 1.
    Find("root_user")->SetEnabled(true, false);
    // root_user is enabled again and a look-ahead of kind 0 would find it. The giver only adds to
    // the inventory and carries nothing, so kind 1 finds no text to follow and leaves the target
    // alone.
    driver.SetTarget(Find("giver"));
    EXPECT_FALSE(driver.FollowItem(1));
    EXPECT_EQ(driver.GetTarget(), Find("giver"));
}

class AutoGamePick : public AutoGameTest, public testing::WithParamInterface<int> {};

TEST_P(AutoGamePick, ScenesThatPickBySelfClickThePickAndTheSilhouetteUsesAheadFirst) {
    const bool silhouette = GetParam() == GAME_STATE_HOG_BY_FORM;
    // The room offers both ways to play: the drawer's key has a user in the chest, and the leaf,
    // which is not hinted, can be reached only as the screen's own pick.
    Room(Giver("drawer", "inv_key") + User("chest", "inv_key") +
         "<object name='leaf'><event type='OnMouseClick'><action type='SetFlag' flag='leaf_clicked'/>"
         "</event></object>");
    cPickingScreen& screen = Screen(GetParam());
    screen.pick = Find("leaf");
    // On the plain hidden-object screen the leaf is clicked, the key is ignored and Step returns
    // true. On the silhouette screen the key first goes to the chest, which shows the gem and
    // hides the drawer. The leaf is still clicked, but Step returns false.
    EXPECT_EQ(driver.Step(5.0f), !silhouette) << "a silhouette pick with a use ahead is no pick";
    EXPECT_TRUE(Flag("leaf_clicked"));
    EXPECT_EQ(Shown("gem"), silhouette);
    EXPECT_EQ(Shown("drawer"), !silhouette) << "the hint object goes with the use";
    EXPECT_FALSE(Flag("inv_key"));
    EXPECT_FALSE(Flag("drawer_clicked"));
}

INSTANTIATE_TEST_SUITE_P(Scenes, AutoGamePick, testing::Values(int(GAME_STATE_HOG), int(GAME_STATE_HOG_BY_FORM)));

TEST_F(AutoGameTest, WithNothingToPlayTheTopWindowClosesOrNothingHappens) {
    Room("<object name='window' modal='true'><object name='close'><event type='OnMouseClick'>"
         "<action type='ShowObject' object='window' value='false'/></event></object></object>");
    Find("window")->SetCloseButton(Find("close"));
    ASSERT_EQ(controller->GetModalStack().size(), 1u);
    PG50::pfDebugCaptureText();
    {
        ScopedEnv testMode("PG50_TEST_MODE", "1");
        // Closing a window does not count as a move, so Step returns false although the close
        // button's event has hidden the window.
        EXPECT_FALSE(driver.Step(5.0f));
    }
    EXPECT_FALSE(Shown("window"));
    EXPECT_NE(PG50::pfDebugCaptureText().find("Autoplay: play step 7 close false"), std::string::npos);

    controller->runs.clear();
    // With the window gone there is no hint, pick or window left, so a second step must run no
    // event at all.
    EXPECT_FALSE(driver.Step(5.0f));
    EXPECT_TRUE(controller->runs.empty());
}

TEST_F(AutoGameTest, AnInventorySlotHearsAMouseDownDownItsTree) {
    // The slot has a click event that would log an AddToInventory call, and a nested object with
    // its own mouse-down. The raised flags show that the press reaches both levels, and the empty
    // call log shows that the click event never ran.
    Room("<object name='inv_slot_2' hint_priority='10'>"
         "<event type='OnMouseClick'><action type='AddToInventory' item='inv_key'/></event>"
         "<event type='OnMouseDown'><action type='SetFlag' flag='down'/></event>"
         "<object name='inner'><event type='OnMouseDown'><action type='SetFlag' flag='inner_down'/></event>"
         "</object></object>");
    actions->calls.clear();
    EXPECT_TRUE(driver.Step(5.0f));
    EXPECT_TRUE(Flag("down"));
    EXPECT_TRUE(Flag("inner_down"));
    EXPECT_TRUE(actions->calls.empty()) << "not clicked";
}

TEST_F(AutoGameTest, ADestroyedTargetIsForgotten) {
    Room(Giver("drawer", "inv_none"));
    // Uses the process's own driver instead of the fixture's. The target is a bare pointer to a
    // room object, so it must become null when the object is destroyed, or a later step would
    // follow a dangling pointer.
    cAutoGame& game = GetAutoGame();
    game.SetTarget(Find("drawer"));
    DestroyObject(Find("drawer"));
    EXPECT_EQ(game.GetTarget(), nullptr);
}

// The use on the hint object's user reloads the room, taking the hint object
// with it: the step leaves it alone afterwards.
TEST_F(AutoGameTest, AHintObjectTheUseTakesAwayIsNotHiddenAfter) {
    Room(Giver("drawer", "inv_key") +
         User("chest", "inv_key", "0", "<event type='OnUseItem'><action type='ReloadLocation' location='hall'/></event>"));
    cAutoGame& game = GetAutoGame();
    // The drawer's key leads to the chest, whose first event reloads the hall and destroys the
    // drawer in the middle of the step. Hiding the hint object after a use must therefore check
    // that it still exists.
    EXPECT_TRUE(game.Step(5.0f));
    EXPECT_EQ(game.GetTarget(), nullptr);
}

// A minigame, or the host's, is complete at once.
class AutoGameMinigame : public MinigameTest {
protected:
    AutoGameMinigame() : MinigameTest("<minigame_stones2 skip_time='20'/>") {}
    cAutoGame driver;
};

TEST_F(AutoGameMinigame, APuzzleIsCompleteAndPlayFollowsUnlessAPuzzleOrACutsceneIsPending) {
    EnterFirst({{"board", "minigame_tiles_shift", CountingRoot("board", "minigame_tiles_shift", "")},
                {"hall", "play", "<object name='hall'/>"}});
    cGameState* puzzle = g_GameStates[GAME_STATE_MINIGAME_TILES_SHIFT];
    ASSERT_EQ(app->GetCurrentState(), puzzle);
    int completes = 0;
    // A pending puzzle, puzzle host or cutscene is kept. Nothing pending, or a pending
    // hidden-object scene, gives way to the play screen.
    for (int pending : {int(GAME_STATE_NONE), int(GAME_STATE_MINIGAME_STONES), int(GAME_STATE_CUSTOM_MG),
                        int(GAME_STATE_CUTSCENE), int(GAME_STATE_HOG)}) {
        // The previous pass left the puzzle complete, so it is reset and entered again to give the
        // step something to finish.
        puzzle->Reset();
        puzzle->OnEnter();
        app->SetPendingState(pending);
        EXPECT_FALSE(driver.Step(5.0f));
        // Counts one completion per pass: a step that completed the puzzle twice, or not at all,
        // would break the running number.
        EXPECT_EQ(Var("completes"), ++completes) << pending;
        EXPECT_TRUE(AsMinigameScreen(puzzle)->IsComplete());
        const bool kept = pending != GAME_STATE_NONE && pending != GAME_STATE_HOG;
        EXPECT_EQ(GetAppPendingState(), kept ? pending : int(GAME_STATE_PLAY)) << pending;
    }
}

TEST_F(AutoGameMinigame, TheHostsSelectedPuzzleIsComplete) {
    EnterFirst({{"hall", "custom_mg_state", CountingRoot("hall", "minigame", "")}});
    auto* host = static_cast<cCustomMGState*>(g_GameStates[GAME_STATE_CUSTOM_MG]);
    ASSERT_EQ(app->GetCurrentState(), host);
    host->SelectMinigame("minigame_stones2", "minigame_stones", true);
    // The host needs a selected puzzle here, as the step is meant to finish that one. Completion
    // is then read through the host, not from the puzzle itself.
    ASSERT_NE(host->GetSelected(), nullptr);
    EXPECT_FALSE(driver.Step(5.0f));
    EXPECT_TRUE(AsMinigameScreen(host)->IsComplete());
    EXPECT_EQ(GetAppPendingState(), int(GAME_STATE_PLAY));
    host->Reset();
}

}  // namespace
}  // namespace hoe_test
