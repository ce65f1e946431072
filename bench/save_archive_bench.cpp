// Storing a large save archive: serialising it, storing it into a profile and
// saving the database, against zlib compressing the same JSON text alone.
// BM_SaveCost does both in turn, iteration for iteration, and reports each
// one's CPU time (the saving thread's) and wall time, and their ratios: both
// see the same machine load. The save's wall time holds the fsync.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/profile_store.h"
#include "core/save_archive.h"
#include "frame_cost.h"

namespace {

// A scene-like tree: locations of objects, each with the kinds of members
// saved states hold. About 1 MB of JSON text.
cSaveArchive& LargeArchive() {
    // Built once and then shared, 105 * 60 = 6300 objects in all, so that all the benchmarks work
    // on the same data.
    static cSaveArchive* archive = [] {
        auto* root = new cSaveArchive;
        for (int location = 0; location < 105; ++location) {
            cSaveArchive scene;
            for (int object = 0; object < 60; ++object) {
                cSaveArchive state;
                state.PutBool("visible", object % 3 != 0);
                state.PutBool("enabled", true);
                state.PutInt("frame", object * 7 + location);
                state.PutUInt("flags", 0x10u + unsigned(object));
                state.PutFloat("x", 12.5f * float(object));
                state.PutFloat("y", 0.1f * float(location * object));
                // Stays above zero: the last object, 59, gets 1 - 59/64 = 0.078125.
                state.PutFloat("opacity", 1.0f - float(object) / 64.0f);
                state.PutString("graphic", "graphics/location_" + std::to_string(location) + "/object_" +
                                               std::to_string(object) + ".png");
                scene.PutObject("object_" + std::to_string(object), state.GetRootObject());
            }
            root->PutObject("location_" + std::to_string(location), scene.GetRootObject());
        }
        return root;
    }();
    return *archive;
}

// Recovers the plain text by undoing Serialize: a 4-byte size comes first, then the zlib data.
// Each call serialises and decompresses again, so callers keep it outside their timed loops.
std::string JsonText() {
    const uint8_t* data = nullptr;
    size_t size = 0;
    LargeArchive().Serialize("game", data, size);
    int32_t bound = 0;
    // The size is little-endian, so it is put together from the highest byte down: 00 00 10 00
    // gives 0x00100000 = 1048576.
    for (int i = 3; i >= 0; --i) bound = (bound << 8) | data[i];
    std::string text(size_t(bound), '\0');
    const int n = UncompressBuffer(text.data(), text.size(), data + 4, size - 4);
    // The stored size serves only as the capacity; the text is cut to what was really unpacked, or
    // is left empty when unpacking returns zero or less.
    text.resize(n > 0 ? size_t(n) : 0);
    return text;
}

// Points XDG_DATA_HOME at a new temporary folder and deletes it at the end. Declare it before the
// store: the variable is then set before Load, and the folder, destroyed in reverse order,
// outlives the store.
struct UserFolder {
    UserFolder() {
        // Must be a writable array, as mkdtemp replaces the X characters in place.
        char pattern[] = "/tmp/hoe-bench-XXXXXX";
        if (mkdtemp(pattern)) {
            path = pattern;
            setenv("XDG_DATA_HOME", pattern, 1);
        }
    }
    ~UserFolder() {
        // The error code overload reports a failed removal instead of throwing, which inside a
        // destructor would end the program.
        std::error_code ec;
        if (!path.empty()) std::filesystem::remove_all(path, ec);
    }
    std::string path;
};

// Throughput counts uncompressed JSON bytes in every benchmark, so their rates can be compared
// directly, whatever the compressed size.
void SetBytes(benchmark::State& state, size_t textSize) {
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(textSize));
    state.counters["json_bytes"] = double(textSize);
}

