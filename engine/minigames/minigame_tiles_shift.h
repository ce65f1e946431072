// cMinigameTilesShift: tiles on a rectangular grid, shifted a row or a
// column at a time by the puzzle window's arrow buttons. A tile stops at the
// grid's edge and at the tile ahead of it; the puzzle is solved when every
// tile stands on its own target cell. The level ("grid_settings", "tile"
// elements, "move_time") is read on the first entry; the tiles' cells are
// saved while the puzzle is in play.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "minigames/minigame_state.h"
#include "pg50/math.h"

struct stTilesShiftTile {
    cObject* object = nullptr;
    int32_t startCol = 0;
    int32_t startRow = 0;
    int32_t col = 0;
    int32_t row = 0;
    int32_t rightCol = 0;
    int32_t rightRow = 0;
};

class cMinigameTilesShift : public cMinigameStateEx {
public:
    // Registers "ClickOnButton" and its own "CompleteMinigame".
    cMinigameTilesShift();

    int GetId() const override { return GAME_STATE_MINIGAME_TILES_SHIFT; }
    // The base record, then the tiles' cells while started.
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    void ResetLevel() override;
    void LoadLevel(const PG50::TiXmlElement* settings) override;

    // "ClickOnButton" with "direction,row,column" (0 up, 1 right, 2 down,
    // 3 left; -1 selects nothing by that coordinate).
    bool CmdClickOnButton(int eventKind, cObject* target);
    // With the skip as target every tile is shown on its target cell; then
    // the base completion.
    static bool CmdCompleteMinigame(int eventKind, cObject* target);

    // The tiles of the row or the column, the leading end of the move first.
    std::vector<stTilesShiftTile*> CollectLineTiles(int32_t row, int32_t col, int32_t dx, int32_t dy);
    // Moves the collected tiles one cell each where they can go; true when
    // at least one moved.
    bool ShiftTiles(const std::vector<stTilesShiftTile*>& tiles, int32_t dx, int32_t dy);
    bool IsSolved() const;

    PG50::TVec2 GetCellPosition(int32_t col, int32_t row) const;
    const std::vector<stTilesShiftTile>& GetTiles() const { return m_tiles; }
    int32_t GetColumns() const { return m_cols; }
    int32_t GetRows() const { return m_rows; }
    float GetMoveTime() const { return m_moveTime; }

private:
    // A saved layout that fits the level: one record per tile, each on a
    // cell of the grid, no two on one cell.
    bool IsSavedLayoutUsable(int32_t levelTiles) const;
    void PlaceTile(const stTilesShiftTile& tile, float time);

    PG50::TVec2 m_origin{0.0f, 0.0f};
    int32_t m_cols = 0;
    int32_t m_rows = 0;
    PG50::TVec2 m_step{0.0f, 0.0f};
    std::vector<stTilesShiftTile> m_tiles;
    bool m_restored = false;
    float m_moveTime = 0.4f;
};
