// The minichess puzzle: the attack test against a brute-force oracle, the
// hover marks, picking up and swapping, the checks that complete, the skip,
// saving, and boards the level cannot give.
#include "minigames/minigame_minichess.h"

#include <random>
#include <set>
#include <sstream>

#include "core/save_archive.h"
#include "game/minigame_host.h"
#include "minigame_fixture.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace hoe_test {
namespace {

constexpr int kSide = 4;

// Two rooks, a bishop, a knight, a king and a shield that attacks nothing.
const char* const kItems =
    "<item item='R1' moves='0,2,4,6'/><item item='R2' moves='0, 2, 4, 6'/>"
    "<item item='B' moves='1,3,5,7'/><item item='N' moves='8,9,10,11,12,13,14,15' infinite_check='false'/>"
    "<item item='K' moves='0,1,2,3,4,5,6,7,16,-1' infinite_check='false'/><item item='S' moves=''/>";
const char* const kNames[] = {"R1", "R2", "B", "N", "K", "S"};

// Starts: R1 R2 on row 0 (attacking), B on 5, N on 10, K on 15, S on 12.
// Needed: an attack-free board without the king.
std::string Level() {
    const char* start[kSide * kSide] = {"R1", "", "", "R2", "", "B", "", "", "", "", "N", "", "S", "", "", "K"};
    const char* needed[kSide * kSide] = {"R1", "", "", "", "", "R2", "", "", "", "", "N", "B", "", "", "", "S"};
    std::string level = "<minigame_minichess skip_time='30'><board_size w='4' h='4'/>" + std::string(kItems);
    for (int k = 0; k < kSide * kSide; ++k) {
        level += "<place i='" + std::to_string(k / kSide) + "' j='" + std::to_string(k % kSide) + "' place='p" +
                 std::to_string(k) + "' current='" + start[k] + "' needed='" + needed[k] + "'/>";
    }
    return level + "</minigame_minichess>";
}

// Pieces and places count their messages; places stand 100 apart, turned
// by 5 degrees a place.
std::string Objects() {
    std::string objects = "<object name='skip_btn'/>";
    auto counter = [](const std::string& name, const char* flag) {
        return std::string("<if condition='") + flag + "'><action type='SetVar' expr='" + name + "_" + (flag + 1) +
               " += 1'/></if>";
    };
    for (int k = 0; k < kSide * kSide; ++k) {
        const std::string name = "p" + std::to_string(k);
        objects += "<object name='" + name + "'><transform><position x='" + std::to_string(100 * (k % kSide)) +
                   "' y='" + std::to_string(100 * (k / kSide)) + "'/><rotation angle='" + std::to_string(5 * k) +
                   "'/></transform><event type='OnMessage'>" + counter(name, "$on") + counter(name, "$off") +
                   "</event><event type='OnMouseEnter'><action type='SetVar' expr='" + name +
                   "_enter += 1'/></event></object>";
    }
    for (const char* piece : kNames) {
        objects += std::string("<object name='") + piece + "'><event type='OnMessage'>" + counter(piece, "$on") +
                   counter(piece, "$block") + counter(piece, "$unblock") + "</event><graphics name='right'/></object>";
    }
    return objects;
}

class MinichessTest : public MinigameTest {
protected:
    explicit MinichessTest(const std::string& level = Level()) : MinigameTest(level) {}
    void SetUp() override {
        EnterFirst({{"board", "minigame_minichess", CountingRoot("board", "minigame_minichess", Objects())}});
        puzzle = static_cast<cMinigameMinichess*>(g_GameStates[GAME_STATE_MINIGAME_MINICHESS]);
        ASSERT_EQ(app->GetCurrentState(), puzzle);
    }
    void Start() { puzzle->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr); }
    cObject* Board(const std::string& name) const {
        return controller->GetCurrentLocationRoot()->FindChild(name, true);
    }
    bool Call(const char* command, const std::string& target) {
        return puzzle->CallBoundCallback(command, EventKind::OnMouseClick, Board(target), nullptr);
    }
    // Sixteen names or "." in place order.
    void Arrange(const std::string& layout) {
        std::istringstream in(layout);
        for (stMinichessPlace& place : puzzle->GetPlaces()) {
            std::string name;
            in >> name;
            place.current = puzzle->FindPiece(name);
        }
    }
    std::string Layout() const {
        std::string layout;
        for (const stMinichessPlace& place : puzzle->GetPlaces()) {
            if (!layout.empty()) layout += " ";
            layout += place.current && place.current->object ? place.current->object->GetName() : ".";
        }
        return layout;
    }
    std::set<std::string> Attacked() const {
        std::set<std::string> names;
        for (const stMinichessPiece& piece : puzzle->GetPieces()) {
            if (piece.attacked) names.insert(piece.object->GetName());
        }
        return names;
    }
    // Straight from the rules: every piece's squares, sliding up to the
    // first piece.
    std::set<std::string> Oracle() const {
        std::set<std::string> hit;
        const auto& places = puzzle->GetPlaces();
        for (int from = 0; from < kSide * kSide; ++from) {
            const stMinichessPiece* piece = places[size_t(from)].current;
            if (!piece) continue;
            for (int move : piece->moves) {
                const auto [dx, dy] = g_MinichessDirections[size_t(move)];
                for (int x = from % kSide + dx, y = from / kSide + dy; x >= 0 && x < kSide && y >= 0 && y < kSide;
                     x += dx, y += dy) {
                    if (const stMinichessPiece* other = places[size_t(y * kSide + x)].current) {
                        hit.insert(other->object->GetName());
                        break;
                    }
                    if (!piece->slides) break;
                }
            }
        }
        return hit;
    }

