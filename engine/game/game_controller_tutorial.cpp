// cGameController: the tutorial's side of the controller. The process-wide
// tutorial manager gets the window and the game file's settings, the four
// actions (two of them gated by the difficulty), the frame's update, draw and
// pointer rule, and the record "game_tutorial".
#include "aids/tutorial.h"
#include "game/game_controller.h"

void cGameController::HandTutorialWindow(cObject* window) {
    cTutorial& tutorial = GetTutorial();
    tutorial.SetHighlightOpacity(m_tutorialHighlightOpacity);
    tutorial.SetReplaceOnTargetAdd(m_tutorialReplaceOnTargetAdd);
    tutorial.Init(window);
}

bool cGameController::IsTutorialMessageOpen() {
    return GetTutorial().IsActive();
}

// --- The actions ---

void cGameController::ShowTutorialMessage(const std::string& text, const std::string& actionText,
                                          const std::string& target, bool highlighted, bool clickAnywhere,
                                          const PG50::TVec2& position, const PG50::TVec2& arrowPosition,
                                          float arrowAngle) {
    if (!IsTutorialEnabled()) return;
    GetTutorial().ShowMessage(text, actionText, target, highlighted, clickAnywhere, position, arrowPosition,
                              arrowAngle);
}

void cGameController::HideTutorialMessage() {
    GetTutorial().Hide();
}

void cGameController::AddTutorialTarget(const std::string& target, const PG50::TVec2& arrowPosition,
                                        float arrowAngle) {
    GetTutorial().AddTarget(target, arrowPosition, arrowAngle);
}

void cGameController::RestoreCurrentTutorialMessage() {
    // Once per run ("$" flags are neither saved nor reset).
    if (IsTutorialEnabled() && !GetFlag("$tutorial_restored") && !IsAdvancedMode()) GetTutorial().RestoreCurrent();
    SetFlag("$tutorial_restored", true);
}

// --- The frame ---

bool cGameController::IsTutorialTarget(cObject* object) {
    return GetTutorial().IsTarget(object);
}

void cGameController::UpdateTutorial(float dt) {
    GetTutorial().Update(dt);
}

void cGameController::DrawTutorial() {
    GetTutorial().Draw();
}
