// The callbacks every screen answers: their registration, the abilities pick,
// the difficulty mode, the options dialog over the profile store, the sound
// groups, the display and the cursor, and the custom difficulty dialog over
// the edit record.
#include "states/common_callbacks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "app/application.h"
#include "core/profile_store.h"
#include "core/save_archive.h"
#include "engine/app/app_doubles.h"
#include "engine/game/controller_fixture.h"
#include "game/custom_mode_settings.h"
#include "game/game_state_table.h"
#include "gl/recording_device.h"
#include "media/sound_manager.h"
#include "objects/static_text.h"
#include "objects/widget_kinds.h"
#include "scene/object_factory.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "scene/brightness_controller.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "support/test_util.h"

namespace hoe_test {
namespace {

// Sliders by name: an object the test names holds a position 0..100 whose
// value is the position itself, as a 0..100 slider has it.
class cSliderController : public cTestController {
public:
    // An object counts as a slider just by having an entry here. The keys are borrowed pointers
    // into the current location, so EnterHall fills the map after the location is built.
    std::map<const cObject*, int32_t> sliders;

    // Answers false and leaves the value untouched for an object without an entry. Tests use this
    // to pass a callback a target that is no slider and check that nothing changes.
    bool GetSliderValue(cObject* object, int32_t& value) override {
        const auto it = sliders.find(object);
        if (it == sliders.end()) return false;
        value = it->second;
        return true;
    }
    // A set on an object without an entry is dropped, so a dialog may fill sliders the test did
    // not list. The value is clamped to 0..100, and the last argument has no effect here.
    void SetSliderValue(cObject* object, int32_t value, bool) override {
        const auto it = sliders.find(object);
        if (it != sliders.end()) it->second = std::clamp(value, 0, 100);
    }
};

// The order matters: ButtonsFollowTheOptionsAndTheDesktop pairs index i here with column i of its
// visible array.
constexpr const char* kButtons[] = {"fullscreen_btn",    "window_btn",     "widescreen_on_btn",
                                    "widescreen_off_btn", "cursors_on_btn", "cursors_off_btn"};

// The four volumes are plain objects and turn into sliders when EnterHall is given their names.
// Each button counts its OnFail events in a script variable, for example fullscreen_btn_fails, so
// a refused click can be read back with GetVar.
std::string OptionsDialog() {
    std::string xml = "<object name='options_dlg'>";
    for (const char* name : {"sound_vol", "music_vol", "vo_vol", "brightness_vol"})
        xml += std::string("<object name='") + name + "'/>";
    for (const char* name : kButtons) {
        xml += std::string("<object name='") + name + "'><event type='OnFail'><action type='SetVar' expr='" + name +
               "_fails += 1'/></event></object>";
    }
    return xml + "</object>";
}

// Tests look these names up as they are spelled here, inteface_elements included. WithTextWidgets
// rewrites this text by plain search, so each text_ object has to keep its name as the first
// attribute and hold one self-closing graphics element.
const std::string kDifficultyDialog = R"(<object name='difficulty_dlg'>
  <object name='inteface_elements'>
    <event type='OnMessage'><action type='SetVar' expr='pulses += 1'/></event>
    <object name='hint_time'/><object name='glint_time'/><object name='hop_time'/><object name='skip_time'/>
  </object>
  <object name='text_hint_recharge'><graphics type='text' size='12' width='200' height='20'/></object>
  <object name='text_glint'><graphics type='text' size='12' width='200' height='20'/></object>
  <object name='text_hop_penalty'><graphics type='text' size='12' width='200' height='20'/></object>
  <object name='text_skip_recharge'><graphics type='text' size='12' width='200' height='20'/></object>
</object>)";

class CommonCallbacks : public testing::Test {
protected:
    // Builds the application's parts in place of a real start. The managers are owned by the
    // application once set, and the raw pointers taken just before each move stay valid only while
    // it keeps them.
    CommonCallbacks() {
        PG50::pfDebugSetQuiet(true);
        // The recording device takes the place of a real display, so drawing works without a
        // window.
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        CreateAllGameStates();
        auto cursor = std::make_unique<cLoggingCursorManager>(inputLog);
        input = cursor.get();
        app->SetCursorManager(std::move(cursor));
        auto soundManager = std::make_unique<cSoundManager>();
        sound = soundManager.get();
        app->SetSoundManager(std::move(soundManager));
        auto owned = std::make_unique<cSliderController>();
        controller = owned.get();
        app->SetGameController(std::move(owned));
        // Most tests want a current profile, so "ann" is created for each one. A test about the
        // time before the first player calls DeleteAllUsers itself.
        Store().Load();
        Store().CreateUser("ann");
        ::CommonCallbacks::ResetDialogState();
        // A game file read before may have changed the defaults.
        cCustomModeSettings::GetDefaultRecord() = cCustomModeSettings();
        // The edit record is reached through a static accessor and outlives a test, so it is reset
        // here, after the defaults have been put back. Otherwise one test's times would show up in
        // the next.
        cCustomModeSettings::Reset(cCustomModeSettings::GetEditRecord());
    }
    // The body runs while the application member is still alive. The controller goes first, then
    // the game states, and the platform and renderer last. The members themselves are destroyed
    // after all of this.
    ~CommonCallbacks() override {
        app->SetGameController(nullptr);
        DestroyAllGameStates();
        PG50::TPlatform::ResetForTests();
        PG50::TRenderer::DestroyInstance();
        PG50::pfDebugSetQuiet(false);
    }

