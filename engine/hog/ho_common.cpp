/*
 * Gives the hidden-object scenes shared rules for list groups, carried tools, quick picks, gallery
 * replays and the awards of a finished scene. A tool enters through Take, is moved by Update, and
 * leaves through OnClick or PutBack. One let go unused is copied into the flying list, which
 * Update or Land empties through LandItem. The scene functions after the tools hold no state here:
 * they know a scene by its root's name and work from the controller, its flags, the screen history
 * and the lists the caller passes in.
 */
#include "hog/ho_common.h"

#include <algorithm>
#include <cmath>

#include "aids/inventory.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/state_services.h"
#include "hog/ho_plus_m3.h"
#include "hog/match_three_state.h"
#include "pg50/platform.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/gallery_states.h"

// --- stHoGroup ---

bool stHoGroup::IsAllPicked() const {
    // Entries are dereferenced unchecked here and in the two tests below, so a group must not hold
    // a null.
    return std::all_of(objects.begin(), objects.end(), [](const cObject* o) { return o->IsPicked(); });
}

int stHoGroup::IndexOf(const cObject* object) const {
    const auto it = std::find(objects.begin(), objects.end(), object);
    return it == objects.end() ? -1 : int(it - objects.begin());
}

int stHoGroup::CountUnpicked() const {
    return int(std::count_if(objects.begin(), objects.end(), [](const cObject* o) { return !o->IsPicked(); }));
}

bool stHoGroup::HasShownObject() const {
    // Whether the object was already picked is not looked at; visibility and the enabled state
    // alone decide.
    return std::any_of(objects.begin(), objects.end(),
                       [](const cObject* o) { return o->IsVisible() && o->IsEnabled(); });
}

const std::string& HoGroupKey(const cObject* object) {
    return object->GetPickableGroup().empty() ? object->GetName() : object->GetPickableGroup();
}

bool IsUniqueHoKey(const std::string& key) {
    // The mark may stand anywhere in the key, so "unique_key" and "old_unique_key" both match.
    return key.find("unique_") != std::string::npos;
}

// --- cHeldTools ---

namespace {

constexpr float kToolTravelPerSecond = 8.0f;
// The share of the remaining distance covered per second, so a flight slows as it nears home. The
// approach alone would come ever closer without quite arriving, which is why a landing distance
// ends it.
constexpr float kFlyHomeRate = 12.0f;
constexpr float kLandingDistance = 5.0f;

}  // namespace

bool cHeldTools::Take(cObject* tool) {
    const std::string* item = tool ? tool->GetClickItemName() : nullptr;
    // Tested before anything is cleared, so a refused tool leaves the item already held untouched.
    if (!item || item->empty()) return false;
    m_held.Clear();
    m_held.sceneObject = tool;
    m_held.itemName = *item;
    // A tool named "axe" looks for "axe_on_cursor". The graphic is taken only when that object is
    // missing, so a held item has at most one of the two pictures, and Draw never shows both.
    m_held.cursorObject = tool->ResolveObject(tool->GetName() + "_on_cursor");
    if (!m_held.cursorObject && !tool->GetGraphics().empty()) m_held.graphic = tool->GetGraphics().front();
    if (m_held.cursorObject) {
        // The home of the flight is where the cursor picture itself stood, not the tool's
        // position, because the picture is what moves and what LandItem puts back.
        m_held.start = m_held.cursorObject->GetPosition();
    } else if (m_held.graphic) {
        const PG50::TRect& rect = m_held.graphic->GetBoundingRect();
        m_held.start = PG50::TVec2(float(rect.left), float(rect.top));
    }
    m_held.position = m_held.start;
    tool->SetVisible(false, 0.0f, false);
    if (m_held.cursorObject && !m_held.cursorObject->IsVisible()) m_held.cursorObject->SetVisible(true, 0.0f, false);
    return true;
}

