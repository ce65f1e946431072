// cGameController: what a hint asked for in a location screen points at. The
// candidates come from the handler queries (game/handler_queries.h); here
// they are chosen by what the player can see, scrolled into view, looked for
// in the item maker, and followed through the locations' links to distant
// work, which the teleport window may offer to travel to.
#include <algorithm>

#include "aids/aid_host.h"
#include "aids/hint.h"
#include "aids/hint_teleport_window.h"
#include "aids/inventory.h"
#include "core/app_services.h"
#include "core/geometry.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "game/minigame_screen.h"
#include "game/handler_queries.h"
#include "pg50/renderer.h"
#include "scene/object.h"
#include "script/event.h"

namespace {

// Scrollers by side, as the objects keep them: 0 up, 1 down, 2 left,
// 3 right.
enum EScrollerSide { kScrollUp = 0, kScrollDown = 1, kScrollLeft = 2, kScrollRight = 3 };

// The renderer's viewport in game pixels; without a renderer, the game's
// resolution.
PG50::TRect GameViewport() {
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    const PG50::TMat4* screen = GetAppScreenMatrix();
    if (renderer && screen && screen->m[0] != 0.0f && screen->m[5] != 0.0f) {
        const PG50::TRect view = renderer->GetViewport();
        const float sx = screen->m[0], sy = screen->m[5], tx = screen->m[12], ty = screen->m[13];
        return PG50::TRect(TruncateToInt((float(view.left) - tx) / sx), TruncateToInt((float(view.top) - ty) / sy),
                           TruncateToInt((float(view.right) - tx) / sx),
                           TruncateToInt((float(view.bottom) - ty) / sy));
    }
    if (const PG50::TDisplayMode* mode = GetAppGameResolution()) {
        return PG50::TRect(0, 0, int32_t(mode->width), int32_t(mode->height));
    }
    return PG50::TRect(0, 0, 1024, 768);
}

PG50::TRect Intersect(const PG50::TRect& a, const PG50::TRect& b) {
    return PG50::TRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                       std::min(a.bottom, b.bottom));
}

cObject* Scroller(cObject* top, int32_t side) {
    const std::string& name = top->GetHintScroller(side);
    if (name.empty()) return nullptr;
    cObject* scroller = top->FindChild(name, true);
    return scroller && scroller->IsEnabled() ? scroller : nullptr;
}

}  // namespace

// --- Where a candidate is and whether it is seen ---

PG50::TPoint GetHintPoint(cObject* object) {
    const PG50::TRect bounds = object->GetBoundingRect();
    PG50::TVec2 point;
    if (bounds == PG50::TRect()) {
        point = TransformVec2Projective(object->GetWorldMatrix(), object->GetPivot());
    } else {
        point = RectCenter(bounds);
    }
    point += object->GetHintOffset();
    return PG50::TPoint(TruncateToInt(point.x), TruncateToInt(point.y));
}

cObject* FindHintScroller(cObject* object, const PG50::TRect& viewport, cObject* top) {
    if (!object || !top) return nullptr;
    const PG50::TPoint point = GetHintPoint(object);
    cObject* scroller = nullptr;
    if (point.y < viewport.top) scroller = Scroller(top, kScrollUp);
    else if (point.y > viewport.bottom) scroller = Scroller(top, kScrollDown);
    if (!scroller && point.x > viewport.right) scroller = Scroller(top, kScrollRight);
    if (!scroller && point.x < viewport.left) scroller = Scroller(top, kScrollLeft);
    return scroller;
}

bool cGameController::IsHintPointVisible(PG50::TRect& viewport, cObject* object, cObject* top) {
    viewport = GameViewport();
    if (!object) return false;
    if (!top) top = GetTopObject();
    for (cObject* ancestor = object->GetParent(); ancestor && ancestor != top; ancestor = ancestor->GetParent()) {
        if (ancestor->IsClipByBounds()) viewport = Intersect(viewport, ancestor->GetBoundingRect());
    }
    const PG50::TPoint point = GetHintPoint(object);
    return viewport.left <= point.x && point.x < viewport.right && viewport.top <= point.y &&
           point.y < viewport.bottom;
}

cObject* cGameController::FindVisibleHintObject(cObject* object) {
    if (!object) return nullptr;
    PG50::TRect viewport;
    if (IsHintPointVisible(viewport, object, GetTopObject())) return object;
    cObject* top = m_modalStack.empty() ? GetCurrentLocationRoot() : m_modalStack.back();
    return FindHintScroller(object, viewport, top);
}

