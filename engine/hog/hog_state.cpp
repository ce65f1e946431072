/*
 * Runs the hidden-object scene whose sets are named in a list panel. Entering reads the settings
 * from the game file, binds the panels and rebuilds the sets and tools from the location's root; a
 * frame then moves the location, the strokes and the flights before it swaps panels, updates the
 * counter and tests for the end. Script callbacks are static and reach the scene through the table
 * of game states. The carried tool, the completion and the hint share the flag "hog_locked", so
 * whoever puts a tool back also lifts that lock.
 */
#include "hog/hog_state.h"

#include <algorithm>

#include "aids/goals_list.h"
#include "aids/hint.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "game/handler_queries.h"
#include "game/state_services.h"
#include "hog/ho_plus_m3.h"
#include "media/media_services.h"
#include "media/music_player.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/random.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/play_state.h"

namespace {

// Null when the table's entry is empty or holds another class; the callbacks test for that before
// they touch the scene.
cHogState* TheHogState() {
    return dynamic_cast<cHogState*>(g_GameStates[GAME_STATE_HOG]);
}

// Leaves an object alone that already has the wanted state, so the per-frame callers do not start
// its fade again and again. Null is ignored, which lets callers pass panels that were not found.
void SetShown(cObject* object, bool shown, float fade) {
    if (object && object->IsVisible() != shown) object->SetVisible(shown, fade, false);
}

// A value of the location's own element, else of "root/hog".
template <class Read>
bool ReadEither(const PG50::TiXmlNode* local, const PG50::TiXmlNode* hog, Read read) {
    // The second read happens only when the location has no element or its read returned false.
    // False for both means the caller's variable was given no value here.
    return (local && read(local)) || (hog && read(hog));
}

// The three values fall back separately: a location that sets only the colour still takes the
// shadow from "root/hog". The shadow name is read twice, once for its colour and once for its
// offset.
void ReadStyle(const PG50::TiXmlNode* local, const PG50::TiXmlNode* hog, const char* colour, const char* shadow,
               cHogState::stTextStyle& style) {
    ReadEither(local, hog, [&](const PG50::TiXmlNode* n) { return XmlGetColor(colour, n, style.color); });
    ReadEither(local, hog, [&](const PG50::TiXmlNode* n) { return XmlGetColor(shadow, n, style.shadowColor); });
    ReadEither(local, hog, [&](const PG50::TiXmlNode* n) { return XmlGetVec2(shadow, n, style.shadowOffset); });
}

// Each "stroke_texture" that loads joins the list.
void LoadStrokeTextures(const PG50::TiXmlNode* node, std::vector<PG50::TTextureRef>& textures) {
    // A missing node, or one that is not an element, adds nothing.
    const PG50::TiXmlElement* element = node ? node->ToElement() : nullptr;
    if (!element) return;
    for (const PG50::TiXmlElement* child = element->FirstChildElement("stroke_texture"); child;
         child = child->NextSiblingElement("stroke_texture")) {
        std::string source;
        XmlGetString(child, "source", source);
        // An empty source is never looked up. A texture of zero width or height is refused like a
        // missing one, and the loop goes on with the next element.
        PG50::TTextureRef texture = source.empty() ? nullptr : PG50::TTexture::Get(source);
        if (!texture || texture->GetWidth() == 0 || texture->GetHeight() == 0) {
            PG50::pfWriteDbg("hog: stroke texture \"%s\" does not load; skipped", source.c_str());
            continue;
        }
        textures.push_back(texture);
    }
}

}  // namespace

// --- Construction ---

cHogState::cHogState() : m_report(PG50::TPlatform::IsTestMode() || !PG50::TPlatform::GetTestStartLocation().empty()) {
    RegisterStaticCallback("ExitGame", CmdExitGame);
    RegisterStaticCallback("GetItemFromInventory", CmdGetItemFromInventory);
    RegisterStaticCallback("ScrollInventoryLeft", CmdScrollInventoryLeft);
    RegisterStaticCallback("ScrollInventoryRight", CmdScrollInventoryRight);
    RegisterStaticCallback("PickObject", CmdPickObject);
    RegisterStaticCallback("ShowOnlyUnique", CmdShowOnlyUnique);
    RegisterStaticCallback("ShowHint", CmdShowHint);
    m_groups.reserve(32);
    m_usedHint.reserve(32);
}

cHogState::~cHogState() = default;

// --- Settings ---

