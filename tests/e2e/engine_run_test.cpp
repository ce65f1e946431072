// The engine binary, run as its own process on the demo game and on small
// asset trees made here, headless: exit code, debug output and screenshot.
#include <SDL.h>
#include <SDL_image.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "e2e/demo_run.h"
#include "e2e/engine_run.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/xml.h"
#include "support/process.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ChannelDifference;
using hoe_e2e::ClickAt;
using hoe_e2e::BackgroundOf;
using hoe_e2e::ClickLocationObject;
using hoe_e2e::CountPixels;
using hoe_e2e::CoveredShare;
using hoe_e2e::DecodeRecord;
using hoe_e2e::EndingFlags;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfile;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::PixelAt;
using hoe_e2e::RecordInt;
using hoe_e2e::RubTheMirror;
using hoe_e2e::Ringed;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

// Size of a PNG and whether every pixel is opaque black.
struct stPicture {
    int width = 0;
    int height = 0;
    bool allBlack = false;
    // 0xAARRGGBB at the top-left corner and at the centre.
    uint32_t corner = 0;
    uint32_t centre = 0;
};

stPicture ReadPicture(const std::string& path) {
    stPicture picture;
    SDL_Surface* loaded = IMG_Load(path.c_str());
    if (!loaded) return picture;
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    if (!argb) return picture;
    picture.width = argb->w;
    picture.height = argb->h;
    const auto at = [argb](int x, int y) {
        return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch)[x];
    };
    picture.corner = at(0, 0);
    picture.centre = at(argb->w / 2, argb->h / 2);
    picture.allBlack = true;
    for (int y = 0; y < argb->h && picture.allBlack; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x)
            if (row[x] != 0xFF000000u) {
                picture.allBlack = false;
                break;
            }
    }
    SDL_FreeSurface(argb);
    return picture;
}

TEST_F(EngineRun, DemoPlaysHeadlessToTheSplashAndLeavesAScreenshot) {
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, Headless(30));
    ExpectClean(run);
    EXPECT_NE(run.output.find("Display mode 1024x768 set!"), std::string::npos) << run.output;
    EXPECT_EQ(hoe_test::CountOf(run.output, "Game state splash_screen entered"), 1u) << run.output;
    EXPECT_EQ(run.output.find("Error box"), std::string::npos) << run.output;
    const stPicture picture = ReadPicture(shot);
    EXPECT_EQ(picture.width, 1024);
    EXPECT_EQ(picture.height, 768);
    // The splash's first item: the studio's title on black.
    EXPECT_EQ(picture.corner, 0xFF000000u);
    EXPECT_FALSE(picture.allBlack);
    // The profile database sits in the user folder named after the demo.
    EXPECT_TRUE(std::filesystem::exists(std::string(std::getenv("XDG_DATA_HOME")) + "/Tarnwick/hoengine_demo"));
}

// The start-up road: the splash's two items, the loading screen with its
// preload script, and the main menu's location.
TEST_F(EngineRun, DemoStartsThroughSplashAndLoadingToTheMainMenu) {
    auto env = Headless(90);
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    // At 1.44 s the lantern is held over its dark backdrop.
    stPicture picture = ReadPicture(shot);
    EXPECT_EQ(picture.corner, 0xFF100C18u);
    EXPECT_GT((picture.centre >> 16) & 0xFF, 200u);
    EXPECT_EQ(run.output.find("Game state loading entered"), std::string::npos) << run.output;

    env["PG50_FRAME_LIMIT"] = "180";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    const size_t splash = run.output.find("Game state splash_screen entered");
    const size_t loading = run.output.find("Game state loading entered");
    const size_t preload = run.output.find("lua: preload: Hollow Lantern");
    const size_t menu = run.output.find("Game state main_menu entered");
    ASSERT_NE(menu, std::string::npos) << run.output;
    EXPECT_LT(splash, loading);
    EXPECT_LT(loading, preload);
    EXPECT_LT(preload, menu);
    EXPECT_EQ(hoe_test::CountOf(run.output, "Game state loading entered"), 1u) << run.output;

    // A click while the first item is held skips the whole sequence.
    env["PG50_FRAME_LIMIT"] = "100";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_NE(run.output.find("Game state main_menu entered"), std::string::npos) << run.output;
}

// tools/play's headless run: it ends a second after the menu has faded in,
// however many frames the start took, so its picture is the settled menu:
// the sky above the title as bright as the garden picture's own.
TEST_F(EngineRun, DemoHeadlessRunEndsASecondAfterTheMenuShows) {
    auto env = Headless(3000);
    env["PG50_EXIT_AFTER_LINE"] = "Location main_menu shown";
    env["PG50_EXIT_DELAY_MS"] = "1000";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Location main_menu shown"), std::string::npos) << run.output;
    const uint32_t sky = PixelAt(shot, 512, 40);
    // The far layer sits within a few pixels of (-10, -8); the sky changes
    // slowly from top to bottom.
    const uint32_t garden = PixelAt(HOE_SOURCE_DIR "/demo/assets/graphics/backgrounds/garden.png", 512, 48);
    EXPECT_LE(ChannelDifference(sky, garden), 6) << std::hex << sky << " " << garden;
}

TEST_F(EngineRun, NoConfigurationAtAllStartsWithTheDefaults) {
    std::filesystem::create_directories(tree);
    auto env = Headless(5);
    env["PG50_DESKTOP_SIZE"] = "1920x1080";
    const stRun run = RunEngine(tree, {}, env);
    ExpectClean(run);
    // Full screen, the options' default, over the whole (wide) desktop.
    EXPECT_NE(run.output.find("Display mode 1920x1080 set!"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Game state splash_screen entered"), std::string::npos) << run.output;
    const stPicture picture = ReadPicture(shot);
    EXPECT_EQ(picture.width, 1920);
    EXPECT_EQ(picture.height, 1080);
    EXPECT_TRUE(std::filesystem::exists(std::string(std::getenv("XDG_DATA_HOME")) + "/Tarnwick/Quillmoor_Survey"));
}

// The libraries in the engine's process read the XDG variables as the game
// does: relative ones (a "~" the shell left as it was) make nothing under the
// folder the game was started from. The sound server's client (on SDL's
// PulseAudio driver, with or without a server) and the GL driver's shader
// cache go to the home folder's, beside the game's own data folder.
TEST_F(EngineRun, RelativeXdgFoldersMakeNothingWhereTheGameStarts) {
    std::filesystem::create_directories(tree);
    const std::string home = work + "/home";
    std::filesystem::create_directories(home);
    auto env = Headless(5);
    env["HOME"] = home;
    env["XDG_CONFIG_HOME"] = "~/.config";
    env["XDG_DATA_HOME"] = "~/.local/share";
    env["XDG_CACHE_HOME"] = "cache";
    env["XDG_STATE_HOME"] = "state";
    env["SDL_AUDIODRIVER"] = "pulseaudio";
    env["PG50_NOSOUND"] = "";
    const stRun run = RunEngine(tree, {}, env);
    ExpectClean(run);
    std::string made;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(tree)) made += entry.path().string() + "\n";
    EXPECT_EQ(made, "") << run.output;
    EXPECT_TRUE(std::filesystem::exists(home + "/.local/share/Tarnwick/Quillmoor_Survey"));
}

TEST_F(EngineRun, StreamingCommandLine) {
    hoe_test::WriteFile(tree + "/streaming_config.xml", "<root><UserInterfaceConfiguration>");
    struct Case {
        std::vector<std::string> args;
        bool errorBox;
    } cases[] = {
        {{"-streaming"}, true},
        {{"-Streaming"}, false},
        {{"-streaming", "now"}, false},
    };
    for (const Case& c : cases) {
        const stRun run = RunEngine(tree, c.args, Headless(3));
        ExpectClean(run);
        EXPECT_EQ(hoe_test::CountOf(run.output, "Can not found streaming_config.xml") > 0, c.errorBox) << run.output;
        // In test mode the box is recorded, never shown, so nothing blocks.
        EXPECT_EQ(run.output.find("Error box (test mode") != std::string::npos, c.errorBox) << run.output;
        EXPECT_NE(run.output.find("Game state splash_screen entered"), std::string::npos) << run.output;
    }
    std::filesystem::remove(tree + "/streaming_config.xml");
    const stRun missing = RunEngine(tree, {"-streaming"}, Headless(3));
    ExpectClean(missing);
    EXPECT_EQ(missing.output.find("streaming_config"), std::string::npos) << missing.output;
}

TEST_F(EngineRun, ClosingTheWindowEndsTheRunCleanly) {
    // No frame limit to speak of: only the close can end this run soon.
    auto env = Headless(1000000);
    env["PG50_INPUT"] = "3 close";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(std::filesystem::exists(shot));
}

// The first start's new-player dialog used by clicks: OK with no name keeps
// it open and makes no profile; the run then ends at the prompt, which leaves
// an empty profile file. The next start prompts again, a typed name and OK
// make the profile and close the dialog over the menu, and Play starts the
// fresh profile's game in the hall.
TEST_F(EngineRun, DemoMenuMakesAProfileByClicksAndPlays) {
    const std::string database = std::string(std::getenv("XDG_DATA_HOME")) + "/Tarnwick/hoengine_demo/prefsdb.dat";
    // Inside the dialog, below its buttons: its paper while it is open, the
    // menu's grass once it is gone.
    const auto dialogShown = [this] { return ((PixelAt(shot, 300, 490) >> 16) & 0xFF) > 200; };
    auto env = Headless(200);
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "140 move 412 452; 141 down 412 452; 142 up 412 452";
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Game state main_menu entered"), std::string::npos) << run.output;
    EXPECT_TRUE(dialogShown()) << std::hex << PixelAt(shot, 300, 490);
    EXPECT_EQ(hoe_test::ReadFile(database).find("Ada"), std::string::npos);

    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400; 120 text Ada;"
        "140 move 412 452; 141 down 412 452; 142 up 412 452";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_FALSE(dialogShown()) << std::hex << PixelAt(shot, 300, 490);
    EXPECT_NE(hoe_test::ReadFile(database).find("Ada"), std::string::npos);
    EXPECT_EQ(run.output.find("Location hall entered"), std::string::npos) << run.output;

    // The profile is there now: no prompt, and Play goes into the hall.
    env["PG50_FRAME_LIMIT"] = "260";
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "140 move 512 582; 141 down 512 582; 142 up 512 582";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(
        InOrder(run.output, {"Game state main_menu entered", "Location hall entered", "Game state play entered"}))
        << run.output;
}

// The walk from a test start in the hall, frame by frame: a click skips the
// splash; the key taken, then from its inventory slot onto the pointer and
// used on the door; the way back (the garden's left edge), the side into the
// study, the desk's note, a click outside it, Enter, and the way back into the
// hall.
constexpr const char* kDemoWalk =
    "24 move 500 400; 25 down 500 400; 26 up 500 400;"
    "90 move 880 650; 91 down 880 650; 92 up 880 650;"
    "130 move 204 728; 131 down 204 728; 132 up 204 728;"
    "140 move 700 420; 141 down 700 420; 142 up 700 420;"
    "210 move 30 400; 211 down 30 400; 212 up 30 400;"
    "270 move 30 400; 271 down 30 400; 272 up 30 400;"
    "330 move 500 660; 331 down 500 660; 332 up 500 660;"
    "350 move 980 400; 351 down 980 400; 352 up 980 400;"
    "365 keydown Return; 366 keyup Return;"
    "380 move 980 400; 381 down 980 400; 382 up 980 400";

// The demo walked by clicks from a test start in the hall: a click skips the
// splash, the loading screen hands over to the menu, which moves on to the
// hall; then the door into the garden, the way back, the side into the study,
// the desk's note (a click outside it goes nowhere; Enter reads it), and back
// into the hall.
TEST_F(EngineRun, DemoIsWalkedByClicksFromItsHall) {
    auto env = Headless(450);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = kDemoWalk;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Game state main_menu entered", "Location hall entered", "Game state play entered",
                                     "Play screen: click 0 on garden"}))
        << run.output;

    // The run ends in the hall: its warm wall (hall.png at (100, 100)).
    const uint32_t wall = PixelAt(shot, 100, 100);
    EXPECT_NEAR(int((wall >> 16) & 0xFF), 118, 4) << std::hex << wall;
    EXPECT_NEAR(int((wall >> 8) & 0xFF), 83, 4) << std::hex << wall;
    EXPECT_NEAR(int(wall & 0xFF), 55, 4) << std::hex << wall;

    EXPECT_TRUE(InOrder(run.output,
                        {"Location hall entered", "Play screen: click 0 on garden", "Location garden entered",
                         "Play screen: click 0 on way_back", "Location hall entered", "Play screen: click 0 on study",
                         "Location study entered", "Play screen: click 0 on desk", "Play screen: click 0 on nothing",
                         "Play screen: click 0 on hall", "Location hall entered"}))
        << run.output;
    EXPECT_NE(run.output.find("Flag door_opened = 1"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Flag note_read = 1"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Flag key_found = 1"), std::string::npos) << "the key was never clicked";
}

// The main menu's garden drifts against the pointer; with the pointer in the
// bottom-right corner it has moved furthest up and left, and still reaches
// the screen's right and bottom edges.
TEST_F(EngineRun, DemoMainMenuGardenCoversTheScreenWhereverThePointerIs) {
    MakeDemoProfile();
    auto env = Headless(260);
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400; 200 move 1023 767";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Game state main_menu entered"), std::string::npos) << run.output;
    for (const auto& [x, y] : {std::pair{1022, 700}, std::pair{600, 766}, std::pair{1022, 766}}) {
        const uint32_t grass = PixelAt(shot, x, y);
        EXPECT_GT(int((grass >> 8) & 0xFF), int((grass >> 16) & 0xFF) + 30) << x << " " << y << std::hex << grass;
    }
}

// The walk again, with a profile: every completed move and the end of the run
// save the game into it.
TEST_F(EngineRun, DemoWalkLeavesASavedGameInTheProfile) {
    MakeDemoProfile();
    auto env = Headless(450);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = kDemoWalk;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location garden entered", "Location study entered", "Location hall entered"}))
        << run.output;

    const PG50::TPrefsDB database(true);
    ASSERT_EQ(database.GetNumUsers(), 1);
    EXPECT_EQ(database.GetInt("save", 0, 0), 1);

    auto controller = DecodeRecord(database, "game_controller");
    ASSERT_TRUE(controller);
    const rapidjson::Value& keys = (*controller)["game_controller"];
    ASSERT_TRUE(keys.HasMember("current_location") && keys["current_location"].IsString());
    EXPECT_STREQ(keys["current_location"].GetString(), "hall");
    ASSERT_TRUE(keys.HasMember("current_state") && keys["current_state"].IsInt());
    EXPECT_EQ(keys["current_state"].GetInt(), 0);  // the play screen

    auto flags = DecodeRecord(database, "game_flags");
    ASSERT_TRUE(flags);
    const rapidjson::Value& set = (*flags)["game_flags"];
    for (const char* flag : {"door_opened", "note_read"}) {
        ASSERT_TRUE(set.HasMember(flag)) << flag;
        EXPECT_TRUE(set[flag].IsBool() && set[flag].GetBool()) << flag;
    }
    EXPECT_FALSE(set.HasMember("key_found"));

    // Every location walked through keeps its tree's record; the menu never.
    for (const char* id : {"hall", "garden", "study"}) {
        auto location = DecodeRecord(database, id);
        ASSERT_TRUE(location) << id;
        const rapidjson::Value& record = (*location)[id];
        EXPECT_TRUE(record.HasMember("stored") && record["stored"].IsBool() && record["stored"].GetBool()) << id;
        EXPECT_TRUE(record.HasMember(id) && record[id].IsObject()) << id;
    }
    EXPECT_FALSE(DecodeRecord(database, "main_menu"));
}

// The whole road without a test start, in two processes on one profile
// folder. The first: the splash skipped by a click, the loading screen, the
// first start's prompt answered by a typed name and OK, Play into the hall,
// the door into the garden (a fade through black), the way back, the side
// into the study, the desk's note read by a click; every completed move and
// the end of the run save. The second: Play continues in the study with the
// flags of the first, and the music plays on.
TEST_F(EngineRun, DemoIsPlayedThroughItsMenuAndContinuedByTheNextStart) {
    const std::string toTheDoor =
        "24 move 500 400; 25 down 500 400; 26 up 500 400; 120 text Ada;"
        "140 move 412 452; 141 down 412 452; 142 up 412 452;"
        "180 move 512 582; 181 down 512 582; 182 up 512 582;"
        "260 move 880 650; 261 down 880 650; 262 up 880 650;"
        "300 move 204 728; 301 down 204 728; 302 up 204 728;"
        "310 move 700 420; 311 down 700 420; 312 up 700 420;";
    const auto near = [](uint32_t pixel, int r, int g, int b) {
        return std::abs(int((pixel >> 16) & 0xFF) - r) <= 4 && std::abs(int((pixel >> 8) & 0xFF) - g) <= 4 &&
               std::abs(int(pixel & 0xFF) - b) <= 4;
    };

    // Halfway through the door's fade (on a profile folder of its own): the
    // hall's warm wall at about half its brightness.
    auto env = Headless(330);
    env["PG50_TEST_MODE"] = "1";  // the play screen writes its clicks and flags
    env["XDG_DATA_HOME"] = work + "/fade-data";
    env["PG50_INPUT"] = toTheDoor;
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location hall entered", "Play screen: click 0 on garden"})) << run.output;
    EXPECT_EQ(run.output.find("Location garden entered"), std::string::npos) << run.output;
    const uint32_t fading = PixelAt(shot, 100, 100);
    const uint32_t red = (fading >> 16) & 0xFF, green = (fading >> 8) & 0xFF, blue = fading & 0xFF;
    EXPECT_GT(red, 118u / 4) << std::hex << fading;
    EXPECT_LT(red, 118u * 3 / 4) << std::hex << fading;
    EXPECT_TRUE(red > green && green > blue) << "the fade keeps the wall's hue: " << std::hex << fading;

    env = Headless(550);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = toTheDoor +
                        "380 move 30 400; 381 down 30 400; 382 up 30 400;"
                        "440 move 30 400; 441 down 30 400; 442 up 30 400;"
                        "500 move 500 660; 501 down 500 660; 502 up 500 660;"
                        "520 move 500 400; 521 down 500 400; 522 up 500 400";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(
        run.output, {"Game state splash_screen entered", "Game state loading entered", "lua: preload: Hollow Lantern",
                     "Game state main_menu entered", "Location hall entered", "Game state play entered",
                     "Play screen: click 0 on garden", "Location garden entered", "Play screen: click 0 on way_back",
                     "Location hall entered", "Play screen: click 0 on study", "Location study entered",
                     "Play screen: click 0 on desk", "Play screen: click 0 on ok_btn"}))
        << run.output;
    for (const char* flag : {"Flag door_opened = 1", "Flag note_read = 1"})
        EXPECT_NE(run.output.find(flag), std::string::npos) << flag << "\n" << run.output;
    EXPECT_EQ(run.output.find("Flag key_found = 1"), std::string::npos) << run.output;
    // The study's green wall, the note closed again.
    EXPECT_TRUE(near(PixelAt(shot, 100, 100), 60, 95, 80)) << std::hex << PixelAt(shot, 100, 100);
    EXPECT_TRUE(near(PixelAt(shot, 400, 450), 60, 95, 80)) << std::hex << PixelAt(shot, 400, 450);

    {
        PG50::TPlatform::SetConfig(PG50::TPlatform::kPublisherName, "Tarnwick");
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "hoengine_demo");
        const PG50::TPrefsDB database(true);
        ASSERT_EQ(database.GetNumUsers(), 1);
        EXPECT_EQ(database.GetInt("save", 0, 0), 1);
        auto controller = DecodeRecord(database, "game_controller");
        ASSERT_TRUE(controller);
        const rapidjson::Value& keys = (*controller)["game_controller"];
        ASSERT_TRUE(keys.HasMember("current_location") && keys["current_location"].IsString());
        EXPECT_STREQ(keys["current_location"].GetString(), "study");
        // The menu's playlist, playing when the game was saved.
        auto music = DecodeRecord(database, "music_manager");
        ASSERT_TRUE(music);
        const rapidjson::Value& player = (*music)["music_manager"];
        ASSERT_TRUE(player.HasMember("playlist") && player["playlist"].IsString());
        EXPECT_STREQ(player["playlist"].GetString(), "music/demo.xml");
    }

    // The next start: no prompt, and Play goes straight back into the study.
    env = Headless(240);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "140 move 512 582; 141 down 512 582; 142 up 512 582";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(
        InOrder(run.output, {"Game state main_menu entered", "Location study entered", "Game state play entered"}))
        << run.output;
    EXPECT_EQ(run.output.find("Location hall entered"), std::string::npos) << run.output;
    for (const char* flag : {"Flag door_opened = 1", "Flag note_read = 1"})
        EXPECT_NE(run.output.find(flag), std::string::npos) << flag << "\n" << run.output;
    EXPECT_EQ(run.output.find("Flag key_found = 1"), std::string::npos) << run.output;
    EXPECT_TRUE(near(PixelAt(shot, 100, 100), 60, 95, 80)) << std::hex << PixelAt(shot, 100, 100);
}

