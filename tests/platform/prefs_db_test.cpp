#include "pg50/prefs_db.h"

#include <gtest/gtest.h>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstddef>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "support/process.h"
#include "support/test_util.h"

using PG50::TPrefsDB;

namespace {

std::string DbPath() {
    return PG50::TFile::ResolvePath(TPrefsDB::kFileName);
}

long FileSize() {
    std::error_code ec;
    const auto size = std::filesystem::file_size(DbPath(), ec);
    return ec ? -1 : long(size);
}

// Recomputes the checksum, so a test can damage the structure behind it.
std::string Reseal(std::string bytes) {
    const uLong crc = crc32(0L, reinterpret_cast<const Bytef*>(bytes.data()) + 16, uInt(bytes.size() - 16));
    for (int i = 0; i < 4; ++i) bytes[size_t(12 + i)] = char((crc >> (8 * i)) & 0xFF);
    return bytes;
}

// The temporary file this process's saves of path write first.
std::string TempOf(const std::string& path) {
    return path + ".tmp." + std::to_string(getpid());
}

std::string WithU32(std::string bytes, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + size_t(i)] = char((v >> (8 * i)) & 0xFF);
    return bytes;
}

// The index-th name KeepFileCopy takes at base: base itself, then base.1, ...
std::string KeptName(const std::string& base, int index) {
    return index == 0 ? base : base + "." + std::to_string(index);
}

// Something at every name a copy may take at base.
void TakeEveryKeptName(const std::string& base) {
    for (int i = 0; i < TPrefsDB::kKeptCopies; ++i) hoe_test::WriteFile(KeptName(base, i), "taken");
}

// Every copy kept beside the file.
void RemoveKeptCopies() {
    namespace fs = std::filesystem;
    const std::string name = fs::path(DbPath()).filename().string();
    std::error_code ec;
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(fs::path(DbPath()).parent_path(), ec)) {
        const std::string other = entry.path().filename().string();
        if (other.rfind(name + ".damaged", 0) == 0 || other.rfind(name + ".old-version", 0) == 0)
            kept.push_back(entry.path());
    }
    for (const fs::path& path : kept) fs::remove_all(path, ec);
}

class PrefsDbTest : public testing::Test {
protected:
    void SetUp() override {
        PG50::TPlatform::ResetForTests();
        std::error_code ec;
        std::filesystem::remove(DbPath(), ec);
        RemoveKeptCopies();
    }
    static std::string KeptPath() { return DbPath() + TPrefsDB::kDamagedSuffix; }
    void TearDown() override {
        TPrefsDB::SetWriteFault(0);
        PG50::pfDebugCaptureEnd();
    }
};

TEST_F(PrefsDbTest, ValuesOfEveryAreaSurviveASave) {
    const std::vector<char> block = {'\0', 'a', '\xff', '\0', 'z'};
    {
        TPrefsDB db(true);
        EXPECT_EQ(db.GetNumUsers(), 0);
        EXPECT_EQ(db.GetCurrentUser(), -1);
        db.SetInt("answer", 42, TPrefsDB::kGlobal);
        db.SetString("title", "Grüße", TPrefsDB::kGlobal);
        ASSERT_TRUE(db.SetCurrentUser(0));
        db.SetString("name", "first");
        db.SetBinary("blob", block.data(), block.size());
        db.SetBinary("empty", nullptr, 0);
        ASSERT_TRUE(db.SetCurrentUser(1));
        db.SetString("name", "second");
        db.SetInt("answer", -7);
        ASSERT_TRUE(db.SavePrefs());
    }
    TPrefsDB db(true);
    ASSERT_EQ(db.GetNumUsers(), 2);
    EXPECT_EQ(db.GetCurrentUser(), 1);  // the current profile is kept too
    EXPECT_EQ(db.GetInt("answer", 0, TPrefsDB::kGlobal), 42);
    EXPECT_EQ(db.GetString("title", "", TPrefsDB::kGlobal), "Grüße");
    EXPECT_EQ(db.GetString("name", "", 0), "first");
    EXPECT_EQ(db.GetString("name", "", TPrefsDB::kCurrentUser), "second");
    EXPECT_EQ(db.GetInt("answer", 0), -7);
    EXPECT_EQ(db.GetInt("answer", 5, 0), 5);

    // Blocks: no buffer gives the size, a buffer gets the bytes, a short
    // buffer gets nothing, a missing block or another type is negative.
    ASSERT_EQ(db.GetBinary("blob", nullptr, 0, 0), long(block.size()));
    std::vector<char> out(block.size(), '#');
    EXPECT_EQ(db.GetBinary("blob", out.data(), out.size(), 0), 0);
    EXPECT_EQ(out, block);
    std::vector<char> small(block.size() - 1, '#');
    EXPECT_LT(db.GetBinary("blob", small.data(), small.size(), 0), 0);
    EXPECT_EQ(small, std::vector<char>(block.size() - 1, '#'));
    EXPECT_EQ(db.GetBinary("empty", nullptr, 0, 0), 0);
    EXPECT_LT(db.GetBinary("missing", nullptr, 0, 0), 0);
    EXPECT_LT(db.GetBinary("name", nullptr, 0, 0), 0);
    EXPECT_EQ(db.GetInt("name", 9, 0), 9);
}

