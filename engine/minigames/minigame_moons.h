// cMinigameMoons: objects sit in slots, and the slots are threaded on
// circles (lists of slot numbers that may share slots). "ShiftCircle" turns
// the objects of one circle one step along it; the puzzle is solved when
// every slot holds the object it needs. The level ("slot" and "circle"
// elements, "move_time") is read on the first entry; the slots' objects are
// saved by name while the puzzle is in play.
#pragma once

#include <string>
#include <vector>

#include "minigames/minigame_state.h"

struct stMoonsSlot {
    cObject* cell = nullptr;
    cObject* current = nullptr;
    cObject* needed = nullptr;
    cObject* start = nullptr;
    // The current object's name from a save, bound at the next level read.
    std::string savedName;
};

class cMinigameMoons : public cMinigameStateEx {
public:
    cMinigameMoons();

    int GetId() const override { return GAME_STATE_MINIGAME_MOONS; }
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    void ResetLevel() override;
    // The slots (bound to the saved names when a usable save came first)
    // and circles; a board solved already completes silently.
    void LoadLevel(const PG50::TiXmlElement* settings) override;

    // "ShiftCircle" with the circle's number: each slot of the circle takes
    // the next slot's object, the last one the first's.
    bool CmdShiftCircle(int eventKind, cObject* target);
    // The start objects back unless complete, then the base reset.
    static bool CmdResetMinigame(int eventKind, cObject* target);

    // "OnSuccess" or "OnFail" on every slot's object; true when all match.
    bool CheckSlots();

    const std::vector<stMoonsSlot>& GetSlots() const { return m_slots; }
    const std::vector<std::vector<int32_t>>& GetCircles() const { return m_circles; }
    float GetMoveTime() const { return m_moveTime; }

private:
    // The saved names hold the level's start objects once each.
    bool AreSavedNamesUsable(const std::vector<std::string>& startNames) const;
    void PlaceAtCell(const stMoonsSlot& slot, float time);

    std::vector<stMoonsSlot> m_slots;
    std::vector<std::vector<int32_t>> m_circles;
    float m_moveTime = 0.0f;
    // A slot's name was missing or not a string in the save.
    bool m_savedNamesDamaged = false;
};
