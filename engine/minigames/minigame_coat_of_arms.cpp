/*
 * Runs a puzzle in which items are moved between places until each place holds its right item. The
 * level file, or a saved board, fills m_couples, where a couple ties a place to its right item and
 * to the one now standing there. Clicks, drops and the controller's let-go move items between
 * places, the pointer and the inventory, and CheckPlaces then decides whether the board is
 * finished. Two rules run through the code: one item stands on at most one place, and an item in
 * the hand may still be listed by the place it came from. Load keeps only names, which OnEnter
 * resolves once the level's objects can be found.
 */
#include "minigames/minigame_coat_of_arms.h"

#include <algorithm>
#include <fmt/printf.h>
#include <optional>

#include "aids/hint.h"
#include "aids/inventory.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "minigames/object_sounds_off.h"
#include "minigames/saved_placement.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/play_state.h"

namespace {

constexpr float kHandTime = 0.1f;
constexpr float kSkipTime = 0.3f;
// The puzzle of this name is left out of the automatic checks; see DoesAutoCheckApply.
constexpr const char* kSpringsName = "minigame_springs";

// The index is padded to two digits: 3 and "place" give item_03.place, while 100 gives
// item_100.place. Save and Load must build their keys here alike.
std::string CoupleKey(size_t index, const char* field) {
    return fmt::sprintf("item_%02d.%s", int(index), field);
}

bool IsMoving(const cObject* object) {
    return object && object->GetController() && object->IsControllerRunning();
}

// Gives null while another kind of screen is current, so the static commands test the result
// before using it.
cMinigameCoatOfArms* CurrentCoat() {
    return dynamic_cast<cMinigameCoatOfArms*>(GetCurrentPlayableState());
}

}  // namespace

// The bound callbacks run on this object. The static ones have no object and find the puzzle
// through CurrentCoat.
cMinigameCoatOfArms::cMinigameCoatOfArms() : cMinigameState("minigame_coat_of_arms") {
    RegisterBoundCallback("ClickOnArea", &cMinigameCoatOfArms::CmdClickOnArea);
    RegisterBoundCallback("OnDrop", &cMinigameCoatOfArms::CmdOnDrop);
    RegisterBoundCallback("MouseEnter", &cMinigameCoatOfArms::CmdMouseEnter);
    RegisterBoundCallback("MouseLeave", &cMinigameCoatOfArms::CmdMouseLeave);
    RegisterStaticCallback("CompleteMinigame", CmdCompleteMinigame);
    RegisterStaticCallback("ShowHint", CmdShowHint);
}

cGameState* NewMinigameCoatOfArms() {
    return new cMinigameCoatOfArms();
}

float cMinigameCoatOfArms::FadeTime() const {
    cGameController* controller = Controller();
    return controller ? controller->GetDefaultFadeTime() : 0.0f;
}

void cMinigameCoatOfArms::OnControllerGoing(const cGameController* controller) {
    // The couples point into the going controller's location trees.
    if (controller == m_controller) {
        m_couples.clear();
        m_inHand = nullptr;
        m_checkPending = false;
    }
    cMinigameState::OnControllerGoing(controller);
}

// --- The level ---

void cMinigameCoatOfArms::OnEnter() {
    if (m_active) return;
    cMinigameState::OnEnter();
    // The board is laid out once; while m_entered stays set, a later entry keeps the items where
    // they stand.
    if (m_entered) return;
    cGameController* controller = Controller();
    const cXmlDocument* file = controller ? controller->GetGameFile() : nullptr;
    // A saved board takes the place of the level's deal, unless it fails.
    const bool restoring = !m_savedPlacement.empty();
    if (file && file->IsLoaded()) {
        m_couples.clear();
        if (const PG50::TiXmlElement* settings = GetSettingsElement()) {
            int itemsCount = 4;
            XmlGetInt(settings, "items_count", itemsCount);
            // The count only reserves memory, so a wrong one does no harm to the reading: -5
            // reserves nothing and 1000 reserves 256, while the loop below still reads each couple
            // element present.
            m_couples.reserve(size_t(std::clamp(itemsCount, 0, 256)));
            for (const PG50::TiXmlElement* couple = settings->FirstChildElement("couple"); couple;
                 couple = couple->NextSiblingElement("couple")) {
                // While a saved board waits, the couples are recorded without moving the items, so
                // nothing is shown on a dealt place first.
                ReadCouple(couple, !restoring);
            }
        }
    }
    // The couples were read without dealing, so a refused saved board is followed by the level's
    // deal here.
    if (restoring && !RestorePlacement()) {
        for (const stCoatOfArmsCouple& couple : m_couples) BringTo(couple.current, couple.place, 0.0f);
    }
    m_savedPlacement.clear();
    if (DoesAutoCheckApply()) {
        bool solved = false;
        {
            // The marks fire success and message events on the items and places; on entry these
            // run with object sounds off. The inner block ends the silence before a completion.
            cObjectSoundsOff quiet;
            solved = CheckPlaces(true);
        }
        // An already finished board completes here, but not before the minigame has started nor a
        // second time.
        if (solved && m_started && !m_complete) CompleteMinigame(EventKind::None, nullptr);
    }
    m_entered = true;
}

