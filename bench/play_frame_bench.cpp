// One frame of the play screen as the game controller runs it: UpdateScene,
// UpdateLocation and Update, then the location drawn with the cover mode, the
// controller's overlays and the transition, on the offscreen GL context and
// finished with glFinish. The location holds 300 objects (30 groups of 9
// sprites and candles with relative areas, click and timer handlers, a third
// of them running a timer); with the argument 5 it also shows 5 modal windows
// (a picture, an "ok_btn" and a "close" child each), stacked as they open.
// The pointer wanders over the scene, one step each frame. BM_PlayUpdate times
// the update alone. "faults" is the minor page faults of the frame's thread
// per frame. BM_HintSearch asks for a hint in the first of six such
// locations chained by links, with the only target in the last: the search
// through every tree, then the hint used on what it found.
// BM_TutorialAddTarget times the tutorial's eighth target added to a
// highlighted, automatically placed message in the room: a hole cut into the
// darkening and the window moved to the free area.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "aids/hint.h"
#include "aids/tutorial.h"
#include "app/application.h"
#include "frame_cost.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "media/input_manager.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "play_screen_frame.h"
#include "scratch_folder.h"
#include "scene/graphics.h"
#include "scene/object.h"

using namespace PG50;

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;
constexpr int kGroups = 30;
constexpr int kItemsPerGroup = 9;

class cBenchInput : public cInputManager {
public:
    void StartAnimation() override {}
    void Update(float) override {}
    void ApplyCursor() override {}
    void ShowSystemCursor(bool) override {}
    bool IsCustomCursorShown() const override { return false; }
    void SetCursorAlpha(float alpha) override { cursorAlpha = alpha; }
    void SetDefaultCursor() override {}
    void LoadCursors(const std::string&) override {}
    void SetCursor(const std::string&) override {}
    void DrawCursor() override {}
    TPoint& GetAttachPointPosition(TPoint& point) override { return point = pointer; }
};

// The room's 300 objects (none worth a hint: their clicks only hide them),
// its windows, and whatever else the caller puts in.
std::string LocationXml(int windows, const std::string& name = "room", const std::string& extra = std::string()) {
    static const char* kSprites[] = {"key", "lamp", "door"};
    std::string xml = "<root><object name='" + name + "'><graphics source='graphics/backgrounds/hall.png'/>" + extra;
    uint32_t seed = 2026;
    auto next = [&seed](uint32_t range) {
        seed = seed * 1664525u + 1013904223u;
        return (seed >> 8) % range;
    };
    for (int g = 0; g < kGroups; ++g) {
        xml += "<object name='group_" + std::to_string(g) + "'><transform><position x='" +
               std::to_string(next(kScreenW - 200)) + "' y='" + std::to_string(next(kScreenH - 200)) +
               "'/></transform>";
        for (int i = 0; i < kItemsPerGroup; ++i) {
            const std::string name = "item_" + std::to_string(g) + "_" + std::to_string(i);
            xml += "<object name='" + name + "'";
            if (i == 8) {
                xml += "><graphics type='animation' source='graphics/anim/candle.xml'/>";
            } else {
                xml += std::string(" user_data='") + kSprites[(g + i) % 3] +
                       "'><graphics source='graphics/sprites/@.png'/>";
            }
            xml += "<transform><position x='" + std::to_string(next(160)) + "' y='" + std::to_string(next(160)) +
                   "'/><scale xy='0.5'/></transform>"
                   "<area x='0' y='0' w='64' h='64' relative='true'/>"
                   "<event type='OnMouseClick'><action type='ShowObject' value='false' fade_time='0.3'/></event>"
                   "<event type='OnMouseEnter'><action type='SetCursor' cursor='hand'/></event>"
                   "<event type='OnTimer'><if condition='lit and not (night or storm)'>"
                   "<action type='SetFlag' flag='lit' value='false'/><else><action type='SetFlag' flag='lit'/>"
                   "</else></if></event></object>";
        }
        xml += "</object>";
    }
    for (int w = 0; w < windows; ++w) {
        const int x = 100 + w * 60, y = 100 + w * 40;
        xml += "<object name='window_" + std::to_string(w) + "' modal='true'><transform><position x='" +
               std::to_string(x) + "' y='" + std::to_string(y) +
               "'/></transform><graphics source='graphics/sprites/door.png'/>"
               "<object name='ok_btn'><area x='10' y='200' w='40' h='40' relative='true'/>"
               "<event type='OnMouseClick'><action type='ShowObject' object='$parent' value='false'/></event></object>"
               "<object name='close'><area x='90' y='0' w='30' h='30' relative='true'/>"
               "<event type='OnMouseClick'><action type='ShowObject' object='$parent' value='false'/></event></object>"
               "</object>";
    }
    xml += "</object></root>";
    return xml;
}