void cHeldTools::Update(float dt, cGameController* controller) {
    if (m_held.IsHeld() && controller) {
        PG50::TVec2 anchor;
        if (m_held.cursorObject) {
            anchor = m_held.cursorObject->GetPivot();
        } else {
            // Without a cursor object the anchor is the offset the inventory gives for the item,
            // else the middle of the graphic. Subtracting it puts that point under the pointer: a
            // 64 by 48 graphic has the anchor (32, 24), so with the pointer at (400, 300) it is
            // drawn at (368, 276).
            const stItemDefinition* definition = controller->GetInventory().FindDefinition(m_held.itemName);
            if (!definition || !controller->GetInventory().GetItemOffset(definition->item, anchor)) {
                anchor = m_held.graphic ? PG50::TVec2(float(m_held.graphic->GetWidth()) * 0.5f,
                                                      float(m_held.graphic->GetHeight()) * 0.5f)
                                        : PG50::TVec2();
            }
        }
        PG50::TPoint pointer;
        controller->GetPointerPosition(pointer);
        const PG50::TVec2 target = PG50::TVec2(float(pointer.x), float(pointer.y)) - anchor;
        // The target is read anew on each update, so the easing bends towards a moving pointer.
        // With dt at 0.05 the progress goes 0.4, 0.8, 1.2; at 1.2 the tool counts as arrived and
        // takes the target itself, so it never shoots past.
        if (!m_held.arrived) {
            m_held.progress += dt * kToolTravelPerSecond;
            if (m_held.progress >= 1.0f) m_held.arrived = true;
        }
        m_held.position = m_held.arrived ? target : m_held.start + (target - m_held.start) * m_held.progress;
        if (m_held.cursorObject) m_held.cursorObject->SetPosition(m_held.position);
    }
    // Comes after the carried tool has moved, so a still location does not stop that one from
    // following the pointer.
    if (controller && !m_flying.empty() && controller->IsLocationStill()) {
        Land();
        return;
    }
    const float fade = controller ? controller->GetDefaultFadeTime() : 0.0f;
    // The index advances only past a tool still in flight; erasing a landed one moves the next
    // into the same slot.
    for (size_t i = 0; i < m_flying.size();) {
        stHeldItem& item = m_flying[i];
        const PG50::TVec2 d = item.start - item.position;
        const float distance = std::sqrt(d.x * d.x + d.y * d.y);
        if (distance >= kLandingDistance) {
            // At distance 100 a dt of 0.016 gives a step of 19.2 pixels. A slow frame of 0.1 would
            // give 120, so the step is held to the distance and the tool cannot overshoot its
            // home. The test above also keeps the division below away from zero.
            const float step = std::min(dt * kFlyHomeRate * distance, distance);
            item.position = item.position + d * (step / distance);
            if (item.cursorObject) item.cursorObject->SetPosition(item.position);
            ++i;
            continue;
        }
        // Lands before the erase, because item refers into the vector and would no longer name
        // this tool afterwards.
        LandItem(item, fade);
        m_flying.erase(m_flying.begin() + std::ptrdiff_t(i));
    }
}

void cHeldTools::Land() {
    for (const stHeldItem& item : m_flying) LandItem(item, 0.0f);
    m_flying.clear();
}

void cHeldTools::LandItem(const stHeldItem& item, float fade) {
    if (item.sceneObject) item.sceneObject->SetVisible(true, 0.0f, false);
    if (item.cursorObject) {
        // Take reads this position as the next start. Without the exact reset, each flight could
        // leave the home up to 5 pixels off.
        item.cursorObject->SetPosition(item.start);
        item.cursorObject->SetVisible(false, fade, false);
    }
}

void cHeldTools::SendHome(cGameController* controller) {
    if (controller) controller->RemoveFromInventory(m_held.itemName, true);
    // Pushes a copy and leaves m_held as it is; OnClick clears it afterwards. The copy keeps the
    // current position, so the flight starts where the tool was let go.
    m_flying.push_back(m_held);
}

void cHeldTools::OnClick(int button, cObject* target, cGameController* controller,
                         const std::function<void(cObject*)>& found) {
    if (!m_held.IsHeld() || !controller) return;
    // Read before either branch, since SendHome takes the item out of the inventory. A missing
    // slot graphic is how a used item is recognised.
    const bool stillHeld = controller->GetInventory().FindSlotGraphic(m_held.itemName) != nullptr;
    if (button == 1) {
        if (stillHeld) SendHome(controller);
    } else if (button == 0 && target != m_held.sceneObject && !controller->IsKeepItemOnCursor()) {
        if (stillHeld) {
            if (m_held.sceneObject) m_held.sceneObject->FireEvent(EventKind::OnFail, false);
            SendHome(controller);
        } else {
            if (found) found(m_held.sceneObject);
            // The cursor object is looked up again after the callback, so a callback that empties
            // the held item, as Forget does, leaves nothing to fade.
            if (m_held.cursorObject) m_held.cursorObject->SetVisible(false, controller->GetDefaultFadeTime(), false);
        }
    } else {
        // Another button, a left click on the carried tool itself, or a click that keeps the item
        // on the pointer ends here, and the tool stays held.
        return;
    }
    m_held.Clear();
}