void cHogState::ReadSettings(const PG50::TiXmlNode* hog, const PG50::TiXmlNode* local) {
    ReadStyle(local, hog, "visible_text_color", "visible_text_shadow", m_visibleStyle);
    ReadStyle(local, hog, "invisible_text_color", "invisible_text_shadow", m_invisibleStyle);
    ReadStyle(local, hog, "picked_text_color", "picked_text_shadow", m_pickedStyle);
    ReadStyle(local, hog, "picked_tool_text_color", "picked_tool_text_shadow", m_pickedToolStyle);
    // No member is reset before these reads, and each one looks in the location's element first
    // and in "root/hog" second.
    ReadEither(local, hog, [&](const PG50::TiXmlNode* n) { return XmlGetFloat(n, "stroke_duration", m_strokeDuration); });
    ReadEither(local, hog, [&](const PG50::TiXmlNode* n) { return XmlGetBool(n, m_stopPlayingMusic, "stop_playing_music"); });
    ReadEither(local, hog, [&](const PG50::TiXmlNode* n) {
        return XmlGetBool(n, m_useUniqueTextPlace, "use_unique_text_place");
    });
    ReadEither(local, hog, [&](const PG50::TiXmlNode* n) { return XmlGetBool(n, m_savingEnabled, "saving_enabled"); });
    ReadEither(local, hog, [&](const PG50::TiXmlNode* n) { return XmlGetBool(n, m_awardsEnabled, "awards_enabled"); });
    // Stroke textures, once some have loaded, serve every later scene.
    if (m_strokeTextures.empty()) LoadStrokeTextures(local, m_strokeTextures);
    // Reached with an empty list also when the location names textures but none of them loaded, so
    // the common ones step in.
    if (m_strokeTextures.empty()) LoadStrokeTextures(hog, m_strokeTextures);
    // The effect is taken as a whole node, unlike the values above: once the location has a
    // "pick_effect", nothing is filled in from the one in "root/hog".
    const PG50::TiXmlNode* effect = local ? XmlFindNode(local, "pick_effect") : nullptr;
    if (!effect && hog) effect = XmlFindNode(hog, "pick_effect");
    if (effect) {
        XmlGetString(effect, "effect", m_pickEffect);
        XmlGetBool(effect, m_effectFly, "effect_fly");
    }
}

// Connects the scene with its GUI objects. The pointers outlive a visit and are looked up again
// only when they are null or the scene asks for a list panel of another name; OnControllerGoing
// drops them with the controller.
void cHogState::BindPanels(const std::string& panelName) {
    cGameController* controller = m_controller;
    if (!m_inventoryPanel) m_inventoryPanel = controller->FindGuiObject("inventory");
    // The slots are children of the old panel. They must go with it, because the refill at the end
    // runs only for an empty list and would otherwise keep the old panel's texts.
    if (m_listPanel && m_listPanel->GetName() != panelName) {
        m_listPanel->SetVisible(false, 0.0f, false);
        m_listPanel->SetDrawCallback(nullptr);
        m_listPanel = nullptr;
        m_slots.clear();
    }
    if (!m_listPanel) m_listPanel = controller->FindGuiObject(panelName);
    if (cObject* goals = cGoalsList::GetInstance().GetPanel(); goals && goals->IsVisible()) {
        goals->SetVisible(false, 0.0f, false);
    }
    if (m_listPanel) m_listPanel->SetDrawCallback(OnListPanelDraw);
    // While an item is still flying the panels stay as they are; SwapPanels brings the list once
    // the flights are over.
    if (controller->GetItemFlights().empty()) {
        SetShown(m_inventoryPanel, false, 0.0f);
        SetShown(m_listPanel, true, 0.0f);
    }
    if (cObject* panel = controller->FindGuiObject("panel")) {
        controller->SendMessageWithFlag(panel, "$gui_panel_force_show", false);
        // Disabling fires "OnDisabled" on it.
        panel->SetEnabled(false, false);
    }
    // Only static texts become slots, in the order of the panel's children; the slot index passed
    // to GetSlotEntry counts along this list.
    if (m_listPanel && m_slots.empty()) {
        for (cObject* child : m_listPanel->GetChildren()) {
            if (dynamic_cast<GUI::cStaticText*>(child)) m_slots.push_back(child);
        }
    }
}

// --- Entering and leaving ---

