// cGameController: the location list, location trees, asset paths, and the
// move between locations (request, fade, completion, transition drawing,
// auto-zoom).
#include <algorithm>
#include <cmath>
#include <utility>

#include "core/app_services.h"
#include "core/geometry.h"
#include "core/quad_strip.h"
#include "core/xml_document.h"
#include "game/cutscene_host.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "game/handler_queries.h"
#include "game/match_three_link.h"
#include "game/state_services.h"
#include "media/media_services.h"
#include "media/sound_manager.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "pg50/str.h"
#include "pg50/texture.h"
#include "scene/glints_manager.h"
#include "scene/object.h"
#include "scene/render_target_pool.h"
#include "scene/transform_controller.h"
#include "script/action_params.h"
#include "script/event.h"

using PG50::TiXmlElement;
using PG50::TiXmlNode;

namespace {

// Reads the location list into records, builds a location's object tree when it is first needed,
// and moves the game between locations. GoToLocation sets m_moveTarget, which marks a move as
// pending, fires the leave events and locks input. AdvanceLocationFade counts the time and tells
// when the move is due, and ProcessLocationChange saves, swaps the locations and enters the new
// one. m_fadeElapsed serves both halves, first the fade out and then, from zero, the appearing,
// and DrawLocationTransition draws from it. A target that does not load leads to
// ReturnToCurrentLocation. Event handlers may destroy trees on the way, so roots are fetched again
// after them.
constexpr int32_t kMainMenuState = GAME_STATE_MAIN_MENU;
constexpr const char* kPreviousLocationId = "$prev_location";

// A fade or appear time that cannot run (negative, NaN) is no time at all.
float UsableTime(float seconds) {
    // NaN fails the comparison with zero and infinity fails isfinite, so both become 0, as -1
    // does.
    return seconds > 0.0f && std::isfinite(seconds) ? seconds : 0.0f;
}

// The state type a "game_state" name stands for; 24 for none or an unknown
// name.
int32_t StateTypeOfName(const std::string& name) {
    if (name.empty()) return GAME_STATE_NONE;
    const cGameState* state = FindGameStateByName(name.c_str());
    const int32_t id = state ? state->GetId() : GAME_STATE_NONE;
    return IsGameStateId(id) ? id : GAME_STATE_NONE;
}

}  // namespace

// --- Helpers of the whole controller ---

cGameState* GetStateById(int32_t stateId) {
    // The id is checked before it is used as an index into the table.
    return IsGameStateId(stateId) ? g_GameStates[stateId] : nullptr;
}

cGameState* GetStateHistoryTop() {
    // A missing history and an empty one both give null, so callers need one test.
    const std::vector<cGameState*>* history = GetAppStateHistory();
    if (!history) return nullptr;
    return history->empty() ? nullptr : history->back();
}

int32_t GetCurrentStateType() {
    const cGameState* state = GetAppCurrentState();
    return state ? state->GetId() : GAME_STATE_NONE;
}

bool IsHiddenObjectStateType(int32_t stateId) {
    return stateId >= 1 && stateId <= 3;
}

bool IsMinigameStateType(int32_t stateId) {
    return stateId == GAME_STATE_CUSTOM_MG || (stateId >= 16 && stateId <= 23);
}

PG50::TVec2 GetTransitionOffset(int32_t direction) {
    // The size the scenes are laid out for: the room that leaves and the one
    // that comes stay edge to edge, however wide the screen shows the game.
    PG50::TVec2 size(1024.0f, 768.0f);
    if (const cDisplayConfig* config = GetAppDisplayConfig()) {
        const PG50::TDisplayMode& mode = config->normalMode;
        size = PG50::TVec2(float(mode.width), float(mode.height));
    }
    // With a layout of 1024 by 768, direction 1 gives (1024, 0) and direction 4 gives (0, -768). A
    // direction outside 1 to 4 gives no offset.
    switch (direction) {
        case 1:
            return PG50::TVec2(size.x, 0.0f);
        case 2:
            return PG50::TVec2(-size.x, 0.0f);
        case 3:
            return PG50::TVec2(0.0f, size.y);
        case 4:
            return PG50::TVec2(0.0f, -size.y);
        default:
            return PG50::TVec2(0.0f, 0.0f);
    }
}

// --- The location list ---

