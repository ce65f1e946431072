// cHogState: the groups, the list and its text slots, picking, the flights
// of found objects to their slots and the strokes that cross slots out.
#include <algorithm>
#include <cstdio>

#include "game/game_controller.h"
#include "game/state_services.h"
#include "hog/hog_state.h"
#include "objects/static_text.h"
#include "pg50/draw_params.h"
#include "pg50/random.h"
#include "pg50/text_graphic.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

// The setter is called only on a change, so a refresh that finds the object already in the wanted
// state starts no second fade.
void SetShown(cObject* object, bool shown, float fade) {
    if (object && object->IsVisible() != shown) object->SetVisible(shown, fade, false);
}

void SetFirstGraphicShown(cObject* slot, bool shown, float fade) {
    if (!slot || slot->GetGraphics().empty()) return;
    cGraphics* graphic = slot->GetGraphics().front();
    if (graphic && graphic->IsVisible() != shown) graphic->SetVisible(shown, fade);
}

PG50::TVec2 WorldPosition(cObject* object) {
    return object->GetWorldMatrix().GetTranslation();
}

// Strokes and flights are centred with this size; a slot that is not a static text gives a default
// vector instead of a text box.
PG50::TVec2 TextBoxSize(cObject* slot) {
    if (auto* text = dynamic_cast<GUI::cStaticText*>(slot)) {
        return PG50::TVec2(float(text->GetTextWidth()), float(text->GetTextHeight()));
    }
    return PG50::TVec2();
}

// The slots hold the list, less the last one when it is kept for the unique
// object: an entry placed there would never be shown.
size_t ListCapacity(size_t slots, bool uniqueTextPlace) {
    // With 6 slots and the unique place in use, 5 entries can show; with no slots the result stays
    // 0 instead of wrapping below zero.
    return uniqueTextPlace && slots > 0 ? slots - 1 : slots;
}

}  // namespace

// --- Groups ---

void cHogState::AddToGroup(cObject* object) {
    // Walks the whole tree, so pickable children of an object that is not pickable are grouped
    // too. The counts only grow here: m_found and m_total must start at zero before the root is
    // passed in.
    if (!object) return;
    if (object->IsPickable()) {
        const std::string& key = HoGroupKey(object);
        stHoGroup* group = FindGroup(key);
        if (!group) {
            // Growing m_groups may move its elements, which would leave the pointers held by
            // m_list dangling. All groups must therefore be collected before BuildList fills the
            // list.
            m_groups.push_back({key, {}});
            group = &m_groups.back();
        }
        group->objects.push_back(object);
        // Objects picked on an earlier visit count as found from the start, so m_found can still
        // reach m_total.
        if (object->IsPicked()) ++m_found;
        ++m_total;
    }
    for (cObject* child : object->GetChildren()) AddToGroup(child);
}

void cHogState::AddTool(cObject* object) {
    if (!object) return;
    if (object->IsTool()) m_toolObjects.push_back(object);
    for (cObject* child : object->GetChildren()) AddTool(child);
}

stHoGroup* cHogState::FindGroup(const std::string& key) {
    for (stHoGroup& group : m_groups) {
        if (group.key == key) return &group;
    }
    return nullptr;
}

stHoGroup* cHogState::FindUniqueGroup() {
    for (stHoGroup& group : m_groups) {
        if (IsUniqueHoKey(group.key)) return &group;
    }
    return nullptr;
}

// --- The list ---

