// TPlatform: the framework's process-wide services. Settings, the clock and the
// string table live here; the window, display, cursor and browser services are
// declared in this class too and implemented by the run loop.
#pragma once

#include <cstdint>
#include <string>

#include "pg50/str.h"

namespace PG50 {

class TStringTable;

class TPlatform {
public:
    // Named settings. Values are text; numbers and flags are written as "1".
    enum EConfigKey {
        kGameName,
        kPublisherName,
        kEncryptionKey,
        kInstallKey,
        kAlwaysAllowWindowed,
        kVsyncWindowedMode,
        kGameVersion,
        kWindowTitle,
        kConfigKeyCount
    };

    static void SetConfig(EConfigKey key, const std::string& value);
    // The value set for the key, or def when it was never set.
    static std::string GetConfig(EConfigKey key, const std::string& def = std::string());
    static bool HasConfig(EConfigKey key);

    // Milliseconds on an unsigned 32-bit clock: it wraps after about 49 days,
    // so elapsed times are computed as unsigned differences.
    static uint32_t GetTime();
    static uint32_t ElapsedMs(uint32_t from, uint32_t to) { return to - from; }

    // Test clock: while enabled, GetTime answers a value tests set and advance.
    static void UseTestClock(bool enabled, uint32_t start = 0);
    static bool IsTestClock();
    static void AdvanceTestClock(uint32_t ms);

    // The string table read from "assets/strings.xml" on first use.
    static TStringTable* GetStringTable();

    // Test mode (environment PG50_TEST_MODE=1): side effects outside the
    // process, such as opening a browser or an error box, are recorded only.
    static bool IsTestMode();

    // Forgets settings and the string table; for tests.
    static void ResetForTests();
};

}  // namespace PG50