TEST_F(PrefsDbTest, ProfilesShiftDownWhenOneIsDeleted) {
    TPrefsDB db(false);
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(db.SetCurrentUser(i));
        db.SetString("name", std::string(1, char('a' + i)));
    }
    EXPECT_FALSE(db.SetCurrentUser(6));  // no gaps
    EXPECT_EQ(db.GetNumUsers(), 4);
    ASSERT_TRUE(db.SetCurrentUser(2));

    EXPECT_TRUE(db.DeleteUser(0));
    EXPECT_EQ(db.GetNumUsers(), 3);
    EXPECT_EQ(db.GetString("name", "", 0), "b");
    EXPECT_EQ(db.GetString("name", "", 2), "d");
    EXPECT_EQ(db.GetCurrentUser(), 1);  // still "c"
    EXPECT_EQ(db.GetString("name", ""), "c");

    EXPECT_FALSE(db.DeleteUser(3));
    EXPECT_FALSE(db.DeleteUser(-1));
    EXPECT_TRUE(db.DeleteUser(1));  // the current one
    EXPECT_EQ(db.GetCurrentUser(), -1);
    EXPECT_EQ(db.GetString("name", "", 1), "d");
}

TEST_F(PrefsDbTest, WithoutACurrentProfileReadsDefaultAndWritesNothing) {
    TPrefsDB db(false);
    ASSERT_TRUE(db.SetCurrentUser(0));
    db.SetInt("x", 1);
    ASSERT_TRUE(db.SetCurrentUser(-1));

    EXPECT_EQ(db.GetInt("x", 7), 7);
    db.SetInt("x", 3);
    db.SetString("s", "v");
    db.SetBinary("b", "ab", 2);
    db.SetInt("x", 3, 5);  // no such profile
    EXPECT_EQ(db.GetString("s", "def"), "def");
    EXPECT_LT(db.GetBinary("b", nullptr, 0), 0);
    EXPECT_EQ(db.GetInt("x", 0, 0), 1);
    EXPECT_EQ(db.GetInt("x", 0, TPrefsDB::kGlobal), 0);
    EXPECT_EQ(db.GetNumUsers(), 1);
}

TEST_F(PrefsDbTest, NumbersAreFixedWidthAndTheSizeKeyMatchesTheFile) {
    TPrefsDB db(false);
    db.SetSizeKey("file_size");
    db.SetInt("n", 0, TPrefsDB::kGlobal);
    ASSERT_TRUE(db.SavePrefs());
    const long size = FileSize();
    EXPECT_EQ(db.GetInt("file_size", -1, TPrefsDB::kGlobal), size);

    for (int value : {1, -1, 2147483647, -2147483647 - 1, 123456}) {
        db.SetInt("n", value, TPrefsDB::kGlobal, true);
        EXPECT_EQ(FileSize(), size) << value;
    }
    db.SetString("grows", "some text", TPrefsDB::kGlobal, true);
    EXPECT_GT(FileSize(), size);
    EXPECT_EQ(db.GetInt("file_size", -1, TPrefsDB::kGlobal), FileSize());
    EXPECT_EQ(TPrefsDB(true).GetInt("file_size", -1, TPrefsDB::kGlobal), FileSize());
}

TEST_F(PrefsDbTest, DamagedFilesGiveAnEmptyDatabase) {
    {
        TPrefsDB db(false);
        ASSERT_TRUE(db.SetCurrentUser(0));
        db.SetString("name", "player");
        db.SetBinary("blob", "0123456789", 10);
        ASSERT_TRUE(db.SavePrefs());
    }
    const std::string good = hoe_test::ReadFile(DbPath());
    ASSERT_GT(good.size(), 40u);

    struct Case {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"truncated", good.substr(0, good.size() - 3)},
        {"header only", good.substr(0, 24)},
        {"flipped bit", [&] {
             std::string s = good;
             s[s.size() / 2] ^= 0x10;
             return s;
         }()},
        {"extra byte", good + "x"},
        {"other magic", "NOTPREFS" + good.substr(8)},
        {"text", "hello, I am not a database at all"},
        // Sealed again, so only the structure gives them away.
        {"huge profile count", Reseal(WithU32(good, 20, 0x7fffffff))},
        {"one profile too many", Reseal(WithU32(good, 20, 2))},
        {"huge entry count", Reseal(WithU32(good, 24, 0xffffffff))},
        {"huge key length", Reseal(WithU32(good, 33, 0xfffffff0))},
        {"truncated and sealed", Reseal(good.substr(0, good.size() - 1))},
    };
    int index = 0;
    for (const Case& c : cases) {
        hoe_test::WriteFile(DbPath(), c.bytes);
        PG50::pfDebugCaptureBegin();
        TPrefsDB db(true);
        EXPECT_EQ(db.GetNumUsers(), 0) << c.what;
        EXPECT_EQ(db.GetCurrentUser(), -1) << c.what;
        EXPECT_TRUE(db.WasDiscarded()) << c.what;
        // One line naming the file and its kept copy, which holds these bytes
        // exactly under a name of its own: the earlier cases' copies stay.
        const std::string kept = KeptName(KeptPath(), index++);
        EXPECT_EQ(db.GetKeptCopy(), kept) << c.what;
        const std::string debug = PG50::pfDebugCaptureText();
        EXPECT_EQ(hoe_test::CountOf(debug, "\n"), 1u) << c.what << debug;
        EXPECT_NE(debug.find(DbPath() + " is damaged"), std::string::npos) << c.what << debug;
        EXPECT_NE(debug.find("kept as " + kept + " and"), std::string::npos) << c.what << debug;
        EXPECT_EQ(hoe_test::ReadFile(kept), c.bytes) << c.what;
        EXPECT_EQ(hoe_test::ReadFile(DbPath()), c.bytes) << c.what;  // loading alone replaces nothing
        PG50::pfDebugCaptureEnd();
    }
    for (int i = 0; i < index; ++i) EXPECT_EQ(hoe_test::ReadFile(KeptName(KeptPath(), i)), cases[i].bytes) << i;
    RemoveKeptCopies();
    hoe_test::WriteFile(DbPath(), Reseal(good));
    EXPECT_EQ(TPrefsDB(true).GetNumUsers(), 1);  // the sealing itself is sound

    hoe_test::WriteFile(DbPath(), "");
    PG50::pfDebugCaptureBegin();
    TPrefsDB empty(true);
    EXPECT_EQ(empty.GetNumUsers(), 0);
    EXPECT_FALSE(empty.WasDiscarded());
    EXPECT_EQ(PG50::pfDebugCaptureText(), "");  // an empty file is simply empty
    EXPECT_FALSE(std::filesystem::exists(KeptPath()));  // and nothing of a sound file is kept
}

