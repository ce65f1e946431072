// One copy of the game per data folder: an advisory lock on the folder itself,
// and on the lock file the previous release locked.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "desktop/desktop.h"
#include "pg50/debug.h"
#include "pg50/file.h"

namespace PG50::desktop {

namespace {

enum class LockResult { kHeld, kTakenElsewhere, kUnavailable };

// Takes flock on what fd opened, keeping fd when held; otherwise closes it.
// `why` says what went wrong when the lock is unavailable.
LockResult Flock(int fd, int& held, std::string& why) {
    int rc;
    do {
        rc = flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc == 0) {
        held = fd;
        return LockResult::kHeld;
    }
    const int error = errno;
    close(fd);
    if (error == EWOULDBLOCK) return LockResult::kTakenElsewhere;
    why = std::strerror(error);
    return LockResult::kUnavailable;
}

// The folder itself: it can be opened and locked wherever it exists, also
// where nothing can be written in it.
LockResult LockFolder(const std::string& folder, int& held, std::string& why) {
    // Closed on exec: a program the game starts (the browser) may outlive it
    // and must not keep the next start out.
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        why = std::strerror(errno);
        return LockResult::kUnavailable;
    }
    return Flock(fd, held, why);
}

// The lock file, which a copy of the previous release locks alone. Only a
// regular file in the folder counts: a link is not followed (a dangling one
// would make a file wherever it points), and the open never waits (a FIFO
// waits for a writer).
LockResult LockFile(const std::string& path, int& held, std::string& why) {
    const int fd = open(path.c_str(), O_RDONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = errno == ELOOP ? "a symbolic link stands there" : std::strerror(errno);
        return LockResult::kUnavailable;
    }
    struct stat st {};
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        why = "it is not a regular file";
        close(fd);
        return LockResult::kUnavailable;
    }
    return Flock(fd, held, why);
}

}  // namespace

bool LockDataFolder() {
    // Held until the process ends; the kernel lets go of them then.
    static int heldFolder = -1;
    static int heldFile = -1;
    static std::string heldFor;
    const std::string folder = TFile::UserFolder();
    if (heldFolder >= 0 || heldFile >= 0) {
        if (heldFor == folder) return true;
        // The game's names changed since (a test's do): that folder is not
        // this one's.
        if (heldFolder >= 0) close(heldFolder);
        if (heldFile >= 0) close(heldFile);
        heldFolder = heldFile = -1;
    }
    heldFor = folder;
    const std::string path = folder + kDataFolderLockName;

    std::string folderWhy;
    if (LockFolder(folder, heldFolder, folderWhy) == LockResult::kTakenElsewhere) return false;
    std::string fileWhy;
    if (LockFile(path, heldFile, fileWhy) == LockResult::kTakenElsewhere) {
        if (heldFolder >= 0) close(heldFolder);
        heldFolder = -1;
        return false;
    }
    if (heldFolder < 0 && heldFile < 0) {
        pfWriteDbg("desktop: no lock can be had on the data folder %s (%s) nor on %s (%s); another copy of the game "
                   "on this folder would go unnoticed",
                   folder.c_str(), folderWhy.c_str(), path.c_str(), fileWhy.c_str());
    } else if (heldFile < 0) {
        pfWriteDbg("desktop: %s cannot be locked (%s); the data folder's own lock keeps other copies out",
                   path.c_str(), fileWhy.c_str());
    } else if (heldFolder < 0) {
        pfWriteDbg("desktop: the data folder %s cannot be locked (%s); %s keeps other copies out", folder.c_str(),
                   folderWhy.c_str(), path.c_str());
    }
    return true;
}

}  // namespace PG50::desktop
