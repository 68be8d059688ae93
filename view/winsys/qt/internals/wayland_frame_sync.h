// SPDX-License-Identifier: MIT
// Windows that hide on Wayland. The toolkit asks the compositor for an answer
// to each frame it commits, takes the answer on a thread of its own and lets
// go of the request there; a window that hides lets go of an unanswered
// request on the main thread. The toolkit's 6.4.0 to 6.4.2 have no lock between
// the two, so an answer that arrives as the window hides is let go of twice
// and the Wayland library aborts the program. A window that closes on the
// key or click that has just repainted it, an OK button's, hides within a
// millisecond or two of its last frame, while the answer is on its way.
#pragma once

#include "view/winsys/qt/internals/releases.h"

namespace winsys::internals {

#if VELMORA_QT_NEEDS_WAYLAND_FRAME_SYNC
// From here on every window of the program, as it hides on Wayland, first
// waits a moment for the compositor's answer to its last frame, with the
// toolkit's own wait; nothing on other platforms. Needs a QGuiApplication.
void SyncFramesBeforeHiding();
#else
inline void SyncFramesBeforeHiding() {}
#endif

} // namespace winsys::internals
