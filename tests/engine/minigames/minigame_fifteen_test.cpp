// The fifteen puzzle: the fixed scramble, slides next to the empty cell
// only, the solved marker, the reset, interchangeable pieces, the parity
// that slides keep (checked against a breadth-first solver), and saves,
// damaged ones among them.
#include "minigames/minigame_fifteen.h"

#include <deque>
#include <random>
#include <unordered_map>

#include "core/save_archive.h"
#include "minigame_fixture.h"
#include "pg50/debug.h"
#include "script/event.h"

namespace hoe_test {
namespace {

using Board = std::array<int32_t, cMinigameFifteen::kCells>;
const Board kScrambled = {3, 0, 2, 6, 1, 4, 7, 5, -1};
const Board kSolved = {0, 1, 2, 3, 4, 5, 6, 7, -1};
constexpr const char* kFlag = "21_zoom_lock_complete";

// Eight pieces on their solved cells from (10, 20); "parts" counts what it
// is told.
std::string Parts(const char* names[8]) {
    std::string parts =
        "<object name='skip_btn'/><object name='parts'>"
        "<event type='OnFail'><action type='SetVar' expr='fails += 1'/></event>"
        "<event type='OnMessage'><action type='SetVar' expr='moves += 1'/></event>"
        "<event type='OnComplete'><action type='SetVar' expr='solved += 1'/></event>";
    for (int k = 0; k < 8; ++k) {
        parts += std::string("<object name='") + names[k] + "'><transform><position x='" +
                 std::to_string(10 + 154 * (k % 3)) + "' y='" + std::to_string(20 + 156 * (k / 3)) +
                 "'/></transform></object>";
    }
    return parts + "<object name='frame'/></object>";
}

const char* kPlainNames[8] = {"p0", "p1", "p2", "p3", "p4", "p5", "p6", "p7"};

class FifteenTest : public MinigameTest {
protected:
    explicit FifteenTest(const std::string& settings = "<minigame_fifteen move_time='0.3'/>",
                         const char** names = kPlainNames)
        : MinigameTest(settings), pieceNames(names) {}
    void SetUp() override {
        EnterFirst({{"board", "minigame_fifteen", CountingRoot("board", "minigame_fifteen", Parts(pieceNames))}});
        puzzle = static_cast<cMinigameFifteen*>(g_GameStates[GAME_STATE_MINIGAME_FIFTEEN]);
        ASSERT_EQ(app->GetCurrentState(), puzzle);
        puzzle->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr);
    }
    cObject* Piece(int index) const { return puzzle->GetParts()->ChildAt(size_t(index)); }
    void Move(int index) { puzzle->CallBoundCallback("MakeMove", EventKind::OnMouseClick, Piece(index), nullptr); }
    bool Check() {
        puzzle->CallBoundCallback("CheckForComplete", EventKind::None, nullptr, nullptr);
        return controller->GetFlag(kFlag);
    }
    void Settle() { controller->GetCurrentLocationRoot()->Update(1.0f); }
    // Every piece on its cell's place on the board from (10, 20), and the
    // cells' places there (the last cell has none of its own).
    void ExpectPiecesOnTheirCells() {
        const Board& indices = puzzle->GetCurrentIndices();
        for (size_t k = 0; k < indices.size(); ++k) {
            const PG50::TVec2 place(10.0f + 154.0f * float(k % 3), 20.0f + 156.0f * float(k / 3));
            if (k < 8) {
                EXPECT_EQ(puzzle->GetCells()[k].position, place) << k;
            }
            if (indices[k] >= 0) {
                EXPECT_EQ(Piece(indices[k])->GetPosition(), place) << k;
            }
        }
    }
    cSaveArchive& Record() {
        record.SetCurrentObject(parent, parent.PutNewObject("r"));
        return record;
    }
    // A record of a started puzzle with this board, scrambled at the start,
    // its cells where the board has them but the moved one (-1: none) at
    // movedTo.
    // The whole grid shifted by `shift` besides; with `flag` the record
    // says it holds a board.
    void WriteBoard(cSaveArchive& saved, const Board& current, const Board& initial = kScrambled,
                    int movedCell = -1, PG50::TVec2 movedTo = {}, PG50::TVec2 shift = {}, bool flag = true) {
        saved.PutBool("started", true);
        if (flag) saved.PutBool("mg_fifteen_saved", true);
        for (int k = 0; k < 9; ++k) {
            const std::string cell = std::to_string(k / 3) + "_" + std::to_string(k % 3);
            const PG50::TVec2 place = k == movedCell ? movedTo : puzzle->GetCells()[size_t(k)].position + shift;
            saved.PutInt("mg_fifteen_m_" + cell, current[size_t(k)]);
            saved.PutInt("mg_fifteen_m_init_" + cell, initial[size_t(k)]);
            saved.PutFloat("mg_fifteen_m_posx_" + cell, place.x);
            saved.PutFloat("mg_fifteen_m_posy_" + cell, place.y);
        }
    }
    void Reload(cSaveArchive& saved) {
        puzzle->Reset();
        puzzle->Load(saved);
        puzzle->OnEnter();
    }

