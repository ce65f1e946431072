// TPrefsDB: the per-user preferences database, "user:prefsdb.dat".
//
// It holds a global area and a list of profiles; each area maps keys to
// integers, strings or byte blocks. The area argument of every call is -1 for
// the global area, -2 for the current profile, 0 and up for a profile by
// index. With no current profile, reads of -2 answer their default and writes
// to it do nothing.
//
// Changes live in memory until SavePrefs (or a setter with saveNow) writes the
// whole database: into a temporary file, fsync, then an atomic rename over the
// old file, so a crash at any moment leaves either the old file or the new one.
// SavePrefsInBackground takes the database's bytes at once and leaves that
// write to a writer thread, so the caller never waits on the disk; reading the
// file, a direct save, a database's end and the process's normal exit all wait
// for the writes still queued.
// Integers are stored fixed-width, so changing one never changes the file's
// size. The framework's encryption-key setting is accepted and not used: the
// file is stored as it is.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "pg50/str.h"

namespace PG50 {

class TPrefsDB {
public:
    static constexpr int kGlobal = -1;
    static constexpr int kCurrentUser = -2;
    // The file every database reads and writes.
    static constexpr const char* kFileName = "user:prefsdb.dat";
    // Where KeepFileCopy keeps a file that is not used.
    static constexpr const char* kDamagedSuffix = ".damaged";
    // How many copies of one kind KeepFileCopy keeps at most, the first
    // included: a bound, so a folder full of them is said, not searched.
    static constexpr int kKeptCopies = 100;

    // With load set the file is read at once. A missing or empty file gives an
    // empty database. So does a damaged one, or one that is not ours: its bytes
    // are kept first as the file's name + kDamagedSuffix (or the free name
    // KeepFileCopy gives after it), with a debug line (where no copy can be
    // made, the file is left as it is and never saved over). So does a file
    // that cannot be read (no right to read it, not a regular file, a link to
    // a device): it is left as it is, and this database never saves over it.
    explicit TPrefsDB(bool load = true);
    ~TPrefsDB();
    TPrefsDB(const TPrefsDB&) = delete;
    TPrefsDB& operator=(const TPrefsDB&) = delete;

    int GetNumUsers() const { return int(m_users.size()); }
    // -1 when no profile is current.
    int GetCurrentUser() const { return m_current; }
    // An index below GetNumUsers selects that profile; GetNumUsers itself adds
    // an empty profile at the end and selects it; -1 leaves none current. Any
    // other index is refused and changes nothing.
    bool SetCurrentUser(int index);
    // Removes a profile; later profiles move down one index and the current
    // profile follows its own. Deleting the current profile leaves none current.
    bool DeleteUser(int index);

    // A key that holds another type reads as the default; that is said once
    // on the debug output per key, as the stored value exists but is no use.
    int GetInt(std::string_view key, int def, int user = kCurrentUser) const;
    void SetInt(std::string_view key, int value, int user = kCurrentUser, bool saveNow = false);
    str GetString(std::string_view key, std::string_view def, int user = kCurrentUser) const;
    void SetString(std::string_view key, std::string_view value, int user = kCurrentUser, bool saveNow = false);
    // Stores the bytes verbatim (an empty block is allowed).
    void SetBinary(std::string_view key, const void* data, size_t size, int user = kCurrentUser,
                   bool saveNow = false);
    // Without a buffer: the stored block's size. With one: copies the block and
    // answers 0, provided it fits in capacity. Negative when the key holds no
    // block (-1) or the buffer is too small (-2, nothing copied); the caller
    // sees that answer, so nothing is written to the debug output.
    long GetBinary(std::string_view key, void* buffer, size_t capacity, int user = kCurrentUser) const;
    // The keys an area holds, in order; none for an area that does not exist.
    std::vector<std::string> GetKeys(int user = kCurrentUser) const;
    // Writes the whole database; false (and the old file kept) on failure.
    bool SavePrefs();
    // Takes the whole database now and has the writer thread write it in the
    // same way. A newer save of the same file supersedes one still queued. A
    // failure is said on the debug output by the next call that waits.
    void SavePrefsInBackground();
    // Leaves the file empty, written as a save writes it (so a crash leaves
    // the old file or the empty one, and the file keeps its rights). Refused,
    // as a save is, while the file this database found could not be read, and
    // as well when what stands there now cannot be read. False when refused
    // or failed (said, and noted for TakeSaveFailure).
    bool EmptyFile();
    // Waits until every queued background save has reached its file; false
    // when one of them failed since the last wait (or TakeSaveFailure, which
    // takes the failures met so far).
    static bool WaitForBackgroundSaves();
    // The same from any thread as the process ends, for at most timeoutMs:
    // true when no save is left queued or being written. Says nothing.
    static bool FinishBackgroundSaves(uint32_t timeoutMs);

