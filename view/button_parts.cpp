// SPDX-License-Identifier: MIT
#include "view/button_parts.h"

#include "res/resource.h"
#include "view/buttons.h"

// Copies the rectangles from g_buttons, so InitButtons must run first; button 11 gets the command
// IDC_BUTTON_FIRST + 11.
std::vector<winsys::AccessiblePart> ButtonParts() {
    std::vector<winsys::AccessiblePart> parts;
    for (int i = 0; i < 12; ++i)
        parts.push_back({g_buttons[i], winsys::AccessibleRole::PushButton, g_buttonNames[i],
                         IDC_BUTTON_FIRST + UINT(i)});
    return parts;
}