void cGameController::LoadLocationList(const std::string& fileName, bool collectorsEdition) {
    cXmlDocument document(fileName);
    const TiXmlNode* root = document.IsLoaded() ? XmlFindNode(document.GetDocument(), "root") : nullptr;
    if (!root) {
        PG50::pfWriteDbg("cGameController: the location list %s did not load", fileName.c_str());
        return;
    }
    XmlGetString(root, "start_location", m_startLocation);
    XmlGetString(root, "start_location_ce", m_startLocationCe);
    for (const TiXmlElement* e = root->FirstChildElement("location"); e; e = e->NextSiblingElement("location")) {
        ReadLocationEntry(e, collectorsEdition, true);
    }
    // Read after the locations, because a hotkey is stored in the record of its location. A hotkey
    // for an id without a record is skipped.
    const TiXmlNode* cheats = XmlFindNode(root, "cheats");
    for (const TiXmlElement* e = cheats ? cheats->FirstChildElement("hotkey") : nullptr; e;
         e = e->NextSiblingElement("hotkey")) {
        std::string key, location;
        // The key is read twice: as text to see that it is there, and below as the number that is
        // stored.
        if (!XmlGetString(e, "key", key) || key.empty()) continue;
        XmlGetString(e, "location", location);
        cLocationRecord* record = FindLocation(location);
        int hotkey = -1;
        if (record && XmlGetInt(e, "key", hotkey)) record->hotkey = hotkey;
    }
}

// Makes one record from one list entry. With consultNeedLoad the entry must also have a source and
// must not switch need_load off; without it an id is enough, which lets LoadLocationFromList take
// entries the normal load passes over.
void cGameController::ReadLocationEntry(const TiXmlElement* element, bool collectorsEdition, bool consultNeedLoad) {
    std::string id, source, stateName;
    bool needLoad = true;
    XmlGetString(element, "id", id);
    XmlGetString(element, "source", source);
    if (consultNeedLoad) {
        XmlGetBool(element, needLoad, "need_load");
        if (id.empty() || source.empty() || !needLoad) return;
    } else if (id.empty()) {
        return;
    }
    // The first entry with an id wins, also across several lists, so the order in which lists are
    // loaded matters.
    if (m_locations.count(id)) return;
    // m_currentLocation, m_moveTarget and m_recentlyVisited point at these records, so a record
    // has to keep its address once it is made.
    cLocationRecord& record = m_locations[id];
    record.id = id;
    record.source = source;
    const size_t separator = source.find_last_of("/\\");
    // The separator stays in the folder: "rooms/attic/main.xml" gives "rooms/attic/", to which
    // CompleteAssetPath can append a bare file name.
    if (separator != std::string::npos) record.folder = source.substr(0, separator + 1);
    XmlGetString(element, "game_state", stateName);
    // Both start out equal. stateType later follows the state the location was last played in,
    // while listedStateType keeps what the list says.
    record.listedStateType = record.stateType = StateTypeOfName(stateName);
    XmlGetBool(element, record.zoom, "is_zoom");
    record.collectorsEdition = collectorsEdition;
}

// Takes the first entry with this state name and an id, and stops there. It makes the record only;
// the tree is built later by LoadLocation.
void cGameController::LoadLocationFromList(const std::string& stateName) {
    cXmlDocument document("locations.xml");
    const TiXmlNode* root = document.IsLoaded() ? XmlFindNode(document.GetDocument(), "root") : nullptr;
    for (const TiXmlElement* e = root ? root->FirstChildElement("location") : nullptr; e;
         e = e->NextSiblingElement("location")) {
        std::string state, id;
        XmlGetString(e, "game_state", state);
        XmlGetString(e, "id", id);
        if (state != stateName || id.empty()) continue;
        ReadLocationEntry(e, false, false);
        return;
    }
}

// --- Location trees ---

bool cGameController::LoadLocation(const std::string& id, cLocationRecord& record) {
    // A tree that is already built is kept, so calling this again costs nothing.
    if (record.root) return true;
    cGlintsManager& glints = GetGlintsManager();
    // The switch depends on the location while its objects are made. It goes back on below before
    // the failure return, so one failed load does not affect the next.
    glints.SetDefaultGlintOn(!IsHiddenObjectStateType(record.listedStateType));
    // The folder of the location being played comes back afterwards, so
    // objects made while it is current keep completing their paths with it.
    const std::string folder = m_loadingFolder;
    // CompleteAssetPath prefixes bare file names with this folder, so it must be set before the
    // scene file is read.
    m_loadingFolder = record.folder;
    cObject* root = record.source.empty() ? nullptr : LoadObjectFile(record.source);
    if (root) {
        root->SetName(id);
        root->ReportDuplicateNames();
    }
    m_loadingFolder = folder;
    glints.SetDefaultGlintOn(true);
    if (!root) {
        PG50::pfWriteDbg("Location %s: its scene file \"%s\" has no root object", id.c_str(), record.source.c_str());
        return false;
    }
    // Stored before the calls below, so that handlers fired by them can already find the tree
    // through its record.
    record.root = root;
    root->SetUseRenderTarget(true);
    root->SetOpacity(0.0f);
    // Last: its "OnHide" handlers may reload this very location.
    root->SetVisible(false, 0.0f, false);
    glints.BuildLocationLists();
    // The handlers may have dropped the tree again, so the record is asked rather than success
    // assumed.
    return record.root != nullptr;
}

void cGameController::LoadLocationById(const std::string& id) {
    if (cLocationRecord* record = FindLocation(id)) LoadLocation(id, *record);
}

