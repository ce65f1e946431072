// cApplication: the spine of the engine. The framework drives the game through
// five callbacks (OnAppInit, OnAppEvent, OnAppUpdate, OnAppDraw, OnAppShutdown)
// that act on the one application object; it builds every manager at start-up,
// runs the frame (the current screen, input, sound, the switch between
// screens), draws the frame through the screen matrix, and saves and tears
// everything down at shut-down.
//
// Screens never switch directly: they set the pending state id, and the switch
// (ApplyPendingState) runs at fixed points of the update.
//
// The class is defined by concern across several source files:
//   application.cpp          the object, the global pointer, errors, the publisher link
//   application_startup.cpp  GameMain, start-up, the command line, shut-down
//   application_frame.cpp    events, the frame's update and draw, the state switch
//   application_display.cpp  display modes, the screen matrix, options applied
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/application_config.h"
#include "app/pause_screen.h"
#include "core/accessibility_keys.h"
#include "core/app_services.h"
#include "core/profile_store.h"
#include "game/game_state.h"
#include "pg50/event.h"
#include "pg50/math.h"
#include "pg50/platform.h"

class cAtlasRegistry;
class cGameController;
class cInputManager;
class cMusicPlayer;
class cObject;
class cParticlesManager;
class cSoundManager;

class cApplication {
public:
    // The interface switches (core/app_services.h).
    using stInterfaceFlags = ::stInterfaceFlags;

    // The pause fade rises by this much in every frame the game does not run.
    static constexpr float kPauseFadeInPerFrame = 0.125f;
    // The longest step one frame advances the game by, in seconds.
    static constexpr float kLongestStep = 0.04f;

    cApplication();
    ~cApplication();
    cApplication(const cApplication&) = delete;
    cApplication& operator=(const cApplication&) = delete;

    // --- The framework's callbacks (the free On* functions call these) ---

    bool OnInit(const char* commandLine);
    bool OnEvent(const PG50::TEvent& event);
    // Measures the frame's step on the framework clock and runs the frame.
    void OnUpdate();
    void OnDraw();
    void OnShutdown();

    // --- Start-up ---

