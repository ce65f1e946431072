// The demo's scene gallery on a finished game: each of its three scenes,
// played to the end in the game first, is replayed from the gallery as a new
// player meets it, and its way back leads to the gallery; the game's own
// progress, as its save holds it, stays as it was. The galleries' and the
// credits' Back leads to the extras.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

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
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

constexpr const char* kSkipSplash = "24 move 500 400; 25 down 500 400; 26 up 500 400;";

struct stGalleryScene {
    const char* scene;
    const char* state;
    // Where the scene leads back to in the game.
    const char* back;
    // The scene's button in the gallery (its middle).
    int buttonX, buttonY;
    // The whole scene, {frame, object}, from a test start there.
    std::vector<std::pair<int, const char*>> play;
    int playFrames;
    // Found in the replay (a pair in the pantry).
    std::vector<const char*> find;
};

const std::vector<stGalleryScene>& Scenes() {
    static const std::vector<stGalleryScene> scenes = {
        {"pantry",
         "hog_pairs",
         "garden",
         512,
         322,
         {{90, "jar_1"},
          {100, "jar_2"},
          {170, "cheese_1"},
          {180, "cheese_2"},
          {250, "apple_red"},
          {260, "apple_green"},
          {350, "ladle"}},
         520,
         {"jar_1", "jar_2"}},
        {"workshop",
         "hog_by_form",
         "study",
         712,
         322,
         {{90, "gear_1"},
          {105, "gear_2"},
          {120, "screw_1"},
          {135, "gear_3"},
          {150, "screw_2"},
          {165, "hammer"},
          {180, "crowbar"},
          {195, "crate"},
          {240, "saw"}},
         420,
         {"gear_1"}},
        {"cellar",
         "hog",
         "hall",
         312,
         322,
         {{90, "bottle_1"},
          {102, "bottle_2"},
          {114, "bottle_3"},
          {126, "jug"},
          {138, "bell"},
          {150, "horseshoe"},
          {162, "hook"},
          {174, "shelf"},
          {300, "lantern"}},
         480,
         {"bottle_1"}},
    };
    return scenes;
}

// A saved record as text, to compare before and after; empty when missing.
std::string RecordText(const char* name) {
    const PG50::TPrefsDB database(true);
    const auto record = DecodeRecord(database, name);
    if (!record) return std::string();
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    record->Accept(writer);
    return buffer.GetString();
}

bool AllPicked(const char* scene, const std::vector<std::pair<int, const char*>>& play) {
    const PG50::TPrefsDB database(true);
    const auto record = DecodeRecord(database, scene);
    if (!record || !(*record)[scene].HasMember(scene)) return false;
    const rapidjson::Value& objects = (*record)[scene][scene];
    for (const auto& [frame, name] : play) {
        // Used on something else, not found.
        if (std::string(name) == "shelf" || std::string(name) == "crowbar" || std::string(name) == "crate") continue;
        if (!objects.HasMember(name) || !objects[name].HasMember("picked") || !objects[name]["picked"].GetBool())
            return false;
    }
    return true;
}

// A finished game's three scenes, each played to its end from a test start
// there; the last leaves the game in the hall. Every find is saved picked,
// so the scene, entered as saved, is complete at once. Then each card of the
// gallery: Go, a find, the way back; the scene had not ended by itself, its
// way back led to the gallery, and the saved game is what it was.
TEST_F(EngineRun, DemoGalleryReplaysEachSceneAfreshAndLeavesTheGameAsItWas) {
    hoe_e2e::MakeDemoProfileWithFlags({"box_opened"});
    for (const stGalleryScene& scene : Scenes()) {
        auto env = Headless(scene.playFrames);
        env["PG50_START_LOCATION"] = scene.scene;
        std::string input = kSkipSplash;
        for (const auto& [frame, name] : scene.play) input += ClickLocationObject(scene.scene, frame, name);
        env["PG50_INPUT"] = input;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        EXPECT_TRUE(InOrder(run.output, {"Location " + std::string(scene.back) + " entered",
                                         "Flag complete_" + std::string(scene.scene) + " = 1"}))
            << run.output;
        EXPECT_TRUE(AllPicked(scene.scene, scene.play)) << scene.scene;
    }
    std::map<std::string, std::string> before;
    for (const char* record : {"game_flags", "game_controller", "pantry", "workshop", "cellar"}) {
        before[record] = RecordText(record);
        EXPECT_FALSE(before[record].empty()) << record;
    }

    for (const stGalleryScene& scene : Scenes()) {
        auto env = Headless(400);
        env["PG50_START_LOCATION"] = "hocollector";
        std::string input = std::string(kSkipSplash) + ClickAt(90, scene.buttonX, scene.buttonY) +
                            ClickAt(120, 512, 512);
        int frame = 220;
        for (const char* name : scene.find) {
            input += ClickLocationObject(scene.scene, frame, name);
            frame += 12;
        }
        // The arrow in the top-left corner.
        input += ClickAt(320, 40, 40);
        env["PG50_INPUT"] = input;
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
        ExpectClean(run);
        std::vector<std::string> expected = {"Game state hocollector entered",
                                             "Location " + std::string(scene.scene) + " entered",
                                             "Game state " + std::string(scene.state) + " entered"};
        for (const char* name : scene.find) expected.push_back("Play screen: click 0 on " + std::string(name));
        expected.insert(expected.end(), {"Play screen: click 0 on " + std::string(scene.back),
                                         "Location hocollector entered", "Game state hocollector entered"});
        EXPECT_TRUE(InOrder(run.output, expected)) << run.output;
        EXPECT_EQ(run.output.find("Location " + std::string(scene.back) + " entered"), std::string::npos)
            << run.output;
        for (const auto& [record, text] : before) EXPECT_EQ(RecordText(record.c_str()), text) << record;
    }
}

