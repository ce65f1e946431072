// TPlatform: the end of the run, waiting, the browser and the texture-refresh
// listeners.
#include <algorithm>
#include <chrono>
#include <thread>

#include "desktop/desktop.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/run_state.h"
#include "pg50/task.h"

namespace PG50 {

using detail::RunState;

void TPlatform::Sleep(uint32_t ms) {
    // Under the test clock nothing blocks: the clock jumps ahead by ms and the call returns at
    // once.
    if (IsTestClock()) {
        AdvanceTestClock(ms);
        return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TPlatform::Exit(int code) {
    detail::stRunState& s = RunState();
    if (!s.running) {
        pfWriteDbg("TPlatform::Exit(%d): no run to end", code);
        return;
    }
    // Only a note is left here and control returns to the caller; a second call before the run
    // ends replaces the first code.
    s.exitRequested = true;
    s.exitCode = code;
}

bool TPlatform::IsExitRequested() {
    return RunState().exitRequested;
}

bool TPlatform::OpenBrowser(const str& url) {
    if (url.empty()) return false;
    return desktop::OpenUrl(url);
}

// The list holds bare pointers, so a listener must be orphaned before it is destroyed. Adopting
// one twice keeps a single entry, so one orphaning is enough.
void TPlatform::AdoptTextureRefreshListener(TTask* listener) {
    if (!listener) return;
    auto& listeners = RunState().refreshListeners;
    if (std::find(listeners.begin(), listeners.end(), listener) == listeners.end()) listeners.push_back(listener);
}

void TPlatform::OrphanTextureRefreshListener(TTask* listener) {
    auto& listeners = RunState().refreshListeners;
    listeners.erase(std::remove(listeners.begin(), listeners.end(), listener), listeners.end());
}

void TPlatform::RefreshTextures() {
    // Listeners may orphan themselves or others while being told.
    const std::vector<TTask*> round = RunState().refreshListeners;
    for (TTask* listener : round) {
        const auto& now = RunState().refreshListeners;
        // Only the pointer's value is compared, so a listener already deleted is never touched:
        // with A and B in the round, if A orphans B, B is skipped. One adopted meanwhile waits for
        // the next refresh.
        if (std::find(now.begin(), now.end(), listener) == now.end()) continue;
        listener->OnTexturesRefreshed();
    }
}

}  // namespace PG50
