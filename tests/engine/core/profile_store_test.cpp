#include "core/profile_store.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>

#include "core/save_archive.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "support/process.h"
#include "support/test_util.h"

using PG50::TPrefsDB;

namespace {

constexpr size_t kChunk = cProfileStore::kChunkSize;

std::string DbPath() {
    return PG50::TFile::ResolvePath(TPrefsDB::kFileName);
}

// The index-th name a copy kept at base takes: base, then base.1, ...
std::string KeptName(const std::string& base, int index) {
    return index == 0 ? base : base + "." + std::to_string(index);
}

long FileSize() {
    TPrefsDB::WaitForBackgroundSaves();
    std::error_code ec;
    const auto size = std::filesystem::file_size(DbPath(), ec);
    return ec ? -1 : long(size);
}

std::string RandomLetters(size_t n, unsigned seed) {
    static const char kLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789-_";
    std::mt19937 random(seed);
    std::string s(n, ' ');
    for (char& c : s) c = kLetters[random() % 64];
    return s;
}

size_t StoredSize(const std::string& letters, size_t length) {
    cSaveArchive archive;
    archive.PutString("d", std::string_view(letters).substr(0, length));
    const uint8_t* data = nullptr;
    size_t size = 0;
    return archive.Serialize("big", data, size) ? size : 0;
}

// The length of the random text whose archive is stored in exactly `target`
// bytes (0 when none is): compressed sizes grow with the length, so an
// interpolating search finds it in a few steps.
size_t LengthForStoredSize(const std::string& letters, size_t target) {
    size_t lo = 0, hi = letters.size();
    size_t fLo = StoredSize(letters, lo), fHi = StoredSize(letters, hi);
    if (fLo >= target || fHi < target) return 0;
    for (int step = 0; hi - lo > 1 && step < 64; ++step) {
        size_t mid = lo + size_t(double(target - fLo) * double(hi - lo) / double(fHi - fLo));
        if (step % 3 == 2) mid = lo + (hi - lo) / 2;  // guards against a slow one-sided approach
        mid = std::clamp(mid, lo + 1, hi - 1);
        const size_t f = StoredSize(letters, mid);
        if (f < target) {
            lo = mid, fLo = f;
        } else {
            hi = mid, fHi = f;
        }
    }
    return fHi == target ? hi : 0;
}

class ProfileStoreTest : public testing::Test {
protected:
    void SetUp() override {
        PG50::TPlatform::ResetForTests();
        cProfileStore::GlobalOptions() = cOptions();
        std::error_code ec;
        std::filesystem::remove(DbPath(), ec);
        for (const char* suffix : {".damaged", ".old-version"})
            for (int i = 0; i < TPrefsDB::kKeptCopies; ++i)
                std::filesystem::remove_all(KeptName(DbPath() + suffix, i), ec);
        PG50::pfDebugSetQuiet(true);
    }
    void TearDown() override {
        TPrefsDB::SetSaveStepHook(nullptr);
        PG50::pfDebugSetQuiet(false);
        PG50::pfDebugCaptureEnd();
    }

    // A profile added through the database, so it never wrote its options.
    static void AddBareProfile(cProfileStore& store, const std::string& name) {
        TPrefsDB* db = store.GetDatabase();
        db->SetCurrentUser(db->GetNumUsers());
        db->SetString("name", name);
    }
};

TEST_F(ProfileStoreTest, SaveRecordsTheFileSizeAndVersion) {
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, "1.5");
    {
        cProfileStore store;
        store.Load();
        EXPECT_TRUE(store.IsValid());
        ASSERT_TRUE(store.CreateUser("Anna"));
        store.SetUserName(std::string(300, 'n'));  // grows the file
        store.Save();
        EXPECT_EQ(store.GetDatabase()->GetInt("prefsdb_size", 0, TPrefsDB::kGlobal), FileSize());
        EXPECT_EQ(store.GetDatabase()->GetString("game_version", "", TPrefsDB::kGlobal), "1.5");
    }
    cProfileStore store;
    store.Load();
    EXPECT_TRUE(store.IsValid());
    EXPECT_TRUE(store.IsSameGameVersion());
    store.DeleteUsersOfOtherVersion();
    EXPECT_EQ(store.GetDatabase()->GetNumUsers(), 1);
    EXPECT_EQ(store.GetCurrentUserName(), std::string(300, 'n'));
    // A sound file is kept as nothing else.
    EXPECT_FALSE(std::filesystem::exists(DbPath() + ".damaged"));
    EXPECT_FALSE(std::filesystem::exists(DbPath() + ".old-version"));
}

