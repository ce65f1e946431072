#include "app/application_config.h"

#include <cmath>
#include <cstdlib>

#include "app/application.h"
#include "core/xml_document.h"
#include "pg50/debug.h"
#include "states/loading_screen.h"

namespace {

// Window and game sizes beyond this are refused by the framework anyway.
constexpr int kLargestSide = 16384;

// A side from the file; a value of 0, below or too large keeps the default.
void ReadSide(const PG50::TiXmlNode* node, const char* name, uint32_t& side) {
    int value = 0;
    if (!XmlGetInt(node, name, value)) return;
    if (value <= 0 || value > kLargestSide) {
        PG50::pfWriteDbg("config: video %s %d is not a size; %u kept", name, value, unsigned(side));
        return;
    }
    side = uint32_t(value);
}

float Ratio(uint32_t width, uint32_t height) {
    return float(width) / float(height);
}

// The listed display mode nearest the target in height among those of its
// aspect that fit the desktop; of equally close ones the last listed wins.
// The modes only size the window (full screen shows the desktop's own mode),
// so the desktop's own size is no candidate: such a "window" leaves no room
// for a frame, and where nothing frames windows it is full screen by another
// name.
bool FindNearestMode(cApplication& app, const PG50::TDisplayMode& target, PG50::TDisplayMode& found) {
    PG50::TDisplayMode best{0, 0, 32};
    if (target.width == 0 || target.height == 0) return false;
    const float targetRatio = Ratio(target.width, target.height);
    PG50::TDisplayModeList modes = PG50::TPlatform::GetDisplayModes();
    PG50::TDisplayMode candidate;
    // The list is finite; GetNext ends it.
    while (modes.GetNext(candidate)) {
        if (candidate.bpp < 32 || candidate.width == 0 || candidate.height == 0) continue;
        if (std::fabs(Ratio(candidate.width, candidate.height) - targetRatio) > 0.01f) continue;
        if (!app.FitsDesktop(candidate)) continue;
        const cApplicationConfig& config = app.GetConfig();
        if (candidate.width >= config.desktopWidth && candidate.height >= config.desktopHeight) continue;
        const int64_t bestDistance = std::llabs(int64_t(best.height) - int64_t(target.height));
        const int64_t distance = std::llabs(int64_t(candidate.height) - int64_t(target.height));
        if (bestDistance >= distance) best = candidate;
    }
    if (best.width == 0 || best.height == 0) return false;
    found = best;
    return true;
}

}  // namespace

bool IsWiderThanFourThirds(uint32_t width, uint32_t height) {
    if (height == 0) return false;
    return Ratio(width, height) > 1.3333333730697632f;
}

void cApplicationConfig::LoadFile() {
    const cXmlDocument document("config.xml");
    Read(document);
}

void cApplicationConfig::Read(const cXmlDocument& document) {
    if (!document.IsLoaded()) return;
    const PG50::TiXmlNode* root = document.GetDocument();

    if (const PG50::TiXmlNode* application = XmlFindNode(root, "root/application")) {
        XmlGetString(application, "title", titleId);
        XmlGetString(application, "language", language);
        XmlGetString(application, "game_config", gameFile);
        XmlGetString(application, "advanced_config", advancedFile);
        XmlGetString(application, "pause_screen", pauseScreen);
        XmlGetBool(application, errorControl, "error_control");
    }

    if (const PG50::TiXmlNode* video = XmlFindNode(root, "root/video")) {
        ReadSide(video, "width", normalMode.width);
        ReadSide(video, "height", normalMode.height);
        XmlGetBool(video, widescreenDefault, "widescreen_default");
        uint32_t wideWidth = 0, wideHeight = 0;
        int probe = 0;
        const bool bothGiven =
            XmlGetInt(video, "widescreen_width", probe) && XmlGetInt(video, "widescreen_height", probe);
        widescreenMode = normalMode;
        if (bothGiven) {
            wideWidth = widescreenMode.width;
            wideHeight = widescreenMode.height;
            ReadSide(video, "widescreen_width", wideWidth);
            ReadSide(video, "widescreen_height", wideHeight);
            widescreenMode.width = wideWidth;
            widescreenMode.height = wideHeight;
        }
        initialMode = widescreenDefault ? widescreenMode : normalMode;
    }

    if (const PG50::TiXmlNode* loading = XmlFindNode(root, "root/loading"))
        cLoadingScreen::LoadSettings(loading, const_cast<cXmlDocument*>(&document));

    loaded = true;
}

void cApplicationConfig::ChooseDisplayModes(cApplication& app) {
    if (!IsWiderThanFourThirds(desktopWidth, desktopHeight)) {
        widescreenOffset = PG50::TVec2((float(widescreenMode.width) - float(normalMode.width)) * 0.5f,
                                       (float(widescreenMode.height) - float(normalMode.height)) * 0.5f);
        widescreenMode = normalMode;
    }

    windowedNormalMode = normalMode;
    windowedWidescreenMode = widescreenMode;

    PG50::TDisplayMode found;
    if (!app.FitsDesktop(windowedNormalMode) && FindNearestMode(app, normalMode, found)) windowedNormalMode = found;

    if (widescreenDefault) {
        if (!app.FitsDesktop(widescreenMode)) {
            if (FindNearestMode(app, widescreenMode, found))
                windowedWidescreenMode = found;
            else if (app.FitsDesktop(windowedNormalMode))
                windowedWidescreenMode = windowedNormalMode;
            app.SetWindowedWidescreenUnavailable(true);
        }
        return;
    }

    windowedWidescreenMode = windowedNormalMode;
    widescreenMode = normalMode;
    if (IsWiderThanFourThirds(desktopWidth, desktopHeight))
        widescreenMode.width = uint32_t(float(normalMode.height) * float(desktopWidth) / float(desktopHeight));
}
