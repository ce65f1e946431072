#include "states/state_services.h"

#include "app/application.h"
#include "pg50/debug.h"

namespace {

void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

}  // namespace

cGameController* GetAppGameController() {
    return g_Application ? g_Application->GetGameController() : nullptr;
}

cGameState* GetAppCurrentState() {
    return g_Application ? g_Application->GetCurrentState() : nullptr;
}

void SetLocationVoiceOverPaused(cGameController* controller, bool pause) {
    static bool said = false;
    NotBuiltYet(said, "SetLocationVoiceOverPaused");
}
