// The error box.
#include <SDL.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/records.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/run_state.h"

namespace PG50::desktop {

namespace {

// A video driver without a screen: a message box would need a display of its own.
bool NoScreen() {
    const char* driver = SDL_WasInit(SDL_INIT_VIDEO) ? SDL_GetCurrentVideoDriver() : std::getenv("SDL_VIDEODRIVER");
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// The box's text breaks into lines this long: the desktop's box grows as wide
// as its longest line, and one line of a reason with a path in it ran off a
// 1024-wide screen at both sides.
constexpr size_t kBoxColumns = 60;

// Characters in UTF-8 text.
size_t Columns(std::string_view text) {
    size_t n = 0;
    for (const char c : text) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// Where the character after the first `columns` ones starts.
size_t ByteAfter(std::string_view text, size_t columns) {
    size_t at = 0;
    for (size_t seen = 0; at < text.size(); ++at) {
        if ((static_cast<unsigned char>(text[at]) & 0xC0) != 0x80 && seen++ == columns) break;
    }
    return at;
}

void WrapLine(std::string_view line, size_t columns, std::vector<std::string>& lines) {
    std::string current;
    size_t width = 0;
    const size_t before = lines.size();
    while (!line.empty()) {
        const size_t space = line.find(' ');
        std::string_view word = line.substr(0, space);
        line.remove_prefix(space == std::string_view::npos ? line.size() : space + 1);
        if (word.empty()) continue;
        size_t w = Columns(word);
        if (width > 0 && width + 1 + w <= columns) {
            current += ' ';
            current += word;
            width += 1 + w;
            continue;
        }
        if (width > 0) lines.push_back(std::move(current));
        while (w > columns) {
            size_t cut = ByteAfter(word, columns);
            const size_t slash = word.rfind('/', cut - 1);
            if (slash != std::string_view::npos && slash > 0) cut = slash + 1;
            lines.emplace_back(word.substr(0, cut));
            word.remove_prefix(cut);
            w = Columns(word);
        }
        current.assign(word);
        width = w;
    }
    if (width > 0 || lines.size() == before) lines.push_back(std::move(current));
}

// SDL shows the box from a forked copy of the game on X11. Were the game
// killed while the box is up, that copy would stay behind with the box, the
// game's frozen window (its copy of the X connection) and the data folder's
// lock, so the next start would be told the game is already running: the copy
// ends with the game.
std::atomic<pid_t> g_boxOwner{0};

void EndWithBoxOwner() {
    const pid_t owner = g_boxOwner.load(std::memory_order_relaxed);
    if (owner == 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Killed between the fork and the line above.
    if (getppid() != owner) _exit(1);
}

}  // namespace

std::string WrapErrorText(const std::string& text, size_t columns) {
    if (columns == 0) return text;
    std::vector<std::string> lines;
    for (size_t start = 0;;) {
        const size_t end = text.find('\n', start);
        WrapLine(std::string_view(text).substr(start, end == std::string::npos ? std::string::npos : end - start),
                 columns, lines);
        if (end == std::string::npos) break;
        start = end + 1;
    }
    std::string wrapped;
    for (size_t i = 0; i < lines.size(); ++i) wrapped += (i > 0 ? "\n" : "") + lines[i];
    return wrapped;
}

void ShowErrorBox(const std::string& caption, const std::string& text) {
    if (TPlatform::IsTestMode()) {
        records::ErrorBoxes().push_back({caption, text});
        pfWriteDbg("Error box (test mode, not shown): %s: %s", caption.c_str(), text.c_str());
        return;
    }
    if (!NoScreen()) {
        static const bool watched = pthread_atfork(nullptr, nullptr, EndWithBoxOwner) == 0;
        (void)watched;
        g_boxOwner = getpid();
        const int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(),
                                                   WrapErrorText(text, kBoxColumns).c_str(), detail::RunState().window);
        g_boxOwner = 0;
        if (shown == 0) return;
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    pfWriteDbg("Error box (no display to show it): %s: %s", caption.c_str(), text.c_str());
}

}  // namespace PG50::desktop
