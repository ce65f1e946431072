// One copy of the game per data folder: an advisory lock on a file there.
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "desktop/desktop.h"
#include "pg50/debug.h"
#include "pg50/file.h"

namespace PG50::desktop {

bool LockDataFolder() {
    // Held until the process ends; the kernel lets go of it then.
    static int held = -1;
    if (held >= 0) return true;
    const std::string path = TFile::UserFolder() + kDataFolderLockName;
    // Closed on exec: a program the game starts (the browser) may outlive it
    // and must not keep the next start out.
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        pfWriteDbg("desktop: %s cannot be made (%s); another copy of the game on this folder would go unnoticed",
                   path.c_str(), std::strerror(errno));
        return true;
    }
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        const int error = errno;
        close(fd);
        if (error == EWOULDBLOCK) return false;
        pfWriteDbg("desktop: %s cannot be locked (%s); another copy of the game on this folder would go unnoticed",
                   path.c_str(), std::strerror(error));
        return true;
    }
    held = fd;
    return true;
}

}  // namespace PG50::desktop
