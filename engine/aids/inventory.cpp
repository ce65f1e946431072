// cInventory: the making-items and slot layout files, the item groups, the
// item maker's construction, and the lookups over definitions and held items.
#include "aids/inventory.h"

#include <algorithm>

#include "aids/aid_host.h"
#include "core/xml_document.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "script/script_host.h"

using PG50::TiXmlElement;
using PG50::TiXmlNode;

namespace {

// Wider than the largest screen the game runs on, a stride shows no second
// slot; it multiplies slot numbers, so it is held far from the int bound.
constexpr int kMaxSlotStride = 16384;

// The GUI and its item files belong to no location: bare asset names stay as
// written while they load.
class cGuiAssetScope {
public:
    // Scopes may nest, as when LoadItemDefinitions calls BuildItemMaker: the inner one puts back
    // what the outer one set, and the outer one then puts back the location's folder.
    cGuiAssetScope() : m_saved(GetScriptHost().GetAssetFolder()) { GetScriptHost().SetAssetFolder(std::string()); }
    ~cGuiAssetScope() { GetScriptHost().SetAssetFolder(m_saved); }
    // A copy would restore the folder a second time, at the wrong moment.
    cGuiAssetScope(const cGuiAssetScope&) = delete;
    cGuiAssetScope& operator=(const cGuiAssetScope&) = delete;

private:
    std::string m_saved;
};

// A graphic read from a graphics element, owned by the caller; null for an
// element whose graphic has no name (an item is known by nothing else).
cGraphics* ReadNamedGraphics(const TiXmlElement* element, const char* kind) {
    auto* graphics = new cGraphics();
    graphics->LoadFromXml(element);
    if (!graphics->GetName().empty()) return graphics;
    PG50::pfWriteDbg("cInventory: an \"%s\" element without a name is dropped", kind);
    graphics->Release();
    return nullptr;
}

}  // namespace

cInventory::cInventory(cAidHost& host) : m_host(host) {
    m_slots.reserve(8);
    m_held.reserve(8);
}

// The definitions own their three graphics, one reference each. The groups hold the same item
// pointers without a reference of their own, so nothing is released for them.
cInventory::~cInventory() {
    for (auto& [name, definition] : m_definitions) {
        for (cGraphics** graphics : {&definition.item, &definition.icon, &definition.videoIcon}) {
            if (*graphics) (*graphics)->Release();
            *graphics = nullptr;
        }
        // The parts are icons owned by the part's own definition; releasing them here as well
        // would release them twice.
        definition.parts.clear();
    }
    cObject* slotTemplate = m_slotTemplate;
    // The member is cleared before the object is destroyed, so that code run by the destruction
    // does not reach the dying template through it.
    m_slotTemplate = nullptr;
    DestroyObject(slotTemplate);
}

// --- The files ---

void cInventory::LoadItemDefinitions(const std::string& fileName) {
    cXmlDocument document(fileName);
    if (!document.IsLoaded()) {
        PG50::pfWriteDbg("cInventory: the making-items file %s did not load; the bar holds nothing",
                         fileName.c_str());
        return;
    }
    const TiXmlNode* root = XmlFindNode(document.GetDocument(), "root");
    if (!root) {
        PG50::pfWriteDbg("cInventory: the making-items file %s has no root; the bar holds nothing", fileName.c_str());
        return;
    }
    cGuiAssetScope guiAssets;
    // The container's name has to be read before BuildItemMaker, which returns at once while the
    // name is empty.
    XmlGetString(XmlFindNode(root, "makingitems"), "container", m_itemMakerContainer);
    BuildItemMaker();
    // Every kind after the one before: an icon may come before its item.
    for (const TiXmlElement* e = root->FirstChildElement("item"); e; e = e->NextSiblingElement("item")) {
        LoadItemDefinition(e);
    }
    for (const TiXmlElement* e = root->FirstChildElement("icon"); e; e = e->NextSiblingElement("icon")) {
        LoadItemIcon(e);
    }
    for (const TiXmlElement* e = root->FirstChildElement("video_icon"); e; e = e->NextSiblingElement("video_icon")) {
        LoadItemVideoIcon(e);
    }
}

