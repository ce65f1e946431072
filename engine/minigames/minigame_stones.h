// cMinigameStones: items standing on places (the children of "grid" and
// "items" in the location). Places are linked one way to up to eight
// neighbours; a clicked item shows the free places it can reach and moves to
// the one clicked next, along a path animation or straight. A place may need
// one of up to eight items; the board is solved when every place that needs
// something holds one of them. The first entry deals the items to the places
// in order and shuffles them along the links (a finished board is dealt
// finished). Only the items' visibility is saved: a continued game deals
// again.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "minigames/minigame_state.h"

class cTransformController;

struct stStonesPlace {
    static constexpr int kSlots = 8;

    cObject* current = nullptr;
    cObject* needed[kSlots] = {};
    // Where this place's item goes back to on reset.
    cObject* starting = nullptr;
    cObject* place = nullptr;
    // One-way links, filled from the front.
    stStonesPlace* neighbours[kSlots] = {};
    // The path to the neighbour of the same slot; the record holds one
    // reference to each.
    cTransformController* paths[kSlots] = {};
    cObject* highlights[kSlots] = {};
    int32_t zIndex = 0;

    // The slot linking to that place; -1 when none does.
    int SlotOf(const stStonesPlace* neighbour) const;
    // Whether the item is one of the needed ones (none never is).
    bool Needs(const cObject* item) const;
};

// The file name of a place's path animations: the mask formatted with the
// index when it holds exactly one integer conversion, else the mask as it is.
std::string FormatPathMask(const std::string& mask, int placeIndex);

class cMinigameStones : public cMinigameStateEx {
public:
    cMinigameStones();
    ~cMinigameStones() override;

    int GetId() const override { return GAME_STATE_MINIGAME_STONES; }
    // The level on the first entry (deal, links, places, shuffle); on every
    // entry the selection is cleared and the items restacked.
    void OnEnter() override;
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    void LoadLevel(const PG50::TiXmlElement* settings) override;
    void ResetLevel() override;

    // The first entry's work on the level's two objects (either may be
    // none): deal, links, places, shuffle.
    void DealBoard(cObject* grid, cObject* items, const PG50::TiXmlElement* settings);

    // Completes the puzzle when every place that needs an item holds one.
    virtual void CheckSolved();
    // A reachable place is enabled and shows its first graphic; an
    // unreachable one is disabled and shows its second.
    virtual void SetPlaceActive(stStonesPlace* place, bool active, float fade);

    // The plain commands; ClickOnItem, ClickOnSlot, PlaceItemsOnPlaces and
    // ResetMinigame act on the host's selected minigame while the host is
    // current, else on the table's stones; ItemOnPlace on the playable state.
    // Each acts only on a stones puzzle.
    static bool CmdClickOnItem(int eventKind, cObject* target);
    static bool CmdClickOnSlot(int eventKind, cObject* target);
    static bool CmdItemOnPlace(int eventKind, cObject* target);
    static bool CmdPlaceItemsOnPlaces(int eventKind, cObject* target);
    static bool CmdResetMinigame(int eventKind, cObject* target);
    // Bound: every item back to its starting place; restack by z_index.
    bool CmdResetItems(int eventKind, cObject* target);
    bool CmdSortItems(int eventKind, cObject* target);

    void ClickOnItem(cObject* item);
    void ClickOnSlot(cObject* placeObject);
    void ItemOnPlace(int eventKind, cObject* item);
    // Every needed item slides to its place; the pick is dropped.
    void PlaceItemsOnPlaces();

    const std::vector<stStonesPlace>& GetPlaces() const { return m_places; }
    const stStonesPlace* GetSelectedPlace() const { return m_selected; }
    float GetMoveTime() const { return m_moveTime; }
    const std::map<std::string, bool>& GetSavedVisibility() const { return m_savedVisibility; }

protected:
    void OnControllerGoing(const cGameController* controller) override;

private:
    void ReadLink(const PG50::TiXmlElement* element);
    void ReadPlace(const PG50::TiXmlElement* element);
    void Shuffle();
    // Every place that needs an item gets one of its own, at once.
    void DealSolved();
    // The dealt items become the starting ones; those on a place that needs
    // them report it, silently.
    void ReportDealtItems();
    void SelectItem();
    void ClearSelection();
    stStonesPlace* FindPlaceOf(const cObject* placeObject);
    // Puts the items back on their places' positions at once.
    void PutItemOnPlace(const stStonesPlace& place);
    // Gives back every path reference and forgets the places.
    void ClearPlaces();
    float FadeTime() const;

    std::string m_pathMask;
    float m_moveTime = 0.5f;
    stStonesPlace* m_selected = nullptr;
    std::vector<stStonesPlace> m_places;
    std::map<std::string, bool> m_savedVisibility;
};
