// The controller's side of the inventory bar: the item on the pointer, its
// flights into the bar, the item actions, the marks of item groups, the item
// tooltip, the play screen's inventory callbacks, and the saved bar.
#include <gtest/gtest.h>

#include <memory>

#include "aids/ability_list.h"
#include "core/profile_store.h"
#include "core/save_archive.h"
#include "game/game_state_table.h"
#include "items_fixture.h"
#include "objects/message.h"
#include "objects/static_text.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "pg50/text_graphic.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/action_record.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// A chest that gives the wand and a purse that gives the coin, both at
// (300, 200) with a size of 60 x 40.
std::string Givers() {
    std::string xml;
    // Neither action has a notify_message, so the item starts its flight within the click itself
    // and not after a popup has closed.
    for (const auto& [name, item] : {std::pair{"chest", "wand"}, std::pair{"purse", "coin"}}) {
        xml += std::string("<object name='") + name + "'><area x='300' y='200' w='60' h='40'/>" +
               "<event type='OnMouseClick'><action type='AddToInventory' item='" + item + "'/></event></object>";
    }
    return xml;
}

void Give(cObject* giver) {
    // The event is fired straight on the object, with no pointer position and no frame involved,
    // so what the click caused can be checked right after the call.
    giver->FireEvent(EventKind::OnMouseClick, false);
}

TEST_F(ItemsTest, TheHeldItemsSlotTakesItBackAtOnce) {
    Configure();
    Bar().AddItem("wand", 1, false);
    cGraphics* wand = Item("wand");
    // With an empty pointer this takes the item. The second argument asks for a flight when
    // something is put back, and has nothing to act on here.
    controller->SelectItem(wand, true);
    EXPECT_EQ(controller->GetSelectedItem(), wand);
    // The flag named after the item is on while the pointer holds it. Scripts read it in
    // conditions such as condition='wand', so it has to go off again with the item.
    EXPECT_TRUE(controller->GetFlag("wand"));
    EXPECT_EQ(Count("taken_from_slot"), 1);
    ASSERT_FALSE(input->cursors.empty());
    EXPECT_EQ(input->cursors.back(), "tool");

    // Cleared so that the empty list checked below proves that the second call sets no pointer
    // image.
    input->cursors.clear();
    // Selecting the item already held means putting it back. A flight is asked for, yet this case
    // goes its own way: put_to_slot_instantly counts 1 while put_to_slot and the flights stay at
    // 0.
    controller->SelectItem(wand, true);
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);
    EXPECT_FALSE(controller->GetFlag("wand"));
    EXPECT_EQ(Count("put_to_slot_instantly"), 1);
    EXPECT_EQ(Count("put_to_slot"), 0);
    EXPECT_EQ(Flights(), 0u);
    EXPECT_TRUE(input->cursors.empty()) << "the pointer image stays as it is";
}

TEST_F(ItemsTest, PuttingBackFliesOnlyOutsideHiddenObjectScenes) {
    // A flight needs both the play state and the request for it. The first two rows differ only in
    // the request, the last three ask for a flight in each hidden-object state and get none.
    struct Case {
        int32_t screen;
        bool flyBack;
        bool flies;
    } cases[] = {
        {GAME_STATE_PLAY, true, true},
        {GAME_STATE_PLAY, false, false},
        {GAME_STATE_HOG, true, false},
        {GAME_STATE_HOG_BY_FORM, true, false},
        {GAME_STATE_HOG_PAIRS, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.screen);
        // Configuring anew in each pass starts the signal counts over. Otherwise the put_to_slot
        // count of 1 would hold for the first row and read 2 in the next.
        Configure();
        // The state is first set as pending and then applied by hand, so it is in force before the
        // item is taken, without running a frame.
        app->SetPendingState(c.screen);
        app->ApplyPendingState();
        Bar().AddItem("wand", 1, false);
        controller->SelectItem(Item("wand"), true);
        // Taking the wand has already set a pointer image, so the list is emptied to make the last
        // entry the one set by putting it back.
        input->cursors.clear();
        // A null item empties the pointer. In the play state with flyBack true this gives one
        // flight and one invitem_fly; with flyBack false it gives neither, but put_to_slot still
        // counts 1.
        controller->SelectItem(nullptr, c.flyBack);
        EXPECT_EQ(controller->GetSelectedItem(), nullptr);
        EXPECT_EQ(Flights(), c.flies ? 1u : 0u);
        EXPECT_EQ(Count("invitem_fly"), c.flies ? 1 : 0);
        // The flight puts it back as it starts; without one it is put back
        // at once.
        EXPECT_EQ(Count("put_to_slot"), 1);
        ASSERT_FALSE(input->cursors.empty());
        EXPECT_EQ(input->cursors.back(), "default") << "an emptied pointer shows the default image";
    }
}

