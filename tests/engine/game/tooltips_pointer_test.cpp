// Tooltips under the pointer: each tooltip the controller shows (the item
// and ability tooltip, the location tooltip, a script's object tooltip) lies
// over the thing it names, and that thing keeps the pointer and its clicks.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "frame_fixture.h"
#include "game/game_controller.h"
#include "gl/recording_device.h"
#include "objects/frame.h"
#include "objects/widget_kinds.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "support/png_writer.h"

namespace {

using hoe_test::FrameTest;

void Picture(const std::string& path, uint32_t w, uint32_t h) {
    hoe_test::WritePng(path, w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF806040u));
}

// Two abilities in the interface, named alike, one a pixel wider; the interface's tooltip frame with a skin;
// the location tooltip, whose picture is stretched over the exit; a tooltip
// for scripts with a pin that hangs below its bounds, where the pointer is.
// In the room, an exit and a door that shows the script's tooltip while
// the pointer is on it.
class TooltipPointer : public FrameTest {
protected:
    TooltipPointer() {
        GUI::RegisterWidgetKinds();
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        Picture("tip.png", 8, 8);
        Picture("thing.png", 48, 48);
        Picture("thing49.png", 49, 49);
        dir.Write("skin.xml",
                  "<root><object name='skin'><object name='back'><graphics source='tip.png'/></object>"
                  "</object></root>");
        dir.Write("abilities.xml", "<root><abilities><item name='lantern'/><item name='lamp'/></abilities></root>");
        dir.Write("gui.xml", R"(<root><object name="gui">
            <object name="lantern"><area x="100" y="600" w="48" h="48"/>
              <graphics name="lantern" source="thing.png" pos_x="100" pos_y="600"/></object>
            <object name="lamp"><area x="300" y="600" w="49" h="49"/>
              <graphics name="lantern" source="thing49.png" pos_x="300" pos_y="600"/></object>
            <object name="tip" visible="false"><area x="0" y="0" w="100" h="20" relative="true"/>
              <object name="pin"><transform><position x="40" y="20"/></transform>
                <area x="0" y="0" w="20" h="20" relative="true"/></object></object>
            <object type="frame" name="tooltip" style="skin.xml" close_button="false" visible="false">
              <object type="text" name="label"><text width="120" height="20" size="12"/></object></object>
            <object name="location_tooltip" visible="false"><graphics name="frame" source="tip.png"/>
              <object name="panel"><area x="0" y="0" w="80" h="30" relative="true"/></object></object>
          </object></root>)");
        UseGameFile("gui='gui.xml' abilities='abilities.xml' default_fade_time='0'");
        PG50::TPlatform::GetStringTable()->LoadFromText("<strings><string id='garden' text='The Garden'/></strings>");
        WriteLocation("garden");
        WriteLocation("room",
                      R"(<object name="garden" cursor="go_front"><area x="300" y="300" w="200" h="100"/></object>
            <object name="door"><area x="300" y="100" w="100" h="100"/>
              <event type="OnMouseEnter"><action type="SetObjectTooltip" object="tip"/></event>
              <event type="OnMouseLeave"><action type="ResetObjectTooltip"/></event></object>)",
                      "name='room'");
        LoadList(
            "<location id='room' source='room.xml' game_state='play'/>"
            "<location id='garden' source='garden.xml' game_state='play'/>");
        Enter("room");
        Frame();
    }
    ~TooltipPointer() override {
        PG50::TPlatform::GetStringTable()->Clear();
        app->SetGameController(nullptr);
        PG50::TRenderer::DestroyInstance();
    }
    cObject* Gui(const std::string& name) { return controller->FindGuiObject(name); }
    // Whether some area or picture of the tree lies under the point.
    static bool Covers(cObject* object, int x, int y) {
        const auto inside = [x, y](const PG50::TRect& r) {
            return r.left <= x && x < r.right && r.top <= y && y < r.bottom;
        };
        const PG50::TRect& area = object->GetArea();
        if (area.Width() > 0 && area.Height() > 0 && inside(object->GetAreaRect(true))) return true;
        for (cGraphics* graphics : object->GetGraphics()) {
            if (graphics->IsVisible() && inside(graphics->GetBoundingRect())) return true;
        }
        for (cObject* child : object->GetChildren()) {
            if (child->IsVisible() && Covers(child, x, y)) return true;
        }
        return false;
    }
};

TEST_F(TooltipPointer, ATooltipOverWhatItNamesStaysAndTheClickReachesTheThing) {
    struct stCase {
        const char* tooltip;
        const char* target;
        bool inGui;
        int x, y;
    } cases[] = {
        {"tooltip", "lantern", true, 124, 602},  // the ability's upper edge
        {"location_tooltip", "garden", false, 400, 350},
        {"tip", "door", false, 350, 150},
    };
    for (const stCase& c : cases) {
        SCOPED_TRACE(c.tooltip);
        cObject* tooltip = Gui(c.tooltip);
        cObject* target = c.inGui ? Gui(c.target) : Find(c.target);
        ASSERT_NE(tooltip, nullptr);
        ASSERT_NE(target, nullptr);
        MoveTo(700, 700);
        Frames(2);
        ASSERT_FALSE(tooltip->IsVisible());
        play->clicks.clear();

        // Shown, placed, and then left resting: every frame it is still
        // shown, and the thing under it is the one the pointer is on.
        MoveTo(c.x, c.y);
        Frames(3);
        ASSERT_TRUE(Covers(tooltip, c.x, c.y)) << "the tooltip lies under the pointer";
        for (int frame = 0; frame < 4; ++frame) {
            Frame();
            EXPECT_TRUE(tooltip->IsVisible()) << "frame " << frame;
            EXPECT_EQ(controller->GetHoveredObject(), target) << "frame " << frame;
        }
        ClickAt(c.x, c.y);
        EXPECT_EQ(play->clicks, (std::vector<std::string>{"0 " + std::string(c.target)}));
    }

    // Once the script lets go of it, its tooltip is an object like any other
    // and takes the pointer again.
    cObject* tip = Gui("tip");
    MoveTo(700, 700);
    Frames(2);
    ASSERT_EQ(controller->GetCurrentObjectTooltip(), nullptr);
    tip->SetVisible(true, 0.0f, false);
    tip->SetPosition(PG50::TVec2(650.0f, 690.0f));
    Frames(2);
    EXPECT_EQ(controller->GetHoveredObject(), tip);
}

// The item tooltip stands on whole pixels, centred over what it names:
// over things of either parity of width (its own width is the same, the
// names alike) it is never half a pixel off, which drew the frame's side rims
// and its text filtered across two columns.
TEST_F(TooltipPointer, TheItemTooltipIsCentredOnWholePixels) {
    cObject* tooltip = Gui("tooltip");
    for (const char* thing : {"lantern", "lamp"}) {
        SCOPED_TRACE(thing);
        const PG50::TRect over = Gui(thing)->GetBoundingRect(true);
        MoveTo(over.left + 10, over.top + 10);
        Frames(3);
        ASSERT_TRUE(tooltip->IsVisible());
        const float width = float(static_cast<GUI::cFrame*>(tooltip)->GetFrameWidth());
        const float x = tooltip->GetPosition().x, y = tooltip->GetPosition().y;
        EXPECT_EQ(x, std::floor(x));
        EXPECT_EQ(y, std::floor(y));
        EXPECT_NEAR(x + width * 0.5f, float(over.left) + float(over.Width()) * 0.5f, 0.5f);
    }
}

}  // namespace
