// The controller's construction, the game file with its shared GUI objects,
// and its destruction.
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "game/game_state_table.h"
#include "media/ambient_set.h"
#include "media/music_player.h"
#include "media/sound_engine.h"
#include "media/sound_manager.h"
#include "pg50/asset_manager.h"
#include "scene/brightness_controller.h"
#include "scene/glints_manager.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "script/event.h"

namespace {

using hoe_test::ControllerTest;
using hoe_test::cTestController;

// A frame widget stand-in: only its class code matters to the controller.
class cStandInFrame : public cObject {
public:
    // The tooltip is accepted by this class code and not by its name alone, which is why the plain
    // object in the later tooltip test is not bound.
    cStandInFrame() { SetClassCode(kClassFrame); }
};

TEST(GameControllerLife, EditionFlagsAndTheScriptHost) {
    {
        // Lives in a scope of its own, so that its destructor has run before the checks on the
        // script host that follow.
        cGameController controller;
        EXPECT_TRUE(controller.GetFlag("$survey_version"));
        EXPECT_FALSE(controller.GetFlag("$demo_version"));
        EXPECT_FALSE(controller.GetFlag("$mac_os_x"));
        EXPECT_EQ(controller.GetDiaryDropObject(), "book");
        // This is 2 to the power 31, which a float holds exactly, so a plain equality is enough.
        EXPECT_EQ(controller.GetPlayerIdleTime(), 2147483648.0f);
        EXPECT_EQ(&GetScriptHost(), &controller) << "a controller installs itself";
        EXPECT_EQ(controller.GetGameFile(), nullptr);
        EXPECT_FALSE(controller.LoadConfiguration()) << "no game file";
    }
    EXPECT_EQ(dynamic_cast<cGameController*>(&GetScriptHost()), nullptr) << "destruction uninstalls it";
    EXPECT_EQ(GetScriptHost().GetCurrentLocationRoot(), nullptr) << "the built-in host answers again";
}

class ConfigTest : public ControllerTest {
protected:
    // A controller of its own game file, in place of the fixture's.
    cTestController& Configure(const std::string& gameFile) {
        // The file is written first and the controller is then made with its name. Nothing is
        // loaded yet: each test calls LoadConfiguration itself, after it has written the other
        // files that the game file refers to.
        dir.Write("game.xml", gameFile);
        auto owned = std::make_unique<cTestController>("game.xml");
        // The raw pointer is taken before the owner is moved into the application, which holds the
        // controller from then on. Objects found through the earlier controller must not be used
        // any more.
        controller = owned.get();
        app->SetGameController(std::move(owned));
        return *controller;
    }
};

TEST_F(ConfigTest, AGameFileThatDoesNotLoadDoesNothing) {
    // The state is there so that the empty log means something: it could have read its settings
    // and was not asked to.
    hoe_test::cRecordingState& play = Record(GAME_STATE_PLAY, "play");
    (void)play;
    // Built by hand, because Configure would write the game file that has to be absent here.
    auto owned = std::make_unique<cTestController>("missing.xml");
    controller = owned.get();
    app->SetGameController(std::move(owned));
    EXPECT_FALSE(controller->LoadConfiguration());
    EXPECT_TRUE(log.empty()) << "no state read its settings";
}

TEST_F(ConfigTest, WithoutTheControllerElementTheStatesStillReadTheirSettings) {
    // The engine comes up before the sound manager, and the end of the test undoes this in
    // reverse: the manager, then the cached assets, then the engine.
    InitSoundEngine();
    app->SetSoundManager(std::make_unique<cSoundManager>());
    Record(GAME_STATE_PLAY, "play");
    Record(GAME_STATE_MAIN_MENU, "main_menu");
    // An ambient file for the hall does exist, so the missing set below is due to the missing
    // locations and not to a missing file.
    dir.Write("sounds/hall.xml", R"(<root><sound id="wind" min_time="1" max_time="2"/></root>)");
    // The attributes have the right names but sit on another element, so they must not be read.
    Configure(R"(<root><other locations="locations.xml" gui="gui.xml"/></root>)");
    // The missing element is no failure: the load still succeeds, unlike with a game file that
    // cannot be read.
    EXPECT_TRUE(controller->LoadConfiguration());
    EXPECT_EQ(log, (hoe_test::CallLog{"settings play", "settings main_menu"})) << "in id order";
    EXPECT_TRUE(controller->GetLocations().empty());
    EXPECT_EQ(controller->GetGuiRoot(), nullptr);
    EXPECT_EQ(app->GetSoundManager()->FindAmbientSet("hall"), nullptr) << "no locations, no ambient sets";
    app->SetSoundManager(nullptr);
    PG50::TAssetManager::GetInstance()->Clear();
    ReleaseSoundEngine();
}

TEST_F(ConfigTest, AttributesAndTheirDefaults) {
    Configure(R"(<root><game_controller tutorial_highlight_opacity="0.5" default_fade_time="0.2"
        drop_object_time="0.7" default_location_fade_time="1.5" default_location_appear_time="2.5"
        player_idle_time="30" tool_cursor="tool" hand_cursor="hand" diary_pick_filename="pick.xml"
        diary_drop_object="" glints_period="7" locations_ce="ce.xml">
        <drop_effect droped_effect_filename="drop.xml"/></game_controller></root>)");
    ASSERT_TRUE(controller->LoadConfiguration());
    EXPECT_FLOAT_EQ(controller->GetTutorialHighlightOpacity(), 0.5f);
    EXPECT_FLOAT_EQ(controller->GetDefaultFadeTime(), 0.2f);
    EXPECT_FLOAT_EQ(controller->GetDropObjectTime(), 0.7f);
    EXPECT_FLOAT_EQ(controller->GetDefaultLocationFadeTime(), 1.5f);
    EXPECT_FLOAT_EQ(controller->GetDefaultLocationAppearTime(), 2.5f);
    EXPECT_FLOAT_EQ(controller->GetPlayerIdleTime(), 30.0f);
    EXPECT_EQ(controller->GetToolCursor(), "tool");
    EXPECT_EQ(controller->GetHandCursor(), "hand");
    EXPECT_EQ(controller->GetDiaryPickFile(), "pick.xml");
    // The file gives an empty string for this attribute, and "book" is the same value that a newly
    // made controller has.
    EXPECT_EQ(controller->GetDiaryDropObject(), "book") << "empty counts as the default";
    EXPECT_EQ(controller->GetDropEffectFile(), "drop.xml");
    EXPECT_EQ(controller->GetCollectorsEditionLocationList(), "ce.xml");
    // One attribute, glints_period, has to arrive in four places: the glints manager, the
    // controller's own settings, the default record and the edit record.
    EXPECT_FLOAT_EQ(GetGlintsManager().GetPeriod(), 7.0f);
    EXPECT_FLOAT_EQ(controller->GetGameplaySettings().glittersTime, 7.0f);
    EXPECT_FLOAT_EQ(cCustomModeSettings::GetDefaultRecord().glittersTime, 7.0f);
    EXPECT_FLOAT_EQ(cCustomModeSettings::GetEditRecord().glittersTime, 7.0f) << "the defaults reach the edit record";
    EXPECT_TRUE(controller->GetLocations().empty()) << "the collector's-edition list is only kept";
}

TEST_F(ConfigTest, TheSharedGuiObjects) {
    // The kind has to be known before the game file is loaded, since type="frame" in gui.xml is
    // turned into an object then.
    ASSERT_TRUE(RegisterObjectKind("frame", [] { return static_cast<cObject*>(new cStandInFrame()); }));
    dir.Write("gui.xml", R"(<root><object name="gui">
        <event type="OnStart"><action type="SetFlag" flag="gui"/></event>
        <object name="tutorial_message"/>
        <object name="deep"><object name="panel"/><object name="tooltip" type="frame"/>
          <object name="holder"><object name="specials"/></object></object>
        <object name="abilities_panel"><event type="OnStart"><action type="SetFlag" flag="a"/></event></object>
        <object name="cutscene_object"/>
        <object name="location_tooltip"/>
        <object name="things"/>
      </object></root>)");
    dir.Write("menu.xml", R"(<root><object name="menu">
        <event type="OnStart"><action type="SetFlag" flag="m"/></event></object></root>)");
    Configure(R"(<root><game_controller gui="gui.xml" ingame_menu="menu.xml" special_panels_hos="specials"
                     inventory_objects="things"/></root>)");
    ASSERT_TRUE(controller->LoadConfiguration());
    RegisterObjectKind("frame", nullptr);

    cObject* gui = controller->GetGuiRoot();
    ASSERT_NE(gui, nullptr);
    EXPECT_TRUE(gui->IsLoaded());
    // The window is taken out of the interface's tree, so a search from the root misses it, while
    // FindGuiObject still finds it by name.
    EXPECT_EQ(gui->FindChild("tutorial_message", true), nullptr) << "the tutorial takes its window";
    ASSERT_NE(controller->GetTutorialWindow(), nullptr);
    EXPECT_EQ(controller->FindGuiObject("tutorial_message"), controller->GetTutorialWindow());
    EXPECT_EQ(controller->GetInterfacePanel(), gui->FindChild("panel", true));
    EXPECT_EQ(controller->GetTooltip(), gui->FindChild("tooltip", true)) << "found at any depth, a frame";
    // The names for these two come from the attributes special_panels_hos and inventory_objects,
    // so "specials" is found inside "holder" although nothing in the code fixes that name.
    EXPECT_EQ(controller->GetSpecialPanels()->GetName(), "specials");
    EXPECT_EQ(controller->GetCutsceneObject()->GetName(), "cutscene_object");
    EXPECT_EQ(controller->GetLocationTooltip()->GetName(), "location_tooltip");
    EXPECT_EQ(controller->GetInventoryObjects()->GetName(), "things");

    cObject* abilities = controller->GetAbilitiesPanel();
    ASSERT_NE(abilities, nullptr);
    // The panel starts both hidden and with no opacity, though gui.xml asks for neither.
    EXPECT_FALSE(abilities->IsVisible());
    EXPECT_EQ(abilities->GetOpacity(), 0.0f);
    cObject* menu = controller->GetInGameMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->IsVisible());
    EXPECT_TRUE(menu->IsModal());
    // The menu comes from its own file and is no part of the interface's tree, yet the search by
    // name covers it.
    EXPECT_EQ(controller->FindGuiObject("menu"), menu);
    // "OnStart" reached the abilities panel, the menu and then the whole GUI.
    EXPECT_EQ(Events(abilities), (std::vector<int32_t>{EventKind::OnStart, EventKind::OnStart}));
    EXPECT_EQ(Events(menu), (std::vector<int32_t>{EventKind::OnStart}));
    EXPECT_EQ(Events(gui), (std::vector<int32_t>{EventKind::OnStart}));
    // The menu is modal but hidden, so loading it must not put it on the stack.
    EXPECT_TRUE(controller->GetModalStack().empty());
}

