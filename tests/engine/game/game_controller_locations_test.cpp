// Location lists, location trees, asset paths and the move between
// locations, run through the application's frame.
#include <gtest/gtest.h>

#include <limits>

#include "controller_fixture.h"
#include "fmod/fmod_testing.h"
#include "media/playing_sound.h"
#include "media/sound_engine.h"
#include "media/sound_manager.h"
#include "pg50/asset_manager.h"
#include "support/vorbis_writer.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "pg50/debug.h"
#include "pg50/text_graphic.h"
#include "pg50/texture.h"
#include "scene/glints_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transform_controller.h"
#include "script/event.h"
#include "support/png_writer.h"

namespace {

using hoe_test::ControllerTest;

// An object element's handlers: one action for each of the events, so the
// runs show which of them reached the object.
std::string Handlers(std::initializer_list<const char*> events) {
    std::string xml;
    for (const char* e : events)
        xml += std::string("<event type='") + e + "'><action type='SetFlag' flag='x'/></event>";
    return xml;
}

using LocationListTest = ControllerTest;

TEST_F(LocationListTest, ReadsUsableEntriesAndTheFirstOfEqualIdsWins) {
    // Entries without an id or a source, with an empty id, or marked need_load="false" are left
    // out, and the later "hall" loses to the first, so four of the nine remain.
    LoadList(R"(
        <location id="hall" source="Locations\Hall\hall.xml" game_state="play" is_zoom="true"/>
        <location id="hall" source="other.xml" game_state="hog"/>
        <location id="cellar" source="cellar.xml" game_state="no_such_state"/>
        <location id="attic" source="attic.xml"/>
        <location id="menu" source="menu.xml" game_state="main_menu"/>
        <location id="skipped" source="skipped.xml" need_load="false"/>
        <location id="" source="nameless.xml"/>
        <location id="sourceless"/>
        <location source="idless.xml"/>
        <cheats>
          <hotkey key="112" location="cellar"><item/></hotkey>
          <hotkey key="" location="attic"/>
          <hotkey location="menu"/>
          <hotkey key="113" location="nowhere"/>
        </cheats>)",
             R"(start_location="hall" start_location_ce="attic")");
    std::vector<std::string> ids;
    // The ids come out sorted, not in the order of the list: "hall" is listed first and comes out
    // third.
    for (const auto& entry : controller->GetLocations()) ids.push_back(entry.first);
    EXPECT_EQ(ids, (std::vector<std::string>{"attic", "cellar", "hall", "menu"}));

    const cLocationRecord* hall = controller->FindLocation("hall");
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->source, "Locations\\Hall\\hall.xml");
    // The folder is the source up to and including its last separator, with case and backslashes
    // kept. A source without a separator, such as "attic.xml", gives an empty folder.
    EXPECT_EQ(hall->folder, "Locations\\Hall\\");
    EXPECT_EQ(hall->listedStateType, GAME_STATE_PLAY);
    EXPECT_TRUE(hall->zoom);
    EXPECT_EQ(hall->root, nullptr) << "trees are built when first needed";
    EXPECT_EQ(controller->GetLocationStateType("cellar"), GAME_STATE_NONE) << "unknown game_state";
    EXPECT_EQ(controller->GetLocationStateType("attic"), GAME_STATE_NONE) << "no game_state";
    EXPECT_EQ(controller->GetLocationStateType("menu"), GAME_STATE_MAIN_MENU);
    EXPECT_EQ(controller->GetLocationStateType("nowhere"), GAME_STATE_NONE);
    // An id that is not listed gives -1 from this getter, so a caller has to check the result
    // before using it as an index.
    EXPECT_EQ(controller->GetLocationListedStateType("nowhere"), -1);
    EXPECT_EQ(controller->FindLocation("attic")->folder, "");
    // An empty key and a missing key both leave -1, and the hotkey for "nowhere" is passed over
    // because no such location is listed.
    EXPECT_EQ(controller->FindLocation("cellar")->hotkey, 112);
    EXPECT_EQ(controller->FindLocation("attic")->hotkey, -1);
    EXPECT_EQ(controller->FindLocation("menu")->hotkey, -1);
    EXPECT_EQ(controller->GetStartLocation(), "hall");
    EXPECT_EQ(controller->GetCollectorsEditionStartLocation(), "attic");
    EXPECT_FALSE(controller->FindLocation("hall")->collectorsEdition);

    // A second list adds only new ids, with its own mark.
    dir.Write("ce.xml", R"(<root><location id="hall" source="x.xml"/><location id="tower" source="t.xml"/></root>)");
    controller->LoadLocationList("ce.xml", true);
    EXPECT_EQ(controller->FindLocation("hall")->source, "Locations\\Hall\\hall.xml");
    EXPECT_TRUE(controller->FindLocation("tower")->collectorsEdition);
}

TEST_F(LocationListTest, CompleteAssetPath) {
    // With a folder set, the path is put in lower case, and the folder is added in front only if
    // the path has no separator of either kind: "Door.PNG" becomes "locations/hall/door.png",
    // while "Graphics/Door.png" becomes "graphics/door.png". The folder itself keeps its case.
    // With no folder set, the path comes back unchanged.
    struct Case {
        const char* folder;
        const char* path;
        const char* completed;
    } cases[] = {
        {"locations/hall/", "Door.PNG", "locations/hall/door.png"},
        {"locations/hall/", "Graphics/Door.png", "graphics/door.png"},
        {"locations/hall/", "FX\\Glow.xml", "fx\\glow.xml"},
        {"Locations\\Hall\\", "Door.png", "Locations\\Hall\\door.png"},
        {"", "Graphics/Door.PNG", "Graphics/Door.PNG"},
        {"", "Door.PNG", "Door.PNG"},
    };
    for (const Case& c : cases) {
        controller->SetAssetFolder(c.folder);
        EXPECT_EQ(controller->CompleteAssetPath(c.path), c.completed) << c.folder << " " << c.path;
    }
}

