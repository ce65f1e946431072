// The cloth under the pointer, in the controller's frame: a pointer moving
// close to free points pushes them along its motion and tells "OnDragged"; a
// still pointer or locked input pushes nothing.
#include <algorithm>
#include <cmath>
#include <iterator>

#include "engine/game/frame_fixture.h"
#include "objects/cloth.h"
#include "objects/mesh_kinds.h"
#include "scene/object_factory.h"
#include "support/png_writer.h"

namespace hoe_test {
namespace {

class ClothFrame : public FrameTest {
protected:
    ClothFrame() { RegisterMeshKinds(); }
    ~ClothFrame() override {
        for (const char* word : {"cloth", "alphamask", "distortion", "surface"}) RegisterObjectKind(word, nullptr);
    }

    // Two curtains of 300 x 200 on 4 x 3 points: "c" at (100, 100) under the
    // pointer, "twin" far away to compare with.
    void Enter() {
        WritePng(dir.Path() + "/cloth.png", 300, 200, std::vector<uint32_t>(300 * 200, 0xFF804020u));
        const auto cloth = [](const char* name, int x, int y) {
            return std::string("<object type='cloth' name='") + name +
                   "' grid_width='4' grid_height='3'><transform><position x='" + std::to_string(x) + "' y='" +
                   std::to_string(y) + "'/></transform><graphics source='cloth.png'/>" + Handlers({"OnDragged"}) +
                   "</object>";
        };
        EnterRoom(cloth("c", 100, 100) + cloth("twin", 600, 500));
        c = dynamic_cast<cCloth*>(Find("c"));
        twin = dynamic_cast<cCloth*>(Find("twin"));
        ASSERT_NE(c, nullptr);
        ASSERT_NE(twin, nullptr);
    }
    int Dragged() const {
        int count = 0;
        for (int32_t event : Events(c)) count += event == EventKind::OnDragged;
        return count;
    }
    // Point (1, 1), free, at (200, 200) on the screen.
    float PushedX() const { return c->GetPoints()[5].position.x - twin->GetPoints()[5].position.x; }

