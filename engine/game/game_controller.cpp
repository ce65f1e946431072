// cGameController: construction, the game file and its shared GUI objects,
// destruction, and the object-file readers.
#include "game/game_controller.h"

#include "aids/diary.h"
#include "aids/goals_list.h"
#include "aids/guide.h"
#include "aids/hint.h"
#include "aids/hint_teleport_window.h"
#include "aids/inventory.h"
#include "aids/message_popups.h"
#include "aids/multi_click.h"
#include "aids/tasks_board.h"
#include "aids/tutorial.h"
#include "aids/video_collector.h"
#include "core/xml_document.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "media/media_services.h"
#include "media/music_player.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "pg50/texture.h"
#include "scene/animator.h"
#include "scene/brightness_controller.h"
#include "scene/controller_library.h"
#include "scene/glints_manager.h"
#include "scene/object.h"
#include "scene/render_target_pool.h"
#include "scene/transform_controller.h"
#include "script/event.h"

using PG50::TiXmlNode;

namespace {

// Not owned, and not set by the constructor: SetGameController installs it, so a controller can
// already be the script host while this still holds another value.
cGameController* g_controller = nullptr;

// Shows nothing of an object that waits hidden until it is needed: no fade,
// off the modal stack.
void HideAtOnce(cObject* object) {
    object->SetVisible(false, 0.0f, false);
    object->SetOpacity(0.0f);
}

// An attribute that names a file or an object counts only when not empty.
bool GetName(const TiXmlNode* node, const std::string& attribute, std::string& value) {
    return XmlGetString(node, attribute, value) && !value.empty();
}

}  // namespace

// --- Life ---

cGameController::cGameController(const std::string& gameFile, const std::string& advancedFile) {
    if (!gameFile.empty()) m_gameFile = std::make_unique<cXmlDocument>(gameFile);
    if (!advancedFile.empty()) m_advancedFile = std::make_unique<cXmlDocument>(advancedFile);
    SetFlag("$demo_version", false);
    SetFlag("$survey_version", true);
    SetFlag("$mac_os_x", false);
    // The hint is given a pointer to the inventory, so the inventory is built first and, in the
    // destructor, released after the hint.
    m_inventory = std::make_unique<cInventory>(*this);
    m_hint = std::make_unique<cHint>(this, m_inventory.get());
    m_multiClick = std::make_unique<cMultiClick>(*this);
    // Installed last, so that whoever reaches the game through the script host finds the
    // inventory, the hint and the click penalty built.
    SetScriptHost(this);
}

// The order below matters throughout: borrowed pointers are dropped before the trees they point
// into, and an owned root is taken out of its member before it is destroyed, so that a lookup made
// during the destruction does not find a half-deleted tree.
cGameController::~cGameController() {
    // Screens outlive any number of controllers; none may keep this one.
    cGameState::ForgetController(this);
    cTasksBoard::GetInstance().ForgetHost(this);
    cVideoCollector::GetInstance().ForgetHost(this);
    // Flights own the objects they carry; those go while the controller can
    // still forget them.
    m_itemFlights.clear();
    m_finishedItemFlights.clear();
    m_cancelledItemFlights.clear();
    ReleaseTransitionSnapshot();
    // A pending move may have started decoding its target's pictures. That move will not complete
    // now, so what was decoded ahead is dropped.
    if (m_moveTarget) PG50::TTexture::DropPrefetched();
    // These three hold pointers to records in m_locations, so they are emptied before the trees
    // go; the records themselves stay until the map is cleared near the end.
    m_moveTarget = nullptr;
    m_currentLocation = nullptr;
    m_recentlyVisited.clear();
    for (auto& entry : m_locations) {
        cObject* root = entry.second.root;
        entry.second.root = nullptr;
        DestroyObject(root);
    }
    DeleteDiaryFlights();
    // The popups let go of their objects in the GUI tree while those exist.
    m_popups.reset();
    m_inventoryObjects = nullptr;
    m_cursorTwin = nullptr;
    // The diaries and the guide point into the GUI and at this controller.
    if (GetDiaryHost() == this) DestroyDiaryRegistry();
    // The address comparison leaves the guide alone when another controller has already become the
    // script host.
    if (&GetScriptHost() == this) ResetGuide();
    // The goals outlive this controller but not its interface, whichever
    // host hears of the objects going.
    const auto ours = [this](const cObject* object) {
        for (const cObject* holder : {m_guiRoot, m_inGameMenu, m_tutorialWindow})
            if (holder && (object == holder || object->IsDescendantOf(holder))) return true;
        return false;
    };
    if (cObject* panel = cGoalsList::GetInstance().GetPanel(); panel && ours(panel))
        cGoalsList::GetInstance().SetPanel(nullptr);
    if (cObject* board = cTasksBoard::GetInstance().GetBoard(); board && ours(board))
        cTasksBoard::GetInstance().Attach(nullptr);
    cObject* gui = m_guiRoot;
    m_guiRoot = nullptr;
    // These point into the GUI tree and are deleted with its root, so they are cleared here and
    // not destroyed one by one.
    m_panel = m_abilitiesPanel = m_tooltip = m_locationTooltip = m_cutsceneObject = m_specialPanels = nullptr;
    DestroyObject(gui);
    cObject* menu = m_inGameMenu;
    m_inGameMenu = nullptr;
    DestroyObject(menu);
    m_gameFile.reset();
    m_advancedFile.reset();
    // The process-wide tutorial lets go of the window before it goes.
    cObject* tutorialWindow = m_tutorialWindow;
    if (GetTutorial().GetWindow() == tutorialWindow) GetTutorial().Shutdown();
    m_tutorialWindow = nullptr;
    // The window needs its own deletion because LoadGuiObjects took it out of the GUI tree.
    DestroyObject(tutorialWindow);
    // Its slot template goes while the controller can still forget it.
    // The hint's effect likewise; it points into the bar, which goes after it.
    m_hint.reset();
    // The penalty's effect may sit on the modal stack.
    m_multiClick.reset();
    GetHintTeleportWindow().Clear();
    m_inventory.reset();
    // Gives back the controller that LoadConfiguration got from GetController; it is released, not
    // deleted.
    if (m_autoZoom) {
        m_autoZoom->Release();
        m_autoZoom = nullptr;
    }
    m_modalStack.clear();
    m_queuedActions.clear();
    m_pendingDiaryPicks.clear();
    m_locations.clear();
    // The three installations are undone last, since earlier steps still compare against the
    // script host, and each is undone only if it still names this controller, so that a successor
    // stays installed.
    if (&GetScriptHost() == this) SetScriptHost(nullptr);
    if (g_controller == this) g_controller = nullptr;
    if (GetControllerServices() == this) SetControllerServices(nullptr);
}

