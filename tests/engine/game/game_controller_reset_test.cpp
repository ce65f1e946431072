// The game reset of the profile screens, the special panels' re-creation and
// the reload of one location.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "core/save_archive.h"
#include "game/game_state_table.h"
#include "pg50/prefs_db.h"
#include "scene/object.h"
#include "script/action_record.h"
#include "script/event.h"

namespace {

using hoe_test::ControllerTest;
using hoe_test::cTestController;

// Builds a small game of four locations with trees and one, "moons", that is only listed, and
// hands its controller to the application. The play and main menu states are recorded, so their
// resets and settings loads show up in the log.
class ResetTest : public ControllerTest {
protected:
    ResetTest() {
        // The order of the children counts: "specials" sits between "first" and "last", which lets
        // a test tell a panel put back in its place from one appended at the end. A special panel
        // is tied to its location by name, "hall" to "hall_panel".
        dir.Write("gui.xml", R"(<root><object name="gui">
            <object name="first"/>
            <object name="specials"><object name="hall_panel"><object name="fresh"/></object>
              <object name="garden_panel"/></object>
            <object name="last"/>
            <object name="panel"><event type="OnMessage"><action type="SetFlag" flag="p"/></event>
              <object name="inside"><event type="OnMessage"><action type="SetFlag" flag="i"/></event></object>
            </object>
            <object name="abilities_panel"><object name="lamp" enabled="false"/></object></object></root>)");
        dir.Write("abilities.xml", R"(<root><abilities><item name="lamp"/></abilities></root>)");
        dir.Write("game.xml", R"(<root><game_controller gui="gui.xml" locations="locations.xml"
                                  special_panels_hos="specials" abilities="abilities.xml"/></root>)");
        // The lever reloads the very location it belongs to, the case in which a handler's own
        // tree is thrown away.
        WriteLocation("hall", R"(<event type="OnStart"><action type="SetFlag" flag="s"/></event>
            <object name="lever"><event type="OnMouseClick"><action type="ReloadLocation" location="hall"/></event>
            </object>)");
        WriteLocation("garden");
        WriteLocation("cellar");
        WriteLocation("menu");
        // No moons.xml is written: "moons" can be added as a record, but there is no tree to load
        // for it.
        dir.Write("locations.xml", R"(<root start_location="hall">
            <location id="hall" source="hall.xml" game_state="play"/>
            <location id="garden" source="garden.xml" game_state="play"/>
            <location id="cellar" source="cellar.xml" game_state="play"/>
            <location id="menu" source="menu.xml" game_state="main_menu"/>
            <location id="moons" source="moons.xml" game_state="minigame_moons" need_load="false"/>
          </root>)");
        Record(GAME_STATE_PLAY, "play");
        Record(GAME_STATE_MAIN_MENU, "main_menu", false);
        // The raw pointer is taken before the move; from then on the application owns the
        // controller.
        auto owned = std::make_unique<cTestController>("game.xml");
        controller = owned.get();
        app->SetGameController(std::move(owned));
        // EXPECT and not ASSERT, because a fatal assertion returns from its function and cannot be
        // used in a constructor.
        EXPECT_TRUE(controller->LoadConfiguration());
        // Drops whatever the setup logged, so each test sees just its own calls.
        log.clear();
    }
};

TEST_F(ResetTest, OnlyFromTheMenuOrWithoutAScreen) {
    Enter("hall");
    controller->SetFlag("door", true);
    // Under the play screen the call changes nothing; the same call from the menu clears the flag.
    controller->ResetGame(true);
    EXPECT_TRUE(controller->GetFlag("door")) << "the play screen is current";
    Enter("menu");
    controller->ResetGame(true);
    EXPECT_FALSE(controller->GetFlag("door"));
}

TEST_F(ResetTest, TouchedTreesAreRebuiltAndUntouchedOnesKept) {
    // Sets up three cases: the garden is loaded and left alone, the cellar is loaded and marked as
    // changed without being entered, and the hall is entered.
    for (const char* id : {"garden", "cellar"}) controller->LoadLocationById(id);
    Enter("hall");
    controller->MarkLocationChanged("cellar");
    Enter("menu");
    // Moves the hall away from its listed state, so that the reset has something to restore.
    controller->FindLocation("hall")->stateType = GAME_STATE_MINIGAME_MOONS;
    // The position serves as a marker: a tree built again from its file is back at 0, a kept one
    // still reads 7.
    for (const char* id : {"hall", "garden", "cellar", "menu"}) Root(id)->SetPosition(PG50::TVec2(7, 7));
    controller->SetFlag("door", true);
    controller->SetFlag("$signal", true);
    controller->SetVar("score", 5, 0);
    controller->SetFlag("$gui_panel_can_hide", false);
    std::vector<std::string> panelSaw;
    // Notes who runs actions while "$check_state" is up. The child "inside" has an OnMessage
    // handler too, so the list would show it if the message went down the tree.
    controller->onExecute = [&](cObject* sender, int32_t) {
        if (controller->GetFlag("$check_state")) panelSaw.push_back(sender->GetName());
    };
    log.clear();

    controller->ResetGame(true);
    // The hall qualifies by having been entered and the cellar by its change mark alone; both get
    // a new tree at once, with their progress marks cleared.
    for (const char* id : {"hall", "cellar"}) {
        const cLocationRecord* record = controller->FindLocation(id);
        ASSERT_NE(record->root, nullptr) << id;
        EXPECT_EQ(record->root->GetPosition().x, 0.0f) << id << " is rebuilt";
        EXPECT_FALSE(record->started || record->touched || record->changed) << id;
        EXPECT_EQ(record->stateType, record->listedStateType) << id;
    }
    EXPECT_EQ(Root("garden")->GetPosition().x, 7.0f) << "never touched: kept";
    EXPECT_EQ(Root("menu")->GetPosition().x, 7.0f) << "the menu is never rebuilt";
    EXPECT_EQ(controller->GetCurrentLocationId(), "menu");
    // "$signal" outlives the reset while "door" does not; "$gui_panel_can_hide" is neither kept
    // nor cleared but set back to true.
    EXPECT_TRUE(controller->GetFlag("$signal"));
    EXPECT_FALSE(controller->GetFlag("door"));
    EXPECT_EQ(controller->GetVar("score"), 0);
    EXPECT_TRUE(controller->GetFlag("$gui_panel_can_hide"));
    EXPECT_EQ(panelSaw, (std::vector<std::string>{"panel"})) << "the panel alone hears \"$check_state\"";
    EXPECT_EQ(controller->GetLastLocation(), "hall") << "the start location";
    EXPECT_TRUE(controller->GetRecentlyVisited().empty());
    EXPECT_EQ(controller->GetPreviousLocation(), "");
    // Both recorded states are reset, not only the current one, and each loads its settings right
    // after its own reset.
    EXPECT_EQ(log, (hoe_test::CallLog{"reset play", "settings play", "reset main_menu", "settings main_menu"}));
}

// The next player starts without the tools the last one was given.
TEST_F(ResetTest, AbilitiesAreTakenBack) {
    // Giving an ability has two effects, the entry becomes available and the object of that name
    // in the panel is enabled; the reset must undo both.
    controller->GetAbilities().EnableByName("lamp", controller->GetAbilitiesPanel());
    cObject* lamp = controller->GetAbilitiesPanel()->FindChild("lamp", false);
    ASSERT_TRUE(lamp->IsEnabled());
    Enter("menu");
    controller->ResetGame(true);
    // The same pointer is still used after the reset: the panel's objects are switched off, not
    // built again.
    EXPECT_FALSE(lamp->IsEnabled());
    EXPECT_FALSE(controller->GetAbilities().GetEntries().at(0).available);
    controller->GetAbilities().EnableByName("lamp", controller->GetAbilitiesPanel());
    EXPECT_TRUE(lamp->IsEnabled()) << "and can be given again";
}

TEST_F(ResetTest, ANewProfileStartsWithoutASavedGame) {
    cProfileStore& store = app->GetProfileStore();
    store.Load();
    // The archives and save flags are read back through the store, so a user has to exist before
    // the reset.
    ASSERT_TRUE(store.CreateUser("ann"));
    // Starts both flags at 1, so that a 0 afterwards can only have been written by the reset.
    store.GetDatabase()->SetInt("save", 1);
    store.GetDatabase()->SetInt("save_ce", 1);
    Enter("menu");
    controller->ResetGame(false);
    for (const char* id : {"hall", "garden", "cellar"}) {
        cSaveArchive record;
        ASSERT_TRUE(store.ReadArchive(id, &record)) << id;
        // Starts as true, so the false expected below must come from the archive and not from the
        // variable.
        bool stored = true;
        EXPECT_TRUE(record.GetBool("stored", stored)) << id;
        EXPECT_FALSE(stored) << id;
    }
    cSaveArchive menu;
    EXPECT_FALSE(store.ReadArchive("menu", &menu)) << "the menu is never written";
    // The fallback of -1 tells a stored 0 from a missing key.
    EXPECT_EQ(store.GetDatabase()->GetInt("save", -1), 0);
    EXPECT_EQ(store.GetDatabase()->GetInt("save_ce", -1), 0);
}

TEST_F(ResetTest, SpecialPanelsAreMadeAgainInTheirPlace) {
    cObject* gui = controller->GetGuiRoot();
    cObject* old = controller->GetSpecialPanels();
    // Hiding the panel marks the old tree: one made again from the GUI file is visible.
    old->FindChild("garden_panel", false)->SetVisible(false, 0.0f, false);
    controller->ReloadSpecialPanels();
    // Must be fetched again, since the whole container is replaced and "old" no longer counts.
    cObject* fresh = controller->GetSpecialPanels();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->FindChild("garden_panel", false)->IsVisible());
    EXPECT_TRUE(fresh->IsLoaded());
    EXPECT_EQ(fresh->GetParent(), gui);
    // Index 1 is the old place, between "first" at 0 and "last" at 2; a panel simply appended
    // would come after "last".
    EXPECT_EQ(gui->GetChildAt(1), fresh);
    EXPECT_EQ(gui->GetChildAt(2)->GetName(), "last");
}

