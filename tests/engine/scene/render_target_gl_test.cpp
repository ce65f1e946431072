// A location with a back render-target picture and a text, drawn headless on
// the OpenGL device (llvmpipe on the offscreen video driver), checked by the
// pixels the scene must give.
#include <gtest/gtest.h>

#include <cstdlib>

#include "app/application.h"
#include "engine/scene/object_test_util.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"

namespace hoe_test {
namespace {

constexpr int kW = 160;
constexpr int kH = 120;

struct stRgb {
    int r, g, b;
};

stRgb Rgb(uint32_t p) {
    return {int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
}

TEST(RenderTargetGL, BackPictureAndTextOfALocation) {
    TempWorkDir dir;
    cSceneHostDouble host;
    auto context = PG50::gl::TGLContext::CreateOffscreen(kW, kH);
    ASSERT_TRUE(context) << "no GL context on this video driver";
    PG50::TRenderer* r = PG50::TRenderer::CreateInstance(PG50::gl::TGLDevice::Create(std::move(context)));
    cApplicationConfig& config = g_Application->GetConfig();
    const cApplicationConfig saved = config;
    config.normalMode = PG50::TDisplayMode{kW, kH, 32};
    config.widescreenActive = false;
    cRenderTargetPool& pool = GetRenderTargetPool();
    pool.Clear();

    // A dark blue backdrop with a red square at (20, 20)-(40, 40); the popup
    // shows that scene greyed at half size, scaled back to the screen, and a
    // text in the box (30, 60)-(130, 90).
    WritePng(dir.Path() + "/bg.png", kW, kH, std::vector<uint32_t>(size_t(kW) * kH, 0xFF00005Au));
    WritePng(dir.Path() + "/red.png", 20, 20, std::vector<uint32_t>(20 * 20, 0xFFFF0000u));
    auto location = LoadObject(
        "<object name='location'><graphics source='bg.png'/>"
        "<object name='mark'><graphics source='red.png' pos_x='20' pos_y='20'/></object>"
        "<object name='popup'>"
        "  <graphics name='back_render_target' source='bg.png' effect='grayscale'>"
        "    <transform><scale x='2' y='2'/></transform></graphics>"
        "  <graphics type='text' text='Hi there' width='100' height='30' size='18' halign='center' valign='center' "
        "   pos_x='30' pos_y='60'/>"
        "</object></object>");
    location->LoadResources();
    cObject* popup = location->FindChild("popup", false);
    ASSERT_TRUE(pool.IsPending(popup));
    location->Update(0.0f);  // renders the text texture
    pool.RenderAll(nullptr);  // the popup's background picture
    ASSERT_FALSE(pool.IsPending(popup));
    const PG50::TTextureRef back = popup->GetBackRenderTarget()->GetTexture();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->GetWidth(), uint32_t(kW / 2));

    ASSERT_TRUE(r->BeginDraw());
    ASSERT_TRUE(r->Begin2d());
    r->FillRect(PG50::TRect(0, 0, kW, kH), PG50::TColor(0, 0, 0, 1));
    location->Draw();
    r->End2d();
    r->EndDraw(true);
    if (const char* shot = std::getenv("HOE_RENDER_TARGET_SHOT")) r->SaveScreenshot(shot);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(r->ReadScreen(pixels, w, h));
    ASSERT_EQ(w, kW);
    auto at = [&](int x, int y) { return Rgb(pixels[size_t(y) * size_t(w) + size_t(x)]); };

    // Grey of the backdrop, (0 + 0 + 90) / 3, and of the red square, 255 / 3.
    for (const auto& [x, y, grey] : {std::tuple{5, 5, 30}, std::tuple{150, 110, 30}, std::tuple{30, 30, 85}}) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        const stRgb c = at(x, y);
        EXPECT_NEAR(c.r, grey, 3);
        EXPECT_NEAR(c.g, grey, 3);
        EXPECT_NEAR(c.b, grey, 3);
    }

    // White text pixels inside the box, none outside.
    int inside = 0, outside = 0;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const stRgb c = at(x, y);
            if (c.r < 200 || c.g < 200 || c.b < 200) continue;
            (x >= 30 && x < 130 && y >= 60 && y < 90 ? inside : outside)++;
        }
    EXPECT_GT(inside, 30);
    EXPECT_EQ(outside, 0);

    location.reset();
    pool.Clear();
    config = saved;
    PG50::TRenderer::DestroyInstance();
}

}  // namespace
}  // namespace hoe_test
