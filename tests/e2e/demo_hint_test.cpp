// The hint where its next step is a way out of the location: the ring lies
// on screen, on the way's arrow, not in a corner. Each case starts on a
// profile saved as a finished game looks (every goal of the ending met, each
// puzzle solved, the coins and the key taken), less what the case leaves to
// do; once the ending is due the hint leads to the hall's music box from
// wherever the player is.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "e2e/demo_run.h"
#include "pg50/prefs_db.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::EndingFlags;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfile;
using hoe_e2e::Ringed;
using hoe_e2e::RunEngine;
using hoe_e2e::stRun;

// One object's saved key in a location's saved tree.
struct stSavedKey {
    const char* location;  // its id, also its root object's name
    const char* object;
    const char* key;       // "visible" (a bool) or "hint_priority"
    int value;
};

// What a finished game has saved of its locations, as far as the hint looks:
// the puzzles say they are solved, the mirror's sponge is put away, the key
// and the three coins are taken, the sundial's story is seen and the study's
// note is read.
const stSavedKey kFinished[] = {
    {"hall", "key", "visible", 0},          {"hall", "coin", "visible", 0},
    {"garden", "coin", "visible", 0},       {"garden", "sundial", "hint_priority", 0},
    {"study", "coin", "visible", 0},
    {"study", "desk", "hint_priority", 0},  {"dusty_mirror", "sponge", "visible", 0},
    {"court", "unsolved", "hint_priority", 0},   {"crest", "unsolved", "hint_priority", 0},
    {"lever_box", "unsolved", "hint_priority", 0}, {"cupboard", "unsolved", "hint_priority", 0},
    {"dusty_mirror", "unsolved", "hint_priority", 0}, {"chess", "unsolved", "hint_priority", 0},
    {"fifteen", "unsolved", "hint_priority", 0}, {"moons", "unsolved", "hint_priority", 0},
    {"chains", "unsolved", "hint_priority", 0},
};

// A demo profile saved as a finished game, but for the flag and the saved
// key left out, and with the flags added.
void MakeFinishedProfile(const std::string& unsetFlag, const std::string& unsavedObject,
                         const std::vector<std::string>& addedFlags = {}) {
    MakeDemoProfile();
    cProfileStore store;
    store.Load();
    cSaveArchive flags;
    std::vector<std::string> set = EndingFlags();
    // The scenes' own marks of being complete, which the ways in look at.
    set.insert(set.end(), {"complete_pantry", "complete_workshop"});
    set.insert(set.end(), addedFlags.begin(), addedFlags.end());
    for (const std::string& flag : set)
        if (flag != unsetFlag) flags.PutBool(flag, true);
    ASSERT_TRUE(store.WriteArchive("game_flags", &flags));
    const std::vector<stSavedKey> keys(std::begin(kFinished), std::end(kFinished));
    std::vector<std::string> locations;
    for (const stSavedKey& saved : keys)
        if (std::find(locations.begin(), locations.end(), saved.location) == locations.end())
            locations.push_back(saved.location);
    for (const std::string& location : locations) {
        cSaveArchive root;
        for (const stSavedKey& saved : keys) {
            if (location != saved.location || unsavedObject == saved.object) continue;
            cSaveArchive object;
            if (std::string(saved.key) == "visible") {
                object.PutBool(saved.key, saved.value != 0);
            } else {
                object.PutUInt(saved.key, uint32_t(saved.value));
            }
            root.PutObject(saved.object, object.GetRootObject());
        }
        cSaveArchive record;
        record.PutBool("stored", true);
        record.PutObject(location, root.GetRootObject());
        ASSERT_TRUE(store.WriteArchive(location, &record));
    }
    store.GetDatabase()->SetInt("save", 1);
    store.Save();
}

struct stHintWay {
    const char* label;
    const char* location;     // where the hint is asked for
    const char* unsetFlag;    // left to do ("" for none)
    const char* unsaved;      // an object whose saved state is left out ("" for none)
    int x, y;                 // the middle of what the ring must lie on (the ring is 96 across)
};

void PrintTo(const stHintWay& way, std::ostream* out) {
    *out << way.label;
}

const stHintWay kWays[] = {
    // The ending is due: the music box in the hall, and the ways there.
    {"hall_music_box", "hall", "", "", 920, 476},
    {"garden_to_hall", "garden", "", "", 32, 544},
    {"study_to_hall", "study", "", "", 988, 464},
    {"tower_to_garden", "tower", "", "", 32, 384},
    // The study's note still unread: from the hall, the way into the study.
    {"hall_to_study", "hall", "note_read", "desk", 40, 464},
};

class HintWays : public EngineRun, public testing::WithParamInterface<stHintWay> {};

TEST_P(HintWays, RingTheWayOnScreen) {
    const stHintWay& way = GetParam();
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeFinishedProfile(way.unsetFlag, way.unsaved);
    }
    // The sparks leave the button at frame 92 and the ring settles as they
    // arrive, 0.8 s later.
    auto env = Headless(160);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = way.location;
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(90, 984, 728) + "110 move 600 300;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {std::string("Location ") + way.location + " entered", "click 0 on hint"}))
        << run.output;
    // Beside the arrow, inside the ring: the ring's cyan over the location.
    EXPECT_TRUE(Ringed(shot, way.x, way.y + 34));
    EXPECT_FALSE(Ringed(shot, 40, 40)) << "the ring is in the corner";
}

INSTANTIATE_TEST_SUITE_P(Demo, HintWays, testing::ValuesIn(kWays),
                         [](const testing::TestParamInfo<stHintWay>& info) { return std::string(info.param.label); });

// Once everything is done and the ending seen, the hint has nothing to point
// at: it says so, with the hall's gold coin and map piece still lying there
// (the player's own finds, which the hint never shows).
TEST_F(EngineRun, DemoHintSaysSoWhenNothingIsLeft) {
    const std::string data = work + "/data";
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeFinishedProfile("", "", {"demo_complete"});
    }
    auto env = Headless(160);
    env["XDG_DATA_HOME"] = data;
    env["PG50_START_LOCATION"] = "hall";
    env["PG50_TEST_MODE"] = "1";
    env["PG50_INPUT"] = ClickAt(24, 500, 400) + ClickAt(90, 984, 728) + "110 move 600 300;";
    const stRun run = RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    ExpectClean(run);
    ASSERT_TRUE(InOrder(run.output, {"Location hall entered", "click 0 on hint"})) << run.output;
    EXPECT_GT(hoe_e2e::MessageStripShare(shot), 0.8);
    EXPECT_FALSE(Ringed(shot, 920, 476)) << "the music box is no longer hinted";
}

}  // namespace
