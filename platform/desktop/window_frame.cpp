// The frame a window manager puts round the game's window (desktop.h).
//
// A window manager frames a window when it is shown, and tells the frame
// (_NET_FRAME_EXTENTS) only then: the game chooses its window's size before
// the window is first shown, and again in full screen, where the window has
// no frame. Sized on a frame of nothing, a window as large as the work area
// got a title bar on top, and its bottom went off the screen. The window
// manager is asked instead what it would put round a window not shown yet
// (_NET_REQUEST_FRAME_EXTENTS), once.
#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "desktop/desktop.h"
#include "desktop/xcb_calls.h"
#include "pg50/debug.h"
#include "pg50/run_state.h"

namespace PG50::desktop {

namespace {

// The frame from its four sides, as _NET_FRAME_EXTENTS gives them.
stFrameMetrics FromSides(int left, int right, int top, int bottom) {
    stFrameMetrics metrics;
    metrics.frameWidth = std::max({0, left, right});
    metrics.frameHeight = std::max(0, bottom);
    metrics.captionHeight = std::max(0, top - metrics.frameHeight);
    return metrics;
}

bool FrameOverride(stFrameMetrics& metrics) {
    const char* v = std::getenv("PG50_WINDOW_FRAME");
    if (!v || !*v) return false;
    int left = 0, right = 0, top = 0, bottom = 0;
    char tail = 0;
    if (std::sscanf(v, "%d,%d,%d,%d%c", &left, &right, &top, &bottom, &tail) == 4 && left >= 0 && right >= 0 &&
        top >= 0 && bottom >= 0) {
        metrics = FromSides(left, right, top, bottom);
        return true;
    }
    pfWriteDbg("desktop: PG50_WINDOW_FRAME \"%s\" is not LEFT,RIGHT,TOP,BOTTOM; ignored", v);
    return false;
}

#if defined(SDL_VIDEO_DRIVER_X11)

// A window manager that says it answers has this long: it answers at once,
// and one that does not leaves the frame unknown, as before it was asked.
constexpr std::chrono::milliseconds kAnswerTime{1000};

// The frame the window manager of the display would put round a window of
// the game's kind, asked for a window of our own never shown; false where
// no window manager answers.
bool AskWindowManager(const char* display, stFrameMetrics& metrics) {
    const stXcbCalls* xcb = XcbCalls();
    if (!xcb) return false;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb->connect(display, &screenNumber);
    bool told = false;
    if (!xcb->hasError(connection)) {
        xcb_screen_iterator_t screens = xcb->rootsIterator(xcb->getSetup(connection));
        for (int i = 0; i < screenNumber && screens.rem > 0; ++i) xcb->nextScreen(&screens);
        const xcb_window_t root = screens.rem > 0 ? screens.data->root : 0;
        const xcb_atom_t supported = XcbAtom(*xcb, connection, "_NET_SUPPORTED");
        const xcb_atom_t request = XcbAtom(*xcb, connection, "_NET_REQUEST_FRAME_EXTENTS");
        const xcb_atom_t extents = XcbAtom(*xcb, connection, "_NET_FRAME_EXTENTS");
        bool answers = false;
        if (root && supported && request && extents) {
            xcb_get_property_reply_t* list = xcb->getPropertyReply(
                connection, xcb->getProperty(connection, 0, root, supported, XCB_ATOM_ATOM, 0, 4096), nullptr);
            if (list) {
                const auto* atoms = static_cast<const xcb_atom_t*>(xcb->propertyValue(list));
                const int count = xcb->propertyValueLength(list) / int(sizeof(xcb_atom_t));
                answers = list->format == 32 && std::find(atoms, atoms + count, request) != atoms + count;
            }
            std::free(list);
        }
        if (answers) {
            const xcb_window_t window = xcb->generateId(connection);
            const uint32_t events = XCB_EVENT_MASK_PROPERTY_CHANGE;
            xcb->createWindow(connection, XCB_COPY_FROM_PARENT, window, root, 0, 0, 640, 480, 0,
                              XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &events);
            xcb_client_message_event_t ask{};
            ask.response_type = XCB_CLIENT_MESSAGE;
            ask.format = 32;
            ask.window = window;
            ask.type = request;
            xcb->sendEvent(connection, 0, root,
                           XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                           reinterpret_cast<const char*>(&ask));
            xcb->flush(connection);
            xcb_generic_event_t* answer = XcbWaitForEvent(
                *xcb, connection, std::chrono::steady_clock::now() + kAnswerTime, [&](const xcb_generic_event_t& e) {
                    const auto& changed = reinterpret_cast<const xcb_property_notify_event_t&>(e);
                    return (e.response_type & 0x7F) == XCB_PROPERTY_NOTIFY && changed.window == window &&
                           changed.atom == extents;
                });
            std::free(answer);
            xcb_get_property_reply_t* sides =
                answer ? xcb->getPropertyReply(
                             connection, xcb->getProperty(connection, 0, window, extents, XCB_ATOM_CARDINAL, 0, 4),
                             nullptr)
                       : nullptr;
            if (sides && sides->format == 32 && xcb->propertyValueLength(sides) == 4 * int(sizeof(uint32_t))) {
                uint32_t side[4];
                std::memcpy(side, xcb->propertyValue(sides), sizeof side);
                metrics = FromSides(int(std::min(side[0], 4096u)), int(std::min(side[1], 4096u)),
                                    int(std::min(side[2], 4096u)), int(std::min(side[3], 4096u)));
                told = true;
            } else {
                pfWriteDbg("desktop: the window manager did not tell the frame it gives windows");
            }
            std::free(sides);
            xcb->destroyWindow(connection, window);
            xcb->flush(connection);
        }
    }
    xcb->disconnect(connection);
    return told;
}

// The window manager's frame for windows, asked once per display.
stFrameMetrics WindowManagerFrame(SDL_Window* window) {
    static std::string asked;
    static stFrameMetrics told;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_ClearError();
        return {};
    }
    const char* display = DisplayString(info.info.x11.display);
    if (!display) return {};
    if (asked != display) {
        asked = display;
        told = {};
        AskWindowManager(display, told);
    }
    return told;
}

#else

stFrameMetrics WindowManagerFrame(SDL_Window*) {
    return {};
}

#endif

}  // namespace

stFrameMetrics GetWindowFrameMetrics() {
    stFrameMetrics metrics;
    if (FrameOverride(metrics)) return metrics;
    SDL_Window* window = detail::RunState().window;
    if (!window || !IsVideoUsable()) return metrics;
    // The frame it has while framed: a window manager may frame the game's
    // window otherwise than a plain one.
    int top = 0, left = 0, bottom = 0, right = 0;
    const bool framed = (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_HIDDEN)) == 0;
    if (framed && SDL_GetWindowBordersSize(window, &top, &left, &bottom, &right) == 0 &&
        (top | left | bottom | right) != 0)
        return FromSides(left, right, top, bottom);
    SDL_ClearError();
    return WindowManagerFrame(window);
}

}  // namespace PG50::desktop
