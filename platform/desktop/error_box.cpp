// The error box.
#include <SDL.h>
#include <SDL_syswm.h>
#include <errno.h>
#include <pthread.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <new>
#include <string_view>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/records.h"
#include "desktop/window_picture.h"
#include "desktop/xcb_calls.h"
#include "pg50/debug.h"
#include "pg50/end_watch.h"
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

// The signals by which the desktop (SIGTERM at a logout) or a terminal
// (SIGINT) ends the game; SDL turns them into a quit the game handles. SDL's
// half of the box waits for the copy through any signal, so the game stayed
// until the box was clicked: while a box is up they end the copy as well, the
// box returns and the game quits as the signal has it.
constexpr int kEndSignals[] = {SIGTERM, SIGINT};

// What the game and the copy showing its box share, in a page of their own:
// the copy's process id, and whether the game was told to end while the box
// was up. Each side writes its own, then reads the other's, so one of them
// sees the other's (the copy is not known yet, or it is and is ended).
struct stBoxShare {
    std::atomic<pid_t> copy{0};
    std::atomic<bool> ending{false};
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);
stBoxShare* g_share = nullptr;

// The end signals' handlers from before the box, called after ours.
struct sigaction g_endBefore[std::size(kEndSignals)];

void OnEndSignal(int signal, siginfo_t* info, void* context);

struct sigaction EndHandler() {
    struct sigaction handler {};
    handler.sa_sigaction = OnEndSignal;
    handler.sa_flags = SA_SIGINFO | SA_RESTART;
    sigemptyset(&handler.sa_mask);
    return handler;
}

void OnEndSignal(int signal, siginfo_t* info, void* context) {
    const int savedErrno = errno;
    g_share->ending.store(true);
    if (const pid_t copy = g_share->copy.load(); copy > 0) kill(copy, SIGKILL);
    size_t i = 0;
    while (i + 1 < std::size(kEndSignals) && kEndSignals[i] != signal) ++i;
    const struct sigaction& before = g_endBefore[i];
    if (before.sa_flags & SA_SIGINFO) {
        before.sa_sigaction(signal, info, context);
    } else if (before.sa_handler == SIG_DFL) {
        // The signal ends the game outright, as it would have without a box:
        // raised again once this handler returns.
        ::signal(signal, SIG_DFL);
        raise(signal);
        errno = savedErrno;
        return;
    } else if (before.sa_handler != SIG_IGN) {
        before.sa_handler(signal);
    }
    // SDL's handler sets itself again (signal()): ours stays while the box is up.
    const struct sigaction ours = EndHandler();
    sigaction(signal, &ours, nullptr);
    errno = savedErrno;
}

// Our handlers for the end signals while a box is shown; those before come
// back after it. A signal the game ignores is left ignored.
class cEndSignalWatch {
public:
    cEndSignalWatch() {
        if (!g_share) {
            void* const page = mmap(nullptr, sizeof(stBoxShare), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                                    -1, 0);
            if (page == MAP_FAILED) return;
            g_share = new (page) stBoxShare;
        }
        g_share->copy.store(0);
        g_share->ending.store(false);
        const struct sigaction ours = EndHandler();
        for (size_t i = 0; i < std::size(kEndSignals); ++i) {
            struct sigaction before {};
            if (sigaction(kEndSignals[i], nullptr, &before) != 0) continue;
            if (!(before.sa_flags & SA_SIGINFO) && before.sa_handler == SIG_IGN) continue;
            g_endBefore[i] = before;
            m_installed[i] = sigaction(kEndSignals[i], &ours, nullptr) == 0;
        }
    }
    ~cEndSignalWatch() {
        for (size_t i = 0; i < std::size(kEndSignals); ++i)
            if (m_installed[i]) sigaction(kEndSignals[i], &g_endBefore[i], nullptr);
    }
    cEndSignalWatch(const cEndSignalWatch&) = delete;
    cEndSignalWatch& operator=(const cEndSignalWatch&) = delete;

    // The game was told to end while the box was up.
    bool Ended() const { return g_share && g_share->ending.load(); }

private:
    bool m_installed[std::size(kEndSignals)] = {};
};

