// Events, the frame's update and draw, and the switch between screens.
#include <algorithm>

#include "app/application.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "media/input_manager.h"
#include "media/music_player.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "pg50/window_manager.h"
#include "scene/brightness_controller.h"
#include "scene/render_target_pool.h"

// ---- The framework's callbacks ----

bool OnAppEvent(const PG50::TEvent& event) {
    return g_Application->OnEvent(event);
}

void OnAppUpdate(float) {
    // The framework's step is not used: the frame measures its own.
    g_Application->OnUpdate();
}

void OnAppDraw() {
    g_Application->OnDraw();
}

bool cApplication::OnEvent(const PG50::TEvent& event) {
    using PG50::TEvent;
    // Quit ends here: neither the cursor manager nor the window manager sees the event.
    if (event.type == TEvent::kQuit) {
        SetAccessibilityKeys(true);
        PG50::TPlatform::Exit(0);
        return false;
    }
    // A pointer position is mapped with the matrix of the size it was seen at.
    FollowDisplaySize();
    if (event.type == TEvent::kToggleFullscreen) {
        ToggleFullscreen();
    } else if (event.type == TEvent::kActivate) {
        m_active = event.code == 1;
        // Only the pause is made here; OnDraw resumes the sound once the platform reports the
        // foreground. The IsDeactivated test keeps the two from pausing it twice.
        if (event.code == 0 && m_soundManager && !m_soundManager->IsDeactivated()) {
            m_soundManager->SetActive(true, true, true);
            if (m_soundEnabled) cSoundManager::UpdateEngine();
        }
        if (m_cursorManager) m_cursorManager->Reset();
    } else if (m_cursorManager) {
        m_cursorManager->HandleEvent(event);
    }
    PG50::TWindowManager::GetInstance()->HandleEvent(event);
    return true;
}

void cApplication::OnUpdate() {
    const uint32_t now = PG50::TPlatform::GetTime();
    // The first frame measures from itself, so its step is 0 and Update runs the game only for a
    // state that is always updated.
    if (!m_frameClockStarted) {
        m_frameClockStarted = true;
        m_lastFrameTime = now;
    }
    // Unsigned difference: a wrap of the clock still gives a small step.
    const float step = float(PG50::TPlatform::ElapsedMs(m_lastFrameTime, now)) * 0.001f;
    m_lastFrameTime = now;
    // The window manager gets the raw step; the cap and the speed factor are applied later, inside
    // Update.
    PG50::TWindowManager::GetInstance()->Update(step);
    Update(step);
}

void cApplication::OnDraw() {
    PG50::TWindowManager::GetInstance()->DrawStack();
    if (m_soundManager) {
        const bool foreground = PG50::TPlatform::IsForeground();
        const bool paused = m_soundManager->IsDeactivated();
        if (foreground && paused) {
            SetAccessibilityKeys(false);
            m_soundManager->SetActive(false, true, false);
            if (m_soundEnabled) cSoundManager::UpdateEngine();
        } else if (!foreground && !paused) {
            m_soundManager->SetActive(true, true, true);
            if (m_soundEnabled) cSoundManager::UpdateEngine();
        }
    }
    Draw();
}

// ---- The frame ----

void cApplication::Update(float step) {
    // An inactive game or a zero step stops everything below but the pause overlay, the sound
    // engine and the save check, unless the current state asks to be always updated.
    const bool runs = (m_active && step > 0.0f) || (m_currentState && m_currentState->IsAlwaysUpdated());
    if (runs) {
        // The cap comes before the factor, so a long stall counts as kLongestStep of play, scaled
        // by the speed.
        step = std::min(step, kLongestStep) * m_speedFactor;

        // A zero step asks about the fade without advancing it; the real step is given further
        // down. The state is not updated while the answer is true.
        const bool moving = m_gameController && m_gameController->AdvanceLocationFade(0.0f);
        if (!moving && m_currentState) m_currentState->Update(step);

        if (m_cursorManager) {
            // Copied after the state's update, which therefore still saw the previous pointer of
            // the last running frame.
            m_cursorManager->previousPointer = m_cursorManager->pointer;
            m_cursorManager->UpdateKeyStates();
            m_cursorManager->UpdateButtonStates();
            m_cursorManager->Update(step);
        }

        if (m_soundManager) m_soundManager->Update(step);
        if (m_musicPlayer) m_musicPlayer->Update();

        if (m_gameController && m_gameController->AdvanceLocationFade(step)) {
            m_gameController->ProcessLocationChange();
            // A switch already requested is made before the new location starts, so the location
            // starts under the new state. The second call below takes what was requested since.
            ApplyPendingState();
            m_gameController->StartCurrentLocation();
            m_gameController->RenderShownTexts();
        }

        ApplyPendingState();

        // Falls by 4 per second of scaled time: a step of 0.05 takes off 0.2, and a full overlay
        // is gone after 0.25 seconds.
        m_pauseFade -= step * 4.0f;
        if (m_pauseFade <= 0.0f) m_pauseFade = 0.0f;
        m_pauseScreen.OnFadeFallen(m_pauseFade);

        GetRenderTargetPool().RenderAll(nullptr);
        GetBrightnessController().Update(step);
    } else {
        FadeInPauseOverlay();
    }

    if (m_soundEnabled) cSoundManager::UpdateEngine();
    CheckSaves();
}