TEST_F(PrefsDbTest, ADamagedFileWithNoRoomForACopyIsMovedAsideOrLeftAlone) {
    namespace fs = std::filesystem;
    const std::string damaged = "not a database, but someone's bytes";
    const auto rights = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
    const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
    // The copy cannot be written where a folder stands: the file itself moves,
    // to the first free name (a copy kept before stays), and an empty file
    // with its rights takes its place, so the player's own 0600 saved games
    // stay hers alone once the next save writes there.
    hoe_test::WriteFile(DbPath(), damaged);
    fs::permissions(DbPath(), own);
    hoe_test::WriteFile(KeptPath(), "an earlier copy");
    const std::string moved = KeptName(KeptPath(), 1);
    fs::create_directories(TempOf(KeptPath()) + "/blocker");
    // A new file would be readable by all.
    const mode_t mask = umask(022);
    PG50::pfDebugCaptureBegin();
    {
        TPrefsDB db(true);
        EXPECT_TRUE(db.WasDiscarded());
        EXPECT_EQ(db.GetKeptCopy(), moved);
        EXPECT_NE(PG50::pfDebugCaptureText().find("kept as " + moved + " and"), std::string::npos);
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(hoe_test::ReadFile(KeptPath()), "an earlier copy");
        EXPECT_EQ(hoe_test::ReadFile(moved), damaged);
        EXPECT_EQ(rights(moved), own);
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(DbPath())));
        EXPECT_EQ(FileSize(), 0);
        EXPECT_EQ(rights(DbPath()), own);
        db.SetInt("v", 1, TPrefsDB::kGlobal);
        EXPECT_TRUE(db.SavePrefs());
        EXPECT_EQ(rights(DbPath()), own);
    }
    umask(mask);
    fs::remove_all(TempOf(KeptPath()));
    fs::remove(DbPath());
    RemoveKeptCopies();

    // Every name a copy may take is taken: neither copied nor moved, and no
    // copy kept before is replaced. Said, and the file stays as it was, never
    // saved over.
    TakeEveryKeptName(KeptPath());
    for (const bool roomForACopy : {true, false}) {
        SCOPED_TRACE(roomForACopy ? "copied" : "moved");
        if (!roomForACopy) fs::create_directories(TempOf(KeptPath()) + "/blocker");
        hoe_test::WriteFile(DbPath(), damaged);
        PG50::pfDebugCaptureBegin();
        TPrefsDB db(true);
        EXPECT_TRUE(db.WasDiscarded());
        EXPECT_EQ(db.GetKeptCopy(), "");
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(hoe_test::CountOf(debug, "could not be kept (" + KeptPath() + " to " +
                                               KeptName(KeptPath(), TPrefsDB::kKeptCopies - 1) + " are all taken)"),
                  1u)
            << debug;
        EXPECT_NE(db.GetRefusal().find("are all taken"), std::string::npos) << db.GetRefusal();
        EXPECT_EQ(hoe_test::ReadFile(DbPath()), damaged);
        for (int i = 0; i < TPrefsDB::kKeptCopies; ++i) EXPECT_EQ(hoe_test::ReadFile(KeptName(KeptPath(), i)), "taken");
        EXPECT_FALSE(fs::exists(KeptName(KeptPath(), TPrefsDB::kKeptCopies)));
        if (roomForACopy) {
            EXPECT_FALSE(fs::exists(TempOf(KeptPath())));
        }
        PG50::pfDebugSetQuiet(true);
        EXPECT_FALSE(db.SavePrefs());
        EXPECT_FALSE(db.EmptyFile());
        PG50::pfDebugSetQuiet(false);
        EXPECT_EQ(hoe_test::ReadFile(DbPath()), damaged);
        TPrefsDB::TakeSaveFailure();
    }
    fs::remove_all(TempOf(KeptPath()));
}

