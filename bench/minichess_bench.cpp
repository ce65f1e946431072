// The minichess board check on a 15 x 17 board with 60 pieces (rooks,
// bishops, kings and knights, fifteen of each) against clearing the marks
// and the hover of the same board, in one program. The check clears both
// first, so the ratio of the two is what the attack walk and the cursor
// and "right" passes add to that.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>

#include "app/application.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "gl/gl_context.h"
#include "gl/gl_device.h"
#include "minigames/minigame_minichess.h"
#include "pg50/debug.h"
#include "pg50/renderer.h"

using namespace PG50;

namespace {

constexpr int kWidth = 15;
constexpr int kHeight = 17;
constexpr int kPieces = 60;

// Pieces and places answer their messages the way the level's scripts do.
std::string Handler(const std::string& name) {
    std::string handler = "<event type='OnMessage'>";
    for (const char* flag : {"$on", "$off", "$block", "$unblock"}) {
        handler += std::string("<if condition='") + flag + "'><action type='SetVar' expr='" + name + " += 1'/></if>";
    }
    return handler + "</event>";
}

void WriteFiles(const std::string& folder) {
    const char* kinds[] = {"0,2,4,6", "1,3,5,7", "0,1,2,3,4,5,6,7", "8,9,10,11,12,13,14,15"};
    std::string level = "<root><game_controller/><minigame_minichess><board_size w='" + std::to_string(kWidth) +
                        "' h='" + std::to_string(kHeight) + "'/>";
    std::string objects = "<root><object name='board'>";
    for (int i = 0; i < kPieces; ++i) {
        const std::string name = "piece" + std::to_string(i);
        level += "<item item='" + name + "' moves='" + kinds[i % 4] + "' infinite_check='" +
                 (i % 4 < 2 ? "true" : "false") + "'/>";
        objects += "<object name='" + name + "'>" + Handler("hits") + "<graphics name='right'/></object>";
    }
    // The pieces scattered over the board, the same way every run.
    std::vector<int> squares(kWidth * kHeight);
    for (size_t k = 0; k < squares.size(); ++k) squares[k] = -1;
    std::mt19937 random(2024);
    for (int i = 0; i < kPieces; ++i) {
        int square = int(random() % squares.size());
        while (squares[size_t(square)] >= 0) square = (square + 1) % int(squares.size());
        squares[size_t(square)] = i;
    }
    for (int k = 0; k < kWidth * kHeight; ++k) {
        const std::string name = "place" + std::to_string(k);
        level += "<place i='" + std::to_string(k / kWidth) + "' j='" + std::to_string(k % kWidth) + "' place='" +
                 name + "' current='" + (squares[size_t(k)] >= 0 ? "piece" + std::to_string(squares[size_t(k)]) : "") +
                 "'/>";
        objects += "<object name='" + name + "'><transform><position x='" + std::to_string(40 * (k % kWidth)) +
                   "' y='" + std::to_string(40 * (k / kWidth)) + "'/></transform>" + Handler("marks") + "</object>";
    }
    std::ofstream(folder + "/game.xml") << level + "</minigame_minichess></root>";
    std::ofstream(folder + "/board.xml") << objects + "</object></root>";
    std::ofstream(folder + "/locations.xml")
        << "<root><location id='board' source='board.xml' game_state='minigame_minichess'/></root>";
}

cMinigameMinichess* GetPuzzle() {
    static cMinigameMinichess* puzzle = []() -> cMinigameMinichess* {
        setenv("SDL_VIDEODRIVER", getenv("SDL_VIDEODRIVER") ? getenv("SDL_VIDEODRIVER") : "offscreen", 0);
        pfDebugSetQuiet(true);
        auto context = gl::TGLContext::CreateOffscreen(640, 480);
        if (!context) return nullptr;
        auto device = gl::TGLDevice::Create(std::move(context));
        if (!device) return nullptr;
        TRenderer::CreateInstance(std::move(device));
        const std::string folder = "/tmp/hoe_minichess_bench_" + std::to_string(getpid());
        std::filesystem::create_directories(folder);
        WriteFiles(folder);
        if (chdir(folder.c_str()) != 0) return nullptr;
        CreateAllGameStates();
        auto owned = std::make_unique<cGameController>("game.xml");
        cGameController* controller = owned.get();
        g_Application->SetGameController(std::move(owned));
        g_Application->SetActive(true);
        controller->LoadConfiguration();
        controller->LoadLocationList("locations.xml", false);
        controller->GoToLocation("board", 0.0f, 0.0f, 0);
        for (int i = 0; i < 5; ++i) g_Application->Update(0.02f);
        std::filesystem::remove_all(folder);
        auto* chess = dynamic_cast<cMinigameMinichess*>(g_Application->GetCurrentState());
        if (!chess || chess->GetPlaces().size() != size_t(kWidth * kHeight)) return nullptr;
        return chess;
    }();
    return puzzle;
}

void BM_CheckBoard(benchmark::State& state) {
    cMinigameMinichess* puzzle = GetPuzzle();
    if (!puzzle) {
        state.SkipWithError("no board (offscreen GL device or level)");
        return;
    }
    for (auto _ : state) benchmark::DoNotOptimize(puzzle->CheckBoard());
}
BENCHMARK(BM_CheckBoard)->Unit(benchmark::kMicrosecond);

void BM_ClearMarksAndHover(benchmark::State& state) {
    cMinigameMinichess* puzzle = GetPuzzle();
    if (!puzzle) {
        state.SkipWithError("no board (offscreen GL device or level)");
        return;
    }
    for (auto _ : state) {
        puzzle->ClearMarks();
        puzzle->ClearHover();
    }
}
BENCHMARK(BM_ClearMarksAndHover)->Unit(benchmark::kMicrosecond);

}  // namespace

// The board's controller is taken back before the process ends, as the other
// benchmarks do: left to the application's destructor among the exit
// handlers, it would tear its scene down after process-wide objects the
// scene still reaches are gone.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_Application->SetGameController(nullptr);
    return 0;
}
