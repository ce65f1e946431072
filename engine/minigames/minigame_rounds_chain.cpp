/*
 * Runs a drag puzzle on a list of areas, each of which knows the piece lying on it and the colour
 * it shows. OnEnter reads areas before chains, since chains colour areas, and applies a saved
 * board last, when the chains needed to check it exist. In play, CmdMouseDown picks the held end,
 * Update keeps reporting the area under the pointer, CmdMouseEnter decides whether a step is
 * allowed and MoveChain carries it out. MoveChain raises m_busy, which blocks further steps until
 * CmdCheckForComplete lowers it and judges the colours. m_selectedArea follows the held end from
 * step to step, so links are looked up from where it now lies.
 */
#include "minigames/minigame_rounds_chain.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <set>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation.h"
#include "script/event.h"

namespace {

// Must stay the same word as the defaults of `value` and `needed` in the area struct, since the
// solved test compares these strings.
constexpr const char* kEmpty = "empty";

// CellKey(3, "Obj") gives "cell_3.Obj". Save and Load both build their keys here, so a change
// makes existing saves unreadable.
std::string CellKey(size_t index, const char* field) {
    return "cell_" + std::to_string(index) + "." + field;
}

void Fire(cObject* object, int32_t kind) {
    if (object) object->FireEvent(kind, false);
}

}  // namespace

cMinigameRoundsChain::cMinigameRoundsChain() : cMinigameState("minigame_rounds_chain") {
    RegisterBoundCallback("MouseDown", &cMinigameRoundsChain::CmdMouseDown);
    RegisterBoundCallback("MouseEnter", &cMinigameRoundsChain::CmdMouseEnter);
    RegisterBoundCallback("CheckForComplete", &cMinigameRoundsChain::CmdCheckForComplete);
    RegisterBoundCallback("MouseUp", &cMinigameRoundsChain::CmdMouseUp);
    RegisterStaticCallback("ResetMinigame", CmdResetMinigame);
}

cGameState* NewMinigameRoundsChain() {
    return new cMinigameRoundsChain();
}

// atoi reads leading digits: "12_area" gives 12, but "area12" gives 0, which is in no link list
// because ReadAreaNumbers drops numbers below 1.
int32_t cMinigameRoundsChain::AreaNumber(const cObject* object) {
    return object ? int32_t(std::atoi(object->GetName().c_str())) : 0;
}

// --- The level ---

void cMinigameRoundsChain::OnEnter() {
    if (m_active) return;
    cMinigameState::OnEnter();
    // Later entries keep the board as it was left; reading the level again would append its areas
    // and chains a second time.
    if (m_entered) return;
    const cXmlDocument* file = m_controller ? m_controller->GetGameFile() : nullptr;
    const PG50::TiXmlElement* settings = file && file->IsLoaded() ? GetSettingsElement() : nullptr;
    if (settings) {
        cObject* window = GetPuzzleWindow();
        std::string cursor;
        XmlGetString(settings, "color", cursor);
        if (cursor.empty()) cursor = "controller";
        m_cursorObject = window ? window->FindChild(cursor, true) : nullptr;
        XmlGetFloat(settings, "move_time", m_moveTime);
        std::vector<std::string> links;
        // Each pass adds one area and one link text, so links[i] belongs to m_areas[i].
        for (const PG50::TiXmlElement* area = settings->FirstChildElement("area"); area;
             area = area->NextSiblingElement("area")) {
            ReadArea(area, window);
            XmlGetString(area, "linked", links.emplace_back());
        }
        // Links may point forward: their range is known once every area is in.
        for (size_t i = 0; i < m_areas.size(); ++i) m_areas[i].linked = ReadAreaNumbers(links[i], "linked");
        // ReadChain checks its area numbers against m_areas and writes colours into them, so the
        // areas must be complete by now.
        for (const PG50::TiXmlElement* chain = settings->FirstChildElement("chain"); chain;
             chain = chain->NextSiblingElement("chain")) {
            ReadChain(chain, window);
        }
        if (!m_restoredCells.empty()) RestoreCells();
    }
    // Dropped even when no settings were found, so that old cells cannot be applied later.
    m_restoredCells.clear();
    m_entered = true;
}

