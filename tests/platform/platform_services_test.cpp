// TPlatform's run services outside a run, and the desktop: the browser, the
// error box, texture-refresh listeners, the desktop a test asks for.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <vector>

#include "desktop/desktop.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/task.h"
#include "support/process.h"
#include "support/test_util.h"

using namespace PG50;
using hoe_test::ScopedEnv;

namespace {

class PlatformServicesTest : public testing::Test {
protected:
    void SetUp() override { TPlatform::ResetForTests(); }
    void TearDown() override {
        TPlatform::ResetForTests();
        pfDebugCaptureEnd();
    }
};

TEST_F(PlatformServicesTest, OpenBrowserInTestModeRecordsAndStartsNothing) {
    const std::string dir = hoe_test::MakeTempDir("hoe-browser-");
    ScopedEnv opener("PG50_URL_OPENER", (dir + "/must-not-exist").c_str());
    EXPECT_TRUE(TPlatform::OpenBrowser("https://example.com/survey"));
    EXPECT_FALSE(TPlatform::OpenBrowser(""));
    EXPECT_EQ(desktop::GetRecordedUrls(), std::vector<std::string>{"https://example.com/survey"});
}

TEST_F(PlatformServicesTest, OpenBrowserHandsTheAddressOverAsOneArgument) {
    ScopedEnv testMode("PG50_TEST_MODE", nullptr);
    hoe_test::TempWorkDir dir;
    const std::string opener = dir.Path() + "/opener";
    hoe_test::WriteFile(opener,
                        "#!/bin/sh\n"
                        "printf '%s' \"$#\" > \"$0.count\"\n"
                        "printf '%s' \"$1\" > \"$0.arg\"\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    ScopedEnv env("PG50_URL_OPENER", opener.c_str());

    const std::string url = "https://example.com/a b?q=\"x\";touch pwned 'y' $(id) `id` & | > *";
    ASSERT_TRUE(TPlatform::OpenBrowser(url));
    desktop::ReapOpeners(true);
    EXPECT_EQ(hoe_test::ReadFile(opener + ".count"), "1");
    EXPECT_EQ(hoe_test::ReadFile(opener + ".arg"), url);
    EXPECT_FALSE(std::filesystem::exists(dir.Path() + "/pwned"));
    EXPECT_TRUE(desktop::GetRecordedUrls().empty());

    ScopedEnv missing("PG50_URL_OPENER", (dir.Path() + "/no-such-opener").c_str());
    pfDebugSetQuiet(true);
    EXPECT_FALSE(TPlatform::OpenBrowser(url));
    pfDebugSetQuiet(false);
}

// The data folder's lock: refused while another holder has it, kept once
// taken, and not handed to the programs the game starts (a browser left open
// after the game would keep every later start out).
TEST_F(PlatformServicesTest, TheDataFolderIsLockedForOneCopyOfTheGame) {
    ScopedEnv testMode("PG50_TEST_MODE", nullptr);
    TPlatform::SetConfig(TPlatform::kPublisherName, "Tarnwick");
    TPlatform::SetConfig(TPlatform::kGameName, "lock_test");
    const std::string lock = TFile::UserFolder() + desktop::kDataFolderLockName;
    const auto lockedElsewhere = [&lock] {
        const int fd = open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        const bool taken = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) != 0;
        if (fd >= 0) close(fd);
        return taken;
    };
    {
        const int other = open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
        ASSERT_EQ(flock(other, LOCK_EX | LOCK_NB), 0);
        EXPECT_FALSE(desktop::LockDataFolder());
        close(other);
    }
    EXPECT_TRUE(desktop::LockDataFolder()) << "free once the other holder is gone";
    EXPECT_TRUE(desktop::LockDataFolder()) << "held already";
    EXPECT_TRUE(lockedElsewhere());

    hoe_test::TempWorkDir dir;
    const std::string opener = dir.Path() + "/opener";
    hoe_test::WriteFile(opener,
                        "#!/bin/sh\n"
                        "for f in /proc/$$/fd/*; do readlink \"$f\"; done > \"$0.files\"\n");
    ASSERT_EQ(chmod(opener.c_str(), 0755), 0);
    ScopedEnv env("PG50_URL_OPENER", opener.c_str());
    ASSERT_TRUE(TPlatform::OpenBrowser("https://example.com/"));
    desktop::ReapOpeners(true);
    const std::string files = hoe_test::ReadFile(opener + ".files");
    EXPECT_NE(files.find("/"), std::string::npos) << "the opener listed its files";
    EXPECT_EQ(files.find(desktop::kDataFolderLockName), std::string::npos) << files;
}

// Whatever stands where the lock file goes, a start neither waits nor makes a
// file outside the data folder, and the folder's own lock keeps a second copy
// out wherever the folder exists. Each case runs in a process of its own (the
// lock is the process's), which reports back through a pipe.
TEST_F(PlatformServicesTest, TheDataFolderIsLockedWhateverStandsWhereTheLockFileGoes) {
    const char* data = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(data, nullptr);
    const std::string outside = std::string(data) + "/outside";
    using Make = std::function<void(const std::string& folder, const std::string& lock)>;
    const Make nothing = [](const std::string&, const std::string&) {};
    // What another process (this one, here) holds while the case starts.
    int heldByOther = -1;
    const auto holdOther = [&heldByOther](const std::string& path, int flags) {
        heldByOther = open(path.c_str(), flags | O_CLOEXEC, 0644);
        ASSERT_GE(heldByOther, 0) << path;
        ASSERT_EQ(flock(heldByOther, LOCK_EX | LOCK_NB), 0);
    };
    struct Case {
        const char* what;
        Make make;
        bool started;       // the lock's answer
        bool folderLocked;  // afterwards, by anyone
        const char* said;   // in the debug output; null: nothing
    } cases[] = {
        {"nothing there yet", nothing, true, true, nullptr},
        {"a FIFO", [](const std::string&, const std::string& lock) { ASSERT_EQ(mkfifo(lock.c_str(), 0644), 0); },
         true, true, "is not a regular file"},
        {"a link to nowhere",
         [&outside](const std::string&, const std::string& lock) { ASSERT_EQ(symlink(outside.c_str(), lock.c_str()), 0); },
         true, true, "a symbolic link stands there"},
        {"a folder", [](const std::string&, const std::string& lock) { std::filesystem::create_directory(lock); }, true,
         true, "Is a directory"},
        {"another copy holding the folder",
         [&](const std::string& folder, const std::string&) { holdOther(folder, O_RDONLY | O_DIRECTORY); }, false, true,
         nullptr},
        {"the previous release holding the file",
         [&](const std::string&, const std::string& lock) { holdOther(lock, O_RDONLY | O_CREAT); }, false, false,
         nullptr},
        {"no folder: a file in its place",
         [](const std::string& folder, const std::string&) {
             std::filesystem::remove_all(folder);
             hoe_test::WriteFile(folder.substr(0, folder.size() - 1), "not a folder");
         },
         true, false, "no lock can be had"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TPlatform::SetConfig(TPlatform::kPublisherName, "Tarnwick");
        TPlatform::SetConfig(TPlatform::kGameName, "lock_case_" + std::to_string(index++));
        const std::string folder = TFile::UserFolder();
        const std::string lock = folder + desktop::kDataFolderLockName;
        c.make(folder, lock);

        const hoe_test::stChildReport child = hoe_test::ReportFromChild([&] {
            pfDebugSetQuiet(true);
            pfDebugCaptureBegin();
            const bool started = desktop::LockDataFolder();
            const int probe = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool locked = probe >= 0 && flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            return std::string(started ? "1" : "0") + (locked ? "1" : "0") + pfDebugCaptureText();
        });
        EXPECT_EQ(child.exit, child.reported ? 0 : 128 + SIGKILL);
        if (heldByOther >= 0) close(heldByOther);
        heldByOther = -1;
        if (!child.reported) {
            ADD_FAILURE() << "the start waited";
            continue;
        }

        const std::string& report = child.text;
        EXPECT_EQ(report[0] == '1', c.started) << report;
        EXPECT_EQ(report[1] == '1', c.folderLocked) << report;
        if (c.said) {
            EXPECT_NE(report.find(c.said), std::string::npos) << report;
        } else {
            EXPECT_EQ(report.find("desktop:"), std::string::npos) << report;
        }
        EXPECT_FALSE(std::filesystem::exists(outside)) << "nothing is made outside the folder";
        std::filesystem::remove(outside);
    }
}

// The folder the game made again later, after it was removed while the game
// ran or where a file stood at the start, is locked by the save that makes
// it: a second copy started then is kept out, as at the start.
TEST_F(PlatformServicesTest, TheDataFolderMadeAgainByASaveIsLockedThere) {
    const struct {
        const char* what;
        std::function<void(const std::string& folder)> before;  // the start
        std::function<void(const std::string& folder)> after;   // mid-game
    } cases[] = {
        {"removed while the game runs", [](const std::string&) {},
         [](const std::string& folder) { std::filesystem::remove_all(folder); }},
        {"a file in its place at the start, gone later",
         [](const std::string& folder) {
             std::filesystem::remove_all(folder);
             hoe_test::WriteFile(folder.substr(0, folder.size() - 1), "not a folder");
         },
         [](const std::string& folder) { std::filesystem::remove(folder.substr(0, folder.size() - 1)); }},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPlatform::SetConfig(TPlatform::kPublisherName, "Tarnwick");
        TPlatform::SetConfig(TPlatform::kGameName, "relock_case_" + std::to_string(index++));
        const std::string folder = TFile::UserFolder();
        c.before(folder);
        const hoe_test::stChildReport child = hoe_test::ReportFromChild([&] {
            pfDebugSetQuiet(true);
            if (!desktop::LockDataFolder()) return std::string("refused");
            c.after(folder);
            TPrefsDB db(false);
            db.SetInt("v", 1, TPrefsDB::kGlobal);
            if (!db.SavePrefs()) return std::string("not saved");
            std::string locks;
            for (const std::string& path : {folder, folder + desktop::kDataFolderLockName}) {
                const int probe = open(path.c_str(), O_RDONLY | O_CLOEXEC);
                locks += probe >= 0 && flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK ? "1" : "0";
                if (probe >= 0) close(probe);
            }
            return locks;
        });
        EXPECT_EQ(child.text, "11") << "the folder and the lock file locked";
    }
}

// The data folder removed while this copy runs, and made again by another
// copy of the game as it started: this copy's locks stand on the folder that
// is gone, and no save, background save or emptying writes over the other's
// players, each refused with the reason. A folder made again and left empty
// (the other copy ended before it saved) is taken and saved in. Removed once
// more, the folder this copy's next save makes is this copy's.
TEST_F(PlatformServicesTest, ACopyWhoseDataFolderWasMadeAgainByAnotherWritesNothingOverItsPlayers) {
    const struct {
        const char* what;
        bool otherRuns;      // the other copy holds the folder
        bool otherSaved;     // its players are in the file
        const char* report;  // the saves' answers | whose file | the folder held | the reason
    } cases[] = {
        {"another copy runs there and saved", true, true, "000|Zed|1|another copy of the game holds the data folder ("},
        {"another copy runs there, nothing saved", true, false,
         "000|none|1|another copy of the game holds the data folder ("},
        {"another copy ended there and saved", false, true,
         "000|Zed|0|the data folder was replaced while the game ran, and saving would write over the saved games now "
         "in it ("},
        {"another copy ended there, nothing saved", false, false, "111|Ada|1|"},
    };
    int index = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TPlatform::SetConfig(TPlatform::kPublisherName, "Tarnwick");
        TPlatform::SetConfig(TPlatform::kGameName, "made_again_case_" + std::to_string(index++));
        const std::string folder = TFile::UserFolder();
        const std::string file = TFile::ResolvePath(TPrefsDB::kFileName);
        const auto named = [](const char* name) {
            TPrefsDB db(false);
            db.SetCurrentUser(0);
            db.SetString("name", name);
            return db.SavePrefs();
        };
        const auto whose = [&file] {
            if (!std::filesystem::exists(file)) return std::string("none");
            const TPrefsDB db(true);
            return std::string(db.GetString("name", "?", 0));
        };
        const auto held = [&folder] {
            const int probe = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            const bool taken = probe >= 0 && flock(probe, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
            if (probe >= 0) close(probe);
            return taken ? "1" : "0";
        };
        const hoe_test::stChildReport child = hoe_test::ReportFromChild([&] {
            pfDebugSetQuiet(true);
            TPrefsDB::TakeSaveFailure();
            if (!desktop::LockDataFolder()) return std::string("refused");
            // The other copy's players as it saves them.
            if (!named("Zed")) return std::string("not saved");
            const std::string theirs = hoe_test::ReadFile(file);
            std::filesystem::remove_all(folder);
            std::filesystem::create_directory(folder);
            const int other = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            if (c.otherRuns && flock(other, LOCK_EX | LOCK_NB) != 0) return std::string("no other copy");
            if (c.otherSaved) hoe_test::WriteFile(file, theirs);

            TPrefsDB ours(false);
            const bool emptied = ours.EmptyFile();
            ours.SetCurrentUser(0);
            ours.SetString("name", "Ada");
            const bool saved = ours.SavePrefs();
            ours.SavePrefsInBackground();
            const bool background = TPrefsDB::WaitForBackgroundSaves();
            std::string report = std::to_string(emptied) + std::to_string(saved) + std::to_string(background) + "|" +
                                 whose() + "|" + held() + "|" + TPrefsDB::TakeSaveFailure();

            std::filesystem::remove_all(folder);
            const bool again = named("Ada");
            close(other);
            return report + "\nagain " + std::to_string(again) + held() + whose();
        });
        ASSERT_TRUE(child.reported);
        const std::string& report = child.text;
        EXPECT_EQ(report.substr(0, report.find('\n')).rfind(c.report, 0), 0u) << report;
        EXPECT_NE(report.find("\nagain 11Ada"), std::string::npos) << report;
    }
}

TEST_F(PlatformServicesTest, ErrorBoxIsRecordedInTestModeAndPrintedWithoutADisplay) {
    desktop::ShowErrorBox("Game Error", "no sound card");
    ASSERT_EQ(desktop::GetRecordedErrorBoxes().size(), 1u);
    EXPECT_EQ(desktop::GetRecordedErrorBoxes()[0].caption, "Game Error");
    EXPECT_EQ(desktop::GetRecordedErrorBoxes()[0].text, "no sound card");

    ScopedEnv testMode("PG50_TEST_MODE", nullptr);
    pfDebugCaptureBegin();
    desktop::ShowErrorBox("Game Error", "second");  // offscreen driver: no display can show it
    EXPECT_NE(pfDebugCaptureText().find("Game Error: second"), std::string::npos);
    EXPECT_EQ(desktop::GetRecordedErrorBoxes().size(), 1u);
}

// The desktop's box is as wide as its longest line: its text comes in lines
// that fit a small screen, broken between words, and a path longer than a line
// after one of its folders.
TEST_F(PlatformServicesTest, ErrorBoxTextComesInLinesThatFit) {
    struct stCase {
        const char* text;
        size_t columns;
        const char* shown;
    } const cases[] = {
        {"short", 20, "short"},
        {"The game cannot save your progress: no space", 20, "The game cannot save\nyour progress: no\nspace"},
        {"first line\n\nafter  a  gap", 20, "first line\n\nafter a gap"},
        {"why (/home/somebody/.local/share/Tarnwick/x)", 16,
         "why\n(/home/somebody/\n.local/share/\nTarnwick/x)"},
        {"aaaaaaaaaa", 4, "aaaa\naaaa\naa"},
        // Characters, not bytes: no letter is cut in two.
        {"Grüße Grüße", 5, "Grüße\nGrüße"},
        {"ééééé", 2, "éé\néé\né"},
    };
    for (const stCase& c : cases) EXPECT_EQ(desktop::WrapErrorText(c.text, c.columns), c.shown) << c.text;
}

struct Listener : TTask {
    int calls = 0;
    std::function<void()> during;
    bool OnTexturesRefreshed() override {
        ++calls;
        if (during) during();
        return true;
    }
};

TEST_F(PlatformServicesTest, TextureRefreshTellsEveryAdoptedListenerOnce) {
    Listener a, b, c, d, e;
    TPlatform::AdoptTextureRefreshListener(&a);
    TPlatform::AdoptTextureRefreshListener(&b);
    TPlatform::AdoptTextureRefreshListener(&b);  // kept once
    TPlatform::AdoptTextureRefreshListener(&c);
    TPlatform::AdoptTextureRefreshListener(&d);
    TPlatform::AdoptTextureRefreshListener(nullptr);
    TPlatform::OrphanTextureRefreshListener(&d);
    a.during = [&] { TPlatform::OrphanTextureRefreshListener(&c); };  // c is orphaned before its turn
    b.during = [&] { TPlatform::AdoptTextureRefreshListener(&e); };   // e waits for the next round

    TPlatform::RefreshTextures();
    EXPECT_EQ(a.calls, 1);
    EXPECT_EQ(b.calls, 1);
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(d.calls, 0);
    EXPECT_EQ(e.calls, 0);

    a.during = b.during = nullptr;
    TPlatform::RefreshTextures();
    EXPECT_EQ(a.calls, 2);
    EXPECT_EQ(b.calls, 2);
    EXPECT_EQ(c.calls, 0);
    EXPECT_EQ(e.calls, 1);
}

TEST_F(PlatformServicesTest, DesktopIsWhatTheTestAsksFor) {
    {
        ScopedEnv size("PG50_DESKTOP_SIZE", "1920x1080");
        ScopedEnv area("PG50_WORK_AREA", nullptr);
        ScopedEnv modes("PG50_DISPLAY_MODES", "800x600, 1024x768x16 1280x720x32,800x600x32");
        EXPECT_EQ(desktop::GetDesktopSize(), TPoint(1920, 1080));
        EXPECT_EQ(desktop::GetWorkArea(), TRect(0, 0, 1920, 1080));  // the whole desktop without its own setting
        TDisplayModeList list = TPlatform::GetDisplayModes();
        std::vector<TDisplayMode> walked;
        for (TDisplayMode m; list.GetNext(m);) walked.push_back(m);
        EXPECT_EQ(walked, (std::vector<TDisplayMode>{{800, 600, 32}, {1024, 768, 16}, {1280, 720, 32}}));
        TDisplayMode last{1, 1, 1};
        EXPECT_FALSE(list.GetNext(last));
        EXPECT_EQ(last, (TDisplayMode{1, 1, 1}));
        list.Rewind();
        ASSERT_TRUE(list.GetNext(last));
        EXPECT_EQ(last, (TDisplayMode{800, 600, 32}));

        ScopedEnv area2("PG50_WORK_AREA", "0,0,1920,1040");
        EXPECT_EQ(desktop::GetWorkArea(), TRect(0, 0, 1920, 1040));

        // A window manager's frame, its sides as _NET_FRAME_EXTENTS has them.
        ScopedEnv frame("PG50_WINDOW_FRAME", "2,3,24,4");
        const desktop::stFrameMetrics m = desktop::GetWindowFrameMetrics();
        EXPECT_EQ(m.frameWidth, 3);
        EXPECT_EQ(m.frameHeight, 4);
        EXPECT_EQ(m.captionHeight, 20);
    }
    // Unreadable values are ignored with a debug line; the driver's desktop answers.
    ScopedEnv size("PG50_DESKTOP_SIZE", "wide");
    ScopedEnv area("PG50_WORK_AREA", "0,0,-5,10");
    ScopedEnv frame("PG50_WINDOW_FRAME", "1,1,-20,1");
    pfDebugCaptureBegin();
    const desktop::stFrameMetrics none = desktop::GetWindowFrameMetrics();
    EXPECT_EQ(none.frameWidth + none.frameHeight + none.captionHeight, 0);
    EXPECT_NE(pfDebugCaptureText().find("PG50_WINDOW_FRAME"), std::string::npos);
    const TPoint d = desktop::GetDesktopSize();
    const TRect w = desktop::GetWorkArea();
    EXPECT_GT(d.x, 0);
    EXPECT_GT(d.y, 0);
    EXPECT_FALSE(w.IsEmpty());
    EXPECT_NE(pfDebugCaptureText().find("PG50_DESKTOP_SIZE"), std::string::npos);
    EXPECT_NE(pfDebugCaptureText().find("PG50_WORK_AREA"), std::string::npos);
}

TEST_F(PlatformServicesTest, SmallServicesOutsideARun) {
    // The no-sound output counts as a device.
    EXPECT_EQ(desktop::GetSoundOutputCount(), 1);
    // No window: no frame.
    const desktop::stFrameMetrics frame = desktop::GetWindowFrameMetrics();
    EXPECT_EQ(frame.frameWidth + frame.frameHeight + frame.captionHeight, 0);

    desktop::SetScreenSaverActive(false);
    EXPECT_FALSE(desktop::IsScreenSaverActive());
    desktop::SetScreenSaverActive(true);
    EXPECT_TRUE(desktop::IsScreenSaverActive());

    TPlatform::UseTestClock(true, 100);
    TPlatform::Sleep(250);  // the test clock moves instead of the process waiting
    EXPECT_EQ(TPlatform::GetTime(), 350u);

    pfDebugSetQuiet(true);
    TPlatform::Exit(3);  // no run to end
    pfDebugSetQuiet(false);
    EXPECT_FALSE(TPlatform::IsExitRequested());

    uint32_t w = 0, h = 0;
    bool full = true;
    TPlatform::GetDisplay(w, h, full);
    EXPECT_EQ(w, 1024u);
    EXPECT_EQ(h, 768u);
    EXPECT_FALSE(full);
    EXPECT_TRUE(TPlatform::IsForeground());
}

}  // namespace
