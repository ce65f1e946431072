// Start-up, the command line, the error box and shut-down.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <map>
#include <string>

#include "core/xml_document.h"
#include "desktop/cursor.h"
#include "desktop/desktop.h"
#include "engine/app/app_doubles.h"
#include "game/state_services.h"
#include "gl/recording_device.h"
#include "media/input_manager_impl.h"
#include "objects/frame.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "scene/atlas_registry.h"
#include "scene/object_factory.h"
#include "scene/render_target_pool.h"
#include "support/test_util.h"

namespace {

using hoe_test::CallLog;
using hoe_test::cLoggingController;
using hoe_test::cScopedApplication;

class Startup : public testing::Test {
protected:
    void SetUp() override { PG50::desktop::ClearRecords(); }
    void TearDown() override {
        PG50::desktop::ClearRecords();
        PG50::TPlatform::ResetForTests();
    }
    hoe_test::TempWorkDir dir;
    cScopedApplication app;
};

TEST_F(Startup, WithoutAnyFileTheGameReachesTheSplashAndShutsDownCleanly) {
    PG50::pfDebugCaptureBegin();
    EXPECT_TRUE(app->Initialize(""));
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();

    const cApplicationConfig& c = app->GetConfig();
    EXPECT_EQ(c.titleId, "Window Title");
    EXPECT_EQ(c.language, "english");
    EXPECT_EQ(c.gameFile, "game.xml");
    EXPECT_EQ(app->GetGameResolution(), (PG50::TDisplayMode{1024, 768, 32}));
    EXPECT_NE(debug.find("Display mode 1024x768 set!"), std::string::npos);
    EXPECT_TRUE(PG50::TPlatform::IsFullscreen());  // the options' default

    ASSERT_NE(app->GetCurrentState(), nullptr);
    EXPECT_EQ(app->GetCurrentState()->GetId(), GAME_STATE_SPLASH_SCREEN);
    EXPECT_TRUE(app->GetCurrentState()->IsEntered());
    EXPECT_EQ(GetAppCurrentState(), app->GetCurrentState());
    EXPECT_TRUE(app->IsActive());
    ASSERT_NE(app->GetGameController(), nullptr);
    EXPECT_EQ(GetGameController(), app->GetGameController());
    EXPECT_EQ(GetAppGameController(), app->GetGameController());
    EXPECT_EQ(app->GetCurrentState()->GetController(), app->GetGameController());
    ASSERT_NE(app->GetAtlasRegistry(), nullptr);
    EXPECT_EQ(::GetAtlasRegistry(), app->GetAtlasRegistry());
    EXPECT_TRUE(PG50::desktop::GetRecordedErrorBoxes().empty());
    // The widget kinds are in the factory before anything loads.
    const std::unique_ptr<cObject> frame(CreateObjectByType("frame"));
    EXPECT_EQ(frame->GetClassCode(), kClassFrame);

    app->OnShutdown();
    EXPECT_EQ(app->GetGameController(), nullptr);
    EXPECT_EQ(GetGameController(), nullptr);
    EXPECT_EQ(app->GetCurrentState(), nullptr);
    EXPECT_EQ(app->GetSoundManager(), nullptr);
    EXPECT_EQ(::GetAtlasRegistry(), nullptr);
    EXPECT_TRUE(std::all_of(std::begin(g_GameStates), std::end(g_GameStates), [](cGameState* s) { return !s; }));
    // The splash screen does not save; the database had no profile, so its
    // file is left empty.
    const std::string db = PG50::TFile::ResolvePath("user:prefsdb.dat");
    ASSERT_TRUE(std::filesystem::exists(db));
    EXPECT_EQ(std::filesystem::file_size(db), 0u);
    // Nothing to open: no publisher address.
    EXPECT_TRUE(PG50::desktop::GetRecordedUrls().empty());
}

// Profiles that start-up cannot use: the game starts with none and says why
// in one line and in the error box, and the file's bytes are kept beside it
// first, each time under a name of its own: a copy a box named stays.
TEST_F(Startup, UnusableProfilesAreKeptAsideAndTheGameStartsWithNone) {
    const std::string db = PG50::TFile::ResolvePath("user:prefsdb.dat");
    auto saveProfiles = [&](const char* version) {
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, version);
        std::filesystem::remove(db);
        cProfileStore store;
        store.Load();
        store.CreateUser("ada");
        store.CreateUser("bo");
        store.Save();
        return hoe_test::ReadFile(db);
    };
    auto flip = [](std::string bytes, size_t at) {
        bytes[at] = char(bytes[at] ^ 0x20);
        return bytes;
    };
    const std::string good = saveProfiles("1.0");
    const char* const damagedBox = "Your saved games could not be read, as the file that holds them is damaged.";
    const char* const otherVersionBox =
        "Your saved games were made by another version of the game and cannot be used by this one.";
    struct Case {
        const char* what;
        std::string bytes;  // written over the file; empty: as saved under "1.0"
        const char* runs;   // the version started
        const char* kept;   // the kept copy's suffix, null: none
        const char* said;   // in the one line
        const char* box;    // the error box's opening
        int profiles;
    } cases[] = {
        {"undamaged", "", "1.0", nullptr, nullptr, nullptr, 2},
        {"damaged", flip(good, good.size() / 2), "1.0", ".damaged", "is damaged", damagedBox, 0},
        {"damaged again", flip(good, good.size() / 3), "1.0", ".damaged.1", "is damaged", damagedBox, 0},
        {"another version", "", "2.0", ".old-version", "version \"1.0\", not \"2.0\"", otherVersionBox, 0},
        {"another version again", "", "2.0", ".old-version.1", "version \"1.0\", not \"2.0\"", otherVersionBox, 0},
    };
    std::map<std::string, std::string> kept;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = c.bytes.empty() ? saveProfiles("1.0") : c.bytes;
        hoe_test::WriteFile(db, bytes);
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, c.runs);

        cScopedApplication fresh;
        PG50::pfDebugCaptureBegin();
        PG50::pfDebugSetQuiet(true);
        ASSERT_TRUE(fresh->Initialize(""));
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugSetQuiet(false);
        PG50::pfDebugCaptureEnd();
        ASSERT_NE(fresh->GetProfileStore().GetDatabase(), nullptr);
        EXPECT_EQ(fresh->GetProfileStore().GetDatabase()->GetNumUsers(), c.profiles);
        EXPECT_EQ(fresh->GetCurrentState()->GetId(), GAME_STATE_SPLASH_SCREEN);
        // Saved games set aside are told in the error box, with the copy
        // made of them this time.
        const auto& boxes = PG50::desktop::GetRecordedErrorBoxes();
        ASSERT_EQ(boxes.size(), c.kept ? 1u : 0u) << debug;
        if (c.kept) {
            EXPECT_EQ(boxes[0].text.find(c.box), 0u) << boxes[0].text;
            EXPECT_NE(boxes[0].text.find("kept as " + db + c.kept + "."), std::string::npos) << boxes[0].text;
            kept[db + c.kept] = bytes;
            // One debug line, and the box's text (recorded, then written out).
            EXPECT_EQ(hoe_test::CountOf(debug, c.said), c.box == damagedBox ? 3u : 1u) << debug;
            EXPECT_EQ(hoe_test::CountOf(debug, "kept as " + db + c.kept), 3u) << debug;
        } else {
            EXPECT_FALSE(std::filesystem::exists(db + ".damaged"));
            EXPECT_FALSE(std::filesystem::exists(db + ".old-version"));
            EXPECT_EQ(debug.find("kept"), std::string::npos) << debug;
        }
        // The copies kept before are as they were.
        for (const auto& [copy, held] : kept) EXPECT_EQ(hoe_test::ReadFile(copy), held) << copy;
        fresh->OnShutdown();
        PG50::TPlatform::ResetForTests();
    }
}

