#include "states/loading_screen.h"

#include "pg50/debug.h"

void cLoadingScreen::LoadSettings(const PG50::TiXmlNode* element, cXmlDocument* document) {
    static bool said = false;
    if (!said) PG50::pfWriteDbg("cLoadingScreen::LoadSettings: not built yet");
    said = true;
}
