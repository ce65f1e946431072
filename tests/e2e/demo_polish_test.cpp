// Small things a new player sees in the demo, each where a picture shows it:
// the abilities strip's tray round the lantern, the garden's watering can
// against the grass and back there when let go over the bar, the hall's
// crate stopped above the inventory bar, the in-game menu's Options in the
// place of its panel, the owl on its page of
// the bestiary, the shop's print sold with no price left over it and a
// purchase refused, the goal reached and its OK, the collections' line before
// the first piece, the gallery's card without a close cross, the new-player
// dialog's empty OK and the menu's Play under that dialog, the study shelf's
// voice line written out, the menu's sun kept round; and the extras' videos
// playing a clip, a double-clicked thumbnail too, and their page after a
// cutscene with only its own line under the thumbnails.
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
using hoe_e2e::CountPixels;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::LitClipCells;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::MessageStripShare;
using hoe_e2e::PixelAt;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::ToTheExtrasVideos;
using hoe_e2e::stRun;

struct stPolishCase {
    const char* name;
    // Null: a start in the main menu, the first (with no profile) unless
    // there are flags.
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

// A dark red line of text on the dialog's paper; the red of a close cross.
int RedPixels(const std::string& shot, int x0, int y0, int x1, int y1) {
    return CountPixels(shot, x0, y0, x1, y1, [](int r, int g, int b) { return r > 120 && g < 90 && b < 80; });
}

// Dark brown ink on light paper.
int InkPixels(const std::string& shot, int x0, int y0, int x1, int y1) {
    return CountPixels(shot, x0, y0, x1, y1, [](int r, int g, int b) { return r + g + b < 400; });
}

// The buttons' light label on their brown wood.
int LabelPixels(const std::string& shot, int x0, int y0, int x1, int y1) {
    return CountPixels(shot, x0, y0, x1, y1, [](int r, int g, int b) { return r > 200 && g > 190 && b > 160; });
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

// How many pixels of the rectangle (x0, y0)..(x1, y1), ends excluded, differ
// between two shots of one size by more than a rounding; -1 when either does
// not load.
int DifferingPixels(const std::string& one, const std::string& other, int x0, int y0, int x1, int y1) {
    SDL_Surface* pictures[2] = {};
    for (int i = 0; i < 2; ++i) {
        SDL_Surface* loaded = IMG_Load((i == 0 ? one : other).c_str());
        pictures[i] = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
        SDL_FreeSurface(loaded);
    }
    int differing = -1;
    if (pictures[0] && pictures[1] && pictures[0]->w == pictures[1]->w && pictures[0]->h == pictures[1]->h) {
        differing = 0;
        const auto at = [&](int i, int x, int y) {
            return reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(pictures[i]->pixels) +
                                                     y * pictures[i]->pitch)[x];
        };
        for (int y = std::max(y0, 0); y < std::min(y1, pictures[0]->h); ++y) {
            for (int x = std::max(x0, 0); x < std::min(x1, pictures[0]->w); ++x)
                differing += ChannelDifference(at(0, x, y), at(1, x, y)) > 6 ? 1 : 0;
        }
    }
    SDL_FreeSurface(pictures[0]);
    SDL_FreeSurface(pictures[1]);
    return differing;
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
        // Carried onto the inventory bar and let go there, the can goes back
        // to its place in the grass rather than under the bar, out of reach.
        {"watering can let go over the bar",
         "garden",
         {},
         kSkip + "90 move 330 600; 91 down 330 600; 93 move 420 680; 94 move 500 740; 96 up 500 740;"
                 "170 move 600 300;",
         [](const std::string& shot) {
             for (const auto& [x, y] : {std::pair{10, 30}, {30, 18}, {20, 36}, {50, 34}})
                 EXPECT_TRUE(ShowsPicture(shot, "sprites/watering_can.png", x, y, 300, 580));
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
        // The note read, its goal reached: the popup says so over the goal's
        // words, and its button reads OK.
        {"goal reached",
         "study",
         {"goals_on"},
         kSkip + ClickAt(120, 510, 650) + ClickAt(150, 510, 380) + "170 move 900 700;",
         [](const std::string& shot) {
             EXPECT_GT(InkPixels(shot, 372, 318, 652, 346), 60) << "no line above the goal";
             EXPECT_GT(InkPixels(shot, 372, 350, 652, 396), 60) << "the goal";
             EXPECT_GT(LabelPixels(shot, 440, 410, 584, 442), 30) << "a button without a label";
         }},
        // The print asked for with an empty purse: a note under the wares
        // says why nothing happened.
        {"shop refused",
         "hall",
         {},
         kSkip + ClickAt(100, 996, 32) + "125 move 340 300;" + ClickAt(140, 348, 308),
         [](const std::string& shot) {
             for (const auto& [x, y] : {std::pair{1, 1}, {298, 70}, {4, 36}})
                 EXPECT_TRUE(ShowsPicture(shot, "extras/plaque.png", x, y, 362, 408));
         }},
        // The collections before the first piece: a line says what goes
        // there.
        {"collections",
         "hall",
         {},
         kSkip + ClickAt(100, 940, 32) + "125 move 900 700;",
         [](const std::string& shot) {
             EXPECT_GT(InkPixels(shot, 240, 196, 784, 236), 100) << "an empty panel";
         }},
        // A scene's card in the gallery has its Go and no close cross, which
        // would close nothing.
        {"gallery card",
         nullptr,
         {"complete_cellar"},
         kSkip + ClickAt(150, 930, 42) + ClickAt(170, 120, 582) + ClickAt(210, 312, 322) + "215 move 600 650;",
         [](const std::string& shot) {
             EXPECT_TRUE(ShowsPicture(shot, "../gui/buttons/normal.png", 20, 30, 432, 490)) << "the card's Go";
             EXPECT_EQ(RedPixels(shot, 742, 382, 761, 400), 0) << "a close cross";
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
        if (c.location || !c.flags.empty()) {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags(c.flags);
        }
        if (c.location) env["PG50_START_LOCATION"] = c.location;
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

// The first thumbnail clicked, the hall's painting: its clip plays over the
// page, one cell of it bright, and a few frames later another.
TEST_F(EngineRun, DemoVideosPlayAClipFromTheExtras) {
    const std::string input = ToTheExtrasVideos() + ClickAt(310, 402, 305);
    std::vector<int> lit;
    ASSERT_NO_FATAL_FAILURE(CellsLitByTheClip(input,
                                              {"Location garden entered", "Game state main_menu entered",
                                               "Main menu: click 0 on extras_videos",
                                               "Main menu: click 0 on thumb_painting"},
                                              lit));
    EXPECT_NE(lit[0], lit[1]) << "the clip stands still";
}

// A thumbnail double-clicked plays its clip as one click does: the second
// click, landing on the clip that has just come up over it, does not close
// it again (it flashed for a frame and the page of thumbnails was back).
TEST_F(EngineRun, DemoVideosClipOpenedByADoubleClickStaysUp) {
    auto env = OnOwnProfile("data", "hall", 346);
    env["PG50_INPUT"] = ToTheExtrasVideos() + ClickAt(310, 402, 305) + "314 down 402 305; 315 up 402 305;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Main menu: click 0 on extras_videos", "Main menu: click 0 on thumb_painting"}))
        << run.output;
    EXPECT_EQ(LitClipCells(shot).size(), 1u);
}

// The videos page opened from the main menu after the garden's cutscene
// (its first line shown, then Escape) draws the same line under the
// thumbnails as without a cutscene: the page's own "A clip is kept here ...",
// no subtitle of the cutscene written over it. The pointer rests outside the
// page in both runs.
TEST_F(EngineRun, DemoVideosPageAfterACutsceneShowsOnlyItsOwnLine) {
    const std::string toTheVideos = ClickAt(260, 828, 32) + ClickAt(280, 512, 506) + ClickAt(330, 930, 42) +
                                    ClickAt(350, 930, 582) + "370 move 900 700;";
    const std::string cutscene = ClickAt(120, 200, 580) + "200 keydown Escape; 201 keyup Escape;";
    std::vector<std::string> shots;
    for (const bool played : {false, true}) {
        SCOPED_TRACE(played ? "after the cutscene" : "no cutscene");
        auto env = OnOwnProfile(played ? "cutscene" : "none", "garden", 400);
        env["PG50_SCREENSHOT"] = work + (played ? "/cutscene.png" : "/none.png");
        env["PG50_INPUT"] = kSkip + (played ? cutscene : "") + toTheVideos;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        if (played) {
            ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on sundial", "Game state cutscene entered",
                                             "Game state play entered"}))
                << run.output;
        }
        ASSERT_TRUE(InOrder(run.output, {"Game state main_menu entered", "Main menu: click 0 on extras_videos"}))
            << run.output;
        shots.push_back(env["PG50_SCREENSHOT"]);
    }
    // The line's band across the page: the page's text box (282, 368) 480 x
    // 30 and the rows round it.
    const auto light = [](int r, int g, int b) { return r > 200 && g > 190 && b > 160; };
    EXPECT_GT(CountPixels(shots[0], 270, 360, 776, 406, light), 100) << "no line under the thumbnails";
    EXPECT_EQ(DifferingPixels(shots[0], shots[1], 270, 360, 776, 406), 0) << "the line differs after the cutscene";
}

}  // namespace
