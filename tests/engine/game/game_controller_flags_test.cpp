/*
 * Checks how a controller stores named flags and integer variables: what a missing or empty name
 * reads as, what the variable operations give at their edges, and which entries a reset or a
 * change of maps leaves alone. Tests build controllers of their own, so flags and variables do not
 * carry over between them, while the random generator, the application and the controller pointer
 * are shared by the process. SetUseSecondPair picks the pair of maps that the setters and getters
 * work on. The main maps are read directly where a getter's false or 0 could not tell a missing
 * entry from a stored one.
 */
#include <gtest/gtest.h>

#include <climits>

#include "app/application.h"
#include "controller_fixture.h"
#include "core/xml_document.h"
#include "game/game_controller.h"
#include "pg50/random.h"
#include "scene/object.h"
#include "script/action_record.h"
#include "script/event.h"

namespace {

using hoe_test::cTestController;

TEST(Flags, MissingReadsFalseAndEmptyNamesAreIgnored) {
    cGameController controller;
    EXPECT_FALSE(controller.GetFlag("door_open"));
    controller.SetFlag("door_open", true);
    EXPECT_TRUE(controller.GetFlag("door_open"));
    controller.SetFlag("door_open", false);
    EXPECT_FALSE(controller.GetFlag("door_open"));
    controller.SetFlag("", true);
    EXPECT_FALSE(controller.GetFlag(""));
    EXPECT_EQ(controller.GetMainFlags().count(""), 0u);
    controller.SetVar("", 5, VarOperation::Set);
    EXPECT_EQ(controller.GetMainVars().count(""), 0u);
}

TEST(Flags, BuiltInFlagsIgnoreTheMaps) {
    cGameController controller;
    // The application answers them (its display tests show both answers);
    // setting the opposite in the map changes nothing.
    const bool widescreen = g_Application->IsWidescreenShown();
    // Both answers are read before the writes below, so the comparison also shows that SetFlag did
    // not change the application's own state.
    const bool fullscreen = g_Application->GetProfileStore().IsFullscreenMode();
    controller.SetFlag("$widescreen", !widescreen);
    controller.SetFlag("$fullscreen", !fullscreen);
    EXPECT_EQ(controller.GetFlag("$widescreen"), widescreen);
    EXPECT_EQ(controller.GetFlag("$fullscreen"), fullscreen);
    // Only the exact names are built in.
    controller.SetFlag("$widescreen_menu", true);
    EXPECT_TRUE(controller.GetFlag("$widescreen_menu"));
    EXPECT_FALSE(controller.GetFlag("$widescreen_other"));
}

TEST(Variables, SetVarOperations) {
    // A row runs on one variable "v". With exists false, start is not used and the tested
    // operation meets a missing variable, which counts as 0: Subtract by 7 then stores 0 - 7 = -7.
    struct Case {
        const char* what;
        bool exists;
        int32_t start;
        int32_t value;
        int32_t op;
        bool expectExists;
        int32_t expected;
    } cases[] = {
        {"set creates v", false, 0, 7, VarOperation::Set, true, 7},
        {"add creates v", false, 0, 7, VarOperation::Add, true, 7},
        {"subtract creates -v", false, 0, 7, VarOperation::Subtract, true, -7},
        {"multiply creates 0", false, 0, 7, VarOperation::Multiply, true, 0},
        {"divide creates 0", false, 0, 7, VarOperation::Divide, true, 0},
        {"remainder creates 0", false, 0, 7, VarOperation::Remainder, true, 0},
        {"unknown op creates 0", false, 0, 7, 42, true, 0},
        {"random by 0 creates nothing", false, 0, 0, VarOperation::Random, false, 0},
        {"random by -4 creates nothing", false, 0, -4, VarOperation::Random, false, 0},
        {"random by 1 creates 0", false, 0, 1, VarOperation::Random, true, 0},
        {"set", true, 5, 9, VarOperation::Set, true, 9},
        {"add", true, 5, 2, VarOperation::Add, true, 7},
        {"add -3", true, 5, -3, VarOperation::Add, true, 2},
        {"add wraps", true, INT_MAX, 1, VarOperation::Add, true, INT_MIN},
        {"subtract", true, 5, 2, VarOperation::Subtract, true, 3},
        {"subtract wraps", true, INT_MIN, 1, VarOperation::Subtract, true, INT_MAX},
        {"multiply", true, 5, -3, VarOperation::Multiply, true, -15},
        {"multiply wraps", true, 65536, 65536, VarOperation::Multiply, true, 0},
        {"divide truncates", true, -7, 2, VarOperation::Divide, true, -3},
        {"divide by 0", true, 5, 0, VarOperation::Divide, true, 5},
        {"divide by -1", true, INT_MIN, -1, VarOperation::Divide, true, INT_MIN},
        {"remainder keeps the sign", true, -7, 3, VarOperation::Remainder, true, -1},
        {"remainder by -3", true, 5, -3, VarOperation::Remainder, true, 5},
        {"random by 1", true, 5, 1, VarOperation::Random, true, 0},
        {"random by 0", true, 5, 0, VarOperation::Random, true, 5},
        {"unknown op", true, 5, 1, 42, true, 5},
    };
    // The wrapping rows pin 32-bit results: 65536 * 65536 is 2^32, whose low 32 bits are 0, and
    // INT_MIN / -1 would be 2^31, which wraps back to INT_MIN. Plain signed arithmetic is
    // undefined in C++ for such values.
    for (const Case& c : cases) {
        cGameController controller;
        if (c.exists) controller.SetVar("v", c.start, VarOperation::Set);
        controller.SetVar("v", c.value, c.op);
        int32_t value = 0;
        // FindVar tells what GetVar cannot: on a missing variable, random by 0 and random by 1
        // both read 0 afterwards, but the second has made an entry.
        EXPECT_EQ(controller.FindVar("v", value), c.expectExists) << c.what;
        EXPECT_EQ(controller.GetVar("v"), c.expected) << c.what;
    }
}

TEST(Variables, RandomStaysBelowTheValue) {
    cGameController controller;
    // The fixed seed makes the draws repeatable, so the check that all six values came up cannot
    // fail by chance.
    PG50::TRandom::Seed(11);
    bool seen[6] = {};
    for (int i = 0; i < 200; ++i) {
        controller.SetVar("dice", 6, VarOperation::Random);
        const int32_t v = controller.GetVar("dice");
        // These two must stop the test, because v is the index into seen next and -1 or 6 would
        // write outside the array.
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 6);
        seen[v] = true;
    }
    for (bool s : seen) EXPECT_TRUE(s);
}