struct Scene {
    cBenchInput* input = nullptr;
    cGameController* controller = nullptr;
};

// The offscreen context, the renderer, the screens and the input, once.
bool StartOnce() {
    static bool started = false;
    if (!started) {
        started = true;
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        pfDebugSetQuiet(true);
        if (chdir(HOE_SOURCE_DIR "/demo/assets") != 0) return false;
        auto context = gl::TGLContext::CreateOffscreen(kScreenW, kScreenH);
        if (!context) return false;
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return false;
        TRenderer::CreateInstance(std::move(device));
        CreateAllGameStates();
        auto input = std::make_unique<cBenchInput>();
        g_Application->SetCursorManager(std::move(input));
        g_Application->SetActive(true);
    }
    return TRenderer::GetInstance() != nullptr;
}

// The room, entered, with every window open: the controller's trees, the
// application's input, the stand-in screens with "play" current.
Scene* MakeScene(int windows, bool tutorial = false) {
    if (!StartOnce()) return nullptr;

    const std::string folder = bench::ScratchFolder("play-frame-" + std::to_string(windows));
    std::ofstream(folder + "/room.xml") << LocationXml(windows);
    std::ofstream(folder + "/locations.xml")
        << "<root><location id='room' source='" + folder + "/room.xml' game_state='play'/></root>";
    // The demo's tutorial window, re-placed as targets come.
    std::ofstream(folder + "/gui.xml")
        << "<root><object name='gui'><object name='tutorial_message' visible='false'>"
           "<graphics name='back' source='gui/tutorial/window.png'/>"
           "<graphics name='arrow' source='gui/tutorial/arrow.png'/>"
           "<graphics name='highlight' source='gui/tutorial/highlight.png'>"
           "<transform><position x='32' y='32'/><pivot x='32' y='32'/></transform></graphics>"
           "</object></object></root>";
    std::ofstream(folder + "/game.xml") << "<root><game_controller gui='" + folder +
                                               "/gui.xml' tutorial_highlight_opacity='0.6' "
                                               "tutorial_update_pos_on_target_add='true'/></root>";

    auto owned = std::make_unique<cGameController>(tutorial ? folder + "/game.xml" : std::string());
    cGameController* controller = owned.get();
    g_Application->SetGameController(std::move(owned));
    if (tutorial) controller->LoadConfiguration();
    // Google Benchmark runs each case more than once: the screen still
    // current from the last run let go of that run's controller, and takes
    // this one by entering again.
    if (cGameState* current = g_Application->GetCurrentState()) {
        current->OnLeave();
        current->OnEnter();
    }
    controller->LoadLocationList(folder + "/locations.xml", false);
    controller->GoToLocation("room", 0.0f, 0.0f, 0);
    for (int i = 0; i < 3; ++i) g_Application->Update(0.02f);
    std::filesystem::remove_all(folder);
    if (controller->GetCurrentLocationId() != "room") return nullptr;

    int n = 0;
    for (cObject* group : controller->GetCurrentLocationRoot()->GetChildren()) {
        for (cObject* item : group->GetChildren()) {
            if (n++ % 3 == 0) item->SetTimer(1e30f, 0.25f, 0.0f);
        }
    }
    auto* scene = new Scene;
    scene->input = static_cast<cBenchInput*>(g_Application->GetCursorManager());
    scene->controller = controller;
    return scene;
}

void Update(Scene& scene, int frame) {
    cGameController& controller = *scene.controller;
    scene.input->previousPointer = scene.input->pointer;
    scene.input->pointer = TPoint(int32_t(frame * 7 % kScreenW), int32_t(frame * 5 % kScreenH));
    const float dt = 1.0f / 60.0f;
    controller.UpdateScene(dt);
    controller.UpdateLocation(dt);
    controller.Update(dt);
}

void Frame(Scene& scene, int frame) {
    Update(scene, frame);
    bench::DrawPlayScreen(*scene.controller);
}

// The whole frame (update and draw), or only the update (draw false).
void Run(benchmark::State& state, bool draw) {
    const int windows = int(state.range(0));
    Scene* scene = MakeScene(windows);
    if (!scene) {
        state.SkipWithError("no GL context, demo assets or location");
        return;
    }
    if (int(scene->controller->GetModalStack().size()) != windows) {
        state.SkipWithError("the windows did not open");
        return;
    }
    // Textures and shaders exist before timing.
    int frame = 0;
    for (; frame < 10; ++frame) Frame(*scene, frame);
    bench::cFaultCounter faults;
    for (auto _ : state) {
        if (draw) {
            Frame(*scene, frame++);
        } else {
            Update(*scene, frame++);
        }
    }
    faults.Report(state);
    state.counters["objects"] = double(1 + kGroups * (1 + kItemsPerGroup));
    state.counters["modal"] = double(scene->controller->GetModalStack().size());
    g_Application->SetGameController(nullptr);
    delete scene;
}