void cApplication::FadeInPauseOverlay() {
    // A fixed amount per call, not per second, because this branch also runs when the step is 0.
    if (m_pauseFade < 1.0f) m_pauseFade = std::min(1.0f, m_pauseFade + kPauseFadeInPerFrame);
    m_pauseScreen.UpdateWhileInactive();
}

void cApplication::Draw() {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    // A size that changed since the last event is drawn at in this frame.
    FollowDisplaySize();
    if (!renderer || !renderer->BeginDraw()) {
        // With nothing to draw on, the wait keeps the loop from spinning. A pending options
        // refresh stays set for a later frame.
        PG50::TPlatform::Sleep(100);
        return;
    }
    if (renderer->Begin2d()) {
        // The whole window, the bars beside the game included.
        uint32_t width = 0, height = 0;
        PG50::TPlatform::GetDrawableSize(width, height);
        renderer->FillRect(PG50::TRect(0, 0, int32_t(width), int32_t(height)), PG50::TColor(0, 0, 0, 1));

        renderer->SetWorldMatrix(m_screenMatrix);
        SetLetterboxClip(false);
        if (m_currentState) m_currentState->Draw();
        m_pauseScreen.Draw(m_pauseFade, PG50::TPlatform::IsFullscreen());
        GetBrightnessController().Draw(1.0f);
        SetLetterboxClip(true);
        // The cursor is drawn after the game's matrix and clip are undone, so it is placed in
        // window pixels and can stand over the bars.
        renderer->SetWorldMatrix(PG50::TMat4::Identity());

        if (m_cursorManager) {
            if (m_gameController) m_cursorManager->SetCursorAlpha(m_gameController->GetCursorAlpha());
            m_cursorManager->DrawCursor();
        }

        if (m_optionsRefreshRequest) {
            // Cleared before the call, so a request raised during the refresh is kept for the next
            // frame.
            m_optionsRefreshRequest = false;
            RefreshOptionsDialog();
        }
        renderer->End2d();
    }
    // Outside the Begin2d test, since a successful BeginDraw needs its EndDraw even when no 2D
    // drawing took place.
    renderer->EndDraw(true);
}

// ---- The switch ----

void cApplication::ApplyPendingState() {
    if (m_pendingState == GAME_STATE_NONE) return;
    // The id indexes g_GameStates below, so it is checked first.
    if (!IsGameStateId(m_pendingState)) {
        PG50::pfWriteDbg("Game state %d does not exist; the switch is dropped", m_pendingState);
        m_pendingState = m_noPushState = GAME_STATE_NONE;
        return;
    }
    if (m_currentState && m_currentState->GetId() == m_pendingState) {
        m_pendingState = m_noPushState = GAME_STATE_NONE;
        return;
    }
    // The state being left is remembered unless ReturnToPreviousState marked it; otherwise going
    // back twice would bounce between two screens.
    if (m_currentState && m_currentState->GetId() != m_noPushState) m_stateHistory.push_back(m_currentState);
    if (m_gameController) m_gameController->UpdateCurrentLocationStateType();
    if (m_currentState) m_currentState->OnLeave();
    m_currentState = nullptr;

    m_currentState = g_GameStates[m_pendingState];
    // The state entered leaves the history, so none is listed twice. With A, B stored and C
    // current, a switch to A gives A, B, C and then B, C.
    std::erase(m_stateHistory, m_currentState);
    if (m_currentState) {
        PG50::pfWriteDbg("Game state %s entered", m_currentState->GetName());
        m_currentState->OnEnter();
        m_currentState->SetEntered(true);
    }
    m_pendingState = m_noPushState = GAME_STATE_NONE;
}

// Only requests the switch; ApplyPendingState makes it and takes the entry off the history. With
// A, B stored and C current, B becomes current and A remains.
void cApplication::ReturnToPreviousState() {
    if (m_stateHistory.empty()) {
        m_pendingState = GAME_STATE_PLAY;
        return;
    }
    m_pendingState = m_stateHistory.back()->GetId();
    if (m_currentState) m_noPushState = m_currentState->GetId();
}

void cApplication::RemoveFromStateHistory(int stateId) {
    std::erase_if(m_stateHistory, [stateId](const cGameState* state) { return state->GetId() == stateId; });
}
