// The match-three screen around its board: entering and leaving with the
// goal display and the level's counters, the goal icons, the removal effects
// and the flights to the icons, the way back, the marks left in the scene it
// opened from, the saved progress, and the exchange with hidden-object play.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "engine/app/app_doubles.h"
#include "game/game_controller.h"
#include "game/location_record.h"
#include "hog/ho_common.h"
#include "hog/ho_plus_m3.h"
#include "hog/hog_state.h"
#include "match_three_fixture.h"
#include "pg50/debug.h"
#include "pg50/random.h"
#include "pg50/text_graphic.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "support/test_util.h"

namespace hoe_test {
namespace {

using Signals = std::vector<std::string>;
using Counters = std::vector<int>;

// "game_goals" with one 40-pixel icon per chip kind and the item, in a
// 300-pixel area, and the panel it replaces.
std::string Goals(int icons = 5) {
    std::string text = "<object name='game_goals' visible='false'><area x='0' y='0' w='300' h='50'/>"
                       "<graphics name='goal' visible='false'/>";
    for (int i = 0; i < icons; ++i) {
        text += "<object name='g" + std::to_string(i) +
                "'><area x='0' y='0' w='40' h='40'/><graphics name='count' type='text' size='12' width='40' "
                "height='20'/></object>";
    }
    return text + "</object><object name='panel'/>";
}

const char* const kFlight = R"(<root duration="0.1"/>)";

class MatchThreeScreen : public MatchThreeTest {
protected:
    void Open(const std::string& attributes, stSetup setup = {}) {
        PG50::TRandom::Seed(1);
        GetHoPlusM3() = cHoPlusM3();
        dir.Write("fx/drop.xml", kFlight);
        setup.levels = Level({"1111", "1111", "1111", "1111"}, attributes) + setup.levels;
        if (setup.gui.empty()) setup.gui = Goals();
        Start(setup);
        gui = controller->GetGuiRoot();
        ASSERT_NE(gui, nullptr);
        goals = gui->FindChild("game_goals", true);
        panel = gui->FindChild("panel", true);
        ASSERT_TRUE(goals && panel);
    }
    cObject* Icon(int kind) const { return goals->GetChildren()[size_t(kind)]; }
    std::string Count(int kind) const {
        return Icon(kind)->FindGraphics("count")->GetFrameworkText()->GetText();
    }
    cObject* FxLayer() const { return controller->GetCurrentLocationRoot()->FindChild("fx_layer", false); }
    // The screen left and entered again, as a switch does.
    void Leave() { screen->OnLeave(); }
    void Enter() {
        screen->OnEnter();
        screen->SetEntered(true);
    }

