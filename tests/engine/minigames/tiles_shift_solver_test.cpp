// A breadth-first search over the tiles-shift puzzle's own moves: every
// position is rebuilt in a puzzle from a saved record and the demo's level,
// and each arrow's "ClickOnButton" is played on it. It proves the demo's
// cupboard solvable and gives its shortest clicks, which the end-to-end walk
// of the cupboard plays (tests/e2e).
#include <map>
#include <queue>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "minigames/minigame_tiles_shift.h"
#include "scene/object.h"
#include "script/event.h"
#include "support/test_util.h"

namespace hoe_test {
namespace {

// The cupboard's twelve arrows: each row left and right, each column up and
// down ("direction,row,column").
const char* const kArrows[] = {"3,0,-1", "1,0,-1", "3,1,-1", "1,1,-1", "3,2,-1", "1,2,-1",
                               "0,-1,0", "2,-1,0", "0,-1,1", "2,-1,1", "0,-1,2", "2,-1,2"};

using tCells = std::vector<std::pair<int32_t, int32_t>>;

class CupboardSolver {
public:
    explicit CupboardSolver(const PG50::TiXmlElement* level) : m_level(level) {}

    // The level's start: a fresh puzzle's cells.
    tCells Start() {
        cMinigameTilesShift puzzle;
        puzzle.LoadLevel(m_level);
        return Cells(puzzle);
    }

    // The cells after the arrow's click, and whether that solved the puzzle.
    std::pair<tCells, bool> Click(const tCells& cells, const char* arrow) {
        cMinigameTilesShift puzzle;
        cSaveArchive parent;
        cSaveArchive record;
        record.SetCurrentObject(parent, parent.PutNewObject("r"));
        record.PutBool("started", true);
        record.PutInt("minigame_tiles_shift_tiles_count", int32_t(cells.size()));
        for (size_t i = 0; i < cells.size(); ++i) {
            const std::string key = "minigame_tiles_shift_tile_" + std::to_string(i) + "_pos.";
            record.PutInt(key + "x", cells[i].first);
            record.PutInt(key + "y", cells[i].second);
        }
        puzzle.Load(record);
        puzzle.LoadLevel(m_level);
        cObject button;
        puzzle.CallBoundCallback("ClickOnButton", EventKind::OnMouseClick, &button, arrow);
        return {Cells(puzzle), puzzle.IsComplete()};
    }

    // The shortest clicks from the cells to the solution, trying the arrows
    // in their order; empty when there is none.
    std::vector<std::string> Solve(const tCells& from) {
        std::map<tCells, std::pair<tCells, const char*>> cameFrom{{from, {tCells(), nullptr}}};
        std::queue<tCells> open;
        open.push(from);
        while (!open.empty()) {
            const tCells cells = open.front();
            open.pop();
            for (const char* arrow : kArrows) {
                auto [next, solved] = Click(cells, arrow);
                if (!cameFrom.emplace(next, std::make_pair(cells, arrow)).second) continue;
                if (solved) return Path(cameFrom, next);
                open.push(next);
            }
        }
        return {};
    }

private:
    static tCells Cells(const cMinigameTilesShift& puzzle) {
        tCells cells;
        for (const stTilesShiftTile& tile : puzzle.GetTiles()) cells.emplace_back(tile.col, tile.row);
        return cells;
    }
    static std::vector<std::string> Path(const std::map<tCells, std::pair<tCells, const char*>>& cameFrom,
                                         tCells at) {
        std::vector<std::string> path;
        for (auto step = cameFrom.at(at); step.second; step = cameFrom.at(at)) {
            path.insert(path.begin(), step.second);
            at = step.first;
        }
        return path;
    }

    const PG50::TiXmlElement* m_level;
};

TEST(CupboardSolver, TheDemosCupboardIsSolvedInSixClicksTheWalkPlays) {
    cXmlDocument game(cXmlDocument::FromMemory{}, ReadFile(HOE_SOURCE_DIR "/demo/assets/game.xml"), "game.xml");
    ASSERT_TRUE(game.IsLoaded());
    PG50::TiXmlNode* level = XmlFindNode(game.GetDocument(), "root/minigame_tiles_shift");
    ASSERT_NE(level, nullptr);
    CupboardSolver solver(level->ToElement());

    const tCells start = solver.Start();
    ASSERT_EQ(start, (tCells{{2, 1}, {0, 2}, {1, 0}}));
    // The end-to-end walk: two clicks in one run, the rest after a restart.
    const std::vector<std::string> clicks = {"3,1,-1", "3,1,-1", "0,-1,0", "2,-1,1", "1,1,-1", "2,-1,2"};
    EXPECT_EQ(solver.Solve(start), clicks);

    tCells cells = start;
    bool solved = false;
    for (size_t i = 0; i < clicks.size(); ++i) {
        EXPECT_FALSE(solved) << "solved before click " << i;
        std::tie(cells, solved) = solver.Click(cells, clicks[i].c_str());
        // What the walk's first run saves.
        if (i == 1) {
            EXPECT_EQ(cells, (tCells{{0, 1}, {0, 2}, {1, 0}}));
        }
    }
    EXPECT_TRUE(solved);
    EXPECT_EQ(cells, (tCells{{0, 0}, {1, 1}, {2, 2}}));
}

}  // namespace
}  // namespace hoe_test
