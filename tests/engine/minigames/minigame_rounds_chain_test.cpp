// The rounds-chain puzzle: head and tail drags, the areas a chain may not
// enter, a move in progress, a chain of one piece, the pointer tracking,
// the completion check, random drags that keep the board whole, and saves,
// damaged ones among them.
#include "minigames/minigame_rounds_chain.h"

#include <map>
#include <random>

#include "core/save_archive.h"
#include "minigame_fixture.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// Areas 1..8 in two rows of four, 100 apart, each linked to its grid
// neighbours. Red r1 r2 r3 lies on 1 2 3, blue b1 on 8; solved when red
// lies on 2 3 4. Area 6 also names links that do not exist; a third chain
// repeats the piece name r1.
const char* const kLevel =
    "<minigame_rounds_chain color='hand' move_time='0.2'>"
    "<area object='1_area' current='r1' linked='2,5'/>"
    "<area object='2_area' current='r2' needed='red' linked='1,3,6'/>"
    "<area object='3_area' current='r3' needed='red' linked='2,4,7'/>"
    "<area object='4_area' needed='red' linked='3,8'/>"
    "<area object='5_area' linked='1,6'/>"
    "<area object='6_area' linked='0,2,5,7,9'/>"
    "<area object='7_area' linked='3,6,8'/>"
    "<area object='8_area' current='b1' needed='blue' linked='4,7'/>"
    "<chain color='red' container='red_chain' areas='1,2,3'/>"
    "<chain color='blue' container='blue_chain' areas='8'/>"
    "<chain color='green' container='twin_chain' areas='5'/>"
    "</minigame_rounds_chain>";

// The names here have to agree with kLevel: 1_area to 8_area, the three chain containers, and the
// pieces the level calls current. The hand adds one to steps for each OnSuccess it hears, which
// lets a test count the steps of a move.
std::string Objects() {
    std::string objects = "<object name='skip_btn'/><object name='hand'><event type='OnSuccess'><action type='SetVar' expr='steps += 1'/>"
                          "</event></object>";
    for (int k = 1; k <= 8; ++k) {
        const std::string n = std::to_string(k);
        // The column is (k - 1) % 4 and the row (k - 1) / 4, so area 6 stands at x 100, y 100,
        // below area 2 and right of area 5, as its links say. The rectangle is relative to that
        // position, so area 6 covers 100 to 200 both ways. Each area counts its OnMouseEnter
        // events in a variable of its own, entered6 for this one.
        objects += "<object name='" + n + "_area'><transform><position x='" + std::to_string(100 * ((k - 1) % 4)) +
                   "' y='" + std::to_string(100 * ((k - 1) / 4)) +
                   "'/></transform><area x='0' y='0' w='100' h='100' relative='true'/>"
                   "<event type='OnMouseEnter'><action type='SetVar' expr='entered" +
                   n + " += 1'/></event><graphics name='up'/><graphics name='down'/><graphics name='left'/>"
                   "<graphics name='right'/></object>";
    }
    auto pieces = [](const char* container, std::vector<const char*> names) {
        std::string chain = std::string("<object name='") + container + "'>";
        for (const char* name : names) chain += std::string("<object name='") + name + "'/>";
        return chain + "</object>";
    };
    // Two objects are named r1, one in red_chain and one in twin_chain; this is what makes the
    // level's third chain unusable.
    return objects + pieces("red_chain", {"r1", "r2", "r3"}) + pieces("blue_chain", {"b1"}) +
           pieces("twin_chain", {"g1", "r1"});
}