// Works on a local list, indexed like m_couples, and touches the board only after the checks have
// passed. On false the couples still hold the level's deal, which OnEnter then applies.
bool cMinigameCoatOfArms::RestorePlacement() {
    cObject* window = GetPuzzleWindow();
    std::vector<cObject*> items(m_couples.size(), nullptr);
    std::vector<const cObject*> places;
    for (const stCoatOfArmsCouple& couple : m_couples) places.push_back(couple.place);
    const stSavedPlacementMatch match = MatchSavedPlacement(m_name, m_savedPlacement, places);
    std::vector<std::string> notes;
    for (size_t i = 0; i < m_couples.size(); ++i) {
        const std::string* name = match.names[i];
        // No saved item for this place: its entry stays null and the place will be empty.
        if (!name) continue;
        cObject* item = window ? window->FindChild(*name, true) : nullptr;
        if (!item) {
            notes.push_back(fmt::sprintf("%s: the saved item %s is not on the board", m_name, *name));
        } else if (std::find(items.begin(), items.end(), item) != items.end()) {
            // One item stands on one place: the first place naming it wins.
            notes.push_back(
                fmt::sprintf("%s: the saved board names %s twice; the first place keeps it", m_name, *name));
        } else {
            items[i] = item;
        }
    }
    notes.insert(notes.end(), match.notes.begin(), match.notes.end());
    // Checked as a fresh deal stands: every item the level deals hangs on a
    // place, or is off the board (hidden, and held in the inventory: swapped
    // out into it). An item shown on no place would take no click, and a
    // hidden one the inventory lacks would be gone for good; either would be
    // saved so again.
    cGameController* controller = Controller();
    for (const stCoatOfArmsCouple& couple : m_couples) {
        // The couples still hold the level's deal at this point. Say A is dealt on P1 and B on P2,
        // and the save names only A on P2: a visible B refuses the save, while a hidden B held in
        // the inventory is accepted and P1 stays empty.
        cObject* dealt = couple.current;
        if (!dealt || std::find(items.begin(), items.end(), dealt) != items.end()) continue;
        const bool held = controller && controller->GetInventory().FindItemByName(dealt->GetName());
        if (!dealt->IsVisible() && held) continue;
        PG50::pfWriteDbg("%s: the saved board leaves %s on no place%s; it is dealt afresh", m_name.c_str(),
                         dealt->GetName().c_str(), dealt->IsVisible() ? "" : " nor in the inventory");
        return false;
    }
    // The collected notes are printed only for a board that is used; a refusal has printed its own
    // line.
    for (const std::string& note : notes) PG50::pfWriteDbg("%s", note.c_str());
    for (size_t i = 0; i < m_couples.size(); ++i) {
        // A null entry empties the place, and BringTo ignores it.
        m_couples[i].current = items[i];
        BringTo(items[i], m_couples[i].place, 0.0f);
    }
    return true;
}

void cMinigameCoatOfArms::ReadCouple(const PG50::TiXmlElement* element, bool deal) {
    cObject* window = GetPuzzleWindow();
    // A missing attribute, an empty name or an object absent from the puzzle window all give null,
    // so a couple may lack any of its three objects.
    auto find = [window](const char* attribute, const PG50::TiXmlElement* from) -> cObject* {
        std::string name;
        if (!window || !XmlGetString(from, attribute, name) || name.empty()) return nullptr;
        return window->FindChild(name, true);
    };
    stCoatOfArmsCouple couple;
    couple.place = find("place", element);
    couple.right = find("item", element);
    couple.current = find("current", element);
    XmlGetBool(element, couple.background, "background");
    if (deal) BringTo(couple.current, couple.place, 0.0f);
    m_couples.push_back(couple);
}

