// cGameController: saving the game into the current profile and continuing
// it. Every record is optional on the way back: one that does not read leaves
// its owner as it is, and every missing key keeps its default.
#include <algorithm>
#include <array>

#include "core/app_services.h"
#include "core/profile_store.h"
#include "core/save_archive.h"
#include "game/cutscene_host.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "game/game_state_table.h"
#include "media/media_services.h"
#include "media/music_player.h"
#include "pg50/debug.h"
#include "pg50/prefs_db.h"
#include "scene/atlas_registry.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/action_record.h"
#include "script/event.h"

namespace {

constexpr const char* kControllerRecord = "game_controller";
constexpr const char* kMapRecord = "map_data";
constexpr const char* kMusicRecord = "music_manager";
constexpr const char* kFlagsRecord = "game_flags";
constexpr const char* kVarsRecord = "game_int_vars";
constexpr const char* kSpecialPanelsRecord = "special_ho_panel";
constexpr const char* kSaveMarker = "save";
constexpr const char* kSaveMarkerCe = "save_ce";

// The longest input lock a continued game keeps. A script's lock is a pause
// of seconds (the action's own default is 20 s); a longer one, one without a
// time or one that is no number would leave the player without input.
constexpr float kLongestSavedInputLock = 60.0f;

// The records of the three screens whose Save and Load run whatever their
// CanSave answers.
struct stScreenRecord {
    int32_t stateId;
    const char* name;
};
constexpr stScreenRecord kAwardsRecord{GAME_STATE_ACHIEVEMENTS, "game_awards"};
constexpr stScreenRecord kCollectionsRecord{GAME_STATE_COLLECTIONS, "game_collections"};
constexpr stScreenRecord kShopRecord{GAME_STATE_SHOP, "game_shop"};

cProfileStore* Store() {
    return GetAppProfileStore();
}

bool ReadRecord(const std::string& name, cSaveArchive& archive) {
    cProfileStore* store = Store();
    return store && store->ReadArchive(name, &archive);
}

bool WriteRecord(const std::string& name, cSaveArchive& archive) {
    cProfileStore* store = Store();
    return store && store->WriteArchive(name, &archive);
}

bool HasPrefix(const std::string& name, std::string_view prefix) {
    return name.compare(0, prefix.size(), prefix) == 0;
}

bool IsGameplaySettingsKey(const std::string& key) {
    const auto& switches = cCustomModeSettings::kSwitchKeys;
    const auto& times = cCustomModeSettings::kTimeKeys;
    return std::find(switches.begin(), switches.end(), key) != switches.end() ||
           std::find(times.begin(), times.end(), key) != times.end();
}

// A state id read from a save: one of the table's, or none.
bool IsSavedStateId(int32_t id) {
    return IsGameStateId(id) || id == GAME_STATE_NONE;
}

// A location a continued game may start in, judged by the screen the
// location list gives it: the menu, the credits and the galleries are none.
bool IsPlaceToContinue(const cLocationRecord* location) {
    if (!location) return false;
    switch (location->listedStateType) {
        case GAME_STATE_MAIN_MENU:
        case GAME_STATE_CREDITS:
        case GAME_STATE_MG_COLLECTOR:
        case GAME_STATE_HO_COLLECTOR:
        case GAME_STATE_SPLASH_SCREEN:
        case GAME_STATE_LOADING:
            return false;
        default:
            return true;
    }
}

void SaveScreenRecord(const stScreenRecord& screen) {
    cGameState* state = GetStateById(screen.stateId);
    if (!state) return;
    cSaveArchive archive;
    state->Save(archive);
    WriteRecord(screen.name, archive);
}

void LoadScreenRecord(const stScreenRecord& screen) {
    cGameState* state = GetStateById(screen.stateId);
    cSaveArchive archive;
    if (state && ReadRecord(screen.name, archive)) state->Load(archive);
}

void RefreshConstantsInTree(cObject* object, int depth) {
    // Object files nest far less deeply; a cycle cannot form in a tree.
    if (!object || depth > 1024) return;
    for (cGraphics* graphics : object->GetGraphics()) {
        if (graphics->ReplacesConstants()) graphics->RefreshConstants();
    }
    for (cObject* child : object->GetChildren()) RefreshConstantsInTree(child, depth + 1);
}

}  // namespace

