// cInventory: adding and removing items, the slot views with their counters,
// locks and group marks, the strip's layout and scrolling, the item maker and
// the reset.
#include <algorithm>
#include <cfloat>
#include <cmath>
#include <limits>

#include <fmt/format.h>
#include <fmt/printf.h>

#include "aids/aid_host.h"
#include "aids/inventory.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "scene/transform_controller.h"
#include "script/event.h"

namespace {

// ApplyModifyMarks sends this to a slot after raising the slot's "_active" graphic to the top.
constexpr const char* kHideModifyActive = "$hide_modify_active";

// A shared graphic shown by a slot holds a reference while it is attached.
void Attach(cObject* slot, cGraphics* graphics) {
    // This reference is the slot's own, on top of the one the definition map keeps. Detach gives
    // it back, so each Attach needs one matching Detach.
    graphics->AddRef();
    slot->AddGraphics(graphics);
}

void Detach(cObject* slot, cGraphics* graphics) {
    // A shared picture may by now hang on another slot, or on none. Only its present owner may
    // drop the reference, otherwise one that belongs to another slot would be released.
    if (!graphics || graphics->GetOwner() != slot) return;
    slot->RemoveGraphics(graphics);
    graphics->Release();
}

// Drawn after every other graphic of the object.
void MoveToTop(cObject* object, cGraphics* graphics) {
    if (!graphics || graphics->GetOwner() != object) return;
    // Removing and adding again puts the graphic last in the drawing order. The reference count is
    // left alone, so this must not be replaced by Detach and Attach.
    object->RemoveGraphics(graphics);
    object->AddGraphics(graphics);
}

void HideAtOnce(cGraphics* graphics) {
    if (graphics) graphics->SetVisible(false, 0.0f);
}

// The slot's name with its index put in where the name asks for one
// ("slot_%d"); a name that is no usable format stays as it is.
std::string FormatSlotName(const std::string& name, size_t index) {
    // Once the index has been put in, no '%' is left, so UpdateSlots can pass the same name
    // through here again and get it back unchanged.
    if (name.find('%') == std::string::npos) return name;
    try {
        return fmt::sprintf(name, int(index));
    } catch (const fmt::format_error&) {
        return name;
    }
}

int32_t SaturatingAdd(int32_t a, int32_t b) {
    // The sum is taken in 64 bits, where two 32-bit values cannot overflow, and then clamped:
    // 2147483647 + 1 stays 2147483647.
    const int64_t sum = int64_t(a) + b;
    return int32_t(std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

// A float position as the strip counts it: truncated, kept in range.
int32_t Truncate(float x) {
    // Only a NaN differs from itself. It would pass through the clamp below, and its conversion to
    // an integer is undefined.
    if (!(x == x)) return 0;
    // The limits lie inside the int32_t range, so the cast is defined. It cuts towards zero: -0.5
    // becomes 0, and a slot half a pixel left of a window starting at 0 still counts as inside.
    return int32_t(std::clamp(x, -2.0e9f, 2.0e9f));
}

}  // namespace

// --- Adding and removing ---

cGraphics* cInventory::AddItem(const std::string& name, int32_t count, bool animate) {
    std::set<std::string> seen;
    return AddItemChain(name, count, animate, seen);
}

// Walks up from a part to the item that has no parent; that one alone enters the bar. On the way
// back each level marks its part in its parent if the parent is held. Each level returns its own
// item graphic, not that of the item that got the units.
cGraphics* cInventory::AddItemChain(const std::string& name, int32_t count, bool animate,
                                    std::set<std::string>& seen) {
    stItemDefinition* definition = FindDefinition(name);
    if (!definition) return nullptr;
    if (count < 1) {
        PG50::pfWriteDbg("cInventory::AddItem: %d units of %s; nothing added", count, name.c_str());
        return nullptr;
    }
    // The names met on this walk stop a loop in the definitions: with A a part of B and B a part
    // of A, the second visit to A ends here instead of recursing without end.
    if (!seen.insert(name).second) {
        PG50::pfWriteDbg("cInventory::AddItem: the parts of %s lead back to it; stopped there", name.c_str());
        return nullptr;
    }

    if (!definition->parentItem.empty()) {
        // A part never enters the bar: its parent does, and the part counts
        // as collected there.
        cGraphics* parentItem = AddItemChain(definition->parentItem, count, animate, seen);
        stItemDefinition* parent = FindDefinition(definition->parentItem);
        // A returned graphic does not prove that the parent is in the bar: a parent that is itself
        // a part returns its graphic without being held. The part is marked only in a parent that
        // really has a slot.
        if (parentItem && parent && parent->item == parentItem && HeldIndex(parent) >= 0) {
            for (auto& [icon, collected] : parent->parts) {
                if (icon && icon == definition->icon) collected = true;
            }
        }
    } else if (HeldIndex(definition) >= 0) {
        // An item already held keeps its slot and place; only its count grows, and maxCount does
        // not limit it here.
        definition->count = SaturatingAdd(definition->count, count);
    } else {
        // RemoveItem and Reset unload the pictures, so an item that comes back is loaded and
        // fitted to the slot rectangle again.
        if (definition->item && !definition->item->IsLoaded()) FitIconToSlot(*definition);
        definition->count = count;
        m_held.push_back(definition);
        // The new item is already counted, so the strip moves until it is the last one in view:
        // with 6 held and 5 visible the first visible index becomes 1.
        if (int64_t(m_held.size()) > m_visibleSlots) m_firstVisible = int32_t(m_held.size()) - m_visibleSlots;
        cObject* slot = CreateSlotView(*definition);
        if (slot) slot->LoadResources();
        // It looks empty until the flight that brings it lands.
        if (animate && slot) NotifySlot(definition->item, true, true);
    }
    UpdateSlots();

    // The item maker's child named like the group takes part in saving from the moment one of the
    // group's items is added.
    if (const std::string* group = FindGroupMember(definition->item); group && m_itemMaker) {
        if (cObject* child = m_itemMaker->FindChild(*group, true)) child->SetSavingEnabled(true);
    }
    return definition->item;
}

// A splittable item with count 3 and used 0 goes to 2 and 1, then to 1 and 2; the third call sets
// used to 3 and goes on to take the slot away. An item that cannot be split goes there at once,
// with all its units counted as spent.
cGraphics* cInventory::RemoveItem(const std::string& name) {
    stItemDefinition* definition = FindItemByName(name);
    if (!definition) return nullptr;
    cGraphics* item = definition->item;
    if (definition->splitAvailable) {
        definition->used = SaturatingAdd(definition->used, 1);
        if (definition->count > 1) {
            --definition->count;
            UpdateSlots();
            return item;
        }
    } else {
        definition->used = definition->maxCount;
    }

    definition->count = 0;
    if (item) item->Unload();
    if (definition->icon) definition->icon->Unload();
    const int32_t index = HeldIndex(definition);
    m_held.erase(m_held.begin() + index);
    // The strip follows the shorter list: with 6 held, 5 visible and first index 1, removing one
    // leaves 5 held and first index 0, with no gap at the right end.
    if (m_firstVisible > 0) --m_firstVisible;
    cObject* slot = size_t(index) < m_slots.size() ? m_slots[size_t(index)] : nullptr;
    // Flights are cancelled while the slot still exists and before its pictures are detached.
    m_host.CancelItemFlights(item, slot);
    for (auto& [icon, collected] : definition->parts) {
        if (!icon) continue;
        m_host.CancelItemFlights(icon, slot);
        icon->Unload();
        if (slot) Detach(slot, icon);
    }
    // The slot lets go of the shared pictures now: its deletion may wait
    // (inside a click), and a slot made meanwhile for the item takes them.
    if (slot) Detach(slot, definition->icon ? definition->icon : item);
    // The entry goes at the same index as the one in the held list, which keeps the two parallel,
    // and before the object is destroyed, so that the list does not keep a pointer to a dead slot.
    if (size_t(index) < m_slots.size()) m_slots.erase(m_slots.begin() + index);
    DestroyObject(slot);
    UpdateSlots();
    return item;
}

// --- Slot views ---

cObject* cInventory::CreateSlotView(stItemDefinition& definition) {
    // Without a slot window or a template the item is still held and counted, just without a view;
    // code that walks the slots has to skip the null entry.
    if (!m_slotWindow || !m_slotTemplate) {
        // The slot list stays parallel to the held list.
        m_slots.push_back(nullptr);
        return nullptr;
    }
    cObject* slot = CreateObjectByClassCode(m_slotTemplate->GetClassCode());
    slot->CopyFrom(*m_slotTemplate);
    // The size before the push is the index this slot is about to get.
    slot->SetPosition(SlotPlace(m_slots.size()));
    m_slotWindow->AddChild(slot);
    m_slots.push_back(slot);

    cGraphics* counter = slot->FindGraphics("count");
    cGraphics* lock = slot->FindGraphics("lock");
    cGraphics* shown = definition.icon ? definition.icon : definition.item;
    // An item without any picture still gets its slot, switched off and with counter and lock
    // hidden.
    if (!shown) {
        if (slot->IsEnabled()) slot->SetEnabled(false, false);
        HideAtOnce(counter);
        HideAtOnce(lock);
        return slot;
    }
    Attach(slot, shown);
    if (!slot->IsEnabled()) slot->SetEnabled(true, false);
    for (auto& [icon, collected] : definition.parts) {
        if (!icon) continue;
        // The icons of all parts are attached from the start, hidden until collected; UpdateSlots
        // later only switches their visibility. They are disabled, unlike the slot itself.
        Attach(slot, icon);
        icon->SetVisible(collected, 0.0f);
        icon->SetEnabled(false);
        icon->Load();
    }
    // The later call ends up on top, so the order is counter, mark, lock. ApplyModifyMarks may
    // then raise the mark and the "_active" graphic above these.
    MoveToTop(slot, counter);
    MoveToTop(slot, slot->FindGraphics(definition.modifyGroup));
    MoveToTop(slot, lock);
    ApplyModifyMarks(slot, definition, true);
    return slot;
}

// The mark shows only for an item in some group while the host shows the plus indicator. With
// creating set, the visibility of the "_active" graphic is left alone and the hide message is sent
// for an ungrouped item too; otherwise an ungrouped item has that graphic hidden and gets no
// message.
void cInventory::ApplyModifyMarks(cObject* slot, const stItemDefinition& definition, bool creating) {
    cGraphics* mark = slot->FindGraphics(definition.modifyGroup);
    cGraphics* active = slot->FindGraphics(definition.modifyGroup + "_active");
    const bool grouped = FindGroupMember(definition.item) != nullptr;
    const bool shown = m_host.IsPlusIndicatorShown();
    if (mark) {
        if (grouped) {
            MoveToTop(slot, mark);
            mark->SetVisible(shown, 0.0f);
        } else {
            HideAtOnce(mark);
        }
    }
    if (!creating && !grouped) {
        HideAtOnce(active);
        return;
    }
    if (!active) return;
    MoveToTop(slot, active);
    if (!creating) active->SetVisible(shown, 0.0f);
    m_host.SendMessageWithFlag(slot, kHideModifyActive, false);
}

float cInventory::FitToSlot(cGraphics* graphics, bool load) {
    if (load) graphics->Load();
    const int32_t width = graphics->GetWidth();
    const int32_t height = graphics->GetHeight();
    // A pivot of (0, 0) is taken as not set and replaced by the picture's centre; any other pivot
    // is kept.
    if (graphics->GetPivot() == PG50::TVec2(0.0f, 0.0f)) {
        graphics->SetPivot(PG50::TVec2(float(width) * 0.5f, float(height) * 0.5f));
    }
    graphics->SetPosition(PG50::TVec2(float(m_slotRect.left + m_slotRect.right) * 0.5f,
                                      float(m_slotRect.top + m_slotRect.bottom) * 0.5f));
    // A picture without size cannot be fitted: it keeps its own size.
    float scale = 1.0f;
    if (width > 0 && height > 0) {
        // The longer side decides, and both axes get the same scale, which keeps the proportions.
        // A 200 x 100 picture in an 80 x 60 rectangle gets 80 / 200 = 0.4 and is shown as 80 x 40.
        // A square picture goes by its height.
        scale = width > height ? float(m_slotRect.Width()) / float(width) : float(m_slotRect.Height()) / float(height);
    }
    graphics->SetScale(PG50::TVec2(scale, scale));
    return scale;
}

void cInventory::FitIconToSlot(stItemDefinition& definition) {
    if (definition.item) FitToSlot(definition.item, true);
    // The item graphic is loaded without a check because AddItemChain has just tested it; the icon
    // has a load state of its own.
    if (definition.icon && !definition.icon->IsLoaded()) FitToSlot(definition.icon, true);
}

void cInventory::NotifySlot(cGraphics* item, bool taken, bool instantly) {
    cObject* slot = FindSlotObjectForItem(item);
    stItemDefinition* held = FindItemByIcon(item);
    // FindSlotObjectForItem falls back to the last slot, so a slot alone does not prove that the
    // item is held; the second lookup does. For the graphic of a part it gives the parent, whose
    // picture is then fitted.
    if (!slot || !held) return;
    const char* message = taken ? (instantly ? kTakenInstantly : kTaken) : (instantly ? kPutInstantly : kPut);
    m_host.SendMessageWithFlag(slot, message, false);
    cGraphics* shown = held->icon ? held->icon : held->item;
    if (!shown) return;
    const float scale = FitToSlot(shown, false);
    if (cTransformController* controller = shown->GetController()) {
        // An animated picture has scale keys of its own, so the fit scale is worked into them as
        // well; the update by zero seconds follows without advancing time.
        controller->MultiplyScaleKeys(scale);
        controller->Update(0.0f);
    }
}

// --- Layout ---

void cInventory::UpdateScrollButtons() {
    bool left = false;
    bool right = false;
    const int64_t held = int64_t(m_held.size());
    if (m_visibleSlots < held) {
        left = m_firstVisible >= 1;
        // True while items remain beyond the right edge. With 8 held and 5 visible, first index 2
        // leaves 6 from there on, so the button is on; at index 3 exactly 5 are left and it goes
        // off.
        right = m_visibleSlots < held - m_firstVisible;
    }
    if (m_leftButton && m_leftButton->IsEnabled() != left) m_leftButton->SetEnabled(left, false);
    if (m_rightButton && m_rightButton->IsEnabled() != right) m_rightButton->SetEnabled(right, false);
}

// With maxCount 5, used 1 and count 2 the text is "2/4", units held over units not yet spent. When
// fewer than 2 are unspent, or maxCount is 1, the plain count is shown, and a count below 2 hides
// the counter.
void cInventory::ShowCounter(cObject* slot, const stItemDefinition& definition) {
    cGraphics* counter = slot->FindGraphics("count");
    if (!counter) return;
    const int64_t unspent = int64_t(definition.maxCount) - definition.used;
    std::string text;
    if (definition.maxCount >= 2 && unspent >= 2) {
        text = fmt::format("{}/{}", definition.count, unspent);
    } else if (definition.count < 2) {
        HideAtOnce(counter);
        return;
    } else {
        text = std::to_string(definition.count);
    }
    counter->SetText(PG50::str(text), false, true);
    counter->SetVisible(true, 0.0f);
    counter->SetOpacity(1.0f);
    if (counter->GetType() == kGraphicsParticles) counter->Restart();
    MoveToTop(slot, counter);
}

void cInventory::UpdateSlots() {
    UpdateScrollButtons();
    // Handlers of the slots' events may change the bar: every step reads it
    // afresh.
    for (size_t i = 0; i < m_held.size() && i < m_slots.size(); ++i) {
        cObject* slot = m_slots[i];
        if (!slot) continue;
        stItemDefinition& definition = *m_held[i];
        slot->SetName(FormatSlotName(slot->GetName(), i));
        for (auto& [icon, collected] : definition.parts) {
            if (!icon) continue;
            if (cGraphics* shownPart = slot->FindGraphics(icon->GetName())) {
                shownPart->SetVisible(collected, 0.0f);
                shownPart->Load();
            }
        }
        if (cGraphics* lock = slot->FindGraphics("lock")) {
            lock->SetEnabled(false);
            // A disabled item graphic is what makes an item locked.
            lock->SetVisible(definition.item && !definition.item->IsEnabled(), 0.0f);
            const cGraphics* shown = definition.icon ? definition.icon : definition.item;
            if (shown && !shown->IsEnabled()) MoveToTop(slot, lock);
        }
        ShowCounter(slot, definition);
        // A flight of this item is pointed at the slot that shows it now.
        if (definition.item) m_host.RetargetItemFlight(definition.item, slot);
    }
}

// Each slot heads for its own place at a speed made of a constant part and a part that grows with
// the distance, so it slows down on approach. Crossing the window's edges enables or disables it
// and sends "$appear" or "$disappear". A change of m_firstVisible becomes visible only through
// these calls.
void cInventory::Scroll(float dt) {
    const float left = float(m_windowRect.left);
    const float right = float(m_windowRect.right);
    for (size_t i = 0; i < m_slots.size(); ++i) {
        cObject* slot = m_slots[i];
        if (!slot) continue;
        PG50::TVec2 position = slot->GetPosition();
        // Strip positions are reckoned without the slot offset, which is added back before the
        // slot is moved.
        float x = position.x - m_slotOffset.x;
        int32_t xi = Truncate(x);
        const bool insideBefore = xi >= left && float(int64_t(xi) + m_slotStride) <= right;
        // The touch distance loosens the test at both edges. With a window from 0 to 300, stride
        // 100 and touch distance 20, a slot is inside from 0 to 200 but touching from -20 to 220.
        const bool touchingBefore = float(int64_t(xi) + m_touchDistance) >= left &&
                                    float(int64_t(xi) + m_slotStride - m_touchDistance) <= right;

        // With the window's left at 0, stride 100 and first index 2, slot 3 belongs at 100 and
        // slot 0 at -200, outside the window.
        const float target = float(int64_t(m_windowRect.left) + int64_t(m_slotStride) * (int64_t(i) - m_firstVisible));
        const float distance = target - x;
        const float sign = distance < 0.0f ? -1.0f : 1.0f;
        float speed = m_scrollC * sign + m_scrollD * distance;
        // Only the rightward speed has a cap.
        if (speed > m_scrollMax) speed = m_scrollMax;
        const float step = speed * dt;
        // A step that would overshoot ends exactly on the target. With a constant of 50, a factor
        // of 4 and 2 units to go, the speed is 58; 0.1 seconds would give 5.8, so the slot stops
        // at its place instead of swinging around it.
        if (std::fabs(step) > std::fabs(distance)) {
            x = target;
        } else {
            x += step;
        }
        position.x = x + m_slotOffset.x;
        slot->SetPosition(position);

        xi = Truncate(x);
        const bool insideNow = xi >= left && float(int64_t(xi) + m_slotStride) <= right;
        const bool touchingNow = float(int64_t(xi) + m_touchDistance) >= left &&
                                 float(int64_t(xi) + m_slotStride - m_touchDistance) <= right;
        if (!touchingBefore && touchingNow) {
            if (!slot->IsEnabled()) slot->SetEnabled(true, false);
            m_host.SendMessageWithFlag(slot, "$appear", false);
        }
        // The "$appear" handler may have changed the bar, so the slot is touched again only if it
        // still stands at this index.
        if (i >= m_slots.size() || m_slots[i] != slot) continue;
        // A slot leaving the window goes off as soon as it is no longer wholly inside, while one
        // coming in is on from the first touch. The second test catches enabled slots that lie
        // outside without having been inside before.
        if ((insideBefore && !insideNow) || (slot->IsEnabled() && !touchingNow)) {
            if (slot->IsEnabled()) slot->SetEnabled(false, false);
            m_host.SendMessageWithFlag(slot, "$disappear", false);
        }
    }
}

void cInventory::ScrollToSlot(cObject* slot) {
    if (!slot) return;
    for (size_t i = 0; i < m_slots.size() && i < m_held.size(); ++i) {
        if (m_slots[i] != slot) continue;
        const int32_t index = int32_t(i);
        if (index < m_firstVisible) {
            m_firstVisible = index;
        } else if (int64_t(index) >= int64_t(m_firstVisible) + m_visibleSlots) {
            // Scrolls just far enough to make the slot the last visible one: index 7 with 5
            // visible gives first index 3. A slot already in view returns without any update.
            m_firstVisible = index + 1 - m_visibleSlots;
        } else {
            return;
        }
        UpdateSlots();
        return;
    }
}

// Clue slots are searched first, then the helper slot, then the bar; only a match in the bar
// scrolls. The bar is matched by item graphic, but the result is the owner of the picture shown,
// which may be the icon.
cObject* cInventory::ScrollToItem(cGraphics* graphic) {
    if (!graphic) return nullptr;
    if (m_cluesContainer) {
        for (cObject* clue : m_cluesContainer->GetChildren()) {
            if (!clue->GetGraphics().empty() && clue->GetGraphics().front() == graphic) return clue;
        }
    }
    if (cObject* helper = m_helperSlot; helper && helper->IsVisible() && helper->IsEnabled() &&
                                         !helper->GetGraphics().empty() && helper->GetGraphics().front() == graphic) {
        return helper;
    }
    for (size_t i = 0; i < m_held.size(); ++i) {
        const stItemDefinition* definition = m_held[i];
        if (definition->item != graphic) continue;
        if (i < m_slots.size() && m_slots[i]) ScrollToSlot(m_slots[i]);
        const cGraphics* shown = definition->icon ? definition->icon : definition->item;
        return shown->GetOwner();
    }
    return nullptr;
}

// --- Reset, the item maker, the marks ---

void cInventory::Reset() {
    for (size_t i = 0; i < m_held.size(); ++i) {
        stItemDefinition& definition = *m_held[i];
        cObject* slot = i < m_slots.size() ? m_slots[i] : nullptr;
        for (cGraphics* graphics : {definition.item, definition.icon, definition.videoIcon}) {
            if (!graphics) continue;
            graphics->Unload();
            m_host.CancelItemFlights(graphics, slot);
        }
        for (auto& [icon, collected] : definition.parts) {
            collected = false;
            if (!icon) continue;
            icon->Unload();
            m_host.CancelItemFlights(icon, slot);
            if (slot) Detach(slot, icon);
        }
        if (slot) Detach(slot, definition.icon ? definition.icon : definition.item);
    }
    m_held.clear();
    std::vector<cObject*> slots;
    // The member list is emptied before any slot is destroyed, so code that runs during the
    // destruction finds an empty bar.
    slots.swap(m_slots);
    for (cObject* slot : slots) DestroyObject(slot);
    m_firstVisible = 0;

    if (cObject* maker = m_itemMaker) {
        // The pointer is cleared before the panel is destroyed, and a new panel is built only
        // where there was one.
        m_itemMaker = nullptr;
        DestroyObject(maker);
        BuildItemMaker();
    }
    // All definitions are cleared, not just the held ones: an item that has left the bar still
    // carries its spent units.
    for (auto& [name, definition] : m_definitions) definition.count = definition.used = 0;
    UpdateSlots();
}

void cInventory::ShowItemMaker(const std::string* group) {
    cObject* maker = m_itemMaker;
    if (!maker) return;
    // A null or unknown group raises no flags, but the panel is shown all the same.
    if (const Group* members = group ? FindGroup(*group) : nullptr) {
        for (const cGraphics* member : *members) {
            if (GetItemCount(member) >= 1) m_host.SetFlag("$" + member->GetName(), true);
        }
    }
    if (!maker->IsVisible()) maker->SetVisible(true, m_host.GetDefaultFadeTime(), false);
}

// Puts the graphics of existing slots in the same order as CreateSlotView does, then applies the
// marks with creating off, so that the "_active" graphic follows the plus indicator as it is now.
void cInventory::RebuildItemViews() {
    for (size_t i = 0; i < m_held.size() && i < m_slots.size(); ++i) {
        cObject* slot = m_slots[i];
        if (!slot) continue;
        const stItemDefinition& definition = *m_held[i];
        MoveToTop(slot, slot->FindGraphics("count"));
        MoveToTop(slot, slot->FindGraphics(definition.modifyGroup));
        MoveToTop(slot, slot->FindGraphics("lock"));
        ApplyModifyMarks(slot, definition, false);
    }
}