    cMinigameMinichess* puzzle = nullptr;
};

TEST_F(MinichessTest, TheLevelFillsTheBoard) {
    ASSERT_EQ(puzzle->GetPlaces().size(), 16u);
    EXPECT_EQ(Layout(), "R1 . . R2 . B . . . . N . S . . K");
    EXPECT_EQ(puzzle->GetPlaces()[6].object, Board("p6")) << "i = 1, j = 2 is place 6 on a width of 4";
    EXPECT_EQ(Board("N")->GetPosition(), Board("p10")->GetPosition());
    const auto& king = puzzle->GetPieces()[4];
    EXPECT_EQ(king.moves, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 6, 7})) << "16 and -1 are no directions";
    EXPECT_FALSE(king.slides);
    EXPECT_TRUE(puzzle->GetPieces()[0].slides);
    EXPECT_EQ(Attacked(), (std::set<std::string>{"K", "N", "R1", "R2", "S"})) << "the entry checks the board";
    EXPECT_EQ(Board("p5")->GetCursor(), "hand");
    EXPECT_EQ(Board("p1")->GetCursor(), "pointer");
}

TEST_F(MinichessTest, AttacksFollowTheRules) {
    const struct {
        const char* what;
        const char* layout;
        std::set<std::string> attacked;
    } cases[] = {
        {"two rooks on a row", "R1 . . R2 . . . . . . . . . . . .", {"R1", "R2"}},
        {"a shield between them", "R1 . S R2 . . . . . . . . . . . .", {"S"}},
        {"a king two squares off", "K . B . . . . . . . . . . . . .", {}},
        {"a king beside a piece", "K S . . . . . . . . . . . . . .", {"S"}},
        {"a knight jumps over", "N R1 . . R2 S . . . K . . . . . .", {"K", "N", "R2", "S"}},
        {"a bishop slides to the far corner", "B . . . . . . . . . . . . . . S", {"S"}},
        {"a blocked bishop", "B . . . . K . . . . . . . . . S", {"B", "K"}},
    };
    for (const auto& c : cases) {
        Arrange(c.layout);
        EXPECT_EQ(puzzle->CheckBoard(), c.attacked.empty()) << c.what;
        EXPECT_EQ(Attacked(), c.attacked) << c.what;
    }
    // Marks: "$block" on the attacked, "$unblock" on every piece at each
    // check, and the "right" graphic only on the free ones.
    controller->SetVar("R1_block", 0, 0);
    controller->SetVar("S_block", 0, 0);
    controller->SetVar("S_unblock", 0, 0);
    Arrange("R1 . . R2 . . . . . . . . . . S .");
    puzzle->CheckBoard();
    EXPECT_EQ(Var("R1_block"), 1);
    EXPECT_EQ(Var("S_block"), 0);
    EXPECT_EQ(Var("S_unblock"), 1);
    EXPECT_FALSE(Board("R1")->FindGraphics("right")->IsVisible());
    EXPECT_TRUE(Board("S")->FindGraphics("right")->IsVisible());
}