// Each test begins on a started puzzle with red on 1 2 3 and blue on 8. Apart from the pointer
// test, input goes in as named callbacks and not through the mouse, so a test fixes exactly which
// areas are entered and in what order.
class RoundsChainTest : public MinigameTest {
protected:
    RoundsChainTest() : MinigameTest(kLevel) {}
    void SetUp() override {
        EnterFirst({{"board", "minigame_rounds_chain", CountingRoot("board", "minigame_rounds_chain", Objects())}});
        puzzle = static_cast<cMinigameRoundsChain*>(g_GameStates[GAME_STATE_MINIGAME_ROUNDS_CHAIN]);
        ASSERT_EQ(app->GetCurrentState(), puzzle);
        // Entering the screen does not start the puzzle by itself; this command does.
        puzzle->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr);
        // The scripts hide the arrows.
        for (const stRoundsChainArea& area : puzzle->GetAreas()) {
            // With all of them hidden first, an arrow seen later is one that a press has shown.
            for (cGraphics* arrow : area.object->GetGraphics()) arrow->SetVisible(false, 0.0f);
        }
    }
    // The position check on Board("r1") in the first drag test needs this search to give the red
    // chain's r1, not its twin.
    cObject* Board(const std::string& name) const {
        return controller->GetCurrentLocationRoot()->FindChild(name, true);
    }
    // The number is the one in the area's name, 1 to 8, so it is one more than the index into
    // GetAreas().
    void Call(const char* command, int area) {
        puzzle->CallBoundCallback(command, EventKind::OnMouseClick, Board(std::to_string(area) + "_area"), nullptr);
    }
    // Press on one area, enter the others, check and release.
    void Drag(int from, std::vector<int> through) {
        // No time passes in a drag. The areas change hands within the calls, while the pieces'
        // drawn positions need an Update of the location root to catch up.
        Call("MouseDown", from);
        for (int area : through) {
            Call("MouseEnter", area);
            // A move leaves the puzzle busy until this check, and a busy puzzle ignores the next
            // area entered. Without it Drag(8, {7, 6}) would stop with b1 on 7.
            puzzle->CallBoundCallback("CheckForComplete", EventKind::None, nullptr, nullptr);
        }
        puzzle->CallBoundCallback("MouseUp", EventKind::None, nullptr, nullptr);
    }
    // Each area's piece, "." for none.
    std::string Pieces() const {
        // Goes by area, not by chain, so the place in the string is the area: "r2 r3 . . r1 . .
        // b1" has the red head on 5 and its tail on 2.
        std::string pieces;
        for (const stRoundsChainArea& area : puzzle->GetAreas()) {
            pieces += (pieces.empty() ? "" : " ") + (area.current ? area.current->GetName() : std::string("."));
        }
        return pieces;
    }
    // The colour an area stores is separate from the piece on it, so the tests compare both
    // strings to catch one changing without the other.
    std::string Values() const {
        std::string values;
        for (const stRoundsChainArea& area : puzzle->GetAreas()) values += (values.empty() ? "" : " ") + area.value;
        return values;
    }
    // Makes record write into a new object inside parent. The callers declare parent first, so it
    // is destroyed after the record that refers to it.
    static cSaveArchive& Record(cSaveArchive& parent, cSaveArchive& record) {
        record.SetCurrentObject(parent, parent.PutNewObject("r"));
        return record;
    }
    // Reset comes first so that what the tests read afterwards comes from the record and not from
    // the board still in memory. The board is compared after OnEnter, when loading and entry have
    // both had their turn.
    void Reload(cSaveArchive& saved) {
        puzzle->Reset();
        puzzle->Load(saved);
        puzzle->OnEnter();
    }

    cMinigameRoundsChain* puzzle = nullptr;
};

TEST_F(RoundsChainTest, TheLevelLeavesOutWhatDoesNotExist) {
    ASSERT_EQ(puzzle->GetChains().size(), 2u) << "the chain repeating r1 is left out";
    // Index 5 is area 6. Of its links 0, 2, 5, 7 and 9, the ones with no area, 0 and 9, are gone.
    EXPECT_EQ(puzzle->GetAreas()[5].linked, (std::vector<int32_t>{2, 5, 7}));
    EXPECT_EQ(Pieces(), "r1 r2 r3 . . . . b1");
    // Areas that need red but hold nothing, such as 4, still read empty: the value tells what lies
    // there, not what is wanted.
    EXPECT_EQ(Values(), "red red red empty empty empty empty blue");
    EXPECT_EQ(puzzle->GetControllerObject(), Board("hand"));
}

