// cMinigameCoatOfArms: couples of a place and the item that belongs there.
// The player takes an item into the hand (the pointer's object), puts it on
// another place, swapping with what lay there, brings items from the
// inventory bar, or drags and drops them; the board is solved when every
// place holds its own item. The level named "minigame_springs" runs without
// the checks on entry and on drop. Leaving or saving puts a held item back on
// the board, and so does the controller's own let-go of an item the puzzle
// put in the hand, so no item is ever lost.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "minigames/minigame_state.h"

struct stCoatOfArmsCouple {
    cObject* place = nullptr;
    // An item taken into the hand stays here until it is put somewhere.
    cObject* current = nullptr;
    cObject* right = nullptr;
    // The current item is drawn first among its siblings.
    bool background = false;
};

class cMinigameCoatOfArms : public cMinigameState {
public:
    cMinigameCoatOfArms();

    int GetId() const override { return GAME_STATE_MINIGAME_COAT_OF_ARMS; }
    // The couples on the first entry, then a saved placement, then the check.
    void OnEnter() override;
    // Puts a held item back on the board before the base leave.
    void OnLeave() override;
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    void Reset() override;
    // After the scene, the check that a let-go item asked for, unless a
    // location move is under way (the next entry checks then).
    void Update(float dt) override;
    // An item the puzzle put in the hand goes back on the place that lists
    // it, else on the first free place, else (swapped out for an inventory
    // item on a full board) into the inventory.
    bool PutDownCursorObject(cObject* object) override;

    // Bound commands on a place object (ClickOnArea, MouseEnter, MouseLeave)
    // or the dropped item (OnDrop).
    bool CmdClickOnArea(int eventKind, cObject* target);
    bool CmdOnDrop(int eventKind, cObject* target);
    bool CmdMouseEnter(int eventKind, cObject* target);
    bool CmdMouseLeave(int eventKind, cObject* target);
    // The skip puts every right item on its place; then the base completion.
    static bool CmdCompleteMinigame(int eventKind, cObject* target);
    // Points the hint at the first wrong item, else the play screen's hint.
    static bool CmdShowHint(int eventKind, cObject* target);

    // Whether every place holds its right item; with marks the items tell
    // the player which are right.
    bool CheckPlaces(bool marks);
    const std::vector<stCoatOfArmsCouple>& GetCouples() const { return m_couples; }
    // Place and item names in the record's order, until the next first entry.
    const std::vector<std::pair<std::string, std::string>>& GetSavedPlacement() const { return m_savedPlacement; }

protected:
    void OnControllerGoing(const cGameController* controller) override;

private:
    // With deal, its current item is put on its place at once.
    void ReadCouple(const PG50::TiXmlElement* element, bool deal);
    // The saved placement on the board when every item the level deals and
    // still shows hangs on a place; else false and the board untouched.
    bool RestorePlacement();
    bool PutHeldItem(stCoatOfArmsCouple& couple);
    void PutHeldItemInFreePlace();
    void PutInFreePlace(stCoatOfArmsCouple& free, cObject* item);
    bool PutIntoInventory(cObject* item);
    stCoatOfArmsCouple* FindFreeCouple();
    void ReturnHeldItem();
    // Puts a held item down (leave, save): the first free place, else back
    // where it came from, else (an inventory item swapped out on a full
    // board) back to the inventory.
    void PutDownHeldItem();
    void Take(cObject* item);
    // The pointer's object as the puzzle's own, and the pointer emptied by
    // the puzzle itself.
    void PutInHand(cObject* item);
    void EmptyHand();
    // The board object in the hand: the window's object named like the
    // pointer's inventory item, else the carried object.
    cObject* HeldBoardObject() const;
    bool IsHandEmpty() const;
    bool DoesAutoCheckApply() const;
    stCoatOfArmsCouple* FindCoupleOfPlace(const cObject* place);
    stCoatOfArmsCouple* FindCoupleHolding(const cObject* item);
    // A visible item slides there; a hidden one shows and stands there at once.
    void BringTo(cObject* item, const cObject* place, float time);
    void ShowSkipSolution();
    void Pulse(cObject* object, const char* flag, int32_t eventKind);
    float FadeTime() const;

    std::vector<stCoatOfArmsCouple> m_couples;
    std::vector<std::pair<std::string, std::string>> m_savedPlacement;
    // The board item the puzzle put on the pointer, until the puzzle or the
    // controller lets go of it.
    cObject* m_inHand = nullptr;
    bool m_checkPending = false;
};
