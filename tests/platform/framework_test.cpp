// The run loop in-process on the offscreen video driver: callback order, the
// end of the run, injected input and reproducible frames. Every run uses the
// fixed-step clock and a frame limit, so nothing waits on the wall clock.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "pg50/debug.h"
#include "pg50/framework.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/run_state.h"
#include "pg50/task.h"
#include "pg50/texture.h"
#include "pg50/window_manager.h"
#include "support/process.h"
#include "support/test_util.h"

using namespace PG50;
using hoe_test::ScopedEnv;

namespace {

class FrameworkTest : public testing::Test {
protected:
    void SetUp() override { TPlatform::ResetForTests(); }
    void TearDown() override { TPlatform::ResetForTests(); }

    // Runs with the given callbacks; missing ones do nothing.
    static int Run(const TInitCallback& init, const TEventCallback& event, const TDrawCallback& draw = {},
                   const TUpdateCallback& update = {}, const TShutdownCallback& shutdown = {},
                   const char* commandLine = "") {
        return FrameworkRun(nullptr, nullptr, commandLine, 0, init, event, draw, update, shutdown, false);
    }
};

// This process's threads that Mesa's software rasterizer started as helpers
// (it names them "llvmpipe-<n>").
int RasterizerHelperThreads() {
    int helpers = 0;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", ec)) {
        std::ifstream comm(task.path() / "comm");
        std::string name;
        if (std::getline(comm, name) && name.rfind("llvmpipe-", 0) == 0) ++helpers;
    }
    return helpers;
}

TEST_F(FrameworkTest, CallbacksRunInOrderUntilTheFrameLimit) {
    ScopedEnv step("PG50_FIXED_STEP_MS", "20");
    ScopedEnv limit("PG50_FRAME_LIMIT", "3");
    std::string log;
    bool rendererInInit = false;
    const int code = Run(
        [&](const char* cmd) {
            rendererInInit = TRenderer::GetInstance() != nullptr;
            log += std::string("init(") + cmd + ")";
            return true;
        },
        [&](const TEvent&) { return true; }, [&] { log += " draw"; },
        [&](float dt) {
            log += " update@" + std::to_string(TPlatform::GetTime()) + "+" + std::to_string(int(dt * 1000 + 0.5f));
        },
        [&] { log += " shutdown"; }, "-streaming");
    EXPECT_EQ(code, 0);
    EXPECT_TRUE(rendererInInit);
    EXPECT_EQ(log, "init(-streaming) update@0+0 draw update@20+20 draw update@40+20 draw shutdown");
    EXPECT_EQ(TRenderer::GetInstance(), nullptr);
    EXPECT_FALSE(TPlatform::IsTestClock());  // the run's clock ended with it
}

// A run that ends a fixed time after a debug line, not after a count of
// frames: the update writes "menu shown" at 60 ms (its fourth frame), and
// the last frame drawn is the one that much later; a line that never comes
// leaves the frame limit to end the run.
TEST_F(FrameworkTest, RunEndsAFixedTimeAfterTheWatchedLine) {
    ScopedEnv step("PG50_FIXED_STEP_MS", "20");
    ScopedEnv limit("PG50_FRAME_LIMIT", "40");  // only a safety net
    struct Case {
        const char* line;
        const char* delay;
        uint32_t lastUpdateAt;
    } cases[] = {
        {"menu shown", "100", 160},
        {"menu shown", "0", 60},
        {"menu", "", 60},  // part of a line counts; no delay reads as 0
        {"menu shown", "90", 160},
        {"credits shown", "100", 780},
    };
    for (const Case& c : cases) {
        ScopedEnv line("PG50_EXIT_AFTER_LINE", c.line);
        ScopedEnv delay("PG50_EXIT_DELAY_MS", c.delay);
        uint32_t lastUpdateAt = 0;
        const int code = Run([](const char*) { return true; }, [](const TEvent&) { return true; }, {},
                             [&](float) {
                                 lastUpdateAt = TPlatform::GetTime();
                                 if (lastUpdateAt == 60) pfWriteDbg("Location menu shown");
                             });
        EXPECT_EQ(code, 0);
        EXPECT_EQ(lastUpdateAt, c.lastUpdateAt) << c.line << " " << c.delay;
    }
}

