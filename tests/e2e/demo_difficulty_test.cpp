// The main menu's custom difficulty dialog as a new player meets it: what it
// saves is what the game plays by, in a new game and in the processes after,
// and Cancel changes nothing.
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>

#include <rapidjson/document.h>

#include "e2e/demo_run.h"
#include "e2e/engine_run.h"
#include "pg50/prefs_db.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::CountPixels;
using hoe_e2e::DecodeRecord;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfile;
using hoe_e2e::MessageStripShare;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// The skip slider of the dialog (at (212, 130)): its handle's centre runs
// from x 522 at position 0 to 722 at 100, 2 pixels a position, and position
// p reads p + 1 seconds. The middle of the seconds' stretch.
int SkipSliderX(int seconds) {
    return 522 + 2 * (seconds - 1) + 1;
}
constexpr int kSkipSliderY = 440;

// The handle dragged from one time to another and let go, the pointer then
// moved off the slider.
std::string DragSkipSlider(int frame, int fromSeconds, int toSeconds) {
    const int from = SkipSliderX(fromSeconds), to = SkipSliderX(toSeconds), y = kSkipSliderY;
    return std::to_string(frame) + " move " + std::to_string(from) + " " + std::to_string(y) + "; " +
           std::to_string(frame + 1) + " down " + std::to_string(from) + " " + std::to_string(y) + "; " +
           std::to_string(frame + 3) + " move " + std::to_string((from + to) / 2) + " " + std::to_string(y) + "; " +
           std::to_string(frame + 5) + " move " + std::to_string(to) + " " + std::to_string(y) + "; " +
           std::to_string(frame + 7) + " up " + std::to_string(to) + " " + std::to_string(y) + "; " +
           std::to_string(frame + 20) + " move 600 600;";
}

// The splash skipped, then the main menu's Difficulty button.
std::string OpenTheDialog() {
    return ClickAt(24, 500, 400) + ClickAt(140, 512, 702);
}

// The saved "game_controller" record's skip time and the "custom_mode" flag.
struct stSaved {
    double skipSeconds = -1.0;
    bool customMode = false;
    int saveMarker = 0;
};

stSaved ReadSaved() {
    stSaved saved;
    const PG50::TPrefsDB database(true);
    saved.saveMarker = database.GetInt("save", 0);
    if (auto controller = DecodeRecord(database, "game_controller")) {
        const rapidjson::Value& keys = (*controller)["game_controller"];
        if (keys.HasMember("custom_mode_skip_recharge_time") && keys["custom_mode_skip_recharge_time"].IsNumber())
            saved.skipSeconds = keys["custom_mode_skip_recharge_time"].GetDouble();
    }
    if (auto flags = DecodeRecord(database, "game_flags")) {
        const rapidjson::Value& keys = (*flags)["game_flags"];
        saved.customMode =
            keys.HasMember("custom_mode") && keys["custom_mode"].IsBool() && keys["custom_mode"].GetBool();
    }
    return saved;
}

// A new profile opens the dialog on the custom mode's times (the skip's is
// the demo's hint time, 20 s, while the puzzles' own skips take 45 and
// 60 s). The player drags the skip to 10 s, saves and quits from the menu:
// the profile keeps the time and the mode, with no game saved yet. The next
// start drags it to 40 s and cancels, then Play begins a new game, which
// saves 10 s again. A third start continues that game in the stones court
// (whose own skip takes 60 s): the skip takes no click 8 s after the puzzle
// opens and completes it at 12 s.
class DemoDifficulty : public EngineRun {
protected:
    // A new profile's dialog: the skip dragged to 10 s, saved, and the game
    // quit from the menu.
    void SaveTenSecondSkipAndQuit() {
        MakeDemoProfile();
        auto env = Headless(330);
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] =
            OpenTheDialog() + DragSkipSlider(180, 20, 10) + ClickAt(230, 412, 552) + ClickAt(270, 930, 722);
        stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on difficulty_btn", "Main menu: click 0 on skip_time",
                                         "Main menu: click 0 on difficulty_save", "Main menu: click 0 on quit_btn"}))
            << run.output;
    }

    // A game continued in the stones court (its own skip takes 60 s), the
    // skip clicked 8 and 12 s after the puzzle opens (some 70 frames in). The
    // first click stops at the recharging skip, which does nothing with it.
    stRun SkipInTheCourt() {
        auto env = Headless(900);
        env["PG50_TEST_MODE"] = "1";
        env["PG50_START_LOCATION"] = "court";
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(570, 984, 728) + ClickAt(820, 984, 728);
        stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        EXPECT_TRUE(InOrder(run.output, {"Game state minigame_stones entered", "Play screen: click 0 on nothing"}))
            << run.output;
        return run;
    }
};

