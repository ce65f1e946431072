/*
 * Plays a puzzle in which items move along links between places until each place holds an item it
 * needs. DealBoard pairs the children of "grid" and "items" by index, reads links and places from
 * the settings, then shuffles the board or, if it was finished, deals it solved. A click on an
 * item selects it and enables the free places it can reach; a click on such a place moves it. The
 * win is checked in ItemOnPlace, not by the move itself. Neighbour links and m_selected point into
 * m_places, so these are all dropped together.
 */
#include "minigames/minigame_stones.h"

#include <algorithm>
#include <fmt/printf.h>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "minigames/object_sounds_off.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/random.h"
#include "scene/controller_library.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transform_controller.h"
#include "script/event.h"

namespace {

constexpr int kShuffleCycles = 5;

std::string ItemKey(size_t index, const char* field) {
    // Index 3 and "name" give "item_03.name". Two digits are a minimum, so index 100 gives
    // "item_100.name". Save and Load must build the same keys.
    return fmt::sprintf("item_%02d.%s", int(index), field);
}

bool IsMoving(const cObject* object) {
    // An attached controller that has stopped does not count as moving, so an item can be picked
    // again once its path is over.
    return object && object->GetController() && object->IsControllerRunning();
}

void MoveTo(cObject* item, const cObject* place, float time) {
    if (!item || !place) return;
    const PG50::TVec2 position = place->GetPosition();
    // A time of zero or less places the item at once; a longer one lets it glide from where it
    // stands.
    cTransformation::AnimateProperty(item, kPropertyPosition, time, false, false, false, position.x, position.y);
    // Set at once, the pointer's tests must see the new place too.
    if (time <= 0.0f) item->InvalidateTransform();
}

// Whether the mask is a format with exactly one integer conversion and
// nothing that would read another argument or write through one.
bool IsOneIntegerFormat(const std::string& mask) {
    // "path_%02d" and "50%%_%d" pass. "%s", "%d_%d" and a lone "%" at the end fail. A "*" width
    // fails too, since it would read an argument that is not given.
    int conversions = 0;
    for (size_t i = 0; i < mask.size(); ++i) {
        if (mask[i] != '%') continue;
        ++i;
        if (i < mask.size() && mask[i] == '%') continue;
        while (i < mask.size() && std::string_view("-+ #0").find(mask[i]) != std::string_view::npos) ++i;
        while (i < mask.size() && (std::isdigit(static_cast<unsigned char>(mask[i])) || mask[i] == '.')) ++i;
        while (i < mask.size() && (mask[i] == 'h' || mask[i] == 'l')) ++i;
        if (i >= mask.size() || std::string_view("diouxX").find(mask[i]) == std::string_view::npos) return false;
        ++conversions;
    }
    return conversions == 1;
}

// The stones puzzle a plain command acts on: the host's selection while the
// host is current, else the table's own.
cMinigameStones* StonesTarget() {
    cGameState* current = GetAppCurrentState();
    // While the custom-minigame host is current, its puzzle may be a separate object from the
    // table's one. Either cast gives null for a state that is no stones puzzle, and the commands
    // then do nothing.
    if (current && current->GetId() == GAME_STATE_CUSTOM_MG) {
        return dynamic_cast<cMinigameStones*>(GetPlayableState(current));
    }
    return dynamic_cast<cMinigameStones*>(g_GameStates[GAME_STATE_MINIGAME_STONES]);
}

}  // namespace

std::string FormatPathMask(const std::string& mask, int placeIndex) {
    // "path_%d" and place 3 give "path_3". A mask that fails the test is used unformatted, so all
    // places then share one file.
    if (IsOneIntegerFormat(mask)) return fmt::sprintf(mask, placeIndex);
    PG50::pfWriteDbg("Stones: the path mask \"%s\" is not a format of one number; used as it stands", mask.c_str());
    return mask;
}

int stStonesPlace::SlotOf(const stStonesPlace* neighbour) const {
    for (int i = 0; i < kSlots; ++i) {
        // Unused slots are null, so the first half keeps a null neighbour from matching one. The
        // index also picks the path and highlight of the same link. Links have a direction:
        // finding B from A says nothing about the way back.
        if (neighbours[i] && neighbours[i] == neighbour) return i;
    }
    return -1;
}

