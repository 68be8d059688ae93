// SPDX-License-Identifier: MIT
#include "view/winsys/qt/present/wayland/wayland_presenter.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QWindow>

#include <algorithm>
#include <cstring>
#include <functional>
#include <utility>

#include "view/winsys/qt/internals/wayland_direct_present.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/raster/damage_puts.h"
#include "view/winsys/trace.h"

namespace winsys {
namespace {

class HideWatch final : public QObject {
public:
    HideWatch(QWindow& window, std::function<void()> hidden)
        : QObject(&window), m_hidden(std::move(hidden)) {
        window.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Hide)
            m_hidden();
        return false;
    }

private:
    std::function<void()> m_hidden;
};

} // namespace

void DamageList::Add(const SurfaceDamage& damage) {
    for (const PixelRect& r : damage.Rects())
        Add(r);
}

void DamageList::Add(const PixelRect& rect) {
    if (m_whole || rect.left >= rect.right || rect.top >= rect.bottom)
        return;
    const auto inside = [](const PixelRect& a, const PixelRect& b) {
        return a.left >= b.left && a.top >= b.top && a.right <= b.right && a.bottom <= b.bottom;
    };
    // The frames before rewrote mostly the same blocks: a rectangle is
    // copied once, however many frames it changed in.
    int kept = 0;
    for (int i = 0; i < m_count; ++i) {
        if (inside(rect, m_rects[std::size_t(i)]))
            return;
        if (!inside(m_rects[std::size_t(i)], rect))
            m_rects[std::size_t(kept++)] = m_rects[std::size_t(i)];
    }
    m_count = kept;
    if (m_count < kMaxRects) {
        m_rects[std::size_t(m_count++)] = rect;
        return;
    }
    // Full: the bounds of all, which a copy still costs less than the whole.
    PixelRect bounds = rect;
    for (const PixelRect& r : Rects())
        bounds = {std::min(bounds.left, r.left), std::min(bounds.top, r.top),
                  std::max(bounds.right, r.right), std::max(bounds.bottom, r.bottom)};
    m_rects[0] = bounds;
    m_count = 1;
}

void DamageList::All(int width, int height) {
    Clear();
    Add(PixelRect{0, 0, width, height});
    m_whole = true;
}

WaylandPresenter::WaylandPresenter(std::unique_ptr<internals::WaylandPicture> picture,
                                   QtClientWidget& view, Surface& surface)
    : m_picture(std::move(picture)), m_view(view), m_surface(surface), m_painting(view, surface) {
    m_drain = QObject::connect(QAbstractEventDispatcher::instance(),
                               &QAbstractEventDispatcher::aboutToBlock,
                               QCoreApplication::instance(), [this] {
                                   if (m_pending && m_picture != nullptr) {
                                       m_picture->Read();
                                       ShowFrame();
                                   }
                               });
}

WaylandPresenter::~WaylandPresenter() {
    QObject::disconnect(m_drain);
    delete m_hideWatch.data();
}

void WaylandPresenter::GiveUp(const std::string& why) {
    TRACE(traceAppMsg, 0, "the toolkit paints the window's picture: " + why);
    m_picture.reset();
    m_pending = false;
    m_view.update();
}

void WaylandPresenter::Lost() {
    if (m_picture != nullptr)
        m_picture->Detach();
    m_pending = false;
}

bool WaylandPresenter::Unfit(const std::string& why) {
    if (why != m_unfit)
        TRACE(traceAppMsg, 0, "the toolkit paints the window's picture: " + why);
    m_unfit = why;
    if (m_picture->Attached()) {
        Lost();
        m_view.update();
    }
    return false;
}

