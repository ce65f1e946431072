// cMainMenuState: construction and the named callbacks, the life cycle, the
// frame (parallax, typed-name checks, award time) and the draw. The profile
// commands are in main_menu_profiles.cpp.
#include "states/main_menu_state.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "core/app_services.h"
#include "core/profile_store.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "media/input_manager.h"
#include "media/media_services.h"
#include "objects/editbox.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "scene/object.h"
#include "script/event.h"
#include "states/gallery_states.h"
#include "states/menu_extras.h"
#include "states/overlay_state.h"
#include "states/play_state.h"

namespace {

cMainMenuState* MainMenu() {
    // The cast gives null when the table's entry is empty or of another type; the commands that
    // use it then do nothing and still answer true.
    return dynamic_cast<cMainMenuState*>(g_GameStates[GAME_STATE_MAIN_MENU]);
}

bool CmdPlay(int, cObject*) {
    if (cMainMenuState* menu = MainMenu()) menu->Play(false);
    return true;
}

bool CmdPlayCE(int, cObject*) {
    if (cMainMenuState* menu = MainMenu()) menu->Play(true);
    return true;
}

bool CmdSaveProfiles(int, cObject*) {
    // Goes to the store directly, so it does not depend on the menu state. Flags still held by the
    // controller are not written into the store first, as OnLeave does.
    if (cProfileStore* profiles = GetAppProfileStore()) profiles->Save();
    return true;
}

bool CmdOpenProfilesDialog(int, cObject*) {
    if (cMainMenuState* menu = MainMenu()) menu->OpenProfilesDialog();
    return true;
}

bool CmdClickOnProfileSlot(int, cObject* target) {
    if (cMainMenuState* menu = MainMenu()) menu->ClickOnProfileSlot(target);
    return true;
}

bool CmdProfileNew(int, cObject*) {
    // The result is dropped: a refused name is reported through the dialog's flags, not through
    // the command's answer.
    if (cMainMenuState* menu = MainMenu()) menu->ProfileNew();
    return true;
}

bool CmdProfileSelect(int, cObject*) {
    if (cMainMenuState* menu = MainMenu()) menu->ProfileSelect();
    return true;
}

bool CmdProfileDelete(int, cObject*) {
    if (cMainMenuState* menu = MainMenu()) menu->ProfileDelete();
    return true;
}

bool CmdValidatePlayerName(int, cObject*) {
    if (cMainMenuState* menu = MainMenu()) menu->ValidatePlayerName();
    return true;
}

}  // namespace

// The test start location is read once, here; Update jumps to it a single time, and an empty
// string means no jump.
cMainMenuState::cMainMenuState() : m_testStart(PG50::TPlatform::GetTestStartLocation()) {
    RegisterStaticCallback("Play", CmdPlay);
    RegisterStaticCallback("PlayCE", CmdPlayCE);
    RegisterStaticCallback("ExitGame", CmdExitGame);
    RegisterStaticCallback("SaveProfiles", CmdSaveProfiles);
    RegisterStaticCallback("OpenProfilesDialog", CmdOpenProfilesDialog);
    RegisterStaticCallback("ClickOnProfileSlot", CmdClickOnProfileSlot);
    RegisterStaticCallback("ProfileNew", CmdProfileNew);
    RegisterStaticCallback("ProfileSelect", CmdProfileSelect);
    RegisterStaticCallback("ProfileDelete", CmdProfileDelete);
    RegisterStaticCallback("ValidatePlayerName", CmdValidatePlayerName);
    RegisterStaticCallback("NextConceptArt", CmdNextConceptArt);
    RegisterStaticCallback("PrevConceptArt", CmdPrevConceptArt);
    RegisterStaticCallback("NextWallpaper", CmdNextWallpaper);
    RegisterStaticCallback("PrevWallpaper", CmdPrevWallpaper);
    RegisterStaticCallback("SetWallpaper", CmdSetWallpaper);
    RegisterStaticCallback("SaveMusic", CmdSaveMusic);
}

// ---- Life cycle ----

