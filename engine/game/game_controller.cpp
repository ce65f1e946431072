#include "game/game_controller.h"

#include "app/xml_document.h"

namespace {

cGameController* g_controller = nullptr;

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