    cObject* gui = nullptr;
    cObject* goals = nullptr;
    cObject* panel = nullptr;
};

TEST_F(MatchThreeScreen, EnteringTwiceBuildsOnceAndTheComebackRestoresTheCounters) {
    Open("type='1' goal_chips_number='0,5,3'");
    EXPECT_TRUE(goals->IsVisible());
    EXPECT_FALSE(panel->IsVisible());
    EXPECT_EQ(screen->GetGoalCounters(), (Counters{0, 0, 0, 0, 0}));
    EXPECT_EQ(TakeSignals(), (Signals{"gui $match3_btn_show_from_m3"}));

    // Entered again while active: no new board, clean-field cleared.
    const std::vector<cObject*> cells = screen->GetCells();
    cMatchThreeState::CmdCleanField(0, nullptr);
    ASSERT_TRUE(screen->IsCleanField());
    Enter();
    EXPECT_FALSE(screen->IsCleanField());
    EXPECT_EQ(screen->GetCells(), cells);
    EXPECT_EQ(TakeSignals().size(), 16u) << "only the chips sent off";
    ASSERT_TRUE(Settle());

    // A run of three 1s and one of four 2s: the 2s' text stops at the goal.
    Lay({"1110", "2222", "0303", "3030"});
    ASSERT_TRUE(screen->ResolveMatches());
    ASSERT_TRUE(Settle());
    EXPECT_EQ(screen->GetGoalCounters(), (Counters{0, 3, 4, 0, 0}));
    EXPECT_EQ(Count(1), "3/5");
    EXPECT_EQ(Count(2), "3/3");
    const std::string chips = Chips();
    cObject* corner = Chip(0, 0);
    TakeSignals();

    Leave();
    EXPECT_FALSE(goals->IsVisible());
    EXPECT_TRUE(panel->IsVisible());
    EXPECT_EQ(screen->GetCurrentLevel(), nullptr);
    EXPECT_TRUE(screen->GetGoalCounters().empty());
    EXPECT_EQ(TakeSignals(), (Signals{"gui $match3_btn_hide"}));
    Icon(1)->FindGraphics("count")->SetText("", false, false);

    Enter();
    EXPECT_EQ(Chips(), chips) << "the same board, not a new fill";
    EXPECT_EQ(Chip(0, 0), corner);
    EXPECT_EQ(screen->GetGoalCounters(), (Counters{0, 3, 4, 0, 0}));
    EXPECT_EQ(Count(1), "3/5");
    EXPECT_EQ(TakeSignals(), (Signals{"gui $match3_btn_show_from_m3"}));
}

TEST_F(MatchThreeScreen, GoalIconsOfBothLevelTypes) {
    Open("type='1' goal_chips_number='0,5,3'");
    const std::vector<bool> shown = {false, true, true, false, false};
    for (int i = 0; i < 5; ++i) EXPECT_EQ(Icon(i)->IsVisible(), shown[size_t(i)]) << i;
    EXPECT_EQ(Count(1), "0/5");
    EXPECT_EQ(Count(2), "0/3");
    // Centred together in the area (300 wide), left to right (40 each).
    EXPECT_EQ(Icon(1)->GetPosition(), PG50::TVec2(110.0f, 0.0f));
    EXPECT_EQ(Icon(2)->GetPosition(), PG50::TVec2(150.0f, 0.0f));
    EXPECT_FALSE(goals->FindGraphics("goal")->IsVisible());
}

TEST_F(MatchThreeScreen, ATypeTwoLevelShowsItsGoalGraphicAndNoIcon) {
    Open("type='2'");
    EXPECT_TRUE(goals->FindGraphics("goal")->IsVisible());
    for (int i = 0; i < 5; ++i) EXPECT_FALSE(Icon(i)->IsVisible()) << i;
}

TEST_F(MatchThreeScreen, RemovalEffectsAndFlightsToTheIcons) {
    // Kinds 0 and 2 fly; the icon of 2 is hidden (no goal); 1 has no flight.
    Open("type='1' goal_chips_number='5,5'",
         {.extra = "<chip_fx name='c0'><event type='OnStart'><action type='SetFlag' flag='fx_started'/></event>"
                   "</chip_fx>",
          .chipAttributes = {"drop_fx_filename='fx/drop.xml'", "", "drop_fx_filename='fx/drop.xml'"}});
    ASSERT_TRUE(Settle());
    Lay({"0001", "1102", "2223", "3131"});
    ASSERT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(screen->GetGoalCounters(), (Counters{3, 0, 3, 0, 0}));
    ASSERT_EQ(screen->GetFlyEffects().size(), 3u) << "only the 0s fly";
    const cAnimator& flight = *screen->GetFlyEffects().front();
    EXPECT_EQ(flight.GetTag(), 0);
    const PG50::TRect cell = Cell(0, 0)->GetBoundingRect(false);
    const PG50::TRect icon = Icon(0)->GetBoundingRect(false);
    const PG50::TVec2 iconCentre(float(icon.left) + float(icon.Width()) * 0.5f,
                                 float(icon.top) + float(icon.Height()) * 0.5f);
    EXPECT_EQ(flight.GetPositionPath(),
              (std::vector<PG50::TVec2>{{float(cell.left) + float(cell.Width()) * 0.5f,
                                         float(cell.top) + float(cell.Height()) * 0.5f},
                                        {1024.0f, 0.0f},
                                        {-100.0f, iconCentre.y},
                                        iconCentre}));

    // Each 0 chip left its effect on the layer, at its cell.
    ASSERT_EQ(FxLayer()->GetChildren().size(), 3u);
    cObject* effect = FxLayer()->GetChildren().front();
    EXPECT_EQ(effect->GetPosition(), Cell(0, 0)->GetPosition());
    EXPECT_TRUE(controller->GetFlag("fx_started"));

    // Finished flights are reused for their kind.
    ASSERT_TRUE(Settle());
    for (int i = 0; i < 20; ++i) Frame();
    for (const auto& each : screen->GetFlyEffects()) EXPECT_TRUE(each->IsFinished());
    Lay({"0001", "1213", "2321", "3132"});
    ASSERT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(screen->GetFlyEffects().size(), 3u);
    EXPECT_FALSE(screen->GetFlyEffects().front()->IsFinished());

    // "DeleteFx" takes only children of the layer, at the next frame.
    cObject* chip = Chip(3, 3);
    cMatchThreeState::CmdDeleteFx(0, chip);
    cMatchThreeState::CmdDeleteFx(0, effect);
    EXPECT_EQ(effect->GetParent(), FxLayer());
    Frame();
    const std::vector<cObject*>& left = FxLayer()->GetChildren();
    EXPECT_EQ(std::count(left.begin(), left.end(), effect), 0);
    EXPECT_EQ(Chip(3, 3), chip);
}

TEST_F(MatchThreeScreen, GoingBackAndTheMarksOfTheSceneItOpenedFrom) {
    dir.Write("hall.xml", "<root><object name='hall'/></root>");
    Open("type='1' from_location='hall'", {.locations = "<location id='hall' source='hall.xml' game_state='play'/>"});
    cMatchThreeState::CmdGoBack(0, nullptr);
    ASSERT_NE(controller->GetMoveTarget(), nullptr);
    EXPECT_EQ(controller->GetMoveTarget()->id, "hall");

    // Shut-down closes the overlay: the move is completed before it saves.
    screen->CloseOverlay();
    EXPECT_EQ(controller->GetCurrentLocationId(), "hall");
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);