// A copy kept before may have been named to the player: a new one never
// replaces it, nor anything else at its name (a link is not followed, a
// folder is passed over), and takes the first free name. A file system that
// cannot move a file only where nothing stands (no such flag to rename) gets
// the same through a link.
TEST_F(PrefsDbTest, AKeptCopyTakesTheFirstFreeNameAndNeverReplacesOne) {
    namespace fs = std::filesystem;
    const std::string outside = hoe_test::MakeTempDir("hoe-prefs-outside-") + "/target";
    hoe_test::WriteFile(KeptPath(), "an earlier copy");
    fs::create_symlink(outside, KeptName(KeptPath(), 1));
    fs::create_directories(KeptName(KeptPath(), 2) + "/inside");
    PG50::pfDebugSetQuiet(true);
    for (const int expected : {3, 4}) {
        const std::string damaged = "damaged, start " + std::to_string(expected);
        hoe_test::WriteFile(DbPath(), damaged);
        EXPECT_EQ(TPrefsDB(true).GetKeptCopy(), KeptName(KeptPath(), expected));
        EXPECT_EQ(hoe_test::ReadFile(KeptName(KeptPath(), expected)), damaged);
    }
    PG50::pfDebugSetQuiet(false);
    EXPECT_EQ(hoe_test::ReadFile(KeptPath()), "an earlier copy");
    EXPECT_TRUE(fs::is_symlink(KeptName(KeptPath(), 1)));
    EXPECT_FALSE(fs::exists(outside));
    EXPECT_TRUE(fs::is_directory(KeptName(KeptPath(), 2) + "/inside"));

    hoe_test::WriteFile(DbPath(), "damaged where rename has no such flag");
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sock_filter noFlags[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_renameat2, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | EINVAL),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
        };
        const sock_fprog program = {sizeof noFlags / sizeof noFlags[0], noFlags};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(4);
        PG50::pfDebugSetQuiet(true);
        _exit(TPrefsDB(true).GetKeptCopy() == KeptName(KeptPath(), 5) ? 0 : 1);
    }
    const int status = hoe_test::WaitExit(child);
    if (status == 4) GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(status, 0);
    EXPECT_EQ(hoe_test::ReadFile(KeptName(KeptPath(), 5)), "damaged where rename has no such flag");
    EXPECT_EQ(hoe_test::ReadFile(KeptName(KeptPath(), 3)), "damaged, start 3");
    EXPECT_FALSE(fs::exists(KeptPath() + ".tmp." + std::to_string(child)));
    EXPECT_FALSE(fs::exists(KeptName(KeptPath(), 6)));
}

TEST_F(PrefsDbTest, AValueOfAnotherTypeReadsAsTheDefaultAndIsSaidOnce) {
    TPrefsDB db(false);
    ASSERT_TRUE(db.SetCurrentUser(0));
    db.SetString("music_volume", "loud");
    db.SetInt("name", 3, TPrefsDB::kGlobal);
    db.SetInt("chunk", 1);

    PG50::pfDebugCaptureBegin();
    EXPECT_EQ(db.GetInt("music_volume", 50), 50);
    EXPECT_EQ(db.GetInt("music_volume", 50, 0), 50);  // the same value by its index
    EXPECT_EQ(db.GetString("name", "none", TPrefsDB::kGlobal), "none");
    EXPECT_LT(db.GetBinary("chunk", nullptr, 0), 0);  // the answer says it; no line
    EXPECT_EQ(db.GetInt("missing", 7), 7);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(hoe_test::CountOf(debug, "\n"), 2u) << debug;
    EXPECT_NE(debug.find("\"music_volume\" in profile 0 holds a string, not an integer"), std::string::npos) << debug;
    EXPECT_NE(debug.find("\"name\" in the global area holds an integer, not a string"), std::string::npos) << debug;
}

TEST_F(PrefsDbTest, AFailedSaveKeepsThePreviousFile) {
    for (const bool background : {false, true}) {
        SCOPED_TRACE(background ? "background save" : "direct save");
        TPrefsDB db(false);
        db.SetInt("v", 1, TPrefsDB::kGlobal);
        ASSERT_TRUE(db.SavePrefs());
        const std::string before = hoe_test::ReadFile(DbPath());

        // The temporary file cannot be created where a folder stands.
        const std::string temp = TempOf(DbPath());
        std::filesystem::create_directories(temp + "/blocker");
        db.SetInt("v", 2, TPrefsDB::kGlobal);
        PG50::pfDebugCaptureBegin();
        if (background) {
            db.SavePrefsInBackground();
            EXPECT_FALSE(TPrefsDB::WaitForBackgroundSaves());
            EXPECT_TRUE(TPrefsDB::WaitForBackgroundSaves());  // said once
        } else {
            EXPECT_FALSE(db.SavePrefs());
        }
        EXPECT_NE(PG50::pfDebugCaptureText().find("previous file is kept"), std::string::npos);
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(hoe_test::ReadFile(DbPath()), before);
        EXPECT_EQ(TPrefsDB(true).GetInt("v", 0, TPrefsDB::kGlobal), 1);
        std::filesystem::remove_all(temp);
    }
}

