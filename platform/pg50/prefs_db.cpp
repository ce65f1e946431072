#include "pg50/prefs_db.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cerrno>
#include <climits>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

#include "pg50/debug.h"
#include "pg50/file.h"

// File layout, little-endian:
//   "HOEPREFS", uint32 format version, uint32 CRC-32 of everything after it,
//   int32 current profile (-1 none), uint32 profile count P,
//   then P + 1 areas (the global area first), each: uint32 entry count, then
//   entries: uint8 type, uint32 key length, key bytes, and either an int32
//   (integers) or a uint32 length and that many bytes (strings, blocks).

namespace PG50 {

namespace {

constexpr char kMagic[8] = {'H', 'O', 'E', 'P', 'R', 'E', 'F', 'S'};
constexpr uint32_t kFormatVersion = 1;
constexpr size_t kHeaderSize = 24;
constexpr size_t kChecksumStart = 16;
// Smallest entry: type, key length, empty key, 4-byte value or length.
constexpr size_t kMinEntrySize = 9;
// Several write calls per save, so a crash can land between them.
constexpr size_t kWriteChunk = 64 * 1024;

TPrefsDB::SaveStepHook g_saveStepHook = nullptr;
std::atomic<int> g_writeFault{0};
std::atomic<TPrefsDB::WriteCheck> g_writeCheck{nullptr};

// A save that failed: where, why, and whether the file it was to replace is
// there (and so kept as it was).
struct stFailure {
    std::string path;
    int error = 0;
    bool previousKept = false;
    // Why the save was refused before it wrote anything (the write check);
    // empty when the disk failed it.
    std::string refusal;
    // How many saves had reached the disk when this one failed.
    uint64_t savesBefore = 0;
};

// Saves (and emptyings) that reached the disk in this process.
std::atomic<uint64_t> g_savesWritten{0};

stFailure FailureOf(const std::string& path, int error) {
    std::error_code ec;
    return {path, error, std::filesystem::exists(std::filesystem::symlink_status(path, ec)), {},
            g_savesWritten.load()};
}

// What a player is told of a folder the game cannot write: the system's
// reason and the folder.
std::string ReasonText(int error, const std::string& path) {
    return std::string(std::strerror(error)) + " (" + std::filesystem::path(path).parent_path().string() + ")";
}

// The first failed save the game has not been told of yet (TakeSaveFailure).
std::mutex g_untoldMutex;
std::string g_untoldFailure;
// g_savesWritten as the latest failure not told yet was met.
uint64_t g_untoldSavesBefore = 0;
// Set once a failure is met (by the writer too) and taken by
// TakeSaveFailure: the game looks every frame, and a look with nothing to
// find is this one exchange: no lock and no system call.
std::atomic<bool> g_failureToLookAt{false};

void NoteUntold(const std::string& reason, uint64_t savesBefore = g_savesWritten.load()) {
    std::lock_guard lock(g_untoldMutex);
    if (g_untoldFailure.empty()) g_untoldFailure = reason;
    g_untoldSavesBefore = std::max(g_untoldSavesBefore, savesBefore);
    g_failureToLookAt.store(true, std::memory_order_release);
}

void SayFailure(const stFailure& failure) {
    if (!failure.refusal.empty()) {
        pfWriteDbg("TPrefsDB: not saved: %s", failure.refusal.c_str());
        NoteUntold(failure.refusal, failure.savesBefore);
        return;
    }
    pfWriteDbg("TPrefsDB: could not save %s (%s); %s", failure.path.c_str(), std::strerror(failure.error),
               failure.previousKept ? "the previous file is kept"
                                    : "there was no previous file, so nothing is saved");
    NoteUntold(ReasonText(failure.error, failure.path), failure.savesBefore);
}

// What the player is told of saved games that are never saved over: where
// they are, and why.
std::string KeptAsTheyAre(const std::string& what, const std::string& path, const std::string& why) {
    return what + " in " + path + " " + why + ", so nothing is saved over them";
}

// Why a file that stands at the database's place cannot be read: no right to
// read it, or it is no regular file (a FIFO, a folder). Such a file may hold
// every player's progress, so it is never saved over. The player is told it
// is there: the game starts without the players it holds. Empty when there is
// no file there or it can be read.
std::string UnreadableReason(const std::string& path) {
    const auto unreadable = [&path](const std::string& why) {
        return KeptAsTheyAre("the saved games", path, "cannot be read (" + why + ")");
    };
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        // Nothing there (a dangling link included), or no folder to hold it:
        // the folder's own check says the latter.
        if (errno == ENOENT || errno == ENOTDIR) return std::string();
        return unreadable(std::strerror(errno));
    }
    if (!S_ISREG(info.st_mode)) return unreadable("it is not a regular file");
    // Never waits: a file that turns into a FIFO now is no regular file.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return unreadable(std::strerror(errno));
    ::close(fd);
    return std::string();
}

// One write call; the test seam's error stands in for the disk's.
ssize_t WriteSome(int fd, const char* data, size_t size) {
    if (const int fault = g_writeFault.load(std::memory_order_relaxed)) {
        errno = fault;
        return -1;
    }
    return ::write(fd, data, size);
}

void PutU32(std::string& out, uint32_t v) {
    const char b[4] = {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char((v >> 24) & 0xFF)};
    out.append(b, 4);
}

void PatchU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
}

