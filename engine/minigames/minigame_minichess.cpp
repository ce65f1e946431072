/*
 * Runs a board puzzle that counts as solved when no piece can reach another by its moves.
 * ReadLevel builds the pieces and then the row-by-row list of places, whose pointers lead into the
 * piece list, and a saved layout is laid over that on the first entry. Clicks and drops change
 * which piece a place holds; the objects then slide after that booking. CheckBoard recomputes the
 * attack marks from the booking alone, and completion depends on its result or on the marks. Saves
 * store object names, because the pointers exist only once the level is read.
 */
#include "minigames/minigame_minichess.h"

#include <algorithm>
#include <cstdio>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "media/sound_manager.h"
#include "minigames/saved_placement.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transformation.h"
#include "script/event.h"

// Steps as {columns, rows}: the first eight go to the neighbouring squares, the last eight are
// knight leaps. The "moves" list of a level holds indices into this table, so its order must stay.
// Move 8, for example, is {-1, -2}: one column less and two rows less.
const std::array<std::pair<int32_t, int32_t>, 16> g_MinichessDirections = {{
    {1, 0}, {1, -1}, {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1},
    {-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-1, 2}, {1, 2}, {-2, 1}, {2, 1},
}};

namespace {

constexpr float kSlideTime = 0.1f;

// Save and Load must build the same key. Index 3 with "place" gives "item_03.place".
std::string ItemKey(size_t index, const char* field) {
    char key[32];
    std::snprintf(key, sizeof key, "item_%02zu.%s", index, field);
    return key;
}

// Slides the object to where the place stands at the time of the call; if either is null nothing
// moves.
void MoveTo(cObject* object, const cObject* place, float time) {
    if (!object || !place) return;
    const PG50::TVec2 at = place->GetPosition();
    cTransformation::AnimateProperty(object, kPropertyPosition, time, false, false, false, at.x, at.y);
}

void ShowRight(cObject* object, bool show) {
    if (!object) return;
    if (cGraphics* right = object->FindGraphics("right")) right->SetVisible(show, 0.0f);
}

}  // namespace

cMinigameMinichess::cMinigameMinichess() : cMinigameState("minigame_minichess") {
    RegisterBoundCallback("ClickOnArea", &cMinigameMinichess::CmdClickOnArea);
    RegisterBoundCallback("OnDrop", &cMinigameMinichess::CmdOnDrop);
    RegisterBoundCallback("DoubleCheck", &cMinigameMinichess::CmdDoubleCheck);
    RegisterBoundCallback("MouseEnter", &cMinigameMinichess::CmdMouseEnter);
    RegisterBoundCallback("MouseLeave", &cMinigameMinichess::CmdMouseLeave);
    RegisterBoundCallback("ClickOnReset", &cMinigameMinichess::CmdClickOnReset);
    RegisterBoundCallback("CheckPlaces", &cMinigameMinichess::CmdCheckPlaces);
    // Static, unlike the commands above, so it has no board of its own and looks up the current
    // state itself.
    RegisterStaticCallback("CompleteMinigame", CmdCompleteMinigame);
}

cGameState* NewMinigameMinichess() {
    return new cMinigameMinichess();
}

// --- The level ---

void cMinigameMinichess::OnEnter() {
    if (m_active) return;
    cMinigameState::OnEnter();
    // The level is read and the save applied on the first entry only; later entries find the board
    // as it was left.
    if (m_entered) return;
    const cXmlDocument* file = m_controller ? m_controller->GetGameFile() : nullptr;
    if (file && file->IsLoaded()) ReadLevel(GetSettingsElement());
    // Must follow ReadLevel: the saved names are matched against the places and pieces it has just
    // built.
    if (!m_savedPlacement.empty()) ApplySavedPlacement();

    // The board may already be solved; that check makes no sound.
    cSoundManager* sounds = GetSoundManager();
    // The earlier setting is remembered, so sounds that were already off stay off after the check.
    const bool soundsWere = sounds && sounds->AreObjectSoundsEnabled();
    if (sounds) sounds->SetObjectSoundsEnabled(false);
    const bool solved = CheckBoard();
    if (sounds) sounds->SetObjectSoundsEnabled(soundsWere);
    if (solved && m_started && !m_complete) CompleteMinigame(EventKind::None, nullptr);
    m_entered = true;
}

