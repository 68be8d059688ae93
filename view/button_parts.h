// SPDX-License-Identifier: MIT
// The twelve buttons as the desktop's accessibility service is told of them.
#pragma once

#include <vector>

#include "view/winsys/accessible.h"

// Each button's rectangle, role, name and the command its action sends, in
// the order of the panel.
std::vector<winsys::AccessiblePart> ButtonParts();