uint32_t Checksum(const std::string& data, size_t from) {
    return uint32_t(crc32_z(crc32_z(0L, Z_NULL, 0), reinterpret_cast<const Bytef*>(data.data()) + from,
                            data.size() - from));
}

// Bounds-checked reading of the file's bytes.
class Reader {
public:
    explicit Reader(const std::string& data) : m_data(data) {}
    size_t Remaining() const { return m_data.size() - m_pos; }
    bool U32(uint32_t& v) {
        if (Remaining() < 4) return false;
        const auto* p = reinterpret_cast<const unsigned char*>(m_data.data() + m_pos);
        v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
        m_pos += 4;
        return true;
    }
    bool U8(uint8_t& v) {
        if (Remaining() < 1) return false;
        v = uint8_t(m_data[m_pos++]);
        return true;
    }
    bool Bytes(size_t n, std::string& out) {
        if (Remaining() < n) return false;
        out.assign(m_data, m_pos, n);
        m_pos += n;
        return true;
    }
    void Skip(size_t n) { m_pos += n; }

private:
    const std::string& m_data;
    size_t m_pos = 0;
};

// Counts the file-system steps of a database save for the test hook; other
// writes pass no counter.
void WriteStep(int* step) {
    if (!step) return;
    ++*step;
    if (g_saveStepHook) g_saveStepHook(*step);
}

const char* TypeName(uint8_t type) {
    switch (type) {
        case 1:
            return "an integer";
        case 2:
            return "a string";
        default:
            return "a byte block";
    }
}

// The temporary file a save of path writes first. Each process has its own:
// two copies of the game saving at once must not write into one file, or
// the one that renames first would publish a file the other is still writing.
std::string TempPath(const std::string& path, pid_t pid) {
    return path + ".tmp." + std::to_string(pid);
}

// Removes the temporary files that processes which no longer run left beside
// path, its own and its kept copies' (a process killed during a save leaves
// its own).
void RemoveStaleTemps(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string base = file.filename().string();
    std::error_code ec;
    fs::directory_iterator it(file.parent_path().empty() ? fs::path(".") : file.parent_path(), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const size_t mark = name.rfind(".tmp.");
        if (mark == std::string::npos || mark < base.size() || name.compare(0, base.size(), base) != 0) continue;
        const std::string digits = name.substr(mark + 5);
        if (digits.empty()) continue;
        if (digits.size() > 9 ||
            !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
            continue;
        const pid_t pid = pid_t(std::stol(digits));
        if (pid <= 0 || pid == ::getpid() || ::kill(pid, 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);
    }
}

// Writes all of data to the open file, syncs it and closes it; false (errno
// says why) when any of it failed. The file is closed either way.
bool WriteSyncedAndClose(int fd, std::string_view data, int* step) {
    bool ok = true;
    size_t written = 0;
    while (ok && written < data.size()) {
        const ssize_t n = WriteSome(fd, data.data() + written, std::min(kWriteChunk, data.size() - written));
        if (n < 0 && errno == EINTR) continue;
        if (n == 0) errno = ENOSPC;
        ok = n > 0;
        if (ok) written += size_t(n);
        WriteStep(step);
    }
    if (ok) {
        ok = ::fsync(fd) == 0;
        WriteStep(step);
    }
    if (::close(fd) != 0) ok = false;
    return ok;
}

// The rights and the group of the regular file at path (a link followed), so
// that a file written in its place keeps them; mode -1 when there is none.
struct stRights {
    int mode = -1;
    gid_t group = 0;
};

stRights RightsOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return {int(info.st_mode & 0777), info.st_gid};
}

// Gives the file just made those rights and that group. The group only where
// the player may (one she is in, or any for root).
void GiveRights(int fd, const stRights& rights) {
    if (rights.mode < 0) return;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && info.st_gid != rights.group && ::fchown(fd, uid_t(-1), rights.group) != 0) {
        // Not hers to give: the file has her own group, as every file she
        // makes, and is written all the same. Nothing is said, as the writer
        // thread has no debug output of its own.
    }
    ::fchmod(fd, mode_t(rights.mode));
}

