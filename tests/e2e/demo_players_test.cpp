// Two people share the demo through its main menu's players: each one's game
// and options stay their own across restarts, switches and a deletion, all
// played by clicks in processes of their own.
#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "e2e/demo_run.h"
#include "desktop/desktop.h"
#include "e2e/engine_run.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "support/process.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::cEngineProcess;
using hoe_e2e::ClickAt;
using hoe_e2e::CountPixels;
using hoe_e2e::DecodeRecord;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::PixelAt;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// The splash skipped by a click.
const std::string kSkipSplash = ClickAt(24, 500, 400);

// The menu's Change player (top left), and in the players' list its slots,
// 46 pixels apart, and its buttons; the question before a deletion lies over
// the list's lower buttons, its Delete over the list's OK. The new-player dialog's OK; the menu's Options,
// Play, and the options' OK.
std::string ChangePlayer(int frame) {
    return ClickAt(frame, 94, 100);
}
std::string Slot(int frame, int slot) {
    return ClickAt(frame, 512, 244 + 46 * slot);
}
std::string NewPlayer(int frame) {
    return ClickAt(frame, 412, 488);
}
std::string DeletePlayer(int frame) {
    return ClickAt(frame, 612, 488);
}
std::string ConfirmDelete(int frame) {
    return ClickAt(frame, 412, 562);
}
std::string Keep(int frame) {
    return ClickAt(frame, 612, 562);
}
std::string NameOk(int frame) {
    return ClickAt(frame, 412, 452);
}
std::string Options(int frame) {
    return ClickAt(frame, 512, 642);
}
std::string OptionsOk(int frame) {
    return ClickAt(frame, 412, 532);
}
std::string Play(int frame) {
    return ClickAt(frame, 512, 582);
}

// The options dialog lies at (232, 140); its sliders at (452, 230 + 50 row),
// 220 wide (sound, music, voices, brightness), their handles at x 462 + 2 v
// for a value v, 10 pixels below the slider's top. A handle dragged from one
// value to another and let go.
constexpr int kMusicRow = 1;
constexpr int kBrightnessRow = 3;
int SliderTop(int row) {
    return 230 + 50 * row;
}
std::string DragSlider(int frame, int row, int from, int to) {
    const std::string y = " " + std::to_string(SliderTop(row) + 10) + ";";
    const auto at = [](int value) { return std::to_string(462 + 2 * value); };
    return std::to_string(frame) + " move " + at(from) + y + std::to_string(frame + 1) + " down " + at(from) + y +
           std::to_string(frame + 3) + " move " + at((from + to) / 2) + y + std::to_string(frame + 5) + " move " +
           at(to) + y + std::to_string(frame + 7) + " up " + at(to) + y;
}

// In the hall a new player's tutorial takes the key, then its slot in the
// bar, and the door, into the garden.
std::string TakeTheKey(int frame) {
    return ClickAt(frame, 880, 650);
}
std::string IntoTheGarden(int frame) {
    return ClickAt(frame, 204, 728) + ClickAt(frame + 20, 700, 420);
}

// What the database keeps of a profile.
struct stProfile {
    std::string name;
    int brightness = -1;
    int music = -1;
    std::set<std::string> flags;  // those set
    std::string location;         // where its saved game goes on
};

stProfile ReadProfile(const PG50::TPrefsDB& database, int user) {
    stProfile profile;
    profile.name = database.GetString("name", "", user);
    profile.brightness = database.GetInt("brightness_volume", -1, user);
    profile.music = database.GetInt("music_volume", -1, user);
    if (auto record = DecodeRecord(database, "game_flags", user)) {
        for (const auto& member : (*record)["game_flags"].GetObject())
            if (member.value.IsBool() && member.value.GetBool()) profile.flags.insert(member.name.GetString());
    }
    if (auto record = DecodeRecord(database, "game_controller", user)) {
        const rapidjson::Value& keys = (*record)["game_controller"];
        if (keys.HasMember("current_location") && keys["current_location"].IsString())
            profile.location = keys["current_location"].GetString();
    }
    return profile;
}

// The menu's cream letters.
bool Light(int r, int g, int b) {
    return r > 200 && g > 190 && b > 150;
}

// The hall's hint: grey letters on its brown wall.
bool Grey(int r, int g, int b) {
    return r > 80 && std::abs(r - b) < 12 && std::abs(r - g) < 12;
}

// The dark ink of a name typed into the new-player dialog.
bool Ink(int r, int g, int b) {
    return r + g + b < 200;
}

// The red of a line the new-player dialog shows under its field.
bool Red(int r, int g, int b) {
    return r > 120 && g < 90 && b < 80;
}

