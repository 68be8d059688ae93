// SPDX-License-Identifier: MIT
// The picture on Wayland from buffers of the program's own, shown on a
// subsurface of the window (internals/wayland_direct_present.h): a frame is a
// copy of the rectangles that changed into a buffer the compositor has
// released, and one commit of them as its damage. The surface stays on the
// heap, so drawing never waits for the compositor: with both buffers held,
// a third takes the frame, and only with all three held does the frame wait
// until one is released. At a device pixel ratio that is not whole (the
// toolkit's own scaling, QT_SCALE_FACTOR, on the compositor's whole scale)
// the picture's corner may fall inside a pixel of the window's surface: the
// buffers then begin with transparent pixels before it, so that the picture
// still starts at its device pixel. Where the window's surface cannot be
// had, or where the compositor's scale of the window is not a whole number,
// the toolkit paints the picture instead, and the debug trace says why.
#pragma once

#include <QMetaObject>
#include <QPointer>

#include <array>
#include <memory>
#include <span>
#include <string>

#include "view/winsys/qt/internals/wayland_direct_present.h"
#include "view/winsys/qt/present/picture_output.h"
#include "view/winsys/qt/present/toolkit_painting.h"
#include "view/winsys/raster/surface.h"

class QObject;

namespace winsys {

class QtClientWidget;

// Rectangles of pixels gathered over frames, none inside another: up to a
// limit, then their bounds.
class DamageList {
public:
    static constexpr int kMaxRects = 2 * SurfaceDamage::kMaxRects;

    void Add(const SurfaceDamage& damage);
    void Add(const PixelRect& rect);
    // Everything, for a buffer whose pixels are unknown: what is added
    // after it, until Clear, is in it already.
    void All(int width, int height);
    void Clear() {
        m_count = 0;
        m_whole = false;
    }
    bool Empty() const { return m_count == 0; }
    std::span<const PixelRect> Rects() const { return {m_rects.data(), std::size_t(m_count)}; }

private:
    int m_count = 0;
    bool m_whole = false;
    std::array<PixelRect, kMaxRects> m_rects{};
};

class WaylandPresenter final : public PictureOutput {
public:
    WaylandPresenter(std::unique_ptr<internals::WaylandPicture> picture, QtClientWidget& view,
                     Surface& surface);
    // The subsurface and the buffers go before the view's window does.
    ~WaylandPresenter() override;
    WaylandPresenter(const WaylandPresenter&) = delete;
    WaylandPresenter& operator=(const WaylandPresenter&) = delete;

    void Present() override;
    void Expose() override;
    bool NeedsOwnWindow() const override { return false; }

private:
    // Whether the frame goes to the subsurface, which is made when the
    // window's surface is first to be had.
    bool Direct();
    // For good: the toolkit paints from now on.
    void GiveUp(const std::string& why);
    // For now, as at a scale that leaves the picture's pixels across those
    // of the window's surface: the toolkit paints until the window fits
    // again. Said once for each new reason.
    bool Unfit(const std::string& why);
    // The surface's changes into a released buffer, shown; kept pending
    // while none is released.
    void ShowFrame();
    void Lost();

    std::unique_ptr<internals::WaylandPicture> m_picture;
    QtClientWidget& m_view;
    Surface& m_surface;
    ToolkitPainting m_painting;
    // Per buffer, what it lacks of the surface; and what changed since the
    // last commit, for the compositor.
    std::array<DamageList, internals::WaylandPicture::kBuffers> m_missing;
    DamageList m_unshown;
    bool m_pending = false;
    std::string m_unfit;
    // Drains the program's queue as the event loop goes idle, for a frame
    // that waits for a buffer.
    QMetaObject::Connection m_drain;
    // Lets go of the subsurface as the window hides, with its surface.
    QPointer<QObject> m_hideWatch;
};

} // namespace winsys
