// The state table: every screen, created once at start-up and found by id or
// by name for the whole run.
#pragma once

#include <span>

#include "game/game_state.h"

// Indexed by state id. Empty before start-up; each entry is filled once,
// never replaced, and owned by the table.
extern cGameState* g_GameStates[kGameStateCount];

// A factory allocates and constructs one state (none when it cannot).
using GameStateFactory = cGameState* (*)();

// Factories of the sixteen plain screens; each screen's source defines its own.
cGameState* NewPlayState();
cGameState* NewHogState();
cGameState* NewHogByFormState();
cGameState* NewHogPairsState();
cGameState* NewAchievementsState();
cGameState* NewCollectionsState();
cGameState* NewMainMenuState();
cGameState* NewCutsceneState();
cGameState* NewSplashScreenState();
cGameState* NewLoadingState();
cGameState* NewMGCollector();
cGameState* NewCustomMGState();
cGameState* NewHOCollector();
cGameState* NewMatchThreeState();
cGameState* NewShopState();
cGameState* NewCreditsState();

// The puzzle factories, in id order 16..23.
cGameState* NewMinigameStones();
cGameState* NewMinigameCoatOfArms();
cGameState* NewMinigameErasing();
cGameState* NewMinigameRoundsChain();
cGameState* NewMinigameTilesShift();
cGameState* NewMinigameMoons();
cGameState* NewMinigameFifteen();
cGameState* NewMinigameMinichess();

// The minigame factory table: position = id - 16.
extern const GameStateFactory g_MinigameFactories[kMinigameStateCount];

// A new puzzle from the factory at this position; none outside 0..7, so a
// template naming a screen of id 0..15, or a saved type below 16, gives
// nothing. The host itself makes a plain minigame for saved types above 23.
cGameState* NewMinigameByPosition(int position);

// Fills the table: the plain factories in their start-up order, then the
// minigame factories. Called once by the application's start-up, after the
// options are applied and before the game controller exists.
void CreateAllGameStates();

// The work of CreateAllGameStates over the given factories. A new state whose
// id is outside 0..23 or already taken, or a minigame at position i whose id
// is not 16 + i, is destroyed and the table keeps what it held.
void CreateGameStates(std::span<const GameStateFactory> plainFactories,
                      std::span<const GameStateFactory> minigameFactories);

// Destroys every state of the table and empties it (shut-down, after every
// manager has been released).
void DestroyAllGameStates();

// The first state, in id order, whose name equals this one byte for byte;
// none for null or a name no state carries. At the custom-minigame host it
// first lets the host select a held minigame of that name, so a name the host
// holds a minigame under answers the host, ahead of any later state.
cGameState* FindGameStateByName(const char* name);

// The application's current state; when that is the custom-minigame host,
// its selected minigame instead (none when it has none).
cGameState* GetCurrentPlayableState();
// The same mapping for a given current state.
cGameState* GetPlayableState(cGameState* current);
