/*
 * Keeps the rules of the match-three board apart from any scene object, in three row-major arrays
 * of equal length: what each cell is, which chip or item lies in it, and whether that chip is
 * moving. Reset sizes the arrays and has to succeed before the rest is of use. FillWithMove then
 * lays the first chips, FindRuns names the cells to collect, and Refill lets chips drop one step
 * into the holes and reports each drop, so a caller can make the same change to its objects. The
 * move search works on the same chips without changing them.
 */
#include "hog/match_three_grid.h"

#include <algorithm>

#include "pg50/random.h"

namespace {

// Draws of one item's cell before it is left out. A free cell is known to
// exist by then, so running out means a broken random source, not bad luck.
constexpr int kMaxItemDraws = 1 << 16;

}  // namespace

// The grid is cleared first, so a refused call leaves it empty rather than with the former board.
// At least one chip kind is required because DrawChipKind divides by their number.
bool cMatchThreeGrid::Reset(int width, int height, const std::vector<int>& kinds, int chipKinds) {
    Clear();
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return false;
    if (kinds.size() != size_t(width) * size_t(height) || chipKinds < 1) return false;
    for (int kind : kinds) {
        if (kind < kCellVoid || kind > kCellDirtTwo) return false;
    }
    m_width = width;
    m_height = height;
    m_chipKinds = chipKinds;
    m_kinds = kinds;
    m_chips.assign(kinds.size(), kNoChip);
    m_moving.assign(kinds.size(), 0);
    return true;
}

void cMatchThreeGrid::Clear() {
    m_width = 0;
    m_height = 0;
    m_chipKinds = 0;
    m_kinds.clear();
    m_chips.clear();
    m_moving.clear();
}

// Cell kinds and size stay, so ice and dirt survive and the board can be filled again.
void cMatchThreeGrid::ClearChips() {
    std::fill(m_chips.begin(), m_chips.end(), kNoChip);
    std::fill(m_moving.begin(), m_moving.end(), uint8_t(0));
}

// --- Runs ---

void cMatchThreeGrid::FindRuns(bool swapping, std::vector<int>& cells) const {
    // Cells are marked first and listed afterwards, which gives each cell once and in ascending
    // order. Three across and three down that share a corner yield five cells, not six.
    cells.clear();
    std::vector<uint8_t> marked(m_chips.size(), 0);
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const int cell = Index(x, y);
            const int kind = m_chips[size_t(cell)];
            if (kind == kNoChip) continue;
            if (!IsChipKind(kind)) {
                // An item is collected by the bottom row, but not by the swap
                // that brought it there.
                if (IsItemKind(kind) && y == m_height - 1 && !swapping) marked[size_t(cell)] = 1;
                continue;
            }
            // Counted from every cell, not just from the start of a run. In a row of five, the
            // later cells find shorter stretches and mark the same cells again, which does no
            // harm.
            int right = 1;
            while (x + right < m_width && m_chips[size_t(cell + right)] == kind) ++right;
            int down = 1;
            while (y + down < m_height && m_chips[size_t(cell + down * m_width)] == kind) ++down;
            if (right >= 3) {
                for (int k = 0; k < right; ++k) marked[size_t(cell + k)] = 1;
            }
            if (down >= 3) {
                for (int k = 0; k < down; ++k) marked[size_t(cell + k * m_width)] = 1;
            }
        }
    }
    for (size_t i = 0; i < marked.size(); ++i) {
        if (marked[i]) cells.push_back(int(i));
    }
}

// Looking right and down is enough, since every run has a first cell from which the other two are
// seen. Items in the bottom row, which FindRuns does list, do not count here.
bool cMatchThreeGrid::HasRun() const {
    for (int y = 0; y < m_height; ++y) {
        for (int x = 0; x < m_width; ++x) {
            const int cell = Index(x, y);
            const int kind = m_chips[size_t(cell)];
            if (!IsChipKind(kind)) continue;
            if (x + 2 < m_width && m_chips[size_t(cell + 1)] == kind && m_chips[size_t(cell + 2)] == kind) return true;
            if (y + 2 < m_height && m_chips[size_t(cell + m_width)] == kind &&
                m_chips[size_t(cell + 2 * m_width)] == kind) {
                return true;
            }
        }
    }
    return false;
}

