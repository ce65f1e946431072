// The moons puzzle: a turn along a circle, shared slots, circles the level
// gets wrong, random turns that keep every object once, a board solved at
// entry, the reset, and saves, damaged ones among them.
#include "minigames/minigame_moons.h"

#include <random>

#include "core/save_archive.h"
#include "minigame_fixture.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// The index of a name is the slot it starts in, and each name is one letter, so a whole board
// reads as a five-letter string such as "ABCDE".
const char* const kObjects[] = {"A", "B", "C", "D", "E"};

// Five slots holding A..E; circle 0 turns slots 0-2, circle 1 slots 2-4
// (sharing slot 2), circles 2 and 4 are broken, circle 3 holds one slot.
std::string Level(const char* needed) {
    // The needed string must have at least five characters, because its character i becomes the
    // needed object of slot i: with "BCDEA", slot 0 starts with A and needs B.
    std::string level = "<minigame_moons move_time='0.2'>";
    for (int i = 0; i < 5; ++i) {
        level += std::string("<slot cell='c") + std::to_string(i) + "' start_object='" + kObjects[i] + "' needed='" +
                 needed[i] + "'/>";
    }
    // Circle 1 is written with stray spaces that the parsing has to ignore. Circle 2 names slot 7,
    // which does not exist, and circle 4 names slot 0 twice.
    return level +
           "<circle ids='0,1,2'/><circle ids=' 2, 3,4 '/><circle ids='1,7'/><circle ids='3'/>"
           "<circle ids='0,0'/></minigame_moons>";
}

// Cells stand 100 apart on one row, so cell 2 is at x = 200. The objects get no transform here;
// they count their success and failure events in variables such as "A_ok" and "A_fail".
std::string Objects() {
    std::string objects = "<object name='skip_btn'/>";
    for (int i = 0; i < 5; ++i) {
        objects += "<object name='c" + std::to_string(i) + "'><transform><position x='" + std::to_string(100 * i) +
                   "' y='50'/></transform></object>";
        const std::string name = kObjects[i];
        objects += "<object name='" + name + "'><event type='OnSuccess'><action type='SetVar' expr='" + name +
                   "_ok += 1'/></event><event type='OnFail'><action type='SetVar' expr='" + name +
                   "_fail += 1'/></event></object>";
    }
    return objects;
}

class MoonsTest : public MinigameTest {
protected:
    // Needed: two turns away (circle 0, then circle 1).
    explicit MoonsTest(const char* needed = "BCDEA") : MinigameTest(Level(needed)) {}
    // Entering the screen already checks the board once, so the event counters are not all zero
    // when a test body begins.
    void SetUp() override {
        EnterFirst({{"board", "minigame_moons", CountingRoot("board", "minigame_moons", Objects())}});
        puzzle = static_cast<cMinigameMoons*>(g_GameStates[GAME_STATE_MINIGAME_MOONS]);
        ASSERT_EQ(app->GetCurrentState(), puzzle);
    }
    void Start() { puzzle->CallStaticCallback("StartMinigame", EventKind::None, nullptr, nullptr); }
    // The circle's number travels as the callback's text parameter, which lets tests pass
    // out-of-range numbers and text that is no number.
    void Shift(const char* circle) {
        puzzle->CallBoundCallback("ShiftCircle", EventKind::OnMouseClick, nullptr, circle);
    }
    cObject* Board(const std::string& name) const {
        return controller->GetCurrentLocationRoot()->FindChild(name, true);
    }
    // One character per slot in slot order, with "-" for an empty slot, so a lost object shows up
    // in the comparison.
    std::string Slots() const {
        std::string slots;
        for (const stMoonsSlot& slot : puzzle->GetSlots()) slots += slot.current ? slot.current->GetName() : "-";
        return slots;
    }
    // The one-second update outlasts the level's move time of 0.2, so moves have ended before
    // positions are compared. Every slot must hold an object, since its current pointer is used
    // unchecked.
    void ExpectOnCells() {
        controller->GetCurrentLocationRoot()->Update(1.0f);
        for (const stMoonsSlot& slot : puzzle->GetSlots()) EXPECT_EQ(slot.current->GetPosition(), slot.cell->GetPosition());
    }
    // The reset comes before the load so that earlier turns cannot pass for restored ones;
    // entering comes last, and only then is the board compared.
    void Reload(cSaveArchive& saved) {
        puzzle->Reset();
        puzzle->Load(saved);
        puzzle->OnEnter();
    }

