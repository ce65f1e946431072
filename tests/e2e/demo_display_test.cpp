// The demo through Alt+Enter: a clip of the extras' videos plays on through
// the switch between full screen and a window; where no window fits, the
// key says so on the screen, in play and in the main menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/demo_run.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::stRun;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MessageStripShare;
using hoe_e2e::RunEngine;
using hoe_e2e::ToTheExtrasVideos;

// The hall's painting's clip, opened from its thumbnail, is still up and
// still moving after two switches: a cell of it bright in each of two
// pictures a few frames apart, and not the same one.
TEST_F(EngineRun, DemoVideosClipPlaysOnThroughAltEnter) {
    const std::string input = ToTheExtrasVideos() + ClickAt(310, 402, 305) +
                              "320 keydown alt+Return; 321 keyup alt+Return; 326 keydown alt+Return; "
                              "327 keyup alt+Return;";
    std::vector<int> lit;
    ASSERT_NO_FATAL_FAILURE(
        CellsLitByTheClip(input, {"Main menu: click 0 on thumb_painting", "Display mode ", "Display mode "}, lit));
    EXPECT_NE(lit[0], lit[1]) << "the clip stands still";
}

// A desktop of the game's own size whose windows have a frame: no window
// fits, and Alt+Enter leaves full screen as it is. The interface's message
// says so: its strip is up over the hall and over the main menu (reached by
// the in-game menu) a few frames after the key.
TEST_F(EngineRun, DemoAltEnterWhereNoWindowFitsSaysSo) {
    const std::string skip = ClickAt(24, 500, 400);
    struct stCase {
        const char* what;
        std::string input;
        int frames;
        const char* where;
    } cases[] = {
        {"in play", skip + "100 keydown alt+Return; 101 keyup alt+Return;", 140, "Location hall shown"},
        {"in the main menu",
         skip + ClickAt(200, 828, 32) + ClickAt(220, 512, 506) + "300 keydown alt+Return; 301 keyup alt+Return;", 340,
         "Game state main_menu entered"},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.what);
        auto env = OnOwnProfile(std::string("no_window_") + (c.frames == 140 ? "play" : "menu"), "hall", c.frames);
        env["PG50_DESKTOP_SIZE"] = "1024x768";
        env["PG50_WINDOW_FRAME"] = "4,4,24,4";
        env["PG50_INPUT"] = c.input;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {c.where, "Full screen stays"})) << run.output;
        EXPECT_EQ(run.output.find("Display mode ", run.output.find("Full screen stays")), std::string::npos);
        EXPECT_GT(MessageStripShare(shot), 0.9) << "no message on the screen";
    }
}

}  // namespace