    // Whether a save can write the file's folder now: the folder is made, and
    // a small file is written there, synced and removed, as a save writes its
    // temporary file. False (said on the debug output) when the folder cannot
    // be made or written (a file in its way, no right to write, a full disk);
    // `reason` then holds the system's reason and the folder. False as well
    // when the file is there but cannot be read, as no save replaces it then;
    // `reason` holds why and the file.
    static bool CanSave(std::string& reason);
    // A save (direct or in the background) that failed since the last call,
    // as `CanSave` words its reason; empty when none did. It does not wait:
    // a background save counts once its writer has met the failure. Cheap
    // enough for every frame: with nothing failed it takes no lock and makes
    // no system call. `savesBefore` receives SavesWritten as the latest of
    // those failures was met.
    static std::string TakeSaveFailure(uint64_t* savesBefore = nullptr);
    // How many saves (and emptyings) have reached the disk in this process.
    static uint64_t SavesWritten();
    // True once each time the writer has dealt with every save asked of it
    // so far (none queued or being written) and saves have reached the disk
    // since the last true: what was saved before the call is on the disk or
    // its failure met. Cheap enough for every frame: with nothing written
    // since the last true it takes no lock.
    static bool TakeSavesSettled();

    // The file existed but could not be read as a database (see the
    // constructor); its bytes were kept already.
    bool WasDiscarded() const { return m_discarded; }
    // Where the discarded file's bytes were kept; empty when they could not
    // be (the file is then left where it is, and GetRefusal says why).
    const std::string& GetKeptCopy() const { return m_keptCopy; }
    // Why no save writes over the file there (it could not be read, or is
    // left alone as the only copy of saved games not used), as `CanSave`
    // words its reason; empty while saves may replace it.
    const std::string& GetRefusal() const { return m_unreadable; }
    // From now on no save nor emptying writes over the file that stands
    // there, as for one that cannot be read: saved games set aside that no
    // copy could be made of. `reason` is worded as `CanSave` words its own.
    void LeaveFileAlone(std::string reason) { m_unreadable = std::move(reason); }
    // That reason for `what` ("the saved games of ...") whose copy aside
    // failed with `error`: where they are, and that nothing is saved over them.
    static std::string NotCopiedAside(const std::string& what, const std::string& error);
    // The size of the file as the constructor read it; -1 when there was no
    // file to read (or it was not loaded). Another process may replace the
    // file at any moment, so its size now may be another file's.
    long GetLoadedSize() const { return m_loadedSize; }

    // Keeps the file's bytes beside it, before a file that is not used is
    // emptied or replaced: as its path + suffix, or where that is taken, the
    // first free one of path + suffix + ".1", ".2" and on (a copy kept before
    // is never replaced; the copy has the file's rights and group). Where no
    // copy can be written (a full disk) the file itself is moved there, and
    // an empty file with its rights is left in its place.
    // Answers the kept file's path; empty when there is no file to keep or it
    // could not be kept, every name among them taken included (then `error`
    // says why).
    static std::string KeepFileCopy(std::string_view suffix, std::string& error);

    // Names a global integer that every save sets to the size of the file it
    // writes, so the stored size and the file agree after any save.
    void SetSizeKey(std::string_view key) { m_sizeKey = key; }

    // Asked before a save or the emptying writes over the file, with its path
    // (on the writer thread for a background save): why this copy of the game
    // must not write there now, worded as CanSave words its reason; empty when
    // it may. A refused save fails as one the disk refused does, said and
    // noted for TakeSaveFailure. The data folder's lock answers it, as the
    // folder may be another copy's now. One check; null for none.
    using WriteCheck = std::string (*)(const std::string& path);
    static void SetWriteCheck(WriteCheck check);

    // Test seam: called after each file-system step of a save (every write
    // call, the fsync, the rename, the folder's fsync) with the step's number
    // from 1, on the writer thread for a background save. A test's hook may
    // end the process there to simulate a crash.
    using SaveStepHook = void (*)(int step);
    static void SetSaveStepHook(SaveStepHook hook);
    // Test seam: while not 0, every write call of a save (and of CanSave)
    // fails with this error number, as a full disk fails it (ENOSPC).
    static void SetWriteFault(int error);

private:
    enum EType : uint8_t { kInt = 1, kString = 2, kBinary = 3 };
    struct stValue {
        EType type = kInt;
        int32_t number = 0;
        std::string bytes;
    };
    using Area = std::map<std::string, stValue, std::less<>>;

    const Area* FindArea(int user) const;
    Area* FindArea(int user);
    // Says once per key when the key holds another type than asked.
    const stValue* Find(std::string_view key, int user, EType type, bool report = true) const;
    void Store(std::string_view key, stValue value, int user, bool saveNow);

    bool LoadFile();
    // True (said, and noted for TakeSaveFailure) while the file there is
    // never saved over (GetRefusal).
    bool RefusesToSave() const;
    bool Decode(const std::string& data);
    // The file's bytes; sizeOffset receives where the size key's value sits
    // (0 when there is none).
    std::string Encode(size_t& sizeOffset) const;
    // The bytes a save writes, with the size key and checksum filled in;
    // empty (said on the debug output) when the database is too large.
    std::string SealedFile();

    Area m_global;
    std::vector<Area> m_users;
    int m_current = -1;
    std::string m_sizeKey;
    bool m_discarded = false;
    long m_loadedSize = -1;
    // Why the file found at loading is never saved over (it could not be
    // read, or is left alone); empty while saves may replace it.
    std::string m_unreadable;
    std::string m_keptCopy;
    // Keys whose unusable value was already said, per area.
    mutable std::set<std::pair<int, std::string>> m_reported;
};

}  // namespace PG50
