// cLoadingScreen: what the loading screen shows while the game loads. Set up
// by the configuration file's "root/loading" element: either a background
// picture with a progress bar, or a scripted scene object with, optionally,
// dots that fill with the progress, gameplay tips that change over time and
// a percent text. One exists at a time, made and destroyed by the loading
// screen's state.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "pg50/texture.h"
#include "pg50/xml.h"

class cObject;
class cXmlDocument;

// The "root/loading" settings, one record for the process. Strings start
// empty and numbers 0; a missing attribute keeps the value.
struct stLoadingScreenSettings {
    std::string back;             // "back": the background picture
    std::string progressBar;      // "progress_bar": the bar's picture
    std::string scene;            // "scene": the object file of a scripted scene
    std::string dottedProgress;   // "dotted_progress": the dots object of the scene
    std::string gameplayTips;     // "gameplay_tips": the tips object of the scene
    float tipsPerSecond = 0.0f;   // "tips_per_second"
    std::string percentProgress;  // "percent_progress": the percent-text object
    PG50::TVec2 barPosition;      // child "bar_position", "x" and "y"
};

class cLoadingScreen {
public:
    // The string-table id of the percent text's format, and the format used
    // when the table has none or its text is not one.
    static constexpr const char* kPercentFormatId = "percent_load_format";
    static constexpr const char* kDefaultPercentFormat = "%d %%";

    // Registers itself as the current loading screen.
    cLoadingScreen();
    // Clears the current pointer, destroys the scene, lets go of the pictures.
    ~cLoadingScreen();
    cLoadingScreen(const cLoadingScreen&) = delete;
    cLoadingScreen& operator=(const cLoadingScreen&) = delete;

    // The loading screen that exists, or null.
    static cLoadingScreen* GetCurrent();
    // The process-wide settings.
    static stLoadingScreenSettings& GetSettings();
    // Reads the settings from the element; false without the element or
    // without its "bar_position" child (what was there is still read).
    static bool LoadSettings(const PG50::TiXmlNode* element, cXmlDocument* document);

    // Takes over the scene object (owned; null for none).
    void SetScene(cObject* scene);
    cObject* GetScene() const { return m_scene; }
    // The background and bar pictures of a screen without a scene.
    void LoadPictures();

    // Shows progress p (0 to 1): the scene advances by the progress gained,
    // the dots fill, the tips turn, "$loading_complete" is pulsed at 1, the
    // percent text is written. Then the stored progress = clamp(p, 0, 1).
    void Update(float progress);
    // The scene alone; without one, the background and the bar's filled part.
    void Draw();

    float GetProgress() const { return m_progress; }
    const PG50::TTextureRef& GetBackground() const { return m_background; }
    const PG50::TTextureRef& GetProgressBar() const { return m_progressBar; }
    // The tips not shown yet in the current cycle.
    const std::vector<int>& GetTipBag() const { return m_tipBag; }

    // The percent text for a percent: the format when it holds exactly one
    // integer conversion (and "%%" escapes), else kDefaultPercentFormat.
    static std::string FormatPercent(const std::string& format, int percent);

private:
    void UpdateDots(float progress);
    void UpdateTips();
    void UpdatePercent(float progress);
    // A tip index out of the bag of count tips, refilled when empty.
    int NextTip(int count);

    std::vector<int> m_tipBag;
    uint32_t m_lastTipTime = 0;
    // No tip has been shown yet: the first shows at once.
    bool m_tipShown = false;
    float m_progress = 0.0f;
    PG50::TTextureRef m_background;
    PG50::TTextureRef m_progressBar;
    cObject* m_scene = nullptr;
};
