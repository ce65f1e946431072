#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

#include "desktop/desktop.h"
#include "pg50/debug.h"
#include "pg50/environment.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "pg50/random.h"
#include "pg50/str.h"
#include "pg50/string_table.h"
#include "support/process.h"
#include "support/test_util.h"

using namespace PG50;

namespace {

class PlatformTest : public testing::Test {
protected:
    void SetUp() override { TPlatform::ResetForTests(); }
    void TearDown() override { TPlatform::ResetForTests(); }
};

TEST_F(PlatformTest, StringTableAnswersHashesForMissingIds) {
    hoe_test::TempWorkDir dir;
    dir.Write("assets/strings.xml",
              "<strings><string id='hello' text='Grüße'/><string id='hello' text='second'/>"
              "<string text='no id'/></strings>");
    TStringTable* table = TPlatform::GetStringTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->GetString("hello"), "Grüße");
    EXPECT_EQ(table->GetString("nope"), "#####");
    EXPECT_EQ(table->GetString(""), "#####");

    TStringTable broken;
    EXPECT_FALSE(broken.LoadFromText("<strings><string id='a'"));
    EXPECT_EQ(broken.GetString("a"), "#####");
}

TEST_F(PlatformTest, StringTableArgumentsArePlainTextNeverAFormat) {
    TStringTable table;
    ASSERT_TRUE(table.LoadFromText("<strings><string id='map' text='Map %s of %s'/></strings>"));
    EXPECT_EQ(table.GetString("map", {"1 / 3", "the hall"}), "Map 1 / 3 of the hall");
    EXPECT_EQ(table.GetString("nope", {"x"}), "#####");

    struct stCase {
        const char* text;
        std::initializer_list<std::string_view> arguments;
        const char* expected;
    } cases[] = {
        {"%s and %s", {"a"}, "a and "},          // missing arguments are empty
        {"%s", {"a", "b"}, "a"},                 // extra ones are left out
        {"100%% of %s", {"it"}, "100% of it"},   // "%%" is one percent sign
        {"%d %n %x %", {"a"}, "%d %n %x %"},     // nothing else is a conversion
        {"%s", {"%s %n %%"}, "%s %n %%"},        // an argument is never read again
        {"", {"a"}, ""},
    };
    for (const stCase& c : cases) EXPECT_EQ(TStringTable::SubstituteArguments(c.text, c.arguments), c.expected) << c.text;
}

TEST_F(PlatformTest, ConfigAnswersDefaultUntilSet) {
    EXPECT_EQ(TPlatform::GetConfig(TPlatform::kGameVersion, "0.01"), "0.01");
    TPlatform::SetConfig(TPlatform::kGameVersion, "1.2");
    EXPECT_EQ(TPlatform::GetConfig(TPlatform::kGameVersion, "0.01"), "1.2");
    EXPECT_TRUE(TPlatform::HasConfig(TPlatform::kGameVersion));
}

TEST_F(PlatformTest, TestClockWrapsWithoutNegativeStep) {
    TPlatform::UseTestClock(true, 0xFFFFFF00u);
    const uint32_t before = TPlatform::GetTime();
    TPlatform::AdvanceTestClock(0x200);
    const uint32_t after = TPlatform::GetTime();
    EXPECT_LT(after, before);  // the clock wrapped past 2^32
    EXPECT_EQ(TPlatform::ElapsedMs(before, after), 0x200u);
}

TEST(Random, RangeIsInclusiveAndSeedRepeats) {
    TRandom::Seed(1234);
    std::vector<uint32_t> first;
    for (int i = 0; i < 8; ++i) first.push_back(TRandom::Rand32());
    TRandom::Seed(1234);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(TRandom::Rand32(), first[i]);

    std::set<int> seen;
    for (int i = 0; i < 2000; ++i) {
        const int v = TRandom::RandRange(3, 6);
        ASSERT_GE(v, 3);
        ASSERT_LE(v, 6);
        seen.insert(v);
    }
    EXPECT_EQ(seen.size(), 4u);
    EXPECT_EQ(TRandom::RandRange(5, 5), 5);
    EXPECT_EQ(TRandom::RandRange(INT32_MIN, INT32_MIN), INT32_MIN);
    for (int i = 0; i < 1000; ++i) {
        const float f = TRandom::RandFloat();
        ASSERT_GE(f, 0.0f);
        ASSERT_LT(f, 1.0f);
    }
}