bool cMatchThreeGrid::WouldMakeRun(int x, int y, int kind) const {
    if (!Inside(x, y) || !IsChipKind(kind)) return false;
    // The stretch of that kind through (x, y), two cells each way at most.
    auto stretch = [&](int dx, int dy) {
        // The chip in (x, y) itself is not read, so the cell may be empty. Two equal chips to the
        // left and one to the right give 1 + 2 + 1 = 4, a run.
        int count = 1;
        for (int sign : {-1, 1}) {
            for (int k = 1; k <= 2; ++k) {
                const int cx = x + sign * k * dx;
                const int cy = y + sign * k * dy;
                if (!Inside(cx, cy) || m_chips[size_t(Index(cx, cy))] != kind) break;
                ++count;
            }
        }
        return count;
    };
    return stretch(1, 0) > 2 || stretch(0, 1) > 2;
}

// --- Play ---

int cMatchThreeGrid::DrawChipKind(const std::vector<int>& availableChips) const {
    // An empty list stands for all chip kinds. A kind listed twice is drawn twice as often: from
    // 0, 0, 1 comes 0 in two draws of three.
    if (!availableChips.empty()) return availableChips[PG50::TRandom::Rand32() % availableChips.size()];
    return int(PG50::TRandom::Rand32() % uint32_t(m_chipKinds));
}

// Makes one step of falling and appends it to `falls`. Rows go from the bottom up, so a hole left
// by a falling chip can be filled from above in the same pass. The result is false when nothing
// moved, which can also mean that holes are still waiting for moving chips.
bool cMatchThreeGrid::Refill(const std::vector<int>& availableChips, std::vector<stMatchThreeFall>& falls) {
    bool any = false;
    auto take = [&](int from, int to, int offsetX, int offsetY) {
        const int kind = from < 0 ? DrawChipKind(availableChips) : m_chips[size_t(from)];
        if (from >= 0) {
            m_chips[size_t(from)] = kNoChip;
            m_moving[size_t(from)] = 0;
        }
        m_chips[size_t(to)] = kind;
        // A moving chip is not taken again by this or a later call until its flag is cleared,
        // which keeps it from travelling several steps at once.
        m_moving[size_t(to)] = 1;
        // The offset points from the hole back to where the chip comes from: a chip falling from
        // row 2 to row 5 has (0, -3). New chips have no source cell and start one cell above the
        // top row.
        falls.push_back({from, to, offsetX, offsetY, kind});
        any = true;
    };
    auto holdsResting = [&](int x, int y) {
        const int cell = Index(x, y);
        return m_chips[size_t(cell)] != kNoChip && !m_moving[size_t(cell)];
    };

    for (int y = m_height - 1; y >= 0; --y) {
        for (int x = 0; x < m_width; ++x) {
            const int hole = Index(x, y);
            if (!IsSwapKind(m_kinds[size_t(hole)]) || m_chips[size_t(hole)] != kNoChip) continue;
            if (y == 0) {
                take(-1, hole, 0, -1);
                continue;
            }

            // Straight up: the first resting chip falls; moving chips are
            // passed over; an empty top cell waits for its own new chip.
            bool blocked = true;
            // In an empty column of three, the first pass gives only the top cell a new chip; the
            // two holes below wait for it. `blocked` stays true when a cell that holds no
            // swappable chip stops the search, or when the search reaches the top past a chip that
            // is still moving.
            for (int above = y - 1; above >= 0; --above) {
                const int cell = Index(x, above);
                if (!IsSwapKind(m_kinds[size_t(cell)])) break;
                if (m_chips[size_t(cell)] == kNoChip) {
                    if (above == 0) {
                        blocked = false;
                        break;
                    }
                    continue;
                }
                if (m_moving[size_t(cell)]) continue;
                take(cell, hole, 0, above - y);
                blocked = false;
                break;
            }
            if (!blocked) continue;

            // Diagonally above, the left first; a moving chip there is waited for.
            bool diagonal = false;
            for (int dx : {-1, 1}) {
                if (!IsSwapTarget(x + dx, y - 1) || m_chips[size_t(Index(x + dx, y - 1))] == kNoChip) continue;
                if (holdsResting(x + dx, y - 1)) take(Index(x + dx, y - 1), hole, dx, -1);
                diagonal = true;
                break;
            }
            // The leftmost column takes nothing from the side.
            if (diagonal || x == 0) continue;

            // From the side: the left when every column to the left has a
            // swap cell in this row or the one above, else the right.
            bool leftOpen = true;
            for (int column = x - 1; column >= 0 && leftOpen; --column) {
                leftOpen = IsSwapKind(m_kinds[size_t(Index(column, y))]) ||
                           IsSwapKind(m_kinds[size_t(Index(column, y - 1))]);
            }
            const int sx = leftOpen ? x - 1 : x + 1;
            // A chip taken from the right leaves a hole that this pass still visits, while a hole
            // on the left has been passed already and waits for the next call.
            if (IsSwapTarget(sx, y) && holdsResting(sx, y)) take(Index(sx, y), hole, sx - x, 0);
        }
    }
    return any;
}

