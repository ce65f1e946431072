// The tutorial: placement around a target, the queue and the close report,
// clicks, the darkening, the saved record, and the extra targets with their
// holes, free area and arrows. Everything runs through the controller's
// frame, as a play screen runs it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "aids/inventory.h"
#include "aids/tutorial.h"
#include "core/save_archive.h"
#include "engine/game/frame_fixture.h"
#include "gl/recording_device.h"
#include "media/image_reloader.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "support/png_writer.h"
#include "support/texture_util.h"

namespace {

using hoe_test::AreaObject;
using hoe_test::FrameTest;

// The highlight picture: an 8 x 8 hole whose alpha is 0x10 inside and 0xFF
// on its rim.
std::vector<uint32_t> HolePixels() {
    std::vector<uint32_t> pixels(64, 0xFF000000u);
    for (int y = 1; y < 7; ++y)
        for (int x = 1; x < 7; ++x) pixels[size_t(y) * 8 + size_t(x)] = 0x10000000u;
    return pixels;
}

// A record as the save stores it and the load reads it.
void Reread(cSaveArchive& written, cSaveArchive& read) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    ASSERT_TRUE(written.Serialize("game_tutorial", data, size));
    ASSERT_TRUE(read.Deserialize(data, size, "game_tutorial"));
}

std::string Close(const std::string& actions) {
    return "<event type='OnTutorialMessageClose'>" + actions + "</event>";
}

// The tutorial's actions, callable from the test.
class cTutorialController : public hoe_test::cTestController {
public:
    using cTestController::cTestController;
    using cGameController::HideTutorialMessage;
    using cGameController::RestoreCurrentTutorialMessage;
    using cGameController::ShowTutorialMessage;
};

class TutorialTest : public FrameTest {
protected:
    TutorialTest() {
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        device = static_cast<PG50::gl::TRecordingDevice*>(PG50::TRenderer::GetInstance()->GetDevice());
        hoe_test::WritePng("window.png", 300, 150, std::vector<uint32_t>(300 * 150, 0xFFFFFFFFu));
        hoe_test::WritePng("arrow.png", 40, 20, std::vector<uint32_t>(40 * 20, 0xFFFF0000u));
        hoe_test::WritePng("hole.png", 8, 8, HolePixels());
    }
    ~TutorialTest() override { PG50::TRenderer::DestroyInstance(); }

    // The game file with the tutorial window, the room of these objects
    // entered, the tutorial on.
    void Start(const std::string& objects, const std::string& attributes = "tutorial_highlight_opacity='0.6'") {
        dir.Write("gui.xml", R"(<root><object name="gui"><object name="panel"/>
            <object name="tutorial_message">
              <area x="0" y="0" w="300" h="150" relative="true"/>
              <graphics name="back" source="window.png"/>
              <graphics name="arrow" source="arrow.png"/>
              <graphics name="highlight" source="hole.png">
                <transform><position x="4" y="4"/><pivot x="4" y="4"/></transform></graphics>
              <event type="OnFail"><action type="SetFlag" flag="window_failed"/></event>)" +
                                 windowEvents + "</object>" + guiObjects + "</object></root>");
        dir.Write("game.xml", "<root><game_controller gui='gui.xml' " + attributes + "/></root>");
        auto owned = std::make_unique<cTutorialController>("game.xml");
        tutorialController = owned.get();
        controller = owned.get();
        app->SetGameController(std::move(owned));
        controller->LoadConfiguration();
        EnterRoom(objects);
        controller->SetFlag("tutorial_enabled", true);
    }

    static cTutorial& Tutorial() { return GetTutorial(); }

    void Show(const std::string& target, bool highlighted = true, bool clickAnywhere = false,
              PG50::TVec2 position = PG50::TVec2(-1.0f, -1.0f)) {
        Tutorial().ShowMessage("", "", target, highlighted, clickAnywhere, position, PG50::TVec2(0.0f, 0.0f), 0.0f);
    }

    cObject* Window() { return Tutorial().GetWindow(); }
    PG50::TVec2 WindowTopLeft() { return Window()->GetPosition() - Window()->GetPivot(); }

    // Alpha of the highlight texture's texel under the game pixel.
    uint32_t HoleAlpha(int x, int y) {
        const PG50::TTextureRef& texture = Tutorial().GetHighlightTexture();
        if (!texture) return 0x100;
        const std::vector<uint32_t> pixels = hoe_test::Pixels(texture);
        const int tx = x / 2, ty = y / 3;
        return pixels[size_t(ty) * texture->GetWidth() + size_t(tx)] >> 24;
    }

    PG50::gl::TRecordingDevice* device = nullptr;
    // More handlers of the window, and more objects of the interface.
    std::string windowEvents;
    std::string guiObjects;
    cTutorialController* tutorialController = nullptr;
};

// --- Placement ---

