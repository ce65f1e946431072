// The demo's interface buttons with something on the pointer, and the aids'
// corner as a player meets it: the tasks board opened with each kind of
// thing in hand (an item, an ability, a scene's tool, a crest's shield), its
// first look with the hall's goals on it, and an empty board that says so;
// a chess piece in hand taken through every interface button of a puzzle;
// the abilities tray opened and closed by its button or by a click anywhere
// else (which does nothing more: the menu and the hint come with the next
// click, drawn), and an empty one answered with a word instead; the lantern
// given back to a continued game but not to the next player; the board of a
// finished game and of a gallery replay; the goals clear of the awards'
// messages and the books' page numbers clear of the spine; the goal's OK
// with an item in hand.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "e2e/demo_run.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::ClickLocationObject;
using hoe_e2e::CountPixels;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::PixelAt;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

constexpr int kTasksX = 36, kTasksY = 684;
constexpr int kBoardCloseX = 728, kBoardCloseY = 202;
constexpr int kAbilitiesX = 84, kAbilitiesY = 636;

// How many pixels of the shot's rectangle (x0, y0)..(x1, y1) are the board's
// dark brown ink.
int InkPixels(const std::string& shot, int x0, int y0, int x1, int y1) {
    return CountPixels(shot, x0, y0, x1, y1, [](int r, int g, int b) { return r + g + b < 250; });
}

// A test start in the location on a demo profile of its own, whose saved
// game holds the flags.
class AidsRun : public EngineRun {
protected:
    std::map<std::string, std::string> Start(const std::string& folder, const std::string& location, int frames,
                                             const std::vector<std::string>& flags) const {
        const std::string data = work + "/" + folder;
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags(flags);
        }
        auto env = Headless(frames);
        env["XDG_DATA_HOME"] = data;
        env["PG50_START_LOCATION"] = location;
        env["PG50_TEST_MODE"] = "1";
        return env;
    }
};

struct stCarried {
    const char* label;
    const char* location;
    std::vector<std::string> flags;
    // From frame 90 on, done by frame 130.
    std::string take;
    // The thing back in its place.
    std::function<void(const std::string& shot)> home;
};

void PrintTo(const stCarried& carried, std::ostream* out) {
    *out << carried.label;
}

const stCarried kCarried[] = {
    {"item",
     "hall",
     {},
     ClickAt(90, 880, 650) + ClickAt(110, 204, 728),
     [](const std::string& shot) {
         // The key's gold in the middle of its slot.
         const uint32_t key = PixelAt(shot, 210, 728);
         EXPECT_NEAR(int((key >> 16) & 0xFF), 220, 6) << std::hex << key;
         EXPECT_NEAR(int((key >> 8) & 0xFF), 180, 6) << std::hex << key;
     }},
    {"ability",
     "garden",
     {"box_opened", "lantern_taken"},
     ClickAt(90, kAbilitiesX, kAbilitiesY) + ClickAt(110, 144, 640),
     [](const std::string& shot) {
         EXPECT_FALSE(ShowsPicture(shot, "sprites/lantern.png", 24, 26, 600 - 24, 300 - 26)) << "on the pointer";
     }},
    {"scene_tool",
     "cellar",
     {"box_opened"},
     ClickLocationObject("cellar", 90, "hook"),
     [](const std::string& shot) { EXPECT_TRUE(ShowsPicture(shot, "cellar/hook.png", 20, 20, 360, 620)); }},
    {"scene_tool_crowbar",
     "workshop",
     {"box_opened"},
     ClickLocationObject("workshop", 90, "crowbar"),
     [](const std::string& shot) { EXPECT_TRUE(ShowsPicture(shot, "workshop/crowbar.png", 9, 40, 880, 180)); }},
    {"shield",
     "crest",
     {"box_opened"},
     ClickAt(90, 248, 356),
     [](const std::string& shot) { EXPECT_TRUE(ShowsPicture(shot, "puzzles/shield_blue.png", 36, 30, 212, 312)); }},
};

class TasksWithSomethingInHand : public AidsRun, public testing::WithParamInterface<stCarried> {};

