// How the demo's puzzles, scenes and credits end for the player: a finished
// puzzle or scene says so in the message strip, and its words are still up
// two seconds later in the location it leads on to; the credits come to rest
// with the badge and every line in view.
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/demo_run.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::ClickLocationObject;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::PixelAt;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

// Clicks on a location's objects by name, `apart` frames apart from the
// frame on; the frame after the last is left in `frame`.
std::string ClickObjects(const std::string& location, int& frame, const std::vector<const char*>& names,
                         int apart) {
    std::string input;
    for (const char* name : names) {
        input += ClickLocationObject(location, frame, name);
        frame += apart;
    }
    return input;
}

struct stFinish {
    const char* name;
    const char* location;
    // The clicks that finish it (after the splash's), and the frame of the
    // shot: two seconds (125 frames) after the last.
    std::string input;
    int shotAt;
    bool autoplay;
    // What the output says, in order: it is finished and the location it
    // leads to is entered (a scene's flags are written on that entry).
    std::vector<std::string> said;
};

std::vector<stFinish> Finishes() {
    std::vector<stFinish> cases;
    // The crest: blue onto its hook (green comes into the hand), green onto
    // its own (red comes), red onto the first.
    std::string crest;
    for (int hook = 0, frame = 130; hook < 4; ++hook, frame += 20)
        crest += ClickAt(frame, std::vector<int>{248, 508, 768, 248}[size_t(hook)], 356);
    cases.push_back({"crest", "crest", crest, 190 + 125, false,
                     {"Minigame minigame_coat_of_arms complete", "Location study entered"}});
    // The court: each stone one place to the left, the leftmost first.
    std::string court;
    int frame = 130;
    for (int place = 1; place <= 6; ++place, frame += 30)
        court += ClickAt(frame, 152 + 120 * place, 360) + ClickAt(frame + 10, 152 + 120 * (place - 1), 360);
    cases.push_back({"court", "court", court, frame - 20 + 125, false,
                     {"Minigame minigame_stones complete", "Location hall entered"}});
    // The lever box by its three levers, and by automatic play, which
    // completes it without them (as a skip does) some two seconds in; its
    // next step, some 1.3 s after the garden is entered, goes on to the
    // sundial's cutscene, so the shot is taken before it.
    cases.push_back({"lever box", "lever_box", ClickAt(130, 354, 368) + ClickAt(145, 504, 368) + ClickAt(160, 654, 368),
                     160 + 125, false, {"Minigame minigame_levers complete", "Location garden entered"}});
    cases.push_back({"lever box, automatic play", "lever_box", "", 220, true,
                     {"Minigame minigame_levers complete", "Location garden entered"}});
    // A scene: its things clicked `apart` frames apart, then the last one
    // `wait` frames after, once it shows; it leads back to `leadsTo`.
    const auto scene = [&cases](const char* name, const std::vector<const char*>& things, int apart,
                                const char* last, int wait, const char* leadsTo) {
        int at = 90;
        std::string input = ClickObjects(name, at, things, apart);
        input += ClickLocationObject(name, at + wait, last);
        cases.push_back({name, name, input, at + wait + 125, false,
                         {std::string("Location ") + leadsTo + " entered",
                          std::string("Flag complete_") + name + " = 1"}});
    };
    // The workshop: every shape, the crowbar used on the crate, and the saw
    // it gave up once it has faded in.
    scene("workshop", {"gear_1", "gear_2", "screw_1", "gear_3", "screw_2", "hammer", "crowbar", "crate"}, 15, "saw",
          30, "study");
    // The pantry: the three pairs, each thing once the one before has
    // flown, then the ladle once its slot shows.
    scene("pantry", {"cheese_1", "cheese_2", "jar_1", "jar_2", "apple_red", "apple_green"}, 40, "ladle", 90,
          "garden");
    // The cellar: the list, the hook hung on the shelf, and the lantern once
    // it has come out of the dark.
    scene("cellar", {"bottle_1", "bottle_2", "bottle_3", "jug", "bell", "horseshoe", "hook", "shelf"}, 15, "lantern",
          60, "hall");
    return cases;
}

// Each finished in a run of its own, on a profile of its own; the pointer
// rests below the strip.
TEST_F(EngineRun, DemoFinishedPuzzleOrSceneSaysSoWhereItLeads) {
    int n = 0;
    for (const stFinish& c : Finishes()) {
        SCOPED_TRACE(c.name);
        const std::string data = work + "/profile_" + std::to_string(n++);
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags({"box_opened"});
        }
        auto env = Headless(c.shotAt);
        env["XDG_DATA_HOME"] = data;
        env["PG50_TEST_MODE"] = "1";
        env["PG50_START_LOCATION"] = c.location;
        if (c.autoplay) env["PG50_AUTOPLAY"] = "1";
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + c.input + std::to_string(c.shotAt - 20) + " move 600 650;";
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        std::vector<std::string> said = {std::string("Location ") + c.location + " entered"};
        said.insert(said.end(), c.said.begin(), c.said.end());
        ASSERT_TRUE(InOrder(run.output, said)) << run.output;
        EXPECT_GT(hoe_e2e::MessageStripShare(shot), 0.8) << "no message two seconds after";
    }
}

