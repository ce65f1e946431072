// The hint: its recharge and stage pictures, using it (what it costs, what it
// says, what it reveals), its time and enable rule, the effect at the target
// with the tool and the panel lock, the target's rectangle, and forgetting
// destroyed objects.
#include <gtest/gtest.h>

#include <cmath>

#include "aids/hint.h"
#include "aids/inventory.h"
#include "core/geometry.h"
#include "game/game_controller.h"
#include "game/game_state.h"
#include "hint_fixture.h"
#include "objects/cooldown.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/transform_controller.h"
#include "scene/transformation.h"
#include "script/action_record.h"

namespace hoe_test {
namespace {

// A clickable object at (x, y) of w x h whose click does what the actions
// say.
std::string Clickable(const std::string& name, int x, int y, const std::string& actions,
                      const std::string& attributes = std::string(), const std::string& inner = std::string()) {
    // Without actions the object gets no click handler at all. The inner text goes in beside the
    // handler and carries things such as an "OnUseItem" event or a hint_offset.
    return "<object name='" + name + "' " + attributes + "><transform><position x='" + std::to_string(x) + "' y='" +
           std::to_string(y) + "'/></transform><area x='0' y='0' w='40' h='40' relative='true'/>" +
           (actions.empty() ? std::string() : "<event type='OnMouseClick'>" + actions + "</event>") + inner +
           "</object>";
}

// An "OnUseItem" handler that shows "x" when the item (or carried object)
// is used.
std::string UsesItem(const std::string& item) {
    // The item's name is the condition itself, so the handler does something for that item alone.
    // The screens using it declare "x" hidden, so that showing it is a real effect.
    return "<event type='OnUseItem'><if condition='" + item +
           "'><action type='ShowObject' object='x' value='true'/></if></event>";
}

// Passes false to get the rectangle as it stands now, without the rest of a running move: an
// object at (100, 500) has its centre at (120, 520).
PG50::TVec2 Centre(cHint& hint, cObject* object) {
    return RectCenter(hint.GetTargetRect(object, false));
}

// Given to an object as its click action, this makes it the one that reveals the named object,
// which is how the tests build chains of reveals.
std::string Shows(const std::string& name) {
    return "<action type='ShowObject' object='" + name + "' value='true'/>";
}

// A target runs from 0 to 1, so -1 for an object that is no cooldown fails the comparison in the
// test instead of crashing on a null pointer.
float CooldownTarget(cObject* button) {
    auto* cooldown = dynamic_cast<GUI::cCooldown*>(button);
    return cooldown ? cooldown->GetTarget() : -1.0f;
}

// Both recharge pictures are driven by the same charge, so what is checked for one is checked for
// the other.
TEST_F(HintTest, RechargeShowsItsStagesAndSaysWhenFull) {
    Configure();
    cObject* restore = Gui("restore");
    cObject* restore2 = Gui("restore2");
    Hint().SetCharge(0.0f);
    EXPECT_EQ(Count("anim_hint_start"), 1);
    EXPECT_EQ(Count("anim2_hint_start"), 1);

    // 4.1 of 10 s with 5 stages: stage 2 fades in over its 2 s, stage 1 is
    // whole, the others are hidden; both anims alike.
    Hint().Update(4.1f);
    // Five stages over 10 seconds give 2 seconds each, and 4.1 / 2 = 2.05 puts the charge 0.1
    // seconds into stage 2. That is why its opacity is still below 1.
    for (cObject* anim : {restore, restore2}) {
        ASSERT_TRUE(anim->IsVisible());
        const auto& stages = anim->GetGraphics();
        ASSERT_EQ(stages.size(), 5u);
        EXPECT_TRUE(stages[2]->IsVisible());
        EXPECT_FLOAT_EQ(stages[2]->GetFadeLength(), 2.0f);
        EXPECT_LT(stages[2]->GetOpacity(), 1.0f) << "still fading in";
        EXPECT_TRUE(stages[1]->IsVisible());
        EXPECT_EQ(stages[1]->GetOpacity(), 1.0f);
        for (int i : {0, 3, 4}) EXPECT_FALSE(stages[size_t(i)]->IsVisible()) << i;
    }
    // The button's cooldown shows the charge as a fraction: 4.1 / 10 = 0.41.
    EXPECT_NEAR(CooldownTarget(Gui("hint")), 0.41f, 1e-5f);
    EXPECT_EQ(Count("button_hint_refill"), 0);

    Hint().Update(6.0f);
    // 4.1 + 6.0 would be 10.1; the charge stops at the full 10.
    EXPECT_EQ(Hint().GetCharge(), 10.0f);
    EXPECT_EQ(CooldownTarget(Gui("hint")), 1.0f);
    EXPECT_EQ(Count("button_hint_refill"), 1);
    EXPECT_EQ(Count("anim_hint_refill"), 1);
    EXPECT_EQ(Count("anim2_hint_refill"), 1);
    Hint().Update(1.0f);
    EXPECT_EQ(Count("button_hint_refill"), 1) << "said once, when it became full";

    // A loaded game's charge: full or not, and a value that is no number.
    Hint().SetCharge(3.0f);
    // Setting a partial charge starts the recharge pictures again, and setting a full one plays
    // their refill, so a loaded game shows the right state at once.
    EXPECT_EQ(Count("anim_hint_start"), 2);
    Hint().SetCharge(10.0f);
    EXPECT_EQ(Count("anim_hint_refill"), 2);
    Hint().SetCharge(NAN);
    // Comparisons with NaN are false, so it can slip through a plain range check. It is taken as a
    // full charge, while a negative value becomes an empty one.
    EXPECT_EQ(Hint().GetCharge(), 10.0f);
    Hint().SetCharge(-4.0f);
    EXPECT_EQ(Hint().GetCharge(), 0.0f);
}

// Pointing out a way costs nothing for an ordinary location or a hidden object scene. A link to a
// puzzle is paid for like any other target.
TEST_F(HintTest, UsingSpendsTheChargeUnlessTheTargetIsALinkToAPlayedLocation) {
    WriteLocation("far");
    WriteLocation("scene");
    WriteLocation("puzzle");
    WriteLocation("room", Clickable("lamp", 100, 100, "<action type='SetFlag' flag='lit'/>") +
                              Clickable("far", 200, 100, "<action type='GotoLocation' location='far'/>") +
                              Clickable("scene", 300, 100, "<action type='GotoLocation' location='scene'/>") +
                              Clickable("puzzle", 400, 100, "<action type='GotoLocation' location='puzzle'/>"),
                  "name='room'");
    ConfigureLocations("<location id='room' source='room.xml' game_state='play'/>"
                       "<location id='far' source='far.xml' game_state='play'/>"
                       "<location id='scene' source='scene.xml' game_state='hog'/>"
                       "<location id='puzzle' source='puzzle.xml' game_state='minigame_stones'/>",
                       "room");
    const struct {
        const char* target;
        bool spends;
    } cases[] = {{"lamp", true}, {"far", false}, {"scene", false}, {"puzzle", true}};
    int32_t starts = 0, clicked = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        // Each row needs a full charge to begin with, or a row that spends would leave nothing for
        // the next one to show.
        Hint().Refill();
        Hint().Use(Find(c.target), true);
        EXPECT_TRUE(Hint().IsShowing());
        EXPECT_EQ(Hint().GetTarget(), Find(c.target));
        EXPECT_EQ(Hint().GetCharge(), c.spends ? 0.0f : 10.0f);
        // The running totals are raised inside the checks, by the bool as 0 or 1. Each row must
        // therefore move exactly one of the two counters and leave the other alone.
        EXPECT_EQ(Count("button_hint_start"), starts += c.spends);
        EXPECT_EQ(Count("button_hint_clicked"), clicked += !c.spends);
    }
    // Without spending nothing is spent.
    Hint().Refill();
    Hint().Use(Find("lamp"), false);
    EXPECT_EQ(Hint().GetCharge(), 10.0f);
    // The lamp would normally cost the charge; with spending switched off, its use is counted like
    // a free hint.
    EXPECT_EQ(Count("button_hint_clicked"), clicked + 1);

