// The object tooltip and its placement, the location tooltip over exits, the
// modal order actions, the diary actions and the flights into the diary book.
#include <gtest/gtest.h>

#include "action_fixture.h"
#include "app/application.h"
#include "gl/recording_device.h"
#include "media/input_manager.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "support/png_writer.h"

namespace {

using hoe_test::ActionTest;

// Drives the controller's tooltips, modal stack, diary actions and flights through a small
// interface and a hall written as XML. The fixture builds that world once per test; the tests then
// run action snippets or call the controller directly, move a logged pointer, and compare
// positions, visibility and recorded calls. Expected numbers follow from sizes in the fixture,
// such as the book of 120 by 80 at 800, 600, so a change of layout must be carried into the
// assertions. A bare object with the static text class code serves as the tooltip's text line, and
// setting its text shows up as a recorded call.
class cTextStandIn : public cObject {
public:
    explicit cTextStandIn(const std::string& name) {
        SetName(name);
        SetClassCode(kClassStaticText);
    }
};

// The tests look only at picture sizes, so one flat colour will do. The cast widens the product
// before it is taken.
std::vector<uint32_t> Pixels(uint32_t w, uint32_t h) {
    return std::vector<uint32_t>(size_t(w) * h, 0xFF808080u);
}

class TooltipTest : public ActionTest {
protected:
    TooltipTest() {
        dir.Write("game.xml", R"(<root><game_controller gui="gui.xml" locations="locations.xml"
                                  diary_pick_filename="pick.xml" default_fade_time="0"/></root>)");
        MakeController("game.xml");
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        hoe_test::WritePng("frame.png", 50, 10, Pixels(50, 10));
        hoe_test::WritePng("item.png", 60, 40, Pixels(60, 40));
        hoe_test::WritePng("backdrop.png", 64, 48, Pixels(64, 48));
        dir.Write("pick.xml", "<root duration='1'/>");
        // The holder shifts the tip by 100, so a position set in screen instead of parent
        // coordinates shows up as a wrong number.
        dir.Write("gui.xml", R"(<root><object name="gui">
            <object name="holder"><transform><position x="100" y="0"/></transform>
              <object name="tip" visible="false"><area x="0" y="0" w="100" h="20"/></object></object>
            <object name="location_tooltip" visible="false">
              <graphics name="frame" source="frame.png"/>
              <object name="panel"><area x="0" y="0" w="80" h="30"/></object>
            </object>
            <object name="diary_notifier" visible="false"/>
            <object name="book"><transform><position x="800" y="600"/></transform>
              <area x="0" y="0" w="120" h="80"/></object>
          </object></root>)");
        EXPECT_TRUE(controller->LoadConfiguration());
        WriteLocation("garden");
        // The garden and the cellar have the same area and scene file, but only the garden gets a
        // string below; the cellar is the exit without a text. The item is 60 by 40, half the
        // book's width, and the object named empty has no size at all.
        EnterHall(R"(<object name="door"/><object name="box"/>
                     <object name="garden" cursor="go_left"><area x="300" y="400" w="200" h="100"/></object>
                     <object name="cellar" cursor="go_left"><area x="300" y="400" w="200" h="100"/></object>
                     <object name="a"/><object name="b"/><object name="c"/>
                     <object name="item"><transform><position x="100" y="100"/></transform>
                       <graphics source="item.png"/></object>
                     <object name="empty"/>
                     <object name="picked"><graphics name="backdrop" source="backdrop.png"/>
                       <graphics name="small" source="item.png"/></object>)",
                  "<location id='garden' source='garden.xml' game_state='play'/>"
                  "<location id='cellar' source='garden.xml' game_state='play'/>");
        controller->GetGuiRoot()->LoadResources();
        app->SetCursorManager(std::make_unique<hoe_test::cLoggingCursorManager>(log));
        PG50::TPlatform::GetStringTable()->LoadFromText(
            "<strings><string id='garden' text='The Garden'/><string id='LOCATION_TOOLTIP' text='Go to %s'/></strings>");
        // Cleared last, so that each test compares only the calls it caused itself and not those
        // of the setup.
        actions->calls.clear();
        controller->aidCalls.clear();
    }
    // The string table belongs to the platform and outlives the fixture, so its entries must not
    // reach the next test. The application lets go of the controller while the renderer still
    // exists.
    ~TooltipTest() override {
        PG50::TPlatform::GetStringTable()->Clear();
        app->SetGameController(nullptr);
        PG50::TRenderer::DestroyInstance();
    }
    cObject* Gui(const std::string& name) { return controller->FindGuiObject(name); }
    void Pointer(int32_t x, int32_t y) { app->GetCursorManager()->pointer = PG50::TPoint(x, y); }
    // Names run from the bottom of the stack to its top: a pushed object appears at the end.
    std::vector<std::string> Modals() {
        std::vector<std::string> names;
        for (const cObject* modal : controller->GetModalStack()) names.push_back(modal->GetName());
        return names;
    }
};