TEST_F(MinichessTest, HoveringMarksWithoutAttackingAndLeavingClears) {
    Start();
    Arrange(". . . . . . . . R2 . . . . . . R1");
    ASSERT_TRUE(puzzle->CheckBoard());
    ASSERT_TRUE(Call("ClickOnArea", "p15"));
    ASSERT_EQ(controller->GetCursorObject(), Board("R1"));
    Call("MouseEnter", "p9");
    // From 9 the rook reaches 5 and 1 up, 13 down, 10 and 11 right, and 8
    // left, where it hits R2.
    for (int k : {1, 5, 8, 10, 11, 13}) EXPECT_EQ(Var(("p" + std::to_string(k) + "_on").c_str()), 1) << k;
    EXPECT_EQ(Var("p0_on"), 0);
    EXPECT_EQ(Var("R2_on"), 1);
    EXPECT_TRUE(Attacked().empty()) << "hovering sets no attacked flags";
    Call("MouseLeave", "p9");
    for (int k = 0; k < 16; ++k) EXPECT_GE(Var(("p" + std::to_string(k) + "_off").c_str()), 1) << k;
}

TEST_F(MinichessTest, ClicksSwapThroughTheHandAndOnlyAnEmptyHandCompletes) {
    Start();
    Arrange("R1 . . R2 . . . . . . N B . . . S");
    // R2 from 3 onto the free place 5: nothing attacks any more.
    ASSERT_TRUE(Call("ClickOnArea", "p3"));
    EXPECT_EQ(controller->GetCursorObject(), Board("R2"));
    puzzle->CallBoundCallback("CheckPlaces", EventKind::None, nullptr, nullptr);
    EXPECT_FALSE(puzzle->IsComplete()) << "a piece in the hand";
    ASSERT_TRUE(Call("ClickOnArea", "p5"));
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_EQ(Layout(), "R1 . . . . R2 . . . . N B . . . S");
    // The level's drop handler brings the piece to its place.
    Call("OnDrop", "R2");
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("R2")->GetPosition(), Board("p5")->GetPosition());
    EXPECT_FALSE(puzzle->IsComplete()) << "dropping only checks";
    EXPECT_TRUE(Attacked().empty());
    // Swapping two pieces: the hand then holds the other one.
    Call("ClickOnArea", "p5");
    Call("ClickOnArea", "p10");
    EXPECT_EQ(controller->GetCursorObject(), Board("N"));
    EXPECT_EQ(Layout(), "R1 . . . . N . . . . R2 B . . . S");
    EXPECT_EQ(Var("p5_enter"), 2) << "each pick-up tells the place that lists the held piece";
    Call("ClickOnArea", "p5");
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    Arrange("R1 . . . . R2 . . . . N B . . . S");
    puzzle->CallBoundCallback("CheckPlaces", EventKind::None, nullptr, nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("completes"), 1);
    EXPECT_TRUE(controller->GetFlag("minigame_minichess_complete"));
}