    // Builds every manager and enters the first screen. Always true.
    bool Initialize(const char* commandLine);
    // Exactly "-streaming" reads "streaming_config.xml"; any command line then
    // makes the splash screen pending.
    void ProcessCommandLine(const char* commandLine);
    // A printf-style error box, captioned with the game's title. Leaves full
    // screen while it shows. A text that formats to nothing shows nothing.
    void ShowError(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The error box's caption: the game's title and " Error".
    std::string ErrorCaption() const;
    // Takes the per-user data folder for this copy of the game. While another
    // copy holds it, shows the error box "game_already_running" and answers
    // false; the caller then ends without reading or writing anything there.
    // Called before the window opens.
    bool ClaimDataFolder();
    // Tells the player in the error box that the game cannot save, and why
    // (the reason as TPrefsDB words it), once: at start-up when the data
    // folder cannot be written, else at the first save that fails (and again
    // only after saves worked again, TellSaveFailure). The game goes on
    // either way, and saves again as soon as it can. Met first as the game
    // ends ("game_cannot_save_at_end"), the box says what is lost in place
    // of offering play.
    void TellCannotSave(const std::string& reason, bool gameEnding = false);
    // Tells the player in the error box that her saved games could not be
    // read and where the file is kept, when the profile store set it aside
    // at loading (damaged, or changed outside the game), and as well when it
    // set aside another game version's. The game goes on.
    void TellSavesSetAside();
    // A save that failed since the last look is told (TellCannotSave). Each
    // frame looks; the shut-down, once its last save is on the disk, first
    // tries once more where a save failed, and tells only a failed last try.
    // Once the saves asked for so far are settled it says "Saves written".
    void CheckSaves(bool gameEnding = false);
    // Tells a save's failure taken from TPrefsDB::TakeSaveFailure, once, as
    // TellCannotSave does; again where saves reached the disk after the box
    // and before this failure (savesBefore, as TPrefsDB counts them).
    void TellSaveFailure(const std::string& failure, uint64_t savesBefore, bool gameEnding);
    // Opens the publisher's address in the browser, at most once per run.
    void OpenPublisherUrl();

    // --- The frame ---

    // One frame of the game: step in seconds, as measured.
    void Update(float step);
    void Draw();
    // Switches to the pending state, if any.
    void ApplyPendingState();
    // Makes the last state of the history pending ("play" when there is none),
    // without pushing the state being left.
    void ReturnToPreviousState();
    // Removes every history entry of that id.
    void RemoveFromStateHistory(int stateId);
    // The pause screen's fade while the game does not run.
    void FadeInPauseOverlay();

    // --- Display ---

    // Whether a window of that size, with its frame and title bar, fits the
    // desktop's work area.
    bool FitsDesktop(const PG50::TDisplayMode& mode) const;
    // Sets the framework's display mode for full screen or a window and the
    // normal or widescreen game, and the screen matrix. With onlyIfChanged,
    // the framework is not asked again for the mode already in effect.
    void SetDisplayMode(bool fullscreen, bool widescreen, bool onlyIfChanged);
    // Fits the screen matrix, viewport and clip to the size the window shows
    // when the window system has changed it since (a size event, also one not
    // asked for); each event and each frame start here.
    void FollowDisplaySize();
    // Clips to the game's area before the game draws (after false) and opens
    // the whole display again after (true); full screen in widescreen only.
    void SetLetterboxClip(bool after);
    // The screen matrix's x and y scale.
    PG50::TVec2 GetScreenScale() const;
    void ToggleFullscreen();
    // Says on the screen, in the interface's "message", that no window fits
    // and the game stays in full screen: the string "window_too_big", or
    // the same in English where the game's strings lack it.
    void TellFullScreenStays();
    // Applies the current profile's display, volume and cursor options.
    void ApplyOptions();
    void ApplyVolumes();
    // The script flag "$widescreen": widescreen active, and the mode in use
    // (the desktop in full screen, else the windowed widescreen mode) wider
    // than 4:3.
    bool IsWidescreenShown() const;
    // Whether a display mode has been set since start-up began.
    bool IsDisplaySet() const { return m_displaySet; }

    // --- State ---

    cGameState* GetCurrentState() const { return m_currentState; }
    int GetPendingState() const { return m_pendingState; }
    void SetPendingState(int stateId) { m_pendingState = stateId; }
    int GetNoPushState() const { return m_noPushState; }
    void SetNoPushState(int stateId) { m_noPushState = stateId; }
    // Most recent last; never holds the current state, nor a state twice.
    const std::vector<cGameState*>& GetStateHistory() const { return m_stateHistory; }

    bool IsActive() const { return m_active; }
    void SetActive(bool active) { m_active = active; }
    float GetSpeedFactor() const { return m_speedFactor; }
    void SetSpeedFactor(float factor) { m_speedFactor = factor; }
    float GetPauseFade() const { return m_pauseFade; }
    void SetPauseFade(float fade) { m_pauseFade = fade; }
    cPauseScreen& GetPauseScreen() { return m_pauseScreen; }
    bool IsOptionsRefreshRequested() const { return m_optionsRefreshRequest; }
    bool IsRefreshingOptionsDialog() const { return m_refreshingOptionsDialog; }
    bool IsSoundEnabled() const { return m_soundEnabled; }

    const PG50::TMat4& GetScreenMatrix() const { return m_screenMatrix; }
    // The display size the screen matrix maps the game to: the pixels the
    // window shows.
    PG50::TPoint GetScreenSize() const { return PG50::TPoint(int32_t(m_screen.width), int32_t(m_screen.height)); }
    // The game resolution in use: the normal or the widescreen mode.
    const PG50::TDisplayMode& GetGameResolution() const { return m_gameResolution; }
    int32_t GetTaskbarHeight() const { return m_taskbarHeight; }
    void SetTaskbarHeight(int32_t height) { m_taskbarHeight = height; }
    bool IsWindowedWidescreenUnavailable() const { return m_windowedWidescreenUnavailable; }
    void SetWindowedWidescreenUnavailable(bool unavailable) { m_windowedWidescreenUnavailable = unavailable; }

    cApplicationConfig& GetConfig() { return m_config; }
    const cApplicationConfig& GetConfig() const { return m_config; }
    stInterfaceFlags& GetInterfaceFlags() { return m_interface; }
    const stInterfaceFlags& GetInterfaceFlags() const { return m_interface; }
    cProfileStore& GetProfileStore() { return m_profileStore; }
    const cProfileStore& GetProfileStore() const { return m_profileStore; }

    // --- Managers (owned; null until start-up makes them) ---

    cGameController* GetGameController() const { return m_gameController.get(); }
    // Takes the controller and installs it as the game's controller. The one
    // it replaces is destroyed (and every screen lets go of it).
    void SetGameController(std::unique_ptr<cGameController> controller);
    cInputManager* GetCursorManager() const { return m_cursorManager.get(); }
    void SetCursorManager(std::unique_ptr<cInputManager> manager);
    cSoundManager* GetSoundManager() const { return m_soundManager.get(); }
    void SetSoundManager(std::unique_ptr<cSoundManager> manager);
    cMusicPlayer* GetMusicPlayer() const { return m_musicPlayer.get(); }
    void SetMusicPlayer(std::unique_ptr<cMusicPlayer> player);
    // Ambience for some actions; neither updated each frame nor saved.
    cMusicPlayer* GetSecondMusicPlayer() const { return m_secondMusicPlayer.get(); }
    void SetSecondMusicPlayer(std::unique_ptr<cMusicPlayer> player);
    cParticlesManager* GetParticlesManager() const { return m_particlesManager.get(); }
    void SetParticlesManager(std::unique_ptr<cParticlesManager> manager);
    cAtlasRegistry* GetAtlasRegistry() const { return m_atlasRegistry.get(); }

private:
    void RefreshOptionsDialog();
    // The screen matrix, viewport and clip for the size the window shows.
    void FitScreenMatrix();

    stInterfaceFlags m_interface;
    bool m_optionsRefreshRequest = false;
    bool m_refreshingOptionsDialog = false;
    bool m_windowedWidescreenUnavailable = false;
    bool m_active = false;
    float m_speedFactor = 1.0f;

    std::unique_ptr<cInputManager> m_cursorManager;
    std::unique_ptr<cSoundManager> m_soundManager;
    std::unique_ptr<cMusicPlayer> m_musicPlayer;
    std::unique_ptr<cMusicPlayer> m_secondMusicPlayer;
    std::unique_ptr<cParticlesManager> m_particlesManager;
    std::unique_ptr<cAtlasRegistry> m_atlasRegistry;
    std::unique_ptr<cGameController> m_gameController;
    cProfileStore m_profileStore;

    cGameState* m_currentState = nullptr;
    int m_pendingState = GAME_STATE_NONE;
    int m_noPushState = GAME_STATE_NONE;
    cPauseScreen m_pauseScreen;
    float m_pauseFade = 0.0f;
    PG50::TMat4 m_screenMatrix;
    // What the screen matrix was fitted to: the mode's full-screen and
    // letterbox choice and the window's size in pixels.
    struct stScreenFit {
        bool fullscreen = false;
        bool letterbox = false;
        // Full screen on a screen narrower than the game, or portrait.
        bool barsAboveAndBelow = false;
        uint32_t width = 0;
        uint32_t height = 0;
    } m_screen;
    PG50::TDisplayMode m_gameResolution{1024, 768, 32};
    std::vector<cGameState*> m_stateHistory;
    int32_t m_taskbarHeight = 0;
    cApplicationConfig m_config;

    // Kept here rather than process-wide, so each application object starts
    // afresh.
    bool m_savedScreenSaver = false;
    bool m_soundEnabled = true;
    bool m_publisherLinkPending = true;
    bool m_displaySet = false;
    bool m_toldCannotSave = false;
    // TPrefsDB::SavesWritten as the player was told.
    uint64_t m_savesWhenTold = 0;
    bool m_frameClockStarted = false;
    uint32_t m_lastFrameTime = 0;
};

// The application every subsystem reaches. It points at the process-wide
// object, built before main and destroyed after it returns; tests may point
// it at their own.
extern cApplication* g_Application;

// The process entry, and the five callbacks handed to the framework.
int GameMain(void* instance, void* previousInstance, const char* commandLine, int showCommand);
bool OnAppInit(const char* commandLine);
bool OnAppEvent(const PG50::TEvent& event);
void OnAppUpdate(float ignored);
void OnAppDraw();
void OnAppShutdown();

// Reads the interface switches of a parsed "streaming_config.xml".
void ReadStreamingConfig(const cXmlDocument& document, cApplication& app);
