// cGameController: the inventory bar's side of the controller. The item on
// the pointer (taken from its slot, swapped, put back at once or flying
// back), the flights that carry items into their slots, the item actions
// ("AddToInventory", "RemoveFromInventory", "DropAbility"), the item tooltip,
// the item-group marks, and the script host's inventory queries.
#include <algorithm>
#include <cmath>

#include "aids/ability_list.h"
#include "aids/diary.h"
#include "aids/inventory.h"
#include "aids/message_popups.h"
#include "core/geometry.h"
#include "game/game_controller.h"
#include "game/handler_queries.h"
#include "objects/frame.h"
#include "objects/static_text.h"
#include "pg50/text_graphic.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transform_controller.h"
#include "script/event.h"

namespace {

// Moves inventory items between the bar, the pointer and the air. SelectItem is the centre of it:
// it puts back the item held so far, by a flight or at once, and then takes up the new one
// together with its twin, an object of the same name under m_inventoryObjects. StartItemFlight
// builds an animator that ends at the item's slot; running flights live in m_itemFlights, ended
// ones are kept for reuse, and cancelled ones wait in a list of their own. The script actions add
// or remove items through the inventory and then come back to SelectItem or StartItemFlight, so
// the pointer and the bar stay in step.
constexpr float kCantUseAbilitySeconds = 5.0f;

// A flight path's bend: the second point, and how far above its slot the
// third lies.
const PG50::TVec2 kFlightBend(100.0f, -100.0f);
constexpr float kFlightRise = 600.0f;

PG50::TVec2 HalfSize(const PG50::TRect& rect) {
    return PG50::TVec2(float(rect.Width()) * 0.5f, float(rect.Height()) * 0.5f);
}

PG50::TVec2 HalfSize(const cGraphics& graphics) {
    return PG50::TVec2(float(graphics.GetWidth()) * 0.5f, float(graphics.GetHeight()) * 0.5f);
}

// The flight carries the item's graphic, or an object named like it.
bool Carries(const cAnimator& flight, const cGraphics* item) {
    // A null item matches no flight, which lets CancelItemFlights be called with a slot alone.
    if (!item) return false;
    if (flight.GetTargetGraphics() == item) return true;
    const cObject* object = flight.GetTargetObject();
    return object && object->GetName() == item->GetName();
}

// The scale an item graphic ends at: its keyframe controller's last scale
// key when it runs one with scale keys, else its own scale.
PG50::TVec2 EndScale(const cGraphics& item) {
    if (const cTransformController* controller = item.GetController()) {
        const int keys = controller->GetKeyCount(kPropertyScale);
        float x = 0.0f, y = 0.0f, time = 0.0f;
        // A failed key read falls through to the graphic's own scale.
        if (keys > 0 && controller->GetKey(kPropertyScale, keys - 1, x, y, time)) return PG50::TVec2(x, y);
    }
    return item.GetScale();
}

// Looks at direct children only and returns the first static text, or null. The object itself must
// not be null.
GUI::cStaticText* FirstText(cObject* object) {
    for (cObject* child : object->GetChildren()) {
        if (child->GetClassCode() == kClassStaticText) return dynamic_cast<GUI::cStaticText*>(child);
    }
    return nullptr;
}

// A frame part without a graphic counts as zero wide, so the sums in UpdateItemTooltip work for
// frames that lack a rim.
int32_t PartWidth(cObject* frame, int32_t part) {
    const cGraphics* graphics = GetFramePartGraphic(frame, part);
    return graphics ? graphics->GetWidth() : 0;
}

int32_t PartHeight(cObject* frame, int32_t part) {
    const cGraphics* graphics = GetFramePartGraphic(frame, part);
    return graphics ? graphics->GetHeight() : 0;
}

}  // namespace

// --- The script host's and the aids' questions ---

cObject* cGameController::GetItemMakerObject() {
    return m_inventory->GetItemMaker();
}

bool cGameController::HasWholeInventoryItem(const std::string& name) {
    return m_inventory->HasWholeItem(name);
}

bool cGameController::HasItemInInventorySlots(const std::string& name) {
    return m_inventory->HasItemInSlots(name);
}

