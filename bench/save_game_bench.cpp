// Saving the whole game, as every completed location move does: the demo
// after visiting every location, and a synthetic game of 50 locations of 500
// objects each. The records up to the database write (WriteSaveRecords) and
// the database file's write with fsync (cProfileStore::Save) are timed apart;
// "bytes" is the size of the database file afterwards.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "app/application.h"
#include "core/profile_store.h"
#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "gl/recording_device.h"
#include "pg50/debug.h"
#include "pg50/file.h"
#include "pg50/prefs_db.h"
#include "pg50/renderer.h"
#include "scene/object.h"

namespace fs = std::filesystem;

namespace {

constexpr int kLocations = 50;
constexpr int kGroups = 10;
constexpr int kObjectsPerGroup = 49;  // with the groups, 500 objects a location

// An application with the controller in a folder of its own, the profile
// database under a fresh data folder, and one profile.
class cBenchGame {
public:
    explicit cBenchGame(const std::string& folder) {
        char pattern[] = "/tmp/hoe-save-bench-XXXXXX";
        m_dataHome = mkdtemp(pattern);
        setenv("XDG_DATA_HOME", m_dataHome.c_str(), 1);
        m_previous = fs::current_path();
        fs::current_path(folder);
        PG50::pfDebugSetQuiet(true);
        PG50::TRenderer::CreateInstance(std::make_unique<PG50::gl::TRecordingDevice>(1024, 768));
        m_app = std::make_unique<cApplication>();
        g_Application = m_app.get();
        CreateAllGameStates();
        m_app->GetProfileStore().Load();
        m_app->GetProfileStore().CreateUser("bench");
    }
    ~cBenchGame() {
        m_app->SetGameController(nullptr);
        DestroyAllGameStates();
        g_Application = nullptr;
        m_app.reset();
        PG50::TRenderer::DestroyInstance();
        fs::current_path(m_previous);
        std::error_code ec;
        fs::remove_all(m_dataHome, ec);
    }

    cGameController* MakeController(const std::string& gameFile) {
        auto owned = std::make_unique<cGameController>(gameFile);
        cGameController* controller = owned.get();
        SetGameController(controller);
        m_app->SetGameController(std::move(owned));
        return controller;
    }

    // Completes a move to every location in turn, as the player would.
    void VisitAll(cGameController& controller) {
        for (const auto& entry : controller.GetLocations()) {
            controller.GoToLocation(entry.first, 0.0f, 0.0f, 0);
            if (controller.AdvanceLocationFade(0.01f)) controller.ProcessLocationChange();
            m_app->ApplyPendingState();
            controller.StartCurrentLocation();
        }
    }

    cProfileStore& Store() { return m_app->GetProfileStore(); }

private:
    std::string m_dataHome;
    fs::path m_previous;
    std::unique_ptr<cApplication> m_app;
};

long DatabaseBytes() {
    std::error_code ec;
    const auto size = fs::file_size(PG50::TFile::ResolvePath(PG50::TPrefsDB::kFileName), ec);
    return ec ? -1 : long(size);
}

// Every location counts as changed, so each save writes all of them: the
// cost of the save after a move that touched the whole game.
void MarkAllChanged(cGameController& controller) {
    for (const auto& entry : controller.GetLocations()) controller.MarkLocationChanged(entry.first);
}

void RunSaves(benchmark::State& state, cBenchGame& game, cGameController& controller) {
    double recordsSeconds = 0.0, fileSeconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        MarkAllChanged(controller);
        state.ResumeTiming();
        const auto start = std::chrono::steady_clock::now();
        benchmark::DoNotOptimize(controller.WriteSaveRecords());
        const auto recorded = std::chrono::steady_clock::now();
        game.Store().Save();
        const auto written = std::chrono::steady_clock::now();
        recordsSeconds += std::chrono::duration<double>(recorded - start).count();
        fileSeconds += std::chrono::duration<double>(written - recorded).count();
    }
    const double n = double(state.iterations());
    state.counters["records_ms"] = recordsSeconds * 1000.0 / n;
    state.counters["file_fsync_ms"] = fileSeconds * 1000.0 / n;
    state.counters["bytes"] = double(DatabaseBytes());
}

void BM_SaveDemoGame(benchmark::State& state) {
    cBenchGame game(std::string(HOE_SOURCE_DIR) + "/demo");
    cGameController* controller = game.MakeController(g_Application->GetConfig().gameFile);
    if (!controller->LoadConfiguration()) {
        state.SkipWithError("the demo's game file did not load");
        return;
    }
    game.VisitAll(*controller);
    RunSaves(state, game, *controller);
}

// 50 locations, each a root with 10 groups of 49 objects: placements, a
// graphic, flags and timers that differ, and every tenth object moving.
std::string WriteSyntheticGame() {
    const std::string folder = fs::temp_directory_path().string() + "/hoe-save-bench-game";
    fs::create_directories(folder);
    std::string list = "<root start_location='loc00'>";
    for (int l = 0; l < kLocations; ++l) {
        char id[16];
        std::snprintf(id, sizeof id, "loc%02d", l);
        std::string xml = "<root><object name='" + std::string(id) + "'>";
        for (int g = 0; g < kGroups; ++g) {
            xml += "<object name='group" + std::to_string(g) + "'>";
            for (int o = 0; o < kObjectsPerGroup; ++o) {
                const int n = g * kObjectsPerGroup + o;
                xml += "<object name='obj" + std::to_string(n) + "' cursor='hand'><transform><position x='" +
                       std::to_string(n % 1024) + "' y='" + std::to_string(n % 768) +
                       "'/></transform><graphics name='pic' source='pic.png'/></object>";
            }
            xml += "</object>";
        }
        xml += "</object></root>";
        FILE* f = std::fopen((folder + "/" + id + ".xml").c_str(), "w");
        if (f) {
            std::fputs(xml.c_str(), f);
            std::fclose(f);
        }
        list += "<location id='" + std::string(id) + "' source='" + id + ".xml' game_state='play'/>";
    }
    list += "</root>";
    FILE* f = std::fopen((folder + "/locations.xml").c_str(), "w");
    if (f) {
        std::fputs(list.c_str(), f);
        std::fclose(f);
    }
    return folder;
}

void BM_SaveSyntheticGame(benchmark::State& state) {
    const std::string folder = WriteSyntheticGame();
    cBenchGame game(folder);
    cGameController* controller = game.MakeController(std::string());
    controller->LoadLocationList("locations.xml", false);
    controller->LoadLocationStates(false, true);
    for (const auto& entry : controller->GetLocations()) {
        cObject* root = entry.second.root;
        if (!root) continue;
        int n = 0;
        for (cObject* group : root->GetChildren()) {
            for (cObject* object : group->GetChildren()) {
                if (n % 10 == 0) {
                    cTransformation::AnimateProperty(object, kPropertyPosition, 2.0f, false, false, false, 10.0f, 5.0f);
                }
                if (n % 3 == 0) object->SetPicked(true);
                ++n;
            }
        }
    }
    game.VisitAll(*controller);
    RunSaves(state, game, *controller);
}

}  // namespace

BENCHMARK(BM_SaveDemoGame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveSyntheticGame)->Unit(benchmark::kMillisecond)->Iterations(10);