TEST_F(LocationListTest, ATreeIsLoadedHiddenWithTheLocationsFolder) {
    // The picture has a bare file name, so its completed path tells which folder was in use while
    // the tree was built. The second "door" is there to bring up the duplicate message.
    dir.Write("rooms/hall/hall.xml", R"(<root><object name="anything">
        <object name="door"><graphics name="picture" source="Door.png"/></object>
        <object name="door"/>
      </object></root>)");
    LoadList(R"(<location id="hall" source="rooms/hall/hall.xml" game_state="play"/>
                <location id="broken" source="missing.xml"/>)");
    // A folder unlike the location's is in use beforehand. It must not show up in the picture's
    // path, and it must be back after the loads, the failed ones included.
    controller->SetAssetFolder("kept/");
    PG50::pfDebugCaptureBegin();
    controller->LoadLocationById("hall");
    // The source "missing.xml" was never written, so this load reports the id and leaves the root
    // null. The id after it has no record at all and must be passed over.
    controller->LoadLocationById("broken");
    controller->LoadLocationById("unknown");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();

    cObject* root = Root("hall");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->GetName(), "hall") << "the root is named with the id";
    EXPECT_FALSE(root->IsVisible());
    EXPECT_EQ(root->GetOpacity(), 0.0f);
    EXPECT_TRUE(root->UsesRenderTarget());
    EXPECT_EQ(root->FindChild("door", false)->FindGraphics("picture")->GetSource(), "rooms/hall/door.png");
    EXPECT_NE(debug.find("duplicated object door"), std::string::npos) << debug;
    EXPECT_NE(debug.find("broken"), std::string::npos) << debug;
    EXPECT_EQ(Root("broken"), nullptr);
    EXPECT_EQ(controller->GetLoadingFolder(), "kept/") << "the folder in use comes back";
    EXPECT_TRUE(GetGlintsManager().IsDefaultGlintOn());

    // Loading again keeps the tree.
    controller->LoadLocationById("hall");
    // The pointer must stay the same, since a rebuilt tree would leave earlier pointers into it
    // dangling and lose the state of its objects.
    EXPECT_EQ(Root("hall"), root);
}

TEST_F(LocationListTest, LoadLocationFromListAddsTheFirstEntryOfThatState) {
    dir.Write("locations.xml", R"(<root>
        <location id="a" source="a.xml" game_state="play"/>
        <location id="" source="x.xml" game_state="minigame_stones"/>
        <location id="stones" game_state="minigame_stones" need_load="false"/>
        <location id="stones2" source="s2.xml" game_state="minigame_stones"/>
      </root>)");
    // The call names a state and no file; the entries come from locations.xml. The first entry has
    // another state and the second an empty id, so "stones" is taken, although a missing source or
    // need_load="false" would keep it out of LoadLocationList. The search ends there, before
    // "stones2".
    controller->LoadLocationFromList("minigame_stones");
    ASSERT_EQ(controller->GetLocations().size(), 1u);
    EXPECT_EQ(controller->GetLocationStateType("stones"), GAME_STATE_MINIGAME_STONES);
    EXPECT_EQ(controller->FindLocation("stones")->source, "");
    controller->LoadLocationFromList("nothing");
    EXPECT_EQ(controller->GetLocations().size(), 1u);
}

// A widescreen start-up (and a wider window) would leave a band between the
// rooms: the slide goes by the size the scenes are laid out for.
TEST(TransitionOffset, UsesTheSizeTheScenesAreLaidOutFor) {
    hoe_test::cScopedApplication app;
    // The start-up and widescreen modes are wider than the normal one on purpose, so the wrong
    // choice shows: a slide by 1366 would leave a gap of 1366 - 1024 = 342 units between rooms
    // 1024 wide.
    app->GetConfig().initialMode = PG50::TDisplayMode{1366, 768, 32};
    app->GetConfig().widescreenMode = PG50::TDisplayMode{1366, 768, 32};
    app->GetConfig().normalMode = PG50::TDisplayMode{1024, 768, 32};
    // Directions 1 to 4 move by one layout width or height along +x, -x, +y and -y. 0 and the
    // values out of range, 5 and -1, give no offset.
    const PG50::TVec2 expected[] = {{0, 0}, {1024, 0}, {-1024, 0}, {0, 768}, {0, -768}, {0, 0}, {0, 0}};
    const int32_t directions[] = {0, 1, 2, 3, 4, 5, -1};
    for (size_t i = 0; i < std::size(directions); ++i) {
        const PG50::TVec2 offset = GetTransitionOffset(directions[i]);
        EXPECT_EQ(offset.x, expected[i].x) << directions[i];
        EXPECT_EQ(offset.y, expected[i].y) << directions[i];
    }
}

// --- Moves ---