    // Without a level, no way back.
    Leave();
    cMatchThreeState::CmdGoBack(0, nullptr);
    EXPECT_EQ(controller->GetMoveTarget(), nullptr);

    for (const int from : {GAME_STATE_HOG, GAME_STATE_HOG_BY_FORM, GAME_STATE_PLAY}) {
        app->SetPendingState(from);
        Frame();
        ASSERT_EQ(app->GetCurrentState()->GetId(), from);
        screen->PreInit();
    }
    EXPECT_EQ(screen->marked, (std::vector<int>{GAME_STATE_HOG, GAME_STATE_HOG_BY_FORM}));

    // The word-list scene's list entry of the current location (the hall,
    // since the way back) is marked.
    std::vector<stMatchThreeScene>& scenes = cHogState::GetMatchThreeScenes();
    scenes = {{"board", false}, {"hall", false}};
    screen->MarkAsTheScreenDoes(GAME_STATE_HOG);
    EXPECT_FALSE(scenes[0].done);
    EXPECT_TRUE(scenes[1].done);
    scenes.clear();
}

// A board on which swapping the chips at (2, 0) and (3, 0) makes the one run
// of three 0s.
const std::vector<std::string> kOneRunOfZeros = {"0010", "1232", "2321", "3213"};

// With a hall the board's way back leads to, whose root records the
// signals it gets, and a 4 x 4 level named after it (so the hall's button
// finds it) that plays in the board's location.
class MatchThreeFromTheHall : public MatchThreeTest {
protected:
    stSetup FromTheHall(const std::string& attributes) {
        WriteForm("hall.png", {"1111", "1111", "1111", "1111"});
        dir.Write("hall.xml",
                  "<root><object name='hall'><event type='OnMessage'><action type='SetFlag' flag='seen'/>"
                  "</event></object></root>");
        stSetup setup;
        setup.levels = "<scene name='hall' form='hall.png' level_loc='board' from_location='hall' " + attributes + "/>";
        setup.locations = "<location id='hall' source='hall.xml' game_state='play'/>";
        return setup;
    }
    // The way back taken, until the game plays in the hall.
    void LeaveForTheHall() {
        cMatchThreeState::CmdGoBack(0, nullptr);
        for (int i = 0; i < 20 && app->GetCurrentState() == screen; ++i) Frame();
        ASSERT_EQ(controller->GetCurrentLocationId(), "hall");
    }
    // A board won by its one run of 0s, dealt and that run's swap made; a
    // slow swap keeps the move under way for a while.
    void StartAndMakeTheWinningSwap(bool slowSwap) {
        stSetup setup = FromTheHall("type='1' goal_chips_number='3'");
        if (slowSwap) setup.settings = "chip_fall_time='0.04' chip_swap_time='1'";
        Start(setup);
        ASSERT_TRUE(Settle());
        Lay(kOneRunOfZeros);
        cMatchThreeState::CmdClickOnChip(6, Chip(2, 0));
        cMatchThreeState::CmdClickOnChip(6, Chip(3, 0));
    }
};

// A game continued on the board deals it there, on the board's own scene;
// the way back leads to the hall, and the visit from the hall plays that
// same board. Going on to the board itself again (as Play does) deals anew.
TEST_F(MatchThreeFromTheHall, ABoardDealtWhereTheGameWentOnIsKeptForTheVisitFromItsWayBack) {
    PG50::TRandom::Seed(3);
    Start(FromTheHall("type='1'"));
    ASSERT_TRUE(Settle());
    const std::string chips = Chips();
    Chip(0, 0)->SetName("marked");
    const auto arrive = [this] {
        for (int i = 0; i < 20 && controller->GetCurrentLocationId() != "board"; ++i) Frame();
        ASSERT_EQ(app->GetCurrentState(), screen);
        ASSERT_TRUE(Settle());
    };

    LeaveForTheHall();
    app->SetPendingState(GAME_STATE_MATCH_THREE);
    arrive();
    EXPECT_EQ(Chips(), chips);
    EXPECT_EQ(Chip(0, 0)->GetName(), "marked") << "the same objects";

    LeaveForTheHall();
    controller->GoToLocation("board", 0.0f, 0.0f, 0);
    arrive();
    for (cObject* cell : screen->GetCells()) EXPECT_NE(screen->GetCellChip(cell)->GetName(), "marked");
}

// An auto level's board lies in the scene the player walks into, and its
// way back leads wherever she came from: dealt as she walks in from the
// hall, it is the board she finds at her next walk-in from there.
TEST_F(MatchThreeScreen, AnAutoLevelsBoardIsKeptForTheNextWalkIn) {
    dir.Write("hall.xml", "<root><object name='hall'/></root>");
    Open("type='1' from_location='$auto'", {.locations = "<location id='hall' source='hall.xml' game_state='play'/>"});
    const auto walkTo = [this](const std::string& id) {
        controller->GoToLocation(id, 0.0f, 0.0f, 0);
        for (int i = 0; i < 20 && (controller->GetCurrentLocationId() != id || app->GetPendingState() != GAME_STATE_NONE);
             ++i)
            Frame();
        ASSERT_EQ(controller->GetCurrentLocationId(), id);
    };
    walkTo("hall");
    walkTo("board");
    // Dealt as a first walk-in from the hall deals it.
    Build();
    ASSERT_EQ(screen->FindLevel("board")->fromLocation, "hall");
    ASSERT_TRUE(Settle());
    const std::string chips = Chips();
    Chip(0, 0)->SetName("marked");

    walkTo("hall");
    walkTo("board");
    ASSERT_EQ(app->GetCurrentState(), screen);
    EXPECT_EQ(Chips(), chips);
    EXPECT_EQ(Chip(0, 0)->GetName(), "marked") << "the same objects";
}

// Chips that fade and ask to go a moment later, as the demo's do.
const char* const kChipsThatWait =
    "<action type='ShowObject' value='false' fade_time='0.06'/>"
    "<action type='StartTimer' duration='0.1'/>";
const char* const kChipsThatWaitAndComeBack =
    "<event type='OnTimerEnd'><action type='DeleteChip'/></event>"
    "<event type='OnStart'><action type='ShowObject' value='true'/></event>";

// The board left a few frames after a swap: whatever the move has come to
// (the chips swapping, the run's chips fading, the holes filling), leaving
// plays it out, so the level keeps the run, and the next visit finds the
// board at rest with nothing left to count. The level draws no 0s, so the
// run's three are all the 0s there are.
class MatchThreeLeftMidMove : public MatchThreeScreen, public testing::WithParamInterface<int> {};

TEST_P(MatchThreeLeftMidMove, IsPlayedOutAndCountedOnce) {
    Open("type='1' goal_chips_number='9,9' available_chips='1,2,3'",
         {.chipChildren = kChipsThatWaitAndComeBack, .chipSentOff = kChipsThatWait});
    ASSERT_TRUE(Settle());
    Lay(kOneRunOfZeros);
    cMatchThreeState::CmdClickOnChip(6, Chip(2, 0));
    cMatchThreeState::CmdClickOnChip(6, Chip(3, 0));
    for (int i = 0; i < GetParam(); ++i) Frame();
    ASSERT_FALSE(screen->IsAtRest());

    Leave();
    const Counters kept = screen->FindLevel("board")->savedCounters;
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(kept[0], 3);
    const std::string board = Chips();
    EXPECT_EQ(board.find('.'), std::string::npos) << board;

    Enter();
    EXPECT_TRUE(screen->IsAtRest());
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Chips(), board);
    EXPECT_EQ(screen->GetGoalCounters(), kept);

