// cGameController: the game in progress. One instance exists while the game
// runs; the application owns it and every subsystem reaches it through
// GetGameController(). It is also the narrow interface (cScriptHost) through
// which scripts, scene objects and graphics reach the game: a new controller
// installs itself as the script host, and its destruction uninstalls it.
//
// The class is defined by concern across several source files:
//   game_controller.cpp            construction, the game file, destruction
//   game_controller_flags.cpp      flags, integer variables, signal flags
//   game_controller_modes.cpp      difficulty modes and gameplay settings
//   game_controller_locations.cpp  the location list, location trees, moves
//   game_controller_map.cpp        the map's markers
//   game_controller_reset.cpp      game reset and location reload
//   game_controller_host.cpp       the script host: modal stack, pointer,
//                                  lookups, and the forgetting of objects
//   game_controller_actions.cpp    the action executor: the run loop, the
//                                  deferred queue, named callbacks, and the
//                                  kinds that steer the game as a whole
//   game_controller_actions_objects.cpp   actions on objects, graphics and
//                                  transforms
//   game_controller_actions_services.cpp  actions on sound, music, locations,
//                                  the pointer, player aids and extras
//   game_controller_tooltips.cpp   object and location tooltips, modal order
//   game_controller_diaries.cpp    diary actions and flights into the diary
//   game_controller_save.cpp       saving and continuing the game
//   game_controller_aids.cpp       the calls into the player aids, widgets
//                                  and services the actions reach
//   game_controller_frame.cpp      the per-frame update, input lock and idle
//   game_controller_modal.cpp      the modal stack's removal, the object on
//                                  the pointer, GUI messages
//   game_controller_clicks.cpp     the pointed object, clicks and item use
//   game_controller_overlays.cpp   the scene update and overlays of the play
//                                  screens, item flights
//   game_controller_frame_aids.cpp what the frame calls of the aids and the
//                                  executor
//   game_controller_hint.cpp       the hint: what the controller and the
//                                  frame ask of it
//   game_controller_hint_search.cpp  what the hint points at in a location
//                                  screen, and the teleport window
//   game_controller_items.cpp      the inventory bar's item on the pointer,
//                                  its flights, the item actions, the item
//                                  tooltip and the item-group marks
//   game_controller_tutorial.cpp   the tutorial and the message popups: their
//                                  actions, frame and records
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "aids/ability_list.h"
#include "aids/aid_host.h"
#include "game/custom_mode_settings.h"
#include "game/location_record.h"
#include "pg50/math.h"
#include "pg50/texture.h"
#include "pg50/xml.h"
#include "scene/object_factory.h"
#include "script/controller_services.h"
#include "script/script_host.h"

class cObject;
class cAnimator;
class cHint;
class cMultiClick;
class cInventory;
class cMessagePopups;
namespace GUI {
class cMessage;
}
class cGraphics;
class cGameState;
class cSaveArchive;
class cTransformController;
class cXmlDocument;
class cAnimator;

class cGameController : public cScriptHost, public cControllerServices, public cAidHost {
public:
    // Flag and variable maps: ordered by name, plain byte comparison.
    using FlagMap = std::map<std::string, bool, std::less<>>;
    using VarMap = std::map<std::string, int32_t, std::less<>>;
    // Location records by id, in id order; records never move.
    using LocationMap = std::map<std::string, cLocationRecord, std::less<>>;

    // An action waiting for the next update: the record, the target it runs
    // for (its sender at the replay), the event, and the object whose handler
    // holds the record (null when unknown). The entry goes when either object
    // is destroyed.
    struct stQueuedAction {
        cActionRecord* action = nullptr;
        cObject* sender = nullptr;
        int32_t event = 0;
        cObject* owner = nullptr;
    };

    // Initial values of the configuration members the action parser reads;
    // also its defaults while no controller exists.
    static constexpr float kInitialDefaultFadeTime = cControllerServices::kInitialDefaultFadeTime;
    static constexpr float kInitialLocationFadeTime = cControllerServices::kInitialLocationFadeTime;
    static constexpr float kInitialLocationAppearTime = cControllerServices::kInitialLocationAppearTime;
    // Seconds without input before "$player_is_idle": never, in practice.
    static constexpr float kInitialPlayerIdleTime = 2147483648.0f;
    // The most loaded ordinary locations kept with their resources.
    static constexpr size_t kRecentlyVisitedMax = 4;
    // A move without a fade still takes this long, so it completes in a
    // later frame.
    static constexpr float kShortestFade = 0.001f;

    // Opens the game file and the advanced-mode file when their names are
    // not empty (a file that cannot be read stays open, not loaded), sets the
    // edition flags, and installs the controller as the script host.
    explicit cGameController(const std::string& gameFile = std::string(),
                             const std::string& advancedFile = std::string());
    // Deletes every location tree and the shared GUI objects, and uninstalls
    // the controller wherever it is installed.
    ~cGameController() override;
    cGameController(const cGameController&) = delete;
    cGameController& operator=(const cGameController&) = delete;

    // --- The game file (game_controller.cpp) ---

    // Reads "root/game_controller" of the game file: the settings, the shared
    // GUI objects, the location list; then every state's settings and the
    // ambient set of every location. False (nothing done) when the game file
    // did not load.
    bool LoadConfiguration();

    float GetDefaultFadeTime() const final { return m_defaultFadeTime; }
    void SetDefaultFadeTime(float seconds) { m_defaultFadeTime = seconds; }
    float GetDefaultLocationFadeTime() const final { return m_locationFadeTime; }
    void SetDefaultLocationFadeTime(float seconds) { m_locationFadeTime = seconds; }
    float GetDefaultLocationAppearTime() const final { return m_locationAppearTime; }
    void SetDefaultLocationAppearTime(float seconds) { m_locationAppearTime = seconds; }
    float GetTutorialHighlightOpacity() const { return m_tutorialHighlightOpacity; }
    float GetDropObjectTime() const { return m_dropObjectTime; }
    float GetPlayerIdleTime() const { return m_playerIdleTime; }
    const std::string& GetToolCursor() const { return m_toolCursor; }
    const std::string& GetHandCursor() const { return m_handCursor; }
    const std::string& GetDropEffectFile() const override { return m_dropEffectFile; }
    const std::string& GetDiaryPickFile() const { return m_diaryPickFile; }
    const std::string& GetDiaryDropObject() const { return m_diaryDropObject; }
    const std::string& GetCollectorsEditionLocationList() const { return m_collectorsEditionLocationList; }
    bool IsCollectorsEdition() const { return m_collectorsEdition; }
    void SetCollectorsEdition(bool on) { m_collectorsEdition = on; }
    bool IsSavingOrLoading() const { return m_savingOrLoading; }
    void SetSavingOrLoading(bool on) { m_savingOrLoading = on; }
    bool IsNotificationShown() const { return m_notificationShown; }
    void SetNotificationShown(bool shown) override { m_notificationShown = shown; }

    // The shared GUI objects bound by LoadConfiguration; null when absent.
    cObject* GetInGameMenu() const { return m_inGameMenu; }
    cObject* GetAbilitiesPanel() const { return m_abilitiesPanel; }
    cObject* GetSpecialPanels() const { return m_specialPanels; }
    cObject* GetTooltip() const { return m_tooltip; }
    cObject* GetLocationTooltip() const { return m_locationTooltip; }
    cObject* GetCutsceneObject() const { return m_cutsceneObject; }
    cObject* GetInventoryObjects() const { return m_inventoryObjects; }
    // The window the tutorial manager shows its messages in (taken out of
    // the GUI tree; the controller deletes it).
    cObject* GetTutorialWindow() const { return m_tutorialWindow; }
    cTransformController* GetAutoZoomController() const { return m_autoZoom; }