TEST_F(DemoDifficulty, SkipTimeIsThePuzzlesAfterSaveNewGameAndContinue) {
    ASSERT_NO_FATAL_FAILURE(SaveTenSecondSkipAndQuit());
    stSaved saved = ReadSaved();
    EXPECT_EQ(saved.saveMarker, 0) << "no game saved yet";
    EXPECT_TRUE(saved.customMode);
    EXPECT_DOUBLE_EQ(saved.skipSeconds, 10.0) << "saved from the menu";

    auto env = Headless(400);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = OpenTheDialog() + DragSkipSlider(180, 10, 40) + ClickAt(230, 612, 552) + ClickAt(270, 512, 582);
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on skip_time", "Main menu: click 0 on difficulty_cancel",
                                     "Main menu: click 0 on play_btn", "Location hall entered"}))
        << run.output;
    saved = ReadSaved();
    EXPECT_EQ(saved.saveMarker, 1) << "the new game was saved as the run ended";
    EXPECT_TRUE(saved.customMode);
    EXPECT_DOUBLE_EQ(saved.skipSeconds, 10.0) << "Cancel changes nothing";

    run = SkipInTheCourt();
    EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on nothing", "Minigame minigame_stones complete",
                                     "Play screen: click 0 on minigame_skip"}))
        << run.output;
    EXPECT_EQ(hoe_test::CountOf(run.output, "Minigame minigame_stones complete"), 1u) << run.output;
}

// Once the custom mode is saved, the dialog leads back to the normal
// difficulty: a new game then plays by the puzzles' own skip times again.
TEST_F(DemoDifficulty, LeadsBackToTheNormalDifficulty) {
    ASSERT_NO_FATAL_FAILURE(SaveTenSecondSkipAndQuit());

    auto env = Headless(400);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = OpenTheDialog() + ClickAt(200, 512, 506) + ClickAt(270, 512, 582);
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on difficulty_normal", "Main menu: click 0 on play_btn",
                                     "Location hall entered"}))
        << run.output;
    EXPECT_FALSE(ReadSaved().customMode);

    run = SkipInTheCourt();
    EXPECT_EQ(hoe_test::CountOf(run.output, "Minigame minigame_stones complete"), 0u) << run.output;
}

// The hint button at the bottom right, and its cream sign of a hint switched
// off ("Hint off"), which the lit button does not hold.
constexpr int kHintX = 984, kHintY = 728;
int HintOffSignPixels(const std::string& shot) {
    return CountPixels(shot, 944, 688, 1024, 768, [](int r, int g, int b) { return r > 200 && g > 190 && b > 150; });
}

// The hint unticked in the dialog and saved: the new game's button, empty
// for good, says that the hint is off (it showed nothing but an empty
// button), and a click on it says where the hint is turned back on. The
// game continued in the next process says so too; back at the normal
// difficulty the sign is gone and the hint, filled up, takes the click.
TEST_F(DemoDifficulty, AHintSwitchedOffSaysSoOnItsButton) {
    MakeDemoProfile();
    auto env = Headless(420);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = OpenTheDialog() + ClickAt(180, 517, 226) + ClickAt(210, 412, 552) + ClickAt(250, 512, 582) +
                        ClickAt(380, kHintX, kHintY) + "385 move 600 300;";
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on enable_hint_on", "Main menu: click 0 on difficulty_save",
                                     "Main menu: click 0 on play_btn", "Location hall entered",
                                     "Play screen: click 0 on hint_off_sign"}))
        << run.output;
    EXPECT_GT(HintOffSignPixels(shot), 40);
    EXPECT_GT(MessageStripShare(shot), 0.5) << "where the hint is turned back on";

    env = Headless(250);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(120, 512, 582) + "140 move 600 300;";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on play_btn", "Location hall entered"})) << run.output;
    EXPECT_GT(HintOffSignPixels(shot), 40) << "a continued game";

    // The hint saved while off was empty: on again, it fills up in its 20 s
    // (some 1250 frames) before it takes the click.
    env = Headless(1640);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = OpenTheDialog() + ClickAt(200, 512, 506) + ClickAt(270, 512, 582) + "330 move 600 300;" +
                        ClickAt(1600, kHintX, kHintY);
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on difficulty_normal", "Location hall entered",
                                     "Play screen: click 0 on hint"}))
        << "the sign would take the click\n" << run.output;
}

}  // namespace
