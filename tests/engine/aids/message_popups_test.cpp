// The message popups in a configured game with the inventory bar: items
// announced by the "add_to_inventory" popup, goals by "goal_completed", the
// queue, closing, the item icon, the flight from the popup, the location's
// close signal, the saved popup; and the tutorial pointing into the bar.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "aids/message_popups.h"
#include "aids/tutorial.h"
#include "gl/recording_device.h"
#include "items_fixture.h"
#include "pg50/renderer.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "support/test_util.h"

namespace hoe_test {
namespace {

// The popups' calls that are no actions, callable from the test.
class cPopupController : public cTestController {
public:
    using cTestController::cTestController;
    using cGameController::GetPopupMessage;
    using cGameController::ShowPopupMessageAgain;
};

// A giver of the items, each announced.
std::string Giver(const std::string& name, std::initializer_list<const char*> items, const char* showName = "false") {
    std::string xml = "<object name='" + name + "'><area x='300' y='200' w='60' h='40'/><event type='OnMouseClick'>";
    for (const char* item : items) {
        xml += std::string("<action type='AddToInventory' item='") + item + "' notify_message='found_" + item +
               "' show_name='" + showName + "'/>";
    }
    return xml + "</event></object>";
}

// The location's answer to the close of an item popup.
constexpr const char* kTold = "<event type='OnNotifyMessageClose'><action type='SetFlag' flag='told'/></event>";

class PopupsTest : public ItemsTest {
protected:
    // The interface of the items' tests with the popups (the item popup's
    // inner elements given; the goal popup only when asked) and the tutorial
    // window, configured, in a room of these objects.
    void Start(const std::string& itemPopup, bool goalPopup, const std::string& room) {
        std::string gui = ReadFile("gui.xml");
        std::string popups = "<object name='add_to_inventory' visible='false'>"
                             "<transform><position x='300' y='200'/></transform>"
                             "<graphics name='back' source='cell.png'/>"
                             "<graphics name='message' type='text' size='12' width='60' height='16'/>"
                             "<graphics name='item_name' type='text' size='12' width='60' height='16'/>" +
                             itemPopup + "</object>";
        if (goalPopup) {
            popups += "<object name='goal_completed' visible='false'>"
                      "<graphics name='back' source='cell.png'/>"
                      "<graphics name='message' type='text' size='12' width='60' height='16'/>"
                      "<object name='ok_btn'><area x='0' y='0' w='20' h='20'/><event type='OnMouseClick'>"
                      "<action type='ShowObject' object='$parent' value='false'/></event></object></object>";
        }
        popups += "<object name='tutorial_message'><graphics name='back' source='cell.png'/>"
                  "<graphics name='arrow' source='wide.png'/><graphics name='highlight' source='tall.png'/>"
                  "</object>";
        gui.insert(gui.rfind("</object></root>"), popups);
        dir.Write("gui.xml", gui);
        std::string items = ReadFile("items.xml");
        items.insert(items.rfind("</root>"), "<item name='inv_key' source='wide.png'/>");
        dir.Write("items.xml", items);

        dir.Write("game.xml",
                  "<root><game_controller gui='gui.xml' inventory='items.xml' inventory_slots='slots.xml' "
                  "inventory_objects='held' default_fade_time='0'>"
                  "<drop_effect droped_effect_filename='flight.xml'/></game_controller></root>");
        app->SetGameController(nullptr);
        auto owned = std::make_unique<cPopupController>("game.xml");
        popupController = owned.get();
        controller = owned.get();
        app->SetGameController(std::move(owned));
        controller->LoadConfiguration();
        WriteLocation("room", room, "name='room'");
        WriteLocation("yard", "", "name='yard'");
        LoadList("<location id='room' source='room.xml' game_state='play'/>"
                 "<location id='yard' source='yard.xml' game_state='play'/>");
        Enter("room");
        Frame();
        device = static_cast<PG50::gl::TRecordingDevice*>(PG50::TRenderer::GetInstance()->GetDevice());
    }

    cMessagePopups& Popups() { return *controller->GetMessagePopups(); }
    cObject* ItemPopup() { return Gui("add_to_inventory"); }
    std::string CurrentItem() {
        const cGraphics* item = Popups().GetCurrent().item.get();
        return item ? item->GetName() : std::string();
    }
    // The rectangle of the last thing drawn.
    PG50::TRect LastDrawn() {
        if (device->draws.empty()) return PG50::TRect();
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& v : device->draws.back().vertices) {
            x0 = std::min(x0, v.pos.x);
            y0 = std::min(y0, v.pos.y);
            x1 = std::max(x1, v.pos.x);
            y1 = std::max(y1, v.pos.y);
        }
        return PG50::TRect(int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1)), int(std::lround(y1)));
    }

    cPopupController* popupController = nullptr;
    PG50::gl::TRecordingDevice* device = nullptr;
};