TEST_F(TutorialTest, AutomaticPlacementTriesLeftRightAboveThenBelow) {
    struct Case {
        const char* what;
        int x0, y0, x1, y1;
        PG50::TVec2 topLeft;
        float rotation;
    } cases[] = {
        {"left", 400, 300, 500, 400, {60, 275}, 0},
        {"right", 10, 300, 110, 400, {150, 275}, 180},
        {"above", 0, 400, 1024, 500, {362, 210}, 90},
        {"below", 0, 20, 1024, 120, {362, 160}, 270},
        {"below, x clamped", 0, 0, 50, 50, {0, 90}, 270},
    };
    std::string objects;
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        objects += AreaObject("t" + std::to_string(i), c.x0, c.y0, c.x1 - c.x0, c.y1 - c.y0);
    }
    Start(objects);
    ASSERT_TRUE(Window());
    EXPECT_EQ(Tutorial().GetWindowWidth(), 300);
    EXPECT_EQ(Tutorial().GetWindowHeight(), 150);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        Show("t" + std::to_string(i));
        EXPECT_TRUE(Window()->IsVisible()) << c.what;
        EXPECT_EQ(WindowTopLeft(), c.topLeft) << c.what;
        // The window scales around the target's centre.
        EXPECT_EQ(Window()->GetPosition(), PG50::TVec2(float((c.x1 - c.x0) / 2 + c.x0), float((c.y1 - c.y0) / 2 + c.y0)))
            << c.what;
        EXPECT_EQ(Tutorial().GetArrowGraphic()->GetRotation(), c.rotation) << c.what;
        // The highlight covers twice the target, centred on it.
        const PG50::TRect box = Tutorial().GetHighlightGraphic()->GetBoundingRect();
        EXPECT_EQ(box, PG50::TRect(c.x0 - (c.x1 - c.x0) / 2, c.y0 - (c.y1 - c.y0) / 2, c.x1 + (c.x1 - c.x0) / 2,
                                   c.y1 + (c.y1 - c.y0) / 2))
            << c.what;
        Tutorial().Hide();
        Frame();
        EXPECT_FALSE(Tutorial().IsActive()) << c.what;
    }
}

TEST_F(TutorialTest, AnExplicitPositionNeedsOnlyOneCoordinate) {
    Start(AreaObject("chest", 600, 300, 100, 100));
    Show("chest", true, false, PG50::TVec2(-1.0f, 200.0f));
    EXPECT_EQ(Window()->GetPosition(), PG50::TVec2(-1.0f, 200.0f));
    EXPECT_EQ(Window()->GetPivot(), PG50::TVec2(0.0f, 0.0f));
    // The arrow lies on the line from the window's centre to the target's,
    // an arrow height short of the target's centre, pointing at it.
    const PG50::TVec2 arrow = Tutorial().GetArrowGraphic()->GetPosition() + PG50::TVec2(-1.0f, 200.0f);
    const PG50::TVec2 centre(650.0f, 350.0f);
    EXPECT_NEAR((centre - arrow).Length(), 20.0f, 0.01f);
    const float heading = std::atan2(centre.y - arrow.y, centre.x - arrow.x) * 180.0f / 3.14159265f;
    EXPECT_NEAR(Tutorial().GetArrowGraphic()->GetRotation(), heading, 0.01f);

    // A target centred on the window gives no direction: the arrow keeps its
    // place.
    Tutorial().Hide();
    Frame();
    Tutorial().GetArrowGraphic()->SetPosition(PG50::TVec2(7.0f, 7.0f));
    Show("chest", true, false, PG50::TVec2(500.0f, 275.0f));
    EXPECT_EQ(Tutorial().GetArrowGraphic()->GetPosition(), PG50::TVec2(7.0f, 7.0f));
}

TEST_F(TutorialTest, TargetsFarBeyondTheScreenArePlacedAroundAndCutWithoutOverflow) {
    // Placed or scaled absurdly far (a damaged save, say): their bounds are
    // held far out, but well inside the int range.
    const auto far = [](const std::string& name, const std::string& transform) {
        return "<object name='" + name + "'><transform>" + transform +
               "</transform><area x='0' y='0' w='96' h='96' relative='true'/></object>";
    };
    Start(AreaObject("a", 400, 300, 96, 96) + far("away", "<position x='-3e38' y='300'/>") +
              far("huge", "<position x='500' y='300'/><scale xy='1e30'/>") +
              AreaObject("edge", INT32_MIN, 300, 96, 96),
          "tutorial_update_pos_on_target_add='true'");
    const auto onScreen = [this] {
        const PG50::TVec2 at = WindowTopLeft();
        return at.x >= 0.0f && at.x <= 1024.0f - 300.0f && at.y >= 0.0f && at.y <= 768.0f - 150.0f;
    };
    Show("away");
    EXPECT_EQ(WindowTopLeft(), PG50::TVec2(0, 273)) << "to its right, held on the screen";
    // No free area lies near both: the window stays.
    Tutorial().AddTarget("huge", PG50::TVec2(0, 0), 0.0f);
    EXPECT_EQ(WindowTopLeft(), PG50::TVec2(0, 273));
    Tutorial().Hide();
    Frame();
    // So is an area a location file puts at the far end of the int range.
    for (const char* name : {"huge", "edge"}) {
        Show(name);
        EXPECT_TRUE(onScreen()) << name << " " << WindowTopLeft().x << "," << WindowTopLeft().y;
        Tutorial().Hide();
        Frame();
    }

    // Their holes leave the screen as it was.
    Show("a", true, false, PG50::TVec2(100.0f, 100.0f));
    Tutorial().AddTarget("away", PG50::TVec2(0, 0), 0.0f);
    Tutorial().AddTarget("huge", PG50::TVec2(0, 0), 0.0f);
    EXPECT_EQ(HoleAlpha(430, 330), 0x10u);
    for (int x : {10, 700}) EXPECT_EQ(HoleAlpha(x, 500), 0xFFu) << x;
}