    const char** pieceNames;
    cMinigameFifteen* puzzle = nullptr;
    cSaveArchive parent;
    cSaveArchive record;
};

TEST_F(FifteenTest, EveryFirstEntryScramblesTheSameWay) {
    EXPECT_EQ(puzzle->GetCurrentIndices(), kScrambled);
    EXPECT_EQ(puzzle->GetInitialIndices(), kScrambled);
    EXPECT_EQ(cMinigameFifteen::CountInversions(kScrambled) % 2, 0);
    EXPECT_EQ(puzzle->GetCells()[4].position, PG50::TVec2(164.0f, 176.0f));
    Settle();
    ExpectPiecesOnTheirCells();
    Move(4);
    puzzle->Reset();
    puzzle->OnEnter();
    EXPECT_EQ(puzzle->GetCurrentIndices(), kScrambled);
}

TEST_F(FifteenTest, OnlyAPieceBesideTheEmptyCellSlides) {
    Move(0);
    EXPECT_EQ(Var("fails"), 1) << "piece 0 stands in cell 1, far from the empty cell";
    EXPECT_EQ(puzzle->GetCurrentIndices(), kScrambled);
    puzzle->CallBoundCallback("MakeMove", EventKind::OnMouseClick, puzzle->GetParts()->FindChild("frame", false),
                              nullptr);
    EXPECT_EQ(Var("fails"), 1) << "not a piece of the board";
    Settle();
    const PG50::TVec2 before = Piece(4)->GetPosition();
    Move(4);
    EXPECT_EQ(puzzle->GetCurrentIndices(), (Board{3, 0, 2, 6, 1, -1, 7, 5, 4}));
    EXPECT_EQ(Var("moves"), 1);
    EXPECT_FALSE(Piece(0)->IsEnabled()) << "every piece waits for the scripts";
    EXPECT_FLOAT_EQ(puzzle->GetParts()->GetTimerRemaining(), 0.4f);
    Settle();
    EXPECT_EQ(Piece(4)->GetPosition(), before + PG50::TVec2(0.0f, 156.0f));
    // The skip leaves the board as it stands.
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::OnMouseClick,
                               controller->GetCurrentLocationRoot()->FindChild("skip_btn", true), nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("skipped"), 1);
    EXPECT_EQ(puzzle->GetCurrentIndices(), (Board{3, 0, 2, 6, 1, -1, 7, 5, 4}));
}

TEST_F(FifteenTest, TheScrambleReversedSolvesAndOnlyRaisesTheMarker) {
    controller->SetFlag(kFlag, true);
    EXPECT_FALSE(Check());
    for (int piece : {5, 7, 6, 3, 0, 1, 4, 5}) Move(piece);
    EXPECT_EQ(puzzle->GetCurrentIndices(), kSolved);
    EXPECT_EQ(Var("fails"), 0);
    EXPECT_TRUE(Check());
    EXPECT_EQ(Var("solved"), 1);
    EXPECT_FALSE(puzzle->IsComplete()) << "the scripts complete the puzzle";

    // Reset brings the scramble back, also on a complete puzzle.
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::None, nullptr, nullptr);
    puzzle->CallStaticCallback("ResetMinigame", EventKind::None, nullptr, nullptr);
    EXPECT_EQ(puzzle->GetCurrentIndices(), kScrambled);
    ExpectPiecesOnTheirCells();
    EXPECT_FALSE(Check());

    // A load lowers the marker even for a solved board.
    for (int piece : {5, 7, 6, 3, 0, 1, 4, 5}) Move(piece);
    EXPECT_TRUE(Check());
    puzzle->Save(Record());
    Reload(record);
    EXPECT_FALSE(controller->GetFlag(kFlag));
    EXPECT_EQ(puzzle->GetCurrentIndices(), kSolved);
    EXPECT_TRUE(Check());
}