// Once the game was told to end with its box up, later boxes of the run are
// not shown: the player is leaving, and a box would hold the end again.
bool g_ending = false;

#if defined(SDL_VIDEO_DRIVER_X11)

// SDL's X11 box takes the game window's place in its parent (the screen,
// without a window manager) and translates it to the screen once more: the
// window's offset from the screen's corner counted twice, so the box stood
// towards the lower right of the screen, and off it for a window far from
// the corner, where the game waited for a click no one could give.
//
// The copy that shows the box watches, on a thread and a connection of its
// own, for the window SDL makes transient for the game's, and puts it over
// the middle of the game's window, wholly on the screen, and again whenever
// the game's window moves or changes its size. The thread lives in the copy
// alone and ends with it: a thread in the game, busy as SDL forked, could
// hold a lock the copy then waited on for ever (the sanitizers' allocator
// has no fork handling).
class cBoxPlacer {
public:
    // Noted in the game before the box, for the copy.
    static void Note(SDL_Window* window) {
        s_noted = false;
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
        if (!XcbCalls()) {
            pfWriteDbg("Error box: libxcb cannot be loaded; the box stands where SDL puts it");
            return;
        }
        const char* display = DisplayString(info.info.x11.display);
        if (!display || std::strlen(display) >= sizeof s_display) return;
        std::strcpy(s_display, display);
        s_game = info.info.x11.window;
        s_noted = true;
    }
    static void Forget() { s_noted = false; }

    // In the copy, before SDL makes the box: listens for it, then watches on.
    static void StartInCopy() {
        if (!s_noted) return;
        auto* placer = new cBoxPlacer;
        if (!placer->Listen()) {
            delete placer;
            return;
        }
        sigset_t all, before;
        sigfillset(&all);
        pthread_sigmask(SIG_SETMASK, &all, &before);
        pthread_t thread;
        if (pthread_create(&thread, nullptr, &cBoxPlacer::Run, placer) == 0) pthread_detach(thread);
        pthread_sigmask(SIG_SETMASK, &before, nullptr);
    }

private:
    struct stBox {
        int x = 0, y = 0, width = 0, height = 0;
    };

    // Connects and listens, before the box's window is made so that its
    // making is heard of; false when that cannot be done.
    bool Listen() {
        m_xcb = XcbCalls();
        m_game = s_game;
        m_connection = m_xcb->connect(s_display, nullptr);
        if (m_xcb->hasError(m_connection)) return false;
        stBox game;
        if (!Geometry(m_game, game, &m_root)) return false;
        const uint32_t rootEvents = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        if (xcb_generic_error_t* error = m_xcb->requestCheck(
                m_connection, m_xcb->changeAttributesChecked(m_connection, m_root, XCB_CW_EVENT_MASK, &rootEvents))) {
            std::free(error);
            return false;
        }
        const uint32_t gameEvents = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
        m_xcb->changeAttributes(m_connection, m_game, XCB_CW_EVENT_MASK, &gameEvents);
        return m_xcb->flush(m_connection) > 0;
    }

    // Until the copy ends, or the display does.
    static void* Run(void* placer) {
        auto* self = static_cast<cBoxPlacer*>(placer);
        while (xcb_generic_event_t* event = self->m_xcb->waitForEvent(self->m_connection)) {
            self->Handle(*event);
            std::free(event);
        }
        return nullptr;
    }

    void Handle(const xcb_generic_event_t& event) {
        switch (event.response_type & 0x7F) {
            case XCB_CREATE_NOTIFY: {
                const auto& created = reinterpret_cast<const xcb_create_notify_event_t&>(event);
                if (m_box || created.parent != m_root) break;
                // Its own map is heard of too, for a window manager that
                // takes it from the screen into a frame first.
                const uint32_t events = XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_PROPERTY_CHANGE;
                m_xcb->changeAttributes(m_connection, created.window, XCB_CW_EVENT_MASK, &events);
                Consider(created.window);
                break;
            }
            case XCB_PROPERTY_NOTIFY: {
                const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(event);
                if (!m_box && changed.atom == XCB_ATOM_WM_TRANSIENT_FOR) Consider(changed.window);
                break;
            }
            case XCB_MAP_NOTIFY: {
                const auto& mapped = reinterpret_cast<const xcb_map_notify_event_t&>(event);
                if (mapped.window == m_box)
                    Place();
                else if (!m_box)
                    Consider(mapped.window);
                break;
            }
            case XCB_CONFIGURE_NOTIFY: {
                const auto& configured = reinterpret_cast<const xcb_configure_notify_event_t&>(event);
                if (m_box && configured.window == m_game) Place();
                break;
            }
            default:
                // Errors of requests on windows that have gone among them.
                break;
        }
        m_xcb->flush(m_connection);
    }

