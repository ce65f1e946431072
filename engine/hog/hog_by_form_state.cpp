/*
 * Runs a visit to the silhouette scene, from entry through picking, hints and completion to
 * leaving. Entry reads the settings and gathers the unpicked objects below the location root into
 * m_forms; clicks and commands then mark objects picked, and the frame update ends the scene once
 * that list is empty. A pick changes the object's mark at once but leaves its form in the list, so
 * the marks and the list can disagree for a while. Objects, panels and pictures are held by plain
 * pointers that must be dropped when their controller goes. The script commands are static and
 * find the scene through the game state table.
 */
#include "hog/hog_by_form_state.h"

#include <algorithm>
#include <cstdio>

#include "aids/goals_list.h"
#include "aids/hint.h"
#include "aids/hint_teleport_window.h"
#include "aids/inventory.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "hog/ho_plus_m3.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/random.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/action_record.h"
#include "script/event.h"
#include "states/play_state.h"

namespace {

// Null when the slot is empty or holds a state of another type, so each command tests the result
// before using it.
cHogByFormState* TheByFormState() {
    return dynamic_cast<cHogByFormState*>(g_GameStates[GAME_STATE_HOG_BY_FORM]);
}

// Calls SetVisible only when the visibility differs, so SwapPanels can run every frame without
// asking for the same fade again. A missing panel is accepted and ignored.
void SetShown(cObject* object, bool shown, float fade) {
    if (object && object->IsVisible() != shown) object->SetVisible(shown, fade, false);
}

}  // namespace

// --- Forms ---

cHogByFormState::stPickableObject::stPickableObject() = default;
cHogByFormState::stPickableObject::~stPickableObject() = default;

bool cHogByFormState::stPickableObject::IsAllPicked() const {
    return std::all_of(objects.begin(), objects.end(), [](const cObject* o) { return o->IsPicked(); });
}

bool cHogByFormState::stPickableObject::HasEnabledObject() const {
    return std::any_of(objects.begin(), objects.end(), [](const cObject* o) { return o->IsEnabled(); });
}

bool cHogByFormState::stPickableObject::Contains(const cObject* object) const {
    return std::find(objects.begin(), objects.end(), object) != objects.end();
}

// Goes by the picked mark alone: an object still flying to its cell already counts as found.
int cHogByFormState::stPickableObject::CountUnpicked() const {
    return int(std::count_if(objects.begin(), objects.end(), [](const cObject* o) { return !o->IsPicked(); }));
}

// --- Construction ---

cHogByFormState::cHogByFormState()
    : m_report(PG50::TPlatform::IsTestMode() || !PG50::TPlatform::GetTestStartLocation().empty()) {
    // The handlers carry no object pointer; CmdPickObject and CmdShowHint look the state up
    // through TheByFormState at each call.
    RegisterStaticCallback("ExitGame", CmdExitGame);
    RegisterStaticCallback("PickObject", CmdPickObject);
    RegisterStaticCallback("ShowHint", CmdShowHint);
    m_forms.reserve(32);
    m_usedHint.reserve(32);
}

cHogByFormState::~cHogByFormState() = default;

// --- Settings ---