TEST_F(MinichessTest, DoubleCheckBringsAStrayPieceBack) {
    Start();
    Arrange("R1 . . . . R2 . . . . N B . . . S");
    Board("N")->SetPosition(Board("p10")->GetPosition());
    EXPECT_TRUE(Call("DoubleCheck", "N"));
    EXPECT_FALSE(puzzle->IsComplete()) << "a piece on its place neither moves nor completes";
    Board("N")->SetPosition(PG50::TVec2(500.0f, 500.0f));
    Call("DoubleCheck", "N");
    EXPECT_TRUE(puzzle->IsComplete());
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("N")->GetPosition(), Board("p10")->GetPosition());
    // A piece no place lists stays where it is.
    puzzle->GetPlaces()[10].current = nullptr;
    Board("N")->SetPosition(PG50::TVec2(500.0f, 500.0f));
    EXPECT_TRUE(Call("DoubleCheck", "N"));
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("N")->GetPosition(), PG50::TVec2(500.0f, 500.0f));
}

TEST_F(MinichessTest, TheSkipShowsTheNeededPiecesTurnedToTheirPlaces) {
    Start();
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::OnMouseClick, Board("skip_btn"), nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("skipped"), 1);
    EXPECT_EQ(Layout(), "R1 . . . . R2 . . . . N B . . . S");
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("B")->GetPosition(), Board("p11")->GetPosition());
    EXPECT_FLOAT_EQ(Board("B")->GetRotation(), 55.0f);
    // Reset puts the start back at the next entry.
    puzzle->CallBoundCallback("ClickOnReset", EventKind::None, nullptr, nullptr);
    EXPECT_EQ(Layout(), "R1 . . R2 . B . . . . N . S . . K");
}

TEST_F(MinichessTest, CompletedWithoutTheSkipTheBoardShowsTheAnswerToo) {
    // Automatic play (and a script) completes with no skip button: the
    // start's deal is no answer, so the needed pieces are laid out, and the
    // places saved hold them.
    Start();
    ASSERT_TRUE(Call("ClickOnArea", "p3"));
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::OnComplete, nullptr, nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_EQ(Layout(), "R1 . . . . R2 . . . . N B . . . S");
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("B")->GetPosition(), Board("p11")->GetPosition());
}

TEST_F(MinichessTest, TheSkipTakesThePieceOutOfTheHandToItsPlace) {
    Start();
    ASSERT_TRUE(Call("ClickOnArea", "p3"));
    ASSERT_EQ(controller->GetCursorObject(), Board("R2"));
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::OnMouseClick, Board("skip_btn"), nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("R2")->GetPosition(), Board("p5")->GetPosition());
}

// The reset with a piece in the hand lets it go with the rest: kept in the
// hand, it went home on the board but the next click on another piece
// swapped the two, and the board judged differed from the one shown.
TEST_F(MinichessTest, TheResetTakesThePieceOutOfTheHand) {
    Start();
    ASSERT_TRUE(Call("ClickOnArea", "p5"));
    ASSERT_EQ(controller->GetCursorObject(), Board("B"));
    ASSERT_TRUE(Call("ClickOnArea", "p6"));
    ASSERT_TRUE(Call("ClickOnArea", "p6"));
    ASSERT_EQ(controller->GetCursorObject(), Board("B"));
    puzzle->CallBoundCallback("ClickOnReset", EventKind::None, nullptr, nullptr);
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_EQ(Layout(), "R1 . . R2 . B . . . . N . S . . K");
    // The next click takes the knight up and moves nothing else.
    ASSERT_TRUE(Call("ClickOnArea", "p10"));
    EXPECT_EQ(controller->GetCursorObject(), Board("N"));
    EXPECT_EQ(Layout(), "R1 . . R2 . B . . . . N . S . . K");
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("B")->GetPosition(), Board("p5")->GetPosition());
}

// A custom-minigame host holding the chess puzzle.
class cHoldingHost : public cGameState, public cMinigameHost {
public:
    explicit cHoldingHost(cGameState* held) : m_held(held) {}
    int GetId() const override { return GAME_STATE_CUSTOM_MG; }
    const char* GetName() const override { return "custom_mg_state"; }
    void SelectMinigameByName(const char*) override {}
    cGameState* GetSelectedMinigame() const override { return m_held; }
    void CreateMinigame(const std::string&, const std::string&) override {}
    std::vector<cGameState*> GetHeldMinigames() const override { return {m_held}; }

private:
    cGameState* m_held;
};

