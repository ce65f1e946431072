/*
 * Keeps the collection counters and runs the screen that shows them on top of another state.
 * LoadSettings fills the item list and finds the screen object; IncCollectionValue then raises
 * counts, announces completed items and groups, and shows or queues a message. Opening saves the
 * interface's visibility and the ways out put it back, so the two must stay paired. Update and
 * Draw touch the screen directly only when the hooks show that the scene or the state below did
 * not reach it. Queued messages are indexes into the item list, so its order must not change while
 * they wait.
 */
#include "states/collections_state.h"

#include <algorithm>
#include <climits>

#include <fmt/printf.h>

#include "core/geometry.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

// Set by the screen's hooks when the frame reached the screen on its own.
bool g_screenUpdated = false;
bool g_screenDrawn = false;

void NoteScreenUpdated(cObject*, float) {
    g_screenUpdated = true;
}

void NoteScreenDrawn(cObject*) {
    g_screenDrawn = true;
}

// Prefers the current state and falls back to the state table, so the commands also work while
// another state is current. Null when neither holds a collections state.
cCollectionsState* Collections() {
    if (auto* current = dynamic_cast<cCollectionsState*>(GetAppCurrentState())) return current;
    return dynamic_cast<cCollectionsState*>(g_GameStates[GAME_STATE_COLLECTIONS]);
}

bool CmdShowCollectionsTooltip(int, cObject* target) {
    if (cCollectionsState* state = Collections()) state->ShowCollectionsTooltip(target);
    return true;
}

bool CmdHideCollectionsTooltip(int, cObject*) {
    if (cCollectionsState* state = Collections()) state->HideCollectionsTooltip();
    return true;
}

float DefaultFade(const cGameController* controller) {
    return controller ? controller->GetDefaultFadeTime() : 0.0f;
}

// Sums without wrapping: targets come from data.
int32_t Clamped(int64_t value) {
    // The limit is applied before the cast: a sum of 3000000000 gives 2147483647 rather than a
    // negative number.
    return int32_t(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

}  // namespace

std::string FormatCollectionProgress(const std::string& format, int32_t done, int32_t total) {
    // The format is data, so its conversions are counted before two integers are handed to it. "%d
    // of %d" with 3 and 5 gives "3 of 5"; a format with one conversion goes to CountText.
    if (CountIntegerConversions(format) == 2) {
        try {
            return fmt::sprintf(format, done, total);
        } catch (const fmt::format_error&) {
        }
    }
    return CountText(done, total);
}

cCollectionsState::cCollectionsState() {
    m_items.reserve(32);
    m_messageQueue.reserve(2);
    // The commands are free functions that look the state up on each call, so the registration
    // holds no pointer to this object.
    RegisterStaticCallback("ShowCollectionsTooltip", CmdShowCollectionsTooltip);
    RegisterStaticCallback("HideCollectionsTooltip", CmdHideCollectionsTooltip);
}

cCollectionsState::~cCollectionsState() {
    HookScreen(false);
}

// --- Opening and closing ---

void cCollectionsState::ShowCollections() {
    if (!Open(true)) return;
    if (m_screen && !m_lastCompletedGroup.empty()) {
        // The group completed last shows; the other groups' objects do not.
        for (const stCollectionItem& item : m_items) {
            if (cObject* group = m_screen->FindChild(item.group, true)) {
                group->SetVisible(item.group == m_lastCompletedGroup, 0.0f, false);
            }
        }
    }
    if (cObject* gui = Controller() ? Controller()->GetGuiRoot() : nullptr) {
        // Read before ShowAtOnce changes it; RestoreGuiVisibility hands this value back later.
        m_savedGuiVisible = gui->IsVisible();
        ShowAtOnce(gui, true);
    }
}

void cCollectionsState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    if (!m_screen) return;
    cGameController* controller = Controller();
    for (const stCollectionItem& item : m_items) {
        if (cObject* object = m_screen->FindChild(item.name, true)) {
            // The count must be above 0 because a target of 0 would otherwise mark an untouched
            // item as collected: 3 of 3 shows, 0 of 0 stays hidden.
            const bool complete = item.count > 0 && item.count >= item.target;
            object->SetVisible(complete, 0.0f, false);
            if (complete) object->FireEvent(EventKind::OnSuccess, false);
        }
        int32_t done = 0;
        int32_t total = 0;
        GetGroupProgress(item.group, done, total);
        cObject* group = m_screen->FindChild(item.group, true);
        // Once for each item of a complete group.
        if (group && done >= total) group->FireEvent(EventKind::OnSuccess, false);
    }
    // Handlers fired above may have taken the screen away through OnControllerGoing, so it is
    // tested again before it is hooked.
    if (!m_screen) return;
    HookScreen(true);
    m_screen->SetVisible(true, DefaultFade(controller), false);
    if (controller) controller->SetFlag("$collections_new_item", false);
}