bool cMatchThreeGrid::IsWon(int type, const std::vector<int>& goals, const std::vector<int>& counters) const {
    switch (type) {
        case 1:
            // Missing counters count as zero, and goals of zero or less are met from the start, so
            // an empty list of goals is won at once.
            for (size_t i = 0; i < goals.size(); ++i) {
                const int counter = i < counters.size() ? counters[i] : 0;
                if (counter < goals[i]) return false;
            }
            return true;
        case 2:
            // Relies on the order of the cell kinds: whatever still has to be cleared is numbered
            // above kCellPlain.
            return std::none_of(m_kinds.begin(), m_kinds.end(), [](int kind) { return kind > kCellPlain; });
        case 3:
            // The bottom row is left out, because an item that has reached it has arrived. On an 8
            // by 8 board cells 0 to 55 are searched and 56 to 63 are not.
            for (int cell = 0; cell < Size() - m_width; ++cell) {
                if (m_chips[size_t(cell)] != kNoChip && IsItemKind(m_chips[size_t(cell)])) return false;
            }
            return true;
        default:
            return false;
    }
}

// Takes layers off in reading order and lowers the caller's count by what was used; a remainder
// means the dirt ran out. Three layers over two double cells make the first one plain and leave
// the second with one layer. Entries are added to `swept` without clearing it.
void cMatchThreeGrid::SweepLayers(int& layers, std::vector<stMatchThreeSweep>& swept) {
    for (int cell = 0; cell < Size() && layers > 0; ++cell) {
        const int before = m_kinds[size_t(cell)];
        int after = before;
        if (before == kCellDirtTwo) {
            after = layers >= 2 ? kCellPlain : kCellDirtOne;
            layers -= layers >= 2 ? 2 : 1;
        } else if (before == kCellDirtOne) {
            after = kCellPlain;
            layers -= 1;
        } else {
            continue;
        }
        m_kinds[size_t(cell)] = after;
        swept.push_back({cell, before, after});
    }
}

// --- Moves ---

void cMatchThreeGrid::CollectSegments(std::vector<stSegment>& segments) const {
    // Lists each run of three or more once at its full length, rows before columns. The list
    // describes the chips as they lie now and has to be collected again after any change.
    segments.clear();
    auto scan = [&](int start, int step, int count) {
        int k = 0;
        while (k < count) {
            const int kind = m_chips[size_t(start + k * step)];
            int length = 1;
            while (k + length < count && m_chips[size_t(start + (k + length) * step)] == kind) ++length;
            if (length >= 3 && IsChipKind(kind)) segments.push_back({start + k * step, step, length});
            // Jumps over the whole stretch, so a run of five is stored as one segment and not as
            // three overlapping ones.
            k += length;
        }
    };
    for (int y = 0; y < m_height; ++y) scan(Index(0, y), 1, m_width);
    for (int x = 0; x < m_width; ++x) scan(x, m_width, m_height);
}

