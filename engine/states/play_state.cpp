#include "states/play_state.h"

#include "core/accessibility_keys.h"
#include "core/not_built_yet.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "objects/slider.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// The inventory bar and the hint come with the player aids.
bool CmdGetItemFromInventory(int, cObject*) {
    static bool said = false;
    NotBuiltYet(said, "GetItemFromInventory");
    return true;
}

bool CmdScrollInventoryLeft(int, cObject*) {
    static bool said = false;
    NotBuiltYet(said, "ScrollInventoryLeft");
    return true;
}

bool CmdScrollInventoryRight(int, cObject*) {
    static bool said = false;
    NotBuiltYet(said, "ScrollInventoryRight");
    return true;
}

// The slider eases back to 0 and its percent text follows.
bool CmdResetSlider(int, cObject* target) {
    if (auto* slider = dynamic_cast<GUI::cSlider*>(target)) slider->SetValue(0, false);
    return true;
}

}  // namespace

cPlayState::cPlayState() : m_report(PG50::TPlatform::IsTestMode() || !PG50::TPlatform::GetTestStartLocation().empty()) {
    RegisterStaticCallback("ExitGame", CmdExitGame);
    RegisterStaticCallback("GetItemFromInventory", CmdGetItemFromInventory);
    RegisterStaticCallback("ScrollInventoryLeft", CmdScrollInventoryLeft);
    RegisterStaticCallback("ScrollInventoryRight", CmdScrollInventoryRight);
    RegisterStaticCallback("ShowHint", CmdShowHint);
    RegisterStaticCallback("ResetSlider", CmdResetSlider);
}

void cPlayState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
}

void cPlayState::OnLeave() {
    if (!m_active) return;
    if (m_report && m_controller) {
        for (const auto& [name, value] : m_controller->GetMainFlags()) {
            if (!name.empty() && name[0] != '$') PG50::pfWriteDbg("Flag %s = %d", name.c_str(), value ? 1 : 0);
        }
    }
    cGameState::OnLeave();
}

void cPlayState::Draw() {
    DrawPlayScreen(m_controller);
}

void cPlayState::Update(float dt) {
    cGameController* controller = m_controller;
    if (!controller) return;
    controller->UpdateScene(dt);
    // A paused screen keeps its interface, clicks and queued actions alive;
    // only the location's own tree stands still.
    if (m_pauseCount <= 0) {
        controller->SetInLocationUpdate(true);
        controller->UpdateLocation(dt);
        controller->SetInLocationUpdate(false);
    }
    controller->Update(dt);
}

void cPlayState::OnClick(int button, cObject* target) {
    if (!m_report) return;
    PG50::pfWriteDbg("Play screen: click %d on %s", button, target ? target->GetName().c_str() : "nothing");
}

bool cPlayState::CmdShowHint(int, cObject*) {
    static bool said = false;
    NotBuiltYet(said, "ShowHint");
    return true;
}

void cPlayState::DrawPlayScreen(cGameController* controller) {
    if (!controller) return;
    DrawCurrentLocation(controller);
    controller->DrawLocationTransition();
    controller->Draw(true);
}

void DrawCurrentLocation(cGameController* controller) {
    cObject* root = controller ? controller->GetCurrentLocationRoot() : nullptr;
    if (!root) return;
    cGraphics::SetCoverMode(true);
    root->Draw();
    cGraphics::SetCoverMode(false);
}

bool CmdExitGame(int, cObject*) {
    SetAccessibilityKeys(true);
    PG50::TPlatform::Exit(0);
    return true;
}

cGameState* NewPlayState() {
    return new cPlayState();
}