TEST_F(PrefsDbTest, BackgroundSavesLandInOrderAndBeforeAnyRead) {
    TPrefsDB db(false);
    db.SetSizeKey("file_size");
    db.SetCurrentUser(0);
    for (int v = 1; v <= 20; ++v) {
        db.SetInt("v", v);
        db.SetString("text", std::string(size_t(v) * 1000, 'x'));
        db.SavePrefsInBackground();
    }
    // Reading the file waits for the queue: the last save is the one there.
    TPrefsDB read(true);
    EXPECT_EQ(read.GetInt("v", 0, 0), 20);
    EXPECT_EQ(read.GetInt("file_size", -1, TPrefsDB::kGlobal), FileSize());

    // A direct save after a background one is not overwritten by it.
    db.SetInt("v", 21);
    db.SavePrefsInBackground();
    db.SetInt("v", 22);
    ASSERT_TRUE(db.SavePrefs());
    EXPECT_TRUE(TPrefsDB::WaitForBackgroundSaves());
    EXPECT_EQ(TPrefsDB(true).GetInt("v", 0, 0), 22);
}

// The writer held inside a background save until the test lets it go on.
std::atomic<bool> g_writerHeld{false};

void HoldTheWriter(int step) {
    if (step == 1) g_writerHeld.wait(true);
}

// The saves are said to be settled once every save asked for is written,
// not while one is still being written after others reached the disk, and
// once only.
TEST_F(PrefsDbTest, SavesAreSettledOnceAllAskedForAreWritten) {
    TPrefsDB::TakeSavesSettled();  // what earlier tests wrote
    EXPECT_FALSE(TPrefsDB::TakeSavesSettled()) << "nothing written since";
    TPrefsDB db(false);
    db.SetCurrentUser(0);
    db.SetInt("v", 1);
    ASSERT_TRUE(db.SavePrefs());
    g_writerHeld = true;
    TPrefsDB::SetSaveStepHook(HoldTheWriter);
    db.SetInt("v", 2);
    db.SavePrefsInBackground();
    EXPECT_FALSE(TPrefsDB::TakeSavesSettled()) << "a save is still being written";
    g_writerHeld = false;
    g_writerHeld.notify_all();
    EXPECT_TRUE(TPrefsDB::WaitForBackgroundSaves());
    TPrefsDB::SetSaveStepHook(nullptr);
    EXPECT_TRUE(TPrefsDB::TakeSavesSettled());
    EXPECT_FALSE(TPrefsDB::TakeSavesSettled()) << "said once";
    EXPECT_EQ(TPrefsDB(true).GetInt("v", 0, 0), 2);
}

TEST_F(PrefsDbTest, ABackgroundSaveSurvivesAnExitRightAfterIt) {
    {
        TPrefsDB db(false);
        db.SetInt("v", 1, TPrefsDB::kGlobal);
        ASSERT_TRUE(db.SavePrefs());
        db.SetInt("v", 2, TPrefsDB::kGlobal);
        db.SavePrefsInBackground();  // this process's writer exists before the fork
    }
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // Neither the database's end nor a wait: only the normal exit.
        auto* db = new TPrefsDB(true);
        db->SetInt("v", db->GetInt("v", 0, TPrefsDB::kGlobal) + 1, TPrefsDB::kGlobal);
        db->SavePrefsInBackground();
        std::exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(TPrefsDB(true).GetInt("v", 0, TPrefsDB::kGlobal), 3);
}

// A save that cannot be written (a full disk, here) says what became of the
// file as it is: kept when there was one, nothing saved when there was none.
// Its reason is handed on once, and the next save that can be written saves
// as usual.
TEST_F(PrefsDbTest, AFailedSaveSaysWhatBecameOfTheFileAndTheNextOneSaves) {
    const std::string folder = std::filesystem::path(DbPath()).parent_path().string();
    const struct {
        bool earlierFile;
        bool background;
        const char* said;
    } cases[] = {
        {false, false, "there was no previous file, so nothing is saved"},
        {true, false, "the previous file is kept"},
        {false, true, "there was no previous file, so nothing is saved"},
        {true, true, "the previous file is kept"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.earlierFile ? "an earlier file" : "no file") +
                     (c.background ? ", in the background" : ", directly"));
        std::filesystem::remove(DbPath());
        if (c.earlierFile) {
            TPrefsDB earlier(false);
            earlier.SetInt("v", 1, TPrefsDB::kGlobal);
            ASSERT_TRUE(earlier.SavePrefs());
        }
        const std::string before = c.earlierFile ? hoe_test::ReadFile(DbPath()) : "";
        const auto save = [&c](TPrefsDB& db) {
            if (!c.background) return db.SavePrefs();
            db.SavePrefsInBackground();
            return TPrefsDB::WaitForBackgroundSaves();
        };

        TPrefsDB db(false);
        db.SetInt("v", 2, TPrefsDB::kGlobal);
        TPrefsDB::SetWriteFault(ENOSPC);
        PG50::pfDebugCaptureBegin();
        EXPECT_FALSE(save(db));
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(hoe_test::CountOf(debug, "No space left on device"), 1u) << debug;
        EXPECT_EQ(hoe_test::CountOf(debug, c.said), 1u) << debug;
        EXPECT_EQ(std::filesystem::exists(DbPath()), c.earlierFile);
        if (c.earlierFile) {
            EXPECT_EQ(hoe_test::ReadFile(DbPath()), before);
        }
        EXPECT_FALSE(std::filesystem::exists(TempOf(DbPath())));
        const std::string reason = TPrefsDB::TakeSaveFailure();
        EXPECT_NE(reason.find("No space left on device"), std::string::npos) << reason;
        EXPECT_NE(reason.find(folder), std::string::npos) << reason;
        EXPECT_EQ(TPrefsDB::TakeSaveFailure(), "") << "handed on once";

        TPrefsDB::SetWriteFault(0);
        EXPECT_TRUE(save(db));
        EXPECT_EQ(TPrefsDB(true).GetInt("v", 0, TPrefsDB::kGlobal), 2);
        EXPECT_EQ(TPrefsDB::TakeSaveFailure(), "");
    }
}