cObject* cGameController::PickVisibleHintCandidate(std::vector<cObject*>& candidates, cObject* top) {
    if (candidates.empty()) return nullptr;
    SortHintTargets(candidates);
    std::vector<PG50::TRect> viewports(candidates.size());
    for (size_t i = candidates.size(); i-- > 0;) {
        if (IsHintPointVisible(viewports[i], candidates[i], top)) return candidates[i];
    }
    if (!top) top = GetTopObject();
    for (size_t i = candidates.size(); i-- > 0;) {
        if (cObject* scroller = FindHintScroller(candidates[i], viewports[i], top)) return scroller;
    }
    return nullptr;
}

// --- Trees, the item maker and other locations ---

cObject* cGameController::FindHintTargetInTree(cObject* root) {
    if (!root) return nullptr;
    // Another location's tree (hidden while it is not played) and a window
    // are searched whole.
    const bool whole = root != GetCurrentLocationRoot();
    std::vector<cObject*> targets;
    CollectHintTargets(root, root, targets, whole, whole);
    if (!targets.empty()) return PickVisibleHintCandidate(targets, root);
    std::vector<cObject*> openers;
    std::vector<cObject*> windows;
    CollectModalOpeners(root, root, openers, windows, whole);
    std::vector<cObject*> candidates;
    for (size_t i = 0; i < openers.size(); ++i) {
        std::vector<cObject*> inside;
        CollectPlainHintTargets(root, windows[i], inside, true);
        if (!inside.empty()) candidates.push_back(openers[i]);
    }
    return PickVisibleHintCandidate(candidates, root);
}

cObject* cGameController::FindItemMakerHintTarget(bool wholeTree) {
    cObject* maker = m_inventory->GetItemMaker();
    if (!maker) return nullptr;
    for (const auto& [group, members] : m_inventory->GetGroups()) {
        cObject* holder = maker->FindChild(group, true);
        if (!holder || !(holder->IsVisible() || wholeTree)) continue;
        std::vector<cObject*> targets;
        CollectHintTargets(nullptr, holder, targets, wholeTree, wholeTree);
        if (!targets.empty()) return targets.front();
    }
    return nullptr;
}

cObject* cGameController::FindHiddenItemMakerHintTarget() {
    cObject* maker = m_inventory->GetItemMaker();
    if (!maker) return nullptr;
    for (const auto& [group, members] : m_inventory->GetGroups()) {
        cObject* holder = maker->FindChild(group, true);
        if (!holder || !m_inventory->IsAnyGroupMemberHeld(group)) continue;
        std::vector<cObject*> targets;
        CollectHintTargets(nullptr, holder, targets, true, true);
        if (targets.empty()) continue;
        std::vector<cObject*> slots;
        m_inventory->CollectGroupSlots(group, slots);
        if (slots.empty()) continue;
        if (m_panel) m_panel->FireEvent(EventKind::OnMouseEnter, false);
        m_hint->SetPanelLock(true);
        return slots.front();
    }
    return nullptr;
}

bool cGameController::GetMinigameProgress(const cLocationRecord& record, bool& started, bool& complete) {
    if (!IsGameStateId(record.stateType)) return false;
    // The custom-minigame host answers for the minigame it has selected.
    const cMinigameScreen* screen = AsMinigameScreen(g_GameStates[record.stateType]);
    if (!screen) return false;
    started = screen->IsStarted();
    complete = screen->IsComplete();
    return true;
}

bool cGameController::HasHintInLocation(const cLocationRecord& record) {
    bool started = false;
    bool complete = false;
    if (!GetMinigameProgress(record, started, complete)) return false;
    if (started && !complete) return true;
    return FindHintTargetInTree(record.root) != nullptr;
}

namespace {

// A hidden-object scene is work until it is complete: the scenes mark that
// with "complete_<root>". A finished one is no way on either.
bool IsSceneWithWorkLeft(const cGameController& controller, const cLocationRecord& record) {
    return !controller.GetFlag("complete_" + (record.root ? record.root->GetName() : record.id));
}

// Whether the location at root has work of its own: a hint target in its
// tree, or a way into an unfinished hidden-object scene or a minigame with a
// hint. The plain locations it leads to go to onward.
bool HasWorkAt(cGameController& controller, cObject* root, std::vector<cObject*>& onward) {
    if (controller.FindHintTargetInTree(root)) return true;
    std::vector<cObject*> links;
    CollectLocationLinks(root, links, true);
    for (cObject* link : links) {
        const cLocationRecord* record = controller.FindLocation(link->GetName());
        if (!record || !record->root) continue;
        if (IsHiddenObjectStateType(record->listedStateType)) {
            if (IsSceneWithWorkLeft(controller, *record)) return true;
            continue;
        }
        if (IsMinigameStateType(record->stateType)) {
            if (controller.HasHintInLocation(*record)) return true;
            continue;
        }
        onward.push_back(record->root);
    }
    return false;
}

}  // namespace

