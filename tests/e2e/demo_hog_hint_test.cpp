// The demo's hidden-object scenes as the hint and the pointer meet them: in
// the pantry the hint rings only a thing that can be taken now, never the
// ladle before every pair is found; in the workshop a right click puts the
// carried crowbar back, and the hint puts it back before it chooses.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "e2e/demo_run.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::ClickLocationObject;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::Ringed;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

struct stPoint {
    int x = -1, y = -1;
};

// The middle of a scene object's area, as a click on it is aimed.
stPoint MiddleOf(const std::string& location, const std::string& name) {
    stPoint point;
    int frame = 0;
    std::sscanf(ClickLocationObject(location, 0, name).c_str(), "%d move %d %d", &frame, &point.x, &point.y);
    return point;
}

// The hint's ring is 96 across: a point 34 below the middle of what it rings
// lies on it.
bool RingedAt(const std::string& shot, const stPoint& middle) {
    return Ringed(shot, middle.x, middle.y + 34);
}

const char* const kPantryThings[] = {"jar_1", "jar_2", "cheese_1", "cheese_2", "apple_red", "apple_green"};

struct stPantryHint {
    const char* label;
    std::vector<const char*> found;  // clicked before the hint, from frame 60 on
    int press;                       // the frame the hint button is pressed
};

void PrintTo(const stPantryHint& hint, std::ostream* out) {
    *out << hint.label;
}

class PantryHint : public EngineRun, public testing::WithParamInterface<stPantryHint> {};

// Until every pair is found the ladle takes no clicks; the hint rings one of
// the things left instead.
TEST_P(PantryHint, RingsOnlyAThingThatCanBeTaken) {
    const stPantryHint& hint = GetParam();
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags({"box_opened"});
    }
    auto env = Headless(hint.press + 70);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "pantry";
    env["PG50_TEST_MODE"] = "1";
    std::string input = ClickAt(24, 500, 400);
    int frame = 60;
    for (const char* name : hint.found) {
        input += ClickLocationObject("pantry", frame, name);
        frame += 40;
    }
    input += ClickAt(hint.press, 984, 728) + std::to_string(hint.press + 20) + " move 600 300;";
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Game state hog_pairs entered", "click 0 on hint"})) << run.output;
    EXPECT_FALSE(RingedAt(shot, MiddleOf("pantry", "ladle"))) << "the ladle, before every pair is found";
    std::vector<std::string> ringed;
    for (const char* name : kPantryThings) {
        if (RingedAt(shot, MiddleOf("pantry", name))) ringed.push_back(name);
    }
    EXPECT_EQ(ringed.size(), 1u) << testing::PrintToString(ringed);
}

INSTANTIATE_TEST_SUITE_P(Demo, PantryHint,
                         // The presses that rang the ladle while it took no clicks,
                         // and one with two pairs left.
                         testing::Values(stPantryHint{"three_pairs_left", {}, 93},
                                         stPantryHint{"three_pairs_left_later", {}, 99},
                                         stPantryHint{"three_pairs_left_last", {}, 120},
                                         stPantryHint{"two_pairs_left", {"cheese_1", "cheese_2"}, 150}),
                         [](const testing::TestParamInfo<stPantryHint>& info) {
                             return std::string(info.param.label);
                         });

// The cellar with only the hook left on its list: the hint rings the hook
// (lying, or carried, which puts it back in its place first), also after a
// look at the match-three board and in a replay from the scenes' gallery;
// with the hook hung and the last find still flying to its name, the
// lantern. Never the board's button.
struct stCellarHint {
    const char* label;
    bool gallery;     // replayed from the scenes' gallery
    bool boardVisit;  // the board opened by its button and left by its arrow
    bool carried;     // the hook on the pointer when the hint is pressed
    bool hookHung;    // the hook hung first, the horseshoe found last
};

void PrintTo(const stCellarHint& hint, std::ostream* out) {
    *out << hint.label;
}

class CellarHint : public EngineRun, public testing::WithParamInterface<stCellarHint> {};

