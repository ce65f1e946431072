// The demo's pictures where a player meets them: each thing drawn as what it
// is, at its place in the location that shows it, and the main menu's garden
// kept inside the game's own area on a wide screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/demo_run.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::EngineRun;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::PixelAt;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

// One look at the screenshot: the picture's opaque pixel (x, y) shown with
// the picture's corner at (left, top); or, without a picture, the screen's
// pixel (x, y) black (outside the game) or not ("lit").
struct stLook {
    const char* picture;
    int x, y, left, top;
    bool lit = false;
};

struct stRunCase {
    const char* name;
    // Empty: the run stays in the menus and its input leads on.
    const char* location;
    std::vector<std::string> flags;
    std::string input;
    std::string desktop;
    std::vector<stLook> looks;
};

bool Black(uint32_t pixel) {
    return ((pixel >> 16) & 0xFF) < 8 && ((pixel >> 8) & 0xFF) < 8 && (pixel & 0xFF) < 8;
}

// Each place in a run of its own, on a profile that holds its flags. The
// pointer ends clear of what is looked at. On a 1920 x 1080 desktop the
// game is 1.40625 times larger from x = 240 to 1680: the main menu's garden
// drifts furthest right with the pointer at the window's left edge (game
// x -170) and furthest left with it at the right edge, and stays within the
// game's edges all the same, still covering them.
TEST_F(EngineRun, DemoPicturesShowWhatTheyAreWhereThePlayerMeetsThem) {
    const std::string skip = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    const std::vector<stRunCase> cases = {
        {"cellar",
         "cellar",
         {},
         "",
         "",
         {{"cellar/bottle.png", 16, 45, 140, 470},
          {"cellar/bottle.png", 16, 45, 470, 600},
          {"cellar/jug.png", 20, 32, 260, 360},
          {"cellar/bell.png", 20, 22, 620, 300},
          {"cellar/horseshoe.png", 10, 32, 700, 620},
          {"cellar/hook.png", 20, 20, 360, 620},
          {"cellar/shelf.png", 60, 6, 540, 160}}},
        {"pantry",
         "pantry",
         {},
         "",
         "",
         {{"pantry/jar.png", 20, 36, 150, 144},
          {"pantry/cheese.png", 40, 30, 420, 340},
          {"pantry/apple_red.png", 18, 26, 600, 164},
          {"pantry/apple_green.png", 18, 26, 250, 504},
          {"pantry/ladle.png", 24, 52, 520, 610}}},
        {"workshop",
         "workshop",
         {},
         "",
         "",
         {{"workshop/hammer.png", 20, 30, 240, 436}, {"workshop/crowbar.png", 9, 40, 880, 180}}},
        {"study's chest", "study", {"box_opened"}, "", "", {{"puzzles/chest.png", 30, 45, 820, 470}}},
        {"garden, unsolved",
         "garden",
         {"box_opened"},
         "",
         "",
         {{"puzzles/lever_box.png", 18, 6, 176, 436}, {"puzzles/mirror_link.png", 48, 64, 760, 320}}},
        {"garden, solved",
         "garden",
         {"box_opened", "minigame_levers_complete", "minigame_erasing_complete"},
         "",
         "",
         {{"puzzles/lever_box_open.png", 36, 63, 176, 436},
          {"puzzles/lever_box_open.png", 30, 50, 176, 436},
          {"puzzles/mirror_link_clean.png", 48, 30, 760, 320},
          {"puzzles/mirror_link_clean.png", 48, 84, 760, 320}}},
        {"credits",
         "",
         {},
         skip + "170 move 930 42; 171 down 930 42; 172 up 930 42; 190 move 120 702; 191 down 120 702; "
                "192 up 120 702;",
         "",
         {{"extras/badge.png", 48, 32, 464, 40},
          {"extras/badge.png", 48, 56, 464, 40},
          {"extras/badge.png", 30, 32, 464, 40}}},
        {"menu, pointer left",
         "",
         {},
         skip + "150 move 0 540;",
         "1920x1080",
         {{nullptr, 238, 4, 0, 0},
          {nullptr, 238, 1075, 0, 0},
          {nullptr, 1681, 540, 0, 0},
          {nullptr, 241, 540, 0, 0, true},
          {nullptr, 1678, 540, 0, 0, true}}},
        {"menu, pointer right",
         "",
         {},
         skip + "150 move 1919 540;",
         "1920x1080",
         {{nullptr, 238, 540, 0, 0},
          {nullptr, 1681, 4, 0, 0},
          {nullptr, 1681, 1075, 0, 0},
          {nullptr, 241, 540, 0, 0, true},
          {nullptr, 1678, 1075, 0, 0, true}}},
    };
    int n = 0;
    for (const stRunCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = work + "/profile_" + std::to_string(n++);
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags(c.flags);
        }
        auto env = Headless(260);
        env["XDG_DATA_HOME"] = data;
        env["PG50_TEST_MODE"] = "1";
        if (*c.location) env["PG50_START_LOCATION"] = c.location;
        if (!c.desktop.empty()) env["PG50_DESKTOP_SIZE"] = c.desktop;
        env["PG50_INPUT"] = c.input.empty() ? skip + "200 move 1000 20;" : c.input;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        if (*c.location) {
            ASSERT_NE(run.output.find(std::string("Location ") + c.location + " entered"), std::string::npos)
                << run.output;
        }
        for (const stLook& look : c.looks) {
            if (look.picture) {
                EXPECT_TRUE(ShowsPicture(shot, look.picture, look.x, look.y, look.left, look.top));
                continue;
            }
            const uint32_t pixel = PixelAt(shot, look.x, look.y);
            EXPECT_EQ(Black(pixel), !look.lit) << look.x << " " << look.y << " " << std::hex << pixel;
        }
    }
}

}  // namespace