bool cGameController::FindPathToHint(cObject* from, cObject* root, std::vector<cObject*>& path) {
    if (!root) return false;
    // Breadth first: the way leads to the nearest work, whatever order the
    // locations list their ways in; a dead end is no part of it.
    std::vector<cObject*> met = path;
    met.push_back(from);
    met.push_back(root);
    struct stStep {
        cObject* root;
        size_t previous;
    };
    constexpr size_t kNone = size_t(-1);
    std::vector<stStep> steps{{root, kNone}};
    for (size_t i = 0; i < steps.size(); ++i) {
        std::vector<cObject*> onward;
        if (HasWorkAt(*this, steps[i].root, onward)) {
            const size_t start = path.size();
            for (size_t at = i; at != kNone; at = steps[at].previous) path.push_back(steps[at].root);
            std::reverse(path.begin() + std::ptrdiff_t(start), path.end());
            return true;
        }
        for (cObject* next : onward) {
            if (std::find(met.begin(), met.end(), next) != met.end()) continue;
            met.push_back(next);
            steps.push_back({next, i});
        }
    }
    return false;
}

// --- The search ---

cObject* cGameController::FindHintTarget() {
    // The pager slot wins over everything, an open window included.
    if (cObject* pager = m_inventory->GetPagerSlot(); pager && pager->IsVisible() && pager->IsEnabled()) return pager;

    cObject* root = GetCurrentLocationRoot();
    if (!m_modalStack.empty() && !IsItemMakerObject(m_modalStack.back())) {
        // Nothing outside an open window counts.
        std::vector<cObject*> candidates;
        CollectPlainHintTargets(root, m_modalStack.back(), candidates, false);
        return PickVisibleHintCandidate(candidates, nullptr);
    }
    if (!root) return nullptr;

    // Links to hidden-object scenes and to minigames with work left.
    std::vector<cObject*> links;
    CollectLocationLinks(root, links, false);
    for (cObject* link : links) {
        const cLocationRecord* record = FindLocation(link->GetName());
        if (!record) continue;
        if (IsHiddenObjectStateType(record->listedStateType)) {
            if (IsSceneWithWorkLeft(*this, *record)) return FindVisibleHintObject(link);
            continue;
        }
        if (IsMinigameStateType(record->stateType) && HasHintInLocation(*record)) return FindVisibleHintObject(link);
    }

    if (cObject* found = FindHintTargetInTree(root)) return found;
    if (cObject* window = GetOpenWindow()) {
        if (cObject* found = FindHintTargetInTree(window)) return found;
    }

    if (cObject* maker = m_inventory->GetItemMaker()) {
        if (maker->IsVisible()) return FindItemMakerHintTarget(false);
        if (cObject* slot = FindHiddenItemMakerHintTarget()) {
            m_inventory->ScrollToSlot(slot);
            return slot;
        }
    }
    return FindDistantHintTarget(root, links);
}

cObject* cGameController::FindDistantHintTarget(cObject* root, const std::vector<cObject*>& links) {
    const bool zoom = m_currentLocation && m_currentLocation->zoom;
    stHintTeleportWindow& window = GetHintTeleportWindow();
    for (cObject* link : links) {
        const cLocationRecord* record = FindLocation(link->GetName());
        if (!record || !record->root) continue;
        std::vector<cObject*> path{root};
        if (!FindPathToHint(root, record->root, path)) continue;
        // From a close-up, or without the window, the way out is the hint.
        if (zoom || !window.window) return FindVisibleHintObject(link);
        // From the far end back: the first location the window can offer
        // and the player has been to. A puzzle is offered by the location
        // that leads into it; the next location along is pointed at directly.
        while (!path.empty()) {
            const size_t count = path.size();
            cObject* last = path.back();
            const cLocationRecord* lastRecord = FindLocation(last->GetName());
            const int32_t listed = lastRecord ? lastRecord->listedStateType : GAME_STATE_NONE;
            const bool puzzle = listed >= 16 && listed < GAME_STATE_NONE;
            if (count >= 2 && path[count - 2] == root) return FindVisibleHintObject(link);
            cObject* offered = puzzle && count >= 2 ? path[count - 2] : last;
            const cLocationRecord* offeredRecord = FindLocation(offered->GetName());
            if (offeredRecord && offeredRecord->started && HintTeleportWindowHasLocation(window, offered->GetName())) {
                ShowHintTeleportWindow(window, offered, link, *this);
                return nullptr;
            }
            path.pop_back();
        }
    }
    return nullptr;
}

void cGameController::StartHint(cObject* target, cObject* caller) {
    if (!target && GetHintTeleportWindow().IsShown()) return;
    m_hint->SetCallerObject(caller);
    m_hint->Use(target, true);
}
