/*
 * Runs a cSplashScreen from entry until its index becomes -1, then drops it and requests the
 * loading state. The m_active checks make a repeated enter or leave do nothing.
 */
#include "states/splash_screen_state.h"

#include "game/game_state.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "media/input_manager.h"
#include "media/media_services.h"

cGameState* NewSplashScreenState() {
    return new cSplashScreenState();
}

cSplashScreenState::~cSplashScreenState() = default;

void cSplashScreenState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    if (cInputManager* input = GetAppCursorManager()) input->SetCursorVisible(false);
    m_splash = std::make_unique<cSplashScreen>(kSettingsFile);
    // With no items nothing is started and the index stays -1, so the first Update already moves
    // on to loading.
    if (!m_splash->GetItems().empty()) m_splash->StartItem(0);
}

void cSplashScreenState::Update(float dt) {
    if (m_splash) m_splash->Update(dt);
    if (m_splash && m_splash->GetCurrentIndex() != -1) return;
    m_splash.reset();
    SetAppPendingState(GAME_STATE_LOADING);
}

void cSplashScreenState::Draw() {
    if (m_active && m_splash) m_splash->Draw();
}

void cSplashScreenState::OnLeave() {
    if (!m_active) return;
    cGameState::OnLeave();
    m_splash.reset();
    // Taken out of the history so that going back cannot land here.
    RemoveFromStateHistory(GAME_STATE_SPLASH_SCREEN);
}