TEST_F(ProfileStoreTest, AProfileSavedBeforeTheFirstFullSaveIsKept) {
    {
        cProfileStore store;
        store.Load();
        ASSERT_TRUE(store.CreateUser("Anna"));  // saved at once; the game then ends without Save
    }
    cProfileStore store;
    store.Load();
    EXPECT_TRUE(store.IsValid());
    EXPECT_TRUE(store.IsSameGameVersion());
    EXPECT_EQ(store.FindUser("Anna"), 0);
}

TEST_F(ProfileStoreTest, AFileChangedOutsideTheGameIsDiscarded) {
    {
        cProfileStore store;
        store.Load();
        store.CreateUser("Anna");
        store.Save();
    }
    const std::string saved = hoe_test::ReadFile(DbPath());
    // A sound database whose recorded size is not its own: it reads, but was
    // changed outside the game all the same.
    std::string resized;
    {
        TPrefsDB db(true);
        db.SetString("pad", "x", TPrefsDB::kGlobal);
        ASSERT_TRUE(db.SavePrefs());  // without the size key: the old size stays recorded
        resized = hoe_test::ReadFile(DbPath());
    }
    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"longer", saved + "extra"},
        {"shorter", saved.substr(0, saved.size() - 1)},
        {"another size recorded", resized},
        {"empty", ""},
    };
    int copies = 0;
    for (const Case& c : cases) {
        hoe_test::WriteFile(DbPath(), c.bytes);
        PG50::pfDebugCaptureBegin();
        cProfileStore store;
        store.Load();
        EXPECT_FALSE(store.IsValid()) << c.what;
        EXPECT_FALSE(store.IsSameGameVersion()) << c.what;
        // Each case's copy has a name of its own: the earlier ones stay.
        const std::string kept = KeptName(DbPath() + ".damaged", c.bytes.empty() ? copies : copies++);
        EXPECT_EQ(store.GetSetAsideCopy(), c.bytes.empty() ? "" : kept) << c.what;
        EXPECT_EQ(store.GetOtherVersionCopy(), "") << c.what;
        ASSERT_NE(store.GetDatabase(), nullptr);
        const std::string debug = PG50::pfDebugCaptureText();
        if (!c.bytes.empty()) {  // discarded and emptied, but kept first, in one line
            EXPECT_EQ(store.GetDatabase()->GetNumUsers(), 0) << c.what;
            EXPECT_EQ(FileSize(), 0) << c.what;
            EXPECT_EQ(hoe_test::CountOf(debug, "\n"), 1u) << c.what << debug;
            EXPECT_NE(debug.find("kept as " + kept), std::string::npos) << c.what << debug;
            EXPECT_EQ(debug.find("kept as " + kept + "."), std::string::npos) << c.what << debug;
            EXPECT_EQ(hoe_test::ReadFile(kept), c.bytes) << c.what;
        } else {
            // An empty file has nothing to keep.
            EXPECT_EQ(debug, "");
            EXPECT_FALSE(std::filesystem::exists(kept));
        }
        PG50::pfDebugCaptureEnd();
    }
    for (int i = 0; i < copies; ++i) EXPECT_EQ(hoe_test::ReadFile(KeptName(DbPath() + ".damaged", i)), cases[i].bytes);
    EXPECT_NE(saved, resized);
}

// The reset at the quit of a game without players empties the file as a save
// writes it, so it never opens what it cannot read: saved games the player
// may write but not read stay whole, a FIFO (or a link to one) does not hold
// the quit, and a link that points nowhere makes no file where it points.
TEST_F(ProfileStoreTest, TheResetAtTheQuitLeavesWhatItCannotReadAndFollowsNoLink) {
    namespace fs = std::filesystem;
    const std::string path = DbPath();
    const std::string elsewhere = hoe_test::MakeTempDir("hoe-store-elsewhere-");
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        std::function<void()> make;
        bool asAnotherUser;  // root plays the file's owner as another user
    } cases[] = {
        {"a write-only file",
         [&] {
             hoe_test::WriteFile(path, "the saved games");
             fs::permissions(path, fs::perms::owner_write);
             hoe_test::OpenToOtherUsers(fs::path(path).parent_path());
             if (root) {
                 ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
             }
         },
         true},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0600), 0); }, false},
        {"a link to a FIFO",
         [&] {
             ASSERT_EQ(mkfifo((elsewhere + "/fifo").c_str(), 0600), 0);
             fs::create_symlink(elsewhere + "/fifo", path);
         },
         false},
        {"a link to nothing", [&] { fs::create_symlink(elsewhere + "/nothing", path); }, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove(path, ec);
        c.make();
        const hoe_test::stChildReport child = hoe_test::ReportFromChild([&] {
            if (c.asAnotherUser && root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            cProfileStore store;
            store.Load();
            store.ResetDatabase(true);
            return std::string("quit");
        });
        EXPECT_TRUE(child.reported) << "the quit waited";
        EXPECT_EQ(child.exit, child.reported ? 0 : 128 + SIGKILL);
        if (std::string(c.what) == "a write-only file") {
            fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
            EXPECT_EQ(hoe_test::ReadFile(path), "the saved games");
        } else if (std::string(c.what) == "a FIFO") {
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
        } else {
            EXPECT_FALSE(fs::exists(elsewhere + "/nothing"));
            EXPECT_TRUE(fs::is_fifo(elsewhere + "/fifo"));
        }
    }
    std::error_code ec;
    fs::remove(path, ec);
}