TEST_F(PlatformTest, FileReadSeekAndUserFolder) {
    hoe_test::TempWorkDir dir;
    dir.Write("Data/Level.TXT", "0123456789");
    TFile f;
    ASSERT_TRUE(f.Open("data\\level.txt", TFile::kRead));
    EXPECT_EQ(f.Size(), 10);
    char buf[4] = {};
    EXPECT_TRUE(f.Seek(6, TFile::kSeekStart));
    EXPECT_EQ(f.Read(buf, 4), 4u);
    EXPECT_EQ(std::string(buf, 4), "6789");
    EXPECT_EQ(f.Read(buf, 4), 0u);
    EXPECT_TRUE(TFile::Exists("DATA/level.txt"));
    EXPECT_FALSE(TFile::Exists("data/other.txt"));
    EXPECT_FALSE(TFile::Exists("data"));

    TPlatform::SetConfig(TPlatform::kPublisherName, "Pub");
    TPlatform::SetConfig(TPlatform::kGameName, "Game");
    TFile out;
    ASSERT_TRUE(out.Open("user:saves/prefs.dat", TFile::kWrite));
    EXPECT_TRUE(out.Write("abc", 3));
    out.Close();
    const std::string expected = std::string(getenv("XDG_DATA_HOME")) + "/Pub/Game/saves/prefs.dat";
    EXPECT_EQ(hoe_test::ReadFile(expected), "abc");
    EXPECT_TRUE(TFile::Exists("user:saves/prefs.dat"));
}

TEST_F(PlatformTest, AUserFolderThatCannotBeMadeIsSaidOnceWithTheReason) {
    hoe_test::TempWorkDir dir;
    dir.Write("blocker", "a file where the data folder should be");
    hoe_test::ScopedEnv data("XDG_DATA_HOME", (dir.Path() + "/blocker/data").c_str());
    TPlatform::SetConfig(TPlatform::kPublisherName, "Pub");
    TPlatform::SetConfig(TPlatform::kGameName, "Game");

    pfDebugCaptureBegin();
    TFile out;
    EXPECT_FALSE(out.Open("user:prefsdb.dat", TFile::kWrite));
    EXPECT_FALSE(TFile::Exists("user:prefsdb.dat"));
    TFile::UserFolder();
    const std::string debug = pfDebugCaptureText();
    pfDebugCaptureEnd();
    EXPECT_EQ(hoe_test::CountOf(debug, "cannot be made"), 1u) << debug;
    EXPECT_NE(debug.find(dir.Path() + "/blocker/data/Pub/Game/"), std::string::npos) << debug;
    EXPECT_NE(debug.find("Not a directory"), std::string::npos) << debug;
}

// XDG_DATA_HOME names the data folder only as an absolute path; a relative
// one (a "~" the shell left as it is, say) would put the saved games in
// whichever folder the game was started from, its own install among them,
// so it counts as unset: the folder is in $HOME/.local/share.
TEST_F(PlatformTest, ARelativeDataHomeIsPassedOverForTheHomeFolder) {
    hoe_test::TempWorkDir game;
    const std::string home = hoe_test::MakeTempDir("hoe-home-");
    hoe_test::ScopedEnv homeEnv("HOME", home.c_str());
    TPlatform::SetConfig(TPlatform::kPublisherName, "Pub");
    TPlatform::SetConfig(TPlatform::kGameName, "Game");
    for (const char* relative : {"~/.local/share", "data", "./data"}) {
        SCOPED_TRACE(relative);
        hoe_test::ScopedEnv data("XDG_DATA_HOME", relative);
        EXPECT_EQ(TFile::UserFolder(), home + "/.local/share/Pub/Game/");
        EXPECT_EQ(TFile::ResolvePath("user:prefsdb.dat"), home + "/.local/share/Pub/Game/prefsdb.dat");
        EXPECT_TRUE(std::filesystem::is_empty(game.Path()));
    }
}