// Back from each of the extras' ways out, the puzzles' gallery, the credits
// and the scenes' gallery, leads to the extras they were opened from: the
// next way out is one click on them (Credits, then Scenes, each at the
// extras' left), and the last Back ends on the extras' board.
TEST_F(EngineRun, DemoGalleriesAndCreditsLeadBackToTheExtras) {
    hoe_e2e::MakeDemoProfile();
    auto env = Headless(480);
    env["PG50_TEST_MODE"] = "1";
    // The extras' button top right, its ways out at the left; each Back is
    // at the foot of its screen.
    env["PG50_INPUT"] = std::string(kSkipSplash) + ClickAt(130, 930, 42) + ClickAt(150, 120, 642) +
                        ClickAt(200, 512, 702) + ClickAt(250, 120, 702) + ClickAt(320, 512, 722) +
                        ClickAt(370, 120, 582) + ClickAt(420, 512, 702) + "460 move 600 600;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Main menu: click 0 on extras_puzzles", "Location mgcollector entered",
                                     "Location main_menu entered", "Main menu: click 0 on extras_credits",
                                     "Location credits entered", "Location main_menu entered",
                                     "Main menu: click 0 on extras_scenes", "Location hocollector entered",
                                     "Location main_menu entered"}))
        << run.output;
    EXPECT_TRUE(ShowsPicture(shot, "extras/extras_back.png", 512, 500, 0, 0));
}

// The cellar's replay with a visit to its match-three board on the way: the
// red button, the board's arrow back, then the rest of the list. Finished,
// it ends in the gallery as one without the visit does, and the game behind
// it is not entered on the replay's flags.
TEST_F(EngineRun, DemoGalleryReplayThroughTheBoardEndsInTheGallery) {
    hoe_e2e::MakeDemoProfileWithFlags({"complete_cellar", "box_opened"});
    auto env = Headless(760);
    env["PG50_START_LOCATION"] = "hocollector";
    std::string input = std::string(kSkipSplash) + ClickAt(90, 312, 322) + ClickAt(120, 512, 512);
    int frame = 220;
    for (const char* name : {"bottle_1", "bottle_2", "bottle_3", "jug", "bell", "horseshoe", "hook", "shelf"}) {
        input += ClickLocationObject("cellar", frame, name);
        frame += 12;
    }
    // The interface's red board button, then the board's arrow back.
    input += ClickAt(330, 36, 108);
    input += ClickAt(480, 40, 40);
    input += ClickLocationObject("cellar", 620, "lantern");
    env["PG50_INPUT"] = input;
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Game state hocollector entered", "Location cellar entered",
                                     "Game state hog entered", "Play screen: click 0 on shelf",
                                     "Game state matchthree entered", "Play screen: click 0 on way_down",
                                     "Location cellar entered", "Game state hog entered",
                                     "Play screen: click 0 on lantern", "Location hocollector entered",
                                     "Game state hocollector entered"}))
        << run.output;
    EXPECT_EQ(run.output.find("Location hall entered"), std::string::npos) << run.output;
    const size_t back = run.output.rfind("Game state hocollector entered");
    EXPECT_EQ(run.output.find("a gallery replay is running", back), std::string::npos) << run.output;
}

}  // namespace