    // The window is the box when it is transient for the game's; it is placed
    // once shown, after SDL's own move.
    void Consider(xcb_window_t window) {
        if (!TransientForGame(window)) return;
        m_box = window;
        xcb_get_window_attributes_reply_t* attributes =
            m_xcb->getAttributesReply(m_connection, m_xcb->getAttributes(m_connection, window), nullptr);
        const bool mapped = attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
        std::free(attributes);
        if (mapped) Place();
    }

    bool TransientForGame(xcb_window_t window) const {
        xcb_get_property_reply_t* reply = m_xcb->getPropertyReply(
            m_connection,
            m_xcb->getProperty(m_connection, 0, window, XCB_ATOM_WM_TRANSIENT_FOR, XCB_ATOM_WINDOW, 0, 1), nullptr);
        if (!reply) return false;
        xcb_window_t parent = 0;
        const bool one = m_xcb->propertyValueLength(reply) == int(sizeof parent);
        if (one) std::memcpy(&parent, m_xcb->propertyValue(reply), sizeof parent);
        std::free(reply);
        return one && parent == m_game;
    }

    // The window's size with its border, and its root; false when it is gone.
    bool Geometry(xcb_window_t window, stBox& box, xcb_window_t* root = nullptr) const {
        xcb_get_geometry_reply_t* reply =
            m_xcb->getGeometryReply(m_connection, m_xcb->getGeometry(m_connection, window), nullptr);
        if (!reply) return false;
        box.width = reply->width + 2 * reply->border_width;
        box.height = reply->height + 2 * reply->border_width;
        if (root) *root = reply->root;
        std::free(reply);
        return true;
    }

    void Place() const {
        stBox game, box, screen;
        if (!Geometry(m_game, game) || !Geometry(m_box, box) || !Geometry(m_root, screen)) return;
        // The game's window on the screen, through whatever frame a window
        // manager put around it.
        xcb_translate_coordinates_reply_t* onScreen = m_xcb->translateReply(
            m_connection, m_xcb->translate(m_connection, m_game, m_root, 0, 0), nullptr);
        if (!onScreen) return;
        game.x = onScreen->dst_x;
        game.y = onScreen->dst_y;
        std::free(onScreen);
        const int x = std::max(0, std::min(game.x + (game.width - box.width) / 2, screen.width - box.width));
        const int y = std::max(0, std::min(game.y + (game.height - box.height) / 2, screen.height - box.height));
        const uint32_t place[] = {uint32_t(x), uint32_t(y)};
        m_xcb->configure(m_connection, m_box, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y, place);
    }

    static inline bool s_noted = false;
    static inline char s_display[256] = {};
    static inline xcb_window_t s_game = 0;

    const stXcbCalls* m_xcb = nullptr;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_game = 0;
    xcb_window_t m_root = 0;
    xcb_window_t m_box = 0;  // 0 until found
};

#else

class cBoxPlacer {
public:
    static void Note(SDL_Window*) {}
    static void Forget() {}
    static void StartInCopy() {}
};

#endif

// Registered before each box, so that it runs first at an exit() in the
// copy: the game's exit handlers and static objects are the game's to end,
// and in the copy they waited for threads it does not have.
void EndCopyAtExit() {
    const pid_t owner = g_boxOwner.load(std::memory_order_relaxed);
    if (owner != 0 && getpid() != owner) _exit(1);
}