TEST_F(ItemsTest, SwappingPutsTheFirstBackAndALockedItemIsNotTaken) {
    Configure();
    Bar().AddItem("wand", 1, false);
    Bar().AddItem("gem", 1, false);
    controller->SelectItem(Item("wand"), true);
    // The held wand is put back before the gem is taken: its flag goes off and put_to_slot counts
    // 1. The flight argument is true here too, but a swap ignores it.
    controller->SelectItem(Item("gem"), true);
    EXPECT_EQ(controller->GetSelectedItem(), Item("gem"));
    EXPECT_FALSE(controller->GetFlag("wand"));
    EXPECT_EQ(Count("put_to_slot"), 1);
    EXPECT_EQ(Flights(), 0u) << "a swap flies nothing";

    // A disabled item graphic is what counts as locked, both for taking the item and for the lock
    // picture on its slot.
    Item("wand")->SetEnabled(false);
    // The gem is put back before the lock stops the wand, so the pointer ends up empty and does
    // not fall back to the gem. That raises put_to_slot from 1 to 2 and inv_item_locked to 1.
    controller->SelectItem(Item("wand"), true);
    EXPECT_EQ(controller->GetSelectedItem(), nullptr) << "the gem went back, the locked wand stays";
    EXPECT_EQ(Count("put_to_slot"), 2);
    EXPECT_EQ(Count("inv_item_locked"), 1);
    EXPECT_FALSE(controller->GetFlag("wand"));
    // The lock pictures are brought up to date by this call. Slots follow the order in which items
    // were added, so the wand is in slot 0 and the gem in slot 1.
    Bar().UpdateSlots();
    EXPECT_TRUE(Slot(0)->FindGraphics("lock")->IsVisible());
    EXPECT_FALSE(Slot(1)->FindGraphics("lock")->IsVisible());
}

TEST_F(ItemsTest, TheKeepMarkOutlivesASwapAndGoesWithTheReleaseThatUsedItOrAnEmptyPointer) {
    Configure();
    Bar().AddItem("wand", 1, false);
    Bar().AddItem("gem", 1, false);
    controller->SelectItem(Item("wand"), true);
    controller->SetKeepItemOnCursor(true);
    controller->SelectItem(Item("gem"), true);
    EXPECT_TRUE(controller->IsKeepItemOnCursor()) << "a swap keeps it";
    // Nothing lies at (600, 100), so this release would normally put the gem back. The keep mark
    // prevents that once and is spent, which is why the same click again empties the pointer.
    ClickAt(600, 100);
    EXPECT_EQ(controller->GetSelectedItem(), Item("gem")) << "the release over nothing used it";
    EXPECT_FALSE(controller->IsKeepItemOnCursor());
    ClickAt(600, 100);
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);

    controller->SelectItem(Item("wand"), true);
    controller->SetKeepItemOnCursor(true);
    // Here no release uses the mark. Emptying the pointer must clear it as well, or it would pass
    // to the next item taken.
    controller->SelectItem(nullptr, false);
    EXPECT_FALSE(controller->IsKeepItemOnCursor()) << "the pointer emptied";
}

