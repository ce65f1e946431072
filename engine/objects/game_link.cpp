#include "objects/game_link.h"

#include "app/application.h"
#include "game/game_controller.h"
#include "media/input_manager.h"

void SetGameFlag(std::string_view name, bool value) {
    if (cGameController* controller = GetGameController()) controller->SetFlag(name, value);
}

void SendGameSignal(cObject* object, std::string_view flag, bool recursive) {
    if (cGameController* controller = GetGameController()) controller->SendMessageWithFlag(object, flag, recursive);
}

std::string GetGameDropEffect() {
    const cGameController* controller = GetGameController();
    return controller ? controller->GetDropEffectFile() : std::string();
}

stPointerState ReadPointerState() {
    stPointerState state;
    const cInputManager* input = g_Application ? g_Application->GetCursorManager() : nullptr;
    if (!input) return state;
    state.known = true;
    state.pointer = input->pointer;
    state.previous = input->previousPointer;
    for (int button = 0; button < cInputManager::kButtonCount; ++button) {
        const int32_t s = input->GetButtonState(button);
        if (s == cInputManager::kPressed || s == cInputManager::kHeld) state.buttonDown = true;
    }
    state.primaryReleased = input->GetButtonState(0) == cInputManager::kReleased;
    return state;
}