// Whether the folder can be written is found out before anything is saved:
// a file in the folder's place and a full disk say why, and the trial leaves
// nothing behind.
TEST_F(PrefsDbTest, CanSaveSaysWhyTheFolderCannotBeWritten) {
    const struct {
        const char* what;
        bool fileInPlace;
        int fault;
        const char* reason;  // null: it can save
    } cases[] = {
        {"a folder of its own", false, 0, nullptr},
        {"a file in the folder's place", true, 0, "Not a directory"},
        {"a full disk", false, ENOSPC, "No space left on device"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "can_save_" + std::to_string(index++));
        std::string folder = PG50::TFile::UserFolder();
        folder.pop_back();
        if (c.fileInPlace) {
            std::filesystem::remove(folder);
            hoe_test::WriteFile(folder, "not a folder");
        }
        TPrefsDB::SetWriteFault(c.fault);
        std::string reason;
        PG50::pfDebugCaptureBegin();
        EXPECT_EQ(TPrefsDB::CanSave(reason), c.reason == nullptr);
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        TPrefsDB::SetWriteFault(0);
        if (c.reason) {
            EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
            EXPECT_NE(reason.find(folder), std::string::npos) << reason;
            EXPECT_NE(debug.find(c.reason), std::string::npos) << debug;
        } else {
            EXPECT_EQ(debug, "");
        }
        if (!c.fileInPlace) {
            EXPECT_TRUE(std::filesystem::is_empty(folder)) << "nothing left in " << folder;
        }
    }
}

// The game looks for a failed save every frame, with a background writer at
// work: with nothing failed, the look makes no system call. It looks in a
// process of its own, which the kernel ends at any call but its exit.
TEST_F(PrefsDbTest, TheLookForAFailedSaveMakesNoSystemCall) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        {
            // This process's own writer, which has saved.
            TPrefsDB db(false);
            db.SetInt("v", 1, TPrefsDB::kGlobal);
            db.SavePrefsInBackground();
            if (!TPrefsDB::WaitForBackgroundSaves()) _exit(3);
        }
        TPrefsDB::TakeSaveFailure();
        sock_filter onlyExit[] = {
            BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
            BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, __NR_exit_group, 0, 1),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
            BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_KILL_PROCESS),
        };
        const sock_fprog program = {sizeof onlyExit / sizeof onlyExit[0], onlyExit};
        if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0)
            _exit(4);
        for (int frame = 0; frame < 100; ++frame) {
            if (!TPrefsDB::TakeSaveFailure().empty()) syscall(SYS_exit_group, 5);
        }
        // Straight to the kernel: the sanitizers' own exit makes calls.
        syscall(SYS_exit_group, 0);
    }
    const int status = hoe_test::WaitExit(child);
    if (status == 4) GTEST_SKIP() << "no system-call filter here";
    EXPECT_EQ(status, 0) << (status == 128 + SIGSYS ? "a system call" : "");
}