// Asked on entry, after a drop and after a let-go. CmdClickOnArea does not ask it, so a click
// checks the springs board as well.
bool cMinigameCoatOfArms::DoesAutoCheckApply() const {
    return CurrentCoat() == this && m_name != kSpringsName;
}

// --- The board ---

stCoatOfArmsCouple* cMinigameCoatOfArms::FindCoupleOfPlace(const cObject* place) {
    // A couple whose place was not found holds null there, and a null argument would match it.
    if (!place) return nullptr;
    for (stCoatOfArmsCouple& couple : m_couples) {
        if (couple.place == place) return &couple;
    }
    return nullptr;
}

stCoatOfArmsCouple* cMinigameCoatOfArms::FindCoupleHolding(const cObject* item) {
    // An empty place holds null as its item, so without this test a null item would find the first
    // empty place.
    if (!item) return nullptr;
    for (stCoatOfArmsCouple& couple : m_couples) {
        if (couple.current == item) return &couple;
    }
    return nullptr;
}

// The first empty place in the level's order. The pointer leads into m_couples and goes stale when
// that list is rebuilt or cleared.
stCoatOfArmsCouple* cMinigameCoatOfArms::FindFreeCouple() {
    auto free = std::find_if(m_couples.begin(), m_couples.end(),
                             [](const stCoatOfArmsCouple& couple) { return !couple.current; });
    return free != m_couples.end() ? &*free : nullptr;
}

// Moves the item to the place's position in the given time. It does not touch the couples; the
// callers keep those in step.
void cMinigameCoatOfArms::BringTo(cObject* item, const cObject* place, float time) {
    if (!item || !place) return;
    const PG50::TVec2 position = place->GetPosition();
    // A hidden item fades in already standing on its place, so the travel time is dropped rather
    // than showing it fly in from its old position.
    if (!item->IsVisible()) {
        item->SetVisible(true, FadeTime(), false);
        time = 0.0f;
    }
    cTransformation::AnimateProperty(item, kPropertyPosition, time, false, false, false, position.x, position.y);
    // Set at once, the pointer's tests must see the new place too.
    if (time <= 0.0f) item->InvalidateTransform();
}

// The flag is true only for the length of the event, so a script that handles it can tell this
// cause from others of the same event kind. A null object still has the flag set and cleared.
void cMinigameCoatOfArms::Pulse(cObject* object, const char* flag, int32_t eventKind) {
    cGameController* controller = Controller();
    if (!controller) return;
    controller->SetFlag(flag, true);
    if (object) object->FireEvent(eventKind, false);
    controller->SetFlag(flag, false);
}

// Compares the whole board and returns true when no place differs. With marks it also fires an
// event per item; without, it only refreshes the drawing order and the cursors. It does not stop
// at the first wrong place, because those refreshes are needed for the rest.
bool cMinigameCoatOfArms::CheckPlaces(bool marks) {
    bool result = true;
    cGameController* controller = Controller();
    cObject* carried = controller ? controller->GetCursorObject() : nullptr;
    for (stCoatOfArmsCouple& couple : m_couples) {
        // A place with no right item matches only while it is empty. An empty place that wants an
        // item fails, but gets no message since there is no item to tell.
        const bool match = couple.current == couple.right;
        if (!match) {
            result = false;
            if (marks && couple.current) couple.current->FireEvent(EventKind::OnMessage, false);
        } else if (marks && couple.current) {
            couple.current->FireEvent(EventKind::OnSuccess, false);
            if (couple.place) couple.place->FireEvent(EventKind::OnSuccess, false);
        }
        // Background items are pushed below their siblings. The carried one is spared, as its
        // place still lists it and it must stay on top while it follows the pointer.
        if (couple.current && couple.background && couple.current != carried) {
            if (cObject* parent = couple.current->GetParent()) parent->MoveChildToBottom(couple.current);
        }
        if (couple.place) couple.place->SetCursor(couple.current ? "hand" : "gears");
    }
    return result;
}