// The libraries in the process read the XDG variables themselves: a relative
// one the game passes over leaves the environment at start-up, with a line,
// so they fall back to the folders the game uses. Absolute values, and the
// absolute entries of the lists, stay as they were.
TEST_F(PlatformTest, RelativeXdgFoldersLeaveTheEnvironmentAtStartUp) {
    struct Case {
        const char* name;
        const char* value;
        const char* after;  // null: unset
        const char* said;   // the line's mention, null: no line
    } cases[] = {
        {"XDG_CONFIG_HOME", "~/y", nullptr, "XDG_CONFIG_HOME \"~/y\""},
        {"XDG_DATA_HOME", "data", nullptr, "XDG_DATA_HOME \"data\""},
        {"XDG_CACHE_HOME", "./cache", nullptr, "XDG_CACHE_HOME \"./cache\""},
        {"XDG_STATE_HOME", "~/.local/state", nullptr, "XDG_STATE_HOME \"~/.local/state\""},
        {"XDG_RUNTIME_DIR", "run/user", nullptr, "XDG_RUNTIME_DIR \"run/user\""},
        {"XDG_CONFIG_HOME", "", nullptr, nullptr},
        {"XDG_CONFIG_HOME", "/home/p/.config", "/home/p/.config", nullptr},
        {"XDG_RUNTIME_DIR", "/run/user/1000", "/run/user/1000", nullptr},
        {"XDG_DATA_DIRS", "~/share:/usr/share::/opt/share", "/usr/share:/opt/share", "XDG_DATA_DIRS: \"~/share\""},
        {"XDG_CONFIG_DIRS", "etc/xdg", nullptr, "XDG_CONFIG_DIRS: \"etc/xdg\""},
        {"XDG_CONFIG_DIRS", "/etc/xdg:/opt/xdg", "/etc/xdg:/opt/xdg", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + "=" + c.value);
        hoe_test::ScopedEnv variable(c.name, c.value);
        pfDebugCaptureBegin();
        DropRelativeXdgPaths();
        const std::string debug = pfDebugCaptureText();
        pfDebugCaptureEnd();
        const char* after = std::getenv(c.name);
        if (c.after) {
            EXPECT_STREQ(after, c.after);
        } else {
            EXPECT_EQ(after, nullptr) << after;
        }
        if (c.said) {
            EXPECT_EQ(hoe_test::CountOf(debug, c.said), 1u) << debug;
        } else {
            EXPECT_EQ(debug, "");
        }
    }
}

