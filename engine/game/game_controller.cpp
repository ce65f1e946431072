#include "game/game_controller.h"

#include "app/xml_document.h"
#include "pg50/debug.h"

namespace {

cGameController* g_controller = nullptr;

void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

}  // namespace

cGameController::cGameController(const std::string& gameFile, const std::string& advancedFile) {
    if (!gameFile.empty()) m_gameFile = std::make_unique<cXmlDocument>(gameFile);
    if (!advancedFile.empty()) m_advancedFile = std::make_unique<cXmlDocument>(advancedFile);
}

cGameController::~cGameController() {
    if (g_controller == this) g_controller = nullptr;
}

cGameController* GetGameController() {
    return g_controller;
}

void SetGameController(cGameController* controller) {
    g_controller = controller;
}

bool cGameController::AdvanceLocationFade(float dt) {
    static bool said = false;
    NotBuiltYet(said, "cGameController::AdvanceLocationFade");
    return false;
}

void cGameController::ProcessLocationChange() {
    static bool said = false;
    NotBuiltYet(said, "cGameController::ProcessLocationChange");
}

void cGameController::UpdateCurrentLocationStateType() {
    static bool said = false;
    NotBuiltYet(said, "cGameController::UpdateCurrentLocationStateType");
}

float cGameController::GetCursorAlpha() const {
    static bool said = false;
    NotBuiltYet(said, "cGameController::GetCursorAlpha");
    return 1.0f;
}

bool cGameController::SaveGame() {
    static bool said = false;
    NotBuiltYet(said, "cGameController::SaveGame");
    return false;
}

cObject* cGameController::GetGuiRoot() const {
    static bool said = false;
    NotBuiltYet(said, "cGameController GUI root");
    return nullptr;
}