// Saved games the start sets aside (damaged, changed outside the game, saved
// by another version) but cannot copy aside, as every name a copy may take
// is taken, stay the only copy there is: no save and no reset at the quit
// writes over them, and the refusal is there for the start to tell.
TEST_F(ProfileStoreTest, SavedGamesThatCannotBeCopiedAsideAreNeverSavedOver) {
    namespace fs = std::filesystem;
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, "1.0");
    {
        cProfileStore store;
        store.Load();
        store.CreateUser("Anna");
        store.Save();
    }
    const std::string saved = hoe_test::ReadFile(DbPath());
    const struct {
        const char* what;
        std::string bytes;
        const char* copy;
        const char* version;
    } cases[] = {
        {"damaged", "not a database, but someone's saved games", ".damaged", "1.0"},
        {"changed outside the game", saved + "extra", ".damaged", "1.0"},
        {"saved by another version", saved, ".old-version", "2.0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, c.version);
        for (int i = 0; i < TPrefsDB::kKeptCopies; ++i) hoe_test::WriteFile(KeptName(DbPath() + c.copy, i), "taken");
        for (const bool quitAtOnce : {false, true}) {
            hoe_test::WriteFile(DbPath(), c.bytes);
            TPrefsDB::TakeSaveFailure();
            cProfileStore store;
            store.Load();
            store.DeleteUsersOfOtherVersion();
            ASSERT_NE(store.GetDatabase(), nullptr);
            EXPECT_NE(store.GetDatabase()->GetRefusal().find(DbPath()), std::string::npos)
                << store.GetDatabase()->GetRefusal();
            if (quitAtOnce) {
                store.ResetDatabase(true);
            } else {
                store.CreateUser("Zoe");
                store.Save();
                EXPECT_FALSE(TPrefsDB::TakeSaveFailure().empty());
            }
            EXPECT_EQ(hoe_test::ReadFile(DbPath()), c.bytes) << (quitAtOnce ? "the quit" : "a save");
            // The start names the file itself, where the saved games are.
            const bool otherVersion = std::string(c.copy) == ".old-version";
            EXPECT_EQ(otherVersion ? store.GetOtherVersionCopy() : store.GetSetAsideCopy(), DbPath());
        }
        for (int i = 0; i < TPrefsDB::kKeptCopies; ++i) fs::remove(KeptName(DbPath() + c.copy, i));
    }
}

// A start on an empty file (a first start left at the new-player prompt) is
// not valid; the profile it then makes writes the file anew, and from there
// the store is valid, as the next start finds it.
TEST_F(ProfileStoreTest, AProfileMadeOnAnEmptyFileMakesTheStoreValid) {
    hoe_test::WriteFile(DbPath(), "");
    {
        cProfileStore store;
        store.Load();
        EXPECT_FALSE(store.IsValid());
        ASSERT_TRUE(store.CreateUser("Anna"));
        EXPECT_TRUE(store.IsValid());
        store.Save();
    }
    cProfileStore store;
    store.Load();
    EXPECT_TRUE(store.IsValid());
    EXPECT_EQ(store.FindUser("Anna"), 0);
}

