#include "pg50/debug.h"

#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "pg50/test_controls.h"

namespace PG50 {

namespace {
bool g_capturing = false;
bool g_quiet = false;
std::string g_captured;
std::string g_watched;
bool g_watchedSeen = false;
// PG50_STOP_AFTER_LINE: the process stops itself (SIGSTOP), once, right
// after writing the first line that holds the text, so that a test outside
// can do a thing at exactly that point of the run (end the X server) before
// it lets the process go on (SIGCONT).
void StopIfAsked(const std::string& line) {
    static const char* const text = std::getenv("PG50_STOP_AFTER_LINE");
    static std::atomic<bool> stopped{false};
    if (!text || !*text || line.find(text) == std::string::npos || stopped.exchange(true)) return;
    std::fflush(stderr);
    kill(getpid(), SIGSTOP);
}

}  // namespace

namespace detail {

void WatchDebugText(const std::string& text) {
    g_watched = text;
    g_watchedSeen = false;
}

bool IsWatchedDebugTextSeen() {
    return g_watchedSeen;
}

}  // namespace detail

void pfWriteDbg(const char* format, ...) {
    if (!format) return;
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, format, copy);
    va_end(copy);
    std::string line;
    if (n > 0) {
        std::vector<char> buf(size_t(n) + 1);
        std::vsnprintf(buf.data(), buf.size(), format, args);
        line.assign(buf.data(), size_t(n));
    }
    va_end(args);
    if (line.empty() || line.back() != '\n') line += '\n';
    if (!g_quiet) std::fputs(line.c_str(), stderr);
    if (g_capturing) g_captured += line;
    if (!g_watched.empty() && !g_watchedSeen && line.find(g_watched) != std::string::npos) g_watchedSeen = true;
    StopIfAsked(line);
}

void pfDebugCaptureBegin() {
    g_capturing = true;
    g_captured.clear();
}

std::string pfDebugCaptureText() {
    return g_captured;
}

void pfDebugCaptureEnd() {
    g_capturing = false;
    g_captured.clear();
}

void pfDebugSetQuiet(bool quiet) {
    g_quiet = quiet;
}

}  // namespace PG50