TEST_F(RoundsChainTest, TheHeadLeadsForwardsAndTheTailBackwards) {
    // Area 1 holds r1, the head. Its links are 2, which r2 occupies, and 5, which is free and lies
    // straight below, hence the down arrow checked there.
    Call("MouseDown", 1);
    EXPECT_EQ(controller->GetCursorObject(), Board("hand"));
    EXPECT_TRUE(Board("5_area")->FindGraphics("down")->IsVisible()) << "the free linked area shows its arrow";
    EXPECT_FALSE(Board("2_area")->FindGraphics("right")->IsVisible()) << "an occupied one does not";
    // The head takes 5 and each piece takes the area of the one before it: r2 goes from 2 to 1 and
    // r3 from 3 to 2, which frees 3.
    Call("MouseEnter", 5);
    EXPECT_EQ(Pieces(), "r2 r3 . . r1 . . b1");
    EXPECT_EQ(Values(), "red red empty empty red empty empty blue");
    EXPECT_TRUE(puzzle->IsBusy());
    EXPECT_EQ(Var("steps"), 3) << "one step sound a piece";
    // Area 6 is free and linked to 5, so being busy is the one thing that stops this move. The
    // same call works after the check.
    Call("MouseEnter", 6);
    EXPECT_EQ(Pieces(), "r2 r3 . . r1 . . b1") << "busy until the check";
    puzzle->CallBoundCallback("CheckForComplete", EventKind::None, nullptr, nullptr);
    Call("MouseEnter", 6);
    EXPECT_EQ(Pieces(), "r3 . . . r2 r1 . b1");
    // One second is well past the move_time of 0.2, so the piece has arrived when its position is
    // compared.
    controller->GetCurrentLocationRoot()->Update(1.0f);
    EXPECT_EQ(Board("r1")->GetPosition(), Board("6_area")->GetPosition());
    puzzle->CallBoundCallback("CheckForComplete", EventKind::None, nullptr, nullptr);
    puzzle->CallBoundCallback("MouseUp", EventKind::None, nullptr, nullptr);

    // Back by the tail: the tail enters the new area, the rest follow it.
    puzzle->CallStaticCallback("ResetMinigame", EventKind::None, nullptr, nullptr);
    EXPECT_EQ(Pieces(), "r1 r2 r3 . . . . b1");
    // Pulled by the tail, r3 takes 4, r2 takes 3 and r1 takes 2, so red covers the three areas
    // that need it while blue still lies on 8.
    Drag(3, {4});
    EXPECT_EQ(Pieces(), ". r1 r2 r3 . . . b1");
    EXPECT_TRUE(puzzle->IsComplete()) << "every area holds its colour, untouched ones empty";
    EXPECT_EQ(Var("completes"), 1);
}

TEST_F(RoundsChainTest, BlockedAreasMiddlePiecesAndAChainOfOne) {
    // From area 1, entering 2 fails because r2 is on it, 3 is both taken and unlinked, and 7 and 6
    // are free but not linked to 1.
    Drag(1, {2, 3, 7, 6});
    EXPECT_EQ(Pieces(), "r1 r2 r3 . . . . b1") << "occupied areas and unlinked ones";
    // Area 6 is free and linked to 2, so it is r2's place in the middle of the chain that forbids
    // the move.
    Drag(2, {6});
    EXPECT_EQ(Pieces(), "r1 r2 r3 . . . . b1") << "a middle piece is held but never leads";
    EXPECT_EQ(controller->GetCursorObject(), Board("hand")) << "from the first drag";
    // A single piece is both head and tail. It steps to 7 and then to 6, and each area it leaves
    // turns empty.
    Drag(8, {7, 6});
    EXPECT_EQ(Pieces(), "r1 r2 r3 . . b1 . .");
    EXPECT_EQ(Values(), "red red red empty empty blue empty empty");
    // Area 8 is free by now and linked to 4, so what stops this drag is that 4 has no piece to
    // pick up.
    Drag(4, {8});
    EXPECT_EQ(Pieces(), "r1 r2 r3 . . b1 . .") << "an empty area holds nothing";
    EXPECT_FALSE(puzzle->IsComplete());
    // The skip leaves the board as it stands.
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::OnMouseClick, Board("skip_btn"), nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("skipped"), 1);
    EXPECT_EQ(Pieces(), "r1 r2 r3 . . b1 . .");
}

