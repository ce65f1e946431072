#include "minigames/minigame_fifteen.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "scene/transformation.h"
#include "script/event.h"

namespace {

constexpr const char* kSolvedFlag = "21_zoom_lock_complete";
constexpr const char* kSavedKey = "mg_fifteen_saved";
// The scramble's slides take no visible time.
constexpr float kScrambleTime = 0.001f;

std::string CellKey(const char* kind, int32_t row, int32_t column) {
    char key[48];
    std::snprintf(key, sizeof key, "mg_fifteen_m_%s%d_%d", kind, row, column);
    return key;
}

void SlideBy(cObject* piece, float time, float dx, float dy) {
    if (piece) cTransformation::AnimateProperty(piece, kPropertyPosition, time, true, false, false, dx, dy);
}

// At once, and a slide still running stops where it is put.
void PutAt(cObject* piece, const PG50::TVec2& place) {
    if (piece) cTransformation::AnimateProperty(piece, kPropertyPosition, 0.0f, false, false, false, place.x, place.y);
}

}  // namespace

cMinigameFifteen::cMinigameFifteen() : cMinigameState("minigame_fifteen") {
    RegisterBoundCallback("MakeMove", &cMinigameFifteen::CmdMakeMove);
    RegisterBoundCallback("CheckForComplete", &cMinigameFifteen::CmdCheckForComplete);
    RegisterStaticCallback("ResetMinigame", CmdResetMinigame);
}

cGameState* NewMinigameFifteen() {
    return new cMinigameFifteen();
}

// --- The board ---

int32_t cMinigameFifteen::PieceCount() const {
    return m_parts ? std::min<int32_t>(int32_t(m_parts->GetChildren().size()), kCells - 1) : 0;
}

cObject* cMinigameFifteen::Piece(int32_t index) const {
    return index >= 0 && index < PieceCount() ? m_parts->ChildAt(size_t(index)) : nullptr;
}

int32_t cMinigameFifteen::TagOf(const cObject* piece) {
    if (!piece || piece->GetName().empty()) return 0;
    return int32_t(static_cast<signed char>(piece->GetName().back()));
}

void cMinigameFifteen::OnEnter() {
    if (m_active) return;
    cMinigameState::OnEnter();
    if (m_entered) return;
    // The level files give both; without them a slide takes 0.4 s and every
    // piece is its own.
    m_moveTime = 0.4f;
    m_multipleChoice = false;
    if (const PG50::TiXmlElement* settings = GetSettingsElement()) {
        XmlGetFloat(settings, "move_time", m_moveTime);
        XmlGetBool(settings, m_multipleChoice, "multiple_choice");
    }
    cObject* window = GetPuzzleWindow();
    m_parts = window ? window->FindChild("parts", true) : nullptr;
    // The cells' places are the level's: where the file lays the pieces out
    // on their solved cells. A save keeps the pieces where the player left
    // them, so where they stand tells nothing of the board.
    std::array<PG50::TVec2, kCells> levelPlaces{};
    for (int32_t k = 0; k < kCells - 1; ++k) {
        if (const cObject* piece = Piece(k)) levelPlaces[size_t(k)] = piece->GetFilePosition();
    }
    // A saved board is played only as a fresh one could stand: every piece
    // once and reachable by slides, the start's last cell empty (it has no
    // place for the reset to put a piece on), and the cells' places the
    // level's (the reset and the slides put the pieces there). Else the
    // scramble, on the level's cells.
    if (m_restored) {
        const char* fault = nullptr;
        if (!IsLayoutUsable(m_current) || !IsLayoutUsable(m_initial)) {
            fault = "cannot be played";
        } else if (m_initial[kCells - 1] != -1) {
            fault = "starts with a piece in the last cell";
        } else if (!AreLevelPlaces(m_savedPositions, levelPlaces)) {
            fault = "puts a cell off the board's grid";
        }
        if (fault) {
            PG50::pfWriteDbg("%s: the saved board %s; it is scrambled afresh", m_name.c_str(), fault);
            m_restored = false;
        }
    }

    m_cells = {};
    for (int32_t k = 0; k < kCells - 1; ++k) {
        cObject* piece = Piece(k);
        stFifteenCell& cell = m_cells[size_t(k)];
        cell.current = piece;
        if (m_multipleChoice) {
            cell.tag = TagOf(piece);
        } else {
            cell.right = piece;
        }
        if (!m_restored) {
            m_current[size_t(k)] = m_initial[size_t(k)] = piece ? k : -1;
            cell.position = levelPlaces[size_t(k)];
            // The scramble slides from the solved board.
            PutAt(piece, cell.position);
        }
    }
    if (!m_restored) {
        m_current[kCells - 1] = m_initial[kCells - 1] = -1;
        Shuffle();
        for (stFifteenCell& cell : m_cells) cell.initial = cell.current;
    } else {
        for (size_t k = 0; k < m_cells.size(); ++k) {
            m_cells[k].current = Piece(m_current[k]);
            m_cells[k].initial = Piece(m_initial[k]);
            m_cells[k].position = m_savedPositions[k];
        }
        // The slides are relative: a piece the scene draws on another cell
        // than the record has it would slide off the board.
        const PG50::TVec2 last = m_savedPositions[0] + PG50::TVec2(2.0f * kStepX, 2.0f * kStepY);
        for (size_t k = 0; k < m_cells.size(); ++k) {
            PutAt(m_cells[k].current, k + 1 < m_cells.size() ? m_cells[k].position : last);
        }
    }
    m_entered = true;
}

