// Scene objects on the recording device: draw order and alpha, clipping to
// the bounds, mask sequences, the brightness overlay and the pause screen.
#include <gtest/gtest.h>

#include "core/options.h"
#include "core/profile_store.h"
#include "engine/app/app_doubles.h"
#include "engine/scene/object_test_util.h"
#include "scene/brightness_controller.h"

namespace {

using hoe_test::Handlers;
using hoe_test::ObjectTest;
using PG50::TColor;
using PG50::TColor32;
using PG50::TRect;
using PG50::TVec3;

// Fixture for the draw tests. Each test loads objects from XML text, draws them and reads back
// what the recording device noted: positions, alpha, scissor, texture and target.
class ObjectDraw : public ObjectTest {
protected:
    // The alpha each recorded draw used, in order.
    std::vector<float> Alphas() const {
        std::vector<float> alphas;
        // The alpha is the top byte of the first vertex's colour, so a half comes back as about
        // 0.498 or 0.502. Comparisons need a tolerance of at least one step in 255. A draw without
        // vertices would break the indexing.
        for (const auto& draw : dev->draws) alphas.push_back(float(draw.vertices[0].color.argb >> 24) / 255.0f);
        return alphas;
    }
};

// What the draw callback saw: the draws made before it ran.
PG50::gl::TRecordingDevice* g_device = nullptr;
// The draw callback captures nothing, so it reports through these globals. Starting at -1 tells a
// callback that never ran from one that ran before the first draw, which would give 0.
int g_callbackDraws = -1;

// The x position of each picture (0, 10, 20, 30, 40) identifies its owner in the recorded draws.
// Three are expected: the root's own picture first, then "child" and "fading" in file order.
TEST_F(ObjectDraw, GraphicsThenChildrenWithTheWorldAlpha) {
    Picture("p.png", 4, 4);
    auto root = Load(
        "<object><transform><opacity x='0.5'/></transform><graphics source='p.png'/>"
        "<object name='child'><graphics source='p.png' pos_x='10'/></object>"
        "<object name='fading'><graphics source='p.png' pos_x='20'/></object>"
        "<object name='gone'><graphics source='p.png' pos_x='30'/></object>"
        "<object name='unloaded' visible='false'><graphics source='p.png' pos_x='40'/></object></object>");
    // Resources are loaded while "unloaded" is still hidden, so it is left without them. The other
    // objects must be loaded before their visibility changes below.
    root->LoadResources();
    cObject* fading = root->FindChild("fading", false);
    // One second of a two-second fade leaves the object's own opacity at 0.5. With the root's 0.5
    // the drawn alpha is 0.5 x 0.5 = 0.25.
    fading->SetVisible(false, 2.0f, false);
    fading->Update(1.0f);  // hidden, half faded: still drawn
    // A fade time of 0 hides the object at once, so unlike "fading" it has no remaining opacity to
    // draw with.
    root->FindChild("gone", false)->SetVisible(false, 0.0f, false);
    // Full opacity rules out transparency as the reason this object is missing from the draws.
    root->FindChild("unloaded", false)->SetOpacity(1.0f);
    g_device = dev;
    g_callbackDraws = -1;
    root->SetDrawCallback([](cObject*) { g_callbackDraws = int(g_device->draws.size()); });
    root->Draw();
    ASSERT_EQ(dev->draws.size(), 3u);
    EXPECT_EQ(dev->draws[0].vertices[0].pos, TVec3(0, 0, 0));
    EXPECT_EQ(dev->draws[1].vertices[0].pos, TVec3(10, 0, 0));
    EXPECT_EQ(dev->draws[2].vertices[0].pos, TVec3(20, 0, 0));
    const std::vector<float> alphas = Alphas();
    EXPECT_NEAR(alphas[0], 0.5f, 0.01f);
    EXPECT_NEAR(alphas[1], 0.5f, 0.01f);
    EXPECT_NEAR(alphas[2], 0.25f, 0.01f);
    EXPECT_EQ(g_callbackDraws, 3);  // after the graphics and the children

    // Unloaded, or at opacity 0: nothing.
    dev->Clear();
    root->UnloadResources();
    root->Draw();
    EXPECT_TRUE(dev->draws.empty());
}

// Clipping has to set the scissor from the object's bounds for its own draw and then put back
// whatever clip was there, even when nothing is drawn.
TEST_F(ObjectDraw, ClipToTheBoundsAndRestoreTheClipAfter) {
    Picture("p.png", 40, 30);
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    struct Case {
        const char* name;
        const char* object;
        bool screen;
        TRect scissor;
    };
    // The bounds go through the world matrix, which doubles and then adds 5 to x. The picture
    // covers x 10 to 50 and y 20 to 50, so the scissor is 25 to 105 by 40 to 100. With a 40 x 40
    // screen the bounds are cut first, to x 40 and y 40, which gives 85 and 80. In the last case
    // the bounds end at y -10, above the top edge, so no area remains.
    const Case cases[] = {
        {"scaled", "<object clip_by_bbox='true'><graphics source='p.png' pos_x='10' pos_y='20'/></object>", false,
         TRect(25, 40, 105, 100)},
        {"cut to the screen", "<object clip_by_bbox='true'><graphics source='p.png' pos_x='10' pos_y='20'/></object>",
         true, TRect(25, 40, 85, 80)},
        {"negative raised to 0",
         "<object clip_by_bbox='true'><graphics source='p.png' pos_x='-30' pos_y='-40'/></object>", false,
         TRect()},  // nothing left to draw in
    };
    for (const Case& c : cases) {
        auto object = Load(c.object);
        object->LoadResources();
        host.hasScreen = c.screen;
        host.screenSize = PG50::TPoint(40, 40);
        renderer->SetWorldMatrix(PG50::TMat4::FromMat3(PG50::TMat3::Scale(2, 2) * PG50::TMat3::Translation(5, 0)));
        // An arbitrary rectangle that matches no expected scissor, so a clip that was reset or
        // left behind, not restored, would show in the comparison.
        const TRect before(1, 2, 300, 200);
        renderer->SetClippingRectangle(before);
        dev->Clear();
        object->Draw();
        EXPECT_EQ(renderer->GetClippingRectangle(), before) << c.name;
        // An empty expected scissor stands for no draw at all, not for a draw with an empty
        // scissor.
        if (c.scissor.IsEmpty()) {
            EXPECT_TRUE(dev->draws.empty()) << c.name;
        } else {
            ASSERT_EQ(dev->draws.size(), 1u) << c.name;
            EXPECT_EQ(dev->draws[0].state.scissor, c.scissor) << c.name;
        }
    }
    renderer->SetWorldMatrix(PG50::TMat4());
}

TEST_F(ObjectDraw, MaskSequenceMultipliesTheMasksIntoTheFirstGraphic) {
    Picture("base.png", 8, 4);
    Picture("mask.png", 8, 4, 0xFF808080u);
    // The sequence mixes the cases: "shade" is a hidden object with a picture, "bare" has no
    // graphics, one entry is empty and "nowhere" names no object. The object "no_graphics" has a
    // mask but no picture of its own to apply it to.
    auto location = Load(
        "<object name='loc'>"
        "<object name='masked' clip_by_bbox='true' mask_sequence=' shade , bare,,nowhere'>"
        "<graphics source='base.png'/></object>"
        "<object name='shade' visible='false'><graphics source='mask.png'/>" +
        Handlers({"OnShow", "OnHide"}) +
        "</object>"
        "<object name='bare'/>"
        "<object name='no_graphics' mask_sequence='shade'/></object>");
    host.location = location.get();
    location->LoadResources();
    cObject* masked = location->FindChild("masked", false);
    cObject* shade = location->FindChild("shade", false);
    // Names are trimmed and empty entries dropped when the list is read. "nowhere" stays in the
    // names and falls out of the objects checked after the update.
    EXPECT_EQ(masked->GetMaskNames(), (std::vector<std::string>{"shade", "bare", "nowhere"}));

    // A zero-length update is enough to find the mask objects and render the masks. The texture
    // takes the 8 x 4 size of the first graphic.
    location->Update(0.0f);
    EXPECT_EQ(masked->GetMaskObjects(), (std::vector<cObject*>{shade, location->FindChild("bare", false)}));
    ASSERT_TRUE(masked->GetMaskTexture());
    EXPECT_EQ(masked->GetMaskTexture()->GetWidth(), 8u);
    EXPECT_TRUE(masked->IsMaskRendered());
    // Into the mask texture: the base, then the mask multiplied over it; the
    // hidden mask was shown and hidden again around its draw.
    std::vector<int> blends;
    for (const auto& draw : dev->draws) {
        // Target 0 is left out, so the list holds just the draws made into a texture. "bare" is
        // among the mask objects but adds no entry, having nothing to draw.
        if (draw.target != 0) blends.push_back(draw.state.blendMode);
    }
    EXPECT_EQ(blends, (std::vector<int>{0, 4}));
    EXPECT_FALSE(shade->IsVisible());
    EXPECT_EQ(Events(shade), (std::vector<int32_t>{EventKind::OnShow, EventKind::OnHide}));
    // Without a first graphic there is no mask texture.
    EXPECT_FALSE(location->FindChild("no_graphics", false)->GetMaskTexture());

    // The object draws the mask texture in place of its graphics, clipped,
    // and the clip is back after.
    PG50::TRenderer* renderer = PG50::TRenderer::GetInstance();
    const TRect before = renderer->GetClippingRectangle();
    dev->Clear();
    masked->Draw();
    ASSERT_EQ(dev->draws.size(), 1u);
    EXPECT_EQ(dev->draws[0].state.texture, masked->GetMaskTexture().get());
    EXPECT_EQ(dev->draws[0].state.scissor, TRect(0, 0, 8, 4));
    EXPECT_EQ(renderer->GetClippingRectangle(), before);
}

// --- The brightness overlay ---

class Brightness : public ObjectTest {
protected:
    // The brightness controller and the global options outlive a test, so the overlay is released
    // and the options put back before the base fixture is torn down.
    void TearDown() override {
        GetBrightnessController().ReleaseOverlay();
        cProfileStore::GlobalOptions() = saved;
        ObjectTest::TearDown();
    }
    // Members are initialised in declaration order, so this copy is taken before the application
    // below is created. Keep it first.
    cOptions saved = cProfileStore::GlobalOptions();
    // No player is current in its own application: the global options count.
    hoe_test::cScopedApplication app;
};

// The overlay's alpha is the distance from 50 divided by 100, with white above 50 and black below.
// An option of 75 gives white at 25 / 100 = 0.25, 30 gives black at 20 / 100 = 0.2, and 50 draws
// nothing. If the overlay lacks the graphic that is needed, nothing is drawn either.
TEST_F(Brightness, OneGraphicAtTheDistanceFromNeutral) {
    Picture("white.png", 4, 4, 0xFFFFFFFFu);
    Picture("black.png", 4, 4, 0xFF000000u);
    dir.Write("overlay.xml",
              "<root><object><graphics name='white' source='white.png'/><graphics name='black' source='black.png'/>"
              "</object></root>");
    dir.Write("no_white.xml", "<root><object><graphics name='black' source='black.png'/></object></root>");
    cBrightnessController& brightness = GetBrightnessController();
    brightness.Draw(1.0f);  // no overlay yet
    brightness.LoadOverlay("overlay.xml");
    brightness.LoadOverlay("missing.xml");  // keeps the one there is
    ASSERT_TRUE(brightness.GetOverlay());
    EXPECT_TRUE(brightness.GetOverlay()->FindGraphics("white"));
    struct Case {
        const char* file;
        int option;
        const char* graphic;
        float alpha;
    };
    for (const Case& c : {Case{"overlay.xml", 50, nullptr, 0}, Case{"overlay.xml", 100, "white", 0.5f},
                          Case{"overlay.xml", 0, "black", 0.5f}, Case{"overlay.xml", 75, "white", 0.25f},
                          Case{"no_white.xml", 100, nullptr, 0}, Case{"no_white.xml", 30, "black", 0.2f}}) {
        brightness.LoadOverlay(c.file);
        cProfileStore::GlobalOptions().brightness = c.option;
        // A step of zero seconds already brings both the current and the target brightness to the
        // option, so the draw below needs no time to pass.
        brightness.Update(0.0f);
        EXPECT_EQ(brightness.GetCurrentBrightness(), float(c.option));
        EXPECT_EQ(brightness.GetTargetBrightness(), float(c.option));
        dev->Clear();
        brightness.Draw(1.0f);
        if (!c.graphic) {
            EXPECT_TRUE(dev->draws.empty()) << c.file << " " << c.option;
            continue;
        }
        ASSERT_EQ(dev->draws.size(), 1u) << c.file << " " << c.option;
        const cGraphics* graphic = brightness.GetOverlay()->FindGraphics(c.graphic);
        EXPECT_EQ(dev->draws[0].state.texture, graphic->GetTexture().get());
        EXPECT_NEAR(float(dev->draws[0].vertices[0].color.argb >> 24) / 255.0f, c.alpha, 0.01f);
    }
    // A file loaded again under the same name after it changed shows its new content (the allocator may well
    // give the new overlay the old one's address).
    brightness.LoadOverlay("overlay.xml");
    EXPECT_TRUE(brightness.GetOverlay()->FindGraphics("white"));
    dir.Write("overlay.xml", "<root><object><graphics name='black' source='black.png'/></object></root>");
    brightness.LoadOverlay("overlay.xml");
    EXPECT_FALSE(brightness.GetOverlay()->FindGraphics("white"));
    EXPECT_TRUE(brightness.GetOverlay()->FindGraphics("black"));
    // The result has the size of the first value and is positive only when the second is above
    // zero. Zero counts as negative, and the size of the second value has no effect.
    EXPECT_EQ(ApplySign(3.0f, 1.0f), 3.0f);
    EXPECT_EQ(ApplySign(3.0f, 0.0f), -3.0f);
    EXPECT_EQ(ApplySign(-3.0f, 2.0f), 3.0f);
    EXPECT_EQ(ApplySign(-3.0f, -2.0f), -3.0f);
}

// --- The pause screen ---

class PauseScreen : public ObjectTest {
protected:
    // The base set-up runs first, since the files are written through the fixture's folder. The
    // two handlers let the test count how often the screen is shown and hidden.
    void SetUp() override {
        ObjectTest::SetUp();
        Picture("assets/gui/cover.png", 4, 4);
        dir.Write("assets/gui/pause_screen.xml",
                  "<root><pause name='pause' modal='true' visible='false'>"
                  "<graphics source='assets/gui/cover.png'/>" +
                      Handlers({"OnShow", "OnHide"}) + "</pause></root>");
    }
};

// Follows one full cycle: the fade rises while the application is inactive, drawing shows the
// screen at that opacity, and updates after reactivation lower it until the screen is hidden and
// unloaded.
TEST_F(PauseScreen, FadesInWhileInactiveAndIsHiddenAndUnloadedAtZero) {
    hoe_test::cScopedApplication app;
    cPauseScreen& pause = app->GetPauseScreen();
    pause.Load("assets/gui/pause_screen.xml", "");
    EXPECT_FALSE(pause.Exists());
    pause.Load("assets/gui/pause_screen.xml", "elsewhere");
    EXPECT_FALSE(pause.Exists());
    pause.Load("assets/gui/pause_screen.xml", "pause");
    ASSERT_TRUE(pause.Exists());
    cObject* screen = pause.GetObject();

    app->SetActive(false);
    app->Update(0.016f);
    EXPECT_FLOAT_EQ(app->GetPauseFade(), 0.125f);
    app->Draw();
    EXPECT_TRUE(screen->IsVisible());
    EXPECT_TRUE(screen->IsLoaded());
    EXPECT_EQ(host.modalStack, std::vector<cObject*>{screen});
    EXPECT_FLOAT_EQ(screen->GetOpacity(), 0.125f);
    // Drawn once, at the fade's opacity, without a full-opacity first frame.
    std::vector<float> alphas;
    for (const auto& draw : dev->draws) {
        // Other draws of the application's frame are skipped, leaving the textured quad of the
        // cover picture.
        if (draw.state.textureQuad) alphas.push_back(float(draw.vertices[0].color.argb >> 24) / 255.0f);
    }
    ASSERT_EQ(alphas.size(), 1u);
    EXPECT_NEAR(alphas[0], 0.125f, 0.01f);

    // Each inactive update of 0.016 s adds 0.125, so these three bring the fade from 0.125 to 0.5.
    for (int i = 0; i < 3; ++i) app->Update(0.016f);
    app->Draw();
    EXPECT_FLOAT_EQ(screen->GetOpacity(), 0.5f);

    app->SetActive(true);
    app->Update(0.04f);  // 0.5 - 4 x 0.04
    EXPECT_NEAR(app->GetPauseFade(), 0.34f, 1e-6);
    EXPECT_TRUE(screen->IsVisible());
    app->Update(0.04f);
    app->Update(0.04f);
    EXPECT_TRUE(screen->IsVisible());  // 0.02 left
    // The fade goes 0.34, 0.18, 0.02, and this step of 0.16 would pass zero, so it stops at
    // exactly 0. No draw follows before the checks: the update itself hides and unloads the screen
    // and takes it off the modal stack.
    app->Update(0.04f);
    EXPECT_EQ(app->GetPauseFade(), 0.0f);
    EXPECT_FALSE(screen->IsVisible());
    EXPECT_FALSE(screen->IsLoaded());
    EXPECT_TRUE(host.modalStack.empty());
    // One event of each kind, though the screen was drawn at two different opacities: drawing it
    // again while visible does not fire OnShow again.
    EXPECT_EQ(Events(screen), (std::vector<int32_t>{EventKind::OnShow, EventKind::OnHide}));

    // Never in full screen.
    dev->Clear();
    pause.Draw(1.0f, true);
    EXPECT_TRUE(dev->draws.empty());
    EXPECT_FALSE(screen->IsVisible());
    pause.Release();
    EXPECT_FALSE(pause.Exists());
}

}  // namespace