std::string cGameController::GetRecordSuffix() const {
    return m_collectorsEdition ? "_ce" : "";
}

// --- Saving ---

void cGameController::StoreAidRecord(const std::string& recordName) {
    cSaveArchive archive;
    if (SaveAidRecord(recordName, archive)) WriteRecord(recordName, archive);
}

void cGameController::ReadAidRecord(const std::string& recordName) {
    cSaveArchive archive;
    if (ReadRecord(recordName, archive)) LoadAidRecord(recordName, archive);
}

bool cGameController::SaveGame() {
    cProfileStore* store = Store();
    if (!store) return false;
    bool written = false;
    {
        // The records are compressed beside the main thread while it makes
        // the next one; the batch stores them all before the database saves.
        cProfileStore::cBatch batch(*store);
        written = WriteSaveRecords();
    }
    store->Save();
    return written;
}

void cGameController::SaveAwards() {
    if (WriteAwardsRecord()) Store()->Save();
}

bool cGameController::WriteAwardsRecord() {
    cProfileStore* store = Store();
    const PG50::TPrefsDB* database = store ? store->GetDatabase() : nullptr;
    if (!database || database->GetCurrentUser() < 0 || m_useSecondPair) return false;
    SaveScreenRecord(kAwardsRecord);
    return true;
}

bool cGameController::WriteSaveRecords() {
    cProfileStore* store = Store();
    PG50::TPrefsDB* database = store ? store->GetDatabase() : nullptr;
    if (!database || database->GetCurrentUser() < 0) {
        PG50::pfWriteDbg("cGameController::SaveGame: there is no current profile to save into");
        return false;
    }
    // A replay from the galleries never changes the game's progress.
    if (m_useSecondPair) {
        PG50::pfWriteDbg("cGameController::SaveGame: a gallery replay is running; the game is not saved");
        return false;
    }
    m_savingOrLoading = true;
    const std::string suffix = GetRecordSuffix();

    // The screens first: what their saves settle (a pair being judged and
    // the lock it holds) is in the controller's record.
    SaveStateRecords();
    {
        cSaveArchive record;
        FillControllerRecord(record);
        WriteRecord(kControllerRecord + suffix, record);
    }
    SetCursorObject(nullptr, 0.0f, false, nullptr, true, true, nullptr);
    SaveFlags();
    StoreAidRecord("game_inventory" + suffix);
    StoreAidRecord("inventory_objects" + suffix);
    StoreAidRecord("game_goals");
    StoreAidRecord("game_goals_list");
    SaveDiaries();
    StoreAidRecord("game_video_collector");
    SaveScreenRecord(kAwardsRecord);
    SaveScreenRecord(kCollectionsRecord);
    SaveScreenRecord(kShopRecord);
    StoreAidRecord("hoplusm3");
    StoreAidRecord("game_tutorial");

    if (cObject* panels = m_specialPanels) {
        cSaveArchive record;
        panels->SaveState(record, std::string());
        record.PutBool("loaded", panels->IsLoaded());
        WriteRecord(kSpecialPanelsRecord, record);
    }

    if (m_currentLocation) SaveLocationState(*m_currentLocation);
    for (auto& entry : m_locations) {
        cLocationRecord& record = entry.second;
        if (&record == m_currentLocation || !record.changed) continue;
        SaveLocationState(record);
        record.changed = false;
    }

    {
        cSaveArchive record;
        SaveMapData(record);
        WriteRecord(kMapRecord + suffix, record);
    }
    if (cMusicPlayer* music = GetAppMusicPlayer()) {
        cSaveArchive record;
        music->Save(record);
        WriteRecord(kMusicRecord + suffix, record);
    }

    database->SetInt(m_collectorsEdition ? kSaveMarkerCe : kSaveMarker, 1);
    m_savingOrLoading = false;
    return true;
}

