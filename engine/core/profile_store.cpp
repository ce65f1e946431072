#include "core/profile_store.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "core/app_services.h"
#include "core/save_archive.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/str.h"

using PG50::TPrefsDB;

namespace {

constexpr const char* kSizeKey = "prefsdb_size";
constexpr const char* kVersionKey = "game_version";
constexpr const char* kNameKey = "name";
constexpr const char* kOldVersionSuffix = ".old-version";
constexpr const char* kBrightnessKey = "brightness_volume";

std::string GameVersion() {
    return PG50::TPlatform::GetConfig(PG50::TPlatform::kGameVersion, "0.01");
}

std::string ChunkKey(const std::string& recordName, size_t index) {
    return recordName + "_" + std::to_string(index);
}

// How a debug line says what became of a file's copy (TPrefsDB::KeepFileCopy).
std::string Keeping(const std::string& kept, const std::string& error) {
    return kept.empty() ? "it could not be kept (" + error + ")" : "it is kept as " + kept;
}

int Percent(int value) {
    return std::clamp(value, 0, 100);
}

// The text and stored form a batch keeps for the next save, at most.
constexpr size_t kKeptBatchBytes = 1024 * 1024;

}  // namespace

// Makes the stored form of a batch's records (their text, compressed) on a
// thread of its own, in the order they came, while the main thread makes the
// next record; each record's objects are let go there as well. The jobs and
// their buffers are kept from batch to batch.
class cProfileStore::cPacker {
public:
    struct stJob {
        std::string name;
        cSaveArchive archive;
        std::string text;
        std::vector<uint8_t> bytes;
        bool packed = false;
        // Why a record was not packed, when it was not.
        std::string problem;

        void Pack() {
            problem.clear();
            packed = archive.WriteText(name, text, &problem) && cSaveArchive::PackText(name, text, bytes, &problem);
            cSaveArchive().Swap(archive);
        }
    };

    cPacker() : m_thread([this] { Run(); }) {}

    ~cPacker() {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_stopping = true;
        }
        m_wake.notify_one();
        m_thread.join();
    }

    // The job to fill next; it is the caller's alone until Submit.
    stJob& Next() {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_submitted == m_jobs.size()) m_jobs.push_back(std::make_unique<stJob>());
        return *m_jobs[m_submitted];
    }

    // Waking the thread costs the caller a system call, so it is woken once
    // a few jobs wait (most records are small), and by Wait.
    void Submit() {
        bool wake = false;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            wake = ++m_submitted - m_packed >= kJobsPerWake;
        }
        if (wake) m_wake.notify_one();
    }

    // Waits until every job handed over is packed; answers how many there are.
    size_t Wait() {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_packed < m_submitted) m_wake.notify_one();
        m_finished.wait(lock, [this] { return m_packed == m_submitted; });
        return m_submitted;
    }

    // A job that Wait has seen packed.
    stJob& Job(size_t index) { return *m_jobs[index]; }

    // Starts over once the caller has taken every packed job.
    void Clear() {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (size_t i = 0; i < m_submitted; ++i) {
            stJob& job = *m_jobs[i];
            if (job.text.capacity() + job.bytes.capacity() > kKeptBatchBytes) {
                std::string().swap(job.text);
                std::vector<uint8_t>().swap(job.bytes);
            }
        }
        m_submitted = m_packed = 0;
    }

