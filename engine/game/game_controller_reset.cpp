// cGameController: the game reset of the profile screens, the re-creation of
// the special panels, and the reload of one location.
#include <algorithm>

#include "core/app_services.h"
#include "core/profile_store.h"
#include "core/save_archive.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "game/state_services.h"
#include "pg50/debug.h"
#include "pg50/prefs_db.h"
#include "scene/object.h"
#include "scene/object_factory.h"
#include "script/event.h"

using PG50::TiXmlElement;
using PG50::TiXmlNode;

namespace {

// Deep searches of a GUI file stop here; object files nest no deeper.
constexpr int kMaxSearchDepth = 256;

// The first "object" element of that name at or below the element's
// children, depth first.
const TiXmlElement* FindObjectElement(const TiXmlElement* parent, const std::string& name, int depth) {
    // A null parent is a normal argument: a search for a panel inside a holder passes the holder's
    // result straight in, found or not.
    if (!parent || depth > kMaxSearchDepth) return nullptr;
    for (const TiXmlElement* e = parent->FirstChildElement("object"); e; e = e->NextSiblingElement("object")) {
        std::string elementName;
        // An element is tested before its own children, and those before its next sibling, so of
        // two objects with one name the earlier in the file wins.
        if (XmlGetString(e, "name", elementName) && elementName == name) return e;
        if (const TiXmlElement* found = FindObjectElement(e, name, depth + 1)) return found;
    }
    return nullptr;
}

// The object must have a parent. Ask before destroying it: the position is what lets its
// replacement take the same place among the siblings.
size_t IndexInParent(const cObject* object) {
    const std::vector<cObject*>& siblings = object->GetParent()->GetChildren();
    return size_t(std::find(siblings.begin(), siblings.end(), object) - siblings.begin());
}

}  // namespace

void cGameController::ResetGame(bool keepSavedLocations) {
    const int32_t currentState = GetCurrentStateType();
    // A reset is refused while any other screen is up, since the trees it deletes and the states
    // it resets could be in use there.
    if (currentState != GAME_STATE_MAIN_MENU && currentState != GAME_STATE_NONE) return;

    m_collectorsEdition = false;
    m_lastLocation = m_startLocation;
    m_stateAfterMove = GAME_STATE_NONE;
    m_allowInputAfterMove = true;
    ReleaseTransitionSnapshot();
    m_previousLocation.clear();
    m_recentlyVisited.clear();

    m_heldAbility = nullptr;
    SetCursorObject(nullptr, 0.0f, false, nullptr, true, true, nullptr);
    cCustomModeSettings::Reset(m_gameplaySettings);

    for (auto& entry : m_locations) {
        cLocationRecord& record = entry.second;
        // Untouched locations keep their trees, which saves building them again. The main menu
        // keeps its own too, as the reset may run from it.
        if (record.stateType == GAME_STATE_MAIN_MENU || !record.touched) continue;
        // A saved record may have changed the state type; the listed one is what the location
        // starts with.
        record.stateType = record.listedStateType;
        record.started = record.touched = record.changed = false;
        DeleteLocationTree(record);
    }

    HideMessagePopups();
    m_notificationShown = false;
    // The flights are set aside without landing, so none of them fires its slot's drop event or
    // shows its item in the new game.
    FinishItemFlights();
    if (cObject* notifier = FindInGui("diary_notifier")) {
        if (notifier->IsVisible()) notifier->SetVisible(false, 0.0f, false);
    }

    ResetMap();
    ResetGameFlags();
    ResetGameVars();
    ReloadSpecialPanels();
    ResetAids();
    // Set after ResetGameFlags, which could otherwise undo it, and before the message, so that the
    // panel checks its state against the new value.
    SetFlag("$gui_panel_can_hide", true);
    SendMessageWithFlag(m_panel, "$check_state", false);

    for (cGameState* state : g_GameStates) {
        if (!state) continue;
        state->Reset();
        state->LoadSettings();
    }

    // Builds whatever has no tree now, both the locations dropped above and those not built
    // before.
    for (auto& entry : m_locations) {
        if (!entry.second.root) LoadLocation(entry.first, entry.second);
    }
    if (keepSavedLocations) {
        // Reads every location's record in this one call, not one location per call. Returning
        // here leaves the profile's records and save markers as they were.
        LoadLocationStates(true, true);
        return;
    }

    // A new profile starts without a saved game.
    cProfileStore* profiles = GetAppProfileStore();
    if (!profiles) return;
    cProfileStore& store = *profiles;
    for (const auto& entry : m_locations) {
        if (entry.second.stateType == GAME_STATE_MAIN_MENU) continue;
        cSaveArchive record;
        // LoadLocationRecord stops at a false "stored", so this short record replaces the old
        // progress and the location comes up as built from its files.
        record.PutBool("stored", false);
        store.WriteArchive(entry.first, &record);
    }
    if (PG50::TPrefsDB* database = store.GetDatabase()) {
        // With both markers at 0, LoadSavedData takes its branch for a profile without a saved
        // game, and ResumeGame reads no saved records.
        database->SetInt("save", 0);
        database->SetInt("save_ce", 0);
    }
    store.Save();
}

