// The automatic play in the word-list scene: its own pick in group order,
// and the match-three bridge's banked picks spent through the driver.
#include <gtest/gtest.h>

#include "game/game_controller.h"
#include "hog/ho_plus_m3.h"
#include "hog_fixture.h"
#include "states/auto_game.h"

namespace hoe_test {
namespace {

class HogAutoPick : public HogTest {
protected:
    HogAutoPick() : HogTest(">") {}
    ~HogAutoPick() override {
        GetHoPlusM3() = cHoPlusM3();
    }
    bool Picked(const char* name) const { return Obj(name)->IsPicked(); }
};

TEST_F(HogAutoPick, TheFirstObjectThatCanBeFoundNowInGroupOrderIsClicked) {
    EnterScene("study", Pickable("coin_1", "coin") + Pickable("coin_2", "coin") +
                            Pickable("cup", "", "visible='false'") + "<object name='cabinet' visible='false'>" +
                            Pickable("vase") + "</object>" +
                            "<object name='lamp' pickable='true' hint_priority='0'>"
                            "<event type='OnMouseClick'><action type='CallFunction' function='PickObject'/></event>"
                            "</object>" +
                            Pickable("book"));
    Click("coin_1");
    ASSERT_TRUE(Picked("coin_1"));
    Obj("coin_2")->SetEnabled(false, false);
    cAutoGame driver;

    // Found, disabled, hidden, under a hidden parent, without a hint
    // priority: each is passed over.
    EXPECT_TRUE(driver.Step(5.0f));
    EXPECT_TRUE(Picked("book"));
    EXPECT_FALSE(Picked("lamp"));

    // Made findable, the earlier groups come first again.
    Obj("cabinet")->SetVisible(true, 0.0f, false);
    Obj("cup")->SetVisible(true, 0.0f, false);
    Obj("coin_2")->SetEnabled(true, false);
    for (const char* next : {"coin_2", "cup", "vase"}) {
        EXPECT_TRUE(driver.Step(5.0f)) << next;
        EXPECT_TRUE(Picked(next)) << next;
    }
    EXPECT_EQ(state->FindAutoPick(), nullptr) << "the lamp has no hint priority";
}

TEST_F(HogAutoPick, BankedPicksAreSpentThroughTheDriverAndACountedTargetLowersTheBank) {
    // "coin" counts towards the board; "cup" does not; "plate" is never
    // picked, so the scene stays open.
    EnterScene("study", "<object name='coin' pickable='true' hint_priority='10'>"
                        "<event type='OnMouseClick'><action type='IncM3LinkValue'/>"
                        "<action type='CallFunction' function='PickObject'/></event></object>" +
                            Pickable("cup") + "<object name='plate' pickable='true'/>");
    cHoPlusM3& bridge = GetHoPlusM3();
    bridge.mTargetMax = 1000;
    bridge.mTargetsDoneForHo = 1.0f;
    bridge.mPickTimer = 0.0f;

    Frames(0.6f);
    EXPECT_TRUE(Picked("coin"));
    EXPECT_EQ(bridge.mTargetsDone, 1.0f);
    EXPECT_EQ(bridge.mTargetsDoneForHo, 0.0f) << "the pick is spent";
    EXPECT_TRUE(controller->IsInputAllowed()) << "the player has the input back";

    // A pick that counts no target leaves the bank as it was.
    bridge.mTargetsDoneForHo = 1.0f;
    Frames(0.6f);
    EXPECT_TRUE(Picked("cup"));
    EXPECT_EQ(bridge.mTargetsDoneForHo, 1.0f);
}

}  // namespace
}  // namespace hoe_test