// A file at the database's place that cannot be read may hold every
// player's progress: the database starts empty without waiting on it, every
// save leaves it as it is, and the reason (with the file) is handed on to be
// told. Each case loads in a process of its own, which reports back through a
// pipe; for another user's file that process is another user (nobody, where
// the test runs as root).
TEST_F(PrefsDbTest, AFileThatCannotBeReadIsNeverSavedOver) {
    namespace fs = std::filesystem;
    const std::string path = DbPath();
    const fs::path folder = fs::path(path).parent_path();
    const bool root = geteuid() == 0;
    const struct {
        const char* what;
        std::function<void()> make;
        bool otherUser;
        const char* said;
    } cases[] = {
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0666), 0); }, false, "not a regular file"},
        {"a folder", [&] { fs::create_directory(path); }, false, "not a regular file"},
        {"another user's saved games",
         [&] {
             TPrefsDB earlier(false);
             earlier.SetInt("v", 7, TPrefsDB::kGlobal);
             ASSERT_TRUE(earlier.SavePrefs());
             fs::permissions(path, root ? fs::perms::owner_read | fs::perms::owner_write : fs::perms::none);
             // The folder is everyone's, so only the file's own rights keep
             // the other user out.
             hoe_test::OpenToOtherUsers(folder);
         },
         true, "Permission denied"},
        // Her own file that she may write and not read: the game that
        // cannot read it must not empty it either.
        {"the player's own write-only saved games",
         [&] {
             TPrefsDB earlier(false);
             earlier.SetInt("v", 7, TPrefsDB::kGlobal);
             ASSERT_TRUE(earlier.SavePrefs());
             fs::permissions(path, fs::perms::owner_write);
             hoe_test::OpenToOtherUsers(folder);
             if (root) {
                 ASSERT_EQ(chown(path.c_str(), 65534, 65534), 0);
             }
         },
         true, "Permission denied"},
        {"a link to a device", [&] { fs::create_symlink("/dev/null", path); }, false, "not a regular file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::error_code ec;
        fs::remove_all(path, ec);
        c.make();
        const std::string before = fs::is_regular_file(fs::symlink_status(path)) ? hoe_test::ReadFile(path) : "";
        const fs::file_type kind = fs::symlink_status(path).type();

        const hoe_test::stChildReport child = hoe_test::ReportFromChild([&] {
            if (c.otherUser && root && (setgid(65534) != 0 || setuid(65534) != 0)) _exit(3);
            PG50::pfDebugSetQuiet(true);
            PG50::pfDebugCaptureBegin();
            TPrefsDB db(true);
            db.SetInt("v", 2, TPrefsDB::kGlobal);
            const bool saved = db.SavePrefs() || db.EmptyFile();
            db.SavePrefsInBackground();
            TPrefsDB::WaitForBackgroundSaves();
            std::string reason;
            const bool canSave = TPrefsDB::CanSave(reason);
            return std::string(saved ? "1" : "0") + (canSave ? "1" : "0") + (db.GetNumUsers() == 0 ? "1" : "0") +
                   "\n" + reason + "\n" + TPrefsDB::TakeSaveFailure() + "\n" + PG50::pfDebugCaptureText();
        });
        EXPECT_EQ(child.exit, child.reported ? 0 : 128 + SIGKILL);
        EXPECT_EQ(fs::symlink_status(path).type(), kind);
        if (kind == fs::file_type::regular) {
            fs::permissions(path, fs::perms::owner_read, fs::perm_options::add);
            EXPECT_EQ(hoe_test::ReadFile(path), before);
        }
        if (kind == fs::file_type::symlink) {
            EXPECT_EQ(fs::read_symlink(path), "/dev/null");
        }
        if (!child.reported) {
            ADD_FAILURE() << "the load waited";
            continue;
        }
        const std::string& report = child.text;
        EXPECT_EQ(report.substr(0, 3), "001") << "not saved, cannot save, started empty\n" << report;
        // The reason given at the start, the one handed on by the saves, and
        // the debug output name the file and why.
        const size_t firstLine = report.find('\n');
        const size_t secondLine = report.find('\n', firstLine + 1);
        const size_t thirdLine = report.find('\n', secondLine + 1);
        for (const std::string& told : {report.substr(firstLine + 1, secondLine - firstLine - 1),
                                        report.substr(secondLine + 1, thirdLine - secondLine - 1)}) {
            EXPECT_NE(told.find(c.said), std::string::npos) << report;
            EXPECT_NE(told.find(path), std::string::npos) << report;
        }
        EXPECT_NE(report.find("cannot be read", thirdLine), std::string::npos) << report;
        fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
        fs::remove_all(path, ec);
    }
}

// Every way the database writes its file.
struct stWrite {
    const char* what;
    std::function<bool(TPrefsDB&)> write;
};
const stWrite kWrites[] = {
    {"a save", [](TPrefsDB& db) { return db.SavePrefs(); }},
    {"a background save",
     [](TPrefsDB& db) {
         db.SavePrefsInBackground();
         return TPrefsDB::WaitForBackgroundSaves();
     }},
    {"an emptying", [](TPrefsDB& db) { return db.EmptyFile(); }},
};

// A save, a background save and an emptying give the file the rights it had,
// and a copy kept of a damaged file has them too: a player's 0600 saved games
// stay hers alone. A link at the file's place that points nowhere is replaced
// by the file, never followed out of the folder.
TEST_F(PrefsDbTest, TheFileKeepsItsRightsAndALinkToNothingIsReplacedNotFollowed) {
    namespace fs = std::filesystem;
    const auto rights = [](const std::string& path) { return fs::status(path).permissions() & fs::perms::all; };
    const fs::perms own = fs::perms::owner_read | fs::perms::owner_write;
    {
        TPrefsDB db(false);
        db.SetInt("v", 1, TPrefsDB::kGlobal);
        ASSERT_TRUE(db.SavePrefs());
    }
    fs::permissions(DbPath(), own);
    for (const auto& w : kWrites) {
        TPrefsDB db(true);
        db.SetInt("v", 2, TPrefsDB::kGlobal);
        EXPECT_TRUE(w.write(db)) << w.what;
        EXPECT_EQ(rights(DbPath()), own) << w.what;
    }
    EXPECT_EQ(FileSize(), 0);

    hoe_test::WriteFile(DbPath(), "not a database");
    fs::permissions(DbPath(), own);
    PG50::pfDebugSetQuiet(true);
    EXPECT_EQ(TPrefsDB(true).GetKeptCopy(), KeptPath());
    EXPECT_EQ(hoe_test::ReadFile(KeptPath()), "not a database");
    EXPECT_EQ(rights(KeptPath()), own);

    const std::string outside = hoe_test::MakeTempDir("hoe-prefs-outside-") + "/prefsdb.dat";
    std::error_code ec;
    fs::remove(DbPath(), ec);
    fs::create_symlink(outside, DbPath());
    TPrefsDB db(true);
    EXPECT_TRUE(db.EmptyFile());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(DbPath())));
    EXPECT_EQ(FileSize(), 0);
    EXPECT_FALSE(fs::exists(outside));
    PG50::pfDebugSetQuiet(false);
}