// Writes data into a new file at temp with the rights of the file at
// rightsFrom, and syncs it; false (errno says why) when any of it failed, and
// then no file is left.
bool WriteTemp(const std::string& temp, const std::string& data, const std::string& rightsFrom, int* step) {
    const stRights rights = RightsOf(rightsFrom);
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    GiveRights(fd, rights);
    if (WriteSyncedAndClose(fd, data, step)) return true;
    const int error = errno;
    ::unlink(temp.c_str());
    errno = error;
    return false;
}

// Makes a new name in the folder of path durable; the file is complete either
// way.
void SyncFolder(const std::string& path, int* step) {
    const std::string folder = std::filesystem::path(path).parent_path().string();
    const int dir = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
        WriteStep(step);
    }
}

// Replaces the file at path with data: into a temporary file, fsync, then an
// atomic rename over the old file, so a crash at any moment leaves either the
// old file or the new one. On failure the old file is kept, no temporary file
// is left, and error holds the errno. The new file takes the rights and the
// group of the file at modeFrom (the one it replaces unless said otherwise):
// a player's own 0600 saved games stay hers alone, and saved games shared in
// a group stay shared.
bool WriteReplacing(const std::string& path, const std::string& data, int* step, int& error,
                    const std::string* modeFrom = nullptr) {
    const std::string temp = TempPath(path, ::getpid());
    bool ok = WriteTemp(temp, data, modeFrom ? *modeFrom : path, step);
    if (ok) {
        ok = ::rename(temp.c_str(), path.c_str()) == 0;
        WriteStep(step);
    }
    if (!ok) {
        error = errno;
        ::unlink(temp.c_str());
        return false;
    }
    SyncFolder(path, step);
    return true;
}

// "<base>", then "<base>.1" up to the last of TPrefsDB::kKeptCopies.
std::string KeptName(const std::string& base, int index) {
    return index == 0 ? base : base + "." + std::to_string(index);
}

// Moves the file at from to `to`, never over anything that stands there (a
// file, a link, a folder): EEXIST then.
bool MoveNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno != EINVAL && errno != ENOSYS) return false;
    // A file system without that flag: a link is made only where nothing is.
    if (::link(from.c_str(), to.c_str()) != 0) return false;
    ::unlink(from.c_str());
    return true;
}

// Gives the file at from the first free name of the copies kept at base: a
// copy kept before is never replaced, as a box may have named it, and two
// copies of the game keeping a file at once each make their own. The name
// given; empty when none is (errno says why, EEXIST when every name is taken).
std::string MoveToFreeName(const std::string& from, const std::string& base) {
    for (int i = 0; i < TPrefsDB::kKeptCopies; ++i) {
        const std::string name = KeptName(base, i);
        if (MoveNoReplace(from, name)) return name;
        if (errno != EEXIST) return std::string();
    }
    errno = EEXIST;
    return std::string();
}

