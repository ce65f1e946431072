/*
 * Checks how the game controller picks its gameplay settings from the mode flags: normal and
 * expert mode read the first settings file, advanced mode the second, and custom mode takes its
 * numbers from a record in memory. The tests set flags and then call LoadGameplaySettings or
 * GetMinigameSkipTime, which judge the flags at the time of the call. The test controller logs
 * what the aids are told as text, so one comparison covers values, order and absent calls. The
 * last test needs no controller and covers the record type with its two process-wide instances.
 */
#include <gtest/gtest.h>

#include "controller_fixture.h"
#include "game/custom_mode_settings.h"
#include "game/game_controller.h"
#include "support/test_util.h"

namespace {

using hoe_test::cTestController;
using hoe_test::TempWorkDir;
using Calls = std::vector<std::string>;

// Its values differ from those of the advanced file, so a result shows which file was read: period
// 4 or 8, hint time 90 or 180. "puzzle" has a skip time of its own, while "other" has none and
// must fall back to the default of 120.
const char* kGameFile = R"(<root>
  <game_controller glints_period="4"><hint hint_time="90"/><multiclick click_delay="0.75"/></game_controller>
  <default_minigame skip_time="120"/>
  <puzzle skip_time="45"/>
  <other/>
</root>)";
// The gaps matter: there is no "multiclick" and no "puzzle" here, so these lookups must cope with
// a missing element.
const char* kAdvancedFile = R"(<root>
  <game_controller glints_period="8"><hint hint_time="180"/></game_controller>
  <default_minigame skip_time="240"/>
</root>)";

class ModesTest : public ::testing::Test {
protected:
    ModesTest() {
        dir.Write("game.xml", kGameFile);
        dir.Write("advanced.xml", kAdvancedFile);
    }
    // A fixture member, so the directory outlives the controllers that the test bodies create.
    TempWorkDir dir;
};

TEST_F(ModesTest, ModeFlags) {
    cGameController controller;
    EXPECT_FALSE(controller.IsAdvancedMode() || controller.IsExpertMode() || controller.IsCustomMode() ||
                 controller.IsTutorialEnabled());
    // The flags do not exclude one another: all four can be on together, and the precedence is
    // settled only where settings are read.
    controller.SetFlag("advanced_mode", true);
    controller.SetFlag("expert_mode", true);
    controller.SetFlag("custom_mode", true);
    controller.SetFlag("tutorial_enabled", true);
    EXPECT_TRUE(controller.IsAdvancedMode() && controller.IsExpertMode() && controller.IsCustomMode() &&
                controller.IsTutorialEnabled());
}

TEST_F(ModesTest, NormalAdvancedAndExpertReadTheirFiles) {
    // "mode" names the flag to raise, or is empty for normal mode; "calls" is the whole expected
    // log in order, so an extra call fails too.
    struct Case {
        const char* mode;
        Calls calls;
        bool tutorialAfter;
    } cases[] = {
        {"",
         {"SetGlintsPeriod 4", "SetHintTime 90", "SetClickPenaltyDelay 0.75", "SetGlintsMode 1", "SetHintEnabled 1",
          "RebuildInventoryItemViews", "RefreshModifyMarks"},
         true},
        // The advanced file lacks "multiclick": the current delay is set again.
        {"advanced_mode",
         {"SetGlintsPeriod 8", "SetHintTime 180", "SetClickPenaltyDelay 1", "SetGlintsMode 0", "SetHintEnabled 1",
          "RebuildInventoryItemViews", "RefreshModifyMarks"},
         false},
        {"expert_mode",
         {"SetGlintsPeriod 4", "SetHintTime 90", "SetClickPenaltyDelay 0.75", "SetGlintsMode 0", "SetHintEnabled 0",
          "RebuildInventoryItemViews", "RefreshModifyMarks"},
         false},
    };
    for (const Case& c : cases) {
        // A new controller for each case keeps flags and logged calls from leaking into the next
        // one.
        cTestController controller("game.xml", "advanced.xml");
        if (*c.mode) controller.SetFlag(c.mode, true);
        controller.SetFlag("tutorial_enabled", true);
        controller.SetFlag("show_tutorial_request", true);
        controller.LoadGameplaySettings();
        EXPECT_EQ(controller.aidCalls, c.calls) << c.mode;
        EXPECT_EQ(controller.IsTutorialEnabled(), c.tutorialAfter) << c.mode;
        // The request is dropped in normal mode as well, where the tutorial itself stays enabled.
        EXPECT_FALSE(controller.GetFlag("show_tutorial_request")) << c.mode;
    }
}

TEST_F(ModesTest, WithoutSettingsOnlyTheSwitchesChange) {
    // Neither name yields a settings file, so the period, hint time and click delay are not set at
    // all, yet the two switches and the refreshes still run.
    for (const char* file : {"", "missing.xml"}) {
        cTestController controller(file);
        controller.LoadGameplaySettings();
        EXPECT_EQ(controller.aidCalls,
                  (Calls{"SetGlintsMode 1", "SetHintEnabled 1", "RebuildInventoryItemViews", "RefreshModifyMarks"}))
            << file;
    }
    // Advanced mode with no advanced file reads nothing.
    cTestController controller("game.xml");
    // The loaded game file is no substitute here, unlike in GetMinigameSkipTime, which falls back
    // to it when the advanced file is not loaded.
    controller.SetFlag("advanced_mode", true);
    controller.LoadGameplaySettings();
    EXPECT_EQ(controller.aidCalls,
              (Calls{"SetGlintsMode 0", "SetHintEnabled 1", "RebuildInventoryItemViews", "RefreshModifyMarks"}));
}