void cInventory::LoadItemDefinition(const TiXmlElement* element) {
    cGraphics* graphics = ReadNamedGraphics(element, "item");
    if (!graphics) return;
    const std::string name = graphics->GetName();
    // The first definition of a name wins; a later one is released before any group can point at
    // it.
    if (m_definitions.count(name)) {
        graphics->Release();
        return;
    }
    stItemDefinition& definition = m_definitions[name];
    definition.item = graphics;
    std::string group;
    XmlGetString(element, "group", group);
    XmlGetInt(element, "max_count", definition.maxCount);
    XmlGetFloat(element, "offset_x", definition.offset.x);
    XmlGetFloat(element, "offset_y", definition.offset.y);
    XmlGetBool(element, definition.splitAvailable, "split_available");
    XmlGetString(element, "parent_item", definition.parentItem);
    XmlGetString(element, "modify_group", definition.modifyGroup);
    // The group gets the item graphic, not the icon, because GetItemCount and CollectGroupSlots
    // compare members with a definition's item by pointer.
    if (!group.empty()) AddGroupMember(group, graphics);
}

void cInventory::LoadItemIcon(const TiXmlElement* element) {
    cGraphics* icon = ReadNamedGraphics(element, "icon");
    if (!icon) return;
    stItemDefinition* definition = FindDefinition(icon->GetName());
    // An icon for an unknown item, or a second icon for the same one, is dropped here, before the
    // parent's parts could keep a pointer to it.
    if (!definition || definition->icon) {
        icon->Release();
        return;
    }
    if (!definition->parentItem.empty()) {
        // A part's icon is listed with its parent as well. The parent may stand anywhere among the
        // items, since they are all loaded by now; if there is no such parent, the icon still goes
        // to its own definition.
        if (stItemDefinition* parent = FindDefinition(definition->parentItem)) parent->parts.emplace_back(icon, false);
    }
    definition->icon = icon;
}

void cInventory::LoadItemVideoIcon(const TiXmlElement* element) {
    cGraphics* videoIcon = ReadNamedGraphics(element, "video_icon");
    if (!videoIcon) return;
    stItemDefinition* definition = FindDefinition(videoIcon->GetName());
    if (!definition || definition->videoIcon) {
        videoIcon->Release();
        return;
    }
    definition->videoIcon = videoIcon;
}

void cInventory::BuildItemMaker() {
    if (m_itemMakerContainer.empty()) return;
    cXmlDocument* game = m_host.GetGameDocument();
    // The maker's description comes from the game document, while the name of its container came
    // from the making-items file; both have to be there.
    const TiXmlNode* node = game && game->IsLoaded() ? XmlFindNode(game->GetDocument(), "root/makingitems") : nullptr;
    cObject* gui = GetScriptHost().GetGuiRoot();
    // The container may be the GUI root itself or one of its descendants.
    cObject* parent = gui ? (gui->GetName() == m_itemMakerContainer ? gui : gui->FindChild(m_itemMakerContainer, true))
                          : nullptr;
    if (!node || !node->ToElement() || !parent) return;
    cGuiAssetScope guiAssets;
    auto* maker = new cObject();
    maker->LoadFromXml(game, node->ToElement());
    maker->LoadResources();
    // From here the maker lives in the GUI tree. m_itemMaker only points at it: the destructor
    // leaves it alone, and ForgetObject clears the pointer when the object goes.
    parent->AddChild(maker);
    m_itemMaker = maker;
}

