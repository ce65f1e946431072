/*
 * Stores the name as a bare pointer, so the string must outlive the state.
 */
#include "states/stand_in_state.h"

#include "game/game_state_table.h"

cStandInState::cStandInState(int id, const char* name, stAnswers answers)
    : m_id(id), m_name(name), m_answers(answers) {}
