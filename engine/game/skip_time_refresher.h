// What a change of difficulty asks of the minigame screens: each reads its
// skip time and whether its skip recharges again. The minigame screens
// implement it beside cGameState.
#pragma once

class cSkipTimeRefresher {
public:
    // The skip time and the recharge rule of the current mode; the skip
    // timer keeps its seconds, held to the new time.
    virtual void RefreshSkipTime() = 0;

protected:
    ~cSkipTimeRefresher() = default;
};

// Every screen of the state table that is a cSkipTimeRefresher refreshes.
void RefreshAllSkipTimes();
