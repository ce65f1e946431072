// cLoadingScreen: the settings of the loading screen, read from the
// configuration file's "root/loading" element at start-up.
//
// Only the settings reader is declared so far; its body still writes
// "cLoadingScreen::LoadSettings: not built yet" once.
#pragma once

#include "pg50/xml.h"

class cXmlDocument;

class cLoadingScreen {
public:
    // Reads the loading screen's settings from the element.
    static void LoadSettings(const PG50::TiXmlNode* element, cXmlDocument* document);
};
