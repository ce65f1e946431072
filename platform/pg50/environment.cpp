#include "pg50/environment.h"

#include <cstdlib>
#include <string>

#include "pg50/debug.h"

namespace PG50 {

void DropRelativeXdgPaths() {
    for (const char* name :
         {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "XDG_STATE_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR"}) {
        const char* value = std::getenv(name);
        if (!value || *value == '/') continue;
        // An empty one is unset by the rules already; said only when it names something.
        if (*value) pfWriteDbg("%s \"%s\" is not an absolute path: passed over", name, value);
        unsetenv(name);
    }
    for (const char* name : {"XDG_DATA_DIRS", "XDG_CONFIG_DIRS"}) {
        const char* value = std::getenv(name);
        if (!value) continue;
        std::string kept;
        bool dropped = false;
        for (const char* entry = value;;) {
            const char* end = entry;
            while (*end && *end != ':') ++end;
            if (*entry == '/') {
                if (!kept.empty()) kept += ':';
                kept.append(entry, end);
            } else if (end != entry) {
                pfWriteDbg("%s: \"%s\" is not an absolute path: passed over", name, std::string(entry, end).c_str());
                dropped = true;
            } else {
                dropped = true;  // an empty entry
            }
            if (!*end) break;
            entry = end + 1;
        }
        if (!dropped) continue;
        // With no entry left the variable is unset, and the rules' defaults apply.
        if (kept.empty()) {
            unsetenv(name);
        } else {
            setenv(name, kept.c_str(), 1);
        }
    }
}

}  // namespace PG50
