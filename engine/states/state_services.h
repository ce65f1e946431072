// What the screens read of the application shell and the game controller.
// The calls sit behind this seam until both exist; each body then forwards to
// the real service.
#pragma once

class cGameController;
class cGameState;

// The application's game controller; none while there is none.
cGameController* GetAppGameController();

// The application's current state; none before the first switch.
cGameState* GetAppCurrentState();

// Pauses (true) or resumes (false) the voice-over sounds of the controller's
// current location tree, through its root object. Nothing without a
// controller, a current location or a root.
void SetLocationVoiceOverPaused(cGameController* controller, bool pause);