// The garden from a test start: smoke rises over the cottage's chimney; a
// click on the weathervane brings a wind that bends it to the east, where a
// calm run shows only the sky. Both runs repeat exactly on the fixed clock.
TEST_F(EngineRun, DemoGardenSmokesAndTheWeathervanesWindBendsTheSmoke) {
    const std::string garden = HOE_SOURCE_DIR "/demo/assets/graphics/backgrounds/garden.png";
    const std::string skip = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    const std::vector<std::pair<int, int>> downwind = {{350, 270}, {360, 270}, {350, 278}};

    auto env = Headless(330);
    env["PG50_START_LOCATION"] = "garden";
    env["PG50_INPUT"] = skip;
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Location garden entered"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Particles:"), std::string::npos) << run.output;
    for (int y = 260; y <= 320; y += 10)
        EXPECT_GT(ChannelDifference(PixelAt(shot, 270, y), PixelAt(garden, 270, y)), 15) << "above the chimney, y " << y;
    for (const auto& [x, y] : downwind)
        EXPECT_LE(ChannelDifference(PixelAt(shot, x, y), PixelAt(garden, x, y)), 3) << "calm at " << x << "," << y;

    // A little longer than the calm run: the garden shows one loading frame
    // later for each location the demo has.
    env = Headless(345);
    env["PG50_START_LOCATION"] = "garden";
    env["PG50_INPUT"] = skip + "130 move 464 330; 131 down 464 330; 132 up 464 330";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location garden entered", "Play screen: click 0 on weathervane"})) << run.output;
    int most = 0;
    for (const auto& [x, y] : downwind) most = std::max(most, ChannelDifference(PixelAt(shot, x, y), PixelAt(garden, x, y)));
    EXPECT_GT(most, 12) << "the smoke blown east";
}

// The hall from a test start: taking the key bursts sparks on the key's own
// shape; when the last one has died the sparks set their flag, which the
// play screen reports with the key's.
TEST_F(EngineRun, DemoKeyBurstsSparksThatSetTheirFlagWhenDone) {
    auto env = Headless(330);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "100 move 880 650; 101 down 880 650; 102 up 880 650";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location hall entered", "Play screen: click 0 on key"})) << run.output;
    EXPECT_EQ(run.output.find("Particles:"), std::string::npos) << run.output;
    for (const char* flag : {"Flag key_found = 1", "Flag sparks_done = 1"})
        EXPECT_NE(run.output.find(flag), std::string::npos) << flag << "\n" << run.output;
}

// The cells of a stepping-square clip drawn at (x, y) with cells of the given
// size, 4 x 3, row by row: 1 bright (the square), 0 dark (the ground), -1
// neither. Lossy coding moves colours a little, never that far.
std::vector<int> ClipCells(const std::string& path, int x, int y, int cell) {
    std::vector<int> cells;
    for (int row = 0; row < 3; ++row)
        for (int column = 0; column < 4; ++column) {
            const uint32_t p = PixelAt(path, x + column * cell + cell / 2, y + row * cell + cell / 2);
            const uint32_t r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
            cells.push_back(r > 200 && g > 180 ? 1 : (r < 80 && g < 80 && b < 100 ? 0 : -1));
        }
    return cells;
}

testing::AssertionResult OneBrightCell(const std::vector<int>& cells) {
    const auto bright = std::count(cells.begin(), cells.end(), 1);
    const auto dark = std::count(cells.begin(), cells.end(), 0);
    if (bright == 1 && dark == long(cells.size()) - 1) return testing::AssertionSuccess();
    testing::AssertionResult failure = testing::AssertionFailure() << "cells:";
    for (int c : cells) failure << " " << c;
    return failure;
}

// The splash's third item: the clip at twice its size in the middle of the
// screen, its square stepping over the dark ground.
TEST_F(EngineRun, DemoSplashPlaysItsClip) {
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, Headless(135));
    ExpectClean(run);
    EXPECT_EQ(run.output.find("Game state loading entered"), std::string::npos) << run.output;
    EXPECT_TRUE(OneBrightCell(ClipCells(shot, 384, 288, 64)));
}

// The hall's painting loops the clip: one cell bright, the others dark, and
// the square somewhere else a little later; no empty slot bar above. A texture refresh on the way
// writes the picture again.
TEST_F(EngineRun, DemoHallPaintingLoopsItsClip) {
    auto env = Headless(150);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400; 140 refresh";
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Location hall entered"), std::string::npos) << run.output;
    const std::vector<int> first = ClipCells(shot, 400, 180, 32);
    EXPECT_TRUE(OneBrightCell(first));
    // The clip hangs in its gilt frame.
    EXPECT_TRUE(ShowsPicture(shot, "sprites/painting_frame.png", 8, 64, 384, 164));
    // The slot bar stays hidden while nothing is kept in it.
    EXPECT_TRUE(ShowsPicture(shot, "backgrounds/hall.png", 175, 40, 0, 0));

    env["PG50_FRAME_LIMIT"] = "190";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    const std::vector<int> later = ClipCells(shot, 400, 180, 32);
    EXPECT_TRUE(OneBrightCell(later));
    EXPECT_NE(first, later);
}

// The garden's pond plays the clip once: its end sets "pond_seen" and the
// saved garden keeps the pond as ended. A click on it plays it again.
TEST_F(EngineRun, DemoPondEndsOnceAndAClickPlaysItAgain) {
    MakeDemoProfile();
    auto env = Headless(260);
    env["PG50_START_LOCATION"] = "garden";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400";
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Location garden entered"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("Flag pond_seen = 1"), std::string::npos) << run.output;

    const auto pondGraphic = [] {
        const PG50::TPrefsDB database(true);
        auto location = DecodeRecord(database, "garden");
        const rapidjson::Value* graphic = nullptr;
        if (!location) return std::make_pair(std::move(location), graphic);
        const rapidjson::Value& record = (*location)["garden"];
        if (record.HasMember("garden") && record["garden"].HasMember("pond") &&
            record["garden"]["pond"].HasMember("graphic_00"))
            graphic = &record["garden"]["pond"]["graphic_00"];
        return std::make_pair(std::move(location), graphic);
    };
    {
        const auto [location, graphic] = pondGraphic();
        ASSERT_TRUE(graphic);
        ASSERT_TRUE(graphic->HasMember("ended") && (*graphic)["ended"].IsBool());
        EXPECT_TRUE((*graphic)["ended"].GetBool());
    }

    // Ended, then clicked: playing from its start when the run ends.
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400; 240 move 624 518; 241 down 624 518;"
                        "242 up 624 518";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_NE(run.output.find("Play screen: click 0 on pond"), std::string::npos) << run.output;
    const auto [location, graphic] = pondGraphic();
    ASSERT_TRUE(graphic);
    EXPECT_FALSE((*graphic)["ended"].GetBool());
    ASSERT_TRUE(graphic->HasMember("time") && (*graphic)["time"].IsNumber());
    EXPECT_LT((*graphic)["time"].GetDouble(), 0.5);
}

// The hall's curtain hangs as cloth: a pointer swept across it pushes it and
// tells "curtain_touched"; its velvet still hangs from the rod.
TEST_F(EngineRun, DemoCurtainSwaysUnderASweepingPointer) {
    auto env = Headless(215);
    env["PG50_START_LOCATION"] = "hall";
    std::string input = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    for (int k = 0; k < 9; ++k) input += std::to_string(200 + k) + " move " + std::to_string(800 + 25 * k) + " 200;";
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location hall entered", "Flag curtain_touched = 1"})) << run.output;
    // Velvet red (the wall behind is a warm brown: red under twice its green).
    for (const int x : {860, 900, 940}) {
        const uint32_t velvet = PixelAt(shot, x, 60);
        EXPECT_GT((velvet >> 16) & 0xFF, 50u) << x << ": " << std::hex << velvet;
        EXPECT_GT((velvet >> 16) & 0xFF, 3 * ((velvet >> 8) & 0xFF)) << x << ": " << std::hex << velvet;
    }
}

// The study's round mirror (a surface) shows the lamp's glow at its centre and
// the wall at the corners of its box; its window (an alpha mask) shows the
// sky and the drifting cloud through the opening and nothing of them
// anywhere else.
TEST_F(EngineRun, DemoStudyMirrorAndWindow) {
    auto env = Headless(260);
    env["PG50_START_LOCATION"] = "study";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400; 200 move 300 650";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Location study entered"), std::string::npos) << run.output;

    const auto rgb = [&](int x, int y) {
        const uint32_t p = PixelAt(shot, x, y);
        return std::array<int, 3>{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    };
    // The mirror's box is (448, 412)-(592, 556).
    const auto glow = rgb(520, 484);
    EXPECT_TRUE(glow[0] > 200 && glow[1] > 180 && glow[0] - glow[2] > 40) << glow[0] << " " << glow[1] << " " << glow[2];
    for (const auto& [x, y] : {std::pair{450, 414}, {590, 414}, {450, 554}, {590, 554}}) {
        const auto wall = rgb(x, y);
        EXPECT_TRUE(std::abs(wall[0] - 60) <= 4 && std::abs(wall[1] - 95) <= 4 && std::abs(wall[2] - 80) <= 4)
            << x << "," << y << ": " << wall[0] << " " << wall[1] << " " << wall[2];
    }

    // The window's box is (920, 110)-(1008, 286); its opening an arch.
    const auto opening = [](int x, int y, float grow) {
        const float px = float(x - 920) + 0.5f, py = float(y - 110) + 0.5f, r = 36.0f + grow;
        if (py >= 44.0f) return std::abs(px - 44.0f) < r && py < 168.0f + grow;
        return std::hypot(px - 44.0f, py - 44.0f) < r;
    };
    int cloudInside = 0, skyInside = 0, windowOutside = 0;
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(argb, nullptr);
    for (int y = 96; y < 300; ++y) {
        const auto* row = reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 830; x < 1024; ++x) {
            const uint32_t p = row[x];
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            const bool cloud = r > 225 && g > 225 && b > 225;
            const bool sky = b > 200 && r < 190;
            if (opening(x, y, -1.0f)) {
                cloudInside += cloud;
                skyInside += sky;
            } else if (!opening(x, y, 1.0f)) {
                windowOutside += cloud || sky;
            }
        }
    }
    SDL_FreeSurface(argb);
    EXPECT_GT(cloudInside, 20);
    EXPECT_GT(skyInside, 2000);
    EXPECT_EQ(windowOutside, 0) << "no cloud or sky outside the opening";
}

// The demo's dragged and slid objects, played by the input script from a test
// start in the hall with a profile: the crate dragged past the cabinet onto
// the rug, the candle kept in the slot bar, the watering can carried onto the
// plant (and idle frames after, which must not water it again), the study's
// lever slid to its end, which pins a note on the notice board, and the
// board paged back. The end of the run saves the game.
TEST_F(EngineRun, DemoIsPlayedByDraggingItsCrateCanAndLever) {
    MakeDemoProfile();
    auto env = Headless(470);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        // The crate: stopped by the cabinet, down past it, onto the rug.
        "90 move 166 606; 91 down 166 606; 93 move 260 606; 94 move 260 690; 95 move 500 690;"
        "96 move 500 660; 98 up 500 660;"
        "110 move 436 512; 111 down 436 512; 112 up 436 512;"
        "130 move 880 650; 131 down 880 650; 132 up 880 650;"
        "145 move 204 728; 146 down 204 728; 147 up 204 728;"
        "160 move 700 420; 161 down 700 420; 162 up 700 420;"
        // The can, held onto the plant and let go; then idle frames.
        "232 move 330 600; 233 down 330 600; 235 move 600 560; 236 move 870 540; 238 up 870 540;"
        "280 move 30 400; 281 down 30 400; 282 up 30 400;"
        "350 move 30 400; 351 down 30 400; 352 up 30 400;"
        // The lever, down its groove and beyond.
        "410 move 48 160; 411 down 48 160; 413 move 48 260; 414 move 48 380; 415 move 48 420; 417 up 48 420;"
        "440 move 440 204; 441 down 440 204; 442 up 440 204";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location hall entered", "Play screen: click 0 on crate",
                                     "Play screen: click 0 on candle", "Location garden entered",
                                     "Location study entered", "Play screen: click 0 on notice_prev"}))
        << run.output;
    for (const char* flag : {"Flag crate_placed = 1", "Flag candle_kept = 1", "Flag plant_watered = 1",
                             "Flag lever_down = 1"}) {
        EXPECT_NE(run.output.find(flag), std::string::npos) << flag << "\n" << run.output;
    }
    EXPECT_EQ(run.output.find("plant_overwatered"), std::string::npos) << run.output;

    // The candle's wax in the bar's slot, the bar shown with it; the lever at its end.
    const uint32_t wax = PixelAt(shot, 203, 60);
    EXPECT_GT((wax >> 16) & 0xFF, 200u) << std::hex << wax;
    EXPECT_GT(wax & 0xFF, 180u) << std::hex << wax;

    const PG50::TPrefsDB database(true);
    auto study = DecodeRecord(database, "study");
    ASSERT_TRUE(study);
    const rapidjson::Value& record = (*study)["study"];
    ASSERT_TRUE(record.HasMember("study") && record["study"].IsObject());
    const rapidjson::Value& root = record["study"];
    ASSERT_TRUE(root.HasMember("levercur_value") && root["levercur_value"].IsNumber()) << "in the parent's record";
    EXPECT_DOUBLE_EQ(root["levercur_value"].GetDouble(), 1.0);
    ASSERT_TRUE(root.HasMember("notice_board") && root["notice_board"].IsObject());
    const rapidjson::Value& board = root["notice_board"];
    ASSERT_TRUE(board.HasMember("pager_msg_count") && board["pager_msg_count"].IsInt());
    EXPECT_EQ(board["pager_msg_count"].GetInt(), 2);
    ASSERT_TRUE(board.HasMember("pager_current_page") && board["pager_current_page"].IsInt());
    EXPECT_EQ(board["pager_current_page"].GetInt(), 0);
}

// The extras, from a test start in the hall on a profile: the hall's gold coin
// (5 to spend), its map piece, the key from its slot onto the door into the
// garden (the door's award), the way back, the achievements screen opened and
// closed from the panel, then the shop: the print for 5 bought, the frame for
// 20 refused; the run ends in the shop, which hands back to the hall, where the
// game is saved. A run of its own stops while the door's award shows; the next
// process finds the print sold when it opens the shop.
TEST_F(EngineRun, DemoAwardsMapPiecesAndTheShop) {
    const auto click = [](int frame, int x, int y) {
        const std::string at = " " + std::to_string(x) + " " + std::to_string(y) + ";";
        return std::to_string(frame) + " move" + at + std::to_string(frame + 1) + " down" + at +
               std::to_string(frame + 2) + " up" + at;
    };
    // The coin and the piece are clicked a few frames after the hall shows
    // (one loading frame per location).
    const std::string toTheDoor = click(24, 500, 400) + click(70, 166, 256) + click(80, 112, 320) +
                                  click(90, 880, 650) + click(130, 204, 728) + click(140, 700, 420);
    const auto near = [](uint32_t pixel, int r, int g, int b) {
        return std::abs(int((pixel >> 16) & 0xFF) - r) <= 4 && std::abs(int((pixel >> 8) & 0xFF) - g) <= 4 &&
               std::abs(int(pixel & 0xFF) - b) <= 4;
    };
    // The print's price tag, and the frame's, on the shop's parchment: left of
    // the price written on each.
    constexpr int kPrintTagX = 326, kFrameTagX = 586, kTagY = 376;

    // The award message over the garden's fade: the door's blue badge.
    auto env = Headless(160);
    env["PG50_START_LOCATION"] = "hall";
    env["XDG_DATA_HOME"] = work + "/award-data";
    env["PG50_INPUT"] = toTheDoor;
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on gold_coin", "Play screen: click 0 on map_piece_1",
                                     "Play screen: click 0 on key", "Play screen: click 0 on inv_slot_0",
                                     "Play screen: click 0 on garden"}))
        << run.output;
    EXPECT_TRUE(near(PixelAt(shot, 736, 132), 40, 120, 230)) << std::hex << PixelAt(shot, 736, 132);

    MakeDemoProfile();
    env = Headless(410);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = toTheDoor + click(210, 30, 400) + click(280, 884, 32) + click(300, 810, 160) +
                        click(340, 996, 32) + click(360, 348, 308) + click(375, 608, 308);
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location garden entered", "Location hall entered",
                                     "Play screen: click 0 on achievements_btn", "Game state achievements entered",
                                     "Game state play entered", "Play screen: click 0 on shop_btn",
                                     "Game state shop entered", "Flag shop_said_no = 1"}))
        << run.output;
    EXPECT_TRUE(near(PixelAt(shot, kPrintTagX, kTagY), 236, 222, 182)) << "sold: " << std::hex
                                                                       << PixelAt(shot, kPrintTagX, kTagY);
    EXPECT_TRUE(near(PixelAt(shot, kFrameTagX, kTagY), 200, 40, 40)) << std::hex << PixelAt(shot, kFrameTagX, kTagY);
    {
        const PG50::TPrefsDB database(true);
        auto shop = DecodeRecord(database, "game_shop");
        ASSERT_TRUE(shop);
        const rapidjson::Value& purse = (*shop)["game_shop"];
        ASSERT_TRUE(purse.HasMember("money") && purse["money"].IsUint());
        EXPECT_EQ(purse["money"].GetUint(), 0u);
        ASSERT_TRUE(purse.HasMember("lantern_print") && purse["lantern_print"].IsBool());
        EXPECT_TRUE(purse["lantern_print"].GetBool());
        ASSERT_TRUE(purse.HasMember("golden_frame") && purse["golden_frame"].IsBool());
        EXPECT_FALSE(purse["golden_frame"].GetBool());

        auto collections = DecodeRecord(database, "game_collections");
        ASSERT_TRUE(collections);
        const rapidjson::Value& pieces = (*collections)["game_collections"];
        ASSERT_TRUE(pieces.HasMember("map_piece_1") && pieces["map_piece_1"].IsInt());
        EXPECT_EQ(pieces["map_piece_1"].GetInt(), 1);
        EXPECT_EQ(pieces["map_piece_2"].GetInt(), 0);

        auto awards = DecodeRecord(database, "game_awards");
        ASSERT_TRUE(awards);
        const rapidjson::Value& counts = (*awards)["game_awards"];
        ASSERT_TRUE(counts.HasMember("award_door") && counts["award_door"].IsInt());
        EXPECT_EQ(counts["award_door"].GetInt(), 1);
        EXPECT_EQ(counts["award_explorer"].GetInt(), 2) << "the hall and the garden";
    }

    // The next process opens the shop at once: the print is still sold.
    env = Headless(130);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = click(24, 500, 400) + click(90, 996, 32);
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on shop_btn", "Game state shop entered"})) << run.output;
    EXPECT_TRUE(near(PixelAt(shot, kPrintTagX, kTagY), 236, 222, 182)) << std::hex << PixelAt(shot, kPrintTagX, kTagY);
    EXPECT_TRUE(near(PixelAt(shot, kFrameTagX, kTagY), 200, 40, 40)) << std::hex << PixelAt(shot, kFrameTagX, kTagY);
    // The frame's price is written on its tag without the pointer over it.
    bool written = false;
    for (int x = kFrameTagX; x < kFrameTagX + 44 && !written; ++x)
        for (int y = kTagY - 8; y < kTagY + 8 && !written; ++y) {
            const uint32_t pixel = PixelAt(shot, x, y);
            written = ((pixel >> 16) & 0xFF) > 230 && ((pixel >> 8) & 0xFF) > 230 && (pixel & 0xFF) > 230;
        }
    EXPECT_TRUE(written) << "no price on the frame's tag";
    // The door's badge, won, in its blue; the explorer's, not yet won, grey
    // with a dark padlock at its centre.
    EXPECT_TRUE(near(PixelAt(shot, 668, 528), 40, 120, 230)) << std::hex << PixelAt(shot, 668, 528);
    EXPECT_TRUE(near(PixelAt(shot, 728, 534), 60, 60, 66)) << std::hex << PixelAt(shot, 728, 534);
}

