// The cursor managers: the cursor file, selecting cursors, animation, the
// texture kind's drawing and the hardware kind's pointer, alpha copies and
// guard.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <limits>
#include <memory>

#include "app/application.h"
#include "desktop/cursor.h"
#include "engine/app/app_doubles.h"
#include "gl/recording_device.h"
#include "media/input_manager_impl.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "support/cursor_writer.h"
#include "support/png_writer.h"
#include "support/test_util.h"

namespace {

using hoe_test::cScopedApplication;
using hoe_test::MakeAnimatedCursor;
using hoe_test::MakeCursorFile;
using hoe_test::SolidPicture;
using PG50::TEvent;
using PG50::TPoint;
using PG50::desktop::TCursorRef;

// Pictures that tell which image is current by their size.
void WritePicture(const hoe_test::TempWorkDir& dir, const std::string& name, uint32_t w, uint32_t h) {
    // One opaque colour is enough, since the tests compare only sizes. The pixel count is computed
    // as size_t, before the product could overflow 32 bits.
    hoe_test::WritePng(dir.Path() + "/assets/" + name, w, h, std::vector<uint32_t>(size_t(w) * h, 0xFF336699));
}

// Common ground for the cursor tests: a temporary asset folder, an active application and a
// renderer that records its draws instead of showing them. Each test or derived fixture writes its
// own cursor file and creates its own manager, because the tables are filled by LoadCursors.
class CursorManager : public testing::Test {
protected:
    void SetUp() override {
        // The renderer takes ownership through the unique_ptr. The raw pointer is kept for reading
        // the recorded draws and is valid only until DestroyInstance.
        device = new PG50::gl::TRecordingDevice(1024, 768);
        PG50::TRenderer::CreateInstance(std::unique_ptr<PG50::TRenderDevice>(device));
        app->SetActive(true);
        WritePicture(dir, "c/a.png", 8, 6);
        WritePicture(dir, "c/b.png", 9, 6);
        // The frames are 20, 21 and 22 pixels wide, and the still pictures 8 and 9, so a width
        // tells a frame from a still picture.
        for (uint32_t i = 0; i < 3; ++i) WritePicture(dir, "c/f" + std::to_string(i) + ".png", 20 + i, 4);
    }
    // Renderer, platform pointer and quiet flag are global. Without this reset a pointer hidden by
    // one test, or its silenced debug output, would carry over to the next.
    void TearDown() override {
        PG50::TRenderer::DestroyInstance();
        PG50::TPlatform::ResetForTests();
        PG50::pfDebugSetQuiet(false);
    }
    // The root attributes are pasted into the tag as they are, so a test can name a default cursor
    // or leave it out.
    void WriteCursors(const std::string& body, const std::string& rootAttributes = "") {
        dir.Write("assets/gui/cursors/cursors.xml", "<root " + rootAttributes + ">" + body + "</root>");
    }
    // An absent texture counts as width 0, so a failed load shows up as a wrong number and not as
    // a null access.
    static uint32_t Width(const PG50::TTextureRef& t) { return t ? t->GetWidth() : 0; }