private:
    static constexpr size_t kJobsPerWake = 4;

    void Run() {
        std::unique_lock<std::mutex> lock(m_mutex);
        for (;;) {
            m_wake.wait(lock, [this] { return m_stopping || m_packed < m_submitted; });
            if (m_packed == m_submitted) return;  // stopping with nothing left
            stJob& job = *m_jobs[m_packed];
            lock.unlock();
            job.Pack();
            lock.lock();
            if (++m_packed == m_submitted) m_finished.notify_one();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_finished;
    std::vector<std::unique_ptr<stJob>> m_jobs;
    size_t m_submitted = 0;
    size_t m_packed = 0;
    bool m_stopping = false;
    std::thread m_thread;
};

cProfileStore::cProfileStore() = default;

cProfileStore::~cProfileStore() = default;

cOptions& cProfileStore::GlobalOptions() {
    static cOptions options;
    return options;
}

bool cProfileStore::HasCurrentProfile() const {
    return m_database && m_database->GetCurrentUser() >= 0;
}

// ---- the database file ----

void cProfileStore::Load() {
    m_setAside.clear();
    m_otherVersion.clear();
    m_database = std::make_unique<TPrefsDB>(true);
    m_database->SetSizeKey(kSizeKey);
    // The size of the bytes the database read, not the file's size now:
    // another copy of the game may replace the file with a sound one of
    // another size at any moment.
    const long size = m_database->GetLoadedSize();
    if (size >= 0 && size < 100) m_valid = false;  // an existing empty file, in effect
    if (size > 0) {
        m_valid = size == m_database->GetInt(kSizeKey, 0, TPrefsDB::kGlobal);
        if (m_valid) {
            // The game keeps a profile current while there are any; a file
            // without one would start a game that saves nowhere.
            if (m_database->GetNumUsers() > 0 && m_database->GetCurrentUser() < 0) {
                PG50::pfWriteDbg("cProfileStore: %s holds %d profiles but no profile was current; the first is chosen",
                                 PG50::TFile::ResolvePath(TPrefsDB::kFileName).c_str(), m_database->GetNumUsers());
                m_database->SetCurrentUser(0);
            }
            return;
        }
        // A file the database could not read was kept and said already.
        const std::string path = PG50::TFile::ResolvePath(TPrefsDB::kFileName);
        std::string refusal;
        if (m_database->WasDiscarded()) {
            m_setAside = m_database->GetKeptCopy();
            refusal = m_database->GetRefusal();
        } else {
            std::string error;
            m_setAside = TPrefsDB::KeepFileCopy(TPrefsDB::kDamagedSuffix, error);
            PG50::pfWriteDbg("cProfileStore: %s was changed outside the game; %s; its profiles are discarded",
                             path.c_str(), Keeping(m_setAside, error).c_str());
            if (m_setAside.empty()) {
                refusal = TPrefsDB::NotCopiedAside("the saved games changed outside the game", error);
            }
        }
        if (!m_setAside.empty()) {
            ResetDatabase(false);
            m_database = std::make_unique<TPrefsDB>(true);
        } else {
            // No copy could be made (a folder in its place, one that cannot
            // be written): the file is the only one there is, left where it
            // is, and no save or reset writes over it. The game starts on an
            // empty database.
            m_setAside = path;
            m_database = std::make_unique<TPrefsDB>(false);
            m_database->LeaveFileAlone(refusal);
        }
        m_database->SetSizeKey(kSizeKey);
    }
    // A fresh database is this version's from the start, so a profile saved
    // before the first full Save is not taken for another version's.
    m_database->SetString(kVersionKey, GameVersion(), TPrefsDB::kGlobal);
    SetWidescreenMode(IsDisplayWidescreen());
}

void cProfileStore::ResetDatabase(bool onlyWithoutProfiles) {
    if (onlyWithoutProfiles && m_database && m_database->GetNumUsers() > 0) return;
    CommitBatch();
    // Written as every save is, and refused where the saved games there
    // cannot be read: they are never emptied by a game that never saw them.
    if (m_database) m_database->EmptyFile();
    m_database.reset();
}

void cProfileStore::Save() {
    if (!m_database) return;
    CommitBatch();
    m_database->SetString(kVersionKey, GameVersion(), TPrefsDB::kGlobal);
    // The size key makes the saved file carry its own size already, so no
    // moment exists at which the file and its recorded size disagree. The
    // disk is left to the writer thread: a save on entering a location must
    // not hold up the frame.
    m_database->SavePrefsInBackground();
}

bool cProfileStore::IsSameGameVersion() const {
    if (!m_valid || !m_database) return false;
    return m_database->GetString(kVersionKey, "", TPrefsDB::kGlobal) == GameVersion();
}

void cProfileStore::DeleteAllUsers() {
    if (!m_database) return;
    while (m_database->GetNumUsers() > 0)
        if (!m_database->DeleteUser(0)) break;
    Save();
}

void cProfileStore::DeleteUsersOfOtherVersion() {
    if (IsSameGameVersion()) return;
    // A store that is not valid holds a fresh database: the file was empty,
    // or was discarded (and kept) by Load.
    if (m_valid && m_database) {
        const std::string stored = m_database->GetString(kVersionKey, "", TPrefsDB::kGlobal);
        const std::string saver = stored.empty() ? "with no game version" : "by game version \"" + stored + "\"";
        const std::string path = PG50::TFile::ResolvePath(TPrefsDB::kFileName);
        std::string error;
        const std::string kept = TPrefsDB::KeepFileCopy(kOldVersionSuffix, error);
        PG50::pfWriteDbg("cProfileStore: %s was saved %s, not \"%s\"; %s; profiles deleted: %d", path.c_str(),
                         saver.c_str(), GameVersion().c_str(), Keeping(kept, error).c_str(), m_database->GetNumUsers());
        // Without a copy the file is the only one there is.
        m_otherVersion = kept.empty() ? path : kept;
        if (kept.empty())
            m_database->LeaveFileAlone(TPrefsDB::NotCopiedAside("the saved games of another game version", error));
    }
    DeleteAllUsers();
}

// ---- profiles ----

bool cProfileStore::CreateUser(const std::string& name) {
    if (!m_database) {
        PG50::pfWriteDbg("cProfileStore: no database to add the profile \"%s\" to", name.c_str());
        return false;
    }
    CommitBatch();  // what was written so far belongs to the profile current until now
    static const cOptions kDefaults;
    cOptions options = kDefaults;
    options.fullscreen = true;
    options.widescreen = true;
    GetCurrentDisplayState(options.fullscreen, options.widescreen);

    m_database->SetCurrentUser(m_database->GetNumUsers());
    // The name and the options reach the disk together, in one write: the
    // new profile is there once this returns.
    m_database->SetString(kNameKey, name, TPrefsDB::kCurrentUser);
    WriteOptions(options);
    m_database->SavePrefs();
    // The file is the game's own now, of the size it records: a store that
    // started on an empty or discarded file keeps what the menu saves into
    // the new profile from here on (the new player's flags).
    m_valid = true;
    return true;
}

std::string cProfileStore::GetUserName(int index) const {
    if (!m_database || (index < 0 && index != TPrefsDB::kCurrentUser)) return std::string();
    return m_database->GetString(kNameKey, "", index);
}

std::string cProfileStore::GetCurrentUserName() const {
    return GetUserName(TPrefsDB::kCurrentUser);
}

void cProfileStore::SetUserName(const std::string& name) {
    if (m_database) m_database->SetString(kNameKey, name, TPrefsDB::kCurrentUser, true);
}

int cProfileStore::FindUser(const std::string& name) const {
    if (!m_database) return -1;
    for (int i = 0; i < m_database->GetNumUsers(); ++i)
        if (GetUserName(i) == name) return i;
    return -1;
}

bool cProfileStore::IsUserNameAvailable(const std::string& name) const {
    if (name.empty()) return false;
    if (!m_database) return true;
    const std::string lower = PG50::pf_utf8::to_lower(name);
    for (int i = 0; i < m_database->GetNumUsers(); ++i)
        if (PG50::pf_utf8::to_lower(GetUserName(i)) == lower) return false;
    return true;
}

// ---- options ----

void cProfileStore::ReadOptions(cOptions& options) const {
    const cOptions& defaults = GlobalOptions();
    if (!m_database) {
        options = defaults;
        return;
    }
    const TPrefsDB& db = *m_database;
    options.fullscreen = db.GetInt("fullscreen_mode", defaults.fullscreen) != 0;
    options.widescreen = db.GetInt("widescreen_mode", defaults.widescreen) != 0;
    options.musicVolume = Percent(db.GetInt("music_volume", defaults.musicVolume));
    options.sfxVolume = Percent(db.GetInt("sfx_volume", defaults.sfxVolume));
    options.voVolume = Percent(db.GetInt("vo_volume", defaults.voVolume));
    options.customCursors = db.GetInt("custom_cursors", defaults.customCursors) != 0;
    options.brightness = HasCurrentProfile() ? Percent(db.GetInt(kBrightnessKey, defaults.brightness))
                                             : BrightnessWithoutProfile();
}

void cProfileStore::WriteOptions(const cOptions& options) {
    if (!m_database) {
        GlobalOptions() = options;
        return;
    }
    if (!HasCurrentProfile()) {
        // The profile keys would go nowhere; the brightness is drawn from here.
        m_brightnessWithoutProfile = Percent(options.brightness);
        return;
    }
    TPrefsDB& db = *m_database;
    db.SetInt("fullscreen_mode", options.fullscreen ? 1 : 0);
    db.SetInt("widescreen_mode", options.widescreen ? 1 : 0);
    db.SetInt("music_volume", options.musicVolume);
    db.SetInt("sfx_volume", options.sfxVolume);
    db.SetInt("vo_volume", options.voVolume);
    db.SetInt("custom_cursors", options.customCursors ? 1 : 0);
    db.SetInt(kBrightnessKey, options.brightness);
}

bool cProfileStore::IsFullscreenMode() const {
    cOptions options;
    ReadOptions(options);
    return options.fullscreen;
}

bool cProfileStore::IsWidescreenMode() const {
    cOptions options;
    ReadOptions(options);
    return options.widescreen;
}

bool cProfileStore::IsCustomCursors() const {
    cOptions options;
    ReadOptions(options);
    return options.customCursors;
}

int cProfileStore::GetBrightness() const {
    // Asked for every frame (the brightness overlay): the one key alone, as
    // ReadOptions reads it.
    const cOptions& defaults = GlobalOptions();
    if (!m_database) return defaults.brightness;
    if (!HasCurrentProfile()) return BrightnessWithoutProfile();
    return Percent(m_database->GetInt(kBrightnessKey, defaults.brightness));
}

int cProfileStore::BrightnessWithoutProfile() const {
    return m_brightnessWithoutProfile < 0 ? Percent(GlobalOptions().brightness) : m_brightnessWithoutProfile;
}

void cProfileStore::SetFullscreenMode(bool on) {
    cOptions options;
    ReadOptions(options);
    options.fullscreen = on;
    WriteOptions(options);
}

void cProfileStore::SetWidescreenMode(bool on) {
    cOptions options;
    ReadOptions(options);
    options.widescreen = on;
    WriteOptions(options);
}

void cProfileStore::SetMusicVolume(int volume) {
    cOptions options;
    ReadOptions(options);
    options.musicVolume = volume;
    WriteOptions(options);
}

void cProfileStore::SetSfxVolume(int volume) {
    cOptions options;
    ReadOptions(options);
    options.sfxVolume = volume;
    WriteOptions(options);
}

void cProfileStore::SetVoiceVolume(int volume) {
    cOptions options;
    ReadOptions(options);
    options.voVolume = volume;
    WriteOptions(options);
}

void cProfileStore::SetBrightness(int brightness) {
    cOptions options;
    ReadOptions(options);
    options.brightness = brightness;
    WriteOptions(options);
}

void cProfileStore::SetCustomCursors(bool on) {
    cOptions options;
    ReadOptions(options);
    options.customCursors = on;
    WriteOptions(options);
}

std::string cProfileStore::GetOptionsOwner() const {
    if (!m_database) return std::string();
    // Prefixed, so no name can be taken for the process-wide record's "" or
    // for the mark of no profile.
    return HasCurrentProfile() ? "profile:" + GetCurrentUserName() : "none";
}

void cProfileStore::RememberOptions(const cOptions& options) {
    m_rememberedOptions = options;
    m_rememberedOwner = GetOptionsOwner();
    m_hasRemembered = true;
}

bool cProfileStore::GetRememberedOptions(cOptions& options) const {
    if (!m_hasRemembered || GetOptionsOwner() != m_rememberedOwner) return false;
    options = m_rememberedOptions;
    return true;
}

// ---- save records ----

bool cProfileStore::WriteArchive(const std::string& recordName, cSaveArchive* archive) {
    if (!m_database) return false;
    if (!HasCurrentProfile()) {
        // Before the first profile is made there is nothing to store in, and
        // nothing is wrong; with profiles and none current, something is.
        if (m_database->GetNumUsers() > 0)
            PG50::pfWriteDbg("cProfileStore: no current profile to store \"%s\" in", recordName.c_str());
        return false;
    }
    if (!archive) {
        CommitBatch();
        m_database->SetInt(recordName + "_size", 0, TPrefsDB::kCurrentUser, true);
        return true;
    }
    if (m_batchDepth > 0) {
        // The archive is handed over whole and left empty.
        cPacker::stJob& job = m_packer->Next();
        job.name = recordName;
        job.archive.Swap(*archive);
        m_packer->Submit();
        return true;
    }
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!archive->Serialize(recordName, data, size) || size == 0) return false;
    StoreBytes(recordName, data, size);
    return true;
}

