// cProfileStore: the engine's layer over the preferences database.
//
// It opens "user:prefsdb.dat" and discards it when the file was changed
// outside the game, creates profiles, reads and writes their options, and
// keeps whole save archives in the current profile as chunked byte blocks
// ("<record>_size" chunks, each under "<record>_<i>").
//
// Global values: "prefsdb_size", the file's size after the game's last save
// (every save of the database keeps it exact), and "game_version".
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "core/options.h"

namespace PG50 {
class TPrefsDB;
}
class cSaveArchive;

class cProfileStore {
public:
    // Largest byte block one chunk of an archive takes.
    static constexpr size_t kChunkSize = 4194288;

    cProfileStore();
    ~cProfileStore();
    cProfileStore(const cProfileStore&) = delete;
    cProfileStore& operator=(const cProfileStore&) = delete;

    // Opens the database. A file that is damaged, not ours, or whose size
    // differs from "prefsdb_size" loses every profile and is emptied; its
    // bytes are kept first as "prefsdb.dat.damaged" beside it (or a free name
    // after it, as a copy kept before is never replaced). Where no copy
    // can be made, the file is left as it is and nothing is saved over it
    // (the database's GetRefusal says why).
    void Load();
    // Where Load set aside saved games it could not use (damaged, not ours,
    // or changed outside the game): the kept copy, or the file's own path
    // when no copy could be made. Empty when nothing was set aside.
    const std::string& GetSetAsideCopy() const { return m_setAside; }
    // The same for another game version's saved games, which
    // DeleteUsersOfOtherVersion set aside.
    const std::string& GetOtherVersionCopy() const { return m_otherVersion; }
    // Drops the database object and empties the file (as a save writes it,
    // and never where the file there cannot be read). With the flag set, only
    // when the database holds no profile.
    void ResetDatabase(bool onlyWithoutProfiles);
    // Records the game version and saves the database (with what an open
    // batch has written so far); the file itself is written by the writer
    // thread (TPrefsDB::SavePrefsInBackground).
    void Save();
    // False when the store is not valid or another version saved the file.
    bool IsSameGameVersion() const;
    void DeleteAllUsers();
    // Start-up's rule: unless IsSameGameVersion, every profile is deleted. A
    // file another version saved is kept first as "prefsdb.dat.old-version"
    // (or a free name after it; where it cannot be kept, the file is left as
    // it is and never saved over), and a debug line names both versions and
    // the profiles deleted.
    void DeleteUsersOfOtherVersion();

    // Adds a profile at the end with exactly that name, makes it current,
    // writes the default options and saves. False only without a database.
    bool CreateUser(const std::string& name);
    // The name of a profile (-2 the current one); empty when there is none.
    std::string GetUserName(int index) const;
    std::string GetCurrentUserName() const;
    void SetUserName(const std::string& name);
    // The first profile with exactly this name, -1 when none.
    int FindUser(const std::string& name) const;
    // A name is available when it is not empty and no profile has it, letter
    // case aside.
    bool IsUserNameAvailable(const std::string& name) const;

    // The current profile's options. Keys a profile never wrote read as the
    // process-wide options; without a database the process-wide options are
    // read and written instead. With no current profile (before the first
    // one is made) the profile keys are not written; the brightness is kept
    // for the run instead, since no other service holds it in effect, and a
    // new profile still starts from the defaults.
    void ReadOptions(cOptions& options) const;
    void WriteOptions(const cOptions& options);
    bool IsFullscreenMode() const;
    bool IsWidescreenMode() const;
    bool IsCustomCursors() const;
    int GetBrightness() const;
    void SetFullscreenMode(bool on);
    void SetWidescreenMode(bool on);
    void SetMusicVolume(int volume);
    void SetSfxVolume(int volume);
    void SetVoiceVolume(int volume);
    void SetBrightness(int brightness);
    void SetCustomCursors(bool on);

    // The options as a dialog found them in effect when it opened, kept
    // together with whose they are (the current profile's, the process-wide
    // record's without a database, or no one's before the first profile), so
    // that undoing the dialog never writes one profile's options into another.
    void RememberOptions(const cOptions& options);
    // The remembered options when they were taken for the same owner as now;
    // false otherwise, and always before the first RememberOptions.
    bool GetRememberedOptions(cOptions& options) const;

    // Stores an archive as the record of that name in the current profile
    // (kept in memory until the next save). A null archive marks the record
    // empty and saves at once.
    bool WriteArchive(const std::string& recordName, cSaveArchive* archive);
    // Reads the record into the archive; false when it is missing, damaged
    // or incomplete. A null archive answers true.
    bool ReadArchive(const std::string& recordName, cSaveArchive* archive);

    // A batch of records written together, as a save writes them: while it
    // is open, WriteArchive takes each archive's contents over (the archive
    // is left empty) and answers true; a thread of its own writes the record
    // as text and compresses it while the caller goes on making the next
    // one. The records reach the database in the order they were written
    // when the batch ends (and before any read or emptying of a record, any
    // save of the database or change of profile inside it), so what the
    // database holds once the batch is over is what writing them one by one
    // gives. A record that cannot be stored keeps what it held and is said on
    // the debug output, as when written alone. Batches nest; the outermost
    // ends it.
    class cBatch {
    public:
        explicit cBatch(cProfileStore& store);
        ~cBatch();
        cBatch(const cBatch&) = delete;
        cBatch& operator=(const cBatch&) = delete;

    private:
        cProfileStore& m_store;
    };

    // The database, for the profile screens; null after ResetDatabase.
    PG50::TPrefsDB* GetDatabase() const { return m_database.get(); }
    bool IsValid() const { return m_valid; }

    // The process-wide options record: the defaults of every key, and the
    // options themselves while there is no database.
    static cOptions& GlobalOptions();

    // A database is open and one of its profiles is current.
    bool HasCurrentProfile() const;

private:
    class cPacker;

    // Stores a record's stored form as its chunks, then reads it back in a
    // test run.
    void StoreBytes(const std::string& recordName, const uint8_t* data, size_t size);
    // Stores what a batch has handed to the packer so far, in order, once
    // it is packed.
    void CommitBatch();

    // Whose options are current: "" while there is no database, the current
    // profile's name, or a mark of its own while no profile is current.
    std::string GetOptionsOwner() const;

    // The brightness with a database but no current profile: -1 until one is
    // chosen, read as the process-wide default.
    int BrightnessWithoutProfile() const;

    std::unique_ptr<PG50::TPrefsDB> m_database;
    bool m_valid = true;
    std::string m_setAside;
    std::string m_otherVersion;
    int m_brightnessWithoutProfile = -1;
    cOptions m_rememberedOptions;
    bool m_hasRemembered = false;
    std::string m_rememberedOwner;
    int m_batchDepth = 0;
    bool m_committing = false;
    std::unique_ptr<cPacker> m_packer;
};
