// What the pointer carries in the demo, let go in every way a player lets go
// of it and taken again: a right click, the way out of its location and back
// in, the in-game menu and the guide, and the end of the process with it in
// hand, continued by a second process. Each time it takes clicks again, and
// its puzzle is then finished by hand. A chess piece in hand is drawn over
// the interface, and the menu puts it back at once.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "e2e/demo_run.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::ClickLocationObject;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// Clicks from a frame on, 20 frames apart.
std::string ClicksFrom(int frame, const std::vector<std::pair<int, int>>& places) {
    std::string input;
    for (const auto& [x, y] : places) {
        input += ClickAt(frame, x, y);
        frame += 20;
    }
    return input;
}

struct stHeld {
    const char* label;
    const char* location;  // where it is taken
    std::vector<std::string> flags;
    std::vector<std::pair<int, int>> take;  // the clicks that put it on the pointer
    const char* taken;                      // the object the last of them reports
    // The way out and back in, from frame 200 (the first run ends at frame
    // 420, after it is taken once more at 390).
    std::function<std::string()> outAndBack;
    const char* away;  // the location the way out leads to
    // The clicks that take it and finish the puzzle from a continued start,
    // from frame 200 on, and what tells that it is finished.
    std::function<std::string()> finish;
    const char* finished;
    int frames;  // of the second run
};

void PrintTo(const stHeld& held, std::ostream* out) {
    *out << held.label;
}

std::string PuzzleOutAndBack(const char* location, const char* entry) {
    return ClickAt(200, 40, 40) + ClickLocationObject(location, 290, entry) + ";";
}

const stHeld kHeld[] = {
    {"sponge", "dusty_mirror", {"box_opened"}, {{190, 520}}, "sponge",
     [] { return PuzzleOutAndBack("garden", "dusty_mirror"); }, "garden",
     [] {
         int frame = 220;
         return ClickAt(200, 190, 520) + hoe_e2e::RubTheMirror(frame);
     },
     "Minigame minigame_erasing complete", 400},
    {"shield", "crest", {"box_opened"}, {{248, 356}}, "hook_a",
     [] { return PuzzleOutAndBack("study", "crest"); }, "study",
     [] { return ClicksFrom(200, {{248, 356}, {508, 356}, {768, 356}, {248, 356}}); },
     "Minigame minigame_coat_of_arms complete", 320},
    {"chess_piece", "chess", {"box_opened"}, {{362, 218}}, "p0",
     [] { return PuzzleOutAndBack("tower", "chess"); }, "tower",
     [] {
         return ClicksFrom(200, {{662, 218}, {462, 318}, {462, 418}, {562, 418}, {562, 318}, {662, 418}});
     },
     "Minigame minigame_minichess complete", 360},
    {"stone", "court", {"box_opened"}, {{272, 360}}, "stone_0",
     [] { return PuzzleOutAndBack("hall", "court"); }, "hall",
     [] {
         std::string clicks;
         int frame = 200;
         for (int place = 1; place <= 6; ++place, frame += 40) {
             clicks += ClickAt(frame, 152 + 120 * place, 360) + ClickAt(frame + 10, 152 + 120 * (place - 1), 360);
         }
         return clicks;
     },
     "Minigame minigame_stones complete", 500},
    // The lantern, an ability, left through the in-game menu and the main
    // menu's Play.
    {"lantern", "garden", {"box_opened", "lantern_taken"}, {{84, 636}, {144, 640}}, "inv_lantern",
     [] { return ClicksFrom(200, {{828, 32}}) + ClicksFrom(240, {{512, 506}}) + ClicksFrom(300, {{512, 582}}); },
     "main_menu", [] { return ClicksFrom(200, {{84, 636}, {144, 640}, {660, 350}}); }, "Flag shed_lit = 1", 300},
};

class HeldThings : public EngineRun, public testing::WithParamInterface<stHeld> {
protected:
    // A test start where the thing is taken, on a demo profile of its own
    // with the case's flags.
    std::map<std::string, std::string> StartWhereItIsTaken(int frames) const {
        const stHeld& held = GetParam();
        const std::string data = work + "/data";
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags(held.flags);
        }
        auto env = Headless(frames);
        env["XDG_DATA_HOME"] = data;
        env["PG50_START_LOCATION"] = held.location;
        env["PG50_TEST_MODE"] = "1";
        return env;
    }
};