    // --- Game files ---

    // Never null after construction with a name; check IsLoaded.
    const cXmlDocument* GetGameFile() const final { return m_gameFile.get(); }
    cXmlDocument* GetGameDocument() override { return m_gameFile.get(); }
    const cXmlDocument* GetAdvancedFile() const { return m_advancedFile.get(); }

    // --- Flags and integer variables (game_controller_flags.cpp) ---
    // All of them act on the active pair: the second pair while the switch
    // is on, else the main pair.

    // "$widescreen" and "$fullscreen" (exact names) are answered by the
    // engine; any other name reads the active map; missing is false.
    bool GetFlag(std::string_view name) const final;
    // Sets or creates the flag; an empty name does nothing.
    void SetFlag(std::string_view name, bool value) override;
    // 0 when missing.
    int32_t GetVar(std::string_view name) const final;
    bool FindVar(std::string_view name, int32_t& value) const final;
    // Applies an operation (VarOperation) with the value; an empty name does
    // nothing. Arithmetic wraps at 32 bits; division, remainder and random by
    // a value of 0 or less change nothing and create nothing.
    void SetVar(std::string_view name, int32_t value, int32_t operation);
    // Every entry of the MAIN map whose name does not begin with "$" becomes
    // false (or 0); the entries stay; the second pair is untouched.
    void ResetGameFlags();
    void ResetGameVars();
    // Raises the flag, fires "OnMessage" on the object (its subtree when
    // recursive) and lowers the flag; nothing for no object.
    void SendMessageWithFlag(cObject* object, std::string_view flag, bool recursive) final;
    // Exactly one of "$random_flag_00" to "$random_flag_03" becomes true.
    void UpdateRandomFlags();

    void SetUseSecondPair(bool on) { m_useSecondPair = on; }
    // Empties the replay pair (a gallery's replay starts from nothing).
    void ClearSecondPair() {
        m_secondFlags.clear();
        m_secondVars.clear();
    }
    bool IsUsingSecondPair() const { return m_useSecondPair; }
    // The main pair, whatever the switch says (the save reads these).
    const FlagMap& GetMainFlags() const { return m_flags; }
    const VarMap& GetMainVars() const { return m_vars; }

    // --- Difficulty modes (game_controller_modes.cpp) ---

    bool IsAdvancedMode() const;
    bool IsExpertMode() const;
    bool IsCustomMode() const override;
    // Item-group marks show: not in the custom mode with its plus indicator
    // off.
    bool IsPlusIndicatorShown() const override;
    bool IsCustomHintOn() const override { return m_gameplaySettings.hintOn; }
    // Objects show their own cursors: not in the custom mode with its context
    // cursors off.
    bool AreContextCursorsOn() const final;
    bool IsTutorialEnabled() const;
    // Applies the current mode's gameplay settings to the hint, the click
    // penalty, glints, the tutorial flags and the inventory.
    void LoadGameplaySettings();
    // The glints switch of the current mode: on in the normal mode, off in
    // advanced and expert mode, the record's switch in custom mode.
    bool GetModeGlintsSwitch() const;
    // The skip time of a minigame whose settings element is at the path.
    float GetMinigameSkipTime(const std::string& settingsPath) const;
    cCustomModeSettings& GetGameplaySettings() { return m_gameplaySettings; }
    const cCustomModeSettings& GetGameplaySettings() const { return m_gameplaySettings; }

    // --- Locations and moves (game_controller_locations.cpp) ---

    // Reads a location list: the start locations and every usable "location"
    // entry (the first of equal ids wins), marked with the collector's-edition
    // flag given; then the cheat hotkeys.
    void LoadLocationList(const std::string& fileName, bool collectorsEdition);
    // Adds the first entry of "locations.xml" whose game_state is the name and
    // whose id is not empty.
    void LoadLocationFromList(const std::string& stateName);
    // Builds the record's tree from its scene file, hidden; true when the
    // record has a tree afterwards (one it already had is kept).
    bool LoadLocation(const std::string& id, cLocationRecord& record);
    // The same for the record of that id; nothing for an unknown id.
    void LoadLocationById(const std::string& id);
    // Starts decoding the pictures a location's tree will load when entered
    // (see the move below); nothing for an unknown id or a tree not built.
    void PrefetchLocationPictures(const std::string& id);
    // Requests a move ("$prev_location" names the location left last). An
    // unknown id or the current location cancels any pending move instead.
    // A direction (1 to 4) slides instead of fading.
    void GoToLocation(const std::string& id, float fadeTime, float appearTime, int32_t direction);
    // Advances the running location fade by dt. With dt 0: whether a move is
    // pending; otherwise whether the pending move is due now. Nothing moves
    // while the current root runs a keyframe controller.
    virtual bool AdvanceLocationFade(float dt);
    // Completes a due move (and, without one, records the current state and
    // saves); the application applies the pending state right after.
    virtual void ProcessLocationChange();
    // Sends "OnStart" (recursively) to the current location's root the first
    // time it is entered, marking it started and touched.
    void StartCurrentLocation();
    // Renders the texts that the current location, the interface and the
    // tutorial's window show and that wait for a render, and those of the
    // location's hidden objects that its handlers show: the frame that swaps
    // the locations does it behind the full fade, so that neither the first
    // frame of the fade-in nor a click does.
    void RenderShownTexts();
    // The darkening of a fade, or the slide; every play-like screen draws it.
    void DrawLocationTransition();
    // The zoom of an exit: the auto-zoom controller on the current root,
    // centred on the object; input stays locked until the move completes.
    // Nothing unless a move is pending.
    void StartAutoZoom(cObject* object);
    // The state switch: records a puzzle on the history's top as the current
    // location's state type when the state being left cannot be one.
    virtual void UpdateCurrentLocationStateType();

    // 24 when the id is no location.
    int32_t GetLocationStateType(std::string_view id) const override;
    // -1 when the id is not listed.
    int32_t GetLocationListedStateType(std::string_view id) const;
    cLocationRecord* FindLocation(std::string_view id);
    const cLocationRecord* FindLocation(std::string_view id) const;
    const LocationMap& GetLocations() const { return m_locations; }
    cLocationRecord* GetCurrentLocation() const { return m_currentLocation; }
    // The location a pending move goes to; null when no move is pending.
    cLocationRecord* GetMoveTarget() const { return m_moveTarget; }
    const std::vector<cLocationRecord*>& GetRecentlyVisited() const { return m_recentlyVisited; }
    const std::string& GetPreviousLocation() const { return m_previousLocation; }
    const std::string& GetLastLocation() const { return m_lastLocation; }
    void SetLastLocation(const std::string& id) { m_lastLocation = id; }
    const std::string& GetStartLocation() const { return m_startLocation; }
    const std::string& GetCollectorsEditionStartLocation() const { return m_startLocationCe; }
    int32_t GetStateAfterMove() const { return m_stateAfterMove; }
    void SetStateAfterMove(int32_t stateId) { m_stateAfterMove = stateId; }
    void SetAllowInputAfterMove(bool allow) { m_allowInputAfterMove = allow; }
    bool IsUnloadOnLeave() const { return m_unloadOnLeave; }
    void SetUnloadOnLeave(bool on) { m_unloadOnLeave = on; }
    float GetFadeTime() const { return m_fadeTime; }
    float GetAppearTime() const { return m_appearTime; }
    float GetFadeElapsed() const { return m_fadeElapsed; }
    int32_t GetTransitionDirection() const { return m_transitionDirection; }
    cObject* GetTransitionSource() const { return m_transitionSource; }
    const std::string& GetLoadingFolder() const { return m_loadingFolder; }

    // --- The map (game_controller_map.cpp) ---