void cGameController::UpdateInventorySlots() {
    m_inventory->UpdateSlots();
}

void cGameController::RebuildInventoryItemViews() {
    m_inventory->RebuildItemViews();
}

int32_t cGameController::GetCurrentScreenId() const {
    return GetCurrentStateType();
}

// The setting counts only in custom mode; in the other modes the indicator is on whatever it says.
bool cGameController::IsPlusIndicatorShown() const {
    return !IsCustomMode() || m_gameplaySettings.plusIndicatorOn;
}

// --- The item on the pointer ---

void cGameController::SelectItem(cGraphics* item, bool flyBack) {
    m_showItemOnCursor = true;
    cGraphics* current = m_selectedItem;

    if (item && item == current) {
        // Its own slot clicked again: back at once, no flight.
        m_inventory->NotifySlot(current, false, true);
        SetFlag(current->GetName(), false);
        m_selectedItem = nullptr;
        ReleaseCursorTwin(current->GetName());
        return;
    }

    if (current) {
        if (current->GetType() == kGraphicsParticles && current->IsEnabled()) current->SetEnabled(false);
        // The count tells an item of the bar from an ability, which has none there and so cannot
        // fly back.
        const bool inBar = m_inventory->GetItemCount(current) >= 1;
        // A hidden-object scene puts an item back without a flight.
        if (item || !flyBack || (inBar && IsHiddenObjectStateType(GetCurrentStateType()))) {
            // Taken for a swap, for a put-back without flight, and in hidden-object scenes.
            // SelectItem(nullptr, false) ends here; SelectItem(nullptr, true) elsewhere starts a
            // flight when the count is 1 and shows the message when it is 0.
            m_inventory->NotifySlot(current, false, false);
        } else if (inBar) {
            SendMessageWithFlag(m_guiRoot, "$invitem_fly", false);
            // Runs while m_selectedItem and m_cursorTwin are still set: the flight takes its
            // starting offset from the one and copies the other. Both are cleared just below.
            StartItemFlight(current, nullptr, nullptr, m_cursorTwin);
        } else {
            // An ability has no slot to go back to; the player is told it was
            // of no use there, in a hidden-object scene as anywhere else.
            ShowCantUseAbility();
        }
        // The flag named after the item is true while the item is on the pointer, so each way of
        // putting it back has to clear it.
        SetFlag(current->GetName(), false);
        m_selectedItem = nullptr;
        ReleaseCursorTwin(current->GetName());
    }

    if (item) {
        // The item held before is already back by now, so a click on a locked item leaves the
        // pointer with nothing selected.
        if (!item->IsEnabled()) {
            SendMessageWithFlag(m_guiRoot, "$inv_item_locked", false);
            return;
        }
        const std::string name = item->GetName();
        m_selectedItem = item;
        SetFlag(name, true);
        // Without a twin of that name no cursor object is set, and the item is on the pointer as
        // m_selectedItem alone.
        if (cObject* twin = m_inventoryObjects ? m_inventoryObjects->FindChild(name, true) : nullptr) {
            m_cursorTwin = twin;
            SetCursorObject(twin, 0.0f, false, nullptr, true, true, nullptr);
        }
        // The item may still be flying to its slot when it is taken again; it cannot be in the air
        // and on the pointer at once.
        EndFlightOf(item);
        m_inventory->NotifySlot(item, true, false);
        if (!m_toolCursor.empty() && AreContextCursorsOn()) SetCursor(m_toolCursor);
        return;
    }

    // Reached only when no new item was asked for, so the hand is now empty and the tool cursor
    // gives way to the empty one.
    m_keepItemOnCursor = false;
    if (!m_toolCursor.empty()) ShowEmptyHandCursor();
}

void cGameController::ReleaseCursorTwin(const std::string& itemName) {
    cObject* twin = m_cursorTwin;
    // Cleared whatever follows: a twin with another name is let go of here but is not hidden.
    m_cursorTwin = nullptr;
    if (!twin || twin->GetName() != itemName) return;
    if (twin->IsVisible()) twin->SetVisible(false, 0.0f, false);
    // Only the twin itself is taken off the pointer; an object that has replaced it there stays.
    if (m_cursorObject == twin) SetCursorObject(nullptr, 0.0f, false, nullptr, true, true, nullptr);
}

