// The demo tower's puzzles as the demo ships them (demo/assets/game.xml and
// the tower's locations): each level is read by its own screen, a solver
// finds a way through it on the level the screen read, and the screen,
// played that way, completes. The end-to-end walks click the same ways. The
// chess table's chart shows the squares its screen judges attacked.
#include <deque>
#include <map>
#include <set>

#include "minigame_fixture.h"
#include "minigames/minigame_minichess.h"
#include "minigames/minigame_moons.h"
#include "minigames/minigame_rounds_chain.h"
#include "pg50/texture_decode.h"
#include "script/event.h"
#include "support/test_util.h"

namespace hoe_test {
namespace {

const std::string kAssets = std::string(HOE_SOURCE_DIR) + "/demo/assets/";

// The level element of the demo's game file.
std::string DemoLevel(const std::string& name) {
    const std::string game = ReadFile(kAssets + "game.xml");
    const size_t begin = game.find("<" + name + " ");
    const std::string end = "</" + name + ">";
    const size_t close = game.find(end, begin);
    return begin == std::string::npos || close == std::string::npos ? std::string()
                                                                     : game.substr(begin, close + end.size() - begin);
}

// The location's root object without its pictures.
std::string DemoLocation(const std::string& file) {
    std::string text = ReadFile(kAssets + "locations/" + file);
    const size_t begin = text.find("<root>") + 6;
    text = text.substr(begin, text.rfind("</root>") - begin);
    for (size_t at = text.find("<graphics "); at != std::string::npos; at = text.find("<graphics ", at)) {
        const size_t close = text.find('>', at);
        if (close == std::string::npos) break;
        if (text[close - 1] == '/') {
            text.erase(at, close + 1 - at);
        } else {
            at = close;
        }
    }
    return text;
}

template <typename Puzzle>
class DemoPuzzle : public MinigameTest {
protected:
    DemoPuzzle(const std::string& state, const std::string& location)
        : MinigameTest(DemoLevel(state)), stateName(state), locationFile(location) {}
    void SetUp() override {
        ASSERT_FALSE(DemoLevel(stateName).empty());
        EnterFirst({{"tower_room", stateName, DemoLocation(locationFile)}});
        puzzle = dynamic_cast<Puzzle*>(app->GetCurrentState());
        ASSERT_TRUE(puzzle);
        puzzle->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr);
    }
    cObject* Board(const std::string& name) const {
        return controller->GetCurrentLocationRoot()->FindChild(name, true);
    }

    std::string stateName;
    std::string locationFile;
    Puzzle* puzzle = nullptr;
};

class DemoChess : public DemoPuzzle<cMinigameMinichess> {
protected:
    DemoChess() : DemoPuzzle("minigame_minichess", "chess.xml") {}