void cGameController::DeleteLocationTree(cLocationRecord& record) {
    cObject* root = record.root;
    if (!root) return;
    // Cleared first, so nothing that runs during the destruction finds the dying tree through its
    // record.
    record.root = nullptr;
    // The snapshot is released while its source still exists, since the render target pool is
    // asked by that object.
    if (m_transitionSource == root) ReleaseTransitionSnapshot();
    // The destructors make the controller forget every object of the tree
    // (ForgetObject); a walk under way keeps the tree alive until it ends.
    DestroyObject(root);
}

// --- Lookups ---

cLocationRecord* cGameController::FindLocation(std::string_view id) {
    const auto it = m_locations.find(id);
    return it == m_locations.end() ? nullptr : &it->second;
}

const cLocationRecord* cGameController::FindLocation(std::string_view id) const {
    const auto it = m_locations.find(id);
    return it == m_locations.end() ? nullptr : &it->second;
}

int32_t cGameController::GetLocationStateType(std::string_view id) const {
    const cLocationRecord* record = FindLocation(id);
    return record ? record->stateType : GAME_STATE_NONE;
}

// An unknown id gives -1 here, where GetLocationStateType gives GAME_STATE_NONE for it.
int32_t cGameController::GetLocationListedStateType(std::string_view id) const {
    const cLocationRecord* record = FindLocation(id);
    return record ? record->listedStateType : -1;
}

cObject* cGameController::GetLocationRoot(const std::string& id) {
    const cLocationRecord* record = FindLocation(id);
    return record ? record->root : nullptr;
}

cObject* cGameController::GetCurrentLocationRoot() {
    return m_currentLocation ? m_currentLocation->root : nullptr;
}

std::string cGameController::GetCurrentLocationId() {
    return m_currentLocation ? m_currentLocation->id : std::string();
}

void cGameController::MarkLocationChanged(const std::string& id) {
    if (cLocationRecord* record = FindLocation(id)) record->changed = record->touched = true;
}

// With the folder "rooms/attic/", "Lamp.PNG" becomes "rooms/attic/lamp.png", and
// "Common/Lamp.PNG", having a folder of its own, is only lowered to "common/lamp.png". With no
// folder set the path comes back as it was, capitals included.
std::string cGameController::CompleteAssetPath(const std::string& path) {
    if (m_loadingFolder.empty()) return path;
    std::string lower = PG50::pf_utf8::to_lower(path);
    if (lower.find_first_of("/\\") != std::string::npos) return lower;
    return m_loadingFolder + lower;
}

// Applies while the running state cannot itself belong to a location. The state beneath it, at the
// top of the history, is then recorded for the location, provided its id is valid and at least 16.
void cGameController::UpdateCurrentLocationStateType() {
    const cGameState* current = GetAppCurrentState();
    if (!current || current->CanBeLocationState() || !m_currentLocation) return;
    const cGameState* top = GetStateHistoryTop();
    if (top && top->GetId() >= 16 && IsGameStateId(top->GetId())) m_currentLocation->stateType = top->GetId();
}

// --- Input ---

void cGameController::AllowInput(bool allowed, bool autoResume, float time) {
    m_inputAllowed = allowed;
    m_autoResumeInput = autoResume;
    // A time for the automatic unlock makes sense only with a lock, so allowing input drops it.
    // Each call starts the count again.
    m_autoUnlockTime = allowed ? 0.0f : time;
    m_autoUnlockElapsed = 0.0f;
}

// A lock for a move has no timer; it lasts until something unlocks input or the move sets it anew.
void cGameController::LockInputForMove() {
    AllowInput(false, false, 0.0f);
}

void cGameController::UnlockInput() {
    AllowInput(true, true, 0.0f);
}

// --- Requesting a move ---

