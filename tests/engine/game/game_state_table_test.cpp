#include "game/game_state_table.h"

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "game/minigame_host.h"

namespace {

class StateTable : public testing::Test {
protected:
    void SetUp() override { DestroyAllGameStates(); }
    void TearDown() override { DestroyAllGameStates(); }
};

TEST_F(StateTable, CreateAllFillsEverySlotOnce) {
    struct Case {
        int id;
        const char* name;
        bool canSave, alwaysUpdated, overlay, locationState;
    } cases[] = {
        {0, "play", true, false, false, true},
        {1, "hog", true, false, false, true},
        {2, "hog_by_form", true, false, false, true},
        {3, "hog_pairs", true, false, false, true},
        {4, "custom_mg_state", true, false, false, true},
        {5, "achievements", false, false, true, true},  // closed at shut-down, so the opener saves
        {6, "collections", false, false, true, true},
        {7, "main_menu", false, false, false, true},
        {8, "cutscene", false, false, false, true},
        {9, "splash_screen", false, false, false, true},
        {10, "mgcollector", false, false, false, true},
        {11, "hocollector", false, false, false, true},
        {12, "matchthree", false, false, true, false},
        {13, "shop", false, false, true, true},  // likewise
        {14, "credits", false, false, false, true},
        {15, "loading", false, true, false, true},
        {16, "minigame_stones", true, false, false, true},
        {17, "minigame_coat_of_arms", true, false, false, true},
        {18, "minigame_erasing", true, false, false, true},
        {19, "minigame_rounds_chain", true, false, false, true},
        {20, "minigame_tiles_shift", true, false, false, true},
        {21, "minigame_moons", true, false, false, true},
        {22, "minigame_fifteen", true, false, false, true},
        {23, "minigame_minichess", true, false, false, true},
    };
    static_assert(std::size(cases) == kGameStateCount);

    CreateAllGameStates();
    for (const auto& c : cases) {
        cGameState* state = g_GameStates[c.id];
        ASSERT_NE(state, nullptr) << c.id;
        EXPECT_EQ(state->GetId(), c.id);
        EXPECT_STREQ(state->GetName(), c.name);
        EXPECT_EQ(state->CanSave(), c.canSave) << c.name;
        EXPECT_EQ(state->IsAlwaysUpdated(), c.alwaysUpdated) << c.name;
        EXPECT_EQ(state->IsOverlay(), c.overlay) << c.name;
        EXPECT_EQ(state->CanBeLocationState(), c.locationState) << c.name;
        EXPECT_FALSE(state->IsActive());
        EXPECT_FALSE(state->IsEntered());
    }

    // A second run finds every id taken: the entries stay, the new ones go.
    std::vector<cGameState*> first(std::begin(g_GameStates), std::end(g_GameStates));
    CreateAllGameStates();
    EXPECT_EQ(std::vector<cGameState*>(std::begin(g_GameStates), std::end(g_GameStates)), first);
}

// A state whose id is chosen by the test, counting its destructions.
int g_destroyed = 0;
class cNumbered : public cGameState {
public:
    explicit cNumbered(int id) : m_id(id) {}
    ~cNumbered() override { ++g_destroyed; }
    int GetId() const override { return m_id; }
    const char* GetName() const override { return "numbered"; }

private:
    int m_id;
};

template <int Id>
cGameState* NewNumbered() {
    return new cNumbered(Id);
}
cGameState* NewNothing() {
    return nullptr;
}

TEST_F(StateTable, RefusedInstancesAreDestroyed) {
    g_destroyed = 0;
    const GameStateFactory plain[] = {
        NewNumbered<0>,  NewNumbered<0>,   // duplicate id
        NewNumbered<-1>, NewNumbered<24>,  // no such slot
        NewNothing,      nullptr,          // nothing to register
        NewNumbered<3>,
    };
    const GameStateFactory minigames[] = {
        NewNumbered<17>,  // position 0 must give 16
        NewNumbered<17>,  // position 1: right
        NewNumbered<3>,   // taken, and wrong for position 2
        NewNumbered<19>,  // right
        NewNumbered<5>,   // a plain id from a minigame position
    };
    CreateGameStates(plain, minigames);
    std::vector<int> filled;
    for (int id = 0; id < kGameStateCount; ++id) {
        if (g_GameStates[id]) {
            EXPECT_EQ(g_GameStates[id]->GetId(), id);
            filled.push_back(id);
        }
    }
    EXPECT_EQ(filled, (std::vector<int>{0, 3, 17, 19}));
    EXPECT_EQ(g_destroyed, 6);
    DestroyAllGameStates();
    EXPECT_EQ(g_destroyed, 10);
    for (cGameState* state : g_GameStates) EXPECT_EQ(state, nullptr);
}

TEST_F(StateTable, MinigameFactoryPositionsAreChecked) {
    for (int position = 0; position < kMinigameStateCount; ++position) {
        cGameState* state = NewMinigameByPosition(position);
        ASSERT_NE(state, nullptr);
        EXPECT_EQ(state->GetId(), kFirstMinigameStateId + position);
        delete state;
    }
    // A template naming a screen of id 0..15 (position id - 16), a saved type
    // below 16, or past the end.
    for (int position : {-16, -1, 8, 9, 1000, INT_MIN}) EXPECT_EQ(NewMinigameByPosition(position), nullptr) << position;
}

TEST_F(StateTable, FindByNameIsExact) {
    CreateAllGameStates();
    for (cGameState* state : g_GameStates) EXPECT_EQ(FindGameStateByName(state->GetName()), state) << state->GetName();
    for (const char* name : {"", "Play", "PLAY", "play ", "unknown", "minigame"})
        EXPECT_EQ(FindGameStateByName(name), nullptr) << name;
    EXPECT_EQ(FindGameStateByName(nullptr), nullptr);
}

// A host that holds one minigame under a name of the test's choice.
class cFakeHost : public cGameState, public cMinigameHost {
public:
    explicit cFakeHost(std::string held) : m_held(std::move(held)), m_minigame(GAME_STATE_NONE) {}
    int GetId() const override { return GAME_STATE_CUSTOM_MG; }
    const char* GetName() const override { return m_selected ? m_held.c_str() : "custom_mg_state"; }
    void SelectMinigameByName(const char* name) override {
        asked.push_back(name);
        if (m_held == name) m_selected = true;
    }
    cGameState* GetSelectedMinigame() const override { return m_selected ? &m_minigame : nullptr; }
    void CreateMinigame(const std::string&, const std::string&) override {}
    std::vector<cGameState*> GetHeldMinigames() const override { return {&m_minigame}; }

