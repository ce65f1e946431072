// Placeholder screens: until a screen's own class exists, its table slot holds
// one of these, carrying the screen's id and name and answering the four
// queries the way that screen starts out. Each screen's source replaces its
// factory in stand_in_state.cpp.
#pragma once

#include "game/game_state.h"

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
