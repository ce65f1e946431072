// The common callbacks of every screen, in their registration order, and the
// ones that decide something here: the in-game menu, the abilities pick and
// the difficulty mode. The dialogs have files of their own
// (options_dialog.cpp, difficulty_dialog.cpp).
#include "states/common_callbacks.h"

#include <vector>

#include "aids/ability_list.h"
#include "core/not_built_yet.h"
#include "game/game_controller.h"
#include "game/overlay_screens.h"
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
HOE_PENDING_CALLBACK(RefreshAbilitiesPanel)
HOE_PENDING_CALLBACK(HintTeleportOk)
HOE_PENDING_CALLBACK(HintTeleportCancel)

#undef HOE_PENDING_CALLBACK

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
    // The minigames' skip buttons follow the mode once the minigame screens
    // are built.
    HOE_NOT_BUILT_YET("cMinigameState::RefreshSkipTime");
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