    // The run's 0s, taken off before their wait was over, are dealt again
    // and stay where they are dealt.
    Lay({"0102", "1320", "2013", "3231"});
    for (int i = 0; i < 30; ++i) Frame();
    EXPECT_EQ(Chips(), "0102/1320/2013/3231");
}

INSTANTIATE_TEST_SUITE_P(MatchThree, MatchThreeLeftMidMove, testing::Values(1, 4, 8));

// Left by its way back while a winning swap is still under way: the move is
// played out on the board's scene (its signals go there, not to the hall the
// game has moved to), and the win completes at the next visit, on the
// board's scene.
TEST_F(MatchThreeFromTheHall, AWinReachedAsTheBoardIsLeftCompletesAtTheNextVisit) {
    ASSERT_NO_FATAL_FAILURE(StartAndMakeTheWinningSwap(true));
    TakeSignals();

    LeaveForTheHall();
    const Signals signals = TakeSignals();
    EXPECT_NE(std::find(signals.begin(), signals.end(), "board $match3_there_is_a_match"), signals.end());
    for (const std::string& signal : signals) EXPECT_NE(signal.rfind("hall ", 0), 0u) << signal;
    EXPECT_FALSE(controller->GetFlag("board_won"));

    app->SetPendingState(GAME_STATE_MATCH_THREE);
    std::string wonIn;
    for (int i = 0; i < 30 && wonIn.empty(); ++i) {
        Frame();
        if (controller->GetFlag("board_won")) wonIn = controller->GetCurrentLocationId();
    }
    EXPECT_EQ(wonIn, "board");
    EXPECT_TRUE(screen->IsFinished());
}

