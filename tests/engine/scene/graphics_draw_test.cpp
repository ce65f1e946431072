// Drawing on the recording device: what reaches the renderer for shadows,
// strokes, blending, the cover, cross-fades, tiled quads and screen draws.
#include <gtest/gtest.h>

#include "graphics_test_util.h"
#include "scene/transform_controller.h"

using namespace hoe_test;
using PG50::TColor;
using PG50::TColor32;
using PG50::TMat3;
using PG50::TRect;
using PG50::TVec2;
using PG50::TVec3;

namespace {

using GraphicsDraw = GraphicsTest;

// A loaded 4x4 image graphic at (x, y).
std::unique_ptr<cGraphics> Sprite(float x, float y, uint32_t argb = 0xFFFFFFFFu) {
    auto g = std::make_unique<cGraphics>();
    g->SetTexture(Solid(4, 4, argb));
    g->SetPosition({x, y});
    // A graphic made in code starts at blend mode -1, so the helper stores 0, the value an element
    // without a blend word would load.
    g->SetBlendMode(0);
    return g;
}

// Draw receives the parent's alpha. That alpha at zero and the graphic's own opacity at zero are
// tried separately, because either one must stop the shadow as well as the body.
TEST_F(GraphicsDraw, NothingUnderAnInvisibleParentNotEvenTheShadow) {
    auto g = Sprite(10, 10);
    g->SetShadow({3, 4}, TColor(0, 0, 0, 0.5f));
    g->Draw(0.0f);
    EXPECT_TRUE(dev->draws.empty());
    g->SetOpacity(0.0f);
    g->Draw(1.0f);
    EXPECT_TRUE(dev->draws.empty());
    g->SetOpacity(1.0f);
    g->Draw(0.5f);
    ASSERT_EQ(dev->draws.size(), 2u);
    // The shadow first, moved by its offset, in its colour, at
    // parent alpha x shadow alpha with the shadow alpha as its colour alpha.
    EXPECT_EQ(dev->draws[0].vertices[0].pos, TVec3(13, 14, 0));
    // The pass opacity is 0.5 x 0.5 = 0.25 and the shadow's colour alpha halves it again, giving
    // 0.125. The body is scaled by the parent alpha alone and stays at 0.5.
    EXPECT_EQ(dev->draws[0].vertices[0].color, TColor32(TColor(0, 0, 0, 0.5f * 0.5f * 0.5f)));
    EXPECT_EQ(dev->draws[1].vertices[0].pos, TVec3(10, 10, 0));
    EXPECT_EQ(dev->draws[1].vertices[0].color, TColor32(TColor(1, 1, 1, 0.5f)));
    // The shadow's offset must not stay on the graphic: a position left at (13, 14) would shift
    // the next draw.
    EXPECT_EQ(g->GetPosition(), TVec2(10, 10));
    EXPECT_TRUE(g->HasShadow());
}

// An axis with a positive offset gets as many copies on each side as the offset has whole units,
// evenly spaced out to the offset, in ascending order and without one at the body's own place. For
// 2.5 that is two a side, 1.25 apart. The x copies come before the y copies, and a negative offset
// gives none.
TEST_F(GraphicsDraw, StrokeCopiesAlongEachAxis) {
    struct Case {
        TVec2 offset;
        std::vector<TVec2> copies;
    } cases[] = {
        {{2, 0}, {{-2, 0}, {-1, 0}, {1, 0}, {2, 0}}},
        {{0, 1}, {{0, -1}, {0, 1}}},
        {{2.5f, 0}, {{-2.5f, 0}, {-1.25f, 0}, {1.25f, 0}, {2.5f, 0}}},
        {{0.5f, 0}, {{-0.5f, 0}}},  // no whole part: one copy at -offset
        {{1, 2}, {{-1, 0}, {1, 0}, {0, -2}, {0, -1}, {0, 1}, {0, 2}}},
        {{-2, 0}, {}},
    };
    const PG50::TTextureRef texture = Solid(4, 4, 0xFFFFFFFFu);
    for (const Case& c : cases) {
        dev->Clear();
        // The element is used to switch the stroke on; the offset and colour of each case come
        // from SetShadow after the load.
        cXmlDocument doc(cXmlDocument::FromMemory{}, "<graphics><shadow stroke='true'/></graphics>");
        cGraphics g;
        g.LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
        g.SetTexture(texture);
        g.SetPosition({20, 30});
        g.SetShadow(c.offset, TColor(1, 0, 0, 1));
        g.Draw(1.0f);
        // The extra draw is the body, which comes last so that it covers the copies. The count is
        // asserted because the loop below indexes the draws by copy.
        ASSERT_EQ(dev->draws.size(), c.copies.size() + 1) << c.offset.x << "," << c.offset.y;
        for (size_t i = 0; i < c.copies.size(); ++i) {
            const TVec3& p = dev->draws[i].vertices[0].pos;
            EXPECT_NEAR(p.x, 20 + c.copies[i].x, 1e-4f);
            EXPECT_NEAR(p.y, 30 + c.copies[i].y, 1e-4f);
            EXPECT_EQ(dev->draws[i].vertices[0].color, TColor32(255, 0, 0, 255));
        }
        EXPECT_EQ(dev->draws.back().vertices[0].pos, TVec3(20, 30, 0));
        EXPECT_EQ(dev->draws.back().vertices[0].color, TColor32(0xFFFFFFFFu));
    }
    // A huge offset from data draws a bounded number of copies (and ends,
    // where stepping a float by 1 from -1e30 would not).
    for (const char* x : {"100", "1e30"}) {
        dev->Clear();
        cXmlDocument doc(cXmlDocument::FromMemory{},
                         std::string("<graphics pos_x='150' pos_y='100'><shadow x='") + x +
                             "' a='255' stroke='true'/></graphics>");
        cGraphics huge;
        huge.LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
        huge.SetTexture(texture);
        huge.Draw(1.0f);
        // The count is pinned for 100 alone: 64 copies on each side and the body make 129 draws.
        // For 1e30 the test is that Draw returns at all.
        if (std::string(x) == "100") {
            EXPECT_EQ(dev->draws.size(), 2u * 64u + 1u);
        }
    }
}

// Of the stored modes tried here, 0 is the one replaced while the pool renders. The replacement
// applies to the draw and must not reach the stored mode, or the graphic would keep drawing as 6
// after the pool has finished.
TEST_F(GraphicsDraw, BlendZeroDrawsAsSixWhileThePoolRenders) {
    struct Case {
        int32_t stored;
        bool rendering;
        int drawn;
    } cases[] = {{0, false, 0}, {0, true, 6}, {2, true, 2}, {3, true, 3}, {4, true, 4}, {2, false, 2}};
    for (const Case& c : cases) {
        dev->Clear();
        auto g = Sprite(0, 0);
        g->SetBlendMode(c.stored);
        // The pool is shared between tests. The last row passes false, so a completed table leaves
        // it not rendering.
        GetRenderTargetPool().SetRendering(c.rendering);
        g->Draw(1.0f);
        ASSERT_EQ(dev->draws.size(), 1u);
        EXPECT_EQ(dev->draws[0].state.blendMode, c.drawn) << c.stored << c.rendering;
        EXPECT_EQ(g->GetBlendMode(), c.stored);
    }
}

TEST_F(GraphicsDraw, CoverSkipsEverythingDrawnBeforeIt) {
    // Indexing the map creates the entry, and its presence is what lets graphics of this owner be
    // nominated as cover.
    owner.graphics["back_render_target"];
    auto before = Sprite(0, 0);
    auto cover = Sprite(10, 0);
    auto after = Sprite(20, 0);
    cover->SetOwner(owner.AsObject());
    cover->NominateCover();
    ASSERT_EQ(cGraphics::GetCover(), cover.get());

    // Four draws are called and three recorded. The first is skipped because the cover has not
    // been reached; the cover then draws at x 10 and clears the nomination, so the graphics at 20
    // and 0 both draw, the last being the same one that was skipped before.
    cGraphics::SetCoverMode(true);
    before->Draw(1.0f);
    cover->Draw(1.0f);
    after->Draw(1.0f);
    before->Draw(1.0f);  // the cover is spent once reached
    cGraphics::SetCoverMode(false);
    ASSERT_EQ(dev->draws.size(), 3u);
    EXPECT_EQ(dev->draws[0].vertices[0].pos.x, 10 + 0.0f);
    EXPECT_EQ(dev->draws[1].vertices[0].pos.x, 20.0f);
    EXPECT_EQ(dev->draws[2].vertices[0].pos.x, 0.0f);
    EXPECT_EQ(cGraphics::GetCover(), nullptr);

    // Outside cover mode everything draws and the cover drawing itself drops it.
    dev->Clear();
    cover->NominateCover();
    before->Draw(1.0f);
    cover->Draw(1.0f);
    EXPECT_EQ(dev->draws.size(), 2u);
    EXPECT_EQ(cGraphics::GetCover(), nullptr);

    // The cover never outlives its graphic, nor its resources.
    cover->NominateCover();
    // The nomination is a static pointer, so destroying the graphic has to clear it or it would
    // dangle.
    cover.reset();
    EXPECT_EQ(cGraphics::GetCover(), nullptr);
    auto loaded = std::make_unique<cGraphics>();
    loaded->SetOwner(owner.AsObject());
    loaded->SetBlendMode(0);
    loaded->Load();
    loaded->NominateCover();
    ASSERT_EQ(cGraphics::GetCover(), loaded.get());
    loaded->Unload();
    EXPECT_EQ(cGraphics::GetCover(), nullptr);
    loaded->NominateCover();
    cGraphics::SetCoverMode(true);
    // One reset clears both halves of the static state, the nominated graphic and the mode.
    cGraphics::ResetCoverState();
    EXPECT_EQ(cGraphics::GetCover(), nullptr);
    EXPECT_FALSE(cGraphics::IsCoverMode());
}

TEST_F(GraphicsDraw, CoverNominationRules) {
    owner.graphics["back_render_target"];
    FakeObject bare = NamedObject("bare");
    struct Case {
        const char* name;
        bool visible;
        int32_t blend;
        float ownerAlpha, opacity;
        bool hasTarget, nominated;
    } cases[] = {
        {"qualifies", true, 0, 1.0f, 1.0f, true, true},
        {"hidden", false, 0, 1.0f, 1.0f, true, false},
        {"additive", true, 2, 1.0f, 1.0f, true, false},
        {"owner fading", true, 0, 0.99f, 1.0f, true, false},
        {"owner without back target", true, 0, 1.0f, 1.0f, false, false},
    };
    for (const Case& c : cases) {
        // An earlier nomination would block this one, so each case starts from an empty slot.
        cGraphics::ResetCoverState();
        FakeObject& by = c.hasTarget ? owner : bare;
        by.worldAlpha = c.ownerAlpha;
        cGraphics g;
        g.SetOwner(by.AsObject());
        g.SetBlendMode(c.blend);
        g.SetOpacity(c.opacity);
        g.SetVisible(c.visible, 0.0f);
        // The opacity is set again after SetVisible, so that the case's value stands whatever the
        // visibility change did to it.
        g.SetOpacity(c.opacity);
        g.NominateCover();
        EXPECT_EQ(cGraphics::GetCover() == &g, c.nominated) << c.name;
        // The slot is emptied while g is still alive, since g ends with this pass of the loop.
        cGraphics::ResetCoverState();
    }
    // The first nomination stands.
    owner.worldAlpha = 1.0f;
    cGraphics first, second;
    first.SetOwner(owner.AsObject());
    second.SetOwner(owner.AsObject());
    first.SetBlendMode(0);
    second.SetBlendMode(0);
    first.NominateCover();
    second.NominateCover();
    EXPECT_EQ(cGraphics::GetCover(), &first);
    cGraphics::ResetCoverState();
}

// With additive blending two neighbouring frames are drawn, weighted by how far the time has moved
// between them. At 10 fps a frame lasts 0.1 s, so 0.025 s gives 0.25 for frame 1 and 0.75 for
// frame 0, and the weights add up to 1. Normal blending draws one frame at full alpha.
TEST_F(GraphicsDraw, AdditiveAnimationCrossFadesItsFrames) {
    WritePng("f.png", 8, 2, std::vector<uint32_t>(16, 0xFFFFFFFFu));
    dir.Write("anim.xml",
              "<root><animation fps='10' loop='true' auto_play='true'><texture source='f.png'/>"
              "<frame x='0' w='2' h='2'/><frame x='2' w='2' h='2' x_offset='5'/></animation></root>");
    for (const char* blend : {"add", "normal"}) {
        dev->Clear();
        auto g = Read(std::string("<graphics type='animation' source='anim.xml' blend='") + blend + "'/>");
        g->Load();
        g->Update(0.025f, false);  // fraction 0.25 towards frame 1
        g->Draw(1.0f);
        if (std::string(blend) == "normal") {
            ASSERT_EQ(dev->draws.size(), 1u);
            EXPECT_EQ(dev->draws[0].vertices[0].color.a(), 255);
            continue;
        }
        ASSERT_EQ(dev->draws.size(), 2u);
        EXPECT_EQ(dev->draws[0].vertices[0].color, TColor32(TColor(1, 1, 1, 0.75f)));
        EXPECT_EQ(dev->draws[0].vertices[0].uv, TVec2(0, 0));
        EXPECT_EQ(dev->draws[1].vertices[0].color, TColor32(TColor(1, 1, 1, 0.25f)));
        // Frame 1 starts at x 2 in a texture 8 wide, so its u is 2 / 8 = 0.25.
        EXPECT_EQ(dev->draws[1].vertices[0].uv, TVec2(0.25f, 0));  // frame 1's rectangle
        EXPECT_EQ(dev->draws[1].vertices[0].pos, TVec3(5, 0, 0));  // at its own offset
        EXPECT_EQ(dev->draws[1].state.blendMode, 2);
    }
}

TEST_F(GraphicsDraw, TiledAndScrollingGraphicsDrawARepeatingQuad) {
    auto g = Sprite(10, 20);
    g->SetColor(TColor(1, 0, 0, 0.5f));
    cXmlDocument doc(cXmlDocument::FromMemory{}, "<graphics><texture_mode width='8' height='4'/></graphics>");
    cGraphics tiled;
    tiled.LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
    tiled.SetTexture(g->GetTexture());
    tiled.SetPosition({10, 20});
    tiled.SetColor(TColor(1, 0, 0, 0.5f));
    tiled.Draw(1.0f);
    ASSERT_EQ(dev->draws.size(), 1u);
    // This reference points into the recorded list, so it must not be used after the Clear further
    // down.
    const auto& d = dev->draws[0];
    EXPECT_FALSE(d.state.textureQuad);
    // It repeats across, where it is tiled past the texture; down it spans
    // the texture once and is clamped, so the filter does not carry its
    // bottom row onto its top one.
    EXPECT_TRUE(d.state.repeatU);
    EXPECT_FALSE(d.state.repeatV);
    EXPECT_EQ(d.state.primitive, 6);
    ASSERT_EQ(d.vertices.size(), 4u);
    EXPECT_EQ(d.vertices[0].pos, TVec3(10, 20, 0));
    // Vertex 2 is the corner opposite vertex 0: (10 + 8, 20 + 4), from the texture_mode size and
    // not the texture's.
    EXPECT_EQ(d.vertices[2].pos, TVec3(18, 24, 0));
    EXPECT_EQ(d.vertices[0].uv, TVec2(0, 0.25f));  // one texel in at the top
    // Across, u runs to 8 / 4 = 2 repeats. Down, the inset of one texel in four leaves v between
    // 0.25 and 0.75.
    EXPECT_EQ(d.vertices[2].uv, TVec2(2, 0.75f));  // and at the bottom
    EXPECT_EQ(d.vertices[0].color, TColor32(TColor(1, 0, 0, 0.5f)));

    // Scrolling shifts the coordinates; a plain graphic uses the texture's draw.
    dev->Clear();
    // The same untiled graphic is drawn with an offset and then without, to show that a non-zero
    // offset alone selects the repeating quad.
    g->SetUVOffset({0.25f, 0});
    g->Draw(1.0f);
    g->SetUVOffset({0, 0});
    g->Draw(1.0f);
    ASSERT_EQ(dev->draws.size(), 2u);
    EXPECT_EQ(dev->draws[0].vertices[0].uv, TVec2(0.25f, 0.25f));
    EXPECT_TRUE(dev->draws[0].state.repeatU);  // along the way it scrolls
    EXPECT_FALSE(dev->draws[0].state.repeatV);
    EXPECT_TRUE(dev->draws[1].state.textureQuad);
    // The renderer's default effect is left as it was.
    auto* effect = PG50::TRenderer::GetInstance()->GetDefault2dEffect();
    // The quad needs its own wrap and texture settings. If they stayed on the shared default
    // effect, later draws through it would inherit them.
    EXPECT_EQ(effect->GetTextureMapModeU(), 0);
    EXPECT_EQ(effect->GetBlendMode(), 0);
    EXPECT_FALSE(effect->GetTexture());
}

TEST_F(GraphicsDraw, WorldMatrixFollowsOwnerOverrideAndBounds) {
    auto g = Sprite(10, 0);
    g->SetOwner(owner.AsObject());
    owner.world = TMat3::Translation(100, 50);
    g->Draw(1.0f);
    EXPECT_EQ(dev->draws.back().vertices[0].pos, TVec3(110, 50, 0));
    // While the owner reports its matrix current, the cached one is used.
    owner.world = TMat3::Translation(200, 50);
    g->Draw(1.0f);
    EXPECT_EQ(dev->draws.back().vertices[0].pos, TVec3(110, 50, 0));
    // Marking the owner's matrix as not current makes the next draw fetch it again: 200 + 10 gives
    // 210, where the draw before still used the cached 110.
    owner.matrixValid = false;
    g->Draw(1.0f);
    EXPECT_EQ(dev->draws.back().vertices[0].pos, TVec3(210, 50, 0));

    g->SetScale({2, 2});
    owner.world = TMat3();
    // The 4x4 texture at scale 2 covers 8x8 from the graphic's position, under an owner matrix
    // that is now the identity.
    EXPECT_EQ(g->GetBoundingRect(), TRect(10, 0, 18, 8));
    const TMat3 rig = TMat3::Translation(1, 2);
    g->SetOverrideMatrix(&rig);
    g->Draw(1.0f);
    // The override replaces the whole placement. The quad lands at (1, 2), with neither the
    // position of 10 nor the owner's matrix added.
    EXPECT_EQ(dev->draws.back().vertices[0].pos, TVec3(1, 2, 0));
    g->SetOverrideMatrix(nullptr);

    // The override opacity of a visible graphic is taken at each draw.
    const float opacity = 0.25f;
    g->SetOverrideOpacity(&opacity);
    g->Draw(1.0f);
    // The override value is also written into the graphic's own opacity, not just applied to the
    // quad.
    EXPECT_EQ(g->GetOpacity(), 0.25f);
    EXPECT_EQ(dev->draws.back().vertices[0].color.a(), TColor32(TColor(1, 1, 1, 0.25f)).a());
}

TEST_F(GraphicsDraw, ScreenDraws) {
    auto g = Sprite(50, 50);
    g->SetColor(TColor(0, 1, 0, 0.5f));
    // DrawAt takes its place from the argument and ignores the graphic's position, colour and
    // alpha, so the quad comes out opaque white.
    g->DrawAt({5, 6});
    ASSERT_EQ(dev->draws.size(), 1u);
    EXPECT_EQ(dev->draws[0].vertices[0].pos, TVec3(5, 6, 0));
    EXPECT_EQ(dev->draws[0].vertices[0].color, TColor32(0xFFFFFFFFu));

    const TRect part(1, 1, 3, 3);
    // The part is 2x2 texels starting at (1, 1), so the quad spans (7, 8) to (9, 10) and its first
    // uv is 1 / 4. The packed alpha 0x80 is 128 / 255 and is multiplied by the alpha argument 0.5.
    g->DrawWithTransform(TMat3::Translation(7, 8), 0x80FF0000u, 0.5f, &part);
    // With alpha 0 nothing is recorded, which is why the count below is 2 and not 3.
    g->DrawWithTransform(TMat3::Translation(7, 8), 0xFFFFFFFFu, 0.0f);
    ASSERT_EQ(dev->draws.size(), 2u);
    EXPECT_EQ(dev->draws[1].vertices[0].pos, TVec3(7, 8, 0));
    EXPECT_EQ(dev->draws[1].vertices[2].pos, TVec3(9, 10, 0));
    EXPECT_EQ(dev->draws[1].vertices[0].uv, TVec2(0.25f, 0.25f));
    EXPECT_EQ(dev->draws[1].vertices[0].color, TColor32(TColor(1, 0, 0, 128 / 255.0f * 0.5f)));

    // Without a texture both ways of drawing do nothing, so the count stays at 2.
    cGraphics empty;
    empty.DrawAt({1, 1});
    empty.Draw(1.0f);
    EXPECT_EQ(dev->draws.size(), 2u);
}

}  // namespace