bool stStonesPlace::Needs(const cObject* item) const {
    // Unfilled needed entries are null, so without this an empty place would pass as satisfied.
    if (!item) return false;
    return std::find(std::begin(needed), std::end(needed), item) != std::end(needed);
}

// --- Construction ---

cMinigameStones::cMinigameStones() : cMinigameStateEx("minigame_stones") {
    // The static commands find their puzzle through StonesTarget or the current playable state;
    // the two bound ones run on this object.
    RegisterStaticCallback("ClickOnItem", CmdClickOnItem);
    RegisterStaticCallback("ClickOnSlot", CmdClickOnSlot);
    RegisterStaticCallback("ItemOnPlace", CmdItemOnPlace);
    RegisterStaticCallback("PlaceItemsOnPlaces", CmdPlaceItemsOnPlaces);
    RegisterStaticCallback("ResetMinigame", CmdResetMinigame);
    RegisterBoundCallback("ResetItems", &cMinigameStones::CmdResetItems);
    RegisterBoundCallback("SortItems", &cMinigameStones::CmdSortItems);
}

cMinigameStones::~cMinigameStones() {
    ClearPlaces();
}

cGameState* NewMinigameStones() {
    return new cMinigameStones();
}

float cMinigameStones::FadeTime() const {
    cGameController* controller = Controller();
    return controller ? controller->GetDefaultFadeTime() : 0.0f;
}

void cMinigameStones::ClearPlaces() {
    for (stStonesPlace& place : m_places) {
        for (cTransformController*& path : place.paths) {
            // Each record holds one reference to its path animation. An item still flying along
            // the path has its own, taken in ClickOnSlot.
            if (path) path->Release();
            path = nullptr;
        }
    }
    m_places.clear();
    // m_selected points into the vector just emptied.
    m_selected = nullptr;
}

void cMinigameStones::OnControllerGoing(const cGameController* controller) {
    // The places point into the going controller's location trees.
    if (controller == m_controller) ClearPlaces();
    cMinigameStateEx::OnControllerGoing(controller);
}

// --- The level ---

void cMinigameStones::OnEnter() {
    if (m_active) return;
    cMinigameStateEx::OnEnter();
    // DealBoard sets this as well, but LoadLevel leaves before it when there are no settings.
    // Setting it here keeps later entries from trying to load again.
    m_entered = true;
    m_selected = nullptr;
    // Besides hiding marks, this disables the place objects, so no place takes clicks until an
    // item is selected.
    ClearSelection();
    CmdSortItems(EventKind::None, nullptr);
}

void cMinigameStones::ResetLevel() {
    ClearPlaces();
    // Back to the starting values, because the next deal replaces only what its settings name; an
    // old mask or move time would otherwise carry over.
    m_savedVisibility.clear();
    m_pathMask.clear();
    m_moveTime = 0.5f;
}

void cMinigameStones::LoadLevel(const PG50::TiXmlElement* settings) {
    ClearPlaces();
    cGameController* controller = Controller();
    cObject* root = controller ? controller->GetCurrentLocationRoot() : nullptr;
    cObject* grid = root ? root->FindChild("grid", true) : nullptr;
    cObject* items = root ? root->FindChild("items", true) : nullptr;
    const cXmlDocument* file = controller ? controller->GetGameFile() : nullptr;
    // Without a loaded game file or settings the board stays empty. A missing grid is let through
    // and gives no places.
    if (!file || !file->IsLoaded() || !settings) return;
    DealBoard(grid, items, settings);
}