void cGameController::GoToLocation(const std::string& id, float fadeTime, float appearTime, int32_t direction) {
    cLocationRecord* target = FindLocation(id == kPreviousLocationId ? m_previousLocation : id);
    // An unknown id and the location already current are treated alike: no move starts, and one
    // that was pending is taken back.
    if (!target || target == m_currentLocation) {
        if (m_moveTarget) {
            PG50::pfWriteDbg("Location %s cannot be entered; the pending move is cancelled", id.c_str());
            ReturnToCurrentLocation();
        }
        m_moveTarget = nullptr;
        return;
    }
    m_moveTarget = target;
    // Decoded while the current location fades out.
    PrefetchLocationPictures(*target);
    m_transitionDirection = direction;
    // A move with a direction slides instead of fading, so its fade time is dropped; the zero then
    // leads to the snapshot below.
    m_fadeTime = direction != 0 ? 0.0f : UsableTime(fadeTime);
    m_appearTime = UsableTime(appearTime);
    if (cObject* root = GetCurrentLocationRoot()) {
        m_previousLocation = m_currentLocation->id;
        m_fadeElapsed = 0.0f;
        root->FireEvent(EventKind::OnLeaveLocation, true);
        // The root is fetched again because the leave handlers may have destroyed the tree.
        if ((root = GetCurrentLocationRoot())) root->PauseVoiceOver();
        if (cObject* gui = m_guiRoot) gui->FireEvent(EventKind::OnLeaveLocation, true);
        SetCursorObject(nullptr, 0.0f, false, nullptr, true, true, nullptr);
        // Without a fade the old room is kept as a picture. The shortest fade still leaves the
        // move pending for a moment, so it is completed along the same path as the others.
        if (m_fadeTime == 0.0f) {
            m_fadeTime = kShortestFade;
            if ((root = GetCurrentLocationRoot())) TakeTransitionSnapshot(root);
        }
    } else {
        // With no room to fade out, the fade counts as already run and the move is due at once.
        m_fadeElapsed = m_fadeTime;
    }
    FinishMessages();
    // Comes after the leave handlers and FinishMessages, so input ends up locked whatever they did
    // to it.
    LockInputForMove();
    if (m_locationTooltip && m_locationTooltip->IsVisible()) m_locationTooltip->SetVisible(false, 0.0f, false);
}

void cGameController::ReturnToCurrentLocation() {
    PG50::TTexture::DropPrefetched();
    // Taken before the move is cleared, so that the room brightens from the darkness it had
    // reached. With 0.2 of 0.5 seconds faded the darkness is 0.4; an appear time of 1 then starts
    // at 0.6, which is drawn as 0.4 again.
    const float darkness = m_fadeTime > 0.0f ? std::min(1.0f, m_fadeElapsed / m_fadeTime) : 1.0f;
    m_moveTarget = nullptr;
    m_transitionDirection = 0;
    ReleaseTransitionSnapshot();
    m_fadeElapsed = m_appearTime * (1.0f - darkness);
    UnlockInput();
    cObject* root = GetCurrentLocationRoot();
    if (!root) return;
    // The zoom towards the refused exit is undone with it.
    if (m_autoZoom && root->GetController() == m_autoZoom) root->ResetTransform();
    // GoToLocation has already fired the leave event, so the room and the interface are told that
    // they are entered again.
    root->FireEvent(EventKind::OnEnterLocation, true);
    if ((root = GetCurrentLocationRoot())) root->ResumeSounds();
    if (cObject* gui = m_guiRoot) gui->FireEvent(EventKind::OnEnterLocation, true);
}

void cGameController::StartAutoZoom(cObject* object) {
    cObject* root = GetCurrentLocationRoot();
    // Works only within a pending move, so GoToLocation has to come first.
    if (!m_moveTarget || !root || !object || !m_autoZoom) return;
    // The controller stays ours: the root gives back only its own count.
    if (root->GetController() != m_autoZoom) m_autoZoom->AddRef();
    root->AttachController(m_autoZoom, false);
    const PG50::TVec2 centre = RectCenter(object->GetBoundingRect(true));
    // Pivot and position get the same point, which makes the object's centre the fixed point of
    // the zoom.
    root->SetPivot(centre);
    root->SetPosition(centre);
    LockInputForMove();
}

// --- The fade ---

bool cGameController::AdvanceLocationFade(float dt) {
    if (cObject* root = GetCurrentLocationRoot()) {
        // While a controller runs on the root, such as the auto-zoom, the fade stands still and
        // the move is not due.
        if (root->GetController()) return false;
    }
    // With no time passing nothing is advanced, and a pending move is reported as due straight
    // away.
    if (dt == 0.0f) return m_moveTarget != nullptr;
    if (m_moveTarget) {
        // Judged before the time is added, so the fully faded frame is drawn once before the move
        // completes. With a fade of 0.5, 0.48 elapsed and a step of 0.05, this call stops at 0.5
        // and returns false; the next returns true.
        const bool due = m_fadeTime <= m_fadeElapsed;
        if (m_fadeElapsed < m_fadeTime) m_fadeElapsed = std::min(m_fadeElapsed + dt, m_fadeTime);
        return due;
    }
    if (m_fadeElapsed < m_appearTime) m_fadeElapsed = std::min(m_fadeElapsed + dt, m_appearTime);
    // Reported once per entry; ProcessLocationChange clears the mark when it enters a location.
    if (!m_appearReported && m_currentLocation && m_fadeElapsed >= m_appearTime) {
        // The frame drawn next shows the location whole.
        m_appearReported = true;
        PG50::pfWriteDbg("Location %s shown", m_currentLocation->id.c_str());
    }
    return false;
}

// --- Completing a move ---