void cHogByFormState::ReadSettings(const PG50::TiXmlNode* main, const PG50::TiXmlNode* local) {
    // The location's node is asked first and ends the loop if it has the value. With false there
    // and true in the main node the result is false; with neither, the member keeps what it had,
    // which may come from an earlier entry.
    for (const PG50::TiXmlNode* node : {local, main}) {
        if (node && XmlGetBool(node, m_awardsEnabled, "awards_enabled")) break;
    }
    for (const PG50::TiXmlNode* node : {local, main}) {
        if (node && XmlGetBool(node, m_savingEnabled, "saving_enabled")) break;
    }
    XmlGetVec2("counter", main, m_counterOffset);
    if (const PG50::TiXmlNode* effect = XmlFindNode(main, "pick_effect")) {
        XmlGetString(effect, "effect", m_pickEffect);
        XmlGetString(effect, "obj_effect", m_objectEffect);
        XmlGetString(effect, "final_effect", m_finalEffect);
        XmlGetBool(effect, m_effectFly, "effect_fly");
        // PickObject starts a flight only when both effect names are set, so a scene that names
        // just "effect" still gets its flight through this fallback.
        if (m_finalEffect.empty()) m_finalEffect = m_pickEffect;
        // The word "false" is what PickObject compares with to skip the object effect. An empty
        // name would pass that test and start an effect without a name.
        if (m_objectEffect.empty()) m_objectEffect = "false";
    }
    const PG50::TiXmlNode* form = XmlFindNode(main, "form");
    if (!form) return;
    // Read into a copy so that a rejected value never reaches m_size: with 64 in force, a size of
    // -5 is reported and 64 stays.
    float size = m_size;
    if (XmlGetFloat(form, "size", size)) {
        // A cell without size would draw every form inverted or not at all.
        if (size > 0.0f) {
            m_size = size;
        } else {
            PG50::pfWriteDbg("hog_by_form: form size %g is not positive; the cells keep %g", double(size),
                             double(m_size));
        }
    }
    // Held within 0..kMaxVisibleNumber: -3 becomes 0 and 250 becomes 100. CmdShowHint casts the
    // number to size_t, where a negative one would turn huge and let the hint choose from every
    // form.
    int visible = m_visibleNumber;
    if (XmlGetInt(form, "visible_number", visible)) {
        if (visible < 0) {
            PG50::pfWriteDbg("hog_by_form: visible_number %d is negative; the strip shows no cell", visible);
            visible = 0;
        } else if (visible > kMaxVisibleNumber) {
            PG50::pfWriteDbg("hog_by_form: visible_number %d is more cells than a strip holds; it shows %d", visible,
                             kMaxVisibleNumber);
            visible = kMaxVisibleNumber;
        }
        m_visibleNumber = visible;
    }
    XmlGetFloat(form, "offset_x", m_cellOffset.x);
    XmlGetFloat(form, "offset_y", m_cellOffset.y);
    XmlGetFloat(form, "appear_speed", m_appearSpeed);
    XmlGetFloat(form, "shift_speed", m_shiftSpeed);
    XmlGetBool(form, m_fillWithColor, "fill_with_color");
    OnFormSettings(form);
    std::string frame;
    // The texture is kept across visits, so the name is read only while none is held. A failed
    // load leaves it null and the next entry tries again.
    if (!m_frameTexture && XmlGetString(form, "frame", frame) && !frame.empty()) {
        m_frameTexture = PG50::TTexture::Get(frame);
        if (!m_frameTexture) PG50::pfWriteDbg("hog_by_form: frame \"%s\" does not load", frame.c_str());
    }
}

// --- Entering and leaving ---

void cHogByFormState::BindPanels() {
    // Needs a controller; OnEnter has returned already if there is none. Panels found here are
    // kept for later visits until OnControllerGoing clears them.
    cGameController* controller = m_controller;
    if (!m_inventoryPanel) m_inventoryPanel = controller->FindGuiObject("inventory");
    if (cObject* goals = cGoalsList::GetInstance().GetPanel(); goals && goals->IsVisible()) {
        goals->SetVisible(false, 0.0f, false);
    }
    if (!m_stripPanel) m_stripPanel = controller->FindGuiObject("ho_list");
    if (m_stripPanel) {
        // The panel is shared with the word-list scene, whose text slots
        // have nothing to say here.
        for (cObject* child : m_stripPanel->GetChildren()) {
            if (child->GetClassCode() == kClassStaticText && child->IsVisible()) child->SetVisible(false, 0.0f, false);
        }
        BindStripDrawCallback();
    }
    // While an item is flying the two panels are left as they are; SwapPanels sorts them out frame
    // by frame.
    if (controller->GetItemFlights().empty()) {
        SetShown(m_inventoryPanel, false, 0.0f);
        SetShown(m_stripPanel, true, 0.0f);
    }
    if (cObject* panel = controller->FindGuiObject("panel")) {
        controller->SendMessageWithFlag(panel, "$gui_panel_force_show", false);
        // Disabling fires "OnDisabled" on it.
        if (panel->IsEnabled()) panel->SetEnabled(false, false);
    }
}

