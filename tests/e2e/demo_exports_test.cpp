// The extras' exports played by clicks into a documents folder that takes
// the first wallpaper but not the second nor the track: the panel's lines
// say that those failed, in place of the first wallpaper's success.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>

#include "e2e/demo_run.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfile;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// The x just past the rightmost light pixel (a letter of the panel's white
// text on its dark board) in the shot's rows y0 to y1 (excluded); 0 when
// there is none or the picture does not load.
int LettersEnd(const std::string& shot, int y0, int y1) {
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!argb) return 0;
    int end = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, argb->h); ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) {
            const uint32_t p = row[x];
            if (((p >> 16) & 0xFF) > 200 && ((p >> 8) & 0xFF) > 200 && (p & 0xFF) > 200) end = std::max(end, x + 1);
        }
    }
    SDL_FreeSurface(argb);
    return end;
}

// The menu's extras opened on a profile; the first wallpaper set, the second
// paged to and set, the first track saved; the pointer left off the panel.
// The same clicks once into a documents folder that takes everything and
// once into one where a folder stands at the second wallpaper's name and a
// file at the music folder's: there the wallpaper's line and the track's
// say that they could not be saved, each longer than the line that says
// where an export went, which the wallpaper's line said after the first.
TEST_F(EngineRun, DemoExtrasSayOnThePanelThatAnExportFailed) {
    MakeDemoProfile();
    const std::string home = work + "/home";
    const std::string game = home + "/Documents/hoengine_demo";
    const auto play = [&] {
        auto env = Headless(300);
        env["HOME"] = home;
        env["XDG_CONFIG_HOME"] = work + "/config";
        env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" + ClickAt(170, 930, 42) +
                            ClickAt(190, 472, 422) + ClickAt(210, 632, 367) + ClickAt(230, 472, 422) +
                            ClickAt(250, 840, 322) + "270 move 1000 740;";
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    };
    const std::string first = "SetWallpaper (test mode, nothing set): " + game + "/Wallpapers/1.jpg";
    const std::string second = "SetWallpaper (test mode, nothing set): " + game + "/Wallpapers/2.jpg";

    stRun run = play();
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {first, second})) << run.output;
    ASSERT_TRUE(std::filesystem::is_regular_file(game + "/Music/track_1.mp3"));
    const int savedWallpaper = LettersEnd(shot, 462, 488);
    const int savedTrack = LettersEnd(shot, 497, 523);
    ASSERT_GT(savedWallpaper, 200);
    ASSERT_GT(savedTrack, 200);

    std::filesystem::remove_all(home);
    std::filesystem::create_directories(game + "/Wallpapers/2.jpg/inside");
    hoe_test::WriteFile(game + "/Music", "not a folder");
    run = play();
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output,
                        {first, "SetWallpaper: The wallpaper could not be saved in Documents/hoengine_demo/Wallpapers",
                         "SaveMusic: The track could not be saved in Documents/hoengine_demo/Music"}))
        << run.output;
    EXPECT_EQ(run.output.find(second), std::string::npos) << "no wallpaper to set";
    // "could not be saved" in place of "is saved": ten letters more.
    EXPECT_GT(LettersEnd(shot, 462, 488), savedWallpaper + 40);
    EXPECT_GT(LettersEnd(shot, 497, 523), savedTrack + 40);
}

}  // namespace