TEST_P(HeldThings, AreLetGoAndTakenAgainAndTheirPuzzleIsFinished) {
    const stHeld& held = GetParam();
    auto env = StartWhereItIsTaken(420);
    const std::string taken = std::string("Play screen: click 0 on ") + held.taken;
    const std::string right = "150 move 600 650; 151 down 600 650 right; 152 up 600 650 right;";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClicksFrom(110, held.take) + right + ClicksFrom(170, held.take) +
                        held.outAndBack() + ClicksFrom(390 - 20 * int(held.take.size() - 1), held.take);
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {taken, taken, std::string("Location ") + held.away + " entered",
                                     std::string("Location ") + held.location + " entered", taken}))
        << run.output;
    // Nothing was tried on anything: no message strip over the top of the
    // location (a message lasts longer than the run's last 270 frames).
    EXPECT_LT(hoe_e2e::MessageStripShare(shot), 0.2);

    // Quit with it in hand; the next process continues and finishes.
    env["PG50_FRAME_LIMIT"] = std::to_string(held.frames);
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + held.finish();
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {std::string("Location ") + held.location + " entered", held.finished}))
        << run.output;
}

// The in-game menu and the guide opened with it in hand: their buttons take
// their clicks (Resume, the guide's close), and it is taken again after each.
TEST_P(HeldThings, AreLetGoByTheInterfaceWindows) {
    const stHeld& held = GetParam();
    auto env = StartWhereItIsTaken(420);
    const int takes = int(held.take.size());
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClicksFrom(110, held.take) +
                        ClicksFrom(130 + 20 * takes, {{828, 32}, {512, 366}}) + ClicksFrom(220, held.take) +
                        ClicksFrom(240 + 20 * takes, {{36, 636}, {772, 170}}) + ClicksFrom(340, held.take);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    const std::string taken = std::string("Play screen: click 0 on ") + held.taken;
    EXPECT_TRUE(InOrder(run.output, {taken, "Play screen: click 0 on menu_button", "Play screen: click 0 on resume_btn",
                                     taken, "Play screen: click 0 on guide_btn", "Play screen: click 0 on guide_close",
                                     taken}))
        << run.output;
    EXPECT_LT(hoe_e2e::MessageStripShare(shot), 0.2);
}

INSTANTIATE_TEST_SUITE_P(Demo, HeldThings, testing::ValuesIn(kHeld),
                         [](const testing::TestParamInfo<stHeld>& info) { return std::string(info.param.label); });

}  // namespace

namespace {

// Leaving is no use of what the pointer holds: the lantern, taken in the
// crest from the abilities strip, goes back when the arrow leads out, and the
// study is entered without a word about it.
TEST_F(EngineRun, DemoPuzzleIsLeftWithTheLanternInHandWithoutBeingToldOff) {
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags({"box_opened", "lantern_taken"});
    }
    auto env = Headless(330);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "study";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickLocationObject("study", 100, "crest") + ";" +
                        ClicksFrom(200, {{84, 636}, {144, 640}, {40, 40}}) + "320 move 600 650;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location crest entered", "Play screen: click 0 on inv_lantern",
                                     "Play screen: click 0 on study", "Location study entered"}))
        << run.output;
    EXPECT_LT(hoe_e2e::MessageStripShare(shot), 0.2) << "a message";
}

// The chess rook taken from its corner square (hung by its middle from the
// pointer) rides over the inventory bar, where it went under it; and the
// in-game menu, opened with it in hand, puts it back on its square at once,
// where it hung at the pointer, frozen, until the menu closed. Both read off
// the rook's face and the dark frame of its sign.
TEST_F(EngineRun, DemoChessPieceInHandRidesOverTheBarAndTheMenuPutsItBackAtOnce) {
    const struct {
        const char* label;
        std::string then;  // after it is taken at frame 110
        int left, top;     // where the rook's picture is seen at the end
    } cases[] = {
        {"over the bar", "150 move 380 700;", 330, 650},
        {"in-game menu", "140 move 700 450;" + ClickAt(160, 828, 32), 312, 168},
    };
    for (const auto& step : cases) {
        SCOPED_TRACE(step.label);
        const std::string data = work + "/" + step.label;
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags({"box_opened"});
        }
        auto env = Headless(200);
        env["XDG_DATA_HOME"] = data;
        env["PG50_START_LOCATION"] = "chess";
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(110, 362, 218) + step.then;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {"Location chess entered", "Play screen: click 0 on p0"})) << run.output;
        EXPECT_TRUE(hoe_e2e::ShowsPicture(shot, "sprites/chess_rook.png", 50, 30, step.left, step.top));
        EXPECT_TRUE(hoe_e2e::ShowsPicture(shot, "sprites/chess_rook.png", 40, 50, step.left, step.top));
    }
}

