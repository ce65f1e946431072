// cGameController as the script host: the modal stack, the object under the
// pointer, the interface lookups, and the forgetting of destroyed objects.
#include <algorithm>

#include "aids/diary.h"
#include "aids/goals_list.h"
#include "aids/guide.h"
#include "aids/hint.h"
#include "aids/hint_teleport_window.h"
#include "aids/inventory.h"
#include "aids/message_popups.h"
#include "aids/tasks_board.h"
#include "aids/tutorial.h"
#include "aids/video_collector.h"
#include "game/autoplay_driver.h"
#include "game/game_controller.h"
#include "scene/object.h"
#include "script/event.h"

// Keeps the stack of modal windows and answers which object is on top: the last entry pushed, or
// the current location's root when the stack is empty. PushModal and RemoveModal hand the sound
// over between the old and the new top as windows open and close. ForgetObject is the other half
// of the job: for a dying object it clears the controller's own pointers and passes the object on
// to the helpers that may hold it too.
cObject* cGameController::GetTopObject() {
    if (!m_modalStack.empty()) return m_modalStack.back();
    return GetCurrentLocationRoot();
}

// The item maker is skipped only when it is the very top. A stack of window, maker gives the
// window, a stack of maker alone gives the location root, and maker, window gives the window as
// usual.
cObject* cGameController::GetTopObject(bool skipItemMaker) {
    if (!skipItemMaker || m_modalStack.empty() || !IsItemMakerObject(m_modalStack.back())) return GetTopObject();
    if (m_modalStack.size() > 1) return m_modalStack[m_modalStack.size() - 2];
    return GetCurrentLocationRoot();
}

bool cGameController::IsCarryingUnderCursor() {
    return !m_toolCursor.empty() && (m_selectedItem || m_cursorObject);
}

// --- The modal stack ---

void cGameController::PushModal(cObject* object) {
    if (!object) return;
    // A window of the interface over the scene (the guide, the diary): a
    // piece the scene put on the pointer goes back to its place first, or
    // every click in the window would be a use of it and the window could
    // not be closed. The scene's own windows keep it: it may be used there.
    if (m_cursorObject && !BelongsTo(object, GetCurrentLocationRoot())) PutCursorObjectBackAtOnce();
    // With an empty stack nothing is paused here: the location root keeps its voice. A second push
    // of the same object makes a second entry, which RemoveModal takes out together with the
    // first.
    if (!m_modalStack.empty()) m_modalStack.back()->PauseVoiceOver();
    object->ResumeSounds();
    m_modalStack.push_back(object);
}

void cGameController::RemoveModal(cObject* object, bool resume) {
    if (!object) return;
    for (auto it = std::find(m_modalStack.begin(), m_modalStack.end(), object); it != m_modalStack.end();
         it = std::find(m_modalStack.begin(), m_modalStack.end(), object)) {
        // The erase ends the iterator's life and the calls below may change the stack, so the loop
        // searches again from the start.
        m_modalStack.erase(it);
        if (resume) {
            // Asked after the erase, so this is the window just uncovered, or the location root.
            if (cObject* top = GetTopObject()) top->ResumeSounds();
            object->PauseVoiceOver();
        }
        cObject* root = GetCurrentLocationRoot();
        // Only a window of the current location gives input back; closing one of the interface
        // leaves the lock as it is.
        if (m_unlockOnModalClose && !m_inputAllowed && root && (object == root || object->IsDescendantOf(root))) {
            UnlockInput();
        }
        if (IsHintShowing() && !BelongsToGui(object)) CancelHint();
        if (IsItemMakerObject(object)) {
            for (const auto& [group, members] : m_inventory->GetGroups()) {
                cObject* holder = object->FindChild(group, true);
                if (holder && holder->IsVisible()) holder->FireEvent(EventKind::OnHideModalObject, true);
            }
        }
    }
}

// --- Lookups ---

cObject* cGameController::FindGuiObject(const std::string& name) {
    // The first match wins in this order, and a holder's own name is tested before its
    // descendants.
    for (cObject* holder : {m_guiRoot, m_inGameMenu, m_abilitiesPanel, m_tutorialWindow}) {
        if (!holder) continue;
        if (holder->GetName() == name) return holder;
        if (cObject* found = holder->FindChild(name, true)) return found;
    }
    return nullptr;
}

// --- Forgetting destroyed objects ---

void cGameController::ForgetObject(cObject* object) {
    if (!object) return;
    if (m_pointed == object) m_pointed = nullptr;
    if (m_pressed == object) m_pressed = nullptr;
    if (m_hovered == object) {
        m_hovered = nullptr;
        // The object is still read here, so ForgetObject must be called while it can be used.
        if (!object->GetCursor().empty()) SetDefaultCursor();
    }
    // Must come before the loop below, which nulls m_cursorObject and would make this test fail.
    if (m_cursorObject == object) ForgetCursorObject();
    for (cObject** slot :
         {&m_cursorObject, &m_secondCursorObject, &m_anchorObject, &m_boundsObject, &m_cursorTwin,
          &m_currentObjectTooltip, &m_guiRoot, &m_panel, &m_inGameMenu, &m_abilitiesPanel, &m_tooltip,
          &m_locationTooltip, &m_cutsceneObject, &m_inventoryObjects, &m_specialPanels, &m_tutorialWindow}) {
        if (*slot == object) *slot = nullptr;
    }
    if (m_transitionSource == object) {
        m_transitionSource = nullptr;
        m_transitionTexture = PG50::TTextureRef();
    }
    std::erase(m_modalStack, object);
    std::erase(m_pendingDiaryPicks, object);
    GetTutorial().ForgetObject(object);
    if (m_popups) m_popups->ForgetObject(object);
    if (m_inventory) m_inventory->ForgetObject(object);
    ForgetDiaryObject(object);
    GetGuide().ForgetObject(object);
    if (m_hint) m_hint->ForgetObject(object);
    GetHintTeleportWindow().ForgetObject(object);
    if (cAutoplayDriver* driver = GetAutoplayDriver()) driver->ForgetObject(object);
    cGoalsList::GetInstance().ForgetObject(object);
    cTasksBoard::GetInstance().ForgetObject(object);
    cVideoCollector::GetInstance().ForgetObject(object);
    ForgetQueuedActions(object);
    for (auto& entry : m_locations) {
        // The record stays without a tree, so the next LoadLocation builds it again.
        if (entry.second.root == object) entry.second.root = nullptr;
    }
}