TEST_F(TooltipTest, ObjectTooltipShowHideAndForget) {
    cObject* tip = Gui("tip");
    ASSERT_TRUE(Run(Find("door"), R"(<action type="SetObjectTooltip" object="tip"/>)"));
    EXPECT_EQ(controller->GetCurrentObjectTooltip(), tip);
    EXPECT_TRUE(tip->IsVisible());

    // A name found nowhere forgets the tooltip without hiding it.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="SetObjectTooltip" object="nowhere"/>)"));
    EXPECT_EQ(controller->GetCurrentObjectTooltip(), nullptr);
    EXPECT_TRUE(tip->IsVisible());
    // The tip is still visible from the first action but already forgotten. A reset with nothing
    // set, and a set without an object name, must both leave it alone.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="ResetObjectTooltip"/><action type="SetObjectTooltip"/>)"));
    EXPECT_TRUE(tip->IsVisible()) << "nothing was set";

    ASSERT_TRUE(Run(Find("door"), R"(<action type="SetObjectTooltip" object="tip"/><action type="ResetObjectTooltip"/>)"));
    EXPECT_FALSE(tip->IsVisible());
    EXPECT_EQ(controller->GetCurrentObjectTooltip(), nullptr);

    // Not in the interface: resolved from the location's root. A tooltip
    // that is destroyed is forgotten.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="SetObjectTooltip" object="box"/>)"));
    EXPECT_EQ(controller->GetCurrentObjectTooltip(), Find("box"));
    DestroyObject(Find("box"));
    EXPECT_EQ(controller->GetCurrentObjectTooltip(), nullptr);
    // With the tooltip destroyed, placing and resetting must cope with there being none; a kept
    // pointer would be read here.
    controller->PositionTooltip();
    ASSERT_TRUE(Run(Find("door"), R"(<action type="ResetObjectTooltip"/>)"));
}

TEST_F(TooltipTest, ObjectTooltipStandsAboveThePointerWithinTheScreen) {
    cObject* tip = Gui("tip");
    controller->SetObjectTooltip("tip");
    // Half its width (50) from either edge; its parent is 100 to the right.
    struct Case {
        int32_t x;
        float expected;
    } cases[] = {{500, 350.0f}, {10, -100.0f}, {0, -100.0f}, {1020, 824.0f}};
    // The pointer's x is held between 50 and 974, then the parent's 100 and half the width, 50,
    // come off: 500 gives 350, 10 becomes 50 and gives -100, 1020 becomes 974 and gives 824. The y
    // is the pointer's 300 less the height of 20.
    for (const Case& c : cases) {
        Pointer(c.x, 300);
        controller->PositionTooltip();
        EXPECT_EQ(tip->GetPosition(), PG50::TVec2(c.expected, 280.0f)) << c.x;
    }
    // The wide layout shown by default moves the edges out by its margin.
    cApplicationConfig& config = app->GetConfig();
    config.widescreenActive = config.widescreenDefault = true;
    config.widescreenMode.width = 1366;
    Pointer(-200, 300);
    controller->PositionTooltip();
    // The margin is (1366 - 1024) / 2 = 171, so the centre may go no further left than -121. The
    // pointer at -200 is held there, and taking off 150 leaves -271.
    EXPECT_EQ(tip->GetPosition(), PG50::TVec2(50.0f - 171.0f - 100.0f - 50.0f, 280.0f));
    config.widescreenActive = false;

    // A hidden tooltip stays where it is.
    tip->SetVisible(false, 0.0f, false);
    Pointer(500, 300);
    controller->PositionTooltip();
    // This is the place left by the wide layout step above; had the hidden tip followed the
    // pointer, its x would be 350.
    EXPECT_EQ(tip->GetPosition().x, -271.0f);
}