void cGameController::FillControllerRecord(cSaveArchive& record) {
    if (cLocationRecord* target = m_moveTarget) {
        record.PutString("current_location", target->id);
        record.PutInt("current_state", target->stateType);
        // The location is left in mid-move: it comes back unmoved.
        if (cObject* root = GetCurrentLocationRoot()) root->ResetTransform();
    } else if (m_currentLocation && m_currentLocation->root) {
        record.PutString("current_location", m_currentLocation->id);
        record.PutInt("current_state", GetCurrentStateType());
    }
    float charge = 0.0f;
    if (GetHintCharge(charge)) record.PutFloat("hint_time", charge);
    int32_t page = 0;
    if (GetGuidePage(page)) record.PutInt("guide_page", page);
    record.PutBool("gui_panel_can_hide", GetFlag("$gui_panel_can_hide"));
    // A lock held by a move or a zoom ends with them: after loading the
    // player may act.
    const cObject* root = GetCurrentLocationRoot();
    const bool zooming = root && m_autoZoom && root->GetController() == m_autoZoom;
    record.PutBool("allow_input", m_inputAllowed || m_moveTarget || zooming);
    record.PutBool("gui_visibility", m_guiRoot ? m_guiRoot->IsVisible() : true);
    record.PutBool("notify_msg_shown", m_notificationShown);
    record.PutBool("auto_resume_input", m_autoResumeInput);
    record.PutFloat("auto_unlock_full_time", m_autoUnlockTime);
    record.PutFloat("auto_unlock_current_time", m_autoUnlockElapsed);
    PutGameplaySettings(record);
    if (const cObject* notifier = FindInGui("diary_notifier")) record.PutBool("diary_notifier", notifier->IsVisible());
    std::string item, text;
    bool showName = false;
    if (GetPopupMessage(item, text, showName) && !item.empty()) {
        record.PutString("notify_msg_item", item);
        record.PutString("notify_msg_text", text);
        record.PutBool("notify_msg_show_name", showName);
    }
}

void cGameController::PutGameplaySettings(cSaveArchive& record) const {
    const cCustomModeSettings& mode = m_gameplaySettings;
    record.PutBool("custom_mode_glitters_on", mode.glittersOn);
    record.PutBool("custom_mode_skip_on", mode.skipOn);
    record.PutBool("custom_mode_hint_on", mode.hintOn);
    record.PutBool("custom_mode_map_objectives_on", mode.mapObjectivesOn);
    record.PutBool("custom_mode_plus_indicator_on", mode.plusIndicatorOn);
    record.PutBool("custom_mode_tutorial_on", mode.tutorialOn);
    record.PutBool("custom_mode_hop_penalty_on", mode.penaltyOn);
    record.PutBool("custom_mode_context_cursors_on", mode.contextCursorsOn);
    record.PutFloat("custom_mode_glitters_time", mode.glittersTime);
    record.PutFloat("custom_mode_skip_recharge_time", mode.skipRechargeTime);
    record.PutFloat("custom_mode_hint_recharge_time", mode.hintRechargeTime);
    record.PutFloat("custom_mode_hop_penalty_time", mode.penaltyTime);
}

