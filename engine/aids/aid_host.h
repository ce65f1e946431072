// cAidHost: what the player aids (the inventory bar now; the hint, the
// tutorial, the diaries and the goals as they come) need of the game in
// progress beyond the script host: flags and their one-frame signals, the
// default fade time, the game file, which screen is current, the difficulty's
// switches, the item on the pointer and the flights into the bar.
//
// cGameController implements it and hands itself to each aid it owns. Scene
// objects, the GUI tree, the modal stack, the pointer and the asset folder are
// reached through the script host (script/script_host.h), as every object
// reaches them. Later aids add what they need here.
#pragma once

#include <cstdint>
#include <string_view>

class cGraphics;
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

    // --- The pointer's item and the flights into the bar ---

    // The item graphic on the pointer; null when none.
    virtual cGraphics* GetSelectedItem() const = 0;
    // A running flight of the item (its graphic, or an object of its name)
    // ends in the slot from now on; nothing when none flies.
    virtual void RetargetItemFlight(cGraphics* item, cObject* slot) = 0;
    // Flights aimed at the slot stop following it; flights carrying the item
    // are deleted.
    virtual void CancelItemFlights(cGraphics* item, cObject* slot) = 0;

protected:
    ~cAidHost() = default;
};
