#include "pg50/framework.h"

#include <SDL.h>
#include <malloc.h>
#include <sched.h>
#include <signal.h>
#include <unistd.h>

#include <time.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "desktop/cursor.h"
#include "desktop/desktop.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/threaded_device.h"
#include "pg50/asset_manager.h"
#include "pg50/debug.h"
#include "pg50/end_watch.h"
#include "pg50/environment.h"
#include "pg50/file.h"
#include "pg50/platform.h"
#include "pg50/prefs_db.h"
#include "pg50/renderer.h"
#include "pg50/run_state.h"
#include "pg50/sdl_input.h"
#include "pg50/texture.h"
#include "pg50/test_controls.h"
#include "pg50/window_manager.h"

namespace PG50 {

namespace {

// Without vsync (a headless driver, or a driver that refuses it) frames are
// held to this length, so the loop does not spin.
constexpr uint32_t kMinFrameMs = 16;

// The window as the run loop opened it, with the renderer on it.
struct stWindow {
    SDL_Window* window = nullptr;
    TRenderDevice* device = nullptr;  // the renderer's, while it lives

    bool noDisplay = false;  // why Open failed: no display to show the window on

    bool Open() {
        // The X server may end at any moment from SDL's first connection
        // on: before SDL opens its display, and again over the handler of X
        // errors SDL sets as it does. The device gets a thread of its own below.
        desktop::GuardDisplayFromStart();
        const bool prepared = gl::PrepareGL(true, [] {
            desktop::GuardDisplayFromStart();
            pfWriteDbg("FrameworkRun: video started (%s)", SDL_GetCurrentVideoDriver());
        });
        // With its display out of reach (a session that ended as the game
        // started) SDL falls back to a driver without a screen, unasked,
        // and the game ran there unseen for good, holding its data folder.
        noDisplay = !SDL_WasInit(SDL_INIT_VIDEO) || (detail::IsHeadlessVideo() && !detail::IsHeadlessAsked()) ||
                    (!prepared && desktop::IsServerGone());
        if (noDisplay) pfWriteDbg("FrameworkRun: no display to open the game's window on");
        if (!prepared || noDisplay) return false;
        pfWriteDbg("FrameworkRun: GL library loaded");
        const detail::stRunState& s = detail::RunState();
        window = SDL_CreateWindow("", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, int(s.width), int(s.height),
                                  SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) {
            pfWriteDbg("FrameworkRun: no window: %s", SDL_GetError());
            noDisplay = desktop::IsServerGone();
            return false;
        }
        auto glDevice = gl::TGLDevice::Create(gl::TGLContext::CreateForWindow(window));
        if (!glDevice) {
            // Nothing more is asked of a server that went meanwhile.
            noDisplay = desktop::IsServerGone();
            if (!noDisplay) SDL_DestroyWindow(window);
            window = nullptr;
            return false;
        }
        // The device draws on a thread of its own: the context moves there.
        // One heap serves every thread: the driver's per-frame memory is taken
        // and freed on the device's thread, most of the rest on the game's,
        // and a heap per thread would keep freed memory twice.
        mallopt(M_ARENA_MAX, 1);
        gl::TGLContext* context = glDevice->GetContext();
        context->Release();
        gl::TThreadedDevice::stHooks hooks;
        hooks.attach = [context] { context->MakeCurrent(); };
        hooks.screenSize = [window = window](int& width, int& height) {
            SDL_GL_GetDrawableSize(window, &width, &height);
        };
        hooks.frameSize = [context](int width, int height) { context->HoldDrawableSize(width, height); };
        hooks.lost = [] { return desktop::IsDisplayLost(); };
        auto device = std::make_unique<gl::TThreadedDevice>(std::move(glDevice), std::move(hooks));
        this->device = device.get();
        TRenderer::CreateInstance(std::move(device));
        return true;
    }

