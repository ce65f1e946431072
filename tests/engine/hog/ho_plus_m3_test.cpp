// The exchange between hidden-object targets and match-three dirt layers:
// the rate, the clamps that keep huge or bad counters from overflowing, the
// banked picks spent through the autoplay driver with the player's input
// held, and the saved record.
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <functional>
#include <string>

#include "core/save_archive.h"
#include "engine/game/controller_fixture.h"
#include "match_three_fixture.h"
#include "game/game_controller.h"
#include "hog/ho_plus_m3.h"
#include "pg50/debug.h"

namespace hoe_test {
namespace {

// The driver as the autoplay would answer: refuses within 0.5 s of its last
// act; an act runs `pick` (the picked object's script).
class cDrivenBridge : public cHoPlusM3 {
public:
    std::function<void()> pick;
    bool driverBuilt = true;
    int acts = 0;
    int asks = 0;

protected:
    bool AutoPick(float sinceLastAct) override {
        ++asks;
        if (!driverBuilt || sinceLastAct < 0.5f) return false;
        ++acts;
        if (pick) pick();
        return true;
    }
};

TEST(HoPlusM3, RateTurnsLayersIntoPicksAndTargetsIntoLayers) {
    cHoPlusM3 bridge;
    bridge.SetLevelRate(1000, 0.5f);
    EXPECT_EQ(bridge.mFactor, 2.0f);
    bridge.BankSweptLayers(3);
    EXPECT_EQ(bridge.mTargetsDoneForHo, 6.0f);
    EXPECT_EQ(bridge.mTargetsApplied, 6.0f);

    bridge.Reset();
    for (int i = 0; i < 4; ++i) bridge.AddTarget();
    EXPECT_EQ(bridge.LayersSweptAtBuild(10), 2);
    EXPECT_EQ(bridge.mTargetsApplied, 4.0f);
    bridge.AddTarget();
    EXPECT_EQ(bridge.LayersSweptSinceVisit(10), 0) << "one target is half a layer";
    bridge.AddTarget();
    bridge.AddTarget();
    EXPECT_EQ(bridge.LayersSweptSinceVisit(10), 1);

    // Left with picks banked and entered again at once: the board has paid
    // for more than the scene used, so nothing is swept.
    bridge.BankSweptLayers(3);
    EXPECT_EQ(bridge.LayersSweptSinceVisit(10), -3);
}

TEST(HoPlusM3, HugeCountersAndTinyRatesStayWithinTheBoardsDirt) {
    struct Case {
        float done;
        float persentage;
        int dirt;
        int atBuild;
    } cases[] = {
        {3e38f, 1.0f, 7, 7},   // a huge saved counter
        {5.0f, 1e-30f, 4, 0},  // a tiny rate: the factor is huge
        {5.0f, 1e30f, 4, 4},   // a huge rate: the factor is tiny
        {-3e38f, 1.0f, 7, -7},
        {2.0f, 1.0f, 0, 0},  // no dirt at all
    };
    for (const Case& c : cases) {
        cHoPlusM3 bridge;
        bridge.SetLevelRate(1000, c.persentage);
        bridge.mTargetsDone = c.done;
        EXPECT_EQ(bridge.LayersSweptAtBuild(c.dirt), c.atBuild) << c.done << " " << c.persentage;
        bridge.mTargetsApplied = -c.done;
        const int since = bridge.LayersSweptSinceVisit(c.dirt);
        EXPECT_LE(std::abs(since), c.dirt);
    }
    // Without a rate, one layer is found swept.
    cHoPlusM3 unrated;
    EXPECT_EQ(unrated.LayersSweptAtBuild(5), 1);
    EXPECT_EQ(unrated.LayersSweptAtBuild(0), 0);
}

class HoPlusM3StepTest : public ControllerTest {
protected:
    cDrivenBridge bridge;
    bool Held() { return !controller->IsInputAllowed(); }
    void Spend(float dt) { EXPECT_TRUE(bridge.Step(dt)); }
};

TEST_F(HoPlusM3StepTest, WholePicksAreSpentOneAtATimeWithTheInputHeld) {
    bridge.mTargetMax = 1000;
    bridge.mTargetsDoneForHo = 2.6f;
    bridge.pick = [this] { bridge.AddTarget(); };

    Spend(0.2f);
    EXPECT_TRUE(Held()) << "the driver waits, the player too";
    EXPECT_EQ(bridge.acts, 0);
    Spend(0.3f);
    EXPECT_EQ(bridge.acts, 1);
    EXPECT_FLOAT_EQ(bridge.mTargetsDoneForHo, 1.6f);
    EXPECT_EQ(bridge.mPickTimer, 0.0f);
    EXPECT_TRUE(Held());
    Spend(0.5f);
    EXPECT_EQ(bridge.acts, 2);
    EXPECT_FLOAT_EQ(bridge.mTargetsDoneForHo, 0.6f);
    EXPECT_FALSE(Held()) << "the last whole pick spent";
    controller->AllowInput(false, false, 0.0f);
    Spend(5.0f);
    EXPECT_EQ(bridge.acts, 2) << "a part of a pick is never spent";
    EXPECT_TRUE(Held()) << "nothing to spend leaves the input alone";
}

TEST_F(HoPlusM3StepTest, TheCapAndPicksThatFindNothing) {
    // The cap clamps the bank before anything is spent; a saved cap below 0
    // counts as none.
    bridge.mTargetMax = 1;
    bridge.mTargetsDoneForHo = 2.6f;
    Spend(0.0f);
    EXPECT_EQ(bridge.mTargetsDoneForHo, 1.0f);
    bridge.mTargetMax = -4;
    Spend(0.0f);
    EXPECT_EQ(bridge.mTargetsDoneForHo, 0.0f);

    // An act that counts no target spends nothing, though the timer restarts.
    bridge.mTargetMax = 1000;
    bridge.mTargetsDoneForHo = 1.0f;
    Spend(0.6f);
    EXPECT_EQ(bridge.acts, 1);
    EXPECT_EQ(bridge.mTargetsDoneForHo, 1.0f);
    EXPECT_EQ(bridge.mPickTimer, 0.0f);
    EXPECT_TRUE(Held());

    // A driver with nothing to act on (or none at all) gives the input back
    // once it could have acted, and the bank waits.
    bridge.driverBuilt = false;
    Spend(0.3f);
    EXPECT_TRUE(Held());
    Spend(0.3f);
    EXPECT_FALSE(Held());
    EXPECT_EQ(bridge.mTargetsDoneForHo, 1.0f);
}

TEST_F(HoPlusM3StepTest, AFrameAsksTheDriverOnlyUntilItRefuses) {
    // However large the bank and the cap (a level's or a damaged save's), a
    // refusal ends the frame: asking again before the timer moves is futile.
    struct Case {
        int cap;
        float bank;
    } cases[] = {{1000000, 1e6f}, {INT_MAX, 3e9f}};
    bridge.pick = [this] { bridge.AddTarget(); };
    for (const Case& c : cases) {
        bridge.mTargetMax = c.cap;
        bridge.mTargetsDoneForHo = c.bank;
        bridge.mPickTimer = 0.0f;
        bridge.asks = bridge.acts = 0;
        Spend(0.2f);
        EXPECT_EQ(bridge.asks, 1) << c.cap;
        Spend(0.3f);
        EXPECT_EQ(bridge.acts, 1) << c.cap;
        EXPECT_EQ(bridge.asks, 3) << c.cap << ": one act, then a refusal";
        EXPECT_TRUE(Held());
    }
}

TEST(HoPlusM3, TheSavedRecordKeepsItsFourCountersAndReadsOldOnes) {
    cHoPlusM3 saved;
    saved.mTargetsDone = 7.0f;
    saved.mTargetsDoneForHo = 3.0f;
    saved.mTargetsApplied = 5.0f;
    saved.mTargetMax = 9;
    saved.mFactor = 2.0f;
    cSaveArchive record;
    saved.Save(record);
    cHoPlusM3 loaded;
    loaded.Load(*Reread(record));
    EXPECT_EQ(loaded.mTargetsDone, 7.0f);
    EXPECT_EQ(loaded.mTargetsDoneForHo, 3.0f);
    EXPECT_EQ(loaded.mTargetsApplied, 5.0f);
    EXPECT_EQ(loaded.mTargetMax, 9);
    EXPECT_EQ(loaded.mFactor, 0.0f) << "the rate comes with the next build";

    // An older record holds the banked picks' key twice, the second being the
    // applied part: both read the first, as they always did.
    cSaveArchive old;
    old.PutFloat("mTargetsDone_InHoPlusM3", 7.0f);
    old.PutFloat("mTargetsDoneForHo_InHoPlusM3", 3.0f);
    old.PutFloat("mTargetsDoneForHo_InHoPlusM3", 5.0f);
    old.PutInt("mTargetMax_InHoPlusM3", -2);
    loaded.Load(*Reread(old));
    EXPECT_EQ(loaded.mTargetsDoneForHo, 3.0f);
    EXPECT_EQ(loaded.mTargetsApplied, 3.0f);
    EXPECT_EQ(loaded.mTargetMax, 0) << "a cap below 0 counts as 0";

    // Missing or mistyped members leave their values.
    cSaveArchive damaged;
    damaged.PutString("mTargetsDone_InHoPlusM3", "many");
    PG50::pfDebugCaptureBegin();
    loaded.Load(*Reread(damaged));
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(loaded.mTargetsDone, 7.0f);
    EXPECT_EQ(loaded.mTargetsApplied, 3.0f);

    // A bank or a cap beyond any level's is cut, and said.
    struct Case {
        float bank;
        int cap;
        float keptBank;
        int keptCap;
        const char* told;
    } cases[] = {
        {3e9f, INT_MAX, 10000.0f, 10000, "cap of 2147483647 picks cut to 10000"},
        {-5.0f, 9, 0.0f, 9, "-5 banked picks cut to 0"},
    };
    for (const Case& c : cases) {
        cSaveArchive cut;
        cut.PutFloat("mTargetsDoneForHo_InHoPlusM3", c.bank);
        cut.PutInt("mTargetMax_InHoPlusM3", c.cap);
        PG50::pfDebugCaptureBegin();
        loaded.Load(*Reread(cut));
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(loaded.mTargetsDoneForHo, c.keptBank) << c.bank;
        EXPECT_EQ(loaded.mTargetMax, c.keptCap) << c.cap;
        EXPECT_NE(debug.find(c.told), std::string::npos) << debug;
    }
}

}  // namespace
}  // namespace hoe_test