    // With the map and the location's marker: the record's locked flag is
    // set, and "$unlock_location" or "$lock_location" pulses on the marker's
    // subtree. Nothing without the map or the marker.
    void SetLocationLocked(const std::string& id, bool unlocked);
    void LockLocationOnMap(const std::string& id, bool lock) { SetLocationLocked(id, !lock); }
    // "$reset_map" on the map's and then the map button's subtree.
    void ResetMap();
    // Decides the objective marks and the "here" marker as the map opens.
    void ShowMap();
    // The locked flag of every location, by id.
    void SaveMapData(cSaveArchive& record) const;
    void LoadMapData(const cSaveArchive& record);

    // --- Game reset and location reload (game_controller_reset.cpp) ---

    // Back to a fresh game (keep: the profile's saved locations are restored
    // afterwards), only from the main menu or with no screen current.
    void ResetGame(bool keepSavedLocations);
    // Re-creates the special panels object from the GUI file, in its place.
    void ReloadSpecialPanels();
    // Rebuilds a location on its next entry (and its special panel); a name no
    // loaded location has adds a location of that game state instead.
    void ReloadLocation(const std::string& name);

    // --- Saving and continuing the game (game_controller_save.cpp) ---
    // Records live in the current profile; those of the collector's-edition
    // part carry GetRecordSuffix() ("_ce") where the main game's differ.

    // Writes every record and the "save" (or "save_ce") marker, then the
    // database file. False without a current profile.
    virtual bool SaveGame();
    // SaveGame without the file write.
    bool WriteSaveRecords();
    // The location's record: nothing for the main menu, a location without a
    // tree or one whose root does not save.
    void SaveLocationState(cLocationRecord& record);
    // The record of every entered state that can save.
    void SaveStateRecords();
    // The records of states 0..23 but the main menu; the cutscene's only when
    // the game was saved in it. True.
    bool LoadStateRecords();
    // The flags and variables, set without clearing anything first.
    virtual void LoadFlags();
    // What the menus need as soon as a profile is chosen: gameplay settings,
    // GUI visibility, map, flags, special panels and the extras. A profile
    // without a saved game gives what the menu kept in it: the flags, the
    // custom difficulty's settings and the awards.
    virtual void LoadSavedData();
    // Builds missing location trees and (readRecords) restores their saved
    // states; without all, one location per call. The fraction of locations
    // done; 1 when none is left. A location that cannot be built counts as
    // done.
    virtual float LoadLocationStates(bool readRecords, bool all);
    // The rest of the saved game, then the move to the saved location (the
    // start location without a save).
    virtual void ContinueGame(bool collectorsEdition);
    // A test start: the saved game read as ContinueGame reads it, then at
    // once into the given location in place of the saved one (no saved
    // state resumes). Reading it first keeps the run's saves from writing
    // an empty bar, tutorial or state over what the profile holds.
    void ContinueGameIn(const std::string& location);
    // Every text graphic that holds constants, in every location tree and
    // the GUI, takes them anew.
    void RefreshTextConstants();
    // "game_flags" and "game_int_vars" from the main maps: flags that are
    // set and variables that are not 0; "$" names and "inv_" flags never.
    virtual bool SaveFlags();
    // The gameplay settings (the custom difficulty) into the controller's
    // record at once, every other member of a saved record kept, then the
    // database file: settings the player saves in the menu are the
    // profile's even when no game is saved after them. False without a
    // current profile.
    bool SaveGameplaySettings();
    std::string GetRecordSuffix() const;
    // The state the continued game was saved in; 24 when none.
    int32_t GetSavedCurrentState() const { return m_savedCurrentState; }

    // --- Input ---

    // Input allowed or locked; a lock with a time above 0 lifts itself after
    // that many seconds.
    void AllowInput(bool allowed, bool autoResume, float time);
    bool IsAutoResumeInput() const { return m_autoResumeInput; }
    float GetAutoUnlockTime() const { return m_autoUnlockTime; }
    float GetAutoUnlockElapsed() const { return m_autoUnlockElapsed; }
    void SetUnlockOnModalClose(bool on) { m_unlockOnModalClose = on; }

    // --- Action executor (game_controller_actions*.cpp) ---

    // Runs the records in order for the sender (may be null) and the event
    // number; true when the caller may go on, false when a "Break", a record
    // without kind or a failed "CallFunction" ended the list.
    bool ExecuteActions(const std::vector<cActionRecord*>& actions, cObject* sender, int32_t event) override;
    // Appends an entry to the deferred queue; the record is held by the
    // handler of owner (the object the list ran for), when known.
    void QueueAction(cObject* target, int32_t event, cActionRecord* action, cObject* owner = nullptr);
    // Replays the entries queued before the call, each for its queued target
    // and event; entries queued meanwhile wait for the next replay.
    void RunQueuedActions();
    const std::vector<stQueuedAction>& GetQueuedActions() const { return m_queuedActions; }
    std::vector<stQueuedAction>& GetQueuedActions() { return m_queuedActions; }

    // The pointer's item: "KeepItemOnCursor" (the click keeps what is on the
    // pointer once) and "ShowItemOnCursor" (on at start).
    bool IsKeepItemOnCursor() const { return m_keepItemOnCursor; }
    // A screen uses up the pointer's item: one unit off the inventory, as the
    // "RemoveFromInventory" action with keep_instance does.
    void UseUpInventoryItem(const std::string& item) { RemoveFromInventory(item, true); }
    void SetKeepItemOnCursor(bool keep) { m_keepItemOnCursor = keep; }
    bool IsShowItemOnCursor() const { return m_showItemOnCursor; }
    void SetShowItemOnCursor(bool show) { m_showItemOnCursor = show; }

    // --- Tooltips and modal order (game_controller_tooltips.cpp) ---

    // The interface object of that name (else the object the name resolves
    // to from the current location's root) becomes the current object
    // tooltip, shown with the default fade time; an empty name does nothing.
    void SetObjectTooltip(const std::string& name);
    // Hides the current object tooltip when visible and forgets it.
    void ResetObjectTooltip();
    cObject* GetCurrentObjectTooltip() const { return m_currentObjectTooltip; }
    void SetCurrentObjectTooltip(cObject* object) { m_currentObjectTooltip = object; }
    // Per frame: the visible object tooltip stands centred above the pointer,
    // kept inside the game's width.
    void PositionTooltip();
    // Per frame: the location tooltip names the location behind the hovered
    // exit, stretched over the exit and placed by its cursor's direction.
    void UpdateLocationTooltip();
    // Takes the first modal stack entry of that name to the top or the bottom.
    void MoveModal(const std::string& name, bool toTop);

    // --- Diaries (game_controller_diaries.cpp) ---

    // Unlock a page or a narrative, show the diary's notifier, and queue the
    // sender (when given and a diary pick file is set) to fly into the book.
    void UnlockDiaryPage(const std::string& diary, const std::string& page, cObject* sender);
    void UnlockDiaryNarrative(const std::string& diary, const std::string& narrative, cObject* sender);
    // An empty diary name means the video collector.
    void NextDiaryPage(const std::string& diary);
    void PrevDiaryPage(const std::string& diary);
    void TurnDiaryPage(const std::string& diary, int32_t page);
    void ClearDiary();
    // Starts the flight of the object into the diary book (its first graphic
    // alone when keepGraphics and it has graphics).
    void FlyObjectToDiary(cObject* object, bool keepGraphics);
    std::vector<cObject*>& GetPendingDiaryPicks() { return m_pendingDiaryPicks; }
    // The running flights, owned; the scene update advances them and deletes
    // the finished ones.
    std::vector<cAnimator*>& GetDiaryFlights() { return m_diaryFlights; }

    // --- The video collector, built elsewhere ---