// The garden's sundial plays the gardener's cutscene on its first click: black
// bars over the running garden, the game saved at its first frame with the
// cutscene's record. Escape once the bars are in skips it; its end marks the
// intro as seen, so a second click plays nothing.
TEST_F(EngineRun, DemoSundialPlaysTheGardenCutsceneOnce) {
    MakeDemoProfile();
    const std::string toTheSundial =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "120 move 200 580; 121 down 200 580; 122 up 200 580;";
    auto env = Headless(190);
    env["PG50_START_LOCATION"] = "garden";
    env["PG50_INPUT"] = toTheSundial;
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location garden entered", "Play screen: click 0 on sundial",
                                     "Game state cutscene entered"}))
        << run.output;
    // A frame of the main phase: the bars in, the garden between them.
    EXPECT_EQ(PixelAt(shot, 8, 20), 0xFF000000u) << std::hex << PixelAt(shot, 8, 20);
    EXPECT_EQ(PixelAt(shot, 8, 760), 0xFF000000u) << std::hex << PixelAt(shot, 8, 760);
    const uint32_t garden = PixelAt(HOE_SOURCE_DIR "/demo/assets/graphics/backgrounds/garden.png", 512, 384);
    const uint32_t centre = PixelAt(shot, 512, 384);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((centre >> shift) & 0xFF), int((garden >> shift) & 0xFF), 4) << std::hex << centre;
    {
        const PG50::TPrefsDB database(true);
        auto record = DecodeRecord(database, "cutscene");
        ASSERT_TRUE(record);
        const rapidjson::Value& keys = (*record)["cutscene"];
        ASSERT_TRUE(keys.HasMember("cutscene") && keys["cutscene"].IsBool());
        EXPECT_TRUE(keys["cutscene"].GetBool());
        ASSERT_TRUE(keys.HasMember("cutscene_source") && keys["cutscene_source"].IsString());
        EXPECT_STREQ(keys["cutscene_source"].GetString(), "cutscenes/garden.xml");
        ASSERT_TRUE(keys.HasMember("cutscene_prev_state") && keys["cutscene_prev_state"].IsInt());
        EXPECT_EQ(keys["cutscene_prev_state"].GetInt(), 0);
        ASSERT_TRUE(keys.HasMember("cutscene_time") && keys["cutscene_time"].IsNumber());
        EXPECT_EQ(keys["cutscene_time"].GetDouble(), 0.0) << "saved at its first frame";
    }

    env["PG50_FRAME_LIMIT"] = "340";
    env["PG50_INPUT"] = toTheSundial +
                        "170 keydown Escape; 171 keyup Escape;"
                        "260 move 200 580; 261 down 200 580; 262 up 200 580";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on sundial", "Game state cutscene entered",
                                     "Game state play entered", "Play screen: click 0 on sundial",
                                     "Flag cutscene_has_been_skipped = 1", "Flag garden_intro_seen = 1"}))
        << run.output;
    EXPECT_EQ(hoe_test::CountOf(run.output, "Game state cutscene entered"), 1u) << run.output;
}

// The walk of the demo's items from a test start in the hall, up to its
// middle: the key and the hall's coin taken, the study's coin taken, back in
// the hall with the key in the bar's first slot and two coins in its second.
constexpr const char* kItemsHalfway =
    "24 move 500 400; 25 down 500 400; 26 up 500 400;"
    "90 move 880 650; 91 down 880 650; 92 up 880 650;"
    "130 move 580 440; 131 down 580 440; 132 up 580 440;"
    "170 move 30 400; 171 down 30 400; 172 up 30 400;"
    "230 move 260 580; 231 down 260 580; 232 up 260 580;"
    "260 move 980 400; 261 down 980 400; 262 up 980 400;"
    "322 move 600 300;";

// The rest: the key from its slot onto the door, the garden's coin, back and
// into the study, where the three coins open the box.
constexpr const char* kItemsToTheBox =
    "330 move 204 728; 331 down 204 728; 332 up 204 728;"
    "340 move 700 420; 341 down 700 420; 342 up 700 420;"
    "400 move 720 620; 401 down 720 620; 402 up 720 620;"
    "430 move 30 400; 431 down 30 400; 432 up 30 400;"
    "490 move 30 400; 491 down 30 400; 492 up 30 400;"
    "550 move 204 728; 551 down 204 728; 552 up 204 728;"
    "560 move 740 630; 561 down 740 630; 562 up 740 630;"
    "580 move 600 300;";

// The demo's items played by clicks from a test start, each run on a profile
// of its own. Halfway: the key shows in the bar's first slot and the saved bar
// holds it and two coins. To the end: the key opens the door, the third coin
// comes from the garden, and the box takes all three; the ways it opens in the
// study show as it opens.
TEST_F(EngineRun, DemoItemsOpenTheDoorAndTheBox) {
    const auto decodeBar = [] {
        const PG50::TPrefsDB database(true);
        return DecodeRecord(database, "game_inventory");
    };
    {
        const hoe_test::ScopedEnv data("XDG_DATA_HOME", (work + "/halfway").c_str());
        MakeDemoProfile();
        auto env = Headless(330);
        env["XDG_DATA_HOME"] = work + "/halfway";
        env["PG50_START_LOCATION"] = "hall";
        env["PG50_INPUT"] = kItemsHalfway;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {"Location hall entered", "Play screen: click 0 on key",
                                         "Play screen: click 0 on coin", "Location study entered",
                                         "Play screen: click 0 on coin", "Location hall entered"}))
            << run.output;
        // The key's gold in the middle of the first slot.
        const uint32_t key = PixelAt(shot, 210, 728);
        EXPECT_NEAR(int((key >> 16) & 0xFF), 220, 6) << std::hex << key;
        EXPECT_NEAR(int((key >> 8) & 0xFF), 180, 6) << std::hex << key;
        EXPECT_NEAR(int(key & 0xFF), 40, 6) << std::hex << key;

        auto bar = decodeBar();
        ASSERT_TRUE(bar);
        const rapidjson::Value& items = (*bar)["game_inventory"];
        ASSERT_TRUE(items.HasMember("inv_coin") && items["inv_coin"].IsInt());
        EXPECT_EQ(items["inv_coin"].GetInt(), 2);
        ASSERT_TRUE(items.HasMember("inv_key") && items["inv_key"].IsInt());
        EXPECT_EQ(items["inv_key"].GetInt(), 1);
    }

    MakeDemoProfile();
    auto env = Headless(600);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = std::string(kItemsHalfway) + kItemsToTheBox;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on inv_slot_0", "Play screen: click 0 on garden",
                                     "Location garden entered", "Play screen: click 0 on coin",
                                     "Location study entered", "Play screen: click 0 on box"}))
        << run.output;
    for (const char* flag : {"Flag door_opened = 1", "Flag box_opened = 1"})
        EXPECT_NE(run.output.find(flag), std::string::npos) << flag << "\n" << run.output;
    // The box open: its dark inside below the raised lid.
    const uint32_t inside = PixelAt(shot, 748, 626);
    EXPECT_LT((inside >> 16) & 0xFF, 60u) << std::hex << inside;
    // The ways it opens in the study are there at once, without leaving the
    // room: the chest to the crest and the low door to the workshop, each
    // drawn as its own picture.
    EXPECT_TRUE(ShowsPicture(shot, "puzzles/chest.png", 10, 10, 820, 470));
    EXPECT_TRUE(ShowsPicture(shot, "workshop/workshop_link.png", 36, 56, 140, 576));

    auto bar = decodeBar();
    ASSERT_TRUE(bar);
    const rapidjson::Value& items = (*bar)["game_inventory"];
    EXPECT_FALSE(items.HasMember("inv_coin")) << "the box took every coin";
    EXPECT_FALSE(items.HasMember("inv_key")) << "the key stays in the door";
    const PG50::TPrefsDB database(true);
    auto flags = DecodeRecord(database, "game_flags");
    ASSERT_TRUE(flags);
    const rapidjson::Value& set = (*flags)["game_flags"];
    EXPECT_TRUE(set.HasMember("box_opened") && set["box_opened"].IsBool() && set["box_opened"].GetBool());
}

// A test start continues the profile's saved game: the key taken in the first
// run is in the bar of the second, which takes nothing, and its save keeps it.
TEST_F(EngineRun, DemoTestStartKeepsTheSavedBar) {
    MakeDemoProfile();
    const auto runFromTheHall = [this](int frames, const std::string& input) {
        auto env = Headless(frames);
        env["PG50_START_LOCATION"] = "hall";
        env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + input;
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    };
    const auto savedKeys = [] {
        const PG50::TPrefsDB database(true);
        auto bar = DecodeRecord(database, "game_inventory");
        const rapidjson::Value* items = bar ? &(*bar)["game_inventory"] : nullptr;
        return items && items->HasMember("inv_key") && (*items)["inv_key"].IsInt() ? (*items)["inv_key"].GetInt()
                                                                                  : 0;
    };
    stRun run = runFromTheHall(150, "90 move 880 650; 91 down 880 650; 92 up 880 650; 100 move 600 300;");
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location hall entered", "Play screen: click 0 on key"})) << run.output;
    ASSERT_EQ(savedKeys(), 1);

    run = runFromTheHall(100, "60 move 600 300;");
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location hall entered", "Game state play entered"})) << run.output;
    // The key's gold in the middle of the first slot.
    const uint32_t key = PixelAt(shot, 210, 728);
    EXPECT_NEAR(int((key >> 16) & 0xFF), 220, 6) << std::hex << key;
    EXPECT_NEAR(int((key >> 8) & 0xFF), 180, 6) << std::hex << key;
    EXPECT_NEAR(int(key & 0xFF), 40, 6) << std::hex << key;
    EXPECT_EQ(savedKeys(), 1) << "the second run's save wrote its bar over the saved one";
}

// The study's safe and calendar and the hall's lamp slider, played by the
// input script from a test start in the study with a profile: the dial
// pressed straight above its centre and turned clockwise around it, a step
// of about 32 degrees a frame, through its 120 mark to its 240 mark; the
// calendar's tabs clicked to 2 March, a Wednesday; then the hall, where the
// slider is dragged from its middle to its end (the pointer past the end
// within the slider) and let go there, and the arrow eases it back. The run
// ends halfway back: the fill reaches the handle and no further.
TEST_F(EngineRun, DemoSafeCalendarAndLampSliderArePlayedByTheirWidgets) {
    MakeDemoProfile();
    auto env = Headless(320);
    env["PG50_START_LOCATION"] = "study";
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "90 move 770 235; 91 down 770 235; 93 move 794 242; 95 move 810 260; 97 move 815 285;"
        "99 move 805 308; 101 move 785 322; 103 move 761 324; 105 move 739 312; 107 move 726 291;"
        "109 up 726 291;"
        "120 move 170 270; 121 down 170 270; 122 up 170 270; 125 down 170 270; 126 up 170 270;"
        "130 move 220 270; 131 down 220 270; 132 up 220 270;"
        "135 move 270 270; 136 down 270 270; 137 up 270 270; 140 down 270 270; 141 up 270 270;"
        "150 move 980 400; 151 down 980 400; 152 up 980 400;"
        "220 move 250 300; 221 down 250 300; 223 move 300 300; 225 move 355 300; 260 up 355 300;"
        "270 move 456 300; 271 down 456 300; 272 up 456 300; 280 move 600 500";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location study entered", "Play screen: click 0 on safe_dial",
                                     "Play screen: click 0 on calendar_week", "Location hall entered",
                                     "Play screen: click 0 on lamp_slider", "Play screen: click 0 on lamp_reset"}))
        << run.output;
    for (const char* flag : {"Flag safe_open = 1", "Flag calendar_solved = 1", "Flag lamp_full = 1"})
        EXPECT_NE(run.output.find(flag), std::string::npos) << flag << "\n" << run.output;

    const PG50::TPrefsDB database(true);
    auto hall = DecodeRecord(database, "hall");
    ASSERT_TRUE(hall);
    const rapidjson::Value& record = (*hall)["hall"];
    ASSERT_TRUE(record.HasMember("hall") && record["hall"].HasMember("lamp_slider"));
    const rapidjson::Value& slider = record["hall"]["lamp_slider"];
    ASSERT_TRUE(slider.HasMember("slider_value") && slider["slider_value"].IsInt());
    const int value = slider["slider_value"].GetInt();
    EXPECT_GT(value, 10) << "on its way back";
    EXPECT_LT(value, 90) << "on its way back";
    // The handle's centre on the screen: the track's left end (140) plus the
    // half handle, plus two pixels a percent. Amber fill before it, the dark
    // groove after it.
    const int handle = 140 + 10 + 2 * value;
    const uint32_t fill = PixelAt(shot, handle - 25, 300);
    EXPECT_GT((fill >> 16) & 0xFF, 200u) << std::hex << fill;
    EXPECT_LT(fill & 0xFF, 90u) << std::hex << fill;
    const uint32_t groove = PixelAt(shot, handle + 25, 300);
    EXPECT_LT((groove >> 16) & 0xFF, 60u) << std::hex << groove;
}

// The walk again with an owl in the garden: the hall's first entry gives
// the journal its first page, the owl on the shed's roof is found for the
// bestiary and reading the study's note gives the journal its second page.
// Back in the hall both books' marks glow beside the book on the panel; the
// second run then opens the book, which shows the note's page.
constexpr const char* kBooksWalk =
    "24 move 500 400; 25 down 500 400; 26 up 500 400;"
    "90 move 880 650; 91 down 880 650; 92 up 880 650;"
    "130 move 204 728; 131 down 204 728; 132 up 204 728;"
    "140 move 700 420; 141 down 700 420; 142 up 700 420;"
    "195 move 660 254; 196 down 660 254; 197 up 660 254;"
    "210 move 30 400; 211 down 30 400; 212 up 30 400;"
    "270 move 30 400; 271 down 30 400; 272 up 30 400;"
    "330 move 500 660; 331 down 500 660; 332 up 500 660;"
    "350 move 980 400; 351 down 980 400; 352 up 980 400;"
    "365 keydown Return; 366 keyup Return;"
    "380 move 980 400; 381 down 980 400; 382 up 980 400;"
    "420 move 600 300;";
constexpr const char* kOpenTheBook = "440 move 984 636; 441 down 984 636; 442 up 984 636; 470 move 600 720;";

TEST_F(EngineRun, DemoBooksKeepTheJournalAndTheCreaturesFound) {
    {
        const hoe_test::ScopedEnv data("XDG_DATA_HOME", (work + "/walked").c_str());
        MakeDemoProfile();
        auto env = Headless(430);
        env["XDG_DATA_HOME"] = work + "/walked";
        env["PG50_START_LOCATION"] = "hall";
        env["PG50_INPUT"] = kBooksWalk;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {"Location garden entered", "Play screen: click 0 on owl",
                                         "Location study entered", "Location hall entered"}))
            << run.output;
        // The journal's red mark beside the book.
        const uint32_t mark = PixelAt(shot, 1008, 608);
        EXPECT_GT(int((mark >> 16) & 0xFF), 200) << std::hex << mark;
        EXPECT_LT(int((mark >> 8) & 0xFF), 80) << std::hex << mark;

        const PG50::TPrefsDB database(true);
        auto journal = DecodeRecord(database, "journal");
        ASSERT_TRUE(journal);
        const rapidjson::Value& pages = (*journal)["journal"];
        ASSERT_EQ(pages.MemberCount(), 2u);
        for (const auto& [key, page] : {std::pair{"0", "journal_start"}, {"1", "journal_note"}}) {
            ASSERT_TRUE(pages.HasMember(key) && pages[key].IsString()) << key;
            EXPECT_STREQ(pages[key].GetString(), page);
        }
        auto creatures = DecodeRecord(database, "creatures");
        ASSERT_TRUE(creatures);
        const rapidjson::Value& found = (*creatures)["creatures"];
        ASSERT_TRUE(found.HasMember("found") && found["found"].IsInt());
        EXPECT_EQ(found["found"].GetInt(), 1);
        ASSERT_TRUE(found.HasMember("0") && found["0"].IsUint());
        EXPECT_EQ(found["0"].GetUint(), 1u) << "the owl, the second creature";
    }

    MakeDemoProfile();
    auto env = Headless(480);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = std::string(kBooksWalk) + kOpenTheBook;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location study entered", "Location hall entered",
                                     "Play screen: click 0 on book_btn"}))
        << run.output;
    // The note's page: the note's dark frame on the book's right page.
    const uint32_t frame = PixelAt(shot, 534, 300);
    EXPECT_LT(int((frame >> 16) & 0xFF), 160) << std::hex << frame;
    const uint32_t page = PixelAt(shot, 400, 400);
    EXPECT_GT(int((page >> 16) & 0xFF), 200) << std::hex << page;
}

// The guide opened from its button in the bottom-left corner and turned
// once, then closed; the study's lamp gives the lantern, the key opens the
// garden, and the lantern taken from the abilities strip lights the dark
// shed.
TEST_F(EngineRun, DemoGuideTurnsAndTheLanternLightsTheShed) {
    MakeDemoProfile();
    auto env = Headless(520);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(90, 36, 636) + ClickAt(130, 752, 512) +
                        ClickAt(150, 772, 170) + ClickAt(190, 30, 400) + ClickAt(250, 518, 348) +
                        ClickAt(270, 980, 400) + ClickAt(330, 880, 650) + ClickAt(370, 204, 728) +
                        ClickAt(380, 700, 420) + ClickAt(440, 84, 636) + ClickAt(460, 144, 640) +
                        ClickAt(480, 660, 350) + "500 move 600 200;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"click 0 on guide_btn", "click 0 on guide_next", "click 0 on guide_close",
                                     "Location study entered", "click 0 on lamp_stand", "Location garden entered",
                                     "click 0 on abilities_btn", "click 0 on inv_lantern", "click 0 on shed"}))
        << run.output;
    EXPECT_NE(run.output.find("Flag shed_lit = 1"), std::string::npos) << run.output;
    // The shed's open door glows yellow.
    const uint32_t door = PixelAt(shot, 660, 375);
    EXPECT_GT(int((door >> 16) & 0xFF), 220) << std::hex << door;
    EXPECT_GT(int((door >> 8) & 0xFF), 180) << std::hex << door;

    const PG50::TPrefsDB database(true);
    auto controller = DecodeRecord(database, "game_controller");
    ASSERT_TRUE(controller);
    const rapidjson::Value& keys = (*controller)["game_controller"];
    ASSERT_TRUE(keys.HasMember("guide_page") && keys["guide_page"].IsInt());
    EXPECT_EQ(keys["guide_page"].GetInt(), 1);
}