TEST_F(ResetTest, ReloadingAnUnloadedNameAddsALocationOfThatState) {
    Enter("hall");
    // The argument is the name of a game state here, not a location id; it matches the game_state
    // under which "moons" is listed.
    controller->ReloadLocation("minigame_moons");
    ASSERT_NE(controller->FindLocation("moons"), nullptr) << "need_load is not consulted";
    EXPECT_EQ(controller->GetLocationStateType("moons"), GAME_STATE_MINIGAME_MOONS);
    EXPECT_EQ(Root("moons"), nullptr) << "and nothing else happens";
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_NE(Root("hall"), nullptr);
    controller->ReloadLocation("garden");  // no tree, and no state of that name
    EXPECT_EQ(Root("garden"), nullptr);
}

TEST_F(ResetTest, ReloadRebuildsTheLocationOnItsNextEntry) {
    Record(GAME_STATE_MINIGAME_MOONS, "minigame_moons");
    Enter("hall");
    // The hall is played as the puzzle, then left.
    app->SetPendingState(GAME_STATE_MINIGAME_MOONS);
    // Changing the state while the hall is current also changes the state type stored in the
    // hall's record, from play to the puzzle's.
    app->ApplyPendingState();
    cObject* panels = controller->GetSpecialPanels();
    // Again a marker: the panel is visible once more only if it was really replaced.
    panels->FindChild("hall_panel", false)->SetVisible(false, 0.0f, false);
    // The hall has to be left first; reloading the current location is a case of its own, tested
    // below.
    Enter("garden");
    ASSERT_EQ(controller->GetLocationStateType("hall"), GAME_STATE_MINIGAME_MOONS);
    log.clear();
    controller->ReloadLocation("hall");
    const cLocationRecord* hall = controller->FindLocation("hall");
    // The reload only drops the tree and resets the record; the new tree is built when the hall is
    // next entered.
    EXPECT_EQ(hall->root, nullptr);
    EXPECT_FALSE(hall->started);
    EXPECT_EQ(hall->stateType, GAME_STATE_PLAY);
    EXPECT_EQ(log, (hoe_test::CallLog{"reset minigame_moons", "settings minigame_moons"})) << "the history's top";
    // Looked up in the same container as before: a location's reload replaces its one panel, while
    // ReloadSpecialPanels replaces the container.
    cObject* panel = panels->FindChild("hall_panel", false);
    ASSERT_NE(panel, nullptr) << "made again from the GUI file";
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_NE(panel->FindChild("fresh", false), nullptr);
    EXPECT_EQ(panels->GetChildAt(0), panel) << "in its place";

    controller->runs.clear();
    Enter("hall");
    ASSERT_NE(Root("hall"), nullptr);
    EXPECT_TRUE(controller->FindLocation("hall")->started) << "it starts again";
}

