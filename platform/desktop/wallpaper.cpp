// The desktop wallpaper and the local date.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/records.h"
#include "pg50/debug.h"
#include "pg50/platform.h"

extern char** environ;

namespace PG50::desktop {

bool SetWallpaper(const std::string& path) {
    if (TPlatform::IsTestMode()) {
        records::Wallpapers().push_back(path);
        pfWriteDbg("SetWallpaper (test mode, nothing set): %s", path.c_str());
        return true;
    }
    // The path is one argument of its own: no shell ever reads it.
    std::vector<std::string> args;
    // A variable set to an empty string counts as unset.
    if (const char* setter = std::getenv("PG50_WALLPAPER_SETTER"); setter && *setter) {
        args = {setter, path};
    } else {
        args = {"gsettings", "set", "org.gnome.desktop.background", "picture-uri", "file://" + path};
    }
    // These pointers lead into the strings of args, so args must stay unchanged until the spawn.
    std::vector<char*> argv;
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    // posix_spawnp returns its error number instead of setting errno.
    if (rc != 0) {
        pfWriteDbg("SetWallpaper: cannot start %s: %s", argv[0], std::strerror(rc));
        return false;
    }
    int status = 0;
    pid_t r;
    // A signal can interrupt the wait; waiting again still collects the child's status.
    do {
        r = waitpid(pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    // A setter killed by a signal, or ending with a nonzero code, counts as failure.
    return r == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

namespace {

bool ParseDate(const char* text, stDate& date) {
    int y = 0, m = 0, d = 0;
    char tail = 0;
    // The last %c catches trailing text: "2024-05-01" fills three fields and goes on,
    // "2024-05-01x" fills four and is refused.
    if (std::sscanf(text, "%d-%d-%d%c", &y, &m, &d, &tail) != 3) return false;
    if (y < 1 || y > 9999 || m < 1 || m > 12 || d < 1 || d > 31) return false;
    // Written only after the checks, so a refused text leaves the caller's date as it was.
    date = {y, m, d};
    return true;
}

}  // namespace

stDate GetLocalDate() {
    stDate date;
    if (const char* fixed = std::getenv("PG50_DATE"); fixed && *fixed) {
        if (ParseDate(fixed, date)) return date;
        pfWriteDbg("PG50_DATE: \"%s\" is no YYYY-MM-DD date; the clock's date is used", fixed);
    }
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return date;
    // tm_year counts from 1900 and tm_mon from 0: 124 and 4 become 2024 and 5.
    date = {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday};
    return date;
}

}  // namespace PG50::desktop
