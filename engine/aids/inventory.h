// cInventory: the inventory bar of the game in progress. It knows every item
// kind of the making-items file (stItemDefinition, by the name of its item
// graphic), the item groups and the item-maker panel built for them, and holds
// the items the player carries: one slot object per held item, copied from the
// slot template of the slot layout file, in a strip that scrolls inside the
// GUI object "inv_slots". Slots show the item's icon (or its item graphic),
// the icons of its collected parts, a counter, a lock for a locked item and
// the mark of an item group that can be worked on in the item maker.
//
// The game controller owns it, feeds it its two files and the GUI objects,
// and reaches the game through cAidHost and the script host. It never owns
// the GUI objects it is given; the controller tells it when one is destroyed
// (ForgetObject).
//
// The code is split by concern: inventory.cpp (the two files, the groups and
// the lookups), inventory_bar.cpp (adding and removing, the slots, their
// layout and scrolling, the item maker, the reset) and inventory_save.cpp
// (the two save records).
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "pg50/math.h"
#include "pg50/xml.h"

class cAidHost;
class cGraphics;
class cObject;
class cSaveArchive;

// One item kind of the making-items file. The definition map owns one
// reference of each graphic; the definitions live from the configuration to
// shut-down, and a held item is its definition with a count of 1 or more.
struct stItemDefinition {
    // Named like the item.
    cGraphics* item = nullptr;
    // Shown in the slot in place of the item graphic when present.
    cGraphics* icon = nullptr;
    // The popup's picture of the item; used only when the item has an icon.
    cGraphics* videoIcon = nullptr;
    // The parts of this item (items whose parent_item names it) by their
    // icons, in the order they were read, each with whether it is collected.
    std::vector<std::pair<cGraphics*, bool>> parts;
    // Units held now (0: not in the bar), units already spent, and the full
    // number of units.
    int32_t count = 0;
    int32_t used = 0;
    int32_t maxCount = 1;
    // Where the item is held relative to the pointer; (0, 0): none given.
    PG50::TVec2 offset{0.0f, 0.0f};
    // Units are removed one at a time.
    bool splitAvailable = true;
    // The item this one is a part of; empty for none.
    std::string parentItem;
    // The slot graphic that marks a member of an item group.
    std::string modifyGroup = "modify";
};

class cInventory {
public:
    using Group = std::vector<cGraphics*>;
    using GroupMap = std::map<std::string, Group, std::less<>>;
    using DefinitionMap = std::map<std::string, stItemDefinition, std::less<>>;

    // The slot messages NotifySlot sends.
    static constexpr const char* kTakenInstantly = "$taken_from_slot_instantly";
    static constexpr const char* kTaken = "$taken_from_slot";
    static constexpr const char* kPutInstantly = "$put_to_slot_instantly";
    static constexpr const char* kPut = "$put_to_slot";

    explicit cInventory(cAidHost& host);
    // Lets go of every definition's graphics and deletes the slot template;
    // slots belong to the slot window's tree.
    ~cInventory();
    cInventory(const cInventory&) = delete;
    cInventory& operator=(const cInventory&) = delete;

    // --- The files (inventory.cpp) ---

    // Reads the making-items file: the item-maker panel (under the GUI
    // object its "container" names, from the game file's "root/makingitems"),
    // then every "item", "icon" and "video_icon" in that order of kinds. The
    // first item of a name wins. A file that does not load says so and leaves
    // the bar empty.
    void LoadItemDefinitions(const std::string& fileName);
    // Reads the slot layout file: the slot template (a previous one is
    // deleted), the geometry and, with it, the scrolling constants.
    void LoadLayout(const std::string& fileName);
    // Finds "inv_slots", "inv_left" and "inv_right" in the panel, takes the
    // slot window's area and the number of slots that fit, and lays out.
    void BindPanel(cObject* panel);
    // The GUI objects the hint and the item-use checks look into besides the
    // bar (any may be null).
    void SetSlots(cObject* helper, cObject* pager, cObject* clues);
    // A destroyed object is no longer held anywhere here.
    void ForgetObject(const cObject* object);

    // --- Groups and definitions (inventory.cpp) ---

