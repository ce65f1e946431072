// cCutsceneState: the screen a cutscene plays in. "StartCutscene" hands it a
// file; it builds a player over the game's cutscene template, locks input,
// hides the glints, may pause music and ambience, tells the location's
// scripts ("OnCutsceneStart"), switches to itself and saves the game once.
// Each frame it runs the player and the location and draws both; once the
// player's clock passes its duration it puts input, glints and sound back,
// tells the scripts ("OnCutsceneEnd") and returns to the screen it came from.
// A cutscene started while another plays replaces it and keeps the first
// one's return screen.
//
// Settings: <cutscene template="..."/> in the game file's root.
// Saved record "cutscene": "cutscene" (a cutscene was running),
// "cutscene_source", "cutscene_time", "cutscene_prev_state".
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "game/cutscene_host.h"
#include "game/game_state.h"

class cCutscene;
class cXmlDocument;

class cCutsceneState : public cGameState, public cCutsceneHost {
public:
    cCutsceneState();
    // Deletes the player and the template.
    ~cCutsceneState() override;

    int GetId() const override { return GAME_STATE_CUTSCENE; }
    const char* GetName() const override { return "cutscene"; }
    // Input stays locked while the cutscene plays.
    void OnEnter() override;
    // Another switch away from a running cutscene gives input, sound and
    // glints back (without "OnCutsceneEnd").
    void OnLeave() override;
    // Opens the template once per game (again after a reset).
    void LoadSettings() override;
    // The location, "cutscene_object", the overlays with render_gui, the
    // player, the location transition.
    void Draw() override;
    // The pending save first; then the player, the location and
    // "cutscene_object"; the end once the clock passes the duration.
    void Update(float dt) override;
    void Save(cSaveArchive& archive) override;
    // A saved cutscene goes on where it was, over the template.
    void Load(cSaveArchive& archive) override;
    void Reset() override;
    // Only for the one save right after a start.
    bool CanSave() const override { return m_savePending; }

    // cCutsceneHost.
    void Start(const std::string& source) override;
    void RestoreAfterCutscene() override;
    void CollectPictures(const std::string& source, std::vector<std::string>& files) const override;
    void CollectVoices(const std::string& source, std::vector<std::string>& ids) const override;
    cCutscene* GetCutscene() const override { return m_player.get(); }

    // Ends the running cutscene: restore, then back to the return screen
    // (a chained cutscene keeps playing instead).
    void Finish();

    int GetReturnStateId() const { return m_returnStateId; }
    bool IsChained() const { return m_chained; }
    bool IsSavePending() const { return m_savePending; }
    const cXmlDocument* GetTemplate() const { return m_template.get(); }

private:
    // The player goes; while one of its calls is under way (a script it ran
    // may replace it) it is kept until that call returns.
    void DropPlayer();
    void LockInput();
    void UnlockInput();
    // Unlocks input, puts the glints back by the difficulty's rule and
    // resumes music and ambience.
    void RestoreInputSoundAndGlints();
    // The player's Update or Draw, with a replacement kept alive meanwhile.
    template <class F>
    void CallPlayer(F&& call);

    std::unique_ptr<cCutscene> m_player;
    std::unique_ptr<cXmlDocument> m_template;
    // The pictures and voices of each cutscene file over the template, as
    // collected.
    struct stAhead {
        std::vector<std::string> pictures;
        std::vector<std::string> voices;
    };
    const stAhead& CollectAhead(const std::string& source) const;
    mutable std::map<std::string, stAhead> m_ahead;
    int m_returnStateId = GAME_STATE_NONE;
    bool m_renderGui = false;
    bool m_chained = false;
    bool m_savePending = false;
    // Players replaced while one of their calls ran.
    std::vector<std::unique_ptr<cCutscene>> m_retired;
    int m_playerCalls = 0;
};