cObject* cMinigameCoatOfArms::HeldBoardObject() const {
    cGameController* controller = Controller();
    if (!controller) return nullptr;
    // An inventory item in the hand is a graphic of its own, so the board object of the same name
    // stands in for it. Null when the board has none of that name.
    if (cGraphics* item = controller->GetSelectedItem()) {
        cObject* window = GetPuzzleWindow();
        return window ? window->FindChild(item->GetName(), true) : nullptr;
    }
    return controller->GetCursorObject();
}

bool cMinigameCoatOfArms::IsHandEmpty() const {
    cGameController* controller = Controller();
    // Without a controller the hand counts as empty.
    return !controller || (!controller->GetSelectedItem() && !controller->GetCursorObject());
}

// The couple goes on listing the item while it is carried. That is how ReturnHeldItem and
// PutDownCursorObject know its home; the entry is cleared once the item is put elsewhere.
void cMinigameCoatOfArms::Take(cObject* item) {
    cGameController* controller = Controller();
    if (!item || !controller) return;
    if (cObject* parent = item->GetParent()) parent->MoveChildToTop(item);
    PutInHand(item);
    item->FireEvent(EventKind::OnMouseLeave, false);
    Pulse(item->GetParent(), "$take", EventKind::OnMessage);
    item->FireEvent(EventKind::OnMessage, false);
}

// Returns false, with nothing changed, when the hand holds nothing that exists on this board.
// CmdClickOnArea then treats the click as a take.
bool cMinigameCoatOfArms::PutHeldItem(stCoatOfArmsCouple& couple) {
    cGameController* controller = Controller();
    cObject* item = HeldBoardObject();
    if (!item || !controller) return false;
    BringTo(item, couple.place, kHandTime);
    EmptyHand();
    // Cleared before the target's old item is read. When the item goes back on its own place, this
    // empties that couple too, so the swap below does not run and the item is not put into the
    // hand again.
    for (stCoatOfArmsCouple& other : m_couples) {
        if (other.current == item) other.current = nullptr;
    }
    if (cObject* old = couple.current) {
        if (cGraphics* inventoryItem = controller->GetSelectedItem()) {
            controller->UseUpInventoryItem(inventoryItem->GetName());
        }
        if (cObject* parent = old->GetParent()) parent->MoveChildToTop(old);
        // No couple lists the old item after the swap. If A came from P1 and takes B's place on
        // P2, P1 is now free and B can be put there later. If the new item came from the inventory
        // onto a full board, no place is free and B ends in the inventory.
        PutInHand(old);
        old->FireEvent(EventKind::OnMouseLeave, false);
        old->FireEvent(EventKind::OnMessage, false);
        // The click that made the swap must not drop the new load again.
        controller->SetKeepItemOnCursor(true);
    }
    couple.current = item;
    if (item == couple.right) {
        item->FireEvent(EventKind::OnSuccess, false);
        if (couple.place) couple.place->FireEvent(EventKind::OnSuccess, false);
    } else {
        item->FireEvent(EventKind::OnFail, false);
    }
    Pulse(item->GetParent(), "$swap", EventKind::OnMessage);
    return true;
}

void cMinigameCoatOfArms::PutInHand(cObject* item) {
    cGameController* controller = Controller();
    if (!controller) return;
    // A right click puts it down as a click off the board does: the right
    // button puts back whatever the pointer carries.
    controller->SetCursorObject(item, kHandTime, true, nullptr, false, true, nullptr);
    // Remembered only if the controller really took it. PutDownCursorObject answers for this
    // object alone.
    m_inHand = controller->GetCursorObject() == item ? item : nullptr;
}

void cMinigameCoatOfArms::EmptyHand() {
    // Cleared first: the puzzle lets go of it, not the controller.
    m_inHand = nullptr;
    if (cGameController* controller = Controller()) {
        controller->SetCursorObject(nullptr, 0.0f, false, nullptr, false, false, nullptr);
    }
}

void cMinigameCoatOfArms::PutInFreePlace(stCoatOfArmsCouple& free, cObject* item) {
    // The place it came from lets go of it: one item stands on one place.
    for (stCoatOfArmsCouple& other : m_couples) {
        if (other.current == item) other.current = nullptr;
    }
    BringTo(item, free.place, kHandTime);
    free.current = item;
    // The place gets its drop event before the item is judged right or wrong, so scripts see the
    // landing first.
    if (free.place) {
        free.place->SetCursor("hand");
        free.place->FireEvent(EventKind::OnDrop, false);
    }
    if (item == free.right) {
        item->FireEvent(EventKind::OnSuccess, false);
        if (free.place) free.place->FireEvent(EventKind::OnSuccess, false);
    } else {
        item->FireEvent(EventKind::OnFail, false);
    }
}