// Saved games set aside that no copy can be made of (every name a copy may
// take is taken) stay the only copy: the start says where they are and that
// the game cannot save, and the quit leaves them as they were.
TEST_F(Startup, SavedGamesSetAsideThatCannotBeCopiedAreToldAndLeftAsTheyAre) {
    const std::string db = PG50::TFile::ResolvePath("user:prefsdb.dat");
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, "1.0");
    std::string saved;
    {
        cProfileStore store;
        store.Load();
        store.CreateUser("ada");
        store.Save();
        PG50::TPrefsDB::WaitForBackgroundSaves();
        saved = hoe_test::ReadFile(db);
    }
    const struct {
        const char* what;
        std::string bytes;
        const char* runs;
        const char* copy;
        const char* box;
        const char* refusal;
    } cases[] = {
        {"damaged", "not a database, but someone's saved games", "1.0", ".damaged", "could not be read",
         "the damaged saved games"},
        {"another version", saved, "2.0", ".old-version", "another version of the game",
         "the saved games of another game version"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string base = db + c.copy;
        const auto name = [&base](int i) { return i == 0 ? base : base + "." + std::to_string(i); };
        for (int i = 0; i < PG50::TPrefsDB::kKeptCopies; ++i) hoe_test::WriteFile(name(i), "taken");
        hoe_test::WriteFile(db, c.bytes);
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameVersion, c.runs);

        cScopedApplication fresh;
        PG50::pfDebugSetQuiet(true);
        ASSERT_TRUE(fresh->Initialize(""));
        const auto& boxes = PG50::desktop::GetRecordedErrorBoxes();
        ASSERT_EQ(boxes.size(), 2u);
        EXPECT_NE(boxes[0].text.find(c.box), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[0].text.find("kept as " + db + "."), std::string::npos) << boxes[0].text;
        EXPECT_NE(boxes[1].text.find("cannot save your progress: " + std::string(c.refusal) + " in " + db +
                                     " could not be copied aside (" + name(0) + " to " +
                                     name(PG50::TPrefsDB::kKeptCopies - 1) +
                                     " are all taken), so nothing is saved over them."),
                  std::string::npos)
            << boxes[1].text;
        fresh->OnShutdown();
        PG50::pfDebugSetQuiet(false);
        EXPECT_EQ(hoe_test::ReadFile(db), c.bytes);
        for (int i = 0; i < PG50::TPrefsDB::kKeptCopies; ++i) std::filesystem::remove(name(i));
        PG50::desktop::ClearRecords();
        PG50::TPlatform::ResetForTests();
    }
}