void cCollectionsState::OnLeave() {
    if (!m_active) return;
    HookScreen(false);
    if (m_screen) m_screen->UnloadResources();
    // Needed here too, since the state can be left without CloseOverlay or the hidden-screen path
    // in Update having run.
    RestoreGuiVisibility();
    Deactivate();
}

void cCollectionsState::CloseOverlay() {
    RestoreGuiVisibility();
    ReturnToOpener();
}

void cCollectionsState::Update(float dt) {
    cGameController* controller = Controller();
    // A pause stops the scene, the screen and the tooltip, but the controller's own update at the
    // end still runs.
    if (m_pauseCount <= 0 && m_screen) {
        // A screen in the interface is updated by the scene update already.
        g_screenUpdated = false;
        if (controller) controller->UpdateScene(dt);
        // The scene update may have cleared m_screen, hence the second test. Updating a screen
        // that was already reached would advance it twice, 0.032 s in a frame of 0.016 s.
        if (m_screen && !g_screenUpdated) m_screen->Update(dt);
        // Hiding the screen object is what closes the state, so a fade-out can play to its end
        // before the opener returns.
        if (m_screen && IsHiddenAndStill(*m_screen)) {
            RestoreGuiVisibility();
            ReturnToOpener();
        } else if (m_tooltip && m_tooltip->IsVisible()) {
            PlaceTooltipAtPointer();
        }
    } else if (!m_screen && m_returnStateId != GAME_STATE_NONE) {
        // With no screen object there is nothing whose hiding could end the state, so it has to
        // leave by itself.
        PG50::pfWriteDbg("Collections: there is no screen object; back to the state it was opened from");
        RestoreGuiVisibility();
        ReturnToOpener();
    }
    if (controller) controller->Update(dt);
}

void cCollectionsState::Draw() {
    g_screenDrawn = false;
    // Drawn first so that the screen comes out on top of its opener.
    if (cGameState* below = GetReturnState()) below->Draw();
    // A screen in the interface was drawn with it when the state below draws
    // the interface.
    if (m_screen && !g_screenDrawn) m_screen->Draw();
}

void cCollectionsState::RestoreGuiVisibility() {
    cGameController* controller = Controller();
    ShowAtOnce(controller ? controller->GetGuiRoot() : nullptr, m_savedGuiVisible);
}

void cCollectionsState::PlaceTooltipAtPointer() {
    const cInputManager* input = GetAppCursorManager();
    if (!input) return;
    const PG50::TVec2 screen = GameScreenSize();
    const PG50::TRect tip = BoundsOf(*m_tooltip);
    float x = float(input->pointer.x);
    float y = float(input->pointer.y);
    // Kept in on the right and at the bottom only.
    if (x + float(tip.Width()) > screen.x) x = screen.x - float(tip.Width());
    // On a screen 768 high, a tooltip 100 high with the pointer at 700 would end at 800, so y
    // becomes 668.
    if (y + float(tip.Height()) > screen.y) y = screen.y - float(tip.Height());
    m_tooltip->SetPosition(PG50::TVec2(x, y));
    m_tooltip->InvalidateTransform();
}

void cCollectionsState::HookScreen(bool on) {
    cObject* screen = m_screen;
    if (!screen) return;
    if (on) {
        screen->SetUpdateCallback(NoteScreenUpdated);
        screen->SetDrawCallback(NoteScreenDrawn);
        return;
    }
    // Only the callbacks installed here are removed; one that other code has set since then stays
    // in place.
    if (screen->GetUpdateCallback() == NoteScreenUpdated) screen->SetUpdateCallback(nullptr);
    if (screen->GetDrawCallback() == NoteScreenDrawn) screen->SetDrawCallback(nullptr);
}

// --- Counters and the message ---

cCollectionsState::stCollectionItem* cCollectionsState::FindCollectionItem(const std::string& name) {
    auto it = std::find_if(m_items.begin(), m_items.end(), [&](const stCollectionItem& i) { return i.name == name; });
    // Points into the vector, so the result must be looked up again after anything that adds or
    // clears items.
    return it == m_items.end() ? nullptr : &*it;
}

void cCollectionsState::GetGroupProgress(const std::string& group, int32_t& done, int32_t& total) const {
    // Two items at 2 of 3 and 1 of 1 give 3 of 4; a group without items gives 0 of 0.
    int64_t counts = 0;
    int64_t targets = 0;
    for (const stCollectionItem& item : m_items) {
        if (item.group != group) continue;
        counts += item.count;
        targets += item.target;
    }
    done = Clamped(counts);
    total = Clamped(targets);
}