TEST_F(FrameworkTest, WindowCloseDeliversQuitAndExitEndsTheRunWithItsCode) {
    ScopedEnv step("PG50_FIXED_STEP_MS", "10");
    ScopedEnv limit("PG50_FRAME_LIMIT", "50");  // only a safety net
    ScopedEnv input("PG50_INPUT", "2 close; 2 move 1 1");
    std::vector<int> types;
    int updates = 0, draws = 0, shutdowns = 0;
    const int code = Run([](const char*) { return true; },
                         [&](const TEvent& e) {
                             types.push_back(e.type);
                             if (e.type == TEvent::kQuit) TPlatform::Exit(7);
                             return e.type != TEvent::kQuit;
                         },
                         [&] { ++draws; }, [&](float) { ++updates; }, [&] { ++shutdowns; });
    EXPECT_EQ(code, 7);
    // Frame 2's events stop at the quit: the move after it, the update and
    // the draw of that frame never run.
    EXPECT_EQ(types, std::vector<int>{TEvent::kQuit});
    EXPECT_EQ(updates, 2);
    EXPECT_EQ(draws, 2);
    EXPECT_EQ(shutdowns, 1);
}

TEST_F(FrameworkTest, InitDecidesWhetherFramesRun) {
    ScopedEnv limit("PG50_FRAME_LIMIT", "5");
    ScopedEnv step("PG50_FIXED_STEP_MS", "10");
    struct Case {
        bool answer;
        int exitCode;  // -1: init does not call Exit
        int expected;
    } const cases[] = {{true, 3, 3}, {false, -1, 1}, {false, 4, 4}};
    for (const Case& c : cases) {
        int frames = 0, shutdowns = 0;
        const int code = Run(
            [&](const char*) {
                if (c.exitCode >= 0) TPlatform::Exit(c.exitCode);
                return c.answer;
            },
            {}, [&] { ++frames; }, {}, [&] { ++shutdowns; });
        EXPECT_EQ(code, c.expected);
        EXPECT_EQ(frames, 0);
        EXPECT_EQ(shutdowns, 1);
    }
}

// Records what the window manager hands it.
class RecordingWindow : public TWindow {
public:
    explicit RecordingWindow(std::string* text) : TWindow("recorder"), m_text(text) {}
    bool OnEvent(const TEvent& e) override {
        if (e.type != TEvent::kTextInput) return false;
        *m_text += e.text;
        return true;
    }

private:
    std::string* m_text;
};