TEST_F(Startup, CursorManagerKindFollowsTheHardwareCursorSetting) {
    for (bool hardware : {true, false}) {
        cScopedApplication fresh;
        fresh->GetInterfaceFlags().useHardwareCursor = hardware;
        PG50::pfDebugSetQuiet(true);
        fresh->Initialize("");
        PG50::pfDebugSetQuiet(false);
        cInputManager* manager = fresh->GetCursorManager();
        ASSERT_NE(manager, nullptr);
        EXPECT_EQ(dynamic_cast<cHardwareCursorManager*>(manager) != nullptr, hardware);
        EXPECT_EQ(dynamic_cast<cTextureCursorManager*>(manager) != nullptr, !hardware);
        // No cursor file yet: the framework's pointer, which the splash
        // screen, current now, hides.
        EXPECT_FALSE(manager->customCursors);
        EXPECT_EQ(fresh->GetCurrentState()->GetId(), GAME_STATE_SPLASH_SCREEN);
        EXPECT_FALSE(PG50::TPlatform::IsCursorShown());
        fresh->OnShutdown();
        EXPECT_EQ(fresh->GetCursorManager(), nullptr);
        EXPECT_FALSE(PG50::desktop::IsHideRefused());
        PG50::TPlatform::ResetForTests();
    }
}

TEST_F(Startup, ConfigTitleAndPublisherAddress) {
    dir.Write("config.xml", "<root><application title='game_title'/><video width='800' height='600'/></root>");
    dir.Write("assets/strings.xml", "<strings><string id='game_title' text='Lantern'/></strings>");
    dir.Write("publisher_settings.xml", "<settings url='https://example.org/more?a=1&amp;b=2'/>");
    app->Initialize("");
    EXPECT_EQ(PG50::TPlatform::GetConfig(PG50::TPlatform::kWindowTitle), "Lantern");
    EXPECT_EQ(app->GetConfig().publisherUrl, "https://example.org/more?a=1&b=2");
    EXPECT_EQ(app->GetConfig().normalMode, (PG50::TDisplayMode{800, 600, 32}));
    app->OnShutdown();
    EXPECT_EQ(PG50::desktop::GetRecordedUrls(), (std::vector<std::string>{"https://example.org/more?a=1&b=2"}));
}

