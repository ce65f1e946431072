// The game's window keeps its picture while the game waits on the error box
// (window_picture.h).
#include "desktop/window_picture.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "desktop/desktop.h"
#include "desktop/xcb_calls.h"
#include "pg50/renderer.h"

namespace PG50::desktop {

#if defined(SDL_VIDEO_DRIVER_X11)

namespace {

// How the server lays out a pixel of the window: true when it is the
// renderer's 0xAARRGGBB word as this machine stores it (32 bits, red, green
// and blue where they are in the word, the server's byte order ours).
bool PixelsAsOurs(const stXcbCalls& xcb, xcb_connection_t* connection, xcb_window_t window, uint8_t depth,
                  xcb_window_t root) {
    const xcb_setup_t* setup = xcb.getSetup(connection);
    const uint16_t one = 1;
    uint8_t first = 0;
    std::memcpy(&first, &one, 1);
    const uint8_t ours = first == 1 ? XCB_IMAGE_ORDER_LSB_FIRST : XCB_IMAGE_ORDER_MSB_FIRST;
    if (setup->image_byte_order != ours) return false;
    const xcb_format_t* formats = xcb.pixmapFormats(setup);
    const int formatCount = xcb.pixmapFormatsLength(setup);
    const xcb_format_t* format =
        std::find_if(formats, formats + formatCount, [depth](const xcb_format_t& f) { return f.depth == depth; });
    if (format == formats + formatCount || format->bits_per_pixel != 32 || format->scanline_pad != 32) return false;

    xcb_get_window_attributes_reply_t* attributes =
        xcb.getAttributesReply(connection, xcb.getAttributes(connection, window), nullptr);
    if (!attributes) return false;
    const xcb_visualid_t visual = attributes->visual;
    std::free(attributes);
    for (xcb_screen_iterator_t s = xcb.rootsIterator(setup); s.rem > 0; xcb.nextScreen(&s)) {
        if (s.data->root != root) continue;
        for (xcb_depth_iterator_t d = xcb.depthsIterator(s.data); d.rem > 0; xcb.nextDepth(&d)) {
            for (xcb_visualtype_iterator_t v = xcb.visualsIterator(d.data); v.rem > 0; xcb.nextVisual(&v)) {
                if (v.data->visual_id != visual) continue;
                // GL windows often have a DirectColor visual: its pixels are
                // laid out as TrueColor's, and the game's own drawing goes
                // through the same colour map.
                const bool rgb =
                    v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR || v.data->_class == XCB_VISUAL_CLASS_DIRECT_COLOR;
                return rgb && v.data->red_mask == 0xFF0000u && v.data->green_mask == 0xFF00u &&
                       v.data->blue_mask == 0xFFu;
            }
        }
    }
    return false;
}

// Runs the requests sent so far (their errors ignored); false when the
// connection broke.
bool Settle(const stXcbCalls& xcb, xcb_connection_t* connection) {
    xcb_get_geometry_reply_t* reply = xcb.getGeometryReply(
        connection, xcb.getGeometry(connection, xcb.rootsIterator(xcb.getSetup(connection)).data->root), nullptr);
    std::free(reply);
    return reply != nullptr;
}

}  // namespace

cHeldWindowPicture::cHeldWindowPicture(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    const stXcbCalls* xcb = XcbCalls();
    TRenderer* renderer = TRenderer::GetInstance();
    if (!xcb || !renderer || !window || !IsVideoUsable() || !SDL_GetWindowWMInfo(window, &info) ||
        info.subsystem != SDL_SYSWM_X11) {
        SDL_ClearError();
        return;
    }
    const char* display = DisplayString(info.info.x11.display);
    if (!display || std::strlen(display) >= sizeof m_display) return;
    std::vector<uint32_t> pixels;
    int width = 0, height = 0;
    if (!renderer->ReadScreen(pixels, width, height) || width <= 0 || height <= 0) return;

    xcb_connection_t* connection = xcb->connect(display, nullptr);
    const xcb_window_t target = xcb_window_t(info.info.x11.window);
    xcb_get_geometry_reply_t* geometry =
        xcb->hasError(connection) ? nullptr
                                  : xcb->getGeometryReply(connection, xcb->getGeometry(connection, target), nullptr);
    // Requests are at most this long, in words; a row and the request's head
    // must fit.
    const uint64_t longest = geometry ? uint64_t(xcb->maximumRequestLength(connection)) * 4 : 0;
    const uint64_t row = uint64_t(width) * 4;
    if (geometry && geometry->width == width && geometry->height == height && longest > row + 24 &&
        PixelsAsOurs(*xcb, connection, target, geometry->depth, geometry->root)) {
        const xcb_pixmap_t picture = xcb->generateId(connection);
        const bool made = !xcb->requestCheck(
            connection,
            xcb->createPixmapChecked(connection, geometry->depth, picture, target, uint16_t(width), uint16_t(height)));
        if (made) {
            const xcb_gcontext_t gc = xcb->generateId(connection);
            xcb->createGc(connection, gc, picture, 0, nullptr);
            const int rows = int(std::min<uint64_t>((longest - 24) / row, 1024));
            for (int y = 0; y < height; y += rows) {
                const int band = std::min(rows, height - y);
                xcb->putImage(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, picture, gc, uint16_t(width), uint16_t(band), 0,
                              int16_t(y), 0, geometry->depth, uint32_t(row * uint64_t(band)),
                              reinterpret_cast<const uint8_t*>(pixels.data() + size_t(y) * size_t(width)));
            }
            xcb->freeGc(connection, gc);
            // The window holds the picture: it outlives its name, and this
            // connection.
            const uint32_t background = picture;
            xcb->changeAttributes(connection, target, XCB_CW_BACK_PIXMAP, &background);
            xcb->freePixmap(connection, picture);
            // Shown at once, whenever the frame's own showing comes.
            xcb->clearArea(connection, 0, target, 0, 0, 0, 0);
            m_held = Settle(*xcb, connection);
        }
    }
    std::free(geometry);
    xcb->disconnect(connection);
    if (!m_held) return;
    std::strcpy(m_display, display);
    m_window = target;
}

cHeldWindowPicture::~cHeldWindowPicture() {
    if (!m_held || !IsVideoUsable()) return;
    const stXcbCalls* xcb = XcbCalls();
    xcb_connection_t* connection = xcb->connect(m_display, nullptr);
    if (!xcb->hasError(connection)) {
        const uint32_t none = XCB_BACK_PIXMAP_NONE;
        xcb->changeAttributes(connection, xcb_window_t(m_window), XCB_CW_BACK_PIXMAP, &none);
        Settle(*xcb, connection);
    }
    xcb->disconnect(connection);
}

#else

cHeldWindowPicture::cHeldWindowPicture(SDL_Window*) {}
cHeldWindowPicture::~cHeldWindowPicture() {}

#endif

}  // namespace PG50::desktop