// A click whose handler keeps with nothing held (a puzzle putting its piece
// down) keeps nothing: the next item is put back by its release over nothing.
TEST_F(ItemsTest, AKeepRaisedWithAnEmptyHandIsNotLeftForTheNextItem) {
    // The board covers 0 to 100 both ways, so the click at (50, 50) reaches it and runs
    // KeepItemOnCursor while the pointer is empty.
    Configure(AreaObject("board", 0, 0, 100, 100,
                         "<event type='OnMouseClick'><action type='KeepItemOnCursor'/></event>"));
    Bar().AddItem("wand", 1, false);
    ClickAt(50, 50);
    EXPECT_FALSE(controller->IsKeepItemOnCursor());
    controller->SelectItem(Item("wand"), true);
    // A mark left over from the board would be used up by this release and leave the wand on the
    // pointer.
    ClickAt(600, 100);
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);
}

TEST_F(ItemsTest, AnAbilityOutsideTheBarIsToldOffWhenUnusedButNotWhenPutAway) {
    // A hidden-object scene tells the player as a location does.
    for (const bool hiddenObjects : {true, false}) {
        SCOPED_TRACE(hiddenObjects ? "hidden-object scene" : "location");
        Configure();
        if (hiddenObjects) {
            app->SetPendingState(GAME_STATE_HOG);
            app->ApplyPendingState();
        }
        // This picture belongs to an interface object and not to the bar, so it has no slot to go
        // back to and no flight starts even when one is asked for.
        cGraphics* ability = Gui("helper")->GetGraphicsAt(0);
        controller->SelectItem(ability, true);
        EXPECT_EQ(controller->GetSelectedItem(), ability);
        // Emptying the pointer with the flight argument true stands for an ability tried without
        // result, and that brings up the message for 5 seconds.
        controller->SelectItem(nullptr, true);
        EXPECT_EQ(controller->GetSelectedItem(), nullptr);
        EXPECT_EQ(Flights(), 0u);
        auto* message = dynamic_cast<GUI::cMessage*>(Gui("message"));
        ASSERT_NE(message, nullptr);
        EXPECT_FLOAT_EQ(message->GetDuration(), 5.0f);
        ASSERT_NE(message->GetTextGraphic(), nullptr);
        // This test loads no strings, so the text shown is the string's id itself.
        EXPECT_EQ(std::string(message->GetTextGraphic()->GetText()), "cant_use_ability");
    }
    cGraphics* ability = Gui("helper")->GetGraphicsAt(0);
    auto* message = dynamic_cast<GUI::cMessage*>(Gui("message"));

    // A right click puts it away without a word: nothing was tried.
    message->SetElapsed(message->GetDuration());
    controller->SelectItem(ability, true);
    MoveTo(600, 100);
    Frame();
    // Press and release are given separate frames so that the controller sees both changes of the
    // button. The pointer was moved off everything beforehand, so no object takes the click.
    PressSecondary();
    Frame();
    ReleaseSecondary();
    Frames(2);
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);
    EXPECT_GE(message->GetElapsed(), message->GetDuration()) << "shown again";
    EXPECT_EQ(Flights(), 0u);
}

TEST_F(ItemsTest, AnAbilitysPictureIsItsOwnOrTheInterfaceObjectsOfItsName) {
    Configure("<object name='helper'/><object name='wand'><graphics name='own' source='wide.png'/></object>");
    // With true the object's own graphics are used, so the bare helper gives null although the
    // interface has a picture for it. With false the interface is searched by name, so the wand's
    // own picture does not help it.
    EXPECT_EQ(GetFirstGraphicsInGui(Find("wand"), true), Find("wand")->GetGraphicsAt(0));
    EXPECT_EQ(GetFirstGraphicsInGui(Find("helper"), true), nullptr);
    EXPECT_EQ(GetFirstGraphicsInGui(Find("helper"), false), Gui("helper")->GetGraphicsAt(0));
    EXPECT_EQ(GetFirstGraphicsInGui(Find("wand"), false), nullptr) << "the interface has no \"wand\"";
}

