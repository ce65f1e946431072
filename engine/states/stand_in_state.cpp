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
cGameState* NewHogPairsState() {
    return StandIn(GAME_STATE_HOG_PAIRS, "hog_pairs");
}
cGameState* NewMGCollector() {
    return StandIn(GAME_STATE_MG_COLLECTOR, "mgcollector", kNoSave);
}
cGameState* NewHOCollector() {
    return StandIn(GAME_STATE_HO_COLLECTOR, "hocollector", kNoSave);
}
cGameState* NewCreditsState() {
    return StandIn(GAME_STATE_CREDITS, "credits", kNoSave);
}