TEST(Flags, ExactlyOneRandomFlag) {
    cGameController controller;
    PG50::TRandom::Seed(3);
    int hits[4] = {};
    for (int update = 0; update < 200; ++update) {
        // An update has to lower the flag raised by the one before it, or the count would reach 2
        // as soon as another name is drawn.
        controller.UpdateRandomFlags();
        int on = 0;
        for (int i = 0; i < 4; ++i) {
            const std::string name = "$random_flag_0" + std::to_string(i);
            if (controller.GetFlag(name)) {
                ++on;
                ++hits[i];
            }
        }
        ASSERT_EQ(on, 1) << "update " << update;
    }
    for (int h : hits) EXPECT_GT(h, 0);
}

TEST(Flags, SendMessageWithFlagRaisesTheFlagOnlyDuringTheEvent) {
    cTestController controller;
    cXmlDocument doc(cXmlDocument::FromMemory{}, R"(<root><object name="target">
        <event type="OnMessage"><action type="SetFlag" flag="x"/></event>
        <object name="child"><event type="OnMessage"><action type="SetFlag" flag="y"/></event></object>
      </object></root>)");
    std::unique_ptr<cObject> target(CreateObjectFromXml(doc));
    ASSERT_NE(target, nullptr);
    std::vector<bool> seen;
    // The handlers set x and y, not $opened, so the value recorded while they run comes from
    // SendMessageWithFlag.
    controller.onExecute = [&](cObject*, int32_t) { seen.push_back(controller.GetFlag("$opened")); };

    controller.SetFlag("$opened", true);
    controller.SendMessageWithFlag(target.get(), "$opened", true);
    EXPECT_EQ(seen, (std::vector<bool>{true, true})) << "the object and its subtree see the flag";
    EXPECT_FALSE(controller.GetFlag("$opened")) << "false afterwards, even when it was true before";
    ASSERT_EQ(controller.runs.size(), 2u);
    EXPECT_EQ(controller.runs[0].sender, target.get());
    EXPECT_EQ(controller.runs[0].event, EventKind::OnMessage);
    EXPECT_EQ(controller.runs[1].sender, target->GetChildAt(0));

    // Two runs came from the recursive send, and one more for the target without its child makes
    // 3.
    controller.SendMessageWithFlag(target.get(), "$opened", false);
    EXPECT_EQ(controller.runs.size(), 3u) << "not recursive: the object alone";

    controller.SetFlag("$kept", true);
    controller.SendMessageWithFlag(nullptr, "$kept", false);
    EXPECT_EQ(controller.runs.size(), 3u);
    EXPECT_TRUE(controller.GetFlag("$kept")) << "no object: the flag is not touched";
}