void cGameController::ProcessLocationChange() {
    m_idleTimer = 0.0f;
    if (m_idle) {
        m_idle = false;
        SendMessageWithFlag(GetCurrentLocationRoot(), "$player_idle_stopped", false);
    }

    // The target is built before anything is saved or left, so a scene file
    // that does not load leaves the game where it was.
    if (m_moveTarget && !m_moveTarget->root && !LoadLocation(m_moveTarget->id, *m_moveTarget)) {
        PG50::pfWriteDbg("The move to location %s failed; %s stays current", m_moveTarget->id.c_str(),
                         m_currentLocation ? m_currentLocation->id.c_str() : "no location");
        ReturnToCurrentLocation();
        return;
    }

    if (m_currentLocation) {
        const cGameState* state = GetAppCurrentState();
        if (state && IsGameStateId(state->GetId()) && state->CanBeLocationState()) {
            // Remembers the state the room is left in, so that coming back sets the same one.
            m_currentLocation->stateType = state->GetId();
        }
        const cGameState* locationState = GetStateById(m_currentLocation->stateType);
        if (locationState && locationState->CanSave()) {
            // The move's own lock is lifted before the save; whether input is allowed is settled
            // again further down.
            UnlockInput();
            // The menu and the credits are no place to continue from (the
            // credits end the game, and Play would only show them again):
            // the save records the location being left instead.
            cLocationRecord* target = m_moveTarget;
            if (target && (target->stateType == kMainMenuState || target->stateType == GAME_STATE_CREDITS)) {
                // Hidden from SaveGame only; the target is put back right after, or the move would
                // end here.
                m_moveTarget = nullptr;
            }
            SaveGame();
            m_moveTarget = target;
        }
    }

    // Without a target the call has done its work with the save, and the current location stays.
    cLocationRecord* target = m_moveTarget;
    if (!target) {
        PG50::TTexture::DropPrefetched();
        return;
    }
    // Sent while m_hovered is still known, since the pointers into the old tree are cleared
    // further down.
    if (cObject* hovered = m_hovered) hovered->FireEvent(EventKind::OnMouseLeave, false);
    // Checked a second time, because the save and the mouse-leave handler have run since the first
    // check.
    if (!target->root && !LoadLocation(target->id, *target)) {
        ReturnToCurrentLocation();
        return;
    }

    cLocationRecord* old = m_currentLocation;
    if (old && old->root) {
        // These rooms give up their resources at once. The others keep them until
        // EnterRecentlyVisited pushes them out of its list.
        if (m_unloadOnLeave || old->stateType == kMainMenuState || IsHiddenObjectStateType(old->listedStateType)) {
            old->root->UnloadResources();
        }
        // The root is tested again after the unloading, and hiding it may run its handlers.
        if (old->root && old->root->IsVisible()) old->root->SetVisible(false, 0.0f, false);
    }

    if (cSoundManager* sound = GetAppSoundManager()) {
        sound->ChangeAmbientSet(target->id, old ? old->id : std::string());
    }

    // Set before the new room's handlers and cutscene paths need it, as CompleteAssetPath goes by
    // this folder.
    m_loadingFolder = target->folder;
    // Called before m_currentLocation changes, so the state still sees the location being left.
    if (cGameState* state = GetAppCurrentState()) state->OnLocationChange();

    m_currentLocation = target;
    PG50::pfWriteDbg("Location %s entered", target->id.c_str());
    m_appearReported = false;
    // Whatever the tree shows now that was not foreseen when the move began
    // (or the whole tree, when it was built just now).
    PrefetchLocationPictures(*target);
    if (cObject* root = target->root) {
        // Clears what an earlier zoom or slide left on the root; a root with a running controller
        // keeps its transform.
        if (!root->GetController()) root->ResetTransform();
        root->SetVisible(true, 0.0f, false);
    }
    if (cObject* root = target->root) root->LoadResources();
    if (cGameState* state = GetStateById(target->stateType)) state->PreInit();

    SetFlag("$on_hotkey", false);
    // The diary takes over the edition of the room it was opened from.
    if (!target->root || target->root->GetName() != "diary") m_collectorsEdition = target->collectorsEdition;
    m_fadeElapsed = 0.0f;
    SetFlag("$collectors_edition", m_collectorsEdition);
    SetLocationLocked(target->id, true);

    // Must stand before m_unloadOnLeave is reset below. Rooms unloaded on leaving have nothing to
    // keep and stay out of the list.
    if (!m_unloadOnLeave && !IsHiddenObjectStateType(target->listedStateType) && target->stateType != kMainMenuState) {
        EnterRecentlyVisited(*target);
    }
    if (target->stateType == kMainMenuState) {
        // In the main menu the kept rooms are released together; their trees stay and can load
        // their resources again.
        for (cLocationRecord* record : m_recentlyVisited) {
            if (record->root) record->root->UnloadResources();
        }
        m_recentlyVisited.clear();
    }

    CancelHint();
    SetDefaultCursor();
    // The settings for input after a move hold for one move: each is used here and put back to its
    // default.
    m_inputAllowed = m_allowInputAfterMove;
    m_allowInputAfterMove = true;
    m_autoUnlockTime = m_autoUnlockElapsed = 0.0f;
    if (!m_inputAllowed && m_unlockTimeAfterMove > 0.0f) {
        m_autoUnlockTime = m_unlockTimeAfterMove;
        // The time already elapsed is kept within the full time: 5 elapsed of 3 becomes 3.
        m_autoUnlockElapsed = std::clamp(m_unlockElapsedAfterMove, 0.0f, m_unlockTimeAfterMove);
    }
    m_unlockTimeAfterMove = m_unlockElapsedAfterMove = 0.0f;
    m_autoResumeInput = true;
    // An item on the pointer goes back without a flight, so nothing is carried into the new room
    // in the hand.
    SelectItem(nullptr, false);
    GetGlintsManager().SetMode(GetModeGlintsSwitch());
    m_unloadOnLeave = false;
    // These point into the room just left or depend on where its objects lay, so they start empty
    // in the new one.
    m_pointed = m_hovered = m_pressed = nullptr;
    m_objectUnderPointer = false;
    // Emptied before the two trees register their modal children, the location first and the
    // interface after it. Windows of the old room must not stay on the stack.
    m_modalStack.clear();
    if (cObject* root = target->root) root->RegisterModalChildren();
    if (cObject* gui = m_guiRoot) gui->RegisterModalChildren();
    if (cObject* root = target->root) root->RefreshTextGraphics();

    if (target->stateType == kMainMenuState) HideItemMaker();

    if (HasApplication()) {
        // A state asked for after the move replaces the location's own, once. Entering the main
        // menu does not use it up.
        if (m_stateAfterMove != GAME_STATE_NONE && target->stateType != kMainMenuState) {
            if (cGameState* state = GetStateById(m_stateAfterMove)) state->PreInit();
            SetAppPendingState(m_stateAfterMove);
            m_stateAfterMove = GAME_STATE_NONE;
        } else {
            SetAppPendingState(target->stateType);
        }
    }

    // The menu is left out, so this still names the room the player was in before it.
    if (target->stateType != kMainMenuState) m_lastLocation = target->id;
    // Cleared before the enter handlers run, so a move that one of them requests is kept.
    m_moveTarget = nullptr;

    if (target->stateType != kMainMenuState) {
        RestoreCurrentTutorialMessage();
        if (m_notificationShown) ShowNotificationAgain();
    }

    if (m_transitionDirection != 0) {
        // The new room starts one screen to the side, and DrawLocationTransition brings it to zero
        // while it appears.
        if (cObject* root = target->root) root->SetPosition(GetTransitionOffset(m_transitionDirection));
    }

    // The root is read from the record for each call, since an enter handler may destroy the tree.
    if (cObject* root = target->root) root->FireEvent(EventKind::OnEnterLocation, true);
    if (cObject* root = target->root) root->ResumeSounds();
    if (cObject* gui = m_guiRoot) gui->FireEvent(EventKind::OnEnterLocation, true);

    GetRenderTargetPool().TrimFreeTextures();
    PG50::TTexture::NoteSceneChange();
    // Decoded pictures the entry did not ask for are not kept.
    PG50::TTexture::DropPrefetched();
    WarmHiddenPictures(*target);
    PrepareLocationSounds(*target);
}