// --- The queue and the close ---

TEST_F(TutorialTest, AClickOnTheTargetClosesItDropsTheWaitingMessageAndShowsWhatTheCloseHandlerShows) {
    Start(AreaObject("a", 400, 300, 100, 100,
                     Close("<action type='ShowTutorialMessage' target='c' text='third'/>")) +
          AreaObject("b", 100, 100, 50, 50) + AreaObject("c", 700, 500, 60, 60));
    Show("a");
    Show("b");
    ASSERT_EQ(Tutorial().GetQueue().size(), 1u);
    EXPECT_EQ(Tutorial().GetCurrentMessage().target, "a");

    MoveTo(450, 350);
    Frame();
    Press();
    Frame();  // the press is seen: the window hides, "b" goes
    EXPECT_FALSE(Window()->IsVisible());
    EXPECT_TRUE(Tutorial().GetQueue().empty());
    EXPECT_TRUE(Tutorial().IsActive()) << "the close is reported by the next update";
    Frame();  // the close is reported; the handler's message shows at once
    EXPECT_TRUE(Tutorial().IsActive());
    EXPECT_TRUE(Window()->IsVisible());
    EXPECT_EQ(Tutorial().GetCurrentMessage().target, "c");
    EXPECT_EQ(Tutorial().GetCurrentMessage().text, "third");
    EXPECT_TRUE(Tutorial().GetQueue().empty());
}

TEST_F(TutorialTest, AWaitingMessageWhoseTargetIsNotThereWhenItsTurnComesIsDropped) {
    Start(AreaObject("a", 400, 300, 100, 100) +
          AreaObject("clear", 100, 100, 50, 50, "", "visible='true'") + AreaObject("later", 700, 500, 60, 60) +
          AreaObject("hidden", 600, 100, 60, 60));
    Find("clear")->SetOpacity(0.0f);
    // Fading out: hidden, not yet transparent.
    Find("hidden")->SetVisible(false, 10.0f, false);
    Show("a");
    Show("clear");
    Show("missing");
    Show("hidden");
    Show("later");
    ASSERT_EQ(Tutorial().GetQueue().size(), 4u);

    // The window closed by a script: nothing is dropped by Hide.
    Window()->SetVisible(false, 0.0f, false);
    Frame();  // "a" closes; "clear" is transparent: dropped
    EXPECT_FALSE(Tutorial().IsActive());
    Frame();  // "missing" does not resolve: dropped
    EXPECT_FALSE(Tutorial().IsActive());
    Frame();  // "hidden" becomes the current message, not displayed
    EXPECT_FALSE(Tutorial().IsActive());
    EXPECT_EQ(Tutorial().GetCurrentMessage().target, "hidden");
    ASSERT_EQ(Tutorial().GetQueue().size(), 1u);

    // Shown once its target is visible.
    Find("hidden")->SetVisible(true, 0.0f, false);
    controller->SetFlag("$tutorial_restored", false);
    tutorialController->RestoreCurrentTutorialMessage();
    EXPECT_TRUE(Tutorial().IsActive());
    EXPECT_TRUE(Window()->IsVisible());
    EXPECT_TRUE(controller->GetFlag("$tutorial_restored"));
}

// --- Clicks ---

TEST_F(TutorialTest, ClicksOnTheTargetOrAnywhereCloseEmptySpaceFailsTheWindowItselfDoesNothing) {
    // "a" puts the window at (60, 275) - (360, 425). A scene object that is
    // no target is never pointed while a message is open, yet a press over
    // it is no press over empty space.
    struct Case {
        const char* what;
        bool anywhere;
        int x, y;
        bool closes;
        bool fails;
    } cases[] = {
        {"target", false, 450, 350, true, false},
        {"the window", false, 200, 400, false, false},
        {"empty space", false, 900, 100, false, true},
        {"another object", false, 150, 150, false, false},
        {"the window, anywhere", true, 200, 400, false, false},
        {"empty space, anywhere", true, 900, 100, true, false},
        {"another object, anywhere", true, 150, 150, true, false},
    };
    Start(AreaObject("a", 400, 300, 100, 100) + AreaObject("other", 100, 100, 100, 100));
    for (const Case& c : cases) {
        controller->SetFlag("window_failed", false);
        controller->SetFlag("x", false);
        Show("a", true, c.anywhere);
        ClickAt(c.x, c.y);
        EXPECT_EQ(!Window()->IsVisible(), c.closes) << c.what;
        EXPECT_EQ(Tutorial().IsActive(), !c.closes) << c.what;
        EXPECT_EQ(controller->GetFlag("window_failed"), c.fails) << c.what;
        if (!c.anywhere && c.x == 150) {
            EXPECT_FALSE(controller->GetFlag("x")) << c.what;
        }
        Tutorial().Hide();
        Frame();
    }
}

