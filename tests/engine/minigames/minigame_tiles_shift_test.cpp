// The tiles shift puzzle: line selection and the order of a shift, the
// edge and the tile ahead, solving and skipping, random play that never
// stacks tiles, saving and damaged saves.
#include "minigames/minigame_tiles_shift.h"

#include <cstdint>
#include <random>
#include <string>
#include <vector>
#include <set>

#include "core/save_archive.h"
#include "minigame_fixture.h"
#include "pg50/debug.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// A grid of `cols` x `rows` with step 100 from (10, 20) and the given
// "tile" elements.
std::string Level(int cols, int rows, const std::string& tiles) {
    return "<minigame_tiles_shift skip_time='30'><grid_settings start_point_x='10' start_point_y='20' rows='" +
           std::to_string(rows) + "' cols='" + std::to_string(cols) + "' x_shift='100'/>" + tiles +
           "</minigame_tiles_shift>";
}

std::string Tile(int i, int col, int row, int rightCol, int rightRow) {
    return "<tile name='t" + std::to_string(i) + "' start_col='" + std::to_string(col) + "' start_row='" +
           std::to_string(row) + "' right_col='" + std::to_string(rightCol) + "' right_row='" +
           std::to_string(rightRow) + "'/>";
}

// Each tile object counts its "OnSuccess" and "OnFail"; the root its "OnFail"
// ("window_fails").
std::string TileObjects(int count) {
    std::string objects =
        "<event type='OnFail'><action type='SetVar' expr='window_fails += 1'/></event>"
        "<object name='arrow'/><object name='skip_btn'/>";
    for (int i = 0; i < count; ++i) {
        const std::string n = std::to_string(i);
        objects += "<object name='t" + n + "'><event type='OnSuccess'><action type='SetVar' expr='ok" + n +
                   " += 1'/></event><event type='OnFail'><action type='SetVar' expr='fail" + n +
                   " += 1'/></event></object>";
    }
    return objects;
}

class TilesShift : public MinigameTest {
protected:
    explicit TilesShift(const std::string& level, int tiles) : MinigameTest(level), tileCount(tiles) {}
    void SetUp() override {
        EnterFirst({{"board", "minigame_tiles_shift",
                     CountingRoot("board", "minigame_tiles_shift", TileObjects(tileCount))}});
        puzzle = static_cast<cMinigameTilesShift*>(g_GameStates[GAME_STATE_MINIGAME_TILES_SHIFT]);
        ASSERT_EQ(app->GetCurrentState(), puzzle);
        Start();
    }
    void Start() { puzzle->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr); }
    void Click(const char* argument) {
        puzzle->CallBoundCallback("ClickOnButton", EventKind::OnMouseClick, Board("arrow"), argument);
    }
    cObject* Board(const std::string& name) const {
        return controller->GetCurrentLocationRoot()->FindChild(name, true);
    }
    // "c,r c,r ..." of the tiles' cells.
    std::string Cells() const {
        std::string cells;
        for (const stTilesShiftTile& tile : puzzle->GetTiles())
            cells += (cells.empty() ? "" : " ") + std::to_string(tile.col) + "," + std::to_string(tile.row);
        return cells;
    }

    int tileCount;
    cMinigameTilesShift* puzzle = nullptr;
};

class TilesShiftRow : public TilesShift {
protected:
    // Four columns, three rows; the targets lie far from any test's moves.
    TilesShiftRow()
        : TilesShift(Level(4, 3, Tile(0, 0, 2, 0, 0) + Tile(1, 1, 2, 1, 0) + Tile(2, 2, 2, 2, 0) + Tile(3, 3, 1, 3, 0)),
                     4) {}
};

TEST_F(TilesShiftRow, TheLevelPlacesTilesOnTheirCells) {
    EXPECT_EQ(puzzle->GetCellPosition(2, 1), PG50::TVec2(210.0f, 120.0f));
    EXPECT_EQ(Board("t2")->GetPosition(), PG50::TVec2(210.0f, 220.0f));
    EXPECT_EQ(Cells(), "0,2 1,2 2,2 3,1");
}