cGameController* GetGameController() {
    return g_controller;
}

void SetGameController(cGameController* controller) {
    g_controller = controller;
    SetControllerServices(controller);
}

// --- The game file ---

bool cGameController::LoadConfiguration() {
    if (!m_gameFile || !m_gameFile->IsLoaded()) return false;
    if (cMusicPlayer* music = GetAppMusicPlayer()) {
        music->LoadPlaylistNames(m_gameFile.get());
    }
    if (const TiXmlNode* settings = XmlFindNode(m_gameFile->GetDocument(), "root/game_controller")) {
        ReadControllerAttributes(settings);
        XmlGetString(XmlFindNode(settings, "drop_effect"), "droped_effect_filename", m_dropEffectFile);
        // Has to come before the guide, the inventory slots and BindGuiObjects, which look their
        // objects up in the tree it loads.
        LoadGuiObjects(settings);
        std::string name;
        if (GetName(settings, "ingame_menu", name)) LoadInGameMenu(name);
        if (GetName(settings, "guide_content", name) && m_guiRoot) LoadGuide(name, m_guiRoot->FindChild("guide", true));
        if (GetName(settings, "credits_content", name)) LoadCreditsDescription(name);
        ApplyHintAndPenaltySettings(settings);
        // The main game's locations are read now; of the collector's edition list only the file
        // name is kept on the next line.
        if (GetName(settings, "locations", name)) LoadLocationList(name, false);
        XmlGetString(settings, "locations_ce", m_collectorsEditionLocationList);
        if (GetName(settings, "inventory", name)) m_inventory->LoadItemDefinitions(name);
        if (GetName(settings, "inventory_slots", name)) m_inventory->LoadLayout(name);
        if (m_guiRoot) {
            std::string helper, pager, clues;
            XmlGetString(settings, "inventory_helper_slot", helper);
            XmlGetString(settings, "inventory_pager_slot", pager);
            XmlGetString(settings, "inventory_clues_container", clues);
            // A name missing from the file stays empty, and FindInGui turns it into null, so an
            // absent slot is passed on as null.
            m_inventory->SetSlots(FindInGui(helper), FindInGui(pager), FindInGui(clues));
        }
        if (GetName(settings, "brightness_mask", name)) GetBrightnessController().LoadOverlay(name);
        if (GetName(settings, "abilities", name)) LoadAbilities(name);
        const TiXmlNode* zoom = XmlFindNode(settings, "location_auto_zoom");
        std::string effect, id;
        // Both attributes are needed; with one missing, the present zoom controller is kept.
        // Otherwise the old one is released first, so that loading the configuration again does
        // not leave it held.
        if (XmlGetString(zoom, "effect", effect) && XmlGetString(zoom, "id", id)) {
            if (m_autoZoom) m_autoZoom->Release();
            m_autoZoom = GetController(effect, id);
        }
        // Comes after the item definitions and the slot layout because it sends "OnStart" to the
        // whole GUI and then binds the inventory panel.
        BindGuiObjects(settings);
    }
    // Runs even when the game file has no "root/game_controller" element. Empty slots of the table
    // are skipped.
    for (cGameState* state : g_GameStates) {
        if (state) state->LoadSettings();
    }
    if (cSoundManager* sound = GetAppSoundManager()) {
        // The id serves as file name and key: a location "hall" reads "sounds/hall.xml" as the set
        // "hall". The location list must have been read by now, or there is nothing to go through.
        for (const auto& entry : m_locations) sound->LoadAmbientSet("sounds/" + entry.first + ".xml", entry.first);
    }
    // True means that the game file itself was readable; a GUI or menu file that failed to load
    // has been reported in the debug output and does not change the result.
    return true;
}

