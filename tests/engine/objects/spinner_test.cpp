// Spinners in the controller's frame: turning in steps by the pointer's angle
// around the centre, the drag outside the dial, the range without wrapping,
// the limits, the markers with their flags, and the linked dials, objects and
// routes.
#include "objects/spinner.h"

#include <cmath>

#include "engine/objects/interactive_fixture.h"
#include "game/game_controller.h"
#include "objects/route_object.h"
#include "script/event.h"

namespace hoe_test {
namespace {

using GUI::cSpinner;

// A dial centred at (300, 300) that takes the pointer within 50 pixels.
std::string DialXml(const std::string& name, const std::string& attributes, const std::string& inner = "",
                    int x = 300) {
    return "<object type='spinner' name='" + name + "' " + attributes + "><transform><position x='" +
           std::to_string(x) + "' y='300'/></transform><area x='-50' y='-50' w='100' h='100' relative='true'/>" +
           inner + "</object>";
}

class SpinnerTest : public WidgetFrameTest {
protected:
    cSpinner* Dial(const std::string& name) { return FindAs<cSpinner>(name); }
    // The pointer at the angle (clockwise from up) around (cx, 300).
    void PointAt(float degrees, float radius = 40.0f, int cx = 300) {
        const float r = degrees * 3.1415927f / 180.0f;
        // Screen y grows downward, hence the minus: 90 degrees is (cx + 40, 300). The pointer sits
        // on whole pixels, so at a radius of 40 its real angle can be about 1 degree off. Test
        // angles have to keep clear of a step's edge, or the check needs a tolerance.
        DragTo(int(std::lround(cx + radius * std::sin(r))), int(std::lround(300 - radius * std::cos(r))));
    }
    void Grab(float degrees, int cx = 300) {
        PointAt(degrees, 40.0f, cx);
        Press();
        Frame();
    }
    void LetGo() {
        Release();
        Frames(2);
    }
};

TEST_F(SpinnerTest, ADialTurnsByWholeStepsAndTheDragGoesOnOutsideIt) {
    // The needle shows the dial's angle by "SyncTransform": 0..100 along x
    // over its controller's second.
    dir.Write("fx.xml", "<root><objects><object id='turn'><Transform><Position><key time='0' x='0' y='0'/>"
                        "<key time='1' x='100' y='0'/></Position></Transform></object></objects></root>");
    // StopTransform right after StartTransform keeps time from moving the needle; SyncTransform,
    // run by the dial's OnSliderMoves, moves it instead.
    EnterRoom(DialXml("dial", "angle_step='30'",
                      Handlers({"OnMouseLeave"}) +
                          "<event type='OnSliderMoves'><action type='SyncTransform' object='needle'/></event>") +
              "<object name='needle'><event type='OnStart'><action type='StartTransform' source='fx.xml' id='turn'/>"
              "<action type='StopTransform'/></event></object>");
    cSpinner* dial = Dial("dial");
    Grab(0.0f);
    ASSERT_TRUE(dial->IsDragging());
    const struct {
        float pointer;
        float radius;
        float rotation;
    } steps[] = {
        {20.0f, 40.0f, 0.0f},    // less than a step
        {35.0f, 40.0f, 30.0f},   // one step, the rest let go
        {80.0f, 200.0f, 60.0f},  // far outside the dial
        {60.0f, 200.0f, 60.0f},
        {40.0f, 200.0f, 30.0f},  // back by a step
    };
    // A turn is measured from the pointer's angle at the last turn. 35 is one step from 0, and the
    // 5 left over are dropped as 35 becomes the new reference. 80 is 45 further, one step; 60 is
    // only 20 back from 80, none; 40 is 40 back from 80, one.
    for (const auto& step : steps) {
        PointAt(step.pointer, step.radius);
        EXPECT_FLOAT_EQ(dial->GetAngle(), step.rotation) << step.pointer;
    }
    EXPECT_TRUE(dial->IsDragging());
    // Three turns, from 0 to 30 to 60 to 30, give three events; the moves short of a step give
    // none.
    EXPECT_EQ(Events(dial), (std::vector<int32_t>(3, EventKind::OnSliderMoves))) << "no leave while turning";
    LetGo();
    EXPECT_FALSE(dial->IsDragging());

    // Across straight down it turns as anywhere else: 25 degrees are no step
    // there either, and 35 are one.
    dial->SetRotation(0.0f);
    Grab(170.0f);
    PointAt(195.0f);
    EXPECT_FLOAT_EQ(dial->GetAngle(), 0.0f);
    PointAt(205.0f);
    EXPECT_FLOAT_EQ(dial->GetAngle(), 30.0f);
    LetGo();

    EXPECT_FLOAT_EQ(Find("needle")->GetPosition().x, 30.0f);
}

TEST_F(SpinnerTest, WithoutWrapTheRangeHoldsTheDialAroundZero) {
    EnterRoom(DialXml("dial", "angle_step='30' wrap='false' angle_range='90'"));
    cSpinner* dial = Dial("dial");
    Grab(0.0f);
    // Counter-clockwise to the range's end and against it, then back.
    const struct {
        float pointer;
        float rotation;
    } steps[] = {{-40.0f, 330.0f}, {-80.0f, 315.0f}, {-120.0f, 315.0f}, {-80.0f, 345.0f}, {-40.0f, 15.0f}};
    // The range of 90 is 45 to each side of 0, so the dial stops at 315. The pointer's reference
    // moves on even while the end holds the dial: after -120, the way back to -80 turns it at once
    // by a step, 315 + 30 = 345, and the next step gives 375, which is 15.
    for (const auto& step : steps) {
        PointAt(step.pointer);
        EXPECT_FLOAT_EQ(dial->GetRotation(), step.rotation) << step.pointer;
    }
    LetGo();
}

TEST_F(SpinnerTest, LimitsHoldTheAngleAndSnapToTheNearerEnd) {
    EnterRoom(DialXml("across", "min_angle='300' max_angle='60'") +
              DialXml("upper", "min_angle='0' max_angle='180'", "", 500));
    const struct {
        const char* dial;
        float angle;
        float clipped;
    } cases[] = {
        {"across", 10.0f, 10.0f},  {"across", 330.0f, 330.0f}, {"across", -30.0f, 330.0f},
        {"across", 200.0f, 300.0f}, {"across", 100.0f, 60.0f},  {"across", 420.0f, 60.0f},
        {"upper", 200.0f, 180.0f},  {"upper", 350.0f, 0.0f},    {"upper", 270.0f, 0.0f},  // a tie: the minimum
    };
    // With a minimum of 300 and a maximum of 60 the allowed arc runs through 0. An angle outside
    // goes to the nearer end: 200 is 100 from 300 and 140 from 60, so it becomes 300. For "upper",
    // 270 is 90 from both ends.
    for (const auto& c : cases) {
        float angle = c.angle;
        cSpinner::ClipAngle(angle, *Dial(c.dial));
        EXPECT_FLOAT_EQ(angle, c.clipped) << c.dial << " " << c.angle;
    }
}

TEST_F(SpinnerTest, SignedDeltaTakesTheShortWayRound) {
    const struct {
        float a;
        float b;
        float delta;
    } cases[] = {
        {10.0f, 350.0f, 20.0f}, {350.0f, 10.0f, -20.0f}, {0.0f, 359.0f, 1.0f},  {359.0f, 0.0f, -1.0f},
        {90.0f, 0.0f, 90.0f},   {0.0f, 90.0f, -90.0f},   {-10.0f, 10.0f, -20.0f}, {370.0f, 350.0f, 20.0f},
        {180.0f, 0.0f, -180.0f}, {45.0f, 45.0f, 0.0f},
    };
    // The result is a - b brought into the range from -180 up to, but not including, 180: 10 - 350
    // = -340 becomes 20, and an exact half turn comes out negative.
    for (const auto& c : cases) EXPECT_NEAR(cSpinner::SignedDelta(c.a, c.b), c.delta, 1e-3f) << c.a << " " << c.b;
}

TEST_F(SpinnerTest, MarkersRaiseTheirFlagWhileTheirHandlerRuns) {
    EnterRoom(DialXml("dial", "snap='5'",
                      "<markers><marker pos='30'/><marker pos='60'/></markers>" +
                          Handlers({"OnMarkerEnter", "OnMarker", "OnMarkerLeave"})) +
              DialXml("at", "marker_position='-90'", "", 500));
    cSpinner* dial = Dial("dial");
    // The place in this list names the marker's flag: 30 has $0, 60 has $1 and the default
    // marker_position of 0 has $2.
    EXPECT_EQ(dial->GetMarkers(), (std::vector<float>{30.0f, 60.0f, 0.0f})) << "marker_position comes last";
    EXPECT_EQ(Dial("at")->GetMarkers(), (std::vector<float>{270.0f}));

    std::vector<std::string> seen;
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender != dial) return;
        std::string flags;
        for (const char* flag : {"$0", "$1", "$2"})
            if (controller->GetFlag(flag)) flags += flag;
        seen.push_back(std::string(GetEventName(event)) + " " + flags);
    };
    // It starts at 0, on the last marker.
    for (float angle : {100.0f, 3.0f, 357.0f, 30.0f, 62.0f, 62.0f, 100.0f, 31.0f}) {
        dial->SetRotation(angle);
        dial->UpdateMarkers();
    }
    // One event for each angle. Coming into reach gives OnMarkerEnter and going out gives
    // OnMarkerLeave for the marker left. In reach on two updates running gives OnMarker, even if
    // the marker is another one: from 357, still 3 away from 0, to 30 it goes from $2 to $0 with
    // no leave or enter.
    EXPECT_EQ(seen, (std::vector<std::string>{"OnMarkerLeave $2", "OnMarkerEnter $2", "OnMarker $2", "OnMarker $0", "OnMarker $1",
                                              "OnMarker $1", "OnMarkerLeave $1", "OnMarkerEnter $0"}));
    for (const char* flag : {"$0", "$1", "$2"}) EXPECT_FALSE(controller->GetFlag(flag)) << flag;
    controller->onExecute = nullptr;
}

