// The demo played through by its own automatic play (PG50_AUTOPLAY=1), the
// way a player leaves and comes back: in segments, each a headless engine
// process of a fixed odd number of 40 ms frames on one profile, so the cuts
// fall mid-move, mid-cutscene and mid-puzzle. The first segment types a name
// into the new-player dialog; each later one presses Play, which continues
// the saved game. After every segment the run is clean, every record of the
// profile reads back, the saved place is a listed location and state, and no
// progress is lost. It ends once "demo_complete" is saved and the credits
// follow; by then every location (galleries aside) and every game state the
// location list names was entered.
#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "e2e/engine_run.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/xml.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::DecodeRecord;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// A segment (about 10 s of play after the start-up): odd, so its end falls
// at a different point of the step's 1.1 s beat each time.
constexpr int kSegmentFrames = 257;
constexpr int kMaxSegments = 24;
// Steps in a row that act on nothing new before the run counts as stuck.
constexpr int kStallSteps = 40;

// The demo's progress, as its saved flags say it; once set, none may fall.
const char* const kProgressFlags[] = {
    "door_opened",
    "garden_intro_seen",
    "note_read",
    "box_opened",
    "complete_cellar",
    "minigame_stones_complete",
    "minigame_coat_of_arms_complete",
    "minigame_levers_complete",
    "minigame_tiles_shift_complete",
    "minigame_erasing_complete",
    "minigame_minichess_complete",
    "minigame_fifteen_complete",
    "minigame_moons_complete",
    "minigame_rounds_chain_complete",
    "pantry_done",
    "workshop_done",
    "demo_complete",
};

// The first start: the splash skipped by a click, then one letter every
// fifth frame while the loading screen and the menu come up; the letters
// that reach the name box make the name, and automatic play presses OK.
std::string FirstStartInput() {
    std::string input = "24 move 500 400; 25 down 500 400; 26 up 500 400;";
    for (int i = 0; i < 26; ++i) input += " " + std::to_string(30 + 5 * i) + " text " + char('a' + i) + ";";
    return input;
}

// Every later start: the splash skipped, then Play (automatic play presses
// it too when the click comes early or late).
constexpr const char* kContinueInput =
    "24 move 500 400; 25 down 500 400; 26 up 500 400; 100 move 512 582; 101 down 512 582; 102 up 512 582";

struct stLocationList {
    std::vector<std::string> ids;
    std::set<std::string> states;
};

// The location list, galleries aside.
stLocationList ReadLocationList() {
    stLocationList list;
    PG50::TiXmlDocument document;
    if (!document.LoadFile(HOE_SOURCE_DIR "/demo/assets/locations.xml")) return list;
    for (const PG50::TiXmlElement* location = document.RootElement()->FirstChildElement("location"); location;
         location = location->NextSiblingElement("location")) {
        const std::string state = location->Attribute("game_state") ? location->Attribute("game_state") : "";
        if (state == "hocollector" || state == "mgcollector") continue;
        list.ids.push_back(location->Attribute("id"));
        list.states.insert(state);
    }
    return list;
}

std::map<std::string, int> RecordCounts(const PG50::TPrefsDB& database, const char* name) {
    std::map<std::string, int> counts;
    auto record = DecodeRecord(database, name);
    if (!record) return counts;
    for (const auto& member : (*record)[name].GetObject()) {
        if (member.value.IsInt()) counts[member.name.GetString()] = member.value.GetInt();
    }
    return counts;
}

// The automatic play's steps of a run, "<screen> step <n> <object> <answer>".
std::vector<std::string> StepLines(const std::string& output) {
    std::vector<std::string> steps;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("Autoplay: ", 0) == 0) steps.push_back(line.substr(10));
    }
    return steps;
}

std::string StepObject(const std::string& step) {
    std::istringstream words(step);
    std::string screen, word, number, object;
    words >> screen >> word >> number >> object;
    return object;
}

}  // namespace