class DemoPlayers : public EngineRun {
protected:
    DemoPlayers() {
        PG50::TPlatform::SetConfig(PG50::TPlatform::kPublisherName, "Tarnwick");
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "hoengine_demo");
    }

    stRun Run(int frames, const std::string& input) {
        auto env = Headless(frames);
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] = input;
        stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        return run;
    }

    // The two players as saved: Ada's game went on into the garden with her
    // lighter screen, Bea's took the key in the hall, her screen darker and
    // her music low.
    void ExpectAdaAndBeaApart(const PG50::TPrefsDB& database, int ada, int bea) {
        const stProfile a = ReadProfile(database, ada), b = ReadProfile(database, bea);
        EXPECT_EQ(a.name, "Ada");
        EXPECT_EQ(a.brightness, 80);
        EXPECT_EQ(a.music, 50);
        EXPECT_EQ(a.location, "garden");
        EXPECT_TRUE(a.flags.count("door_opened"));
        EXPECT_TRUE(a.flags.count("tutorial_enabled"));
        EXPECT_EQ(b.name, "Bea");
        EXPECT_EQ(b.brightness, 20);
        EXPECT_EQ(b.music, 20);
        EXPECT_EQ(b.location, "hall");
        EXPECT_TRUE(b.flags.count("key_found"));
        EXPECT_TRUE(b.flags.count("tutorial_enabled")) << "a new player's tutorial, as the first one's";
        EXPECT_FALSE(b.flags.count("door_opened"));
    }
};

// Ada names herself at the first start, lights the screen up and plays into
// the garden. The next start adds Bea through the players' list (her name
// typed into the new-player dialog over it); she darkens the screen, turns
// the music down and takes the key in a hall of her own. The start after it
// is Bea's: Delete player asks first and Keep keeps her, then Ada is chosen
// (Enter), and Play right after goes on with Ada's game in the garden. The
// next start is Ada's: her deletion is asked and confirmed (by a double
// click), and Bea's options are the ones in force; the start after that goes
// on with Bea's game in the hall.
TEST_F(DemoPlayers, KeepTheirGamesAndOptionsApartAcrossRestartsSwitchesAndADeletion) {
    stRun run = Run(460, kSkipSplash + "120 text Ada; 130 keydown Return;" + Options(150) +
                             DragSlider(180, kBrightnessRow, 50, 80) + OptionsOk(230) + Play(260) + TakeTheKey(330) +
                             IntoTheGarden(370));
    ASSERT_TRUE(InOrder(run.output, {"Main menu: Enter on the new-player dialog", "Main menu: click 0 on options_ok",
                                     "Location hall entered", "Play screen: click 0 on key",
                                     "Location garden entered"}))
        << run.output;

    run = Run(420, kSkipSplash + ChangePlayer(120) + NewPlayer(150) + "170 text Bea;" + NameOk(180) + Options(210) +
                       DragSlider(240, kMusicRow, 50, 20) + DragSlider(260, kBrightnessRow, 80, 20) +
                       OptionsOk(290) + Play(320) + TakeTheKey(390));
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on players_btn", "Main menu: click 0 on new_btn",
                                     "Main menu: click 0 on ok", "Main menu: click 0 on brightness_vol",
                                     "Main menu: click 0 on play_btn", "Location hall entered",
                                     "Play screen: click 0 on key"}))
        << run.output;
    EXPECT_EQ(run.output.find("Location garden entered"), std::string::npos) << "a new game for Bea\n" << run.output;
    {
        const PG50::TPrefsDB database(true);
        ASSERT_EQ(database.GetNumUsers(), 2);
        EXPECT_EQ(database.GetCurrentUser(), 1) << "Bea plays last";
        ExpectAdaAndBeaApart(database, 0, 1);
    }

    run = Run(320, kSkipSplash + ChangePlayer(120) + DeletePlayer(150) + Keep(170) + Slot(190, 0) +
                       "210 keydown Return; 212 keyup Return;" + Play(240));
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on delete_btn", "Main menu: click 0 on delete_no",
                                     "Main menu: click 0 on slot_0", "Main menu: click 0 on play_btn",
                                     "Location garden entered", "Flag door_opened = 1"}))
        << run.output;
    EXPECT_EQ(run.output.find("Flag key_found = 1"), std::string::npos) << run.output;
    {
        const PG50::TPrefsDB database(true);
        ASSERT_EQ(database.GetNumUsers(), 2) << "Keep deletes no one";
        EXPECT_EQ(database.GetCurrentUser(), 0) << "Ada plays last";
        ExpectAdaAndBeaApart(database, 0, 1);
    }

    // Delete clicked twice in a row: the second click lands on the list's OK
    // beneath, not on a player made current by the first.
    run = Run(290, kSkipSplash + ChangePlayer(120) + DeletePlayer(150) + ConfirmDelete(180) + ConfirmDelete(186) +
                       Options(240) + "270 move 990 380;");
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on delete_btn", "Main menu: click 0 on delete_yes",
                                     "Main menu: click 0 on ok_btn", "Main menu: click 0 on options_btn"}))
        << run.output;
    {
        const PG50::TPrefsDB database(true);
        ASSERT_EQ(database.GetNumUsers(), 1) << "Bea is kept";
        EXPECT_EQ(database.GetCurrentUser(), 0);
        const stProfile bea = ReadProfile(database, 0);
        EXPECT_EQ(bea.name, "Bea");
        EXPECT_EQ(bea.brightness, 20);
        EXPECT_EQ(bea.music, 20);
        EXPECT_EQ(bea.location, "hall");
        EXPECT_TRUE(bea.flags.count("key_found"));
    }
    // Bea's options in force once Ada is gone: the dialog's paper under her
    // dimming (30 % black at 20), her music slider's handle at 20 where the
    // sounds' (50) is past x 530, so that spot shows the music's bare track
    // as the sounds' row does further right.
    const uint32_t paper = PixelAt(HOE_SOURCE_DIR "/demo/assets/gui/frames/dialog_back.png", 8, 8);
    const uint32_t shown = PixelAt(shot, 232 + 194, 140 + 312);
    for (int channel : {16, 8, 0})
        EXPECT_NEAR(int((shown >> channel) & 0xFF), ((paper >> channel) & 0xFF) * 0.7, 3.0) << std::hex << shown;
    const int soundY = SliderTop(0) + 10, musicY = SliderTop(kMusicRow) + 10;
    EXPECT_LE(hoe_e2e::ChannelDifference(PixelAt(shot, 530, musicY), PixelAt(shot, 640, soundY)), 8);
    EXPECT_GT(hoe_e2e::ChannelDifference(PixelAt(shot, 530, musicY), PixelAt(shot, 530, soundY)), 40);

    run = Run(260, kSkipSplash + Play(120));
    EXPECT_TRUE(InOrder(run.output, {"Main menu: click 0 on play_btn", "Location hall entered",
                                     "Flag key_found = 1"}))
        << run.output;
}

