// The frame: the step, what runs in it, the pause fade, events and drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "engine/app/app_doubles.h"
#include "gl/recording_device.h"
#include "pg50/platform.h"
#include "pg50/renderer.h"
#include "pg50/window_manager.h"
#include "scene/object.h"
#include "scene/render_target_pool.h"

namespace {

using hoe_test::CallLog;
using hoe_test::cLoggingController;
using hoe_test::cLoggingCursorManager;
using hoe_test::cLoggingMusicPlayer;
using hoe_test::cLoggingSoundManager;
using hoe_test::cLoggingState;
using hoe_test::cScopedApplication;

// Matches a whole log entry, not a part of one: "input event 1" does not find "input event 13".
bool Contains(const CallLog& log, const std::string& entry) {
    return std::find(log.begin(), log.end(), entry) != log.end();
}

// Each test starts from the same point: "play" is the entered state, "hog" is registered as a
// state to switch to, the application is active and the log is empty. The doubles all write to the
// one log, so a test can check the order of calls across the managers, the controller and the
// states.
class Frame : public testing::Test {
protected:
    void SetUp() override {
        // Time stands still at 0 until a test advances it, so the steps come out as exact numbers.
        PG50::TPlatform::UseTestClock(true, 0);
        app->SetCursorManager(std::make_unique<cLoggingCursorManager>(log));
        app->SetSoundManager(std::make_unique<cLoggingSoundManager>(log));
        app->SetMusicPlayer(std::make_unique<cLoggingMusicPlayer>(log));
        auto controller = std::make_unique<cLoggingController>(log);
        // The application takes ownership on the next line, so the raw pointer has to be read
        // before the move. It lets tests set the controller's answers later.
        controller_ = controller.get();
        app->SetGameController(std::move(controller));
        play = &app.AddState(GAME_STATE_PLAY, "play", log);
        app.AddState(GAME_STATE_HOG, "hog", log);
        app->SetPendingState(GAME_STATE_PLAY);
        app->ApplyPendingState();
        app->SetActive(true);
        // Entering "play" and activating may leave entries of their own; tests that compare the
        // whole log need it empty here.
        log.clear();
    }
    // The test clock is static platform state, so it is switched off again for the tests that
    // follow.
    void TearDown() override { PG50::TPlatform::UseTestClock(false); }