    // Places the pieces from `next` on free squares, one at a time, each on
    // a square that no placed piece reaches and from which it reaches none.
    bool Backtrack(size_t next) {
        const auto& pieces = puzzle->GetPieces();
        if (next == pieces.size()) return true;
        auto& places = puzzle->GetPlaces();
        for (stMinichessPlace& place : places) {
            if (place.current) continue;
            place.current = const_cast<stMinichessPiece*>(&pieces[next]);
            if (puzzle->CheckBoard() && Backtrack(next + 1)) return true;
            place.current = nullptr;
        }
        return false;
    }
};

TEST_F(DemoChess, AnAttackFreeBoardExistsAndTheLevelsAnswerIsOne) {
    ASSERT_EQ(puzzle->GetPlaces().size(), 16u);
    ASSERT_EQ(puzzle->GetPieces().size(), 4u);
    EXPECT_FALSE(puzzle->CheckBoard()) << "the start attacks";
    for (stMinichessPlace& place : puzzle->GetPlaces()) place.current = nullptr;
    EXPECT_TRUE(Backtrack(0));
    // The skip's answer is attack-free too.
    for (stMinichessPlace& place : puzzle->GetPlaces()) place.current = place.needed;
    EXPECT_TRUE(puzzle->CheckBoard());
}

TEST_F(DemoChess, TheWalksMovesSolveIt) {
    // The rook from 3 to 5, the knight from 9 to 10, the bishop from 6 to 11.
    for (const auto& [from, to] : std::vector<std::pair<int, int>>{{3, 5}, {9, 10}, {6, 11}}) {
        puzzle->CallBoundCallback("ClickOnArea", EventKind::OnMouseClick, Board("p" + std::to_string(from)), nullptr);
        puzzle->CallBoundCallback("ClickOnArea", EventKind::OnUseItem, Board("p" + std::to_string(to)), nullptr);
        ASSERT_EQ(controller->GetCursorObject(), nullptr);
    }
    puzzle->CallBoundCallback("CheckPlaces", EventKind::None, nullptr, nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
}

// The chart beside the board: a row per kind (rook, bishop, knight), 126
// pixels apart, each a grid of 7 x 7 squares of 16 pixels with the piece on
// the middle one (centred at x 165, and y 72 in the first row) and a red dot
// on each square it attacks; the 4 x 4 board has no step longer than three.
// Each piece alone on the board with one other: every step at which the
// board's own check finds the other attacked is dotted, and no other.
TEST_F(DemoChess, TheChartDotsTheSquaresEachPieceAttacks) {
    const PG50::detail::TDecodedPicture chart =
        PG50::detail::DecodePicture(kAssets + "graphics/sprites/chess_chart.png", 4096, false);
    ASSERT_TRUE(chart.ok);
    auto& places = puzzle->GetPlaces();
    const int width = puzzle->GetWidth();
    const char* const kinds[] = {"rook1", "bishop", "knight"};
    for (int row = 0; row < 3; ++row) {
        stMinichessPiece* piece = puzzle->FindPiece(kinds[row]);
        stMinichessPiece* other = puzzle->FindPiece(row == 2 ? "rook1" : "knight");
        ASSERT_TRUE(piece && other);
        std::set<std::pair<int, int>> attacked, dotted;
        for (size_t from = 0; from < places.size(); ++from) {
            for (size_t to = 0; to < places.size(); ++to) {
                if (to == from) continue;
                for (stMinichessPlace& place : places) place.current = nullptr;
                places[from].current = piece;
                places[to].current = other;
                if (!puzzle->CheckPieceMoves(piece, from, nullptr))
                    attacked.emplace(int(to) % width - int(from) % width, int(to) / width - int(from) / width);
            }
        }
        for (int dy = -3; dy <= 3; ++dy) {
            for (int dx = -3; dx <= 3; ++dx) {
                const int x = 165 + 16 * dx, y = 72 + 126 * row + 16 * dy;
                const uint32_t pixel = chart.pixels[size_t(y) * chart.width + size_t(x)];
                const int red = int((pixel >> 16) & 0xFF), green = int((pixel >> 8) & 0xFF);
                if (red > 180 && green < 90) dotted.emplace(dx, dy);
            }
        }
        EXPECT_EQ(dotted, attacked) << kinds[row];
    }
}

class DemoMoons : public DemoPuzzle<cMinigameMoons> {
protected:
    DemoMoons() : DemoPuzzle("minigame_moons", "moons.xml") {}
};

TEST_F(DemoMoons, ABreadthFirstSearchSolvesTheLevel) {
    // A board: the index of each slot's object among the start objects.
    using Board = std::vector<int>;
    const auto& slots = puzzle->GetSlots();
    std::map<const cObject*, int> index;
    Board start;
    for (const stMoonsSlot& slot : slots) {
        index.emplace(slot.start, int(index.size()));
        start.push_back(index[slot.start]);
    }
    Board goal;
    for (const stMoonsSlot& slot : slots) {
        ASSERT_TRUE(index.count(slot.needed)) << "every needed object is on the board";
        goal.push_back(index[slot.needed]);
    }
    const auto& circles = puzzle->GetCircles();
    auto turn = [&](Board board, size_t c) {
        const std::vector<int32_t>& circle = circles[c];
        const int first = board[size_t(circle.front())];
        for (size_t i = 1; i < circle.size(); ++i) board[size_t(circle[i - 1])] = board[size_t(circle[i])];
        board[size_t(circle.back())] = first;
        return board;
    };
    std::map<Board, std::pair<Board, int>> from{{start, {start, -1}}};
    std::deque<Board> queue{start};
    while (!queue.empty() && !from.count(goal)) {
        ASSERT_LT(from.size(), 50000u) << "the demo starts a few turns from solved";
        const Board board = queue.front();
        queue.pop_front();
        for (size_t c = 0; c < circles.size(); ++c) {
            const Board next = turn(board, c);
            if (from.emplace(next, std::make_pair(board, int(c))).second) queue.push_back(next);
        }
    }
    ASSERT_TRUE(from.count(goal));
    std::vector<int> way;
    for (Board at = goal; at != start; at = from[at].first) way.insert(way.begin(), from[at].second);
    EXPECT_EQ(way, (std::vector<int>{1, 1, 1, 0, 0, 0, 2, 2, 2})) << "the end-to-end walk clicks this way";
    for (int c : way) {
        EXPECT_FALSE(puzzle->IsComplete());
        const std::string number = std::to_string(c);
        puzzle->CallBoundCallback("ShiftCircle", EventKind::OnMouseClick, nullptr, number.c_str());
    }
    EXPECT_TRUE(puzzle->IsComplete());
}

class DemoChains : public DemoPuzzle<cMinigameRoundsChain> {
protected:
    DemoChains() : DemoPuzzle("minigame_rounds_chain", "chains.xml") {}
};

TEST_F(DemoChains, ABreadthFirstSearchSolvesTheLevel) {
    // A board: each chain's areas (0-based), head first.
    using Board = std::vector<std::vector<int>>;
    const auto& areas = puzzle->GetAreas();
    const auto& chains = puzzle->GetChains();
    Board start;
    for (const stRoundsChainChain& chain : chains) {
        std::vector<int> at;
        for (const cObject* piece : chain.pieces) {
            for (size_t a = 0; a < areas.size(); ++a) {
                if (areas[a].current == piece) at.push_back(int(a));
            }
        }
        ASSERT_EQ(at.size(), chain.pieces.size());
        start.push_back(at);
    }
    auto solved = [&](const Board& board) {
        std::vector<std::string> value(areas.size(), "empty");
        for (size_t c = 0; c < board.size(); ++c) {
            for (int a : board[c]) value[size_t(a)] = chains[c].color;
        }
        for (size_t a = 0; a < areas.size(); ++a) {
            if (value[a] != areas[a].needed) return false;
        }
        return true;
    };
    // A move: (chain, head or tail, area entered).
    struct stMove {
        size_t chain;
        bool head;
        int to;
    };
    std::map<Board, std::pair<Board, stMove>> from{{start, {start, {}}}};
    std::deque<Board> queue{start};
    Board goal;
    bool found = false;
    while (!queue.empty() && !found) {
        ASSERT_LT(from.size(), 50000u) << "the demo starts a few drags from solved";
        const Board board = queue.front();
        queue.pop_front();
        if (solved(board)) {
            goal = board;
            found = true;
            break;
        }
        std::set<int> taken;
        for (const auto& chain : board) taken.insert(chain.begin(), chain.end());
        for (size_t c = 0; c < board.size(); ++c) {
            for (bool head : {true, false}) {
                const int end = head ? board[c].front() : board[c].back();
                for (int number : areas[size_t(end)].linked) {
                    const int to = number - 1;
                    if (taken.count(to)) continue;
                    Board next = board;
                    std::vector<int>& moved = next[c];
                    if (head) {
                        moved.insert(moved.begin(), to);
                        moved.pop_back();
                    } else {
                        moved.push_back(to);
                        moved.erase(moved.begin());
                    }
                    if (from.emplace(next, std::make_pair(board, stMove{c, head, to})).second) queue.push_back(next);
                }
            }
        }
    }
    ASSERT_TRUE(found);
    std::vector<std::pair<Board, stMove>> way;
    for (Board at = goal; at != start; at = from[at].first) way.insert(way.begin(), {from[at].first, from[at].second});
    EXPECT_EQ(way.size(), 5u) << "the end-to-end walk drags five steps";
    for (const auto& [before, move] : way) {
        EXPECT_FALSE(puzzle->IsComplete());
        const int end = move.head ? before[move.chain].front() : before[move.chain].back();
        puzzle->CallBoundCallback("MouseDown", EventKind::OnMouseDown, areas[size_t(end)].object, nullptr);
        puzzle->CallBoundCallback("MouseEnter", EventKind::OnMouseEnter, areas[size_t(move.to)].object, nullptr);
        puzzle->CallBoundCallback("CheckForComplete", EventKind::OnTransformEnd, nullptr, nullptr);
        puzzle->CallBoundCallback("MouseUp", EventKind::OnMouseUp, nullptr, nullptr);
    }
    EXPECT_TRUE(puzzle->IsComplete());
}

}  // namespace
}  // namespace hoe_test