void cMainMenuState::OnEnter() {
    if (m_active) return;
    cGameState::OnEnter();
    BindMenuObjects();
    cGameController* controller = Controller();
    // The menu ends a visit to the galleries: the game continued from here
    // plays on its own flags, and going back never lands in a gallery, so a
    // scene of the game is not taken for a gallery's replay. A replay, still
    // running or over, played in the game's own location trees (a scene
    // built afresh, its finds, or the locations a replay led into), and none
    // of it was saved: the game is read back from its save, as when a
    // profile is chosen.
    auto* gallery = dynamic_cast<cHOCollector*>(GetStateById(GAME_STATE_HO_COLLECTOR));
    // Asked outside the condition below, so the call is made even when the second pair is in use;
    // inside it, short-circuiting would skip it.
    const bool replayed = gallery && gallery->TakeReplayLaunched();
    if (controller && (controller->IsUsingSecondPair() || replayed)) {
        // Switched off before the read-back, so the reset and the loading run with the second pair
        // no longer in use.
        controller->SetUseSecondPair(false);
        ReadGameBack(*controller);
    }
    RemoveFromStateHistory(GAME_STATE_HO_COLLECTOR);
    RemoveFromStateHistory(GAME_STATE_MG_COLLECTOR);
    const cXmlDocument* gameFile = controller ? controller->GetGameFile() : nullptr;
    // ReadLayers uses the controller and the game file without testing them, so this condition is
    // its precondition. A container that is already set means the layers were read and are kept.
    if (gameFile && gameFile->IsLoaded() && !m_layerContainer) ReadLayers();
}

void cMainMenuState::OnLeave() {
    if (!m_active) return;
    // The flags go into the store before it is saved, or the save would miss them. An invalid
    // store is not written at all.
    if (cProfileStore* profiles = GetAppProfileStore(); profiles && profiles->IsValid()) {
        if (cGameController* controller = Controller()) controller->SaveFlags();
        profiles->Save();
    }
    m_active = false;
    m_playAsked = false;
    RemoveFromStateHistory(GAME_STATE_MAIN_MENU);
}

void cMainMenuState::LoadSettings() {
    BindMenuObjects();
    // CheckTypedName does nothing while this is false.
    m_entered = true;
}

void cMainMenuState::Reset() {
    m_menuTime = 0.0f;
    cGameState::Reset();
    ForgetMenuObjects();
}

void cMainMenuState::OnControllerGoing(const cGameController* controller) {
    // Compared before the base class handles the news, so the test uses the controller this state
    // still holds.
    if (Controller() == controller) ForgetMenuObjects();
    cGameState::OnControllerGoing(controller);
}

// These are borrowed pointers into the location's tree, so they are only cleared, not deleted.
// BindMenuObjects and ReadLayers look them up again, and the null container is what makes Update
// call OnEnter.
void cMainMenuState::ForgetMenuObjects() {
    m_nameBox = nullptr;
    m_newPlayerDialog = nullptr;
    m_profilesDialog = nullptr;
    m_selectedSlot = nullptr;
    m_slots.clear();
    m_layerContainer = nullptr;
    m_layers.clear();
}

cGameController* cMainMenuState::Controller() const {
    return m_controller ? m_controller : GetAppGameController();
}

cObject* cMainMenuState::LocationRoot() const {
    cGameController* controller = Controller();
    return controller ? controller->GetCurrentLocationRoot() : nullptr;
}

void cMainMenuState::BindMenuObjects() {
    cObject* root = LocationRoot();
    // Without a root the earlier bindings stay as they are. A root also proves that there is a
    // controller, which is why it is not tested below.
    if (!root) return;
    cGameController* controller = Controller();
    m_newPlayerDialog = root->FindChild("new_player_dlg", true);
    const cProfileStore* store = GetAppProfileStore();
    // A store that cannot be used raises one flag, and a usable one without profiles raises the
    // other, so at most one is raised per call. Neither is cleared here.
    if (!store || !store->IsValid() || !store->GetDatabase()) {
        controller->SetFlag("$invalid_preferences", true);
    } else if (store->GetDatabase()->GetNumUsers() == 0) {
        controller->SetFlag("$new_player_dlg", true);
    }
    cObject* box = root->FindChild("player_name", true);
    // The lookup goes by name alone, so the class is checked before the cast. An object of another
    // class leaves the box null, which TypedName reads as an empty name.
    m_nameBox = box && box->GetClassCode() == kClassEditbox ? static_cast<GUI::cEditbox*>(box) : nullptr;
    m_profilesDialog = root->FindChild("profiles_dlg", true);
    m_slots.clear();
    if (cObject* holder = root->FindChild("profiles_slots", true)) {
        // Slot i shows profile i, so the order of the children decides which profile a slot stands
        // for. Children of other classes are passed over and take up no index.
        for (cObject* child : holder->GetChildren())
            if (child->GetClassCode() == kClassStaticText) m_slots.push_back(child);
    }
    RefreshSlots();
}

