// SPDX-License-Identifier: MIT
// The client area of a window, the picture view: shows the CWnd's surface
// through its output (picture_output.h) and maps between client pixels
// and its own. It reports the left button in client pixels, with its hold
// (picture_hold.h), passes on the keys that move about the picture and
// press in it (picture_keys.h), and offers the window's description of
// its painted parts to assistive technologies.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <vector>

#include "view/winsys/accessible.h"
#include "view/winsys/qt/input/picture_hold.h"
#include "view/winsys/qt/input/picture_keys.h"
#include "view/winsys/qt/present/picture_output.h"

namespace winsys {

struct Surface;
class QtTopLevelWidget;

class QtClientWidget : public QWidget {
    Q_OBJECT

public:
    QtClientWidget(QtTopLevelWidget& window, const Surface& surface, QSize size, bool showsSurface);

    // Puts the surface on screen now.
    void Present();
    // Whether the widget shows the CWnd's picture, rather than holding controls.
    bool ShowsSurface() const { return m_showsSurface; }
    // What shows the surface from now on (picture_output.h); none, and
    // nothing is shown, until the window is first shown. The widget becomes
    // a native window of its own if the output needs one.
    void SetOutput(std::unique_ptr<PictureOutput> output);
    // Null until then, and once detached.
    const PictureOutput* Output() const { return m_output.get(); }
    // The window's scale changed: a native window of the widget's own takes
    // the device size and place of the widget at the new scale, which the
    // toolkit leaves as they were.
    void FollowScale();
    QPaintEngine* paintEngine() const override;

    // The client pixel under a position in this widget's logical coordinates:
    // the logical pixel whose device span (device_scale.h) holds the device
    // pixel there.
    QPoint ToClient(QPointF position) const;
    // Device pixels per client pixel: the scale the surface is drawn at.
    double Scale() const;
    // The widget's corner in device pixels of its window: a fraction on a
    // screen scaled by a fraction, below a menu bar of an odd height.
    QPointF DeviceCorner() const;
    // Where the picture starts, in whole device pixels of the window: the
    // first of the widget's own, as the toolkit rounds its corner.
    QPoint PictureOrigin() const;
    // Where a client rectangle is shown, in the screen's logical pixels.
    QRect ToScreen(const CRect& rect) const;

    // The hold's button-up that will never come (PictureHold::End).
    void EndHold() { m_hold.End(); }
    // The window lost the focus or the activation (PictureHold::FocusLeft).
    void FocusLeft() { m_hold.FocusLeft(); }
    // The window is being torn down: a hold ends without a message, the
    // widget no longer reaches the top-level widget or the surface, and its
    // output goes, before the window does.
    void Detach();

    // To the CWnd, unless the window has let go of it; input only while the
    // window takes input.
    void Send(UINT message, WPARAM wParam, LPARAM lParam);
    void SendInput(UINT message, WPARAM wParam, LPARAM lParam);

    // The window's painted parts, and the one with the keyboard focus (-1
    // for none), as the CWnd describes them; none once detached.
    const std::vector<AccessiblePart>& AccessibleParts() const;
    int AccessibleFocus() const;
    // The CWnd described them anew, or moved the focus among them.
    void AccessiblePartsChanged();
    void AccessibleFocusChanged();
    // An assistive technology did the part's action.
    void PressPart(int part);

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    // Where a mouse event is on the picture: its client pixel, and whether
    // the picture is shown under it at all.
    struct PointerPlace {
        QPoint client;
        bool overPicture;
    };
    // The server gives the pointer's events to the widget's own native
    // window, where it has one, or to the top-level window: where another
    // client has unmapped the widget's, say, or under a grab of the
    // top-level's. Each is mapped from the window it came through, and one
    // that came through the top-level window while the widget's own is not
    // shown is over no picture.
    PointerPlace PlaceOf(const QMouseEvent& event) const;
    // As ToClient, from a position in the widget's own native window, or
    // in the widget's logical coordinates of the top-level window.
    QPoint ToClient(QPointF position, bool inOwnWindow) const;

    // Null once detached.
    QtTopLevelWidget* m_window;
    const Surface* m_surface;
    bool m_showsSurface;
    PictureHold m_hold{*this};
    PictureKeys m_keys{*this};
    // Destroyed before the widget's native window.
    std::unique_ptr<PictureOutput> m_output;
};

} // namespace winsys