void cGameController::EndFlightOf(cGraphics* item) {
    const auto it = std::find_if(m_itemFlights.begin(), m_itemFlights.end(),
                                 [item](const std::unique_ptr<cAnimator>& flight) { return Carries(*flight, item); });
    if (it == m_itemFlights.end()) return;
    // The animator is moved out before its empty place is erased. StartItemFlight takes animators
    // back from this list instead of making new ones.
    m_finishedItemFlights.push_back(std::move(*it));
    m_itemFlights.erase(it);
    // The panel is enabled again only when the last flight has ended, and only if it was disabled.
    if (m_itemFlights.empty() && m_panel && !m_panel->IsEnabled()) m_panel->SetEnabled(true, false);
}

void cGameController::ShowCantUseAbility() {
    ShowMessage("cant_use_ability", kCantUseAbilitySeconds, "message", false);
}

// --- Flights into the bar ---

void cGameController::StartItemFlight(cGraphics* item, const PG50::TVec2* start, const PG50::TVec2* startScale,
                                      cObject* twin) {
    if (!item) return;
    // The slot is notified before it is looked up, so an item without a slot object is still put
    // back, just without a flight.
    m_inventory->NotifySlot(item, false, false);
    cObject* slot = m_inventory->FindSlotObjectForItem(item);
    if (!slot) return;

    std::unique_ptr<cAnimator> flight;
    if (!m_finishedItemFlights.empty()) {
        flight = std::move(m_finishedItemFlights.back());
        m_finishedItemFlights.pop_back();
        // A reused animator is reset in place of being loaded; the effect file is read only into a
        // new one.
        flight->Reset();
    } else {
        flight = std::make_unique<cAnimator>();
        if (!m_dropEffectFile.empty()) flight->Load(m_dropEffectFile);
    }
    if (twin) {
        // A flight carries either a graphic or an object. The other target is cleared because
        // Carries and RetargetItemFlight look at both, and a reused animator could still have the
        // old one.
        flight->SetTargetGraphics(nullptr);
        auto* copy = new cObject();
        // A copy flies, so the twin can be hidden or taken up again while the flight is still
        // under way.
        copy->CopyFrom(*twin);
        flight->SetTargetObject(copy, true);
    } else {
        flight->SetTargetObject(nullptr, false);
        flight->SetTargetGraphics(item);
    }

    PG50::TVec2 from;
    // A caller's start is used as it is. Otherwise the flight starts where the item hangs on the
    // pointer: with the pointer at (500, 400) and an offset of (32, 32) it starts at (468, 368).
    if (start) {
        from = *start;
    } else {
        PG50::TPoint pointer;
        GetPointerPosition(pointer);
        from = PG50::TVec2(float(pointer.x), float(pointer.y));
        PG50::TVec2 offset;
        // When the inventory knows no offset, half the size is used, which puts the item's centre
        // on the pointer.
        if (!m_inventory->GetItemOffset(m_selectedItem ? m_selectedItem : item, offset)) {
            offset = twin ? HalfSize(twin->GetBoundingRect(true)) : HalfSize(*item);
        }
        from = from - offset;
    }

    const PG50::TVec2 target = slot->GetWorldMatrix().GetTranslation();
    const PG50::TRect slotArea = slot->GetAreaRect(true);
    PG50::TVec2 endOffset;
    // Each branch centres the cargo in the slot. A twin with a pivot is placed by it: a slot area
    // of 80 by 80 and a pivot of (30, 30) give (10, 10). A twin without one goes by the difference
    // of the bounding rectangles, and a bare graphic 60 wide in a slot 80 wide gets 10.
    if (twin && !(twin->GetPivot() == PG50::TVec2(0.0f, 0.0f))) {
        endOffset = HalfSize(slotArea) - twin->GetPivot();
    } else if (twin) {
        const PG50::TRect& slotBounds = slot->GetBoundingRect(true);
        const PG50::TRect& twinBounds = twin->GetBoundingRect(true);
        endOffset = PG50::TVec2(float(slotBounds.Width() - twinBounds.Width()) * 0.5f,
                                float(slotBounds.Height() - twinBounds.Height()) * 0.5f);
    } else {
        endOffset = PG50::TVec2(float(slotArea.Width() - item->GetWidth()) * 0.5f,
                                float(slotArea.Height() - item->GetHeight()) * 0.5f);
    }

    // The order of the points is the path: start, the fixed bend, a point straight above the slot,
    // the slot. For a slot at (512, 700) the third point is (512, 100), so the item comes down
    // into the slot from above. The bend is a place of its own and not relative to the start.
    flight->AddPositionPoint(from);
    flight->AddPositionPoint(kFlightBend);
    flight->AddPositionPoint(PG50::TVec2(target.x, target.y - kFlightRise));
    flight->AddPositionPoint(target);
    flight->SetEndObject(slot, endOffset);
    // The item grows or shrinks along the way from the given scale, or 1, to the scale it will
    // rest at.
    flight->AddScalePoint(startScale ? *startScale : PG50::TVec2(1.0f, 1.0f));
    flight->AddScalePoint(EndScale(*item));
    m_itemFlights.push_back(std::move(flight));
}

