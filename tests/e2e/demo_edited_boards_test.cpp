// The demo's boards continued from edited saves (records changed inside a
// file whose checksum is right): each case writes its records into a demo
// profile's saved game, a new process continues the game in the board, and
// the board is finished by its own moves (the fifteen's slides, the chains'
// drags, the crest's clicks) and judged solved. A board the record cannot
// give is dealt as on a first visit, with one debug line saying why; a
// board it can give is played where the record has it.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "e2e/demo_run.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::DragChain;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// A JSON number the save reads as a float.
std::string Float(float value) {
    return std::to_string(value);
}

// --- The fifteen: eight pieces in "parts" at (280, 140), cells 154 by 156 ---

using Fifteen = std::vector<int>;  // the piece in each cell, -1 for none
const Fifteen kScrambled = {3, 0, 2, 6, 1, 4, 7, 5, -1};

// A cell's place in "parts", as the level lays it out.
std::pair<float, float> CellPlace(int cell) {
    return {154.0f * float(cell % 3), 156.0f * float(cell / 3)};
}

// The fifteen's record members: the board as the engine writes it (the last
// cell's place at (0, 0)), the other places moved by (dx, dy) and the place
// of cell `off` (if any) at (5000, 5000); the saved flag as given.
std::string FifteenBoard(const Fifteen& current, const Fifteen& initial, float dx = 0.0f, float dy = 0.0f,
                         int off = -1, const std::string& flag = "true") {
    std::string members = R"("started":true,"complete":false,"mg_fifteen_saved":)" + flag;
    for (int cell = 0; cell < 9; ++cell) {
        const std::string at = std::to_string(cell / 3) + "_" + std::to_string(cell % 3);
        auto [x, y] = CellPlace(cell);
        if (cell == 8) {
            x = y = 0.0f;
        } else if (cell == off) {
            x = y = 5000.0f;
        } else {
            x += dx;
            y += dy;
        }
        members += ",\"mg_fifteen_m_" + at + "\":" + std::to_string(current[size_t(cell)]) + ",\"mg_fifteen_m_init_" +
                   at + "\":" + std::to_string(initial[size_t(cell)]) + ",\"mg_fifteen_m_posx_" + at + "\":" + Float(x) +
                   ",\"mg_fifteen_m_posy_" + at + "\":" + Float(y);
    }
    return members;
}

// The location's record of the pieces: each where the board has it, the
// piece of cell `off` (if any) at (5000, 5000).
std::string FifteenPieces(const Fifteen& board, int off = -1) {
    std::string pieces;
    for (int cell = 0; cell < 9; ++cell) {
        if (board[size_t(cell)] < 0) continue;
        auto [x, y] = CellPlace(cell);
        if (cell == off) x = y = 5000.0f;
        pieces += std::string(pieces.empty() ? "" : ",") + "\"piece_" + std::to_string(board[size_t(cell)]) +
                  R"(":{"transformation":{".position_x":)" + Float(x) + R"(,".position_y":)" + Float(y) + "}}";
    }
    return "\"parts\":{" + pieces + "}";
}

// The slides that undo the scramble, 40 frames apart.
std::string Unscramble(int& frame) {
    std::string input;
    for (int cell : {7, 6, 3, 0, 1, 4, 5, 8}) {
        input += ClickAt(frame, 280 + 154 * (cell % 3) + 77, 140 + 156 * (cell / 3) + 78);
        frame += 40;
    }
    return input;
}

// --- The chains: areas 1 .. 10 in two rows of five from (212, 240) ---

// The chains' record members: each area's piece ("" for none) and colour.
std::string ChainsBoard(const std::vector<std::string>& pieces, const std::vector<std::string>& colours) {
    std::string members = R"("started":true,"complete":false,"mg_rounds_chain":true,"cells_count":10)";
    for (int i = 0; i < 10; ++i) {
        const std::string cell = "\"cell_" + std::to_string(i);
        const std::string& piece = pieces[size_t(i)];
        members += "," + cell + ".Name\":\"" + std::to_string(i + 1) + "_area\"," + cell +
                   ".Obj\":" + (piece.empty() ? "true" : "\"" + piece + "\"") + "," + cell + ".Color\":\"" +
                   colours[size_t(i)] + "\"";
    }
    return members;
}

std::string SolveChains(int& frame) {
    const std::string red = DragChain(frame, {1, 6, 7, 8});
    return red + DragChain(frame, {10, 5, 4});
}

// --- The crest: hooks a, b, c; dealt blue, green, red ---

std::string CrestBoard(const std::vector<std::pair<int, std::string>>& hung) {
    std::string members = R"("started":true,"complete":false,"PLACES_CNT":3)";
    for (const auto& [hook, shield] : hung) {
        const std::string key = "\"item_0" + std::to_string(hook);
        members += "," + key + ".place\":\"hook_" + char('a' + hook) + "\"," + key + ".item\":\"" + shield + "\"";
    }
    return members;
}