// The template and the geometry are read independently: a file with only one of them leaves the
// values of the other as they were. A second call replaces the earlier template.
void cInventory::LoadLayout(const std::string& fileName) {
    cXmlDocument document(fileName);
    if (!document.IsLoaded()) {
        PG50::pfWriteDbg("cInventory: the slot layout file %s did not load", fileName.c_str());
        return;
    }
    const TiXmlNode* top = document.GetDocument();
    if (const TiXmlNode* node = XmlFindNode(top, "root/slot_template/object"); node && node->ToElement()) {
        cObject* previous = m_slotTemplate;
        m_slotTemplate = nullptr;
        DestroyObject(previous);
        std::string type = "simple";
        XmlGetString(node, "type", type);
        cGuiAssetScope guiAssets;
        cObject* slotTemplate = CreateObjectByType(type);
        slotTemplate->LoadFromXml(&document, node->ToElement());
        slotTemplate->LoadResources();
        m_slotTemplate = slotTemplate;

        const PG50::TRect area = slotTemplate->GetArea();
        // A relative area is judged by its resolved rectangle, but m_slotRect keeps the area in
        // the form the template gives it.
        const PG50::TRect tested = slotTemplate->IsAreaRelative() ? slotTemplate->GetAreaRect(true) : area;
        if (tested.Width() > 0 && tested.Height() > 0) {
            m_slotRect = area;
        } else if (const cGraphics* first = slotTemplate->GetGraphicsAt(0)) {
            // Without a usable area the first graphic sets the size: one of 64 by 48 gives the
            // rectangle 0, 0, 64, 48.
            m_slotRect = PG50::TRect(0, 0, first->GetWidth(), first->GetHeight());
        } else {
            m_slotRect = PG50::TRect();
        }
    }
    if (const TiXmlNode* geometry = XmlFindNode(top, "root/geometry")) {
        // The stride is read with bounds because BindPanel divides by it and SlotPlace multiplies
        // slot numbers by it.
        XmlGetIntInRange(geometry, "slot_stride", m_slotStride, 1, kMaxSlotStride);
        XmlGetFloat(geometry, "slot_offset_x", m_slotOffset.x);
        XmlGetFloat(geometry, "slot_offset_y", m_slotOffset.y);
        XmlGetInt(geometry, "touch_distance", m_touchDistance);
        // The scroll speed stands beside the geometry element, yet it is read only when that
        // element is present.
        const TiXmlNode* speed = XmlFindNode(top, "root/scroll_speed");
        XmlGetFloat(speed, "d", m_scrollD);
        XmlGetFloat(speed, "c", m_scrollC);
        XmlGetFloat(speed, "max", m_scrollMax);
    }
}

// Load the layout before binding: the number of visible slots is worked out here from the stride
// of that moment. A panel without "inv_slots" leaves the window rectangle as it was.
void cInventory::BindPanel(cObject* panel) {
    if (!panel) return;
    m_slotWindow = panel->FindChild("inv_slots", true);
    m_leftButton = panel->FindChild("inv_left", true);
    m_rightButton = panel->FindChild("inv_right", true);
    if (m_slotWindow) m_windowRect = m_slotWindow->GetArea();
    if (m_slotStride > 0) {
        // Whole slots only: a window 500 wide with a stride of 90 shows 5, and the remaining 50
        // are not counted.
        m_visibleSlots = m_windowRect.Width() / m_slotStride;
    } else {
        // Nothing fits a strip whose slots do not advance.
        m_visibleSlots = 0;
        PG50::pfWriteDbg("cInventory: the slot stride %d is not positive; no slot is in view", m_slotStride);
    }
    UpdateSlots();
}

void cInventory::SetSlots(cObject* helper, cObject* pager, cObject* clues) {
    m_helperSlot = helper;
    m_pagerSlot = pager;
    m_cluesContainer = clues;
}

// The objects named here are borrowed, so this has to be called when one is destroyed, or the
// later lookups would read a dead object. The slot template is not among them, as this class
// destroys it itself.
void cInventory::ForgetObject(const cObject* object) {
    if (!object) return;
    for (cObject** slot : {&m_itemMaker, &m_slotWindow, &m_leftButton, &m_rightButton, &m_helperSlot, &m_pagerSlot,
                           &m_cluesContainer}) {
        if (*slot == object) *slot = nullptr;
    }
    // The entry is set to null, not erased: slot i shows held item i, and erasing would shift the
    // later slots onto the wrong items. The const_cast only gives std::replace a matching type;
    // the object is not changed.
    std::replace(m_slots.begin(), m_slots.end(), const_cast<cObject*>(object), static_cast<cObject*>(nullptr));
}

// --- Groups and definitions ---

void cInventory::AddGroupMember(const std::string& group, cGraphics* item) {
    Group& members = m_groups[group];
    // Members keep the order in which they were added, and a repeated one is ignored, so
    // CollectGroupSlots does not report its slot twice.
    if (std::find(members.begin(), members.end(), item) == members.end()) members.push_back(item);
}

const cInventory::Group* cInventory::FindGroup(std::string_view group) const {
    // Searching by string_view avoids building a string, but needs the map to allow lookup by a
    // type other than its key.
    const auto it = m_groups.find(group);
    return it == m_groups.end() ? nullptr : &it->second;
}