// A save's or the emptying's write over the file at path, as WriteReplacing
// writes it, once the write check lets this copy write there; false with
// the failure or the refusal.
bool SaveReplacing(const std::string& path, const std::string& data, stFailure& failure) {
    // Asked before the temporary file is made in the folder checked: a folder
    // replaced after the look holds no temporary file of ours, so the rename
    // fails rather than land in another copy's folder.
    if (const TPrefsDB::WriteCheck check = g_writeCheck.load()) {
        if (std::string refusal = check(path); !refusal.empty()) {
            failure = {path, 0, true, std::move(refusal), g_savesWritten.load()};
            return false;
        }
    }
    int step = 0;
    int error = 0;
    if (WriteReplacing(path, data, &step, error)) {
        g_savesWritten.fetch_add(1);
        return true;
    }
    failure = FailureOf(path, error);
    return false;
}

// Writes background saves, one after another in the order they were asked
// for. It is created on first use and never destroyed, so a save asked for
// while static objects are destroyed still finds it; the process's normal
// exit waits for it and then writes any later save at once.
class SaveWriter {
public:
    // The process's writer; null when this process has queued nothing.
    static SaveWriter* Find() { return g_writer && g_writer->m_owner == ::getpid() ? g_writer : nullptr; }
    static SaveWriter& Get() {
        // A forked child has none of its parent's threads: it starts its own.
        if (!Find()) {
            g_writer = new SaveWriter();
            static const bool registered = (std::atexit(DrainAtExit), true);
            (void)registered;
        }
        return *g_writer;
    }

    void Queue(const std::string& path, std::string data) {
        std::unique_lock lock(m_mutex);
        if (m_stopped) {
            lock.unlock();
            if (stFailure failure; !SaveReplacing(path, data, failure)) SayFailure(failure);
            return;
        }
        // Each save holds the whole database: a newer one of the same file
        // replaces one that has not started.
        if (!m_jobs.empty() && m_jobs.back().first == path) {
            m_jobs.back().second = std::move(data);
        } else {
            m_jobs.emplace_back(path, std::move(data));
        }
        if (!m_thread.joinable()) m_thread = std::thread(&SaveWriter::Run, this);
        m_changed.notify_all();
    }

    // With wait set, blocks until nothing is queued or being written. Says
    // every failure since the last call; false when there was one.
    bool Collect(bool wait) {
        std::vector<stFailure> failures;
        {
            std::unique_lock lock(m_mutex);
            if (wait) m_changed.wait(lock, [this] { return m_jobs.empty() && !m_busy; });
            failures.swap(m_failures);
        }
        for (const stFailure& failure : failures) SayFailure(failure);
        return failures.empty();
    }

    // Nothing queued or being written.
    bool Idle() {
        std::lock_guard lock(m_mutex);
        return m_jobs.empty() && !m_busy;
    }

    // Blocks at most that long until nothing is queued or being written;
    // says nothing.
    bool Drain(std::chrono::milliseconds most) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, most, [this] { return m_jobs.empty() && !m_busy; });
    }

private:
    static void DrainAtExit() {
        SaveWriter* writer = Find();
        if (!writer) return;
        writer->Collect(true);
        {
            std::lock_guard lock(writer->m_mutex);
            writer->m_stopped = true;
        }
        writer->m_changed.notify_all();
        if (writer->m_thread.joinable()) writer->m_thread.join();
    }

    void Run() {
        std::unique_lock lock(m_mutex);
        for (;;) {
            m_changed.wait(lock, [this] { return m_stopped || !m_jobs.empty(); });
            if (m_jobs.empty()) return;
            auto [path, data] = std::move(m_jobs.front());
            m_jobs.pop_front();
            m_busy = true;
            lock.unlock();
            stFailure failure;
            const bool ok = SaveReplacing(path, data, failure);
            lock.lock();
            m_busy = false;
            if (!ok) {
                m_failures.push_back(std::move(failure));
                g_failureToLookAt.store(true, std::memory_order_release);
            }
            m_changed.notify_all();
        }
    }

    static inline SaveWriter* g_writer = nullptr;
    const pid_t m_owner = ::getpid();
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::pair<std::string, std::string>> m_jobs;
    std::vector<stFailure> m_failures;
    bool m_busy = false;
    bool m_stopped = false;
    std::thread m_thread;
};

}  // namespace

