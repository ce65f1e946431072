// cGameController: the game in progress. One instance exists while the game
// runs; the application owns it and every subsystem reaches it through
// GetGameController().
//
// The class is defined by concern across several source files:
//   game_controller.cpp        construction, destruction, the process-wide pointer
//   game_controller_flags.cpp  flags, integer variables, signal flags
//   game_controller_modes.cpp  difficulty modes and gameplay settings
// What the controller needs of subsystems that are not its own goes through
// cScriptHost (game/script_host.h).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "game/custom_mode_settings.h"

class cObject;
class cXmlDocument;

class cGameController {
public:
    // Flag and variable maps: ordered by name, plain byte comparison.
    using FlagMap = std::map<std::string, bool, std::less<>>;
    using VarMap = std::map<std::string, int32_t, std::less<>>;

    // Initial values of the configuration members the action parser reads;
    // also its defaults while no controller exists.
    static constexpr float kInitialDefaultFadeTime = 0.0f;
    static constexpr float kInitialLocationFadeTime = 0.3f;
    static constexpr float kInitialLocationAppearTime = 0.3f;

    // Opens the game file and the advanced-mode file when their names are
    // not empty; a file that cannot be read stays open, not loaded.
    explicit cGameController(const std::string& gameFile = std::string(),
                             const std::string& advancedFile = std::string());
    virtual ~cGameController();
    cGameController(const cGameController&) = delete;
    cGameController& operator=(const cGameController&) = delete;

    // --- Configuration read by the action parser ---

    float GetDefaultFadeTime() const { return m_defaultFadeTime; }
    void SetDefaultFadeTime(float seconds) { m_defaultFadeTime = seconds; }
    float GetDefaultLocationFadeTime() const { return m_locationFadeTime; }
    void SetDefaultLocationFadeTime(float seconds) { m_locationFadeTime = seconds; }
    float GetDefaultLocationAppearTime() const { return m_locationAppearTime; }
    void SetDefaultLocationAppearTime(float seconds) { m_locationAppearTime = seconds; }

    // --- Flags and integer variables (game_controller_flags.cpp) ---
    // All of them act on the active pair: the second pair while the switch
    // is on, else the main pair.

    // "$widescreen" and "$fullscreen" (exact names) are answered by the
    // engine; any other name reads the active map; missing is false.
    bool GetFlag(std::string_view name) const;
    // Sets or creates the flag; an empty name does nothing.
    void SetFlag(std::string_view name, bool value);
    // 0 when missing.
    int32_t GetVar(std::string_view name) const;
    bool FindVar(std::string_view name, int32_t& value) const;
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
    void SendMessageWithFlag(cObject* object, std::string_view flag, bool recursive);
    // Exactly one of "$random_flag_00" to "$random_flag_03" becomes true.
    void UpdateRandomFlags();

    void SetUseSecondPair(bool on) { m_useSecondPair = on; }
    bool IsUsingSecondPair() const { return m_useSecondPair; }
    // The main pair, whatever the switch says (the save reads these).
    const FlagMap& GetMainFlags() const { return m_flags; }
    const VarMap& GetMainVars() const { return m_vars; }

    // --- Difficulty modes (game_controller_modes.cpp) ---

    bool IsAdvancedMode() const;
    bool IsExpertMode() const;
    bool IsCustomMode() const;
    bool IsTutorialEnabled() const;
    // Applies the current mode's gameplay settings to the hint, the click
    // penalty, glints, the tutorial flags and the inventory.
    void LoadGameplaySettings();
    // The skip time of a minigame whose settings element is at the path.
    float GetMinigameSkipTime(const std::string& settingsPath) const;
    cCustomModeSettings& GetGameplaySettings() { return m_gameplaySettings; }
    const cCustomModeSettings& GetGameplaySettings() const { return m_gameplaySettings; }

    // --- What the application's frame, switch and shut-down call ---
    // The bodies still write "<name>: not built yet" once and give the value
    // noted. They are virtual so the application's tests can stand in for them.

    // Advances the running location fade by dt. With dt 0: whether a move is
    // pending; otherwise whether the pending move is due now. Built-in: false.
    virtual bool AdvanceLocationFade(float dt);
    // Completes a due move.
    virtual void ProcessLocationChange();
    // The state switch: records a puzzle on the history's top as the current
    // location's state type when the state being left cannot be one.
    virtual void UpdateCurrentLocationStateType();
    // The cursor's opacity: 1.0 while input is allowed, else 0.5. Built-in: 1.
    virtual float GetCursorAlpha() const;
    // Saves the whole game into the current profile. Built-in: false.
    virtual bool SaveGame();
    // The shared GUI objects' root; null when the game file names none.
    virtual cObject* GetGuiRoot() const;

    // --- Game files ---

    // Never null after construction with a name; check IsLoaded.
    const cXmlDocument* GetGameFile() const { return m_gameFile.get(); }
    const cXmlDocument* GetAdvancedFile() const { return m_advancedFile.get(); }

private:
    FlagMap& ActiveFlags() { return m_useSecondPair ? m_secondFlags : m_flags; }
    const FlagMap& ActiveFlags() const { return m_useSecondPair ? m_secondFlags : m_flags; }
    VarMap& ActiveVars() { return m_useSecondPair ? m_secondVars : m_vars; }
    const VarMap& ActiveVars() const { return m_useSecondPair ? m_secondVars : m_vars; }

    FlagMap m_flags;
    VarMap m_vars;
    FlagMap m_secondFlags;
    VarMap m_secondVars;
    bool m_useSecondPair = false;

    float m_defaultFadeTime = kInitialDefaultFadeTime;
    float m_locationFadeTime = kInitialLocationFadeTime;
    float m_locationAppearTime = kInitialLocationAppearTime;

    std::unique_ptr<cXmlDocument> m_gameFile;
    std::unique_ptr<cXmlDocument> m_advancedFile;
    cCustomModeSettings m_gameplaySettings;
};

// The game controller in use; null before the application creates it and
// after it is destroyed.
cGameController* GetGameController();
// Installs the controller in use (not owned); null clears it.
void SetGameController(cGameController* controller);