TEST_F(TutorialTest, WhileAMessageIsOpenOnlyItsTargetsTakeTheClick) {
    Start(AreaObject("a", 400, 300, 100, 100) + AreaObject("other", 100, 100, 100, 100));
    Show("a");
    ClickAt(150, 150);
    EXPECT_TRUE(play->clicks.empty() || play->clicks.back() == "0 nothing");
    EXPECT_FALSE(controller->GetFlag("x"));
    ClickAt(450, 350);
    ASSERT_FALSE(play->clicks.empty());
    EXPECT_EQ(play->clicks.back(), "0 a");
    EXPECT_TRUE(controller->GetFlag("x"));
}

// A target named with its location ("<location>:<name>") means the object of
// the plain name: it takes the click, the other objects still do not.
TEST_F(TutorialTest, ATargetNamedWithItsLocationTakesTheClickAsItsPlainNameDoes) {
    Start(AreaObject("a", 400, 300, 100, 100) + AreaObject("other", 100, 100, 100, 100));
    Show("room:a");
    ClickAt(150, 150);
    EXPECT_FALSE(controller->GetFlag("x"));
    ClickAt(450, 350);
    ASSERT_FALSE(play->clicks.empty());
    EXPECT_EQ(play->clicks.back(), "0 a");
    EXPECT_TRUE(controller->GetFlag("x"));
}

TEST_F(TutorialTest, AMessageWhoseTargetDoesNotResolveClosesOnEmptySpace) {
    Start(AreaObject("other", 100, 100, 100, 100));
    Show("nowhere");
    EXPECT_TRUE(Tutorial().IsActive());
    EXPECT_FALSE(Tutorial().GetArrowGraphic()->IsVisible());
    // The window stays where it was, at the top left.
    EXPECT_EQ(WindowTopLeft(), PG50::TVec2(0.0f, 0.0f));
    ClickAt(150, 75);
    EXPECT_TRUE(Window()->IsVisible());
    ClickAt(150, 175);
    EXPECT_TRUE(Window()->IsVisible()) << "another object is no empty space";
    ClickAt(900, 500);
    EXPECT_FALSE(Window()->IsVisible());
    EXPECT_FALSE(controller->GetFlag("window_failed"));
}

// A step that points at an item's slot lasts while the item is held: used,
// the item takes its slot away and the step ends (the next waiting one shows).
// An item not held is no target, though the interface has a carrier of its
// name for the pointer, and a saved step that points at it is not shown
// again.
TEST_F(TutorialTest, AStepOnAnItemEndsWhenTheItemIsUsedAndIsNotShownForAnItemNotHeld) {
    dir.Write("items.xml", "<root><item name='inv_key' source='arrow.png'/></root>");
    dir.Write("slots.xml",
              "<root><slot_template><object name='slot_%d'><area x='0' y='0' w='64' h='64' relative='true'/>"
              "<graphics name='cell' source='hole.png'/></object></slot_template>"
              "<geometry slot_stride='80' slot_offset_x='5' slot_offset_y='2'/></root>");
    guiObjects =
        "<object name='inventory'><object name='inv_slots'><area x='100' y='700' w='240' h='64'/></object>"
        "</object><object name='held'><object name='inv_key'><graphics name='picture' source='arrow.png'/>"
        "</object></object>";
    Start(AreaObject("door", 400, 300, 100, 100),
          "inventory='items.xml' inventory_slots='slots.xml' inventory_objects='held'");
    cInventory& bar = controller->GetInventory();
    cObject* carrier = controller->FindGuiObject("inv_key");
    ASSERT_TRUE(carrier);

    bar.AddItem("inv_key", 1, false);
    Frame();
    ASSERT_EQ(bar.GetSlots().size(), 1u);
    Show("inv_key");
    Show("door");
    EXPECT_EQ(Tutorial().FindTarget(""), bar.GetSlots()[0]);
    cSaveArchive written, record;
    Tutorial().Save(written);
    Reread(written, record);
    Frame();
    EXPECT_TRUE(Window()->IsVisible());

    bar.RemoveItem("inv_key");
    Frame();  // the slot is gone: so is the step
    EXPECT_FALSE(Window()->IsVisible());
    Frame();  // the close is reported; the door's step shows
    EXPECT_TRUE(Window()->IsVisible());
    EXPECT_EQ(Tutorial().GetCurrentMessage().target, "door");
    EXPECT_EQ(Tutorial().FindTarget("inv_key"), nullptr) << "not the carrier for the pointer";

    // The saved steps read back now the key is used: the key's is dropped
    // when its turn comes, the door's shows.
    Tutorial().Hide();
    Frame();
    Tutorial().Load(record);
    ASSERT_EQ(Tutorial().GetQueue().size(), 2u);
    Frame();
    Frame();
    EXPECT_TRUE(Window()->IsVisible());
    EXPECT_EQ(Tutorial().GetCurrentMessage().target, "door");
    EXPECT_TRUE(Tutorial().GetQueue().empty());
    Tutorial().Hide();
    Frame();

    // A message shown without a target it ever found still waits for a
    // click on empty space.
    Show("nowhere");
    Frame();
    EXPECT_TRUE(Window()->IsVisible());
}

