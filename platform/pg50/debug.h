// The framework's debug output.
#pragma once

#include <string>

namespace PG50 {

// printf-style. Writes one line to stderr (a newline is added when missing)
// and to the capture buffer while one is active.
void pfWriteDbg(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Test support: collects everything written to the debug output.
void pfDebugCaptureBegin();
// The text collected since the capture began; the capture stays active.
std::string pfDebugCaptureText();
void pfDebugCaptureEnd();
// Silences stderr (the capture still collects); used by noisy tests.
void pfDebugSetQuiet(bool quiet);

}  // namespace PG50
