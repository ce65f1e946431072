// What the state table and the controller ask of the custom-minigame host
// (id 4), which holds extra minigame screens by name and forwards every state
// operation to the selected one.
#pragma once

#include <string>
#include <vector>

class cGameState;

class cMinigameHost {
public:
    // Selects the held minigame of this name without entering it; when it is
    // already the selected one it is entered again. A name the host holds no
    // minigame under changes nothing.
    virtual void SelectMinigameByName(const char* name) = 0;
    // The selected minigame; none when nothing is selected.
    virtual cGameState* GetSelectedMinigame() const = 0;
    // "CreateMinigame": selects the held minigame of that name, or creates
    // one from the template, and enters it.
    virtual void CreateMinigame(const std::string& name, const std::string& templateName) = 0;
    // Every minigame the host holds, in name order.
    virtual std::vector<cGameState*> GetHeldMinigames() const = 0;

protected:
    ~cMinigameHost() = default;
};

// The table's host; none when the table holds none.
cMinigameHost* GetMinigameHost();
