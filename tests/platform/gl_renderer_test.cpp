// The renderer on the real OpenGL device (Mesa llvmpipe on the offscreen
// video driver): pixels read back after drawing. Each test makes one context.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "pg50/file.h"
#include "pg50/renderer.h"
#include "pg50/texture.h"

using namespace PG50;

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 120;

class GLRendererTest : public testing::Test {
protected:
    void SetUp() override {
        auto context = gl::TGLContext::CreateOffscreen(kWidth, kHeight);
        ASSERT_TRUE(context) << "no GL context on this video driver";
        auto device = gl::TGLDevice::Create(std::move(context));
        ASSERT_TRUE(device);
        glDevice = device.get();
        r = TRenderer::CreateInstance(std::move(device));
    }
    void TearDown() override { TRenderer::DestroyInstance(); }

    // A solid rectangle through DrawVertices (strip) in the current blend mode.
    void Rect(float x, float y, float w, float h, TColor32 c) {
        TTransformedLitVert v[4] = {};
        const TVec2 p[4] = {{x, y}, {x + w, y}, {x, y + h}, {x + w, y + h}};
        for (int i = 0; i < 4; ++i) {
            v[i].pos = TVec3(p[i].x, p[i].y, 0);
            v[i].color = c;
        }
        r->DrawVertices(TRenderer::kTriangleStrip, TVertexSet(v, 4));
    }

    std::vector<uint32_t> Screen() {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(r->ReadScreen(pixels, w, h));
        EXPECT_EQ(w, kWidth);
        EXPECT_EQ(h, kHeight);
        return pixels;
    }
    static uint32_t At(const std::vector<uint32_t>& p, int x, int y) { return p[size_t(y) * kWidth + size_t(x)]; }

    TRenderer* r = nullptr;
    gl::TGLDevice* glDevice = nullptr;
};

// Channel values of 0xAARRGGBB within 1 of each other.
::testing::AssertionResult Near(uint32_t actual, uint32_t expected) {
    for (int shift = 0; shift < 32; shift += 8) {
        const int a = int((actual >> shift) & 0xFF), e = int((expected >> shift) & 0xFF);
        if (std::abs(a - e) > 1)
            return ::testing::AssertionFailure() << std::hex << "0x" << actual << " != 0x" << expected;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(GLRendererTest, BlendModesMatchTheTable) {
    struct Case {
        int mode;
        TColor dst;
        TColor src;  // a = source alpha
    };
    const Case cases[] = {
        {0, {0.2f, 0.4f, 0.6f, 1.0f}, {1.0f, 0.0f, 0.5f, 0.5f}},
        {0, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.25f}},
        {2, {0.2f, 0.4f, 0.6f, 0.5f}, {0.6f, 0.8f, 0.2f, 0.5f}},
        {3, {0.8f, 0.4f, 0.6f, 1.0f}, {0.6f, 0.2f, 1.0f, 0.5f}},
        {4, {0.8f, 0.5f, 1.0f, 1.0f}, {0.5f, 0.5f, 0.2f, 1.0f}},
        {6, {0.2f, 0.4f, 0.6f, 0.5f}, {1.0f, 0.0f, 0.5f, 0.5f}},
        {6, {0.0f, 0.0f, 0.0f, 0.0f}, {1.0f, 1.0f, 1.0f, 0.25f}},
        {-1, {0.2f, 0.4f, 0.6f, 1.0f}, {1.0f, 0.0f, 0.5f, 0.5f}},
    };
    // dst' per channel; alpha likewise with the mode's alpha factors.
    auto expected = [](const Case& c) {
        auto clamp = [](float v) { return std::fmin(1.0f, std::fmax(0.0f, v)); };
        const float a = c.src.a;
        auto mix = [&](float s, float d, bool alphaChannel) -> float {
            switch (c.mode) {
            case 2: return clamp(d + s * a);
            case 3: return clamp(d - s * a);
            case 4: return clamp(s * d);
            case 6: return alphaChannel ? clamp(s + (1 - s) * d) : clamp(s * a + d * (1 - a));
            default: return clamp(s * a + d * (1 - a));
            }
        };
        return TColor32(TColor(mix(c.src.r, c.dst.r, false), mix(c.src.g, c.dst.g, false),
                               mix(c.src.b, c.dst.b, false), mix(c.src.a, c.dst.a, true)))
            .argb;
    };

    // Drawn into a texture, so the alpha each mode leaves can be read too.
    TTextureRef target = TTexture::Create(4 * std::size(cases), 8, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(target);
    TTextureRef white = TTexture::Create(4, 4, true, 0);
    {
        uint32_t pitch = 0;
        uint32_t* w = white->Lock(&pitch, TTexture::kLockWrite);
        std::fill(w, w + 16, 0xFFFFFFFFu);
        white->Unlock();
    }
    ASSERT_TRUE(r->BeginRenderTarget(target));
    ASSERT_TRUE(r->Begin2d());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        r->FillRect(TRect(int(i) * 4, 0, int(i) * 4 + 4, 8), c.dst);
        r->GetEffect()->SetBlendMode(c.mode);
        Rect(float(i) * 4, 0, 4, 4, TColor32(c.src));
        // The same through a texture draw: a white texture tinted by the colour.
        TDrawParams params;
        params.matrix = TMat3::Translation(float(i) * 4, 4);
        params.r = c.src.r;
        params.g = c.src.g;
        params.b = c.src.b;
        params.a = 1.0f;
        params.alpha = c.src.a;
        params.blendMode = c.mode;
        white->Draw(params);
    }
    r->GetEffect()->SetBlendMode(0);
    r->End2d();
    ASSERT_TRUE(r->EndRenderTarget());

    uint32_t pitch = 0;
    const uint32_t* p = target->Lock(&pitch, TTexture::kLockRead);
    ASSERT_NE(p, nullptr);
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(testing::Message() << "case " << i << " mode " << cases[i].mode);
        const TColor32 exp(expected(cases[i]));
        EXPECT_TRUE(Near(p[1 * pitch + i * 4 + 1], exp.argb));  // vertex draw
        EXPECT_TRUE(Near(p[6 * pitch + i * 4 + 2], exp.argb));  // texture draw
    }
    target->Unlock();
}