TEST_F(ResetTest, AReloadFromAHandlerOfTheTreeWaitsForTheWalkAndClearsEveryReference) {
    Enter("hall");
    cObject* hall = Root("hall");
    cObject* lever = hall->FindChild("lever", false);
    controller->GoToLocation("garden", 0.0f, 0.5f, 0);
    Settle();
    // After the move the transition still refers to the hall's tree, one more pointer that the
    // reload has to clear.
    ASSERT_EQ(controller->GetTransitionSource(), hall);
    // From here on every kind of reference to the lever is planted, since each would dangle once
    // its tree is deleted.
    controller->SetPointedObject(lever);
    controller->SetHoveredObject(lever);
    controller->SetPressedObject(lever);
    controller->SetCurrentObjectTooltip(lever);
    controller->GetPendingDiaryPicks().push_back(lever);
    controller->GetQueuedActions().push_back({nullptr, lever, EventKind::OnMouseClick});
    // An entry without an object belongs to no tree and must survive: two entries go in, one
    // stays.
    controller->GetQueuedActions().push_back({nullptr, nullptr, EventKind::OnMouseClick});

    // The executor's part, until it exists: the action reloads the location
    // whose tree runs it, and the list goes on with its sender.
    std::string after;
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender != lever || event != EventKind::OnMouseClick) return;
        controller->ReloadLocation("hall");
        // Reads the sender after the reload, which works only if the tree's deletion is put off
        // until the event walk is over.
        after = sender->GetName();
    };
    // The walk ends inside this call, so the deletion and the clearing of references can be
    // checked right after it.
    lever->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_EQ(after, "lever");
    EXPECT_EQ(Root("hall"), nullptr);
    EXPECT_EQ(controller->GetTransitionSource(), nullptr);
    EXPECT_EQ(controller->GetPointedObject(), nullptr);
    EXPECT_EQ(controller->GetHoveredObject(), nullptr);
    EXPECT_EQ(controller->GetPressedObject(), nullptr);
    EXPECT_EQ(controller->GetCurrentObjectTooltip(), nullptr);
    EXPECT_TRUE(controller->GetPendingDiaryPicks().empty());
    EXPECT_EQ(controller->GetQueuedActions().size(), 1u) << "only the entry of the deleted object goes";
}

TEST_F(ResetTest, ReloadingTheCurrentLocationLeavesItWithoutATree) {
    Enter("hall");
    controller->ReloadLocation("hall");
    // The id and the tree part ways here: the hall remains the current location although its root
    // is null.
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(controller->GetCurrentLocationRoot(), nullptr);
    EXPECT_EQ(controller->GetTopObject(), nullptr);
    // Both the frame and the transition drawing have to cope with a current location that has no
    // root.
    Frame();
    controller->DrawLocationTransition();
    // Leaving must work too, with no old tree to move away from.
    Enter("garden");
    EXPECT_EQ(controller->GetCurrentLocationId(), "garden");
}

}  // namespace
