// Dragged objects through the controller's frame: the press and release in
// both modes, the axis factors, the bounding object, collisions, the
// completion area, connections, and the cursor mode's single use.
#include <algorithm>

#include "engine/objects/interactive_fixture.h"
#include "game/game_controller.h"
#include "objects/cooldown.h"
#include "objects/dragged_object.h"
#include "script/event.h"

namespace hoe_test {
namespace {

std::string Crate(const std::string& name, int x, int y, const std::string& attributes,
                  const std::string& inner = std::string()) {
    return "<object type='dragged' name='" + name + "' " + attributes + "><transform><position x='" +
           std::to_string(x) + "' y='" + std::to_string(y) +
           "'/></transform><area x='0' y='0' w='40' h='40' relative='true'/>" +
           Handlers({"OnMouseEnter", "OnDragged", "OnDraggingStop", "OnUseItem", "OnDrop"}) + inner + "</object>";
}

// With the widgets, for a skip button under a piece.
class DraggedTest : public WidgetFrameTest {
protected:
    // Pointer on (x, y), pressed and seen by the controller.
    void PressAt(int x, int y) {
        MoveTo(x, y);
        Frame();
        Press();
        Frame();
    }
    void LetGo() {
        Release();
        Frames(2);
    }
    int Count(const cObject* object, int32_t event) const {
        const std::vector<int32_t> events = Events(object);
        return int(std::count(events.begin(), events.end(), event));
    }
};

TEST_F(DraggedTest, APressAndReleaseWithoutMotionStopsButNeverDrags) {
    EnterRoom(Crate("crate", 50, 50, ""));
    cObject* crate = Find("crate");
    MoveTo(60, 60);
    Frame();
    controller->runs.clear();  // the hover's "OnMouseEnter", the idle frame's stop
    Press();
    Frame();
    EXPECT_EQ(Events(crate), (std::vector<int32_t>{EventKind::OnMouseEnter})) << "the press enters";
    EXPECT_TRUE(FindAs<cDraggedObject>("crate")->IsDragging());
    Frames(3);
    LetGo();
    const std::vector<int32_t> events = Events(crate);
    EXPECT_EQ(Count(crate, EventKind::OnDragged), 0);
    EXPECT_GE(Count(crate, EventKind::OnDraggingStop), 1);
    EXPECT_EQ(crate->GetPosition(), PG50::TVec2(50.0f, 50.0f));
    EXPECT_FALSE(FindAs<cDraggedObject>("crate")->IsDragging());
}

// Each crate is pressed at its centre and the pointer moved by the steps, one
// frame each; the floor (0..400, 0..300) bounds them all.
TEST_F(DraggedTest, AxisFactorsApplyAfterTheBoundingLimits) {
    struct Case {
        const char* name;
        int x, y;
        const char* directions;
        std::vector<PG50::TPoint> steps;
        PG50::TVec2 expected;
    } cases[] = {
        {"vertical", 20, 20, "<directions x='0' y='1'/>", {{30, 20}}, {20, 40}},
        {"halved", 20, 100, "<directions x='0.5' y='1'/>", {{30, 20}}, {35, 120}},
        // 10 pixels of room: the move is limited to 10, then halved.
        {"at_edge", 350, 200, "<directions x='0.5' y='1'/>", {{30, 20}}, {355, 220}},
        // Half outside on the left: no further out, but back in.
        {"outside", -20, 250, "", {{-10, 0}, {20, 0}}, {-10, 250}},
    };
    std::string objects = "<object name='floor'><area x='0' y='0' w='400' h='300'/></object>";
    for (const Case& c : cases) {
        objects += "<object name='group_" + std::string(c.name) + "'>" +
                   Crate(c.name, c.x, c.y, "bounding='floor'", c.directions) + "</object>";
    }
    EnterRoom(objects);
    for (const Case& c : cases) {
        PG50::TPoint at(c.x + 20, c.y + 20);
        PressAt(at.x, at.y);
        for (const PG50::TPoint& step : c.steps) {
            at = PG50::TPoint(at.x + step.x, at.y + step.y);
            DragTo(at.x, at.y);
        }
        LetGo();
        EXPECT_EQ(Find(c.name)->GetPosition(), c.expected) << c.name;
    }
}

TEST_F(DraggedTest, CollisionsStopOneAxisAndLetTheOtherSlide) {
    EnterRoom("<object name='group'>" + Crate("crate", 20, 20, "collisions='true'") +
              "<object name='wall'><area x='100' y='0' w='40' h='100'/></object></object>");
    cObject* crate = Find("crate");
    PressAt(40, 40);
    // Diagonally into the wall: x stops at its face, y goes on.
    DragTo(140, 90);
    EXPECT_EQ(crate->GetPosition(), PG50::TVec2(60.0f, 70.0f));
    // Along the wall: still no further right.
    DragTo(160, 140);
    EXPECT_EQ(crate->GetPosition(), PG50::TVec2(60.0f, 120.0f));
    // Past its end the crate catches up with the pointer.
    DragTo(200, 150);
    EXPECT_EQ(crate->GetPosition(), PG50::TVec2(180.0f, 130.0f));
    LetGo();
}

TEST_F(DraggedTest, WhollyInsideTheCompletionAreaItAnnouncesItself) {
    EnterRoom("<object name='goal'><area x='200' y='100' w='100' h='100'/>" + Handlers({"OnUseItem"}) +
              "</object><object name='group'>" + Crate("crate", 140, 120, "complete_area='goal'") + "</object>");
    cObject* goal = Find("goal");
    std::vector<bool> flagDuringUse;
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender == goal && event == EventKind::OnUseItem) flagDuringUse.push_back(controller->GetFlag("$crate"));
    };