void cGameController::ReadControllerAttributes(const TiXmlNode* settings) {
    XmlGetFloat(settings, "tutorial_highlight_opacity", m_tutorialHighlightOpacity);
    XmlGetBool(settings, m_tutorialReplaceOnTargetAdd, "tutorial_update_pos_on_target_add");
    XmlGetFloat(settings, "default_fade_time", m_defaultFadeTime);
    XmlGetFloat(settings, "drop_object_time", m_dropObjectTime);
    XmlGetFloat(settings, "default_location_fade_time", m_locationFadeTime);
    XmlGetFloat(settings, "default_location_appear_time", m_locationAppearTime);
    XmlGetFloat(settings, "player_idle_time", m_playerIdleTime);
    XmlGetString(settings, "tool_cursor", m_toolCursor);
    XmlGetString(settings, "hand_cursor", m_handCursor);
    XmlGetString(settings, "diary_pick_filename", m_diaryPickFile);
    XmlGetString(settings, "diary_drop_object", m_diaryDropObject);
    // The member starts as "book", but an attribute that is present and empty can overwrite it, so
    // the name is restored here.
    if (m_diaryDropObject.empty()) m_diaryDropObject = "book";
    float glintsPeriod = 0.0f;
    if (XmlGetFloat(settings, "glints_period", glintsPeriod)) {
        cGlintsManager& glints = GetGlintsManager();
        glints.SetPeriod(glintsPeriod);
        cCustomModeSettings& defaults = cCustomModeSettings::GetDefaultRecord();
        // The period goes to the live settings and to the default record alike, so a custom mode
        // starts from the file's value. The switch on the next line comes from the glints manager,
        // not from the file.
        m_gameplaySettings.glittersTime = defaults.glittersTime = glintsPeriod;
        m_gameplaySettings.glittersOn = defaults.glittersOn = glints.GetMode();
    }
}

void cGameController::LoadGuiObjects(const TiXmlNode* settings) {
    std::string name;
    if (!GetName(settings, "gui", name)) return;
    // The GUI belongs to no location: its bare asset names stay as written.
    const std::string folder = m_loadingFolder;
    m_loadingFolder.clear();
    m_guiRoot = LoadObjectFile(name);
    // Restored before the result is tested, so a failed load does not leave the folder empty for
    // the location being loaded.
    m_loadingFolder = folder;
    if (!m_guiRoot) {
        PG50::pfWriteDbg("cGameController: the GUI file %s did not load", name.c_str());
        return;
    }
    m_guiRoot->LoadResources();
    if (cObject* window = FindInGui("tutorial_message")) {
        // Once detached, the window belongs to the controller. Left in the tree, it would be
        // deleted with the GUI root and then a second time by the destructor.
        if (cObject* parent = window->GetParent()) parent->RemoveChild(window);
        m_tutorialWindow = window;
        HandTutorialWindow(window);
    }
    m_panel = FindInGui("panel");
    if (GetName(settings, "special_panels_hos", name)) m_specialPanels = FindInGui(name);
    if ((m_abilitiesPanel = FindInGui("abilities_panel"))) {
        m_abilitiesPanel->LoadResources();
        m_abilitiesPanel->FireEvent(EventKind::OnStart, true);
        // A handler may have dropped it from the tree meanwhile.
        if ((m_abilitiesPanel = FindInGui("abilities_panel"))) HideAtOnce(m_abilitiesPanel);
    }
    m_cutsceneObject = FindInGui("cutscene_object");
    if (GetName(settings, "inventory_objects", name)) m_inventoryObjects = FindInGui(name);
}