void cMinigameFifteen::Slide(int32_t from, int32_t to) {
    stFifteenCell& source = m_cells[size_t(from)];
    stFifteenCell& target = m_cells[size_t(to)];
    target.current = source.current;
    source.current = nullptr;
    m_current[size_t(to)] = m_current[size_t(from)];
    m_initial[size_t(to)] = m_initial[size_t(from)];
    m_current[size_t(from)] = m_initial[size_t(from)] = -1;
}

void cMinigameFifteen::Shuffle() {
    const struct {
        int32_t from;
        int32_t to;
        float dx;
        float dy;
    } slides[] = {
        // The first piece goes straight to cell 7's place, diagonally; it is
        // booked into the last cell until cell 7 is free.
        {5, 8, -kStepX, kStepY}, {4, 5, kStepX, 0.0f},  {1, 4, 0.0f, kStepY},   {0, 1, kStepX, 0.0f},
        {3, 0, 0.0f, -kStepY},   {6, 3, 0.0f, -kStepY}, {7, 6, -kStepX, 0.0f},
    };
    for (const auto& slide : slides) {
        SlideBy(m_cells[size_t(slide.from)].current, kScrambleTime, slide.dx, slide.dy);
        Slide(slide.from, slide.to);
    }
    Slide(8, 7);
}

bool cMinigameFifteen::AreLevelPlaces(const std::array<PG50::TVec2, kCells>& places,
                                      const std::array<PG50::TVec2, kCells>& level) {
    // Cell 8 is left out: it has no place of its own.
    for (size_t k = 0; k + 1 < places.size(); ++k) {
        const PG50::TVec2 off = places[k] - level[k];
        if (!(std::fabs(off.x) < 0.5f && std::fabs(off.y) < 0.5f)) return false;
    }
    return true;
}

int32_t cMinigameFifteen::CountInversions(const std::array<int32_t, kCells>& indices) {
    int32_t inversions = 0;
    for (size_t i = 0; i < indices.size(); ++i) {
        if (indices[i] < 0) continue;
        for (size_t j = i + 1; j < indices.size(); ++j) {
            if (indices[j] >= 0 && indices[j] < indices[i]) ++inversions;
        }
    }
    return inversions;
}

bool cMinigameFifteen::IsLayoutUsable(const std::array<int32_t, kCells>& indices) const {
    const int32_t pieces = PieceCount();
    std::array<int32_t, kCells> seen{};
    for (int32_t index : indices) {
        if (index == -1) continue;
        if (index < 0 || index >= pieces || seen[size_t(index)]++) return false;
    }
    for (int32_t k = 0; k < pieces; ++k) {
        if (!seen[size_t(k)]) return false;
    }
    // With one empty cell a slide keeps the parity of the inversions; with
    // more, or with interchangeable pieces, every layout can be reached.
    const bool oneEmpty = pieces == kCells - 1;
    return m_multipleChoice || !oneEmpty || CountInversions(indices) % 2 == 0;
}

// --- The commands ---

