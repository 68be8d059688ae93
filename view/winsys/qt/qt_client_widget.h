// The client area of a window: shows the CWnd's surface at an integer scale
// and reports the left button in client pixels. It ends a hold itself when
// the button's release can no longer arrive. It passes on the keys that move
// about the picture and press in it, Tab, the arrows and Space, and keeps the
// window's description of its painted parts for assistive technologies.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <vector>

#include "view/winsys/accessible.h"

namespace winsys {

struct Surface;
class QtTopLevelWidget;

class QtClientWidget : public QWidget {
    Q_OBJECT

public:
    QtClientWidget(QtTopLevelWidget& window, const Surface& surface, QSize size, bool showsSurface);

    // The client pixel under a position in this widget's logical coordinates:
    // the one whose block holds the device pixel there.
    QPoint ToClient(QPointF position) const;
    // Device pixels per surface pixel: whole numbers only, so the picture stays crisp.
    int Scale() const;
    // The button-up that will never come: the pointer grab is gone while the
    // left button is held, so the window ends the hold itself, once.
    void EndHold();
    // The window is being torn down: a hold ends without a message, and the
    // widget no longer reaches the top-level widget or the surface.
    void Detach();

    // Where a client rectangle is shown, in the screen's logical pixels.
    QRect ToScreen(const CRect& rect) const;
    // The window's painted parts, and the one with the keyboard focus (-1
    // for none), as the CWnd describes them.
    void SetAccessibleParts(const std::vector<AccessiblePart>& parts);
    void SetAccessibleFocus(int part);
    const std::vector<AccessiblePart>& AccessibleParts() const { return m_parts; }
    int AccessibleFocus() const { return m_focusPart; }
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
    void changeEvent(QEvent* event) override;

private:
    // The widget's corner in device pixels of its window: a fraction on a
    // screen scaled by a fraction, below a menu bar of an odd height.
    QPointF DeviceCorner() const;
    // Where the picture starts, in whole device pixels of the window.
    QPoint PictureOrigin() const;
    // The exact position of a mouse event in this widget's logical coordinates;
    // the event's own position is rounded to a logical pixel.
    QPointF PositionOf(const QMouseEvent& event) const;
    // To the CWnd, unless the window has let go of it.
    void Send(UINT message, WPARAM wParam, LPARAM lParam);
    // Sends a key of the picture's own to the CWnd; false for any other key.
    bool SendKey(QKeyEvent* event);

    // Null once detached.
    QtTopLevelWidget* m_window;
    const Surface* m_surface;
    bool m_showsSurface;
    bool m_leftHeld = false;
    QPoint m_lastPoint;
    std::vector<AccessiblePart> m_parts;
    int m_focusPart = -1;
};

} // namespace winsys
