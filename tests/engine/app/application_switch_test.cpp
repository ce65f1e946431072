// The switch between screens: ApplyPendingState, the history, returning.
#include <gtest/gtest.h>

#include <climits>

#include "engine/app/app_doubles.h"
#include "pg50/debug.h"

namespace {

using hoe_test::CallLog;
using hoe_test::cLoggingController;
using hoe_test::cScopedApplication;

// Checks how the application moves between screens: an id is made pending, and the current state
// changes only when ApplyPendingState runs. The fixture registers three states that write to one
// shared log, so a test can compare the exact order of leave and enter calls. Tests reach their
// starting point through Enter, then set ids or ask to return, and look at the current state, the
// history and the two ids. The history holds states that were left, oldest first.
class StateSwitch : public testing::Test {
protected:
    void SetUp() override {
        play = &app.AddState(GAME_STATE_PLAY, "play", log);
        hog = &app.AddState(GAME_STATE_HOG, "hog", log);
        menu = &app.AddState(GAME_STATE_MAIN_MENU, "main_menu", log);
    }
    // Enters a state and forgets the log of it.
    void Enter(int id) {
        // This is a real switch, so it also updates the history; only the log is reset.
        app->SetPendingState(id);
        app->ApplyPendingState();
        log.clear();
    }
    std::vector<int> HistoryIds() const {
        std::vector<int> ids;
        for (const cGameState* state : app->GetStateHistory()) ids.push_back(state->GetId());
        return ids;
    }

    // Declared before app, so it is destroyed after it and outlives the states that write to it.
    CallLog log;
    cScopedApplication app;
    cGameState* play = nullptr;
    cGameState* hog = nullptr;
    cGameState* menu = nullptr;
};

TEST_F(StateSwitch, NothingPendingDoesNothing) {
    Enter(GAME_STATE_PLAY);
    // A no-push id alone starts no switch, and it is kept: the ids are reset only when a pending
    // id is handled.
    app->SetNoPushState(GAME_STATE_HOG);
    app->ApplyPendingState();
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(app->GetCurrentState(), play);
    EXPECT_EQ(app->GetNoPushState(), GAME_STATE_HOG);
}

TEST_F(StateSwitch, SwitchLeavesPushesAndEntersInOrder) {
    // The controller shares the log, which shows that it is called before the old state is left.
    app->SetGameController(std::make_unique<cLoggingController>(log));
    Enter(GAME_STATE_PLAY);
    EXPECT_TRUE(play->IsEntered());

    app->SetPendingState(GAME_STATE_HOG);
    app->ApplyPendingState();
    // The entered flag is set after OnEnter, never before.
    EXPECT_EQ(log, (CallLog{"location state type", "leave play", "enter hog"}));
    EXPECT_EQ(app->GetCurrentState(), hog);
    EXPECT_TRUE(hog->IsEntered());
    EXPECT_TRUE(hog->IsActive());
    EXPECT_FALSE(play->IsActive());
    EXPECT_EQ(HistoryIds(), (std::vector<int>{GAME_STATE_PLAY}));
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_NONE);
    EXPECT_EQ(app->GetNoPushState(), GAME_STATE_NONE);
}

TEST_F(StateSwitch, PendingCurrentOnlyClearsTheIds) {
    Enter(GAME_STATE_PLAY);
    app->SetPendingState(GAME_STATE_PLAY);
    // This id must be cleared too, or it would still be set at the next switch and could keep the
    // menu out of the history.
    app->SetNoPushState(GAME_STATE_MAIN_MENU);
    app->ApplyPendingState();
    EXPECT_TRUE(log.empty());  // no OnLeave, no OnEnter
    EXPECT_EQ(app->GetCurrentState(), play);
    EXPECT_TRUE(app->GetStateHistory().empty());
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_NONE);
    EXPECT_EQ(app->GetNoPushState(), GAME_STATE_NONE);
}

TEST_F(StateSwitch, NoPushIdIsNotPushed) {
    Enter(GAME_STATE_PLAY);
    app->SetPendingState(GAME_STATE_HOG);
    // The no-push id is matched against the state being left, not the one being entered.
    app->SetNoPushState(GAME_STATE_PLAY);
    app->ApplyPendingState();
    EXPECT_EQ(app->GetCurrentState(), hog);
    EXPECT_TRUE(app->GetStateHistory().empty());
}