class MoveTest : public ControllerTest {
protected:
    MoveTest() {
        // Pictures an earlier test left kept are not loaded ones here: their
        // relative names would name this test's files.
        PG50::TTexture::ForgetIdlePictures();
        WriteLocation("hall", "<object name='lamp'/>" + Handlers({"OnStart", "OnEnterLocation", "OnLeaveLocation"}),
                      "");
        WriteLocation("garden", Handlers({"OnStart", "OnEnterLocation", "OnLeaveLocation"}));
        WriteLocation("study", Handlers({"OnStart", "OnEnterLocation"}));
        // "broken" is listed but its file is not written, so a move to it is accepted at first and
        // fails when the tree has to be built. "nowhere", used by other tests, is not listed and
        // is refused at once.
        LoadList(R"(<location id="hall" source="hall.xml" game_state="play"/>
                    <location id="garden" source="garden.xml" game_state="play"/>
                    <location id="study" source="study.xml" game_state="play"/>
                    <location id="broken" source="missing.xml" game_state="play"/>)");
    }

    // Lists "library" (written by the test) beside the hall, enters the hall
    // and moves to the library through a whole fade.
    void FadeFromHallToLibrary() {
        LoadList(R"(<location id="library" source="library.xml" game_state="play"/>
                    <location id="hall" source="hall.xml" game_state="play"/>)");
        Enter("hall");
        controller->GoToLocation("library", 0.1f, 0.1f, 0);
        // The loop ends in the very frame that swaps the locations, with the fade-in still to
        // come, so a test sees what that frame did. The limit of 100 keeps a move that never
        // completes from hanging the run; callers assert the id afterwards.
        for (int i = 0; i < 100 && controller->GetCurrentLocationId() != "library"; ++i) Frame();
    }
};

TEST_F(MoveTest, TheFirstMoveCompletesOnTheNextUpdate) {
    controller->GoToLocation("hall", 0.3f, 0.3f, 0);
    // With no current location there is nothing to darken, so the move is ready at once despite
    // its fade of 0.3 s, even for a step of 0.
    EXPECT_TRUE(controller->AdvanceLocationFade(0.0f)) << "pending";
    EXPECT_FALSE(controller->IsInputAllowed());
    Frame();
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);
    EXPECT_TRUE(controller->IsInputAllowed());
    EXPECT_TRUE(Root("hall")->IsVisible());
    EXPECT_EQ(app->GetCurrentState(), g_GameStates[GAME_STATE_PLAY]) << "the location's state is entered";
    EXPECT_EQ(controller->GetLastLocation(), "hall");
    EXPECT_TRUE(controller->saves.empty()) << "nothing was current to save";
}

TEST_F(MoveTest, AMoveCompletesOneFrameAfterTheFadeIsFull) {
    Enter("hall");
    controller->GoToLocation("garden", 0.5f, 0.4f, 0);
    // The previous location is set when the move is asked for, not when it completes: no step has
    // run yet.
    EXPECT_EQ(controller->GetPreviousLocation(), "hall");
    Step(0.25f);
    EXPECT_FLOAT_EQ(controller->GetFadeElapsed(), 0.25f);
    Step(0.25f);
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall") << "the fade is full now; the move waits a frame";
    Step(0.25f);
    EXPECT_EQ(controller->GetCurrentLocationId(), "garden");
    EXPECT_FLOAT_EQ(controller->GetFadeElapsed(), 0.0f);
    EXPECT_FALSE(Root("hall")->IsVisible());
    // The appear phase: elapsed grows to the appear time.
    Step(0.25f);
    Step(0.25f);
    // Two steps after the swap make 0.5 s, cut off at the appear time of 0.4.
    EXPECT_FLOAT_EQ(controller->GetFadeElapsed(), 0.4f);
    // One save for two moves: entering the hall made none, because nothing was current then.
    EXPECT_EQ(controller->saves, (std::vector<std::string>{"garden"})) << "the save records the target";
}

TEST_F(MoveTest, ADirectionForcesAShortFadeAndASlide) {
    Enter("hall");
    controller->GoToLocation("garden", 2.0f, 0.5f, 1);
    // The 2.0 s asked for are replaced because the direction is not 0. The appear time of 0.5 is
    // kept, and the slide below runs on it.
    EXPECT_FLOAT_EQ(controller->GetFadeTime(), cGameController::kShortestFade);
    EXPECT_EQ(controller->GetTransitionDirection(), 1);
    // The first frame of 0.02 s already fills the short fade and the swap follows in the second,
    // the same one-frame wait as in a plain move.
    Frame(0.02f);
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    Frame(0.02f);
    ASSERT_EQ(controller->GetCurrentLocationId(), "garden");
    cObject* garden = Root("garden");
    const float width = float(app->GetConfig().normalMode.width);
    EXPECT_EQ(garden->GetPosition().x, width) << "it enters from the offset";

    // Each transition draw places it offset × darkness; then it rests at 0.
    Step(0.25f);
    controller->DrawLocationTransition();
    // 0.25 s of the 0.5 s appear time leaves a darkness of 0.5, so with a width of 1024 the room
    // stands at 512. At the full time the darkness is 0, the room rests at 0 and the direction is
    // cleared.
    EXPECT_FLOAT_EQ(garden->GetPosition().x, width * 0.5f);
    Step(0.25f);
    controller->DrawLocationTransition();
    EXPECT_FLOAT_EQ(garden->GetPosition().x, 0.0f);
    EXPECT_EQ(controller->GetTransitionDirection(), 0);
}

TEST_F(MoveTest, PreviousLocationGoesBackAndIsIgnoredBeforeAnyMove) {
    // No move has been made, so there is no place to go back to. The request must not lock input
    // either, since no completion would follow to unlock it.
    controller->GoToLocation("$prev_location", 0.1f, 0.1f, 0);
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);
    EXPECT_TRUE(controller->IsInputAllowed());
    Enter("hall");
    Enter("garden");
    // Going back is an ordinary move, so the two places change roles: the garden becomes the
    // previous location, and a second request would lead there again.
    controller->GoToLocation("$prev_location", 0.1f, 0.1f, 0);
    Settle();
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(controller->GetPreviousLocation(), "garden");
}