void cMinigameRoundsChain::ReadArea(const PG50::TiXmlElement* element, cObject* window) {
    auto find = [window](const std::string& name) -> cObject* {
        return !name.empty() && window ? window->FindChild(name, true) : nullptr;
    };
    stRoundsChainArea& area = m_areas.emplace_back();
    std::string name;
    XmlGetString(element, "object", name);
    area.object = find(name);
    name.clear();
    XmlGetString(element, "current", name);
    area.current = area.start = find(name);
    XmlGetString(element, "needed", area.needed);
    // Taken after the new entry was added, so the first area has position 1.
    const int32_t position = int32_t(m_areas.size());
    // The mismatch is reported and the area kept. It matters because links are checked by position
    // but CmdMouseEnter compares them with the number in the name: a third area named "5" is not
    // entered through a link to 3.
    if (area.object && AreaNumber(area.object) != position) {
        PG50::pfWriteDbg("%s: area %d is named \"%s\"; links count areas by their place in the list",
                         m_name.c_str(), position, area.object->GetName().c_str());
    }
}

// With four areas "2,9,2,4" gives 2 and 4: the 9 is reported, the second 2 is dropped silently.
// Callers may therefore use number - 1 as an index without a check.
std::vector<int32_t> cMinigameRoundsChain::ReadAreaNumbers(const std::string& text, const char* what) {
    std::vector<int32_t> numbers;
    for (int32_t number : ParseNumberList(text, ',')) {
        if (number < 1 || number > int32_t(m_areas.size())) {
            PG50::pfWriteDbg("%s: %s area %d is not among the %zu areas", m_name.c_str(), what, number,
                             m_areas.size());
            continue;
        }
        if (std::find(numbers.begin(), numbers.end(), number) == numbers.end()) numbers.push_back(number);
    }
    return numbers;
}

void cMinigameRoundsChain::ReadChain(const PG50::TiXmlElement* element, cObject* window) {
    // Built aside and added at the end, so a chain that is left out changes neither m_chains nor
    // an area's colour.
    stRoundsChainChain chain;
    XmlGetString(element, "color", chain.color);
    std::string name;
    XmlGetString(element, "container", name);
    if (cObject* container = !name.empty() && window ? window->FindChild(name, true) : nullptr) {
        chain.pieces = container->GetChildren();
    }
    // A piece name met twice would make the moves find the wrong piece.
    std::set<std::string> names;
    for (const stRoundsChainChain& earlier : m_chains) {
        for (const cObject* piece : earlier.pieces) names.insert(piece->GetName());
    }
    // The set holds the names of earlier chains and grows with this one's, so a repeat inside the
    // chain is caught as well as one across chains.
    for (const cObject* piece : chain.pieces) {
        if (!names.insert(piece->GetName()).second) {
            PG50::pfWriteDbg("%s: chain %zu repeats the piece name \"%s\"; the chain is left out", m_name.c_str(),
                             m_chains.size() + 1, piece->GetName().c_str());
            return;
        }
    }
    std::string areas;
    XmlGetString(element, "areas", areas);
    for (int32_t number : ReadAreaNumbers(areas, "chain")) {
        stRoundsChainArea& area = m_areas[size_t(number - 1)];
        // The colour comes from the chain's "areas" list, the piece from the area's own "current";
        // nothing here compares the two. An area listed by two chains takes the colour of the
        // later one.
        area.value = area.startValue = chain.color;
    }
    m_chains.push_back(std::move(chain));
}