TEST_F(TutorialTest, TheActionsAnswerTheTutorialSwitchAndTheRestoreHappensOncePerRun) {
    Start(AreaObject("a", 400, 300, 100, 100));
    controller->SetFlag("tutorial_enabled", false);
    tutorialController->ShowTutorialMessage("t", "", "a", true, false, PG50::TVec2(-1, -1), PG50::TVec2(), 0.0f);
    EXPECT_FALSE(Tutorial().IsActive());
    controller->SetFlag("tutorial_enabled", true);
    tutorialController->ShowTutorialMessage("t", "", "a", true, false, PG50::TVec2(-1, -1), PG50::TVec2(), 0.0f);
    EXPECT_TRUE(Tutorial().IsActive());
    EXPECT_TRUE(controller->IsTutorialMessageOpen());
    tutorialController->HideTutorialMessage();
    Frame();
    EXPECT_FALSE(controller->IsTutorialMessageOpen());

    struct Case {
        const char* what;
        bool restored, advanced;
        bool shows;
    } cases[] = {{"first", false, false, true}, {"restored", true, false, false}, {"advanced", false, true, false}};
    for (const Case& c : cases) {
        controller->SetFlag("$tutorial_restored", c.restored);
        controller->SetFlag("advanced_mode", c.advanced);
        tutorialController->RestoreCurrentTutorialMessage();
        EXPECT_EQ(Tutorial().IsActive(), c.shows) << c.what;
        EXPECT_TRUE(controller->GetFlag("$tutorial_restored")) << c.what;
        Tutorial().Hide();
        Frame();
    }
}

// --- Drawing ---

// The corners of each recorded draw as a rectangle, and its first colour.
struct stDrawn {
    PG50::TRect rect;
    uint32_t colour;
    bool textured;
};

std::vector<stDrawn> Drawn(const PG50::gl::TRecordingDevice& device) {
    std::vector<stDrawn> out;
    for (const auto& draw : device.draws) {
        float x0 = 1e9f, y0 = 1e9f, x1 = -1e9f, y1 = -1e9f;
        for (const auto& v : draw.vertices) {
            x0 = std::min(x0, v.pos.x);
            y0 = std::min(y0, v.pos.y);
            x1 = std::max(x1, v.pos.x);
            y1 = std::max(y1, v.pos.y);
        }
        out.push_back({PG50::TRect(int(std::lround(x0)), int(std::lround(y0)), int(std::lround(x1)), int(std::lround(y1))),
                       draw.vertices.empty() ? 0u : draw.vertices[0].color.argb, draw.state.texture != nullptr});
    }
    return out;
}

TEST_F(TutorialTest, TheDarkeningIsFourBlackFillsAroundTheHighlightWithTheLetterboxMargin) {
    // A 1366-wide game on a 1366-wide desktop: the 4:3 part starts 171
    // pixels in.
    cApplicationConfig& config = app->GetConfig();
    config.widescreenMode = PG50::TDisplayMode{1366, 768, 32};
    config.desktopWidth = 1366;
    config.desktopHeight = 768;
    app->SetDisplayMode(true, true, false);
    ASSERT_FLOAT_EQ(app->GetScreenMatrix().m[12], 171.0f);

    Start(AreaObject("a", 400, 300, 100, 100));
    Show("a");
    device->Clear();
    controller->Draw(true);
    const std::vector<stDrawn> drawn = Drawn(*device);
    // The highlight graphic (200 x 200 around the target), then the fills.
    std::vector<stDrawn> fills;
    for (const stDrawn& d : drawn)
        if (!d.textured) fills.push_back(d);
    ASSERT_EQ(fills.size(), 4u);
    const uint32_t black = uint32_t(0.6f * 255.0f) << 24;
    for (const stDrawn& f : fills) EXPECT_EQ(f.colour, black);
    EXPECT_EQ(fills[0].rect, PG50::TRect(-171, 0, 1366 - 171, 250));
    EXPECT_EQ(fills[1].rect, PG50::TRect(-171, 450, 1366 - 171, 768));
    EXPECT_EQ(fills[2].rect, PG50::TRect(-171, 250, 350, 450));
    EXPECT_EQ(fills[3].rect, PG50::TRect(550, 250, 1366, 450));
    PG50::TPlatform::ResetForTests();
}

TEST_F(TutorialTest, ExtraTargetsDarkenWithOneQuadAndDrawAnArrowEach) {
    Start(AreaObject("a", 400, 300, 100, 100) + AreaObject("b", 800, 100, 100, 100));
    Show("a");
    Tutorial().AddTarget("b", PG50::TVec2(0.0f, 0.0f), 0.0f);
    ASSERT_TRUE(Tutorial().GetHighlightTexture());
    device->Clear();
    controller->Draw(true);
    const std::vector<stDrawn> drawn = Drawn(*device);
    ASSERT_GE(drawn.size(), 3u);
    EXPECT_EQ(std::count_if(drawn.begin(), drawn.end(), [](const stDrawn& d) { return !d.textured; }), 0);
    // The darkening over the whole screen, first.
    EXPECT_EQ(drawn.front().rect, PG50::TRect(0, 0, 1024, 768));
    EXPECT_EQ(drawn.front().colour >> 24, uint32_t(0.6f * 255.0f + 0.5f));
    // The extra arrow last, an arrow height short of the target's centre.
    const PG50::TRect arrow = drawn.back().rect;
    EXPECT_TRUE(PointInRect(PG50::TVec2(850.0f, 150.0f), PG50::TRect(arrow.left - 30, arrow.top - 30,
                                                                     arrow.right + 30, arrow.bottom + 30)));
}

