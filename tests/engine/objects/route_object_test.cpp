// Route objects: the polyline and its arc length, the drag projected on the
// current segment, easing, markers with their flags, "SetRoutePosition" and
// connected routes, the percent text, and the saved progress.
#include "core/save_archive.h"
#include "engine/objects/interactive_fixture.h"
#include "engine/scene/graphics_test_util.h"
#include "game/game_controller.h"
#include "objects/route_object.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "script/event.h"

namespace hoe_test {
namespace {

// A route from (0, 0) through (100, 0) to (100, 100), L = 200, with a marker
// at the middle, and a straight one of length 200 it drives at half rate.
const char* const kLever =
    "<object type='route' name='lever'><area x='-10' y='-10' w='20' h='20' relative='true'/>"
    "<settings><point x='100' y='0'/><point x='100' y='100'/><marker x='50' r='5'/>"
    "<connected name='follower' coef='0.5'/><connected name='switch' coef='1'/></settings>"
    "<event type='OnMarkerEnter'><action type='SetFlag' flag='x'/></event>"
    "<event type='OnMarkerLeave'><action type='SetFlag' flag='x'/></event></object>"
    "<object type='route' name='follower'><transform><position x='0' y='400'/></transform>"
    "<settings><point x='200' y='400'/></settings></object>";

class RouteTest : public InteractiveTest {
protected:
    cRouteObject* Route(const std::string& name) { return FindAs<cRouteObject>(name); }
};

TEST_F(RouteTest, ProgressIsMeasuredAlongThePolyline) {
    EnterRoom(kLever);
    cRouteObject* lever = Route("lever");
    EXPECT_FLOAT_EQ(lever->GetLength(), 200.0f);
    // The object's own position is the first point; the settings add the other two.
    ASSERT_EQ(lever->GetPoints().size(), 3u);
    EXPECT_FLOAT_EQ(lever->GetPoints()[1].length, 100.0f);
    lever->SetProgress(0.5f);
    EXPECT_EQ(lever->GetPosition(), PG50::TVec2(100.0f, 0.0f));
    lever->SetProgress(0.75f);
    // 0.75 x 200 = 150 along the line: 100 to the corner and 50 down the second segment.
    EXPECT_EQ(lever->GetPosition(), PG50::TVec2(100.0f, 50.0f));
    // Progress is held within 0 to 1.
    lever->SetProgress(7.0f);
    EXPECT_FLOAT_EQ(lever->GetProgress(), 1.0f);
}

TEST_F(RouteTest, TheDragMovesAlongTheCurrentSegmentByAtMostItsLength) {
    EnterRoom(kLever + std::string("<object type='route' name='slow'><transform><position x='0' y='300'/>"
                                   "</transform><area x='-10' y='-10' w='20' h='20' relative='true'/>"
                                   "<settings><point x='100' y='300'/><move_time>0.2</move_time>"
                                   "</settings></object>"));
    cRouteObject* lever = Route("lever");
    MoveTo(0, 0);
    // The pointer has to be over the lever for a frame before the press, and the press takes
    // another frame to start the drag.
    Frame();
    Press();
    Frame();
    ASSERT_TRUE(lever->IsTracking());
    // A motion is relative to the last pointer position, and the progress is what it yields from
    // the route's start. Sideways, 30 pixels of 200 make 0.15; 500 pixels are cut to the segment's
    // 100, which is 0.5.
    struct Case {
        PG50::TPoint motion;
        float progress;
    } cases[] = {
        {{30, 0}, 30.0f / 200.0f},
        {{0, 30}, 0.0f},     // straight down on the first segment
        {{500, 0}, 0.5f},    // one segment at most
        {{-30, 0}, 0.0f},    // not before the start
    };
    PG50::TPoint at(0, 0);
    for (const Case& c : cases) {
        // Only the lever goes back to the start; the pointer goes on from where it is. That is why
        // the positions add up in 'at': the drag works with the pointer's movement, not with its
        // place.
        lever->SetProgress(0.0f);
        at = PG50::TPoint(at.x + c.motion.x, at.y + c.motion.y);
        MoveTo(at.x, at.y);
        Frame();
        EXPECT_NEAR(lever->GetProgress(), c.progress, 1e-5f) << c.motion.x << "," << c.motion.y;
    }
    Release();
    Frames(2);
    EXPECT_FALSE(lever->IsTracking());

    // Eased over 0.2 s in steps of 0.04 s: a fifth of what remains per frame.
    cRouteObject* slow = Route("slow");
    MoveTo(0, 300);
    Frame();
    Press();
    Frame();
    MoveTo(100, 300);
    Frame(0.04f);
    // 100 pixels on a route of length 100 aim at 1. The frame is 0.04 / 0.2 = 1/5 of the move
    // time, so the progress becomes 0.2.
    EXPECT_NEAR(slow->GetProgress(), 0.2f, 1e-5f);
    MoveTo(200, 300);
    Frame(0.04f);
    // The target stays at 1 however far the pointer goes, so a fifth of the remaining 0.8 is
    // added: 0.2 + 0.16 = 0.36.
    EXPECT_NEAR(slow->GetProgress(), 0.36f, 1e-5f);
    Release();
    Frames(2);

    // Driven by a spinner, a route never follows the pointer itself.
    lever->SetDrivenBySpinner(true);
    // The press is made right on the lever, so a drag that does not start is due to the spinner
    // and not to a miss.
    MoveTo(lever->GetPosition().x, lever->GetPosition().y);
    Frame();
    Press();
    Frame();
    EXPECT_FALSE(lever->IsTracking());
    Release();
    Frames(2);
}

TEST_F(RouteTest, AMarkerIsEnteredAtEveryCheckInsideAndLeftOnce) {
    EnterRoom(kLever);
    cRouteObject* lever = Route("lever");
    std::vector<std::string> seen;
    // The flag is looked up during the event, because it carries the marker's index and is up
    // while the handler runs, for leaving as well as for entering.
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender != lever) return;
        const char* what = event == EventKind::OnMarkerEnter ? "enter" : event == EventKind::OnMarkerLeave ? "leave" : "?";
        seen.push_back(std::string(what) + (controller->GetFlag("$0") ? " $0" : ""));
    };
    // The marker covers 50 % with 5 % to either side, 0.45 to 0.55. So 0.46, 0.50 and 0.54 enter,
    // 0.56 leaves, and 0.60 is silent because the marker has been left already.
    for (float progress : {0.40f, 0.44f, 0.46f, 0.50f, 0.54f, 0.56f, 0.60f}) lever->SetProgress(progress);
    EXPECT_EQ(seen, (std::vector<std::string>{"enter $0", "enter $0", "enter $0", "leave $0"}));
    // The flag comes down after the handler for leaving has run.
    EXPECT_FALSE(controller->GetFlag("$0"));
}