bool cGameController::SaveGameplaySettings() {
    cProfileStore* store = Store();
    PG50::TPrefsDB* database = store ? store->GetDatabase() : nullptr;
    if (!database || database->GetCurrentUser() < 0) return false;
    const std::string name = kControllerRecord + GetRecordSuffix();
    // A record is written whole, so a saved game's is copied member by
    // member in its order, the settings put where they stood.
    cSaveArchive saved, record;
    bool settingsPut = false;
    if (ReadRecord(name, saved)) {
        for (int i = 0; i < saved.GetMemberCount(); ++i) {
            const std::string key = saved.GetStringAt(i);
            if (IsGameplaySettingsKey(key)) {
                if (!settingsPut) PutGameplaySettings(record);
                settingsPut = true;
            } else if (const rapidjson::Value* value = saved.GetValueAt(i)) {
                record.PutObject(key, *value);
            }
        }
    }
    if (!settingsPut) PutGameplaySettings(record);
    const bool written = WriteRecord(name, record);
    store->Save();
    return written;
}

bool cGameController::SaveFlags() {
    bool written = true;
    if (!m_flags.empty()) {
        cSaveArchive record;
        for (const auto& [name, value] : m_flags) {
            if (value && !HasPrefix(name, "$") && !HasPrefix(name, "inv_")) record.PutBool(name, true);
        }
        written = WriteRecord(kFlagsRecord, record) && written;
    }
    if (!m_vars.empty()) {
        cSaveArchive record;
        for (const auto& [name, value] : m_vars) {
            if (value != 0 && !HasPrefix(name, "$")) record.PutInt(name, value);
        }
        written = WriteRecord(kVarsRecord, record) && written;
    }
    return written;
}

void cGameController::SaveLocationState(cLocationRecord& record) {
    cObject* root = record.root;
    if (record.stateType == GAME_STATE_MAIN_MENU || !root || !root->IsSavingEnabled()) return;
    cSaveArchive archive;
    archive.PutBool("loaded", root->IsLoaded());
    archive.PutBool("started", record.started);
    archive.PutInt("game_state", record.stateType);
    archive.PutBool("stored", true);
    root->SaveState(archive, std::string());
    WriteRecord(root->GetName(), archive);
}

void cGameController::SaveStateRecords() {
    const std::string suffix = GetRecordSuffix();
    for (cGameState* state : g_GameStates) {
        if (!state || !state->CanSave() || !state->IsEntered()) continue;
        cSaveArchive archive;
        state->Save(archive);
        WriteRecord(state->GetName() + suffix, archive);
    }
}

// --- Loading ---

void cGameController::LoadSavedData() {
    cProfileStore* store = Store();
    const PG50::TPrefsDB* database = store ? store->GetDatabase() : nullptr;
    if (!database) return;
    const std::string suffix = GetRecordSuffix();
    if (database->GetInt(kSaveMarker, 0) == 0 && database->GetInt(kSaveMarkerCe, 0) == 0) {
        // No game saved yet, but what the menu saved with the profile: the
        // flags (the new-player dialog's, the difficulty mode), the custom
        // difficulty's settings and the awards (the menu's own is won there).
        // A game begun after a restart or a change of player has them, as one
        // begun at once does, and its first save keeps them.
        cSaveArchive record;
        if (ReadRecord(kControllerRecord + suffix, record)) ReadGameplaySettings(record);
        LoadFlags();
        LoadScreenRecord(kAwardsRecord);
        return;
    }

    {
        cSaveArchive record;
        if (ReadRecord(kControllerRecord + suffix, record)) {
            ReadGameplaySettings(record);
            bool guiVisible = true;
            record.GetBool("gui_visibility", guiVisible);
            if (m_guiRoot) m_guiRoot->SetVisible(guiVisible, 0.0f, false);
        }
    }
    {
        cSaveArchive record;
        if (ReadRecord(kMapRecord + suffix, record)) LoadMapData(record);
    }
    LoadFlags();
    if (m_specialPanels) {
        cSaveArchive record;
        if (ReadRecord(kSpecialPanelsRecord, record)) {
            // The panels' own resources follow their visibility as usual;
            // "loaded" says only what it was when saved.
            m_specialPanels->LoadState(record, std::string());
            if (cObject* panels = m_specialPanels) {
                const std::vector<cObject*> children = panels->GetChildren();
                for (cObject* child : children) child->LoadResources();
            }
        }
    }
    LoadDiaries();
    LoadScreenRecord(kAwardsRecord);
    ReadAidRecord("hoplusm3");
    LoadScreenRecord(kCollectionsRecord);
    LoadScreenRecord(kShopRecord);
    ReadAidRecord("game_goals");
    ReadAidRecord("game_goals_list");
    ReadAidRecord("game_video_collector");
}

