// cBrightnessController: the full-screen overlay that shows the player's
// brightness option (0..100, 50 neutral): a white layer lightens the picture
// above 50, a black layer darkens it below. The overlay is an ordinary scene
// object, loaded from the file the game file names, with two graphics named
// "white" and "black"; only the one graphic is drawn, never the rest of it.
//
// One process-wide object: the application updates it every running frame,
// draws it after the game and the pause screen and before the cursor, and
// releases the overlay at shut-down.
#pragma once

#include <memory>
#include <string>

class cObject;

class cBrightnessController {
public:
    cBrightnessController() = default;
    virtual ~cBrightnessController();
    cBrightnessController(const cBrightnessController&) = delete;
    cBrightnessController& operator=(const cBrightnessController&) = delete;

    // Reads the object of the file's "root/object" into a new overlay and
    // loads its resources; a file that does not load keeps the overlay there
    // was.
    void LoadOverlay(const std::string& path);
    // Takes the current profile's brightness option as the value drawn,
    // without easing; the step is not used.
    void Update(float step);
    // Draws the "white" (above 50) or "black" graphic with a parent opacity of
    // |brightness - 50| / 100 times the factor, in the coordinates the caller
    // set up. Nothing without an overlay or that graphic.
    void Draw(float opacityFactor);
    // Lets go of the overlay object (shut-down).
    void ReleaseOverlay();

    float GetCurrentBrightness() const { return m_current; }
    float GetTargetBrightness() const { return m_target; }
    const std::shared_ptr<cObject>& GetOverlay() const { return m_overlay; }

private:
    float m_current = 50.0f;
    float m_target = 50.0f;
    std::shared_ptr<cObject> m_overlay;
};

// The process-wide brightness controller.
cBrightnessController& GetBrightnessController();

// The magnitude of value, positive when sign is above 0 and negative
// otherwise.
float ApplySign(float value, float sign);
