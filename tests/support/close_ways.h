// SPDX-License-Identifier: MIT
// The ways a dialog can be closed, with the end code each gives: the OK
// button or Enter, Esc, the caption's Close or Alt+F4, and Close on the
// system menu.
#pragma once

#include "view/winsys/message_map.h"
#include "view/winsys/wnd.h"

namespace velmora_test {

struct CloseWay {
    const char* name;
    UINT message;
    WPARAM wParam;
    int code;

    void Close(CWnd& wnd) const { wnd.SendMessage(message, wParam); }
};

inline constexpr CloseWay kCloseWays[] = {
    {"OK button or Enter", WM_COMMAND, winsys::MakeCommandWParam(IDOK), IDOK},
    {"Esc", WM_COMMAND, winsys::MakeCommandWParam(IDCANCEL), IDCANCEL},
    {"Alt+F4 or the caption's Close", WM_CLOSE, 0, IDCANCEL},
    {"Close on the system menu", WM_SYSCOMMAND, SC_CLOSE, IDCANCEL},
};

} // namespace velmora_test