// Names from game data stay inside the game's folders: ".." is folded within
// the name, and what climbs out, or points elsewhere by an absolute path, is
// refused with a debug line naming it.
TEST_F(PlatformTest, FileNamesStayInsideTheGameFolders) {
    hoe_test::TempWorkDir dir;
    const std::string outside = hoe_test::MakeTempDir("hoe-outside-");
    hoe_test::WriteFile(outside + "/secret.txt", "secret");
    dir.Write("assets/Pics/Pic.txt", "pic");
    TPlatform::SetConfig(TPlatform::kPublisherName, "Pub");
    TPlatform::SetConfig(TPlatform::kGameName, "Game");
    const std::string user = TFile::UserFolder();
    hoe_test::WriteFile(user + "save.txt", "save");
    // How far up the outside folder is from the game folder.
    std::string up;
    for (char c : dir.Path())
        if (c == '/') up += "../";
    const std::string climb = up + outside.substr(1) + "/secret.txt";

    const struct {
        std::string name;
        const char* read;  // null: refused
    } cases[] = {
        {"assets/x/../pics/pic.txt", "pic"},
        {"pics\\sub\\..\\PIC.TXT", "pic"},  // through the asset folder
        {"./assets/./pics/pic.txt", "pic"},
        {dir.Path() + "/assets/pics/pic.txt", "pic"},
        {user + "save.txt", "save"},
        {"user:sub/../save.txt", "save"},
        {climb, nullptr},
        {"assets/" + climb, nullptr},
        {"pics/../../" + climb, nullptr},
        {outside + "/secret.txt", nullptr},
        {"user:../../../../../../../../../../../../" + outside.substr(1) + "/secret.txt", nullptr},
        {"..\\secret.txt", nullptr},
    };
    for (const auto& c : cases) {
        pfDebugCaptureBegin();
        std::string text;
        const bool read = TFile::ReadAll(c.name.c_str(), text);
        const std::string debug = pfDebugCaptureText();
        pfDebugCaptureEnd();
        if (c.read) {
            EXPECT_TRUE(read) << c.name;
            EXPECT_EQ(text, c.read) << c.name;
            EXPECT_EQ(debug, "") << c.name;
        } else {
            EXPECT_FALSE(read) << c.name;
            EXPECT_EQ(TFile::ResolvePath(c.name), "") << c.name;
            EXPECT_NE(debug.find("\"" + c.name + "\" lies outside the game's folders"), std::string::npos) << debug;
        }
    }

    // Writing is held to the same folders.
    TFile out;
    EXPECT_FALSE(out.Open(("pics/" + up + outside.substr(1) + "/written.txt").c_str(), TFile::kWrite));
    EXPECT_FALSE(out.Open((outside + "/written.txt").c_str(), TFile::kWrite));
    EXPECT_FALSE(std::filesystem::exists(outside + "/written.txt"));
    // A path the engine chose itself (an export) is not confined.
    EXPECT_EQ(TFile::ResolveOwnPath(outside + "/SECRET.txt"), outside + "/secret.txt");

    // A symbolic link inside the game folder is the game's own: followed.
    std::filesystem::create_directory_symlink(outside, dir.Path() + "/assets/linked");
    std::string text;
    EXPECT_TRUE(TFile::ReadAll("linked/secret.txt", text));
    EXPECT_EQ(text, "secret");
    std::filesystem::remove_all(outside);
}

TEST(Str, CountsCharactersNotBytes) {
    const str s("aé€😀b");
    EXPECT_EQ(s.size(), 11u);
    EXPECT_EQ(s.length_u(), 5u);
    EXPECT_EQ(s.at_u(2), 0x20ACu);
    EXPECT_EQ(s.at_u(9), 0u);
    EXPECT_EQ(s.substr_u(1, 2), "é€");
    EXPECT_EQ(str("\xff\xfe").length_u(), 2u);  // malformed bytes count one each
    EXPECT_EQ(str("12abc").to_int(), 12);
    EXPECT_EQ(str("abc").to_int(5), 5);
    EXPECT_EQ(pf_utf8::to_lower("ÄBC Ёж"), "äbc ёж");
    EXPECT_EQ(pf_utf8::to_lower("ÄBC").size(), std::string("ÄBC").size());
}

TEST(Debug, CaptureCollectsLines) {
    pfDebugSetQuiet(true);
    pfDebugCaptureBegin();
    pfWriteDbg("Display mode %dx%d set!", 800, 600);
    EXPECT_EQ(pfDebugCaptureText(), "Display mode 800x600 set!\n");
    pfDebugCaptureEnd();
    pfDebugSetQuiet(false);
}

}  // namespace