    void Close() {
        // The context goes with the renderer's device; the window after it.
        TRenderer::DestroyInstance();
        device = nullptr;
        if (window) SDL_DestroyWindow(window);
        window = nullptr;
    }
};

// Focus and, for a window the player may resize, its size.
void TrackWindow(const SDL_Event& e) {
    if (e.type != SDL_WINDOWEVENT) return;
    detail::stRunState& s = detail::RunState();
    switch (e.window.event) {
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            s.foreground = true;
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            s.foreground = false;
            break;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            if (s.resizable && !s.fullscreen && e.window.data1 > 0 && e.window.data2 > 0) {
                s.width = uint32_t(e.window.data1);
                s.height = uint32_t(e.window.data2);
            }
            break;
        default:
            break;
    }
}

// Pointer events in the drawable's pixels, which the game's screen matrix maps.
void ScalePointer(SDL_Window* window, TEvent& e) {
    if (e.type != TEvent::kMouseDown && e.type != TEvent::kMouseUp && e.type != TEvent::kMouseMove &&
        e.type != TEvent::kMouseButton)
        return;
    int ww = 0, wh = 0, dw = 0, dh = 0;
    SDL_GetWindowSize(window, &ww, &wh);
    SDL_GL_GetDrawableSize(window, &dw, &dh);
    e.point = detail::WindowToDrawable(e.point, ww, wh, dw, dh);
}

// A test outside the process asks for a picture of the frame on the screen
// with SIGUSR1 while the run goes on (with a screenshot file set).
volatile std::sig_atomic_t g_screenshotAsked = 0;

void AskScreenshot(int) {
    g_screenshotAsked = 1;
}

struct stScreenshotSignal {
    bool installed = false;
    struct sigaction previous {};

    explicit stScreenshotSignal(bool wanted) {
        if (!wanted) return;
        g_screenshotAsked = 0;
        struct sigaction action {};
        action.sa_handler = AskScreenshot;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        installed = sigaction(SIGUSR1, &action, &previous) == 0;
    }
    ~stScreenshotSignal() {
        if (installed) sigaction(SIGUSR1, &previous, nullptr);
    }
};

void SaveAskedScreenshot(const std::string& file, uint32_t& count) {
    if (!g_screenshotAsked || !TRenderer::GetInstance()) return;
    g_screenshotAsked = 0;
    if (TRenderer::GetInstance()->SaveScreenshot(file)) pfWriteDbg("Screenshot %u saved", ++count);
}

void PaceFrame(uint32_t frameStart) {
    if (!detail::IsHeadlessVideo() && detail::SwapInterval() != 0) return;
    const uint32_t spent = SDL_GetTicks() - frameStart;
    if (spent < kMinFrameMs) SDL_Delay(kMinFrameMs - spent);
}

void RequestExit(int code) {
    detail::RunState().exitRequested = true;
    detail::RunState().exitCode = code;
}

// A display gone (the X server ended) ends the run with code 1, through the
// shut-down callback like a quit: nothing more can be shown, and the game
// keeps what the player did.
void EndRunIfDisplayLost() {
    if (detail::RunState().exitRequested || !desktop::IsDisplayLost()) return;
    pfWriteDbg("FrameworkRun: the display is gone; the game ends");
    RequestExit(1);
}

// The rest of the clean-up, here and in static objects, would ask the window
// system for the window, the GL context and the cursors, which Xlib can no
// longer answer once the display is gone: with the game shut down and its
// saves on the disk, the process ends here, as toolkits end on a lost
// display.
[[noreturn]] void EndWithoutDisplay(int code) {
    TPrefsDB::WaitForBackgroundSaves();
    std::fflush(nullptr);
    std::_Exit(code);
}

// Resident memory in kB (Linux's /proc/self/statm); 0 when it cannot be read.
long ResidentKb() {
    long pages = 0;
    long resident = 0;
    if (FILE* statm = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(statm, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(statm);
    }
    static const long pageKb = sysconf(_SC_PAGESIZE) / 1024;
    return resident * pageKb;
}

// One line per frame for timed runs: the frame, the microseconds the whole
// frame took (from its start to the end of the wait for the driver: input,
// queued loads, update, drawing and the rasterizer's share), the resident
// memory after it, the microseconds of update and drawing alone, and when it
// started on the steady clock (a paced run's frames last from one start to
// the next).
// The processors are where the frame started and where its work ended: a
// benchmark takes from the frame the time the machine stopped those.
// Last, the main thread's own CPU time in update and drawing (the present
// included): other processes' load does not inflate it, time the thread
// waited does not count.
void ReportFrame(uint32_t frame, std::chrono::steady_clock::time_point start, int startProcessor,
                 std::chrono::steady_clock::duration work, int64_t workCpuUs) {
    using std::chrono::duration_cast;
    using std::chrono::microseconds;
    pfWriteDbg("Frame %u %lld us %ld kB %lld us work, started %lld us, processors %d %d cpu %lld us", frame,
               (long long)duration_cast<microseconds>(std::chrono::steady_clock::now() - start).count(), ResidentKb(),
               (long long)duration_cast<microseconds>(work).count(),
               (long long)duration_cast<microseconds>(start.time_since_epoch()).count(), startProcessor,
               sched_getcpu(), (long long)workCpuUs);
}

// The calling thread's CPU time in microseconds.
int64_t ThreadCpuUs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return int64_t(t.tv_sec) * 1000000 + t.tv_nsec / 1000;
}

// Writes to a socket whose far end is gone (the X server's, as it ends) fail
// with EPIPE: SIGPIPE's default ended the process at once. A handler that
// does nothing, not the signal ignored, so that programs the game starts get
// the default again.
void PassOverBrokenPipe(int) {}

void KeepOnBrokenPipes() {
    struct sigaction before {};
    if (sigaction(SIGPIPE, nullptr, &before) != 0) return;
    // A disposition the game was started with is kept.
    if ((before.sa_flags & SA_SIGINFO) || before.sa_handler != SIG_DFL) return;
    struct sigaction quiet {};
    quiet.sa_handler = PassOverBrokenPipe;
    quiet.sa_flags = SA_RESTART;
    sigemptyset(&quiet.sa_mask);
    sigaction(SIGPIPE, &quiet, nullptr);
}

}  // namespace

bool pfPGInit() {
    static bool ready = false;
    if (ready) return true;
    KeepOnBrokenPipes();
    // Before SDL and the libraries it loads read the environment.
    DropRelativeXdgPaths();
    // A closed window arrives as its own window event; SDL_QUIT then only
    // comes from a signal, so one close makes one quit event.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The game switches the screen saver itself.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    if (SDL_Init(0) != 0) {
        pfWriteDbg("pfPGInit: SDL does not start: %s", SDL_GetError());
        return false;
    }
    ready = true;
    return true;
}

