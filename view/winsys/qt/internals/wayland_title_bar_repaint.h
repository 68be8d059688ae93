// SPDX-License-Identifier: MIT
// Title bars on Wayland, which the toolkit draws itself. As a window becomes
// active or inactive the toolkit (6.8) redraws its title bar for the new
// state into the buffer it last committed, which the compositor still holds,
// and commits only the damage, without that buffer: the compositor goes on
// showing the old title bar, an active box drawn as inactive, until a frame
// that happens to redraw it. Seen with the sanitizers' slower start, where
// the box's activation comes after its first frame.
#pragma once

#include "view/winsys/qt/internals/releases.h"

namespace winsys::internals {

#if VELMORA_QT_NEEDS_WAYLAND_TITLE_BAR_REPAINT
// From here on every window of the program, once its activation has
// changed on Wayland, draws one more whole frame with its title bar, in a
// buffer of its own; nothing on other platforms. Needs a QApplication.
void RepaintTitleBarsOnActivation();
#else
inline void RepaintTitleBarsOnActivation() {}
#endif

} // namespace winsys::internals
