// What the game layer asks of a minigame screen: a change of difficulty has
// it read its skip time again, and the hint search asks whether its puzzle is
// in play or solved. The minigame screens implement it beside cGameState.
#pragma once

class cGameState;

class cMinigameScreen {
public:
    // The skip time and the recharge rule of the current mode; the skip
    // timer keeps its seconds, held to the new time.
    virtual void RefreshSkipTime() = 0;
    // "StartMinigame" ran and the puzzle is not solved or skipped yet.
    virtual bool IsStarted() const = 0;
    // Solved or skipped.
    virtual bool IsComplete() const = 0;

protected:
    ~cMinigameScreen() = default;
};

// Every screen of the state table that is a minigame screen refreshes.
void RefreshAllSkipTimes();
// The state as a minigame screen (the custom-minigame host answers its
// selected minigame); none otherwise.
cMinigameScreen* AsMinigameScreen(cGameState* state);