void BM_ZlibCompressJsonAlone(benchmark::State& state) {
    const std::string text = JsonText();
    // Data that does not compress comes out slightly larger than it went in, hence the spare room:
    // 1000000 bytes of text get a buffer of 1010064.
    std::vector<uint8_t> out(text.size() + text.size() / 100 + 64);
    int compressed = 0;
    for (auto _ : state) {
        compressed = CompressBuffer(out.data(), out.size(), text.data(), text.size());
        benchmark::DoNotOptimize(compressed);
    }
    SetBytes(state, text.size());
    state.counters["stored_bytes"] = double(compressed);
}
BENCHMARK(BM_ZlibCompressJsonAlone)->Unit(benchmark::kMillisecond);

void BM_Serialize(benchmark::State& state) {
    cSaveArchive& archive = LargeArchive();
    for (auto _ : state) {
        const uint8_t* data = nullptr;
        size_t size = 0;
        benchmark::DoNotOptimize(archive.Serialize("game", data, size));
    }
    SetBytes(state, JsonText().size());
}
BENCHMARK(BM_Serialize)->Unit(benchmark::kMillisecond);

// Leaves out Save, so the gap between this time and that of BM_WriteArchiveAndSave is what Save
// costs.
void BM_WriteArchiveToProfile(benchmark::State& state) {
    UserFolder folder;
    cProfileStore store;
    store.Load();
    store.CreateUser("bench");
    for (auto _ : state) benchmark::DoNotOptimize(store.WriteArchive("game", &LargeArchive()));
    SetBytes(state, JsonText().size());
}
BENCHMARK(BM_WriteArchiveToProfile)->Unit(benchmark::kMillisecond);

// Includes writing the database file with its fsync and rename.
void BM_WriteArchiveAndSave(benchmark::State& state) {
    UserFolder folder;
    cProfileStore store;
    store.Load();
    store.CreateUser("bench");
    for (auto _ : state) {
        store.WriteArchive("game", &LargeArchive());
        store.Save();
    }
    SetBytes(state, JsonText().size());
}
BENCHMARK(BM_WriteArchiveAndSave)->Unit(benchmark::kMillisecond);

void BM_SaveCost(benchmark::State& state) {
    UserFolder folder;
    cProfileStore store;
    store.Load();
    store.CreateUser("bench");
    const std::string text = JsonText();
    std::vector<uint8_t> out(text.size() + text.size() / 100 + 64);
    bench::cCostMeter zlibCost, saveCost;
    double zlibWall = 0.0, saveWall = 0.0;
    using Clock = std::chrono::steady_clock;
    for (auto _ : state) {
        // The wall clock encloses the CPU meter on both sides, so the meter's own overhead falls
        // on both wall times alike.
        auto start = Clock::now();
        zlibCost.Start();
        benchmark::DoNotOptimize(CompressBuffer(out.data(), out.size(), text.data(), text.size()));
        zlibCost.Stop();
        zlibWall += std::chrono::duration<double>(Clock::now() - start).count();
        start = Clock::now();
        saveCost.Start();
        store.WriteArchive("game", &LargeArchive());
        store.Save();
        saveCost.Stop();
        saveWall += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const double n = double(state.iterations());
    state.counters["zlib_cpu_ms"] = zlibCost.CpuMsPerFrame();
    state.counters["save_cpu_ms"] = saveCost.CpuMsPerFrame();
    // The floor keeps the division defined when the measured zlib time is zero.
    state.counters["cpu_ratio"] = saveCost.CpuMsPerFrame() / std::max(zlibCost.CpuMsPerFrame(), 1e-9);
    state.counters["wall_ratio"] = saveWall / std::max(zlibWall, 1e-12);
    // Total seconds turned into milliseconds per save: 3 s over 100 iterations gives 30. The wall
    // ratio above needs no such division, as both totals cover the same iterations.
    state.counters["save_wall_ms"] = saveWall * 1e3 / n;
    SetBytes(state, text.size());
}
// A longer minimum time gives more pairs to average, which steadies the ratios.
BENCHMARK(BM_SaveCost)->Unit(benchmark::kMillisecond)->MinTime(2.0);

}  // namespace
