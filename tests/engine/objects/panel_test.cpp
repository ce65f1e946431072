// Slot panels: the strip's layout, slots shrinking and growing, scrolling by
// the pointer, the notice and the flights of AddItem, the clipped drawing,
// the saved rectangles, and clips that are malformed or have no width.
#include <cmath>

#include "core/save_archive.h"
#include "engine/objects/interactive_fixture.h"
#include "engine/scene/graphics_test_util.h"
#include "game/game_controller.h"
#include "gl/recording_device.h"
#include "objects/panel.h"
#include "pg50/renderer.h"
#include "scene/animator.h"
#include "script/event.h"
#include "support/png_writer.h"

namespace hoe_test {
namespace {

// Slots "s0_slot" ... of 100 x 50 pixels.
std::string Slots(int count, int hidden = -1) {
    std::string xml;
    for (int i = 0; i < count; ++i) {
        // The default of -1 matches no index and hides nothing. The three handlers let Events()
        // report what a slot was told.
        xml += "<object name='s" + std::to_string(i) + "_slot'" + (i == hidden ? " visible='false'" : "") +
               "><graphics source='slot.png'/>" + Handlers({"OnAnimationEnd", "OnShow", "OnHide"}) + "</object>";
    }
    return xml;
}

// A panel over (0, 0, 401, 100) with its view as wide (400 pixels of view).
std::string Bar(const std::string& inner, const std::string& attributes = std::string(),
                const std::string& name = "bar") {
    // The area matches the clip, so view and panel coincide. 'drop_src' is the animation a flight
    // uses when AddItem is given an empty source; the name can be changed to put several bars into
    // one room.
    return "<object type='panel' name='" + name + "' clip='0,0,401,100' drop_src='drop.xml' " + attributes +
           "><area x='0' y='0' w='401' h='100'/>" + inner + "</object>";
}

// Draws go to a recording device, so the tests can look at each draw's scissor. The pictures are
// written to disk with known sizes because the layout is computed from them.
class PanelTest : public InteractiveTest {
protected:
    PanelTest() {
        auto device = std::make_unique<PG50::gl::TRecordingDevice>(1024, 768);
        // Taken before the move: afterwards the local unique_ptr is empty and the renderer owns
        // the device.
        dev = device.get();
        PG50::TRenderer::CreateInstance(std::move(device));
        // The width of 100 is the slot width behind the layout numbers in these tests.
        WritePng(dir.Path() + "/slot.png", 100, 50, std::vector<uint32_t>(100 * 50, 0xFF808080u));
        WritePng(dir.Path() + "/stone.png", 20, 20, std::vector<uint32_t>(20 * 20, 0xFF404040u));
        // A flight of 0.1 s is over after five updates of 0.02 s, well within the Frames(10) used
        // below.
        dir.Write("drop.xml", "<root duration='0.1'/>");
    }
    ~PanelTest() override {
        // The base class destructor runs after this one, so the controller is taken off the app
        // here, while the renderer still exists.
        app->SetGameController(nullptr);
        PG50::TRenderer::DestroyInstance();
    }

    cPanel* Panel() { return FindAs<cPanel>("bar"); }
    float X(const std::string& slot) { return Find(slot)->GetPosition().x; }

