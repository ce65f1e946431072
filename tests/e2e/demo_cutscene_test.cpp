// The demo's cutscenes and credits as a player meets them: a click in the
// cutscene's top bar, Next among it, steps to the next line while only Skip
// ends the cutscene, and the credits scroll up once they have been read.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "e2e/demo_run.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::EndingFlags;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::PixelAt;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

const std::string kSplash = ClickAt(24, 500, 400);

// Both letterbox bars in: the cutscene still plays.
testing::AssertionResult BarsIn(const std::string& shot) {
    for (int y : {20, 760}) {
        if (PixelAt(shot, 8, y) != 0xFF000000u)
            return testing::AssertionFailure() << "no bar at (8, " << y << "): " << std::hex << PixelAt(shot, 8, y);
    }
    return testing::AssertionSuccess();
}

struct stTopClick {
    const char* name;
    // Empty: no click, the first line still shows.
    std::string click;
};

// The garden's cutscene from the sundial (it starts at frame 122); about two
// seconds in, within its first line, a click in the top bar: on Next, or
// beside it. Some frames later the bars are still in, nothing was skipped,
// and the second line shows: the first one's sundial picture has gone from
// the icon holder in the bottom bar. Without a click the picture is there.
// The ending's cutscene, over the same template, does not give way to the
// credits on Next either.
TEST_F(EngineRun, DemoCutsceneNextStepsALineAndTheCutsceneGoesOn) {
    const std::string toTheSundial = kSplash + ClickAt(120, 200, 580);
    const std::vector<stTopClick> cases = {
        {"no click", ""},
        {"Next", ClickAt(250, 760, 40)},
        {"the bar left of Next", ClickAt(250, 300, 30)},
    };
    int n = 0;
    for (const stTopClick& c : cases) {
        SCOPED_TRACE(c.name);
        auto env = OnOwnProfile("garden_" + std::to_string(n++), "garden", 290);
        env["PG50_INPUT"] = toTheSundial + c.click;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on sundial", "Game state cutscene entered"}))
            << run.output;
        const std::string after = run.output.substr(run.output.find("Game state cutscene entered"));
        EXPECT_EQ(after.find("Game state play entered"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("cutscene_has_been_skipped"), std::string::npos) << run.output;
        EXPECT_TRUE(BarsIn(shot));
        const testing::AssertionResult sundial = ShowsPicture(shot, "sprites/sundial.png", 32, 40, 24, 688);
        if (c.click.empty()) {
            EXPECT_TRUE(sundial);
        } else {
            EXPECT_FALSE(sundial) << "still the first line";
        }
    }

    const std::string data = work + "/ending";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags(EndingFlags());
    }
    auto env = Headless(290);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = kSplash + ClickAt(120, 920, 476) + ClickAt(250, 760, 40);
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on music_box", "Game state cutscene entered"}))
        << run.output;
    EXPECT_EQ(run.output.find("Location credits entered"), std::string::npos) << run.output;
    EXPECT_TRUE(BarsIn(shot));
}

// The credits, some seven seconds after they open on a test start: two
// seconds after the screen opens the content starts to move up 40 pixels
// over four seconds, and its dark back with it. Its bottom edge, at y = 739
// while it stands, has come up all the way and rests on the Back button.
TEST_F(EngineRun, DemoCreditsScrollUpAfterTwoSeconds) {
    auto env = OnOwnProfile("credits", "credits", 480);
    env["PG50_INPUT"] = kSplash;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location credits entered", "Game state credits entered"})) << run.output;
    // Left of the Back button, along the column x = 230.
    const auto back = [this](int y) {
        const uint32_t pixel = PixelAt(shot, 230, y);
        return std::abs(int((pixel >> 16) & 0xFF) - 25) < 12 && std::abs(int((pixel >> 8) & 0xFF) - 20) < 12 &&
               std::abs(int(pixel & 0xFF) - 35) < 12;
    };
    int bottom = 767;
    while (bottom >= 0 && !back(bottom)) --bottom;
    ASSERT_GE(bottom, 0) << "no back in the shot";
    EXPECT_EQ(bottom, 739 - 40) << "the content has not risen 40 pixels";
    EXPECT_TRUE(back(bottom - 200)) << "the back has gaps";
}

}  // namespace