// Without settings the board stays empty. Places and pieces are cleared together, since a place
// left over would point at a piece that is gone.
void cMinigameMinichess::ReadLevel(const PG50::TiXmlElement* settings) {
    m_places.clear();
    m_pieces.clear();
    if (!settings) return;
    XmlGetFloat(settings, "skip_time", m_skipTime);
    if (const PG50::TiXmlElement* size = settings->FirstChildElement("board_size")) {
        XmlGetInt(size, "w", m_width);
        XmlGetInt(size, "h", m_height);
    }
    // The product is taken in 64 bits: 65536 x 65536 would overflow 32 bits and could slip past
    // the limit.
    if (m_width < 1 || m_height < 1 || int64_t(m_width) * m_height > kMaxPlaces) {
        PG50::pfWriteDbg("%s: a board of %d x %d is not played (1 to %d places)", m_name.c_str(), m_width, m_height,
                         kMaxPlaces);
        // With a size of zero ReadPlace refuses every place and CheckPieceMoves returns at once,
        // so neither indexes the empty list.
        m_width = 0;
        m_height = 0;
    }
    // Every square gets an entry, including those the level never describes; these keep no object
    // and no piece.
    m_places.assign(size_t(m_width) * size_t(m_height), stMinichessPlace{});
    // Places point into the pieces: every piece first.
    for (const PG50::TiXmlElement* item = settings->FirstChildElement("item"); item;
         item = item->NextSiblingElement("item")) {
        ReadItem(item);
    }
    for (const PG50::TiXmlElement* place = settings->FirstChildElement("place"); place;
         place = place->NextSiblingElement("place")) {
        ReadPlace(place);
    }
}

void cMinigameMinichess::ReadItem(const PG50::TiXmlElement* element) {
    // The piece is kept even when its object is not found, but FindPiece then never returns it, so
    // no place can hold it.
    stMinichessPiece& piece = m_pieces.emplace_back();
    std::string name;
    XmlGetString(element, "item", name);
    cObject* window = GetPuzzleWindow();
    piece.object = !name.empty() && window ? window->FindChild(name, true) : nullptr;
    std::string moves;
    XmlGetString(element, "moves", moves);
    for (int32_t move : ParseNumberList(moves, ',')) {
        // Numbers outside the direction table are dropped here.
        if (move >= 0 && move < int32_t(g_MinichessDirections.size())) piece.moves.push_back(move);
    }
    // A sliding piece repeats each step until something blocks it or the board ends; the others
    // take each step once.
    XmlGetBool(element, piece.slides, "infinite_check");
}

void cMinigameMinichess::ReadPlace(const PG50::TiXmlElement* element) {
    cObject* window = GetPuzzleWindow();
    if (!window) return;
    int32_t row = 0;
    int32_t column = 0;
    XmlGetInt(element, "i", row);
    XmlGetInt(element, "j", column);
    // "i" is the row and "j" the column, both counted from 0. This check guards the index below.
    if (row < 0 || row >= m_height || column < 0 || column >= m_width) {
        PG50::pfWriteDbg("%s: place %d,%d lies off the board", m_name.c_str(), row, column);
        return;
    }
    // Row by row: on a board 4 wide, row 2 and column 1 give index 2 * 4 + 1 = 9.
    stMinichessPlace& place = m_places[size_t(row) * size_t(m_width) + size_t(column)];
    std::string name;
    XmlGetString(element, "place", name);
    place.object = name.empty() ? nullptr : window->FindChild(name, true);
    name.clear();
    XmlGetString(element, "current", name);
    place.current = FindPiece(name);
    // The starting piece is kept apart from the current one, for CmdClickOnReset and for checking
    // a saved layout.
    place.initial = place.current;
    name.clear();
    XmlGetString(element, "needed", name);
    place.needed = FindPiece(name);
    if (place.current && place.current->object && place.object) {
        place.current->object->SetPosition(place.object->GetPosition());
    }
}