TEST_F(MinichessTest, ASkipThroughTheHostOnlyCompletes) {
    Start();
    delete g_GameStates[GAME_STATE_CUSTOM_MG];
    g_GameStates[GAME_STATE_CUSTOM_MG] = new cHoldingHost(puzzle);
    app->SetPendingState(GAME_STATE_CUSTOM_MG);
    app->ApplyPendingState();
    ASSERT_EQ(app->GetCurrentState(), g_GameStates[GAME_STATE_CUSTOM_MG]);
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::OnMouseClick, Board("skip_btn"), nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Layout(), "R1 . . R2 . B . . . . N . S . . K");
}

TEST_F(MinichessTest, RandomSwapsAgreeWithTheOracleAndSaveEveryPlace) {
    Start();
    std::mt19937 random(1234);
    for (int step = 0; step < 120; ++step) {
        // Pick up a piece, put it on another place (swapping), and put down
        // whatever the hand got back where the first one was.
        std::vector<int> occupied;
        for (int k = 0; k < 16; ++k) {
            if (puzzle->GetPlaces()[size_t(k)].current) occupied.push_back(k);
        }
        const int from = occupied[random() % occupied.size()];
        const int to = int(random() % 16);
        Call("ClickOnArea", "p" + std::to_string(from));
        Call("ClickOnArea", "p" + std::to_string(to));
        if (controller->GetCursorObject()) Call("ClickOnArea", "p" + std::to_string(from));
        ASSERT_EQ(controller->GetCursorObject(), nullptr) << step;
        const std::set<std::string> oracle = Oracle();
        ASSERT_EQ(puzzle->CheckBoard(), oracle.empty()) << Layout();
        ASSERT_EQ(Attacked(), oracle) << Layout();
        if (puzzle->IsComplete()) break;
        if (step % 10 != 0) continue;
        const std::string layout = Layout();
        cSaveArchive parent;
        cSaveArchive record;
        record.SetCurrentObject(parent, parent.PutNewObject("r"));
        puzzle->Save(record);
        puzzle->Reset();
        puzzle->Load(record);
        puzzle->OnEnter();
        ASSERT_EQ(Layout(), layout);
        for (int k = 0; k < 16; ++k) {
            const stMinichessPlace& place = puzzle->GetPlaces()[size_t(k)];
            if (!place.current) continue;
            EXPECT_EQ(place.current->object->GetPosition(), place.object->GetPosition()) << k;
            EXPECT_FLOAT_EQ(place.current->object->GetRotation(), float(5 * k)) << k;
        }
    }
}