bool WaylandPresenter::Direct() {
    if (m_picture == nullptr)
        return false;
    QWidget* top = m_view.window();
    QWindow* window = top != nullptr ? top->windowHandle() : nullptr;
    if (window == nullptr || window->handle() == nullptr)
        return false;
    const int scale = internals::WaylandPicture::BufferScale(*window);
    if (scale == 0)
        return Unfit("the compositor's scale of the window is not a whole number");
    std::string whyNot;
    if (!m_picture->Attached()) {
        if (!m_picture->Attach(window, whyNot)) {
            if (!whyNot.empty())
                GiveUp(whyNot);
            return false;
        }
        if (m_hideWatch.isNull())
            m_hideWatch = new HideWatch(*window, [this] { Lost(); });
    }
    // A new place shows once the toolkit commits the window's surface.
    const QPoint origin = m_view.PictureOrigin();
    bool moved = false;
    if (!m_picture->Place(*window, origin.x(), origin.y(), scale, moved))
        return Unfit("the picture's corner is outside the window's content");
    if (m_picture->Size(m_surface.width, m_surface.height, scale, whyNot)) {
        for (DamageList& missing : m_missing)
            missing.All(m_surface.width, m_surface.height);
        m_unshown.All(m_surface.width, m_surface.height);
    } else if (!whyNot.empty()) {
        GiveUp(whyNot);
        return false;
    }
    m_unfit.clear();
    if (moved)
        m_view.update();
    return true;
}

void WaylandPresenter::ShowFrame() {
    // Joined as the X11 present joins its puts: the box around a few near
    // rectangles, copied once and damaged once, cost the program and weston
    // less a tick than the rectangles apart (bench/README.md, "The damage's
    // joins").
    const SurfaceDamage damage = CoalesceDamage(m_surface.TakeDamage(), kPutPixels);
    for (DamageList& missing : m_missing)
        missing.Add(damage);
    m_unshown.Add(damage);
    m_picture->Read();
    const int buffer = m_picture->FreeBuffer();
    m_pending = buffer < 0 && !m_unshown.Empty();
    if (buffer < 0 || m_unshown.Empty())
        return;
    // The pixels through const access only: reading them is no write.
    const Surface& shown = m_surface;
    const int width = m_picture->Width();
    const int padX = m_picture->PadX();
    const int padY = m_picture->PadY();
    // The picture's top-left pixel in the buffer, past its padding.
    Pixel* to =
        m_picture->Pixels(buffer) + std::size_t(padY) * std::size_t(width) + std::size_t(padX);
    for (const PixelRect& r : m_missing[std::size_t(buffer)].Rects()) {
        const int right = std::min(r.right, std::min(width - padX, shown.width));
        const int bottom = std::min(r.bottom, std::min(m_picture->Height() - padY, shown.height));
        const int left = std::max(r.left, 0);
        if (left >= right)
            continue;
        for (int y = std::max(r.top, 0); y < bottom; ++y) {
            Pixel* row = to + std::size_t(y) * std::size_t(width) + std::size_t(left);
            const Pixel* from =
                shown.pixels.data() + std::size_t(y) * std::size_t(shown.width) + std::size_t(left);
            const auto count = std::size_t(right - left);
            if (!m_picture->Padded()) {
                std::memcpy(row, from, count * sizeof(Pixel));
                continue;
            }
            // The padded buffers take the alpha, which the picture's pixels
            // need not hold: every one of them is opaque.
            for (std::size_t i = 0; i < count; ++i)
                row[i] = from[i] | 0xFF000000u;
        }
    }
    m_missing[std::size_t(buffer)].Clear();
    m_picture->Show(buffer, m_unshown.Rects());
    m_unshown.Clear();
}

void WaylandPresenter::Present() {
    if (!Direct()) {
        m_painting.Present();
        return;
    }
    ShowFrame();
}

void WaylandPresenter::Expose() {
    // On the subsurface the picture is whole between frames; below it the
    // toolkit's window needs nothing painted.
    if (Direct()) {
        ShowFrame();
        return;
    }
    m_painting.Expose();
}

} // namespace winsys