    // The location "hall" holding the dialogs, current; the named objects
    // become sliders at position 0.
    void EnterHall(const std::string& inner, std::initializer_list<const char*> sliderNames) {
        // An ASSERT in this helper returns from the helper alone. The calling test goes on, so a
        // missing object shows up here first and may then fail again further down.
        EnterLocations(*controller, {{"hall", "<object name='hall'>" + inner + "</object>"}});
        ASSERT_EQ(controller->GetCurrentLocationId(), "hall");
        for (const char* name : sliderNames) {
            cObject* object = Find(name);
            ASSERT_NE(object, nullptr) << name;
            controller->sliders[object] = 0;
        }
    }
    // Searches below the location's root at any depth, which is how hint_time is found two levels
    // down. The callers mostly use the result unchecked, so the name has to exist in the dialog
    // text.
    cObject* Find(const std::string& name) { return controller->GetCurrentLocationRoot()->FindChild(name, true); }
    // Runs the callback through a game state's own table, as a mouse click with no sender data,
    // and returns the callback's answer. The state is picked by index and need not be the current
    // one.
    bool Call(const std::string& name, cObject* target = nullptr, int state = GAME_STATE_PLAY) {
        return g_GameStates[state]->CallStaticCallback(name, EventKind::OnMouseClick, target, nullptr);
    }
    // Moves the slider first and calls the callback second, because the callback reads the
    // position back from the controller. The position is written straight into the map and is not
    // clamped, and the write makes the object a slider even if EnterHall did not list it.
    void Drag(const char* slider, int32_t position, const char* callback) {
        controller->sliders[Find(slider)] = position;
        Call(callback, Find(slider));
    }
    // Reading through the map's index operator adds an entry at 0 for an object that had none, so
    // a 0 may also mean the object was not listed.
    int32_t Position(const char* slider) { return controller->sliders[Find(slider)]; }
    cProfileStore& Store() { return app->GetProfileStore(); }
    // Reads what the profile store holds now, not what is in effect. Tests compare the two to tell
    // a choice that acts at once from one that is stored.
    cOptions Options() {
        cOptions options;
        Store().ReadOptions(options);
        return options;
    }

    // Declared before the application so that it is destroyed after it: the working directory is
    // still there while the application and its profile store go away.
    TempWorkDir dir;
    cScopedApplication app;
    cSliderController* controller = nullptr;
    cSoundManager* sound = nullptr;
    cLoggingCursorManager* input = nullptr;
    CallLog inputLog;
};

// --- Registration ---

TEST_F(CommonCallbacks, EveryScreenAnswersTheSixtyThreeNamesAndAScreenMayReplaceOne) {
    // The fixed indexes pin the order of the table as well as its size. The abilities test below
    // calls entry 29 by number and relies on it.
    const std::span<const stCommonCallback> table = GetCommonCallbacks();
    ASSERT_EQ(table.size(), 63u);
    EXPECT_STREQ(table[0].name, "ShowIngameMenu");
    EXPECT_STREQ(table[13].name, "OptionsWidescreenOn");
    EXPECT_STREQ(table[29].name, "ApplyAbility");
    EXPECT_EQ(table[28].function, table[29].function) << "GetItemFromAbilitiesPanel is ApplyAbility";
    EXPECT_STREQ(table[32].name, "ShowTutorialOn");
    EXPECT_STREQ(table[53].name, "SkipOff");
    EXPECT_STREQ(table[62].name, "HintTeleportCancel");

    for (int id = 0; id < kGameStateCount; ++id) {
        cGameState* state = g_GameStates[id];
        ASSERT_NE(state, nullptr) << id;
        for (const stCommonCallback& entry : table)
            EXPECT_TRUE(state->GetStaticCallbacks().count(entry.name)) << state->GetName() << " " << entry.name;
    }
    // With a controller and no target each is harmless and answers true, but
    // the guide's chapter toggle: no target is no table-of-contents entry.
    for (const stCommonCallback& entry : table) {
        const bool toggle = std::string_view(entry.name) == "GuideToggleChapter";
        EXPECT_EQ(entry.function(EventKind::OnMouseClick, nullptr), !toggle) << entry.name;
    }

    // The base class constructor has registered the shared names by the time this constructor body
    // runs, so registering ShowShop here replaces an entry. The marker's new name shows that the
    // replacement ran, and the count staying at 63 shows that nothing was added beside it.
    struct cOwnState : cGameState {
        cOwnState() { RegisterStaticCallback("ShowShop", Own); }
        static bool Own(int, cObject* target) {
            if (target) target->SetName("own");
            return true;
        }
        int GetId() const override { return GAME_STATE_SHOP; }
        const char* GetName() const override { return "own"; }
    } own;
    cObject marker;
    EXPECT_TRUE(own.CallStaticCallback("ShowShop", 0, &marker, nullptr));
    EXPECT_EQ(marker.GetName(), "own");
    EXPECT_EQ(own.GetStaticCallbacks().size(), 63u);
}

// --- Abilities and the difficulty mode ---

TEST_F(CommonCallbacks, AbilityPickNeedsAControllerAndNoTargetDropsTheCursorItem) {
    // The picked item is a graphic on the cursor. A call without a target clears the selection
    // instead of using an ability.
    EnterHall("<object name='key'><graphics name='key'/></object>", {});
    cGraphics* key = Find("key")->GetGraphics().front();
    controller->SelectItem(key, false);
    ASSERT_EQ(controller->GetSelectedItem(), key);
    EXPECT_TRUE(Call("ApplyAbility"));
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);

    // Setting null destroys the controller, so the fixture's pointer is cleared at the end. The
    // callback is taken straight from the table here, with no game state in between, and has to
    // answer false by itself.
    app->SetGameController(nullptr);
    EXPECT_FALSE(GetCommonCallbacks()[29].function(EventKind::OnMouseClick, nullptr));
    controller = nullptr;
}

// The two times are changed in the live record behind the controller's back. The controller's own
// hintTime and clickDelay follow only when the callback makes it read the record again, with
// custom_mode set so that the custom times apply.
TEST_F(CommonCallbacks, ChangeDifficultyReadsTheModesTimesAgain) {
    cCustomModeSettings& live = controller->GetGameplaySettings();
    live.hintRechargeTime = 42.0f;
    live.penaltyTime = 0.25f;
    controller->SetFlag("custom_mode", true);
    Call("ChangeDifficulty");
    EXPECT_FLOAT_EQ(controller->hintTime, 42.0f);
    EXPECT_FLOAT_EQ(controller->clickDelay, 0.25f);
}

// --- The options dialog ---