void cCollectionsState::IncCollectionValue(const std::string& name, int32_t amount, bool notify) {
    stCollectionItem* item = FindCollectionItem(name);
    // A complete item ignores further additions, the message included, so completion is announced
    // only when the count reaches the target.
    if (!item || item->count >= item->target) return;
    // Added in 64 bits so that a large amount cannot wrap. With 2 of 3, adding 5 stops at 3.
    const int64_t count = int64_t(item->count) + amount;
    item->count = count >= item->target ? item->target : Clamped(count);
    if (item->count >= item->target) {
        cGameController* controller = Controller();
        cObject* gui = controller ? controller->GetGuiRoot() : nullptr;
        if (controller) controller->SetFlag("$collections_new_item", true);
        int32_t done = 0;
        int32_t total = 0;
        GetGroupProgress(item->group, done, total);
        // The sums decide between page and group: items at 3 of 3 and 0 of 1 make 3 of 4, a page;
        // once the second is found, 4 of 4 completes the group.
        if (done < total) {
            if (controller) controller->SendMessageWithFlag(gui, "$page_collected", false);
        } else {
            // The group's object hears it first, then the interface.
            const std::string group = item->group;
            // From here on only the copied name is used, because a handler may change the list and
            // leave item pointing at nothing valid.
            if (cObject* object = m_screen ? m_screen->FindChild(group, true) : nullptr) {
                object->FireEvent(EventKind::OnSuccess, false);
            }
            m_lastCompletedGroup = group;
            if (controller) controller->SendMessageWithFlag(gui, "$all_pages_collected", false);
        }
    }
    // A handler may have changed the list; find the item again.
    if (notify) {
        if (const stCollectionItem* shown = FindCollectionItem(name)) ShowCollectionsMessage(*shown);
    }
}

void cCollectionsState::ShowCollectionsMessage(const stCollectionItem& item) {
    // The index comes from the address, so callers must pass an element of m_items, not a copy. An
    // index can wait in the queue where a pointer would go stale if the vector grew.
    const size_t index = size_t(&item - m_items.data());
    if (index >= m_items.size()) return;
    cObject* message = FindInGuiRoot(Controller(), "collections_message");
    if (!message) return;
    // A controller on the message means it is still moving, so it counts as busy even when it is
    // not visible.
    if (message->IsVisible() || message->GetController()) {
        m_messageQueue.push_back(index);
        return;
    }
    message->SetVisible(true, 0.0f, false);
    if (cGraphics* text = message->FindGraphics("text")) {
        int32_t done = 0;
        int32_t total = 0;
        GetGroupProgress(item.group, done, total);
        const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
        // The group name is the key of the text and the progress its argument. Without a table the
        // missing marker leads to the group name as well.
        PG50::str shown = table ? table->GetString(item.group, {CountText(done, total)})
                                : PG50::str(PG50::TStringTable::kMissing);
        // A group the table lacks shows its name, as every looked-up text does.
        if (shown == PG50::TStringTable::kMissing) shown = item.group;
        text->SetText(shown, true, true);
    }
    for (const stCollectionItem& other : m_items) {
        // Pictures are found by item name. Hiding the others clears the one left from the previous
        // message.
        if (cGraphics* picture = message->FindGraphics(other.name)) picture->SetVisible(&other == &item, 0.0f);
    }
}

void cCollectionsState::HideCollectionsMessage() {
    if (m_messageQueue.empty()) return;
    const size_t next = m_messageQueue.front();
    // Removed before showing, because ShowCollectionsMessage queues the index again if the message
    // is still busy.
    m_messageQueue.erase(m_messageQueue.begin());
    if (next < m_items.size()) ShowCollectionsMessage(m_items[next]);
}

// --- The tooltip ---

void cCollectionsState::ShowCollectionsTooltip(cObject* caller) {
    if (!m_tooltip || !caller || m_items.empty()) return;
    const std::string& name = caller->GetName();
    // Groups are searched before items, so a name used for both is taken as the group.
    auto found = std::find_if(m_items.begin(), m_items.end(), [&](const stCollectionItem& i) { return i.group == name; });
    if (found == m_items.end()) {
        found = std::find_if(m_items.begin(), m_items.end(), [&](const stCollectionItem& i) { return i.name == name; });
    }
    if (found == m_items.end()) return;
    const std::string group = found->group;
    m_tooltip->SetVisible(true, DefaultFade(Controller()), false);
    // The text follows the caller's own name, even for a single item, while the count below covers
    // its whole group.
    if (cGraphics* text = m_tooltip->FindGraphics("text")) text->SetText(name + "_tooltip", true, true);
    cGraphics* count = m_tooltip->FindGraphics("count");
    if (!count) return;
    int32_t done = 0;
    int32_t total = 0;
    GetGroupProgress(group, done, total);
    if (total <= 1) {
        count->SetVisible(false, 0.0f);
        return;
    }
    // The tooltip is shared, so a count hidden by an earlier call for a group with a total of 1
    // has to be shown again.
    count->SetVisible(true, 0.0f);
    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    const std::string format = table && table->Has("COLLECTION_TOOLTIP") ? std::string(table->GetString("COLLECTION_TOOLTIP"))
                                                                          : std::string();
    count->SetText(FormatCollectionProgress(format, done, total), false, true);
}

