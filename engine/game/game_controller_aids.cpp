// cGameController: the calls into the player aids (popups, tutorial,
// guide, diaries, goals, abilities), the screens' extras, and the widgets and
// services the actions reach, each handed to its owner; the aids' records of
// the saved game and their part of the game reset. What the frame calls of the aids is in
// game_controller_frame_aids.cpp; the inventory's side of the controller is
// in game_controller_items.cpp, the hint's in game_controller_hint.cpp.
#include <set>

#include "aids/diary.h"
#include "aids/goals_list.h"
#include "aids/guide.h"
#include "aids/inventory.h"
#include "aids/tasks_board.h"
#include "aids/tutorial.h"
#include "aids/video_collector.h"
#include "core/app_services.h"
#include "core/profile_store.h"
#include "game/credits_screen.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "game/match_three_link.h"
#include "game/minigame_host.h"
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
    // Does nothing when GetItemMakerObject returns null, so callers need not test for an item
    // maker first.
    if (cObject* itemMaker = GetItemMakerObject()) itemMaker->SetVisible(false, 0.0f, false);
}

// The leading :: is needed: inside a member, the plain name would find this method first, and the
// two-argument call would not compile. The same holds for the other wrappers here that share a
// name with a free function.
void cGameController::LoadAbilities(const std::string& fileName) {
    ::LoadAbilities(m_abilities, fileName);
}

// --- Popups, tutorial, guide, diaries, goals, extras ---

void cGameController::LoadGuide(const std::string& fileName, cObject* guide) {
    GetGuide().Load(fileName, guide);
}

void cGameController::LoadCreditsDescription(const std::string& fileName) {
    // dynamic_cast passes a null through as null, so an empty table slot and a state of another
    // type both end in the test below, and the file is then skipped without a log line. The
    // credits state must therefore be in the table before this is called.
    auto* credits = dynamic_cast<cCreditsScreen*>(g_GameStates[GAME_STATE_CREDITS]);
    if (credits) credits->ReadDescription(fileName);
}

void cGameController::BindDiaries(cObject* diaryRoot) {
    BuildDiaries(*this, diaryRoot);
}

void cGameController::AttachVideoCollector(cObject* page) {
    cVideoCollector& collector = cVideoCollector::GetInstance();
    // The host is set before Load, so the collector already has its controller while the page is
    // being loaded.
    collector.SetHost(this);
    collector.Load(page);
}

// The two arguments are independent: a null leaves that panel or board binding as it was. The
// board receives its host even when no board object is passed, so tasks can reach the controller
// without one.
void cGameController::BindGoals(cObject* goalsPanel, cObject* tasksBoard) {
    if (goalsPanel) cGoalsList::GetInstance().SetPanel(goalsPanel);
    cTasksBoard& board = cTasksBoard::GetInstance();
    board.SetHost(this);
    if (tasksBoard) board.Attach(tasksBoard);
}

// --- What the saved game reads of the aids and extras ---

bool cGameController::SaveAidRecord(const std::string& recordName, cSaveArchive& record) {
    // The result tells the caller whether an owner took the record: true after a save, false when
    // the owner is absent or the name is unknown. The names tested here must stay the same as
    // those in LoadAidRecord, or what is written under one name is not found again on loading.
    if (recordName == "game_tutorial") {
        // A game without a tutorial window stores no record.
        if (!GetTutorial().GetWindow()) return false;
        GetTutorial().Save(record);
        return true;
    }
    // Both inventory records carry this suffix. If it were "_b", "game_inventory_b" would match,
    // while plain "game_inventory" would fall through to the log line at the end.
    const std::string suffix = GetRecordSuffix();
    if (recordName == "game_inventory" + suffix) {
        m_inventory->Save(record);
        return true;
    }
    if (recordName == "inventory_objects" + suffix) {
        // The inventory object writes two separate records, its own and the item maker panel's.
        // m_inventory must exist by the time either is asked for, as neither branch tests it.
        m_inventory->SaveItemMakerPanel(record);
        return true;
    }
    if (recordName == "game_goals") {
        cGoalsList::GetInstance().Save(record);
        return true;
    }
    if (recordName == "game_goals_list") {
        cTasksBoard::GetInstance().Save(record);
        return true;
    }
    if (recordName == "hoplusm3") {
        cMatchThreeLink* link = FindMatchThreeLink();
        if (link) link->SaveLink(record);
        // Without a link nothing is written, and false reports that to the caller.
        return link != nullptr;
    }
    if (recordName == "game_video_collector") {
        cVideoCollector::GetInstance().Save(record);
        return true;
    }
    // The set is static, so it outlives the call and is shared by all controllers. insert().second
    // is true just the first time a name goes in: three saves of the same unknown name give one
    // log line.
    static std::set<std::string> said;
    if (said.insert(recordName).second) {
        PG50::pfWriteDbg("cGameController::SaveAidRecord: no aid keeps a record \"%s\"", recordName.c_str());
    }
    return false;
}