TPrefsDB::TPrefsDB(bool load) {
    if (load) LoadFile();
}

TPrefsDB::~TPrefsDB() {
    WaitForBackgroundSaves();
}

bool TPrefsDB::WaitForBackgroundSaves() {
    SaveWriter* writer = SaveWriter::Find();
    return !writer || writer->Collect(true);
}

bool TPrefsDB::FinishBackgroundSaves(uint32_t timeoutMs) {
    SaveWriter* writer = SaveWriter::Find();
    return !writer || writer->Drain(std::chrono::milliseconds(timeoutMs));
}

void TPrefsDB::SetSaveStepHook(SaveStepHook hook) {
    g_saveStepHook = hook;
}

void TPrefsDB::SetWriteFault(int error) {
    g_writeFault.store(error, std::memory_order_relaxed);
}

void TPrefsDB::SetWriteCheck(WriteCheck check) {
    g_writeCheck.store(check);
}

bool TPrefsDB::CanSave(std::string& reason) {
    const std::string path = TFile::ResolvePath(kFileName);
    const std::string folder = std::filesystem::path(path).parent_path().string();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    // A file where the folder should be answers "exists"; the probe's open
    // below says what is wrong with it.
    int error = ec && ec != std::errc::file_exists ? ec.value() : 0;
    if (!error) {
        // A name of its own, so a background save's temporary file is left
        // alone; a process ended here leaves it for RemoveStaleTemps.
        const std::string probe = path + ".probe.tmp." + std::to_string(::getpid());
        const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0) {
            error = errno;
        } else {
            if (!WriteSyncedAndClose(fd, "probe", nullptr)) error = errno;
            ::unlink(probe.c_str());
        }
    }
    if (!error) {
        const std::string unreadable = UnreadableReason(path);
        if (unreadable.empty()) return true;
        reason = unreadable;
        pfWriteDbg("TPrefsDB: %s", unreadable.c_str());
        return false;
    }
    reason = ReasonText(error, path);
    pfWriteDbg("TPrefsDB: nothing can be saved in %s (%s)", folder.c_str(), std::strerror(error));
    return false;
}

std::string TPrefsDB::TakeSaveFailure(uint64_t* savesBefore) {
    // Taken before the look: a failure met meanwhile sets it again and is
    // found by the next call.
    if (!g_failureToLookAt.exchange(false, std::memory_order_acq_rel)) return {};
    // Says (and so notes) the failures the writer has met so far.
    if (SaveWriter* writer = SaveWriter::Find()) writer->Collect(false);
    std::lock_guard lock(g_untoldMutex);
    std::string reason;
    reason.swap(g_untoldFailure);
    if (savesBefore) *savesBefore = g_untoldSavesBefore;
    g_untoldSavesBefore = 0;
    return reason;
}

uint64_t TPrefsDB::SavesWritten() {
    return g_savesWritten.load();
}

bool TPrefsDB::TakeSavesSettled() {
    // SavesWritten as the last true was given.
    static std::atomic<uint64_t> settled{0};
    const uint64_t written = g_savesWritten.load();
    if (written == settled.load()) return false;
    if (SaveWriter* writer = SaveWriter::Find(); writer && !writer->Idle()) return false;
    settled.store(written);
    return true;
}

bool TPrefsDB::SetCurrentUser(int index) {
    if (index == -1) {
        m_current = -1;
        return true;
    }
    if (index < 0 || index > GetNumUsers()) {
        pfWriteDbg("TPrefsDB: no profile %d to select", index);
        return false;
    }
    if (index == GetNumUsers()) m_users.emplace_back();
    m_current = index;
    return true;
}

bool TPrefsDB::DeleteUser(int index) {
    if (index < 0 || index >= GetNumUsers()) return false;
    m_users.erase(m_users.begin() + index);
    if (m_current == index) {
        m_current = -1;
    } else if (m_current > index) {
        --m_current;
    }
    return true;
}

const TPrefsDB::Area* TPrefsDB::FindArea(int user) const {
    if (user == kGlobal) return &m_global;
    if (user == kCurrentUser) user = m_current;
    if (user < 0 || user >= GetNumUsers()) return nullptr;
    return &m_users[size_t(user)];
}

