// Sliders in the controller's frame: the track measured from the handle, the
// drag and its flag and events, the marker at the drag and at the release,
// the speed limit, easing to the target, the fills cut at the handle, the
// percent text, the script's and the play screen's commands, and sliders
// that cannot be dragged.
#include "objects/slider.h"

#include "core/save_archive.h"
#include "engine/objects/interactive_fixture.h"
#include "engine/scene/graphics_test_util.h"
#include "game/game_controller.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace hoe_test {
namespace {

using GUI::cSlider;

// A horizontal slider at (100, y): a 0..200 track (unless the attributes
// give its ends), a 20-pixel handle (so its centre runs from 10 to 210), the
// area over the whole track.
std::string SliderXml(const std::string& name, const std::string& attributes, const std::string& inner = "",
                      int y = 300, const std::string& transform = "") {
    // Looks for max_position alone: attributes that set it drop both defaults, while attributes
    // with only min_position would put that attribute into the element twice.
    const std::string track =
        attributes.find("max_position") == std::string::npos ? "min_position='0' max_position='200' " : "";
    return "<object type='slider' name='" + name + "' " + track + attributes +
           "><transform><position x='100' y='" + std::to_string(y) + "'/>" + transform +
           "</transform><area x='0' y='-10' w='220' h='40' relative='true'/>"
           "<graphics name='track'><source_rect x='0' y='0' w='220' h='20'/></graphics>"
           "<graphics name='fill'><source_rect x='0' y='0' w='220' h='20'/></graphics>"
           "<graphics name='fill_hover'><source_rect x='0' y='0' w='220' h='20'/></graphics>"
           "<graphics name='handle'><source_rect x='0' y='0' w='20' h='20'/></graphics>" +
           inner + "</object>";
}

class SliderTest : public WidgetFrameTest {
protected:
    cSlider* Slider(const std::string& name) { return FindAs<cSlider>(name); }
    // Presses at the handle's centre and moves to local x.
    void Grab(cSlider* slider, int y = 300) {
        // GetHandleCoordinate is local, so the 100 of SliderXml's position is added. The pointer
        // has to be over the handle before the button goes down; the frame then lets the press
        // take effect before a caller checks the state.
        DragTo(100 + int(slider->GetHandleCoordinate()), y);
        Press();
        Frame();
    }
    // Runs until nothing moves.
    void Ease() { Frames(60); }
};

// start_position is a percentage: 150 becomes 100 and -5 becomes 0. For "mid", 40 percent puts the
// handle at 10 + 0.4 x 200 = 90 and the value at 10 + 0.4 x (20 - 10) = 14. Without min_value and
// max_value the value equals the percentage. For "wide" the range is 4294967295, more than an
// int32_t holds, and its middle of -0.5 comes out as 0.
TEST_F(SliderTest, TheTrackRunsBetweenHandleCentresAndTheStartIsClamped) {
    EnterRoom(SliderXml("high", "start_position='150'") + SliderXml("low", "start_position='-5'", "", 400) +
              SliderXml("mid", "start_position='40' min_value='10' max_value='20'", "", 500) +
              SliderXml("wide", "start_position='50' min_value='-2147483648' max_value='2147483647'", "", 600));
    const struct {
        const char* name;
        int32_t percent;
        float handle;
        int32_t value;
    } cases[] = {{"high", 100, 210.0f, 100}, {"low", 0, 10.0f, 0}, {"mid", 40, 90.0f, 14},
                 // The widest range an int holds, reckoned without overflow.
                 {"wide", 50, 110.0f, 0}};
    for (const auto& c : cases) {
        cSlider* slider = Slider(c.name);
        EXPECT_FLOAT_EQ(slider->GetMinPosition(), 10.0f);
        EXPECT_FLOAT_EQ(slider->GetMaxPosition(), 210.0f);
        EXPECT_EQ(slider->GetPercent(), c.percent) << c.name;
        EXPECT_FLOAT_EQ(slider->GetHandleCoordinate(), c.handle) << c.name;
        EXPECT_EQ(slider->GetValue(), c.value) << c.name;
    }
    // The handle turns about its own centre.
    EXPECT_EQ(Find("high")->FindGraphics("handle")->GetPivot(), PG50::TVec2(10.0f, 0.0f));
}

TEST_F(SliderTest, TheDragFollowsThePointerAndTellsWhichWay) {
    EnterRoom(SliderXml("s", "", Handlers({"OnSliderMoves"})));
    cSlider* slider = Slider("s");
    Grab(slider);
    ASSERT_EQ(slider->GetState(), cSlider::kPressed);

    // The percentage is (x - 10) / 200 of the track: 60 gives 25 and 110 gives 50. 218 and 2 lie
    // past the ends at 210 and 10 and give 100 and 0.
    const struct {
        int x;  // local
        int32_t percent;
        bool increase;
        bool moves;
    } steps[] = {
        {110, 50, true, true}, {110, 50, true, false},  // held still: no event
        {60, 25, false, true}, {218, 100, true, true},  // beyond the end: held at it
        {2, 0, false, true},
    };
    for (const auto& step : steps) {
        // Counts the events of this step alone. The flag, unlike the event, outlasts a step
        // without movement: the repeated 110 runs nothing but leaves it true.
        controller->runs.clear();
        DragTo(100 + step.x, 300);
        EXPECT_EQ(slider->GetPercent(), step.percent) << step.x;
        EXPECT_EQ(slider->GetTargetPercent(), step.percent) << step.x;
        EXPECT_EQ(controller->GetFlag("$s_increase"), step.increase) << step.x;
        EXPECT_EQ(Events(slider).size(), step.moves ? 1u : 0u) << step.x;
    }
    // Leaving the slider ends the drag; coming back while held takes it up.
    DragTo(150, 600);
    EXPECT_EQ(slider->GetState(), cSlider::kNormal);
    DragTo(210, 300);
    EXPECT_EQ(slider->GetState(), cSlider::kPressed);
    DragTo(210, 300);
    EXPECT_EQ(slider->GetPercent(), 50);
    Release();
    Frames(2);
}

// The drop at 77 percent is 3 away from the marker at 80, within the snap of 5. Forcing moves the
// value to 80; without it OnMarker still runs, but the value stays at 77.
TEST_F(SliderTest, ADropNearTheMarkerLandsOnItBeforeOnMarker) {
    const std::string handlers = Handlers({"OnMarker", "OnMarkerEnter"});
    EnterRoom(SliderXml("forced", "marker_position='80' snap='5' force_slider_on_marker='true'", handlers) +
              SliderXml("free", "marker_position='80' snap='5'", handlers, 400) +
              SliderXml("none", "snap='5'", handlers, 500));
    const struct {
        const char* name;
        int y;
        int32_t landed;
        bool marker;
    } cases[] = {{"forced", 300, 80, true}, {"free", 400, 77, true}, {"none", 500, 77, false}};
    for (const auto& c : cases) {
        cSlider* slider = Slider(c.name);
        int32_t atMarker = -1;
        int enters = 0;
        // The lambda refers to locals of this loop pass, so it has to be taken off the controller
        // before the pass ends.
        controller->onExecute = [&](cObject* sender, int32_t event) {
            if (sender != slider) return;
            // Read inside the handler, because only there does it show that the value has landed
            // before OnMarker runs.
            if (event == EventKind::OnMarker) atMarker = slider->GetPercent();
            if (event == EventKind::OnMarkerEnter) ++enters;
        };
        Grab(slider, c.y);
        // Screen x is 100 for the object, 10 for half the handle and 154 for 77 percent of 200
        // pixels. The second move to the same point gives another frame within reach.
        DragTo(100 + 10 + 154, c.y);  // 77
        DragTo(100 + 10 + 154, c.y);
        Release();
        Frames(2);
        EXPECT_EQ(slider->GetPercent(), c.landed) << c.name;
        EXPECT_EQ(atMarker, c.marker ? c.landed : -1) << c.name;
        // For the slider without a marker this only rules out two or more enters; the block below
        // asks for exactly none.
        EXPECT_EQ(enters > 1, c.marker) << c.name << ": every frame within reach while dragged";
        if (c.name == std::string("none")) {
            // Without a marker, value 0 is no marker either.
            Grab(slider, c.y);
            DragTo(100, c.y);
            Release();
            Frames(2);
            EXPECT_EQ(enters, 0);
            EXPECT_EQ(atMarker, -1);
        }
        controller->onExecute = nullptr;
    }
}

TEST_F(SliderTest, ASpeedLimitHoldsTheHandleBackAndTheValueFollowsIt) {
    // 0..400 pixels at 100 pixels per second.
    EnterRoom("<object type='slider' name='s' max_position='400' max_slider_speed='100'>"
              "<transform><position x='100' y='300'/></transform>"
              "<area x='0' y='-10' w='420' h='40' relative='true'/>"
              "<graphics><source_rect x='0' y='0' w='420' h='20'/></graphics>"
              "<graphics><source_rect x='0' y='0' w='420' h='20'/></graphics>"
              "<graphics><source_rect x='0' y='0' w='420' h='20'/></graphics>"
              "<graphics><source_rect x='0' y='0' w='20' h='20'/></graphics>" +
              Handlers({"OnSliderMoves"}) + "</object>");
    cSlider* slider = Slider("s");
    Grab(slider);
    // One jump to the far end: the target is 100 at once, but the handle may go only 2 pixels in a
    // frame of 0.02 s. After 100 frames it has covered 200 of the 400 pixels, so it stands at 10 +
    // 200 = 210, or 50 percent.
    MoveTo(100 + 410, 300);
    Frames(100, 0.02f);  // 2 s
    EXPECT_EQ(slider->GetTargetPercent(), 100);
    EXPECT_NEAR(slider->GetPercent(), 50, 1);
    EXPECT_NEAR(slider->GetHandleCoordinate(), 210.0f, 2.0f);
    controller->runs.clear();
    // About 200 pixels are left and 105 frames allow 210. The spare frames make up for the
    // tolerance above and show that the handle stops exactly at 410.
    Frames(105, 0.02f);
    EXPECT_EQ(slider->GetPercent(), 100);
    EXPECT_FLOAT_EQ(slider->GetHandleCoordinate(), 410.0f);
    Release();
    Frames(2);
    // At the end and still: nothing moves any more.
    controller->runs.clear();
    Frames(3);
    EXPECT_TRUE(Events(slider).empty());
}

// The position is cut, not rounded: 42.9 gives 42. Between the ends the fill stops at the handle's
// centre plus fill_offset, for 50 at 10 + 100 + 5 = 115. The ends differ: at 0 the fill is empty
// and at 100 it is the whole 220 pixels, where the sum would give 15 and 215.
TEST_F(SliderTest, TheValueEasesToItsTargetAndTheFillsAreCutAtTheHandle) {
    const struct {
        const char* position;  // "SetSliderPosition"
        int32_t percent;
        int32_t right;  // of the fills, inside their 20-pixel picture
    } cases[] = {{"42.9", 42, 5 + 10 + 84}, {"150", 100, 220}, {"0", 0, 0}, {"50", 50, 115}};
    std::string commands;
    for (const auto& c : cases) {
        commands += std::string("<object name='set") + c.position + "'><event type='OnMouseClick'>"
                    "<action type='SetSliderPosition' object='s' position='" + c.position + "'/></event></object>";
    }
    EnterRoom(SliderXml("s", "fill_offset='5'",
                        "<object name='pct'><graphics name='text' type='text' size='12' width='60' height='20'/>"
                        "</object><percent_indicator name='pct' format='%d%%'/>") +
              commands);
    cSlider* slider = Slider("s");
    cGraphics* fill = Find("s")->FindGraphics("fill");
    cGraphics* text = Find("pct")->FindGraphics("text");
    for (const auto& c : cases) {
        // With true the value is set at once, so each case starts from 0 whatever the one before
        // left. With false, as after the loop, it eases.
        slider->SetValue(0, true);
        Find(std::string("set") + c.position)->FireEvent(EventKind::OnMouseClick, false);
        EXPECT_EQ(slider->GetTargetPercent(), c.percent) << c.position;
        EXPECT_EQ(slider->GetPercent(), 0) << "only the target is set";
        Ease();
        EXPECT_EQ(slider->GetPercent(), c.percent) << c.position;
        EXPECT_EQ(fill->GetSourceRect(), PG50::TRect(0, 0, c.right, 20)) << c.position;
        EXPECT_EQ(std::string(text->GetShownText()), std::to_string(c.percent) + "%");
    }

    // Eased by at least one percent a frame, 100 per second.
    slider->SetValue(0, false);
    // The last case of the loop left the slider at 50, and 0.04 s takes off 4 percent. A different
    // last case would change the expected 46.
    Frame(0.04f);
    EXPECT_EQ(slider->GetPercent(), 46);
}

// The fills show their own picture: an area narrows it, but one larger than
// the track (to make it easy to grab) never stretches the fill beyond it.
TEST_F(SliderTest, TheFillStaysInsideItsPictureWhateverTheArea) {
    // The area's numbers are laid over the source rect as they stand, with no shift for its top of
    // 10: y 12 to 28 within 10 to 30 stays 12 to 28, and x 0 to 200 within 0 to 220 stays 0 to
    // 200. The last area starts at x 300 and shares nothing with the picture, so the whole picture
    // is kept.
    const struct {
        const char* area;
        PG50::TRect fill;  // at 100 %
    } cases[] = {
        {"<area x='0' y='-10' w='220' h='40' relative='true'/>", {0, 10, 220, 30}},
        {"", {0, 10, 220, 30}},
        {"<area x='0' y='12' w='200' h='16' relative='true'/>", {0, 12, 200, 28}},
        {"<area x='300' y='-10' w='20' h='40' relative='true'/>", {0, 10, 220, 30}},
    };
    std::string room;
    for (size_t i = 0; i < std::size(cases); ++i) {
        room += "<object type='slider' name='s" + std::to_string(i) +
                "' min_position='0' max_position='200' start_position='100'><transform><position x='100' y='" +
                std::to_string(100 + 50 * i) + "'/></transform>" + cases[i].area +
                "<graphics name='track'><source_rect x='0' y='10' w='220' h='20'/></graphics>"
                "<graphics name='fill'><source_rect x='0' y='10' w='220' h='20'/></graphics>"
                "<graphics name='fill_hover'><source_rect x='0' y='10' w='220' h='20'/></graphics>"
                "<graphics name='handle'><source_rect x='0' y='0' w='20' h='20'/></graphics></object>";
    }
    EnterRoom(room);
    Frame();
    for (size_t i = 0; i < std::size(cases); ++i) {
        for (const char* name : {"fill", "fill_hover"}) {
            EXPECT_EQ(Find("s" + std::to_string(i))->FindGraphics(name)->GetSourceRect(), cases[i].fill)
                << cases[i].area << " " << name;
        }
    }
}

TEST_F(SliderTest, ADisabledSliderIgnoresPressesAndAHeldOneLetsGo) {
    EnterRoom(SliderXml("s", ""));
    cSlider* slider = Slider("s");
    slider->SetEnabled(false, false);
    // Fired straight at the slider, past the pointer handling, so the slider itself has to refuse
    // it.
    slider->FireEvent(EventKind::OnMouseDown, false);
    EXPECT_EQ(slider->GetState(), cSlider::kNormal);
    Grab(slider);
    DragTo(210, 300);
    EXPECT_NE(slider->GetState(), cSlider::kPressed);
    EXPECT_EQ(slider->GetPercent(), 0);
    Release();
    Frames(2);

    slider->SetEnabled(true, false);
    Grab(slider);
    ASSERT_EQ(slider->GetState(), cSlider::kPressed);
    // Disabled in the middle of a drag. The pointer then goes to local 110, which would be 50
    // percent, so a value still at 0 shows that the drag has stopped.
    slider->SetEnabled(false, false);
    DragTo(210, 300);
    EXPECT_EQ(slider->GetPercent(), 0) << "no drag goes on while disabled";
    Release();
    Frames(2);
}

TEST_F(SliderTest, ASliderWithoutItsPartsOrItsTrackStaysPut) {
    // The messages come while the room is built, so the capture has to be open before EnterRoom.
    PG50::pfDebugCaptureBegin();
    EnterRoom("<object type='slider' name='bare' start_position='50'><transform><position x='100' y='300'/>"
              "</transform><area x='0' y='-10' w='220' h='40' relative='true'/>"
              "<graphics><source_rect x='0' y='0' w='220' h='20'/></graphics></object>" +
              SliderXml("flat", "min_position='0' max_position='0' start_position='50'", "", 400) +
              SliderXml("squashed", "start_position='50'", "", 500, "<scale x='0' y='1'/>"));
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(CountOf(debug, "takes no drag"), 1u) << debug;
    // Two, because "flat" has equal ends and "squashed" has a scale of 0 along x, which shrinks
    // its track to nothing.
    EXPECT_EQ(CountOf(debug, "its track has no length"), 2u) << debug;

    cSlider* bare = Slider("bare");
    EXPECT_FALSE(bare->IsUsable());
    DragTo(200, 300);
    Press();
    Frame();
    EXPECT_NE(bare->GetState(), cSlider::kPressed);
    Release();
    Frames(2);

    for (const char* name : {"flat", "squashed"}) {
        cSlider* slider = Slider(name);
        const float handle = slider->GetHandleCoordinate();
        const int y = name == std::string("flat") ? 400 : 500;
        DragTo(110, y);
        Press();
        Frame();
        DragTo(250, y);
        Release();
        Frames(2);
        slider->SetValue(80, true);
        Frames(2);
        // A position divided by a track length of 0 could be NaN. EXPECT_FLOAT_EQ finds NaN equal
        // to nothing, not even to itself, so the check would fail on that too.
        EXPECT_FLOAT_EQ(slider->GetHandleCoordinate(), handle) << name;
    }
}

TEST_F(SliderTest, TheValueIsSavedWithTheGame) {
    EnterRoom(SliderXml("s", "start_position='10'"));
    // Differs from the start_position of 10, so a 64 in the second copy has to come from the
    // archive.
    Slider("s")->SetValue(64, true);
    cSaveArchive written;
    controller->GetCurrentLocationRoot()->SaveState(written, std::string());
    auto read = Reread(written);
    // A second copy of the room, owned here and never entered, which is why the slider is looked
    // up in it and not through Slider().
    std::unique_ptr<cObject> again(LoadObjectFile("room.xml"));
    ASSERT_TRUE(again);
    again->LoadState(*read, std::string());
    again->LoadResources();
    auto* restored = dynamic_cast<cSlider*>(again->FindChild("s", false));
    ASSERT_NE(restored, nullptr);
    EXPECT_EQ(restored->GetPercent(), 64);
    // The target has to come back as well, or the slider would ease away from the restored value.
    EXPECT_EQ(restored->GetTargetPercent(), 64);
    EXPECT_FLOAT_EQ(restored->GetHandleCoordinate(), 10.0f + 128.0f);
}

}  // namespace
}  // namespace hoe_test