TEST_F(Startup, CommandLines) {
    struct Case {
        const char* commandLine;
        const char* streamingFile;  // null: none
        bool errorBox;
        bool soundSwitch;  // SoundVolumeEnabled afterwards
    } cases[] = {
        {"", "<root", false, true},
        {"-streaming", nullptr, false, true},
        {"-streaming", "<root><unclosed>", true, true},
        {"-streaming", "", true, true},
        {"-Streaming", "<root", false, true},
        {"-streaming extra", "<root", false, true},
        {" -streaming", "<root", false, true},
        {"-streaming",
         "<root><UserInterfaceConfiguration><OptionsMenuButton><SoundVolumeEnabled>0</SoundVolumeEnabled>"
         "</OptionsMenuButton></UserInterfaceConfiguration></root>",
         false, false},
    };
    for (const Case& c : cases) {
        cScopedApplication fresh;
        std::filesystem::remove(dir.Path() + "/streaming_config.xml");
        if (c.streamingFile) dir.Write("streaming_config.xml", c.streamingFile);
        PG50::desktop::ClearRecords();
        fresh->ProcessCommandLine(c.commandLine);
        EXPECT_EQ(fresh->GetPendingState(), GAME_STATE_SPLASH_SCREEN) << c.commandLine;
        const auto& boxes = PG50::desktop::GetRecordedErrorBoxes();
        ASSERT_EQ(boxes.size(), c.errorBox ? 1u : 0u)
            << c.commandLine << " " << (c.streamingFile ? c.streamingFile : "");
        if (c.errorBox) {
            EXPECT_EQ(boxes[0].text, "Can not found streaming_config.xml");
        }
        EXPECT_EQ(fresh->GetInterfaceFlags().soundVolumeEnabled, c.soundSwitch) << c.commandLine;
    }
}

TEST(StreamingConfig, SwitchesFollowTheElementsText) {
    const std::string xml =
        "<root><UserInterfaceConfiguration><OptionsMenuButton>"
        "<SoundVolumeEnabled>0</SoundVolumeEnabled><MusicVolumeEnabled>1</MusicVolumeEnabled>"
        "<FullScreenEnabled/><UseCustomCursorEnabled>7</UseCustomCursorEnabled>"
        "<ExternalLinksEnabled>-3</ExternalLinksEnabled>"
        "</OptionsMenuButton></UserInterfaceConfiguration>"
        "<SystemConfiguration><UseHardwareCursor>0</UseHardwareCursor><DrawDefaultPointer>x</DrawDefaultPointer>"
        "</SystemConfiguration></root>";
    cApplication app;
    ReadStreamingConfig(cXmlDocument(cXmlDocument::FromMemory{}, xml), app);
    const cApplication::stInterfaceFlags& f = app.GetInterfaceFlags();
    EXPECT_FALSE(f.soundVolumeEnabled);
    EXPECT_TRUE(f.musicVolumeEnabled);
    EXPECT_FALSE(f.fullScreenEnabled);  // no text reads as 0
    EXPECT_TRUE(f.useCustomCursorEnabled);
    EXPECT_FALSE(f.externalLinksEnabled);
    EXPECT_TRUE(f.brightnessVolumeEnabled);  // missing: unchanged
    EXPECT_FALSE(f.useHardwareCursor);
    EXPECT_FALSE(f.drawDefaultPointer);

    cApplication untouched;
    ReadStreamingConfig(cXmlDocument(cXmlDocument::FromMemory{}, "<root><SystemConfiguration/></root>"), untouched);
    EXPECT_TRUE(untouched.GetInterfaceFlags().useHardwareCursor);
    EXPECT_TRUE(untouched.GetInterfaceFlags().soundVolumeEnabled);
}