void cHogState::BuildList(bool rebuild, cObject* slot) {
    // A removal moves the last entry into the gap; the scan stays there.
    auto removeAt = [this](size_t i) {
        // Only the entry at i changes place with the last one; the others keep their index, and
        // with it their slot.
        m_list[i] = m_list.back();
        m_list.pop_back();
    };
    const size_t capacity = ListCapacity(m_slots.size(), m_useUniqueTextPlace);
    if (rebuild) {
        m_list.clear();
        // The list points into m_groups and owns nothing. Found groups are included at first, so
        // they can still show as struck entries when there is room.
        for (stHoGroup& group : m_groups) m_list.push_back(&group);
        for (size_t i = 0; i < m_list.size();) {
            if (IsUniqueHoKey(m_list[i]->key)) {
                removeAt(i);
            } else {
                ++i;
            }
        }
        for (size_t i = 0; m_list.size() > capacity && i < m_list.size();) {
            // Only as many found entries go as the list is too long. With 10 entries, 5 of them
            // found, and 6 slots, four are dropped and the fifth stays to be shown struck through.
            if (m_list[i]->IsAllPicked()) {
                removeAt(i);
            } else {
                ++i;
            }
        }
    }
    if (!slot) return;
    const auto it = std::find(m_slots.begin(), m_slots.end(), slot);
    if (it == m_slots.end()) return;
    const size_t i = size_t(it - m_slots.begin());
    // The slot kept for the unique object hands nothing of the list on.
    if (i >= capacity || i >= m_list.size() || !m_list[i]->IsAllPicked()) return;
    removeAt(i);
    // The slot now stands for another entry, so its text must be set as well as its style.
    RefreshSlot(i, true);
}

stHoGroup* cHogState::GetSlotEntry(size_t index) const {
    // With 5 slots and the unique place in use, index 4 gives the unique group in unique mode and
    // nothing before it, while indexes 0 to 3 give list entries until that mode empties them.
    // Without the unique place, slot and list index simply match.
    if (m_useUniqueTextPlace) {
        if (index + 1 == m_slots.size()) {
            return m_showOnlyUnique ? const_cast<cHogState*>(this)->FindUniqueGroup() : nullptr;
        }
        return m_showOnlyUnique ? nullptr : GetListEntry(index);
    }
    return GetListEntry(index);
}

void cHogState::ApplyStyle(cObject* slot, const stTextStyle& style) {
    auto* text = dynamic_cast<GUI::cStaticText*>(slot);
    if (!text) return;
    if (PG50::TTextGraphic* graphic = text->GetTextGraphic()) graphic->SetColor(style.color);
    text->SetShadow(style.shadowColor, style.shadowOffset);
}

void cHogState::RefreshSlot(size_t index, bool setText) {
    // Brings one slot in line with its entry: hidden when there is none, struck when all is found,
    // else styled by whether an object is shown, held as a tool or out of sight. With setText
    // false the text stays and no stroke is started.
    if (index >= m_slots.size()) return;
    cObject* slot = m_slots[index];
    const stHoGroup* entry = GetSlotEntry(index);
    const float fade = m_controller ? m_controller->GetDefaultFadeTime() : 0.0f;
    if (!entry) {
        SetShown(slot, false, 0.0f);
        EraseStroke(slot);
        return;
    }
    if (setText) {
        std::string id = entry->key;
        // A group of several objects adds its remaining count to the text id: key "coin" with
        // three left gives "coin_03", and "coin_02" after one pick. A group of one uses its bare
        // key.
        if (entry->objects.size() >= 2) {
            char count[16];
            std::snprintf(count, sizeof count, "_%02d", entry->CountUnpicked());
            id += count;
        }
        auto* text = dynamic_cast<GUI::cStaticText*>(slot);
        const PG50::TTextGraphic* graphic = text ? text->GetTextGraphic() : nullptr;
        const PG50::str before = graphic ? graphic->GetText() : PG50::str();
        GUI::cStaticText::SetText(id, slot, true);
        // For a group of one, a changed text means that another entry has moved in, so the old
        // stroke goes. A larger group changes its text with every count, which proves nothing of
        // the kind.
        if (entry->objects.size() < 2 && graphic && !(graphic->GetText() == before)) EraseStroke(slot);
    }
    SetShown(slot, true, 0.0f);
    if (entry->IsAllPicked()) {
        ApplyStyle(slot, m_pickedStyle);
        // A found entry shown anew is struck at once; one already struck (or
        // being struck) keeps its stroke and its refill time.
        const bool struck = std::any_of(m_strokes.begin(), m_strokes.end(), [&](const stStroke& s) { return s.slot == slot; });
        if (setText && !struck) StartStroke(slot, true, 0.0f);
        return;
    }
    // An entry with objects left carries no stroke, whatever the slot showed before.
    EraseStroke(slot);
    cObject* first = entry->FirstObject();
    if (entry->HasShownObject()) {
        ApplyStyle(slot, m_visibleStyle);
        // While the tool still lies in the scene its slot shows no picture; the branch below turns
        // the picture on once that same tool is held.
        if (first && first->IsTool()) SetFirstGraphicShown(slot, false, fade);
    } else if (first && first->IsTool() && first == m_tools.GetHeld().sceneObject && m_tools.IsHolding()) {
        ApplyStyle(slot, m_pickedToolStyle);
        SetFirstGraphicShown(slot, true, fade);
    } else {
        ApplyStyle(slot, m_invisibleStyle);
    }
}

