// cMatchThreeGrid: the rules of a match-three board on plain numbers. It
// knows each cell's kind (void, plain, ice, dirt), which chip kind lies in it
// and whether that chip is moving, and answers what the board does next: the
// runs a resolve takes, one refill pass, the win rules, the search for a move
// that would make a run, and the fills of a fresh board. The screen mirrors
// its scene objects into it and carries its answers back to them, so every
// rule here is tested and measured without a scene.
//
// Cells are numbered y * width + x (x to the right, y downwards, row 0 at the
// top). Chip kinds below the number of chip kinds are chips; the kinds from
// there on are items, which never make a run. Every random draw is
// PG50::TRandom::Rand32, in the order the screen's rules make them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Cell kinds, as a level's form image gives them.
enum eMatchThreeCell : int {
    kCellVoid = 0,     // no cell: nothing drawn, nothing moves through it
    kCellPlain = 1,
    kCellIceOne = 2,   // ice with one layer left; its chip stays put
    kCellIceTwo = 3,
    kCellDirtOne = 4,  // dirt with one layer; chips move through it
    kCellDirtTwo = 5,
};

// A swap that would make a run: the two cell indices, or -1 for none.
struct stMatchThreeMove {
    int target = -1;
    int source = -1;
    bool IsValid() const { return target >= 0 && source >= 0; }
    bool operator==(const stMatchThreeMove&) const = default;
};

// One chip brought into a hole by a refill pass. `from` is -1 for a new chip
// (of `kind`); the offset, in cells, is where the chip starts relative to the
// hole: (0, -1) for a new chip, (0, -distance) for a fall, (+-1, -1) for a
// diagonal slide and (+-1, 0) for a side pull.
struct stMatchThreeFall {
    int from = -1;
    int to = -1;
    int offsetX = 0;
    int offsetY = 0;
    int kind = -1;
};

// A chip or item a fill puts into an empty cell.
struct stMatchThreePlacement {
    int cell = -1;
    int kind = -1;
};

// A dirt cell that pre-swept or earned layers cleaned: its kind before and
// after (5 -> 4, 5 -> 1 or 4 -> 1).
struct stMatchThreeSweep {
    int cell = -1;
    int before = 0;
    int after = 0;
};

class cMatchThreeGrid {
public:
    static constexpr int kMaxSide = 64;
    static constexpr int kNoChip = -1;
    // A chip sent off that waits to leave: it holds its cell, can fall, but
    // makes no run and no move.
    static constexpr int kSentOff = -2;
    // Redraws of one new chip while it would complete a run; the last stands.
    static constexpr int kChipDraws = 10;
    // Fills of one board tried until one offers a move.
    static constexpr int kMaxFills = 100;
    // Directions of a test move by index: 0 up, 1 right, 2 down, 3 left.
    static constexpr int kDirectionX[4] = {0, 1, 0, -1};
    static constexpr int kDirectionY[4] = {-1, 0, 1, 0};

    // Kinds 1, 4 and 5 take a swapped, falling or new chip.
    static bool IsSwapKind(int kind) { return kind == kCellPlain || kind == kCellDirtOne || kind == kCellDirtTwo; }

    // A board of that size and kinds (row by row), with no chips. False, and an
    // empty grid, when a side is outside 1..64, the kinds miss the size, a kind
    // is outside 0..5, or there are no chip kinds.
    bool Reset(int width, int height, const std::vector<int>& kinds, int chipKinds);
    void Clear();