// Opaque draws go without blending: only where nothing can show through.
TEST_F(GLRendererTest, OnlyOpaqueDrawsHideWhatIsUnder) {
    TTextureRef solid = TTexture::Create(4, 4, true, 0);
    TTextureRef holed = TTexture::Create(4, 4, true, 0);
    TTextureRef target = TTexture::Create(4, 4, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(solid && holed && target);
    auto paint = [](const TTextureRef& t, bool hole) {
        uint32_t pitch = 0;
        uint32_t* p = t->Lock(&pitch, TTexture::kLockWrite);
        ASSERT_NE(p, nullptr);
        for (int y = 0; y < 4; ++y) std::fill(p + y * pitch, p + y * pitch + 4, 0xFFFF0000u);
        if (hole) p[0] = 0x00FF0000u;
        t->Unlock();
    };
    paint(solid, false);
    paint(holed, true);
    // Red everywhere but a transparent top-left texel, drawn by the device.
    ASSERT_TRUE(r->BeginRenderTarget(target));
    ASSERT_TRUE(r->Begin2d());
    r->FillRect(TRect(0, 0, 4, 4), TColor(1, 0, 0, 1));
    r->FillRect(TRect(0, 0, 1, 1), TColor(0, 0, 0, 0));
    r->End2d();
    ASSERT_TRUE(r->EndRenderTarget());

    struct Case {
        const char* what;
        TTexture* texture;
        int mode;
        float alpha;
        uint32_t inside, corner;  // a texel inside, the top-left one
    };
    const Case cases[] = {
        {"opaque, normal", solid.get(), 0, 1.0f, 0xFFFF0000u, 0xFFFF0000u},
        {"opaque, target mode", solid.get(), 6, 1.0f, 0xFFFF0000u, 0xFFFF0000u},
        {"a transparent texel", holed.get(), 0, 1.0f, 0xFFFF0000u, 0xFF0000FFu},
        {"drawn into, with a transparent texel", target.get(), 0, 1.0f, 0xFFFF0000u, 0xFF0000FFu},
        {"half alpha", solid.get(), 0, 0.5f, 0xFF7F0080u, 0xFF7F0080u},
        {"additive", solid.get(), 2, 1.0f, 0xFFFF00FFu, 0xFFFF00FFu},
        {"multiply", solid.get(), 4, 1.0f, 0xFF000000u, 0xFF000000u},
    };
    ASSERT_TRUE(r->BeginDraw());
    ASSERT_TRUE(r->Begin2d());
    r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 1, 1));
    for (size_t i = 0; i < std::size(cases); ++i) {
        TDrawParams params;
        params.matrix = TMat3::Translation(float(i) * 10, 10);
        params.alpha = cases[i].alpha;
        params.blendMode = cases[i].mode;
        cases[i].texture->Draw(params);
    }
    r->End2d();
    r->EndDraw(true);
    const auto s = Screen();
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].what);
        EXPECT_TRUE(Near(At(s, int(i) * 10 + 2, 12), cases[i].inside));
        EXPECT_TRUE(Near(At(s, int(i) * 10, 10), cases[i].corner));
    }
}

TEST_F(GLRendererTest, RenderTargetDrawnToScreenAndExactClipping) {
    TTextureRef target = TTexture::Create(32, 32, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(target);
    r->FillRect(TRect(0, 0, 32, 32), TColor(0, 0, 0, 0), target);
    ASSERT_TRUE(r->BeginRenderTarget(target));
    ASSERT_TRUE(r->Begin2d());
    r->GetEffect()->SetBlendMode(6);
    Rect(8, 4, 16, 8, TColor32(0xFFFF0000u));
    r->GetEffect()->SetBlendMode(0);
    r->End2d();
    ASSERT_TRUE(r->EndRenderTarget());

    // Read back from the texture: top rows stay top rows.
    uint32_t pitch = 0;
    const uint32_t* t = target->Lock(&pitch, TTexture::kLockRead);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[4 * pitch + 8], 0xFFFF0000u);
    EXPECT_EQ(t[11 * pitch + 23], 0xFFFF0000u);
    EXPECT_EQ(t[3 * pitch + 8], 0u);
    EXPECT_EQ(t[12 * pitch + 8], 0u);
    EXPECT_EQ(t[4 * pitch + 24], 0u);
    target->Unlock();

    ASSERT_TRUE(r->BeginDraw());
    ASSERT_TRUE(r->Begin2d());
    r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 1, 1));
    // World matrix scale 2: the texture lands at (100, 40) .. (164, 104).
    r->SetWorldMatrix(TMat4::FromMat3(TMat3::Scale(2, 2)));
    TDrawParams params;
    params.matrix = TMat3::Translation(50, 20);
    target->Draw(params);
    r->SetWorldMatrix(TMat4::Identity());
    // A white fill clipped to (10, 10)-(20, 30) by the clipping rectangle.
    r->PushClippingRectangle(TRect(10, 10, 20, 30));
    Rect(0, 0, kWidth, kHeight, TColor32(0xFFFFFFFFu));
    r->PopClippingRectangle();
    r->End2d();
    r->EndDraw(true);

    const auto s = Screen();
    // Scaled with filtering, so look a pixel inside each edge.
    EXPECT_EQ(At(s, 117, 49), 0xFFFF0000u);  // texels (8, 4)-(9, 5)
    EXPECT_EQ(At(s, 146, 62), 0xFFFF0000u);  // texels (22, 10)-(23, 11)
    EXPECT_EQ(At(s, 113, 49), 0xFF0000FFu);  // transparent texels show the fill
    EXPECT_EQ(At(s, 117, 45), 0xFF0000FFu);
    EXPECT_EQ(At(s, 150, 62), 0xFF0000FFu);
    for (int y = 8; y < 32; ++y)
        for (int x = 8; x < 22; ++x) {
            const bool inside = x >= 10 && x < 20 && y >= 10 && y < 30;
            ASSERT_EQ(At(s, x, y), inside ? 0xFFFFFFFFu : 0xFF0000FFu) << x << "," << y;
        }

    // A fill into the texture, now on the device, while the screen is the
    // target: it reaches the texture and leaves the screen alone.
    r->FillRect(TRect(8, 4, 10, 6), TColor(0, 0, 0, 0), target);
    t = target->Lock(&pitch, TTexture::kLockRead);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t[4 * pitch + 8], 0u);
    EXPECT_EQ(t[5 * pitch + 9], 0u);
    EXPECT_EQ(t[4 * pitch + 10], 0xFFFF0000u);
    target->Unlock();
    EXPECT_EQ(Screen(), s);
}

