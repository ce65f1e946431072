// The demo game's bitmap fonts, drawn as rich text on the GL device.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "media/font_manager.h"
#include "media/text_graphic.h"
#include "pg50/renderer.h"
#include "support/test_util.h"

namespace {

TEST(DemoFonts, RichTextWithTwoFacesAndAColour) {
    // Has to come before the font lookups, because "fonts/sans" and "fonts/serif" are given
    // relative to the demo folder.
    hoe_test::ScopedChdir inDemo(std::string(HOE_SOURCE_DIR) + "/demo");
    cFontManager::GetInstance().Clear();
    constexpr int kW = 320, kH = 120;
    auto context = PG50::gl::TGLContext::CreateOffscreen(kW, kH);
    ASSERT_TRUE(context) << "no GL context on this video driver";
    PG50::TRenderer* r = PG50::TRenderer::CreateInstance(PG50::gl::TGLDevice::Create(std::move(context)));

    cTextFontRef sans = cFontManager::GetInstance().GetFont("fonts/sans");
    cTextFontRef serif = cFontManager::GetInstance().GetFont("fonts/serif");
    // ASCII has 95 printable characters, so a count above 150 means the face reaches well past it;
    // the text below needs "ü" and "ß".
    ASSERT_GT(sans->glyphs.size(), 150u);
    ASSERT_GT(serif->glyphs.size(), 150u);
    ASSERT_NE(sans->GetPageTexture(*sans->FindGlyph('A')), nullptr);
    ASSERT_NE(serif->GetPageTexture(*serif->FindGlyph('A')), nullptr);

    // The face, size and colour passed at the end hold wherever no tag overrides them. The colour
    // string reads red, green, blue, alpha: FF2020FF is red 255, green 32, blue 32, opaque, which
    // the red count below relies on.
    std::unique_ptr<cTextGraphic> text(CreateTextGraphic(
        "Plain sans, <font face=\"fonts/serif\" color=\"FF2020FF\" underline=\"true\">red serif</font><br/>"
        "<font size=\"16\">and small Grüße</font>",
        300, 100, cTextGraphic::kAlignCenter, "fonts/sans", 24, PG50::TColor(1, 1, 1, 1)));
    // Two lines means that the one <br/> broke the text and neither half wrapped at the width of
    // 300.
    ASSERT_EQ(text->GetLines().size(), 2u);
    ASSERT_TRUE(r->BeginDraw());
    r->Begin2d();
    // On opaque black, each bright pixel counted later must come from the text.
    r->FillRect(PG50::TRect(0, 0, kW, kH), PG50::TColor(0, 0, 0, 1));
    text->Draw(PG50::TVec2(10, 10), 0, 1.0f, 1.0f);
    r->End2d();
    r->EndDraw(true);
    if (const char* shot = std::getenv("HOE_DEMO_FONT_SHOT")) r->SaveScreenshot(shot);

    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(r->ReadScreen(pixels, w, h));
    int white = 0, red = 0;
    // The two counts exclude each other, since white needs green above 200 and red needs it below
    // 80. Blended glyph edges mostly fall between the limits and count for neither.
    for (uint32_t p : pixels) {
        const int cr = int((p >> 16) & 0xFF), cg = int((p >> 8) & 0xFF), cb = int(p & 0xFF);
        if (cr > 200 && cg > 200 && cb > 200) ++white;
        if (cr > 200 && cg < 80 && cb < 80) ++red;
    }
    EXPECT_GT(white, 100);
    EXPECT_GT(red, 100);
    text.reset();
    cFontManager::GetInstance().Clear();
    PG50::TRenderer::DestroyInstance();
}

}  // namespace
