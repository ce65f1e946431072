/*
 * Runs a hidden-object scene where the player picks sets of objects that belong together. Entering
 * collects the location's pickable objects into m_groups by key; a click adds indices to
 * m_selection, which is judged once it fills the silhouette strip. ResolvePair then works in two
 * passes: at the click, locking the input, and from Update after m_pairTimer runs out, firing the
 * events and emptying the selection. With the sets done, the unique object, if there is one, flies
 * to the final slot and the scene completes. Selections are indices into m_groups, so groups must
 * not be reordered while one is held.
 */
#include "hog/hog_pairs_state.h"

#include <algorithm>
#include <cstdio>

#include "aids/goals_list.h"
#include "aids/hint.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "media/media_services.h"
#include "media/music_player.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/random.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transform_controller.h"
#include "script/event.h"
#include "states/play_state.h"

namespace {

cHogPairsState* ThePairsState() {
    return dynamic_cast<cHogPairsState*>(g_GameStates[GAME_STATE_HOG_PAIRS]);
}

void SetShown(cObject* object, bool shown, float fade) {
    if (object && object->IsVisible() != shown) object->SetVisible(shown, fade, false);
}

PG50::TVec2 WorldPosition(cObject* object) {
    return object->GetWorldMatrix().GetTranslation();
}

// The last position key of a running animation, when the animation is one of
// our slides (its last key is the mark).
bool SlideEnd(cGraphics* graphic, float lockTime, PG50::TVec2& end, bool& reached) {
    cTransformController* slide = graphic->GetController();
    if (!slide) return false;
    const int keys = slide->GetKeyCount(kPropertyPosition);
    float time = 0.0f;
    if (keys <= 0 || !slide->GetKeyTime(kPropertyPosition, keys - 1, time)) return false;
    // The time is compared exactly, which works because SlideSilhouettes adds the same fade, wait
    // and mark in the same order. A controller with another last key, or one started under another
    // fade time, is not taken for a slide and is left alone.
    if (time != lockTime + cHogPairsState::kSlideMark) return false;
    end = slide->GetEndPosition();
    reached = slide->GetTime() >= lockTime;
    return true;
}

}  // namespace

// --- Construction ---

cHogPairsState::cHogPairsState()
    : m_report(PG50::TPlatform::IsTestMode() || !PG50::TPlatform::GetTestStartLocation().empty()) {
    RegisterStaticCallback("ExitGame", CmdExitGame);
    RegisterStaticCallback("GetItemFromInventory", CmdGetItemFromInventory);
    RegisterStaticCallback("ScrollInventoryLeft", CmdScrollInventoryLeft);
    RegisterStaticCallback("ScrollInventoryRight", CmdScrollInventoryRight);
    RegisterStaticCallback("PickObject", CmdPickObject);
    RegisterStaticCallback("ShowHint", CmdShowHint);
    m_usedHint.reserve(32);
}

cHogPairsState::~cHogPairsState() = default;

// --- Entering and leaving ---

void cHogPairsState::PreInit() {
    cGameController* controller = GetAppGameController();
    const cXmlDocument* file = controller ? controller->GetGameFile() : nullptr;
    // OnEnter sets m_settingsRead, while Complete and Reset clear it, so the setting is read
    // afresh for a new scene. Without a loaded file or the node, m_stopPlayingMusic keeps the
    // value it had.
    if (!m_settingsRead && file && file->IsLoaded()) {
        if (const PG50::TiXmlNode* pairs = XmlFindNode(file->GetDocument(), "root/hog_pairs")) {
            XmlGetBool(pairs, m_stopPlayingMusic, "stop_playing_music");
        }
    }
    if (!m_stopPlayingMusic) return;
    if (cMusicPlayer* music = GetAppMusicPlayer()) music->SetPaused(true);
}

void cHogPairsState::BindPanels() {
    cGameController* controller = m_controller;
    if (!m_inventoryPanel) m_inventoryPanel = controller->FindGuiObject("inventory");
    if (!m_pairsPanel) m_pairsPanel = controller->FindGuiObject("ho_list_pairs");
    // The panel's parts are looked up again: a new interface may have come.
    if (m_pairsPanel) {
        m_infoText = m_pairsPanel->FindChildBreadthFirst("info", kClassStaticText);
        m_silhouettes = m_pairsPanel->FindChild("silhouets", true);
    }
    if (cObject* goals = cGoalsList::GetInstance().GetPanel(); goals && goals->IsVisible()) {
        goals->SetVisible(false, 0.0f, false);
    }
    // While an item still flies the panels stay as they are here; UpdatePanels takes care of them
    // from the next frame on.
    if (controller->GetItemFlights().empty()) {
        SetShown(m_inventoryPanel, false, 0.0f);
        SetShown(m_pairsPanel, true, 0.0f);
    }
    if (cObject* panel = controller->FindGuiObject("panel")) {
        controller->SendMessageWithFlag(panel, "$gui_panel_force_show", false);
        // Disabling fires "OnDisabled" on it.
        panel->SetEnabled(false, false);
    }
}

