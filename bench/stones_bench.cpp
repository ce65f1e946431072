// The stones puzzle's first entry on a 15 x 17 board (255 places, two-way
// links to the four neighbours, 200 items): the deal with the shuffle against
// the deal alone, in one program. The ratio is what the shuffle adds.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include <fmt/format.h>

#include "minigames/minigame_stones.h"
#include "pg50/random.h"
#include "pg50/xml.h"
#include "scene/object.h"

namespace {

constexpr int kColumns = 15;
constexpr int kRows = 17;
constexpr int kItems = 200;

// Everything a deal needs, kept between iterations and shared by both benchmarks. The two
// documents differ only in the randomize attribute, and DealBoard gets raw pointers to grid and
// items, which stay owned here.
struct Board {
    std::unique_ptr<cObject> grid = std::make_unique<cObject>();
    std::unique_ptr<cObject> items = std::make_unique<cObject>();
    PG50::TiXmlDocument shuffled;
    PG50::TiXmlDocument dealt;
    cMinigameStones stones;
};

// Places are numbered row by row. Place 16 (row 1, column 1) links to 15, 17, 1 and 31; a corner
// such as place 0 links only to 1 and 15. Each pair is written from both ends, which makes the
// links two-way.
std::string Settings(bool randomize) {
    std::string xml = std::string("<minigame_stones randomize_start_positions='") + (randomize ? "1" : "0") + "'>";
    auto link = [&xml](int from, int to) {
        xml += "<link place_index='" + std::to_string(from) + "' neighbor_index='" + std::to_string(to) + "'/>";
    };
    for (int row = 0; row < kRows; ++row) {
        for (int col = 0; col < kColumns; ++col) {
            const int i = row * kColumns + col;
            // Without the column checks a link would wrap into the next row: place 15, first in
            // row 1, would join place 14, last in row 0.
            if (col > 0) link(i, i - 1);
            if (col + 1 < kColumns) link(i, i + 1);
            if (row > 0) link(i, i - kColumns);
            if (row + 1 < kRows) link(i, i + kColumns);
        }
    }
    return xml + "</minigame_stones>";
}

Board& GetBoard() {
    // Built on the first call and never deleted, so neither benchmark pays for the setup inside
    // its timed loop.
    static Board* board = [] {
        auto* b = new Board;
        for (int i = 0; i < kColumns * kRows; ++i) {
            auto* place = new cObject();
            place->SetName(fmt::format("p{}", i));
            // The same row-by-row numbering as the links: place 16 lands at (40, 40).
            place->SetPosition(PG50::TVec2(float(i % kColumns) * 40.0f, float(i / kColumns) * 40.0f));
            b->grid->AddChild(place);
        }
        for (int i = 0; i < kItems; ++i) {
            auto* item = new cObject();
            item->SetName(fmt::format("s{}", i));
            b->items->AddChild(item);
        }
        PG50::ParseXml(b->shuffled, Settings(true), "stones bench");
        PG50::ParseXml(b->dealt, Settings(false), "stones bench");
        return b;
    }();
    return *board;
}

void Enter(benchmark::State& state, bool shuffle) {
    Board& board = GetBoard();
    const PG50::TiXmlElement* settings = (shuffle ? board.shuffled : board.dealt).RootElement();
    // Both variants start from the same seed. It is set once, outside the loop, so iterations do
    // not replay one identical shuffle.
    PG50::TRandom::Seed(7);
    for (auto _ : state) {
        // The same game object is dealt again each time, so the previous level is cleared first;
        // this cost is in both timings.
        board.stones.ResetLevel();
        board.stones.DealBoard(board.grid.get(), board.items.get(), settings);
        benchmark::DoNotOptimize(board.stones.GetPlaces().data());
    }
}

void BM_StonesFirstEntryShuffled(benchmark::State& state) {
    Enter(state, true);
}
BENCHMARK(BM_StonesFirstEntryShuffled)->Unit(benchmark::kMicrosecond);

void BM_StonesFirstEntryDealtOnly(benchmark::State& state) {
    Enter(state, false);
}
BENCHMARK(BM_StonesFirstEntryDealtOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
