#include "game/game_state.h"

#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>

namespace {

// Overrides only what every state must.
class cBareState : public cGameState {
public:
    int GetId() const override { return GAME_STATE_PLAY; }
    const char* GetName() const override { return "bare"; }
};

struct Snapshot {
    bool active;
    bool entered;
    int pauseCount;
    cGameController* controller;
    bool operator==(const Snapshot&) const = default;
};

Snapshot Take(const cGameState& s) {
    return {s.IsActive(), s.IsEntered(), s.GetPauseCount(), s.GetController()};
}

TEST(GameState, DefaultOperations) {
    // No engine code touches the archive in the defaults; an opaque stand-in
    // of the right type is enough to call them.
    alignas(std::max_align_t) unsigned char archiveStorage[64] = {};
    cSaveArchive& archive = *reinterpret_cast<cSaveArchive*>(archiveStorage);

    // Every case starts from a state that is active, entered and paused.
    const Snapshot start{true, true, 2, nullptr};
    struct Case {
        const char* operation;
        std::function<void(cGameState&)> run;
        Snapshot expected;
    } cases[] = {
        // The application has no controller to hand out yet.
        {"OnEnter", [](cGameState& s) { s.OnEnter(); }, {true, true, 2, nullptr}},
        {"PreInit", [](cGameState& s) { s.PreInit(); }, start},
        {"OnLocationChange", [](cGameState& s) { s.OnLocationChange(); }, start},
        {"OnLeave", [](cGameState& s) { s.OnLeave(); }, {false, true, 2, nullptr}},
        {"LoadSettings", [](cGameState& s) { s.LoadSettings(); }, start},
        {"Draw", [](cGameState& s) { s.Draw(); }, start},
        {"Update", [](cGameState& s) { s.Update(0.04f); }, start},
        {"OnClick", [](cGameState& s) { s.OnClick(0, nullptr); }, start},
        {"Save", [&](cGameState& s) { s.Save(archive); }, start},
        {"Load", [&](cGameState& s) { s.Load(archive); }, start},
        {"Reset", [](cGameState& s) { s.Reset(); }, {false, false, 0, nullptr}},
        {"CloseOverlay", [](cGameState& s) { s.CloseOverlay(); }, start},
    };
    for (const auto& c : cases) {
        cBareState state;
        state.OnEnter();
        state.SetEntered(true);
        state.SetPauseCount(2);
        ASSERT_EQ(Take(state), start);
        c.run(state);
        EXPECT_EQ(Take(state), c.expected) << c.operation;
    }

    cBareState fresh;
    EXPECT_EQ(Take(fresh), (Snapshot{false, false, 0, nullptr}));
    EXPECT_TRUE(fresh.CanBeLocationState());
    EXPECT_TRUE(fresh.CanSave());
    EXPECT_FALSE(fresh.IsAlwaysUpdated());
    EXPECT_FALSE(fresh.IsOverlay());
    EXPECT_EQ(fresh.GetStaticCallbacks().size(), GetCommonCallbacks().size()) << "only the common ones";
    EXPECT_TRUE(fresh.GetBoundCallbacks().empty());
}

TEST(GameState, ResetStateIsNotSavedUntilEnteredAgain) {
    cBareState state;
    state.OnEnter();
    state.SetEntered(true);
    auto saved = [&] { return state.CanSave() && state.IsEntered(); };
    EXPECT_TRUE(saved());
    state.Reset();
    EXPECT_FALSE(saved());
    // OnEnter alone is not enough: the switch marks the state entered after it.
    state.OnEnter();
    EXPECT_FALSE(saved());
    state.SetEntered(true);
    EXPECT_TRUE(saved());
}

TEST(GameState, PauseCountNestsWithoutLowerBound) {
    cBareState state;
    cGameState::PauseGame(&state, true);
    cGameState::PauseGame(&state, true);
    cGameState::PauseGame(&state, false);
    EXPECT_EQ(state.GetPauseCount(), 1);
    cGameState::PauseGame(&state, false);
    cGameState::PauseGame(&state, false);
    EXPECT_EQ(state.GetPauseCount(), -1);
    cGameState::PauseGame(nullptr, true);  // no current state: nothing

    // The count stops at the ends of its range instead of overflowing.
    state.SetPauseCount(INT_MAX);
    cGameState::PauseGame(&state, true);
    EXPECT_EQ(state.GetPauseCount(), INT_MAX);
    state.SetPauseCount(INT_MIN);
    cGameState::PauseGame(&state, false);
    EXPECT_EQ(state.GetPauseCount(), INT_MIN);
}

}  // namespace