TEST_F(Startup, ErrorBox) {
    dir.Write("assets/strings.xml", "<strings><string id='Window Title' text='Lantern'/></strings>");
    app->ShowError("%s", "");
    EXPECT_TRUE(PG50::desktop::GetRecordedErrorBoxes().empty());

    PG50::pfDebugCaptureBegin();
    app->ShowError("disk %s is %d%% full", "a", 99);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    ASSERT_EQ(PG50::desktop::GetRecordedErrorBoxes().size(), 1u);
    EXPECT_EQ(PG50::desktop::GetRecordedErrorBoxes()[0].caption, "Lantern Error");
    EXPECT_EQ(PG50::desktop::GetRecordedErrorBoxes()[0].text, "disk a is 99% full");
    EXPECT_NE(debug.find("disk a is 99% full"), std::string::npos);

    app->ShowError("%s", std::string(600, 'x').c_str());
    ASSERT_EQ(PG50::desktop::GetRecordedErrorBoxes().size(), 2u);
    EXPECT_EQ(PG50::desktop::GetRecordedErrorBoxes()[1].text, std::string(511, 'x'));
}

// While another copy of the game holds the data folder, the start is refused
// with the error box, in words also where the string table lacks them.
TEST_F(Startup, ASecondCopyOnTheDataFolderIsToldTheGameRunsAlready) {
    dir.Write("assets/strings.xml", "<strings><string id='Window Title' text='Lantern'/></strings>");
    const std::string lock = PG50::TFile::UserFolder() + PG50::desktop::kDataFolderLockName;
    const int first = open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(first, 0);
    ASSERT_EQ(flock(first, LOCK_EX | LOCK_NB), 0);

    PG50::pfDebugCaptureBegin();
    EXPECT_FALSE(app->ClaimDataFolder());
    PG50::TPlatform::GetStringTable()->LoadFromText(
        "<strings><string id='Window Title' text='Lantern'/><string id='game_already_running' text='Twice!'/>"
        "</strings>");
    EXPECT_FALSE(app->ClaimDataFolder());
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    const auto& boxes = PG50::desktop::GetRecordedErrorBoxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, "Lantern Error");
    EXPECT_EQ(boxes[0].text, "The game is already running.");
    EXPECT_EQ(boxes[1].text, "Twice!");
    EXPECT_NE(debug.find("Twice!"), std::string::npos);

    close(first);
    EXPECT_TRUE(app->ClaimDataFolder());
    EXPECT_EQ(boxes.size(), 2u);
}

// --- A data folder the game cannot write ---

class CannotSave : public Startup {
protected:
    void SetUp() override {
        Startup::SetUp();
        PG50::TPlatform::SetConfig(PG50::TPlatform::kPublisherName, "Tarnwick");
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "lantern");
        folder = PG50::TFile::UserFolder();
        folder.pop_back();
    }
    void TearDown() override {
        PG50::TPrefsDB::SetWriteFault(0);
        PG50::pfDebugCaptureEnd();
        Startup::TearDown();
    }
    // Saves the store in the background as a game's save does, and lets
    // the frame after it look.
    void SaveAndRunAFrame() {
        app->GetProfileStore().Save();
        PG50::TPrefsDB::WaitForBackgroundSaves();
        app->Update(0.02f);
    }
    std::string folder;
    const std::vector<PG50::desktop::stErrorBox>& boxes = PG50::desktop::GetRecordedErrorBoxes();
};

// A file where the data folder would be: start-up says in the error box that
// the game cannot save, and why (in words where the string table has none),
// and the saves that fail after are not told again; the game goes on, and
// the debug lines say that nothing was saved, not that a file was kept.
TEST_F(CannotSave, AFolderThatCannotBeMadeIsToldOnceAtStartUp) {
    dir.Write("assets/strings.xml", "<strings><string id='Window Title' text='Lantern'/></strings>");
    std::filesystem::remove(folder);
    hoe_test::WriteFile(folder, "not a folder");

    PG50::pfDebugCaptureBegin();
    ASSERT_TRUE(app->Initialize(""));
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Lantern Error");
    EXPECT_EQ(boxes[0].text, "The game cannot save your progress: Not a directory (" + folder +
                                 "). You can play on, but what you do may be lost when the game ends.");

    EXPECT_TRUE(app->GetProfileStore().CreateUser("Ada"));
    SaveAndRunAFrame();
    SaveAndRunAFrame();
    app->OnShutdown();
    const std::string debug = PG50::pfDebugCaptureText();
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(app->GetProfileStore().GetCurrentUserName(), "Ada") << "the game goes on with its player";
    EXPECT_NE(debug.find("cannot be made (Not a directory)"), std::string::npos) << debug;
    EXPECT_EQ(hoe_test::CountOf(debug, "there was no previous file, so nothing is saved"), 3u) << debug;
    EXPECT_EQ(debug.find("kept"), std::string::npos) << debug;
}