// The same win, and the game goes on to the board itself (Main menu, then
// Play): the board is dealt afresh there, and the win the level kept
// completes on it at once; it waited for another run before.
TEST_F(MatchThreeFromTheHall, AWinReachedAsTheBoardIsLeftCompletesOnTheBoardDealtWhereTheGameGoesOn) {
    ASSERT_NO_FATAL_FAILURE(StartAndMakeTheWinningSwap(true));
    LeaveForTheHall();
    ASSERT_FALSE(controller->GetFlag("board_won"));
    Chip(0, 0)->SetName("marked");

    controller->GoToLocation("board", 0.0f, 0.0f, 0);
    for (int i = 0; i < 30 && !controller->GetFlag("board_won"); ++i) Frame();
    ASSERT_EQ(app->GetCurrentState(), screen);
    for (cObject* cell : screen->GetCells()) ASSERT_NE(screen->GetCellChip(cell)->GetName(), "marked");
    EXPECT_TRUE(controller->GetFlag("board_won"));
    EXPECT_TRUE(screen->IsFinished());
}

// A board won and left is over: the next visit (a replay from the gallery)
// deals a new board whose goals count from nothing. It found the won board
// at its goals, and any run won it again.
TEST_F(MatchThreeFromTheHall, AWonBoardIsDealtAfreshAndCountsFromNothingAtTheNextVisit) {
    ASSERT_NO_FATAL_FAILURE(StartAndMakeTheWinningSwap(false));
    for (int i = 0; i < 50 && !controller->GetFlag("board_won"); ++i) Frame();
    ASSERT_TRUE(controller->GetFlag("board_won"));
    ASSERT_TRUE(Settle());
    Chip(0, 0)->SetName("marked");
    LeaveForTheHall();

    controller->SetFlag("board_won", false);
    app->SetPendingState(GAME_STATE_MATCH_THREE);
    for (int i = 0; i < 20 && controller->GetCurrentLocationId() != "board"; ++i) Frame();
    ASSERT_EQ(app->GetCurrentState(), screen);
    ASSERT_TRUE(Settle());
    for (cObject* cell : screen->GetCells()) EXPECT_NE(screen->GetCellChip(cell)->GetName(), "marked");
    EXPECT_EQ(screen->GetGoalCounters(), Counters(screen->GetGoalCounters().size(), 0));
    EXPECT_FALSE(screen->IsFinished());
    EXPECT_FALSE(controller->GetFlag("board_won"));
}

