// One frame of keyframe animation: every attached controller advanced and
// written into its transformation.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "scene/controller_library.h"
#include "scene/transform_controller.h"
#include "scene/transformation.h"

namespace {

// The two benchmarks differ only in the spline flag that Frame hands to Populate, so their times
// compare the two modes on equal keys. The targets are built once, before timing starts, and every
// iteration updates the same ones, so each controller carries its state over from frame to frame.
constexpr int kControllers = 10000;

// Position, scale, rotation and opacity over 2 s with four keys each, looping;
// start times spread so the cursors sit in different places.
void Populate(std::vector<std::unique_ptr<cTransformation>>& targets, bool spline) {
    for (int i = 0; i < kControllers; ++i) {
        auto t = std::make_unique<cTransformation>();
        cTransformController* c = NewTransformController();
        for (int k = 0; k < 4; ++k) {
            // Keys fall at 0, 0.667, 1.333 and 2 s, the same times for all four properties.
            const float time = float(k) * 2.0f / 3.0f;
            c->AddKey(kPropertyPosition, time, float(i % 100 + k * 10), float(k * k));
            c->AddKey(kPropertyScale, time, 100.0f + float(k * 5), 100.0f - float(k * 5));
            c->AddKey(kPropertyRotation, time, float(k * 30), 0.0f);
            c->AddKey(kPropertyOpacity, time, float(100 - k * 10), 0.0f);
        }
        c->SetLoop(true);
        c->SetSpline(spline);
        t->AttachController(c, false);
        // Start times run from 0 to 119/60 = 1.983 s, one frame step short of the last key, and
        // repeat every 120 controllers.
        c->SetTime(float(i % 120) / 60.0f);
        targets.push_back(std::move(t));
    }
}

void Frame(benchmark::State& state, bool spline) {
    std::vector<std::unique_ptr<cTransformation>> targets;
    Populate(targets, spline);
    for (auto _ : state) {
        for (auto& t : targets) benchmark::DoNotOptimize(t->GetController()->Update(1.0f / 60.0f));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations() * kControllers);
    // The rate scales by the iteration count and kInvert turns it into time per controller: a 1 ms
    // frame gives 100 ns.
    state.counters["per_controller"] =
        benchmark::Counter(kControllers, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_ControllersLinear(benchmark::State& state) {
    Frame(state, false);
}
void BM_ControllersSpline(benchmark::State& state) {
    Frame(state, true);
}

}  // namespace

BENCHMARK(BM_ControllersLinear)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ControllersSpline)->Unit(benchmark::kMicrosecond);
