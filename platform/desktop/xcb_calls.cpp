// libxcb's calls, loaded once (xcb_calls.h).
#include "desktop/xcb_calls.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <errno.h>
#include <poll.h>

#include <cstring>
#include <type_traits>

namespace PG50::desktop {

const stXcbCalls* XcbCalls() {
    static const stXcbCalls* const loaded = []() -> const stXcbCalls* {
        static stXcbCalls xcb;
        void* const library = SDL_LoadObject("libxcb.so.1");
        if (!library) return nullptr;
        bool all = true;
        // The cast to the member's own type is unchecked, so each name must be the function that
        // member was declared from. One miss leaves all false for good, though the remaining names
        // are still looked up.
        const auto find = [library, &all](auto& call, const char* name) {
            call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(SDL_LoadFunction(library, name));
            all = all && call;
        };
        find(xcb.connect, "xcb_connect");
        find(xcb.disconnect, "xcb_disconnect");
        find(xcb.hasError, "xcb_connection_has_error");
        find(xcb.getSetup, "xcb_get_setup");
        find(xcb.rootsIterator, "xcb_setup_roots_iterator");
        find(xcb.nextScreen, "xcb_screen_next");
        find(xcb.fileDescriptor, "xcb_get_file_descriptor");
        find(xcb.maximumRequestLength, "xcb_get_maximum_request_length");
        find(xcb.generateId, "xcb_generate_id");
        find(xcb.flush, "xcb_flush");
        find(xcb.pollForEvent, "xcb_poll_for_event");
        find(xcb.requestCheck, "xcb_request_check");
        find(xcb.internAtom, "xcb_intern_atom");
        find(xcb.internAtomReply, "xcb_intern_atom_reply");
        find(xcb.getProperty, "xcb_get_property");
        find(xcb.getPropertyReply, "xcb_get_property_reply");
        find(xcb.propertyValue, "xcb_get_property_value");
        find(xcb.propertyValueLength, "xcb_get_property_value_length");
        find(xcb.pixmapFormats, "xcb_setup_pixmap_formats");
        find(xcb.pixmapFormatsLength, "xcb_setup_pixmap_formats_length");
        find(xcb.depthsIterator, "xcb_screen_allowed_depths_iterator");
        find(xcb.nextDepth, "xcb_depth_next");
        find(xcb.visualsIterator, "xcb_depth_visuals_iterator");
        find(xcb.nextVisual, "xcb_visualtype_next");
        find(xcb.getAttributes, "xcb_get_window_attributes");
        find(xcb.getAttributesReply, "xcb_get_window_attributes_reply");
        find(xcb.getGeometry, "xcb_get_geometry");
        find(xcb.getGeometryReply, "xcb_get_geometry_reply");
        find(xcb.createWindow, "xcb_create_window");
        find(xcb.destroyWindow, "xcb_destroy_window");
        find(xcb.changeAttributes, "xcb_change_window_attributes");
        find(xcb.changeAttributesChecked, "xcb_change_window_attributes_checked");
        find(xcb.sendEvent, "xcb_send_event");
        find(xcb.createPixmapChecked, "xcb_create_pixmap_checked");
        find(xcb.freePixmap, "xcb_free_pixmap");
        find(xcb.createGc, "xcb_create_gc");
        find(xcb.freeGc, "xcb_free_gc");
        find(xcb.putImage, "xcb_put_image");
        find(xcb.clearArea, "xcb_clear_area");
        find(xcb.waitForEvent, "xcb_wait_for_event");
        find(xcb.translate, "xcb_translate_coordinates");
        find(xcb.translateReply, "xcb_translate_coordinates_reply");
        find(xcb.configure, "xcb_configure_window");
        // All or nothing: a caller that gets a table may call any member without testing it.
        // Success or failure is kept in the static, so the load is tried once, and the library
        // stays open because the table points into it.
        return all ? &xcb : nullptr;
    }();
    return loaded;
}

// Blocks for a round trip to the server. The 0 is only_if_exists, so a name the server doesn't
// know yet becomes a new atom. The reply is malloc'd by libxcb and freed here; freeing a null one
// is harmless.
xcb_atom_t XcbAtom(const stXcbCalls& xcb, xcb_connection_t* connection, const char* name) {
    xcb_intern_atom_reply_t* reply =
        xcb.internAtomReply(connection, xcb.internAtom(connection, 0, uint16_t(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// True means only that poll reported something on the descriptor, which includes a hang-up or
// error, so XcbWaitForEvent tests the connection again on its next pass. Events libxcb has already
// read into its queue don't show here; drain them first.
bool XcbWaitReadable(const stXcbCalls& xcb, xcb_connection_t* connection,
                     std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Worked out afresh on each pass, so signals can't stretch the wait: with 50 ms to go and
        // an interruption after 20, the next poll gets at most 30. The cast truncates, so less
        // than a whole millisecond counts as expired.
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd readable{xcb.fileDescriptor(connection), POLLIN, 0};
        const int ready = poll(&readable, 1, int(left.count()));
        // Only an interrupted poll goes round again; a timeout (0) or any other error (-1) answers
        // false.
        if (ready >= 0 || errno != EINTR) return ready == 1;
    }
}

}  // namespace PG50::desktop

#endif