TEST_F(MoveTest, ARefusedMoveCancelsThePendingOneAndGivesInputBack) {
    Enter("hall");
    cObject* hall = Root("hall");
    controller->runs.clear();
    controller->GoToLocation("garden", 1.0f, 0.5f, 0);
    Step(0.5f);
    EXPECT_FALSE(controller->IsInputAllowed());
    controller->GoToLocation("nowhere", 1.0f, 0.5f, 0);
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);
    EXPECT_TRUE(controller->IsInputAllowed());
    // The hall was told that it is being left when the first move was asked for. It stays current
    // after the refusal, so it is told that it is entered again, and its handlers see the two
    // events in pairs.
    EXPECT_EQ(Events(hall), (std::vector<int32_t>{EventKind::OnLeaveLocation, EventKind::OnEnterLocation}));
    // 0.5 s of a 1.0 s fade gives a darkness of 0.5. On the appear time of 0.5 s the same darkness
    // lies at 0.25 s, so the picture brightens from where it was without a jump.
    EXPECT_FLOAT_EQ(controller->GetFadeElapsed(), 0.25f) << "half dark: the fade back starts half way";
    Settle();
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");

    // The current location is no target either.
    controller->GoToLocation("hall", 0.1f, 0.1f, 0);
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);
}

TEST_F(MoveTest, ARefusedMoveStartsNoZoom) {
    dir.Write("zoom.xml", R"(<root><objects><object id="in"><Transform>
        <Scale><key time="0" x="100" y="100"/><key time="1" x="200" y="200"/></Scale></Transform></object></objects></root>)");
    dir.Write("game.xml",
              R"(<root><game_controller><location_auto_zoom effect="zoom.xml" id="in"/></game_controller></root>)");
    // The auto zoom comes from the game file, so this test needs a controller that has read one.
    // The application does not own it and no frame updates it: the test itself calls
    // AdvanceLocationFade and, once that answers true, ProcessLocationChange.
    hoe_test::cTestController zooming("game.xml");
    ASSERT_TRUE(zooming.LoadConfiguration());
    ASSERT_NE(zooming.GetAutoZoomController(), nullptr);
    zooming.LoadLocationList("locations.xml", false);
    zooming.GoToLocation("hall", 0.0f, 0.0f, 0);
    ASSERT_TRUE(zooming.AdvanceLocationFade(0.02f));
    zooming.ProcessLocationChange();
    cObject* hall = zooming.GetLocationRoot("hall");
    cObject* lamp = hall->FindChild("lamp", false);

    zooming.GoToLocation("nowhere", 0.001f, 0.3f, 0);
    // No move is pending after the refusal, so the zoom must not attach to the hall: the player
    // would stay in a room that zooms towards nothing.
    zooming.StartAutoZoom(lamp);
    EXPECT_EQ(hall->GetController(), nullptr);
    EXPECT_TRUE(zooming.IsInputAllowed());

    // A move that stands zooms, and waits for the zoom to end.
    zooming.GoToLocation("garden", 0.001f, 0.3f, 0);
    zooming.StartAutoZoom(lamp);
    EXPECT_EQ(hall->GetController(), zooming.GetAutoZoomController());
    // The step of 0.5 s is far longer than the fade of 0.001 s, so the running zoom is what holds
    // the move back.
    EXPECT_FALSE(zooming.AdvanceLocationFade(0.5f));
    hall->SetVisible(true, 0.0f, false);
    // The zoom's keys span 1 s, which is 20 steps of 0.05. The limit of 60 turns a zoom that never
    // ends into a failed check below, not an endless loop.
    for (int i = 0; i < 60 && hall->GetController(); ++i) hall->Update(0.05f);
    EXPECT_EQ(hall->GetController(), nullptr);
    // The wait of one frame after a full fade applies here too: the first call after the zoom
    // still answers false and the second completes.
    EXPECT_FALSE(zooming.AdvanceLocationFade(0.02f));
    EXPECT_TRUE(zooming.AdvanceLocationFade(0.02f));
    zooming.ProcessLocationChange();
    EXPECT_EQ(zooming.GetCurrentLocationId(), "garden");
    // The hall's reference is gone with the end of the zoom, and the one left keeps the effect
    // alive for later moves.
    EXPECT_EQ(zooming.GetAutoZoomController()->GetRefCount(), 1) << "the controller stays the controller's";
}

TEST_F(MoveTest, AMoveToALocationThatCannotLoadFails) {
    Enter("hall");
    cObject* hall = Root("hall");
    controller->runs.clear();
    controller->saves.clear();
    PG50::pfDebugCaptureBegin();
    // The id is listed, so the move starts, fades and locks input like any other. The failure
    // comes at completion, which then has to undo all of it: the target, the lock, and the hall's
    // leaving.
    controller->GoToLocation("broken", 0.1f, 0.1f, 0);
    Settle();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);
    EXPECT_TRUE(controller->IsInputAllowed());
    EXPECT_TRUE(controller->saves.empty()) << "nothing is saved for a move that fails";
    EXPECT_NE(debug.find("The move to location broken failed"), std::string::npos) << debug;
    EXPECT_EQ(Events(hall), (std::vector<int32_t>{EventKind::OnLeaveLocation, EventKind::OnEnterLocation}));
    EXPECT_TRUE(hall->IsVisible());

    // The first move of a game fails the same way: nothing is current.
    hoe_test::cTestController fresh;
    fresh.LoadLocationList("locations.xml", false);
    fresh.GoToLocation("broken", 0.1f, 0.1f, 0);
    // True shows that the move was accepted and is pending. ProcessLocationChange then fails with
    // no room to return to, and must still give input back.
    EXPECT_TRUE(fresh.AdvanceLocationFade(0.02f));
    fresh.ProcessLocationChange();
    EXPECT_EQ(fresh.GetCurrentLocation(), nullptr);
    EXPECT_TRUE(fresh.IsInputAllowed());
}