// The saved layout is gathered in a separate list and written to the places only after it passes
// the check below, so a refused save leaves the level's board untouched.
void cMinigameMinichess::ApplySavedPlacement() {
    std::vector<stMinichessPiece*> pieces(m_places.size(), nullptr);
    std::vector<const cObject*> objects;
    for (const stMinichessPlace& place : m_places) objects.push_back(place.object);
    const stSavedPlacementMatch match = MatchSavedPlacement(m_name, m_savedPlacement, objects);
    std::vector<std::string> notes;
    for (size_t i = 0; i < m_places.size(); ++i) {
        // The names run parallel to the places; a null entry leaves that place empty.
        const std::string* name = match.names[i];
        if (!name) continue;
        stMinichessPiece* piece = FindPiece(*name);
        if (!piece) {
            notes.push_back(fmt::sprintf("%s: the saved piece %s is no piece of the board", m_name, *name));
        } else if (std::find(pieces.begin(), pieces.end(), piece) != pieces.end()) {
            notes.push_back(fmt::sprintf("%s: the save puts %s on two places; it keeps the first", m_name, *name));
        } else {
            pieces[i] = piece;
        }
    }
    notes.insert(notes.end(), match.notes.begin(), match.notes.end());
    // Emptied before the check, so a layout is tried once whether it is accepted or refused.
    m_savedPlacement.clear();
    // Checked as the level's board stands: every piece it sets on a place
    // (one a save can name) is on a place, or it would be drawn where no
    // click reaches it and saved so again.
    for (const stMinichessPlace& place : m_places) {
        const stMinichessPiece* start = place.initial;
        if (!place.object || !start || !start->object) continue;
        if (std::find(pieces.begin(), pieces.end(), start) != pieces.end()) continue;
        PG50::pfWriteDbg("%s: the saved board leaves %s on no place; the level's board is laid out", m_name.c_str(),
                         start->object->GetName().c_str());
        return;
    }
    for (const std::string& note : notes) PG50::pfWriteDbg("%s", note.c_str());
    for (size_t i = 0; i < m_places.size(); ++i) {
        stMinichessPlace& place = m_places[i];
        // Places the save does not mention become empty here, even if the level put a piece on
        // them.
        place.current = pieces[i];
        if (place.current && place.current->object && place.object) {
            place.current->object->SetPosition(place.object->GetPosition());
            place.current->object->SetRotation(place.object->GetRotation());
        }
    }
}

// An empty or unknown name gives null, which callers store as an empty place. The pointer leads
// into m_pieces and holds only until that list changes.
stMinichessPiece* cMinigameMinichess::FindPiece(const std::string& name) {
    if (name.empty()) return nullptr;
    for (stMinichessPiece& piece : m_pieces) {
        if (piece.object && piece.object->GetName() == name) return &piece;
    }
    return nullptr;
}

stMinichessPlace* cMinigameMinichess::FindPlace(const cObject* placeObject) {
    if (!placeObject) return nullptr;
    for (stMinichessPlace& place : m_places) {
        if (place.object == placeObject) return &place;
    }
    return nullptr;
}

// A piece does not know its own place, so the places are searched. A piece in the hand is still
// found, because it stays booked on a place while it is carried.
stMinichessPlace* cMinigameMinichess::FindPlaceOfPiece(const cObject* object) {
    if (!object) return nullptr;
    for (stMinichessPlace& place : m_places) {
        if (place.current && place.current->object == object) return &place;
    }
    return nullptr;
}

// --- The attack test ---

void cMinigameMinichess::Message(cObject* object, const char* flag) {
    // Null objects are accepted, so callers can pass squares and pieces that have none.
    if (object && m_controller) m_controller->SendMessageWithFlag(object, flag, false);
}