void cHogPairsState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    cGameController* controller = m_controller;
    if (!controller) return;
    BindPanels();
    cObject* root = controller->GetCurrentLocationRoot();
    const cXmlDocument* file = controller->GetGameFile();
    if (file && file->IsLoaded()) {
        const PG50::TiXmlNode* pairs = XmlFindNode(file->GetDocument(), "root/hog_pairs");
        m_container = root ? root->FindChild("container", true) : nullptr;
        if (m_container) {
            m_container->SetVisible(false, 0.0f, false);
            m_container->SetEnabled(false, false);
        } else {
            PG50::pfWriteDbg("hog_pairs: the location has no \"container\"; the strip shows no pictures");
        }
        if (pairs) {
            if (!m_finalPanel) m_finalPanel = controller->FindGuiObject("ho_list_final");
            if (const PG50::TiXmlNode* effect = XmlFindNode(pairs, "pick_effect")) {
                XmlGetString(effect, "effect", m_pickEffect);
            }
            if (const PG50::TiXmlNode* effect = XmlFindNode(pairs, "pick_pair_object_effect")) {
                XmlGetString(effect, "effect", m_pairObjectEffect);
            }
        } else {
            PG50::pfWriteDbg("hog_pairs: the game file has no \"root/hog_pairs\"; flights have no path");
        }
        m_settingsRead = true;
    }

    m_pairsDone = 0;
    m_pairsTotal = 0;
    m_finalSlotPending = true;
    m_groups.clear();
    m_selection.clear();
    if (root) AddToGroup(root);
    SortOutGroups();
    // m_pairsDone is zero here, so the scene starts complete just when no set was left to find, as
    // on returning to one already solved.
    m_complete = m_pairsTotal == m_pairsDone;
    SwitchClickPenalty(controller, m_complete);
    RefreshPairsPanel();
    ShowMatchThreeButton();
}

// An ordinary set with fewer than two unpicked objects cannot make a pair, so sets found earlier
// drop out here. A unique group is kept even when picked, since CanTakeUnique looks at whether it
// is still to be taken, and it does not count towards m_pairsTotal.
void cHogPairsState::SortOutGroups() {
    const size_t places = m_silhouettes ? m_silhouettes->GetGraphics().size() : 0;
    std::vector<stHoGroup> kept;
    kept.reserve(m_groups.size());
    for (stHoGroup& group : m_groups) {
        if (IsUniqueHoKey(group.key)) {
            kept.push_back(std::move(group));
            continue;
        }
        if (group.CountUnpicked() < 2) continue;
        // Such a set stays on the pairs count, so the scene never completes;
        // say so rather than fail silently.
        if (group.objects.size() > places) {
            PG50::pfWriteDbg("hog_pairs: set \"%s\" has %zu objects, the strip %zu places; it can never match",
                             group.key.c_str(), group.objects.size(), places);
        }
        ++m_pairsTotal;
        kept.push_back(std::move(group));
    }
    m_groups = std::move(kept);
    const auto unique = std::find_if(m_groups.begin(), m_groups.end(),
                                     [](const stHoGroup& group) { return IsUniqueHoKey(group.key); });
    // The first unique group goes to the end and the others keep their order: A, U, B becomes A,
    // B, U. OnEnter has just emptied the selection, so no stored index goes stale.
    if (unique != m_groups.end()) std::rotate(unique, unique + 1, m_groups.end());
}

