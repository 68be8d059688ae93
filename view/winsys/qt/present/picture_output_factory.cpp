// SPDX-License-Identifier: MIT
#include "view/winsys/qt/present/picture_output_factory.h"

#include <QGuiApplication>
#include <QString>

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <utility>

#include "view/winsys/qt/internals/wayland_direct_present.h"
#include "view/winsys/qt/present/toolkit_painting.h"
#include "view/winsys/qt/present/wayland/wayland_presenter.h"
#include "view/winsys/qt/present/x11/shm_display.h"
#include "view/winsys/qt/present/x11/shm_presenter.h"
#include "view/winsys/qt/start/startup_messages.h"
#include "view/winsys/qt/windows/client_widget.h"
#include "view/winsys/raster/surface.h"
#include "view/winsys/trace.h"

namespace winsys {

PictureOutputFactory::PictureOutputFactory() = default;

PictureOutputFactory::~PictureOutputFactory() = default;

void PictureOutputFactory::Choose(QtClientWidget& view, Surface& surface) {
    std::string whyNot;
    if (PresentOnWayland(view, surface, whyNot))
        return;
    if (whyNot.empty() && PresentFromSharedMemory(view, surface, whyNot)) {
        ++m_presenters;
        m_shmViews.emplace_back(&view);
        return;
    }
    PaintByToolkit(view, surface, whyNot);
}

void PictureOutputFactory::Follow(QtClientWidget& view, Surface& surface) {
    std::string whyNot;
    const PictureOutput* output = view.Output();
    if (output == nullptr || output->Follows(whyNot))
        return;
    if (m_presenters > 0)
        --m_presenters;
    PaintByToolkit(view, surface, whyNot);
}

void PictureOutputFactory::PaintByToolkit(QtClientWidget& view, Surface& surface,
                                          const std::string& whyNot) {
    TRACE(traceAppMsg, 0, "the toolkit paints the window's picture: " + whyNot);
    // A presenter already given to the view goes here, and the surface with
    // it back onto the heap.
    view.SetOutput(std::make_unique<ToolkitPainting>(view, surface));
    // No presenter is left on the connection: it would stay open, unused,
    // for as long as the program runs.
    if (m_shm != nullptr && m_presenters == 0) {
        m_shm.reset();
        m_shmWhyNot = whyNot;
    }
}

std::string PictureOutputFactory::SwitchedOff() {
    return qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM") ? "QT_XCB_NO_MITSHM is set" : "";
}

bool PictureOutputFactory::PresentOnWayland(QtClientWidget& view, Surface& surface,
                                            std::string& whyNot) {
#if VELMORA_QT_NEEDS_WAYLAND_DIRECT_PRESENT
    if (!QGuiApplication::platformName().startsWith(QLatin1String("wayland")))
        return false;
    auto picture = internals::WaylandPicture::Open(whyNot);
    if (picture == nullptr)
        return false;
    TRACE(traceAppMsg, 0,
          "the window's picture goes to the compositor from the program's own buffers");
    view.SetOutput(std::make_unique<WaylandPresenter>(std::move(picture), view, surface));
    return true;
#else
    (void)view;
    (void)surface;
    (void)whyNot;
    return false;
#endif
}

bool PictureOutputFactory::PresentFromSharedMemory(QtClientWidget& view, Surface& surface,
                                                   std::string& whyNot) {
    if (QGuiApplication::platformName() != QLatin1String("xcb")) {
        whyNot = "the platform is " + QGuiApplication::platformName().toStdString() + ", not X11";
        return false;
    }
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!m_shmTried) {
        m_shmTried = true;
        m_shmWhyNot = SwitchedOff();
        if (m_shmWhyNot.empty())
            m_shm = ShmDisplay::Open(x11 != nullptr ? x11->display() : nullptr, m_shmWhyNot);
        // The call that finds the break may be a present's own, whose
        // presenter is still at work.
        if (m_shm != nullptr)
            m_shm->OnBreak([this] {
                QMetaObject::invokeMethod(
                    &m_afterBreak, [this] { LostSharedMemory(); }, Qt::QueuedConnection);
            });
    }
    if (m_shm == nullptr) {
        whyNot = m_shmWhyNot;
        return false;
    }
    auto presenter = std::make_unique<ShmPresenter>(*m_shm, view, surface);
    if (!surface.pixels.UseMemory(presenter.get())) {
        whyNot = presenter->WhyNot();
        return false;
    }
    // The view gets its native window now, before the top-level window is
    // mapped, so that it appears with it.
    ShmPresenter& shown = *presenter;
    view.SetOutput(std::move(presenter));
    if (x11 == nullptr) {
        whyNot = "the toolkit's X connection is not to be had";
        return false;
    }
    if (!shown.Fits(x11->connection(), std::uint32_t(view.winId()))) {
        whyNot = shown.WhyNot();
        return false;
    }
    return true;
}

void PictureOutputFactory::LostSharedMemory() {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t* toolkit = x11 != nullptr ? x11->connection() : nullptr;
    // The server closes every connection as it ends, the presenters' among
    // them: one answer on the toolkit's tells a connection killed alone from
    // a server gone, which the toolkit would find as well, and say again.
    if (toolkit != nullptr)
        std::free(xcb_get_input_focus_reply(toolkit, xcb_get_input_focus(toolkit), nullptr));
    if (toolkit == nullptr || xcb_connection_has_error(toolkit) != 0)
        Fail("lost the connection to " + DisplayName());
    SayOnceStarted("lost the picture's connection to " + DisplayName() +
                   "; the toolkit paints the picture from now on");
    const std::string why = "the connection to the display broke";
    for (const QPointer<QtClientWidget>& view : std::exchange(m_shmViews, {})) {
        const auto* presenter =
            view != nullptr ? dynamic_cast<const ShmPresenter*>(view->Output()) : nullptr;
        if (presenter == nullptr)
            continue;
        if (m_presenters > 0)
            --m_presenters;
        PaintByToolkit(*view, presenter->Shown(), why);
        // What the presenter last put may never have reached the window.
        view->update();
    }
    // The windows after them never try the connection again.
    m_shm.reset();
    m_shmWhyNot = why;
}

} // namespace winsys
