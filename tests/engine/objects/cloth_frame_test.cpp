// The cloth under the pointer, in the controller's frame: a pointer moving
// close to free points pushes them along its motion and tells "OnDragged"; a
// still pointer or locked input pushes nothing.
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

}  // namespace
}  // namespace hoe_test
