/*
 * Thin forwarders to the controller services and the input manager. Both are looked up at each
 * call and no pointer is kept, so a caller may run before they exist or after they are gone; it
 * then gets false, an empty string or a default state.
 */
#include "objects/game_link.h"

#include "media/input_manager.h"
#include "media/media_services.h"
#include "script/controller_services.h"

void SetGameFlag(std::string_view name, bool value) {
    if (cControllerServices* game = GetControllerServices()) game->SetFlag(name, value);
}

bool GetGameFlag(std::string_view name) {
    const cControllerServices* game = GetControllerServices();
    return game && game->GetFlag(name);
}

void SendGameSignal(cObject* object, std::string_view flag, bool recursive) {
    if (cControllerServices* game = GetControllerServices()) game->SendMessageWithFlag(object, flag, recursive);
}

std::string GetGameDropEffect() {
    const cControllerServices* game = GetControllerServices();
    return game ? game->GetDropEffectFile() : std::string();
}

stPointerState ReadPointerState() {
    stPointerState state;
    const cInputManager* input = GetAppCursorManager();
    if (!input) return state;
    state.known = true;
    state.pointer = input->pointer;
    state.previous = input->previousPointer;
    // A button counts as down on the frame of its press and while it is held. The frame of its
    // release does not count, so primaryReleased can be true while buttonDown is false.
    for (int button = 0; button < cInputManager::kButtonCount; ++button) {
        const int32_t s = input->GetButtonState(button);
        if (s == cInputManager::kPressed || s == cInputManager::kHeld) state.buttonDown = true;
    }
    state.primaryReleased = input->GetButtonState(0) == cInputManager::kReleased;
    return state;
}
