// The worst game data the engine still accepts, against the demo's own hall.
// BM_HallFrame: one frame of the hall as the play screen runs it (update,
// then the location and the controller's overlays drawn on the offscreen GL
// context, finished with glFinish); BM_HallUpdate: the update alone. Each
// alone (0) and with one more object holding the largest case a budget lets
// through: a particle effect at its pixel budget (1: 1,280 additive particles
// of 64 x 64 spread over the screen) and a cloth at its pass budget (2:
// 256 x 256 points, one pass a frame, over the hall's picture). The counters
// are the engine's own counts of a frame's work and the whole process's CPU
// time (the software driver draws on threads of its own).
// BM_SubtitleLayout lays out and renders a subtitle in a 1024 x 60 bar: a
// short one (0), one of 2,000 characters that fills the bar (1), and one of a
// million characters (2).
#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "app/application.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "gl/gl_functions.h"
#include "media/particles_manager.h"
#include "objects/mesh_kinds.h"
#include "objects/widget_kinds.h"
#include "particles/emitter_description.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "pg50/text_graphic.h"
#include "pg50/work_counters.h"
#include "play_screen_frame.h"
#include "scene/graphics.h"
#include "scene/object.h"

using namespace PG50;

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;

// A game folder of the bench's own: its assets/ holds the demo's entries
// (linked) and the case's files. Made the working folder.
std::string MakeGameFolder() {
    namespace fs = std::filesystem;
    const fs::path folder = fs::temp_directory_path() / ("hoe_hostile_bench_" + std::to_string(getpid()));
    std::error_code ec;
    fs::remove_all(folder, ec);
    fs::create_directories(folder / "assets" / "bench", ec);
    for (const fs::directory_entry& entry : fs::directory_iterator(HOE_SOURCE_DIR "/demo/assets", ec))
        fs::create_symlink(entry.path(), folder / "assets" / entry.path().filename(), ec);
    fs::current_path(folder, ec);
    if (ec) return std::string();
    static const std::string made = folder.string();
    std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(made, ignored);
    });
    return made;
}

// The offscreen context, the renderer, the scene kinds, the screens and the
// particle library, once, in the bench's game folder.
bool StartOnce() {
    static bool started = false;
    if (!started) {
        started = true;
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        pfDebugSetQuiet(true);
        if (MakeGameFolder().empty()) return false;
        auto context = gl::TGLContext::CreateOffscreen(kScreenW, kScreenH);
        if (!context) return false;
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return false;
        TRenderer::CreateInstance(std::move(device));
        GUI::RegisterWidgetKinds();
        RegisterInteractiveKinds();
        RegisterMeshKinds();
        CreateAllGameStates();
        g_Application->SetActive(true);
    }
    return TRenderer::GetInstance() != nullptr;
}

// The extra object of each case.
std::string ExtraObject(int which) {
    if (which == 1) {
        // Exactly the budget: 1,280 x 64 x 64 pixels.
        const int count = int(PyroParticles::kMaxEffectPixels / (64 * 64));
        std::ofstream("assets/bench/worst_effect.xml")
            << "<particles><emitter blend='additive' burst='" << count << "' rate='0' max_particles='" << count
            << "' life='600' speed='4' spread='180' shape='rect' width='" << kScreenW << "' height='" << kScreenH
            << "'><size value='64'/><color r='255' g='200' b='120' a='160'/></emitter></particles>";
        return "<object name='worst'><transform><position x='512' y='384'/></transform>"
               "<graphics type='particle_system' source='bench/worst_effect.xml'/></object>";
    }
    if (which == 2) {
        return "<object name='worst' type='cloth' grid_width='256' grid_height='256' simulation_steps='1'>"
               "<graphics source='graphics/backgrounds/hall.png'/></object>";
    }
    return std::string();
}