bool cHeldTools::PutBack(cGameController* controller) {
    // Taken first, because the steps below empty both the held item and the flying list.
    const bool busy = IsBusy();
    if (m_held.IsHeld()) {
        // Only the carried tool's item is removed here; the flying ones lost theirs in SendHome.
        if (controller) controller->RemoveFromInventory(m_held.itemName, true);
        if (m_held.sceneObject) m_held.sceneObject->SetVisible(true, 0.0f, false);
        if (m_held.cursorObject) m_held.cursorObject->SetVisible(false, 0.0f, false);
    }
    Land();
    m_held.Clear();
    return busy;
}

void cHeldTools::SyncCursorObject(cGameController* controller) {
    if (!m_held.cursorObject || !controller) return;
    const bool show = controller->IsShowItemOnCursor();
    if (m_held.cursorObject->IsVisible() != show) m_held.cursorObject->SetVisible(show, 0.0f, false);
}

void cHeldTools::Draw(cGameController* controller) {
    if (controller && controller->IsShowItemOnCursor()) {
        // The clip lasts until this block closes, so the flying pictures below are drawn outside
        // it. Flying tools with a cursor object have no graphic and are skipped there.
        const cScopedGameClip clip(controller->GetScenePictureArea());
        if (m_held.graphic) m_held.graphic->DrawAt(m_held.position);
        if (m_held.cursorObject) m_held.cursorObject->Draw();
    }
    for (const stHeldItem& item : m_flying) {
        if (item.graphic) item.graphic->DrawAt(item.position);
    }
}

bool cHeldTools::DrawsPointerItem(const cGameController* controller) const {
    const cGraphics* item = controller ? controller->GetSelectedItem() : nullptr;
    return m_held.IsHeld() && item && item->GetName() == m_held.itemName;
}

void cHeldTools::Forget() {
    m_held.Clear();
    m_flying.clear();
}

// --- Quick picks ---

void cFastPicking::Pick(uint32_t windowMs, cGameController* controller) {
    static const char* const kAwards[] = {"award_ho_fast_picking", "award_ho_fast_picking_2",
                                          "award_ho_fast_picking_3", "award_ho_fast_picking_4"};
    const uint32_t now = PG50::TPlatform::GetTime();
    const uint32_t gap = PG50::TPlatform::ElapsedMs(m_lastPick, now);
    // Stored even when the pick ends the run, so the next gap is measured from this pick.
    m_lastPick = now;
    // A gap of exactly 100 ms also ends the run. The count is of quick gaps, not picks: with a
    // window of 2000, picks at 5000, 5500 and 6000 ms give counts 0, 1 and 2, and the third raises
    // the first award.
    if (gap <= 100 || gap >= windowMs) {
        m_count = 0;
        return;
    }
    ++m_count;
    if (m_count >= 2 && m_count <= 5) {
        if (controller) controller->RaiseAward(kAwards[m_count - 2]);
    } else if (m_count > 1) {
        m_count = 0;
    }
}

// --- Scenes, awards and switches ---

std::string CurrentHoRootName(cGameController* controller) {
    cObject* root = controller ? controller->GetCurrentLocationRoot() : nullptr;
    return root ? root->GetName() : std::string();
}

void ClearSceneMisclicks(cGameController* controller) {
    if (!controller) controller = GetAppGameController();
    if (controller) controller->GetMisclickList().clear();
}

bool IsOpenedFromHoGallery() {
    // A replay plays on the controller's second pair of flags from its launch
    // until the gallery is entered again, whatever the player opened on the
    // way (the match-three board, an overlay): finished, it goes back to the
    // gallery, or the replay's flags would be played on in the game.
    const cGameController* controller = GetAppGameController();
    if (controller && controller->IsUsingSecondPair()) return true;
    // Screens shown over the scene are passed over: the gallery may lie
    // behind them.
    const std::vector<cGameState*>* history = GetAppStateHistory();
    if (!history) return false;
    // Walks from the screen left last. A gallery followed by an overlay gives true; a gallery
    // followed by a full screen gives false, because the walk stops at that screen. A null entry
    // ends it too.
    for (auto entry = history->rbegin(); entry != history->rend() && *entry; ++entry) {
        if ((*entry)->GetId() == GAME_STATE_HO_COLLECTOR) return true;
        if (!(*entry)->IsOverlay()) return false;
    }
    return false;
}

