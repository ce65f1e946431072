#include "states/state_services.h"

#include "pg50/debug.h"

namespace {

void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

}  // namespace

cGameController* GetAppGameController() {
    static bool said = false;
    NotBuiltYet(said, "GetAppGameController");
    return nullptr;
}

cGameState* GetAppCurrentState() {
    static bool said = false;
    NotBuiltYet(said, "GetAppCurrentState");
    return nullptr;
}

void SetLocationVoiceOverPaused(cGameController* controller, bool pause) {
    static bool said = false;
    NotBuiltYet(said, "SetLocationVoiceOverPaused");
}