// The longest name the new-player dialog takes, 16 of the widest letter,
// shows whole: in the dialog's field as it is typed (its last letter ends
// near x 681), in the menu's greeting (near x 466) and, in the hall, on the
// two lines of the first key's hint (the second, "the garden door.", down to
// y 377).
TEST_F(DemoPlayers, TheLongestNameShowsWholeInTheDialogTheMenuAndTheHall) {
    stRun run = Run(130, kSkipSplash + "120 text WWWWWWWWWWWWWWWW;");
    EXPECT_GT(CountPixels(shot, 674, 356, 682, 384, Ink), 20) << "the field's last letter";

    run = Run(200, kSkipSplash + "120 text WWWWWWWWWWWWWWWW; 130 keydown Return; 150 move 600 300;");
    ASSERT_TRUE(InOrder(run.output, {"Main menu: Enter on the new-player dialog"})) << run.output;
    EXPECT_GT(CountPixels(shot, 420, 40, 480, 70, Light), 40) << "the greeting's last letters";

    run = Run(400, kSkipSplash + Play(120) + TakeTheKey(220) + "250 move 900 100;");
    ASSERT_TRUE(InOrder(run.output, {"Location hall entered", "Play screen: click 0 on key"})) << run.output;
    EXPECT_GT(CountPixels(shot, 300, 371, 480, 378, Grey), 20) << "the hint's second line, whole";
}

// The same name given and played in one process, the new player's first:
// the hall was loaded before there was a player, and its hint typed out only
// as many letters as it had without the name, so the second line was lost.
TEST_F(DemoPlayers, TheLongestNameShowsWholeInTheHallOfTheProcessItWasGivenIn) {
    const stRun run = Run(510, kSkipSplash + "120 text WWWWWWWWWWWWWWWW; 130 keydown Return; 132 keyup Return;" +
                                   Play(200) + TakeTheKey(330) + "360 move 900 100;");
    ASSERT_TRUE(InOrder(run.output, {"Main menu: Enter on the new-player dialog", "Location hall entered",
                                     "Play screen: click 0 on key"}))
        << run.output;
    EXPECT_GT(CountPixels(shot, 300, 371, 480, 378, Grey), 20) << "the hint's second line, whole";
}

// The first start's name prompt cancelled, then Play: it asks for the name
// again, and the name given starts the game there and then, a new player's,
// with the tutorial (Play had to be pressed a second time).
TEST_F(DemoPlayers, ANameGivenAfterPlayStartsTheGame) {
    const stRun run = Run(330, kSkipSplash + ClickAt(120, 612, 452) + Play(160) + "200 text Cy;" + NameOk(210));
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on cancel", "the new-player dialog opens instead",
                                     "Main menu: click 0 on play_btn", "Main menu: click 0 on ok",
                                     "Location hall entered", "Flag tutorial_key_shown = 1"}))
        << run.output;
    const PG50::TPrefsDB database(true);
    ASSERT_EQ(database.GetNumUsers(), 1);
    EXPECT_EQ(database.GetString("name", "", 0), "Cy");
}