void cCollectionsState::HideCollectionsTooltip() {
    if (m_tooltip) m_tooltip->SetVisible(false, DefaultFade(Controller()), false);
}

// --- Settings, reset and records ---

void cCollectionsState::LoadSettings() {
    // A second pass would append every item again and fire OnStart once more.
    if (m_entered) return;
    cGameController* controller = Controller();
    const PG50::TiXmlElement* settings = FindSettings();
    if (controller && settings) {
        std::string name;
        cObject* gui = controller->GetGuiRoot();
        if (XmlGetString(settings, "object", name) && !name.empty() && gui) {
            if (cObject* screen = gui->ResolveObject(name)) {
                // HookScreen acts on whatever m_screen holds, so the old screen is unhooked before
                // the pointer is replaced.
                HookScreen(false);
                m_screen = screen;
                m_screenController = controller;
                if (!screen->IsLoaded()) screen->LoadResources();
                screen->FireEvent(EventKind::OnStart, false);
                // An OnStart handler may have cleared m_screen, so it is tested again.
                m_tooltip = m_screen ? m_screen->FindChild("tooltip", true) : nullptr;
                // At the pointer, it lies over what it names, which keeps the pointer.
                if (m_tooltip) m_tooltip->SetPointerTransparent(true);
            }
        }
        for (const PG50::TiXmlElement* e = settings->FirstChildElement("collection"); e;
             e = e->NextSiblingElement("collection")) {
            stCollectionItem item;
            XmlGetString(e, "name", item.name);
            XmlGetString(e, "group", item.group);
            // With a target of 0 the item counts as full at once: IncCollectionValue ignores it
            // and OnEnter keeps its object hidden.
            if (!XmlGetInt(e, "value", item.target)) {
                PG50::pfWriteDbg("Collections: item \"%s\" has no value; its target is 0", item.name.c_str());
            }
            m_items.push_back(std::move(item));
        }
    }
    m_entered = true;
}

void cCollectionsState::Reset() {
    cGameState::Reset();
    m_returnStateId = GAME_STATE_NONE;
    // Queued indexes refer to the list emptied below, so both are cleared together.
    m_messageQueue.clear();
    if (cObject* message = FindInGuiRoot(Controller(), "collections_message")) ShowAtOnce(message, false);
    m_items.clear();
    // Must come before the saved value returns to its default, or the interface would be shown
    // even if it was hidden before the screen opened.
    RestoreGuiVisibility();
    m_savedGuiVisible = true;
}

void cCollectionsState::Save(cSaveArchive& archive) {
    for (const stCollectionItem& item : m_items) archive.PutInt(item.name, item.count);
}

void cCollectionsState::Load(cSaveArchive& archive) {
    for (stCollectionItem& item : m_items) {
        // Only items already in the list are read, and targets are not saved, so LoadSettings has
        // to run first.
        archive.GetInt(item.name, item.count);
        // Play never takes a count past its target or below 0; an edited
        // record would have the tooltip say "50 of 3 found".
        const int32_t kept = std::clamp(item.count, 0, std::max(item.target, 0));
        // With a target of 3, 50 becomes 3 and -2 becomes 0. A negative target is taken as 0,
        // which keeps the bounds of the clamp in order.
        if (kept != item.count) {
            PG50::pfWriteDbg("cCollectionsState::Load: %s holds %d, outside 0 to %d; %d is kept", item.name.c_str(),
                             item.count, item.target, kept);
            item.count = kept;
        }
    }
    if (!m_screen) return;
    for (const stCollectionItem& item : m_items) {
        if (cObject* object = m_screen->FindChild(item.name, true)) {
            // Only visibility is set here; OnSuccess for collected items waits until OnEnter.
            object->SetVisible(item.count >= item.target, 0.0f, false);
        }
    }
}

void cCollectionsState::OnControllerGoing(const cGameController* controller) {
    // The screen belongs to the controller's trees.
    if (m_screenController == controller) {
        // These pointers lead into trees that go with the controller, so they are dropped without
        // touching the objects. If the state is still open, Update then finds no screen and
        // returns to the opener.
        m_screenController = nullptr;
        m_screen = nullptr;
        m_tooltip = nullptr;
    }
    cOverlayState::OnControllerGoing(controller);
}

cGameState* NewCollectionsState() {
    return new cCollectionsState();
}
