/*
 * Each of the three calls writes its own name to the debug output the first time it runs and
 * returns silently after that, because each keeps a separate function-local flag. The one
 * controller is constructed when GetBrightnessController is first called.
 */
#include "app/brightness_controller.h"

#include "pg50/debug.h"

namespace {

void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

}  // namespace

cBrightnessController::~cBrightnessController() = default;

void cBrightnessController::Update(float step) {
    static bool said = false;
    NotBuiltYet(said, "cBrightnessController::Update");
}

void cBrightnessController::Draw(float opacityFactor) {
    static bool said = false;
    NotBuiltYet(said, "cBrightnessController::Draw");
}

void cBrightnessController::ReleaseOverlay() {
    static bool said = false;
    NotBuiltYet(said, "cBrightnessController::ReleaseOverlay");
}

cBrightnessController& GetBrightnessController() {
    static cBrightnessController controller;
    return controller;
}