// Edited records: one that leaves a piece of the level's board on no place
// (left out, on an unknown place, its place or itself named twice, an
// unknown piece in its stead) is laid out as the level has it, with one
// debug line; a piece named for two places beside every other keeps the
// first.
TEST_F(MinichessTest, DamagedRecordsLayOutTheLevelsBoard) {
    const std::string start = "R1 . . R2 . B . . . . N . S . . K";
    const std::vector<std::pair<const char*, const char*>> played = {
        {"p1", "R1"}, {"p2", "R2"}, {"p5", "B"}, {"p10", "N"}, {"p12", "S"}, {"p15", "K"}};
    auto without = [&](const char* piece) {
        std::vector<std::pair<const char*, const char*>> entries;
        for (const auto& entry : played) {
            if (std::string(entry.second) != piece) entries.push_back(entry);
        }
        return entries;
    };
    auto with = [](std::vector<std::pair<const char*, const char*>> entries, const char* place, const char* piece) {
        entries.emplace_back(place, piece);
        return entries;
    };
    const struct {
        const char* what;
        std::vector<std::pair<const char*, const char*>> entries;  // place, piece
        int32_t count;  // "PLACES_CNT", or 0 for the number of entries
        const char* layout;
        const char* said;  // the debug line's words, or null
    } cases[] = {
        {"a piece left out", without("K"), 0, nullptr, "leaves K on no place"},
        {"an unknown place", with(without("K"), "p99", "K"), 0, nullptr, "leaves K on no place"},
        {"a piece on two places", {{"p1", "R1"}, {"p2", "R1"}, {"p4", "K"}}, 2000000000, nullptr,
         "leaves R2 on no place"},
        {"a place named twice", with(without("K"), "p1", "K"), 0, nullptr, "leaves K on no place"},
        {"an unknown piece", with(without("K"), "p15", "Q"), 0, nullptr, "leaves K on no place"},
        {"a piece twice beside every other", with(played, "p3", "R1"), 0, ". R1 R2 . . B . . . . N . S . . K",
         nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Played from the start first, so the scene's pieces stand elsewhere.
        puzzle->Reset();
        puzzle->OnEnter();
        Start();
        Call("ClickOnArea", "p0");
        Call("ClickOnArea", "p7");
        EXPECT_EQ(controller->GetCursorObject(), nullptr);
        EXPECT_EQ(Layout(), ". . . R2 . B . R1 . . N . S . . K");
        cSaveArchive parent;
        cSaveArchive record;
        record.SetCurrentObject(parent, parent.PutNewObject("r"));
        record.PutBool("started", true);
        record.PutInt("PLACES_CNT", c.count ? c.count : int32_t(c.entries.size()));
        for (size_t i = 0; i < c.entries.size(); ++i) {
            const std::string key = "item_0" + std::to_string(i);
            record.PutString(key + ".place", c.entries[i].first);
            record.PutString(key + ".item", c.entries[i].second);
        }
        puzzle->Reset();
        puzzle->Load(record);
        PG50::pfDebugCaptureBegin();
        puzzle->OnEnter();
        const std::string said = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(Layout(), c.layout ? c.layout : start);
        if (c.said) {
            const std::string line = std::string("minigame_minichess: the saved board ") + c.said +
                                     "; the level's board is laid out\n";
            EXPECT_NE(said.find(line), std::string::npos) << said;
            EXPECT_EQ(said.find("the saved board"), said.rfind("the saved board")) << "one line: " << said;
        }
        for (const stMinichessPlace& place : puzzle->GetPlaces()) {
            if (place.current) {
                EXPECT_EQ(place.current->object->GetPosition(), place.object->GetPosition());
            }
        }
    }
}

// Boards the level cannot give leave the puzzle without places.
class MinichessBadBoard : public MinichessTest, public testing::WithParamInterface<const char*> {
protected:
    MinichessBadBoard()
        : MinichessTest(std::string("<minigame_minichess><board_size ") + GetParam() + "/>" + kItems +
                        "<place i='0' j='0' place='p0' current='R1'/></minigame_minichess>") {}
};

TEST_P(MinichessBadBoard, HasNoPlaces) {
    EXPECT_TRUE(puzzle->GetPlaces().empty());
    EXPECT_EQ(puzzle->GetPieces().size(), 6u);
    Call("ClickOnArea", "p0");
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_TRUE(puzzle->CheckBoard());
}

INSTANTIATE_TEST_SUITE_P(Sizes, MinichessBadBoard,
                         testing::Values("w='0' h='4'", "w='4' h='0'", "w='-3' h='-5'", "w='16' h='16'",
                                         "w='65536' h='65536'", "w='1'"));

// A place off the board is skipped; the others fill their own squares.
class MinichessOffBoard : public MinichessTest {
protected:
    MinichessOffBoard()
        : MinichessTest(std::string("<minigame_minichess><board_size w='3' h='2'/>") + kItems +
                        "<place i='1' j='2' place='p5' current='R1'/><place i='0' j='3' place='p3' current='R2'/>"
                        "<place i='2' j='0' place='p6'/><place i='-1' j='1' place='p1'/></minigame_minichess>") {}
};

TEST_F(MinichessOffBoard, SkipsThePlace) {
    ASSERT_EQ(puzzle->GetPlaces().size(), 6u);
    EXPECT_EQ(puzzle->GetPlaces()[5].object, Board("p5")) << "i = 1, j = 2 on a width of 3 is place 5";
    EXPECT_EQ(Layout(), ". . . . . R1");
}

}  // namespace
}  // namespace hoe_test