// Goals start with the first look at the tasks board: the hall's two. The
// key completes its goal with the interface's popup, which its OK button
// closes; the game keeps the garden's goal and the board's two tasks. A
// second process continues the profile: the study adds its two goals, and
// the board opens on its last page with the coins' task and its picture. A
// third turns the board back: the key's task is struck through, and both
// records still hold.
TEST_F(EngineRun, DemoGoalsAndTheTasksBoardKeepTheirRecords) {
    const std::string toTheKey = ClickAt(24, 500, 400) + ClickAt(90, 36, 684) + ClickAt(130, 728, 202) +
                                 ClickAt(170, 880, 650) + "180 move 600 200;";
    {
        const hoe_test::ScopedEnv scoped("XDG_DATA_HOME", (work + "/popup").c_str());
        MakeDemoProfile();
        auto env = Headless(200);
        env["XDG_DATA_HOME"] = work + "/popup";
        env["PG50_START_LOCATION"] = "hall";
        env["PG50_INPUT"] = toTheKey;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {"click 0 on tasks_btn", "click 0 on board_close", "click 0 on key"}))
            << run.output;
        // The popup's pale green paper.
        const uint32_t band = PixelAt(shot, 362, 314);
        EXPECT_GT(int((band >> 8) & 0xFF), int((band >> 16) & 0xFF) + 15) << std::hex << band;
        EXPECT_GT(int((band >> 8) & 0xFF), int(band & 0xFF) + 20) << std::hex << band;
    }

    const std::string data = work + "/goals";
    const hoe_test::ScopedEnv scoped("XDG_DATA_HOME", data.c_str());
    MakeDemoProfile();
    const auto records = [] {
        const PG50::TPrefsDB database(true);
        return std::pair{DecodeRecord(database, "game_goals"), DecodeRecord(database, "game_goals_list")};
    };
    const auto taskIs = [](const rapidjson::Value& tasks, int index, const char* text, bool completed) {
        const std::string at = std::to_string(index);
        const std::string textKey = at + ".text", doneKey = at + ".completed";
        if (!tasks.HasMember(textKey.c_str()) || !tasks[textKey.c_str()].IsString() ||
            !tasks.HasMember(doneKey.c_str()) || !tasks[doneKey.c_str()].IsBool())
            return testing::AssertionFailure() << "no task " << index;
        if (std::string(tasks[textKey.c_str()].GetString()) != text || tasks[doneKey.c_str()].GetBool() != completed)
            return testing::AssertionFailure() << "task " << index << " is " << tasks[textKey.c_str()].GetString();
        return testing::AssertionSuccess();
    };
    auto env = Headless(240);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = toTheKey + ClickAt(210, 512, 426) + "220 move 600 200;";
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"click 0 on key", "click 0 on ok_btn"})) << run.output;
    // The popup closed: the hall's wall behind where it was.
    const uint32_t wall = PixelAt(shot, 362, 314);
    EXPECT_GT(int((wall >> 16) & 0xFF), int((wall >> 8) & 0xFF) + 20) << std::hex << wall;
    {
        auto [goals, tasks] = records();
        ASSERT_TRUE(goals && tasks);
        const rapidjson::Value& list = (*goals)["game_goals"];
        ASSERT_EQ(list.MemberCount(), 1u);
        ASSERT_TRUE(list.HasMember("0") && list["0"].IsString());
        EXPECT_STREQ(list["0"].GetString(), "goal_garden");
        const rapidjson::Value& board = (*tasks)["game_goals_list"];
        EXPECT_EQ(board.MemberCount(), 4u);
        EXPECT_TRUE(taskIs(board, 0, "goal_key", true));
        EXPECT_TRUE(taskIs(board, 1, "goal_garden", false));
    }

    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(130, 30, 400) + ClickAt(190, 36, 684) + "200 move 600 120;";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location study entered", "click 0 on tasks_btn"})) << run.output;
    // Row 0 of the last page: the coins' picture, a gold coin on the cork.
    const uint32_t coin = PixelAt(shot, 316, 236);
    EXPECT_GT(int((coin >> 16) & 0xFF), 220) << std::hex << coin;
    EXPECT_GT(int((coin >> 8) & 0xFF), 200) << std::hex << coin;

    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(90, 36, 684) + ClickAt(130, 316, 508) + "140 move 600 120;";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"click 0 on tasks_btn", "click 0 on task_prev"})) << run.output;
    // Row 0 of the first page: the key's task, struck through in red.
    const uint32_t strike = PixelAt(shot, 600, 238);
    EXPECT_GT(int((strike >> 16) & 0xFF), 170) << std::hex << strike;
    EXPECT_LT(int((strike >> 8) & 0xFF), 80) << std::hex << strike;

    auto [goals, tasks] = records();
    ASSERT_TRUE(goals && tasks);
    const rapidjson::Value& list = (*goals)["game_goals"];
    ASSERT_EQ(list.MemberCount(), 3u);
    EXPECT_STREQ(list["0"].GetString(), "goal_garden");
    const rapidjson::Value& rows = (*tasks)["game_goals_list"];
    EXPECT_EQ(rows.MemberCount(), 8u);
    EXPECT_TRUE(taskIs(rows, 0, "goal_key", true));
    EXPECT_TRUE(taskIs(rows, 3, "goal_coins", false));
}

// The demo's hint asked for by clicks on its button (984, 728). First, in the
// hall as it starts: the ring is on the key as soon as the sparks arrive
// (0.8 s), and still there after a second request a second later, which finds
// the button recharging and changes nothing; the saved charge is the time
// since the hint was used. Then, holding the key, the ring sits on the
// door, for free. Last, from the study with everything there done and the garden's
// coin left, the hint offers the garden in its window.
TEST_F(EngineRun, DemoHintPointsAtTheKeyTheDoorAndOffersTheGarden) {
    constexpr const char* kHint = "move 984 728; %d down 984 728; %d up 984 728;";
    const auto hintAt = [kHint](int frame) {
        char text[96];
        std::snprintf(text, sizeof text, kHint, frame + 1, frame + 2);
        return std::to_string(frame) + " " + text;
    };
    // The charge saved at the end of a run, in seconds; -1 when missing.
    const auto savedCharge = [] {
        const PG50::TPrefsDB database(true);
        auto controller = DecodeRecord(database, "game_controller");
        if (!controller) return -1.0;
        const rapidjson::Value& keys = (*controller)["game_controller"];
        return keys.HasMember("hint_time") && keys["hint_time"].IsNumber() ? keys["hint_time"].GetDouble() : -1.0;
    };
    {
        // The sparks leave at frame 92 and arrive 50 frames later.
        auto env = Headless(146);
        env["XDG_DATA_HOME"] = work + "/arrival";  // no profile: a new game
        env["PG50_START_LOCATION"] = "hall";
        env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + hintAt(90);
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_NE(run.output.find("Play screen: click 0 on hint"), std::string::npos) << run.output;
        // Beside the key, clear of the last sparks over its middle.
        EXPECT_TRUE(Ringed(shot, 860, 672));
    }
    {
        const hoe_test::ScopedEnv data("XDG_DATA_HOME", (work + "/start").c_str());
        MakeDemoProfile();
        auto env = Headless(240);
        env["XDG_DATA_HOME"] = work + "/start";
        env["PG50_START_LOCATION"] = "hall";
        env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + hintAt(90) + hintAt(150);
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        // The second click finds the button disabled while it recharges.
        EXPECT_EQ(hoe_test::CountOf(run.output, "Play screen: click 0 on hint\n"), 1u) << run.output;
        // The key's rectangle is (860, 640) to (924, 704).
        EXPECT_TRUE(Ringed(shot, 892, 672));
        // Spent at frame 92, saved at the end (frame 240): 148 steps of 16 ms.
        EXPECT_NEAR(savedCharge(), 2.37, 0.1);
    }
    {
        const hoe_test::ScopedEnv data("XDG_DATA_HOME", (work + "/held").c_str());
        MakeDemoProfile();
        auto env = Headless(480);
        env["XDG_DATA_HOME"] = work + "/held";
        env["PG50_START_LOCATION"] = "hall";
        env["PG50_INPUT"] = std::string(kItemsHalfway) + hintAt(330);
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on key", "Location hall entered",
                                         "Play screen: click 0 on hint"}))
            << run.output;
        // The door's rectangle is (640, 300) to (768, 556); the key stays.
        EXPECT_TRUE(Ringed(shot, 704, 428));
        EXPECT_FALSE(Ringed(shot, 892, 672));
        // The door is the way into a location the play screen plays: pointing
        // at it costs nothing.
        EXPECT_EQ(savedCharge(), 20.0);
    }
    auto env = Headless(680);
    env["XDG_DATA_HOME"] = work + "/study";  // no profile: a new game
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = std::string(kItemsHalfway) +
                        "330 move 204 728; 331 down 204 728; 332 up 204 728;"
                        "340 move 700 420; 341 down 700 420; 342 up 700 420;"
                        "430 move 30 400; 431 down 30 400; 432 up 30 400;"
                        "490 move 30 400; 491 down 30 400; 492 up 30 400;"
                        "550 move 500 660; 551 down 500 660; 552 up 500 660;"
                        "580 move 500 380; 581 down 500 380; 582 up 500 380;" +
                        hintAt(620) + "640 move 600 100;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location garden entered", "Location study entered",
                                     "Play screen: click 0 on ok_btn", "Play screen: click 0 on hint"}))
        << run.output;
    // The window's view of the garden: its sky above its grass.
    const uint32_t sky = PixelAt(shot, 512, 260);
    EXPECT_GT(int(sky & 0xFF), 200) << std::hex << sky;
    EXPECT_LT(int((sky >> 16) & 0xFF), 200) << std::hex << sky;
    const uint32_t grass = PixelAt(shot, 512, 400);
    EXPECT_GT(int((grass >> 8) & 0xFF), int((grass >> 16) & 0xFF) + 40) << std::hex << grass;
    EXPECT_GT(int((grass >> 8) & 0xFF), int(grass & 0xFF) + 40) << std::hex << grass;
}

// The options dialog from the main menu: the music and brightness sliders
// dragged, OK; the profile keeps both, and the next start's menu is lighter by
// the overlay's white layer (30 % at a brightness of 80).
// The main menu's options, as a player first sees them: each slider's fill
// left of its handle is a picture of its own, not the track's, and the three
// mode buttons stand apart, the dialog's paper between them.
TEST_F(EngineRun, DemoOptionsShowTheirFillsAndTheirButtonsApart) {
    MakeDemoProfile();
    auto env = Headless(200);
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;"
                        "140 move 512 642; 141 down 512 642; 142 up 512 642; 150 move 900 700;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    // The dialog at (232, 140); a slider at (220, 90 + 50 n) in it, 220 x 20,
    // its handle at 50 (x 100 of it).
    for (int row = 0; row < 4; ++row) {
        const int top = 140 + 90 + 50 * row;
        EXPECT_TRUE(ShowsPicture(shot, "sprites/slider_fill.png", 40, 10, 452, top)) << row;
        EXPECT_TRUE(ShowsPicture(shot, "sprites/slider_track.png", 180, 10, 452, top)) << row;
    }
    const uint32_t paper = PixelAt(HOE_SOURCE_DIR "/demo/assets/gui/frames/dialog_back.png", 8, 8);
    for (int x : {232 + 194, 232 + 366})
        EXPECT_LE(ChannelDifference(PixelAt(shot, x, 140 + 312), paper), 6) << x << std::hex << " " << paper;
}

TEST_F(EngineRun, DemoOptionsKeepTheSlidersAndTheNextStartIsBrighter) {
    MakeDemoProfile();
    const std::string skipSplash = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    auto env = Headless(160);
    env["PG50_INPUT"] = skipSplash;
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    const uint32_t before = PixelAt(shot, 100, 100);

    // The dialog at (232, 140); a slider's handle runs from x 462 (0) to 662
    // (100) along its row, starting at 50 (x 562).
    env = Headless(300);
    env["PG50_INPUT"] = skipSplash +
                        "140 move 512 642; 141 down 512 642; 142 up 512 642;"
                        "180 move 562 290; 181 down 562 290; 183 move 540 290; 185 move 502 290; 187 up 502 290;"
                        "200 move 562 390; 201 down 562 390; 203 move 600 390; 205 move 622 390; 207 up 622 390;"
                        "230 move 412 532; 231 down 412 532; 232 up 412 532";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    {
        const PG50::TPrefsDB database(true);
        EXPECT_EQ(database.GetInt("music_volume", -1, 0), 20);
        EXPECT_EQ(database.GetInt("brightness_volume", -1, 0), 80);
    }

    env = Headless(160);
    env["PG50_INPUT"] = skipSplash;
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    const uint32_t after = PixelAt(shot, 100, 100);
    for (int shift : {16, 8, 0}) {
        const int was = int((before >> shift) & 0xFF);
        const int now = int((after >> shift) & 0xFF);
        EXPECT_NEAR(now, was + (255 - was) * 0.3, 3.0) << std::hex << before << " " << after;
    }
}

// On a 1920x1080 desktop (the game 1.40625 times larger, 240 pixels in from
// the left): the options' "fullscreen_btn" goes to the 1366x768 window (the
// game 171 pixels in), where "window_btn" goes back to full screen.
TEST_F(EngineRun, DemoOptionsGoToAWindowAndBackToFullScreen) {
    MakeDemoProfile();
    auto env = Headless(260);
    env["PG50_DESKTOP_SIZE"] = "1920x1080";
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "140 move 960 903; 141 down 960 903; 142 up 960 903;"
        "180 move 735 636; 181 down 735 636; 182 up 735 636;"
        "220 move 523 452; 221 down 523 452; 222 up 523 452";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output,
                        {"Display mode 1920x1080 set!", "Display mode 1366x768 set!", "Display mode 1920x1080 set!"}))
        << run.output;
    const stPicture picture = ReadPicture(shot);
    EXPECT_EQ(picture.width, 1920);
    EXPECT_EQ(picture.height, 1080);
    const PG50::TPrefsDB database(true);
    EXPECT_EQ(database.GetInt("fullscreen_mode", -1, 0), 1);
}

// A 1366x768 desktop whose window manager puts a title bar round a window,
// with no smaller size listed (Xvfb with openbox): no window fits, and the
// options' "Play in a window" says so in the dialog, under its buttons, while
// full screen stays. The refusal was told in the interface's message strip,
// which the main menu does not draw: the button seemed to do nothing.
TEST_F(EngineRun, DemoOptionsSayWhenNoWindowFits) {
    MakeDemoProfile();
    auto env = Headless(220);
    env["PG50_DESKTOP_SIZE"] = "1366x768";
    env["PG50_DISPLAY_MODES"] = "1366x768";
    env["PG50_WINDOW_FRAME"] = "1,1,24,1";
    const std::string options = "24 move 500 400; 25 down 500 400; 26 up 500 400;"
                                "140 move 683 641; 141 down 683 641; 142 up 683 641;";
    // The note's red on the dialog's paper, in the row under the buttons
    // (the game 171 pixels in from the left).
    const auto said = [this] {
        return CountPixels(shot, 171 + 252, 476, 171 + 772, 506,
                           [](int r, int g, int b) { return r > 110 && r - g > 60 && r - b > 60; });
    };
    env["PG50_INPUT"] = options;
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_EQ(said(), 0) << "the dialog says something before the button is pressed";

    env["PG50_INPUT"] = options + "180 move 511 452; 181 down 511 452; 182 up 511 452";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_GT(said(), 200) << "the dialog does not say why the game stays in full screen";
    EXPECT_EQ(run.output.find("Display mode 1024x768"), std::string::npos) << run.output;
    EXPECT_EQ(ReadPicture(shot).width, 1366);
    const PG50::TPrefsDB database(true);
    EXPECT_EQ(database.GetInt("fullscreen_mode", -1, 0), 1);
}

// From a test start in the hall: the panel's menu button opens the in-game
// menu, whose Options shows its own options dialog (its paper where the hall's
// wall was); no run without the clicks shows it.
TEST_F(EngineRun, DemoInGameMenuOpensItsOptions) {
    MakeDemoProfile();
    // Inside the options dialog, outside the in-game menu below it.
    const auto channels = [this] {
        const uint32_t pixel = PixelAt(shot, 260, 160);
        return std::vector<int>{int((pixel >> 16) & 0xFF), int((pixel >> 8) & 0xFF), int(pixel & 0xFF)};
    };
    auto env = Headless(200);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400";
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Location hall entered"), std::string::npos) << run.output;
    const std::vector<int> hall = channels();

    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "140 move 828 32; 141 down 828 32; 142 up 828 32;"
        "160 move 512 436; 161 down 512 436; 162 up 512 436";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    const std::vector<int> dialog = channels();
    int change = 0;
    for (size_t i = 0; i < 3; ++i) change = std::max(change, std::abs(dialog[i] - hall[i]));
    EXPECT_GT(change, 20) << hall[0] << "," << hall[1] << "," << hall[2] << " -> " << dialog[0] << "," << dialog[1]
                          << "," << dialog[2];
}

