// One copy of the game per data folder: an advisory lock on the folder itself,
// and on the lock file the previous release locked.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <mutex>
#include <string>

#include "desktop/desktop.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/prefs_db.h"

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

// The locks this process holds, on the folder it claimed. Held until the
// process ends; the kernel lets go of them then.
struct stHeld {
    int folder = -1;
    int file = -1;
    std::string claimed;
    // The folder they were taken on, as the system knows it, also where no
    // lock could be had there: the folder at that path later may be another.
    bool known = false;
    dev_t device = 0;
    ino_t inode = 0;

    void Release() {
        if (folder >= 0) close(folder);
        if (file >= 0) close(file);
        folder = file = -1;
        known = false;
    }
};

std::mutex g_heldMutex;
stHeld g_held;

// Takes both locks on the folder; false when another process holds either
// (nothing is held then). What the folder lacks is said unless `quiet`.
bool Take(const std::string& folder, bool quiet = false) {
    const std::string path = folder + kDataFolderLockName;
    std::string folderWhy;
    if (LockFolder(folder, g_held.folder, folderWhy) == LockResult::kTakenElsewhere) return false;
    std::string fileWhy;
    if (LockFile(path, g_held.file, fileWhy) == LockResult::kTakenElsewhere) {
        g_held.Release();
        return false;
    }
    if (!quiet && g_held.folder < 0 && g_held.file < 0) {
        pfWriteDbg("desktop: no lock can be had on the data folder %s (%s) nor on %s (%s); another copy of the game "
                   "on this folder would go unnoticed",
                   folder.c_str(), folderWhy.c_str(), path.c_str(), fileWhy.c_str());
    } else if (!quiet && g_held.file < 0) {
        pfWriteDbg("desktop: %s cannot be locked (%s); the data folder's own lock keeps other copies out",
                   path.c_str(), fileWhy.c_str());
    } else if (!quiet && g_held.folder < 0) {
        pfWriteDbg("desktop: the data folder %s cannot be locked (%s); %s keeps other copies out", folder.c_str(),
                   folderWhy.c_str(), path.c_str());
    }
    struct stat st {};
    if ((g_held.folder >= 0 ? fstat(g_held.folder, &st) : stat(folder.c_str(), &st)) == 0) {
        g_held.known = true;
        g_held.device = st.st_dev;
        g_held.inode = st.st_ino;
    }
    return true;
}

// The claimed folder made anew (removed while the game ran, or not there
// at the start): the locks held on the folder that is gone, if any, keep no
// one out of this one, so they are taken here.
void TakeAgainWhereMade(const std::string& folder) {
    std::lock_guard lock(g_heldMutex);
    if (folder != g_held.claimed) return;
    g_held.Release();
    if (Take(folder)) {
        pfWriteDbg("desktop: the data folder %s was made again; this copy of the game holds it", folder.c_str());
    } else {
        pfWriteDbg("desktop: the data folder %s was made again, and another copy of the game holds it now; this copy "
                   "saves nothing there",
                   folder.c_str());
    }
}

// Why this copy must not write `path` in its data folder now; empty when it
// may. The locks stand on the folder as it was when they were taken; another
// folder at that path since (that one removed, this one made by a copy of the
// game started meanwhile, or put back by the player from a backup) is taken
// here where it is free, unless saved games stand in it: this copy did not
// write them there (it writes only where its locks stand), and cannot tell
// another copy's from the player's own put back, so it writes over neither.
// The words say only that. Asked on the save writer's thread too, so it says
// nothing itself: the save says a refusal.
std::string WriteRefusal(const std::string& path) {
    const std::string folder = path.substr(0, path.rfind('/') + 1);
    std::lock_guard lock(g_heldMutex);
    if (folder.empty() || folder != g_held.claimed) return std::string();
    struct stat now {};
    // No folder there: the write fails on its own, with the system's reason.
    if (stat(folder.c_str(), &now) != 0) return std::string();
    if (g_held.known && now.st_dev == g_held.device && now.st_ino == g_held.inode) return std::string();
    g_held.Release();
    const std::string where = folder.substr(0, folder.size() - 1);
    if (!Take(folder, true)) return "another copy of the game holds the data folder (" + where + ")";
    // An empty file holds no one's players.
    struct stat saved {};
    if (lstat(path.c_str(), &saved) == 0 && !(S_ISREG(saved.st_mode) && saved.st_size == 0)) {
        g_held.Release();
        return "the data folder was replaced while the game ran, and saving would write over the saved games now "
               "in it (" + path + ")";
    }
    return std::string();
}

}  // namespace

bool LockDataFolder() {
    // Made here if it is not there yet; the listener is not set the first
    // time, and takes the locks at once any later time.
    const std::string folder = TFile::UserFolder();
    std::lock_guard lock(g_heldMutex);
    static const bool listening =
        (TFile::SetUserFolderMadeListener(&TakeAgainWhereMade), TPrefsDB::SetWriteCheck(&WriteRefusal), true);
    (void)listening;
    if (g_held.claimed == folder && (g_held.folder >= 0 || g_held.file >= 0)) return true;
    // The game's names changed since (a test's do): that folder is not this
    // one's.
    g_held.Release();
    g_held.claimed = folder;
    return Take(folder);
}

}  // namespace PG50::desktop
