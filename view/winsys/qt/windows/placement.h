// Where the program's top-level windows go on X11.
#pragma once

class QWidget;

namespace winsys {

// Places a top-level window on X11 as it is shown for the first time, its
// size settled: its frame, title bar included, wholly on its screen's
// available area, centred over its shown owner or else on the screen, and at
// the area's top-left corner where it is larger. The frame's size is the one
// the window manager gave the program's last framed window, or before any a
// guess; where that leaves the frame off the area, the window moves once the
// window manager has framed it. A window of a fixed size keeps it under the
// window manager at any scale.
void PlaceOnScreen(QWidget& window);

} // namespace winsys