TEST_F(CommonCallbacks, OpeningFillsTheSlidersFromTheGroupsAndTheSwitches) {
    EnterHall(OptionsDialog(), {"sound_vol", "music_vol", "vo_vol", "brightness_vol"});
    sound->SetGroupVolume(0.3f, "sound");
    // As a float 0.29 is stored a little low, at about 0.28999999, so cutting the product with 100
    // could give 28. The expected 29 asks for rounding.
    sound->SetGroupVolume(0.29f, "music");
    sound->SetGroupVolume(0.7f, "vo");
    Store().SetBrightness(65);
    // One switch governs two sliders: with it off both the sound and the voice sliders are
    // disabled, while music stays enabled. The disabled ones are still filled with their volumes.
    app->GetInterfaceFlags().soundVolumeEnabled = false;

    Call("OpenOptionsDialog");
    EXPECT_EQ(Position("sound_vol"), 30);
    EXPECT_EQ(Position("music_vol"), 29) << "rounded, not truncated";
    EXPECT_EQ(Position("vo_vol"), 70);
    EXPECT_EQ(Position("brightness_vol"), 65);
    EXPECT_FALSE(Find("sound_vol")->IsEnabled());
    EXPECT_FALSE(Find("vo_vol")->IsEnabled());
    EXPECT_TRUE(Find("music_vol")->IsEnabled());
    EXPECT_TRUE(::CommonCallbacks::IsOptionsDialogOpen());
}

// The hall holds no options_dlg here. Both calls must cope with that and the dialog must not be
// counted as open.
TEST_F(CommonCallbacks, WithoutADialogOpenAndCloseDoNothing) {
    EnterHall("", {});
    Call("OpenOptionsDialog");
    Call("CloseOptionsDialog");
    EXPECT_FALSE(::CommonCallbacks::IsOptionsDialogOpen());

}

TEST_F(CommonCallbacks, AHiddenDialogIsNotOpened) {
    EnterHall(OptionsDialog(), {"music_vol"});
    Find("options_dlg")->SetVisible(false, 0.0f, false);
    // The volume differs from the slider's starting 0, so a slider still at 0 afterwards proves
    // that opening stopped before filling anything.
    sound->SetGroupVolume(0.2f, "music");
    Call("OpenOptionsDialog");
    EXPECT_EQ(Position("music_vol"), 0);
    EXPECT_FALSE(::CommonCallbacks::IsOptionsDialogOpen());
}

// A shown button is the way out of the stored choice: fullscreen_btn shows while full screen is
// on. The first row has all three options on and so shows fullscreen_btn, widescreen_off_btn and
// cursors_off_btn. No display mode is switched in this test, so the buttons can only be following
// the stored options.
TEST_F(CommonCallbacks, ButtonsFollowTheOptionsAndTheDesktop) {
    EnterHall(OptionsDialog(), {});
    struct Case {
        bool fullscreen, widescreen, cursors, wideDesktop, wideWindow;
        // fullscreen_btn, window_btn, widescreen_on, widescreen_off, cursors_on, cursors_off
        bool visible[6];
        bool wideEnabled;
    };
    // In full screen the desktop's shape decides whether the widescreen buttons work, in a window
    // the window mode's shape does. Row two is full screen on 1600 x 1200, which is 4:3, and stays
    // off although a wide window exists. Row three is a window without a wide mode and stays off
    // although the desktop is 16:9.
    const Case cases[] = {
        {true, true, true, true, false, {1, 0, 0, 1, 0, 1}, true},
        {true, false, false, false, true, {1, 0, 1, 0, 1, 0}, false},
        {false, true, false, true, false, {0, 1, 0, 1, 1, 0}, false},
        {false, false, true, false, true, {0, 1, 1, 0, 0, 1}, true},
    };
    for (const Case& c : cases) {
        cApplicationConfig& config = app->GetConfig();
        config.desktopWidth = c.wideDesktop ? 1920 : 1600;
        config.desktopHeight = c.wideDesktop ? 1080 : 1200;
        // A wide mode equal to the normal one stands for having found no wide window.
        config.windowedWidescreenMode = c.wideWindow ? PG50::TDisplayMode{1366, 768, 32} : config.windowedNormalMode;
        cOptions options = Options();
        options.fullscreen = c.fullscreen;
        options.widescreen = c.widescreen;
        options.customCursors = c.cursors;
        Store().WriteOptions(options);
        Call("OpenOptionsDialog");
        for (int i = 0; i < 6; ++i) EXPECT_EQ(Find(kButtons[i])->IsVisible(), c.visible[i]) << kButtons[i];
        EXPECT_EQ(Find("widescreen_on_btn")->IsEnabled(), c.wideEnabled);
        EXPECT_EQ(Find("widescreen_off_btn")->IsEnabled(), c.wideEnabled);
        EXPECT_TRUE(Find("window_btn")->IsEnabled());
    }
    // The last row left the widescreen buttons enabled, so their being off now comes from the
    // flag: fullScreenEnabled turns off all four display buttons, and the cursor flag turns off
    // the other two.
    app->GetInterfaceFlags().fullScreenEnabled = false;
    app->GetInterfaceFlags().useCustomCursorEnabled = false;
    Call("OpenOptionsDialog");
    for (const char* name : kButtons) EXPECT_FALSE(Find(name)->IsEnabled()) << name;
}

// Before the first profile nothing stores the display's choices: the buttons
// offer the way out of the display in effect, not out of the defaults.
TEST_F(CommonCallbacks, WithoutAProfileTheButtonsFollowTheDisplayInEffect) {
    EnterHall(OptionsDialog(), {});
    cApplicationConfig& config = app->GetConfig();
    config.desktopWidth = 1920;
    config.desktopHeight = 1080;
    // Picks the window modes from the desktop size, so the size has to be set before this call.
    config.ChooseDisplayModes(*app);
    Store().DeleteAllUsers();
    ASSERT_FALSE(Store().HasCurrentProfile());
    for (const bool fullscreen : {false, true}) {
        // The mode is really switched here, unlike in the test above, since without a profile
        // there is no stored option to follow. Widescreen is off in both passes, so the button to
        // turn it on is the one shown.
        app->SetDisplayMode(fullscreen, false, false);
        Call("OpenOptionsDialog");
        EXPECT_EQ(Find("fullscreen_btn")->IsVisible(), fullscreen);
        EXPECT_EQ(Find("window_btn")->IsVisible(), !fullscreen);
        EXPECT_TRUE(Find("widescreen_on_btn")->IsVisible()) << "full screen " << fullscreen;
        EXPECT_FALSE(Find("widescreen_off_btn")->IsVisible()) << "full screen " << fullscreen;
    }
}