namespace {

bool IsHoGalleryLocation(cGameController& controller, const std::string& id) {
    // The current location is ruled out so that a scene shown over the gallery's own location is
    // hidden by ReturnToHoGallery instead of travelling to where the player already is.
    return !id.empty() && id != controller.GetCurrentLocationId() &&
           controller.GetLocationListedStateType(id) == GAME_STATE_HO_COLLECTOR;
}

}  // namespace

void ReturnToHoGallery(cGameController* controller) {
    if (!controller) return;
    // The location left last, unless the player went on from the gallery
    // (to the match-three board and back): then the one the replay was
    // launched in.
    std::string gallery = controller->GetPreviousLocation();
    if (!IsHoGalleryLocation(*controller, gallery)) {
        const auto* collector = dynamic_cast<const cHOCollector*>(GetStateById(GAME_STATE_HO_COLLECTOR));
        // An empty name fails the test below, so a missing gallery screen leads to hiding the
        // scene.
        gallery = collector ? collector->GetLaunchLocation() : std::string();
    }
    if (IsHoGalleryLocation(*controller, gallery)) {
        controller->GoToLocation(gallery, controller->GetDefaultLocationFadeTime(),
                                 controller->GetDefaultLocationAppearTime(), 0);
        return;
    }
    const std::vector<cObject*>& modal = controller->GetModalStack();
    cObject* top = modal.empty() ? controller->GetCurrentLocationRoot() : modal.back();
    if (top) top->SetVisible(false, 0.0f, false);
    ReturnToPreviousState();
}

void RaiseEndOfSceneAwards(cGameController* controller, const std::vector<std::string>& usedHintRoots) {
    // A scene with no screen behind it (a saved game continued from the main
    // menu, which leaves the history as it goes) is not the gallery's: judged.
    if (!controller || IsOpenedFromHoGallery()) return;
    const std::string root = CurrentHoRootName(controller);
    // A finished scene entered again completes again; its awards were
    // judged the first time. The mark is a flag, so it is saved with the
    // game and a new game clears it.
    const std::string judged = "ho_awarded_" + root;
    // Checked and set before the hint and misclick tests, in every mode. A scene first finished
    // outside advanced and expert mode is therefore not judged again for misclicks after a change
    // of mode.
    if (controller->GetFlag(judged)) return;
    controller->SetFlag(judged, true);
    if (std::find(usedHintRoots.begin(), usedHintRoots.end(), root) == usedHintRoots.end()) {
        for (const char* award : {"award_ho_without_hint_1", "award_ho_without_hint_2", "award_ho_without_hint_3",
                                  "award_ho_without_hint_4", "award_ho_without_hint_5"}) {
            controller->RaiseAward(award);
        }
    }
    const std::vector<std::string>& misclicks = controller->GetMisclickList();
    if ((controller->IsAdvancedMode() || controller->IsExpertMode()) &&
        std::find(misclicks.begin(), misclicks.end(), root) == misclicks.end()) {
        for (const char* award : {"award_ho_without_missclick", "award_ho_without_missclick_2",
                                  "award_ho_without_missclick_3", "award_ho_without_missclick_4"}) {
            controller->RaiseAward(award);
        }
    }
}

void SwitchClickPenalty(cGameController* controller, bool complete) {
    if (!controller) return;
    // The penaltyOn setting counts only in custom mode; in other modes it is ignored.
    const bool off = controller->IsCustomMode() && !controller->GetGameplaySettings().penaltyOn;
    const bool enabled = !complete && !off;
    // Read before the switch is set, so a running penalty is stopped only on the change from on to
    // off, not on each call with it already off.
    const bool was = controller->IsClickPenaltyEnabled();
    controller->SetClickPenaltyEnabled(enabled);
    if (was && !enabled) controller->StopClickPenalty();
}

void ClearMatchThreeBridge() {
    GetHoPlusM3().Reset();
}

void ShowMatchThreeButton(cGameController* controller, std::vector<stMatchThreeScene>& scenes) {
    const std::string name = CurrentHoRootName(controller);
    if (name.empty() || !cMatchThreeState::HasLevel(name)) return;
    // Sent on each call, even for a scene already remembered; only the list entry is guarded
    // against repeats. Keeping the old entry also keeps its done mark.
    controller->SendMessageWithFlag(controller->GetGuiRoot(), "$match3_btn_show", false);
    const bool known = std::any_of(scenes.begin(), scenes.end(), [&](const auto& s) { return s.name == name; });
    if (!known) scenes.push_back({name, false});
}

void MarkMatchThreeDone(std::vector<stMatchThreeScene>& scenes, const std::string& rootName) {
    for (stMatchThreeScene& scene : scenes) {
        if (scene.name == rootName) scene.done = true;
    }
}
