// SPDX-License-Identifier: MIT
#include "view/winsys/qt/present/x11/shm_display.h"

#include <X11/Xlib.h>
#include <xcb/shm.h>

#include <poll.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace winsys {
namespace {

// The surface's pixels are 32-bit words 0xAARRGGBB in the machine's order.
constexpr std::uint32_t kRed = 0xFF0000u, kGreen = 0xFF00u, kBlue = 0xFFu;

const xcb_screen_t* ScreenOf(const xcb_setup_t* setup, int number) {
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; it.rem > 0; xcb_screen_next(&it), ++i)
        if (i == number)
            return it.data;
    return nullptr;
}

const xcb_visualtype_t* VisualOf(const xcb_screen_t* screen, xcb_visualid_t id,
                                 std::uint8_t* depth) {
    for (xcb_depth_iterator_t d = xcb_screen_allowed_depths_iterator(screen); d.rem > 0;
         xcb_depth_next(&d)) {
        for (xcb_visualtype_iterator_t v = xcb_depth_visuals_iterator(d.data); v.rem > 0;
             xcb_visualtype_next(&v)) {
            if (v.data->visual_id == id) {
                *depth = d.data->depth;
                return v.data;
            }
        }
    }
    return nullptr;
}

int BitsPerPixel(const xcb_setup_t* setup, std::uint8_t depth) {
    for (xcb_format_iterator_t f = xcb_setup_pixmap_formats_iterator(setup); f.rem > 0;
         xcb_format_next(&f))
        if (f.data->depth == depth)
            return f.data->bits_per_pixel;
    return 0;
}

// Why xcb_connect gave a broken connection.
std::string ConnectionErrorText(int error) {
    switch (error) {
    case XCB_CONN_ERROR:
        return "a socket or stream error";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT:
        return "no memory for it";
    case XCB_CONN_CLOSED_PARSE_ERR:
        return "the display's name does not parse";
    case XCB_CONN_CLOSED_INVALID_SCREEN:
        return "the display has no such screen";
    default:
        return "error " + std::to_string(error);
    }
}

bool LittleEndian() {
    const std::uint32_t one = 1;
    return *reinterpret_cast<const unsigned char*>(&one) == 1;
}

} // namespace

std::string XErrorText(const xcb_generic_error_t* error) {
    if (error == nullptr)
        return "no answer came";
    return "X error " + std::to_string(error->error_code) + ", request " +
           std::to_string(error->major_code) + "." + std::to_string(error->minor_code);
}

ShmDisplay::ShmDisplay(xcb_connection_t* connection) : m_connection(connection) {}

ShmDisplay::~ShmDisplay() {
    // A break found on the way out is nobody's to handle.
    m_broke = nullptr;
    if (m_context != 0 && !Broken())
        xcb_free_gc(m_connection, m_context);
    xcb_disconnect(m_connection);
}

std::unique_ptr<ShmDisplay> ShmDisplay::Open(void* xlibDisplay, std::string& whyNot) {
    // The name the toolkit opened, which may have come from its -display
    // argument rather than from $DISPLAY.
    const char* name =
        xlibDisplay != nullptr ? DisplayString(static_cast<Display*>(xlibDisplay)) : nullptr;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(name, &screenNumber);
    // The object owns the connection from here, broken or not.
    std::unique_ptr<ShmDisplay> display(new ShmDisplay(connection));
    if (const int error = xcb_connection_has_error(connection); error != 0) {
        whyNot = "cannot connect to the display a second time (xcb_connect: " +
                 ConnectionErrorText(error) + ")";
        return nullptr;
    }
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);
    if (shm == nullptr || !shm->present) {
        whyNot = "the display has no MIT-SHM extension";
        return nullptr;
    }
    // Attaching a file descriptor came with version 1.2.
    xcb_generic_error_t* error = nullptr;
    xcb_shm_query_version_reply_t* version =
        xcb_shm_query_version_reply(connection, xcb_shm_query_version(connection), &error);
    if (version == nullptr) {
        whyNot = "the display does not tell its MIT-SHM version (" + XErrorText(error) + ")";
        std::free(error);
        return nullptr;
    }
    const bool fds =
        version->major_version > 1 || (version->major_version == 1 && version->minor_version >= 2);
    std::free(version);
    if (!fds) {
        whyNot = "the display's MIT-SHM extension takes no file descriptors";
        return nullptr;
    }

    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = ScreenOf(setup, screenNumber);
    std::uint8_t depth = 0;
    const xcb_visualtype_t* visual =
        screen != nullptr ? VisualOf(screen, screen->root_visual, &depth) : nullptr;
    if (visual == nullptr || visual->_class != XCB_VISUAL_CLASS_TRUE_COLOR ||
        visual->red_mask != kRed || visual->green_mask != kGreen || visual->blue_mask != kBlue ||
        BitsPerPixel(setup, depth) != 32 ||
        (setup->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST) != LittleEndian()) {
        whyNot = "the screen's pixels are not laid out as the surface's";
        return nullptr;
    }
    display->m_depth = depth;
    display->m_visual = screen->root_visual;
    display->m_context = xcb_generate_id(connection);
    const std::uint32_t noExposures = 0;
    xcb_create_gc(connection, display->m_context, screen->root, XCB_GC_GRAPHICS_EXPOSURES,
                  &noExposures);
    return display;
}

bool ShmDisplay::Broken() {
    if (xcb_connection_has_error(m_connection) == 0)
        return false;
    if (m_broke != nullptr)
        std::exchange(m_broke, nullptr)();
    return true;
}

bool ShmDisplay::Answered(std::uint32_t sequence) const {
    // Sequence numbers wrap round; the latest answer is never far ahead.
    return m_anyAnswered && std::int32_t(m_answered - sequence) >= 0;
}

void ShmDisplay::Read() {
    // One read of the socket; what it brought is then taken from the queue,
    // without reading again only to find nothing more.
    xcb_generic_event_t* event = xcb_poll_for_event(m_connection);
    for (; event != nullptr; event = xcb_poll_for_queued_event(m_connection)) {
        // The server carries out requests in order: whatever it sends tells
        // that every request up to that one is done.
        if (!m_anyAnswered || std::int32_t(event->full_sequence - m_answered) > 0)
            m_answered = event->full_sequence;
        m_anyAnswered = true;
        if (event->response_type == 0) {
            const auto* error = reinterpret_cast<const xcb_generic_error_t*>(event);
            std::fprintf(stderr,
                         "velmora: the X server refused a request to present the window: error "
                         "%u, request %u.%u, resource 0x%x\n",
                         unsigned(error->error_code), unsigned(error->major_code),
                         unsigned(error->minor_code), unsigned(error->resource_id));
        }
        std::free(event);
    }
}

bool ShmDisplay::WaitFor(std::uint32_t sequence) {
    // A server that is alive answers every request, with an error if it
    // must; one that is stopped holds the drawing up until it goes on, as
    // the toolkit's own presents did. One that goes away breaks the
    // connection, and the wait ends.
    for (;;) {
        Read();
        if (Answered(sequence))
            return true;
        if (Broken())
            return false;
        pollfd readable = {xcb_get_file_descriptor(m_connection), POLLIN, 0};
        poll(&readable, 1, -1);
    }
}

} // namespace winsys