TEST_F(CommonCallbacks, AFullScreenToggleRefreshesTheSlidersAtOnceAndTheButtonsAfterTheNextDraw) {
    EnterHall(OptionsDialog(), {"music_vol"});
    cApplicationConfig& config = app->GetConfig();
    config.desktopWidth = 1920;
    config.desktopHeight = 1080;
    config.ChooseDisplayModes(*app);
    app->SetDisplayMode(true, false, false);
    Store().SetFullscreenMode(true);
    // Setting the state only queues it, and applying makes it current. Call finds its state by
    // index and does not need this, but the toggle and the draw below work on the running
    // application.
    app->SetPendingState(GAME_STATE_PLAY);
    app->ApplyPendingState();
    Call("OpenOptionsDialog");
    ASSERT_TRUE(Find("fullscreen_btn")->IsVisible());

    // Changed without touching the slider, so the 60 read after the toggle can only come from the
    // toggle refreshing the open dialog.
    sound->SetGroupVolume(0.6f, "music");
    app->ToggleFullscreen();
    EXPECT_FALSE(PG50::TPlatform::IsFullscreen());
    EXPECT_EQ(Position("music_vol"), 60);
    EXPECT_TRUE(Find("fullscreen_btn")->IsVisible()) << "the buttons wait for the next draw";
    app->Draw();
    EXPECT_FALSE(Find("fullscreen_btn")->IsVisible());
    EXPECT_TRUE(Find("window_btn")->IsVisible());
}

// The pointer, the picture's stretch and the music chosen in the dialog are
// in effect at once; an Alt+Enter after them refreshes the open dialog, and
// Cancel still puts back what the dialog found, also before the first player
// exists (when nothing is stored). The full screen left by the key stays.
TEST_F(CommonCallbacks, CancelPutsBackWhatTheDialogFoundAcrossAFullScreenToggle) {
    EnterHall(OptionsDialog(), {"music_vol"});
    cApplicationConfig& config = app->GetConfig();
    config.desktopWidth = 1920;
    config.desktopHeight = 1080;
    config.ChooseDisplayModes(*app);
    app->SetPendingState(GAME_STATE_PLAY);
    app->ApplyPendingState();
    // The second pass deletes the users and repeats the same steps with nothing stored. Cancel
    // must then work from what the dialog remembered and not from the profile.
    for (const bool profile : {true, false}) {
        SCOPED_TRACE(profile ? "a player's" : "before the first player");
        if (!profile) Store().DeleteAllUsers();
        ASSERT_EQ(Store().HasCurrentProfile(), profile);
        // Every value is set again in each pass, both in effect and in the store, because the
        // first pass ends in a window. In the second pass there is no profile to take the store
        // calls.
        app->SetDisplayMode(true, false, false);
        Store().SetFullscreenMode(true);
        Store().SetWidescreenMode(false);
        Store().SetCustomCursors(true);
        input->customCursors = true;
        sound->SetGroupVolume(0.3f, "music");
        Store().SetMusicVolume(30);
        Call("OpenOptionsDialog");

        // Three changes that take effect at once, one each for the pointer, the picture and the
        // sound. The toggle and the draw after them refresh the open dialog, and that refresh must
        // not replace the state remembered when it opened.
        Call("OptionsCustomCursorsOff");
        Call("OptionsWidescreenOn", Find("widescreen_on_btn"));
        Drag("music_vol", 80, "OptionsMusicVolume");
        ASSERT_TRUE(config.widescreenActive);
        app->ToggleFullscreen();
        app->Draw();
        ASSERT_FALSE(PG50::TPlatform::IsFullscreen());

        // Cancel reports in the debug text when it has nothing to go back to. The text is captured
        // around this one call to show that the remembered state was found, and it is read before
        // the capture ends.
        PG50::pfDebugCaptureBegin();
        Call("CancelOptionsChanges");
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(debug.find("nothing restored"), std::string::npos) << debug;
        EXPECT_TRUE(input->customCursors);
        EXPECT_FALSE(config.widescreenActive);
        EXPECT_FLOAT_EQ(sound->GetGroupVolume("music"), 0.3f);
        EXPECT_FALSE(PG50::TPlatform::IsFullscreen()) << "the key's choice, not the dialog's";
        // Only the first pass has stored options to read. Full screen was stored as on before the
        // dialog opened, so finding it off shows that the toggle stored its own choice and Cancel
        // left it alone.
        if (profile) {
            EXPECT_TRUE(Options().customCursors);
            EXPECT_FALSE(Options().widescreen);
            EXPECT_FALSE(Options().fullscreen);
        }
        // Open again, the buttons show what is in effect.
        Call("OpenOptionsDialog");
        EXPECT_TRUE(Find("cursors_off_btn")->IsVisible());
        EXPECT_TRUE(Find("widescreen_on_btn")->IsVisible());
        EXPECT_TRUE(Find("window_btn")->IsVisible());
    }
}

// Before the first player exists nothing can be stored, yet the brightness
// acts at once as the volumes do: the overlay draws it, the dialog shows it
// when it opens again and Cancel puts back what the dialog found. The first
// player still starts from the default.
TEST_F(CommonCallbacks, BeforeTheFirstPlayerTheBrightnessActsAtOnce) {
    EnterHall(OptionsDialog(), {"brightness_vol"});
    Store().DeleteAllUsers();
    ASSERT_FALSE(Store().HasCurrentProfile());
    cBrightnessController& overlay = GetBrightnessController();
    Call("OpenOptionsDialog");
    EXPECT_EQ(Position("brightness_vol"), 50);

    Drag("brightness_vol", 80, "OptionsBrightnessVolume");
    // The overlay takes up a new brightness in Update, so each check calls it first. A step of
    // zero seconds is enough, as the value is reached without a fade.
    overlay.Update(0.0f);
    EXPECT_FLOAT_EQ(overlay.GetCurrentBrightness(), 80.0f);
    // Closing and opening again moves the point Cancel returns to. The dialog now remembers 80, so
    // cancelling the later 20 gives 80 and not the 50 of the first opening.
    Call("CloseOptionsDialog");
    Call("OpenOptionsDialog");
    EXPECT_EQ(Position("brightness_vol"), 80) << "the slider keeps the choice";

    Drag("brightness_vol", 20, "OptionsBrightnessVolume");
    Call("CancelOptionsChanges");
    overlay.Update(0.0f);
    EXPECT_FLOAT_EQ(overlay.GetCurrentBrightness(), 80.0f);

    // Creating a user also makes it current, and from here the overlay follows the profile's 50
    // instead of the 80 kept while there was none.
    Store().CreateUser("bob");
    overlay.Update(0.0f);
    EXPECT_FLOAT_EQ(overlay.GetCurrentBrightness(), 50.0f) << "not carried into the first player";
    EXPECT_EQ(Options().brightness, 50);
}

