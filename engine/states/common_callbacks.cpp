// The common callbacks of every screen, in their registration order, and the
// ones that decide something here: the in-game menu, the abilities pick and
// the difficulty mode. The dialogs have files of their own
// (options_dialog.cpp, difficulty_dialog.cpp).
#include "states/common_callbacks.h"

#include <vector>

#include "aids/ability_list.h"
#include "aids/hint.h"
#include "aids/hint_teleport_window.h"
#include "core/not_built_yet.h"
#include "game/game_controller.h"
#include "game/minigame_screen.h"
#include "game/state_services.h"
#include "media/particle_effect.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace CommonCallbacks {
namespace {

// The entries whose owners come later: each says so once and answers true.
#define HOE_PENDING_CALLBACK(name)          \
    bool name(int, cObject*) {              \
        HOE_NOT_BUILT_YET(#name);           \
        return true;                        \
    }

HOE_PENDING_CALLBACK(GuideNextPage)
HOE_PENDING_CALLBACK(GuidePrevPage)
HOE_PENDING_CALLBACK(GuideFirstPage)
HOE_PENDING_CALLBACK(GuideShowPreview)
HOE_PENDING_CALLBACK(GuideHidePreview)
HOE_PENDING_CALLBACK(GuideToggleChapter)
HOE_PENDING_CALLBACK(GoalsNextPage)
HOE_PENDING_CALLBACK(GoalsPrevPage)
HOE_PENDING_CALLBACK(GoalsLastPage)
HOE_PENDING_CALLBACK(ShowAchievements)
HOE_PENDING_CALLBACK(HideAwardMessage)
HOE_PENDING_CALLBACK(ShowCollections)
HOE_PENDING_CALLBACK(HideCollectionsMessage)
HOE_PENDING_CALLBACK(ShowShop)
HOE_PENDING_CALLBACK(RefreshAbilitiesPanel)

#undef HOE_PENDING_CALLBACK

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

bool ShowIngameMenu(int, cObject*) {
    cGameController* controller = GetAppGameController();
    if (cObject* menu = controller ? controller->GetInGameMenu() : nullptr) menu->SetVisible(true, 0.0f, false);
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
        {"ShowAchievements", ShowAchievements},
        {"HideAwardMessage", HideAwardMessage},
        {"ShowCollections", ShowCollections},
        {"HideCollectionsMessage", HideCollectionsMessage},
        {"ShowShop", ShowShop},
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
