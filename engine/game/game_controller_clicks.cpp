// cGameController: which object counts as pointed, the once-per-frame
// dispatch of the pointer's events (down, click or item use, up, enter and
// leave, the screen's click hook), and the use of a carried item or object.
#include <algorithm>

#include "aids/inventory.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/handler_queries.h"
#include "game/state_services.h"
#include "media/input_manager.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

constexpr int kPrimaryButton = 0;
constexpr int kSecondaryButton = 1;

}  // namespace

// --- The pointed object ---

void cGameController::SetPointedObject(cObject* object) {
    if (!object) {
        m_pointed = nullptr;
        m_objectUnderPointer = false;
        return;
    }
    m_objectUnderPointer = true;
    if (AcceptsPointedObject(object)) m_pointed = object;
}

bool cGameController::AcceptsPointedObject(cObject* object) {
    if (IsTutorialMessageOpen()) {
        // The tutorial's own window answers whatever the modal stack says.
        if (BelongsTo(object, m_tutorialWindow)) return true;
        if (!IsTutorialTarget(object)) return false;
    } else if (IsClickPenaltyRunning()) {
        return false;
    }
    if (m_modalStack.empty()) return true;
    cObject* top = m_modalStack.back();
    if (BelongsTo(object, top)) return true;
    const cObject* topRoot = top->GetRoot();
    const cObject* objectRoot = object->GetRoot();
    // The same scene outside its window, or a scene behind an interface
    // window.
    if (topRoot == objectRoot && topRoot != m_guiRoot) return false;
    if (topRoot == m_guiRoot && objectRoot != m_guiRoot) return false;
    return true;
}

// --- The dispatch ---

void cGameController::HandleSceneClick() {
    // Handlers below may destroy any of these objects; deletions wait until
    // the dispatch is over.
    cObjectWalkGuard walk;
    cObject* pointed = m_pointed;
    cObject* pressed = m_pressed;
    cGraphics* itemAtEntry = m_selectedItem;
    const bool inputAtEntry = m_inputAllowed;
    const int32_t primary = GetButtonState(kPrimaryButton);
    // A disabled widget that keeps its place under the pointer (a cooldown
    // while it recharges) takes the click away from what lies beneath it, but
    // is neither pressed, clicked nor hovered.
    const bool covered = pointed && !pointed->IsEnabled();

    if (pointed && !covered) {
        if (primary == cInputManager::kPressed) {
            m_pressed = pressed = pointed;
            pointed->FireEvent(EventKind::OnMouseDown, false);
        } else if (primary == cInputManager::kReleased && pressed == pointed) {
            ClickPressedObject(pressed);
        }
        HoverPointedObject(pointed, pressed);
    } else if (cObject* hovered = m_hovered) {
        m_hovered = nullptr;
        if (!hovered->TracksPointer()) hovered->FireEvent(EventKind::OnMouseLeave, false);
    }

    if (primary == cInputManager::kReleased && inputAtEntry) {
        if (cGameState* state = GetAppCurrentState()) state->OnClick(0, pointed == pressed ? pointed : nullptr);
        if (itemAtEntry && m_selectedItem == itemAtEntry && m_showItemOnCursor) {
            if (m_keepItemOnCursor) {
                m_keepItemOnCursor = false;
            } else {
                SelectItem(nullptr, true);
            }
        }
        if (m_cursorObject && m_dropOnClick) {
            if (m_keepItemOnCursor) {
                m_keepItemOnCursor = false;
            } else {
                DropCursorObjectBack();
            }
        }
        if (pressed) {
            HideTutorialMessage();
            pressed->FireEvent(EventKind::OnMouseUp, false);
            if (pointed && !covered && pointed != pressed && !pointed->TracksPointer()) {
                pointed->FireEvent(EventKind::OnMouseEnter, false);
            }
            m_pressed = nullptr;
        }
    }

    if (GetButtonState(kSecondaryButton) == cInputManager::kReleased && inputAtEntry && m_dropOnSecondaryClick) {
        // A right click puts away what the pointer holds.
        ReleasePointer();
        if (cGameState* state = GetAppCurrentState()) state->OnClick(1, pointed);
    }

    m_pointed = nullptr;
    m_objectUnderPointer = false;
    if (cGraphics* waiting = m_itemToSelect) {
        m_itemToSelect = nullptr;
        SelectItem(waiting, true);
    }
    // The units left of an item a handler took off the pointer go back on it.
    if (cGraphics* held = m_heldAbility) {
        m_heldAbility = nullptr;
        if (!m_selectedItem) SelectItem(held, false);
    }
    // Keeping is for what the pointer holds: raised with the hand left empty
    // (a chess piece put down), it kept the next item on the pointer through
    // a use that should have put it back.
    if (!m_selectedItem && !m_cursorObject) m_keepItemOnCursor = false;
}