TEST_F(MoveTest, TheFirstEntryStartsTheLocation) {
    Enter("hall");
    cObject* hall = Root("hall");
    const cLocationRecord* record = controller->FindLocation("hall");
    EXPECT_TRUE(record->started);
    EXPECT_TRUE(record->touched);
    // OnEnterLocation comes before OnStart on the first entry, so an enter handler cannot count on
    // anything that the start handler sets up.
    EXPECT_EQ(Events(hall), (std::vector<int32_t>{EventKind::OnEnterLocation, EventKind::OnStart}));
    Enter("garden");
    controller->runs.clear();
    Enter("hall");
    EXPECT_EQ(Events(hall), (std::vector<int32_t>{EventKind::OnEnterLocation})) << "started once";
}

TEST_F(MoveTest, TheModalStackIsRebuiltFromTheNewRootAndTheGui) {
    WriteLocation("vault",
                  R"(<object name="dialog" modal="true"/><object name="closed" modal="true" visible="false"/>)");
    dir.Write("gui.xml", R"(<root><object name="gui"><object name="popup" modal="true"/></object></root>)");
    dir.Write("game.xml", R"(<root><game_controller gui="gui.xml"/></root>)");
    auto owned = std::make_unique<hoe_test::cTestController>("game.xml");
    // The raw pointer is taken before the move below, which leaves owned empty; from then on the
    // application owns the controller. The game file has to be written before LoadConfiguration,
    // which reads the name of the gui from it.
    controller = owned.get();
    app->SetGameController(std::move(owned));
    ASSERT_TRUE(controller->LoadConfiguration());
    LoadList(R"(<location id="vault" source="vault.xml" game_state="play"/>
                <location id="hall" source="hall.xml" game_state="play"/>)");
    Enter("hall");
    // The hall is pushed by hand as an entry that has no place in the vault. A rebuild that merely
    // added to the stack would keep it.
    controller->PushModal(Root("hall"));
    Enter("vault");
    cObject* vault = Root("vault");
    // The order matters: the location's windows lie below those of the gui, so the popup is on
    // top. The dialog named "closed" is modal but hidden and stays off the stack.
    const std::vector<cObject*> expected{vault->FindChild("dialog", false), controller->FindGuiObject("popup")};
    EXPECT_EQ(controller->GetModalStack(), expected);
    EXPECT_EQ(controller->GetTopObject(), controller->FindGuiObject("popup"));
}

// Once a play location is entered, the pictures of its objects not shown yet
// are decoded ahead, and showing one takes its picture; the main menu's are
// left alone.
TEST_F(MoveTest, AnEnteredLocationsHiddenPicturesAreDecodedAhead) {
    for (const char* name : {"back.png", "hidden.png", "menu_hidden.png"})
        hoe_test::WritePng(dir.Path() + "/" + name, 4, 2, std::vector<uint32_t>(8, 0xFF336699u));
    WriteLocation("cellar", R"(<graphics name="back" source="back.png"/>
        <object name="secret" visible="false"><graphics name="picture" source="hidden.png"/></object>)");
    WriteLocation("menu", R"(<object name="options" visible="false"><graphics source="menu_hidden.png"/></object>)");
    LoadList(R"(<location id="cellar" source="cellar.xml" game_state="play"/>
                <location id="menu" source="menu.xml" game_state="main_menu"/>)");
    Enter("menu");
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 0u) << "not in the main menu";
    Enter("cellar");
    // Only one of the two pictures counts: back.png belongs to the root, which is shown, so the
    // entry itself loads it.
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 1u) << "hidden.png";
    EXPECT_EQ(PG50::TTexture::GetPrefetchedCount(), 0u);
    cObject* secret = Root("cellar")->FindChild("secret", true);
    ASSERT_NE(secret, nullptr);
    secret->SetVisible(true, 0.0f, false);
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 0u) << "taken by the show";
    const cGraphics* picture = secret->FindGraphics("picture");
    ASSERT_NE(picture, nullptr);
    ASSERT_TRUE(picture->GetTexture());
    EXPECT_EQ(picture->GetTexture()->GetWidth(), 4u);
}

// The texts an entered location shows, those its first handlers set
// included, are rendered in the frame that swaps the locations, behind the
// full fade, rather than in the first frame of the fade-in; hidden ones wait
// until they are shown.
TEST_F(MoveTest, TheTextsALocationShowsAreRenderedInTheFrameThatEntersIt) {
    // The title has no text of its own until the OnStart handler sets one, so it can be rendered
    // only after the entry's events have run. Rendering before them would leave it dirty for the
    // first frame of the fade-in.
    WriteLocation("library",
                  "<object name='sign'><graphics name='title' type='text' font='sans' width='120' height='30'/>"
                  "<event type='OnStart'><action type='ShowText' graphics='title' text='Library'/></event></object>"
                  "<object name='note' visible='false'><graphics name='body' type='text' text='Hidden' "
                  "font='sans' width='120' height='30'/></object>");
    FadeFromHallToLibrary();
    ASSERT_EQ(controller->GetCurrentLocationId(), "library");
    const cGraphics* title = Root("library")->FindChild("sign", true)->FindGraphics("title");
    const cGraphics* body = Root("library")->FindChild("note", true)->FindGraphics("body");
    ASSERT_TRUE(title && body);
    ASSERT_TRUE(title->GetTexture());
    EXPECT_TRUE(title->GetFrameworkText() && title->GetFrameworkText()->GetText() == "Library");
    EXPECT_FALSE(title->IsTextDirty()) << "rendered since its handler set it";
    EXPECT_FALSE(body->GetTexture());
}