    // Half inside: nothing.
    PressAt(160, 140);
    DragTo(200, 140);
    LetGo();
    EXPECT_EQ(Find("crate")->GetPosition(), PG50::TVec2(180.0f, 120.0f));
    EXPECT_TRUE(flagDuringUse.empty());

    // Wholly inside.
    PressAt(200, 140);
    DragTo(240, 140);
    LetGo();
    ASSERT_FALSE(flagDuringUse.empty());
    EXPECT_TRUE(std::all_of(flagDuringUse.begin(), flagDuringUse.end(), [](bool on) { return on; }));
    EXPECT_FALSE(controller->GetFlag("$crate"));
}

TEST_F(DraggedTest, ConnectionsFollowOneLevelDeepAndBadOnesAreLeftOut) {
    const std::string links =
        "<settings>"
        "<connection><name>b</name><directions x='1' y='0'/></connection>"
        "<connection><name>a</name><directions x='1' y='1'/></connection>"
        "<connection><name>stone</name><directions x='1' y='1'/></connection>"
        "<connection><name>c</name></connection>"
        "<connection><name></name></connection>"
        "</settings>";
    EnterRoom("<object name='stone'/><object name='ga'>" + Crate("a", 20, 20, "", links) + "</object><object name='gb'>" +
              Crate("b", 20, 100, "", "<settings><connection><name>c</name><directions x='1' y='1'/></connection>"
                                     "</settings>") +
              "</object><object name='gc'>" + Crate("c", 20, 200, "") + "</object>");
    auto* a = FindAs<cDraggedObject>("a");
    const auto& connections = a->GetConnections();
    ASSERT_EQ(connections.size(), 3u) << "the one naming itself and the nameless one are gone";
    EXPECT_EQ(connections[0].object, Find("b"));
    EXPECT_EQ(connections[1].object, nullptr) << "a plain object is not connected";
    EXPECT_EQ(connections[2].object, Find("c"));
    EXPECT_EQ(connections[2].directions, PG50::TVec2(0.0f, 0.0f)) << "no factors: it stays still";

    PressAt(40, 40);
    DragTo(60, 40);
    LetGo();
    EXPECT_EQ(Find("a")->GetPosition(), PG50::TVec2(40.0f, 20.0f));
    EXPECT_EQ(Find("b")->GetPosition(), PG50::TVec2(40.0f, 100.0f));
    EXPECT_EQ(Find("c")->GetPosition(), PG50::TVec2(20.0f, 200.0f)) << "not pushed by b, nor by a";
    EXPECT_EQ(Count(Find("b"), EventKind::OnDragged), 1);
}