void cGameController::WarmHiddenPictures(const cLocationRecord& record) {
    // The main menu is left alone: its start-up is not to pay for pictures
    // of windows the player may never open.
    std::vector<std::string> files;
    if (record.stateType != kMainMenuState) {
        if (record.root) record.root->CollectUnloadedPictures(files);
        if (m_guiRoot) m_guiRoot->CollectUnloadedPictures(files);
        const cCutsceneHost* host = GetCutsceneHost();
        if (record.root && host) {
            for (const std::string& source : StartedCutscenes(*record.root)) host->CollectPictures(source, files);
        }
        // Objects of other locations that a click here shows ("location:object")
        // load their pictures as they are shown.
        if (record.root) {
            for (const std::string& name : ShownObjects(*record.root)) {
                // "cellar:lamp" means the object lamp in the location cellar. A location whose
                // tree is not built is skipped, and the room's own pictures are already collected
                // above.
                const size_t colon = name.find(':');
                if (colon == std::string::npos) continue;
                const cObject* root = GetLocationRoot(name.substr(0, colon));
                if (!root || root == record.root) continue;
                if (const cObject* shown = root->FindChild(name.substr(colon + 1), true))
                    shown->CollectUnloadedPictures(files);
            }
        }
        // A match-three board played from here loads its pieces as it starts.
        if (const cMatchThreeLink* link = FindMatchThreeLink()) link->CollectBoardPictures(record.id, files);
    }
    PG50::TTexture::Warm(files);
}