int FrameworkRun(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                 const TInitCallback& init, const TEventCallback& event, const TDrawCallback& draw,
                 const TUpdateCallback& update, const TShutdownCallback& shutdown, bool reserved) {
    (void)instance;
    (void)previousInstance;
    (void)showCommand;
    (void)reserved;
    detail::stRunState& s = detail::RunState();
    if (s.running) {
        pfWriteDbg("FrameworkRun: a run is going on already");
        return -1;
    }
    pfPGInit();
    const detail::stTestControls controls = detail::ReadTestControls();

    stWindow window;
    if (!window.Open()) {
        desktop::ShowErrorBox(TPlatform::GetConfig(TPlatform::kGameName, "Game") + " Error",
                              window.noDisplay
                                  ? "The game's window cannot be opened: there is no display to show it on."
                                  : "The game's window cannot be opened: OpenGL 3.3 is not available.");
        return 1;
    }
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);  // nothing from an earlier run
    s.window = window.window;
    desktop::WatchDisplayConnection(window.window);
    detail::StartEndWatch(desktop::GetWatchedConnection());
    pfWriteDbg("FrameworkRun: window opened");
    s.running = true;
    s.exitRequested = false;
    s.exitCode = 0;
    s.foreground = true;
    detail::ApplyDisplayMode();
    detail::ApplyWindowTitle();
    detail::ApplyCursor();
    if (controls.fixedStepMs) TPlatform::UseTestClock(true, 0);
    detail::WatchDebugText(controls.exitAfterLine);
    bool exitLineSeen = false;
    uint32_t exitLineTime = 0;
    const stScreenshotSignal screenshotSignal(!controls.screenshot.empty());
    uint32_t screenshots = 0;

    if (!(init ? init(commandLine ? commandLine : "") : true) && !s.exitRequested) {
        pfWriteDbg("FrameworkRun: initialisation failed");
        RequestExit(1);
    }
    EndRunIfDisplayLost();
    if (!s.exitRequested) {
        SDL_ShowWindow(window.window);
        pfWriteDbg("FrameworkRun: window shown");
    }

    uint32_t frame = 0;
    size_t nextInput = 0;
    std::vector<detail::stInputCommand> input = controls.input;
    detail::cLiveInput liveInput(controls.inputPipe);
    gl::THeapReturn heapReturn(gl::HeapInUse);
    // Pages go back only when the game changes screens (a location entered,
    // behind a full fade), not in the middle of a fade-in or of play.
    heapReturn.WaitForSceneChanges();
    uint32_t lastTime = TPlatform::GetTime();
    while (!s.exitRequested) {
        detail::NoteFrame();
        const uint32_t frameStart = SDL_GetTicks();
        const auto wholeStart = std::chrono::steady_clock::now();
        const int startProcessor = controls.frameReport ? sched_getcpu() : -1;
        desktop::ReapOpeners(false);
        desktop::AnimateCursor();
        liveInput.Take(input, nextInput, frame);
        detail::RunInputCommands(input, &nextInput, frame, window.window);
        TAssetManager::GetInstance()->LoadQueued();

        SDL_Event sdl;
        // Nothing more is asked of a server that is gone: Xlib can hold the
        // thread for good on a broken connection.
        while (!s.exitRequested && !desktop::IsDisplayLost() && SDL_PollEvent(&sdl)) {
            TrackWindow(sdl);
            TEvent e;
            if (!detail::TranslateSdlEvent(sdl, e)) continue;
            ScalePointer(window.window, e);
            if (event) event(e);
        }
        EndRunIfDisplayLost();
        if (s.exitRequested) break;

        const uint32_t now = TPlatform::GetTime();
        const float seconds = frame == 0 ? 0.0f : float(TPlatform::ElapsedMs(lastTime, now)) * 0.001f;
        lastTime = now;
        const auto workStart = std::chrono::steady_clock::now();
        const int64_t workCpuStart = controls.frameReport ? ThreadCpuUs() : 0;
        const uint32_t sceneChanges = TTexture::GetSceneChanges();
        std::optional<TFile::TFrameLookups> lookups(std::in_place);
        if (update) update(seconds);
        if (s.exitRequested) break;
        // Before the drawing, which takes back what the driver needs.
        if (TTexture::GetSceneChanges() != sceneChanges) {
            if (window.device && TRenderer::GetInstance()) window.device->LetKeptStorageGo();
            heapReturn.AtSceneChange();
        }
        if (draw) draw();
        lookups.reset();
        const auto work = std::chrono::steady_clock::now() - workStart;
        const int64_t workCpu = controls.frameReport ? ThreadCpuUs() - workCpuStart : 0;
        if (screenshotSignal.installed) SaveAskedScreenshot(controls.screenshot, screenshots);
        if (TRenderer* renderer = TRenderer::GetInstance()) renderer->WaitForDevice();
        if (frame == 0) pfWriteDbg("FrameworkRun: first frame drawn");
        EndRunIfDisplayLost();
        heapReturn.AfterFrame(TTexture::TakeReleasedBytes());
        if (controls.frameReport) ReportFrame(frame, wholeStart, startProcessor, work, workCpu);

        ++frame;
        if (controls.frameLimit && frame >= controls.frameLimit && !s.exitRequested) RequestExit(0);
        // Timed from the end of the frame whose work wrote the line, so that
        // a run ends a fixed time after something was shown, however long
        // the way there took.
        if (!exitLineSeen && detail::IsWatchedDebugTextSeen()) {
            exitLineSeen = true;
            exitLineTime = TPlatform::GetTime();
        }
        if (exitLineSeen && !s.exitRequested &&
            TPlatform::ElapsedMs(exitLineTime, TPlatform::GetTime()) >= controls.exitDelayMs)
            RequestExit(0);
        if (controls.fixedStepMs) TPlatform::AdvanceTestClock(controls.fixedStepMs);
        if (!controls.fixedStepMs || controls.paced) PaceFrame(frameStart);
    }

    // The last picture a test asked for is part of the end: reading a large
    // screen back and writing it out takes seconds on a loaded machine, more
    // than the bound for reaching the end allows, and the end watch ended
    // such runs before their last save. The clean-up's own time counts from
    // after it.
    detail::NoteShutDown(s.exitCode);
    if (!controls.screenshot.empty() && TRenderer::GetInstance() && !desktop::IsDisplayLost()) {
        TRenderer::GetInstance()->SaveScreenshot(controls.screenshot);
        detail::NoteShutDown(s.exitCode);
    }
    if (shutdown) shutdown();
    // The game is shut down and its saves are on their way: a server that
    // goes now (a logout sends the game SIGTERM and then ends the desktop)
    // ends the process where the clean-up meets it, which would otherwise
    // wait for the server's answer for ever.
    desktop::EndProcessOnDisplayLoss(s.exitCode, [] { TPrefsDB::WaitForBackgroundSaves(); });
    if (desktop::IsDisplayLost()) EndWithoutDisplay(s.exitCode);

    TWindowManager::GetInstance()->Clear();
    detail::ReleaseCursor();
    // Lost meanwhile (the server's socket hung up): nothing of the window
    // can be asked of it.
    if (desktop::IsDisplayLost()) EndWithoutDisplay(s.exitCode);
    window.Close();
    SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    desktop::ReapOpeners(false);
    detail::StopEndWatch();
    if (controls.fixedStepMs) TPlatform::UseTestClock(false);
    detail::WatchDebugText(std::string());
    s.window = nullptr;
    s.running = false;
    s.exitRequested = false;
    return s.exitCode;
}

}  // namespace PG50
