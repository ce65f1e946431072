// What the controller and the screens ask of the application shell: the
// controller and the screen in use, the pending screen and the history of
// screens left. The shell (app/) defines the bodies, which forward to the
// application in use; without one each answers as noted.
#pragma once

#include <vector>

class cGameController;
class cGameState;

// The application's game controller; none while there is none.
cGameController* GetAppGameController();

// The application's current state; none before the first switch.
cGameState* GetAppCurrentState();

// The state the next switch enters; GAME_STATE_NONE when none is pending or
// there is no application.
int GetAppPendingState();
// Makes a state pending; nothing without an application.
void SetAppPendingState(int stateId);

// The states left, most recent last; null without an application.
const std::vector<cGameState*>* GetAppStateHistory();
// Makes the last state of the history pending ("play" when there is none),
// without pushing the state being left; nothing without an application.
void ReturnToPreviousState();
// Removes every history entry of that id; nothing without an application.
void RemoveFromStateHistory(int stateId);

// Pauses (true) or resumes (false) the voice-over sounds of the controller's
// current location tree, through its root object. Nothing without a
// controller, a current location or a root.
void SetLocationVoiceOverPaused(cGameController* controller, bool pause);