void cMainMenuState::ReadLayers() {
    cObject* root = LocationRoot();
    const cXmlDocument* gameFile = Controller()->GetGameFile();
    const std::string path = std::string("root/") + GetName();
    const PG50::TiXmlNode* settings = root ? XmlFindNode(gameFile->GetDocument(), path) : nullptr;
    std::string containerName;
    // Having no container configured is a normal case and returns silently; only a configured name
    // that is not found is logged.
    if (!settings || !XmlGetString(settings, "layer_container", containerName) || containerName.empty()) return;
    m_layerContainer = root->FindChild(containerName, true);
    if (!m_layerContainer) {
        PG50::pfWriteDbg("cMainMenuState: no layer container %s in the menu", containerName.c_str());
        return;
    }
    m_layers.clear();
    for (const PG50::TiXmlElement* e = settings->FirstChildElement("layer"); e; e = e->NextSiblingElement("layer")) {
        stMenuLayer layer;
        std::string name;
        XmlGetString(e, "name", name);
        // An empty name is not looked up and is dropped in the same way as a name that is not
        // found.
        layer.object = name.empty() ? nullptr : m_layerContainer->FindChild(name, true);
        if (!layer.object) {
            PG50::pfWriteDbg("cMainMenuState: layer %s is not in the container; dropped", name.c_str());
            continue;
        }
        XmlGetFloat(e, "x", layer.x);
        XmlGetFloat(e, "y", layer.y);
        XmlGetFloat(e, "start_pos_x", layer.start_pos_x);
        XmlGetFloat(e, "start_pos_y", layer.start_pos_y);
        XmlGetFloat(e, "s_x", layer.s_x);
        XmlGetFloat(e, "s_y", layer.s_y);
        XmlGetFloat(e, "rotation", layer.rotation);
        XmlGetFloat(e, "start_rotation", layer.start_rotation);
        // Only layers with an object get this far, which lets UpdateLayers use the pointer without
        // a test.
        m_layers.push_back(layer);
    }
}

// ---- The frame ----

void cMainMenuState::Draw() {
    cGameController* controller = Controller();
    if (!controller) return;
    // Drawn back to front: the location, the transition over it, then the interface windows on top
    // of both.
    DrawCurrentLocation(controller);
    controller->DrawLocationTransition();
    for (cObject* object : InterfaceShown()) object->Draw();
}

// Builds a fresh list, bottom window first, so drawing it in order puts the top window last.
// Callers can walk it while handlers open or close windows, since the modal stack itself is not
// being iterated.
std::vector<cObject*> cMainMenuState::InterfaceShown() const {
    std::vector<cObject*> shown;
    cGameController* controller = Controller();
    cObject* gui = controller ? controller->GetGuiRoot() : nullptr;
    if (!gui) return shown;
    for (cObject* window : controller->GetModalStack()) {
        // Windows on the stack that belong to another tree, such as the location's, are left out.
        if (window->GetRoot() == gui) shown.push_back(window);
    }
    // Hidden, they still fade out and run out their timers: the award's
    // message, and the interface's "message", where the engine says what it
    // cannot do (a window that does not fit).
    for (const char* name : {"award_message", "message"}) {
        cObject* message = FindInGuiRoot(controller, name);
        // A message window already on the stack is not added again, or it would be drawn and
        // updated twice in a frame.
        if (message && std::find(shown.begin(), shown.end(), message) == shown.end()) shown.push_back(message);
    }
    return shown;
}

void cMainMenuState::UpdateInterfaceShown(float dt) {
    cGameController* controller = Controller();
    const std::vector<cObject*>& stack = controller->GetModalStack();
    // Taken before any handler runs, so the whole pass agrees on one top window. It may belong to
    // the location's tree, and then every modal window in the list is updated in the background.
    cObject* top = stack.empty() ? nullptr : stack.back();
    for (cObject* object : InterfaceShown()) {
        // Only the window on top takes the pointer.
        if (object == top || !object->IsModal()) {
            object->Update(dt);
        } else {
            object->UpdateInBackground(dt);
        }
    }
}

