// cAidHost: what the player aids (the inventory bar, the hint and the message
// popups now; the diaries and the goals as they come) need of the game in
// progress beyond the script host: flags and their one-frame signals, the
// default fade time, the game file, which screen is current, the difficulty's
// switches, the item on the pointer and the flights into the bar, the
// locations' kinds, the open window, what objects' handlers would do, the
// popup mark and the input lock.
//
// cGameController implements it and hands itself to each aid it owns. Scene
// objects, the GUI tree, the modal stack, the pointer and the asset folder are
// reached through the script host (script/script_host.h), as every object
// reaches them. Later aids add what they need here.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "pg50/math.h"

class cGraphics;
class cInventory;
class cObject;
class cXmlDocument;

class cAidHost {
public:
    // --- Flags and signals ---

    // False for a flag never set.
    virtual bool GetFlag(std::string_view name) const = 0;
    // Sets or creates the flag; an empty name does nothing.
    virtual void SetFlag(std::string_view name, bool value) = 0;
    // Raises the flag, fires "OnMessage" on the object (its subtree when
    // recursive) and lowers it again; nothing for no object.
    virtual void SendMessageWithFlag(cObject* object, std::string_view flag, bool recursive) = 0;

    // --- Settings ---

    // Seconds; the fade of windows the aids show and hide.
    virtual float GetDefaultFadeTime() const = 0;
    // The game file (its "root/makingitems" builds the item maker); null when
    // none is open.
    virtual cXmlDocument* GetGameDocument() = 0;

    // --- The screen and the difficulty ---

    // The current screen's id; 24 when there is none.
    virtual int32_t GetCurrentScreenId() const = 0;
    virtual bool IsCustomMode() const = 0;
    // Item-group marks are shown: not in the custom mode with its plus
    // indicator switched off.
    virtual bool IsPlusIndicatorShown() const = 0;
    // The custom difficulty's hint switch.
    virtual bool IsCustomHintOn() const = 0;

    // --- Locations and windows ---

    // The game-state type of the location of that id; 24 when it is none.
    virtual int32_t GetLocationStateType(std::string_view id) const = 0;
    // The window open over the location: the modal top (below an item-maker
    // panel), unless that is the location's root; null when none.
    virtual cObject* GetOpenWindow() = 0;

    // --- What objects' handlers would do (read, never run) ---

    // In the tree of root, depth first: the object whose handlers show the
    // object of that name, enable it, or give the item. Null when none.
    virtual cObject* FindShowingObject(cObject* root, const std::string& name) = 0;
    virtual cObject* FindEnablingObject(cObject* root, const std::string& name) = 0;
    virtual cObject* FindItemGiver(cObject* root, const std::string& item) = 0;
    // What the object's click hands the player: the item it gives (unless
    // skipItems) or the object it puts on the pointer. False when nothing.
    virtual bool GetClickTargetText(cObject* object, bool skipItems, std::string& text) = 0;
    // The object of the tree where that item or carried object is used.
    virtual cObject* FindUseTarget(cObject* root, const std::string& name) = 0;
    // An item the player holds can be used on the object: its name.
    virtual bool FindUsableItem(cObject* object, std::string& item) = 0;

    // --- The pointer's item and the flights into the bar ---

    // The item graphic on the pointer; null when none.
    virtual cGraphics* GetSelectedItem() const = 0;
    // A running flight of the item (its graphic, or an object of its name)
    // ends in the slot from now on; nothing when none flies.
    virtual void RetargetItemFlight(cGraphics* item, cObject* slot) = 0;
    // Flights aimed at the slot stop following it; flights carrying the item
    // are deleted.
    virtual void CancelItemFlights(cGraphics* item, cObject* slot) = 0;

    // --- The inventory and the message popups ---

    // The bar the controller owns.
    virtual cInventory& GetInventory() = 0;
    // A flight of the item graphic itself into its slot, from the start point
    // (game pixels) at the start scale; false when none starts (no slot).
    virtual bool StartPopupItemFlight(cGraphics* item, const PG50::TVec2& start, const PG50::TVec2& scale) = 0;
    // The controller's mark that a popup is on screen: while it is set, the
    // landing of a flight tells the popups their popup is over.
    virtual void SetNotificationShown(bool shown) = 0;
    // Input locked with no automatic unlock, or allowed again with the lock's
    // timers reset.
    virtual void SetInputLocked(bool locked) = 0;

    // --- The misclick penalty ---

    // The current screen's pause count is above 0.
    virtual bool IsCurrentScreenPaused() const = 0;
    // The penalty struck in the location of that root while a hidden-object
    // scene was current.
    virtual void AddToMisclickList(const std::string& rootName) = 0;
    // The text of the id for the duration in the GUI message of that name
    // (and, when asked, in the current location's one).
    virtual void ShowMessage(const std::string& textId, float duration, const std::string& messageName,
                             bool alsoInLocation) = 0;

    // --- The goals ---

    // The "goal_completed" popup with the text of the id.
    virtual void ShowGoalPopup(const std::string& textId) = 0;

protected:
    ~cAidHost() = default;
};