// A hidden object the location's handlers show has its texts rendered on the
// entry too, so that the click showing it renders none; its own hidden
// children, and hidden objects nothing shows, are left as they are.
TEST_F(MoveTest, TheTextsOfHiddenObjectsItsClicksShowAreRenderedOnTheEntry) {
    // This closes the graphics element it is added to, so the pieces below leave their last tag
    // open on purpose.
    const std::string text = "font='sans' width='120' height='30'/>";
    WriteLocation("library",
                  "<object name='desk'><event type='OnMouseClick'>"
                  "<action type='ShowObject' object='note' value='true'/></event></object>"
                  "<object name='note' visible='false'><graphics name='body' type='text' text='Later' " + text +
                      "<object name='margin' visible='false'><graphics name='aside' type='text' text='Aside' " +
                      text + "</object></object>"
                      "<object name='drawer' visible='false'><graphics name='label' type='text' text='Never' " +
                      text + "</object>");
    FadeFromHallToLibrary();
    ASSERT_EQ(controller->GetCurrentLocationId(), "library");
    cObject* root = Root("library");
    const cGraphics* body = root->FindChild("note", true)->FindGraphics("body");
    const cGraphics* aside = root->FindChild("margin", true)->FindGraphics("aside");
    const cGraphics* label = root->FindChild("drawer", true)->FindGraphics("label");
    ASSERT_TRUE(body && aside && label);
    ASSERT_TRUE(body->GetTexture());
    EXPECT_FALSE(body->IsTextDirty());
    EXPECT_FALSE(aside->GetTexture());
    EXPECT_FALSE(label->GetTexture());

    // Unloading the location lets go of it, as of every text it shows.
    root->UnloadResources();
    EXPECT_FALSE(body->GetTexture());
    root->LoadResources();
    // Called by hand because no location is being entered here. The note is still hidden, so this
    // shows that the texts of objects a click can show are covered by the call itself.
    controller->RenderShownTexts();
    ASSERT_TRUE(body->GetTexture());

    // The address is compared after the click and a frame: the same texture object means that
    // showing the note did not replace it with a new one.
    const PG50::TTexture* rendered = body->GetTexture().get();
    root->FindChild("desk", true)->FireEvent(EventKind::OnMouseClick, false);
    Frame();
    EXPECT_TRUE(root->FindChild("note", true)->IsVisible());
    EXPECT_EQ(body->GetTexture().get(), rendered);
    EXPECT_FALSE(body->IsTextDirty());
}

// Once a location is entered, the sounds its handlers play (whatever their
// conditions; not those they stop) and those of the interface are decoded
// ahead, so that a click's first play decodes nothing on the game's thread.
// The next entry replaces the set.
class LocationSounds : public MoveTest {
protected:
    LocationSounds() {
        InitSoundEngine();
        app->SetSoundManager(std::make_unique<cSoundManager>());
    }
    // This destructor runs before that of the base fixture, so app still exists. The sound manager
    // and the cached assets are dropped first and the sound engine last, the reverse of the
    // set-up.
    ~LocationSounds() override {
        app->SetSoundManager(nullptr);
        PG50::TAssetManager::GetInstance()->Clear();
        ReleaseSoundEngine();
    }
};

TEST_F(LocationSounds, AClicksSoundIsDecodedAheadOnceItsLocationIsEntered) {
    // 22050 frames at 44100 per second make half a second of sound. Both ids in the table use this
    // one file.
    dir.Write("assets/sounds/ring.ogg",
              hoe_test::EncodeOggVorbis(hoe_test::SineFrames(22050, 1, 44100, 440.0, 0.5f), 1, 44100));
    dir.Write("assets/sounds/sounds.xml",
              "<root><sound id='ring' source='sounds/ring.ogg'/><sound id='hum' source='sounds/ring.ogg'/></root>");
    app->GetSoundManager()->LoadSoundTable("sounds/sounds.xml");
    // "ring" is played in both branches, so a set that counted actions instead of sounds would
    // hold 2. "hum" is in the table but only ever stopped.
    WriteLocation("belfry", "<object name='bell'><event type='OnMouseClick'><if condition='ready'>"
                            "<action type='PlaySound' sound_id='ring'/></if><else>"
                            "<action type='PlaySound' sound_id='ring'/><action type='PlaySound' sound_id='none'/>"
                            "<action type='PlaySound' sound_id='hum' play='false'/>"
                            "</else></event></object>");
    LoadList(R"(<location id="belfry" source="belfry.xml" game_state="play"/>
                <location id="hall" source="hall.xml" game_state="play"/>)");
    Enter("belfry");
    cSoundManager* sounds = app->GetSoundManager();
    EXPECT_EQ(sounds->GetPreparedSoundCount(), 1u)
        << "ring once; a sound not in the table and a stop are left out";
    // The decoding runs beside this thread. Without the wait, the click could come before it has
    // finished, and the result would depend on timing.
    FMOD::Testing::WaitForDecodesAhead(GetSoundSystem());

    // The count is taken just before the click and compared after the sound plays, so decodes made
    // on this thread during the set-up do not matter.
    const uint64_t decodes = FMOD::Testing::DecodesOnThisThread();
    controller->SetFlag("ready", true);
    Root("belfry")->FindChild("bell", true)->FireEvent(EventKind::OnMouseClick, false);
    sounds->Update(0.0f);
    ASSERT_EQ(sounds->GetPlaying().size(), 1u);
    EXPECT_TRUE(sounds->GetPlaying()[0]->IsChannelPlaying());
    EXPECT_EQ(FMOD::Testing::DecodesOnThisThread(), decodes);

    Enter("hall");
    // The hall's handlers play nothing, so a count of 0 shows that the belfry's set was dropped
    // and not added to.
    EXPECT_EQ(sounds->GetPreparedSoundCount(), 0u);
}