TEST_F(RoundsChainTest, TheHeldEndFollowsThePointerOverTheAreas) {
    // The point lies in area 2, which covers x 100 to 200 and y 0 to 100. This frame is the
    // control: the same pointer counts once a piece is held.
    input->pointer = PG50::TPoint(150, 50);
    Frame();
    EXPECT_EQ(Var("entered2"), 0) << "nothing held";
    // Area 3 holds the tail. Area 2 is occupied and could not be entered by a move, yet its
    // OnMouseEnter still runs.
    Call("MouseDown", 3);
    Frame();
    EXPECT_EQ(Var("entered2"), 1);
    // This point is in area 8, which starts at x 300, y 100.
    input->pointer = PG50::TPoint(350, 150);
    Frame();
    EXPECT_EQ(Var("entered8"), 1);
    // The tail moves to 4 and no check follows, so the puzzle is still busy in the next frame.
    Call("MouseEnter", 4);
    Frame();
    EXPECT_EQ(Var("entered8"), 1) << "a move in progress holds the pointer off";
}

TEST_F(RoundsChainTest, RandomDragsKeepTheBoardWholeAndSaveIt) {
    // A fixed seed repeats the same drags on each run, so a failure can be reproduced.
    std::mt19937 random(31337);
    // Gives the area's number, not its index, and 0 for a piece that lies nowhere. Callers
    // subtract 1 to index, which holds because the checks of the step before found each piece on
    // an area.
    auto areaOf = [this](const cObject* piece) {
        for (size_t i = 0; i < puzzle->GetAreas().size(); ++i)
            if (puzzle->GetAreas()[i].current == piece) return int(i) + 1;
        return 0;
    };
    for (int step = 0; step < 300; ++step) {
        // The modulus is the number of chains, two. For the blue chain front and back are the same
        // piece, so either draw picks b1.
        const stRoundsChainChain& chain = puzzle->GetChains()[random() % 2];
        const cObject* end = random() % 2 ? chain.pieces.front() : chain.pieces.back();
        const int from = areaOf(end);
        const std::vector<int32_t>& linked = puzzle->GetAreas()[size_t(from - 1)].linked;
        // The target is linked but may be occupied, so some drags move nothing; the checks below
        // must hold for those as well.
        Drag(from, {linked[random() % linked.size()]});

        std::map<const cObject*, int> seen;
        for (const stRoundsChainArea& area : puzzle->GetAreas()) {
            if (area.current) ++seen[area.current];
        }
        for (const stRoundsChainChain& c : puzzle->GetChains()) {
            for (size_t i = 0; i < c.pieces.size(); ++i) {
                // Reading the map with [] adds a missing piece with a count of 0, so a lost piece
                // fails here as surely as one that lies on two areas.
                ASSERT_EQ(seen[c.pieces[i]], 1) << Pieces();
                const stRoundsChainArea& area = puzzle->GetAreas()[size_t(areaOf(c.pieces[i]) - 1)];
                ASSERT_EQ(area.value, c.color) << Pieces();
                if (i == 0) continue;
                // Pieces next to each other in a chain must lie on linked areas. A move that took
                // pieces along in the wrong order would break this even with each of them on one
                // area.
                const auto& links = puzzle->GetAreas()[size_t(areaOf(c.pieces[i - 1]) - 1)].linked;
                ASSERT_NE(std::find(links.begin(), links.end(), areaOf(c.pieces[i])), links.end()) << Pieces();
            }
        }
        // r1, r2, r3 and b1 make four. A fifth entry would be an object on the board that belongs
        // to neither chain.
        ASSERT_EQ(seen.size(), 4u);
        // Steps 0, 37, 74 and so on to 296 save and reload, nine times in all. The drags then go
        // on from the restored board, which tests that it can still be played.
        if (step % 37 != 0) continue;
        const std::string pieces = Pieces();
        const std::string values = Values();
        cSaveArchive parent;
        cSaveArchive record;
        puzzle->Save(Record(parent, record));
        Reload(record);
        ASSERT_EQ(Pieces(), pieces);
        ASSERT_EQ(Values(), values);
    }
}

