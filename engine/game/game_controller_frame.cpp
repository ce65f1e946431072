// cGameController: the per-frame update of the play screens, the input lock
// with its automatic release, idle detection, and the click outside a modal
// window.
#include <cmath>

#include "core/geometry.h"
#include "game/cutscene.h"
#include "game/cutscene_host.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "pg50/debug.h"
#include "scene/glints_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

constexpr int kPrimaryButton = 0;
// Autoplay takes one step this often, with this argument.
constexpr float kAutoplayInterval = 1.1f;
constexpr float kAutoplayStepArgument = 5.0f;

cInputManager* Input() {
    return GetAppCursorManager();
}

// The descendant of that exact name nearest to the object, level by level.
cObject* FindDescendantBreadthFirst(const cObject* object, const std::string& name) {
    // Each level is searched completely before its children, so a shallow match wins over a deeper
    // one earlier in the tree. The starting object itself is not tested.
    std::vector<const cObject*> level{object};
    while (!level.empty()) {
        std::vector<const cObject*> next;
        for (const cObject* parent : level) {
            for (cObject* child : parent->GetChildren()) {
                if (child->GetName() == name) return child;
                next.push_back(child);
            }
        }
        level.swap(next);
    }
    return nullptr;
}

// The screens that keep the penalty and the tooltips going: none, play,
// the hidden-object scenes, the minigame host and the puzzles.
bool RunsPlayerAids(int32_t stateId) {
    // The range test relies on the order of the state ids: inserting a state between these two
    // bounds would include it here.
    return stateId == GAME_STATE_NONE || (stateId >= GAME_STATE_PLAY && stateId <= GAME_STATE_CUSTOM_MG) ||
           (stateId >= kFirstMinigameStateId && stateId < kGameStateCount);
}

}  // namespace

// --- Input state ---

int32_t cGameController::GetButtonState(int button) const {
    const cInputManager* input = Input();
    // Without an input manager the button reads as up, so no press or release is ever seen.
    return input ? input->GetButtonState(button) : int32_t(cInputManager::kUp);
}

int32_t cGameController::GetKeyState(int slot) const {
    const cInputManager* input = Input();
    return input ? input->GetKeyState(slot) : int32_t(cInputManager::kUp);
}

bool cGameController::HasPointerMoved() const {
    const cInputManager* input = Input();
    return input && !(input->pointer == input->previousPointer);
}

bool cGameController::BelongsTo(const cObject* object, const cObject* root) {
    return object && root && (object == root || object->IsDescendantOf(root));
}

bool cGameController::IsItemMakerObject(const cObject* object) {
    return object && object == GetItemMakerObject();
}

bool cGameController::IsLocationStill() {
    // With no modal window the location keeps running. The item maker is exempt below, so the
    // location also runs while it is on top.
    if (m_modalStack.empty()) return false;
    cObject* top = m_modalStack.back();
    return BelongsToGui(top) && !IsItemMakerObject(top);
}

// --- Update ---

void cGameController::Update(float dt) {
    // Queued actions come first, so the input lock and modal stack tested below already reflect
    // them.
    RunQueuedActions();
    // Must precede the click handling below, which reads the pointed and pressed objects cleared
    // here.
    if (!m_inputAllowed || m_transitionSource) ReleasePressedAndPointed();
    HandleClickOutsideModal();
    HandleEnterKey();
    AdvanceAutomaticUnlock(dt);

    if (GetButtonState(kPrimaryButton) == cInputManager::kReleased && m_inputAllowed) {
        cObject* goals = GetGoalsPanel();
        // The click is sent wherever the button is released; the pointer's position is not
        // compared with the panel.
        if (goals && goals->IsVisible()) goals->FireEvent(EventKind::OnMouseClick, false);
    }

    // Undoes the hand that HandleClickOutsideModal showed in the empty area, as soon as an object
    // is under the pointer.
    if (m_handCursorShown && m_pointed) {
        SetDefaultCursor();
        m_handCursorShown = false;
    }

    if (m_currentLocation && RunsPlayerAids(GetCurrentStateType())) {
        UpdateClickPenalty(dt);
        UpdateItemTooltip();
        UpdateLocationTooltip();
        PositionTooltip();
    }
    UpdateTutorial(dt);
    HandleSceneClick();

    cGlintsManager& glints = GetGlintsManager();
    if (glints.GetMode() && glints.GetPeriod() > 0.0f) glints.Update(dt);
    UpdateRandomFlags();
}

void cGameController::ReleasePressedAndPointed() {
    m_pointed = nullptr;
    m_objectUnderPointer = false;
    if (cObject* pressed = m_pressed) {
        // Cleared before the event is fired, so a handler that gets back here does not release the
        // same object twice.
        m_pressed = nullptr;
        pressed->FireEvent(EventKind::OnMouseUp, false);
    }
}