TEST_F(SpinnerTest, LinkedObjectsTurnByTheirFactorAndRoutesAdvance) {
    EnterRoom(DialXml("dial", "angle_step='30'",
                      "<linked_spinners><link name='gear' rotation_factor='-1' parent_clipping='true'/>"
                      "<link name='double' rotation_factor='2' parent_clipping='true'/>"
                      "<link name='loose' rotation_factor='1'/><link name='still'/>"
                      "<link name='bolt' rotation_factor='1' parent_clipping='true' is_route='true'/>"
                      "<link name='ghost' rotation_factor='1'/><link rotation_factor='1'/></linked_spinners>") +
              DialXml("gear", "", "", 500) + "<object name='double'/><object name='loose'/>"
              "<object name='still'>" + Handlers({"OnSliderMoves"}) + "</object>"
              "<object type='route' name='bolt'><transform><position x='700' y='300'/></transform>"
              "<area x='-10' y='-10' w='20' h='20' relative='true'/><settings><point x='700' y='200'/></settings>" +
              Handlers({"OnMouseDown", "OnMouseUp"}) + "</object>");
    cSpinner* dial = Dial("dial");
    ASSERT_EQ(dial->GetLinks().size(), 6u) << "a link without a name is left out";
    auto* bolt = FindAs<cRouteObject>("bolt");
    EXPECT_TRUE(bolt->IsDrivenBySpinner());
    // A link whose name matches no object is kept with a null object, so code that walks the links
    // has to expect null.
    EXPECT_EQ(dial->GetLinks()[5].object, nullptr);

    // The steps of Grab are written out because the runs have to be cleared between the move and
    // the press.
    PointAt(0.0f);
    controller->runs.clear();
    Press();
    Frame();
    EXPECT_EQ(Events(bolt), (std::vector<int32_t>{EventKind::OnMouseDown})) << "the press is passed on";
    controller->runs.clear();
    PointAt(35.0f);
    ASSERT_FLOAT_EQ(dial->GetAngle(), 30.0f);
    // With parent_clipping the factor applies to the dial's own turn of 30: -1 gives -30, which is
    // 330, and 2 gives 60. "still" has no factor and does not turn, yet it gets the event.
    EXPECT_FLOAT_EQ(Dial("gear")->GetAngle(), 330.0f);
    EXPECT_FLOAT_EQ(Find("double")->GetRotation(), 60.0f);
    EXPECT_NEAR(Find("loose")->GetRotation(), 35.0f, 1.0f) << "the pointer's turn, not the dial's";
    EXPECT_FLOAT_EQ(Find("still")->GetRotation(), 0.0f);
    EXPECT_EQ(Events(Find("still")), (std::vector<int32_t>{EventKind::OnSliderMoves}));
    // A full turn of the dial stands for the whole route, so 30 degrees are a twelfth of it.
    EXPECT_NEAR(bolt->GetProgress(), 30.0f / 360.0f, 1e-5f);
    // The runs were cleared after the press, so this is another OnMouseDown, passed on during the
    // turn.
    EXPECT_EQ(Events(bolt), (std::vector<int32_t>{EventKind::OnMouseDown}));

    LetGo();

    // The route never follows the pointer itself.
    const float progress = bolt->GetProgress();
    DragTo(700, 290);
    Press();
    Frame();
    DragTo(700, 150);
    EXPECT_FALSE(bolt->IsTracking());
    EXPECT_FLOAT_EQ(bolt->GetProgress(), progress);
    LetGo();
}

TEST_F(SpinnerTest, AutoTrackFollowsThePointerWithoutAPress) {
    // Straight above the centre, so the pointer's angle is 0 when the room is entered and the
    // dial, also at 0, can match it from there.
    MoveTo(300, 260);
    EnterRoom(DialXml("dial", "auto_track='true'"));
    cSpinner* dial = Dial("dial");
    PointAt(90.0f);
    EXPECT_NEAR(dial->GetAngle(), 90.0f, 1.0f);
    PointAt(200.0f);
    EXPECT_NEAR(dial->GetAngle(), 200.0f, 1.0f);
    dial->SetEnabled(false, false);
    PointAt(300.0f);
    EXPECT_NEAR(dial->GetAngle(), 200.0f, 1.0f);
}

}  // namespace
}  // namespace hoe_test
