// The demo's hidden-object scenes left by their way back and entered again:
// what was found stays found, in the same run and in a game continued by a
// second run, and a tool carried out (or a thing chosen for a pair) waits in
// its place to be taken again.
#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>

#include "e2e/demo_run.h"
#include "e2e/engine_run.h"
#include "pg50/prefs_db.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::ClickLocationObject;
using hoe_e2e::DecodeRecord;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

struct stSceneWay {
    const char* scene;
    // The scene's screen, and where its way back leads (the location whose
    // object named like the scene leads in again).
    const char* state;
    const char* back;
    // Found before leaving.
    std::vector<const char*> found;
    // On the pointer (or chosen for a pair) when the way is clicked; after
    // the return taken again and used on "useOn".
    const char* carried;
    const char* useOn;
    // Picked by that use, saved as such.
    std::vector<const char*> foundByUse;
    // The second run: what is left, clicked in this order; a click at 0 goes
    // 12 frames after the one before.
    std::vector<std::pair<int, const char*>> rest;
    int restFrames;
};

void PrintTo(const stSceneWay& way, std::ostream* out) {
    *out << way.scene;
}

// The scene's objects as the last run saved them.
std::unique_ptr<rapidjson::Document> Saved(const char* scene) {
    const PG50::TPrefsDB database(true);
    return DecodeRecord(database, scene);
}

bool Marked(const std::unique_ptr<rapidjson::Document>& saved, const char* scene, const char* name,
            const char* key) {
    if (!saved || !saved->HasMember(scene) || !(*saved)[scene].HasMember(scene)) return false;
    const rapidjson::Value& objects = (*saved)[scene][scene];
    return objects.HasMember(name) && objects[name].HasMember(key) && objects[name][key].IsBool() &&
           objects[name][key].GetBool();
}

class DemoSceneWayBack : public EngineRun, public testing::WithParamInterface<stSceneWay> {};

// First run, from a test start in the scene: one or two things found, the
// tool taken (or one thing of a pair chosen), out by the arrow to the
// location the scene belongs to, and back in by its way there. The tool
// waits in its place, is taken again and used; the scene's save holds the
// finds. The second run continues the saved game in the scene and clicks
// only what is left: the scene completes and leads out.
TEST_P(DemoSceneWayBack, FindsStayFoundAcrossALeaveAndAContinuedGame) {
    const stSceneWay& way = GetParam();
    hoe_e2e::MakeDemoProfileWithFlags({"box_opened"});

    auto env = Headless(480);
    env["PG50_START_LOCATION"] = way.scene;
    std::string input = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    int frame = 90;
    for (const char* name : way.found) {
        input += ClickLocationObject(way.scene, frame, name);
        frame += 12;
    }
    input += ClickLocationObject(way.scene, 150, way.carried);
    // The arrow in the top-left corner, with the tool on the pointer.
    input += ClickAt(190, 40, 40);
    input += ClickLocationObject(way.back, 280, way.scene);
    input += ClickLocationObject(way.scene, 380, way.carried);
    input += ClickLocationObject(way.scene, 400, way.useOn);
    env["PG50_INPUT"] = input;
    const stRun first = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(first);
    const std::string state = std::string("Game state ") + way.state + " entered";
    const std::string carried = std::string("Play screen: click 0 on ") + way.carried;
    EXPECT_TRUE(InOrder(first.output,
                        {"Location " + std::string(way.scene) + " entered", state, carried,
                         "Play screen: click 0 on " + std::string(way.back),
                         "Location " + std::string(way.back) + " entered",
                         "Play screen: click 0 on " + std::string(way.scene),
                         "Location " + std::string(way.scene) + " entered", state, carried,
                         "Play screen: click 0 on " + std::string(way.useOn)}))
        << first.output;
    // Nothing failed on the way out, and nothing of the scene stayed locked.
    for (const char* flag : {"Flag pantry_mismatch = 1", "Flag hog_locked = 1"})
        EXPECT_EQ(first.output.find(flag), std::string::npos) << flag << "\n" << first.output;
    const auto saved = Saved(way.scene);
    ASSERT_TRUE(saved);
    for (const std::vector<const char*>* names : {&way.found, &way.foundByUse}) {
        for (const char* name : *names) EXPECT_TRUE(Marked(saved, way.scene, name, "picked")) << name;
    }
    for (const auto& [at, name] : way.rest) EXPECT_FALSE(Marked(saved, way.scene, name, "picked")) << name;

    auto next = Headless(way.restFrames);
    next["PG50_START_LOCATION"] = way.scene;
    input = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    frame = 78;
    for (const auto& [at, name] : way.rest) {
        frame = at > 0 ? at : frame + 12;
        input += ClickLocationObject(way.scene, frame, name);
    }
    next["PG50_INPUT"] = input;
    const stRun second = RunEngine(HOE_SOURCE_DIR "/demo", {}, next);
    ExpectClean(second);
    EXPECT_TRUE(InOrder(second.output, {"Location " + std::string(way.scene) + " entered", state,
                                        "Play screen: click 0 on " + std::string(way.rest.back().second),
                                        "Location " + std::string(way.back) + " entered",
                                        "Flag complete_" + std::string(way.scene) + " = 1"}))
        << second.output;
    const auto done = Saved(way.scene);
    for (const std::vector<const char*>* names : {&way.found, &way.foundByUse}) {
        for (const char* name : *names) EXPECT_TRUE(Marked(done, way.scene, name, "picked")) << name;
    }
    for (const auto& [at, name] : way.rest) EXPECT_TRUE(Marked(done, way.scene, name, "picked")) << name;
}