void cGameController::ReloadSpecialPanels() {
    cObject* panels = m_specialPanels;
    // The GUI root itself cannot be put back in place of itself.
    if (!panels || !panels->GetParent()) return;
    // Name, parent and position are taken while the old panels still exist; the replacement needs
    // all three.
    const std::string name = panels->GetName();
    cObject* parent = panels->GetParent();
    const size_t index = IndexInParent(panels);
    m_specialPanels = nullptr;
    DestroyObject(panels);
    RecreatePanelFromGuiFile(name, std::string(), parent, index);
    // If nothing was created, the next sibling has moved into this position, and the name check
    // keeps it from being taken for the panels. With children A, P, B and P gone, index 1 holds B,
    // and the member stays null.
    if (cObject* fresh = parent->GetChildAt(int32_t(index)); fresh && fresh->GetName() == name) m_specialPanels = fresh;
}

void cGameController::RecreatePanelFromGuiFile(const std::string& name, const std::string& holderName, cObject* parent,
                                               size_t index) {
    std::string guiFile;
    const TiXmlNode* settings =
        m_gameFile && m_gameFile->IsLoaded() ? XmlFindNode(m_gameFile->GetDocument(), "root/game_controller") : nullptr;
    if (!XmlGetString(settings, "gui", guiFile) || guiFile.empty()) return;
    cXmlDocument document(guiFile);
    const TiXmlNode* rootNode = document.IsLoaded() ? XmlFindNode(document.GetDocument(), "root/object") : nullptr;
    const TiXmlElement* root = rootNode ? rootNode->ToElement() : nullptr;
    if (!root) {
        PG50::pfWriteDbg("cGameController: the GUI file %s did not load; %s is not re-created", guiFile.c_str(),
                         name.c_str());
        return;
    }
    const TiXmlElement* element = nullptr;
    if (holderName.empty()) {
        // Without a holder only the root's direct children are compared; the deep search serves
        // the panels of single locations.
        for (const TiXmlElement* e = root->FirstChildElement("object"); e && !element;
             e = e->NextSiblingElement("object")) {
            std::string elementName;
            if (XmlGetString(e, "name", elementName) && elementName == name) element = e;
        }
    } else {
        // A location's panel sits inside the special panels' element; any
        // element of its name elsewhere in the file comes second.
        element = FindObjectElement(FindObjectElement(root, holderName, 0), name, 0);
        if (!element) element = FindObjectElement(root, name, 0);
    }
    if (!element) {
        PG50::pfWriteDbg("cGameController: the GUI file %s has no object %s", guiFile.c_str(), name.c_str());
        return;
    }
    std::string type;
    XmlGetString(element, "type", type);
    cObject* object = CreateObjectByType(type);
    // GUI objects complete their asset paths as at start-up, outside every
    // location.
    const std::string folder = m_loadingFolder;
    m_loadingFolder.clear();
    object->LoadFromXml(&document, element);
    object->LoadResources();
    // Put back only after LoadResources, because both loading steps must run with the folder
    // empty.
    m_loadingFolder = folder;
    // The old panel is already out of the list, so its index now names the sibling that followed
    // it. If it was the last child there is none, and the new one goes to the end.
    if (cObject* sibling = parent->GetChildAt(int32_t(index))) {
        parent->InsertChildBefore(object, sibling);
    } else {
        parent->AddChild(object, true);
    }
}

// Starts one location over. One that has no tree yet is simply loaded from the list, with no panel
// or state to reset.
void cGameController::ReloadLocation(const std::string& name) {
    cLocationRecord* record = FindLocation(name);
    if (!record || !record->root) {
        LoadLocationFromList(name);
        return;
    }
    if (!m_currentLocation) return;
    cGameState* top = GetStateHistoryTop();
    if (cObject* panels = m_specialPanels) {
        // The panel is tied to its location by name alone: "attic" owns "attic_panel". It is built
        // again from the GUI file at its old position under the same parent.
        if (cObject* panel = panels->FindChild(name + "_panel", true)) {
            cObject* parent = panel->GetParent();
            const size_t index = IndexInParent(panel);
            DestroyObject(panel);
            RecreatePanelFromGuiFile(name + "_panel", panels->GetName(), parent, index);
        }
    }
    record->started = false;
    record->stateType = record->listedStateType;
    // A handler of this very tree may be running: the tree goes once the
    // walk that runs it has ended.
    DeleteLocationTree(*record);
    // The state on top of the history is reset whichever location was named, in the same order as
    // in ResetGame: Reset first, then the settings on the cleared state.
    if (top) {
        top->Reset();
        top->LoadSettings();
    }
}