TEST_F(TooltipTest, LocationTooltipNamesTheExit) {
    cObject* tooltip = Gui("location_tooltip");
    cObject* panel = Gui("panel");
    panel->AddChild(new cTextStandIn("line"));
    cGraphics* frame = tooltip->GetGraphics().front();
    Pointer(500, 300);

    controller->SetHoveredObject(Find("garden"));
    controller->UpdateLocationTooltip();
    ASSERT_TRUE(tooltip->IsVisible());
    ASSERT_EQ(frame->GetWidth(), 50) << "loaded when shown";
    // The exit measures 200 by 100 and the picture 50 by 10, hence the factors 4 and 10.
    EXPECT_EQ(frame->GetScale(), PG50::TVec2(4.0f, 10.0f)) << "stretched over the exit";
    EXPECT_EQ(frame->GetPosition(), PG50::TVec2(300.0f, 400.0f));
    // "go_left": at the pointer's x, half its height plus 24 above it.
    EXPECT_EQ(panel->GetPosition(), PG50::TVec2(500.0f, 300.0f - 15.0f - 24.0f));
    // The exit's object name serves as the string id: "garden" yields "The Garden", which then
    // fills the %s of LOCATION_TOOLTIP.
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"SetStaticText line Go to The Garden 0"}));

    // The other directions, and a cursor that names none of them.
    struct Case {
        const char* cursor;
        PG50::TVec2 at;
        bool shown;
    } cases[] = {
        {"go_back", {500.0f - 40 - 24, 300.0f - 30 - 48}, true},
        {"arrow_go_front", {500.0f - 40 - 24, 300.0f}, true},
        {"go_right", {500.0f - 80 - 48, 300.0f - 15 - 24}, true},
        {"hand", {}, false},
    };
    // The panel is 80 by 30, so its halves are 40 and 15. For "go_back" that gives 436, 222 and
    // for "go_right" 372, 261. "arrow_go_front" shows that the direction may be just a part of the
    // cursor's name.
    for (const Case& c : cases) {
        Find("garden")->SetCursor(c.cursor);
        // Forced visible before each update, so that a hidden tooltip is the work of this case and
        // not left over from an earlier one.
        tooltip->SetVisible(true, 0.0f, false);
        controller->UpdateLocationTooltip();
        EXPECT_EQ(tooltip->IsVisible(), c.shown) << c.cursor;
        if (c.shown) {
            EXPECT_EQ(panel->GetPosition(), c.at) << c.cursor;
        }
    }

    // A frame without size keeps a scale of 1.
    Find("garden")->SetCursor("go_left");
    // An empty texture reports no size, and dividing the exit's size by it would give no usable
    // scale.
    frame->SetTexture(PG50::TTextureRef());
    controller->UpdateLocationTooltip();
    EXPECT_EQ(frame->GetScale(), PG50::TVec2(1.0f, 1.0f));

    // No text for the location, no location of that name, nothing hovered:
    // hidden.
    for (cObject* hovered : {Find("cellar"), Find("door"), static_cast<cObject*>(nullptr)}) {
        tooltip->SetVisible(true, 0.0f, false);
        controller->SetHoveredObject(hovered);
        controller->UpdateLocationTooltip();
        EXPECT_FALSE(tooltip->IsVisible()) << (hovered ? hovered->GetName() : "none");
    }
}

TEST_F(TooltipTest, ModalOrder) {
    for (const char* name : {"a", "b", "c"}) controller->PushModal(Find(name));
    ASSERT_TRUE(Run(Find("door"), R"(<action type="MoveModalOnBottom" object="c"/>)"));
    EXPECT_EQ(Modals(), (std::vector<std::string>{"a", "b", "c"})) << "deferred";
    // The move waits in the queue by default, and only this call takes c from the end to the
    // front.
    controller->RunQueuedActions();
    EXPECT_EQ(Modals(), (std::vector<std::string>{"c", "a", "b"}));
    // With deffered set to false the move is done before Run returns: a leaves c, a, b and goes to
    // the end.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="MoveModalOnTop" object="a" deffered="false"/>)"));
    EXPECT_EQ(Modals(), (std::vector<std::string>{"c", "b", "a"}));
    // An object that is not on the stack changes nothing.
    ASSERT_TRUE(Run(Find("door"), R"(<action type="MoveModalOnBottom" object="box" deffered="false"/>)"));
    EXPECT_EQ(Modals(), (std::vector<std::string>{"c", "b", "a"}));
}