// Lays the saved cells over the level's start board, then judges the result as a whole. Cells are
// matched by area name, not by index, so a reordered area list still finds its cells, and an area
// without a saved cell keeps its start piece.
void cMinigameRoundsChain::RestoreCells() {
    for (stRoundsChainArea& area : m_areas) {
        if (!area.object) continue;
        const auto cell = std::find_if(m_restoredCells.begin(), m_restoredCells.end(),
                                       [&](const stSavedCell& saved) { return saved.area == area.object->GetName(); });
        if (cell == m_restoredCells.end()) continue;
        // Cleared first, so a saved piece that is no longer in the window leaves the area empty.
        // If a chain owns that piece, FindBoardFault then rejects the board.
        area.current = nullptr;
        if (!cell->piece.empty() && cell->piece != kEmpty) {
            cObject* window = GetPuzzleWindow();
            area.current = window ? window->FindChild(cell->piece, true) : nullptr;
        }
        area.value = cell->color;
        // Used up, so a second area of the same name takes the next matching cell. The erase must
        // come after the last read through the iterator.
        m_restoredCells.erase(cell);
    }
    if (const char* fault = FindBoardFault()) {
        PG50::pfWriteDbg("%s: the saved board %s; the board starts over", m_name.c_str(), fault);
        StartBoard();
        return;
    }
    // An area's colour is its piece's: a saved colour of its own could keep
    // the solved board from being judged solved, or an unsolved one judged so.
    bool recoloured = false;
    for (stRoundsChainArea& area : m_areas) {
        std::string colour = kEmpty;
        if (area.current) {
            const int32_t chain = FindChainOf(area.current);
            // A piece of no chain keeps its area's start colour. That is right because
            // FindBoardFault has already made sure such a piece lies in its start area.
            colour = chain >= 0 ? m_chains[size_t(chain)].color : area.startValue;
        }
        if (area.value != colour) {
            recoloured = true;
            area.value = colour;
        }
    }
    if (recoloured) {
        PG50::pfWriteDbg("%s: the saved board gives an area another colour than its piece's; the pieces' are taken",
                         m_name.c_str());
    }
    // The location's record may draw the pieces elsewhere, or on their way
    // there; the board is played where this record has them.
    PlacePieces(true);
}

// Counts the areas holding each piece, then strikes off the chain pieces, which must each have a
// count of exactly 1. A piece in two areas counts 2 and fails, and one in none is not found.
const char* cMinigameRoundsChain::FindBoardFault() const {
    std::map<const cObject*, int32_t> found;
    for (const stRoundsChainArea& area : m_areas) {
        if (area.current) ++found[area.current];
    }
    for (const stRoundsChainChain& chain : m_chains) {
        for (const cObject* piece : chain.pieces) {
            const auto count = found.find(piece);
            if (count == found.end() || count->second != 1) return "loses or doubles a chain piece";
            // What remains in the map afterwards belongs to no chain, which the next loop relies
            // on. No piece is looked up again after its removal, since ReadChain refuses repeated
            // names.
            found.erase(count);
        }
    }
    // What no chain holds never moves: it lies only where the level puts
    // it, or it would close an area to every chain for good.
    for (const stRoundsChainArea& area : m_areas) {
        if (area.current && found.count(area.current) && area.current != area.start) {
            return "puts in an area what no chain moves";
        }
    }
    return nullptr;
}

void cMinigameRoundsChain::StartBoard() {
    for (stRoundsChainArea& area : m_areas) {
        area.current = area.start;
        area.value = area.startValue;
    }
    PlacePieces(false);
}

void cMinigameRoundsChain::PlacePieces(bool stopSlides) {
    for (stRoundsChainArea& area : m_areas) {
        if (!area.current || !area.object) continue;
        // The piece's pivot is added to the area's position, so both branches put it on the same
        // point.
        const PG50::TVec2 at = area.object->GetPosition() + area.current->GetPivot();
        if (stopSlides) {
            cTransformation::AnimateProperty(area.current, kPropertyPosition, 0.0f, false, false, false, at.x, at.y);
        } else {
            area.current->SetPosition(at);
        }
    }
}