void cMinigameStones::DealBoard(cObject* grid, cObject* items, const PG50::TiXmlElement* settings) {
    ClearPlaces();
    bool currentAsNeeded = true;
    XmlGetBool(settings, currentAsNeeded, "current_item_as_needed");
    // Every place exists before any link points at one: the records never
    // move afterwards.
    const size_t count = grid ? grid->GetChildren().size() : 0;
    m_places.resize(count);
    for (size_t i = 0; i < count; ++i) {
        stStonesPlace& place = m_places[i];
        place.place = grid->ChildAt(i);
        // Pairing is by index alone: with 9 grid children and 8 items, place 8 starts empty and
        // gives the others room to move.
        cObject* item = items && i < items->GetChildren().size() ? items->ChildAt(i) : nullptr;
        if (!item) continue;
        place.current = item;
        // By default the dealt layout is itself the solution, and the shuffle then moves items
        // away from it.
        if (currentAsNeeded) place.needed[0] = item;
        // The board is rebuilt here, not restored with the location.
        item->SetSavingEnabled(false);
        // In play or finished, dealt items are shown and enabled outright. Before the start, saved
        // visibility can only bring a hidden item back; it hides none.
        if (m_started || m_complete) {
            item->SetVisible(true, 0.0f, false);
            item->SetEnabled(true, false);
        } else {
            auto saved = m_savedVisibility.find(item->GetName());
            if (saved != m_savedVisibility.end() && saved->second && !item->IsVisible()) {
                item->SetVisible(true, 0.0f, false);
            }
        }
    }
    bool randomize = true;
    XmlGetBool(settings, randomize, "randomize_start_positions");
    XmlGetString(settings, "effects_path_mask", m_pathMask);
    XmlGetFloat(settings, "move_time", m_moveTime);
    // Links and places are read once all items are dealt, since ReadPlace finds items by name
    // among the current holders.
    for (const PG50::TiXmlElement* link = settings->FirstChildElement("link"); link;
         link = link->NextSiblingElement("link")) {
        ReadLink(link);
    }
    for (const PG50::TiXmlElement* place = settings->FirstChildElement("place"); place;
         place = place->NextSiblingElement("place")) {
        ReadPlace(place);
    }
    for (const stStonesPlace& place : m_places) PutItemOnPlace(place);

    if (m_complete) {
        // A finished board (skipped, or continued in a new process) is dealt
        // finished, not shuffled into a board it no longer is.
        DealSolved();
    } else if (randomize) {
        // A link from place 0 to place 1 with none from 1 to 0 counts as one-way: the shuffle may
        // move an item along it, and the player cannot move it back.
        const bool oneWay = std::any_of(m_places.begin(), m_places.end(), [](const stStonesPlace& place) {
            return std::any_of(std::begin(place.neighbours), std::end(place.neighbours),
                               [&](const stStonesPlace* n) { return n && n->SlotOf(&place) < 0; });
        });
        if (oneWay) PG50::pfWriteDbg("%s: a one-way link is shuffled; the start may not be solvable", m_name.c_str());
        Shuffle();
        ReportDealtItems();
    }
    m_entered = true;
    // The saved visibility serves one deal only. Load has to run before the entry that deals the
    // board, or it comes too late.
    m_savedVisibility.clear();
}

void cMinigameStones::ReportDealtItems() {
    const bool wasStarted = m_started;
    // m_started reads true while the events go out and is put back afterwards, so dealing a board
    // that was not started does not leave it started.
    m_started = true;
    {
        // The inner block ends this object's life once the last report is out.
        cObjectSoundsOff quiet;
        // Each item stands on one place only, so its report concerns that
        // place alone.
        for (stStonesPlace& place : m_places) {
            // Recorded after the shuffle or the solved deal: this is the layout CmdResetItems
            // returns to.
            place.starting = place.current;
            if (!place.Needs(place.current)) continue;
            place.current->FireEvent(EventKind::OnComplete, false);
            if (place.place) place.place->FireEvent(EventKind::OnComplete, false);
        }
    }
    m_started = wasStarted;
}

void cMinigameStones::DealSolved() {
    // Items change places in pairs, so every dealt item stays on the board.
    for (size_t i = 0; i < m_places.size(); ++i) {
        stStonesPlace& place = m_places[i];
        // Places that need nothing, or already hold a needed item, are left alone here, though the
        // first kind may still give up its item to another place.
        if (!place.needed[0] || place.Needs(place.current)) continue;
        for (size_t j = 0; j < m_places.size(); ++j) {
            stStonesPlace& other = m_places[j];
            if (j == i || !place.Needs(other.current)) continue;
            // A place already settled keeps its item.
            if (j < i && other.Needs(other.current)) continue;
            // Places needing A, B, C and holding B, C, A: place 0 swaps with place 2 to give A, C,
            // B, then place 1 swaps with place 2 to give A, B, C.
            std::swap(place.current, other.current);
            break;
        }
    }
    for (const stStonesPlace& place : m_places) PutItemOnPlace(place);
    ReportDealtItems();
}

void cMinigameStones::PutItemOnPlace(const stStonesPlace& place) {
    MoveTo(place.current, place.place, 0.0f);
}