// Blue from a onto b, green onto c, red onto a.
std::string SolveCrest(int& frame) {
    std::string input;
    for (int x : {248, 508, 768, 248}) {
        input += ClickAt(frame, x, 356);
        frame += 20;
    }
    return input;
}

// A picture the board shows with its corner at (left, top), seen at its
// pixel (x, y).
struct stDrawn {
    const char* picture;
    int left, top;
    int x, y;
};

struct stEdited {
    const char* label;
    const char* location;  // where the game goes on; its record's name
    const char* state;     // the puzzle's record's name
    std::string board;     // the puzzle's record's members
    std::string scene;     // the members of the location root's record ("" for no record)
    const char* said;      // the debug line, or null for a board taken as it is
    std::function<std::string(int&)> finish;
    const char* leadsTo = nullptr;  // where the finished board leads
    // What the board shows on entry, before a move (checked by a run of its
    // own, after which the records are written again).
    std::vector<stDrawn> drawn = {};
};

void PrintTo(const stEdited& edited, std::ostream* out) {
    *out << edited.label;
}

const stEdited kEdited[] = {
    // The fifteen: boards no slides make or that would put a piece out of
    // view, and records without a board while the scene's record keeps the
    // pieces where the player left them.
    {"fifteen_unplayable", "fifteen", "minigame_fifteen", FifteenBoard({3, 0, 2, 6, 1, 4, 7, 7, -1}, kScrambled), "",
     "minigame_fifteen: the saved board cannot be played; it is scrambled afresh", Unscramble},
    {"fifteen_last_cell_at_the_start", "fifteen", "minigame_fifteen",
     FifteenBoard(kScrambled, {3, 0, 2, 6, 1, 4, 7, -1, 5}), "",
     "minigame_fifteen: the saved board starts with a piece in the last cell; it is scrambled afresh", Unscramble},
    {"fifteen_a_cell_off_the_grid", "fifteen", "minigame_fifteen", FifteenBoard(kScrambled, kScrambled, 0, 0, 4),
     "", "minigame_fifteen: the saved board puts a cell off the board's grid; it is scrambled afresh", Unscramble},
    {"fifteen_a_cell_and_its_piece_off_the_grid", "fifteen", "minigame_fifteen",
     FifteenBoard(kScrambled, kScrambled, 0, 0, 4), FifteenPieces(kScrambled, 4),
     "minigame_fifteen: the saved board puts a cell off the board's grid; it is scrambled afresh", Unscramble},
    {"fifteen_grid_moved_right", "fifteen", "minigame_fifteen", FifteenBoard(kScrambled, kScrambled, 3000, 0),
     FifteenPieces(kScrambled),
     "minigame_fifteen: the saved board puts a cell off the board's grid; it is scrambled afresh", Unscramble},
    {"fifteen_grid_moved_up_and_left", "fifteen", "minigame_fifteen",
     FifteenBoard(kScrambled, kScrambled, -300, -300), FifteenPieces(kScrambled),
     "minigame_fifteen: the saved board puts a cell off the board's grid; it is scrambled afresh", Unscramble},
    {"fifteen_no_board_of_its_own", "fifteen", "minigame_fifteen",
     FifteenBoard(kScrambled, kScrambled, 0, 0, -1, "false"), FifteenPieces(kScrambled),
     "minigame_fifteen: the saved record holds no board; it is scrambled afresh", Unscramble},
    {"fifteen_a_board_flag_of_another_type", "fifteen", "minigame_fifteen",
     FifteenBoard(kScrambled, kScrambled, 0, 0, -1, "\"yes\""), FifteenPieces(kScrambled),
     "minigame_fifteen: the saved record holds no board; it is scrambled afresh", Unscramble},
    // The chains: boards no drags make start over; another whole board is
    // played where the record has it, in its pieces' colours.
    {"chains_a_piece_in_two_areas", "chains", "minigame_rounds_chain",
     ChainsBoard({"red_0", "red_1", "red_0", "", "", "", "", "", "blue_1", "blue_0"},
                 {"red", "red", "red", "empty", "empty", "empty", "empty", "empty", "blue", "blue"}),
     "", "minigame_rounds_chain: the saved board loses or doubles a chain piece; the board starts over", SolveChains},
    {"chains_what_no_chain_moves_in_an_area", "chains", "minigame_rounds_chain",
     ChainsBoard({"red_0", "red_1", "red_2", "", "", "hand", "", "", "blue_1", "blue_0"},
                 {"red", "red", "red", "empty", "empty", "red", "empty", "empty", "blue", "blue"}),
     "", "minigame_rounds_chain: the saved board puts in an area what no chain moves; the board starts over",
     SolveChains},
    // Red's head pulled down once; the scene draws red where it started.
    {"chains_another_whole_board", "chains", "minigame_rounds_chain",
     ChainsBoard({"red_1", "red_2", "", "", "", "red_0", "", "", "blue_1", "blue_0"},
                 {"red", "red", "empty", "empty", "empty", "red", "empty", "empty", "blue", "blue"}),
     "", nullptr,
     [](int& frame) {
         const std::string red = DragChain(frame, {6, 7, 8});
         return red + DragChain(frame, {10, 5, 4});
     },
     nullptr,
     {{"sprites/chain_red.png", 212, 380, 55, 55},
      {"sprites/chain_red.png", 212, 240, 55, 55},
      {"sprites/chain_red.png", 332, 240, 55, 55},
      {"sprites/chain_area.png", 452, 240, 5, 55}}},
    // Red home already; the first area, empty, saved red.
    {"chains_an_empty_area_saved_red", "chains", "minigame_rounds_chain",
     ChainsBoard({"", "", "", "", "", "red_2", "red_1", "red_0", "blue_1", "blue_0"},
                 {"red", "empty", "empty", "empty", "empty", "red", "red", "red", "blue", "blue"}),
     "", "minigame_rounds_chain: the saved board gives an area another colour than its piece's; the pieces' are taken",
     [](int& frame) { return DragChain(frame, {10, 5, 4}); }, nullptr,
     {{"sprites/chain_red.png", 212, 380, 55, 55},
      {"sprites/chain_red.png", 332, 380, 55, 55},
      {"sprites/chain_red.png", 452, 380, 55, 55}}},
    // The crest: a dealt shield on no hook, shown or hidden.
    {"crest_a_shield_left_out", "crest", "minigame_coat_of_arms",
     CrestBoard({{0, "shield_green"}, {2, "shield_red"}}), "",
     "minigame_coat_of_arms: the saved board leaves shield_blue on no place; it is dealt afresh", SolveCrest,
     "study"},
    {"crest_a_hidden_shield_the_inventory_lacks", "crest", "minigame_coat_of_arms",
     CrestBoard({{1, "shield_green"}, {2, "shield_red"}}), R"("shield_blue":{"visible":false})",
     "minigame_coat_of_arms: the saved board leaves shield_blue on no place nor in the inventory; it is dealt "
     "afresh",
     SolveCrest, "study"},
};

