// SPDX-License-Identifier: MIT
// A window's surface in a shared-memory segment that the X server reads
// straight from: drawing needs no copy, and presenting is one request on the
// backend's own connection (shm_display.h) into the view's own native
// window. The server says when it has read the picture; the next drawing
// waits for that (AwaitReaders), so it never reads a picture half drawn.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "view/winsys/qt/present/picture_output.h"
#include "view/winsys/raster/surface_pixels.h"

class QWidget;
struct xcb_connection_t;

namespace winsys {

class ShmDisplay;
struct Surface;
struct SurfaceDamage;

class ShmPresenter final : public SurfaceMemory, public PictureOutput {
public:
    // For `surface`, shown in `view`. The surface's pixels move into the
    // segment once it is handed this object (SurfacePixels::UseMemory).
    ShmPresenter(ShmDisplay& display, QWidget& view, Surface& surface)
        : m_display(display), m_view(view), m_surface(surface) {}
    // The surface takes its picture back onto the heap, then the last
    // present is waited for, and then the segment goes. All before the
    // view's window goes, which its widget destroys after this object: the
    // server never reads a segment nor draws into a window that is no more.
    ~ShmPresenter() override;
    ShmPresenter(const ShmPresenter&) = delete;
    ShmPresenter& operator=(const ShmPresenter&) = delete;

    Pixel* Allocate(std::size_t count) override;
    void AwaitReaders() override;

    // The surface it shows.
    Surface& Shown() const { return m_surface; }
    // Why the last Allocate or Fits failed.
    const std::string& WhyNot() const { return m_whyNot; }
    // Whether the window takes the segment's pictures: one of the screen's
    // own depth and visual. Asked on the connection that made the window,
    // so that the server has made it before the first present.
    bool Fits(xcb_connection_t* owner, std::uint32_t window);

    // Puts what changed of the surface into the view's window, unless the
    // window is not on screen: minimised, say, it is presented whole again
    // as it is exposed, and what changed meanwhile waits with the surface.
    void Present() override;
    // The surface is whole between frames, and all of it is put again.
    void Expose() override;
    bool NeedsOwnWindow() const override { return true; }
    // The surface made again is in a segment of its own, or on the heap
    // where none could be made.
    bool Follows(std::string& whyNot) const override;

private:
    void Free();
    // Puts the damage's rectangles of the picture, each at its place in the
    // window, unless the connection is gone; the server answers the last.
    void Put(std::uint32_t window, const SurfaceDamage& damage);

    ShmDisplay& m_display;
    QWidget& m_view;
    Surface& m_surface;
    Pixel* m_pixels = nullptr;
    std::size_t m_count = 0;
    std::uint32_t m_segment = 0;
    bool m_pending = false;
    std::uint32_t m_sequence = 0;
    // The window last put into; another one has nothing of the picture yet.
    std::uint32_t m_window = 0;
    std::string m_whyNot;
};

} // namespace winsys