bool cMinigameCoatOfArms::PutIntoInventory(cObject* item) {
    cGameController* controller = Controller();
    // Swapped out for an inventory item on a full board: no place lists it,
    // so it goes to the inventory rather than out of the game.
    if (!controller || !controller->GetInventory().AddItem(item->GetName(), 1, false)) {
        PG50::pfWriteDbg("%s: %s is on no place and no inventory item", m_name.c_str(), item->GetName().c_str());
        return false;
    }
    // Hidden only after the inventory took it. An item off the board is therefore both hidden and
    // held, which is the state RestorePlacement accepts.
    item->SetVisible(false, 0.0f, false);
    return true;
}

// Does nothing when no place is free; the item then stays in the hand.
void cMinigameCoatOfArms::PutHeldItemInFreePlace() {
    if (!Controller() || IsHandEmpty()) return;
    stCoatOfArmsCouple* free = FindFreeCouple();
    if (!free) return;
    cObject* item = HeldBoardObject();
    if (!item) return;
    PutInFreePlace(*free, item);
    // Emptied last, because HeldBoardObject reads the hand to find the item.
    EmptyHand();
}

void cMinigameCoatOfArms::ReturnHeldItem() {
    cGameController* controller = Controller();
    cObject* carried = controller ? controller->GetCursorObject() : nullptr;
    // With nothing carried the lookup gets null and finds no home, so the call does nothing.
    stCoatOfArmsCouple* home = FindCoupleHolding(carried);
    if (!home) return;
    BringTo(carried, home->place, kHandTime);
    EmptyHand();
}

// Tries a free place, then the place that still lists the item, then the inventory. Each step
// finds an empty hand once an earlier one has succeeded.
void cMinigameCoatOfArms::PutDownHeldItem() {
    PutHeldItemInFreePlace();
    ReturnHeldItem();
    cGameController* controller = Controller();
    cObject* carried = controller ? controller->GetCursorObject() : nullptr;
    // A carried item that a place still lists is not put into the inventory, or it would be
    // counted in both.
    if (!carried || FindCoupleHolding(carried)) return;
    // It stays in the hand when the inventory takes no such item.
    if (PutIntoInventory(carried)) EmptyHand();
}

bool cMinigameCoatOfArms::PutDownCursorObject(cObject* object) {
    // Handles only what this puzzle put into the hand. EmptyHand clears m_inHand before it empties
    // the pointer, so the puzzle's own put-downs are turned away here and not placed twice.
    if (!object || object != m_inHand || !m_active) return false;
    m_inHand = nullptr;
    // The home place comes first. A free place is for an item that no couple lists, such as one
    // left over from a swap.
    if (stCoatOfArmsCouple* home = FindCoupleHolding(object)) {
        BringTo(object, home->place, kHandTime);
    } else if (stCoatOfArmsCouple* free = FindFreeCouple()) {
        PutInFreePlace(*free, object);
    } else if (!PutIntoInventory(object)) {
        // Back to where it was taken, as any let-go object.
        return false;
    }
    // The let-go may have finished the board; the check waits for the next
    // frame, out of the controller's let-go (a move, a save).
    m_checkPending = true;
    return true;
}

void cMinigameCoatOfArms::Update(float dt) {
    cMinigameState::Update(dt);
    // The request stays set through a pause and is answered on the first running frame.
    if (!m_checkPending || !m_active || m_pauseCount > 0) return;
    cGameController* controller = Controller();
    // While the controller is still moving towards a target, the check waits as well and the
    // request is kept.
    if (!controller || controller->GetMoveTarget()) return;
    m_checkPending = false;
    if (DoesAutoCheckApply() && CheckPlaces(false)) CompleteMinigame(EventKind::None, nullptr);
}

// --- The commands ---