// The first save that fails (a full disk) is told as the frame after it
// looks, in the string table's words; the next failure is not, and once the
// disk has room again the next save writes the player and her options.
TEST_F(CannotSave, TheFirstSaveThatFailsIsToldAndALaterOneSavesAsUsual) {
    dir.Write("assets/strings.xml",
              "<strings><string id='Window Title' text='Lantern'/>"
              "<string id='game_cannot_save' text='Nothing is saved: %s!'/></strings>");
    ASSERT_TRUE(app->Initialize(""));
    EXPECT_TRUE(boxes.empty());
    cProfileStore& store = app->GetProfileStore();

    PG50::TPrefsDB::SetWriteFault(ENOSPC);
    EXPECT_TRUE(store.CreateUser("Ada"));
    EXPECT_TRUE(boxes.empty()) << "told by the frame";
    app->Update(0.02f);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Nothing is saved: No space left on device (" + folder + ")!");
    store.SetMusicVolume(20);
    SaveAndRunAFrame();
    EXPECT_EQ(boxes.size(), 1u);

    PG50::TPrefsDB::SetWriteFault(0);
    SaveAndRunAFrame();
    EXPECT_EQ(boxes.size(), 1u);
    const PG50::TPrefsDB saved(true);
    ASSERT_EQ(saved.GetNumUsers(), 1);
    EXPECT_EQ(saved.GetString("name", "", 0), "Ada");
    EXPECT_EQ(saved.GetInt("music_volume", -1, 0), 20);
    app->OnShutdown();
    EXPECT_EQ(boxes.size(), 1u);
}

// The last save, still on its way to the disk as the game ends, fails: the
// player hears of it before the game is gone, in words for a game that ends
// (there is no playing on).
TEST_F(CannotSave, ALastSaveThatFailsIsToldAtShutDown) {
    ASSERT_TRUE(app->Initialize(""));
    EXPECT_TRUE(app->GetProfileStore().CreateUser("Ada"));
    PG50::TPrefsDB::SetWriteFault(ENOSPC);
    app->GetProfileStore().Save();
    app->OnShutdown();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The game cannot save your progress as it ends: No space left on device (" + folder +
                                 "). What you did since it last saved is not kept.");
}

// Saves that work again after the box: a failure after that is a loss the
// player has not heard of, told as the first was; one with no save written
// since the last box is not. The game played on after a full disk was
// emptied, and when the disk filled again, or the folder was made read-only,
// every later save and the last one failed without a word.
TEST_F(CannotSave, AFailureAfterSavesWorkedAgainIsToldAgain) {
    ASSERT_TRUE(app->Initialize(""));
    cProfileStore& store = app->GetProfileStore();
    EXPECT_TRUE(store.CreateUser("Ada"));
    const std::string told = "The game cannot save your progress: No space left on device (" + folder + ")";
    for (const size_t boxesAfter : {1u, 2u}) {
        PG50::TPrefsDB::SetWriteFault(ENOSPC);
        SaveAndRunAFrame();
        SaveAndRunAFrame();
        ASSERT_EQ(boxes.size(), boxesAfter);
        EXPECT_EQ(boxes.back().text.rfind(told, 0), 0u) << boxes.back().text;
        PG50::TPrefsDB::SetWriteFault(0);
        SaveAndRunAFrame();
        EXPECT_EQ(boxes.size(), boxesAfter);
    }
    PG50::TPrefsDB::SetWriteFault(ENOSPC);
    store.Save();
    app->OnShutdown();
    ASSERT_EQ(boxes.size(), 3u);
    EXPECT_EQ(boxes[2].text, "The game cannot save your progress as it ends: No space left on device (" + folder +
                                 "). What you did since it last saved is not kept.");
}