void BM_PlayFrame(benchmark::State& state) {
    Run(state, true);
}
void BM_PlayUpdate(benchmark::State& state) {
    Run(state, false);
}
// A way to the location of that id, at the left or the right edge.
std::string LinkXml(const std::string& id, int x) {
    return "<object name='" + id + "'><area x='" + std::to_string(x) +
           "' y='300' w='40' h='100'/><event type='OnMouseClick'><action type='GotoLocation' location='" + id +
           "'/></event></object>";
}

void BM_HintSearch(benchmark::State& state) {
    constexpr int kChain = 6;
    if (!StartOnce()) {
        state.SkipWithError("no GL context, demo assets or location");
        return;
    }
    const std::string folder = bench::ScratchFolder("hint");
    std::string list = "<root>";
    for (int i = 0; i < kChain; ++i) {
        const std::string id = "loc_" + std::to_string(i);
        std::string extra;
        if (i > 0) extra += LinkXml("loc_" + std::to_string(i - 1), 0);
        if (i + 1 < kChain) extra += LinkXml("loc_" + std::to_string(i + 1), 984);
        if (i + 1 == kChain) {
            extra += "<object name='goal'><area x='500' y='600' w='40' h='40'/><event type='OnMouseClick'>"
                     "<action type='AddToInventory' item='coin'/></event></object>";
        }
        std::ofstream(folder + "/" + id + ".xml") << LocationXml(0, id, extra);
        list += "<location id='" + id + "' source='" + folder + "/" + id + ".xml' game_state='play'/>";
    }
    std::ofstream(folder + "/locations.xml") << list + "</root>";

    auto owned = std::make_unique<cGameController>();
    cGameController* controller = owned.get();
    g_Application->SetGameController(std::move(owned));
    if (cGameState* current = g_Application->GetCurrentState()) {
        current->OnLeave();
        current->OnEnter();
    }
    controller->LoadLocationList(folder + "/locations.xml", false);
    controller->LoadLocationStates(false, true);
    controller->GoToLocation("loc_0", 0.0f, 0.0f, 0);
    for (int i = 0; i < 3; ++i) g_Application->Update(0.02f);
    std::filesystem::remove_all(folder);
    cObject* expected = controller->GetCurrentLocationRoot() ? controller->GetCurrentLocationRoot()->FindChild("loc_1", false)
                                                             : nullptr;
    if (!expected || controller->FindHintTarget() != expected) {
        state.SkipWithError("the way to the last location was not found");
        g_Application->SetGameController(nullptr);
        return;
    }
    cHint& hint = controller->GetHint();
    for (auto _ : state) {
        cObject* target = controller->FindHintTarget();
        hint.Use(target, true);
        benchmark::DoNotOptimize(target);
    }
    state.counters["locations"] = kChain;
    state.counters["objects"] = double(kChain * (1 + kGroups * (1 + kItemsPerGroup)));
    g_Application->SetGameController(nullptr);
}

// Each round: the last message closed, a new one on the first item with six
// more added (untimed); then the eighth target, timed.
void BM_TutorialAddTarget(benchmark::State& state) {
    Scene* scene = MakeScene(0, true);
    cTutorial& tutorial = GetTutorial();
    if (!scene || !tutorial.GetWindow()) {
        state.SkipWithError("no GL context, demo assets, location or tutorial window");
        return;
    }
    scene->controller->SetFlag("tutorial_enabled", true);
    const auto target = [](int i) { return "item_" + std::to_string(i * 3) + "_" + std::to_string(i % kItemsPerGroup); };
    for (auto _ : state) {
        state.PauseTiming();
        tutorial.Hide();
        tutorial.Update(0.0f);
        tutorial.ShowMessage("", "", target(0), true, false, TVec2(-1.0f, -1.0f), TVec2(0.0f, 0.0f), 0.0f);
        for (int i = 1; i < 7; ++i) tutorial.AddTarget(target(i), TVec2(0.0f, 0.0f), 0.0f);
        state.ResumeTiming();
        tutorial.AddTarget(target(7), TVec2(0.0f, 0.0f), 0.0f);
    }
    state.counters["targets"] = double(1 + tutorial.GetCurrentMessage().extraTargets.size());
    g_Application->SetGameController(nullptr);
    delete scene;
}

BENCHMARK(BM_PlayFrame)->Arg(0)->Arg(5)->ArgName("windows")->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PlayUpdate)->Arg(0)->Arg(5)->ArgName("windows")->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HintSearch)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_TutorialAddTarget)->Unit(benchmark::kMicrosecond);

}  // namespace
