// The cloth kind: the grid laid over its image, anchors, gravity, passes per
// frame, short frames, the cutscene's long steps, drawing, copies and grid sizes from data.
#include "engine/objects/mesh_fixture.h"
#include "objects/cloth.h"

namespace hoe_test {
namespace {

// Builds small cloths from XML and checks their points, links and mesh, both at rest and after
// Update has moved them. Curtain makes the common 4 x 3 grid, and most tests vary its attributes
// or the frame times passed to Update. Points are stored row by row, so column j of row i is index
// j + 4 * i, and a weight of 0 marks a point that is held in place. Simulated positions are in the
// cloth's own space, while mesh vertices also carry the object's position.
class Cloth : public MeshTest {
protected:
    // A cloth over a 300 x 200 picture on a 4 x 3 grid.
    std::unique_ptr<cCloth> Curtain(const std::string& attributes = "",
                                    const std::string& grid = "grid_width='4' grid_height='3'") {
        // The picture's size sets the grid spacing: 300 / (4 - 1) and 200 / (3 - 1) both give 100
        // pixels between neighbouring points. The round positions expected by the tests depend on
        // these numbers.
        Picture("cloth.png", 300, 200, 0xFF804020u);
        return Make<cCloth>("<object type='cloth' name='c' " + grid + " " + attributes +
                            "><graphics source='cloth.png'/></object>");
    }
};

TEST_F(Cloth, TheGridStartsEvenAndHangsFromItsTopRow) {
    auto cloth = Curtain();
    ASSERT_EQ(cloth->GetPoints().size(), 12u);
    // A 4 x 3 grid of points encloses 3 x 2 = 6 cells, hence 36.
    EXPECT_EQ(cloth->GetLinks().size(), 36u);  // six per cell
    for (uint32_t i = 0; i < 3; ++i)
        for (uint32_t j = 0; j < 4; ++j) {
            const cCloth::stPoint& p = cloth->GetPoints()[j + 4 * i];
            EXPECT_EQ(p.position, PG50::TVec2(100.0f * float(j), 100.0f * float(i))) << j << "," << i;
            // With no anchor_side given, the top row is pinned and the other points get the
            // default weight of 0.5.
            EXPECT_FLOAT_EQ(p.weight, i == 0 ? 0.0f : 0.5f);
        }
    // The picture is drawn by the grid only.
    EXPECT_FALSE(cloth->GetImage()->IsVisible());

    for (int frame = 0; frame < 30; ++frame) cloth->Update(0.02f);
    for (uint32_t j = 0; j < 4; ++j) {
        EXPECT_EQ(cloth->GetPoints()[j].position, PG50::TVec2(100.0f * float(j), 0.0f));
        // Index j + 8 is row 2, which was laid out at y = 200, so a larger y means the point has
        // dropped.
        EXPECT_GT(cloth->GetPoints()[j + 8].position.y, 200.0f) << "the bottom row falls";
    }
}

TEST_F(Cloth, SideWordsPinTheirEdges) {
    struct stCase {
        const char* text;
        uint32_t bits;
    };
    // The sides are bits: top 1, right 2, bottom 4, left 8. So "left right" is 8 + 2 = 10 and
    // "bottom-left" is 4 + 8 = 12. An unknown word pins nothing, whereas an empty attribute falls
    // back to the top edge.
    for (const stCase& c : {stCase{"left right", 10u}, stCase{"top", 1u}, stCase{"bottom-left", 12u},
                            stCase{"nowhere", 0u}, stCase{"", 1u}}) {
        SCOPED_TRACE(c.text);
        auto cloth = Curtain(std::string("anchor_side='") + c.text + "'");
        EXPECT_EQ(cloth->GetAnchorSides(), c.bits);
        for (uint32_t i = 0; i < 3; ++i)
            for (uint32_t j = 0; j < 4; ++j) {
                // A corner belongs to two edges and is pinned if either one is named; with 12,
                // point (0, 2) matches both the bottom and the left test.
                const bool pinned = (i == 0 && (c.bits & 1)) || (j == 3 && (c.bits & 2)) ||
                                    (i == 2 && (c.bits & 4)) || (j == 0 && (c.bits & 8));
                EXPECT_EQ(cloth->GetPoints()[j + 4 * i].weight == 0.0f, pinned) << j << "," << i;
            }
    }
}

TEST_F(Cloth, MorePassesMoveItFurtherAndTheCutsceneHoldsItInLongSteps) {
    // Each call builds a fresh cloth under its own host state, so no fall carries over to the
    // next. Point 9 is column 1 of the bottom row, a free point starting at y = 200, and the
    // result is how far one Update lowers it.
    auto fall = [&](int steps, float dt, const char* state) {
        host.stateName = state;
        auto cloth = Curtain("simulation_steps='" + std::to_string(steps) + "'");
        cloth->Update(dt);
        return cloth->GetPoints()[9].position.y - 200.0f;
    };
    EXPECT_GT(fall(10, 0.05f, ""), fall(1, 0.05f, "") * 5.0f);
    // In the cutscene state a step of 0.1 leaves the cloth exactly where it was, while 0.09 still
    // moves it. The same 0.1 step in the play state moves it too, so both the state and the length
    // matter.
    EXPECT_EQ(fall(10, 0.1f, "cutscene"), 0.0f);
    EXPECT_GT(fall(10, 0.09f, "cutscene"), 0.0f);
    EXPECT_GT(fall(10, 0.1f, "play"), 0.0f);
}

// A frame too short for the cloth's 16 ms tick moves no point, but the grid
// still follows its object.
TEST_F(Cloth, AShortFrameMovesNothingButTheGridFollowsItsObject) {
    auto cloth = Curtain();
    for (int frame = 0; frame < 10; ++frame) cloth->Update(0.016f);
    // A copy, not a reference, since the next Update works on the cloth's own points.
    const std::vector<cCloth::stPoint> before = cloth->GetPoints();
    cloth->SetPosition({50.0f, 30.0f});
    cloth->Update(0.004f);
    for (size_t k = 0; k < before.size(); ++k) EXPECT_EQ(cloth->GetPoints()[k].position, before[k].position) << k;
    const auto& vertices = cloth->GetMesh().GetVertices();
    // Vertex 1 belongs to a pinned top-row point at (100, 0), so the object's position of (50, 30)
    // puts it at exactly (150, 30). Vertex 9 is free to move and is therefore compared with its
    // saved position.
    EXPECT_EQ(vertices[1].pos, PG50::TVec3(150.0f, 30.0f, 0.0f));
    EXPECT_FLOAT_EQ(vertices[9].pos.x, before[9].position.x + 50.0f);
    EXPECT_FLOAT_EQ(vertices[9].pos.y, before[9].position.y + 30.0f);
}

TEST_F(Cloth, DrawsOneIndexedListWithTheWorldAlpha) {
    auto parent = Make("<object><object type='cloth' name='c' grid_width='4' grid_height='3'>"
                       "<graphics source='cloth.png'/></object></object>",
                       false);
    // The picture has to exist before LoadResources runs on the parent.
    Picture("cloth.png", 300, 200, 0xFF804020u);
    parent->SetOpacity(0.5f);
    parent->LoadResources();
    auto* cloth = dynamic_cast<cCloth*>(parent->GetChildAt(0));
    ASSERT_NE(cloth, nullptr);
    parent->Draw();
    const auto draws = DrawsOf(cloth->GetImage()->GetTexture().get());
    ASSERT_EQ(draws.size(), 1u) << "the mesh alone, not the image's quad";
    EXPECT_EQ(draws[0]->state.primitive, PG50::TRenderer::kTriangleList);
    EXPECT_EQ(draws[0]->indices.size(), 6u * 3u * 2u);
    EXPECT_FALSE(draws[0]->state.textureQuad);
    for (const auto& v : draws[0]->vertices) {
        // The parent's opacity of 0.5 reaches the child's vertices as 0.5 * 255, rounded to 128.
        // Red stays at 255, so the opacity changes the alpha without darkening the colour.
        EXPECT_EQ(v.color.a(), 128);
        EXPECT_EQ(v.color.r(), 255);
    }
}

TEST_F(Cloth, ACopyRebuildsItsMesh) {
    auto cloth = Curtain("anchor_side='left' elasticity='0.25'");
    for (int frame = 0; frame < 10; ++frame) cloth->Update(0.05f);
    std::unique_ptr<cObject> copy(CreateObjectByClassCode(cloth->GetClassCode()));
    auto* twin = dynamic_cast<cCloth*>(copy.get());
    ASSERT_NE(twin, nullptr);
    twin->CopyFrom(*cloth);
    EXPECT_EQ(twin->GetAnchorSides(), 8u);
    ASSERT_EQ(twin->GetPoints().size(), 12u);
    ASSERT_NE(twin->GetImage(), nullptr);
    // The twin needs an image object of its own, hidden like the source's so that the picture is
    // not drawn a second time beside the mesh.
    EXPECT_NE(twin->GetImage(), cloth->GetImage());
    EXPECT_FALSE(twin->GetImage()->IsVisible());
    // Laid out afresh, not the source's fallen points.
    EXPECT_EQ(twin->GetPoints()[11].position, PG50::TVec2(300.0f, 200.0f));
    // Point 11 is the bottom right corner, away from the pinned left edge, so its weight shows
    // that the elasticity was copied.
    EXPECT_FLOAT_EQ(twin->GetPoints()[11].weight, 0.25f);
    EXPECT_EQ(twin->GetMesh().GetIndices().size(), 36u);
}

TEST_F(Cloth, GridSizesOutOfBoundsKeepTheDefault) {
    struct stCase {
        const char* width;
        const char* height;
        uint32_t expectedW, expectedH;
    };
    // Each side may run from 2 to 256. One bad side discards both: "257" by "2" gives 4 x 4, not 4
    // x 2.
    for (const stCase& c : {stCase{"1", "3", 4, 4}, stCase{"0", "0", 4, 4}, stCase{"-1", "5", 4, 4},
                            stCase{"257", "2", 4, 4}, stCase{"256", "256", 256, 256}, stCase{"2", "256", 2, 256}}) {
        SCOPED_TRACE(std::string(c.width) + " x " + c.height);
        PG50::pfDebugCaptureBegin();
        auto cloth = Curtain("", std::string("grid_width='") + c.width + "' grid_height='" + c.height + "'");
        ASSERT_TRUE(cloth);
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(cloth->GetGridWidth(), c.expectedW);
        EXPECT_EQ(cloth->GetGridHeight(), c.expectedH);
        EXPECT_EQ(cloth->GetPoints().size(), size_t(c.expectedW) * c.expectedH);
        // The warning must appear exactly when the default is used. Testing for a width of 4 is
        // enough, because the accepted cases have widths of 256 and 2; a new valid case 4 wide
        // would break this check.
        EXPECT_EQ(debug.find("cannot be drawn") != std::string::npos, c.expectedW == 4) << debug;
    }
    auto steps = Curtain("simulation_steps='5000000'");
    // An excessive pass count is cut to the maximum instead of being replaced by a default, unlike
    // the grid sizes.
    EXPECT_EQ(steps->GetSimulationSteps(), cCloth::kMaxSimulationSteps);
}

TEST_F(Cloth, WithoutAPictureOnlyItsChildrenDraw) {
    Picture("child.png", 8, 8);
    PG50::pfDebugCaptureBegin();
    auto cloth = Make<cCloth>("<object type='cloth' name='bare'><graphics type='particle_system'/>"
                              "<object name='kid'><graphics source='child.png'/></object></object>");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("cloth bare has no picture"), std::string::npos) << debug;
    EXPECT_EQ(cloth->GetImage(), nullptr);
    cloth->Update(0.02f);
    cloth->Draw();
    // A single draw in total shows that the cloth adds no mesh of its own when it has no image,
    // yet still draws its child.
    ASSERT_EQ(dev->draws.size(), 1u);
    EXPECT_TRUE(dev->draws[0].state.textureQuad) << "the child's picture";
}

}  // namespace
}  // namespace hoe_test
