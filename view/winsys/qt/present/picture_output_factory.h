// SPDX-License-Identifier: MIT
// The choice of how a picture view shows its surface (picture_output.h),
// made in this one place, once per window, as the window is first shown:
// the connection, the segment and the view's native window cost start-up
// time that a window not yet on screen has no need of.
#pragma once

#include <QObject>
#include <QPointer>

#include <memory>
#include <string>
#include <vector>

namespace winsys {

struct Surface;
class QtClientWidget;
class ShmDisplay;

class PictureOutputFactory {
public:
    PictureOutputFactory();
    ~PictureOutputFactory();
    PictureOutputFactory(const PictureOutputFactory&) = delete;
    PictureOutputFactory& operator=(const PictureOutputFactory&) = delete;

    // Gives the view its output. On Wayland the compositor takes the surface
    // from buffers of the program's own (wayland_presenter.h). The X
    // server takes the surface straight from shared memory on X11 with
    // MIT-SHM, at any scale, unless the toolkit's own switch against the
    // extension is set (SwitchedOff), and when the segment can be made and
    // attached and the view's window takes its pictures. Otherwise the
    // toolkit paints it, and the debug trace says why.
    void Choose(QtClientWidget& view, Surface& surface);
    // The view's surface was made again at a new scale: where its output no
    // longer shows it, a segment of the new size not to be had, say, the
    // toolkit paints it from now on, and the debug trace says why.
    void Follow(QtClientWidget& view, Surface& surface);

    // Why the toolkit's switch keeps the picture off shared memory, read as
    // its X11 platform reads it: QT_XCB_NO_MITSHM set, to any value, even
    // empty or "0". Empty while it is not set.
    static std::string SwitchedOff();

private:
    // The toolkit paints the view's picture, for the reason given.
    void PaintByToolkit(QtClientWidget& view, Surface& surface, const std::string& whyNot);
    // On Wayland, the program's own buffers on a subsurface of the window:
    // false elsewhere, and with the reason where the compositor lacks what
    // they need.
    bool PresentOnWayland(QtClientWidget& view, Surface& surface, std::string& whyNot);
    // False, with the reason, when the presenter is not to be had; it may
    // have been given to the view already.
    bool PresentFromSharedMemory(QtClientWidget& view, Surface& surface, std::string& whyNot);
    // The presenters' connection broke while the toolkit's lives on: said
    // once, and every window it presented is painted by the toolkit from now
    // on, as are those after them. Where the toolkit's connection is gone
    // too, the program ends as it does for the toolkit's.
    void LostSharedMemory();

    // The connection that the presenters share, made for the first of them
    // and outliving them all. Where the window it was made for is painted
    // by the toolkit after all, it closes again at once, and the windows
    // after it are painted too, for the same reason.
    std::unique_ptr<ShmDisplay> m_shm;
    bool m_shmTried = false;
    // The presenters given out and not since replaced by the toolkit's painting.
    int m_presenters = 0;
    std::string m_shmWhyNot;
    // The views given a presenter, which may since have gone or been given
    // the toolkit's painting.
    std::vector<QPointer<QtClientWidget>> m_shmViews;
    // What the presenters' connection breaking sets going runs after the
    // call that found the break, never after the factory.
    QObject m_afterBreak;
};

} // namespace winsys