void cMinigameStones::ReadLink(const PG50::TiXmlElement* element) {
    const int count = int(m_places.size());
    // The -1 values show in the log for a missing number. If the first index is bad, the second is
    // not read and also shows as -1.
    int from = -1;
    int to = -1;
    if (!XmlGetInt(element, "place_index", from) || from < 0 || from >= count || !XmlGetInt(element, "neighbor_index", to) ||
        to < 0 || to >= count) {
        PG50::pfWriteDbg("%s: a link names no place of the %d (%d to %d); ignored", m_name.c_str(), count, from, to);
        return;
    }
    stStonesPlace& place = m_places[size_t(from)];
    // A link fills the first free slot of its starting place only; the way back needs a link
    // element of its own.
    const auto freeSlot = std::find(std::begin(place.neighbours), std::end(place.neighbours), nullptr);
    if (freeSlot == std::end(place.neighbours)) {
        PG50::pfWriteDbg("%s: place %d has eight links already; one more is ignored", m_name.c_str(), from);
        return;
    }
    const size_t slot = size_t(freeSlot - std::begin(place.neighbours));
    stStonesPlace& neighbour = m_places[size_t(to)];
    place.neighbours[slot] = &neighbour;
    cGameController* controller = Controller();
    if (!m_pathMask.empty() && controller) {
        // The file is chosen by the starting place and the animation in it by the neighbour: mask
        // "path_%d" with a link from 2 to 5 takes animation "5" from file "path_2", completed to
        // an asset path. If the file or animation is absent the slot stays null and the item
        // glides straight.
        const std::string path = controller->CompleteAssetPath(FormatPathMask(m_pathMask, from));
        if (PG50::TFile::Exists(path.c_str())) {
            if (cTransformController* animation = ::GetController(path, std::to_string(to))) {
                // The path's ends are set to the two places' positions, so it fits wherever the
                // location puts them.
                if (place.place) animation->SetStartPosition(place.place->GetPosition().x, place.place->GetPosition().y);
                if (neighbour.place) {
                    animation->SetEndPosition(neighbour.place->GetPosition().x, neighbour.place->GetPosition().y);
                }
                place.paths[slot] = animation;
            }
        }
    }
    std::string highlight;
    XmlGetString(element, "path_highlight", highlight);
    cObject* root = controller ? controller->GetCurrentLocationRoot() : nullptr;
    if (!highlight.empty() && root) place.highlights[slot] = root->FindChild(highlight, true);
}

void cMinigameStones::ReadPlace(const PG50::TiXmlElement* element) {
    const int count = int(m_places.size());
    int index = -1;
    if (!XmlGetInt(element, "place_index", index) || index < 0 || index >= count) {
        PG50::pfWriteDbg("%s: a place element names no place of the %d (%d); ignored", m_name.c_str(), count, index);
        return;
    }
    stStonesPlace& place = m_places[size_t(index)];
    auto freeSlot = std::find(std::begin(place.needed), std::end(place.needed), nullptr);
    // A place whose needed list is full ignores the whole element, starting object and z index
    // included.
    if (freeSlot == std::end(place.needed)) return;
    // Finds the place now holding the named item, leaving out the given place and records sharing
    // its place object. Null means no place holds it.
    auto holderOf = [this](const std::string& name, const stStonesPlace* except) -> stStonesPlace* {
        for (stStonesPlace& other : m_places) {
            if (&other == except || !other.current || other.current->GetName() != name) continue;
            if (except && other.place == except->place) continue;
            return &other;
        }
        return nullptr;
    };
    std::string name;
    if (XmlGetString(element, "needed_object", name) && !name.empty()) {
        // The item is stored, not the place it stands on, so later swaps do not change what is
        // needed. With current_item_as_needed on, entry 0 is already filled and this item becomes
        // an alternative.
        if (stStonesPlace* holder = holderOf(name, nullptr)) *freeSlot = holder->current;
    }
    name.clear();
    if (XmlGetString(element, "starting_object", name) && !name.empty()) {
        if (stStonesPlace* holder = holderOf(name, &place)) {
            // A swap keeps each item on the board exactly once. If place 2 holds C and asks for A
            // from place 0, place 0 ends with C and place 2 with A. An empty asking place leaves
            // the holder empty.
            std::swap(holder->current, place.current);
            holder->starting = holder->current;
            place.starting = place.current;
        }
    }
    XmlGetInt(element, "z_index", place.zIndex);
}

