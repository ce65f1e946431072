// cPauseScreen: the object that covers the game while the application is
// inactive. The application keeps the pause fade (0..1): it rises by 0.125 in
// every frame the game does not run and falls by 4 per second of step once it
// runs again. This class does what the fade asks of the object: it is shown
// (pushed on the modal stack when modal) and drawn at the fade's opacity, and
// hidden and unloaded when the fade is back at 0. It is never drawn in full
// screen.
#pragma once

#include <memory>
#include <string>

class cObject;

class cPauseScreen {
public:
    cPauseScreen();
    ~cPauseScreen();
    cPauseScreen(const cPauseScreen&) = delete;
    cPauseScreen& operator=(const cPauseScreen&) = delete;

    // Start-up: reads the element "root/" + name of the file into a new
    // object. Nothing when there is one already, the name is empty, or the
    // file or the element is missing.
    void Load(const std::string& path, const std::string& name);
    bool Exists() const { return bool(m_object); }
    cObject* GetObject() const { return m_object.get(); }

    // While the game does not run, after the fade has risen: one update with
    // a step of 0.
    void UpdateWhileInactive();
    // In a running frame, after the fade has fallen: at 0 a shown object is
    // hidden at once (leaving the modal stack when modal), and then unloaded.
    void OnFadeFallen(float fade);
    // In the draw, after the screen: with the fade above 0 and a window, the
    // object is shown at once when hidden and drawn at the fade's opacity.
    void Draw(float fade, bool fullscreen);
    // Shut-down: unloads the object and lets go of it.
    void Release();

private:
    std::shared_ptr<cObject> m_object;
};
