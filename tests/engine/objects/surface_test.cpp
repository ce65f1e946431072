// The surface kind: texture sizes, the fan, the texture's life by visibility,
// alpha and unloading, the subtree rendered in local coordinates, and the
// pool left behind.
#include "engine/objects/mesh_fixture.h"
#include "objects/surface.h"

namespace hoe_test {
namespace {

using Surface = MeshTest;

// The attributes are pasted in unescaped, so callers pass ready name='value' pairs; inner becomes
// the child elements of the surface.
std::string SurfaceXml(const std::string& attributes, const std::string& inner = "") {
    return "<object type='surface' name='s' " + attributes + ">" + inner + "</object>";
}

TEST_F(Surface, TextureSidesArePowersOfTwoAboveTheContent) {
    struct stCase {
        int width, height;
        uint32_t tw, th;
    };
    // A side must be strictly larger than its content: 1024 gives 2048, while 1023 gives 1024 and
    // 5 gives 8. The last case pins 2048 for a height of 100000, although a width of 3000 gets
    // 4096.
    for (const stCase& c : {stCase{800, 600, 1024, 1024}, stCase{1024, 1024, 2048, 2048}, stCase{3000, 5, 4096, 8},
                            stCase{1, 1023, 2, 1024}, stCase{2047, 100000, 2048, 2048}}) {
        // Names the failing size, since the expectations below print only the texture side.
        SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
        auto s = Make<cSurface>(SurfaceXml("width='" + std::to_string(c.width) + "' height='" +
                                           std::to_string(c.height) + "'"));
        ASSERT_TRUE(s->GetRenderTexture());
        EXPECT_EQ(s->GetRenderTexture()->GetWidth(), c.tw);
        EXPECT_EQ(s->GetRenderTexture()->GetHeight(), c.th);
    }
}

TEST_F(Surface, TheFanIsTheSameAfterHidingAndShowing) {
    auto s = Make<cSurface>(SurfaceXml("width='200' height='100'"));
    // An ASSERT inside the lambda leaves only the lambda, so after a failed count the test still
    // goes on with hiding and showing.
    const auto check = [&] {
        // No triangles attribute gives 60 of them: one centre plus 60 rim points make 61 vertices,
        // and 60 x 3 makes 180 indices.
        ASSERT_EQ(s->GetModelVertices().size(), 61u);
        ASSERT_EQ(s->GetIndices().size(), 180u);
        const std::vector<uint16_t>& idx = s->GetIndices();
        // The last triangle closes the circle by going back to rim vertex 1 instead of a repeated
        // point.
        EXPECT_EQ(std::vector<uint16_t>(idx.end() - 3, idx.end()), (std::vector<uint16_t>{0, 60, 1}));
        EXPECT_EQ(std::vector<uint16_t>(idx.begin(), idx.begin() + 3), (std::vector<uint16_t>{0, 1, 2}));
        // The centre, then the rim from the right-hand point round.
        EXPECT_EQ(s->GetModelVertices()[0].pos, PG50::TVec3(100.0f, 50.0f, 0.0f));
        // The texture for 200 x 100 is 256 x 128, so the content fills only part of it and uv is
        // the position divided by the texture side.
        EXPECT_EQ(s->GetModelVertices()[0].uv, PG50::TVec2(100.0f / 256.0f, 50.0f / 128.0f));
        EXPECT_EQ(s->GetModelVertices()[1].pos, PG50::TVec3(200.0f, 50.0f, 0.0f));
        // The rim steps by 360 / 60 = 6 degrees from vertex 1, so vertex 16 is 15 steps, or 90
        // degrees, on. Y grows downwards.
        EXPECT_FLOAT_EQ(s->GetModelVertices()[16].pos.y, 100.0f);  // a quarter turn: the bottom
    };
    check();
    // Visibility is changed and the matching event fired by hand; after the pair both the texture
    // and the fan's indices must be gone.
    s->SetVisible(false, 0.0f, false);
    s->FireEvent(EventKind::OnHide, false);
    EXPECT_FALSE(s->GetRenderTexture());
    EXPECT_TRUE(s->GetIndices().empty());
    s->SetVisible(true, 0.0f, false);
    s->FireEvent(EventKind::OnShow, false);
    ASSERT_TRUE(s->GetRenderTexture());
    // The same counts again show that the fan was rebuilt and not appended to the old one, which
    // would give 122 vertices.
    check();
}

TEST_F(Surface, SizesAndFansFromDataThatCannotBeDrawn) {
    // The capture has to be open while the elements load, because the complaint about the size is
    // expected from there.
    PG50::pfDebugCaptureBegin();
    auto none = Make<cSurface>(SurfaceXml("width='0' height='50'"));
    auto negative = Make<cSurface>(SurfaceXml("width='-40' height='50'"));
    // Indices are uint16_t and cannot address the rim of 70000 triangles, so this count and the
    // zero below both end up as 60.
    auto fan = Make<cSurface>(SurfaceXml("width='10' height='10' triangles='70000'"));
    auto zero = Make<cSurface>(SurfaceXml("width='10' height='10' triangles='0'"));
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    // Updating and drawing a surface without a size must be harmless: no texture appears and the
    // device records no draw.
    for (cSurface* s : {none.get(), negative.get()}) {
        s->Update(0.02f);
        s->Draw();
        EXPECT_FALSE(s->GetRenderTexture());
    }
    EXPECT_TRUE(dev->draws.empty());
    EXPECT_NE(debug.find("a size of 0 x 50 shows nothing"), std::string::npos) << debug;
    EXPECT_EQ(fan->GetTriangles(), 60);
    EXPECT_EQ(zero->GetTriangles(), 60);
    EXPECT_EQ(fan->GetIndices().size(), 180u);
}

TEST_F(Surface, ANearlyTransparentSurfaceLetsItsTextureGo) {
    Picture("dot.png", 4, 4, 0xFF00FF00u);
    auto s = Make<cSurface>(SurfaceXml("width='64' height='64'", "<graphics source='dot.png'/>"));
    // 0.001 is the lowest opacity that still renders; the 0.00099 further down lies just under it.
    s->SetOpacity(0.001f);
    s->Update(0.0f);
    ASSERT_TRUE(s->GetRenderTexture()) << "0.001 still renders";
    EXPECT_FALSE(DrawsOf(s->GetGraphics()[0]->GetTexture().get()).empty());

    // Puts the surface into the pool's every-frame set first, so the later check can pass only if
    // letting the texture go also took it out.
    GetRenderTargetPool().AcquireNow(s.get());
    ASSERT_TRUE(GetRenderTargetPool().IsEveryFrame(s.get()));
    s->SetOpacity(0.00099f);
    s->Update(0.0f);
    EXPECT_FALSE(s->GetRenderTexture());
    EXPECT_FALSE(GetRenderTargetPool().IsEveryFrame(s.get())) << "the released surface left the pool";
    // Unloads with the texture already released, then loads at full opacity: the texture must
    // return without an Update in between.
    s->UnloadResources();
    s->SetOpacity(1.0f);
    s->LoadResources();
    ASSERT_TRUE(s->GetRenderTexture());
    s->UnloadResources();
    EXPECT_FALSE(s->GetRenderTexture());
}

TEST_F(Surface, ContentIsRenderedInLocalCoordinatesAndDrawnAsTheFan) {
    Picture("dot.png", 4, 4, 0xFF00FF00u);
    // The surface stands at (100, 50) and the kid at (10, 6) inside it, so world coordinates would
    // put the dot at (110, 56) and local ones at (10, 6).
    auto parent = Make("<object>" +
                       SurfaceXml("width='64' height='32'",
                                  "<transform><position x='100' y='50'/></transform>"
                                  "<object name='kid'><transform><position x='10' y='6'/></transform>"
                                  "<graphics source='dot.png'/></object>") +
                       "</object>");
    auto* s = dynamic_cast<cSurface*>(parent->GetChildAt(0));
    ASSERT_NE(s, nullptr);
    parent->SetOpacity(0.5f);
    // Update alone renders the subtree into the texture; the parent has not been drawn yet.
    parent->Update(0.0f);
    const PG50::TTexture* dot = s->GetChildAt(0)->GetGraphicsAt(0)->GetTexture().get();
    auto into = DrawsOf(dot);
    ASSERT_EQ(into.size(), 1u);
    EXPECT_NE(into[0]->target, 0u) << "into the surface's texture";
    EXPECT_EQ(into[0]->vertices[0].pos.x, 10.0f);
    EXPECT_EQ(into[0]->vertices[0].pos.y, 6.0f);
    EXPECT_EQ(into[0]->state.blendMode, PG50::kBlendRenderTarget);
    // The world matrix is back.
    EXPECT_EQ(s->GetWorldMatrix().GetTranslation(), PG50::TVec2(100.0f, 50.0f));

    // Drops the draws made by Update, so the count below would reveal a kid drawn a second time
    // straight to the screen.
    dev->Clear();
    parent->Draw();
    ASSERT_EQ(dev->draws.size(), 1u) << "the fan alone";
    const auto& fan = dev->draws[0];
    EXPECT_EQ(fan.state.texture, s->GetRenderTexture().get());
    EXPECT_EQ(fan.state.primitive, PG50::TRenderer::kTriangleFan);
    EXPECT_EQ(fan.target, 0u);
    // The fan's centre in world coordinates: 100 + 64 / 2 and 50 + 32 / 2.
    EXPECT_EQ(fan.vertices[0].pos, PG50::TVec3(132.0f, 66.0f, 0.0f));
    EXPECT_EQ(fan.vertices[0].color.a(), 127);  // 0.5 x 255, truncated
}

}  // namespace
}  // namespace hoe_test