void cProfileStore::StoreBytes(const std::string& recordName, const uint8_t* data, size_t size) {
    const size_t count = (size + kChunkSize - 1) / kChunkSize;
    m_database->SetInt(recordName + "_size", int(count));
    for (size_t i = 0; i < count; ++i) {
        const size_t offset = i * kChunkSize;
        m_database->SetBinary(ChunkKey(recordName, i), data + offset, std::min(kChunkSize, size - offset));
    }
    // A test run reads each record back as it is written, so a record that
    // would not load is seen the moment it is saved.
    if (PG50::TPlatform::IsTestMode()) {
        cSaveArchive check;
        if (!ReadArchive(recordName, &check)) PG50::pfWriteDbg("Save check failed: %s", recordName.c_str());
    }
}

void cProfileStore::CommitBatch() {
    // Storing a record reads it back in a test run, which must not commit
    // the same records again.
    if (!m_packer || m_committing) return;
    m_committing = true;
    const size_t count = m_packer->Wait();
    for (size_t i = 0; i < count; ++i) {
        cPacker::stJob& job = m_packer->Job(i);
        // As when written alone: the record that cannot be stored keeps
        // what it held.
        if (!job.packed)
            PG50::pfWriteDbg("%s", job.problem.c_str());
        else if (m_database && HasCurrentProfile())
            StoreBytes(job.name, job.bytes.data(), job.bytes.size());
    }
    m_packer->Clear();
    m_committing = false;
}

