// cPlayState: the screen in which the player walks through the painted
// locations. It has no screen of its own: every frame it runs the game
// controller, and through it the current location's tree and the player aids,
// and draws them. Every location of state type "play" brings it, PopGameState
// falls back to it, and the minigame screens draw as it does.
#pragma once

#include <string>

#include "game/game_state.h"

class cGameController;
class cObject;

class cPlayState : public cGameState {
public:
    // Registers ExitGame, GetItemFromInventory, ScrollInventoryLeft,
    // ScrollInventoryRight, ShowHint and ResetSlider.
    cPlayState();

    int GetId() const override { return GAME_STATE_PLAY; }
    const char* GetName() const override { return "play"; }
    // Entering twice does not take the controller again.
    void OnEnter() override;
    void OnLeave() override;
    // The location, its transition, then the controller's overlays.
    void Draw() override;
    // UpdateScene; UpdateLocation unless paused; Update.
    void Update(float dt) override;
    // In a test run only: the click goes to the debug output.
    void OnClick(int button, cObject* target) override;

    // The "ShowHint" callback, also called by the hidden-object screens.
    static bool CmdShowHint(int eventKind, cObject* target);

    // The draw of the play screen and of every minigame screen.
    static void DrawPlayScreen(cGameController* controller);

private:
    // Set in a test run (test mode, or a test start location): the
    // end-to-end tests follow the play through the debug output, every click
    // and, on leaving, every flag not beginning with "$".
    bool m_report = false;
};

// Draws the controller's current location root with the location-pass mark
// on; nothing without a controller, a location or a root.
void DrawCurrentLocation(cGameController* controller);

// The test run's report of a play-like screen: each click, and on leaving
// every flag not beginning with "$".
void WritePlayReportClick(int button, cObject* target);
void WritePlayReportFlags(cGameController* controller);

// The "ExitGame" callback: the accessibility keys go back as they were and
// the run ends; shut-down then saves when the current screen may.
bool CmdExitGame(int eventKind, cObject* target);
// The inventory bar's callbacks, which the minigame screens register too: a
// slot's item onto the pointer (or the item maker on its group), and the
// bar's window one slot along.
bool CmdGetItemFromInventory(int eventKind, cObject* target);
bool CmdScrollInventoryLeft(int eventKind, cObject* target);
bool CmdScrollInventoryRight(int eventKind, cObject* target);
