// The base of every screen. Each screen is one object, created at start-up,
// kept in the state table for the whole run and found there by its id. Nobody
// switches screens directly: they set the application's pending id, and the
// application's switch calls OnLeave and OnEnter once per frame.
//
// Life cycle: construction (callbacks registered) -> LoadSettings -> rounds of
// PreInit? -> OnEnter -> Update/Draw/OnClick per frame -> OnLeave; Reset and
// LoadSettings again at each game reset; Save/Load with saved games; at
// shut-down CloseOverlay (current overlay only), OnLeave, destruction.
#pragma once

#include <memory>
#include <span>
#include <string>
#include <type_traits>
#include <vector>

#include "game/local_callback.h"

class cGameController;
class cObject;
class cSaveArchive;

// Table slots 0..23; GAME_STATE_NONE marks "no state" wherever an id is
// stored (pending id, no-push id, a location's state type).
enum GameStateId : int {
    GAME_STATE_PLAY = 0,
    GAME_STATE_HOG = 1,
    GAME_STATE_HOG_BY_FORM = 2,
    GAME_STATE_HOG_PAIRS = 3,
    GAME_STATE_CUSTOM_MG = 4,
    GAME_STATE_ACHIEVEMENTS = 5,
    GAME_STATE_COLLECTIONS = 6,
    GAME_STATE_MAIN_MENU = 7,
    GAME_STATE_CUTSCENE = 8,
    GAME_STATE_SPLASH_SCREEN = 9,
    GAME_STATE_MG_COLLECTOR = 10,
    GAME_STATE_HO_COLLECTOR = 11,
    GAME_STATE_MATCH_THREE = 12,
    GAME_STATE_SHOP = 13,
    GAME_STATE_CREDITS = 14,
    GAME_STATE_LOADING = 15,
    GAME_STATE_MINIGAME_STONES = 16,
    GAME_STATE_MINIGAME_COAT_OF_ARMS = 17,
    GAME_STATE_MINIGAME_ERASING = 18,
    GAME_STATE_MINIGAME_ROUNDS_CHAIN = 19,
    GAME_STATE_MINIGAME_TILES_SHIFT = 20,
    GAME_STATE_MINIGAME_MOONS = 21,
    GAME_STATE_MINIGAME_FIFTEEN = 22,
    GAME_STATE_MINIGAME_MINICHESS = 23,
    GAME_STATE_NONE = 24,
};

constexpr int kGameStateCount = 24;
constexpr int kFirstMinigameStateId = GAME_STATE_MINIGAME_STONES;
constexpr int kMinigameStateCount = 8;

// True for 0..23, the ids that may index the state table.
constexpr bool IsGameStateId(int id) {
    return id >= 0 && id < kGameStateCount;
}

// A callback every screen answers: the dialogs, overlays and panels that
// scripts drive from any screen.
struct stCommonCallback {
    const char* name;
    StaticCallback function;
};

// The common callbacks in registration order. The screens' folder defines
// them (states/common_callbacks.cpp); the base constructor registers them.
std::span<const stCommonCallback> GetCommonCallbacks();

class cGameState {
public:
    cGameState();
    cGameState(const cGameState&) = delete;
    cGameState& operator=(const cGameState&) = delete;

    // --- The virtual operations, in slot order. ---

