// cGameController: the hint's side of the controller. Its settings, recharge
// time and charge, the frame's questions about a running hint, the teleport
// window's record, and the aids' questions (cAidHost) that the hint asks:
// the open window and what objects' handlers would do.
#include <optional>

#include "aids/hint.h"
#include "aids/hint_teleport_window.h"
#include "game/game_controller.h"
#include "game/handler_queries.h"
#include "scene/object.h"

// --- Settings and the charge ---

void cGameController::LoadHintSettings(const PG50::TiXmlNode* element) {
    m_hint->LoadSettings(m_guiRoot, element);
}

bool cGameController::GetHintRechargeTime(float& seconds) {
    // The value goes out through the parameter and the result is true in every case; GetHintTime
    // returns the same number directly.
    seconds = m_hint->GetHintTime();
    return true;
}

float cGameController::GetHintTime() {
    return m_hint->GetHintTime();
}

void cGameController::SetHintTime(float seconds) {
    m_hint->SetHintTime(seconds);
}

void cGameController::SetHintEnabled(bool enabled) {
    m_hint->SetEnabled(enabled);
}

void cGameController::CancelHint() {
    m_hint->Cancel();
}

bool cGameController::GetHintCharge(float& seconds) {
    seconds = m_hint->GetCharge();
    return true;
}

void cGameController::SetHintCharge(float seconds) {
    m_hint->SetCharge(seconds);
}

void cGameController::RefillHint() {
    m_hint->Refill();
}

void cGameController::BindHintTeleportWindow(cObject* window, cObject* container) {
    stHintTeleportWindow& record = GetHintTeleportWindow();
    // The record is shared, so it is emptied first; otherwise entries made for the previous window
    // could remain beside the new pointers.
    record.Clear();
    record.window = window;
    record.container = container;
}

// --- What the frame asks ---

bool cGameController::IsHintShowing() {
    return m_hint->IsShowing();
}

bool cGameController::IsHintClickTarget(cObject* object) {
    // Both conditions must hold: once the hint has left its first stage, a click on its target no
    // longer counts here.
    return m_hint->IsFirstStage() && m_hint->IsTargetOrShown(object);
}

bool cGameController::IsHintItemTarget(const std::string& itemName, cObject* target) {
    // The empty name is refused first, because it would equal the item name of a hint that has
    // none set.
    return !itemName.empty() && itemName == m_hint->GetItemName() && m_hint->IsTargetOrShown(target);
}

void cGameController::UpdateHint(float dt) {
    m_hint->Update(dt);
}

void cGameController::DrawHint() {
    m_hint->Draw(1.0f);
}

// --- What the aids ask ---

cObject* cGameController::GetOpenWindow() {
    cObject* top = GetTopObject(true);
    // The top object can be the location itself, which is no window, so that case gives null just
    // as an empty result does.
    return top && top != GetCurrentLocationRoot() ? top : nullptr;
}

cObject* cGameController::FindShowingObject(cObject* root, const std::string& name) {
    // This and the similar searches below forward to the handler queries and return their answer
    // unchanged, null included.
    return FindObjectShowingName(root, name);
}

cObject* cGameController::FindEnablingObject(cObject* root, const std::string& name) {
    return FindObjectEnablingName(root, name);
}

cObject* cGameController::FindItemGiver(cObject* root, const std::string& item) {
    return FindObjectGivingItem(root, item);
}

bool cGameController::GetClickTargetText(cObject* object, bool skipItems, std::string& text) {
    std::optional<std::string> found = GetActionTargetText(object, skipItems);
    // On false the caller's text is left untouched. An empty string that was found still returns
    // true, so test the result and not the text.
    if (!found) return false;
    text = *found;
    return true;
}

cObject* cGameController::FindUseTarget(cObject* root, const std::string& name) {
    return FindItemUseTarget(root, name);
}

bool cGameController::FindUsableItem(cObject* object, std::string& item) {
    // The address of item lets the query report which item fits, along with whether there is one.
    return FindUsableInventoryItem(object, &item);
}