TEST_F(CommonCallbacks, VolumesActAtOnceAndAreStoredOnClose) {
    EnterHall(OptionsDialog(), {"sound_vol", "music_vol", "vo_vol", "brightness_vol"});
    // Set before opening, since this is the volume Cancel has to bring back below.
    sound->SetGroupVolume(0.5f, "music");
    Call("OpenOptionsDialog");

    Drag("music_vol", 20, "OptionsMusicVolume");
    EXPECT_FLOAT_EQ(sound->GetGroupVolume("music"), 0.2f);
    EXPECT_EQ(Options().musicVolume, 50) << "not stored while the dialog is open";
    Drag("sound_vol", 40, "OptionsSoundVolume");
    EXPECT_FLOAT_EQ(sound->GetGroupVolume("sound"), 0.4f);
    // The sound slider drives the ambient group together with the sound group.
    EXPECT_FLOAT_EQ(sound->GetGroupVolume("ambient"), 0.4f);
    Drag("brightness_vol", 80, "OptionsBrightnessVolume");
    EXPECT_EQ(Options().brightness, 80) << "stored at once: the overlay reads it";
    // A button as target has no slider value, so the callback has to leave the volume as it was.
    Call("OptionsMusicVolume", Find("fullscreen_btn"));
    EXPECT_FLOAT_EQ(sound->GetGroupVolume("music"), 0.2f) << "no slider, no change";

    Call("CancelOptionsChanges");
    EXPECT_FLOAT_EQ(sound->GetGroupVolume("music"), 0.5f);
    EXPECT_FLOAT_EQ(sound->GetGroupVolume("sound"), 0.5f);
    EXPECT_EQ(Options().brightness, 50);
    EXPECT_TRUE(::CommonCallbacks::IsOptionsDialogOpen()) << "cancel restores, it does not close";

    // The dialog is still open after Cancel, so this change counts and the close that follows
    // stores it: the slider's 20 goes into the options as 20.
    Drag("music_vol", 20, "OptionsMusicVolume");
    Call("CloseOptionsDialog");
    EXPECT_EQ(Options().musicVolume, 20);
    EXPECT_FALSE(::CommonCallbacks::IsOptionsDialogOpen());
    // A second store reads the saved data for itself. Asking the application's own store would not
    // tell a saved value from one held only in memory.
    cProfileStore reread;
    reread.Load();
    cOptions saved;
    reread.ReadOptions(saved);
    EXPECT_EQ(saved.musicVolume, 20) << "the profile store was saved";

    // The volume itself moves to 90 here, but the dialog was closed above. The second close must
    // therefore leave the stored 20 alone.
    Drag("music_vol", 90, "OptionsMusicVolume");
    Call("CloseOptionsDialog");
    EXPECT_EQ(Options().musicVolume, 20) << "closing a dialog that is not open stores nothing";
}

TEST_F(CommonCallbacks, CancelRestoresOnlyTheCurrentProfilesOwnOptions) {
    EnterHall(OptionsDialog(), {"brightness_vol"});
    // The dialog has not been opened yet, so there is no remembered state. Brightness is stored by
    // its own callback, which is why the 90 is already in the options when Cancel runs.
    Drag("brightness_vol", 90, "OptionsBrightnessVolume");
    Call("CancelOptionsChanges");
    EXPECT_EQ(Options().brightness, 90) << "nothing remembered before the first open";

    Call("OpenOptionsDialog");
    // The dialog remembered ann's options, and this makes bob current while it is still open.
    // Cancel has to notice the change of profile and restore nothing.
    Store().CreateUser("bob");
    Drag("brightness_vol", 30, "OptionsBrightnessVolume");
    Call("CancelOptionsChanges");
    EXPECT_EQ(Options().brightness, 30) << "ann's options never reach bob";
}

TEST_F(CommonCallbacks, CursorsAndCancelReachTheCursorManager) {
    EnterHall(OptionsDialog(), {});
    input->customCursors = true;
    Call("OpenOptionsDialog");
    // Drops whatever opening the dialog logged, so the comparison below sees the entries of the
    // one callback alone.
    inputLog.clear();
    Call("OptionsCustomCursorsOff");
    EXPECT_FALSE(input->customCursors);
    EXPECT_FALSE(Options().customCursors);
    EXPECT_EQ(inputLog, (CallLog{"cursor default"}));
    Call("CancelOptionsChanges");
    EXPECT_TRUE(input->customCursors);
    EXPECT_TRUE(Options().customCursors);
}

TEST_F(CommonCallbacks, DisplayButtonsSwitchTheModeOrFailWhenTheWindowDoesNotFit) {
    EnterHall(OptionsDialog(), {});
    cApplicationConfig& config = app->GetConfig();
    config.desktopWidth = 1920;
    config.desktopHeight = 1080;
    config.windowedNormalMode = PG50::TDisplayMode{1024, 768, 32};
    config.windowedWidescreenMode = PG50::TDisplayMode{1366, 768, 32};
    app->SetDisplayMode(true, false, false);
    Store().SetFullscreenMode(true);
    // The button is named for the state it is shown in. Clicking fullscreen_btn leaves full screen
    // for a window, and window_btn goes the other way.
    cObject* toWindow = Find("fullscreen_btn");

    // The window is 768 high and the desktop now 700. The callback has to refuse: it sends OnFail
    // to its target, which the dialog counts, and both the display and the stored option stay at
    // full screen.
    config.desktopHeight = 700;  // the window no longer fits
    Call("OptionsFullscreen", toWindow);
    EXPECT_EQ(controller->GetVar("fullscreen_btn_fails"), 1);
    EXPECT_TRUE(PG50::TPlatform::IsFullscreen());
    EXPECT_TRUE(Options().fullscreen);

    config.desktopHeight = 1080;
    // Switched off by hand so that finding it on afterwards shows the callback worked out the
    // button states anew. The wide window of 1366 x 768 has a ratio of about 1.78 against 1.33 for
    // 4:3.
    Find("widescreen_on_btn")->SetEnabled(false, false);
    Call("OptionsFullscreen", toWindow);
    EXPECT_FALSE(PG50::TPlatform::IsFullscreen());
    EXPECT_FALSE(Options().fullscreen);
    EXPECT_TRUE(Find("widescreen_on_btn")->IsEnabled()) << "the window mode is wider than 4:3";

    Call("OptionsWindow", Find("window_btn"));
    EXPECT_TRUE(PG50::TPlatform::IsFullscreen());
    EXPECT_TRUE(Options().fullscreen);
    // Back in full screen the desktop decides instead of the window mode: 1920 x 1080 is wide.
    EXPECT_TRUE(Find("widescreen_off_btn")->IsEnabled()) << "a 16:9 desktop";
}

