// SPDX-License-Identifier: MIT
#include "view/winsys/qt/present/picture_output_factory.h"

#include <QGuiApplication>
#include <QString>

#include <cstdint>
#include <utility>

#include "view/winsys/qt/internals/wayland_direct_present.h"
#include "view/winsys/qt/present/toolkit_painting.h"
#include "view/winsys/qt/present/wayland/wayland_presenter.h"
#include "view/winsys/qt/present/x11/shm_display.h"
#include "view/winsys/qt/present/x11/shm_presenter.h"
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

} // namespace winsys
