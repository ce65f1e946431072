// The inventory bar: its two files, counters and removal, the strip's window
// and scrolling, the save records and the reset.
#include <gtest/gtest.h>

#include <cfloat>

#include "core/save_archive.h"
#include "items_fixture.h"
#include "pg50/debug.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "script/event.h"

namespace hoe_test {
namespace {

TEST_F(ItemsTest, TheFilesGiveItemsIconsPartsGroupsAndTheSlotGeometry) {
    Configure();
    cInventory& bar = Bar();
    // The first "wand" wins; a later one of the name is dropped.
    EXPECT_EQ(Definition("wand").maxCount, 3);
    EXPECT_EQ(Item("wand")->GetSource(), "wide.png");
    EXPECT_EQ(Definition("wand").offset, PG50::TVec2(4.0f, 6.0f));
    // An icon read before its item still attaches; a word that is no
    // boolean leaves "split_available" at its default.
    ASSERT_NE(Definition("gem").icon, nullptr);
    EXPECT_EQ(Definition("gem").icon->GetSource(), "tall.png");
    EXPECT_TRUE(Definition("gem").splitAvailable);
    EXPECT_FALSE(Definition("coin").splitAvailable);
    // The video icon counts only for an item with an icon.
    EXPECT_NE(bar.GetVideoIcon(Item("gem")), nullptr);
    EXPECT_EQ(bar.GetVideoIcon(Item("wand")), nullptr);
    EXPECT_EQ(bar.GetIcon(Item("wand")), Item("wand"));
    EXPECT_EQ(bar.LookupEntryByName("gem"), Definition("gem").icon);
    EXPECT_EQ(bar.FindDefinition("stray"), nullptr) << "an icon without an item";
    // A part with an icon of its own is registered in its parent.
    ASSERT_EQ(Definition("lamp").parts.size(), 1u);
    EXPECT_EQ(Definition("lamp").parts[0].first, Definition("wick").icon);
    EXPECT_FALSE(Definition("lamp").parts[0].second);
    ASSERT_NE(bar.FindGroup("lights"), nullptr);
    EXPECT_EQ(*bar.FindGroupMember(Item("oil")), "lights");
    EXPECT_EQ(bar.FindGroupMember(Item("wand")), nullptr);
    PG50::TVec2 offset;
    EXPECT_TRUE(bar.GetItemOffset(Item("wand"), offset));
    EXPECT_FALSE(bar.GetItemOffset(Item("coin"), offset));

    EXPECT_EQ(bar.GetSlotStride(), 80);
    EXPECT_EQ(bar.GetTouchDistance(), 10);
    EXPECT_EQ(bar.GetSlotOffset(), PG50::TVec2(5.0f, 2.0f));
    EXPECT_EQ(bar.GetSlotRect(), PG50::TRect(0, 0, 64, 64));
    EXPECT_FLOAT_EQ(bar.GetScrollDistanceFactor(), 2.0f);
    EXPECT_EQ(bar.GetVisibleSlotCount(), 3);
    // The item maker is built under its container from the game file.
    ASSERT_NE(bar.GetItemMaker(), nullptr);
    EXPECT_EQ(bar.GetItemMaker()->GetParent(), Gui("maker_holder"));
    EXPECT_EQ(controller->GetItemMakerObject(), bar.GetItemMaker());
}

TEST_F(ItemsTest, FilesThatDoNotLoadLeaveAnEmptyBarAndSaySo) {
    dir.Write("items.xml", "<root><item name='wand'");
    dir.Write("slots.xml", "<root><geometry slot_stride='0'/></root>");
    PG50::pfDebugCaptureBegin();
    Configure();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("items.xml did not load"), std::string::npos) << debug;
    EXPECT_NE(debug.find("slot stride 0 is not positive"), std::string::npos) << debug;
    EXPECT_TRUE(Bar().GetDefinitions().empty());
    EXPECT_EQ(Bar().GetVisibleSlotCount(), 0);
    EXPECT_EQ(Bar().AddItem("wand", 1, false), nullptr);
}

// (count, max_count, used) of a held item and the counter its slot shows.
TEST_F(ItemsTest, CountersShowUnitsAgainstTheUnspentOnes) {
    Configure();
    struct Case {
        int32_t count, maxCount, used;
        const char* text;
    } cases[] = {
        {1, 3, 0, "1/3"}, {2, 3, 0, "2/3"}, {3, 3, 0, "3/3"}, {2, 3, 1, "2/2"}, {2, 1, 0, "2"}, {1, 1, 0, ""},
        {3, 5, 4, "3"},
    };
    Bar().AddItem("wand", 1, false);
    stItemDefinition& wand = Definition("wand");
    for (const Case& c : cases) {
        wand.count = c.count;
        wand.maxCount = c.maxCount;
        wand.used = c.used;
        Bar().UpdateSlots();
        EXPECT_EQ(Counter(0), c.text) << c.count << "," << c.maxCount << "," << c.used;
    }

    // The same by the bar's own operations: one unit of a split item at a
    // time, then one spent.
    wand.count = 1;
    wand.maxCount = 3;
    wand.used = 0;
    Bar().UpdateSlots();
    EXPECT_EQ(Counter(0), "1/3");
    Bar().AddItem("wand", 1, false);
    Bar().AddItem("wand", 1, false);
    EXPECT_EQ(Counter(0), "3/3");
    EXPECT_EQ(Bar().RemoveItem("wand"), Item("wand"));
    EXPECT_EQ(wand.count, 2);
    EXPECT_EQ(wand.used, 1);
    EXPECT_EQ(Counter(0), "2/2");
}

TEST_F(ItemsTest, TheLastUnitTakesTheSlotAndUnitsSpentStay) {
    Configure();
    Bar().AddItem("wand", 1, false);
    Bar().AddItem("gem", 1, false);
    cObject* wandSlot = Slot(0);
    ASSERT_NE(wandSlot, nullptr);
    EXPECT_EQ(wandSlot->GetName(), "slot_0");
    EXPECT_EQ(Slot(1)->GetName(), "slot_1");

    EXPECT_EQ(Bar().RemoveItem("wand"), Item("wand"));
    EXPECT_EQ(Definition("wand").count, 0);
    EXPECT_EQ(Definition("wand").used, 1);
    ASSERT_EQ(Bar().GetSlots().size(), 1u);
    EXPECT_EQ(Slot(0)->FindGraphics("gem"), Definition("gem").icon) << "the gem's slot shows its icon";
    EXPECT_FALSE(Item("wand")->IsLoaded());
    EXPECT_EQ(Bar().RemoveItem("wand"), nullptr) << "not held any more";
    // Taken again, it starts at the count given.
    Bar().AddItem("wand", 2, false);
    EXPECT_EQ(Definition("wand").count, 2);
    EXPECT_EQ(Definition("wand").used, 1);

    // A whole item leaves at once, all its units spent.
    Bar().AddItem("coin", 3, false);
    EXPECT_FALSE(Bar().HasWholeItem("coin"));
    EXPECT_TRUE(Bar().HasWholeItem("wand")) << "a split item is whole with any count";
    EXPECT_EQ(Bar().RemoveItem("coin"), Item("coin"));
    EXPECT_EQ(Definition("coin").count, 0);
    EXPECT_EQ(Definition("coin").used, 5);
    EXPECT_EQ(Bar().FindItemByName("coin"), nullptr);
}

// An item taken out of the bar and given back while the old slot's deletion
// waits (inside a click) keeps its picture's references: the new slot took
// the picture from the old one, which never let go of its reference.
TEST_F(ItemsTest, AnItemRemovedAndGivenBackInOneClickKeepsItsReferences) {
    Configure();
    for (const char* name : {"wand", "gem"}) {
        Bar().AddItem(name, 1, false);
        const stItemDefinition& definition = Definition(name);
        cGraphics* shown = definition.icon ? definition.icon : definition.item;
        ASSERT_NE(shown, nullptr);
        const int32_t held = shown->GetRefCount();
        {
            cObjectWalkGuard walk;
            Bar().RemoveItem(name);
            Bar().AddItem(name, 1, false);
        }
        EXPECT_EQ(shown->GetRefCount(), held) << name;
    }
}

TEST_F(ItemsTest, PartsAddTheirParentAndCycleOrEmptyAddsDoNothing) {
    Configure();
    EXPECT_EQ(Bar().AddItem("wick", 1, false), Item("wick"));
    ASSERT_EQ(Bar().GetHeldItems().size(), 1u);
    EXPECT_EQ(Bar().GetHeldItems()[0], &Definition("lamp"));
    EXPECT_TRUE(Definition("lamp").parts[0].second) << "the part is collected";
    EXPECT_EQ(Bar().FindItemByIcon(Definition("wick").icon), &Definition("lamp"));
    cGraphics* shownPart = Slot(0)->FindGraphics("wick");
    ASSERT_NE(shownPart, nullptr);
    EXPECT_TRUE(shownPart->IsVisible());

    PG50::pfDebugCaptureBegin();
    EXPECT_EQ(Bar().AddItem("loop_a", 1, false), Item("loop_a"));
    EXPECT_EQ(Bar().AddItem("wand", 0, false), nullptr);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("lead back to it"), std::string::npos) << debug;
    EXPECT_NE(debug.find("0 units of wand"), std::string::npos) << debug;
    EXPECT_EQ(Bar().GetHeldItems().size(), 1u);
}

