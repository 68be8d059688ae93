// SPDX-License-Identifier: MIT
// Where the program's top-level windows go on X11.
#pragma once

class QWidget;

namespace winsys {

// Makes a window that stands over no owner on the monitor that holds the
// pointer, the one the user works on, before its size is taken: with no
// window manager it opens there, and a window manager that places windows
// under the pointer finds it at that monitor's scale already.
void StartOnPointersScreen(QWidget& window);

// Places a top-level window on X11 as it is shown for the first time, its
// size settled. A box with a shown owner is centred over it; where a window
// manager runs, any other window is left to its policy (under the pointer,
// where it overlaps least, cascaded); with none, it is centred on the monitor
// that holds the pointer. The frame, title bar included, is then wholly on
// its screen's available area, or at the area's top-left corner where it is
// larger: the frame's size the program places by is the one the window
// manager gave the program's last framed window, or before any a guess, and
// where the frame as given leaves the area, the window moves once framed, no
// further than it must where the window manager placed it. A window of a
// fixed size keeps it under the window manager at any scale.
void PlaceOnScreen(QWidget& window);

} // namespace winsys