std::vector<std::string> MemberNames(const cSaveArchive& record) {
    std::vector<std::string> names;
    for (int i = 0; i < record.GetMemberCount(); ++i) names.push_back(record.GetStringAt(i));
    return names;
}

TEST_F(MatchThreeScreen, SavedCountersByLevelLocationAndGoalIcon) {
    Open("type='1' goal_chips_number='5,5'",
         {.levels = "<scene name='other' level_loc='board1' goal_chips_number='3'/>", .gui = Goals(4)});
    ASSERT_TRUE(Settle());
    Lay({"0001", "1102", "2223", "3131"});
    ASSERT_TRUE(screen->ResolveMatches());

    cSaveArchive written;
    screen->Save(written);
    const auto record = Reread(written);
    ASSERT_TRUE(record);
    EXPECT_EQ(MemberNames(*record), (std::vector<std::string>{"board_00", "board_01", "board_02", "board_03", "board1_00",
                                                             "board1_01", "board1_02", "board1_03"}));
    int32_t value = -1;
    EXPECT_TRUE(record->GetInt("board_00", value));
    EXPECT_EQ(value, 3);
    EXPECT_TRUE(record->GetInt("board1_00", value));
    EXPECT_EQ(value, 0);

    // Missing and non-integer members read 0; a second load replaces the
    // first.
    cSaveArchive saved;
    saved.PutInt("board1_00", 2);
    saved.PutString("board1_01", "x");
    saved.PutFloat("board1_02", 1.5f);
    PG50::pfDebugCaptureBegin();
    screen->Load(*Reread(saved));
    screen->Load(*Reread(saved));
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(screen->FindLevel("other")->savedCounters, (Counters{2, 0, 0, 0}));

    // Saved counters of another length restore within the screen's five.
    Leave();
    screen->FindLevel("board")->SetSavedCounters({1, 2, 3, 4, 5, 6, 7});
    Enter();
    EXPECT_EQ(screen->GetGoalCounters(), (Counters{1, 2, 3, 4, 5}));
    Leave();
    screen->FindLevel("board")->SetSavedCounters({9});
    Enter();
    EXPECT_EQ(screen->GetGoalCounters(), (Counters{9, 0, 0, 0, 0}));
}

// The game never writes the counters' record, so whatever it holds was
// edited: each count is kept within 0 and its goal (0 for a kind without
// one), said on the debug output, and shows so. Counting itself stops at
// the top of its type rather than wrapping to a negative count.
TEST_F(MatchThreeScreen, EditedCountersStayWithinTheirGoalsAndCountingStopsAtTheTop) {
    Open("type='1' goal_chips_number='5,0,3,4'");
    ASSERT_TRUE(Settle());
    Leave();
    cSaveArchive edited;
    const int32_t values[] = {-7, 9, INT32_MAX, 2, INT32_MIN};
    for (size_t i = 0; i < std::size(values); ++i) edited.PutInt("board_0" + std::to_string(i), values[i]);
    PG50::pfDebugCaptureBegin();
    screen->Load(*Reread(edited));
    const std::string said = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(screen->FindLevel("board")->savedCounters, (Counters{0, 0, 3, 2, 0}));
    EXPECT_NE(said.find("board_00 holds -7, outside 0 to 5; 0 is kept"), std::string::npos) << said;
    EXPECT_NE(said.find("board_02 holds 2147483647, outside 0 to 3; 3 is kept"), std::string::npos) << said;
    EXPECT_EQ(said.find("board_03"), std::string::npos) << "2 of 4 is a count play reaches";
    Enter();
    EXPECT_EQ(Count(0), "0/5");
    EXPECT_EQ(Count(2), "3/3");

    // Counts at the top, as no load leaves them any more: a run of 1s and
    // one of 2s leave them there.
    Leave();
    screen->FindLevel("board")->SetSavedCounters(Counters(5, INT32_MAX));
    Enter();
    ASSERT_TRUE(Settle());
    Lay({"1110", "2222", "0303", "3030"});
    ASSERT_TRUE(screen->ResolveMatches());
    EXPECT_EQ(screen->GetGoalCounters(), Counters(5, INT32_MAX));
}