TEST_F(ItemsTest, AFlightFromTheSceneBendsAboveItsSlotAndLands) {
    Configure(Givers());
    cObject* chest = Find("chest");
    Give(chest);
    // Asserted and not just expected, because the next steps take the front of the flight list,
    // which must not be empty.
    ASSERT_EQ(Flights(), 1u);
    EXPECT_EQ(Count("to_inventory"), 1);
    EXPECT_EQ(Count("invitem_fly"), 0);
    EXPECT_EQ(Count("taken_from_slot_instantly"), 1) << "the new slot looks empty until the flight lands";
    cAnimator& flight = *controller->GetItemFlights().front();
    EXPECT_EQ(flight.GetTargetGraphics(), Item("wand"));
    // The chest's centre less half the item; the bend; 600 above the slot;
    // the slot.
    const PG50::TVec2 slot(105.0f, 702.0f);
    // The chest's centre is (300 + 30, 200 + 20) = (330, 220), and half of the item is (20, 10),
    // so the path starts at (310, 210). The third point is (105, 702 - 600) = (105, 102), from
    // where the item drops straight down into the slot.
    EXPECT_EQ(flight.GetPositionPath(),
              (std::vector<PG50::TVec2>{PG50::TVec2(330.0f - 20.0f, 220.0f - 10.0f), PG50::TVec2(100.0f, -100.0f),
                                        PG50::TVec2(slot.x, slot.y - 600.0f), slot}));
    // Besides the fixed last point, the flight holds its end as the slot object plus an offset
    // from it.
    EXPECT_EQ(flight.GetEndObject(), Slot(0));
    EXPECT_EQ(flight.GetEndOffset(), PG50::TVec2(12.0f, 22.0f));
    EXPECT_EQ(flight.GetScalePath(),
              (std::vector<PG50::TVec2>{PG50::TVec2(1.0f, 1.0f), Item("wand")->GetScale()}));

    // Ten frames are enough for the flight to land. Its animator then moves from the running list
    // to the finished one, where the next flight can pick it up.
    Frames(10);
    EXPECT_EQ(Flights(), 0u);
    EXPECT_EQ(controller->GetFinishedItemFlights().size(), 1u);
    EXPECT_EQ(Count("put_to_slot"), 2) << "once as it started, once as it landed";

    // Units already spent: it flies in with the other signal, and reuses the
    // landed animator.
    Bar().RemoveItem("wand");
    Give(chest);
    EXPECT_EQ(Count("invitem_fly"), 1);
    EXPECT_TRUE(controller->GetFinishedItemFlights().empty());
}

TEST_F(ItemsTest, ATwinFliesAsACopyAndTakingTheItemEndsItsFlight) {
    Configure(Givers());
    // The interface has an object with the same name as the coin item. Such a twin stands in for
    // the item's picture, in flight as a copy and on the pointer as itself.
    cObject* twin = Gui("coin");
    Give(Find("purse"));
    ASSERT_EQ(Flights(), 1u);
    cAnimator& flight = *controller->GetItemFlights().front();
    ASSERT_NE(flight.GetTargetObject(), nullptr);
    EXPECT_NE(flight.GetTargetObject(), twin);
    EXPECT_EQ(flight.GetTargetObject()->GetName(), "coin");
    EXPECT_FALSE(twin->IsVisible()) << "shown for the copy only";
    // From the chest's corner plus the twin's pivot; ending with the pivot on
    // the slot's centre.
    EXPECT_EQ(flight.GetPositionPath().front(), PG50::TVec2(320.0f, 210.0f));
    EXPECT_EQ(flight.GetEndOffset(), PG50::TVec2(12.0f, 22.0f));
    // The panel is disabled by hand so that the check below can see it being enabled again when
    // the last flight ends.
    Gui("panel")->SetEnabled(false, false);

    // The coin is still flying when it is taken. Its flight is ended early and filed as finished,
    // so the item is not in the air and on the pointer at once.
    controller->SelectItem(Item("coin"), true);
    EXPECT_EQ(Flights(), 0u);
    EXPECT_EQ(controller->GetFinishedItemFlights().size(), 1u);
    EXPECT_TRUE(Gui("panel")->IsEnabled()) << "no flight holds the panel any more";
    // On the pointer the twin is carried instead of the picture.
    EXPECT_EQ(controller->GetCursorTwin(), twin);
    EXPECT_EQ(controller->GetCursorObject(), twin);
    EXPECT_TRUE(twin->IsVisible());

    // Back by flight: a copy of the twin flies; the twin itself goes off the
    // pointer.
    controller->SelectItem(nullptr, true);
    ASSERT_EQ(Flights(), 1u);
    EXPECT_EQ(controller->GetItemFlights().front()->GetTargetObject()->GetName(), "coin");
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_EQ(controller->GetCursorTwin(), nullptr);
    EXPECT_FALSE(twin->IsVisible());

    // A destroyed twin is forgotten by the pointer.
    controller->SelectItem(Item("coin"), true);
    // The pointer holds the twin at this moment. Both of its references have to be dropped, or
    // they would point to a destroyed object.
    DestroyObject(twin);
    EXPECT_EQ(controller->GetCursorTwin(), nullptr);
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
}