// Quit, from the in-game menu and from the main menu, ends the run at once (a
// click planned after it never comes) with the game saved: the door opened
// from a test start in the hall, the garden entered, Quit from the in-game
// menu; the next start's Quit in the menu; the start after that continues in
// the garden with the door open.
TEST_F(EngineRun, DemoQuitsFromBothMenusAndTheNextStartContinues) {
    MakeDemoProfile();
    auto env = Headless(400);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "90 move 880 650; 91 down 880 650; 92 up 880 650;"
        "130 move 204 728; 131 down 204 728; 132 up 204 728;"
        "140 move 700 420; 141 down 700 420; 142 up 700 420;"
        "220 move 828 32; 221 down 828 32; 222 up 828 32;"
        "240 move 512 576; 241 down 512 576; 242 up 512 576;"
        "300 move 30 400; 301 down 30 400; 302 up 30 400";
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location garden entered", "Play screen: click 0 on ingame_quit_btn"}))
        << run.output;
    EXPECT_EQ(run.output.find("click 0 on way_back"), std::string::npos) << run.output;
    {
        const PG50::TPrefsDB database(true);
        auto controller = DecodeRecord(database, "game_controller");
        ASSERT_TRUE(controller);
        const rapidjson::Value& keys = (*controller)["game_controller"];
        ASSERT_TRUE(keys.HasMember("current_location") && keys["current_location"].IsString());
        EXPECT_STREQ(keys["current_location"].GetString(), "garden");
    }

    env = Headless(300);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "140 move 930 722; 141 down 930 722; 142 up 930 722;"
        "170 move 512 582; 171 down 512 582; 172 up 512 582";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Game state main_menu entered", "Main menu: click 0 on quit_btn"})) << run.output;
    EXPECT_EQ(run.output.find("click 0 on play_btn"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("Location garden entered"), std::string::npos) << run.output;

    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "140 move 512 582; 141 down 512 582; 142 up 512 582";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(
        InOrder(run.output, {"Game state main_menu entered", "Location garden entered", "Game state play entered"}))
        << run.output;
    EXPECT_NE(run.output.find("Flag door_opened = 1"), std::string::npos) << run.output;
}

// The in-game menu's Main menu, from a test start in the hall once the key is
// taken: the game is saved as it is left, the menu shows, and its Play goes
// back into the hall with the key still held.
TEST_F(EngineRun, DemoInGameMenuReturnsToTheMainMenuAndPlayGoesBack) {
    MakeDemoProfile();
    auto env = Headless(330);
    env["PG50_TEST_MODE"] = "1";
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "90 move 880 650; 91 down 880 650; 92 up 880 650;"
        "130 move 828 32; 131 down 828 32; 132 up 828 32;"
        "150 move 512 506; 151 down 512 506; 152 up 512 506;"
        "250 move 512 582; 251 down 512 582; 252 up 512 582";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location hall entered", "Play screen: click 0 on key",
                                     "Play screen: click 0 on ingame_main_menu_btn", "Location main_menu entered",
                                     "Game state main_menu entered", "Main menu: click 0 on play_btn",
                                     "Location hall entered", "Game state play entered"}))
        << run.output;

    // The run ends in the hall, saved again with the key continued.
    const PG50::TPrefsDB database(true);
    auto controller = DecodeRecord(database, "game_controller");
    ASSERT_TRUE(controller);
    const rapidjson::Value& keys = (*controller)["game_controller"];
    ASSERT_TRUE(keys.HasMember("current_location") && keys["current_location"].IsString());
    EXPECT_STREQ(keys["current_location"].GetString(), "hall");
    auto inventory = DecodeRecord(database, "game_inventory");
    ASSERT_TRUE(inventory);
    EXPECT_TRUE((*inventory)["game_inventory"].HasMember("inv_key"));
}

// A new profile's custom difficulty: the hint slider moved from 60 to
// position 29 and saved, then Play; the saved game keeps 30 s of recharge.
TEST_F(EngineRun, DemoDifficultyDialogSavesTheHintTimeIntoTheGame) {
    MakeDemoProfile();
    auto env = Headless(300);
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "140 move 512 702; 141 down 512 702; 142 up 512 702;"
        "180 move 642 290; 181 down 642 290; 183 move 600 290; 185 move 580 290; 187 up 580 290;"
        "210 move 412 552; 211 down 412 552; 212 up 412 552;"
        "240 move 512 582; 241 down 512 582; 242 up 512 582";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Game state main_menu entered", "Game state play entered"})) << run.output;
    const PG50::TPrefsDB database(true);
    auto controller = DecodeRecord(database, "game_controller");
    ASSERT_TRUE(controller);
    const rapidjson::Value& keys = (*controller)["game_controller"];
    ASSERT_TRUE(keys.HasMember("custom_mode_hint_recharge_time")) << "the saved controller";
    EXPECT_DOUBLE_EQ(keys["custom_mode_hint_recharge_time"].GetDouble(), 30.0);
}

TEST_F(EngineRun, PublisherAddressOpensOnceAtTheEnd) {
    hoe_test::WriteFile(tree + "/publisher_settings.xml", "<settings url='https://example.org/survey'/>");
    const stRun run = RunEngine(tree, {}, Headless(3));
    ExpectClean(run);
    EXPECT_EQ(hoe_test::CountOf(run.output, "OpenBrowser (test mode, nothing started): https://example.org/survey"), 1u)
        << run.output;
}

// The puzzles' ways in wait for the study's box. The items' walk from the hall,
// with a click where the dusty mirror will lean while the garden is visited
// before the box opens: nothing is there. Once the three coins open the box,
// the cupboard beside it leads into its puzzle and back, and the garden's
// mirror into its own.
TEST_F(EngineRun, DemoTheBoxOpensTheWaysIntoTheCupboardAndTheDustyMirror) {
    auto env = Headless(960);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = std::string(kItemsHalfway) + kItemsToTheBox + ClickAt(410, 808, 384) +
                        ClickAt(600, 646, 504) + ClickAt(700, 40, 40) + ClickAt(760, 980, 400) +
                        ClickAt(820, 700, 420) + ClickAt(900, 808, 384);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location garden entered", "Play screen: click 0 on coin",
                                     "Play screen: click 0 on box", "Play screen: click 0 on cupboard",
                                     "Game state minigame_tiles_shift entered", "Location study entered",
                                     "Location garden entered", "Play screen: click 0 on dusty_mirror",
                                     "Game state minigame_erasing entered"}))
        << run.output;
    EXPECT_GT(run.output.find("dusty_mirror"), run.output.find("Play screen: click 0 on box")) << run.output;
}

// The cupboard behind the study's box, on a demo profile. A test start at the
// cupboard shifts its middle row left twice and ends: the puzzle's record
// keeps it started with those cells. The next start continues through the
// menu's Play and plays the rest of the solver's clicks
// (tests/engine/minigames/tiles_shift_solver_test.cpp): the puzzle completes
// and its flag is saved.
TEST_F(EngineRun, DemoCupboardTilesAreShiftedSavedAndSolvedAfterAContinue) {
    // The arrows' centres: a row's left and right, a column's top and bottom.
    const auto rowLeft = [](int frame, int row) { return ClickAt(frame, 280, 252 + 128 * row); };
    const auto rowRight = [](int frame, int row) { return ClickAt(frame, 744, 252 + 128 * row); };
    const auto colUp = [](int frame, int col) { return ClickAt(frame, 380 + 128 * col, 152); };
    const auto colDown = [](int frame, int col) { return ClickAt(frame, 380 + 128 * col, 616); };
    const auto record = [] {
        const PG50::TPrefsDB database(true);
        return DecodeRecord(database, "minigame_tiles_shift");
    };

    const std::string data = work + "/cupboard";
    const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
    MakeDemoProfile();
    auto env = Headless(180);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "cupboard";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + rowLeft(100, 1) + rowLeft(130, 1);
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location cupboard entered", "Game state minigame_tiles_shift entered"}))
        << run.output;
    EXPECT_EQ(run.output.find("Skip button is missing"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("complete"), std::string::npos) << run.output;
    {
        auto saved = record();
        ASSERT_TRUE(saved);
        const rapidjson::Value& keys = (*saved)["minigame_tiles_shift"];
        EXPECT_EQ(RecordInt(keys, "started"), 1);
        EXPECT_EQ(RecordInt(keys, "complete"), 0);
        EXPECT_EQ(RecordInt(keys, "minigame_tiles_shift_tiles_count"), 3);
        std::string cells;
        for (int i = 0; i < 3; ++i) {
            const std::string key = "minigame_tiles_shift_tile_" + std::to_string(i) + "_pos.";
            cells += std::to_string(RecordInt(keys, (key + "x").c_str())) + "," +
                     std::to_string(RecordInt(keys, (key + "y").c_str())) + " ";
        }
        EXPECT_EQ(cells, "0,1 0,2 1,0 ");
    }

    env = Headless(420);
    env["XDG_DATA_HOME"] = data;
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(140, 512, 582) +
                        colUp(260, 0) + colDown(290, 1) + rowRight(320, 1) + colDown(350, 2);
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Game state main_menu entered", "Location cupboard entered",
                                     "Game state minigame_tiles_shift entered",
                                     "Minigame minigame_tiles_shift complete"}))
        << run.output;
    auto saved = record();
    ASSERT_TRUE(saved);
    EXPECT_EQ(RecordInt((*saved)["minigame_tiles_shift"], "complete"), 1);
    const PG50::TPrefsDB database(true);
    auto flags = DecodeRecord(database, "game_flags");
    ASSERT_TRUE(flags);
    EXPECT_EQ(RecordInt((*flags)["game_flags"], "minigame_tiles_shift_complete"), 1);
    // The red tile on its slot, the top-left one.
    const uint32_t red = PixelAt(shot, 330, 230);
    EXPECT_GT(int((red >> 16) & 0xFF), 180) << std::hex << red;
    EXPECT_LT(int((red >> 8) & 0xFF), 100) << std::hex << red;
}

// The garden's dusty mirror from a test start on a demo profile: a click takes
// the sponge, and "move" commands rub it to and fro across the dust, a row
// every 32 pixels, a step of 16 pixels a frame, until nine tenths are gone.
// The puzzle completes and saves its flag and record, and where the sponge
// went the mirror's sky shows.
TEST_F(EngineRun, DemoDustyMirrorIsRubbedCleanByTheSponge) {
    std::string input = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(100, 160, 500);
    int frame = 110;
    input += RubTheMirror(frame);
    input += std::to_string(frame + 10) + " move 860 600;";

    const std::string data = work + "/mirror";
    const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
    MakeDemoProfile();
    auto env = Headless(frame + 30);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "dusty_mirror";
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location dusty_mirror entered", "Game state minigame_erasing entered",
                                     "Minigame minigame_erasing complete"}))
        << run.output;
    const PG50::TPrefsDB database(true);
    auto saved = DecodeRecord(database, "minigame_erasing");
    ASSERT_TRUE(saved);
    EXPECT_EQ(RecordInt((*saved)["minigame_erasing"], "complete"), 1);
    auto flags = DecodeRecord(database, "game_flags");
    ASSERT_TRUE(flags);
    EXPECT_EQ(RecordInt((*flags)["game_flags"], "minigame_erasing_complete"), 1);
    // The sky behind the dust (150, 200, 250) where the sponge passed, right
    // of the streaks of light across the oval glass; the dust itself is
    // grey-brown.
    const uint32_t sky = PixelAt(shot, 540, 260);
    EXPECT_NEAR(int((sky >> 16) & 0xFF), 150, 6) << std::hex << sky;
    EXPECT_NEAR(int((sky >> 8) & 0xFF), 200, 6) << std::hex << sky;
    EXPECT_NEAR(int(sky & 0xFF), 250, 6) << std::hex << sky;
}

// A new player's first steps, from the menu: a typed name, OK, Play. The hall
// darkens around the key and a click beside it changes nothing; the key taken,
// its slot in the bar and the door are the holes and the saved tutorial names
// them; both taken in turn, the garden's coin is announced by a popup whose
// close sends the coin into the bar and tells the garden. Each run starts on a
// profile folder of its own.
// What each of the hall's tutorial boxes asks of the player, "<target>:
// <action text>", from the location and the string table as they stand.
std::vector<std::string> HallTutorialAsks() {
    std::map<std::string, std::string> texts;
    PG50::TiXmlDocument strings;
    if (strings.LoadFile(HOE_SOURCE_DIR "/demo/assets/strings.xml")) {
        for (const PG50::TiXmlElement* e = strings.RootElement()->FirstChildElement("string"); e;
             e = e->NextSiblingElement("string"))
            if (e->Attribute("id") && e->Attribute("text")) texts[e->Attribute("id")] = e->Attribute("text");
    }
    std::vector<std::string> asks;
    PG50::TiXmlDocument hall;
    if (!hall.LoadFile(HOE_SOURCE_DIR "/demo/assets/locations/hall.xml")) return asks;
    const auto walk = [&](const PG50::TiXmlElement* element, const auto& self) -> void {
        for (const PG50::TiXmlElement* child = element->FirstChildElement(); child;
             child = child->NextSiblingElement()) {
            const char* type = child->Attribute("type");
            if (child->ValueStr() == "action" && type && std::string(type) == "ShowTutorialMessage") {
                const char* target = child->Attribute("target");
                const char* id = child->Attribute("action_text");
                asks.push_back(std::string(target ? target : "") + ": " + (id ? texts[id] : ""));
            }
            self(child, self);
        }
    };
    walk(hall.RootElement(), walk);
    return asks;
}

TEST_F(EngineRun, DemoTutorialLeadsANewPlayerAndAPopupAnnouncesTheCoin) {
    // Each box says what goes on: a click on its target, which is all that
    // closes it (a click on the box itself does nothing).
    EXPECT_EQ(HallTutorialAsks(),
              (std::vector<std::string>{"key: Click the key to take it", "inv_key: Click the key in the bar"}));

    const std::string intoTheHall =
        "24 move 500 400; 25 down 500 400; 26 up 500 400; 120 text Ada;"
        "140 move 412 452; 141 down 412 452; 142 up 412 452;"
        "180 move 512 582; 181 down 512 582; 182 up 512 582;"
        "240 move 600 150; 241 down 600 150; 242 up 600 150;";
    const std::string theKey = "260 move 880 650; 261 down 880 650; 262 up 880 650;";
    const std::string toTheCoin =
        "300 move 204 728; 301 down 204 728; 302 up 204 728;"
        "310 move 700 420; 311 down 700 420; 312 up 700 420;"
        "400 move 720 620; 401 down 720 620; 402 up 720 620;";
    const auto near = [](uint32_t pixel, int r, int g, int b) {
        return std::abs(int((pixel >> 16) & 0xFF) - r) <= 4 && std::abs(int((pixel >> 8) & 0xFF) - g) <= 4 &&
               std::abs(int(pixel & 0xFF) - b) <= 4;
    };
    int folder = 0;
    const auto run = [&](int frames, const std::string& input) {
        auto env = Headless(frames);
        env["PG50_TEST_MODE"] = "1";
        env["XDG_DATA_HOME"] = work + "/tutorial-" + std::to_string(++folder);
        env["PG50_INPUT"] = input;
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    };

    // The first message: the hall's wall at 0.4 of itself away from the key
    // (the door too), the key's gold untouched, after a click on nothing.
    stRun result = run(256, intoTheHall);
    ExpectClean(result);
    ASSERT_TRUE(InOrder(result.output, {"Location hall entered", "Game state play entered",
                                        "Play screen: click 0 on nothing"}))
        << result.output;
    EXPECT_TRUE(near(PixelAt(shot, 100, 100), 47, 33, 22)) << std::hex << PixelAt(shot, 100, 100);
    EXPECT_TRUE(near(PixelAt(shot, 700, 480), 48, 30, 16)) << std::hex << PixelAt(shot, 700, 480);
    EXPECT_TRUE(near(PixelAt(shot, 892, 656), 220, 180, 40)) << std::hex << PixelAt(shot, 892, 656);

    // The key taken: once it has its slot, the next message holes the dark at
    // the slot (its cell's own colour) and at the door, and the saved game
    // keeps that message.
    result = run(290, intoTheHall + theKey);
    ExpectClean(result);
    EXPECT_TRUE(InOrder(result.output, {"Location hall entered", "Play screen: click 0 on key"})) << result.output;
    EXPECT_TRUE(near(PixelAt(shot, 204, 745), 74, 50, 28)) << std::hex << PixelAt(shot, 204, 745);
    EXPECT_TRUE(near(PixelAt(shot, 700, 480), 119, 74, 40)) << std::hex << PixelAt(shot, 700, 480);
    EXPECT_TRUE(near(PixelAt(shot, 100, 100), 47, 33, 22)) << std::hex << PixelAt(shot, 100, 100);
    {
        const hoe_test::ScopedEnv data("XDG_DATA_HOME", (work + "/tutorial-2").c_str());
        PG50::TPlatform::SetConfig(PG50::TPlatform::kPublisherName, "Tarnwick");
        PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "hoengine_demo");
        const PG50::TPrefsDB database(true);
        auto record = DecodeRecord(database, "game_tutorial");
        ASSERT_TRUE(record);
        const rapidjson::Value& tutorial = (*record)["game_tutorial"];
        const auto text = [&tutorial](const char* key) {
            return tutorial.HasMember(key) && tutorial[key].IsString() ? std::string(tutorial[key].GetString())
                                                                        : std::string("(none)");
        };
        ASSERT_TRUE(tutorial.HasMember("msg_cnt") && tutorial["msg_cnt"].IsInt());
        EXPECT_EQ(tutorial["msg_cnt"].GetInt(), 1);
        EXPECT_EQ(text("location"), "hall");
        EXPECT_EQ(text("curr_target"), "inv_key");
        EXPECT_EQ(text("curr_00_at_name"), "garden");
    }

    // The slot and the door close the second message; in the garden the coin's
    // popup shows its paper.
    result = run(420, intoTheHall + theKey + toTheCoin);
    ExpectClean(result);
    EXPECT_TRUE(InOrder(result.output, {"Play screen: click 0 on garden", "Location garden entered",
                                        "Play screen: click 0 on coin"}))
        << result.output;
    EXPECT_TRUE(near(PixelAt(shot, 380, 452), 206, 232, 196)) << std::hex << PixelAt(shot, 380, 452);

    // A click closes it: the coin flies into the bar's first slot and the
    // garden hears that the popup is over.
    result = run(520, intoTheHall + theKey + toTheCoin + "430 move 500 150; 431 down 500 150; 432 up 500 150;");
    ExpectClean(result);
    EXPECT_NE(result.output.find("Flag coin_announced = 1"), std::string::npos) << result.output;
    EXPECT_FALSE(near(PixelAt(shot, 380, 452), 206, 232, 196)) << std::hex << PixelAt(shot, 380, 452);
    EXPECT_TRUE(near(PixelAt(shot, 204, 728), 255, 235, 140)) << std::hex << PixelAt(shot, 204, 728);
    EXPECT_EQ(result.output.find("Play screen: click 0 on nothing", result.output.find("click 0 on coin")),
              std::string::npos)
        << "the click that closes the popup goes nowhere else";
}

// The stones court, entered from a test start (a click skips the splash) below the hall's grate: every
// stone starts one place to the right of its own (one free place, so the
// shuffle always deals the same start). Six moves to the left complete the
// puzzle, and the court leads back up to the hall; the saved game holds the
// puzzle as complete.
constexpr const char* kStonesWalk =
    "24 move 500 400; 25 down 500 400; 26 up 500 400;"
    "130 move 272 360; 131 down 272 360; 132 up 272 360;"
    "140 move 152 360; 141 down 152 360; 142 up 152 360;"
    "160 move 392 360; 161 down 392 360; 162 up 392 360;"
    "170 move 272 360; 171 down 272 360; 172 up 272 360;"
    "190 move 512 360; 191 down 512 360; 192 up 512 360;"
    "200 move 392 360; 201 down 392 360; 202 up 392 360;"
    "220 move 632 360; 221 down 632 360; 222 up 632 360;"
    "230 move 512 360; 231 down 512 360; 232 up 512 360;"
    "250 move 752 360; 251 down 752 360; 252 up 752 360;"
    "260 move 632 360; 261 down 632 360; 262 up 632 360;"
    "280 move 872 360; 281 down 872 360; 282 up 872 360;"
    "290 move 752 360; 291 down 752 360; 292 up 752 360;"
    "390 move 600 300;";

TEST_F(EngineRun, DemoStonesCourtIsSolvedByClicks) {
    MakeDemoProfile();
    auto env = Headless(460);
    env["PG50_START_LOCATION"] = "court";
    env["PG50_INPUT"] = kStonesWalk;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Game state minigame_stones entered", "Play screen: click 0 on stone_0",
                                     "Play screen: click 0 on p0", "Play screen: click 0 on stone_5",
                                     "Play screen: click 0 on p5", "Location hall entered"}))
        << run.output;
    EXPECT_NE(run.output.find("Flag minigame_stones_complete = 1"), std::string::npos) << run.output;
    const PG50::TPrefsDB database(true);
    auto stones = DecodeRecord(database, "minigame_stones");
    ASSERT_TRUE(stones) << run.output;
    const rapidjson::Value& record = (*stones)["minigame_stones"];
    EXPECT_TRUE(record.HasMember("complete") && record["complete"].IsBool() && record["complete"].GetBool());
}