TEST_F(CommonCallbacks, WidescreenOnInAWindowThatCannotWidenSaysSo) {
    // The object counts a refusal only if the flag is up at the moment its message arrives. The
    // test can then check both that the flag was raised for the message and that it was lowered
    // again afterwards.
    EnterHall("<object name='wide_on'><event type='OnMessage'><if condition='$wide_window_disabled'>"
              "<action type='SetVar' expr='refused += 1'/></if></event></object>",
              {});
    cApplicationConfig& config = app->GetConfig();
    config.desktopWidth = 1920;
    config.desktopHeight = 1080;
    // Leaves no wide window to switch to. The choice is still stored and active, and the message
    // merely tells the player that the window will not change.
    config.windowedWidescreenMode = config.windowedNormalMode;
    app->SetDisplayMode(false, false, false);

    Call("OptionsWidescreenOn", Find("wide_on"));
    EXPECT_TRUE(Options().widescreen);
    EXPECT_TRUE(config.widescreenActive);
    EXPECT_EQ(controller->GetVar("refused"), 1);
    EXPECT_FALSE(controller->GetFlag("$wide_window_disabled"));

    Call("OptionsWidescreenOff", Find("wide_on"));
    EXPECT_FALSE(Options().widescreen);
    EXPECT_FALSE(config.widescreenActive);
    // With a wide mode present the same click sends no refusal, so the count stays at 1.
    config.windowedWidescreenMode = PG50::TDisplayMode{1366, 768, 32};
    Call("OptionsWidescreenOn", Find("wide_on"));
    EXPECT_EQ(controller->GetVar("refused"), 1) << "a wide window exists";
}

// A wide window that does not fit the desktop is never made, though a smaller
// wide mode was found (a 1366 x 768 desktop whose window manager frames a
// window): the window buttons do not offer it. They were on, and each click
// turned "Wide window" into "Narrow window" and back while the window stayed.
TEST_F(CommonCallbacks, WidescreenButtonsAreOffInAWindowThatCannotBeWide) {
    EnterHall(OptionsDialog(), {});
    cApplicationConfig& config = app->GetConfig();
    config.desktopWidth = 1366;
    config.desktopHeight = 768;
    config.windowedNormalMode = PG50::TDisplayMode{800, 600, 32};
    config.windowedWidescreenMode = PG50::TDisplayMode{1280, 720, 32};
    // The wide mode above is smaller than the desktop and wide by its numbers, so the sizes alone
    // would enable the buttons. This mark has to outweigh them for as long as the game runs in a
    // window.
    app->SetWindowedWidescreenUnavailable(true);
    app->SetDisplayMode(true, true, false);
    Store().SetFullscreenMode(true);

    Call("OptionsFullscreen", Find("fullscreen_btn"));
    ASSERT_FALSE(PG50::TPlatform::IsFullscreen());
    EXPECT_FALSE(Find("widescreen_on_btn")->IsEnabled());
    EXPECT_FALSE(Find("widescreen_off_btn")->IsEnabled());
    // The click and the opening of the dialog each set the button states, so both ways are
    // checked.
    Call("OpenOptionsDialog");
    EXPECT_FALSE(Find("widescreen_off_btn")->IsEnabled()) << "opened in the window";

    Call("OptionsWindow", Find("window_btn"));
    EXPECT_TRUE(Find("widescreen_off_btn")->IsEnabled()) << "full screen on a wide desktop";
}

// --- The custom difficulty dialog ---

TEST_F(CommonCallbacks, SlidersStoreTheirTimes) {
    EnterHall(kDifficultyDialog, {"hint_time", "glint_time", "hop_time", "skip_time"});
    const cCustomModeSettings& edited = cCustomModeSettings::GetEditRecord();
    // The recharge sliders read as position + 1 seconds, held at 100: position 0 gives 1, 99 gives
    // 100, and 100 gives 100 again instead of 101. A recharge time is therefore at least one
    // second.
    for (const auto& [position, seconds] : {std::pair{0, 1.0f}, {99, 100.0f}, {100, 100.0f}}) {
        Drag("skip_time", position, "SkipTimeRechargeChange");
        EXPECT_FLOAT_EQ(edited.skipRechargeTime, seconds) << position;
        Drag("hint_time", position, "HintTimeRechargeChange");
        EXPECT_FLOAT_EQ(edited.hintRechargeTime, seconds) << position;
    }
    // The glint slider counts from 1 second in steps of 0.05, so 41 gives 1 + 41 x 0.05 = 3.05.
    // The penalty below is the position over 100, so 50 gives 0.5.
    Drag("glint_time", 41, "GlintTimeChange");
    EXPECT_FLOAT_EQ(edited.glittersTime, 3.05f);
    Drag("hop_time", 50, "HopsPenaltyTimeChange");
    EXPECT_FLOAT_EQ(edited.penaltyTime, 0.5f);

    Call("SkipTimeRechargeChange", Find("text_glint"));
    EXPECT_FLOAT_EQ(edited.skipRechargeTime, 100.0f) << "a target that is no slider changes nothing";
}

// The dialog with its texts as text widgets, which hold their text without a
// graphic, in place of objects with a text graphic.
std::string WithTextWidgets(std::string dialog) {
    // Each pass changes one text object. The new type attribute lands between "<object" and the
    // name, so the search pattern no longer matches that place and the next search moves on to the
    // following object.
    for (size_t at = dialog.find("<object name='text_"); at != std::string::npos;
         at = dialog.find("<object name='text_", at + 1)) {
        // The 7 characters replaced are "<object" alone, and the name attribute after them is
        // kept.
        dialog.replace(at, 7, "<object type='text'");
        const size_t graphics = dialog.find("<graphics", at);
        // Replaces the whole element, from "<graphics" through its "/>", whose two characters the
        // + 2 takes in. This relies on the element being self-closing.
        dialog.replace(graphics, dialog.find("/>", graphics) + 2 - graphics, "<text size='12' width='200' height='20'/>");
    }
    return dialog;
}