// Guarded because a scene's override of the binding, or a GUI without "ho_list", can leave no
// panel to draw on.
void cHogByFormState::BindStripDrawCallback() {
    if (m_stripPanel) m_stripPanel->SetDrawCallback(OnStripDraw);
}

// A call while the scene is active does nothing. The order matters: the container is found before
// AddToForm takes pictures from it, the settings are read before ShowFormCount compares with
// m_visibleNumber, and the penalty is switched after the forms are gathered because it depends on
// whether there are any.
void cHogByFormState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    cGameController* controller = m_controller;
    if (!controller) return;
    cObject* root = controller->GetCurrentLocationRoot();
    m_container = root ? root->FindChild("container", true) : nullptr;
    OnEnterHook();
    m_fastPicking.Reset();
    // Lets Update run the ending again in this visit. A scene entered with nothing left to find
    // has no forms and so ends on its first unpaused frame.
    m_finished = false;
    BindPanels();

    const cXmlDocument* file = controller->GetGameFile();
    if (file && file->IsLoaded()) {
        if (const PG50::TiXmlNode* main = XmlFindNode(file->GetDocument(), "root/hog_by_form")) {
            ReadSettings(main, XmlFindNode(main, "loc_" + controller->GetCurrentLocationId()));
        }
    }

    // AddToForm only appends, so forms left from before would list their objects twice.
    ForgetForms();
    if (root) {
        AddToForm(root);
        AddTool(root);
    }
    SwitchPenalty();
    if (m_stripPanel) {
        ShowFormCount(m_forms.size());
        RebuildCounterGraphics();
    }
    ShowMatchThreeButton();
}

// Forms stand in the order in which the walk first meets their key: objects keyed a, b, a give
// form a with two objects, then form b with one. Picked objects are left out, so a form of three
// with one found comes back with two. The walk still goes on below objects that do not join.
void cHogByFormState::AddToForm(cObject* object) {
    if (!object) return;
    if (object->IsPickable() && !object->IsPicked() && !object->IsTool()) {
        const std::string& name = HoGroupKey(object);
        stPickableObject* form = FindForm(name);
        if (!form) {
            m_forms.push_back(std::make_unique<stPickableObject>());
            form = m_forms.back().get();
            form->name = name;
            // The picture is looked up once, by the form's name, when its first object creates the
            // form; later objects of the same key share it. Without a container or a matching
            // picture the pointer stays null.
            if (m_container) {
                form->graphic = m_container->FindGraphics(name);
                if (form->graphic && !form->graphic->IsLoaded()) form->graphic->Load();
            }
        }
        form->objects.push_back(object);
    }
    for (cObject* child : object->GetChildren()) AddToForm(child);
}

// Picked and disabled tools are listed as well; CmdShowHint filters them when it looks for items
// to lend.
void cHogByFormState::AddTool(cObject* object) {
    if (!object) return;
    // The list outlives a visit; a scene entered again adds no tool twice.
    if (object->IsTool() && std::find(m_toolObjects.begin(), m_toolObjects.end(), object) == m_toolObjects.end()) {
        m_toolObjects.push_back(object);
    }
    for (cObject* child : object->GetChildren()) AddTool(child);
}

cHogByFormState::stPickableObject* cHogByFormState::FindForm(const std::string& name) {
    for (const auto& form : m_forms) {
        if (form->name == name) return form.get();
    }
    return nullptr;
}

bool cHogByFormState::IsNotTool(cObject* object) {
    return object && !object->IsTool();
}

// Can reach 0 while m_forms still has entries, since found objects stop counting before their form
// leaves the list. The scene's end therefore waits for the list, not for this number.
int cHogByFormState::CountUnpickedTotal() const {
    int count = 0;
    for (const auto& form : m_forms) count += form->CountUnpicked();
    return count;
}

