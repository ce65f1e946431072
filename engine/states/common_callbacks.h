// The named callbacks every screen answers (registered by the cGameState
// constructor from GetCommonCallbacks): the in-game menu, the options dialog,
// the custom difficulty dialog, the abilities panel, the difficulty mode and
// the hint's teleport window, and the entries of the guide, the tasks board
// and the award, collection and shop overlays.
//
// Each takes the event kind and the target object of the call and answers
// true; only the abilities pick answers false, without a game controller.
#pragma once

#include <span>

#include "game/game_state.h"

class cObject;

namespace CommonCallbacks {

// --- The options dialog (options_dialog.cpp) ---

bool OpenOptionsDialog(int eventKind, cObject* target);
bool CloseOptionsDialog(int eventKind, cObject* target);
bool CancelOptionsChanges(int eventKind, cObject* target);
bool OptionsCustomCursorsOff(int eventKind, cObject* target);
bool OptionsCustomCursorsOn(int eventKind, cObject* target);
// "window_btn": the game runs in a window; this goes to full screen.
bool OptionsWindow(int eventKind, cObject* target);
// "fullscreen_btn": the game runs full screen; this goes to a window.
bool OptionsFullscreen(int eventKind, cObject* target);
bool OptionsSoundVolume(int eventKind, cObject* target);
bool OptionsMusicVolume(int eventKind, cObject* target);
bool OptionsVOVolume(int eventKind, cObject* target);
bool OptionsBrightnessVolume(int eventKind, cObject* target);
bool OptionsWidescreenOff(int eventKind, cObject* target);
bool OptionsWidescreenOn(int eventKind, cObject* target);

// "options_dlg" as the callbacks find it: below the in-game menu (not in the
// main menu), the current location's root, then the GUI root. None without
// a game controller.
cObject* FindOptionsDialog();
// Between OpenOptionsDialog and CloseOptionsDialog.
bool IsOptionsDialogOpen();

// --- The custom difficulty dialog (difficulty_dialog.cpp) ---

// The switches only the dialog has, beside the edited record: nothing reads
// them from the record, so they are neither copied nor saved.
struct stDifficultyDialogSwitches {
    bool interestAreas = true;
    bool sparklesHop = true;
    bool helpMessages = true;
};
stDifficultyDialogSwitches& GetDifficultyDialogSwitches();

// The 22 switch callbacks ("ShowTutorialOn" ... "SkipOff") in their order.
std::span<const stCommonCallback> GetDifficultySwitchCallbacks();

bool SkipTimeRechargeChange(int eventKind, cObject* target);
bool HintTimeRechargeChange(int eventKind, cObject* target);
bool GlintTimeChange(int eventKind, cObject* target);
bool HopsPenaltyTimeChange(int eventKind, cObject* target);
// Shows the edited record in the dialog (the target).
bool UpdateDifficultySettings(int eventKind, cObject* target);
// The controller's live record = the edited record.
bool SaveDifficultySettings(int eventKind, cObject* target);
// The edited record = the live record.
bool RevertDifficultySettings(int eventKind, cObject* target);

// The dialogs' process-wide state as a new process has it: the options
// dialog closed, the dialog-only switches on (the edited record is
// cCustomModeSettings's own).
void ResetDialogState();

}  // namespace CommonCallbacks