    // Declared before the application, so it is destroyed after it: the doubles the application
    // holds write to this log.
    CallLog log;
    cScopedApplication app;
    cLoggingController* controller_ = nullptr;
    cLoggingState* play = nullptr;
};

TEST_F(Frame, StepIsMeasuredOnTheClockCappedAndScaled) {
    // The first frame's step is 0; then the clock's own steps.
    app->OnUpdate();
    PG50::TPlatform::AdvanceTestClock(20);
    app->OnUpdate();
    PG50::TPlatform::AdvanceTestClock(250);
    app->OnUpdate();
    app->SetSpeedFactor(0.5f);
    PG50::TPlatform::AdvanceTestClock(30);
    app->OnUpdate();
    // Four frames give three updates, as the first frame's step of 0 does not reach the state. 20
    // ms gives 0.02, 250 ms is cut to the cap of 0.04, and 30 ms at half speed gives 0.015.
    ASSERT_EQ(play->updates.size(), 3u);
    EXPECT_FLOAT_EQ(play->updates[0], 0.02f);
    EXPECT_FLOAT_EQ(play->updates[1], 0.04f);
    EXPECT_FLOAT_EQ(play->updates[2], 0.015f);
}

// An inactive frame leaves the queued object waiting, and the next active one takes it off the
// queue.
TEST_F(Frame, RenderTargetPoolRendersInTheRunningFrameOnly) {
    cObject queued;
    cRenderTargetPool& pool = GetRenderTargetPool();
    pool.Acquire(&queued);
    ASSERT_TRUE(pool.IsPending(&queued));
    app->SetActive(false);
    app->Update(0.016f);
    EXPECT_TRUE(pool.IsPending(&queued));
    app->SetActive(true);
    app->Update(0.016f);
    EXPECT_FALSE(pool.IsPending(&queued));
    // The pool is shared by the whole program and was handed the address of a local object, so it
    // is emptied before that object goes out of scope.
    pool.Clear();
}

TEST_F(Frame, ClockWrapGivesASmallStep) {
    // The clock is moved before the first frame, which only sets the starting time. Adding 0x20 to
    // 0xFFFFFFF0 leaves 0x10, and the unsigned difference is still 0x20, or 32 ms.
    PG50::TPlatform::UseTestClock(true, 0xFFFFFFF0u);
    app->OnUpdate();
    PG50::TPlatform::AdvanceTestClock(0x20);  // wraps past 2^32
    app->OnUpdate();
    ASSERT_EQ(play->updates.size(), 1u);
    EXPECT_FLOAT_EQ(play->updates[0], 0.032f);
}

// The switch comes last, so the frame that carries it out still belongs wholly to "play"; "hog" is
// entered but gets no update until a later frame.
TEST_F(Frame, RunningFrameOrder) {
    app->SetPendingState(GAME_STATE_HOG);
    app->Update(0.016f);
    EXPECT_EQ(log, (CallLog{"move pending?", "update play", "keys", "buttons", "cursor update", "sound update", "music",
                            "move due?", "location state type", "leave play", "enter hog"}));
}

TEST_F(Frame, ZeroStepOrInactiveRunsNoGameButRaisesThePauseFade) {
    struct Case {
        bool active;
        float step;
    } cases[] = {{true, 0.0f}, {false, 0.016f}, {false, 0.0f}};
    for (const Case& c : cases) {
        app->SetActive(c.active);
        // Set afresh for each case, so one frame's rise of 0.125 gives 0.625 every time.
        app->SetPauseFade(0.5f);
        app->SetPendingState(GAME_STATE_HOG);
        // A pointer away from the default makes it visible if the frame copies it into
        // previousPointer.
        app->GetCursorManager()->pointer = PG50::TPoint(10, 20);
        log.clear();
        app->Update(c.step);
        // No state, input, sound, music or controller step, no switch.
        EXPECT_TRUE(log.empty()) << c.active << " " << c.step;
        EXPECT_EQ(app->GetPendingState(), GAME_STATE_HOG);
        EXPECT_EQ(app->GetCursorManager()->previousPointer, PG50::TPoint());
        EXPECT_FLOAT_EQ(app->GetPauseFade(), 0.625f);
        app->SetPendingState(GAME_STATE_NONE);
    }
}

TEST_F(Frame, AlwaysUpdatedStateRunsWhileInactive) {
    cLoggingState& loading = app.AddState(GAME_STATE_LOADING, "loading", log, {.alwaysUpdated = true});
    app->SetPendingState(GAME_STATE_LOADING);
    app->ApplyPendingState();
    app->SetActive(false);
    app->Update(0.0f);
    app->Update(0.5f);
    // The cap also holds for a step passed straight to Update: 0.5 arrives as 0.04. A step of 0 is
    // delivered as it is.
    EXPECT_EQ(loading.updates, (std::vector<float>{0.0f, 0.04f}));
}

TEST_F(Frame, PendingMoveSkipsOnlyTheStateUpdate) {
    controller_->movePending = true;
    app->SetPendingState(GAME_STATE_HOG);
    app->Update(0.016f);
    EXPECT_FALSE(Contains(log, "update play"));
    for (const char* entry : {"keys", "cursor update", "sound update", "music", "enter hog"})
        EXPECT_TRUE(Contains(log, entry)) << entry;
}

TEST_F(Frame, DueMoveCompletesThenSwitches) {
    controller_->moveDue = true;
    app->SetPendingState(GAME_STATE_HOG);
    app->Update(0.016f);
    auto due = std::find(log.begin(), log.end(), "move due?");
    ASSERT_NE(due, log.end());
    // Compared from "move due?" onwards. Against the usual order, the one addition is "location
    // change", which has to come before the old state is left.
    EXPECT_EQ(CallLog(due, log.end()),
              (CallLog{"move due?", "location change", "location state type", "leave play", "enter hog"}));
}

TEST_F(Frame, PauseFadeRisesPerFrameAndFallsWithTheStep) {
    app->SetActive(false);
    for (int i = 0; i < 10; ++i) app->Update(0.016f);
    // Each paused frame adds 0.125 whatever its step.
    EXPECT_FLOAT_EQ(app->GetPauseFade(), 1.0f);  // 8 frames reach it; it stays
    app->SetActive(true);
    app->Update(0.05f);  // capped to 0.04: -0.16
    EXPECT_NEAR(app->GetPauseFade(), 0.84f, 1e-6);
    // The fade falls by four times the step, 0.16 a frame here, so 0.84 is used up in the sixth
    // frame. The exact comparison with 0 shows that it stops there.
    for (int i = 0; i < 10; ++i) app->Update(0.04f);
    EXPECT_EQ(app->GetPauseFade(), 0.0f);
}

TEST_F(Frame, QuitAnswersFalseAndNeverReachesTheWindows) {
    struct Recorder : PG50::TWindow {
        explicit Recorder(std::vector<int>& seen) : TWindow("recorder"), seen(seen) {}
        bool OnEvent(const PG50::TEvent& e) override {
            seen.push_back(e.type);
            // Reports the event as not handled.
            return false;
        }
        std::vector<int>& seen;
    };
    std::vector<int> seen;
    PG50::TWindowManager::GetInstance()->PushWindow(new Recorder(seen));

    PG50::TEvent quit;
    quit.type = PG50::TEvent::kQuit;
    EXPECT_FALSE(OnAppEvent(quit));
    for (int type : {PG50::TEvent::kMouseMove, PG50::TEvent::kKeyDown, PG50::TEvent::kTextInput,
                     PG50::TEvent::kMouseWheel, PG50::TEvent::kActivate}) {
        PG50::TEvent e;
        e.type = type;
        e.code = 1;
        EXPECT_TRUE(OnAppEvent(e)) << type;
    }
    // The window holds a reference to the local vector, so it is taken off the manager before the
    // vector goes out of scope.
    PG50::TWindowManager::GetInstance()->Clear();
    EXPECT_EQ(seen, (std::vector<int>{PG50::TEvent::kMouseMove, PG50::TEvent::kKeyDown, PG50::TEvent::kTextInput,
                                      PG50::TEvent::kMouseWheel, PG50::TEvent::kActivate}));
    EXPECT_FALSE(Contains(log, "input event 0"));
}

TEST_F(Frame, ActivationResetsInputAndPausesSoundOnDeactivationOnly) {
    PG50::TEvent e;
    e.type = PG50::TEvent::kActivate;
    e.code = 0;
    OnAppEvent(e);
    EXPECT_FALSE(app->IsActive());
    EXPECT_EQ(log, (CallLog{"sound active 1 1 1", "input reset"}));
    log.clear();
    OnAppEvent(e);  // already paused: the sound is left alone
    EXPECT_EQ(log, (CallLog{"input reset"}));
    log.clear();
    e.code = 1;
    OnAppEvent(e);
    EXPECT_TRUE(app->IsActive());
    EXPECT_EQ(log, (CallLog{"input reset"}));  // resuming is the draw's business
    log.clear();

    // The draw callback resumes once the window is in the foreground.
    ASSERT_TRUE(PG50::TPlatform::IsForeground());
    OnAppDraw();
    EXPECT_TRUE(Contains(log, "sound active 0 1 0"));
    log.clear();
    OnAppDraw();
    EXPECT_FALSE(Contains(log, "sound active 0 1 0"));
}

TEST_F(Frame, OtherEventsGoToTheInputButNotTheToggleOrActivation) {
    for (int type : {PG50::TEvent::kMouseDown, PG50::TEvent::kMouseMove, PG50::TEvent::kKeyUp,
                     PG50::TEvent::kToggleFullscreen, PG50::TEvent::kActivate}) {
        PG50::TEvent e;
        e.type = type;
        e.code = 1;
        OnAppEvent(e);
    }
    // Five events go in and three are counted: mouse down, mouse move and key up. rfind from
    // position 0 tests for the prefix.
    EXPECT_EQ(
        std::count_if(log.begin(), log.end(), [](const std::string& s) { return s.rfind("input event", 0) == 0; }), 3);
    EXPECT_FALSE(Contains(log, "input event 13"));
    EXPECT_FALSE(Contains(log, "input event 12"));
}

TEST_F(Frame, DrawWithoutARendererWaits) {
    ASSERT_EQ(PG50::TRenderer::GetInstance(), nullptr);
    const uint32_t before = PG50::TPlatform::GetTime();
    app->Draw();
    // The wait shows up on the test clock, so it can be checked exactly without real time passing.
    EXPECT_EQ(PG50::TPlatform::GetTime() - before, 100u);
}

// Adds a renderer over a device that records its calls, with an 800 x 600 display. It is taken
// down in reverse: renderer, platform, then the base fixture.
class FrameDraw : public Frame {
protected:
    void SetUp() override {
        Frame::SetUp();
        // The renderer owns the device; this pointer is for reading the records and is dead once
        // DestroyInstance has run.
        device = new PG50::gl::TRecordingDevice(800, 600);
        PG50::TRenderer::CreateInstance(std::unique_ptr<PG50::TRenderDevice>(device));
        PG50::TPlatform::SetDisplay(800, 600, false, false, 0);
    }
    void TearDown() override {
        PG50::TRenderer::DestroyInstance();
        PG50::TPlatform::ResetForTests();
        Frame::TearDown();
    }
    PG50::gl::TRecordingDevice* device = nullptr;
};

TEST_F(FrameDraw, BlackFrameTheStateThroughTheScreenMatrixThenTheCursor) {
    // Notes the world matrix during the state's own draw, as it is back to identity by the time
    // Draw returns.
    struct MatrixState : cLoggingState {
        using cLoggingState::cLoggingState;
        void Draw() override {
            seen = PG50::TRenderer::GetInstance()->GetWorldMatrix();
            cLoggingState::Draw();
        }
        PG50::TMat4 seen;
    };
    auto* state = new MatrixState(GAME_STATE_MAIN_MENU, "main_menu", log);
    // Put into the table by hand, since AddState takes an id, a name and a log, not a ready-made
    // state.
    g_GameStates[GAME_STATE_MAIN_MENU] = state;
    app->SetPendingState(GAME_STATE_MAIN_MENU);
    app->ApplyPendingState();
    // An 800 x 600 window for the 1024 x 768 game: the matrix scales by 0.78125.
    app->GetConfig().windowedNormalMode = PG50::TDisplayMode{800, 600, 32};
    // Has to follow the change to the config, as the screen scale checked next comes from the mode
    // set there.
    app->SetDisplayMode(false, false, false);
    ASSERT_FLOAT_EQ(app->GetScreenScale().x, 0.78125f);
    controller_->cursorAlpha = 0.5f;
    log.clear();

    app->Draw();
    EXPECT_EQ(log, (CallLog{"draw main_menu", "cursor alpha 0.50", "cursor draw"}));
    EXPECT_EQ(state->seen, app->GetScreenMatrix());
    EXPECT_EQ(PG50::TRenderer::GetInstance()->GetWorldMatrix(), PG50::TMat4::Identity());
    ASSERT_FALSE(device->fills.empty());
    // The first fill must be the opaque black one, or it would cover what was drawn before it. Its
    // size is the window's 800 x 600, not the game's 1024 x 768.
    const auto& fill = device->fills.front();
    EXPECT_EQ(fill.color.argb, 0xFF000000u);
    EXPECT_EQ(fill.rect, PG50::TRect(0, 0, 800, 600));
}

}  // namespace