// For an item whose slot changes in mid-flight. Only the end object and its offset are replaced,
// and only on the first flight that carries the item; the path points stay.
void cGameController::RetargetItemFlight(cGraphics* item, cObject* slot) {
    if (!item || !slot) return;
    for (const auto& flight : m_itemFlights) {
        if (!Carries(*flight, item)) continue;
        PG50::TVec2 carried;
        if (cObject* object = flight->GetTargetObject()) {
            carried = PG50::TVec2(float(object->GetBoundingRect(true).Width()),
                                  float(object->GetBoundingRect(true).Height()));
        } else if (const cGraphics* graphics = flight->GetTargetGraphics()) {
            carried = PG50::TVec2(float(graphics->GetWidth()), float(graphics->GetHeight()));
        }
        const PG50::TRect area = slot->GetAreaRect(true);
        // The cargo is centred by its size alone: 60 by 40 in an area of 80 by 80 gives (10, 20).
        flight->SetEndObject(slot, PG50::TVec2((float(area.Width()) - carried.x) * 0.5f,
                                               (float(area.Height()) - carried.y) * 0.5f));
        return;
    }
}

// Does two things in one pass: flights that end at the slot lose it, whatever they carry, and
// flights that carry the item are taken out of the list.
void cGameController::CancelItemFlights(cGraphics* item, cObject* slot) {
    for (size_t i = 0; i < m_itemFlights.size();) {
        cAnimator& flight = *m_itemFlights[i];
        if (slot && flight.GetEndObject() == slot) flight.SetEndObject(nullptr, PG50::TVec2(0.0f, 0.0f));
        if (!Carries(flight, item)) {
            ++i;
            continue;
        }
        // A flight may be updating right now: it goes at the next scene update.
        m_cancelledItemFlights.push_back(std::move(m_itemFlights[i]));
        // The index stays put, because the next flight has just moved into this place.
        m_itemFlights.erase(m_itemFlights.begin() + std::ptrdiff_t(i));
    }
}

// --- The item actions ---

