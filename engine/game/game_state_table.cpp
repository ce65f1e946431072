/*
 * Fills, empties and searches the table that finds each screen by its id. Whatever a factory
 * returns passes through one check that either stores it or destroys it, so an occupied slot is
 * not overwritten. The custom-minigame host takes a single slot but holds puzzles of its own, so
 * the name search, the playable-state mapping and the skip-time refresh all look through it.
 * Before the table is filled and after it is emptied, lookups answer null.
 */
#include "game/game_state_table.h"
#include "game/minigame_screen.h"

#include <cstring>

#include "game/cutscene_host.h"
#include "game/minigame_host.h"
#include "game/state_services.h"
#include "pg50/debug.h"

cGameState* g_GameStates[kGameStateCount] = {};

const GameStateFactory g_MinigameFactories[kMinigameStateCount] = {
    NewMinigameStones,     NewMinigameCoatOfArms, NewMinigameErasing, NewMinigameRoundsChain,
    NewMinigameTilesShift, NewMinigameMoons,      NewMinigameFifteen, NewMinigameMinichess,
};

namespace {

// The start-up order of the plain screens (not their id order).
const GameStateFactory kPlainFactories[] = {
    NewPlayState,         NewHogState,         NewHogByFormState, NewHogPairsState,
    NewAchievementsState, NewCollectionsState, NewMainMenuState,  NewCutsceneState,
    NewSplashScreenState, NewLoadingState,     NewMGCollector,    NewCustomMGState,
    NewHOCollector,       NewMatchThreeState,  NewShopState,      NewCreditsState,
};

// The host, when the state is the custom-minigame host.
cMinigameHost* AsMinigameHost(cGameState* state) {
    // The id is compared first, so the cast is tried only on the state that claims the host's id.
    if (!state || state->GetId() != GAME_STATE_CUSTOM_MG) return nullptr;
    return dynamic_cast<cMinigameHost*>(state);
}

// Stores the state at its id, or destroys it when it cannot go there.
// expectedId is the id a minigame factory must give; -1 for a plain one.
void Register(cGameState* state, int expectedId) {
    if (!state) return;
    const int id = state->GetId();
    const char* refusal = nullptr;
    // The range test must come first, because the next test uses the id as an index.
    if (!IsGameStateId(id)) {
        refusal = "its id is out of range";
    } else if (g_GameStates[id]) {
        refusal = "its id is taken";
    } else if (expectedId >= 0 && id != expectedId) {
        refusal = "a minigame factory gave the wrong id";
    }
    if (refusal) {
        PG50::pfWriteDbg("Game state %d not registered: %s", id, refusal);
        delete state;
        return;
    }
    g_GameStates[id] = state;
}

}  // namespace

cGameState* NewMinigameByPosition(int position) {
    if (position < 0 || position >= kMinigameStateCount) return nullptr;
    return g_MinigameFactories[position]();
}

void CreateAllGameStates() {
    CreateGameStates(kPlainFactories, g_MinigameFactories);
}

void CreateGameStates(std::span<const GameStateFactory> plainFactories,
                      std::span<const GameStateFactory> minigameFactories) {
    for (GameStateFactory factory : plainFactories) {
        if (factory) Register(factory(), -1);
    }
    for (size_t i = 0; i < minigameFactories.size(); ++i) {
        // The slot follows from the position: at i = 3 the state must answer id 19. Plain states
        // are already stored by now, so one that took 19 keeps it and the puzzle is destroyed.
        if (minigameFactories[i]) Register(minigameFactories[i](), kFirstMinigameStateId + int(i));
    }
}

void DestroyAllGameStates() {
    for (cGameState*& entry : g_GameStates) {
        // Empty the slot first, so no lookup from a destructor finds a dying state.
        cGameState* state = entry;
        entry = nullptr;
        delete state;
    }
}

cGameState* FindGameStateByName(const char* name) {
    if (!name) return nullptr;
    for (cGameState* state : g_GameStates) {
        if (!state) continue;
        // The search can change the host's selection, so it is more than a read. A match in slots
        // 0 to 3 returns before the host in slot 4 is asked.
        if (cMinigameHost* host = AsMinigameHost(state)) host->SelectMinigameByName(name);
        const char* stateName = state->GetName();
        if (stateName && std::strcmp(stateName, name) == 0) return state;
    }
    return nullptr;
}

cGameState* GetCurrentPlayableState() {
    return GetPlayableState(GetAppCurrentState());
}

cGameState* GetPlayableState(cGameState* current) {
    // A host with nothing selected gives null, not the host itself, so callers must expect null
    // even while a screen is current.
    if (cMinigameHost* host = AsMinigameHost(current)) return host->GetSelectedMinigame();
    return current;
}

cCutsceneHost* GetCutsceneHost() {
    return dynamic_cast<cCutsceneHost*>(g_GameStates[GAME_STATE_CUTSCENE]);
}

cMinigameHost* GetMinigameHost() {
    return AsMinigameHost(g_GameStates[GAME_STATE_CUSTOM_MG]);
}

void RefreshAllSkipTimes() {
    for (cGameState* state : g_GameStates) {
        if (cMinigameHost* host = AsMinigameHost(state)) {
            for (cGameState* held : host->GetHeldMinigames()) {
                // The cast answers null for a null pointer as well as for another class, so one
                // test covers both; the same holds for empty slots below.
                if (auto* screen = dynamic_cast<cMinigameScreen*>(held)) screen->RefreshSkipTime();
            }
        } else if (auto* screen = dynamic_cast<cMinigameScreen*>(state)) {
            screen->RefreshSkipTime();
        }
    }
}

cMinigameScreen* AsMinigameScreen(cGameState* state) {
    return dynamic_cast<cMinigameScreen*>(GetPlayableState(state));
}
