// The mesh and texture kinds drawn on the real OpenGL device (llvmpipe on the
// offscreen video driver) over a blue backdrop, checked by the pixels the
// scene must give.
#include <cstdlib>

#include "engine/objects/mesh_fixture.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "objects/alpha_mask.h"
#include "objects/cloth.h"
#include "objects/distortion.h"
#include "objects/surface.h"

namespace hoe_test {
namespace {

// Draws one object over a solid blue picture on a real GL device and judges it by the pixels read
// back. Show renders the frame and fills the pixel buffer, which At and Near then read, so each
// test must call Show before it checks a point. The test points are worked out from the object's
// position in its XML plus an offset inside its picture, and blue at a point means that the object
// left it uncovered.
constexpr int kW = 160;
constexpr int kH = 120;
constexpr uint32_t kBlue = 0xFF2040C0u;

// Signed channels, so that the differences taken in Near can go below zero before std::abs.
struct stRgb {
    int r, g, b;
};

class MeshGL : public MeshTest {
protected:
    // The base SetUp registers the kinds and installs a recording renderer; that renderer is then
    // destroyed and one on the GL device takes its place. The inherited dev belongs to the
    // replaced device, so tests here check pixels and not recorded draws. The backdrop is made
    // last because its picture has to load through the GL renderer.
    void SetUp() override {
        MeshTest::SetUp();
        PG50::TRenderer::DestroyInstance();
        auto context = PG50::gl::TGLContext::CreateOffscreen(kW, kH);
        ASSERT_TRUE(context) << "no GL context on this video driver";
        r = PG50::TRenderer::CreateInstance(PG50::gl::TGLDevice::Create(std::move(context)));
        Picture("back.png", kW, kH, kBlue);
        backdrop = Make("<object><graphics source='back.png'/></object>");
    }

    // One frame: the backdrop, then the object; the screen read back.
    void Show(cObject& object) {
        // A failed ASSERT returns from Show only, not from the test that called it.
        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(PG50::TRect(0, 0, kW, kH), PG50::TColor(0, 0, 0, 1));
        backdrop->Draw();
        object.Draw();
        r->End2d();
        r->EndDraw(true);
        // Setting HOE_MESH_SHOT to a path keeps a picture of the frame. Each Show writes to the
        // same path, so run a single test to keep its picture.
        if (const char* shot = std::getenv("HOE_MESH_SHOT")) r->SaveScreenshot(shot);
        int w = 0, h = 0;
        ASSERT_TRUE(r->ReadScreen(pixels, w, h));
        // At uses kW as the row length of the buffer, so a different width would make it read the
        // wrong pixels.
        ASSERT_EQ(w, kW);
    }
    stRgb At(int x, int y) const {
        // Pixels are 0xAARRGGBB and the alpha is dropped: kBlue, 0xFF2040C0, gives 32, 64, 192.
        const uint32_t p = pixels[size_t(y) * kW + size_t(x)];
        return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    }
    // Each channel may differ by tol on its own, which leaves room for rounding and filtering in
    // the GL driver.
    testing::AssertionResult Near(int x, int y, uint32_t argb, int tol = 6) const {
        const stRgb c = At(x, y);
        const stRgb e{int((argb >> 16) & 0xFF), int((argb >> 8) & 0xFF), int(argb & 0xFF)};
        if (std::abs(c.r - e.r) <= tol && std::abs(c.g - e.g) <= tol && std::abs(c.b - e.b) <= tol)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "(" << x << ", " << y << ") is " << c.r << " " << c.g << " " << c.b;
    }