TEST_F(ItemsTest, UsingAnItemSpendsAUnitAndTheRestComesBackOnThePointer) {
    // The door covers 400 to 480 and 300 to 380, so (420, 320) hits it. Its condition reads the
    // flag that is on while the wand is held.
    Configure(AreaObject("door", 400, 300, 80, 80,
                         "<event type='OnUseItem'><if condition='wand'>"
                         "<action type='RemoveFromInventory' item='wand'/></if></event>"));
    Bar().AddItem("wand", 2, false);
    controller->SelectItem(Item("wand"), true);
    // The use takes the count from 2 to 1. As a unit remains, the wand is selected again, and the
    // ability remembered for that purpose is cleared.
    ClickAt(420, 320);
    EXPECT_EQ(Definition("wand").count, 1);
    EXPECT_EQ(controller->GetSelectedItem(), Item("wand")) << "one unit left: back on the pointer";
    EXPECT_EQ(controller->GetHeldAbility(), nullptr);

    // The last unit leaves the bar and the pointer.
    ClickAt(420, 320);
    EXPECT_EQ(Bar().FindItemByName("wand"), nullptr);
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);
    EXPECT_EQ(Flights(), 0u);
}

TEST_F(ItemsTest, DropAbilityForgetsTheKeptItem) {
    // The script matches the previous test's door except for DropAbility after the removal. The
    // count still goes from 2 to 1, but the remaining unit is not put back on the pointer.
    Configure(AreaObject("door", 400, 300, 80, 80,
                         "<event type='OnUseItem'><if condition='wand'>"
                         "<action type='RemoveFromInventory' item='wand'/><action type='DropAbility'/>"
                         "</if></event>"));
    Bar().AddItem("wand", 2, false);
    controller->SelectItem(Item("wand"), true);
    ClickAt(420, 320);
    EXPECT_EQ(Definition("wand").count, 1);
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);
    EXPECT_EQ(controller->GetHeldAbility(), nullptr);
}

TEST_F(ItemsTest, ReleasingOverNothingFliesTheItemBack) {
    Configure();
    Bar().AddItem("wand", 1, false);
    controller->SelectItem(Item("wand"), true);
    ClickAt(600, 100);
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);
    EXPECT_EQ(Flights(), 1u);
    EXPECT_EQ(Count("invitem_fly"), 1);
    // A completed move puts it back without a flight.
    Frames(10);
    controller->SelectItem(Item("wand"), true);
    WriteLocation("yard");
    LoadList("<location id='room' source='room.xml' game_state='play'/>"
             "<location id='yard' source='yard.xml' game_state='play'/>");
    Enter("yard");
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);
    EXPECT_EQ(Flights(), 0u);
}

