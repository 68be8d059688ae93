// SPDX-License-Identifier: MIT
#include "view/winsys/qt/input/picture_keys.h"

#include <QKeyEvent>

#include "view/winsys/message_map.h"
#include "view/winsys/qt/windows/client_widget.h"

namespace winsys {
namespace {

// The picture's own keys; 0 for the others.
UINT VirtualKey(int key) {
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        return VK_TAB;
    case Qt::Key_Left:
        return VK_LEFT;
    case Qt::Key_Right:
        return VK_RIGHT;
    case Qt::Key_Up:
        return VK_UP;
    case Qt::Key_Down:
        return VK_DOWN;
    case Qt::Key_Space:
        return VK_SPACE;
    default:
        return 0;
    }
}

} // namespace

bool PictureKeys::Send(QKeyEvent& event) {
    const UINT key = VirtualKey(event.key());
    if (key == 0)
        return false;
    if (event.type() == QEvent::KeyPress) {
        // Alt and Control keep their meanings for the menu and the window.
        if ((event.modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) != Qt::NoModifier)
            return false;
        // A repeat of a held key is a key-down flagged so: the toolkit marks
        // the release and press pairs it recognises, and a press of a key
        // that is down already is one too (internals/xkb_detectable_repeat.h).
        const bool repeat = event.isAutoRepeat() || m_down.contains(key);
        m_down.insert(key);
        m_view.SendInput(WM_KEYDOWN, key, MakeKeyLParam(1, repeat ? KF_REPEAT : 0));
    } else if (!event.isAutoRepeat()) {
        // Whatever the modifiers are by now: a lost release would leave a hold running.
        m_down.erase(key);
        m_view.Send(WM_KEYUP, key, MakeKeyLParam(1, KF_REPEAT | KF_UP));
    }
    event.accept();
    return true;
}

} // namespace winsys