// The cursor mode used through the controller: the release that ends the drag
// uses the object once on what is under the pointer, and idle frames after it
// neither use it again nor drop what the controller carries by then.
TEST_F(DraggedTest, CursorModeUsesTheObjectOnceAtTheReleaseThatEndsTheDrag) {
    EnterRoom(AreaObject("plant", 200, 100, 60, 80) + "<object name='key'/>" +
              Crate("can", 50, 50, "on_cursor_if_mousedown='true' always_in_top='true'") +
              Crate("jug", 300, 50, "on_cursor_if_mousedown='true' leave_on_place='false'") +
              "<object name='shelf'/>");
    cObject* plant = Find("plant");
    cObject* can = Find("can");
    // Which carried object's flag was up at each use on the plant.
    std::vector<std::string> uses;
    controller->onExecute = [&](cObject* sender, int32_t event) {
        if (sender != plant || event != EventKind::OnUseItem) return;
        uses.push_back(controller->GetFlag("can") ? "can" : controller->GetFlag("jug") ? "jug" : "none");
    };

    PressAt(60, 60);
    EXPECT_EQ(controller->GetCursorObject(), can);
    EXPECT_FALSE(can->IsEnabled()) << "the controller disables what it carries";
    EXPECT_EQ(controller->GetCurrentLocationRoot()->GetChildren().back(), can) << "always_in_top";
    DragTo(150, 120);
    DragTo(220, 140);
    LetGo();
    EXPECT_EQ(uses, (std::vector<std::string>{"can"}));
    EXPECT_FALSE(controller->GetFlag("can"));
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
    EXPECT_EQ(can->GetPosition(), PG50::TVec2(220.0f, 140.0f)) << "left where it was let go";

    // Idle frames: no second use, and another carried object stays carried.
    cObject* key = Find("key");
    controller->SetCursorObject(key, 0.0f, false, nullptr, false, true, nullptr);
    Frames(5);
    EXPECT_EQ(uses.size(), 1u);
    EXPECT_EQ(controller->GetCursorObject(), key);
    controller->SetCursorObject(nullptr, 0.0f, false, nullptr, false, true, nullptr);

    // Without leave_on_place the object goes back to where it was taken.
    PressAt(310, 60);
    EXPECT_EQ(controller->GetCursorObject(), Find("jug"));
    DragTo(230, 150);
    LetGo();
    EXPECT_EQ(uses, (std::vector<std::string>{"can", "jug"}));
    EXPECT_EQ(Find("jug")->GetPosition(), PG50::TVec2(300.0f, 50.0f));
    EXPECT_EQ(controller->GetCursorObject(), nullptr);
}

// A right click in the middle of a drag puts the can back; the left button's
// release over the plant then uses nothing, and the next press drags again.
TEST_F(DraggedTest, ACarriedObjectPutBackByARightClickIsNotUsedByTheRelease) {
    EnterRoom(AreaObject("plant", 200, 100, 60, 80) +
              Crate("can", 50, 50, "on_cursor_if_mousedown='true' leave_on_place='false'",
                    "<event type='OnMouseUp'><action type='EnableObject'/></event>"));
    cObject* can = Find("can");
    PressAt(60, 60);
    DragTo(220, 140);
    PressSecondary();
    Frame();
    ReleaseSecondary();
    Frames(2);
    ASSERT_EQ(controller->GetCursorObject(), nullptr);
    controller->runs.clear();
    LetGo();
    EXPECT_EQ(Count(Find("plant"), EventKind::OnUseItem), 0);
    Frames(50);
    EXPECT_EQ(can->GetPosition(), PG50::TVec2(50.0f, 50.0f)) << "home";

    PressAt(60, 60);
    EXPECT_EQ(controller->GetCursorObject(), can);
    DragTo(220, 140);
    LetGo();
    EXPECT_EQ(Count(Find("plant"), EventKind::OnUseItem), 1);
}

// A piece let go over a recharging skip: the skip covers what lies beneath
// it, and nothing is used on either (the skip's use would skip the puzzle).
TEST_F(DraggedTest, ACarriedObjectIsNotUsedOnARechargingCooldown) {
    EnterRoom(AreaObject("plant", 200, 100, 200, 200) + AreaObject("skip", 250, 150, 50, 50, "", "type='cooldown'") +
              Crate("can", 50, 50, "on_cursor_if_mousedown='true'"));
    auto* skip = dynamic_cast<GUI::cCooldown*>(Find("skip"));
    ASSERT_NE(skip, nullptr);
    skip->SetTarget(0.0f);
    PressAt(60, 60);
    ASSERT_EQ(controller->GetCursorObject(), Find("can"));
    DragTo(270, 170);
    controller->runs.clear();
    LetGo();
    EXPECT_EQ(controller->GetCursorObject(), nullptr) << "let go";
    for (const char* name : {"plant", "skip"}) EXPECT_EQ(Count(Find(name), EventKind::OnUseItem), 0) << name;
}

}  // namespace
}  // namespace hoe_test