void cGameController::PrepareLocationSounds(const cLocationRecord& record) {
    cSoundManager* sounds = GetAppSoundManager();
    if (!sounds) return;
    std::vector<const cActionRecord*> plays;
    // The order sets the priority: sounds of the room, then of the interface, then the voices of
    // cutscenes. A repeated id keeps its first place.
    if (record.root) CollectActionsOfKind(*record.root, ActionKind::PlaySound, plays);
    if (m_guiRoot) CollectActionsOfKind(*m_guiRoot, ActionKind::PlaySound, plays);
    std::vector<std::string> ids;
    for (const cActionRecord* play : plays) {
        if (!ActionFlag(*play, ActionKind::PlaySound, "play")) continue;  // a stop
        const std::string& id = ActionText(*play, ActionKind::PlaySound, "sound_id");
        if (!id.empty() && std::find(ids.begin(), ids.end(), id) == ids.end()) ids.push_back(id);
    }
    // After the clicks' sounds, which keep their places when more are
    // asked for than are held.
    const cCutsceneHost* host = GetCutsceneHost();
    if (record.root && host && record.stateType != kMainMenuState) {
        std::vector<std::string> voices;
        for (const std::string& source : StartedCutscenes(*record.root)) host->CollectVoices(source, voices);
        for (std::string& voice : voices)
            if (std::find(ids.begin(), ids.end(), voice) == ids.end()) ids.push_back(std::move(voice));
    }
    sounds->PrepareSounds(ids);
}

