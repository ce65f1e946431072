// What one frame costs the thread that draws it: CPU time and minor page
// faults (a heap that is trimmed and regrown every frame shows up as faults).
// Meters run around pieces of work inside one benchmark iteration, so two
// ways of drawing can be interleaved and compared under the same load.
#pragma once

#include <sys/resource.h>
#include <time.h>

#include <benchmark/benchmark.h>

#include <string>

namespace bench {

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

inline long ThreadMinorFaults() {
    rusage u{};
    getrusage(RUSAGE_THREAD, &u);
    return u.ru_minflt;
}

class cCostMeter {
public:
    void Start() {
        m_cpuAtStart = ThreadCpuSeconds();
        m_faultsAtStart = ThreadMinorFaults();
    }
    void Stop() {
        m_cpu += ThreadCpuSeconds() - m_cpuAtStart;
        m_faults += ThreadMinorFaults() - m_faultsAtStart;
        ++m_frames;
    }
    double CpuMsPerFrame() const { return m_frames ? m_cpu * 1e3 / double(m_frames) : 0.0; }
    double FaultsPerFrame() const { return m_frames ? double(m_faults) / double(m_frames) : 0.0; }

private:
    double m_cpu = 0.0;
    double m_cpuAtStart = 0.0;
    long m_faults = 0;
    long m_faultsAtStart = 0;
    long m_frames = 0;
};

// Minor page faults of the benchmark's own thread per iteration.
class cFaultCounter {
public:
    cFaultCounter() : m_start(ThreadMinorFaults()) {}
    void Report(benchmark::State& state) const {
        state.counters["faults"] = benchmark::Counter(double(ThreadMinorFaults() - m_start),
                                                      benchmark::Counter::kAvgIterations);
    }

private:
    long m_start;
};

}  // namespace bench
