#include "media/input_manager.h"

#include "pg50/debug.h"

namespace {

void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

}  // namespace

cInputManager::~cInputManager() = default;

void cInputManager::Update(float dt) {
    static bool said = false;
    NotBuiltYet(said, "cInputManagerImpl::Update");
}

void cInputManager::SetCursorAlpha(float alpha) {
    static bool said = false;
    NotBuiltYet(said, "cInputManagerImpl::SetCursorAlpha");
}

void cInputManager::SetDefaultCursor() {
    static bool said = false;
    NotBuiltYet(said, "cInputManagerImpl::SetDefaultCursor");
}

void cInputManager::DrawCursor() {
    static bool said = false;
    NotBuiltYet(said, "cInputManagerImpl::DrawCursor");
}

void cInputManager::SetCursorVisible(bool visible) {
    static bool said = false;
    NotBuiltYet(said, "cInputManager::SetCursorVisible");
}

void cInputManager::HandleEvent(const PG50::TEvent& event) {
    static bool said = false;
    NotBuiltYet(said, "cInputManager::HandleEvent");
}

void cInputManager::UpdateKeyStates() {
    static bool said = false;
    NotBuiltYet(said, "cInputManager::UpdateKeyStates");
}

void cInputManager::UpdateButtonStates() {
    static bool said = false;
    NotBuiltYet(said, "cInputManager::UpdateButtonStates");
}

void cInputManager::Reset() {
    static bool said = false;
    NotBuiltYet(said, "cInputManager::Reset");
}
