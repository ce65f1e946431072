// The common callbacks of every screen, in their registration order, and the
// ones that decide something here: the in-game menu, the abilities pick and
// the difficulty mode. The dialogs have files of their own
// (options_dialog.cpp, difficulty_dialog.cpp).
#include "states/common_callbacks.h"

#include <vector>

#include "aids/ability_list.h"
#include "aids/guide.h"
#include "aids/hint.h"
#include "aids/hint_teleport_window.h"
#include "aids/tasks_board.h"
#include "game/game_controller.h"
#include "game/minigame_screen.h"
#include "game/overlay_screens.h"
#include "game/state_services.h"
#include "media/particle_effect.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace CommonCallbacks {
namespace {

// The tasks board's paging.
bool GoalsNextPage(int, cObject*) {
    cTasksBoard::GetInstance().NextPage();
    return true;
}

bool GoalsPrevPage(int, cObject*) {
    cTasksBoard::GetInstance().PrevPage();
    return true;
}

bool GoalsLastPage(int, cObject*) {
    cTasksBoard::GetInstance().LastPage();
    return true;
}

// --- The strategy guide and the abilities panel ---

bool GuideNextPage(int, cObject*) {
    GetGuide().NextPage();
    return true;
}

bool GuidePrevPage(int, cObject*) {
    GetGuide().PrevPage();
    return true;
}

bool GuideFirstPage(int, cObject*) {
    GetGuide().FirstPage();
    return true;
}

bool GuideShowPreview(int, cObject* target) {
    cGuide::ShowPreview(target);
    return true;
}

bool GuideHidePreview(int, cObject* target) {
    cGuide::HidePreview(target);
    return true;
}

bool GuideToggleChapter(int, cObject* target) {
    return GetGuide().ToggleChapter(target);
}

bool RefreshAbilitiesPanel(int, cObject*) {
    if (cGameController* controller = GetAppGameController()) {
        controller->GetAbilities().Apply(controller->GetAbilitiesPanel());
    }
    return true;
}

// The teleport window accepted: off to the location it offers.
bool HintTeleportOk(int, cObject*) {
    cGameController* controller = GetAppGameController();
    const stHintTeleportWindow& record = GetHintTeleportWindow();
    if (!controller || record.locationName.empty()) return true;
    const float fade = controller->GetDefaultFadeTime();
    controller->GoToLocation(record.locationName, fade, fade, 0);
    return true;
}

// Declined: the hint points at the way there instead, and is spent. A window
// shown without a way keeps showing.
bool HintTeleportCancel(int, cObject*) {
    cGameController* controller = GetAppGameController();
    const stHintTeleportWindow& record = GetHintTeleportWindow();
    if (!controller || (!record.target && record.IsShown())) return true;
    cHint& hint = controller->GetHint();
    hint.Use(record.target, true);
    hint.SetCallerObject(nullptr);
    return true;
}

// The menu pauses the game: what the pointer holds goes back first, or every
// click in the menu would be a use of it, and Resume and the rest would do
// nothing.
bool ShowIngameMenu(int, cObject*) {
    cGameController* controller = GetAppGameController();
    cObject* menu = controller ? controller->GetInGameMenu() : nullptr;
    if (!menu) return true;
    controller->ReleasePointer(true);
    menu->SetVisible(true, 0.0f, false);
    return true;
}

// The ability of the GUI object of the target's name goes on the pointer; no
// target drops what the pointer carries.
bool ApplyAbility(int, cObject* target) {
    cGameController* controller = GetAppGameController();
    if (!controller) return false;
    cGraphics* ability = target ? GetFirstGraphicsInGui(target, false) : nullptr;
    if (ability && ability->GetType() == kGraphicsParticles && !ability->IsEnabled()) {
        ability->SetEnabled(true);
        cParticleEffect* effect = ability->GetParticleEffect();
        if (ability->IsVisible() && effect && !effect->IsActive()) effect->Restart();
    }
    controller->SelectItem(ability, true);
    return true;
}

bool ChangeDifficulty(int, cObject*) {
    cGameController* controller = GetAppGameController();
    if (controller) controller->LoadGameplaySettings();
    RefreshAllSkipTimes();
    return true;
}

std::vector<stCommonCallback> MakeTable() {
    std::vector<stCommonCallback> table = {
        {"ShowIngameMenu", ShowIngameMenu},
        {"OpenOptionsDialog", OpenOptionsDialog},
        {"CloseOptionsDialog", CloseOptionsDialog},
        {"CancelOptionsChanges", CancelOptionsChanges},
        {"OptionsCustomCursorsOff", OptionsCustomCursorsOff},
        {"OptionsCustomCursorsOn", OptionsCustomCursorsOn},
        {"OptionsWindow", OptionsWindow},
        {"OptionsFullscreen", OptionsFullscreen},
        {"OptionsSoundVolume", OptionsSoundVolume},
        {"OptionsMusicVolume", OptionsMusicVolume},
        {"OptionsVOVolume", OptionsVOVolume},
        {"OptionsBrightnessVolume", OptionsBrightnessVolume},
        {"OptionsWidescreenOff", OptionsWidescreenOff},
        {"OptionsWidescreenOn", OptionsWidescreenOn},
        {"GuideNextPage", GuideNextPage},
        {"GuidePrevPage", GuidePrevPage},
        {"GuideFirstPage", GuideFirstPage},
        {"GuideShowPreview", GuideShowPreview},
        {"GuideHidePreview", GuideHidePreview},
        {"GuideToggleChapter", GuideToggleChapter},
        {"GoalsNextPage", GoalsNextPage},
        {"GoalsPrevPage", GoalsPrevPage},
        {"GoalsLastPage", GoalsLastPage},
        {"ShowAchievements", CmdShowAchievements},
        {"HideAwardMessage", CmdHideAwardMessage},
        {"ShowCollections", CmdShowCollections},
        {"HideCollectionsMessage", CmdHideCollectionsMessage},
        {"ShowShop", CmdShowShop},
        {"GetItemFromAbilitiesPanel", ApplyAbility},
        {"ApplyAbility", ApplyAbility},
        {"RefreshAbilitiesPanel", RefreshAbilitiesPanel},
        {"ChangeDifficulty", ChangeDifficulty},
    };
    for (const stCommonCallback& entry : GetDifficultySwitchCallbacks()) table.push_back(entry);
    const stCommonCallback rest[] = {
        {"SkipTimeRechargeChange", SkipTimeRechargeChange},
        {"HintTimeRechargeChange", HintTimeRechargeChange},
        {"GlintTimeChange", GlintTimeChange},
        {"HopsPenaltyTimeChange", HopsPenaltyTimeChange},
        {"UpdateDifficultySettings", UpdateDifficultySettings},
        {"SaveDifficultySettings", SaveDifficultySettings},
        {"RevertDifficultySettings", RevertDifficultySettings},
        {"HintTeleportOk", HintTeleportOk},
        {"HintTeleportCancel", HintTeleportCancel},
    };
    table.insert(table.end(), std::begin(rest), std::end(rest));
    return table;
}

}  // namespace
}  // namespace CommonCallbacks

std::span<const stCommonCallback> GetCommonCallbacks() {
    static const std::vector<stCommonCallback> table = CommonCallbacks::MakeTable();
    return table;
}