    // The object that shows the running video's subtitles; a cutscene
    // writes each subtitle into its graphic "text": the video collector's
    // "subtitles_diary", none without one.
    virtual cObject* GetVideoSubtitlesObject();

    // --- Awards ---

    // The award's count grows by one up to its target, with its message when
    // it reaches it (the achievements screen's IncAwardValue).
    virtual void RaiseAward(const std::string& award);
    // Stores the awards into the current profile at once, for an award won
    // where no save follows (the main menu: quit from there, or a switch to
    // another player, saves no game).
    virtual void SaveAwards();
    // The awards' record alone, written with the database's next save. False
    // without a current profile, and while a gallery replay runs.
    bool WriteAwardsRecord();

    // One unit (or all) of the item leaves the inventory; when it was the
    // item on the pointer, the pointer lets go of it and, with keepInstance,
    // it stays the held ability while units remain ("RemoveFromInventory").
    virtual void RemoveFromInventory(const std::string& item, bool keepInstance);

    // --- The misclick penalty, as the hidden-object scenes switch it ---

    // Whether clicking around may start the penalty; a scene turns it off
    // while it is complete. StopClickPenalty ends a running penalty at once.
    virtual bool IsClickPenaltyEnabled();
    virtual void SetClickPenaltyEnabled(bool enabled);
    virtual void StopClickPenalty();
    // The names of the location roots in which the penalty has started; the
    // penalty appends while a hidden-object scene is current, the scenes'
    // resets empty it.
    std::vector<std::string>& GetMisclickList() { return m_misclickList; }
    cMultiClick& GetClickPenalty() { return *m_multiClick; }

    // --- The frame of the play screens (game_controller_frame.cpp) ---
    // A play-like screen calls, every frame: UpdateScene, UpdateLocation,
    // Update; and in its draw, after the location: DrawLocationTransition,
    // then Draw. Virtual so the screens' tests can watch the order.

    // Queued actions, the input lock and its automatic release, the click
    // outside a modal window, Enter on "ok_btn", tooltips, the tutorial,
    // the scene's clicks, glints and the random flags.
    virtual void Update(float dt);
    // The cover state, autoplay, idle signals, the object on the pointer and
    // the current location's tree (or the top modal over it).
    virtual void UpdateLocation(float dt);
    // Raised by the play-like screens around UpdateLocation.
    bool IsInLocationUpdate() const { return m_inLocationUpdate; }
    void SetInLocationUpdate(bool on) { m_inLocationUpdate = on; }
    // Raised by the minigame screens around UpdateLocation while their level
    // asks for picking by bounding box or the puzzle is not started. Nothing
    // reads it: picking is always by the objects' own shapes.
    bool IsPickByBoundingBox() const { return m_pickByBoundingBox; }
    void SetPickByBoundingBox(bool on) { m_pickByBoundingBox = on; }
    // The cursor's opacity: 1.0 while input is allowed (or while a cutscene
    // shows a skip button), else 0.5.
    virtual float GetCursorAlpha() const;
    float GetIdleTimer() const { return m_idleTimer; }
    bool IsPlayerIdle() const { return m_idle; }
    // Set when the click-outside rule put the hand cursor up.
    bool IsHandCursorShown() const { return m_handCursorShown; }

    // --- The modal stack's neighbours, the object on the pointer, GUI
    // messages (game_controller_modal.cpp) ---

    // Puts the object on the pointer (none empties it, the object carried
    // before returning home); nothing when it is carried already. A snap
    // time of 0 sticks to the pointer at once; the bounds object's rectangle
    // holds the pointer; the anchor is where a dropped object returns to.
    // An emptied pointer keeps none of these: its drop settings are the
    // defaults.
    void SetCursorObject(cObject* object, float snapTime, bool dropOnClick, cObject* bounds, bool fireDrop,
                         bool dropOnSecondaryClick, cObject* anchor) override;
    // The carried object follows the pointer; dropped when it or an
    // ancestor is hidden.
    void UpdateCursorObject(float dt);
    // While an object is carried: a companion that follows at the carried
    // object's position times the scale.
    virtual void SyncCursorObjectWithTarget(cObject* object, float scale);
    cObject* GetSecondCursorObject() const { return m_secondCursorObject; }
    float GetSecondCursorScale() const { return m_secondObjectScale; }
    cObject* GetAnchorObject() const { return m_anchorObject; }
    cObject* GetBoundsObject() const { return m_boundsObject; }
    const PG50::TVec2& GetHomePosition() const { return m_homePosition; }
    float GetSnapTime() const { return m_snapTime; }
    bool IsDropOnClick() const { return m_dropOnClick; }
    bool IsDropOnSecondaryClick() const { return m_dropOnSecondaryClick; }
    // Where the selected item is drawn: the pointer less the item's hot
    // offset (half its shown size unless the inventory gives one).
    PG50::TVec2 GetSelectedItemDrawPosition();
    // Shows the text of the id for the duration in the GUI message of that
    // name (and, when asked, in the current location's one), raised on top
    // of the GUI root's children. Objects that are no message widgets are
    // left alone.
    void ShowMessage(const std::string& textId, float duration, const std::string& messageName,
                     bool alsoInLocation) override;
    // The message is still appearing; false when there is no such message.
    bool IsMessageAppearing(const std::string& messageName, bool alsoInLocation);
    // Ends the display of every GUI message directly under the GUI root.
    void FinishMessages();
    // The video collector unlocks the video (a new one raises its award),
    // then "diary_notifier" shows.
    virtual void UnlockVideo(const std::string& videoName);

    // --- Pointer, clicks and item use (game_controller_clicks.cpp) ---

    // Dispatches the frame's pointer events: down, click or item use, up,
    // enter and leave, the screen's click hook; the pointed object is
    // forgotten afterwards.
    void HandleSceneClick();
    // Uses the carried item or object on the target ("OnUseItem"), with the
    // right- or wrong-item signal to the GUI.
    void UseItemOnObject(cObject* target);
    cGraphics* GetSelectedItem() const override { return m_selectedItem; }
    // An item selected at the end of the next dispatch.
    void SetItemToSelect(cGraphics* item) { m_itemToSelect = item; }
    cGraphics* GetItemToSelect() const { return m_itemToSelect; }

    // --- Scene update and overlays of the play screens
    // (game_controller_overlays.cpp) ---

    // The in-game menu, the GUI tree (or its top modal), the aids, the item
    // and diary flights, the item on the pointer.
    virtual void UpdateScene(float dt);
    // The penalty effect, the GUI root, the tutorial, the hint, the item on
    // the pointer, the flights and the in-game menu.
    virtual void Draw(bool drawItemOnPointer);
    // Where the current location's picture is, in game units: what its root
    // draws of its own (its background, or its area), never less than the
    // game's normal size from the corner. It moves with the root (a slide),
    // but a zoom of the root leaves it where the unzoomed picture lies. The
    // location and what the pointer carries over it are drawn within it, so
    // nothing of the scene shows where a wide screen's sides are left bare.
    // Empty (nothing clipped) where the root draws nothing of its own, and
    // without a location.
    PG50::TRect GetScenePictureArea();
    // Flights into the inventory bar (owned; StartItemFlight appends them). A
    // landed one moves to the finished list, the pool the next flights take
    // their animators from.
    std::vector<std::unique_ptr<cAnimator>>& GetItemFlights() { return m_itemFlights; }
    const std::vector<std::unique_ptr<cAnimator>>& GetFinishedItemFlights() const { return m_finishedItemFlights; }
    // The game reset: every running item flight is over.
    void FinishItemFlights();

    // --- The inventory bar and the item on the pointer
    // (game_controller_items.cpp) ---