// Follows the moves of a piece from the given place and returns false if they reach another piece.
// Without hover this is the real test, which marks and blocks the pieces reached. With hover, the
// held object, it only lights the squares and pieces in reach and leaves the attack marks alone.
bool cMinigameMinichess::CheckPieceMoves(stMinichessPiece* piece, size_t placeIndex, cObject* hover) {
    if (!piece || m_width < 1) return true;
    // The reverse of the index made in ReadPlace: on a board 4 wide, index 9 is column 1, row 2.
    const int32_t column = int32_t(placeIndex % size_t(m_width));
    const int32_t row = int32_t(placeIndex / size_t(m_width));
    bool free = true;
    for (int32_t move : piece->moves) {
        if (move < 0 || move >= int32_t(g_MinichessDirections.size())) continue;
        const auto [dx, dy] = g_MinichessDirections[size_t(move)];
        int32_t x = column + dx;
        int32_t y = row + dy;
        // On a 4 x 4 board a slider at column 0, row 0 with move 0 visits columns 1, 2 and 3,
        // stopping at the first piece; what stands behind it is not reached. A single-step piece
        // with move 13 tests only column 1, row 2, whatever lies between.
        while (x >= 0 && x < m_width && y >= 0 && y < m_height) {
            stMinichessPlace& square = m_places[size_t(y) * size_t(m_width) + size_t(x)];
            stMinichessPiece* other = square.current;
            // The held piece does not stand in its own way; a piece without
            // an object still blocks in the real test.
            const bool occupied = other && (!hover || other->object != hover);
            if (hover) {
                Message(square.object, "$on");
                if (occupied) Message(other->object, "$on");
            }
            if (occupied) {
                if (!hover) {
                    // The mark goes to the piece that is reached, not to the one reaching it, so a
                    // one-sided attack marks one of the two.
                    other->attacked = true;
                    Message(other->object, "$block");
                }
                free = false;
                break;
            }
            if (!piece->slides) break;
            x += dx;
            y += dy;
        }
    }
    return free;
}

void cMinigameMinichess::ClearMarks() {
    for (stMinichessPiece& piece : m_pieces) {
        piece.attacked = false;
        if (piece.object && m_controller) {
            // The flag is up only around the event, so that the object's handler can tell this
            // message from others.
            m_controller->SetFlag("$unblock", true);
            piece.object->FireEvent(EventKind::OnMessage, false);
            m_controller->SetFlag("$unblock", false);
        }
    }
}

void cMinigameMinichess::ClearHover() {
    for (stMinichessPlace& place : m_places) {
        Message(place.object, "$off");
        if (place.current) Message(place.current->object, "$off");
    }
}

// Every place is tested even after the first attack, because each attacked piece needs its mark.
// Marks are only added here; ClearMarks takes them away.
bool cMinigameMinichess::MarkAttacks() {
    bool free = true;
    for (size_t i = 0; i < m_places.size(); ++i) {
        stMinichessPlace& place = m_places[i];
        if (place.object) place.object->SetCursor(place.current ? "hand" : "pointer");
        if (place.current && !CheckPieceMoves(place.current, i, nullptr)) free = false;
    }
    return free;
}

void cMinigameMinichess::SetRightGraphics() {
    for (const stMinichessPlace& place : m_places) {
        if (place.current) ShowRight(place.current->object, !place.current->attacked);
    }
}

// The order matters: old marks go first, then the new ones are set, then the graphics are drawn
// from them. A board without pieces counts as free.
bool cMinigameMinichess::CheckBoard() {
    ClearMarks();
    ClearHover();
    const bool free = MarkAttacks();
    SetRightGraphics();
    return free;
}

// --- The player's commands ---