// Mirrors SaveAidRecord name for name. True means that the record was handed to its owner, not
// that its contents were checked, since the owners' Load calls report nothing back here.
bool cGameController::LoadAidRecord(const std::string& recordName, cSaveArchive& record) {
    if (recordName == "game_tutorial") {
        // Unlike the save, this does not ask for a tutorial window first: the record is passed on
        // and counted as handled either way.
        GetTutorial().Load(record);
        return true;
    }
    const std::string suffix = GetRecordSuffix();
    if (recordName == "game_inventory" + suffix) {
        m_inventory->Load(record);
        return true;
    }
    if (recordName == "inventory_objects" + suffix) {
        m_inventory->LoadItemMakerPanel(record);
        return true;
    }
    if (recordName == "game_goals") {
        cGoalsList::GetInstance().Load(record);
        return true;
    }
    if (recordName == "game_goals_list") {
        cTasksBoard::GetInstance().Load(record);
        return true;
    }
    if (recordName == "hoplusm3") {
        cMatchThreeLink* link = FindMatchThreeLink();
        if (link) link->LoadLink(record);
        return link != nullptr;
    }
    if (recordName == "game_video_collector") {
        cVideoCollector::GetInstance().Load(record);
        return true;
    }
    // This set is separate from the one in SaveAidRecord, so an unknown name can be logged once on
    // saving and once more on loading.
    static std::set<std::string> said;
    if (said.insert(recordName).second) {
        PG50::pfWriteDbg("cGameController::LoadAidRecord: no aid keeps a record \"%s\"", recordName.c_str());
    }
    return false;
}

void cGameController::SaveDiaries() {
    // Diaries go to the profile store, not into a cSaveArchive record like the aids above. With no
    // store, nothing is saved and the caller is not told.
    if (cProfileStore* store = GetAppProfileStore()) ::SaveDiaries(*store);
}

void cGameController::LoadDiaries() {
    if (cProfileStore* store = GetAppProfileStore()) ::LoadDiaries(*store);
}

bool cGameController::GetGuidePage(int32_t& page) {
    // A game without a guide panel has no page to keep.
    if (!GetGuide().GetPanel()) return false;
    // page is written just on the path that returns true; on false the caller's variable keeps its
    // old value.
    page = GetGuide().GetCurrentPage();
    return true;
}

void cGameController::ShowGuidePage(int32_t page) {
    GetGuide().ShowPage(page);
}

void cGameController::ResetInventory() {
    m_inventory->Reset();
}

// Resets the aids through the same Clear methods that are called singly elsewhere, so a change to
// one of them also changes the game reset. The guide's page is not touched here, and m_inventory
// must exist.
void cGameController::ResetAids() {
    RefillHint();
    ClearAllDiaries();
    m_inventory->Reset();
    ClearGoals();
    ClearTasks();
    ClearVideoCollector();
    ClearTutorialQueue();
    m_abilities.Reset(m_abilitiesPanel);
}

// --- What the actions reach: screens, the frame, aids, widgets, services ---

void cGameController::RunScript(const std::string& script) {
    // Neither the window manager nor its script is tested for null, so both must be up before an
    // action runs a script.
    PG50::TWindowManager::GetInstance()->GetScript()->RunScript(script);
}

void cGameController::SelectCustomMinigame(const std::string& name, const std::string& templateName) {
    if (cMinigameHost* host = GetMinigameHost()) host->CreateMinigame(name, templateName);
}

void cGameController::IncAwardValue(const std::string& award, int32_t value, bool showMessage) {
    if (cAwardsOverlay* awards = FindAwardsOverlay()) awards->IncAwardValue(award, value, showMessage);
}

cObject* cGameController::GetVideoSubtitlesObject() {
    return cVideoCollector::GetInstance().GetSubtitlesObject();
}

void cGameController::RaiseAward(const std::string& award) {
    // A raised award is a counted one that goes up by 1 with its message shown, so both kinds take
    // the same path.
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
    if (cMatchThreeLink* link = FindMatchThreeLink()) link->AddHoTarget();
}