void cGameController::ReadGameplaySettings(const cSaveArchive& record) {
    std::array<bool, cCustomModeSettings::kSwitchCount> switches = m_gameplaySettings.GetSwitches();
    std::array<float, cCustomModeSettings::kTimeCount> times = m_gameplaySettings.GetTimes();
    for (size_t i = 0; i < switches.size(); ++i) record.GetBool(cCustomModeSettings::kSwitchKeys[i], switches[i]);
    for (size_t i = 0; i < times.size(); ++i) record.GetFloat(cCustomModeSettings::kTimeKeys[i], times[i]);
    cCustomModeSettings::Set(m_gameplaySettings, switches, times);
    cCustomModeSettings::GetEditRecord() = m_gameplaySettings;
}

void cGameController::LoadFlags() {
    {
        cSaveArchive record;
        if (ReadRecord(kFlagsRecord, record)) {
            const int count = record.GetMemberCount();
            for (int i = 0; i < count; ++i) {
                const std::string name = record.GetStringAt(i);
                bool value = false;
                if (!record.GetBool(name, value)) continue;
                // Never saved: a signal kept set would answer every message,
                // an item-use flag take any item for that one.
                if (HasPrefix(name, "$") || HasPrefix(name, "inv_")) {
                    PG50::pfWriteDbg("cGameController::LoadFlags: the saved flag \"%s\" is the engine's own; not read",
                                     name.c_str());
                    continue;
                }
                SetFlag(name, value);
            }
        }
    }
    cSaveArchive record;
    if (!ReadRecord(kVarsRecord, record)) return;
    const int count = record.GetMemberCount();
    for (int i = 0; i < count; ++i) {
        const std::string name = record.GetStringAt(i);
        int32_t value = 0;
        if (!record.GetInt(name, value)) continue;
        if (HasPrefix(name, "$")) {
            PG50::pfWriteDbg("cGameController::LoadFlags: the saved variable \"%s\" is the engine's own; not read",
                             name.c_str());
            continue;
        }
        SetVar(name, value, VarOperation::Set);
    }
}

float cGameController::LoadLocationStates(bool readRecords, bool all) {
    const size_t total = m_locations.size();
    size_t position = 0;
    for (auto& entry : m_locations) {
        ++position;
        cLocationRecord& record = entry.second;
        if (!all && (record.root || record.buildFailed)) continue;
        if (!record.root && !LoadLocation(entry.first, record)) {
            // Counted as handled, so the loading screen's progress still
            // reaches its end; the game plays on without this location.
            record.buildFailed = true;
            PG50::pfWriteDbg("Location %s could not be built; its saved state stays in the profile",
                             entry.first.c_str());
        }
        if (readRecords) LoadLocationRecord(record);
        if (cAtlasRegistry* atlases = GetAtlasRegistry()) atlases->Clear();
        if (!all) return total ? std::min(1.0f, float(position) / float(total)) : 1.0f;
    }
    return 1.0f;
}

void cGameController::LoadLocationRecord(cLocationRecord& record) {
    cSaveArchive archive;
    bool stored = false;
    if (!ReadRecord(record.id, archive) || !archive.GetBool("stored", stored) || !stored) return;
    bool started = false, loaded = false;
    archive.GetBool("started", started);
    archive.GetBool("loaded", loaded);
    record.started = started;
    int32_t stateType = record.stateType;
    if (archive.GetInt("game_state", stateType)) {
        if (IsSavedStateId(stateType)) {
            record.stateType = stateType;
        } else {
            PG50::pfWriteDbg("Location %s: the saved game state %d is no state; %d is kept", record.id.c_str(),
                             stateType, record.stateType);
        }
    }
    if (record.root && record.root->IsSavingEnabled()) {
        record.root->LoadState(archive, std::string());
        record.touched = true;
    }
    if (loaded && started) SetLocationLocked(record.id, true);
}