TEST(DemoPlaythrough, PlaysItselfToTheCreditsAcrossRestartsWithoutLosingProgress) {
    const stLocationList list = ReadLocationList();
    ASSERT_FALSE(list.ids.empty());
    const std::string work = hoe_test::MakeTempDir("hoe-playthrough-");
    const hoe_test::ScopedEnv data("XDG_DATA_HOME", (work + "/data").c_str());
    PG50::TPlatform::SetConfig(PG50::TPlatform::kPublisherName, "Tarnwick");
    PG50::TPlatform::SetConfig(PG50::TPlatform::kGameName, "hoengine_demo");

    std::set<std::string> progress;
    std::map<std::string, int> awards;
    std::map<std::string, int> collections;
    std::set<std::string> actedOn;
    std::deque<std::string> recentSteps;
    int stalled = 0;
    const auto lastSteps = [&recentSteps] {
        std::string text;
        for (const std::string& line : recentSteps) text += line + "\n";
        return text;
    };
    std::string output;  // every segment's, in order
    bool done = false;
    for (int segment = 0; segment < kMaxSegments && !done; ++segment) {
        SCOPED_TRACE("segment " + std::to_string(segment));
        const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {},
                                    {{"SDL_VIDEODRIVER", "offscreen"},
                                     {"PG50_FRAME_LIMIT", std::to_string(kSegmentFrames)},
                                     {"PG50_FIXED_STEP_MS", "40"},
                                     {"PG50_TEST_MODE", "1"},
                                     {"PG50_AUTOPLAY", "1"},
                                     {"XDG_DATA_HOME", work + "/data"},
                                     {"PG50_INPUT", segment == 0 ? FirstStartInput() : kContinueInput}});
        output += run.output;
        ASSERT_EQ(run.exitCode, 0) << run.output;
        for (const char* bad : {"runtime error", "Sanitizer", "Save check failed"})
            ASSERT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;

        // Automatic play keeps finding something it has not acted on before.
        for (const std::string& step : StepLines(run.output)) {
            recentSteps.push_back(step);
            if (recentSteps.size() > size_t(kStallSteps)) recentSteps.pop_front();
            const std::string object = StepObject(step);
            stalled = object != "none" && actedOn.insert(object).second ? 0 : stalled + 1;
            if (stalled >= kStallSteps) FAIL() << kStallSteps << " steps act on nothing new:\n" << lastSteps();
        }

        const PG50::TPrefsDB database(true);
        ASSERT_EQ(database.GetNumUsers(), 1) << run.output;
        // Every record of the profile reads back.
        for (const std::string& key : database.GetKeys(0)) {
            const size_t at = key.rfind("_size");
            if (at == std::string::npos || at + 5 != key.size()) continue;
            const std::string record = key.substr(0, at);
            if (database.GetInt(key, 0, 0) <= 0 || database.GetBinary(record + "_0", nullptr, 0, 0) < 0) continue;
            EXPECT_TRUE(DecodeRecord(database, record)) << record;
        }
        // The saved place is a listed location and a state of the table.
        auto controller = DecodeRecord(database, "game_controller");
        ASSERT_TRUE(controller) << run.output;
        const rapidjson::Value& keys = (*controller)["game_controller"];
        ASSERT_TRUE(keys.HasMember("current_location") && keys["current_location"].IsString());
        const std::string location = keys["current_location"].GetString();
        EXPECT_NE(std::find(list.ids.begin(), list.ids.end(), location), list.ids.end()) << location;
        ASSERT_TRUE(keys.HasMember("current_state") && keys["current_state"].IsInt());
        EXPECT_GE(keys["current_state"].GetInt(), 0);
        EXPECT_LE(keys["current_state"].GetInt(), 24);

        // No progress is lost: flags stay set, counts never fall.
        auto flags = DecodeRecord(database, "game_flags");
        ASSERT_TRUE(flags) << run.output;
        const rapidjson::Value& set = (*flags)["game_flags"];
        for (const char* flag : kProgressFlags) {
            const bool on = set.HasMember(flag) && set[flag].IsBool() && set[flag].GetBool();
            EXPECT_TRUE(on || !progress.count(flag)) << flag << " was lost";
            if (on) progress.insert(flag);
        }
        for (auto [name, counts] : {std::pair{"game_awards", &awards}, std::pair{"game_collections", &collections}}) {
            const std::map<std::string, int> now = RecordCounts(database, name);
            for (const auto& [item, count] : *counts) {
                const auto found = now.find(item);
                EXPECT_TRUE(found != now.end() && found->second >= count) << name << " " << item << " fell";
            }
            *counts = now;
        }
        done = progress.count("demo_complete") && output.find("Game state credits entered") != std::string::npos;
    }
    ASSERT_TRUE(done) << "the demo was not finished in " << kMaxSegments << " segments; the last steps:\n"
                      << lastSteps();

    // Every progress flag was reached, every location and state entered.
    for (const char* flag : kProgressFlags) EXPECT_TRUE(progress.count(flag)) << flag;
    for (const std::string& id : list.ids)
        EXPECT_NE(output.find("Location " + id + " entered"), std::string::npos) << id;
    for (const std::string& state : list.states)
        EXPECT_NE(output.find("Game state " + state + " entered"), std::string::npos) << state;
}