// The crest behind the study's chest, from a test start: the three shields
// hang on the wrong hooks. Taking the blue one, hanging it on its hook (which
// hands over the green), the green on its own (which hands over the red) and
// the red on the first hook completes the crest, which leads back to the
// study; the saved game holds the puzzle as complete.
constexpr const char* kCrestWalk =
    "24 move 500 400; 25 down 500 400; 26 up 500 400;"
    "130 move 248 356; 131 down 248 356; 132 up 248 356;"
    "150 move 508 356; 151 down 508 356; 152 up 508 356;"
    "170 move 768 356; 171 down 768 356; 172 up 768 356;"
    "190 move 248 356; 191 down 248 356; 192 up 248 356;"
    "270 move 600 100;";

TEST_F(EngineRun, DemoCrestIsSolvedByClicks) {
    MakeDemoProfile();
    auto env = Headless(300);
    env["PG50_START_LOCATION"] = "crest";
    env["PG50_INPUT"] = kCrestWalk;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Game state minigame_coat_of_arms entered", "Play screen: click 0 on hook_a",
                                     "Play screen: click 0 on hook_b", "Play screen: click 0 on hook_c",
                                     "Play screen: click 0 on hook_a", "Location study entered"}))
        << run.output;
    EXPECT_NE(run.output.find("Flag minigame_coat_of_arms_complete = 1"), std::string::npos) << run.output;
    const PG50::TPrefsDB database(true);
    auto crest = DecodeRecord(database, "minigame_coat_of_arms");
    ASSERT_TRUE(crest) << run.output;
    const rapidjson::Value& record = (*crest)["minigame_coat_of_arms"];
    EXPECT_TRUE(record.HasMember("complete") && record["complete"].IsBool() && record["complete"].GetBool());
    ASSERT_TRUE(record.HasMember("item_00.item") && record["item_00.item"].IsString());
    EXPECT_STREQ(record["item_00.item"].GetString(), "shield_red");
}

// The garden's lever box, from a test start: entering it makes the plain
// minigame "minigame_levers" in the custom-minigame host; its three levers
// complete it and it ends, back to the garden. The host's record holds it as
// a plain minigame (type 24) with its own record inside.
constexpr const char* kLeversWalk =
    "24 move 500 400; 25 down 500 400; 26 up 500 400;"
    "130 move 354 368; 131 down 354 368; 132 up 354 368;"
    "145 move 504 368; 146 down 504 368; 147 up 504 368;"
    "160 move 654 368; 161 down 654 368; 162 up 654 368;"
    "240 move 600 100;";

TEST_F(EngineRun, DemoLeverBoxRunsAPlainMinigameInTheHost) {
    MakeDemoProfile();
    auto env = Headless(270);
    env["PG50_START_LOCATION"] = "lever_box";
    env["PG50_INPUT"] = kLeversWalk;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Game state minigame_levers entered", "Location garden entered"})) << run.output;
    EXPECT_NE(run.output.find("Flag minigame_levers_complete = 1"), std::string::npos) << run.output;
    const PG50::TPrefsDB database(true);
    auto host = DecodeRecord(database, "custom_mg_state");
    ASSERT_TRUE(host) << run.output;
    const rapidjson::Value& record = (*host)["custom_mg_state"];
    ASSERT_TRUE(record.HasMember("type_0") && record["type_0"].IsInt());
    EXPECT_EQ(record["type_0"].GetInt(), 24);
    ASSERT_TRUE(record.HasMember("minigame_levers") && record["minigame_levers"].IsObject());
    const rapidjson::Value& levers = record["minigame_levers"];
    EXPECT_TRUE(levers.HasMember("complete") && levers["complete"].GetBool());
}

std::string ClickCellarObject(int frame, const std::string& name) {
    return ClickLocationObject("cellar", frame, name);
}

// The cellar's word list played by clicks from a test start there, on a
// profile: the bottles, the jug, the bell and the horseshoe; the hook taken
// and hung on the shelf; then the lantern that comes out once the rest is
// found. The scene completes and leads back to the hall, and the saved game
// keeps the flag, the found things and the scene's record.
TEST_F(EngineRun, DemoCellarWordListIsPlayedToTheEnd) {
    MakeDemoProfile();
    // The scene gallery's cellar card, then its way in: locked until the
    // cellar is complete in the main game.
    const auto replayFromGallery = [this] {
        auto env = Headless(200);
        env["PG50_START_LOCATION"] = "hocollector";
        env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(90, 312, 322) +
                            ClickAt(120, 512, 512);
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    };
    const stRun locked = replayFromGallery();
    ExpectClean(locked);
    EXPECT_NE(locked.output.find("Game state hocollector entered"), std::string::npos) << locked.output;
    EXPECT_EQ(locked.output.find("Location cellar entered"), std::string::npos) << locked.output;

    auto env = Headless(480);
    env["PG50_START_LOCATION"] = "cellar";
    std::string input = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    int frame = 90;
    for (const char* name : {"bottle_1", "bottle_2", "bottle_3", "jug", "bell", "horseshoe", "hook", "shelf"}) {
        const std::string click = ClickCellarObject(frame, name);
        ASSERT_FALSE(click.empty()) << name;
        input += click;
        frame += 12;
    }
    input += ClickCellarObject(300, "lantern");
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location cellar entered", "Play screen: click 0 on bottle_1",
                                     "Play screen: click 0 on hook", "Play screen: click 0 on shelf",
                                     "Play screen: click 0 on lantern", "Location hall entered",
                                     "Flag complete_cellar = 1", "Game state play entered"}))
        << run.output;

    const PG50::TPrefsDB database(true);
    auto flags = DecodeRecord(database, "game_flags");
    ASSERT_TRUE(flags);
    const rapidjson::Value& set = (*flags)["game_flags"];
    EXPECT_TRUE(set.HasMember("complete_cellar") && set["complete_cellar"].IsBool() &&
                set["complete_cellar"].GetBool());
    auto cellar = DecodeRecord(database, "cellar");
    ASSERT_TRUE(cellar);
    const rapidjson::Value& record = (*cellar)["cellar"];
    ASSERT_TRUE(record.HasMember("cellar") && record["cellar"].IsObject());
    for (const char* name : {"bottle_1", "bottle_2", "bottle_3", "jug", "bell", "horseshoe", "hook", "lantern"}) {
        const rapidjson::Value& objects = record["cellar"];
        ASSERT_TRUE(objects.HasMember(name)) << name;
        const rapidjson::Value& object = objects[name];
        EXPECT_TRUE(object.HasMember("picked") && object["picked"].IsBool() && object["picked"].GetBool()) << name;
    }
    EXPECT_TRUE(DecodeRecord(database, "hog")) << "the scene's own record, empty";

    // The gallery's replay starts the scene afresh: it is not done at once.
    const stRun replay = replayFromGallery();
    ExpectClean(replay);
    EXPECT_TRUE(InOrder(replay.output, {"Game state hocollector entered", "Location cellar entered",
                                        "Game state hog entered"}))
        << replay.output;
    EXPECT_EQ(hoe_test::CountOf(replay.output, "Location hocollector entered"), 1u) << replay.output;
}

// The garden's green door into the pantry waits for the study's box: the
// items' walk from the hall clicks where it will be while the garden is
// visited before the box opens, and nothing is there; once the box is open,
// back through the hall into the garden, the door leads into the pantry.
TEST_F(EngineRun, DemoPantryDoorOpensWithTheBox) {
    auto env = Headless(840);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = std::string(kItemsHalfway) + kItemsToTheBox + ClickAt(410, 352, 378) +
                        ClickAt(620, 980, 400) + ClickAt(680, 700, 420) + ClickAt(760, 352, 378);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location garden entered", "Play screen: click 0 on box",
                                     "Location garden entered", "Play screen: click 0 on pantry",
                                     "Location pantry entered", "Game state hog_pairs entered"}))
        << run.output;
    EXPECT_EQ(hoe_test::CountOf(run.output, "click 0 on pantry"), 1u) << run.output;
}

// Automatic play in the pantry: the things are its hint targets one set after
// the other, so it takes the three pairs and the ladle without a mismatch and
// completes the pantry.
TEST_F(EngineRun, DemoPantryIsPlayedByAutomaticPlay) {
    auto env = Headless(1000);
    env["PG50_START_LOCATION"] = "pantry";
    env["PG50_AUTOPLAY"] = "1";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    // Each step's report: "Autoplay: <screen> step <n> <object> <answer>".
    EXPECT_TRUE(InOrder(run.output, {"Autoplay: hog_pairs step", " jar_1 true", " jar_2 true", " cheese_2 true",
                                     " apple_green true", " ladle true", "Location garden entered",
                                     "Flag pantry_done = 1"}))
        << run.output;
    EXPECT_EQ(run.output.find("Flag pantry_mismatch = 1"), std::string::npos) << run.output;
}

// The leftmost pixel of the pairs panel's info line lit in its text colour,
// in the run's screenshot; -1 while the line is empty.
int InfoLineStart(const std::string& path) {
    SDL_Surface* loaded = IMG_Load(path.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    if (loaded) SDL_FreeSurface(loaded);
    if (!argb || argb->w < 828 || argb->h < 744) {
        if (argb) SDL_FreeSurface(argb);
        return -1;
    }
    int start = -1;
    for (int x = 228; x < 828 && start < 0; ++x) {
        for (int y = 712; y < 744 && start < 0; ++y) {
            const uint32_t pixel =
                reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch)[x];
            if (((pixel >> 16) & 0xFF) > 200 && ((pixel >> 8) & 0xFF) > 185) start = x;
        }
    }
    SDL_FreeSurface(argb);
    return start;
}

// The pantry's pairs played by clicks from test starts there, on a profile,
// each run continuing the last one's save. A jar and a cheese make no pair:
// both are put back and clickable again; the ladle takes no click before its
// slot shows. The jars are then taken (the info line changes from three pairs
// left to two), and the last run, re-entering with two sets to find, takes
// the cheeses, the apples and the ladle: the pantry completes and leads back
// to the garden. The scene gallery's pantry card opens only after that.
TEST_F(EngineRun, DemoPantryPairsArePlayedToTheEnd) {
    MakeDemoProfile();
    const auto replayFromGallery = [this] {
        auto env = Headless(200);
        env["PG50_START_LOCATION"] = "hocollector";
        env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(90, 512, 322) +
                            ClickAt(120, 512, 512);
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    };
    const stRun locked = replayFromGallery();
    ExpectClean(locked);
    EXPECT_NE(locked.output.find("Game state hocollector entered"), std::string::npos) << locked.output;
    EXPECT_EQ(locked.output.find("Location pantry entered"), std::string::npos) << locked.output;

    // clicks: {frame, object} in the pantry.
    const auto play = [this](int frames, const std::vector<std::pair<int, std::string>>& clicks) {
        auto env = Headless(frames);
        env["PG50_START_LOCATION"] = "pantry";
        std::string input = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
        for (const auto& [frame, name] : clicks) {
            const std::string click = ClickLocationObject("pantry", frame, name);
            EXPECT_FALSE(click.empty()) << name;
            input += click;
        }
        env["PG50_INPUT"] = input;
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    };
    const auto savedPantry = [] {
        const PG50::TPrefsDB database(true);
        return DecodeRecord(database, "pantry");
    };
    const auto objectIs = [](const rapidjson::Document& saved, const char* name, const char* key) {
        const rapidjson::Value& objects = saved["pantry"]["pantry"];
        return objects.HasMember(name) && objects[name].HasMember(key) && objects[name][key].IsBool() &&
               objects[name][key].GetBool();
    };

    const stRun mismatch = play(220, {{60, "ladle"}, {90, "jar_1"}, {100, "cheese_1"}});
    ExpectClean(mismatch);
    EXPECT_TRUE(InOrder(mismatch.output, {"Game state hog_pairs entered", "Play screen: click 0 on jar_1",
                                          "Play screen: click 0 on cheese_1", "Flag pantry_mismatch = 1"}))
        << mismatch.output;
    EXPECT_EQ(mismatch.output.find("click 0 on ladle"), std::string::npos) << "the ladle waits for its slot";
    const int threeLeft = InfoLineStart(shot);
    auto saved = savedPantry();
    ASSERT_TRUE(saved);
    ASSERT_TRUE((*saved)["pantry"].HasMember("pantry"));
    for (const char* name : {"jar_1", "cheese_1"}) {
        EXPECT_TRUE(objectIs(*saved, name, "enabled")) << name << ": its OnFail enables it again";
        EXPECT_FALSE(objectIs(*saved, name, "picked")) << name;
    }
    EXPECT_FALSE(objectIs(*saved, "ladle", "picked"));

    const stRun jars = play(220, {{90, "jar_1"}, {100, "jar_2"}});
    ExpectClean(jars);
    EXPECT_TRUE(InOrder(jars.output, {"Play screen: click 0 on jar_1", "Play screen: click 0 on jar_2"}))
        << jars.output;
    const int twoLeft = InfoLineStart(shot);
    EXPECT_GT(threeLeft, 0);
    EXPECT_GT(twoLeft, threeLeft) << "\"2 pairs left\" is a shorter line than the first";
    saved = savedPantry();
    ASSERT_TRUE(saved);
    EXPECT_TRUE(objectIs(*saved, "jar_1", "picked") && objectIs(*saved, "jar_2", "picked"));
    EXPECT_FALSE(objectIs(*saved, "cheese_1", "picked"));

    const stRun rest = play(440, {{90, "cheese_1"},
                                  {100, "cheese_2"},
                                  {170, "apple_red"},
                                  {180, "apple_green"},
                                  {270, "ladle"}});
    ExpectClean(rest);
    EXPECT_TRUE(InOrder(rest.output, {"Location pantry entered", "Play screen: click 0 on cheese_2",
                                      "Play screen: click 0 on apple_green", "Play screen: click 0 on ladle",
                                      "Location garden entered", "Flag complete_pantry = 1", "Flag pantry_done = 1",
                                      "Game state play entered"}))
        << rest.output;

    const PG50::TPrefsDB database(true);
    auto flags = DecodeRecord(database, "game_flags");
    ASSERT_TRUE(flags);
    const rapidjson::Value& set = (*flags)["game_flags"];
    for (const char* flag : {"complete_pantry", "pantry_done", "pantry_mismatch"}) {
        EXPECT_TRUE(set.HasMember(flag) && set[flag].IsBool() && set[flag].GetBool()) << flag;
    }
    saved = savedPantry();
    ASSERT_TRUE(saved);
    for (const char* name : {"jar_1", "jar_2", "cheese_1", "cheese_2", "apple_red", "apple_green", "ladle"}) {
        EXPECT_TRUE(objectIs(*saved, name, "picked")) << name;
    }
    EXPECT_TRUE(DecodeRecord(database, "hog_pairs")) << "the scene's own record, empty";

    // The gallery's replay starts the scene afresh: it is not done at once.
    const stRun replay = replayFromGallery();
    ExpectClean(replay);
    EXPECT_TRUE(InOrder(replay.output, {"Game state hocollector entered", "Location pantry entered",
                                        "Game state hog_pairs entered"}))
        << replay.output;
    EXPECT_EQ(hoe_test::CountOf(replay.output, "Location hocollector entered"), 1u) << replay.output;
}

// The cellar's board as the last report of a run shows it: each cell's kind
// and chip kind (-1 for none), row by row.
struct stBoardReport {
    int width = 0;
    int height = 0;
    std::vector<int> kinds;
    std::vector<int> chips;
    // Dirt layers left: a cell of kind 5 holds two, of kind 4 one.
    int DirtLayers() const {
        int layers = 0;
        for (int kind : kinds) layers += kind == 5 ? 2 : kind == 4 ? 1 : 0;
        return layers;
    }
};

std::vector<stBoardReport> BoardReports(const std::string& output, const std::string& level) {
    std::vector<stBoardReport> reports;
    const std::string head = "Match-three board " + level + " ";
    for (size_t at = output.find(head); at != std::string::npos; at = output.find(head, at + 1)) {
        stBoardReport report;
        if (std::sscanf(output.c_str() + at + head.size(), "%dx%d:", &report.width, &report.height) != 2) continue;
        size_t line = output.find('\n', at);
        for (int y = 0; y < report.height && line != std::string::npos; ++y) {
            const size_t next = output.find('\n', line + 1);
            const std::string row = output.substr(line + 1, next == std::string::npos ? std::string::npos
                                                                                      : next - line - 1);
            size_t pos = 0;
            for (int x = 0; x < report.width; ++x) {
                const size_t colon = row.find(':', pos);
                if (colon == std::string::npos) break;
                report.kinds.push_back(std::atoi(row.c_str() + pos));
                report.chips.push_back(row[colon + 1] == '-' ? -1 : std::atoi(row.c_str() + colon + 1));
                pos = row.find(' ', colon);
                pos = pos == std::string::npos ? row.size() : pos + 1;
            }
            line = next;
        }
        if (report.kinds.size() == size_t(report.width) * size_t(report.height)) reports.push_back(report);
    }
    return reports;
}

// The best swap on the board by the game's rules (a plain cell's chip with a
// neighbour that takes chips, making a run of three of a chip kind): most
// cells in the new runs, a cell of dirt or a goal kind worth more. Indices
// into the report; false when none.
bool ChooseSwap(const stBoardReport& board, int chipKinds, const std::vector<int>& goalKinds, int& from, int& to) {
    const auto swapKind = [](int kind) { return kind == 1 || kind == 4 || kind == 5; };
    int best = 0;
    for (int y = 0; y < board.height; ++y) {
        for (int x = 0; x < board.width; ++x) {
            const int source = y * board.width + x;
            if (board.kinds[size_t(source)] != 1) continue;
            for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{0, 1}, std::pair{-1, 0}, std::pair{0, -1}}) {
                const int tx = x + dx;
                const int ty = y + dy;
                if (tx < 0 || ty < 0 || tx >= board.width || ty >= board.height) continue;
                const int target = ty * board.width + tx;
                if (!swapKind(board.kinds[size_t(target)])) continue;
                std::vector<int> chips = board.chips;
                std::swap(chips[size_t(source)], chips[size_t(target)]);
                int score = 0;
                for (int cell : {source, target}) {
                    const int kind = chips[size_t(cell)];
                    if (kind < 0 || kind >= chipKinds) continue;
                    const int cx = cell % board.width;
                    const int cy = cell / board.width;
                    for (const auto& [sx, sy] : {std::pair{1, 0}, std::pair{0, 1}}) {
                        std::vector<int> run{cell};
                        for (int k = 1; cx + k * sx < board.width && cy + k * sy < board.height &&
                                        chips[size_t((cy + k * sy) * board.width + cx + k * sx)] == kind;
                             ++k)
                            run.push_back((cy + k * sy) * board.width + cx + k * sx);
                        for (int k = 1; cx - k * sx >= 0 && cy - k * sy >= 0 &&
                                        chips[size_t((cy - k * sy) * board.width + cx - k * sx)] == kind;
                             ++k)
                            run.push_back((cy - k * sy) * board.width + cx - k * sx);
                        if (run.size() < 3) continue;
                        const bool goal = std::find(goalKinds.begin(), goalKinds.end(), kind) != goalKinds.end();
                        for (int at : run) {
                            const int cellKind = board.kinds[size_t(at)];
                            score += 2 + (goal ? 2 : 0) + (cellKind == 4 || cellKind == 5 ? 3 : 0);
                        }
                    }
                }
                if (score > best) {
                    best = score;
                    from = source;
                    to = target;
                }
            }
        }
    }
    return best > 0;
}

