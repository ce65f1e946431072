#include "objects/skip.h"

#include "app/application.h"
#include "game/event.h"
#include "game/script_host.h"
#include "media/input_manager.h"

namespace GUI {

cSkip::cSkip() {
    SetClassCode(kClassSkip);
}

void cSkip::Update(float dt) {
    // A handler run by the update may destroy this object: not before we are done.
    cObjectWalkGuard walk;
    cObject::Update(dt);
    if (!IsVisible() || !IsEnabled() || !GetScriptHost().IsInputAllowed()) return;
    const cInputManager* input = g_Application ? g_Application->GetCursorManager() : nullptr;
    if (input && input->GetButtonState(0) == cInputManager::kReleased) FireEvent(EventKind::OnMouseClick, false);
}

}  // namespace GUI