// --- The saved record ---

TEST_F(TutorialTest, TheRecordHoldsTheShownMessageAndTheWaitingOnesEachWithItsOwnTargets) {
    Start(AreaObject("a", 400, 300, 100, 100) + AreaObject("b", 100, 100, 50, 50) +
          AreaObject("c", 700, 500, 60, 60));
    Tutorial().ShowMessage("first", "do_it", "a", true, false, PG50::TVec2(-1, -1), PG50::TVec2(5, 0), 0.0f);
    Tutorial().AddTarget("b", PG50::TVec2(0, 0), 0.0f);
    Tutorial().ShowMessage("second", "", "b", false, true, PG50::TVec2(10, 20), PG50::TVec2(0, 0), 45.0f);
    Tutorial().AddTarget("c", PG50::TVec2(1, 2), 3.0f);
    Tutorial().ShowMessage("third", "", "c", true, false, PG50::TVec2(-1, -1), PG50::TVec2(0, 0), 0.0f);

    cSaveArchive written, record;
    Tutorial().Save(written);
    Reread(written, record);
    int32_t count = 0;
    ASSERT_TRUE(record.GetInt("msg_cnt", count));
    EXPECT_EQ(count, 3);
    std::string text;
    EXPECT_TRUE(record.GetString("location", text));
    EXPECT_EQ(text, "room");
    bool shown = false;
    EXPECT_TRUE(record.GetBool("curr_message", shown) && shown);
    EXPECT_TRUE(record.GetString("curr_text", text) && text == "first");
    EXPECT_TRUE(record.GetString("curr_00_at_name", text) && text == "b");
    EXPECT_TRUE(record.GetString("msg_00_text", text) && text == "second");
    EXPECT_TRUE(record.GetString("msg_00_00_at_name", text) && text == "c");
    EXPECT_TRUE(record.GetString("msg_01_text", text) && text == "third");
    uint32_t targets = 9;
    EXPECT_TRUE(record.GetUInt("msg_01_at_count", targets) && targets == 0);
    float value = 0.0f;
    EXPECT_TRUE(record.GetFloat("msg_00_y", value) && value == 20.0f);
    EXPECT_TRUE(record.GetFloat("msg_00_00_arrow_angle", value) && value == 3.0f);
    EXPECT_TRUE(record.GetFloat("curr_arrow_pos_x", value) && value == 5.0f);
    // Defaults are left out.
    for (const char* key : {"curr_x", "curr_y", "curr_arrow_pos_y", "curr_arrow_angle", "curr_00_arrow_pos_x",
                            "msg_01_x", "msg_00_arrow_pos_x"})
        EXPECT_FALSE(record.GetFloat(key, value)) << key;

    // Read back into a tutorial that had other plans.
    Tutorial().Hide();
    Frame();
    Show("c");
    Tutorial().Hide();
    Tutorial().Load(record);
    ASSERT_EQ(Tutorial().GetQueue().size(), 3u);
    EXPECT_TRUE(Tutorial().IsRestored());
    const auto& queue = Tutorial().GetQueue();
    EXPECT_EQ(queue[0].text, "first");
    EXPECT_EQ(Tutorial().GetCurrentMessage().text, "first");
    ASSERT_EQ(queue[0].extraTargets.size(), 1u);
    EXPECT_EQ(queue[0].extraTargets[0].name, "b");
    EXPECT_EQ(queue[0].arrowOffset, PG50::TVec2(5, 0));
    EXPECT_EQ(queue[1].text, "second");
    EXPECT_EQ(queue[1].position, PG50::TVec2(10, 20));
    EXPECT_TRUE(queue[1].clickAnywhere);
    ASSERT_EQ(queue[1].extraTargets.size(), 1u);
    EXPECT_EQ(queue[1].extraTargets[0].arrowOffset, PG50::TVec2(1, 2));
    EXPECT_EQ(queue[2].text, "third");
    EXPECT_TRUE(queue[2].extraTargets.empty());
    EXPECT_TRUE(queue[2].IsAutomatic());
}

TEST_F(TutorialTest, SavingFiresAPendingCloseOnceAndAClosedTutorialSavesNoMessages) {
    Start(AreaObject("a", 400, 300, 100, 100, Close("<action type='SetVar' expr='closes += 1'/>")));
    Show("a");
    Window()->SetVisible(false, 0.0f, false);
    cSaveArchive record;
    Tutorial().Save(record);
    EXPECT_EQ(controller->GetVar("closes"), 1);
    Frame();
    EXPECT_FALSE(Tutorial().IsActive());
    EXPECT_EQ(controller->GetVar("closes"), 1) << "the update finishes the close the save reported";

    cSaveArchive written, closed;
    Tutorial().Save(written);
    Reread(written, closed);
    int32_t count = -1;
    EXPECT_TRUE(closed.GetInt("msg_cnt", count));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(closed.GetMemberCount(), 1);
}