bool cMinigameCoatOfArms::CmdClickOnArea(int, cObject* target) {
    if (stCoatOfArmsCouple* couple = FindCoupleOfPlace(target)) {
        // Read before PutHeldItem, which changes what is in the hand.
        const bool handEmpty = IsHandEmpty();
        if (handEmpty && !couple->current) {
            target->FireEvent(EventKind::OnFail, false);
            return true;
        }
        // An empty hand takes the item. A full hand puts its load down, and takes the item only
        // when that load has no object on this board.
        if (handEmpty || !PutHeldItem(*couple)) {
            if (couple->current) Take(couple->current);
        }
    } else if (!IsHandEmpty()) {
        // A click off the places sends the item home first. That leaves the hand empty, so the
        // second call acts only on a load that no place lists.
        ReturnHeldItem();
        PutHeldItemInFreePlace();
    }
    if (CheckPlaces(false)) CompleteMinigame(EventKind::None, nullptr);
    return true;
}

bool cMinigameCoatOfArms::CmdOnDrop(int, cObject* target) {
    // A hidden item, or one still gliding to a place, is left alone, so a drop cannot start a
    // second move over the first.
    if (!target || !target->IsVisible() || IsMoving(target)) return true;
    // An item that already has a place snaps back to it; a loose one takes the first empty place.
    // On a full board a loose item stays where it was dropped, and the loop below finds no couple
    // for it.
    if (stCoatOfArmsCouple* home = FindCoupleHolding(target)) {
        BringTo(target, home->place, kHandTime);
    } else {
        auto free = std::find_if(m_couples.begin(), m_couples.end(),
                                 [](const stCoatOfArmsCouple& couple) { return !couple.current; });
        if (free != m_couples.end()) {
            free->current = target;
            BringTo(target, free->place, kHandTime);
        }
    }
    for (stCoatOfArmsCouple& couple : m_couples) {
        if (!couple.current || couple.current != target) continue;
        if (couple.current == couple.right) {
            target->FireEvent(EventKind::OnSuccess, false);
            if (couple.place) {
                couple.place->FireEvent(EventKind::OnSuccess, false);
                couple.place->SetCursor("hand");
            }
            if (couple.background) {
                if (cObject* parent = target->GetParent()) parent->MoveChildToBottom(target);
            }
        }
        if (cGameController* controller = Controller()) {
            // A flag with the item's name is raised while the place gets its drop event, so the
            // place's script can tell which item landed.
            controller->SetFlag(target->GetName(), true);
            if (couple.place) couple.place->FireEvent(EventKind::OnDrop, false);
            controller->SetFlag(target->GetName(), false);
        }
    }
    if (DoesAutoCheckApply() && CheckPlaces(false)) CompleteMinigame(EventKind::None, nullptr);
    return true;
}

bool cMinigameCoatOfArms::CmdMouseEnter(int, cObject* target) {
    cGameController* controller = Controller();
    cObject* carried = controller ? controller->GetCursorObject() : nullptr;
    for (stCoatOfArmsCouple& couple : m_couples) {
        // A carried item is still listed by its place, but it is with the pointer and must not
        // react as if it were under it.
        if (couple.place == target && couple.current && couple.current != carried) {
            couple.current->FireEvent(EventKind::OnMouseEnter, false);
        }
    }
    return true;
}

bool cMinigameCoatOfArms::CmdMouseLeave(int, cObject* target) {
    for (stCoatOfArmsCouple& couple : m_couples) {
        if (couple.place == target && couple.current) couple.current->FireEvent(EventKind::OnMouseLeave, false);
    }
    return true;
}

void cMinigameCoatOfArms::ShowSkipSolution() {
    // A carried item goes back where it came from before the board is set.
    if (cGameController* controller = Controller(); controller && controller->GetCursorObject()) EmptyHand();
    // Engaged at the end of the first round, so the silence covers the later couples and lasts
    // until the function returns.
    std::optional<cObjectSoundsOff> quiet;
    for (stCoatOfArmsCouple& couple : m_couples) {
        cObject* item = couple.right;
        if (item) {
            // Shown here first, so BringTo finds the item visible and lets it travel for kSkipTime
            // instead of setting it down at once.
            if (!item->IsVisible()) item->SetVisible(true, 0.0f, false);
            couple.current = item;
            BringTo(item, couple.place, kSkipTime);
            item->FireEvent(EventKind::OnSuccess, false);
        }
        // Also empties a place that wants no item, so the couples match the solution throughout.
        couple.current = item;
        if (couple.place) couple.place->FireEvent(EventKind::OnSuccess, false);
        if (item && couple.background) {
            if (cObject* parent = item->GetParent()) parent->MoveChildToBottom(item);
        }
        // Only the first place is heard.
        if (!quiet) quiet.emplace();
    }
}

