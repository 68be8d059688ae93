// SPDX-License-Identifier: MIT
// The window-system layer in one include, for the program's own classes.
#pragma once

#include "view/winsys/app.h"
#include "view/winsys/cstring.h"
#include "view/winsys/dc.h"
#include "view/winsys/dialog.h"
#include "view/winsys/icon.h"
#include "view/winsys/menu.h"
#include "view/winsys/message_map.h"
#include "view/winsys/object.h"
#include "view/winsys/resources.h"
#include "view/winsys/trace.h"
#include "view/winsys/types.h"
#include "view/winsys/wnd.h"