TEST_F(PopupsTest, ASecondItemWaitsUntilTheFirstPopupClosesOnAClick) {
    Start("", true, Giver("chest", {"coin", "wand"}, "true"));
    Find("chest")->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_TRUE(ItemPopup()->IsVisible());
    EXPECT_EQ(CurrentItem(), "coin");
    EXPECT_EQ(Popups().GetCurrent().textId, "found_coin");
    EXPECT_EQ(Popups().GetQueue().size(), 2u);
    EXPECT_TRUE(controller->IsNotificationShown());
    EXPECT_FALSE(Item("coin")->IsVisible()) << "the item waits out of sight";
    EXPECT_TRUE(ItemPopup()->FindGraphics("item_name")->IsVisible());
    EXPECT_EQ(std::string(ItemPopup()->FindGraphics("item_name")->GetRawText()), "coin");
    EXPECT_EQ(std::string(ItemPopup()->FindGraphics("message")->GetRawText()), "found_coin");
    EXPECT_EQ(Flights(), 0u);

    // No "ok_btn": a click anywhere closes it; the coin flies and the wand's
    // popup follows.
    ClickAt(900, 100);
    EXPECT_EQ(Flights(), 1u);
    EXPECT_TRUE(ItemPopup()->IsVisible());
    EXPECT_EQ(CurrentItem(), "wand");
    EXPECT_EQ(Popups().GetQueue().size(), 1u);

    // The same graphic and text again do not queue a second copy.
    EXPECT_TRUE(Popups().Show(Item("wand"), "found_wand", false, cMessagePopups::kItemStyle));
    EXPECT_EQ(Popups().GetQueue().size(), 1u);
}

TEST_F(PopupsTest, AGoalPopupWithAnOkButtonStaysUntilItsButtonAndThenLetsGoOfTheMark) {
    Start("", true, "");
    controller->ShowGoalPopup("goal_done");
    cObject* goal = Gui("goal_completed");
    ASSERT_TRUE(goal->IsVisible());
    EXPECT_TRUE(Popups().HasOkButton());
    EXPECT_TRUE(controller->IsNotificationShown());
    ClickAt(900, 100);
    EXPECT_TRUE(goal->IsVisible());
    ClickAt(10, 10);
    // The button's own script hides it; the next update sees it closed.
    Frame();
    EXPECT_FALSE(goal->IsVisible());
    EXPECT_FALSE(controller->IsNotificationShown());
    EXPECT_TRUE(Popups().GetQueue().empty());
}

TEST_F(PopupsTest, MessagesOfAStyleWithoutPopupAreDiscardedInTurn) {
    Start("", false, Giver("chest", {"coin"}) + Giver("purse", {"wand"}));
    controller->ShowGoalPopup("alone");
    EXPECT_FALSE(controller->IsNotificationShown());
    EXPECT_TRUE(Popups().GetQueue().empty());

    // Coin shown, a goal and the wand waiting: the goal is passed over when
    // its turn comes.
    Find("chest")->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_TRUE(Popups().Show(nullptr, "between", false, cMessagePopups::kGoalStyle));
    Find("purse")->FireEvent(EventKind::OnMouseClick, false);
    ASSERT_EQ(Popups().GetQueue().size(), 3u);
    ClickAt(900, 100);
    EXPECT_EQ(CurrentItem(), "wand");
    EXPECT_TRUE(ItemPopup()->IsVisible());
    EXPECT_EQ(Popups().GetQueue().size(), 1u);
}

TEST_F(PopupsTest, ALargeIconShrinksIntoTheAreaAndTheFlightStartsWhereItWasDrawn) {
    // The coin is 40 x 20; the area 20 x 20 at (10, 10).
    Start("<area x='10' y='10' w='20' h='20'/>", true, Giver("chest", {"coin"}));
    Find("chest")->FireEvent(EventKind::OnMouseClick, false);
    device->Clear();
    ItemPopup()->Draw();
    EXPECT_EQ(LastDrawn(), PG50::TRect(10, 15, 30, 25));
    EXPECT_EQ(Popups().GetIconScale(), PG50::TVec2(0.5f, 0.5f));

    ClickAt(900, 100);
    ASSERT_EQ(Flights(), 1u);
    const cAnimator& flight = *controller->GetItemFlights().front();
    ASSERT_FALSE(flight.GetPositionPath().empty());
    EXPECT_EQ(flight.GetPositionPath().front(), PG50::TVec2(10.0f, 15.0f));
    EXPECT_EQ(flight.GetScalePath().front(), PG50::TVec2(0.5f, 0.5f));
    EXPECT_EQ(flight.GetTargetGraphics(), Item("coin"));
}