    cInventory& GetInventory() override { return *m_inventory; }
    cAbilityList& GetAbilities() { return m_abilities; }
    // Puts an item on the pointer, swaps it or (null) empties the pointer;
    // an item put back flies to its slot when flyBack asks for it and the
    // screen is no hidden-object scene. A locked item is not taken.
    void SelectItem(cGraphics* item, bool flyBack);
    // What the pointer holds goes back, as on a right click: an item to its
    // slot, an ability quietly, a carried object to its place. At once: the
    // item is in its slot and the object in its place before this returns,
    // for a window that stops the location under it.
    void ReleasePointer(bool atOnce = false);
    // A window of the interface is open over the location, which stands
    // still under it.
    bool IsLocationStill();
    // A flight of the item into its slot, from the start point (else from
    // the pointer), at the start scale (else 1), carrying a copy of the twin
    // when one is given; none without a slot.
    void StartItemFlight(cGraphics* item, const PG50::TVec2* start, const PG50::TVec2* startScale, cObject* twin);
    void RetargetItemFlight(cGraphics* item, cObject* slot) override;
    void CancelItemFlights(cGraphics* item, cObject* slot) override;
    // "cant_use_ability" for 5 s in the GUI message "message".
    void ShowCantUseAbility();
    // Per frame: the "tooltip" frame names the item under the pointer.
    void UpdateItemTooltip();
    // The message popups' flight of an announced item, from where its icon
    // was last drawn (game_controller_tutorial.cpp).
    bool StartPopupItemFlight(cGraphics* item, const PG50::TVec2& start, const PG50::TVec2& scale) override;
    // Input locked by the popups (no automatic unlock), or allowed again.
    void SetInputLocked(bool locked) override;
    // The popup of a completed goal or task (style 1); the controller's popup
    // mark takes whether it showed. Nothing without popups or a text.
    void ShowGoalPopup(const std::string& textId) override;
    bool IsCurrentScreenPaused() const override;
    void AddToMisclickList(const std::string& rootName) override { m_misclickList.push_back(rootName); }
    // Null when the GUI file has neither popup.
    cMessagePopups* GetMessagePopups() const { return m_popups.get(); }

    // The item put back on the pointer at the end of the click that used it.
    cGraphics* GetHeldAbility() const { return m_heldAbility; }
    // The "inventory_objects" object shown on the pointer for the item.
    cObject* GetCursorTwin() const { return m_cursorTwin; }
    int32_t GetCurrentScreenId() const override;

    // --- The hint and its target search (game_controller_hint.cpp,
    // game_controller_hint_search.cpp) ---

    cHint& GetHint() { return *m_hint; }
    // What a hint asked for in a location screen points at: the pager slot,
    // the open window's targets, links to locations with work left, the
    // location's own targets, the item maker, or the way towards a distant
    // location. May show the teleport window instead and answer none.
    cObject* FindHintTarget();
    // The hint for the target, keeping the caller for its effect. Without a
    // target nothing happens while the teleport window is shown.
    void StartHint(cObject* target, cObject* caller);
    // The best visible target of the tree, or an opener of a window that
    // holds targets; none when there is none.
    cObject* FindHintTargetInTree(cObject* root);
    // The best candidate (the last after sorting) whose hint point is in
    // view, else a scroller towards one; none when neither. Top defaults to
    // the top object.
    cObject* PickVisibleHintCandidate(std::vector<cObject*>& candidates, cObject* top);
    // The object itself when its hint point is in view, else a scroller
    // towards it.
    cObject* FindVisibleHintObject(cObject* object);
    // The view in game pixels, clipped by the object's ancestors below top
    // that clip to their bounds; whether the hint point lies in it.
    bool IsHintPointVisible(PG50::TRect& viewport, cObject* object, cObject* top);
    // Targets in the item maker's group holders (visible ones, or every one
    // with wholeTree), in group-name order.
    cObject* FindItemMakerHintTarget(bool wholeTree);
    // With the item maker hidden: the first slot of a group whose holder has
    // targets and whose members are held; the panel comes out and is locked.
    cObject* FindHiddenItemMakerHintTarget();
    // A minigame location started and not complete, or a location whose
    // tree has a target.
    bool HasHintInLocation(const cLocationRecord& record);
    // Whether work is reachable from root (entered from `from`): a target in
    // a tree, an unfinished hidden-object scene, a minigame with a hint. The
    // path gains the roots of the shortest way there, root first.
    bool FindPathToHint(cObject* from, cObject* root, std::vector<cObject*>& path);

    // --- The script host (game_controller_host.cpp) ---

    // The top of the modal stack, else the current location's root.
    cObject* GetTopObject() override;
    // The same, but with skipItemMaker an item-maker container on top gives
    // the entry below it (the location's root when it is alone).
    cObject* GetTopObject(bool skipItemMaker);
    cObject* GetCurrentLocationRoot() override;
    std::string GetCurrentLocationId() override;
    bool IsInputAllowed() override { return m_inputAllowed; }
    // While a location loads or is current: lower case, and a bare name gets
    // the loading folder in front. Unchanged while the folder is empty.
    std::string CompleteAssetPath(const std::string& path) override;
    // Accepts the object under the pointer unless the tutorial, the click
    // penalty or the modal stack rules it out; none clears it.
    void SetPointedObject(cObject* object) override;
    cObject* GetPointedObject() override { return m_pointed; }
    bool IsObjectUnderPointer() override { return m_objectUnderPointer; }
    cObject* GetCursorObject() override { return m_cursorObject; }
    bool IsCarryingUnderCursor() override;
    void ForgetObject(cObject* object) override;
    // Pauses the old top's voice-overs, resumes the new object's sounds and
    // appends it (no duplicate check); nothing for null.
    void PushModal(cObject* object) override;
    // Removes every entry of the object; nothing at all when it has none.
    void RemoveModal(cObject* object, bool resume) override;
    const std::vector<cObject*>& GetModalStack() override { return m_modalStack; }
    cObject* FindGuiObject(const std::string& name) override;
    cObject* GetGuiRoot() override { return m_guiRoot; }
    cObject* GetInterfacePanel() override { return m_panel; }
    cObject* GetItemMakerObject() override;
    cObject* GetLocationRoot(const std::string& id) override;
    void MarkLocationChanged(const std::string& id) override;
    std::string GetAssetFolder() override { return m_loadingFolder; }
    void SetAssetFolder(const std::string& folder) override { m_loadingFolder = folder; }
    bool HasWholeInventoryItem(const std::string& name) override;
    float GetHintTime() override;
    void SetHintTime(float seconds) override;
    void SetHintEnabled(bool enabled) override;
    // The aids' questions (cAidHost): the open window, and the handler
    // queries.
    cObject* GetOpenWindow() override;
    cObject* FindShowingObject(cObject* root, const std::string& name) override;
    cObject* FindEnablingObject(cObject* root, const std::string& name) override;
    cObject* FindItemGiver(cObject* root, const std::string& item) override;
    bool GetClickTargetText(cObject* object, bool skipItems, std::string& text) override;
    cObject* FindUseTarget(cObject* root, const std::string& name) override;
    bool FindUsableItem(cObject* object, std::string& item) override;
    float GetClickPenaltyDelay() override;
    void SetClickPenaltyDelay(float seconds) override;
    void UpdateInventorySlots() override;
    void RebuildInventoryItemViews() override;
    void RefreshModifyMarks() override;
    // The tutorial shows a message whose close it has not reported yet
    // (game_controller_tutorial.cpp).
    bool IsTutorialMessageOpen() override;
    // "tutorial_update_pos_on_target_add" of the game file.
    bool IsTutorialReplacedOnTargetAdd() const { return m_tutorialReplaceOnTargetAdd; }