// The labels show on opening and while a slider moves, in objects with a
// text graphic and in text widgets alike.
class DifficultyLabels : public CommonCallbacks, public testing::WithParamInterface<bool> {
protected:
    // The kinds are registered process-wide, so the destructor takes each word out again with a
    // null maker. That happens before the base fixture takes down the controller, since a derived
    // destructor runs first.
    DifficultyLabels() { GUI::RegisterWidgetKinds(); }
    ~DifficultyLabels() override {
        for (const char* word :
             {"button", "text", "frame", "message", "editbox", "skip", "cooldown", "slider", "calendar", "spinner"})
            RegisterObjectKind(word, nullptr);
    }
};

TEST_P(DifficultyLabels, SliderTextsComeFromTheStringTable) {
    // The table belongs to the platform and is shared, which is why the test fills it here and
    // clears it at the end.
    PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    ASSERT_NE(table, nullptr);
    ASSERT_TRUE(table->LoadFromText(
        "<strings><string id='skip_recharge_label' text='Skip in VALUE s'/>"
        "<string id='glitter_label' text='Glints every VALUE s'/>"
        "<string id='penalty_label_small' text='small'/><string id='penalty_label_medium' text='medium'/>"
        "<string id='penalty_label_large' text='large'/></strings>"));
    const bool widgets = GetParam();
    EnterHall(widgets ? WithTextWidgets(kDifficultyDialog) : kDifficultyDialog,
              {"hint_time", "glint_time", "hop_time", "skip_time"});
    // Reads the shown text from either form: a text widget keeps its own text graphic, while a
    // plain object has it as the first entry of its graphics list, which must not be empty.
    auto text = [&](const char* name) {
        cObject* object = Find(name);
        if (auto* widget = dynamic_cast<GUI::cStaticText*>(object)) return std::string(widget->GetTextGraphic()->GetText());
        return std::string(object->GetGraphics().front()->GetShownText());
    };
    // Guards the parameter itself. Without it a rewrite that failed to produce widgets would run
    // the plain form twice and still pass.
    ASSERT_EQ(dynamic_cast<GUI::cStaticText*>(Find("text_glint")) != nullptr, widgets);

    cCustomModeSettings::GetEditRecord().glittersTime = 3.0f;
    // Opening puts the record's times in place of VALUE in the labels. The skip time of 60 and the
    // medium penalty are the defaults, as only the glint time was set.
    Call("UpdateDifficultySettings", Find("difficulty_dlg"));
    EXPECT_EQ(text("text_skip_recharge"), "Skip in 60 s");
    EXPECT_EQ(text("text_glint"), "Glints every 3 s");
    EXPECT_EQ(text("text_hop_penalty"), "medium");

    Drag("skip_time", 29, "SkipTimeRechargeChange");
    EXPECT_EQ(text("text_skip_recharge"), "Skip in 30 s");
    // Position 81 gives 1 + 81 x 0.05 = 5.05 seconds, and the label shows it as a whole number.
    Drag("glint_time", 81, "GlintTimeChange");
    EXPECT_EQ(text("text_glint"), "Glints every 5 s");
    Drag("hint_time", 9, "HintTimeRechargeChange");
    EXPECT_EQ(text("text_hint_recharge"), "hint_recharge_label") << "an id the table lacks shows as it is";
    // Checks both sides of each boundary: 32 is still small and 33 medium, 65 is still medium and
    // 66 large.
    for (const auto& [value, label] : {std::pair{32, "small"}, {33, "medium"}, {65, "medium"}, {66, "large"}}) {
        Drag("hop_time", value, "HopsPenaltyTimeChange");
        EXPECT_EQ(text("text_hop_penalty"), label) << value;
    }
    table->Clear();
}

// Runs the suite once for each form. The names replace the default numbering in the test output
// and may contain only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(TextKinds, DifficultyLabels, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "TextWidgets" : "TextGraphics");
                         });

TEST_F(CommonCallbacks, UpdateShowsTheRecordAndReopensWhereItWasLeft) {
    EnterHall(kDifficultyDialog, {"hint_time", "glint_time", "hop_time", "skip_time"});
    cObject* ui = Find("inteface_elements");
    std::vector<std::string> pulses;
    const char* checks[] = {"$objectives_check", "$tutor_check",  "$areas_check",
                            "$plus_check",       "$cursors_check", "$penalty_check",
                            "$enable_hint_check", "$glints_check", "$enable_skip_check"};
    // Listens to the events the controller runs and, for each message to the interface object,
    // notes which check flags are up at that moment. The flags are lowered again afterwards, so
    // looking once the call has returned would find none of them.
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender != ui || event != EventKind::OnMessage) return;
        for (const char* check : checks) {
            for (const char* end : {"_true", "_false"})
                if (controller->GetFlag(std::string(check) + end)) pulses.push_back(std::string(check) + end);
        }
    };
    ASSERT_NE(ui, nullptr);

    cCustomModeSettings& edited = cCustomModeSettings::GetEditRecord();
    // These two give the sequence below its only "_false" entries. One lives in the edit record
    // and the other in the dialog's own switches, so both sources are covered.
    edited.tutorialOn = false;
    ::CommonCallbacks::GetDifficultyDialogSwitches().interestAreas = false;
    Drag("glint_time", 40, "GlintTimeChange");
    EXPECT_FLOAT_EQ(edited.glittersTime, 3.0f);
    edited.penaltyTime = 0.29f;
    edited.hintRechargeTime = 30.0f;
    // All sliders go back to 0 so that the positions read below can only have been set by the
    // update.
    for (const char* name : {"hint_time", "glint_time", "hop_time", "skip_time"}) controller->sliders[Find(name)] = 0;

    Call("UpdateDifficultySettings", Find("difficulty_dlg"));
    // The update turns times back into positions: (3.0 - 1) / 0.05 = 40 for glints, and seconds -
    // 1 for the recharge sliders, so the default skip time of 60 gives 59.
    EXPECT_EQ(Position("glint_time"), 40);
    EXPECT_EQ(Position("hop_time"), 29) << "0.29 x 100 rounds, it does not fall to 28";
    EXPECT_EQ(Position("hint_time"), 29) << "position 29 reads 30 s";
    EXPECT_EQ(Position("skip_time"), 59);
    edited.glittersTime = 3.05f;
    Call("UpdateDifficultySettings", Find("difficulty_dlg"));
    EXPECT_EQ(Position("glint_time"), 41);

    // Two updates ran, each with nine messages. A flag left up during a later message would be
    // noted again and push the count past 18.
    ASSERT_EQ(pulses.size(), 18u) << "nine pulses, one flag up at a time";
    EXPECT_EQ(std::vector<std::string>(pulses.begin(), pulses.begin() + 9),
              (std::vector<std::string>{"$objectives_check_true", "$tutor_check_false", "$areas_check_false",
                                        "$plus_check_true", "$cursors_check_true", "$penalty_check_true",
                                        "$enable_hint_check_true", "$glints_check_true", "$enable_skip_check_true"}));
    for (const char* check : checks) EXPECT_FALSE(controller->GetFlag(std::string(check) + "_true")) << check;

    // A recharge slider let go where it opened keeps the record's time.
    for (const float seconds : {1.0f, 20.0f, 60.0f, 100.0f}) {
        edited.skipRechargeTime = edited.hintRechargeTime = seconds;
        Call("UpdateDifficultySettings", Find("difficulty_dlg"));
        Call("SkipTimeRechargeChange", Find("skip_time"));
        Call("HintTimeRechargeChange", Find("hint_time"));
        EXPECT_FLOAT_EQ(edited.skipRechargeTime, seconds);
        EXPECT_FLOAT_EQ(edited.hintRechargeTime, seconds);
    }
}