void cHogPairsState::OnLeave() {
    if (!m_active) return;
    cGameController* controller = m_controller;
    // A move that saved has finished the strip already; one that could not
    // (no profile, a gallery replay) finishes it here.
    FinishPendingStrip();
    m_pairTimer = 0.0f;
    if (controller) {
        if (m_report) WritePlayReportFlags(controller);
        controller->SendMessageWithFlag(controller->GetGuiRoot(), "$match3_btn_hide", false);
        SetShown(m_pairsPanel, false, 0.0f);
        SetShown(m_finalPanel, false, 0.0f);
        SetShown(m_inventoryPanel, true, 0.0f);
        cGoalsList& goals = cGoalsList::GetInstance();
        if (!goals.GetGoals().empty() && goals.GetPanel()) goals.GetPanel()->SetVisible(true, 0.0f, false);
        for (const char* name : {"tools", "clues"}) {
            if (cObject* object = controller->FindGuiObject(name); object && object->IsVisible()) {
                object->SetVisible(false, 0.0f, false);
            }
        }
        if (cObject* panel = controller->FindGuiObject("panel")) {
            panel->FireEvent(EventKind::OnMouseLeave, false);
            panel->SetEnabled(true, false);
        }
    }
    ForgetScene();
    SwitchClickPenalty(controller, true);
    const int pending = GetAppPendingState();
    // Music paused in PreInit stays paused when the pending state is GAME_STATE_CUSTOM_MG or is
    // numbered from GAME_STATE_LOADING up.
    if (m_stopPlayingMusic && pending < GAME_STATE_LOADING && pending != GAME_STATE_CUSTOM_MG) {
        if (cMusicPlayer* music = GetAppMusicPlayer()) music->SetPaused(false);
    }
    m_active = false;
}

void cHogPairsState::ForgetScene() {
    // These go together: the flights draw graphics of the scene's objects, the groups hold plain
    // pointers to those objects, and the selection is indices into the groups. One kept past the
    // scene would refer to things that are gone.
    ClearPairAnimators();
    m_groups.clear();
    m_selection.clear();
}

void cHogPairsState::OnControllerGoing(const cGameController* controller) {
    // Another controller's end leaves these pointers alone. For our own they are cleared, so the
    // next entry looks the panels up again instead of using dead ones.
    if (controller && controller == m_controller) {
        ForgetScene();
        m_pairsPanel = nullptr;
        m_infoText = nullptr;
        m_silhouettes = nullptr;
        m_finalPanel = nullptr;
        m_inventoryPanel = nullptr;
        m_container = nullptr;
    }
    cGameState::OnControllerGoing(controller);
}

// --- Sets ---

void cHogPairsState::AddToGroup(cObject* object) {
    if (!object) return;
    // Ungrouped objects take no part in the game of pairs.
    if (object->IsPickable() && !object->GetPickableGroup().empty()) {
        const std::string& key = object->GetPickableGroup();
        stHoGroup* group = FindGroup(key);
        if (!group) {
            m_groups.push_back({key, {}});
            // Taken after the push, because growing the vector may move the groups and void
            // earlier pointers.
            group = &m_groups.back();
        }
        group->objects.push_back(object);
    }
    // The tree is walked parent first, so a group lists its objects in tree order, and the
    // selection's object index counts in that order. Objects already picked are collected too.
    for (cObject* child : object->GetChildren()) AddToGroup(child);
}

stHoGroup* cHogPairsState::FindGroup(const std::string& key) {
    for (stHoGroup& group : m_groups) {
        if (group.key == key) return &group;
    }
    return nullptr;
}

stHoGroup* cHogPairsState::FindUniqueGroup() {
    for (stHoGroup& group : m_groups) {
        if (IsUniqueHoKey(group.key)) return &group;
    }
    return nullptr;
}

cObject* cHogPairsState::SelectedObject(const stSelected& entry) const {
    if (entry.group < 0 || size_t(entry.group) >= m_groups.size()) return nullptr;
    const stHoGroup& group = m_groups[size_t(entry.group)];
    if (entry.object < 0 || size_t(entry.object) >= group.objects.size()) return nullptr;
    return group.objects[size_t(entry.object)];
}

// --- Picking and judging ---

void cHogPairsState::PickObject(cObject* object) {
    cGameController* controller = m_controller;
    if (!controller || !object) return;
    for (size_t g = 0; g < m_groups.size(); ++g) {
        const int index = m_groups[g].IndexOf(object);
        if (index < 0) continue;
        if (!IsUniqueHoKey(m_groups[g].key)) {
            // The choice is kept as indices, and the object is disabled so that it is not chosen
            // twice for the same strip. It is not marked picked before a match is judged.
            m_selection.push_back({int32_t(g), index});
            if (object->IsEnabled()) object->SetEnabled(false, false);
            controller->SendMessageWithFlag(object, "$object_choosed", false);
        } else if (CanTakeUnique()) {
            // Reached once the sets are done. When the whole unique group is picked CanTakeUnique
            // turns false, which lets Update finish the scene after the flight has landed.
            object->SetVisible(false, 0.0f, false);
            object->SetPicked(true);
            controller->SendMessageWithFlag(object, "$object_choosed", false);
            MoveToFinalSlot(object);
        }
        break;
    }
    if (m_complete) return;
    const int32_t result = CheckSelection();
    if (result != -2) ResolvePair(result, false);
}