// OK clicked twice in a row: the second click finds no dialog (it went at
// once), so the next new-player dialog, over the players' list, opens with no
// red line under its field.
TEST_F(DemoPlayers, AnOkClickedTwiceLeavesTheNextNewPlayerDialogClean) {
    const stRun run = Run(240, kSkipSplash + "120 text Ada;" + NameOk(130) + NameOk(136) + ChangePlayer(170) +
                                   NewPlayer(200) + "230 move 900 700;");
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on ok", "Main menu: click 0 on players_btn",
                                     "Main menu: click 0 on new_btn"}))
        << run.output;
    EXPECT_EQ(CountPixels(shot, 312, 394, 712, 424, Red), 0);
    const PG50::TPrefsDB database(true);
    ASSERT_EQ(database.GetNumUsers(), 1);
    EXPECT_EQ(database.GetString("name", "", 0), "Ada");
}

// A new player made in the menu and lost to a kill there, the one end that
// saves nothing more: the profile already holds the tutorial's flag, and the
// next start's game has the tutorial. The engine reports its frames, and the
// profile file is read after each until it holds the flag, for at most 2000
// frames.
TEST_F(DemoPlayers, ANewPlayerLostToAKillInTheMenuGetsTheTutorialNextTime) {
    auto env = Headless(100000);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_FRAME_REPORT"] = "1";
    env["PG50_INPUT"] = kSkipSplash + "120 text Ada;" + NameOk(130);
    hoe_e2e::cEngineProcess engine(HOE_SOURCE_DIR "/demo", env);
    const std::string clicked = "Main menu: click 0 on ok";
    const auto tutorialSaved = [] {
        const PG50::TPrefsDB database(true);
        return database.GetNumUsers() == 1 && ReadProfile(database, 0).flags.count("tutorial_enabled") > 0;
    };
    bool saved = false;
    ASSERT_TRUE(engine.WaitFor(clicked)) << engine.Output();
    const size_t from = engine.Output().find(clicked);
    engine.WaitUntil([&] {
        return (saved = tutorialSaved()) || hoe_test::CountOf(engine.Output().substr(from), "\nFrame ") > 2000;
    });
    engine.Kill();
    ASSERT_TRUE(saved) << "the profile has no tutorial";

    const stRun run = Run(300, kSkipSplash + Play(180));
    EXPECT_TRUE(InOrder(run.output, {"Main menu: click 0 on play_btn", "Location hall entered",
                                     "Flag tutorial_key_shown = 1"}))
        << run.output;
}

// The menu's award in the profile's awards record: 1 won, 0 not, -1 no record.
int MenuAward(const PG50::TPrefsDB& database) {
    auto record = DecodeRecord(database, "game_awards");
    return record ? hoe_e2e::RecordInt((*record)["game_awards"], "award_fascinated1") : -1;
}

// A new player names herself and waits five minutes in the menu: its award is
// hers, on the disk when the run ends, before any game is saved. The next
// start goes into the garden, and the game's save there keeps it won.
TEST_F(DemoPlayers, ANewPlayerKeepsTheMenusAwardOnceHerGameIsSaved) {
    Run(19600, kSkipSplash + "120 text Ada; 130 keydown Return;");
    {
        const PG50::TPrefsDB database(true);
        ASSERT_EQ(database.GetNumUsers(), 1);
        EXPECT_NE(database.GetInt("save", 0, 0), 1) << "no game saved yet";
        EXPECT_EQ(MenuAward(database), 1);
    }

    auto env = Headless(300);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_START_LOCATION"] = "garden";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location garden entered"})) << run.output;
    const PG50::TPrefsDB database(true);
    EXPECT_EQ(database.GetInt("save", 0, 0), 1) << "the game was saved";
    EXPECT_EQ(MenuAward(database), 1);
}

// --- A data folder the game cannot write ---

