// cMinigameRoundsChain: chains of pieces lie on areas joined by links. The
// player presses on the head or the tail of a chain and drags: whenever the
// pointer enters a free area linked to the held end's area, the whole chain
// slides one area on, the held end into the entered area and every other
// piece into the area its neighbour left. The puzzle is solved when every
// area holds the colour it needs ("empty" for no piece). The level ("area"
// and "chain" elements, "color", "move_time") is read on the first entry;
// a save keeps each area's piece and colour.
#pragma once

#include <string>
#include <vector>

#include "minigames/minigame_state.h"

struct stRoundsChainChain {
    // The container's children: the head first, the tail last.
    std::vector<cObject*> pieces;
    std::string color;
};

struct stRoundsChainArea {
    // Area numbers (1-based positions) a piece may move to from here.
    std::vector<int32_t> linked;
    cObject* object = nullptr;
    std::string needed = "empty";
    std::string value = "empty";
    cObject* current = nullptr;
    cObject* start = nullptr;
    std::string startValue = "empty";
};

class cMinigameRoundsChain : public cMinigameState {
public:
    cMinigameRoundsChain();

    int GetId() const override { return GAME_STATE_MINIGAME_ROUNDS_CHAIN; }
    // The level on the first entry, and the saved board when it fits.
    void OnEnter() override;
    // While an end is held and no move runs: "OnMouseEnter" on the first
    // area under the pointer; then the base frame.
    void Update(float dt) override;
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    // Forgets the level and the drag.
    void Reset() override;

    bool CmdMouseDown(int eventKind, cObject* area);
    bool CmdMouseEnter(int eventKind, cObject* area);
    bool CmdMouseUp(int eventKind, cObject* target);
    // Ends the move in progress; completes when every area is right.
    bool CmdCheckForComplete(int eventKind, cObject* target);
    // The start board back, then the base reset.
    static bool CmdResetMinigame(int eventKind, cObject* target);

    // The held chain slides one area on, the held end into the area.
    void MoveChain(size_t area);
    // The arrow graphics of the free areas linked to the selected one.
    void ShowMoveArrows();

    const std::vector<stRoundsChainChain>& GetChains() const { return m_chains; }
    const std::vector<stRoundsChainArea>& GetAreas() const { return m_areas; }
    cObject* GetHeldPiece() const { return m_heldPiece; }
    int32_t GetHeldChain() const { return m_heldChain; }
    int32_t GetSelectedArea() const { return m_selectedArea; }
    bool IsBusy() const { return m_busy; }
    cObject* GetControllerObject() const { return m_cursorObject; }
    // The number at the start of the name (0 without digits).
    static int32_t AreaNumber(const cObject* object);

private:
    struct stSavedCell {
        std::string piece;
        std::string area;
        std::string color;
    };

    void ReadArea(const PG50::TiXmlElement* element, cObject* window);
    void ReadChain(const PG50::TiXmlElement* element, cObject* window);
    // Area numbers of a list that lie in 1..areas, each once; a debug line
    // for the others.
    std::vector<int32_t> ReadAreaNumbers(const std::string& text, const char* what);
    void RestoreCells();
    // What is wrong with the board, or null: every chain piece lies in
    // exactly one area, and anything else only in the area that held it at
    // the start.
    const char* FindBoardFault() const;
    void StartBoard();
    // Every piece at its area's place, at once; with stopSlides a slide
    // under way (a saved one) ends there too.
    void PlacePieces(bool stopSlides);
    // The chain the piece belongs to, or -1.
    int32_t FindChainOf(const cObject* piece) const;
    int32_t FindAreaByName(const cObject* object) const;
    int32_t FindAreaOfPiece(const std::string& name) const;

    std::vector<stRoundsChainChain> m_chains;
    std::vector<stRoundsChainArea> m_areas;
    cObject* m_heldPiece = nullptr;
    // The object on the pointer while a chain is held ("color").
    cObject* m_cursorObject = nullptr;
    int32_t m_selectedArea = -1;
    int32_t m_heldChain = -1;
    std::vector<stSavedCell> m_restoredCells;
    bool m_busy = false;
    float m_moveTime = 0.4f;
};
