/*
 * Runs a sliding-tile puzzle in which one click pushes the tiles of a row or column one cell
 * along. LoadLevel builds the grid and the tile list from the settings, and takes over cells that
 * Load read earlier if they fit the level. A click goes from CmdClickOnButton to CollectLineTiles,
 * which picks and orders the tiles, then to ShiftTiles, which moves them, and to IsSolved. The
 * cells in m_tiles are the state shared by moves, solving and saving; the objects on screen are
 * only animated to follow them.
 */
#include "minigames/minigame_tiles_shift.h"

#include <algorithm>
#include <set>
#include <utility>

#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_state_table.h"
#include "pg50/debug.h"
#include "scene/object.h"
#include "scene/transformation.h"
#include "script/event.h"

namespace {

// The index is the tile's position in the level's list, so tile 2 of a puzzle named "p" gives
// "p_tile_2_pos.x". Changing this format makes existing saves unreadable, as Save and Load both
// build their keys here.
std::string TileKey(const std::string& name, size_t index, const char* axis) {
    return name + "_tile_" + std::to_string(index) + "_pos." + axis;
}

}  // namespace

// ClickOnButton is bound to this board, while CompleteMinigame is static and has to look up the
// running puzzle itself.
cMinigameTilesShift::cMinigameTilesShift() : cMinigameStateEx("minigame_tiles_shift") {
    RegisterBoundCallback("ClickOnButton", &cMinigameTilesShift::CmdClickOnButton);
    RegisterStaticCallback("CompleteMinigame", CmdCompleteMinigame);
}

cGameState* NewMinigameTilesShift() {
    return new cMinigameTilesShift();
}

// --- The level ---

void cMinigameTilesShift::ResetLevel() {
    // Clearing m_tiles and m_restored also drops a layout read by Load, so this must not run
    // between Load and the LoadLevel that is to use it. m_entered is left as it is.
    m_origin = PG50::TVec2(0.0f, 0.0f);
    m_cols = 0;
    m_rows = 0;
    m_step = PG50::TVec2(0.0f, 0.0f);
    m_tiles.clear();
    m_restored = false;
    m_moveTime = 0.4f;
}

void cMinigameTilesShift::LoadLevel(const PG50::TiXmlElement* settings) {
    std::vector<const PG50::TiXmlElement*> tileElements;
    if (settings) {
        if (const PG50::TiXmlElement* grid = settings->FirstChildElement("grid_settings")) {
            XmlGetFloat(grid, "start_point_x", m_origin.x);
            XmlGetFloat(grid, "start_point_y", m_origin.y);
            XmlGetInt(grid, "rows", m_rows);
            XmlGetInt(grid, "cols", m_cols);
            float step = 0.0f;
            // Cells are square: one step for both directions.
            if (XmlGetFloat(grid, "x_shift", step)) m_step = PG50::TVec2(step, step);
        }
        XmlGetFloat(settings, "move_time", m_moveTime);
        // The elements are gathered before any tile is built because the saved layout can only be
        // judged once the level's tile count is known.
        for (const PG50::TiXmlElement* tile = settings->FirstChildElement("tile"); tile;
             tile = tile->NextSiblingElement("tile")) {
            tileElements.push_back(tile);
        }
    }
    if (m_restored && !IsSavedLayoutUsable(int32_t(tileElements.size()))) {
        PG50::pfWriteDbg("%s: the saved tiles do not fit the level; the tiles start over", m_name.c_str());
        m_restored = false;
    }
    // From here m_tiles is either empty and grows by one per element, or already holds exactly one
    // saved tile per element, so m_tiles[i] exists in the loop either way.
    if (!m_restored) m_tiles.clear();
    cObject* window = GetPuzzleWindow();
    for (size_t i = 0; i < tileElements.size(); ++i) {
        const PG50::TiXmlElement* element = tileElements[i];
        if (!m_restored) m_tiles.emplace_back();
        stTilesShiftTile& tile = m_tiles[i];
        XmlGetInt(element, "start_col", tile.startCol);
        XmlGetInt(element, "start_row", tile.startRow);
        XmlGetInt(element, "right_col", tile.rightCol);
        XmlGetInt(element, "right_row", tile.rightRow);
        std::string name;
        XmlGetString(element, "name", name);
        if (tile.startCol < 0 || tile.startCol >= m_cols || tile.startRow < 0 || tile.startRow >= m_rows) {
            PG50::pfWriteDbg("%s: tile \"%s\" starts at %d,%d, off the %dx%d grid; it never moves", m_name.c_str(),
                             name.c_str(), tile.startCol, tile.startRow, m_cols, m_rows);
        }
        // Without a window or a matching child the tile has no object, but it keeps its cell,
        // blocks others and counts for solving.
        tile.object = !name.empty() && window ? window->FindChild(name, true) : nullptr;
        // A restored tile keeps its saved cell; only its start, its right cell and its object come
        // from the level. On a completed puzzle a new tile gets its start cell in the records but
        // is not drawn there.
        if (!m_restored) {
            tile.col = tile.startCol;
            tile.row = tile.startRow;
            if (!m_complete) PlaceTile(tile, 0.0f);
        }
    }
    // From now on Load leaves the tile records alone.
    m_entered = true;
}