// A file stands where the data folder would be. The game says so in its error
// box as it starts, with the reason, and plays on: Ada is named, plays and
// takes the key, and the run ends cleanly. The saves that fail after are not
// told again, and the debug lines say that nothing was saved.
TEST_F(DemoPlayers, ADataFolderTheGameCannotWriteIsToldAndPlayGoesOn) {
    const char* dataHome = std::getenv("XDG_DATA_HOME");
    ASSERT_NE(dataHome, nullptr);
    const std::string folder = std::string(dataHome) + "/Tarnwick/hoengine_demo";
    hoe_test::WriteFile(folder, "not a folder");

    const stRun run = Run(400, kSkipSplash + "120 text Ada; 130 keydown Return; 132 keyup Return;" + Play(200) +
                                   TakeTheKey(330));
    const std::string told =
        "Error box (test mode, not shown): Hollow Lantern (hoengine demo) Error: The game cannot save your progress: "
        "Not a directory (" + folder + "). You can play on";
    EXPECT_EQ(hoe_test::CountOf(run.output, "Error box"), 1u) << run.output;
    EXPECT_TRUE(InOrder(run.output, {told, "Main menu: Enter on the new-player dialog", "Location hall entered",
                                     "Play screen: click 0 on key", "there was no previous file, so nothing is saved"}))
        << run.output;
    EXPECT_EQ(run.output.find("kept"), std::string::npos) << run.output;
    EXPECT_EQ(hoe_test::ReadFile(folder), "not a folder");
}

// The data folder goes while Ada plays, after the game's last save: the save
// at the quit is the first to fail, and the box says so in the words of a
// game that ends, not that she can play on.
TEST_F(DemoPlayers, ADataFolderLostBeforeTheQuitIsToldAsTheGameEnds) {
    hoe_e2e::MakeDemoProfile();
    auto env = Headless(0);
    env["PG50_FRAME_LIMIT"] = "";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_START_LOCATION"] = "hall";
    cEngineProcess engine(HOE_SOURCE_DIR "/demo", env);
    ASSERT_TRUE(engine.WaitFor("Location hall shown")) << engine.Output();
    ASSERT_TRUE(engine.WaitUntil([&engine] {
        return hoe_test::SavesWrittenAfter(engine.Output(), "Game state play entered");
    })) << engine.Output();
    std::string folder = PG50::TFile::UserFolder();
    folder.pop_back();
    std::filesystem::rename(folder, folder + ".away");
    hoe_test::WriteFile(folder, "not a folder");

    const int code = engine.Quit();
    ExpectClean({code, engine.Output()});
    EXPECT_EQ(hoe_test::CountOf(engine.Output(), "Error box"), 1u) << engine.Output();
    EXPECT_NE(engine.Output().find("Error box (test mode, not shown): Hollow Lantern (hoengine demo) Error: The game "
                                   "cannot save your progress as it ends: Not a directory (" +
                                   folder + "). What you did since it last saved is not kept."),
              std::string::npos)
        << engine.Output();
}

// The names of the profiles in the demo's database, in order.
std::vector<std::string> PlayerNames() {
    const PG50::TPrefsDB database(true);
    std::vector<std::string> names;
    for (int user = 0; user < database.GetNumUsers(); ++user) names.push_back(database.GetString("name", "", user));
    return names;
}