TEST_F(GLRendererTest, TextureMapModeRepeatsOrClamps) {
    // 2x2 texels: red, green / blue, white.
    TTextureRef t = TTexture::Create(2, 2, true, 0);
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, TTexture::kLockWrite);
    p[0] = 0xFFFF0000u;
    p[1] = 0xFF00FF00u;
    p[pitch] = 0xFF0000FFu;
    p[pitch + 1] = 0xFFFFFFFFu;
    t->Unlock();

    ASSERT_TRUE(r->BeginDraw());
    r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
    auto quad = [&](float x, int mode) {
        const TVec2 corners[4] = {{x, 0}, {x + 4, 0}, {x + 4, 4}, {x, 4}};
        TTransformedLitVert v[4];
        CreateVertsFromRect(v, corners, TVec2(0, 0), TVec2(2, 2), TColor32(0xFFFFFFFFu));
        r->GetDefault2dEffect()->SetTexture(t);
        r->GetDefault2dEffect()->SetTextureMapMode(mode, mode);
        r->DrawVertices(TRenderer::kTriangleFan, TVertexSet(v, 4));
    };
    quad(0, 1);
    quad(10, 0);
    r->GetDefault2dEffect()->SetTextureMapMode(0, 0);
    r->GetDefault2dEffect()->SetTexture(TTextureRef());
    r->EndDraw(false);

    const auto s = Screen();
    const uint32_t repeat[4][4] = {{0xFFFF0000u, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FF00u},
                                   {0xFF0000FFu, 0xFFFFFFFFu, 0xFF0000FFu, 0xFFFFFFFFu},
                                   {0xFFFF0000u, 0xFF00FF00u, 0xFFFF0000u, 0xFF00FF00u},
                                   {0xFF0000FFu, 0xFFFFFFFFu, 0xFF0000FFu, 0xFFFFFFFFu}};
    const uint32_t clamp[4][4] = {{0xFFFF0000u, 0xFF00FF00u, 0xFF00FF00u, 0xFF00FF00u},
                                  {0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                                  {0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu},
                                  {0xFF0000FFu, 0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu}};
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) {
            EXPECT_EQ(At(s, x, y), repeat[y][x]) << "repeat " << x << "," << y;
            EXPECT_EQ(At(s, 10 + x, y), clamp[y][x]) << "clamp " << x << "," << y;
        }
}

// Same-side test of pixel centres against the triangles: pixels whose centre
// lies on an edge are left to the rasteriser's tie rule and not checked.
// Texels put on pixels one to one show as they are; drawn between pixels or
// scaled, neighbouring texels still mix.
TEST_F(GLRendererTest, TexelsMixOnlyOffTheirPixels) {
    TTextureRef stripes = TTexture::Create(4, 4, true, 0);
    ASSERT_TRUE(stripes);
    uint32_t pitch = 0;
    uint32_t* p = stripes->Lock(&pitch, TTexture::kLockWrite);
    ASSERT_NE(p, nullptr);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x) p[y * pitch + x] = (x % 2) ? 0xFFFFFFFFu : 0xFF000000u;
    stripes->Unlock();

    ASSERT_TRUE(r->BeginDraw());
    ASSERT_TRUE(r->Begin2d());
    r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(1, 0, 0, 1));
    TDrawParams params;
    params.matrix = TMat3::Translation(10, 10);
    stripes->Draw(params);
    params.matrix = TMat3::Translation(20.5f, 10);
    stripes->Draw(params);
    r->SetWorldMatrix(TMat4::FromMat3(TMat3::Scale(2, 2)));
    params.matrix = TMat3::Translation(15, 5);  // (30, 10), twice the size
    stripes->Draw(params);
    r->SetWorldMatrix(TMat4::Identity());
    r->End2d();
    r->EndDraw(true);

    const auto s = Screen();
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(s, 10 + x, 11), (x % 2) ? 0xFFFFFFFFu : 0xFF000000u) << x;
    EXPECT_TRUE(Near(At(s, 22, 11), 0xFF808080u));  // half of texel 1, half of texel 2
    EXPECT_TRUE(Near(At(s, 31, 11), 0xFF404040u));  // a quarter of texel 1
}

