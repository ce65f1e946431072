// cGameController: the misclick penalty it owns (cMultiClick), as the
// settings, the frame, the draw and the hidden-object scenes reach it.
#include "aids/multi_click.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/state_services.h"

// --- Settings ---

float cGameController::GetClickPenaltyDelay() {
    return m_multiClick->GetClickDelay();
}

void cGameController::SetClickPenaltyDelay(float seconds) {
    m_multiClick->SetClickDelay(seconds);
}

void cGameController::LoadClickPenaltySettings(const PG50::TiXmlNode* element) {
    m_multiClick->LoadSettings(element);
}

bool cGameController::GetClickPenaltySettings(float& delay, bool& on) {
    delay = m_multiClick->GetClickDelay();
    on = m_multiClick->IsEnabled();
    return true;
}

// --- The frame and the draw ---

bool cGameController::IsClickPenaltyRunning() {
    return m_multiClick->IsActive();
}

void cGameController::UpdateClickPenalty(float dt) {
    m_multiClick->Update(dt);
}

cObject* cGameController::GetClickPenaltyEffect() {
    return m_multiClick->GetEffect();
}

// --- The scenes' switch ---

bool cGameController::IsClickPenaltyEnabled() {
    return m_multiClick->IsEnabled();
}

void cGameController::SetClickPenaltyEnabled(bool enabled) {
    m_multiClick->SetEnabled(enabled);
}

void cGameController::StopClickPenalty() {
    m_multiClick->StopPenalty();
}

bool cGameController::IsCurrentScreenPaused() const {
    const cGameState* state = GetAppCurrentState();
    return state && state->GetPauseCount() > 0;
}