// The result is the index of the matched group, -1 for a strip filled from different groups, or -2
// for one that is not to be judged. With two places, both objects of a two-object group 3 give 3,
// objects of groups 3 and 5 give -1, and a single object gives -2. Two objects from a group of
// three also give -2, as the set is not whole.
int32_t cHogPairsState::CheckSelection() const {
    const size_t places = m_silhouettes ? m_silhouettes->GetGraphics().size() : 0;
    // An empty strip (no silhouettes) is never judged.
    if (m_selection.empty() || m_selection.size() != places) return -2;
    const int32_t group = m_selection.front().group;
    for (const stSelected& entry : m_selection) {
        if (entry.group != group) return -1;
    }
    return m_groups[size_t(group)].objects.size() == m_selection.size() ? group : -2;
}

// Update counts this timer down and gives the input back, so the timer and the lock must be
// changed together.
void cHogPairsState::LockInput() {
    m_pairTimer = m_controller->GetDefaultFadeTime() + kPairWait;
    m_controller->AllowInput(false, false, 0.0f);
}

// The pass without events hides and counts a match and starts the lock; the pass with events tells
// the objects the outcome and empties the selection. Result must not be -2 here: whatever is not
// -1 is taken as a match.
void cHogPairsState::ResolvePair(int32_t result, bool withEvents) {
    cGameController* controller = m_controller;
    if (!controller) return;
    const bool match = result != -1;
    for (const stSelected& entry : m_selection) {
        cObject* object = SelectedObject(entry);
        if (!object) continue;
        if (withEvents) object->FireEvent(match ? EventKind::OnSuccess : EventKind::OnFail, false);
        if (match) {
            // In the second pass the objects of a match are already picked, so this block is
            // skipped and no second flight starts.
            if (object->IsVisible() && !object->IsPicked()) {
                object->SetPicked(true);
                if (object->IsEnabled()) object->SetEnabled(false, false);
                object->SetVisible(false, 0.0f, false);
                FlyPairObject(object);
            }
        } else if (object->IsPicked()) {
            object->SetPicked(false);
            if (!object->IsEnabled()) object->SetEnabled(true, false);
            object->SetVisible(true, 0.0f, false);
        }
    }
    if (match && withEvents) {
        m_selection.clear();
    } else if (match) {
        // Refreshed while the set is not yet counted: with the last set counted and the timer
        // still at zero, the refresh would declare the scene complete and put the info text in
        // place of the strip before the last picture was seen.
        RefreshPairsPanel();
        ++m_pairsDone;
        SlideSilhouettes();
        LockInput();
    } else if (!withEvents) {
        LockInput();
        RefreshPairsPanel();
    } else {
        m_selection.clear();
        controller->AllowInput(true, true, 0.0f);
    }
}

void cHogPairsState::SlideSilhouettes() {
    if (!m_silhouettes || m_silhouettes->GetGraphics().empty()) return;
    const std::vector<cGraphics*>& places = m_silhouettes->GetGraphics();
    const float fade = m_controller->GetDefaultFadeTime();
    const cGraphics* first = places.front();
    // Half of the distance between the outer places plus one width. With the first place at x 0,
    // the last at 200 and a width of 80, x is (200 + 80) / 2 = 140.
    const PG50::TVec2 centre =
        ((places.back()->GetPosition() - first->GetPosition()) + PG50::TVec2(float(first->GetWidth()), 0.0f)) * 0.5f;
    for (cGraphics* place : places) {
        const PG50::TVec2 home = place->GetPosition();
        // The places meet by the end of the fade and wait there for kPairWait. The last key leads
        // home a mark later, so the controller carries both the sign SlideEnd looks for and the
        // position RefreshPairsPanel puts back.
        cTransformController::PlayOnObject(place, {{centre.x, centre.y, fade},
                                                   {centre.x, centre.y, fade + kPairWait},
                                                   {home.x, home.y, fade + kPairWait + kSlideMark}});
    }
}

// --- Flights ---

