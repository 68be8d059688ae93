// SPDX-License-Identifier: MIT
#include "view/winsys/qt/present/x11/shm_presenter.h"

#include <QWidget>
#include <QWindow>

#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <sys/mman.h>

#include <cstdlib>
#include <limits>

#include "view/winsys/qt/present/x11/shared_memory.h"
#include "view/winsys/qt/present/x11/shm_display.h"
#include "view/winsys/raster/damage_puts.h"
#include "view/winsys/raster/surface.h"

namespace winsys {

ShmPresenter::~ShmPresenter() {
    if (m_surface.pixels.Memory() == this)
        m_surface.pixels.UseMemory(nullptr);
    Free();
}

void ShmPresenter::Free() {
    AwaitReaders();
    if (m_segment != 0 && !m_display.Broken()) {
        xcb_shm_detach(m_display.Connection(), m_segment);
        xcb_flush(m_display.Connection());
    }
    // The server maps the file on its own, so the program's mapping may go
    // as soon as it has no more use for it.
    if (m_pixels != nullptr)
        munmap(m_pixels, m_count * sizeof(Pixel));
    m_pixels = nullptr;
    m_count = 0;
    m_segment = 0;
}

Pixel* ShmPresenter::Allocate(std::size_t count) {
    Free();
    xcb_connection_t* c = m_display.Connection();
    if (m_display.Broken()) {
        m_whyNot = "the connection to the display broke";
        return nullptr;
    }
    if (count == 0 || count > std::numeric_limits<std::uint32_t>::max() / sizeof(Pixel)) {
        m_whyNot = "the surface has no size a segment can take";
        return nullptr;
    }
    const std::size_t bytes = count * sizeof(Pixel);
    int fd = -1;
    void* mapped = MapSharedMemory("velmora-surface", bytes, fd, m_whyNot);
    if (mapped == nullptr)
        return nullptr;
    // The library sends the descriptor with the request and closes it. The
    // server only reads the segment.
    const std::uint32_t segment = xcb_generate_id(c);
    xcb_generic_error_t* error = xcb_request_check(c, xcb_shm_attach_fd_checked(c, segment, fd, 1));
    if (error != nullptr || m_display.Broken()) {
        m_whyNot = "the display cannot attach the shared memory (" +
                   (error != nullptr ? XErrorText(error) : "the connection broke") + ")";
        std::free(error);
        munmap(mapped, bytes);
        return nullptr;
    }
    m_pixels = static_cast<Pixel*>(mapped);
    m_count = count;
    m_segment = segment;
    return m_pixels;
}

bool ShmPresenter::Fits(xcb_connection_t* owner, std::uint32_t window) {
    // Errors come back here, not among the connection's events, which the
    // toolkit reads and reports.
    xcb_generic_error_t* errors[2] = {nullptr, nullptr};
    xcb_get_window_attributes_reply_t* attributes = xcb_get_window_attributes_reply(
        owner, xcb_get_window_attributes(owner, window), &errors[0]);
    xcb_get_geometry_reply_t* geometry =
        xcb_get_geometry_reply(owner, xcb_get_geometry(owner, window), &errors[1]);
    bool fits = false;
    if (attributes == nullptr)
        m_whyNot =
            "the display does not tell the window's attributes (" + XErrorText(errors[0]) + ")";
    else if (geometry == nullptr)
        m_whyNot = "the display does not tell the window's depth (" + XErrorText(errors[1]) + ")";
    else if (attributes->visual != m_display.Visual() || geometry->depth != m_display.Depth())
        m_whyNot = "the window's visual is not the screen's";
    else
        fits = true;
    std::free(attributes);
    std::free(geometry);
    std::free(errors[0]);
    std::free(errors[1]);
    return fits;
}

bool ShmPresenter::Follows(std::string& whyNot) const {
    if (m_surface.pixels.Memory() == this)
        return true;
    whyNot = m_whyNot;
    return false;
}

void ShmPresenter::AwaitReaders() {
    if (!m_pending)
        return;
    // Most often the answer is in by now, and reading it costs no wait.
    m_display.WaitFor(m_sequence);
    m_pending = false;
}

void ShmPresenter::Present() {
    const QWindow* handle = m_view.windowHandle();
    if (handle == nullptr || !handle->isExposed())
        return;
    const auto window = std::uint32_t(m_view.internalWinId());
    if (window != m_window)
        m_surface.DamageAll();
    Put(window, CoalesceDamage(m_surface.TakeDamage(), kPutPixels));
}

void ShmPresenter::Expose() {
    m_surface.DamageAll();
    Present();
}

void ShmPresenter::Put(std::uint32_t window, const SurfaceDamage& damage) {
    const int width = m_surface.width, height = m_surface.height;
    if (m_pixels == nullptr || width <= 0 || height <= 0 ||
        std::size_t(width) * std::size_t(height) > m_count || m_display.Broken() ||
        damage.count == 0)
        return;
    xcb_connection_t* c = m_display.Connection();
    // The server carries out the puts in order, so the answer to the last
    // one, asked for with send_event, says it has read them all.
    xcb_void_cookie_t put{};
    for (int i = 0; i < damage.count; ++i) {
        const PixelRect& r = damage.rects[std::size_t(i)];
        put = xcb_shm_put_image(c, window, m_display.Context(), std::uint16_t(width),
                                std::uint16_t(height), std::uint16_t(r.left), std::uint16_t(r.top),
                                std::uint16_t(r.right - r.left), std::uint16_t(r.bottom - r.top),
                                std::int16_t(r.left), std::int16_t(r.top), m_display.Depth(),
                                XCB_IMAGE_FORMAT_Z_PIXMAP, i + 1 == damage.count ? 1 : 0, m_segment,
                                0);
    }
    // A connection the server has closed is found here, as the puts fail to
    // go out, rather than at the next frame.
    xcb_flush(c);
    if (m_display.Broken())
        return;
    m_sequence = put.sequence;
    m_pending = true;
    m_window = window;
}

} // namespace winsys