// The cellar's match-three board, opened by the interface's button, shows
// the arrow too: it goes back down before the board is won, and the cellar
// still has its find.
TEST_F(EngineRun, DemoCellarBoardHasAWayBackDown) {
    hoe_e2e::MakeDemoProfile();
    auto env = Headless(330);
    env["PG50_START_LOCATION"] = "cellar";
    env["PG50_INPUT"] = "24 move 500 400; 25 down 500 400; 26 up 500 400;" +
                        ClickLocationObject("cellar", 90, "bottle_1") + ClickAt(130, 36, 108) +
                        ClickAt(230, 40, 40) + ClickLocationObject("cellar", 310, "jug");
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Play screen: click 0 on bottle_1", "Location cellar_board entered",
                                     "Play screen: click 0 on way_down", "Location cellar entered",
                                     "Game state hog entered", "Play screen: click 0 on jug"}))
        << run.output;
    EXPECT_EQ(run.output.find("cellar_board_won"), std::string::npos) << run.output;
    const auto saved = Saved("cellar");
    for (const char* name : {"bottle_1", "jug"}) EXPECT_TRUE(Marked(saved, "cellar", name, "picked")) << name;
}

INSTANTIATE_TEST_SUITE_P(
    Demo, DemoSceneWayBack,
    testing::Values(
        // The hook hangs on the shelf; the lantern comes out once the rest
        // is found.
        stSceneWay{"cellar", "hog", "hall", {"bottle_1", "jug"}, "hook", "shelf", {"hook"},
                   {{0, "bottle_2"}, {0, "bottle_3"}, {0, "bell"}, {0, "horseshoe"}, {280, "lantern"}}, 440},
        // The crowbar prises the crate open; the saw lies inside.
        stSceneWay{"workshop", "hog_by_form", "study", {"gear_1", "screw_1"}, "crowbar", "crate", {},
                   {{0, "gear_2"}, {0, "gear_3"}, {0, "screw_2"}, {0, "hammer"}, {0, "saw"}}, 420},
        // One jar chosen when leaving: back in, it makes its pair with the
        // other; the ladle's slot shows once the apples are taken.
        stSceneWay{"pantry", "hog_pairs", "garden", {"cheese_1", "cheese_2"}, "jar_1", "jar_2",
                   {"jar_1", "jar_2"},
                   {{90, "apple_red"}, {100, "apple_green"}, {190, "ladle"}}, 380}),
    [](const testing::TestParamInfo<stSceneWay>& info) { return std::string(info.param.scene); });

}  // namespace

namespace {

// A hook let go twice by a right click and then hung counts once towards
// the cellar's board, as every other find does.
TEST_F(EngineRun, DemoCellarHookLetGoAndTakenAgainCountsOnceTowardsTheBoard) {
    hoe_e2e::MakeDemoProfileWithFlags({"box_opened"});
    auto env = Headless(340);
    env["PG50_START_LOCATION"] = "cellar";
    env["PG50_TEST_MODE"] = "1";
    std::string input = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    // A hook let go flies back to its place before it takes a click again.
    for (int frame : {90, 170}) {
        input += ClickLocationObject("cellar", frame, "hook") + std::to_string(frame + 20) + " move 600 420; " +
                 std::to_string(frame + 21) + " down 600 420 right; " + std::to_string(frame + 22) +
                 " up 600 420 right;";
    }
    input += ClickLocationObject("cellar", 250, "hook") + ClickLocationObject("cellar", 280, "shelf");
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Play screen: click 0 on hook", "Play screen: click 0 on hook",
                                     "Play screen: click 0 on hook", "Play screen: click 0 on shelf"}))
        << run.output;
    EXPECT_TRUE(Marked(Saved("cellar"), "cellar", "hook", "picked"));
    const PG50::TPrefsDB database(true);
    const auto bridge = DecodeRecord(database, "hoplusm3");
    ASSERT_TRUE(bridge);
    const rapidjson::Value& keys = (*bridge)["hoplusm3"];
    ASSERT_TRUE(keys.HasMember("mTargetsDone_InHoPlusM3") && keys["mTargetsDone_InHoPlusM3"].IsNumber());
    EXPECT_EQ(keys["mTargetsDone_InHoPlusM3"].GetDouble(), 1.0);
}

}  // namespace