TEST_F(GLRendererTest, TriangleListsAndFansFillExactlyTheirTriangles) {
    // A fan like the surface's: centre plus 12 rim points, indices (0, k, k+1).
    const float cx = 40, cy = 40, rx = 30, ry = 20;
    std::vector<TTransformedLitVert> fan(13);
    fan[0].pos = TVec3(cx, cy, 0);
    for (int k = 1; k <= 12; ++k) {
        const float a = float(k - 1) * 2.0f * 3.1415927f / 12.0f;
        fan[k].pos = TVec3(cx + std::cos(a) * rx, cy + std::sin(a) * ry, 0);
    }
    for (auto& v : fan) v.color = TColor32(0xFF00FF00u);
    std::vector<uint16_t> fanIdx;
    for (uint16_t k = 1; k <= 12; ++k) fanIdx.insert(fanIdx.end(), {0, k, uint16_t(k == 12 ? 1 : k + 1)});

    // Two separate triangles as a list.
    std::vector<TTransformedLitVert> list(6);
    const TVec2 lp[6] = {{90, 10.3f}, {150, 20.7f}, {100, 50.2f}, {95, 60.1f}, {140.6f, 70.4f}, {90.2f, 110.8f}};
    for (int i = 0; i < 6; ++i) {
        list[i].pos = TVec3(lp[i].x, lp[i].y, 0);
        list[i].color = TColor32(0xFFFFFF00u);
    }
    const uint16_t listIdx[6] = {0, 1, 2, 3, 4, 5};

    ASSERT_TRUE(r->BeginDraw());
    r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
    r->DrawIndexedVertices(TRenderer::kTriangleFan, TVertexSet(fan.data(), 13), fanIdx.data(), uint32_t(fanIdx.size()));
    r->DrawIndexedVertices(TRenderer::kTriangleList, TVertexSet(list.data(), 6), listIdx, 6);
    r->EndDraw(true);
    const auto s = Screen();

    struct Tri {
        TVec2 a, b, c;
    };
    std::vector<Tri> fanTris, listTris = {{lp[0], lp[1], lp[2]}, {lp[3], lp[4], lp[5]}};
    for (int k = 1; k <= 12; ++k) {
        const auto& p = fan[k].pos;
        const auto& q = fan[k == 12 ? 1 : k + 1].pos;
        fanTris.push_back({{cx, cy}, {p.x, p.y}, {q.x, q.y}});
    }
    // +1 inside, -1 outside, 0 too close to an edge to call.
    auto classify = [](const std::vector<Tri>& tris, float x, float y) {
        int result = -1;
        for (const Tri& t : tris) {
            auto edge = [&](TVec2 a, TVec2 b) {
                const float e = (b.x - a.x) * (y - a.y) - (b.y - a.y) * (x - a.x);
                return e / (b - a).Length();
            };
            const float e0 = edge(t.a, t.b), e1 = edge(t.b, t.c), e2 = edge(t.c, t.a);
            const float lo = std::fmin(e0, std::fmin(e1, e2)), hi = std::fmax(e0, std::fmax(e1, e2));
            const bool in = lo > 0 || hi < 0;
            const float margin = std::fmin(std::fabs(e0), std::fmin(std::fabs(e1), std::fabs(e2)));
            if (margin < 0.01f) return 0;
            if (in) result = 1;
        }
        return result;
    };
    int checked = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const float px = float(x) + 0.5f, py = float(y) + 0.5f;
            const int f = classify(fanTris, px, py), l = classify(listTris, px, py);
            if (f == 0 || l == 0) continue;
            const uint32_t want = f > 0 ? 0xFF00FF00u : l > 0 ? 0xFFFFFF00u : 0xFF000000u;
            ASSERT_EQ(At(s, x, y), want) << x << "," << y;
            ++checked;
        }
    EXPECT_GT(checked, kWidth * kHeight * 9 / 10);
}

// A frame that records exactly what the last one drew is not drawn again;
// what it samples may have changed in between all the same, and what was
// drawn on the screen outside a frame must not survive it.
TEST_F(GLRendererTest, RepeatedFrameShowsChangedTexturesAndTargets) {
    TTextureRef picture = TTexture::Create(4, 4, true, 0);
    TTextureRef target = TTexture::Create(4, 4, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(picture && target);
    auto paint = [&](uint32_t argb) {
        uint32_t pitch = 0;
        uint32_t* p = picture->Lock(&pitch, TTexture::kLockWrite);
        ASSERT_NE(p, nullptr);
        for (int y = 0; y < 4; ++y) std::fill(p + y * pitch, p + y * pitch + 4, argb);
        picture->Unlock();
    };
    auto fillTarget = [&](TColor color) {
        ASSERT_TRUE(r->BeginRenderTarget(target));
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, 4, 4), color);
        r->End2d();
        ASSERT_TRUE(r->EndRenderTarget());
    };
    auto frame = [&] {
        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
        TDrawParams params;
        params.matrix = TMat3::Translation(10, 10);
        picture->Draw(params);
        params.matrix = TMat3::Translation(20, 10);
        target->Draw(params);
        r->End2d();
        r->EndDraw(true);
    };
    auto expect = [&](uint32_t atPicture, uint32_t atTarget, uint32_t atCorner) {
        const std::vector<uint32_t> s = Screen();
        EXPECT_EQ(At(s, 11, 11), atPicture);
        EXPECT_EQ(At(s, 21, 11), atTarget);
        EXPECT_EQ(At(s, 0, 0), atCorner);
    };

    paint(0xFFFF0000u);
    fillTarget(TColor(0, 0, 1, 1));
    frame();
    expect(0xFFFF0000u, 0xFF0000FFu, 0xFF000000u);
    frame();
    expect(0xFFFF0000u, 0xFF0000FFu, 0xFF000000u);
    {
        SCOPED_TRACE("picture uploaded again");
        paint(0xFF00FF00u);
        frame();
        expect(0xFF00FF00u, 0xFF0000FFu, 0xFF000000u);
    }
    {
        SCOPED_TRACE("target drawn into");
        fillTarget(TColor(1, 1, 0, 1));
        frame();
        expect(0xFF00FF00u, 0xFFFFFF00u, 0xFF000000u);
    }
    {
        SCOPED_TRACE("screen drawn on outside a frame");
        frame();
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, 4, 4), TColor(1, 1, 1, 1));
        r->End2d();
        frame();
        expect(0xFF00FF00u, 0xFFFFFF00u, 0xFF000000u);
    }
}

