// What the controller and the common callbacks ask of the three screens that
// open over the current one and keep the player's extras: the achievements
// screen (id 5, the award counters), the collections screen (id 6, the
// collection counters) and the shop (id 13, the money). Each screen
// implements its interface beside cGameState; the Find functions answer the
// state table's entry at that id when it is one, none otherwise (a stand-in,
// an empty table).
#pragma once

#include <cstdint>
#include <string>

class cObject;

class cAwardsOverlay {
public:
    // Adds the amount to the named award, which never passes its target; an
    // award that reaches it is announced when showMessage is set. A complete
    // award, or a name no award has, changes nothing.
    virtual void IncAwardValue(const std::string& award, int32_t amount, bool showMessage) = 0;
    // Opens the screen over the current state ("ShowAchievements").
    virtual void ShowAchievements() = 0;
    // Announces the next award waiting for the message ("HideAwardMessage").
    virtual void HideAwardMessage() = 0;

protected:
    ~cAwardsOverlay() = default;
};

class cCollectionsOverlay {
public:
    // Adds the amount to the named item up to its target; with notify the
    // message shows the item's group progress.
    virtual void IncCollectionValue(const std::string& item, int32_t amount, bool notify) = 0;
    // Opens the screen over the current state ("ShowCollections").
    virtual void ShowCollections() = 0;
    // Shows the next message waiting ("HideCollectionsMessage").
    virtual void HideCollectionsMessage() = 0;

protected:
    ~cCollectionsOverlay() = default;
};

class cShopOverlay {
public:
    // Adds the amount (negative spends) and, for a gain, shows the money
    // message with a drop effect from the sender (may be none).
    virtual void AddMoney(int32_t amount, cObject* sender) = 0;
    // Opens the shop over the current state ("ShowShop").
    virtual void ShowShop() = 0;

protected:
    ~cShopOverlay() = default;
};

cAwardsOverlay* FindAwardsOverlay();
cCollectionsOverlay* FindCollectionsOverlay();
cShopOverlay* FindShopOverlay();

// The common named callbacks of these screens, registered by every state:
// "ShowAchievements", "HideAwardMessage", "ShowCollections",
// "HideCollectionsMessage" and "ShowShop". Each acts on the table's screen
// (nothing without one) and answers true.
bool CmdShowAchievements(int eventKind, cObject* target);
bool CmdHideAwardMessage(int eventKind, cObject* target);
bool CmdShowCollections(int eventKind, cObject* target);
bool CmdHideCollectionsMessage(int eventKind, cObject* target);
bool CmdShowShop(int eventKind, cObject* target);
