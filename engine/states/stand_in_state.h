// Placeholder screens: until a screen's own class exists, its table slot holds
// one of these, carrying the screen's id and name and answering the four
// queries the way that screen starts out. Each screen's source replaces its
// factory in stand_in_state.cpp.
#pragma once

#include <string>

#include "states/game_state.h"
#include "states/minigame_host.h"

class cStandInState : public cGameState {
public:
    struct stAnswers {
        bool canSave = true;
        bool alwaysUpdated = false;
        bool overlay = false;
        bool locationState = true;
    };

    cStandInState(int id, const char* name, stAnswers answers);

    int GetId() const override { return m_id; }
    const char* GetName() const override { return m_name; }
    bool CanBeLocationState() const override { return m_answers.locationState; }
    bool CanSave() const override { return m_answers.canSave; }
    bool IsAlwaysUpdated() const override { return m_answers.alwaysUpdated; }
    bool IsOverlay() const override { return m_answers.overlay; }

private:
    int m_id;
    const char* m_name;
    stAnswers m_answers;
};

// The play screen until its own class exists. In a test run that names a
// start location (PG50::TPlatform::GetTestStartLocation) it is the smallest
// play screen there is: the controller's frame every update, the location and
// the controller's overlays drawn, every click and, on leaving, every flag
// written to the debug output. Without one it stays a plain stand-in.
class cStandInPlayState : public cStandInState {
public:
    cStandInPlayState();

    void OnLeave() override;
    void Update(float dt) override;
    void Draw() override;
    void OnClick(int button, cObject* target) override;

private:
    std::string m_startLocation;
};

// The main menu until its own class exists: a test start moves on from it to
// the start location once, as soon as no move is pending.
class cStandInMainMenuState : public cStandInState {
public:
    cStandInMainMenuState();

    void Update(float dt) override;

private:
    std::string m_startLocation;
    bool m_started = false;
};

// The custom-minigame host with nothing selected: it holds no minigame, so
// selecting by name changes nothing.
class cStandInHostState : public cStandInState, public cMinigameHost {
public:
    cStandInHostState();

    void SelectMinigameByName(const char* name) override {}
    cGameState* GetSelectedMinigame() const override { return nullptr; }
};
