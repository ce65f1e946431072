// cGameController: the calls into the player aids (inventory, hint, click
// penalty, popups, tutorial, guide, diaries, goals, abilities), the screens'
// extras, and the controller's own operations that are built with the
// executor, the frame and the saved game. Each of them still says once that
// it is not built yet and answers its failure value; their owners replace
// the bodies. The glints manager's answers are real.
#include "game/game_controller.h"
#include "pg50/debug.h"
#include "scene/object.h"

namespace {

void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

}  // namespace

#define HOE_NOT_BUILT_YET(name)   \
    do {                          \
        static bool said = false; \
        NotBuiltYet(said, name);  \
    } while (false)

// --- The controller's operations built elsewhere ---

bool cGameController::ExecuteActions(const std::vector<cActionRecord*>&, cObject*, int32_t) {
    HOE_NOT_BUILT_YET("cGameController::ExecuteActions");
    return false;
}

float cGameController::GetCursorAlpha() const {
    HOE_NOT_BUILT_YET("cGameController::GetCursorAlpha");
    return 1.0f;
}

bool cGameController::SaveGame() {
    HOE_NOT_BUILT_YET("cGameController::SaveGame");
    return false;
}

float cGameController::LoadLocationStates(bool, bool) {
    HOE_NOT_BUILT_YET("cGameController::LoadLocationStates");
    return 0.0f;
}

void cGameController::SetCursorObject(cObject* object, float, bool, cObject*, bool, bool, cObject*) {
    // Nothing is ever carried until the pointer's object is built.
    if (!object && !m_cursorObject) return;
    HOE_NOT_BUILT_YET("cGameController::SetCursorObject");
}

void cGameController::FinishMessages() {
    HOE_NOT_BUILT_YET("cGameController::FinishMessages");
}

// --- Inventory and abilities ---

cObject* cGameController::GetItemMakerObject() {
    HOE_NOT_BUILT_YET("cInventory item-maker object");
    return nullptr;
}

bool cGameController::HasWholeInventoryItem(const std::string&) {
    HOE_NOT_BUILT_YET("cInventory::FindItemByName");
    return false;
}

void cGameController::UpdateInventorySlots() {
    HOE_NOT_BUILT_YET("cInventory::UpdateSlots");
}

void cGameController::RebuildInventoryItemViews() {
    HOE_NOT_BUILT_YET("cInventory::RebuildItemViews");
}

void cGameController::RefreshModifyMarks() {
    HOE_NOT_BUILT_YET("cGameController::RefreshModifyMarks");
}

void cGameController::LoadInventoryItems(const std::string&) {
    HOE_NOT_BUILT_YET("cInventory::LoadItemDefinitions");
}

void cGameController::LoadInventoryLayout(const std::string&) {
    HOE_NOT_BUILT_YET("cInventory::LoadLayout");
}

void cGameController::SetInventorySlots(cObject* helper, cObject* pager, cObject* clues) {
    if (!helper && !pager && !clues) return;
    HOE_NOT_BUILT_YET("cInventory slots");
}

void cGameController::BindInventoryPanel(cObject*) {
    HOE_NOT_BUILT_YET("cInventory::BindPanel");
}

void cGameController::DeselectItem() {
    if (!m_selectedItem) return;
    HOE_NOT_BUILT_YET("cGameController::SelectItem");
}

void cGameController::HideItemMaker() {
    if (cObject* itemMaker = GetItemMakerObject()) itemMaker->SetVisible(false, 0.0f, false);
}

void cGameController::LoadAbilities(const std::string&) {
    HOE_NOT_BUILT_YET("LoadAbilities");
}

// --- Hint and click penalty ---

float cGameController::GetHintTime() {
    HOE_NOT_BUILT_YET("cHint recharge time");
    return 0.0f;
}

void cGameController::SetHintTime(float) {
    HOE_NOT_BUILT_YET("cHint::SetHintTime");
}

void cGameController::SetHintEnabled(bool) {
    HOE_NOT_BUILT_YET("cHint::SetEnabled");
}

void cGameController::LoadHintSettings(const PG50::TiXmlNode*) {
    HOE_NOT_BUILT_YET("cHint::LoadSettings");
}

bool cGameController::GetHintRechargeTime(float&) {
    return false;
}

void cGameController::CancelHint() {
    HOE_NOT_BUILT_YET("cHint::Cancel");
}

cObject* cGameController::FindHintTargetInTree(cObject*) {
    HOE_NOT_BUILT_YET("cGameController::FindHintTargetInTree");
    return nullptr;
}

bool cGameController::HasHintInLocation(const cLocationRecord&) {
    HOE_NOT_BUILT_YET("cGameController::HasHintInLocation");
    return false;
}

void cGameController::BindHintTeleportWindow(cObject*, cObject*) {
    HOE_NOT_BUILT_YET("GetHintTeleportWindow");
}

float cGameController::GetClickPenaltyDelay() {
    HOE_NOT_BUILT_YET("cMultiClick click delay");
    return 0.0f;
}

void cGameController::SetClickPenaltyDelay(float) {
    HOE_NOT_BUILT_YET("cMultiClick click delay (set)");
}

void cGameController::LoadClickPenaltySettings(const PG50::TiXmlNode*) {
    HOE_NOT_BUILT_YET("cMultiClick::LoadSettings");
}

bool cGameController::GetClickPenaltySettings(float&, bool&) {
    return false;
}

// --- Popups, tutorial, guide, diaries, goals, extras ---

void cGameController::CreateMessagePopups(cObject* style0, cObject* style1) {
    if (!style0 && !style1) return;
    HOE_NOT_BUILT_YET("cMessagePopups");
}

void cGameController::ShowNotificationAgain() {
    HOE_NOT_BUILT_YET("cMessagePopups::ShowCurrentAgain");
}

void cGameController::HandTutorialWindow(cObject*) {
    HOE_NOT_BUILT_YET("cTutorial::Init");
}

void cGameController::RestoreTutorialMessage() {
    HOE_NOT_BUILT_YET("cTutorial current message");
}

void cGameController::LoadGuide(const std::string&, cObject*) {
    HOE_NOT_BUILT_YET("cGuide::Load");
}

void cGameController::LoadCreditsDescription(const std::string&) {
    HOE_NOT_BUILT_YET("cCreditsState::LoadDescription");
}

void cGameController::BindDiaries(cObject*) {
    HOE_NOT_BUILT_YET("BuildDiaries");
}

void cGameController::AttachVideoCollector(cObject*) {
    HOE_NOT_BUILT_YET("cVideoCollector");
}

void cGameController::BindGoals(cObject* goalsPanel, cObject* tasksBoard) {
    if (!goalsPanel && !tasksBoard) return;
    HOE_NOT_BUILT_YET("cGoalsList and cTasksBoard");
}

void cGameController::ResetAids() {
    HOE_NOT_BUILT_YET("the aids' game reset");
}