// Textures the driver already sampled or drew into get new storage when
// written; whatever moves, every draw still sees the pixels it was recorded
// with.
TEST_F(GLRendererTest, TexturesKeepTheirPixelsAcrossNewStorage) {
    TTextureRef picture = TTexture::Create(4, 4, true, 0);
    TTextureRef target = TTexture::Create(4, 4, true, TTexture::kTypeRenderTarget);
    TTextureRef other = TTexture::Create(4, 4, true, TTexture::kTypeRenderTarget);
    ASSERT_TRUE(picture && target && other);
    auto paint = [&](uint32_t argb) {
        uint32_t pitch = 0;
        uint32_t* p = picture->Lock(&pitch, TTexture::kLockWrite);
        ASSERT_NE(p, nullptr);
        for (int y = 0; y < 4; ++y) std::fill(p + y * pitch, p + y * pitch + 4, argb);
        picture->Unlock();
    };
    auto fill = [&](const TTextureRef& t, TColor color) {
        ASSERT_TRUE(r->BeginRenderTarget(t));
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, 4, 4), color);
        r->End2d();
        ASSERT_TRUE(r->EndRenderTarget());
    };
    auto draw = [&](TTexture& t, float x) {
        TDrawParams params;
        params.matrix = TMat3::Translation(x, 10);
        t.Draw(params);
    };
    auto texel = [](const TTextureRef& t, int x, int y) {
        uint32_t pitch = 0;
        const uint32_t* p = t->Lock(&pitch, TTexture::kLockRead);
        const uint32_t v = p ? p[size_t(y) * pitch + size_t(x)] : 0;
        t->Unlock();
        return v;
    };

    paint(0xFFFF0000u);
    fill(target, TColor(0, 0, 1, 1));
    ASSERT_TRUE(r->BeginDraw());
    ASSERT_TRUE(r->Begin2d());
    r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
    draw(*picture, 10);
    draw(*target, 20);
    // Written between two draws of the same frame: the first keeps red.
    paint(0xFF00FF00u);
    draw(*picture, 30);
    fill(target, TColor(1, 1, 0, 1));
    draw(*target, 40);
    r->End2d();
    r->EndDraw(true);
    auto s = Screen();
    EXPECT_EQ(At(s, 11, 11), 0xFFFF0000u);
    EXPECT_EQ(At(s, 21, 11), 0xFF0000FFu);
    EXPECT_EQ(At(s, 31, 11), 0xFF00FF00u);
    EXPECT_EQ(At(s, 41, 11), 0xFFFFFF00u);
    EXPECT_EQ(texel(target, 1, 1), 0xFFFFFF00u);

    {
        SCOPED_TRACE("a target written by hand between draws into it");
        ASSERT_TRUE(r->BeginRenderTarget(target));
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, 4, 4), TColor(1, 0, 0, 1));
        uint32_t pitch = 0;
        uint32_t* p = target->Lock(&pitch, TTexture::kLockWrite);
        ASSERT_NE(p, nullptr);
        p[0] = 0xFF00FF00u;
        target->Unlock();
        Rect(2, 2, 2, 2, TColor32(0xFF0000FFu));
        r->End2d();
        ASSERT_TRUE(r->EndRenderTarget());
        EXPECT_EQ(texel(target, 0, 0), 0xFF00FF00u);
        EXPECT_EQ(texel(target, 1, 1), 0xFFFF0000u);
        EXPECT_EQ(texel(target, 3, 3), 0xFF0000FFu);
    }
    {
        SCOPED_TRACE("a target drawn into another");
        ASSERT_TRUE(r->BeginRenderTarget(other));
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, 4, 4), TColor(1, 1, 1, 1));
        TDrawParams params;
        target->Draw(params);
        r->End2d();
        ASSERT_TRUE(r->EndRenderTarget());
        EXPECT_EQ(texel(other, 0, 0), 0xFF00FF00u);
        EXPECT_EQ(texel(other, 3, 3), 0xFF0000FFu);
    }
    {
        SCOPED_TRACE("a sampled target drawn into in part keeps the rest");
        fill(target, TColor(0, 0, 1, 1));
        for (int round = 0; round < 2; ++round) {
            ASSERT_TRUE(r->BeginDraw());
            ASSERT_TRUE(r->Begin2d());
            r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
            draw(*target, 10);
            ASSERT_TRUE(r->BeginRenderTarget(target));
            Rect(float(round), 0, 1, 1, TColor32(0xFFFF0000u));
            ASSERT_TRUE(r->EndRenderTarget());
            draw(*target, 20);
            r->End2d();
            r->EndDraw(true);
            s = Screen();
            // Drawn before the texel was: the frame before's pixels.
            EXPECT_EQ(At(s, 10 + round, 10), 0xFF0000FFu);
            EXPECT_EQ(At(s, 10, 10), round == 0 ? 0xFF0000FFu : 0xFFFF0000u);
            EXPECT_EQ(At(s, 20, 10), 0xFFFF0000u);
            EXPECT_EQ(At(s, 21, 10), round == 0 ? 0xFF0000FFu : 0xFFFF0000u);
            EXPECT_EQ(At(s, 23, 13), 0xFF0000FFu);
        }
    }
}