TEST_F(RouteTest, SetRoutePositionMovesByDistanceAndConnectedRoutesFollow) {
    EnterRoom(kLever + std::string("<object name='switch'><event type='OnMouseClick'>"
                                   "<action type='SetRoutePosition' object='lever' value='50'/></event></object>"));
    cRouteObject* lever = Route("lever");
    cRouteObject* follower = Route("follower");
    // The connection keeps its entry and its index, with no object behind it, so driving the
    // connected routes has to pass over it.
    EXPECT_EQ(lever->GetConnections()[1].object, nullptr) << "a plain object is no connected route";

    Find("switch")->FireEvent(EventKind::OnMouseClick, false);
    // The value is a distance in pixels: 50 / 200 = 0.25.
    EXPECT_FLOAT_EQ(lever->GetProgress(), 0.25f);
    // The follower gets the distance, not the progress: 50 pixels x 0.5 = 25 on its own length of
    // 200.
    EXPECT_FLOAT_EQ(follower->GetProgress(), 25.0f / 200.0f);

    // With 'append' the distance is added to the present place, otherwise it counts from the
    // start. The cases run on from 0.25: 50 more pixels give 0.5, 1000 is held at 1, -1000 from
    // there at 0, and 20 from the start is 0.1.
    struct Case {
        float value;
        bool append;
        float expected;
    } cases[] = {{50.0f, true, 0.5f}, {1000.0f, false, 1.0f}, {-1000.0f, true, 0.0f}, {20.0f, false, 0.1f}};
    for (const Case& c : cases) {
        lever->SetPositionByCommand(c.value, c.append);
        EXPECT_FLOAT_EQ(lever->GetProgress(), c.expected) << c.value << " " << c.append;
    }
}

TEST_F(RouteTest, RoutesWithoutLengthKeepTheirProgressAndPlace) {
    // 'bare' has no settings and 'dot' has a value but no points, so both have length 0 and a
    // distance cannot be turned into progress.
    EnterRoom("<object type='route' name='bare'><transform><position x='7' y='9'/></transform></object>"
              "<object type='route' name='dot'><transform><position x='3' y='4'/></transform>"
              "<settings><value>40</value></settings></object>");
    for (const char* name : {"bare", "dot"}) {
        cRouteObject* route = Route(name);
        // Noted after loading, so the test asks for no change rather than for particular numbers.
        const PG50::TVec2 place = route->GetPosition();
        const float progress = route->GetProgress();
        route->SetPositionByCommand(50.0f, false);
        route->SetPositionByCommand(50.0f, true);
        // A reset also sets progress and position anew, and must not move such a route either.
        route->FireEvent(EventKind::OnReset, false);
        EXPECT_EQ(route->GetPosition(), place) << name;
        EXPECT_FLOAT_EQ(route->GetProgress(), progress) << name;
    }
}

