// Opening an address in the desktop's browser.
//
// The address is one argument of the opener, started with posix_spawnp: no
// shell ever sees it, so spaces, quotes and ';' reach the opener unchanged.
#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "desktop/desktop.h"
#include "desktop/records.h"
#include "pg50/debug.h"
#include "pg50/platform.h"

extern char** environ;

namespace PG50::desktop {

namespace {

std::vector<pid_t>& Openers() {
    static std::vector<pid_t> pids;
    return pids;
}

}  // namespace

bool OpenUrl(const std::string& url) {
    if (TPlatform::IsTestMode()) {
        records::Urls().push_back(url);
        pfWriteDbg("OpenBrowser (test mode, nothing started): %s", url.c_str());
        return true;
    }
    const char* env = std::getenv("PG50_URL_OPENER");
    std::string opener = env && *env ? env : "xdg-open";
    std::string argument = url;
    char* argv[] = {opener.data(), argument.data(), nullptr};
    pid_t pid = 0;
    const int rc = posix_spawnp(&pid, opener.c_str(), nullptr, nullptr, argv, environ);
    if (rc != 0) {
        pfWriteDbg("OpenBrowser: cannot start %s: %s", opener.c_str(), std::strerror(rc));
        return false;
    }
    Openers().push_back(pid);
    return true;
}

void ReapOpeners(bool wait) {
    auto& pids = Openers();
    for (auto it = pids.begin(); it != pids.end();) {
        int status = 0;
        pid_t r;
        do {
            r = waitpid(*it, &status, wait ? 0 : WNOHANG);
        } while (r < 0 && errno == EINTR);
        if (r == 0)
            ++it;  // still running
        else
            it = pids.erase(it);  // finished, or not ours to wait for any more
    }
}

}  // namespace PG50::desktop
