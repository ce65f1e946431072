// cDisplayConfig: the display values of the game's configuration that every
// layer may read: the game resolutions (normal, widescreen, the one start-up
// chose first), whether the game shows widescreen by default and whether it
// does now, and the widescreen offset. The application's configuration
// (cApplicationConfig) is built on it and fills it at start-up.
#pragma once

#include "pg50/math.h"
#include "pg50/platform.h"

class cDisplayConfig {
public:
    bool widescreenDefault = true;
    bool widescreenActive = false;
    PG50::TVec2 widescreenOffset;
    // The game resolutions the data is drawn for.
    PG50::TDisplayMode normalMode{1024, 768, 32};
    PG50::TDisplayMode widescreenMode{1024, 768, 32};
    PG50::TDisplayMode initialMode{1024, 768, 32};
};