// Looks through all forms, also those beyond visible_number, whereas the hint keeps to the forms
// in the first cells.
cObject* cHogByFormState::FindAutoPick() {
    for (const auto& form : m_forms) {
        for (cObject* object : form->objects) {
            const cObject* parent = object->GetParent();
            if (IsAutoPickable(object) && (!parent || parent->IsVisibleInHierarchy())) return object;
        }
    }
    return nullptr;
}

void cHogByFormState::SwitchPenalty() {
    SwitchClickPenalty(m_controller, m_forms.empty());
}

void cHogByFormState::ShowFormCount(size_t forms) {
    cGameController* controller = m_controller;
    cObject* counter = controller ? controller->FindGuiObject("ho_objects_cnt") : nullptr;
    if (!counter) return;
    // Both sides are widened to a signed type, so the comparison does not mix signed and unsigned
    // values. With 8 cells, 12 forms show the counter and 8 forms hide it.
    SetShown(counter, int64_t(forms) > int64_t(m_visibleNumber), controller->GetDefaultFadeTime());
    if (counter->IsVisible() && counter->GetClassCode() == kClassStaticText) {
        GUI::cStaticText::SetText(std::to_string(forms), counter, false);
    }
}

// Undoes what BindPanels did: the strip goes, the inventory returns, the goals panel returns if
// there are goals, and "panel" is enabled again. A scene that is not active is left alone, so a
// second call changes nothing. Without a controller the GUI work is skipped but the forms are
// still dropped.
void cHogByFormState::OnLeave() {
    if (!m_active) return;
    cGameController* controller = m_controller;
    if (controller) {
        // Written before the code below clears "hog_locked", so the report is made from the flags
        // as the visit left them.
        if (m_report) WritePlayReportFlags(controller);
        controller->SendMessageWithFlag(controller->GetGuiRoot(), "$match3_btn_hide", false);
        SetShown(m_stripPanel, false, 0.0f);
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
            // Enabling fires "OnEnabled" on it.
            if (!panel->IsEnabled()) panel->SetEnabled(true, false);
        }
    }
    ForgetForms();
    // The scene's lock says a tool is carried or flying; none is now.
    if (m_tools.PutBack(controller) && controller) controller->SetFlag("hog_locked", false);
    SwitchClickPenalty(controller, true);
    m_active = false;
}

// Destroys the forms together with the animators they own. The objects and pictures belong to
// others and are not touched.
void cHogByFormState::ForgetForms() {
    m_forms.clear();
}

// Drops every pointer into the departing controller's objects, which would dangle otherwise.
// Another controller's departure leaves them alone. The comparison is made before the base class
// handles the call.
void cHogByFormState::OnControllerGoing(const cGameController* controller) {
    if (controller && controller == m_controller) {
        ForgetForms();
        m_toolObjects.clear();
        m_tools.Forget();
        m_stripPanel = nullptr;
        m_inventoryPanel = nullptr;
        m_counterPanel = nullptr;
        m_container = nullptr;
    }
    cGameState::OnControllerGoing(controller);
}

// --- Picking ---

void cHogByFormState::PickObject(cObject* object) {
    cGameController* controller = m_controller;
    if (!object || !controller) return;
    // Only with empty hands can a tool be taken. One that is not taken falls through to the forms,
    // where IsNotTool turns it away unless a scene overrides that test.
    if (object->IsTool() && !m_tools.IsHolding() && m_tools.Take(object)) return;
    for (size_t position = 0; position < m_forms.size(); ++position) {
        stPickableObject& form = *m_forms[position];
        if (!form.Contains(object) || !IsNotTool(object)) continue;
        // Found already: a second flight would empty the cell twice.
        if (object->IsPicked()) return;
        // Marked before the flight starts, so another click on the object during the flight stops
        // at the check above.
        object->SetPicked(true);
        if (object->IsVisible()) object->SetVisible(false, 0.0f, false);
        if (!m_pickEffect.empty() && !m_finalEffect.empty()) FlyToForm(position, object);
        if (m_objectEffect != "false") PlayObjectEffect(form, object);
        SwitchPenalty();
        // The form picked from is still on the list, finished or not.
        if (m_stripPanel) ShowFormCount(m_forms.size() - 1);
        m_fastPicking.Pick(cFastPicking::kUniqueWindowMs, controller);
        return;
    }
}