bool cGameController::LoadStateRecords() {
    m_savingOrLoading = true;
    const std::string suffix = GetRecordSuffix();
    for (int32_t id = 0; id < kGameStateCount; ++id) {
        if (id == GAME_STATE_MAIN_MENU) continue;
        // A cutscene resumes only when the game was saved inside it.
        if (id == GAME_STATE_CUTSCENE && m_savedCurrentState != GAME_STATE_CUTSCENE) continue;
        cGameState* state = GetStateById(id);
        cSaveArchive archive;
        if (state && ReadRecord(state->GetName() + suffix, archive)) state->Load(archive);
    }
    m_savingOrLoading = false;
    return true;
}

void cGameController::ContinueGame(bool collectorsEdition) {
    ResumeGame(collectorsEdition, std::string(), 0.3f);
}

void cGameController::ContinueGameIn(const std::string& location) {
    ResumeGame(false, location, 0.0f);
}

void cGameController::ResumeGame(bool collectorsEdition, const std::string& startIn, float fade) {
    if (collectorsEdition && !m_collectorsEditionLocationList.empty()) {
        LoadLocationList(m_collectorsEditionLocationList, true);
        LoadLocationStates(true, true);
    }
    LoadGameplaySettings();
    m_collectorsEdition = collectorsEdition;
    std::string location = !startIn.empty() ? startIn : collectorsEdition ? m_startLocationCe : m_startLocation;
    m_savedCurrentState = GAME_STATE_NONE;
    m_allowInputAfterMove = true;
    m_unlockTimeAfterMove = m_unlockElapsedAfterMove = 0.0f;
    m_notificationShown = false;
    ResetInventory();
    RefillHint();
    cProfileStore* store = Store();
    const PG50::TPrefsDB* database = store ? store->GetDatabase() : nullptr;
    const bool saved = database && database->GetInt(collectorsEdition ? kSaveMarkerCe : kSaveMarker, 0) != 0;
    RefreshTextConstants();
    const std::string suffix = GetRecordSuffix();

    bool guiVisible = true;
    if (saved) {
        ReadAidRecord("game_inventory" + suffix);
        ReadAidRecord("inventory_objects" + suffix);
        RefreshModifyMarks();
        cSaveArchive record;
        if (ReadRecord(kControllerRecord + suffix, record)) {
            // A test start goes elsewhere: where the game was saved, and that
            // moment's input lock and hidden GUI (a cutscene's), stay behind.
            if (startIn.empty()) {
                // A saved location the game does not list would leave Play
                // doing nothing, and the menu's, the credits' or a gallery's
                // would lead only back to the menu: the game goes on from the
                // start location instead.
                std::string saved;
                if (record.GetString("current_location", saved)) {
                    if (IsPlaceToContinue(FindLocation(saved))) {
                        location = saved;
                    } else {
                        PG50::pfWriteDbg("cGameController::ContinueGame: the saved location \"%s\" is no location "
                                         "to play in; the game goes on from \"%s\"",
                                         saved.c_str(), location.c_str());
                    }
                }
                int32_t state = GAME_STATE_NONE;
                if (record.GetInt("current_state", state)) {
                    if (IsSavedStateId(state)) {
                        m_savedCurrentState = state;
                    } else {
                        PG50::pfWriteDbg("cGameController::ContinueGame: the saved state %d is no state", state);
                    }
                }
                record.GetBool("allow_input", m_allowInputAfterMove);
                record.GetBool("auto_resume_input", m_autoResumeInput);
                // The move into the game locks the input and clears these:
                // its end puts them back.
                record.GetFloat("auto_unlock_full_time", m_unlockTimeAfterMove);
                record.GetFloat("auto_unlock_current_time", m_unlockElapsedAfterMove);
                record.GetBool("gui_visibility", guiVisible);
            }
            bool notifier = false, canHide = true, showName = false;
            int32_t page = 0;
            record.GetBool("diary_notifier", notifier);
            record.GetInt("guide_page", page);
            record.GetBool("gui_panel_can_hide", canHide);
            record.GetBool("notify_msg_shown", m_notificationShown);
            if (!IsExpertMode() || (IsCustomMode() && m_gameplaySettings.hintOn)) {
                float charge = 0.0f;
                bool known = GetHintRechargeTime(charge);
                known = record.GetFloat("hint_time", charge) || known;
                if (known) SetHintCharge(charge);
            }
            ShowGuidePage(page);
            if (cObject* object = FindInGui("diary_notifier")) object->SetVisible(notifier, 0.0f, false);
            std::string item, text;
            record.GetString("notify_msg_item", item);
            record.GetString("notify_msg_text", text);
            record.GetBool("notify_msg_show_name", showName);
            if (!item.empty() && !text.empty() && ShowPopupMessageAgain(item, text, showName)) {
                m_notificationShown = true;
            }
            SetFlag("$gui_panel_can_hide", canHide);
            SendMessageWithFlag(m_panel, "$check_state", false);
        }
        LoadStateRecords();
        // Saved inside a cutscene: the move goes on into it, and it plays on
        // from where it was.
        const cCutsceneHost* cutscene = GetCutsceneHost();
        const bool intoCutscene = m_savedCurrentState == GAME_STATE_CUTSCENE && cutscene && cutscene->GetCutscene();
        if (intoCutscene) {
            m_stateAfterMove = GAME_STATE_CUTSCENE;
        } else if (m_savedCurrentState == GAME_STATE_CUTSCENE && !m_allowInputAfterMove) {
            // The cutscene held the input and would have given it back at its
            // end; with none to play on, nothing else would.
            PG50::pfWriteDbg("cGameController::ContinueGame: the saved cutscene cannot be resumed; the input is "
                             "given back");
            m_allowInputAfterMove = true;
            m_unlockTimeAfterMove = m_unlockElapsedAfterMove = 0.0f;
        } else if (!m_allowInputAfterMove) {
            const float time = m_unlockTimeAfterMove;
            if (!(time > 0.0f && time <= kLongestSavedInputLock)) {
                // Only its own clock could end the lock now: whatever was
                // to end it otherwise stayed behind in the saved moment.
                PG50::pfWriteDbg("cGameController::ContinueGame: the input was saved locked with no time that ends "
                                 "it (%g s); the input is given back",
                                 double(time));
                m_allowInputAfterMove = true;
                m_unlockTimeAfterMove = m_unlockElapsedAfterMove = 0.0f;
            }
        }
        // A hidden interface belongs to a cutscene's moment: outside one it
        // would leave the player without the menu for good.
        if (!guiVisible && !intoCutscene) {
            PG50::pfWriteDbg("cGameController::ContinueGame: the interface was saved hidden outside a cutscene; it "
                             "is shown");
            guiVisible = true;
        }
    }
    if (m_guiRoot) m_guiRoot->SetVisible(guiVisible, 0.0f, false);
    GoToLocation(location, fade, fade, 0);
    if (!saved) return;
    ReadAidRecord("game_tutorial");
    cSaveArchive music;
    cMusicPlayer* player = GetAppMusicPlayer();
    if (player && ReadRecord(kMusicRecord + suffix, music)) player->Load(music);
}

void cGameController::RefreshTextConstants() {
    for (auto& entry : m_locations) RefreshConstantsInTree(entry.second.root, 0);
    RefreshConstantsInTree(m_guiRoot, 0);
}