// Saved games at the file's place that the game cannot read: her own file
// that she may write but not read, and a FIFO. The box says that they are
// there and cannot be read, and that nothing is saved over them; the game
// starts on no player; the name prompt cancelled, Quit in the main menu ends
// the game at once and leaves them as they were.
TEST_F(DemoPlayers, SavedGamesTheGameCannotReadAreAsTheyWereAfterAQuitFromTheMenu) {
    namespace fs = std::filesystem;
    hoe_e2e::MakeDemoProfile();
    const std::string path = PG50::TFile::ResolvePath(PG50::TPrefsDB::kFileName);
    const std::string saved = hoe_test::ReadFile(path);
    // Root reads any file: its engine runs without that right.
    std::vector<std::string> launcher;
    if (geteuid() == 0)
        launcher = {"setpriv", "--inh-caps=-dac_override,-dac_read_search",
                    "--bounding-set=-dac_override,-dac_read_search"};
    const struct {
        const char* what;
        std::function<void()> make;
    } cases[] = {
        {"her own write-only file", [&] { fs::permissions(path, fs::perms::owner_write); }},
        {"a FIFO",
         [&] {
             fs::remove(path);
             ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        auto env = Headless(600);
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] = kSkipSplash + ClickAt(120, 612, 452) + ClickAt(160, 930, 722);
        cEngineProcess game(HOE_SOURCE_DIR "/demo", env, launcher);
        const int code = game.WaitForEnd(std::chrono::seconds(60));
        EXPECT_EQ(code, 0) << game.Output();
        const std::string told = "Error box (test mode, not shown): Hollow Lantern (hoengine demo) Error: The game "
                                 "cannot save your progress: the saved games in " +
                                 path + " cannot be read (";
        EXPECT_TRUE(InOrder(game.Output(), {told, "), so nothing is saved over them. You can play on",
                                            "Main menu: click 0 on cancel", "Main menu: click 0 on quit_btn"}))
            << game.Output();
        EXPECT_EQ(game.Output().find("Sanitizer"), std::string::npos) << game.Output();
        if (fs::is_regular_file(fs::symlink_status(path))) {
            EXPECT_EQ(fs::status(path).permissions() & fs::perms::all, fs::perms::owner_write);
            fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
            EXPECT_EQ(hoe_test::ReadFile(path), saved);
        } else {
            EXPECT_TRUE(fs::is_fifo(fs::symlink_status(path)));
        }
    }
}

// Saved games that cannot be used as they stand: damaged on the disk (a few
// bytes changed), changed outside the game, or saved by another version of
// the game. The error box says so once and names the copy kept of them, which
// is the file byte for byte; the game starts at the new-player prompt, plays
// on and ends cleanly. Each start keeps its own copy: the one an earlier box
// named stays as it was.
TEST_F(DemoPlayers, SavedGamesSetAsideAreToldWithTheirKeptCopyAndPlayGoesOn) {
    const std::string path = PG50::TFile::ResolvePath(PG50::TPrefsDB::kFileName);
    const std::string damaged =
        "Your saved games could not be read, as the file that holds them is damaged. The game starts without them; "
        "the damaged file is kept as ";
    const std::string otherVersion =
        "Your saved games were made by another version of the game and cannot be used by this one. The game starts "
        "without them; their file is kept as ";
    const struct {
        const char* what;
        std::function<void()> change;
        const std::string& told;
        const char* kept;
    } cases[] = {
        {"damaged",
         [&] {
             std::string bytes = hoe_test::ReadFile(path);
             for (size_t i = bytes.size() / 2; i < bytes.size() / 2 + 3; ++i) bytes[i] = char(bytes[i] ^ 0x5A);
             hoe_test::WriteFile(path, bytes);
         },
         damaged, ".damaged"},
        {"changed outside the game",
         [] {
             // A sound database whose recorded size is no longer its own.
             PG50::TPrefsDB database(true);
             database.SetString("pad", "changed", PG50::TPrefsDB::kGlobal);
             ASSERT_TRUE(database.SavePrefs());
         },
         damaged, ".damaged.1"},
        {"saved by another version",
         [] {
             PG50::TPrefsDB database(true);
             database.SetSizeKey("prefsdb_size");
             database.SetString("game_version", "0.0.9", PG50::TPrefsDB::kGlobal);
             ASSERT_TRUE(database.SavePrefs());
         },
         otherVersion, ".old-version"},
    };
    std::map<std::string, std::string> kept;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        hoe_e2e::MakeDemoProfile();
        c.change();
        const std::string bytes = hoe_test::ReadFile(path);

        // Run alone: its output names the set-aside file, which a clean run's never does.
        auto env = Headless(400);
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] =
            kSkipSplash + "120 text Ada; 130 keydown Return; 132 keyup Return;" + Play(200) + TakeTheKey(330);
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        EXPECT_EQ(run.exitCode, 0) << run.output;
        for (const char* bad : {"runtime error", "Sanitizer"})
            EXPECT_EQ(run.output.find(bad), std::string::npos) << run.output;
        const std::string told =
            "Error box (test mode, not shown): Hollow Lantern (hoengine demo) Error: " + c.told + path + c.kept + ".";
        EXPECT_EQ(hoe_test::CountOf(run.output, "Error box"), 1u) << run.output;
        EXPECT_TRUE(InOrder(run.output, {told, "Main menu: Enter on the new-player dialog", "Location hall entered",
                                         "Play screen: click 0 on key"}))
            << run.output;
        kept[path + c.kept] = bytes;
        for (const auto& [copy, held] : kept) EXPECT_EQ(hoe_test::ReadFile(copy), held) << copy;
        EXPECT_EQ(PlayerNames(), std::vector<std::string>{"Ada"});
    }
}

// --- Two copies of the game on one data folder ---

// Each copy writes its whole list of players, so the second one to start says
// that the game runs already and ends, before its window opens.
constexpr const char* kAlreadyRunning =
    "Hollow Lantern (hoengine demo) Error: The game is already running. Switch to its window, or quit it before "
    "starting the game again.";

// Every file of the demo's data folder with its bytes.
std::map<std::string, std::string> DataFolderFiles() {
    std::map<std::string, std::string> files;
    for (const auto& entry : std::filesystem::directory_iterator(PG50::TFile::UserFolder()))
        files[entry.path().filename().string()] = hoe_test::ReadFile(entry.path().string());
    return files;
}

// The files' names and sizes, a line each.
std::string Listed(const std::map<std::string, std::string>& files) {
    std::string text = "\n";
    for (const auto& [name, bytes] : files) text += "  " + name + ": " + std::to_string(bytes.size()) + " bytes\n";
    return text;
}

