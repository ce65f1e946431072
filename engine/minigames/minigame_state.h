// cMinigameState: the screen every puzzle stands on, and a whole minigame of
// its own when the rules live in the location's scripts. It reads the
// puzzle's settings from "root/<name>" of the game file, keeps the minigame
// panel (hint, skip, help, additional skip, reset) shown and hidden together,
// recharges the skip button over the difficulty's skip time, and completes
// the puzzle once: events, the two award families, hint priorities and the
// "<name>_complete" flag. It saves "started" and "complete".
//
// cMinigameStateEx: the base of the puzzles that read their level from the
// settings element in one place (on the first entry) and forget it on reset.
//
// The puzzle window is the controller's top object (with the item-maker
// panel looked through unless ignore_mki_zoom is off); puzzles find their
// objects there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/game_state.h"
#include "game/minigame_screen.h"
#include "pg50/xml.h"

class cGameController;
class cObject;
namespace GUI {
class cCooldown;
}

// Blanks removed, split at the delimiter, each piece read as a base-10
// number (no digits: 0; held to 32 bits). A trailing delimiter adds nothing.
std::vector<int32_t> ParseNumberList(const std::string& text, char delimiter);

class cMinigameState : public cGameState, public cMinigameScreen {
public:
    explicit cMinigameState(const char* name = "minigame");

    // 24: a plain minigame never stands in the state table; the custom
    // minigame host holds it.
    int GetId() const override { return GAME_STATE_NONE; }
    const char* GetName() const override { return m_name.c_str(); }
    void SetName(const std::string& name) { m_name = name; }
    // Settings and skip widgets on the first entry; the panel back up when
    // the puzzle is in play. Entering an active state does nothing.
    void OnEnter() override;
    void OnLeave() override;
    // The location play screen's draw.
    void Draw() override;
    // The skip's recharge, then the controller's frame.
    void Update(float dt) override;
    // Test runs and test starts report the click as the play screen does.
    void OnClick(int button, cObject* target) override;
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    // Back to the start: settings, skip widgets and flags read again at the
    // next entry.
    void Reset() override;
    // saving_enabled, never under the minigame gallery.
    bool CanSave() const override;

    // Shows or hides the panel (hint, skip, help, additional skip, reset)
    // and the match-three button.
    virtual void ShowMinigameGUI(bool show);

    // The difficulty's skip time and recharge rule again; the timer keeps
    // its seconds, clamped to the new time.
    void RefreshSkipTime() override;

    // The recharge frames for the timer: the current one shown (fading over
    // its share of the skip time with fade), the one before it at once, the
    // others hidden with onlyCurrentFrame or while none is lit.
    void UpdateRechargeFrames(bool fade, bool onlyCurrentFrame);

    // The puzzle is solved or skipped (target: the skip button, or none).
    // Nothing when it is complete already.
    void CompleteMinigame(int eventKind, cObject* target);

    // The object the puzzle's objects are found under.
    cObject* GetPuzzleWindow() const;
    // The visible item-maker panel, else the location's root: "OnReset" and
    // "OnComplete" go there.
    cObject* GetEventTarget() const;
    // "root/<name>" of the game file, or none.
    const PG50::TiXmlElement* GetSettingsElement() const;

    bool IsStarted() const override { return m_started; }
    bool IsComplete() const override { return m_complete; }
    void SetStarted(bool started) { m_started = started; }
    float GetSkipTime() const { return m_skipTime; }
    float GetSkipTimer() const { return m_skipTimer; }
    void SetSkipTimer(float seconds) { m_skipTimer = seconds; }
    bool DoesSkipRecharge() const { return m_skipRecharges; }
    GUI::cCooldown* GetSkipButton() const { return m_skipButton; }
    GUI::cCooldown* GetAdditionalSkip() const { return m_additionalSkip; }
    cObject* GetSkipFramesA() const { return m_skipFramesA; }
    cObject* GetSkipFramesB() const { return m_skipFramesB; }
    bool AreAwardsEnabled() const { return m_awardsEnabled; }
    bool IsGuiShownWhenStarted() const { return m_showGui; }
    bool IsSkipShown() const { return m_showSkip; }

    // The minigame the commands act on: the current playable state when it
    // is a minigame.
    static cMinigameState* GetCurrentMinigame();

    // The commands.
    static bool CmdStartMinigame(int eventKind, cObject* target);
    static bool CmdEndMinigame(int eventKind, cObject* target);
    static bool CmdResetMinigame(int eventKind, cObject* target);
    static bool CmdCompleteMinigame(int eventKind, cObject* target);
    static bool CmdShowHelp(int eventKind, cObject* target);
    static bool CmdShowHint(int eventKind, cObject* target);

protected:
    void OnControllerGoing(const cGameController* controller) override;
    // The state's controller, else the application's.
    cGameController* Controller() const;
    // Raises "$<name>", fires the event on the object, lowers the flag.
    void PulseNameFlag(cObject* object, int32_t eventKind);

    std::string m_name;
    bool m_started = false;
    bool m_complete = false;
    bool m_awardsEnabled = true;
    bool m_showGui = true;
    bool m_savingEnabled = true;
    bool m_showReset = true;
    bool m_showSkip = true;
    bool m_showPanel = true;
    bool m_pickObjectsByBbox = false;
    bool m_hasMatchThreeLevel = false;
    bool m_skipRecharges = true;
    bool m_ignoreMkiZoom = true;
    float m_skipTime = 0.0f;
    float m_skipTimer = 0.0f;
    GUI::cCooldown* m_skipButton = nullptr;
    GUI::cCooldown* m_additionalSkip = nullptr;
    cObject* m_skipFramesA = nullptr;
    cObject* m_skipFramesB = nullptr;

private:
    void ReadSettings(const PG50::TiXmlElement* element, std::string& skipName, std::string& additionalName);
    void FindSkipButtons(const std::string& skipName, const std::string& additionalName);
    void ComputeSkipRecharges();
    // The fraction the skip cooldowns show.
    float SkipFraction() const;
    // The object showing the puzzle window gets that hint priority.
    void SetWindowHintPriority(int32_t priority);
};

class cMinigameStateEx : public cMinigameState {
public:
    using cMinigameState::cMinigameState;

    // The base entry, then the level on the first one.
    void OnEnter() override;
    void PreInit() override;
    void Reset() override;

    // Forgets the level (the end of Reset).
    virtual void ResetLevel() {}
    // Reads the level on the first entry; the element may be none.
    virtual void LoadLevel(const PG50::TiXmlElement* settings) {}
    virtual void PreInitLevel(const PG50::TiXmlElement* settings) {}
};

// A plain minigame for the custom-minigame host.
cMinigameState* NewMinigameState();