namespace {

TEST(FileAssetFolder, ReadsFallBackToTheAssetFolderAndWritesNever) {
    hoe_test::TempWorkDir dir;
    dir.Write("assets/Fonts/only.txt", "asset");
    dir.Write("assets/both.txt", "asset");
    dir.Write("both.txt", "here");
    std::string text;
    EXPECT_TRUE(TFile::ReadAll("fonts/ONLY.txt", text));
    EXPECT_EQ(text, "asset");
    EXPECT_TRUE(TFile::ReadAll("both.txt", text));
    EXPECT_EQ(text, "here");
    EXPECT_TRUE(TFile::Exists("fonts\\only.txt"));
    EXPECT_FALSE(TFile::Exists("fonts/none.txt"));

    TFile out;
    ASSERT_TRUE(out.Open("fonts/only.txt", TFile::kWrite));
    out.Write("new", 3);
    out.Close();
    EXPECT_EQ(hoe_test::ReadFile(dir.Path() + "/assets/Fonts/only.txt"), "asset");
    EXPECT_EQ(hoe_test::ReadFile(dir.Path() + "/fonts/only.txt"), "new");
}

// A name resolves the same whether its folder is written as on disk or not,
// and whichever part differs in case; what is not there resolves to the name
// as given and cannot be opened.
TEST(FileAssetFolder, EachPartOfANameMayDifferInCase) {
    hoe_test::TempWorkDir dir;
    dir.Write("assets/Pics/Deep/File.txt", "deep");
    dir.Write("Here/Name.txt", "here");
    struct {
        const char* name;
        const char* path;  // ResolvePath's answer; empty: the name as given
        bool there;
    } cases[] = {
        {"Pics/Deep/file.TXT", "assets/Pics/Deep/File.txt", true},
        {"pics/deep/File.txt", "assets/Pics/Deep/File.txt", true},
        {"PICS/Deep/FILE.txt", "assets/Pics/Deep/File.txt", true},
        {"Here/name.txt", "Here/Name.txt", true},
        {"here/NAME.TXT", "Here/Name.txt", true},
        {"Pics/Deep/none.txt", "", false},
        {"pics/none/file.txt", "", false},
        {"Here/none.txt", "", false},
        {"Pics/Deep", "assets/Pics/Deep", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(TFile::ResolvePath(c.name), *c.path ? c.path : c.name) << c.name;
        EXPECT_EQ(TFile::Exists(c.name), c.there) << c.name;
        TFile f;
        EXPECT_EQ(f.Open(c.name), c.there) << c.name;
    }
}

// A folder's names are kept between case-insensitive lookups while the folder
// stays as it was: a file added, removed or renamed there since is seen at
// the next lookup, also in a folder untouched for long before.
TEST(FileAssetFolder, NamesInAnOtherCaseFollowTheFolderAsItChanges) {
    hoe_test::TempWorkDir dir;
    dir.Write("assets/Pics/first.txt", "1");
    const std::string folder = dir.Path() + "/assets/Pics";
    auto age = [&] {
        std::filesystem::last_write_time(folder, std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    };
    age();
    EXPECT_TRUE(TFile::Exists("pics/FIRST.txt"));
    EXPECT_TRUE(TFile::Exists("PICS/first.TXT"));
    EXPECT_FALSE(TFile::Exists("pics/second.txt"));

    dir.Write("assets/Pics/Second.txt", "2");
    EXPECT_TRUE(TFile::Exists("pics/second.txt"));
    age();
    EXPECT_TRUE(TFile::Exists("pics/SECOND.txt"));

    std::filesystem::rename(folder + "/first.txt", folder + "/third.txt");
    EXPECT_FALSE(TFile::Exists("pics/FIRST.txt"));
    EXPECT_TRUE(TFile::Exists("pics/THIRD.txt"));
    age();
    std::filesystem::remove(folder + "/third.txt");
    EXPECT_FALSE(TFile::Exists("pics/THIRD.txt"));
}

// Through a frame each name of the game's data is looked up on disk once: a
// file made there by other means is seen at the next frame, or at once after
// ForgetLookups; one written through TFile, or removed by the desktop
// services, at once. Names in the player's folder are looked up every time,
// and another thread keeps nothing of this one's frame.
TEST(FileAssetFolder, AFrameLooksUpEachNameOnceUntilAFileChanges) {
    hoe_test::TempWorkDir dir;
    hoe_test::ScopedEnv data("XDG_DATA_HOME", (dir.Path() + "/data").c_str());
    dir.Write("assets/Pics/a.txt", "a");
    dir.Write("assets/Pics/gone.txt", "g");
    const std::string user = TFile::UserFolder();
    {
        TFile::TFrameLookups frame;
        EXPECT_TRUE(TFile::Exists("pics/a.txt"));
        EXPECT_FALSE(TFile::Exists("pics/b.txt"));
        EXPECT_FALSE(TFile::Exists("user:u.txt"));
        dir.Write("assets/Pics/b.txt", "b");
        std::filesystem::remove(dir.Path() + "/assets/Pics/a.txt");
        hoe_test::WriteFile(user + "u.txt", "u");
        EXPECT_FALSE(TFile::Exists("pics/b.txt"));
        EXPECT_TRUE(TFile::Exists("pics/a.txt"));
        EXPECT_EQ(TFile::ResolvePath("pics/b.txt"), "pics/b.txt");
        EXPECT_TRUE(TFile::Exists("user:u.txt"));
        bool elsewhere = false;
        std::thread([&] { elsewhere = TFile::Exists("pics/b.txt"); }).join();
        EXPECT_TRUE(elsewhere);

        TFile::ForgetLookups();
        EXPECT_TRUE(TFile::Exists("pics/b.txt"));
        EXPECT_FALSE(TFile::Exists("pics/a.txt"));

        EXPECT_FALSE(TFile::Exists("made.txt"));
        TFile out;
        ASSERT_TRUE(out.Open("made.txt", TFile::kWrite));
        out.Close();
        EXPECT_TRUE(TFile::Exists("made.txt"));

        EXPECT_TRUE(TFile::Exists("pics/gone.txt"));
        EXPECT_TRUE(desktop::DeleteFileAt("pics/gone.txt"));
        EXPECT_FALSE(TFile::Exists("pics/gone.txt"));

        EXPECT_FALSE(TFile::Exists("pics/c.txt"));
        dir.Write("assets/Pics/c.txt", "c");
        EXPECT_FALSE(TFile::Exists("pics/c.txt"));
    }
    EXPECT_TRUE(TFile::Exists("pics/c.txt"));
    // Without a frame, every lookup goes to the disk.
    std::filesystem::remove(dir.Path() + "/assets/Pics/c.txt");
    EXPECT_FALSE(TFile::Exists("pics/c.txt"));
}

// A file is read whole whatever it holds (nothing, zero bytes, more than a
// stream's buffer); a folder or a missing name reads nothing.
TEST(FileAssetFolder, ReadAllGivesAFileWholeAndNoFolder) {
    hoe_test::TempWorkDir dir;
    std::string large(3 * 1024 * 1024 + 7, 'x');
    for (size_t i = 0; i < large.size(); i += 4093) large[i] = char(i % 251);
    dir.Write("assets/data/empty.txt", "");
    dir.Write("assets/data/zeros.bin", std::string("a\0b\0", 4));
    dir.Write("assets/data/large.bin", large);
    dir.Write("assets/data/folder/inside.txt", "in");
    const struct {
        const char* name;
        bool read;
        std::string text;
    } cases[] = {
        {"data/empty.txt", true, ""},
        {"data/zeros.bin", true, std::string("a\0b\0", 4)},
        {"DATA/LARGE.BIN", true, large},
        {"data/folder", false, ""},
        {"data/missing.txt", false, ""},
    };
    for (const auto& c : cases) {
        std::string text = "before";
        EXPECT_EQ(TFile::ReadAll(c.name, text), c.read) << c.name;
        EXPECT_TRUE(text == (c.read ? c.text : std::string("before"))) << c.name;
    }
}

// A pipe reads nothing, and its open waits for no writer; a folder of the
// game that cannot be listed (no right to list it, no descriptor left) says
// nothing about which names are missing, and its files are still found.
TEST(FileAssetFolder, APipeReadsNothingAndAFolderThatCannotBeListedHidesNoFile) {
    hoe_test::TempWorkDir dir;
    dir.Write("assets/Pics/a.txt", "a");
    ASSERT_EQ(mkfifo((dir.Path() + "/assets/pipe").c_str(), 0600), 0);
    std::string text = "before";
    // No writer ever comes: a read that waited for one would never end.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        alarm(30);
        _exit(TFile::ReadAll("pipe", text) ? 1 : 0);
    }
    EXPECT_EQ(hoe_test::WaitExit(child), 0) << "the read waited for a writer (14: SIGALRM)";
    EXPECT_FALSE(TFile::ReadAll("pipe", text));
    EXPECT_EQ(text, "before");

    TFile::TFrameLookups frame;
    const int lowest = dup(0);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    rlimit limits{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limits), 0);
    rlimit tight = limits;
    tight.rlim_cur = rlim_t(lowest);
    ASSERT_EQ(setrlimit(RLIMIT_NOFILE, &tight), 0);
    const bool found = TFile::Exists("Pics/a.txt");
    setrlimit(RLIMIT_NOFILE, &limits);
    EXPECT_TRUE(found);
}

// An asset name is tried from the game's folder first. Within a frame the
// folders' listings checked once answer that, so each new name costs one
// look at the disk (its file in the asset folder); a folder made at the top
// of the game's folder in the middle of a frame is seen from the next frame.
TEST(FileAssetFolder, WithinAFrameAnAssetNameCostsOneFileSystemCall) {
    hoe_test::TempWorkDir dir;
    for (int i = 0; i < 10; ++i) dir.Write("assets/Pics/p" + std::to_string(i) + ".txt", "p");
    // A folder's listing is kept once the folder has been still a while.
    std::filesystem::last_write_time(dir.Path(), std::filesystem::file_time_type::clock::now() - std::chrono::hours(1));
    {
        TFile::TFrameLookups frame;
        EXPECT_TRUE(TFile::Exists("Pics/p0.txt"));
        const uint64_t before = TFile::GetFileChecksOnThisThread();
        for (int i = 1; i < 10; ++i) EXPECT_TRUE(TFile::Exists(("Pics/p" + std::to_string(i) + ".txt").c_str()));
        EXPECT_EQ(TFile::GetFileChecksOnThisThread() - before, 9u);
        EXPECT_FALSE(TFile::Exists("Pics/none.txt"));
        EXPECT_EQ(TFile::ResolvePath("Pics/p1.txt"), "assets/Pics/p1.txt");

        dir.Write("Late/x.txt", "x");
        EXPECT_FALSE(TFile::Exists("Late/x.txt"));
    }
    TFile::TFrameLookups next;
    EXPECT_TRUE(TFile::Exists("Late/x.txt"));
    EXPECT_EQ(TFile::ResolvePath("Late/x.txt"), "Late/x.txt");
}

// A frame asking for thousands of names keeps a bounded number: past that it
// starts over, and an early answer is looked up on disk again.
TEST(FileAssetFolder, AFrameKeepsABoundedNumberOfLookups) {
    hoe_test::TempWorkDir dir;
    TFile::TFrameLookups frame;
    EXPECT_FALSE(TFile::Exists("pics/late.txt"));
    dir.Write("assets/Pics/late.txt", "late");
    EXPECT_FALSE(TFile::Exists("pics/late.txt"));
    for (int i = 0; i < 5000; ++i) TFile::Exists(("pics/none" + std::to_string(i) + ".txt").c_str());
    EXPECT_TRUE(TFile::Exists("pics/late.txt"));
}

}  // namespace