void cHogState::UpdateCounter(bool setText) {
    for (size_t i = 0; i < m_slots.size(); ++i) RefreshSlot(i, setText);
    cGameController* controller = m_controller;
    cObject* counter = controller ? controller->FindGuiObject("ho_objects_cnt") : nullptr;
    if (!counter) return;
    // It counts every object left, the unique one too, and shows while they
    // outnumber the slots that name the list.
    const int32_t remaining = m_total - m_found;
    const size_t named = ListCapacity(m_slots.size(), m_useUniqueTextPlace);
    // The comparison is made in signed 64 bits, as the slot count is unsigned. With 11 naming
    // slots the counter shows at 12 objects left and hides at 11.
    SetShown(counter, int64_t(named) < remaining, controller->GetDefaultFadeTime());
    if (counter->IsVisible() && dynamic_cast<GUI::cStaticText*>(counter)) {
        GUI::cStaticText::SetText(std::to_string(remaining), counter, false);
    }
}

// --- Picking ---

cObject* cHogState::FindAutoPick() {
    for (const stHoGroup& group : m_groups) {
        for (cObject* object : group.objects) {
            if (IsAutoPickable(object)) return object;
        }
    }
    return nullptr;
}

void cHogState::PickObject(cObject* object) {
    // Found already: counting it again would finish the scene early.
    if (!object || object->IsPicked()) return;
    // A tool that is not pickable belongs to no group, so it goes to the pointer without being
    // counted.
    if (!object->IsPickable() && object->IsTool() && !m_tools.IsHolding()) {
        TakeToolOnCursor(object);
        return;
    }
    // The unique group has to be looked up apart, because BuildList removes it from m_list.
    if (stHoGroup* unique = FindUniqueGroup(); unique && !unique->IsAllPicked() && unique->Contains(object)) {
        if (object->IsTool() && !m_tools.IsHolding() && TakeToolOnCursor(object)) return;
        PickInEntry(object, *unique, m_slots.empty() ? nullptr : m_slots.back());
        m_fastPicking.Pick(cFastPicking::kUniqueWindowMs, m_controller);
    }
    const size_t capacity = ListCapacity(m_slots.size(), m_useUniqueTextPlace);
    for (size_t i = 0; i < m_list.size(); ++i) {
        stHoGroup& entry = *m_list[i];
        if (entry.IsAllPicked() || !entry.Contains(object)) continue;
        // With the pointer free, a tool is first taken up and nothing is counted. The pick steps
        // below run for it when a tool is already held or when taking it fails.
        if (object->IsTool() && !m_tools.IsHolding() && TakeToolOnCursor(object)) return;
        // An entry still waiting beyond the slots can be found too; it gets a null slot and is
        // counted without flight or stroke.
        PickInEntry(object, entry, i < capacity ? m_slots[i] : nullptr);
        m_fastPicking.Pick(cFastPicking::kListedWindowMs, m_controller);
        return;
    }
}