TEST_F(ModesTest, CustomModeAppliesTheRecord) {
    cTestController controller("game.xml");
    controller.SetFlag("custom_mode", true);
    controller.SetFlag("advanced_mode", true);  // custom wins
    controller.SetFlag("tutorial_enabled", true);
    // A reference into the controller: changes made through it count at the next load without
    // being handed back.
    cCustomModeSettings& record = controller.GetGameplaySettings();
    record.glittersTime = 3.0f;
    record.hintRechargeTime = 45.0f;
    record.penaltyTime = 2.0f;
    record.glittersOn = false;
    record.hintOn = false;
    controller.LoadGameplaySettings();
    // Custom mode makes one call more than the other modes, UpdateInventorySlots, and it comes
    // before the two refreshes.
    EXPECT_EQ(controller.aidCalls,
              (Calls{"SetGlintsPeriod 3", "SetHintTime 45", "SetClickPenaltyDelay 2", "SetGlintsMode 0",
                     "SetHintEnabled 0", "UpdateInventorySlots", "RebuildInventoryItemViews", "RefreshModifyMarks"}));
    EXPECT_TRUE(controller.IsTutorialEnabled()) << "a tutorial switch that is on leaves the flag alone";
    EXPECT_TRUE(controller.GetFlag("show_tutorial_request"));

    // The switch works in one direction: off clears both the tutorial flag and the request.
    record.tutorialOn = false;
    controller.LoadGameplaySettings();
    EXPECT_FALSE(controller.IsTutorialEnabled());
    EXPECT_FALSE(controller.GetFlag("show_tutorial_request"));
}

TEST_F(ModesTest, MinigameSkipTime) {
    cGameController controller("game.xml", "advanced.xml");
    // The element's own skip_time comes first; an element without one and a path that matches
    // nothing both give the default_minigame value, 120.
    EXPECT_FLOAT_EQ(controller.GetMinigameSkipTime("root/puzzle"), 45.0f);
    EXPECT_FLOAT_EQ(controller.GetMinigameSkipTime("root/other"), 120.0f);
    EXPECT_FLOAT_EQ(controller.GetMinigameSkipTime("root/absent"), 120.0f);
    // The advanced file has no "puzzle", so its own default of 240 applies and not the 45 of the
    // game file.
    controller.SetFlag("advanced_mode", true);
    EXPECT_FLOAT_EQ(controller.GetMinigameSkipTime("root/puzzle"), 240.0f);
    // The record beats both files whatever the path, and takes effect with no LoadGameplaySettings
    // call in between.
    controller.SetFlag("custom_mode", true);
    controller.GetGameplaySettings().skipRechargeTime = 33.0f;
    EXPECT_FLOAT_EQ(controller.GetMinigameSkipTime("root/puzzle"), 33.0f);

    cGameController noAdvanced("game.xml", "missing.xml");
    noAdvanced.SetFlag("advanced_mode", true);
    EXPECT_FLOAT_EQ(noAdvanced.GetMinigameSkipTime("root/puzzle"), 45.0f) << "an unloaded advanced file is skipped";
    // With no file loaded there is no default to fall back to, and the result is 0.
    EXPECT_FLOAT_EQ(cGameController().GetMinigameSkipTime("root/puzzle"), 0.0f);
}

TEST(CustomModeSettings, DefaultsResetAndSet) {
    // Both records are process-wide; a game file read before changes them.
    cCustomModeSettings::GetDefaultRecord() = cCustomModeSettings();
    cCustomModeSettings::GetEditRecord() = cCustomModeSettings();
    const cCustomModeSettings fresh;
    EXPECT_EQ(fresh.GetSwitches(), (std::array<bool, 8>{true, true, true, true, true, true, true, true}));
    EXPECT_EQ(fresh.GetTimes(), (std::array<float, 4>{60.0f, 60.0f, 0.5f, 5.0f}));

    cCustomModeSettings record;
    // Both arrays go by position: the first time is the skip recharge and the last the glitters
    // time, so reordering either array breaks its callers silently.
    cCustomModeSettings::Set(record, {true, false, true, false, true, false, true, false}, {1.0f, 2.0f, 3.0f, 4.0f});
    EXPECT_FALSE(record.mapObjectivesOn);
    EXPECT_FALSE(record.contextCursorsOn);
    EXPECT_FALSE(record.hintOn);
    EXPECT_FALSE(record.skipOn);
    EXPECT_FLOAT_EQ(record.skipRechargeTime, 1.0f);
    EXPECT_FLOAT_EQ(record.glittersTime, 4.0f);

    // Reset copies the shared default record, not the constructor's values: the hint time becomes
    // 90 here, where a fresh record has 60.
    cCustomModeSettings::GetDefaultRecord().hintRechargeTime = 90.0f;
    cCustomModeSettings::Reset(record);
    EXPECT_FLOAT_EQ(record.hintRechargeTime, 90.0f);
    EXPECT_TRUE(record.hintOn);
    EXPECT_FLOAT_EQ(cCustomModeSettings::GetEditRecord().hintRechargeTime, 60.0f) << "the edit record is its own";
    // Puts the shared record back, or later tests in this process would reset to 90.
    cCustomModeSettings::GetDefaultRecord() = cCustomModeSettings();
}

}  // namespace