TEST_F(TilesShiftRow, ShiftsStopAtTheEdgeAndAtTheTileAhead) {
    const struct {
        const char* argument;
        const char* cells;
        int windowFails;
    } cases[] = {
        // Row 2 right: the tile at 2 leads, then 1, then 0.
        {"1,2,-1", "1,2 2,2 3,2 3,1", 0},
        // Again: the row is full up to the edge, nothing moves.
        {"1,2,-1", "1,2 2,2 3,2 3,1", 1},
        // Left: the tile at 1 first, each into the cell the one ahead left.
        {"3,2,-1", "0,2 1,2 2,2 3,1", 0},
        // Row 2 and column 3 together, up: the column's tile at row 1
        // leads (ascending), the row's tiles follow.
        {"0,2,3", "0,1 1,1 2,1 3,0", 0},
        // Column 3 down twice; the second time only the edge stops it.
        {"2,-1,3", "0,1 1,1 2,1 3,1", 0},
        {"2,-1,3", "0,1 1,1 2,1 3,2", 0},
        {"2,-1,3", "0,1 1,1 2,1 3,2", 1},
    };
    for (const auto& c : cases) {
        Click(c.argument);
        EXPECT_EQ(Cells(), c.cells) << c.argument;
        EXPECT_EQ(Var("window_fails"), c.windowFails) << c.argument;
        controller->SetVar("window_fails", 0, 0);
    }
    // Moved tiles animate to their new cells.
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("t3")->GetPosition(), PG50::TVec2(310.0f, 220.0f));
}

TEST_F(TilesShiftRow, AnyDirectionOutsideTheFourReplaysTheLineInPlace) {
    Click("7,2,-1");
    EXPECT_EQ(Cells(), "0,2 1,2 2,2 3,1");
    EXPECT_EQ(Var("fail0") + Var("fail1") + Var("fail2"), 3) << "each selected tile is told where it stands";
    EXPECT_EQ(Var("window_fails"), 0) << "it counts as a move";
}

TEST_F(TilesShiftRow, BadArgumentsAndAStoppedPuzzleDoNothing) {
    for (const char* argument : {"1,2", "", "x"}) Click(argument);
    puzzle->CallBoundCallback("ClickOnButton", EventKind::OnMouseClick, nullptr, "1,2,-1");
    EXPECT_EQ(Cells(), "0,2 1,2 2,2 3,1");
    EXPECT_EQ(Var("window_fails"), 0);
    puzzle->Reset();
    puzzle->OnEnter();
    Click("1,2,-1");
    EXPECT_EQ(Cells(), "0,2 1,2 2,2 3,1") << "not started";
}

TEST_F(TilesShiftRow, ASaveComesBackAfterResetLoadAndEntry) {
    Click("1,2,-1");
    cSaveArchive parent;
    cSaveArchive record;
    record.SetCurrentObject(parent, parent.PutNewObject("r"));
    puzzle->Save(record);
    puzzle->Reset();
    puzzle->Load(record);
    puzzle->OnEnter();
    EXPECT_TRUE(puzzle->IsStarted());
    EXPECT_EQ(Cells(), "1,2 2,2 3,2 3,1");
    EXPECT_EQ(puzzle->GetTiles()[0].object, Board("t0"));
    EXPECT_EQ(puzzle->GetTiles()[0].rightRow, 0);
}

TEST_F(TilesShiftRow, DamagedSavesLoadTheStart) {
    // count: -1 writes none; layout: one "c,r" per tile, "s" a string.
    const struct {
        const char* what;
        int count;
        std::vector<const char*> layout;
    } cases[] = {
        {"count missing", -1, {"1,2", "2,2", "3,2", "3,1"}},
        {"count too small", 3, {"1,2", "2,2", "3,2"}},
        {"count huge", 2000000000, {"1,2", "2,2", "3,2", "3,1"}},
        {"off the grid", 4, {"1,2", "2,2", "4,2", "3,1"}},
        {"negative", 4, {"1,2", "2,2", "3,-1", "3,1"}},
        {"two on a cell", 4, {"1,2", "2,2", "3,2", "3,2"}},
        {"a string", 4, {"1,2", "2,s", "3,2", "3,1"}},
    };
    for (const auto& c : cases) {
        cSaveArchive parent;
        cSaveArchive record;
        record.SetCurrentObject(parent, parent.PutNewObject("r"));
        record.PutBool("started", true);
        if (c.count >= 0) record.PutInt("minigame_tiles_shift_tiles_count", c.count);
        for (size_t i = 0; i < c.layout.size(); ++i) {
            const std::vector<int32_t> cell = ParseNumberList(c.layout[i], ',');
            const std::string key = "minigame_tiles_shift_tile_" + std::to_string(i) + "_pos.";
            record.PutInt(key + "x", cell[0]);
            if (std::string(c.layout[i]).find('s') != std::string::npos) {
                record.PutString(key + "y", "2");
            } else {
                record.PutInt(key + "y", cell[1]);
            }
        }
        puzzle->Reset();
        puzzle->Load(record);
        puzzle->OnEnter();
        EXPECT_EQ(Cells(), "0,2 1,2 2,2 3,1") << c.what;
        EXPECT_TRUE(puzzle->IsStarted());
    }
}

