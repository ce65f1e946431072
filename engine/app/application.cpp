#include "app/application.h"

#include "pg50/debug.h"

bool IsDisplayWidescreen() {
    static bool said = false;
    if (!said) PG50::pfWriteDbg("IsDisplayWidescreen: not built yet");
    said = true;
    return false;
}

bool GetCurrentDisplayState(bool& fullscreen, bool& widescreen) {
    static bool said = false;
    if (!said) PG50::pfWriteDbg("GetCurrentDisplayState: not built yet");
    said = true;
    return false;
}
