// SPDX-License-Identifier: MIT
// The events of the shared scripts (hold_rows.h) as the messages the main
// dialog receives, on the headless backend's manual clock, with Shift held
// in its key state for a key sent with it.
#pragma once

#include <cstdint>

#include "res/resource.h"
#include "tests/view/hold_rows.h"
#include "view/winsys/framework.h"
#include "view/winsys/headless/headless_backend.h"

namespace hold_rows {

inline void Press(CWnd& w, CPoint p) {
    w.SendMessage(WM_LBUTTONDOWN, MK_LBUTTON, MakePointLParam(p.x, p.y));
}
inline void Release(CWnd& w, CPoint p) {
    w.SendMessage(WM_LBUTTONUP, 0, MakePointLParam(p.x, p.y));
}

inline void Send(CWnd& w, winsys::HeadlessBackend& backend, const Event& e) {
    switch (e.kind) {
    case Event::Down:
        Press(w, e.At());
        break;
    case Event::Up:
        Release(w, e.At());
        break;
    case Event::Wait:
        backend.Clock().Advance(std::uint64_t(e.ms));
        break;
    case Event::Key:
        backend.SetKeyDown(VK_SHIFT, e.shift);
        w.SendMessage(WM_KEYDOWN, e.key, MakeKeyLParam(1, e.flags));
        backend.SetKeyDown(VK_SHIFT, false);
        break;
    case Event::KeyUp:
        w.SendMessage(WM_KEYUP, e.key, MakeKeyLParam(1, e.flags));
        break;
    case Event::FocusOut:
        w.SendMessage(WM_KILLFOCUS);
        break;
    case Event::FocusIn:
        w.SendMessage(WM_SETFOCUS);
        break;
    case Event::Command:
        w.SendMessage(WM_COMMAND,
                      winsys::MakeCommandWParam(IDC_BUTTON_FIRST + e.button, BN_CLICKED));
        break;
    }
}

} // namespace hold_rows