void cHogPairsState::FlyPairObject(cObject* object) {
    // The path is a single point, so the effect plays where the object was. ResolvePair has
    // already hidden the object, and the flight is what still shows its picture. An object without
    // graphics gets no flight.
    if (!object || object->GetGraphics().empty()) return;
    auto flight = std::make_unique<cAnimator>();
    flight->Load(m_pairObjectEffect);
    flight->SetTargetGraphics(object->GetGraphics().front());
    flight->AddPositionPoint(WorldPosition(object));
    m_animators.push_back(std::move(flight));
}

void cHogPairsState::UpdatePairAnimators(float dt) {
    for (size_t i = 0; i < m_animators.size();) {
        m_animators[i]->Update(dt);
        if (!m_animators[i]->IsFinished()) {
            ++i;
            continue;
        }
        m_animators.erase(m_animators.begin() + std::ptrdiff_t(i));
        RefreshPairsPanel();
    }
}

void cHogPairsState::DrawPairAnimators() {
    for (const auto& flight : m_animators) flight->Draw(false);
}

void cHogPairsState::ClearPairAnimators() {
    m_animators.clear();
}

bool cHogPairsState::AreAnimatorsFinished() const {
    // True for an empty list too, which is how it usually comes to hold, since finished flights
    // are erased.
    return std::all_of(m_animators.begin(), m_animators.end(), [](const auto& flight) { return flight->IsFinished(); });
}

// --- The pairs panel ---

cGraphics* cHogPairsState::FindPicture(const stSelected& entry) const {
    cObject* object = SelectedObject(entry);
    if (!m_container || !object) return nullptr;
    const std::string& key = m_groups[size_t(entry.group)].key;
    // The object's own picture is tried first, then one shared by the whole set: for key "shoe"
    // and object "left", "shoe_left" and then "shoe". The index into m_groups is in range because
    // SelectedObject has returned an object.
    cGraphics* picture = m_container->FindGraphics(key + "_" + object->GetName());
    return picture ? picture : m_container->FindGraphics(key);
}

void cHogPairsState::ShowInfoInsteadOfStrip(float fade) {
    const bool infoHidden = m_infoText && !m_infoText->IsVisible();
    const bool stripShown = m_silhouettes && m_silhouettes->IsVisible();
    if (!infoHidden && !stripShown) return;
    SetShown(m_infoText, true, fade);
    SetShown(m_silhouettes, false, fade);
}

void cHogPairsState::RefreshPairsPanel() {
    cGameController* controller = m_controller;
    if (!controller) return;
    const float fade = controller->GetDefaultFadeTime();
    if (m_pairsDone == m_pairsTotal) {
        // The timer keeps the scene open until the last matched strip has been shown for its time.
        if (m_pairTimer <= 0.0f) m_complete = true;
        const bool infoHidden = m_infoText && !m_infoText->IsVisible();
        const bool stripShown = m_silhouettes && m_silhouettes->IsVisible();
        if (infoHidden || stripShown) {
            ShowInfoInsteadOfStrip(fade);
            if (m_infoText) GUI::cStaticText::SetText("", m_infoText, false);
            m_infoId.clear();
        }
    }
    if (m_selection.empty() && !m_complete) {
        ShowInfoInsteadOfStrip(fade);
        char id[160];
        // The text id names the location and the number of sets left: location "attic" with five
        // sets and two done gives "attic_pick_3". An id too long for the buffer is cut.
        std::snprintf(id, sizeof id, "%s_pick_%d", controller->GetCurrentLocationId().c_str(),
                      int(m_pairsTotal - m_pairsDone));
        if (m_infoText && m_infoId != id) {
            m_infoId = id;
            GUI::cStaticText::SetText(m_infoId, m_infoText, true);
        }
        return;
    }
    if (!m_selection.empty() && !m_complete) {
        const bool infoShown = m_infoText && m_infoText->IsVisible();
        const bool stripHidden = m_silhouettes && !m_silhouettes->IsVisible();
        if (infoShown || stripHidden) {
            SetShown(m_infoText, false, fade);
            SetShown(m_silhouettes, true, fade);
        }
    }
    if (!m_silhouettes) return;
    const float lockTime = fade + kPairWait;
    const std::vector<cGraphics*>& places = m_silhouettes->GetGraphics();
    for (size_t o = 0; o < places.size(); ++o) {
        cGraphics* place = places[o];
        if (o < m_selection.size()) {
            // A missing picture keeps the place's previous one.
            if (const cGraphics* picture = FindPicture(m_selection[o])) {
                // Compared so that a place which already has this picture is not reloaded on each
                // refresh.
                if (place->GetSource() != picture->GetSource()) {
                    place->Unload();
                    place->SetSource(picture->GetSource());
                    place->Load();
                }
                place->SetVisible(true, 0.0f);
            }
        } else if (!place->GetSource().empty()) {
            place->Unload();
            place->SetSource(std::string());
            place->Load();
            place->SetVisible(true, 0.0f);
        }
        PG50::TVec2 end;
        bool reached = false;
        if (SlideEnd(place, lockTime, end, reached) && reached) {
            // Once the lock time has passed the slide is removed, and the place goes back to its
            // home position out of sight.
            place->AttachController(nullptr, false);
            place->SetPosition(end);
            place->UpdateMatrix();
            place->SetVisible(false, 0.0f);
        }
    }
}

