// The distortion kind: the still grid over its image, the circling texture
// coordinates of the inner vertices, a video's picture uploaded first, and
// the image left as it was by the draw.
#include <cmath>

#include "engine/media/video_fixture.h"
#include "engine/objects/mesh_fixture.h"
#include "objects/distortion.h"

namespace hoe_test {
namespace {

// Each test loads a distortion of 5 by 4 vertices over a 64 by 32 picture, steps it with Update
// and compares the vertices' texture coordinates with GridUV, the mesh's still grid. Draw is
// judged by the draws the device recorded. Vertices and grid points share one order, row by row,
// so column j of row i is index j + 5 * i.
class Distortion : public MeshTest {
protected:
    std::unique_ptr<cDistortion> Ripple(const std::string& attributes, const std::string& graphics = "") {
        Picture("water.png", 64, 32, 0xFF2060A0u);
        // The grid attributes count vertices, not cells: 5 by 4 vertices give the 4 by 3 cells
        // that the index count relies on.
        return Make<cDistortion>("<object type='distortion' name='d' grid_width='5' grid_height='4' " + attributes +
                                 ">" + (graphics.empty() ? "<graphics source='water.png'/>" : graphics) +
                                 "</object>");
    }
    // True for columns 1 to 3 of rows 1 and 2, so 6 of the 20 vertices may move and the other 14
    // form the fixed border.
    static bool Inner(uint32_t j, uint32_t i) { return i > 0 && i < 3 && j > 0 && j < 4; }
};

TEST_F(Distortion, RadiusZeroShowsThePictureAsItIs) {
    // The speed is not zero, so it must be the radius alone that keeps the picture still.
    auto d = Ripple("radius='0' distortion_speed='3'");
    const cGridMesh& mesh = d->GetMesh();
    for (int frame = 0; frame < 5; ++frame) {
        d->Update(0.1f);
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t j = 0; j < 5; ++j) {
                const PG50::TVec2 uv = mesh.GetVertices()[j + 5 * i].uv;
                EXPECT_NEAR(uv.x, mesh.GridUV(j, i).x, 1e-6f);
                EXPECT_NEAR(uv.y, mesh.GridUV(j, i).y, 1e-6f);
            }
    }
    // The corners are the picture's (one texel in at the top and bottom).
    EXPECT_EQ(mesh.GridUV(0, 0), PG50::TVec2(0.0f, 1.0f / 32.0f));
    EXPECT_EQ(mesh.GridUV(4, 3), PG50::TVec2(1.0f, 1.0f - 1.0f / 32.0f));
}

TEST_F(Distortion, InnerVerticesCircleAndTheBorderStays) {
    auto d = Ripple("radius='8' distortion_speed='2'");
    const cGridMesh& mesh = d->GetMesh();
    const PG50::TVec2 size = mesh.GetUVBottomRight() - mesh.GetUVTopLeft();
    for (int frame = 0; frame < 4; ++frame) {
        d->Update(0.25f);
        for (uint32_t i = 0; i < 4; ++i)
            for (uint32_t j = 0; j < 5; ++j) {
                const size_t k = j + 5 * i;
                // The phase is read back after Update, so the test checks how the coordinates
                // follow from it and fixes neither its start nor its rate.
                const float phase = d->GetGridPoints()[k].phase;
                PG50::TVec2 expected = mesh.GridUV(j, i);
                if (Inner(j, i)) {
                    // The radius is in picture pixels and becomes a share of the mesh's range: 8 /
                    // 64 = 0.125 across and 8 / 32 = 0.25 down.
                    expected.x += std::cos(phase) * 8.0f / 64.0f * size.x;
                    expected.y += std::sin(phase) * 8.0f / 32.0f * size.y;
                }
                EXPECT_NEAR(mesh.GetVertices()[k].uv.x, expected.x, 1e-5f) << j << "," << i;
                EXPECT_NEAR(mesh.GetVertices()[k].uv.y, expected.y, 1e-5f) << j << "," << i;
            }
    }
    // Grid points: 64 / 4 = 16 across, the rows spread over the whole height.
    EXPECT_EQ(d->GetGridPoints()[4 + 5 * 3].x, 64.0f);
    EXPECT_EQ(d->GetGridPoints()[4 + 5 * 3].y, 32.0f);
    // Index 5 starts row 1. Three equal gaps would put it at 10.67, yet it is 10 while the last
    // row ends at 32, so don't take the row step to be 32 / 3.
    EXPECT_FLOAT_EQ(d->GetGridPoints()[5].y, 10.0f);
}

TEST_F(Distortion, ASourceRectangleIsMappedOnce) {
    // The right half of the picture: the mesh's corners are that half's.
    auto d = Ripple("", "<graphics source='water.png'><source_rect x='32' y='0' w='32' h='32'/></graphics>");
    d->Update(0.0f);
    const cGridMesh& mesh = d->GetMesh();
    // 32 / 64 = 0.5 is the left edge of the right half. Mapping the rectangle a second time would
    // give 0.5 + 0.5 * 0.5 = 0.75.
    EXPECT_FLOAT_EQ(mesh.GetVertices()[0].uv.x, 0.5f);
    EXPECT_FLOAT_EQ(mesh.GetVertices()[4].uv.x, 1.0f);
    // Grid points are measured from the rectangle's own left edge, so the last column is at its
    // width of 32 and not at 64.
    EXPECT_EQ(d->GetGridPoints()[4].x, 32.0f);
}

TEST_F(Distortion, DrawingLeavesTheImageAsItWasAndTakesNoHits) {
    auto d = Ripple("radius='4'");
    cGraphics* image = d->GetImage();
    ASSERT_NE(image, nullptr);
    EXPECT_FALSE(image->IsEnabled());
    image->SetVisible(false, 0.0f);
    image->SetVisible(true, 2.0f);  // fading in
    // A quarter of the two second fade, which leaves the opacity strictly between 0 and 1. At
    // either end a draw that reset it could go unnoticed.
    d->Update(0.5f);
    const float opacity = image->GetOpacity();
    ASSERT_GT(opacity, 0.0f);
    ASSERT_LT(opacity, 1.0f);
    d->Draw();
    EXPECT_TRUE(image->IsVisible());
    EXPECT_EQ(image->GetOpacity(), opacity);
    d->Update(0.5f);
    EXPECT_GT(image->GetOpacity(), opacity) << "the fade runs on";

    const auto draws = DrawsOf(image->GetTexture().get());
    ASSERT_EQ(draws.size(), 1u) << "the mesh, and no quad of the image";
    // Two triangles of three indices for each of the 4 by 3 cells, 72 in all.
    EXPECT_EQ(draws[0]->indices.size(), 6u * 4u * 3u);
    EXPECT_TRUE(draws[0]->state.repeatU && draws[0]->state.repeatV);
    // The default effect is shared by other 2D drawing, so the repeat mode that the mesh was drawn
    // with must not stay set on it.
    EXPECT_EQ(PG50::TRenderer::GetInstance()->GetDefault2dEffect()->GetTextureMapModeU(), 0);

    // A hidden image draws no mesh.
    dev->Clear();
    image->SetVisible(false, 0.0f);
    d->Draw();
    EXPECT_TRUE(dev->draws.empty());
    EXPECT_FALSE(image->IsVisible());
}

TEST_F(Distortion, AVideoUploadsItsNewPictureForTheMesh) {
    dir.Write("assets/red.ogv", FlatClip(32, 32, 0, 81, 90, 240));
    auto d = Ripple("radius='2'", "<graphics type='video' source='red.ogv'/>");
    cGraphics* video = d->GetImage();
    ASSERT_NE(video, nullptr);
    ASSERT_TRUE(video->GetTexture());
    // Without a picture waiting here, the clean flag after Draw would prove nothing.
    ASSERT_TRUE(video->IsFrameDirty());
    d->Update(0.0f);
    d->Draw();
    EXPECT_FALSE(video->IsFrameDirty());
    const auto draws = DrawsOf(video->GetTexture().get());
    ASSERT_EQ(draws.size(), 1u);
    const std::vector<uint32_t> texels = Texels(video->GetTexture());
    ASSERT_FALSE(texels.empty());
    // Index 16 * 32 + 16 = 528 is the texel in the middle of the 32 by 32 picture. The tolerance
    // allows for the clip's lossy colours.
    EXPECT_TRUE(Near(texels[16 * 32 + 16], 0xFFFF0000u, 24)) << std::hex << texels[16 * 32 + 16];
}

}  // namespace
}  // namespace hoe_test