TEST_F(ItemsTest, AFourthItemScrollsTheWindowAndTheButtonsFollow) {
    Configure();
    cObject* left = Gui("inv_left");
    cObject* right = Gui("inv_right");
    for (const char* name : {"wand", "gem", "coin"}) Bar().AddItem(name, 1, false);
    EXPECT_EQ(Bar().GetFirstVisible(), 0);
    EXPECT_FALSE(left->IsEnabled());
    EXPECT_FALSE(right->IsEnabled());
    controller->runs.clear();

    Bar().AddItem("lamp", 1, false);
    EXPECT_EQ(Bar().GetFirstVisible(), 1);
    EXPECT_TRUE(left->IsEnabled());
    EXPECT_FALSE(right->IsEnabled());
    EXPECT_EQ(Events(left), (std::vector<int32_t>{EventKind::OnEnabled}));
    // The new slot stands in its place: the window's left plus the stride
    // per place, plus the slot offset.
    EXPECT_EQ(Slot(3)->GetPosition(), PG50::TVec2(100.0f + 80.0f * 2 + 5.0f, 702.0f));

    Bar().ScrollToSlot(Slot(0));
    EXPECT_EQ(Bar().GetFirstVisible(), 0);
    EXPECT_FALSE(left->IsEnabled());
    EXPECT_TRUE(right->IsEnabled());
    EXPECT_EQ(Bar().ScrollToItem(Item("lamp")), Slot(3));
    EXPECT_EQ(Bar().GetFirstVisible(), 1);
    EXPECT_EQ(Bar().ScrollToItem(Bar().GetHelperSlot()->GetGraphicsAt(0)), Bar().GetHelperSlot());
}

