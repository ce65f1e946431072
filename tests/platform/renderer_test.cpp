// TRenderer's own logic against the recording device: world matrix, blend
// mode normalisation, primitive expansion, clipping and render targets.
#include <gtest/gtest.h>

#include <memory>

#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"

using namespace PG50;

namespace {

// Runs a TRenderer against a recording device of 200 by 100 and checks what reached that device:
// vertices, indices, draw state, fills and targets. SetUp hands the device to the renderer and
// keeps a plain pointer for reading the records, which must not be used once TearDown has
// destroyed the renderer. Every test starts with a new renderer and device, so the draw counts in
// the tests start from zero.
class RendererTest : public testing::Test {
protected:
    void SetUp() override {
        auto device = std::make_unique<gl::TRecordingDevice>(200, 100);
        // Taken before the move below, which leaves the unique_ptr empty.
        dev = device.get();
        r = TRenderer::CreateInstance(std::move(device));
        pfDebugSetQuiet(true);
    }
    void TearDown() override {
        TRenderer::DestroyInstance();
        pfDebugSetQuiet(false);
    }
    gl::TRecordingDevice* dev = nullptr;
    TRenderer* r = nullptr;
};

TEST_F(RendererTest, TextureDrawAppliesWorldMatrixColourAndBlend) {
    TTextureRef t = TTexture::Create(10, 20, true, 0);
    // The draw's own matrix applies first, then this one, which scales before it moves. The far
    // corner (10,20) goes to (11,21), then (22,63), then (27,70).
    r->SetWorldMatrix(TMat4::FromMat3(TMat3::Scale(2, 3) * TMat3::Translation(5, 7)));
    struct Case {
        int blend;
        int drawn;
    } cases[] = {{-1, 0}, {0, 0}, {1, 0}, {2, 2}, {3, 3}, {4, 4}, {5, 0}, {6, 6}, {99, 0}};
    for (const Case& c : cases) {
        TDrawParams p;
        p.matrix = TMat3::Translation(1, 1);
        p.r = 1;
        p.g = 0.5f;
        p.b = 0;
        p.a = 0.5f;
        p.alpha = 0.5f;
        p.blendMode = c.blend;
        t->Draw(p);
    }
    ASSERT_EQ(dev->draws.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(dev->draws[i].state.blendMode, cases[i].drawn);
    const auto& d = dev->draws[0];
    EXPECT_TRUE(d.state.textureQuad);
    EXPECT_EQ(d.state.texture, t.get());
    EXPECT_FALSE(d.state.repeatU || d.state.repeatV);
    ASSERT_EQ(d.vertices.size(), 4u);
    EXPECT_EQ(d.vertices[0].pos, TVec3(7, 10, 0));   // (1,1) scaled (2,3) moved (5,7)
    EXPECT_EQ(d.vertices[2].pos, TVec3(27, 70, 0));  // (11,21)
    EXPECT_EQ(d.vertices[2].uv, TVec2(1, 1));
    // Green is 0.5 * 255 = 127.5, rounded to 128. The two alphas multiply: 0.5 * 0.5 * 255 =
    // 63.75, rounded to 64.
    EXPECT_EQ(d.vertices[0].color, TColor32(255, 128, 0, 64));
    EXPECT_EQ(d.indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3}));
    EXPECT_EQ(d.state.scissor, TRect(0, 0, 200, 100));
}

TEST_F(RendererTest, PrimitivesExpandToTrianglesAndBadIndicesAreSkipped) {
    TTransformedLitVert v[5] = {};
    for (int i = 0; i < 5; ++i) v[i].pos = TVec3(float(i), 0, 0);
    const TVertexSet set(v, 5);
    r->GetEffect()->SetBlendMode(2);
    r->GetDefault2dEffect()->SetTextureMapMode(1, 0);

    r->DrawVertices(TRenderer::kTriangleList, set);
    r->DrawVertices(TRenderer::kTriangleStrip, set);
    r->DrawVertices(TRenderer::kTriangleFan, set);
    // Records no draw at all, so the six calls here leave five entries.
    r->DrawVertices(3, set);  // not a drawn type
    // As a list these are the triangles (0,1,2), (2,9,3) and (4,3,1). With five vertices, index 9
    // drops the whole middle triangle, not just one corner.
    const uint16_t idx[] = {0, 1, 2, 2, 9, 3, 4, 3, 1};
    r->DrawIndexedVertices(TRenderer::kTriangleList, set, idx, 9);
    r->DrawIndexedVertices(TRenderer::kTriangleFan, set, idx, 4);

    ASSERT_EQ(dev->draws.size(), 5u);
    // Five vertices hold one complete triangle; the leftover 3 and 4 are ignored.
    EXPECT_EQ(dev->draws[0].indices, (std::vector<uint32_t>{0, 1, 2}));
    // Strip triangles keep ascending order, so the winding is not flipped on every second one.
    EXPECT_EQ(dev->draws[1].indices, (std::vector<uint32_t>{0, 1, 2, 1, 2, 3, 2, 3, 4}));
    EXPECT_EQ(dev->draws[2].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 3, 0, 3, 4}));
    EXPECT_EQ(dev->draws[3].indices, (std::vector<uint32_t>{0, 1, 2, 4, 3, 1}));  // 9 is out of range
    // The fan reads only the first four indices, 0, 1, 2, 2. Its second triangle repeats a corner
    // and is still sent.
    EXPECT_EQ(dev->draws[4].indices, (std::vector<uint32_t>{0, 1, 2, 0, 2, 2}));
    // The state keeps the primitive asked for, though the indices are already a plain triangle
    // list.
    EXPECT_EQ(dev->draws[1].state.primitive, TRenderer::kTriangleStrip);
    EXPECT_EQ(dev->draws[0].state.blendMode, 2);
    EXPECT_TRUE(dev->draws[0].state.repeatU);
    EXPECT_FALSE(dev->draws[0].state.repeatV);
    EXPECT_EQ(dev->draws[0].state.textureHandle, 0u);
}

