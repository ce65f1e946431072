// The match-three rules on plain numbers: runs, one refill pass, the win
// rules, sweeping, fills, and the move search checked against a whole-board
// scan on many seeded random boards.
#include "hog/match_three_grid.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pg50/random.h"

namespace {

// A board from text rows: `kinds` holds a cell kind digit per cell ('0'..'5');
// `chips` a chip kind digit, or '.' for no chip.
cMatchThreeGrid Board(const std::vector<std::string>& kinds, const std::vector<std::string>& chips,
                      int chipKinds = 4) {
    const int height = int(kinds.size());
    const int width = int(kinds.front().size());
    std::vector<int> cells;
    for (const std::string& row : kinds)
        for (char c : row) cells.push_back(c - '0');
    cMatchThreeGrid grid;
    EXPECT_TRUE(grid.Reset(width, height, cells, chipKinds));
    for (int y = 0; y < height && y < int(chips.size()); ++y)
        for (int x = 0; x < width; ++x)
            grid.SetChip(grid.Index(x, y), chips[size_t(y)][size_t(x)] == '.' ? -1 : chips[size_t(y)][size_t(x)] - '0');
    return grid;
}

std::vector<std::string> Plain(int width, int height) {
    return std::vector<std::string>(size_t(height), std::string(size_t(width), '1'));
}

std::string ChipRows(const cMatchThreeGrid& grid) {
    std::string text;
    for (int y = 0; y < grid.Height(); ++y) {
        for (int x = 0; x < grid.Width(); ++x) {
            const int chip = grid.Chip(grid.Index(x, y));
            text += chip < 0 ? '.' : char('0' + chip);
        }
        text += '/';
    }
    return text;
}

TEST(MatchThreeGrid, ResetRefusesWhatNoBoardCanHold) {
    cMatchThreeGrid grid;
    EXPECT_FALSE(grid.Reset(65, 1, std::vector<int>(65, 1), 3)) << "larger than 64";
    EXPECT_FALSE(grid.Reset(3, 3, std::vector<int>(8, 1), 3)) << "kinds miss the size";
    EXPECT_FALSE(grid.Reset(3, 1, {1, 6, 1}, 3)) << "no such kind";
    EXPECT_FALSE(grid.Reset(3, 1, {1, 1, 1}, 0)) << "no chip kinds";
    EXPECT_EQ(grid.Size(), 0);
    EXPECT_TRUE(grid.Reset(64, 64, std::vector<int>(64 * 64, 1), 3));
}

TEST(MatchThreeGrid, RunsCountEachChipOnceAndItemsOnlyInTheBottomRow) {
    // A column of four and a row of three share the chip at (1, 1); the items
    // (kind 4 and up) never make a run, even three in a line.
    cMatchThreeGrid grid = Board(Plain(5, 5), {"30123",
                                               "00012",
                                               "20322",
                                               "30213",
                                               "54445"});
    std::vector<int> cells;
    grid.FindRuns(true, cells);
    EXPECT_EQ(cells, (std::vector<int>{1, 5, 6, 7, 11, 16})) << "one swap under way: no item collected";
    grid.FindRuns(false, cells);
    EXPECT_EQ(cells, (std::vector<int>{1, 5, 6, 7, 11, 16, 20, 21, 22, 23, 24}));

    // Runs of two, and chips split by a void cell or a hole, make nothing.
    cMatchThreeGrid apart = Board({"11011", "11111"}, {"00.00", "11.11"});
    apart.FindRuns(false, cells);
    EXPECT_TRUE(cells.empty());
    EXPECT_FALSE(apart.HasRun());
}

TEST(MatchThreeGrid, WouldMakeRunLooksTwoCellsEachWay) {
    const cMatchThreeGrid grid = Board(Plain(5, 5), {"00.11",
                                                     "1....",
                                                     ".....",
                                                     "2....",
                                                     "2...."});
    struct Case {
        int x, y, kind;
        bool run;
    } cases[] = {
        {2, 0, 0, true},  {2, 0, 1, true},  {2, 0, 2, false}, {0, 2, 2, true},
        {0, 2, 1, false}, {1, 1, 0, false}, {4, 4, 5, false},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.WouldMakeRun(c.x, c.y, c.kind), c.run) << c.x << "," << c.y;
}

TEST(MatchThreeGrid, RefillFallsSlidesAndPullsInItsOrder) {
    struct Case {
        const char* name;
        std::vector<std::string> kinds;
        std::vector<std::string> chips;
        std::vector<int> moving;
        std::vector<stMatchThreeFall> falls;
    } cases[] = {
        // Row 0 gets a new chip; a lower hole takes the first resting chip
        // above it, passing a moving one, and the cell it left waits for the
        // next pass.
        {"fall past a moving chip", {"1", "1", "1", "1"}, {"0", "1", ".", "."}, {1},
         {{0, 3, 0, -3, 0}, {-1, 0, 0, -1, -1}}},
        {"an empty top row ends the search", {"1", "1", "1"}, {".", ".", "."}, {},
         {{-1, 0, 0, -1, -1}}},
        // Ice blocks the column: the resting chip up-left slides in first.
        {"diagonal from the upper left", {"111", "131", "111"}, {"2..", "131", "0.1"}, {},
         {{3, 7, -1, -1, 1}, {0, 3, 0, -1, 2}, {-1, 0, 0, -1, -1}, {-1, 1, 0, -1, -1}, {-1, 2, 0, -1, -1}}},
        // A moving chip up-left is waited for; nothing else is tried.
        {"a moving diagonal is waited for", {"111", "131", "111"}, {"123", "030", "1.2"}, {3}, {}},
        // Blocked from above and diagonally: from the left when every
        // column to the left has a swap cell in the row or the one above.
        {"side pull from the left", {"333", "111"}, {"000", "2.1"}, {}, {{3, 4, -1, 0, 2}}},
        {"side pull from the right", {"3333", "0111"}, {"0000", ".1.2"}, {}, {{7, 6, 1, 0, 2}}},
        {"column 0 pulls from neither side", {"33", "11"}, {"33", ".1"}, {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PG50::TRandom::Seed(1);
        cMatchThreeGrid grid = Board(c.kinds, c.chips, 4);
        for (int cell : c.moving) grid.SetMoving(cell, true);
        std::vector<stMatchThreeFall> falls;
        EXPECT_EQ(grid.Refill({}, falls), !c.falls.empty());
        ASSERT_EQ(falls.size(), c.falls.size());
        for (size_t i = 0; i < falls.size(); ++i) {
            EXPECT_EQ(falls[i].from, c.falls[i].from) << i;
            EXPECT_EQ(falls[i].to, c.falls[i].to) << i;
            EXPECT_EQ(falls[i].offsetX, c.falls[i].offsetX) << i;
            EXPECT_EQ(falls[i].offsetY, c.falls[i].offsetY) << i;
            if (c.falls[i].kind >= 0) {
                EXPECT_EQ(falls[i].kind, c.falls[i].kind) << i;
            }
            EXPECT_TRUE(grid.IsMoving(falls[i].to));
            EXPECT_EQ(grid.Chip(falls[i].to), falls[i].kind);
        }
    }
}

TEST(MatchThreeGrid, NewChipsComeFromTheAvailableList) {
    PG50::TRandom::Seed(5);
    cMatchThreeGrid grid = Board(Plain(8, 1), {"........"}, 5);
    std::vector<stMatchThreeFall> falls;
    grid.Refill({1, 3}, falls);
    ASSERT_EQ(falls.size(), 8u);
    for (const stMatchThreeFall& fall : falls) EXPECT_TRUE(fall.kind == 1 || fall.kind == 3) << fall.kind;
}

TEST(MatchThreeGrid, WinRules) {
    cMatchThreeGrid grid = Board({"131", "111"}, {"012", "345"}, 3);
    struct Case {
        int type;
        std::vector<int> goals, counters;
        bool won;
    } cases[] = {
        {1, {}, {}, true},
        {1, {0, 5, 3}, {0, 5, 3, 0}, true},
        {1, {0, 5, 3}, {9, 4, 9}, false},
        {1, {2}, {}, false},
        {2, {}, {}, false},
        {3, {}, {}, true},
        {0, {}, {}, false},
        {4, {}, {}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(grid.IsWon(c.type, c.goals, c.counters), c.won) << c.type;

    grid.SetKind(1, kCellPlain);
    EXPECT_TRUE(grid.IsWon(2, {}, {}));
    grid.SetChip(0, 4);
    EXPECT_FALSE(grid.IsWon(3, {}, {})) << "an item above the bottom row";
}

TEST(MatchThreeGrid, SweptLayersCleanDirtInCellOrder) {
    struct Case {
        std::string kinds;
        int layers;
        std::string after;
        int left;
    } cases[] = {
        {"1551", 0, "1551", 0}, {"5541", 3, "1441", 0}, {"5451", 3, "1151", 0},
        {"4", 5, "1", 4},       {"515", 1, "415", 0},
    };
    for (const Case& c : cases) {
        cMatchThreeGrid grid = Board({c.kinds}, {});
        int layers = c.layers;
        std::vector<stMatchThreeSweep> swept;
        grid.SweepLayers(layers, swept);
        std::string after;
        for (int kind : grid.Kinds()) after += char('0' + kind);
        EXPECT_EQ(after, c.after) << c.kinds;
        EXPECT_EQ(layers, c.left) << c.kinds;
    }
}

// --- Fills ---

TEST(MatchThreeGrid, FirstFillHasNoRunUnlessTheTenthDrawStood) {
    for (uint32_t seed = 0; seed < 50; ++seed) {
        PG50::TRandom::Seed(seed);
        cMatchThreeGrid grid = Board({"0111110", "1111111", "1131111", "1114111", "1111511", "1111111", "0111110"},
                                     {}, 6);
        std::vector<stMatchThreePlacement> placed;
        grid.Fill({}, {}, placed);
        EXPECT_EQ(placed.size(), 45u);
        EXPECT_FALSE(grid.HasRun()) << "seed " << seed << "\n" << ChipRows(grid);
    }
    // One chip kind: every draw would make a run, so the tenth stands.
    cMatchThreeGrid single = Board(Plain(3, 1), {}, 1);
    std::vector<stMatchThreePlacement> placed;
    single.Fill({}, {}, placed);
    EXPECT_EQ(ChipRows(single), "000/");
}

TEST(MatchThreeGrid, ItemsGoToFreePlainCellsOfTheUpperHalfOrAreLeftOut) {
    PG50::TRandom::Seed(3);
    cMatchThreeGrid grid = Board({"1311", "1111", "1111", "1111"}, {"2...", "....", "....", "...."}, 3);
    std::vector<stMatchThreePlacement> placed;
    std::string problem;
    grid.Fill({}, {3, 4}, placed, &problem);
    EXPECT_TRUE(problem.empty());
    ASSERT_EQ(placed.size(), 15u);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(placed[size_t(i)].kind, 3 + i);
        EXPECT_LT(placed[size_t(i)].cell, 8) << "upper half";
        EXPECT_EQ(grid.Kind(placed[size_t(i)].cell), kCellPlain);
        EXPECT_NE(placed[size_t(i)].cell, 0) << "the cell held a chip";
    }

    // Height 1 has no upper half; a full upper half has no room.
    for (const auto& [kinds, chips] : {std::pair<std::vector<std::string>, std::vector<std::string>>{{"1111"}, {}},
                                       {{"11", "11"}, {"01", ".."}}}) {
        cMatchThreeGrid full = Board(kinds, chips, 3);
        placed.clear();
        problem.clear();
        full.Fill({}, {3}, placed, &problem);
        EXPECT_FALSE(problem.empty());
        for (const stMatchThreePlacement& p : placed) EXPECT_LT(p.kind, 3) << "no item placed";
    }
}

TEST(MatchThreeGrid, FillsAgainUntilTheBoardOffersAMove) {
    PG50::TRandom::Seed(11);
    cMatchThreeGrid grid = Board(Plain(6, 6), {}, 5);
    std::vector<stMatchThreePlacement> placed;
    EXPECT_EQ(grid.FillWithMove({}, {}, placed), cMatchThreeGrid::eFillResult::kMove);
    stMatchThreeMove move;
    EXPECT_TRUE(grid.FindMove(move));

    // Only edge cells are plain: no fill can offer a move, and one is made.
    cMatchThreeGrid rim = Board({"1111", "1331", "1331", "1111"}, {}, 5);
    EXPECT_FALSE(rim.CanOfferMove());
    EXPECT_EQ(rim.FillWithMove({}, {}, placed), cMatchThreeGrid::eFillResult::kNeverMove);
    EXPECT_EQ(placed.size(), 16u);

    // A row of two cells has room for a swap but never for a run: after
    // the hundredth fill the last one stays.
    cMatchThreeGrid pair = Board({"000", "011", "000"}, {}, 3);
    EXPECT_TRUE(pair.CanOfferMove());
    EXPECT_EQ(pair.FillWithMove({}, {}, placed), cMatchThreeGrid::eFillResult::kNoMoveAfterFills);
    EXPECT_EQ(placed.size(), 2u);
}

// --- The move search ---

// The whole-board test: swap, scan every row and column for a run of chips.
bool ReferenceTest(const cMatchThreeGrid& grid, int x, int y, int direction) {
    if (!grid.Inside(x, y) || grid.Kind(grid.Index(x, y)) != kCellPlain) return false;
    const int tx = x + cMatchThreeGrid::kDirectionX[direction];
    const int ty = y + cMatchThreeGrid::kDirectionY[direction];
    if (!grid.IsSwapTarget(tx, ty)) return false;
    std::vector<int> chips = grid.Chips();
    std::swap(chips[size_t(grid.Index(x, y))], chips[size_t(grid.Index(tx, ty))]);
    auto at = [&](int cx, int cy) { return chips[size_t(grid.Index(cx, cy))]; };
    for (int cy = 0; cy < grid.Height(); ++cy) {
        for (int cx = 0; cx < grid.Width(); ++cx) {
            const int kind = at(cx, cy);
            if (!grid.IsChipKind(kind)) continue;
            if (cx + 2 < grid.Width() && at(cx + 1, cy) == kind && at(cx + 2, cy) == kind) return true;
            if (cy + 2 < grid.Height() && at(cx, cy + 1) == kind && at(cx, cy + 2) == kind) return true;
        }
    }
    return false;
}

TEST(MatchThreeGrid, MovesThePlayerCannotMakeAreNoMoves) {
    struct Case {
        const char* name;
        std::vector<std::string> kinds, chips;
        bool move;
    } cases[] = {
        {"plain into plain", Plain(4, 4), {"0123", "1011", "2301", "3012"}, true},
        // Swapping into the ice cell would make a run, but ice refuses it.
        {"into ice", {"1111", "1131", "1111", "1111"}, {"0032", "3213", "1100", "3103"}, false},
        // Three items in a line are no run, though they lie there already.
        {"items", Plain(4, 4), {"1410", "1441", "3424", "2325"}, false},
        // Only the two top corners' swap would make it: edge cells are never sources.
        {"edge pair", Plain(4, 4), {"0100", "2323", "0101", "2323"}, false},
        // From the plain cell into the dirty one is found; dirt is no source.
        {"plain into dirt", {"1111", "1151", "1111", "1111"}, {"0313", "3201", "0120", "3321"}, true},
        {"dirt into dirt", {"1551", "1551", "1111", "1111"}, {"0101", "2313", "0102", "2323"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const cMatchThreeGrid grid = Board(c.kinds, c.chips, 4);
        stMatchThreeMove move;
        EXPECT_EQ(grid.FindMove(move), c.move);
        EXPECT_EQ(move.IsValid(), c.move);
    }
    // The one move is found as the move from the plain cell.
    stMatchThreeMove move;
    Board({"1111", "1151", "1111", "1111"}, {"0313", "3201", "0120", "3321"}).FindMove(move);
    EXPECT_EQ(move, (stMatchThreeMove{6, 5}));
}

// A random board: mostly plain, some void, ice and dirt; chips of few kinds
// (so runs already lie about) and a few items.
cMatchThreeGrid RandomBoard(int width, int height, int chipKinds) {
    static constexpr int kKinds[] = {0, 1, 1, 1, 1, 1, 2, 3, 4, 5};
    std::vector<int> kinds;
    for (int i = 0; i < width * height; ++i) kinds.push_back(kKinds[PG50::TRandom::Rand32() % 10]);
    cMatchThreeGrid grid;
    EXPECT_TRUE(grid.Reset(width, height, kinds, chipKinds));
    for (int i = 0; i < grid.Size(); ++i) {
        if (grid.Kind(i) == kCellVoid) continue;
        const uint32_t r = PG50::TRandom::Rand32() % 20;
        grid.SetChip(i, r == 0 ? chipKinds + 1 : int(r % uint32_t(chipKinds)));
    }
    return grid;
}

void ExpectSearchAsReference(const cMatchThreeGrid& grid, int samples) {
    stMatchThreeMove first;
    for (int x = 1; x < grid.Width() - 1 && !first.IsValid(); ++x)
        for (int y = 1; y < grid.Height() - 1 && !first.IsValid(); ++y)
            for (int d = 0; d < 4 && !first.IsValid(); ++d)
                if (ReferenceTest(grid, x, y, d))
                    first = {grid.Index(x + cMatchThreeGrid::kDirectionX[d], y + cMatchThreeGrid::kDirectionY[d]),
                             grid.Index(x, y)};
    stMatchThreeMove found;
    EXPECT_EQ(grid.FindMove(found), first.IsValid());
    EXPECT_EQ(found, first);
    for (int i = 0; i < samples; ++i) {
        const int x = int(PG50::TRandom::Rand32() % uint32_t(grid.Width()));
        const int y = int(PG50::TRandom::Rand32() % uint32_t(grid.Height()));
        const int d = int(PG50::TRandom::Rand32() % 4);
        ASSERT_EQ(grid.TestSwap(x, y, d), ReferenceTest(grid, x, y, d)) << x << "," << y << " dir " << d << "\n"
                                                                        << ChipRows(grid);
    }
}

TEST(MatchThreeGrid, FastSearchAnswersAsTheWholeBoardScan) {
    PG50::TRandom::Seed(2024);
    for (int board = 0; board < 400; ++board) {
        const int width = 3 + int(PG50::TRandom::Rand32() % 10);
        const int height = 3 + int(PG50::TRandom::Rand32() % 10);
        const int chipKinds = 3 + int(PG50::TRandom::Rand32() % 3);
        const cMatchThreeGrid grid = RandomBoard(width, height, chipKinds);
        ExpectSearchAsReference(grid, 60);
        if (HasFatalFailure()) return;
        std::vector<stMatchThreeMove> moves;
        grid.CollectMoves(moves);
        size_t expected = 0;
        for (int x = 1; x < width - 1; ++x)
            for (int y = 1; y < height - 1; ++y)
                for (int d = 0; d < 4; ++d)
                    if (ReferenceTest(grid, x, y, d)) {
                        ASSERT_LT(expected, moves.size());
                        EXPECT_EQ(moves[expected].source, grid.Index(x, y));
                        ++expected;
                        break;
                    }
        EXPECT_EQ(moves.size(), expected);
    }
    for (int board = 0; board < 3; ++board) ExpectSearchAsReference(RandomBoard(64, 64, 6), 1500);

    // A full 64 x 64 board of four kinds in 2 x 2 tiles offers no move.
    std::vector<int> kinds(64 * 64, kCellPlain);
    cMatchThreeGrid tiles;
    ASSERT_TRUE(tiles.Reset(64, 64, kinds, 4));
    for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) tiles.SetChip(tiles.Index(x, y), x % 2 + 2 * (y % 2));
    ExpectSearchAsReference(tiles, 1500);
    stMatchThreeMove none;
    EXPECT_FALSE(tiles.FindMove(none));
}

}  // namespace