// Runs in the forked copy, before it shows the box.
void EndWithBoxOwner() {
    const pid_t owner = g_boxOwner.load(std::memory_order_relaxed);
    if (owner == 0) return;
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Killed between the fork and the line above.
    if (getppid() != owner) _exit(1);
    // The copy ends at the end signals; the game's handlers are not its own.
    for (const int signal : kEndSignals) ::signal(signal, SIG_DFL);
    if (g_share) {
        g_share->copy.store(getpid());
        // Told to end before the copy could be found.
        if (g_share->ending.load()) _exit(1);
    }
    cBoxPlacer::StartInCopy();
}

// Drops the presses (buttons, wheel, keys) that reached the game's window
// while the box was up, with the releases that go with them: the game
// waited, and a player who clicked on it, or pressed Enter at a box without
// the keyboard, had each click and key acted on after OK, the place under
// the pointer by then another. Moves stay, and so does the release of a
// button or key held before the box.
void DropInputGivenDuringBox(uint32_t heldButtons) {
    if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return;
    SDL_PumpEvents();
    std::vector<SDL_Event> events(64);
    std::vector<SDL_Event> kept;
    for (int got;
         (got = SDL_PeepEvents(events.data(), int(events.size()), SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT)) > 0;)
        kept.insert(kept.end(), events.begin(), events.begin() + got);
    std::vector<SDL_Keycode> pressedKeys;
    uint32_t pressedButtons = 0;
    size_t dropped = 0;
    std::erase_if(kept, [&](const SDL_Event& e) {
        bool drop = false;
        switch (e.type) {
            case SDL_MOUSEBUTTONDOWN:
                pressedButtons |= SDL_BUTTON(e.button.button);
                drop = true;
                break;
            case SDL_MOUSEBUTTONUP:
                drop = (pressedButtons & SDL_BUTTON(e.button.button)) != 0 ||
                       (heldButtons & SDL_BUTTON(e.button.button)) == 0;
                pressedButtons &= ~SDL_BUTTON(e.button.button);
                heldButtons &= ~SDL_BUTTON(e.button.button);
                break;
            case SDL_KEYDOWN:
                pressedKeys.push_back(e.key.keysym.sym);
                drop = true;
                break;
            case SDL_KEYUP:
                drop = std::erase(pressedKeys, e.key.keysym.sym) > 0;
                break;
            case SDL_MOUSEWHEEL:
            case SDL_TEXTINPUT:
            case SDL_TEXTEDITING:
                drop = true;
                break;
            default:
                break;
        }
        dropped += drop;
        return drop;
    });
    if (!kept.empty()) SDL_PeepEvents(kept.data(), int(kept.size()), SDL_ADDEVENT, 0, 0);
    if (dropped > 0) pfWriteDbg("Error box: %zu presses given to the game while it was up dropped", dropped);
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
    // At a signal to end the box would hold the end, and a server that is
    // gone shows nothing.
    const bool ending = g_ending || detail::IsEndSignalled();
    std::string why = ending ? "the game is ending" : "no display to show it";
    if (!NoScreen() && !ending && !IsDisplayLost()) {
        static const bool watched = pthread_atfork(nullptr, nullptr, EndWithBoxOwner) == 0;
        (void)watched;
        GuardCopiesOnDisplayLoss();
        std::atexit(EndCopyAtExit);
        const cEndSignalWatch endSignals;
        cBoxPlacer::Note(detail::RunState().window);
        const cHeldWindowPicture picture(detail::RunState().window);
        g_boxOwner = getpid();
        const uint32_t held = SDL_WasInit(SDL_INIT_EVENTS) ? SDL_GetMouseState(nullptr, nullptr) : 0;
        const int shown = SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption.c_str(),
                                                   WrapErrorText(text, kBoxColumns).c_str(), detail::RunState().window);
        g_boxOwner = 0;
        DropInputGivenDuringBox(held);
        cBoxPlacer::Forget();
        if (endSignals.Ended()) {
            g_ending = true;
            why = "closed as the game was told to end";
        } else if (shown == 0) {
            return;
        } else {
            // Not the display's fault: said as it is, with SDL's reason.
            why = std::string("SDL could not show it: ") + SDL_GetError();
        }
    }
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    pfWriteDbg("Error box (%s): %s: %s", why.c_str(), caption.c_str(), text.c_str());
}

}  // namespace PG50::desktop