TEST(Flags, ResetKeepsSignalsAndTheSecondPair) {
    cGameController controller;
    controller.SetFlag("door", true);
    controller.SetFlag("$gui_panel_can_hide", true);
    controller.SetVar("score", 10, VarOperation::Set);
    controller.SetVar("$ticks", 4, VarOperation::Set);
    // The second pair gets other values under the same names, score 3 against 10, so a reset that
    // reached both pairs would show in the last two checks.
    controller.SetUseSecondPair(true);
    controller.SetFlag("door", true);
    controller.SetVar("score", 3, VarOperation::Set);
    controller.SetUseSecondPair(false);

    controller.ResetGameFlags();
    controller.ResetGameVars();
    EXPECT_FALSE(controller.GetFlag("door"));
    EXPECT_EQ(controller.GetMainFlags().count("door"), 1u) << "entries stay in the map";
    EXPECT_TRUE(controller.GetFlag("$gui_panel_can_hide"));
    EXPECT_EQ(controller.GetVar("score"), 0);
    EXPECT_EQ(controller.GetMainVars().count("score"), 1u);
    EXPECT_EQ(controller.GetVar("$ticks"), 4);

    controller.SetUseSecondPair(true);
    EXPECT_TRUE(controller.GetFlag("door"));
    EXPECT_EQ(controller.GetVar("score"), 3);
}

TEST(Flags, SecondPairNeverTouchesTheMainPair) {
    cGameController controller;
    controller.SetFlag("a", true);
    controller.SetVar("n", 1, VarOperation::Set);
    controller.SetUseSecondPair(true);
    EXPECT_TRUE(controller.IsUsingSecondPair());
    EXPECT_FALSE(controller.GetFlag("a"));
    EXPECT_EQ(controller.GetVar("n"), 0);
    controller.SetFlag("b", true);
    // Add finds no "n" in this pair, starts from 0 and stores 5 here. Had it gone on to the main
    // pair, n would be 1 + 5 = 6 there.
    controller.SetVar("n", 5, VarOperation::Add);
    controller.UpdateRandomFlags();
    EXPECT_EQ(controller.GetMainFlags().count("b"), 0u);
    EXPECT_EQ(controller.GetMainFlags().count("$random_flag_00"), 0u);
    EXPECT_EQ(controller.GetMainVars().at("n"), 1);
    controller.SetUseSecondPair(false);
    EXPECT_TRUE(controller.GetFlag("a"));
    EXPECT_FALSE(controller.GetFlag("b"));
    EXPECT_EQ(controller.GetVar("n"), 1);
}

TEST(GameController, ProcessWidePointer) {
    // This needs a null pointer at the start, so a test run earlier in the same process must not
    // leave its controller in use.
    EXPECT_EQ(GetGameController(), nullptr);
    {
        // The inner scope destroys the controller before the last check; a pointer not cleared by
        // then would dangle.
        cGameController controller;
        SetGameController(&controller);
        EXPECT_EQ(GetGameController(), &controller);
    }
    EXPECT_EQ(GetGameController(), nullptr) << "a destroyed controller is not left in use";
}

}  // namespace
