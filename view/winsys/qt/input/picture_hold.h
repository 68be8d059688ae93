// SPDX-License-Identifier: MIT
// A hold of the left button on the picture. It ends with the button's
// release wherever that happens, also while a modal box blocks the window,
// and the hold ends itself, with a button-up of its own, when the release
// can no longer arrive.
#pragma once

#include <QMetaObject>
#include <QPoint>
#include <Qt>

namespace winsys {

class QtClientWidget;

class PictureHold {
public:
    // Sends its messages through the view.
    explicit PictureHold(QtClientWidget& view) : m_view(view) {}
    ~PictureHold();
    PictureHold(const PictureHold&) = delete;
    PictureHold& operator=(const PictureHold&) = delete;

    bool Held() const { return m_held; }
    // The left button went down at a client point: the hold begins, and the
    // press is sent.
    void Press(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // The pointer moved to a client point during the hold.
    void Move(QPoint at);
    // The left button came up at a client point: the hold ends, and the
    // release is sent, unless the hold was already ended.
    void Release(QPoint at, Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers);
    // The button-up that will never come: the pointer grab is gone while
    // the left button is held, so the hold ends itself, once.
    void End();
    // The window lost the focus or the activation. Within the program (its
    // menu, a popup, a modal box) that leaves the pointer with the window and
    // the hold goes on; to another program it may have taken the pointer.
    void FocusLeft();
    // The toolkit drops the input of a window that a modal box blocks, the
    // release included, but still records the buttons' state: a hold whose
    // release went unseen ends once that state says the left button is up,
    // or, on Wayland, once the program's own pointer has seen the release
    // that the toolkit dropped, or has been taken from every window of the
    // program with none of its popups open, so that the release goes to no
    // window of it.
    void CheckButton();
    // Ends the hold without a message.
    void Stop();

private:
    void Begin();

    QtClientWidget& m_view;
    bool m_held = false;
    bool m_grabbed = false;
    // Where the button-up that the hold sends itself is.
    QPoint m_lastPoint;
    QMetaObject::Connection m_watch;
};

} // namespace winsys