// The result is the name of the group that holds the item, as a pointer to the map's own key, not
// the name of a member. If several groups hold it, the first in map order is given.
const std::string* cInventory::FindGroupMember(const cGraphics* item) const {
    if (!item) return nullptr;
    for (const auto& [name, members] : m_groups) {
        if (std::find(members.begin(), members.end(), item) != members.end()) return &name;
    }
    return nullptr;
}

stItemDefinition* cInventory::FindDefinition(std::string_view name) {
    const auto it = m_definitions.find(name);
    return it == m_definitions.end() ? nullptr : &it->second;
}

// Searches all definitions, held or not. The icon is preferred, the item graphic stands in for a
// missing one, and an unknown name gives null.
cGraphics* cInventory::LookupEntryByName(std::string_view name) {
    const stItemDefinition* definition = FindDefinition(name);
    if (!definition) return nullptr;
    return definition->icon ? definition->icon : definition->item;
}

cGraphics* cInventory::GetIcon(cGraphics* item) {
    if (!item) return nullptr;
    const stItemDefinition* definition = FindDefinition(item->GetName());
    // An item without a definition or an icon stands for itself, so the result is null only for a
    // null item.
    return definition && definition->icon ? definition->icon : item;
}

cGraphics* cInventory::GetVideoIcon(cGraphics* item) {
    if (!item) return nullptr;
    const stItemDefinition* definition = FindDefinition(item->GetName());
    return definition && definition->icon ? definition->videoIcon : nullptr;
}

bool cInventory::GetItemOffset(const cGraphics* item, PG50::TVec2& offset) {
    const stItemDefinition* definition = item ? FindDefinition(item->GetName()) : nullptr;
    // An offset of exactly 0, 0 counts as none, and the caller's value is left untouched; 0, 5 is
    // a real offset.
    if (!definition || (definition->offset.x == 0.0f && definition->offset.y == 0.0f)) return false;
    offset = definition->offset;
    return true;
}

// --- Held items ---

int32_t cInventory::HeldIndex(const stItemDefinition* definition) const {
    const auto it = std::find(m_held.begin(), m_held.end(), definition);
    return it == m_held.end() ? -1 : int32_t(it - m_held.begin());
}

PG50::TVec2 cInventory::SlotPlace(size_t index) const {
    // As the bar's scrolling places them, in 64 bits.
    const float x = float(int64_t(m_windowRect.left) + int64_t(m_slotStride) * (int64_t(index) - m_firstVisible));
    return PG50::TVec2(x + m_slotOffset.x, float(m_windowRect.top) + m_slotOffset.y);
}

int32_t cInventory::GetItemCount(const cGraphics* item) const {
    for (const stItemDefinition* definition : m_held) {
        // Compared by pointer, so an icon passed in place of its item gives 0.
        if (definition->item == item) return definition->count;
    }
    return 0;
}

stItemDefinition* cInventory::FindItemByName(std::string_view name) {
    for (stItemDefinition* definition : m_held) {
        if (definition->item && definition->item->GetName() == name) return definition;
    }
    return nullptr;
}

stItemDefinition* cInventory::FindItemByIcon(const cGraphics* graphic) {
    if (!graphic) return nullptr;
    for (stItemDefinition* definition : m_held) {
        if (definition->item == graphic) return definition;
    }
    // Any other graphic counts only if its name belongs to a part: then the parent item is
    // returned, provided it is held. The part itself need not be held.
    const stItemDefinition* part = FindDefinition(graphic->GetName());
    return part && !part->parentItem.empty() ? FindItemByName(part->parentItem) : nullptr;
}

cGraphics* cInventory::FindItemByObject(const cObject* slot) {
    if (!slot) return nullptr;
    // Slots and held items are paired by index. Either list may be the longer one, so the loop
    // stops at the shorter.
    for (size_t i = 0; i < m_slots.size() && i < m_held.size(); ++i) {
        if (m_slots[i] == slot) return m_held[i]->item;
    }
    return nullptr;
}

bool cInventory::HasWholeItem(std::string_view name) {
    const stItemDefinition* definition = FindItemByName(name);
    if (!definition) return false;
    // Pieces already used count towards the whole: with a maximum of 5 and 2 used, holding 3 is
    // enough and holding 2 is not. An item that can be split passes with any held entry. The
    // subtraction is in 64 bits so that it cannot overflow.
    return definition->splitAvailable || int64_t(definition->count) >= int64_t(definition->maxCount) - definition->used;
}