// Saved games shared in a group (0640, the players' group) stay in it: every
// write, a kept copy and the empty file left for one moved aside take the
// group of the file they stand in for, where the player may give it (root
// any, another user one of her own groups).
TEST_F(PrefsDbTest, TheFileKeepsItsGroupWhereThePlayerMay) {
    namespace fs = std::filesystem;
    gid_t group = getegid() + 4242;
    if (geteuid() != 0) {
        std::vector<gid_t> groups(size_t(std::max(getgroups(0, nullptr), 0)));
        groups.resize(size_t(std::max(getgroups(int(groups.size()), groups.data()), 0)));
        const auto other = std::find_if(groups.begin(), groups.end(), [](gid_t g) { return g != getegid(); });
        if (other == groups.end()) GTEST_SKIP() << "the test's user is in no second group";
        group = *other;
    }
    const auto groupOf = [](const std::string& path) {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_gid : gid_t(-1);
    };
    const fs::perms shared = fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read;
    {
        TPrefsDB db(false);
        db.SetInt("v", 1, TPrefsDB::kGlobal);
        ASSERT_TRUE(db.SavePrefs());
    }
    ASSERT_EQ(chown(DbPath().c_str(), uid_t(-1), group), 0);
    fs::permissions(DbPath(), shared);
    for (const auto& w : kWrites) {
        TPrefsDB db(true);
        db.SetInt("v", 2, TPrefsDB::kGlobal);
        EXPECT_TRUE(w.write(db)) << w.what;
        EXPECT_EQ(groupOf(DbPath()), group) << w.what;
        EXPECT_EQ(fs::status(DbPath()).permissions() & fs::perms::all, shared) << w.what;
    }

    PG50::pfDebugSetQuiet(true);
    for (const bool roomForACopy : {true, false}) {
        SCOPED_TRACE(roomForACopy ? "copied" : "moved");
        if (!roomForACopy) fs::create_directories(TempOf(KeptPath()) + "/blocker");
        hoe_test::WriteFile(DbPath(), "not a database");
        ASSERT_EQ(chown(DbPath().c_str(), uid_t(-1), group), 0);
        const std::string kept = TPrefsDB(true).GetKeptCopy();
        ASSERT_FALSE(kept.empty());
        EXPECT_EQ(groupOf(kept), group);
        EXPECT_EQ(groupOf(DbPath()), group);
        RemoveKeptCopies();
    }
    PG50::pfDebugSetQuiet(false);
    fs::remove_all(TempOf(KeptPath()));
}

}  // namespace

// A second copy of the game saving the same file at the moment this one is
// between two write calls of its own save.
pid_t g_otherSaver = -1;

void SaveFromAnotherProcessAt(int step) {
    if (step != 1 || g_otherSaver >= 0) return;
    g_otherSaver = fork();
    if (g_otherSaver != 0) {
        int status = 0;
        waitpid(g_otherSaver, &status, 0);
        return;
    }
    TPrefsDB::SetSaveStepHook(nullptr);
    TPrefsDB other(false);
    other.SetSizeKey("file_size");
    other.SetCurrentUser(0);
    other.SetString("name", "other");
    other.SetString("bulk", std::string(100000, 'o'));
    _exit(other.SavePrefs() ? 0 : 1);
}

TEST_F(PrefsDbTest, TwoProcessesSavingAtOnceLeaveAWholeFile) {
    TPrefsDB db(false);
    db.SetSizeKey("file_size");
    db.SetCurrentUser(0);
    db.SetString("name", "mine");
    // Several write calls, so the other save lands between two of them.
    db.SetString("bulk", std::string(300000, 'm'));
    g_otherSaver = -1;
    TPrefsDB::SetSaveStepHook(SaveFromAnotherProcessAt);
    const bool saved = db.SavePrefs();
    TPrefsDB::SetSaveStepHook(nullptr);
    ASSERT_GT(g_otherSaver, 0);
    EXPECT_TRUE(saved);

    // Whichever save came last, the file is one of them whole.
    PG50::pfDebugCaptureBegin();
    TPrefsDB read(true);
    EXPECT_FALSE(read.WasDiscarded()) << PG50::pfDebugCaptureText();
    EXPECT_EQ(read.GetString("name", "", 0), "mine");
    EXPECT_EQ(read.GetString("bulk", "", 0).size(), 300000u);
    EXPECT_EQ(read.GetInt("file_size", -1, TPrefsDB::kGlobal), FileSize());
    std::error_code ec;
    EXPECT_FALSE(std::filesystem::exists(KeptPath(), ec));
}

TEST_F(PrefsDbTest, OnlyTheTemporaryFilesOfEndedProcessesAreRemovedOnLoad) {
    const pid_t ended = fork();
    ASSERT_GE(ended, 0);
    if (ended == 0) _exit(0);
    int status = 0;
    ASSERT_EQ(waitpid(ended, &status, 0), ended);

    const std::string base = DbPath() + ".tmp.";
    const struct {
        std::string path;
        bool kept;
    } files[] = {
        {base + std::to_string(ended), false},                  // killed during its save
        {KeptPath() + ".tmp." + std::to_string(ended), false},  // or keeping a copy
        {base + std::to_string(getppid()), true},               // still running, maybe saving
        {base + "x1", true},                                    // not one of ours
        {DbPath() + ".tmp", true},
        {std::filesystem::path(DbPath()).replace_filename("other.tmp." + std::to_string(ended)).string(), true},
    };
    for (const auto& f : files) hoe_test::WriteFile(f.path, "partial");
    TPrefsDB db(true);
    for (const auto& f : files) {
        EXPECT_EQ(std::filesystem::exists(f.path), f.kept) << f.path;
        std::filesystem::remove(f.path);
    }
}
