/*
 * Forwards the screens' requests to the global application and to the current location's root
 * object, giving null or doing nothing when a link in that chain is absent.
 */
#include "states/state_services.h"

#include "app/application.h"
#include "game/game_controller.h"
#include "scene/object.h"

cGameController* GetAppGameController() {
    return g_Application ? g_Application->GetGameController() : nullptr;
}

cGameState* GetAppCurrentState() {
    return g_Application ? g_Application->GetCurrentState() : nullptr;
}

void SetLocationVoiceOverPaused(cGameController* controller, bool pause) {
    cObject* root = controller ? controller->GetCurrentLocationRoot() : nullptr;
    if (!root) return;
    if (pause) {
        root->PauseVoiceOver();
    } else {
        root->ResumeSounds();
    }
}