// Textures made while others of their size go, frame after frame, picture
// and target alike, the storage kept for them let go now and then: each shows
// its own pixels, a new target nothing at all, never what an earlier one held.
TEST_F(GLRendererTest, TexturesMadeAsOthersGoShowOnlyTheirOwn) {
    constexpr int kSide = 16;
    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        if (round % 4 == 3) glDevice->LetKeptStorageGo();
        const uint32_t color = 0xFF000000u | uint32_t(round * 25) << 16 | uint32_t(250 - round * 25);
        TTextureRef picture = TTexture::Create(kSide, kSide, true, 0);
        TTextureRef target = TTexture::Create(kSide, kSide, true, TTexture::kTypeRenderTarget);
        TTextureRef drawn = TTexture::Create(kSide, kSide, true, TTexture::kTypeRenderTarget);
        ASSERT_TRUE(picture && target && drawn);
        uint32_t pitch = 0;
        uint32_t* p = picture->Lock(&pitch, TTexture::kLockWrite);
        ASSERT_NE(p, nullptr);
        for (int y = 0; y < kSide; ++y) std::fill(p + y * pitch, p + y * pitch + kSide / 2, color);
        picture->Unlock();
        ASSERT_TRUE(r->BeginRenderTarget(drawn));
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(kSide / 2, 0, kSide, kSide), TColor32(color).ToColor());
        r->End2d();
        ASSERT_TRUE(r->EndRenderTarget());

        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(1, 1, 1, 1));
        TDrawParams params;
        params.matrix = TMat3::Translation(10, 10);
        picture->Draw(params);
        params.matrix = TMat3::Translation(40, 10);
        target->Draw(params);
        params.matrix = TMat3::Translation(70, 10);
        drawn->Draw(params);
        r->End2d();
        r->EndDraw(true);
        const std::vector<uint32_t> s = Screen();
        EXPECT_EQ(At(s, 11, 11), color);
        EXPECT_EQ(At(s, 10 + kSide - 1, 11), 0xFFFFFFFFu);
        for (int x = 40; x < 40 + kSide; x += 5) EXPECT_EQ(At(s, x, 20), 0xFFFFFFFFu) << x;
        EXPECT_EQ(At(s, 71, 11), 0xFFFFFFFFu);
        EXPECT_EQ(At(s, 70 + kSide - 1, 11), color);
    }
}

// Frame after frame only part of the scene changes: every frame's screen is
// what drawing it whole gives, with nothing left of the frames before.
TEST_F(GLRendererTest, EachFrameShowsOnlyItself) {
    TTextureRef picture = TTexture::Create(8, 8, true, 0);
    ASSERT_TRUE(picture);
    auto paint = [&](uint32_t argb) {
        uint32_t pitch = 0;
        uint32_t* p = picture->Lock(&pitch, TTexture::kLockWrite);
        ASSERT_NE(p, nullptr);
        for (int y = 0; y < 8; ++y) std::fill(p + y * pitch, p + y * pitch + 8, argb);
        picture->Unlock();
    };
    struct Scene {
        float redX = 10;           // a red 8x8 quad at (redX, 10)
        bool popup = false;        // a white 20x10 quad at (100, 80)
        TRect clip{0, 0, kWidth, kHeight};  // where the yellow band at row 60 shows
    };
    auto frame = [&](const Scene& scene) {
        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
        Rect(scene.redX, 10, 8, 8, TColor32(0xFFFF0000u));
        TDrawParams params;
        params.matrix = TMat3::Translation(50, 50);
        picture->Draw(params);
        if (scene.popup) Rect(100, 80, 20, 10, TColor32(0xFFFFFFFFu));
        Rect(0, 0, 60, 30, TColor32(0x80FFFFFFu));  // a veil that never changes
        r->PushClippingRectangle(scene.clip);
        Rect(0, 60, kWidth, 4, TColor32(0xFFFFFF00u));
        r->PopClippingRectangle();
        r->End2d();
        r->EndDraw(true);
    };
    // The screen the scene should give, with the picture's colour.
    auto expected = [&](const Scene& scene, uint32_t pictureColor) {
        std::vector<uint32_t> e(size_t(kWidth) * kHeight, 0xFF000000u);
        auto box = [&](int x0, int y0, int w, int h, uint32_t c, const TRect& clip) {
            for (int y = std::max(y0, int(clip.top)); y < std::min(y0 + h, int(clip.bottom)); ++y)
                for (int x = std::max(x0, int(clip.left)); x < std::min(x0 + w, int(clip.right)); ++x)
                    e[size_t(y) * kWidth + size_t(x)] = c;
        };
        const TRect all(0, 0, kWidth, kHeight);
        box(int(scene.redX), 10, 8, 8, 0xFFFF0000u, all);
        box(50, 50, 8, 8, pictureColor, all);
        if (scene.popup) box(100, 80, 20, 10, 0xFFFFFFFFu, all);
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 60; ++x) {
                uint32_t& p = e[size_t(y) * kWidth + size_t(x)];
                uint32_t veiled = 0xFF000000u;
                for (int shift = 0; shift < 24; shift += 8) {
                    const uint32_t c = (p >> shift) & 0xFF;
                    veiled |= ((c * 127 + 255 * 128 + 127) / 255) << shift;
                }
                p = veiled;
            }
        box(0, 60, kWidth, 4, 0xFFFFFF00u, scene.clip);
        return e;
    };
    auto matches = [&](const std::vector<uint32_t>& want) -> ::testing::AssertionResult {
        const std::vector<uint32_t> got = Screen();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (!Near(At(got, x, y), At(want, x, y))) return Near(At(got, x, y), At(want, x, y)) << " at " << x << "," << y;
        return ::testing::AssertionSuccess();
    };

    paint(0xFF00FF00u);
    Scene scene;
    frame(scene);
    ASSERT_TRUE(matches(expected(scene, 0xFF00FF00u)));
    struct Step {
        const char* what;
        std::function<void()> change;
        uint32_t pictureColor;
    };
    const Step steps[] = {
        {"the red quad moves", [&] { scene.redX = 30; }, 0xFF00FF00u},
        {"the red quad moves a little, under the veil", [&] { scene.redX = 34; }, 0xFF00FF00u},
        {"nothing changes", [] {}, 0xFF00FF00u},
        {"the picture's pixels change", [&] { paint(0xFF0000FFu); }, 0xFF0000FFu},
        {"a popup comes", [&] { scene.popup = true; }, 0xFF0000FFu},
        {"the band is clipped", [&] { scene.clip = TRect(20, 0, 40, kHeight); }, 0xFF0000FFu},
        {"the popup goes and the quad moves back", [&] { scene.popup = false; scene.redX = 10; }, 0xFF0000FFu},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        step.change();
        frame(scene);
        ASSERT_TRUE(matches(expected(scene, step.pictureColor)));
    }
}