// Walks items along the links into free places, as a player would, so on two-way links the moves
// can be undone and the start stays solvable.
void cMinigameStones::Shuffle() {
    std::vector<stStonesPlace*> work;
    std::vector<stStonesPlace*> candidates;
    for (int cycle = 0; cycle < kShuffleCycles; ++cycle) {
        // The list is not emptied between cycles: places stuck in one cycle stay at its front and
        // are tried first in the next, besides being added again.
        for (stStonesPlace& place : m_places) work.push_back(&place);
        for (;;) {
            const size_t before = work.size();
            // A place that moved leaves the list; the others keep their order.
            size_t kept = 0;
            for (size_t i = 0; i < work.size(); ++i) {
                stStonesPlace* from = work[i];
                candidates.clear();
                for (stStonesPlace* neighbour : from->neighbours) {
                    // Only empty neighbours qualify, and none that needs the item, so no shuffle
                    // move puts an item where it belongs.
                    if (neighbour && !neighbour->current && !neighbour->Needs(from->current)) {
                        candidates.push_back(neighbour);
                    }
                }
                if (candidates.empty()) {
                    work[kept++] = from;
                    continue;
                }
                // A random number is drawn only when there is a choice; the clamp below keeps the
                // index inside the list.
                const int32_t pick =
                    candidates.size() >= 2 ? PG50::TRandom::RandRange(0, int32_t(candidates.size()) - 1) : 0;
                stStonesPlace* to = candidates[size_t(std::clamp<int32_t>(pick, 0, int32_t(candidates.size()) - 1))];
                // The target is empty, so the swap moves one item and leaves its old place free
                // for later entries in the same pass.
                std::swap(from->current, to->current);
                PutItemOnPlace(*from);
                PutItemOnPlace(*to);
            }
            work.resize(kept);
            // A cycle ends when all places have moved or a whole pass moved none. Otherwise the
            // list shrinks with each pass, so the loop must end.
            if (work.empty() || work.size() >= before) break;
        }
    }
}

// --- Selection ---

stStonesPlace* cMinigameStones::FindPlaceOf(const cObject* placeObject) {
    for (stStonesPlace& place : m_places) {
        if (place.place == placeObject) return &place;
    }
    return nullptr;
}

// Clears the marks but not m_selected: SelectItem calls it first and then marks from the
// selection. Callers that drop the selection null the pointer themselves.
void cMinigameStones::ClearSelection() {
    const float fade = FadeTime();
    for (stStonesPlace& place : m_places) {
        if (place.current) {
            cGraphics* selection = place.current->FindGraphics("selection");
            if (selection && selection->IsVisible()) selection->SetVisible(false, fade);
        }
        if (place.place) {
            // All graphics of a place object count as marks here, so one carrying permanent art
            // would lose it.
            for (cGraphics* graphic : place.place->GetGraphics()) {
                if (graphic && graphic->IsVisible()) graphic->SetVisible(false, fade);
            }
        }
        for (cObject* highlight : place.highlights) {
            if (highlight && highlight->IsVisible()) highlight->SetVisible(false, fade, false);
        }
        if (place.place && place.place->IsEnabled()) place.place->SetEnabled(false, false);
    }
}

void cMinigameStones::SetPlaceActive(stStonesPlace* place, bool active, float fade) {
    if (!place || !place->place) return;
    cObject* object = place->place;
    // Only an enabled place can be chosen as a target. Graphic 0 marks a reachable place and
    // graphic 1 an unreachable one; either may be absent.
    if (object->IsEnabled() != active) object->SetEnabled(active, false);
    if (cGraphics* reachable = object->GetGraphicsAt(0)) reachable->SetVisible(active, fade);
    if (cGraphics* unreachable = object->GetGraphicsAt(1)) unreachable->SetVisible(!active, fade);
}

