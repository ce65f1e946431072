// The configuration file, display modes, the screen matrix and the options
// applied.
#include <gtest/gtest.h>

#include "app/application_config.h"
#include "core/xml_document.h"
#include "engine/app/app_doubles.h"
#include "game/game_controller.h"
#include "media/input_manager.h"
#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/string_table.h"
#include "script/script_host.h"
#include "support/test_util.h"

namespace {

using hoe_test::CallLog;
using hoe_test::cScopedApplication;
using hoe_test::ScopedEnv;
using PG50::TDisplayMode;

// Parses the text straight from memory, so the cases need no file. Text that does not parse shows
// up as loaded being false.
cApplicationConfig ReadConfig(const std::string& xml) {
    cApplicationConfig config;
    config.Read(cXmlDocument(cXmlDocument::FromMemory{}, xml));
    return config;
}

// With no configuration file in the working directory LoadFile leaves the built-in values in place
// and reports it through loaded alone.
TEST(ApplicationConfig, DefaultsWithoutAFile) {
    hoe_test::TempWorkDir dir;
    cApplicationConfig config;
    config.LoadFile();
    EXPECT_FALSE(config.loaded);
    EXPECT_EQ(config.titleId, "Window Title");
    EXPECT_EQ(config.language, "english");
    EXPECT_EQ(config.gameFile, "game.xml");
    EXPECT_EQ(config.normalMode, (TDisplayMode{1024, 768, 32}));
    EXPECT_EQ(config.widescreenMode, (TDisplayMode{1024, 768, 32}));
    EXPECT_TRUE(config.widescreenDefault);
}

TEST(ApplicationConfig, ReadsTheFileThroughTheAssetFolder) {
    // Must stand before LoadFile: the file is written below this folder, and LoadFile is given no
    // path, so it has to find assets/config.xml from the working directory.
    hoe_test::TempWorkDir dir;
    dir.Write("assets/config.xml",
              "<root><application title='t' language='german' game_config='g.xml' advanced_config='a.xml' "
              "pause_screen='pause' error_control='1'/>"
              "<video width='800' height='600' widescreen_default='false' widescreen_width='1066' "
              "widescreen_height='600'/></root>");
    cApplicationConfig config;
    config.LoadFile();
    EXPECT_TRUE(config.loaded);
    EXPECT_EQ(config.titleId, "t");
    EXPECT_EQ(config.language, "german");
    EXPECT_EQ(config.gameFile, "g.xml");
    EXPECT_EQ(config.advancedFile, "a.xml");
    EXPECT_EQ(config.pauseScreen, "pause");
    EXPECT_TRUE(config.errorControl);
    EXPECT_FALSE(config.widescreenDefault);
    // The file names no colour depth, so the 32 comes from the default mode.
    EXPECT_EQ(config.normalMode, (TDisplayMode{800, 600, 32}));
    EXPECT_EQ(config.widescreenMode, (TDisplayMode{1066, 600, 32}));
    // widescreen_default is false here, which makes the normal mode the initial one although a
    // full widescreen size is given.
    EXPECT_EQ(config.initialMode, config.normalMode);
}

TEST(ApplicationConfig, VideoModes) {
    struct Case {
        const char* video;
        TDisplayMode normal, widescreen, initial;
    } cases[] = {
        // One widescreen side alone gives a copy of the normal mode.
        {"<video width='800' height='600' widescreen_width='1066'/>", {800, 600}, {800, 600}, {800, 600}},
        {"<video widescreen_width='1366' widescreen_height='768'/>", {1024, 768}, {1366, 768}, {1366, 768}},
        {"<video widescreen_default='false' widescreen_width='1366' widescreen_height='768'/>",
         {1024, 768},
         {1366, 768},
         {1024, 768}},
        // Sizes that are no sizes keep what was there.
        {"<video width='0' height='-5'/>", {1024, 768}, {1024, 768}, {1024, 768}},
        {"<video width='99999' height='abc' widescreen_width='-1366' widescreen_height='768'/>",
         {1024, 768},
         {1024, 768},
         {1024, 768}},
        {"<nothing/>", {1024, 768}, {1024, 768}, {1024, 768}},
    };
    // In the fifth case 99999 and abc are both refused, so 1024 x 768 stays. The width of -1366 is
    // refused too, which leaves the widescreen height of 768 alone, and the widescreen mode
    // becomes a copy of the normal one.
    for (const Case& c : cases) {
        const cApplicationConfig config = ReadConfig(std::string("<root>") + c.video + "</root>");
        // Refused sizes or a missing video element do not count as a failed load; the document
        // only has to parse.
        EXPECT_TRUE(config.loaded) << c.video;
        EXPECT_EQ(config.normalMode, c.normal) << c.video;
        EXPECT_EQ(config.widescreenMode, c.widescreen) << c.video;
        EXPECT_EQ(config.initialMode, c.initial) << c.video;
    }
    // The root element is never closed, so the document does not parse.
    EXPECT_FALSE(ReadConfig("<root>").loaded);
}

// The limit is exact: 1024 x 3 and 768 x 4 are both 3072, so 1024 x 768 is not wider, while 1025 x
// 3 = 3075 is. A height of 0 answers false, although 5 x 3 > 0 x 4 would say otherwise.
TEST(ApplicationConfig, FourThirdsIsNotWidescreen) {
    EXPECT_FALSE(IsWiderThanFourThirds(1024, 768));
    EXPECT_FALSE(IsWiderThanFourThirds(1600, 1200));
    EXPECT_TRUE(IsWiderThanFourThirds(1025, 768));
    EXPECT_TRUE(IsWiderThanFourThirds(1920, 1080));
    EXPECT_FALSE(IsWiderThanFourThirds(768, 1024));
    EXPECT_FALSE(IsWiderThanFourThirds(5, 0));
}

// Gives each test its own application, already the global one when the test body starts.
class DisplayModes : public testing::Test {
protected:
    // Only records the measurements. The modes follow from them when ChooseDisplayModes runs, so a
    // test calls this first.
    void SetDesktop(uint32_t width, uint32_t height, int32_t taskbar = 0) {
        app->GetConfig().desktopWidth = width;
        app->GetConfig().desktopHeight = height;
        app->SetTaskbarHeight(taskbar);
    }
    cScopedApplication app;
};

TEST_F(DisplayModes, FourThirdsDesktopCollapsesTheWidescreenMode) {
    cApplicationConfig& c = app->GetConfig();
    c.widescreenMode = TDisplayMode{1366, 768, 32};
    SetDesktop(1024, 768);
    c.ChooseDisplayModes(*app);
    EXPECT_EQ(c.widescreenMode, (TDisplayMode{1024, 768, 32}));
    EXPECT_EQ(c.windowedWidescreenMode, (TDisplayMode{1024, 768, 32}));
    // The offset comes from the configured width, (1366 - 1024) / 2 = 171, and not from the
    // collapsed mode, which would give 0.
    EXPECT_FLOAT_EQ(c.widescreenOffset.x, 171.0f);
    EXPECT_FLOAT_EQ(c.widescreenOffset.y, 0.0f);
    EXPECT_FALSE(app->IsWindowedWidescreenUnavailable());
}

TEST_F(DisplayModes, WideDesktopWithoutWidescreenDefaultWidensTheGame) {
    cApplicationConfig& c = app->GetConfig();
    c.widescreenDefault = false;
    SetDesktop(1920, 1080, 40);
    c.ChooseDisplayModes(*app);
    // The height of 768 is kept and the width follows the desktop's shape: 768 x 1920 / 1080 =
    // 1365.3, cut to 1365. Both windowed modes stay at 1024 x 768, which fits the 1080 - 40 = 1040
    // rows above the taskbar.
    EXPECT_EQ(c.widescreenMode, (TDisplayMode{1365, 768, 32}));
    EXPECT_EQ(c.windowedWidescreenMode, (TDisplayMode{1024, 768, 32}));
    EXPECT_EQ(c.windowedNormalMode, (TDisplayMode{1024, 768, 32}));
}

// 642 x 480 is 1.3375 to 1 and still passes as 4:3, so the match on shape has some tolerance. 720
// x 480, at 1.5 to 1, does not pass as widescreen, or the widescreen window would have taken it.
TEST_F(DisplayModes, ModesThatDoNotFitTakeTheNearestListedMode) {
    // Neither 1024 x 768 nor 800 x 600 fits a 1024 x 560 desktop. Of the 4:3
    // modes that do, 640 x 480 and 642 x 480 are equally near in height: the
    // later one listed wins. No 16:9 mode fits, so the widescreen window falls
    // back to the normal one.
    ScopedEnv modes("PG50_DISPLAY_MODES", "640x480x16,800x600,640x480,720x480,642x480,320x240,1024x768");
    cApplicationConfig& c = app->GetConfig();
    c.widescreenMode = TDisplayMode{1366, 768, 32};
    SetDesktop(1024, 560);
    c.ChooseDisplayModes(*app);
    EXPECT_EQ(c.windowedNormalMode, (TDisplayMode{642, 480, 32}));
    EXPECT_EQ(c.windowedWidescreenMode, (TDisplayMode{642, 480, 32}));
    // Fitting changes the windowed modes only. The full-screen widescreen mode stays as
    // configured, since 1024 x 560 is itself wider than 4:3 and nothing collapses.
    EXPECT_EQ(c.widescreenMode, (TDisplayMode{1366, 768, 32}));
    EXPECT_TRUE(app->IsWindowedWidescreenUnavailable());
}

TEST_F(DisplayModes, NoQualifyingModeKeepsTheConfiguredSizes) {
    ScopedEnv modes("PG50_DISPLAY_MODES", "1600x900,1280x720x16");
    cApplicationConfig& c = app->GetConfig();
    c.widescreenMode = TDisplayMode{1280, 720, 32};
    // The taskbar leaves 720 - 30 = 690 rows, too few for either listed mode and for both
    // configured ones.
    SetDesktop(1280, 720, 30);
    c.ChooseDisplayModes(*app);
    // With nothing to fall back on, the windowed modes keep sizes that do not fit. Callers learn
    // of it from the flag checked below, not from the sizes.
    EXPECT_EQ(c.windowedNormalMode, (TDisplayMode{1024, 768, 32}));
    EXPECT_EQ(c.windowedWidescreenMode, (TDisplayMode{1280, 720, 32}));
    EXPECT_TRUE(app->IsWindowedWidescreenUnavailable());
}

// The screen's video modes only size windows: the desktop's own size is the
// full-screen picture, never a window, so a desktop smaller than the game
// window falls back to a smaller listed mode or, with none, to full screen.
TEST_F(DisplayModes, TheDesktopsOwnSizeIsNoWindow) {
    struct Case {
        const char* modes;
        TDisplayMode windowed;
        bool fits;
    } cases[] = {
        {"800x600", {1024, 768, 32}, false},
        {"800x600,640x480", {640, 480, 32}, true},
        {"1024x768,800x600", {1024, 768, 32}, false},
    };
    for (const Case& c : cases) {
        // The list has to be in the environment before ChooseDisplayModes reads it, and it goes
        // away with the iteration, so one case's modes do not reach the next.
        ScopedEnv modes("PG50_DISPLAY_MODES", c.modes);
        // A second application inside the fixture's one: it becomes the global one for this
        // iteration, and its destructor puts the fixture's back.
        cScopedApplication fresh;
        fresh->GetConfig().desktopWidth = 800;
        fresh->GetConfig().desktopHeight = 600;
        fresh->GetConfig().ChooseDisplayModes(*fresh);
        EXPECT_EQ(fresh->GetConfig().windowedNormalMode, c.windowed) << c.modes;
        // 1024 x 768 kept for want of a better mode must be reported as not fitting; 640 x 480
        // lies within 800 x 600 and does.
        EXPECT_EQ(fresh->FitsDesktop(fresh->GetConfig().windowedNormalMode), c.fits) << c.modes;
    }
}

// The frame a window manager puts round a window counts: a 1366 x 768
// window under a title bar does not fit a 1366 x 768 desktop, nor one of
// 1024 x 768, and the nearest listed sizes of their shapes that do are taken.
TEST_F(DisplayModes, TheWindowManagersFrameCounts) {
    // The sizes 768 high fill the desktop's height by themselves, so any frame rules them out,
    // 1360 x 768 included. 1280 x 720 leaves 48 rows for the frame, and 800 x 600 is the first 4:3
    // size left.
    ScopedEnv modes("PG50_DISPLAY_MODES", "1366x768,1360x768,1280x720,1024x768,800x600");
    ScopedEnv frame("PG50_WINDOW_FRAME", "1,1,20,1");
    cApplicationConfig& c = app->GetConfig();
    c.widescreenMode = TDisplayMode{1366, 768, 32};
    SetDesktop(1366, 768);
    c.ChooseDisplayModes(*app);
    EXPECT_EQ(c.windowedWidescreenMode, (TDisplayMode{1280, 720, 32}));
    EXPECT_EQ(c.windowedNormalMode, (TDisplayMode{800, 600, 32}));
    EXPECT_TRUE(app->FitsDesktop(c.windowedWidescreenMode));
}

// Adds a renderer that draws to a recording device, so that viewport, clip and fills can be read
// back without a real screen.
class ScreenMatrix : public DisplayModes {
protected:
    void SetUp() override {
        // The renderer takes ownership on the next line. The plain pointer is kept for looking at
        // the device and is good only until DestroyInstance in TearDown.
        device = new PG50::gl::TRecordingDevice(1024, 768);
        PG50::TRenderer::CreateInstance(std::unique_ptr<PG50::TRenderDevice>(device));
    }
    void TearDown() override {
        PG50::TRenderer::DestroyInstance();
        // The display set by a test is kept by the platform, not by the application, so it would
        // otherwise carry over into the next test.
        PG50::TPlatform::ResetForTests();
    }
    PG50::gl::TRecordingDevice* device = nullptr;
};

TEST_F(ScreenMatrix, MatrixDisplayAndDebugLine) {
    struct Case {
        const char* what;
        uint32_t desktopW, desktopH;
        bool widescreenDefault, fullscreen, widescreen;
        TDisplayMode display;
        float sx, sy, tx, ty;
    } cases[] = {
        {"window, normal", 1920, 1080, true, false, false, {1024, 768}, 1, 1, 0, 0},
        {"window, widescreen", 1920, 1080, true, false, true, {1366, 768}, 1, 1, 171, 0},
        {"full screen on 16:9, widescreen game cut to height",
         1920,
         1080,
         true,
         true,
         true,
         {1920, 1080},
         1.40625f,
         1.40625f,
         240,
         0},
        {"full screen on 16:9, normal game stretched",
         1920,
         1080,
         true,
         true,
         false,
         {1920, 1080},
         1.875f,
         1.40625f,
         0,
         0},
        {"full screen on 4:3", 1600, 1200, true, true, true, {1600, 1200}, 1.5625f, 1.5625f, 0, 0},
        {"portrait full screen", 768, 1024, true, true, false, {768, 1024}, 0.75f, 0.75f, 0, 224},
        // Narrower than 4:3: one scale, bars above and below.
        {"full screen on 5:4", 1280, 1024, true, true, true, {1280, 1024}, 1.25f, 1.25f, 0, 32},
        {"full screen on 5:4, normal game", 1280, 1024, true, true, false, {1280, 1024}, 1.25f, 1.25f, 0, 32},
        {"window on 5:4", 1280, 1024, true, false, true, {1024, 768}, 1, 1, 0, 0},
        // An odd margin: the game starts on a whole pixel, not between two.
        {"full screen 1365 wide, at 1 : 1", 1365, 768, true, true, true, {1365, 768}, 1, 1, 170, 0},
        {"full screen 1365 x 1024, bars above and below", 1365, 1024, true, true, false, {1365, 1024}, 1.3330078f,
         1.3330078f, 0, 0},
    };
    // Full screen at 1920 x 1080 gives the widescreen game one scale, 1080 / 768 = 1.40625; its
    // 4:3 part is then 1440 wide and starts at (1920 - 1440) / 2 = 240. The normal game gets 1920
    // / 1024 = 1.875 across instead. On 1280 x 1024 the width decides: 1.25 makes the game 960
    // high, with (1024 - 960) / 2 = 32 above it.
    for (const Case& c : cases) {
        cScopedApplication fresh;
        cApplicationConfig& config = fresh->GetConfig();
        config.widescreenDefault = c.widescreenDefault;
        config.widescreenMode = TDisplayMode{1366, 768, 32};
        config.desktopWidth = c.desktopW;
        config.desktopHeight = c.desktopH;
        // Has to run between setting the sizes and SetDisplayMode. On the 1280 x 1024 desktop it
        // collapses the widescreen mode, which is why that case expects a 1024 x 768 window with
        // no offset.
        config.ChooseDisplayModes(*fresh);
        // The capture encloses just the switch, so the line looked for below can only come from
        // SetDisplayMode.
        PG50::pfDebugCaptureBegin();
        fresh->SetDisplayMode(c.fullscreen, c.widescreen, false);
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();

        uint32_t w = 0, h = 0;
        bool full = false;
        // The size is read back from the platform, and the expected debug line and viewport are
        // built from it, so all three have to agree.
        PG50::TPlatform::GetDisplay(w, h, full);
        EXPECT_EQ(w, c.display.width) << c.what;
        EXPECT_EQ(h, c.display.height) << c.what;
        EXPECT_EQ(full, c.fullscreen) << c.what;
        const PG50::TMat4& m = fresh->GetScreenMatrix();
        // Elements 0, 5 and 10 scale x, y and z; 12 and 13 move x and y. Depth takes the vertical
        // scale, which matters where the two differ, as in the stretched case.
        EXPECT_FLOAT_EQ(m.m[0], c.sx) << c.what;
        EXPECT_FLOAT_EQ(m.m[5], c.sy) << c.what;
        EXPECT_FLOAT_EQ(m.m[10], c.sy) << c.what;
        EXPECT_FLOAT_EQ(m.m[12], c.tx) << c.what;
        EXPECT_FLOAT_EQ(m.m[13], c.ty) << c.what;
        // The flag records what was asked for, even where the widescreen mode has collapsed to 4:3
        // and the picture is the same.
        EXPECT_EQ(config.widescreenActive, c.widescreen) << c.what;
        const std::string line = "Display mode " + std::to_string(w) + "x" + std::to_string(h) + " set!";
        EXPECT_NE(debug.find(line), std::string::npos) << c.what;
        PG50::TRenderer* r = PG50::TRenderer::GetInstance();
        EXPECT_EQ(r->GetViewport(), PG50::TRect(0, 0, int32_t(w), int32_t(h))) << c.what;
        EXPECT_EQ(r->GetClippingRectangle(), r->GetViewport()) << c.what;
        // These two options keep their value whatever the display size of the case.
        EXPECT_EQ(r->GetOption("width"), "4096");
        EXPECT_EQ(r->GetOption("height"), "4096");
    }
}

TEST_F(ScreenMatrix, ModeInEffectIsStillAppliedToMatrixAndRenderer) {
    // Puts the platform into the very mode that is asked for below, so the switch has nothing to
    // change there.
    PG50::TPlatform::SetDisplay(1024, 768, false, false, 0);
    app->GetConfig().desktopWidth = 1920;
    app->GetConfig().desktopHeight = 1080;
    // A viewport no mode would set: if the call returned early because the mode is already in
    // effect, this rectangle would still be there.
    PG50::TRenderer::GetInstance()->SetViewport(PG50::TRect(0, 0, 5, 5));
    PG50::pfDebugCaptureBegin();
    app->SetDisplayMode(false, false, true);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(debug.find("Display mode 1024x768 set!"), std::string::npos);
    EXPECT_EQ(PG50::TRenderer::GetInstance()->GetViewport(), PG50::TRect(0, 0, 1024, 768));
    EXPECT_TRUE(app->IsDisplaySet());
}

// The window system may give the window another size than the one asked for
// (a window manager's say, a change that arrives late): the next event and
// the next frame fit the matrix, viewport and clip to the size it shows.
TEST_F(ScreenMatrix, ASizeTheWindowSystemGivesIsFollowedByTheNextEventAndFrame) {
    // Records the matrix at the moment the event arrives. Reading it after OnEvent would not show
    // whether it was refitted before or after the input manager saw the event.
    struct cMatrixAtEvent : hoe_test::cLoggingCursorManager {
        using cLoggingCursorManager::cLoggingCursorManager;
        void HandleEvent(const PG50::TEvent&) override { seen = g_Application->GetScreenMatrix(); }
        PG50::TMat4 seen;
    };
    CallLog log;
    // The application owns the manager from the next line on; this pointer is for reading seen and
    // is dead once the manager is replaced at the end of the test.
    auto* input = new cMatrixAtEvent(log);
    app->SetCursorManager(std::unique_ptr<cInputManager>(input));
    cApplicationConfig& c = app->GetConfig();
    c.widescreenMode = TDisplayMode{1366, 768, 32};
    SetDesktop(1920, 1080);
    c.ChooseDisplayModes(*app);
    app->SetDisplayMode(true, true, false);
    ASSERT_FLOAT_EQ(app->GetScreenScale().x, 1.40625f);

    // Without a window the platform shows what it is asked for: asked behind
    // the game's back, it stands for a size the window system chose.
    PG50::TPlatform::SetDisplay(1280, 720, true, false, 0);
    // Two events follow one change of size: the first has to refit and log, the second must find
    // nothing to do, hence the check that the line appears once.
    PG50::pfDebugCaptureBegin();
    PG50::TEvent move;
    move.type = PG50::TEvent::kMouseMove;
    app->OnEvent(move);
    app->OnEvent(move);
    const std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    // 1366 x 768 at 720 / 768 is 1280.6 wide: cut to the height, centred.
    EXPECT_FLOAT_EQ(input->seen.m[0], 0.9375f);
    EXPECT_FLOAT_EQ(input->seen.m[5], 0.9375f);
    // At 0.9375 the 1024 wide game area takes 960 pixels, and (1280 - 960) / 2 = 160.
    EXPECT_FLOAT_EQ(input->seen.m[12], 160.0f);
    EXPECT_EQ(input->seen, app->GetScreenMatrix());
    EXPECT_EQ(app->GetScreenSize(), PG50::TPoint(1280, 720));
    const std::string line = "Display size 1280x720 in effect";
    ASSERT_NE(debug.find(line), std::string::npos) << debug;
    EXPECT_EQ(debug.find(line, debug.find(line) + 1), std::string::npos) << "once: " << debug;
    EXPECT_EQ(debug.find("Display mode"), std::string::npos) << "nothing is asked of the platform";
    PG50::TRenderer* r = PG50::TRenderer::GetInstance();
    EXPECT_EQ(r->GetViewport(), PG50::TRect(0, 0, 1280, 720));
    EXPECT_EQ(r->GetClippingRectangle(), PG50::TRect(0, 0, 1280, 720));

    // A frame after another change is drawn whole at the new size (the
    // device's screen, the window's drawable, has it too).
    PG50::TPlatform::SetDisplay(1600, 900, true, false, 0);
    device->SetScreenSize(1600, 900);
    // Drops what was recorded so far, so that the front entry is the first fill of the coming
    // frame, which has to cover the whole new screen.
    device->fills.clear();
    app->Draw();
    ASSERT_FALSE(device->fills.empty());
    EXPECT_EQ(device->fills.front().rect, PG50::TRect(0, 0, 1600, 900));
    EXPECT_FLOAT_EQ(app->GetScreenScale().y, 900.0f / 768.0f);
    // The manager holds a reference to the local log, while the application is a fixture member
    // and outlives this function, so the manager goes first.
    app->SetCursorManager(nullptr);
}

TEST_F(ScreenMatrix, LetterboxClipsFullScreenWidescreenToTheGameArea) {
    cApplicationConfig& c = app->GetConfig();
    c.widescreenDefault = false;
    SetDesktop(1920, 1080);
    c.ChooseDisplayModes(*app);
    app->SetDisplayMode(true, true, false);
    PG50::TRenderer* r = PG50::TRenderer::GetInstance();
    // Game 1365 x 768 on 1920 x 1080: both scales 1.40659..; the 4:3 area is
    // trunc(1024 x sx) wide, centred.
    const PG50::TVec2 scale = app->GetScreenScale();
    // 1920 / 1365 = 1.40659 is a little more than 1080 / 768 = 1.40625, and the larger one is used
    // on both axes so that the screen is filled. That gives w = 1440 and h = 1080, and a clip from
    // x = 240 to x = 1680.
    const int32_t w = int32_t(1024 * scale.x), h = int32_t(768 * scale.y);
    app->SetLetterboxClip(false);
    EXPECT_EQ(r->GetClippingRectangle(),
              PG50::TRect((1920 - w) / 2, (1080 - h) / 2, (1920 - w) / 2 + w, (1080 - h) / 2 + h));
    // The argument reads the other way round from the name: false narrows the clip to the game
    // area, true opens it to the whole screen.
    app->SetLetterboxClip(true);
    EXPECT_EQ(r->GetClippingRectangle(), PG50::TRect(0, 0, 1920, 1080));

    // In a window nothing is clipped.
    app->SetDisplayMode(false, true, false);
    // A rectangle that neither setting would produce, so finding it unchanged proves that the call
    // left the clip alone.
    r->SetClippingRectangle(PG50::TRect(1, 2, 3, 4));
    app->SetLetterboxClip(false);
    EXPECT_EQ(r->GetClippingRectangle(), PG50::TRect(1, 2, 3, 4));
}

// On a screen narrower than 4:3 the bars above and below stay black and the
// pointer maps through the same scale on both axes.
TEST_F(ScreenMatrix, NarrowScreenIsClippedToTheGameAndMapsThePointerRound) {
    // Both settings must give the same result, because on a 1280 x 1024 desktop the widescreen
    // mode collapses to the normal one.
    for (const bool widescreen : {true, false}) {
        cScopedApplication fresh;
        cApplicationConfig& c = fresh->GetConfig();
        c.widescreenMode = TDisplayMode{1366, 768, 32};
        c.desktopWidth = 1280;
        c.desktopHeight = 1024;
        c.ChooseDisplayModes(*fresh);
        fresh->SetDisplayMode(true, widescreen, false);
        PG50::TRenderer* r = PG50::TRenderer::GetInstance();
        fresh->SetLetterboxClip(false);
        // The game is 768 x 1.25 = 960 high and starts at row 32, so it ends at 992.
        EXPECT_EQ(r->GetClippingRectangle(), PG50::TRect(0, 32, 1280, 992)) << widescreen;
        fresh->SetLetterboxClip(true);
        EXPECT_EQ(r->GetClippingRectangle(), PG50::TRect(0, 0, 1280, 1024)) << widescreen;

        // The logging double replaces HandleEvent with a log entry and never moves the pointer.
        // Going back to the base class's version brings in the real mapping from screen to game.
        struct cMappingInput : hoe_test::cLoggingCursorManager {
            using cLoggingCursorManager::cLoggingCursorManager;
            void HandleEvent(const PG50::TEvent& event) override { cInputManager::HandleEvent(event); }
        };
        CallLog log;
        cMappingInput input(log);
        PG50::TEvent move;
        move.type = PG50::TEvent::kMouseMove;
        // The mapping takes off the 32 rows above the game and divides by 1.25: (125, 157) becomes
        // (125 / 1.25, 125 / 1.25) = (100, 100). The other two points are the top edge of the game
        // area and its bottom right corner.
        for (const auto& [screen, game] : {std::pair{PG50::TPoint(640, 32), PG50::TPoint(512, 0)},
                                           {PG50::TPoint(1280, 992), PG50::TPoint(1024, 768)},
                                           {PG50::TPoint(125, 157), PG50::TPoint(100, 100)}}) {
            move.point = screen;
            input.HandleEvent(move);
            // Within the pixel the inverted matrix's rounding leaves.
            EXPECT_NEAR(input.pointer.x, game.x, 1) << widescreen << " " << screen.x << "," << screen.y;
            EXPECT_NEAR(input.pointer.y, game.y, 1) << widescreen << " " << screen.x << "," << screen.y;
        }
    }
}

// Adds a profile to the display fixture, since options can be stored only once there is one. The
// desktop is large enough for both windowed modes, so a test that wants no window to fit has to
// raise the taskbar.
class Options : public DisplayModes {
protected:
    void SetUp() override {
        // The store is loaded before the user is created, and from the temporary folder: dir is a
        // member and so exists by the time SetUp runs.
        app->GetProfileStore().Load();
        ASSERT_TRUE(app->GetProfileStore().CreateUser("ada"));
        SetDesktop(1920, 1080);
        app->GetConfig().widescreenMode = TDisplayMode{1366, 768, 32};
        app->GetConfig().ChooseDisplayModes(*app);
    }
    void TearDown() override { PG50::TPlatform::ResetForTests(); }
    hoe_test::TempWorkDir dir;
    CallLog log;
};

TEST_F(Options, ToggleFlipsTheOptionAndTheDisplayAndAsksForARefresh) {
    app->SetDisplayMode(true, false, false);
    // A new profile starts in full screen. This is an ASSERT because the direction of each toggle
    // below depends on it.
    ASSERT_TRUE(app->GetProfileStore().IsFullscreenMode());
    app->ToggleFullscreen();
    EXPECT_FALSE(app->GetProfileStore().IsFullscreenMode());
    EXPECT_FALSE(PG50::TPlatform::IsFullscreen());
    // Checked after the first toggle only: the request is not cleared in between, so a second
    // check would prove nothing.
    EXPECT_TRUE(app->IsOptionsRefreshRequested());
    app->ToggleFullscreen();
    EXPECT_TRUE(app->GetProfileStore().IsFullscreenMode());
    EXPECT_TRUE(PG50::TPlatform::IsFullscreen());
}

// Where no window fits, the key leaves full screen as it is and says so on
// the screen, in the interface's message: the game's own words for it, or
// the engine's where the game's strings lack them.
TEST_F(Options, ToggleDoesNothingWhenAWindowCannotFitAndSaysSo) {
    app->SetGameController(std::make_unique<hoe_test::cLoggingController>(log));
    app->SetDisplayMode(true, false, false);
    // Set after the modes were chosen in SetUp, so the windowed size is still 1024 x 768 and the
    // toggle itself has to notice that it no longer fits.
    app->SetTaskbarHeight(400);  // 1080 - 400 leaves no room for 768
    PG50::pfDebugCaptureBegin();
    app->ToggleFullscreen();
    EXPECT_NE(PG50::pfDebugCaptureText().find("Full screen stays"), std::string::npos);
    PG50::pfDebugCaptureEnd();
    EXPECT_TRUE(app->GetProfileStore().IsFullscreenMode());
    EXPECT_TRUE(PG50::TPlatform::IsFullscreen());
    // A refused toggle changes no option, so there is nothing for an options screen to refresh.
    EXPECT_FALSE(app->IsOptionsRefreshRequested());
    EXPECT_EQ(log, (std::vector<std::string>{
                               "message message: No window fits on this desktop: the game stays in full screen."}));

    log.clear();
    // Once the id exists in the table, the message is given the id instead of the engine's
    // sentence, which is how the log shows which of the two was chosen.
    PG50::TPlatform::GetStringTable()->LoadFromText(
        "<strings><string id='window_too_big' text='Kein Fenster passt.'/></strings>");
    app->ToggleFullscreen();
    EXPECT_EQ(log, (std::vector<std::string>{"message message: window_too_big"}));
    // The table is reached through the platform and not through this test's application, so the
    // added string is taken out by hand.
    PG50::TPlatform::GetStringTable()->Clear();
    app->SetGameController(nullptr);
}

TEST_F(Options, ApplyOptionsSetsDisplayVolumesAndCursor) {
    app->SetSoundManager(std::make_unique<hoe_test::cLoggingSoundManager>(log));
    app->SetCursorManager(std::make_unique<hoe_test::cLoggingCursorManager>(log));
    cProfileStore& store = app->GetProfileStore();
    cOptions options;
    // Reads the stored options first, so that writing them back changes only the fields set below.
    store.ReadOptions(options);
    options.fullscreen = false;
    options.widescreen = true;
    options.customCursors = false;
    options.musicVolume = 20;
    options.sfxVolume = 70;
    options.voVolume = 100;
    store.WriteOptions(options);
    // Starts from full screen and the normal game, so that the window and the widescreen flag
    // found afterwards must come from ApplyOptions.
    app->SetDisplayMode(true, false, false);

    app->ApplyOptions();
    EXPECT_FALSE(PG50::TPlatform::IsFullscreen());
    EXPECT_TRUE(app->GetConfig().widescreenActive);
    uint32_t w = 0, h = 0;
    bool full = true;
    PG50::TPlatform::GetDisplay(w, h, full);
    EXPECT_EQ(w, 1366u);
    // Volumes are stored as percentages and handed on as fractions, 20 becoming 0.20. The one
    // effects volume of 70 drives two groups, ambient and sound. With custom cursors off, the
    // cursor is shown and then set to the default.
    EXPECT_EQ(log, (CallLog{"music 0.20", "ambient 0.70", "sound 0.70", "vo 1.00", "cursor shown", "cursor default"}));
    EXPECT_FALSE(app->GetCursorManager()->customCursors);
}

TEST_F(Options, ApplyOptionsForcesFullScreenWhenAWindowCannotFit) {
    cProfileStore& store = app->GetProfileStore();
    // The profile asks for a window, but the taskbar leaves only 1080 - 400 = 680 rows.
    store.SetFullscreenMode(false);
    app->SetTaskbarHeight(400);
    app->ApplyOptions();
    // The forced full screen is also written back to the profile, so option and display do not
    // drift apart.
    EXPECT_TRUE(store.IsFullscreenMode());
    EXPECT_TRUE(PG50::TPlatform::IsFullscreen());
}

TEST_F(Options, ScriptFlagsAndTheNewProfilesDisplayState) {
    cGameController controller;
    // The controller is a local made global for this test, so it has to be unset before the
    // function returns, or the global pointer would dangle.
    SetGameController(&controller);
    cProfileStore& store = app->GetProfileStore();

    app->SetDisplayMode(true, true, false);
    EXPECT_TRUE(controller.GetFlag("$fullscreen"));
    EXPECT_TRUE(controller.GetFlag("$widescreen"));  // the 16:9 desktop
    bool full = false, wide = false;
    EXPECT_TRUE(GetCurrentDisplayState(full, wide));
    EXPECT_TRUE(full);
    EXPECT_TRUE(wide);
    EXPECT_TRUE(IsDisplayWidescreen());

    store.SetFullscreenMode(false);
    app->SetDisplayMode(false, true, false);
    EXPECT_FALSE(controller.GetFlag("$fullscreen"));
    EXPECT_TRUE(controller.GetFlag("$widescreen"));  // the 1366 x 768 window
    // The same desktop with the 1024 x 768 window: the flag follows the picture shown, not the
    // shape of the desktop.
    app->SetDisplayMode(false, false, false);
    EXPECT_FALSE(controller.GetFlag("$widescreen"));
    SetGameController(nullptr);
}

// Before the first profile the option cannot be stored: the toggle still
// goes back and forth, and the first profile takes the display as it is.
TEST(ApplicationDisplayState, ToggleBeforeTheFirstProfileGoesBackAndForth) {
    // Declared before the application, so that the folder is still there while the application is
    // being destroyed.
    hoe_test::TempWorkDir dir;
    cScopedApplication app;
    app->GetProfileStore().Load();
    app->GetConfig().desktopWidth = 1920;
    app->GetConfig().desktopHeight = 1080;
    app->GetConfig().ChooseDisplayModes(*app);
    app->SetDisplayMode(true, true, false);
    // The display starts in full screen, so the first toggle gives a window. With no stored option
    // to flip, each toggle has to go by what the display shows; one that read a fixed default
    // would give the same answer each time.
    for (const bool fullscreen : {false, true, false}) {
        app->ToggleFullscreen();
        EXPECT_EQ(PG50::TPlatform::IsFullscreen(), fullscreen);
    }
    // The third toggle left a window. A profile created before any display is set starts in full
    // screen, so the false below can only come from the display.
    ASSERT_TRUE(app->GetProfileStore().CreateUser("ada"));
    EXPECT_FALSE(app->GetProfileStore().IsFullscreenMode());
    // No fixture cleans up after a plain TEST, so the platform is reset here.
    PG50::TPlatform::ResetForTests();
}

TEST(ApplicationDisplayState, NothingBeforeADisplayModeIsSet) {
    cScopedApplication app;
    // Both start as true so that a write would show: when there is no display to report, the
    // function returns false and leaves its arguments alone.
    bool full = true, wide = true;
    EXPECT_FALSE(GetCurrentDisplayState(full, wide));
    EXPECT_TRUE(full);
    EXPECT_TRUE(wide);
    EXPECT_FALSE(IsDisplayWidescreen());  // the desktop is not measured yet
}

}  // namespace