void cHogByFormState::UpdateHeldItem(float dt) {
    m_tools.Update(dt, m_controller);
}

void cHogByFormState::OnClick(int button, cObject* target) {
    if (m_report) WritePlayReportClick(button, target);
    // A use that took the item: the tool has done its work and stays hidden.
    m_tools.OnClick(button, target, m_controller, [](cObject* tool) {
        if (tool && tool->IsVisible()) tool->SetVisible(false, 0.0f, false);
    });
}

// Goes through PickObject, then asks the next Update to recount what is left, even if nothing was
// picked. The strip is brought back at once, without the fade that SwapPanels uses.
bool cHogByFormState::CmdPickObject(int, cObject* target) {
    cHogByFormState* state = TheByFormState();
    if (!state || !target) return true;
    state->PickObject(target);
    state->m_recount = true;
    if (state->m_stripPanel) state->m_stripPanel->SetVisible(true, 0.0f, false);
    if (state->m_inventoryPanel) state->m_inventoryPanel->SetVisible(false, 0.0f, false);
    return true;
}

// --- The frame ---

void cHogByFormState::SwapPanels() {
    // A flying item brings the inventory in and sends the strip out. The strip returns when
    // nothing flies or an item is selected, and that test comes second so it sees the visibility
    // the first one left.
    cGameController* controller = m_controller;
    const float fade = controller->GetDefaultFadeTime();
    const bool flying = !controller->GetItemFlights().empty();
    if (flying) {
        SetShown(m_inventoryPanel, true, fade);
        SetShown(m_stripPanel, false, fade);
    }
    if ((controller->GetSelectedItem() || !flying) && m_stripPanel && !m_stripPanel->IsVisible()) {
        SetShown(m_inventoryPanel, false, fade);
        SetShown(m_stripPanel, true, fade);
    }
}

void cHogByFormState::Update(float dt) {
    cGameController* controller = m_controller;
    if (!controller) return;
    // A paused scene, or one without a location, keeps the controller running but skips the
    // location update, the strip, the tools and the completion test. The step of 0 records that no
    // scene time passed.
    if (m_pauseCount > 0 || !controller->GetCurrentLocationRoot()) {
        m_tools.Land();
        m_frameStep = 0.0f;
        controller->UpdateScene(dt);
        controller->Update(dt);
        return;
    }
    m_frameStep = dt;
    controller->UpdateScene(dt);
    // Brackets UpdateLocation alone; the flag must be down again before the controller's own
    // update.
    controller->SetInLocationUpdate(true);
    controller->UpdateLocation(dt);
    controller->SetInLocationUpdate(false);
    controller->Update(dt);
    if (m_recount) {
        // Cleared before the event fires: a pick made by an OnMessage handler sets it again and is
        // counted next frame. The flag starts true, so the first frame publishes the number
        // without any pick.
        m_recount = false;
        const int32_t available = CountUnpickedTotal();
        if (controller->GetVar("available_ho_objects") != available) {
            controller->SetVar("available_ho_objects", available, VarOperation::Set);
            if (cObject* root = controller->GetCurrentLocationRoot()) root->FireEvent(EventKind::OnMessage, false);
        }
    }
    SwapPanels();
    UpdateHeldItem(dt);
    UpdateStrip(dt);
    OnUpdateHook(dt);
    // Tested after UpdateStrip so that a form leaving the strip in this frame counts. While forms
    // remain, the lock follows the tools every frame.
    if (!m_forms.empty()) {
        controller->SetFlag("hog_locked", m_tools.IsBusy());
    } else if (!m_finished) {
        // Once per visit: the scene stays current until its scripts move on,
        // and a finished scene counts its flag, event and awards once.
        m_finished = true;
        // Input closes while the ending is set up. CheckCompletion opens it again for an ordinary
        // scene; one opened from the gallery goes to ReturnToHoGallery instead.
        controller->AllowInput(false, true, 0.0f);
        ClearMatchThreeBridge();
        SwitchPenalty();
        CheckCompletion();
    }
    // Paused frames return above, so they add nothing to the timer that spaces automatic picks.
    GetHoPlusM3().Step(dt);
}

