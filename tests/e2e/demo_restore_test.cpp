// The demo's puzzles read back: left halfway through the in-game menu's
// Main menu and continued by Play in the same process, each is finished by
// the rest of its clicks; the fifteen's reset gives back a board that plays,
// and a fifteen whose saved board cannot be played is scrambled afresh on
// its grid.
#include <gtest/gtest.h>

#include <cctype>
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
using hoe_e2e::FifteenCell;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

using Places = std::vector<std::pair<int, int>>;

// Clicks from a frame on, `gap` frames apart; the frame after the last gap
// is left in `frame`.
std::string Clicks(int& frame, const Places& places, int gap) {
    std::string input;
    for (const auto& [x, y] : places) {
        input += ClickAt(frame, x, y);
        frame += gap;
    }
    return input;
}

// The middles of the fifteen's cells (0 .. 8, row by row).
Places FifteenCells(const std::vector<int>& cells) {
    Places places;
    for (int cell : cells) places.push_back(FifteenCell(cell));
    return places;
}

// A puzzle's solution cut in two: the first part before the round trip
// through the menus, the rest after it. Each part starts at the frame given
// and leaves the frame after it.
struct stRoundTrip {
    const char* label;
    const char* location;
    const char* state;
    std::string (*before)(int& frame);
    std::string (*after)(int& frame);
};

void PrintTo(const stRoundTrip& trip, std::ostream* out) {
    *out << trip.label;
}

const stRoundTrip kRoundTrips[] = {
    // The scramble's slides taken back.
    {"fifteen", "fifteen", "minigame_fifteen",
     [](int& f) {
         return Clicks(f, FifteenCells({7, 6, 3, 0}), 40);
     },
     [](int& f) {
         return Clicks(f, FifteenCells({1, 4, 5, 8}), 40);
     }},
    // The solver's shifts: the middle row left twice and the first column
    // up, then the second column down, the middle row right and the third
    // column down.
    {"cupboard", "cupboard", "minigame_tiles_shift",
     [](int& f) {
         return Clicks(f, {{280, 380}, {280, 380}, {380, 152}}, 30);
     },
     [](int& f) {
         return Clicks(f, {{508, 616}, {744, 380}, {636, 616}}, 30);
     }},
    // Three turns of the middle circle, three of the left, three of the right.
    {"moons", "moons", "minigame_moons",
     [](int& f) {
         return Clicks(f, {{507, 365}, {507, 365}, {507, 365}}, 30);
     },
     [](int& f) {
         return Clicks(f, {{377, 365}, {377, 365}, {377, 365}, {637, 365}, {637, 365}, {637, 365}}, 30);
     }},
    // The rook, then the knight and the bishop, each picked up and put down.
    {"chess", "chess", "minigame_minichess",
     [](int& f) {
         return Clicks(f, {{662, 218}, {462, 318}}, 30);
     },
     [](int& f) {
         return Clicks(f, {{462, 418}, {562, 418}, {562, 318}, {662, 418}}, 30);
     }},
    {"chains", "chains", "minigame_rounds_chain",
     [](int& f) {
         return DragChain(f, {1, 6, 7, 8});
     },
     [](int& f) {
         return DragChain(f, {10, 5, 4});
     }},
    // Each stone moved one place to the left, the first three before.
    {"court", "court", "minigame_stones",
     [](int& f) {
         return Clicks(f, {{272, 360}, {152, 360}, {392, 360}, {272, 360}, {512, 360}, {392, 360}}, 20);
     },
     [](int& f) {
         return Clicks(f, {{632, 360}, {512, 360}, {752, 360}, {632, 360}, {872, 360}, {752, 360}}, 20);
     }},
    // The first shield taken and swapped for the second, which the save
    // hangs on the free hook; then the third to the first hook and the
    // second to the third.
    {"crest", "crest", "minigame_coat_of_arms",
     [](int& f) {
         return Clicks(f, {{248, 356}, {508, 356}}, 20);
     },
     [](int& f) {
         return Clicks(f, {{768, 356}, {248, 356}, {768, 356}}, 20);
     }},
    {"levers", "lever_box", "minigame_levers",
     [](int& f) {
         return Clicks(f, {{354, 368}}, 15);
     },
     [](int& f) {
         return Clicks(f, {{504, 368}, {654, 368}}, 15);
     }},
};