// What each puzzle looks like where the player meets it: the lever box's
// inside is its grey iron cabinet (the lamp above the levers, the plate
// with their grooves); the dusty mirror is the garden's oval one, its dust
// only on the glass, so the wall shows at the corners of the dust's square;
// and each tower door bears its puzzle's sign on a plaque below the tick.
TEST_F(EngineRun, DemoPuzzlesLookLikeWhatTheGardenAndTheTowerShow) {
    struct stLook {
        const char* picture;
        int x, y, left, top;
    };
    struct stPlace {
        const char* location;
        std::vector<stLook> looks;
    };
    const std::vector<stPlace> places = {
        {"lever_box", {{"backgrounds/lever_box.png", 504, 190, 0, 0}, {"backgrounds/lever_box.png", 420, 300, 0, 0}}},
        {"dusty_mirror",
         {{"puzzles/dust.png", 128, 128, 384, 192},
          {"backgrounds/dusty_mirror.png", 390, 198, 0, 0},
          {"backgrounds/dusty_mirror.png", 634, 442, 0, 0}}},
        {"tower",
         {{"sprites/emblem_chess.png", 28, 30, 186, 370},
          {"sprites/emblem_fifteen.png", 20, 20, 386, 370},
          {"sprites/emblem_moons.png", 18, 28, 586, 370},
          {"sprites/emblem_chains.png", 14, 28, 786, 370}}},
    };
    int n = 0;
    for (const stPlace& place : places) {
        SCOPED_TRACE(place.location);
        const std::string data = work + "/profile_" + std::to_string(n++);
        {
            const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
            MakeDemoProfileWithFlags({"box_opened"});
        }
        auto env = Headless(150);
        env["XDG_DATA_HOME"] = data;
        env["PG50_TEST_MODE"] = "1";
        env["PG50_START_LOCATION"] = place.location;
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + "100 move 1000 20;";
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_NE(run.output.find(std::string("Location ") + place.location + " entered"), std::string::npos)
            << run.output;
        for (const stLook& look : place.looks)
            EXPECT_TRUE(ShowsPicture(shot, look.picture, look.x, look.y, look.left, look.top));
    }
}

// The light letters' pixels in the shot's rows from y0 to y1 (excluded),
// between x 380 and 650; the picture is read once.
int LettersIn(const std::string& shot, int y0, int y1) {
    SDL_Surface* loaded = IMG_Load(shot.c_str());
    SDL_Surface* argb = loaded ? SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0) : nullptr;
    SDL_FreeSurface(loaded);
    if (!argb) return 0;
    int letters = 0;
    for (int y = std::max(y0, 0); y < std::min(y1, argb->h); ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(argb->pixels) + y * argb->pitch);
        for (int x = 380; x < std::min(650, argb->w); ++x) {
            if (((row[x] >> 16) & 0xFF) > 200 && (row[x] & 0xFF) < 215) ++letters;
        }
    }
    SDL_FreeSurface(argb);
    return letters;
}

// The credits some eight seconds after they open on a test start, once
// their board has come to rest (nothing moves them after that): the badge
// at the top of the screen, clear of its edge, the two names below it and
// the thanks' line further down, all on the dark board, which ends at the
// Back button.
TEST_F(EngineRun, DemoCreditsComeToRestWithEveryLineInView) {
    auto env = OnOwnProfile("credits", "credits", 520);
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + "480 move 900 650;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location credits entered", "Game state credits entered"})) << run.output;
    // The board from y 0: the badge centred on its 600 pixels from x 212.
    EXPECT_TRUE(ShowsPicture(shot, "extras/badge.png", 48, 32, 464, 0));
    EXPECT_TRUE(ShowsPicture(shot, "extras/badge.png", 48, 56, 464, 0));
    EXPECT_GT(LettersIn(shot, 135, 200), 200) << "no names";
    EXPECT_GT(LettersIn(shot, 290, 320), 100) << "no thanks";
    // The board's foot: dark just above the Back button's top, the garden
    // beside the button below it.
    const auto board = [this](int x, int y) {
        const uint32_t pixel = PixelAt(shot, x, y);
        return std::abs(int((pixel >> 16) & 0xFF) - 25) < 12 && std::abs(int((pixel >> 8) & 0xFF) - 20) < 12 &&
               std::abs(int(pixel & 0xFF) - 35) < 12;
    };
    EXPECT_TRUE(board(230, 699));
    EXPECT_FALSE(board(230, 700));
    // Nothing of the badge touches the screen's top edge: the board's dark
    // all along its first rows above it.
    int touching = 0;
    for (int y = 0; y < 4; ++y)
        for (int x = 464; x < 560; ++x) touching += board(x, y) ? 0 : 1;
    EXPECT_EQ(touching, 0);
}

}  // namespace