void cHogState::PickInEntry(cObject* object, stHoGroup& entry, cObject* slot) {
    cGameController* controller = m_controller;
    // The mark comes first, since the entry's IsAllPicked and remaining count, read below, depend
    // on it.
    object->SetPicked(true);
    if (object->IsVisible()) object->SetVisible(false, 0.0f, false);
    ++m_found;
    // The last object ends the scene: input is shut off at once, and m_complete is set before the
    // click penalty is switched with it.
    if (m_found == m_total) {
        if (controller) controller->AllowInput(false, true, 0.0f);
        m_complete = true;
    }
    SwitchClickPenalty(controller, m_complete);
    float delay = 0.0f;
    if (slot) {
        if (m_pickEffect.empty() || object->IsTool()) {
            SetFirstGraphicShown(slot, false, controller ? controller->GetDefaultFadeTime() : 0.0f);
            const size_t index = size_t(std::find(m_slots.begin(), m_slots.end(), slot) - m_slots.begin());
            // When the entry is complete the text is left alone, because setting it would strike
            // the slot at once and the stroke started below could not run from left to right.
            RefreshSlot(index, !entry.IsAllPicked());
        } else if (FlyToSlot(slot, object)) {
            const cAnimator& flight = *m_flights.back();
            // The stroke waits for the whole flight, its start and end phases included. Until the
            // landing the slot keeps its old text and style, which UpdateFlights then refreshes.
            delay = flight.GetDuration() + flight.GetStartControllerDuration() + flight.GetEndControllerDuration();
        }
    }
    if (slot && entry.IsAllPicked()) StartStroke(slot, false, delay);
}

// --- Flights ---

bool cHogState::FlyToSlot(cObject* slot, cObject* object) {
    if (!slot || !object || object->GetGraphics().empty()) return false;
    auto flight = std::make_unique<cAnimator>();
    flight->Load(m_pickEffect);
    cGraphics* graphic = object->GetGraphics().front();
    const PG50::TVec2 start = WorldPosition(object);
    flight->SetTargetGraphics(graphic);
    flight->AddPositionPoint(start);
    if (m_effectFly) {
        const PG50::TVec2 size(float(graphic->GetWidth()), float(graphic->GetHeight()));
        // Centres the graphic in the text box: a box of 200 by 20 and a graphic of 60 by 40 give
        // an offset of (70, -10) from the slot. Without m_effectFly the start is the only point
        // and the effect plays where the object was.
        const PG50::TVec2 target = WorldPosition(slot) + (TextBoxSize(slot) - size) * 0.5f;
        flight->AddPositionPoint(PG50::TVec2(1024.0f, 0.0f));
        flight->AddPositionPoint(PG50::TVec2(-100.0f, target.y));
        flight->AddPositionPoint(target);
    }
    // The slot's first graphic is remembered under the flight's address, so that UpdateFlights can
    // show it while the flight lasts.
    if (!slot->GetGraphics().empty()) m_flightGraphics[flight.get()] = slot->GetGraphics().front();
    m_flights.push_back(std::move(flight));
    return true;
}

void cHogState::UpdateFlights(float dt) {
    const float fade = m_controller ? m_controller->GetDefaultFadeTime() : 0.0f;
    for (size_t i = 0; i < m_flights.size();) {
        cAnimator* flight = m_flights[i].get();
        flight->Update(dt);
        const auto lit = m_flightGraphics.find(flight);
        cGraphics* graphic = lit == m_flightGraphics.end() ? nullptr : lit->second;
        if (!flight->IsFinished()) {
            if (graphic && !graphic->IsVisible()) graphic->SetVisible(true, fade);
            ++i;
            continue;
        }
        if (graphic && graphic->IsVisible()) graphic->SetVisible(false, fade);
        // The map is keyed by the flight's address, so its entry goes before the flight is freed
        // by the erase below.
        if (lit != m_flightGraphics.end()) m_flightGraphics.erase(lit);
        m_flights.erase(m_flights.begin() + std::ptrdiff_t(i));
        // The landing brings the new count and style to the slots. A finished entry already has
        // its waiting stroke, so no second one is started.
        UpdateCounter(true);
    }
}

void cHogState::DrawFlights() {
    for (const auto& flight : m_flights) flight->Draw(false);
}

void cHogState::ClearFlights() {
    m_flights.clear();
}

// --- Strokes ---

