// Small things a new player sees in the demo, each where a picture shows it:
// the abilities strip's tray round the lantern, the garden's watering can
// against the grass, the hall's crate stopped above the inventory bar, the
// in-game menu's Options in the place of its panel, the owl on its page of
// the bestiary, the shop's print sold with no price left over it, the
// new-player dialog's empty OK and the menu's Play under that dialog, and
// the study shelf's voice line written out, and the menu's sun kept round.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "e2e/demo_run.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::BackgroundOf;
using hoe_e2e::ChannelDifference;
using hoe_e2e::ClickAt;
using hoe_e2e::EngineRun;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::MessageStripShare;
using hoe_e2e::PixelAt;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

struct stPolishCase {
    const char* name;
    // Null: the first start, with no profile, in the main menu.
    const char* location;
    std::vector<std::string> flags;
    std::string input;
    std::function<void(const std::string& shot)> check;
};

// Whether the screen's pixel (x, y) shows the location's own background:
// nothing is drawn over it there.
testing::AssertionResult ShowsBackground(const std::string& shot, const std::string& location, int x, int y) {
    const uint32_t seen = PixelAt(shot, x, y), under = PixelAt(BackgroundOf(location), x, y);
    if (ChannelDifference(seen, under) <= 6) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "something over " << location << " at (" << x << ", " << y
                                       << "): " << std::hex << seen << ", not " << under;
}

// How many pixels of the shot's rectangle (x0, y0)..(x1, y1), ends
// excluded, are red (a dark red line of text on the dialog's paper); the
// picture is read once.
int RedPixels(const std::string& shot, int x0, int y0, int x1, int y1) {
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!argb) return 0;
    int red = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, argb->h); ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = std::max(x0, 0); x < std::min(x1, argb->w); ++x) {
            const uint32_t pixel = row[x];
            if (((pixel >> 16) & 0xFF) > 120 && ((pixel >> 8) & 0xFF) < 90 && (pixel & 0xFF) < 80) ++red;
        }
    }
    SDL_FreeSurface(argb);
    return red;
}

// The bounding box's width and height of the shot's pale yellow pixels (the
// menu's sun) inside the rectangle (x0, y0)..(x1, y1); the picture is read once.
std::pair<int, int> YellowExtent(const std::string& shot, int x0, int y0, int x1, int y1) {
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!argb) return {0, 0};
    int left = x1, right = x0 - 1, top = y1, bottom = y0 - 1;
    for (int y = std::max(y0, 0); y < std::min(y1, argb->h); ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = std::max(x0, 0); x < std::min(x1, argb->w); ++x) {
            const uint32_t pixel = row[x];
            const int r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF), b = int(pixel & 0xFF);
            if (r > 235 && g > 205 && b > 100 && b < 185) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    SDL_FreeSurface(argb);
    return {right - left + 1, bottom - top + 1};
}

const std::string kSkip = ClickAt(24, 500, 400);