bool cMinigameFifteen::CmdMakeMove(int, cObject* piece) {
    if (!piece) return false;
    int32_t from = -1;
    for (int32_t k = 0; k < kCells; ++k) {
        if (m_cells[size_t(k)].current == piece) {
            from = k;
            break;
        }
    }
    if (from < 0) return false;
    m_selectedRow = from / kSide;
    m_selectedColumn = from % kSide;
    const int32_t row = m_selectedRow;
    const int32_t column = m_selectedColumn;
    auto empty = [this](int32_t r, int32_t c) { return !m_cells[size_t(r * kSide + c)].current; };
    int32_t to = -1;
    PG50::TVec2 offset(0.0f, 0.0f);
    if (row > 0 && empty(row - 1, column)) {
        to = from - kSide;
        offset = PG50::TVec2(0.0f, -kStepY);
    } else if (row < kSide - 1 && empty(row + 1, column)) {
        to = from + kSide;
        offset = PG50::TVec2(0.0f, kStepY);
    } else if (column > 0 && empty(row, column - 1)) {
        to = from - 1;
        offset = PG50::TVec2(-kStepX, 0.0f);
    } else if (column < kSide - 1 && empty(row, column + 1)) {
        to = from + 1;
        offset = PG50::TVec2(kStepX, 0.0f);
    }
    if (to < 0) {
        if (m_parts) m_parts->FireEvent(EventKind::OnFail, false);
        return false;
    }
    SlideBy(piece, m_moveTime, offset.x, offset.y);
    m_cells[size_t(to)].current = piece;
    m_cells[size_t(from)].current = nullptr;
    std::swap(m_current[size_t(to)], m_current[size_t(from)]);
    for (const stFifteenCell& cell : m_cells) {
        if (cell.current && cell.current->IsEnabled()) cell.current->SetEnabled(false, false);
    }
    if (m_parts) {
        m_parts->SetTimer(m_moveTime + 0.1f, 0.0f, 0.0f);
        m_parts->FireEvent(EventKind::OnMessage, false);
    }
    return true;
}

bool cMinigameFifteen::CmdCheckForComplete(int, cObject*) {
    for (const stFifteenCell& cell : m_cells) {
        if (m_multipleChoice) {
            if (TagOf(cell.current) != cell.tag) return false;
        } else if (cell.current != cell.right) {
            if (m_controller) m_controller->SetFlag(kSolvedFlag, false);
            return false;
        }
    }
    if (m_parts) m_parts->FireEvent(EventKind::OnComplete, false);
    if (m_controller) m_controller->SetFlag(kSolvedFlag, true);
    return true;
}

bool cMinigameFifteen::CmdResetMinigame(int eventKind, cObject* target) {
    if (auto* puzzle = dynamic_cast<cMinigameFifteen*>(GetCurrentPlayableState())) {
        // All nine cells: the one left empty by the scramble has to be freed
        // of a piece slid into it, or no piece finds a cell to slide into.
        for (int32_t k = 0; k < kCells; ++k) {
            stFifteenCell& cell = puzzle->m_cells[size_t(k)];
            cell.current = cell.initial;
            puzzle->m_current[size_t(k)] = puzzle->m_initial[size_t(k)];
            PutAt(cell.current, cell.position);
        }
        puzzle->m_cells[kCells - 1].right = nullptr;
    }
    return cMinigameState::CmdResetMinigame(eventKind, target);
}

// --- Saving ---

void cMinigameFifteen::Save(cSaveArchive& archive) {
    cMinigameState::Save(archive);
    archive.PutBool(kSavedKey, true);
    for (int32_t row = 0; row < kSide; ++row) {
        for (int32_t column = 0; column < kSide; ++column) {
            const size_t k = size_t(row * kSide + column);
            archive.PutInt(CellKey("", row, column), m_current[k]);
            archive.PutInt(CellKey("init_", row, column), m_initial[k]);
            archive.PutFloat(CellKey("posx_", row, column), m_cells[k].position.x);
            archive.PutFloat(CellKey("posy_", row, column), m_cells[k].position.y);
        }
    }
}

void cMinigameFifteen::Load(cSaveArchive& archive) {
    cMinigameState::Load(archive);
    archive.GetBool(kSavedKey, m_restored);
    if (cGameController* controller = Controller()) controller->SetFlag(kSolvedFlag, false);
    if (!m_restored) {
        // The engine always writes its board; without one the first entry
        // scrambles on the level's cells, whatever the location's record
        // says of the pieces.
        PG50::pfWriteDbg("%s: the saved record holds no board; it is scrambled afresh", m_name.c_str());
        return;
    }
    // A missing index fails the layout check at the entry.
    m_current.fill(-2);
    m_initial.fill(-2);
    for (int32_t row = 0; row < kSide; ++row) {
        for (int32_t column = 0; column < kSide; ++column) {
            const size_t k = size_t(row * kSide + column);
            archive.GetInt(CellKey("", row, column), m_current[k]);
            archive.GetInt(CellKey("init_", row, column), m_initial[k]);
            archive.GetFloat(CellKey("posx_", row, column), m_savedPositions[k].x);
            archive.GetFloat(CellKey("posy_", row, column), m_savedPositions[k].y);
        }
    }
}

void cMinigameFifteen::Reset() {
    cMinigameState::Reset();
    m_restored = false;
}