void cMainMenuState::Update(float dt) {
    if (LocationRoot() && !m_layerContainer) {
        OnEnter();  // a reset dropped the bindings; take them again
    } else if (m_layerContainer) {
        UpdateLayers();
    }
    cGameController* controller = Controller();
    if (!controller) return;
    // Waits until no move to a location is under way. The flag is set before the call, so the jump
    // is tried only once.
    if (!m_testStart.empty() && !m_testStarted && !controller->GetMoveTarget()) {
        m_testStarted = true;
        controller->ContinueGameIn(m_testStart);
    }
    UpdateInterfaceShown(dt);
    controller->UpdateLocation(dt);
    controller->Update(dt);
    m_menuTime += dt;
    CheckTypedName();
    PlayOnceNamed();
    // The time starts over after each award, so a menu left open raises it again after every
    // further period. Play and Reset also set the time back to 0.
    if (m_menuTime > kAwardPeriod) {
        controller->RaiseAward(kAwardName);
        controller->SaveAwards();
        m_menuTime = 0.0f;
    }
}

void cMainMenuState::OnClick(int button, cObject* target) {
    if (!PG50::TPlatform::IsTestMode()) return;
    PG50::pfWriteDbg("Main menu: click %d on %s", button, target ? target->GetName().c_str() : "nothing");
}

void cMainMenuState::UpdateLayers() {
    const cInputManager* input = GetAppCursorManager();
    const PG50::TDisplayMode* resolution = GetAppGameResolution();
    if (!input || !resolution) return;
    // The pointer is kept in game pixels already.
    const PG50::TDisplayMode& game = *resolution;
    // The offset runs from the pointer to the centre: 0 in the middle, positive with the pointer
    // to the left or above. In a game 1024 wide, a pointer at x 212 gives dx = 512 - 212 = 300,
    // and a layer with x 0.1 and start_pos_x 50 is placed at 50 + 0.1 * 300 = 80.
    const float dx = float(game.width) * 0.5f - float(input->pointer.x);
    const float dy = float(game.height) * 0.5f - float(input->pointer.y);
    for (const stMenuLayer& layer : m_layers) {
        cObject* object = layer.object;
        object->SetPosition(PG50::TVec2(layer.start_pos_x + layer.x * dx, layer.start_pos_y + layer.y * dy));
        // The scale is 1 with the pointer in the centre; with s_x 0.001 and dx 300 it is 1.3.
        object->SetScale(PG50::TVec2(layer.s_x * dx + 1.0f, layer.s_y * dy + 1.0f));
        // The rotation follows the horizontal offset alone. With a zero factor the object keeps
        // the rotation it has, and start_rotation is not applied.
        if (layer.rotation > FLT_EPSILON) object->SetRotation(layer.start_rotation + layer.rotation * dx);
        object->InvalidateTransform();
    }
}

void cMainMenuState::CheckTypedName() {
    // The controller is not tested here, because Update calls this only after finding one.
    if (!m_entered || !m_newPlayerDialog || !m_newPlayerDialog->IsVisible() || !m_nameBox) return;
    cGameController* controller = Controller();
    const cInputManager* input = GetAppCursorManager();
    if (input && input->GetKeyState(cInputManager::kSlotEnter) == cInputManager::kPressed) {
        if (PG50::TPlatform::IsTestMode()) PG50::pfWriteDbg("Main menu: Enter on the new-player dialog");
        // Enter only messages the dialog; making the profile is left to the dialog's script.
        controller->SendMessageWithFlag(m_newPlayerDialog, "$create_new_player", false);
    }
    // The dialog's script may have made a profile, and a game reset with it.
    if (!m_newPlayerDialog || !m_nameBox) return;
    const std::string text = TypedName();
    // Acts on changes only, so the dialog is not sent a message every frame while the text stays
    // the same.
    if (text == m_lastValidatedName) return;
    m_lastValidatedName = text;
    // Only emptiness is checked while typing. Whether the name is taken is asked of the store in
    // ValidatePlayerName and ProfileNew, so an edit clears the flag an earlier check may have
    // raised.
    controller->SetFlag("$invalid_player_name", text.empty());
    controller->SetFlag("$dublicate_player_name", false);
    m_newPlayerDialog->FireEvent(EventKind::OnMessage, true);
}

std::string cMainMenuState::TypedName() {
    return m_nameBox ? std::string(m_nameBox->GetText()) : std::string();
}

cGameState* NewMainMenuState() {
    return new cMainMenuState();
}