TEST_F(RoundsChainTest, EmptyAreasSaveTrueAndDamagedBoardsStartOver) {
    Drag(1, {5});
    cSaveArchive parent;
    cSaveArchive record;
    puzzle->Save(Record(parent, record));
    bool empty = false;
    // After the drag r1 is on 5, r2 on 1 and r3 on 2, so area 3, cell 2 when counted from 0, is
    // empty. Its Obj is a bool there and a piece's name elsewhere.
    EXPECT_TRUE(record.GetBool("cell_2.Obj", empty));
    EXPECT_TRUE(empty);
    // The true of an empty area is the saved form, not damage to report.
    PG50::pfDebugCaptureBegin();
    Reload(record);
    const std::string said = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(said.find("cell_"), std::string::npos) << said;
    EXPECT_EQ(Pieces(), "r2 r3 . . r1 . . b1");

    // Boards no drags make start over, with one debug line: a piece in two
    // areas, one in none, and something no chain moves closing an area.
    const struct {
        const char* what;
        std::vector<const char*> layout;  // "" for an empty area
    } cases[] = {
        {"r1 in two areas", {"r1", "r3", "", "", "r1", "", "", "b1"}},
        {"r2 in none", {"", "r3", "", "", "r1", "", "", "b1"}},
        {"no chain's object in an area", {"r1", "r2", "r3", "", "hand", "", "", "b1"}},
        {"a left-out chain's piece in an area", {"r1", "r2", "r3", "g1", "", "", "", "b1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // In the first case area 1 holds the middle piece r2, so nothing moves, but the board just
        // reloaded already differs from the starting one, and starting over can be told from
        // keeping it.
        Drag(1, {5});
        cSaveArchive damagedParent;
        cSaveArchive damaged;
        Record(damagedParent, damaged);
        damaged.PutBool("mg_rounds_chain", true);
        damaged.PutInt("cells_count", 8);
        for (int i = 0; i < 8; ++i) {
            const std::string cell = "cell_" + std::to_string(i);
            const char* piece = c.layout[size_t(i)];
            damaged.PutString(cell + ".Name", std::to_string(i + 1) + "_area");
            if (*piece) {
                damaged.PutString(cell + ".Obj", piece);
            } else {
                damaged.PutBool(cell + ".Obj", true);
            }
            damaged.PutString(cell + ".Color", *piece ? "red" : "empty");
        }
        PG50::pfDebugCaptureBegin();
        Reload(damaged);
        const std::string saidNow = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(Pieces(), "r1 r2 r3 . . . . b1");
        EXPECT_EQ(Values(), "red red red empty empty empty empty blue");
        EXPECT_NE(saidNow.find("minigame_rounds_chain: the saved board"), std::string::npos) << saidNow;
        // The first and last place of the words are the same, so they were said once.
        EXPECT_EQ(saidNow.find("the saved board"), saidNow.rfind("the saved board")) << saidNow;
    }
}

// Edited records a drag could make: another whole board than the one the
// scene draws is played where the record has it, each piece put at its area
// and moved by a drag from there; and an area's colour is its piece's,
// whatever the record says, so the board is judged by what lies on it.
TEST_F(RoundsChainTest, ARestoredBoardIsDrawnAndJudgedByItsPieces) {
    const struct {
        const char* what;
        std::vector<const char*> layout;  // "" for an empty area
        std::vector<const char*> colours;
        const char* said;  // the debug line's words, or null
        bool solved;
    } cases[] = {
        {"another whole board",
         {"", "r1", "r2", "", "", "", "r3", "b1"},
         {"empty", "red", "red", "empty", "empty", "empty", "red", "blue"},
         nullptr,
         false},
        {"an empty area saved red and a blue piece saved red",
         {"", "r1", "r2", "r3", "", "", "", "b1"},
         {"red", "red", "red", "red", "empty", "empty", "empty", "red"},
         "another colour than its piece's",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The scene draws the pieces where a drag left them.
        Drag(1, {5});
        // Lets the move finish, so the pieces stand away from where the record will put them: r1
        // at area 5, while the first case has it on 2.
        controller->GetCurrentLocationRoot()->Update(1.0f);
        cSaveArchive parent;
        cSaveArchive edited;
        Record(parent, edited);
        // The restored board is checked and dragged below, so the record has to bring back a
        // puzzle in play.
        edited.PutBool("started", true);
        edited.PutBool("mg_rounds_chain", true);
        edited.PutInt("cells_count", 8);
        std::string pieces;
        for (int i = 0; i < 8; ++i) {
            const std::string cell = "cell_" + std::to_string(i);
            const char* piece = c.layout[size_t(i)];
            edited.PutString(cell + ".Name", std::to_string(i + 1) + "_area");
            if (*piece) {
                edited.PutString(cell + ".Obj", piece);
            } else {
                edited.PutBool(cell + ".Obj", true);
            }
            edited.PutString(cell + ".Color", c.colours[size_t(i)]);
            pieces += (i ? " " : "") + std::string(*piece ? piece : ".");
        }
        PG50::pfDebugCaptureBegin();
        Reload(edited);
        const std::string said = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(Pieces(), pieces);
        std::string values;
        // The expected colours are worked out from the pieces' names, r for red and otherwise
        // blue, and not from the record's own colours, which are wrong in the second case.
        for (const stRoundsChainArea& area : puzzle->GetAreas()) {
            const cObject* piece = area.current;
            values += (values.empty() ? "" : " ") +
                      std::string(!piece ? "empty" : piece->GetName()[0] == 'r' ? "red" : "blue");
        }
        EXPECT_EQ(Values(), values);
        if (c.said) {
            EXPECT_NE(said.find(std::string("minigame_rounds_chain: the saved board gives ") + "an area " + c.said),
                      std::string::npos)
                << said;
        } else {
            EXPECT_EQ(said.find("the saved board"), std::string::npos) << said;
        }
        const auto expectDrawnOnTheirAreas = [this] {
            for (const stRoundsChainArea& area : puzzle->GetAreas()) {
                if (!area.current) continue;
                EXPECT_EQ(area.current->GetPosition(), area.object->GetPosition()) << Pieces();
            }
        };
        // No Update comes between the load and this check, so the pieces have to be put in place
        // at once and not slide there.
        expectDrawnOnTheirAreas();
        puzzle->CallBoundCallback("CheckForComplete", EventKind::None, nullptr, nullptr);
        EXPECT_EQ(puzzle->IsComplete(), c.solved);
        if (c.solved) continue;
        // The tail pulled from where it is drawn.
        Drag(7, {6});
        controller->GetCurrentLocationRoot()->Update(1.0f);
        EXPECT_EQ(Pieces(), ". . r1 . . r3 r2 b1");
        expectDrawnOnTheirAreas();
    }
}

}  // namespace
}  // namespace hoe_test