TEST_F(TutorialTest, ADamagedRecordStopsAtItsSizeAndAtTheFirstMissingMessage) {
    Start(AreaObject("a", 400, 300, 100, 100));
    struct Case {
        const char* what;
        const char* json;
        size_t queued;
        size_t targets;
    } cases[] = {
        {"huge counts",
         R"({"msg_cnt":2147483647,"location":"room","curr_message":true,"curr_text":"t","curr_target":"a",
             "curr_at_count":4294967295,"curr_00_at_name":"a","msg_00_text":"u"})",
         2, 1},
        {"a gap", R"({"msg_cnt":4,"location":"room","msg_00_text":"u","msg_02_text":"w"})", 1, 0},
        {"an unknown location", R"({"msg_cnt":2,"location":"attic","msg_00_text":"u"})", 0, 0},
        {"no text", R"({"msg_cnt":2,"location":"room","curr_message":true,"msg_00_target":"a"})", 0, 0},
    };
    for (const Case& c : cases) {
        cSaveArchive record;
        ASSERT_TRUE(record.ParseText("game_tutorial", std::string("{\"game_tutorial\":") + c.json + "}")) << c.what;
        Tutorial().Load(record);
        EXPECT_EQ(Tutorial().GetQueue().size(), c.queued) << c.what;
        if (!Tutorial().GetQueue().empty()) {
            EXPECT_EQ(Tutorial().GetQueue()[0].extraTargets.size(), c.targets) << c.what;
        }
    }
}

TEST_F(TutorialTest, ARestoredMessageShowsAgainAfterTheMoveIntoItsLocation) {
    Start(AreaObject("a", 400, 300, 100, 100) + AreaObject("b", 800, 100, 100, 100),
          "tutorial_update_pos_on_target_add='true'");
    Show("a");
    Tutorial().AddTarget("b", PG50::TVec2(0, 0), 0.0f);
    cSaveArchive written, record;
    Tutorial().Save(written);
    Reread(written, record);
    Tutorial().Hide();
    Frame();

    Tutorial().Load(record);
    // The move into the room spent the run's restore.
    controller->SetFlag("$tutorial_restored", false);
    tutorialController->RestoreCurrentTutorialMessage();
    EXPECT_TRUE(Tutorial().IsActive());
    EXPECT_FALSE(Tutorial().IsRestored());
    // Re-placed for both targets: the window's centre in the free area
    // between them.
    const PG50::TRect free = Tutorial().FindFreeRect();
    EXPECT_EQ(Window()->GetPosition(), RectCenter(free));
    // A click on the target closes it and drops its own copy from the queue.
    ClickAt(450, 350);
    EXPECT_FALSE(Tutorial().IsActive());
    EXPECT_TRUE(Tutorial().GetQueue().empty());
}

// --- The extra targets ---

TEST_F(TutorialTest, HolesTakeTheSmallerAlphaMergeWhereTheyOverlapAndStayInsideTheTexture) {
    Start(AreaObject("a", 400, 300, 96, 96) + AreaObject("b", 448, 300, 96, 96) +
          AreaObject("edge", -60, -90, 120, 180));
    Show("a");
    Tutorial().AddTarget("b", PG50::TVec2(0, 0), 0.0f);
    ASSERT_TRUE(Tutorial().GetHighlightTexture());
    EXPECT_EQ(Tutorial().GetHighlightGraphic()->GetScale(), PG50::TVec2(0.0f, 0.0f));
    // The 8 x 8 picture stretched over 96 x 96: a whole hole, its rim 12
    // pixels wide. Inside "a", inside both, on the rim of "a" inside "b",
    // inside "b": the hole's inner alpha; outside them opaque.
    for (int x : {416, 430, 436, 441}) EXPECT_EQ(HoleAlpha(x, 350), 0x10u) << x;
    EXPECT_EQ(HoleAlpha(404, 350), 0xFFu);
    EXPECT_EQ(HoleAlpha(470, 350), 0x10u);
    EXPECT_EQ(HoleAlpha(490, 350), 0x10u);
    EXPECT_EQ(HoleAlpha(520, 350), 0x10u);
    EXPECT_EQ(HoleAlpha(300, 350), 0xFFu);
    EXPECT_EQ(HoleAlpha(600, 100), 0xFFu);
    // A target over the top-left corner is cut where it meets the screen.
    Tutorial().AddTarget("edge", PG50::TVec2(0, 0), 0.0f);
    EXPECT_EQ(HoleAlpha(30, 45), 0x10u);
    EXPECT_EQ(HoleAlpha(100, 45), 0xFFu);
}

TEST_F(TutorialTest, AnotherTargetCutsOnlyItselfIntoTheTextureThere) {
    Start(AreaObject("a", 400, 300, 96, 96) + AreaObject("b", 100, 100, 96, 96) +
          AreaObject("c", 700, 500, 96, 96));
    Show("a");
    Tutorial().AddTarget("b", PG50::TVec2(0, 0), 0.0f);
    const PG50::TTextureRef texture = Tutorial().GetHighlightTexture();
    ASSERT_TRUE(texture);
    // A mark the texture keeps unless it is made again.
    uint32_t pitch = 0;
    texture->Lock(&pitch)[0] = 0x12000000u;
    texture->Unlock();
    Tutorial().AddTarget("c", PG50::TVec2(0, 0), 0.0f);
    EXPECT_EQ(Tutorial().GetHighlightTexture(), texture);
    EXPECT_EQ(HoleAlpha(0, 0), 0x12u);
    EXPECT_EQ(HoleAlpha(730, 530), 0x10u);
}