    std::vector<std::string> asked;

private:
    std::string m_held;
    bool m_selected = false;
    mutable cNumbered m_minigame;
};

cFakeHost* g_host = nullptr;
cGameState* NewFakeHost() {
    return g_host = new cFakeHost("minigame_moons");
}

TEST_F(StateTable, HostIsAskedBeforeItsNameIsCompared) {
    // The real table with the host swapped for one that holds a moons puzzle.
    GameStateFactory plain[] = {
        NewPlayState,         NewHogState,         NewHogByFormState, NewHogPairsState,
        NewAchievementsState, NewCollectionsState, NewMainMenuState,  NewCutsceneState,
        NewSplashScreenState, NewLoadingState,     NewMGCollector,    NewFakeHost,
        NewHOCollector,       NewMatchThreeState,  NewShopState,      NewCreditsState,
    };
    CreateGameStates(plain, g_MinigameFactories);
    ASSERT_EQ(g_GameStates[GAME_STATE_CUSTOM_MG], g_host);

    // Ids 0..3 answer before the host is consulted.
    EXPECT_EQ(FindGameStateByName("hog_pairs"), g_GameStates[GAME_STATE_HOG_PAIRS]);
    EXPECT_TRUE(g_host->asked.empty());
    // Later names pass the host, which is asked once on the way.
    EXPECT_EQ(FindGameStateByName("shop"), g_GameStates[GAME_STATE_SHOP]);
    EXPECT_EQ(g_host->asked, (std::vector<std::string>{"shop"}));
    EXPECT_EQ(FindGameStateByName("custom_mg_state"), g_host);

    // Without a held minigame of the name, the table's own puzzle answers...
    EXPECT_EQ(FindGameStateByName("minigame_fifteen"), g_GameStates[GAME_STATE_MINIGAME_FIFTEEN]);
    EXPECT_EQ(GetPlayableState(g_host), nullptr);
    // ...with one, the host answers ahead of it, its minigame now selected.
    EXPECT_EQ(FindGameStateByName("minigame_moons"), g_host);
    EXPECT_NE(GetPlayableState(g_host), nullptr);
    EXPECT_EQ(GetPlayableState(g_host), g_host->GetSelectedMinigame());
}

TEST_F(StateTable, PlayableState) {
    CreateAllGameStates();
    // No application yet, so no current state.
    EXPECT_EQ(GetCurrentPlayableState(), nullptr);
    EXPECT_EQ(GetPlayableState(nullptr), nullptr);
    EXPECT_EQ(GetPlayableState(g_GameStates[GAME_STATE_PLAY]), g_GameStates[GAME_STATE_PLAY]);
    EXPECT_EQ(GetPlayableState(g_GameStates[GAME_STATE_MINIGAME_MOONS]), g_GameStates[GAME_STATE_MINIGAME_MOONS]);
    // The host with nothing selected.
    EXPECT_EQ(GetPlayableState(g_GameStates[GAME_STATE_CUSTOM_MG]), nullptr);
}

}  // namespace