// A saved layout fits when it has one tile per level tile, each inside the grid and no two on one
// cell. The grid size must be read before this is called.
bool cMinigameTilesShift::IsSavedLayoutUsable(int32_t levelTiles) const {
    if (int32_t(m_tiles.size()) != levelTiles) return false;
    std::set<std::pair<int32_t, int32_t>> taken;
    for (const stTilesShiftTile& tile : m_tiles) {
        if (tile.col < 0 || tile.col >= m_cols || tile.row < 0 || tile.row >= m_rows) return false;
        if (!taken.emplace(tile.col, tile.row).second) return false;
    }
    return true;
}

// With an origin of 100,50 and a step of 80, column 2 and row 1 give 260,130.
PG50::TVec2 cMinigameTilesShift::GetCellPosition(int32_t col, int32_t row) const {
    return PG50::TVec2(m_origin.x + float(col) * m_step.x, m_origin.y + float(row) * m_step.y);
}

void cMinigameTilesShift::PlaceTile(const stTilesShiftTile& tile, float time) {
    if (!tile.object) return;
    const PG50::TVec2 cell = GetCellPosition(tile.col, tile.row);
    cTransformation::AnimateProperty(tile.object, kPropertyPosition, time, false, false, false, cell.x, cell.y);
}

// --- Moves ---

bool cMinigameTilesShift::CmdClickOnButton(int, cObject* target) {
    if (!target || !m_started) return true;
    const std::vector<int32_t> numbers = ParseNumberList(GetCallbackArgument(), ',');
    // Numbers after the third are ignored.
    if (numbers.size() < 3) {
        PG50::pfWriteDbg("%s: ClickOnButton needs direction, row and column, not \"%s\"", m_name.c_str(),
                         GetCallbackArgument().c_str());
        return true;
    }
    int32_t dx = 0;
    int32_t dy = 0;
    // Directions 0 and 2 lower and raise the row, 1 and 3 raise and lower the column.
    switch (numbers[0]) {
        case 0: dy = -1; break;
        case 1: dx = 1; break;
        case 2: dy = 1; break;
        case 3: dx = -1; break;
        default: break;
    }
    const std::vector<stTilesShiftTile*> line = CollectLineTiles(numbers[1], numbers[2], dx, dy);
    // The window reports a failure only when not a single tile could move; a partly blocked line
    // still counts as a move.
    if (!ShiftTiles(line, dx, dy)) {
        if (cObject* window = GetPuzzleWindow()) window->FireEvent(EventKind::OnFail, false);
        return true;
    }
    if (IsSolved()) CompleteMinigame(EventKind::None, nullptr);
    return true;
}

// A row or column of -1 selects nothing by that axis; if both are given, tiles on either one are
// taken. The pointers lead into m_tiles and hold only until that list changes size.
std::vector<stTilesShiftTile*> cMinigameTilesShift::CollectLineTiles(int32_t row, int32_t col, int32_t dx,
                                                                     int32_t dy) {
    std::vector<stTilesShiftTile*> line;
    for (stTilesShiftTile& tile : m_tiles) {
        if ((row != -1 && tile.row == row) || (col != -1 && tile.col == col)) line.push_back(&tile);
    }
    // The tile furthest along the direction must come first, so that it frees its cell for the one
    // behind. With four columns and tiles in columns 0, 1 and 2 of row 0, a move right handles 2,
    // 1, 0 and all three advance; in the opposite order 0 and 1 would be blocked.
    const bool ascending = dx == -1 || dy == -1;
    const int64_t cols = m_cols;
    auto key = [cols](const stTilesShiftTile* tile) { return int64_t(tile->row) * cols + tile->col; };
    std::stable_sort(line.begin(), line.end(), [&](const stTilesShiftTile* a, const stTilesShiftTile* b) {
        return ascending ? key(a) < key(b) : key(a) > key(b);
    });
    return line;
}

