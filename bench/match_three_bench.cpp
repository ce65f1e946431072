// The match-three board's rules on the largest board, 64 x 64, against R: one
// scan of the board for runs as a resolve makes it, measured in the same run.
// The move search on a board that offers no move (every one of its 15,376
// tests fails) and one reshuffle (a fill that avoids runs, then the search to
// its first move) report their cost per call in R ("per_R").
#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

#include "hog/match_three_grid.h"
#include "pg50/random.h"

namespace {

constexpr int kSide = cMatchThreeGrid::kMaxSide;

// Four kinds in 2 x 2 tiles: every kind keeps to one parity of row and
// column, so no single swap lines up three.
cMatchThreeGrid NoMoveBoard() {
    cMatchThreeGrid grid;
    grid.Reset(kSide, kSide, std::vector<int>(size_t(kSide * kSide), kCellPlain), 4);
    for (int y = 0; y < kSide; ++y)
        for (int x = 0; x < kSide; ++x) grid.SetChip(grid.Index(x, y), x % 2 + 2 * (y % 2));
    return grid;
}

// Nanoseconds of one run scan of the board.
double RunScanNanoseconds(const cMatchThreeGrid& grid) {
    std::vector<int> cells;
    constexpr int kScans = 2000;
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < kScans; ++i) {
        grid.FindRuns(false, cells);
        benchmark::DoNotOptimize(cells.data());
    }
    const std::chrono::duration<double, std::nano> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / kScans;
}

// Runs the body once per iteration and reports its cost in R.
template <class Body>
void MeasureInR(benchmark::State& state, const cMatchThreeGrid& board, Body body) {
    const double r = RunScanNanoseconds(board);
    double spent = 0.0;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        body();
        spent += std::chrono::duration<double, std::nano>(std::chrono::steady_clock::now() - start).count();
    }
    state.counters["R_ns"] = r;
    state.counters["per_R"] = state.iterations() ? spent / double(state.iterations()) / r : 0.0;
}

void BM_RunScan(benchmark::State& state) {
    const cMatchThreeGrid board = NoMoveBoard();
    std::vector<int> cells;
    for (auto _ : state) {
        board.FindRuns(false, cells);
        benchmark::DoNotOptimize(cells.data());
    }
}
BENCHMARK(BM_RunScan);

void BM_MoveSearchWithoutMove(benchmark::State& state) {
    const cMatchThreeGrid board = NoMoveBoard();
    MeasureInR(state, board, [&] {
        stMatchThreeMove move;
        benchmark::DoNotOptimize(board.FindMove(move));
    });
}
BENCHMARK(BM_MoveSearchWithoutMove)->Unit(benchmark::kMicrosecond);

void BM_Reshuffle(benchmark::State& state) {
    cMatchThreeGrid board = NoMoveBoard();
    board.Reset(kSide, kSide, std::vector<int>(size_t(kSide * kSide), kCellPlain), 5);
    PG50::TRandom::Seed(7);
    std::vector<stMatchThreePlacement> placed;
    MeasureInR(state, NoMoveBoard(), [&] {
        board.ClearChips();
        benchmark::DoNotOptimize(board.FillWithMove({}, {}, placed));
    });
}
BENCHMARK(BM_Reshuffle)->Unit(benchmark::kMicrosecond);

}  // namespace