// Compares pointers, unlike the lookups below, which go by name.
int32_t cMinigameRoundsChain::FindChainOf(const cObject* piece) const {
    for (size_t c = 0; c < m_chains.size(); ++c) {
        const std::vector<cObject*>& pieces = m_chains[c].pieces;
        if (std::find(pieces.begin(), pieces.end(), piece) != pieces.end()) return int32_t(c);
    }
    return -1;
}

// Matching by name lets a different object with the area's name stand for it. With equal names the
// first area wins.
int32_t cMinigameRoundsChain::FindAreaByName(const cObject* object) const {
    if (!object) return -1;
    for (size_t i = 0; i < m_areas.size(); ++i) {
        if (m_areas[i].object && m_areas[i].object->GetName() == object->GetName()) return int32_t(i);
    }
    return -1;
}

// Relies on the unique piece names that ReadChain enforces; otherwise the first area with the name
// would be taken for the wrong piece.
int32_t cMinigameRoundsChain::FindAreaOfPiece(const std::string& name) const {
    for (size_t i = 0; i < m_areas.size(); ++i) {
        if (m_areas[i].current && m_areas[i].current->GetName() == name) return int32_t(i);
    }
    return -1;
}

// --- The drag ---

void cMinigameRoundsChain::Update(float dt) {
    PG50::TPoint pointer;
    // Sent on each frame and not just when the pointer crosses an edge, so a pointer already
    // resting in the next area is noticed as soon as the running move ends.
    if (!m_busy && m_heldPiece && m_controller && m_controller->GetPointerPosition(pointer)) {
        for (stRoundsChainArea& area : m_areas) {
            if (!area.object) continue;
            const PG50::TRect rect = area.object->GetAreaRect(true);
            // The right and bottom edges are excluded, so two areas that touch do not share a
            // border pixel.
            if (pointer.x >= rect.left && pointer.x < rect.right && pointer.y >= rect.top && pointer.y < rect.bottom) {
                area.object->FireEvent(EventKind::OnMouseEnter, false);
                break;
            }
        }
    }
    cMinigameState::Update(dt);
}

bool cMinigameRoundsChain::CmdMouseDown(int, cObject* target) {
    const int32_t index = FindAreaByName(target);
    if (index < 0) return true;
    // Set even when the area is empty, but without a held piece CmdMouseEnter starts no move from
    // it.
    m_selectedArea = index;
    m_heldPiece = m_areas[size_t(index)].current;
    m_heldChain = -1;
    if (!m_heldPiece) return true;
    for (size_t c = 0; c < m_chains.size() && m_heldChain < 0; ++c) {
        for (const cObject* piece : m_chains[c].pieces) {
            if (piece->GetName() == m_heldPiece->GetName()) {
                m_heldChain = int32_t(c);
                break;
            }
        }
    }
    // A piece of no chain stays held with chain -1, and MoveChain turns that away.
    if (m_heldChain < 0) return true;
    const std::vector<cObject*>& pieces = m_chains[size_t(m_heldChain)].pieces;
    const std::string& held = m_heldPiece->GetName();
    // front() and back() are valid because the held piece was just found in this list. A middle
    // piece stays held too, but gets no event, cursor or arrows, and MoveChain refuses to move it.
    if (held == pieces.front()->GetName() || held == pieces.back()->GetName()) {
        m_heldPiece->FireEvent(EventKind::OnSuccess, false);
        if (m_controller) m_controller->SetCursorObject(m_cursorObject, 0.0f, false, nullptr, true, true, nullptr);
        ShowMoveArrows();
    }
    return true;
}

bool cMinigameRoundsChain::CmdMouseUp(int, cObject*) {
    // m_busy is left as it is: a slide under way goes on and still has to end through
    // CmdCheckForComplete.
    m_heldPiece = nullptr;
    m_heldChain = -1;
    return true;
}

