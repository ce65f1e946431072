// libxcb's calls for the desktop's own short talks with the X server, each
// on a connection of its own: the window manager's frame, the game's picture
// behind the error box, the box's place. Loaded at run time from the library SDL's Xlib runs
// on, so the game does not link the X libraries itself. Xlib would do, but
// its error handler is the whole process's: a request that fails (a window
// gone under it) would end the game. Internal to platform/desktop.
#pragma once

#include <SDL.h>

#if defined(SDL_VIDEO_DRIVER_X11)
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>

namespace PG50::desktop {

struct stXcbCalls {
    decltype(&xcb_connect) connect = nullptr;
    decltype(&xcb_disconnect) disconnect = nullptr;
    decltype(&xcb_connection_has_error) hasError = nullptr;
    decltype(&xcb_get_setup) getSetup = nullptr;
    decltype(&xcb_setup_roots_iterator) rootsIterator = nullptr;
    decltype(&xcb_screen_next) nextScreen = nullptr;
    decltype(&xcb_get_file_descriptor) fileDescriptor = nullptr;
    decltype(&xcb_get_maximum_request_length) maximumRequestLength = nullptr;
    decltype(&xcb_generate_id) generateId = nullptr;
    decltype(&xcb_flush) flush = nullptr;
    decltype(&xcb_poll_for_event) pollForEvent = nullptr;
    decltype(&xcb_request_check) requestCheck = nullptr;
    decltype(&xcb_intern_atom) internAtom = nullptr;
    decltype(&xcb_intern_atom_reply) internAtomReply = nullptr;
    decltype(&xcb_get_property) getProperty = nullptr;
    decltype(&xcb_get_property_reply) getPropertyReply = nullptr;
    decltype(&xcb_get_property_value) propertyValue = nullptr;
    decltype(&xcb_get_property_value_length) propertyValueLength = nullptr;
    decltype(&xcb_setup_pixmap_formats) pixmapFormats = nullptr;
    decltype(&xcb_setup_pixmap_formats_length) pixmapFormatsLength = nullptr;
    decltype(&xcb_screen_allowed_depths_iterator) depthsIterator = nullptr;
    decltype(&xcb_depth_next) nextDepth = nullptr;
    decltype(&xcb_depth_visuals_iterator) visualsIterator = nullptr;
    decltype(&xcb_visualtype_next) nextVisual = nullptr;
    decltype(&xcb_get_window_attributes) getAttributes = nullptr;
    decltype(&xcb_get_window_attributes_reply) getAttributesReply = nullptr;
    decltype(&xcb_get_geometry) getGeometry = nullptr;
    decltype(&xcb_get_geometry_reply) getGeometryReply = nullptr;
    decltype(&xcb_create_window) createWindow = nullptr;
    decltype(&xcb_destroy_window) destroyWindow = nullptr;
    decltype(&xcb_change_window_attributes) changeAttributes = nullptr;
    decltype(&xcb_change_window_attributes_checked) changeAttributesChecked = nullptr;
    decltype(&xcb_send_event) sendEvent = nullptr;
    decltype(&xcb_create_pixmap_checked) createPixmapChecked = nullptr;
    decltype(&xcb_free_pixmap) freePixmap = nullptr;
    decltype(&xcb_create_gc) createGc = nullptr;
    decltype(&xcb_free_gc) freeGc = nullptr;
    decltype(&xcb_put_image) putImage = nullptr;
    decltype(&xcb_clear_area) clearArea = nullptr;
    decltype(&xcb_wait_for_event) waitForEvent = nullptr;
    decltype(&xcb_translate_coordinates) translate = nullptr;
    decltype(&xcb_translate_coordinates_reply) translateReply = nullptr;
    decltype(&xcb_configure_window) configure = nullptr;
};

// Null when the library or one of its calls is missing.
const stXcbCalls* XcbCalls();

// The atom of the name; 0 when the server does not answer.
xcb_atom_t XcbAtom(const stXcbCalls& xcb, xcb_connection_t* connection, const char* name);

// Waits for an event the test accepts (answered with it, which the caller
// frees), no longer than until the deadline; null when none came by then or
// the connection broke.
template <typename Accept>
xcb_generic_event_t* XcbWaitForEvent(const stXcbCalls& xcb, xcb_connection_t* connection,
                                     std::chrono::steady_clock::time_point deadline, Accept accept);

bool XcbWaitReadable(const stXcbCalls& xcb, xcb_connection_t* connection,
                     std::chrono::steady_clock::time_point deadline);

template <typename Accept>
xcb_generic_event_t* XcbWaitForEvent(const stXcbCalls& xcb, xcb_connection_t* connection,
                                     std::chrono::steady_clock::time_point deadline, Accept accept) {
    for (;;) {
        while (xcb_generic_event_t* event = xcb.pollForEvent(connection)) {
            if (accept(*event)) return event;
            std::free(event);
        }
        if (xcb.hasError(connection) || !XcbWaitReadable(xcb, connection, deadline)) return nullptr;
    }
}

}  // namespace PG50::desktop

#endif