void cHogState::StartStroke(cObject* slot, bool immediate, float delay) {
    stStroke stroke;
    stroke.slot = slot;
    // A delay of 1.5 starts the time at -1.5, and drawing begins once it passes zero. An immediate
    // stroke starts at the full duration, already drawn.
    stroke.time = immediate ? m_strokeDuration : -delay;
    // Without a texture the stroke still runs its time, unseen, so the slot
    // is refilled as usual.
    if (!m_strokeTextures.empty()) {
        const int32_t last = int32_t(m_strokeTextures.size()) - 1;
        stroke.texture = m_strokeTextures[size_t(last == 0 ? 0 : PG50::TRandom::RandRange(0, last))];
        stroke.visibleWidth = int32_t(stroke.texture->GetWidth());
    }
    m_strokes.push_back(stroke);
}

void cHogState::UpdateStrokes(float dt) {
    const size_t capacity = ListCapacity(m_slots.size(), m_useUniqueTextPlace);
    for (size_t i = 0; i < m_strokes.size();) {
        stStroke& stroke = m_strokes[i];
        if (stroke.time < m_strokeDuration) {
            stroke.time = std::min(stroke.time + dt, m_strokeDuration);
            const int32_t width = stroke.texture ? int32_t(stroke.texture->GetWidth()) : 0;
            // With a duration of 0.5, a time of 0.25 and a texture 200 wide, 100 pixels show. The
            // time stops at the duration, so the width never exceeds the texture.
            stroke.visibleWidth = stroke.time > 0.0f ? int32_t(stroke.time / m_strokeDuration * float(width)) : 0;
        } else if (m_list.size() > capacity) {
            // The pause runs only while entries wait for a slot; otherwise a finished stroke
            // simply stays.
            stroke.time += dt;
            if (stroke.time > m_strokeDuration + kRefillPause) {
                // The drawn stroke goes before the refill, so that an entry
                // found while it waited is struck anew in its slot and, in
                // turn, hands the slot on.
                const stStroke drawn = stroke;
                // The copy above is needed because this erase ends the life of what the reference
                // stroke names.
                m_strokes.erase(m_strokes.begin() + std::ptrdiff_t(i));
                const size_t before = m_list.size();
                BuildList(false, drawn.slot);
                // A shorter list means the slot was refilled. The index is not advanced, as the
                // erase has moved the next stroke to i.
                if (m_list.size() < before) continue;
                // Nothing refilled: the slot keeps its entry and its stroke.
                m_strokes.insert(m_strokes.begin() + std::ptrdiff_t(std::min(i, m_strokes.size())), drawn);
            }
        }
        ++i;
    }
}

void cHogState::EraseStroke(cObject* slot) {
    const auto it = std::find_if(m_strokes.begin(), m_strokes.end(), [&](const stStroke& s) { return s.slot == slot; });
    if (it != m_strokes.end()) m_strokes.erase(it);
}

void cHogState::DrawStrokes(float alpha) {
    for (const stStroke& stroke : m_strokes) {
        if (stroke.time <= 0.0f || !stroke.texture || stroke.visibleWidth <= 0 || !stroke.slot) continue;
        const PG50::TVec2 box = TextBoxSize(stroke.slot);
        const int32_t height = int32_t(stroke.texture->GetHeight());
        PG50::TDrawParams params;
        params.matrix = stroke.slot->GetWorldMatrix();
        // Centring uses the full texture width, not the visible part, so the left end stays fixed
        // while the line grows to the right.
        params.point = PG50::TVec2((box.x - float(stroke.texture->GetWidth())) * 0.5f, (box.y - float(height)) * 0.5f);
        params.sourceRect = PG50::TRect(0, 0, stroke.visibleWidth, height);
        params.flags |= PG50::TDrawParams::kFlagSourceRect;
        params.alpha = alpha;
        stroke.texture->Draw(params);
    }
}

void cHogState::OnListPanelDraw(cObject* panel) {
    // The callback receives only the panel, so the scene is taken from the current state; in any
    // other state the cast gives null and nothing is drawn.
    auto* state = dynamic_cast<cHogState*>(GetAppCurrentState());
    if (!state || !panel) return;
    state->DrawStrokes(panel->GetWorldAlpha());
    state->DrawFlights();
}
