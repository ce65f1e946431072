// What the demo keeps for a player: the slot bar with the candle and the mark
// of a creature found come back when the game is continued in a new process.
#include <gtest/gtest.h>

#include <cctype>
#include <string>

#include "e2e/demo_run.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfile;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

// One thing looked at in a screenshot: a picture's opaque pixel (x, y) with
// the picture's corner at (left, top).
struct stLook {
    const char* picture;
    int x, y, left, top;
};

// Something done in a location before the game is quit through the in-game
// menu, and what the next process shows, or no longer shows, once Play has
// continued the game there.
struct stKept {
    const char* label;
    const char* location;
    std::string clicks;  // from frame 100 on; the in-game menu opens at 250
    stLook look;
    bool shown;
};

void PrintTo(const stKept& kept, std::ostream* out) {
    *out << kept.label;
}

const stKept kKept[] = {
    // The candle flies into the slot bar at the top left, which shows in
    // every location: its wax in the bar's one slot.
    {"candle", "hall", ClickAt(100, 436, 512), {"anim/candle.png", 16, 44, 187, 8}, true},
    // The owl found: the green mark beside the book until the book opens.
    {"owl", "garden", ClickAt(100, 660, 254), {"sprites/notifier_green.png", 8, 8, 952, 600}, true},
    {"owl, book looked at",
     "garden",
     ClickAt(100, 660, 254) + ClickAt(140, 984, 636) + ClickAt(200, 772, 170),
     {"sprites/notifier_green.png", 8, 8, 952, 600},
     false},
};

class KeptThings : public EngineRun, public testing::WithParamInterface<stKept> {};

TEST_P(KeptThings, ComeBackWhenTheGameIsContinued) {
    const stKept& kept = GetParam();
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfile();
    }
    auto env = Headless(400);
    env["XDG_DATA_HOME"] = data;
    env["PG50_TEST_MODE"] = "1";
    env["PG50_START_LOCATION"] = kept.location;
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + kept.clicks + ClickAt(250, 828, 32) + ClickAt(270, 512, 576);
    stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_NE(run.output.find("Play screen: click 0 on ingame_quit_btn"), std::string::npos) << run.output;

    env.erase("PG50_START_LOCATION");
    env["PG50_FRAME_LIMIT"] = "240";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(140, 512, 582) + "200 move 600 420;";
    run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(
        InOrder(run.output, {"Main menu: click 0 on play_btn", std::string("Location ") + kept.location + " entered"}))
        << run.output;
    const stLook& look = kept.look;
    EXPECT_EQ(bool(ShowsPicture(shot, look.picture, look.x, look.y, look.left, look.top)), kept.shown) << look.picture;
}

INSTANTIATE_TEST_SUITE_P(Demo, KeptThings, testing::ValuesIn(kKept), [](const testing::TestParamInfo<stKept>& info) {
    std::string name = info.param.label;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return name;
});

}  // namespace