TEST_F(CommonCallbacks, SaveAndRevertCopyTheRecordButNotTheDialogsOwnSwitches) {
    cCustomModeSettings& live = controller->GetGameplaySettings();
    const cCustomModeSettings before = live;
    // These two switches live in the dialog and not in the record, so saving after them must leave
    // the live record's switches as they were.
    Call("ShowHelpMessagesOff");
    Call("ShowSparklesHopOff");
    Call("SaveDifficultySettings");
    EXPECT_EQ(live.GetSwitches(), before.GetSwitches());
    EXPECT_FALSE(::CommonCallbacks::GetDifficultyDialogSwitches().helpMessages);

    Call("HintOff");
    Call("SkipOff");
    cCustomModeSettings::GetEditRecord().hintRechargeTime = 12.0f;
    // Save copies the edit record into the controller's live record. Until this call the changes
    // above exist in the edit record alone.
    Call("SaveDifficultySettings");
    EXPECT_FALSE(live.hintOn);
    EXPECT_FALSE(live.skipOn);
    EXPECT_TRUE(live.glittersOn);
    EXPECT_FLOAT_EQ(live.hintRechargeTime, 12.0f);

    Call("GlittersOff");
    cCustomModeSettings::GetEditRecord().hintRechargeTime = 50.0f;
    // Revert copies the other way, from the live record to the edit record. The hint time
    // therefore returns to the 12 saved above and not to the default.
    Call("RevertDifficultySettings");
    EXPECT_TRUE(cCustomModeSettings::GetEditRecord().glittersOn);
    EXPECT_FLOAT_EQ(cCustomModeSettings::GetEditRecord().hintRechargeTime, 12.0f);
    EXPECT_FALSE(::CommonCallbacks::GetDifficultyDialogSwitches().helpMessages) << "dialog-only, not reverted";
}

// Save keeps the settings in the profile's file at once, so the next start
// has them whether or not a game was saved after them; a saved game's record
// keeps its other members.
TEST_F(CommonCallbacks, SavedDifficultyIsReadAtTheNextStart) {
    cCustomModeSettings& live = controller->GetGameplaySettings();
    cCustomModeSettings& edited = cCustomModeSettings::GetEditRecord();
    for (const bool savedGame : {false, true}) {
        SCOPED_TRACE(savedGame);
        if (savedGame) {
            // Stands for a game saved earlier. It already holds a skip time of 60, which saving
            // the difficulty has to overwrite, and two unrelated members that have to survive.
            cSaveArchive record;
            record.PutString("current_location", "hall");
            record.PutFloat("custom_mode_skip_recharge_time", 60.0f);
            record.PutFloat("hint_time", 2.5f);
            ASSERT_TRUE(Store().WriteArchive("game_controller", &record));
            Store().GetDatabase()->SetInt("save", 1);
        }
        // The passes use different times, so the second cannot succeed on what the first one left
        // in the profile.
        const float seconds = savedGame ? 12.0f : 10.0f;
        edited.skipRechargeTime = seconds;
        edited.hintOn = false;
        Call("SaveDifficultySettings");

        // The next start: the game file's settings, then the profile's.
        cCustomModeSettings::Reset(live);
        cCustomModeSettings::Reset(edited);
        // Saving runs in the background, so it has to finish before the store is loaded again.
        // Otherwise the load could still read the older file.
        PG50::TPrefsDB::WaitForBackgroundSaves();
        Store().Load();
        controller->LoadSavedData();
        EXPECT_FLOAT_EQ(live.skipRechargeTime, seconds);
        EXPECT_FALSE(live.hintOn);
        EXPECT_FLOAT_EQ(edited.skipRechargeTime, seconds) << "the dialog opens on them";
    }
    cSaveArchive record;
    ASSERT_TRUE(Store().ReadArchive("game_controller", &record));
    // The record is the one from the second pass. Its first member is still in first place, so the
    // settings were written into the existing record and not into a new one.
    EXPECT_EQ(record.GetStringAt(0), "current_location");
    std::string location;
    float charge = 0.0f;
    EXPECT_TRUE(record.GetString("current_location", location));
    EXPECT_EQ(location, "hall");
    EXPECT_TRUE(record.GetFloat("hint_time", charge));
    EXPECT_EQ(charge, 2.5f);
    // The 2 are current_location and hint_time. The skip time was in the record beforehand and is
    // part of the time count, so a save that appended it again would make the total one too high.
    EXPECT_EQ(record.GetMemberCount(), 2 + cCustomModeSettings::kSwitchCount + cCustomModeSettings::kTimeCount)
        << "each setting once";
}

}  // namespace
}  // namespace hoe_test