cGraphics* cInventory::GetSlotGraphic(size_t index) {
    if (!m_cluesContainer || index >= m_cluesContainer->GetChildren().size()) return nullptr;
    const cObject* clue = m_cluesContainer->ChildAt(index);
    // A hidden or disabled clue is treated like an empty one, so the searches below pass over it.
    if (!clue->IsVisible() || !clue->IsEnabled() || clue->GetGraphics().empty()) return nullptr;
    return clue->GetGraphics().front();
}

bool cInventory::HasItemInSlots(std::string_view name) {
    if (m_cluesContainer) {
        for (size_t i = 0; i < m_cluesContainer->GetChildren().size(); ++i) {
            const cGraphics* graphics = GetSlotGraphic(i);
            if (graphics && graphics->GetName() == name) return true;
        }
    }
    const cObject* helper = m_helperSlot;
    if (helper && helper->IsVisible() && helper->IsEnabled() && !helper->GetGraphics().empty()) {
        // Only the helper's first graphic is compared here, while FindSlotGraphic looks for the
        // name among its graphics.
        return helper->GetGraphics().front()->GetName() == name;
    }
    return false;
}

// The places are tried in a fixed order, clues, then helper, then held items, and the first match
// wins. Unlike HasItemInSlots, this also finds items of the bar, and gives their icon if they have
// one.
cGraphics* cInventory::FindSlotGraphic(std::string_view name) {
    if (m_cluesContainer) {
        for (size_t i = 0; i < m_cluesContainer->GetChildren().size(); ++i) {
            cGraphics* graphics = GetSlotGraphic(i);
            if (graphics && graphics->GetName() == name) return graphics;
        }
    }
    const cObject* helper = m_helperSlot;
    if (helper && helper->IsVisible() && helper->IsEnabled() && !helper->GetGraphics().empty()) {
        if (cGraphics* graphics = helper->FindGraphics(std::string(name))) return graphics;
    }
    if (const stItemDefinition* definition = FindItemByName(name)) {
        return definition->icon ? definition->icon : definition->item;
    }
    return nullptr;
}

cObject* cInventory::FindSlotObjectForItem(const cGraphics* item) {
    cObject* last = nullptr;
    for (cObject* slot : m_slots) {
        if (!slot) continue;
        if (item && slot->FindGraphics(item->GetName())) return slot;
        last = slot;
    }
    // Without a match the last existing slot is returned, so a result does not prove that the item
    // is shown there. Null means that there are no slot objects at all.
    return last;
}

bool cInventory::IsSlotObject(const cObject* object) const {
    // Null is refused first, because ForgetObject leaves nulls in m_slots and a null object would
    // match one of them.
    return object && std::find(m_slots.begin(), m_slots.end(), object) != m_slots.end();
}

float cInventory::GetSlotScrollRemainder(const cObject* slot) const {
    for (size_t i = 0; i < m_slots.size(); ++i) {
        // The distance still to go, with its sign: a slot due at 190 that now stands at 220 gives
        // -30. An unknown slot gives 0, the same as one that has arrived.
        if (slot && m_slots[i] == slot) return SlotPlace(i).x - slot->GetPosition().x;
    }
    return 0.0f;
}

bool cInventory::IsAnyGroupMemberHeld(std::string_view group) {
    const Group* members = FindGroup(group);
    if (!members) return false;
    // A held entry whose count is 0 does not make the group held.
    return std::any_of(members->begin(), members->end(), [this](const cGraphics* item) { return GetItemCount(item) >= 1; });
}

void cInventory::CollectGroupSlots(std::string_view group, std::vector<cObject*>& slots) {
    const Group* members = FindGroup(group);
    if (!members) return;
    // The outer loop runs over the group, so the slots come in the group's order, not the bar's.
    // They are added to what the caller's vector already holds.
    for (const cGraphics* item : *members) {
        for (size_t i = 0; i < m_held.size() && i < m_slots.size(); ++i) {
            if (m_held[i]->item == item && m_slots[i]) slots.push_back(m_slots[i]);
        }
    }
}