// The board opens over whatever was held, which goes back to its place; it
// stayed shut before (the crowbar went home, a piece stayed in hand).
TEST_P(TasksWithSomethingInHand, OpenTheBoardAndPutItBack) {
    const stCarried& carried = GetParam();
    auto env = Start(carried.label, carried.location, 220, carried.flags);
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + carried.take + ClickAt(140, kTasksX, kTasksY) +
                        ClickAt(180, kBoardCloseX, kBoardCloseY) + "200 move 600 300;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"click 0 on tasks_btn", "click 0 on board_close"})) << run.output;
    carried.home(shot);
}

INSTANTIATE_TEST_SUITE_P(Demo, TasksWithSomethingInHand, testing::ValuesIn(kCarried),
                         [](const testing::TestParamInfo<stCarried>& info) { return std::string(info.param.label); });

// A rook taken from its corner square before each interface button of the
// chess table, and after the button has done its work (and what it opened is
// closed), a click on the empty square beside: a rook still in hand would
// be put down there. Each button let go of it, and the rook is home.
TEST_F(AidsRun, DemoEveryInterfaceButtonPutsTheChessPieceBack) {
    struct stButton {
        const char* name;
        int x, y;
        std::string done;    // a line its work leaves, after its own click ("": none)
        int closeX, closeY;  // what closes what it opened (0: nothing)
    };
    const std::vector<stButton> buttons = {
        {"tasks_btn", kTasksX, kTasksY, "click 0 on board_close", kBoardCloseX, kBoardCloseY},
        {"abilities_btn", kAbilitiesX, kAbilitiesY, "", 0, 0},
        {"guide_btn", 36, 636, "click 0 on guide_close", 772, 170},
        {"book_btn", 984, 636, "click 0 on book_close", 772, 170},
        {"achievements_btn", 884, 32, "Game state achievements entered", 810, 160},
        {"collections_btn", 940, 32, "Game state collections entered", 810, 160},
        {"shop_btn", 996, 32, "Game state shop entered", 810, 160},
        {"menu_button", 828, 32, "click 0 on resume_btn", 512, 366},
        {"help", 28, 740, "", 0, 0},
    };
    std::string input = ClickAt(24, 500, 400);
    std::vector<std::string> expected;
    int frame = 90;
    for (const stButton& button : buttons) {
        input += ClickAt(frame, 362, 218) + ClickAt(frame + 20, button.x, button.y);
        if (button.closeX) input += ClickAt(frame + 50, button.closeX, button.closeY);
        input += ClickAt(frame + 90, 462, 218);
        frame += 120;
        expected.insert(expected.end(), {"click 0 on p0", "click 0 on " + std::string(button.name)});
        if (!button.done.empty()) expected.push_back(button.done);
        expected.push_back("click 0 on p1");
    }
    input += std::to_string(frame) + " move 700 450;";
    auto env = Start("chess", "chess", frame + 20, {"box_opened"});
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, expected)) << run.output;
    EXPECT_TRUE(ShowsPicture(shot, "sprites/chess_rook.png", 50, 30, 312, 168)) << "the rook on its square";
    EXPECT_FALSE(ShowsPicture(shot, "sprites/chess_rook.png", 50, 30, 412, 168)) << "a rook put down beside";
}

// The lantern is given again by the saved flags wherever the game goes on:
// Play into the hall opens the tray with it (before, only the study and the
// garden gave it back). A new player made in the same process then starts
// without it: through the tutorial's key and door into the garden, the
// button says there is nothing yet (before, the first player's lantern was
// there).
TEST_F(AidsRun, DemoTheLanternComesBackWithTheGameButNotToTheNextPlayer) {
    auto env = Start("lantern", "hall", 840, {"lantern_taken"});
    env.erase("PG50_START_LOCATION");
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", env["XDG_DATA_HOME"].c_str());
        cProfileStore store;
        store.Load();
        cSaveArchive controller;
        controller.PutString("current_location", "hall");
        ASSERT_TRUE(store.WriteArchive("game_controller", &controller));
        store.Save();
    }
    const std::string bea = ClickAt(400, 94, 100) + ClickAt(430, 412, 488) + "450 text Bea;" + ClickAt(460, 412, 452) +
                            ClickAt(500, 512, 582) + ClickAt(570, 880, 650) + ClickAt(620, 204, 728) +
                            ClickAt(640, 700, 420);
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(100, 512, 582) + ClickAt(200, kAbilitiesX, kAbilitiesY) +
                        ClickAt(230, 144, 640) + ClickAt(260, 828, 32) + ClickAt(290, 512, 506) + bea +
                        ClickAt(760, kAbilitiesX, kAbilitiesY) + ClickAt(790, 144, 640) + "820 move 600 300;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location hall entered", "click 0 on abilities_btn", "click 0 on inv_lantern",
                                     "click 0 on ingame_main_menu_btn", "Main menu: click 0 on ok",
                                     "Location garden entered", "click 0 on abilities_btn"}))
        << run.output;
    EXPECT_EQ(run.output.find("click 0 on inv_lantern", run.output.rfind("Location garden entered")), std::string::npos)
        << run.output;
    EXPECT_GT(hoe_e2e::MessageStripShare(shot), 0.8) << "no abilities yet";
    EXPECT_FALSE(ShowsPicture(shot, "sprites/abilities_strip.png", 3, 3, 112, 612)) << "the tray";
}