TEST_F(TooltipTest, DiaryActions) {
    cObject* notifier = Gui("diary_notifier");
    cObject* door = Find("door");
    // Two unlocks with drop_sender in one handler queue the sender once.
    ASSERT_TRUE(Run(door, R"(<action type="UnlockDiaryPage" diary="d" page="p"/>
                             <action type="UnlockDiaryPage" diary="d" page="q"/>
                             <action type="UnlockDiaryNarrative" diary="d" narrative="n"/>)"));
    EXPECT_EQ(actions->calls,
              (std::vector<std::string>{"DiaryUnlockPage d p", "DiaryUnlockPage d q", "DiaryUnlockNarrative d n"}));
    EXPECT_EQ(controller->GetPendingDiaryPicks(), (std::vector<cObject*>{door}));
    // Three unlocks ran, yet the marks are refreshed once.
    EXPECT_EQ(controller->aidCalls, (std::vector<std::string>{"RefreshModifyMarks"}));
    EXPECT_TRUE(notifier->IsVisible());
    EXPECT_EQ(notifier->GetOpacity(), 1.0f) << "shown at once";

    // A newly unlocked page raises the award; a narrative does not.
    actions->calls.clear();
    // With this set a page unlock counts as new, and the award follows its call directly. In the
    // first handler it was not set, so no award was recorded.
    actions->diaryUnlocks = true;
    ASSERT_TRUE(Run(Find("box"), R"(<action type="UnlockDiaryPage" diary="d" page="p" drop_sender="false"/>
                                    <action type="UnlockDiaryNarrative" diary="d" narrative="n"/>)"));
    EXPECT_EQ(actions->calls, (std::vector<std::string>{"DiaryUnlockPage d p", "RaiseAward award_diary_page_unlock",
                                                        "DiaryUnlockNarrative d n"}));
    // The page action opts out with drop_sender, but the narrative action leaves it out, and that
    // is what queues the box.
    EXPECT_EQ(controller->GetPendingDiaryPicks(), (std::vector<cObject*>{door, Find("box")}));

    // A destroyed pick is forgotten.
    DestroyObject(door);
    EXPECT_EQ(controller->GetPendingDiaryPicks(), (std::vector<cObject*>{Find("box")}));

    // Pages: a diary by name, else the video collector.
    actions->calls.clear();
    ASSERT_TRUE(Run(Find("box"), R"(<action type="NextDiaryPage" diary="d"/><action type="PrevDiaryPage" diary="d"/>
        <action type="NextDiaryPage"/><action type="PrevDiaryPage"/>
        <action type="TurnDiaryPage" diary="d" needed_page="3"/><action type="TurnDiaryPage" diary="d" needed_page="0"/>
        <action type="TurnDiaryPage" needed_page="0"/><action type="ClearDiary"/>)"));
    // Scripts count pages from 1 and the calls from 0, so needed_page 3 becomes 2. A needed_page
    // of 0 records nothing for a named diary, while the video collector is still called, with -1.
    // ClearDiary empties both kinds.
    EXPECT_EQ(actions->calls,
              (std::vector<std::string>{"MoveDiaryPage d 1", "MoveDiaryPage d -1", "MoveVideoCollectorPage 1",
                                        "MoveVideoCollectorPage -1", "TurnDiaryToPage d 2", "SetVideoCollectorPage -1",
                                        "ClearAllDiaries", "ClearVideoCollector"}));
}

TEST_F(TooltipTest, FlightsIntoTheBook) {
    // Its first graphic flies, from the object's place to the book's centre,
    // shrinking to the book's width (120 / 60).
    cObject* item = Find("item");
    ASSERT_TRUE(Run(item, R"(<action type="IncCollectionValue" collection="c"/>)"));
    ASSERT_EQ(controller->GetDiaryFlights().size(), 1u);
    cAnimator* flight = controller->GetDiaryFlights().back();
    EXPECT_EQ(flight->GetTargetGraphics(), item->GetGraphics().front());
    EXPECT_EQ(flight->GetTargetObject(), nullptr);
    EXPECT_EQ(flight->GetScalePath(), (std::vector<PG50::TVec2>{{1, 1}, {2, 2}}));
    // The book's centre is 860, 640. Half the picture's unscaled size, 30 by 20, comes off it,
    // which leaves 830, 620 although the picture arrives at twice its size.
    EXPECT_EQ(flight->GetPositionPath(), (std::vector<PG50::TVec2>{{100, 100}, {800 + 30, 600 + 20}}));
    EXPECT_EQ(item->GetParent(), Find("hall")) << "the object stays";

    // No sender, no flight.
    ASSERT_TRUE(controller->ExecuteActions(handlers.back()->GetActions().Items(), nullptr, EventKind::OnMouseClick));
    EXPECT_EQ(controller->GetDiaryFlights().size(), 1u);

    // An object without size keeps a scale of 1; it flies itself.
    cObject* empty = Find("empty");
    controller->FlyObjectToDiary(empty, true);
    ASSERT_EQ(controller->GetDiaryFlights().size(), 2u);
    flight = controller->GetDiaryFlights().back();
    // A width of zero cannot be divided into the book's 120, so both ends of the path stay at 1.
    EXPECT_EQ(flight->GetScalePath(), (std::vector<PG50::TVec2>{{1, 1}, {1, 1}}));
    EXPECT_EQ(flight->GetTargetObject(), empty);
    // Flying as a whole takes the object out of the hall, unlike the flight of a single graphic
    // above.
    EXPECT_EQ(empty->GetParent(), nullptr);
}

TEST_F(TooltipTest, APickedObjectLeavesItsBackdropAndTheModalStack) {
    cObject* picked = Find("picked");
    ASSERT_EQ(picked->GetGraphics().size(), 2u);
    picked->GetGraphics().front()->SetScale(PG50::TVec2(16.0f, 16.0f));  // 1024 x 768: full screen
    picked->SetModal(true);
    controller->PushModal(picked);

    controller->FlyObjectToDiary(picked, false);
    ASSERT_EQ(picked->GetGraphics().size(), 1u) << "the backdrop does not fly";
    EXPECT_EQ(picked->GetGraphics().front()->GetName(), "small");
    // The object was pushed as a modal; left on the stack, it would remain there after leaving the
    // scene.
    EXPECT_TRUE(controller->GetModalStack().empty());
    ASSERT_EQ(controller->GetDiaryFlights().size(), 1u);
    EXPECT_EQ(controller->GetDiaryFlights().front()->GetTargetObject(), picked);

    // Without the book nothing flies.
    DestroyObject(Gui("book"));
    // The flight has no destination now, so the count stays at the one flight started earlier.
    controller->FlyObjectToDiary(Find("item"), true);
    EXPECT_EQ(controller->GetDiaryFlights().size(), 1u);
}

TEST_F(TooltipTest, TheFrameRunsTheQueueFliesThePicksAndEndsTheFlights) {
    // Queued work runs at the frame's first step.
    controller->QueueAction(Find("box"), EventKind::OnMouseClick, Record(R"(<action type="SetFlag" flag="queued"/>)"));
    controller->Update(0.02f);
    EXPECT_TRUE(controller->GetFlag("queued"));
    EXPECT_TRUE(controller->GetQueuedActions().empty());

    // The picks waiting at the end of the location's update fly, whole.
    cObject* item = Find("item");
    controller->GetPendingDiaryPicks() = {item, Find("empty")};
    controller->UpdateLocation(0.02f);
    EXPECT_TRUE(controller->GetPendingDiaryPicks().empty());
    ASSERT_EQ(controller->GetDiaryFlights().size(), 2u);
    // Picks fly in the order they waited, and the target is the object itself, not its first
    // graphic.
    EXPECT_EQ(controller->GetDiaryFlights().front()->GetTargetObject(), item);

    // The scene update carries them for their second and deletes them.
    for (int i = 0; i < 45; ++i) controller->UpdateScene(0.02f);
    EXPECT_EQ(controller->GetDiaryFlights().size(), 2u);
    for (int i = 0; i < 10; ++i) controller->UpdateScene(0.02f);
    EXPECT_TRUE(controller->GetDiaryFlights().empty());
}

}  // namespace
