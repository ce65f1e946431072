#include "pg50/file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <limits>
#include <mutex>
#include <system_error>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/str.h"

namespace fs = std::filesystem;

namespace PG50 {

namespace {

constexpr const char kUserPrefix[] = "user:";

// A folder's entries as last read, with what identifies that state of the
// folder. Names given from the asset folder are tried from the game's folder
// first, and atlas files are looked for in every folder of pictures, so the
// same folders are read again and again while nothing in them changes.
struct TFolderListing {
    dev_t device = 0;
    ino_t inode = 0;
    timespec modified{};
    timespec changed{};
    std::vector<std::string> names;  // in the order the folder gave them
    std::vector<std::string> lowered;
};

constexpr size_t kMaxListings = 256;

std::mutex g_listingsLock;
std::unordered_map<std::string, TFolderListing> g_listings;

// Frames held on this thread (TFrameLookups), and the count of files written
// or removed through this layer, which ends what a frame kept.
thread_local int t_frameLookups = 0;
std::atomic<uint32_t> g_fileChanges{0};
// Folders whose kept listing this thread checked against the disk in the
// frame under way: within the frame the listing answers without a check.
thread_local std::unordered_set<std::string> t_checkedFolders;
thread_local uint32_t t_checkedChanges = 0;
// File-system calls this thread's lookups made.
thread_local uint64_t t_fileChecks = 0;

bool Exists(const std::string& path) {
    ++t_fileChecks;
    std::error_code ec;
    return fs::exists(path, ec);
}

bool SameTime(const timespec& a, const timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Describes(const TFolderListing& listing, const struct stat& folder) {
    return listing.device == folder.st_dev && listing.inode == folder.st_ino &&
           SameTime(listing.modified, folder.st_mtim) && SameTime(listing.changed, folder.st_ctim);
}

// The folder's entries, "." and ".." left out, into the listing's names and
// their lowered forms; false when the folder could not be read to its end.
// Read with the plain directory calls: a folder's first listing falls in the
// frame that first looks for a file there, and the standard library's
// iterator builds a path object and parses it again for each entry.
bool ReadFolder(const std::string& folder, TFolderListing& listing) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return false;
    bool read = true;
    for (;;) {
        errno = 0;
        const dirent* entry = readdir(dir);
        if (!entry) {
            read = errno == 0;
            break;
        }
        const char* name = entry->d_name;
        if (name[0] == '.' && (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'))) continue;
        listing.names.emplace_back(name);
        listing.lowered.push_back(pf_utf8::to_lower(listing.names.back()));
    }
    closedir(dir);
    return read;
}

// The entry of `folder` whose name equals `part` ignoring case (the first the
// folder gives), read from the folder or from its listing while it is unchanged.
// `isFolder`, when given, tells whether the folder itself is there.
bool FindIgnoringCase(const std::string& folder, const std::string& part, std::string& match,
                      bool* isFolder = nullptr, bool* complete = nullptr) {
    // Whether a miss is an answer: false when the folder could not be read
    // to its end (no right to list it, too many open files).
    if (complete) *complete = true;
    const std::string wanted = pf_utf8::to_lower(part);
    auto find = [&](const TFolderListing& listing) {
        for (size_t i = 0; i < listing.names.size(); ++i) {
            if (listing.names[i].size() != part.size() || listing.lowered[i] != wanted) continue;
            match = listing.names[i];
            return true;
        }
        return false;
    };
    const bool inFrame = t_frameLookups > 0;
    if (inFrame) {
        const uint32_t changes = g_fileChanges.load(std::memory_order_acquire);
        if (changes != t_checkedChanges) {
            t_checkedFolders.clear();
            t_checkedChanges = changes;
        }
        if (t_checkedFolders.count(folder) != 0) {
            std::lock_guard<std::mutex> lock(g_listingsLock);
            const auto it = g_listings.find(folder);
            if (it != g_listings.end()) {
                if (isFolder) *isFolder = true;
                return find(it->second);
            }
        }
    }
    const auto checked = [&] {
        if (inFrame && t_checkedFolders.size() < kMaxListings) t_checkedFolders.insert(folder);
    };
    struct stat info{};
    ++t_fileChecks;
    const bool there = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    if (isFolder) *isFolder = there;
    if (!there) return false;
    {
        std::lock_guard<std::mutex> lock(g_listingsLock);
        const auto it = g_listings.find(folder);
        if (it != g_listings.end() && Describes(it->second, info)) {
            checked();
            return find(it->second);
        }
    }
    TFolderListing listing;
    listing.device = info.st_dev;
    listing.inode = info.st_ino;
    listing.modified = info.st_mtim;
    listing.changed = info.st_ctim;
    ++t_fileChecks;
    const bool read = ReadFolder(folder, listing);
    const bool found = find(listing);
    if (!read && complete) *complete = false;
    const time_t settled = std::time(nullptr) - TFile::kSettledSeconds;
    if (read && info.st_mtim.tv_sec < settled) {
        std::lock_guard<std::mutex> lock(g_listingsLock);
        if (g_listings.size() >= kMaxListings) g_listings.clear();
        g_listings[folder] = std::move(listing);
        checked();
    }
    return found;
}

// Whether a relative path's first part is in no case in the working folder
// (so nothing below it is there): the folder's listing tells, without a look
// at the disk when this frame checked it already. Asset names are tried from
// the game's folder first, and their first part is seldom there.
bool FirstPartMissing(const std::string& path) {
    if (path[0] == '/') return false;
    const std::string first = path.substr(0, path.find('/'));
    if (first.empty() || first == "." || first == "..") return false;
    std::string match;
    bool isFolder = false;
    bool complete = false;
    return !FindIgnoringCase(".", first, match, &isFolder, &complete) && isFolder && complete;
}

// Replaces each component that does not exist by a case-insensitive match in
// its folder, if there is one. `found` tells whether the result exists.
std::string FixCase(const std::string& path, bool& found) {
    found = false;
    if (path.empty()) return path;
    // Past a component that is not there in any case, nothing below it is.
    // Within a frame the first part is looked for first, as that is mostly
    // free; outside one only when the path is not there as written.
    const bool inFrame = t_frameLookups > 0;
    bool missing = inFrame && FirstPartMissing(path);
    if (!missing && Exists(path)) {
        found = true;
        return path;
    }
    if (!inFrame) missing = FirstPartMissing(path);
    // Most names that are not there as written lie in a folder that is (a
    // picture's atlas file looked for in every folder of pictures, a name of
    // the asset folder tried from the game's folder first): then only the last
    // part is looked up, in that folder's listing.
    const size_t slash = path.rfind('/');
    if (!missing && slash != std::string::npos && slash > 0 && slash + 1 < path.size()) {
        const std::string folder = path.substr(0, slash + 1);
        const std::string last = path.substr(slash + 1);
        bool isFolder = false;
        std::string match;
        if (last != "." && last != ".." && FindIgnoringCase(folder, last, match, &isFolder)) {
            const std::string fixed = folder + match;
            found = Exists(fixed);
            return fixed;
        }
        if (isFolder) return path;
    }
    const bool absolute = path[0] == '/';
    std::string current = absolute ? "/" : "";
    size_t pos = absolute ? 1 : 0;
    while (pos <= path.size()) {
        size_t next = path.find('/', pos);
        if (next == std::string::npos) next = path.size();
        std::string part = path.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty()) continue;
        std::string candidate = current + part;
        std::string match;
        if (!missing && !Exists(candidate)) {
            if (part != "." && part != ".." && FindIgnoringCase(current.empty() ? "." : current, part, match))
                candidate = current + match;
            else
                missing = true;
        }
        current = candidate;
        if (pos <= path.size()) current += '/';
    }
    if (!current.empty() && current.back() == '/' && path.back() != '/') current.pop_back();
    // Unchanged, it is the path that was not there.
    found = !missing && current != path && Exists(current);
    return current;
}

}  // namespace

namespace {

// The user's data folder by the XDG rules; the working folder without a home.
// XDG_DATA_HOME counts only as an absolute path: a relative one ("~/..." the
// shell did not expand) would hold the saved games in whichever folder the
// game was started from.
std::string DataHome() {
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg && *xdg == '/') return std::string(xdg);
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share";
    return std::string(".");
}

std::atomic<TFile::FolderMadeListener> g_folderMadeListener{nullptr};

}  // namespace

void TFile::SetUserFolderMadeListener(FolderMadeListener listener) {
    g_folderMadeListener.store(listener);
}

std::string TFile::UserFolder() {
    const std::string base = DataHome();
    std::string publisher = TPlatform::GetConfig(TPlatform::kPublisherName, "");
    std::string game = TPlatform::GetConfig(TPlatform::kGameName, "");
    // Settings are ours, but keep them from walking out of the data folder.
    auto clean = [](std::string s) {
        std::replace(s.begin(), s.end(), '/', '_');
        std::replace(s.begin(), s.end(), '\\', '_');
        if (s == "." || s == "..") s = "_";
        return s;
    };
    std::string folder = base + "/";
    if (!publisher.empty()) folder += clean(publisher) + "/";
    if (!game.empty()) folder += clean(game) + "/";
    std::error_code ec;
    const bool made = fs::create_directories(folder, ec);
    const FolderMadeListener listener = g_folderMadeListener.load();
    if (made && !ec && listener) listener(folder);
    // With the trailing '/', a file where the folder should be answers
    // "exists", which says nothing of what is wrong.
    if (ec == std::errc::file_exists) ec = std::make_error_code(std::errc::not_a_directory);
    // Every user file passes through here; say a folder that cannot be made
    // once, with the system's reason, and let each read or write fail as usual.
    static std::string reported;
    if (ec && folder != reported) {
        reported = folder;
        pfWriteDbg("TFile: the user folder %s cannot be made (%s); nothing can be saved there", folder.c_str(),
                   ec.message().c_str());
    }
    return folder;
}

namespace {

// The name with '/' separators and "." and "folder/.." folded away, as game
// data means them: ".." is taken from the name itself, so the path handed to
// the system holds none. False when a ".." climbs above the name's start.
bool FoldName(const std::string& name, std::string& folded) {
    std::vector<std::string> parts;
    size_t pos = 0;
    while (pos <= name.size()) {
        size_t next = name.find_first_of("/\\", pos);
        if (next == std::string::npos) next = name.size();
        const std::string part = name.substr(pos, next - pos);
        pos = next + 1;
        if (part.empty() || part == ".") continue;
        if (part != "..") {
            parts.push_back(part);
        } else if (parts.empty()) {
            return false;
        } else {
            parts.pop_back();
        }
    }
    const bool absolute = !name.empty() && (name[0] == '/' || name[0] == '\\');
    folded.assign(absolute ? 1 : 0, '/');
    for (size_t i = 0; i < parts.size(); ++i) folded += (i ? "/" : "") + parts[i];
    const char last = name.empty() ? '\0' : name.back();
    if (!parts.empty() && (last == '/' || last == '\\')) folded += '/';
    return true;
}

// Whether an absolute, folded path lies in a folder (or is the folder).
bool Inside(const std::string& path, std::string folder) {
    if (folder.empty() || !FoldName(folder, folder)) return false;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    if (folder == "/") return true;
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The folder as an absolute path; empty when the working folder is unknown.
std::string AbsoluteFolder(const std::string& folder) {
    if (!folder.empty() && folder[0] == '/') return folder;
    std::error_code ec;
    const fs::path working = fs::current_path(ec);
    return ec ? std::string() : working.string() + "/" + folder;
}

// The name's path without the asset-folder fallback: the only form a write
// may use, so writing never lands inside the game's data by accident. With
// `confined`, a name from game data stays inside the game: relative to the
// folder the game runs in, inside the user's data folder, or an absolute path
// into one of those two; anything else answers empty, with a debug line.
// Symbolic links inside those folders are followed: they are the installed
// game's own files, not something a name can make.
std::string ResolveDirect(const std::string& name, bool& isUser, bool& found, bool confined) {
    std::string path = name;
    std::replace(path.begin(), path.end(), '\\', '/');
    isUser = path.rfind(kUserPrefix, 0) == 0;
    if (isUser) path.erase(0, sizeof(kUserPrefix) - 1);
    if (!confined) {
        while (isUser && !path.empty() && path[0] == '/') path.erase(0, 1);
        return FixCase(isUser ? TFile::UserFolder() + path : path, found);
    }
    std::string folded;
    bool inside = false;
    if (isUser) {
        while (!path.empty() && path[0] == '/') path.erase(0, 1);
        inside = FoldName(path, folded);
        folded = TFile::UserFolder() + folded;
    } else if (FoldName(path, folded)) {
        inside = folded.empty() || folded[0] != '/' || Inside(folded, AbsoluteFolder(".")) ||
                 Inside(folded, AbsoluteFolder(TFile::UserFolder()));
    }
    if (!inside) {
        pfWriteDbg("TFile: \"%s\" lies outside the game's folders; not opened", name.c_str());
        return std::string();
    }
    return FixCase(folded, found);
}

// What a frame's lookups found, kept on the thread that holds a
// TFrameLookups, while no file was written or removed through this layer.
struct stResolved {
    std::string path;
    bool found = false;
};
// A frame that asks for more names than this starts over, and names longer
// than a path can be are not kept, so what is kept stays small whatever the
// data asks for.
constexpr size_t kMaxFrameLookups = 4096;
constexpr size_t kMaxKeptName = 4096;
thread_local std::unordered_map<std::string, stResolved> t_resolved;
thread_local uint32_t t_resolvedChanges = 0;

// A name of the game's data: relative, outside the player's folder.
bool IsGameDataName(const std::string& name) {
    return !name.empty() && name[0] != '/' && name[0] != '\\' && name.rfind(kUserPrefix, 0) != 0;
}

std::string LookUp(const std::string& name, bool& found);

// ResolvePath, telling whether the path it gives is there.
std::string Resolve(const std::string& name, bool& found) {
    if (t_frameLookups == 0 || name.size() > kMaxKeptName || !IsGameDataName(name)) return LookUp(name, found);
    const uint32_t changes = g_fileChanges.load(std::memory_order_acquire);
    if (changes != t_resolvedChanges) {
        t_resolved.clear();
        t_resolvedChanges = changes;
    }
    if (const auto it = t_resolved.find(name); it != t_resolved.end()) {
        found = it->second.found;
        return it->second.path;
    }
    std::string path = LookUp(name, found);
    if (t_resolved.size() >= kMaxFrameLookups) t_resolved.clear();
    t_resolved.emplace(name, stResolved{path, found});
    return path;
}

thread_local uint64_t t_lookups = 0;

std::string LookUp(const std::string& name, bool& found) {
    ++t_lookups;
    bool isUser = false;
    found = false;
    std::string path = ResolveDirect(name, isUser, found, true);
    if (isUser || path.empty() || path[0] == '/' || found) return path;
    // Game data names its files relative to the asset folder.
    std::string inAssets = FixCase(std::string(TFile::kAssetFolder) + path, found);
    return found ? inAssets : path;
}

}  // namespace

TFile::TFrameLookups::TFrameLookups() {
    ++t_frameLookups;
}

TFile::TFrameLookups::~TFrameLookups() {
    if (--t_frameLookups == 0) {
        t_resolved.clear();
        t_checkedFolders.clear();
    }
}

uint64_t TFile::GetLookupsOnThisThread() {
    return t_lookups;
}

uint64_t TFile::GetFileChecksOnThisThread() {
    return t_fileChecks;
}

void TFile::ForgetLookups() {
    g_fileChanges.fetch_add(1, std::memory_order_acq_rel);
}

std::string TFile::ResolvePath(const std::string& name) {
    bool found = false;
    return Resolve(name, found);
}

std::string TFile::ResolveOwnPath(const std::string& name) {
    bool isUser = false;
    bool found = false;
    return ResolveDirect(name, isUser, found, false);
}

TFile::~TFile() {
    Close();
}

bool TFile::Open(const char* name, int mode) {
    Close();
    if (!name || !*name) return false;
    const bool writing = mode == kWrite || mode == kAppend;
    bool isUser = false;
    bool found = false;
    const std::string path = writing ? ResolveDirect(name, isUser, found, true) : Resolve(name, found);
    if (path.empty() || (!writing && !found)) return false;
    const char* fmode = "rb";
    if (writing) {
        std::error_code ec;
        const fs::path parent = fs::path(path).parent_path();
        if (!parent.empty()) fs::create_directories(parent, ec);
        fmode = mode == kWrite ? "wb" : "ab";
    } else {
        std::error_code ec;
        if (fs::is_directory(path, ec)) return false;
    }
    m_file = std::fopen(path.c_str(), fmode);
    // The file may be new (or its folders): names looked up before see it.
    if (writing) ForgetLookups();
    return m_file != nullptr;
}

void TFile::Close() {
    if (m_file) std::fclose(m_file);
    m_file = nullptr;
}

size_t TFile::Read(void* buffer, size_t bytes) {
    if (!m_file || !buffer || bytes == 0) return 0;
    return std::fread(buffer, 1, bytes, m_file);
}

bool TFile::Write(const void* buffer, size_t bytes) {
    if (!m_file) return false;
    if (bytes == 0) return true;
    return buffer && std::fwrite(buffer, 1, bytes, m_file) == bytes;
}

bool TFile::Seek(long offset, int mode) {
    if (!m_file) return false;
    const int whence = mode == kSeekStart ? SEEK_SET : mode == kSeekEnd ? SEEK_END : SEEK_CUR;
    return std::fseek(m_file, offset, whence) == 0;
}

long TFile::Tell() const {
    return m_file ? std::ftell(m_file) : -1;
}

long TFile::Size() const {
    if (!m_file) return -1;
    const long here = std::ftell(m_file);
    std::fseek(m_file, 0, SEEK_END);
    const long size = std::ftell(m_file);
    std::fseek(m_file, here, SEEK_SET);
    return size;
}

bool TFile::Exists(const char* name) {
    if (!name || !*name) return false;
    std::error_code ec;
    bool found = false;
    const std::string path = Resolve(name, found);
    return found && !fs::is_directory(path, ec);
}

bool TFile::ReadAll(const char* name, std::string& out) {
    if (!name || !*name) return false;
    bool found = false;
    const std::string path = Resolve(name, found);
    if (path.empty() || !found) return false;
    return ReadPath(path, out);
}

bool TFile::ReadPath(const std::string& path, std::string& out) {
    // A file read whole takes one open, one fstat (its size and kind) and
    // its reads: no stream buffer, and no seeks for a plain file. Each
    // file-system call costs several microseconds, and a click may read a
    // file. Anything else (a device) is as long as a seek to its end says; a
    // pipe, which cannot seek, reads nothing; nor does its open wait for a
    // writer that may never come.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return false;
    struct stat info{};
    int64_t size = -1;
    if (fstat(fd, &info) == 0 && !S_ISDIR(info.st_mode)) {
        if (S_ISREG(info.st_mode)) {
            size = int64_t(info.st_size);
        } else if (const off_t end = ::lseek(fd, 0, SEEK_END); end >= 0 && ::lseek(fd, 0, SEEK_SET) == 0) {
            size = int64_t(end);
        }
    }
    if (size < 0 || uint64_t(size) > uint64_t(std::numeric_limits<long>::max())) {
        ::close(fd);
        return false;
    }
    std::string data(size_t(size), '\0');
    size_t got = 0;
    while (got < data.size()) {
        const ssize_t n = ::read(fd, data.data() + got, data.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        got += size_t(n);
    }
    ::close(fd);
    if (got != data.size()) return false;
    out = std::move(data);
    return true;
}

}  // namespace PG50
