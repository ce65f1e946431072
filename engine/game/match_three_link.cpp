/*
 * Cross-casts the state table's match-three entry to its link interface; a null or unrelated entry
 * gives null.
 */
#include "game/match_three_link.h"

#include "game/game_state_table.h"

cMatchThreeLink* FindMatchThreeLink() {
    return dynamic_cast<cMatchThreeLink*>(g_GameStates[GAME_STATE_MATCH_THREE]);
}