void cMinigameStones::SelectItem() {
    ClearSelection();
    if (!m_selected) return;
    const float fade = FadeTime();
    cObject* item = m_selected->current;
    if (item) {
        if (cGraphics* selection = item->FindGraphics("selection")) selection->SetVisible(true, fade);
    }
    bool anyReachable = false;
    for (stStonesPlace& place : m_places) {
        // Occupied places get no mark, so only free ones show as reachable or not.
        if (place.current || &place == m_selected) continue;
        const int slot = m_selected->SlotOf(&place);
        const bool reachable = slot >= 0;
        if (reachable) {
            if (cObject* highlight = m_selected->highlights[slot]) highlight->SetVisible(true, fade, false);
            anyReachable = true;
        }
        SetPlaceActive(&place, reachable, fade);
    }
    if (cGameController* controller = Controller()) {
        // Handlers on the item learn from the flag whether at least one free neighbour exists.
        controller->SendMessageWithFlag(item, anyReachable ? "$can_move" : "$no_moves", false);
    }
}

// --- Moves ---

void cMinigameStones::ClickOnItem(cObject* item) {
    if (!item || !m_started || IsMoving(item)) return;
    // An item that stands on no place leaves the selection null, and SelectItem then only clears
    // the old marks.
    m_selected = nullptr;
    for (stStonesPlace& place : m_places) {
        if (place.current == item) m_selected = &place;
    }
    SelectItem();
}

void cMinigameStones::ClickOnSlot(cObject* placeObject) {
    if (!placeObject || !m_started || IsMoving(placeObject) || !m_selected) return;
    stStonesPlace* to = FindPlaceOf(placeObject);
    if (!to) return;
    stStonesPlace* from = m_selected;
    const int slot = from->SlotOf(to);
    // Only a free neighbour takes the item: anything else would lose one.
    if (slot < 0 || to->current || !from->current) {
        PG50::pfWriteDbg("%s: %s is no free neighbour of the selected item", m_name.c_str(),
                         placeObject->GetName().c_str());
        return;
    }
    cObject* item = from->current;
    if (cTransformController* path = from->paths[slot]) {
        // The same animation is used again for each move along this link, so it is rewound and
        // aimed at the new item before it is attached.
        path->SetTime(0.0f);
        path->SetTarget(item);
        // The item holds one reference and the place record keeps its own.
        path->AddRef();
        item->AttachController(path, false);
        const float length = path->GetLength();
        // The speed makes the path last m_moveTime whatever its own length: a length of 2 with a
        // move time of 0.5 gives speed 4. A zero on either side leaves the speed alone.
        if (m_moveTime > 0.0f && length > 0.0f && m_moveTime != length) path->SetSpeed(length / m_moveTime);
    } else {
        MoveTo(item, to->place, m_moveTime);
    }
    // Both events go out before the record changes, so a handler running inside them still finds
    // the item on its old place.
    item->FireEvent(EventKind::OnUseItem, false);
    if (from->place) from->place->FireEvent(EventKind::OnUseItem, false);
    to->current = item;
    from->current = nullptr;
    m_selected = nullptr;
    ClearSelection();
}

void cMinigameStones::ItemOnPlace(int eventKind, cObject* item) {
    if (!item) return;
    for (stStonesPlace& place : m_places) {
        if (place.current != item || !place.Needs(item)) continue;
        item->FireEvent(EventKind::OnComplete, false);
        if (place.place) place.place->FireEvent(EventKind::OnComplete, false);
        // Announces an item standing where it is needed; elsewhere nothing happens. A call with
        // kind None raises the events but cannot finish the puzzle.
        if (m_started && eventKind != EventKind::None) CheckSolved();
    }
}

void cMinigameStones::CheckSolved() {
    for (const stStonesPlace& place : m_places) {
        // A place with no first needed item accepts anything, even nothing. A place with
        // alternatives is satisfied by any one of them.
        if (place.needed[0] && !place.Needs(place.current)) return;
    }
    if (cObject* window = GetPuzzleWindow()) window->FireEvent(EventKind::OnSliderMoves, false);
    // The null target marks this as a real solution, not a skip. m_started is cleared inside, so
    // later clicks are ignored.
    CompleteMinigame(EventKind::OnComplete, nullptr);
}

void cMinigameStones::PlaceItemsOnPlaces() {
    // A pick made on the old layout would name another item, and a finished
    // board shows none.
    m_selected = nullptr;
    ClearSelection();
    for (stStonesPlace& place : m_places) {
        // Lays out the solution from the first needed item alone, ignoring alternatives. Places
        // that need nothing are recorded as empty, and no completion check follows.
        if (place.needed[0]) {
            MoveTo(place.needed[0], place.place, m_moveTime);
            place.current = place.needed[0];
        } else {
            place.current = nullptr;
        }
    }
}