TEST_P(CellarHint, RingsTheHookNeverTheBoard) {
    const stCellarHint& hint = GetParam();
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        // The gallery's card opens once the scene is complete in the game.
        MakeDemoProfileWithFlags(hint.gallery ? std::vector<std::string>{"box_opened", "complete_cellar"}
                                              : std::vector<std::string>{"box_opened"});
    }
    int frame = 90;
    std::string input = ClickAt(24, 500, 400);
    if (hint.gallery) {
        // The cellar's card, then the replay's Go.
        input += ClickAt(90, 312, 322) + ClickAt(120, 512, 512);
        frame = 220;
    }
    std::vector<const char*> finds = {"bottle_1", "bottle_2", "bottle_3", "jug", "bell", "horseshoe"};
    if (hint.hookHung) finds.insert(finds.begin(), {"hook", "shelf"});
    for (const char* name : finds) {
        input += ClickLocationObject("cellar", frame, name);
        frame += 12;
    }
    if (hint.boardVisit) {
        input += ClickAt(frame, 36, 108) + ClickAt(frame + 100, 40, 40);
        frame += 200;
    }
    if (hint.carried) {
        input += ClickLocationObject("cellar", frame, "hook");
        frame += 20;
    }
    // Pressed while the horseshoe still flies to its name.
    const int press = hint.hookHung ? frame - 8 : frame + 10;
    input += ClickAt(press, 984, 728) + std::to_string(press + 20) + " move 600 300;";
    auto env = Headless(press + 70);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = hint.gallery ? "hocollector" : "cellar";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Game state hog entered", "click 0 on horseshoe", "click 0 on hint"}))
        << run.output;
    if (hint.boardVisit) {
        EXPECT_TRUE(InOrder(run.output, {"Game state matchthree entered", "click 0 on way_down",
                                         "Game state hog entered", "click 0 on hint"}))
            << run.output;
    }
    // The board's button (its stand-in in the cellar has no area).
    EXPECT_FALSE(RingedAt(shot, stPoint{36, 108})) << "the board's button";
    EXPECT_TRUE(RingedAt(shot, MiddleOf("cellar", hint.hookHung ? "lantern" : "hook")));
}

INSTANTIATE_TEST_SUITE_P(Demo, CellarHint,
                         testing::Values(stCellarHint{"hook_lying", false, false, false, false},
                                         stCellarHint{"hook_carried", false, false, true, false},
                                         stCellarHint{"after_the_board", false, true, false, false},
                                         stCellarHint{"gallery_hook_carried", true, false, true, false},
                                         stCellarHint{"lantern_on_its_way", false, false, false, true}),
                         [](const testing::TestParamInfo<stCellarHint>& info) {
                             return std::string(info.param.label);
                         });

// The workshop's hint with the crowbar lying or carried. A carried crowbar is
// back on the wall before the hint chooses, as in the cellar: with a shape
// left on the strip in view (the hammer) the hint rings it; with only the saw
// left, nailed in the crate, it rings the crowbar and draws the way to the
// crate. Carried, it rang the crate and the crowbar flew home.
struct stWorkshopHint {
    const char* label;
    bool hammerFound;
    bool carried;
    const char* ringed;
};

void PrintTo(const stWorkshopHint& hint, std::ostream* out) {
    *out << hint.label;
}

class WorkshopHint : public EngineRun, public testing::WithParamInterface<stWorkshopHint> {};

TEST_P(WorkshopHint, PutsTheCrowbarBackThenChooses) {
    const stWorkshopHint& hint = GetParam();
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags({"box_opened"});
    }
    std::vector<const char*> finds = {"gear_1", "gear_2", "gear_3", "screw_1", "screw_2"};
    if (hint.hammerFound) finds.push_back("hammer");
    std::string input = ClickAt(24, 500, 400);
    int frame = 90;
    for (const char* name : finds) {
        input += ClickLocationObject("workshop", frame, name);
        frame += 20;
    }
    if (hint.carried) input += ClickLocationObject("workshop", 260, "crowbar");
    input += ClickAt(300, 984, 728) + "320 move 600 300;";
    auto env = Headless(370);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "workshop";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Game state hog_by_form entered", "click 0 on screw_2", "click 0 on hint"}))
        << run.output;
    EXPECT_TRUE(RingedAt(shot, MiddleOf("workshop", hint.ringed)));
    for (const char* other : {"hammer", "crowbar", "crate"}) {
        if (std::string(other) != hint.ringed) {
            EXPECT_FALSE(RingedAt(shot, MiddleOf("workshop", other))) << other;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Demo, WorkshopHint,
                         testing::Values(stWorkshopHint{"hammer_left_carried", false, true, "hammer"},
                                         stWorkshopHint{"saw_left_lying", true, false, "crowbar"},
                                         stWorkshopHint{"saw_left_carried", true, true, "crowbar"}),
                         [](const testing::TestParamInfo<stWorkshopHint>& info) {
                             return std::string(info.param.label);
                         });

// The workshop's crowbar, a carried tool, let go by a right click on the bare
// wall: it goes back to its place on the wall, is taken again and prises the
// crate open.
TEST_F(EngineRun, DemoWorkshopCrowbarIsLetGoByARightClick) {
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags({"box_opened"});
    }
    auto env = Headless(300);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "workshop";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickLocationObject("workshop", 90, "crowbar") +
                        "130 move 600 300; 131 down 600 300 right; 132 up 600 300 right;" +
                        ClickLocationObject("workshop", 200, "crowbar") + ClickLocationObject("workshop", 240, "crate") +
                        "250 move 700 300;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Game state hog_by_form entered", "Play screen: click 0 on crowbar",
                                     "Play screen: click 1 on workshop", "Play screen: click 0 on crowbar",
                                     "Play screen: click 0 on crate", "Flag workshop_crate_open = 1"}))
        << run.output;
    EXPECT_EQ(run.output.find("Flag hog_locked = 1"), std::string::npos) << run.output;
}

}  // namespace