void cHogState::PreInit() {
    cGameController* controller = GetAppGameController();
    const cXmlDocument* file = controller ? controller->GetGameFile() : nullptr;
    // Asks the file only until OnEnter has read the settings; after that the value from the last
    // entry decides. Reset makes this read happen again.
    if (!m_settingsRead && file && file->IsLoaded()) {
        if (const PG50::TiXmlNode* hog = XmlFindNode(file->GetDocument(), "root/hog")) {
            XmlGetBool(hog, m_stopPlayingMusic, "stop_playing_music");
        }
    }
    if (!m_stopPlayingMusic) return;
    if (cMusicPlayer* music = GetAppMusicPlayer()) music->SetPaused(true);
}

void cHogState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    cGameController* controller = m_controller;
    if (!controller) return;
    const std::string locationId = controller->GetCurrentLocationId();
    const cXmlDocument* file = controller->GetGameFile();
    if (file && file->IsLoaded()) {
        const PG50::TiXmlNode* hog = XmlFindNode(file->GetDocument(), "root/hog");
        if (hog) {
            // The location's own element is named after its id: "attic" is looked up as
            // "loc_attic" under "root/hog".
            const PG50::TiXmlNode* local = XmlFindNode(hog, "loc_" + locationId);
            ReadSettings(hog, local);
            // The panel's name unless the location or "root/hog" gives another.
            std::string panelName = "ho_list";
            ReadEither(local, hog, [&](const PG50::TiXmlNode* n) { return XmlGetString(n, "ho_panel_name", panelName); });
            BindPanels(panelName);
        } else {
            PG50::pfWriteDbg("hog: the game file has no \"root/hog\"; the scene keeps its earlier settings");
        }
        m_settingsRead = true;
    }

    // The totals and lists start from nothing at each entry, as AddToGroup and AddTool collect the
    // scene anew from the root.
    m_found = 0;
    m_total = 0;
    m_groups.clear();
    m_list.clear();
    m_toolObjects.clear();
    cObject* root = controller->GetCurrentLocationRoot();
    if (root) AddToGroup(root);
    m_flights.reserve(m_groups.size());
    if (root) AddTool(root);
    // Without a root both counts stay 0, so the scene counts as complete and the first unpaused
    // frame ends it.
    m_complete = m_found == m_total;
    SwitchClickPenalty(controller, m_complete);
    BuildList(true, nullptr);
    // The same flag name that CmdShowOnlyUnique sets, so a scene entered again goes on showing
    // only the unique entry. It is read before the counter is refreshed, and it overwrites
    // whatever the previous location left in the member.
    m_showOnlyUnique = controller->GetFlag(locationId + "show_only_unique");
    UpdateCounter(true);
    m_strokes.reserve(m_slots.size());
    m_fastPicking.Reset();
    ShowMatchThreeButton();
}