void cHogByFormState::CheckCompletion() {
    cGameController* controller = m_controller;
    if (!controller) return;
    cObject* root = controller->GetCurrentLocationRoot();
    // A gallery visit sets no completion flag and fires no OnComplete, so replaying a scene there
    // does not move the story's scripts.
    if (IsOpenedFromHoGallery()) {
        ReturnToHoGallery(controller);
    } else {
        controller->AllowInput(true, true, 0.0f);
        // Set before OnComplete fires, so its handlers already see it. For a root named "kitchen"
        // the flag is "complete_kitchen".
        controller->SetFlag("complete_" + (root ? root->GetName() : std::string()), true);
        if (root) root->FireEvent(EventKind::OnComplete, false);
    }
    controller->SetFlag("hog_locked", false);
    // Both switches must agree: the script flag "awards_disabled" must be off and the scene's own
    // setting on. The list of hinted scenes goes along; it lasts across visits until Reset.
    if (!controller->GetFlag("awards_disabled") && m_awardsEnabled) RaiseEndOfSceneAwards(controller, m_usedHint);
}

void cHogByFormState::Draw() {
    cGameController* controller = m_controller;
    if (!controller) return;
    // Comes first so the tools and the cursor agree before anything is drawn. The rest goes back
    // to front: location, transition, tools, then the controller, which is told whether to draw
    // the pointer's item itself.
    m_tools.SyncCursorObject(controller);
    DrawCurrentLocation(controller);
    controller->DrawLocationTransition();
    m_tools.Draw(controller);
    controller->Draw(!m_tools.DrawsPointerItem(controller));
}

// --- The hint ---