// The lantern's name stands half over it, as the interface places an item's
// name. The pointer rests on the lantern's upper part, under the name: the
// name stays shown, whole, in either of two frames in a row, and a click
// there takes the lantern onto the pointer. Before, the name took the
// pointer from the lantern and so hid itself, every other frame, and no
// click there reached the lantern.
TEST_F(AidsRun, DemoTheLanternsNameOverItTakesNeitherThePointerNorTheClick) {
    // The name's translucent fill (30, 32, 52) over the dark tray, which
    // shows through it by a few steps.
    const auto back = [](int r, int g, int b) {
        return std::abs(r - 0x1E) <= 3 && std::abs(g - 0x20) <= 3 && std::abs(b - 0x34) <= 3;
    };
    for (const int frames : {170, 171}) {
        SCOPED_TRACE(frames);
        auto env = Start("rest_" + std::to_string(frames), "garden", frames, {"box_opened", "lantern_taken"});
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(90, kAbilitiesX, kAbilitiesY) + "120 move 144 620;";
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        // The name's dark back below its letters, across its width.
        EXPECT_EQ(CountPixels(shot, 112, 626, 174, 631, back), 62 * 5);
    }

    auto env = Start("click", "garden", 200, {"box_opened", "lantern_taken"});
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(90, kAbilitiesX, kAbilitiesY) + "120 move 144 620;" +
                        ClickAt(160, 144, 620) + "180 move 600 300;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"click 0 on abilities_btn", "click 0 on inv_lantern"})) << run.output;
    EXPECT_TRUE(ShowsPicture(shot, "sprites/lantern.png", 24, 26, 600 - 24, 300 - 26)) << "on the pointer";
}

struct stAidsCase {
    const char* label;
    const char* location;
    std::vector<std::string> flags;
    int frames;
    std::string input;
    std::vector<std::string> lines;
    std::function<void(const std::string& shot)> check;
};

void PrintTo(const stAidsCase& aids, std::ostream* out) {
    *out << aids.label;
}

std::string ClickGoldCoin(int frame) {
    return ClickLocationObject("garden", frame, "gold_coin");
}