// The hall with the case's object, entered under a controller of the demo's
// game file; null when it does not come up.
cGameController* EnterHall(int which) {
    std::ifstream in("assets/locations/hall.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string hall = text.str();
    const size_t end = hall.rfind("</object>");
    if (end == std::string::npos) return nullptr;
    hall.insert(end, ExtraObject(which));
    std::ofstream("assets/bench/hall.xml") << hall;
    std::ofstream("assets/bench/locations.xml")
        << "<root><location id='bench_hall' source='bench/hall.xml' game_state='play'/></root>";

    // The library for the run's length: left to the exit, it would outlive
    // the image reloader its textures are entered in.
    auto particles = std::make_unique<cParticlesManager>();
    if (!particles->Init()) return nullptr;
    g_Application->SetParticlesManager(std::move(particles));
    auto owned = std::make_unique<cGameController>("game.xml");
    cGameController* controller = owned.get();
    g_Application->SetGameController(std::move(owned));
    controller->LoadConfiguration();
    if (cGameState* current = g_Application->GetCurrentState()) {
        current->OnLeave();
        current->OnEnter();
    }
    controller->LoadLocationList("bench/locations.xml", false);
    // Its own id: the demo's list, read with the game file, has the hall.
    controller->GoToLocation("bench_hall", 0.0f, 0.0f, 0);
    for (int i = 0; i < 3; ++i) g_Application->Update(0.02f);
    return controller->GetCurrentLocationId() == "bench_hall" ? controller : nullptr;
}

double ProcessCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// The frame's update and, with draw, its drawing.
void Frame(cGameController& controller, bool draw) {
    const float dt = 1.0f / 60.0f;
    controller.UpdateScene(dt);
    controller.UpdateLocation(dt);
    controller.Update(dt);
    if (draw) bench::DrawPlayScreen(controller);
}

void RunHall(benchmark::State& state, bool draw) {
    if (!StartOnce()) {
        state.SkipWithError("no GL context or demo assets");
        return;
    }
    cGameController* controller = EnterHall(int(state.range(0)));
    if (!controller) {
        g_Application->SetGameController(nullptr);
        g_Application->SetParticlesManager(nullptr);
        state.SkipWithError("the hall did not come up");
        return;
    }
    // Textures, particles and the cloth's fall settle before timing.
    for (int i = 0; i < 10; ++i) Frame(*controller, true);
    // What a frame does, as the engine counts it.
    const EWork kinds[] = {EWork::kTriangles, EWork::kParticlePixels, EWork::kMeshPointSteps};
    uint64_t before[3];
    for (int k = 0; k < 3; ++k) before[k] = GetWorkCount(kinds[k]);
    const double cpuBefore = ProcessCpuSeconds();
    for (auto _ : state) Frame(*controller, draw);
    // Every thread's time: the software driver draws on threads of its own.
    state.counters["process_cpu_ms"] =
        benchmark::Counter((ProcessCpuSeconds() - cpuBefore) * 1e3, benchmark::Counter::kAvgIterations);
    const char* names[] = {"triangles", "particle_px", "mesh_points"};
    for (int k = 0; k < 3; ++k)
        state.counters[names[k]] =
            benchmark::Counter(double(GetWorkCount(kinds[k]) - before[k]), benchmark::Counter::kAvgIterations);
    g_Application->SetGameController(nullptr);
    g_Application->SetParticlesManager(nullptr);
}
void BM_HallFrame(benchmark::State& state) {
    RunHall(state, true);
}
void BM_HallUpdate(benchmark::State& state) {
    RunHall(state, false);
}
BENCHMARK(BM_HallFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HallUpdate)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubtitleLayout(benchmark::State& state) {
    if (!StartOnce()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::string text = "A short line of the cutscene.";
    if (state.range(0) > 0) {
        text.clear();
        while (text.size() < 1000000) text += "a subtitle that goes on ";
        text.resize(state.range(0) == 1 ? 2000 : 1000000);
    }
    std::unique_ptr<TTextGraphic> graphic(
        TTextGraphic::Create("", kScreenW, 60, TTextGraphic::kHCenter, "sans", 16, TColor(1, 1, 1, 1)));
    for (auto _ : state) {
        // A new subtitle each round: laid out and rendered again.
        graphic->SetText("");
        graphic->SetText(text);
        benchmark::DoNotOptimize(graphic->GetTexture());
    }
}
BENCHMARK(BM_SubtitleLayout)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

}  // namespace