// The cellar's board, reached from the scene by the interface's button after
// two finds, played by clicks on chips at their cells. A run's input is fixed
// before it starts, so every run replays the swaps chosen so far from the
// board reports and adds one; the fixed step and the start-up seed give every
// run the same board. Won, the board goes back to the cellar; the saved game
// keeps the win and the bridge's record with the level's cap, its counters
// cleared by the win.
TEST_F(EngineRun, DemoCellarBoardIsWonFromTheScene) {
    PG50::TiXmlDocument game;
    ASSERT_TRUE(game.LoadFile(HOE_SOURCE_DIR "/demo/assets/game.xml"));
    const PG50::TiXmlElement* matchThree = game.RootElement()->FirstChildElement("matchthree");
    ASSERT_NE(matchThree, nullptr);
    const PG50::TiXmlElement* level = matchThree->FirstChildElement("scene");
    while (level && std::string(level->Attribute("name")) != "cellar") level = level->NextSiblingElement("scene");
    ASSERT_NE(level, nullptr);
    int chipKinds = 0;
    for (auto* chip = matchThree->FirstChildElement("chip"); chip; chip = chip->NextSiblingElement("chip")) ++chipKinds;
    std::vector<int> goalKinds;
    {
        std::string goals = level->Attribute("goal_chips_number") ? level->Attribute("goal_chips_number") : "";
        int kind = 0;
        for (size_t at = 0; at <= goals.size(); ++kind) {
            if (std::atoi(goals.c_str() + at) > 0) goalKinds.push_back(kind);
            const size_t comma = goals.find(',', at);
            if (comma == std::string::npos) break;
            at = comma + 1;
        }
    }
    const int cap = level->Attribute("targets") ? std::atoi(level->Attribute("targets")) : 1000;
    const float cell = level->Attribute("cell_size") ? float(std::atof(level->Attribute("cell_size"))) : 64.0f;

    PG50::TiXmlDocument boardFile;
    ASSERT_TRUE(boardFile.LoadFile(HOE_SOURCE_DIR "/demo/assets/locations/cellar_board.xml"));
    const PG50::TiXmlElement* field = boardFile.RootElement()->FirstChildElement("object")->FirstChildElement("object");
    while (field && std::string(field->Attribute("name")) != "game_field") field = field->NextSiblingElement("object");
    ASSERT_NE(field, nullptr);
    const PG50::TiXmlElement* position = field->FirstChildElement("transform")->FirstChildElement("position");
    const int fieldX = std::atoi(position->Attribute("x"));
    const int fieldY = std::atoi(position->Attribute("y"));

    PG50::TiXmlDocument gui;
    ASSERT_TRUE(gui.LoadFile(HOE_SOURCE_DIR "/demo/assets/gui/interface.xml"));
    const PG50::TiXmlElement* button = gui.RootElement()->FirstChildElement("object")->FirstChildElement("object");
    while (button && std::string(button->Attribute("name")) != "match3_btn") button = button->NextSiblingElement("object");
    ASSERT_NE(button, nullptr);
    const PG50::TiXmlElement* at = button->FirstChildElement("transform")->FirstChildElement("position");
    const PG50::TiXmlElement* area = button->FirstChildElement("area");
    const int buttonX = std::atoi(at->Attribute("x")) + std::atoi(area->Attribute("w")) / 2;
    const int buttonY = std::atoi(at->Attribute("y")) + std::atoi(area->Attribute("h")) / 2;

    // Two finds, then the button; the board is at rest well before frame 300.
    const std::string start = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickCellarObject(90, "bottle_1") +
                              ClickCellarObject(102, "jug") + ClickAt(130, buttonX, buttonY);
    const int firstSwap = 300;
    const int swapFrames = 150;
    std::vector<std::pair<int, int>> swaps;
    stRun run;
    std::vector<stBoardReport> reports;
    bool won = false;
    for (int attempt = 0; attempt < 8 && !won; ++attempt) {
        // A profile of each run's own: the finds are saved as they happen.
        hoe_test::ScopedEnv data("XDG_DATA_HOME", (work + "/m3-" + std::to_string(attempt)).c_str());
        MakeDemoProfile();
        std::string input = start;
        int frame = firstSwap;
        for (const auto& [from, to] : swaps) {
            for (int index : {from, to}) {
                const int width = reports.front().width;
                input += ClickAt(frame, fieldX + int(float(index % width) * cell + cell / 2),
                                 fieldY + int(float(index / width) * cell + cell / 2));
                frame += 10;
            }
            frame += swapFrames - 20;
        }
        auto env = Headless(frame + 60);
        env["XDG_DATA_HOME"] = work + "/m3-" + std::to_string(attempt);
        env["PG50_START_LOCATION"] = "cellar";
        env["PG50_INPUT"] = input;
        run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        reports = BoardReports(run.output, "cellar");
        ASSERT_FALSE(reports.empty()) << run.output;
        won = run.output.find("Flag cellar_board_won = 1") != std::string::npos;
        if (won) {
            const PG50::TPrefsDB database(true);
            auto flags = DecodeRecord(database, "game_flags");
            ASSERT_TRUE(flags);
            const rapidjson::Value& set = (*flags)["game_flags"];
            EXPECT_TRUE(set.HasMember("cellar_board_won") && set["cellar_board_won"].IsBool() &&
                        set["cellar_board_won"].GetBool());
            auto bridge = DecodeRecord(database, "hoplusm3");
            ASSERT_TRUE(bridge) << run.output;
            const rapidjson::Value& keys = (*bridge)["hoplusm3"];
            ASSERT_TRUE(keys.HasMember("mTargetMax_InHoPlusM3") && keys["mTargetMax_InHoPlusM3"].IsInt());
            EXPECT_EQ(keys["mTargetMax_InHoPlusM3"].GetInt(), cap);
            for (const char* key : {"mTargetsDone_InHoPlusM3", "mTargetsDoneForHo_InHoPlusM3"}) {
                ASSERT_TRUE(keys.HasMember(key) && keys[key].IsNumber()) << key;
                EXPECT_EQ(keys[key].GetDouble(), 0.0) << key;
            }
            break;
        }
        int from = -1;
        int to = -1;
        ASSERT_TRUE(ChooseSwap(reports.back(), chipKinds, goalKinds, from, to)) << run.output;
        swaps.emplace_back(from, to);
    }
    ASSERT_TRUE(won) << swaps.size() << " swaps\n" << run.output;
    // The two finds swept two of the form's five dirt layers at the build.
    EXPECT_EQ(reports.front().DirtLayers(), 3);
    EXPECT_TRUE(InOrder(run.output, {"Location cellar entered", "Play screen: click 0 on bottle_1",
                                     "Play screen: click 0 on jug", "Game state matchthree entered",
                                     "Flag cellar_board_won = 1", "Game state hog entered"}))
        << run.output;
}

}  // namespace

// The tower's four puzzles, each played by clicks from a test start on a
// demo profile: the click sequences are the solutions the tests' solvers
// find for the demo's levels (tests/engine/minigames/demo_puzzles_test.cpp).
// Each completes through its own screen, raises "<state>_complete" and
// saves its record complete.
class TowerPuzzles : public EngineRun {
protected:
    // Runs the clicks from a start in the location (the first one skips the
    // splash), then goes back to the tower through the puzzle's arrow in the
    // top-left corner, whose play screen reports the flags at the end of the
    // run.
    stRun Play(const char* location, const std::string& clicks, int lastFrame) {
        // A profile of the test's own, kept for the record checks.
        data = std::make_unique<hoe_test::ScopedEnv>("XDG_DATA_HOME", (work + "/data").c_str());
        MakeDemoProfile();
        auto env = Headless(lastFrame + 90);
        env["XDG_DATA_HOME"] = work + "/data";
        env["PG50_START_LOCATION"] = location;
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + clicks + ClickAt(lastFrame + 30, 40, 40);
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    }
    // Completed on its own screen, the completion flag raised and the
    // state's record saved complete.
    void ExpectComplete(const stRun& run, const std::string& state) {
        ExpectClean(run);
        EXPECT_TRUE(InOrder(run.output, {"Game state " + state + " entered", "Minigame " + state + " complete",
                                         "Location tower entered", "Flag " + state + "_complete = 1"}))
            << run.output;
        EXPECT_EQ(run.output.find("$minigame_skipped"), std::string::npos);
        const PG50::TPrefsDB database(true);
        record = DecodeRecord(database, state);
        ASSERT_TRUE(record) << state;
        const rapidjson::Value& keys = (*record)[state.c_str()];
        ASSERT_TRUE(keys.HasMember("complete") && keys["complete"].IsBool());
        EXPECT_TRUE(keys["complete"].GetBool());
    }

    std::unique_ptr<hoe_test::ScopedEnv> data;
    std::unique_ptr<rapidjson::Document> record;
};

// Through the tower's first door to the chess table; the rook, the knight
// and the bishop each picked up and put down on a free square.
TEST_F(TowerPuzzles, ChessIsSolvedByClicks) {
    std::string clicks = ClickAt(100, 214, 348);
    int frame = 180;
    for (const auto& [x, y] : std::vector<std::pair<int, int>>{
             {662, 218}, {462, 318}, {462, 418}, {562, 418}, {562, 318}, {662, 418}}) {
        clicks += ClickAt(frame, x, y);
        frame += 30;
    }
    const stRun run = Play("tower", clicks, frame);
    EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on chess", "Location chess entered"})) << run.output;
    ExpectComplete(run, "minigame_minichess");
}

// The sliding picture from its scramble: the scramble's slides taken back
// (pieces 5, 7, 6, 3, 0, 1, 4 and 5 again), each click on the piece's
// cell once the pieces take clicks again. The saved board holds the
// solved indices.
TEST_F(TowerPuzzles, FifteenIsSolvedByClicks) {
    std::string clicks;
    int frame = 120;
    for (int cell : {7, 6, 3, 0, 1, 4, 5, 8}) {
        clicks += ClickAt(frame, 280 + 154 * (cell % 3) + 77, 140 + 156 * (cell / 3) + 78);
        frame += 40;
    }
    const stRun run = Play("fifteen", clicks, frame);
    ExpectComplete(run, "minigame_fifteen");
    ASSERT_TRUE(record);
    const rapidjson::Value& keys = (*record)["minigame_fifteen"];
    ASSERT_TRUE(keys.HasMember("mg_fifteen_saved") && keys["mg_fifteen_saved"].IsBool());
    EXPECT_TRUE(keys["mg_fifteen_saved"].GetBool());
    for (int cell = 0; cell < 9; ++cell) {
        const std::string key = "mg_fifteen_m_" + std::to_string(cell / 3) + "_" + std::to_string(cell % 3);
        ASSERT_TRUE(keys.HasMember(key.c_str()) && keys[key.c_str()].IsInt()) << key;
        EXPECT_EQ(keys[key.c_str()].GetInt(), cell == 8 ? -1 : cell) << key;
    }
}

// The moons: three turns of the middle circle, three of the left one and
// three of the right one, the shortest way the solver finds.
TEST_F(TowerPuzzles, MoonsAreSolvedByClicks) {
    std::string clicks;
    int frame = 120;
    for (int circle : {1, 1, 1, 0, 0, 0, 2, 2, 2}) {
        clicks += ClickAt(frame, 377 + 130 * circle, 365);
        frame += 30;
    }
    const stRun run = Play("moons", clicks, frame);
    ExpectComplete(run, "minigame_moons");
}

// The chains dragged by the pointer: red's head pressed on the first area
// and pulled down and along the lower row, then blue's head pulled up and
// left along the upper row; each step waits for the slide to end.
TEST_F(TowerPuzzles, ChainsAreSolvedByDragging) {
    int frame = 120;
    std::string drags = hoe_e2e::DragChain(frame, {1, 6, 7, 8});
    drags += hoe_e2e::DragChain(frame, {10, 5, 4});
    const stRun run = Play("chains", drags, frame);
    ExpectComplete(run, "minigame_rounds_chain");
}

// The garden's gate is there only once the study's box is open: the items'
// walk to the box, then back through the hall into the garden, where the
// gate leads into the tower.
TEST_F(TowerPuzzles, TheGardensGateOpensWithTheBox) {
    MakeDemoProfile();
    auto env = Headless(840);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = std::string(kItemsHalfway) + kItemsToTheBox + ClickAt(600, 980, 400) +
                        ClickAt(690, 700, 420) + ClickAt(780, 982, 480);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on box", "Location hall entered", "Location garden entered",
                                     "Play screen: click 0 on tower", "Location tower entered"}))
        << run.output;
}

// The ways that open with the study's box lie where nothing covers them: the
// hall's grate shows whole, clear of the inventory bar and the book beside it,
// and in the garden the lever box stands clear of the mill, whose stones show
// to its foot.
TEST_F(EngineRun, DemoWaysOpenedByTheBoxLieClearOfTheBarAndTheMill) {
    auto env = Headless(700);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = std::string(kItemsHalfway) + kItemsToTheBox + ClickAt(600, 980, 400) + "640 move 500 200;";
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on box", "Location hall entered"})) << run.output;
    for (const auto& [x, y] : {std::pair{6, 6}, {90, 6}, {6, 44}, {90, 44}})
        EXPECT_TRUE(ShowsPicture(shot, "puzzles/grate.png", x, y, 848, 596)) << x << " " << y;

    env = Headless(820);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = std::string(kItemsHalfway) + kItemsToTheBox + ClickAt(600, 980, 400) +
                        ClickAt(680, 700, 420) + "700 move 500 200;";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on box", "Location garden entered"})) << run.output;
    EXPECT_TRUE(ShowsPicture(shot, "rigs/mill/tower.png", 12, 140, 80, 300));
    EXPECT_TRUE(ShowsPicture(shot, "puzzles/lever_box.png", 32, 40, 176, 436));
}

// The menu's extras on a 1920x1080 desktop in March 2024, with the test's own
// home and documents: the first wallpaper goes out plain, then with the
// calendar drawn on it under a name of its own, each handed to the desktop
// (the calendar's button only marked the next one and said nothing), and the
// second track is copied as it is.
TEST_F(EngineRun, DemoExtrasExportTheCalendarWallpaperAndATrack) {
    const std::string home = work + "/home";
    auto env = Headless(300);
    env["HOME"] = home;
    env["XDG_CONFIG_HOME"] = work + "/config";
    env["PG50_DESKTOP_SIZE"] = "1920x1080";
    env["PG50_DATE"] = "2024-03-10";
    // The full-screen game is scaled to the desktop's height and centred.
    const auto click = [](int frame, int x, int y) {
        const std::string at = std::to_string(240 + x * 1080 / 768) + " " + std::to_string(y * 1080 / 768);
        return std::to_string(frame) + " move " + at + "; " + std::to_string(frame + 1) + " down " + at + "; " +
               std::to_string(frame + 2) + " up " + at + ";";
    };
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400; 120 text Ada;" + click(140, 412, 452) +
                        click(170, 930, 42) + click(190, 472, 422) + click(200, 632, 422) + click(220, 800, 265) +
                        click(230, 840, 322);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);

    const std::string plain = home + "/Documents/hoengine_demo/Wallpapers/1_wide.jpg";
    const std::string wallpaper = home + "/Documents/hoengine_demo/Wallpapers/1_wide_calendar.jpg";
    EXPECT_TRUE(InOrder(run.output, {"SetWallpaper (test mode, nothing set): " + plain,
                                     "SetWallpaper (test mode, nothing set): " + wallpaper}))
        << run.output;
    EXPECT_EQ(hoe_test::ReadFile(plain), hoe_test::ReadFile(HOE_SOURCE_DIR "/demo/assets/extras/wp/1_wide.jpg"))
        << "the plain one stays plain";
    const stPicture picture = ReadPicture(wallpaper);
    EXPECT_EQ(picture.width, 960);
    EXPECT_EQ(picture.height, 540);
    // The calendar's last cell (empty in March 2024) shows the grid's backdrop:
    // the sheet at (1000, 300), the cell's corner at (820, 680) inside it, all
    // halved for a 960-pixel picture.
    const uint32_t cell = PixelAt(wallpaper, (1000 + 820) / 2, (300 + 680) / 2);
    const auto near = [](uint32_t pixel, int r, int g, int b) {
        return std::abs(int((pixel >> 16) & 0xFF) - r) < 16 && std::abs(int((pixel >> 8) & 0xFF) - g) < 16 &&
               std::abs(int(pixel & 0xFF) - b) < 16;
    };
    EXPECT_TRUE(near(cell, 40, 90, 160)) << std::hex << cell;
    EXPECT_FALSE(near(PixelAt(wallpaper, 100, 60), 40, 90, 160)) << "the sky outside the sheet";
    // The white month and year above the sheet stand on the sky, where they
    // read: no sunny yellow round them.
    const auto sunny = [](int r, int g, int b) { return r > 220 && g > 160 && b < 140; };
    EXPECT_EQ(CountPixels(wallpaper, 500, 140, 920, 200, sunny), 0);
    const std::string userFolder = std::string(std::getenv("XDG_DATA_HOME")) + "/Tarnwick/hoengine_demo/";
    EXPECT_FALSE(std::filesystem::exists(userFolder + "1_wide.jpg")) << "the calendar's intermediate is deleted";

    const std::string track = hoe_test::ReadFile(home + "/Documents/hoengine_demo/Music/track_2.mp3");
    EXPECT_FALSE(track.empty());
    EXPECT_EQ(track, hoe_test::ReadFile(HOE_SOURCE_DIR "/demo/assets/extras/music/track_2.mp3"));
}

// The credits from the menu's extras: the first block's picture stands at the
// top of "credits_content" (212, 40), centred on its 600-pixel width, before
// the scroll starts.
TEST_F(EngineRun, DemoCreditsStackTheirFirstBlockAtTheTop) {
    MakeDemoProfile();
    auto env = Headless(260);
    env["PG50_INPUT"] =
        "24 move 500 400; 25 down 500 400; 26 up 500 400;"
        "170 move 930 42; 171 down 930 42; 172 up 930 42;"
        "190 move 120 702; 191 down 120 702; 192 up 120 702";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Game state main_menu entered", "Game state credits entered"})) << run.output;
    const auto near = [](uint32_t pixel, int r, int g, int b) {
        return std::abs(int((pixel >> 16) & 0xFF) - r) < 12 && std::abs(int((pixel >> 8) & 0xFF) - g) < 12 &&
               std::abs(int(pixel & 0xFF) - b) < 12;
    };
    // The badge (96 x 64) centred at x = 212 + 300, from y = 40: its lantern
    // in the middle and its gold rim below; the content's back beside it.
    EXPECT_TRUE(ShowsPicture(shot, "extras/badge.png", 48, 32, 464, 40));
    EXPECT_TRUE(ShowsPicture(shot, "extras/badge.png", 48, 56, 464, 40));
    EXPECT_TRUE(near(PixelAt(shot, 452, 72), 25, 20, 35)) << std::hex << PixelAt(shot, 452, 72);
}

// The clips the walk meets, the hall's painting and the garden's pond, are
// unlocked for the extras' videos as it enters each: the walk's saved game
// keeps them, in that order, in the video collector's record.
TEST_F(EngineRun, DemoWalkUnlocksTheClipsItMeets) {
    MakeDemoProfile();
    auto env = Headless(450);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_INPUT"] = kDemoWalk;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    const PG50::TPrefsDB database(true);
    auto videos = DecodeRecord(database, "game_video_collector");
    ASSERT_TRUE(videos);
    const rapidjson::Value& record = (*videos)["game_video_collector"];
    ASSERT_TRUE(record.IsObject());
    EXPECT_EQ(record.MemberCount(), 2u);
    ASSERT_TRUE(record.HasMember("0") && record["0"].IsString());
    EXPECT_STREQ(record["0"].GetString(), "thumb_painting");
    ASSERT_TRUE(record.HasMember("1") && record["1"].IsString());
    EXPECT_STREQ(record["1"].GetString(), "thumb_pond");
}

