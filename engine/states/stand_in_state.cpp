#include "states/stand_in_state.h"

#include "game/game_state_table.h"

cStandInState::cStandInState(int id, const char* name, stAnswers answers)
    : m_id(id), m_name(name), m_answers(answers) {}

namespace {

// The menus, overlays, galleries and start-up screens never save.
constexpr cStandInState::stAnswers kNoSave{.canSave = false};

cGameState* StandIn(int id, const char* name, cStandInState::stAnswers answers = {}) {
    return new cStandInState(id, name, answers);
}

}  // namespace

cGameState* NewHogByFormState() {
    return StandIn(GAME_STATE_HOG_BY_FORM, "hog_by_form");
}

