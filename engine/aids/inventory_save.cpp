// cInventory: the save records "game_inventory" (the held items) and
// "inventory_objects" (the item maker).
#include <algorithm>
#include <cfloat>
#include <set>
#include <string>

#include "aids/inventory.h"
#include "core/save_archive.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// A count shares its stored value with the units spent: count + spent x 65536
// in a signed 32-bit integer.
constexpr int32_t kCountLimit = 65535;
constexpr int32_t kSpentLimit = 32767;
constexpr int32_t kSpentUnit = 65536;

}  // namespace

void cInventory::Save(cSaveArchive& record) {
    for (const stItemDefinition* definition : m_held) {
        if (!definition->item) continue;
        for (const auto& [icon, collected] : definition->parts) {
            if (icon && collected) record.PutBool("sub" + icon->GetName(), true);
        }
        const std::string& name = definition->item->GetName();
        int32_t count = definition->count;
        int32_t spent = std::max(definition->used, 0);
        if (count > kCountLimit || spent > kSpentLimit) {
            PG50::pfWriteDbg("cInventory::Save: %s holds %d units with %d spent; saved as %d and %d", name.c_str(),
                             count, spent, std::min(count, kCountLimit), std::min(spent, kSpentLimit));
            count = std::min(count, kCountLimit);
            spent = std::min(spent, kSpentLimit);
        }
        record.PutInt(name, spent != 0 ? spent * kSpentUnit + count : count);
    }
}

void cInventory::Load(cSaveArchive& record) {
    const int members = record.GetMemberCount();
    std::set<std::string> taken;
    for (int i = 0; i < members; ++i) {
        const rapidjson::Value* value = record.GetValueAt(i);
        // The parts' marks ("sub" + part) are read with their item.
        if (!value || value->IsBool()) continue;
        const std::string name = record.GetStringAt(i);
        if (!value->IsInt() || value->GetInt() < 0) {
            PG50::pfWriteDbg("cInventory::Load: %s is no count of units; dropped", name.c_str());
            continue;
        }
        // An edited record may name an item twice: the units would add up.
        if (!taken.insert(name).second) {
            PG50::pfWriteDbg("cInventory::Load: %s is stored twice; the second is dropped", name.c_str());
            continue;
        }
        const int32_t stored = value->GetInt();
        stItemDefinition* definition = FindDefinition(name);
        if (!definition) {
            PG50::pfWriteDbg("cInventory::Load: there is no item %s; dropped", name.c_str());
            continue;
        }
        if (stored >= kSpentUnit) definition->used = stored / kSpentUnit;
        for (auto& [icon, collected] : definition->parts) {
            if (!icon) continue;
            const rapidjson::Value* mark = record.FindObject("sub" + icon->GetName());
            if (mark && mark->IsBool()) collected = mark->GetBool();
        }
        int32_t units = stored % kSpentUnit;
        // A counted item (its counter shows the full number) never holds more
        // than that; one of a single unit may hold several.
        if (definition->maxCount >= 2 && units > definition->maxCount) {
            PG50::pfWriteDbg("cInventory::Load: %s holds %d units, more than its %d; %d are kept", name.c_str(),
                             units, definition->maxCount, definition->maxCount);
            units = definition->maxCount;
        }
        for (int32_t unit = units; unit > 0; --unit) AddItem(name, 1, false);
    }
    // Every slot straight onto its place.
    Scroll(FLT_MAX);
}

void cInventory::SaveItemMakerPanel(cSaveArchive& record) {
    cObject* maker = m_itemMaker;
    if (!maker) return;
    const bool visible = maker->IsVisible();
    record.PutBool("visible", visible);
    // Saved as closed, so a continued game opens it only when it was open.
    maker->SetVisible(false, 0.0f, false);
    cSaveArchive state;
    state.SetCurrentObject(record, record.PutNewObject("item_maker"));
    maker->SaveState(state, std::string());
    if (visible && m_itemMaker == maker) maker->SetVisible(true, 0.0f, false);
}

void cInventory::LoadItemMakerPanel(cSaveArchive& record) {
    cObject* maker = m_itemMaker;
    if (!maker) return;
    bool visible = maker->IsVisible();
    record.GetBool("visible", visible);
    if (maker->IsVisible()) maker->SetVisible(false, 0.0f, false);
    cSaveArchive state;
    if (state.ReadNested(record, "item_maker")) maker->LoadState(state, std::string());
    if (m_itemMaker != maker) return;
    // The state's own flag is set without events: the panel is hidden, then
    // opened as it was, so it joins the modal stack when it is modal.
    if (maker->IsVisible()) maker->SetVisible(false, 0.0f, false);
    if (visible) maker->SetVisible(true, 0.0f, false);
}