bool cMinigameRoundsChain::CmdMouseEnter(int, cObject* target) {
    const int32_t index = FindAreaByName(target);
    // A move in progress holds the pointer off until the check ends it.
    if (index < 0 || !m_heldPiece || m_busy || m_selectedArea < 0) return true;
    const stRoundsChainArea& area = m_areas[size_t(index)];
    if (area.current) return true;
    // Links work one way: area 1 listing 2 allows the step from 1 to 2, and the way back needs 1
    // in the list of area 2.
    const std::vector<int32_t>& linked = m_areas[size_t(m_selectedArea)].linked;
    if (std::find(linked.begin(), linked.end(), AreaNumber(area.object)) == linked.end()) return true;
    MoveChain(size_t(index));
    return true;
}

// The caller must have checked that the entered area is free and linked; a piece lying there would
// be overwritten. The checks up to m_busy leave the board untouched, so a refused move changes
// nothing.
void cMinigameRoundsChain::MoveChain(size_t entered) {
    if (m_heldChain < 0 || size_t(m_heldChain) >= m_chains.size() || !m_heldPiece) return;
    const stRoundsChainChain& chain = m_chains[size_t(m_heldChain)];
    // A copy, because dragging by the tail reverses it while the chain's own head-to-tail order
    // must last. After this `order` starts with the held end.
    std::vector<cObject*> order = chain.pieces;
    if (order.empty()) return;
    if (m_heldPiece->GetName() == order.front()->GetName()) {
        // Head first.
    } else if (m_heldPiece->GetName() == order.back()->GetName()) {
        std::reverse(order.begin(), order.end());
    } else {
        return;
    }
    // Every piece must stand somewhere, or the chain would lose an area.
    std::vector<int32_t> from;
    for (const cObject* piece : order) {
        from.push_back(FindAreaOfPiece(piece->GetName()));
        if (from.back() < 0) {
            PG50::pfWriteDbg("%s: %s lies in no area; the chain does not move", m_name.c_str(),
                             piece->GetName().c_str());
            return;
        }
    }
    // Only CmdCheckForComplete and Reset lower this again, so "CheckForComplete" has to be called
    // after a slide or the drag stays blocked.
    m_busy = true;
    size_t target = entered;
    // Each piece goes where the one before it stood. With A, B, C at indices 3, 2, 1 and index 4
    // entered, A goes to 4, B to 3 and C to 2, and `target` ends at 1, the area the far end left.
    for (size_t i = 0; i < order.size(); ++i) {
        cObject* piece = order[i];
        m_selectedArea = from[i];
        Fire(m_cursorObject, EventKind::OnSuccess);
        stRoundsChainArea& area = m_areas[target];
        if (area.object) {
            const PG50::TVec2 at = area.object->GetPosition();
            cTransformation::AnimateProperty(piece, kPropertyPosition, m_moveTime, false, false, false, at.x, at.y);
        }
        // The board is updated at once, while the pieces are still sliding, and also for an area
        // without an object.
        area.current = piece;
        area.value = chain.color;
        target = size_t(m_selectedArea);
    }
    m_areas[target].current = nullptr;
    m_areas[target].value = kEmpty;
    // The loop used m_selectedArea for the area being left; now it must name the held end's new
    // area, or the next step would follow the wrong links.
    m_selectedArea = int32_t(entered);
    Fire(m_cursorObject, EventKind::OnFail);
    Fire(order.front(), EventKind::OnSuccess);
    ShowMoveArrows();
}

void cMinigameRoundsChain::ShowMoveArrows() {
    if (m_selectedArea < 0 || size_t(m_selectedArea) >= m_areas.size()) return;
    const stRoundsChainArea& selected = m_areas[size_t(m_selectedArea)];
    if (!selected.object) return;
    const PG50::TVec2 from = selected.object->GetPosition();
    for (int32_t number : selected.linked) {
        // Needs no range check, since `linked` holds just the numbers ReadAreaNumbers let through.
        const stRoundsChainArea& area = m_areas[size_t(number - 1)];
        if (area.current || !area.object) continue;
        const PG50::TVec2 to = area.object->GetPosition();
        // The vertical difference is tested first, so a slanted link shows up or down: from (100,
        // 100) to (140, 90) it is "up". Areas at the same point get no arrow.
        const char* arrow = to.y > from.y ? "down" : to.y < from.y ? "up" : to.x < from.x ? "left" : to.x > from.x ? "right" : nullptr;
        if (!arrow) continue;
        if (cGraphics* graphic = area.object->FindGraphics(arrow)) graphic->SetVisible(true, 0.0f);
    }
}