TEST_F(ConfigTest, ATooltipThatIsNoFrameIsNotBound) {
    dir.Write("gui.xml", R"(<root><object name="gui"><object name="tooltip"/></object></root>)");
    Configure(R"(<root><game_controller gui="gui.xml"/></root>)");
    ASSERT_TRUE(controller->LoadConfiguration());
    // The name matches but the object is a plain one, so the tooltip stays null and the load
    // succeeds all the same.
    EXPECT_EQ(controller->GetTooltip(), nullptr);
    EXPECT_EQ(controller->GetInterfacePanel(), nullptr);
}

TEST_F(ConfigTest, LocationsAmbientSetsPlaylistsZoomAndBrightness) {
    InitSoundEngine();
    app->SetSoundManager(std::make_unique<cSoundManager>());
    app->SetMusicPlayer(std::make_unique<cMusicPlayer>());
    // The file is found by the location's id. The hall gets none on purpose, to show that a
    // location without one is simply left without a set.
    dir.Write("sounds/garden.xml", R"(<root><sound id="wind" min_time="1" max_time="2"/></root>)");
    dir.Write("locs.xml", R"(<root start_location="hall">
        <location id="hall" source="hall.xml"/><location id="garden" source="garden.xml"/></root>)");
    dir.Write("zoom.xml", R"(<root><objects><object id="in"/></objects></root>)");
    dir.Write("mask.xml", R"(<root><object name="mask"/></root>)");
    // The playlists stand beside the controller element and not inside it; the names are expected
    // in the order of the file.
    Configure(R"(<root><game_controller locations="locs.xml" brightness_mask="mask.xml">
        <location_auto_zoom effect="zoom.xml" id="in"/></game_controller>
        <playlists><playlist name="first"/><playlist name="second"/></playlists></root>)");
    ASSERT_TRUE(controller->LoadConfiguration());
    EXPECT_EQ(controller->GetLocations().size(), 2u);
    EXPECT_EQ(controller->GetStartLocation(), "hall");
    cAmbientSet* garden = app->GetSoundManager()->FindAmbientSet("garden");
    ASSERT_NE(garden, nullptr);
    EXPECT_EQ(garden->GetEntries().size(), 1u);
    EXPECT_EQ(app->GetSoundManager()->FindAmbientSet("hall"), nullptr) << "no file, no set";
    EXPECT_EQ(app->GetMusicPlayer()->GetPlaylistNames(), (std::vector<std::string>{"first", "second"}));
    EXPECT_NE(controller->GetAutoZoomController(), nullptr);
    // The mask's overlay is held by the brightness controller and not by the game controller, so
    // the test releases it itself.
    ASSERT_NE(GetBrightnessController().GetOverlay(), nullptr);
    EXPECT_EQ(GetBrightnessController().GetOverlay()->GetName(), "mask");
    GetBrightnessController().ReleaseOverlay();

    // Entering the garden starts its ambient set.
    WriteLocation("hall");
    WriteLocation("garden");
    Enter("hall");
    Enter("garden");
    EXPECT_FALSE(garden->GetActive().empty());
    // The controller goes first, while the music player and the sound manager it was used with are
    // still there. The cached assets are cleared before the engine is released.
    app->SetGameController(nullptr);
    app->SetMusicPlayer(nullptr);
    app->SetSoundManager(nullptr);
    PG50::TAssetManager::GetInstance()->Clear();
    ReleaseSoundEngine();
}

TEST_F(ConfigTest, DestructionDeletesTreesAndUninstalls) {
    dir.Write("gui.xml", R"(<root><object name="gui"><object name="tutorial_message"/></object></root>)");
    dir.Write("menu.xml", R"(<root><object name="menu"/></root>)");
    Configure(R"(<root><game_controller gui="gui.xml" ingame_menu="menu.xml" locations="locations.xml"/></root>)");
    WriteLocation("hall");
    // The list must exist before LoadConfiguration, not before Configure, which merely makes the
    // controller.
    dir.Write("locations.xml", R"(<root><location id="hall" source="hall.xml" game_state="play"/></root>)");
    ASSERT_TRUE(controller->LoadConfiguration());
    // With a location entered, its tree is alive too when the controller is destroyed, beside the
    // interface, the menu and the tutorial window.
    Enter("hall");
    // Sanitizers see every tree, the GUI, the menu and the tutorial window go.
    app->SetGameController(nullptr);
    EXPECT_EQ(GetGameController(), nullptr);
    // The script host still answers after the controller is gone, now without an interface root.
    EXPECT_EQ(GetScriptHost().GetGuiRoot(), nullptr);
}

}  // namespace