// Each tile's cell is updated before the next tile is tested, so the result depends on the order
// of the list passed in. Returns true if at least one tile moved.
bool cMinigameTilesShift::ShiftTiles(const std::vector<stTilesShiftTile*>& tiles, int32_t dx, int32_t dy) {
    bool moved = false;
    for (stTilesShiftTile* tile : tiles) {
        // In 64 bits: a level can put a tile anywhere an int reaches.
        const int64_t col = int64_t(tile->col) + dx;
        const int64_t row = int64_t(tile->row) + dy;
        if (col < 0 || col >= m_cols || row < 0 || row >= m_rows) continue;
        // Any other tile on the cell blocks, not only the one ahead in the
        // line: a move across the line must not stack two tiles.
        const bool blocked = std::any_of(m_tiles.begin(), m_tiles.end(), [&](const stTilesShiftTile& other) {
            return &other != tile && other.col == col && other.row == row;
        });
        if (blocked) continue;
        tile->col = int32_t(col);
        tile->row = int32_t(row);
        moved = true;
        PlaceTile(*tile, m_moveTime);
        if (tile->object) {
            // The event tells whether this one tile now stands on its right cell, not whether the
            // board is solved.
            const bool right = tile->col == tile->rightCol && tile->row == tile->rightRow;
            tile->object->FireEvent(right ? EventKind::OnSuccess : EventKind::OnFail, false);
        }
    }
    return moved;
}

// True for a board without tiles as well.
bool cMinigameTilesShift::IsSolved() const {
    return std::all_of(m_tiles.begin(), m_tiles.end(), [](const stTilesShiftTile& tile) {
        return tile.col == tile.rightCol && tile.row == tile.rightRow;
    });
}

bool cMinigameTilesShift::CmdCompleteMinigame(int eventKind, cObject* target) {
    // When another kind of state is being played the cast gives null, the answer is not shown, and
    // only the base command at the end runs.
    auto* puzzle = dynamic_cast<cMinigameTilesShift*>(GetCurrentPlayableState());
    const bool skip = target && target->GetName().find("skip") != std::string::npos;
    // Completed without a skip (automatic play, a script) on a board that is
    // not solved, the answer is shown as well: a complete puzzle never shows
    // its start.
    if (puzzle && (skip || (!puzzle->m_complete && !puzzle->IsSolved()))) {
        // The skip shows the answer; the records keep the player's cells.
        for (const stTilesShiftTile& tile : puzzle->m_tiles) {
            if (!tile.object) continue;
            const PG50::TVec2 cell = puzzle->GetCellPosition(tile.rightCol, tile.rightRow);
            cTransformation::AnimateProperty(tile.object, kPropertyPosition, puzzle->m_moveTime, false, false, false,
                                             cell.x, cell.y);
            tile.object->FireEvent(EventKind::OnSuccess, false);
        }
    }
    return cMinigameState::CmdCompleteMinigame(eventKind, target);
}

// --- Saving ---

void cMinigameTilesShift::Save(cSaveArchive& archive) {
    cMinigameState::Save(archive);
    // A puzzle not yet started writes no tile keys, and Load skips them under the same condition.
    if (!m_started) return;
    archive.PutInt(m_name + "_tiles_count", int32_t(m_tiles.size()));
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        archive.PutInt(TileKey(m_name, i, "x"), m_tiles[i].col);
        archive.PutInt(TileKey(m_name, i, "y"), m_tiles[i].row);
    }
}

void cMinigameTilesShift::Load(cSaveArchive& archive) {
    cMinigameState::Load(archive);
    // Entered in this run (the menu's Play after the in-game menu), the
    // board stands in the scene it was built on, which is not read back: its
    // records keep their tiles, and the tiles stay where they are drawn.
    if (!m_started || m_entered) return;
    int32_t count = 0;
    // Without a count key m_restored stays false and the list ends up empty, so the next LoadLevel
    // deals the tiles from their start cells.
    m_restored = archive.GetInt(m_name + "_tiles_count", count);
    // A damaged count must not size the list beyond what the record holds.
    const int32_t members = archive.GetMemberCount();
    if (count < 0 || count > members) {
        PG50::pfWriteDbg("%s: saved tile count %d cut to %d", m_name.c_str(), count, std::clamp(count, 0, members));
        count = std::clamp(count, 0, members);
    }
    // Only the cells are filled here; right cells and objects stay at their defaults until
    // LoadLevel reads them.
    m_tiles.assign(size_t(count), stTilesShiftTile{});
    for (size_t i = 0; i < m_tiles.size(); ++i) {
        // Off the grid until read, so a missing or mistyped key fails the
        // layout check at the next level read.
        m_tiles[i].col = -1;
        m_tiles[i].row = -1;
        archive.GetInt(TileKey(m_name, i, "x"), m_tiles[i].col);
        archive.GetInt(TileKey(m_name, i, "y"), m_tiles[i].row);
    }
}
