// SPDX-License-Identifier: MIT
// A release of the left button that the toolkit drops on Wayland. The
// compositor keeps the pointer on the surface the button went down on until
// it comes up, and sends the release there, wherever the pointer is, also
// after a popup menu has taken and given back its grab in between; but the
// grab has made the toolkit forget that the button went down in that window,
// and it drops the release: no window sees it, and the toolkit's buttons
// state keeps the button held. And a popup's grab moves the pointer to
// whichever surface of the program is under it, the popup too: when that
// popup goes with the button still held, the compositor leaves the pointer
// on no surface until the button comes up, and sends the release to no
// window at all. The toolkit tells no window of that either: it passes on no
// enter or leave while a popup has its mouse grab, nor the leave of a surface
// it has destroyed. A pointer of the program's own on the toolkit's seat, on
// an event queue of its own, sees the release and the leave all the same.
#pragma once

#include "view/winsys/qt/internals/releases.h"

namespace winsys::internals {

#if VELMORA_QT_NEEDS_WAYLAND_DROPPED_RELEASE
// A hold of the left button has begun: the program's pointer is made the
// first time, and kept, and what it saw before the hold is forgotten; the
// press that began the hold was on a surface of the program's.
// Nothing on other platforms. From the main thread, as the two below.
void WatchLeftRelease();
// Whether the program's pointer has seen the left button come up since the
// hold began, among the events the toolkit's event thread has read for it.
bool LeftReleaseSeen();
// Whether the compositor has taken the pointer from every surface of the
// program since the hold began: the last of the pointer's enter and leave
// events was a leave.
bool PointerTaken();
// Lets go of the program's pointer and its queue, before the toolkit's
// display goes.
void EndReleaseWatch();
#else
inline void WatchLeftRelease() {}
inline bool LeftReleaseSeen() {
    return false;
}
inline bool PointerTaken() {
    return false;
}
inline void EndReleaseWatch() {}
#endif

} // namespace winsys::internals
