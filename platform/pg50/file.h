// Plain file access.
//
// Names may use '/' or '\\' as separators and may differ in letter case from
// the file on disk: game data names files either way. A name starting with
// "user:" lives in the per-user data folder, $XDG_DATA_HOME/<publisher>/<game>/
// (or ~/.local/share/... where XDG_DATA_HOME is unset or not an absolute
// path), where publisher and game are the kPublisherName and kGameName
// settings. Every name given to this class stays inside the game's folders
// (see ResolvePath).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace PG50 {

class TFile {
public:
    // The game's data folder, relative to the folder the game runs in.
    static constexpr const char* kAssetFolder = "assets/";
    // A file or folder changed this recently may change again within the same
    // timestamp, so what the file system says of it is trusted only once it
    // has been still this long: any change after that gives it a later time.
    static constexpr int kSettledSeconds = 2;

    enum EOpenMode { kRead = 0, kWrite = 1, kAppend = 2 };
    enum ESeekMode { kSeekCurrent = 0, kSeekStart = 1, kSeekEnd = 2 };

    TFile() = default;
    ~TFile();
    TFile(const TFile&) = delete;
    TFile& operator=(const TFile&) = delete;

    // Mode 0 reads, 1 creates or truncates for writing, 2 appends. Writing
    // creates missing folders. Answers false and stays closed on failure.
    bool Open(const char* name, int mode = kRead);
    void Close();
    bool IsOpen() const { return m_file != nullptr; }

    // Bytes read; 0 at the end or on error.
    size_t Read(void* buffer, size_t bytes);
    bool Write(const void* buffer, size_t bytes);
    // Mode 1 counts from the start, 0 from the current position, 2 from the end.
    bool Seek(long offset, int mode = kSeekStart);
    long Tell() const;
    // Size in bytes; -1 when closed.
    long Size() const;

    static bool Exists(const char* name);
    // Reads a whole file; false when it cannot be opened.
    static bool ReadAll(const char* name, std::string& out);
    // ReadAll of a path on disk as it stands (one ResolvePath gave), with no
    // lookup of the name.
    static bool ReadPath(const std::string& path, std::string& out);

    // The path on disk for a name: the "user:" prefix expanded, separators
    // normalised, "." and "folder/.." folded away, and each component matched
    // without regard to case when the exact name does not exist. A relative
    // name that exists neither as given nor in any case resolves inside
    // kAssetFolder when it exists there (game data names its files relative to
    // that folder); writing never takes that fallback. A name that matches
    // nothing comes back normalised, so writing to it creates it.
    // Names come from game data, which may be modded or downloaded, so they
    // stay inside the game: a name that climbs out with "..", or an absolute
    // path outside both the folder the game runs in and the user's data
    // folder, answers empty (and Open fails), with a debug line naming it.
    static std::string ResolvePath(const std::string& name);
    // The same lookup, without the asset-folder fallback, for a path the
    // engine chose itself outside the game (an export into the player's
    // documents, a screenshot asked for by the environment): never confined.
    static std::string ResolveOwnPath(const std::string& name);
    // While one lives on a thread, each name of the game's data (a relative
    // name outside the player's folder) is looked up on disk once on that
    // thread: the run loop holds one through each frame's update and drawing,
    // in which the same pictures, templates and atlas files are asked for many
    // times over (every piece of a board, every button of a menu), and a
    // lookup costs several file-system calls. A file opened for writing here,
    // or made or removed elsewhere with ForgetLookups, sends every name back
    // to the disk. Names in the player's folder and absolute paths are always
    // looked up.
    class TFrameLookups {
    public:
        TFrameLookups();
        ~TFrameLookups();
        TFrameLookups(const TFrameLookups&) = delete;
        TFrameLookups& operator=(const TFrameLookups&) = delete;
    };
    // A file of the game's folders was made, replaced or removed other than
    // by writing through this class: lookups kept by any thread are dropped.
    static void ForgetLookups();
    // Names the calling thread has looked up on disk (those a TFrameLookups
    // answered from memory do not count).
    static uint64_t GetLookupsOnThisThread();
    // File-system calls the calling thread's lookups made (checks that a path
    // or folder is there, folders read).
    static uint64_t GetFileChecksOnThisThread();

    // The per-user data folder, ending in '/'; created on demand. A folder that
    // cannot be made is said once on the debug output, with the reason.
    static std::string UserFolder();
    // Called on the caller's thread each time UserFolder has just made the
    // folder (at the first start, or again after it was removed or stood
    // where a file was), with the folder: what the game holds on its folder
    // is taken there again. One listener; null for none.
    using FolderMadeListener = void (*)(const std::string& folder);
    static void SetUserFolderMadeListener(FolderMadeListener listener);

private:
    std::FILE* m_file = nullptr;
};

}  // namespace PG50