// Another copy of the game saves while this one starts: the file is replaced
// whole at any moment, by files of other sizes, each of them sound.
TEST_F(ProfileStoreTest, AFileReplacedWholeWhileTheGameStartsIsNotTakenForAChangedOne) {
    std::string versions[2];
    {
        cProfileStore store;
        store.Load();
        ASSERT_TRUE(store.CreateUser("Anna"));
        versions[0] = hoe_test::ReadFile(DbPath());
        store.SetUserName(std::string(3000, 'n'));
        store.Save();
        TPrefsDB::WaitForBackgroundSaves();
        versions[1] = hoe_test::ReadFile(DbPath());
    }
    ASSERT_NE(versions[0].size(), versions[1].size());

    const std::string path = DbPath();
    const std::string temp = path + ".other";
    std::atomic<bool> stop{false};
    std::thread other([&] {
        for (unsigned i = 0; !stop; ++i) {
            hoe_test::WriteFile(temp, versions[i % 2]);
            std::rename(temp.c_str(), path.c_str());
        }
    });
    int discarded = 0;
    for (int i = 0; i < 300 && discarded == 0; ++i) {
        cProfileStore store;
        store.Load();
        if (!store.IsValid() || store.GetDatabase()->GetNumUsers() != 1) ++discarded;
    }
    stop = true;
    other.join();
    EXPECT_EQ(discarded, 0);
    EXPECT_FALSE(std::filesystem::exists(DbPath() + ".damaged"));
}

TEST_F(ProfileStoreTest, AnotherGameVersionLosesEveryProfileAtStartUp) {
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, "1.0");
    {
        cProfileStore store;
        store.Load();
        store.CreateUser("Anna");
        store.CreateUser("Ben");
        store.Save();
    }
    const std::string old = hoe_test::ReadFile(DbPath());
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, "2.0");
    cProfileStore store;
    store.Load();
    EXPECT_TRUE(store.IsValid());
    ASSERT_FALSE(store.IsSameGameVersion());
    PG50::pfDebugCaptureBegin();
    store.DeleteUsersOfOtherVersion();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(store.GetDatabase()->GetNumUsers(), 0);
    EXPECT_EQ(hoe_test::CountOf(debug, "\n"), 1u) << debug;
    EXPECT_NE(debug.find("saved by game version \"1.0\", not \"2.0\""), std::string::npos) << debug;
    EXPECT_NE(debug.find("profiles deleted: 2"), std::string::npos) << debug;
    EXPECT_EQ(hoe_test::ReadFile(DbPath() + ".old-version"), old);
    EXPECT_EQ(store.GetOtherVersionCopy(), DbPath() + ".old-version");  // for the start to tell
    EXPECT_EQ(store.GetSetAsideCopy(), "");

    cProfileStore next;
    next.Load();
    EXPECT_TRUE(next.IsSameGameVersion());
    EXPECT_EQ(next.GetDatabase()->GetNumUsers(), 0);
    PG50::pfDebugCaptureBegin();
    next.DeleteUsersOfOtherVersion();  // the same version: nothing to do or say
    EXPECT_EQ(PG50::pfDebugCaptureText(), "");
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(next.GetOtherVersionCopy(), "");
    EXPECT_EQ(hoe_test::ReadFile(DbPath() + ".old-version"), old);

    // A database that names no version is another version's too.
    {
        TPrefsDB db(false);
        db.SetSizeKey("prefsdb_size");
        db.SetCurrentUser(0);
        db.SetString("name", "Cleo");
        ASSERT_TRUE(db.SavePrefs());
    }
    const std::string unversioned = hoe_test::ReadFile(DbPath());
    cProfileStore bare;
    bare.Load();
    EXPECT_TRUE(bare.IsValid());
    PG50::pfDebugCaptureBegin();
    bare.DeleteUsersOfOtherVersion();
    EXPECT_NE(PG50::pfDebugCaptureText().find("saved with no game version, not \"2.0\""), std::string::npos);
    EXPECT_NE(PG50::pfDebugCaptureText().find("profiles deleted: 1"), std::string::npos);
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(bare.GetDatabase()->GetNumUsers(), 0);
    // A copy of its own: the one kept before stays as it was.
    EXPECT_EQ(bare.GetOtherVersionCopy(), DbPath() + ".old-version.1");
    EXPECT_EQ(hoe_test::ReadFile(DbPath() + ".old-version.1"), unversioned);
    EXPECT_EQ(hoe_test::ReadFile(DbPath() + ".old-version"), old);
}

