// What the demo keeps for a player and what it leaves clickable: the slot bar
// with the candle and the mark of a creature found come back when the game
// is continued in a new process; the messages at the top right let clicks
// through to the scene; a tool taken in a hidden-object scene rides the
// pointer once.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <string>
#include <vector>

#include "e2e/demo_run.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::BackgroundOf;
using hoe_e2e::ClickAt;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfile;
using hoe_e2e::PixelAt;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

// Whether the shot shows the location's own background at (x, y).
testing::AssertionResult ShowsBackground(const std::string& shot, const std::string& location, int x, int y) {
    const uint32_t want = PixelAt(BackgroundOf(location), x, y);
    const uint32_t seen = PixelAt(shot, x, y);
    if (hoe_e2e::ChannelDifference(want, seen) <= 6) return testing::AssertionSuccess();
    char colours[32];
    std::snprintf(colours, sizeof colours, "%08x, not %08x", unsigned(seen), unsigned(want));
    return testing::AssertionFailure() << location << "'s background not shown at (" << x << ", " << y
                                       << "): " << colours;
}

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

// What the play screen reports of the run's last click.
std::string LastClick(const std::string& output) {
    const std::string report = "Play screen: click 0 on ";
    const size_t at = output.rfind(report);
    if (at == std::string::npos) return std::string();
    const size_t from = at + report.size();
    return output.substr(from, output.find('\n', from) - from);
}

// A message at the top right raised by a click, and a click within its time
// on a spot it covers: the click goes to what the scene has there.
struct stMessage {
    const char* label;
    const char* location;
    const char* message;
    std::string raise;  // its clicks, from frame 100 on
    int frame, x, y;    // the click under it
    const char* under;  // what the click reports
};

TEST_F(EngineRun, DemoMessagesAtTheTopRightLetClicksThrough) {
    const std::vector<stMessage> cases = {
        {"money", "garden", "shop_money_message", ClickAt(100, 136, 616), 130, 958, 318, "map_piece_2"},
        {"map piece", "garden", "collections_message", ClickAt(100, 958, 318), 130, 850, 212, "gate_lamp"},
        // The third location seen: the study, whose own wall lies under it.
        {"award", "garden", "award_message", ClickAt(100, 30, 400) + ClickAt(160, 30, 400), 240, 850, 130, "study"},
    };
    int n = 0;
    for (const stMessage& c : cases) {
        SCOPED_TRACE(c.label);
        auto env = OnOwnProfile("profile_" + std::to_string(n++), c.location, 300);
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + c.raise + ClickAt(c.frame, c.x, c.y) + std::to_string(c.frame + 4) +
                            " move 600 420;";
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        EXPECT_EQ(run.output.find(std::string("click 0 on ") + c.message), std::string::npos) << run.output;
        EXPECT_EQ(LastClick(run.output), c.under) << run.output;
    }
}

// A tool taken in a hidden-object scene, the pointer then at (600, 400): the
// scene's own picture of it ("<tool>_on_cursor", placed at the pointer less
// its pivot) rides the pointer, and the item's picture from the inventory,
// centred on the pointer, is not drawn beside it.
struct stTool {
    const char* location;
    int x, y;         // the tool's click
    stLook onCursor;  // the scene's picture on the pointer
    stLook itemOwn;   // where the item's own picture would show
};

TEST_F(EngineRun, DemoToolsRideThePointerOnce) {
    const std::vector<stTool> cases = {
        {"workshop", 892, 216, {"workshop/crowbar.png", 9, 40, 568, 392}, {"workshop/crowbar.png", 8, 20, 588, 364}},
        {"cellar", 380, 644, {"cellar/hook.png", 20, 30, 560, 392}, {"cellar/hook.png", 20, 12, 580, 376}},
    };
    int n = 0;
    for (const stTool& c : cases) {
        SCOPED_TRACE(c.location);
        auto env = OnOwnProfile("profile_" + std::to_string(n++), c.location, 200);
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(100, c.x, c.y) + "140 move 600 400;";
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        ASSERT_NE(run.output.find("Location " + std::string(c.location) + " entered"), std::string::npos) << run.output;
        const stLook& on = c.onCursor;
        EXPECT_TRUE(ShowsPicture(shot, on.picture, on.x, on.y, on.left, on.top));
        const stLook& own = c.itemOwn;
        EXPECT_TRUE(ShowsBackground(shot, c.location, own.left + own.x, own.top + own.y));
    }
}

}  // namespace