TEST_F(FifteenTest, SlidesKeepTheParityAndEveryBoardSolves) {
    // One breadth-first pass from the solved board; every walk reuses it.
    auto key = [](const Board& board) {
        uint64_t packed = 0;
        for (int32_t index : board) packed = packed * 16 + uint64_t(index + 1);
        return packed;
    };
    auto neighbours = [](const Board& board) {
        std::vector<std::pair<int32_t, Board>> next;
        const int empty = int(std::find(board.begin(), board.end(), -1) - board.begin());
        for (int cell : {empty - 3, empty + 3, empty % 3 ? empty - 1 : -1, empty % 3 != 2 ? empty + 1 : -1}) {
            if (cell < 0 || cell > 8) continue;
            Board moved = board;
            std::swap(moved[size_t(cell)], moved[size_t(empty)]);
            next.emplace_back(board[size_t(cell)], moved);
        }
        return next;
    };
    std::unordered_map<uint64_t, uint8_t> distance{{key(kSolved), 0}};
    std::deque<Board> queue{kSolved};
    while (!queue.empty()) {
        const Board board = queue.front();
        queue.pop_front();
        const uint8_t d = distance[key(board)];
        for (const auto& [piece, next] : neighbours(board)) {
            if (distance.emplace(key(next), uint8_t(d + 1)).second) queue.push_back(next);
        }
    }
    ASSERT_EQ(distance.size(), 181440u);
    EXPECT_EQ(distance[key(kScrambled)], 8) << "the reversed scramble is a shortest way";

    std::mt19937 random(99);
    for (int walk = 0; walk < 6; ++walk) {
        for (int step = 0; step < 30; ++step) {
            const auto next = neighbours(puzzle->GetCurrentIndices());
            Move(next[random() % next.size()].first);
            ASSERT_EQ(cMinigameFifteen::CountInversions(puzzle->GetCurrentIndices()) % 2, 0);
        }
        ASSERT_TRUE(distance.count(key(puzzle->GetCurrentIndices())));
        while (puzzle->GetCurrentIndices() != kSolved) {
            const uint8_t d = distance[key(puzzle->GetCurrentIndices())];
            for (const auto& [piece, next] : neighbours(puzzle->GetCurrentIndices())) {
                if (distance[key(next)] + 1 == d) {
                    Move(piece);
                    break;
                }
            }
            ASSERT_EQ(distance[key(puzzle->GetCurrentIndices())] + 1, d);
        }
        EXPECT_TRUE(Check());
    }
    EXPECT_EQ(Var("fails"), 0);
}

TEST_F(FifteenTest, AMidPuzzleSaveComesBack) {
    Move(4);
    Move(1);
    const Board played = puzzle->GetCurrentIndices();
    puzzle->Save(Record());
    Reload(record);
    EXPECT_EQ(puzzle->GetCurrentIndices(), played);
    EXPECT_EQ(puzzle->GetInitialIndices(), kScrambled);
    EXPECT_EQ(puzzle->GetCells()[4].position, PG50::TVec2(164.0f, 176.0f));
    Move(1);
    Move(4);
    EXPECT_EQ(puzzle->GetCurrentIndices(), kScrambled) << "the restored cells move on";
}