// A chess piece or a crest's shield taken by a click on its square or hook
// hangs from the pointer by its middle, wherever the pointer goes: it does
// not jump half a square down and right, or a shield's width, when taken.
TEST_F(EngineRun, DemoPiecesInHandHangByTheirMiddles) {
    const struct {
        const char* location;
        int x, y;             // the square or hook clicked
        const char* picture;  // what is taken
        int w, h;             // its size
        std::vector<std::pair<int, int>> pixels;  // opaque ones, away from its middle
    } cases[] = {
        {"chess", 362, 218, "sprites/chess_rook.png", 100, 100, {{50, 20}, {20, 50}, {80, 50}}},
        {"crest", 248, 356, "puzzles/shield_blue.png", 72, 88, {{36, 10}, {10, 30}, {60, 30}}},
    };
    for (const auto& held : cases) {
        SCOPED_TRACE(held.location);
        const std::string data = work + "/" + held.location;
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags({"box_opened"});
        }
        auto env = Headless(200);
        env["XDG_DATA_HOME"] = data;
        env["PG50_START_LOCATION"] = held.location;
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(110, held.x, held.y) + "140 move 560 520;";
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on "})) << run.output;
        for (const auto& [px, py] : held.pixels) {
            EXPECT_TRUE(hoe_e2e::ShowsPicture(shot, held.picture, px, py, 560 - held.w / 2, 520 - held.h / 2));
        }
    }
}

}  // namespace

namespace {

// The demo's own order: the crest solved (a shield put back by a right click
// on the way), then a scene's tool taken and a right click: the tool goes
// home. The crest emptied the hand with the right click off, and that stayed
// with the empty hand, so the tool rode the pointer through right clicks.
TEST_F(EngineRun, DemoAfterTheCrestARightClickPutsASceneToolBack) {
    const struct {
        const char* tool;
        const char* location;
        std::string way;  // from the study, at frame 330
        int frame;        // the tool taken
        const char* picture;
        int x, y, left, top;  // an opaque pixel of it, at home
    } cases[] = {
        {"crowbar", "workshop", ClickLocationObject("study", 330, "workshop"), 420, "workshop/crowbar.png", 9, 40,
         880, 180},
        {"hook", "cellar", ClickAt(330, 964, 440) + ClickLocationObject("hall", 400, "cellar"), 480, "cellar/hook.png",
         20, 20, 360, 620},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tool);
        const std::string data = work + "/" + c.tool;
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags({"box_opened"});
        }
        auto env = Headless(c.frame + 120);
        env["XDG_DATA_HOME"] = data;
        env["PG50_START_LOCATION"] = "crest";
        env["PG50_TEST_MODE"] = "1";
        const auto rightClick = [](int frame) {
            const std::string at = " 600 650";
            return std::to_string(frame) + " move" + at + ";" + std::to_string(frame + 1) + " down" + at + " right;" +
                   std::to_string(frame + 2) + " up" + at + " right;";
        };
        // Blue taken and put back by the right click; then blue onto b
        // (green into the hand), green onto c (red), red onto a.
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(110, 248, 356) + rightClick(130) +
                            ClicksFrom(160, {{248, 356}, {508, 356}, {768, 356}, {248, 356}}) + c.way + ";" +
                            ClickLocationObject(c.location, c.frame, c.tool) + ";" + rightClick(c.frame + 40) +
                            std::to_string(c.frame + 60) + " move 600 300;";
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output,
                            {"Play screen: click 0 on hook_a", "Play screen: click 1 on", "Play screen: click 0 on hook_a",
                             "Minigame minigame_coat_of_arms complete", "Location study entered",
                             std::string("Location ") + c.location + " entered",
                             std::string("Play screen: click 0 on ") + c.tool, "Play screen: click 1 on"}))
            << run.output;
        EXPECT_TRUE(hoe_e2e::ShowsPicture(shot, c.picture, c.x, c.y, c.left, c.top)) << "home again";
    }
}

}  // namespace