// Objects of other locations that the entered location's handlers show
// ("location:object", whatever the conditions) are decoded ahead with it;
// showing one takes its picture, and hiding actions ask for nothing.
TEST_F(MoveTest, OtherLocationsObjectsItsClicksShowAreDecodedAhead) {
    for (const char* name : {"tower.png", "shed.png"})
        hoe_test::WritePng(dir.Path() + "/" + name, 4, 2, std::vector<uint32_t>(8, 0xFF336699u));
    WriteLocation("yard", R"(<object name="tower" visible="false"><graphics source="tower.png"/></object>
        <object name="shed" visible="false"><graphics source="shed.png"/></object>)");
    WriteLocation("office", R"(<object name="lever"><event type="OnMouseClick"><if condition="pulled">
        <action type="ShowObject" object="yard:tower"/><action type="ShowObject" object="yard:shed" value="false"/>
        </if></event></object>)");
    LoadList(R"(<location id="yard" source="yard.xml" game_state="play"/>
                <location id="office" source="office.xml" game_state="play"/>)");
    Enter("yard");
    Enter("office");
    // The yard's own entry asks for both of its hidden pictures. A count of 1 here means that the
    // office's set took the place of that one, without the shed, whose action hides it.
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 1u) << "tower.png";
    controller->SetFlag("pulled", true);
    Root("office")->FindChild("lever", true)->FireEvent(EventKind::OnMouseClick, false);
    const cObject* tower = Root("yard")->FindChild("tower", true);
    ASSERT_TRUE(tower && tower->IsVisible());
    EXPECT_EQ(PG50::TTexture::GetWarmedCount(), 0u) << "taken by the show";
}

TEST_F(MoveTest, RecentlyVisitedKeepsFourOrdinaryLocations) {
    std::string entries;
    for (const char* id : {"l1", "l2", "l3", "l4", "l5"}) {
        WriteLocation(id, R"(<graphics name="g" source="missing.png"/>)");
        entries += std::string("<location id='") + id + "' source='" + id + ".xml' game_state='play'/>";
    }
    WriteLocation("scene");
    WriteLocation("menu");
    LoadList(entries + R"(<location id="scene" source="scene.xml" game_state="hog"/>
                          <location id="menu" source="menu.xml" game_state="main_menu"/>)");
    // These four fill the list exactly, so the next ordinary location has to push one out. The
    // scene entered in between must not take a place, or l1 would lose its resources too early.
    for (const char* id : {"l1", "l2", "l3", "l4"}) Enter(id);
    EXPECT_TRUE(Root("l1")->IsLoaded());
    Enter("scene");
    EXPECT_EQ(controller->GetRecentlyVisited().size(), 4u) << "hidden-object scenes stay out of the list";
    Enter("l5");
    EXPECT_FALSE(Root("l1")->IsLoaded()) << "the least recently visited gives up its resources";
    EXPECT_NE(Root("l1"), nullptr) << "its tree stays";
    EXPECT_TRUE(Root("l2")->IsLoaded());
    EXPECT_FALSE(Root("scene")->IsLoaded()) << "a hidden-object scene unloads when left";
    std::vector<std::string> ids;
    for (const cLocationRecord* r : controller->GetRecentlyVisited()) ids.push_back(r->id);
    // The list runs from the least to the most recently visited, so the one to give up is at the
    // front and l5 went to the end.
    EXPECT_EQ(ids, (std::vector<std::string>{"l2", "l3", "l4", "l5"}));

    controller->saves.clear();
    Enter("menu");
    EXPECT_TRUE(controller->GetRecentlyVisited().empty());
    for (const char* id : {"l2", "l3", "l4", "l5"}) EXPECT_FALSE(Root(id)->IsLoaded()) << id;
    EXPECT_EQ(controller->GetLastLocation(), "l5") << "the menu is not recorded as last location";
    EXPECT_EQ(controller->saves, (std::vector<std::string>{""})) << "a move into the menu is not saved as pending";
    EXPECT_EQ(app->GetCurrentState(), g_GameStates[GAME_STATE_MAIN_MENU]);
}

TEST_F(MoveTest, CompletionRunsTheStatesAndTheStateAfterMove) {
    hoe_test::cRecordingState& play = Record(GAME_STATE_PLAY, "play");
    Enter("hall");
    EXPECT_EQ(log, (hoe_test::CallLog{"preinit play"}));
    log.clear();
    Record(GAME_STATE_CUTSCENE, "cutscene");
    controller->SetStateAfterMove(GAME_STATE_CUTSCENE);
    Enter("garden");
    // The play state is told of the change and set up again for the garden before the cutscene
    // starts: the state after the move follows the location's own state and does not replace it.
    EXPECT_EQ(log, (hoe_test::CallLog{"location change play", "preinit play", "preinit cutscene"}));
    EXPECT_EQ(app->GetCurrentState(), g_GameStates[GAME_STATE_CUTSCENE]);
    // The request is used up by one move; left set, it would start the cutscene again on the next
    // one.
    EXPECT_EQ(controller->GetStateAfterMove(), GAME_STATE_NONE);
    (void)play;

    // An id from outside the table never indexes it.
    controller->SetStateAfterMove(99);
    Enter("study");
    EXPECT_EQ(controller->GetCurrentLocationId(), "study");
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_NONE) << "the switch drops it";
    // 31 is written straight into the record, past the reading of the list, so the move itself has
    // to check the range before it looks up a state.
    controller->FindLocation("hall")->stateType = 31;
    Enter("hall");
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
}