void cGameController::LoadInGameMenu(const std::string& fileName) {
    const std::string folder = m_loadingFolder;
    m_loadingFolder.clear();
    cObject* menu = LoadObjectFile(fileName);
    m_loadingFolder = folder;
    if (!menu) {
        PG50::pfWriteDbg("cGameController: the in-game menu %s did not load", fileName.c_str());
        return;
    }
    // The old menu goes only after the new one has loaded, so a file that fails to load leaves the
    // present menu in use.
    DestroyObject(m_inGameMenu);
    m_inGameMenu = menu;
    menu->LoadResources();
    menu->FireEvent(EventKind::OnStart, true);
    // A handler of "OnStart" may have replaced or removed the menu; the local pointer may then be
    // stale and must not be touched.
    if (m_inGameMenu != menu) return;
    HideAtOnce(menu);
    menu->SetModal(true);
}

void cGameController::ApplyHintAndPenaltySettings(const TiXmlNode* settings) {
    cCustomModeSettings& defaults = cCustomModeSettings::GetDefaultRecord();
    if (const TiXmlNode* hint = XmlFindNode(settings, "hint")) {
        LoadHintSettings(hint);
        float rechargeTime = 0.0f;
        if (GetHintRechargeTime(rechargeTime)) {
            // Hint and minigame skip share one recharge time: a value of 60 in the file sets both
            // to 60, in the live settings and in the defaults.
            m_gameplaySettings.hintRechargeTime = m_gameplaySettings.skipRechargeTime = rechargeTime;
            defaults.hintRechargeTime = defaults.skipRechargeTime = rechargeTime;
            // A hint that has just loaded its settings is fully charged.
            m_gameplaySettings.hintOn = m_gameplaySettings.skipOn = true;
            defaults.hintOn = defaults.skipOn = true;
        }
    }
    if (const TiXmlNode* multiclick = XmlFindNode(settings, "multiclick")) {
        LoadClickPenaltySettings(multiclick);
        float delay = 0.0f;
        bool on = false;
        // Without penalty settings to report, the live and default values stay as they were.
        if (GetClickPenaltySettings(delay, on)) {
            m_gameplaySettings.penaltyTime = defaults.penaltyTime = delay;
            m_gameplaySettings.penaltyOn = defaults.penaltyOn = on;
        }
    }
    // Copied even when neither element exists. ReadControllerAttributes must have run before this,
    // or the edit record would miss the glints values it puts into the defaults.
    cCustomModeSettings::GetEditRecord() = defaults;
}

void cGameController::BindGuiObjects(const TiXmlNode* settings) {
    if (!m_guiRoot) return;
    CreateMessagePopups(FindInGui("add_to_inventory"), FindInGui("goal_completed"));
    // A direct child of the root is preferred, so a nested object of the same name is taken only
    // when the root has none of its own. An object that is not a frame is refused.
    cObject* tooltip = m_guiRoot->FindChild("tooltip", false);
    if (!tooltip) tooltip = FindInGui("tooltip");
    if (tooltip && tooltip->GetClassCode() == kClassFrame) m_tooltip = tooltip;
    m_locationTooltip = FindInGui("location_tooltip");
    // Both stand over what they name: the item's upper half, the exit.
    if (m_tooltip) m_tooltip->SetPointerTransparent(true);
    if (m_locationTooltip) m_locationTooltip->SetPointerTransparent(true);
    if (cObject* diaryRoot = FindInGui("diary_root")) BindDiaries(diaryRoot);
    if (cObject* videos = FindInGui("video_collector")) AttachVideoCollector(videos);
    // The default name holds when the file has no "task_board" attribute.
    std::string taskBoard = "tasks_board";
    XmlGetString(settings, "task_board", taskBoard);
    BindGoals(FindInGui("goals"), FindInGui(taskBoard));
    // Sent after the popups, diaries, video collector and goals are bound, so that actions run by
    // the handlers reach them. The inventory panel and the teleport window are looked up
    // afterwards, in the tree as the handlers left it.
    if (cObject* gui = m_guiRoot) gui->FireEvent(EventKind::OnStart, true);
    if (cObject* inventory = FindInGui("inventory")) m_inventory->BindPanel(inventory);
    if (cObject* window = FindInGui("hint_teleport_window")) {
        BindHintTeleportWindow(window, window->FindChild("loc_container", true));
    }
}

cObject* cGameController::FindInGui(const std::string& name) const {
    // Callers pass names straight from optional attributes and rely on an empty one giving null,
    // as they do when no GUI was loaded.
    if (!m_guiRoot || name.empty()) return nullptr;
    return m_guiRoot->FindChild(name, true);
}
