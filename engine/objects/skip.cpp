#include "objects/skip.h"

#include "media/input_manager.h"
#include "media/media_services.h"
#include "script/event.h"
#include "script/script_host.h"

namespace GUI {

cSkip::cSkip() {
    SetClassCode(kClassSkip);
}

void cSkip::Update(float dt) {
    // A handler run by the update may destroy this object: not before we are done.
    cObjectWalkGuard walk;
    cObject::Update(dt);
    if (!IsVisible() || !IsEnabled() || !GetScriptHost().IsInputAllowed()) return;
    const cInputManager* input = GetAppCursorManager();
    if (input && input->GetButtonState(0) == cInputManager::kReleased) FireEvent(EventKind::OnMouseClick, false);
}

}  // namespace GUI