    cCloth* c = nullptr;
    cCloth* twin = nullptr;
};

TEST_F(ClothFrame, AMovingPointerPushesNearPointsAlongItsMotion) {
    Enter();
    MoveTo(150, 200);  // 50 pixels short of the point
    Frame();
    EXPECT_EQ(Dragged(), 0);
    EXPECT_FLOAT_EQ(PushedX(), 0.0f);

    MoveTo(195, 203);
    Frame();
    EXPECT_GT(Dragged(), 0);
    EXPECT_GT(PushedX(), 0.0f);

    // Resting on the point: nothing more is pushed or told.
    const int told = Dragged();
    Frames(3);
    EXPECT_EQ(Dragged(), told);
}

TEST_F(ClothFrame, LockedInputPushesNothing) {
    Enter();
    MoveTo(150, 200);
    Frame();
    controller->AllowInput(false, false, 0.0f);
    MoveTo(195, 203);
    Frame();
    EXPECT_EQ(Dragged(), 0);
    EXPECT_FLOAT_EQ(PushedX(), 0.0f);
}

// The hall's curtain, swept hard: the pointer pushes it about, but it does
// not lie folded over afterwards, and no point rises over its rail.
TEST_F(ClothFrame, AQuickSweepNeverLeavesTheCurtainFolded) {
    const struct {
        float dt;
        int dx, dy;  // the pointer's way per frame
    } sweeps[] = {{0.04f, 30, 0}, {0.04f, -40, -120}, {0.04f, -80, -250}, {0.016f, -80, -250}};
    WritePng(dir.Path() + "/curtain.png", 160, 320, std::vector<uint32_t>(160 * 320, 0xFF804020u));
    for (const auto& s : sweeps) {
        SCOPED_TRACE(std::to_string(s.dt) + " " + std::to_string(s.dx) + "," + std::to_string(s.dy));
        // From below the curtain or beside it, across it and out; the pointer
        // waits there while the curtain settles.
        int x = s.dx < 0 ? 960 : 760, y = s.dy < 0 ? 480 : 200;
        MoveTo(x, y);
        EnterRoom("<object name='curtain' type='cloth' grid_width='6' grid_height='9' simulation_steps='10' "
                  "snap_distance='30' reaction_force='6'><transform><position x='820' y='40'/></transform>"
                  "<gravity x='0' y='40'/><graphics source='curtain.png'/></object>");
        auto* curtain = dynamic_cast<cCloth*>(Find("curtain"));
        ASSERT_NE(curtain, nullptr);
        Frames(50, s.dt);
        const std::vector<cCloth::stPoint>& p = curtain->GetPoints();
        const float hanging = p[50].position.y;

        float highestBottom = hanging;
        int foldedFrames = 0, lastFolded = -1;
        for (int frame = 0; frame < int(3.0f / s.dt); ++frame) {
            if (x > 700 && x < 1100 && y > -20) MoveTo(x += s.dx, y += s.dy);
            Frame(s.dt);
            bool folded = false;
            for (uint32_t i = 0; i + 1 < 9; ++i)
                for (uint32_t j = 0; j + 1 < 6; ++j) {
                    const PG50::TVec2 tl = p[j + 6 * i].position, tr = p[j + 1 + 6 * i].position,
                                      bl = p[j + 6 * (i + 1)].position;
                    folded = folded || (tr.x - tl.x) * (bl.y - tl.y) - (tr.y - tl.y) * (bl.x - tl.x) <= 0.0f;
                }
            if (folded) {
                ++foldedFrames;
                lastFolded = frame;
            }
            for (size_t k = 6; k < p.size(); ++k) ASSERT_GE(p[k].position.y, 0.0f) << k << " at frame " << frame;
            highestBottom = std::min(highestBottom, p[50].position.y);
        }
        // A violent push may turn a cell over for a frame; it never stays so.
        EXPECT_LE(foldedFrames, 2);
        EXPECT_LT(float(lastFolded) * s.dt, 0.2f);
        // The push follows the pointer's speed at any frame rate: a sweep of
        // 40, 120 pixels a 40 ms frame lifts the hem by some 15 pixels, about
        // as much as one of 16, 48 pixels a 16 ms frame does.
        if (s.dy < 0) {
            EXPECT_LT(highestBottom, hanging - 10.0f) << "the sweep lifts the curtain";
        }
    }
}

// The hall's curtain on a real display, where frames come at uneven steps up
// to the application's longest, against the same curtain at the usual 16 ms:
// left alone it hangs as still, and after a sweep of the pointer it swings no
// wider and dies down.
TEST_F(ClothFrame, UnevenStepsMoveTheCurtainAsTheUsualStepDoes) {
    const float uneven[] = {0.001f, 0.04f, 0.016f, 0.033f, 0.004f, 0.04f, 0.017f, 0.025f, 0.008f, 0.04f, 0.012f};
    const float usual[] = {0.016f};
    struct stSwing {
        float alone = 0.0f;  // left alone: the farthest any point gets from where it hung
        float early = 0.0f;  // after the sweep, in its first five seconds
        float late = 0.0f;   // and in the five seconds after fifteen
    };
    WritePng(dir.Path() + "/curtain.png", 160, 320, std::vector<uint32_t>(160 * 320, 0xFF804020u));
    for (const char* room : {"usual", "uneven"})
        WriteLocation(room,
                      "<object name='curtain' type='cloth' grid_width='6' grid_height='9' elasticity='0.5' "
                      "simulation_steps='10' snap_distance='30' reaction_force='6' anchor_side='top'><transform>"
                      "<position x='820' y='40'/></transform><gravity x='0' y='40'/>"
                      "<graphics source='curtain.png'/></object>");
    LoadList("<location id='usual' source='usual.xml' game_state='play'/>"
             "<location id='uneven' source='uneven.xml' game_state='play'/>");
    // A curtain of its own for each run, hung for five seconds at 16 ms.
    const auto swing = [&](const char* room, const float* steps, size_t count) {
        stSwing result;
        MoveTo(400, 600);
        ControllerTest::Enter(room);
        auto* curtain = dynamic_cast<cCloth*>(Find("curtain"));
        EXPECT_NE(curtain, nullptr);
        if (!curtain) return result;
        const std::vector<cCloth::stPoint>& p = curtain->GetPoints();
        Frames(300, 0.016f);
        const std::vector<cCloth::stPoint> hanging = p;
        const auto away = [&] {
            float most = 0.0f;
            for (size_t k = 0; k < p.size(); ++k)
                most = std::max(most, std::hypot(p[k].position.x - hanging[k].position.x,
                                                 p[k].position.y - hanging[k].position.y));
            return most;
        };
        // The steps in turn for the given time, the farthest kept from `from`
        // seconds on.
        const auto play = [&](float seconds, float from, float& most) {
            size_t next = 0;
            for (float t = 0.0f; t < seconds; next = (next + 1) % count) {
                Frame(steps[next]);
                t += steps[next];
                if (t > from) most = std::max(most, away());
            }
        };
        play(10.0f, 0.0f, result.alone);
        for (int x = 760; x <= 1000; x += 20) {
            MoveTo(x, 200);
            Frame(0.016f);
        }
        MoveTo(400, 600);
        play(5.0f, 0.0f, result.early);
        play(15.0f, 10.0f, result.late);
        return result;
    };
    const stSwing usually = swing("usual", usual, 1);
    const stSwing unevenly = swing("uneven", uneven, std::size(uneven));
    // At 16 ms the curtain still sways by a pixel or two five seconds after
    // it was hung, and a sweep swings it wide for a while.
    EXPECT_LT(usually.alone, 4.0f);
    EXPECT_GT(usually.early, 10.0f);
    EXPECT_LT(unevenly.alone, usually.alone + 1.0f) << "left alone, the curtain swings";
    EXPECT_LT(unevenly.early, usually.early * 1.5f) << "the sweep flings it";
    EXPECT_LT(unevenly.late, usually.late * 1.5f) << "it keeps swinging";
    EXPECT_LT(unevenly.late, unevenly.early * 0.6f) << "its swing does not die down";
}

}  // namespace
}  // namespace hoe_test
