// What the state table asks of the custom-minigame host (id 4), which holds
// extra minigame screens by name and forwards every state operation to the
// selected one.
#pragma once

class cGameState;

class cMinigameHost {
public:
    // Selects the held minigame of this name without entering it; when it is
    // already the selected one it is entered again. A name the host holds no
    // minigame under changes nothing.
    virtual void SelectMinigameByName(const char* name) = 0;
    // The selected minigame; none when nothing is selected.
    virtual cGameState* GetSelectedMinigame() const = 0;

protected:
    ~cMinigameHost() = default;
};