    // The frame's bookkeeping that the location moves clear.
    cObject* GetHoveredObject() const { return m_hovered; }
    void SetHoveredObject(cObject* object) { m_hovered = object; }
    cObject* GetPressedObject() const { return m_pressed; }
    void SetPressedObject(cObject* object) { m_pressed = object; }

protected:
    // --- Player aids, screens, widgets and services the actions reach ---
    // (game_controller_aids.cpp): each hands the call to its owner; virtual so
    // the script tests can record them.

    // Screens and extras.
    virtual void RunScript(const std::string& script);
    // The cutscene screen's Start (game_controller_actions_services.cpp).
    virtual void StartCutscene(const std::string& fileName);
    virtual void SelectCustomMinigame(const std::string& name, const std::string& templateName);
    virtual void IncAwardValue(const std::string& award, int32_t value, bool showMessage);
    virtual void IncCollectionValue(const std::string& collection, int32_t value, bool notify);
    virtual void AddMoney(int32_t value, cObject* sender);
    virtual void IncM3LinkValue();
    // Inventory and abilities.
    virtual bool IsAbility(const std::string& name);
    virtual void EnableAbility(const std::string& name);
    virtual void TakeToInventory(const std::string& item, int32_t count, const std::string& notifyMessage,
                                 bool autoTake, bool showName, cObject* sender);
    virtual void DropAbility();
    virtual void AddToHOPanel(const std::string& panel, const std::string& slot, const std::string& targetObject,
                              const std::string& targetGraphic, const std::string& dropSource);
    // Tutorial (game_controller_tutorial.cpp).
    virtual void ShowTutorialMessage(const std::string& text, const std::string& actionText, const std::string& target,
                                     bool highlighted, bool clickAnywhere, const PG50::TVec2& position,
                                     const PG50::TVec2& arrowPosition, float arrowAngle);
    virtual void HideTutorialMessage();
    virtual void AddTutorialTarget(const std::string& target, const PG50::TVec2& arrowPosition, float arrowAngle);
    virtual void RestoreCurrentTutorialMessage();
    // Goals list and tasks board.
    virtual void AddGoal(const std::string& goal, bool notify);
    virtual void RemoveGoal(const std::string& goal);
    virtual void ClearGoals();
    virtual void AddTask(const std::string& task, bool completed);
    virtual void CompleteTask(const std::string& task, bool notify);
    virtual void ClearTasks();
    // Diaries and the video collector.
    virtual bool DiaryUnlockPage(const std::string& diary, const std::string& page);
    virtual bool DiaryUnlockNarrative(const std::string& diary, const std::string& narrative);
    // "diary_notifier" when there is no such diary.
    virtual std::string GetDiaryNotifierName(const std::string& diary);
    virtual void MoveDiaryPage(const std::string& diary, int32_t step);
    virtual void TurnDiaryToPage(const std::string& diary, int32_t index);
    virtual void ClearAllDiaries();
    virtual void MoveVideoCollectorPage(int32_t step);
    virtual void SetVideoCollectorPage(int32_t index);
    virtual void ClearVideoCollector();
    // Widgets.
    virtual void SetStaticText(cObject* text, const std::string& value, bool lookUp);
    virtual void SetStaticTextColor(cObject* text, const PG50::TColor& colour);
    virtual void SetStaticTextShadow(cObject* text, const PG50::TColor& colour, const PG50::TVec2& offset);
    virtual void SetEditboxText(cObject* editbox, const std::string& value);
    virtual bool GetSpinnerAngle(cObject* spinner, float& angle);
    virtual void HandlePagerCommand(cObject* pager, const std::string& text, const std::string& senderText);
    virtual void SetRoutePosition(cObject* route, float value, bool append);
    // Built (game_controller_actions_objects.cpp): the wind of a particle
    // graphic's effect; nothing for a graphic without one.
    virtual void SetParticleAirVector(cGraphics* graphics, float x, float y, float z);
    // The hint.
    virtual void CancelHint();

    // What the saved game keeps of the aids and extras. SaveAidRecord fills
    // the record of that name ("game_inventory", "inventory_objects" (+
    // suffix), "game_goals", "game_goals_list", "game_video_collector",
    // "hoplusm3", "game_tutorial"); false stores none. LoadAidRecord hands the
    // record to its owner; false when none took it. A name no aid keeps
    // answers false with one debug line per name.
    virtual bool SaveAidRecord(const std::string& recordName, cSaveArchive& record);
    virtual bool LoadAidRecord(const std::string& recordName, cSaveArchive& record);
    // Every diary as its own record.
    virtual void SaveDiaries();
    virtual void LoadDiaries();
    virtual bool GetHintCharge(float& seconds);
    virtual void SetHintCharge(float seconds);
    virtual void RefillHint();
    virtual bool GetGuidePage(int32_t& page);
    virtual void ShowGuidePage(int32_t page);
    virtual void ResetInventory();
    // The message popup's current message with an item; false without one.
    virtual bool GetPopupMessage(std::string& item, std::string& textId, bool& showName);
    // Shows the saved message again when the inventory shows the item.
    virtual bool ShowPopupMessageAgain(const std::string& item, const std::string& textId, bool showName);

public:
    // A slider's value mapped onto its min_value..max_value; false, value
    // untouched, for anything that is no slider.
    virtual bool GetSliderValue(cObject* slider, int32_t& value);
    // Sets a slider's position (0..100, clamped): the target, and with atOnce
    // the value and the handle too. Nothing for anything that is no slider.
    virtual void SetSliderValue(cObject* slider, int32_t value, bool atOnce);
    // Whether the inventory's helper slot or clues container shows the item
    // (the handler queries' item-use candidates).
    virtual bool HasItemInInventorySlots(const std::string& name);

private:
    // game_controller_actions*.cpp
    enum class eActionFlow { Next, StopFalse, StopTrue };
    struct stActionRun {
        cActionRecord& record;
        cObject* sender;
        cObject* target;
        int32_t event;
        cObject* owner;
    };
    // One record; a queued target replaces the resolution of its path.
    eActionFlow RunAction(cActionRecord& record, cObject* sender, int32_t event, cObject* owner,
                          cObject* queuedTarget);
    eActionFlow RunGameAction(const stActionRun& run);
    eActionFlow CallFunction(const stActionRun& run);
    void RunObjectAction(const stActionRun& run);
    void StartTransform(const stActionRun& run);
    void RunServiceAction(const stActionRun& run);
    void RunTooltipAndDiaryAction(const stActionRun& run);
    // Drops the queued and replaying entries of a destroyed object.
    void ForgetQueuedActions(cObject* object);
    void DeleteDiaryFlights();

    // game_controller_tooltips.cpp
    // Forgets the current object tooltip, which takes the pointer again.
    void LetGoOfObjectTooltip();

    // game_controller.cpp
    void ReadControllerAttributes(const PG50::TiXmlNode* settings);
    void LoadGuiObjects(const PG50::TiXmlNode* settings);
    void LoadInGameMenu(const std::string& fileName);
    void ApplyHintAndPenaltySettings(const PG50::TiXmlNode* settings);
    void BindGuiObjects(const PG50::TiXmlNode* settings);
    // The GUI root's descendant of that name, null without either.
    cObject* FindInGui(const std::string& name) const;