TEST_F(Startup, ErrorBoxLeavesFullScreenWhileItShows) {
    app->GetProfileStore().Load();
    ASSERT_TRUE(app->GetProfileStore().CreateUser("ada"));
    cApplicationConfig& c = app->GetConfig();
    c.desktopWidth = 1920;
    c.desktopHeight = 1080;
    c.ChooseDisplayModes(*app);
    app->SetDisplayMode(true, false, false);

    PG50::pfDebugCaptureBegin();
    app->ShowError("no sound");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    const size_t window = debug.find("Display mode 1024x768 set!");
    const size_t box = debug.find("no sound");
    const size_t full = debug.find("Display mode 1920x1080 set!");
    EXPECT_LT(window, box);
    EXPECT_LT(box, full);
    EXPECT_NE(full, std::string::npos);
    EXPECT_TRUE(PG50::TPlatform::IsFullscreen());
    EXPECT_TRUE(app->GetProfileStore().IsFullscreenMode());
}

// Nothing draws while the box is up: a game that leaves full screen for it
// draws a frame in its window first, which the window then shows, not the
// top-left corner of its full-screen picture.
TEST_F(Startup, ErrorBoxInFullScreenShowsTheGameDrawnInItsWindow) {
    auto* device = new PG50::gl::TRecordingDevice(1920, 1080);
    PG50::TRenderer::CreateInstance(std::unique_ptr<PG50::TRenderDevice>(device));
    const struct cRendererEnd {
        ~cRendererEnd() { PG50::TRenderer::DestroyInstance(); }
    } rendererEnd;
    app->GetProfileStore().Load();
    ASSERT_TRUE(app->GetProfileStore().CreateUser("ada"));
    cApplicationConfig& c = app->GetConfig();
    c.desktopWidth = 1920;
    c.desktopHeight = 1080;
    c.ChooseDisplayModes(*app);
    app->SetDisplayMode(true, false, false);
    device->fills.clear();

    app->ShowError("no sound");
    ASSERT_EQ(PG50::desktop::GetRecordedErrorBoxes().size(), 1u);
    EXPECT_EQ(device->framesPresented, 1);
    ASSERT_FALSE(device->fills.empty());
    EXPECT_EQ(device->fills.front().rect, PG50::TRect(0, 0, 1024, 768)) << "drawn in the window";
    EXPECT_TRUE(PG50::TPlatform::IsFullscreen());
}

// A game in its window before any player exists (the stored option, which
// cannot be written yet, still says full screen): the box comes up over the
// window as it is. The game went to full screen, its picture frozen, for the
// box and back to its window after it.
TEST_F(Startup, ErrorBoxOverAWindowBeforeAnyPlayerLeavesTheWindowAlone) {
    app->GetProfileStore().Load();
    cApplicationConfig& c = app->GetConfig();
    c.desktopWidth = 1920;
    c.desktopHeight = 1080;
    c.ChooseDisplayModes(*app);
    app->SetDisplayMode(true, false, false);
    app->ToggleFullscreen();
    ASSERT_FALSE(PG50::TPlatform::IsFullscreen());
    ASSERT_TRUE(app->GetProfileStore().IsFullscreenMode()) << "the case needs an option that says otherwise";

    PG50::pfDebugCaptureBegin();
    app->ShowError("no sound");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    ASSERT_EQ(PG50::desktop::GetRecordedErrorBoxes().size(), 1u);
    EXPECT_EQ(debug.find("Display mode"), std::string::npos) << debug;
    EXPECT_FALSE(PG50::TPlatform::IsFullscreen());
}

// A new player made while saves fail, and the folder writable again before
// the game ends on a screen that saves nothing of its own (the main menu,
// left already as a second player was made): the shut-down writes what the
// game holds, the new player with it, however the box was left (a signal
// to end closes it). Only the first failure was told.
TEST_F(CannotSave, WhatAFailedSaveLeftBehindIsWrittenAsTheGameEnds) {
    ASSERT_TRUE(app->Initialize(""));
    PG50::TPrefsDB::SetWriteFault(ENOSPC);
    EXPECT_TRUE(app->GetProfileStore().CreateUser("Bo"));
    app->Update(0.02f);
    ASSERT_EQ(boxes.size(), 1u);
    PG50::TPrefsDB::SetWriteFault(0);
    app->OnShutdown();
    EXPECT_EQ(boxes.size(), 1u);
    const PG50::TPrefsDB saved(true);
    ASSERT_EQ(saved.GetNumUsers(), 1);
    EXPECT_EQ(saved.GetString("name", "", 0), "Bo");
}

