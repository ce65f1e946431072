// A running match-three board: swaps by clicks and by a drag, runs and what
// they do to ice, dirt, items and goals, refills, the win, the cleared field,
// the reshuffle of a board without a move, and the hint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/game_controller.h"
#include "script/event.h"
#include "match_three_fixture.h"
#include "pg50/debug.h"
#include "pg50/random.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "support/png_writer.h"

namespace hoe_test {
namespace {

using Signals = std::vector<std::string>;

const std::vector<std::string> kPlain4 = {"1111", "1111", "1111", "1111"};
// No run lies ready; swapping (0, 1) up makes a row of three 0s, swapping
// (2, 2) right makes nothing, and the one move from an inner cell is (1, 2)
// down.
const std::vector<std::string> kLayout = {"0123", "1002", "2310", "3231"};
const char* const kLaid = "0123/1002/2310/3231";

cObject* Blocker(cGameController* controller) {
    return controller->GetCurrentLocationRoot()->FindChild("game_field_blocker", false);
}

cObject* Hint(cGameController* controller) {
    return controller->GetCurrentLocationRoot()->FindChild("game_hint", false);
}

bool Marked(const cObject* chip, const char* mark) {
    return chip && chip->FindGraphics(mark)->IsVisible();
}

class MatchThreePlay : public MatchThreeTest {
protected:
    void Open(const std::vector<std::string>& form, const std::vector<std::string>& chips,
              const std::string& attributes = std::string(), const std::string& extra = std::string()) {
        PG50::TRandom::Seed(1);
        Start({.levels = Level(form, attributes), .extra = extra});
        Build();
        Lay(chips);
        TakeSignals();
    }
    // Frames until the swap under way is resolved.
    void Resolve() {
        for (int i = 0; i < 50 && screen->GetSwapDirection() != PG50::TPoint(0, 0); ++i) Frame();
        ASSERT_EQ(screen->GetSwapDirection(), PG50::TPoint(0, 0));
    }
};

TEST_F(MatchThreePlay, TwoClicksSwapAndTheRunIsCountedOnce) {
    Open(kPlain4, kLayout);
    cMatchThreeState::CmdClickOnChip(6, Chip(0, 1));
    EXPECT_EQ(screen->GetSelectedCell(), Cell(0, 1));
    EXPECT_TRUE(Marked(Chip(0, 1), "click_selection"));
    for (auto [x, y] : {std::pair{0, 1}, {1, 1}, {0, 0}, {0, 2}}) EXPECT_TRUE(Marked(Chip(x, y), "possible_move"));
    EXPECT_FALSE(Marked(Chip(2, 1), "possible_move"));

    cMatchThreeState::CmdClickOnChip(6, Chip(0, 0));
    EXPECT_EQ(screen->GetSwapDirection(), PG50::TPoint(0, -1));
    EXPECT_EQ(screen->GetSelectedCell(), nullptr);
    EXPECT_FALSE(Marked(Chip(0, 0), "click_selection"));
    EXPECT_EQ(TakeSignals(), (Signals{"board $match3_mouse_click", "board $match3_mouse_click",
                                      "board $match3_swap_tiles"}));
    // A click while the swap runs does nothing.
    cMatchThreeState::CmdClickOnChip(6, Chip(3, 3));
    EXPECT_EQ(screen->GetSelectedCell(), nullptr);

    Resolve();
    EXPECT_EQ(screen->GetGoalCounters(), (std::vector<int>{3, 0, 0, 0, 0}));
    EXPECT_EQ(TakeSignals(), (Signals{"cell_0x1/chip sent off", "cell_1x1/chip sent off", "cell_2x1/chip sent off",
                                      "board $match3_there_is_a_match"}));

    ASSERT_TRUE(Settle());
    EXPECT_EQ(Chips().find('.'), std::string::npos) << Chips();
    EXPECT_FALSE(screen->GetGrid().HasRun()) << Chips();
    EXPECT_EQ(Chip(0, 2)->GetPosition(), Chip(0, 2)->GetPivot()) << "every chip at rest in its cell";
}

TEST_F(MatchThreePlay, ASwapWithoutARunGoesBackUncounted) {
    Open(kPlain4, kLayout);
    cObject* left = Chip(2, 2);
    cMatchThreeState::CmdClickOnChip(6, left);
    cMatchThreeState::CmdClickOnChip(6, Chip(3, 2));
    EXPECT_EQ(Chip(3, 2), left);
    ASSERT_TRUE(Settle());
    EXPECT_EQ(Chips(), kLaid);
    EXPECT_EQ(Chip(2, 2), left);
    EXPECT_EQ(screen->GetGoalCounters(), (std::vector<int>{0, 0, 0, 0, 0}));
    EXPECT_EQ(screen->GetSelectedCell(), nullptr);

    // A click on a cell that is no neighbour moves the selection there.
    cMatchThreeState::CmdClickOnChip(6, Chip(0, 0));
    cMatchThreeState::CmdClickOnChip(6, Chip(2, 0));
    EXPECT_EQ(screen->GetSwapDirection(), PG50::TPoint(0, 0));
    EXPECT_EQ(screen->GetSelectedCell(), Cell(2, 0));
}

TEST_F(MatchThreePlay, DragsSwapTowardsTheLargerMovement) {
    struct Case {
        int dx, dy;
        PG50::TPoint direction;
    } cases[] = {{20, 20, {0, 1}}, {-25, 5, {-1, 0}}, {3, -4, {0, -1}}, {0, 0, {0, 0}}};
    Open(kPlain4, kLayout);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        Lay(kLayout);
        input->pointer = {100, 100};
        cMatchThreeState::CmdClickOnChip(6, Chip(1, 1));
        // Released on the selected chip itself: the marks show again.
        screen->OnClick(0, Chip(1, 1));
        EXPECT_EQ(screen->GetSwapDirection(), PG50::TPoint(0, 0));
        EXPECT_EQ(screen->GetSelectedCell(), Cell(1, 1));

        // Pressed on it again and released elsewhere, over nothing.
        input->pointer = {100 + c.dx, 100 + c.dy};
        controller->SetPressedObject(Chip(1, 1));
        screen->OnClick(0, nullptr);
        controller->SetPressedObject(nullptr);
        EXPECT_EQ(screen->GetSwapDirection(), c.direction);
        if (c.direction == PG50::TPoint(0, 0)) {
            EXPECT_EQ(screen->GetSelectedCell(), nullptr);
        }
        ASSERT_TRUE(Settle());
    }
}

// A chip chosen whose move up makes a run, then a click far above it that
// was not pressed on it (off the board, on a button) or a right click: the
// chip is let go, and nothing moves.
TEST_F(MatchThreePlay, AClickNotPressedOnTheChosenChipLetsItGoWithoutAMove) {
    Open(kPlain4, kLayout);
    cObject* board = controller->GetCurrentLocationRoot();
    const struct {
        const char* label;
        int button;
        cObject* target;
    } cases[] = {{"a click off the board", 0, board}, {"a right click", 1, board}, {"a right click over nothing", 1, nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Lay(kLayout);
        input->pointer = {100, 100};
        cMatchThreeState::CmdClickOnChip(6, Chip(0, 1));
        ASSERT_TRUE(Marked(Chip(0, 1), "click_selection"));
        input->pointer = {110, -300};
        controller->SetPressedObject(c.button == 0 ? c.target : nullptr);
        screen->OnClick(c.button, c.target);
        controller->SetPressedObject(nullptr);
        EXPECT_EQ(screen->GetSwapDirection(), PG50::TPoint(0, 0));
        EXPECT_EQ(screen->GetSelectedCell(), nullptr);
        EXPECT_FALSE(Marked(Chip(0, 1), "click_selection"));
        EXPECT_EQ(Chips(), kLaid);
    }
}

// Chips that answer their press as their click ("OnMouseDown" calling
// "ClickOnChip" beside "OnMouseClick"), pressed and released as the
// controller's frame dispatches them: the press goes to the chip, the
// release clicks it only where it was let go over it, and the screen's hook
// is told of the release.
class MatchThreePress : public MatchThreePlay {
protected:
    void OpenPressed() {
        PG50::TRandom::Seed(1);
        Start({.levels = Level(kPlain4),
               .chipChildren = "<event type='OnMouseDown'><action type='ClickOnChip'/></event>"});
        Build();
        Lay(kLayout);
        TakeSignals();
    }
    void Press(cObject* chip, PG50::TPoint at) {
        input->pointer = at;
        controller->SetPressedObject(chip);
        chip->FireEvent(EventKind::OnMouseDown, false);
    }
    // With something carried the release uses it on the chip: no click.
    void Release(cObject* over, PG50::TPoint at, bool carried = false) {
        input->pointer = at;
        cObject* pressed = controller->GetPressedObject();
        if (over && over == pressed && !carried) pressed->FireEvent(EventKind::OnMouseClick, false);
        screen->OnClick(0, over == pressed ? over : nullptr);
        controller->SetPressedObject(nullptr);
    }
};

// A drag from a chip not chosen before swaps towards the movement, and the
// run it makes counts once; a drag that leads nowhere (off the board) lets
// the chip go, and shows no choice.
TEST_F(MatchThreePress, ADragFromAnyChipSwapsTowardsItsMovement) {
    OpenPressed();
    Press(Chip(0, 1), {100, 100});
    Release(Chip(0, 0), {104, 40});
    EXPECT_EQ(screen->GetSwapDirection(), PG50::TPoint(0, -1));
    Resolve();
    EXPECT_EQ(screen->GetGoalCounters(), (std::vector<int>{3, 0, 0, 0, 0}));
    ASSERT_TRUE(Settle());

    Lay(kLayout);
    Press(Chip(0, 0), {100, 100});
    Release(nullptr, {30, 102});
    EXPECT_EQ(screen->GetSwapDirection(), PG50::TPoint(0, 0));
    EXPECT_EQ(screen->GetSelectedCell(), nullptr);
    EXPECT_FALSE(Marked(Chip(0, 0), "click_selection"));
    EXPECT_FALSE(Marked(Chip(1, 0), "possible_move"));
    EXPECT_EQ(Chips(), kLaid);
}

// The click way still plays: a click chooses (told once), a click on a chip
// that is no neighbour moves the choice, a click on a neighbour swaps. The
// release of that last press, held until the swap without a run has gone
// back, chooses nothing; and with something carried a press chooses nothing.
TEST_F(MatchThreePress, APressChoosesAndTheClickEndingItChoosesNothingMore) {
    OpenPressed();
    Press(Chip(0, 0), {100, 100});
    Release(Chip(0, 0), {100, 100});
    EXPECT_EQ(screen->GetSelectedCell(), Cell(0, 0));
    EXPECT_TRUE(Marked(Chip(0, 0), "click_selection"));
    EXPECT_TRUE(Marked(Chip(1, 0), "possible_move"));
    EXPECT_EQ(TakeSignals(), (Signals{"board $match3_mouse_click"}));

    Press(Chip(2, 2), {228, 228});
    Release(Chip(2, 2), {228, 228});
    EXPECT_EQ(screen->GetSelectedCell(), Cell(2, 2));
    EXPECT_TRUE(Marked(Chip(2, 2), "click_selection"));

    cObject* right = Chip(3, 2);
    Press(right, {292, 228});
    EXPECT_EQ(screen->GetSwapDirection(), PG50::TPoint(1, 0));
    ASSERT_TRUE(Settle());
    ASSERT_EQ(Chip(3, 2), right);
    Release(right, {292, 228});
    EXPECT_EQ(screen->GetSelectedCell(), nullptr);
    EXPECT_FALSE(Marked(right, "click_selection"));
    EXPECT_EQ(Chips(), kLaid);
    EXPECT_EQ(screen->GetGoalCounters(), (std::vector<int>{0, 0, 0, 0, 0}));

    cObject* carried = Hint(controller);
    controller->SetCursorObject(carried, 0.0f, false, nullptr, false, true, nullptr);
    ASSERT_EQ(controller->GetCursorObject(), carried);
    Press(Chip(0, 1), {100, 164});
    Release(Chip(0, 1), {100, 164}, true);
    EXPECT_EQ(screen->GetSelectedCell(), nullptr);
    EXPECT_FALSE(Marked(Chip(0, 1), "click_selection"));
    controller->SetCursorObject(nullptr, 0.0f, false, nullptr, false, true, nullptr);
}

TEST_F(MatchThreePlay, ARowAndAColumnSharingAChipRemoveSixOnce) {
    Open({"11111", "11111", "11111", "11111", "11111"}, {"30123", "00012", "20322", "30213", "12301"});
    EXPECT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(screen->GetGoalCounters(), (std::vector<int>{6, 0, 0, 0, 0}));
    const Signals signals = TakeSignals();
    EXPECT_EQ(signals.size(), 7u);
    EXPECT_EQ(signals.back(), "board $match3_there_is_a_match");
    EXPECT_FALSE(screen->ResolveMatches()) << "nothing new: the chips wait for deletion at rest";

    // Chips on their way out take no click and no swap.
    cMatchThreeState::CmdClickOnChip(6, Chip(1, 0));
    EXPECT_EQ(screen->GetSelectedCell(), nullptr);
    EXPECT_FALSE(screen->TrySwap(0, 0, 1, 0));
    EXPECT_TRUE(screen->TrySwap(0, 2, 0, 1)) << "(0, 2) and (0, 3) stay in play";
}

TEST_F(MatchThreePlay, TwoLayerIceKeepsItsChipThroughTwoRuns) {
    Open({"131", "111", "111"}, {"000", "123", "231"}, "type='2'");
    cObject* frozen = Chip(1, 0);
    cObject* ice = screen->GetIceObjects()[1];
    EXPECT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(Chip(1, 0), frozen);
    EXPECT_EQ(Kinds(), "121/111/111");
    EXPECT_FALSE(ice->FindGraphics("frozen")->IsVisible());
    EXPECT_TRUE(ice->FindGraphics("melted")->IsVisible());
    EXPECT_EQ(TakeSignals(), (Signals{"cell_0x0/chip sent off", "frost_1x0 ice_defrosts", "cell_2x0/chip sent off",
                                      "board $match3_there_is_a_match", "board $match3_tile_defrosted"}));
    EXPECT_EQ(screen->GetGoalCounters()[0], 2);
    EXPECT_FALSE(screen->IsWon());

    screen->DeleteQueuedChips();
    Lay({"000"});
    frozen = Chip(1, 0);
    EXPECT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(Chip(1, 0), frozen);
    EXPECT_EQ(Kinds(), "111/111/111");
    EXPECT_FALSE(ice->IsEnabled());
    EXPECT_EQ(TakeSignals()[1], "frost_1x0 ice_remove");
    EXPECT_TRUE(screen->IsWon()) << "type 2: no ice or dirt left";

    screen->DeleteQueuedChips();
    Lay({"000"});
    EXPECT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(TakeSignals()[1], "cell_1x0/chip sent off") << "only the third run takes it";
    EXPECT_EQ(screen->GetGoalCounters()[0], 7);
}

TEST_F(MatchThreePlay, RunsSweepDirtLayerByLayer) {
    Open({"151", "111", "111"}, {"000", "123", "231"});
    EXPECT_EQ(screen->GetCurrentLevel()->dirtRemaining, 2);
    EXPECT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(Kinds(), "141/111/111");
    EXPECT_EQ(TakeSignals(), (Signals{"cell_0x0/chip sent off", "cell_1x0 $dirt_sweep", "cell_1x0/chip sent off",
                                      "cell_2x0/chip sent off", "board $match3_there_is_a_match",
                                      "board $match3_tile_sweeped"}));
    EXPECT_EQ(screen->GetCurrentLevel()->dirtRemaining, 1);
    EXPECT_EQ(screen->GetGoalCounters()[0], 3);

    screen->DeleteQueuedChips();
    Lay({"000"});
    EXPECT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(Kinds(), "111/111/111");
    EXPECT_EQ(TakeSignals()[1], "cell_1x0 $dirt_remove");
    EXPECT_EQ(screen->GetCurrentLevel()->dirtRemaining, 0);
}

TEST_F(MatchThreePlay, WithoutIcePicturesOrDirtTheKindsStillThawAndClean) {
    PG50::TRandom::Seed(1);
    Start({.levels = Level({"351", "111", "111"}, "type='2'"), .templates = false});
    Build();
    Lay({"000", "123", "231"});
    EXPECT_EQ(screen->GetIceObjects()[0], nullptr);
    EXPECT_EQ(Cell(1, 0)->FindChild("dirt_container", false), nullptr);
    EXPECT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(Kinds(), "241/111/111");
    screen->DeleteQueuedChips();
    Lay({"000"});
    EXPECT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(Kinds(), "111/111/111");
    EXPECT_TRUE(screen->IsWon());
}

TEST_F(MatchThreePlay, AHiddenChipStillFinishesItsMove) {
    Open(kPlain4, kLayout);
    Chip(0, 1)->SetVisible(false, 0.0f, false);
    EXPECT_TRUE(screen->TrySwap(0, 1, 1, 0));
    EXPECT_TRUE(Settle());
}

TEST_F(MatchThreePlay, AnItemInTheBottomRowIsCollected) {
    Open({"111", "111", "111"}, {"0a2", "120", "a01"});
    EXPECT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(screen->GetGoalCounters(), (std::vector<int>{0, 0, 0, 0, 1}));
    EXPECT_EQ(TakeSignals(), (Signals{"cell_0x2/chip sent off", "board $match3_there_is_a_match"}));
}

TEST_F(MatchThreePlay, ALevelWithoutGoalsIsWonByItsFirstMatch) {
    Open(kPlain4, kLayout);
    cMatchThreeState::CmdClickOnChip(6, Chip(0, 1));
    cMatchThreeState::CmdClickOnChip(6, Chip(0, 0));
    Resolve();
    EXPECT_TRUE(controller->GetFlag("board_won"));
    EXPECT_TRUE(screen->IsFinished());
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Blocker(controller)->IsEnabled()) << "a finished board takes no more swaps";
    const float idle = screen->GetIdleTimer();
    Frame();
    EXPECT_EQ(screen->GetIdleTimer(), idle) << "and counts no idle time";
}

TEST_F(MatchThreePlay, ACleanedFieldIsNotRefilled) {
    Open(kPlain4, kLayout);
    cMatchThreeState::CmdCleanField(43, nullptr);
    EXPECT_TRUE(screen->IsCleanField());
    EXPECT_EQ(TakeSignals().size(), 16u);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_EQ(Chips(), "..../..../..../....");
}

TEST_F(MatchThreePlay, ABoardWhoseOnlyMoveJoinsEdgeCellsIsReshuffled) {
    Open(kPlain4, {"0100", "2323", "0101", "2323"});
    EXPECT_FALSE(screen->CheckNoMoves());
    EXPECT_TRUE(screen->IsRebuildDue());
    EXPECT_FALSE(screen->GetLastMove().IsValid());
    EXPECT_EQ(TakeSignals().size(), 16u);
    ASSERT_TRUE(Settle());
    const Signals signals = TakeSignals();
    EXPECT_NE(std::find(signals.begin(), signals.end(), "board $match3_reset"), signals.end());
    stMatchThreeMove move;
    EXPECT_TRUE(screen->GetGrid().FindMove(move)) << Chips();
    EXPECT_EQ(Chips().find('.'), std::string::npos);
}

TEST_F(MatchThreePlay, ABoardThatCannotOfferAMoveIsNotReshuffledForever) {
    PG50::pfDebugCaptureBegin();
    Open({"000", "011", "000"}, {"...", ".01", "..."});
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("level board: no move after 100 fills"), std::string::npos) << debug;
    for (int i = 0; i < 10; ++i) Frame();
    EXPECT_TRUE(TakeSignals().empty()) << "nothing sent off";
    EXPECT_FALSE(screen->IsRebuildDue());
    EXPECT_EQ(Chips(), "###/#01/###");
}