// Each case in a run of its own, 240 frames long. The pointer ends where
// the case leaves it.
TEST_F(EngineRun, DemoPolishWhatANewPlayerSees) {
    const std::vector<stPolishCase> cases = {
        // The strip opened by its button: its tray holds the lantern with a
        // margin all round, past the corner where the lantern ends.
        {"abilities strip",
         "garden",
         {"box_opened", "lantern_taken"},
         kSkip + ClickAt(150, 84, 636) + "170 move 600 300;",
         [](const std::string& shot) {
             EXPECT_TRUE(ShowsPicture(shot, "sprites/lantern.png", 24, 26, 120, 616));
             for (const auto& [x, y] : {std::pair{3, 3}, {60, 28}, {30, 52}, {60, 52}})
                 EXPECT_TRUE(ShowsPicture(shot, "sprites/abilities_strip.png", x, y, 112, 612));
         }},
        // The can's copper body and spout against the grass it stands on.
        {"watering can",
         "garden",
         {},
         kSkip + "170 move 600 300;",
         [](const std::string& shot) {
             for (const auto& [x, y] : {std::pair{10, 30}, {30, 18}, {20, 36}, {50, 34}}) {
                 EXPECT_TRUE(ShowsPicture(shot, "sprites/watering_can.png", x, y, 300, 580));
                 EXPECT_GT(ChannelDifference(PixelAt(shot, 300 + x, 580 + y),
                                             PixelAt(BackgroundOf("garden"), 300 + x, 580 + y)),
                           80)
                     << "(" << x << ", " << y << ")";
             }
         }},
        // Dragged down past the bar's top edge, the crate stops with its
        // bottom plank on the bar's edge (y 688), all of it in view.
        {"crate",
         "hall",
         {},
         kSkip + "90 move 166 606; 91 down 166 606; 93 move 166 660; 94 move 166 730; 96 up 166 730;"
                 "110 move 600 300;",
         [](const std::string& shot) {
             EXPECT_TRUE(ShowsPicture(shot, "sprites/crate.png", 36, 70, 130, 616));
             EXPECT_TRUE(ShowsPicture(shot, "sprites/crate.png", 36, 2, 130, 616));
         }},
        // Options opens in the panel's place: below the dialog (y 580 on)
        // neither the panel's Quit button nor its frame shows.
        {"in-game options",
         "hall",
         {},
         kSkip + ClickAt(140, 828, 32) + ClickAt(160, 512, 436) + "180 move 900 300;",
         [](const std::string& shot) {
             EXPECT_TRUE(ShowsPicture(shot, "../gui/frames/dialog_back.png", 4, 4, 256, 156)) << "the dialog";
             EXPECT_TRUE(ShowsBackground(shot, "hall", 512, 590)) << "the Quit button";
             EXPECT_TRUE(ShowsBackground(shot, "hall", 330, 646)) << "the panel's frame";
         }},
        // The owl found on the shed's roof, then the book's creatures: the
        // owl on the left-hand page, the spine bare.
        {"bestiary",
         "garden",
         {},
         kSkip + ClickAt(100, 660, 254) + ClickAt(140, 984, 636) + ClickAt(170, 568, 135) + "190 move 900 700;",
         [](const std::string& shot) {
             EXPECT_TRUE(ShowsPicture(shot, "sprites/owl.png", 48, 70, 324, 240));
             EXPECT_TRUE(ShowsPicture(shot, "sprites/owl.png", 34, 28, 324, 240)) << "an eye";
             for (int y : {100, 142})
                 EXPECT_TRUE(ShowsPicture(shot, "sprites/page.png", 280, y, 232, 150)) << "the spine at " << y;
         }},
        // The hall's gold coin buys the print, the pointer still on it:
        // above the print, where its price showed, the shop's paper.
        {"shop",
         "hall",
         {},
         kSkip + ClickAt(70, 166, 256) + ClickAt(100, 996, 32) + "125 move 340 300;" + ClickAt(140, 348, 308),
         [](const std::string& shot) {
             const uint32_t band = PixelAt(shot, 348, 308);
             EXPECT_GT(int((band >> 8) & 0xFF), int((band >> 16) & 0xFF) + 60) << "sold: " << std::hex << band;
             for (int x : {324, 348, 372})
                 EXPECT_TRUE(ShowsPicture(shot, "extras/screen_back.png", x - 192, 248 - 140, 192, 140))
                     << "a price over the sold print at " << x;
         }},
        // OK with no name: a red line under the field says what is wanted.
        {"empty name",
         nullptr,
         {},
         kSkip + ClickAt(150, 411, 451),
         [](const std::string& shot) {
             EXPECT_GT(RedPixels(shot, 312, 394, 712, 424), 100) << "no line under the field";
         }},
        // The dialog closed and opened again by Play, the pointer left on
        // Play: the button under the dialog shows its normal look.
        {"play under the dialog",
         nullptr,
         {},
         kSkip + ClickAt(150, 611, 451) + ClickAt(190, 511, 581),
         [](const std::string& shot) {
             for (const auto& [x, y] : {std::pair{20, 30}, {140, 12}})
                 EXPECT_TRUE(ShowsPicture(shot, "../gui/buttons/normal.png", x, y, 432, 560));
         }},
        // The menu's sun drifts against the pointer, the pointer far in a
        // corner: it stays round (it was squeezed into an oval).
        {"menu sun",
         nullptr,
         {},
         kSkip + "150 move 1020 20;",
         [](const std::string& shot) {
             const auto [width, height] = YellowExtent(shot, 760, 60, 1010, 360);
             EXPECT_GT(width, 60) << "no sun";
             EXPECT_LE(std::abs(width - height), 2) << width << " x " << height;
         }},
        // The shelf's voice line, with no sound device here: its words in
        // the message strip.
        {"shelf",
         "study",
         {},
         kSkip + ClickAt(150, 330, 400),
         [](const std::string& shot) { EXPECT_GT(MessageStripShare(shot), 0.9); }},
    };
    int n = 0;
    for (const stPolishCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string data = work + "/profile_" + std::to_string(n++);
        auto env = Headless(240);
        env["XDG_DATA_HOME"] = data;
        env["PG50_TEST_MODE"] = "1";
        if (c.location) {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags(c.flags);
            env["PG50_START_LOCATION"] = c.location;
        }
        env["PG50_INPUT"] = c.input;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        if (c.location) {
            ASSERT_NE(run.output.find(std::string("Location ") + c.location + " entered"), std::string::npos)
                << run.output;
        }
        c.check(shot);
    }
}

}  // namespace
