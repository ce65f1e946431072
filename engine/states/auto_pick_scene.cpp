/*
 * Tells whether an object can be picked automatically, and finds the picking interface on a state
 * that has one.
 */
#include "states/auto_pick_scene.h"

#include "game/game_state.h"
#include "scene/object.h"

bool IsAutoPickable(const cObject* object) {
    return object && !object->IsPicked() && object->IsVisibleInHierarchy() && object->IsEnabled() &&
           object->GetHintPriority() != 0;
}

cAutoPickScene* AsAutoPickScene(cGameState* state) {
    return dynamic_cast<cAutoPickScene*>(state);
}