class EditedBoards : public EngineRun, public testing::WithParamInterface<stEdited> {};

TEST_P(EditedBoards, AreFinishedByTheBoardsOwnMovesInANewProcess) {
    const stEdited& edited = GetParam();
    const std::string data = work + "/data";
    const auto write = [&] {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        cProfileStore store;
        store.Load();
        cSaveArchive board;
        ASSERT_TRUE(board.ParseText(edited.state,
                                    "{\"" + std::string(edited.state) + "\":{" + edited.board + "}}"));
        ASSERT_TRUE(store.WriteArchive(edited.state, &board));
        if (!edited.scene.empty()) {
            const std::string location = edited.location;
            cSaveArchive scene;
            ASSERT_TRUE(scene.ParseText(location, "{\"" + location + "\":{\"stored\":true,\"started\":true,\"" +
                                                      location + "\":{" + edited.scene + "}}}"));
            ASSERT_TRUE(store.WriteArchive(location, &scene));
        }
        store.Save();
    };
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags({"box_opened"});
    }
    write();
    auto env = Headless(110);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = edited.location;
    env["PG50_TEST_MODE"] = "1";
    if (!edited.drawn.empty()) {
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + "100 move 1000 300;";
        ASSERT_EQ(RunEngine(HOE_SOURCE_DIR "/demo", {}, env).exitCode, 0);
        for (const stDrawn& drawn : edited.drawn) {
            EXPECT_TRUE(hoe_e2e::ShowsPicture(shot, drawn.picture, drawn.x, drawn.y, drawn.left, drawn.top));
        }
        write();
    }
    int frame = 120;
    const std::string moves = edited.finish(frame);
    env["PG50_FRAME_LIMIT"] = std::to_string(frame + 120);
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + moves;
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);

    // A flag of another type is said by the record's reader too.
    const size_t unusable = run.output.find("\"mg_fifteen_saved\" holds ");
    if (unusable != std::string::npos) {
        const size_t begin = run.output.rfind('\n', unusable) + 1;
        run.output.erase(begin, run.output.find('\n', unusable) + 1 - begin);
    }
    ExpectClean(run);
    const std::string complete = std::string("Minigame ") + edited.state + " complete";
    std::vector<std::string> order = {complete};
    if (edited.said) order.insert(order.begin(), edited.said);
    if (edited.leadsTo) order.push_back(std::string("Location ") + edited.leadsTo + " entered");
    EXPECT_TRUE(InOrder(run.output, {std::string("Location ") + edited.location + " entered"})) << run.output;
    EXPECT_TRUE(InOrder(run.output, order)) << run.output;
    EXPECT_EQ(hoe_test::CountOf(run.output, "the saved "), edited.said ? 1u : 0u) << run.output;
}

INSTANTIATE_TEST_SUITE_P(Demo, EditedBoards, testing::ValuesIn(kEdited),
                         [](const testing::TestParamInfo<stEdited>& info) { return std::string(info.param.label); });

}  // namespace