TEST_F(ItemsTest, ModifyMarksFollowTheMakerAndThePlusIndicator) {
    Configure();
    Bar().AddItem("lamp", 1, false);
    Bar().AddItem("oil", 1, false);
    // Setting up the bar may already have sent this signal, so its count is compared with a
    // starting value and not with zero.
    const int32_t hidden = Count("hide_modify_active");
    // The qualified name runs the cGameController version directly, whatever the test controller
    // does in an override.
    controller->cGameController::RefreshModifyMarks();
    EXPECT_EQ(Count("show_modify_active"), 1) << "the socket in the lights' holder waits for a click";
    // On the first held member's slot.
    controller->SetVar("show_modify_active", 0, VarOperation::Set);
    EXPECT_TRUE(Slot(0)->FindGraphics("modify")->IsVisible());

    controller->SetFlag("custom_mode", true);
    // In custom mode with the plus indicator off, the refresh sends no show signal even though the
    // socket still waits, and the rebuilt slots show neither mark.
    controller->GetGameplaySettings().plusIndicatorOn = false;
    controller->cGameController::RefreshModifyMarks();
    EXPECT_EQ(Count("show_modify_active"), 0);
    Bar().RebuildItemViews();
    EXPECT_FALSE(Slot(0)->FindGraphics("modify")->IsVisible());
    EXPECT_FALSE(Slot(0)->FindGraphics("modify_active")->IsVisible());

    // With a hint priority of 0 the socket no longer waits for a click, so the refresh sends the
    // hide signal exactly once.
    Bar().GetItemMaker()->FindChild("socket", true)->SetHintPriority(0);
    const int32_t before = Count("hide_modify_active");
    controller->cGameController::RefreshModifyMarks();
    EXPECT_EQ(Count("hide_modify_active"), before + 1);
    EXPECT_GT(before, hidden) << "the rebuild hid the active marks too";
}

TEST_F(ItemsTest, TheTooltipNamesTheSlotUnderThePointer) {
    PG50::TPlatform::GetStringTable()->LoadFromText("<strings><string id='wand' text='Wand'/></strings>");
    Configure();
    Bar().AddItem("wand", 1, false);
    cObject* tooltip = controller->GetTooltip();
    ASSERT_NE(tooltip, nullptr);
    // This point lies inside slot 0, where the wand is.
    MoveTo(130, 730);
    Frames(2);
    EXPECT_TRUE(tooltip->IsVisible());
    auto* label = dynamic_cast<GUI::cStaticText*>(tooltip->FindChild("label", false));
    ASSERT_NE(label, nullptr);
    ASSERT_NE(label->GetTextGraphic(), nullptr);
    EXPECT_EQ(std::string(label->GetTextGraphic()->GetText()), "Wand");
    // Over the slot's middle, above its top.
    const PG50::TRect& slot = Slot(0)->GetBoundingRect(true);
    const PG50::TRect& tip = tooltip->GetBoundingRect(true);
    EXPECT_LT(tip.top, slot.top);
    // The tolerance is a whole slot width: the check is that the tooltip belongs to this slot, not
    // that it is centred exactly.
    EXPECT_NEAR(tooltip->GetPosition().x, float(slot.left + slot.right) * 0.5f, float(slot.Width()));

    MoveTo(600, 100);
    Frames(2);
    EXPECT_FALSE(tooltip->IsVisible());
    // The string table is shared by the whole process, so it is emptied here to keep this entry
    // out of later tests.
    PG50::TPlatform::GetStringTable()->Clear();
}

