// cGameController: the calls into the player aids (hint, click penalty,
// popups, tutorial, guide, diaries, goals, abilities), the screens' extras,
// the widgets and services the actions reach, and the controller's own
// operations that are not built yet. Each of them still says once that it is
// not built yet and answers its failure value; their owners replace the
// bodies. The glints manager's answers, the inventory's records and the aids'
// part of the game reset are real. What the frame calls of the aids is in
// game_controller_frame_aids.cpp; the inventory's side of the controller is
// in game_controller_items.cpp.
#include <set>

#include "aids/inventory.h"
#include "core/not_built_yet.h"
#include "game/game_controller.h"
#include "game/overlay_screens.h"
#include "objects/editbox.h"
#include "objects/pager_object.h"
#include "objects/panel.h"
#include "objects/route_object.h"
#include "objects/slider.h"
#include "objects/spinner.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "pg50/text_graphic.h"
#include "pg50/window_manager.h"
#include "scene/object.h"

// --- Abilities ---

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

void cGameController::HideMessagePopups() {
    HOE_NOT_BUILT_YET("cMessagePopups::Hide");
}

void cGameController::ClearTutorialQueue() {
    HOE_NOT_BUILT_YET("cTutorial pending messages");
}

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

void cGameController::RestoreCurrentTutorialMessage() {
    HOE_NOT_BUILT_YET("cGameController::RestoreCurrentTutorialMessage");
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

// --- What the saved game reads of the aids and extras ---

bool cGameController::SaveAidRecord(const std::string& recordName, cSaveArchive& record) {
    const std::string suffix = GetRecordSuffix();
    if (recordName == "game_inventory" + suffix) {
        m_inventory->Save(record);
        return true;
    }
    if (recordName == "inventory_objects" + suffix) {
        m_inventory->SaveItemMakerPanel(record);
        return true;
    }
    static std::set<std::string> said;
    if (said.insert(recordName).second) PG50::pfWriteDbg("The save of \"%s\": not built yet", recordName.c_str());
    return false;
}

void cGameController::LoadAidRecord(const std::string& recordName, cSaveArchive& record) {
    const std::string suffix = GetRecordSuffix();
    if (recordName == "game_inventory" + suffix) {
        m_inventory->Load(record);
        return;
    }
    if (recordName == "inventory_objects" + suffix) {
        m_inventory->LoadItemMakerPanel(record);
        return;
    }
    static std::set<std::string> said;
    if (said.insert(recordName).second) PG50::pfWriteDbg("The load of \"%s\": not built yet", recordName.c_str());
}

void cGameController::SaveDiaries() {
    HOE_NOT_BUILT_YET("SaveDiaries");
}

void cGameController::LoadDiaries() {
    HOE_NOT_BUILT_YET("LoadDiaries");
}

bool cGameController::GetHintCharge(float&) {
    HOE_NOT_BUILT_YET("cHint charge");
    return false;
}

void cGameController::SetHintCharge(float) {
    HOE_NOT_BUILT_YET("cHint::SetCharge");
}

void cGameController::RefillHint() {
    HOE_NOT_BUILT_YET("cHint::Refill");
}

bool cGameController::GetGuidePage(int32_t&) {
    HOE_NOT_BUILT_YET("cGuide current page");
    return false;
}

void cGameController::ShowGuidePage(int32_t) {
    HOE_NOT_BUILT_YET("cGuide::ShowPage");
}

void cGameController::ResetInventory() {
    m_inventory->Reset();
}

bool cGameController::GetPopupMessage(std::string&, std::string&, bool&) {
    HOE_NOT_BUILT_YET("cMessagePopups current message");
    return false;
}

bool cGameController::ShowPopupMessageAgain(const std::string&, const std::string&, bool) {
    HOE_NOT_BUILT_YET("cMessagePopups::Show");
    return false;
}

void cGameController::ResetAids() {
    RefillHint();
    ClearAllDiaries();
    m_inventory->Reset();
    ClearGoals();
    ClearTasks();
    ClearVideoCollector();
    ClearTutorialQueue();
}

// --- What the actions reach: screens, the frame, aids, widgets, services ---

void cGameController::RunScript(const std::string& script) {
    PG50::TWindowManager::GetInstance()->GetScript()->RunScript(script);
}

void cGameController::SelectCustomMinigame(const std::string&, const std::string&) {
    HOE_NOT_BUILT_YET("cCustomMGState::SelectMinigame");
}

void cGameController::IncAwardValue(const std::string& award, int32_t value, bool showMessage) {
    if (cAwardsOverlay* awards = FindAwardsOverlay()) awards->IncAwardValue(award, value, showMessage);
}

cObject* cGameController::GetVideoSubtitlesObject() {
    HOE_NOT_BUILT_YET("cVideoCollector subtitles object");
    return nullptr;
}

void cGameController::RaiseAward(const std::string& award) {
    IncAwardValue(award, 1, true);
}

void cGameController::IncCollectionValue(const std::string& collection, int32_t value, bool notify) {
    if (cCollectionsOverlay* collections = FindCollectionsOverlay()) {
        collections->IncCollectionValue(collection, value, notify);
    }
}

void cGameController::AddMoney(int32_t value, cObject* sender) {
    if (cShopOverlay* shop = FindShopOverlay()) shop->AddMoney(value, sender);
}

void cGameController::IncM3LinkValue() {
    HOE_NOT_BUILT_YET("cHoPlusM3 done-targets counter");
}

bool cGameController::IsAbility(const std::string&) {
    HOE_NOT_BUILT_YET("cAbilityList::Contains");
    return false;
}

void cGameController::EnableAbility(const std::string&) {
    HOE_NOT_BUILT_YET("cAbilityList::EnableByName");
}

void cGameController::AddToHOPanel(const std::string& panelName, const std::string& slot,
                                   const std::string& targetObject, const std::string& targetGraphic,
                                   const std::string& dropSource) {
    // The interface first, then the current location.
    const auto find = [&panelName](cObject* root) -> cPanel* {
        if (!root) return nullptr;
        cPanel* panel = root->GetName() == panelName ? dynamic_cast<cPanel*>(root) : nullptr;
        return panel ? panel : dynamic_cast<cPanel*>(root->FindChild(panelName, true));
    };
    cPanel* panel = find(m_guiRoot);
    if (!panel) panel = find(GetCurrentLocationRoot());
    if (!panel) {
        PG50::pfWriteDbg("AddToHOPanel: no slot panel \"%s\"", panelName.c_str());
        return;
    }
    panel->AddItem(slot, targetObject, targetGraphic, dropSource);
}

void cGameController::ShowTutorialMessage(const std::string&, const std::string&, const std::string&, bool, bool,
                                          const PG50::TVec2&, const PG50::TVec2&, float) {
    HOE_NOT_BUILT_YET("cGameController::ShowTutorialMessage");
}

void cGameController::HideTutorialMessage() {
    HOE_NOT_BUILT_YET("cTutorial::Hide");
}

void cGameController::AddTutorialTarget(const std::string&, const PG50::TVec2&, float) {
    HOE_NOT_BUILT_YET("cTutorial::AddTarget");
}

void cGameController::AddGoal(const std::string&, bool) {
    HOE_NOT_BUILT_YET("cGoalsList::Add");
}

void cGameController::RemoveGoal(const std::string&) {
    HOE_NOT_BUILT_YET("cGoalsList::Remove");
}

void cGameController::ClearGoals() {
    HOE_NOT_BUILT_YET("cGoalsList::Clear");
}

void cGameController::AddTask(const std::string&, bool) {
    HOE_NOT_BUILT_YET("cTasksBoard::Add");
}

void cGameController::CompleteTask(const std::string&, bool) {
    HOE_NOT_BUILT_YET("cTasksBoard::Complete");
}

void cGameController::ClearTasks() {
    HOE_NOT_BUILT_YET("cTasksBoard::Clear");
}

bool cGameController::DiaryUnlockPage(const std::string&, const std::string&) {
    HOE_NOT_BUILT_YET("UnlockDiaryPage");
    return false;
}

bool cGameController::DiaryUnlockNarrative(const std::string&, const std::string&) {
    HOE_NOT_BUILT_YET("UnlockDiaryNarrative");
    return false;
}

std::string cGameController::GetDiaryNotifierName(const std::string&) {
    // With no diaries there is no such diary: the common notifier.
    HOE_NOT_BUILT_YET("GetDiaryNotifierName");
    return "diary_notifier";
}

void cGameController::MoveDiaryPage(const std::string&, int32_t) {
    HOE_NOT_BUILT_YET("FindDiary");
}

void cGameController::TurnDiaryToPage(const std::string&, int32_t) {
    HOE_NOT_BUILT_YET("FindDiary");
}

void cGameController::ClearAllDiaries() {
    HOE_NOT_BUILT_YET("ClearAllDiaries");
}

void cGameController::MoveVideoCollectorPage(int32_t) {
    HOE_NOT_BUILT_YET("cVideoCollector::GetInstance");
}

void cGameController::SetVideoCollectorPage(int32_t) {
    HOE_NOT_BUILT_YET("cVideoCollector::SetPage");
}

void cGameController::ClearVideoCollector() {
    HOE_NOT_BUILT_YET("cVideoCollector::GetInstance");
}

void cGameController::SetStaticText(cObject* target, const std::string& text, bool lookUp) {
    GUI::cStaticText::SetText(PG50::str(text), target, lookUp);
}

void cGameController::SetStaticTextColor(cObject* target, const PG50::TColor& colour) {
    GUI::cStaticText* widget = dynamic_cast<GUI::cStaticText*>(target);
    if (widget && widget->GetTextGraphic()) widget->GetTextGraphic()->SetColor(colour);
}

void cGameController::SetStaticTextShadow(cObject* target, const PG50::TColor& colour, const PG50::TVec2& offset) {
    if (GUI::cStaticText* widget = dynamic_cast<GUI::cStaticText*>(target)) widget->SetShadow(colour, offset);
}

void cGameController::SetEditboxText(cObject* target, const std::string& text) {
    if (GUI::cEditbox* widget = dynamic_cast<GUI::cEditbox*>(target)) widget->SetText(PG50::str(text));
}

bool cGameController::GetSliderValue(cObject* target, int32_t& value) {
    const auto* slider = dynamic_cast<const GUI::cSlider*>(target);
    if (!slider) return false;
    value = slider->GetValue();
    return true;
}

void cGameController::SetSliderValue(cObject* target, int32_t value, bool atOnce) {
    if (auto* slider = dynamic_cast<GUI::cSlider*>(target)) slider->SetValue(value, atOnce);
}

bool cGameController::GetSpinnerAngle(cObject* target, float& angle) {
    const auto* spinner = dynamic_cast<const GUI::cSpinner*>(target);
    if (!spinner) return false;
    angle = spinner->GetAngle();
    return true;
}

void cGameController::HandlePagerCommand(cObject* target, const std::string& text, const std::string& sender) {
    if (auto* pager = dynamic_cast<cPagerObject*>(target)) pager->HandleCommand(text, sender);
}

void cGameController::SetRoutePosition(cObject* target, float value, bool append) {
    if (auto* route = dynamic_cast<cRouteObject*>(target)) route->SetPositionByCommand(value, append);
}