void cGameController::HandleClickOutsideModal() {
    // Anything pointed at or pressed means that the click belongs to that object and not to the
    // space around the window.
    if (m_pointed || m_pressed || m_modalStack.empty() || !m_inputAllowed || IsTutorialMessageOpen()) return;
    cObject* top = m_modalStack.back();
    const bool known = BelongsTo(top, GetCurrentLocationRoot()) || BelongsToGui(top) || BelongsTo(top, m_inGameMenu);
    cObject* close = top->GetCloseButton();
    // A window that cannot be closed by its own usable button, or that has a controller, is not
    // closed from outside either.
    if (!known || top->GetController() || !close || !close->IsEnabled() || !close->IsVisible()) return;

    bool hand = !m_handCursor.empty();
    // When a tool cursor is configured, carrying an item or an object rules out the hand.
    if (hand && !m_toolCursor.empty() && (m_selectedItem || m_cursorObject)) hand = false;
    if (hand && IsCustomMode() && !m_gameplaySettings.contextCursorsOn) hand = false;

    PG50::TPoint pointer;
    const bool pointerKnown = GetPointerPosition(pointer);
    const PG50::TVec2 at(float(pointer.x), float(pointer.y));
    // The bounds include the children, so parts that stick out of the window count as inside. If
    // the pointer's position is unknown, this test fails and the click counts as outside.
    if (pointerKnown && PointInRect(at, top->GetBoundingRect(true))) {
        if (hand) SetDefaultCursor();
        return;
    }
    if (hand) {
        SetCursor(m_handCursor);
        // Remembered so that Update can restore the default cursor later.
        m_handCursorShown = true;
    }
    if (GetButtonState(kPrimaryButton) != cInputManager::kReleased) return;
    if (m_cursorObject) {
        // A click outside while carrying an object only puts that object back; the window stays
        // open until a further click.
        DropCursorObjectBack();
    } else {
        close->FireEvent(EventKind::OnMouseClick, false);
        if (hand) SetDefaultCursor();
    }
}

void cGameController::HandleEnterKey() {
    if (GetKeyState(cInputManager::kSlotEnter) != cInputManager::kReleased) return;
    if (m_modalStack.empty() || !m_inputAllowed) return;
    // The nearest match in the top window receives the click, so an "ok_btn" nested deeper does
    // not take precedence.
    if (cObject* ok = FindDescendantBreadthFirst(m_modalStack.back(), "ok_btn")) {
        ok->FireEvent(EventKind::OnMouseClick, false);
    }
}

void cGameController::AdvanceAutomaticUnlock(float dt) {
    // A time of 0 or less turns the automatic release off. During a cutscene the elapsed time
    // stands still but is not lost.
    if (m_inputAllowed || !(m_autoUnlockTime > 0.0f) || GetCurrentStateType() == GAME_STATE_CUTSCENE) return;
    m_autoUnlockElapsed += dt;
    if (m_autoUnlockElapsed < m_autoUnlockTime) return;
    PG50::pfWriteDbg("Input automatically unlocked after %f seconds.", double(m_autoUnlockTime));
    UnlockInput();
}

bool cGameController::IsCutsceneSkipShown() const {
    const cCutsceneHost* host = GetCutsceneHost();
    const cCutscene* player = host ? host->GetCutscene() : nullptr;
    return player && player->IsSkipShown();
}

float cGameController::GetCursorAlpha() const {
    // The cursor is drawn at half strength while input is locked, except in a cutscene whose skip
    // control is shown.
    if (m_inputAllowed) return 1.0f;
    if (GetCurrentStateType() == GAME_STATE_CUTSCENE && IsCutsceneSkipShown()) return 1.0f;
    return 0.5f;
}

// --- UpdateLocation ---

void cGameController::UpdateLocation(float dt) {
    // Comes before the early returns below, so the state is reset even when the location stands
    // still.
    cGraphics::ResetCoverState();

    if (IsAutoplayOn()) {
        m_autoplayTimer += dt;
        if (m_autoplayTimer >= kAutoplayInterval) {
            StepAutoplay(kAutoplayStepArgument);
            // Reset to 0 instead of reduced by the interval, so the excess is dropped: with frames
            // of 0.5 seconds a step comes every 1.5 seconds, and a long frame gives one step, not
            // several.
            m_autoplayTimer = 0.0f;
        }
    }

    // The location stands still while a window of the interface is open.
    if (IsLocationStill()) return;

    cObject* root = GetCurrentLocationRoot();
    if (!root) return;
    // Time under an input lock does not count as idling.
    if (m_inputAllowed) DetectIdlePlayer(dt);
    if (m_cursorObject) UpdateCursorObject(dt);

    // Handlers run by the updates below may change the stack and the
    // location; each step reads them afresh.
    if ((root = GetCurrentLocationRoot())) {
        if (!m_modalStack.empty()) {
            cObject* top = m_modalStack.back();
            if (!IsItemMakerObject(top)) top->Update(dt);
            // The location is fetched again because the window's update may have changed it. Under
            // a modal window it gets the background update only.
            if ((root = GetCurrentLocationRoot())) root->UpdateInBackground(dt);
        } else {
            root->Update(dt);
        }
    }

    // Taken one at a time: a destroyed pick leaves the list at once.
    while (!m_pendingDiaryPicks.empty()) {
        cObject* object = m_pendingDiaryPicks.front();
        // Taken off the list before the flight starts, so the loop advances even if no book is
        // found and nothing flies.
        m_pendingDiaryPicks.erase(m_pendingDiaryPicks.begin());
        FlyObjectToDiary(object, false);
    }
}

void cGameController::DetectIdlePlayer(float dt) {
    cObject* root = GetCurrentLocationRoot();
    if (GetButtonState(kPrimaryButton) != cInputManager::kPressed && !HasPointerMoved()) {
        m_idleTimer += dt;
    } else {
        m_idleTimer = 0.0f;
        if (m_idle) {
            // Cleared before the message, which is sent once per idle spell and only if the idle
            // message went out before.
            m_idle = false;
            SendMessageWithFlag(root, "$player_idle_stopped", false);
        }
    }
    if (m_idleTimer > m_playerIdleTime) {
        SendMessageWithFlag(GetCurrentLocationRoot(), "$player_is_idle", false);
        // Counting starts over after each message, so a player who stays idle is reported again
        // after every further m_playerIdleTime.
        m_idleTimer = 0.0f;
        m_idle = true;
    }
}