bool cMinigameMinichess::CmdClickOnArea(int, cObject* target) {
    stMinichessPlace* place = FindPlace(target);
    if (!place || !m_controller) return false;
    // Taken before the swap, so it remains the clicked piece after the booking has changed.
    cObject* other = place->current ? place->current->object : nullptr;
    cObject* held = m_controller->GetCursorObject();
    if (held && held != other) {
        stMinichessPlace* from = FindPlaceOfPiece(held);
        if (!from) return false;
        // The clicked piece inherits the old place of the held one, so no piece is ever without a
        // place. With A in the hand from place 2 and B clicked on place 5, place 5 then holds A,
        // place 2 holds B, and B goes to the pointer.
        std::swap(place->current, from->current);
    }
    if (other) {
        other->FireEvent(EventKind::OnMessage, false);
        other->FireEvent(EventKind::OnMouseLeave, false);
        if (cObject* parent = other->GetParent()) parent->MoveChildToTop(other);
        ShowRight(other, false);
    }
    // A click on the held piece's own place, or on an empty one, leaves the hand empty.
    if (other == held) other = nullptr;
    m_controller->SetCursorObject(other, 0.0f, false, nullptr, true, true, nullptr);
    m_controller->SetKeepItemOnCursor(true);
    if (other) {
        // Looked up again because the swap may have booked the piece on another place than the one
        // clicked.
        if (stMinichessPlace* now = FindPlaceOfPiece(other); now && now->object) {
            now->object->FireEvent(EventKind::OnMouseEnter, false);
        }
    }
    return true;
}

bool cMinigameMinichess::CmdOnDrop(int, cObject* piece) {
    if (!piece || !piece->IsVisible() || piece->GetController()) return true;
    ClearHover();
    stMinichessPlace* place = FindPlaceOfPiece(piece);
    if (!place) return true;
    MoveTo(piece, place->object, kSlideTime);
    if (m_controller) m_controller->SendMessageWithFlag(piece->GetParent(), "$swap", false);
    // The result is not used: a drop refreshes the marks, while completion comes from
    // CmdDoubleCheck or CmdCheckPlaces.
    CheckBoard();
    return true;
}

bool cMinigameMinichess::CmdDoubleCheck(int, cObject* piece) {
    // A piece in the hand is meant to be away from its place, so it is not pulled back.
    if (!piece || (m_controller && m_controller->GetCursorObject() == piece)) return false;
    // A piece no place lists has nowhere to go back to.
    stMinichessPlace* place = FindPlaceOfPiece(piece);
    if (!place || !place->object) return true;
    const PG50::TVec2 offset = piece->GetPosition() - place->object->GetPosition();
    // Compares the squared distance with 1: an offset of (0.6, 0.6) gives 0.72 and is left, (1, 1)
    // gives 2 and slides back.
    if (offset.Dot(offset) > 1.0f) {
        MoveTo(piece, place->object, kSlideTime);
        if (CheckBoard()) CompleteMinigame(EventKind::None, nullptr);
    }
    return true;
}

bool cMinigameMinichess::CmdMouseEnter(int, cObject* target) {
    ClearHover();
    stMinichessPlace* place = FindPlace(target);
    if (!place) return true;
    cObject* held = m_controller ? m_controller->GetCursorObject() : nullptr;
    if (place->current && place->current->object && place->current->object != held) {
        place->current->object->FireEvent(EventKind::OnMouseEnter, false);
    }
    // Tests the held piece as if it stood on the pointed place, to show what it would reach from
    // there.
    if (held) CheckPieceMoves(FindPiece(held->GetName()), IndexOf(*place), held);
    return true;
}

bool cMinigameMinichess::CmdMouseLeave(int, cObject* target) {
    ClearHover();
    stMinichessPlace* place = FindPlace(target);
    if (place && place->current && place->current->object) {
        place->current->object->FireEvent(EventKind::OnMouseLeave, false);
    }
    return true;
}

bool cMinigameMinichess::CmdClickOnReset(int, cObject*) {
    // A piece in the hand goes back with the others; kept there, the next
    // click would swap it with the piece clicked.
    if (m_controller) m_controller->ReleasePointer();
    for (stMinichessPlace& place : m_places) {
        place.current = place.initial;
        if (place.current) MoveTo(place.current->object, place.object, kSlideTime);
    }
    // The marks follow the booking and not the positions on screen, so the check need not wait for
    // the slides.
    CheckBoard();
    return true;
}