// --- The final slot ---

bool cHogPairsState::CanTakeUnique() {
    // A scene without a unique group gives false as well, so Update can complete it after its last
    // set.
    if (m_pairsDone < m_pairsTotal) return false;
    const stHoGroup* unique = FindUniqueGroup();
    return unique && !unique->IsAllPicked();
}

cObject* cHogPairsState::FinalSlot() const {
    return m_finalPanel ? m_finalPanel->FindChild("final_slot", true) : nullptr;
}

void cHogPairsState::ShowFinalSlot() {
    if (!m_finalPanel || !CanTakeUnique()) return;
    cObject* slot = FinalSlot();
    stHoGroup* unique = FindUniqueGroup();
    if (cObject* first = unique->FirstObject(); first && !first->IsEnabled()) first->SetEnabled(true, false);
    cGraphics* picture = m_container ? m_container->FindGraphics(unique->key) : nullptr;
    // The unique object is free either way; only its picture is missing.
    if (!slot || !picture) {
        PG50::pfWriteDbg("hog_pairs: no \"final_slot\" or no picture \"%s\" in the container; the slot stays empty",
                         unique->key.c_str());
        return;
    }
    while (!slot->GetGraphics().empty()) {
        cGraphics* old = slot->GetGraphics().back();
        slot->RemoveGraphics(old);
        old->Release();
    }
    // The slot gets its own copy because its graphics are released when it is filled again; the
    // container keeps the original.
    auto* copy = new cGraphics();
    copy->CopyFrom(*picture);
    copy->Load();
    slot->AddGraphics(copy);
    CenterAllGraphicPivots(*slot);
}

void cHogPairsState::MoveToFinalSlot(cObject* object) {
    if (!object || object->GetGraphics().empty()) return;
    auto flight = std::make_unique<cAnimator>();
    flight->Load(m_pickEffect);
    cGraphics* graphic = object->GetGraphics().front();
    flight->SetTargetGraphics(graphic);
    const PG50::TVec2 start = WorldPosition(object);
    flight->AddPositionPoint(start);
    if (cObject* slot = FinalSlot()) {
        const PG50::TRect& r = slot->GetBoundingRect();
        // The corner that centres the picture in the slot: a slot at left 400 and 200 wide with a
        // picture 120 wide gives x 440.
        const PG50::TVec2 target(float(r.left) + float(r.Width() - graphic->GetWidth()) * 0.5f,
                                 float(r.top) + float(r.Height() - graphic->GetHeight()) * 0.5f);
        flight->AddPositionPoint(PG50::TVec2(1024.0f, 0.0f));
        flight->AddPositionPoint(PG50::TVec2(-100.0f, target.y));
        flight->AddPositionPoint(target);
    } else {
        PG50::pfWriteDbg("hog_pairs: no \"final_slot\"; the unique object's flight has no target");
    }
    // Added even when there is no slot, so the scene still waits for it: Complete does not go on
    // until the flights are finished.
    m_animators.push_back(std::move(flight));
}

// --- The frame ---