TEST_F(ItemsTest, ScrollingMovesBySpeedCappedOnlyRightwards) {
    Configure();
    Bar().AddItem("wand", 1, false);
    cObject* slot = Slot(0);
    // The slot's place: x 100 (window left) + 5 (offset).
    struct Case {
        float from;  // distance from the place
        float to;
    } cases[] = {
        // Leftwards: 10 x -1 + 2 x -50 = -110 per second, no cap.
        {50.0f, 50.0f - 11.0f},
        // Rightwards: 10 + 2 x 50 = 110, capped at 100.
        {-50.0f, -50.0f + 10.0f},
        // On its place it stays: the step overshoots and it lands there.
        {0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        slot->SetPosition(PG50::TVec2(105.0f + c.from, 702.0f));
        Bar().Scroll(0.1f);
        EXPECT_NEAR(slot->GetPosition().x, 105.0f + c.to, 1e-3) << c.from;
        EXPECT_EQ(slot->GetPosition().y, 702.0f);
    }
}

TEST_F(ItemsTest, ASlotTouchingTheWindowStaysEnabledAndAppearsOnce) {
    Configure();
    Bar().AddItem("wand", 1, false);
    cObject* slot = Slot(0);
    // 55 px left of the window: out of touch, it is disabled.
    slot->SetPosition(PG50::TVec2(105.0f - 55.0f, 702.0f));
    Bar().Scroll(0.0f);
    EXPECT_FALSE(slot->IsEnabled());
    EXPECT_EQ(Count("disappear"), 1);
    // Half a second at the capped 100 px/s: 5 px left of the window,
    // touching (touch distance 10) but not inside.
    Bar().Scroll(0.5f);
    EXPECT_EQ(slot->GetPosition().x, 105.0f - 5.0f);
    EXPECT_TRUE(slot->IsEnabled());
    EXPECT_EQ(Count("appear"), 1);
    Bar().Scroll(0.0f);
    EXPECT_TRUE(slot->IsEnabled());
    EXPECT_EQ(Count("appear"), 1) << "no second $appear while it keeps touching";
    EXPECT_EQ(Count("disappear"), 1);
}

TEST_F(ItemsTest, TheHeldItemsRecordKeepsUnitsSpentAndParts) {
    Configure();
    Bar().AddItem("wand", 3, false);
    Definition("wand").used = 2;
    Bar().AddItem("wick", 1, false);
    Bar().AddItem("subway_map", 1, false);
    Bar().AddItem("gem", 1, false);
    cSaveArchive written;
    Bar().Save(written);
    std::unique_ptr<cSaveArchive> stored = Stored(written);
    ASSERT_TRUE(stored);
    cSaveArchive& record = *stored;
    int32_t value = 0;
    ASSERT_TRUE(record.GetInt("wand", value));
    EXPECT_EQ(value, 2 * 65536 + 3);
    bool part = false;
    EXPECT_TRUE(record.GetBool("subwick", part) && part);
    ASSERT_TRUE(record.GetInt("lamp", value));
    EXPECT_EQ(value, 1);

    Bar().Reset();
    EXPECT_TRUE(Bar().GetHeldItems().empty());
    EXPECT_FALSE(Definition("lamp").parts[0].second);
    Bar().Load(record);
    ASSERT_EQ(Bar().GetHeldItems().size(), 4u);
    EXPECT_EQ(Definition("wand").count, 3);
    EXPECT_EQ(Definition("wand").used, 2);
    EXPECT_TRUE(Definition("lamp").parts[0].second);
    EXPECT_EQ(Definition("subway_map").count, 1) << "an item whose name begins with \"sub\"";
    // The fourth slot moved the window on; the load ends with every slot on
    // its new place at once.
    EXPECT_EQ(Bar().GetFirstVisible(), 1);
    EXPECT_EQ(Slot(0)->GetPosition().x, 100.0f - 80.0f + 5.0f);
    EXPECT_EQ(Slot(3)->GetPosition().x, 100.0f + 160.0f + 5.0f);
}

TEST_F(ItemsTest, RecordValuesOutOfRangeAreClampedOrDropped) {
    Configure();
    Bar().AddItem("wand", 70000, false);
    Definition("wand").used = 40000;
    cSaveArchive written;
    PG50::pfDebugCaptureBegin();
    Bar().Save(written);
    std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    int32_t value = 0;
    ASSERT_TRUE(Stored(written)->GetInt("wand", value));
    EXPECT_EQ(value, 32767 * 65536 + 65535);
    EXPECT_NE(debug.find("saved as 65535 and 32767"), std::string::npos) << debug;

    cSaveArchive damaged;
    damaged.PutInt("wand", -5);
    damaged.PutString("gem", "two");
    damaged.PutInt("ghost", 2);
    damaged.PutInt("coin", 2);
    Bar().Reset();
    PG50::pfDebugCaptureBegin();
    Bar().Load(*Stored(damaged));
    debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    ASSERT_EQ(Bar().GetHeldItems().size(), 1u);
    EXPECT_EQ(Definition("coin").count, 2);
    for (const char* said : {"wand is no count", "gem is no count", "no item ghost"})
        EXPECT_NE(debug.find(said), std::string::npos) << said << "\n" << debug;

    // More units than a counted item has (max_count 5); an item of a single
    // unit may hold several.
    cSaveArchive edited;
    edited.PutInt("coin", 50);
    edited.PutInt("lamp", 4);
    Bar().Reset();
    PG50::pfDebugCaptureBegin();
    Bar().Load(*Stored(edited));
    debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(Definition("coin").count, 5);
    EXPECT_EQ(Definition("lamp").count, 4);
    EXPECT_NE(debug.find("coin holds 50 units, more than its 5"), std::string::npos) << debug;

    // An item named twice is taken once, as it was first stored.
    cSaveArchive twice;
    twice.PutInt("coin", 4);
    twice.PutInt("coin", 4);
    twice.PutInt("lamp", 1);
    twice.PutInt("lamp", 1);
    Bar().Reset();
    PG50::pfDebugCaptureBegin();
    Bar().Load(*Stored(twice));
    debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(Definition("coin").count, 4);
    EXPECT_EQ(Definition("lamp").count, 1);
    EXPECT_NE(debug.find("coin is stored twice"), std::string::npos) << debug;
}

TEST_F(ItemsTest, TheItemMakerRecordKeepsItsVisibilityAndState) {
    Configure();
    cObject* maker = Bar().GetItemMaker();
    ASSERT_NE(maker, nullptr);
    Bar().AddItem("oil", 1, false);
    EXPECT_TRUE(maker->FindChild("lights", true)->IsSavingEnabled()) << "its group's holder saves from now on";
    EXPECT_FALSE(maker->FindChild("tools", true)->IsSavingEnabled());
    Bar().ShowItemMaker(Bar().FindGroupMember(Item("oil")));
    EXPECT_TRUE(maker->IsVisible());
    EXPECT_TRUE(controller->GetFlag("$oil"));
    EXPECT_FALSE(controller->GetFlag("$lamp")) << "a member not held";
    maker->FindChild("socket", true)->SetPosition(PG50::TVec2(7.0f, 8.0f));

    cSaveArchive written;
    Bar().SaveItemMakerPanel(written);
    EXPECT_TRUE(maker->IsVisible()) << "shown again after the save";
    std::unique_ptr<cSaveArchive> stored = Stored(written);
    ASSERT_TRUE(stored);
    cSaveArchive& record = *stored;
    bool visible = false;
    EXPECT_TRUE(record.GetBool("visible", visible) && visible);
    ASSERT_NE(record.FindObject("item_maker"), nullptr);

    Bar().Reset();
    cObject* rebuilt = Bar().GetItemMaker();
    ASSERT_NE(rebuilt, nullptr);
    EXPECT_FALSE(rebuilt->IsVisible());
    EXPECT_EQ(rebuilt->FindChild("socket", true)->GetPosition(), PG50::TVec2(0.0f, 0.0f));
    // As a continued game does: the held items first, which let their
    // group's holder load its state.
    Bar().AddItem("oil", 1, false);
    Bar().LoadItemMakerPanel(record);
    EXPECT_TRUE(rebuilt->IsVisible());
    EXPECT_EQ(rebuilt->FindChild("socket", true)->GetPosition(), PG50::TVec2(7.0f, 8.0f));
}

TEST_F(ItemsTest, TheResetEmptiesTheBarAndRebuildsTheItemMaker) {
    Configure();
    // Open, as in play: the rebuilt maker is closed, as its file has it.
    ASSERT_NE(Bar().GetItemMaker(), nullptr);
    Bar().GetItemMaker()->SetVisible(true, 0.0f, false);
    for (const char* name : {"wand", "wick", "coin", "gem"}) Bar().AddItem(name, 1, false);
    Definition("wand").used = 1;
    cObject* window = Bar().GetSlotWindow();
    ASSERT_EQ(window->GetChildren().size(), 4u);
    const int32_t iconRefs = Definition("gem").icon->GetRefCount();
    Bar().Reset();
    EXPECT_TRUE(Bar().GetHeldItems().empty());
    EXPECT_TRUE(Bar().GetSlots().empty());
    EXPECT_TRUE(window->GetChildren().empty());
    EXPECT_EQ(Bar().GetFirstVisible(), 0);
    EXPECT_EQ(Definition("wand").used, 0);
    EXPECT_EQ(Definition("gem").icon->GetRefCount(), iconRefs - 1) << "the slot's reference is given back";
    ASSERT_NE(Bar().GetItemMaker(), nullptr);
    // The old one may have left its address to it: told apart by its state.
    EXPECT_FALSE(Bar().GetItemMaker()->IsVisible());
    EXPECT_EQ(Bar().GetItemMaker()->GetParent(), Gui("maker_holder"));
}

TEST_F(ItemsTest, SlotsFitTheirPicturesAndOddNamesKeepTheirText) {
    dir.Write("slots.xml",
              "<root><slot_template><object name='slot %z'><graphics name='cell' source='cell.png'/>"
              "</object></slot_template><geometry slot_stride='80'/></root>");
    Configure();
    // No area: the slot rectangle is the first graphic's.
    EXPECT_EQ(Bar().GetSlotRect(), PG50::TRect(0, 0, 64, 64));
    Bar().AddItem("wand", 1, false);
    Bar().AddItem("subway_map", 1, false);
    Bar().AddItem("blank", 1, false);
    EXPECT_EQ(Slot(0)->GetName(), "slot %z");
    // 40 x 20 across the slot's width; 20 x 40 along its height; both about
    // their centres on the slot's centre.
    EXPECT_EQ(Item("wand")->GetScale(), PG50::TVec2(1.6f, 1.6f));
    EXPECT_EQ(Item("subway_map")->GetScale(), PG50::TVec2(1.6f, 1.6f));
    EXPECT_EQ(Item("wand")->GetPivot(), PG50::TVec2(20.0f, 10.0f));
    EXPECT_EQ(Item("wand")->GetPosition(), PG50::TVec2(32.0f, 32.0f));
    // A picture that did not load has no size: it keeps a scale of 1.
    EXPECT_EQ(Item("blank")->GetScale(), PG50::TVec2(1.0f, 1.0f));
}

TEST_F(ItemsTest, SlotsAndHelpersAreForgottenWhenDestroyed) {
    Configure();
    Bar().AddItem("wand", 1, false);
    EXPECT_TRUE(Bar().HasItemInSlots("gem"));
    EXPECT_TRUE(Bar().HasItemInSlots("oil"));
    EXPECT_EQ(Bar().FindSlotGraphic("oil"), Gui("clue")->GetGraphicsAt(0));
    EXPECT_EQ(Bar().FindSlotGraphic("wand"), Item("wand"));
    for (const char* name : {"helper", "clues", "pager"}) DestroyObject(Gui(name));
    DestroyObject(Slot(0));
    EXPECT_EQ(Bar().GetHelperSlot(), nullptr);
    EXPECT_EQ(Bar().GetCluesContainer(), nullptr);
    EXPECT_EQ(Bar().GetPagerSlot(), nullptr);
    EXPECT_FALSE(Bar().HasItemInSlots("gem"));
    ASSERT_EQ(Bar().GetSlots().size(), 1u);
    EXPECT_EQ(Slot(0), nullptr);
    // The bar goes on with the held item and no slot for it.
    Bar().UpdateSlots();
    Bar().Scroll(0.1f);
    EXPECT_EQ(Bar().RemoveItem("wand"), Item("wand"));
    EXPECT_TRUE(Bar().GetSlots().empty());
}

}  // namespace
}  // namespace hoe_test