// The second copy is refused: the error box, and no window, no menu.
void ExpectRefused(const stRun& run) {
    EXPECT_EQ(run.exitCode, 1) << run.output;
    EXPECT_NE(run.output.find(kAlreadyRunning), std::string::npos) << run.output;
    for (const char* never : {"Display mode", "Game state", "Main menu", "Sanitizer", "runtime error"})
        EXPECT_EQ(run.output.find(never), std::string::npos) << never << "\n" << run.output;
}

// Ada plays the demo; a first copy runs, in which Bea is made. A second copy
// started meanwhile, where Zed would name himself, is refused. Once the first
// quits, its players are all there, and Zed is not.
TEST_F(DemoPlayers, ASecondCopyOnTheSameDataFolderSaysTheGameRunsAndTheFirstKeepsItsPlayers) {
    Run(200, kSkipSplash + "120 text Ada; 130 keydown Return;");

    auto env = Headless(0);
    env["PG50_FRAME_LIMIT"] = "";
    env["PG50_PACED"] = "1";  // it waits in the menu at the game's own pace
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = kSkipSplash + ChangePlayer(120) + NewPlayer(150) + "170 text Bea;" + NameOk(180);
    cEngineProcess first(HOE_SOURCE_DIR "/demo", env);
    ASSERT_TRUE(first.WaitFor("Main menu: click 0 on ok")) << first.Output();

    auto second = Headless(200);
    second["PG50_TEST_MODE"] = "1";
    second["PG50_INPUT"] = kSkipSplash + ChangePlayer(120) + NewPlayer(150) + "170 text Zed;" + NameOk(180);
    ExpectRefused(RunEngine(HOE_SOURCE_DIR "/demo", {}, second));

    const int code = first.Quit();
    ExpectClean({code, first.Output()});
    EXPECT_EQ(PlayerNames(), (std::vector<std::string>{"Ada", "Bea"}));
}

// The data folder removed while a first copy plays on the tester's profile,
// and made again before the first saves again: by a second copy started
// meanwhile, which holds the folder and names Zed there, who is saved at
// once; or by the player, who puts back her own backup of the folder, taken
// before the game started. The first copy's last save, at its quit, would
// write its own players over those saved games: it is refused, and its box
// says once why, in the words of a game that ends, while the second is still
// running (another copy holds the folder), and after it ended or where the
// backup was put back (saved games are there, whoever wrote them). Every
// copy ends cleanly, and the folder keeps Zed, or the backup byte for byte.
TEST_F(DemoPlayers, ADataFolderReplacedInTheMiddleLosesNoSavedGameWithoutAWord) {
    enum class eMadeBy { kSecondCopyStillRunning, kSecondCopyEnded, kBackup };
    const char* const replaced =
        "the data folder was replaced while the game ran, and saving would write over the saved games now in it (";
    const struct {
        const char* what;
        eMadeBy madeBy;
        const char* why;  // the box's reason, before the folder or file it names
    } cases[] = {
        {"the second copy still runs", eMadeBy::kSecondCopyStillRunning,
         "another copy of the game holds the data folder ("},
        {"the second copy ended", eMadeBy::kSecondCopyEnded, replaced},
        {"the player's backup put back", eMadeBy::kBackup, replaced},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string folder = PG50::TFile::UserFolder();
        std::filesystem::remove_all(folder);
        hoe_e2e::MakeDemoProfile();
        const std::string file = PG50::TFile::ResolvePath(PG50::TPrefsDB::kFileName);
        const std::string backup = work + "/backup";
        std::filesystem::remove_all(backup);
        std::filesystem::copy(folder, backup, std::filesystem::copy_options::recursive);
        const auto inode = [&file] {
            struct stat st {};
            return stat(file.c_str(), &st) == 0 ? st.st_ino : ino_t(0);
        };
        const ino_t made = inode();

        auto env = Headless(0);
        env["PG50_FRAME_LIMIT"] = "";
        env["PG50_TEST_MODE"] = "1";
        env["PG50_FRAME_REPORT"] = "1";
        env["PG50_START_LOCATION"] = "hall";
        cEngineProcess first(HOE_SOURCE_DIR "/demo", env);
        const std::string shown = "Location hall shown";
        ASSERT_TRUE(first.WaitFor(shown)) << first.Output();
        // Entering the hall saved in the background; the folder goes once
        // that save is on the disk, else it would fail there and be told then.
        const size_t since = first.Output().find(shown);
        bool saved = false;
        first.WaitUntil([&] {
            return (saved = inode() != made) || hoe_test::CountOf(first.Output().substr(since), "\nFrame ") > 2000;
        });
        ASSERT_TRUE(saved) << first.Output();
        std::filesystem::remove_all(folder);

        std::unique_ptr<cEngineProcess> second;
        std::vector<std::string> kept;  // the players saved in the folder made again
        std::string backupBytes;
        if (c.madeBy == eMadeBy::kBackup) {
            std::filesystem::copy(backup, folder, std::filesystem::copy_options::recursive);
            backupBytes = hoe_test::ReadFile(file);
            kept = PlayerNames();
            ASSERT_FALSE(kept.empty());
        } else {
            auto env2 = Headless(0);
            env2["PG50_FRAME_LIMIT"] = "";
            env2["PG50_TEST_MODE"] = "1";
            env2["PG50_FRAME_REPORT"] = "1";
            env2["PG50_INPUT"] = kSkipSplash + "120 text Zed;" + NameOk(130);
            second = std::make_unique<cEngineProcess>(HOE_SOURCE_DIR "/demo", env2);
            const std::string clicked = "Main menu: click 0 on ok";
            ASSERT_TRUE(second->WaitFor(clicked)) << second->Output();
            const size_t from = second->Output().find(clicked);
            kept = {"Zed"};
            bool named = false;
            second->WaitUntil([&] {
                return (named = PlayerNames() == kept) ||
                       hoe_test::CountOf(second->Output().substr(from), "\nFrame ") > 2000;
            });
            ASSERT_TRUE(named) << second->Output();
        }

        const auto ended = [this](cEngineProcess& copy) {
            const int code = copy.Quit();
            ExpectClean({code, copy.Output()});
        };
        if (c.madeBy == eMadeBy::kSecondCopyEnded) ended(*second);
        ended(first);
        if (c.madeBy == eMadeBy::kSecondCopyStillRunning) ended(*second);

        folder.pop_back();
        const std::string where = c.madeBy == eMadeBy::kSecondCopyStillRunning ? folder : file;
        EXPECT_EQ(hoe_test::CountOf(first.Output(), "Error box"), 1u) << first.Output();
        EXPECT_NE(first.Output().find("Error box (test mode, not shown): Hollow Lantern (hoengine demo) Error: The "
                                      "game cannot save your progress as it ends: " +
                                      std::string(c.why) + where + "). What you did since it last saved is not kept."),
                  std::string::npos)
            << first.Output();
        if (second) {
            EXPECT_EQ(second->Output().find("Error box"), std::string::npos) << second->Output();
        }
        EXPECT_EQ(PlayerNames(), kept);
        if (c.madeBy == eMadeBy::kBackup) {
            EXPECT_EQ(hoe_test::ReadFile(file), backupBytes);
        }
    }
}