    cMinigameMoons* puzzle = nullptr;
};

TEST_F(MoonsTest, TurnsMoveOnlyTheirCircleAndTheLastOneCompletes) {
    EXPECT_EQ(Slots(), "ABCDE");
    EXPECT_FLOAT_EQ(puzzle->GetMoveTime(), 0.2f);
    ASSERT_EQ(puzzle->GetCircles().size(), 5u) << "broken circles keep the later ones' numbers";
    EXPECT_TRUE(puzzle->GetCircles()[2].empty());
    EXPECT_TRUE(puzzle->GetCircles()[4].empty());
    EXPECT_EQ(puzzle->GetCircles()[1], (std::vector<int32_t>{2, 3, 4}));
    Start();
    // Two broken circles, one number past the last circle and one below zero. None of them runs a
    // check either, or A's failure count below would be higher than 3.
    for (const char* nothing : {"2", "4", "5", "-1"}) Shift(nothing);
    EXPECT_EQ(Slots(), "ABCDE");
    Shift("3");
    EXPECT_EQ(Slots(), "ABCDE") << "one slot keeps its object";
    // Each slot takes the object of the next slot in the circle and the last takes the first's: A
    // B C becomes B C A.
    Shift("0");
    EXPECT_EQ(Slots(), "BCADE");
    ExpectOnCells();
    EXPECT_FALSE(puzzle->IsComplete());
    // Slots 2 to 4 hold A D E and become D E A, which gives the needed BCDEA.
    Shift("1");
    EXPECT_EQ(Slots(), "BCDEA");
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("completes"), 1);
    EXPECT_TRUE(controller->GetFlag("minigame_moons_complete"));
    // Every slot heard of each check, matched or not.
    EXPECT_EQ(Var("A_ok"), 1);
    EXPECT_EQ(Var("A_fail"), 3) << "the entry and the turns of circles 3 and 0";
    // Turning goes on after completion; the reset then leaves the board.
    Shift("x");
    EXPECT_EQ(Slots(), "CDBEA") << "no number is circle 0";
    puzzle->CallStaticCallback("ResetMinigame", EventKind::None, nullptr, nullptr);
    EXPECT_EQ(Slots(), "CDBEA");
}

TEST_F(MoonsTest, TheSkipLeavesTheBoard) {
    Start();
    // One turn leaves a board that is neither the start nor the answer, so the skip can be seen to
    // rearrange nothing.
    Shift("0");
    puzzle->CallStaticCallback("CompleteMinigame", EventKind::OnMouseClick, Board("skip_btn"), nullptr);
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("skipped"), 1);
    EXPECT_EQ(Slots(), "BCADE");
}

TEST_F(MoonsTest, RandomTurnsKeepEveryObjectAndAFullTurnUndoesOne) {
    Start();
    // The fixed seed repeats the same turns on every run.
    std::mt19937 random(7);
    for (int step = 0; step < 200; ++step) {
        const int circle = int(random() % 2);
        const std::string before = Slots();
        const std::string number = std::to_string(circle);
        Shift(number.c_str());
        // Sorting removes the order, so a lost, doubled or missing object is all that can change
        // the string.
        std::string sorted = Slots();
        std::sort(sorted.begin(), sorted.end());
        ASSERT_EQ(sorted, "ABCDE") << before;
        if (random() % 3 == 0) {
            // With the turn above these make three: ABC, BCA, CAB, then ABC again.
            for (int more = 0; more < 2; ++more) Shift(number.c_str());
            ASSERT_EQ(Slots(), before) << "three turns of a circle of three";
        }
    }
    puzzle->CallStaticCallback("ResetMinigame", EventKind::None, nullptr, nullptr);
    // The random turns may pass through the needed board, and a completed puzzle keeps its board
    // on reset, so the start is expected only otherwise.
    if (!puzzle->IsComplete()) {
        EXPECT_EQ(Slots(), "ABCDE");
        ExpectOnCells();
    }
}