    // The state's constant id, equal to its index in the table.
    virtual int GetId() const = 0;
    // The state's name: its save record's key, its settings element under
    // "root/" in the game file, the value "$current_state" compares.
    virtual const char* GetName() const = 0;
    // Called by the switch only. Marks the state active and takes the
    // application's game controller. It may run on a state that is already
    // active; states that allocate on entry guard against that themselves.
    virtual void OnEnter();
    // Before the state is made pending ("SetGameState"), and on the state of
    // a location whose move has just completed.
    virtual void PreInit() {}
    // A completed location move, on the current state.
    virtual void OnLocationChange() {}
    // Whether a location left while this state is current records it as the
    // location's state type.
    virtual bool CanBeLocationState() const { return true; }
    // The switch, and every state at shut-down. Clears the active mark.
    virtual void OnLeave();
    // Reads the state's settings from the game file; after the controller's
    // configuration load and after every game reset.
    virtual void LoadSettings() {}
    virtual void Draw() {}
    // dt in seconds, already scaled and capped by the application.
    virtual void Update(float dt) {}
    // button 0: a primary release on the object both pressed and released
    // (or none); button 1: a secondary click on the pointed object.
    virtual void OnClick(int button, cObject* target) {}
    // Writes and reads the state's record. Save runs only for states that
    // answer CanSave and have been entered.
    virtual void Save(cSaveArchive& archive) {}
    virtual void Load(cSaveArchive& archive) {}
    // Back to the initial data: not active, not entered, not paused. A reset
    // state is not saved again until the switch has entered it anew.
    virtual void Reset();
    // Whether the game may be saved while this state is current, and whether
    // its own record is written.
    virtual bool CanSave() const { return true; }
    // True lets the state update while the application is inactive.
    virtual bool IsAlwaysUpdated() const { return false; }
    // True for a screen shown over another one; shut-down closes it through
    // CloseOverlay and applies the pending state right after.
    virtual bool IsOverlay() const { return false; }
    virtual void CloseOverlay() {}
    // Runs the callback registered under the name with the event kind and the
    // target. While it runs, GetCallbackArgument() holds argumentText (left
    // empty when that is null); afterwards it is empty again. Answers true
    // whenever the name is found, whatever the callback answers; false, with
    // nothing changed, when it is not.
    virtual bool CallStaticCallback(const std::string& name, int eventKind, cObject* target, const char* argumentText);
    virtual bool CallBoundCallback(const std::string& name, int eventKind, cObject* target, const char* argumentText);
    virtual ~cGameState();
    // The controller lets go of the object on the pointer on its own (a
    // click that drops it, a location move, a save, a reset, another object
    // put on the pointer) and asks the playable screen first. A screen that
    // put the object there may set it down itself, leaving the pointer
    // alone; true says it did, and the object is not sent back to where it
    // was taken.
    virtual bool PutDownCursorObject(cObject* object) { return false; }

    // --- Plain members. ---

    // The "PauseGame" action: raises (pause) or lowers the state's pause count,
    // with no lower bound, and pauses or resumes the voice-over of the
    // controller's current location.
    static void PauseGame(cGameState* state, bool pause);

    bool IsActive() const { return m_active; }
    // Set by the switch right after OnEnter; only entered states are saved.
    bool IsEntered() const { return m_entered; }
    void SetEntered(bool entered) { m_entered = entered; }
    // Play-like states skip their scene update while this is above 0.
    int GetPauseCount() const { return m_pauseCount; }
    void SetPauseCount(int count) { m_pauseCount = count; }
    // Not owned; taken from the application at every OnEnter, dropped when
    // that controller goes.
    cGameController* GetController() const { return m_controller; }

    // Run by the controller's destructor: every state alive lets go of it,
    // and of whatever it found through it, so that no screen keeps a deleted
    // controller (a screen outlives any number of controllers). Nothing for
    // none.
    static void ForgetController(const cGameController* controller);

    // The argument text of the callback that is running; empty otherwise.
    const std::string& GetCallbackArgument() const { return m_callbackArgument; }
    const StaticCallbackMap& GetStaticCallbacks() const { return m_staticCallbacks; }
    const BoundCallbackMap& GetBoundCallbacks() const { return m_boundCallbacks; }

protected:
    // Registration, for constructors. A name registered again replaces the
    // earlier entry of that map (a derived constructor overrides a common
    // name that way).
    void RegisterStaticCallback(const std::string& name, StaticCallback function);
    // Takes ownership of the object.
    void RegisterBoundCallback(const std::string& name, std::unique_ptr<cLocalCallback> callback);
    template <class T>
    void RegisterBoundCallback(const std::string& name, bool (T::*member)(int eventKind, cObject* target)) {
        static_assert(std::is_base_of_v<cGameState, T>, "bound callbacks are members of a state");
        RegisterBoundCallback(name, std::make_unique<_memberBinder<T>>(member, static_cast<T*>(this)));
    }

    // Replaces both maps with copies of another state's. The bound objects
    // stay owned by the source: the copy must be cleared or replaced before
    // the source is destroyed.
    void MirrorCallbacks(const cGameState& source);
    // Run by ForgetController on every state alive. The base drops
    // m_controller when it is the one going; a state that keeps objects of
    // the controller's trees drops those as well.
    virtual void OnControllerGoing(const cGameController* controller);
    // Empties both maps. Objects this state owns live on until it is destroyed.
    void ClearCallbacks();

    bool m_active = false;
    int m_pauseCount = 0;
    bool m_entered = false;
    cGameController* m_controller = nullptr;

private:
    StaticCallbackMap m_staticCallbacks;
    std::string m_callbackArgument;
    BoundCallbackMap m_boundCallbacks;
    // The bound callbacks this state registered; the maps only point at them.
    std::vector<std::unique_ptr<cLocalCallback>> m_ownedCallbacks;
};