TPrefsDB::Area* TPrefsDB::FindArea(int user) {
    return const_cast<Area*>(static_cast<const TPrefsDB*>(this)->FindArea(user));
}

const TPrefsDB::stValue* TPrefsDB::Find(std::string_view key, int user, EType type, bool report) const {
    const Area* area = FindArea(user);
    if (!area) return nullptr;
    auto it = area->find(key);
    if (it == area->end()) return nullptr;
    if (it->second.type == type) return &it->second;
    const int index = user == kCurrentUser ? m_current : user;
    if (report && m_reported.emplace(index, std::string(key)).second) {
        const std::string where = index == kGlobal ? "the global area" : "profile " + std::to_string(index);
        pfWriteDbg("TPrefsDB: \"%.*s\" in %s holds %s, not %s; it is not used", int(key.size()), key.data(),
                   where.c_str(), TypeName(it->second.type), TypeName(type));
    }
    return nullptr;
}

void TPrefsDB::Store(std::string_view key, stValue value, int user, bool saveNow) {
    Area* area = FindArea(user);
    if (!area) return;
    auto it = area->find(key);
    if (it == area->end()) {
        area->emplace(std::string(key), std::move(value));
    } else {
        it->second = std::move(value);
    }
    if (saveNow) SavePrefs();
}

std::vector<std::string> TPrefsDB::GetKeys(int user) const {
    std::vector<std::string> keys;
    if (const Area* area = FindArea(user)) {
        for (const auto& entry : *area) keys.push_back(entry.first);
    }
    return keys;
}

int TPrefsDB::GetInt(std::string_view key, int def, int user) const {
    const stValue* v = Find(key, user, kInt);
    return v ? v->number : def;
}

void TPrefsDB::SetInt(std::string_view key, int value, int user, bool saveNow) {
    stValue v;
    v.type = kInt;
    v.number = value;
    Store(key, std::move(v), user, saveNow);
}

str TPrefsDB::GetString(std::string_view key, std::string_view def, int user) const {
    const stValue* v = Find(key, user, kString);
    return v ? str(v->bytes) : str(def);
}

void TPrefsDB::SetString(std::string_view key, std::string_view value, int user, bool saveNow) {
    stValue v;
    v.type = kString;
    v.bytes.assign(value);
    Store(key, std::move(v), user, saveNow);
}

void TPrefsDB::SetBinary(std::string_view key, const void* data, size_t size, int user, bool saveNow) {
    if (!data && size > 0) return;
    stValue v;
    v.type = kBinary;
    if (size > 0) v.bytes.assign(static_cast<const char*>(data), size);
    Store(key, std::move(v), user, saveNow);
}

long TPrefsDB::GetBinary(std::string_view key, void* buffer, size_t capacity, int user) const {
    const stValue* v = Find(key, user, kBinary, false);
    if (!v) return -1;
    if (!buffer) return long(v->bytes.size());
    if (v->bytes.size() > capacity) return -2;
    if (!v->bytes.empty()) std::memcpy(buffer, v->bytes.data(), v->bytes.size());
    return 0;
}

// ---- the file ----

bool TPrefsDB::LoadFile() {
    WaitForBackgroundSaves();
    const std::string path = TFile::ResolvePath(kFileName);
    RemoveStaleTemps(path);
    m_keptCopy.clear();
    // Anything there but a regular file that can be read (no right to read
    // it, a FIFO, a folder, a link to a device) starts the database empty,
    // and every save leaves it as it is.
    m_unreadable = UnreadableReason(path);
    std::string data;
    if (m_unreadable.empty() && !TFile::ReadPath(path, data)) {
        // Gone, or turned into something else, since the look above.
        m_unreadable = UnreadableReason(path);
        if (m_unreadable.empty()) return true;
    }
    if (!m_unreadable.empty()) {
        pfWriteDbg("TPrefsDB: %s; an empty database is used", m_unreadable.c_str());
        return true;
    }
    m_loadedSize = long(data.size());
    if (data.empty()) return true;
    if (Decode(data)) return true;
    m_global.clear();
    m_users.clear();
    m_current = -1;
    m_discarded = true;
    // The next save replaces the file; its bytes may still be recovered.
    std::string error;
    m_keptCopy = KeepFileCopy(kDamagedSuffix, error);
    if (!m_keptCopy.empty()) {
        pfWriteDbg("TPrefsDB: %s is damaged or not ours; it is kept as %s and an empty database is used",
                   path.c_str(), m_keptCopy.c_str());
    } else {
        // The file is the only copy of those saved games: nothing replaces it.
        m_unreadable = NotCopiedAside("the damaged saved games", error);
        pfWriteDbg("TPrefsDB: %s is damaged or not ours, and could not be kept (%s); an empty database is used, "
                   "and nothing is saved over the file",
                   path.c_str(), error.c_str());
    }
    return false;
}

