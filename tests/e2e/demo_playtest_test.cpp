// What a play-to-break tester found in the demo: the hint pressed again while
// it recharges took the click through to what lies beneath it (the study's
// way back, a hidden-object scene that counted misclicks); the lantern taken
// from the abilities tray and tried on a thing in the cellar went without a
// word; and the slide between the hall and the study left a black band
// between the rooms.
#include <gtest/gtest.h>

#include <string>

#include "e2e/demo_run.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// The hint's button, over the right edge of the screen.
constexpr int kHintX = 984, kHintY = 728;

// Pressed again at once, the recharging hint keeps the player in the study;
// in the cellar five quick presses on it set off no misclick penalty, so the
// bottle clicked next is taken.
TEST_F(EngineRun, DemoRechargingHintTakesTheClick) {
    const struct {
        const char* location;
        int presses;         // on the recharging hint, 5 frames apart
        std::string after;   // clicked once they are over
        const char* answer;  // what that click reaches
    } cases[] = {
        {"study", 1, "", nullptr},
        {"cellar", 5, ClickAt(180, 156, 502), "Play screen: click 0 on bottle_1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.location);
        auto env = OnOwnProfile(c.location, c.location, 220);
        std::string input = ClickAt(24, 500, 400) + ClickAt(100, kHintX, kHintY);
        for (int i = 0; i < c.presses; ++i) input += ClickAt(130 + 5 * i, kHintX, kHintY);
        env["PG50_INPUT"] = input + c.after;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        EXPECT_TRUE(InOrder(run.output, {std::string("Location ") + c.location + " shown",
                                         "Play screen: click 0 on hint", "Play screen: click 0 on nothing"}))
            << run.output;
        const size_t hint = run.output.find("Play screen: click 0 on hint");
        EXPECT_TRUE(hint == std::string::npos || run.output.find("Location", hint) == std::string::npos)
            << "a way out was taken\n"
            << run.output;
        if (c.answer) {
            EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on hint", c.answer})) << run.output;
        }
    }
}

// The lantern, taken from the abilities tray in the cellar and clicked on a
// bottle, says that it cannot be used there, as it does in a location. The
// game goes on in the study, which gives the lantern back, and down to the
// cellar through the hall.
TEST_F(EngineRun, DemoLanternTriedInTheCellarIsToldOff) {
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        hoe_e2e::MakeDemoProfileWithFlags({"box_opened", "lantern_taken"});
    }
    auto env = Headless(340);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "study";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(100, 980, 400) + ClickAt(160, 760, 630) +
                        ClickAt(240, 84, 636) + ClickAt(260, 144, 640) + ClickAt(290, 156, 502);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location cellar shown", "Play screen: click 0 on inv_lantern",
                                     "Play screen: click 0 on bottle_1"}))
        << run.output;
    EXPECT_GT(hoe_e2e::MessageStripShare(shot), 0.8) << "the message strip is up";
}

// Halfway through the slide from the hall into the study the two rooms touch:
// no black band between them, on a 4:3 screen and on a wide one (where the
// game is 171 pixels in from the left).
TEST_F(EngineRun, DemoSlideIntoTheStudyLeavesNoBandBetweenTheRooms) {
    const struct {
        const char* desktop;
        int left, width;  // of the game on the screen
    } cases[] = {{"", 0, 1024}, {"1366x768", 171, 1366}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        auto env = OnOwnProfile(std::string("wide") + std::to_string(c.width), "hall", 215);
        if (*c.desktop) env["PG50_DESKTOP_SIZE"] = c.desktop;
        env["PG50_INPUT"] = ClickAt(24, c.left + 500, 400) + ClickAt(200, c.left + 30, 460);
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on study", "Location study entered"})) << run.output;
        // The walls, above the interface's corners and the inventory bar.
        const int black =
            hoe_e2e::CountPixels(shot, 0, 120, c.width, 600, [](int r, int g, int b) { return r + g + b < 12; });
        EXPECT_LT(black, 200) << "black pixels";
    }
}

}  // namespace
