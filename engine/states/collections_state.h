// cCollectionsState: the collections screen (id 6) and the owner of the
// collection counters.
//
// A collection is a group of items ("pages"); each item is a named counter
// with a target, read from the game file's "collections" element. Scripts add
// to an item ("IncCollectionValue"); an item that reaches its target raises
// "$collections_new_item" (until the screen is next entered) and tells the
// interface "$page_collected", or "$all_pages_collected" with "OnSuccess" on
// the group's object when the whole group is done. The interface's
// "collections_message" shows the group's progress; messages that come while
// it shows wait in a queue ("HideCollectionsMessage" shows the next).
//
// The screen is an object of the game's trees, found from the interface. It
// opens over the current state ("ShowCollections") with the interface shown,
// marks the collected items and complete groups, keeps its tooltip at the
// pointer and goes back to its opener once its object is hidden, the
// interface's visibility restored.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/overlay_screens.h"
#include "states/overlay_state.h"

class cCollectionsState : public cOverlayState, public cCollectionsOverlay {
public:
    struct stCollectionItem {
        std::string name;
        std::string group;
        int32_t count = 0;
        int32_t target = 0;
    };

    // Registers "ShowCollectionsTooltip" and "HideCollectionsTooltip".
    cCollectionsState();
    ~cCollectionsState() override;

    int GetId() const override { return GAME_STATE_COLLECTIONS; }
    const char* GetName() const override { return "collections"; }
    void OnEnter() override;
    void OnLeave() override;
    void LoadSettings() override;
    void Draw() override;
    void Update(float dt) override;
    // One integer per item, its count under its name.
    void Save(cSaveArchive& archive) override;
    void Load(cSaveArchive& archive) override;
    void Reset() override;
    bool CanSave() const override { return false; }
    // The interface's visibility back, then the opener.
    void CloseOverlay() override;

    // cCollectionsOverlay
    void IncCollectionValue(const std::string& item, int32_t amount, bool notify) override;
    void ShowCollections() override;
    void HideCollectionsMessage() override;

    // The first item of exactly that name; none when there is none.
    stCollectionItem* FindCollectionItem(const std::string& name);
    // The counts and the targets of every item of the group, summed.
    void GetGroupProgress(const std::string& group, int32_t& done, int32_t& total) const;
    // Shows the message with the item's group progress, or queues the item
    // while the message shows or moves; nothing without the message.
    void ShowCollectionsMessage(const stCollectionItem& item);

    // "ShowCollectionsTooltip": the tooltip for the calling item or group.
    void ShowCollectionsTooltip(cObject* caller);
    // "HideCollectionsTooltip": the tooltip fades out.
    void HideCollectionsTooltip();

    const std::vector<stCollectionItem>& GetItems() const { return m_items; }
    // Indexes into GetItems(), oldest first.
    const std::vector<size_t>& GetMessageQueue() const { return m_messageQueue; }
    const std::string& GetLastCompletedGroup() const { return m_lastCompletedGroup; }
    cObject* GetScreen() const { return m_screen; }
    cObject* GetTooltip() const { return m_tooltip; }

protected:
    void OnControllerGoing(const cGameController* controller) override;

private:
    // The interface gets the visibility it had before the screen opened.
    void RestoreGuiVisibility();
    // Keeps the tooltip on the game screen beside the pointer.
    void PlaceTooltipAtPointer();
    // The screen's frame hooks, which tell whether the interface's update
    // and the state below's draw already reached the screen.
    void HookScreen(bool on);

    cObject* m_screen = nullptr;
    // Whose trees the screen belongs to.
    const cGameController* m_screenController = nullptr;
    cObject* m_tooltip = nullptr;
    bool m_savedGuiVisible = true;
    std::string m_lastCompletedGroup;
    std::vector<stCollectionItem> m_items;
    std::vector<size_t> m_messageQueue;
};

// "COLLECTION_TOOLTIP" as a format of two integers; "<done> / <total>" when it
// is missing or is no format of exactly two integer conversions.
std::string FormatCollectionProgress(const std::string& format, int32_t done, int32_t total);
