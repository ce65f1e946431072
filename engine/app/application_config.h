// cApplicationConfig: what the game says about itself in its configuration
// file (title, language, game files, pause screen, resolution and widescreen
// mode), what start-up measures of the desktop, and the display modes chosen
// from both. Its display values (the game resolutions, the widescreen flags
// and offset) are the base every layer reads (core/display_config.h).
//
// The file is "assets/config.xml", read by GameMain before the framework runs,
// else "config.xml" through the framework at start-up:
//   root/project      name, version                (read by GameMain)
//   root/application  title, language, game_config, advanced_config,
//                     pause_screen, error_control
//   root/video        width, height, widescreen_default, widescreen_width,
//                     widescreen_height
//   root/loading      handed whole to the loading screen's settings
#pragma once

#include <cstdint>
#include <string>

#include "core/display_config.h"
#include "pg50/math.h"
#include "pg50/platform.h"

class cApplication;
class cXmlDocument;

class cApplicationConfig : public cDisplayConfig {
public:
    // Desktop size before start-up measures it: large enough that every mode
    // fits and the ratio is 1.
    static constexpr uint32_t kUnmeasured = 2147483647;

    // Loads "config.xml" through the framework and reads it.
    void LoadFile();
    // Fills the record from a parsed document; nothing when it did not load.
    // Marks the record loaded otherwise.
    void Read(const cXmlDocument& document);
    // Fits the normal and the widescreen mode to the measured desktop and
    // chooses the two window sizes. Once, at start-up.
    void ChooseDisplayModes(cApplication& app);

    std::string titleId = "Window Title";
    std::string gameVersion;
    std::string language = "english";
    std::string gameFile = "game.xml";
    std::string advancedFile;
    std::string pauseScreen;
    std::string publisherUrl;
    bool errorControl = false;  // read and kept; nothing acts on it
    uint32_t desktopWidth = kUnmeasured;
    uint32_t desktopHeight = kUnmeasured;
    bool loaded = false;
    // The window sizes in use; the game resolutions are in the base.
    PG50::TDisplayMode windowedNormalMode{1024, 768, 32};
    PG50::TDisplayMode windowedWidescreenMode{1024, 768, 32};
};

// Whether width / height is above 4:3 as a float (1.3333333730697632).
bool IsWiderThanFourThirds(uint32_t width, uint32_t height);
