// cMinigameFifteen: the sliding puzzle of eight pieces on a 3 x 3 board.
// The pieces are the first eight children of the object "parts", laid out
// by the scene on their solved cells; the first entry scrambles them by a
// fixed series of slides. "MakeMove" slides a piece into the empty cell
// beside it, "CheckForComplete" tests the board and raises the solved
// marker; the scripts complete the puzzle. With multiple_choice pieces that
// end in the same character stand for each other.
#pragma once

#include <array>
#include <cstdint>

#include "minigames/minigame_state.h"
#include "pg50/math.h"

struct stFifteenCell {
    // The piece that belongs here (none for the last cell).
    cObject* right = nullptr;
    cObject* current = nullptr;
    // The piece here after the scramble.
    cObject* initial = nullptr;
    PG50::TVec2 position{0.0f, 0.0f};
    // With multiple_choice: the last character of the right piece's name.
    int32_t tag = 0;
};

class cMinigameFifteen : public cMinigameState {
public:
    static constexpr int32_t kSide = 3;
    static constexpr int32_t kCells = kSide * kSide;
    // The pitch of the board's cells, in pixels.
    static constexpr float kStepX = 154.0f;
    static constexpr float kStepY = 156.0f;

    cMinigameFifteen();

    int GetId() const override { return GAME_STATE_MINIGAME_FIFTEEN; }
    // The board on the first entry: scrambled, or the saved one.
    void OnEnter() override;
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    // The next entry scrambles again.
    void Reset() override;

    // The clicked piece slides into the empty cell beside it; "OnFail" on
    // "parts" when there is none.
    bool CmdMakeMove(int eventKind, cObject* piece);
    // Raises "21_zoom_lock_complete" and fires "OnComplete" on "parts" when
    // solved; never completes the minigame.
    bool CmdCheckForComplete(int eventKind, cObject* target);
    // The scrambled board back, then the base reset.
    static bool CmdResetMinigame(int eventKind, cObject* target);

    // From the solved board, the fixed slides of every first entry.
    void Shuffle();

    const std::array<stFifteenCell, kCells>& GetCells() const { return m_cells; }
    const std::array<int32_t, kCells>& GetCurrentIndices() const { return m_current; }
    const std::array<int32_t, kCells>& GetInitialIndices() const { return m_initial; }
    cObject* GetParts() const { return m_parts; }
    float GetMoveTime() const { return m_moveTime; }
    bool IsMultipleChoice() const { return m_multipleChoice; }

    // Inversions among the pieces of a layout (the empty cells skipped).
    static int32_t CountInversions(const std::array<int32_t, kCells>& indices);
    // Whether the places of cells 0 .. 7 are the level's.
    static bool AreLevelPlaces(const std::array<PG50::TVec2, kCells>& places,
                               const std::array<PG50::TVec2, kCells>& level);

private:
    int32_t PieceCount() const;
    cObject* Piece(int32_t index) const;
    static int32_t TagOf(const cObject* piece);
    // A saved layout holds every piece once and can be reached by slides.
    bool IsLayoutUsable(const std::array<int32_t, kCells>& indices) const;
    // Books the piece of one cell into another (the scramble).
    void Slide(int32_t from, int32_t to);

    cObject* m_parts = nullptr;
    float m_moveTime = 0.4f;
    bool m_restored = false;
    bool m_multipleChoice = false;
    std::array<stFifteenCell, kCells> m_cells{};
    std::array<int32_t, kCells> m_current{};
    std::array<int32_t, kCells> m_initial{};
    std::array<PG50::TVec2, kCells> m_savedPositions{};
    int32_t m_selectedRow = 0;
    int32_t m_selectedColumn = 0;
};