void cHogPairsState::UpdatePanels(bool uniqueReady, bool flightsDone) {
    cGameController* controller = m_controller;
    const float fade = controller->GetDefaultFadeTime();
    const bool flying = !controller->GetItemFlights().empty();
    // While an inventory item flies, the inventory takes the place of both the pairs panel and the
    // final panel.
    if (flying) {
        SetShown(m_inventoryPanel, true, fade);
        SetShown(m_pairsPanel, false, fade);
        SetShown(m_finalPanel, false, fade);
    }
    const bool panelHidden =
        (m_pairsPanel && !m_pairsPanel->IsVisible()) || (m_finalPanel && !m_finalPanel->IsVisible());
    // The swap back waits for the item flight, unless an item is selected. With both panels
    // present one of them is normally hidden, so this goes on in ordinary frames too, and SetShown
    // filters out the repeats.
    if (!(controller->GetSelectedItem() || !flying) || !panelHidden) return;
    SetShown(m_inventoryPanel, false, fade);
    // The panels are not exchanged while a picture is in the air, so the unique object lands in a
    // slot that is still shown.
    if (!flightsDone) return;
    if (uniqueReady && m_pairTimer == 0.0f) {
        SetShown(m_pairsPanel, false, fade);
        SetShown(m_finalPanel, true, fade);
        // This branch runs on each frame while the unique object waits, but the slot is filled
        // just once per entry.
        if (m_finalSlotPending) {
            m_finalSlotPending = false;
            ShowFinalSlot();
        }
    } else {
        SetShown(m_pairsPanel, true, fade);
        SetShown(m_finalPanel, false, fade);
    }
}

void cHogPairsState::Update(float dt) {
    cGameController* controller = m_controller;
    if (!controller) return;
    if (m_pauseCount > 0) {
        // While paused the scene and the controller go on, but the location, the pair timer and
        // the judging stand still.
        controller->UpdateScene(dt);
        controller->Update(dt);
        return;
    }
    controller->UpdateScene(dt);
    controller->SetInLocationUpdate(true);
    controller->UpdateLocation(dt);
    controller->SetInLocationUpdate(false);
    controller->Update(dt);
    // Complete clears this flag, so after it the frame ends here and the scene does not complete
    // twice.
    if (!m_settingsRead) return;
    UpdatePairAnimators(dt);
    const bool uniqueReady = CanTakeUnique();
    const bool flightsDone = AreAnimatorsFinished();
    UpdatePanels(uniqueReady, flightsDone);
    if (m_pairTimer > 0.0f) {
        m_pairTimer -= dt;
        if (m_pairTimer < 0.0f) {
            // Set to an exact zero, which UpdatePanels tests for before it shows the final panel.
            m_pairTimer = 0.0f;
            controller->AllowInput(true, true, 0.0f);
        }
    } else {
        // The refresh comes before the second pass: it takes finished slides off their places
        // while the selection is still there. With the selection emptied first and sets still to
        // find, it would return early and leave the places where they had met.
        RefreshPairsPanel();
        if (!m_selection.empty()) {
            const int32_t result = CheckSelection();
            if (result != -2) ResolvePair(result, true);
        }
    }
    if (m_complete && !uniqueReady && m_pairTimer <= 0.0f) Complete(flightsDone);
}

void cHogPairsState::Complete(bool flightsDone) {
    cGameController* controller = m_controller;
    if (!flightsDone) {
        // m_complete stays set, so Update comes back here on the next frame until the last flight
        // has finished.
        controller->SetFlag("hog_locked", true);
        return;
    }
    cObject* root = controller->GetCurrentLocationRoot();
    const bool gallery = IsOpenedFromHoGallery();
    if (gallery) {
        ReturnToHoGallery(controller);
    } else {
        // A root named "attic" sets "complete_attic". A replay from the gallery takes the other
        // branch and gets neither this flag nor the OnComplete event.
        controller->SetFlag("complete_" + (root ? root->GetName() : std::string()), true);
        controller->AllowInput(true, true, 0.0f);
        controller->SendMessageWithFlag(controller->GetGuiRoot(), "$match3_btn_hide", false);
        if (root) root->FireEvent(EventKind::OnComplete, false);
    }
    controller->SetFlag("hog_locked", false);
    m_complete = false;
    m_settingsRead = false;
    RaiseEndOfSceneAwards(controller, m_usedHint);
}

void cHogPairsState::Draw() {
    cGameController* controller = m_controller;
    if (!controller) return;
    DrawCurrentLocation(controller);
    controller->DrawLocationTransition();
    controller->Draw(true);
    // Drawn last, so that flights pass over the interface as well as the scene.
    DrawPairAnimators();
}

void cHogPairsState::OnClick(int button, cObject* target) {
    if (m_report) WritePlayReportClick(button, target);
}

// --- The hint ---