bool cMatchThreeGrid::MakesRunAt(int cell, int kind, int a, int kindAtA, int b, int kindAtB) const {
    auto at = [&](int index) {
        // Shows the board as it would be after the swap without touching m_chips. `kind` must be
        // what `cell` holds in that picture, because the cell itself is counted without a look.
        return index == a ? kindAtA : index == b ? kindAtB : m_chips[size_t(index)];
    };
    const int x = cell % m_width;
    const int y = cell / m_width;
    int across = 1;
    for (int cx = x - 1; cx >= 0 && at(cell - (x - cx)) == kind; --cx) ++across;
    for (int cx = x + 1; cx < m_width && at(cell + (cx - x)) == kind; ++cx) ++across;
    if (across >= 3) return true;
    int down = 1;
    for (int cy = y - 1; cy >= 0 && at(cell - (y - cy) * m_width) == kind; --cy) ++down;
    for (int cy = y + 1; cy < m_height && at(cell + (cy - y) * m_width) == kind; ++cy) ++down;
    return down >= 3;
}

bool cMatchThreeGrid::TestSwapWith(int x, int y, int direction, const std::vector<stSegment>& segments) const {
    if (!Inside(x, y) || direction < 0 || direction > 3) return false;
    const int source = Index(x, y);
    // The chip that starts a swap must lie on a plain cell. Dirt and ice do not qualify, even
    // where they may be a target.
    if (m_kinds[size_t(source)] != kCellPlain) return false;
    const int tx = x + kDirectionX[direction];
    const int ty = y + kDirectionY[direction];
    // Ice and void cells refuse a swapped chip, so a swap into them is no move.
    if (!IsSwapTarget(tx, ty)) return false;
    const int target = Index(tx, ty);
    const int atSource = m_chips[size_t(target)];
    const int atTarget = m_chips[size_t(source)];

    // A new run passes through one of the two cells ...
    if (IsChipKind(atSource) && MakesRunAt(source, atSource, source, atSource, target, atTarget)) return true;
    if (IsChipKind(atTarget) && MakesRunAt(target, atTarget, source, atSource, target, atTarget)) return true;
    // ... or a run already there keeps three cells the swap leaves alone. The
    // two cells lie in at most four maximal runs, so a fifth is untouched.
    if (segments.size() > 4) return true;
    for (const stSegment& segment : segments) {
        int kept = 0;
        for (int k = 0; k < segment.length; ++k) {
            const int cell = segment.start + k * segment.step;
            // The count starts over at a swapped cell. In a run of five, swapping the middle one
            // leaves 2 and 2 and fails, while swapping an end leaves 4 and passes.
            kept = (cell == source || cell == target) ? 0 : kept + 1;
            if (kept >= 3) return true;
        }
    }
    return false;
}

// For a single question. The searches below collect the segments once and call TestSwapWith
// directly, which spares a scan of the board for each swap.
bool cMatchThreeGrid::TestSwap(int x, int y, int direction) const {
    std::vector<stSegment> segments;
    CollectSegments(segments);
    return TestSwapWith(x, y, direction, segments);
}

bool cMatchThreeGrid::FindMove(stMatchThreeMove& move) const {
    move = stMatchThreeMove();
    std::vector<stSegment> segments;
    CollectSegments(segments);
    // Swaps start from inner cells only, though their target may lie on the edge. A 3 by 3 board
    // has just its centre to start from, and a board with a side below 3 offers no move.
    for (int x = 1; x < m_width - 1; ++x) {
        for (int y = 1; y < m_height - 1; ++y) {
            for (int direction = 0; direction < 4; ++direction) {
                if (!TestSwapWith(x, y, direction, segments)) continue;
                move.source = Index(x, y);
                move.target = Index(x + kDirectionX[direction], y + kDirectionY[direction]);
                return true;
            }
        }
    }
    return false;
}

void cMatchThreeGrid::CollectMoves(std::vector<stMatchThreeMove>& moves) const {
    moves.clear();
    std::vector<stSegment> segments;
    CollectSegments(segments);
    for (int x = 1; x < m_width - 1; ++x) {
        for (int y = 1; y < m_height - 1; ++y) {
            for (int direction = 0; direction < 4; ++direction) {
                if (!TestSwapWith(x, y, direction, segments)) continue;
                moves.push_back({Index(x + kDirectionX[direction], y + kDirectionY[direction]), Index(x, y)});
                // One move for each starting cell is enough, so a cell with several good
                // directions is not listed more often than others.
                break;
            }
        }
    }
}