    // game_controller_locations.cpp
    void ReadLocationEntry(const PG50::TiXmlElement* element, bool collectorsEdition, bool consultNeedLoad);
    // The refused or failed move gives the location back its entry signals,
    // lifts the input lock and fades back in from the present darkness.
    void ReturnToCurrentLocation();
    // Input locked by a move: no automatic unlock, no automatic resume.
    void LockInputForMove();
    // Input allowed again: no unlock time, automatic resume.
    void UnlockInput();
    void TakeTransitionSnapshot(cObject* root);
    void ReleaseTransitionSnapshot();
    // Deletes the record's tree once no walk over it is under way; the
    // record forgets it at once.
    void DeleteLocationTree(cLocationRecord& record);
    void EnterRecentlyVisited(cLocationRecord& record);
    // Starts decoding the pictures the record's tree will load when it is
    // entered; the move's end (entered or refused) drops what was not used.
    void PrefetchLocationPictures(const cLocationRecord& record);
    // Once a play location is entered, decodes on the worker the pictures
    // that it and the interface do not show yet, those of the cutscenes its
    // handlers start and those of other locations' objects they show, so
    // that a click showing one finds it ready.
    void WarmHiddenPictures(const cLocationRecord& record);
    // Once a location is entered, has the sounds its handlers and the
    // interface's play decoded ahead, so that a click's sound decodes nothing
    // in the frame it is heard, and opens the voices of the cutscenes its
    // handlers start, so that a cutscene's start opens none.
    void PrepareLocationSounds(const cLocationRecord& record);
    // The cutscene files the handlers under the root start, each once.
    std::vector<std::string> StartedCutscenes(const cObject& root);
    // The objects the handlers under the root show, named as the actions
    // name them, each once.
    std::vector<std::string> ShownObjects(const cObject& root);

    // game_controller_save.cpp
    void FillControllerRecord(cSaveArchive& record);
    void PutGameplaySettings(cSaveArchive& record) const;
    // The settings' keys of the controller's record into the gameplay
    // settings (each kept when absent) and the dialog's edit record.
    void ReadGameplaySettings(const cSaveArchive& record);
    void LoadLocationRecord(cLocationRecord& record);
    void StoreAidRecord(const std::string& recordName);
    void ReadAidRecord(const std::string& recordName);
    // ContinueGame's body; a non-empty location overrides the saved one.
    void ResumeGame(bool collectorsEdition, const std::string& location, float fade);

    // game_controller_map.cpp
    bool HasObjective(const cLocationRecord& record, cObject* map);

    // game_controller_reset.cpp
    // The element of the GUI file's root/object: its direct child "object"
    // of that name, or (deep) the first "object" of that name inside the
    // element of the parent's name.
    void RecreatePanelFromGuiFile(const std::string& name, const std::string& holderName, cObject* parent,
                                  size_t index);

    // game_controller_aids.cpp: the aids' and the frame's operations.
    void HandTutorialWindow(cObject* window);
    // The game reset's steps of the popups (hide, the next follows) and of the
    // tutorial (its queue emptied).
    void HideMessagePopups();
    void ClearTutorialQueue();
    void LoadGuide(const std::string& fileName, cObject* guide);
    void LoadCreditsDescription(const std::string& fileName);
    void LoadHintSettings(const PG50::TiXmlNode* element);
    bool GetHintRechargeTime(float& seconds);
    void LoadClickPenaltySettings(const PG50::TiXmlNode* element);
    bool GetClickPenaltySettings(float& delay, bool& on);
    void LoadAbilities(const std::string& fileName);
    void CreateMessagePopups(cObject* style0, cObject* style1);
    void BindDiaries(cObject* diaryRoot);
    void AttachVideoCollector(cObject* page);
    void BindGoals(cObject* goalsPanel, cObject* tasksBoard);
    void BindHintTeleportWindow(cObject* window, cObject* container);
    void HideItemMaker();
    void ShowNotificationAgain();
    void ResetAids();

    // game_controller_frame.cpp
    int32_t GetButtonState(int button) const;
    int32_t GetKeyState(int slot) const;
    bool HasPointerMoved() const;
    // Whether the object is the root or inside the tree of that root.
    static bool BelongsTo(const cObject* object, const cObject* root);
    bool BelongsToGui(const cObject* object) const { return BelongsTo(object, m_guiRoot); }
    bool IsItemMakerObject(const cObject* object);
    void ReleasePressedAndPointed();
    void HandleClickOutsideModal();
    void HandleEnterKey();
    void AdvanceAutomaticUnlock(float dt);
    void DetectIdlePlayer(float dt);

    // game_controller_modal.cpp
    // The message widget of that name: the GUI root's descendant, else (when
    // asked) the current location's. Null when it is no message widget.
    GUI::cMessage* FindMessage(const std::string& name, bool alsoInLocation);

    // game_controller_clicks.cpp
    bool AcceptsPointedObject(cObject* object);
    void ClickPressedObject(cObject* pressed);
    void UseSelectedItem(cObject* target);
    void HoverPointedObject(cObject* pointed, cObject* pressed);
    void FireWithCursorObjectFlag(cObject* object, int32_t event);
    void DropCursorObjectBack();
    // The same, with the way home run to its end at once.
    void PutCursorObjectBackAtOnce();
    // The object on the pointer and everything it was carried with back to
    // the defaults: an empty hand keeps nothing of what it held.
    void ForgetCursorObject();
    // The hand emptied: the pointed object's cursor, or the default one.
    void ShowEmptyHandCursor();

    // game_controller_overlays.cpp
    void LandItemFlight(cAnimator& flight);
    void ReleasePanelAfterFlights();
    void HoldPanelDuringFlights();

    // game_controller_items.cpp
    // The twin goes off the pointer: hidden at once, no longer carried.
    void ReleaseCursorTwin(const std::string& itemName);
    // Ends a flight of the item (its graphic or an object of its name): into
    // the free pool; the panel comes back when no flight is left.
    void EndFlightOf(cGraphics* item);

    // game_controller_hint_search.cpp
    // The started and complete flags of the minigame a location plays; false
    // without one.
    bool GetMinigameProgress(const cLocationRecord& record, bool& started, bool& complete);
    // The way towards work in another location, reached through one of the
    // links: the link (or a scroller to it), or none with the teleport
    // window offering the location.
    cObject* FindDistantHintTarget(cObject* root, const std::vector<cObject*>& links);

    // game_controller_hint.cpp
    bool IsHintShowing();
    // The running hint wants this object clicked (no item, first stage) and
    // it is the hint's target or the object shown in its place.
    bool IsHintClickTarget(cObject* object);
    // The running hint suggests this item on this target.
    bool IsHintItemTarget(const std::string& itemName, cObject* target);
    void UpdateHint(float dt);
    void DrawHint();

    // game_controller_frame_aids.cpp: the aids.
    bool IsClickPenaltyRunning();
    void UpdateClickPenalty(float dt);
    cObject* GetClickPenaltyEffect();
    bool IsTutorialTarget(cObject* object);
    void UpdateTutorial(float dt);
    void DrawTutorial();
    bool HaveMessagePopups();
    bool AreMessagePopupsActive();
    void UpdateMessagePopups(float dt);
    void NotifyMessagePopupClosed();
    bool IsAbility(cGraphics* item);
    cObject* GetGoalsPanel();
    bool IsDiaryOrVideoPageVisible();
    bool IsAutoplayOn();
    void StepAutoplay(float argument);
    // A running cutscene shows a skip button (game_controller_frame.cpp).
    bool IsCutsceneSkipShown() const;
    bool UnlockVideoInCollector(const std::string& videoName);
    void IncreaseAward(const std::string& award, int32_t amount);

    FlagMap& ActiveFlags() { return m_useSecondPair ? m_secondFlags : m_flags; }
    const FlagMap& ActiveFlags() const { return m_useSecondPair ? m_secondFlags : m_flags; }
    VarMap& ActiveVars() { return m_useSecondPair ? m_secondVars : m_vars; }
    const VarMap& ActiveVars() const { return m_useSecondPair ? m_secondVars : m_vars; }

    // Locations and the move between them.
    cLocationRecord* m_currentLocation = nullptr;
    LocationMap m_locations;
    cLocationRecord* m_moveTarget = nullptr;

