// The client area of a window: shows the CWnd's surface at an integer scale
// and reports the left button in client pixels. A hold of the left button
// ends with its release wherever that happens, also while a modal box blocks
// the window, and the window ends it itself when the release can no longer
// arrive. It passes on the keys that move about the picture and press in it,
// Tab, the arrows and Space, and keeps the window's description of its
// painted parts for assistive technologies.
#pragma once

#include <QPoint>
#include <QRect>
#include <QWidget>

#include <memory>
#include <set>
#include <vector>

#include "view/winsys/accessible.h"
#include "view/winsys/qt/qt_picture_output.h"

namespace winsys {

struct Surface;
class QtTopLevelWidget;

class QtClientWidget : public QWidget {
    Q_OBJECT

public:
    QtClientWidget(QtTopLevelWidget& window, const Surface& surface, QSize size, bool showsSurface);

    // Puts the surface on screen now.
    void Present();
    // What shows the surface from now on (qt_picture_output.h); none, and
    // nothing is shown, until the window is first shown. The widget becomes
    // a native window of its own if the output needs one.
    void SetOutput(std::unique_ptr<PictureOutput> output);
    QPaintEngine* paintEngine() const override;

    // The client pixel under a position in this widget's logical coordinates:
    // the one whose block holds the device pixel there.
    QPoint ToClient(QPointF position) const;
    // Device pixels per surface pixel: whole numbers only, so the picture stays crisp.
    int Scale() const;
    // The widget's corner in device pixels of its window: a fraction on a
    // screen scaled by a fraction, below a menu bar of an odd height.
    QPointF DeviceCorner() const;
    // Where the picture starts, in whole device pixels of the window.
    QPoint PictureOrigin() const;
    // The button-up that will never come: the pointer grab is gone while the
    // left button is held, so the window ends the hold itself, once.
    void EndHold();
    // The window lost the focus or the activation. Within the program (its
    // menu, a popup, a modal box) that leaves the pointer with the window and
    // the hold goes on; to another program it may have taken the pointer.
    void FocusLeft();
    // The window is being torn down: a hold ends without a message, the
    // widget no longer reaches the top-level widget or the surface, and its
    // output goes, before the window does.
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

private:
    // The exact position of a mouse event in this widget's logical coordinates;
    // the event's own position is rounded to a logical pixel.
    QPointF PositionOf(const QMouseEvent& event) const;
    // To the CWnd, unless the window has let go of it; input only while the
    // window takes input.
    void Send(UINT message, WPARAM wParam, LPARAM lParam);
    void SendInput(UINT message, WPARAM wParam, LPARAM lParam);
    // Sends a key of the picture's own to the CWnd; false for any other key.
    bool SendKey(QKeyEvent* event);
    void BeginHold();
    // Ends the hold without a message.
    void StopHold();
    // The toolkit drops the input of a window that a modal box blocks, the
    // release included, but still records the buttons' state: a hold whose
    // release went unseen ends once that state says the left button is up.
    void CheckButton();

    // Null once detached.
    QtTopLevelWidget* m_window;
    const Surface* m_surface;
    // Destroyed before the widget's native window.
    std::unique_ptr<PictureOutput> m_output;
    bool m_showsSurface;
    bool m_leftHeld = false;
    bool m_grabbed = false;
    QPoint m_lastPoint;
    // The picture's keys that are down, as far as this widget has seen.
    std::set<UINT> m_keysDown;
    std::vector<AccessiblePart> m_parts;
    int m_focusPart = -1;
    QMetaObject::Connection m_watch;
};

} // namespace winsys