// Frames that change only in a few corners are sent for those alone, each
// draw only where it reaches: they show what the same frame drawn whole
// shows, whatever lies under, over or just beside the corners.
TEST_F(GLRendererTest, FramesChangedInCornersMatchTheFrameDrawnWhole) {
    TTextureRef picture = TTexture::Create(40, 30, true, 0);
    ASSERT_TRUE(picture);
    {
        uint32_t pitch = 0;
        uint32_t* p = picture->Lock(&pitch, TTexture::kLockWrite);
        ASSERT_NE(p, nullptr);
        for (uint32_t y = 0; y < 30; ++y)
            for (uint32_t x = 0; x < 40; ++x) p[y * pitch + x] = 0xFF000000u | (x * 6) << 16 | (y * 8) << 8 | 0x40u;
        picture->Unlock();
    }
    auto frame = [&](int step) {
        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
        TDrawParams params;  // the picture scaled over the whole screen, under everything
        params.matrix = TMat3::Scale(4.0f, 4.0f);
        picture->Draw(params);
        // two corners that change with the step, far apart
        Rect(4, 4, 10, 10, TColor32(0xFF000000u | uint32_t(step * 40) << 16));
        Rect(140, 100, 12, 12, TColor32(0xFF0000FFu | uint32_t(step * 30) << 8));
        // still: one across both corners, one just beside the first, a thin
        // sliver into the second, one far from both
        Rect(0, 8, kWidth, 100, TColor32(0x6000FF00u));
        Rect(15, 4, 6, 6, TColor32(0xFFFFFFFFu));
        TTransformedLitVert v[3] = {};
        v[0].pos = TVec3(60, 20, 0);
        v[1].pos = TVec3(150, 110, 0);
        v[2].pos = TVec3(151, 109, 0);
        for (auto& vertex : v) vertex.color = TColor32(0xFFFF00FFu);
        r->DrawVertices(TRenderer::kTriangleList, TVertexSet(v, 3));
        Rect(70, 50, 10, 10, TColor32(0xFFFFFF00u));
        r->End2d();
        r->EndDraw(true);
    };
    auto elsewhere = [&] {  // a frame that differs everywhere
        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(1, 1, 1, 1));
        r->End2d();
        r->EndDraw(true);
    };
    frame(0);
    for (int step = 1; step < 5; ++step) {
        SCOPED_TRACE(step);
        frame(step);
        const std::vector<uint32_t> changed = Screen();
        elsewhere();
        frame(step);
        const std::vector<uint32_t> whole = Screen();
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_EQ(At(changed, x, y), At(whole, x, y)) << "at " << x << "," << y;
    }
}

// A draw whose vertices are not numbers, or infinitely far, in a frame that
// is compared with the last one: its changed rectangle is the whole screen,
// and the frames around it still show.
TEST_F(GLRendererTest, FramesWithVerticesAtNanOrInfinityStillShow) {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const float far : {nan, inf, -inf, nan}) {
        SCOPED_TRACE(far);
        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
        // Additive, so it is a draw of its own, not joined to the next.
        r->GetEffect()->SetBlendMode(2);
        Rect(far, far, far, far, TColor32(0xFF00FF00u));
        r->GetEffect()->SetBlendMode(0);
        Rect(10, 10, 8, 8, TColor32(0xFFFF0000u));
        r->End2d();
        r->EndDraw(true);
        EXPECT_EQ(At(Screen(), 12, 12), 0xFFFF0000u);
    }
}

// Frames of many vertices: the streamed vertex and index storage fills and
// starts over several times, and every frame still shows its own quads.
TEST_F(GLRendererTest, ManyFramesOfManyQuadsEachShowTheirOwn) {
    constexpr int kQuads = 1500;  // rows of 1x1 quads over the top of the screen
    for (int frame = 0; frame < 200; ++frame) {
        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
        const TColor32 color(0xFF000000u | uint32_t(frame) << 16 | uint32_t(255 - frame));
        for (int q = 0; q < kQuads; ++q) Rect(float(q % kWidth), float(q / kWidth), 1, 1, color);
        r->End2d();
        r->EndDraw(true);
        const std::vector<uint32_t> s = Screen();
        ASSERT_EQ(At(s, 0, 0), color.argb) << "frame " << frame;
        ASSERT_EQ(At(s, (kQuads - 1) % kWidth, (kQuads - 1) / kWidth), color.argb) << "frame " << frame;
        ASSERT_EQ(At(s, 0, kHeight - 1), 0xFF000000u) << "frame " << frame;
    }
}

// Counts the draw calls the device sends while it lives.
class cDrawCallCounter {
public:
    cDrawCallCounter() {
        auto& f = const_cast<gl::GLFunctions&>(*gl::Functions());
        s_real = f.DrawElementsBaseVertex;
        s_calls = 0;
        f.DrawElementsBaseVertex = &Count;
    }
    ~cDrawCallCounter() { const_cast<gl::GLFunctions&>(*gl::Functions()).DrawElementsBaseVertex = s_real; }
    int Calls() const { return s_calls; }

private:
    static void APIENTRY Count(GLenum mode, GLsizei count, GLenum type, const void* indices, GLint baseVertex) {
        ++s_calls;
        s_real(mode, count, type, indices, baseVertex);
    }
    static inline PFNGLDRAWELEMENTSBASEVERTEXPROC s_real = nullptr;
    static inline int s_calls = 0;
};