TEST_F(FrameworkTest, InjectedInputArrivesWithTheFrameworkCodes) {
    ScopedEnv step("PG50_FIXED_STEP_MS", "10");
    ScopedEnv limit("PG50_FRAME_LIMIT", "50");
    const std::string dir = hoe_test::MakeTempDir("hoe-input-");
    hoe_test::WriteFile(dir + "/input.txt",
                        "# pointer and buttons\n"
                        "0 move 10 20\n0 down 11 21\n0 up 12 22\n"
                        "0 down 5 6 right\n0 up 5 6 right\n0 down 1 2 middle\n0 up 1 2 middle\n"
                        "0 down 3 4 x1\n0 up 3 4 x1\n0 down 3 4 x2\n0 up 3 4 x2\n0 wheel 2\n"
                        "1 nonsense here\n");
    ScopedEnv file("PG50_INPUT_FILE", (dir + "/input.txt").c_str());
    ScopedEnv input("PG50_INPUT",
                    "1 keydown shift+-; 1 keyup -; 1 keydown a; 1 keydown F3; 1 keydown Escape;"
                    "1 keydown alt+Return; 1 text Grüße, Ångström!; 2 focus 0; 2 focus 1; 2 refresh; 3 quit");
    struct Seen {
        int type, code, x, y;
        uint32_t mods;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    std::string typed;
    struct Refreshed : TTask {
        int calls = 0;
        bool OnTexturesRefreshed() override { return ++calls > 0; }
    } listener;
    const int code = Run(
        [&](const char*) {
            TWindowManager::GetInstance()->PushWindow(new RecordingWindow(&typed));
            TPlatform::AdoptTextureRefreshListener(&listener);
            return true;
        },
        [&](const TEvent& e) {
            if (e.type == TEvent::kQuit) {
                TPlatform::Exit(0);
                return false;
            }
            // As the game does: its own handling ignores typed text, and every
            // event but quit goes on to the window manager.
            if (e.type != TEvent::kTextInput) seen.push_back({e.type, e.code, e.point.x, e.point.y, e.modifiers});
            TWindowManager::GetInstance()->HandleEvent(e);
            return true;
        });
    EXPECT_EQ(code, 0);
    const std::vector<Seen> expected = {
        {TEvent::kMouseMove, 0, 10, 20, 0},
        {TEvent::kMouseDown, 0, 11, 21, 0},
        {TEvent::kMouseUp, 0, 12, 22, 0},
        {TEvent::kMouseButton, TEvent::kSecondaryDown, 5, 6, 0},
        {TEvent::kMouseButton, TEvent::kSecondaryUp, 5, 6, 0},
        {TEvent::kMouseButton, TEvent::kMiddleDown, 1, 2, 0},
        {TEvent::kMouseButton, TEvent::kMiddleUp, 1, 2, 0},
        {TEvent::kMouseButton, TEvent::kButton3Down, 3, 4, 0},
        {TEvent::kMouseButton, TEvent::kButton4Down, 3, 4, 0},
        {TEvent::kMouseWheel, 0, 0, 0, 0},
        {TEvent::kKeyDown, 95, 0, 0, TEvent::kModShift},
        {TEvent::kKeyUp, 45, 0, 0, 0},
        {TEvent::kKeyDown, 'A', 0, 0, 0},
        {TEvent::kKeyDown, TEvent::kFnBase + 2, 0, 0, 0},
        {TEvent::kKeyDown, TEvent::kEscape, 0, 0, 0},
        {TEvent::kToggleFullscreen, 0, 0, 0, 0},
        {TEvent::kActivate, 0, 0, 0, 0},
        {TEvent::kActivate, 1, 0, 0, 0},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) EXPECT_TRUE(seen[i] == expected[i]) << "event " << i;
    EXPECT_EQ(typed, "Grüße, Ångström!");
    EXPECT_EQ(listener.calls, 1);
    EXPECT_TRUE(TPlatform::IsForeground());  // the focus came back
    TPlatform::OrphanTextureRefreshListener(&listener);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

TEST_F(FrameworkTest, FixedStepRunsWithTheSameInputDrawTheSameFrame) {
    const std::string dir = hoe_test::MakeTempDir("hoe-shot-");
    ScopedEnv step("PG50_FIXED_STEP_MS", "20");
    ScopedEnv limit("PG50_FRAME_LIMIT", "5");
    ScopedEnv input("PG50_INPUT", "0 move 30 40; 2 move 50 60");

    // A red square at the pointer, moved right by one pixel per 20 ms.
    auto runOnce = [&](const std::string& shot) {
        ScopedEnv screenshot("PG50_SCREENSHOT", shot.c_str());
        TPoint pointer;
        return Run([](const char*) { return TPlatform::SetDisplay(160, 120, false, false, 0); },
                   [&](const TEvent& e) {
                       if (e.type == TEvent::kMouseMove) pointer = e.point;
                       return true;
                   },
                   [&] {
                       TRenderer* r = TRenderer::GetInstance();
                       if (!r->BeginDraw()) return;
                       r->Begin2d();
                       r->FillRect(TRect(0, 0, 160, 120), TColor(0, 0, 0, 1));
                       const int x = pointer.x + int(TPlatform::GetTime() / 20);
                       r->FillRect(TRect(x, pointer.y, x + 10, pointer.y + 10), TColor(1, 0, 0, 1));
                       r->End2d();
                       r->EndDraw(true);
                   });
    };
    ASSERT_EQ(runOnce(dir + "/a.png"), 0);
    ASSERT_EQ(runOnce(dir + "/b.png"), 0);
    const std::string a = hoe_test::ReadFile(dir + "/a.png");
    ASSERT_FALSE(a.empty());
    EXPECT_EQ(a, hoe_test::ReadFile(dir + "/b.png"));

    // The last frame (frame 4, at 80 ms) has the square at (54, 60).
    SDL_Surface* loaded = IMG_Load((dir + "/a.png").c_str());
    ASSERT_NE(loaded, nullptr);
    SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(s->w, 160);
    ASSERT_EQ(s->h, 120);
    auto at = [s](int x, int y) { return static_cast<const uint32_t*>(s->pixels)[y * (s->pitch / 4) + x]; };
    EXPECT_EQ(at(54, 60), 0xFFFF0000u);
    EXPECT_EQ(at(63, 69), 0xFFFF0000u);
    EXPECT_EQ(at(53, 60), 0xFF000000u);
    EXPECT_EQ(at(64, 69), 0xFF000000u);
    EXPECT_EQ(at(30, 40), 0xFF000000u);  // nothing left at the first position
    SDL_FreeSurface(s);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// A test outside the process asks for the frame on the screen with SIGUSR1:
// it is saved after the frame drawn next, and the output says so.
TEST_F(FrameworkTest, Sigusr1SavesTheFrameOnTheScreenWhileTheRunGoesOn) {
    const std::string dir = hoe_test::MakeTempDir("hoe-ask-");
    const std::string shot = dir + "/shot.png";
    ScopedEnv step("PG50_FIXED_STEP_MS", "10");
    ScopedEnv limit("PG50_FRAME_LIMIT", "4");
    ScopedEnv screenshot("PG50_SCREENSHOT", shot.c_str());
    int frame = 0;
    std::string seen;
    uint32_t askedPixel = 0;
    auto centre = [&shot] {
        uint32_t pixel = 0;
        if (SDL_Surface* loaded = IMG_Load(shot.c_str())) {
            if (SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0)) {
                pixel = static_cast<const uint32_t*>(s->pixels)[24 * (s->pitch / 4) + 32];
                SDL_FreeSurface(s);
            }
            SDL_FreeSurface(loaded);
        }
        return pixel;
    };
    PG50::pfDebugCaptureBegin();
    Run([](const char*) { return TPlatform::SetDisplay(64, 48, false, false, 0); }, {},
        [&] {
            TRenderer* r = TRenderer::GetInstance();
            if (!r->BeginDraw()) return;
            r->Begin2d();
            r->FillRect(TRect(0, 0, 64, 48), frame == 1 ? TColor(0, 0, 1, 1) : TColor(0, 1, 0, 1));
            r->End2d();
            r->EndDraw(true);
            if (frame == 1) std::raise(SIGUSR1);
            if (frame == 2) {
                seen = PG50::pfDebugCaptureText();
                askedPixel = centre();
            }
            ++frame;
        });
    PG50::pfDebugCaptureEnd();
    EXPECT_NE(seen.find("Screenshot 1 saved"), std::string::npos) << seen;
    EXPECT_EQ(askedPixel, 0xFF0000FFu);
    // The run's own picture at the end replaces it.
    EXPECT_EQ(centre(), 0xFF00FF00u);
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
}

// Mesa's software rasterizer (22.3) lets the thread that draws free a
// finished batch's fence while the helper that finished it still holds the
// fence's lock, and the helper's unlock then writes into the freed block: the
// heap was damaged now and then (a crash in free() on the game's thread, once
// in hundreds of runs). Beside its device, the run loop's driver rasterizes on
// the device's thread alone when the environment leaves the count to it.
// A write to a socket or pipe whose far end is gone (the X server's, as it
// ends) fails with EPIPE for the game to meet; SIGPIPE's default ended the
// process at once (exit 141) as the first frames met a server going away.
TEST(FrameworkStart, AWriteToABrokenPipeFailsWithoutEndingTheGame) {
    const hoe_test::stChildReport report = hoe_test::ReportFromChild([]() -> std::string {
        PG50::pfPGInit();
        int fds[2];
        if (pipe(fds) != 0) return "no pipe";
        close(fds[0]);
        const char byte = 0;
        const ssize_t written = write(fds[1], &byte, 1);
        return written < 0 && errno == EPIPE ? "EPIPE" : "written";
    });
    EXPECT_EQ(report.exit, 0) << report.text;
    EXPECT_EQ(report.text, "EPIPE");
}

TEST_F(FrameworkTest, TheRunLoopsSoftwareRasterizerStartsNoHelperThreads) {
    // The driver is set up once per process, by its first window.
    if (SDL_WasInit(SDL_INIT_VIDEO)) GTEST_SKIP() << "an earlier test in this process set the driver up";
    ScopedEnv threads("LP_NUM_THREADS", nullptr);
    ScopedEnv step("PG50_FIXED_STEP_MS", "10");
    ScopedEnv limit("PG50_FRAME_LIMIT", "2");
    int helpers = -1;
    EXPECT_EQ(Run([](const char*) { return true; }, {}, {}, [&](float) { helpers = RasterizerHelperThreads(); }), 0);
    EXPECT_EQ(helpers, 0);
}

// A window goes in the middle of the work area (the screen without its top
// panel here) with the frame the window manager puts round it: its title bar
// lies below the panel, on the screen also for a window that just fits.
TEST_F(FrameworkTest, AWindowIsPlacedWithItsFrameInTheWorkArea) {
    ScopedEnv step("PG50_FIXED_STEP_MS", "10");
    ScopedEnv limit("PG50_FRAME_LIMIT", "1");
    ScopedEnv size("PG50_DESKTOP_SIZE", "1366x768");
    ScopedEnv area("PG50_WORK_AREA", "0,28,1366,768");
    ScopedEnv frame("PG50_WINDOW_FRAME", "1,1,20,1");
    struct stCase {
        int width, height;
        int x, y;
    } cases[] = {
        {1280, 700, 43, 28 + 9 + 20},
        // 740 high with its frame, as the work area
        {1280, 719, 43, 28 + 20},
    };
    Run(
        [&](const char*) {
            for (const stCase& c : cases) {
                EXPECT_TRUE(TPlatform::SetDisplay(uint32_t(c.width), uint32_t(c.height), false, false, 0));
                int x = 0, y = 0;
                SDL_GetWindowPosition(detail::RunState().window, &x, &y);
                EXPECT_EQ(x, c.x) << c.height;
                EXPECT_EQ(y, c.y) << c.height;
            }
            return true;
        },
        {});
}

TEST_F(FrameworkTest, DisplayModeIsKeptBeforeTheRunAndAppliedToTheWindow) {
    ScopedEnv step("PG50_FIXED_STEP_MS", "10");
    ScopedEnv limit("PG50_FRAME_LIMIT", "1");
    ASSERT_TRUE(TPlatform::SetDisplay(200, 100, false, false, 0));
    std::vector<std::string> sizes;
    auto screen = [&] {
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        TRenderer* r = TRenderer::GetInstance();
        if (r->BeginDraw()) r->EndDraw(true);
        r->ReadScreen(pixels, w, h);
        uint32_t dw = 0, dh = 0;
        bool full = false;
        TPlatform::GetDisplay(dw, dh, full);
        sizes.push_back(std::to_string(w) + "x" + std::to_string(h) + " " + std::to_string(dw) + "x" +
                        std::to_string(dh) + (full ? " full" : " window"));
    };
    Run(
        [&](const char*) {
            screen();
            EXPECT_TRUE(TPlatform::SetDisplay(320, 240, true, false, 0));
            EXPECT_TRUE(TPlatform::IsFullscreen());
            // The system pointer takes a picture (a hotspot outside it is
            // pulled in), hides, and goes back to the arrow.
            TPlatform::SetCursor(TTexture::Create(8, 8, true, 0), TPoint(20, -3));
            TPlatform::ShowCursor(false);
            EXPECT_FALSE(TPlatform::IsCursorShown());
            TPlatform::SetCursor(TTextureRef(), TPoint());
            return true;
        },
        {}, screen);
    EXPECT_EQ(sizes, (std::vector<std::string>{"200x100 200x100 window", "320x240 320x240 full"}));
    EXPECT_FALSE(TPlatform::SetDisplay(0, 240, false, false, 0));
}

}  // namespace