// Gives the names as the actions write them, without empty ones or repeats. They may have the form
// "location:object", which the callers have to handle.
std::vector<std::string> cGameController::ShownObjects(const cObject& root) {
    std::vector<const cActionRecord*> shows;
    CollectActionsOfKind(root, ActionKind::ShowObject, shows);
    std::vector<std::string> names;
    for (const cActionRecord* show : shows) {
        if (!ActionFlag(*show, ActionKind::ShowObject, "value")) continue;
        const std::string& name = show->object;
        if (!name.empty() && std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    return names;
}

std::vector<std::string> cGameController::StartedCutscenes(const cObject& root) {
    std::vector<const cActionRecord*> starts;
    CollectActionsOfKind(root, ActionKind::StartCutscene, starts);
    std::vector<std::string> sources;
    for (const cActionRecord* start : starts) {
        const std::string& fileName = ActionText(*start, ActionKind::StartCutscene, "filename");
        if (fileName.empty()) continue;
        // Completed with the folder set at the moment of the call, so root should be the location
        // whose folder that is. Comparing after completion also joins names that differ in
        // capitals alone.
        std::string source = CompleteAssetPath(fileName);
        if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(std::move(source));
    }
    return sources;
}

void cGameController::PrefetchLocationPictures(const std::string& id) {
    if (const cLocationRecord* record = FindLocation(id)) PrefetchLocationPictures(*record);
}

void cGameController::PrefetchLocationPictures(const cLocationRecord& record) {
    // Without a tree there is nothing to collect; ProcessLocationChange asks again once the target
    // is built.
    if (!record.root) return;
    std::vector<std::string> files;
    record.root->CollectPictures(files, true);
    if (!files.empty()) PG50::TTexture::Prefetch(std::move(files));
}

void cGameController::EnterRecentlyVisited(cLocationRecord& record) {
    // Removed before it is added, so a room is listed once and moves to the end when visited
    // again: A, B, C with A entered becomes B, C, A.
    std::erase(m_recentlyVisited, &record);
    m_recentlyVisited.push_back(&record);
    while (m_recentlyVisited.size() > kRecentlyVisitedMax) {
        cLocationRecord* oldest = m_recentlyVisited.front();
        // The room visited longest ago gives up its resources but keeps its tree and record.
        if (oldest->root) oldest->root->UnloadResources();
        m_recentlyVisited.erase(m_recentlyVisited.begin());
    }
}

void cGameController::StartCurrentLocation() {
    cLocationRecord* record = m_currentLocation;
    if (!record || record->started || !record->root) return;
    // Set before the event, so a handler that leads back here does not start the location twice.
    record->started = record->touched = true;
    record->root->FireEvent(EventKind::OnStart, true);
}

void cGameController::RenderShownTexts() {
    if (cObject* root = GetCurrentLocationRoot()) {
        root->RenderPendingTexts();
        // Objects of its own that its handlers show, hidden now: a click
        // showing one then renders none of its texts. Not in the main menu,
        // whose start-up is not to pay for windows the player may never open.
        const bool menu = m_currentLocation->stateType == kMainMenuState;
        for (const std::string& name : menu ? std::vector<std::string>() : ShownObjects(*root)) {
            // Names with a colon lie in other locations, and those that begin with "$" are not
            // looked up here. ShownObjects leaves out empty names, so name[0] can be read.
            if (name.find(':') != std::string::npos || name[0] == '$') continue;
            if (cObject* shown = root->FindChild(name, true); shown && !shown->IsVisible())
                shown->RenderPendingTexts(true);
        }
    }
    if (m_guiRoot) m_guiRoot->RenderPendingTexts();
    if (m_tutorialWindow) m_tutorialWindow->RenderPendingTexts();
}

// --- Drawing the transition ---

void cGameController::TakeTransitionSnapshot(cObject* root) {
    cRenderTargetPool& pool = GetRenderTargetPool();
    // An earlier snapshot goes first, or its source would keep its render target when
    // m_transitionSource is overwritten.
    ReleaseTransitionSnapshot();
    pool.AcquireNow(root);
    pool.RenderAll(root);
    // Taken after RenderAll, so the texture shows the room as it looks now.
    m_transitionTexture = pool.GetTexture(root);
    m_transitionSource = root;
}

// May be called with no snapshot held. The texture reference is dropped along with the source,
// after which DrawLocationTransition has no picture to draw.
void cGameController::ReleaseTransitionSnapshot() {
    if (m_transitionSource) GetRenderTargetPool().Release(m_transitionSource);
    m_transitionSource = nullptr;
    m_transitionTexture = PG50::TTextureRef();
}

void cGameController::DrawLocationTransition() {
    cObject* root = GetCurrentLocationRoot();
    if (root && root->GetController()) return;
    const bool pending = m_moveTarget != nullptr;
    float t = 0.0f;
    // t is how much of the new room is covered, from 0 for clear to 1 for full. It rises while a
    // move is pending and falls afterwards: 0.5 of 2 seconds of appearing gives 0.75. A time of
    // zero goes straight to the end value.
    if (pending) {
        t = m_fadeTime > 0.0f ? m_fadeElapsed / m_fadeTime : 1.0f;
    } else {
        t = m_appearTime > 0.0f ? 1.0f - m_fadeElapsed / m_appearTime : 0.0f;
    }
    t = std::clamp(t, 0.0f, 1.0f);

    const PG50::TDisplayMode* gameResolution = GetAppGameResolution();
    const PG50::TDisplayMode resolution = gameResolution ? *gameResolution : PG50::TDisplayMode{1024, 768, 32};
    const cDisplayConfig* config = GetAppDisplayConfig();
    const PG50::TDisplayMode layout = config ? config->normalMode : PG50::TDisplayMode{1024, 768, 32};
    auto drawSnapshot = [&](const PG50::TVec2& displacement, float alpha) {
        if (!m_transitionTexture) return;
        // A widescreen snapshot holds the scene in its middle: centred on
        // the scene's own layout, the scene lies where it lay on the screen.
        const PG50::TVec2 position((float(layout.width) - float(m_transitionTexture->GetWidth())) * 0.5f,
                                   (float(layout.height) - float(m_transitionTexture->GetHeight())) * 0.5f);
        stDrawParams params = MakeDrawParams(position + displacement, alpha, 1.0f);
        m_transitionTexture->Draw(params);
    };

    if (m_transitionDirection != 0 && !pending) {
        if (m_fadeElapsed < m_appearTime) {
            const PG50::TVec2 offset = GetTransitionOffset(m_transitionDirection);
            // The snapshot goes by the position the root had before this call moves it. With the
            // root at 800 and an offset of 1024 the old room lies at -224, edge to edge with the
            // new one.
            const PG50::TVec2 before = root ? root->GetPosition() : PG50::TVec2(0.0f, 0.0f);
            if (root) root->SetPosition(offset * t);
            drawSnapshot(before - offset, 1.0f);
        } else {
            // Set to exactly zero at the end, and the direction is cleared so that the next call
            // no longer takes this branch.
            if (root) root->SetPosition(PG50::TVec2(0.0f, 0.0f));
            ReleaseTransitionSnapshot();
            m_transitionDirection = 0;
        }
        return;
    }
    if (m_transitionDirection == 0 && t > 0.0f) {
        // With a snapshot the old room fades out over the new one; without one a black quad
        // darkens the scene.
        if (m_transitionTexture) {
            drawSnapshot(PG50::TVec2(0.0f, 0.0f), t);
        } else if (PG50::TRenderer::GetInstance()) {
            float left = 0.0f;
            if (const PG50::TMat4* screenMatrix = GetAppScreenMatrix()) {
                const PG50::TMat4& screen = *screenMatrix;
                // Finds the layout x that lands on the screen's left edge: with a scale of 1 and a
                // shift of 171 it is -171. A scale of zero would divide by zero, so left stays 0.
                if (screen.m[0] != 0.0f) left = -(screen.m[12] / screen.m[0]);
            }
            cQuadStrip quad;
            // Half covered gives floor(127.5), an alpha of 127.
            quad.SetColor(PG50::TColor32(0, 0, 0, uint8_t(std::floor(t * 255.0f))));
            quad.Draw(left, 0.0f, float(resolution.width), float(resolution.height));
        }
    }
    // A pending move also starts at t = 0, with a snapshot just taken for it, so the picture is
    // released only when no move is pending.
    if (t == 0.0f && !pending && m_transitionSource) ReleaseTransitionSnapshot();
}