TEST_F(MoonsTest, AStartedSaveKeepsTheSlotsAndAnUnstartedOneNone) {
    cSaveArchive parent;
    cSaveArchive unstarted;
    unstarted.SetCurrentObject(parent, parent.PutNewObject("u"));
    // Turning works before the start too; the board now differs from ABCDE, so the reload below
    // shows that the turn was not saved.
    Shift("0");
    puzzle->Save(unstarted);
    int32_t count = 0;
    EXPECT_FALSE(unstarted.GetInt("minigame_moons_count", count));
    Reload(unstarted);
    EXPECT_EQ(Slots(), "ABCDE");

    Start();
    Shift("0");
    cSaveArchive started;
    started.SetCurrentObject(parent, parent.PutNewObject("s"));
    puzzle->Save(started);
    Reload(started);
    EXPECT_EQ(Slots(), "BCADE");
    EXPECT_EQ(puzzle->GetSlots()[0].needed->GetName(), "B");
    // From the restored BCADE one turn of circle 1 is enough, so the loaded board is playable and
    // still checked against the level's needed objects.
    Shift("1");
    EXPECT_TRUE(puzzle->IsComplete());
}

TEST_F(MoonsTest, DamagedSavesStartFromTheStartObjects) {
    // Apart from its one fault, each record is close to the valid board BCADE, so accepting it
    // even in part would show as something other than ABCDE.
    const struct {
        const char* what;
        int count;
        std::vector<const char*> names;  // null: the member is missing
    } cases[] = {
        {"an unknown name", 5, {"B", "C", "Z", "D", "E"}},
        {"a missing name", 5, {"B", "C", nullptr, "D", "E"}},
        {"a name twice", 5, {"B", "B", "A", "D", "E"}},
        {"too few", 4, {"B", "C", "A", "D"}},
        {"too many", 6, {"B", "C", "A", "D", "E", "E"}},
        {"a huge count", 2000000000, {"B", "C", "A", "D", "E"}},
    };
    Start();
    for (const auto& c : cases) {
        // Each round moves the board off the start first, so ABCDE afterwards has to come from the
        // reload.
        Shift("0");
        cSaveArchive parent;
        cSaveArchive saved;
        saved.SetCurrentObject(parent, parent.PutNewObject("r"));
        saved.PutBool("started", true);
        saved.PutInt("minigame_moons_count", c.count);
        // Only the listed names are written, whatever the count claims: the huge count has just
        // five members behind it.
        for (size_t i = 0; i < c.names.size(); ++i) {
            if (c.names[i]) saved.PutString("minigame_moons_cell_" + std::to_string(i), c.names[i]);
        }
        Reload(saved);
        EXPECT_EQ(Slots(), "ABCDE") << c.what;
        ExpectOnCells();
    }
}

class MoonsSolvedTest : public MoonsTest {
protected:
    // The needed order equals the start order, so the check at entry finds every slot matched.
    MoonsSolvedTest() : MoonsTest("ABCDE") {}
};

// Nothing here starts the minigame or turns a circle; a count of one each means the entry checked
// the board exactly once.
TEST_F(MoonsSolvedTest, ABoardSolvedAtEntryCompletesWithItsEvents) {
    EXPECT_TRUE(puzzle->IsComplete());
    EXPECT_EQ(Var("completes"), 1);
    for (const char* name : kObjects) EXPECT_EQ(Var((std::string(name) + "_ok").c_str()), 1) << name;
}

}  // namespace
}  // namespace hoe_test