void cGameController::TakeToInventory(const std::string& itemName, int32_t count, const std::string& notifyMessage,
                                      bool autoTake, bool showName, cObject* source) {
    // An added item is presented in one way at most, tried in this order: popup, straight onto the
    // pointer, flight from its source. If none applies the item is simply in the bar. When AddItem
    // gives nothing, the marks are not refreshed either.
    const bool hiddenObjectScene = IsHiddenObjectStateType(GetCurrentStateType());
    cGraphics* item = m_inventory->AddItem(itemName, count, source && !hiddenObjectScene);
    if (!item) return;

    if (m_popups && !notifyMessage.empty()) {
        // Announced by a popup: the item waits out of sight, and its flight
        // starts from the popup's picture when the popup closes.
        item->SetVisible(false, 0.0f);
        cGraphics* picture = m_inventory->GetVideoIcon(item);
        if (!picture) picture = m_inventory->GetIcon(item);
        m_popups->Show(picture, notifyMessage, showName, cMessagePopups::kItemStyle);
        m_notificationShown = true;
        if (IsAnyDiaryVisible()) HideDiaryRoot(0.0f);
    } else if (autoTake && hiddenObjectScene) {
        // Whatever was on the pointer is put back by this call first.
        SelectItem(item, true);
    } else if (source && !hiddenObjectScene) {
        const PG50::TRect sourceBounds = source->GetBoundingRect(true);
        const PG50::TVec2 centre(float(sourceBounds.left + sourceBounds.right) * 0.5f,
                                 float(sourceBounds.top + sourceBounds.bottom) * 0.5f);
        // Puts the item's centre on the source's centre. A source from (100, 300) to (200, 360)
        // has its centre at (150, 330), and an item of 40 by 40 starts at (130, 310).
        PG50::TVec2 from = centre - HalfSize(*item);
        cObject* twin = m_inventoryObjects ? m_inventoryObjects->FindChild(itemName, true) : nullptr;
        // The pointer's own twin stays where it is; the flight carries a copy.
        const bool onPointer = twin && twin == m_cursorTwin;
        if (twin) {
            // The twin is loaded and shown before it is measured and before StartItemFlight copies
            // it, then hidden again below. One already on the pointer keeps its visibility
            // throughout.
            twin->LoadResources();
            if (!onPointer) twin->SetVisible(true, 0.0f, false);
            if (!(twin->GetPivot() == PG50::TVec2(0.0f, 0.0f))) {
                // A twin with a pivot starts from the source's corner plus the pivot, not from the
                // centre.
                from = PG50::TVec2(float(sourceBounds.left), float(sourceBounds.top)) + twin->GetPivot();
            } else {
                from = centre - HalfSize(twin->GetBoundingRect(true));
            }
        }
        StartItemFlight(item, &from, nullptr, twin);
        if (twin && !onPointer) twin->SetVisible(false, 0.0f, false);
        const stItemDefinition* definition = m_inventory->FindDefinition(itemName);
        // An item without a definition is announced like one that has not been used.
        SendMessageWithFlag(m_guiRoot, definition && definition->used != 0 ? "$invitem_fly" : "$to_inventory", false);
    }
    RefreshModifyMarks();
}

void cGameController::RemoveFromInventory(const std::string& itemName, bool keepInstance) {
    cGraphics* item = m_inventory->RemoveItem(itemName);
    // The pointer matters only if it holds the very item that was removed; otherwise the bar's
    // change is all there is to do.
    if (!item || item != m_selectedItem) return;
    const stItemDefinition* definition = m_inventory->FindDefinition(itemName);
    // Set before SelectItem lets go of the item. It needs both the caller's wish to keep the
    // instance and a definition with a count of at least 1; otherwise an ability held earlier is
    // forgotten.
    m_heldAbility = keepInstance && definition && definition->count >= 1 ? item : nullptr;
    SelectItem(nullptr, false);
}

void cGameController::DropAbility() {
    m_heldAbility = nullptr;
    SelectItem(nullptr, false);
    // An object on the pointer (a puzzle's piece) goes home too, at once:
    // the interface's buttons let go of what the pointer holds this way
    // before they act, and the screens some of them open stop the scene.
    PutCursorObjectBackAtOnce();
}

// --- Marks and the tooltip ---

void cGameController::RefreshModifyMarks() {
    cObject* maker = GetItemMakerObject();
    if (!maker) return;
    for (const auto& [group, members] : m_inventory->GetGroups()) {
        cObject* holder = maker->FindChild(group, true);
        // Groups without a holder in the maker, or without a member held by the player, keep the
        // marks they have.
        if (!holder || !m_inventory->IsAnyGroupMemberHeld(group)) continue;
        std::vector<cObject*> targets;
        // The maker is usually closed: its content is searched all the same.
        CollectHintTargets(holder, holder, targets, true, true);
        std::vector<cObject*> slots;
        m_inventory->CollectGroupSlots(group, slots);
        if (slots.empty()) continue;
        // The message goes to the group's first slot. With no targets left the mark is hidden
        // whatever the setting; with targets left and the indicator off, nothing is sent.
        if (targets.empty()) {
            SendMessageWithFlag(slots.front(), "$hide_modify_active", false);
        } else if (IsPlusIndicatorShown()) {
            SendMessageWithFlag(slots.front(), "$show_modify_active", false);
        }
    }
}