    int Width() const { return m_width; }
    int Height() const { return m_height; }
    int Size() const { return int(m_kinds.size()); }
    int ChipKinds() const { return m_chipKinds; }
    bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < m_width && y < m_height; }
    int Index(int x, int y) const { return y * m_width + x; }
    // A cell that is inside the grid and not void.
    bool Exists(int x, int y) const { return Inside(x, y) && m_kinds[size_t(Index(x, y))] != kCellVoid; }
    // Inside the grid and of a swap kind.
    bool IsSwapTarget(int x, int y) const { return Inside(x, y) && IsSwapKind(m_kinds[size_t(Index(x, y))]); }
    bool IsChipKind(int kind) const { return kind >= 0 && kind < m_chipKinds; }
    bool IsItemKind(int kind) const { return kind >= m_chipKinds; }

    int Kind(int cell) const { return m_kinds[size_t(cell)]; }
    void SetKind(int cell, int kind) { m_kinds[size_t(cell)] = kind; }
    const std::vector<int>& Kinds() const { return m_kinds; }
    int Chip(int cell) const { return m_chips[size_t(cell)]; }
    void SetChip(int cell, int kind) { m_chips[size_t(cell)] = kind; }
    bool IsMoving(int cell) const { return m_moving[size_t(cell)] != 0; }
    void SetMoving(int cell, bool moving) { m_moving[size_t(cell)] = moving ? 1 : 0; }
    const std::vector<int>& Chips() const { return m_chips; }
    // Takes the chips out of every cell and stops them.
    void ClearChips();

    // --- Runs ---

    // The cells a resolve takes, in index order: every chip in a run of three
    // or more in a row or a column; and, while no swap is under way, every item
    // in the bottom row.
    void FindRuns(bool swapping, std::vector<int>& cells) const;
    // Whether any run of chips lies on the board (the whole-board scan).
    bool HasRun() const;
    // Whether a chip of that kind at (x, y) would complete a run with the
    // chips beside it in its row or column.
    bool WouldMakeRun(int x, int y, int kind) const;

    // --- Play ---

    // One refill pass over the holes (empty swap-kind cells), bottom row
    // first, each row from the left: a new chip in row 0, the first resting
    // chip straight above, else a resting chip diagonally above (left first),
    // else one from the side. Moved and new chips count as moving from then
    // on. Appends the moves in order; true when there was any.
    bool Refill(const std::vector<int>& availableChips, std::vector<stMatchThreeFall>& falls);
    // A new chip's kind: an entry of the available chips, or any chip kind
    // when the list is empty.
    int DrawChipKind(const std::vector<int>& availableChips) const;
    // Type 1: every goal reached (counter i at least goal i); 2: no ice or
    // dirt left; 3: no item above the bottom row; any other type: never.
    bool IsWon(int type, const std::vector<int>& goals, const std::vector<int>& counters) const;
    // Sweeps up to `layers` dirt layers, cells in index order: a two-layer
    // cell takes two when two are left, else one. Lowers `layers` by what was
    // swept and appends each cell changed.
    void SweepLayers(int& layers, std::vector<stMatchThreeSweep>& swept);

    // --- Moves ---

    // Whether swapping the plain cell (x, y) with its neighbour in that
    // direction makes a run somewhere on the board (runs already there count,
    // unless the swap breaks them). The neighbour must be inside the grid and
    // of a swap kind. Only chips make runs.
    bool TestSwap(int x, int y, int direction) const;
    // The first move in the board's test order (inner cells only as sources:
    // columns from the left, rows from the top, directions 0..3); false and
    // an invalid move when there is none.
    bool FindMove(stMatchThreeMove& move) const;
    // Every inner cell's first move, in the same order (the random hint's
    // candidates).
    void CollectMoves(std::vector<stMatchThreeMove>& moves) const;
    // Whether the cell kinds leave any room for a move: an inner plain cell
    // beside a swap-kind cell.
    bool CanOfferMove() const;

    // --- Fills ---

    // Fills the empty cells: first one item of each listed item kind in a
    // random empty plain cell of the upper half, then a chip in every other
    // empty cell (columns from the left, rows from the top), drawn again while
    // it would complete a run, ten draws at most. Appends what it placed in
    // that order. An item that finds no cell is left out, with the reason in
    // *problem when given.
    void Fill(const std::vector<int>& availableChips, const std::vector<int>& itemKinds,
              std::vector<stMatchThreePlacement>& placed, std::string* problem = nullptr);
    enum class eFillResult { kMove, kNoMoveAfterFills, kNeverMove };
    // Fill, drawn again from the same empty cells until the board offers a
    // move, at most kMaxFills times; one fill when the kinds leave no room for
    // a move. The last fill stays.
    eFillResult FillWithMove(const std::vector<int>& availableChips, const std::vector<int>& itemKinds,
                             std::vector<stMatchThreePlacement>& placed, std::string* problem = nullptr);

private:
    // Maximal runs of chips as the board lies, for the move search: a swap
    // that leaves three cells of one in place keeps a run.
    struct stSegment {
        int start;
        int step;
        int length;
    };
    void CollectSegments(std::vector<stSegment>& segments) const;
    bool TestSwapWith(int x, int y, int direction, const std::vector<stSegment>& segments) const;
    bool MakesRunAt(int cell, int kind, int a, int kindAtA, int b, int kindAtB) const;
    void PlaceItems(const std::vector<int>& itemKinds, std::vector<stMatchThreePlacement>& placed,
                    std::string* problem);

    int m_width = 0;
    int m_height = 0;
    int m_chipKinds = 0;
    std::vector<int> m_kinds;
    std::vector<int> m_chips;
    std::vector<uint8_t> m_moving;
};