TTextureRef SolidTexture(uint32_t argb) {
    TTextureRef t = TTexture::Create(4, 4, true, 0);
    if (!t) return t;
    uint32_t pitch = 0;
    uint32_t* p = t->Lock(&pitch, TTexture::kLockWrite);
    for (int y = 0; y < 4; ++y) std::fill(p + y * pitch, p + y * pitch + 4, argb);
    t->Unlock();
    return t;
}

// Quads of two textures, alternating: each joins the last draw of its
// texture unless a quad drawn in between overlaps it, so the half-alpha
// quads still mix in the order they were drawn.
TEST_F(GLRendererTest, DrawsOfATextureGoTogetherPastDrawsTheyMiss) {
    TTextureRef red = SolidTexture(0x80FF0000u), green = SolidTexture(0x8000FF00u);
    ASSERT_TRUE(red && green);
    struct Quad {
        TTexture* texture;
        float x;
    };
    // The last red quad lies over the last green one.
    const Quad quads[] = {{red.get(), 0}, {green.get(), 10}, {red.get(), 20}, {green.get(), 30}, {red.get(), 30}};
    cDrawCallCounter calls;
    ASSERT_TRUE(r->BeginDraw());
    ASSERT_TRUE(r->Begin2d());
    r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
    for (const Quad& q : quads) {
        TDrawParams params;
        params.matrix = TMat3::Translation(q.x, 0);
        q.texture->Draw(params);
    }
    r->End2d();
    r->EndDraw(true);
    EXPECT_EQ(calls.Calls(), 3);
    const auto s = Screen();
    EXPECT_TRUE(Near(At(s, 1, 1), 0xFF800000u));
    EXPECT_TRUE(Near(At(s, 11, 1), 0xFF008000u));
    EXPECT_TRUE(Near(At(s, 21, 1), 0xFF800000u));
    EXPECT_TRUE(Near(At(s, 31, 1), 0xFF804000u));  // red over green, not green over red
}

// A crowd of overlapping quads of several textures and blend modes, some
// clipped, a fill among them, in a frame drawn whole and in one compared with it: the same
// pixels as the same draws sent one by one in their order.
TEST_F(GLRendererTest, RegroupedDrawsLeaveThePixelsOfDrawsInOrder) {
    std::vector<TTextureRef> textures;
    for (uint32_t argb : {0x80FF0000u, 0xFF00FF00u, 0x400000FFu, 0xC0FFFF00u}) textures.push_back(SolidTexture(argb));
    for (const auto& t : textures) ASSERT_TRUE(t);
    struct Quad {
        int texture, mode;
        float x, y, scale;
        bool clipped;
    };
    std::vector<Quad> quads;
    uint32_t seed = 7;
    auto next = [&](uint32_t n) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % n;
    };
    const int modes[] = {0, 0, 0, 2, 3, 4, 6};
    for (int i = 0; i < 300; ++i)
        quads.push_back({i % 4, modes[next(7)], float(next(kWidth)) - 8, float(next(kHeight)) - 8,
                         1.0f + float(next(4)), next(10) == 0});
    // Sends each draw on its own when inOrder.
    auto frame = [&](bool inOrder) {
        ASSERT_TRUE(r->BeginDraw());
        ASSERT_TRUE(r->Begin2d());
        r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0.2f, 0.2f, 0.2f, 1));
        for (const Quad& q : quads) {
            TDrawParams params;
            params.matrix = TMat3::Scale(q.scale, q.scale) * TMat3::Translation(q.x, q.y);
            params.blendMode = q.mode;
            if (q.clipped) r->PushClippingRectangle(TRect(20, 20, 100, 90));
            textures[size_t(q.texture)]->Draw(params);
            if (q.clipped) r->PopClippingRectangle();
            if (&q - quads.data() == 100) r->FillRect(TRect(40, 30, 120, 90), TColor(0, 0.5f, 0.5f, 1));
            if (inOrder) glDevice->Flush();
        }
        r->End2d();
        r->EndDraw(true);
    };
    frame(true);
    const auto before = Screen();
    quads[150].x += 3;  // one quad moves
    frame(true);
    const auto after = Screen();
    // Drawn whole, then only where the moved quad was and is.
    quads[150].x -= 3;
    frame(false);
    EXPECT_TRUE(Screen() == before);
    quads[150].x += 3;
    frame(false);
    EXPECT_TRUE(Screen() == after);
    quads[150].x -= 3;
    frame(false);
    EXPECT_TRUE(Screen() == before);
}

TEST_F(GLRendererTest, ScreenshotShowsTheFrame) {
    ASSERT_TRUE(r->BeginDraw());
    ASSERT_TRUE(r->Begin2d());
    r->FillRect(TRect(0, 0, kWidth, kHeight), TColor(0, 0, 0, 1));
    r->FillRect(TRect(0, 0, kWidth / 2, kHeight / 2), TColor(1, 0, 0, 1));
    Rect(kWidth / 2, kHeight / 2, kWidth / 2, kHeight / 2, TColor32(0xFF00FF00u));
    r->End2d();
    r->EndDraw(true);
    ASSERT_TRUE(r->SaveScreenshot("user:shots/frame.png"));

    SDL_Surface* loaded = IMG_Load(TFile::ResolvePath("user:shots/frame.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, kWidth);
    ASSERT_EQ(s->h, kHeight);
    auto px = [&](int x, int y) { return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; };
    EXPECT_EQ(px(0, 0), 0xFFFF0000u);
    EXPECT_EQ(px(kWidth / 2 - 1, kHeight / 2 - 1), 0xFFFF0000u);
    EXPECT_EQ(px(kWidth / 2, 0), 0xFF000000u);
    EXPECT_EQ(px(0, kHeight - 1), 0xFF000000u);
    EXPECT_EQ(px(kWidth / 2, kHeight / 2), 0xFF00FF00u);
    EXPECT_EQ(px(kWidth - 1, kHeight - 1), 0xFF00FF00u);
    SDL_FreeSurface(s);
}

}  // namespace
