// SPDX-License-Identifier: MIT
// The main dialog's frame: the scene and the button panel, drawn whole on
// every call, from a paint message or straight from a timer tick.
#pragma once

#include "view/winsys/framework.h"

// Paints the frame into the dialog's client area; while the window is
// minimised its icon goes in the middle first. `marked` is the button whose
// focus mark shows, or -1.
void PaintFrame(CDialogEx& dlg, HICON icon, int marked);