void cGameController::UpdateItemTooltip() {
    cObject* tooltip = m_tooltip;
    if (!tooltip) return;
    cObject* pointed = m_pointed;
    cGraphics* shown = nullptr;
    if (pointed) {
        if (cGraphics* item = m_inventory->FindItemByObject(pointed)) {
            shown = m_inventory->GetIcon(item);
        } else if (IsAbility(pointed->GetName())) {
            shown = GetFirstGraphicsInGui(pointed, true);
            if (!shown) shown = GetFirstGraphicsInGui(pointed, false);
        }
    }
    // Done on each call, before the early return, so the tooltip also fades out when the pointer
    // leaves an item.
    tooltip->SetVisible(shown != nullptr, m_defaultFadeTime, false);
    cObject* owner = shown ? shown->GetOwner() : nullptr;
    if (!owner) return;

    auto* frame = dynamic_cast<GUI::cFrame*>(tooltip);
    if (GUI::cStaticText* text = FirstText(tooltip); text && frame) {
        // The text is set before it is measured, because the frame is sized from its bounds. Text
        // of 100 by 20 with rims of 8 on each side makes a frame of 116 by 36.
        GUI::cStaticText::SetText(PG50::str(shown->GetName()), text, true);
        PG50::TRect bounds;
        if (PG50::TTextGraphic* graphic = text->GetTextGraphic()) bounds = graphic->GetTextBounds();
        frame->SetSize(bounds.Width() + PartWidth(tooltip, GUI::cFrame::kPartLeft) +
                           PartWidth(tooltip, GUI::cFrame::kPartRight),
                       bounds.Height() + PartHeight(tooltip, GUI::cFrame::kPartUp) +
                           PartHeight(tooltip, GUI::cFrame::kPartDown),
                       true);
    }
    // Read after the resize above, so the placing below uses the new size.
    const int32_t width = frame ? frame->GetFrameWidth() : tooltip->GetBoundingRect(false).Width();
    const int32_t height = frame ? frame->GetFrameHeight() : tooltip->GetBoundingRect(false).Height();

    // Centred over the thing on whole pixels: half of an odd difference put
    // the frame's rims and its text between two columns of the screen.
    const PG50::TRect& over = owner->GetBoundingRect(true);
    // An owner 61 wide at left 100 with a tooltip 100 wide gives floor(-19.5), so the tooltip
    // starts at 80. Vertically, a tooltip 50 high goes up by its full height over an owner 40
    // high, but by 25 over one 80 high.
    PG50::TVec2 at(float(over.left) + std::floor(float(over.Width() - width) * 0.5f),
                   float(over.top) - (over.Height() < height ? float(height) : std::floor(float(height) * 0.5f)));
    // The position so far is in world coordinates, while SetPosition is relative to the parent.
    if (cObject* parent = tooltip->GetParent()) at = InvertMatrix(parent->GetWorldMatrix()).Transform(at);
    tooltip->SetPosition(at);

    if (cGraphics* back = tooltip->GetGraphicsAt(0)) {
        const int32_t backWidth = back->GetWidth();
        const int32_t backHeight = back->GetHeight();
        // Stretches the background over the frame less its right and lower rims: a frame 116 wide
        // with a right rim of 8 and a graphic 54 wide gives a scale of 2. A graphic of zero size
        // keeps scale 1 to avoid the division.
        back->SetScale(PG50::TVec2(
            backWidth != 0 ? float(width - PartWidth(tooltip, GUI::cFrame::kPartRight)) / float(backWidth) : 1.0f,
            backHeight != 0 ? float(height - PartHeight(tooltip, GUI::cFrame::kPartDown)) / float(backHeight)
                            : 1.0f));
    }
}
