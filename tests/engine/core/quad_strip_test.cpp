/*
 * Draws rectangles through a renderer whose device records what it is given, then compares the
 * recorded vertices and state with worked values; a second test checks the parameters built by
 * MakeDrawParams. The renderer takes ownership of the device, so the test reads it through a raw
 * pointer and must finish before DestroyInstance.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/geometry.h"
#include "core/quad_strip.h"
#include "gl/recording_device.h"
#include "pg50/renderer.h"

using namespace PG50;

namespace {

TEST(QuadStrip, FillsTheRectangleUntexturedInItsColour) {
    cQuadStrip early;  // made before any renderer: draws once one exists
    early.Draw(0, 0, 1, 1);

    auto owned = std::make_unique<gl::TRecordingDevice>(100, 100);
    gl::TRecordingDevice* dev = owned.get();
    TRenderer* r = TRenderer::CreateInstance(std::move(owned));
    // Gives the effect a texture first, so finding none afterwards proves that Draw removed it.
    r->GetDefault2dEffect()->SetTexture(TTexture::Create(2, 2, true, 0));
    r->SetWorldMatrix(TMat4::FromMat3(TMat3::Translation(100, 0)));

    cQuadStrip strip;
    EXPECT_EQ(strip.GetColor(), TColor32(0xFFFFFFFFu));
    strip.SetColor(TColor32(0x80102030u));
    strip.Draw(10, 20, 30, 40);
    early.Draw(0, 0, 1, 1);

    EXPECT_FALSE(r->GetDefault2dEffect()->GetTexture());
    // Three Draw calls but two records: the one made before the renderer existed left nothing.
    ASSERT_EQ(dev->draws.size(), 2u);
    const auto& d = dev->draws[0];
    EXPECT_EQ(d.state.primitive, TRenderer::kTriangleStrip);
    EXPECT_EQ(d.state.textureHandle, 0u);
    ASSERT_EQ(d.vertices.size(), 4u);
    EXPECT_EQ(d.vertices[0].pos, TVec3(110, 20, 0));
    // The arguments are x, y, width, height: 100 + 10 + 30 = 140 across, and 20 + 40 = 60 down.
    EXPECT_EQ(d.vertices[1].pos, TVec3(140, 20, 0));
    EXPECT_EQ(d.vertices[2].pos, TVec3(110, 60, 0));
    EXPECT_EQ(d.vertices[3].pos, TVec3(140, 60, 0));
    for (const auto& v : d.vertices) EXPECT_EQ(v.color, TColor32(0x80102030u));
    EXPECT_EQ(d.indices.size(), 6u);
    TRenderer::DestroyInstance();
}

TEST(MakeDrawParams, PlacesScalesAndLeavesTheRestAtDefaults) {
    const stDrawParams p = MakeDrawParams(TVec2(12, -3), 0.25f, 2.0f);
    EXPECT_EQ(p.matrix, TMat3(2, 0, 0, 0, 2, 0, 12, -3, 1));
    EXPECT_EQ(p.point, TVec2(0, 0));
    EXPECT_EQ(p.r + p.g + p.b + p.a, 4.0f);
    EXPECT_EQ(p.alpha, 0.25f);
    EXPECT_EQ(p.sourceRect, TRect(0, 0, 0, 0));
    EXPECT_EQ(p.flags, 0);
    EXPECT_EQ(p.blendMode, -1);
    EXPECT_EQ(MakeDrawParams(TVec2(1, 2), 1.0f, 1.0f).matrix, TMat3::Translation(1, 2));
}

}  // namespace