    // Flags and variables.
    FlagMap m_flags;
    VarMap m_vars;
    FlagMap m_secondFlags;
    VarMap m_secondVars;
    bool m_useSecondPair = false;
    bool m_savingOrLoading = false;

    // The pointer's item and cursors.
    cGraphics* m_selectedItem = nullptr;
    cGraphics* m_heldAbility = nullptr;
    cObject* m_cursorTwin = nullptr;
    std::string m_toolCursor;
    std::string m_handCursor;

    // Input lock.
    bool m_inputAllowed = true;
    float m_autoUnlockTime = 0.0f;
    float m_autoUnlockElapsed = 0.0f;
    bool m_autoResumeInput = true;
    bool m_unlockOnModalClose = false;

    // Settings of the game file.
    float m_tutorialHighlightOpacity = 1.0f;
    bool m_tutorialReplaceOnTargetAdd = false;
    float m_defaultFadeTime = kInitialDefaultFadeTime;
    float m_dropObjectTime = 0.0f;
    float m_locationFadeTime = kInitialLocationFadeTime;
    float m_locationAppearTime = kInitialLocationAppearTime;
    float m_playerIdleTime = kInitialPlayerIdleTime;
    bool m_collectorsEdition = false;
    std::string m_dropEffectFile;

    // Click bookkeeping, the modal stack, idle detection, deferred actions.
    cObject* m_pointed = nullptr;
    // An object reported the pointer this frame, taken as pointed or not.
    bool m_objectUnderPointer = false;
    cObject* m_hovered = nullptr;
    cObject* m_pressed = nullptr;
    std::vector<cObject*> m_modalStack;
    float m_idleTimer = 0.0f;
    bool m_idle = false;
    std::vector<stQueuedAction> m_queuedActions;

    // Action executor: the entries being replayed (a destroyed object's are
    // emptied in place), and the pointer's item switches.
    std::vector<stQueuedAction> m_replayingActions;
    bool m_replaying = false;
    bool m_keepItemOnCursor = false;
    bool m_showItemOnCursor = true;

    // The shared GUI objects (the root and the in-game menu are owned).
    cObject* m_guiRoot = nullptr;
    cObject* m_panel = nullptr;
    cObject* m_inGameMenu = nullptr;
    cObject* m_abilitiesPanel = nullptr;
    cObject* m_tooltip = nullptr;
    cObject* m_locationTooltip = nullptr;
    cObject* m_cutsceneObject = nullptr;
    cObject* m_inventoryObjects = nullptr;
    cObject* m_specialPanels = nullptr;
    cObject* m_tutorialWindow = nullptr;
    cObject* m_currentObjectTooltip = nullptr;
    bool m_notificationShown = false;

    // Diary flights.
    std::string m_diaryPickFile;
    std::vector<cObject*> m_pendingDiaryPicks;
    std::string m_diaryDropObject = "book";
    std::vector<cAnimator*> m_diaryFlights;

    // The object on the pointer.
    cObject* m_cursorObject = nullptr;
    cObject* m_secondCursorObject = nullptr;
    cObject* m_anchorObject = nullptr;
    float m_secondObjectScale = 1.0f;
    PG50::TVec2 m_homePosition;
    float m_snapTime = 0.0f;
    cObject* m_boundsObject = nullptr;
    bool m_dropOnClick = false;
    bool m_dropOnSecondaryClick = true;

    // --- The frame's own state ---
    // The click-outside rule put the hand cursor up.
    bool m_handCursorShown = false;
    float m_autoplayTimer = 0.0f;
    cGraphics* m_itemToSelect = nullptr;
    // The profile's display options as the last update with the in-game
    // menu open saw them.
    bool m_menuSawFullscreen = false;
    bool m_menuSawWidescreen = false;
    // The screen the in-game menu paused (24, GAME_STATE_NONE, when it
    // paused none); its pause is lifted once the menu is gone.
    int32_t m_menuPausedState = 24;
    std::vector<std::unique_ptr<cAnimator>> m_itemFlights;
    // Landed flights, reused by the next flights.
    std::vector<std::unique_ptr<cAnimator>> m_finishedItemFlights;
    // Cancelled while a flight may be updating; deleted by the next scene
    // update.
    std::vector<std::unique_ptr<cAnimator>> m_cancelledItemFlights;
    std::vector<std::string> m_misclickList;
    std::unique_ptr<cInventory> m_inventory;
    cAbilityList m_abilities;
    std::unique_ptr<cMessagePopups> m_popups;
    std::unique_ptr<cHint> m_hint;
    std::unique_ptr<cMultiClick> m_multiClick;

    // Game files and gameplay settings.
    std::unique_ptr<cXmlDocument> m_gameFile;
    std::unique_ptr<cXmlDocument> m_advancedFile;
    cCustomModeSettings m_gameplaySettings;

    // The move's bookkeeping.
    std::string m_lastLocation;
    std::string m_collectorsEditionLocationList;
    int32_t m_stateAfterMove = 24;
    bool m_allowInputAfterMove = true;
    // A timed input lock a continued game was saved in: it runs on for what
    // was left of it once the move ends.
    float m_unlockTimeAfterMove = 0.0f;
    float m_unlockElapsedAfterMove = 0.0f;
    std::string m_startLocation;
    std::string m_startLocationCe;
    std::string m_loadingFolder;
    float m_appearTime = 0.0f;
    float m_fadeTime = 0.0f;
    float m_fadeElapsed = 0.0f;
    // Whether "Location %s shown" was written for the current location.
    bool m_appearReported = false;
    cObject* m_transitionSource = nullptr;
    PG50::TTextureRef m_transitionTexture;
    std::string m_previousLocation;
    cTransformController* m_autoZoom = nullptr;
    int32_t m_transitionDirection = 0;
    std::vector<cLocationRecord*> m_recentlyVisited;
    bool m_unloadOnLeave = false;
    bool m_inLocationUpdate = false;
    bool m_pickByBoundingBox = false;

    // The continued game's saved state (24 none).
    int32_t m_savedCurrentState = 24;
};

// The game controller in use; null before the application creates it and
// after it is destroyed.
cGameController* GetGameController();
// Installs the controller in use (not owned), and with it the controller
// services (script/controller_services.h); null clears both.
void SetGameController(cGameController* controller);

// The first graphic of the part of that index of a frame widget; null when
// the object is no frame, the index is out of range or the part has none.
cGraphics* GetFramePartGraphic(cObject* frame, int32_t part);

// Where the hint points on the object: the centre of its bounding rectangle
// (its world position when it has none) plus its hint_offset, truncated.
PG50::TPoint GetHintPoint(cObject* object);
// The scroller of top (named by top's "hint_scroller_up", "_down", "_right"
// or "_left", asked in that order) that brings the object's hint point
// towards the view; the first that exists and is enabled, else none.
cObject* FindHintScroller(cObject* object, const PG50::TRect& viewport, cObject* top);

// Where a sliding location enters from: 1 (W, 0), 2 (-W, 0), 3 (0, H),
// 4 (0, -H), else (0, 0); W and H are the normal game resolution, the size
// the scenes are laid out for.
PG50::TVec2 GetTransitionOffset(int32_t direction);
// The last entry of the application's state history; null when empty.
cGameState* GetStateHistoryTop();
// The current state's id; 24 when there is none.
int32_t GetCurrentStateType();
// The table's state of that id; null for an id outside 0..23 or an empty
// slot.
cGameState* GetStateById(int32_t stateId);
// The hidden-object scenes: 1, 2 and 3.
bool IsHiddenObjectStateType(int32_t stateId);
// The minigame host and the puzzles: 4 and 16 to 23.
bool IsMinigameStateType(int32_t stateId);