bool cGameController::IsAbility(const std::string& name) {
    return m_abilities.Contains(name);
}

void cGameController::EnableAbility(const std::string& name) {
    m_abilities.EnableByName(name, m_abilitiesPanel);
}

void cGameController::AddToHOPanel(const std::string& panelName, const std::string& slot,
                                   const std::string& targetObject, const std::string& targetGraphic,
                                   const std::string& dropSource) {
    // The interface first, then the current location.
    const auto find = [&panelName](cObject* root) -> cPanel* {
        // The root itself is tested before its children. A root with the right name that is not a
        // cPanel does not end the search: it goes on to FindChild.
        if (!root) return nullptr;
        cPanel* panel = root->GetName() == panelName ? dynamic_cast<cPanel*>(root) : nullptr;
        return panel ? panel : dynamic_cast<cPanel*>(root->FindChild(panelName, true));
    };
    // When both trees hold a panel of this name, the interface's wins. If the interface's match is
    // not a cPanel, find returns null and the location is still tried.
    cPanel* panel = find(m_guiRoot);
    if (!panel) panel = find(GetCurrentLocationRoot());
    if (!panel) {
        PG50::pfWriteDbg("AddToHOPanel: no slot panel \"%s\"", panelName.c_str());
        return;
    }
    panel->AddItem(slot, targetObject, targetGraphic, dropSource);
}

void cGameController::AddGoal(const std::string& goal, bool notify) {
    cGoalsList::GetInstance().Add(goal, notify);
}

void cGameController::RemoveGoal(const std::string& goal) {
    cGoalsList::GetInstance().Remove(goal);
}

void cGameController::ClearGoals() {
    cGoalsList::GetInstance().Clear();
}

void cGameController::AddTask(const std::string& task, bool completed) {
    cTasksBoard::GetInstance().Add(task, completed);
}

void cGameController::CompleteTask(const std::string& task, bool notify) {
    cTasksBoard& board = cTasksBoard::GetInstance();
    // The host is set again here, so completing a task works even if BindGoals has not run.
    board.SetHost(this);
    board.Complete(task, notify);
}

void cGameController::ClearTasks() {
    cTasksBoard::GetInstance().Clear();
}

bool cGameController::DiaryUnlockPage(const std::string& diary, const std::string& page) {
    return ::UnlockDiaryPage(diary, page);
}

bool cGameController::DiaryUnlockNarrative(const std::string& diary, const std::string& narrative) {
    return ::UnlockDiaryNarrative(diary, narrative);
}

std::string cGameController::GetDiaryNotifierName(const std::string& diary) {
    return ::GetDiaryNotifierName(diary);
}

void cGameController::MoveDiaryPage(const std::string& diary, int32_t step) {
    // An unknown diary name is ignored. step is relative to the current page, while
    // TurnDiaryToPage takes an index.
    if (cDiary* found = FindDiary(diary)) found->MovePage(step);
}

void cGameController::TurnDiaryToPage(const std::string& diary, int32_t index) {
    if (cDiary* found = FindDiary(diary)) found->TurnToPage(index);
}

void cGameController::ClearAllDiaries() {
    ::ClearAllDiaries();
}

void cGameController::MoveVideoCollectorPage(int32_t step) {
    cVideoCollector::GetInstance().StepPage(step);
}

void cGameController::SetVideoCollectorPage(int32_t index) {
    cVideoCollector::GetInstance().SetPage(index);
}

void cGameController::ClearVideoCollector() {
    cVideoCollector::GetInstance().Clear();
}

void cGameController::SetStaticText(cObject* target, const std::string& text, bool lookUp) {
    // The target goes on as a plain cObject, with no cast here, unlike the widget setters below.
    GUI::cStaticText::SetText(PG50::str(text), target, lookUp);
}

void cGameController::SetStaticTextColor(cObject* target, const PG50::TColor& colour) {
    GUI::cStaticText* widget = dynamic_cast<GUI::cStaticText*>(target);
    // A static text may have no text graphic. The colour is then dropped, not kept for later.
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
    // False tells "not a slider" apart from a slider standing at 0; value is left alone in that
    // case. GetSpinnerAngle follows the same rule.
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
    // A null target or another kind of object makes the cast null, and the command is ignored
    // without a log line.
    if (auto* route = dynamic_cast<cRouteObject*>(target)) route->SetPositionByCommand(value, append);
}
