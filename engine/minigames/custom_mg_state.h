// cCustomMGState: the screen that holds the minigames scripts create at run
// time, each under a name of its own: plain script-driven minigames and
// further instances of the puzzles, chosen by a template name. One of them is
// selected; the host forwards every state operation to it and answers to its
// name, so it behaves as a screen of the table. The host's callback maps are
// copies of the selected minigame's, whose bound objects the minigame alone
// owns. Saved under "custom_mg_state" with a nested record per minigame.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/minigame_host.h"

class cMinigameState;

class cCustomMGState : public cGameState, public cMinigameHost {
public:
    cCustomMGState() = default;
    ~cCustomMGState() override;

    int GetId() const override { return GAME_STATE_CUSTOM_MG; }
    // "custom_mg_state" while a game is saved or loaded and while nothing is
    // selected; the selected minigame's name otherwise.
    const char* GetName() const override;
    void OnEnter() override;
    bool CanBeLocationState() const override { return true; }
    void OnLeave() override;
    void Draw() override;
    // The selected minigame's update; the controller's scene and frame while
    // paused or with nothing selected.
    void Update(float dt) override;
    void Save(cSaveArchive& archive) override;
    // Deletes every minigame and builds the saved ones anew; damaged entries
    // are skipped with a debug line.
    void Load(cSaveArchive& archive) override;
    // Deletes every minigame.
    void Reset() override;
    bool CanSave() const override;
    bool IsOverlay() const override;
    bool CallStaticCallback(const std::string& name, int eventKind, cObject* target, const char* argumentText) override;
    bool CallBoundCallback(const std::string& name, int eventKind, cObject* target, const char* argumentText) override;

    // A selected minigame of that name is entered again. Else the held one of
    // that name is selected; without one, activate creates it from the
    // template: a puzzle screen's name gives a new puzzle of its kind, a name
    // no screen carries a plain minigame, any other screen or a held
    // minigame's name nothing. With activate the selection is entered.
    void SelectMinigame(const std::string& name, const std::string& templateName, bool activate);
    std::map<std::string, cMinigameState*> GetMinigames() const { return m_minigames; }
    cMinigameState* GetSelected() const { return m_selected; }

    void SelectMinigameByName(const char* name) override;
    cGameState* GetSelectedMinigame() const override;
    void CreateMinigame(const std::string& name, const std::string& templateName) override;
    std::vector<cGameState*> GetHeldMinigames() const override;

private:
    // A new minigame for the template; none when the template names a
    // screen that is no puzzle or a minigame held here.
    cMinigameState* NewFromTemplate(const std::string& templateName) const;
    void Select(cMinigameState* minigame);
    // Forgets the selection and the mirrored maps, then deletes every minigame.
    void DeleteMinigames();

    std::map<std::string, cMinigameState*> m_minigames;
    cMinigameState* m_selected = nullptr;
};
