/*
 * Drives the game controller through each frame of play and supplies the script callbacks for the
 * inventory bar, hints, sliders and exit. Update and Draw work on the controller held by the
 * state, while the inventory and hint callbacks fetch the global one, so they also work when
 * another screen registers them. Each callback returns true on every path, even when it finds
 * nothing to do. In a test run the clicks and flags are also written to the debug output.
 */
#include "states/play_state.h"

#include "aids/hint.h"
#include "aids/hint_teleport_window.h"
#include "aids/inventory.h"
#include "core/accessibility_keys.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "objects/slider.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

// The inventory bar's slot clicked: its item onto the pointer (or back), or,
// for an item of a group, the item maker opened on that group.
bool CmdGetItemFromInventory(int, cObject* target) {
    cGameController* controller = GetGameController();
    if (!controller) return true;
    cInventory& inventory = controller->GetInventory();
    cGraphics* item = inventory.FindItemByObject(target);
    const std::string* group = inventory.FindGroupMember(item);
    // Something else carried is let go; an item's own twin stays.
    if (cObject* carried = controller->GetCursorObject(); carried && !inventory.FindDefinition(carried->GetName())) {
        controller->SetCursorObject(nullptr, controller->GetSnapTime(), false, nullptr, true, true, nullptr);
    }
    // An item outside every group goes straight to the pointer; the rest of the function deals
    // only with group items and needs an item maker.
    if (!group) {
        controller->SelectItem(item, true);
        return true;
    }
    cObject* maker = inventory.GetItemMaker();
    if (!maker) return true;
    // Each group has a holder of the same name inside the item maker. The other holders are hidden
    // at once, so only the clicked group's holder is left showing among them; groups without a
    // holder are skipped.
    for (const auto& [name, members] : inventory.GetGroups()) {
        cObject* holder = maker->FindChild(name, true);
        if (!holder) continue;
        if (name != *group) {
            holder->SetVisible(false, 0.0f, false);
        } else if (holder->IsVisible()) {
            // A holder that is already visible gets OnShow sent to it directly instead of being
            // shown a second time.
            holder->FireEvent(EventKind::OnShow, false);
        } else {
            holder->SetVisible(true, 0.0f, false);
        }
    }
    inventory.ShowItemMaker(group);
    return true;
}

namespace {

// The bar's window one slot to the left or right, while items lie beyond it.
bool ScrollInventoryBy(int32_t step) {
    cGameController* controller = GetGameController();
    if (!controller) return true;
    cInventory& inventory = controller->GetInventory();
    // Made signed, so that held - first below cannot wrap round as an unsigned count would.
    const int64_t held = int64_t(inventory.GetHeldItems().size());
    const int32_t first = inventory.GetFirstVisible();
    if (inventory.GetVisibleSlotCount() >= held) return true;
    if (step < 0 && first > 0) {
        // UpdateSlots has to follow each change of the first visible index, since the slots are
        // filled from it.
        inventory.SetFirstVisible(first - 1);
        inventory.UpdateSlots();
    } else if (step > 0 && inventory.GetVisibleSlotCount() < held - first) {
        inventory.SetFirstVisible(first + 1);
        inventory.UpdateSlots();
    }
    return true;
}

}  // namespace

bool CmdScrollInventoryLeft(int, cObject*) {
    return ScrollInventoryBy(-1);
}

bool CmdScrollInventoryRight(int, cObject*) {
    return ScrollInventoryBy(1);
}

namespace {

// The slider eases back to 0 and its percent text follows.
bool CmdResetSlider(int, cObject* target) {
    if (auto* slider = dynamic_cast<GUI::cSlider*>(target)) slider->SetValue(0, false);
    return true;
}

}  // namespace

// The test-run conditions are read once here, so m_report keeps its value for the life of the
// state.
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
    // Written before the base class leaves, so the report reads the controller that the screen was
    // played with. The check above keeps a leave without an entry from writing one.
    if (m_report) WritePlayReportFlags(m_controller);
    cGameState::OnLeave();
}

void cPlayState::Draw() {
    DrawPlayScreen(m_controller);
}

void cPlayState::Update(float dt) {
    // Held in a local, so the whole frame runs on one controller even if a script changes the
    // member midway.
    cGameController* controller = m_controller;
    if (!controller) return;
    controller->UpdateScene(dt);
    // A paused screen keeps its interface, clicks and queued actions alive;
    // only the location's own tree stands still.
    if (m_pauseCount <= 0) {
        // The mark is set only around UpdateLocation; it must be cleared again before the
        // controller's own Update runs.
        controller->SetInLocationUpdate(true);
        controller->UpdateLocation(dt);
        controller->SetInLocationUpdate(false);
    }
    controller->Update(dt);
}

void cPlayState::OnClick(int button, cObject* target) {
    if (m_report) WritePlayReportClick(button, target);
}

void WritePlayReportClick(int button, cObject* target) {
    PG50::pfWriteDbg("Play screen: click %d on %s", button, target ? target->GetName().c_str() : "nothing");
}

void WritePlayReportFlags(cGameController* controller) {
    if (!controller) return;
    for (const auto& [name, value] : controller->GetMainFlags()) {
        if (!name.empty() && name[0] != '$') PG50::pfWriteDbg("Flag %s = %d", name.c_str(), value ? 1 : 0);
    }
}

bool cPlayState::CmdShowHint(int, cObject*) {
    cGameController* controller = GetGameController();
    if (!controller) return true;
    cHint& hint = controller->GetHint();
    // Still showing or still recharging: nothing.
    if (!hint.IsReady()) return true;
    cObject* target = controller->FindHintTarget();
    // The teleport window the search opened is what the player sees.
    if (!target && GetHintTeleportWindow().IsShown()) return true;
    // With no target and no teleport window the hint is still used, with a null target. The window
    // is checked after the search because the search itself may open it.
    hint.Use(target, true);
    hint.SetCallerObject(nullptr);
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
    // The clip lasts until the function returns, so it covers the whole location tree. The cover
    // mode is global to cGraphics and must be switched off again, or later drawing would inherit
    // it.
    const cScopedGameClip clip(controller->GetScenePictureArea());
    cGraphics::SetCoverMode(true);
    root->Draw();
    cGraphics::SetCoverMode(false);
}

bool CmdExitGame(int, cObject*) {
    // Done before Exit, so restoring the keys does not depend on Exit returning.
    SetAccessibilityKeys(true);
    PG50::TPlatform::Exit(0);
    return true;
}

cGameState* NewPlayState() {
    return new cPlayState();
}