// The workshop's finds, each clicked where the workshop's own file puts it,
// 15 frames apart from the given frame: the gears and the screws (two objects
// of one shape), the hammer, the crowbar taken and used on the crate, and the
// saw that the crate gave up.
std::string PlayTheWorkshop(int frame) {
    std::string input;
    for (const char* name : {"gear_1", "gear_2", "screw_1", "gear_3", "screw_2", "hammer", "crowbar", "crate"}) {
        input += ClickLocationObject("workshop", frame, name);
        frame += 15;
    }
    // The saw once the crate's lid is off and it has faded in.
    return input + ClickLocationObject("workshop", frame + 30, "saw");
}

// The workshop's silhouette strip (three cells from (112, 688), 80 apart, 64
// wide). A new game started there: two gears and both screws found, and once
// their flights are in, the screws' shape has left, the hammer's outline has
// moved up into the middle cell and the saw's (still in its crate) fills the
// last one, while the gears' own grey cog, the grey of the gears in the
// scene, waits in the first.
TEST_F(EngineRun, DemoWorkshopStripMovesUpAsShapesAreFound) {
    auto env = Headless(230);
    env["XDG_DATA_HOME"] = work + "/new";  // no profile: nothing saved
    env["PG50_START_LOCATION"] = "workshop";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" +
                        ClickLocationObject("workshop", 90, "gear_2") +
                        ClickLocationObject("workshop", 105, "screw_1") +
                        ClickLocationObject("workshop", 120, "gear_3") +
                        ClickLocationObject("workshop", 135, "screw_2") + "180 move 600 300;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Game state hog_by_form entered", "click 0 on gear_2", "click 0 on screw_1",
                                     "click 0 on gear_3", "click 0 on screw_2"}))
        << run.output;
    const auto black = [](uint32_t pixel) {
        return ((pixel >> 16) & 0xFF) < 40 && ((pixel >> 8) & 0xFF) < 40 && (pixel & 0xFF) < 40;
    };
    const uint32_t cog = PixelAt(shot, 158, 728);
    const uint32_t gear = PixelAt(HOE_SOURCE_DIR "/demo/assets/graphics/workshop/gear.png", 36, 24);
    EXPECT_LE(ChannelDifference(cog, gear), 8) << std::hex << cog << ", the scene's gear " << gear;
    EXPECT_TRUE(black(PixelAt(shot, 224, 728))) << "the hammer's handle " << std::hex << PixelAt(shot, 224, 728);
    EXPECT_TRUE(black(PixelAt(shot, 320, 728))) << "the saw's blade " << std::hex << PixelAt(shot, 320, 728);
    // The last cell's left half, where the hammer's head was: the saw's handle
    // is open there.
    EXPECT_FALSE(black(PixelAt(shot, 282, 700))) << std::hex << PixelAt(shot, 282, 700);
}

// The workshop played by clicks on a profile, from the hall: the items' walk
// opens the study's box, which shows the study's low door.
// In the workshop four quick clicks on the bare wall hide the pointer for two
// seconds: a gear clicked then meets nothing and stays. Then every find: the
// scene completes and leads back to the study; the saved game keeps both
// flags, every find picked and the scene's
// record, and the study's door is gone. The scene gallery's card opens only
// after that, and its replay starts the scene afresh.
TEST_F(EngineRun, DemoWorkshopSilhouettesArePlayedToTheEnd) {
    MakeDemoProfile();
    const auto replayFromGallery = [this] {
        auto env = Headless(200);
        env["PG50_START_LOCATION"] = "hocollector";
        env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(90, 712, 322) +
                            ClickAt(120, 512, 512);
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    };
    const stRun locked = replayFromGallery();
    ExpectClean(locked);
    EXPECT_NE(locked.output.find("Game state hocollector entered"), std::string::npos) << locked.output;
    EXPECT_EQ(locked.output.find("Location workshop entered"), std::string::npos) << locked.output;

    auto env = Headless(1300);
    env["PG50_START_LOCATION"] = "hall";
    std::string input = std::string(kItemsHalfway) + kItemsToTheBox + ClickAt(600, 980, 400) +
                        ClickAt(660, 30, 400) + ClickLocationObject("study", 720, "workshop");
    for (int frame = 790; frame <= 826; frame += 12) input += ClickAt(frame, 640, 250);
    input += ClickLocationObject("workshop", 860, "gear_1") + PlayTheWorkshop(970);
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output,
                        {"click 0 on box", "Location study entered", "Play screen: click 0 on workshop",
                         "Game state hog_by_form entered", "Play screen: click 0 on workshop",
                         "Play screen: click 0 on workshop", "Play screen: click 0 on workshop",
                         "Play screen: click 0 on nothing", "Play screen: click 0 on gear_1",
                         "Play screen: click 0 on screw_1", "Play screen: click 0 on screw_2",
                         "Play screen: click 0 on hammer", "Play screen: click 0 on crowbar",
                         "Play screen: click 0 on crate", "Play screen: click 0 on saw", "Location study entered",
                         "Flag complete_workshop = 1", "Game state play entered"}))
        << run.output;
    // The gear clicked during the penalty was not found then.
    EXPECT_EQ(hoe_test::CountOf(run.output, "click 0 on gear_1"), 1u) << run.output;
    // Back in the study the low door is gone: the floor shows where it stood.
    const uint32_t floor = PixelAt(shot, 176, 650);
    EXPECT_LT(int((floor >> 16) & 0xFF), 90) << std::hex << floor;

    const PG50::TPrefsDB database(true);
    auto flags = DecodeRecord(database, "game_flags");
    ASSERT_TRUE(flags);
    const rapidjson::Value& set = (*flags)["game_flags"];
    for (const char* flag : {"complete_workshop", "workshop_done"})
        EXPECT_TRUE(set.HasMember(flag) && set[flag].IsBool() && set[flag].GetBool()) << flag;
    auto workshop = DecodeRecord(database, "workshop");
    ASSERT_TRUE(workshop);
    const rapidjson::Value& record = (*workshop)["workshop"];
    ASSERT_TRUE(record.HasMember("workshop") && record["workshop"].IsObject());
    const rapidjson::Value& root = record["workshop"];
    const auto picked = [](const rapidjson::Value& objects, const char* name) {
        return objects.HasMember(name) && objects[name].IsObject() && objects[name].HasMember("picked") &&
               objects[name]["picked"].IsBool() && objects[name]["picked"].GetBool();
    };
    for (const char* name : {"gear_1", "gear_2", "gear_3", "screw_1", "screw_2", "hammer", "saw"})
        EXPECT_TRUE(picked(root, name)) << name;
    EXPECT_TRUE(DecodeRecord(database, "hog_by_form")) << "the scene's own record";

    // The gallery's replay starts the scene afresh: it is not done at once.
    const stRun replay = replayFromGallery();
    ExpectClean(replay);
    EXPECT_TRUE(InOrder(replay.output, {"Game state hocollector entered", "Location workshop entered",
                                        "Game state hog_by_form entered"}))
        << replay.output;
    EXPECT_EQ(hoe_test::CountOf(replay.output, "Location hocollector entered"), 1u) << replay.output;
}


// The demo's ending, from a test start in the hall on a profile whose saved
// game has everything done: the music box has come out, its click plays the
// last cutscene, skipped by its button, whose end
// saves "demo_complete" and moves on to the credits; their Back returns to the
// main menu itself, not to its extras, which the player never opened. The
// saved game continues in the hall, not in the credits. With any one flag
// missing the box stays away and its place takes no click.
TEST_F(EngineRun, DemoEndingPlaysOnceEverythingIsDoneAndTheCreditsReturnToTheMenu) {
    const std::vector<std::string> flags = EndingFlags();
    ASSERT_GE(flags.size(), 10u);
    for (const std::string& flag : flags) EXPECT_EQ(flag.find_first_of(" ()"), std::string::npos) << flag;
    const std::string clickBox = ClickAt(120, 920, 476);
    {
        std::vector<std::string> missing(flags.begin() + 1, flags.end());
        const hoe_test::ScopedEnv data("XDG_DATA_HOME", (work + "/partial").c_str());
        MakeDemoProfileWithFlags(missing);
        auto env = Headless(200);
        env["XDG_DATA_HOME"] = work + "/partial";
        env["PG50_START_LOCATION"] = "hall";
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + clickBox;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        // The click reached the hall, and only its background took it.
        ASSERT_TRUE(InOrder(run.output, {"Location hall entered", "Play screen: click 0 on hall"})) << run.output;
        EXPECT_EQ(run.output.find("on music_box"), std::string::npos) << flags.front() << "\n" << run.output;
        EXPECT_EQ(run.output.find("Flag demo_complete"), std::string::npos) << run.output;
    }

    MakeDemoProfileWithFlags(flags);
    auto env = Headless(420);
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + clickBox + ClickAt(200, 932, 40) +
                        ClickAt(330, 512, 722);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Location hall entered", "Play screen: click 0 on music_box",
                                     "Game state cutscene entered",
                                     "Location credits entered", "Game state credits entered",
                                     "Game state main_menu entered"}))
        << run.output;
    EXPECT_TRUE(ShowsPicture(shot, "../gui/buttons/normal.png", 20, 30, 432, 560)) << "the menu's Play";
    EXPECT_FALSE(ShowsPicture(shot, "extras/extras_back.png", 512, 500, 0, 0)) << "the extras' board";

    const PG50::TPrefsDB database(true);
    auto saved = DecodeRecord(database, "game_flags");
    ASSERT_TRUE(saved);
    const rapidjson::Value& set = (*saved)["game_flags"];
    EXPECT_EQ(RecordInt(set, "demo_complete"), 1);
    for (const std::string& flag : flags) EXPECT_EQ(RecordInt(set, flag.c_str()), 1) << flag;
    auto controller = DecodeRecord(database, "game_controller");
    ASSERT_TRUE(controller);
    const rapidjson::Value& keys = (*controller)["game_controller"];
    ASSERT_TRUE(keys.HasMember("current_location") && keys["current_location"].IsString());
    EXPECT_STREQ(keys["current_location"].GetString(), "hall");
}

namespace {

// One of the nine puzzles: its location, its screen, and the location its
// way back is named after and leads to.
struct stPuzzleWay {
    const char* location;
    const char* state;
    const char* back;
};

void PrintTo(const stPuzzleWay& puzzle, std::ostream* out) {
    *out << puzzle.location;
}

class PuzzleWayBack : public EngineRun, public testing::WithParamInterface<stPuzzleWay> {
protected:
    // A test start in the puzzle on a demo profile of the run's own, the
    // splash skipped by a click, then the clicks.
    stRun Play(int frames, const std::string& clicks) {
        auto env = OnOwnProfile("data-" + std::to_string(++m_runs), GetParam().location, frames);
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + clicks;
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    }

    int m_runs = 0;
};

}  // namespace

// Every puzzle shows its way back as the same arrow in the top-left corner,
// and the panel's discs say what they are: help, a question mark, answers a
// click with the puzzle's rule in the message box over the top of the
// puzzle, and the skip, just started, is veiled by its hourglass while it
// recharges. A click on the arrow leaves the puzzle, unsolved, for the
// location the arrow is named after.
TEST_P(PuzzleWayBack, ShowsItsArrowAndHelpAndLeavesByTheArrow) {
    const stPuzzleWay& puzzle = GetParam();
    stRun run = Play(180, ClickAt(130, 28, 740));
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {std::string("Game state ") + puzzle.state + " entered"})) << run.output;
    EXPECT_TRUE(ShowsPicture(shot, "puzzles/arrow_left.png", 30, 24, 16, 16));
    // The question mark's dot, light on the blue disc.
    EXPECT_TRUE(ShowsPicture(shot, "../gui/minigame/help.png", 23, 35, 4, 716));
    const uint32_t dot = PixelAt(shot, 4 + 23, 716 + 35);
    EXPECT_GT(std::min({(dot >> 16) & 0xFFu, (dot >> 8) & 0xFFu, dot & 0xFFu}), 200u) << std::hex << dot;
    EXPECT_TRUE(ShowsPicture(shot, "../gui/minigame/skip_wait.png", 40, 55, 944, 688));
    const std::string background = BackgroundOf(puzzle.location);
    ASSERT_FALSE(background.empty());
    EXPECT_GT(CoveredShare(shot, background, 96, 200, 824), 0.9) << "no help message";
    // The message leaves the panel's buttons along the top uncovered.
    EXPECT_TRUE(ShowsPicture(shot, "extras/btn_menu.png", 24, 6, 804, 8));

    run = Play(200, ClickAt(130, 40, 40));
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {std::string("Game state ") + puzzle.state + " entered",
                                     std::string("Location ") + puzzle.back + " entered"}))
        << run.output;
    EXPECT_EQ(run.output.find(std::string("Minigame ") + puzzle.state + " complete"), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(
    Demo, PuzzleWayBack,
    testing::Values(stPuzzleWay{"crest", "minigame_coat_of_arms", "study"},
                    stPuzzleWay{"cupboard", "minigame_tiles_shift", "study"},
                    stPuzzleWay{"dusty_mirror", "minigame_erasing", "garden"},
                    stPuzzleWay{"court", "minigame_stones", "hall"},
                    stPuzzleWay{"lever_box", "minigame_levers", "garden"},
                    stPuzzleWay{"chess", "minigame_minichess", "tower"},
                    stPuzzleWay{"fifteen", "minigame_fifteen", "tower"},
                    stPuzzleWay{"moons", "minigame_moons", "tower"},
                    stPuzzleWay{"chains", "minigame_rounds_chain", "tower"}),
    [](const testing::TestParamInfo<stPuzzleWay>& info) { return std::string(info.param.location); });

// The ways between the locations along their edges show an arrow where the
// edge takes the click: the hall's into the study, the study's and the
// garden's back to the hall, the tower's back to the garden.
TEST_F(EngineRun, DemoLocationEdgesShowTheirWays) {
    struct stCase {
        const char* location;
        const char* picture;
        int pictureX, left, top;  // an opaque pixel's column; the picture's corner
        const char* leadsTo;
    };
    for (const stCase& edge : {stCase{"hall", "puzzles/arrow_left.png", 30, 16, 440, "study"},
                               stCase{"study", "puzzles/arrow_right.png", 17, 964, 440, "hall"},
                               stCase{"garden", "puzzles/arrow_left.png", 30, 8, 520, "hall"},
                               stCase{"tower", "puzzles/arrow_left.png", 30, 8, 360, "garden"}}) {
        SCOPED_TRACE(edge.location);
        auto env = OnOwnProfile(edge.location, edge.location, 230);
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + "30 move 500 300;";
        stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        EXPECT_TRUE(ShowsPicture(shot, edge.picture, edge.pictureX, 24, edge.left, edge.top));

        env["PG50_FRAME_LIMIT"] = "290";
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(200, edge.left + 24, edge.top + 24);
        run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        EXPECT_TRUE(InOrder(run.output, {std::string("Location ") + edge.location + " entered",
                                         std::string("Location ") + edge.leadsTo + " entered"}))
            << run.output;
    }
}

// A puzzle's tool in the hand does not keep the player in it: with the
// mirror's sponge, a shield of the crest or a chess piece on the pointer, the
// click on the arrow is an item use, and it leads out all the same.
TEST_F(EngineRun, DemoPuzzlesAreLeftWithAToolInHand) {
    struct stCase {
        const char* location;
        int x, y;
        const char* taken;  // what the click that takes the tool reports
        const char* back;
    };
    for (const stCase& puzzle : {stCase{"dusty_mirror", 160, 500, "sponge", "garden"},
                                 stCase{"crest", 248, 356, "hook_a", "study"},
                                 stCase{"chess", 362, 218, "p0", "tower"}}) {
        SCOPED_TRACE(puzzle.location);
        auto env = OnOwnProfile(puzzle.location, puzzle.location, 260);
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(130, puzzle.x, puzzle.y) + "150 move 300 300;" +
                            ClickAt(170, 40, 40);
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        EXPECT_TRUE(InOrder(run.output, {std::string("Play screen: click 0 on ") + puzzle.taken,
                                         std::string("Play screen: click 0 on ") + puzzle.back,
                                         std::string("Location ") + puzzle.back + " entered"}))
            << run.output;
    }
}

// The finished mirror gives the pointer back: rubbed clean, it puts the
// sponge away, so where the pointer rests the wall shows, as it does where
// the sponge lay.
TEST_F(EngineRun, DemoFinishedMirrorPutsTheSpongeAway) {
    int frame = 110;
    std::string input = ClickAt(24, 500, 400) + ClickAt(100, 160, 500) + RubTheMirror(frame);
    input += std::to_string(frame + 10) + " move 860 600;";
    MakeDemoProfile();
    auto env = Headless(frame + 40);
    env["PG50_START_LOCATION"] = "dusty_mirror";
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Minigame minigame_erasing complete"})) << run.output;
    EXPECT_TRUE(ShowsPicture(shot, "backgrounds/dusty_mirror.png", 860, 600, 0, 0));
    EXPECT_TRUE(ShowsPicture(shot, "backgrounds/dusty_mirror.png", 192, 524, 0, 0));
}

// The lever box left unsolved and played on: one lever pulled, the arrow
// leads back to the garden; the box, entered again from there, keeps that
// lever down, and the other two complete it, back to the garden.
TEST_F(EngineRun, DemoLeverBoxIsLeftUnsolvedAndFinishedOnReturn) {
    MakeDemoProfileWithFlags({"box_opened"});
    auto env = Headless(480);
    env["PG50_START_LOCATION"] = "lever_box";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(130, 354, 368) + ClickAt(160, 40, 40) +
                        ClickLocationObject("garden", 280, "lever_box") + ";" + ClickAt(380, 504, 368) +
                        ClickAt(400, 654, 368);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Game state minigame_levers entered", "Location garden entered",
                                     "Location lever_box entered", "Game state minigame_levers entered",
                                     "Minigame minigame_levers complete", "Location garden entered"}))
        << run.output;
}

// The tower's doors show which of its puzzles are solved: on a profile with
// the sliding picture and the moons done, their doors wear the green tick,
// the chess table's and the chains' do not.
TEST_F(EngineRun, DemoTowerDoorsShowTheSolvedPuzzles) {
    MakeDemoProfileWithFlags({"minigame_fifteen_complete", "minigame_moons_complete"});
    auto env = Headless(150);
    env["PG50_START_LOCATION"] = "tower";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + "100 move 600 650;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location tower entered"})) << run.output;
    // The tick's green at its left, over the door's wood; the doors stand at
    // x 150, 350, 550 and 750.
    for (const auto& [left, solved] : std::vector<std::pair<int, bool>>{{150, false}, {350, true}, {550, true},
                                                                        {750, false}})
        EXPECT_EQ(bool(ShowsPicture(shot, "sprites/solved_mark.png", 12, 32, left + 32, 220 + 56)), solved) << left;
}

// The chess table's reset disc puts the pieces back where they started: a
// rook lifted from the top-left square and put down at the foot of the
// board is back on its square after the click.
TEST_F(EngineRun, DemoChessResetPutsThePiecesBack) {
    MakeDemoProfile();
    auto env = Headless(260);
    env["PG50_START_LOCATION"] = "chess";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(130, 362, 218) + ClickAt(160, 462, 518) +
                        ClickAt(200, 80, 740) + "240 move 600 650;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on p0", "Play screen: click 0 on p13",
                                     "Play screen: click 0 on minigame_reset"}))
        << run.output;
    // The rook's mark, on the top-left square and no longer on the one below.
    EXPECT_TRUE(ShowsPicture(shot, "sprites/chess_rook.png", 60, 50, 312, 168));
    EXPECT_FALSE(ShowsPicture(shot, "sprites/chess_rook.png", 60, 50, 412, 468));
}