    // The show ends by itself after its duration.
    Hint().Update(3.9f);
    // The hint still shows after 3.9 seconds and is gone after 3.9 + 0.2 = 4.1, which brackets its
    // duration of about four seconds.
    EXPECT_TRUE(Hint().IsShowing());
    Hint().Update(0.2f);
    EXPECT_FALSE(Hint().IsShowing());
    EXPECT_EQ(Hint().GetTarget(), nullptr);
}

// The same call with no target is made twice, first with the window hidden and then with it open,
// where its close button becomes the target.
TEST_F(HintTest, NoTargetSaysSoAndPointsAtTheOpenWindowsCloseButtonForFree) {
    Configure("<object name='note' modal='true' visible='false'><area x='300' y='200' w='200' h='200'/>" +
              Clickable("close", 460, 200, "<action type='ShowObject' object='$parent' value='false'/>") + "</object>");
    Hint().Use(nullptr, true);
    EXPECT_EQ(Count("button_hint_failed"), 1);
    EXPECT_FALSE(Hint().IsShowing()) << "no window open: nothing to point at";

    Find("note")->SetVisible(true, 0.0f, false);
    // Starts from a partial charge, so that the full 10 expected below shows that the hint fills
    // the charge up and does not merely leave it unchanged.
    Hint().SetCharge(4.0f);
    Hint().Use(nullptr, true);
    EXPECT_EQ(Count("button_hint_failed"), 2);
    EXPECT_EQ(Hint().GetTarget(), Find("close"));
    EXPECT_EQ(Count("button_hint_clicked"), 1);
    EXPECT_EQ(Hint().GetCharge(), 10.0f) << "the close button costs nothing";
}

// The hint keeps the object it was asked for as its target and separately works out the one to
// show, by looking for what would make the target visible or enabled.
TEST_F(HintTest, AHiddenOrDisabledTargetIsShownThroughWhatRevealsItAndACircleEnds) {
    Configure(Clickable("box", 100, 100, "", "visible='false'") + Clickable("opener", 200, 100, Shows("box")) +
              Clickable("drawer", 300, 100, "", "enabled='false'") +
              Clickable("handle", 400, 100, "<action type='EnableObject' object='drawer' value='true'/>") +
              // a and b show each other; neither is visible.
              Clickable("a", 500, 100, Shows("b"), "visible='false'") +
              Clickable("b", 600, 100, Shows("a"), "visible='false'") +
              Clickable("lost", 700, 100, "", "visible='false'"));
    // For "a" the search goes to "b", which is hidden too and is revealed by "a" again, so it
    // stops at "b" instead of going round for ever. "lost" has nothing that reveals it and
    // "opener" is already visible, so both are shown as themselves.
    const struct {
        const char* target;
        const char* shown;
    } cases[] = {{"box", "opener"}, {"drawer", "handle"}, {"a", "b"}, {"lost", "lost"}, {"opener", "opener"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.target);
        Hint().Refill();
        Hint().Use(Find(c.target), true);
        EXPECT_EQ(Hint().GetTarget(), Find(c.target));
        EXPECT_EQ(Hint().GetShownTarget(), Find(c.shown));
    }
}

// Changing the recharge time scales the charge with it, while the difficulty decides whether there
// is a hint at all.
TEST_F(HintTest, TheRechargeTimeKeepsTheFractionAndTheEnableRuleFollowsTheDifficulty) {
    Configure();
    Hint().SetCharge(5.0f);
    Hint().SetHintTime(20.0f);
    // 5 of 10 seconds is half full, and half of 20 seconds is 10.
    EXPECT_EQ(Hint().GetCharge(), 10.0f);
    EXPECT_EQ(Hint().GetHintTime(), 20.0f);

    Hint().SetEnabled(false);
    // Disabling clears the recharge time as well as the charge. After that there is no old time
    // from which a filled fraction could be taken, so the next SetHintTime starts from zero.
    EXPECT_EQ(Hint().GetCharge(), 0.0f);
    EXPECT_EQ(Hint().GetHintTime(), 0.0f);
    EXPECT_EQ(Count("button_hint_disabled"), 1);
    EXPECT_EQ(CooldownTarget(Gui("hint")), 0.0f);
    Hint().SetHintTime(30.0f);
    EXPECT_EQ(Hint().GetCharge(), 0.0f) << "a disabled hint starts again from nothing";

    // Expert mode turns the hint off whatever else is set, as the last row shows with the custom
    // switch on. The switch counts in custom mode only, so it does not help in the second row.
    const struct {
        bool expert;
        bool custom;
        bool customHintOn;
        bool enabled;
    } cases[] = {{false, false, false, true},
                 {true, false, true, false},
                 {false, true, false, false},
                 {false, true, true, true},
                 {true, true, true, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.expert << c.custom << c.customHintOn);
        controller->SetFlag("expert_mode", c.expert);
        controller->SetFlag("custom_mode", c.custom);
        controller->GetGameplaySettings().hintOn = c.customHintOn;
        EXPECT_EQ(Hint().IsEnabledByDifficulty(), c.enabled);
        // Read before the next two calls, so that the check sees just what they add: one more when
        // the difficulty allows the hint, none when it does not.
        const int32_t enabled = Count("button_hint_enabled");
        Hint().SetHintTime(30.0f);
        Hint().Refill();
        EXPECT_EQ(Count("button_hint_enabled"), enabled + c.enabled);
        // The 30 seconds asked for are dropped when the rule forbids the hint, and the time stays
        // 0.
        EXPECT_EQ(Hint().GetHintTime(), c.enabled ? 30.0f : 0.0f);
    }
}

// --- The effect ---

TEST_F(HintTest, AnItemUsableOnTheTargetAimsTheToolFromItsSlotAndLocksThePanelOutsideScenes) {
    // The tool is aimed alike on all three screens. What differs is the panel, which is locked on
    // the play screen and left alone in the two kinds of scene.
    const struct {
        int32_t screen;
        bool locked;
    } cases[] = {{GAME_STATE_PLAY, true}, {GAME_STATE_HOG, false}, {GAME_STATE_HOG_PAIRS, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.screen);
        Configure(Clickable("lock", 600, 300, "", "", UsesItem("inv_key")) +
                  Clickable("door", 700, 300, "<action type='SetFlag' flag='x'/>") +
                  "<object name='x' visible='false'/>");
        controller->wholeItems.insert("inv_key");
        Bar().AddItem("inv_key", 1, false);
        EnterScreen(c.screen);
        // A pairs scene disables the panel on entry; only the hint's lock counts here.
        controller->SetVar("panel_off", 0, VarOperation::Set);
        if (c.screen == GAME_STATE_PLAY) {
            Hint().Use(Find("lock"), true);
        } else {
            // A scene points from its own second target: in a scene the
            // target itself would be followed instead.
            Hint().SetSecondTarget(Find("lock"));
            Hint().Use(Find("door"), true);
        }
        // The item belongs to "lock" in all rows. In the scenes the hint was used on "door", so
        // there the name can come only from the second target.
        EXPECT_EQ(Hint().GetItemName(), "inv_key");
        cObject* slot = Bar().GetSlots().at(0);
        // The tool starts in the middle of the slot that holds the item, since that is where the
        // player has to pick it up.
        EXPECT_EQ(Hint().GetTool()->GetPosition(), Centre(Hint(), slot));
        EXPECT_EQ(Count("tool_start"), 1);
        EXPECT_EQ(Count("ring_start"), 1);
        // The panel is brought in on all three screens so that the slot can be seen; "panel_off"
        // below comes with the lock and so is counted on the play screen alone.
        EXPECT_EQ(Count("panel_enter"), 1);
        EXPECT_EQ(Hint().IsPanelLocked(), c.locked);
        EXPECT_EQ(Count("panel_off"), c.locked ? 1 : 0);
        EXPECT_TRUE(Hint().GetHintFx()->IsEnabled());

        // (The start's refill has cancelled once already.)
        const int32_t ends = Count("ring_end");
        Hint().Cancel();
        // Compared with the count taken just before, because an earlier cancel has already added
        // to it.
        EXPECT_EQ(Count("ring_end"), ends + 1);
        EXPECT_FALSE(Hint().GetHintFx()->IsEnabled());
        EXPECT_FALSE(Hint().IsPanelLocked());
        // The panel is switched on again only where the hint had locked it. In a scene Cancel must
        // not touch a panel it never switched off.
        EXPECT_EQ(Count("panel_on"), c.locked ? 1 : 0);
    }
}

// The lock is there to keep the slot in reach until the player takes the item. After that the
// panel has to be free again, even though the hint is still showing.
TEST_F(HintTest, TakingTheHintedItemReleasesThePanel) {
    Configure(Clickable("lock", 600, 300, "", "", UsesItem("inv_key")) + "<object name='x' visible='false'/>");
    controller->wholeItems.insert("inv_key");
    cGraphics* key = Bar().AddItem("inv_key", 1, false);
    Hint().Use(Find("lock"), true);
    ASSERT_TRUE(Hint().IsPanelLocked());
    Hint().Update(0.02f);
    // A frame with the item still in its slot keeps the lock, so it is the item being taken, not
    // the passing of time, that releases it.
    EXPECT_TRUE(Hint().IsPanelLocked());
    controller->SelectItem(key, false);
    Hint().Update(0.02f);
    // The release happens in the update after the item is selected; SelectItem is not expected to
    // do it by itself.
    EXPECT_FALSE(Hint().IsPanelLocked());
    EXPECT_TRUE(Hint().IsShowing()) << "the hint itself runs on";
}

// When the target's click gives the player something, the hint can move on to the place where that
// thing is used and draw the tool between the two.
TEST_F(HintTest, ATargetHandingSomethingOverMovesTheHintToWhereItIsUsed) {
    // Two pairs are laid out: "pick" puts "handle" on the cursor for "socket", and "giver" puts
    // "inv_rope" into the inventory for "post".
    const std::string room = Clickable("pick", 100, 500, "<action type='SetObjectOnCursor' object='handle'/>") +
                             Clickable("socket", 800, 200, "", "", UsesItem("handle")) +
                             Clickable("giver", 300, 500, "<action type='AddToInventory' item='inv_rope'/>") +
                             Clickable("post", 600, 100, "", "", UsesItem("inv_rope")) +
                             "<object name='x' visible='false'/>";
    // An object put on the cursor is followed on the play screen too. An item that goes into the
    // inventory is followed in the scene but not on the play screen, where the hint stays on
    // "giver" and names no item.
    const struct {
        int32_t screen;
        const char* target;
        const char* followed;
        const char* item;
    } cases[] = {{GAME_STATE_PLAY, "pick", "socket", "handle"},
                 {GAME_STATE_PLAY, "giver", nullptr, ""},
                 {GAME_STATE_HOG, "giver", "post", "inv_rope"},
                 {GAME_STATE_HOG_BY_FORM, "pick", "socket", "handle"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.screen << " " << c.target);
        Configure(room);
        EnterScreen(c.screen);
        cObject* target = Find(c.target);
        Hint().Use(target, true);
        EXPECT_EQ(Hint().GetItemName(), c.item);
        // Not followed: the target stays as it was asked for, there is no secondary object and the
        // tool never starts, so the checks on the tool below do not apply.
        if (!c.followed) {
            EXPECT_EQ(Hint().GetTarget(), target);
            EXPECT_EQ(Hint().GetSecondaryObject(), nullptr);
            EXPECT_EQ(Count("tool_start"), 0);
            continue;
        }
        cObject* followed = Find(c.followed);
        EXPECT_EQ(Hint().GetTarget(), followed);
        // The roles are swapped: the place of use becomes the target, and the object the hint was
        // used on moves to the secondary place, where the tool stands.
        EXPECT_EQ(Hint().GetSecondaryObject(), target);
        EXPECT_EQ(Hint().GetHintPoint(), Centre(Hint(), followed));
        cObject* tool = Hint().GetTool();
        EXPECT_EQ(tool->GetPosition(), Centre(Hint(), target));
        EXPECT_EQ(Count("tool_start"), 1);

        // The frame aims the tool: turned towards the point, stretched to it
        // (its picture is 40 high).
        Hint().Update(0.02f);
        // From "pick" to "socket" the centres are (120, 520) and (820, 220), so v is (700, -300)
        // with a length of about 761.6. The tool's y scale is then 761.6 / 40, about 19.04.
        const PG50::TVec2 v = Hint().GetHintPoint() - tool->GetPosition();
        // The direction is made a unit vector before its angle is taken, and the tool is turned a
        // further 180 degrees from it.
        EXPECT_NEAR(tool->GetRotation(), GetVectorAngle(v / v.Length()) + 180.0f, 1e-3f);
        EXPECT_NEAR(tool->GetScale().y, v.Length() / 40.0f, 1e-4f);

        // The thing handed over is gone: the hint ends.
        target->SetVisible(false, 0.0f, false);
        Hint().Update(0.02f);
        // The target of this hint is still in place. It ends because the secondary object, the one
        // to be picked up, is no longer visible.
        EXPECT_FALSE(Hint().IsShowing());
    }
}

// With the tool standing on its own target, the vector between them has length zero. Dividing by
// that would give NaN for the angle and the scale, so the aiming has to be skipped.
TEST_F(HintTest, AToolThatAlreadyReachesItsPointStaysAsItIs) {
    // The carried object is used right where it is picked up.
    Configure(Clickable("pick", 400, 400, "<action type='SetObjectOnCursor' object='handle'/>", "",
                        "<event type='OnUseItem'><if condition='handle'><action type='ShowObject' object='x' "
                        "value='true'/></if></event>") +
              "<object name='x' visible='false'/>");
    Hint().Use(Find("pick"), true);
    ASSERT_EQ(Hint().GetTarget(), Find("pick"));
    cObject* tool = Hint().GetTool();
    // An arbitrary angle that the frame must leave alone; a tool left at its default could not
    // show whether the rotation had been written.
    tool->SetRotation(12.0f);
    Hint().Update(0.02f);
    EXPECT_EQ(tool->GetRotation(), 12.0f);
    EXPECT_EQ(tool->GetScale(), PG50::TVec2(1.0f, 1.0f));
    EXPECT_FALSE(std::isnan(tool->GetScale().y));
}

// The second argument chooses between where the object will end up, with true, and where it is
// now, with false.
TEST_F(HintTest, TheTargetRectFollowsMovesAndScrollsAndAddsTheHintOffset) {
    Configure(Clickable("mover", 100, 100, "", "", "<hint_offset x='5' y='7'/>") +
              "<object name='carrier'>" + Clickable("rider", 10, 10, "") + "</object>");
    cObject* mover = Find("mover");
    // The position (100, 100) plus the offset (5, 7) gives the corner (105, 107), and the 40 x 40
    // area ends at (145, 147).
    EXPECT_EQ(Hint().GetTargetRect(mover, true), PG50::TRect(105, 107, 145, 147));
    // The move ends at x = 300, so the rectangle asked for with true jumps to 305 at once, while
    // the one asked for with false still starts at 105.
    cTransformation::AnimateProperty(mover, kPropertyPosition, 1.0f, false, false, false, 300.0f, 100.0f);
    EXPECT_EQ(Hint().GetTargetRect(mover, true), PG50::TRect(305, 107, 345, 147)) << "where it is going";
    EXPECT_EQ(Hint().GetTargetRect(mover, false), PG50::TRect(105, 107, 145, 147));

    // An ancestor's move counts unless it loops.
    cObject* carrier = Find("carrier");
    cObject* rider = Find("rider");
    cTransformation::AnimateProperty(carrier, kPropertyPosition, 1.0f, false, false, false, 50.0f, 0.0f);
    // The carrier is on its way to x = 50 and the rider stands at 10 inside it, which makes 60.
    // The rider has no move of its own.
    EXPECT_EQ(Hint().GetTargetRect(rider, true), PG50::TRect(60, 10, 100, 50));
    // A looping move never comes to rest, so there is no end position to count on, and the rider
    // is given where it is now, at 10.
    carrier->GetController()->SetLoop(true);
    EXPECT_EQ(Hint().GetTargetRect(rider, true), PG50::TRect(10, 10, 50, 50));

    // A slot on its way: what it still has to scroll.
    Bar().AddItem("inv_key", 1, false);
    cObject* slot = Bar().GetSlots().at(0);
    const PG50::TRect still = Hint().GetTargetRect(slot, false);
    // Pushes the slot 30 to the left of its place, as if it were still scrolling in. With true the
    // missing 30 is added back, so the rectangle equals the one at rest; with false it is 30
    // further left.
    slot->SetPosition(slot->GetPosition() - PG50::TVec2(30.0f, 0.0f));
    const PG50::TRect moving = Hint().GetTargetRect(slot, true);
    EXPECT_EQ(moving, still);
    EXPECT_EQ(Hint().GetTargetRect(slot, false).left, still.left - 30);
    // Asking without an object is allowed and gives an empty rectangle.
    EXPECT_EQ(Hint().GetTargetRect(nullptr, true), PG50::TRect());

    // A target with neither area nor picture (a way's stand-in) is where it
    // stands, its offset added, not in the screen's corner.
    Configure("<object name='stand_in'><transform><position x='32' y='544'/></transform>"
              "<hint_offset x='4' y='-4'/></object>");
    // The result is a rectangle without size at the object's position plus its offset: 32 + 4 = 36
    // and 544 - 4 = 540.
    EXPECT_EQ(Hint().GetTargetRect(Find("stand_in"), true), PG50::TRect(36, 540, 36, 540));
}

// With particles, the effect at the target waits until all of them have arrived. With a particle
// picture but a count of zero, it does not come at all.
TEST_F(HintTest, ParticlesShowTheEffectOnceAllRestAndNoParticlesShowNone) {
    Configure(Clickable("lamp", 600, 500, "<action type='SetFlag' flag='lit'/>"),
              "hint_particle='stage.png' hint_particles_num='4' hint_fly_time='0.5'");
    Hint().Use(Find("lamp"), true);
    EXPECT_EQ(Hint().GetParticles().size(), 4u);
    EXPECT_FALSE(Hint().GetHintFx()->IsEnabled());
    // The last starts 0.9 s late and flies 0.5 s: all rest after 1.4 s.
    for (int i = 0; i < 68; ++i) Hint().Update(0.02f);
    // 68 frames of 0.02 seconds make 1.36, just short of 1.4; the four frames that follow bring it
    // to 1.44.
    EXPECT_EQ(Count("ring_start"), 0);
    for (int i = 0; i < 4; ++i) Hint().Update(0.02f);
    EXPECT_EQ(Count("ring_start"), 1);
    EXPECT_TRUE(Hint().GetHintFx()->IsEnabled());

    Configure(Clickable("lamp", 600, 500, "<action type='SetFlag' flag='lit'/>"),
              "hint_particle='stage.png' hint_particles_num='0'");
    Hint().Use(Find("lamp"), true);
    // 210 frames make 4.2 seconds, a little longer than a hint lasts, so the effect had the whole
    // show in which to appear.
    for (int i = 0; i < 210; ++i) Hint().Update(0.02f);
    // The count is zero again although the first half reached one, because Configure starts the
    // counters afresh.
    EXPECT_EQ(Count("ring_start"), 0);
    EXPECT_FALSE(Hint().IsShowing()) << "its time ran out";
}

// --- The controller's side ---

TEST_F(HintTest, ClickingTheTargetOfTheFirstStageEndsTheHint) {
    // The lamp covers (600, 500) to (640, 540), so the click below at (620, 520) hits its middle.
    Configure(Clickable("lamp", 600, 500, "<action type='SetFlag' flag='lit'/>"));
    Hint().Use(Find("lamp"), true);
    // Read after Use, so that anything counted while the hint was being set up is not mistaken for
    // its end.
    const int32_t ends = Count("ring_end");
    ClickAt(620, 520);
    // The click both ends the hint and reaches the lamp; the hint must not swallow it.
    EXPECT_TRUE(controller->GetFlag("lit"));
    EXPECT_FALSE(Hint().IsShowing());
    EXPECT_EQ(Count("ring_end"), ends + 1);
}

// The hint keeps plain pointers to objects of the screen. When one of those is destroyed, each
// pointer to it must become null, or the next frame would read freed memory.
TEST_F(HintTest, DestroyedObjectsAreForgotten) {
    Configure(Clickable("pick", 100, 500, "<action type='SetObjectOnCursor' object='handle'/>") +
              Clickable("socket", 800, 200, "", "", UsesItem("handle")) + "<object name='x' visible='false'/>");
    Hint().SetCallerObject(Find("x"));
    Hint().Use(Find("pick"), true);
    ASSERT_EQ(Hint().GetSecondaryObject(), Find("pick"));
    // Set again after Use, so that the caller is surely held at the moment "x" is destroyed. As
    // the second target is "x" too, one object has to be cleared from two places.
    Hint().SetCallerObject(Find("x"));
    Hint().SetSecondTarget(Find("x"));
    // Following the handed-over object has made "socket" the target and "pick" the secondary
    // object, so these three names cover all the pointers checked below.
    for (const char* name : {"pick", "socket", "x"}) DestroyObject(Find(name));
    EXPECT_EQ(Hint().GetTarget(), nullptr);
    EXPECT_EQ(Hint().GetShownTarget(), nullptr);
    EXPECT_EQ(Hint().GetSecondaryObject(), nullptr);
    EXPECT_EQ(Hint().GetCallerObject(), nullptr);
    // The frame goes on with nothing to point at.
    Frames(3);
    // Losing its target ends the hint within the next frames, with no call to Cancel from the
    // test.
    EXPECT_FALSE(Hint().IsShowing());
}

}  // namespace
}  // namespace hoe_test