const stAidsCase kAidsCases[] = {
    // Opened and closed by its button: the gold coin under the tray takes
    // its click again.
    {"abilities_toggle",
     "garden",
     {"box_opened", "lantern_taken"},
     190,
     ClickAt(90, kAbilitiesX, kAbilitiesY) + ClickAt(120, kAbilitiesX, kAbilitiesY) + ClickGoldCoin(160),
     {"click 0 on abilities_btn", "click 0 on abilities_btn", "click 0 on gold_coin"},
     nullptr},
    // While it is open a click elsewhere only closes it: the map piece is
    // taken with the next click. Under the open tray the game draws no
    // hint, item or flight, so nothing may start there.
    {"abilities_click_away",
     "garden",
     {"box_opened", "lantern_taken"},
     200,
     ClickAt(90, kAbilitiesX, kAbilitiesY) + ClickLocationObject("garden", 120, "map_piece_2") +
         ClickLocationObject("garden", 160, "map_piece_2"),
     {"click 0 on abilities_btn", "click 0 on abilities_away", "click 0 on map_piece_2"},
     nullptr},
    // The menu's button with the tray open: the tray closes, and the next
    // click opens the menu, drawn. The menu came at once, unseen, holding
    // the game still and taking the clicks.
    {"abilities_then_menu",
     "study",
     {"lantern_taken"},
     200,
     ClickAt(90, kAbilitiesX, kAbilitiesY) + ClickAt(130, 828, 32) + ClickAt(160, 828, 32) + "180 move 600 300;",
     {"click 0 on abilities_btn", "click 0 on abilities_away", "click 0 on menu_button"},
     [](const std::string& shot) {
         EXPECT_LT(hoe_e2e::ChannelDifference(PixelAt(shot, 512, 400), 0xECDEB6), 12) << "the menu's parchment";
         EXPECT_FALSE(ShowsPicture(shot, "sprites/abilities_strip.png", 3, 3, 112, 612)) << "the tray";
     }},
    // The hint with the tray open, in the hall (the lantern comes with the
    // study): the first press closes the tray and keeps the charge, the
    // second rings the key. The charge was spent with no ring.
    {"abilities_then_hint",
     "study",
     {"lantern_taken"},
     330,
     ClickAt(90, 988, 464) + ClickAt(200, kAbilitiesX, kAbilitiesY) + ClickAt(230, 984, 728) +
         ClickAt(250, 984, 728) + "270 move 600 300;",
     {"Location hall entered", "click 0 on abilities_btn", "click 0 on abilities_away", "click 0 on hint"},
     [](const std::string& shot) { EXPECT_TRUE(hoe_e2e::Ringed(shot, 880, 700)); }},
    // Nothing given yet: no empty tray, a word instead.
    {"abilities_empty",
     "hall",
     {},
     130,
     ClickAt(90, kAbilitiesX, kAbilitiesY) + "110 move 600 300;",
     {"click 0 on abilities_btn"},
     [](const std::string& shot) {
         EXPECT_GT(hoe_e2e::MessageStripShare(shot), 0.8);
         EXPECT_FALSE(ShowsPicture(shot, "sprites/abilities_strip.png", 3, 3, 112, 612)) << "the tray";
     }},
    // The first look: the hall's two goals on the board at once.
    {"tasks_first_look",
     "hall",
     {},
     130,
     ClickAt(90, kTasksX, kTasksY) + "110 move 600 120;",
     {"click 0 on tasks_btn"},
     [](const std::string& shot) {
         EXPECT_GT(InkPixels(shot, 372, 216, 732, 264), 100) << "the first row";
         EXPECT_GT(InkPixels(shot, 372, 306, 732, 354), 100) << "the second row";
     }},
    // The door opened before the first look: no goal to give, and the board
    // says that no task is on it.
    {"tasks_empty",
     "hall",
     {"door_opened"},
     130,
     ClickAt(90, kTasksX, kTasksY) + "110 move 600 120;",
     {"click 0 on tasks_btn"},
     [](const std::string& shot) {
         EXPECT_GT(InkPixels(shot, 420, 216, 604, 264), 100) << "the line";
         EXPECT_EQ(InkPixels(shot, 300, 216, 410, 264), 0) << "that line alone";
         EXPECT_EQ(InkPixels(shot, 372, 306, 732, 354), 0) << "no row";
     }},
    // A finished game's first look: the board says everything is done, not
    // that no task is on it.
    {"tasks_game_complete",
     "hall",
     {"door_opened", "demo_complete"},
     130,
     ClickAt(90, kTasksX, kTasksY) + "110 move 600 120;",
     {"click 0 on tasks_btn"},
     [](const std::string& shot) {
         EXPECT_GT(InkPixels(shot, 300, 216, 410, 264), 100) << "the longer line";
         EXPECT_EQ(InkPixels(shot, 372, 306, 732, 354), 0) << "no row";
     }},
    // The cellar's replay from the scene gallery plays on flags of its own:
    // the button says a replay has no tasks, and no board opens with the
    // main game's first goals.
    {"tasks_in_a_replay",
     "hocollector",
     {"complete_cellar"},
     260,
     ClickAt(90, 312, 322) + ClickAt(120, 512, 512) + ClickAt(220, kTasksX, kTasksY) + "240 move 600 300;",
     {"Location cellar entered", "click 0 on tasks_btn"},
     [](const std::string& shot) {
         EXPECT_GT(hoe_e2e::MessageStripShare(shot), 0.8);
         EXPECT_FALSE(ShowsPicture(shot, "sprites/board.png", 100, 100, 272, 180)) << "the board";
     }},
    // The study's goals on its first entry stand below the messages of an
    // award, a map piece and money (the last ends at y 328), each line on
    // its band; they lay under the explorer's award before.
    {"goals_clear_of_the_awards",
     "study",
     {"goals_on"},
     120,
     "100 move 600 560;",
     {"Location study entered"},
     [](const std::string& shot) {
         EXPECT_TRUE(ShowsPicture(shot, "sprites/goal_strip.png", 1, 12, 700, 336)) << "the newest";
         EXPECT_TRUE(ShowsPicture(shot, "sprites/goal_strip.png", 1, 12, 700, 362)) << "the next";
         const auto white = [](int r, int g, int b) { return r > 225 && g > 225 && b > 225; };
         EXPECT_EQ(CountPixels(shot, 700, 60, 915, 140, white), 0) << "no goal's white letters up there";
     }},
    // The books' page numbers stand on the right-hand page, clear of the
    // spine (x 508 to 516); they were drawn across it.
    {"guide_page_number",
     "hall",
     {},
     150,
     ClickAt(90, 36, 636) + ClickAt(120, 752, 512) + "140 move 600 120;",
     {"click 0 on guide_btn", "click 0 on guide_next"},
     [](const std::string& shot) {
         EXPECT_EQ(InkPixels(shot, 470, 500, 506, 524) + InkPixels(shot, 518, 500, 560, 524), 0) << "by the spine";
         EXPECT_GT(InkPixels(shot, 600, 500, 700, 524), 20) << "the number";
     }},
    {"journal_page_number",
     "hall",
     {},
     130,
     ClickAt(90, 984, 636) + "110 move 600 120;",
     {"click 0 on book_btn"},
     [](const std::string& shot) {
         EXPECT_EQ(InkPixels(shot, 470, 500, 506, 524) + InkPixels(shot, 518, 500, 560, 524), 0) << "by the spine";
         EXPECT_GT(InkPixels(shot, 600, 500, 700, 524), 20) << "the number";
     }},
    // The books' page arrows stand out on the paper, and a creature not found
    // yet says so under its shadow.
    {"book_arrows_and_a_creature_not_found",
     "hall",
     {},
     170,
     ClickAt(90, 984, 636) + ClickAt(130, 567, 135) + "150 move 600 120;",
     {"click 0 on book_btn", "click 0 on creatures_tab"},
     [](const std::string& shot) {
         EXPECT_GT(InkPixels(shot, 736, 500, 768, 524), 50) << "the next page's arrow";
         EXPECT_GT(InkPixels(shot, 272, 344, 472, 374), 30) << "not found yet";
     }},
    // The key's goal reached, and the key taken from the bar before the
    // popup's OK: the OK closes the popup, and the key goes back.
    {"goal_ok_with_the_key",
     "hall",
     {},
     260,
     ClickAt(90, kTasksX, kTasksY) + ClickAt(130, kBoardCloseX, kBoardCloseY) + ClickAt(170, 880, 650) +
         ClickAt(200, 204, 728) + ClickAt(220, 512, 426) + "240 move 600 200;",
     {"click 0 on key", "click 0 on inv_slot_0", "click 0 on ok_btn"},
     [](const std::string& shot) {
         // The hall's wall where the popup's pale green paper was.
         const uint32_t wall = PixelAt(shot, 362, 314);
         EXPECT_GT(int((wall >> 16) & 0xFF), int((wall >> 8) & 0xFF) + 20) << std::hex << wall;
     }},
};

class AidsCorner : public AidsRun, public testing::WithParamInterface<stAidsCase> {};

TEST_P(AidsCorner, AnswersAsAPlayerExpects) {
    const stAidsCase& aids = GetParam();
    auto env = Start(aids.label, aids.location, aids.frames, aids.flags);
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + aids.input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, aids.lines)) << run.output;
    if (aids.check) aids.check(shot);
}

INSTANTIATE_TEST_SUITE_P(Demo, AidsCorner, testing::ValuesIn(kAidsCases),
                         [](const testing::TestParamInfo<stAidsCase>& info) { return std::string(info.param.label); });

}  // namespace
