// SPDX-License-Identifier: MIT
// Parts of a window's client area that assistive technologies, such as a
// screen reader, see as objects of their own. A window that paints its
// controls into its picture, rather than making real ones, describes them
// here; the backend hands the description to the desktop's accessibility
// service.
#pragma once

#include <string>

#include "view/winsys/types.h"

namespace winsys {

enum class AccessibleRole {
    // One action, "Press", which sends the part's command.
    PushButton,
};

struct AccessiblePart {
    CRect rect; // in client pixels, covering left to right - 1 and top to bottom - 1
    AccessibleRole role = AccessibleRole::PushButton;
    std::u16string name;
    // Sent to the window as WM_COMMAND (BN_CLICKED) when the action is done.
    UINT commandId = 0;
};

} // namespace winsys