TEST_F(ItemsTest, ThePlayScreensCallbacksTakeItemsOpenTheMakerAndScroll) {
    Configure("<object name='crate'/>");
    std::unique_ptr<cGameState> screen(NewPlayState());
    auto call = [&](const char* name, cObject* target) { screen->CallStaticCallback(name, 43, target, ""); };
    for (const char* name : {"wand", "gem", "coin", "oil"}) Bar().AddItem(name, 1, false);
    // The bar follows the last item added. Three slots are in view, so with four items the first
    // visible one is 4 - 3 = 1.
    ASSERT_EQ(Bar().GetFirstVisible(), 1);

    // Something carried that is no item is let go first.
    controller->SetCursorObject(Find("crate"), 0.0f, false, nullptr, true, true, nullptr);
    call("GetItemFromInventory", Slot(0));
    EXPECT_EQ(controller->GetSelectedItem(), Item("wand"));
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    call("GetItemFromInventory", Slot(0));
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);
    EXPECT_EQ(Count("put_to_slot_instantly"), 1);

    // An item of a group opens the maker on its group's holder.
    cObject* maker = Bar().GetItemMaker();
    // The other group's holder is shown beforehand, so the check below proves that opening the
    // maker hides it.
    maker->FindChild("tools", true)->SetVisible(true, 0.0f, false);
    // Slot 3 holds the oil, which belongs to a group. The click therefore does not take it but
    // opens the maker on the "lights" holder and sets the flag "$oil".
    call("GetItemFromInventory", Slot(3));
    EXPECT_EQ(controller->GetSelectedItem(), nullptr);
    EXPECT_TRUE(maker->IsVisible());
    EXPECT_TRUE(maker->FindChild("lights", true)->IsVisible());
    EXPECT_FALSE(maker->FindChild("tools", true)->IsVisible());
    EXPECT_TRUE(controller->GetFlag("$oil"));

    struct Step {
        const char* callback;
        int32_t first;
    } steps[] = {{"ScrollInventoryLeft", 0}, {"ScrollInventoryLeft", 0}, {"ScrollInventoryRight", 1},
                 {"ScrollInventoryRight", 1}};
    for (const Step& step : steps) {
        call(step.callback, nullptr);
        EXPECT_EQ(Bar().GetFirstVisible(), step.first) << step.callback;
    }
}

TEST_F(ItemsTest, TheBarIsSavedAndContinuedAndResetWithTheGame) {
    Configure();
    cProfileStore& profiles = app->GetProfileStore();
    profiles.Load();
    // The records read back below belong to a user's profile, so one is created before the first
    // save.
    profiles.CreateUser("player");
    controller->realSave = true;
    for (const bool edition : {false, true}) {
        SCOPED_TRACE(edition ? "collector's edition" : "main game");
        controller->SetCollectorsEdition(edition);
        // The second pass would otherwise still hold the wand from the first, and the single held
        // item expected below would be wrong.
        Bar().Reset();
        // Each edition saves a different item, so a record written under the other edition's name
        // would not contain the item looked up.
        Bar().AddItem(edition ? "gem" : "wand", 2, false);
        ASSERT_TRUE(controller->SaveGame());
        cSaveArchive record;
        ASSERT_TRUE(profiles.ReadArchive(edition ? "game_inventory_ce" : "game_inventory", &record));
        int32_t count = 0;
        // The inventory record keeps the number of units under the item's name. The state of
        // interface objects such as the item maker goes into a second record.
        EXPECT_TRUE(record.GetInt(edition ? "gem" : "wand", count));
        EXPECT_EQ(count, 2);
        ASSERT_TRUE(profiles.ReadArchive(edition ? "inventory_objects_ce" : "inventory_objects", &record));
        EXPECT_NE(record.FindObject("item_maker"), nullptr);

        // Added after the save, so continuing must remove it: the bar goes back to one item with 2
        // units, and is not merged with the record.
        Bar().AddItem("coin", 1, false);
        controller->ContinueGame(edition);
        ASSERT_EQ(Bar().GetHeldItems().size(), 1u) << "the bar is the saved one";
        EXPECT_EQ(Bar().GetHeldItems()[0]->count, 2);
    }

    controller->SetCollectorsEdition(false);
    app->SetPendingState(GAME_STATE_MAIN_MENU);
    app->ApplyPendingState();
    // The bar still holds the gem from the last pass, so finding it empty afterwards shows that
    // the reset cleared it.
    controller->ResetGame(true);
    EXPECT_TRUE(Bar().GetHeldItems().empty());
}

}  // namespace
}  // namespace hoe_test