bool cMinigameStones::CmdResetItems(int, cObject*) {
    if (!m_started || m_complete) return true;
    cObjectSoundsOff quiet;
    // The whole record is put back before the first event, so a handler that reads the board meets
    // the starting layout and not half of it.
    for (stStonesPlace& place : m_places) place.current = place.starting;
    for (stStonesPlace& place : m_places) {
        cObject* item = place.current;
        if (!item) continue;
        // Detaches a path that may still be carrying the item; otherwise it could pull the item
        // away from the place it is set on next.
        item->AttachController(nullptr, false);
        PutItemOnPlace(place);
        // The same event a normal move raises, followed by the end-of-move event, so scripts that
        // wait for either also run after a reset.
        item->FireEvent(EventKind::OnUseItem, false);
        item->FireEvent(EventKind::OnTransformEnd, false);
    }
    return true;
}

bool cMinigameStones::CmdSortItems(int, cObject*) {
    const int count = int(m_places.size());
    // Rising order matters because each item goes on top of the last: with z 0, 1 and 2 the item
    // on the z 2 place ends in front. Indices outside 0 to count - 1 are passed over, and only the
    // first place with a given index counts.
    for (int z = 0; z < count; ++z) {
        auto first = std::find_if(m_places.begin(), m_places.end(),
                                  [z](const stStonesPlace& place) { return place.zIndex == z; });
        if (first == m_places.end() || !first->current) continue;
        if (cObject* parent = first->current->GetParent()) parent->MoveChildToTop(first->current);
    }
    return true;
}

// --- The commands ---

bool cMinigameStones::CmdClickOnItem(int, cObject* target) {
    if (cMinigameStones* stones = StonesTarget()) stones->ClickOnItem(target);
    return true;
}

bool cMinigameStones::CmdClickOnSlot(int, cObject* target) {
    if (cMinigameStones* stones = StonesTarget()) stones->ClickOnSlot(target);
    return true;
}

bool cMinigameStones::CmdItemOnPlace(int eventKind, cObject* target) {
    // Unlike the click commands, this acts only when the stones puzzle is the current playable
    // state, so a report cannot reach a board that is not being played.
    if (auto* stones = dynamic_cast<cMinigameStones*>(GetCurrentPlayableState())) stones->ItemOnPlace(eventKind, target);
    return true;
}

bool cMinigameStones::CmdPlaceItemsOnPlaces(int, cObject* target) {
    cMinigameStones* stones = StonesTarget();
    // The target must be present but is not otherwise used.
    if (stones && target) stones->PlaceItemsOnPlaces();
    return true;
}

bool cMinigameStones::CmdResetMinigame(int eventKind, cObject* target) {
    // The items go back first, so handlers of the OnReset event raised by the base command see the
    // starting layout.
    if (cMinigameStones* stones = StonesTarget()) stones->CmdResetItems(eventKind, target);
    return cMinigameState::CmdResetMinigame(eventKind, target);
}

// --- Saving ---

void cMinigameStones::Save(cSaveArchive& archive) {
    cMinigameState::Save(archive);
    archive.PutInt("items_num", int32_t(m_places.size()));
    for (size_t i = 0; i < m_places.size(); ++i) {
        const cObject* item = m_places[i].current;
        // An empty place leaves a gap in the numbering. Load reads an empty name there and skips
        // it, so the count must be that of places, not items.
        if (!item) continue;
        archive.PutString(ItemKey(i, "name"), item->GetName());
        archive.PutBool(ItemKey(i, "visible"), item->IsVisible());
    }
}

void cMinigameStones::Load(cSaveArchive& archive) {
    cMinigameState::Load(archive);
    int32_t count = 0;
    archive.GetInt("items_num", count);
    // Only as many entries as the record can hold are looked for.
    count = std::clamp(count, 0, archive.GetMemberCount());
    m_savedVisibility.clear();
    for (int32_t i = 0; i < count; ++i) {
        std::string name;
        bool visible = false;
        archive.GetString(ItemKey(size_t(i), "name"), name);
        archive.GetBool(ItemKey(size_t(i), "visible"), visible);
        // Visibility is kept by item name and the place index is dropped, so a board continued
        // from a save is dealt and shuffled afresh, not put back move for move.
        if (!name.empty()) m_savedVisibility[name] = visible;
    }
}