TEST_F(ProfileStoreTest, AFileWithProfilesButNoneCurrentSelectsTheFirst) {
    // The game always keeps a profile current while there are any; a file
    // whose stored index says otherwise (sealed again, as a damage the
    // checksum misses) would start a game that saves nowhere.
    for (const int32_t stored : {-1, 2, 7, INT32_MIN}) {
        SCOPED_TRACE(stored);
        {
            cProfileStore store;
            store.Load();
            ASSERT_TRUE(store.CreateUser("Anna"));
            ASSERT_TRUE(store.CreateUser("Bo"));
            store.Save();
        }
        TPrefsDB::WaitForBackgroundSaves();
        std::string bytes = hoe_test::ReadFile(DbPath());
        ASSERT_GT(bytes.size(), 24u);
        for (int i = 0; i < 4; ++i) bytes[size_t(16 + i)] = char((uint32_t(stored) >> (8 * i)) & 0xFF);
        const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()) + 16, uInt(bytes.size() - 16));
        for (int i = 0; i < 4; ++i) bytes[size_t(12 + i)] = char((crc >> (8 * i)) & 0xFF);
        hoe_test::WriteFile(DbPath(), bytes);

        PG50::pfDebugCaptureBegin();
        cProfileStore store;
        store.Load();
        const std::string said = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_TRUE(store.IsValid());
        EXPECT_EQ(store.GetDatabase()->GetNumUsers(), 2);
        EXPECT_EQ(store.GetCurrentUserName(), "Anna");
        EXPECT_NE(said.find("no profile was current"), std::string::npos) << said;
        store.DeleteAllUsers();
    }
}

