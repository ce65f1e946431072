// Graphics drawn on the real OpenGL device (llvmpipe on the offscreen video
// driver) into a render texture whose pixels are read back.
#include <gtest/gtest.h>

#include <cstdlib>

#include "core/xml_document.h"
#include "engine/scene/fake_host.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "pg50/renderer.h"
#include "scene/graphics.h"
#include "scene/render_target_pool.h"

using namespace PG50;

namespace {

constexpr int kW = 40;
constexpr int kH = 20;

class GraphicsGL : public testing::Test {
protected:
    void SetUp() override {
        auto context = gl::TGLContext::CreateOffscreen(64, 64);
        ASSERT_TRUE(context) << "no GL context on this video driver";
        auto device = gl::TGLDevice::Create(std::move(context));
        ASSERT_TRUE(device);
        r = TRenderer::CreateInstance(std::move(device));
        target = TTexture::Create(kW, kH, true, TTexture::kTypeRenderTarget);
        cGraphics::ResetCoverState();
        GetRenderTargetPool().SetRendering(false);
    }
    void TearDown() override {
        cGraphics::ResetCoverState();
        GetRenderTargetPool().SetRendering(false);
        target.reset();
        TRenderer::DestroyInstance();
    }

    // Clears the target to transparent black, runs the draws into it and
    // reads it back.
    template <typename Draws>
    std::vector<uint32_t> Render(Draws draws) {
        r->FillRect(TRect(0, 0, kW, kH), TColor(0, 0, 0, 0), target);
        EXPECT_TRUE(r->BeginRenderTarget(target));
        EXPECT_TRUE(r->Begin2d());
        draws();
        r->End2d();
        EXPECT_TRUE(r->EndRenderTarget());
        uint32_t pitch = 0;
        const uint32_t* p = target->Lock(&pitch, TTexture::kLockRead);
        std::vector<uint32_t> out;
        for (int y = 0; y < kH; ++y) out.insert(out.end(), p + size_t(y) * pitch, p + size_t(y) * pitch + kW);
        target->Unlock();
        return out;
    }
    static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * kW + size_t(x)]; }

    // An opaque w x h graphic of one colour at (x, y), blend 0.
    static std::unique_ptr<cGraphics> Rect(float x, float y, uint32_t w, uint32_t h, uint32_t argb) {
        TTextureRef t = TTexture::Create(w, h, true, TTexture::kTypeEffect);
        uint32_t pitch = 0;
        uint32_t* p = t->Lock(&pitch, TTexture::kLockWrite);
        for (uint32_t i = 0; i < pitch * h; ++i) p[i] = argb;
        t->Unlock();
        auto g = std::make_unique<cGraphics>();
        g->SetTexture(t);
        g->SetPosition({x, y});
        g->SetBlendMode(0);
        return g;
    }

    TRenderer* r = nullptr;
    TTextureRef target;
};

TEST_F(GraphicsGL, StrokeOutlinesTheBodyAlongX) {
    auto body = Rect(20, 10, 4, 4, 0xFFFFFFFFu);
    cGraphics probe;  // the element gives the stroke switch
    {
        cXmlDocument doc(cXmlDocument::FromMemory{}, "<graphics><shadow stroke='true'/></graphics>");
        probe.LoadFromXml(XmlFindNode(doc.GetDocument(), "graphics"));
    }
    ASSERT_TRUE(probe.IsStroke());
    probe.SetTexture(body->GetTexture());
    probe.SetPosition({20, 10});
    probe.SetShadow({2, 0}, TColor(1, 0, 0, 1));
    const auto p = Render([&] { probe.Draw(1.0f); });
    const uint32_t row[] = {0, 0xFFFF0000u, 0xFFFF0000u, 0xFFFFFFFFu, 0xFFFFFFFFu,
                            0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFF0000u, 0xFFFF0000u, 0};
    for (int i = 0; i < 10; ++i) EXPECT_EQ(At(p, 17 + i, 11), row[i]) << "x " << 17 + i;
    EXPECT_EQ(At(p, 21, 9), 0u);   // nothing along y
    EXPECT_EQ(At(p, 21, 14), 0u);

    // Under an invisible parent neither body nor shadow draws.
    for (uint32_t px : Render([&] { probe.Draw(0.0f); })) ASSERT_EQ(px, 0u);
}

TEST_F(GraphicsGL, CoverModeSkipsTheGraphicsBeforeTheCover) {
    hoe_test::cFakeHost host;
    hoe_test::FakeObject owner;
    owner.graphics["back_render_target"];
    auto back = Rect(0, 0, kW, kH, 0xFF0000FFu);
    auto cover = Rect(0, 0, 8, 8, 0xFF00FF00u);
    auto front = Rect(30, 10, 4, 4, 0xFFFF0000u);
    cover->SetOwner(owner.AsObject());
    cover->NominateCover();
    cGraphics::SetCoverMode(true);
    const auto p = Render([&] {
        back->Draw(1.0f);
        cover->Draw(1.0f);
        front->Draw(1.0f);
    });
    cGraphics::SetCoverMode(false);
    EXPECT_EQ(At(p, 20, 15), 0u);  // the graphic before the cover is not drawn
    EXPECT_EQ(At(p, 2, 2), 0xFF00FF00u);
    EXPECT_EQ(At(p, 31, 11), 0xFFFF0000u);

    // Without a cover everything draws.
    const auto all = Render([&] {
        back->Draw(1.0f);
        front->Draw(1.0f);
    });
    EXPECT_EQ(At(all, 20, 15), 0xFF0000FFu);
}

TEST_F(GraphicsGL, RenderPoolDrawsKeepTheAlphaOfTheSource) {
    auto g = Rect(0, 0, 4, 4, 0xFFFFFFFFu);
    g->SetOpacity(0.5f);
    // Blend 0 into a transparent target leaves a x a; drawn as 6 it leaves a.
    const auto normal = Render([&] { g->Draw(1.0f); });
    GetRenderTargetPool().SetRendering(true);
    const auto pooled = Render([&] { g->Draw(1.0f); });
    GetRenderTargetPool().SetRendering(false);
    EXPECT_NEAR(int(At(normal, 1, 1) >> 24), 64, 1);
    EXPECT_NEAR(int(At(pooled, 1, 1) >> 24), 128, 1);
    EXPECT_NEAR(int((At(pooled, 1, 1) >> 16) & 0xFF), 128, 1);
    EXPECT_EQ(g->GetBlendMode(), 0);
}

}  // namespace