bool cMinigameMinichess::CmdCheckPlaces(int, cObject*) {
    MarkAttacks();
    const bool attacked = std::any_of(m_pieces.begin(), m_pieces.end(),
                                      [](const stMinichessPiece& piece) { return piece.attacked; });
    // A board with a piece still in the hand is not completed, even when nothing is attacked.
    const bool handEmpty = !m_controller || !m_controller->GetCursorObject();
    if (handEmpty && !attacked) CompleteMinigame(EventKind::None, nullptr);
    return true;
}

bool cMinigameMinichess::CmdCompleteMinigame(int eventKind, cObject* target) {
    // The answer is shown on the chess screen itself; through the custom
    // minigame host the skip only completes.
    auto* puzzle = dynamic_cast<cMinigameMinichess*>(GetAppCurrentState());
    // Completed without a skip (automatic play, a script) on a board that is
    // no answer as it stands: the answer is shown too, and saved, so that a
    // complete puzzle never shows its start.
    const auto solvedAsItStands = [puzzle] {
        const bool handEmpty = !puzzle->m_controller || !puzzle->m_controller->GetCursorObject();
        return handEmpty && puzzle->MarkAttacks();
    };
    // A target means a skip, which shows the answer without testing the board. A puzzle that is
    // already complete keeps its layout.
    if (puzzle && !puzzle->m_complete && (target || !solvedAsItStands())) {
        // A piece in the hand goes back first; laid out with the others it
        // would stay on the pointer.
        if (puzzle->m_controller) puzzle->m_controller->ReleasePointer();
        for (stMinichessPlace& place : puzzle->m_places) {
            // Places that need no piece are emptied, so the booking becomes exactly the answer
            // before CheckBoard runs.
            place.current = place.needed;
            if (!place.current || !place.current->object || !place.object) continue;
            MoveTo(place.current->object, place.object, kSlideTime);
            cTransformation::AnimateProperty(place.current->object, kPropertyRotation, kSlideTime, false, false,
                                             false, place.object->GetRotation(), 0.0f);
        }
        puzzle->CheckBoard();
    }
    return cMinigameState::CmdCompleteMinigame(eventKind, target);
}

// --- Saving ---

void cMinigameMinichess::Save(cSaveArchive& archive) {
    cMinigameState::Save(archive);
    // Counts all places, not the entries written. With place 4 of 9 empty the count is 9 and the
    // "item_04" keys are absent.
    archive.PutInt("PLACES_CNT", int32_t(m_places.size()));
    for (size_t i = 0; i < m_places.size(); ++i) {
        const stMinichessPlace& place = m_places[i];
        if (!place.object || !place.current || !place.current->object) continue;
        archive.PutString(ItemKey(i, "place"), place.object->GetName());
        archive.PutString(ItemKey(i, "item"), place.current->object->GetName());
    }
}

void cMinigameMinichess::Load(cSaveArchive& archive) {
    cMinigameState::Load(archive);
    int32_t count = 0;
    archive.GetInt("PLACES_CNT", count);
    m_savedPlacement.clear();
    // The cap is the limit ReadLevel sets for a board, so a huge count in a save cannot prolong
    // the loop. A gap left by an empty place is skipped.
    for (int32_t i = 0; i < std::min(count, kMaxPlaces); ++i) {
        std::string place;
        std::string item;
        if (archive.GetString(ItemKey(size_t(i), "place"), place) && archive.GetString(ItemKey(size_t(i), "item"), item)) {
            m_savedPlacement.emplace_back(std::move(place), std::move(item));
        }
    }
}

void cMinigameMinichess::Reset() {
    // A layout that was loaded but not yet applied is dropped too, or it could be laid over the
    // board when the level is next read.
    m_savedPlacement.clear();
    m_places.clear();
    m_pieces.clear();
    cMinigameState::Reset();
}