TEST_F(ProfileStoreTest, ProfilesNamesAndOptions) {
    cProfileStore store;
    store.Load();
    ASSERT_TRUE(store.CreateUser("Anna"));
    EXPECT_EQ(store.GetDatabase()->GetCurrentUser(), 0);
    ASSERT_TRUE(store.CreateUser("Ärger"));
    ASSERT_TRUE(store.CreateUser("Anna"));  // no check for duplicates
    EXPECT_EQ(store.GetDatabase()->GetCurrentUser(), 2);
    EXPECT_EQ(TPrefsDB(true).GetNumUsers(), 3);  // each creation is saved at once

    struct Case {
        const char* name;
        bool available;
        int found;
    } cases[] = {
        {"Anna", false, 0}, {"anna", false, -1}, {"ANNA", false, -1}, {"Ann", true, -1},
        {"Anna ", true, -1}, {"ärger", false, -1}, {"Ärger", false, 1}, {"", false, -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(store.IsUserNameAvailable(c.name), c.available) << c.name;
        EXPECT_EQ(store.FindUser(c.name), c.found) << c.name;
    }
    EXPECT_EQ(store.GetUserName(1), "Ärger");
    EXPECT_EQ(store.GetUserName(TPrefsDB::kGlobal), "");
    EXPECT_EQ(store.GetUserName(7), "");

    // A new profile starts from the defaults; without a running application
    // both display switches are on.
    const cOptions defaults{50, 50, 50, 50, true, true, true};
    cOptions options;
    options.musicVolume = 1;
    store.ReadOptions(options);
    EXPECT_EQ(options, defaults);

    // A profile that never wrote its options reads the defaults too; one
    // setter writes all seven keys.
    AddBareProfile(store, "Bare");
    TPrefsDB* db = store.GetDatabase();
    EXPECT_EQ(db->GetInt("music_volume", -1), -1);
    store.ReadOptions(options);
    EXPECT_EQ(options, defaults);
    store.SetMusicVolume(20);
    for (const char* key : {"fullscreen_mode", "widescreen_mode", "music_volume", "sfx_volume", "vo_volume",
                            "custom_cursors", "brightness_volume"})
        EXPECT_NE(db->GetInt(key, -1), -1) << key;
    store.SetSfxVolume(30);
    store.SetVoiceVolume(40);
    store.SetBrightness(70);
    store.SetFullscreenMode(false);
    store.SetWidescreenMode(false);
    store.ReadOptions(options);
    EXPECT_EQ(options, (cOptions{20, 30, 40, 70, false, true, false}));
    EXPECT_FALSE(store.IsFullscreenMode());
    EXPECT_FALSE(store.IsWidescreenMode());
    EXPECT_TRUE(store.IsCustomCursors());
    EXPECT_EQ(store.GetBrightness(), 70);

    // Out-of-range stored values read inside 0..100.
    db->SetInt("music_volume", 500);
    db->SetInt("sfx_volume", -3);
    store.ReadOptions(options);
    EXPECT_EQ(options.musicVolume, 100);
    EXPECT_EQ(options.sfxVolume, 0);

    // Without a current profile reads give the defaults and writes do nothing.
    db->SetCurrentUser(-1);
    store.SetMusicVolume(5);
    store.ReadOptions(options);
    EXPECT_EQ(options, defaults);
    EXPECT_EQ(cProfileStore::GlobalOptions(), defaults);
}

TEST_F(ProfileStoreTest, WithoutADatabaseNothingIsStored) {
    cProfileStore store;
    store.Load();
    store.CreateUser("Anna");
    store.ResetDatabase(true);  // a profile exists: kept
    ASSERT_NE(store.GetDatabase(), nullptr);
    store.GetDatabase()->DeleteUser(0);
    store.ResetDatabase(true);
    EXPECT_EQ(store.GetDatabase(), nullptr);
    EXPECT_EQ(FileSize(), 0);

    cSaveArchive archive;
    EXPECT_FALSE(store.CreateUser("Ben"));
    EXPECT_FALSE(store.WriteArchive("rec", &archive));
    EXPECT_FALSE(store.ReadArchive("rec", &archive));
    EXPECT_EQ(store.FindUser("Ben"), -1);
    store.SetBrightness(80);  // the process-wide options hold it
    EXPECT_EQ(store.GetBrightness(), 80);
    store.Save();
    EXPECT_EQ(FileSize(), 0);
}

TEST_F(ProfileStoreTest, RecordsRoundTripThroughTheFile) {
    {
        cProfileStore store;
        store.Load();
        store.CreateUser("Anna");
        cSaveArchive archive;
        archive.PutInt("level", 4);
        archive.PutString("location", "harbour");
        ASSERT_TRUE(store.WriteArchive("game", &archive));
        EXPECT_EQ(store.GetDatabase()->GetInt("game_size", -1), 1);
        store.Save();
    }
    cProfileStore store;
    store.Load();
    ASSERT_TRUE(store.IsValid());
    cSaveArchive archive;
    ASSERT_TRUE(store.ReadArchive("game", &archive));
    int32_t level = 0;
    std::string location;
    EXPECT_TRUE(archive.GetInt("level", level));
    EXPECT_TRUE(archive.GetString("location", location));
    EXPECT_EQ(level, 4);
    EXPECT_EQ(location, "harbour");
    EXPECT_TRUE(store.ReadArchive("game", nullptr));

    cSaveArchive missing;
    EXPECT_FALSE(store.ReadArchive("never", &missing));
    EXPECT_FALSE(missing.HasCurrentObject());

    // A null archive marks the record empty at once; its chunk stays.
    ASSERT_TRUE(store.WriteArchive("game", nullptr));
    EXPECT_EQ(TPrefsDB(true).GetInt("game_size", -1, 0), 0);
    EXPECT_GT(store.GetDatabase()->GetBinary("game_0", nullptr, 0), 0);
    cSaveArchive cleared;
    EXPECT_FALSE(store.ReadArchive("game", &cleared));

    // No current profile: nothing to store in, and that is not a success.
    // With profiles in the file that is a fault and says so; before the
    // first profile exists it is the normal first start and stays quiet.
    store.GetDatabase()->SetCurrentUser(-1);
    PG50::pfDebugCaptureBegin();
    EXPECT_FALSE(store.WriteArchive("game", &archive));
    EXPECT_FALSE(store.WriteArchive("game", nullptr));
    EXPECT_EQ(hoe_test::CountOf(PG50::pfDebugCaptureText(), "no current profile to store \"game\""), 2u);
    store.GetDatabase()->DeleteUser(0);
    PG50::pfDebugCaptureBegin();
    EXPECT_FALSE(store.WriteArchive("game_flags", &archive));
    EXPECT_EQ(PG50::pfDebugCaptureText(), "");
    PG50::pfDebugCaptureEnd();
}

// A save's batch stores what writing the records one by one stores, in the
// same order: a read, an emptying or a database save inside the batch sees
// every record written before it, and a record that cannot be stored keeps
// what it held and says so.
TEST_F(ProfileStoreTest, ABatchStoresWhatWritingOneByOneStores) {
    auto fill = [](cSaveArchive& archive, int level) {
        archive.PutInt("level", level);
        archive.PutString("text", RandomLetters(3000, unsigned(level)));
    };
    auto stored = [](cProfileStore& store, const std::string& key) {
        std::string bytes(size_t(std::max(0L, store.GetDatabase()->GetBinary(key, nullptr, 0))), '\0');
        store.GetDatabase()->GetBinary(key, bytes.data(), bytes.size());
        return bytes;
    };
    auto level = [](cProfileStore& store, const std::string& name) {
        cSaveArchive archive;
        int32_t value = -1;
        if (store.ReadArchive(name, &archive)) archive.GetInt("level", value);
        return value;
    };

    cProfileStore alone;
    alone.Load();
    alone.CreateUser("Anna");
    for (int i = 0; i < 8; ++i) {
        cSaveArchive archive;
        fill(archive, i);
        ASSERT_TRUE(alone.WriteArchive("record" + std::to_string(i), &archive));
    }

    cProfileStore store;
    store.Load();
    store.CreateUser("Anna");
    cSaveArchive kept;
    fill(kept, 40);
    ASSERT_TRUE(store.WriteArchive("kept", &kept));
    PG50::pfDebugCaptureBegin();
    {
        cProfileStore::cBatch batch(store);
        for (int i = 0; i < 8; ++i) {
            cSaveArchive archive;
            fill(archive, i);
            ASSERT_TRUE(store.WriteArchive("record" + std::to_string(i), &archive));
            // The batch took the archive's contents over.
            EXPECT_EQ(archive.GetMemberCount(), 0);
        }
        EXPECT_EQ(level(store, "record7"), 7);

        cSaveArchive later;
        fill(later, 50);
        ASSERT_TRUE(store.WriteArchive("emptied", &later));
        ASSERT_TRUE(store.WriteArchive("emptied", nullptr));

        // JSON has no NaN: this record cannot be stored.
        cSaveArchive broken;
        broken.PutObject("value", rapidjson::Value(std::nan("")));
        EXPECT_TRUE(store.WriteArchive("kept", &broken));

        cSaveArchive last;
        fill(last, 60);
        ASSERT_TRUE(store.WriteArchive("last", &last));
        store.Save();
        EXPECT_EQ(store.GetDatabase()->GetInt("last_size", -1), 1);
    }
    EXPECT_EQ(hoe_test::CountOf(PG50::pfDebugCaptureText(), "record \"kept\" holds a value JSON cannot store"), 1u);
    PG50::pfDebugCaptureEnd();

    for (int i = 0; i < 8; ++i) {
        const std::string name = "record" + std::to_string(i);
        EXPECT_EQ(store.GetDatabase()->GetInt(name + "_size", -1), 1) << name;
        EXPECT_EQ(stored(store, name + "_0"), stored(alone, name + "_0")) << name;
    }
    EXPECT_EQ(store.GetDatabase()->GetInt("emptied_size", -1), 0);
    EXPECT_EQ(level(store, "kept"), 40);
    EXPECT_EQ(level(store, "last"), 60);
}

TEST_F(ProfileStoreTest, LargeRecordsAreSplitIntoFullChunks) {
    const std::string letters = RandomLetters(kChunk * 3 / 2, 7);
    const size_t exact = LengthForStoredSize(letters, kChunk);
    ASSERT_NE(exact, 0u) << "no text stores in exactly one chunk";
    size_t over = exact;
    while (StoredSize(letters, over) == kChunk) ++over;
    ASSERT_EQ(StoredSize(letters, over), kChunk + 1) << "the stored size skipped a byte";

    cProfileStore store;
    store.Load();
    store.CreateUser("Anna");
    TPrefsDB* db = store.GetDatabase();
    struct Case {
        const char* record;
        size_t length;
        int chunks;
        long last;
    } cases[] = {{"one", exact, 1, long(kChunk)}, {"two", over, 2, 1}};
    for (const Case& c : cases) {
        cSaveArchive archive;
        archive.PutString("d", std::string_view(letters).substr(0, c.length));
        ASSERT_TRUE(store.WriteArchive(c.record, &archive));
        const std::string name = c.record;
        EXPECT_EQ(db->GetInt(name + "_size", -1), c.chunks) << name;
        EXPECT_EQ(db->GetBinary(name + "_0", nullptr, 0), long(kChunk)) << name;
        EXPECT_EQ(db->GetBinary(name + "_" + std::to_string(c.chunks - 1), nullptr, 0), c.last) << name;

        cSaveArchive reader;
        std::string text;
        ASSERT_TRUE(store.ReadArchive(c.record, &reader)) << name;
        EXPECT_TRUE(reader.GetString("d", text));
        EXPECT_EQ(text.size(), c.length);
    }

    // Damage the two-chunk record one way at a time; each read must fail.
    std::vector<char> chunk0(kChunk);
    char chunk1 = 0;
    ASSERT_EQ(db->GetBinary("two_0", chunk0.data(), chunk0.size()), 0);
    ASSERT_EQ(db->GetBinary("two_1", &chunk1, 1), 0);
    auto restore = [&] {
        db->SetInt("two_size", 2);
        db->SetBinary("two_0", chunk0.data(), chunk0.size());
        db->SetBinary("two_1", &chunk1, 1);
    };
    struct Damage {
        const char* what;
        std::function<void()> apply;
    } damages[] = {
        {"short first chunk", [&] { db->SetBinary("two_0", chunk0.data(), kChunk - 1); }},
        {"missing last chunk", [&] { db->SetInt("two_1", 0); }},
        {"empty last chunk", [&] { db->SetBinary("two_1", nullptr, 0); }},
        {"count beyond the chunks", [&] { db->SetInt("two_size", 3); }},
        {"huge count", [&] { db->SetInt("two_size", 2147483647); }},
        {"negative count", [&] { db->SetInt("two_size", -2); }},
        {"last chunk too long", [&] {
             db->SetInt("two_size", 1);
             db->SetBinary("two_0", std::string(kChunk + 1, 'x').data(), kChunk + 1);
         }},
    };
    for (const Damage& d : damages) {
        restore();
        d.apply();
        cSaveArchive reader;
        PG50::pfDebugCaptureBegin();
        EXPECT_FALSE(store.ReadArchive("two", &reader)) << d.what;
        // Each refusal is said once, naming the record.
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(hoe_test::CountOf(debug, "\n"), 1u) << d.what << debug;
        EXPECT_NE(debug.find("record \"two\""), std::string::npos) << d.what << debug;
        EXPECT_FALSE(reader.HasCurrentObject()) << d.what;
    }
    restore();
    cSaveArchive reader;
    EXPECT_TRUE(store.ReadArchive("two", &reader));
}

// ---- crashes during a save ----

int g_crashAtStep = 0;
constexpr int kCrashed = 77;

void CrashAtStep(int step) {
    if (step == g_crashAtStep) _exit(kCrashed);
}

struct stSeen {
    int profiles = 0;
    int volume = 0;
    std::string record;
    std::string name;
};

stSeen ReadBack() {
    stSeen seen;
    cProfileStore store;
    store.Load();
    EXPECT_TRUE(store.IsValid());
    EXPECT_TRUE(store.IsSameGameVersion());
    TPrefsDB* db = store.GetDatabase();
    seen.profiles = db->GetNumUsers();
    db->SetCurrentUser(0);
    seen.volume = db->GetInt("music_volume", -1);
    cSaveArchive archive;
    if (store.ReadArchive("game", &archive)) archive.GetString("value", seen.record);
    if (seen.profiles > 1) seen.name = store.GetUserName(1);
    return seen;
}

TEST_F(ProfileStoreTest, ACrashAtAnyStepOfASaveKeepsTheOldOrTheNewDatabase) {
    // The new content is large enough to take several write calls.
    const std::string bulk = RandomLetters(300000, 11);
    {
        cProfileStore store;
        store.Load();
        store.CreateUser("Anna");
        store.SetMusicVolume(10);
        cSaveArchive archive;
        archive.PutString("value", "old");
        store.WriteArchive("game", &archive);
        store.Save();
    }
    const std::string oldFile = hoe_test::ReadFile(DbPath());

    int sawOld = 0, sawNew = 0;
    bool finished = false;
    for (int step = 1; step < 100 && !finished; ++step) {
        hoe_test::WriteFile(DbPath(), oldFile);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            cProfileStore store;
            store.Load();
            store.GetDatabase()->SetCurrentUser(0);
            store.SetMusicVolume(90);
            cSaveArchive archive;
            archive.PutString("value", "new" + bulk);
            store.WriteArchive("game", &archive);
            TPrefsDB* db = store.GetDatabase();
            db->SetCurrentUser(db->GetNumUsers());
            db->SetString("name", "Ben");
            g_crashAtStep = step;
            TPrefsDB::SetSaveStepHook(CrashAtStep);
            store.Save();
            TPrefsDB::WaitForBackgroundSaves();  // as the process's exit does
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFEXITED(status));
        const int code = WEXITSTATUS(status);
        ASSERT_TRUE(code == kCrashed || code == 0) << code;
        finished = code == 0;

        SCOPED_TRACE("crash after step " + std::to_string(step));
        const stSeen seen = ReadBack();
        if (seen.profiles == 1) {
            ++sawOld;
            EXPECT_EQ(seen.volume, 10);
            EXPECT_EQ(seen.record, "old");
            EXPECT_FALSE(finished);
        } else {
            ++sawNew;
            EXPECT_EQ(seen.profiles, 2);
            EXPECT_EQ(seen.volume, 90);
            EXPECT_TRUE(seen.record == "new" + bulk) << "record of " << seen.record.size() << " bytes";
            EXPECT_EQ(seen.name, "Ben");
        }
    }
    EXPECT_TRUE(finished);
    EXPECT_GE(sawOld, 5);  // every write call and the fsync
    EXPECT_GE(sawNew, 2);  // the rename, the folder's fsync, the finished save
}

}  // namespace