// While another copy holds the folder (the test itself, here) a start reads
// and writes nothing there: every file keeps its bytes.
TEST_F(DemoPlayers, AStartRefusedForAnotherCopyLeavesTheDataFolderAsItWas) {
    hoe_e2e::MakeDemoProfile();
    const std::string lock = PG50::TFile::UserFolder() + PG50::desktop::kDataFolderLockName;
    const int held = open(lock.c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX | LOCK_NB), 0);
    const auto before = DataFolderFiles();

    auto env = Headless(200);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = kSkipSplash + ChangePlayer(120) + NewPlayer(150) + "170 text Zed;" + NameOk(180);
    ExpectRefused(RunEngine(HOE_SOURCE_DIR "/demo", {}, env));
    const auto after = DataFolderFiles();
    EXPECT_TRUE(after == before) << Listed(before) << "became" << Listed(after);
    close(held);

    // Let go, the folder is free for the next start.
    const stRun run = Run(200, kSkipSplash);
    EXPECT_TRUE(InOrder(run.output, {"Location main_menu shown"})) << run.output;
}

// A copy killed in the menu leaves its lock file behind; the kernel let go of
// the lock with it, so the next start plays on.
TEST_F(DemoPlayers, ALockFileLeftByAKilledCopyKeepsNoStartOut) {
    auto env = Headless(0);
    env["PG50_FRAME_LIMIT"] = "";
    env["PG50_TEST_MODE"] = "1";
    // Killed once the options open, well after Ada's creation wrote her.
    env["PG50_INPUT"] = kSkipSplash + "120 text Ada; 130 keydown Return;" + Options(200);
    cEngineProcess killed(HOE_SOURCE_DIR "/demo", env);
    ASSERT_TRUE(killed.WaitFor("Main menu: click 0 on options_btn")) << killed.Output();
    EXPECT_EQ(killed.Kill(), 128 + SIGKILL);
    EXPECT_TRUE(std::filesystem::exists(PG50::TFile::UserFolder() + PG50::desktop::kDataFolderLockName));

    const stRun run = Run(200, kSkipSplash);
    EXPECT_TRUE(InOrder(run.output, {"Location main_menu shown"})) << run.output;
    EXPECT_EQ(PlayerNames(), std::vector<std::string>{"Ada"});
}

}  // namespace