// Undoes what BindPanels did to the shared GUI: the list gives way to the inventory, the goals
// panel returns if there are goals, and "panel" is enabled again. The tool and the scene's data
// are let go even without a controller.
void cHogState::OnLeave() {
    if (!m_active) return;
    cGameController* controller = m_controller;
    if (controller) {
        if (m_report) WritePlayReportFlags(controller);
        controller->SendMessageWithFlag(controller->GetGuiRoot(), "$match3_btn_hide", false);
        SetShown(m_listPanel, false, 0.0f);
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
    // The scene's lock says a tool is carried or flying; none is now.
    if (m_tools.PutBack(controller) && controller) controller->SetFlag("hog_locked", false);
    SwitchClickPenalty(controller, true);
    // The music resumes only when the next screen's id lies below GAME_STATE_LOADING and is not
    // the custom minigame; otherwise it stays paused for that screen to deal with.
    const int pending = GetAppPendingState();
    if (m_stopPlayingMusic && pending < GAME_STATE_LOADING && pending != GAME_STATE_CUSTOM_MG) {
        if (cMusicPlayer* music = GetAppMusicPlayer()) music->SetPaused(false);
    }
    m_active = false;
}

// Drops what belongs to one visit but keeps the panels and slots for the next. The flight graphics
// are hidden before the map is cleared, since the scene cannot reach them through it afterwards.
void cHogState::ForgetScene() {
    ClearFlights();
    m_groups.clear();
    m_strokes.clear();
    m_list.clear();
    for (const auto& [flight, graphic] : m_flightGraphics) {
        if (graphic) graphic->SetVisible(false, 0.0f);
    }
    m_flightGraphics.clear();
}

// Here the pointers are only dropped: unlike ForgetScene, nothing is hidden on the way, and the
// panels, slots and tools go as well. Another controller's end leaves the scene's data untouched,
// but the base class hears of both.
void cHogState::OnControllerGoing(const cGameController* controller) {
    if (controller && controller == m_controller) {
        ClearFlights();
        m_flightGraphics.clear();
        m_groups.clear();
        m_strokes.clear();
        m_list.clear();
        m_slots.clear();
        m_toolObjects.clear();
        m_tools.Forget();
        m_listPanel = nullptr;
        m_inventoryPanel = nullptr;
    }
    cGameState::OnControllerGoing(controller);
}

// --- The frame ---

void cHogState::Update(float dt) {
    cGameController* controller = m_controller;
    if (!controller) return;
    // While paused, only the controller and its scene move on. The location, strokes, flights and
    // the completion test stand still, and the tool is told to land first.
    if (m_pauseCount > 0) {
        m_tools.Land();
        controller->UpdateScene(dt);
        controller->Update(dt);
        return;
    }
    controller->UpdateScene(dt);
    // The mark covers UpdateLocation alone and must be taken back before the controller's own
    // update.
    controller->SetInLocationUpdate(true);
    controller->UpdateLocation(dt);
    controller->SetInLocationUpdate(false);
    controller->Update(dt);
    UpdateStrokes(dt);
    UpdateFlights(dt);
    SwapPanels();
    CheckOnlyUnique();
    UpdateCounter(false);
    UpdateHeldItem(dt);
    // The lock is written anew in every unpaused frame, from the tool while the search goes on and
    // by Complete afterwards. A value set elsewhere therefore lasts only until the next such
    // frame.
    if (m_complete) {
        Complete();
    } else {
        controller->SetFlag("hog_locked", m_tools.IsBusy());
    }
    GetHoPlusM3().Step(dt);
}

void cHogState::UpdateHeldItem(float dt) {
    m_tools.Update(dt, m_controller);
}

// The inventory stands in for the list while items fly into it. The list returns when no flight is
// left.
void cHogState::SwapPanels() {
    cGameController* controller = m_controller;
    const float fade = controller->GetDefaultFadeTime();
    const bool flying = !controller->GetItemFlights().empty();
    if (flying) {
        SetShown(m_inventoryPanel, true, fade);
        SetShown(m_listPanel, false, fade);
    }
    if ((controller->GetSelectedItem() || !flying) && m_listPanel && !m_listPanel->IsVisible()) {
        SetShown(m_inventoryPanel, false, fade);
        SetShown(m_listPanel, true, fade);
    }
}

// Announces that only the last set is left, for example with 12 of 13 found. It waits until the
// flights of the scene are over, so the message does not come while a picked object is still on
// its way.
void cHogState::CheckOnlyUnique() {
    if (!m_showOnlyUnique || m_total - m_found != 1 || !m_useUniqueTextPlace || !m_flights.empty()) return;
    cGameController* controller = m_controller;
    cObject* root = controller->GetCurrentLocationRoot();
    // Once per scene: a second unique scene, or the same one in a new game,
    // is announced again.
    if (!m_onlyUniqueSent.insert(root ? root->GetName() : std::string()).second) return;
    // An open popup gets the message instead of the location: the last entry of the modal stack is
    // the one addressed.
    const std::vector<cObject*>& modal = controller->GetModalStack();
    controller->SendMessageWithFlag(modal.empty() ? root : modal.back(), "$only_unique", false);
    UpdateCounter(true);
}

// Called in every unpaused frame while m_complete is set. It holds the lock until the last flight
// has ended, then closes the scene and clears m_complete so that the ending runs once.
void cHogState::Complete() {
    cGameController* controller = m_controller;
    if (!m_flights.empty()) {
        controller->SetFlag("hog_locked", true);
        return;
    }
    cObject* root = controller->GetCurrentLocationRoot();
    // A scene opened from the gallery only returns there: it sets no "complete_" flag and fires no
    // OnComplete, so the story does not advance.
    if (IsOpenedFromHoGallery()) {
        ReturnToHoGallery(controller);
    } else {
        // For a root named "attic" the flag is "complete_attic". It is set before OnComplete is
        // fired, so the handlers already find it.
        controller->SetFlag("complete_" + (root ? root->GetName() : std::string()), true);
        controller->AllowInput(true, true, 0.0f);
        ClearMatchThreeBridge();
        controller->SendMessageWithFlag(controller->GetGuiRoot(), "$match3_btn_hide", false);
        if (root) root->FireEvent(EventKind::OnComplete, false);
    }
    controller->SetFlag("hog_locked", false);
    m_complete = false;
    if (m_awardsEnabled) RaiseEndOfSceneAwards(controller, m_usedHint);
}

// The order is the layering: location, transition, GUI, then the tool on top. The controller is
// told to leave out the pointer's item when the tool draws it, or it would appear twice.
void cHogState::Draw() {
    cGameController* controller = m_controller;
    if (!controller) return;
    m_tools.SyncCursorObject(controller);
    DrawCurrentLocation(controller);
    controller->DrawLocationTransition();
    controller->Draw(!m_tools.DrawsPointerItem(controller));
    m_tools.Draw(controller);
}

void cHogState::OnClick(int button, cObject* target) {
    if (m_report) WritePlayReportClick(button, target);
    // Tools reach PickObject through this function; other objects get there through the
    // "PickObject" callback in their own handlers.
    m_tools.OnClick(button, target, m_controller, [this](cObject* tool) { PickObject(tool); });
}

// --- The hint ---

bool cHogState::CmdShowHint(int eventKind, cObject* target) {
    // Looks for a target in steps: the named entries, the waiting ones, a tool in view, and last
    // the play screen's own hint. False is returned only when a listed object was hinted here or
    // the play screen answers false. The root's name joins m_usedHint for a tool, or when the play
    // screen returned true, but not for a listed object.
    cHogState* state = TheHogState();
    cGameController* controller = GetAppGameController();
    if (!state || !controller) return true;
    cHint& hint = controller->GetHint();
    // An uncharged hint ends here, before a carried tool is disturbed.
    if (hint.GetCharge() < hint.GetHintTime()) return true;
    // The click on the hint button sends a carried tool home anyway; back in
    // its place at once, the hint can show it there with the way to its use
    // (in flight it is hidden, and a hint on it would end at once).
    if (state->m_tools.PutBack(controller)) controller->SetFlag("hog_locked", false);
    const std::string root = CurrentHoRootName(controller);
    // With a popup open the scene's objects are not searched at all; the play screen's hint takes
    // over.
    if (!controller->GetModalStack().empty()) {
        const bool shown = cPlayState::CmdShowHint(eventKind, target);
        if (shown) state->m_usedHint.push_back(root);
        return shown;
    }

    std::vector<cObject*> candidates;
    auto consider = [&](const stHoGroup& entry) {
        // Every waiting object is a candidate of its own, so larger sets are hinted more often: a
        // set of three beside a single object makes four candidates, three of them from the set.
        for (cObject* object : entry.objects) {
            // Only objects whose click handler calls a function qualify. Tools are left out
            // because they have their own pass below, and a hint priority of 0 keeps an object out
            // of both.
            const cEvent* click = object->GetHandler(EventKind::OnMouseClick);
            if (object->IsPicked() || !object->IsEnabled() || !object->IsVisibleInHierarchy() ||
                object->GetHintPriority() == 0 || object->IsTool() || !click ||
                !HasActionOfKind(ActionKind::CallFunction, click->GetActions().Items())) {
                continue;
            }
            candidates.push_back(object);
        }
    };
    // What the list names comes first: a thing it does not ask for yet can
    // be taken, but nothing tells the player to look for it. The entries
    // still waiting count only when nothing named can be shown.
    for (size_t slot = 0; slot < state->m_slots.size(); ++slot) {
        // A slot that shows no entry gives null and is passed over.
        if (const stHoGroup* entry = state->GetSlotEntry(slot)) consider(*entry);
    }
    if (candidates.empty()) {
        for (const stHoGroup* entry : state->m_list) consider(*entry);
        if (state->m_useUniqueTextPlace && state->m_showOnlyUnique) {
            if (const stHoGroup* unique = state->FindUniqueGroup()) consider(*unique);
        }
    }

    if (candidates.empty()) {
        // Nothing else to pick up: a tool lying in view is the next step. The
        // hint rings the tool itself and, from it, draws the way to where its
        // item is used. The play screen's hint would choose among everything
        // in the location, and a target of a higher priority there (a way
        // out, a side board) would hide the tool for good.
        std::vector<cObject*> tools;
        // A tool qualifies only if clicking it yields a named item, as the hint leads from the
        // tool to the place where that item is used.
        for (cObject* tool : state->m_toolObjects) {
            const std::string* item = tool->GetClickItemName();
            if (tool->IsPicked() || !tool->IsEnabled() || tool->GetWorldAlpha() <= 0.0f ||
                tool->GetHintPriority() == 0 || !item || item->empty()) {
                continue;
            }
            tools.push_back(tool);
        }
        if (tools.empty()) {
            const bool shown = cPlayState::CmdShowHint(eventKind, target);
            if (shown) state->m_usedHint.push_back(root);
            return shown;
        }
        // A single tool is taken without drawing a number, so the shared random sequence does not
        // advance. With three tools the draw runs from 0 to 2.
        const size_t pick = tools.size() == 1 ? 0 : size_t(PG50::TRandom::RandRange(0, int32_t(tools.size()) - 1));
        hint.Use(tools[pick], true);
        hint.SetCallerObject(nullptr);
        state->m_usedHint.push_back(root);
        return true;
    }

    // Drawn from the process-wide sequence, never re-seeded here.
    const size_t pick = candidates.size() == 1 ? 0 : size_t(PG50::TRandom::RandRange(0, int32_t(candidates.size()) - 1));
    hint.Use(candidates[pick], true);
    hint.SetCallerObject(nullptr);
    return false;
}

// --- The other callbacks ---

bool cHogState::CmdPickObject(int, cObject* target) {
    cHogState* state = TheHogState();
    if (!state || !target) return true;
    state->PickObject(target);
    // Swaps the panels at once, without the fade that SwapPanels uses, so the list is in view as
    // soon as something is picked.
    if (state->m_listPanel) state->m_listPanel->SetVisible(true, 0.0f, false);
    if (state->m_inventoryPanel) state->m_inventoryPanel->SetVisible(false, 0.0f, false);
    return true;
}

// Switches the list to the unique entry and notes it under the location's id, for example
// "atticshow_only_unique", where OnEnter finds it again. Outside an active scene only the member
// and the flag change.
bool cHogState::CmdShowOnlyUnique(int, cObject*) {
    cHogState* state = TheHogState();
    cGameController* controller = GetAppGameController();
    if (!state || !controller) return true;
    state->m_showOnlyUnique = true;
    controller->SetFlag(controller->GetCurrentLocationId() + "show_only_unique", true);
    // The slots change hands now, the last one showing the unique entry.
    if (state->m_active) state->UpdateCounter(true);
    return true;
}

// --- Saving and resetting ---

void cHogState::Save(cSaveArchive&) {
    // The flags are saved after the screens: the lock goes with the tool.
    if (m_tools.PutBack(m_controller) && m_controller) m_controller->SetFlag("hog_locked", false);
}

// A scene opened from the gallery is not saved, whatever "saving_enabled" says.
bool cHogState::CanSave() const {
    return m_savingEnabled && !IsOpenedFromHoGallery();
}

// Returns the scene to its state before the first entry as far as progress goes: hints used,
// misclicks, tools and announcements sent. Stroke textures, text styles and panel pointers stay,
// and the sets are cleared by the next OnEnter.
void cHogState::Reset() {
    m_settingsRead = false;
    ClearMatchThreeBridge();
    m_usedHint.clear();
    ClearSceneMisclicks(m_controller);
    m_toolObjects.clear();
    m_tools.Forget();
    m_useUniqueTextPlace = false;
    m_showOnlyUnique = false;
    m_complete = false;
    m_onlyUniqueSent.clear();
    cGameState::Reset();
}

// --- The match-three button ---

std::vector<stMatchThreeScene>& cHogState::GetMatchThreeScenes() {
    // Created at the first call and shared by the whole process, so the list can be reached
    // without a scene object.
    static std::vector<stMatchThreeScene> scenes;
    return scenes;
}

// Empties the list, and creates it if nobody has asked for it yet.
void InitHogMatchThreeScenes() {
    cHogState::GetMatchThreeScenes().clear();
}

// The leading :: is needed here and below: inside the class the bare name would find the member,
// which takes no arguments, instead of the shared function.
void cHogState::ShowMatchThreeButton() {
    ::ShowMatchThreeButton(m_controller, GetMatchThreeScenes());
}

// The entry is marked under the current root's name, the same name the hint records.
void cHogState::MarkMatchThreeDone() {
    ::MarkMatchThreeDone(GetMatchThreeScenes(), CurrentHoRootName(m_controller));
}

// Nothing here keeps the pointer, so the object's lifetime is up to the caller.
cGameState* NewHogState() {
    return new cHogState();
}
