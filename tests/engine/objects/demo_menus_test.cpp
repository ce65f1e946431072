// The demo's menu widgets (demo/assets/gui/menus.xml): they load with their
// skins and pictures, act as the menus will use them, and draw headless on
// the OpenGL device; the tooltip's frame draws one even fill inside its rim.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "engine/objects/widget_test_util.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "objects/button.h"
#include "objects/editbox.h"
#include "objects/frame.h"
#include "objects/message.h"
#include "objects/skip.h"
#include "objects/static_text.h"
#include "pg50/text_graphic.h"
#include "pg50/texture.h"

namespace hoe_test {
namespace {

std::unique_ptr<cObject> LoadMenus() {
    cXmlDocument file("gui/menus.xml");
    EXPECT_TRUE(file.IsLoaded());
    auto root = std::make_unique<cObject>();
    const PG50::TiXmlNode* node = XmlFindNode(file.GetDocument(), "root/object");
    root->LoadFromXml(&file, node ? node->ToElement() : nullptr);
    return root;
}

class DemoMenus : public WidgetTest {
protected:
    void SetUp() override {
        WidgetTest::SetUp();
        PG50::TPlatform::GetStringTable()->Load("strings.xml");
    }
    ScopedChdir assets{std::string(HOE_SOURCE_DIR) + "/demo/assets"};
};

TEST_F(DemoMenus, WidgetsLoadAndActAsTheMenusUseThem) {
    PG50::pfDebugCaptureBegin();
    auto menus = LoadMenus();
    menus->LoadResources();
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_EQ(debug.find("cannot"), std::string::npos) << debug;
    EXPECT_EQ(debug.find("strings.xml"), std::string::npos) << debug;
    host.top = menus.get();
    host.runShowObject = true;

    auto* dialog = As<GUI::cFrame>(menus->FindChild("new_player_dlg", false));
    ASSERT_NE(dialog->GetSkin(), nullptr);
    EXPECT_TRUE(dialog->IsModal());
    EXPECT_EQ(dialog->FindPart(GUI::cFrame::kPartRightUpButton)->GetPosition(), PG50::TVec2(456, 0));
    EXPECT_EQ(dialog->GetCloseButton(), dialog->GetFrameCloseButton());
    EXPECT_EQ(As<GUI::cStaticText>(dialog->FindChild("title", false))->GetTextGraphic()->GetText(), "Who is playing?");
    auto* ok = As<GUI::cButton>(dialog->FindChild("ok", false));
    EXPECT_EQ(ok->GetGraphics().size(), 4u);
    EXPECT_EQ(As<GUI::cStaticText>(ok->FindChild("ok_label", false))->GetTextGraphic()->GetText(), "OK");
    // Two styles, one cache entry each.
    EXPECT_EQ(GUI::cFrame::GetSkinCache().size(), 2u);

    // Opening the dialog opens the name entry; the player types.
    dialog->SetVisible(true, 0.0f, false);
    EXPECT_EQ(ok->GetArea(), PG50::TRect(0, 0, 160, 44));  // its pictures loaded now
    auto* name = As<GUI::cEditbox>(dialog->FindChild("player_name", false));
    ASSERT_TRUE(name->IsVisible());
    PG50::TEvent typed;
    typed.type = PG50::TEvent::kTextInput;
    typed.text = "Ada Lovelace";
    PG50::TWindowManager::GetInstance()->HandleEvent(typed);
    menus->Update(0.02f);
    EXPECT_EQ(name->GetText(), "AdaLovelace");
    // The close button hides the dialog, and the entry with it.
    dialog->GetFrameCloseButton()->FireEvent(EventKind::OnMouseClick, false);
    EXPECT_FALSE(dialog->IsVisible());
    EXPECT_FALSE(name->IsVisible());
    EXPECT_FALSE(name->GetWindow()->IsVisible());

    // The hint shows its text in the tooltip frame beside the pointer.
    auto* hint = As<GUI::cMessage>(menus->FindChild("hint_message", false));
    host.hasPointer = true;
    host.pointer = PG50::TPoint(300, 600);
    hint->Show("hint_key", 3.0f);
    EXPECT_EQ(hint->GetContent()->GetPosition(), PG50::TVec2(305, 600));
    auto* text = As<GUI::cStaticText>(hint->GetContent()->FindChild("text", false));
    EXPECT_EQ(text->GetTextGraphic()->GetText(), "A key lies somewhere in the hall.");
    auto* strip = As<GUI::cMessage>(menus->FindChild("notice", false));
    ASSERT_NE(strip->GetTextGraphic(), nullptr);

    As<GUI::cSkip>(menus->FindChild("skip_intro", false));
    menus.reset();
    EXPECT_TRUE(GUI::cFrame::GetSkinCache().empty());
}

TEST_F(DemoMenus, TheInterfacesTooltipIsAFrameTheControllerBinds) {
    ScopedController controller("game.xml");
    ASSERT_TRUE(controller->LoadConfiguration());
    auto* tooltip = As<GUI::cFrame>(controller->GetTooltip());
    ASSERT_NE(tooltip->GetSkin(), nullptr);
    // Sized at run time only: its first resize lays the skin out.
    tooltip->SetSize(300, 32, true);
    EXPECT_EQ(tooltip->FindPart(GUI::cFrame::kPartRightDown)->GetPosition(), PG50::TVec2(292, 24));
    // The top edge stretched between the corners, the left one tiled down
    // between them.
    EXPECT_EQ(tooltip->GetPartGraphic(GUI::cFrame::kPartUp)->GetScale(), PG50::TVec2(284.0f / 8.0f, 1.0f));
    EXPECT_EQ(tooltip->GetPartGraphic(GUI::cFrame::kPartLeft)->GetTextureModeRect(), PG50::TRect(0, 0, 8, 16));
}

struct stRgb {
    int r, g, b;
};

TEST(DemoMenusGL, TheDialogTheHintAndTheNoticeDraw) {
    constexpr int kW = 1024;
    constexpr int kH = 768;
    TempWorkDir dir;
    ScopedChdir assets(std::string(HOE_SOURCE_DIR) + "/demo/assets");
    cWidgetHost host;
    host.inputAllowed = true;
    host.hasScreen = true;
    host.screenSize = PG50::TPoint(kW, kH);
    host.hasPointer = true;
    host.pointer = PG50::TPoint(300, 600);
    host.runShowObject = true;  // the dialog's "OnShow" opens the name entry
    GUI::RegisterWidgetKinds();
    PG50::TPlatform::GetStringTable()->Load("strings.xml");
    auto context = PG50::gl::TGLContext::CreateOffscreen(kW, kH);
    ASSERT_TRUE(context) << "no GL context on this video driver";
    PG50::TRenderer* r = PG50::TRenderer::CreateInstance(PG50::gl::TGLDevice::Create(std::move(context)));

    auto menus = LoadMenus();
    menus->LoadResources();
    menus->FindChild("new_player_dlg", false)->SetVisible(true, 0.0f, false);
    As<GUI::cMessage>(menus->FindChild("hint_message", false))->Show("hint_key", 5.0f);
    As<GUI::cMessage>(menus->FindChild("notice", false))->Show("notice_saved", 5.0f);
    PG50::TEvent typed;
    typed.type = PG50::TEvent::kTextInput;
    typed.text = "Ada";
    PG50::TWindowManager::GetInstance()->HandleEvent(typed);
    for (int i = 0; i < 50; ++i) {  // past every appearing phase
        PG50::TWindowManager::GetInstance()->Update(0.02f);
        menus->Update(0.02f);
    }

    ASSERT_TRUE(r->BeginDraw());
    ASSERT_TRUE(r->Begin2d());
    r->FillRect(PG50::TRect(0, 0, kW, kH), PG50::TColor(0, 0, 0, 1));
    menus->Draw();
    r->End2d();
    r->EndDraw(true);
    if (const char* shot = std::getenv("HOE_MENUS_SHOT")) r->SaveScreenshot(shot);
    std::vector<uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(r->ReadScreen(pixels, w, h));
    ASSERT_EQ(w, kW);
    auto at = [&](int x, int y) {
        const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
        return stRgb{int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)};
    };
    struct stPoint {
        const char* what;
        int x, y;
        stRgb colour;
    } points[] = {
        {"dialog's left band", 274, 384, {92, 56, 30}},
        {"dialog's right band", 272 + 478, 384, {92, 56, 30}},
        {"parchment", 292, 404, {236, 222, 182}},
        {"stretched background", 272 + 440, 254 + 150, {236, 222, 182}},
        {"name field", 272 + 380, 254 + 116, {250, 245, 228}},
        {"notice strip", 5, 2, {46, 34, 64}},
        {"tooltip (its fill inside the rim, over black)", 305 + 5, 600 + 20, {27, 29, 47}},
    };
    for (const stPoint& p : points) {
        const stRgb c = at(p.x, p.y);
        EXPECT_NEAR(c.r, p.colour.r, 4) << p.what;
        EXPECT_NEAR(c.g, p.colour.g, 4) << p.what;
        EXPECT_NEAR(c.b, p.colour.b, 4) << p.what;
    }
    // Dark letters of the title and of the typed name lie in their boxes.
    auto darkIn = [&](int left, int top, int right, int bottom) {
        int dark = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x) dark += at(x, y).r < 150 ? 1 : 0;
        return dark;
    };
    EXPECT_GT(darkIn(272 + 40, 254 + 34, 272 + 440, 254 + 74), 50);
    EXPECT_GT(darkIn(272 + 90, 254 + 100, 272 + 390, 254 + 132), 20);