// Edited records: a board no slides can make, or one whose reset or slides
// would put a piece off the board, is scrambled afresh on the level's own
// cells (one debug line naming what was wrong), and so is a record without a
// board of its own, whatever the scene's record says of the pieces; a sound
// board whose pieces the scene draws elsewhere is taken, its pieces on their
// cells.
TEST_F(FifteenTest, DamagedRecordsScrambleAfreshOnTheBoard) {
    const PG50::TVec2 farOff(5000.0f, 5000.0f);
    enum class Flag { True, False, Text };
    const struct {
        const char* what;
        Board current;
        Board initial;
        int movedCell;  // whose place the record moves to farOff, or -1
        PG50::TVec2 shift;  // by which the record moves every place
        Flag saved = Flag::True;  // "mg_fifteen_saved"
        bool pieceAlong = false;  // the scene draws the moved cell's piece there too
        const char* said = nullptr;  // the debug line's words, or null for a sound board
    } cases[] = {
        {"index 9", {3, 0, 2, 6, 1, 4, 7, 9, -1}, kScrambled, -1, {}, Flag::True, false, "cannot be played"},
        {"index -2", {3, 0, 2, 6, 1, 4, 7, -2, -1}, kScrambled, -1, {}, Flag::True, false, "cannot be played"},
        {"a piece twice", {3, 0, 2, 6, 1, 4, 7, 7, -1}, kScrambled, -1, {}, Flag::True, false, "cannot be played"},
        {"odd parity", {0, 3, 2, 6, 1, 4, 7, 5, -1}, kScrambled, -1, {}, Flag::True, false, "cannot be played"},
        {"two empty cells", {3, 0, 2, 6, 1, -1, 7, 5, -1}, kScrambled, -1, {}, Flag::True, false,
         "cannot be played"},
        {"a cell's place off the board", kScrambled, kScrambled, 4, {}, Flag::True, false, "off the board"},
        {"the first cell's place off the board", kSolved, kScrambled, 0, {}, Flag::True, false, "off the board"},
        {"a cell's place and its piece off the board", kScrambled, kScrambled, 4, {}, Flag::True, true,
         "off the board"},
        {"the grid moved right", kScrambled, kScrambled, -1, {3000.0f, 0.0f}, Flag::True, false, "off the board"},
        {"the grid moved up and left", kScrambled, kScrambled, -1, {-300.0f, -300.0f}, Flag::True, false,
         "off the board"},
        {"a piece in the last cell at the start", kScrambled, {3, 0, 2, 6, 1, 4, 7, -1, 5}, -1, {}, Flag::True, false,
         "last cell"},
        {"no board of its own", kScrambled, kScrambled, -1, {}, Flag::False, false, "holds no board"},
        {"a board flag of another type", kScrambled, kScrambled, -1, {}, Flag::Text, false, "holds no board"},
        {"the scene's pieces elsewhere", kScrambled, kScrambled, -1, {}, Flag::True, false, nullptr},
    };
    const PG50::TVec2 cell4(164.0f, 176.0f);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        puzzle->CallStaticCallback("ResetMinigame", EventKind::None, nullptr, nullptr);
        Settle();
        // The scene has the pieces where a slide left them, not where the
        // record has them.
        Move(4);
        Settle();
        const int32_t along = c.pieceAlong ? puzzle->GetCurrentIndices()[size_t(c.movedCell)] : -1;
        if (along >= 0) Piece(along)->SetPosition(farOff);
        cSaveArchive parentCase;
        cSaveArchive damaged;
        damaged.SetCurrentObject(parentCase, parentCase.PutNewObject("r"));
        if (c.saved == Flag::False) damaged.PutBool("mg_fifteen_saved", false);
        if (c.saved == Flag::Text) damaged.PutString("mg_fifteen_saved", "true");
        WriteBoard(damaged, c.current, c.initial, c.movedCell, farOff, c.shift, c.saved == Flag::True);
        PG50::pfDebugCaptureBegin();
        Reload(damaged);
        const std::string said = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(puzzle->GetCurrentIndices(), c.said ? kScrambled : c.current);
        EXPECT_TRUE(puzzle->IsStarted());
        if (c.said) {
            EXPECT_NE(said.find(std::string("minigame_fifteen: the saved ")), std::string::npos) << said;
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_EQ(said.find("afresh"), said.rfind("afresh")) << "one line: " << said;
        } else {
            EXPECT_EQ(said, "");
        }
        EXPECT_EQ(puzzle->GetCells()[4].position, cell4);
        Settle();
        ExpectPiecesOnTheirCells();
        // The reset and a slide keep every piece on the board.
        puzzle->CallStaticCallback("ResetMinigame", EventKind::None, nullptr, nullptr);
        ExpectPiecesOnTheirCells();
        Move(4);
        Settle();
        ExpectPiecesOnTheirCells();
    }
}

const char* kTaggedNames[8] = {"xa", "ya", "zb", "zc", "zd", "ze", "zf", "zg"};

class FifteenTagsTest : public FifteenTest {
protected:
    FifteenTagsTest() : FifteenTest("<minigame_fifteen move_time='0.3' multiple_choice='true'/>", kTaggedNames) {}
};

TEST_F(FifteenTagsTest, PiecesEndingAlikeStandForEachOther) {
    // Pieces 0 and 1 both end in "a". Exchanging them takes an odd
    // permutation, which slides never make: the save sets it up, and with
    // interchangeable pieces the parity does not refuse it.
    const struct {
        Board current;
        bool solved;
    } cases[] = {
        {{1, 0, 2, 3, 4, 5, 6, 7, -1}, true},
        {{0, 1, 2, 3, 4, 5, 6, 7, -1}, true},
        {{0, 2, 1, 3, 4, 5, 6, 7, -1}, false},
    };
    for (const auto& c : cases) {
        cSaveArchive parentCase;
        cSaveArchive saved;
        saved.SetCurrentObject(parentCase, parentCase.PutNewObject("r"));
        WriteBoard(saved, c.current);
        Reload(saved);
        ASSERT_EQ(puzzle->GetCurrentIndices(), c.current);
        controller->SetVar("solved", 0, 0);
        // A mismatch leaves the marker as it was.
        controller->SetFlag(kFlag, true);
        EXPECT_TRUE(Check());
        EXPECT_EQ(Var("solved"), c.solved ? 1 : 0);
    }
}

}  // namespace
}  // namespace hoe_test