TEST_F(TilesShiftRow, RandomLineClicksNeverStackTiles) {
    std::mt19937 random(4711);
    for (int step = 0; step < 400; ++step) {
        const bool row = random() % 2 == 0;
        const int direction = row ? (random() % 2 ? 1 : 3) : (random() % 2 ? 0 : 2);
        const int line = int(random() % (row ? 3 : 4));
        const std::string argument = std::to_string(direction) + "," + (row ? std::to_string(line) : "-1") + "," +
                                     (row ? "-1" : std::to_string(line));
        Click(argument.c_str());
        std::set<std::pair<int, int>> cells;
        for (const stTilesShiftTile& tile : puzzle->GetTiles()) {
            ASSERT_TRUE(tile.col >= 0 && tile.col < 4 && tile.row >= 0 && tile.row < 3) << argument;
            ASSERT_TRUE(cells.emplace(tile.col, tile.row).second) << "two tiles on a cell after " << argument;
        }
        if (puzzle->IsComplete()) break;
    }
}

// A level that starts two tiles as far off the 3 x 3 grid as an int goes.
class TilesShiftOffGrid : public TilesShift {
protected:
    TilesShiftOffGrid()
        : TilesShift(Level(3, 3, Tile(0, INT32_MAX, 0, 0, 0) + Tile(1, 0, INT32_MIN, 1, 0) + Tile(2, 1, 1, 2, 0)),
                     3) {}
    void SetUp() override {
        PG50::pfDebugCaptureBegin();
        TilesShift::SetUp();
        debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
    }
    std::string debug;
};

TEST_F(TilesShiftOffGrid, TilesThatStartOffTheGridAreSaidAndNeverMove) {
    EXPECT_EQ(CountOf(debug, "off the 3x3 grid"), 2u) << debug;
    // Row 0 right and left, column 0 up and down: each line holds one of them.
    for (const char* argument : {"1,0,-1", "3,0,-1", "0,-1,0", "2,-1,0"}) {
        Click(argument);
        EXPECT_EQ(Cells(), "2147483647,0 0,-2147483648 1,1") << argument;
    }
}

class TilesShiftSolve : public TilesShift {
protected:
    // Two tiles, one move from the answer.
    TilesShiftSolve() : TilesShift(Level(3, 3, Tile(0, 0, 0, 1, 0) + Tile(1, 2, 2, 2, 1)), 2) {}
};

TEST_F(TilesShiftSolve, TheLastMoveCompletesAndTheSkipShowsTheAnswer) {
    Click("1,0,-1");
    EXPECT_FALSE(puzzle->IsComplete());
    EXPECT_EQ(Var("ok0"), 1);
    Click("0,-1,2");
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("completes"), 1);
    EXPECT_TRUE(controller->GetFlag("minigame_tiles_shift_complete"));

    // A skip from the start: the tiles show their targets, the records keep
    // their cells, and nothing of the tiles is saved afterwards.
    puzzle->Reset();
    puzzle->OnEnter();
    Start();
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::OnMouseClick, Board("skip_btn"), nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("skipped"), 1);
    EXPECT_EQ(Cells(), "0,0 2,2");
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("t0")->GetPosition(), puzzle->GetCellPosition(1, 0));
    EXPECT_EQ(Board("t1")->GetPosition(), puzzle->GetCellPosition(2, 1));
    cSaveArchive parent;
    cSaveArchive record;
    record.SetCurrentObject(parent, parent.PutNewObject("r"));
    puzzle->Save(record);
    int32_t count = 0;
    EXPECT_FALSE(record.GetInt("minigame_tiles_shift_tiles_count", count));
}

TEST_F(TilesShiftSolve, CompletedWithoutTheSkipTheTilesShowTheAnswerToo) {
    // Automatic play (and a script) completes with no skip button.
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::OnComplete, nullptr, nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("t0")->GetPosition(), puzzle->GetCellPosition(1, 0));
    EXPECT_EQ(Board("t1")->GetPosition(), puzzle->GetCellPosition(2, 1));
}

}  // namespace
}  // namespace hoe_test