TEST_F(PopupsTest, WithoutAnAreaTheIconSits45AboveThePicturesCentre) {
    // The popup's picture is 64 x 64 at (300, 200); the coin 40 x 20.
    Start("", true, Giver("chest", {"coin"}));
    Find("chest")->FireEvent(EventKind::OnMouseClick, false);
    device->Clear();
    ItemPopup()->Draw();
    EXPECT_EQ(LastDrawn(), PG50::TRect(312, 177, 352, 197));
    EXPECT_EQ(Popups().GetIconPosition(), PG50::TVec2(312.0f, 177.0f));
}

TEST_F(PopupsTest, TheLocationHearsTheCloseWhenTheFlightLandsWithInputLockedMeanwhile) {
    Start("", true, Giver("chest", {"coin"}) + kTold);
    Find("chest")->FireEvent(EventKind::OnMouseClick, false);
    ClickAt(900, 100);
    ASSERT_EQ(Flights(), 1u);
    EXPECT_FALSE(controller->IsInputAllowed());
    EXPECT_FALSE(controller->GetFlag("told"));
    EXPECT_EQ(Popups().GetObjectToNotify(), controller->GetCurrentLocationRoot());
    Frames(10);
    EXPECT_EQ(Flights(), 0u);
    EXPECT_TRUE(controller->GetFlag("told"));
    EXPECT_TRUE(controller->IsInputAllowed());
    EXPECT_FALSE(controller->IsNotificationShown());
    EXPECT_TRUE(Item("coin")->IsVisible()) << "the item is in its slot now";
}

TEST_F(PopupsTest, WithoutAFlightTheCloseIsToldAtOnceAndInputComesBack) {
    Start("", true, kTold);
    // A picture that is no held item: the bar has no slot to fly to.
    cGraphics* picture = ItemPopup()->FindGraphics("back");
    controller->SetNotificationShown(true);
    Popups().Show(picture, "found_nothing", false, cMessagePopups::kItemStyle);
    ClickAt(900, 100);
    EXPECT_EQ(Flights(), 0u);
    EXPECT_TRUE(controller->GetFlag("told"));
    EXPECT_TRUE(controller->IsInputAllowed());
    EXPECT_FALSE(controller->IsNotificationShown());
}

TEST_F(PopupsTest, TheShownItemPopupIsSavedAndShownAgain) {
    Start("", true, Giver("chest", {"coin"}, "true"));
    Find("chest")->FireEvent(EventKind::OnMouseClick, false);
    std::string item, text;
    bool showName = false;
    ASSERT_TRUE(popupController->GetPopupMessage(item, text, showName));
    EXPECT_EQ(item, "coin");
    EXPECT_EQ(text, "found_coin");
    EXPECT_TRUE(showName);

    // A location move finds it hidden: shown again.
    ItemPopup()->SetVisible(false, 0.0f, false);
    Enter("yard");
    EXPECT_TRUE(ItemPopup()->IsVisible());
    EXPECT_TRUE(controller->IsNotificationShown());

    // A continued game: the queue starts over with the saved message.
    ItemPopup()->SetVisible(false, 0.0f, false);
    EXPECT_TRUE(popupController->ShowPopupMessageAgain("coin", "found_coin", true));
    EXPECT_TRUE(ItemPopup()->IsVisible());
    EXPECT_EQ(CurrentItem(), "coin");
    EXPECT_EQ(Popups().GetQueue().size(), 1u);
    EXPECT_FALSE(popupController->ShowPopupMessageAgain("no_such_item", "found", false));
}

// --- The tutorial pointing into the bar ---

TEST_F(PopupsTest, ATutorialTargetNamedLikeAHeldItemIsItsSlotScrolledIntoView) {
    Start("", true, "");
    for (const char* name : {"wand", "coin", "gem", "lamp", "inv_key"}) Bar().AddItem(name, 1, false);
    // The bar followed the last item taken: back to the start, the key's
    // slot out of view.
    Bar().ScrollToItem(Item("wand"));
    Frames(60);
    controller->SetFlag("tutorial_enabled", true);
    ASSERT_EQ(Bar().GetFirstVisible(), 0);
    cObject* slot = Slot(4);
    ASSERT_TRUE(slot);
    cTutorial& tutorial = GetTutorial();
    tutorial.ShowMessage("", "", "inv_key", true, false, PG50::TVec2(-1, -1), PG50::TVec2(0, 0), 0.0f);
    EXPECT_EQ(tutorial.FindTarget(std::string()), slot);
    EXPECT_GT(Bar().GetFirstVisible(), 0) << "the bar scrolled to the slot";
    EXPECT_TRUE(tutorial.IsTarget(slot));
    EXPECT_FALSE(tutorial.IsTarget(Slot(0)));
    // A name like that of no held item is looked up in the scene.
    EXPECT_EQ(tutorial.FindTarget("inv_nothing"), nullptr);
}

}  // namespace
}  // namespace hoe_test