    PG50::TRenderer* r = nullptr;
    std::unique_ptr<cObject> backdrop;
    std::vector<uint32_t> pixels;
};

// The surface covers x 40 to 120 and y 30 to 90, so its ellipse has its centre at (80, 60) and
// half axes of 40 and 30. The 16 x 16 child at (8, 22) lands on (48, 52), which puts its middle at
// (56, 60). The corner point (41, 31) is 39 and 29 away from the centre, well outside the ellipse.
TEST_F(MeshGL, ASurfaceShowsItsContentInTheEllipseOnly) {
    Picture("red.png", 80, 60, 0xFFE02020u);
    Picture("green.png", 16, 16, 0xFF20E020u);
    auto s = Make<cSurface>(
        "<object type='surface' width='80' height='60'><transform><position x='40' y='30'/></transform>"
        "<graphics source='red.png'/>"
        "<object name='mark'><transform><position x='8' y='22'/></transform><graphics source='green.png'/></object>"
        "</object>");
    s->Update(0.0f);
    Show(*s);
    EXPECT_TRUE(Near(80, 60, 0xFFE02020u)) << "the centre";
    EXPECT_TRUE(Near(56, 60, 0xFF20E020u)) << "the child at its place";
    for (const auto& [x, y] : {std::pair{41, 31}, {118, 31}, {41, 88}, {118, 88}}) {
        EXPECT_TRUE(Near(x, y, kBlue)) << "a corner of the box shows what lies behind";
    }
    EXPECT_TRUE(Near(20, 20, kBlue));
}

TEST_F(MeshGL, AClothAndARippleDrawTheirPictures) {
    // Left half red, right half green.
    Picture("halves.png", 64, 32, [](int x, int) { return x < 32 ? 0xFFE02020u : 0xFF20E020u; });
    auto scene = Make("<object>"
                      "<object type='cloth' grid_width='5' grid_height='4'>"
                      "<transform><position x='10' y='10'/></transform><graphics source='halves.png'/></object>"
                      "<object type='distortion' grid_width='6' grid_height='5' radius='3'>"
                      "<transform><position x='80' y='70'/></transform><graphics source='halves.png'/></object>"
                      "</object>");
    scene->Update(0.02f);
    Show(*scene);
    // The points lie 12 and 52 pixels into a picture whose colours meet at 32, so each is 20
    // pixels from the seam and a small movement of the mesh does not change its colour.
    EXPECT_TRUE(Near(10 + 12, 10 + 16, 0xFFE02020u));
    EXPECT_TRUE(Near(10 + 52, 10 + 16, 0xFF20E020u));
    EXPECT_TRUE(Near(80 + 12, 70 + 16, 0xFFE02020u));
    EXPECT_TRUE(Near(80 + 52, 70 + 16, 0xFF20E020u));
    // The point (42, 86) is below the cloth, which ends near y 42, and left of the ripple, which
    // starts near x 80.
    EXPECT_TRUE(Near(10 + 32, 70 + 16, kBlue)) << "between them";
}

TEST_F(MeshGL, AMaskShowsItsPictureThroughItsOpeningOnly) {
    // A 40 x 40 mask opaque in its middle 20 x 20; a white picture under it.
    Picture("mask.png", 40, 40,
            [](int x, int y) { return x >= 10 && x < 30 && y >= 10 && y < 30 ? 0xFF000000u : 0x00000000u; });
    Picture("white.png", 40, 40, 0xFFF0F0F0u);
    auto m = Make<cAlphaMask>("<object type='alphamask'><transform><position x='60' y='40'/></transform>"
                              "<graphics name='alpha_mask' source='mask.png'/><graphics source='white.png'/>"
                              "</object>");
    Show(*m);
    // With the mask at (60, 40) its opening covers x 70 to 89 and y 50 to 69. The other two points
    // are 4 and 36 pixels into the mask, where the white picture also lies, so blue there shows
    // that the mask cut it away.
    EXPECT_TRUE(Near(80, 60, 0xFFF0F0F0u));
    EXPECT_TRUE(Near(64, 44, kBlue));
    EXPECT_TRUE(Near(96, 76, kBlue));
}

}  // namespace
}  // namespace hoe_test
