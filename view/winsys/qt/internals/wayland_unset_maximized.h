// SPDX-License-Identifier: MIT
// A window that keeps its size on Wayland. The toolkit asks the compositor
// not to maximise a window only once it has taken the maximised state from
// the compositor's answer, and so agreed to it: a compositor that finds the
// window back in the state of its last frame then sends nothing more, and
// the next frame, at the window's own size, breaks the protocol.
#pragma once

#include "view/winsys/qt/internals/releases.h"

class QWindow;

namespace winsys::internals {

#if VELMORA_QT_NEEDS_WAYLAND_UNSET_MAXIMIZED
// Asks the compositor at once, on the window's own toplevel, not to maximise
// it. Sent right behind the toolkit's request to maximise, the two cancel out
// before the compositor answers. Nothing on other platforms.
void UnsetMaximizedNow(QWindow* window);
#else
inline void UnsetMaximizedNow(QWindow*) {}
#endif

} // namespace winsys::internals
