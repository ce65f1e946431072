// cBrightnessController: the full-screen overlay that shows the player's
// brightness option. One process-wide object; the application updates it every
// running frame, draws it after the game and the pause screen, and releases its
// overlay object at shut-down.
//
// Only what the application calls is declared so far, and those bodies still
// write "<name>: not built yet" once.
#pragma once

class cBrightnessController {
public:
    cBrightnessController() = default;
    virtual ~cBrightnessController();
    cBrightnessController(const cBrightnessController&) = delete;
    cBrightnessController& operator=(const cBrightnessController&) = delete;

    // Once per running frame.
    void Update(float step);
    // Once per drawn frame, in the screen matrix's coordinates.
    void Draw(float opacityFactor);
    // Lets go of the overlay object (shut-down).
    void ReleaseOverlay();
};

// The process-wide brightness controller.
cBrightnessController& GetBrightnessController();