    // Not owned; it dangles once the renderer instance is destroyed.
    PG50::gl::TRecordingDevice* dev = nullptr;
};

TEST_F(PanelTest, TheStripIsCentredAndAHiddenSlotShrinksAway) {
    EnterRoom(Bar(Slots(4, 3)));
    // 3 x (100 + 15) - 15 = 330 in a view of 400.
    EXPECT_FLOAT_EQ(X("s0_slot"), 35.0f);
    // The margin is (400 - 330) / 2 = 35, and from there the slots follow 100 + 15 = 115 apart:
    // 150, then 265.
    EXPECT_FLOAT_EQ(X("s1_slot"), 150.0f);
    EXPECT_FLOAT_EQ(X("s2_slot"), 265.0f);
    // Half the clip's height of 100.
    EXPECT_FLOAT_EQ(Find("s0_slot")->GetPosition().y, 50.0f);
    // A hidden slot is shown for a moment to be measured and then hidden again, and its handlers
    // run for both.
    EXPECT_EQ(Events(Find("s3_slot")), (std::vector<int32_t>{EventKind::OnShow, EventKind::OnHide}))
        << "measured as shown";
    // Half the padding, 7.5, is added on both sides of the 100 pixels and cut to whole pixels: -7
    // and 107. Neighbouring cells thus nearly touch, and the height is the clip's.
    EXPECT_EQ(Find("s0_slot")->GetArea(), PG50::TRect(-7, 0, 107, 100)) << "the whole cell";

    Find("s1_slot")->SetVisible(false, 0.0f, false);
    Frames(12);
    // After 12 frames the slot is still shrinking, so its neighbour stands between the old place
    // and the new one.
    EXPECT_GT(X("s2_slot"), 207.5f);
    EXPECT_LT(X("s2_slot"), 265.0f);
    Frames(20);
    // Two slots take 2 x 115 - 15 = 215, so the margin is (400 - 215) / 2 = 92.5 and the second
    // slot stands at 92.5 + 115 = 207.5.
    EXPECT_FLOAT_EQ(X("s0_slot"), 92.5f);
    EXPECT_FLOAT_EQ(X("s2_slot"), 207.5f);

    Find("s1_slot")->SetVisible(true, 0.0f, false);
    // Growing takes time as shrinking did; afterwards the three-slot layout is back exactly.
    Frames(30);
    EXPECT_FLOAT_EQ(X("s0_slot"), 35.0f);
    EXPECT_FLOAT_EQ(X("s2_slot"), 265.0f);
}

// A bar hidden until it has something to show is measured as shown: when
// it appears, its slots stand side by side as in a bar shown from the start.
TEST_F(PanelTest, ABarHiddenAtFirstLaysItsSlotsOutWhenShown) {
    EnterRoom(Bar(Slots(3), "visible='false'"));
    // The bar is updated while hidden first, so that a layout made too early with nothing visible
    // would show up.
    Frames(3);
    Panel()->SetVisible(true, 0.0f, false);
    // One update has to be enough: the slots take their full width at once and do not grow into
    // place.
    Frames(1);
    EXPECT_FLOAT_EQ(X("s0_slot"), 35.0f);
    EXPECT_FLOAT_EQ(X("s1_slot"), 150.0f);
    EXPECT_FLOAT_EQ(X("s2_slot"), 265.0f);
    EXPECT_EQ(Find("s0_slot")->GetArea(), PG50::TRect(-7, 0, 107, 100)) << "the whole cell";
}

TEST_F(PanelTest, ThePointerNearAnEndScrollsUpToTheStripsEnd) {
    EnterRoom(Bar(Slots(5)));
    cPanel* bar = Panel();
    // The default of 500 pixels per second is divided by the clip's width, 401.
    EXPECT_FLOAT_EQ(bar->GetSpeed(), 500.0f / 401.0f) << "view widths per second";
    MoveTo(400, 50);
    Frame();
    const float full = bar->GetSpeed() * 0.02f;
    // The speed rises towards the end of the view. At its outermost pixel one update of 0.02 s
    // covers about 98 % of a full step.
    EXPECT_NEAR(bar->GetScroll(), 0.98f * full, 0.01f * full);
    Frames(100);
    // The strip is 5 x 115 - 15 = 560 wide, so it can scroll by 160 pixels or 0.4 views, which
    // puts the first slot at -0.4 x 400 = -160. A hundred updates would go far beyond that without
    // the limit.
    EXPECT_FLOAT_EQ(bar->GetScroll(), (560.0f - 400.0f) / 400.0f);
    EXPECT_FLOAT_EQ(X("s0_slot"), -160.0f);

    // 30 % from either end or more: still.
    bar->SetScroll(0.2f);
    // 30 % of 401 is 120.3, so 121 is just inside the still zone, and 279 is 122 from the right
    // end.
    for (int x : {121, 200, 279}) {
        MoveTo(x, 50);
        Frame();
        EXPECT_FLOAT_EQ(bar->GetScroll(), 0.2f) << x;
    }
    MoveTo(5, 50);
    Frame();
    EXPECT_LT(bar->GetScroll(), 0.2f);
}

TEST_F(PanelTest, AlignedToTheTopNothingIsLaidOut) {
    EnterRoom(Bar(Slots(5), "align='Top' full_slots='false'"));
    MoveTo(400, 50);
    Frames(5);
    // First and last slot share one place, with the pivot at the top middle of the 100-pixel
    // picture. The five slots are wider than the view and the pointer is at its end, yet the
    // scroll stays 0.
    for (const char* slot : {"s0_slot", "s4_slot"}) {
        EXPECT_EQ(Find(slot)->GetPosition(), PG50::TVec2(0.0f, 25.0f)) << slot;
        EXPECT_EQ(Find(slot)->GetPivot(), PG50::TVec2(50.0f, 0.0f)) << slot;
    }
    EXPECT_FLOAT_EQ(Panel()->GetScroll(), 0.0f);
}

TEST_F(PanelTest, WithoutAFlightTheSlotHearsWhenTheStripHasComeToIt) {
    EnterRoom(Bar(Slots(5)));
    cPanel* bar = Panel();
    cObject* near = Find("s1_slot");
    // Centred on it already: told at the next update.
    bar->AddItem("s1_slot", "", "", "none");
    // The middle of this slot is at 115 + 57.5 = 172.5. Centring it would need a scroll of 172.5 /
    // 401 - 0.5, about -0.07, which is before the strip's start, so there is no way to travel.
    EXPECT_EQ(bar->GetNotifyObject(), near);
    // Pointer scrolling is off while a notice is pending, or the pointer could pull the strip away
    // from the slot. It returns with the notice.
    EXPECT_FALSE(bar->IsPointerScrolling());
    const float padding = bar->GetPaddingSum();
    controller->runs.clear();
    Frame();
    EXPECT_EQ(Events(near), (std::vector<int32_t>{EventKind::OnAnimationEnd}));
    EXPECT_TRUE(bar->IsPointerScrolling());

    // The far slot: the strip eases towards it and the notice waits for that.
    bar->AddItem("s4_slot", "", "", "none");
    EXPECT_FLOAT_EQ(bar->GetPaddingSum(), padding) << "measured afresh, not summed up";
    // The middle of the fifth cell, 517.5 pixels, brought to the middle of the view: 1.29052 - 0.5
    // = 0.79052. That is beyond the 0.4 the strip can scroll, so the target itself is not a
    // reachable place.
    EXPECT_NEAR(bar->GetTargetScroll(), (4 * 115.0f + 57.5f) / 401.0f - 0.5f, 1e-5f);
    const float wait = bar->GetNotifyTime();
    // The wait follows from the whole distance to the target, 0.79052 from scroll 0, and not from
    // the shorter way the strip can really go.
    EXPECT_NEAR(wait, (0.79052f * 600.0f / 401.0f) / cPanel::Logistic(0.8f), 0.01f);
    controller->runs.clear();
    // Stops about two updates short of the notice; the four that follow carry the time past it.
    Frames(int(wait / 0.02f) - 2);
    EXPECT_TRUE(Events(Find("s4_slot")).empty());
    EXPECT_GT(bar->GetScroll(), 0.3f);
    Frames(4);
    EXPECT_EQ(Events(Find("s4_slot")), (std::vector<int32_t>{EventKind::OnAnimationEnd}));
}

TEST_F(PanelTest, AFlightCarriesACopyIntoTheSlotWhichHearsOfItsArrival) {
    EnterRoom("<object name='stone'><transform><position x='500' y='400'/></transform>"
              "<graphics name='pic' source='stone.png'/></object>" +
              Bar(Slots(3)));
    cPanel* bar = Panel();
    bar->AddItem("s2_slot", "stone", "", "");
    // Asserted, because the next line indexes the list.
    ASSERT_EQ(bar->GetFlights().size(), 1u);
    // Refers into the flight, so it must not be used after the updates below, which end the flight
    // and empty the list.
    const cAnimator& flight = *bar->GetFlights()[0].animator;
    ASSERT_NE(flight.GetTargetObject(), nullptr);
    EXPECT_EQ(flight.GetTargetObject()->GetName(), "stone");
    EXPECT_NE(flight.GetTargetObject(), Find("stone")) << "a copy flies; the stone stays";
    EXPECT_EQ(flight.GetPositionPath().size(), 4u);
    EXPECT_EQ(flight.GetEndObject(), Find("s2_slot"));

    // The clip does not hold the flight.
    dev->Clear();
    // Scaled first, then moved: the clip (0, 0, 401, 100) becomes (10, 20, 401 x 2 + 10, 100 x 2 +
    // 20) = (10, 20, 812, 220). A scissor that ignored the matrix would differ in all four
    // numbers.
    PG50::TRenderer::GetInstance()->SetWorldMatrix(
        PG50::TMat4::FromMat3(PG50::TMat3::Scale(2, 2) * PG50::TMat3::Translation(10, 20)));
    bar->Draw();
    PG50::TRenderer::GetInstance()->SetWorldMatrix(PG50::TMat4());
    // Three slots and the flight. The loop leaves out the last draw, which is the flight's.
    ASSERT_GE(dev->draws.size(), 4u);
    for (size_t i = 0; i + 1 < dev->draws.size(); ++i)
        EXPECT_EQ(dev->draws[i].state.scissor, PG50::TRect(10, 20, 812, 220)) << "slot draw " << i;
    // Being drawn last puts the flight above the slots, and without the clip it can be seen on its
    // way from the stone at (500, 400).
    EXPECT_NE(dev->draws.back().state.scissor, PG50::TRect(10, 20, 812, 220)) << "the flight, last";

    controller->runs.clear();
    Frames(10);
    EXPECT_EQ(Events(Find("s2_slot")), (std::vector<int32_t>{EventKind::OnAnimationEnd}));
    EXPECT_TRUE(bar->GetFlights().empty());

    // A graphic flies alone; a flight over within one update still lands.
    bar->AddItem("s0_slot", "stone", "pic", "");
    ASSERT_EQ(bar->GetFlights().size(), 1u);
    // With a graphic named, the animator moves that graphic and has no target object, the reverse
    // of the flight above.
    EXPECT_NE(bar->GetFlights()[0].animator->GetTargetGraphics(), nullptr);
    EXPECT_EQ(bar->GetFlights()[0].animator->GetTargetObject(), nullptr);
    // Neither an object to carry nor an animation file, and still the slot must be told. It must
    // not displace the notice for s0_slot, whose flight is under way.
    bar->AddItem("s1_slot", "", "", "missing.xml");
    controller->runs.clear();
    Frames(10);
    EXPECT_EQ(Events(Find("s0_slot")), (std::vector<int32_t>{EventKind::OnAnimationEnd}));
    EXPECT_EQ(Events(Find("s1_slot")), (std::vector<int32_t>{EventKind::OnAnimationEnd}));
}

// A padding near the int limit makes a cell wider than an int holds: its
// area keeps the widest width an int holds, from the cell's left edge; a
// negative one of that size leaves no area.
TEST_F(PanelTest, AHugePaddingKeepsEachCellsAreaWithinAnInt) {
    EnterRoom(Bar(Slots(1), "padding='2147483647'") + Bar(Slots(1), "padding='-2147483647'", "neg"));
    const PG50::TRect area = Find("s0_slot")->GetArea();
    // Half the padding, taken as 2^31, is 1073741824 to the left. The width of 100 + 2^31 is more
    // than an int holds and is cut to INT32_MAX.
    EXPECT_EQ(area.left, -1073741824);
    EXPECT_EQ(area.Width(), INT32_MAX);
    // Both bars have an s0_slot, so this one is looked up through its own panel.
    EXPECT_LT(FindAs<cPanel>("neg")->FindChild("s0_slot", true)->GetArea().Width(), 0);
    MoveTo(200, 50);
    // Nothing is compared afterwards; the pointer test and the layout just have to get through
    // such widths.
    Frames(2);
}

TEST_F(PanelTest, AReloadedPanelKeepsItsRectanglesAndSpeed) {
    EnterRoom("<object type='panel' name='bar' clip='0,0,301,100'><area x='100' y='10' w='301' h='100'/>" + Slots(2) +
              "</object>");
    cPanel* bar = Panel();
    // The clip is written relative to the area's corner. Moved by (100, 10), (0, 0, 301, 100)
    // becomes (100, 10, 401, 110).
    EXPECT_EQ(bar->GetPanelRect(), PG50::TRect(100, 10, 401, 110));
    cSaveArchive written;
    controller->GetCurrentLocationRoot()->SaveState(written, std::string());
    auto record = Reread(written);

    std::unique_ptr<cObject> again(LoadObjectFile("room.xml"));
    ASSERT_TRUE(again);
    again->LoadState(*record, std::string());
    again->LoadResources();
    // Checked after an update, so that setup done on loading or on the first update has had its
    // chance to convert the values again.
    again->Update(0.02f);
    auto* restored = dynamic_cast<cPanel*>(again->FindChild("bar", false));
    ASSERT_NE(restored, nullptr);
    EXPECT_TRUE(restored->IsInitialised());
    EXPECT_EQ(restored->GetPanelRect(), PG50::TRect(100, 10, 401, 110));
    const cPanel::stClip& clip = restored->GetClip();
    // The saved clip is already in place; moving it again would give (200, 20, 501, 120).
    EXPECT_EQ(PG50::TRect(clip.x1, clip.y1, clip.x2, clip.y2), PG50::TRect(100, 10, 401, 110)) << "moved once";
    EXPECT_FLOAT_EQ(restored->GetSpeed(), 500.0f / 301.0f) << "converted once";
    EXPECT_EQ(restored->GetSlots().size(), 2u);
}

TEST_F(PanelTest, AMalformedClipIsIgnoredAndAViewWithoutWidthNeverScrolls) {
    const char* clips[] = {"1,2,3", "a,1,2,3", "1,,2,3", "1.5,2,3,4", " 1 , 2 , 150 , 40 "};
    std::string objects;
    for (int i = 0; i < 5; ++i) {
        objects += "<object type='panel' name='p" + std::to_string(i) + "' clip='" + clips[i] + "'><area x='0' y='" +
                   std::to_string(i * 100) + "' w='200' h='50'/></object>";
    }
    objects += "<object type='panel' name='flat'><object name='x_slot'/><object name='y_slot'/></object>";
    EnterRoom(objects);
    for (int i = 0; i < 5; ++i) {
        const cPanel::stClip& clip = FindAs<cPanel>("p" + std::to_string(i))->GetClip();
        // The first four have too few numbers, a letter, an empty field and a fraction, and fall
        // back to the area's rectangle. The fifth is valid despite its spaces and is moved by its
        // area's y of 400: 2 and 40 become 402 and 440.
        const PG50::TRect expected = i < 4 ? PG50::TRect(0, i * 100, 200, i * 100 + 50) : PG50::TRect(1, 402, 150, 440);
        EXPECT_EQ(PG50::TRect(clip.x1, clip.y1, clip.x2, clip.y2), expected) << clips[i];
    }

    auto* flat = FindAs<cPanel>("flat");
    // The flat panel has neither area nor clip, so its view is 0 wide and a division by that width
    // would give infinity or NaN.
    MoveTo(0, 0);
    Frames(3);
    EXPECT_FLOAT_EQ(flat->GetScroll(), 0.0f);
    EXPECT_FLOAT_EQ(flat->GetSpeed(), 0.0f);
    flat->AddItem("y_slot", "", "", "none");
    // With no width there is no travel time to compute, so -1 stands in the timer, and the notice
    // is gone after one update instead of blocking the panel.
    EXPECT_FLOAT_EQ(flat->GetNotifyTime(), -1.0f);
    Frame();
    EXPECT_EQ(flat->GetNotifyObject(), nullptr);
    EXPECT_TRUE(std::isfinite(flat->GetScroll()));
}

TEST_F(PanelTest, AddToHOPanelLooksInTheInterfaceFirstThenInTheLocation) {
    // Written before the game file that names it is used. Its bar has the same name as the
    // location's, which is what the lookup order is tested on.
    dir.Write("gui.xml", "<root><object name='gui'>" + Bar(Slots(2)) + "</object></root>");
    UseGameFile("gui='gui.xml'");
    EnterRoom(Bar(Slots(2)) + Bar(Slots(2), "", "lbar") +
              "<object name='feeder'><event type='OnMouseClick'>"
              "<action type='AddToHOPanel' panel='bar' slot='s0_slot' drop_src='none'/>"
              "<action type='AddToHOPanel' panel='lbar' slot='s1_slot' drop_src='none'/>"
              "<action type='AddToHOPanel' panel='nowhere' slot='s1_slot' drop_src='none'/>"
              "</event></object>");
    auto* gui = dynamic_cast<cPanel*>(controller->FindGuiObject("bar"));
    ASSERT_NE(gui, nullptr);
    // One click runs all three actions in order. The one for 'nowhere' finds no panel and must
    // pass without effect.
    Find("feeder")->FireEvent(EventKind::OnMouseClick, false);
    // The slot names occur in all three bars, so the expected slot is fetched through its own
    // panel.
    EXPECT_EQ(gui->GetNotifyObject(), gui->FindChild("s0_slot", true));
    EXPECT_EQ(Panel()->GetNotifyObject(), nullptr) << "the location's namesake is not asked";
    // The interface has no 'lbar', so the search goes on to the location.
    EXPECT_EQ(FindAs<cPanel>("lbar")->GetNotifyObject(), Find("lbar")->FindChild("s1_slot", true));
}

}  // namespace
}  // namespace hoe_test
