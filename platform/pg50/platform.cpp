/*
 * Keeps the settings, the test clock and the string table in one state object built on first use,
 * and reads the test switches from the environment at each call. GetTime picks the real or the
 * test clock by that state, and ResetForTests puts it back to its starting values.
 */
#include "pg50/platform.h"

#include <array>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

#include "desktop/desktop.h"
#include "pg50/prefs_db.h"
#include "pg50/run_state.h"
#include "pg50/string_table.h"
#include "pg50/texture.h"

namespace PG50 {

namespace {

struct PlatformState {
    std::array<std::optional<std::string>, TPlatform::kConfigKeyCount> config;
    bool testClock = false;
    uint32_t testTime = 0;
    std::unique_ptr<TStringTable> strings;
};

PlatformState& State() {
    static PlatformState state;
    return state;
}

const auto g_start = std::chrono::steady_clock::now();

}  // namespace

void TPlatform::SetConfig(EConfigKey key, const std::string& value) {
    if (key < 0 || key >= kConfigKeyCount) return;
    State().config[key] = value;
    if (key == kWindowTitle || key == kGameName) detail::ApplyWindowTitle();
}

std::string TPlatform::GetConfig(EConfigKey key, const std::string& def) {
    // A key set to an empty string still counts as set, so def is not used for it.
    if (key < 0 || key >= kConfigKeyCount || !State().config[key]) return def;
    return *State().config[key];
}

bool TPlatform::HasConfig(EConfigKey key) {
    return key >= 0 && key < kConfigKeyCount && State().config[key].has_value();
}

uint32_t TPlatform::GetTime() {
    if (State().testClock) return State().testTime;
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - g_start);
    // Keeps the low 32 bits, so 4294967296 ms reads as 0 again.
    return uint32_t(uint64_t(ms.count()));
}

void TPlatform::UseTestClock(bool enabled, uint32_t start) {
    State().testClock = enabled;
    State().testTime = start;
}

bool TPlatform::IsTestClock() {
    return State().testClock;
}

void TPlatform::AdvanceTestClock(uint32_t ms) {
    State().testTime += ms;  // wraps like the real 32-bit clock
}

TStringTable* TPlatform::GetStringTable() {
    auto& state = State();
    if (!state.strings) {
        // Stored before loading, and Load's answer is not looked at, so the file is tried once
        // until ResetForTests drops the table.
        state.strings = std::make_unique<TStringTable>();
        state.strings->Load("assets/strings.xml");
    }
    return state.strings.get();
}

bool TPlatform::IsTestMode() {
    const char* v = std::getenv("PG50_TEST_MODE");
    // Unset, empty and "0" mean off; any other text, even "false", means on.
    return v && std::strcmp(v, "0") != 0 && *v;
}

bool TPlatform::IsAutoplayRun() {
    const char* v = std::getenv("PG50_AUTOPLAY");
    return v && std::strcmp(v, "0") != 0 && *v;
}

std::string TPlatform::GetTestStartLocation() {
    const char* v = std::getenv("PG50_START_LOCATION");
    return v ? std::string(v) : std::string();
}

void TPlatform::ResetForTests() {
    auto& state = State();
    for (auto& c : state.config) c.reset();
    // Pointers got earlier from GetStringTable dangle after this; the next call builds a new
    // table.
    state.strings.reset();
    state.testClock = false;
    state.testTime = 0;
    detail::ResetRunState();
    desktop::ClearRecords();
    TTexture::ForgetIdlePictures();
    TPrefsDB::SetWriteFault(0);
    // The answer is dropped: taking the failure is what clears it.
    TPrefsDB::TakeSaveFailure();
}

}  // namespace PG50
