/*
 * Forwards a voice-over pause or resume to the current location's root object, and does nothing
 * without one.
 */
#include "game/state_services.h"

#include "game/game_controller.h"
#include "scene/object.h"

void SetLocationVoiceOverPaused(cGameController* controller, bool pause) {
    cObject* root = controller ? controller->GetCurrentLocationRoot() : nullptr;
    if (!root) return;
    if (pause) {
        root->PauseVoiceOver();
    } else {
        root->ResumeSounds();
    }
}
