// cMinigameMinichess: chess-like pieces on the places of a rectangular
// board. The player picks pieces up and puts them down, swapping them
// between places; the puzzle is solved when no piece attacks another.
// Attacked pieces get "$block", and while a piece is held over a place the
// squares it would reach from there get "$on". The level ("board_size",
// "item" and "place" elements) is read on the first entry; a save keeps
// which piece stands on which place.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "minigames/minigame_state.h"

struct stMinichessPiece {
    cObject* object = nullptr;
    // Indices into g_MinichessDirections.
    std::vector<int32_t> moves;
    // A sliding piece goes on until the first occupied square or the edge.
    bool slides = true;
    bool attacked = false;
};

struct stMinichessPlace {
    cObject* object = nullptr;
    stMinichessPiece* current = nullptr;
    stMinichessPiece* needed = nullptr;
    stMinichessPiece* initial = nullptr;
};

// (column step, row step); rows grow downwards. 0..7 the king's steps
// (rook 0,2,4,6, bishop 1,3,5,7), 8..15 the knight's jumps.
extern const std::array<std::pair<int32_t, int32_t>, 16> g_MinichessDirections;

class cMinigameMinichess : public cMinigameState {
public:
    // A board holds at most this many places; larger ones are refused.
    static constexpr int32_t kMaxPlaces = 255;

    cMinigameMinichess();

    int GetId() const override { return GAME_STATE_MINIGAME_MINICHESS; }
    // The board on the first entry (or the saved placement), then a silent
    // check that completes a started board with no attack.
    void OnEnter() override;
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    // Forgets the board; the size stays.
    void Reset() override;

    bool CmdClickOnArea(int eventKind, cObject* place);
    bool CmdOnDrop(int eventKind, cObject* piece);
    bool CmdDoubleCheck(int eventKind, cObject* piece);
    bool CmdMouseEnter(int eventKind, cObject* place);
    bool CmdMouseLeave(int eventKind, cObject* place);
    bool CmdClickOnReset(int eventKind, cObject* target);
    bool CmdCheckPlaces(int eventKind, cObject* target);
    // A skip on a minichess screen shows the needed pieces first; then the
    // base completion.
    static bool CmdCompleteMinigame(int eventKind, cObject* target);

    // Marks every attacked piece, the places' cursors and the pieces'
    // "right" graphics; true when no piece attacks another.
    bool CheckBoard();
    // The squares the piece reaches from the place. Without a hover object
    // the pieces hit are marked attacked; with one (the held piece) every
    // square reached and every piece hit gets "$on" instead.
    bool CheckPieceMoves(stMinichessPiece* piece, size_t placeIndex, cObject* hover);
    void ClearMarks();
    void ClearHover();
    // The first piece whose object bears the name.
    stMinichessPiece* FindPiece(const std::string& name);

    const std::vector<stMinichessPlace>& GetPlaces() const { return m_places; }
    std::vector<stMinichessPlace>& GetPlaces() { return m_places; }
    const std::vector<stMinichessPiece>& GetPieces() const { return m_pieces; }
    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    // The place a piece object stands on, or none.
    stMinichessPlace* FindPlaceOfPiece(const cObject* object);
    stMinichessPlace* FindPlace(const cObject* placeObject);

private:
    void ReadLevel(const PG50::TiXmlElement* settings);
    void ReadItem(const PG50::TiXmlElement* element);
    void ReadPlace(const PG50::TiXmlElement* element);
    // The saved placement on the board when every piece the level sets on a
    // place is on one; else the level's board stays.
    void ApplySavedPlacement();
    // The cursor and attack pass; true when no piece attacks another.
    bool MarkAttacks();
    void SetRightGraphics();
    void Message(cObject* object, const char* flag);
    size_t IndexOf(const stMinichessPlace& place) const { return size_t(&place - m_places.data()); }

    std::vector<stMinichessPlace> m_places;
    std::vector<stMinichessPiece> m_pieces;
    int32_t m_width = 0;
    int32_t m_height = 0;
    // Place and piece names in the record's order, until the next first entry.
    std::vector<std::pair<std::string, std::string>> m_savedPlacement;
};