std::string TPrefsDB::KeepFileCopy(std::string_view suffix, std::string& error) {
    WaitForBackgroundSaves();
    const std::string path = TFile::ResolvePath(kFileName);
    const std::string base = path + std::string(suffix);
    std::string data;
    if (!TFile::ReadAll(kFileName, data)) {
        error = "the file cannot be read";
        return std::string();
    }
    const auto allTaken = [&base] {
        return KeptName(base, 0) + " to " + KeptName(base, kKeptCopies - 1) + " are all taken";
    };
    // Written whole under a name of its own first, so no copy named in a
    // box is ever half written.
    const std::string temp = TempPath(base, ::getpid());
    int code = 0;
    if (WriteTemp(temp, data, path, nullptr)) {
        const std::string kept = MoveToFreeName(temp, base);
        code = errno;
        if (!kept.empty()) {
            SyncFolder(kept, nullptr);
            return kept;
        }
        ::unlink(temp.c_str());
        if (code == EEXIST) {
            error = allTaken();
            return std::string();
        }
    } else {
        code = errno;
    }
    // No room for a copy (a full disk): moving the file keeps it all the same,
    // and whoever empties or replaces it next writes a new one. An empty file
    // with the moved one's rights takes its place (it takes no room on the
    // disk), so that new one keeps them: a player's own 0600 saved games stay
    // hers alone.
    const std::string kept = MoveToFreeName(path, base);
    if (!kept.empty()) {
        const stRights rights = RightsOf(kept);
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) {
            GiveRights(fd, rights);
            ::close(fd);
        }
        return kept;
    }
    error = errno == EEXIST ? allTaken() : std::strerror(code);
    return std::string();
}

bool TPrefsDB::Decode(const std::string& data) {
    if (data.size() < kHeaderSize || std::memcmp(data.data(), kMagic, sizeof(kMagic)) != 0) return false;
    Reader in(data);
    in.Skip(sizeof(kMagic));
    uint32_t version = 0, checksum = 0, current = 0, users = 0;
    in.U32(version);
    in.U32(checksum);
    if (version != kFormatVersion || checksum != Checksum(data, kChecksumStart)) return false;
    in.U32(current);
    in.U32(users);
    // Every area takes at least its 4-byte entry count.
    if (users > in.Remaining() / 4) return false;

    Area global;
    std::vector<Area> profiles(users);
    for (uint32_t a = 0; a <= users; ++a) {
        Area& area = a == 0 ? global : profiles[a - 1];
        uint32_t entries = 0;
        if (!in.U32(entries) || entries > in.Remaining() / kMinEntrySize) return false;
        for (uint32_t e = 0; e < entries; ++e) {
            uint8_t type = 0;
            uint32_t keyLength = 0;
            std::string key;
            stValue value;
            if (!in.U8(type) || !in.U32(keyLength) || !in.Bytes(keyLength, key)) return false;
            if (type == kInt) {
                uint32_t n = 0;
                if (!in.U32(n)) return false;
                value.number = int32_t(n);
            } else if (type == kString || type == kBinary) {
                uint32_t length = 0;
                if (!in.U32(length) || !in.Bytes(length, value.bytes)) return false;
            } else {
                return false;
            }
            value.type = EType(type);
            area.emplace(std::move(key), std::move(value));
        }
    }
    if (in.Remaining() != 0) return false;

    m_global = std::move(global);
    m_users = std::move(profiles);
    const int32_t index = int32_t(current);
    m_current = index >= 0 && index < GetNumUsers() ? index : -1;
    return true;
}