bool cMinigameCoatOfArms::CmdCompleteMinigame(int eventKind, cObject* target) {
    cMinigameCoatOfArms* coat = CurrentCoat();
    // With no target the board is left as it stands and the base command alone completes the game.
    if (coat && target) coat->ShowSkipSolution();
    return cMinigameState::CmdCompleteMinigame(eventKind, target);
}

bool cMinigameCoatOfArms::CmdShowHint(int eventKind, cObject* target) {
    cMinigameCoatOfArms* coat = CurrentCoat();
    cGameController* controller = coat ? coat->Controller() : nullptr;
    if (coat && controller && controller->GetHint().IsReady() && coat->m_started && !coat->m_complete) {
        for (const stCoatOfArmsCouple& couple : coat->m_couples) {
            if (!couple.place || !couple.place->IsVisible() || !couple.place->IsEnabled()) continue;
            // Empty places are passed over: the hint needs a wrongly placed item to start from.
            if (!couple.current || couple.current == couple.right) continue;
            // Finds the place where the item belongs. If A stands on P2 and is the right item of
            // P1, the hint goes from A to P1. An item that no couple wants gives a null target.
            const auto owner = std::find_if(coat->m_couples.begin(), coat->m_couples.end(),
                                            [&](const stCoatOfArmsCouple& c) { return c.right == couple.current; });
            controller->StartHint(couple.current, owner != coat->m_couples.end() ? owner->place : nullptr);
            return true;
        }
    }
    // Reached when the hint is not ready, the puzzle is not running or no item stands wrong; the
    // general hint command takes over.
    cPlayState::CmdShowHint(eventKind, target);
    return true;
}

// --- Leaving, saving, resetting ---

void cMinigameCoatOfArms::OnLeave() {
    // A second leave must not run the put-down again on whatever the pointer carries by then.
    if (!m_active) return;
    cMinigameState::OnLeave();
    PutDownHeldItem();
    // What is left on the pointer is no longer the puzzle's to put down; the
    // next entry checks the board.
    m_inHand = nullptr;
    m_checkPending = false;
}

void cMinigameCoatOfArms::Save(cSaveArchive& archive) {
    cGameController* controller = Controller();
    // An inventory item on the pointer is the inventory's to keep.
    if (m_active && controller && !controller->GetSelectedItem()) PutDownHeldItem();
    cMinigameState::Save(archive);
    // The count covers the empty places too, since the keys use the couple's index. With three
    // places and the middle one empty, it is 3 and only item_00 and item_02 are written.
    archive.PutInt("PLACES_CNT", int32_t(m_couples.size()));
    for (size_t i = 0; i < m_couples.size(); ++i) {
        const stCoatOfArmsCouple& couple = m_couples[i];
        if (!couple.current || !couple.place) continue;
        archive.PutString(CoupleKey(i, "place"), couple.place->GetName());
        archive.PutString(CoupleKey(i, "item"), couple.current->GetName());
    }
}

void cMinigameCoatOfArms::Load(cSaveArchive& archive) {
    // Only names are kept here; OnEnter looks the objects up later and rejects a board that does
    // not fit.
    cMinigameState::Load(archive);
    int32_t count = 0;
    archive.GetInt("PLACES_CNT", count);
    // A negative count reads nothing, and one above the archive's member count can only be damage,
    // so the loop stays bounded.
    count = std::clamp(count, 0, archive.GetMemberCount());
    m_savedPlacement.clear();
    for (int32_t i = 0; i < count; ++i) {
        std::string place;
        std::string item;
        // Gaps are expected: Save leaves out empty places, so a missing pair is skipped without a
        // debug line.
        if (!archive.GetString(CoupleKey(size_t(i), "place"), place) ||
            !archive.GetString(CoupleKey(size_t(i), "item"), item)) {
            continue;
        }
        m_savedPlacement.emplace_back(std::move(place), std::move(item));
    }
}

void cMinigameCoatOfArms::Reset() {
    m_savedPlacement.clear();
    // The couples only point at the level's objects, so clearing them deletes none of those.
    m_couples.clear();
    m_inHand = nullptr;
    m_checkPending = false;
    cMinigameState::Reset();
}