cProfileStore::cBatch::cBatch(cProfileStore& store) : m_store(store) {
    if (store.m_batchDepth++ == 0 && !store.m_packer) store.m_packer = std::make_unique<cPacker>();
}

cProfileStore::cBatch::~cBatch() {
    if (--m_store.m_batchDepth == 0) m_store.CommitBatch();
}

bool cProfileStore::ReadArchive(const std::string& recordName, cSaveArchive* archive) {
    if (!m_database) return false;
    if (!archive) return true;
    if (m_batchDepth > 0) CommitBatch();
    const int count = m_database->GetInt(recordName + "_size", 0);
    if (count < 0)
        PG50::pfWriteDbg("cProfileStore: record \"%s\" has a negative chunk count (%d); it is not read",
                         recordName.c_str(), count);
    if (count <= 0) return false;

    // Every chunk but the last is full, so chunk i starts at i * kChunkSize.
    size_t total = 0;
    for (int i = 0; i < count; ++i) {
        const long size = m_database->GetBinary(ChunkKey(recordName, size_t(i)), nullptr, 0);
        const bool last = i == count - 1;
        if (size <= 0 || size_t(size) > kChunkSize || (!last && size_t(size) != kChunkSize)) {
            PG50::pfWriteDbg("cProfileStore: record \"%s\" is incomplete (chunk %d of %d)", recordName.c_str(), i,
                             count);
            return false;
        }
        total += size_t(size);
    }
    std::vector<uint8_t> buffer(total);
    for (int i = 0; i < count; ++i) {
        const size_t offset = size_t(i) * kChunkSize;
        const size_t length = std::min(kChunkSize, total - offset);
        if (m_database->GetBinary(ChunkKey(recordName, size_t(i)), buffer.data() + offset, length) != 0) return false;
    }
    return archive->Deserialize(buffer.data(), buffer.size(), recordName);
}