TEST_F(MatchThreeScreen, TheSavedGameHoldsTheExchangeButNoBoardAndAContinueReadsItBack) {
    Open("type='1' targets='12'",
         {.boardObjects = "<object name='vase'><event type='OnShow'><action type='IncM3LinkValue'/></event></object>"});
    cObject* vase = controller->GetCurrentLocationRoot()->FindChild("vase", false);
    ASSERT_NE(vase, nullptr);
    vase->FireEvent(EventKind::OnShow, false);
    vase->FireEvent(EventKind::OnShow, false);
    EXPECT_EQ(GetHoPlusM3().mTargetsDone, 2.0f);
    EXPECT_EQ(GetHoPlusM3().mTargetMax, 12);

    cProfileStore& store = app->GetProfileStore();
    store.Load();
    store.CreateUser("player");
    controller->realSave = true;
    ASSERT_TRUE(controller->SaveGame());
    cSaveArchive record;
    EXPECT_FALSE(store.ReadArchive("matchthree", &record));
    ASSERT_TRUE(store.ReadArchive("hoplusm3", &record));
    float done = 0.0f;
    int32_t cap = 0;
    EXPECT_TRUE(record.GetFloat("mTargetsDone_InHoPlusM3", done));
    EXPECT_TRUE(record.GetInt("mTargetMax_InHoPlusM3", cap));
    EXPECT_EQ(done, 2.0f);
    EXPECT_EQ(cap, 12);

    // A continue reads the banked finds back.
    GetHoPlusM3().mTargetsDone = 0.0f;
    controller->LoadSavedData();
    EXPECT_EQ(GetHoPlusM3().mTargetsDone, 2.0f);
}

TEST_F(MatchThreeScreen, AWonLevelClearsTheExchange) {
    Open("type='1'");
    ASSERT_TRUE(Settle());
    GetHoPlusM3().mTargetsDone = 4.0f;
    GetHoPlusM3().mTargetsDoneForHo = 2.0f;
    Lay({"0001", "1102", "2323", "3131"});
    cMatchThreeState::CmdClickOnChip(6, Chip(2, 1));
    cMatchThreeState::CmdClickOnChip(6, Chip(3, 1));
    for (int i = 0; i < 50 && !screen->IsFinished(); ++i) Frame();
    ASSERT_TRUE(screen->IsFinished());
    EXPECT_EQ(GetHoPlusM3().mTargetsDone, 0.0f);
    EXPECT_EQ(GetHoPlusM3().mTargetsDoneForHo, 0.0f);
}

TEST_F(MatchThreeScreen, TestRunsReportTheBoardEachTimeItRests) {
    ScopedEnv testMode("PG50_TEST_MODE", "1");
    PG50::pfDebugCaptureBegin();
    Open("type='1' goal_chips_number='9'");
    ASSERT_TRUE(Settle());
    for (int i = 0; i < 5; ++i) Frame();
    const std::string rest = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    const std::string head = "Match-three board board 4x4:\n";
    const size_t at = rest.find(head);
    ASSERT_NE(at, std::string::npos) << rest;
    EXPECT_EQ(rest.find(head, at + 1), std::string::npos) << "once per rest";
    // Kind:chip per cell, row by row.
    const std::string firstRow = rest.substr(at + head.size(), rest.find('\n', at + head.size()) - at - head.size());
    EXPECT_EQ(firstRow.size(), std::string("1:0 1:0 1:0 1:0").size()) << firstRow;
    EXPECT_EQ(firstRow.substr(0, 2), "1:");
}

}  // namespace
}  // namespace hoe_test