std::string TPrefsDB::Encode(size_t& sizeOffset) const {
    sizeOffset = 0;
    // The exact size first, so the bytes are copied once into one buffer.
    size_t total = kHeaderSize;
    auto measure = [&total](const Area& area) {
        total += 4;
        for (const auto& [key, value] : area)
            total += kMinEntrySize + key.size() + (value.type == kInt ? 0 : value.bytes.size());
    };
    measure(m_global);
    for (const Area& area : m_users) measure(area);
    std::string out;
    out.reserve(total);
    out.assign(kMagic, sizeof(kMagic));
    PutU32(out, kFormatVersion);
    PutU32(out, 0);  // checksum, filled in last
    PutU32(out, uint32_t(int32_t(m_current)));
    PutU32(out, uint32_t(m_users.size()));
    auto putArea = [&](const Area& area, bool global) {
        PutU32(out, uint32_t(area.size()));
        for (const auto& [key, value] : area) {
            out += char(value.type);
            PutU32(out, uint32_t(key.size()));
            out += key;
            if (value.type == kInt) {
                if (global && key == m_sizeKey) sizeOffset = out.size();
                PutU32(out, uint32_t(value.number));
            } else {
                PutU32(out, uint32_t(value.bytes.size()));
                out += value.bytes;
            }
        }
    };
    putArea(m_global, true);
    for (const Area& area : m_users) putArea(area, false);
    return out;
}

std::string TPrefsDB::SealedFile() {
    if (!m_sizeKey.empty()) {
        auto it = m_global.find(m_sizeKey);
        if (it == m_global.end() || it->second.type != kInt) SetInt(m_sizeKey, 0, kGlobal);
    }
    size_t sizeOffset = 0;
    std::string data = Encode(sizeOffset);
    if (data.size() > size_t(INT_MAX)) {
        pfWriteDbg("TPrefsDB: the database has grown too large to save");
        return std::string();
    }
    if (sizeOffset) {
        PatchU32(data, sizeOffset, uint32_t(data.size()));
        m_global.find(m_sizeKey)->second.number = int32_t(data.size());
    }
    PatchU32(data, 12, Checksum(data, kChecksumStart));
    return data;
}

bool TPrefsDB::RefusesToSave() const {
    if (m_unreadable.empty()) return false;
    pfWriteDbg("TPrefsDB: not saved: %s", m_unreadable.c_str());
    NoteUntold(m_unreadable);
    return true;
}

std::string TPrefsDB::NotCopiedAside(const std::string& what, const std::string& error) {
    return KeptAsTheyAre(what, TFile::ResolvePath(kFileName), "could not be copied aside (" + error + ")");
}

bool TPrefsDB::EmptyFile() {
    if (RefusesToSave()) return false;
    WaitForBackgroundSaves();
    const std::string path = TFile::ResolvePath(kFileName);
    // Whatever stands there now is looked at too: another copy of the game
    // may have put it there since this database read the file.
    if (const std::string unreadable = UnreadableReason(path); !unreadable.empty()) {
        pfWriteDbg("TPrefsDB: not emptied: %s", unreadable.c_str());
        NoteUntold(unreadable);
        return false;
    }
    if (stFailure failure; !SaveReplacing(path, std::string(), failure)) {
        SayFailure(failure);
        return false;
    }
    return true;
}

bool TPrefsDB::SavePrefs() {
    if (RefusesToSave()) return false;
    // A queued older save must not land over this one.
    WaitForBackgroundSaves();
    const std::string data = SealedFile();
    if (data.empty()) return false;
    if (stFailure failure; !SaveReplacing(TFile::ResolvePath(kFileName), data, failure)) {
        SayFailure(failure);
        return false;
    }
    return true;
}

void TPrefsDB::SavePrefsInBackground() {
    if (RefusesToSave()) return;
    std::string data = SealedFile();
    if (data.empty()) return;
    SaveWriter& writer = SaveWriter::Get();
    writer.Collect(false);
    writer.Queue(TFile::ResolvePath(kFileName), std::move(data));
}

}  // namespace PG50
