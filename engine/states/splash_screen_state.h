// cSplashScreenState: the first screen of every run. It plays the branding
// sequence with the pointer hidden, then makes the loading screen pending; it
// can never be returned to.
#pragma once

#include <memory>

#include "game/game_state.h"
#include "states/splash_screen.h"

class cSplashScreenState : public cGameState {
public:
    // The sequence the screen plays.
    static constexpr const char* kSettingsFile = "branding/settings.xml";

    cSplashScreenState() = default;
    ~cSplashScreenState() override;

    int GetId() const override { return GAME_STATE_SPLASH_SCREEN; }
    const char* GetName() const override { return "splash_screen"; }
    void OnEnter() override;
    void OnLeave() override;
    void Draw() override;
    void Update(float dt) override;
    bool CanSave() const override { return false; }

    // Null when not entered, or once the sequence has ended.
    cSplashScreen* GetSplash() const { return m_splash.get(); }

private:
    std::unique_ptr<cSplashScreen> m_splash;
};