class PuzzleRoundTrip : public EngineRun, public testing::WithParamInterface<stRoundTrip> {};

// Halfway through, the in-game menu, its Main menu and the menu's Play lead
// back into the puzzle in the same process; the rest of the solution then
// finishes it, and not before its last click.
TEST_P(PuzzleRoundTrip, IsFinishedAfterTheMainMenusPlay) {
    const stRoundTrip& trip = GetParam();
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags({"box_opened"});
    }
    int frame = 100;
    std::string input = ClickAt(24, 500, 400) + trip.before(frame);
    frame += 30;
    input += ClickAt(frame, 828, 32) + ClickAt(frame + 40, 511, 506) + ClickAt(frame + 120, 512, 582);
    frame += 240;
    input += trip.after(frame);
    auto env = Headless(frame + 90);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = trip.location;
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    const std::string complete = std::string("Minigame ") + trip.state + " complete";
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on play_btn",
                                     std::string("Location ") + trip.location + " entered", complete}))
        << run.output;
    // The last click is reported after what it did; a drag's release on no
    // object is reported too.
    const std::string click = "Play screen: click 0 on ";
    int later = 0;
    for (size_t at = run.output.find(click, run.output.find(complete)); at != std::string::npos;
         at = run.output.find(click, at + 1)) {
        if (run.output.compare(at + click.size(), 8, "nothing\n") != 0) ++later;
    }
    EXPECT_LE(later, 1) << "finished before its last click\n" << run.output;
}

INSTANTIATE_TEST_SUITE_P(Demo, PuzzleRoundTrip, testing::ValuesIn(kRoundTrips),
                         [](const testing::TestParamInfo<stRoundTrip>& info) { return std::string(info.param.label); });

// The fifteen's reset, pressed while a slide is still under way: the board
// is the scramble again, with its empty cell free, and the solution from the
// scramble finishes it.
TEST_F(EngineRun, DemoFifteenIsSolvedAfterItsReset) {
    auto env = OnOwnProfile("data", "fifteen", 560);
    int frame = 200;
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(100, 511, 530) + ClickAt(106, 80, 740) +
                        Clicks(frame, FifteenCells({7, 6, 3, 0, 1, 4, 5, 8}), 40);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on piece_5", "Play screen: click 0 on minigame_reset",
                                     "Minigame minigame_fifteen complete"}))
        << run.output;
}

// A saved fifteen whose board cannot be played (its cells' indices lost)
// after a piece was slid: the board is scrambled afresh from the solved
// places the save recorded, not from where the scene's record left the
// pieces, and the solution from the scramble finishes it.
TEST_F(EngineRun, DemoFifteenWithADamagedSaveIsScrambledOnItsGrid) {
    auto env = OnOwnProfile("data", "fifteen", 220);
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(100, 511, 530) + ClickAt(160, 40, 40);
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on piece_5", "Location tower entered"})) << run.output;
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", env["XDG_DATA_HOME"].c_str());
        cProfileStore store;
        store.Load();
        cSaveArchive record;
        record.PutBool("started", true);
        record.PutBool("complete", false);
        record.PutBool("mg_fifteen_saved", true);
        for (int cell = 0; cell < 9; ++cell) {
            const std::string at = std::to_string(cell / 3) + "_" + std::to_string(cell % 3);
            record.PutFloat("mg_fifteen_m_posx_" + at, cell == 8 ? 0.0f : 154.0f * float(cell % 3));
            record.PutFloat("mg_fifteen_m_posy_" + at, cell == 8 ? 0.0f : 156.0f * float(cell / 3));
        }
        ASSERT_TRUE(store.WriteArchive("minigame_fifteen", &record));
        store.Save();
    }
    int frame = 100;
    env["PG50_FRAME_LIMIT"] = "480";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + Clicks(frame, FifteenCells({7, 6, 3, 0, 1, 4, 5, 8}), 40);
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"minigame_fifteen: the saved board cannot be played; it is scrambled afresh",
                                     "Minigame minigame_fifteen complete"}))
        << run.output;
}

}  // namespace
