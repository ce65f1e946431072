// cGameController: what the frame, the clicks and the overlays call of the
// player aids (hint, click penalty, tutorial, popups, abilities,
// goals, diaries, autoplay, video collector, awards). Each says
// once that it is not built yet and answers its failure value; their owners
// replace the bodies.
#include "core/not_built_yet.h"
#include "game/game_controller.h"
#include "pg50/debug.h"
#include "scene/object.h"

// --- Hint ---

bool cGameController::IsHintShowing() {
    HOE_NOT_BUILT_YET("cHint::IsShowing");
    return false;
}

bool cGameController::IsHintClickTarget(cObject*) {
    HOE_NOT_BUILT_YET("cHint target");
    return false;
}

bool cGameController::IsHintItemTarget(const std::string&, cObject*) {
    HOE_NOT_BUILT_YET("cHint item name");
    return false;
}

void cGameController::UpdateHint(float) {
    HOE_NOT_BUILT_YET("cHint::Update");
}

void cGameController::DrawHint() {
    HOE_NOT_BUILT_YET("cHint::Draw");
}

// --- Click penalty ---

bool cGameController::IsClickPenaltyRunning() {
    HOE_NOT_BUILT_YET("cMultiClick running flag");
    return false;
}

void cGameController::UpdateClickPenalty(float) {
    HOE_NOT_BUILT_YET("cMultiClick::Update");
}

cObject* cGameController::GetClickPenaltyEffect() {
    HOE_NOT_BUILT_YET("cMultiClick effect object");
    return nullptr;
}

// --- Tutorial (whether a message is open is cScriptHost::IsTutorialMessageOpen) ---

bool cGameController::IsTutorialTarget(cObject*) {
    HOE_NOT_BUILT_YET("cTutorial::IsTarget");
    return false;
}

void cGameController::UpdateTutorial(float) {
    HOE_NOT_BUILT_YET("cTutorial::Update");
}

void cGameController::DrawTutorial() {
    HOE_NOT_BUILT_YET("cTutorial::Draw");
}

// --- Message popups ---

bool cGameController::HaveMessagePopups() {
    HOE_NOT_BUILT_YET("cMessagePopups");
    return false;
}

bool cGameController::AreMessagePopupsActive() {
    HOE_NOT_BUILT_YET("cMessagePopups::IsActive");
    return false;
}

void cGameController::UpdateMessagePopups(float) {
    HOE_NOT_BUILT_YET("cMessagePopups::Update");
}

void cGameController::NotifyMessagePopupClosed() {
    HOE_NOT_BUILT_YET("cMessagePopups::NotifyClosed");
}

// --- Abilities ---

bool cGameController::IsAbility(cGraphics*) {
    HOE_NOT_BUILT_YET("cAbilityList::ContainsObject");
    return false;
}

// --- Goals, diaries, autoplay, video collector, awards ---

cObject* cGameController::GetGoalsPanel() {
    HOE_NOT_BUILT_YET("cGoalsList panel");
    return nullptr;
}

bool cGameController::IsDiaryOrVideoPageVisible() {
    HOE_NOT_BUILT_YET("IsAnyDiaryVisible");
    return false;
}

bool cGameController::IsAutoplayOn() {
    HOE_NOT_BUILT_YET("cAutoGame switch");
    return false;
}

void cGameController::StepAutoplay(float) {
    HOE_NOT_BUILT_YET("cAutoGame::Step");
}

bool cGameController::UnlockVideoInCollector(const std::string&) {
    HOE_NOT_BUILT_YET("cVideoCollector unlock");
    return false;
}

void cGameController::IncreaseAward(const std::string& award, int32_t amount) {
    IncAwardValue(award, amount, true);
}
