// cLoadingState: the screen after the splash. One step per frame it loads the
// cursors, starts the particles, reads the game file and runs the preload
// script, builds the location trees, loads the profile's saved data, prepares
// a render target and applies the options, showing the progress on the
// loading screen; then it moves to the main menu's location, at once without
// a loading scene, or when the scene's script calls "FinishLoading". It keeps
// loading while the window is inactive and can never be returned to.
#pragma once

#include <memory>
#include <string>

#include "game/game_state.h"
#include "states/loading_screen.h"

class cLoadingState : public cGameState {
public:
    // The cursor file, the Lua line that loads the preload script, and the
    // location the loading ends in.
    static constexpr const char* kCursorFile = "gui/cursors/cursors.xml";
    static constexpr const char* kPreloadLine = "Load(\"preload.loader.lua\", \"common\")";
    static constexpr const char* kMenuLocation = "main_menu";
    static constexpr float kMenuAppearTime = 0.3f;

    // Registers "FinishLoading".
    cLoadingState();
    ~cLoadingState() override;

    int GetId() const override { return GAME_STATE_LOADING; }
    const char* GetName() const override { return "loading"; }
    void OnEnter() override;
    void OnLeave() override;
    void Draw() override;
    void Update(float dt) override;
    bool CanSave() const override { return false; }
    bool IsAlwaysUpdated() const override { return true; }

    // Moves to the main menu's location (or, in a game without one, the
    // location list's start location). Always true.
    bool FinishLoading(int eventKind, cObject* target);

    int GetStep() const { return m_step; }
    cLoadingScreen* GetScreen() const { return m_screen.get(); }

private:
    // The location the loading ends in: the menu's, else the start location.
    static std::string EndLocation(cGameController& controller);
    void SetProgress(float progress);

    int m_step = 0;
    // Step 2's calls so far: the walk over the locations ends after one call
    // per location and one more, whatever it answers.
    size_t m_locationCalls = 0;
    std::unique_ptr<cLoadingScreen> m_screen;
};