// Looks at cell kinds alone, under the same limits as FindMove: an inner plain cell next to a swap
// target. When this is false no choice of chips can help, so FillWithMove need not try again.
bool cMatchThreeGrid::CanOfferMove() const {
    for (int y = 1; y < m_height - 1; ++y) {
        for (int x = 1; x < m_width - 1; ++x) {
            if (m_kinds[size_t(Index(x, y))] != kCellPlain) continue;
            for (int direction = 0; direction < 4; ++direction) {
                if (IsSwapTarget(x + kDirectionX[direction], y + kDirectionY[direction])) return true;
            }
        }
    }
    return false;
}

// --- Fills ---

void cMatchThreeGrid::PlaceItems(const std::vector<int>& itemKinds, std::vector<stMatchThreePlacement>& placed,
                                 std::string* problem) {
    // Rounded down, so a board 7 high offers its top 3 rows. At a height of 1 there are no rows;
    // the search for a free cell then fails and the draw below never divides by zero.
    const int rows = m_height / 2;
    auto isFree = [&](int cell) { return m_kinds[size_t(cell)] == kCellPlain && m_chips[size_t(cell)] == kNoChip; };
    for (int kind : itemKinds) {
        bool anyFree = false;
        // Asked again for each item, since the items placed before it have used up cells.
        for (int cell = 0; cell < rows * m_width && !anyFree; ++cell) anyFree = isFree(cell);
        if (!anyFree) {
            if (problem) *problem = "no empty plain cell in the upper half for an item";
            continue;
        }
        int found = -1;
        for (int draw = 0; draw < kMaxItemDraws && found < 0; ++draw) {
            const int x = int(PG50::TRandom::Rand32() % uint32_t(m_width));
            const int y = int(PG50::TRandom::Rand32() % uint32_t(rows));
            if (isFree(Index(x, y))) found = Index(x, y);
        }
        if (found < 0) {
            if (problem) *problem = "no cell found for an item";
            continue;
        }
        m_chips[size_t(found)] = kind;
        placed.push_back({found, kind});
    }
}

void cMatchThreeGrid::Fill(const std::vector<int>& availableChips, const std::vector<int>& itemKinds,
                           std::vector<stMatchThreePlacement>& placed, std::string* problem) {
    if (m_chipKinds < 1) return;
    // Items go first, while the upper half still has empty cells; the chips would take them all.
    PlaceItems(itemKinds, placed, problem);
    for (int x = 0; x < m_width; ++x) {
        for (int y = 0; y < m_height; ++y) {
            const int cell = Index(x, y);
            if (m_kinds[size_t(cell)] == kCellVoid || m_chips[size_t(cell)] != kNoChip) continue;
            int kind = DrawChipKind(availableChips);
            // Draws again while the chip would complete a run with those already lying there.
            // After kChipDraws draws the last kind is kept even if it makes one, so the loop ends
            // even when a single chip kind is available.
            for (int draw = 1; draw < kChipDraws && WouldMakeRun(x, y, kind); ++draw) kind = DrawChipKind(availableChips);
            m_chips[size_t(cell)] = kind;
            placed.push_back({cell, kind});
        }
    }
}

cMatchThreeGrid::eFillResult cMatchThreeGrid::FillWithMove(const std::vector<int>& availableChips,
                                                           const std::vector<int>& itemKinds,
                                                           std::vector<stMatchThreePlacement>& placed,
                                                           std::string* problem) {
    placed.clear();
    // The board is filled all the same, so the player sees chips, but without a search for a move.
    if (!CanOfferMove()) {
        Fill(availableChips, itemKinds, placed, problem);
        return eFillResult::kNeverMove;
    }
    const std::vector<int> before = m_chips;
    stMatchThreeMove move;
    for (int fill = 0; fill < kMaxFills; ++fill) {
        if (fill > 0) {
            // Each new attempt starts from the chips that lay there before the first. Fill only
            // uses empty cells, so without this it would find nothing to do, and `placed` would
            // still list the rejected attempt.
            m_chips = before;
            placed.clear();
        }
        Fill(availableChips, itemKinds, placed, problem);
        if (FindMove(move)) return eFillResult::kMove;
    }
    // The chips and `placed` of the last attempt stay and still agree, so the caller can show that
    // board.
    return eFillResult::kNoMoveAfterFills;
}
