// The worst game data the engine still accepts, against the demo's own hall:
// one frame of the hall as the play screen runs it (update, then the location
// and the controller's overlays drawn on the offscreen GL context, finished
// with glFinish), alone (0) and with one more object holding the largest
// case each budget lets through: a particle effect at its pixel budget (1,
// 2,048 additive particles of 64 x 64 spread over the screen), a cloth at its
// pass budget (2, 256 x 256 points, one pass a frame, over the hall's
// picture). BM_SubtitleLayout lays out and renders a subtitle in a 1024 x 60
// bar: a short one (0) against one of a million characters (1).
#include <benchmark/benchmark.h>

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
#include "particles/emitter_description.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"
#include "pg50/text_graphic.h"
#include "scene/graphics.h"
#include "scene/object.h"

using namespace PG50;

namespace {

constexpr int kScreenW = 1024;
constexpr int kScreenH = 768;

// The offscreen context, the renderer, the screens and the particle library,
// once, in the demo's asset folder.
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
        auto particles = std::make_unique<cParticlesManager>();
        if (!particles->Init()) return false;
        g_Application->SetParticlesManager(std::move(particles));
        g_Application->SetActive(true);
    }
    return TRenderer::GetInstance() != nullptr;
}

// The extra object of each case.
std::string ExtraObject(int which, const std::string& folder) {
    if (which == 1) {
        // Exactly the budget: 2,048 x 64 x 64 pixels.
        const int count = int(PyroParticles::kMaxEffectPixels / (64 * 64));
        std::ofstream(folder + "/worst_effect.xml")
            << "<particles><emitter blend='additive' burst='" << count << "' rate='0' max_particles='" << count
            << "' life='600' speed='4' spread='180' shape='rect' width='" << kScreenW << "' height='" << kScreenH
            << "'><size value='64'/><color r='255' g='200' b='120' a='160'/></emitter></particles>";
        return "<object name='worst'><transform><position x='512' y='384'/></transform>"
               "<graphics type='particle_system' source='" +
               folder + "/worst_effect.xml'/></object>";
    }
    if (which == 2) {
        return "<object name='worst' type='cloth' grid_width='256' grid_height='256' simulation_steps='1'>"
               "<graphics source='graphics/backgrounds/hall.png'/></object>";
    }
    return std::string();
}

// The hall with the case's object, entered under a controller of the demo's
// game file; null when it does not come up.
cGameController* EnterHall(int which, const std::string& folder) {
    std::ifstream in("locations/hall.xml");
    std::stringstream text;
    text << in.rdbuf();
    std::string hall = text.str();
    const size_t end = hall.rfind("</object>");
    if (end == std::string::npos) return nullptr;
    hall.insert(end, ExtraObject(which, folder));
    std::ofstream(folder + "/hall.xml") << hall;
    std::ofstream(folder + "/locations.xml")
        << "<root><location id='hall' source='" + folder + "/hall.xml' game_state='play'/></root>";

    auto owned = std::make_unique<cGameController>("game.xml");
    cGameController* controller = owned.get();
    g_Application->SetGameController(std::move(owned));
    controller->LoadConfiguration();
    if (cGameState* current = g_Application->GetCurrentState()) {
        current->OnLeave();
        current->OnEnter();
    }
    controller->LoadLocationList(folder + "/locations.xml", false);
    controller->GoToLocation("hall", 0.0f, 0.0f, 0);
    for (int i = 0; i < 3; ++i) g_Application->Update(0.02f);
    return controller->GetCurrentLocationId() == "hall" ? controller : nullptr;
}

void Frame(cGameController& controller) {
    const float dt = 1.0f / 60.0f;
    controller.UpdateScene(dt);
    controller.UpdateLocation(dt);
    controller.Update(dt);
    TRenderer* renderer = TRenderer::GetInstance();
    renderer->BeginDraw();
    renderer->Begin2d();
    if (cObject* root = controller.GetCurrentLocationRoot()) {
        cGraphics::SetCoverMode(true);
        root->Draw();
        cGraphics::SetCoverMode(false);
    }
    controller.Draw(true);
    renderer->End2d();
    renderer->EndDraw(false);
    gl::Functions()->Finish();
}

void BM_HallFrame(benchmark::State& state) {
    if (!StartOnce()) {
        state.SkipWithError("no GL context or demo assets");
        return;
    }
    const int which = int(state.range(0));
    const std::string folder = "/tmp/hoe_hostile_bench_" + std::to_string(getpid()) + "_" + std::to_string(which);
    std::filesystem::create_directories(folder);
    cGameController* controller = EnterHall(which, folder);
    if (!controller) {
        std::filesystem::remove_all(folder);
        state.SkipWithError("the hall did not come up");
        return;
    }
    // Textures, particles and the cloth's fall settle before timing.
    for (int i = 0; i < 10; ++i) Frame(*controller);
    for (auto _ : state) Frame(*controller);
    g_Application->SetGameController(nullptr);
    std::filesystem::remove_all(folder);
}
BENCHMARK(BM_HallFrame)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_SubtitleLayout(benchmark::State& state) {
    if (!StartOnce()) {
        state.SkipWithError("no GL context");
        return;
    }
    std::string text = "A short line of the cutscene.";
    if (state.range(0) == 1) {
        text.clear();
        while (text.size() < 1000000) text += "a subtitle that goes on ";
        text.resize(1000000);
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
BENCHMARK(BM_SubtitleLayout)->DenseRange(0, 1)->Unit(benchmark::kMillisecond);

}  // namespace