TEST_F(StateSwitch, EnteredStateLeavesTheHistoryAndTheLeftOneIsPushed) {
    Enter(GAME_STATE_PLAY);
    Enter(GAME_STATE_HOG);
    Enter(GAME_STATE_MAIN_MENU);
    ASSERT_EQ(HistoryIds(), (std::vector<int>{GAME_STATE_PLAY, GAME_STATE_HOG}));
    // The history is play, hog with the menu current. Entering play takes it out and pushes the
    // menu, giving hog, main menu, so no state is listed twice.
    Enter(GAME_STATE_PLAY);
    EXPECT_EQ(HistoryIds(), (std::vector<int>{GAME_STATE_HOG, GAME_STATE_MAIN_MENU}));
    EXPECT_EQ(app->GetCurrentState(), play);
}

TEST_F(StateSwitch, IdsOutsideTheTableNeverIndexIt) {
    for (int id : {-1, 25, 1000, INT_MIN, INT_MAX}) {
        // From the second round on play is already current, so this pushes nothing and the history
        // stays empty.
        Enter(GAME_STATE_PLAY);
        app->SetPendingState(id);
        app->SetNoPushState(GAME_STATE_HOG);
        PG50::pfDebugCaptureBegin();
        app->ApplyPendingState();
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_TRUE(log.empty()) << id;  // nothing left, nothing entered
        EXPECT_EQ(app->GetCurrentState(), play) << id;
        EXPECT_TRUE(app->GetStateHistory().empty()) << id;
        EXPECT_EQ(app->GetPendingState(), GAME_STATE_NONE) << id;
        EXPECT_EQ(app->GetNoPushState(), GAME_STATE_NONE) << id;
        EXPECT_NE(debug.find("does not exist"), std::string::npos) << id;
    }
}

TEST_F(StateSwitch, EmptySlotLeavesNoCurrentState) {
    Enter(GAME_STATE_PLAY);
    // Unlike an id outside the table, an empty slot does not stop the switch: play is left and
    // pushed, and the current state becomes null.
    app->SetPendingState(GAME_STATE_SHOP);  // no state in that slot
    app->ApplyPendingState();
    EXPECT_EQ(log, (CallLog{"leave play"}));
    EXPECT_EQ(app->GetCurrentState(), nullptr);
    EXPECT_EQ(HistoryIds(), (std::vector<int>{GAME_STATE_PLAY}));
    // From no state, nothing is pushed.
    Enter(GAME_STATE_HOG);
    EXPECT_EQ(HistoryIds(), (std::vector<int>{GAME_STATE_PLAY}));
}

TEST_F(StateSwitch, ReturnWithEmptyHistoryMakesPlayPending) {
    Enter(GAME_STATE_MAIN_MENU);
    app->ReturnToPreviousState();
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_PLAY);
    EXPECT_EQ(app->GetNoPushState(), GAME_STATE_NONE);
    // Still current until the switch.
    EXPECT_EQ(app->GetCurrentState(), menu);
}

TEST_F(StateSwitch, ThereAndBackLeavesAnEmptyHistory) {
    Enter(GAME_STATE_PLAY);
    Enter(GAME_STATE_HOG);
    app->ReturnToPreviousState();
    EXPECT_EQ(app->GetPendingState(), GAME_STATE_PLAY);
    // Hog is marked so that going back does not push it; entering play then removes the only
    // entry, and the history ends empty.
    EXPECT_EQ(app->GetNoPushState(), GAME_STATE_HOG);
    app->ApplyPendingState();
    // The entered flag survives leaving, so a state can tell a return from its first entry.
    EXPECT_EQ(log, (CallLog{"leave hog", "enter play (already entered)"}));
    EXPECT_EQ(app->GetCurrentState(), play);
    EXPECT_TRUE(app->GetStateHistory().empty());
}

TEST_F(StateSwitch, RemoveFromHistoryByIdKeepsTheOrderOfTheRest) {
    Enter(GAME_STATE_PLAY);
    Enter(GAME_STATE_HOG);
    Enter(GAME_STATE_MAIN_MENU);
    // An id that is not in the history changes nothing.
    app->RemoveFromStateHistory(GAME_STATE_SHOP);
    EXPECT_EQ(HistoryIds(), (std::vector<int>{GAME_STATE_PLAY, GAME_STATE_HOG}));
    app->RemoveFromStateHistory(GAME_STATE_PLAY);
    EXPECT_EQ(HistoryIds(), (std::vector<int>{GAME_STATE_HOG}));
}

}  // namespace