    menus.reset();
    PG50::TWindowManager::GetInstance()->Clear();
    GUI::cFrame::ClearSkinCache();
    for (const char* word : {"button", "text", "frame", "message", "editbox", "skip"})
        RegisterObjectKind(word, nullptr);
    PG50::TPlatform::GetStringTable()->Clear();
    PG50::TRenderer::DestroyInstance();
}

// The first pixel of a demo picture, 0xAARRGGBB; 0 when it does not load.
uint32_t FirstPixel(const std::string& picture) {
    PG50::TTextureRef texture = PG50::TTexture::Get(picture);
    uint32_t pitch = 0;
    const uint32_t* pixels = texture ? texture->Lock(&pitch, PG50::TTexture::kLockRead) : nullptr;
    const uint32_t first = pixels ? pixels[0] : 0;
    if (pixels) texture->Unlock();
    return first;
}

// The tooltip's frame (gui/frames/tooltip.xml, the items' names and the
// hint's) drawn over a light ground at the sizes short and long names give
// it: a rim two pixels wide all round, and inside it every pixel the
// background part's translucent fill over the ground, up to the rim, as the
// text reaches it at either end. Where a corner or an edge laid its own fill
// over the background's, a darker band ran along the inside of the rim.
//
// Also where it stands off the pixel grid: at half a pixel (a script may
// place a frame anywhere) and under the screen matrices of the
// 1366 x 768, 1920 x 1080 and 2560 x 1440 desktops. The rim is then filtered
// at its inner and outer edges, but its middle is the rim and all within is
// the fill: the side edges, tiled down from pieces clear but for the rim,
// wrapped under the filter and drew a seam of grey a column inside the rim.
TEST(DemoMenusGL, TheTooltipFrameIsOneEvenFillInsideItsRim) {
    constexpr int kW = 1024;
    constexpr int kH = 768;
    constexpr int kRim = 2;
    TempWorkDir dir;
    ScopedChdir assets(std::string(HOE_SOURCE_DIR) + "/demo/assets");
    cWidgetHost host;
    host.hasScreen = true;
    host.screenSize = PG50::TPoint(kW, kH);
    GUI::RegisterWidgetKinds();
    auto context = PG50::gl::TGLContext::CreateOffscreen(kW, kH);
    ASSERT_TRUE(context) << "no GL context on this video driver";
    PG50::TRenderer* r = PG50::TRenderer::CreateInstance(PG50::gl::TGLDevice::Create(std::move(context)));

    const stRgb ground{220, 200, 160};
    const uint32_t fill = FirstPixel("gui/frames/tip_back.png");
    const uint32_t rim = FirstPixel("gui/frames/tip_l.png");
    ASSERT_NE(fill >> 24, 0u) << "no fill in the background part";
    ASSERT_EQ(rim >> 24, 0xFFu) << "the rim is opaque";
    const auto over = [&](int shift, int under) {
        const float alpha = float(fill >> 24) / 255.0f;
        return int(float((fill >> shift) & 0xFF) * alpha + float(under) * (1.0f - alpha) + 0.5f);
    };
    const stRgb inside{over(16, ground.r), over(8, ground.g), over(0, ground.b)};
    const stRgb rimColour{int((rim >> 16) & 0xFF), int((rim >> 8) & 0xFF), int(rim & 0xFF)};

    // The frame's place in the game and the screen matrix it is drawn with:
    // scale and left offset as the desktops have them.
    struct stPlacement {
        const char* what;
        float x, y;
        float scale, offset;
    } placements[] = {
        {"on the pixel grid", 100, 100, 1, 0},
        {"at half a pixel", 100.5f, 100, 1, 0},
        {"at half a pixel, 1366 x 768", 60.5f, 100.5f, 1, 171},
        {"1920 x 1080", 100.5f, 100, 1.40625f, 240},
        {"2560 x 1440", 20.5f, 100, 1.875f, 320},
        {"2560 x 1440, on the game's grid", 20, 101, 1.875f, 320},
    };
    // Widths and heights of names as the controller sizes the frame: the
    // text's box and a side part's size at each end.
    const std::vector<std::pair<int, int>> sizes = {{41, 31}, {66, 31}, {213, 33}, {300, 40}, {19, 17}};
    for (const stPlacement& at : placements) {
        for (const auto& [width, height] : sizes) {
            SCOPED_TRACE(std::string(at.what) + ": " + std::to_string(width) + " x " + std::to_string(height));
            auto frame = LoadWidget("<object type='frame' style='gui/frames/tooltip.xml' close_button='false' width='" +
                                    std::to_string(width) + "' height='" + std::to_string(height) + "'/>");
            frame->SetPosition(PG50::TVec2(at.x, at.y));
            frame->LoadResources();
            ASSERT_TRUE(r->BeginDraw());
            ASSERT_TRUE(r->Begin2d());
            r->FillRect(PG50::TRect(0, 0, kW, kH),
                        PG50::TColor(float(ground.r) / 255.0f, float(ground.g) / 255.0f, float(ground.b) / 255.0f, 1));
            PG50::TMat4 screen;
            screen.m[0] = screen.m[5] = screen.m[10] = at.scale;
            screen.m[12] = at.offset;
            r->SetWorldMatrix(screen);
            frame->Draw();
            r->SetWorldMatrix(PG50::TMat4::Identity());
            r->End2d();
            r->EndDraw(true);
            std::vector<uint32_t> pixels;
            int w = 0, h = 0;
            ASSERT_TRUE(r->ReadScreen(pixels, w, h));
            ASSERT_EQ(w, kW);
            const auto near = [&](int x, int y, const stRgb& c) {
                const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
                return std::abs(int((p >> 16) & 0xFF) - c.r) <= 2 && std::abs(int((p >> 8) & 0xFF) - c.g) <= 2 &&
                       std::abs(int(p & 0xFF) - c.b) <= 2;
            };
            // A screen pixel's middle in the frame's own units.
            const auto frameX = [&](int x) { return (float(x) + 0.5f - at.offset) / at.scale - at.x; };
            const auto frameY = [&](int y) { return (float(y) + 0.5f) / at.scale - at.y; };
            const bool onGrid = at.scale == 1.0f && at.x == std::floor(at.x) && at.y == std::floor(at.y);
            // On the grid every pixel of the frame is the rim's colour within
            // two pixels of its outline and the fill's inside. Off it, a
            // pixel whose filter reaches no texel of the rim is the fill, and
            // one at the rim's middle (a whole texel from either side) the
            // rim; the first one that is not is told, and how many.
            int wrong = 0;
            const int left = int(std::floor(at.offset + at.x * at.scale)) - 1;
            const int top = int(std::floor(at.y * at.scale)) - 1;
            const int right = int(std::ceil(at.offset + (at.x + float(width)) * at.scale)) + 1;
            const int bottom = int(std::ceil((at.y + float(height)) * at.scale)) + 1;
            ASSERT_TRUE(left >= 0 && top >= 0 && right <= kW && bottom <= kH) << "the frame is off the picture";
            for (int y = top; y < bottom; ++y) {
                for (int x = left; x < right; ++x) {
                    const float fx = frameX(x), fy = frameY(y);
                    if (fx < 0 || fy < 0 || fx >= float(width) || fy >= float(height)) continue;
                    const float fromSide = std::min(fx, float(width) - fx);
                    const float fromEnd = std::min(fy, float(height) - fy);
                    const stRgb* wanted = nullptr;
                    if (onGrid) {
                        wanted = fromSide < kRim || fromEnd < kRim ? &rimColour : &inside;
                    } else if (fromSide >= kRim + 0.5f && fromEnd >= kRim + 0.5f) {
                        wanted = &inside;
                    } else if ((fromSide >= 0.5f && fromSide <= kRim - 0.5f && fromEnd >= kRim + 0.5f) ||
                               (fromEnd >= 0.5f && fromEnd <= kRim - 0.5f && fromSide >= kRim + 0.5f)) {
                        wanted = &rimColour;
                    }
                    if (!wanted || near(x, y, *wanted)) continue;
                    if (wrong++ == 0) {
                        const uint32_t p = pixels[size_t(y) * size_t(w) + size_t(x)];
                        ADD_FAILURE() << "at (" << fx << ", " << fy << ") of the frame: " << std::hex << p << std::dec
                                      << ", not " << wanted->r << " " << wanted->g << " " << wanted->b
                                      << (wanted == &rimColour ? " (the rim)" : " (the fill)");
                    }
                }
            }
            EXPECT_EQ(wrong, 0);
            frame.reset();
        }
    }

    GUI::cFrame::ClearSkinCache();
    for (const char* word : {"button", "text", "frame", "message", "editbox", "skip"})
        RegisterObjectKind(word, nullptr);
    PG50::TRenderer::DestroyInstance();
}

}  // namespace
}  // namespace hoe_test
