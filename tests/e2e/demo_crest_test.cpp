// The crest behind the study's chest, played across processes: a shield
// swapped into the hand and carried out by the arrow is hung on the free
// hook, so the player comes back to three shields on three hooks, in the
// same process and in the next one, and finishes the crest by hand. A solved
// crest stays solved: its hooks take no more clicks. An edited save that
// leaves a shield off its hook deals the crest afresh.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <rapidjson/document.h>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "e2e/demo_run.h"
#include "pg50/prefs_db.h"
#include "support/test_util.h"

namespace {

using hoe_e2e::ClickAt;
using hoe_e2e::ClickLocationObject;
using hoe_e2e::EngineRun;
using hoe_e2e::InOrder;
using hoe_e2e::MakeDemoProfileWithFlags;
using hoe_e2e::RunEngine;
using hoe_e2e::ShowsPicture;
using hoe_e2e::stRun;

// The hooks' clicks, and where each hook hangs its shield's picture.
constexpr int kHookX[] = {248, 508, 768};
constexpr int kHookY = 356;
constexpr int kShieldLeft[] = {212, 472, 732};
constexpr int kShieldTop = 312;

std::string ClickHook(int frame, int hook) {
    return ClickAt(frame, kHookX[hook], kHookY);
}

// Whether the shot shows these shields on hooks a, b and c, in order.
testing::AssertionResult Hangs(const std::string& shot, const std::vector<std::string>& shields) {
    for (size_t hook = 0; hook < shields.size(); ++hook) {
        const std::string picture = "puzzles/shield_" + shields[hook] + ".png";
        if (!ShowsPicture(shot, picture, 36, 30, kShieldLeft[hook], kShieldTop)) {
            return testing::AssertionFailure() << "hook " << char('a' + hook) << " shows no " << shields[hook];
        }
    }
    return testing::AssertionSuccess();
}

class DemoCrest : public EngineRun {
protected:
    // A run in the crest on the test's own saved game: the splash skipped,
    // the clicks, and the pointer put away from the hooks before the shot.
    stRun Play(int frames, const std::string& clicks) {
        auto env = Headless(frames);
        env["XDG_DATA_HOME"] = data;
        env["PG50_START_LOCATION"] = "crest";
        env["PG50_TEST_MODE"] = "1";
        env["PG50_INPUT"] = ClickAt(24, 500, 400) + clicks + std::to_string(frames - 30) + " move 600 650;";
        return RunEngine(HOE_SOURCE_DIR "/demo", {}, env);
    }
    // Each hook's saved shield, "-" for none, and whether the crest is saved
    // as complete.
    std::string SavedCrest() const {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        const PG50::TPrefsDB database(true);
        auto crest = hoe_e2e::DecodeRecord(database, "minigame_coat_of_arms");
        if (!crest) return "no record";
        const rapidjson::Value& record = (*crest)["minigame_coat_of_arms"];
        std::string saved;
        for (const char* key : {"item_00.item", "item_01.item", "item_02.item"}) {
            saved += record.HasMember(key) && record[key].IsString() ? record[key].GetString() : "-";
            saved += " ";
        }
        return saved + (hoe_e2e::RecordInt(record, "complete") == 1 ? "complete" : "unsolved");
    }

    const std::string data = work + "/data";
};

TEST_F(DemoCrest, AShieldCarriedOutIsHungOnTheFreeHookAndTheCrestIsFinishedAndStaysSolved) {
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags({"box_opened"});
    }
    // Blue (on a) taken and hung on b, which hands over green; the arrow
    // leads out with green in hand, and the chest back in.
    stRun run = Play(400, ClickHook(130, 0) + ClickHook(150, 1) + ClickAt(170, 40, 40) +
                              ClickLocationObject("study", 260, "crest") + ";");
    ExpectClean(run);
    ASSERT_TRUE(
        InOrder(run.output, {"Play screen: click 0 on hook_a", "Play screen: click 0 on hook_b",
                             "Play screen: click 0 on study", "Location study entered", "Location crest entered"}))
        << run.output;
    EXPECT_TRUE(Hangs(shot, {"green", "blue", "red"}));
    EXPECT_EQ(SavedCrest(), "shield_green shield_blue shield_red unsolved");

    run = Play(200, "");
    ExpectClean(run);
    EXPECT_TRUE(Hangs(shot, {"green", "blue", "red"}));

    // Green from a onto c, which hands over red, and red onto a.
    run = Play(320, ClickHook(200, 0) + ClickHook(220, 2) + ClickHook(240, 0));
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Minigame minigame_coat_of_arms complete", "Location study entered"}))
        << run.output;
    EXPECT_EQ(SavedCrest(), "shield_red shield_blue shield_green complete");

    // Back in the solved crest, clicks on the hooks move nothing.
    run = Play(300, ClickHook(200, 0) + ClickHook(220, 1) + ClickHook(240, 2));
    ExpectClean(run);
    EXPECT_EQ(run.output.find("click 0 on hook_"), std::string::npos) << run.output;
    EXPECT_TRUE(Hangs(shot, {"red", "blue", "green"}));
    EXPECT_EQ(SavedCrest(), "shield_red shield_blue shield_green complete");
}

// An edited save whose crest record leaves one hook's shield out: the crest
// is dealt as on a first visit, every shield on a hook and taking clicks, and
// is finished from there.
TEST_F(DemoCrest, AnEditedSaveThatLeavesAShieldOffItsHookIsDealtAfresh) {
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        MakeDemoProfileWithFlags({"box_opened"});
    }
    // Blue onto b, green from b onto a; out by the arrow.
    stRun run = Play(300, ClickHook(130, 0) + ClickHook(150, 1) + ClickHook(170, 0) + ClickAt(200, 40, 40));
    ExpectClean(run);
    ASSERT_EQ(SavedCrest(), "shield_green shield_blue shield_red unsolved");
    {
        const hoe_test::ScopedEnv dataHome("XDG_DATA_HOME", data.c_str());
        cProfileStore store;
        store.Load();
        cSaveArchive record;
        record.PutBool("started", true);
        record.PutBool("complete", false);
        record.PutInt("PLACES_CNT", 3);
        record.PutString("item_00.place", "hook_a");
        record.PutString("item_00.item", "shield_green");
        record.PutString("item_02.place", "hook_c");
        record.PutString("item_02.item", "shield_red");
        ASSERT_TRUE(store.WriteArchive("minigame_coat_of_arms", &record));
        store.Save();
    }
    run = Play(200, "");
    ExpectClean(run);
    EXPECT_NE(run.output.find("minigame_coat_of_arms: the saved board leaves shield_blue on no place; it is dealt "
                              "afresh"),
              std::string::npos)
        << run.output;
    EXPECT_TRUE(Hangs(shot, {"blue", "green", "red"}));

    // Blue from a onto b, green onto c, red onto a; the crest waits for the
    // last shield to settle before it leads away.
    run = Play(360, ClickHook(200, 0) + ClickHook(220, 1) + ClickHook(240, 2) + ClickHook(260, 0));
    ExpectClean(run);
    EXPECT_TRUE(InOrder(run.output, {"Minigame minigame_coat_of_arms complete", "Location study entered"}))
        << run.output;
    EXPECT_EQ(SavedCrest(), "shield_red shield_blue shield_green complete");
}

}  // namespace