    void AddGroupMember(const std::string& group, cGraphics* item);
    // Null for no such group.
    const Group* FindGroup(std::string_view group) const;
    // The name of the first group (by name) holding the graphic; null when none.
    const std::string* FindGroupMember(const cGraphics* item) const;
    stItemDefinition* FindDefinition(std::string_view name);
    // The graphic the bar shows for the item: its icon, else its item
    // graphic; null for a name no item has.
    cGraphics* LookupEntryByName(std::string_view name);
    // The icon of the item of the graphic's name, else the graphic itself.
    cGraphics* GetIcon(cGraphics* item);
    // The video icon, only for an item with an icon.
    cGraphics* GetVideoIcon(cGraphics* item);
    // True and the offset when the item gives one (either part not 0).
    bool GetItemOffset(const cGraphics* item, PG50::TVec2& offset);
    const GroupMap& GetGroups() const { return m_groups; }
    const DefinitionMap& GetDefinitions() const { return m_definitions; }

    // --- Held items (inventory.cpp) ---

    // 0 when not held.
    int32_t GetItemCount(const cGraphics* item) const;
    // The held item of that name.
    stItemDefinition* FindItemByName(std::string_view name);
    // The held item whose item graphic this is, else the held item that the
    // graphic's item is a part of.
    stItemDefinition* FindItemByIcon(const cGraphics* graphic);
    // The item graphic of the held item shown by that slot.
    cGraphics* FindItemByObject(const cObject* slot);
    // The item is held and whole: splittable, or all its unspent units held.
    bool HasWholeItem(std::string_view name);
    // The graphic of that name shown by a clue slot, the helper slot or the
    // bar (the bar's: the graphic the slot shows, its icon or item graphic).
    cGraphics* FindSlotGraphic(std::string_view name);
    // The first slot showing a graphic of the graphic's name, else the last
    // slot; null without slots.
    cObject* FindSlotObjectForItem(const cGraphics* item);
    // The first graphic of the i-th clue slot when it is visible, enabled and
    // has one.
    cGraphics* GetSlotGraphic(size_t index);
    // The helper slot or a clue slot shows a graphic of that name.
    bool HasItemInSlots(std::string_view name);
    bool IsSlotObject(const cObject* object) const;
    // How far the slot still has to travel to its place (0 for other objects).
    float GetSlotScrollRemainder(const cObject* slot) const;
    bool IsAnyGroupMemberHeld(std::string_view group);
    // The slots of the group's held members, in member order.
    void CollectGroupSlots(std::string_view group, std::vector<cObject*>& slots);

    // --- The bar (inventory_bar.cpp) ---

    // Adds units of the item (a part adds to its parent and marks itself
    // collected there). With animate a new slot starts empty-looking, for a
    // flight to fill. The item graphic, or null for an unknown item or a
    // count below 1.
    cGraphics* AddItem(const std::string& name, int32_t count, bool animate);
    // One unit of a splittable item, else all of it: the item graphic, or null
    // when it is not held. The last unit takes the slot with it.
    cGraphics* RemoveItem(const std::string& name);
    // Counters, locks, names, flights and the scroll buttons of every slot.
    void UpdateSlots();
    // Moves every slot towards its place in the strip by dt seconds.
    void Scroll(float dt);
    void ScrollToSlot(cObject* slot);
    // Brings the graphic's slot into view; the object that shows it, or null.
    cObject* ScrollToItem(cGraphics* graphic);
    // Sends a slot message to the item's slot (taken or put back, at once or
    // not) and fits its shown graphic to the slot again.
    void NotifySlot(cGraphics* item, bool taken, bool instantly);
    // Empties the bar and builds the item maker anew.
    void Reset();
    // Raises "$" + name of the group's held members and shows the item maker.
    void ShowItemMaker(const std::string* group);
    // Marks and counters of every slot again (a difficulty change).
    void RebuildItemViews();

    // --- Save records (inventory_save.cpp) ---

    // "game_inventory": the held items by name, the count (with the units
    // spent times 65536 when there are any), after the "sub" + part keys of
    // their collected parts.
    void Save(cSaveArchive& record);
    void Load(cSaveArchive& record);
    // "inventory_objects": the item maker's visibility ("visible") and state
    // ("item_maker").
    void SaveItemMakerPanel(cSaveArchive& record);
    void LoadItemMakerPanel(cSaveArchive& record);