TEST_F(RouteTest, ThePercentTextUsesOnlyAFormatWithOneIntegerConversion) {
    PG50::TPlatform::GetStringTable()->LoadFromText("<strings><string id='lever_fmt' text='%d%%'/></strings>");
    // The format is looked up in the string table first and otherwise used as written. One %d is
    // filled in. Formats with no conversion, with %s or with two %d are shown unchanged, since a
    // single integer is all there is to fill them with.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"lever_fmt", "99%"}, {"%d of 100", "99 of 100"}, {"full", "full"}, {"%s%d", "%s%d"}, {"%d%d", "%d%d"}};
    std::string objects;
    for (size_t i = 0; i < cases.size(); ++i) {
        // The number ties each route to its own text object, so the cases do not overwrite one
        // another.
        const std::string n = std::to_string(i);
        objects += "<object name='t" + n + "'><graphics name='text' type='text' size='12' width='100' height='20'/>"
                   "</object><object type='route' name='r" + n + "'><settings><point x='100' y='0'/>"
                   "<percent_indicator name='t" + n + "' format='" + cases[i].first + "'/></settings></object>";
    }
    EnterRoom(objects);
    for (size_t i = 0; i < cases.size(); ++i) {
        const std::string n = std::to_string(i);
        // 99.9 % is shown as 99: the number is cut, not rounded, so 100 does not appear before the
        // end is reached.
        Route("r" + n)->SetProgress(0.999f);
        EXPECT_EQ(std::string(Find("t" + n)->FindGraphics("text")->GetShownText()), cases[i].second) << cases[i].first;
    }
    // The fixture does not clear the table itself, so it is done here for the tests that follow.
    PG50::TPlatform::GetStringTable()->Clear();
}

TEST_F(RouteTest, TheSavedProgressIsReadFromWhereItWasWritten) {
    EnterRoom("<object type='route' name='lever'><settings><point x='100' y='0'/><point x='100' y='100'/>"
              "<value>25</value></settings></object>");
    cRouteObject* lever = Route("lever");
    // The value in the settings is a percentage: 25 becomes 0.25.
    EXPECT_FLOAT_EQ(lever->GetStartValue(), 0.25f);
    // Moved off the start value, so the two saved numbers can be told apart.
    lever->SetProgress(0.6f);
    cSaveArchive written;
    controller->GetCurrentLocationRoot()->SaveState(written, std::string());
    auto read = Reread(written);
    // A reference into what 'read' owns, so 'read' has to live as long as the record is used.
    cSaveArchive& record = *read;

    // In the parent's record, the name with no separator before the key.
    cSaveArchive room;
    // The keys are read directly from the room's record. A round trip alone would also pass if
    // saving and loading agreed on some other name.
    room.SetCurrentObject(record, record.FindObject("room"));
    float value = 0.0f;
    ASSERT_TRUE(room.GetFloat("levercur_value", value));
    EXPECT_FLOAT_EQ(value, 0.6f);
    ASSERT_TRUE(room.GetFloat("leverstart_value", value));
    EXPECT_FLOAT_EQ(value, 0.25f);

    std::unique_ptr<cObject> again(LoadObjectFile("room.xml"));
    ASSERT_TRUE(again);
    again->LoadState(record, std::string());
    again->LoadResources();
    auto* restored = dynamic_cast<cRouteObject*>(again->FindChild("lever", false));
    ASSERT_NE(restored, nullptr);
    EXPECT_FLOAT_EQ(restored->GetProgress(), 0.6f);
    EXPECT_FLOAT_EQ(restored->GetPosition().x, 100.0f);
    // 0.6 x 200 = 120: past the corner at 100 and 20 down the second segment.
    EXPECT_NEAR(restored->GetPosition().y, 20.0f, 1e-4f);
    restored->FireEvent(EventKind::OnReset, false);
    // The reset goes to the start value and not to the progress that was loaded: 0.25 x 200 = 50
    // pixels along the first segment.
    EXPECT_FLOAT_EQ(restored->GetProgress(), 0.25f);
    EXPECT_EQ(restored->GetPosition(), PG50::TVec2(50.0f, 0.0f));

    // A record without the keys leaves the loaded progress.
    cSaveArchive empty;
    std::unique_ptr<cObject> fresh(LoadObjectFile("room.xml"));
    fresh->LoadState(empty, std::string());
    fresh->LoadResources();
    // The failed lookups must not overwrite the 0.25 from the room file with 0.
    EXPECT_FLOAT_EQ(dynamic_cast<cRouteObject*>(fresh->FindChild("lever", false))->GetProgress(), 0.25f);
}

}  // namespace
}  // namespace hoe_test