bool cMinigameRoundsChain::CmdCheckForComplete(int eventKind, cObject* target) {
    // Lowered before judging, so the drag can go on when the board is not solved yet.
    m_busy = false;
    // Colours are compared, not pieces, so two chains of one colour may stand in for each other.
    const bool solved = std::all_of(m_areas.begin(), m_areas.end(),
                                    [](const stRoundsChainArea& area) { return area.value == area.needed; });
    if (solved) CompleteMinigame(eventKind, target);
    return true;
}

bool cMinigameRoundsChain::CmdResetMinigame(int eventKind, cObject* target) {
    // Being static, it has to find the puzzle through the state in play; the base reset runs even
    // when that is another kind of state.
    if (auto* puzzle = dynamic_cast<cMinigameRoundsChain*>(GetCurrentPlayableState())) puzzle->StartBoard();
    return cMinigameState::CmdResetMinigame(eventKind, target);
}

// --- Saving ---

void cMinigameRoundsChain::Save(cSaveArchive& archive) {
    cMinigameState::Save(archive);
    // Marks the record as holding a board; without it Load leaves m_restoredCells untouched.
    archive.PutBool("mg_rounds_chain", true);
    for (size_t i = 0; i < m_areas.size(); ++i) {
        const stRoundsChainArea& area = m_areas[i];
        archive.PutString(CellKey(i, "Name"), area.object ? area.object->GetName() : std::string());
        if (area.current) {
            archive.PutString(CellKey(i, "Obj"), area.current->GetName());
        } else {
            // A boolean in place of a name separates an empty area from a key that is missing, and
            // Load tests for that type.
            archive.PutBool(CellKey(i, "Obj"), true);
        }
        archive.PutString(CellKey(i, "Color"), area.value);
    }
    archive.PutInt("cells_count", int32_t(m_areas.size()));
}

// Fills just m_restoredCells. The areas change later, in OnEnter, because the names can be bound
// to objects only once the level has been read.
void cMinigameRoundsChain::Load(cSaveArchive& archive) {
    cMinigameState::Load(archive);
    bool saved = false;
    if (!archive.GetBool("mg_rounds_chain", saved) || !saved) return;
    int32_t count = 0;
    archive.GetInt("cells_count", count);
    // A damaged count must not size the list beyond what the record holds.
    count = std::clamp(count, 0, archive.GetMemberCount());
    m_restoredCells.assign(size_t(count), stSavedCell{});
    for (size_t i = 0; i < m_restoredCells.size(); ++i) {
        stSavedCell& cell = m_restoredCells[i];
        archive.GetString(CellKey(i, "Name"), cell.area);
        // An empty area's piece is the boolean true, which leaves no name
        // (and is no damage to report).
        const rapidjson::Value* piece = archive.FindObject(CellKey(i, "Obj"));
        if (!piece || !piece->IsBool()) archive.GetString(CellKey(i, "Obj"), cell.piece);
        archive.GetString(CellKey(i, "Color"), cell.color);
    }
}

void cMinigameRoundsChain::Reset() {
    m_chains.clear();
    m_areas.clear();
    m_restoredCells.clear();
    // Back to the default, so one level's "move_time" does not carry over to a level read without
    // one.
    m_moveTime = 0.4f;
    // The drag's objects belong to the location that goes with the game.
    m_heldPiece = nullptr;
    m_cursorObject = nullptr;
    m_heldChain = -1;
    m_selectedArea = -1;
    m_busy = false;
    cMinigameState::Reset();
}
