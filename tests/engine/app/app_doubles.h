// Stand-ins for the application's tests: screens that log what the switch and
// the frame do to them, and managers and a controller that log their calls
// into the same list, so a test reads one sequence.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "app/application.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "media/input_manager.h"
#include "media/music_player.h"
#include "media/sound_manager.h"

namespace hoe_test {

using CallLog = std::vector<std::string>;

struct stStateAnswers {
    bool canSave = true;
    bool alwaysUpdated = false;
    bool overlay = false;
    // What CloseOverlay makes pending.
    int closeTo = GAME_STATE_NONE;
};

// A screen at a table slot. OnEnter logs whether the entered flag was already
// set, so a test sees that the switch sets it after OnEnter.
class cLoggingState : public cGameState {
public:
    using stAnswers = stStateAnswers;

    cLoggingState(int id, std::string name, CallLog& log, stAnswers answers = {});

    int GetId() const override { return m_id; }
    const char* GetName() const override { return m_name.c_str(); }
    void OnEnter() override;
    void OnLeave() override;
    void Update(float dt) override;
    void Draw() override;
    bool CanSave() const override { return m_answers.canSave; }
    bool IsAlwaysUpdated() const override { return m_answers.alwaysUpdated; }
    bool IsOverlay() const override { return m_answers.overlay; }
    void CloseOverlay() override;

    std::vector<float> updates;

private:
    int m_id;
    std::string m_name;
    CallLog& m_log;
    stAnswers m_answers;
};

class cLoggingCursorManager : public cInputManager {
public:
    explicit cLoggingCursorManager(CallLog& log) : m_log(log) {}
    void StartAnimation() override {}
    void ApplyCursor() override {}
    void ShowSystemCursor(bool) override {}
    bool IsCustomCursorShown() const override { return false; }
    void LoadCursors(const std::string& fileName) override { m_log.push_back("cursor file " + fileName); }
    void SetCursor(const std::string& name) override { m_log.push_back("cursor " + name); }
    PG50::TPoint& GetAttachPointPosition(PG50::TPoint& point) override { return point = pointer; }
    void Update(float dt) override;
    void SetCursorAlpha(float alpha) override;
    void SetDefaultCursor() override { m_log.push_back("cursor default"); }
    void DrawCursor() override { m_log.push_back("cursor draw"); }
    void SetCursorVisible(bool visible) override;
    void HandleEvent(const PG50::TEvent& event) override;
    void UpdateKeyStates() override { m_log.push_back("keys"); }
    void UpdateButtonStates() override { m_log.push_back("buttons"); }
    void Reset() override { m_log.push_back("input reset"); }

private:
    CallLog& m_log;
};

class cLoggingSoundManager : public cSoundManager {
public:
    explicit cLoggingSoundManager(CallLog& log) : m_log(log) {}
    void LoadSoundTable(const std::string& fileName) override { m_log.push_back("sound table " + fileName); }
    void SetGroupVolume(float volume, const std::string& group) override;
    void SetActive(bool deactivated, bool immediate, bool force) override;
    bool IsDeactivated() const override { return deactivated; }
    void Update(float dt) override;

    bool deactivated = false;

private:
    CallLog& m_log;
};

class cLoggingMusicPlayer : public cMusicPlayer {
public:
    explicit cLoggingMusicPlayer(CallLog& log) : m_log(log) {}
    void Update() override { m_log.push_back("music"); }

private:
    CallLog& m_log;
};

class cLoggingController : public cGameController {
public:
    explicit cLoggingController(CallLog& log) : m_log(log) {}
    bool AdvanceLocationFade(float dt) override;
    void ProcessLocationChange() override { m_log.push_back("location change"); }
    void UpdateCurrentLocationStateType() override { m_log.push_back("location state type"); }
    float GetCursorAlpha() const override { return cursorAlpha; }
    bool SaveGame() override;
    void ShowMessage(const std::string& textId, float, const std::string& messageName, bool) override {
        m_log.push_back("message " + messageName + ": " + textId);
    }

    // What AdvanceLocationFade answers for a step of 0 and for a real step.
    bool movePending = false;
    bool moveDue = false;
    float cursorAlpha = 1.0f;

private:
    CallLog& m_log;
};

// An application of the test's own, made the global one for the scope, with
// an empty state table before and after.
class cScopedApplication {
public:
    cScopedApplication();
    ~cScopedApplication();
    cScopedApplication(const cScopedApplication&) = delete;
    cScopedApplication& operator=(const cScopedApplication&) = delete;

    cApplication& operator*() { return *m_app; }
    cApplication* operator->() const { return m_app.get(); }

    // Puts a logging screen into the table at its id and answers it.
    cLoggingState& AddState(int id, const std::string& name, CallLog& log, stStateAnswers answers = {});

private:
    std::unique_ptr<cApplication> m_app;
    cApplication* m_previous;
};

}  // namespace hoe_test