class Shutdown : public Startup {
protected:
    void SetUp() override {
        Startup::SetUp();
        auto controller = std::make_unique<cLoggingController>(log);
        app->SetGameController(std::move(controller));
        app.AddState(GAME_STATE_PLAY, "play", log);
        app.AddState(GAME_STATE_COLLECTIONS, "collections", log,
                     {.canSave = false, .overlay = true, .closeTo = GAME_STATE_PLAY});
        app.AddState(GAME_STATE_MAIN_MENU, "main_menu", log, {.canSave = false});
    }
    void Enter(int id) {
        app->SetPendingState(id);
        app->ApplyPendingState();
        log.clear();
    }
    CallLog log;
};

TEST_F(Shutdown, OpenOverlayClosesFirstAndTheStateBelowDecidesTheSave) {
    Enter(GAME_STATE_PLAY);
    Enter(GAME_STATE_COLLECTIONS);
    app->OnShutdown();
    EXPECT_EQ(log, (CallLog{"close collections", "location state type", "leave collections",
                            "enter play (already entered)", "save game", "leave play",
                            // every state, in table order; the current one a second time
                            "leave play", "leave collections", "leave main_menu"}));
}

TEST_F(Shutdown, UnsaveableStateWritesNoSaveAndKeepsProfiles) {
    app->GetProfileStore().Load();
    ASSERT_TRUE(app->GetProfileStore().CreateUser("ada"));
    Enter(GAME_STATE_MAIN_MENU);
    app->OnShutdown();
    EXPECT_EQ(std::count(log.begin(), log.end(), "save game"), 0);
    const std::string db = PG50::TFile::ResolvePath("user:prefsdb.dat");
    EXPECT_GT(std::filesystem::file_size(db), 0u);
    EXPECT_NE(app->GetProfileStore().GetDatabase(), nullptr);
}

TEST_F(Shutdown, PublisherAddressOpensOncePerRun) {
    app->GetConfig().publisherUrl = "https://example.org/";
    app->OpenPublisherUrl();  // a survey action got there first
    app->OpenPublisherUrl();
    app->OnShutdown();
    EXPECT_EQ(PG50::desktop::GetRecordedUrls().size(), 1u);

    cScopedApplication other;
    other->GetConfig().publisherUrl = "https://example.org/";
    other->OnShutdown();
    EXPECT_EQ(PG50::desktop::GetRecordedUrls().size(), 2u);
}

TEST_F(Shutdown, RenderTexturesAreReleasedLast) {
    GetRenderTargetPool().AddFreeTexture();
    ASSERT_EQ(GetRenderTargetPool().GetTextureCount(), 1u);
    app->OnShutdown();
    EXPECT_EQ(GetRenderTargetPool().GetTextureCount(), 0u);
}

TEST_F(Shutdown, FrameSkinsGoBeforeTheRenderer) {
    dir.Write("skin.xml", "<root><object><object name='back'/></object></root>");
    auto frame = std::make_unique<GUI::cFrame>();
    frame->LoadSkin("skin.xml");
    ASSERT_EQ(GUI::cFrame::GetSkinCache().size(), 1u);
    app->OnShutdown();
    EXPECT_TRUE(GUI::cFrame::GetSkinCache().empty());
    frame.reset();  // a frame that goes later finds nothing to give back
    EXPECT_TRUE(GUI::cFrame::GetSkinCache().empty());
}

TEST_F(Shutdown, NothingPointsAtTheStatesAfterwards) {
    Enter(GAME_STATE_PLAY);
    Enter(GAME_STATE_MAIN_MENU);
    app->OnShutdown();
    EXPECT_EQ(app->GetCurrentState(), nullptr);
    EXPECT_TRUE(app->GetStateHistory().empty());
    EXPECT_EQ(g_GameStates[GAME_STATE_PLAY], nullptr);
    EXPECT_EQ(app->GetGameController(), nullptr);
    // A second shut-down finds nothing left to touch.
    app->OnShutdown();
}

}  // namespace