    hoe_test::TempWorkDir dir;
    cScopedApplication app;
    PG50::gl::TRecordingDevice* device = nullptr;
};

TEST_F(CursorManager, CursorFileFillsBothTables) {
    WriteCursors(
        "<cursor id='arrow' source='c/a.png' hotspot_x='2' hotspot_y='3' attach_point_x='10' attach_point_y='-4'/>"
        "<cursor id='arrow' source='c/b.png' hotspot_x='7'/>"  // the first one stays
        "<cursor id='sys' system='true' source='c/b.png'><frame source='c/f0.png'/></cursor>"
        "<cursor id='busy' source='c/missing.png' loop='true'>"
        "  <frame source='c/f0.png'/><frame source='c/gone.png'/><frame/><frame source='c/f2.png'/>"
        "</cursor>"
        "<cursor id='still' source='c/a.png' fps='9' loop='true'/>"
        "<cursor id='' source='c/a.png'/><cursor id='nosource'/><cursor id='broken' source='c/none.png'/>"
        "<cursor id='brokensys' system='true' source='c/none.png'/>",
        "default_cursor='arrow'");
    cTextureCursorManager m;
    // The debug text is captured because the skipped entries leave no trace in the tables; the
    // messages are checked further down.
    PG50::pfDebugCaptureBegin();
    m.LoadCursors("gui/cursors/cursors.xml");
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();

    EXPECT_EQ(m.GetDefaultCursorName(), "arrow");
    const auto& custom = m.GetCustomCursors();
    const auto& system = m.GetSystemCursors();
    std::vector<std::string> ids;
    for (const auto& [id, cursor] : custom) ids.push_back(id);
    // Entries with an empty id, without a source or with an unreadable picture are dropped. 'busy'
    // survives its missing still picture because it has usable frames.
    EXPECT_EQ(ids, (std::vector<std::string>{"arrow", "busy", "still"}));
    ASSERT_EQ(system.size(), 1u);

    const auto& arrow = custom.at("arrow");
    // These values belong to the first 'arrow'. The duplicate would have given a hotspot x of 7
    // and a width of 9.
    EXPECT_EQ(arrow.hotspot, TPoint(2, 3));
    EXPECT_EQ(Width(arrow.image), 8u);
    // A system cursor has only its texture, and no frames.
    const auto& sys = system.at("sys");
    EXPECT_FALSE(sys.image);
    EXPECT_EQ(Width(sys.systemTexture), 9u);
    EXPECT_TRUE(sys.frames.empty());
    // Missing frames shorten the animation; the first frame stands in for the
    // missing still picture.
    const auto& busy = custom.at("busy");
    // Of four frame elements, one names a missing file and one has no source, which leaves f0 and
    // f2.
    ASSERT_EQ(busy.frames.size(), 2u);
    EXPECT_EQ(Width(busy.image), 20u);
    // No fps is given, so the default of four frames a second applies: 1 / 4 = 0.25 seconds for
    // each frame.
    EXPECT_FLOAT_EQ(busy.frameTime, 0.25f);
    EXPECT_TRUE(busy.loop);
    // Without frames neither fps nor loop is read.
    EXPECT_FLOAT_EQ(custom.at("still").frameTime, 0.25f);
    EXPECT_FALSE(custom.at("still").loop);

    for (const char* named : {"broken", "brokensys", "defined twice", "without an id", "without a source"})
        EXPECT_NE(debug.find(named), std::string::npos) << named;

    // Selecting: the system cursor is not among the custom ones.
    m.customCursors = true;
    m.SetCursor("sys");
    // customCursors decides which table a name is looked up in. With it on, an id that exists only
    // as a system cursor gives no current record.
    EXPECT_EQ(m.GetCurrentRecord(), nullptr);
    m.SetCursor("arrow");
    // Compares addresses: the current record is the table's own entry, not a copy of it.
    EXPECT_EQ(m.GetCurrentRecord(), &arrow);
    EXPECT_EQ(m.hotspot, TPoint(2, 3));
    m.pointer = TPoint(100, 200);
    TPoint attach;
    // The attach point is an offset from the pointer: (100 + 10, 200 - 4). The hotspot (2, 3)
    // plays no part; subtracting it would give (108, 193).
    EXPECT_EQ(m.GetAttachPointPosition(attach), TPoint(110, 196));
    m.customCursors = false;
    m.SetCursor("sys");
    EXPECT_EQ(m.GetCurrentCursorName(), "sys");
    EXPECT_FALSE(m.customCursors);

    // A file that cannot be read leaves the tables as they are.
    m.LoadCursors("gui/cursors/none.xml");
    EXPECT_EQ(custom.size(), 3u);
}

// Each bad value would spoil the frame time 1 / fps: zero divides by zero speed, a negative rate
// gives a negative time, and NaN fails every ordered comparison. The tiny value is positive, yet
// its reciprocal is beyond the largest float and becomes infinite.
TEST_F(CursorManager, BadFramesPerSecondFallBackToFour) {
    WriteCursors(
        "<cursor id='zero' source='c/a.png' fps='0'><frame source='c/f0.png'/></cursor>"
        "<cursor id='negative' source='c/a.png' fps='-3'><frame source='c/f0.png'/></cursor>"
        "<cursor id='nan' source='c/a.png' fps='nan'><frame source='c/f0.png'/></cursor>"
        "<cursor id='tiny' source='c/a.png' fps='1e-45'><frame source='c/f0.png'/></cursor>"
        "<cursor id='ten' source='c/a.png' fps='10'><frame source='c/f0.png'/></cursor>");
    cTextureCursorManager m;
    PG50::pfDebugSetQuiet(true);
    m.LoadCursors("gui/cursors/cursors.xml");
    for (const char* id : {"zero", "negative", "nan", "tiny"})
        EXPECT_FLOAT_EQ(m.GetCustomCursors().at(id).frameTime, 0.25f) << id;
    EXPECT_FLOAT_EQ(m.GetCustomCursors().at("ten").frameTime, 0.1f);
}

// Adds a loaded texture manager with three kinds of cursor: 'once' plays its frames only when told
// to, 'spin' loops, and 'plain' has no frames. The custom table is switched on, as animation needs
// it.
class CursorAnimation : public CursorManager {
protected:
    void SetUp() override {
        // The base goes first: it creates the pictures and the renderer that LoadCursors needs for
        // its textures.
        CursorManager::SetUp();
        WriteCursors(
            "<cursor id='once' source='c/a.png'>"
            "  <frame source='c/f0.png'/><frame source='c/f1.png'/><frame source='c/f2.png'/></cursor>"
            "<cursor id='spin' source='c/b.png' loop='true'>"
            "  <frame source='c/f0.png'/><frame source='c/f1.png'/><frame source='c/f2.png'/></cursor>"
            "<cursor id='plain' source='c/b.png'/>",
            "default_cursor='plain'");
        m.LoadCursors("gui/cursors/cursors.xml");
        m.customCursors = true;
    }
    // The width of the current image: 8 'once', 9 'spin' and 'plain', 20-22 frames.
    uint32_t Shown() const { return Width(m.GetCurrentImage()); }
    cTextureCursorManager m;
};

TEST_F(CursorAnimation, OneShotAtFourFramesPerSecondLastsThreeQuarters) {
    m.SetCursor("once");
    m.StartAnimation();
    // Time runs in half frames. The elapsed 0.125 is still in frame 0, 0.25 and 0.375 are in frame
    // 1, 0.5 and 0.625 in frame 2. At 0.75 the three frames are over and the still picture, 8
    // wide, returns.
    const uint32_t expected[] = {20, 21, 21, 22, 22, 8, 8};
    for (uint32_t width : expected) {
        m.Update(0.125f);
        EXPECT_EQ(Shown(), width);
    }
    EXPECT_FALSE(m.IsAnimating());
}

TEST_F(CursorAnimation, LoopingCursorStartsItselfAndWraps) {
    m.SetCursor("spin");
    m.Update(0.3f);  // starts the animation, nothing else
    EXPECT_TRUE(m.IsAnimating());
    // The starting update neither counts its 0.3 seconds nor shows frame 0, which would be 20
    // wide; the still picture stays until the next update.
    EXPECT_EQ(Shown(), 9u);
    const struct {
        float dt;
        uint32_t width;
    } steps[] = {{0.3f, 21}, {0.3f, 22}, {0.3f, 20}, {1.0f, 21}, {0.25f, 22}};
    for (const auto& s : steps) {
        m.Update(s.dt);
        EXPECT_EQ(Shown(), s.width);
    }
    EXPECT_TRUE(m.IsAnimating());
}

TEST_F(CursorAnimation, SelectingCursorsDuringAnimations) {
    // The same cursor again changes nothing.
    m.SetCursor("spin");
    // The first update only starts the loop; the second moves it 0.3 seconds on, into frame 1.
    m.Update(0.1f);
    m.Update(0.3f);
    EXPECT_EQ(Shown(), 21u);
    m.SetCursor("spin");
    EXPECT_TRUE(m.IsAnimating());
    EXPECT_EQ(Shown(), 21u);

    // Another cursor stops a looping animation.
    m.SetCursor("plain");
    EXPECT_FALSE(m.IsAnimating());
    EXPECT_EQ(Shown(), 9u);
    // The elapsed time goes back to zero, so 'spin' begins with its first frame when it is chosen
    // again.
    EXPECT_FLOAT_EQ(m.GetCustomCursors().at("spin").elapsed, 0.0f);

    // A one-shot finishes first, then shows the cursor chosen meanwhile.
    m.SetCursor("once");
    m.StartAnimation();
    m.Update(0.3f);
    m.SetCursor("plain");
    EXPECT_TRUE(m.IsAnimating());
    // The still picture of 'plain' shows at once, though only until the next update puts a frame
    // of the running one-shot back.
    EXPECT_EQ(Shown(), 9u);
    m.Update(0.2f);
    // The one-shot kept its time through the change: 0.3 + 0.2 = 0.5 is the start of frame 2. The
    // next 0.3 passes the end at 0.75.
    EXPECT_EQ(Shown(), 22u);
    m.Update(0.3f);
    EXPECT_FALSE(m.IsAnimating());
    EXPECT_EQ(Shown(), 9u);
}

TEST_F(CursorAnimation, NothingAnimatesWhileHiddenOrOff) {
    m.SetCursor("spin");
    m.SetCursorVisible(false);
    // A visible looping cursor would start in this update. No update runs between showing it again
    // and switching the custom cursors off, so the second check also begins with the animation
    // stopped.
    m.Update(0.1f);
    EXPECT_FALSE(m.IsAnimating());
    m.SetCursorVisible(true);
    m.customCursors = false;
    m.Update(0.1f);
    EXPECT_FALSE(m.IsAnimating());
    // A cursor without frames never animates.
    m.customCursors = true;
    m.SetCursor("plain");
    m.StartAnimation();
    EXPECT_FALSE(m.IsAnimating());
}

TEST_F(CursorManager, DefaultCursorAndItsAbsence) {
    // The same id may stand once in each table without being a duplicate. The widths tell them
    // apart: 8 is the custom cursor, 9 the system one.
    WriteCursors("<cursor id='arrow' source='c/a.png'/><cursor id='arrow' system='true' source='c/b.png'/>",
                 "default_cursor='arrow'");
    cTextureCursorManager m;
    m.LoadCursors("gui/cursors/cursors.xml");
    m.customCursors = true;
    m.SetDefaultCursor();
    EXPECT_EQ(m.GetCurrentCursorName(), "arrow");
    EXPECT_EQ(Width(m.GetCurrentImage()), 8u);
    EXPECT_TRUE(m.customCursors);
    // The engine draws its own cursor: the framework's pointer is hidden.
    EXPECT_FALSE(PG50::TPlatform::IsCursorShown());

    // No default cursor: the custom cursors are switched off and the
    // framework's pointer comes back.
    cTextureCursorManager bare;
    // This manager has loaded no file and so has no default name. SetDefaultCursor itself turns
    // the switch off, which is why the flag is checked afterwards.
    bare.customCursors = true;
    bare.SetDefaultCursor();
    EXPECT_FALSE(bare.customCursors);
    EXPECT_EQ(bare.GetCurrentRecord(), nullptr);
    EXPECT_FALSE(bare.GetCurrentImage());
    EXPECT_TRUE(PG50::TPlatform::IsCursorShown());
}

// With custom cursors off, the visible flag is passed on to the framework's pointer. With them on,
// making the cursor visible must not bring that pointer back, or two would be seen.
TEST_F(CursorManager, VisibilityGoesToTheFrameworkPointerWithCustomCursorsOff) {
    cTextureCursorManager m;
    EXPECT_TRUE(PG50::TPlatform::IsCursorShown());
    m.SetCursorVisible(false);
    EXPECT_FALSE(PG50::TPlatform::IsCursorShown());
    m.SetCursorVisible(true);
    EXPECT_TRUE(PG50::TPlatform::IsCursorShown());
    m.customCursors = true;
    m.SetCursorVisible(false);
    m.SetCursorVisible(true);
    EXPECT_FALSE(PG50::TPlatform::IsCursorShown());  // the engine draws it
}

TEST_F(CursorManager, CursorAlphaIsClamped) {
    cTextureCursorManager m;
    // NaN compares false with both bounds, so a plain clamp would let it through; the expected
    // result is 0, fully transparent.
    const struct {
        float in, out;
    } cases[] = {
        {0.5f, 0.5f}, {1.7f, 1.0f}, {-3.0f, 0.0f}, {std::numeric_limits<float>::quiet_NaN(), 0.0f}, {0.25f, 0.25f}};
    for (const auto& c : cases) {
        m.SetCursorAlpha(c.in);
        EXPECT_FLOAT_EQ(m.GetCursorAlpha(), c.out) << c.in;
    }
}

class TextureCursorDraw : public CursorManager {
protected:
    void SetUp() override {
        CursorManager::SetUp();
        WriteCursors(
            "<cursor id='arrow' source='c/a.png' hotspot_x='3' hotspot_y='4'/>"
            "<cursor id='hand' source='c/b.png'/>",
            "default_cursor='arrow'");
        app->GetConfig().desktopWidth = 1920;
        app->GetConfig().desktopHeight = 1080;
        // The desktop size is set before the modes are chosen and the mode is switched. The 1024 x
        // 768 game area then fills the screen, with scales 1920 / 1024 = 1.875 and 1080 / 768 =
        // 1.40625. Unequal scales reveal a mix-up of the axes.
        app->GetConfig().ChooseDisplayModes(*app);
        PG50::pfDebugSetQuiet(true);
        app->SetDisplayMode(true, false, false);  // scales 1.875 and 1.40625
        m.LoadCursors("gui/cursors/cursors.xml");
        m.customCursors = true;
        m.SetDefaultCursor();
        m.pointer = TPoint(100, 50);
    }
    // The quads drawn by one DrawCursor, as (left, top, right, bottom, alpha).
    std::vector<std::array<float, 5>> Draw() {
        // Forgets earlier draws, so the result holds only what this one DrawCursor call produced.
        device->Clear();
        PG50::TRenderer* r = PG50::TRenderer::GetInstance();
        r->BeginDraw();
        r->Begin2d();
        m.DrawCursor();
        r->End2d();
        r->EndDraw(false);
        std::vector<std::array<float, 5>> quads;
        for (const auto& d : device->draws) {
            // The limits start far outside any screen position, so the first vertex replaces all
            // four. One recorded draw becomes one box, which is right as long as a draw holds a
            // single quad.
            float l = 1e9f, t = 1e9f, rr = -1e9f, b = -1e9f;
            for (const auto& v : d.vertices) {
                l = std::min(l, v.pos.x), t = std::min(t, v.pos.y);
                rr = std::max(rr, v.pos.x), b = std::max(b, v.pos.y);
            }
            quads.push_back({l, t, rr, b, float(d.vertices[0].color.a())});
        }
        return quads;
    }
    cTextureCursorManager m;
};

TEST_F(TextureCursorDraw, DrawnAtThePointerMinusHotspotAtItsOwnSize) {
    m.SetCursorAlpha(0.4f);
    const auto quads = Draw();
    ASSERT_EQ(quads.size(), 1u);
    // (100 - 3, 50 - 4) through the screen matrix; 8 x 6 pixels, not scaled.
    EXPECT_FLOAT_EQ(quads[0][0], 97 * 1.875f);
    EXPECT_FLOAT_EQ(quads[0][1], 46 * 1.40625f);
    EXPECT_FLOAT_EQ(quads[0][2], 97 * 1.875f + 8);
    EXPECT_FLOAT_EQ(quads[0][3], 46 * 1.40625f + 6);
    // 0.4 of 255 is 102; the tolerance of 1 leaves room for rounding to a byte.
    EXPECT_NEAR(quads[0][4], 0.4f * 255, 1.0f);
}

TEST_F(TextureCursorDraw, WhatIsNotDrawn) {
    m.SetCursorVisible(false);
    EXPECT_TRUE(Draw().empty());
    m.SetCursorVisible(true);
    // Shows that drawing works again, so the empty result after the next change comes from the
    // flag alone.
    EXPECT_EQ(Draw().size(), 1u);

    // "DrawDefaultPointer" off: the default cursor is left to the framework.
    app->GetInterfaceFlags().drawDefaultPointer = false;
    EXPECT_TRUE(Draw().empty());
    // The flag concerns only the default cursor; any other one is still drawn by the engine.
    m.SetCursor("hand");
    EXPECT_EQ(Draw().size(), 1u);

    m.customCursors = false;
    EXPECT_TRUE(Draw().empty());
}

TEST_F(TextureCursorDraw, TheTextureKindLeavesThePointerAlone) {
    EXPECT_FALSE(m.IsCustomCursorShown());
    m.SetCursor("hand");
    TEvent move;
    move.type = TEvent::kMouseMove;
    // A mouse move is the event after which the hardware kind may put its picture on the pointer,
    // so it is sent here to show that this kind does not.
    m.HandleEvent(move);
    EXPECT_FALSE(PG50::desktop::GetCursor());
    EXPECT_FALSE(PG50::desktop::IsHideRefused());
}

// ---- The hardware kind ----

class HardwareCursors : public CursorManager {
protected:
    // Custom cursors here name files without an extension, and the manager tries the cursor
    // formats itself. The system 'arrow' names a whole picture file, because it becomes a texture.
    void SetUp() override {
        CursorManager::SetUp();
        PG50::pfDebugSetQuiet(true);
        hoe_test::stCursorPicture arrow = SolidPicture(4, 2, 0xFF102030, 1, 1);
        // Eight pixels for the 4 x 2 picture, with full, odd, smallest and zero alpha values, so
        // that the alpha test can see how each is rounded and that the colours are kept.
        arrow.pixels = {0xFF000000, 0xC9000001, 0x01FFFFFF, 0x00ABCDEF, 0x80000000, 0xFE000000, 0x02000000, 0x7F7F7F7F};
        dir.Write("assets/hw/arrow.cur", MakeCursorFile({arrow}));
        dir.Write("assets/hw/arrow.ani", "not read: the .cur comes first");
        dir.Write("assets/hw/hand.cur", MakeCursorFile({SolidPicture(6, 6, 0xFFFFFFFF, 2, 0)}));
        const std::string frame = MakeCursorFile({SolidPicture(3, 3, 0xFF00FF00)});
        dir.Write("assets/hw/busy.ani", MakeAnimatedCursor({frame, frame}, 6));
        dir.Write("assets/hw/f0.cur", MakeCursorFile({SolidPicture(5, 5, 0xFF0000FF)}));
        dir.Write("assets/hw/f1.cur", MakeCursorFile({SolidPicture(7, 7, 0xFF0000FF)}));
        WritePicture(dir, "hw/arrow.png", 12, 12);
        WriteCursors(
            "<cursor id='arrow' source='hw/arrow'/>"
            "<cursor id='hand' source='hw/hand' hotspot_x='9'/>"
            "<cursor id='busy' source='hw/busy'/>"
            "<cursor id='click' source='hw/hand'><frame source='hw/f0'/><frame source='hw/f1'/></cursor>"
            "<cursor id='arrow' system='true' source='hw/arrow.png'/>",
            "default_cursor='arrow'");
        // Held by pointer so that a test can destroy the manager early and look at what remains.
        m = std::make_unique<cHardwareCursorManager>();
        m->LoadCursors("gui/cursors/cursors.xml");
        m->customCursors = true;
        m->SetDefaultCursor();
    }
    void TearDown() override {
        // The manager goes before the renderer and the platform state, since its guard on the
        // pointer lasts as long as it does. Resetting it again after a test has done so is
        // harmless.
        m.reset();
        CursorManager::TearDown();
    }
    // Hides the base class's version for textures: here the width comes from the first frame of a
    // desktop cursor, again with 0 for none.
    static uint32_t Width(const TCursorRef& c) { return c ? c->GetFrames()[0].width : 0; }
    std::unique_ptr<cHardwareCursorManager> m;
};

TEST_F(HardwareCursors, CursorFilesGoOnThePointer) {
    const auto& custom = m->GetCustomCursors();
    ASSERT_EQ(custom.size(), 4u);
    EXPECT_EQ(Width(custom.at("arrow").image), 4u);  // ".cur" before ".ani"
    EXPECT_TRUE(custom.at("busy").image->IsAnimated());
    EXPECT_EQ(m->GetSystemCursors().size(), 1u);

    EXPECT_EQ(PG50::desktop::GetCursor(), custom.at("arrow").image);
    EXPECT_TRUE(PG50::desktop::IsPointerShown());
    EXPECT_TRUE(m->IsCustomCursorShown());
    m->SetCursor("hand");
    EXPECT_EQ(PG50::desktop::GetCursor(), custom.at("hand").image);
    // The x comes from the cursor file's attribute and overrides the 2 stored in the .cur picture.
    EXPECT_EQ(m->hotspot, TPoint(9, 0));

    // Custom cursors off: the system cursor's texture goes to the framework.
    m->customCursors = false;
    m->SetDefaultCursor();
    EXPECT_FALSE(PG50::desktop::GetCursor());
    EXPECT_FALSE(m->IsCustomCursorShown());
    EXPECT_TRUE(PG50::TPlatform::IsCursorShown());
}

TEST_F(HardwareCursors, AlphaCopiesAreMadeOnceForEachCursorAndAlpha) {
    const TCursorRef original = m->GetCustomCursors().at("arrow").image;
    m->SetCursorAlpha(0.5f);
    const TCursorRef half = PG50::desktop::GetCursor();
    ASSERT_TRUE(half);
    ASSERT_NE(half, original);
    // Each alpha is halved and rounded down while the colour bytes stay: 0xC9 is 201, half is
    // 100.5, stored as 100 or 0x64. An alpha of 1 becomes 0, and 0 stays 0.
    const std::vector<uint32_t> expected = {0x7F000000, 0x64000001, 0x00FFFFFF, 0x00ABCDEF,
                                            0x40000000, 0x7F000000, 0x01000000, 0x3F7F7F7F};
    EXPECT_EQ(half->GetFrames()[0].pixels, expected);
    EXPECT_EQ(half->GetFrames()[0].hotspot, original->GetFrames()[0].hotspot);

    m->SetCursorAlpha(1.0f);
    // Full alpha uses the loaded cursor itself, not a copy.
    EXPECT_EQ(PG50::desktop::GetCursor(), original);
    m->SetCursorAlpha(0.5f);
    EXPECT_EQ(PG50::desktop::GetCursor(), half);  // from the cache

    // Another cursor gets its own copy, also at the same alpha.
    m->SetCursor("hand");
    const TCursorRef hand = PG50::desktop::GetCursor();
    EXPECT_NE(hand, half);
    EXPECT_EQ(hand->GetFrames()[0].pixels[0], 0x7FFFFFFFu);
    m->SetCursor("arrow");
    // The copy for 'arrow' has outlived the change to 'hand' and back, so the cache is not emptied
    // when another cursor is chosen.
    EXPECT_EQ(PG50::desktop::GetCursor(), half);
}

TEST_F(HardwareCursors, NoCursorMeansNothingToApply) {
    // With the custom cursors off and no engine image, an alpha change leaves
    // the framework's pointer as it is.
    cHardwareCursorManager bare;
    PG50::TPlatform::ShowCursor(true);
    bare.SetCursorAlpha(0.5f);
    EXPECT_FALSE(PG50::desktop::GetCursor());
    EXPECT_TRUE(PG50::desktop::IsPointerShown());
}

TEST_F(HardwareCursors, OthersCannotHideTheVisibleCustomCursor) {
    // Both ways to lose the cursor are tried from outside: hiding the pointer and replacing its
    // picture with none. Neither takes effect while the custom cursor is visible.
    PG50::TPlatform::ShowCursor(false);
    PG50::desktop::SetCursor(TCursorRef());
    EXPECT_TRUE(PG50::desktop::IsPointerShown());
    EXPECT_TRUE(PG50::desktop::GetCursor());

    // The engine itself hides it through the visible flag.
    m->SetCursorVisible(false);
    EXPECT_FALSE(PG50::desktop::IsPointerShown());
    EXPECT_FALSE(m->IsCustomCursorShown());
    m->SetCursorVisible(true);
    EXPECT_TRUE(PG50::desktop::IsPointerShown());

    // With the system cursors in use, nothing is guarded.
    m->customCursors = false;
    PG50::TPlatform::ShowCursor(false);
    EXPECT_FALSE(PG50::TPlatform::IsCursorShown());
    // Puts the guard back in force. Otherwise the last check would pass even if destroying the
    // manager did not remove it.
    m->customCursors = true;
    PG50::TPlatform::ShowCursor(true);

    // The guard goes with the manager.
    m.reset();
    PG50::TPlatform::ShowCursor(false);
    EXPECT_FALSE(PG50::TPlatform::IsCursorShown());
}

TEST_F(HardwareCursors, AClickPlaysTheCursorsAnimationOnce) {
    m->SetCursor("click");
    EXPECT_TRUE(m->IsCustomCursorShown());
    TEvent down;
    down.type = TEvent::kMouseDown;
    // Pressing the button starts the frames of the current cursor, without a call to
    // StartAnimation. IsCustomCursorShown then turns false, because a frame has taken the place of
    // the still picture.
    m->HandleEvent(down);
    EXPECT_TRUE(m->IsAnimating());
    EXPECT_FALSE(m->IsCustomCursorShown());
    // Two frames at four a second; each update puts the frame on the pointer.
    m->Update(0.25f);
    // At 0.25 seconds the second frame, 7 wide, is due. At 0.5 both frames are over and the still
    // picture from hand.cur, 6 wide, is back.
    EXPECT_EQ(Width(PG50::desktop::GetCursor()), 7u);
    m->Update(0.25f);
    EXPECT_EQ(Width(PG50::desktop::GetCursor()), 6u);
    EXPECT_FALSE(m->IsAnimating());
    EXPECT_TRUE(m->IsCustomCursorShown());

    // While the animation plays, a move does not put the still picture back.
    m->HandleEvent(down);
    TEvent move;
    move.type = TEvent::kMouseMove;
    m->HandleEvent(move);
    EXPECT_TRUE(m->IsAnimating());
}

// ---- The demo's cursor file ----

TEST(DemoCursors, TheDemoCursorFileLoadsInBothKinds) {
    // The demo's paths are relative to its own folder, so the working directory changes before the
    // application is created and outlives it.
    hoe_test::ScopedChdir inDemo(HOE_SOURCE_DIR "/demo");
    cScopedApplication app;
    {
        PG50::pfDebugCaptureBegin();
        cHardwareCursorManager m;
        m.LoadCursors("gui/cursors/cursors.xml");
        EXPECT_EQ(m.GetDefaultCursorName(), "default");
        ASSERT_EQ(m.GetCustomCursors().size(), 3u);
        for (const char* id : {"default", "hand", "tool"}) {
            const auto& cursor = m.GetCustomCursors().at(id);
            ASSERT_TRUE(cursor.image) << id;
            EXPECT_EQ(cursor.image->GetFrames()[0].width, 32u) << id;
            // The hotspot is given twice, in the cursor file and inside the picture; the two must
            // agree in the demo's data.
            EXPECT_EQ(cursor.image->GetFrames()[0].hotspot, cursor.hotspot) << id;
            ASSERT_TRUE(m.GetSystemCursors().at(id).systemTexture) << id;
            EXPECT_EQ(m.GetSystemCursors().at(id).systemTexture->GetWidth(), 32u) << id;
        }
        m.customCursors = true;
        m.SetDefaultCursor();
        EXPECT_EQ(PG50::desktop::GetCursor(), m.GetCustomCursors().at("default").image);
        m.SetCursor("hand");
        EXPECT_EQ(PG50::desktop::GetCursor(), m.GetCustomCursors().at("hand").image);
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        // The shortened word matches both "Cursor" and "cursor", so a message about cursors in
        // either spelling fails the test and is printed.
        EXPECT_EQ(debug.find("ursor"), std::string::npos) << debug;
    }
    {
        // The texture kind uses the system cursors (custom ones name files
        // without an extension, for the hardware kind).
        PG50::pfDebugSetQuiet(true);
        cTextureCursorManager m;
        m.LoadCursors("gui/cursors/cursors.xml");
        PG50::pfDebugSetQuiet(false);
        EXPECT_EQ(m.GetSystemCursors().size(), 3u);
        // customCursors is left off here, so the default name is looked up among the system
        // cursors.
        m.SetDefaultCursor();
        EXPECT_EQ(m.GetCurrentCursorName(), "default");
    }
    // This test has no fixture to clean up after it, so it resets the global pointer state itself.
    PG50::TPlatform::ResetForTests();
}

}  // namespace