TEST_F(MatchThreePlay, TheHintSitsOnTheSharedEdgeOfItsMove) {
    // Frame pieces along the rim reach outside the cells; the hint keeps to
    // the cells themselves.
    WritePng("side_v.png", 8, 64, std::vector<uint32_t>(8 * 64, 0xFFFFFFFF));
    WritePng("side_h.png", 64, 8, std::vector<uint32_t>(64 * 8, 0xFFFFFFFF));
    Open(kPlain4, {"1023", "2130", "3102", "0231"}, std::string(),
         "<cell><left source='side_v.png'/><top source='side_h.png'/></cell>");
    EXPECT_EQ(Cell(0, 0)->GetBoundingRect(true).top, -8);
    // Swapping the top-left cell right lines up three 1s in column 1.
    EXPECT_TRUE(screen->TestSwapForMatch(0, 0, 1));
    EXPECT_EQ(screen->GetLastMove(), (stMatchThreeMove{1, 0}));
    for (int i = 0; i < 2; ++i) {
        screen->ShowHint();
        EXPECT_TRUE(Hint(controller)->IsVisible());
        EXPECT_EQ(Hint(controller)->GetPosition(), PG50::TVec2(64.0f, 32.0f));
        EXPECT_EQ(Hint(controller)->GetRotation(), 90.0f);
        EXPECT_EQ(screen->GetLastMove(), (stMatchThreeMove{1, 0})) << "the same move every time";
    }
    EXPECT_FALSE(screen->TestSwapForMatch(2, 2, 1));
    EXPECT_FALSE(screen->GetLastMove().IsValid());
}

TEST_F(MatchThreePlay, TheHintCallbackWaitsForTheBoardToRest) {
    Open(kPlain4, kLayout);
    Frame();
    EXPECT_EQ(screen->GetLastMove(), (stMatchThreeMove{13, 9})) << "the no-move check found (1, 2) down";
    cMatchThreeState::CmdClickOnChip(6, Chip(2, 2));
    cMatchThreeState::CmdClickOnChip(6, Chip(3, 2));
    cMatchThreeState::CmdShowHint(6, nullptr);
    Frame();
    EXPECT_FALSE(Hint(controller)->IsVisible()) << "not while chips move";
    ASSERT_TRUE(Settle());
    EXPECT_TRUE(Hint(controller)->IsVisible());
    EXPECT_EQ(Hint(controller)->GetPosition(), PG50::TVec2(96.0f, 192.0f));
    EXPECT_EQ(Hint(controller)->GetRotation(), 0.0f) << "one cell above the other";
}

}  // namespace
}  // namespace hoe_test
