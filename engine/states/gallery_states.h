// The extras' galleries: replays of hidden-object scenes (cHOCollector,
// "hocollector") and of minigames (cMGCollector, "mgcollector") the player
// has unlocked. Each gallery is a location whose buttons are named like the
// main game's flags that unlock them. A button's click ("LaunchHO",
// "LaunchMinigame") builds a replay scene from "gui/ho_screen.xml" or
// "gui/minigame_screen.xml" (the element "root/<button>") under the button's
// "templates" object; the scene's own scripts then start the scene or the
// puzzle. A hidden-object replay plays on the controller's second, emptied
// pair of flags and variables, so the main game's progress never changes.
// Coming back, the gallery selects the main pair again, refreshes its
// buttons, drops the replay scene and resets a replayed minigame.
#pragma once

#include <string>

#include "game/game_state.h"

class cGameController;
class cObject;

class cGalleryState : public cGameState {
public:
    void OnEnter() override;
    bool CanBeLocationState() const override { return true; }
    void OnLeave() override { m_active = false; }
    // The location with the scene-behind-screen switch on, then the move's
    // transition.
    void Draw() override;
    // The location (unless paused), then the controller's frame.
    void Update(float dt) override;
    // The trees holding the templates object and the replay scene go with a
    // game reset: forget both.
    void Reset() override;
    bool CanSave() const override { return false; }

    cObject* GetTemplates() const { return m_templates; }
    cObject* GetReplayScene() const { return m_replayScene; }

protected:
    // buttonsName: the object holding the buttons; file: the gallery file.
    cGalleryState(const char* buttonsName, const char* file) : m_buttonsName(buttonsName), m_file(file) {}
    // Builds the replay scene for the button; start: fire "OnStart" on it.
    void Launch(cObject* button, bool start, bool attachWithoutElement);
    void OnControllerGoing(const cGameController* controller) override;

private:
    void RefreshButtons();
    void DropReplayScene();

    const char* m_buttonsName;
    const char* m_file;
    cObject* m_templates = nullptr;
    cObject* m_replayScene = nullptr;
};

class cHOCollector : public cGalleryState {
public:
    // Registers "LaunchHO".
    cHOCollector();
    int GetId() const override { return GAME_STATE_HO_COLLECTOR; }
    const char* GetName() const override { return "hocollector"; }
    // Selects the main flags on every call, also when already active.
    void OnEnter() override;
    bool LaunchHO(int eventKind, cObject* button);
    // Whether a replay was launched since the last call. A replay plays in
    // the game's own location trees (a scene built afresh for it, its finds),
    // which the game's save still holds as they were: the menu reads the
    // game back before it is played on.
    bool TakeReplayLaunched() {
        const bool launched = m_replayLaunched;
        m_replayLaunched = false;
        return launched;
    }
    // The location the last replay was launched in: where a finished replay
    // returns when the location left last is another (the board's).
    const std::string& GetLaunchLocation() const { return m_launchLocation; }

private:
    bool m_replayLaunched = false;
    std::string m_launchLocation;
};

class cMGCollector : public cGalleryState {
public:
    // Registers "LaunchMinigame".
    cMGCollector();
    int GetId() const override { return GAME_STATE_MG_COLLECTOR; }
    const char* GetName() const override { return "mgcollector"; }
    bool LaunchMinigame(int eventKind, cObject* button);
};