void cGameController::ReleasePointer(bool atOnce) {
    // An item flies back to its slot, and an ability, which has no slot to
    // fly to, goes back without being told off: nothing was tried on
    // anything.
    const bool ability = m_selectedItem && m_inventory && m_inventory->GetItemCount(m_selectedItem) < 1;
    SelectItem(nullptr, !ability && !atOnce);
    if (atOnce) {
        PutCursorObjectBackAtOnce();
    } else {
        DropCursorObjectBack();
    }
}

void cGameController::ClickPressedObject(cObject* pressed) {
    if (!m_selectedItem && !m_cursorObject) {
        if (IsHintShowing() && IsHintClickTarget(pressed)) CancelHint();
        pressed->FireEvent(EventKind::OnMouseClick, false);
        if (pressed->GetCursor().find("gears") != std::string::npos && pressed->HasGearsSound()) {
            SendMessageWithFlag(m_guiRoot, "$gui_click_on_gears", false);
        }
        // The click that picked an object up does not drop it again.
        if (m_cursorObject && m_dropOnClick) m_keepItemOnCursor = true;
        return;
    }
    if (!m_selectedItem) {
        const std::string flag = m_cursorObject->GetName();
        SetFlag(flag, true);
        UseItemOnObject(pressed);
        SetFlag(flag, false);
        return;
    }
    UseSelectedItem(pressed);
}

void cGameController::UseSelectedItem(cObject* target) {
    cGraphics* item = m_selectedItem;
    const std::string itemName = item->GetName();
    cGraphics* ownSlot = m_inventory->FindSlotGraphic(itemName);
    if (ownSlot && ownSlot->GetOwner() == target) return;

    const cEvent* click = target->GetHandler(EventKind::OnMouseClick);
    if (HaveMessagePopups() && click && FindOpenedModalObject(target, click->GetActions().Items(), nullptr)) {
        target->FireEvent(EventKind::OnMouseClick, false);
        m_keepItemOnCursor = true;
        return;
    }

    auto use = [this, target] {
        if (cObject* carried = m_cursorObject) {
            const std::string flag = carried->GetName();
            SetFlag(flag, true);
            UseItemOnObject(target);
            SetFlag(flag, false);
        } else {
            UseItemOnObject(target);
        }
    };
    const stItemDefinition* entry = m_inventory->FindItemByIcon(item);
    if ((entry && entry->splitAvailable) || IsAbility(item)) {
        use();
    } else if (entry && entry->count >= entry->maxCount) {
        use();
    } else if (entry) {
        // An incomplete item on a target that wants a sibling of its own
        // slot: the player is told it is not ready yet.
        std::vector<std::string> tested;
        CollectUsableItemNames(target, tested, true);
        const bool sameSlot = ownSlot && std::any_of(tested.begin(), tested.end(), [&](const std::string& name) {
                                  return m_inventory->FindSlotGraphic(name) == ownSlot;
                              });
        if (sameSlot) {
            if (m_guiRoot) m_guiRoot->FireEvent(EventKind::OnFail, false);
        } else {
            use();
        }
    }
}

void cGameController::HoverPointedObject(cObject* pointed, cObject* pressed) {
    if (m_hovered == pointed) return;
    if (cObject* hovered = m_hovered; hovered && !hovered->TracksPointer()) {
        hovered->FireEvent(EventKind::OnMouseLeave, false);
    }
    m_hovered = pointed;
    if ((!pressed || pressed == pointed) && !pointed->TracksPointer()) {
        FireWithCursorObjectFlag(pointed, EventKind::OnMouseEnter);
    }
}

void cGameController::FireWithCursorObjectFlag(cObject* object, int32_t event) {
    cObject* carried = m_cursorObject;
    if (!carried) {
        object->FireEvent(event, false);
        return;
    }
    const std::string flag = carried->GetName();
    SetFlag(flag, true);
    object->FireEvent(event, false);
    SetFlag(flag, false);
}

// --- Item use ---

void cGameController::UseItemOnObject(cObject* target) {
    if (!target) return;
    // What is used is what was carried when the use began: the handler
    // usually takes it off the pointer.
    const std::string itemName = m_selectedItem ? m_selectedItem->GetName() : std::string();
    const std::string carriedName = m_cursorObject ? m_cursorObject->GetName() : std::string();
    const bool carrying = m_selectedItem || m_cursorObject;
    if (m_selectedItem && IsHintShowing() && IsHintItemTarget(itemName, target)) CancelHint();

    cObjectWalkGuard walk;
    target->FireEvent(EventKind::OnUseItem, false);

    // A message the handler has just put up speaks for itself.
    if (carrying && FindMessage("message", true) && !IsMessageAppearing("message", true)) {
        std::vector<std::string> tested;
        CollectUsableItemNames(target, tested, true);
        if (!tested.empty()) {
            const bool right = std::any_of(tested.begin(), tested.end(), [&](const std::string& name) {
                return !name.empty() && (name == itemName || name == carriedName);
            });
            SendMessageWithFlag(m_guiRoot, right ? "$gui_right_item_use" : "$gui_wrong_item_use", false);
        }
    }
    RefreshModifyMarks();
}