TEST_F(RendererTest, ClippingPushPopAndViewportMakeTheScissor) {
    EXPECT_EQ(r->GetViewport(), TRect(0, 0, 200, 100));
    EXPECT_EQ(r->GetClippingRectangle(), TRect(0, 0, 200, 100));
    r->SetViewport(TRect(0, 0, 150, 100));
    r->PushClippingRectangle(TRect(-10, 20, 180, 60));
    r->PushClippingRectangle(TRect(5, 5, 6, 6));
    // The top rectangle replaces the one beneath: the two do not overlap, so an intersection would
    // be empty.
    EXPECT_EQ(r->GetClippingRectangle(), TRect(5, 5, 6, 6));
    r->PopClippingRectangle();
    EXPECT_EQ(r->GetClippingRectangle(), TRect(-10, 20, 180, 60));

    TTransformedLitVert v[3] = {};
    r->DrawVertices(TRenderer::kTriangleList, TVertexSet(v, 3));
    r->FillRect(TRect(0, 0, 1000, 1000), TColor(0, 0, 0, 1));
    ASSERT_EQ(dev->draws.size(), 1u);
    // The pushed rectangle is stored as given and cut to the viewport only when drawing: left -10
    // becomes 0, right 180 becomes 150.
    EXPECT_EQ(dev->draws[0].state.scissor, TRect(0, 20, 150, 60));
    ASSERT_EQ(dev->fills.size(), 1u);
    EXPECT_EQ(dev->fills[0].rect, TRect(0, 20, 150, 60));
    EXPECT_EQ(dev->fills[0].color, TColor32(0xFF000000u));

    r->PopClippingRectangle();
    r->PopClippingRectangle();  // nothing left: no change
    // The base rectangle has followed SetViewport, so its width is 150, not the initial 200.
    EXPECT_EQ(r->GetClippingRectangle(), TRect(0, 0, 150, 100));
    r->SetClippingRectangle(TRect(300, 0, 400, 10));  // off the target: nothing drawn
    r->DrawVertices(TRenderer::kTriangleList, TVertexSet(v, 3));
    EXPECT_EQ(dev->draws.size(), 1u);
}

TEST_F(RendererTest, RenderTargetsSwitchAndRestoreState) {
    const TMat4 screen = TMat4::FromMat3(TMat3::Scale(2, 2));
    ASSERT_TRUE(r->BeginDraw());
    EXPECT_FALSE(r->BeginDraw());  // one frame at a time
    r->SetWorldMatrix(screen);
    r->SetClippingRectangle(TRect(10, 10, 20, 20));

    // Failures leave the screen as the target.
    EXPECT_FALSE(r->BeginRenderTarget(TTextureRef()));
    EXPECT_FALSE(r->BeginRenderTarget(TTexture::Get("missing.png")));
    dev->failTargets = true;
    TTextureRef target = TTexture::Create(32, 16, true, TTexture::kTypeRenderTarget);
    // The refusal is not remembered by the texture: the same one is accepted below once the device
    // stops failing.
    EXPECT_FALSE(r->BeginRenderTarget(target));
    EXPECT_FALSE(r->IsRenderingToTexture());
    EXPECT_EQ(dev->CurrentTarget(), 0u);
    EXPECT_FALSE(r->EndRenderTarget());

    dev->failTargets = false;
    ASSERT_TRUE(r->BeginRenderTarget(target));
    EXPECT_FALSE(r->BeginRenderTarget(target));  // already a target
    // A target starts with its own state, identity matrix and full 32 by 16 area, whatever the
    // screen had set.
    EXPECT_EQ(r->GetWorldMatrix(), TMat4::Identity());
    EXPECT_EQ(r->GetViewport(), TRect(0, 0, 32, 16));
    EXPECT_EQ(r->GetClippingRectangle(), TRect(0, 0, 32, 16));
    TTransformedLitVert v[3] = {};
    r->DrawVertices(TRenderer::kTriangleList, TVertexSet(v, 3));
    ASSERT_TRUE(r->EndRenderTarget());
    r->DrawVertices(TRenderer::kTriangleList, TVertexSet(v, 3));
    r->EndDraw(true);

    ASSERT_EQ(dev->draws.size(), 2u);
    EXPECT_NE(dev->draws[0].target, 0u);
    EXPECT_EQ(dev->draws[0].state.scissor, TRect(0, 0, 32, 16));
    EXPECT_EQ(dev->draws[1].target, 0u);
    // The clip set before the target was begun is back without being set again.
    EXPECT_EQ(dev->draws[1].state.scissor, TRect(10, 10, 20, 20));
    EXPECT_EQ(r->GetWorldMatrix(), screen);
    EXPECT_EQ(dev->framesPresented, 1);

    // The earlier frame has ended, so this refusal comes from the device and not from an open
    // frame.
    dev->failFrames = true;
    EXPECT_FALSE(r->BeginDraw());
}

TEST_F(RendererTest, OptionsAreKeptAsText) {
    EXPECT_EQ(r->GetOption("width"), "");
    r->SetOption("width", "4096");
    EXPECT_EQ(r->GetOption("width"), "4096");
}

}  // namespace