TEST_F(TutorialTest, AfterATextureRefreshTheNextUpdateCutsEveryHoleAgain) {
    Start(AreaObject("a", 400, 300, 96, 96) + AreaObject("b", 100, 100, 96, 96) +
          AreaObject("c", 700, 500, 96, 96));
    Show("a");
    Tutorial().AddTarget("b", PG50::TVec2(0, 0), 0.0f);
    Tutorial().AddTarget("c", PG50::TVec2(0, 0), 0.0f);
    GetImageReloader().OnTexturesRefreshed();
    EXPECT_FALSE(Tutorial().GetHighlightTexture());
    Frame();
    ASSERT_TRUE(Tutorial().GetHighlightTexture());
    EXPECT_EQ(HoleAlpha(430, 330), 0x10u);
    EXPECT_EQ(HoleAlpha(130, 130), 0x10u);
    EXPECT_EQ(HoleAlpha(730, 530), 0x10u);
    EXPECT_EQ(HoleAlpha(600, 100), 0xFFu);
    // Hide lets go of it, and of its record in the reloader.
    const size_t records = GetImageReloader().GetRecords().size();
    Tutorial().Hide();
    EXPECT_FALSE(Tutorial().GetHighlightTexture());
    EXPECT_EQ(GetImageReloader().GetRecords().size(), records - 1);
}

TEST_F(TutorialTest, ATargetAddedWhileAMessageWaitsGoesToTheLastWaitingOne) {
    Start(AreaObject("a", 400, 300, 96, 96) + AreaObject("b", 100, 100, 96, 96) +
          AreaObject("c", 700, 500, 96, 96));
    Show("a");
    Show("b");
    Show("c");
    Tutorial().AddTarget("a", PG50::TVec2(0, 0), 0.0f);
    EXPECT_TRUE(Tutorial().GetCurrentMessage().extraTargets.empty());
    EXPECT_FALSE(Tutorial().GetHighlightTexture());
    ASSERT_EQ(Tutorial().GetQueue().size(), 2u);
    EXPECT_TRUE(Tutorial().GetQueue()[0].extraTargets.empty());
    ASSERT_EQ(Tutorial().GetQueue()[1].extraTargets.size(), 1u);
}

TEST_F(TutorialTest, TheWindowMovesToTheFreeAreaNearestTheTargetsOnlyWhenAskedAndWhenThereIsOne) {
    struct Case {
        const char* what;
        const char* attributes;
        PG50::TVec2 position;
        bool moves;
    } cases[] = {
        {"switch off", "", PG50::TVec2(-1, -1), false},
        {"explicit position", "tutorial_update_pos_on_target_add='true'", PG50::TVec2(600, 500), false},
        {"automatic", "tutorial_update_pos_on_target_add='true'", PG50::TVec2(-1, -1), true},
    };
    for (const Case& c : cases) {
        Start(AreaObject("a", 100, 100, 100, 100) + AreaObject("b", 800, 100, 100, 100), c.attributes);
        Show("a", true, false, c.position);
        const PG50::TVec2 before = WindowTopLeft();
        Tutorial().AddTarget("b", PG50::TVec2(0, 0), 0.0f);
        if (!c.moves) {
            EXPECT_EQ(WindowTopLeft(), before) << c.what;
        } else {
            // Between the targets grown by the arrow (60..240 and 760..940
            // wide, 80..220 high), as near their centres as the window can go.
            EXPECT_EQ(Tutorial().FindFreeRect(), PG50::TRect(350, 71, 650, 221)) << c.what;
            EXPECT_EQ(Window()->GetPosition(), PG50::TVec2(500.0f, 146.0f)) << c.what;
        }
        Tutorial().Hide();
        Frame();
    }

    // Targets that leave no window-sized room: the window stays.
    std::string wall;
    for (int i = 0; i < 4; ++i) wall += AreaObject("w" + std::to_string(i), i * 256, 0, 256, 768);
    Start(wall, "tutorial_update_pos_on_target_add='true'");
    Show("w0");
    const PG50::TVec2 before = WindowTopLeft();
    Tutorial().AddTarget("w2", PG50::TVec2(0, 0), 0.0f);
    EXPECT_TRUE(Tutorial().FindFreeRect().IsEmpty());
    EXPECT_EQ(WindowTopLeft(), before);
}

TEST(TutorialRect, OverlapsNeedsSharedArea) {
    static_assert(PG50::TRect(0, 0, 10, 10).Overlaps(PG50::TRect(5, 5, 15, 15)));
    static_assert(!PG50::TRect(0, 0, 10, 10).Overlaps(PG50::TRect(10, 0, 20, 10)));
    static_assert(!PG50::TRect(0, 0, 10, 10).Overlaps(PG50::TRect(0, 10, 10, 20)));
    static_assert(!PG50::TRect(0, 0, 10, 10).Overlaps(PG50::TRect(5, 5, 5, 8)));
    static_assert(PG50::TRect(0, 0, 10, 10).Overlaps(PG50::TRect(2, 2, 3, 3)));
    SUCCEED();
}

}  // namespace