bool cHogPairsState::CmdShowHint(int eventKind, cObject* target) {
    cHogPairsState* state = ThePairsState();
    cGameController* controller = GetAppGameController();
    if (!state || !controller) return true;
    cHint& hint = controller->GetHint();
    if (hint.GetCharge() < hint.GetHintTime()) return true;
    if (!controller->GetModalStack().empty()) {
        // With a modal window open the ordinary play hint takes over; when it was shown, its use
        // is noted under the current root name for the end-of-scene awards.
        const bool shown = cPlayState::CmdShowHint(eventKind, target);
        if (shown) state->m_usedHint.push_back(CurrentHoRootName(controller));
        return shown;
    }
    std::vector<cObject*> candidates;
    if (state->m_selection.empty()) {
        // The unique object is pointed at only once it can be taken: before
        // every pair is found its click does nothing.
        const bool uniqueReady = state->CanTakeUnique();
        for (const stHoGroup& group : state->m_groups) {
            if (!uniqueReady && IsUniqueHoKey(group.key)) continue;
            for (cObject* object : group.objects) {
                if (!object->IsPicked()) candidates.push_back(object);
            }
        }
    } else {
        // Once something is chosen, the hint points at the rest of the set the first choice
        // belongs to, whatever was chosen after it.
        const int32_t g = state->m_selection.front().group;
        const stHoGroup& group = state->m_groups[size_t(g)];
        for (size_t o = 0; o < group.objects.size(); ++o) {
            const bool selected = std::any_of(state->m_selection.begin(), state->m_selection.end(),
                                              [&](const stSelected& s) { return s.group == g && s.object == int32_t(o); });
            if (!selected) candidates.push_back(group.objects[o]);
        }
    }
    if (candidates.empty()) {
        cPlayState::CmdShowHint(eventKind, target);
        return false;
    }
    // Drawn from the process-wide sequence, never re-seeded here.
    const size_t pick =
        candidates.size() == 1 ? 0 : size_t(PG50::TRandom::RandRange(0, int32_t(candidates.size()) - 1));
    hint.Use(candidates[pick], true);
    hint.SetCallerObject(nullptr);
    return false;
}

bool cHogPairsState::CmdPickObject(int, cObject* target) {
    if (cHogPairsState* state = ThePairsState(); state && target) state->PickObject(target);
    return true;
}

// --- Saving and resetting ---

void cHogPairsState::Save(cSaveArchive&) {
    FinishPendingStrip();
}

void cHogPairsState::FinishPendingStrip() {
    // With nothing selected there is no lock to lift either: LockInput runs while a full strip is
    // judged, and that strip stays selected until its second pass.
    if (m_selection.empty()) return;
    const int32_t result = CheckSelection();
    if (result == -2) {
        // Never judged, so nothing failed: the objects the choosing disabled
        // are given back as they were. The selection is not saved, and an
        // object left disabled could never be chosen again.
        for (const stSelected& entry : m_selection) {
            cObject* object = SelectedObject(entry);
            if (object && !object->IsPicked() && !object->IsEnabled()) object->SetEnabled(true, false);
        }
        m_selection.clear();
    } else {
        // A strip already taken as a match is finished as one: undoing it
        // would leave pairs done counting a pair that shows again.
        ResolvePair(result >= 0 ? result : -1, true);
    }
    // The judgement is over, and so is its lock: the timer that would lift
    // it is not saved, and a game continued with it held takes no input.
    if (m_pairTimer > 0.0f && m_controller) {
        m_pairTimer = 0.0f;
        m_controller->AllowInput(true, true, 0.0f);
    }
}

bool cHogPairsState::CanSave() const {
    return !IsOpenedFromHoGallery();
}

void cHogPairsState::Reset() {
    // The next PreInit and OnEnter read the settings and look the two panels below up again; the
    // groups are left to OnEnter, which rebuilds them.
    m_settingsRead = false;
    m_usedHint.clear();
    ClearSceneMisclicks(m_controller);
    m_pairTimer = 0.0f;
    m_selection.clear();
    m_complete = false;
    m_pairsPanel = nullptr;
    m_finalPanel = nullptr;
    cGameState::Reset();
}

// --- The match-three button ---

std::vector<stMatchThreeScene>& cHogPairsState::GetMatchThreeScenes() {
    // A function-local static is built on first use, so the list can be reached during startup
    // whatever the order of initialisation. Callers share this one list by reference.
    static std::vector<stMatchThreeScene> scenes;
    return scenes;
}

void InitPairsMatchThreeScenes() {
    cHogPairsState::GetMatchThreeScenes().clear();
}

// The leading :: in the body reaches the free function of the same name; without it the name
// lookup would stop at this member, which takes no arguments.
void cHogPairsState::ShowMatchThreeButton() {
    ::ShowMatchThreeButton(m_controller, GetMatchThreeScenes());
}

cGameState* NewHogPairsState() {
    return new cHogPairsState();
}