TEST_F(MoveTest, UpdateCurrentLocationStateTypeRecordsAPuzzleLeftForAnotherScreen) {
    Record(GAME_STATE_MATCH_THREE, "matchthree", true, false);
    Enter("hall");
    // Three screens follow each other while the hall stays current: its play state, the moons
    // puzzle and the match-three board. The return below must therefore land on the puzzle and not
    // on the play screen.
    app->SetPendingState(GAME_STATE_MINIGAME_MOONS);
    app->ApplyPendingState();
    app->SetPendingState(GAME_STATE_MATCH_THREE);
    app->ApplyPendingState();
    EXPECT_EQ(controller->GetLocationStateType("hall"), GAME_STATE_PLAY) << "the puzzle can be a location state";
    // Back from the board to the puzzle under it.
    app->ReturnToPreviousState();
    app->ApplyPendingState();
    EXPECT_EQ(controller->GetLocationStateType("hall"), GAME_STATE_MINIGAME_MOONS);
    // The type read from the list is kept apart from the current one, so the two differ from here
    // on.
    EXPECT_EQ(controller->GetLocationListedStateType("hall"), GAME_STATE_PLAY);
}

TEST_F(MoveTest, VoiceOverPausesThroughTheCurrentRoot) {
    SetLocationVoiceOverPaused(controller, true);  // nothing current: nothing happens
    // A null controller is accepted too, so callers need not check that one exists.
    SetLocationVoiceOverPaused(nullptr, false);
    Enter("hall");
    SetLocationVoiceOverPaused(controller, true);
    SetLocationVoiceOverPaused(controller, false);
    EXPECT_TRUE(Root("hall")->GetSounds().empty());
}

TEST_F(MoveTest, BadTimesStillComplete) {
    Enter("hall");
    // Comparisons with NaN are false, so a check such as elapsed >= time would never come true and
    // the move would stay pending with input locked. The negative appear time must not hold up the
    // fade-in either.
    controller->GoToLocation("garden", std::numeric_limits<float>::quiet_NaN(), -3.0f, 0);
    EXPECT_LE(Settle(), 3);
    EXPECT_EQ(controller->GetCurrentLocationId(), "garden");
    // The darkness of this draw depends on the appear time, which was given as -3, so it is drawn
    // once to show that it copes.
    controller->DrawLocationTransition();
}

// The pictures of the location being entered are decoded ahead: those the
// entry will load (shown objects, animation sheets), not those of hidden
// objects; the entry takes them, and a move that does not happen drops them.
TEST_F(MoveTest, TheTargetsPicturesAreDecodedAheadAndNoneOutlivesTheMove) {
    for (const char* name : {"back.png", "sheet.png", "hidden.png"})
        hoe_test::WritePng(dir.Path() + "/" + name, 4, 4, std::vector<uint32_t>(16, 0xFF336699u));
    // The sheet is named only inside the animation's file, so finding it means reading walk.xml
    // and not just the sources in the location's tree.
    dir.Write("walk.xml", R"(<root><animation fps="10"><texture source="sheet.png"/>
        <frame x="0" y="0" w="4" h="4" texture_id="0"/></animation></root>)");
    WriteLocation("cellar", R"(<graphics name="back" source="back.png"/>
        <object name="walker"><graphics name="walk" type="animation" source="walk.xml"/></object>
        <object name="secret" visible="false"><graphics name="picture" source="hidden.png"/></object>)");
    LoadList(R"(<location id="hall" source="hall.xml" game_state="play"/>
                <location id="cellar" source="cellar.xml" game_state="play"/>)");
    Enter("hall");
    // The tree is built before the move, so the pictures it names can be counted right after
    // GoToLocation, with no frame in between.
    controller->LoadLocationById("cellar");

    controller->GoToLocation("cellar", 0.1f, 0.1f, 0);
    EXPECT_EQ(PG50::TTexture::GetPrefetchedCount(), 2u) << "back and sheet; not the hidden picture";
    // The hall is the current location and therefore no target. Asking for it cancels the pending
    // move to the cellar, which is what drops the pictures.
    controller->GoToLocation("hall", 0.1f, 0.1f, 0);
    EXPECT_EQ(PG50::TTexture::GetPrefetchedCount(), 0u) << "the refused move drops them";

    controller->GoToLocation("cellar", 0.1f, 0.1f, 0);
    Settle();
    ASSERT_EQ(controller->GetCurrentLocationId(), "cellar");
    // The entry took both pictures; one still counted here would be held in memory with no move
    // left to use it.
    EXPECT_EQ(PG50::TTexture::GetPrefetchedCount(), 0u);
    const cGraphics* back = Root("cellar")->FindGraphics("back");
    ASSERT_NE(back, nullptr);
    ASSERT_TRUE(back->GetTexture());
    EXPECT_EQ(back->GetTexture()->GetWidth(), 4u);
}

}  // namespace