    // --- State ---

    const std::vector<stItemDefinition*>& GetHeldItems() const { return m_held; }
    const std::vector<cObject*>& GetSlots() const { return m_slots; }
    cObject* GetItemMaker() const { return m_itemMaker; }
    cObject* GetSlotWindow() const { return m_slotWindow; }
    cObject* GetSlotTemplate() const { return m_slotTemplate; }
    cObject* GetLeftButton() const { return m_leftButton; }
    cObject* GetRightButton() const { return m_rightButton; }
    cObject* GetHelperSlot() const { return m_helperSlot; }
    cObject* GetPagerSlot() const { return m_pagerSlot; }
    cObject* GetCluesContainer() const { return m_cluesContainer; }
    int32_t GetVisibleSlotCount() const { return m_visibleSlots; }
    int32_t GetFirstVisible() const { return m_firstVisible; }
    // The play screen's scroll buttons move it; the caller lays out after.
    void SetFirstVisible(int32_t index) { m_firstVisible = index; }
    int32_t GetSlotStride() const { return m_slotStride; }
    int32_t GetTouchDistance() const { return m_touchDistance; }
    const PG50::TVec2& GetSlotOffset() const { return m_slotOffset; }
    const PG50::TRect& GetSlotRect() const { return m_slotRect; }
    const PG50::TRect& GetWindowRect() const { return m_windowRect; }
    float GetScrollDistanceFactor() const { return m_scrollD; }
    float GetScrollConstant() const { return m_scrollC; }
    float GetScrollMax() const { return m_scrollMax; }

private:
    // inventory.cpp
    void LoadItemDefinition(const PG50::TiXmlElement* element);
    void LoadItemIcon(const PG50::TiXmlElement* element);
    void LoadItemVideoIcon(const PG50::TiXmlElement* element);
    // Index of the held item, -1 when not held.
    int32_t HeldIndex(const stItemDefinition* definition) const;
    // The place of the slot of that index in the strip (slot offset added).
    PG50::TVec2 SlotPlace(size_t index) const;

    // inventory_bar.cpp
    cGraphics* AddItemChain(const std::string& name, int32_t count, bool animate, std::set<std::string>& seen);
    cObject* CreateSlotView(stItemDefinition& definition);
    void FitIconToSlot(stItemDefinition& definition);
    // Loads (when asked), centres and scales the graphic into the slot
    // rectangle; the scale.
    float FitToSlot(cGraphics* graphics, bool load);
    void UpdateScrollButtons();
    void ShowCounter(cObject* slot, const stItemDefinition& definition);
    void BuildItemMaker();
    // A slot of a held item whose mark and "_active" graphic follow the rule
    // of the plus indicator.
    void ApplyModifyMarks(cObject* slot, const stItemDefinition& definition, bool creating);

    cAidHost& m_host;
    GroupMap m_groups;
    DefinitionMap m_definitions;
    std::vector<stItemDefinition*> m_held;
    // Parallel to m_held; an entry is null once its object was destroyed
    // from outside.
    std::vector<cObject*> m_slots;

    cObject* m_itemMaker = nullptr;
    std::string m_itemMakerContainer;
    cObject* m_slotWindow = nullptr;
    cObject* m_slotTemplate = nullptr;
    cObject* m_leftButton = nullptr;
    cObject* m_rightButton = nullptr;
    cObject* m_helperSlot = nullptr;
    cObject* m_pagerSlot = nullptr;
    cObject* m_cluesContainer = nullptr;

    int32_t m_slotStride = 0;
    PG50::TVec2 m_slotOffset{0.0f, 0.0f};
    int32_t m_touchDistance = 0;
    int32_t m_visibleSlots = 0;
    int32_t m_firstVisible = 0;
    float m_scrollD = 0.0f;
    float m_scrollC = 0.0f;
    float m_scrollMax = 0.0f;
    PG50::TRect m_slotRect;
    PG50::TRect m_windowRect;
};
