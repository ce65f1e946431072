// The stand-in for a service whose owner has not landed yet: it says so once
// on the debug output ("<name>: not built yet"), and its caller answers the
// failure value.
#pragma once

#include "pg50/debug.h"

inline void NotBuiltYet(bool& said, const char* name) {
    if (said) return;
    said = true;
    PG50::pfWriteDbg("%s: not built yet", name);
}

// One flag per place it is written.
#define HOE_NOT_BUILT_YET(name)   \
    do {                          \
        static bool said = false; \
        NotBuiltYet(said, name);  \
    } while (false)