bool cHogByFormState::CmdShowHint(int eventKind, cObject* target) {
    // Tries three sources in turn: targets in view, targets of the shown forms elsewhere, then the
    // tools' items through the play screen's hint. Each use is recorded under the current scene's
    // root name for the awards.
    cHogByFormState* state = TheByFormState();
    cGameController* controller = GetAppGameController();
    if (!state || !controller) return true;
    cHint& hint = controller->GetHint();
    // Too little charge ends the command here, before a carried tool is put back or anything is
    // recorded.
    if (hint.GetCharge() < hint.GetHintTime()) return true;
    // The click on the hint button sends a carried tool home anyway; back in
    // its place at once, the hint chooses as if it had not been taken (while
    // carried, its item was in the bar and the hint showed its use without
    // it, and then it flew home).
    if (state->m_tools.PutBack(controller)) controller->SetFlag("hog_locked", false);
    const std::string root = CurrentHoRootName(controller);

    std::vector<cObject*> candidates;
    std::vector<cObject*> inView;
    // With 12 forms and 5 cells only the first 5 are searched, so the hint never points at an
    // object whose form the player cannot see in the strip.
    const size_t shown = std::min(state->m_forms.size(), size_t(state->m_visibleNumber));
    for (size_t u = 0; u < shown; ++u) {
        for (cObject* object : state->m_forms[u]->objects) {
            cObject* parent = object->GetParent();
            if (object->IsPicked() || !object->IsVisible() || (parent && !parent->IsVisibleInHierarchy()) ||
                !object->IsEnabled() || object->GetHintPriority() == 0) {
                continue;
            }
            candidates.push_back(object);
            PG50::TRect viewport;
            if (controller->IsHintPointVisible(viewport, object, nullptr)) inView.push_back(object);
        }
    }
    // Drawn from the process-wide sequence, never re-seeded here.
    auto choose = [](const std::vector<cObject*>& from) {
        // The list must not be empty, which both callers check. A single entry is taken without
        // drawing a random number; three entries draw from 0 to 2, both ends included.
        return from[from.size() == 1 ? 0 : size_t(PG50::TRandom::RandRange(0, int32_t(from.size()) - 1))];
    };
    if (!inView.empty()) {
        hint.Use(choose(inView), true);
        hint.SetCallerObject(nullptr);
        state->m_usedHint.push_back(root);
        return true;
    }
    if (!candidates.empty()) {
        cObject* found = controller->FindVisibleHintObject(choose(candidates));
        // The teleport window the search opened is what the player sees.
        if (found || !GetHintTeleportWindow().IsShown()) {
            hint.Use(found, true);
            hint.SetCallerObject(nullptr);
        }
        // Recorded also when the search only opened the teleport window and the hint itself was
        // not used.
        state->m_usedHint.push_back(root);
        return true;
    }

    // No form to point at: the tools lend the play screen's hint their items
    // for the moment, so it can show where one is used.
    cInventory& inventory = controller->GetInventory();
    // Holds only the items AddItem accepted, so the removal below asks back nothing that was not
    // lent here.
    std::vector<std::string> lent;
    if (controller->GetModalStack().empty()) {
        for (cObject* tool : state->m_toolObjects) {
            const std::string* item = tool->GetClickItemName();
            if (tool->IsPicked() || !tool->IsEnabled() || tool->GetWorldAlpha() <= 0.0f ||
                tool->GetHintPriority() == 0 || !item || item->empty()) {
                continue;
            }
            if (inventory.AddItem(*item, 1, false)) lent.push_back(*item);
        }
    }
    const bool shownHint = cPlayState::CmdShowHint(eventKind, target);
    if (controller->GetModalStack().empty()) {
        for (const std::string& item : lent) inventory.RemoveItem(item);
    }
    if (shownHint) state->m_usedHint.push_back(root);
    return shownHint;
}

// --- Saving and resetting ---

void cHogByFormState::Save(cSaveArchive&) {
    // The flags are saved after the screens: the lock goes with the tool.
    if (m_tools.PutBack(m_controller) && m_controller) m_controller->SetFlag("hog_locked", false);
}

// A scene opened from the gallery cannot be saved, whatever "saving_enabled" says.
bool cHogByFormState::CanSave() const {
    return m_savingEnabled && !IsOpenedFromHoGallery();
}

// Unlike leaving, this also empties the hint record and the tool list, which otherwise last from
// visit to visit. The tools are forgotten rather than put back. The forms are not rebuilt here;
// the next entry does that.
void cHogByFormState::Reset() {
    m_usedHint.clear();
    ClearSceneMisclicks(m_controller);
    m_toolObjects.clear();
    m_tools.Forget();
    m_finished = false;
    cGameState::Reset();
}

// --- The match-three button ---

std::vector<stMatchThreeScene>& cHogByFormState::GetMatchThreeScenes() {
    // One list for all instances, created at the first call.
    static std::vector<stMatchThreeScene> scenes;
    return scenes;
}

void InitHogByFormMatchThreeScenes() {
    cHogByFormState::GetMatchThreeScenes().clear();
}

// The leading :: in the body selects the free function; without it the name would resolve to this
// member, which takes no arguments.
void cHogByFormState::ShowMatchThreeButton() {
    ::ShowMatchThreeButton(m_controller, GetMatchThreeScenes());
}

// Needs the :: for the same reason. The scene to mark is found by the current root's name.
void cHogByFormState::MarkMatchThreeDone() {
    ::MarkMatchThreeDone(GetMatchThreeScenes(), CurrentHoRootName(m_controller));
}

// No pointer is kept here. The commands find the new state only once it stands in g_GameStates
// under GAME_STATE_HOG_BY_FORM.
cGameState* NewHogByFormState() {
    return new cHogByFormState();
}
